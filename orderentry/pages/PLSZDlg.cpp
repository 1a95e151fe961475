/*
 * Lets the user edit the groups of customers over which a batch order is split: one list shows the
 * groups, the other the members of the group m_nCurGroup. Groups come from g_BatchGroupList
 * through FillGroups and FillMembers. Adding, changing, deleting and moving members alters only
 * the rows on screen and sets m_bModified; OnSave then rebuilds the records from the row texts and
 * hands them over in g_BatchSaveList. Each row's item data holds its priority, which the sort
 * uses, so it must agree with the text in column 0. Group indexes start at 0, while the numbers
 * shown start at 1.
 */
#include "PLSZDlg.h"

#include "CantrelGlobals.h"
#include "CantrelIds.h"
#include "Edit.h"
#include "ModalAnswerer.h"
#include "OrderChecks.h"
#include "TradeLists.h"
#include "TradePacket.h"
#include "TradeSession.h"
#include "TradeSettings.h"

#include <cstring>
#include <vector>

IMPLEMENT_DYNCREATE(CPLSZDlg, CTradeListPage)

// clang-format off
BEGIN_MESSAGE_MAP(CPLSZDlg, CTradeListPage)
    ON_BN_CLICKED(IDC_PLSZ_QUERY, OnQuery)
    ON_BN_CLICKED(IDC_PLSZ_ADD, OnAddMember)
    ON_BN_CLICKED(IDC_PLSZ_MODIFY, OnModifyMember)
    ON_BN_CLICKED(IDC_PLSZ_DELETE, OnDeleteMember)
    ON_BN_CLICKED(IDC_PLSZ_SAVE, OnSave)
    ON_BN_CLICKED(IDC_PLSZ_UP, OnMoveUp)
    ON_BN_CLICKED(IDC_PLSZ_DOWN, OnMoveDown)
    ON_BN_CLICKED(IDC_PLSZ_TOP, OnMoveTop)
    ON_BN_CLICKED(IDC_PLSZ_BOTTOM, OnMoveBottom)
    ON_BN_CLICKED(IDC_PLSZ_ADD_GROUP, OnAddGroup)
    ON_BN_CLICKED(IDC_PLSZ_DELETE_GROUP, OnDeleteGroup)
    ON_NOTIFY(NM_CLICK, IDC_PLSZ_GROUPS, OnGroupClick)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_PLSZ_MEMBERS, OnMemberChanged)
    ON_NOTIFY(NM_KILLFOCUS, IDC_PLSZ_MEMBERS, OnMemberListKillFocus)
    ON_NOTIFY(NM_SETFOCUS, IDC_PLSZ_MEMBERS, OnMemberListSetFocus)
    ON_WM_SHOWWINDOW()
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()
// clang-format on

namespace
{
// The order of the columns matters: rows are written and read back by index, with 0 for priority,
// 1 trader, 2 customer and 3 lots. The constructor passes the count 4 and MoveMember copies four
// texts, so a new column needs changes there too.
const TradeListColumn MEMBER_COLUMNS[] = {
    {"优先级", LVCFMT_LEFT, 60},
    {"交易员", LVCFMT_LEFT, 60},
    {"客户号", LVCFMT_LEFT, 60},
    {"数量", LVCFMT_LEFT, 60},
};

const int ALL_BUTTONS[] = {IDC_PLSZ_QUERY,  IDC_PLSZ_ADD,       IDC_PLSZ_MODIFY,      IDC_PLSZ_DELETE,
                           IDC_PLSZ_SAVE,   IDC_PLSZ_UP,        IDC_PLSZ_DOWN,        IDC_PLSZ_TOP,
                           IDC_PLSZ_BOTTOM, IDC_PLSZ_ADD_GROUP, IDC_PLSZ_DELETE_GROUP};
const int MOVE_BUTTONS[] = {IDC_PLSZ_UP, IDC_PLSZ_DOWN, IDC_PLSZ_TOP, IDC_PLSZ_BOTTOM};

// The list view hands over the item data of two rows, not their indexes or texts, so this sorts by
// the priority stored when the row was inserted or renumbered.
int CALLBACK ComparePriorities(LPARAM lFirst, LPARAM lSecond, LPARAM)
{
    return lFirst < lSecond ? -1 : (lFirst > lSecond ? 1 : 0);
}

BOOL HasBatchRight()
{
    return g_Rights.Find('B') >= 0;
}
} // namespace

CPLSZDlg::CPLSZDlg()
    : CTradeListPage(IDD_PLSZ_PAGE, "&8批量设置", "Plsz", MEMBER_COLUMNS, 4), m_nCurGroup(0), m_nNextPriority(1),
      m_bModified(FALSE), m_nRememberedRow(-1), m_nRememberedPriority(0)
{
    SetListId(IDC_PLSZ_MEMBERS);
    // The member list shares the page with the group list, so OnInitDialog sets its resizing
    // through AddSzControl.
    SetListFillsPage(FALSE);
    SetPageHint(PLSZ_TEXT_HINT);
    if (g_ClientMode == 1)
        m_strTrader = g_OwnAccount;
}

CPLSZDlg::~CPLSZDlg() {}

void CPLSZDlg::DoDataExchange(CDataExchange* pDX)
{
    CTradeListPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PLSZ_TRADER, m_strTrader);
    DDX_Text(pDX, IDC_PLSZ_CUSTOMER, m_strCustomer);
    // A check must directly follow the exchange of its own edit, since MFC returns the focus to
    // the control exchanged last. When it fails, UpdateData(TRUE) gives FALSE and the add, modify
    // and delete handlers stop before touching a row. Lots have no check here; CheckLots tests
    // them.
    DDV_MaxChars(pDX, m_strCustomer, 8);
    DDX_Text(pDX, IDC_PLSZ_PRIORITY, m_strPriority);
    DDV_Priority(pDX, m_strPriority, 1000);
    DDX_Text(pDX, IDC_PLSZ_LOTS, m_strLots);
}

BOOL CPLSZDlg::OnInitDialog()
{
    CTradeListPage::OnInitDialog();
    DoInitWindow(*this, false);
    // Subclassing a control that is already attached would assert, hence the test of the handle.
    if (m_groupList.m_hWnd == nullptr)
        m_groupList.SubclassDlgItem(IDC_PLSZ_GROUPS, this);
    m_groupList.SetExtendedStyle(m_groupList.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    m_groupList.InsertColumn(0, "组号", LVCFMT_LEFT, 40);
    // The group list follows the height, the member list both directions,
    // the buttons below the lists the bottom edge, the edits, their labels
    // and the move buttons the right edge.
    AddSzControl(m_groupList, mdNone, mdResize);
    AddSzControl(m_list, mdResize, mdResize);
    for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild != nullptr; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
    {
        // Both lists were given their resize modes above and must not be registered again as
        // controls that merely move.
        const int nId = ::GetDlgCtrlID(hChild);
        if (nId == IDC_PLSZ_GROUPS || nId == IDC_PLSZ_MEMBERS)
            continue;
        const bool bBottom = nId == IDC_PLSZ_QUERY || nId == IDC_PLSZ_ADD || nId == IDC_PLSZ_MODIFY ||
                             nId == IDC_PLSZ_DELETE || nId == IDC_PLSZ_SAVE || nId == IDC_PLSZ_ADD_GROUP ||
                             nId == IDC_PLSZ_DELETE_GROUP;
        if (bBottom)
            AddSzControl(hChild, mdNone, mdRepos);
        else
            AddSzControl(hChild, mdRepos, mdNone);
    }
    m_nCurGroup = 0;
    if (g_ClientMode == 1)
    {
        m_strTrader = g_OwnAccount;
        UpdateData(FALSE);
        if (HasBatchRight())
            OnQuery();
        else
            EnableControls(FALSE);
    }
    else
        EnableControls(FALSE);
    if (CWnd* pTrader = GetDlgItem(IDC_PLSZ_TRADER))
        pTrader->SetFocus();
    // FALSE tells the dialog manager that the focus has been set here; with TRUE it would move it
    // to the default control.
    return FALSE;
}

void CPLSZDlg::OnSize(UINT nType, int cx, int cy)
{
    CTradeListPage::OnSize(nType, cx, cy);
    DoOnSize(nType, cx, cy);
}

void CPLSZDlg::OnDestroy()
{
    DoDestroyWindow();
    CTradeListPage::OnDestroy();
}

// The trader edit is not among these controls, so it keeps its state when the rest is disabled.
// The window test is needed because a property page may have no window until it is first shown.
void CPLSZDlg::EnableControls(BOOL bEnable)
{
    if (m_hWnd == nullptr)
        return;
    for (int nId : {IDC_PLSZ_GROUPS, IDC_PLSZ_MEMBERS, IDC_PLSZ_CUSTOMER, IDC_PLSZ_LOTS, IDC_PLSZ_PRIORITY})
        if (CWnd* pWnd = GetDlgItem(nId))
            pWnd->EnableWindow(bEnable);
    for (int nId : ALL_BUTTONS)
        if (CWnd* pWnd = GetDlgItem(nId))
            pWnd->EnableWindow(bEnable);
}

void CPLSZDlg::EnableMoveButtons(BOOL bEnable)
{
    if (m_hWnd == nullptr)
        return;
    for (int nId : MOVE_BUTTONS)
        if (CWnd* pWnd = GetDlgItem(nId))
            pWnd->EnableWindow(bEnable);
}

// Puts the page in line with the current account and rights. Mode 7 disables the controls and
// leaves the edits as they are; in other modes the edits are reset, and the groups are queried
// only with the right 'B'.
void CPLSZDlg::ApplyRights()
{
    RecordCall("ApplyRights");
    if (m_hWnd == nullptr)
        return;
    if (g_ClientMode == 7)
    {
        EnableControls(FALSE);
        return;
    }
    UpdateData(TRUE);
    m_strTrader = g_OwnAccount;
    m_strCustomer.Empty();
    m_strLots.Empty();
    m_strPriority = "1";
    if (!HasBatchRight())
        EnableControls(FALSE);
    else
    {
        EnableControls(TRUE);
        OnQuery();
        // Set again after the query so that the UpdateData below writes "1" whatever happened to
        // m_strPriority meanwhile.
        m_strPriority = "1";
    }
    UpdateData(FALSE);
}

BOOL CPLSZDlg::OnSetActive()
{
    return CTradeListPage::OnSetActive();
}

// Leaving the page goes through OnCancel, which offers to save pending changes. Its outcome does
// not hold the user back; the base class alone decides whether the page may be left.
BOOL CPLSZDlg::OnKillActive()
{
    OnCancel();
    return CTradeListPage::OnKillActive();
}

void CPLSZDlg::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CTradeListPage::OnShowWindow(bShow, nStatus);
    if (bShow)
        m_bModified = FALSE;
}

void CPLSZDlg::OnCancel()
{
    // Only a Yes saves. With No, or with nothing changed, FillGroups rebuilds both lists from
    // g_BatchGroupList, which drops edits that exist only in the rows.
    if (m_bModified && AfxMessageBox(PLSZ_TEXT_UNSAVED, MB_YESNO | MB_ICONINFORMATION) == IDYES)
        OnSave();
    else
    {
        FillGroups();
        FocusCustomer();
    }
}

// Makes the arrow keys and Enter walk through the controls like Tab. In the member list the arrows
// keep their normal use of changing the row. Enter moves on to the next control, except on the add
// button, where it adds the member. Returning TRUE swallows the key, so the dialog does not also
// treat Enter as its default button.
BOOL CPLSZDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && m_hWnd != nullptr && ::IsChild(m_hWnd, pMsg->hwnd))
    {
        const HWND hFocus = ::GetFocus();
        const BOOL bInMembers = m_list.m_hWnd != nullptr && hFocus == m_list.m_hWnd;
        if (!bInMembers && (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN))
        {
            if (CWnd* pNext = GetNextDlgTabItem(CWnd::FromHandle(hFocus), pMsg->wParam == VK_UP))
                pNext->SetFocus();
            return TRUE;
        }
        if (pMsg->wParam == VK_RETURN)
        {
            if (hFocus != nullptr && ::GetDlgCtrlID(hFocus) == IDC_PLSZ_ADD && ::GetParent(hFocus) == m_hWnd)
            {
                OnAddMember();
                return TRUE;
            }
            if (CWnd* pNext = GetNextDlgTabItem(CWnd::FromHandle(hFocus), FALSE))
                pNext->SetFocus();
            return TRUE;
        }
    }
    return CTradeListPage::PreTranslateMessage(pMsg);
}

void CPLSZDlg::FocusCustomer()
{
    if (CWnd* pCustomer = GetDlgItem(IDC_PLSZ_CUSTOMER))
        pCustomer->SetFocus();
}

// Shows the members in the order the group holds them, without sorting. An index without a group
// leaves an empty list and next priority 1; three members give next priority 4. The priority edit
// is not touched, so callers write m_nNextPriority into it themselves.
void CPLSZDlg::FillMembers(int nGroup)
{
    m_list.DeleteAllItems();
    m_nNextPriority = 1;
    CBatchGroup* pGroup = g_BatchGroupList.GetGroup(nGroup);
    if (pGroup == nullptr)
        return;
    POSITION pos = pGroup->GetHeadPosition();
    while (pos != nullptr)
        AddMemberRow(pGroup->GetNext(pos));
    m_nNextPriority = m_list.GetItemCount() + 1;
}

int CPLSZDlg::AddMemberRow(const BatchGroupMember& member)
{
    const int nRow = m_list.GetItemCount();
    CString strPriority, strLots;
    strPriority.Format("%d", member.m_wPriority);
    strLots.Format("%d", member.m_wLots);
    // The last argument is the item data, the sort key that ComparePriorities receives. The row is
    // appended, so the returned index holds only until the next sort.
    m_list.InsertItem(LVIF_TEXT | LVIF_PARAM, nRow, strPriority, 0, 0, 0, member.m_wPriority);
    m_list.SetItemText(nRow, 1, Gf_FieldText(member.m_szTrader, sizeof(member.m_szTrader)));
    m_list.SetItemText(nRow, 2, Gf_FieldText(member.m_szCustomer, sizeof(member.m_szCustomer)));
    m_list.SetItemText(nRow, 3, strLots);
    return nRow;
}

void CPLSZDlg::FillGroups()
{
    if (m_hWnd == nullptr)
        return;
    m_nNextPriority = 1;
    m_groupList.DeleteAllItems();
    m_list.DeleteAllItems();
    const int nGroups = g_BatchGroupList.GetCount();
    // The table may have become shorter since the last fill; an index past its end falls back to
    // the first group.
    if (m_nCurGroup >= nGroups)
        m_nCurGroup = 0;
    if (nGroups > 0)
    {
        for (int i = 0; i < nGroups; ++i)
        {
            CString strNumber;
            strNumber.Format("%d", i + 1);
            m_groupList.InsertItem(i, strNumber);
        }
        FillMembers(m_nCurGroup);
        // Selecting by code does not run OnGroupClick, as that handler answers mouse clicks only,
        // so FillMembers has to be called here explicitly.
        m_groupList.SetItemState(m_nCurGroup, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    m_strPriority.Format("%d", m_nNextPriority);
    SetDlgItemText(IDC_PLSZ_PRIORITY, m_strPriority);
    EnableMoveButtons(FALSE);
    m_bModified = FALSE;
}

void CPLSZDlg::OnQuery()
{
    g_TradeSession.QueryBatchGroups();
    if (m_list.m_hWnd != nullptr)
        m_list.SetHotItem(-1);
}

// Works on m_strCustomer, so UpdateData(TRUE) must have run before. On refusal the message comes
// first, then the whole text is selected so that typing replaces it.
BOOL CPLSZDlg::CheckCustomer()
{
    BOOL bPassed = FALSE;
    if (m_strCustomer.GetLength() > 8)
        AfxMessageBox(PLSZ_TEXT_BAD_LENGTH);
    else if (!(bPassed = Gf_IsOrderCustomer(m_strCustomer)))
        AfxMessageBox(PLSZ_TEXT_NO_CUSTOMER);
    if (!bPassed)
        if (CEdit* pEdit = (CEdit*)GetDlgItem(IDC_PLSZ_CUSTOMER))
        {
            pEdit->SetFocus();
            pEdit->SetSel(0, -1);
        }
    return bPassed;
}

BOOL CPLSZDlg::CheckLots()
{
    const int nLots = Gf_LeadingNumber(m_strLots);
    // Both limits are allowed: 1 and 10000 pass, 0 and 10001 are refused. The upper limit also
    // keeps the value inside the WORD that MemberFromEdits casts it to.
    if (nLots >= 1 && nLots <= 10000)
        return TRUE;
    AfxMessageBox(PLSZ_TEXT_BAD_LOTS);
    if (CEdit* pEdit = (CEdit*)GetDlgItem(IDC_PLSZ_LOTS))
    {
        pEdit->SetFocus();
        pEdit->SetSel(0, -1);
    }
    return FALSE;
}

void CPLSZDlg::MemberFromEdits(BatchGroupMember& member)
{
    memset(&member, 0, sizeof(member));
    // A trader text longer than the field is cut between characters.
    Gf_SetFieldText(member.m_szTrader, sizeof(member.m_szTrader), m_strTrader);
    Gf_SetFieldText(member.m_szCustomer, sizeof(member.m_szCustomer), m_strCustomer);
    member.m_wLots = (WORD)Gf_LeadingNumber(m_strLots);
    member.m_wPriority = (WORD)Gf_LeadingNumber(m_strPriority);
    // The group number is only a placeholder, because OnSave builds fresh records from the rows
    // and puts in m_nCurGroup.
    member.m_wGroup = 0;
}

int CPLSZDlg::FindCustomerRow(const CString& strCustomer)
{
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        if (m_list.GetItemText(i, 2) == strCustomer)
            return i;
    return -1;
}

// Sorting moves rows, so a row index taken before this call may name another member afterwards.
void CPLSZDlg::SortMembers()
{
    m_list.SortItems(&ComparePriorities, 0);
}

// Gives each row its position plus 1 as priority: after deleting the second of 1, 2, 3, the rows
// 1, 3 become 1, 2. Text and item data change together because OnSave reads the text and the sort
// reads the data.
void CPLSZDlg::RenumberMembers()
{
    for (int i = 0; i < m_list.GetItemCount(); ++i)
    {
        CString strPriority;
        strPriority.Format("%d", i + 1);
        m_list.SetItemText(i, 0, strPriority);
        m_list.SetItemData(i, i + 1);
    }
}

void CPLSZDlg::OnAddMember()
{
    if (!UpdateData(TRUE))
        return;
    if (!CheckCustomer() || !CheckLots())
        return;
    BatchGroupMember member;
    MemberFromEdits(member);
    // A priority already in use is replaced by the next number instead of being refused: with rows
    // 1, 2 and 3, a typed 2 is stored as 4.
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        if ((int)m_list.GetItemData(i) == member.m_wPriority)
        {
            member.m_wPriority = (WORD)m_nNextPriority;
            break;
        }
    // The text is read back from the record so that it is compared in the form in which a row
    // would show it.
    if (FindCustomerRow(Gf_FieldText(member.m_szCustomer, sizeof(member.m_szCustomer))) >= 0)
    {
        AfxMessageBox(PLSZ_TEXT_DUPLICATE);
        FocusCustomer();
        return;
    }
    if (m_list.GetItemCount() > PLSZ_MAX_MEMBERS - 1)
    {
        AfxMessageBox(PLSZ_TEXT_FULL);
        FocusCustomer();
        return;
    }
    const int nFormerEnd = m_list.GetItemCount();
    ShowChangedMember(member, nFormerEnd);
}

void CPLSZDlg::OnModifyMember()
{
    const CString strOldCustomer = m_strShownCustomer;
    if (!UpdateData(TRUE))
        return;
    // The same checks as for a new member.
    if (!CheckCustomer() || !CheckLots())
        return;
    BatchGroupMember member;
    MemberFromEdits(member);
    const CString strNewCustomer = Gf_FieldText(member.m_szCustomer, sizeof(member.m_szCustomer));
    // An unchanged customer would be found in its own row, so the duplicate search runs only when
    // the customer differs from the one OnMemberChanged loaded.
    if (strNewCustomer != strOldCustomer && FindCustomerRow(strNewCustomer) >= 0)
    {
        AfxMessageBox(PLSZ_TEXT_DUPLICATE);
        FocusCustomer();
        return;
    }
    // The old row is removed only after every check has passed, so a refused change leaves the
    // list untouched. The row index was noted when the member list lost the focus.
    if (m_nRememberedRow >= 0 && m_nRememberedRow < m_list.GetItemCount())
        m_list.DeleteItem(m_nRememberedRow);
    ShowChangedMember(member, m_nRememberedRow);
}

// The common end of adding and modifying: inserts the row, sorts by priority, selects nSelectRow
// and marks the page as changed. Nothing is saved yet.
void CPLSZDlg::ShowChangedMember(const BatchGroupMember& member, int nSelectRow)
{
    AddMemberRow(member);
    SortMembers();
    m_list.SetItemState(nSelectRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetFocus();
    // This must follow the selection above: selecting a row runs OnMemberChanged, which writes
    // that row's priority into the edit, and the next free number has to replace it.
    m_nNextPriority = m_list.GetItemCount() + 1;
    m_strPriority.Format("%d", m_nNextPriority);
    SetDlgItemText(IDC_PLSZ_PRIORITY, m_strPriority);
    GetDlgItem(IDC_PLSZ_MODIFY)->EnableWindow(FALSE);
    EnableMoveButtons(FALSE);
    FocusCustomer();
    m_bModified = TRUE;
}

void CPLSZDlg::OnDeleteMember()
{
    if (!UpdateData(TRUE))
        return;
    // The row to delete is found by the priority in the edit, not by the selection; the first row
    // with that number is taken.
    const int nPriority = Gf_LeadingNumber(m_strPriority);
    int nRow = -1;
    for (int i = 0; i < m_list.GetItemCount() && nRow < 0; ++i)
        if ((int)m_list.GetItemData(i) == nPriority)
            nRow = i;
    if (nRow < 0 || AfxMessageBox(PLSZ_TEXT_DELETE, MB_YESNO) != IDYES)
        return;
    m_list.DeleteItem(nRow);
    // Renumbering closes the gap, so the next priority is again the row count plus 1: deleting one
    // of three rows puts 3 into the edit.
    RenumberMembers();
    m_nNextPriority = m_list.GetItemCount() + 1;
    m_strPriority.Format("%d", m_nNextPriority);
    m_strCustomer.Empty();
    m_strLots.Empty();
    SetDlgItemText(IDC_PLSZ_PRIORITY, m_strPriority);
    SetDlgItemText(IDC_PLSZ_CUSTOMER, "");
    SetDlgItemText(IDC_PLSZ_LOTS, "");
    GetDlgItem(IDC_PLSZ_MODIFY)->EnableWindow(FALSE);
    EnableMoveButtons(FALSE);
    FocusCustomer();
    m_bModified = TRUE;
}

// Moves the marked row to nTarget by deleting and inserting it again. nTarget counts in the list
// without that row: moving B down in A, B, C, D gives target 2, and inserting there into A, C, D
// makes A, C, B, D. bUp serves only to refuse a move past the first or last row.
void CPLSZDlg::MoveMember(int nTarget, BOOL bUp)
{
    const int nRow = m_list.GetSelectionMark();
    const int nCount = m_list.GetItemCount();
    if (nRow < 0 || nRow >= nCount || (bUp && nRow == 0) || (!bUp && nRow == nCount - 1))
    {
        m_list.SetFocus();
        return;
    }
    CString texts[4];
    for (int i = 0; i < 4; ++i)
        texts[i] = m_list.GetItemText(nRow, i);
    m_list.DeleteItem(nRow);
    if (nTarget < 0)
        nTarget = 0;
    if (nTarget > m_list.GetItemCount())
        nTarget = m_list.GetItemCount();
    // The item data 0 is temporary. RenumberMembers must run before the sort, or the row would
    // jump to the top.
    m_list.InsertItem(LVIF_TEXT | LVIF_PARAM, nTarget, texts[0], 0, 0, 0, 0);
    for (int i = 1; i < 4; ++i)
        m_list.SetItemText(nTarget, i, texts[i]);
    RenumberMembers();
    SortMembers();
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        m_list.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetItemState(nTarget, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The move handlers start from the selection mark, so it has to follow the row for repeated
    // clicks to keep moving the same member.
    m_list.SetSelectionMark(nTarget);
    m_list.SetFocus();
    m_bModified = TRUE;
}

void CPLSZDlg::OnMoveUp()
{
    MoveMember(m_list.GetSelectionMark() - 1, TRUE);
}

void CPLSZDlg::OnMoveDown()
{
    MoveMember(m_list.GetSelectionMark() + 1, FALSE);
}

void CPLSZDlg::OnMoveTop()
{
    MoveMember(0, TRUE);
}

void CPLSZDlg::OnMoveBottom()
{
    // The target is the last index before the row is taken out, which equals the shortened list's
    // count, so the row is appended.
    MoveMember(m_list.GetItemCount() - 1, FALSE);
}

// Saves the contents of g_BatchSaveList as group nGroup, so the caller must fill or empty that
// list first. Any result other than 1 counts as failure and is reported with the number the user
// sees, nGroup + 1.
BOOL CPLSZDlg::SaveGroup(int nGroup)
{
    if (g_TradeSession.SaveBatchGroupsAndWait(nGroup) == 1)
        return TRUE;
    CString strText;
    strText.Format(PLSZ_TEXT_SAVE_FAILED, nGroup + 1);
    AfxMessageBox(strText);
    return FALSE;
}

void CPLSZDlg::OnSave()
{
    g_BatchSaveList.RemoveAll();
    BOOL bSaved = TRUE;
    if (m_list.GetItemCount() > 0)
    {
        for (int i = 0; i < m_list.GetItemCount(); ++i)
        {
            BatchGroupMember member;
            memset(&member, 0, sizeof(member));
            // The rows are the only place that holds unsaved changes, so the records are built
            // from their texts and not from g_BatchGroupList.
            member.m_wPriority = (WORD)Gf_LeadingNumber(m_list.GetItemText(i, 0));
            Gf_SetFieldText(member.m_szTrader, sizeof(member.m_szTrader), m_list.GetItemText(i, 1));
            Gf_SetFieldText(member.m_szCustomer, sizeof(member.m_szCustomer), m_list.GetItemText(i, 2));
            member.m_wLots = (WORD)Gf_LeadingNumber(m_list.GetItemText(i, 3));
            member.m_wGroup = (WORD)m_nCurGroup;
            g_BatchSaveList.AddTail(member);
        }
        bSaved = SaveGroup(m_nCurGroup);
        if (!bSaved)
            OnQuery();
    }
    else
        OnDeleteGroup();
    if (CWnd* pModify = GetDlgItem(IDC_PLSZ_MODIFY))
        pModify->EnableWindow(FALSE);
    EnableMoveButtons(FALSE);
    FocusCustomer();
    // A failed save keeps the edits marked as unsaved.
    if (bSaved)
        m_bModified = FALSE;
}

void CPLSZDlg::OnGroupClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // A click on the empty area may leave no group selected; the member list then stays as it is.
    const int nClicked = m_groupList.GetNextItem(-1, LVNI_SELECTED);
    if (nClicked < 0)
        return;
    // The question must come before m_nCurGroup changes, because OnSave stores the rows under that
    // index. After No, FillMembers replaces the changed rows.
    if (nClicked != m_nCurGroup && m_bModified &&
        AfxMessageBox(PLSZ_TEXT_GROUP_UNSAVED, MB_YESNO | MB_ICONINFORMATION) == IDYES)
        OnSave();
    m_nCurGroup = nClicked;
    FillMembers(m_nCurGroup);
    m_strPriority.Format("%d", m_nNextPriority);
    SetDlgItemText(IDC_PLSZ_PRIORITY, m_strPriority);
    m_bModified = FALSE;
    if (CWnd* pModify = GetDlgItem(IDC_PLSZ_MODIFY))
        pModify->EnableWindow(FALSE);
}

void CPLSZDlg::OnMemberChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMLISTVIEW* pView = (const NMLISTVIEW*)pNMHDR;
    // One click can send several notifications, for the row losing the selection, the row gaining
    // it and the focus. Only the change from unselected to selected loads the edits.
    if (pView->iItem < 0 || !(pView->uChanged & LVIF_STATE) || !(pView->uNewState & LVIS_SELECTED) ||
        (pView->uOldState & LVIS_SELECTED))
        return;
    m_strPriority = m_list.GetItemText(pView->iItem, 0);
    m_strTrader = m_list.GetItemText(pView->iItem, 1);
    m_strCustomer = m_list.GetItemText(pView->iItem, 2);
    m_strLots = m_list.GetItemText(pView->iItem, 3);
    // Kept apart from m_strCustomer, which UpdateData overwrites with what the user types, so
    // OnModifyMember can still tell whether the customer was changed.
    m_strShownCustomer = m_strCustomer;
    SetDlgItemText(IDC_PLSZ_PRIORITY, m_strPriority);
    SetDlgItemText(IDC_PLSZ_TRADER, m_strTrader);
    SetDlgItemText(IDC_PLSZ_CUSTOMER, m_strCustomer);
    SetDlgItemText(IDC_PLSZ_LOTS, m_strLots);
}

// Moving from the list to an edit enables the modify and move buttons when exactly one row is
// selected. The row index is noted here, as OnModifyMember later needs to know which row to
// replace.
void CPLSZDlg::OnMemberListKillFocus(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    const BOOL bOne = m_list.GetSelectedCount() == 1;
    if (CWnd* pModify = GetDlgItem(IDC_PLSZ_MODIFY))
        pModify->EnableWindow(bOne);
    EnableMoveButtons(bOne);
    if (bOne)
    {
        m_nRememberedRow = m_list.GetNextItem(-1, LVNI_SELECTED);
        m_nRememberedPriority = (int)m_list.GetItemData(m_nRememberedRow);
    }
}

void CPLSZDlg::OnMemberListSetFocus(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // Enabled as soon as the list has the focus, so a move button can be clicked straight from it;
    // a disabled button would not react.
    EnableMoveButtons(TRUE);
}

void CPLSZDlg::OnAddGroup()
{
    // A further group is refused while one in the table has no members, so a new group has to be
    // filled and saved first.
    for (int i = 0; i < g_BatchGroupList.GetCount(); ++i)
        if (g_BatchGroupList.GetGroup(i)->IsEmpty())
        {
            AfxShowMessageBox(GetSafeHwnd(), PLSZ_TEXT_EMPTY_GROUP, PLSZ_TEXT_ERROR, MB_OK | MB_ICONERROR);
            return;
        }
    // The new index is the count of rows: with two groups it is 2, shown as "3". The same index
    // becomes m_nCurGroup, so the group list and g_BatchGroupList must hold the same groups in the
    // same order.
    const int nIndex = m_groupList.GetItemCount();
    CString strNumber;
    strNumber.Format("%d", nIndex + 1);
    m_groupList.InsertItem(nIndex, strNumber);
    for (int i = 0; i < nIndex; ++i)
        m_groupList.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_groupList.SetItemState(nIndex, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_groupList.SetFocus();
    g_BatchGroupList.AddGroup();
    m_nCurGroup = nIndex;
    m_nNextPriority = 1;
    m_strPriority = "1";
    SetDlgItemText(IDC_PLSZ_PRIORITY, m_strPriority);
    m_list.DeleteAllItems();
    EnableMoveButtons(FALSE);
    m_bModified = FALSE;
}

// Deletes the selected group in two rounds of saves: first every old group number is saved with an
// empty list, then the remaining groups are saved under numbers without a gap. Of groups 0, 1 and
// 2 with 1 deleted, old group 2 is saved again as 1.
void CPLSZDlg::OnDeleteGroup()
{
    const int nDeleted = m_groupList.GetNextItem(-1, LVNI_SELECTED);
    if (nDeleted < 0)
        return;
    const int nGroups = g_BatchGroupList.GetCount();
    // What stays, renumbered, taken before any save: the answers of the
    // saves may refill the group table while the saves go on.
    std::vector<std::vector<BatchGroupMember>> remaining;
    for (int i = 0; i < nGroups; ++i)
    {
        if (i == nDeleted)
            continue;
        std::vector<BatchGroupMember> members;
        CBatchGroup* pGroup = g_BatchGroupList.GetGroup(i);
        POSITION pos = pGroup->GetHeadPosition();
        while (pos != nullptr)
        {
            BatchGroupMember member = pGroup->GetNext(pos);
            // The size before the push is the index this group will get, so groups after the
            // deleted one move down by one.
            member.m_wGroup = (WORD)remaining.size();
            members.push_back(member);
        }
        remaining.push_back(members);
    }
    BOOL bSaved = TRUE;
    g_BatchSaveList.RemoveAll();
    // The first failed save ends this loop and also skips the second round; OnQuery at the end
    // then asks for the groups again.
    for (int i = 0; i < nGroups && bSaved; ++i)
        bSaved = SaveGroup(i);
    if (CWnd* pModify = GetDlgItem(IDC_PLSZ_MODIFY))
        pModify->EnableWindow(FALSE);
    EnableMoveButtons(FALSE);
    FocusCustomer();
    m_bModified = FALSE;
    // The group that moves into the gap becomes current, or the one before if the last was
    // deleted: of three groups, deleting 1 gives 1, deleting 2 gives 1. Deleting the only group
    // gives 0.
    m_nCurGroup = nDeleted < nGroups - 1 ? nDeleted : (nDeleted > 0 ? nDeleted - 1 : 0);
    g_BatchGroupList.RemoveGroup(nDeleted);
    for (int k = 0; k < (int)remaining.size() && bSaved; ++k)
    {
        // The table may have been refilled during the saves, so a group is renumbered only if it
        // is there; what gets saved comes from the copy in remaining.
        if (CBatchGroup* pGroup = g_BatchGroupList.GetGroup(k))
        {
            POSITION pos = pGroup->GetHeadPosition();
            while (pos != nullptr)
                pGroup->GetNext(pos).m_wGroup = (WORD)k;
        }
        g_BatchSaveList.RemoveAll();
        for (const BatchGroupMember& member : remaining[k])
            g_BatchSaveList.AddTail(member);
        bSaved = SaveGroup(k);
    }
    if (!bSaved)
        OnQuery();
}
