#include "MessageDlg.h"

#include "DataExchange.h"
#include "UiHelpers.h"

#include <string.h>

int CMessageDlg::s_nAlive = 0;

namespace
{
const UINT_PTR TIMER_CLOSE = 1;

// A text field of the record that need not end with a NUL.
CString FieldText(const char* pField, size_t nSize)
{
    return CString(pField, (int)strnlen(pField, nSize));
}
}

BEGIN_MESSAGE_MAP(CMessageDlg, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CMessageDlg::CMessageDlg(const TradeMessage& message, int nStayTime, CWnd* pParent)
    : CDialog(IDD, pParent), m_Message(message), m_nStayTime(nStayTime), m_bCreated(FALSE)
{
    ++s_nAlive;
}

CMessageDlg::~CMessageDlg()
{
    --s_nAlive;
}

CString CMessageDlg::TypeText(BYTE byLevel)
{
    return CString((byLevel & 0x80) ? "人工" : "系统");
}

CString CMessageDlg::LevelText(BYTE byLevel)
{
    switch (byLevel)
    {
    case 1:
    case 129:
        return CString("普通");
    case 2:
    case 130:
        return CString("警告");
    case 3:
    case 131:
        return CString("危险");
    default:
        return CString("未知");
    }
}

CString CMessageDlg::RecordTime() const
{
    return FieldText(m_Message.m_szTime, sizeof(m_Message.m_szTime));
}

BOOL CMessageDlg::ShowMessage()
{
    m_strType = TypeText(m_Message.m_byLevel);
    m_strLevel = LevelText(m_Message.m_byLevel);
    m_strSender = FieldText(m_Message.m_szSender, sizeof(m_Message.m_szSender));
    m_strSubject = FieldText(m_Message.m_szSubject, sizeof(m_Message.m_szSubject));
    m_strText = FieldText(m_Message.m_szText, sizeof(m_Message.m_szText));
    m_strTime = RecordTime();
    return CreateAndShow(nullptr);
}

BOOL CMessageDlg::ShowError(LPCTSTR pszType, LPCTSTR pszLevel, LPCTSTR pszText)
{
    m_strType = pszType;
    m_strLevel = pszLevel;
    m_strSender.Empty();
    m_strSubject.Empty();
    m_strText = pszText;
    m_strTime = RecordTime();
    return CreateAndShow("错误信息");
}

BOOL CMessageDlg::CreateAndShow(LPCTSTR pszCaption)
{
    if (!CantrelCreateOwnerless(this, IDD))
    {
        delete this;
        return FALSE;
    }
    m_bCreated = TRUE;
    ShowWindow(SW_SHOW);
    if (pszCaption != nullptr)
        SetWindowText(pszCaption);
    return TRUE;
}

void CMessageDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MESSAGE_SUBJECT, m_strSubject);
    DDX_Text(pDX, IDC_MESSAGE_SENDER, m_strSender);
    DDX_Text(pDX, IDC_MESSAGE_TIME, m_strTime);
    DDX_Text(pDX, IDC_MESSAGE_TYPE, m_strType);
    DDX_Text(pDX, IDC_MESSAGE_LEVEL, m_strLevel);
    DDX_Text(pDX, IDC_MESSAGE_TEXT, m_strText);
}

BOOL CMessageDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_nStayTime > 0)
        SetTimer(TIMER_CLOSE, (UINT)m_nStayTime * 1000, nullptr);
    CantrelCenterOnScreen(this);
    return TRUE;
}

void CMessageDlg::OnOK()
{
    DestroyWindow();
}

void CMessageDlg::OnCancel()
{
    DestroyWindow();
}

void CMessageDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_CLOSE)
    {
        KillTimer(TIMER_CLOSE);
        DestroyWindow();
        return;
    }
    CDialog::OnTimer(nIDEvent);
}

void CMessageDlg::PostNcDestroy()
{
    CDialog::PostNcDestroy();
    if (m_bCreated)
        delete this;
}
