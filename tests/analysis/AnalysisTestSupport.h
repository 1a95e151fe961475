#pragma once
// What the indicator library's tests share: formula records, bars and calls
// of CAnalysis with result areas of the right size, and the store's way of
// reading the output lines of a text.
#include "Analysis.h"
#include "FormulaReference.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace analysistest
{
using formularef::Bar;

inline CBaseIndexSet MakeRecord(const char* pszName, int nKind, const std::string& strText,
                                const std::vector<formularef::Param>& params = {})
{
    CBaseIndexSet record;
    memset(&record, 0, sizeof(record));
    strncpy(record.m_szName, pszName, sizeof(record.m_szName) - 1);
    record.m_byKind = static_cast<BYTE>(nKind);
    strncpy(record.m_szFormula, strText.c_str(), sizeof(record.m_szFormula) - 1);
    int i = 0;
    for (const formularef::Param& param : params)
    {
        strncpy(record.m_szParamNames[i], param.pszName, sizeof(record.m_szParamNames[i]) - 1);
        record.m_nValue[i] = static_cast<INT16>(param.nValue);
        record.m_nLower[i] = static_cast<INT16>(param.nLower);
        record.m_nUpper[i] = static_cast<INT16>(param.nUpper);
        i++;
    }
    return record;
}

inline CBaseIndexSet RecordOf(const formularef::SystemFormula& formula)
{
    CBaseIndexSet record = MakeRecord(formula.pszName, formula.nKind, formula.Text(),
                                      std::vector<formularef::Param>(formula.params, formula.params + formula.nParams));
    record.m_bySystem = 1;
    return record;
}

inline const CPeriodRecord* Records(const std::vector<Bar>& bars)
{
    static_assert(sizeof(Bar) == sizeof(CPeriodRecord), "test bar is a period record");
    return reinterpret_cast<const CPeriodRecord*>(bars.data());
}

// Bars with the given closes (raw prices); high = close + 1, low = close - 1,
// open = close, volume 100 + close, one day apart.
inline std::vector<Bar> BarsOfCloses(const std::vector<int>& closes)
{
    std::vector<Bar> bars;
    int i = 0;
    for (int nClose : closes)
    {
        Bar bar;
        memset(&bar, 0, sizeof(bar));
        bar.time = formularef::FIRST_TIME + 86400 * i++;
        bar.open = nClose;
        bar.close = nClose;
        bar.high = nClose + 1;
        bar.low = nClose - 1;
        bar.volume = 100 + nClose;
        bars.push_back(bar);
    }
    return bars;
}

// The output lines of a text, found the way the formula store finds them:
// spaces removed, statements cut at ';', a statement with ':' is a line whose
// name is the run before the first ':' without CR, LF or TAB (at most 10
// characters), and whose type is the text between the first '[' and the
// first ']' matched against the line types without case.
struct StoreLine
{
    std::string strName;
    int nType;
    bool operator==(const StoreLine& other) const { return strName == other.strName && nType == other.nType; }
};
inline std::vector<StoreLine> StoreLines(const char* pszText)
{
    std::string strText;
    for (const char* p = pszText; *p != '\0'; p++)
    {
        if (*p != ' ')
            strText += *p;
    }
    std::vector<StoreLine> lines;
    size_t nStart = 0;
    while (nStart <= strText.size() && lines.size() < 6)
    {
        size_t nEnd = strText.find(';', nStart);
        if (nEnd == std::string::npos)
            nEnd = strText.size();
        const std::string strStatement = strText.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        const size_t nColon = strStatement.find(':');
        if (nColon == std::string::npos)
            continue;
        size_t nNameStart = nColon;
        while (nNameStart > 0 && strchr("\r\n\t", strStatement[nNameStart - 1]) == nullptr)
            nNameStart--;
        StoreLine line;
        line.strName = strStatement.substr(nNameStart, nColon - nNameStart).substr(0, 10);
        line.nType = 0;
        const size_t nOpen = strStatement.find('[');
        const size_t nClose = strStatement.find(']');
        if (nOpen != std::string::npos && nClose != std::string::npos && nClose > nOpen)
        {
            const std::string strType = strStatement.substr(nOpen + 1, nClose - nOpen - 1);
            for (const GraphLineType& type : GLineTypes)
            {
                if (strType.size() == strlen(type.m_szName) && _stricmp(strType.c_str(), type.m_szName) == 0)
                    line.nType = type.m_byCode;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// A kind-0 calculation: L+1 floats per bar.
struct LineResult
{
    int nReturn = 0;
    WORD wReach = 0;
    int nLines = 0;
    std::vector<float> values;
    float At(int nBar, int nLine) const { return values[size_t(nBar) * (nLines + 1) + nLine]; }
};
inline LineResult ComputeLines(CAnalysis& analysis, const CBaseIndexSet& record, const std::vector<Bar>& bars,
                               float fScale = 100.0f, const int* pnParams = nullptr, int nPeriod = 1440,
                               float* pfState = nullptr, int nMode = 1)
{
    LineResult result;
    result.nLines = static_cast<int>(StoreLines(record.m_szFormula).size());
    result.values.assign(bars.size() * (result.nLines + 1), -1.0f);
    result.nReturn = analysis.GetIndexValue(&record, Records(bars), result.values.data(), static_cast<int>(bars.size()),
                                            nPeriod, fScale, result.wReach, pfState, nMode, pnParams, nullptr);
    return result;
}

// A kind 1 to 3 calculation: a byte per bar.
inline std::vector<BYTE> ComputeSignals(CAnalysis& analysis, const CBaseIndexSet& record, const std::vector<Bar>& bars,
                                        const int* pnParams = nullptr, WORD* pwReach = nullptr)
{
    std::vector<BYTE> result(bars.size(), 0xEE);
    WORD wReach = 0;
    analysis.GetIndexValue(&record, Records(bars), result.data(), static_cast<int>(bars.size()), 1440, 100.0f, wReach,
                           nullptr, 1, pnParams, nullptr);
    if (pwReach != nullptr)
        *pwReach = wReach;
    return result;
}
}
