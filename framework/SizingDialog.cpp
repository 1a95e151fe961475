/*
 * Connects a dialog to the controls manager it also inherits from: OnInitDialog starts the
 * manager, and the message handlers then pass it size, limit and destroy events.
 */
#include "SizingDialog.h"

IMPLEMENT_DYNAMIC(cdxCSizingDialog, CDialog)

BEGIN_MESSAGE_MAP(cdxCSizingDialog, CDialog)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

cdxCSizingDialog::cdxCSizingDialog() {}

cdxCSizingDialog::cdxCSizingDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}

cdxCSizingDialog::cdxCSizingDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : CDialog(lpszTemplateName, pParentWnd)
{
}

cdxCSizingDialog::~cdxCSizingDialog() {}

BOOL cdxCSizingDialog::OnInitDialog()
{
    BOOL bResult = CDialog::OnInitDialog();
    if (m_hWnd != NULL)
        DoInitWindow(*this, (GetStyle() & WS_CHILD) == 0);
    return bResult;
}

void cdxCSizingDialog::OnSize(UINT nType, int cx, int cy)
{
    // The base class handles the message before the manager does.
    CDialog::OnSize(nType, cx, cy);
    DoOnSize(nType, cx, cy);
}

void cdxCSizingDialog::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    CDialog::OnGetMinMaxInfo(lpMMI);
    DoOnGetMinMaxInfo(lpMMI);
}

void cdxCSizingDialog::OnDestroy()
{
    // The manager is shut down first, while the dialog's child windows still exist.
    DoDestroyWindow();
    CDialog::OnDestroy();
}
