/*
 * Runs the system's common dialogs as framework dialogs. AnswerBySeam lets an installed answerer
 * reply instead of a window. Otherwise the system call belongs between BeginSystemDialog and
 * EndSystemDialog, and HookProc attaches the object to the window in between. The object travels
 * to the hook in a thread-local pointer, so both calls and the dialog must be on one thread.
 */
#include "CommonDialog.h"
#include "ModalAnswerer.h"
#include "ResourceChain.h"
#include "TextConvert.h"
#include "WinApp.h"
#include <cstring>
#include <string>

namespace
{
// The dialog whose system window is being made on this thread.
thread_local CCommonDialog* t_pDialogInit = nullptr;
}

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)

CCommonDialog::CCommonDialog(CWnd* pParentWnd) : CDialog()
{
    m_pParentWnd = pParentWnd;
}

CCommonDialog::~CCommonDialog() {}

// When UpdateData fails, Default is not called, so the system dialog does not see OK and stays
// open.
void CCommonDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The system dialog ends itself.
    Default();
}

void CCommonDialog::OnCancel()
{
    Default();
}

// *pnResult is written only when TRUE is returned.
BOOL CCommonDialog::AnswerBySeam(LPCTSTR lpszTemplateName, INT_PTR* pnResult)
{
    IModalAnswerer* pAnswerer = AfxGetModalAnswerer();
    if (pAnswerer == NULL)
        return FALSE;
    INT_PTR nAnswer = IDCANCEL;
    if (!pAnswerer->OnDoModal(this, lpszTemplateName, &nAnswer))
        return FALSE;
    *pnResult = nAnswer;
    return TRUE;
}

HWND CCommonDialog::BeginSystemDialog()
{
    t_pDialogInit = this;
    return PreModal();
}

void CCommonDialog::EndSystemDialog()
{
    // Cleared here too, in case the system dialog failed before WM_INITDIALOG; otherwise a later
    // dialog could attach to this object.
    t_pDialogInit = nullptr;
    PostModal();
    // The window went with the system dialog; nothing may stay attached.
    if (m_hWnd != NULL && !::IsWindow(m_hWnd))
        Detach();
}

UINT_PTR CALLBACK CCommonDialog::HookProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (nMsg == WM_INITDIALOG)
    {
        CCommonDialog* pDialog = t_pDialogInit;
        // Cleared before OnInitDialog runs, so a dialog opened from there does not find this
        // object.
        t_pDialogInit = nullptr;
        if (pDialog == nullptr || pDialog->m_hWnd != NULL)
            return 1;
        pDialog->SubclassWindow(hWnd);
        BOOL bResult = TRUE;
        // Exceptions must not pass through the system code that calls the hook; a failed
        // OnInitDialog counts as TRUE, which leaves the focus to the system.
        try
        {
            bResult = pDialog->OnInitDialog();
        }
        catch (...)
        {
            bResult = TRUE;
        }
        return (UINT_PTR)bResult;
    }
    CCommonDialog* pDialog = DYNAMIC_DOWNCAST(CCommonDialog, CWnd::FromHandlePermanent(hWnd));
    // Messages that arrive before WM_INITDIALOG find no attached object and go to the system
    // dialog.
    if (pDialog == nullptr)
        return 0;
    try
    {
        return pDialog->HookMessage(nMsg, wParam, lParam);
    }
    catch (...)
    {
        return 0;
    }
}

UINT_PTR CCommonDialog::HookMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

HINSTANCE CCommonDialog::TemplateInstance(LPCTSTR lpszTemplateName)
{
    if (lpszTemplateName == NULL)
        return AfxGetInstanceHandle();
    HINSTANCE hInst = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG);
    return hInst != NULL ? hInst : AfxGetInstanceHandle();
}

void AFXAPI AfxCopyGbkText(LPSTR lpszDest, int nMaxBytes, const wchar_t* pszSource, int nLength)
{
    AfxCopyGbk(AfxWideToGbk(pszSource, nLength), lpszDest, nMaxBytes);
}
