#pragma once
// The notice window: one line of text in a modeless window without parent
// that is destroyed when its timer fires ([Config] Warn ms through the
// framework's profile, default 6000). "关闭" and the close box only hide it.
// The object frees itself when its window is destroyed: create it with new
// and do not hold on to it.
#include "Dialog.h"
#include "String.h"
#include "CantrelIds.h"

class CNoticeDlg : public CDialog
{
public:
    enum { IDD = IDD_NOTICE_DLG };

    explicit CNoticeDlg(LPCTSTR pszText, CWnd* pParent = NULL);
    virtual ~CNoticeDlg() override;

    // Replaces the text when one is given, makes the window and shows it.
    // FALSE when the window could not be made (the object is freed then).
    BOOL ShowNotice(LPCTSTR pszText = NULL);

    CString m_strNotice;    // 1104

    // Number of notice windows alive (tests and leak checks).
    static int s_nAlive;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    virtual void OnCancel() override;
    virtual void PostNcDestroy() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);

private:
    BOOL m_bCreated;        // the window exists: its end frees the object

    DECLARE_MESSAGE_MAP()
};
