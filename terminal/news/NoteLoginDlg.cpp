/*
 * Shows one web page in a modal dialog, or the page's address as text when the HTML control has no
 * window. Gf_RunNoteLoginDialog turns away a blank address, stores the address and runs the
 * dialog; OnInitDialog then creates the control and calls ShowPage, which picks between page and
 * text by the control's window handle.
 */
#include "NoteLoginDlg.h"

#include "InfoWindowIds.h"

#include "Launcher.h"
#include "ModalAnswerer.h"

#include <string.h>

namespace
{
// The program's own main icon (in the program file, not the language library).
const UINT IDI_PROGRAM_MAIN = 139;
} // namespace

IMPLEMENT_DYNCREATE(CNoteLoginDlg, CDialog)

BEGIN_MESSAGE_MAP(CNoteLoginDlg, CDialog)
    ON_BN_CLICKED(IDC_NOTELOGIN_OPEN_BROWSER, OnOpenInBrowser)
END_MESSAGE_MAP()

CNoteLoginDlg::CNoteLoginDlg(CWnd* pParent) : CDialog(IDD_NOTE_LOGIN, pParent), m_hIcon(NULL) {}

CNoteLoginDlg::~CNoteLoginDlg()
{
    // The icon was loaded without LR_SHARED, so this object owns it and must destroy it.
    if (m_hIcon != NULL)
        ::DestroyIcon(m_hIcon);
    if (m_wndHtml.GetSafeHwnd() != NULL)
        m_wndHtml.DestroyWindow();
}

void CNoteLoginDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CNoteLoginDlg::PreTranslateMessage(MSG* pMsg)
{
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CNoteLoginDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_hIcon = (HICON)::LoadImageA(::GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDI_PROGRAM_MAIN), IMAGE_ICON,
                                  ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0);
    if (m_hIcon != NULL)
        SetIcon(m_hIcon, FALSE);
    // The result is not tested here because ShowPage checks the control's handle itself.
    m_wndHtml.CreateFromStatic(IDC_NOTELOGIN_HTML, this);
    CenterWindow();
    ShowPage();
    return TRUE;
}

BOOL CNoteLoginDlg::ShowPage()
{
    ShowWindow(SW_SHOWNORMAL);
    HWND hButton = ::GetDlgItem(m_hWnd, IDC_NOTELOGIN_OPEN_BROWSER);
    if (m_wndHtml.GetSafeHwnd() != NULL)
    {
        if (hButton != NULL)
            ::ShowWindow(hButton, SW_HIDE);
        m_wndHtml.EnableWindow(TRUE);
        m_wndHtml.ShowWindow(SW_SHOW);
        m_wndHtml.SetActiveWindow();
        m_wndHtml.Navigate(m_strUrl);
        m_wndHtml.UpdateWindow();
        return TRUE;
    }
    // No page view: the placeholder tells where the page is.
    CString strText;
    if (!m_strUrl.IsEmpty())
    {
        CString strFormat;
        strFormat.LoadString(IDS_NOTELOGIN_NO_BROWSER);
        int nAt = strFormat.Find("%s");
        // The address is spliced in rather than formatted, so percent signs in it stay literal.
        // With "See %s." nAt is 4: Left(4) keeps "See " and Mid(6) keeps the full stop. A text
        // without the marker gets the address at its end.
        strText = nAt >= 0 ? strFormat.Left(nAt) + m_strUrl + strFormat.Mid(nAt + 2) : strFormat + m_strUrl;
    }
    SetDlgItemText(IDC_NOTELOGIN_HTML, strText);
    if (hButton != NULL)
        ::ShowWindow(hButton, m_strUrl.IsEmpty() ? SW_HIDE : SW_SHOW);
    return TRUE;
}

void CNoteLoginDlg::OnOpenInBrowser()
{
    // The shell would also open files and programs, hence the check of the scheme first.
    if (Gf_IsWebAddress(m_strUrl))
        AfxShellExecute(m_hWnd, "open", m_strUrl, NULL, NULL, SW_SHOWNORMAL);
}

bool Gf_IsWebAddress(LPCTSTR lpszUrl)
{
    if (lpszUrl == NULL)
        return false;
    return _strnicmp(lpszUrl, "http://", 7) == 0 || _strnicmp(lpszUrl, "https://", 8) == 0;
}

void Gf_RunNoteLoginDialog(LPCTSTR lpszUrl)
{
    // No address, no page: an empty white window would say nothing.
    CString strUrl = lpszUrl != NULL ? lpszUrl : "";
    // An address made only of blanks counts as none.
    strUrl.Trim();
    if (strUrl.IsEmpty())
    {
        AfxMessageBox("没有设置通知登录页面的地址。", MB_OK | MB_ICONINFORMATION);
        return;
    }
    CNoteLoginDlg dlg(NULL);
    // The address must be set before DoModal, since ShowPage reads it while the dialog
    // initializes.
    dlg.SetUrl(lpszUrl);
    dlg.DoModal();
}
