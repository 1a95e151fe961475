// The news text window's playback: the settings read and written, the timers
// (driven by sending WM_TIMER, their periods asked of the timer source), the
// steps to the pane, line scroll over a long text, and the settings dialog.
#include "NewsTextSupport.h"

#include "ModalAnswerer.h"
#include "TimerSource.h"

using namespace newstest;

namespace
{
class NewsPlaybackTest : public NewsTextFixture
{
protected:
    // Records the periods asked for and gives the real ones: the tests step the
    // playback by sending WM_TIMER themselves, and a shortened period would also
    // cut the request library's reply time-out (20 s) that the text fetch waits
    // for, so that a slow reply showed the busy-network text instead of the news.
    CScaledTimerSource m_timers{1};
    std::unique_ptr<CTimerSourceScope> m_timerScope;

    void SetUp() override
    {
        NewsTextFixture::SetUp();
        m_timerScope.reset(new CTimerSourceScope(&m_timers));
    }
    void TearDown() override
    {
        NewsTextFixture::TearDown();
        m_timerScope.reset();
    }
    void Tick(UINT nTimer) { Dlg()->SendMessage(WM_TIMER, nTimer, 0); }
    int Selection() { return m_pPane->GetTitleList().GetCurSel(); }
    void Reopen(int nIndex)
    {
        if (IsOpen())
        {
            Command(ID_NEWSTEXT_CLOSE);
            PumpProgram();
        }
        Open(nIndex);
        ASSERT_TRUE(IsOpen());
    }
};

// The settings dialog worked as a user would: radios clicked, edits typed, OK.
struct DialogWork
{
    std::vector<UINT> radios;
    const char* pszCircleTime;
    const char* pszLineTime;
    const char* pszNewsNum;
    int nOkPresses; // OK pressed this often (a refused OK keeps the dialog)
    CModalRecorder* pRecorder;
};

BOOL WorkCircleDialog(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    const DialogWork* pWork = static_cast<const DialogWork*>(pContext);
    CNewsCircleDlg* pDlg = dynamic_cast<CNewsCircleDlg*>(pDialog);
    if (pDlg == nullptr)
        return FALSE;
    for (UINT nID : pWork->radios)
        pDlg->GetDlgItem(nID)->SendMessage(BM_CLICK);
    if (pWork->pszCircleTime != nullptr)
        pDlg->SetDlgItemText(IDC_NEWSCIRCLE_TIME, pWork->pszCircleTime);
    if (pWork->pszLineTime != nullptr)
        pDlg->SetDlgItemText(IDC_NEWSCIRCLE_LINE_TIME, pWork->pszLineTime);
    if (pWork->pszNewsNum != nullptr)
        pDlg->SetDlgItemText(IDC_NEWSCIRCLE_NUM, pWork->pszNewsNum);
    // A refused OK says so in a box and keeps the dialog.
    const size_t nBoxes = pWork->pRecorder->m_boxes.size();
    for (int i = 0; i < pWork->nOkPresses; i++)
        pDlg->SendMessage(WM_COMMAND, IDOK);
    *pnResult = pWork->pRecorder->m_boxes.size() > nBoxes ? IDCANCEL : IDOK;
    return TRUE;
}

TEST_F(NewsPlaybackTest, SettingsReadWithDefaultsAndHeldToTheirRanges)
{
    AddTitles(2);
    Open(0);
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(0, Dlg()->m_bCircle);
    EXPECT_EQ(1, Dlg()->m_bDownDirect);
    EXPECT_EQ(15, Dlg()->m_nCircleTime);
    EXPECT_EQ(1, Dlg()->m_bTopToBottom);
    EXPECT_EQ(0, Dlg()->m_bLineScroll);
    EXPECT_EQ(2, Dlg()->m_nLineScrollTime);
    EXPECT_EQ(1, Dlg()->m_bCircleAll);
    EXPECT_EQ(200, Dlg()->m_nCircleNewsNum);
    EXPECT_EQ(1, Dlg()->m_bVScroll);
    EXPECT_EQ(0u, Dlg()->GetRunningTimer());
    const struct
    {
        const char* pszCircleTime;
        const char* pszLineTime;
        const char* pszNewsNum;
        int nCircleTime, nLineTime, nNewsNum;
    } cases[] = {{"0", "0", "0", 3, 1, 2},
                 {"abc", "x", "", 3, 1, 2},
                 {"99999", "501", "5001", 5000, 500, 5000},
                 {"7", "3", "9", 7, 3, 9}};
    for (const auto& c : cases)
    {
        WriteIni("NewsCircle", "CircleTime", c.pszCircleTime);
        WriteIni("NewsCircle", "LineScrollTime", c.pszLineTime);
        WriteIni("NewsCircle", "CircleNewsNum", c.pszNewsNum);
        Dlg()->LoadCircleSettings();
        EXPECT_EQ(c.nCircleTime, Dlg()->m_nCircleTime) << c.pszCircleTime;
        EXPECT_EQ(c.nLineTime, Dlg()->m_nLineScrollTime) << c.pszLineTime;
        EXPECT_EQ(c.nNewsNum, Dlg()->m_nCircleNewsNum) << c.pszNewsNum;
    }
    // A clamped value never runs a 0 ms timer.
    WriteIni("NewsCircle", "CircleTime", "0");
    WriteIni("NewsCircle", "IsSet", "1");
    Reopen(0);
    EXPECT_EQ(NEWSTEXT_TITLE_TIMER, Dlg()->GetRunningTimer());
    EXPECT_EQ(3000u, Dlg()->GetRunningPeriod());
    EXPECT_EQ(3000u, m_timers.LastPeriod("NewsCircle"));
}

TEST_F(NewsPlaybackTest, DownwardOverTheWholeListWraps)
{
    AddTitles(4);
    WriteIni("NewsCircle", "IsSet", "1");
    Open(0);
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(NEWSTEXT_TITLE_TIMER, Dlg()->GetRunningTimer());
    EXPECT_EQ(15000u, Dlg()->GetRunningPeriod());
    for (int nExpected : {1, 2, 3, 0, 1})
    {
        Tick(NEWSTEXT_TITLE_TIMER);
        EXPECT_EQ(nExpected, Selection());
        EXPECT_EQ("title" + std::to_string(nExpected + 1), (LPCTSTR)Dlg()->m_strTitle);
    }
    // The line timer does nothing without line scroll.
    Tick(NEWSTEXT_LINE_TIMER);
    EXPECT_EQ(1, Selection());
}

TEST_F(NewsPlaybackTest, UpwardWithAndWithoutWrap)
{
    AddTitles(4);
    WriteIni("NewsCircle", "IsSet", "1");
    WriteIni("NewsCircle", "IsDownDirect", "0");
    WriteIni("NewsCircle", "IsTopToBottom", "0");
    Open(2);
    ASSERT_TRUE(IsOpen());
    for (int nExpected : {1, 0, 0, 0})
    {
        Tick(NEWSTEXT_TITLE_TIMER);
        EXPECT_EQ(nExpected, Selection());
        // Standing still at the top, the timer goes on.
        EXPECT_EQ(NEWSTEXT_TITLE_TIMER, Dlg()->GetRunningTimer());
    }
    WriteIni("NewsCircle", "IsTopToBottom", "1");
    Reopen(0);
    Tick(NEWSTEXT_TITLE_TIMER);
    EXPECT_EQ(3, Selection());
}

TEST_F(NewsPlaybackTest, OnlyTheFirstTitles)
{
    AddTitles(8);
    WriteIni("NewsCircle", "IsSet", "1");
    WriteIni("NewsCircle", "IsCircleAll", "0");
    WriteIni("NewsCircle", "CircleNewsNum", "5");
    Open(2);
    ASSERT_TRUE(IsOpen());
    for (int nExpected : {3, 4, 0, 1})
    {
        Tick(NEWSTEXT_TITLE_TIMER);
        EXPECT_EQ(nExpected, Selection());
    }
    // A limit above the list's count counts the list.
    WriteIni("NewsCircle", "CircleNewsNum", "50");
    Reopen(6);
    Tick(NEWSTEXT_TITLE_TIMER);
    EXPECT_EQ(7, Selection());
    Tick(NEWSTEXT_TITLE_TIMER);
    EXPECT_EQ(0, Selection());
}

TEST_F(NewsPlaybackTest, LineScrollOverAThreeScreenText)
{
    AddTitle(2);
    AddTitle(1, 1, 1, "screens");
    WriteIni("NewsCircle", "IsSet", "1");
    WriteIni("NewsCircle", "IsSetLineScroll", "1");
    Open(0);
    ASSERT_TRUE(IsOpen());
    Dlg()->MoveWindow(100, 100, 500, 300);
    Dlg()->ShowText();
    EXPECT_EQ(NEWSTEXT_LINE_TIMER, Dlg()->GetRunningTimer());
    EXPECT_EQ(2000u, Dlg()->GetRunningPeriod());
    EXPECT_EQ(2000u, m_timers.LastPeriod("NewsLineScroll"));
    CWnd* pBox = Dlg()->GetDlgItem(IDC_NEWSTEXT_TEXT);
    const int nLimit = pBox->GetScrollLimit(SB_VERT);
    ASSERT_GT(nLimit, 20) << "three screens: " << BoxText().size() << " bytes";
    // One line per tick until the end shows.
    for (int i = 1; i <= nLimit; i++)
    {
        Tick(NEWSTEXT_LINE_TIMER);
        ASSERT_EQ(i, pBox->GetScrollPos(SB_VERT));
        ASSERT_EQ(NEWSTEXT_LINE_TIMER, Dlg()->GetRunningTimer());
    }
    EXPECT_EQ(0, Selection());
    // At the end: the title timer waits, then the next title and the line timer again.
    Tick(NEWSTEXT_LINE_TIMER);
    EXPECT_EQ(NEWSTEXT_TITLE_TIMER, Dlg()->GetRunningTimer());
    EXPECT_EQ(15000u, Dlg()->GetRunningPeriod());
    EXPECT_EQ(0, Selection());
    Tick(NEWSTEXT_TITLE_TIMER);
    EXPECT_EQ(NEWSTEXT_LINE_TIMER, Dlg()->GetRunningTimer());
    EXPECT_EQ(1, Selection());
    EXPECT_EQ(0, pBox->GetScrollPos(SB_VERT)) << "the next title starts at its top";
}

TEST_F(NewsPlaybackTest, APeriodChangeWhilePlayingWaitsForTheNextStart)
{
    AddTitles(3);
    WriteIni("NewsCircle", "IsSet", "1");
    Open(0);
    ASSERT_TRUE(IsOpen());
    DialogWork work{{}, "5", nullptr, nullptr, 1, &m_recorder};
    m_recorder.m_pfnDialog = WorkCircleDialog;
    m_recorder.m_pDialogContext = &work;
    Command(ID_NEWSTEXT_CIRCLE_SETTINGS);
    EXPECT_EQ(5, Dlg()->m_nCircleTime);
    EXPECT_EQ("5", ReadIni("NewsCircle", "CircleTime"));
    EXPECT_EQ(15000u, Dlg()->GetRunningPeriod());
    Reopen(0);
    EXPECT_EQ(5000u, Dlg()->GetRunningPeriod());
    m_recorder.m_pfnDialog = nullptr;
}

TEST_F(NewsPlaybackTest, StartingStoppingAndReopening)
{
    AddTitles(3);
    Open(0);
    ASSERT_TRUE(IsOpen());
    // 21139 while off: the message only.
    m_recorder.m_boxes.clear();
    Command(ID_NEWSTEXT_CIRCLE_CANCEL);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("您已经取消了新闻的循环播报.", (LPCTSTR)m_recorder.m_boxes[0].m_strText);
    // OK in the dialog starts it and writes IsSet.
    DialogWork work{{IDC_NEWSCIRCLE_LINE}, nullptr, "4", nullptr, 1, &m_recorder};
    m_recorder.m_pfnDialog = WorkCircleDialog;
    m_recorder.m_pDialogContext = &work;
    Command(ID_NEWSTEXT_CIRCLE_SETTINGS);
    EXPECT_EQ(1, Dlg()->m_bCircle);
    EXPECT_EQ(NEWSTEXT_LINE_TIMER, Dlg()->GetRunningTimer());
    EXPECT_EQ(4000u, Dlg()->GetRunningPeriod());
    EXPECT_EQ("1", ReadIni("NewsCircle", "IsSet"));
    EXPECT_EQ("1", ReadIni("NewsCircle", "IsSetLineScroll"));
    m_recorder.m_pfnDialog = nullptr;
    // Ctrl with Yes, close, reopen: it plays again.
    m_recorder.m_boxAnswers = {IDYES};
    PressKey(Dlg()->GetDlgItem(IDC_NEWSTEXT_TEXT)->GetSafeHwnd(), VK_CONTROL);
    EXPECT_EQ(0u, Dlg()->GetRunningTimer());
    Reopen(0);
    EXPECT_EQ(1, Dlg()->m_bCircle);
    EXPECT_EQ(NEWSTEXT_LINE_TIMER, Dlg()->GetRunningTimer());
    // Closing stops the timers and keeps the file.
    Command(ID_NEWSTEXT_CLOSE);
    EXPECT_EQ(0u, Dlg()->GetRunningTimer());
    PumpProgram();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ("1", ReadIni("NewsCircle", "IsSet"));
    // 21139, close, reopen: it stays off.
    Reopen(0);
    Command(ID_NEWSTEXT_CIRCLE_CANCEL);
    EXPECT_EQ(0, Dlg()->m_bCircle);
    EXPECT_EQ(0u, Dlg()->GetRunningTimer());
    EXPECT_EQ("0", ReadIni("NewsCircle", "IsSet"));
    Reopen(0);
    EXPECT_EQ(0, Dlg()->m_bCircle);
    EXPECT_EQ(0u, Dlg()->GetRunningTimer());
}

TEST_F(NewsPlaybackTest, TheDialogsRadiosAndRanges)
{
    AddTitles(1);
    Open(0);
    ASSERT_TRUE(IsOpen());
    struct Case
    {
        std::vector<UINT> radios;
        int bDownDirect, bTopToBottom, bLineScroll, bCircleAll;
    };
    const Case cases[] = {
        {{IDC_NEWSCIRCLE_UP_STOP, IDC_NEWSCIRCLE_FIRST}, 0, 0, 0, 0},
        {{IDC_NEWSCIRCLE_UP_WRAP, IDC_NEWSCIRCLE_LINE}, 0, 1, 1, 0},
        {{IDC_NEWSCIRCLE_DOWN, IDC_NEWSCIRCLE_NO_LINE, IDC_NEWSCIRCLE_ALL}, 1, 1, 0, 1},
    };
    m_recorder.m_pfnDialog = WorkCircleDialog;
    for (const Case& c : cases)
    {
        DialogWork work{c.radios, nullptr, nullptr, nullptr, 1, &m_recorder};
        m_recorder.m_pDialogContext = &work;
        Dlg()->m_bCircle = 1; // keeps the timers out of it
        Command(ID_NEWSTEXT_CIRCLE_SETTINGS);
        EXPECT_EQ(c.bDownDirect, Dlg()->m_bDownDirect);
        EXPECT_EQ(c.bTopToBottom, Dlg()->m_bTopToBottom);
        EXPECT_EQ(c.bLineScroll, Dlg()->m_bLineScroll);
        EXPECT_EQ(c.bCircleAll, Dlg()->m_bCircleAll);
        EXPECT_EQ(std::to_string(c.bDownDirect), ReadIni("NewsCircle", "IsDownDirect"));
    }
    // The dialog opens on the current choice.
    CNewsCircleDlg dlg(0, 0, 15, 1, 2, 0, 200, Dlg());
    m_recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*) -> BOOL
    {
        CNewsCircleDlg* p = static_cast<CNewsCircleDlg*>(pDialog);
        EXPECT_EQ(BST_CHECKED, p->IsDlgButtonChecked(IDC_NEWSCIRCLE_UP_STOP));
        EXPECT_EQ(BST_CHECKED, p->IsDlgButtonChecked(IDC_NEWSCIRCLE_LINE));
        EXPECT_EQ(BST_CHECKED, p->IsDlgButtonChecked(IDC_NEWSCIRCLE_FIRST));
        *pnResult = IDCANCEL;
        return TRUE;
    };
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    // Out of range: the range message, the dialog stays, nothing is taken.
    const struct
    {
        const char* pszCircle;
        const char* pszLine;
        const char* pszNum;
    } refused[] = {{"2", "2", "200"},    {"5001", "2", "200"}, {"15", "0", "200"},
                   {"15", "501", "200"}, {"15", "2", "1"},     {"15", "2", "5001"}};
    m_recorder.m_pfnDialog = WorkCircleDialog;
    for (const auto& r : refused)
    {
        DialogWork work{{}, r.pszCircle, r.pszLine, r.pszNum, 1, &m_recorder};
        m_recorder.m_pDialogContext = &work;
        m_recorder.m_boxes.clear();
        Dlg()->m_nCircleTime = 15;
        Dlg()->m_nLineScrollTime = 2;
        Dlg()->m_nCircleNewsNum = 200;
        WriteIni("NewsCircle", "CircleTime", "15");
        Command(ID_NEWSTEXT_CIRCLE_SETTINGS);
        EXPECT_FALSE(m_recorder.m_boxes.empty()) << r.pszCircle << " " << r.pszLine << " " << r.pszNum;
        EXPECT_EQ(15, Dlg()->m_nCircleTime);
        EXPECT_EQ(2, Dlg()->m_nLineScrollTime);
        EXPECT_EQ(200, Dlg()->m_nCircleNewsNum);
    }
    m_recorder.m_pfnDialog = nullptr;
}
} // namespace
