/*
 * Sends each message box to the installed answerer or, with none, to MessageBoxW. The
 * AfxMessageBox overload taking a string id loads the text and calls the text overload, which goes
 * through the application object when there is one and straight to AfxShowMessageBox otherwise.
 * The answerer is one atomic pointer shared by all threads and is not owned here.
 */
#include "ModalAnswerer.h"
#include "TextConvert.h"
#include "WinApp.h"
#include "Wnd.h"
#include <atomic>
#include <string>

namespace
{
std::atomic<IModalAnswerer*> g_pAnswerer(nullptr);
} // namespace

IModalAnswerer* AFXAPI AfxSetModalAnswerer(IModalAnswerer* pAnswerer)
{
    // The swap is one atomic step, so when two threads install at once each gets back the pointer
    // it really replaced.
    return g_pAnswerer.exchange(pAnswerer);
}

IModalAnswerer* AFXAPI AfxGetModalAnswerer()
{
    return g_pAnswerer.load();
}

int AFXAPI AfxShowMessageBox(HWND hWndOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    // Defaults are filled in before the answerer is asked, so it gets the same text and caption as
    // the real box.
    if (lpszText == NULL)
        lpszText = "";
    if (lpszCaption == NULL)
        lpszCaption = AfxGetAppName();
    IModalAnswerer* pAnswerer = AfxGetModalAnswerer();
    if (pAnswerer != nullptr)
        return pAnswerer->OnMessageBox(lpszText, lpszCaption, nType);

    if (hWndOwner == NULL)
    {
        CWnd* pMainWnd = AfxGetMainWnd();
        HWND hWndMain = pMainWnd->GetSafeHwnd();
        if (hWndMain != NULL && ::IsWindowEnabled(hWndMain))
            hWndOwner = hWndMain;
    }
    std::wstring strText = AfxGbkToWide(lpszText);
    std::wstring strCaption = AfxGbkToWide(lpszCaption);
    return ::MessageBoxW(hWndOwner, strText.c_str(), strCaption.c_str(), nType);
}

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp != NULL)
        return pApp->DoMessageBox(lpszText, nType, nIDHelp);
    return AfxShowMessageBox(NULL, lpszText, NULL, nType);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString strPrompt;
    strPrompt.LoadString(nIDPrompt);
    // (UINT)-1 means no help id was given, so the prompt's id serves: AfxMessageBox(100) passes on
    // nIDHelp 100.
    if (nIDHelp == (UINT)-1)
        nIDHelp = nIDPrompt;
    return AfxMessageBox(strPrompt, nType, nIDHelp);
}
