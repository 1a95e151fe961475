// The formula chart: values through the real formula store and library over
// the reference series, kept states, the reuse rule, the ex-rights window, the
// live newest bar, the page-file form, titles, tips and the drawing of the
// line types.
#include "ChartTestSupport.h"
#include "DibColumns.h"
#include "FormulaRecordTestSupport.h"
#include "SelfFormulaMgr.h"
#include "SelfGraph.h"

#include "ChartTip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

using namespace charttest;

namespace
{
std::vector<CPeriodRecord> ReferenceBars(int nCount)
{
    std::vector<formularef::Bar> bars = formularef::MakeBars(nCount);
    std::vector<CPeriodRecord> records(nCount);
    static_assert(sizeof(CPeriodRecord) == sizeof(formularef::Bar), "same record size");
    static_assert(std::is_trivially_copyable<CPeriodRecord>::value, "a record is plain bytes");
    memcpy(static_cast<void*>(records.data()), bars.data(), sizeof(CPeriodRecord) * nCount);
    return records;
}

// The real store behind a recorder of the calculations the charts ask for.
class CRecordingStore : public CFormulaStoreService
{
public:
    struct Call
    {
        CString strName;
        int nCount;
        int nFlag;
        const float* pfState;
        float fState0;
        INT32 nFirstTime;
    };
    CSelfFormulaMgr* m_pStore = nullptr;
    std::vector<Call> m_calls;
    int m_nExtraLines = 0;              // lines the formula "gained" since
    std::vector<float>* m_pLastResult = nullptr; // a copy of each result area's size
    size_t m_nLastResultFloats = 0;

    const FormulaLineInfo* GetFormulaLines(LPCTSTR lpszName, WORD* pwCount, WORD* pwLargest) override
    {
        const FormulaLineInfo* p = m_pStore->GetFormulaLines(lpszName, pwCount, pwLargest);
        if (p != NULL && m_nExtraLines > 0)
        {
            m_extra.assign(p, p + *pwCount);
            for (int i = 0; i < m_nExtraLines; i++)
            {
                FormulaLineInfo line = {};
                strcpy(line.m_szName, "EXTRA");
                m_extra.push_back(line);
            }
            *pwCount = WORD(m_extra.size());
            return m_extra.data();
        }
        return p;
    }
    int GetIndexValue(LPCTSTR lpszName, const void* pRecords, void* pValues, int nCount, WORD wPeriod,
                      float fPriceScale, WORD* pwReach, BYTE byKind, float* pfState, int nFlag,
                      int* pnParams) override
    {
        Call call{lpszName, nCount, nFlag, pfState, pfState != NULL ? pfState[0] : 0.0f,
                  ((const CPeriodRecord*)pRecords)[0].m_time};
        m_calls.push_back(call);
        if (m_nExtraLines > 0)
        {
            // A formula with more lines: the library writes them all. Here
            // the real result is spread out with the extra lines filled.
            WORD wLines = 0;
            m_pStore->GetFormulaLines(lpszName, &wLines, NULL);
            const int nPer = wLines + 1, nWide = wLines + 1 + m_nExtraLines;
            std::vector<float> narrow((size_t)nCount * nPer);
            int nResult = m_pStore->GetIndexValue(lpszName, pRecords, narrow.data(), nCount, wPeriod, fPriceScale,
                                                  pwReach, byKind, pfState, nFlag, pnParams);
            float* pOut = (float*)pValues;
            for (int i = 0; i < nCount; i++)
            {
                for (int l = 0; l < wLines; l++)
                    pOut[(size_t)i * nWide + l] = narrow[(size_t)i * nPer + l];
                for (int l = wLines; l < nWide - 1; l++)
                    pOut[(size_t)i * nWide + l] = 7.0f;
                pOut[(size_t)i * nWide + nWide - 1] = narrow[(size_t)i * nPer + wLines];
            }
            return nResult;
        }
        return m_pStore->GetIndexValue(lpszName, pRecords, pValues, nCount, wPeriod, fPriceScale, pwReach, byKind,
                                       pfState, nFlag, pnParams);
    }
    CBaseIndexSet* FindFormula(LPCTSTR lpszName, BYTE byKind) override
    {
        return m_pStore->FindFormula(lpszName, byKind);
    }
    void SetGoodsContext(WORD wGoodsId) override { m_pStore->SetGoodsContext(wGoodsId); }

private:
    std::vector<FormulaLineInfo> m_extra;
};

// A formula chart over fixture records in place of the history cache.
class CTestSelfGraph : public CSelfGraph
{
public:
    CTestSelfGraph(const CRect& rect, CGraphPane* pPane, const char* pszFormula)
        : CSelfGraph(rect, pPane, CString(pszFormula))
    {
        m_wDecimals = 2;
    }
    std::vector<CPeriodRecord>* m_pBars = nullptr;
    int m_bComplete = 0;
    std::vector<std::pair<INT32, INT32>> m_rangeAsks;

    // What the history cache would hold: the fixture's bars.
    void GetHeldRecords(int* pnPos, int* pnCount) override
    {
        *pnPos = -1;
        *pnCount = m_pBars != nullptr ? (int)m_pBars->size() : 0;
    }
    void* GetPeriodData(int* pnLast, WORD* pwCount) override
    {
        if (m_pBars == nullptr || m_pBars->empty())
        {
            *pwCount = 0;
            return nullptr;
        }
        int n = (int)m_pBars->size();
        if (*pnLast > -1)
            *pnLast = -1;
        int nLastIndex = n + *pnLast;
        if (nLastIndex < 0)
        {
            *pwCount = 0;
            return nullptr;
        }
        int nCount = *pwCount < nLastIndex + 1 ? *pwCount : nLastIndex + 1;
        *pwCount = (WORD)nCount;
        return nCount > 0 ? &(*m_pBars)[nLastIndex - nCount + 1] : nullptr;
    }
    void* GetTimeRangeData(CTime timeFrom, CTime timeTo, WORD* pwCount) override
    {
        m_rangeAsks.push_back({(INT32)timeFrom.GetTime(), (INT32)timeTo.GetTime()});
        int nFirst = -1, nLast = -1;
        for (int i = 0; m_pBars != nullptr && i < (int)m_pBars->size(); i++)
        {
            INT32 t = (*m_pBars)[i].m_time;
            if (t >= timeFrom.GetTime() && t <= timeTo.GetTime())
            {
                if (nFirst < 0)
                    nFirst = i;
                nLast = i;
            }
        }
        *pwCount = nFirst < 0 ? 0 : (WORD)(nLast - nFirst + 1);
        return nFirst < 0 ? nullptr : &(*m_pBars)[nFirst];
    }
    void* GetLastRecord(int* pbComplete) override
    {
        if (pbComplete != nullptr)
            *pbComplete = m_bComplete;
        return m_pBars != nullptr && !m_pBars->empty() ? &m_pBars->back() : nullptr;
    }
    WORD GetDecimals() override { return 2; }
};

float Bits(INT32 t)
{
    float f;
    memcpy(&f, &t, 4);
    return f;
}
} // namespace

class SelfGraphTest : public ChartFixture
{
protected:
    CSelfFormulaMgr* m_pStore = nullptr;
    CRecordingStore m_recording;
    CFormulaStoreService* m_pOldService = nullptr;
    std::vector<CPeriodRecord> m_ref;

    void SetUp() override
    {
        ChartFixture::SetUp();
        g_strIndicatorNames = " ";
        m_pStore = new CSelfFormulaMgr;
        for (const char* pszName : {"MA", "VOLUME", "MACD", "RSI"})
        {
            CBaseIndexSet record = FormulaRecordOf(*formularef::FindSystemFormula(pszName, 0));
            ASSERT_EQ(1, m_pStore->AddFormula(&record)) << pszName;
        }
        m_recording.m_pStore = m_pStore;
        m_pOldService = GpFormulaStoreService;
        GpFormulaStoreService = &m_recording;
        m_ref = ReferenceBars(80);
    }
    void TearDown() override
    {
        // The store goes while the program object and the language library live.
        GpFormulaStoreService = m_pOldService;
        delete m_pStore;
        ChartFixture::TearDown();
    }
    CTestSelfGraph* MakeGraph(const char* pszFormula, std::vector<CPeriodRecord>* pBars = nullptr)
    {
        CTestSelfGraph* pGraph = new CTestSelfGraph(CRect(0, 400, 600, 0), m_pPane, pszFormula);
        pGraph->m_pBars = pBars != nullptr ? pBars : &m_ref;
        m_pPane->m_arGraphs.Add(pGraph);
        return pGraph;
    }
    // The value range of the whole series (the cache built as the pane does).
    void Prepare(CTestSelfGraph* pGraph, int nVisible = 80)
    {
        pGraph->m_nLastIndex = -1;
        pGraph->m_nFirstIndex = -nVisible;
        float fMax = -GRAPH_EMPTY_MIN, fMin = GRAPH_EMPTY_MIN;
        int nLast = -1;
        WORD wCount = (WORD)nVisible;
        void* pRecords = pGraph->GetPeriodData(&nLast, &wCount);
        pGraph->ReadData(pRecords, wCount, 1440, &fMax, &fMin);
    }
    std::vector<float> CacheValues(CTestSelfGraph* pGraph, int nBars)
    {
        int nLast = -1;
        WORD wCount = (WORD)nBars;
        const float* p = pGraph->ReadValueWindow(7, 1440, &nLast, &wCount);
        if (p == nullptr)
            return {};
        return std::vector<float>(p, p + (size_t)wCount * pGraph->m_byValuesPerBar);
    }
    int Calls() const { return (int)m_recording.m_calls.size(); }
    // A chart of the fake formula "T" over twenty bars, coloured apart and laid out.
    CTestSelfGraph* MakeLaidOutGraph(std::vector<CPeriodRecord>& bars);
    // The same chart laid out (not colour-set) for tips: the pane on top with
    // the focus and a chart tip window; the chart is kept out of the pane's
    // list, so the pane's paints keep away from the test's layout.
    std::unique_ptr<CTestSelfGraph> MakeTipGraph(std::vector<CPeriodRecord>& bars);
};

TEST_F(SelfGraphTest, CacheHoldsTheReferenceValuesAndTheTimeBits)
{
    for (const char* pszName : {"MA", "VOLUME", "MACD", "RSI"})
    {
        CTestSelfGraph* pGraph = MakeGraph(pszName);
        const formularef::SystemFormula& formula = *formularef::FindSystemFormula(pszName, 0);
        Prepare(pGraph);
        ASSERT_EQ(pGraph->m_wLineCount + 1, pGraph->m_byValuesPerBar) << pszName;
        std::vector<float> values = CacheValues(pGraph, 80);
        ASSERT_EQ(values.size(), 80u * pGraph->m_byValuesPerBar) << pszName;
        std::vector<formularef::Bar> bars = formularef::MakeBars(80);
        int nFaults = formularef::CheckLines(formula, values, pGraph->m_wLineCount, bars,
                                             [&](const std::string& s) { ADD_FAILURE() << s; });
        EXPECT_EQ(0, nFaults) << pszName;
        // Each time slot is the bar's 32-bit time, bit for bit.
        for (int i = 0; i < 80; i++)
        {
            INT32 t;
            memcpy(&t, &values[(size_t)i * pGraph->m_byValuesPerBar + pGraph->m_wLineCount], 4);
            ASSERT_EQ(m_ref[i].m_time, t) << pszName << " bar " << i;
        }
        // One chunk produced values: one state, never a "no values" one.
        ASSERT_EQ(1, pGraph->m_arStates.GetSize()) << pszName;
        const CalcState* pState = (const CalcState*)pGraph->m_arStates[0];
        EXPECT_EQ(m_ref[79].m_time, pState->m_time);
        EXPECT_NE(GRAPH_NO_VALUE, pState->m_fState[0]);
        EXPECT_EQ(1, pGraph->m_bStateHasValues);
        EXPECT_EQ(0, pGraph->m_bKeepStates);
    }
}

TEST_F(SelfGraphTest, AFormulaThatComputesNothingKeepsNoStateAndGivesNoValues)
{
    CTestSelfGraph* pGraph = MakeGraph("MA");
    Prepare(pGraph);
    // The formula leaves the store: the next fill computes nothing.
    delete m_pStore;
    m_pStore = new CSelfFormulaMgr;
    m_recording.m_pStore = m_pStore;
    pGraph->m_bRefill = 1;
    Prepare(pGraph);
    EXPECT_EQ(0, pGraph->m_arStates.GetSize());
    std::vector<float> values = CacheValues(pGraph, 80);
    ASSERT_EQ(values.size(), 80u * 5);
    for (int i = 0; i < 80; i++)
    {
        for (int l = 0; l < 4; l++)
            ASSERT_EQ(GRAPH_NO_VALUE, values[(size_t)i * 5 + l]) << i;
        EXPECT_EQ(Bits(m_ref[i].m_time), values[(size_t)i * 5 + 4]);
    }
}

TEST_F(SelfGraphTest, TheCacheIsReusedUntilGoodsPeriodOrAReloadAsks)
{
    CTestSelfGraph* pGraph = MakeGraph("MACD");
    Prepare(pGraph);
    ASSERT_EQ(1, Calls());
    struct Case
    {
        const char* pszWhat;
        std::function<void()> change;
        int nPeriod;
        bool bComputes;
    } cases[] = {
        {"same goods and period", [] {}, 1440, false},
        {"other goods", [&] { m_pPane->m_wGoodsId = 8; }, 1440, true},
        {"same again", [] {}, 1440, false},
        {"other period", [] {}, 60, true},
        {"refill flag", [&] { pGraph->m_bRefill = 1; }, 60, true},
        {"pane reload", [&] { m_pPane->m_bReloadData = TRUE; }, 60, true},
        {"reload off", [&] { m_pPane->m_bReloadData = FALSE; }, 60, false},
    };
    for (const Case& c : cases)
    {
        int nBefore = Calls();
        c.change();
        float fMax = -GRAPH_EMPTY_MIN, fMin = GRAPH_EMPTY_MIN;
        pGraph->ReadData(&m_ref[0], 80, c.nPeriod, &fMax, &fMin);
        EXPECT_EQ(c.bComputes ? 1 : 0, Calls() - nBefore) << c.pszWhat;
        EXPECT_GT(fMax, fMin) << c.pszWhat;
    }
}

TEST_F(SelfGraphTest, LiveUpdateAppendsOrOverwritesAndEqualsAFullCalculation)
{
    std::vector<CPeriodRecord> bars(m_ref.begin(), m_ref.begin() + 79);
    CTestSelfGraph* pGraph = MakeGraph("MACD", &bars);
    Prepare(pGraph, 79);
    ASSERT_EQ(79u, pGraph->m_wCachedBars);
    // A new bar arrives (complete flag 1: appended).
    bars.push_back(m_ref[79]);
    pGraph->m_bComplete = 1;
    float fMax = pGraph->m_fMaxValue, fMin = pGraph->m_fMinValue;
    float* pNewest = (float*)pGraph->UpdateNewestRecord(0, NULL, &fMax, &fMin, 7);
    ASSERT_EQ(pGraph->m_fNewest, pNewest);
    EXPECT_EQ(80u, pGraph->m_wCachedBars);

    // The same bar as a full calculation's last bar.
    CTestSelfGraph* pFull = MakeGraph("MACD", &m_ref);
    Prepare(pFull);
    std::vector<float> full = CacheValues(pFull, 80);
    for (int l = 0; l < 3; l++)
        EXPECT_NEAR(full[79 * 4 + l], pNewest[l], 1e-4) << l;
    EXPECT_EQ(Bits(m_ref[79].m_time), pNewest[3]);
    std::vector<float> cached = CacheValues(pGraph, 1);
    ASSERT_EQ(4u, cached.size());
    EXPECT_EQ(0, memcmp(cached.data(), pNewest, 16));

    // The newest bar changes (flag 0): overwritten, not appended.
    bars.back().m_nClose += 50;
    pGraph->m_bComplete = 0;
    pGraph->UpdateNewestRecord(0, NULL, &fMax, &fMin, 7);
    EXPECT_EQ(80u, pGraph->m_wCachedBars);
    EXPECT_EQ(80u * 16, pGraph->m_fileCache.GetLength());
    EXPECT_GT(pGraph->m_fNewest[0], full[79 * 4]); // a higher close lifts DIF

    // No records: no values, range kept.
    bars.clear();
    float fMax2 = 1.0f, fMin2 = 0.0f;
    pGraph->UpdateNewestRecord(0, NULL, &fMax2, &fMin2, 7);
    for (int l = 0; l < 3; l++)
        EXPECT_EQ(GRAPH_NO_VALUE, pGraph->m_fNewest[l]);
    EXPECT_EQ(1.0f, fMax2);
    EXPECT_EQ(0.0f, fMin2);
}

TEST_F(SelfGraphTest, LiveDirectionsOfABarLine)
{
    // A formula with a bar line keeps one direction per record.
    CBaseIndexSet record;
    memset(&record, 0, sizeof(record));
    strcpy(record.m_szName, "BARS");
    strcpy(record.m_szFormula, "V1: C [VOLSTICK]");
    ASSERT_EQ(1, m_pStore->AddFormula(&record));
    std::vector<CPeriodRecord> bars(m_ref.begin(), m_ref.begin() + 10);
    bars[3].m_byInvalid = 1;
    bars[4].m_nOpen = bars[4].m_nClose;
    CTestSelfGraph* pGraph = MakeGraph("BARS", &bars);
    ASSERT_EQ(1, pGraph->m_bHasBarLines);
    Prepare(pGraph, 10);
    ASSERT_EQ(10, pGraph->m_nDirCount);
    for (int i = 0; i < 10; i++)
    {
        int nWant = bars[i].m_byInvalid ? -1 : (bars[i].m_nClose > bars[i].m_nOpen ? 1 : (bars[i].m_nClose < bars[i].m_nOpen ? -1 : 0));
        EXPECT_EQ(nWant, pGraph->m_pBarDirections[i]) << i;
    }
    // A new rising bar appends; a change of it to falling overwrites.
    CPeriodRecord next = bars.back();
    next.m_time += 86400;
    next.m_nOpen = 900;
    next.m_nClose = 950;
    bars.push_back(next);
    pGraph->m_bComplete = 1;
    float fMax = 0, fMin = 0;
    pGraph->UpdateNewestRecord(0, NULL, &fMax, &fMin, 7);
    ASSERT_EQ(11, pGraph->m_nDirCount);
    EXPECT_EQ(1, pGraph->m_pBarDirections[10]);
    bars.back().m_nClose = 850;
    pGraph->m_bComplete = 0;
    pGraph->UpdateNewestRecord(0, NULL, &fMax, &fMin, 7);
    ASSERT_EQ(11, pGraph->m_nDirCount);
    EXPECT_EQ(-1, pGraph->m_pBarDirections[10]);
}

// ---- Ex-rights window ----------------------------------------------------------------------------

namespace
{
// One event after bar 40 that halves the prices before it (forward mode 1).
void GivePowerEvent(CGraph* pGraph, INT32 nExRights)
{
    delete[] pGraph->m_pPowerData;
    pGraph->m_pPowerData = new PowerRecord[1];
    pGraph->m_pPowerData[0].m_tmExRights = nExRights;
    pGraph->m_pPowerData[0].m_fRatio1 = 10.0f; // ten shares per ten: a 1:2 split
    pGraph->m_wPowerNum = 1;
    pGraph->m_wPowerGoodsId = pGraph->GetGoodsId();
}
} // namespace

TEST_F(SelfGraphTest, ExRightsWindowWithoutStateEqualsAFullCalculationOnAdjustedRecords)
{
    for (int nMode : {1, 2})
    {
        m_pPane->m_byPowerMode = (BYTE)nMode;
        CTestSelfGraph* pGraph = MakeGraph("MA");
        GivePowerEvent(pGraph, m_ref[40].m_time);
        pGraph->m_bStateHasValues = 0;
        // Build the cache first without adjustment, then drop the states' use.
        Prepare(pGraph, 30);
        pGraph->m_bStateHasValues = 0;
        pGraph->m_wWindowCount = 0;
        Prepare(pGraph, 30);
        ASSERT_EQ(1, pGraph->m_bAdjusted) << nMode;
        ASSERT_EQ(30, pGraph->m_nWindowBars) << nMode;

        // The reference: every record adjusted, the look-back bars before the
        // window and the first record too (behind a spare the adjustment
        // leaves alone), computed in full.
        std::vector<CPeriodRecord> adjusted(1, m_ref[0]);
        adjusted.insert(adjusted.end(), m_ref.begin(), m_ref.begin() + 80);
        pGraph->AdjustPowerData(adjusted.data(), 81, m_ref[0].GetTime(), m_ref[79].GetTime());
        adjusted.erase(adjusted.begin());
        std::vector<float> full((size_t)80 * 5);
        WORD wReach = 0;
        int nParams[4] = {5, 10, 20, 60};
        ASSERT_NE(0, m_pStore->GetIndexValue("MA", adjusted.data(), full.data(), 80, 1440, 100.0f, &wReach, 0, NULL,
                                             1, nParams));
        for (int i = 0; i < 30; i++)
            for (int l = 0; l < 4; l++)
            {
                float want = full[(size_t)(50 + i) * 5 + l];
                float got = pGraph->m_pWindowValues[(size_t)i * 5 + l];
                if (want >= GRAPH_NO_VALUE)
                    continue; // the window's own warm-up (MA4 needs 60 bars)
                EXPECT_NEAR(want, got, 1e-4) << "mode " << nMode << " bar " << i << " line " << l;
            }
        // A position outside the window gives nothing; the window's last bar is its last.
        int nLast = -1;
        WORD wOne = 1;
        EXPECT_EQ(pGraph->m_pWindowValues + 29 * 5, pGraph->ReadValueWindow(7, 1440, &nLast, &wOne));
        nLast = -40;
        wOne = 1;
        EXPECT_EQ(nullptr, pGraph->ReadValueWindow(7, 1440, &nLast, &wOne));

        // A scroll makes the window stale: it is computed again.
        int nBefore = Calls();
        pGraph->m_nLastIndex = -11;
        pGraph->m_nFirstIndex = -40;
        float fMax = -GRAPH_EMPTY_MIN, fMin = GRAPH_EMPTY_MIN;
        pGraph->ReadData(&m_ref[40], 30, 1440, &fMax, &fMin);
        EXPECT_EQ(1, Calls() - nBefore);
        EXPECT_EQ(-11, pGraph->m_nWindowLast);
    }
}

TEST_F(SelfGraphTest, ExRightsWindowContinuesFromAKeptStateNotAfterItsFirstRecord)
{
    m_pPane->m_byPowerMode = 1;
    CTestSelfGraph* pGraph = MakeGraph("MA");
    GivePowerEvent(pGraph, m_ref[40].m_time);
    Prepare(pGraph, 30);
    ASSERT_EQ(1, pGraph->m_arStates.GetSize());
    // A kept state at bar 45, before the window's first record (bar 50).
    CalcState* pState = (CalcState*)pGraph->m_arStates[0];
    pState->m_time = m_ref[45].m_time;
    pGraph->m_wWindowCount = 0;
    int nBefore = Calls();
    pGraph->m_rangeAsks.clear();
    float fMax = -GRAPH_EMPTY_MIN, fMin = GRAPH_EMPTY_MIN;
    pGraph->ReadData(&m_ref[50], 30, 1440, &fMax, &fMin);
    ASSERT_EQ(1, Calls() - nBefore);
    const CRecordingStore::Call& call = m_recording.m_calls.back();
    EXPECT_EQ(0, call.nFlag);
    EXPECT_EQ(pState->m_fState, call.pfState);
    EXPECT_EQ(m_ref[45].m_time, call.nFirstTime);
    ASSERT_EQ(1u, pGraph->m_rangeAsks.size());
    EXPECT_EQ(m_ref[45].m_time, pGraph->m_rangeAsks[0].first);
    EXPECT_EQ(m_ref[79].m_time, pGraph->m_rangeAsks[0].second);
}

// ---- Page-file form ------------------------------------------------------------------------------

TEST_F(SelfGraphTest, PageFormIsGoldenAndRoundTrips)
{
    CTestSelfGraph* pGraph = MakeGraph("MACD");
    std::vector<unsigned char> bytes = Store(pGraph);
    // The tail after the chart base: values per bar, name, lines, parameter names and values.
    Bytes tail;
    tail.U8(4).U8(4).Raw("MACD", 4).U16(3);
    const char* names[3] = {"DIF", "DEA", "MACD"};
    const BYTE types[3] = {0, 0, 2};
    for (int i = 0; i < 3; i++)
    {
        char entry[12] = {0};
        strcpy(entry, names[i]);
        entry[11] = (char)types[i];
        tail.Raw(entry, 12);
    }
    char params[4][11] = {{0}};
    strcpy(params[0], "SHORT");
    strcpy(params[1], "LONG");
    strcpy(params[2], "MID");
    tail.Raw(params, 44).U32(12).U32(26).U32(9).U32(0);
    ASSERT_GE(bytes.size(), tail.v.size());
    EXPECT_EQ(tail.v, std::vector<unsigned char>(bytes.end() - tail.v.size(), bytes.end()));

    CObject* pObject = Load(bytes);
    ASSERT_NE(nullptr, pObject);
    CSelfGraph* pRead = dynamic_cast<CSelfGraph*>(pObject);
    ASSERT_NE(nullptr, pRead);
    EXPECT_EQ(CString("MACD"), pRead->m_strFormulaName);
    EXPECT_EQ(3, pRead->m_wLineCount);
    EXPECT_EQ(0, memcmp(pRead->m_pLines, pGraph->m_pLines, 36));
    EXPECT_EQ(0, memcmp(pRead->m_nParams, pGraph->m_nParams, 16));
    EXPECT_EQ(GRAPH_FORMULA, pRead->m_wGraphType);
    EXPECT_EQ(231, pRead->m_nMenuId);
    EXPECT_EQ(bytes, Store(pRead));
    delete pObject;
}

TEST_F(SelfGraphTest, DamagedPageFormsAreRefusedWithoutLeaks)
{
    CTestSelfGraph* pGraph = MakeGraph("MACD");
    std::vector<unsigned char> bytes = Store(pGraph);
    const size_t nTail = 1 + 5 + 2 + 36 + 44 + 16;
    const size_t nCountAt = bytes.size() - nTail + 1 + 5;
    const size_t nPerBarAt = bytes.size() - nTail;
    struct Case
    {
        const char* pszWhat;
        size_t nAt;
        unsigned char byValue;
    } cases[] = {{"seven lines", nCountAt, 7}, {"values per bar 3", nPerBarAt, 3}, {"values per bar 9", nPerBarAt, 9}};
    for (const Case& c : cases)
    {
        std::vector<unsigned char> damaged = bytes;
        damaged[c.nAt] = c.byValue;
        if (c.nAt == nCountAt && c.byValue == 7)
            damaged[nPerBarAt] = 8; // consistent values per bar: the count alone is refused
        int nCause = 0;
        long long nBefore = testsupport::LiveBlockCount();
        EXPECT_EQ(nullptr, Load(damaged, &nCause)) << c.pszWhat;
        EXPECT_NE(-1, nCause) << c.pszWhat;
        EXPECT_EQ(nBefore, testsupport::LiveBlockCount()) << c.pszWhat;
    }
    for (size_t n = bytes.size() - nTail; n < bytes.size(); n++)
    {
        std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + n);
        long long nBefore = testsupport::LiveBlockCount();
        EXPECT_EQ(nullptr, Load(cut)) << n;
        EXPECT_EQ(nBefore, testsupport::LiveBlockCount()) << n;
    }
}

TEST_F(SelfGraphTest, AReadChartKeepsItsLinesWhenTheFormulaGainedOne)
{
    CTestSelfGraph* pGraph = MakeGraph("MACD");
    std::vector<unsigned char> bytes = Store(pGraph);
    CObject* pObject = Load(bytes);
    ASSERT_NE(nullptr, pObject);
    CSelfGraph* pRead = (CSelfGraph*)pObject;
    // The formula has four lines now: the chart keeps its three.
    m_recording.m_nExtraLines = 1;
    std::vector<float> out((size_t)80 * 4, -1.0f);
    // Drive a cache fill through the chart base over the fixture bars.
    pRead->SetOwnerPane(m_pPane);
    pRead->m_wDecimals = 2; // prices in hundredths, as the fixture charts
    DWORD nBytes = pRead->CalcCacheValues(m_ref.data(), out.data(), 80, 1440, out.size());
    EXPECT_EQ(80u * 16, nBytes);
    m_recording.m_nExtraLines = 0;
    CTestSelfGraph* pFull = MakeGraph("MACD");
    Prepare(pFull);
    std::vector<float> full = CacheValues(pFull, 80);
    for (int i = 0; i < 80; i++)
        for (int k = 0; k < 4; k++)
            ASSERT_EQ(0, memcmp(&full[(size_t)i * 4 + k], &out[(size_t)i * 4 + k], 4)) << i << "," << k;
    delete pObject;
}

// ---- Texts -----------------------------------------------------------------------------------------

TEST_F(SelfGraphTest, TipTextsFollowTheDecimalsAndTheParameters)
{
    CTestSelfGraph* pGraph = MakeGraph("MA");
    struct Case
    {
        int nDecimals, nLine;
        float fValue;
        const char* pszWant;
    } cases[] = {{2, 0, 12.3456f, "MA5:12.35"},  {0, 0, 12.3456f, "MA5:12"},    {5, 1, 12.3456f, "MA10:12.34560"},
                 {6, 2, 12.3456f, "MA20:12.35"}, {3, 3, 1.5f, "MA60:1.500"}};
    for (const Case& c : cases)
    {
        pGraph->m_wDecimals = (WORD)c.nDecimals;
        CString strText;
        pGraph->FormatValueTip(strText, c.fValue, c.nLine);
        EXPECT_STREQ(c.pszWant, strText) << c.nDecimals;
    }
}

TEST_F(SelfGraphTest, LineTitlesOfMaAndOtherFormulas)
{
    // The store's look-up ignores case: "ma" is the MA formula under another name.
    CTestSelfGraph* pMA = MakeGraph("MA");
    CTestSelfGraph* pLower = MakeGraph("ma");
    m_pPane->m_nCursorBar = 20 - 50; // outside: the newest visible bar (79)
    const CString strDay = CTime::FromTime32(m_ref[79].m_time).Format("%y/%m/%d");
    const std::string T = std::string(strDay);
    struct Case
    {
        CTestSelfGraph* pGraph;
        int nPeriod, nDecimals, nLine;
        std::string strWant;
    } cases[] = {
        {pMA, 1440, 2, 0, T + " MA5:9.06 "},
        {pMA, 1440, 2, 1, "MA10:9.41 "},
        {pLower, 1440, 2, 0, T + " MA1:9.06 "},
        {pLower, 1440, 2, 1, "MA2: 9.41 "},
        {pLower, 1440, 0, 1, "MA2: 9 "},
        {pLower, 1440, 6, 1, "MA2: 9.41 "},
        {pLower, 60, 5, 2, "MA3: 9.38750 "},
    };
    for (const Case& c : cases)
    {
        m_pPane->m_nPeriod = c.nPeriod;
        Prepare(c.pGraph, 50);
        c.pGraph->m_wDecimals = (WORD)c.nDecimals;
        CString strText;
        c.pGraph->GetLineTitle(c.nLine, strText);
        EXPECT_EQ(c.strWant, std::string(strText)) << c.pGraph->m_strFormulaName << " " << c.nLine;
    }
    // A bar without a value of the line: the name alone; period 60 gives the hour.
    m_pPane->m_nPeriod = 60;
    m_pPane->m_nCursorBar = 0; // bar 30: MA4 has no value yet
    Prepare(pLower, 50);
    pLower->m_wDecimals = 2;
    CString strText;
    pLower->GetLineTitle(3, strText);
    EXPECT_STREQ("MA4: ", strText);
    pLower->GetLineTitle(0, strText);
    EXPECT_EQ(0, strText.Find(CTime::FromTime32(m_ref[30].m_time).Format("%H:%M") + " MA1:"));
    pMA->m_nFirstIndex = -50;
    pMA->GetLineTitle(3, strText);
    EXPECT_STREQ("MA60:", strText);
}

TEST_F(SelfGraphTest, BarDataWindowTimeTextsAndValues)
{
    CTestSelfGraph* pGraph = MakeGraph("VOLUME");
    Prepare(pGraph);
    CTime time = CTime::FromTime32(m_ref[79].m_time);
    CString strDay, strHour;
    strDay.Format("%02d/%02d", time.GetMonth(), time.GetDay());
    strHour.Format("%02d:%02d", time.GetHour(), time.GetMinute());
    struct Case
    {
        int nPeriod;
        bool bDay;
    } cases[] = {{5, false}, {60, false}, {1440, true}, {2880, true}, {7200, true}, {28800, true}};
    for (const Case& c : cases)
    {
        m_pPane->m_nPeriod = c.nPeriod;
        const char* pszTime = nullptr;
        const double* pValues = nullptr;
        const BYTE* pKinds = nullptr;
        pGraph->GetTimeText(-1, &pszTime, &pValues, &pKinds);
        ASSERT_NE(nullptr, pszTime);
        EXPECT_STREQ(c.bDay ? strDay : strHour, pszTime) << c.nPeriod;
        ASSERT_NE(nullptr, pValues);
        EXPECT_NEAR(1102.0, pValues[0], 1e-4);
        EXPECT_NEAR(971.0, pValues[1], 1e-4);
        ASSERT_NE(nullptr, pKinds);
        EXPECT_EQ(5, pKinds[0]);
        EXPECT_EQ(5, pKinds[2]);
        EXPECT_EQ(0, pKinds[3]);
    }
}

TEST_F(SelfGraphTest, NamesAndTheVolumeFormula)
{
    EXPECT_EQ(CString("成交量"), MakeGraph("VOLUME")->GetGraphName());
    // The store's look-up ignores case: the chart of "volume" shows the volume name too.
    CTestSelfGraph* pLower = MakeGraph("volume");
    EXPECT_EQ(CString("成交量"), pLower->GetGraphName());
    EXPECT_EQ(CString("MACD"), MakeGraph("MACD")->GetGraphName());
    // The pane knows a VOLUME formula chart as a volume graph.
    EXPECT_TRUE(m_pPane->IsVolumeGraph(pLower));
    EXPECT_FALSE(m_pPane->IsVolumeGraph(m_pPane->GetGraph(2)));
    // A formula the store does not hold: no lines, the name kept.
    CTestSelfGraph* pMissing = MakeGraph("NOSUCH");
    EXPECT_EQ(0, pMissing->m_wLineCount);
    EXPECT_EQ(nullptr, pMissing->m_pLines);
    EXPECT_EQ(CString("NOSUCH"), pMissing->GetGraphName());
}

// ---- Indicator dialogs ----------------------------------------------------------------------------

#include "ChartIds.h"
#include "IndicatorDlgs.h"

namespace
{
int TakePosted(HWND hWnd)
{
    int n = 0;
    MSG msg;
    while (::PeekMessage(&msg, hWnd, WM_GRAPH_PARAMCHANGED, WM_GRAPH_PARAMCHANGED, PM_REMOVE))
        n++;
    return n;
}

struct ParamRun
{
    HWND hParent = NULL;
    const char* pszTyped = "";
    int nRow = 0;
    bool bCancel = false;
    int nPostedAtStart = -1;
    std::vector<std::string> texts; // g_strParamChange after each key
    std::vector<int> posted;        // messages posted by each key
    bool bRow2Hidden = false, bRow1Shown = false;
    int nDialogBottom = 0, nThirdBottom = 0, nRow0Bottom = 0, nOkTop = 0;
};

BOOL WorkParamDialog(CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext)
{
    ParamRun& run = *(ParamRun*)pContext;
    CIndicatorParamDlg* pDlg = (CIndicatorParamDlg*)pDialog;
    HWND hDlg = pDlg->GetSafeHwnd();
    run.nPostedAtStart = TakePosted(run.hParent);
    auto shown = [&](int nId) { return (::GetWindowLong(::GetDlgItem(hDlg, nId), GWL_STYLE) & WS_VISIBLE) != 0; };
    run.bRow1Shown = shown(2302) && shown(1393) && shown(1602);
    run.bRow2Hidden = !shown(2303) && !shown(1400) && !shown(1603);
    RECT rc;
    ::GetWindowRect(hDlg, &rc);
    run.nDialogBottom = rc.bottom;
    ::GetWindowRect(::GetDlgItem(hDlg, 1379), &rc);
    run.nThirdBottom = rc.bottom;
    ::GetWindowRect(::GetDlgItem(hDlg, 2301), &rc);
    run.nRow0Bottom = rc.bottom;
    ::GetWindowRect(::GetDlgItem(hDlg, IDOK), &rc);
    run.nOkTop = rc.top;
    HWND hEdit = ::GetDlgItem(hDlg, 2301 + run.nRow);
    ::SetFocus(hEdit);
    ::SendMessage(hEdit, EM_SETSEL, 0, -1);
    for (const char* p = run.pszTyped; *p != 0; p++)
    {
        ::SendMessage(hEdit, WM_CHAR, (WPARAM)(unsigned char)*p, 1);
        run.texts.push_back(std::string(g_strParamChange));
        run.posted.push_back(TakePosted(run.hParent));
    }
    // The button as the user presses it; the dialog ends itself with its own result.
    ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(run.bCancel ? IDCANCEL : IDOK, BN_CLICKED),
                  (LPARAM)::GetDlgItem(hDlg, run.bCancel ? IDCANCEL : IDOK));
    return FALSE;
}
} // namespace

TEST_F(SelfGraphTest, ParameterDialogPostsEachTypedChange)
{
    CStringArray names;
    names.Add("N1");
    names.Add("N2");
    int values[2] = {5, 10};
    ParamRun run;
    run.hParent = m_pFrame->GetSafeHwnd();
    run.pszTyped = "12";
    run.nRow = 1;
    m_recorder.m_pfnDialog = &WorkParamDialog;
    m_recorder.m_pDialogContext = &run;
    g_strParamChange = "old";
    CIndicatorParamDlg dlg(2, &names, values, m_pFrame);
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(0, run.nPostedAtStart); // filling the edits posts nothing
    ASSERT_EQ(2u, run.texts.size());
    EXPECT_EQ("1-1", run.texts[0]);
    EXPECT_EQ("1-12", run.texts[1]);
    EXPECT_EQ(std::vector<int>({1, 1}), run.posted);
    EXPECT_EQ(12, dlg.m_nValues[1]);
    EXPECT_EQ(5, dlg.m_nValues[0]);
    EXPECT_TRUE(run.bRow1Shown);
    EXPECT_TRUE(run.bRow2Hidden);
    // Shortened: the buttons 10 pixels under row 0, the dialog 10 under them.
    EXPECT_LT(run.nOkTop, run.nRow0Bottom + 20);
    EXPECT_EQ(run.nThirdBottom + 10, run.nDialogBottom);
}

TEST_F(SelfGraphTest, ParameterDialogCancelNonNumbersAndNoParent)
{
    CStringArray names;
    names.Add("N1");
    int values[1] = {7};
    m_recorder.m_pfnDialog = &WorkParamDialog;
    // Cancel after a live change: IDOK with the starting values.
    {
        ParamRun run;
        run.hParent = m_pFrame->GetSafeHwnd();
        run.pszTyped = "3";
        run.bCancel = true;
        m_recorder.m_pDialogContext = &run;
        CIndicatorParamDlg dlg(1, &names, values, m_pFrame);
        EXPECT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(7, dlg.m_nValues[0]);
        EXPECT_EQ(std::vector<int>({1}), run.posted);
    }
    // A text that is no number keeps the value.
    {
        ParamRun run;
        run.hParent = m_pFrame->GetSafeHwnd();
        run.pszTyped = "abc";
        m_recorder.m_pDialogContext = &run;
        CIndicatorParamDlg dlg(1, &names, values, m_pFrame);
        EXPECT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(7, dlg.m_nValues[0]);
        EXPECT_EQ("0-7", run.texts.back());
    }
    // Without a parent nothing is posted.
    {
        ParamRun run;
        run.hParent = m_pFrame->GetSafeHwnd();
        run.pszTyped = "9";
        m_recorder.m_pDialogContext = &run;
        CIndicatorParamDlg dlg(1, &names, values, NULL);
        EXPECT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(9, dlg.m_nValues[0]);
        EXPECT_EQ(std::vector<int>({0}), run.posted);
    }
}

namespace
{
struct ComboRun
{
    int nSelect = 0;
    int nInitial = -1;
    int nItems = 0;
};
BOOL WorkComboDialog(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    ComboRun& run = *(ComboRun*)pContext;
    HWND hDlg = pDialog->GetSafeHwnd();
    HWND hCombo = ::GetDlgItem(hDlg, ::GetDlgItem(hDlg, 1408) != NULL ? 1408 : 1483);
    run.nInitial = (int)::SendMessage(hCombo, CB_GETCURSEL, 0, 0);
    run.nItems = (int)::SendMessage(hCombo, CB_GETCOUNT, 0, 0);
    ::SendMessage(hCombo, CB_SETCURSEL, run.nSelect, 0);
    ((CDialog*)pDialog)->OnOK();
    *pnResult = IDOK;
    return TRUE;
}
} // namespace

TEST_F(SelfGraphTest, ColourAndPenStyleDialogsGiveIndices)
{
    CStringArray names;
    names.Add("DIF");
    int values[1] = {3};
    ComboRun run;
    run.nSelect = 12;
    m_recorder.m_pfnDialog = &WorkComboDialog;
    m_recorder.m_pDialogContext = &run;
    CLineColorDlg colours(1, &names, values, m_pFrame);
    ASSERT_EQ(IDOK, colours.DoModal());
    EXPECT_EQ(3, run.nInitial);
    EXPECT_EQ(16, run.nItems);
    EXPECT_EQ(12, colours.m_nValues[0]);

    run.nSelect = 4;
    values[0] = 1;
    CLinePenStyleDlg styles(1, &names, values, m_pFrame);
    ASSERT_EQ(IDOK, styles.DoModal());
    EXPECT_EQ(1, run.nInitial);
    EXPECT_EQ(5, run.nItems);
    EXPECT_EQ(4, styles.m_nValues[0]);
}

namespace
{
struct ListRun
{
    std::vector<std::string> rowsAtStart;
    std::vector<std::string> rowsAfterDelete;
    int nNested = 0;
};
std::vector<std::string> ListRows(HWND hList)
{
    std::vector<std::string> rows;
    int n = (int)::SendMessage(hList, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++)
    {
        char sz[256] = {0};
        ::SendMessageA(hList, LB_GETTEXT, i, (LPARAM)sz);
        rows.push_back(sz);
    }
    return rows;
}
BOOL WorkListDialog(CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext)
{
    ListRun& run = *(ListRun*)pContext;
    if (lpszTemplate == MAKEINTRESOURCE(IDD_INDICATOR_PARAMS))
    {
        // The nested parameter dialog: row 0 becomes 15.
        run.nNested++;
        HWND hEdit = ::GetDlgItem(pDialog->GetSafeHwnd(), 2301);
        ::SetWindowTextA(hEdit, "15");
        ((CDialog*)pDialog)->OnOK();
        *pnResult = IDOK;
        return TRUE;
    }
    CSelfGraphListDlg* pDlg = (CSelfGraphListDlg*)pDialog;
    HWND hList = ::GetDlgItem(pDlg->GetSafeHwnd(), 1341);
    run.rowsAtStart = ListRows(hList);
    // Row 0 (MA) goes; then row 0 (now MACD) is edited by a double click.
    ::SendMessage(hList, LB_SETCURSEL, 0, 0);
    ::SendMessage(pDlg->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(4, BN_CLICKED), (LPARAM)::GetDlgItem(pDlg->GetSafeHwnd(), 4));
    run.rowsAfterDelete = ListRows(hList);
    ::SendMessage(pDlg->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(1341, LBN_DBLCLK), (LPARAM)hList);
    pDlg->EndDialog(IDOK);
    *pnResult = IDOK;
    return TRUE;
}
} // namespace

TEST_F(SelfGraphTest, ListDialogListsOnlyFormulaChartsAndDeletesTheRightOne)
{
    CTestGraph* pKLine = AddGraph(CRect(0, 400, 600, 0));
    CTestSelfGraph* pMA = MakeGraph("MA");
    CTestSelfGraph* pMACD = MakeGraph("MACD");
    CObArray children;
    children.Add(pKLine);
    children.Add(pMA);
    children.Add(pMACD);
    ListRun run;
    m_recorder.m_pfnDialog = &WorkListDialog;
    m_recorder.m_pDialogContext = &run;
    ASSERT_TRUE(Gf_GetFormulaChartHooks().pfnRunListDialog(m_pFrame, children));
    EXPECT_EQ(std::vector<std::string>({"MA\tP1:5 P2:10 P3:20 P4:60 ", "MACD\tSHORT:12 LONG:26 MID:9 "}),
              run.rowsAtStart);
    EXPECT_EQ(std::vector<std::string>({"MACD\tSHORT:12 LONG:26 MID:9 "}), run.rowsAfterDelete);
    ASSERT_EQ(2, children.GetSize());
    EXPECT_EQ(pKLine, children[0]);
    EXPECT_EQ(pMACD, children[1]);
    EXPECT_EQ(1, run.nNested);
    EXPECT_EQ(15, pMACD->m_nParams[0]);
    EXPECT_EQ(26, pMACD->m_nParams[1]);
    EXPECT_EQ(5, pMA->m_nParams[0]); // the removed chart is untouched and not deleted
    EXPECT_EQ(CString("MA"), pMA->m_strFormulaName);
}

// ---- Drawing of the line types ------------------------------------------------------------------------

namespace
{
// A store whose formula "T" has four lines: line 0 a plain line with every
// value, line 1 of the type under test with two leading gaps and a gap at bar
// 5 (values alternate in sign), line 2 without values, line 3 with values.
class CFakeValuesStore : public CFormulaStoreService
{
public:
    FormulaLineInfo m_lines[4] = {};
    CBaseIndexSet m_record = {};
    CFakeValuesStore()
    {
        const char* names[4] = {"L0", "L1", "L2", "L3"};
        for (int i = 0; i < 4; i++)
            strcpy(m_lines[i].m_szName, names[i]);
        strcpy(m_record.m_szName, "T");
    }
    const FormulaLineInfo* GetFormulaLines(LPCTSTR lpszName, WORD* pwCount, WORD* pwLargest) override
    {
        *pwCount = 4;
        return m_lines;
    }
    CBaseIndexSet* FindFormula(LPCTSTR lpszName, BYTE byKind) override { return &m_record; }
    static float Value(int nBar, int nLine)
    {
        switch (nLine)
        {
        case 0:
            return 10.0f + nBar % 3;
        case 1:
            return nBar < 2 || nBar == 5 ? GRAPH_NO_VALUE : (nBar % 2 ? 1.0f : -1.0f) * (float)nBar;
        case 2:
            return GRAPH_NO_VALUE;
        default:
            return 5.0f;
        }
    }
    int GetIndexValue(LPCTSTR lpszName, const void* pRecords, void* pValues, int nCount, WORD wPeriod,
                      float fPriceScale, WORD* pwReach, BYTE byKind, float* pfState, int nFlag, int* pnParams) override
    {
        float* pOut = (float*)pValues;
        const CPeriodRecord* R = (const CPeriodRecord*)pRecords;
        for (int i = 0; i < nCount; i++)
        {
            // The bar's own number (MakeBars' days), so a live call agrees with a full one.
            const int nBar = (int)((R[i].m_time - (1704067200 - 8 * 3600)) / 86400);
            for (int l = 0; l < 4; l++)
                pOut[i * 5 + l] = Value(nBar, l);
            memcpy(&pOut[i * 5 + 4], &R[i].m_time, 4);
        }
        *pwReach = 1;
        if (pfState != NULL)
            pfState[0] = 1.0f;
        return 1;
    }
};
} // namespace

namespace
{
// Twenty bars 10 units apart from x = 50, values -20 .. 20 over the plot's 300 units.
// Twenty bars that fall, rise and stay flat by turns (the bar directions of type 3).
std::vector<CPeriodRecord> FallingRisingFlatBars()
{
    std::vector<CPeriodRecord> bars = MakeBars(20);
    for (int i = 0; i < 20; i++)
        bars[i].m_nOpen = bars[i].m_nClose + (i % 3 == 0 ? 1 : (i % 3 == 1 ? -1 : 0));
    return bars;
}

void LayOutTwentyBars(CSelfGraph* pGraph, std::vector<CPeriodRecord>& bars)
{
    pGraph->m_nFirstIndex = -20;
    pGraph->m_nLastIndex = -1;
    pGraph->m_fBarWidth = 10.0f;
    pGraph->m_rectPlot = CRect(50, 350, 250, 50);
    float fMax = -GRAPH_EMPTY_MIN, fMin = GRAPH_EMPTY_MIN;
    pGraph->ReadData(&bars[0], 20, 1440, &fMax, &fMin);
    pGraph->m_fMaxGraphValue = 20.0f;
    pGraph->m_fMinGraphValue = -20.0f;
}
} // namespace

std::unique_ptr<CTestSelfGraph> SelfGraphTest::MakeTipGraph(std::vector<CPeriodRecord>& bars)
{
    ShowOnTopWithFocus();
    m_pPane->m_pChartTip = new CChartTip(1);
    EXPECT_TRUE(m_pPane->m_pChartTip->Create(m_pPane));
    CTestSelfGraph* pGraph = MakeGraph("T", &bars);
    m_pPane->m_arGraphs.RemoveAt(m_pPane->m_arGraphs.GetSize() - 1);
    LayOutTwentyBars(pGraph, bars);
    return std::unique_ptr<CTestSelfGraph>(pGraph);
}

TEST_F(SelfGraphTest, LineTypesDrawTheirFiguresInTheirColours)
{
    CFakeValuesStore fake;
    GpFormulaStoreService = &fake;
    std::vector<CPeriodRecord> bars = FallingRisingFlatBars();
    const COLORREF crLines[6] = {0x000011, 0x000022, 0x000033, 0x000044, 0x000055, 0x000066};
    const COLORREF crUp = 0x110000, crDown = 0x220000, crFlat = 0x330000, crBack = 0x0000F0;
    for (int nType = 0; nType <= 7; nType++)
    {
        fake.m_lines[1].m_byLineType = (BYTE)nType;
        CTestSelfGraph* pGraph = MakeGraph("T", &bars);
        memcpy(pGraph->m_crLine, crLines, sizeof(crLines));
        pGraph->m_crUp = crUp;
        pGraph->m_crDown = crDown;
        pGraph->m_crFlat = crFlat;
        pGraph->m_crBack = crBack;
        pGraph->m_nLineStyle[1] = PS_DASH;
        LayOutTwentyBars(pGraph, bars);
        testsupport::CDrawingRecorder recorder;
        CDC dc;
        dc.Attach(recorder.Begin());
        CRect rect = pGraph->m_rectPlot;
        pGraph->DrawPureGraph(&rect, &dc);
        dc.Detach();
        const std::vector<testsupport::DrawnItem>& items = recorder.End();
        auto count = [&](testsupport::DrawnItem::Kind kind, COLORREF cr) {
            int n = 0;
            for (const testsupport::DrawnItem& item : items)
                if (item.kind == kind && item.crPen == cr)
                    n++;
            return n;
        };
        using K = testsupport::DrawnItem;
        // Line 0 always: one polyline through its 20 bars.
        EXPECT_EQ(1, count(K::polyline, crLines[0])) << nType;
        // Lines after the line without values are never drawn.
        EXPECT_EQ(0, count(K::polyline, crLines[3]) + count(K::line, crLines[3])) << nType;
        const int nValued = 17; // bars 2..19 but 5
        switch (nType)
        {
        case 0:
        {
            ASSERT_EQ(1, count(K::polyline, crLines[1]));
            for (const K& item : items)
                if (item.kind == K::polyline && item.crPen == crLines[1])
                {
                    EXPECT_EQ(PS_DASH, item.nPenStyle);
                    ASSERT_GE(item.points.size(), 18u);
                    // The gap at bar 5 takes bar 4's height at its own x.
                    size_t k = item.points.size() - 18;
                    EXPECT_EQ(item.points[k + 2].y, item.points[k + 3].y);
                    EXPECT_EQ(item.points[k + 0].x, 50 + 20);
                    EXPECT_EQ(item.points[k + 3].x, 50 + 50);
                }
            break;
        }
        case 1:
            EXPECT_EQ(nValued, count(K::line, crUp));
            break;
        case 2:
            // Odd bars positive (3, 7, 9 .. 19), even ones negative (2, 4, 6 .. 18): by sign.
            EXPECT_EQ(8, count(K::line, crUp));
            EXPECT_EQ(9, count(K::line, crDown));
            break;
        case 3:
            EXPECT_EQ(nValued, count(K::rectangle, crUp) + count(K::rectangle, crDown) + count(K::rectangle, crFlat));
            EXPECT_GT(count(K::rectangle, crUp), 0);
            EXPECT_GT(count(K::rectangle, crDown), 0);
            break;
        case 4:
            EXPECT_EQ(nValued, count(K::line, crLines[1] ^ crBack));
            EXPECT_EQ(1, count(K::polyline, crLines[1] ^ crBack));
            break;
        case 5:
            // Crosses in line 0's colour: two strokes each.
            EXPECT_EQ(2 * nValued, count(K::line, crLines[0]));
            EXPECT_EQ(0, count(K::line, crLines[1]));
            break;
        default:
            EXPECT_EQ(0, count(K::line, crLines[1]) + count(K::polyline, crLines[1])) << nType;
            break;
        }
    }
}

TEST_F(SelfGraphTest, TipsHitTheFirstLineAndShowOncePerPoint)
{
    CFakeValuesStore fake;
    GpFormulaStoreService = &fake;
    std::vector<CPeriodRecord> bars = MakeBars(20);
    fake.m_lines[1].m_byLineType = FLT_STICK;
    std::unique_ptr<CTestSelfGraph> owner = MakeTipGraph(bars);
    ASSERT_FALSE(HasFailure());
    CTestSelfGraph* pGraph = owner.get();
    // The stick of bar 7 (value 7) from the zero line up: a point inside it, in client units.
    int zeroY = 200, y7 = 200 + 7 * 300 / 40;
    CPoint ptLogical(50 + 70, (zeroY + y7) / 2);
    CDC* pDC = m_pPane->GetDC();
    m_pPane->PrepareDC(pDC);
    CPoint ptClient = ptLogical;
    pDC->LPtoDP(&ptClient);
    m_pPane->ReleaseDC(pDC);
    BYTE bOld = g_bShowChartTip;
    // Tips off: the hit is still reported.
    g_bShowChartTip = 0;
    EXPECT_TRUE(pGraph->ShowTip(ptClient));
    // A point away from every line: no hit.
    EXPECT_FALSE(pGraph->ShowTip(CPoint(1, 1)));
    // Tips on: shown once per screen point of the same kind of hit area.
    CChartTip* pTip = m_pPane->GetChartTip();
    {
        g_bShowChartTip = 1;
        EXPECT_TRUE(pGraph->ShowTip(ptClient));
        EXPECT_TRUE(pTip->IsWindowVisible());
        pTip->ShowWindow(SW_HIDE);
        EXPECT_TRUE(pGraph->ShowTip(ptClient)); // the hit is reported ...
        EXPECT_FALSE(pTip->IsWindowVisible());  // ... the tip not shown again
        EXPECT_TRUE(pGraph->ShowTip(ptClient + CPoint(0, 1)));
        EXPECT_TRUE(pTip->IsWindowVisible());
        pTip->ShowWindow(SW_HIDE);
    }
    g_bShowChartTip = bOld;
}


// ---- Positions, print colours and highlight marks -----------------------------------------------

namespace
{
int YOf(CSelfGraph* pGraph, float fValue)
{
    AnalysisPoint value;
    value.m_fValue = fValue;
    POINT pt = {0, 0};
    pGraph->ValueToY(&value, &pt, 1, 2);
    return pt.y;
}

std::vector<testsupport::DrawnItem> RecordDrawing(CSelfGraph* pGraph, BOOL bPrinting = FALSE)
{
    testsupport::CDrawingRecorder recorder;
    CDC dc;
    dc.Attach(recorder.Begin());
    dc.m_bPrinting = bPrinting;
    CRect rect = pGraph->m_rectPlot;
    pGraph->DrawPureGraph(&rect, &dc);
    dc.Detach();
    return recorder.End();
}

const COLORREF kLineColours[6] = {0x000011, 0x000022, 0x000033, 0x000044, 0x000055, 0x000066};

void PaintDistinctly(CSelfGraph* pGraph)
{
    memcpy(pGraph->m_crLine, kLineColours, sizeof(kLineColours));
    pGraph->m_crUp = 0x110000;
    pGraph->m_crDown = 0x220000;
    pGraph->m_crFlat = 0x330000;
    pGraph->m_crBack = 0x0000F0;
    pGraph->m_crMark = 0x00C0C0;
}
} // namespace

CTestSelfGraph* SelfGraphTest::MakeLaidOutGraph(std::vector<CPeriodRecord>& bars)
{
    CTestSelfGraph* pGraph = MakeGraph("T", &bars);
    PaintDistinctly(pGraph);
    LayOutTwentyBars(pGraph, bars);
    return pGraph;
}

TEST_F(SelfGraphTest, SticksAndBarsStandOnTheZeroLineOfAnUnevenRange)
{
    CFakeValuesStore fake;
    GpFormulaStoreService = &fake;
    std::vector<CPeriodRecord> bars = MakeBars(20);
    using K = testsupport::DrawnItem;
    for (int nType : {FLT_STICK, FLT_SIGNSTICK, FLT_BAR, FLT_LINESTICK})
    {
        SCOPED_TRACE(nType);
        fake.m_lines[1].m_byLineType = (BYTE)nType;
        CTestSelfGraph* pGraph = MakeLaidOutGraph(bars);
        // -10 .. 30: the zero line a quarter up the plot, not in its middle.
        pGraph->m_fMaxGraphValue = 30.0f;
        pGraph->m_fMinGraphValue = -10.0f;
        const int zeroY = YOf(pGraph, 0.0f);
        ASSERT_NEAR(50 + 300 / 4, zeroY, 1);
        std::vector<K> items = RecordDrawing(pGraph);
        int nFigures = 0;
        for (const K& item : items)
        {
            if (item.kind == K::line && item.crPen != kLineColours[0])
            {
                // A stick from the zero line to its value, upright.
                ASSERT_EQ(2u, item.points.size());
                EXPECT_EQ(zeroY, item.points[0].y);
                EXPECT_EQ(item.points[0].x, item.points[1].x);
                const int nBar = (item.points[0].x - 50) / 10;
                EXPECT_EQ(YOf(pGraph, fake.Value(nBar, 1)), item.points[1].y) << nBar;
                nFigures++;
            }
            else if (item.kind == K::rectangle)
            {
                // A bar from one unit under the zero line to its value (the
                // record holds the box's last pixels, one short of its far edges).
                RECT r = item.rect;
                int nLow = r.top < r.bottom ? r.top : r.bottom;
                int nHigh = r.top < r.bottom ? r.bottom : r.top;
                EXPECT_TRUE(nLow == zeroY - 1 || nHigh + 1 == zeroY - 1) << nLow << ".." << nHigh;
                nFigures++;
            }
        }
        EXPECT_EQ(17, nFigures); // bars 2..19 but 5
    }
}

TEST_F(SelfGraphTest, LinesWithLeadingGapsStandOnTheWindowsBars)
{
    CFakeValuesStore fake;
    GpFormulaStoreService = &fake;
    std::vector<CPeriodRecord> bars = MakeBars(20);
    using K = testsupport::DrawnItem;
    for (int nType : {FLT_LINE, FLT_STICK, FLT_CROSS})
    {
        SCOPED_TRACE(nType);
        fake.m_lines[1].m_byLineType = (BYTE)nType;
        CTestSelfGraph* pGraph = MakeLaidOutGraph(bars);
        // A width whose multiples are not whole: line 1 starts two bars in.
        pGraph->m_fBarWidth = 7.3f;
        std::vector<K> items = RecordDrawing(pGraph);
        std::vector<int> xLine0, xLine1;
        for (const K& item : items)
        {
            if (item.kind == K::polyline && item.crPen == kLineColours[0])
                for (size_t k = item.points.size() - 20; k < item.points.size(); k++)
                    xLine0.push_back(item.points[k].x);
            else if (item.kind == K::polyline && item.crPen == kLineColours[1])
                for (size_t k = item.points.size() - 18; k < item.points.size(); k++)
                    xLine1.push_back(item.points[k].x);
            else if (item.kind == K::line && item.crPen == pGraph->m_crUp)
                xLine1.push_back(item.points[0].x);
            else if (item.kind == K::line && item.crPen == kLineColours[0] && item.points[0].x == item.points[1].x)
                xLine1.push_back(item.points[0].x); // a cross's upright stroke
        }
        ASSERT_EQ(20u, xLine0.size());
        for (int j = 0; j < 20; j++)
            EXPECT_EQ(50 + (int)(j * 7.3f), xLine0[j]) << j;
        // Bars 2..19 (the plain line also at the gap at 5, the others not).
        std::vector<int> nBars;
        for (int j = 2; j < 20; j++)
            if (nType == FLT_LINE || j != 5)
                nBars.push_back(j);
        ASSERT_EQ(nBars.size(), xLine1.size());
        for (size_t k = 0; k < nBars.size(); k++)
            EXPECT_EQ(xLine0[nBars[k]], xLine1[k]) << nBars[k];
        // The newest point kept for the live bar is the newest bar's own x.
        EXPECT_EQ(xLine0[19], pGraph->m_pLastX[1]);
    }
}

TEST_F(SelfGraphTest, BlackAndWhitePrintDrawsEveryTypeInBlack)
{
    CFakeValuesStore fake;
    GpFormulaStoreService = &fake;
    std::vector<CPeriodRecord> bars = MakeBars(20);
    for (int i = 0; i < 20; i++)
        bars[i].m_nOpen = bars[i].m_nClose + (i % 2 ? 1 : -1);
    using K = testsupport::DrawnItem;
    const BYTE bOldColorPrint = m_pPane->m_bColorPrint;
    for (int nType = FLT_LINE; nType <= FLT_CIRCLE; nType++)
    {
        SCOPED_TRACE(nType);
        fake.m_lines[1].m_byLineType = (BYTE)nType;
        CTestSelfGraph* pGraph = MakeLaidOutGraph(bars);
        // On paper in black and white: every stroke and fill black.
        m_pPane->m_bColorPrint = 0;
        std::vector<K> items = RecordDrawing(pGraph, TRUE);
        int nDrawn = 0;
        for (const K& item : items)
        {
            if (item.kind != K::line && item.kind != K::polyline && item.kind != K::rectangle)
                continue;
            nDrawn++;
            EXPECT_EQ(0u, item.crPen) << item.kind;
            if (item.kind == K::rectangle)
            {
                EXPECT_EQ(0u, item.crBrush);
            }
        }
        EXPECT_GT(nDrawn, nType == FLT_CIRCLE ? 0 : 1); // circles are not recorded
        // In colour on paper, and on the screen: the colours stay.
        m_pPane->m_bColorPrint = 1;
        for (BOOL bPrinting : {TRUE, FALSE})
        {
            int nColoured = 0;
            for (const K& item : RecordDrawing(pGraph, bPrinting))
                if ((item.kind == K::line || item.kind == K::polyline || item.kind == K::rectangle) && item.crPen != 0)
                    nColoured++;
            EXPECT_EQ(nDrawn, nColoured) << bPrinting;
        }
    }
    m_pPane->m_bColorPrint = bOldColorPrint;
}

namespace
{
// A 32-bit picture of 300 x 400 units, cleared to one colour.
struct CPicture
{
    CDC m_dc;
    HBITMAP m_hBitmap = NULL;
    HGDIOBJ m_hOld = NULL;
    DWORD* m_pBits = nullptr;
    static const int W = 300, H = 400;
    explicit CPicture(COLORREF crBack)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
        bmi.bmiHeader.biWidth = W;
        bmi.bmiHeader.biHeight = -H;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        m_dc.Attach(::CreateCompatibleDC(NULL));
        m_hBitmap = ::CreateDIBSection(m_dc.GetSafeHdc(), &bmi, DIB_RGB_COLORS, (void**)&m_pBits, NULL, 0);
        m_hOld = ::SelectObject(m_dc.GetSafeHdc(), m_hBitmap);
        m_dc.FillSolidRect(0, 0, W, H, crBack);
        ::GdiFlush();
    }
    ~CPicture()
    {
        ::SelectObject(m_dc.GetSafeHdc(), m_hOld);
        ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_dc.Detach());
    }
    std::vector<DWORD> Bytes()
    {
        ::GdiFlush();
        return std::vector<DWORD>(m_pBits, m_pBits + W * H);
    }
};

DWORD DibColour(COLORREF cr)
{
    return (DWORD)GetRValue(cr) << 16 | (DWORD)GetGValue(cr) << 8 | GetBValue(cr);
}
} // namespace

TEST_F(SelfGraphTest, HighlightMarksAreXoredOverTheFinishedPicture)
{
    CFakeValuesStore fake;
    GpFormulaStoreService = &fake;
    std::vector<CPeriodRecord> bars = MakeBars(20);
    using K = testsupport::DrawnItem;
    struct Case
    {
        int nType;
        int nMarks; // line 0's seven (run 0, 3 .. 18) and line 1's
    } cases[] = {
        {FLT_LINE, 7 + 6},      // line 1: run 0, 3 .. 15 (18 bars)
        {FLT_STICK, 7 + 12},    // run above 0, not a multiple of 3, valued
        {FLT_SIGNSTICK, 7 + 12},
        {FLT_LINESTICK, 7 + 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nType);
        fake.m_lines[1].m_byLineType = (BYTE)c.nType;
        CTestSelfGraph* pGraph = MakeLaidOutGraph(bars);
        pGraph->m_rectGraph = CRect(0, 0, CPicture::W, CPicture::H);
        const COLORREF crMarkPen = pGraph->m_crMark ^ pGraph->m_crBack;
        pGraph->m_bSelected = TRUE;
        std::vector<K> items = RecordDrawing(pGraph);
        std::vector<RECT> marks;
        for (const K& item : items)
            if (item.kind == K::rectangle && item.nRop2 == R2_XORPEN)
            {
                EXPECT_EQ(crMarkPen, item.crPen);
                EXPECT_EQ(crMarkPen, item.crBrush);
                // (x - 2, y - 2) to (x + 2, y + 2): its last pixels x + 1 and y + 1.
                EXPECT_EQ(3, item.rect.right - item.rect.left);
                EXPECT_EQ(3, item.rect.bottom - item.rect.top);
                marks.push_back(item.rect);
            }
        EXPECT_EQ(c.nMarks, (int)marks.size());
        // The same drawing with and without the marks: the marks change
        // exactly their squares within the plot, each pixel XORed with the
        // mark's colour, so drawing them once more gives the plain picture
        // back. (A later line's strokes may cover an earlier line's mark:
        // only pixels the plain picture leaves in the background are
        // compared inside the squares.)
        CPicture selected(pGraph->m_crBack), plain(pGraph->m_crBack);
        CRect rect = pGraph->m_rectPlot;
        pGraph->DrawPureGraph(&rect, &selected.m_dc);
        EXPECT_EQ(R2_COPYPEN, selected.m_dc.GetROP2());
        pGraph->m_bSelected = FALSE;
        pGraph->DrawPureGraph(&rect, &plain.m_dc);
        std::vector<DWORD> a = selected.Bytes(), b = plain.Bytes();
        std::vector<DWORD> expected(a.size(), 0);
        for (const RECT& r : marks)
            for (int y = std::max((int)r.top, 50); y <= r.bottom && y < 350; y++)
                for (int x = std::max((int)r.left, 50); x <= r.right && x < 250; x++)
                    expected[(size_t)y * CPicture::W + x] ^= DibColour(crMarkPen);
        const DWORD dwBack = DibColour(pGraph->m_crBack);
        int nWrong = 0, nMarked = 0;
        for (size_t k = 0; k < a.size(); k++)
        {
            if (expected[k] != 0 && (b[k] & 0xFFFFFF) != dwBack)
                continue;
            if (expected[k] != 0)
                nMarked++;
            if (((a[k] ^ b[k]) & 0xFFFFFF) != expected[k] && nWrong++ < 5)
                ADD_FAILURE() << "pixel " << k % CPicture::W << "," << k / CPicture::W;
        }
        EXPECT_EQ(0, nWrong);
        EXPECT_GT(nMarked, 8 * c.nMarks);
    }
}

namespace
{
// nFloats floats that end where a page the process may not touch begins:
// a write past them faults at once.
class CGuardedFloats
{
public:
    explicit CGuardedFloats(size_t nFloats)
    {
        SYSTEM_INFO info;
        ::GetSystemInfo(&info);
        const size_t nPage = info.dwPageSize, nBytes = nFloats * sizeof(float);
        m_nSize = (nBytes + nPage - 1) / nPage * nPage + nPage;
        m_pBase = (BYTE*)::VirtualAlloc(NULL, m_nSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        DWORD dwOld = 0;
        if (m_pBase != nullptr)
            ::VirtualProtect(m_pBase + m_nSize - nPage, nPage, PAGE_NOACCESS, &dwOld);
        m_pFloats = m_pBase != nullptr ? (float*)(m_pBase + m_nSize - nPage - nBytes) : nullptr;
    }
    ~CGuardedFloats()
    {
        if (m_pBase != nullptr)
            ::VirtualFree(m_pBase, 0, MEM_RELEASE);
    }
    float* m_pFloats;

private:
    BYTE* m_pBase;
    size_t m_nSize;
};
} // namespace

TEST_F(SelfGraphTest, AReadChartWritesOnlyItsOwnBlockAndDrawsItsLinesAfterTheFormulaGainedOne)
{
    CTestSelfGraph* pFull = MakeGraph("MACD");
    Prepare(pFull);
    std::vector<float> full = CacheValues(pFull, 80);
    ASSERT_EQ(80u * 4, full.size());
    // Made while the formula has its three lines.
    CTestSelfGraph* pGraph = MakeGraph("MACD");
    ASSERT_EQ(3, pGraph->m_wLineCount);

    CObject* pObject = Load(Store(pFull));
    ASSERT_NE(nullptr, pObject);
    std::unique_ptr<CObject> owner(pObject);
    CSelfGraph* pRead = (CSelfGraph*)pObject;
    pRead->SetOwnerPane(m_pPane);
    pRead->m_wDecimals = 2;
    // The formula has four lines now; the chart's block of 80 bars of its
    // three lines and the time ends at a page the process may not touch.
    m_recording.m_nExtraLines = 1;
    CGuardedFloats out(80 * 4);
    ASSERT_NE(nullptr, out.m_pFloats);
    EXPECT_EQ(80u * 16, pRead->CalcCacheValues(m_ref.data(), out.m_pFloats, 80, 1440, 80 * 4));
    EXPECT_EQ(0, memcmp(full.data(), out.m_pFloats, full.size() * sizeof(float)));

    // A chart of the stored three lines draws those three, never the new one.
    PaintDistinctly(pGraph);
    Prepare(pGraph);
    m_recording.m_nExtraLines = 0;
    float fMax = -1e30f, fMin = 1e30f;
    for (int i = 0; i < 80; i++)
        for (int l = 0; l < 3; l++)
            if (full[(size_t)i * 4 + l] < GRAPH_NO_VALUE)
            {
                fMax = std::max(fMax, full[(size_t)i * 4 + l]);
                fMin = std::min(fMin, full[(size_t)i * 4 + l]);
            }
    pGraph->m_rectPlot = CRect(50, 350, 250, 50);
    pGraph->m_fBarWidth = 2.5f;
    pGraph->m_fMaxValue = pGraph->m_fMaxGraphValue = fMax;
    pGraph->m_fMinValue = pGraph->m_fMinGraphValue = fMin;
    EXPECT_EQ(full, CacheValues(pGraph, 80));
    using K = testsupport::DrawnItem;
    int nPolylines[6] = {0}, nSticks = 0;
    for (const K& item : RecordDrawing(pGraph))
    {
        for (int l = 0; l < 6; l++)
            if (item.kind == K::polyline && item.crPen == kLineColours[l])
                nPolylines[l]++;
        if (item.kind == K::line && (item.crPen == pGraph->m_crUp || item.crPen == pGraph->m_crDown ||
                                     item.crPen == pGraph->m_crFlat))
            nSticks++;
    }
    EXPECT_EQ(1, nPolylines[0]);
    EXPECT_EQ(1, nPolylines[1]);
    EXPECT_EQ(0, nPolylines[2] + nPolylines[3]);
    EXPECT_GT(nSticks, 40);
}

TEST_F(SelfGraphTest, TheFirstLineHitWinsWhereLinesOverlap)
{
    CFakeValuesStore fake;
    GpFormulaStoreService = &fake;
    std::vector<CPeriodRecord> bars = MakeBars(20);
    fake.m_lines[1].m_byLineType = FLT_STICK;
    strcpy(fake.m_lines[1].m_szName, "WIDELINE");
    std::unique_ptr<CTestSelfGraph> owner = MakeTipGraph(bars);
    ASSERT_FALSE(HasFailure());
    CTestSelfGraph* pGraph = owner.get();
    pGraph->m_nParams[0] = 5;
    pGraph->m_nParams[1] = 9;
    // Line 0 runs from bar 12 (value 10) to bar 13 (value 11); bar 13's
    // stick of line 1 rises from the zero line to 13, through line 0's point.
    const int y13 = YOf(pGraph, 11.0f);
    ASSERT_GT(YOf(pGraph, 13.0f), y13);
    CPoint both(50 + 130, y13), stickOnly(50 + 130, YOf(pGraph, 2.0f)),
        lineOnly(50 + 125, (YOf(pGraph, 10.0f) + y13) / 2);
    auto width = [&](CPoint ptLogical) {
        CDC* pDC = m_pPane->GetDC();
        m_pPane->PrepareDC(pDC);
        pDC->LPtoDP(&ptLogical);
        m_pPane->ReleaseDC(pDC);
        CChartTip* pTip = m_pPane->GetChartTip();
        pTip->ShowWindow(SW_HIDE);
        EXPECT_TRUE(pGraph->ShowTip(ptLogical));
        EXPECT_TRUE(pTip->IsWindowVisible());
        CRect rect;
        pTip->GetWindowRect(&rect);
        pTip->ShowWindow(SW_HIDE);
        return rect.Width();
    };
    BYTE bOld = g_bShowChartTip;
    g_bShowChartTip = 1;
    // "L5:..." of line 0 against "WIDELINE9:..." of line 1.
    const int nLine0 = width(lineOnly), nLine1 = width(stickOnly), nBoth = width(both);
    g_bShowChartTip = bOld;
    EXPECT_LT(nLine0, nLine1);
    EXPECT_EQ(nLine0, nBoth);
}

namespace
{
// Two lines: L0 a line near 10, L1 of the type asked with values of both signs
// whose heights rise and fall (a shorter bar after a taller one of the same
// sign), none at bars 1 and 6.
class CStickValuesStore : public CFormulaStoreService
{
public:
    FormulaLineInfo m_lines[2] = {};
    CBaseIndexSet m_record = {};
    CStickValuesStore()
    {
        strcpy(m_lines[0].m_szName, "L0");
        strcpy(m_lines[1].m_szName, "L1");
        strcpy(m_record.m_szName, "S");
    }
    const FormulaLineInfo* GetFormulaLines(LPCTSTR, WORD* pwCount, WORD*) override
    {
        *pwCount = 2;
        return m_lines;
    }
    CBaseIndexSet* FindFormula(LPCTSTR, BYTE) override { return &m_record; }
    static float Value(int nBar)
    {
        if (nBar == 1 || nBar == 6)
            return GRAPH_NO_VALUE;
        static const float fHeights[] = {4, 9, -3, 7, 2, -8, 5, -1, -6, 0, 3, 8, 6, -4, -9, -2, 1, 7, -5, 4};
        return fHeights[nBar % 20] * 2.0f;
    }
    int GetIndexValue(LPCTSTR, const void* pRecords, void* pValues, int nCount, WORD, float, WORD* pwReach, BYTE,
                      float* pfState, int, int*) override
    {
        float* pOut = (float*)pValues;
        const CPeriodRecord* R = (const CPeriodRecord*)pRecords;
        for (int i = 0; i < nCount; i++)
        {
            const int nBar = (int)((R[i].m_time - (1704067200 - 8 * 3600)) / 86400);
            pOut[i * 3] = 10.0f + nBar % 3;
            pOut[i * 3 + 1] = Value(nBar);
            memcpy(&pOut[i * 3 + 2], &R[i].m_time, 4);
        }
        *pwReach = 1;
        if (pfState != NULL)
            pfState[0] = 1.0f;
        return 1;
    }
};
} // namespace

// Sticks and narrow bars are drawn a run at a time; the picture stays the one
// a move and a line per bar, in bar order, draws: also where bars narrower
// than a unit share a column (a later bar covers an earlier one, a shorter
// later bar leaves the earlier one's end standing, other signs meet at the
// zero line).
TEST_F(SelfGraphTest, SticksAndNarrowBarsDrawWhatOneStrokePerBarDraws)
{
    CStickValuesStore store;
    GpFormulaStoreService = &store;
    std::vector<CPeriodRecord> bars = FallingRisingFlatBars();
    // Without a mapping and under the pane's y-up one.
    for (bool bMapped : {false, true})
    for (int nType : {FLT_STICK, FLT_SIGNSTICK, FLT_BAR})
        for (float fWidth : {0.3f, 0.55f, 0.9f, 1.0f, 1.7f, 2.6f, 3.9f, 7.3f})
        {
            if (nType == FLT_BAR && (int)fWidth > 3)
                continue; // wider bars are rectangles
            SCOPED_TRACE(testing::Message() << "type " << nType << " width " << fWidth << " mapped " << bMapped);
            store.m_lines[1].m_byLineType = (BYTE)nType;
            CTestSelfGraph* pGraph = MakeLaidOutGraph(bars);
            pGraph->m_fBarWidth = fWidth;
            ASSERT_TRUE(nType != FLT_BAR || pGraph->m_nDirCount == 20);
            CPicture drawn(pGraph->m_crBack), expected(pGraph->m_crBack);
            if (bMapped)
            {
                m_pPane->PrepareDC(&drawn.m_dc);
                m_pPane->PrepareDC(&expected.m_dc);
            }
            CRect rect = pGraph->m_rectPlot;
            pGraph->DrawPureGraph(&rect, &drawn.m_dc);
            // The expected picture: line 0 by the chart, line 1 bar by bar (the
            // chart keeps its own copy of the lines: code 7 draws nothing).
            pGraph->m_pLines[1].m_byLineType = 7;
            pGraph->DrawPureGraph(&rect, &expected.m_dc);
            pGraph->m_pLines[1].m_byLineType = (BYTE)nType;
            CDC& dc = expected.m_dc;
            int nSaved = dc.SaveDC();
            CRect rectClip = pGraph->m_rectPlot;
            rectClip.NormalizeRect();
            dc.IntersectClipRect(&rectClip);
            const int zeroY = YOf(pGraph, 0.0f);
            int nSticks = 0, nShared = 0, nLastX = -1;
            for (int j = 0; j < 20; j++)
            {
                const float v = CStickValuesStore::Value(j);
                if (v >= GRAPH_NO_VALUE)
                    continue;
                const int y = YOf(pGraph, v);
                int x = 50 + (int)(j * fWidth);
                COLORREF cr = pGraph->m_crUp;
                if (nType == FLT_SIGNSTICK)
                    cr = y > zeroY ? pGraph->m_crUp : (y < zeroY ? pGraph->m_crDown : pGraph->m_crFlat);
                else if (nType == FLT_BAR)
                {
                    const int nLeft = (int)(50 + j * fWidth - (fWidth + 0.5f) / 2);
                    x = (nLeft + 1 + nLeft + (int)fWidth) / 2;
                    const int d = pGraph->m_pBarDirections[pGraph->m_nDirCount - 20 + j];
                    cr = d == 1 ? pGraph->m_crUp : (d == -1 ? pGraph->m_crDown : pGraph->m_crFlat);
                }
                CPen pen(PS_SOLID, 0, cr);
                CPen* pOld = dc.SelectObject(&pen);
                dc.MoveTo(x, zeroY);
                dc.LineTo(x, y);
                dc.SelectObject(pOld);
                nSticks++;
                nShared += x == nLastX ? 1 : 0;
                nLastX = x;
            }
            dc.RestoreDC(nSaved);
            if (fWidth < 0.6f)
            {
                EXPECT_GT(nShared, 5);
            }
            EXPECT_EQ(18, nSticks);
            std::vector<DWORD> a = drawn.Bytes(), b = expected.Bytes();
            int nWrong = 0;
            for (size_t k = 0; k < a.size(); k++)
                if ((a[k] & 0xFFFFFF) != (b[k] & 0xFFFFFF) && nWrong++ < 5)
                    ADD_FAILURE() << "pixel " << k % CPicture::W << "," << k / CPicture::W;
            EXPECT_EQ(0, nWrong);
        }
}

// Drawn into a memory picture's 32-bit pixels straight, the sticks and narrow
// bars are the pixels GDI draws: the same chart drawn into a compatible
// bitmap (which only GDI draws into), under both mappings, clipped to several
// rectangles as a partial paint clips, into pictures stored top-down and
// bottom-up.
TEST_F(SelfGraphTest, SticksWrittenIntoAPicturesPixelsAreThePixelsGdiDraws)
{
    CStickValuesStore store;
    GpFormulaStoreService = &store;
    std::vector<CPeriodRecord> bars = FallingRisingFlatBars();
    const int W = 300, H = 400;
    HDC hScreen = ::GetDC(NULL);
    ASSERT_EQ(32, ::GetDeviceCaps(hScreen, BITSPIXEL) * ::GetDeviceCaps(hScreen, PLANES));
    for (bool bTopDown : {true, false})
        for (bool bMapped : {false, true})
            for (int nType : {FLT_STICK, FLT_SIGNSTICK, FLT_BAR})
                for (float fWidth : {0.3f, 0.55f, 1.0f, 2.6f})
                {
                    SCOPED_TRACE(testing::Message() << "type " << nType << " width " << fWidth << " mapped " << bMapped
                                                    << " top-down " << bTopDown);
                    store.m_lines[1].m_byLineType = (BYTE)nType;
                    CTestSelfGraph* pGraph = MakeLaidOutGraph(bars);
                    pGraph->m_fBarWidth = fWidth;
                    BITMAPINFO bmi = {};
                    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
                    bmi.bmiHeader.biWidth = W;
                    bmi.bmiHeader.biHeight = bTopDown ? -H : H;
                    bmi.bmiHeader.biPlanes = 1;
                    bmi.bmiHeader.biBitCount = 32;
                    bmi.bmiHeader.biCompression = BI_RGB;
                    DWORD* pBits = nullptr;
                    HBITMAP hDib = ::CreateDIBSection(hScreen, &bmi, DIB_RGB_COLORS, (void**)&pBits, NULL, 0);
                    HBITMAP hCompatible = ::CreateCompatibleBitmap(hScreen, W, H);
                    ASSERT_TRUE(hDib != NULL && hCompatible != NULL);
                    for (HBITMAP hBitmap : {hDib, hCompatible})
                    {
                        CDC dc;
                        dc.Attach(::CreateCompatibleDC(hScreen));
                        HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), hBitmap);
                        dc.FillSolidRect(0, 0, W, H, pGraph->m_crBack);
                        // A partial paint's clip: the picture less two bands across the sticks.
                        HRGN hRgn = ::CreateRectRgn(0, 0, W, H);
                        HRGN hBand = ::CreateRectRgn(40, 150, 260, 190);
                        ::CombineRgn(hRgn, hRgn, hBand, RGN_DIFF);
                        ::SetRectRgn(hBand, 55, 0, 58, H);
                        ::CombineRgn(hRgn, hRgn, hBand, RGN_DIFF);
                        ::SelectClipRgn(dc.GetSafeHdc(), hRgn);
                        ::DeleteObject(hBand);
                        ::DeleteObject(hRgn);
                        if (bMapped)
                            m_pPane->PrepareDC(&dc);
                        // The picture is written straight, the compatible bitmap drawn by GDI.
                        EXPECT_EQ(hBitmap == hDib, CDibColumns().Open(&dc) != FALSE);
                        CRect rect = pGraph->m_rectPlot;
                        pGraph->DrawPureGraph(&rect, &dc);
                        ::SelectObject(dc.GetSafeHdc(), hOld);
                        ::DeleteDC(dc.Detach());
                    }
                    // Both read top-down.
                    std::vector<DWORD> written(W * H), drawn(W * H);
                    BITMAPINFO read = bmi;
                    read.bmiHeader.biHeight = -H;
                    ASSERT_EQ(H, ::GetDIBits(hScreen, hDib, 0, H, written.data(), &read, DIB_RGB_COLORS));
                    ASSERT_EQ(H, ::GetDIBits(hScreen, hCompatible, 0, H, drawn.data(), &read, DIB_RGB_COLORS));
                    ::DeleteObject(hDib);
                    ::DeleteObject(hCompatible);
                    int nWrong = 0, nStick = 0;
                    for (int k = 0; k < W * H; k++)
                    {
                        if ((written[k] & 0xFFFFFF) != (drawn[k] & 0xFFFFFF) && nWrong++ < 5)
                            ADD_FAILURE() << "pixel " << k % W << "," << k / W;
                        const DWORD c = drawn[k] & 0xFFFFFF;
                        nStick += c == DibColour(pGraph->m_crUp) || c == DibColour(pGraph->m_crDown) ||
                                          c == DibColour(pGraph->m_crFlat)
                                      ? 1
                                      : 0;
                    }
                    EXPECT_EQ(0, nWrong);
                    EXPECT_GT(nStick, 100);
                }
    ::ReleaseDC(NULL, hScreen);
}
