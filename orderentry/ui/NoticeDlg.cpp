#include "NoticeDlg.h"

#include "DataExchange.h"
#include "TradeSettings.h"

int CNoticeDlg::s_nAlive = 0;

CNoticeDlg::CNoticeDlg(LPCTSTR pszText, CWnd* pParent) : CSelfClosingDlg(IDD, pParent), m_strNotice(pszText)
{
    ++s_nAlive;
}

CNoticeDlg::~CNoticeDlg()
{
    --s_nAlive;
}

BOOL CNoticeDlg::ShowNotice(LPCTSTR pszText)
{
    if (pszText != nullptr)
        m_strNotice = pszText;
    return CreateAndShow();
}

void CNoticeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NOTICE_TEXT, m_strNotice);
}

BOOL CNoticeDlg::OnInitDialog()
{
    CSelfClosingDlg::OnInitDialog();
    int nTime = CTradeSettings::GetNoticeTime();
    // A zero or negative time would close the window at once or never.
    if (nTime <= 0)
        nTime = 6000;
    CloseAfter((UINT)nTime);
    // No control takes the focus: the window does not take the keyboard.
    return FALSE;
}

void CNoticeDlg::OnOK()
{
    ShowWindow(SW_HIDE);
}

void CNoticeDlg::OnCancel()
{
    ShowWindow(SW_HIDE);
}
