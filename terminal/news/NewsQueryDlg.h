#pragma once
// CNewsQueryDlg: the news query builder. The user defines, changes, deletes
// and names saved queries, or (instant mode) builds one expression and runs it
// in the news pane at once. Codes come from the category tree and the item
// list of code.dat and from the news sources of the server.
#include "ComboBox.h"
#include "Dialog.h"
#include "ListBox.h"
#include "NumEdit.h"
#include "String.h"
#include "TreeCtrl.h"

#include <vector>

class CNewsPane;

class CNewsQueryDlg : public CDialog
{
public:
    explicit CNewsQueryDlg(CWnd* pParent = NULL);
    virtual ~CNewsQueryDlg();

    char m_szCodeFile[256];
    CString m_strName;
    CString m_strCode;
    CNewsPane* m_pPane;
    int m_nEditIndex;
    CTreeCtrl m_Tree;
    CListBox m_ItemList;
    CComboBox m_CodeBox;
    CComboBox m_NameBox;
    CString m_strKeyword;
    CString m_strExpr;
    int m_bSimple;
    int m_bAdvanced;
    int m_nMode; // 0 new query, 1 editing a saved query, 2 instant query
    CNumEdit m_ExprEdit;
    BYTE m_nLevel;
    int m_nMaxLevel;
    int m_nChoice1;
    int m_nChoice5;
    int m_nChoice6;
    int m_nChoice7;
    char* m_pCodeText; // code.dat, zero-terminated
    int m_nCodeLength;

    // Read by tests.
    // The saved-query index of names-box position nPosition; -1 for none.
    int GetQueryIndexOfPosition(int nPosition) const;

    void LoadCodeFile();
    void ResolveGoodsCode(LPCTSTR lpszText);
    void ResetToSimpleQuery();
    void OnUpdateQuery() {}

    afx_msg void OnSelectCategory(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnAnd();
    afx_msg void OnNot();
    afx_msg void OnOr();
    afx_msg void OnInsertCode();
    afx_msg void OnLevelUp();
    afx_msg void OnLevelDown();
    afx_msg void OnImportExpr();
    afx_msg void OnRunNow();
    afx_msg void OnNewQuery();
    afx_msg void OnDeleteQuery();
    afx_msg void OnSelectQuery();
    afx_msg void OnCodeEdit();
    afx_msg void OnAdvancedQuery();
    afx_msg void OnSimpleQuery();
    virtual void OnOK() override;
    virtual void OnCancel() override;

protected:
    // Names-box position -> index in g_NewsQueries (queries with empty names are not listed).
    std::vector<int> m_arQueryIndexes;

    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;

    void InsertText(LPCTSTR lpszText);
    void FillList(const std::vector<CString>& lines);
    void AppendSources();
    int LevelHeader(int nLevel) const;
    void FreeCodeText();
    void EnableControl(UINT nID, BOOL bEnable);
    void ShowControl(UINT nID, BOOL bShow);
    void SelectName(int nPosition);
    DECLARE_MESSAGE_MAP()
};
