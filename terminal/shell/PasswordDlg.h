#pragma once
// CPasswordDlg: asks for a password (template 260, edit 1015). The caller
// reads m_strPassword after OK.
#include "Dialog.h"
#include "FrameIds.h"

class CPasswordDlg : public CDialog
{
public:
    explicit CPasswordDlg(CWnd* pParent = NULL);
    virtual ~CPasswordDlg();
    virtual void DoDataExchange(CDataExchange* pDX) override;

    CString m_strPassword; // the text typed
};
