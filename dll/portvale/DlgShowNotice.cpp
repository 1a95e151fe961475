/*
 * Shows a notice with a check box and keeps the box's choice in an ini file. The owner fills
 * m_strNotice and calls SetIniFile before opening, since OnInitDialog reads the file once. Clicks
 * update m_nRepeat, and both the OK button and WM_CLOSE write it back.
 */
#include "DlgShowNotice.h"

#include "DataExchange.h"
#include "LoginIds.h"
#include "PortvaleIds.h"
#include "Profile.h"

// clang-format off
BEGIN_MESSAGE_MAP(CDlgShowNotice, CDialog)
    ON_BN_CLICKED(IDC_NOTICE_NOREPEAT, CDlgShowNotice::OnChkNetnotice)
    ON_BN_CLICKED(IDC_NOTICE_OK, CDlgShowNotice::OnBtnNetnoticeOk)
    ON_WM_CLOSE()
END_MESSAGE_MAP()
// clang-format on

CDlgShowNotice::CDlgShowNotice(CWnd* pParent) : CDialog(IDD_SHOW_NOTICE, pParent), m_nRepeat(0) {}

CDlgShowNotice::~CDlgShowNotice() {}

void CDlgShowNotice::SetIniFile(CString strIniFile)
{
    m_strIniFile = strIniFile;
}

void CDlgShowNotice::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NOTICE_NOREPEAT, m_chkNoRepeat);
    DDX_Check(pDX, IDC_NOTICE_NOREPEAT, m_nRepeat);
    DDX_Text(pDX, IDC_NOTICE_TEXT, m_strNotice);
}

BOOL CDlgShowNotice::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString strText;
    strText.LoadString(IDS_HOST_NOTICE_NOREPEAT);
    SetDlgItemText(IDC_NOTICE_NOREPEAT, strText);
    strText.LoadString(IDS_HOST_NOTICE_OK);
    SetDlgItemText(IDC_NOTICE_OK, strText);
    strText.LoadString(IDS_HOST_NOTICE_CAPTION);
    SetWindowText(strText);
    // A missing key gives 0, so the box starts out checked.
    m_nRepeat = (int)AfxGetProfileIntFromFile(m_strIniFile, "NetNotice", "Repeate", 0);
    // Puts out the notice text, but also sets the box straight from m_nRepeat, the reverse of its
    // meaning, so the SetCheck below has to follow.
    UpdateData(FALSE);
    // The box says "do not repeat": checked while repeating is off.
    m_chkNoRepeat.SetCheck(m_nRepeat == 0 ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CDlgShowNotice::OnChkNetnotice()
{
    // The stored number is the opposite of the box: checked gives 0, unchecked 1.
    m_nRepeat = m_chkNoRepeat.GetCheck() == BST_UNCHECKED ? 1 : 0;
}

void CDlgShowNotice::OnBtnNetnoticeOk()
{
    CString strValue;
    strValue.Format("%d", m_nRepeat);
    AfxWriteProfileStringToFile(m_strIniFile, "NetNotice", "Repeate", strValue);
    EndDialog(1);
}

void CDlgShowNotice::OnClose()
{
    OnBtnNetnoticeOk();
}
