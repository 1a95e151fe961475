#pragma once
// The server notice viewer, with a check box against repeating the notice; its
// state is kept as [NetNotice] "Repeate" in the settings file the owner names.
#include "Button.h"
#include "Dialog.h"
#include "PortvaleDefs.h"

class PORTVALE_API CDlgShowNotice : public CDialog
{
public:
    explicit CDlgShowNotice(CWnd* pParent = NULL);
    virtual ~CDlgShowNotice();

    void SetIniFile(CString strIniFile);

    CButton m_chkNoRepeat;
    int m_nRepeat;
    CString m_strNotice;
    CString m_strIniFile;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;

    afx_msg void OnChkNetnotice();
    afx_msg void OnBtnNetnoticeOk();
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()
};
