// Ex-rights end to end: day bars of a simulator stock with a 10-for-10 bonus
// fetched through the history cache, its events through the chart's request;
// the raw bars halve at the ex-rights date, the adjusted ones (forward and
// backward) move as the day series does, at most 10 % a day.
#include "ChartTestSupport.h"
#include "FormulaRecordTestSupport.h"
#include "HisDataTestSupport.h"
#include "HistoryTestSupport.h"
#include "KChart.h"
#include "ModelServices.h"
#include "Portvale.h"
#include "SelfFormulaMgr.h"
#include "SelfGraph.h"
#include "WholeFile.h"
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"

#include <math.h>

using namespace charttest;
using namespace hisdatatest;
using testsupport::DrawnItem;

namespace
{
// Wednesday 16 December 2026, 10:00:30 Beijing time.
const long long SIM_NOW = 1797386430;

class GraphPowerEndToEnd : public ChartFixture, protected HisDataScopes
{
protected:
    outsidetest::InfoSimulator m_sim;
    std::unique_ptr<CNetRequestManager> m_pRequests;
    WORD m_wStock = 0;

    void SetUp() override
    {
        ChartFixture::SetUp();
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_sim.Start("--now " + std::to_string(SIM_NOW) + " --seed 7");
        ASSERT_FALSE(TakeSimTables(m_sim).empty());
        const std::string strFound = m_sim.Control("find 600000");
        ASSERT_EQ(strFound.compare(0, 3, "OK "), 0) << strFound;
        m_wStock = (WORD)atoi(strFound.c_str() + 3);

        m_pRequests.reset(new CNetRequestManager);
        GoOnline(m_sim, *m_pRequests, SIM_NOW, FALSE);
        m_pPrices->Item(m_wStock).m_PriceItem.m_byDecimals = 2;
        m_pPane->m_wGoodsId = m_wStock;
        m_pPane->m_nPeriod = 1440;
    }
    void TearDown() override
    {
        GpKelvora = NULL;
        m_pRequests.reset();
        Release();
        WSACleanup();
        ChartFixture::TearDown();
    }

    // Every move from a close to the next open and close within 10 %, from record nFrom on.
    static void ExpectDayMovesWithinTenPercent(const std::vector<CPeriodRecord>& bars, size_t nFrom,
                                               const char* pszWhat)
    {
        for (size_t i = nFrom; i + 1 < bars.size(); i++)
        {
            const double c = bars[i].m_nClose;
            ASSERT_GT(c, 0.0) << pszWhat << " " << i;
            EXPECT_LE(fabs(bars[i + 1].m_nOpen / c - 1.0), 0.10) << pszWhat << " open after " << i;
            EXPECT_LE(fabs(bars[i + 1].m_nClose / c - 1.0), 0.10) << pszWhat << " close after " << i;
        }
    }
};
} // namespace

TEST_F(GraphPowerEndToEnd, TenForTenBonusHalvesTheRawBarsAndAdjustedBarsShowNoGap)
{
    // A Tuesday well before the intraday history.
    const INT32 X = T(2026, 9, 15, 0, 0);
    ASSERT_EQ(m_sim.Control("power-events " + std::to_string(m_wStock) + " " + std::to_string(X) + ":0:10:0:0"),
              "OK 1");
    ChartWnd chart(m_wStock, 1440);
    const Answer answer = Ask(**m_pCache, m_wStock, 1440, 300, &chart);
    ASSERT_NE(answer.pData, nullptr) << m_sim.Control("count e 3");
    ASSERT_GT(answer.nCount, 100);
    const std::vector<CPeriodRecord> raw(answer.Bars(), answer.Bars() + answer.nCount);
    size_t k = 0;
    for (size_t i = 0; i < raw.size(); i++)
        if (raw[i].m_time <= X)
            k = i;
    ASSERT_EQ(raw[k].m_time, X);
    ASSERT_GT(k, 5u);
    ASSERT_LT(k + 5, raw.size());

    // Raw: the step from the ex-rights day's close to the next open is about a half.
    const double step = (double)raw[k + 1].m_nOpen / raw[k].m_nClose;
    EXPECT_GE(step, 0.45);
    EXPECT_LE(step, 0.55);
    // Elsewhere the series moves at most 10 % a day.
    ExpectDayMovesWithinTenPercent(std::vector<CPeriodRecord>(raw.begin(), raw.begin() + k + 1), 0, "raw before");
    ExpectDayMovesWithinTenPercent(std::vector<CPeriodRecord>(raw.begin() + k + 1, raw.end()), 0, "raw after");

    CGraph* pGraph = new CGraph(CRect(0, 300, 500, 0), m_pPane);
    pGraph->m_wGraphType = GRAPH_KLINE;
    m_pPane->m_arGraphs.Add(pGraph);
    const CTime from = CTime::FromTime32(raw.front().m_time), to = CTime::FromTime32(raw.back().m_time);

    // Forward: the bars up to the date scaled down (the first record is never scaled).
    m_pPane->m_byPowerMode = 1;
    std::vector<CPeriodRecord> forward = raw;
    EXPECT_EQ(pGraph->AdjustPowerData(forward.data(), (WORD)forward.size(), from, to), 1);
    ASSERT_EQ(pGraph->GetPowerNum(), 1);
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    ExpectDayMovesWithinTenPercent(forward, 1, "forward");
    EXPECT_EQ(forward[k + 1].m_nOpen, raw[k + 1].m_nOpen);

    // Backward: the bars after the date scaled up.
    m_pPane->m_byPowerMode = 2;
    std::vector<CPeriodRecord> backward = raw;
    EXPECT_EQ(pGraph->AdjustPowerData(backward.data(), (WORD)backward.size(), from, to), 1);
    ExpectDayMovesWithinTenPercent(backward, 0, "backward");
    EXPECT_EQ(backward[k].m_nClose, raw[k].m_nClose);
}

// A stock's own events lie on its served day bars; before its bonus-only one
// the raw bars stand higher by the bonus, after adjustment they do not.
TEST_F(GraphPowerEndToEnd, OwnEventsLieOnServedBarsAndTheBonusAloneIsDividedOut)
{
    ChartWnd chart(m_wStock, 1440);
    const Answer answer = Ask(**m_pCache, m_wStock, 1440, 600, &chart);
    ASSERT_NE(answer.pData, nullptr);
    const std::vector<CPeriodRecord> raw(answer.Bars(), answer.Bars() + answer.nCount);
    CGraph* pGraph = new CGraph(CRect(0, 300, 500, 0), m_pPane);
    pGraph->m_wGraphType = GRAPH_KLINE;
    m_pPane->m_arGraphs.Add(pGraph);
    pGraph->RequestPowerData();
    ASSERT_EQ(pGraph->GetPowerNum(), 3);
    int nBonusOnly = 0;
    for (int i = 0; i < 3; i++)
    {
        const PowerRecord& event = pGraph->m_pPowerData[i];
        size_t k = raw.size();
        for (size_t j = 0; j < raw.size(); j++)
            if (raw[j].m_time == event.m_tmExRights)
                k = j;
        ASSERT_LT(k + 1, raw.size()) << "event " << i << " not on a served bar";
        if (event.m_fCash != 0.0f || event.m_fRatio1 != 0.0f)
            continue;
        nBonusOnly++;
        const double factor = 10.0 / (10.0 + event.m_fRatio3);
        const double step = (double)raw[k + 1].m_nOpen / raw[k].m_nClose;
        EXPECT_GE(step, factor * 0.9);
        EXPECT_LE(step, factor * 1.1);
    }
    EXPECT_EQ(nBonusOnly, 1);
}

// The K-line's held copy of the visible bars: adjusted in modes 1 and 2 over
// the window it holds, its first record as the cache has it.
TEST_F(GraphPowerEndToEnd, KLineHoldsAdjustedBarsInBothModes)
{
    const INT32 X = T(2026, 9, 15, 0, 0);
    ASSERT_EQ(m_sim.Control("power-events " + std::to_string(m_wStock) + " " + std::to_string(X) + ":0:10:0:0"),
              "OK 1");
    m_pPane->m_nBarCount = 200;
    std::vector<CPeriodRecord> held[3];
    for (BYTE byMode : {0, 1, 2})
    {
        m_pPane->m_byPowerMode = byMode;
        CKChart* pChart = new CKChart(CRect(0, 380, 600, 0), m_pPane);
        m_pPane->m_arGraphs.Add(pChart);
        testsupport::CDrawingRecorder recorder;
        Record(pChart, recorder);
        ASSERT_GT(pChart->m_iCurrentScreenDataCount, 100) << (int)byMode;
        held[byMode].assign(pChart->m_pRecords, pChart->m_pRecords + pChart->m_iCurrentScreenDataCount);
    }
    const std::vector<CPeriodRecord>& raw = held[0];
    ASSERT_EQ(held[1].size(), raw.size());
    ASSERT_EQ(held[2].size(), raw.size());
    size_t k = 0;
    for (size_t i = 0; i < raw.size(); i++)
        if (raw[i].m_time <= X)
            k = i;
    ASSERT_EQ(raw[k].m_time, X);
    const double step = (double)raw[k + 1].m_nOpen / raw[k].m_nClose;
    EXPECT_LE(step, 0.55); // the raw bars halve
    for (BYTE byMode : {1, 2})
    {
        EXPECT_EQ(held[byMode][0].m_nOpen, raw[0].m_nOpen) << (int)byMode;
        EXPECT_EQ(held[byMode][0].m_nClose, raw[0].m_nClose) << (int)byMode;
        ExpectDayMovesWithinTenPercent(held[byMode], 1, byMode == 1 ? "forward" : "backward");
    }
    EXPECT_EQ(held[1][k + 1].m_nOpen, raw[k + 1].m_nOpen); // forward: the bars after the date stay
    EXPECT_EQ(held[2][k].m_nClose, raw[k].m_nClose);       // backward: the bars up to it stay
}

// The signal K-lines (types 143, 144, 145: "Velpa", "Soru", "QvxProm" with 9, 3, 3, 0 and images 0, 5, 5)
// over the shipped formula store, on the simulator's stock: drawn without a message, flags for every bar.
TEST_F(GraphPowerEndToEnd, SignalKLinesOverTheShippedFormulaStore)
{
    const std::wstring strFolder = m_pScope->WidePathOf(L"Data\\SelfFunc");
    ::CreateDirectoryW(strFolder.c_str(), NULL);
    for (const char* pszFile : {"Funclass.dat", "Fun.dat", "Fun2.dat", "SelfIndex.dat"})
    {
        const std::string strShipped = testsupport::LanguageScope::ProgramFolder() + "Data\\SelfFunc\\" + pszFile;
        const std::vector<BYTE> bytes = testsupport::ReadWholeFileBytes(AfxGbkToWide(strShipped.c_str()));
        ASSERT_FALSE(bytes.empty()) << pszFile;
        ASSERT_TRUE(testsupport::WriteWholeFile(strFolder + L"\\" + AfxGbkToWide(pszFile), bytes));
    }
    CPortvale session;
    session.m_FunctionRight = 0x01;
    CPortvale* pOldSession = GpPortvale;
    GpPortvale = &session;
    g_strIndicatorNames = " ";
    CSelfFormulaMgr store;
    ASSERT_EQ(store.Load(), 1);
    CFormulaStoreService* pOldStore = GpFormulaStoreService;
    GpFormulaStoreService = &store;

    m_pPane->m_nBarCount = 120;
    const int p4[4] = {9, 3, 3, 0}, images[3] = {0, 5, 5};
    for (int nType : {143, 144, 145})
    {
        CKChart* pChart = new CKChart(CRect(0, 380, 600, 0), m_pPane);
        m_pPane->m_arGraphs.Add(pChart);
        if (nType == 143)
            pChart->SetColourFormula("Velpa");
        else if (nType == 144)
            pChart->SetSignalFormulaName("Soru");
        else
            pChart->SetSignalFormula("QvxProm", p4, images);
        testsupport::CDrawingRecorder recorder;
        Record(pChart, recorder);
        ASSERT_GT(pChart->m_iCurrentScreenDataCount, 50) << nType;
        const BYTE* pFlags = nType == 143 ? pChart->m_pColourFlags : pChart->m_pSignalFlags;
        ASSERT_NE(pFlags, nullptr) << nType;
        EXPECT_EQ(pChart->m_nFlagFirst, 0) << nType;
        EXPECT_EQ(pChart->m_nFlagEnd, pChart->m_iCurrentScreenDataCount) << nType;
        EXPECT_GT(recorder.Count(DrawnItem::rectangle) + recorder.Count(DrawnItem::polyline), 50u) << nType;
    }
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    GpFormulaStoreService = pOldStore;
    GpPortvale = pOldSession;
}

// Tip texts of the simulator's stock: '.' shown as '*' while its price unit is not 10; signal tips by kind.
TEST_F(GraphPowerEndToEnd, TipTextsUseStarsForFractionPrices)
{
    CKChart* pChart = new CKChart(CRect(0, 380, 600, 0), m_pPane);
    m_pPane->m_arGraphs.Add(pChart);
    CPeriodRecord record;
    record.m_time = T(2026, 9, 15, 0, 0);
    record.m_nOpen = record.m_nHigh = record.m_nLow = record.m_nClose = 1234;
    record.m_nVolume = 5;
    m_pPrices->Item(m_wStock).m_PriceItem.m_byPriceUnit = 10;
    const CString strDecimal = pChart->GetTipText(record, 0);
    EXPECT_NE(strDecimal.Find("12.34"), -1) << (const char*)strDecimal;
    m_pPrices->Item(m_wStock).m_PriceItem.m_byPriceUnit = 8;
    const CString strFraction = pChart->GetTipText(record, 0);
    EXPECT_EQ(strFraction.Find('.'), -1) << (const char*)strFraction;
    EXPECT_NE(strFraction.Find("12*34"), -1) << (const char*)strFraction;
    CString strExpected = strDecimal;
    strExpected.Replace('.', '*');
    EXPECT_STREQ((const char*)strFraction, (const char*)strExpected);

    pChart->SetSignalFormulaName("QvxProm");
    const char* pszKinds[] = {"买点", "卖点", "止损点", "赢利点", "赢利止损点"};
    for (int nKind = 1; nKind <= 5; nKind++)
        EXPECT_STREQ((const char*)pChart->GetTipText(record, nKind), (std::string("QvxProm\n") + pszKinds[nKind - 1]).c_str());
}

// A formula chart in ex-rights mode 1 computes on a copy adjusted as a whole:
// its moving averages at the left edge of the window, whose look-back bars lie
// before the window, follow the adjusted closes as far inside as to the right.
TEST_F(GraphPowerEndToEnd, FormulaChartLinesFollowTheAdjustedBarsFromTheLeftEdge)
{
    const CString strOldNames = g_strIndicatorNames;
    g_strIndicatorNames = " ";
    ::CreateDirectoryW(m_pScope->WidePathOf(L"Data\\SelfFunc").c_str(), NULL);
    CSelfFormulaMgr store;
    const formularef::SystemFormula* pMA = formularef::FindSystemFormula("MA", 0);
    ASSERT_NE(nullptr, pMA);
    CBaseIndexSet record = FormulaRecordOf(*pMA);
    ASSERT_EQ(1, store.AddFormula(&record));
    CFormulaStoreService* pOldStore = GpFormulaStoreService;
    GpFormulaStoreService = &store;

    ChartWnd chart(m_wStock, 1440);
    const Answer answer = Ask(**m_pCache, m_wStock, 1440, 400, &chart);
    ASSERT_NE(answer.pData, nullptr);
    const std::vector<CPeriodRecord> raw(answer.Bars(), answer.Bars() + answer.nCount);
    ASSERT_GT(raw.size(), 200u);
    // A 10-for-3 bonus on the 60th newest bar: the window of the newest bars
    // holds bars before it at its left edge.
    const INT32 X = raw[raw.size() - 60].m_time;
    ASSERT_EQ(m_sim.Control("power-events " + std::to_string(m_wStock) + " " + std::to_string(X) + ":0:3:0:0"),
              "OK 1");
    const double dFactor = 10.0 / 13.0;

    m_pPane->m_byPowerMode = 1;
    m_pPane->m_nBarCount = 100;
    CSelfGraph* pChart = new CSelfGraph(CRect(0, 380, 600, 0), m_pPane, CString("MA"));
    m_pPane->m_arGraphs.Add(pChart);
    testsupport::CDrawingRecorder recorder;
    Record(pChart, recorder);
    for (const auto& box : m_recorder.m_boxes)
        ADD_FAILURE() << (LPCTSTR)box.m_strText;
    const int nPer = pChart->m_byValuesPerBar;
    ASSERT_EQ(5, nPer); // four lines and the time slot
    int nLast = pChart->m_nLastIndex;
    WORD wCount = (WORD)(pChart->m_nLastIndex - pChart->m_nFirstIndex + 1);
    const float* pValues = pChart->ReadValueWindow(m_wStock, 1440, &nLast, &wCount);
    ASSERT_NE(nullptr, pValues);
    ASSERT_GE(wCount, 50);
    int nChecked = 0;
    for (int b = 0; b < wCount; b++)
    {
        INT32 t = 0;
        memcpy(&t, &pValues[(size_t)b * nPer + nPer - 1], 4);
        size_t k = raw.size();
        for (size_t j = 0; j < raw.size(); j++)
            if (raw[j].m_time == t)
                k = j;
        if (k == raw.size() || k < 59 || t > X)
            continue;
        // MA4: the 60 closes up to the bar, each scaled down by the bonus.
        double dSum = 0;
        for (size_t j = k - 59; j <= k; j++)
            dSum += (double)(INT32)(raw[j].m_nClose * dFactor);
        const double dExpected = dSum / 60 / 100.0;
        EXPECT_NEAR(dExpected, pValues[(size_t)b * nPer + 3], 0.02) << "bar " << b;
        nChecked++;
    }
    EXPECT_GE(nChecked, 5) << "bars of the window before the event: " << wCount << " bars from "
                           << pChart->m_nFirstIndex << " of " << raw.size() << ", event at " << X;
    GpFormulaStoreService = pOldStore;
    g_strIndicatorNames = strOldNames;
}
