/*
 * Lets the user edit one formula, test it and store it. The controls hold what is being typed and
 * a working record holds the formula: ShowFormula fills the controls from the record, CopyFieldsTo
 * goes the other way. Testing and saving both pass through RunTest, which refreshes the record and
 * has the formula manager examine it; a save then rebuilds the record from zero and replaces or
 * adds it in the store. Copying another formula or fetching from the server overwrites the record
 * up to its system flag and refills the controls.
 */
#include "FormulaEditDlg.h"

#include "Analysis.h"
#include "ControlHelpers.h"
#include "Dc.h"
#include "DataExchange.h"
#include "DialogHelpers.h"
#include "FormulaManageDlg.h"
#include "FunctionSelectDlg.h"
#include "ModalAnswerer.h"
#include "PasswordDlg.h"
#include "SelfFormulaMgr.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
// Bytes of the record copied from another formula or the server: all but the
// system flag at the end.
const size_t FORMULA_COPY_BYTES = sizeof(CBaseIndexSet) - 1;

// Typed lengths of the text fields (characters).
const int NAME_FIELD_CHARS = 16;
const int PASSWORD_FIELD_CHARS = 10;
const int DESCRIPTION_FIELD_CHARS = 255;
// A name holds at most this many bytes.
const int FORMULA_NAME_MAX_BYTES = FORMULA_NAME_SIZE - 1;

const COLORREF RESULT_BACKGROUND = RGB(192, 192, 192);
const COLORREF RESULT_TEXT = RGB(0, 0, 255);

// The ids must run row by row in the template, four to a parameter in the order name, value,
// lower, upper. Row 2, column 3 gives the first id plus 11.
int ParamId(int nRow, int nColumn)
{
    return IDC_FORMULA_PARAM_FIRST + 4 * nRow + nColumn;
}

// Copies a GBK text into a fixed field, cut at a character boundary so that
// its NUL fits.
void CopyField(char* pField, size_t nSize, const CString& strText)
{
    const CString strCut = Gf_CutAtCharacter(strText, int(nSize) - 1);
    // Clearing the whole field supplies the NUL and leaves no tail of a longer text that stood
    // there before.
    memset(pField, 0, nSize);
    memcpy(pField, (LPCTSTR)strCut, size_t(strCut.GetLength()));
}

CString LoadText(UINT nId)
{
    CString str;
    str.LoadString(nId);
    return str;
}
} // namespace

// Walks from the start, because a byte taken alone does not tell whether it begins or ends a GBK
// character. With a limit of 5 and three double-byte characters, nCut goes 0, 2, 4 and stops
// there, since 6 would pass the limit; 4 bytes are returned.
CString Gf_CutAtCharacter(const CString& strText, int nMaxBytes)
{
    const int nLength = strText.GetLength();
    if (nLength <= nMaxBytes)
        return strText;
    const unsigned char* p = reinterpret_cast<const unsigned char*>((LPCTSTR)strText);
    int nCut = 0;
    while (nCut < nMaxBytes)
    {
        // 0x81 to 0xFE marks the first byte of a pair. Such a byte at the very end of the text has
        // no partner and counts as one.
        const int nStep = (p[nCut] >= 0x81 && p[nCut] <= 0xFE && nCut + 1 < nLength) ? 2 : 1;
        if (nCut + nStep > nMaxBytes)
            break;
        nCut += nStep;
    }
    return strText.Left(nCut);
}

CString Gf_FieldText(const char* pField, size_t nSize)
{
    // The search stays inside the field, so a field filled to its last byte yields nSize bytes and
    // does not run on into the next member.
    const void* pEnd = memchr(pField, 0, nSize);
    const size_t nLength = pEnd != NULL ? size_t(static_cast<const char*>(pEnd) - pField) : nSize;
    return CString(pField, int(nLength));
}

// clang-format off
BEGIN_MESSAGE_MAP(CFormulaEditDlg, CDialog)
    ON_BN_CLICKED(IDC_FORMULA_TEST, OnTest)
    ON_BN_CLICKED(IDC_FORMULA_NOTE, OnNote)
    ON_BN_CLICKED(IDC_FORMULA_INSERT_FUNCTION, OnInsertFunction)
    ON_BN_CLICKED(IDC_FORMULA_FETCH, OnFetchFromServer)
    ON_BN_CLICKED(IDC_FORMULA_COPY, OnCopyFormula)
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()
// clang-format on

CFormulaEditDlg::CFormulaEditDlg(UINT nIDTemplate, CFormulaManageDlg* pManager, const CBaseIndexSet* pFormula)
    : CDialog(nIDTemplate, pManager), m_bNotePending(0), m_bExisting(pFormula != NULL ? 1 : 0), m_pManager(pManager)
{
    // The rich edit window class must be registered before the template creates its control, or
    // the dialog cannot be created.
    AfxInitRichEdit2();
    memset(&m_formula, 0, sizeof(m_formula));
    if (pFormula != NULL)
    {
        m_formula = *pFormula;
        m_strPassword = Gf_FieldText(m_formula.m_szPassword, sizeof(m_formula.m_szPassword));
        // Kept apart from the record's name, which the next test overwrites with whatever is typed
        // in the name field.
        m_strOriginalName = Gf_FieldText(m_formula.m_szName, sizeof(m_formula.m_szName));
    }
}

CFormulaEditDlg::~CFormulaEditDlg() {}

void CFormulaEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FORMULA_TEXT, m_editFormula);
    DDX_Text(pDX, IDC_FORMULA_PASSWORD, m_strPassword);
    // These strings do not feed the record: CopyFieldsTo reads the controls directly.
    DDX_Text(pDX, IDC_FORMULA_DESCRIPTION, m_strDescription);
    DDX_Text(pDX, IDC_FORMULA_NAME, m_strName);
}

// Without a manager a new formula gets kind 0, because its working record starts zeroed.
BYTE CFormulaEditDlg::GetKind() const
{
    return m_pManager != NULL ? BYTE(m_pManager->GetKind()) : m_formula.m_byKind;
}

BOOL CFormulaEditDlg::OnInitDialog()
{
    // Has to come first: it runs DoDataExchange, which attaches m_editFormula, and the editor
    // setup below needs the attached control.
    CDialog::OnInitDialog();

    m_editFormula.InitFormat();
    m_editFormula.SetCaseSensitive(0);
    m_editFormula.SetStringDelimiters("\"");
    m_editFormula.SetCommentChars('\'', 0);
    m_editFormula.AddKeywords(lpszFun);
    m_editFormula.AddNames(g_strIndicatorNames);

    SendDlgItemMessage(IDC_FORMULA_NAME, EM_LIMITTEXT, NAME_FIELD_CHARS, 0);
    SendDlgItemMessage(IDC_FORMULA_PASSWORD, EM_LIMITTEXT, PASSWORD_FIELD_CHARS, 0);
    SendDlgItemMessage(IDC_FORMULA_DESCRIPTION, EM_LIMITTEXT, DESCRIPTION_FIELD_CHARS, 0);

    // m_editParams is flat, four entries to a row with the name first, so row 1 uses entries 4 to
    // 7.
    for (int nRow = 0; nRow < MAX_FORMULA_PARAMS; nRow++)
    {
        CNameEdit& name = m_editParams[nRow * 4];
        name.SubclassDlgItem(ParamId(nRow, 0), this, NUMEDIT_NUMBER | NUMEDIT_LETTER);
        name.SetMaxLength(10);
        name.SetLetterFirst(1);
        for (int nColumn = 1; nColumn < 4; nColumn++)
        {
            CNameEdit& number = m_editParams[nRow * 4 + nColumn];
            number.SubclassDlgItem(ParamId(nRow, nColumn), this, NUMEDIT_INTEGER);
            number.SetRange(-999.0, 999.0, 0);
            // Four characters are just enough for -999, the longest number in the range.
            number.SetMaxLength(4);
        }
    }

    // An existing formula fills the fields and offers no copying from another one; a new formula
    // has nothing to fetch yet.
    if (m_bExisting)
    {
        ShowFormula();
        if (CWnd* pCopy = GetDlgItem(IDC_FORMULA_COPY))
            pCopy->ShowWindow(SW_HIDE);
    }
    else if (CWnd* pFetch = GetDlgItem(IDC_FORMULA_FETCH))
        pFetch->ShowWindow(SW_HIDE);
    // The server keeps only the system formulas.
    if (m_formula.m_bySystem == 0)
    {
        if (CWnd* pFetch = GetDlgItem(IDC_FORMULA_FETCH))
            pFetch->ShowWindow(SW_HIDE);
    }
    CenterWindow();
    return TRUE;
}

// Zero becomes an empty text, and CopyFieldsTo turns it back into 0, since atoi gives 0 for an
// empty text.
void CFormulaEditDlg::SetNumberField(int nID, int nValue)
{
    CString strText;
    if (nValue != 0)
        strText.Format("%d", nValue);
    SetDlgItemText(nID, strText);
}

CString CFormulaEditDlg::FieldString(int nID) const
{
    CString strText;
    GetDlgItemText(nID, strText);
    return strText;
}

void CFormulaEditDlg::ShowFormula()
{
    SetDlgItemText(IDC_FORMULA_DESCRIPTION, Gf_FieldText(m_formula.m_szDescription, sizeof(m_formula.m_szDescription)));
    SetDlgItemText(IDC_FORMULA_NAME, Gf_FieldText(m_formula.m_szName, sizeof(m_formula.m_szName)));
    SetDlgItemText(IDC_FORMULA_PASSWORD, Gf_FieldText(m_formula.m_szPassword, sizeof(m_formula.m_szPassword)));
    CheckDlgButton(IDC_FORMULA_OPTION, m_formula.m_byOption != 0 ? BST_CHECKED : BST_UNCHECKED);
    for (int nRow = 0; nRow < MAX_FORMULA_PARAMS; nRow++)
    {
        SetDlgItemText(ParamId(nRow, 0), Gf_FieldText(m_formula.m_szParamNames[nRow], FORMULA_NAME_SIZE));
        // A zero shows as an empty field, so a refill leaves no number of
        // the formula shown before.
        SetNumberField(ParamId(nRow, 1), m_formula.m_nValue[nRow]);
        SetNumberField(ParamId(nRow, 2), m_formula.m_nLower[nRow]);
        SetNumberField(ParamId(nRow, 3), m_formula.m_nUpper[nRow]);
    }
    m_editFormula.SetWindowText(Gf_FieldText(m_formula.m_szFormula, sizeof(m_formula.m_szFormula)));
}

// Writes only the members named here; kind, system flag, option, note and steps keep what the
// record held. When the formula text is too long the other fields have already been written, while
// m_szFormula still has its old content.
BOOL CFormulaEditDlg::CopyFieldsTo(CBaseIndexSet& record)
{
    CopyField(record.m_szDescription, sizeof(record.m_szDescription), FieldString(IDC_FORMULA_DESCRIPTION));
    CopyField(record.m_szName, sizeof(record.m_szName), FieldString(IDC_FORMULA_NAME));
    CopyField(record.m_szPassword, sizeof(record.m_szPassword), FieldString(IDC_FORMULA_PASSWORD));
    for (int nRow = 0; nRow < MAX_FORMULA_PARAMS; nRow++)
    {
        CopyField(record.m_szParamNames[nRow], FORMULA_NAME_SIZE, FieldString(ParamId(nRow, 0)));
        record.m_nValue[nRow] = INT16(atoi(FieldString(ParamId(nRow, 1))));
        record.m_nLower[nRow] = INT16(atoi(FieldString(ParamId(nRow, 2))));
        record.m_nUpper[nRow] = INT16(atoi(FieldString(ParamId(nRow, 3))));
    }
    CString strText;
    m_editFormula.GetWindowText(strText);
    // Checked before the copy, because CopyField would shorten the text and a different formula
    // would be tested and stored.
    if (strText.GetLength() > FORMULA_TEXT_MAX_BYTES)
        return FALSE;
    CopyField(record.m_szFormula, sizeof(record.m_szFormula), strText);
    return TRUE;
}

// OnDrawItem paints from m_strResult, so the string is set first; UpdateWindow then repaints at
// once instead of waiting for the message loop.
void CFormulaEditDlg::ShowResult(const CString& strResult)
{
    m_strResult = strResult;
    if (CWnd* pResult = GetDlgItem(IDC_FORMULA_RESULT))
    {
        pResult->Invalidate();
        pResult->UpdateWindow();
    }
}

// Refreshes the working record as a side effect, even when the test fails, but does not change the
// store. Without a formula manager it returns FALSE and shows no reason.
BOOL CFormulaEditDlg::RunTest()
{
    if (!CopyFieldsTo(m_formula))
    {
        // Nothing of a text over the limit is cut off silently: the part
        // past it is shown selected.
        CString strText;
        m_editFormula.GetWindowText(strText);
        // The selection needs character positions, not bytes: behind ten double-byte characters,
        // byte offset 20 is position 10.
        const long nFrom = m_editFormula.CharFromByteOffset(FORMULA_TEXT_MAX_BYTES);
        const long nTo = m_editFormula.CharFromByteOffset(strText.GetLength());
        ShowResult(LoadText(IDS_FORMULA_TEXT_TOO_LONG));
        // A rich edit hides its selection while another control, such as the test button, has the
        // focus; this keeps the marked part visible.
        m_editFormula.HideSelection(FALSE, FALSE);
        m_editFormula.SetSel(nFrom, nTo);
        return FALSE;
    }
    if (GpSelfFormulaMgr == NULL)
        return FALSE;
    // wEnd is the end of the offending span and wLength its length: 12 and 5 select bytes 7 to 12.
    // A length greater than the end would give a negative start, so the span then begins at 0.
    WORD wEnd = 0;
    WORD wLength = 0;
    if (GpSelfFormulaMgr->IsPassExamine(&m_formula, wEnd, wLength))
    {
        ShowResult(LoadText(IDS_FORMULA_TEST_PASSED));
        return TRUE;
    }
    ShowResult(GpSelfFormulaMgr->GetLastError());
    // The span is in bytes of the record's text; the control counts characters.
    const int nStart = wLength <= wEnd ? wEnd - wLength : 0;
    m_editFormula.HideSelection(FALSE, FALSE);
    m_editFormula.SetSel(m_editFormula.CharFromByteOffset(nStart), m_editFormula.CharFromByteOffset(wEnd));
    return FALSE;
}

void CFormulaEditDlg::OnTest()
{
    RunTest();
}

void CFormulaEditDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (nIDCtl != IDC_FORMULA_RESULT)
    {
        CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    CDC dc;
    // The device context is only borrowed. Without the Detach at the end, the CDC destructor would
    // delete a handle that belongs to the sender of the message.
    dc.Attach(lpDrawItemStruct->hDC);
    CRect rect(lpDrawItemStruct->rcItem);
    // Before the first test the field takes the dialog's face colour and so does not stand out.
    if (m_strResult.IsEmpty())
        dc.FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    else
    {
        dc.FillSolidRect(&rect, RESULT_BACKGROUND);
        // The previous font is selected again after drawing, so the borrowed context goes back as
        // it came.
        CFont* pOldFont = dc.SelectObject(GetFont());
        dc.SetBkColor(RESULT_BACKGROUND);
        dc.SetTextColor(RESULT_TEXT);
        dc.DrawText(m_strResult, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (pOldFont != NULL)
            dc.SelectObject(pOldFont);
    }
    dc.Detach();
}

// The dialog closes only after the formula is stored; a missing description, a failed exchange or
// a refused save leaves it open with the typed text intact.
void CFormulaEditDlg::OnOK()
{
    if (FieldString(IDC_FORMULA_DESCRIPTION).IsEmpty())
    {
        AfxMessageBox(IDS_FORMULA_NEED_DESCRIPTION, MB_ICONWARNING | MB_OK);
        return;
    }
    if (!UpdateData(TRUE))
        return;
    if (SaveFormula())
        EndDialog(IDOK);
}

// The test runs first, so a formula that fails it never reaches the checks on name and text or the
// store.
int CFormulaEditDlg::SaveFormula()
{
    if (!RunTest())
        return 0;
    const CString strName = FieldString(IDC_FORMULA_NAME);
    if (strName.IsEmpty())
    {
        AfxMessageBox(IDS_FORMULA_NEED_NAME, MB_ICONWARNING | MB_OK);
        return 0;
    }
    // GetLength counts bytes while the field limits characters, so a name of 16 double-byte
    // characters is 32 bytes long. It is refused rather than cut, because the name is the key by
    // which the store finds a formula.
    if (strName.GetLength() > FORMULA_NAME_MAX_BYTES)
    {
        AfxMessageBox(IDS_FORMULA_NAME_TOO_LONG, MB_ICONWARNING | MB_OK);
        return 0;
    }
    CString strText;
    m_editFormula.GetWindowText(strText);
    if (strText.IsEmpty())
    {
        AfxMessageBox(IDS_FORMULA_NEED_TEXT, MB_ICONWARNING | MB_OK);
        return 0;
    }

    // The record anew from the fields; the system flag and the note stay.
    const BYTE bySystem = m_formula.m_bySystem;
    char szNote[sizeof(m_formula.m_szNote)];
    memcpy(szNote, m_formula.m_szNote, sizeof(szNote));
    // Starting from zero keeps out remnants of a copied or fetched formula, such as steps that
    // this template has no fields for.
    memset(&m_formula, 0, sizeof(m_formula));
    m_formula.m_byKind = GetKind();
    // Only a formula opened for change keeps its system flag; a new one is stored with 0.
    m_formula.m_bySystem = m_bExisting ? bySystem : 0;
    memcpy(m_formula.m_szNote, szNote, sizeof(szNote));
    m_formula.m_byOption = IsDlgButtonChecked(IDC_FORMULA_OPTION) == BST_CHECKED ? 1 : 0;
    // The result needs no check here: RunTest has already turned away a text over the limit.
    CopyFieldsTo(m_formula);
    // Step fields exist only in some templates; where the first is absent, all steps stay 0.
    if (GetDlgItem(IDC_FORMULA_STEP_FIRST) != NULL)
    {
        for (int i = 0; i < MAX_FORMULA_PARAMS; i++)
            m_formula.m_nStep[i] = INT16(atoi(FieldString(IDC_FORMULA_STEP_FIRST + i)));
    }
    if (GpSelfFormulaMgr == NULL)
        return 0;
    int nResult = 0;
    // Searches by the name at opening, so a rename replaces the old entry instead of leaving it
    // beside a new one. If that entry has gone meanwhile, the formula is added.
    if (m_bExisting && GpSelfFormulaMgr->FindFormula(m_strOriginalName, m_formula.m_byKind) != NULL)
        nResult = GpSelfFormulaMgr->ReplaceFormula(m_strOriginalName, &m_formula);
    else
        nResult = GpSelfFormulaMgr->AddFormula(&m_formula);
    // After a rename the stored entry bears the new name, and a later save or note change has to
    // look for that one.
    if (nResult)
        m_strOriginalName = Gf_FieldText(m_formula.m_szName, sizeof(m_formula.m_szName));
    return nResult;
}

void CFormulaEditDlg::OnNote()
{
    CFormulaNoteDlg dlg(Gf_FieldText(m_formula.m_szNote, sizeof(m_formula.m_szNote)), this);
    if (dlg.DoModal() != IDOK)
        return;
    const CString strNote = dlg.GetNote();
    // One byte is kept for the NUL. A longer note is refused whole, and the record keeps its
    // previous one.
    if (strNote.GetLength() > int(sizeof(m_formula.m_szNote)) - 1)
    {
        AfxMessageBox(IDS_FORMULA_NOTE_TOO_LONG, MB_ICONWARNING | MB_OK);
        return;
    }
    CopyField(m_formula.m_szNote, sizeof(m_formula.m_szNote), strNote);
    if (m_bNotePending || GpSelfFormulaMgr == NULL)
        return;
    // A formula being modified: only the stored note changes now; the rest
    // of the fields wait for OK.
    const BYTE byKind = m_bExisting ? m_formula.m_byKind : GetKind();
    CBaseIndexSet* pStored = GpSelfFormulaMgr->FindFormula(m_strOriginalName, byKind);
    if (pStored == NULL)
        return;
    // Works on a copy of the stored record, so the change enters the store through ReplaceFormula
    // and not behind the manager's back.
    CBaseIndexSet stored = *pStored;
    memcpy(stored.m_szNote, m_formula.m_szNote, sizeof(stored.m_szNote));
    GpSelfFormulaMgr->ReplaceFormula(m_strOriginalName, &stored);
}

void CFormulaEditDlg::OnInsertFunction()
{
    CFunctionSelectDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    // Replaces the selected text, or inserts at the caret when nothing is selected.
    m_editFormula.ReplaceSel(dlg.GetResult(), FALSE);
}

void CFormulaEditDlg::OnFetchFromServer()
{
    if (GpSelfFormulaMgr == NULL)
        return;
    // Fetches into a copy, so a failed fetch leaves the working record as it was.
    CBaseIndexSet fetched = m_formula;
    const CString strName =
        m_strOriginalName.IsEmpty() ? Gf_FieldText(m_formula.m_szName, sizeof(m_formula.m_szName)) : m_strOriginalName;
    if (!GpSelfFormulaMgr->FetchServerFormula(strName, m_formula.m_byKind, &fetched, this))
        return;
    // Everything but the system flag is replaced, name and note included, and the refill discards
    // what was typed but not saved.
    memcpy(&m_formula, &fetched, FORMULA_COPY_BYTES);
    ShowFormula();
}

void CFormulaEditDlg::OnCopyFormula()
{
    // The choice is confined to formulas of the kind this one will be saved as.
    CFormulaSelectDlg dlg(IDD_FORMULA_SELECT, GetKind(), this);
    if (dlg.DoModal() != IDOK)
        return;
    const CBaseIndexSet& chosen = dlg.GetFormula();
    const CString strPassword = Gf_FieldText(chosen.m_szPassword, sizeof(chosen.m_szPassword));
    if (!strPassword.IsEmpty())
    {
        // A protected formula is copied only after its password is entered; cancelling or a
        // mismatch leaves the fields unchanged. The password is copied along with the rest.
        CPasswordDlg password(this);
        if (password.DoModal() != IDOK || password.m_strPassword != strPassword)
            return;
    }
    memcpy(&m_formula, &chosen, FORMULA_COPY_BYTES);
    ShowFormula();
}

// ---------------------------------------------------------------------------
// CFormulaParamDlg

// clang-format off
BEGIN_MESSAGE_MAP(CFormulaParamDlg, CFormulaEditDlg)
END_MESSAGE_MAP()
// clang-format on

CFormulaParamDlg::CFormulaParamDlg(UINT nIDTemplate, CFormulaManageDlg* pManager, const CBaseIndexSet* pFormula)
    : CFormulaEditDlg(nIDTemplate, pManager, pFormula)
{
}

CFormulaParamDlg::~CFormulaParamDlg() {}

void CFormulaParamDlg::DoDataExchange(CDataExchange* pDX)
{
    CFormulaEditDlg::DoDataExchange(pDX);
}

BOOL CFormulaParamDlg::OnInitDialog()
{
    // The base class fills all fields except the steps, which are added here. A zero step leaves
    // its field empty, and the save reads that back as 0.
    CFormulaEditDlg::OnInitDialog();
    for (int i = 0; i < MAX_FORMULA_PARAMS; i++)
    {
        if (m_formula.m_nStep[i] != 0)
        {
            CString strStep;
            strStep.Format("%d", m_formula.m_nStep[i]);
            SetDlgItemText(IDC_FORMULA_STEP_FIRST + i, strStep);
        }
    }
    return TRUE;
}
