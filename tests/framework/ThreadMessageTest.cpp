// Thread messages: PostThreadMessage to an application or a user-interface
// thread reaches the ON_THREAD_MESSAGE / ON_REGISTERED_THREAD_MESSAGE handler
// of the thread object's map through its message pump.
#include "WinApp.h"
#include "Exception.h"
#include "ModalAnswerer.h"
#include "WinThread.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The numbers start above WM_APP, the range Windows leaves to applications, and differ from one
// another, so no two map entries can answer the same one by accident.
const UINT WM_TEST_BASE_ONLY = WM_APP + 1;
const UINT WM_TEST_BOTH = WM_APP + 2;
const UINT WM_TEST_DERIVED = WM_APP + 3;
const UINT WM_TEST_UNMAPPED = WM_APP + 4;
const UINT WM_TEST_THROWS = WM_APP + 5;
// Windows picks this number at run time, so it cannot be a compile-time constant and needs the
// registered form of the map entry. A failed registration gives 0, which the first test rules out
// before using it.
const UINT WM_TEST_REGISTERED = ::RegisterWindowMessageW(L"FrameworkTest.ThreadMessage");

// One handler call with its arguments. Comparing whole vectors of these checks order, count and
// parameters at once.
struct Call
{
    std::string strHandler;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Call& other) const
    {
        return strHandler == other.strHandler && wParam == other.wParam && lParam == other.lParam;
    }
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the same namespace as Call.
void PrintTo(const Call& call, std::ostream* pStream)
{
    *pStream << call.strHandler << "(" << call.wParam << ", " << call.lParam << ")";
}

class CBaseMessageApp : public CWinApp
{
public:
    CBaseMessageApp() : CWinApp("线程消息") {}
    // Handlers of the base and the derived class append to this one list, so it shows the order
    // across both maps.
    std::vector<Call> m_calls;

    afx_msg void OnBaseOnly(WPARAM wParam, LPARAM lParam) { m_calls.push_back({"base-only", wParam, lParam}); }
    afx_msg void OnBaseBoth(WPARAM wParam, LPARAM lParam) { m_calls.push_back({"base-both", wParam, lParam}); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseMessageApp, CWinApp)
    ON_THREAD_MESSAGE(WM_TEST_BASE_ONLY, OnBaseOnly)
    ON_THREAD_MESSAGE(WM_TEST_BOTH, OnBaseBoth)
END_MESSAGE_MAP()

class CThreadMessageApp : public CBaseMessageApp
{
public:
    afx_msg void OnDerivedBoth(WPARAM wParam, LPARAM lParam) { m_calls.push_back({"derived-both", wParam, lParam}); }
    afx_msg void OnDerived(WPARAM wParam, LPARAM lParam) { m_calls.push_back({"derived", wParam, lParam}); }
    afx_msg void OnRegistered(WPARAM wParam, LPARAM lParam) { m_calls.push_back({"registered", wParam, lParam}); }
    // The call is recorded before the throw; afterwards there would be no chance to, and the test
    // could not tell a handler that threw from one never reached.
    afx_msg void OnThrows(WPARAM wParam, LPARAM lParam)
    {
        m_calls.push_back({"throws", wParam, lParam});
        AfxThrowUserException();
    }
    DECLARE_MESSAGE_MAP()
};

// WM_TEST_BOTH is mapped here and in the base class on purpose: the lookup starts at the derived
// map, so OnDerivedBoth runs and OnBaseBoth does not.
BEGIN_MESSAGE_MAP(CThreadMessageApp, CBaseMessageApp)
    ON_THREAD_MESSAGE(WM_TEST_BOTH, OnDerivedBoth)
    ON_THREAD_MESSAGE(WM_TEST_DERIVED, OnDerived)
    ON_REGISTERED_THREAD_MESSAGE(WM_TEST_REGISTERED, OnRegistered)
    ON_THREAD_MESSAGE(WM_TEST_THROWS, OnThrows)
END_MESSAGE_MAP()
} // namespace

// Everything is posted first and pumped afterwards on the same thread. Run then works through the
// queue in posting order, and the recorded calls must match the expected list exactly.
TEST(ThreadMessageTest, PostedThreadMessagesReachTheApplicationsHandlers)
{
    ASSERT_NE(WM_TEST_REGISTERED, 0u);
    CModalRecorder recorder;
    CModalAnswerScope answerScope(&recorder);
    CThreadMessageApp app;
    // The messages must land in the queue that Run reads below, which holds only if the object
    // belongs to the thread running the test.
    ASSERT_EQ(app.m_nThreadID, ::GetCurrentThreadId());

    struct Case
    {
        UINT nMessage;
        WPARAM wParam;
        LPARAM lParam;
        const char* pszHandler; // NULL: nobody handles it
    };
    const Case cases[] = {
        {WM_TEST_BASE_ONLY, 1, 10, "base-only"}, // found in the base class's map
        {WM_TEST_BOTH, 2, 20, "derived-both"},   // the derived map comes first
        {WM_TEST_DERIVED, 3, -30, "derived"},      {WM_TEST_UNMAPPED, 4, 40, NULL},
        {WM_TEST_REGISTERED, 5, 50, "registered"}, {WM_TEST_THROWS, 6, 60, "throws"}, // the exception stops in the pump
        {WM_TEST_BASE_ONLY, 7, 70, "base-only"},                                      // and the pump goes on
    };
    std::vector<Call> expected;
    for (const Case& c : cases)
    {
        ASSERT_TRUE(app.PostThreadMessage(c.nMessage, c.wParam, c.lParam)) << c.nMessage;
        // An unmapped message adds no expectation: seven messages are posted and six calls are
        // expected.
        if (c.pszHandler != NULL)
            expected.push_back({c.pszHandler, c.wParam, c.lParam});
    }
    ::PostQuitMessage(3);

    // Windows hands out the quit message only once no posted messages are left, so all seven are
    // pumped before Run returns the 3 given to PostQuitMessage.
    EXPECT_EQ(app.Run(), 3);
    EXPECT_EQ(app.m_calls, expected);
    // A user exception has told the user itself: no box of the pump's own.
    EXPECT_TRUE(recorder.m_boxes.empty());
}

// PreTranslateMessage is called directly with a hand-made MSG, so its return value shows whether
// the map took the message, with no queue or pump involved.
TEST(ThreadMessageTest, PreTranslateMessageTakesOnlyMappedThreadMessages)
{
    CThreadMessageApp app;
    MSG msg = {};
    msg.hwnd = NULL;
    msg.message = WM_TEST_DERIVED;
    msg.wParam = 9;
    msg.lParam = 90;
    EXPECT_TRUE(app.PreTranslateMessage(&msg));
    msg.message = WM_TEST_UNMAPPED;
    EXPECT_FALSE(app.PreTranslateMessage(&msg));
    // A window message with the same number is no thread message.
    HWND hWnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ASSERT_NE(hWnd, (HWND)NULL);
    msg.hwnd = hWnd;
    msg.message = WM_TEST_DERIVED;
    EXPECT_FALSE(app.PreTranslateMessage(&msg));
    ::DestroyWindow(hWnd);

    // Of the three calls only the first reached a handler; the unmapped number and the window
    // message left no trace.
    const std::vector<Call> expected = {{"derived", 9, 90}};
    EXPECT_EQ(app.m_calls, expected);
}

// ---- A user-interface thread of its own ----------------------------------------------------

namespace
{
// The framework creates this object from its runtime class, so the test cannot hand anything to a
// constructor; the events and the result list are shared through static members, which must be set
// before the thread runs.
class CThreadMsgTestThread : public CWinThread
{
    DECLARE_DYNCREATE(CThreadMsgTestThread)
public:
    static HANDLE s_hReady;
    static HANDLE s_hHandled;
    static std::vector<Call>* s_pCalls;
    static DWORD s_dwHandlerThread;

    BOOL InitInstance() override
    {
        // The queue exists once the thread has peeked at it.
        MSG msg;
        ::PeekMessageW(&msg, NULL, WM_USER, WM_USER, PM_NOREMOVE);
        ::SetEvent(s_hReady);
        // TRUE lets the thread enter its message loop; FALSE would end it before any message is
        // handled.
        return TRUE;
    }
    // The value returned here becomes the exit code of the thread.
    int ExitInstance() override { return 21; }

    afx_msg void OnWork(WPARAM wParam, LPARAM lParam)
    {
        s_dwHandlerThread = ::GetCurrentThreadId();
        // The list is written before the event is set, and the test touches it only after waiting.
        // That order keeps the two threads from using the vector at the same time.
        s_pCalls->push_back({"work", wParam, lParam});
        ::SetEvent(s_hHandled);
    }
    afx_msg void OnRegistered(WPARAM wParam, LPARAM lParam)
    {
        s_pCalls->push_back({"registered", wParam, lParam});
        ::SetEvent(s_hHandled);
    }
    DECLARE_MESSAGE_MAP()
};

HANDLE CThreadMsgTestThread::s_hReady = NULL;
HANDLE CThreadMsgTestThread::s_hHandled = NULL;
std::vector<Call>* CThreadMsgTestThread::s_pCalls = NULL;
DWORD CThreadMsgTestThread::s_dwHandlerThread = 0;

IMPLEMENT_DYNCREATE(CThreadMsgTestThread, CWinThread)

BEGIN_MESSAGE_MAP(CThreadMsgTestThread, CWinThread)
    ON_THREAD_MESSAGE(WM_TEST_DERIVED, OnWork)
    ON_REGISTERED_THREAD_MESSAGE(WM_TEST_REGISTERED, OnRegistered)
END_MESSAGE_MAP()
} // namespace

TEST(ThreadMessageTest, UserInterfaceThreadHandlesMessagesPostedToIt)
{
    std::vector<Call> calls;
    CThreadMsgTestThread::s_pCalls = &calls;
    // Both events reset themselves when a wait succeeds, so s_hHandled can serve for one message
    // after the other without a ResetEvent.
    CThreadMsgTestThread::s_hReady = ::CreateEventW(NULL, FALSE, FALSE, NULL);
    CThreadMsgTestThread::s_hHandled = ::CreateEventW(NULL, FALSE, FALSE, NULL);

    // The thread starts suspended so that m_bAutoDelete can be cleared before it runs. Otherwise
    // the object could delete itself at the end of the thread, while the test still needs its
    // handle and id.
    CWinThread* pThread =
        AfxBeginThread(RUNTIME_CLASS(CThreadMsgTestThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(pThread, (CWinThread*)NULL);
    pThread->m_bAutoDelete = FALSE;
    pThread->ResumeThread();
    // Posting to a thread that has no message queue yet fails, so the first post waits for the
    // ready event.
    ASSERT_EQ(::WaitForSingleObject(CThreadMsgTestThread::s_hReady, 5000), WAIT_OBJECT_0);

    ASSERT_TRUE(pThread->PostThreadMessage(WM_TEST_DERIVED, 11, 110));
    ASSERT_EQ(::WaitForSingleObject(CThreadMsgTestThread::s_hHandled, 5000), WAIT_OBJECT_0);
    ASSERT_TRUE(pThread->PostThreadMessage(WM_TEST_REGISTERED, 12, 120));
    ASSERT_EQ(::WaitForSingleObject(CThreadMsgTestThread::s_hHandled, 5000), WAIT_OBJECT_0);
    // PostQuitMessage would act on the calling thread, so the quit message is posted to the other
    // thread explicitly.
    ASSERT_TRUE(pThread->PostThreadMessage(WM_QUIT, 0, 0));
    ASSERT_EQ(::WaitForSingleObject(pThread->m_hThread, 5000), WAIT_OBJECT_0);

    DWORD dwExit = 0;
    ::GetExitCodeThread(pThread->m_hThread, &dwExit);
    EXPECT_EQ(dwExit, 21u); // Run ended through ExitInstance
    EXPECT_EQ(CThreadMsgTestThread::s_dwHandlerThread, pThread->m_nThreadID);
    const std::vector<Call> expected = {{"work", 11, 110}, {"registered", 12, 120}};
    EXPECT_EQ(calls, expected);

    // With automatic deletion off the test owns the object, and frees it only after the thread has
    // ended and its members have been read.
    delete pThread;
    ::CloseHandle(CThreadMsgTestThread::s_hReady);
    ::CloseHandle(CThreadMsgTestThread::s_hHandled);
    CThreadMsgTestThread::s_pCalls = NULL;
}
