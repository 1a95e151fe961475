#pragma once
// The group choice dialogs: the save-as dialog (a quote pane's goods or
// columns stored as a group), the group list dialog (a goods group and a title
// group side by side, with new, edit and to-top buttons) and the group
// selection dialog (one group of one kind, optionally edited first). They work
// on the group list of the manager of their kind in memory; whoever opened them
// writes the group file.
#include "Button.h"
#include "Dialog.h"
#include "ListBox.h"
#include "NumEdit.h"
#include "String.h"

class CGroupManager;

// The manager of a kind: bit 0 set, the title groups; clear, the goods groups.
CGroupManager* Gf_GroupManagerOfKind(int nKind);
LPCTSTR Gf_GroupKindWord(int nKind);

// ---- The save-as dialog (1651) ----------------------------------------------------------------

class CGroupTransferDlg : public CDialog
{
public:
    // pSource: the quote pane whose columns (kind 1) or rows are stored.
    CGroupTransferDlg(int nKind, CWnd* pSource, CWnd* pParent = NULL);
    // OK takes what the dialog holds and closes.
    virtual void OnOK() override;

    CString GetResult() const { return m_strResult; }
    // The manager the dialog stores into (default: the program's of the kind).
    void SetManager(CGroupManager* pManager) { m_pManager = pManager; }

    // Members, in order.
    CListBox m_lbGroups;
    CString m_strName;
    int m_nKind;
    LPCTSTR m_pszKindWord;
    CGroupManager* m_pManager;
    CWnd* m_pSource;
    CNumEdit m_edName;
    CString m_strResult;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    afx_msg void OnGroupSelChange();
    DECLARE_MESSAGE_MAP()
};

// ---- The group list dialog (228) --------------------------------------------------------------

class CGroupListDlg : public CDialog
{
public:
    explicit CGroupListDlg(CWnd* pParent = NULL);
    // OK takes what the dialog holds and closes.
    virtual void OnOK() override;

    CString GetGoodsGroupName() const { return m_strGoodsGroup; }
    CString GetTitleGroupName() const { return m_strTitleGroup; }

    CButton m_btnGoodsNew;  // 1447
    CButton m_btnGoodsTop;  // 1450
    CButton m_btnGoodsEdit; // 1439
    CListBox m_lbTitles;    // 1429
    CListBox m_lbGoods;     // 1435
    CString m_strGoodsGroup;
    CString m_strTitleGroup;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    // 1443 disabled while the selected title group is "System".
    void UpdateTitleEditState();
    void EditSelected(CListBox& list, CGroupManager* pManager);
    void NewGroup(CListBox& list, CGroupManager* pManager);
    void MoveToTop(CListBox& list, CGroupManager* pManager);

    afx_msg void OnGoodsEdit();
    afx_msg void OnGoodsNew();
    afx_msg void OnGoodsTop();
    afx_msg void OnTitleEdit();
    afx_msg void OnTitleNew();
    afx_msg void OnTitleTop();
    afx_msg void OnTitleSelChange();
    afx_msg void OnListDblClk();
    DECLARE_MESSAGE_MAP()
};

// ---- The group selection dialog (187) ---------------------------------------------------------

const int GROUP_SELECT_TITLES = 0x01;      // title groups (else goods groups)
const int GROUP_SELECT_EDIT_BUTTON = 0x10; // the edit button shown

class CGroupSelectDlg : public CDialog
{
public:
    CGroupSelectDlg(int nFlags, BOOL bAllGroups, CWnd* pParent = NULL);
    // OK takes what the dialog holds and closes.
    virtual void OnOK() override;

    CString GetGroupName() const { return m_strGroup; }
    void SetManager(CGroupManager* pManager) { m_pManager = pManager; }

    CListBox m_lbGroups;
    CString m_strGroup;
    int m_nFlags;
    CGroupManager* m_pManager;
    BOOL m_bAllGroups;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    afx_msg void OnEdit();
    afx_msg void OnGroupDblClk();
    DECLARE_MESSAGE_MAP()
};
