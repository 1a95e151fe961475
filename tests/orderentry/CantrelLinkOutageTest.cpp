// The client through an outage of the trading server, as the trader sees it:
// the box about the lost link is painted while the automatic re-login waits
// on a server that takes no connection, and a re-login that the server
// refuses is logged as it is and shown in the status line and the title.
#include "TraderUseFixture.h"

#include "CantrelIds.h"
#include "TradeLog.h"
#include "CantrelApp.h"
#include "TradeSettings.h"

#include <atomic>
#include <string>
#include <vector>

using namespace cantreltest;
using testsupport::PumpUntil;

namespace
{
// A listening socket on loopback that never accepts, its queue full: a
// connection to it waits for the server instead of being refused.
class CStalledServer
{
public:
    CStalledServer()
    {
        m_hListen = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int nLength = sizeof(address);
        if (::bind(m_hListen, (sockaddr*)&address, sizeof(address)) != 0 || ::listen(m_hListen, 0) != 0 ||
            ::getsockname(m_hListen, (sockaddr*)&address, &nLength) != 0)
            return;
        m_nPort = ntohs(address.sin_port);
        // Connections that fill the queue of a server that does not accept them.
        for (int i = 0; i < 4; ++i)
        {
            SOCKET hClient = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            u_long nNonBlocking = 1;
            ::ioctlsocket(hClient, FIONBIO, &nNonBlocking);
            ::connect(hClient, (sockaddr*)&address, sizeof(address));
            m_fillers.push_back(hClient);
        }
        ::Sleep(100);
    }
    ~CStalledServer() { Stop(); }
    // The server goes: the connections waiting on it are refused.
    void Stop()
    {
        if (m_hListen != INVALID_SOCKET)
            ::closesocket(m_hListen);
        m_hListen = INVALID_SOCKET;
        for (SOCKET hClient : m_fillers)
            ::closesocket(hClient);
        m_fillers.clear();
    }
    int Port() const { return m_nPort; }

private:
    SOCKET m_hListen = INVALID_SOCKET;
    std::vector<SOCKET> m_fillers;
    int m_nPort = 0;
};

// The message box of the link on the user-interface thread, or nullptr.
HWND FindLinkBox(DWORD dwThread, HWND hMain)
{
    struct Search
    {
        HWND hMain;
        HWND hFound;
    } search = {hMain, nullptr};
    ::EnumThreadWindows(
        dwThread,
        [](HWND hWnd, LPARAM lParam) -> BOOL
        {
            Search* pSearch = reinterpret_cast<Search*>(lParam);
            wchar_t szClass[16] = {};
            if (hWnd == pSearch->hMain || !::IsWindowVisible(hWnd) || ::GetClassNameW(hWnd, szClass, 16) == 0 ||
                lstrcmpW(szClass, L"#32770") != 0)
                return TRUE;
            // The box that names the lost link (other windows may be open).
            for (HWND hText = ::FindWindowExW(hWnd, nullptr, L"Static", nullptr); hText != nullptr;
                 hText = ::FindWindowExW(hWnd, hText, L"Static", nullptr))
            {
                wchar_t szText[64] = {};
                ::GetWindowTextW(hText, szText, 64);
                if (wcsstr(szText, L"网络连接中断") != nullptr)
                {
                    pSearch->hFound = hWnd;
                    return FALSE;
                }
            }
            return TRUE;
        },
        (LPARAM)&search);
    return search.hFound;
}

class LinkOutageTest : public TraderUseFixture
{
};

// What a watcher on its own thread saw of the box while the user-interface
// thread was busy with the re-login.
struct BoxWatch
{
    DWORD dwThread = 0;
    HWND hMain = nullptr;
    CStalledServer* pServer = nullptr;
    std::atomic<bool> bBoxSeen{false};
    std::atomic<bool> bPainted{false};
    std::atomic<bool> bFaceColour{false};
    std::atomic<bool> bAnswers{false};
    HWND hBox = nullptr;
};

DWORD WINAPI WatchBox(LPVOID pParam)
{
    BoxWatch& watch = *static_cast<BoxWatch*>(pParam);
    const DWORD dwStart = ::GetTickCount();
    while (::GetTickCount() - dwStart < 8000 && watch.hBox == nullptr)
    {
        watch.hBox = FindLinkBox(watch.dwThread, watch.hMain);
        ::Sleep(10);
    }
    if (watch.hBox != nullptr)
    {
        watch.bBoxSeen = true;
        // A box whose update region is gone has been painted; its face then
        // has the dialog colour where no control lies (the bottom-left corner).
        const DWORD dwSeen = ::GetTickCount();
        while (::GetTickCount() - dwSeen < 1500 && !watch.bPainted)
        {
            if (!::GetUpdateRect(watch.hBox, nullptr, FALSE))
                watch.bPainted = true;
            else
                ::Sleep(10);
        }
        RECT rc;
        ::GetClientRect(watch.hBox, &rc);
        HDC hDC = ::GetDC(watch.hBox);
        const COLORREF cr = ::GetPixel(hDC, rc.left + 2, rc.bottom - 3);
        ::ReleaseDC(watch.hBox, hDC);
        watch.bFaceColour = cr == ::GetSysColor(COLOR_3DFACE) || cr == ::GetSysColor(COLOR_WINDOW);
        // The thread that waits for the server still takes what a window is
        // sent: it is not blocked where nothing can be painted.
        DWORD_PTR dwResult = 0;
        watch.bAnswers =
            ::SendMessageTimeoutW(watch.hBox, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &dwResult) != 0;
    }
    // The server comes back only now (it refuses, so the login gives up).
    watch.pServer->Stop();
    if (watch.hBox != nullptr)
        ::PostMessageW(watch.hBox, WM_COMMAND, IDOK, 0);
    return 0;
}

TEST_F(LinkOutageTest, LinkBoxIsPaintedWhileTheReloginWaitsForTheServer)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    pSheet->ShowWindow(SW_SHOW);
    PumpLoop();
    CStalledServer server;
    ASSERT_NE(0, server.Port());
    // The site's server is now the one that takes no connection.
    for (TradeServerSlot& slot : g_ConnectSettings.m_slots)
        slot.m_nPort = 0;
    g_ConnectSettings.m_slots[0].m_strAddress = "127.0.0.1";
    g_ConnectSettings.m_slots[0].m_nPort = (WORD)server.Port();

    BoxWatch watch;
    watch.dwThread = ::GetCurrentThreadId();
    watch.hMain = pSheet->m_hWnd;
    watch.pServer = &server;
    HANDLE hWatcher = ::CreateThread(nullptr, 0, &WatchBox, &watch, 0, nullptr);
    ASSERT_NE(nullptr, hWatcher);
    // A re-login attempt is due as the box comes up.
    ::PostMessage(pSheet->m_hWnd, WM_TIMER, CANTREL_RECONNECT_TIMER, 0);
    IModalAnswerer* pAnswerer = AfxSetModalAnswerer(nullptr);
    g_TradeSession.OnClose(WSAECONNRESET);
    AfxSetModalAnswerer(pAnswerer);
    ::WaitForSingleObject(hWatcher, 15000);
    ::CloseHandle(hWatcher);
    ASSERT_TRUE(watch.bBoxSeen);
    EXPECT_TRUE(watch.bPainted) << "the box stayed unpainted while the re-login waited";
    EXPECT_TRUE(watch.bFaceColour) << "the box's face was not painted";
    EXPECT_TRUE(watch.bAnswers) << "the window's thread was blocked while the re-login waited";
}
// The server refuses the automatic re-login: each refusal and the end of
// the attempt are logged as they are (the program runs on), and the status
// line and the title say that the re-login was refused.
TEST_F(LinkOutageTest, RefusedReloginIsLoggedAndShown)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=0\r\ncustom=测试期货\r\n", "--connections 12"));
    CCantrelDlg* pSheet = Sheet();
    pSheet->ShowWindow(SW_SHOW);
    PumpLoop();
    // The trading password was changed elsewhere: the server refuses the one kept.
    g_ConnectSettings.m_strPassword = "000000";
    const size_t nLogins = m_sim.Lines("LOGIN ").size();
    g_TradeSession.OnClose(WSAECONNRESET);
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            PumpLoop();
            return m_sim.Lines("LOGIN ").size() >= nLogins + 4 && !pSheet->IsInLink();
        },
        20000))
        << m_sim.Lines("LOGIN ").size() - nLogins;
    PumpLoop();
    // The log tells what happened: the refusals, and no end of the program.
    const std::vector<std::string> lines = LogLines();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), std::string("重新登录已被拒绝4次：交易密码错误")));
    EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), std::string(CANTREL_TEXT_TOO_MANY_REFUSALS)));
    EXPECT_TRUE(::IsWindow(pSheet->m_hWnd));
    // The window says it: the status line and the title, also after it is painted again.
    const CString strTitle = pSheet->GetTitleBase() + "--网络连接中断!!!--重新登录被拒绝";
    EXPECT_STREQ("重新登录被拒绝：交易密码错误", StatusText());
    EXPECT_STREQ(strTitle, Text(pSheet->m_hWnd));
    for (int i = 0; i < 3; ++i)
        pSheet->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_STREQ(strTitle, Text(pSheet->m_hWnd));

    // With the right password the menu's reconnect logs in, and the title is the gateway's again.
    g_ConnectSettings.m_strPassword = "888888";
    pSheet->SendMessage(WM_SYSCOMMAND, CANTREL_CMD_RECONNECT, 0);
    PumpLoop();
    EXPECT_TRUE(g_TradeSession.m_bLoggedIn);
    pSheet->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_STREQ(pSheet->GetTitleBase() + "[网关IP：127.0.0.1]", Text(pSheet->m_hWnd));
    EXPECT_TRUE(pSheet->GetReloginRefusal().IsEmpty());
}

} // namespace
