#pragma once
// CWinThread: a thread of the framework, either a user-interface thread with
// a message pump (the application is one) or a worker running a function
// (AfxBeginThread).
#include "FrameworkDefs.h"
#include "CmdTarget.h"

class CWnd;
class CException;

typedef UINT(__cdecl* AFX_THREADPROC)(LPVOID);

class FWAPI CWinThread : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    // A worker thread running pfnThreadProc(pParam); started by CreateThread.
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    virtual ~CWinThread();

    // Starts the thread (dwCreateFlags: CREATE_SUSPENDED to start it later with ResumeThread).
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = NULL);

    CWnd* m_pMainWnd; // the thread's main window (AfxGetMainWnd)
    CWnd* m_pActiveWnd;
    BOOL m_bAutoDelete; // the object is deleted when the thread ends
    HANDLE m_hThread;
    DWORD m_nThreadID;
    MSG m_msgCur; // the message being pumped

    operator HANDLE() const { return m_hThread; }
    int GetThreadPriority();
    BOOL SetThreadPriority(int nPriority);
    DWORD SuspendThread();
    DWORD ResumeThread();
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual CWnd* GetMainWnd();

    // User-interface threads.
    virtual BOOL InitInstance();
    // Pumps messages with idle processing until WM_QUIT, then ExitInstance.
    virtual int Run();
    // Thread messages (no window) go to DispatchThreadMessageEx; the others
    // through the PreTranslateMessage of their window and its parents.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // A thread message to its ON_THREAD_MESSAGE / ON_REGISTERED_THREAD_MESSAGE
    // handler in this object's map; TRUE when one took it.
    virtual BOOL DispatchThreadMessageEx(MSG* pMsg);
    // Gets and dispatches one message; FALSE on WM_QUIT.
    virtual BOOL PumpMessage();
    // Called while the queue is empty with lCount 0, 1, 2... until it returns
    // FALSE; lCount 0 updates the main window's command states
    // (WM_IDLEUPDATECMDUI), lCount 1 frees the temporary handle objects.
    virtual BOOL OnIdle(LONG lCount);
    // FALSE for messages that should not start a new round of idle processing
    // (a mouse move to the same place, paint, the caret timer).
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual int ExitInstance();
    // Exceptions that reach the pump; the default shows the error and goes on.
    virtual LRESULT ProcessWndProcException(CException* e, const MSG* pMsg);
    virtual void Delete();

    // Worker threads.
    AFX_THREADPROC m_pfnThreadProc;
    LPVOID m_pThreadParams;

    // Runs a thread's body (workers: the function; others: InitInstance and Run).
    static unsigned __stdcall ThreadEntry(void* pParam);

protected:
    UINT m_nLastMouseMessage; // IsIdleMessage: the last mouse move
    POINT m_ptLastMouse;
};

// A worker thread running pfnThreadProc(pParam). The object deletes itself
// when the thread ends (set m_bAutoDelete FALSE with CREATE_SUSPENDED to wait
// on m_hThread and delete it yourself).
FWAPI CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                                        int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                                        DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = NULL);
// A user-interface thread of a CWinThread-derived dynamic class (InitInstance, Run).
FWAPI CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL,
                                        UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                                        LPSECURITY_ATTRIBUTES lpSecurityAttrs = NULL);
// Ends the calling framework thread (its object is deleted when auto-delete).
FWAPI void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);

// The calling thread's CWinThread (the application on the main thread), NULL when none.
FWAPI CWinThread* AFXAPI AfxGetThread();
// The main window of the calling thread's CWinThread, else of the application.
FWAPI CWnd* AFXAPI AfxGetMainWnd();
