#pragma once
// CPageTurnIntervalDlg (template 178): the seconds between two pages of timed
// paging, 1 to 999, with a spin button.
#include "Dialog.h"
#include "NumEdit.h"
#include "SpinButtonCtrl.h"

class CPageTurnIntervalDlg : public CDialog
{
public:
    explicit CPageTurnIntervalDlg(WORD nSeconds, CWnd* pParent = NULL);

    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;

    WORD m_nSeconds; // the result after OK

    CNumEdit m_editSeconds;

protected:
    CSpinButtonCtrl m_spin;
};
