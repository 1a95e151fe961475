// The main frame against the information simulator: pushed packets through the
// real receive library into the frame, the service messages' dialogs after the
// dispatch, the connect command, logging in again and the close.
#include "FrameLinkSimFixture.h"

namespace
{
using namespace framelinksim;

TEST_F(FrameLinkSimTest, PushedQuotesAndBreadthReachTheModel)
{
    const WORD wIndex = m_paneGoods.m_wGoodsId;
    const long nRegistrations = Count("101 2");
    m_pFrame->SendMessage(WM_FRAME_AFTERLOGIN, 0, 0);
    ASSERT_EQ(nRegistrations + 1, Count("101 2"));
    ASSERT_EQ("OK " + std::to_string(wIndex), m_sim.Control("registered zhang"));
    ASSERT_TRUE(PushedTickReachesTheModel(wIndex)) << "the last pushed tick is the live item's";
    CZorvanicStatusBar* pBar = StatusBar();
    ASSERT_NE(nullptr, pBar);
    EXPECT_GT(pBar->m_nReceiveCount, 0) << "the receive indicator lit";

    // The server's own breadth pushes stop first (it sends its figures once
    // more, before the test's): one landing after the test's would put other
    // figures in the model.
    ASSERT_EQ("OK", m_sim.Control("breadth 0").substr(0, 2));
    PushService(SERVICE_BREADTH, "0D0A0014002C01");
    ASSERT_TRUE(testsupport::PumpUntil(
        [&]
        {
            WORD r = 0, f = 0, u = 0;
            GpGoodsPriceManager->GetMarketBreadth(13, &r, &f, &u);
            return r == 10 && f == 20 && u == 300;
        }));
    EXPECT_EQ(PRICE_CHANGE_BREADTH, GpGoodsPriceManager->GetLastChangeCode());
}

TEST_F(FrameLinkSimTest, ServerMessagesShowAfterTheDispatchAndPushesGoOn)
{
    // Straight into the handler: no dialog inside the dispatch.
    const std::string strShutdown = "服务器已退出!";
    m_pFrame->HandleServiceMessage(SERVICE_SHUTDOWN, reinterpret_cast<const BYTE*>(strShutdown.c_str()),
                                   DWORD(strShutdown.size() + 1));
    EXPECT_TRUE(m_pFrame->IsServerExited());
    EXPECT_EQ(0, GpHollivar->m_nReconnect) << "no reconnecting after the server's exit";
    EXPECT_TRUE(m_shown.empty()) << "the dialog waits for the dispatch to end";
    WindowTest::DrainMessages();
    EXPECT_EQ(strShutdown + ";", ServerMessages());
    EXPECT_STREQ(strShutdown.c_str(), m_pFrame->GetScrollText());

    // Through the receive library: the exit request and another shutdown text.
    m_shown.clear();
    PushService(SERVICE_EXIT_REQUEST, "00");
    PushService(SERVICE_SHUTDOWN, HexOf(std::string("维护中") + '\0'));
    PushService(SERVICE_BREADTH, "0C010002000300");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_shown.size() >= 2; }));
    EXPECT_EQ(std::string("请立即退出系统！;维护中;"), ServerMessages());
    ASSERT_TRUE(testsupport::PumpUntil(
        [&]
        {
            WORD r = 0, f = 0, u = 0;
            GpGoodsPriceManager->GetMarketBreadth(12, &r, &f, &u);
            return r == 1 && f == 2 && u == 3;
        }))
        << "pushes keep applying";
}

TEST_F(FrameLinkSimTest, ConnectWhileConnectedLogsOutUnlessTheServerExited)
{
    struct Case
    {
        const char* pszName;
        bool bServerExited;
        long nLogouts;
    };
    const Case cases[] = {{"connected", false, 1}, {"server exited", true, 0}};
    for (const Case& c : cases)
    {
        if (GpHollivar->m_nConnectState != 1)
        {
            GpHollivar->InitReceive(m_pFrame->GetSafeHwnd());
            GpHollivar->StartNetReceive();
        }
        ASSERT_TRUE(testsupport::PumpUntil([&] { return GpHollivar->m_nConnectState == 1; })) << c.pszName;
        if (c.bServerExited)
        {
            const std::string strShutdown = "服务器已退出!";
            m_pFrame->HandleServiceMessage(SERVICE_SHUTDOWN, reinterpret_cast<const BYTE*>(strShutdown.c_str()),
                                           DWORD(strShutdown.size() + 1));
            WindowTest::DrainMessages();
        }
        const long nBefore = Count("105 6");
        m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_CONNECT, 0);
        EXPECT_EQ(nBefore + c.nLogouts, Count("105 6")) << c.pszName;
        EXPECT_EQ(0, GpHollivar->m_nConnectState) << c.pszName;
        EXPECT_EQ(ZORVANIC_NET_BROKEN, NetState()) << c.pszName;
        EXPECT_TRUE(WaitForSim("pushers zhang", "OK 0")) << c.pszName << ": the push link is dropped";
        EXPECT_EQ(APPMODE_ONLINE, Gf_GetAppMode()) << c.pszName;
    }
}

TEST_F(FrameLinkSimTest, ConnectWhileNotConnectedLogsInAgainAndRegistersTheGoods)
{
    GpHollivar->StopNetReceive();
    GpHollivar->FreeReceive();
    ASSERT_TRUE(WaitForSim("pushers zhang", "OK 0"));
    ASSERT_EQ(0, GpHollivar->m_nConnectState);
    const long nLogins = Count("105 1");
    const long nRegistrations = Count("101 2");
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_CONNECT, 0);
    EXPECT_EQ(nLogins + 1, Count("105 1")) << m_sim.Log();
    EXPECT_GT(Count("101 2"), nRegistrations) << "the goods shown are asked for again";
    EXPECT_EQ(APPMODE_ONLINE, Gf_GetAppMode());
    EXPECT_TRUE(WaitForSim("pushers zhang", "OK 1")) << "the push link is back";
    EXPECT_GT(StatusBar()->m_nHeartCount, 0);
}

TEST_F(FrameLinkSimTest, ALoginThatCannotReachTheServerStaysOnlineWithABrokenLink)
{
    // The receive library's pause between connection attempts: 100 ms in place of 5 s.
    CScaledTimerSource timer(50, HOLLIVAR_TIMER_RETRY);
    CTimerSourceScope timerScope(&timer);
    // Logins fail on the request channel; the push channel still answers, as a
    // server that comes back would.
    Control("on 105 1 close");
    Control("close push zhang");
    const long nRegistrations = Count("101 2");
    const long nLogins = Count("105 1");
    m_pFrame->LoginAgain();
    EXPECT_GT(Count("105 1"), nLogins) << "a login was tried";
    EXPECT_EQ(APPMODE_ONLINE, Gf_GetAppMode());
    EXPECT_EQ(ZORVANIC_NET_BROKEN, NetState());
    EXPECT_TRUE(GpHollivar != NULL && CJxHollivar::IsValidReceiver(GpHollivar));
    Control("clear-rules");
    // Without any user action: the push link and the registration come back.
    EXPECT_TRUE(WaitForSim("pushers zhang", "OK 1", 15000));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return Count("101 2") > nRegistrations; }, 15000));
    EXPECT_EQ(5000u, timer.LastPeriod(HOLLIVAR_TIMER_RETRY));
    EXPECT_EQ("", ServerMessages());
    ExpectNoServerQuestion();
}

TEST_F(FrameLinkSimTest, ALoginEndingOfflineStopsAndFreesTheReceiver)
{
    // The automatic login fails, the diagnosis lets the dialog come, the user chooses offline.
    Control("on 105 1 close");
    AnswerDialog(LOGIN_DIALOG_OFFLINE);
    GpHollivar->StopNetReceive();
    GpHollivar->FreeReceive();
    ASSERT_TRUE(WaitForSim("pushers zhang", "OK 0"));
    g_bLoginDone = TRUE;
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_CONNECT, 0);
    EXPECT_EQ(APPMODE_OFFLINE, Gf_GetAppMode());
    EXPECT_FALSE(g_bLoginDone);
    EXPECT_EQ(ZORVANIC_NET_OFFLINE, NetState());
    EXPECT_EQ(0, GpHollivar->m_nConnectState);
    testsupport::PumpFor(300);
    EXPECT_EQ("OK 0", m_sim.Control("pushers zhang")) << "not started again";
    ExpectNoServerQuestion();
}

TEST_F(FrameLinkSimTest, CloseLogsOutOnlyOnlineAndWithoutTheServersExit)
{
    struct Case
    {
        const char* pszName;
        int nMode;
        bool bServerExited;
        const char* pszUsePass;
        long nLogouts;
        bool bCloses;
    };
    const Case cases[] = {
        {"online", APPMODE_ONLINE, false, "0", 1, true},
        {"offline", APPMODE_OFFLINE, false, "0", 0, true},
        {"server exited", APPMODE_ONLINE, true, "0", 0, true},
        {"password cancelled", APPMODE_ONLINE, false, "1", 0, false},
    };
    for (const Case& c : cases)
    {
        if (m_pFrame == nullptr)
        {
            ASSERT_TRUE(CreateFrame()) << c.pszName;
        }
        m_pApp->SetAppMode(c.nMode);
        Gf_WriteUserString("CloseQuovex", "UsePass", c.pszUsePass);
        if (c.bServerExited)
        {
            const std::string strShutdown = "服务器已退出!";
            m_pFrame->HandleServiceMessage(SERVICE_SHUTDOWN, reinterpret_cast<const BYTE*>(strShutdown.c_str()),
                                           DWORD(strShutdown.size() + 1));
            WindowTest::DrainMessages();
        }
        m_shown.clear();
        const long nBefore = Count("105 6");
        HWND hWnd = m_pFrame->GetSafeHwnd();
        m_pFrame->SendMessage(WM_CLOSE, 0, 0);
        WindowTest::DrainMessages();
        EXPECT_EQ(nBefore + c.nLogouts, Count("105 6")) << c.pszName;
        EXPECT_EQ(c.bCloses, !::IsWindow(hWnd)) << c.pszName;
        if (c.bCloses)
        {
            m_pFrame = nullptr; // deleted with its window
            delete m_pDoc;
            m_pDoc = nullptr;
            EXPECT_STREQ("1", Gf_ReadUserString("Enabled", "SetLocalTime", "<none>")) << c.pszName;
        }
        else
        {
            ASSERT_EQ(1u, m_shown.size()) << c.pszName;
            EXPECT_EQ(IDD_PASSWORD_DLG, m_shown[0].nTemplate) << c.pszName;
            EXPECT_FALSE(m_pFrame->IsClosing()) << c.pszName;
        }
    }
}
}

namespace
{
TEST_F(FrameLinkSimTest, ConnectWhileOfflineLogsInAndRegistersThePanesGoods)
{
    GpHollivar->StopNetReceive();
    GpHollivar->FreeReceive();
    ASSERT_TRUE(WaitForSim("pushers zhang", "OK 0"));
    m_pApp->SetAppMode(APPMODE_OFFLINE);
    g_bLoginDone = FALSE;
    m_pApp->m_bOfflineStart = 0;
    m_pApp->m_pMainWnd = m_pFrame; // the application's log-in-again works on its main window
    Control("clear-rules");
    const long nLogins = Count("105 1");
    const long nRegistrations = Count("101 2");
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_CONNECT, 0);
    EXPECT_EQ(nLogins + 1, Count("105 1"));
    EXPECT_EQ(APPMODE_ONLINE, Gf_GetAppMode());
    EXPECT_TRUE(g_bLoginDone);
    EXPECT_TRUE(WaitForSim("pushers zhang", "OK 1"));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return Count("101 2") > nRegistrations; }));
    EXPECT_EQ("OK " + std::to_string(m_paneGoods.m_wGoodsId), m_sim.Control("registered zhang"));
    m_pApp->m_pMainWnd = NULL;
}
}

namespace
{
TEST_F(FrameLinkSimTest, TheReceiveLibrarysLinkEventsShowInTheStatusArea)
{
    // The receive library's pause between connection attempts: 100 ms in place of 5 s.
    CScaledTimerSource timer(50, HOLLIVAR_TIMER_RETRY);
    CTimerSourceScope timerScope(&timer);
    CZorvanicStatusBar* pBar = StatusBar();
    ASSERT_NE(nullptr, pBar);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return pBar->m_nHeartCount > 0; })) << "connected: a heartbeat";
    const int nHearts = pBar->m_nHeartCount;
    const long nRegistrations = Count("101 2");
    Control("close push zhang");
    EXPECT_TRUE(testsupport::PumpUntil([&] { return NetState() == ZORVANIC_NET_BROKEN; })) << "the link broke";
    // The library connects again by itself; the goods are asked for again.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return pBar->m_nHeartCount > nHearts; }, 15000));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return Count("101 2") > nRegistrations; }));
    EXPECT_EQ("OK " + std::to_string(m_paneGoods.m_wGoodsId), m_sim.Control("registered zhang"));
    EXPECT_EQ(5000u, timer.LastPeriod(HOLLIVAR_TIMER_RETRY));
}

TEST_F(FrameLinkSimTest, HeadlinesGoToTheScrollingLineWhenSwitchedOn)
{
    struct Case
    {
        const char* pszSetting; // NULL: absent
        bool bShown;
    };
    const Case cases[] = {{NULL, true}, {"0", false}, {"1", true}};
    for (const Case& c : cases)
    {
        Gf_WriteUserString("ScrollBar", "IsShowNews", c.pszSetting);
        m_pFrame->SetScrollText("before");
        m_pFrame->SendMessage(WM_NEWS_HEADLINE, 0, LPARAM("09:30  早盘快讯"));
        EXPECT_STREQ(c.bShown ? "09:30  早盘快讯" : "before", m_pFrame->GetScrollText());
        EXPECT_STREQ(c.pszSetting != NULL ? c.pszSetting : "1", Gf_ReadUserString("ScrollBar", "IsShowNews", "<none>"))
            << "written back";
    }
}
}

namespace
{
std::vector<BYTE> ClockRecord(WORD wYear, WORD wMonth, WORD wDay, WORD wHour)
{
    std::vector<BYTE> v;
    for (WORD w : {wYear, wMonth, WORD(2), wDay, wHour, WORD(15), WORD(30), WORD(0)})
    {
        v.push_back(BYTE(w & 0xFF));
        v.push_back(BYTE(w >> 8));
    }
    return v;
}

std::vector<BYTE> CutShort(std::vector<BYTE> v, size_t n)
{
    v.resize(n);
    return v;
}

TEST_F(FrameLinkSimTest, TheClockIsSetOnlyWhenSwitchedOnAndFromAValidTime)
{
    struct Case
    {
        const char* pszName;
        const char* pszSetting; // NULL: absent
        std::vector<BYTE> record;
        bool bSet;
    };
    const Case cases[] = {
        {"default on", NULL, ClockRecord(2026, 12, 16, 9), true},
        {"switched on", "1", ClockRecord(2027, 1, 2, 23), true},
        {"switched off", "0", ClockRecord(2026, 12, 16, 9), false},
        {"31 November", "1", ClockRecord(2026, 11, 31, 9), false},
        {"record cut short", "1", CutShort(ClockRecord(2026, 12, 16, 9), 15), false},
    };
    for (const Case& c : cases)
    {
        Gf_WriteUserString("Enabled", "SetLocalTime", c.pszSetting);
        AfxResetClockRequests();
        m_pFrame->HandleServiceMessage(SERVICE_CLOCK, c.record.data(), DWORD(c.record.size()));
        SYSTEMTIME st = {};
        BOOL bLocal = FALSE;
        EXPECT_EQ(c.bSet ? TRUE : FALSE, AfxGetLastClockRequest(&st, &bLocal)) << c.pszName;
        if (c.bSet)
        {
            EXPECT_TRUE(bLocal) << c.pszName;
            EXPECT_EQ(c.record[0] | (c.record[1] << 8), st.wYear) << c.pszName;
            EXPECT_EQ(c.record[8], st.wHour) << c.pszName;
            EXPECT_EQ(15, st.wMinute) << c.pszName;
        }
    }
    AfxResetClockRequests();
}

TEST_F(FrameLinkSimTest, NoticesJoinTheMarqueeWithTheLanguagesText)
{
    CNoticeFrame* pFrame = static_cast<CNoticeFrame*>(m_pFrame);
    const BYTE kinds[] = {'N', 'C', 'x'};
    m_pFrame->HandleServiceMessage(SERVICE_RIGHTS, kinds, sizeof(kinds));
    EXPECT_EQ("您的权限已经改变: <新闻来源><交易所>", pFrame->LastNotice());
    EXPECT_NE(nullptr, m_pFrame->GetMarqueeWnd());
    PushService(SERVICE_NOTICE, HexOf(std::string("今日提前收市") + '\0'));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return pFrame->LastNotice() == "今日提前收市"; }));
}
}

namespace
{
// The pixels of a window's client area, row by row.
std::vector<COLORREF> ClientPixels(HWND hWnd)
{
    RECT rc;
    ::GetClientRect(hWnd, &rc);
    std::vector<COLORREF> pixels;
    HDC hDC = ::GetDC(hWnd);
    for (int y = 0; y < rc.bottom; y++)
        for (int x = 0; x < rc.right; x++)
            pixels.push_back(::GetPixel(hDC, x, y));
    ::ReleaseDC(hWnd, hDC);
    return pixels;
}

// Pixels that differ between two captures of the same window, in columns nLeft to nRight - 1.
int ChangedPixels(const std::vector<COLORREF>& before, const std::vector<COLORREF>& after, int nWidth, int nLeft,
                  int nRight)
{
    int nChanged = 0;
    for (size_t i = 0; i < before.size() && i < after.size(); i++)
    {
        const int x = int(i % nWidth);
        if (x >= nLeft && x < nRight && before[i] != after[i])
            nChanged++;
    }
    return nChanged;
}

TEST_F(FrameLinkSimTest, APushedNoticeIsDrawnIntoTheMarqueeAcrossTheIdleCleanUp)
{
    CNoticeFrame* pFrame = static_cast<CNoticeFrame*>(m_pFrame);
    const std::string strNotice(40, 'W');
    PushService(SERVICE_NOTICE, HexOf(strNotice + '\0'));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return pFrame->LastNotice() == strNotice; }));
    CWnd* pMarquee = m_pFrame->GetMarqueeWnd();
    ASSERT_NE(nullptr, pMarquee);
    m_pFrame->KillTimer(FRAME_TIMER_MARQUEE); // the test gives the ticks
    WindowTest::DrainMessages();
    CRect rc;
    pMarquee->GetClientRect(&rc);
    ASSERT_GT(rc.Width(), 80);
    const std::vector<COLORREF> before = ClientPixels(pMarquee->m_hWnd);
    // The idle clean-up of the temporary maps runs between every two ticks, as the
    // message loop runs it between two timer messages.
    for (int i = 0; i < 61; i++)
    {
        AfxDeleteTempMaps();
        m_pFrame->SendMessage(WM_TIMER, FRAME_TIMER_MARQUEE, 0);
    }
    ASSERT_EQ(pMarquee, m_pFrame->GetMarqueeWnd());
    const std::vector<COLORREF> after = ClientPixels(pMarquee->m_hWnd);
    // The first tick renders the text, the next 60 move it 59 columns in from the right.
    EXPECT_GT(ChangedPixels(before, after, rc.Width(), rc.right - 59, rc.right), 0) << "the text entered at the right";
    EXPECT_EQ(0, ChangedPixels(before, after, rc.Width(), 0, rc.right - 59)) << "and no further";
    int nInk = 0;
    for (size_t i = 0; i < after.size(); i++)
        nInk += int(i % rc.Width()) >= rc.right - 59 && after[i] != ::GetSysColor(COLOR_BTNFACE) ? 1 : 0;
    EXPECT_GT(nInk, 0) << "letters on the button face";
    for (int i = 0; i < 100000 && m_pFrame->GetMarqueeWnd() != NULL; i++)
    {
        AfxDeleteTempMaps();
        m_pFrame->SendMessage(WM_TIMER, FRAME_TIMER_MARQUEE, 0);
    }
    EXPECT_EQ(nullptr, m_pFrame->GetMarqueeWnd()) << "the window goes after the notice";
}
}

namespace
{
TEST_F(FrameLinkSimTest, AfterTheReceiveEndedByItselfTheConnectCommandBringsThePushesBack)
{
    const WORD wGoods = m_paneGoods.m_wGoodsId;
    m_pFrame->SendMessage(WM_FRAME_AFTERLOGIN, 0, 0);
    struct Case
    {
        const char* pszName;
        bool bRefused; // else: the server's shutdown message, then a broken link
    };
    const Case cases[] = {{"refused push login", true}, {"shutdown message and a broken link", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        if (c.bRefused)
        {
            Control("refuse-push on");
            Control("close push zhang");
            ASSERT_TRUE(testsupport::PumpUntil([&] { return GpHollivar->m_nLastEvent == HOLLIVAR_EVENT_REFUSED; }));
            Control("refuse-push off");
        }
        else
        {
            const std::string strShutdown = "服务器已退出!";
            m_pFrame->HandleServiceMessage(SERVICE_SHUTDOWN, reinterpret_cast<const BYTE*>(strShutdown.c_str()),
                                           DWORD(strShutdown.size() + 1));
            WindowTest::DrainMessages();
            Control("close push zhang");
            ASSERT_TRUE(testsupport::PumpUntil([&] { return GpHollivar->m_nLastEvent == HOLLIVAR_EVENT_CLOSED; }));
        }
        ASSERT_TRUE(WaitForSim("pushers zhang", "OK 0"));
        EXPECT_EQ(0, GpHollivar->m_nConnectState);
        EXPECT_EQ(ZORVANIC_NET_BROKEN, NetState());
        // The user connects again: a full login, and prices move again.
        m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_CONNECT, 0);
        EXPECT_TRUE(WaitForNewRunConnected());
        EXPECT_TRUE(PushedTickReachesTheModel(wGoods));
    }
}

TEST_F(FrameLinkSimTest, EachReconnectRegistersTheShownGoodsOnceAndAPageSwitchReleasesThem)
{
    const WORD wFirst = m_paneGoods.m_wGoodsId;
    m_pFrame->SendMessage(WM_FRAME_AFTERLOGIN, 0, 0);
    ASSERT_EQ("OK " + std::to_string(wFirst), m_sim.Control("registered zhang"));
    // Two losses of the push link, then a disconnect and the connect command: each
    // comes back with one login and one registration of the goods shown.
    for (int i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        const long nLogins = Count("105 1");
        const long nRegistrations = Count("101 2");
        if (i < 2)
        {
            Control("close push zhang");
        }
        else
        {
            m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_CONNECT, 0); // disconnects
            ASSERT_EQ(0, GpHollivar->m_nConnectState);
            m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_CONNECT, 0);
        }
        ASSERT_TRUE(testsupport::PumpUntil([&] { return Count("101 2") > nRegistrations; }));
        ASSERT_TRUE(WaitForNewRunConnected());
        EXPECT_EQ(nLogins + 1, Count("105 1"));
        EXPECT_EQ(nRegistrations + 1, Count("101 2"));
        CGoodsPriceExItem* pItem = GpGoodsPriceManager->FindItem(wFirst);
        ASSERT_NE(nullptr, pItem);
        EXPECT_EQ(1, pItem->m_nRegCount) << "the one pane that shows it";
    }
    // The page switches to other goods: the server's registered set is the new page's.
    const WORD wSecond = GoodsOf("399106");
    ASSERT_NE(0, wSecond);
    ASSERT_NE(wFirst, wSecond);
    m_paneGoods.m_wGoodsId = wSecond;
    CWordArray arRelease, arRegister;
    arRelease.Add(wFirst);
    arRegister.Add(wSecond);
    ASSERT_EQ(1, GpGoodsPriceManager->DeleteAddGoods(NULL, arRelease, arRegister, FALSE, 1));
    EXPECT_EQ("OK " + std::to_string(wSecond), m_sim.Control("registered zhang"));
    EXPECT_EQ(nullptr, GpGoodsPriceManager->FindItem(wFirst));
}

TEST_F(FrameLinkSimTest, ALoginAsAnotherUserMovesThePushSessionToThatUser)
{
    const WORD wGoods = m_paneGoods.m_wGoodsId;
    EnableAutoLogin("li", "pass");
    m_pFrame->LoginAgain();
    EXPECT_TRUE(WaitForNewRunConnected("li"));
    EXPECT_EQ("OK 0", m_sim.Control("pushers zhang"));
    EXPECT_EQ("OK " + std::to_string(wGoods), m_sim.Control("registered li"));
    EXPECT_TRUE(PushedTickReachesTheModel(wGoods, "li"));
}

TEST_F(FrameLinkSimTest, AfterALoginSentToAnotherServerThePushesComeFromThatServer)
{
    // The other server listens on the standard ports of an address of its own.
    m_pOtherSim.reset(new outsidetest::InfoSimulator);
    ASSERT_NO_FATAL_FAILURE(m_pOtherSim->Start("--bind 127.0.82.3 --port 2118 " + SimOptions()));
    ASSERT_EQ(2118, m_pOtherSim->Port());
    // One of the user's own servers: the login follows without a question.
    WriteSys("login", "Server1", "127.0.82.3");
    Control("login info action=3 update-address=127.0.82.3");
    m_pFrame->LoginAgain();
    EXPECT_EQ("OK 1", m_pOtherSim->Control("count 105 5")) << "the login went to the other server";
    EXPECT_TRUE(m_pOtherSim->WaitForAnswer("pushers zhang", "OK 1", 8000)) << "its push port 2119";
    EXPECT_EQ("OK 0", m_sim.Control("pushers zhang"));
    EXPECT_TRUE(PushedTickReachesTheModel(*m_pOtherSim, m_paneGoods.m_wGoodsId, "zhang"));
}

TEST_F(FrameLinkSimTest, APushLinkBackAfterAServerRestartLogsInAgain)
{
    const WORD wGoods = m_paneGoods.m_wGoodsId;
    m_pFrame->SendMessage(WM_FRAME_AFTERLOGIN, 0, 0);
    // A fresh server on the same ports: no login, nothing registered.
    ASSERT_NO_FATAL_FAILURE(m_sim.Restart());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Count("101 2") >= 1; }, 10000)) << m_sim.Log();
    ASSERT_TRUE(WaitForNewRunConnected());
    EXPECT_EQ(1, Count("105 1")) << "logged in again";
    EXPECT_EQ(1, Count("101 2")) << "one registration";
    EXPECT_EQ("OK " + std::to_string(wGoods), m_sim.Control("registered zhang"));
    EXPECT_NE(ZORVANIC_NET_BROKEN, NetState()) << "the link shows as restored";
    EXPECT_TRUE(PushedTickReachesTheModel(wGoods));
}
}

namespace
{
// A class-10 body of nBytes random bytes behind its header: the end offset
// anywhere within the body, the quotes class and a goods id.
std::string BigQuoteBody(uint32_t nSeed, size_t nBytes, WORD wGoodsId)
{
    mutation::Random random(nSeed);
    std::string strBody(nBytes, '\0');
    for (char& ch : strBody)
        ch = char(random.Next());
    const WORD wEnd = WORD(5 + random.Below(0xFFFF - 5));
    strBody[0] = char(wEnd & 0xFF);
    strBody[1] = char(wEnd >> 8);
    strBody[2] = char(PACKET_CLASS_QUOTES);
    strBody[3] = char(wGoodsId & 0xFF);
    strBody[4] = char(wGoodsId >> 8);
    return strBody;
}
}

// The largest pushes the receive library takes, through the frame's receive
// walk and the model: each is applied within a second or two, the link stays,
// and a small push after it arrives in time.
TEST_F(FrameLinkSimTest, HugePushesAreAppliedAndTheLinkStays)
{
    CNoticeFrame* pFrame = static_cast<CNoticeFrame*>(m_pFrame);
    m_pFrame->SendMessage(WM_FRAME_AFTERLOGIN, 0, 0);
    // The push link is made by its own thread: counted once it stands.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return GpHollivar->m_nConnectState == 1; }));
    ASSERT_TRUE(WaitForSim("pushers zhang", "OK 1"));
    const DWORD dwConnects = GpHollivar->m_dwConnects;
    const std::wstring strFile = m_program.Wide() + L"\\bigpush.bin";
    struct Case
    {
        const char* pszName;
        size_t nBytes;
        int nClass;
    } cases[] = {
        {"16 MiB of quotes", LINK_MAX_PAYLOAD - PACKET_HEADER_SIZE, 10},
        {"the longest walk: 64 KiB of sound records", 0x10000, 1},
        {"16 MiB of a notice", LINK_MAX_PAYLOAD - PACKET_HEADER_SIZE, 11},
    };
    int nRound = 0;
    for (const Case& c : cases)
    {
        std::string strBody = BigQuoteBody(83 + nRound, c.nBytes, m_paneGoods.m_wGoodsId);
        if (c.nClass == 11)
            strBody.back() = '\0';
        INT32 nLast[4] = {0, 0, 0, 0};
        if (c.nClass == 1)
        {
            // Open, high and low of the pane's goods in turn, up to the end offset.
            size_t p = 5;
            for (INT32 n = 1000; p + 5 <= 0xFFFF; p += 5, n++)
            {
                strBody[p] = char(1 + n % 3);
                memcpy(&strBody[p + 1], &n, 4);
                nLast[1 + n % 3] = n;
            }
            strBody[0] = char(p & 0xFF);
            strBody[1] = char(p >> 8);
        }
        const int nClass = c.nClass == 11 ? 11 : 10;
        ASSERT_TRUE(testsupport::WriteWholeFile(strFile, strBody)) << c.pszName;
        Control("push-bodyfile zhang " + std::to_string(nClass) + " " + std::to_string(nClass == 11 ? SERVICE_NOTICE : 1) +
                " " + simlaunch::UnixPath(strFile));
        const std::string strMarker = "marker " + std::to_string(++nRound);
        PushService(SERVICE_NOTICE, HexOf(strMarker + '\0'));
        // The marker behind the body arrives within the wait: the walk is not stuck (how fast it is
        // belongs to the benchmarks, not to a timed check on a loaded machine).
        EXPECT_TRUE(testsupport::PumpUntil([&] { return pFrame->LastNotice() == strMarker; }, 10000))
            << c.pszName << ": the push after it did not arrive";
        EXPECT_EQ(dwConnects, GpHollivar->m_dwConnects) << c.pszName << ": the push link was made anew";
        EXPECT_EQ(1, GpHollivar->m_nConnectState) << c.pszName;
        if (c.nClass == 1)
        {
            // Every record was applied: the last of each field is the live item's.
            CGoodsPriceExItem* pItem = GpGoodsPriceManager->FindItem(m_paneGoods.m_wGoodsId);
            ASSERT_NE(nullptr, pItem);
            EXPECT_EQ(nLast[1], pItem->m_PriceItem.m_nOpen);
            EXPECT_EQ(nLast[2], pItem->m_PriceItem.m_nHigh);
            EXPECT_EQ(nLast[3], pItem->m_PriceItem.m_nLow);
        }
    }
}
