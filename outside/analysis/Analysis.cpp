/*
 * Passes the CAnalysis calls on to the CFormulaLibrary it owns, translating between the callers'
 * records and the core's types. SourceOf turns the fixed-size fields of a CBaseIndexSet into a
 * FormulaSource, while bars go through unconverted because the assertions below tie both layouts
 * together. Running out of memory while formulas are set, calculated or checked is caught here and
 * becomes an empty or failed result. Indicators, exchange times, units and limits are handed to
 * the library by separate calls, apart from the formula being calculated.
 */
#include "Analysis.h"

#include "FormulaFunctions.h"
#include "FormulaLibrary.h"

#include <new>
#include <string.h>
#include <string>
#include <vector>

// The core reads the records through its own view of them.
static_assert(sizeof(FormulaBarView) == sizeof(CPeriodRecord), "bar view and period record agree");
// Equal sizes alone would not notice two fields changing places, so each field the core's view
// names here is checked by its offset.
static_assert(offsetof(FormulaBarView, m_time) == offsetof(CPeriodRecord, m_time), "bar view layout");
static_assert(offsetof(FormulaBarView, m_nOpen) == offsetof(CPeriodRecord, m_nOpen), "bar view layout");
static_assert(offsetof(FormulaBarView, m_nHigh) == offsetof(CPeriodRecord, m_nHigh), "bar view layout");
static_assert(offsetof(FormulaBarView, m_nLow) == offsetof(CPeriodRecord, m_nLow), "bar view layout");
static_assert(offsetof(FormulaBarView, m_nClose) == offsetof(CPeriodRecord, m_nClose), "bar view layout");
static_assert(offsetof(FormulaBarView, m_nVolume) == offsetof(CPeriodRecord, m_nVolume), "bar view layout");
static_assert(offsetof(FormulaBarView, m_nAmount) == offsetof(CPeriodRecord, m_nAmount), "bar view layout");
static_assert(offsetof(FormulaBarView, m_byInvalid) == offsetof(CPeriodRecord, m_byInvalid), "bar view layout");
// SourceOf copies the kind number unchanged, so both sides must give it the same meaning.
static_assert(FORMULA_CORE_KIND_INDICATOR == FORMULA_KIND_INDICATOR && FORMULA_CORE_KIND_COLOUR == FORMULA_KIND_COLOUR,
              "formula kinds agree");
// The parameter loop in SourceOf runs to the record's limit while filling the core's structure, so
// the two limits must not drift apart.
static_assert(FORMULA_OUTPUT_MAX == MAX_FORMULA_LINES && FORMULA_PARAM_MAX == MAX_FORMULA_PARAMS,
              "formula limits agree");

namespace
{
// A text field read to its first NUL, never past its size.
std::string FieldText(const char* pszField, size_t nSize)
{
    // A field filled to its last byte has no NUL, and reading it as a plain C string would run on
    // into whatever follows.
    size_t n = 0;
    while (n < nSize && pszField[n] != '\0')
        n++;
    return std::string(pszField, n);
}

// The core's view of a record: the text within 1023 bytes, the leading
// non-empty parameter names within their 11 bytes.
FormulaSource SourceOf(const CBaseIndexSet& record)
{
    FormulaSource source;
    source.nKind = record.m_byKind;
    source.strName = FieldText(record.m_szName, sizeof(record.m_szName));
    source.strText = FieldText(record.m_szFormula, FORMULA_TEXT_MAX);
    // The first empty name ends the list, even if later ones are filled: the names "N", "", "M"
    // give one parameter. Bounds and values are copied only for the parameters counted.
    for (int i = 0; i < MAX_FORMULA_PARAMS; i++)
    {
        const std::string strName = FieldText(record.m_szParamNames[i], sizeof(record.m_szParamNames[i]));
        if (strName.empty())
            break;
        source.strParamNames[i] = strName;
        source.nLower[i] = record.m_nLower[i];
        source.nUpper[i] = record.m_nUpper[i];
        source.nValue[i] = record.m_nValue[i];
        source.nParams = i + 1;
    }
    return source;
}

}

const GraphLineType GLineTypes[7] = {
    {"LINE", 0}, {"STICK", 1}, {"SIGNSTICK", 2}, {"VOLSTICK", 3}, {"LINESTICK", 4}, {"CROSS", 5}, {"CIRCLE", 6},
};
// Points into the keyword text without copying it, so that text must outlive this pointer.
const char* const lpszFun = FormulaKeywordList().c_str();

CAnalysis::CAnalysis() : m_pLibrary(new CFormulaLibrary) {}

CAnalysis::~CAnalysis()
{
    delete m_pLibrary;
}

void CAnalysis::GetVersion(char* pszBuffer) const
{
    if (pszBuffer != nullptr)
        strcpy(pszBuffer, "1.0");
}

void CAnalysis::FlashAllGraphIndex(const CBaseIndexSet* pFormulas, WORD wCount)
{
    try
    {
        std::vector<FormulaSource> indicators;
        // A null array or a count of 0 skips the loop, and the library then receives an empty
        // list.
        for (WORD i = 0; pFormulas != nullptr && i < wCount; i++)
        {
            indicators.push_back(SourceOf(pFormulas[i]));
            // The kind is set to indicator whatever the record says.
            indicators.back().nKind = FORMULA_CORE_KIND_INDICATOR;
        }
        m_pLibrary->SetIndicators(indicators);
    }
    catch (const std::bad_alloc&)
    {
        // When memory runs out, the library is given an empty list rather than a partial one.
        m_pLibrary->SetIndicators(std::vector<FormulaSource>());
    }
}

int CAnalysis::GetIndexValue(const CBaseIndexSet* pFormula, const CPeriodRecord* pRecords, void* pResult, int nCount,
                             int nPeriod, float fPriceScale, WORD& wReach, float* pfState, int nMode,
                             const int* pnParams, const TradeCondition* pCondition)
{
    // Cleared first so that every early return leaves a defined reach.
    wReach = 0;
    int nReach = 0;
    int nResult = 0;
    try
    {
        if (pFormula == nullptr)
        {
            // A null formula and exhausted memory are reported alike: result 0, reach 0 and no
            // value in the first state element. A given pfState therefore needs room for at least
            // one float.
            if (pfState != nullptr)
                pfState[0] = FORMULA_NO_VALUE;
            return 0;
        }
        nResult = m_pLibrary->Calculate(SourceOf(*pFormula), pRecords, nCount, pResult, nPeriod, fPriceScale, nReach,
                                        pfState, nMode, pnParams, reinterpret_cast<const uint8_t*>(pCondition));
    }
    catch (const std::bad_alloc&)
    {
        if (pfState != nullptr)
            pfState[0] = FORMULA_NO_VALUE;
        return 0;
    }
    wReach = static_cast<WORD>(nReach);
    return nResult;
}

// Runs the same calculation under the same rules as GetIndexValue; nothing is treated differently
// for ticks.
int CAnalysis::GetIndexTick(const CBaseIndexSet* pFormula, const CPeriodRecord* pRecords, void* pResult, int nCount,
                            int nPeriod, float fPriceScale, WORD& wReach, float* pfState, int nMode,
                            const int* pnParams, const TradeCondition* pCondition)
{
    return GetIndexValue(pFormula, pRecords, pResult, nCount, nPeriod, fPriceScale, wReach, pfState, nMode, pnParams,
                         pCondition);
}

int CAnalysis::IsPassExamine(const CBaseIndexSet* pFormula, WORD& wEnd, WORD& wLength)
{
    wEnd = 0;
    wLength = 0;
    if (pFormula == nullptr)
        return 0;
    int nEnd = 0, nLength = 0;
    bool bPass = false;
    try
    {
        bPass = m_pLibrary->Check(SourceOf(*pFormula), nEnd, nLength);
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
    // The position and length are passed on for a failed check too, so they can be read alongside
    // a result of 0.
    wEnd = static_cast<WORD>(nEnd);
    wLength = static_cast<WORD>(nLength);
    return bPass ? 1 : 0;
}

const char* CAnalysis::GetLastError() const
{
    // The text belongs to the library and may change with a later call, so a caller that wants to
    // keep it must copy it.
    return m_pLibrary->LastError().c_str();
}

BYTE CAnalysis::GetFunParamNum(const char* pszName) const
{
    return static_cast<BYTE>(FormulaFunctionArgs(pszName));
}

// Both opening times come before both closing times, not in the order of the day. All four are
// plain ints, so the compiler does not notice a swap.
void CAnalysis::SetExchangeTime(int nAmOpen, int nPmOpen, int nAmClose, int nPmClose)
{
    m_pLibrary->SetExchangeTime(nAmOpen, nPmOpen, nAmClose, nPmClose);
}

void CAnalysis::SetVolUnit(UINT32 nVolUnit)
{
    m_pLibrary->SetVolUnit(nVolUnit);
}

void CAnalysis::SetTotalCurrency(UINT32 nTotal)
{
    m_pLibrary->SetTotalCurrency(nTotal);
}

void CAnalysis::SetMemoryLimit(size_t nBytes)
{
    m_pLibrary->SetMemoryLimit(nBytes);
}
