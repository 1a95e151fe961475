/*
 * Shows a settlement statement in a resizable dialog and ties the OK button to the user's answer.
 * g_SettleFlag decides at opening whether the question is hidden or starts on disagree; each click
 * on an answer goes through UpdateOkButton.
 */
#include "SettleConfirmDlg.h"

#include "DataExchange.h"
#include "TradeLists.h"
#include "WinApp.h"

// clang-format off
BEGIN_MESSAGE_MAP(CSettleConfirmDlg, cdxCSizingDialog)
    ON_BN_CLICKED(IDC_SETTLE_AGREE, OnChoice)
    ON_BN_CLICKED(IDC_SETTLE_DISAGREE, OnChoice)
END_MESSAGE_MAP()
// clang-format on

CSettleConfirmDlg::CSettleConfirmDlg(CWnd* pParent) : cdxCSizingDialog(IDD, pParent), m_nChoice(-1), m_hIcon(NULL)
{
    m_hIcon = AfxGetApp() != NULL ? AfxGetApp()->LoadIcon(IDI_CANTREL) : NULL;
}

CSettleConfirmDlg::~CSettleConfirmDlg() {}

void CSettleConfirmDlg::DoDataExchange(CDataExchange* pDX)
{
    cdxCSizingDialog::DoDataExchange(pDX);
    // 0 is agree, 1 disagree, -1 no choice yet.
    DDX_Radio(pDX, IDC_SETTLE_AGREE, m_nChoice);
    DDX_Text(pDX, IDC_SETTLE_TEXT, m_strStatement);
}

BOOL CSettleConfirmDlg::OnInitDialog()
{
    cdxCSizingDialog::OnInitDialog();
    if (m_hIcon != NULL)
    {
        SetIcon(m_hIcon, TRUE);
        SetIcon(m_hIcon, FALSE);
    }
    AddSzControl(IDC_SETTLE_TEXT, mdResize, mdResize);
    AddSzControl(IDC_SETTLE_QUESTION, mdNone, mdRepos);
    AddSzControl(IDC_SETTLE_AGREE, mdNone, mdRepos);
    AddSzControl(IDC_SETTLE_DISAGREE, mdNone, mdRepos);
    AddSzControl(IDC_SETTLE_LINE, mdResize, mdRepos);
    AddSzControl(IDOK, mdRelative, mdRepos);
    AddSzControl(IDCANCEL, mdRelative, mdRepos);
    if (g_SettleFlag == '1')
    {
        GetDlgItem(IDC_SETTLE_QUESTION)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_SETTLE_AGREE)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_SETTLE_DISAGREE)->ShowWindow(SW_HIDE);
    }
    else if (g_SettleFlag == '2')
    {
        m_nChoice = 1;
        // Must come before UpdateOkButton, which reads the controls back and would otherwise
        // overwrite the preset choice. OK then stays disabled until agree is clicked.
        UpdateData(FALSE);
        UpdateOkButton();
    }
    return TRUE;
}

void CSettleConfirmDlg::OnChoice()
{
    UpdateOkButton();
}

void CSettleConfirmDlg::UpdateOkButton()
{
    UpdateData(TRUE);
    // With no choice, -1, the button keeps its state.
    if (m_nChoice == 0 || m_nChoice == 1)
        GetDlgItem(IDOK)->EnableWindow(m_nChoice == 0);
}
