/*
 * Turns what the user types into a combo box into a list of matching goods, page names or
 * formulas, and posts the confirmed text's arrival as an IDOK command. Each change of the edit
 * runs OnCommand, RebuildList and then PutBackText, which restores the typed text and caret that
 * filling the list disturbs. Enter is caught in PreTranslateMessage, which settles the text and
 * calls Confirm. m_bRebuilding is raised around the code's own writes to the edit so that they do
 * not start another rebuild. The popup dialog hosts such a combo, can be dragged by its client
 * area and is hidden when dismissed; the service at the end creates it.
 */
#include "CodeInput.h"

#include "DataExchange.h"
#include "GoodsManager.h"
#include "ModelServices.h"
#include "WinThread.h"
#include "QuoteIds.h"
#include "QuotePane.h"

#include <ctype.h>
#include <string.h>

// Matched against the upper-cased typed text with a case-sensitive compare, so a name with
// lower-case letters in the compared part is not listed.
CStringArray g_arGraphNames;

namespace
{
// The ID Windows gives the edit control inside a combo box.
const UINT EDIT_CHILD_ID = 1001;
// Limits the code-prefix search alone; user codes, spelling matches and formulas are added without
// this limit.
const int MAX_LIST_ENTRIES = 50;

// The buffer is one byte longer than the field and zero-filled, so a name that fills the whole
// field still ends in a null.
CString GoodsName(const CGoodsMainInfo* p)
{
    char sz[sizeof(p->m_szName) + 1] = {0};
    memcpy(sz, p->m_szName, sizeof(p->m_szName));
    return CString(sz);
}

CString GoodsCode(const CGoodsMainInfo* p)
{
    char sz[sizeof(p->m_szCode) + 1] = {0};
    p->GetCode(sz);
    return CString(sz);
}

CString NameAndCode(const CGoodsMainInfo* p)
{
    CString s;
    s.Format("%s<-->%s", (LPCTSTR)GoodsName(p), (LPCTSTR)GoodsCode(p));
    return s;
}

// NULL when there is no service, no active window or a window that is not a CPane; the class check
// is what makes the cast valid.
CPane* ActivePane()
{
    CWnd* pWnd = GpPaneFrameService != NULL ? GpPaneFrameService->GetActivePaneWindow() : NULL;
    if (pWnd == NULL || !pWnd->IsKindOf(RUNTIME_CLASS(CPane)))
        return NULL;
    return (CPane*)pWnd;
}

BOOL ActivePaneIs(PaneType nType)
{
    CPane* pPane = ActivePane();
    return pPane != NULL && pPane->GetPaneType() == nType;
}
} // namespace

// ---- CCodeInputCombo ----------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CCodeInputCombo, CComboBox)
    ON_CONTROL_REFLECT_EX(CBN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()
// clang-format on

CCodeInputCombo::CCodeInputCombo() : m_pEdit(NULL), m_bRebuilding(FALSE)
{
    m_arListed.SetSize(0, 50);
}

CCodeInputCombo::~CCodeInputCombo()
{
    if (m_pEdit != NULL)
    {
        // Detached first, because deleting a CWnd that still holds a handle would destroy the edit
        // window under the combo.
        if (m_pEdit->m_hWnd != NULL)
            m_pEdit->UnsubclassWindow();
        delete m_pEdit;
    }
}

// May be called repeatedly: it does nothing once attached. After a failure m_pEdit is NULL again,
// so a later call retries and PutBackText meanwhile works through the combo itself.
void CCodeInputCombo::AttachEdit()
{
    if (m_pEdit != NULL || m_hWnd == NULL)
        return;
    m_pEdit = new CEdit;
    if (!m_pEdit->SubclassDlgItem(EDIT_CHILD_ID, this))
    {
        delete m_pEdit;
        m_pEdit = NULL;
    }
}

// Compares goods ids, not pointers. Only the user-code entries are in m_arListed, so this keeps
// goods already listed by a user code from appearing a second time.
BOOL CCodeInputCombo::IsListed(const CGoodsMainInfo* pInfo) const
{
    if (pInfo == NULL)
        return FALSE;
    for (INT_PTR i = 0; i < m_arListed.GetSize(); i++)
        if (((const CGoodsMainInfo*)m_arListed[i])->m_wGoodsId == pInfo->m_wGoodsId)
            return TRUE;
    return FALSE;
}

// The first character may be a letter or a digit, the rest must be letters: "6AB" gives TRUE,
// "600" gives FALSE. NULL and empty text give TRUE.
BOOL CCodeInputCombo::IsLetterText(LPCTSTR lpszText)
{
    if (lpszText == NULL || *lpszText == 0)
        return TRUE;
    if (!isalnum((unsigned char)lpszText[0]))
        return FALSE;
    for (const char* p = lpszText + 1; *p; p++)
        if (!isalpha((unsigned char)*p))
            return FALSE;
    return TRUE;
}

void CCodeInputCombo::PutBackText(const CString& strText, int nStart, int nEnd)
{
    // The old value is restored rather than FALSE, since RebuildList calls this while its own
    // guard is still raised.
    BOOL bOld = m_bRebuilding;
    m_bRebuilding = TRUE;
    if (m_pEdit != NULL && m_pEdit->m_hWnd != NULL)
    {
        m_pEdit->SetWindowText(strText);
        m_pEdit->SetSel(nStart, nEnd, TRUE);
    }
    else
    {
        SetWindowText(strText);
        SetEditSel(nStart, nEnd);
    }
    m_bRebuilding = bOld;
}

void CCodeInputCombo::RebuildList()
{
    if (m_bRebuilding || m_hWnd == NULL)
        return;
    m_bRebuilding = TRUE;
    SetRedraw(FALSE);
    AttachEdit();
    int nStart = 0, nEnd = 0;
    // Caret and text are read before ResetContent, which also clears the edit of a combo box.
    if (m_pEdit != NULL)
        m_pEdit->GetSel(nStart, nEnd);
    CString strText;
    GetWindowText(strText);
    // Empty text leaves before ResetContent, so the entries of the previous text stay in the list.
    if (strText.IsEmpty())
    {
        SetRedraw(TRUE);
        m_bRebuilding = FALSE;
        return;
    }
    ResetContent();

    if (strText[0] == '#')
    {
        // All page names are offered, whatever follows the '#'.
        CStringArray arNames;
        if (GpPaneFrameService != NULL && GpPaneFrameService->GetPageNames(arNames))
            for (INT_PTR i = 0; i < arNames.GetSize(); i++)
                AddString("#" + arNames[i]);
    }
    else if (ActivePaneIs(PANE_TYPE_NEWS))
    {
        // The news pane takes the text as a search word: no list.
        SetRedraw(TRUE);
        PutBackText(strText, nStart, nEnd);
        m_bRebuilding = FALSE;
        return;
    }
    else
    {
        m_arListed.RemoveAll();
        if (GpGoodsManager != NULL)
        {
            CPtrArray arUser;
            GpGoodsManager->FindUserCodes(strText, arUser);
            for (INT_PTR i = 0; i < arUser.GetSize(); i++)
            {
                const CGoodsMainInfo* p = (const CGoodsMainInfo*)arUser[i];
                m_arListed.Add((void*)p);
                AddString(GoodsName(p));
            }
            CGoodsMainInfo* pExact = NULL;
            GpGoodsManager->FindGoodsByCode(strText, &pExact);
            // The order of the cases matters: a leading digit searches by code prefix, other text
            // that is an exact code lists that goods alone, and only the remainder is searched by
            // spelling, unless it starts with a dot.
            if (isdigit((unsigned char)strText[0]))
            {
                WORD wCount = 0;
                CGoodsMainInfo** ppFound = GpGoodsManager->FindGoodsByCodePrefix(strText, &wCount);
                // The limit counts the user codes already added: with 3 of them, at most 47 prefix
                // matches follow.
                for (WORD i = 0; ppFound != NULL && i < wCount && GetCount() < MAX_LIST_ENTRIES; i++)
                    if (!IsListed(ppFound[i]))
                        AddString(NameAndCode(ppFound[i]));
            }
            else if (pExact != NULL)
            {
                if (!IsListed(pExact))
                    AddString(NameAndCode(pExact));
            }
            else if (strText[0] != '.')
            {
                CString strUpper = strText;
                strUpper.MakeUpper();
                WORD wCount = 0;
                CGoodsMainInfo** ppFound = GpGoodsManager->FindGoodsBySpell(strUpper, &wCount);
                for (WORD i = 0; ppFound != NULL && i < wCount; i++)
                {
                    if (IsListed(ppFound[i]))
                        continue;
                    CString strName = GoodsName(ppFound[i]);
                    AddString(strName.Left(1) == "#" ? GoodsCode(ppFound[i]) : NameAndCode(ppFound[i]));
                }
                if (ActivePaneIs(PANE_TYPE_CHART))
                {
                    // Formulas and then graph names are inserted from index 0, ahead of the goods.
                    // With two matching formulas at 0 and 1, the first matching graph name goes to
                    // 2, and a formula becomes the preselected entry.
                    int nAt = 0;
                    CStringArray arFormulas;
                    if (GpFormulaStoreService != NULL)
                        GpFormulaStoreService->GetFormulas(FORMULA_KIND_INDICATOR, arFormulas);
                    for (INT_PTR i = 0; i < arFormulas.GetSize(); i++)
                        if (arFormulas[i].Left(strUpper.GetLength()) == strUpper)
                            InsertString(nAt++, arFormulas[i]);
                    for (INT_PTR i = 0; i < g_arGraphNames.GetSize(); i++)
                        if (g_arGraphNames[i].Left(strUpper.GetLength()) == strUpper)
                            InsertString(nAt++, g_arGraphNames[i]);
                }
            }
        }
    }

    // Finish: first entry selected, list shown while it has entries, the
    // user's text and caret kept.
    if (GetCount() > 0)
        SetCurSel(0);
    SetRedraw(TRUE);
    ShowDropDown(GetCount() > 0);
    // Must follow SetCurSel, which copies the selected entry into the edit.
    PutBackText(strText, nStart, nEnd);
    m_bRebuilding = FALSE;
    KeepFirstSelected();
}

void CCodeInputCombo::KeepFirstSelected()
{
    // Selected in the list itself, so the edit keeps what the user typed.
    COMBOBOXINFO info;
    memset(&info, 0, sizeof(info));
    // GetComboBoxInfo fails unless the size is set beforehand.
    info.cbSize = sizeof(info);
    if (GetCount() > 0 && GetCurSel() != 0 && ::GetComboBoxInfo(m_hWnd, &info) && info.hwndList != NULL)
        ::SendMessage(info.hwndList, LB_SETCURSEL, 0, 0);
}

BOOL CCodeInputCombo::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != EN_CHANGE || LOWORD(wParam) != EDIT_CHILD_ID || m_bRebuilding)
        return CComboBox::OnCommand(wParam, lParam);
    RebuildList();
    // The combo's own handling looks the typed text up in the list and may drop
    // the selection: it runs now, and the first entry stays selected.
    Default();
    KeepFirstSelected();
    return TRUE;
}

// Returning FALSE lets the parent receive the notification too; TRUE ends it here. Only with the
// list open and text starting with a digit is the chosen entry written to the edit, under the
// guard, so it does not count as typing.
BOOL CCodeInputCombo::OnSelChange()
{
    CString strText;
    GetWindowText(strText);
    int nSel = GetCurSel();
    if (nSel < 0 || strText.IsEmpty() || !isdigit((unsigned char)strText[0]) || !GetDroppedState())
        return FALSE;
    CString strEntry;
    GetLBText(nSel, strEntry);
    AttachEdit();
    PutBackText(strEntry, strEntry.GetLength(), strEntry.GetLength());
    return TRUE;
}

// The popup hides itself and reports to the main window; a combo placed in any other parent
// reports to that parent. The command is posted, so the key handling finishes before it is acted
// on.
void CCodeInputCombo::Confirm()
{
    CWnd* pParent = GetParent();
    if (pParent != NULL && pParent == GpCodeInputDlg)
    {
        pParent->ShowWindow(SW_HIDE);
        CWnd* pMain = AfxGetMainWnd();
        if (pMain != NULL && pMain->m_hWnd != NULL)
            ::PostMessage(pMain->m_hWnd, WM_COMMAND, IDOK, 0);
    }
    else if (pParent != NULL)
        ::PostMessage(pParent->m_hWnd, WM_COMMAND, IDOK, 0);
}

BOOL CCodeInputCombo::PreTranslateMessage(MSG* pMsg)
{
    // Before AttachEdit has run, the edit is looked up by its ID, so its keys are recognised from
    // the start.
    HWND hEdit = m_pEdit != NULL ? m_pEdit->m_hWnd : ::GetDlgItem(m_hWnd, EDIT_CHILD_ID);
    BOOL bMine = pMsg->hwnd == m_hWnd || (hEdit != NULL && pMsg->hwnd == hEdit);
    if (!bMine)
        return CComboBox::PreTranslateMessage(pMsg);
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
    {
        CString strText;
        GetWindowText(strText);
        if (GetDroppedState())
        {
            if (strText.IsEmpty())
                return CComboBox::PreTranslateMessage(pMsg);
            int nArrow = strText.Find("<-->");
            CString strCode = nArrow >= 1 ? strText.Left(nArrow) : strText;
            CGoodsMainInfo* pInfo = NULL;
            CString strConfirm;
            // A known goods code in the text wins over the selection. Otherwise the selected entry
            // is taken, then the first entry, and the text itself only when the list is empty.
            // With the list closed, this choice is skipped and the text stays as it is.
            if (GpGoodsManager != NULL && GpGoodsManager->FindGoodsByCode(strCode, &pInfo) && pInfo != NULL)
                strConfirm = strCode;
            else if (GetCurSel() >= 0)
                GetLBText(GetCurSel(), strConfirm);
            else if (GetCount() > 0)
                GetLBText(0, strConfirm);
            else
                strConfirm = strText;
            ShowDropDown(FALSE);
            AttachEdit();
            // Written after the list has closed, so the confirmed text replaces anything closing
            // put in the edit.
            PutBackText(strConfirm, strConfirm.GetLength(), strConfirm.GetLength());
        }
        Confirm();
        return TRUE;
    }
    if (pMsg->message == WM_CHAR)
    {
        CPane* pPane = ActivePane();
        // Characters are swallowed while the active quote pane is in editing state.
        if (pPane != NULL && pPane->IsKindOf(RUNTIME_CLASS(CQuotePane)) && ((CQuotePane*)pPane)->m_bEditing)
            return TRUE;
    }
    return CComboBox::PreTranslateMessage(pMsg);
}

// ---- CCodeInputDlg -------------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CCodeInputDlg, CDialog)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()
// clang-format on

CCodeInputDlg::CCodeInputDlg(CWnd* pParent) : CDialog(IDD_CODEINPUT, pParent), m_bDragging(0), m_bFirstMove(0) {}

void CCodeInputDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CODEINPUT_COMBO, m_combo);
}

BOOL CCodeInputDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The key is posted, not sent, because only messages taken from the queue pass through the
    // combo's PreTranslateMessage.
    if (LOWORD(wParam) == IDC_CODEINPUT_COMBO && HIWORD(wParam) == CBN_DBLCLK)
    {
        // A double click in the list acts as Enter.
        ::PostMessage(m_combo.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// The base class is not called; the window stays alive for its next showing.
void CCodeInputDlg::OnCancel()
{
    ShowWindow(SW_HIDE);
}

void CCodeInputDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A click in the 16 by 16 pixel square at the top left corner hides the popup; a press
    // elsewhere in the client area starts a drag.
    if (point.x >= 2 && point.x <= 17 && point.y >= 2 && point.y <= 17)
    {
        ShowWindow(SW_HIDE);
        return;
    }
    m_bDragging = 1;
    m_bFirstMove = 1;
    ::SetCapture(m_hWnd);
    CDialog::OnLButtonDown(nFlags, point);
}

void CCodeInputDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bDragging)
    {
        ::SetCursor(::LoadCursor(NULL, IDC_SIZEALL));
        // Screen coordinates are needed because client coordinates shift with the window being
        // moved.
        CPoint ptScreen = point;
        ClientToScreen(&ptScreen);
        // The first move only records the position, as m_ptLast has no start point yet. After that
        // the window follows the difference: from (100, 100) to (104, 97) moves it 4 right and 3
        // up.
        if (m_bFirstMove)
            m_bFirstMove = 0;
        else
        {
            CRect rc;
            GetWindowRect(&rc);
            rc.OffsetRect(ptScreen.x - m_ptLast.x, ptScreen.y - m_ptLast.y);
            MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
        }
        m_ptLast = ptScreen;
    }
    CDialog::OnMouseMove(nFlags, point);
}

void CCodeInputDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bDragging)
    {
        m_bDragging = 0;
        // Capture may have passed to another window during the drag, so it is released only if
        // still held here.
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
    }
    CDialog::OnLButtonUp(nFlags, point);
}

// ---- The popup's service ------------------------------------------------------------------------

namespace
{
class CCodeInputPopupService : public CCodeInputService
{
public:
    // On success the caller receives the dialog; if creation fails the object is deleted here and
    // the result is NULL.
    CWnd* CreatePopup(CWnd*) override
    {
        // No parent: the framework makes the main window its owner.
        CCodeInputDlg* pDlg = new CCodeInputDlg(NULL);
        if (!pDlg->Create(IDD_CODEINPUT, NULL))
        {
            delete pDlg;
            return NULL;
        }
        return pDlg;
    }
    // pPopup must come from CreatePopup, as the cast assumes its type. The result points into the
    // dialog and is valid only as long as it.
    CWnd* GetEntryControl(CWnd* pPopup) override { return pPopup != NULL ? &((CCodeInputDlg*)pPopup)->m_combo : NULL; }
};
} // namespace

CCodeInputService* Gf_GetCodeInputService()
{
    // Built on the first call and kept until the program ends; callers must not delete it.
    static CCodeInputPopupService s_service;
    return &s_service;
}
