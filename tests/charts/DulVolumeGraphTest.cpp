// The two-way volume chart over held records filled as the K-line's drawing
// fills them: its range, its stacked bars (pixels), the newest record, the
// tip and the value text.
#include "ChartTestSupport.h"
#include "ChartTip.h"
#include "DulVolumeGraph.h"
#include "GdiTestSupport.h"
#include "GraphData.h"
#include "GraphDataMgr.h"

#include <stdlib.h>

using namespace charttest;

namespace
{
// A two-way volume chart whose held records are given, as the K-line's drawing takes them.
class CTestDulVolume : public CDulVolumeGraph
{
public:
    CTestDulVolume(const CRect& rect, CGraphPane* pPane) : CDulVolumeGraph(rect, pPane) {}
    void Hold(const std::vector<CPeriodRecord>& records)
    {
        m_pRecords = (CPeriodRecord*)realloc(m_pRecords, records.size() * sizeof(CPeriodRecord));
        memcpy(m_pRecords, records.data(), records.size() * sizeof(CPeriodRecord));
        m_iCurrentScreenDataCount = (int)records.size();
        m_nRecordPos = -1;
    }
};

CPeriodRecord Volumes(INT32 nBuy, INT32 nSell, BYTE byMarked = 0)
{
    CPeriodRecord record;
    record.m_nOuterVolume = nBuy;
    record.m_nInnerVolume = nSell;
    record.m_nVolume = nBuy + nSell;
    record.m_byInvalid = byMarked;
    return record;
}

class DulVolumeGraphTest : public ChartFixture
{
protected:
    CTestDulVolume* m_pGraph = nullptr;
    void SetUp() override
    {
        ChartFixture::SetUp();
        m_pPane->m_crRise = RGB(255, 0, 0);
        m_pPane->m_crFall = RGB(0, 200, 0);
        m_pPane->m_crBackground = RGB(0, 0, 0);
        m_pGraph = new CTestDulVolume(CRect(0, 350, 600, 0), m_pPane);
        m_pGraph->m_bShowValueAxis = m_pGraph->m_bShowName = m_pGraph->m_bShowTimeAxis = 0;
        m_pGraph->m_bShowHGrid = m_pGraph->m_bShowVGrid = m_pGraph->m_bShowFrame = 0;
        m_pGraph->m_bShowPeriodTitle = 0;
        m_pPane->m_arGraphs.Add(m_pGraph);
        m_pPane->m_nBarCount = 20; // bars 29.9 wide
        // Buy 300 / sell 200; a marked record of 2000; buy 10 / sell 10.
        m_pGraph->Hold({Volumes(300, 200), Volumes(1000, 1000, 1), Volumes(10, 10)});
    }
    void Layout()
    {
        CDrawingRecorder recorder;
        Record(m_pGraph, recorder);
    }
    using CDrawingRecorder = testsupport::CDrawingRecorder;
    // Device point of a logical one through the pane's mapping.
    CPoint ToDevice(CPoint pt)
    {
        CClientDC dc(m_pPane);
        m_pPane->PrepareDC(&dc);
        dc.LPtoDP(&pt);
        return pt;
    }
};
} // namespace

TEST_F(DulVolumeGraphTest, TypeNameDecimalsAndPageForm)
{
    EXPECT_EQ(m_pGraph->m_wGraphType, GRAPH_TWO_WAY_VOLUME);
    EXPECT_STREQ((const char*)m_pGraph->GetGraphName(), "双向成交量");
    EXPECT_EQ(m_pGraph->GetDecimals(), 0);
    CDulVolumeGraph empty;
    EXPECT_EQ(empty.m_wGraphType, GRAPH_TWO_WAY_VOLUME);
    EXPECT_EQ(empty.m_wDecimals, 0);

    // Decimals stored as 2 come back as 0.
    m_pGraph->m_wDecimals = 2;
    std::vector<unsigned char> bytes = Store(m_pGraph);
    const char kName[] = "CDulVolumeGraph";
    ASSERT_GT(bytes.size(), 6 + sizeof(kName) - 1);
    EXPECT_EQ(std::string((const char*)&bytes[6], sizeof(kName) - 1), kName);
    EXPECT_EQ(bytes[bytes.size() - 2], 2); // the K-line's tail ends with the decimals
    std::unique_ptr<CObject> pLoaded(Load(bytes));
    ASSERT_NE(pLoaded, nullptr);
    ASSERT_TRUE(pLoaded->IsKindOf(RUNTIME_CLASS(CDulVolumeGraph)));
    EXPECT_EQ(((CDulVolumeGraph*)pLoaded.get())->m_wDecimals, 0);
}

TEST_F(DulVolumeGraphTest, RangeLeavesMarkedRecordsOutAndNeverGoesBelowZero)
{
    std::vector<CPeriodRecord> records = {Volumes(300, 200), Volumes(1000, 1000, 1), Volumes(10, 10)};
    float fMax = 0.0f, fMin = GRAPH_EMPTY_MIN;
    m_pGraph->ReadData(records.data(), 3, 1440, &fMax, &fMin);
    EXPECT_FLOAT_EQ(fMin, 20.0f);
    EXPECT_FLOAT_EQ(fMax, 500.0f + 480.0f / 30);
    EXPECT_FLOAT_EQ(m_pGraph->m_fBaseValue, 500.0f);

    // Negative volumes count as 0; a minimum given below 0 is raised to it.
    records = {Volumes(-1000, 0), Volumes(40, 20)};
    fMax = 0.0f;
    fMin = -5.0f;
    m_pGraph->ReadData(records.data(), 2, 1440, &fMax, &fMin);
    EXPECT_FLOAT_EQ(fMin, 0.0f);
    EXPECT_FLOAT_EQ(fMax, 60.0f + 2.0f);
}

TEST_F(DulVolumeGraphTest, DrawnLinearWhateverTheMode)
{
    m_pGraph->m_byScaleMode = SCALE_LOG;
    Layout();
    EXPECT_EQ(m_pGraph->m_byScaleMode, SCALE_LINEAR);
    EXPECT_EQ(m_pGraph->m_nFirstIndex, -3);
    EXPECT_EQ(m_pGraph->m_nMarkIndex, -1);
    // The marked record stays out of the range the drawing took.
    EXPECT_LT(m_pGraph->m_fMaxValue, 1000.0f);
}

TEST_F(DulVolumeGraphTest, StackedBarPixels)
{
    Layout();
    // Half a unit per volume from 0.
    const int nPlotHeight = m_pGraph->m_rectPlot.top - m_pGraph->m_rectPlot.bottom;
    m_pGraph->m_fMinGraphValue = 0.0f;
    m_pGraph->m_fMaxGraphValue = 2.0f * nPlotHeight;
    CDibCanvas canvas(kClientWidth, kClientHeight, RGB(0, 0, 0));
    m_pPane->PrepareDC(&canvas.m_dc);
    CRect rect = m_pGraph->m_rectPlot;
    m_pGraph->DrawPureGraph(&rect, &canvas.m_dc);

    // Rows of each colour in a bar's middle column, top to bottom.
    auto Column = [&](int nBar, int* pnRise, int* pnFall, int* pnTop, int* pnBottom) {
        const int x = ToDevice(CPoint((int)(m_pGraph->m_rectPlot.left + nBar * m_pGraph->m_fBarWidth), 0)).x;
        *pnRise = *pnFall = 0;
        *pnTop = -1;
        *pnBottom = -1;
        int nLastRise = -1, nFirstFall = kClientHeight;
        for (int y = 0; y < kClientHeight; y++)
        {
            COLORREF cr = canvas.Pixel(x, y);
            if (cr == RGB(0, 0, 0))
                continue;
            if (*pnTop < 0)
                *pnTop = y;
            *pnBottom = y;
            if (cr == m_pPane->m_crRise)
            {
                (*pnRise)++;
                nLastRise = y;
            }
            if (cr == m_pPane->m_crFall)
            {
                (*pnFall)++;
                nFirstFall = std::min(nFirstFall, y);
            }
        }
        EXPECT_LT(nLastRise, nFirstFall); // the sell block stands on the buy block
    };
    int nRise, nFall, nTop, nBottom;
    // Buy 300 / sell 200: 250 units, 150 falling below, 100 rising above (a pen row at each
    // edge; the bottom one on the plot's edge, outside the clip).
    Column(0, &nRise, &nFall, &nTop, &nBottom);
    EXPECT_NEAR(nBottom - nTop + 1, 249, 1);
    EXPECT_NEAR(nFall, 150 - 1, 1);
    EXPECT_NEAR(nRise, 100 - 1, 1);
    // The marked record is drawn like the others: its buy block fills the plot up to the top.
    Column(1, &nRise, &nFall, &nTop, &nBottom);
    EXPECT_GT(nFall, 300);
    EXPECT_EQ(nTop, ToDevice(CPoint(0, m_pGraph->m_rectPlot.top)).y);
    // Buy 10 / sell 10: 10 units.
    Column(2, &nRise, &nFall, &nTop, &nBottom);
    EXPECT_NEAR(nBottom - nTop + 1, 9, 1);
}

TEST_F(DulVolumeGraphTest, NewestRecordFromTheHistoryCache)
{
    float fMax = 50.0f, fMin = 10.0f;
    CGraphDataMgr* pOldMgr = GpGraphDataMgr;
    GpGraphDataMgr = nullptr;
    EXPECT_EQ(m_pGraph->UpdateNewestRecord(1, NULL, &fMax, &fMin, 7), nullptr);

    GpGraphDataMgr = new CGraphDataMgr;
    CGraphData* pData = GpGraphDataMgr->AddData(7, 1440);
    ASSERT_NE(pData, nullptr);
    ASSERT_NE(pData->m_pLastRecord, nullptr);
    CPeriodRecord newest = Volumes(40, 60);
    newest.m_nVolume = 100;
    memcpy(pData->m_pLastRecord, &newest, sizeof(newest));
    INT32* pBlock = (INT32*)m_pGraph->UpdateNewestRecord(1, NULL, &fMax, &fMin, 7);
    ASSERT_NE(pBlock, nullptr);
    EXPECT_EQ(pBlock, CDulVolumeGraph::s_nNewestVolumes);
    EXPECT_EQ(pBlock[0], 100);
    EXPECT_EQ(pBlock[1], 60);
    EXPECT_EQ(pBlock[2], 40);
    EXPECT_FLOAT_EQ(fMax, 100.0f);
    EXPECT_FLOAT_EQ(fMin, 10.0f);
    // The range follows the stack the bar plots, not the total volume: a
    // total above the range with a stack inside it leaves the range.
    fMax = 150.0f;
    newest.m_nVolume = 400;
    memcpy(pData->m_pLastRecord, &newest, sizeof(newest));
    m_pGraph->UpdateNewestRecord(1, NULL, &fMax, &fMin, 7);
    EXPECT_FLOAT_EQ(fMax, 150.0f);
    EXPECT_FLOAT_EQ(fMin, 10.0f);
    // A small stack lowers the minimum instead.
    newest = Volumes(3, 2);
    newest.m_nVolume = 400;
    memcpy(pData->m_pLastRecord, &newest, sizeof(newest));
    m_pGraph->UpdateNewestRecord(1, NULL, &fMax, &fMin, 7);
    EXPECT_FLOAT_EQ(fMax, 150.0f);
    EXPECT_FLOAT_EQ(fMin, 5.0f);
    delete GpGraphDataMgr;
    GpGraphDataMgr = pOldMgr;
}

TEST_F(DulVolumeGraphTest, ValueTextOfTheCursorRecord)
{
    CString strText = "前";
    m_pPane->m_nCursorBar = 0;
    m_pGraph->GetValueText(NULL, &strText);
    EXPECT_STREQ((const char*)strText, "(量500 买量300 卖量 200 )");
    for (int nCursor : {1, 3, -1}) // marked, past the end, before the start
    {
        strText = "前";
        m_pPane->m_nCursorBar = nCursor;
        m_pGraph->GetValueText(NULL, &strText);
        EXPECT_STREQ((const char*)strText, "前") << nCursor;
    }
}

TEST_F(DulVolumeGraphTest, TipOfTheBarUnderThePointShownOncePerPoint)
{
    CChartTip* pTip = ShowWithChartTip();
    ASSERT_NE(nullptr, pTip);
    CDulVolumeGraph::s_ptLastTip = CPoint(0, 0);
    Layout();

    const CRect& plot = m_pGraph->m_rectPlot;
    const int xBar0 = plot.left, xBar1 = (int)(plot.left + m_pGraph->m_fBarWidth);
    const int xBar2 = (int)(plot.left + 2 * m_pGraph->m_fBarWidth);
    // Above every bar: no tip.
    EXPECT_FALSE(m_pGraph->ShowTip(ToDevice(CPoint(xBar0, plot.top - 1))));
    EXPECT_FALSE(pTip->IsWindowVisible());
    // The marked record has none.
    EXPECT_FALSE(m_pGraph->ShowTip(ToDevice(CPoint(xBar1, plot.bottom + 3))));
    EXPECT_FALSE(pTip->IsWindowVisible());

    // Within bar 0: three lines of its volumes.
    const CPoint pt = ToDevice(CPoint(xBar0, plot.bottom + 20));
    EXPECT_TRUE(m_pGraph->ShowTip(pt));
    ASSERT_TRUE(pTip->IsWindowVisible());
    CRect rectTip;
    pTip->GetWindowRect(&rectTip);
    {
        CClientDC dc(pTip);
        CFont* pOld = dc.SelectObject(&m_pPane->m_fontTip);
        CSize widest(0, 0);
        for (const char* pszLine : {"总成交量: 500手\n", "买量: 300\n", "卖量: 200"})
        {
            CSize size = dc.GetTextExtent(pszLine, (int)strlen(pszLine));
            if (size.cx > widest.cx)
                widest = size;
        }
        dc.SelectObject(pOld);
        EXPECT_EQ(rectTip.Width(), widest.cx + 3);
        EXPECT_EQ(rectTip.Height(), 3 * widest.cy + 1);
    }
    CPoint ptScreen = pt;
    m_pPane->ClientToScreen(&ptScreen);
    EXPECT_EQ(CDulVolumeGraph::s_ptLastTip, ptScreen);

    // The same point again: hit, but nothing shown again.
    pTip->ShowWindow(SW_HIDE);
    EXPECT_TRUE(m_pGraph->ShowTip(pt));
    EXPECT_FALSE(pTip->IsWindowVisible());
    // Bar 2 elsewhere: shown, the visible tip replaced.
    EXPECT_TRUE(m_pGraph->ShowTip(ToDevice(CPoint(xBar2, plot.bottom + 2))));
    EXPECT_TRUE(pTip->IsWindowVisible());

    // The switch off: hit, no tip.
    pTip->ShowWindow(SW_HIDE);
    g_bShowChartTip = 0;
    EXPECT_TRUE(m_pGraph->ShowTip(ToDevice(CPoint(xBar0, plot.bottom + 30))));
    EXPECT_FALSE(pTip->IsWindowVisible());
}
