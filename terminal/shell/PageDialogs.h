#pragma once
// The shell's small page dialogs: the new-page dialog (rows or columns of
// panes), the server-message dialog and the page-file dialog of the
// document's save, delete and rename commands.
#include "ComboBox.h"
#include "Dialog.h"
#include "FileDialog.h"
#include "PictureStatic.h"

class CNewPageDlg : public CDialog
{
public:
    explicit CNewPageDlg(CWnd* pParent = NULL);
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;

    CPictureStatic m_picture1;
    CPictureStatic m_picture2;
    int m_nLayout; // 1 rows of panes, 0 columns of panes
};

class CServerMsgDlg : public CDialog
{
public:
    CServerMsgDlg(LPCTSTR lpszText, CWnd* pParent = NULL);
    virtual void DoDataExchange(CDataExchange* pDX) override;

    CString m_strText; // at most 1024 characters
};

// Page-file dialog modes (the active document's page-dialog mode).
const int PAGE_DIALOG_SAVE = 0;
const int PAGE_DIALOG_DELETE = 1;
const int PAGE_DIALOG_RENAME = 2;

class CPageFileDlg : public CFileDialog
{
public:
    CPageFileDlg(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = NULL, LPCTSTR lpszFileName = NULL,
                 DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                 LPCTSTR lpszFilter = "Page files(*.pag)|*.pag|All files(*.*)|*.*||", CWnd* pParentWnd = NULL);

    virtual void DoDataExchange(CDataExchange* pDX) override;

    CString m_strNewName; // the rename field's text
    CComboBox m_combo;

protected:
    virtual void OnInitDone() override;
    virtual BOOL OnFileNameOK() override;
    afx_msg void OnComboCloseUp();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
