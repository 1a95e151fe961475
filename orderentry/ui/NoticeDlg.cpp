#include "NoticeDlg.h"

#include "DataExchange.h"
#include "TradeSettings.h"
#include "UiHelpers.h"

int CNoticeDlg::s_nAlive = 0;

namespace
{
const UINT_PTR TIMER_CLOSE = 1;
}

BEGIN_MESSAGE_MAP(CNoticeDlg, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CNoticeDlg::CNoticeDlg(LPCTSTR pszText, CWnd* pParent)
    : CDialog(IDD, pParent), m_strNotice(pszText), m_bCreated(FALSE)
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
    if (!CantrelCreateOwnerless(this, IDD))
    {
        delete this;
        return FALSE;
    }
    m_bCreated = TRUE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CNoticeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NOTICE_TEXT, m_strNotice);
}

BOOL CNoticeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    int nTime = CTradeSettings::GetNoticeTime();
    // A zero or negative time would close the window at once or never.
    if (nTime <= 0)
        nTime = 6000;
    SetTimer(TIMER_CLOSE, (UINT)nTime, nullptr);
    CantrelCenterOnScreen(this);
    return TRUE;
}

void CNoticeDlg::OnOK()
{
    ShowWindow(SW_HIDE);
}

void CNoticeDlg::OnCancel()
{
    ShowWindow(SW_HIDE);
}

void CNoticeDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_CLOSE)
    {
        KillTimer(TIMER_CLOSE);
        DestroyWindow();
        return;
    }
    CDialog::OnTimer(nIDEvent);
}

void CNoticeDlg::PostNcDestroy()
{
    CDialog::PostNcDestroy();
    if (m_bCreated)
        delete this;
}
