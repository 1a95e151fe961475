/*
 * Ties a repeatable bar series to formula texts and the numbers they must give. MakeBars makes the
 * input, SystemFormulas holds texts and parameters, and the three reference tables hold lines,
 * reach and signals. CheckLines joins them for kind 0: it picks table rows by formula name, walks
 * the computed floats bar by bar and hands differences to a callback. The expected numbers belong
 * to this very series, so changing the seed, the order of the draws or a shipped formula means new
 * reference values. The tables are built on first use and handed out by reference.
 */
#pragma once
// The reference series and the shipped formulas with their reference values,
// shared by the library's test program (through CAnalysis) and the native
// check of the simulators' build (through the core). Plain C++.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace formularef
{
// One bar as the history files keep it (56 bytes).
#pragma pack(push, 1)
struct Bar
{
    // Prices are integers in hundredths: the series starts near 1000 while the reference averages
    // lie near 10.
    int32_t time, open, high, low, close, settle, spare[2], volume, amount, third, outer, inner;
    uint8_t flags, invalid, padding[2];
};
#pragma pack(pop)
// Thirteen 4-byte fields and four single bytes: 13 * 4 + 4 = 56. Records are handed on as raw
// memory, so a field added or widened has to stop the build.
static_assert(sizeof(Bar) == 56, "bar is 56 bytes");

const int32_t FIRST_TIME = 1704038400; // 2024-01-01 00:00 in Beijing
// 2 to the power 31, which a float holds exactly, so results can be compared with == and !=; a NaN
// would be unequal even to itself.
const float NO_VALUE = 2147483648.0f;

// The reference series: all integer arithmetic.
inline std::vector<Bar> MakeBars(int nCount)
{
    // The seed is fixed and a bar depends only on the draws before it, so a longer series begins
    // with the same bars as a shorter one.
    uint32_t seed = 20240601;
    auto rnd = [&seed]()
    {
        // The product is formed in 64 bits, as it would overflow 32. The state stays below 2 to
        // the power 31, so the shift yields 0 to 32767 and the % below gets no negative number.
        seed = static_cast<uint32_t>((uint64_t(seed) * 1103515245u + 12345u) % 2147483648u);
        return static_cast<int>(seed >> 16);
    };
    std::vector<Bar> bars(nCount);
    int prev = 1000;
    for (int i = 0; i < nCount; i++)
    {
        Bar& bar = bars[i];
        memset(&bar, 0, sizeof(bar));
        bar.time = FIRST_TIME + 86400 * i;
        // The draws stand in separate statements to fix their order: open, close, high, low,
        // volume. Open moves by -10 to 10 from the last close, close by -30 to 30 from open. High
        // and low lie 0 to 15 outside the two, so both stay within low and high.
        const int o = prev + (rnd() % 21 - 10);
        const int c = o + (rnd() % 61 - 30);
        const int h = (o > c ? o : c) + rnd() % 16;
        const int l = (o < c ? o : c) - rnd() % 16;
        const int v = 500 + rnd() % 2000;
        bar.open = o;
        bar.high = h;
        bar.low = l;
        bar.close = c;
        bar.volume = v;
        prev = c;
    }
    return bars;
}

struct Param
{
    const char* pszName;
    int nValue, nLower, nUpper;
};

struct SystemFormula
{
    // A name alone does not identify a formula: BIAS exists as kind 0 and as kind 1.
    const char* pszName;
    int nKind;
    // How many entries of params are filled. The others are zero with a null name, so loops must
    // stop at nParams.
    int nParams;
    Param params[4];
    std::vector<const char*> statements; // joined with ";" and CR LF
    // The separator goes between statements only: two of them give "a;\r\nb", with nothing after
    // the last, and no statements give an empty string.
    std::string Text() const
    {
        std::string str;
        for (size_t i = 0; i < statements.size(); i++)
            str += std::string(i > 0 ? ";\r\n" : "") + statements[i];
        return str;
    }
};

// The shipped formulas, kind 0 first in their order.
inline const std::vector<SystemFormula>& SystemFormulas()
{
    static const std::vector<SystemFormula> s_formulas = {
        {"MA",
         0,
         4,
         {{"P1", 5, 1, 250}, {"P2", 10, 1, 250}, {"P3", 20, 1, 250}, {"P4", 60, 1, 250}},
         {"MA1: MA(C,P1)", "MA2: MA(C,P2)", "MA3: MA(C,P3)", "MA4: MA(C,P4)"}},
        {"VOLUME",
         0,
         2,
         {{"M1", 5, 1, 250}, {"M2", 10, 1, 250}},
         {"VOLUME: VOL [VOLSTICK]", "MAVOL1: MA(VOL,M1)", "MAVOL2: MA(VOL,M2)"}},
        {"MACD",
         0,
         3,
         {{"SHORT", 12, 2, 100}, {"LONG", 26, 5, 200}, {"MID", 9, 2, 100}},
         {"DIF: EMA(C,SHORT)-EMA(C,LONG)", "DEA: EMA(DIF,MID)", "MACD: 2*(DIF-DEA) [SIGNSTICK]"}},
        {"KDJ",
         0,
         3,
         {{"N", 9, 2, 100}, {"M1", 3, 1, 30}, {"M2", 3, 1, 30}},
         {"RSV = (C-LLV(L,N))/(HHV(H,N)-LLV(L,N))*100", "K: SMA(RSV,M1,1)", "D: SMA(K,M2,1)", "J: 3*K-2*D"}},
        {"RSI",
         0,
         3,
         {{"N1", 6, 2, 100}, {"N2", 12, 2, 100}, {"N3", 24, 2, 100}},
         {"LC = REF(C,1)", "RSI1: SMA(MAX(C-LC,0),N1,1)/SMA(ABS(C-LC),N1,1)*100",
          "RSI2: SMA(MAX(C-LC,0),N2,1)/SMA(ABS(C-LC),N2,1)*100",
          "RSI3: SMA(MAX(C-LC,0),N3,1)/SMA(ABS(C-LC),N3,1)*100"}},
        {"BIAS",
         0,
         3,
         {{"N1", 6, 1, 250}, {"N2", 12, 1, 250}, {"N3", 24, 1, 250}},
         {"BIAS1: (C-MA(C,N1))/MA(C,N1)*100", "BIAS2: (C-MA(C,N2))/MA(C,N2)*100", "BIAS3: (C-MA(C,N3))/MA(C,N3)*100"}},
        {"BOLL",
         0,
         2,
         {{"N", 20, 5, 100}, {"P", 2, 1, 10}},
         {"MID: MA(C,N)", "UPPER: MID+P*STD(C,N)", "LOWER: MID-P*STD(C,N)"}},
        {"SAR", 0, 3, {{"N", 10, 2, 100}, {"STEP", 2, 1, 10}, {"MAXP", 20, 5, 50}}, {"SAR: SAR(N,STEP,MAXP) [CIRCLE]"}},
        {"PuBu",
         0,
         4,
         {{"P1", 4, 1, 60}, {"P2", 6, 1, 60}, {"P3", 9, 1, 60}, {"P4", 13, 1, 60}},
         {"PB1: (EMA(C,P1)+MA(C,2*P1)+MA(C,4*P1))/3", "PB2: (EMA(C,P2)+MA(C,2*P2)+MA(C,4*P2))/3",
          "PB3: (EMA(C,P3)+MA(C,2*P3)+MA(C,4*P3))/3", "PB4: (EMA(C,P4)+MA(C,2*P4)+MA(C,4*P4))/3"}},
        {"SunMoon", 0, 1, {{"N", 20, 2, 250}}, {"SUN: REF(HHV(H,N),1)", "MOON: REF(LLV(L,N),1)"}},
        {"BIAS", 1, 2, {{"N", 6, 1, 250}, {"M", 5, 1, 50}}, {"(C-MA(C,N))/MA(C,N)*100 < -M"}},
        {"Velpa", 3, 1, {{"N", 10, 2, 250}}, {"MA(C,N) > REF(MA(C,N),1)"}},
        {"Soru", 2, 0, {}, {"BUY: CROSS(MA(C,5),MA(C,20))", "SELL: CROSS(MA(C,20),MA(C,5))"}},
        {"QvxProm",
         2,
         3,
         {{"N", 9, 5, 30}, {"M1", 3, 2, 6}, {"M2", 3, 2, 6}},
         {"RSV = (C-LLV(L,N))/(HHV(H,N)-LLV(L,N))*100", "K = SMA(RSV,M1,1)", "D = SMA(K,M2,1)",
          "BUY: CROSS(K,D) AND K<50", "SELL: CROSS(D,K) AND K>50"}},
    };
    return s_formulas;
}

// Name and kind must both match, case included; without a match the result is null. The pointer
// leads into the static table, so it stays usable after the call and must not be freed.
inline const SystemFormula* FindSystemFormula(const char* pszName, int nKind)
{
    for (const SystemFormula& formula : SystemFormulas())
    {
        if (formula.nKind == nKind && strcmp(formula.pszName, pszName) == 0)
            return &formula;
    }
    return nullptr;
}

// One line of the reference table: the first bar with a value and the
// values at bars 20 and 79 (NAN: no value).
struct LineReference
{
    const char* pszFormula;
    // Counts from 0 over the outputs only. nFirst is a bar index from 0 too: an average over 5
    // bars starts at bar 4, and SunMoon's 20 bars shifted by one REF start at 20.
    int nLine;
    const char* pszLine;
    int nFirst;
    double fBar20, fBar79;
};

inline const std::vector<LineReference>& LineReferences()
{
    // NAN stands where a line starts after bar 20: MA4 needs 60 bars and has its first value at
    // bar 59.
    static const std::vector<LineReference> s_lines = {
        {"MA", 0, "MA1", 4, 9.6820, 9.0640},
        {"MA", 1, "MA2", 9, 9.7960, 9.4080},
        {"MA", 2, "MA3", 19, 9.8790, 9.3875},
        {"MA", 3, "MA4", 59, NAN, 9.6047},
        {"VOLUME", 0, "VOLUME", 0, 1514.0000, 1102.0000},
        {"VOLUME", 1, "MAVOL1", 4, 1087.4000, 971.0000},
        {"VOLUME", 2, "MAVOL2", 9, 1075.0000, 1311.1000},
        {"RSI", 0, "RSI1", 1, 43.6209, 24.9901},
        {"RSI", 1, "RSI2", 1, 57.7567, 34.9275},
        {"RSI", 2, "RSI3", 1, 74.5667, 43.7766},
        {"MACD", 0, "DIF", 0, -0.0874, -0.1393},
        {"MACD", 1, "DEA", 0, -0.0642, -0.0628},
        {"MACD", 2, "MACD", 0, -0.0463, -0.1530},
        {"KDJ", 0, "K", 8, 33.1440, 14.1013},
        {"KDJ", 1, "D", 8, 32.3477, 27.1510},
        {"KDJ", 2, "J", 8, 34.7366, -11.9982},
        {"BIAS", 0, "BIAS1", 5, -0.8222, -3.1870},
        {"BIAS", 1, "BIAS2", 11, -1.2619, -6.4085},
        {"BIAS", 2, "BIAS3", 23, NAN, -5.8365},
        {"BOLL", 0, "MID", 19, 9.8790, 9.3875},
        {"BOLL", 1, "UPPER", 19, 10.3046, 10.0879},
        {"BOLL", 2, "LOWER", 19, 9.4534, 8.6871},
        {"SAR", 0, "SAR", 9, 10.2432, 9.9314},
        {"PuBu", 0, "PB1", 15, 9.7793, 9.2178},
        {"PuBu", 1, "PB2", 23, NAN, 9.3264},
        {"PuBu", 2, "PB3", 35, NAN, 9.3712},
        {"PuBu", 3, "PB4", 51, NAN, 9.4173},
        {"SunMoon", 0, "SUN", 20, 10.4800, 10.1600},
        {"SunMoon", 1, "MOON", 20, 9.4100, 8.7800},
    };
    return s_lines;
}

// The reach of the kind-0 formulas at 80 and 2,000 bars (0: not given).
struct ReachReference
{
    const char* pszFormula;
    // MA reaches back over its longest period, 60, and SunMoon over 20 bars plus one for REF, 21.
    // RSI smooths over its own past: 241 at 2,000 bars, but 79 when there are only 80.
    int nReach80, nReach2000;
};
inline const std::vector<ReachReference>& ReachReferences()
{
    static const std::vector<ReachReference> s_reach = {
        {"MA", 60, 0},   {"VOLUME", 10, 0}, {"RSI", 79, 241}, {"MACD", 79, 175}, {"KDJ", 68, 0},
        {"BIAS", 24, 0}, {"BOLL", 20, 0},   {"SAR", 79, 109}, {"PuBu", 65, 0},   {"SunMoon", 21, 0},
    };
    return s_reach;
}

// Bars whose signal byte has the bit, of kinds 1 to 3.
struct SignalReference
{
    const char* pszFormula;
    int nKind;
    // A kind 2 formula sets two different bits, so it takes two rows here, 0x01 and 0x02, each
    // with its own bars.
    uint8_t byBit;
    // For BIAS this leaves N at 6 and lowers M from 5 to 3, so the limit moves from -5 to -3. With
    // the shipped values no bar signals; with these some do.
    bool bOverride; // parameters {6, 3}
    std::vector<int> bars;
};
// Both ends are included: {12, 14} gives 12, 13, 14 and {19, 19} gives 19 alone. The order is kept
// as written, so ranges must be listed in ascending order to give a sorted list.
inline std::vector<int> Range(std::initializer_list<std::pair<int, int>> ranges)
{
    std::vector<int> bars;
    for (const auto& range : ranges)
        for (int i = range.first; i <= range.second; i++)
            bars.push_back(i);
    return bars;
}
inline const std::vector<SignalReference>& SignalReferences()
{
    static const std::vector<SignalReference> s_signals = {
        {"Velpa", 3, 1, false, Range({{12, 14}, {19, 19}, {21, 24}, {26, 28}, {30, 30}, {46, 54}, {68, 75}})},
        {"Soru", 2, 0x01, false, {23, 47, 70}},
        {"Soru", 2, 0x02, false, {30, 56, 76}},
        {"QvxProm", 2, 0x01, false, {14, 19, 43, 59, 66}},
        {"QvxProm", 2, 0x02, false, {27, 52, 73}},
        {"BIAS", 1, 1, false, {}},
        {"BIAS", 1, 1, true, Range({{9, 10}, {37, 37}, {55, 56}, {63, 64}, {73, 73}, {75, 79}})},
    };
    return s_signals;
}

// Compares one computed kind-0 result (L+1 floats per bar) with the table;
// every difference goes to pfnReport. nLines is the formula's line count.
inline int CheckLines(const SystemFormula& formula, const std::vector<float>& result, int nLines,
                      const std::vector<Bar>& bars, const std::function<void(const std::string&)>& report)
{
    int nFaults = 0;
    char szText[256];
    // One argument list serves all formats, so a format must take two strings, an int and two
    // doubles in this order; a message with no second number still has to print one.
    auto fail = [&](const char* pszFormat, const LineReference& line, int nBar, double fGot, double fWant)
    {
        snprintf(szText, sizeof(szText), pszFormat, line.pszFormula, line.pszLine, nBar, fGot, fWant);
        report(szText);
        nFaults++;
    };
    const int nCount = static_cast<int>(bars.size());
    for (const LineReference& line : LineReferences())
    {
        // Only the name is compared, so the caller must pass kind 0 formulas: BIAS of kind 1 would
        // be held against the lines of the indicator. A name without rows gives 0 faults.
        if (strcmp(line.pszFormula, formula.pszName) != 0)
            continue;
        for (int t = 0; t < nCount; t++)
        {
            // A row is nLines + 1 floats wide; with 4 lines, bar 2 starts at float 10.
            const float* pRow = &result[size_t(t) * (nLines + 1)];
            uint32_t nTime;
            // The last float of a row carries the bar's time as raw bits, so it is copied, not
            // converted. This runs once per line, so a wrong time in a formula with four lines
            // counts four times.
            memcpy(&nTime, &pRow[nLines], 4);
            if (static_cast<int32_t>(nTime) != bars[t].time)
                fail("%s.%s bar %d: time bits %.0f, want %.0f", line, t, double(nTime), double(bars[t].time));
            const float f = pRow[line.nLine];
            if (t < line.nFirst && f != NO_VALUE)
                fail("%s.%s bar %d: %.6f before the first value (want the marker %.0f)", line, t, f, NO_VALUE);
            if (t == line.nFirst && f == NO_VALUE)
                fail("%s.%s bar %d: no value at the first bar (%.0f, %.0f)", line, t, f, 0);
        }
        // These two rows are read whatever the bar count, so the series must have at least 80
        // bars.
        const int nBars[2] = {20, 79};
        const double fWant[2] = {line.fBar20, line.fBar79};
        for (int i = 0; i < 2; i++)
        {
            const float f = result[size_t(nBars[i]) * (nLines + 1) + line.nLine];
            // Needs isnan, since a comparison with NAN by == is false. Otherwise the result is
            // rounded to the table's four decimals first: 9.68204 becomes 9.6820 and fits, 9.68206
            // becomes 9.6821 and is a fault, as 0.0001 exceeds the tolerance.
            if (std::isnan(fWant[i]))
            {
                if (f != NO_VALUE)
                    fail("%s.%s bar %d: %.4f, want no value (%.0f)", line, nBars[i], f, NO_VALUE);
            }
            else if (f == NO_VALUE || std::fabs(std::round(double(f) * 10000) / 10000 - fWant[i]) > 0.00005 + 1e-9)
                fail("%s.%s bar %d: %.6f, want %.4f", line, nBars[i], f, fWant[i]);
        }
    }
    return nFaults;
}
}
