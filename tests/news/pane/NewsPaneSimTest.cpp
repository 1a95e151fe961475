// The news pane against the information simulator: fresh queries in the
// synchronous and the asynchronous transfer mode, page down near the end of
// the list, the continuation that fills a screen, an empty result, a lost
// reply, and two panes read as a page file reads them whose requeries go out
// one after the other in asynchronous mode.
#include "NewsSimSupport.h"

#include "AppMode.h"
#include "FrameMessages.h"
#include "GlobalObjects.h"
#include "LanguageScope.h"
#include "MemFile.h"
#include "Archive.h"
#include "MessagePump.h"
#include "NewsIds.h"
#include "NewsManager.h"
#include "NewsPane.h"
#include "NewsPush.h"
#include "QuietFrameService.h"
#include "ShellSettings.h"

#include "WinApp.h"
#include "Wnd.h"

#include <memory>
#include <string>
#include <vector>

using namespace newstest;

namespace
{
// The program's main window as the news panes see it: after an asynchronous
// answer it lays every news pane out again, as the main frame does.
class CPanesHost : public CWnd
{
public:
    int m_nRelayouts = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_FRAME_RESIZENEWSPANES)
        {
            m_nRelayouts++;
            for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h != NULL; h = ::GetWindow(h, GW_HWNDNEXT))
            {
                CNewsPane* pPane = dynamic_cast<CNewsPane*>(CWnd::FromHandlePermanent(h));
                if (pPane == nullptr)
                    continue;
                CRect rect;
                pPane->GetWindowRect(&rect);
                pPane->SendMessage(WM_SIZE, SIZE_MAXSHOW, MAKELPARAM(rect.Width(), rect.Height()));
            }
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The frame's news menu (entry 0: all news) and its status bar.
class CNewsFrameService : public CAllNewsFrameService
{
public:
    std::vector<std::string> m_status;
    void SetStatusBarText(LPCTSTR lpszText) override { m_status.push_back(lpszText != NULL ? lpszText : ""); }
};

int s_nBeeps = 0;
void CountBeep()
{
    s_nBeeps++;
}

const UINT ID_ALL_NEWS = 19999;

class NewsPaneSimTest : public NewsSimFixture
{
protected:
    std::unique_ptr<testsupport::LanguageScope> m_language;
    CPanesHost m_host;
    CWinApp* m_pApp = nullptr;
    std::vector<CNewsPane*> m_panes;
    char m_szOldIni[sizeof(g_szUserIniFile)];
    CNewsFrameService m_frameService;
    CPaneFrameService* m_pOldService = nullptr;
    PFN_NEWS_BEEP m_pfnOldBeep = nullptr;

    void SetUp() override
    {
        NewsSimFixture::SetUp();
        if (HasFatalFailure())
            return;
        memcpy(m_szOldIni, g_szUserIniFile, sizeof(m_szOldIni));
        const std::string strIni = m_user->PathOf("Quovex.ini");
        strncpy(g_szUserIniFile, strIni.c_str(), sizeof(g_szUserIniFile) - 1);
        GpNewsMgr = &Manager();
        m_language.reset(new testsupport::LanguageScope);
        ASSERT_TRUE(m_language->Loaded());
        if (AfxGetApp() == nullptr)
            m_pApp = new CWinApp("新闻窗格联机测试");
        ASSERT_TRUE(m_host.CreateEx(0, NULL, "news host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 860,
                                    520, NULL, NULL));
        AfxGetApp()->m_pMainWnd = &m_host;
        m_pOldService = GpPaneFrameService;
        GpPaneFrameService = &m_frameService;
        m_pfnOldBeep = Gf_SetNewsBeep(CountBeep);
        s_nBeeps = 0;
        // A run's first restored pane may ask at once.
        g_bAsyncRequeryFree = TRUE;
        g_nAsyncRequeries = 0;
        Gf_SetAppMode(APPMODE_ONLINE);
    }
    void TearDown() override
    {
        for (CNewsPane* p : m_panes)
            if (p->GetSafeHwnd() != NULL)
                p->DestroyWindow(); // a view deletes itself
        m_panes.clear();
        DrainMessages();
        Gf_SetNewsBeep(m_pfnOldBeep);
        GpPaneFrameService = m_pOldService;
        if (AfxGetApp() != nullptr)
            AfxGetApp()->m_pMainWnd = nullptr;
        if (m_host.GetSafeHwnd() != NULL)
            m_host.DestroyWindow();
        Gf_SetAppMode(APPMODE_NOT_LOGGED_IN);
        m_language.reset();
        delete m_pApp;
        m_pApp = nullptr;
        GpNewsMgr = NULL;
        memcpy(g_szUserIniFile, m_szOldIni, sizeof(m_szOldIni));
        NewsSimFixture::TearDown();
    }

    // A pane object (made here or read from a stream) gets its window in the host.
    CNewsPane* Place(CNewsPane* pPane, const CRect& rect)
    {
        if (!pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, rect, &m_host, 7000 + (UINT)m_panes.size(), NULL))
            return nullptr;
        m_panes.push_back(pPane);
        return pPane;
    }
    CNewsPane* MakePane(const CRect& rect = CRect(0, 0, 420, 300)) { return Place(new CNewsPane, rect); }

    void SetTransferMode(const char* pszMode) { ASSERT_TRUE(Gf_WriteUserString("TransferModel", "NewsTitle", pszMode)); }

    // Titles added to a day of the simulator.
    void AddSimTitles(INT32 nDay, int nCount)
    {
        for (int i = 0; i < nCount; i++)
        {
            const std::string strAnswer = m_sim.Control("news-add day=" + std::to_string(nDay) + " time=" +
                                                        std::to_string(90000 + i) + " type=GN title=added" +
                                                        std::to_string(i));
            ASSERT_EQ(0, strAnswer.compare(0, 3, "OK ")) << strAnswer;
        }
    }

    // The record of item nIndex of the pane's list.
    static const NewsTitleRecord* RecordAt(CNewsPane* pPane, int nIndex)
    {
        char szTitle[256] = "";
        return pPane->GetNewsCache()->GetTitle((DWORD)pPane->GetTitleList().GetItemData(nIndex), szTitle,
                                               sizeof(szTitle));
    }
    static INT32 DayAt(CNewsPane* pPane, int nIndex)
    {
        const NewsTitleRecord* pRecord = RecordAt(pPane, nIndex);
        return pRecord != nullptr ? pRecord->daydate : 0;
    }
    // How many items of the list are of the day.
    static int ItemsOfDay(CNewsPane* pPane, INT32 nDay)
    {
        int n = 0;
        for (int i = 0; i < pPane->GetTitleList().GetCount(); i++)
            if (DayAt(pPane, i) == nDay)
                n++;
        return n;
    }

    // The list shows the newest title first, down to the oldest.
    static void ExpectNewestFirst(CNewsPane* pPane)
    {
        for (int i = 1; i < pPane->GetTitleList().GetCount(); i++)
        {
            const NewsTitleRecord* pAbove = RecordAt(pPane, i - 1);
            const NewsTitleRecord* pBelow = RecordAt(pPane, i);
            ASSERT_TRUE(pAbove != nullptr && pBelow != nullptr) << i;
            EXPECT_TRUE(pAbove->daydate > pBelow->daydate ||
                        (pAbove->daydate == pBelow->daydate && pAbove->daytime >= pBelow->daytime))
                << i << ": " << pAbove->daydate << " " << pAbove->daytime << " above " << pBelow->daydate << " "
                << pBelow->daytime;
        }
    }

    // Every item has its title's height at the column's width (the items
    // appended later too); the number of items whose height is not the
    // list's first proposal (so not left unmeasured by chance).
    static int ExpectMeasuredAtTheColumn(CNewsPane* pPane)
    {
        CNewsTitleList& list = pPane->GetTitleList();
        const int nWidth = pPane->GetColumnWidth() - Gf_GetNewsTitleRightMargin();
        int nOwn = 0;
        for (int i = 0; i < list.GetCount(); i++)
        {
            const int nHeight = list.MeasureTitle((DWORD)list.GetItemData(i), nWidth);
            EXPECT_EQ(nHeight, list.GetItemHeight(i)) << i;
            nOwn += nHeight != (int)list.SendMessage(LB_GETITEMHEIGHT, (WPARAM)-1) ? 1 : 0;
        }
        return nOwn;
    }

    // A key pressed on the title list, through the message loop.
    void PressOnList(CNewsPane* pPane, UINT nKey)
    {
        pPane->GetTitleList().SetFocus();
        ::PostMessageW(pPane->GetTitleList().GetSafeHwnd(), WM_KEYDOWN, nKey, 1);
        ::PostMessageW(pPane->GetTitleList().GetSafeHwnd(), WM_KEYUP, nKey, 0xC0000001);
        DrainMessages();
    }

    // Two pane objects as the page file reader gets them: read from the
    // stream of two written panes (so their query waits for the first layout).
    void ReadTwoPanes(CNewsPane*& pFirst, CNewsPane*& pSecond)
    {
        CMemFile file;
        {
            std::unique_ptr<CNewsPane> a(new CNewsPane), b(new CNewsPane);
            a->SetRestoredQuery("ALL", "");
            a->SetCaption("全部新闻");
            b->SetRestoredQuery("ALL", "新闻");
            b->SetCaption("新闻标题");
            CArchive ar(&file, CArchive::store);
            ar << a.get() << b.get();
            ar.Close();
        }
        file.SeekToBegin();
        CObject* pA = nullptr;
        CObject* pB = nullptr;
        {
            CArchive ar(&file, CArchive::load);
            ar >> pA >> pB;
            ar.Close();
        }
        pFirst = dynamic_cast<CNewsPane*>(pA);
        pSecond = dynamic_cast<CNewsPane*>(pB);
        ASSERT_TRUE(pFirst != nullptr && pSecond != nullptr);
        ASSERT_TRUE(pFirst->IsRequeryPending() && pSecond->IsRequeryPending());
    }
};

TEST_F(NewsPaneSimTest, SynchronousFreshQueryListsTheNewestDayAtOnce)
{
    SetTransferMode("SYNC");
    // Enough titles for more than a screen: nothing is continued.
    AddSimTitles(D3, 30);
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    const long nBefore = SimCount("f 1");
    pPane->SendMessage(WM_COMMAND, ID_ALL_NEWS);
    EXPECT_EQ(SimCount("f 1"), nBefore + 1);
    EXPECT_EQ(pPane->GetTransferMode(), 1);
    CNewsTitleList& list = pPane->GetTitleList();
    ASSERT_EQ(list.GetCount(), SimTitles(D3));
    EXPECT_EQ(ItemsOfDay(pPane, D3), list.GetCount());
    EXPECT_EQ(pPane->GetDayCursor(), D3);
    EXPECT_STREQ(pPane->GetCaption(), "全部新闻");
    EXPECT_FALSE(pPane->IsQueryCaption());
    EXPECT_EQ(s_nBeeps, 0);
    ASSERT_FALSE(m_frameService.m_status.empty());
    EXPECT_EQ(m_frameService.m_status.back(), " ");
    ExpectNewestFirst(pPane);
    // Listed in full: the pane's scroll range is the item count.
    EXPECT_EQ(pPane->GetVMax(), list.GetCount());
    EXPECT_FALSE(pPane->AreHeightsStale());
    EXPECT_EQ(list.GetCount(), ExpectMeasuredAtTheColumn(pPane));
}

// The pane's vertical bar is shown exactly when the titles do not fit the
// list's visible height (with a margin either way, so that a title on the
// border decides nothing).
void ExpectBarFollowsTheList(CNewsPane* pPane, const char* pszWhen)
{
    SCOPED_TRACE(pszWhen);
    CNewsTitleList& list = pPane->GetTitleList();
    int nTotal = 0;
    for (int i = 0; i < list.GetCount(); i++)
        nTotal += list.GetItemHeight(i);
    CRect rcClient;
    pPane->GetClientRect(&rcClient);
    const int nVisible = rcClient.Height() - 20;
    const bool bShown = (pPane->GetStyle() & WS_VSCROLL) != 0;
    if (nTotal > nVisible + 20)
    {
        EXPECT_TRUE(bShown) << list.GetCount() << " titles, " << nTotal << " px in " << nVisible << " px";
    }
    else if (nTotal < nVisible / 2)
    {
        EXPECT_FALSE(bShown) << list.GetCount() << " titles, " << nTotal << " px in " << nVisible << " px";
    }
}

TEST_F(NewsPaneSimTest, TheScrollBarFollowsTheListAfterEveryFillPageAndPush)
{
    SetTransferMode("SYNC");
    AddSimTitles(D3, 30);
    // A short pane: the first answer already overflows it.
    CNewsPane* pPane = MakePane(CRect(0, 0, 420, 200));
    ASSERT_NE(pPane, nullptr);
    pPane->SendMessage(WM_COMMAND, ID_ALL_NEWS);
    CNewsTitleList& list = pPane->GetTitleList();
    ASSERT_GT(list.GetCount(), 20);
    DrainMessages();
    ExpectBarFollowsTheList(pPane, "after the first query");
    EXPECT_TRUE((pPane->GetStyle() & WS_VSCROLL) != 0);
    // Paged on to older days.
    const int nCount = list.GetCount();
    list.SetCurSel(nCount - 5);
    PressOnList(pPane, VK_NEXT);
    ASSERT_GT(list.GetCount(), nCount);
    ExpectBarFollowsTheList(pPane, "after a page");
    // A layout (the page grows and shrinks) keeps it.
    pPane->MoveWindow(0, 0, 420, 260);
    DrainMessages();
    ExpectBarFollowsTheList(pPane, "after a layout");

    // A tall pane whose few titles fit, then pushed titles that overflow it.
    CNewsPane* pTall = MakePane(CRect(430, 0, 850, 500));
    ASSERT_NE(pTall, nullptr);
    SetTransferMode("async");
    ASSERT_EQ("OK 1", m_sim.Control("news-days " + std::to_string(D3)));
    g_bNewsDaysLoaded = FALSE;
    pTall->SendMessage(WM_COMMAND, ID_ALL_NEWS);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return pTall->GetTitleList().GetCount() > 0; }));
    DrainMessages();
    ExpectBarFollowsTheList(pTall, "after a short answer");
    for (int i = 0; i < 60; i++)
    {
        const Title t{D3, 150000 + i, 5000 + i, 0, "GN 1", "pushed title", 1, 1, ""};
        std::string packet(1, '\x01');
        AppendTitle(packet, t);
        packet += '\0';
        pTall->OnNewsPushed(1, packet.data(), (int)packet.size());
    }
    DrainMessages();
    ExpectBarFollowsTheList(pTall, "after 60 pushed titles");
    EXPECT_TRUE((pTall->GetStyle() & WS_VSCROLL) != 0);
    // The bar's range covers the pushed titles: its end reaches the last one.
    SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE};
    pTall->GetScrollInfo(SB_VERT, &si);
    EXPECT_GE(si.nMax, pTall->GetTitleList().GetCount() - 1);
}

TEST_F(NewsPaneSimTest, GeneratedTitleTimesAreTimesOfTheDay)
{
    SetTransferMode("SYNC");
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    pPane->SendMessage(WM_COMMAND, ID_ALL_NEWS);
    CNewsTitleList& list = pPane->GetTitleList();
    // Page on to every older day: the simulator makes up to six titles a day, every quarter of an hour.
    for (int nPage = 0; nPage < 4; nPage++)
    {
        list.SetCurSel(list.GetCount() - 1);
        PressOnList(pPane, VK_NEXT);
    }
    ASSERT_GT(list.GetCount(), 4);
    for (int i = 0; i < list.GetCount(); i++)
    {
        const NewsTitleRecord* pRecord = RecordAt(pPane, i);
        ASSERT_NE(pRecord, nullptr);
        const int nTime = pRecord->daytime;
        EXPECT_LT(nTime / 10000, 24) << nTime;
        EXPECT_LT(nTime / 100 % 100, 60) << nTime;
        EXPECT_LT(nTime % 100, 60) << nTime;
        // And so the list shows it: "hh:mm" with minutes below 60.
        list.m_bShowDate = 0;
        list.m_bShowTime = 1;
        char szTime[32] = "";
        list.FormatTitleTime(pRecord->daydate, nTime, szTime, sizeof(szTime));
        EXPECT_LT(atoi(szTime + 3), 60) << szTime;
    }
}

TEST_F(NewsPaneSimTest, AsynchronousFreshQueryListsTheTitlesWhenTheAnswerComes)
{
    SetTransferMode("async");
    ASSERT_EQ("OK", m_sim.Control("on f 1 delay=300 normal"));
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    const long nBefore = SimCount("f 1");
    pPane->SendMessage(WM_COMMAND, ID_ALL_NEWS);
    EXPECT_EQ(pPane->GetTransferMode(), 2);
    // Sent; nothing listed before the answer.
    EXPECT_EQ(pPane->GetTitleList().GetCount(), 0);
    EXPECT_STREQ(pPane->GetPendingQuery()->expression, "ALL");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return pPane->GetTitleList().GetCount() > 0; }));
    // The newest day alone: an answer that fills less than a screen is not continued in this mode.
    EXPECT_EQ(pPane->GetTitleList().GetCount(), SimTitles(D3));
    EXPECT_EQ(ItemsOfDay(pPane, D3), SimTitles(D3));
    EXPECT_EQ(SimCount("f 1"), nBefore + 1);
    EXPECT_EQ(pPane->GetDayCursor(), D3);
    EXPECT_TRUE(g_bAsyncRequeryFree);
    EXPECT_EQ(pPane->GetTitleList().m_bPageDownAllowed, 1);
    EXPECT_EQ(s_nBeeps, 0);
}

TEST_F(NewsPaneSimTest, PageDownContinuesWithOlderDaysOnlyNineAboveTheEnd)
{
    SetTransferMode("SYNC");
    AddSimTitles(D3, 30);
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    pPane->SendMessage(WM_COMMAND, ID_ALL_NEWS);
    CNewsTitleList& list = pPane->GetTitleList();
    const int nCount = list.GetCount();
    ASSERT_EQ(nCount, SimTitles(D3));
    const long nAsked = SimCount("f 1");

    // Ten above the end: only scrolls.
    list.SetCurSel(nCount - 10);
    PressOnList(pPane, VK_NEXT);
    EXPECT_EQ(list.GetCount(), nCount);
    EXPECT_EQ(SimCount("f 1"), nAsked);
    EXPECT_GT(pPane->GetVPos(), 0);

    // Nine above the end: the day before is appended below.
    list.SetCurSel(nCount - 9);
    PressOnList(pPane, VK_NEXT);
    EXPECT_EQ(SimCount("f 1"), nAsked + 1);
    ASSERT_EQ(list.GetCount(), nCount + SimTitles(D2));
    EXPECT_EQ(DayAt(pPane, nCount - 1), D3);
    EXPECT_EQ(DayAt(pPane, nCount), D2);
    EXPECT_EQ(DayAt(pPane, list.GetCount() - 1), D2);
    EXPECT_EQ(pPane->GetDayCursor(), D2);
    ExpectNewestFirst(pPane);
    // The appended titles are measured into the scroll range.
    EXPECT_EQ(pPane->GetVMax(), list.GetCount());
}

TEST_F(NewsPaneSimTest, AsynchronousPageDownWaitsForItsAnswerBeforeTheNext)
{
    SetTransferMode("ASYNC");
    AddSimTitles(D3, 30);
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    pPane->SendMessage(WM_COMMAND, ID_ALL_NEWS);
    CNewsTitleList& list = pPane->GetTitleList();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return list.GetCount() > 0; }));
    const int nCount = list.GetCount();
    ASSERT_EQ(nCount, SimTitles(D3));
    const long nAsked = SimCount("f 1");
    ASSERT_EQ("OK", m_sim.Control("on f 1 delay=300 normal"));
    list.SetCurSel(nCount - 9);
    PressOnList(pPane, VK_NEXT);
    // Asked; page down is withdrawn until the answer is in.
    EXPECT_EQ(SimCount("f 1"), nAsked + 1);
    EXPECT_EQ(list.m_bPageDownAllowed, 0);
    EXPECT_EQ(list.GetCount(), nCount);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return list.GetCount() > nCount; }));
    EXPECT_EQ(list.GetCount(), nCount + SimTitles(D2));
    EXPECT_EQ(DayAt(pPane, nCount), D2);
    EXPECT_EQ(list.m_bPageDownAllowed, 1);
    EXPECT_EQ(pPane->GetVMax(), list.GetCount());
    ExpectNewestFirst(pPane);
    EXPECT_EQ(list.GetCount(), ExpectMeasuredAtTheColumn(pPane));
}

TEST_F(NewsPaneSimTest, AShortSynchronousAnswerIsContinuedToFillTheScreen)
{
    SetTransferMode("SYNC");
    CNewsPane* pPane = MakePane(CRect(0, 0, 420, 480));
    ASSERT_NE(pPane, nullptr);
    const long nBefore = SimCount("f 1");
    pPane->SendMessage(WM_COMMAND, ID_ALL_NEWS);
    // The newest day had too few titles for the screen: the day before came at once, below them.
    EXPECT_EQ(SimCount("f 1"), nBefore + 2);
    CNewsTitleList& list = pPane->GetTitleList();
    const int nNewest = SimTitles(D3);
    ASSERT_EQ(list.GetCount(), nNewest + SimTitles(D2));
    for (int i = 0; i < list.GetCount(); i++)
        EXPECT_EQ(DayAt(pPane, i), i < nNewest ? D3 : D2) << i;
    EXPECT_EQ(pPane->GetDayCursor(), D2);
    EXPECT_EQ(pPane->GetVMax(), list.GetCount());
    EXPECT_EQ(s_nBeeps, 0);
    EXPECT_EQ(list.GetCount(), ExpectMeasuredAtTheColumn(pPane));
}

TEST_F(NewsPaneSimTest, AnEmptyResultBeepsOnceAndSaysSo)
{
    SetTransferMode("SYNC");
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    pPane->SendMessage(WM_COMMAND, ID_ALL_NEWS);
    ASSERT_GT(pPane->GetTitleList().GetCount(), 0);
    m_frameService.m_status.clear();
    // A keyword no title has, typed into the code entry.
    pPane->OnKeyboardInput(", 无此关键词");
    EXPECT_EQ(pPane->GetTitleList().GetCount(), 0);
    EXPECT_EQ(s_nBeeps, 1);
    CString strEmpty;
    strEmpty.LoadString(IDS_NEWS_NOTHING_FOUND);
    ASSERT_FALSE(strEmpty.IsEmpty());
    ASSERT_FALSE(m_frameService.m_status.empty());
    EXPECT_EQ(m_frameService.m_status.back(), std::string(strEmpty));
    EXPECT_STREQ(pPane->GetPendingQuery()->keyword, "无此关键词");
    // No scroll bar over an empty list.
    EXPECT_EQ(pPane->GetStyle() & WS_VSCROLL, 0u);
}

TEST_F(NewsPaneSimTest, ALostReplyIsSaidAndFreesTheNextRequery)
{
    SetTransferMode("ASYNC");
    ASSERT_EQ("OK", m_sim.Control("on f 1 times=1 lost"));
    CNewsPane* pFirst = nullptr;
    CNewsPane* pSecond = nullptr;
    ReadTwoPanes(pFirst, pSecond);
    ASSERT_NE(Place(pFirst, CRect(0, 0, 420, 300)), nullptr);
    ASSERT_NE(Place(pSecond, CRect(430, 0, 850, 300)), nullptr);
    // The first asks, the second waits for its answer.
    EXPECT_FALSE(g_bAsyncRequeryFree);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_recorder.m_boxes.size() == 1; }));
    EXPECT_EQ(std::string(m_recorder.m_boxes[0].m_strText), "数据包丢失,请重试!");
    EXPECT_EQ(pFirst->GetTitleList().GetCount(), 0);
    EXPECT_TRUE(g_bAsyncRequeryFree);
    EXPECT_EQ(pFirst->GetTitleList().m_bPageDownAllowed, 1);
    // The lost answer laid the panes out again: the second pane's requery ran.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !pSecond->IsRequeryPending(); }));
    EXPECT_GE(m_host.m_nRelayouts, 1);
}

TEST_F(NewsPaneSimTest, TwoRestoredPanesAskOneAfterTheOtherInAsynchronousMode)
{
    SetTransferMode("ASYNC");
    ASSERT_EQ("OK", m_sim.Control("on f 1 delay=400 normal"));
    CNewsPane* pFirst = nullptr;
    CNewsPane* pSecond = nullptr;
    ReadTwoPanes(pFirst, pSecond);
    const long nBefore = SimCount("f 1");
    ASSERT_NE(Place(pFirst, CRect(0, 0, 420, 300)), nullptr);
    ASSERT_NE(Place(pSecond, CRect(430, 0, 850, 300)), nullptr);
    // The first pane's requery goes out; its answer is on its way.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !pFirst->IsRequeryPending(); }));
    EXPECT_EQ(SimCount("f 1"), nBefore + 1);
    EXPECT_EQ(pFirst->GetTitleList().GetCount(), 0);
    EXPECT_FALSE(g_bAsyncRequeryFree);
    // Another layout of the second pane meanwhile: it still waits.
    pSecond->MoveWindow(430, 0, 400, 280);
    DrainMessages();
    EXPECT_TRUE(pSecond->IsRequeryPending());
    EXPECT_EQ(pSecond->GetTitleList().GetCount(), 0);

    // The answer: the first lists the newest day, then the second asks.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return pFirst->GetTitleList().GetCount() > 0; }));
    EXPECT_EQ(pFirst->GetTitleList().GetCount(), SimTitles(D3));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !pSecond->IsRequeryPending(); }));
    EXPECT_GE(m_host.m_nRelayouts, 1);
    // The day is in the table now: the second pane's titles come from it, and
    // with no answer to wait for, later panes are free to ask.
    EXPECT_EQ(pSecond->GetTitleList().GetCount(), SimTitles(D3));
    EXPECT_STREQ(pSecond->GetKeyword(), "新闻");
    EXPECT_EQ(SimCount("f 1"), nBefore + 1);
    EXPECT_TRUE(g_bAsyncRequeryFree);
}
} // namespace
