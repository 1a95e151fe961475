#pragma once
// The notice window: one line of text in a self-closing window that is
// destroyed when its timer fires ([Config] Warn ms through the framework's
// profile, default 6000). "关闭" and the close box only hide it. Create it
// with new and do not hold on to it.
#include "SelfClosingDlg.h"
#include "String.h"
#include "CantrelIds.h"

class CNoticeDlg : public CSelfClosingDlg
{
public:
    enum
    {
        IDD = IDD_NOTICE_DLG
    };

    explicit CNoticeDlg(LPCTSTR pszText, CWnd* pParent = NULL);
    virtual ~CNoticeDlg() override;

    // Replaces the text when one is given, makes the window and shows it.
    // FALSE when the window could not be made (the object is freed then).
    BOOL ShowNotice(LPCTSTR pszText = NULL);

    CString m_strNotice; // 1104

    // Number of notice windows alive (tests and leak checks).
    static int s_nAlive;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    virtual void OnCancel() override;
};
