#pragma once
// The launcher seam: every start of another program or document (shell
// execute, WinExec) goes through a replaceable launcher, so tests record the
// call instead of starting anything.
#include "FrameworkDefs.h"

#ifndef AFXAPI
#define AFXAPI
#endif
#include "String.h"
#include <vector>

class FWAPI ILauncher
{
public:
    virtual ~ILauncher() {}
    // Texts are GBK (NULL where the caller gave NULL). The result is
    // ShellExecute's: greater than 32 on success.
    virtual HINSTANCE OnShellExecute(HWND hWnd, LPCTSTR lpszOperation, LPCTSTR lpszFile, LPCTSTR lpszParameters,
                                     LPCTSTR lpszDirectory, int nShowCmd) = 0;
    // WinExec's: greater than 31 on success.
    virtual UINT OnWinExec(LPCTSTR lpszCmdLine, UINT nCmdShow) = 0;
    // The help viewers: HtmlHelp's result (the viewer's window, NULL on
    // failure) and WinHelp's. A launcher that does not take them starts no viewer.
    virtual HWND OnHtmlHelp(HWND hWndCaller, LPCTSTR lpszFile, UINT uCommand, DWORD_PTR dwData) { return NULL; }
    virtual BOOL OnWinHelp(HWND hWndMain, LPCTSTR lpszHelpFile, UINT uCommand, ULONG_PTR dwData) { return FALSE; }
};

// Installs the launcher of this process (NULL: the real one); the previous one comes back.
FWAPI ILauncher* AFXAPI AfxSetLauncher(ILauncher* pLauncher);
FWAPI ILauncher* AFXAPI AfxGetLauncher();

// ShellExecute / WinExec through the launcher (the real ones call the wide
// API with the texts converted from GBK).
FWAPI HINSTANCE AFXAPI AfxShellExecute(HWND hWnd, LPCTSTR lpszOperation, LPCTSTR lpszFile,
                                       LPCTSTR lpszParameters = NULL, LPCTSTR lpszDirectory = NULL,
                                       int nShowCmd = SW_SHOWNORMAL);
FWAPI UINT AFXAPI AfxWinExec(LPCTSTR lpszCmdLine, UINT nCmdShow = SW_SHOWNORMAL);
// HtmlHelp (the system's HTML help viewer, loaded on use) and WinHelp through the launcher.
FWAPI HWND AFXAPI AfxHtmlHelp(HWND hWndCaller, LPCTSTR lpszFile, UINT uCommand, DWORD_PTR dwData);
FWAPI BOOL AFXAPI AfxWinHelp(HWND hWndMain, LPCTSTR lpszHelpFile, UINT uCommand, ULONG_PTR dwData);

// A ready launcher for tests: records every call and answers success.
class CLaunchRecorder : public ILauncher
{
public:
    struct Call
    {
        bool m_bShellExecute; // false: WinExec
        HWND m_hWnd;
        CString m_strOperation; // GBK; empty for NULL
        CString m_strFile;      // the command line for WinExec
        CString m_strParameters;
        CString m_strDirectory;
        int m_nShowCmd;
    };
    std::vector<Call> m_calls;
    struct HelpCall
    {
        bool m_bHtmlHelp; // false: WinHelp
        HWND m_hWnd;
        CString m_strFile; // GBK; empty for NULL
        UINT m_uCommand;
        ULONG_PTR m_dwData;
    };
    std::vector<HelpCall> m_helpCalls;
    HINSTANCE m_hShellResult = (HINSTANCE)(INT_PTR)42;
    UINT m_nWinExecResult = 33;

    HINSTANCE OnShellExecute(HWND hWnd, LPCTSTR lpszOperation, LPCTSTR lpszFile, LPCTSTR lpszParameters,
                             LPCTSTR lpszDirectory, int nShowCmd) override
    {
        m_calls.push_back(Call{true, hWnd, CString(lpszOperation), CString(lpszFile), CString(lpszParameters),
                               CString(lpszDirectory), nShowCmd});
        return m_hShellResult;
    }
    UINT OnWinExec(LPCTSTR lpszCmdLine, UINT nCmdShow) override
    {
        m_calls.push_back(Call{false, NULL, CString(), CString(lpszCmdLine), CString(), CString(), (int)nCmdShow});
        return m_nWinExecResult;
    }
    HWND OnHtmlHelp(HWND hWndCaller, LPCTSTR lpszFile, UINT uCommand, DWORD_PTR dwData) override
    {
        m_helpCalls.push_back(HelpCall{true, hWndCaller, CString(lpszFile), uCommand, (ULONG_PTR)dwData});
        return NULL;
    }
    BOOL OnWinHelp(HWND hWndMain, LPCTSTR lpszHelpFile, UINT uCommand, ULONG_PTR dwData) override
    {
        m_helpCalls.push_back(HelpCall{false, hWndMain, CString(lpszHelpFile), uCommand, dwData});
        return TRUE;
    }
};

// Installs a launcher for a scope and puts the previous one back.
class CLauncherScope
{
public:
    explicit CLauncherScope(ILauncher* pLauncher) : m_pPrevious(AfxSetLauncher(pLauncher)) {}
    ~CLauncherScope() { AfxSetLauncher(m_pPrevious); }
    CLauncherScope(const CLauncherScope&) = delete;
    CLauncherScope& operator=(const CLauncherScope&) = delete;

private:
    ILauncher* m_pPrevious;
};
