#pragma once
// cdxCSizingDialog: a dialog whose controls follow its size by anchor rules
// (DynamicControlsManager.h). The base OnInitDialog makes the dialog
// resizable (a sizing frame, a size grip), takes its size as the minimum
// and starts the manager; the derived OnInitDialog then adds the rules:
//     BOOL CMyDlg::OnInitDialog()
//     {
//         cdxCSizingDialog::OnInitDialog();
//         AddSzControl(m_edit, mdResize, mdResize);
//         AddSzControl(IDOK, mdRelative, mdRepos);
//         ...
//     }
#include "FrameworkDefs.h"
#include "Dialog.h"
#include "DynamicControlsManager.h"

class FWAPI cdxCSizingDialog : public CDialog, public cdxCDynamicControlsManager
{
    DECLARE_DYNAMIC(cdxCSizingDialog)
public:
    cdxCSizingDialog();
    explicit cdxCSizingDialog(UINT nIDTemplate, CWnd* pParentWnd = NULL);
    explicit cdxCSizingDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = NULL);
    virtual ~cdxCSizingDialog();

    virtual BOOL OnInitDialog() override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()
};
