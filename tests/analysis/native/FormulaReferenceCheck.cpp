// The reference table computed by the formula core built natively (as the
// information-service simulator runs it): the generator's checks, every line
// of the shipped indicators, their reach, and the signal bars of the other
// kinds, and the continued-calculation table. Prints each difference and exits with 1 when there is one.
#include "FormulaLibrary.h"
#include "ContinuedTable.h"
#include "FormulaReference.h"

#include <cstdio>

using namespace formularef;

namespace
{
// Runs each system formula through one CFormulaLibrary over generated bars and compares the output
// with stored reference values. SourceOf turns a table entry into the FormulaSource that the
// library takes. In main the generator is checked first, then kind 0 formulas go through lines and
// reach while the other kinds go through signal bars, and the continued tables come last.
// Differences pass through the report lambda, whose counter decides the exit code, so one failure
// does not stop the later checks.
FormulaSource SourceOf(const TableFormula& formula)
{
    FormulaSource source;
    source.nKind = formula.nKind;
    source.strName = formula.strName;
    source.strText = formula.strText;
    source.nParams = formula.nParams;
    // Only the first nParams entries are filled; the others stay as FormulaSource made them.
    for (int i = 0; i < formula.nParams; i++)
    {
        source.strParamNames[i] = formula.params[i].pszName;
        source.nValue[i] = formula.params[i].nValue;
        source.nLower[i] = formula.params[i].nLower;
        source.nUpper[i] = formula.params[i].nUpper;
    }
    return source;
}
}

int main()
{
    int nFaults = 0;
    // Captures nFaults by reference, so faults that CheckLines reports through it are counted as
    // well.
    auto report = [&](const std::string& str)
    {
        printf("FAIL %s\n", str.c_str());
        nFaults++;
    };
    const std::vector<Bar> bars = MakeBars(80);
    const std::vector<Bar> longBars = MakeBars(2000);
    long long nCloses = 0, nVolumes = 0;
    for (const Bar& bar : bars)
    {
        nCloses += bar.close;
        nVolumes += bar.volume;
    }
    // Spot values pin single bars and the two sums cover those in between. All references rest on
    // these bars, so a failure here explains the failures that follow.
    if (bars[0].open != 1009 || bars[0].high != 1014 || bars[0].low != 1004 || bars[0].close != 1005 ||
        bars[0].volume != 860 || bars[1].open != 1001 || bars[1].close != 1031 || bars[79].close != 886 ||
        nCloses != 77426 || nVolumes != 116064)
        report("generator checks");

    CFormulaLibrary library;
    for (const SystemFormula& formula : SystemFormulas())
    {
        const FormulaSource source = SourceOf(TableFormulaOf(formula));
        int nEnd = 0, nLength = 0;
        if (!library.Check(source, nEnd, nLength))
        {
            report(std::string(formula.pszName) + ": " + library.LastError());
            continue;
        }
        CFormulaError error;
        // The line count comes from the compiled program and sizes the float buffer; other kinds
        // write bytes and need none.
        const int nLines = formula.nKind == 0 ? static_cast<int>(library.Program(source, error)->m_lines.size()) : 0;
        if (formula.nKind == 0)
        {
            // One float more per bar than there are lines: 3 lines over 80 bars take 320 floats.
            std::vector<float> result(bars.size() * (nLines + 1));
            int nReach = 0;
            if (library.Calculate(source, bars.data(), 80, result.data(), 1440, 100.0f, nReach, nullptr, 1, nullptr) !=
                1)
                report(std::string(formula.pszName) + ": not computed");
            CheckLines(formula, result, nLines, bars, report);
            for (const ReachReference& reach : ReachReferences())
            {
                if (strcmp(reach.pszFormula, formula.pszName) != 0)
                    continue;
                // Compared before the 2000-bar run, which overwrites nReach.
                if (nReach != reach.nReach80)
                    report(std::string(formula.pszName) + ": reach at 80 " + std::to_string(nReach));
                // Zero marks a row without a 2000-bar reference.
                if (reach.nReach2000 != 0)
                {
                    std::vector<float> longResult(longBars.size() * (nLines + 1));
                    library.Calculate(source, longBars.data(), 2000, longResult.data(), 1440, 100.0f, nReach, nullptr,
                                      1, nullptr);
                    if (nReach != reach.nReach2000)
                        report(std::string(formula.pszName) + ": reach at 2000 " + std::to_string(nReach));
                }
            }
            continue;
        }
        for (const SignalReference& signal : SignalReferences())
        {
            if (strcmp(signal.pszFormula, formula.pszName) != 0 || signal.nKind != formula.nKind)
                continue;
            // These kinds give one byte of bits per bar. The 0xEE fill leaves six of the eight
            // bits set, so a byte left unwritten shows up as a false signal on those bits.
            std::vector<unsigned char> result(bars.size(), 0xEE);
            const int nOverride[4] = {6, 3, 0, 0};
            int nReach = 0;
            library.Calculate(source, bars.data(), 80, result.data(), 1440, 100.0f, nReach, nullptr, 1,
                              signal.bOverride ? nOverride : nullptr);
            std::vector<int> got;
            for (int t = 0; t < 80; t++)
            {
                if (result[t] & signal.byBit)
                    got.push_back(t);
            }
            // Whole lists are compared, so a missing bar counts as much as an extra one. The
            // message lists the bars found, as in "bit 1: 5 9".
            if (got != signal.bars)
            {
                std::string str = std::string(formula.pszName) + " bit " + std::to_string(signal.byBit) + ":";
                for (int t : got)
                    str += " " + std::to_string(t);
                report(str);
            }
        }
    }
    // Continued calculation: bit for bit with the full one.
    auto calc = [&](const TableFormula& formula, const Bar* pBars, int nCount, void* pResult, float* pfState, int nMode,
                    int& nReach) {
        // Fits the library to the callback CheckContinued expects; state and mode are passed
        // through from there.
        return library.Calculate(SourceOf(formula), pBars, nCount, pResult, 1440, 100.0f, nReach, pfState, nMode,
                                 nullptr);
    };
    std::vector<std::string> failures;
    for (const TableFormula& formula : ContinuedFormulas(150))
        CheckContinued(calc, formula, failures);
    for (const std::string& str : failures)
        report(str);

    printf("%s: %d difference(s)\n", nFaults == 0 ? "PASS" : "FAIL", nFaults);
    return nFaults == 0 ? 0 : 1;
}
