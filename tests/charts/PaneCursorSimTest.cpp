// The chart pane's cursor against the information simulator: with the cursor
// on the newest bar of a K-line and the bar-data window open, a deal the
// server pushes that opens a new bar moves both to that bar.
#include "KLinePaneSimFixture.h"

#include "BarDataWnd.h"

namespace
{
class PaneCursorPushSim : public charttest::KLinePaneSim
{
};
} // namespace

TEST_F(PaneCursorPushSim, ADealOpeningABarMovesTheCursorAndTheBarDataWindow)
{
    LoadHistory();
    if (HasFatalFailure())
        return;
    // The cursor on the newest bar, the bar-data window open.
    m_pPane->ToggleCursor();
    WindowTest::DrainMessages();
    ASSERT_EQ(1, m_pPane->m_nMouseMode);
    CBarDataWnd* pWnd = (CBarDataWnd*)m_pPane->m_pBarDataWnd;
    ASSERT_NE(nullptr, pWnd);
    ASSERT_EQ(m_pKLine->m_nLastIndex - m_pKLine->m_nFirstIndex, m_pPane->m_nCursorBar);
    const CString strOldTime = pWnd->GetGrid()->GetItemText(0, 1);
    ASSERT_FALSE(strOldTime.IsEmpty());

    PushDealOpeningABar();
    if (HasFatalFailure())
        return;
    // The cursor stands on the new newest bar, and the window shows it.
    EXPECT_EQ(1, m_pPane->m_nMouseMode);
    EXPECT_EQ(m_pKLine->m_nLastIndex - m_pKLine->m_nFirstIndex, m_pPane->m_nCursorBar);
    ASSERT_EQ(pWnd, m_pPane->m_pBarDataWnd);
    const CString strNewTime = pWnd->GetGrid()->GetItemText(0, 1);
    EXPECT_STRNE(strOldTime, strNewTime);
    const CPeriodRecord& newest = m_pKLine->m_pRecords[m_pKLine->m_iCurrentScreenDataCount - 1];
    CString strClose;
    const int nDecimals = m_pKLine->GetDecimals();
    strClose.Format("%.*f", nDecimals, newest.m_nClose / (double)Gf_PowerOfTen(nDecimals));
    EXPECT_STREQ(strClose, pWnd->GetGrid()->GetItemText(4, 1));
    m_pPane->HideCursor(TRUE);
}
