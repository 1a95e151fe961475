/*
 * Lets three small dialogs hand their results over through public members that outlive the
 * windows. A radio choice becomes a layout number, a message text is exchanged with one field, and
 * the system file dialog gains template controls. That file dialog adapts its caption, button and
 * rename field to the current page-dialog mode once its controls exist.
 */
#include "PageDialogs.h"
#include "DataExchange.h"
#include "PaneServices.h"

// ---- New page ---------------------------------------------------------------------------------

CNewPageDlg::CNewPageDlg(CWnd* pParent) : CDialog(256, pParent), m_nLayout(1) {}

BOOL CNewPageDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_picture1.SetBitmap(265);
    m_picture1.SubclassDlgItem(1753, this);
    m_picture1.SizeToBitmap();
    m_picture2.SetBitmap(267);
    m_picture2.SubclassDlgItem(1754, this);
    m_picture2.SizeToBitmap();
    // Inverse of the mapping in OnOK: 1 checks button 1752, any other value 1751.
    CheckRadioButton(1751, 1752, m_nLayout == 1 ? 1752 : 1751);
    return TRUE;
}

void CNewPageDlg::OnOK()
{
    // The button is read before the base call ends the dialog; a cancelled dialog leaves m_nLayout
    // as it was.
    m_nLayout = IsDlgButtonChecked(1752) ? 1 : 0;
    CDialog::OnOK();
}

// ---- Server message ---------------------------------------------------------------------------

CServerMsgDlg::CServerMsgDlg(LPCTSTR lpszText, CWnd* pParent) : CDialog(122, pParent), m_strText(lpszText) {}

void CServerMsgDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 1013, m_strText);
    // Must directly follow the exchange of the same field, because the check acts on the control
    // exchanged last.
    DDV_MaxChars(pDX, m_strText, 1024);
}

// ---- Page file ------------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CPageFileDlg, CFileDialog)
    ON_CBN_CLOSEUP(1860, OnComboCloseUp)
    ON_WM_DESTROY()
END_MESSAGE_MAP()
// clang-format on

CPageFileDlg::CPageFileDlg(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                           LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd)
{
    // Without this flag the system ignores lpTemplateName.
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
    m_ofn.lpTemplateName = MAKEINTRESOURCE(326);
}

void CPageFileDlg::DoDataExchange(CDataExchange* pDX)
{
    CFileDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 1814, m_strNewName);
    DDX_Control(pDX, 1860, m_combo);
}

void CPageFileDlg::OnInitDone()
{
    CFileDialog::OnInitDone();
    // All three start hidden, so only the rename branch has to show what it needs; the combo box
    // stays hidden in each mode.
    const int hidden[] = {1813, 1814, 1860};
    for (int nId : hidden)
    {
        if (CWnd* pItem = GetDlgItem(nId))
            pItem->ShowWindow(SW_HIDE);
    }
    // The template's window is a child of the system dialog, so the caption and the Cancel button
    // are reached through the parent.
    CWnd* pDialog = GetParent();
    int nMode = Gf_GetPageDialogMode();
    // An open dialog keeps the system's caption and button in mode 0.
    if (nMode == PAGE_DIALOG_SAVE && m_bOpenFileDialog)
        return;
    static const char* const kCaptions[] = {"保存页面文件", "删除页面文件", "重命名页面文件"};
    static const char* const kButtons[] = {"保存", "删除", "改名"};
    // The mode indexes both tables, so a value outside 0 to 2 must leave first.
    if (nMode < 0 || nMode > 2)
        return;
    if (pDialog != NULL)
        pDialog->SetWindowText(kCaptions[nMode]);
    SetControlText(IDOK, kButtons[nMode]);
    if (nMode == PAGE_DIALOG_RENAME)
    {
        CWnd* pLabel = GetDlgItem(1813);
        CWnd* pCancel = pDialog != NULL ? pDialog->GetDlgItem(IDCANCEL) : NULL;
        if (pLabel != NULL)
        {
            if (pCancel != NULL)
                pLabel->SendMessage(WM_SETFONT, pCancel->SendMessage(WM_GETFONT), TRUE);
            pLabel->ShowWindow(SW_SHOW);
        }
        if (CWnd* pEdit = GetDlgItem(1814))
            pEdit->ShowWindow(SW_SHOW);
    }
}

BOOL CPageFileDlg::OnFileNameOK()
{
    UpdateData(TRUE);
    return CFileDialog::OnFileNameOK();
}

void CPageFileDlg::OnComboCloseUp() {}

void CPageFileDlg::OnDestroy()
{
    // Takes the text while the edit window still exists, also when the dialog was cancelled and
    // OnFileNameOK never ran.
    if (CWnd* pEdit = GetDlgItem(1814))
        pEdit->GetWindowText(m_strNewName);
    CFileDialog::OnDestroy();
}
