/*
 * Starts programs, documents and help viewers, or hands the request to an installed ILauncher
 * instead. Each Afx call reads the shared pointer g_pLauncher once: when it is set, the arguments
 * go to that object unchanged, otherwise the texts are converted to UTF-16 and the Windows API is
 * called. AfxSetLauncher takes no ownership, so an installed object must live until it is replaced
 * and the calls running in it have returned.
 */
#include "Launcher.h"
#include "TextConvert.h"
#include <atomic>
#include <shellapi.h>
#include <string>

namespace
{
// NULL selects the real Windows calls. The atomic protects the pointer only; it does not keep the
// object alive.
std::atomic<ILauncher*> g_pLauncher(nullptr);

HINSTANCE RealShellExecute(HWND hWnd, LPCTSTR lpszOperation, LPCTSTR lpszFile, LPCTSTR lpszParameters,
                           LPCTSTR lpszDirectory, int nShowCmd)
{
    CWideText operation(lpszOperation), parameters(lpszParameters), directory(lpszDirectory);
    std::wstring strFile = AfxGbkToWide(lpszFile);
    return ::ShellExecuteW(hWnd, operation.Get(), strFile.c_str(), parameters.Get(), directory.Get(), nShowCmd);
}

UINT RealWinExec(LPCTSTR lpszCmdLine, UINT nCmdShow)
{
    // WinExec's rules, with the command line in UTF-16.
    std::wstring strCmdLine = AfxGbkToWide(lpszCmdLine);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = (WORD)nCmdShow;
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into its command line, so it gets the string's own buffer and not a
    // constant text.
    if (!::CreateProcessW(NULL, &strCmdLine[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
    {
        // Failures become WinExec codes below 32: a missing file gives 2, a missing path 3, a bad
        // image 11, and other errors, such as access denied, 0.
        DWORD dwError = ::GetLastError();
        if (dwError == ERROR_FILE_NOT_FOUND)
            return ERROR_FILE_NOT_FOUND;
        if (dwError == ERROR_PATH_NOT_FOUND)
            return ERROR_PATH_NOT_FOUND;
        if (dwError == ERROR_BAD_EXE_FORMAT)
            return ERROR_BAD_FORMAT;
        return 0;
    }
    // Like WinExec: wait until the new program is ready for input, briefly.
    ::WaitForInputIdle(pi.hProcess, 30000);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return 33;
}

HWND RealHtmlHelp(HWND hWndCaller, LPCTSTR lpszFile, UINT uCommand, DWORD_PTR dwData)
{
    // The viewer lives in hhctrl.ocx; without it there is no help.
    typedef HWND(WINAPI * PFN_HTMLHELPW)(HWND, LPCWSTR, UINT, DWORD_PTR);
    // The local static loads the module once per process. A failed load is remembered too, so
    // later calls return NULL without another try.
    static HMODULE s_hModule = ::LoadLibraryW(L"hhctrl.ocx");
    if (s_hModule == NULL)
        return NULL;
    PFN_HTMLHELPW pfn = (PFN_HTMLHELPW)(void*)::GetProcAddress(s_hModule, "HtmlHelpW");
    if (pfn == NULL)
        return NULL;
    CWideText file(lpszFile);
    return pfn(hWndCaller, file.Get(), uCommand, dwData);
}
} // namespace

ILauncher* AFXAPI AfxSetLauncher(ILauncher* pLauncher)
{
    // Storing the new pointer and reading the old one are a single step, so CLauncherScope gets
    // back exactly the launcher it replaced.
    return g_pLauncher.exchange(pLauncher);
}

ILauncher* AFXAPI AfxGetLauncher()
{
    return g_pLauncher.load();
}

HINSTANCE AFXAPI AfxShellExecute(HWND hWnd, LPCTSTR lpszOperation, LPCTSTR lpszFile, LPCTSTR lpszParameters,
                                 LPCTSTR lpszDirectory, int nShowCmd)
{
    ILauncher* pLauncher = AfxGetLauncher();
    if (pLauncher != nullptr)
        return pLauncher->OnShellExecute(hWnd, lpszOperation, lpszFile, lpszParameters, lpszDirectory, nShowCmd);
    return RealShellExecute(hWnd, lpszOperation, lpszFile, lpszParameters, lpszDirectory, nShowCmd);
}

UINT AFXAPI AfxWinExec(LPCTSTR lpszCmdLine, UINT nCmdShow)
{
    ILauncher* pLauncher = AfxGetLauncher();
    if (pLauncher != nullptr)
        return pLauncher->OnWinExec(lpszCmdLine, nCmdShow);
    return RealWinExec(lpszCmdLine, nCmdShow);
}

HWND AFXAPI AfxHtmlHelp(HWND hWndCaller, LPCTSTR lpszFile, UINT uCommand, DWORD_PTR dwData)
{
    ILauncher* pLauncher = AfxGetLauncher();
    if (pLauncher != nullptr)
        return pLauncher->OnHtmlHelp(hWndCaller, lpszFile, uCommand, dwData);
    return RealHtmlHelp(hWndCaller, lpszFile, uCommand, dwData);
}

BOOL AFXAPI AfxWinHelp(HWND hWndMain, LPCTSTR lpszHelpFile, UINT uCommand, ULONG_PTR dwData)
{
    ILauncher* pLauncher = AfxGetLauncher();
    if (pLauncher != nullptr)
        return pLauncher->OnWinHelp(hWndMain, lpszHelpFile, uCommand, dwData);
    CWideText file(lpszHelpFile);
    return ::WinHelpW(hWndMain, file.Get(), uCommand, dwData);
}
