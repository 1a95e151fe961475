#pragma once
// CCenteredDlg: a dialog that centres itself over its parent (or owner) when it
// opens; the base of the small chart dialogs.
#include "Dialog.h"

class CCenteredDlg : public CDialog
{
public:
    CCenteredDlg(UINT nTemplateId, CWnd* pParent);
    virtual BOOL OnInitDialog() override;
};
