#pragma once
// CFunctionSelectDlg (template 266): picks a function of the analysis library
// by class and title from the formula store's function library, and hands
// back its name with an empty argument list ("SMA( , ,)") for the formula
// text. The name shown may be changed before OK; with no function selected
// the typed name is taken, with its own argument list.
#include "Dialog.h"
#include "ListCtrl.h"
#include "RichEditCtrl.h"

#include "FormulaIds.h"

class CImageList;
class CSelfFormulaMgr;

class CFunctionSelectDlg : public CDialog
{
public:
    enum
    {
        IDD = IDD_FUNCTION_SELECT
    };
    // pStore NULL: the terminal's store (GpSelfFormulaMgr).
    explicit CFunctionSelectDlg(CWnd* pParent = NULL, CSelfFormulaMgr* pStore = NULL);
    virtual ~CFunctionSelectDlg();

    virtual BOOL OnInitDialog() override;
    // The text to insert; empty when the dialog was cancelled.
    CString GetResult() const;

    // "NAME(" then n - 1 times " ," then ")" for n > 0 arguments; the name alone for none.
    static CString AppendArgumentList(const CString& strName, int nArguments);

protected:
    CListCtrl m_listFunctions;   // 1271
    CListCtrl m_listClasses;     // 1274
    CImageList* m_pImageList;
    CRichEditCtrl m_editFunction; // 1212
    CString m_strResult;
    CSelfFormulaMgr* m_pStore;

    void FillClasses();
    void FillFunctions();
    void DeleteImageList();

    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual void OnOK() override;
    virtual void OnCancel() override;
    afx_msg void OnClassItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnFunctionItemChanged(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()
};
