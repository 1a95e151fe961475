#pragma once
// CFormulaEditDlg (template 153): creates or changes one formula of the
// formula store: its text with syntax colouring, name, password,
// description, note, option flag and up to four parameters; tests the text
// against the analysis library and stores it. CFormulaParamDlg (template
// 1667) is the same dialog for buy/sell-point formulas, with a step per
// parameter. The formula manager opens both, modal.
//
// The dialog remembers the name the formula had when it was opened: the save
// and the note command replace the stored formula of that name, so a renamed
// formula never overwrites another one.
#include "Dialog.h"
#include "FormulaRecord.h"
#include "FormulaRichEdit.h"
#include "NameEdit.h"

#include "FormulaIds.h"

class CFormulaManageDlg;

// The most bytes of a formula text.
const int FORMULA_TEXT_MAX_BYTES = FORMULA_TEXT_SIZE - 1;

// At most nMaxBytes bytes of a GBK text, never ending inside a double-byte
// character.
CString Gf_CutAtCharacter(const CString& strText, int nMaxBytes);
// The text of a fixed field that may lack its NUL.
CString Gf_FieldText(const char* pField, size_t nSize);

class CFormulaEditDlg : public CDialog
{
public:
    // pFormula NULL: a new formula (working record zero). pManager gives the
    // kind the save uses; without one the working record's kind counts.
    CFormulaEditDlg(UINT nIDTemplate, CFormulaManageDlg* pManager, const CBaseIndexSet* pFormula);
    virtual ~CFormulaEditDlg();

    // Set by the manager for a new formula: a changed note waits for the save.
    int m_bNotePending;

    virtual BOOL OnInitDialog() override;

    // Fills the fields from the working record.
    void ShowFormula();
    // The save behind OK: 1 when stored, else 0 (the reason shown).
    int SaveFormula();

    const CBaseIndexSet& GetWorkingRecord() const { return m_formula; }
    // The test result as it is drawn in the result field (empty before a test).
    const CString& GetTestResult() const { return m_strResult; }

protected:
    CNameEdit m_editParams[MAX_FORMULA_PARAMS * 4]; // per row: name, value, lower, upper
    CString m_strPassword;
    CString m_strDescription;
    CString m_strName;
    CFormulaRichEdit m_editFormula; // 1212
    CBaseIndexSet m_formula;        // the working record
    int m_bExisting;
    CFormulaManageDlg* m_pManager;
    CString m_strOriginalName; // the stored formula's name when opened
    CString m_strResult;       // the last test result

    // The kind the save and the copy command use.
    BYTE GetKind() const;
    // Copies the fields into the record (texts cut at a character boundary to
    // their fields, the formula text only when it fits). FALSE when the
    // formula text is over FORMULA_TEXT_MAX_BYTES.
    BOOL CopyFieldsTo(CBaseIndexSet& record);
    // The test of the fields: TRUE when the library passes the text, else the
    // reason in the result field and the offending characters selected.
    BOOL RunTest();
    void ShowResult(const CString& strResult);
    void SetNumberField(int nID, int nValue);
    CString FieldString(int nID) const;

    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual void OnOK() override;

    afx_msg void OnTest();
    afx_msg void OnNote();
    afx_msg void OnInsertFunction();
    afx_msg void OnFetchFromServer();
    afx_msg void OnCopyFormula();
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);

    DECLARE_MESSAGE_MAP()
};

class CFormulaParamDlg : public CFormulaEditDlg
{
public:
    CFormulaParamDlg(UINT nIDTemplate, CFormulaManageDlg* pManager, const CBaseIndexSet* pFormula);
    virtual ~CFormulaParamDlg();

    virtual BOOL OnInitDialog() override;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
};
