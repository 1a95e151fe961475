#pragma once
// The viewer of "warning.txt", opened from the login dialog.
#include "Dialog.h"
#include "PortvaleDefs.h"

class PORTVALE_API CDlgWarning : public CDialog
{
public:
    explicit CDlgWarning(CWnd* pParent = NULL);
    virtual ~CDlgWarning();

    CString m_strText;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
};
