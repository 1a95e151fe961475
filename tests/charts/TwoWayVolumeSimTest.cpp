// The two-way volume chart under a day K-line of a futures goods, against the
// information simulator: the server's day bars bring no buy and sell split (the
// chart draws nothing for them), the live day bar takes the live item's outer
// and inner volume when a record of the day's figures (a new high or low)
// refreshes it, and the chart draws that bar's two blocks.
#include "KLinePaneSimFixture.h"

#include "DulVolumeGraph.h"
#include "GdiTestSupport.h"

namespace
{
class TwoWayVolumeSim : public charttest::KLinePaneSim
{
protected:
    CDulVolumeGraph* m_pVolume = nullptr;
    // A still market at a fixed time of a day session: prices move only by the test's trades.
    std::string SimOptions() const override { return KLinePaneSim::SimOptions() + " --rate 0 --now 1797386430"; }
    const char* GoodsCode() const override { return "cu2701"; }
    int Period() const override { return 1440; }
    CRect KLineRect() const override { return CRect(0, 300, 600, 120); }
    void AddGraphs() override
    {
        m_pVolume = new CDulVolumeGraph(CRect(0, 120, 600, 0), m_pPane);
        m_pPane->m_arGraphs.Add(m_pVolume);
    }
    const CPeriodRecord& NewestHeld() const { return m_pVolume->m_pRecords[m_pVolume->m_iCurrentScreenDataCount - 1]; }

    // The chart drawn whole into a picture: the pixels of the rising (sell) and
    // falling (buy) colours in the lower two thirds of the plot, left of the
    // newest bar and within it.
    struct Blocks
    {
        int nOlderRise = 0, nOlderFall = 0, nNewestRise = 0, nNewestFall = 0;
    };
    Blocks DrawnBlocks()
    {
        CRect client;
        m_pPane->GetClientRect(&client);
        CDibCanvas canvas(client.Width(), client.Height(), m_pPane->m_crBackground);
        m_pPane->PrepareDC(&canvas.m_dc);
        m_pVolume->Draw(&canvas.m_dc, 0);
        const CRect& plot = m_pVolume->m_rectPlot;
        const float fHalf = m_pVolume->m_fBarWidth / 2;
        const float xNewest = m_pVolume->BarX(m_pVolume->m_iCurrentScreenDataCount - 1);
        CPoint ptLow(plot.left + 1, plot.bottom + 1),
            ptHigh(plot.right, plot.bottom + (plot.top - plot.bottom) * 2 / 3);
        CPoint ptNewestLeft((int)(xNewest - fHalf), 0), ptNewestRight((int)(xNewest + fHalf) + 1, 0);
        canvas.m_dc.LPtoDP(&ptLow);
        canvas.m_dc.LPtoDP(&ptHigh);
        canvas.m_dc.LPtoDP(&ptNewestLeft);
        canvas.m_dc.LPtoDP(&ptNewestRight);
        const CRect older(ptLow.x, ptHigh.y, ptNewestLeft.x - 1, ptLow.y);
        const CRect newest(ptNewestLeft.x, ptHigh.y, std::min<int>(ptNewestRight.x, ptHigh.x), ptLow.y);
        Blocks blocks;
        blocks.nOlderRise = canvas.CountColor(m_pPane->m_crRise, &older);
        blocks.nOlderFall = canvas.CountColor(m_pPane->m_crFall, &older);
        blocks.nNewestRise = canvas.CountColor(m_pPane->m_crRise, &newest);
        blocks.nNewestFall = canvas.CountColor(m_pPane->m_crFall, &newest);
        return blocks;
    }
};
} // namespace

TEST_F(TwoWayVolumeSim, ServerBarsShowNoSplitTheLiveDayBarShowsTheItemsOuterAndInnerVolume)
{
    ASSERT_NO_FATAL_FAILURE(LoadHistory());
    ASSERT_GT(m_pVolume->m_iCurrentScreenDataCount, 20);
    // The server's bars: volumes, but no outer and inner volume.
    for (int i = 0; i < m_pVolume->m_iCurrentScreenDataCount; i++)
    {
        const CPeriodRecord& record = m_pVolume->m_pRecords[i];
        EXPECT_GT(record.m_nVolume, 0) << i;
        EXPECT_EQ(record.m_nOuterVolume, 0) << i;
        EXPECT_EQ(record.m_nInnerVolume, 0) << i;
    }
    m_pPane->m_nCursorBar = m_pVolume->m_iCurrentScreenDataCount - 1;
    CString strText;
    m_pVolume->GetValueText(NULL, &strText);
    EXPECT_STREQ((const char*)strText, "(量0 买量0 卖量 0 )");
    Blocks blocks = DrawnBlocks();
    EXPECT_EQ(blocks.nOlderRise + blocks.nOlderFall + blocks.nNewestRise + blocks.nNewestFall, 0);

    // The live item holds the day's outer and inner volume from the price reply on.
    CGoodsPriceExItem* pItem = GpGoodsPriceManager->FindItem(m_wGoodsId);
    ASSERT_NE(pItem, nullptr);
    EXPECT_GT(pItem->m_PriceItem.m_nOuterVolume, 0);
    EXPECT_GT(pItem->m_PriceItem.m_nInnerVolume, 0);

    // Deals until one makes a new high or low (the server pushes it), then one more
    // deal, which the pane draws with the day bar the high or low refreshed.
    const CGoodsPriceItem start = framelinksim::SimQuote(m_sim, m_wGoodsId);
    bool bNewExtreme = false;
    for (int k = 0; k < 100 && !bNewExtreme; k++)
    {
        Control("trade zhang " + std::to_string(m_wGoodsId) + " 5 1");
        const CGoodsPriceItem now = framelinksim::SimQuote(m_sim, m_wGoodsId);
        bNewExtreme = now.m_nHigh != start.m_nHigh || now.m_nLow != start.m_nLow;
    }
    ASSERT_TRUE(bNewExtreme);
    Control("trade zhang " + std::to_string(m_wGoodsId) + " 1 1");
    const CGoodsPriceItem last = framelinksim::SimQuote(m_sim, m_wGoodsId);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&]
        {
            return pItem->m_PriceItem.m_Tick.m_time == last.m_Tick.m_time &&
                   pItem->m_PriceItem.m_Tick.m_nVolume == last.m_Tick.m_nVolume &&
                   NewestHeld().m_nVolume == last.m_Tick.m_nVolume;
        },
        8000))
        << "the chart did not take the last deal";
    WindowTest::DrainMessages();
    // The item's split is the simulator's, made from its deals.
    EXPECT_EQ(pItem->m_PriceItem.m_nOuterVolume, last.m_nOuterVolume);
    EXPECT_EQ(pItem->m_PriceItem.m_nInnerVolume, last.m_nInnerVolume);

    // The chart's newest bar is the cache's live day bar: the split the item had at
    // the new high or low (the last deal has come since).
    const CPeriodRecord* pLive = (const CPeriodRecord*)GpGraphDataMgr->GetLastRecord(NULL, m_wGoodsId, 1440);
    ASSERT_NE(pLive, nullptr);
    const CPeriodRecord& newest = NewestHeld();
    EXPECT_EQ(newest.m_nOuterVolume, pLive->m_nOuterVolume);
    EXPECT_EQ(newest.m_nInnerVolume, pLive->m_nInnerVolume);
    EXPECT_GE(newest.m_nOuterVolume, start.m_nOuterVolume);
    EXPECT_LE(newest.m_nOuterVolume, last.m_nOuterVolume);
    EXPECT_GE(newest.m_nInnerVolume, start.m_nInnerVolume);
    EXPECT_LE(newest.m_nInnerVolume, last.m_nInnerVolume);
    EXPECT_GT(newest.m_nOuterVolume + newest.m_nInnerVolume, start.m_nOuterVolume + start.m_nInnerVolume);
    EXPECT_LT(newest.m_nOuterVolume + newest.m_nInnerVolume, last.m_nOuterVolume + last.m_nInnerVolume);
    m_pPane->m_nCursorBar = m_pVolume->m_iCurrentScreenDataCount - 1;
    m_pVolume->GetValueText(NULL, &strText);
    CString strExpected;
    strExpected.Format("(量%d 买量%d 卖量 %d )", newest.m_nOuterVolume + newest.m_nInnerVolume, newest.m_nOuterVolume,
                       newest.m_nInnerVolume);
    EXPECT_STREQ((const char*)strText, (const char*)strExpected);

    // Drawn: the newest bar's buy and sell blocks, nothing for the server's bars.
    blocks = DrawnBlocks();
    EXPECT_GT(blocks.nNewestFall, 20);
    EXPECT_GT(blocks.nNewestRise, 5);
    EXPECT_EQ(blocks.nOlderRise + blocks.nOlderFall, 0);
}
