/*
 * Gives the tests a scratch folder, a window that records messages, and a driver for the simulator
 * process. InfoSimulator::Start launches the process, connects m_control and completes the hello
 * and welcome exchange; Control needs that link, and Stop, the destructor and WaitForAnswer all go
 * through it. Control numbers its commands with m_dwSequence and matches answers by that number.
 * TestWindow::WndProc is static and finds its object through the window's user data, which is
 * filled at creation and cleared before destruction.
 */
#include "OutsideTestSupport.h"

#include "SimLaunch.h"

#include <stdlib.h>
#include <string.h>

namespace outsidetest
{
namespace
{
using simlaunch::UnixPath;

const char* const WINDOW_CLASS = "OutsideTestWindow";
}

TempFolder::TempFolder() : m_folder(L"outside")
{
    // The narrow form, as the A functions read it.
    char szPath[MAX_PATH * 2] = {};
    // Length -1 converts the terminator too. The size passed is one less than the buffer, so the
    // last byte keeps its zero.
    WideCharToMultiByte(CP_ACP, 0, m_folder.Wide().c_str(), -1, szPath, sizeof(szPath) - 1, nullptr, nullptr);
    m_strPath = std::string(szPath) + "\\";
}

TestWindow::TestWindow(bool bShow)
{
    // The class is registered once per process; registering the same name again would fail, and
    // later windows reuse the first registration.
    static bool s_bRegistered = false;
    if (!s_bRegistered)
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = WndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = WINDOW_CLASS;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassA(&wc);
        s_bRegistered = true;
    }
    // WndProc already runs inside this call, before m_hWnd is set, so the object travels as the
    // creation parameter and not through a member.
    m_hWnd = CreateWindowExA(0, WINDOW_CLASS, "outside test", WS_OVERLAPPEDWINDOW, 10, 10, 200, 120, nullptr, nullptr,
                             GetModuleHandleA(nullptr), this);
    if (bShow)
    {
        ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        UpdateWindow(m_hWnd);
    }
    m_wnd.Attach(m_hWnd);
}

TestWindow::~TestWindow()
{
    // The CWnd lets go of the handle first, then the user data is cleared, so the messages that
    // hiding and destroying send no longer reach the handler or the vector of a dying object.
    m_wnd.Detach();
    SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
    ShowWindow(m_hWnd, SW_HIDE);
    DestroyWindow(m_hWnd);
}

int TestWindow::Count(UINT nMessage) const
{
    int n = 0;
    for (const RecordedMessage& m : messages)
        n += m.nMessage == nMessage ? 1 : 0;
    return n;
}

LRESULT CALLBACK TestWindow::WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_NCCREATE)
    {
        const CREATESTRUCTA* pCreate = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreate->lpCreateParams));
    }
    TestWindow* pThis = reinterpret_cast<TestWindow*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    if (pThis != nullptr)
    {
        // A paint is counted but not recorded, and it goes on to DefWindowProcA, which validates
        // the window; otherwise Windows would keep sending WM_PAINT.
        if (nMessage == WM_PAINT)
        {
            pThis->nPaints++;
            if (pThis->handler)
                pThis->handler(nMessage, wParam, lParam);
        }
        else if ((nMessage >= WM_USER && nMessage < 0x8000) || nMessage == WM_TIMER)
        {
            // Recorded before the handler runs, so a handler that calls Count sees the current
            // message included. The result is 0 whatever the handler does.
            pThis->messages.push_back(RecordedMessage{nMessage, wParam, lParam});
            if (pThis->handler)
                pThis->handler(nMessage, wParam, lParam);
            return 0;
        }
    }
    return DefWindowProcA(hWnd, nMessage, wParam, lParam);
}

std::vector<char> LoginBlock(const char* pszUser, const char* pszPassword, WORD wVersion)
{
    // User at 0 and password at 32, each cut to 31 bytes so that a zero ends it. The version is
    // stored low byte first: 219 gives 0xDB at 64 and 0 at 65.
    std::vector<char> block(180, 0);
    strncpy(block.data(), pszUser, 31);
    strncpy(block.data() + 32, pszPassword, 31);
    block[64] = static_cast<char>(wVersion & 0xFF);
    block[65] = static_cast<char>(wVersion >> 8);
    block[107] = 1;
    return block;
}

InfoSimulator::~InfoSimulator()
{
    if (m_nPort != 0)
        Control("quit");
}

void InfoSimulator::Start(const std::string& strOptions, const std::string& strScript)
{
    m_strOptions = strOptions;
    m_strScript = strScript;
    // The address runs from behind "--bind " to the next space. When it ends the string, find
    // returns npos and substr clamps the huge count to the rest.
    const size_t nBind = strOptions.find("--bind ");
    if (nBind != std::string::npos)
    {
        const size_t nFrom = nBind + 7;
        m_strHost = strOptions.substr(nFrom, strOptions.find(' ', nFrom) - nFrom);
    }
    const std::string strPortFile = m_folder.File("port.txt");
    m_strLog = m_folder.File("sim.log");
    // No moving prices unless a test asks for them.
    std::string strArgs = " --quiet --idle-timeout 20 --rate 0";
    strArgs += " --log \"" + UnixPath(m_strLog) + "\" ";
    strArgs += strOptions;
    if (!strScript.empty())
    {
        const std::string strScriptFile = m_folder.File("script.txt");
        ASSERT_TRUE(WriteWholeFile(strScriptFile, strScript));
        strArgs += " --script \"" + UnixPath(strScriptFile) + "\"";
    }
    std::string strError;
    m_nPort = simlaunch::StartSimulator("InfoSim", simlaunch::Widen(strPortFile), strArgs, false, strError);
    ASSERT_NE(0, m_nPort) << strError << "; the simulator's log:\n" << Log();
    // The link counts as open only after connect, hello and an accepting welcome, in this order. A
    // failed ASSERT leaves Start alone; the calling test goes on.
    ASSERT_EQ(1, m_control.Connect(m_strHost.c_str(), m_nPort, 5000));
    ASSERT_EQ(1, m_control.SendHello(LINK_CHANNEL_CONTROL, nullptr, 0));
    LINK_FRAME frame;
    ASSERT_EQ(1, m_control.ReceiveFrame(frame, 5000));
    ASSERT_EQ(LINK_FRAME_WELCOME, frame.byType);
    ASSERT_EQ(LINK_WELCOME_ACCEPTED, frame.byFlags);
}

void InfoSimulator::Stop()
{
    if (m_nPort == 0)
        return;
    Control("quit");
    m_control.Close();
    // The listening sockets close as the process ends: wait until a connect is refused.
    for (int i = 0; i < 500; i++)
    {
        CDravenko probe;
        if (probe.Connect(m_strHost.c_str(), m_nPort, 1000) != 1)
            return;
        probe.Close();
        Sleep(10);
    }
    // Reached after 500 connects that still succeeded, with 10 ms between them: at least five
    // seconds.
    ADD_FAILURE() << "the simulator still listens on " << m_nPort;
}

void InfoSimulator::Restart()
{
    const int nPort = m_nPort;
    Stop();
    m_nPort = 0;
    // Copied because Start overwrites m_strOptions with its argument. Putting the copy back
    // afterwards keeps "--port" from piling up with each restart.
    const std::string strOptions = m_strOptions;
    Start(strOptions + " --port " + std::to_string(nPort), m_strScript);
    m_strOptions = strOptions;
    EXPECT_EQ(nPort, m_nPort) << "the same ports";
}

std::string InfoSimulator::Control(const std::string& strCommand)
{
    const DWORD dwSequence = m_dwSequence++;
    if (!m_control.SendFrame(LINK_FRAME_CONTROL, 0, dwSequence, strCommand.data(),
                             static_cast<DWORD>(strCommand.size())))
        return "ERR control link";
    LINK_FRAME frame;
    for (;;)
    {
        // The ten seconds apply to each frame, not to the whole command; frames of another type or
        // number are dropped and the wait begins anew.
        const int r = m_control.ReceiveFrame(frame, 10000);
        if (r != 1)
            return "ERR no answer";
        if (frame.byType == LINK_FRAME_CONTROL_ANSWER && frame.dwSequence == dwSequence)
            return std::string(reinterpret_cast<const char*>(frame.pPayload), frame.dwLength);
    }
}

std::string InfoSimulator::Log() const
{
    return ReadWholeFile(m_strLog);
}

bool InfoSimulator::WaitForAnswer(const std::string& strCommand, const std::string& strExpected, int nTimeoutMs)
{
    // The command is sent at least once, even with a timeout of 0. Messages are pumped between
    // tries, so windows of the test stay served while it waits.
    const ULONGLONG ullEnd = GetTickCount64() + nTimeoutMs;
    for (;;)
    {
        if (Control(strCommand).compare(0, strExpected.size(), strExpected) == 0)
            return true;
        if (GetTickCount64() >= ullEnd)
            return false;
        PumpFor(20);
    }
}

std::string Hex(const void* p, size_t n)
{
    static const char s_szDigits[] = "0123456789ABCDEF";
    const BYTE* pb = static_cast<const BYTE*>(p);
    std::string str;
    for (size_t i = 0; i < n; i++)
    {
        str += s_szDigits[pb[i] >> 4];
        str += s_szDigits[pb[i] & 15];
    }
    return str;
}

std::vector<BYTE> FromHex(const std::string& strHex)
{
    std::vector<BYTE> bytes;
    // Clearing bit 0x20 folds lower case to upper: 'a' (0x61) becomes 'A' (0x41) and gives 10. The
    // input must be hex digits; an odd last digit is dropped.
    auto value = [](char c) { return c <= '9' ? c - '0' : (c & ~0x20) - 'A' + 10; };
    for (size_t i = 0; i + 1 < strHex.size(); i += 2)
        bytes.push_back(static_cast<BYTE>(value(strHex[i]) * 16 + value(strHex[i + 1])));
    return bytes;
}
}
