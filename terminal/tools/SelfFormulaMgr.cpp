/*
 * Keeps four tables of formula records, one for each kind, and lets callers look them up,
 * calculate with them and edit them. Load must fill the tables and the function library before
 * lookups can find anything. Calculation requests, by name or by record, end in Calculate, which
 * hands them to m_analysis while the store lock is held. An edit changes its table under the lock,
 * brings the indicator names and m_analysis up to date where an indicator is concerned, and then
 * calls Save. Lookups return pointers into the tables themselves, so adding or deleting a formula
 * can leave an earlier pointer stale.
 */
#include "SelfFormulaMgr.h"

#include "Collections.h"
#include "ExchangeManager.h"
#include "GoodsManager.h"
#include "ModalAnswerer.h"
#include "ModelMessage.h"
#include "Portvale.h"
#include "ToolsIds.h"
#include "UserDir.h"

#include <string.h>

// The indicator names in one text, with a blank before and after each: the names MA and KDJ give "
// MA KDJ ". The starting blank matters, because edits search for a name together with both its
// blanks; without it the first name would never be found, and a bare search for MA would also hit
// MACD.
CString g_strIndicatorNames = " ";
CSelfFormulaMgr* GpSelfFormulaMgr = NULL;

// Read once, by the constructor's HeapCreate, so a change affects only stores built afterwards.
// Zero makes a heap that can grow; another value fixes its size, and allocations fail once it is
// used up.
SIZE_T CSelfFormulaMgr::s_nHeapMaximum = 0;

namespace
{
// The line table GetFormulaLines fills: 6 entries, overwritten by every call.
FormulaLineInfo s_formulaLines[MAX_FORMULA_LINES];

// Session times of a goods that is not in the goods table.
const int DEFAULT_AM_OPEN = 930;
const int DEFAULT_AM_CLOSE = 1130;
const int DEFAULT_PM_OPEN = 1300;
const int DEFAULT_PM_CLOSE = 1500;

// Names compare without regard to the case of ASCII letters; the second byte
// of a GBK character compares exactly.
bool SameName(const char* pszStored, size_t nField, LPCTSTR lpszName)
{
    if (lpszName == NULL)
        return false;
    // True while the current byte is the second half of a two-byte character. Such a byte can have
    // the value of an ASCII letter, and changing its case would make two different characters
    // compare equal.
    bool bTrail = false;
    for (size_t i = 0; i < nField; i++)
    {
        // Reading lpszName[i] cannot run past its terminating zero: at that zero the stored byte
        // is either zero too, which returns true, or different, which returns false.
        char a = pszStored[i], b = lpszName[i];
        if (!bTrail)
        {
            if (a >= 'a' && a <= 'z')
                a = char(a - 'a' + 'A');
            if (b >= 'a' && b <= 'z')
                b = char(b - 'a' + 'A');
        }
        if (a != b)
            return false;
        if (a == '\0')
            return true;
        // A byte from 0x81 up opens a pair only if it is not itself a second byte. In B0 C1 61 the
        // C1 closes the pair that B0 opened, so 61 is a letter again and its case is ignored.
        bTrail = !bTrail && BYTE(a) >= 0x81;
    }
    // The field is full: the name must end there too.
    return lpszName[nField] == '\0';
}

// Takes the field size from the array type, so callers cannot pass a wrong length. It works only
// on real arrays, not on a pointer to the name.
template <size_t N>
bool SameName(const char (&szField)[N], LPCTSTR lpszName)
{
    return SameName(szField, N, lpszName);
}

// A name field as a text: the name may fill its field with no terminating
// zero, so the copy has room for one more.
class CFieldName
{
public:
    explicit CFieldName(const char (&szField)[FORMULA_NAME_SIZE])
    {
        // Zeroing the whole buffer first supplies the terminating zero, since the copy below
        // brings none.
        memset(m_szName, 0, sizeof(m_szName));
        memcpy(m_szName, szField, strnlen(szField, FORMULA_NAME_SIZE));
    }
    // The pointer is valid only as long as the object. A temporary passed straight into a call
    // lives until the full expression ends, which is enough for the lookups here; a pointer kept
    // longer needs a named CFieldName.
    operator LPCTSTR() const { return m_szName; }

private:
    char m_szName[FORMULA_NAME_SIZE + 1];
};

}

BOOL CSelfFormulaMgr::HasFormulaRight()
{
    return GpPortvale == NULL || GpPortvale->IsValidFunction(0);
}

CString Gf_GetFormulaFolder()
{
    return Gf_GetUserFilePath("Data\\SelfFunc\\");
}

void CSelfFormulaMgr::SetHeapMaximum(SIZE_T nBytes)
{
    s_nHeapMaximum = nBytes;
}

CSelfFormulaMgr::CSelfFormulaMgr()
    : m_hHeap(NULL), m_pClasses(NULL), m_wClassesUsed(0), m_wClassesInFile(0), m_pFunctions(NULL),
      m_wFunctionsUsed(0), m_wFunctionsInFile(0), m_bKeepDamagedFile(false), m_bSaveOnExit(false)
{
    for (int i = 0; i < 4; i++)
    {
        m_pFormulas[i] = NULL;
        m_wCount[i] = 0;
        m_wCapacity[i] = 0;
    }
    // Growable unless a test set a maximum. Serialised: the worker thread's
    // calculations may run while the user-interface thread reads the tables.
    m_hHeap = ::HeapCreate(0, 0x10000, s_nHeapMaximum);
    // A critical section: re-entrant like a mutex, and without a call into
    // the system when it is free (the alarms lock it after every record).
    ::InitializeCriticalSection(&m_lock);
}

CSelfFormulaMgr::~CSelfFormulaMgr()
{
    // A store whose formulas were never read leaves the file alone.
    if (m_bSaveOnExit)
        Save();
    // The globals are cleared only if they still point to this object, so destroying one store
    // does not unhook another that has taken its place.
    if (GpFormulaStoreService == this)
        GpFormulaStoreService = NULL;
    if (GpSelfFormulaMgr == this)
        GpSelfFormulaMgr = NULL;
    // The order matters: Save above still needs the records, and the tables must be released
    // before the heap that holds them is destroyed.
    FreeFormulaTables();
    if (m_hHeap != NULL)
        ::HeapDestroy(m_hHeap);
    m_hHeap = NULL;
    m_pClasses = NULL;
    m_pFunctions = NULL;
    ::DeleteCriticalSection(&m_lock);
}

void CSelfFormulaMgr::Lock()
{
    ::EnterCriticalSection(&m_lock);
}

void CSelfFormulaMgr::Unlock()
{
    ::LeaveCriticalSection(&m_lock);
}

int CSelfFormulaMgr::Load()
{
    // The upgrade runs before either part of the function library is read. If the classes or the
    // functions fail to load, the result is 0 and the formulas are not read at all.
    UpgradeFunctionFile();
    if (!LoadFunctionClasses())
        return 0;
    if (!LoadFunctions())
        return 0;
    LoadFormulas();
    {
        CStoreLock lock(*this);
        FlashIndicators();
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Lookups

CBaseIndexSet* CSelfFormulaMgr::FindIn(BYTE byKind, LPCTSTR lpszName)
{
    // Kinds index arrays of four entries, so this test also protects callers that pass a kind
    // unchecked, such as ReplaceFormula. The search is linear and returns the first match. The
    // pointer goes stale when AddFormula has to grow the table, and refers to another record or an
    // emptied slot once RemoveAt has moved the records.
    if (byKind >= 4)
        return NULL;
    for (int i = 0; i < m_wCount[byKind]; i++)
    {
        CBaseIndexSet* pFormula = &m_pFormulas[byKind][i];
        if (SameName(pFormula->m_szName, lpszName))
            return pFormula;
    }
    return NULL;
}

CBaseIndexSet* CSelfFormulaMgr::FindFormula(LPCTSTR lpszName, BYTE byKind)
{
    return FindIn(byKind, lpszName);
}

CBaseIndexSet* CSelfFormulaMgr::GetFormulas(BYTE byKind, WORD* pwCount)
{
    WORD wCount = 0;
    CBaseIndexSet* pTable = NULL;
    if (byKind < 4)
    {
        if (HasFormulaRight())
        {
            pTable = m_pFormulas[byKind];
            wCount = m_wCount[byKind];
        }
        else if (byKind == FORMULA_KIND_INDICATOR)
        {
            // Without the formula right a caller sees only the system indicators at the head of
            // the table. The count stops at the first user formula: with system flags 1, 1, 0, 1
            // it is 2. This relies on the order that ReorderSystemFirst produces.
            pTable = m_pFormulas[byKind];
            while (wCount < m_wCount[byKind] && pTable[wCount].m_bySystem != 0)
                wCount++;
        }
    }
    if (pwCount != NULL)
        *pwCount = wCount;
    // An empty table of another kind answers NULL, while for indicators the table pointer is
    // returned even with a count of 0. Callers must therefore go by the count, not by the pointer.
    return wCount > 0 || byKind == FORMULA_KIND_INDICATOR ? pTable : NULL;
}

void CSelfFormulaMgr::GetFormulas(BYTE byKind, CStringArray& arNames)
{
    WORD wCount = 0;
    const CBaseIndexSet* pTable = GetFormulas(byKind, &wCount);
    for (WORD i = 0; pTable != NULL && i < wCount; i++)
        arNames.Add(CString(pTable[i].m_szName));
}

const FormulaLineInfo* CSelfFormulaMgr::GetFormulaLines(LPCTSTR lpszName, WORD* pwCount, WORD* pwLargest)
{
    // An unknown name reaches the other overload as NULL, which sets the count to 0, returns NULL
    // and leaves *pwLargest as it was.
    return GetFormulaLines(FindIn(FORMULA_KIND_INDICATOR, lpszName), pwCount, pwLargest);
}

const FormulaLineInfo* CSelfFormulaMgr::GetFormulaLines(const CBaseIndexSet* pFormula, WORD* pwCount, WORD* pwLargest)
{
    if (pwCount != NULL)
        *pwCount = 0;
    if (pFormula == NULL)
        return NULL;
    // The text without blanks, read within its field.
    char szText[FORMULA_TEXT_SIZE];
    // szText gets no terminating zero, so everything below works with nLength and explicit lengths
    // instead of string functions that look for an end.
    size_t nLength = 0;
    for (size_t i = 0; i < sizeof(pFormula->m_szFormula) && pFormula->m_szFormula[i] != '\0'; i++)
    {
        if (pFormula->m_szFormula[i] != ' ')
            szText[nLength++] = pFormula->m_szFormula[i];
    }
    memset(s_formulaLines, 0, sizeof(s_formulaLines));
    int nLines = 0;
    size_t nStart = 0;
    // Statements are separated by semicolons. A text ending in one leaves an empty last statement
    // with nStart equal to nLength, which has no colon and is skipped. Once the line table is full
    // the rest of the text is ignored.
    while (nStart <= nLength && nLines < MAX_FORMULA_LINES)
    {
        size_t nEnd = nStart;
        while (nEnd < nLength && szText[nEnd] != ';')
            nEnd++;
        const char* pStatement = szText + nStart;
        const size_t nStatement = nEnd - nStart;
        nStart = nEnd + 1;
        const char* pColon = static_cast<const char*>(memchr(pStatement, ':', nStatement));
        // Only a statement with a colon makes a line; the others do not use up an entry.
        if (pColon == NULL)
            continue;
        // The name is what stands between the colon and the last line break or tab before it. For
        // "K:A;\r\nD:B" the second statement starts with the line break, and walking back from its
        // colon stops there, giving D.
        const char* pName = pColon;
        while (pName > pStatement && strchr("\r\n\t", pName[-1]) == NULL)
            pName--;
        FormulaLineInfo& line = s_formulaLines[nLines++];
        // A long name is cut to leave the last byte of the field, which the memset above made
        // zero, as its terminator.
        size_t nName = size_t(pColon - pName);
        if (nName > sizeof(line.m_szName) - 1)
            nName = sizeof(line.m_szName) - 1;
        memcpy(line.m_szName, pName, nName);
        const char* pOpen = static_cast<const char*>(memchr(pStatement, '[', nStatement));
        const char* pClose = static_cast<const char*>(memchr(pStatement, ']', nStatement));
        // The line type stands in square brackets anywhere in the statement. With no brackets, or
        // a type that GLineTypes does not list, the code keeps the 0 from the memset.
        if (pOpen != NULL && pClose != NULL && pClose > pOpen)
        {
            const size_t nType = size_t(pClose - pOpen - 1);
            for (const GraphLineType& type : GLineTypes)
            {
                // The lengths are compared first because _strnicmp looks at nType characters only;
                // otherwise a type that is merely the beginning of a longer one would match it.
                if (nType == strlen(type.m_szName) && _strnicmp(pOpen + 1, type.m_szName, nType) == 0)
                    line.m_byLineType = type.m_byCode;
            }
        }
    }
    if (pwCount != NULL)
        *pwCount = WORD(nLines);
    if (pwLargest != NULL)
    {
        // Starts at 0, so parameters that are all negative or zero report 0.
        int nLargest = 0;
        for (int i = 0; i < MAX_FORMULA_PARAMS; i++)
        {
            if (pFormula->m_nValue[i] > nLargest)
                nLargest = pFormula->m_nValue[i];
        }
        *pwLargest = WORD(nLargest);
    }
    return s_formulaLines;
}

TradeCondition* CSelfFormulaMgr::FindTradeCondition(LPCTSTR lpszName)
{
    // The conditions are separate objects held by pointer. SetTradeCondition overwrites a known
    // one in place, so a pointer returned here keeps referring to the condition of that name.
    for (TradeCondition* pCondition : m_conditions)
    {
        if (SameName(pCondition->m_szName, lpszName))
            return pCondition;
    }
    return NULL;
}

BOOL CSelfFormulaMgr::IsSystemFormula(LPCTSTR lpszName, BYTE byKind)
{
    const CBaseIndexSet* pFormula = FindIn(byKind, lpszName);
    return pFormula != NULL && pFormula->m_bySystem != 0;
}

// ---------------------------------------------------------------------------
// Calculation

int CSelfFormulaMgr::Calculate(bool bTick, const CBaseIndexSet* pFormula, const CPeriodRecord* pRecords, void* pResult,
                               int nCount, WORD wPeriod, float fPriceScale, WORD& wReach, float* pfState, int nMode,
                               const int* pnParams)
{
    // The caller holds the lock.
    const TradeCondition* pCondition =
        pFormula->m_byKind == FORMULA_KIND_TRADE ? FindTradeCondition(CFieldName(pFormula->m_szName)) : NULL;
    // pCondition stays NULL for every kind but the trade formulas, and also for a trade formula
    // that has no condition stored under its name.
    if (bTick)
        return m_analysis.GetIndexTick(pFormula, pRecords, pResult, nCount, wPeriod, fPriceScale, wReach, pfState,
                                       nMode, pnParams, pCondition);
    return m_analysis.GetIndexValue(pFormula, pRecords, pResult, nCount, wPeriod, fPriceScale, wReach, pfState, nMode,
                                    pnParams, pCondition);
}

int CSelfFormulaMgr::CalculateByName(bool bTick, LPCTSTR lpszName, const CPeriodRecord* pRecords, void* pResult,
                                     int nCount, WORD wPeriod, float fPriceScale, WORD& wReach, BYTE byKind,
                                     float* pfState, int nMode, const int* pnParams)
{
    // Looked up under the lock: the user-interface thread changes the tables
    // under it.
    CStoreLock lock(*this);
    const CBaseIndexSet* pFormula = FindIn(byKind, lpszName);
    if (pFormula == NULL)
        return 0;
    // Still inside the lock taken above, so the record cannot be moved, overwritten or deleted
    // while m_analysis is reading it.
    return Calculate(bTick, pFormula, pRecords, pResult, nCount, wPeriod, fPriceScale, wReach, pfState, nMode,
                     pnParams);
}

int CSelfFormulaMgr::CalculateByRecord(bool bTick, const CBaseIndexSet* pFormula, const CPeriodRecord* pRecords,
                                       void* pResult, int nCount, WORD wPeriod, float fPriceScale, WORD& wReach,
                                       float* pfState, int nMode)
{
    if (pFormula == NULL)
        return 0;
    // The lock covers the calculation but not the caller's own lookup: pFormula must still be
    // valid on entry. This route has no parameter values to pass on and hands over NULL for them.
    CStoreLock lock(*this);
    return Calculate(bTick, pFormula, pRecords, pResult, nCount, wPeriod, fPriceScale, wReach, pfState, nMode, NULL);
}

int CSelfFormulaMgr::CalculateForService(bool bTick, LPCTSTR lpszName, const void* pRecords, void* pValues, int nCount,
                                         WORD wPeriod, float fPriceScale, WORD* pwReach, BYTE byKind, float* pfState,
                                         int nFlag, const int* pnParams)
{
    // An unknown name returns before anything sets the reach, so this 0 is what the caller then
    // gets through pwReach.
    WORD wReach = 0;
    const int nResult = CalculateByName(bTick, lpszName, static_cast<const CPeriodRecord*>(pRecords), pValues, nCount,
                                        wPeriod, fPriceScale, wReach, byKind, pfState, nFlag, pnParams);
    if (pwReach != NULL)
        *pwReach = wReach;
    return nResult;
}

int CSelfFormulaMgr::GetIndexValue(LPCTSTR lpszName, const CPeriodRecord* pRecords, void* pResult, int nCount,
                                   WORD wPeriod, float fPriceScale, WORD& wReach, BYTE byKind, float* pfState,
                                   int nMode, const int* pnParams)
{
    return CalculateByName(false, lpszName, pRecords, pResult, nCount, wPeriod, fPriceScale, wReach, byKind, pfState,
                           nMode, pnParams);
}

int CSelfFormulaMgr::GetIndexValue(const CBaseIndexSet* pFormula, const CPeriodRecord* pRecords, void* pResult,
                                   int nCount, WORD wPeriod, float fPriceScale, WORD& wReach, float* pfState, int nMode)
{
    return CalculateByRecord(false, pFormula, pRecords, pResult, nCount, wPeriod, fPriceScale, wReach, pfState, nMode);
}

int CSelfFormulaMgr::GetIndexTick(LPCTSTR lpszName, const CPeriodRecord* pRecords, void* pResult, int nCount,
                                  WORD wPeriod, float fPriceScale, WORD& wReach, BYTE byKind, float* pfState, int nMode,
                                  const int* pnParams)
{
    return CalculateByName(true, lpszName, pRecords, pResult, nCount, wPeriod, fPriceScale, wReach, byKind, pfState,
                           nMode, pnParams);
}

int CSelfFormulaMgr::GetIndexTick(const CBaseIndexSet* pFormula, const CPeriodRecord* pRecords, void* pResult,
                                  int nCount, WORD wPeriod, float fPriceScale, WORD& wReach, float* pfState, int nMode)
{
    return CalculateByRecord(true, pFormula, pRecords, pResult, nCount, wPeriod, fPriceScale, wReach, pfState, nMode);
}

int CSelfFormulaMgr::GetIndexValue(LPCTSTR lpszName, const void* pRecords, void* pValues, int nCount, WORD wPeriod,
                                   float fPriceScale, WORD* pwReach, BYTE byKind, float* pfState, int nFlag,
                                   int* pnParams)
{
    // The service interface passes untyped records and an optional reach pointer;
    // CalculateForService turns them into the typed call, so both interfaces share one lookup and
    // one lock.
    return CalculateForService(false, lpszName, pRecords, pValues, nCount, wPeriod, fPriceScale, pwReach, byKind,
                               pfState, nFlag, pnParams);
}

int CSelfFormulaMgr::GetIndexTick(LPCTSTR lpszName, const void* pRecords, void* pValues, int nCount, WORD wPeriod,
                                  float fPriceScale, WORD* pwReach, BYTE byKind, float* pfState, int nFlag,
                                  int* pnParams)
{
    return CalculateForService(true, lpszName, pRecords, pValues, nCount, wPeriod, fPriceScale, pwReach, byKind,
                               pfState, nFlag, pnParams);
}

void CSelfFormulaMgr::SetGoodsContext(WORD wGoodsId)
{
    // The lock is released on return, so another thread can set a different goods before the
    // caller calculates. A caller that needs both to belong together must hold Lock around the two
    // calls, which works because the lock is re-entrant.
    CStoreLock lock(*this);
    SetGoodsContext(ReadGoodsContext(wGoodsId));
}

FormulaGoodsContext CSelfFormulaMgr::ReadGoodsContext(WORD wGoodsId)
{
    // The initialiser follows the member order, both opens before both closes: 930, 1300, 1130,
    // 1500. The times are written as hour times 100 plus minutes. The two zeros are the volume
    // unit and the total currency, which remain 0 when no live price is found below.
    FormulaGoodsContext context = {DEFAULT_AM_OPEN, DEFAULT_PM_OPEN, DEFAULT_AM_CLOSE, DEFAULT_PM_CLOSE, 0, 0};
    const CGoodsMainInfo* pGoods = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
    if (pGoods == NULL)
        return context;
    // The exchange answers morning open, morning close, afternoon open,
    // afternoon close; the library takes both opens first.
    WORD wAmOpen = 0, wAmClose = 0, wPmOpen = 0, wPmClose = 0;
    if (GpExchangeManager != NULL)
        GpExchangeManager->GetTradeTime(pGoods->m_byExchange, &wAmOpen, &wAmClose, &wPmOpen, &wPmClose);
    context.nAmOpen = wAmOpen;
    context.nPmOpen = wPmOpen;
    context.nAmClose = wAmClose;
    context.nPmClose = wPmClose;
    const CGoodsPriceExItem* pItem =
        GpLivePriceService != NULL ? GpLivePriceService->GetGoodsPriceExItem(wGoodsId) : NULL;
    if (pItem != NULL)
    {
        context.nVolUnit = UINT32(pItem->m_PriceItem.m_nAvgMinuteVolume);
        context.nTotalCurrency = pItem->m_PriceItem.m_dwCirculation;
    }
    return context;
}

void CSelfFormulaMgr::SetGoodsContext(const FormulaGoodsContext& context)
{
    // Taken a second time when the overload for a goods id calls this one; the three settings
    // change under one lock, so a calculation never sees the times of one goods with the volume
    // unit of another.
    CStoreLock lock(*this);
    m_analysis.SetExchangeTime(context.nAmOpen, context.nPmOpen, context.nAmClose, context.nPmClose);
    m_analysis.SetVolUnit(context.nVolUnit);
    m_analysis.SetTotalCurrency(context.nTotalCurrency);
}

void CSelfFormulaMgr::SetVolUnit(UINT32 nVolUnit)
{
    CStoreLock lock(*this);
    m_analysis.SetVolUnit(nVolUnit);
}

void CSelfFormulaMgr::SetExchangeTime(int nAmOpen, int nPmOpen, int nAmClose, int nPmClose)
{
    CStoreLock lock(*this);
    m_analysis.SetExchangeTime(nAmOpen, nPmOpen, nAmClose, nPmClose);
}

void CSelfFormulaMgr::SetTotalCurrency(UINT32 nTotal)
{
    CStoreLock lock(*this);
    m_analysis.SetTotalCurrency(nTotal);
}

int CSelfFormulaMgr::IsPassExamine(const CBaseIndexSet* pFormula, WORD& wEnd, WORD& wLength)
{
    CStoreLock lock(*this);
    return m_analysis.IsPassExamine(pFormula, wEnd, wLength);
}

CString CSelfFormulaMgr::GetLastError()
{
    CStoreLock lock(*this);
    // The text is copied before the lock is released, so a later call on another thread cannot
    // change it under the caller.
    return CString(m_analysis.GetLastError());
}

BYTE CSelfFormulaMgr::GetFunParamNum(LPCTSTR lpszName)
{
    return m_analysis.GetFunParamNum(lpszName);
}

// ---------------------------------------------------------------------------
// Editing

void CSelfFormulaMgr::FlashIndicators()
{
    // The callers in this class hold the lock. It has to run again after each load, append,
    // replacement or deletion of an indicator, because the table's address, its count or its
    // contents may be different by then.
    m_analysis.FlashAllGraphIndex(m_pFormulas[FORMULA_KIND_INDICATOR], m_wCount[FORMULA_KIND_INDICATOR]);
}

void CSelfFormulaMgr::RebuildIndicatorNames()
{
    // Built in a local text and assigned in one step at the end, in table order and in the format
    // that the edits search for.
    CString strNames = " ";
    for (int i = 0; i < m_wCount[FORMULA_KIND_INDICATOR]; i++)
    {
        const CFieldName szName(m_pFormulas[FORMULA_KIND_INDICATOR][i].m_szName);
        strNames += szName;
        strNames += " ";
    }
    g_strIndicatorNames = strNames;
}

int CSelfFormulaMgr::AddFormula(const CBaseIndexSet* pFormula)
{
    // The kind comes from the record itself and is checked here because it indexes the table
    // arrays directly further down.
    if (pFormula == NULL || pFormula->m_byKind >= 4)
        return 0;
    const BYTE byKind = pFormula->m_byKind;
    // Names must be unique within a kind only, and case does not make them different: "ma" is
    // refused where "MA" exists, but may be added under another kind.
    if (FindIn(byKind, CFieldName(pFormula->m_szName)) != NULL)
    {
        AfxMessageBox(IDS_FORMULA_DUPLICATE, MB_ICONWARNING | MB_OK);
        return 0;
    }
    // The message waits until the lock is released: a worker's calculation
    // must not wait for the user.
    bool bNoMemory = false;
    {
        CStoreLock lock(*this);
        // The table grows by five records at a time, 0 to 5 to 10, so most additions need no
        // allocation.
        if (m_wCount[byKind] == m_wCapacity[byKind])
        {
            // The counts are 16-bit: a full table cannot grow either.
            const SIZE_T nBytes = SIZE_T(m_wCapacity[byKind] + 5) * sizeof(CBaseIndexSet);
            void* pGrown = NULL;
            // From a capacity of 65530 the table can still grow to 65535. There the test fails,
            // pGrown stays NULL, and the user gets the same message as for a failed allocation.
            if (m_wCapacity[byKind] <= 0xFFFF - 5)
                pGrown = m_pFormulas[byKind] == NULL
                             ? ::HeapAlloc(m_hHeap, HEAP_ZERO_MEMORY, nBytes)
                             : ::HeapReAlloc(m_hHeap, HEAP_ZERO_MEMORY, m_pFormulas[byKind], nBytes);
            // A failed HeapReAlloc leaves the old block valid. The result is therefore kept in
            // pGrown until it is known to be good, and the stored formulas survive a failure.
            if (pGrown == NULL)
                bNoMemory = true;
            else
            {
                // The block may have moved, so record pointers obtained before this point must not
                // be used again.
                m_pFormulas[byKind] = static_cast<CBaseIndexSet*>(pGrown);
                m_wCapacity[byKind] = WORD(m_wCapacity[byKind] + 5);
            }
        }
        if (!bNoMemory)
            AppendLocked(byKind, *pFormula);
    }
    if (bNoMemory)
    {
        Gf_ModelMessageBox(IDS_MODEL_NOMEMORY, MB_ICONERROR | MB_OK);
        return 0;
    }
    Save();
    return 1;
}

void CSelfFormulaMgr::AppendLocked(BYTE byKind, const CBaseIndexSet& formula)
{
    // The caller holds the lock and made room for one more.
    m_pFormulas[byKind][m_wCount[byKind]] = formula;
    m_wCount[byKind]++;
    if (byKind == FORMULA_KIND_INDICATOR)
    {
        const CFieldName szName(formula.m_szName);
        g_strIndicatorNames += szName;
        g_strIndicatorNames += " ";
        FlashIndicators();
    }
}

int CSelfFormulaMgr::ReplaceFormula(const CBaseIndexSet* pFormula)
{
    if (pFormula == NULL)
        return 0;
    // The same name, perhaps in another case.
    const CFieldName szName(pFormula->m_szName);
    return ReplaceFormula(szName, pFormula);
}

int CSelfFormulaMgr::ReplaceFormula(LPCTSTR lpszOriginalName, const CBaseIndexSet* pFormula)
{
    if (pFormula == NULL)
        return 0;
    const BYTE byKind = pFormula->m_byKind;
    // An invalid kind also ends here, since FindIn answers NULL for it.
    CBaseIndexSet* pStored = FindIn(byKind, lpszOriginalName);
    if (pStored == NULL)
        return 0;
    const CFieldName szNewName(pFormula->m_szName);
    const CBaseIndexSet* pHolder = FindIn(byKind, szNewName);
    // Finding the record itself is no conflict: that is a formula keeping its name or changing
    // only its case. A name held by a different record is refused before anything is changed.
    if (pHolder != NULL && pHolder != pStored)
    {
        AfxMessageBox(IDS_FORMULA_DUPLICATE, MB_ICONWARNING | MB_OK);
        return 0;
    }
    {
        CStoreLock lock(*this);
        // Copied first, because the assignment below overwrites the name that the search in
        // g_strIndicatorNames needs.
        const CFieldName szOldName(pStored->m_szName);
        *pStored = *pFormula;
        if (byKind == FORMULA_KIND_INDICATOR)
        {
            // An exact comparison, unlike the lookups, so that a change of case alone also reaches
            // the name text.
            if (strcmp(szOldName, szNewName) != 0)
            {
                // Renaming KDJ to RSI in " MA KDJ " finds " KDJ " at 3. Left(3) gives " MA", the
                // new name is added with a blank on each side, and Mid(8) adds the empty rest: "
                // MA RSI ".
                const CString strOld = CString(" ") + szOldName + " ";
                const int nAt = g_strIndicatorNames.Find(strOld);
                if (nAt >= 0)
                    g_strIndicatorNames = g_strIndicatorNames.Left(nAt) + " " + szNewName + " " +
                                          g_strIndicatorNames.Mid(nAt + strOld.GetLength());
            }
            FlashIndicators();
        }
    }
    Save();
    return 1;
}

void CSelfFormulaMgr::RemoveAt(BYTE byKind, int nIndex)
{
    // The caller holds the lock and passes an index below the count.
    CBaseIndexSet* pTable = m_pFormulas[byKind];
    // With five records and index 1, three records move down one place and slot 4 is then cleared.
    // The order of the others is kept, which the leading run of system indicators depends on. The
    // capacity stays, so the next addition reuses the free slot.
    const int nBehind = m_wCount[byKind] - nIndex - 1;
    if (nBehind > 0)
        memmove(&pTable[nIndex], &pTable[nIndex + 1], size_t(nBehind) * sizeof(CBaseIndexSet));
    m_wCount[byKind]--;
    memset(&pTable[m_wCount[byKind]], 0, sizeof(CBaseIndexSet));
}

void CSelfFormulaMgr::DeleteFormula(CBaseIndexSet* pStored)
{
    // Only a record of one of the tables.
    int nKind = -1, nIndex = -1;
    // The kind is found by address, not read from the record, so a NULL pointer or a record held
    // outside the tables is ignored. The index follows from the distance to the start of the
    // table.
    for (int k = 0; k < 4 && nKind < 0; k++)
    {
        if (m_pFormulas[k] != NULL && pStored >= m_pFormulas[k] && pStored < m_pFormulas[k] + m_wCount[k])
        {
            nKind = k;
            nIndex = int(pStored - m_pFormulas[k]);
        }
    }
    if (nKind < 0)
        return;
    {
        CStoreLock lock(*this);
        // The name has to be saved before RemoveAt: afterwards pStored points to the record that
        // moved up, or to a cleared slot.
        const CFieldName szName(pStored->m_szName);
        RemoveAt(BYTE(nKind), nIndex);
        if (nKind == FORMULA_KIND_INDICATOR)
        {
            // The entry is cut out with both its blanks and one blank is put back, so the
            // neighbours stay separated: " MA KDJ RSI " without KDJ becomes " MA RSI ".
            const CString strEntry = CString(" ") + szName + " ";
            const int nAt = g_strIndicatorNames.Find(strEntry);
            if (nAt >= 0)
                g_strIndicatorNames =
                    g_strIndicatorNames.Left(nAt) + " " + g_strIndicatorNames.Mid(nAt + strEntry.GetLength());
            FlashIndicators();
        }
    }
    Save();
}

int CSelfFormulaMgr::DeleteFormula(LPCTSTR lpszName, BYTE byKind)
{
    // Goes through the pointer overload, so both ways of deleting update the names and save alike.
    CBaseIndexSet* pStored = FindIn(byKind, lpszName);
    if (pStored == NULL)
        return 0;
    DeleteFormula(pStored);
    return 1;
}

void CSelfFormulaMgr::SetTradeCondition(const TradeCondition* pCondition)
{
    if (pCondition == NULL)
        return;
    const CFieldName szName(pCondition->m_szName);
    CStoreLock lock(*this);
    TradeCondition* pStored = FindTradeCondition(szName);
    // The store keeps its own copy, so the caller may discard pCondition afterwards. A second
    // condition of the same name replaces the first, and FindTradeCondition never has two to
    // choose from.
    if (pStored != NULL)
        *pStored = *pCondition;
    else
        m_conditions.push_back(new TradeCondition(*pCondition));
}

void CSelfFormulaMgr::ReorderSystemFirst()
{
    CBaseIndexSet* pTable = m_pFormulas[FORMULA_KIND_INDICATOR];
    const int nCount = m_wCount[FORMULA_KIND_INDICATOR];
    if (nCount < 2)
        return;
    std::vector<CBaseIndexSet> ordered;
    ordered.reserve(size_t(nCount));
    // The first pass collects the system formulas and the second the others, each group in its old
    // order: A, B, C, D with system flags 0, 1, 0, 1 become B, D, A, C.
    for (int nPass = 0; nPass < 2; nPass++)
    {
        for (int i = 0; i < nCount; i++)
        {
            if ((pTable[i].m_bySystem != 0) == (nPass == 0))
                ordered.push_back(pTable[i]);
        }
    }
    // Every record was collected in exactly one pass, so the copy fills the same number of slots.
    // Records change places here, which makes earlier pointers refer to other formulas.
    memcpy(pTable, ordered.data(), ordered.size() * sizeof(CBaseIndexSet));
}

// ---------------------------------------------------------------------------
// Function library

FunctionClassRecord* CSelfFormulaMgr::GetFunctionClasses(BYTE* pbyCount)
{
    if (pbyCount != NULL)
        *pbyCount = BYTE(m_wClassesUsed & 0xFF);
    return m_pClasses;
}

FunctionClassRecord* CSelfFormulaMgr::FindFunctionClass(LPCTSTR lpszName)
{
    for (int i = 0; i < m_wClassesUsed; i++)
    {
        if (SameName(m_pClasses[i].m_szName, lpszName))
            return &m_pClasses[i];
    }
    return NULL;
}

FunctionRecord* CSelfFormulaMgr::GetFunctionsOfClass(BYTE byClassId, WORD* pwCount)
{
    WORD wCount = 0;
    FunctionRecord* pFirst = NULL;
    // Counts only the first unbroken run of the class, so the functions of a class must lie next
    // to each other in the array. Class ids 1, 2, 2, 3 asked for class 2 give the second record
    // and a count of 2. A class with no functions gives NULL and 0.
    for (int i = 0; i < m_wFunctionsUsed; i++)
    {
        if (m_pFunctions[i].m_byClassId != byClassId)
            continue;
        pFirst = &m_pFunctions[i];
        while (i + wCount < m_wFunctionsUsed && m_pFunctions[i + wCount].m_byClassId == byClassId)
            wCount++;
        break;
    }
    if (pwCount != NULL)
        *pwCount = wCount;
    return pFirst;
}

FunctionRecord* CSelfFormulaMgr::FindFunctionByTitle(LPCTSTR lpszTitle)
{
    // Searches the title, a different field from the one FindFunctionByName uses, with the same
    // rule for case. If two functions share a title, the first in the array is returned.
    for (int i = 0; i < m_wFunctionsUsed; i++)
    {
        if (SameName(m_pFunctions[i].m_szTitle, lpszTitle))
            return &m_pFunctions[i];
    }
    return NULL;
}

FunctionRecord* CSelfFormulaMgr::FindFunctionByName(LPCTSTR lpszName)
{
    for (int i = 0; i < m_wFunctionsUsed; i++)
    {
        if (SameName(m_pFunctions[i].m_szName, lpszName))
            return &m_pFunctions[i];
    }
    return NULL;
}
