#pragma once
// The message window: a self-closing window that shows a message of the
// server, an exchange state change or an order or cancel error, and closes
// itself after the stay time. Create it with new and do not hold on to it.
#include "SelfClosingDlg.h"
#include "String.h"
#include "TradeRecords.h"
#include "CantrelIds.h"

class CMessageDlg : public CSelfClosingDlg
{
public:
    enum
    {
        IDD = IDD_MESSAGE_DLG
    };

    // Copies the 376-byte message record; nStayTime in seconds, 0: until
    // the user closes the window.
    CMessageDlg(const TradeMessage& message, int nStayTime, CWnd* pParent = NULL);
    virtual ~CMessageDlg() override;

    // Fills the texts from the record and shows the window. FALSE when the
    // window could not be made (the object is freed then).
    BOOL ShowMessage();
    // An error notice: type and level as given ("下单"/"撤单", "错误"), empty
    // sender and subject, the text, the time of the record; caption "错误信息".
    BOOL ShowError(LPCTSTR pszType, LPCTSTR pszLevel, LPCTSTR pszText);

    // The texts of the type and level of a level byte ("人工"/"系统";
    // "普通", "警告", "危险", "未知").
    static CString TypeText(BYTE byLevel);
    static CString LevelText(BYTE byLevel);

    TradeMessage m_Message;
    int m_nStayTime;
    CString m_strSubject; // IDC_MESSAGE_SUBJECT
    CString m_strSender;  // IDC_MESSAGE_SENDER
    CString m_strTime;    // IDC_MESSAGE_TIME
    CString m_strType;    // IDC_MESSAGE_TYPE
    CString m_strLevel;   // IDC_MESSAGE_LEVEL
    CString m_strText;    // IDC_MESSAGE_TEXT

    // Number of message windows alive (tests and leak checks).
    static int s_nAlive;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    virtual void OnCancel() override;

private:
    // Time text from the 8 bytes of the record's time field.
    CString RecordTime() const;
    BOOL ShowWithCaption(LPCTSTR pszCaption);
};
