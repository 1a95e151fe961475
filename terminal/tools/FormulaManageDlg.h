#pragma once
// CFormulaManageDlg (template 293): the user's view of the formula store. A
// tab per kind, the kind's formulas in a list with a preview of the selected
// one; new, modify, delete, and import and export of the whole store as an
// exchange file. CFormulaSelectDlg (template 1666) is the same dialog used to
// pick one formula (the edit dialog's copy command). CFormulaNoteDlg
// (template 259) edits a formula's note. All are modal.
#include "Dialog.h"
#include "Edit.h"
#include "FormulaRecord.h"
#include "ListCtrl.h"
#include "RichEditCtrl.h"
#include "TabCtrl.h"

#include "FormulaIds.h"

class CFormulaManageDlg : public CDialog
{
public:
    CFormulaManageDlg(UINT nIDTemplate, int nKind, CWnd* pParent);
    virtual ~CFormulaManageDlg();

    int GetKind() const { return m_nKind; }
    // Refills the list with the store's formulas of the kind and selects
    // the first row (an empty list clears the preview).
    void FillFormulaList(int nKind);
    // The stored formula of the first selected row, NULL when none.
    CBaseIndexSet* GetSelectedFormula();

    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual BOOL OnInitDialog() override;
    // A double click on the list, or Enter in it: modify the formula.
    virtual void OnDoubleClickList();

protected:
    CListCtrl m_listFormulas; // 1757
    CEdit m_editPreview;      // 1756
    CTabCtrl m_tabKinds;      // 1755
    int m_nKind;

    // Enter while the list has the focus.
    BOOL IsEnterInList(const MSG* pMsg) const;

    virtual void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnTabChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnNew();
    afx_msg void OnModify();
    afx_msg void OnDelete();
    afx_msg void OnImport();
    afx_msg void OnExport();

    DECLARE_MESSAGE_MAP()
};

class CFormulaSelectDlg : public CFormulaManageDlg
{
public:
    CFormulaSelectDlg(UINT nIDTemplate, int nKind, CWnd* pParent);
    virtual ~CFormulaSelectDlg();

    // The chosen formula after OK: its bytes 0 to 2404, the system flag 0.
    const CBaseIndexSet& GetFormula() const { return m_formula; }

    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnDoubleClickList() override;

protected:
    CBaseIndexSet m_formula;

    // With no row selected: a beep, and the dialog stays.
    virtual void OnOK() override;
};

class CFormulaNoteDlg : public CDialog
{
public:
    CFormulaNoteDlg(const CString& strNote, CWnd* pParent);
    virtual ~CFormulaNoteDlg();

    // The note after OK.
    const CString& GetNote() const { return m_strNote; }

    virtual BOOL OnInitDialog() override;

protected:
    CRichEditCtrl m_editNote; // 1198
    CString m_strNote;

    virtual void DoDataExchange(CDataExchange* pDX) override;
};
