#pragma once
// CColumnScrollIntervalDlg (template 214): the interval of automatic column
// scrolling, 1 to 999 seconds, with a spin button.
#include "Dialog.h"
#include "SpinButtonCtrl.h"

class CColumnScrollIntervalDlg : public CDialog
{
public:
    explicit CColumnScrollIntervalDlg(UINT nSeconds, CWnd* pParent = NULL);

    UINT m_nSeconds;

protected:
    CSpinButtonCtrl m_spin;
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
};
