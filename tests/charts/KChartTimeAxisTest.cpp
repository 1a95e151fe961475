// The time axis under a day K-line, checked by the pixels it paints through
// the pane's own mapping (y upwards): the date labels stand in the band the
// chart keeps free under its plot, inside the chart's rectangle.
#include "ChartTestSupport.h"
#include "Clock.h"
#include "GdiTestSupport.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "HisDataTestSupport.h"
#include "HistoryTestSupport.h"
#include "KChart.h"
#include "ZoneTime.h"

using namespace charttest;

namespace
{
class KLineTimeAxisFixture : public ChartFixture
{
protected:
    std::unique_ptr<historytest::ModelScope> m_model;
    std::unique_ptr<historytest::AppModeScope> m_mode;
    CFixedClockSource m_clock;
    CGraphDataMgr* m_pOldMgr = nullptr;
    BOOL m_bOldLocal = FALSE, m_bOldAsync = FALSE;
    CKChart* m_pChart = nullptr;
    // The chart's rectangle in logical units: the pane's lowest 100 units stay
    // outside it, where nothing of the chart may land.
    const CRect m_rectChart = CRect(0, 380, 600, 100);

    void SetUp() override
    {
        ChartFixture::SetUp();
        m_model.reset(new historytest::ModelScope);
        m_mode.reset(new historytest::AppModeScope(APPMODE_OFFLINE));
        m_bOldLocal = g_bLocalBuffData;
        m_bOldAsync = g_bHisDataAsync;
        g_bLocalBuffData = TRUE;
        g_bHisDataAsync = FALSE;
        // Day bars over more than a year: month and year labels on the axis.
        std::vector<CPeriodRecord> days = MakeBars(300, CZoneTime::MakeTime(2024, 1, 2, 0, 0, 0), 86400, 2000);
        CGraphData writer(7, 1440);
        ASSERT_EQ(writer.AppendToFile(days.data(), 7, 1440, (int)days.size()), 1);
        m_clock.SetUnixTime(days.back().m_time);
        AfxSetClockSource(&m_clock);
        m_pOldMgr = GpGraphDataMgr;
        GpGraphDataMgr = new CGraphDataMgr;
        m_pPane->m_nBarCount = 100;
        m_pChart = new CKChart(m_rectChart, m_pPane);
        m_pChart->m_bShowValueAxis = m_pChart->m_bShowName = 0;
        m_pChart->m_bShowHGrid = m_pChart->m_bShowVGrid = m_pChart->m_bShowFrame = 0;
        m_pChart->m_bShowPeriodTitle = 0;
        m_pChart->m_bShowTimeAxis = 1;
        m_pPane->m_arGraphs.Add(m_pChart);
    }
    void TearDown() override
    {
        delete GpGraphDataMgr;
        GpGraphDataMgr = m_pOldMgr;
        AfxSetClockSource(nullptr);
        g_bLocalBuffData = m_bOldLocal;
        g_bHisDataAsync = m_bOldAsync;
        ChartFixture::TearDown(); // the pane deletes its graphs
        m_mode.reset();
        m_model.reset();
    }
    int DeviceY(int y)
    {
        CClientDC dc(m_pPane);
        m_pPane->PrepareDC(&dc);
        CPoint pt(0, y);
        dc.LPtoDP(&pt);
        return pt.y;
    }
};
} // namespace

// The labels are painted in the band between the plot's bottom edge (under its
// ticks) and the chart's bottom edge, and nothing of the axis reaches below the
// chart's rectangle.
TEST_F(KLineTimeAxisFixture, DayLabelsStandInTheBandUnderThePlot)
{
    const COLORREF crBack = RGB(0, 0, 0);
    m_pChart->m_crBack = crBack;
    m_pChart->m_crTimeAxis = RGB(200, 200, 200);
    CDibCanvas canvas(kClientWidth, kClientHeight, crBack);
    m_pPane->PrepareDC(&canvas.m_dc);
    m_pChart->Draw(&canvas.m_dc, 0);
    ASSERT_EQ(m_pChart->m_nRecordCount, 91);

    const int h = m_pPane->GetStyleValue(GRAPH_STYLE_LABEL_HEIGHT);
    ASSERT_GT(h, 8);
    const int yPlotBottom = DeviceY(m_pChart->m_rectPlot.bottom);
    const int yChartBottom = DeviceY(m_rectChart.bottom);
    ASSERT_GE(yChartBottom - yPlotBottom, h) << "no room for the labels under the plot";
    // Below the ticks (the first rows under the plot) and above the chart's
    // bottom edge: the label band.
    int nLabelRows = 0, nLabelPixels = 0, nBelowChart = 0;
    for (int y = yPlotBottom + 5; y < yChartBottom; y++)
    {
        int nRow = 0;
        for (int x = 0; x < kClientWidth; x++)
            if (canvas.Pixel(x, y) != crBack)
                nRow++;
        nLabelPixels += nRow;
        nLabelRows += nRow > 0 ? 1 : 0;
    }
    for (int y = yChartBottom; y < kClientHeight; y++)
        for (int x = 0; x < kClientWidth; x++)
            if (canvas.Pixel(x, y) != crBack)
                nBelowChart++;
    // Several labels ("24/5", "6", ...) of glyphs several rows high.
    EXPECT_GT(nLabelPixels, 60);
    EXPECT_GE(nLabelRows, h / 2);
    EXPECT_EQ(nBelowChart, 0) << "axis pixels below the chart's rectangle";
}
