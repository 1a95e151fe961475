// The formula chart under live deals through the pane's push path: a K-line
// over a formula chart of one line type on the real history cache; deals that
// change the newest bar (its line values shorter, longer, of the other sign)
// and a deal that opens a new bar leave in the formula chart's plot what a
// full repaint draws there.
#include "ChartTestSupport.h"
#include "Clock.h"
#include "GdiTestSupport.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "HisDataTestSupport.h"
#include "HistoryTestSupport.h"
#include "KChart.h"
#include "ModelServices.h"
#include "SelfGraph.h"
#include "ZoneTime.h"

#include <algorithm>
#include <string.h>

using namespace charttest;

namespace
{
// Two lines computed from each record alone (so a live calculation equals a
// full one): L0 the close's distance above 2000 (a line), L1 close - open in
// the type under test.
class CRecordValuesStore : public CFormulaStoreService
{
public:
    FormulaLineInfo m_lines[2] = {};
    CBaseIndexSet m_record = {};
    CRecordValuesStore()
    {
        strcpy(m_lines[0].m_szName, "L0");
        strcpy(m_lines[1].m_szName, "L1");
        strcpy(m_record.m_szName, "LIVE");
    }
    const FormulaLineInfo* GetFormulaLines(LPCTSTR, WORD* pwCount, WORD*) override
    {
        *pwCount = 2;
        return m_lines;
    }
    CBaseIndexSet* FindFormula(LPCTSTR, BYTE) override { return &m_record; }
    int GetIndexValue(LPCTSTR, const void* pRecords, void* pValues, int nCount, WORD, float, WORD* pwReach, BYTE,
                      float* pfState, int, int*) override
    {
        float* pOut = (float*)pValues;
        const CPeriodRecord* R = (const CPeriodRecord*)pRecords;
        for (int i = 0; i < nCount; i++)
        {
            pOut[i * 3] = (float)(R[i].m_nClose - 2000);
            pOut[i * 3 + 1] = (float)(R[i].m_nClose - R[i].m_nOpen);
            memcpy(&pOut[i * 3 + 2], &R[i].m_time, 4);
        }
        *pwReach = 1;
        if (pfState != NULL)
            pfState[0] = 1.0f;
        return 1;
    }
};

void Plain(CGraph* pGraph)
{
    pGraph->m_bShowValueAxis = pGraph->m_bShowName = pGraph->m_bShowTimeAxis = 0;
    pGraph->m_bShowHGrid = pGraph->m_bShowVGrid = pGraph->m_bShowFrame = 0;
    pGraph->m_bShowPeriodTitle = 0;
}

// The pane window's client pixels as the screen shows them.
std::vector<DWORD> CapturePane(CGraphPane* pPane, int cx, int cy)
{
    CDibCanvas canvas(cx, cy);
    HDC hWindow = ::GetDC(pPane->m_hWnd);
    ::BitBlt(canvas.m_dc.GetSafeHdc(), 0, 0, cx, cy, hWindow, 0, 0, SRCCOPY);
    ::ReleaseDC(pPane->m_hWnd, hWindow);
    return canvas.Snapshot();
}
} // namespace

class SelfGraphLiveTest : public ChartFixture, public ::testing::WithParamInterface<int>
{
protected:
    std::unique_ptr<historytest::ModelScope> m_model;
    std::unique_ptr<historytest::AppModeScope> m_mode;
    CFixedClockSource m_clock;
    CGraphDataMgr* m_pOldMgr = nullptr;
    CFormulaStoreService* m_pOldStore = nullptr;
    CRecordValuesStore m_store;
    BOOL m_bOldLocal = FALSE, m_bOldAsync = FALSE;
    std::vector<CPeriodRecord> m_days;
    CKChart* m_pKLine = nullptr;
    CSelfGraph* m_pFormula = nullptr;

    void SetUp() override
    {
        ChartFixture::SetUp();
        m_model.reset(new historytest::ModelScope);
        m_mode.reset(new historytest::AppModeScope(APPMODE_OFFLINE));
        m_bOldLocal = g_bLocalBuffData;
        m_bOldAsync = g_bHisDataAsync;
        g_bLocalBuffData = TRUE;
        g_bHisDataAsync = FALSE;
        // Closes 2000..2009, opens up to ten away on either side.
        m_days = MakeBars(300, CZoneTime::MakeTime(2024, 1, 2, 0, 0, 0), 86400, 2000);
        for (size_t i = 0; i < m_days.size(); i++)
        {
            CPeriodRecord& day = m_days[i];
            day.m_nOpen = day.m_nClose + (int)((i * 7) % 21) - 10;
            day.m_nHigh = std::max(day.m_nOpen, day.m_nClose) + 4;
            day.m_nLow = std::min(day.m_nOpen, day.m_nClose) - 4;
            day.m_nAmount = 500 + (int)i;
        }
        // The newest day in the middle of the range, unchanged.
        CPeriodRecord& last = m_days.back();
        last.m_nClose = last.m_nOpen = 2005;
        last.m_nHigh = 2009;
        last.m_nLow = 2001;
        CGraphData writer(7, 1440);
        ASSERT_EQ(writer.AppendToFile(m_days.data(), 7, 1440, (int)m_days.size()), 1);
        m_clock.SetUnixTime(m_days.back().m_time);
        AfxSetClockSource(&m_clock);
        m_pOldMgr = GpGraphDataMgr;
        GpGraphDataMgr = new CGraphDataMgr;
        m_pOldStore = GpFormulaStoreService;
        GpFormulaStoreService = &m_store;
        m_store.m_lines[1].m_byLineType = (BYTE)GetParam();
        m_pPane->m_nBarCount = 100;
        m_pKLine = new CKChart(CRect(0, 400, 600, 220), m_pPane);
        m_pFormula = new CSelfGraph(CRect(0, 219, 600, 0), m_pPane, "LIVE");
        Plain(m_pKLine);
        Plain(m_pFormula);
        // The newest bar is under test, not the title row (the chart base's
        // live path writes a new title over the old one).
        m_pFormula->m_bShowLegend = 0;
        m_pPane->m_arGraphs.Add(m_pKLine);
        m_pPane->m_arGraphs.Add(m_pFormula);
    }
    void TearDown() override
    {
        ChartFixture::TearDown(); // the pane deletes its graphs
        GpFormulaStoreService = m_pOldStore;
        delete GpGraphDataMgr;
        GpGraphDataMgr = m_pOldMgr;
        AfxSetClockSource(nullptr);
        g_bLocalBuffData = m_bOldLocal;
        g_bHisDataAsync = m_bOldAsync;
        m_mode.reset();
        m_model.reset();
    }
    std::vector<DWORD> Repaint()
    {
        m_pPane->Invalidate(TRUE);
        m_pPane->UpdateWindow();
        testsupport::PumpFor(0);
        return CapturePane(m_pPane, kClientWidth, kClientHeight);
    }
    // The formula chart's plot in client pixels.
    CRect PlotPixels()
    {
        CClientDC dc(m_pPane);
        m_pPane->PrepareDC(&dc);
        CRect rect = m_pFormula->m_rectPlot;
        dc.LPtoDP(&rect);
        rect.NormalizeRect();
        return rect;
    }
    // Pixels of the formula chart's plot that differ between two captures.
    int DifferingInPlot(const std::vector<DWORD>& a, const std::vector<DWORD>& b)
    {
        const CRect rect = PlotPixels();
        int n = 0;
        for (int y = std::max(0, (int)rect.top); y < std::min(kClientHeight, (int)rect.bottom); y++)
            for (int x = std::max(0, (int)rect.left); x < std::min(kClientWidth, (int)rect.right); x++)
                if (a[(size_t)y * kClientWidth + x] != b[(size_t)y * kClientWidth + x] && n++ < 5)
                    printf("differing pixel (%d, %d): %06lX live, %06lX full\n", x, y,
                           (unsigned long)a[(size_t)y * kClientWidth + x],
                           (unsigned long)b[(size_t)y * kClientWidth + x]);
        return n;
    }
    // The newest formula values the chart shows now.
    float NewestValue(int nLine)
    {
        int nLast = -1;
        WORD wCount = 1;
        const float* p = m_pFormula->ReadValueWindow(7, 1440, &nLast, &wCount);
        return p != nullptr && wCount == 1 ? p[nLine] : GRAPH_NO_VALUE;
    }
};

TEST_P(SelfGraphLiveTest, DealsRedrawTheNewestBarAsAFullRepaintDraws)
{
    hisdatatest::TestPriceManager prices;
    prices.Item(7).m_PriceItem.m_byDecimals = 0;
    prices.Item(7).m_PriceItem.m_byPriceUnit = 10;
    ShowOnTopWithFocus();
    m_pPane->m_bAcceptLiveData = TRUE;
    Repaint();
    // Sixty bars in a window of a hundred: a new bar is drawn alone.
    m_pKLine->m_nFirstIndex = -60;
    m_pFormula->m_nFirstIndex = -60;
    Repaint();
    ASSERT_EQ(m_pKLine->m_iCurrentScreenDataCount, 60);
    ASSERT_EQ(m_pFormula->m_nLastIndex - m_pFormula->m_nFirstIndex + 1, 60);
    ASSERT_EQ(0.0f, NewestValue(1));
    ASSERT_GT(PlotPixels().Height(), 100);

    // Deals inside the day's high and low: L1 (close - open) -3, then +3, then 0.
    const CPeriodRecord& last = m_days.back();
    WORD wGoods = 7;
    INT32 nVolume = last.m_nVolume, nAmount = last.m_nAmount;
    const INT32 nDay = last.m_time + 10 * 3600;
    const int nPrices[] = {last.m_nLow + 2, last.m_nHigh - 1, last.m_nClose + 1};
    const float fMax = m_pFormula->m_fMaxValue, fMin = m_pFormula->m_fMinValue;
    for (int k = 0; k < 3; k++)
    {
        prices.Trade(7, nDay + 60 * k, nPrices[k], nVolume + 10, nVolume, nAmount + 100, nAmount);
        CGoodsPriceItem& item = prices.Item(7).m_PriceItem;
        item.m_nOpen = last.m_nOpen;
        item.m_nHigh = last.m_nHigh;
        item.m_nLow = last.m_nLow;
        nVolume += 10;
        nAmount += 100;
        m_clock.SetUnixTime(nDay + 60 * k);
        GpGraphDataMgr->MergeRealTimeData(10, 13, 7, -1);
        m_pPane->m_bMouseReady = 1;
        m_pPane->OnReceive(13, &wGoods);
        testsupport::PumpFor(0);
        SCOPED_TRACE(k);
        EXPECT_EQ((float)(nPrices[k] - last.m_nOpen), NewestValue(1));
        std::vector<DWORD> live = CapturePane(m_pPane, kClientWidth, kClientHeight);
        EXPECT_EQ(0, DifferingInPlot(live, Repaint())) << "after a change";
    }
    // The changes stayed inside the range: the chart was not repainted for a wider one.
    EXPECT_EQ(fMax, m_pFormula->m_fMaxValue);
    EXPECT_EQ(fMin, m_pFormula->m_fMinValue);

    // A deal of the next day opens a bar.
    const INT32 nNextDay = nDay + 86400;
    m_clock.SetUnixTime(nNextDay);
    prices.Trade(7, nNextDay, last.m_nClose + 2, 10, 0, 100, 0);
    CGoodsPriceItem& item = prices.Item(7).m_PriceItem;
    item.m_nOpen = last.m_nClose - 1;
    item.m_nHigh = last.m_nClose + 3;
    item.m_nLow = last.m_nClose - 2;
    GpGraphDataMgr->MergeRealTimeData(10, 13, 7, -1);
    m_pPane->m_bMouseReady = 1;
    m_pPane->OnReceive(13, &wGoods);
    testsupport::PumpFor(0);
    ASSERT_EQ(m_pKLine->m_iCurrentScreenDataCount, 61);
    EXPECT_EQ(61, m_pFormula->m_nLastIndex - m_pFormula->m_nFirstIndex + 1);
    // The values of the history cache's new bar.
    int nLast = -1;
    WORD wCount = 1;
    const CPeriodRecord* pAdded = (const CPeriodRecord*)m_pFormula->GetPeriodData(&nLast, &wCount);
    ASSERT_TRUE(pAdded != nullptr);
    EXPECT_GT(pAdded->m_time, last.m_time);
    EXPECT_EQ((float)(pAdded->m_nClose - pAdded->m_nOpen), NewestValue(1));
    EXPECT_EQ((float)(pAdded->m_nClose - 2000), NewestValue(0));
    std::vector<DWORD> live = CapturePane(m_pPane, kClientWidth, kClientHeight);
    std::vector<DWORD> full = Repaint();
    EXPECT_EQ(0, DifferingInPlot(live, full)) << "after the new bar";
}

// Every line type but the cross (drawn with the next full drawing).
INSTANTIATE_TEST_SUITE_P(LineTypes, SelfGraphLiveTest,
                         ::testing::Values(FLT_LINE, FLT_STICK, FLT_SIGNSTICK, FLT_BAR, FLT_LINESTICK, FLT_CIRCLE));
