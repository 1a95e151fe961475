#pragma once
// CAboutDlg: the About box (dialog 100) that the main sheet's system menu
// opens; label 1144 shows the title text the caller sets.
#include "CantrelIds.h"
#include "Dialog.h"
#include "String.h"


class CAboutDlg : public CDialog
{
public:
    CAboutDlg();
    enum
    {
        IDD = IDD_ABOUTBOX
    };
    CString m_strTitle;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
