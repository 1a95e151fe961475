// The chart pane's cursor against the information simulator: with the cursor
// on the newest bar of a K-line and the bar-data window open, a deal the
// server pushes that opens a new bar moves both to that bar.
#include "FrameLinkSimFixture.h"

#include "BarDataWnd.h"
#include "ChartTestSupport.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"
#include "HisDataTestSupport.h"
#include "KChart.h"
#include "PeriodRecord.h"

#include <string>

namespace
{
using namespace framelinksim;

const int PERIOD = 1;

class PaneCursorPushSim : public FrameLinkSimTest
{
protected:
    CGraphPane* m_pPane = nullptr;
    CKChart* m_pKLine = nullptr;
    WORD m_wGoodsId = 0;

    void SetUp() override
    {
        FrameLinkSimTest::SetUp();
        if (HasFatalFailure())
            return;
        m_wGoodsId = GoodsOf("600042");
        ASSERT_NE(0, m_wGoodsId);
        m_pPane = new CGraphPane;
        m_pPane->m_nPeriod = PERIOD;
        m_pPane->m_wGoodsId = m_wGoodsId;
        m_pKLine = new CKChart(CRect(0, 300, 600, 0), m_pPane);
        m_pPane->m_arGraphs.Add(m_pKLine);
        CPage* pPage = m_pFrame->GetPage();
        ASSERT_TRUE(::IsWindow(pPage->GetSafeHwnd()));
        pPage->ResetLayout(1, PAGE_MAX_CHILDREN, PAGE_MAX_PANES, 1, 1, TRUE);
        ASSERT_TRUE(pPage->ReplaceViewAndSize(0, 0, m_pPane, WS_CHILD | WS_VISIBLE));
        ASSERT_TRUE(WaitForSim("registered zhang", "OK " + std::to_string(m_wGoodsId)));
        ASSERT_NE(nullptr, GpGoodsPriceManager->FindItem(m_wGoodsId));
        m_pFrame->UpdateWindow();
        WindowTest::DrainMessages();
        m_pApp->m_pMainWnd = m_pFrame;
    }
    void TearDown() override
    {
        if (m_pApp != nullptr)
            m_pApp->m_pMainWnd = nullptr;
        FrameLinkSimTest::TearDown();
    }
    INT32 NewestTime() const
    {
        return m_pKLine->m_nRecordCount > 0 ? m_pKLine->m_pRecords[m_pKLine->m_nRecordCount - 1].m_time : 0;
    }
};
} // namespace

TEST_F(PaneCursorPushSim, ADealOpeningABarMovesTheCursorAndTheBarDataWindow)
{
    hisdatatest::Ask(*GpGraphDataMgr, m_wGoodsId, PERIOD, 50, m_pPane);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pPane->GetPendingHisRequests().empty(); }, 8000));
    m_pPane->Invalidate(FALSE);
    m_pPane->UpdateWindow();
    WindowTest::DrainMessages();
    ASSERT_GT(m_pKLine->m_nRecordCount, 0);

    // The cursor on the newest bar, the bar-data window open.
    m_pPane->ToggleCursor();
    WindowTest::DrainMessages();
    ASSERT_EQ(1, m_pPane->m_nMouseMode);
    CBarDataWnd* pWnd = (CBarDataWnd*)m_pPane->m_pBarDataWnd;
    ASSERT_NE(nullptr, pWnd);
    ASSERT_EQ(m_pKLine->m_nLastIndex - m_pKLine->m_nFirstIndex, m_pPane->m_nCursorBar);
    const INT32 nOldNewest = NewestTime();
    const CString strOldTime = pWnd->GetGrid()->GetItemText(0, 1);
    ASSERT_FALSE(strOldTime.IsEmpty());

    // One deal a minute later: a new bar.
    Control("rate 0");
    Control("trade zhang " + std::to_string(m_wGoodsId) + " 1 60");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return NewestTime() > nOldNewest; }, 8000))
        << "the K-line took no new bar; records " << m_pKLine->m_nRecordCount;
    WindowTest::DrainMessages();
    // The cursor stands on the new newest bar, and the window shows it.
    EXPECT_EQ(1, m_pPane->m_nMouseMode);
    EXPECT_EQ(m_pKLine->m_nLastIndex - m_pKLine->m_nFirstIndex, m_pPane->m_nCursorBar);
    ASSERT_EQ(pWnd, m_pPane->m_pBarDataWnd);
    const CString strNewTime = pWnd->GetGrid()->GetItemText(0, 1);
    EXPECT_STRNE(strOldTime, strNewTime);
    const CPeriodRecord& newest = m_pKLine->m_pRecords[m_pKLine->m_nRecordCount - 1];
    CString strClose;
    const int nDecimals = m_pKLine->GetDecimals();
    strClose.Format("%.*f", nDecimals, newest.m_nClose / (double)Gf_PowerOfTen(nDecimals));
    EXPECT_STREQ(strClose, pWnd->GetGrid()->GetItemText(4, 1));
    m_pPane->HideCursor(TRUE);
}
