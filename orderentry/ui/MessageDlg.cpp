/*
 * Shows one trade message or error notice in a modeless window. ShowMessage and ShowError fill the
 * text members first, then ShowWithCaption creates the window, and DoDataExchange carries the
 * texts into the controls. The record is copied in the constructor, so the caller's copy need not
 * outlive it.
 */
#include "MessageDlg.h"

#include "DataExchange.h"

#include <string.h>

int CMessageDlg::s_nAlive = 0;

namespace
{
// A text field of the record that need not end with a NUL.
CString FieldText(const char* pField, size_t nSize)
{
    // The length stops at the field size: a time of "09:30:15" fills all 8 bytes without a NUL and
    // still gives just those 8 characters.
    return CString(pField, (int)strnlen(pField, nSize));
}
}

CMessageDlg::CMessageDlg(const TradeMessage& message, int nStayTime, CWnd* pParent)
    : CSelfClosingDlg(IDD, pParent), m_Message(message), m_nStayTime(nStayTime)
{
    ++s_nAlive;
}

CMessageDlg::~CMessageDlg()
{
    --s_nAlive;
}

CString CMessageDlg::TypeText(BYTE byLevel)
{
    // The top bit tells the two origins apart: 129 (0x81) has it set, 1 does not.
    return CString((byLevel & 0x80) ? "人工" : "系统");
}

CString CMessageDlg::LevelText(BYTE byLevel)
{
    // Each pair is one level without and with the 0x80 bit, as in 2 and 130. Values outside the
    // three pairs, such as 0 or 132, reach the default.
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
    return ShowWithCaption(nullptr);
}

BOOL CMessageDlg::ShowError(LPCTSTR pszType, LPCTSTR pszLevel, LPCTSTR pszText)
{
    m_strType = pszType;
    m_strLevel = pszLevel;
    m_strSender.Empty();
    m_strSubject.Empty();
    m_strText = pszText;
    // Even an error notice takes its time from the record, so the caller has to fill that field.
    m_strTime = RecordTime();
    return ShowWithCaption("错误信息");
}

BOOL CMessageDlg::ShowWithCaption(LPCTSTR pszCaption)
{
    // After a failure the object may already be freed, so nothing here touches a member on that
    // path.
    if (!CreateAndShow())
        return FALSE;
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
    CSelfClosingDlg::OnInitDialog();
    // Seconds become milliseconds: 5 gives 5000. With 0 or less no closing time is set.
    if (m_nStayTime > 0)
        CloseAfter((UINT)m_nStayTime * 1000);
    // No control takes the focus: the window does not take the keyboard.
    return FALSE;
}

void CMessageDlg::OnOK()
{
    // The window is modeless, so it is destroyed; the EndDialog of the base handler is meant for
    // modal dialogs.
    DestroyWindow();
}

void CMessageDlg::OnCancel()
{
    DestroyWindow();
}
