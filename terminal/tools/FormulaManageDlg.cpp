/*
 * Lists the stored formulas of one kind and runs the commands on them: create, change, delete,
 * import and export. The rows hold only text; to preview, change, delete or choose a formula, its
 * record is looked up anew in the formula manager by the row's name and the current kind. After a
 * successful change the list is built again from the store, and selecting a row refreshes the
 * preview. CFormulaSelectDlg reuses the list to give its caller a copy of the chosen record, and
 * CFormulaNoteDlg edits a single note text.
 */
#include "FormulaManageDlg.h"

#include "ControlHelpers.h"
#include "DataExchange.h"
#include "FileDialog.h"
#include "FormulaEditDlg.h"
#include "ImageList.h"
#include "ModalAnswerer.h"
#include "PasswordDlg.h"
#include "QuovexApp.h"
#include "SelfFormulaMgr.h"

#include <string.h>

#include <string>

namespace
{
// Kinds run from 0 to 3 and serve as tab index, list image index and offset from the first tab
// title, so tabs, icons and title strings must keep the same order.
const int KIND_COUNT = 4;
const int NOTE_FIELD_CHARS = 1024;

CString LoadText(UINT nId)
{
    CString str;
    str.LoadString(nId);
    return str;
}

// The list also reports focus changes and deselection through the same notification. Only a step
// from unselected to selected counts, so moving from one row to another refreshes the preview
// once.
bool BecameSelected(const NMHDR* pNMHDR)
{
    const NMLISTVIEW* pItem = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    return pItem->iItem >= 0 && (pItem->uChanged & LVIF_STATE) && (pItem->uNewState & LVIS_SELECTED) &&
           !(pItem->uOldState & LVIS_SELECTED);
}

// Keeps the process's current directory across a file dialog, which may move it.
class CCurrentDirectoryScope
{
public:
    // If the directory cannot be read, the string stays empty and the destructor changes nothing.
    CCurrentDirectoryScope()
    {
        wchar_t szDir[MAX_PATH * 2] = L"";
        if (::GetCurrentDirectoryW(MAX_PATH * 2, szDir) > 0)
            m_strDir = szDir;
    }
    ~CCurrentDirectoryScope()
    {
        if (!m_strDir.empty())
            ::SetCurrentDirectoryW(m_strDir.c_str());
    }
    // A copy would restore the directory a second time, at the end of its own lifetime.
    CCurrentDirectoryScope(const CCurrentDirectoryScope&) = delete;
    CCurrentDirectoryScope& operator=(const CCurrentDirectoryScope&) = delete;

private:
    std::wstring m_strDir;
};
} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CFormulaManageDlg, CDialog)
    ON_NOTIFY(TCN_SELCHANGE, IDC_FORMULA_KIND_TAB, OnTabChange)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_FORMULA_LIST, OnListItemChanged)
    ON_NOTIFY(NM_DBLCLK, IDC_FORMULA_LIST, OnListDoubleClick)
    ON_BN_CLICKED(IDC_FORMULA_NEW, OnNew)
    ON_BN_CLICKED(IDC_FORMULA_MODIFY, OnModify)
    ON_BN_CLICKED(IDC_FORMULA_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_FORMULA_IMPORT, OnImport)
    ON_BN_CLICKED(IDC_FORMULA_EXPORT, OnExport)
END_MESSAGE_MAP()
// clang-format on

CFormulaManageDlg::CFormulaManageDlg(UINT nIDTemplate, int nKind, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_nKind(nKind >= 0 && nKind < KIND_COUNT ? nKind : 0)
{
}

CFormulaManageDlg::~CFormulaManageDlg() {}

void CFormulaManageDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FORMULA_LIST, m_listFormulas);
    DDX_Control(pDX, IDC_FORMULA_PREVIEW, m_editPreview);
    DDX_Control(pDX, IDC_FORMULA_KIND_TAB, m_tabKinds);
}

BOOL CFormulaManageDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int nKind = 0; nKind < KIND_COUNT; nKind++)
        m_tabKinds.InsertItem(nKind, LoadText(IDS_FORMULA_TAB_KIND0 + nKind));
    // Setting the tab from code sends no TCN_SELCHANGE, which is why the list is filled explicitly
    // below.
    m_tabKinds.SetCurSel(m_nKind);

    // The application's icons, lent: the list's template shares its image lists.
    CQuovexApp* pApp = Gf_GetQuovexApp();
    if (pApp != NULL && pApp->GetSmallIconList() != NULL)
        m_listFormulas.SetImageList(pApp->GetSmallIconList(), LVSIL_SMALL);
    m_listFormulas.SetExtendedStyle(m_listFormulas.GetExtendedStyle() | LVS_EX_ONECLICKACTIVATE | LVS_EX_TRACKSELECT);
    m_listFormulas.InsertColumn(0, LoadText(IDS_FORMULA_COLUMN_NAME), LVCFMT_LEFT, 110);
    m_listFormulas.InsertColumn(1, LoadText(IDS_FORMULA_COLUMN_SYSTEM), LVCFMT_LEFT, 50);
    m_listFormulas.InsertColumn(2, LoadText(IDS_FORMULA_COLUMN_DESCRIPTION), LVCFMT_LEFT, 280);
    // Comes after the columns, since the texts of columns 1 and 2 need them to exist.
    FillFormulaList(m_nKind);
    return TRUE;
}

void CFormulaManageDlg::FillFormulaList(int nKind)
{
    m_listFormulas.DeleteAllItems();
    WORD wCount = 0;
    // Without a manager the pointer is NULL and the count 0, and the list ends up empty.
    CBaseIndexSet* pFormulas = GpSelfFormulaMgr != NULL ? GpSelfFormulaMgr->GetFormulas(BYTE(nKind), &wCount) : NULL;
    const CString strSystem = LoadText(IDS_FORMULA_SYSTEM);
    const CString strUser = LoadText(IDS_FORMULA_USER);
    for (int i = 0; pFormulas != NULL && i < wCount; i++)
    {
        const CBaseIndexSet& formula = pFormulas[i];
        // The kind picks the icon. The other columns use the returned row, which may differ from i
        // if the list sorts its items.
        const int nRow = m_listFormulas.InsertItem(i, Gf_FieldText(formula.m_szName, sizeof(formula.m_szName)), nKind);
        m_listFormulas.SetItemText(nRow, 1, formula.m_bySystem != 0 ? strSystem : strUser);
        m_listFormulas.SetItemText(nRow, 2, Gf_FieldText(formula.m_szDescription, sizeof(formula.m_szDescription)));
    }
    // Selecting the first row raises LVN_ITEMCHANGED, and that handler fills the preview. An empty
    // list raises no such selection, so the preview is cleared directly.
    if (m_listFormulas.GetItemCount() > 0)
        m_listFormulas.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    else
        m_editPreview.SetWindowText("");
}

// The name in column 0 is the key, so it must be shown exactly as stored. The result points into
// the store and is NULL when no row is selected, no manager exists or the name is not found.
CBaseIndexSet* CFormulaManageDlg::GetSelectedFormula()
{
    const int nRow = m_listFormulas.GetNextItem(-1, LVNI_SELECTED);
    if (nRow < 0 || GpSelfFormulaMgr == NULL)
        return NULL;
    return GpSelfFormulaMgr->FindFormula(m_listFormulas.GetItemText(nRow, 0), BYTE(m_nKind));
}

BOOL CFormulaManageDlg::IsEnterInList(const MSG* pMsg) const
{
    return pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && m_listFormulas.m_hWnd != NULL &&
           pMsg->hwnd == m_listFormulas.m_hWnd;
}

BOOL CFormulaManageDlg::PreTranslateMessage(MSG* pMsg)
{
    // Caught before the dialog's own key handling, which would otherwise take Enter as a press of
    // the default button.
    if (IsEnterInList(pMsg))
    {
        OnDoubleClickList();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// Enter and a double click both arrive here; CFormulaSelectDlg has its own version, which accepts
// the row.
void CFormulaManageDlg::OnDoubleClickList()
{
    OnModify();
}

void CFormulaManageDlg::OnTabChange(NMHDR* pNMHDR, LRESULT* pResult)
{
    (void)pNMHDR;
    *pResult = 0;
    const int nKind = m_tabKinds.GetCurSel();
    // GetCurSel gives -1 when no tab is selected; m_nKind then keeps its last valid value.
    if (nKind < 0 || nKind >= KIND_COUNT)
        return;
    m_nKind = nKind;
    FillFormulaList(m_nKind);
}

void CFormulaManageDlg::OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (!BecameSelected(pNMHDR) || GpSelfFormulaMgr == NULL)
        return;
    const NMLISTVIEW* pItem = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    const CBaseIndexSet* pFormula =
        GpSelfFormulaMgr->FindFormula(m_listFormulas.GetItemText(pItem->iItem, 0), BYTE(m_nKind));
    if (pFormula == NULL)
        return;
    // The text of a password-protected formula is not previewed; a notice is shown in its place.
    if (pFormula->m_szPassword[0] != '\0')
        m_editPreview.SetWindowText(LoadText(IDS_FORMULA_PROTECTED));
    else
        m_editPreview.SetWindowText(Gf_FieldText(pFormula->m_szFormula, sizeof(pFormula->m_szFormula)));
}

void CFormulaManageDlg::OnListDoubleClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    (void)pNMHDR;
    *pResult = 0;
    OnDoubleClickList();
}

void CFormulaManageDlg::OnNew()
{
    INT_PTR nResult = IDCANCEL;
    if (m_nKind == FORMULA_KIND_TRADE)
    {
        CFormulaParamDlg dlg(IDD_FORMULA_PARAM, this, NULL);
        // A new formula has no stored record that a note could go to, so the note stays in the
        // working record until the save.
        dlg.m_bNotePending = 1;
        nResult = dlg.DoModal();
    }
    else
    {
        CFormulaEditDlg dlg(IDD_FORMULA_EDIT, this, NULL);
        dlg.m_bNotePending = 1;
        nResult = dlg.DoModal();
    }
    if (nResult == IDOK)
        FillFormulaList(m_nKind);
}

void CFormulaManageDlg::OnModify()
{
    CBaseIndexSet* pStored = GetSelectedFormula();
    if (pStored == NULL)
        return;
    // The dialogs work on a copy: the store's table may move meanwhile.
    const CBaseIndexSet formula = *pStored;
    // A system formula needs a confirmation first, and only then is the password asked for.
    // Refusing either step ends the command before the editor opens.
    if (formula.m_bySystem != 0 && AfxMessageBox(IDS_FORMULA_MODIFY_SYSTEM, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    const CString strPassword = Gf_FieldText(formula.m_szPassword, sizeof(formula.m_szPassword));
    if (!strPassword.IsEmpty())
    {
        CPasswordDlg password(this);
        if (password.DoModal() != IDOK)
            return;
        // The comparison is exact, so upper and lower case differ.
        if (password.m_strPassword != strPassword)
        {
            AfxMessageBox(IDS_FORMULA_WRONG_PASSWORD, MB_OK | MB_ICONWARNING);
            return;
        }
    }
    INT_PTR nResult = IDCANCEL;
    if (m_nKind == FORMULA_KIND_TRADE)
    {
        CFormulaParamDlg dlg(IDD_FORMULA_PARAM, this, &formula);
        nResult = dlg.DoModal();
    }
    else
    {
        CFormulaEditDlg dlg(IDD_FORMULA_EDIT, this, &formula);
        nResult = dlg.DoModal();
    }
    // Only a stored change ends with IDOK; after a cancel the list and its selection stay as they
    // are.
    if (nResult == IDOK)
        FillFormulaList(m_nKind);
}

void CFormulaManageDlg::OnDelete()
{
    CBaseIndexSet* pStored = GetSelectedFormula();
    if (pStored == NULL)
        return;
    // System formulas are turned away before the question, so the user is not asked to confirm
    // something that will not happen.
    if (pStored->m_bySystem != 0)
    {
        AfxMessageBox(IDS_FORMULA_DELETE_SYSTEM, MB_OK | MB_ICONWARNING);
        return;
    }
    if (AfxMessageBox(IDS_FORMULA_DELETE_ASK, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // The manager needs no check here, because GetSelectedFormula returns NULL without one.
    GpSelfFormulaMgr->DeleteFormula(pStored);
    FillFormulaList(m_nKind);
}

void CFormulaManageDlg::OnImport()
{
    // Lives until the function returns, so the directory is restored after the import too, and on
    // a cancel as well.
    CCurrentDirectoryScope keepDirectory;
    CFileDialog dlg(TRUE, "idx", NULL, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LoadText(IDS_FORMULA_FILE_FILTER), this);
    if (dlg.DoModal() != IDOK || GpSelfFormulaMgr == NULL)
        return;
    // The list is rebuilt only when the import reports success.
    if (GpSelfFormulaMgr->ImportFormulas(dlg.GetPathName()))
        FillFormulaList(m_nKind);
}

void CFormulaManageDlg::OnExport()
{
    CCurrentDirectoryScope keepDirectory;
    CFileDialog dlg(FALSE, "idx", NULL, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LoadText(IDS_FORMULA_FILE_FILTER),
                    this);
    if (dlg.DoModal() != IDOK || GpSelfFormulaMgr == NULL)
        return;
    GpSelfFormulaMgr->ExportFormulas(dlg.GetPathName());
}

// ---------------------------------------------------------------------------
// CFormulaSelectDlg

CFormulaSelectDlg::CFormulaSelectDlg(UINT nIDTemplate, int nKind, CWnd* pParent)
    : CFormulaManageDlg(nIDTemplate, nKind, pParent)
{
    // Stays all zero until OnOK accepts a row.
    memset(&m_formula, 0, sizeof(m_formula));
}

CFormulaSelectDlg::~CFormulaSelectDlg() {}

BOOL CFormulaSelectDlg::PreTranslateMessage(MSG* pMsg)
{
    return CFormulaManageDlg::PreTranslateMessage(pMsg);
}

BOOL CFormulaSelectDlg::OnInitDialog()
{
    return CFormulaManageDlg::OnInitDialog();
}

void CFormulaSelectDlg::OnDoubleClickList()
{
    OnOK();
}

void CFormulaSelectDlg::OnOK()
{
    // With no usable row the dialog beeps and stays open, so IDOK means that m_formula holds a
    // chosen formula.
    const CBaseIndexSet* pStored = GetSelectedFormula();
    if (pStored == NULL)
    {
        ::MessageBeep(MB_OK);
        return;
    }
    memset(&m_formula, 0, sizeof(m_formula));
    // The last byte, the system flag, is left out and stays 0. The record is copied before
    // closing, so the caller does not depend on a pointer into the store.
    memcpy(&m_formula, pStored, sizeof(m_formula) - 1);
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------------
// CFormulaNoteDlg

CFormulaNoteDlg::CFormulaNoteDlg(const CString& strNote, CWnd* pParent)
    : CDialog(IDD_FORMULA_NOTE, pParent), m_strNote(strNote)
{
    // Registers the rich edit class, which must exist before the template creates the note
    // control.
    AfxInitRichEdit2();
}

CFormulaNoteDlg::~CFormulaNoteDlg() {}

void CFormulaNoteDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FORMULA_NOTE_TEXT, m_editNote);
    // The same control is attached above and exchanged as text here: m_strNote fills it at opening
    // and takes the edited text back on OK, while a cancel leaves the string as it was.
    DDX_Text(pDX, IDC_FORMULA_NOTE_TEXT, m_strNote);
}

BOOL CFormulaNoteDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Limits typed characters only. A double-byte character takes two bytes, so the caller still
    // has to check that the note fits its field.
    m_editNote.LimitText(NOTE_FIELD_CHARS);
    // The caret at the beginning of the note.
    m_editNote.SetFocus();
    m_editNote.SetSel(0, 0);
    // FALSE tells the dialog manager that the focus is already set; with TRUE it would move it to
    // the first control in the tab order.
    return FALSE;
}
