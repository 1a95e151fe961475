/*
 * Lets the user store, list, reorder, edit and pick groups that live in the managers' lists. The
 * dialogs copy group names into list boxes when they open and later find a group again by its
 * name, so box and manager have to agree on names. Edits and moves change the manager's objects at
 * once and are not undone when the dialog is cancelled afterwards. In the list and selection
 * dialogs OK only copies the selected names into result members for the opener; in the save-as
 * dialog OK itself creates or refills the group from the source pane.
 */
#include "GroupChoiceDlgs.h"

#include "DataExchange.h"
#include "DialogHelpers.h"
#include "GoodsGroupItem.h"
#include "GroupDlgs.h"
#include "GroupIds.h"
#include "GroupManager.h"
#include "ModalAnswerer.h"
#include "PaneOperations.h"
#include "TitleGroupItem.h"

namespace
{
const char EMPTY_NAME_TEXT[] = "组合名称不能为空!";
// The three places take the kind word, the existing group's name and the typed name, in this
// order.
const char REPLACE_ASK_TEXT[] = "%s组合“%s”已经存在, 要用新的“%s”替换它吗?";
const char NO_GROUPS_TEXT[] = "还没有任何%s组合!";
const char NAME_EXISTS_TEXT[] = "该%s组合已经存在, 请换一个名称!";
const char CHOOSE_ONE_TEXT[] = "请选择一个组!";
const int NAME_MAX_CHARS = 64;

// An empty result stands for "nothing selected", since GetCurSel gives -1 then; the callers rely
// on this.
CString SelectedText(const CListBox& list)
{
    CString str;
    const int n = list.GetCurSel();
    if (n >= 0)
        list.GetText(n, str);
    return str;
}

// Yields NULL for a NULL window and for a window that does not implement the quote pane interface.
IQuotePaneOperations* QuoteOperationsOf(CWnd* pWnd)
{
    return dynamic_cast<IQuotePaneOperations*>(pWnd);
}

// The goods or column ids of a quote pane.
void PaneIds(CWnd* pSource, BOOL bTitles, CWordArray& aIds)
{
    // Cleared before the checks, so that a source that is no quote pane gives an empty list and
    // not the old ids.
    aIds.RemoveAll();
    IQuotePaneOperations* pQuote = QuoteOperationsOf(pSource);
    if (pQuote == NULL)
        return;
    if (bTitles)
    {
        // Column ids come as bytes and are widened to words, so both kinds of group can keep their
        // ids in the same array type.
        CByteArray aTitles;
        pQuote->GetColumnTitleIds(aTitles);
        for (INT_PTR i = 0; i < aTitles.GetSize(); i++)
            aIds.Add(aTitles[i]);
    }
    else
        pQuote->GetRowGoodsIds(aIds);
}

// Hides a dialog while another one runs over it.
class CHiddenWhile
{
public:
    explicit CHiddenWhile(CWnd* pWnd) : m_pWnd(pWnd) { m_pWnd->ShowWindow(SW_HIDE); }
    // Showing the window in the destructor covers each way out of the caller's scope, early
    // returns included.
    ~CHiddenWhile() { m_pWnd->ShowWindow(SW_SHOW); }

private:
    CWnd* m_pWnd;
};
} // namespace

// Only bit 0 counts, so the selection dialog can pass its flags unchanged: 0x11 gives the title
// groups. The result can be NULL, which the dialogs check before use.
CGroupManager* Gf_GroupManagerOfKind(int nKind)
{
    return (nKind & 1) != 0 ? GpTitleGroups : GpUserGoodsGroups;
}

LPCTSTR Gf_GroupKindWord(int nKind)
{
    return (nKind & 1) != 0 ? GROUP_KIND_WORD_TITLE : GROUP_KIND_WORD_GOODS;
}

// ==== The save-as dialog ========================================================================

// clang-format off
BEGIN_MESSAGE_MAP(CGroupTransferDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_GRP_GROUPS, OnGroupSelChange)
END_MESSAGE_MAP()
// clang-format on

CGroupTransferDlg::CGroupTransferDlg(int nKind, CWnd* pSource, CWnd* pParent)
    : CDialog(IDD_GRP_TRANSFER, pParent), m_nKind(nKind), m_pszKindWord(Gf_GroupKindWord(nKind)),
      m_pManager(Gf_GroupManagerOfKind(nKind)), m_pSource(pSource)
{
}

void CGroupTransferDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GRP_GROUPS, m_lbGroups);
    DDX_Text(pDX, IDC_GRP_NAME_EDIT, m_strName);
    // The length is counted in chars, so 64 means 32 Chinese characters in a double-byte code
    // page.
    DDV_MaxChars(pDX, m_strName, NAME_MAX_CHARS);
}

BOOL CGroupTransferDlg::OnInitDialog()
{
    // DoDataExchange does not attach m_edName, so it is done by hand, before the base class runs
    // the first data exchange.
    m_edName.SubclassDlgItem(IDC_GRP_NAME_EDIT, this, 7);
    CDialog::OnInitDialog();
    SetWindowText((m_nKind & 1) != 0 ? "转存抬头组合" : "转存商品组合");
    if (m_pManager != NULL)
    {
        CString strName;
        CWordArray aIds;
        // TRUE restarts the manager's walk and FALSE continues it. The list box can be filled only
        // here, after the base class's OnInitDialog has attached it.
        for (BOOL bRestart = TRUE; m_pManager->GetNextUserGroup(strName, aIds, bRestart); bRestart = FALSE)
            m_lbGroups.AddString(strName);
    }
    return TRUE;
}

void CGroupTransferDlg::OnGroupSelChange()
{
    // Selecting a group only types its name for the user; OnOK works from the edit field.
    SetDlgItemText(IDC_GRP_NAME_EDIT, SelectedText(m_lbGroups));
}

void CGroupTransferDlg::OnOK()
{
    // When the data exchange fails, the user has already been told and the dialog stays open.
    if (!UpdateData(TRUE) || m_pManager == NULL)
        return;
    const CString strSelected = SelectedText(m_lbGroups);
    if (m_strName.IsEmpty())
    {
        CString strText;
        if (!strText.LoadString(IDS_GRP_EMPTY_NAME))
            strText = EMPTY_NAME_TEXT;
        Gf_WarnAndFocus(this, strText, IDC_GRP_NAME_EDIT);
        return;
    }

    // The group the name stands for: the selected one, or another that has the
    // name already (refilled after asking, never a second group of one name).
    CTitleGroupItem* pGroup = m_pManager->FindGroupByName(m_strName);
    // Only user groups may be overwritten; a name held by a group with another key is refused and
    // has to be changed.
    if (pGroup != NULL && pGroup->m_byKey != GROUP_KEY_USER)
    {
        Gf_WarnAndFocus(this, Gf_FormatGroupText(IDS_GRP_NAME_EXISTS, NAME_EXISTS_TEXT, m_pszKindWord),
                        IDC_GRP_NAME_EDIT);
        return;
    }
    if (pGroup != NULL)
    {
        // If the typed name differs from the selected one at most in case, the question shows the
        // list's spelling; otherwise it shows the name of the group that was found.
        const CString strShown = m_strName.CompareNoCase(strSelected) == 0 ? strSelected : pGroup->m_strName;
        CString strAsk = Gf_FormatGroupText(IDS_GRP_REPLACE_ASK, REPLACE_ASK_TEXT, m_pszKindWord, strShown, m_strName);
        if (AfxMessageBox(strAsk, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // The object keeps its name and its place in the list; only its ids are replaced.
        pGroup->m_aIds.RemoveAll();
    }
    else
    {
        // The class has to fit the kind, because CGroupSelectDlg::OnEdit chooses its dialog by the
        // object's runtime class.
        if ((m_nKind & 1) != 0)
            pGroup = new CTitleGroupItem;
        else
            pGroup = new CGoodsGroupItem;
        pGroup->m_strName = m_strName;
        // From here on the manager's list holds the pointer, so the object must not be deleted in
        // this dialog.
        m_pManager->GetGroupList()->AddTail(pGroup);
    }
    // A NULL source or one that is no quote pane leaves the group without ids, and the dialog
    // still ends with OK.
    PaneIds(m_pSource, (m_nKind & 1) != 0, pGroup->m_aIds);
    m_strResult = m_strName;
    // Ends directly, because CDialog::OnOK would run the data exchange a second time.
    EndDialog(IDOK);
}

// ==== The group list dialog =====================================================================

// clang-format off
BEGIN_MESSAGE_MAP(CGroupListDlg, CDialog)
    ON_BN_CLICKED(IDC_GRP_GOODS_EDIT, OnGoodsEdit)
    ON_BN_CLICKED(IDC_GRP_GOODS_NEW, OnGoodsNew)
    ON_BN_CLICKED(IDC_GRP_GOODS_TOP, OnGoodsTop)
    ON_BN_CLICKED(IDC_GRP_TITLE_EDIT, OnTitleEdit)
    ON_BN_CLICKED(IDC_GRP_TITLE_NEW, OnTitleNew)
    ON_BN_CLICKED(IDC_GRP_TITLE_TOP, OnTitleTop)
    ON_LBN_SELCHANGE(IDC_GRP_TITLE_LIST, OnTitleSelChange)
    ON_LBN_DBLCLK(IDC_GRP_TITLE_LIST, OnListDblClk)
    ON_LBN_DBLCLK(IDC_GRP_GOODS_LIST, OnListDblClk)
END_MESSAGE_MAP()
// clang-format on

CGroupListDlg::CGroupListDlg(CWnd* pParent) : CDialog(IDD_GRP_LIST, pParent) {}

void CGroupListDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GRP_GOODS_NEW, m_btnGoodsNew);
    DDX_Control(pDX, IDC_GRP_GOODS_TOP, m_btnGoodsTop);
    DDX_Control(pDX, IDC_GRP_GOODS_EDIT, m_btnGoodsEdit);
    DDX_Control(pDX, IDC_GRP_TITLE_LIST, m_lbTitles);
    DDX_Control(pDX, IDC_GRP_GOODS_LIST, m_lbGoods);
}

BOOL CGroupListDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (GpUserGoodsGroups != NULL)
    {
        CString strName;
        CWordArray aIds;
        for (BOOL bRestart = TRUE; GpUserGoodsGroups->GetNextUserGroup(strName, aIds, bRestart); bRestart = FALSE)
            m_lbGoods.AddString(strName);
    }
    if (m_lbGoods.GetCount() > 0)
        m_lbGoods.SetCurSel(0);
    if (GpTitleGroups != NULL)
    {
        CString strName;
        CWordArray aIds;
        BYTE byKey = 0;
        for (BOOL bRestart = TRUE; GpTitleGroups->GetNextGroup(strName, aIds, byKey, bRestart); bRestart = FALSE)
            m_lbTitles.AddString(strName);
    }
    if (m_lbTitles.GetCount() > 0)
    {
        m_lbTitles.SetCurSel(0);
        // SetCurSel sends no LBN_SELCHANGE, so the edit button has to be set by hand after a
        // selection made in code.
        UpdateTitleEditState();
    }
    return TRUE;
}

// The comparison ignores case. With nothing selected the button stays enabled, and EditSelected
// then returns without doing anything.
void CGroupListDlg::UpdateTitleEditState()
{
    if (CWnd* pEdit = GetDlgItem(IDC_GRP_TITLE_EDIT))
        pEdit->EnableWindow(SelectedText(m_lbTitles).CompareNoCase("System") != 0);
}

void CGroupListDlg::EditSelected(CListBox& list, CGroupManager* pManager)
{
    if (list.GetCount() == 0 || pManager == NULL)
        return;
    const CString strName = SelectedText(list);
    if (strName.IsEmpty())
        return;
    CHiddenWhile hidden(this);
    pManager->EditGroupByName(strName);
}

void CGroupListDlg::NewGroup(CListBox& list, CGroupManager* pManager)
{
    if (pManager == NULL)
        return;
    CHiddenWhile hidden(this);
    LPCTSTR lpszName = pManager->NewGroup();
    // NULL or an empty name means that there is nothing to add. AddString's result is selected
    // rather than the last line, since a sorted box may put the name elsewhere.
    if (lpszName != NULL && *lpszName != '\0')
        list.SetCurSel(list.AddString(lpszName));
}

// Moves the group in the manager's list and in the box alike: with A, B, C and C selected, both
// become C, A, B. The name is read before the line is deleted, as it is needed for the search and
// for the new line.
void CGroupListDlg::MoveToTop(CListBox& list, CGroupManager* pManager)
{
    const int nSel = list.GetCurSel();
    if (nSel < 0 || pManager == NULL)
        return;
    const CString strName = SelectedText(list);
    POSITION pos = pManager->FindGroupPos(strName);
    if (pos != NULL)
    {
        CObList* pList = pManager->GetGroupList();
        // RemoveAt frees only the list node, so the group pointer is fetched first and then put in
        // again at the head.
        CObject* pGroup = pList->GetAt(pos);
        pList->RemoveAt(pos);
        pList->AddHead(pGroup);
    }
    list.DeleteString(nSel);
    // InsertString ignores a sort style, which AddString would obey, so the name really lands on
    // top.
    list.InsertString(0, strName);
    list.SetCurSel(0);
}

void CGroupListDlg::OnGoodsEdit()
{
    EditSelected(m_lbGoods, GpUserGoodsGroups);
}

void CGroupListDlg::OnGoodsNew()
{
    NewGroup(m_lbGoods, GpUserGoodsGroups);
}

void CGroupListDlg::OnGoodsTop()
{
    MoveToTop(m_lbGoods, GpUserGoodsGroups);
}

void CGroupListDlg::OnTitleEdit()
{
    EditSelected(m_lbTitles, GpTitleGroups);
    UpdateTitleEditState();
}

void CGroupListDlg::OnTitleNew()
{
    NewGroup(m_lbTitles, GpTitleGroups);
    UpdateTitleEditState();
}

void CGroupListDlg::OnTitleTop()
{
    // The same group stays selected, so the state of the edit button still holds.
    MoveToTop(m_lbTitles, GpTitleGroups);
}

void CGroupListDlg::OnTitleSelChange()
{
    UpdateTitleEditState();
}

void CGroupListDlg::OnListDblClk()
{
    OnOK();
}

void CGroupListDlg::OnOK()
{
    // A list without a selection gives an empty name and OK is still accepted, so the opener must
    // expect either name to be empty.
    m_strGoodsGroup = m_lbGoods.GetCount() > 0 ? SelectedText(m_lbGoods) : CString();
    m_strTitleGroup = m_lbTitles.GetCount() > 0 ? SelectedText(m_lbTitles) : CString();
    EndDialog(IDOK);
}

// ==== The group selection dialog ================================================================

// clang-format off
BEGIN_MESSAGE_MAP(CGroupSelectDlg, CDialog)
    ON_BN_CLICKED(IDC_GRP_EDIT, OnEdit)
    ON_LBN_DBLCLK(IDC_GRP_GROUPS, OnGroupDblClk)
END_MESSAGE_MAP()
// clang-format on

CGroupSelectDlg::CGroupSelectDlg(int nFlags, BOOL bAllGroups, CWnd* pParent)
    : CDialog(IDD_GRP_SELECT, pParent), m_nFlags(nFlags), m_pManager(Gf_GroupManagerOfKind(nFlags)),
      m_bAllGroups(bAllGroups)
{
}

void CGroupSelectDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GRP_GROUPS, m_lbGroups);
}

BOOL CGroupSelectDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CObList* pList = m_pManager != NULL ? m_pManager->GetGroupList() : NULL;
    if (pList == NULL || pList->IsEmpty())
    {
        Gf_WarnAndFocus(this, Gf_FormatGroupText(IDS_GRP_NO_GROUPS, NO_GROUPS_TEXT, Gf_GroupKindWord(m_nFlags)), 0);
        // Ending the dialog during its initialisation makes DoModal return IDCANCEL without the
        // dialog appearing; the user sees only the warning.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    SetWindowText((m_nFlags & GROUP_SELECT_TITLES) != 0 ? "选择抬头组合" : "选择商品组合");
    if (CWnd* pEdit = GetDlgItem(IDC_GRP_EDIT))
        pEdit->ShowWindow((m_nFlags & GROUP_SELECT_EDIT_BUTTON) != 0 ? SW_SHOW : SW_HIDE);
    for (POSITION pos = pList->GetHeadPosition(); pos != NULL;)
    {
        // The cast is unchecked: whatever is put into a manager's list has to be a CTitleGroupItem
        // or derived from it, as CGoodsGroupItem is.
        CTitleGroupItem* pGroup = static_cast<CTitleGroupItem*>(pList->GetNext(pos));
        if (m_bAllGroups || pGroup->m_byKey == GROUP_KEY_USER)
            m_lbGroups.AddString(pGroup->m_strName);
    }
    // When the filter above let no group through, the box is empty, nothing gets selected and OnOK
    // will not accept.
    m_lbGroups.SetCurSel(0);
    return TRUE;
}

void CGroupSelectDlg::OnEdit()
{
    if (m_pManager == NULL)
        return;
    CTitleGroupItem* pGroup = m_pManager->FindGroupByName(SelectedText(m_lbGroups));
    if (pGroup == NULL)
        return;
    CHiddenWhile hidden(this);
    // The runtime check makes the cast to CGoodsGroupItem below valid; an object of another class
    // goes to the title dialog even when the flags ask for goods.
    if ((m_nFlags & GROUP_SELECT_TITLES) != 0 || !pGroup->IsKindOf(RUNTIME_CLASS(CGoodsGroupItem)))
    {
        CTitleGroupDlg dlg(pGroup, IDD_GRP_TITLE, this);
        dlg.SetManager(m_pManager);
        if (dlg.DoModal() != IDOK)
            return;
        CString strName;
        // Only the ids go into the group. The returned name is dropped, so the group keeps the
        // name shown in the list box.
        dlg.GetResult(strName, pGroup->m_aIds);
        return;
    }
    CGoodsGroupItem* pGoods = static_cast<CGoodsGroupItem*>(pGroup);
    CGoodsGroupDlg dlg(pGoods, this);
    dlg.SetManager(m_pManager);
    if (dlg.DoModal() != IDOK)
        return;
    CString strName;
    int bFilter = 0;
    CByteArray aExchanges, aKinds;
    short nFilterValue = -1;
    dlg.GetResult(strName, bFilter, aExchanges, aKinds, nFilterValue, pGoods->m_aIds);
    pGoods->m_bFilter = bFilter;
    // With the filter off, the group's former exchanges, kinds and category stay stored; the ids
    // were already written by GetResult in both cases.
    if (bFilter)
    {
        pGoods->m_aExchanges.Copy(aExchanges);
        pGoods->m_aKinds.Copy(aKinds);
        pGoods->m_nCategory = nFilterValue;
    }
    pGoods->m_bAllStocks = dlg.IsAllStocks();
}

void CGroupSelectDlg::OnGroupDblClk()
{
    OnOK();
}

void CGroupSelectDlg::OnOK()
{
    // Unlike the group list dialog, this one insists on a selection and stays open without it.
    if (m_lbGroups.GetCurSel() < 0)
    {
        AfxMessageBox(CHOOSE_ONE_TEXT, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_strGroup = SelectedText(m_lbGroups);
    EndDialog(IDOK);
}
