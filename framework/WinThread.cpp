/*
 * Runs threads as objects and gives them their message loop. AfxBeginThread creates a CWinThread,
 * starts it suspended, sets its priority and lets it go; ThreadEntry then calls the plain thread
 * function if there is one, or else InitInstance followed by Run or ExitInstance. Run alternates
 * between idle work and PumpMessage, which offers each message to PreTranslateMessage before it is
 * dispatched. A thread-local pointer tells code which object belongs to the running thread, and
 * with m_bAutoDelete set the object deletes itself when its thread ends.
 */
#include "WinThread.h"
#include "Exception.h"
#include "ModalAnswerer.h"
#include "WinApp.h"
#include "Wnd.h"
#include <process.h>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace
{
// One slot per thread. It stays NULL in a thread that neither ThreadEntry nor
// AfxSetCurrentThreadObject has set up.
thread_local CWinThread* t_pCurrentThread = NULL;
} // namespace

// The application object registers itself as the thread object of the thread that made it.
void AfxSetCurrentThreadObject(CWinThread* pThread);
void AfxSetCurrentThreadObject(CWinThread* pThread)
{
    t_pCurrentThread = pThread;
}

CWinThread* AFXAPI AfxGetThread()
{
    return t_pCurrentThread;
}

CWnd* AFXAPI AfxGetMainWnd()
{
    CWinThread* pThread = AfxGetThread();
    if (pThread != NULL)
        return pThread->GetMainWnd();
    // A thread without an object of its own still gets the application's main window.
    CWinApp* pApp = AfxGetApp();
    return pApp != NULL ? pApp->m_pMainWnd : NULL;
}

CWinThread::CWinThread()
    : m_pMainWnd(NULL), m_pActiveWnd(NULL), m_bAutoDelete(TRUE), m_hThread(NULL), m_nThreadID(0), m_msgCur(),
      m_pfnThreadProc(NULL), m_pThreadParams(NULL), m_nLastMouseMessage(0), m_ptLastMouse()
{
    // No last position is known yet, and m_nLastMouseMessage is 0, so the first mouse move counts
    // as activity.
    m_ptLastMouse.x = m_ptLastMouse.y = -1;
}

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam) : CWinThread()
{
    // A non-NULL function makes this a plain worker: ThreadEntry calls it and skips InitInstance
    // and Run.
    m_pfnThreadProc = pfnThreadProc;
    m_pThreadParams = pParam;
}

CWinThread::~CWinThread()
{
    // The handle dies with the object. Code that wants to wait on it must clear m_bAutoDelete
    // before the thread runs, or hold a duplicate.
    if (m_hThread != NULL)
        ::CloseHandle(m_hThread);
    if (t_pCurrentThread == this)
        t_pCurrentThread = NULL;
}

void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

unsigned __stdcall CWinThread::ThreadEntry(void* pParam)
{
    CWinThread* pThread = static_cast<CWinThread*>(pParam);
    // Set before any of the thread's own code runs, so that AfxGetThread works there from the
    // first call.
    t_pCurrentThread = pThread;
    UINT nResult = 0;
    try
    {
        if (pThread->m_pfnThreadProc != NULL)
            nResult = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
        else if (!pThread->InitInstance())
            nResult = (UINT)pThread->ExitInstance();
        else
            nResult = (UINT)pThread->Run();
    }
    catch (CException* e)
    {
        e->Delete();
        nResult = (UINT)-1;
    }
    catch (...)
    {
        // No exception may leave the thread's entry function; the thread ends with exit code
        // 0xFFFFFFFF instead.
        nResult = (UINT)-1;
    }
    AfxDeleteTempMaps();
    t_pCurrentThread = NULL;
    // Comes last, as the object may be gone afterwards; the result is returned from a local
    // variable for the same reason.
    pThread->Delete();
    return nResult;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // An object stands for one thread only, so it cannot be started a second time.
    if (m_hThread != NULL)
        return FALSE;
    unsigned nThreadID = 0;
    // Started suspended whatever the caller asked for, so that m_hThread and m_nThreadID are
    // filled in before the new thread can read them or delete the object.
    uintptr_t hThread =
        _beginthreadex(lpSecurityAttrs, nStackSize, &CWinThread::ThreadEntry, this, CREATE_SUSPENDED, &nThreadID);
    if (hThread == 0)
        return FALSE;
    m_hThread = reinterpret_cast<HANDLE>(hThread);
    m_nThreadID = nThreadID;
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    return TRUE;
}

int CWinThread::GetThreadPriority()
{
    return ::GetThreadPriority(m_hThread);
}

BOOL CWinThread::SetThreadPriority(int nPriority)
{
    return ::SetThreadPriority(m_hThread, nPriority);
}

DWORD CWinThread::SuspendThread()
{
    return ::SuspendThread(m_hThread);
}

DWORD CWinThread::ResumeThread()
{
    return ::ResumeThread(m_hThread);
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message arrives without a window, so PreTranslateMessage hands it to the thread's
    // message map. Windows refuses the post while the target has no message queue.
    return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam);
}

CWnd* CWinThread::GetMainWnd()
{
    if (m_pActiveWnd != NULL)
        return m_pActiveWnd;
    if (m_pMainWnd != NULL)
        return m_pMainWnd;
    CWinApp* pApp = AfxGetApp();
    // The application's own m_pMainWnd was already found NULL above; the test spares it a second
    // look and leaves the fallback to other threads.
    if (pApp != NULL && pApp != this)
        return pApp->m_pMainWnd;
    return NULL;
}

BOOL CWinThread::InitInstance()
{
    // A user-interface thread says what it does at start by overriding this.
    return FALSE;
}

int CWinThread::ExitInstance()
{
    return (int)m_msgCur.wParam;
}

// Tells Run whether a message should start a new round of idle work. Two WM_MOUSEMOVE in a row at
// (10, 20) give TRUE, then FALSE; a move to (11, 20) gives TRUE again.
BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE)
    {
        // Mouse moves that go nowhere (the system repeats them) are no activity.
        if (m_nLastMouseMessage == pMsg->message && m_ptLastMouse.x == pMsg->pt.x && m_ptLastMouse.y == pMsg->pt.y)
            return FALSE;
        m_nLastMouseMessage = pMsg->message;
        m_ptLastMouse = pMsg->pt;
        return TRUE;
    }
    // Painting and the caret's blink timer.
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118;
}

BOOL CWinThread::PumpMessage()
{
    // GetMessageW returns 0 for WM_QUIT and leaves it in m_msgCur, where ExitInstance finds the
    // exit code.
    if (!::GetMessageW(&m_msgCur, NULL, 0, 0))
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur))
    {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageW(&m_msgCur);
    }
    return TRUE;
}

int CWinThread::Run()
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;)
    {
        // Idle work goes on only while the queue is empty and OnIdle asks for more. With the
        // OnIdle below that is two calls, with counts 0 and 1; then PumpMessage waits for a
        // message.
        while (bIdle && !::PeekMessageW(&m_msgCur, NULL, 0, 0, PM_NOREMOVE))
        {
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        do
        {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur))
            {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageW(&m_msgCur, NULL, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg)
{
    const UINT nMsg = pMsg->message;
    // Goes from the most derived class's map to the base maps, so a derived handler wins over an
    // inherited one.
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != NULL;
         pMap = pMap->pfnGetBaseMap != NULL ? pMap->pfnGetBaseMap() : NULL)
    {
        for (const AFX_MSGMAP_ENTRY* lpEntry = pMap->lpEntries; lpEntry->nSig != AfxSig_end; ++lpEntry)
        {
            // Entries of other kinds have a different handler signature and must not be called
            // through the cast below.
            if (lpEntry->nSig != AfxSigThread_vwl)
                continue;
            // Registered ids are compared through their variables (0 until registered).
            BOOL bMatch = nMsg >= 0xC000
                              ? lpEntry->nMessage == AFX_REGISTERED_MESSAGE && lpEntry->pnRegisteredMessage != NULL &&
                                    *lpEntry->pnRegisteredMessage == nMsg
                              : lpEntry->nMessage == nMsg;
            if (!bMatch)
                continue;
            auto pfn = reinterpret_cast<void (CWinThread::*)(WPARAM, LPARAM)>(static_cast<AFX_PMSGT>(lpEntry->pfn));
            // As in a window procedure, an exception ends with the handler.
            try
            {
                (this->*pfn)(pMsg->wParam, pMsg->lParam);
            }
            catch (CException* e)
            {
                ProcessWndProcException(e, pMsg);
                e->Delete();
            }
            // A handler that threw has still handled the message, so the search stops here too.
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    // A thread message has no window to go to: only the thread's own map.
    if (pMsg->hwnd == NULL)
        return DispatchThreadMessageEx(pMsg);
    CWnd* pMainWnd = GetMainWnd();
    if (CWnd::WalkPreTranslateTree(pMainWnd->GetSafeHwnd(), pMsg))
        return TRUE;
    // A window outside the main window's tree (a modeless popup of another
    // owner): the main window still gets a look.
    if (pMainWnd != NULL && pMainWnd->m_hWnd != NULL)
    {
        HWND hWndTop = pMsg->hwnd;
        // GetParent also returns the owner of a popup, so a dialog owned by the main window climbs
        // up to it and is not offered the message twice.
        for (HWND hWndNext; (hWndNext = ::GetParent(hWndTop)) != NULL;)
            hWndTop = hWndNext;
        if (hWndTop != pMainWnd->m_hWnd)
            return pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount <= 0)
    {
        // Command states of the main window and its bars.
        CWnd* pMainWnd = m_pMainWnd;
        if (pMainWnd != NULL && pMainWnd->m_hWnd != NULL && ::IsWindowVisible(pMainWnd->m_hWnd))
        {
            AfxCallWndProc(pMainWnd, pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        // TRUE asks Run for one more round, in which the temporary maps are cleared.
        return TRUE;
    }
    AfxDeleteTempMaps();
    return FALSE;
}

// Turns an exception from a handler into a message result. The exception is not deleted here; the
// caller does that, as DispatchThreadMessageEx shows.
LRESULT CWinThread::ProcessWndProcException(CException* e, const MSG* pMsg)
{
    // A result of -1 for WM_CREATE makes the window's creation fail.
    if (pMsg->message == WM_CREATE)
        return -1;
    // The failed handler may have left the area invalid, and Windows would keep sending WM_PAINT,
    // each time with the same error.
    if (pMsg->message == WM_PAINT)
        ::ValidateRect(pMsg->hwnd, NULL);
    // A user exception has told the user already.
    if (!e->IsKindOf(RUNTIME_CLASS(CUserException)))
    {
        char szMessage[512];
        if (!e->GetErrorMessage(szMessage, sizeof(szMessage)))
            lstrcpynA(szMessage, "发生内部错误。", sizeof(szMessage));
        AfxMessageBox(szMessage, MB_ICONEXCLAMATION);
    }
    return 0;
}

namespace
{
// Starts a new thread object with its priority set before it runs; the
// object is deleted when the thread cannot start.
CWinThread* StartThread(CWinThread* pThread, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                        LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs))
    {
        // Deleted directly, whatever m_bAutoDelete says, as no thread exists that could do it.
        delete pThread;
        return NULL;
    }
    pThread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        pThread->ResumeThread();
    // With m_bAutoDelete set, the pointer is good only as long as the thread runs. A caller that
    // needs it longer should start with CREATE_SUSPENDED and clear the flag before resuming.
    return pThread;
}
} // namespace

CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (pfnThreadProc == NULL)
        return NULL;
    return StartThread(new CWinThread(pfnThreadProc, pParam), nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // The class check is what makes the static_cast below valid.
    if (pThreadClass == NULL || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread)))
        return NULL;
    CWinThread* pThread = static_cast<CWinThread*>(pThreadClass->CreateObject());
    if (pThread == NULL)
        return NULL;
    return StartThread(pThread, nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

// Ends the calling thread from within. _endthreadex does not return, so the end of ThreadEntry is
// not reached and its cleanup is repeated here; destructors of objects on the stack do not run.
void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete)
{
    CWinThread* pThread = AfxGetThread();
    AfxDeleteTempMaps();
    t_pCurrentThread = NULL;
    // Delete still respects m_bAutoDelete. With bDelete FALSE the object and its thread handle
    // remain for whoever holds the pointer.
    if (pThread != NULL && bDelete)
        pThread->Delete();
    _endthreadex(nExitCode);
}
