#pragma once
// The continued-calculation table, shared by AnalysisTest (through CAnalysis)
// and the native program (through the formula core): every shipped formula
// and seeded generated ones are computed in full, then continued in four
// ways, and each continued call must give the full calculation's values bit
// for bit after its anchor, and "no value" or 0 up to it.
//   calc(formula, bars, count, result, state, mode, reach) -> the call's result
#include "FormulaReference.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace formularef
{
struct TableFormula
{
    std::string strName;
    int nKind = 0;
    std::string strText;
    int nParams = 0;
    Param params[4] = {};
    // Output lines of kind 0 (statements holding ':').
    int Lines() const
    {
        int nLines = 0;
        size_t nStart = 0;
        while (nStart <= strText.size())
        {
            size_t nEnd = strText.find(';', nStart);
            if (nEnd == std::string::npos)
                nEnd = strText.size();
            if (strText.substr(nStart, nEnd - nStart).find(':') != std::string::npos)
                nLines++;
            nStart = nEnd + 1;
        }
        return nLines;
    }
};

inline TableFormula TableFormulaOf(const SystemFormula& formula)
{
    TableFormula table;
    table.strName = formula.pszName;
    table.nKind = formula.nKind;
    table.strText = formula.Text();
    table.nParams = formula.nParams;
    for (int i = 0; i < formula.nParams; i++)
        table.params[i] = formula.params[i];
    return table;
}

// A seeded series expression over windows, REF, EMA, SMA, DMA, SUM(X,0),
// HHV(X,0), BARSLAST and CROSS.
inline std::string GeneratedSeries(uint32_t& nSeed, int nDepth)
{
    auto next = [&nSeed](int n)
    {
        nSeed = nSeed * 1103515245u + 12345u;
        return int((nSeed >> 16) % uint32_t(n));
    };
    static const char* const s_leaves[] = {"C", "H", "L", "O", "VOL/1000"};
    if (nDepth <= 0)
        return s_leaves[next(5)];
    const std::string x = GeneratedSeries(nSeed, nDepth - 1);
    const std::string n = std::to_string(1 + next(12));
    switch (next(14))
    {
    case 0:
        return "MA(" + x + "," + n + ")";
    case 1:
        return "REF(" + x + "," + n + ")";
    case 2:
        return "EMA(" + x + "," + n + ")";
    case 3:
        return "SMA(" + x + "," + n + ",1)";
    case 4:
        return "DMA(" + x + ",0." + std::to_string(1 + next(9)) + ")";
    case 5:
        return "SUM(" + x + ",0)";
    case 6:
        return "HHV(" + x + ",0)";
    case 7:
        return "HHV(" + x + "," + n + ")";
    case 8:
        return "LLV(" + x + "," + n + ")";
    case 9:
        return "BARSLAST(CROSS(" + x + ",MA(" + x + "," + n + ")))";
    case 10:
        return "CROSS(" + x + "," + GeneratedSeries(nSeed, nDepth - 1) + ")*" + n;
    case 11:
        return "(" + x + "-" + GeneratedSeries(nSeed, nDepth - 1) + ")";
    case 12:
        return "STD(" + x + "," + n + ")";
    default:
        return "COUNT(" + x + ">REF(" + x + ",1),0)";
    }
}

inline std::vector<TableFormula> ContinuedFormulas(int nGenerated)
{
    std::vector<TableFormula> formulas;
    for (const SystemFormula& formula : SystemFormulas())
        formulas.push_back(TableFormulaOf(formula));
    uint32_t nSeed = 4711;
    for (int i = 0; i < nGenerated; i++)
    {
        TableFormula formula;
        formula.strName = "G" + std::to_string(i);
        const int nLines = 1 + int(nSeed % 3);
        for (int j = 0; j < nLines; j++)
            formula.strText += (j > 0 ? ";\r\n" : "") + std::string("L") + std::to_string(j) + ": " +
                               GeneratedSeries(nSeed, 1 + int(nSeed >> 20) % 3);
        formulas.push_back(formula);
    }
    return formulas;
}

// The continued table of one formula; each failure is appended as a text.
// The bars of the table: the reference series over 120 bars, with
// placeholder bars when asked (one before the first call's anchor, one among
// the appended bars).
inline std::vector<Bar> ContinuedBars(bool bPlaceholders)
{
    std::vector<Bar> bars = MakeBars(120);
    if (bPlaceholders)
    {
        for (int i : {30, 77, 95})
            bars[i].invalid = 1;
    }
    return bars;
}

template <class Calc>
void CheckContinued(Calc calc, const TableFormula& formula, std::vector<std::string>& failures,
                    const std::vector<Bar>& bars = ContinuedBars(false))
{
    const int nLines = formula.Lines();
    const size_t nRow = formula.nKind == 0 ? size_t(nLines + 1) * 4 : 1;
    auto fail = [&](const std::string& strCase, const std::string& str)
    { failures.push_back(formula.strName + "/" + std::to_string(formula.nKind) + " " + strCase + ": " + str); };
    struct Call
    {
        int nReturn = 0;
        int nReach = 0;
        std::vector<unsigned char> result;
    };
    auto run = [&](const Bar* pBars, int nCount, float* pState, int nMode)
    {
        Call call;
        call.result.assign(size_t(nCount) * nRow, 0xEE);
        call.nReturn = calc(formula, pBars, nCount, call.result.data(), pState, nMode, call.nReach);
        return call;
    };
    // The continued call over window [w0, w0+n) of `all` against the full
    // calculation over all bars up to its end; j is the anchor's local index.
    auto compare = [&](const std::string& strCase, const std::vector<Bar>& all, int w0, const Call& call, int j)
    {
        const int n = int(call.result.size() / nRow);
        const Call full = run(all.data(), w0 + n, nullptr, 1);
        for (int t = 0; t < n; t++)
        {
            const unsigned char* pGot = call.result.data() + size_t(t) * nRow;
            if (t > j)
            {
                if (memcmp(pGot, full.result.data() + size_t(w0 + t) * nRow, nRow) != 0)
                {
                    fail(strCase, "bar " + std::to_string(w0 + t) + " differs from the full calculation");
                    return;
                }
                continue;
            }
            for (int i = 0; i < (formula.nKind == 0 ? nLines : 1); i++)
            {
                float f;
                if (formula.nKind == 0)
                    memcpy(&f, pGot + i * 4, 4);
                const bool bEmpty = formula.nKind == 0 ? f == NO_VALUE : pGot[0] == 0;
                if (!bEmpty)
                {
                    fail(strCase, "bar " + std::to_string(w0 + t) + " up to the anchor holds a value");
                    return;
                }
            }
        }
    };
    const int k = 80;
    float fFirst[200];
    for (int i = 0; i < 200; i++)
        fFirst[i] = float(i);
    const Call first = run(bars.data(), k, fFirst, 1);
    if (first.nReturn != 1 || fFirst[0] != 1.0f)
    {
        fail("full", "result " + std::to_string(first.nReturn));
        return;
    }
    for (int i = 100; i < 200; i++)
    {
        if (fFirst[i] != float(i))
            fail("full", "float " + std::to_string(i) + " was written");
    }
    const int nReach = first.nReach;
    auto window = [&](int nEnd, int nBars) { return std::max(0, nEnd - nBars); };

    // 1. The newest bar updated: the alarm's reach + 1 bars.
    {
        std::vector<Bar> updated(bars.begin(), bars.begin() + k);
        updated[k - 1].close += 7;
        updated[k - 1].high = std::max(updated[k - 1].high, updated[k - 1].close);
        updated[k - 1].volume += 50;
        float fState[200];
        memcpy(fState, fFirst, sizeof(fState));
        const int w0 = window(k, nReach + 1);
        const Call call = run(updated.data() + w0, k - w0, fState, 0);
        if (call.nReturn != 1)
            fail("updated", "result " + std::to_string(call.nReturn));
        else
            compare("updated", updated, w0, call, k - 2 - w0);
    }
    // 2. One bar appended, over the alarm's window and over all bars.
    for (int nBars : {nReach + 1, k + 1})
    {
        float fState[200];
        memcpy(fState, fFirst, sizeof(fState));
        const int w0 = window(k + 1, nBars);
        const Call call = run(bars.data() + w0, k + 1 - w0, fState, 0);
        if (call.nReturn != 1)
            fail("appended", "result " + std::to_string(call.nReturn));
        else
            compare("appended", bars, w0, call, k - 2 - w0);
    }
    // 3. 30 bars appended, one call each.
    {
        float fState[200];
        memcpy(fState, fFirst, sizeof(fState));
        int nWindow = nReach + 1;
        for (int m = k + 1; m <= k + 30; m++)
        {
            const int w0 = window(m, nWindow);
            const Call call = run(bars.data() + w0, m - w0, fState, 0);
            if (call.nReturn != 1)
            {
                fail("chained " + std::to_string(m), "result " + std::to_string(call.nReturn));
                break;
            }
            compare("chained " + std::to_string(m), bars, w0, call, m - 3 - w0);
            nWindow = call.nReach + 1;
        }
    }
    // 4. Two bars appended at once: reach + 2 bars always continue; reach + 1
    // bars continue unless the look-back check fails, and then the window is
    // computed in full.
    for (int nBars : {nReach + 2, nReach + 1})
    {
        float fState[200];
        memcpy(fState, fFirst, sizeof(fState));
        const int w0 = window(k + 2, nBars);
        const Call call = run(bars.data() + w0, k + 2 - w0, fState, 0);
        if (call.nReturn == 1)
            compare("two", bars, w0, call, k - 2 - w0);
        else if (call.nReturn == 2 && nBars == nReach + 1)
        {
            const Call alone = run(bars.data() + w0, k + 2 - w0, nullptr, 1);
            if (alone.result != call.result)
                fail("two", "a result 2 is not the window's full calculation");
        }
        else
            fail("two over " + std::to_string(nBars), "result " + std::to_string(call.nReturn));
    }
}
}
