#pragma once
// A chart pane in the main frame's page against the information simulator,
// its first graph a K-line of 600042 at one-minute bars (a fixture may choose
// other goods and period); a fixture adds its other graphs below it before the
// pane is placed.
#include "FrameLinkSimFixture.h"

#include "ChartTestSupport.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"
#include "HisDataTestSupport.h"
#include "KChart.h"
#include "PeriodRecord.h"

#include <string>

namespace charttest
{
class KLinePaneSim : public framelinksim::FrameLinkSimTest
{
protected:
    static const int PERIOD = 1;
    CGraphPane* m_pPane = nullptr;
    CKChart* m_pKLine = nullptr;
    WORD m_wGoodsId = 0;

    // The graphs under the K-line, and the K-line's rectangle.
    virtual void AddGraphs() {}
    virtual const char* GoodsCode() const { return "600042"; }
    virtual int Period() const { return PERIOD; }
    virtual CRect KLineRect() const { return CRect(0, 300, 600, 0); }

    void SetUp() override
    {
        FrameLinkSimTest::SetUp();
        if (HasFatalFailure())
            return;
        m_wGoodsId = GoodsOf(GoodsCode());
        ASSERT_NE(0, m_wGoodsId);
        m_pPane = new CGraphPane;
        m_pPane->m_nPeriod = Period();
        m_pPane->m_wGoodsId = m_wGoodsId;
        m_pKLine = new CKChart(KLineRect(), m_pPane);
        m_pPane->m_arGraphs.Add(m_pKLine);
        AddGraphs();
        if (HasFatalFailure())
            return;
        CPage* pPage = m_pFrame->GetPage();
        ASSERT_TRUE(::IsWindow(pPage->GetSafeHwnd()));
        pPage->ResetLayout(1, PAGE_MAX_CHILDREN, PAGE_MAX_PANES, 1, 1, TRUE);
        ASSERT_TRUE(pPage->ReplaceViewAndSize(0, 0, m_pPane, WS_CHILD | WS_VISIBLE));
        ASSERT_TRUE(WaitForSim("registered zhang", "OK " + std::to_string(m_wGoodsId)));
        ASSERT_NE(nullptr, GpGoodsPriceManager->FindItem(m_wGoodsId));
        m_pFrame->UpdateWindow();
        WindowTest::DrainMessages();
        // The program's main window, as the application makes it (the page hands
        // pushed records to its panes only then).
        m_pApp->m_pMainWnd = m_pFrame;
    }
    void TearDown() override
    {
        // Not the main window when it goes: its end would post the program's quit.
        if (m_pApp != nullptr)
            m_pApp->m_pMainWnd = nullptr;
        FrameLinkSimTest::TearDown();
    }
    // The server's history of the goods in the cache, the pane painted over it.
    void LoadHistory()
    {
        hisdatatest::Ask(*GpGraphDataMgr, m_wGoodsId, Period(), 50, m_pPane);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pPane->GetPendingHisRequests().empty(); }, 8000));
        m_pPane->Invalidate(FALSE);
        m_pPane->UpdateWindow();
        WindowTest::DrainMessages();
        ASSERT_GT(m_pKLine->m_iCurrentScreenDataCount, 0);
    }
    INT32 NewestTime() const
    {
        return m_pKLine->m_iCurrentScreenDataCount > 0 ? m_pKLine->m_pRecords[m_pKLine->m_iCurrentScreenDataCount - 1].m_time : 0;
    }
    // One deal of the goods a minute after the last: it opens a bar. Waits
    // until the K-line holds it.
    void PushDealOpeningABar()
    {
        const INT32 nOldNewest = NewestTime();
        Control("rate 0");
        Control("trade zhang " + std::to_string(m_wGoodsId) + " 1 60");
        ASSERT_TRUE(testsupport::PumpUntil([&] { return NewestTime() > nOldNewest; }, 8000))
            << "the K-line took no new bar; records " << m_pKLine->m_iCurrentScreenDataCount;
        WindowTest::DrainMessages();
    }
};
} // namespace charttest
