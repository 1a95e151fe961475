// Continued calculation: mode 0 from a kept state equals a full calculation
// bit for bit, refuses every state it cannot use (result 2, computed in full),
// and the trading conditions carry across calls.
#include "AnalysisTestSupport.h"
#include "ContinuedTable.h"

#include <gtest/gtest.h>
#include "FuzzSupport.h"
#include "GuardPage.h"
#include "Mutation.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace analysistest;
using namespace formularef;

namespace
{
// The record is built as a user formula: unlike RecordOf, it leaves m_bySystem at 0. MakeRecord
// cuts text that is longer than the formula field, so a longer generated formula would be tested
// in its shortened form.
CBaseIndexSet RecordOfTable(const TableFormula& formula)
{
    return MakeRecord(formula.strName.c_str(), formula.nKind, formula.strText,
                      std::vector<Param>(formula.params, formula.params + formula.nParams));
}

// Bytes of one call's result area.
size_t ResultBytes(const CBaseIndexSet& record, int nCount)
{
    // Kind 0 stores one float per output line plus one more float for each bar, and the other
    // kinds store one byte per bar. With 3 lines and 50 bars that is 50 * 4 * 4 = 800 bytes. The
    // line count comes from StoreLines, which stops at 6.
    return record.m_byKind == 0 ? size_t(nCount) * (StoreLines(record.m_szFormula).size() + 1) * 4 : size_t(nCount);
}

// Runs one calculation through GetIndexValue, or through GetIndexTick when bTick is set, with the
// scale fixed at 100. The returned vector holds exactly the result area, so two calls over equally
// many bars can be compared with ==. A null pfState means no state is kept.
std::vector<BYTE> Calc(CAnalysis& analysis, const CBaseIndexSet& record, const Bar* pBars, int nCount, float* pfState,
                       int nMode, int* pnReturn, WORD* pwReach = nullptr, const int* pnParams = nullptr,
                       int nPeriod = 1440, const TradeCondition* pCondition = nullptr, bool bTick = false)
{
    // The 0xEE fill makes a signal byte that was not written differ from 0, so it cannot pass for
    // "no signal".
    std::vector<BYTE> result(ResultBytes(record, nCount), 0xEE);
    WORD wReach = 0;
    // Relies on Bar having the size of a period record, which Records() asserts at compile time.
    const CPeriodRecord* pRecords = reinterpret_cast<const CPeriodRecord*>(pBars);
    *pnReturn = bTick ? analysis.GetIndexTick(&record, pRecords, result.data(), nCount, nPeriod, 100.0f, wReach,
                                              pfState, nMode, pnParams, pCondition)
                      : analysis.GetIndexValue(&record, pRecords, result.data(), nCount, nPeriod, 100.0f, wReach,
                                               pfState, nMode, pnParams, pCondition);
    if (pwReach != nullptr)
        *pwReach = wReach;
    return result;
}
}

// Failures are collected as texts and reported at the end, so one formula that does not continue
// does not hide the others. Only a formula that fails the examination stops the test at once.
TEST(AnalysisContinuedTest, EveryFormulaContinuesBitForBit)
{
    CAnalysis analysis;
    // Adapts GetIndexValue to the call form CheckContinued expects. The record is rebuilt for each
    // call, so nothing but the state floats can carry information from one call to the next.
    auto calc = [&](const TableFormula& formula, const Bar* pBars, int nCount, void* pResult, float* pfState, int nMode,
                    int& nReach)
    {
        const CBaseIndexSet record = RecordOfTable(formula);
        WORD wReach = 0;
        const int nReturn = analysis.GetIndexValue(&record, reinterpret_cast<const CPeriodRecord*>(pBars), pResult,
                                                   nCount, 1440, 100.0f, wReach, pfState, nMode, nullptr, nullptr);
        nReach = wReach;
        return nReturn;
    };
    std::vector<std::string> failures;
    // The shipped formulas come first, then 150 generated from a fixed seed, so a failure repeats
    // with the same formula name in the next run.
    const std::vector<TableFormula> formulas = ContinuedFormulas(150);
    for (const TableFormula& formula : formulas)
    {
        const CBaseIndexSet record = RecordOfTable(formula);
        WORD wEnd = 0, wLength = 0;
        // Examining first separates a text the library rejects from one that is calculated
        // wrongly, and prints the text along with the library's error.
        ASSERT_TRUE(analysis.IsPassExamine(&record, wEnd, wLength))
            << formula.strText << " " << analysis.GetLastError();
        CheckContinued(calc, formula, failures);
    }
    // Placeholder bars before and after the anchor (the smoothing and SAR keep their state over them).
    const std::vector<Bar> placeholders = ContinuedBars(true);
    // With 80 bars in the first call the anchor is bar 78. The placeholders at 30 and 77 therefore
    // lie before it and the one at 95 lies among the appended bars. The list holds at least the
    // 150 generated formulas, so 50 is within range.
    for (size_t i = 0; i < 50; i++)
        CheckContinued(calc, formulas[i], failures, placeholders);
    for (const std::string& str : failures)
        ADD_FAILURE() << str;
}

// Covers both limits of keeping a state: 29 carries fit and 30 do not, and the anchor is the bar
// before the newest, so two bars have one (bar 0) and a single bar has none. In the refused cases
// the first call still succeeds and only marks the state as unusable.
TEST(AnalysisContinuedTest, NoStateWhenThereIsNoAnchorOrTooManyCarries)
{
    CAnalysis analysis;
    const std::vector<Bar> bars = MakeBars(60);
    std::string strText = "A: 0";
    for (int i = 1; i <= 30; i++)
        strText += "+EMA(C," + std::to_string(i) + ")";
    const CBaseIndexSet many = MakeRecord("E", 0, strText);
    // Cutting at the last '+' drops EMA(C,30) alone, which leaves 29 smoothings in an otherwise
    // equal formula.
    const CBaseIndexSet fewer = MakeRecord("E", 0, strText.substr(0, strText.rfind('+')));
    const CBaseIndexSet macd = RecordOf(*FindSystemFormula("MACD", 0));
    struct Case
    {
        const char* pszName;
        const CBaseIndexSet* pRecord;
        int nCount;
        bool bState;
    };
    const Case cases[] = {
        {"30 carries", &many, 50, false},
        {"29 carries", &fewer, 50, true},
        {"one bar", &macd, 1, false},
        {"two bars", &macd, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Twice the 100 floats a state may use. The upper half keeps its 5.0 so that the loop at
        // the end can show nothing was written there.
        std::vector<float> state(200, 5.0f);
        int nReturn = 0;
        Calc(analysis, *c.pRecord, bars.data(), c.nCount, state.data(), 1, &nReturn);
        EXPECT_EQ(nReturn, 1);
        EXPECT_EQ(state[0], c.bState ? 1.0f : NO_VALUE);
        // The same bars plus one, in mode 0: a usable state gives result 1, and the NO_VALUE
        // marker in float 0 gives result 2.
        const std::vector<BYTE> next = Calc(analysis, *c.pRecord, bars.data(), c.nCount + 1, state.data(), 0, &nReturn);
        EXPECT_EQ(nReturn, c.bState ? 1 : 2);
        int nFull = 0;
        const std::vector<BYTE> full = Calc(analysis, *c.pRecord, bars.data(), c.nCount + 1, nullptr, 1, &nFull);
        // The newest bar always equals the full calculation's.
        const size_t nRow = full.size() / size_t(c.nCount + 1);
        EXPECT_TRUE(std::equal(next.end() - nRow, next.end(), full.end() - nRow));
        // After a refusal the whole area must match. After a continued call it cannot, because the
        // bars up to the anchor come as "no value".
        if (!c.bState)
        {
            EXPECT_EQ(next, full);
        }
        for (int i = 100; i < 200; i++)
            ASSERT_EQ(state[i], 5.0f);
    }
}

// Each case keeps a state over 90 bars, changes one thing, and continues over 91. The refusal must
// show as result 2, the values must be those of a fresh calculation, and the state must be
// replaced by a new one.
TEST(AnalysisContinuedTest, UnusableStatesComputeInFull)
{
    CAnalysis analysis;
    const std::vector<Bar> bars = MakeBars(100);
    const CBaseIndexSet macd = RecordOf(*FindSystemFormula("MACD", 0));
    const CBaseIndexSet velpa = RecordOf(*FindSystemFormula("Velpa", 3));
    // Differs from velpa in its kind alone, so a refusal can only come from the kind.
    CBaseIndexSet velpaSelection = velpa;
    velpaSelection.m_byKind = 1;
    int nReturn = 0;
    struct Case
    {
        const char* pszName;
        const CBaseIndexSet* pRecord;
        // Receives the copied bars, the state, the parameter pointer and the period, and changes
        // whichever one the case is about before the continued call.
        std::function<void(std::vector<Bar>&, float*, const int*&, int&)> change;
    };
    // Static storage lets the lambda below name the array without a capture and keeps the pointer
    // valid for the later calls.
    static const int s_params[4] = {10, 26, 9, 0};
    // The first call ends at bar 89, so its anchor is bar 88, whose close the first case changes.
    // Bar 90 is the appended one, and giving it the time of bar 89 breaks the rising order.
    const std::vector<Case> cases = {
        {"anchor close changed", &macd, [](std::vector<Bar>& b, float*, const int*&, int&) { b[88].close += 1; }},
        {"other parameters", &macd, [](std::vector<Bar>&, float*, const int*& p, int&) { p = s_params; }},
        {"other period", &macd, [](std::vector<Bar>&, float*, const int*&, int& n) { n = 60; }},
        {"marker in float 0", &macd, [](std::vector<Bar>&, float* s, const int*&, int&) { s[0] = NO_VALUE; }},
        {"times not rising", &macd, [](std::vector<Bar>& b, float*, const int*&, int&) { b[90].time = b[89].time; }},
        {"other kind", &velpaSelection, [](std::vector<Bar>&, float*, const int*&, int&) {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Only the "other kind" case uses two records: the state is made with velpa (kind 3) and
        // continued with velpaSelection (kind 1).
        const CBaseIndexSet& first = c.pRecord == &velpaSelection ? velpa : *c.pRecord;
        std::vector<float> state(200);
        // A different value in each float, so that a stray write above float 99 shows up together
        // with its index.
        for (int i = 0; i < 200; i++)
            state[i] = float(7 * i);
        Calc(analysis, first, bars.data(), 90, state.data(), 1, &nReturn);
        ASSERT_EQ(nReturn, 1);
        // A copy, so that a case changing its bars does not affect the cases after it.
        std::vector<Bar> next(bars.begin(), bars.begin() + 91);
        const int* pnParams = nullptr;
        int nPeriod = 1440;
        c.change(next, state.data(), pnParams, nPeriod);
        const std::vector<BYTE> continued =
            Calc(analysis, *c.pRecord, next.data(), 91, state.data(), 0, &nReturn, nullptr, pnParams, nPeriod);
        EXPECT_EQ(nReturn, 2);
        int nFull = 0;
        // The reference call gets the changed bars, parameters and period too, but no state, so it
        // must equal the refused call byte for byte.
        EXPECT_EQ(continued,
                  Calc(analysis, *c.pRecord, next.data(), 91, nullptr, 1, &nFull, nullptr, pnParams, nPeriod));
        EXPECT_EQ(state[0], 1.0f); // the full calculation left a new state
        for (int i = 100; i < 200; i++)
            ASSERT_EQ(state[i], float(7 * i)) << i;
    }
}

TEST(AnalysisContinuedTest, StateAtAGuardPageIsNeverOverrun)
{
    CAnalysis analysis;
    const std::vector<Bar> bars = MakeBars(120);
    // RSI carries six values, PuBu four, SAR four: the largest shipped states.
    for (const char* pszName : {"RSI", "PuBu", "SAR", "MACD"})
    {
        SCOPED_TRACE(pszName);
        const CBaseIndexSet record = RecordOf(*FindSystemFormula(pszName, 0));
        // Exactly 100 floats here, without the spare upper half the other tests check afterwards,
        // so an access past the state runs off the end of the buffer.
        CGuardedBuffer guard(400);
        // Without a working guard the calls below could pass without proving anything.
        ASSERT_TRUE(guard.IsGuarded());
        std::vector<float> zero(100, 0.0f);
        float* pfState = reinterpret_cast<float*>(guard.Place(zero.data(), 400));
        int nReturn = 0;
        Calc(analysis, record, bars.data(), 100, pfState, 1, &nReturn);
        EXPECT_EQ(nReturn, 1);
        // The first call only writes a state; this one also has to read it back from the same
        // place.
        Calc(analysis, record, bars.data(), 101, pfState, 0, &nReturn);
        EXPECT_EQ(nReturn, 1);
    }
}

// Steps through 40 new bars as an alarm would, passing just reach + 1 bars and the state of the
// previous step, and compares the newest signal with a calculation over all bars.
TEST(AnalysisContinuedTest, AlarmStepOverReachPlusOneBars)
{
    CAnalysis analysis;
    const std::vector<Bar> bars = MakeBars(2040);
    for (const char* pszName : {"BIAS", "Velpa", "Soru", "QvxProm"})
    {
        const SystemFormula* pFormula = nullptr;
        // The first kind that has a formula of this name wins, in the order 1, 2, 3.
        for (int nKind : {1, 2, 3})
        {
            if (pFormula == nullptr)
                pFormula = FindSystemFormula(pszName, nKind);
        }
        ASSERT_NE(pFormula, nullptr);
        SCOPED_TRACE(pszName);
        const CBaseIndexSet record = RecordOf(*pFormula);
        std::vector<float> state(200, 0.0f); // the alarms' 800 bytes
        int nReturn = 0;
        WORD wReach = 0;
        Calc(analysis, record, bars.data(), 2000, state.data(), 1, &nReturn, &wReach);
        ASSERT_EQ(nReturn, 1);
        for (int m = 2001; m <= 2040; m++)
        {
            // An unfinished bar first, then the same bar finished.
            for (int nPass = 0; nPass < 2; nPass++)
            {
                // Copied for each pass, so the lowered close of pass 0 is gone in pass 1. Both
                // passes can continue because the state stands at bar m - 2, before the bar that
                // changes.
                std::vector<Bar> now(bars.begin(), bars.begin() + m);
                if (nPass == 0)
                    now.back().close -= 3;
                // Puts a copy of the first 25 floats into the upper half of the 800 bytes.
                // Calculations leave floats 100 and up alone, so the step must continue as usual
                // with that half in use.
                memcpy(reinterpret_cast<BYTE*>(state.data()) + 400, state.data(), 100);
                // With a reach of 40 and m = 2001 the window starts at 1960 and holds 41 bars.
                // There is no clamp at 0, so the reach must stay below m.
                const int w0 = m - (wReach + 1);
                const std::vector<BYTE> tick = Calc(analysis, record, now.data() + w0, wReach + 1, state.data(), 0,
                                                    &nReturn, &wReach, nullptr, 1440, nullptr, true);
                ASSERT_EQ(nReturn, 1) << m;
                int nFull = 0;
                const std::vector<BYTE> full = Calc(analysis, record, now.data(), m, nullptr, 1, &nFull);
                // Only the newest bar is compared, since the bars up to the anchor come back as 0
                // in a continued call.
                ASSERT_EQ(tick.back(), full.back()) << m;
            }
        }
    }
}

TEST(AnalysisContinuedTest, ChunksThatBeginReachPlusTwoBarsBackContinue)
{
    CAnalysis analysis;
    const std::vector<Bar> bars = MakeBars(600);
    const CBaseIndexSet record = RecordOf(*FindSystemFormula("QvxProm", 2));
    std::vector<float> state(200, 0.0f);
    int nReturn = 0;
    WORD wReach = 0;
    int nFull = 0;
    const std::vector<BYTE> full = Calc(analysis, record, bars.data(), 600, nullptr, 1, &nFull);
    Calc(analysis, record, bars.data(), 200, state.data(), 1, &nReturn, &wReach);
    ASSERT_EQ(nReturn, 1);
    int nEnd = 200;
    while (nEnd < 600)
    {
        // The kept anchor is bar nEnd - 2, so this start leaves exactly wReach bars before it for
        // the look-back. The chunks end at 350, 500 and 600.
        const int nStart = nEnd - (wReach + 2);
        const int nNext = std::min(600, nEnd + 150);
        const std::vector<BYTE> chunk =
            Calc(analysis, record, bars.data() + nStart, nNext - nStart, state.data(), 0, &nReturn, &wReach);
        ASSERT_EQ(nReturn, 1) << nStart;
        // Bars the last chunk reported (up to its anchor) come as 0; the rest equal the whole run.
        for (int t = nStart; t < nNext; t++)
            ASSERT_EQ(chunk[t - nStart], t <= nEnd - 2 ? 0 : full[t]) << t;
        nEnd = nNext;
    }
    // A chunk that begins too late for the look-back: computed in full.
    Calc(analysis, record, bars.data(), 300, state.data(), 1, &nReturn, &wReach);
    // The state of 300 bars has its anchor at bar 298, and a window from bar 297 holds a single
    // bar before it.
    const std::vector<BYTE> late = Calc(analysis, record, bars.data() + 297, 50, state.data(), 0, &nReturn);
    EXPECT_EQ(nReturn, 2);
    EXPECT_EQ(late, Calc(analysis, record, bars.data() + 297, 50, nullptr, 1, &nFull));
}

// Raw closes are divided by the scale of 100, so a close of 100 is C==1. The position, its entry
// and the armed profit stop must survive a split of the bars, which is why each case runs once in
// whole and again in two calls.
TEST(AnalysisContinuedTest, TradingConditions)
{
    CAnalysis analysis;
    // BUY at a close of 100 (raw), SELL at 97 or 250.
    const CBaseIndexSet record = MakeRecord("T", 2, "BUY: C==1; SELL: C==0.97 OR C==2.5");
    auto condition = [](BYTE byFlags, WORD wStop, WORD wProfit, WORD wDrawdown)
    {
        TradeCondition cond;
        // Fields not set below are 0 in every condition, so two conditions differ only in what the
        // case passes.
        memset(&cond, 0, sizeof(cond));
        strcpy(cond.m_szName, "T");
        cond.m_byFlags = byFlags;
        cond.m_wStopLoss = wStop;
        cond.m_wProfit = wProfit;
        cond.m_wProfitStop = wDrawdown;
        return cond;
    };
    struct Case
    {
        const char* pszName;
        bool bCondition;
        TradeCondition cond;
        std::vector<int> closes;
        std::vector<BYTE> expected;
    };
    // Bytes: 1 buy, 2 formula sell, 4 stop-loss, 8 profit, 0x10 profit stop. Thresholds behave as
    // tenths of a percent: with 50, a fall from 100 to 96 holds and one to 94 stops. In the armed
    // case 106 passes the 5 percent silently, the peak is 110, 107 is 2.7 percent below it and 106
    // is 3.6 percent. In the re-entry case 97 is past the 2 percent stop, yet the formula's own
    // sell is reported.
    const std::vector<Case> cases = {
        {"stop-loss", true, condition(TRADE_CONDITION_STOPLOSS, 50, 0, 0), {100, 99, 96, 94, 93}, {1, 0, 0, 4, 0}},
        {"profit without profit stop",
         true,
         condition(TRADE_CONDITION_PROFIT, 0, 50, 0),
         {100, 103, 106, 107},
         {1, 0, 8, 0}},
        {"profit stop armed then triggered",
         true,
         condition(TRADE_CONDITION_PROFIT | TRADE_CONDITION_PROFITSTOP, 0, 50, 30),
         {100, 103, 106, 110, 107, 106, 120},
         {1, 0, 0, 0, 0, 0x10, 0}},
        {"formula sell closes, buy again",
         true,
         condition(TRADE_CONDITION_STOPLOSS, 500, 0, 0),
         {100, 98, 97, 100},
         {1, 0, 2, 1}},
        {"buy ignored while long",
         true,
         condition(TRADE_CONDITION_PROFIT, 0, 500, 0),
         {100, 101, 100, 99},
         {1, 0, 0, 0}},
        {"stop-loss then a new entry",
         true,
         condition(TRADE_CONDITION_STOPLOSS, 20, 0, 0),
         {100, 97, 100, 96, 95},
         {1, 2, 1, 4, 0}},
        {"no condition", false, TradeCondition(), {100, 94, 100, 97}, {1, 0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const std::vector<Bar> bars = BarsOfCloses(c.closes);
        int nReturn = 0;
        // A null condition switches position tracking off: the last case reports a second buy at
        // 100 without a sell between, which "buy ignored while long" does not.
        const TradeCondition* pCond = c.bCondition ? &c.cond : nullptr;
        const std::vector<BYTE> got =
            Calc(analysis, record, bars.data(), int(bars.size()), nullptr, 1, &nReturn, nullptr, nullptr, 1440, pCond);
        EXPECT_EQ(nReturn, 1);
        EXPECT_EQ(got, c.expected);
        // Split after every bar: the continued calls give the whole run's bytes.
        for (size_t nSplit = 2; nSplit < bars.size(); nSplit++)
        {
            // Starts at 2 bars because one bar leaves no anchor, and stops before the last so that
            // the continued call has a bar to add.
            std::vector<float> state(200, 0.0f);
            Calc(analysis, record, bars.data(), int(nSplit), state.data(), 1, &nReturn, nullptr, nullptr, 1440, pCond);
            const std::vector<BYTE> rest = Calc(analysis, record, bars.data(), int(bars.size()), state.data(), 0,
                                                &nReturn, nullptr, nullptr, 1440, pCond);
            EXPECT_EQ(nReturn, 1);
            // The state's anchor is bar nSplit - 2; bars up to it come back as 0, so the
            // comparison starts one bar later.
            for (size_t t = nSplit - 1; t < bars.size(); t++)
                EXPECT_EQ(rest[t], c.expected[t]) << nSplit << " " << t;
        }
    }
    // The condition is part of the state: another threshold computes in full.
    const std::vector<Bar> bars = BarsOfCloses({100, 99, 98, 97, 96, 95});
    const TradeCondition a = condition(TRADE_CONDITION_STOPLOSS, 20, 0, 0);
    const TradeCondition b = condition(TRADE_CONDITION_STOPLOSS, 30, 0, 0);
    std::vector<float> state(200, 0.0f);
    int nReturn = 0;
    Calc(analysis, record, bars.data(), 5, state.data(), 1, &nReturn, nullptr, nullptr, 1440, &a);
    // Record, period and earlier bars are the same as in the call before, so only the changed
    // threshold can cause the refusal.
    Calc(analysis, record, bars.data(), 6, state.data(), 0, &nReturn, nullptr, nullptr, 1440, &b);
    EXPECT_EQ(nReturn, 2);
}

// Feeds damaged states to mode 0 over random windows. Either result is allowed, because a change
// may leave a state usable; what must hold is that both buffers are respected and the output stays
// in range.
TEST(AnalysisContinuedTest, MutatedStatesAreReadSafely)
{
    CAnalysis analysis;
    const std::vector<Bar> bars = MakeBars(200);
    std::vector<CBaseIndexSet> records;
    for (const SystemFormula& formula : SystemFormulas())
        records.push_back(RecordOf(formula));
    // Valid states of every formula to mix.
    std::vector<std::vector<float>> valid;
    for (const CBaseIndexSet& record : records)
    {
        std::vector<float> state(100, 0.0f);
        int nReturn = 0;
        Calc(analysis, record, bars.data(), 150, state.data(), 1, &nReturn);
        valid.push_back(state);
    }
    mutation::Random random(fuzzsupport::FirstSeed(48));
    CGuardedBuffer stateGuard(400);
    for (int nRound = 0; nRound < 3000; nRound++)
    {
        const size_t nFormula = random.Below(uint32_t(records.size()));
        const CBaseIndexSet& record = records[nFormula];
        // valid[i] belongs to records[i]. Some rounds draw the state from any formula instead, so
        // a well-formed state can meet the wrong record. It is a copy, so damage does not build up
        // over the rounds.
        std::vector<float> state = valid[random.OneIn(3) ? random.Below(uint32_t(valid.size())) : nFormula];
        switch (random.Below(4))
        {
        case 0: // random floats
            // The limit is drawn anew at every check, so between one and six floats are
            // overwritten.
            for (int i = 0; i < 1 + int(random.Below(6)); i++)
            {
                // Copying raw bits reaches NaN, infinities and denormals, which a conversion from
                // an integer would not.
                uint32_t nBits = random.Next();
                memcpy(&state[random.Below(100)], &nBits, 4);
            }
            break;
        case 1: // special values
        {
            static const float s_special[] = {NAN, INFINITY, -INFINITY, -1.0f, 1e30f, 30.0f, 99.0f, 16777216.0f, 0.5f};
            state[random.Below(13)] = s_special[random.Below(9)];
            break;
        }
        case 2: // a cut carry list
            // Float 10 gets 0 to 30, which includes 30, a count for which no state is kept.
            state[10] = float(random.Below(31));
            break;
        default: // a carry's part out of range
            // Whole numbers below 2^23 convert to float exactly, so the value passes as an integer
            // but is usually far out of range.
            state[12 + random.Below(88)] = float(random.Next() % 8388608u);
            break;
        }
        float* pfState = reinterpret_cast<float*>(stateGuard.Place(state.data(), 400));
        const int nEnd = 150 + int(random.Below(50));
        // Leaves at least two bars: with nEnd = 150 the start is at most 148. The states' anchor
        // is also bar 148, so windows may begin well before it, at it, or after it.
        const int nStart = int(random.Below(uint32_t(nEnd - 1)));
        const int nCount = nEnd - nStart;
        const size_t nBytes = ResultBytes(record, nCount);
        CGuardedBuffer resultGuard(nBytes);
        std::vector<BYTE> pattern(nBytes, 0xEE);
        BYTE* pResult = resultGuard.Place(pattern.data(), nBytes);
        WORD wReach = 0;
        const int nReturn =
            analysis.GetIndexValue(&record, reinterpret_cast<const CPeriodRecord*>(bars.data() + nStart), pResult,
                                   nCount, 1440, 100.0f, wReach, pfState, 0, nullptr, nullptr);
        ASSERT_TRUE(nReturn == 1 || nReturn == 2) << nRound;
        if (record.m_byKind == 0)
        {
            const size_t nRow = StoreLines(record.m_szFormula).size() + 1;
            for (int t = 0; t < nCount; t++)
            {
                // Checks the output lines only and skips the extra float at the end of each row. A
                // NaN or infinity planted in a carry must not reach a line.
                for (size_t i = 0; i + 1 < nRow; i++)
                {
                    float f;
                    memcpy(&f, pResult + (t * nRow + i) * 4, 4);
                    ASSERT_TRUE(std::isfinite(f)) << nRound;
                }
            }
        }
        else
        {
            // The signal bits 1, 2, 4, 8 and 0x10 add up to 0x1F at most, and a byte still holding
            // the 0xEE fill fails here too.
            for (int t = 0; t < nCount; t++)
                ASSERT_LT(pResult[t], 0x20) << nRound;
        }
    }
}
