// The chart pane's dialogs: the goods and overlay dialog over a goods and group
// fixture, and the small chart dialogs, each run through the modal seam and
// worked through its live controls.
#include "ChartPaneTestSupport.h"
#include "ChartDlgIds.h"
#include "FramePaneCommands.h"
#include "GoodsGroupItem.h"
#include "GoodsManager.h"
#include "GroupManager.h"
#include "ListBox.h"
#include "ModalAnswerer.h"
#include "ModelServices.h"
#include "OverlayGoodsDlg.h"
#include "SmallChartDlgs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using DialogWork = std::function<INT_PTR(CDialog*)>;

// Whether a worked dialog ended itself, and with what.
class CModalPeek : public CDialog
{
public:
    // Ending a dialog clears the continue flag and stores the result code, so the two members are
    // read as a pair: the result means something once the flag is gone. Both live in the window
    // object, which must therefore still exist when these are called from the work.
    static bool IsOpen(CWnd* pDialog) { return (static_cast<CModalPeek*>(pDialog)->m_nFlags & WF_CONTINUEMODAL) != 0; }
    static int Result(CWnd* pDialog) { return static_cast<CModalPeek*>(pDialog)->m_nModalResult; }
};

// The work's answer, unless the dialog ended itself (its own OK or Cancel).
BOOL RunWork(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    // The context is the address of the fixture's m_work, so this runs whatever function the test
    // assigned last before its DoModal.
    DialogWork& work = *static_cast<DialogWork*>(pContext);
    *pnResult = work(static_cast<CDialog*>(pDialog));
    // Tests press OK and then return IDCANCEL. If the dialog refused the OK it is still open and
    // that IDCANCEL stands; if it accepted, the stored IDOK replaces it. The final DoModal result
    // therefore tells acceptance from refusal without further help.
    if (!CModalPeek::IsOpen(pDialog))
        *pnResult = CModalPeek::Result(pDialog);
    return TRUE;
}

// The dialog's queued messages through its own pre-translation, as its modal loop takes them.
void PumpThroughDialog(CDialog* pDialog)
{
    // The null window handle takes messages for every window of this thread, the combo's edit
    // field included, and the loop ends once the queue is empty. Messages that handlers post
    // meanwhile are worked off in the same call.
    MSG msg;
    while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
    {
        // Pre-translation comes first so that the dialog can take Enter and Esc before the edit
        // field sees them. Dispatching directly would bypass that handling, and the tests of these
        // two keys would prove nothing.
        if (!pDialog->PreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

// The messages are posted, not sent, so nothing happens until PumpThroughDialog runs. The last
// argument carries a repeat count of 1; for the key-up, the two top bits also mark the key as
// previously down and now released.
void PostKey(HWND hWnd, UINT nKey)
{
    ::PostMessageW(hWnd, WM_KEYDOWN, nKey, 1);
    ::PostMessageW(hWnd, WM_KEYUP, nKey, 0xC0000001);
}

// The edit field of a drop-down combo box.
HWND ComboEdit(CDialog* pDialog, UINT nId)
{
    // The edit field is the combo's child window, while its drop-down list is not, so the first
    // child is the right one. This holds for the editable drop-down style, as a pure drop-down
    // list has no edit field.
    return ::GetWindow(pDialog->GetDlgItem(nId)->GetSafeHwnd(), GW_CHILD);
}

// Types the text into the edit field of the code box, one character at a time.
void TypeText(CDialog* pDialog, const char* pszText)
{
    // Characters and keys must go to the edit field itself, since the combo's own window is not
    // the one that receives typing.
    HWND hEdit = ComboEdit(pDialog, IDC_OVERLAY_CODE);
    ::SetFocus(hEdit);
    // The cast through unsigned char keeps bytes above 127 from being sign-extended into a huge
    // character value. WM_CHAR is posted directly, so letter case arrives exactly as written and
    // does not depend on the Shift state.
    for (const char* p = pszText; *p != '\0'; ++p)
        ::PostMessageW(hEdit, WM_CHAR, (WPARAM)(unsigned char)*p, 1);
    // The characters are all queued before the first is handled, but they are still processed in
    // order, so the dialog reacts to each intermediate text on the way to the full one.
    PumpThroughDialog(pDialog);
}

// Gives the rows in display order, with embedded tabs and empty rows kept, so a result index is
// also a list box index. The id must belong to a list box, because the cast is unchecked.
std::vector<std::string> ListRows(CDialog* pDialog, UINT nId)
{
    CListBox* pList = static_cast<CListBox*>(pDialog->GetDlgItem(nId));
    std::vector<std::string> rows;
    for (int i = 0; i < pList->GetCount(); i++)
    {
        CString strRow;
        pList->GetText(i, strRow);
        rows.push_back((LPCTSTR)strRow);
    }
    return rows;
}

// The combo counterpart of ListRows: it reads the entries of the drop-down part, whether or not
// the list is open, and not the text in the edit field. An empty combo gives an empty vector.
std::vector<std::string> ComboRows(CDialog* pDialog, UINT nId)
{
    CComboBox* pCombo = static_cast<CComboBox*>(pDialog->GetDlgItem(nId));
    std::vector<std::string> rows;
    for (int i = 0; i < pCombo->GetCount(); i++)
    {
        CString strRow;
        pCombo->GetLBText(i, strRow);
        rows.push_back((LPCTSTR)strRow);
    }
    return rows;
}

// No selection gives a marker text instead of an empty string, because an empty string is a
// possible row: a goods id without a known goods is listed as a blank row.
std::string SelectedText(CDialog* pDialog, UINT nId)
{
    CListBox* pList = static_cast<CListBox*>(pDialog->GetDlgItem(nId));
    int nSel = pList->GetCurSel();
    if (nSel < 0)
        return "<none>";
    CString strRow;
    pList->GetText(nSel, strRow);
    return (LPCTSTR)strRow;
}

// Reads at most 255 characters plus the terminator, and longer text is cut. The zeroed buffer
// makes a failed read come back as an empty string.
std::string WindowText(HWND hWnd)
{
    char szText[256] = {0};
    ::GetWindowTextA(hWnd, szText, sizeof(szText));
    return szText;
}

// Setting the selection by message does not notify the parent as a user's choice would. The change
// notification is therefore sent by hand; without it the dialog would not update its mode or the
// ratio field.
void SelectMode(CDialog* pDialog, int nRow)
{
    CWnd* pMode = pDialog->GetDlgItem(IDC_OVERLAY_MODE);
    ::SendMessageW(pMode->GetSafeHwnd(), CB_SETCURSEL, nRow, 0);
    pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OVERLAY_MODE, CBN_SELCHANGE), (LPARAM)pMode->GetSafeHwnd());
}

// The code is copied without its terminating null; the codes used here have six characters. The
// name copy stops one byte short of the field, leaving its last byte untouched.
CGoodsMainInfo Goods(WORD wId, const char* pszCode, const char* pszName)
{
    CGoodsMainInfo info;
    info.m_wGoodsId = wId;
    strncpy(info.m_szName, pszName, sizeof(info.m_szName) - 1);
    memcpy(info.m_szCode, pszCode, strlen(pszCode));
    info.m_byExchange = 1;
    return info;
}

// Replaces what the array held. Order and duplicates are kept, which matters because tests check
// positions within a group as well as its members.
void SetIds(CWordArray& ar, std::initializer_list<WORD> ids)
{
    ar.RemoveAll();
    for (WORD w : ids)
        ar.Add(w);
}

// Returns a new heap object that this helper does not keep. The callers pass it straight to
// AddGroup and hold no pointer of their own.
CGoodsGroupItem* Group(const char* pszName, std::initializer_list<WORD> ids)
{
    CWordArray ar;
    SetIds(ar, ids);
    return new CGoodsGroupItem(pszName, ar);
}
} // namespace

// Replaces the global goods and group managers with a small fixture for one test and puts the old
// ones back afterwards. A test assigns m_work, then calls DoModal, which reaches the work through
// RunWork while the dialog's controls exist. Results are copied into locals there and checked
// after the dialog has gone.
class PaneDialogs : public panetest::PaneFixture
{
protected:
    // The recorder holds this member's address, so a test can assign a new function between
    // dialogs without registering again. The lambdas capture locals by reference, so those locals
    // must live until DoModal returns.
    DialogWork m_work;
    // The global managers found at SetUp. They are not owned here, just remembered so that
    // TearDown can restore them.
    CGoodsManager* m_pOldGoods = nullptr;
    CGroupManager* m_pOldGroups = nullptr;
    std::unique_ptr<CGoodsManager> m_pGoods;
    std::unique_ptr<CGroupManager> m_pGroups;

    void SetUp() override
    {
        // The base part runs first, before this class configures the recorder and replaces the
        // managers.
        panetest::PaneFixture::SetUp();
        m_recorder.m_pfnDialog = &RunWork;
        m_recorder.m_pDialogContext = &m_work;
        // Goods and groups: an empty group, a goods in two groups, an id nobody knows.
        std::vector<CGoodsMainInfo> goods = {Goods(1, "600000", "浦发银行"), Goods(2, "600028", "中国石化"),
                                             Goods(3, "000001", "平安银行"), Goods(4, "600036", "招商银行"),
                                             Goods(5, "600037", "歌华有线")};
        // Goods 5 is known to the manager but belongs to none of the groups below. It lets the
        // typing tests show that the code lookup covers all known goods, not just those in groups.
        m_pGoods.reset(new CGoodsManager);
        m_pGoods->SetAllGoods(goods.data(), (WORD)goods.size());
        m_pOldGoods = GpGoodsManager;
        GpGoodsManager = m_pGoods.get();
        m_pGroups.reset(new CGroupManager(GROUP_KIND_USER_GOODS));
        // The order of these calls is the order the tests expect in the group list. The empty
        // group sits second on purpose for position checks: leaving it out shifts the later
        // groups, so the third group added becomes list row 1.
        m_pGroups->AddGroup(Group("上证A股", {1, 2, 4}));
        m_pGroups->AddGroup(Group("空板块", {}));
        m_pGroups->AddGroup(Group("深证A股", {3}));
        m_pGroups->AddGroup(Group("自选股", {3, 1, 999, 1}));
        m_pOldGroups = GpUserGoodsGroups;
        GpUserGoodsGroups = m_pGroups.get();
    }
    void TearDown() override
    {
        // The globals go back before the fixture's managers are destroyed, so they do not point at
        // deleted objects, and the base teardown comes last, mirroring SetUp.
        GpUserGoodsGroups = m_pOldGroups;
        GpGoodsManager = m_pOldGoods;
        m_pGroups.reset();
        m_pGoods.reset();
        panetest::PaneFixture::TearDown();
    }
};

// ---- The goods and overlay dialog ---------------------------------------------------------------------

TEST_F(PaneDialogs, GoodsDialogListsNonEmptyGroupsAndPreselectsByPrefix)
{
    // The three cases trace the preselection. "深" is a prefix of the second listed group, whose
    // position 0 holds goods 3. "自选" with index 3 reaches the fourth id of {3, 1, 999, 1}, which
    // is goods 1. An unknown name falls back to the first group, where index 1 is goods 2.
    struct Case
    {
        const char* pszGroup;
        int nGoodsIndex;
        const char* pszSelectedGroup;
        const char* pszSelectedRow;
    } cases[] = {
        {"深", 0, "深证A股", "平安银行\t(000001)"},
        {"自选", 3, "自选股", "浦发银行\t(600000)"},
        {"无此板块", 1, "上证A股", "中国石化\t(600028)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszGroup);
        CString strGroup = c.pszGroup;
        CWordArray arIds;
        std::vector<std::string> groups, rows;
        std::string strGroupSel, strRowSel;
        m_work = [&](CDialog* pDlg) -> INT_PTR {
            groups = ListRows(pDlg, IDC_OVERLAY_GROUP_LIST);
            strGroupSel = SelectedText(pDlg, IDC_OVERLAY_GROUP_LIST);
            strRowSel = SelectedText(pDlg, IDC_OVERLAY_GOODS_LIST);
            // The controls are read while the dialog is open; returning IDCANCEL without pressing
            // anything then closes it with nothing taken over.
            return IDCANCEL;
        };
        COverlayGoodsDlg dlg(m_pFrame);
        dlg.m_pstrGroup = &strGroup;
        dlg.m_pGoodsIds = &arIds;
        dlg.m_nGoodsIndex = c.nGoodsIndex;
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        EXPECT_EQ(std::vector<std::string>({"上证A股", "深证A股", "自选股"}), groups);
        EXPECT_EQ(c.pszSelectedGroup, strGroupSel);
        EXPECT_EQ(c.pszSelectedRow, strRowSel);
        // 0xFFFF is the id before a goods has been accepted. Preselecting a row must not change
        // it, so a cancelled dialog cannot be mistaken for a choice.
        EXPECT_EQ(0xFFFF, dlg.m_wGoodsId);
    }
    // The rows of a group with an unknown id.
    CString strGroup = "自选股";
    CWordArray arIds;
    std::vector<std::string> rows;
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        rows = ListRows(pDlg, IDC_OVERLAY_GOODS_LIST);
        return IDCANCEL;
    };
    COverlayGoodsDlg dlg(m_pFrame);
    dlg.m_pstrGroup = &strGroup;
    dlg.m_pGoodsIds = &arIds;
    dlg.DoModal();
    // Id 999 keeps its place as a blank row instead of being skipped. List rows and positions in
    // the group's id array therefore stay equal, which the returned goods index relies on.
    EXPECT_EQ(std::vector<std::string>({"平安银行\t(000001)", "浦发银行\t(600000)", "", "浦发银行\t(600000)"}), rows);
}

TEST_F(PaneDialogs, GoodsDialogModeTableAndRatio)
{
    CString strGroup;
    CWordArray arIds;
    // The first step picks row 3 because the ratio field starts disabled, so the step must visibly
    // enable it. Row 0 then has to disable it again, and the remaining operations enable it once
    // more.
    struct Step
    {
        int nRow;
        BYTE byMode;
        BOOL bRatio;
    } steps[] = {{3, 3, TRUE}, {0, 0, FALSE}, {1, 1, TRUE}, {2, 2, TRUE}, {4, 4, TRUE}};
    std::vector<std::string> modes;
    // Starts as TRUE, the opposite of what is expected, so the FALSE checked later must have been
    // read from the control.
    BOOL bRatioAtStart = TRUE, bModeShown = FALSE, bLabelShown = FALSE;
    std::vector<std::pair<int, BOOL>> results;
    COverlayGoodsDlg dlg(m_pFrame);
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        modes = ComboRows(pDlg, IDC_OVERLAY_MODE);
        bRatioAtStart = pDlg->GetDlgItem(IDC_OVERLAY_RATIO)->IsWindowEnabled();
        // Tests the control's own visible bit. Asking whether the window is visible would also
        // depend on its parents being shown.
        bModeShown = (pDlg->GetDlgItem(IDC_OVERLAY_MODE)->GetStyle() & WS_VISIBLE) != 0;
        for (const Step& s : steps)
        {
            SelectMode(pDlg, s.nRow);
            results.push_back({dlg.m_byMode, pDlg->GetDlgItem(IDC_OVERLAY_RATIO)->IsWindowEnabled()});
        }
        // A ratio typed for the division, then OK through the button.
        pDlg->SetDlgItemText(IDC_OVERLAY_RATIO, "2.5");
        // The last step left mode 4 selected, so the ratio field is enabled and 2.5 belongs to the
        // division. OK moves the controls into the members, which are checked after DoModal.
        pDlg->SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    };
    m_pFrame->ShowWindow(SW_SHOWNOACTIVATE);
    dlg.m_pstrGroup = &strGroup;
    dlg.m_pGoodsIds = &arIds;
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(std::vector<std::string>({"直接叠加", "减运算(-)", "加运算(+)", "乘运算(*)", "除运算(/)"}), modes);
    EXPECT_FALSE(bRatioAtStart);
    EXPECT_TRUE(bModeShown);
    ASSERT_EQ(5u, results.size());
    for (size_t i = 0; i < results.size(); i++)
    {
        EXPECT_EQ(steps[i].byMode, results[i].first) << i;
        EXPECT_EQ(steps[i].bRatio, results[i].second) << i;
    }
    EXPECT_EQ(4, dlg.m_byMode);
    EXPECT_FLOAT_EQ(2.5f, dlg.m_fRatio);

    // The change-goods form: no mode box, no label.
    COverlayGoodsDlg hidden(m_pFrame);
    hidden.m_pstrGroup = &strGroup;
    hidden.m_pGoodsIds = &arIds;
    // bModeShown was set to TRUE by the first dialog, so the FALSE expected below has to come from
    // this one.
    hidden.m_bHideMode = 1;
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        bModeShown = (pDlg->GetDlgItem(IDC_OVERLAY_MODE)->GetStyle() & WS_VISIBLE) != 0;
        bLabelShown = (pDlg->GetDlgItem(IDC_OVERLAY_MODE_LABEL)->GetStyle() & WS_VISIBLE) != 0;
        return IDCANCEL;
    };
    hidden.DoModal();
    EXPECT_FALSE(bModeShown);
    EXPECT_FALSE(bLabelShown);
    m_pFrame->ShowWindow(SW_HIDE);
}

// Each text is typed into a fresh dialog, so no entries or selection carry over. The work compares
// the combo's entries, its edit text and whether the list dropped down; after the cancel, the text
// member must equal the edit text while the goods id stays unset.
TEST_F(PaneDialogs, GoodsDialogTypedCodesAndInitials)
{
    CString strGroup = "上证";
    CWordArray arIds;
    struct Typed
    {
        const char* pszText;
        std::vector<std::string> entries;
        const char* pszBoxText;
        bool bDropped;
    };
    // "60003" matches 600036 and 600037, the latter being the goods without a group. "zSyH" is
    // matched by initials and shown in capitals. Letters mixed with digits and an unmatched digit
    // give no entries, and the list then stays closed.
    std::vector<Typed> cases = {
        {"6", {"浦发银行", "中国石化", "招商银行", "歌华有线"}, "6", true},
        {"60003", {"招商银行", "歌华有线"}, "60003", true},
        {"zSyH", {"招商银行"}, "ZSYH", true},
        {"A6", {}, "A6", false},
        {"9", {}, "9", false},
    };
    for (const Typed& t : cases)
    {
        SCOPED_TRACE(t.pszText);
        std::vector<std::string> entries;
        std::string strBox;
        BOOL bDropped = FALSE;
        COverlayGoodsDlg dlg(m_pFrame);
        m_work = [&](CDialog* pDlg) -> INT_PTR {
            TypeText(pDlg, t.pszText);
            entries = ComboRows(pDlg, IDC_OVERLAY_CODE);
            strBox = WindowText(ComboEdit(pDlg, IDC_OVERLAY_CODE));
            bDropped = dlg.m_cbCode.GetDroppedState();
            // Closes the list before the dialog goes away; its state has already been saved in
            // bDropped.
            dlg.m_cbCode.ShowDropDown(FALSE);
            return IDCANCEL;
        };
        dlg.m_pstrGroup = &strGroup;
        dlg.m_pGoodsIds = &arIds;
        dlg.DoModal();
        EXPECT_EQ(t.entries, entries);
        EXPECT_EQ(t.pszBoxText, strBox);
        EXPECT_EQ(t.pszBoxText, std::string((LPCTSTR)dlg.m_strCode));
        EXPECT_EQ(t.bDropped, bDropped != FALSE);
        EXPECT_EQ(0xFFFF, dlg.m_wGoodsId); // nothing chosen by a partial text
    }
}

// The dialog starts on the group matching "上证". Typing a complete code must move both lists
// without Enter: code 000001 is goods 3, so the group changes to "深证A股" and the row to its single
// goods. Two Enter presses then show the key's two meanings.
TEST_F(PaneDialogs, GoodsDialogExactCodeSelectsItsGroupAndRow)
{
    CString strGroup = "上证";
    CWordArray arIds;
    std::string strGroupSel, strRowSel;
    std::vector<std::string> entries;
    COverlayGoodsDlg dlg(m_pFrame);
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        TypeText(pDlg, "000001");
        strGroupSel = SelectedText(pDlg, IDC_OVERLAY_GROUP_LIST);
        strRowSel = SelectedText(pDlg, IDC_OVERLAY_GOODS_LIST);
        entries = ComboRows(pDlg, IDC_OVERLAY_CODE);
        // Enter with the list open takes its first entry; the goods is in the shown group.
        PostKey(ComboEdit(pDlg, IDC_OVERLAY_CODE), VK_RETURN);
        // The keys are pumped separately so that the list's state can be checked between them.
        // Posting both first would hide that the first Enter closes the list and does not accept
        // the dialog.
        PumpThroughDialog(pDlg);
        EXPECT_FALSE(dlg.m_cbCode.GetDroppedState());
        // Enter with the list closed is OK.
        PostKey(ComboEdit(pDlg, IDC_OVERLAY_CODE), VK_RETURN);
        PumpThroughDialog(pDlg);
        return IDCANCEL;
    };
    dlg.m_pstrGroup = &strGroup;
    dlg.m_pGoodsIds = &arIds;
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ("深证A股", strGroupSel);
    EXPECT_EQ("平安银行\t(000001)", strRowSel);
    EXPECT_EQ(std::vector<std::string>({"平安银行", "平安银行"}), entries); // the prefix hit, then the exact goods
    EXPECT_EQ("深证A股", std::string((LPCTSTR)strGroup));
    // OK replaces the caller's array with the ids of the shown group, here just {3}. The goods
    // index is a position in that array, so index 0 and goods id 3 must agree.
    ASSERT_EQ(1, arIds.GetSize());
    EXPECT_EQ(3, arIds[0]);
    EXPECT_EQ(0, dlg.m_nGoodsIndex);
    EXPECT_EQ(3, dlg.m_wGoodsId);
}

TEST_F(PaneDialogs, GoodsDialogEnterTakesTheHighlightedEntryAndItsGroup)
{
    CString strGroup = "深证";
    CWordArray arIds;
    // Old contents unlike those of any fixture group. Had the dialog appended the three ids of the
    // new group, the size would be 5 and not 3.
    SetIds(arIds, {7, 7});
    std::string strGroupSel, strRowSel, strBox;
    COverlayGoodsDlg dlg(m_pFrame);
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        TypeText(pDlg, "6");
        // The second entry highlighted in the open list.
        ::SendMessageW(dlg.m_cbCode.GetSafeHwnd(), CB_SETCURSEL, 1, 0);
        // Typing "6" lists goods 1, 2, 4 and 5 in that order, so entry 1 is goods 2. Enter must
        // take this highlighted entry, not the first, and switch from the Shenzhen group to the
        // first group that contains it.
        PostKey(ComboEdit(pDlg, IDC_OVERLAY_CODE), VK_RETURN);
        PumpThroughDialog(pDlg);
        strGroupSel = SelectedText(pDlg, IDC_OVERLAY_GROUP_LIST);
        strRowSel = SelectedText(pDlg, IDC_OVERLAY_GOODS_LIST);
        strBox = WindowText(ComboEdit(pDlg, IDC_OVERLAY_CODE));
        // Esc is swallowed: the dialog is still there for the OK button.
        PostKey(ComboEdit(pDlg, IDC_OVERLAY_CODE), VK_ESCAPE);
        PumpThroughDialog(pDlg);
        // Had Esc ended the dialog, RunWork would report that result and the OK below would come
        // too late, so the open state is checked right here.
        EXPECT_TRUE(CModalPeek::IsOpen(pDlg));
        pDlg->SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    };
    dlg.m_pstrGroup = &strGroup;
    dlg.m_pGoodsIds = &arIds;
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ("上证A股", strGroupSel);
    EXPECT_EQ("中国石化\t(600028)", strRowSel);
    EXPECT_EQ("中国石化", strBox);
    EXPECT_EQ("中国石化", std::string((LPCTSTR)dlg.m_strCode));
    EXPECT_EQ(2, dlg.m_wGoodsId);
    EXPECT_EQ("上证A股", std::string((LPCTSTR)strGroup));
    ASSERT_EQ(3, arIds.GetSize()); // emptied first
    // The group's ids are {1, 2, 4}. Goods 2 stands second, which is why the goods index checked
    // below is 1 and not the goods id.
    EXPECT_EQ(1, arIds[0]);
    EXPECT_EQ(2, arIds[1]);
    EXPECT_EQ(1, dlg.m_nGoodsIndex);
}

TEST_F(PaneDialogs, GoodsDialogOkNeedsAGoodsRowAndTakesTheLastPosition)
{
    // No goods row: the warning, the dialog stays, the caller's members unchanged.
    CString strGroup = "深证";
    CWordArray arIds;
    SetIds(arIds, {7});
    bool bStayed = false;
    COverlayGoodsDlg dlg(m_pFrame);
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        ::SendMessageW(pDlg->GetDlgItem(IDC_OVERLAY_GOODS_LIST)->GetSafeHwnd(), LB_SETCURSEL, (WPARAM)-1, 0);
        // Selection -1 cleared the goods list just before, so this OK finds no row although a
        // group is still selected.
        pDlg->SendMessage(WM_COMMAND, IDOK, 0);
        bStayed = CModalPeek::IsOpen(pDlg);
        return IDCANCEL;
    };
    dlg.m_pstrGroup = &strGroup;
    dlg.m_pGoodsIds = &arIds;
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_TRUE(bStayed);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_EQ(CString("请先选择一个商品!"), m_recorder.m_boxes[0].m_strText);
    EXPECT_TRUE(m_recorder.m_boxes[0].m_nType & MB_ICONWARNING);
    // The caller's text is still the short prefix it passed in. A write-back would have turned it
    // into the full group name, as the accepted dialogs do.
    EXPECT_EQ(std::string("深证"), (LPCTSTR)strGroup);
    EXPECT_EQ(1, arIds.GetSize());

    // A ratio that is no number: the framework's message, the dialog stays, the caller's members unchanged.
    m_recorder.m_boxes.clear();
    COverlayGoodsDlg badRatio(m_pFrame);
    bStayed = false;
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        // Row 3 enables the ratio field first, so the invalid text is entered in a state where the
        // ratio applies.
        SelectMode(pDlg, 3);
        pDlg->SetDlgItemText(IDC_OVERLAY_RATIO, "abc");
        pDlg->SendMessage(WM_COMMAND, IDOK, 0);
        bStayed = CModalPeek::IsOpen(pDlg);
        return IDCANCEL;
    };
    badRatio.m_pstrGroup = &strGroup;
    badRatio.m_pGoodsIds = &arIds;
    EXPECT_EQ(IDCANCEL, badRatio.DoModal());
    EXPECT_TRUE(bStayed);
    // Just the number of boxes is checked, since the text belongs to the framework and can differ
    // with its language.
    EXPECT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_EQ(std::string("深证"), (LPCTSTR)strGroup);
    EXPECT_EQ(1, arIds.GetSize());

    // A goods twice in the group, the first row clicked: its last position.
    strGroup = "自选";
    COverlayGoodsDlg twice(m_pFrame);
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        CWnd* pGoods = pDlg->GetDlgItem(IDC_OVERLAY_GOODS_LIST);
        ::SendMessageW(pGoods->GetSafeHwnd(), LB_SETCURSEL, 1, 0);
        // As with the combo, setting the list selection by message does not notify the dialog, so
        // the selection change is sent before the double click, in the order a user's clicks would
        // cause.
        pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OVERLAY_GOODS_LIST, LBN_SELCHANGE), (LPARAM)pGoods->GetSafeHwnd());
        // A double click on the row is OK.
        pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OVERLAY_GOODS_LIST, LBN_DBLCLK), (LPARAM)pGoods->GetSafeHwnd());
        return IDCANCEL;
    };
    twice.m_pstrGroup = &strGroup;
    twice.m_pGoodsIds = &arIds;
    ASSERT_EQ(IDOK, twice.DoModal());
    EXPECT_EQ(1, twice.m_wGoodsId);
    // The group is {3, 1, 999, 1}, so goods 1 stands at positions 1 and 3. Row 1 was chosen, yet
    // the index comes back as 3. The unknown id is also copied to the caller, which makes four
    // ids.
    EXPECT_EQ(3, twice.m_nGoodsIndex);
    EXPECT_EQ(4, arIds.GetSize());
    EXPECT_EQ(std::string("自选股"), (LPCTSTR)strGroup);
}

// ---- The small dialogs --------------------------------------------------------------------------------

TEST_F(PaneDialogs, BarCountRangeAndItsOwnMessage)
{
    // The limits 1 and 2000 are tested from both sides. A refused entry still leaves its converted
    // number in the member: 2001 stays 2001, "abc" gives 0 and an overflowing number gives
    // INT_MAX. A caller must therefore check DoModal's result before using the count.
    struct Case
    {
        const char* pszTyped;
        bool bAccepted;
        int nCount;
    } cases[] = {{"0", false, 0}, {"2001", false, 2001}, {"1", true, 1}, {"2000", true, 2000}, {"abc", false, 0},
                 {"99999999999", false, INT_MAX}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszTyped);
        m_recorder.m_boxes.clear();
        std::string strShown;
        bool bFocus = false;
        CBarCountDlg dlg(m_pFrame);
        dlg.m_nBarCount = 150;
        m_work = [&](CDialog* pDlg) -> INT_PTR {
            strShown = WindowText(pDlg->GetDlgItem(IDC_BAR_COUNT)->GetSafeHwnd());
            bFocus = ::GetFocus() == pDlg->GetDlgItem(IDC_BAR_COUNT)->GetSafeHwnd();
            pDlg->SetDlgItemText(IDC_BAR_COUNT, c.pszTyped);
            pDlg->SendMessage(WM_COMMAND, IDOK, 0);
            return IDCANCEL;
        };
        // The frame is shown and activated here because the work checks the keyboard focus;
        // GetFocus reports the focus of the calling thread.
        m_pFrame->ShowWindow(SW_SHOW);
        INT_PTR nResult = dlg.DoModal();
        EXPECT_EQ("150", strShown);
        EXPECT_TRUE(bFocus);
        EXPECT_EQ(c.nCount, dlg.m_nBarCount);
        if (c.bAccepted)
        {
            EXPECT_EQ(IDOK, nResult);
            EXPECT_TRUE(m_recorder.m_boxes.empty());
        }
        else
        {
            EXPECT_EQ(IDCANCEL, nResult);
            // Exactly one box must appear. A second would mean that the framework's own message
            // for a bad number came up beside the dialog's range text.
            ASSERT_EQ(1u, m_recorder.m_boxes.size());
            EXPECT_EQ(CString("绘制笔数范围: 1 - 2000"), m_recorder.m_boxes[0].m_strText);
            EXPECT_TRUE(m_recorder.m_boxes[0].m_nType & MB_ICONWARNING);
        }
    }
    m_pFrame->ShowWindow(SW_HIDE);
}

TEST_F(PaneDialogs, InputValueRangeKeepsTheResultWhenRefused)
{
    // The refused values lie one step outside the limits and still fit a 32-bit int, so they test
    // the range check and not an overflow in the conversion.
    struct Case
    {
        const char* pszTyped;
        bool bAccepted;
    } cases[] = {{"2000000000", true}, {"-2000000000", true}, {"2000000001", false}, {"-2000000001", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszTyped);
        m_recorder.m_boxes.clear();
        // 77 is neither a typed value nor the proposed 30, so finding it afterwards shows that a
        // refused entry did not write through the pointer.
        int nResult = 77;
        std::string strCaption, strPrompt, strLabel, strUnit, strValue;
        // The checks below show the argument order: prompt, label, unit, result pointer, caption,
        // proposed value, parent. Five are texts of the same type, so swapping two would compile
        // without complaint.
        CInputValueDlg dlg("提示", "间隔:", "秒", &nResult, "输入间隔时间", 30, m_pFrame);
        m_work = [&](CDialog* pDlg) -> INT_PTR {
            strCaption = WindowText(pDlg->GetSafeHwnd());
            strPrompt = WindowText(pDlg->GetDlgItem(IDC_INPUT_VALUE_PROMPT)->GetSafeHwnd());
            strLabel = WindowText(pDlg->GetDlgItem(IDC_INPUT_VALUE_LABEL)->GetSafeHwnd());
            strUnit = WindowText(pDlg->GetDlgItem(IDC_INPUT_VALUE_UNIT)->GetSafeHwnd());
            strValue = WindowText(pDlg->GetDlgItem(IDC_INPUT_VALUE)->GetSafeHwnd());
            pDlg->SetDlgItemText(IDC_INPUT_VALUE, c.pszTyped);
            // Its OK button.
            CWnd* pOk = pDlg->GetDlgItem(IDC_INPUT_VALUE_OK);
            // This dialog's OK button has an id of its own, so the click is sent as that button's
            // notification and not as IDOK. The result is nevertheless IDOK when the value is
            // accepted.
            pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INPUT_VALUE_OK, BN_CLICKED), (LPARAM)pOk->GetSafeHwnd());
            return IDCANCEL;
        };
        INT_PTR nDone = dlg.DoModal();
        EXPECT_EQ("输入间隔时间", strCaption);
        EXPECT_EQ("提示", strPrompt);
        EXPECT_EQ("间隔:", strLabel);
        EXPECT_EQ("秒", strUnit);
        EXPECT_EQ("30", strValue);
        if (c.bAccepted)
        {
            EXPECT_EQ(IDOK, nDone);
            EXPECT_EQ(atoi(c.pszTyped), nResult);
        }
        else
        {
            EXPECT_EQ(IDCANCEL, nDone);
            EXPECT_EQ(77, nResult);
            ASSERT_EQ(1u, m_recorder.m_boxes.size());
            EXPECT_EQ(CString("请输入 -2000000000 到 2000000000的整数"), m_recorder.m_boxes[0].m_strText);
        }
    }
    // Its Cancel button ends with IDCANCEL.
    int nResult = 5;
    CInputValueDlg dlg("", "", "", &nResult, "", 30, m_pFrame);
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        CWnd* pCancel = pDlg->GetDlgItem(IDC_INPUT_VALUE_CANCEL);
        pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INPUT_VALUE_CANCEL, BN_CLICKED), (LPARAM)pCancel->GetSafeHwnd());
        // The work returns IDOK on purpose. The expected IDCANCEL can then come just from the
        // dialog having ended itself, which this line confirms at the point where it happens.
        EXPECT_FALSE(CModalPeek::IsOpen(pDlg));
        return IDOK;
    };
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(5, nResult);
}

TEST_F(PaneDialogs, GraphItemEnablesThePresentKindsOnly)
{
    struct Check
    {
        UINT nId;
        bool bEnabled;
    } checks[] = {{IDC_GRAPH_ITEM_TREND, true},  {IDC_GRAPH_ITEM_PARALLEL, false}, {IDC_GRAPH_ITEM_GANN, false},
                  {IDC_GRAPH_ITEM_GOLDEN, true}, {IDC_GRAPH_ITEM_SPEED, false},    {IDC_GRAPH_ITEM_CYCLE, false}};
    std::vector<bool> enabled;
    bool bSeventhShown = true;
    CGraphItemDlg dlg(m_pFrame);
    // On entry the bits say which kinds are present; after OK they say which were chosen. Here 1
    // and 8 enable the trend and golden-section boxes, and ticking just the second returns 8.
    dlg.m_nKinds = 1 | 8;
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        for (const Check& c : checks)
            enabled.push_back(pDlg->GetDlgItem(c.nId)->IsWindowEnabled() != FALSE);
        bSeventhShown = (pDlg->GetDlgItem(IDC_GRAPH_ITEM_SEVENTH)->GetStyle() & WS_VISIBLE) != 0;
        // A click on the golden-section box, then OK.
        CWnd* pGolden = pDlg->GetDlgItem(IDC_GRAPH_ITEM_GOLDEN);
        pGolden->SendMessage(BM_CLICK, 0, 0);
        pDlg->SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    };
    // Windows may ignore a simulated button click when the dialog is not active, so the frame is
    // shown for the run and hidden again afterwards.
    m_pFrame->ShowWindow(SW_SHOW);
    ASSERT_EQ(IDOK, dlg.DoModal());
    m_pFrame->ShowWindow(SW_HIDE);
    // Compared by position: the work pushed one state for each entry of checks, in the same order.
    for (size_t i = 0; i < enabled.size(); i++)
        EXPECT_EQ(checks[i].bEnabled, enabled[i]) << checks[i].nId;
    EXPECT_FALSE(bSeventhShown);
    EXPECT_EQ(8, dlg.m_nKinds);
}

TEST_F(PaneDialogs, PeriodLengthRangeUnitsAndTheFrameQuestion)
{
    // Both limits are tested from inside and outside: 1 and 32766 pass, 0 and 32767 are refused.
    // Unit 0 must show minutes and unit 1 days, while the range stays the same for both.
    struct Case
    {
        int nUnit;
        const char* pszTyped;
        bool bAccepted;
        const char* pszUnitText;
    } cases[] = {{0, "32766", true, "分钟"}, {1, "32767", false, "天"}, {1, "1", true, "天"}, {0, "0", false, "分钟"}};
    // Sets the global question function as well as the hooks, so it has to run before
    // Gf_AskPeriodLength is called; both are reset at the end of the test.
    Gf_InstallPaneDialogs();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszTyped);
        m_recorder.m_boxes.clear();
        std::string strUnit;
        int nLower = 0, nUpper = 0;
        m_work = [&](CDialog* pDlg) -> INT_PTR {
            strUnit = WindowText(pDlg->GetDlgItem(IDC_PERIOD_LENGTH_UNIT)->GetSafeHwnd());
            ::SendMessageW(pDlg->GetDlgItem(IDC_PERIOD_LENGTH_SPIN)->GetSafeHwnd(), UDM_GETRANGE32, (WPARAM)&nLower,
                           (LPARAM)&nUpper);
            pDlg->SetDlgItemText(IDC_PERIOD_LENGTH, c.pszTyped);
            pDlg->SendMessage(WM_COMMAND, IDOK, 0);
            return IDCANCEL;
        };
        // Through the frame's question, as its commands 33998 and 33999 ask it.
        int nCount = 0;
        BOOL bOk = Gf_AskPeriodLength(c.nUnit, &nCount);
        EXPECT_EQ(c.pszUnitText, strUnit);
        EXPECT_EQ(1, nLower);
        EXPECT_EQ(32766, nUpper);
        EXPECT_EQ(c.bAccepted, bOk != FALSE);
        // A refused entry leaves the count at its starting 0, so the output is written on
        // acceptance and not before.
        EXPECT_EQ(c.bAccepted ? atoi(c.pszTyped) : 0, nCount);
        EXPECT_EQ(c.bAccepted ? 0u : 1u, m_recorder.m_boxes.size()); // the framework's range message
    }
    // Cancel gives FALSE.
    m_work = [&](CDialog*) -> INT_PTR { return IDCANCEL; };
    // A value the dialog would not produce by itself here, so finding 9 again shows that
    // cancelling does not touch the caller's variable.
    int nCount = 9;
    EXPECT_FALSE(Gf_AskPeriodLength(0, &nCount));
    EXPECT_EQ(9, nCount);
    // These globals outlive the test. Clearing them returns later tests to a state where no pane
    // dialog is installed.
    Gf_AskPeriodLength = NULL;
    Gf_GetPaneDialogHooks() = PaneDialogHooks();
}

TEST_F(PaneDialogs, ExchangeOnlyDialogs)
{
    // New-price lines: 100 taken, 101 refused by the framework's range check.
    for (const char* pszTyped : {"100", "101"})
    {
        m_recorder.m_boxes.clear();
        CNewPriceLineDlg dlg(m_pFrame);
        m_work = [&](CDialog* pDlg) -> INT_PTR {
            pDlg->SetDlgItemText(IDC_NEW_PRICE_LINE_COUNT, pszTyped);
            pDlg->SendMessage(WM_COMMAND, IDOK, 0);
            return IDCANCEL;
        };
        INT_PTR nResult = dlg.DoModal();
        bool bTaken = std::string(pszTyped) == "100";
        EXPECT_EQ(bTaken ? IDOK : IDCANCEL, nResult) << pszTyped;
        EXPECT_EQ(bTaken ? 0u : 1u, m_recorder.m_boxes.size()) << pszTyped;
        if (bTaken)
        {
            EXPECT_EQ(100, dlg.m_nLineCount);
        }
    }
    // Minimum volume: the whole unsigned range.
    {
        // 4294967295 is 2^32 - 1, the largest 32-bit unsigned value. It does not fit a signed int,
        // so reading the field as signed would fail here.
        CMinVolumeDlg dlg(m_pFrame);
        m_work = [&](CDialog* pDlg) -> INT_PTR {
            pDlg->SetDlgItemText(IDC_MIN_VOLUME, "4294967295");
            pDlg->SendMessage(WM_COMMAND, IDOK, 0);
            return IDCANCEL;
        };
        ASSERT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(4294967295u, dlg.m_dwMinVolume);
    }
    // Point-and-figure parameters: the defaults shown, the typed values taken.
    {
        // The test sets no parameters before DoModal, so the 4 shown for the reversal is the
        // dialog's own default.
        COXParamDlg dlg(m_pFrame);
        std::string strReversal;
        m_work = [&](CDialog* pDlg) -> INT_PTR {
            strReversal = WindowText(pDlg->GetDlgItem(IDC_OX_REVERSAL)->GetSafeHwnd());
            pDlg->SetDlgItemText(IDC_OX_REVERSAL, "3");
            pDlg->SetDlgItemText(IDC_OX_BOX_SIZE, "0.5");
            pDlg->SendMessage(WM_COMMAND, IDOK, 0);
            return IDCANCEL;
        };
        ASSERT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ("4", strReversal);
        EXPECT_EQ(3, dlg.m_nReversal);
        EXPECT_FLOAT_EQ(0.5f, dlg.m_fBoxSize);
    }
    // The flag: checked and OK gives 1; after Cancel it holds what the caller set.
    {
        CGraphFlagDlg dlg(m_pFrame);
        dlg.m_bFlag = 0;
        m_work = [&](CDialog* pDlg) -> INT_PTR {
            pDlg->GetDlgItem(IDC_GRAPH_FLAG_CHECK)->SendMessage(BM_CLICK, 0, 0);
            pDlg->SendMessage(WM_COMMAND, IDOK, 0);
            return IDCANCEL;
        };
        m_pFrame->ShowWindow(SW_SHOW);
        ASSERT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(1, dlg.m_bFlag);
        CGraphFlagDlg cancelled(m_pFrame);
        cancelled.m_bFlag = 1;
        m_work = [&](CDialog* pDlg) -> INT_PTR {
            pDlg->GetDlgItem(IDC_GRAPH_FLAG_CHECK)->SendMessage(BM_CLICK, 0, 0);
            pDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
            // IDOK here would be the outcome if the dialog had not ended itself, so the expected
            // IDCANCEL proves that its own Cancel worked. The click had unticked the box, yet the
            // member must keep 1.
            return IDOK;
        };
        EXPECT_EQ(IDCANCEL, cancelled.DoModal());
        EXPECT_EQ(1, cancelled.m_bFlag);
        m_pFrame->ShowWindow(SW_HIDE);
    }
}

TEST_F(PaneDialogs, OXColoursSelectTheirEntriesOrEntryZero)
{
    // The first case uses two table colours and must select entries 3 and 5. In the second, RGB(1,
    // 2, 3) is not in the table, so the up combo falls back to entry 0, while entry 15, the last
    // of the sixteen, is still found.
    struct Case
    {
        COLORREF crUp, crDown;
        BYTE byStyle;
        int nUpSel, nDownSel;
        UINT nChecked;
    } cases[] = {
        {g_crChartColors[3], g_crChartColors[5], 1, 3, 5, IDC_OX_STYLE_1},
        {RGB(1, 2, 3), g_crChartColors[15], 0, 0, 15, IDC_OX_STYLE_0},
    };
    for (const Case& c : cases)
    {
        // -2 is distinct from the -1 that a combo returns without a selection, so a work that did
        // not run would be noticed.
        int nUp = -2, nDown = -2, nItems = 0;
        UINT nChecked = 0;
        COXColorDlg dlg(m_pFrame);
        dlg.m_crUp = c.crUp;
        dlg.m_crDown = c.crDown;
        dlg.m_byStyle = c.byStyle;
        m_work = [&](CDialog* pDlg) -> INT_PTR {
            nUp = dlg.m_cbUp.GetCurSel();
            nDown = dlg.m_cbDown.GetCurSel();
            nItems = dlg.m_cbUp.GetCount();
            nChecked = pDlg->IsDlgButtonChecked(IDC_OX_STYLE_0) ? IDC_OX_STYLE_0 : pDlg->IsDlgButtonChecked(IDC_OX_STYLE_1) ? IDC_OX_STYLE_1 : 0;
            return IDCANCEL;
        };
        dlg.DoModal();
        EXPECT_EQ(16, nItems);
        EXPECT_EQ(c.nUpSel, nUp);
        EXPECT_EQ(c.nDownSel, nDown);
        EXPECT_EQ(c.nChecked, nChecked);
    }
    // OK takes the selections and the style; a combo without a selection keeps its colour.
    COXColorDlg dlg(m_pFrame);
    dlg.m_crUp = g_crChartColors[2];
    dlg.m_crDown = RGB(1, 2, 3);
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        dlg.m_cbUp.SetCurSel(7);
        // Clearing the selection leaves nothing to look up in the colour table. OK must then keep
        // RGB(1, 2, 3), whereas the up colour moves from entry 2 to entry 7.
        dlg.m_cbDown.SetCurSel(-1);
        // Ticks the last id given and clears the others between the first two, so style 0 is
        // switched off at the same time.
        pDlg->CheckRadioButton(IDC_OX_STYLE_0, IDC_OX_STYLE_1, IDC_OX_STYLE_1);
        pDlg->SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    };
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(g_crChartColors[7], dlg.m_crUp);
    EXPECT_EQ(RGB(1, 2, 3), dlg.m_crDown);
    EXPECT_EQ(1, dlg.m_byStyle);
}

namespace
{
// A formula service with three names for the chart picker. It puts itself into the global on
// construction and restores the previous service on destruction, so it must be declared before the
// dialogs that use it and nested instances must end in reverse order.
class CThreeFormulas : public CFormulaStoreService
{
public:
    CThreeFormulas() : m_pOld(GpFormulaStoreService) { GpFormulaStoreService = this; }
    ~CThreeFormulas() override { GpFormulaStoreService = m_pOld; }
    const FormulaLineInfo* GetFormulaLines(LPCTSTR, WORD* pwCount, WORD*) override
    {
        *pwCount = 0;
        // No formula has lines here; count 0 and a null pointer are given together so that a
        // caller has nothing to walk through.
        return NULL;
    }
    int GetIndexValue(LPCTSTR, const void*, void*, int, WORD, float, WORD*, BYTE, float*, int, int*) override { return 0; }
    void GetFormulas(BYTE byKind, CStringArray& arNames) override
    {
        // Names are supplied for kind 0. For other kinds the caller's array is left as it was,
        // neither filled nor emptied.
        if (byKind != 0)
            return;
        for (const char* psz : {"MACD", "KDJ", "RSI"})
            arNames.Add(psz);
    }

private:
    CFormulaStoreService* m_pOld;
};
} // namespace

TEST_F(PaneDialogs, ChartPickerModes)
{
    CThreeFormulas formulas;
    // Mode 0 lists eight built-in chart types followed by the three formulas, which makes 11 rows
    // and puts the first formula at row 8. Mode 9 is unknown: it gives an empty list and caption,
    // and OK still ends the dialog with selection -1.
    struct Case
    {
        int nMode;
        const char* pszCaption;
        size_t nRows;
        int nRow;
        const char* pszRow;
    } cases[] = {
        {0, "更换指标", 11, 8, "MACD"},
        {1, "更换坐标", 3, 2, "对数坐标"},
        {2, "更换时间单位", 9, 3, "1分钟线"},
        {9, "", 0, -1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nMode);
        std::vector<std::string> rows;
        std::string strCaption;
        CChartSwitchDlg dlg(c.nMode, m_pFrame);
        m_work = [&](CDialog* pDlg) -> INT_PTR {
            rows = ListRows(pDlg, IDC_CHART_SWITCH_LIST);
            strCaption = WindowText(pDlg->GetSafeHwnd());
            CWnd* pList = pDlg->GetDlgItem(IDC_CHART_SWITCH_LIST);
            ::SendMessageW(pList->GetSafeHwnd(), LB_SETCURSEL, (WPARAM)c.nRow, 0);
            // A double click on the row is OK.
            pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHART_SWITCH_LIST, LBN_DBLCLK), (LPARAM)pList->GetSafeHwnd());
            return IDCANCEL;
        };
        ASSERT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(c.pszCaption, strCaption);
        // A fatal check, since the row text is read by index just below and a shorter list would
        // be read past its end.
        ASSERT_EQ(c.nRows, rows.size());
        if (c.nRow >= 0)
        {
            EXPECT_EQ(c.pszRow, rows[c.nRow]);
        }
        EXPECT_EQ(c.nRow, dlg.m_nSel);
    }
    // The second argument is a lambda called on the spot: it runs another dialog and returns its
    // rows for the comparison, checking on the way that OK without a selection gives -1.
    EXPECT_EQ(std::vector<std::string>({"K线", "美国线", "收盘价位图", "OX图", "宝塔线", "新价线", "时间图", "双向成交量"}),
              [&] {
                  std::vector<std::string> rows;
                  CChartSwitchDlg dlg(0, m_pFrame);
                  m_work = [&](CDialog* pDlg) -> INT_PTR {
                      rows = ListRows(pDlg, IDC_CHART_SWITCH_LIST);
                      // Cuts off the three formula names behind the eight built-in types, so the
                      // comparison covers the fixed part of the list.
                      rows.resize(8);
                      pDlg->SendMessage(WM_COMMAND, IDOK, 0); // no selection
                      return IDCANCEL;
                  };
                  EXPECT_EQ(IDOK, dlg.DoModal());
                  EXPECT_EQ(-1, dlg.m_nSel);
                  return rows;
              }());
}

TEST_F(PaneDialogs, ThePaneHooksRunTheDialogs)
{
    Gf_InstallPaneDialogs();
    // A copy of the hook table, so the pointers tested below stay usable whatever happens to the
    // global table.
    PaneDialogHooks hooks = Gf_GetPaneDialogHooks();
    ASSERT_NE(hooks.pfnChooseLineKinds, nullptr);
    ASSERT_NE(hooks.pfnInputValue, nullptr);
    // The line kinds: the dialog's result, nothing after Cancel.
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        pDlg->GetDlgItem(IDC_GRAPH_ITEM_TREND)->SendMessage(BM_CLICK, 0, 0);
        pDlg->SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    };
    int nChosen = 0;
    m_pFrame->ShowWindow(SW_SHOW);
    // Kinds 1 and 2 are offered and just the trend box is clicked, so 1 comes back. This separates
    // the chosen kinds from the offered ones.
    EXPECT_TRUE(hooks.pfnChooseLineKinds(m_pFrame, 1 | 2, &nChosen));
    EXPECT_EQ(1, nChosen);
    m_work = [&](CDialog*) -> INT_PTR { return IDCANCEL; };
    nChosen = 0;
    EXPECT_FALSE(hooks.pfnChooseLineKinds(m_pFrame, 1, &nChosen));
    EXPECT_EQ(0, nChosen);
    m_pFrame->ShowWindow(SW_HIDE);
    // The value: the proposal shown, the typed value back.
    std::string strShown, strCaption;
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        strShown = WindowText(pDlg->GetDlgItem(IDC_INPUT_VALUE)->GetSafeHwnd());
        strCaption = WindowText(pDlg->GetSafeHwnd());
        pDlg->SetDlgItemText(IDC_INPUT_VALUE, "45");
        pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INPUT_VALUE_OK, BN_CLICKED), 0);
        return IDCANCEL;
    };
    int nValue = 30;
    // The caption is the first text here, whereas the dialog's constructor takes it after the
    // result pointer. nValue works in both directions: its 30 is the proposal shown and the
    // accepted 45 replaces it.
    EXPECT_TRUE(hooks.pfnInputValue(m_pFrame, "输入间隔时间", "秒", "间隔时间:", "提示", &nValue));
    EXPECT_EQ(45, nValue);
    EXPECT_EQ("30", strShown);
    EXPECT_EQ("输入间隔时间", strCaption);
    Gf_GetPaneDialogHooks() = PaneDialogHooks();
    Gf_AskPeriodLength = NULL;
}

// ---- The bars of a range --------------------------------------------------------------------------------

#include "Clock.h"
#include "Launcher.h"
#include "RangeDataDlgs.h"

namespace
{
// Builds one bar with its prices as whole numbers; with two decimals, 1001 is shown as 10.01. The
// time is taken as local time with the seconds at zero.
CPeriodRecord Bar(int nYear, int nMonth, int nDay, int nHour, int nMinute, INT32 nOpen, INT32 nHigh, INT32 nLow,
                  INT32 nClose, INT32 nVolume, INT32 nAmount)
{
    CPeriodRecord bar;
    bar.SetTime(CTime(nYear, nMonth, nDay, nHour, nMinute, 0));
    bar.m_nOpen = nOpen;
    bar.m_nHigh = nHigh;
    bar.m_nLow = nLow;
    bar.m_nClose = nClose;
    bar.m_nVolume = nVolume;
    bar.m_nAmount = nAmount;
    return bar;
}

// Varies just the class and the category, the two values on which the columns of the data dialog
// depend; code and name stay fixed for the caption and copy checks.
CGoodsMainInfo ClassGoods(BYTE byClass, short nValue36)
{
    CGoodsMainInfo goods = Goods(1, "600000", "浦发银行");
    goods.m_byStockFlag = byClass;
    goods.m_nCategory = nValue36;
    return goods;
}

// The list is not asked for its column count. The loop requests one column after another and stops
// when the message fails, which happens at the first index behind the last column.
std::vector<std::string> Columns(CListCtrl& list)
{
    std::vector<std::string> columns;
    for (int i = 0;; i++)
    {
        char szText[64] = {0};
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT;
        column.pszText = szText;
        column.cchTextMax = sizeof(szText);
        if (!::SendMessageA(list.GetSafeHwnd(), LVM_GETCOLUMNA, i, (LPARAM)&column))
            break;
        columns.push_back(szText);
    }
    return columns;
}

// Failing to open the clipboard gives a marker, while an empty string means there was no text. The
// memory handle stays the clipboard's property, so the text is copied before closing and the
// handle is not freed.
std::string ClipboardText(HWND hOwner)
{
    std::string strText;
    if (!::OpenClipboard(hOwner))
        return "<no clipboard>";
    if (HANDLE hData = ::GetClipboardData(CF_TEXT))
    {
        strText = (const char*)::GlobalLock(hData);
        ::GlobalUnlock(hData);
    }
    ::CloseClipboard();
    return strText;
}
} // namespace

TEST_F(PaneDialogs, ViewDataColumnsByGoodsClass)
{
    CPeriodRecord bars[2] = {Bar(2004, 3, 5, 9, 30, 1001, 1050, 990, 1020, 300, 7),
                             Bar(2004, 3, 5, 9, 35, 1020, 1060, 1000, 1040, 400, 8)};
    const std::vector<std::string> prices = {"    时间  ", "开盘价", "最高价", "最低价", "收盘价"};
    // Class 0 adds volume and open interest, unless its category is 44, which leaves just time and
    // prices. Class 1 adds volume and amount even with category 44. Class 2 adds nothing.
    struct Case
    {
        BYTE byClass;
        short nValue36;
        std::vector<std::string> extra;
    } cases[] = {{0, 0, {"成交量", "持仓量"}}, {0, 44, {}}, {1, 44, {"成交量", "成交金额"}}, {2, 0, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.byClass) * 100 + c.nValue36);
        std::vector<std::string> columns, row0;
        std::string strStart, strEnd, strCaption;
        CViewDataDlg dlg(2, bars, 5, 2, ClassGoods(c.byClass, c.nValue36), m_pFrame);
        m_work = [&](CDialog* pDlg) -> INT_PTR {
            columns = Columns(dlg.m_lstBars);
            for (size_t i = 0; i < columns.size(); i++)
                row0.push_back((LPCTSTR)dlg.m_lstBars.GetItemText(0, (int)i));
            strStart = WindowText(pDlg->GetDlgItem(IDC_VIEW_DATA_START)->GetSafeHwnd());
            strEnd = WindowText(pDlg->GetDlgItem(IDC_VIEW_DATA_END)->GetSafeHwnd());
            strCaption = WindowText(pDlg->GetSafeHwnd());
            pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VIEW_DATA_CLOSE, BN_CLICKED), 0);
            return IDCANCEL;
        };
        // The work returns IDCANCEL, so IDOK here must be the result of the dialog's own close
        // button.
        EXPECT_EQ(IDOK, dlg.DoModal());
        std::vector<std::string> expected = prices;
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(expected, columns);
        std::vector<std::string> expectedRow = {"03-05   09:30", "10.01", "10.50", "9.90", "10.20"};
        if (!c.extra.empty())
        {
            expectedRow.push_back("300");
            // The amount is shown at ten times the stored number: the 7 in the first bar becomes
            // 70. The volume is shown as stored.
            expectedRow.push_back("70");
        }
        EXPECT_EQ(expectedRow, row0);
        EXPECT_EQ("03-05  09:30", strStart);
        EXPECT_EQ("03-05  09:35", strEnd);
        EXPECT_EQ(" 查看数据:\t600000   浦发银行", strCaption);
    }
    // A day period: dates only.
    std::string strRow, strStart;
    // A period of 1440 minutes is one day, so times of day drop out. With 0 decimals the price
    // 1020 appears unscaled, where two decimals would make it 10.20.
    CViewDataDlg days(2, bars, 1440, 0, ClassGoods(1, 0), m_pFrame);
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        strRow = (LPCTSTR)days.m_lstBars.GetItemText(1, 0) + std::string(" ") + (LPCTSTR)days.m_lstBars.GetItemText(1, 1);
        strStart = WindowText(pDlg->GetDlgItem(IDC_VIEW_DATA_START)->GetSafeHwnd());
        return IDCANCEL;
    };
    days.DoModal();
    EXPECT_EQ("2004-03-05 1020", strRow);
    EXPECT_EQ("2004-03-05", strStart);
}

TEST_F(PaneDialogs, ViewDataCopyGoesToTheClipboardTempFileAndNotepad)
{
    // The second bar holds extreme values. Volume -1 must print as a signed number, and amount
    // 429496729 times ten is 4294967290, which fits an unsigned 32-bit number but not a signed
    // one.
    CPeriodRecord bars[2] = {Bar(2004, 3, 5, 9, 30, 1001, 1050, 990, 1020, 300, 7),
                             Bar(2004, 3, 5, 9, 35, 1020, 1060, 1000, 1040, -1, 429496729)};
    char szOldDir[MAX_PATH] = {0};
    ::GetCurrentDirectoryA(MAX_PATH, szOldDir);
    const std::string strDir = m_model->PathOf("Data");
    // The copy writes temp.txt by its bare name, so it lands in the current directory. Switching
    // to the fixture's data folder keeps it there, and the old directory is set again at the end
    // of the test.
    ASSERT_TRUE(::SetCurrentDirectoryA(strDir.c_str()));
    // Collects what the dialog asks to have started, so the test can check the command line and
    // show mode.
    CLaunchRecorder launcher;
    CLauncherScope launchScope(&launcher);
    struct Case
    {
        BYTE byClass;
        short nValue36;
        int nPeriod;
        const char* pszText;
    } cases[] = {
        {1, 0, 5,
         "浦发银行\t600000\r\n时间\t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交金额\r\n"
         "03-05 09:30\t10.01\t10.50\t9.90\t10.20\t300\t70\r\n"
         "03-05 09:35\t10.20\t10.60\t10.00\t10.40\t-1\t4294967290\r\n"},
        {0, 0, 1440,
         "浦发银行\t600000\r\n时间\t开盘价\t最高价\t最低价\t收盘价\t成交量\t持仓量\r\n"
         "2004-03-05\t10.01\t10.50\t9.90\t10.20\t300\t70\r\n"
         "2004-03-05\t10.20\t10.60\t10.00\t10.40\t-1\t4294967290\r\n"},
        {0, 44, 1440,
         "浦发银行\t600000\r\n时间\t开盘价\t最高价\t最低价\t收盘价\r\n"
         "2004-03-05\t10.01\t10.50\t9.90\t10.20\r\n"
         "2004-03-05\t10.20\t10.60\t10.00\t10.40\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszText);
        launcher.m_calls.clear();
        std::string strClip;
        CViewDataDlg dlg(2, bars, c.nPeriod, 2, ClassGoods(c.byClass, c.nValue36), m_pFrame);
        m_work = [&](CDialog* pDlg) -> INT_PTR {
            pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VIEW_DATA_COPY, BN_CLICKED), 0);
            strClip = ClipboardText(pDlg->GetSafeHwnd());
            return IDCANCEL;
        };
        dlg.DoModal();
        EXPECT_EQ(c.pszText, strClip);
        std::vector<BYTE> file = panetest::ReadFileBytes(strDir + "\\temp.txt");
        // The file is compared byte for byte, so the line ends must be exactly CR LF and no
        // terminating null may follow the text.
        EXPECT_EQ(c.pszText, std::string(file.begin(), file.end()));
        ASSERT_EQ(1u, launcher.m_calls.size());
        EXPECT_FALSE(launcher.m_calls[0].m_bShellExecute);
        EXPECT_EQ(CString("notepad.exe temp.txt"), launcher.m_calls[0].m_strFile);
        EXPECT_EQ(SW_SHOWNORMAL, launcher.m_calls[0].m_nShowCmd);
    }
    // Class 3 copies nothing.
    ::DeleteFileA((strDir + "\\temp.txt").c_str());
    launcher.m_calls.clear();
    CViewDataDlg spot(2, bars, 5, 2, ClassGoods(3, 0), m_pFrame);
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VIEW_DATA_COPY, BN_CLICKED), 0);
        return IDCANCEL;
    };
    spot.DoModal();
    EXPECT_TRUE(launcher.m_calls.empty());
    EXPECT_FALSE(panetest::FileExists(strDir + "\\temp.txt"));
    // temp.txt cannot be written (a folder of that name): the clipboard has the text, nothing starts.
    ASSERT_TRUE(::CreateDirectoryA((strDir + "\\temp.txt").c_str(), NULL));
    CViewDataDlg blocked(1, bars, 5, 2, ClassGoods(1, 0), m_pFrame);
    std::string strClip;
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VIEW_DATA_COPY, BN_CLICKED), 0);
        strClip = ClipboardText(pDlg->GetSafeHwnd()); // opens: the copy closed the clipboard
        return IDCANCEL;
    };
    blocked.DoModal();
    EXPECT_EQ(0u, strClip.find("浦发银行\t600000\r\n"));
    EXPECT_TRUE(launcher.m_calls.empty());
    ::RemoveDirectoryA((strDir + "\\temp.txt").c_str());
    // No heap block for the text: the box says so, nothing reaches the clipboard or temp.txt.
    CViewDataDlg::PFN_COPY_BLOCK pfnOld = CViewDataDlg::SetCopyBlockAllocator([](size_t) -> void* { return nullptr; });
    ::DeleteFileA((strDir + "\\temp.txt").c_str());
    CViewDataDlg noMemory(2, bars, 5, 2, ClassGoods(1, 0), m_pFrame);
    // The recorder may hold boxes from earlier steps, so the check below looks for exactly one
    // more and reads the last.
    const size_t nBoxes = m_recorder.m_boxes.size();
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        // Earlier copies left text on the clipboard. It is emptied first, so that the empty result
        // afterwards shows that the failed copy put nothing there.
        if (::OpenClipboard(pDlg->GetSafeHwnd()))
        {
            ::EmptyClipboard();
            ::CloseClipboard();
        }
        pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VIEW_DATA_COPY, BN_CLICKED), 0);
        strClip = ClipboardText(pDlg->GetSafeHwnd());
        return IDCANCEL;
    };
    noMemory.DoModal();
    // The allocator belongs to the class and not to one dialog, so it must be put back or later
    // copies would fail as well.
    CViewDataDlg::SetCopyBlockAllocator(pfnOld);
    ASSERT_EQ(nBoxes + 1, m_recorder.m_boxes.size());
    EXPECT_EQ(CString("分配内存为空!"), m_recorder.m_boxes.back().m_strText);
    EXPECT_EQ("", strClip);
    EXPECT_TRUE(launcher.m_calls.empty());
    EXPECT_FALSE(panetest::FileExists(strDir + "\\temp.txt"));
    ::SetCurrentDirectoryA(szOldDir);
}

TEST_F(PaneDialogs, TimeRangeStartsTodayAndChecksItsFields)
{
    // 14:05:30 in Beijing: 06:05:30 UTC.
    CFixedClockSource clock;
    // Built from local calendar time and handed over as seconds since 1970, so the dialog's
    // default fields should show 14:05:30 again.
    clock.SetUnixTime((long long)CTime(2004, 3, 5, 14, 5, 30).GetTime());
    CClockSource* pOldClock = AfxGetClockSource();
    AfxSetClockSource(&clock);
    std::vector<std::string> shown;
    // The order matches the expected list below: year, month, day, hour, minute and second of the
    // start, then the same six for the end.
    const UINT ids[12] = {IDC_TIME_RANGE_START_YEAR, IDC_TIME_RANGE_START_MONTH, IDC_TIME_RANGE_START_DAY,
                          IDC_TIME_RANGE_START_HOUR, IDC_TIME_RANGE_START_MINUTE, IDC_TIME_RANGE_START_SECOND,
                          IDC_TIME_RANGE_END_YEAR,   IDC_TIME_RANGE_END_MONTH,   IDC_TIME_RANGE_END_DAY,
                          IDC_TIME_RANGE_END_HOUR,   IDC_TIME_RANGE_END_MINUTE,   IDC_TIME_RANGE_END_SECOND};
    bool bStayedOnMonth13 = false;
    size_t nBoxes = 0;
    CTimeRangeDlg dlg(m_pFrame);
    m_work = [&](CDialog* pDlg) -> INT_PTR {
        for (UINT nId : ids)
            shown.push_back(WindowText(pDlg->GetDlgItem(nId)->GetSafeHwnd()));
        pDlg->SetDlgItemText(IDC_TIME_RANGE_END_MONTH, "13");
        pDlg->SendMessage(WM_COMMAND, IDOK, 0);
        bStayedOnMonth13 = CModalPeek::IsOpen(pDlg);
        // Read before the second OK, so it counts just what the refused month 13 caused.
        nBoxes = m_recorder.m_boxes.size();
        // 31 February runs on into March.
        pDlg->SetDlgItemText(IDC_TIME_RANGE_END_MONTH, "2");
        pDlg->SetDlgItemText(IDC_TIME_RANGE_END_DAY, "31");
        pDlg->SetDlgItemText(IDC_TIME_RANGE_END_YEAR, "2003");
        pDlg->SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    };
    INT_PTR nResult = dlg.DoModal();
    // The clock is a local object, so the global pointer is restored right after the dialog and
    // ahead of the fatal check, which could otherwise leave the test early with the pointer
    // dangling.
    AfxSetClockSource(pOldClock);
    EXPECT_EQ(std::vector<std::string>({"2004", "3", "5", "0", "0", "0", "2004", "3", "5", "14", "5", "30"}), shown);
    EXPECT_TRUE(bStayedOnMonth13);
    EXPECT_EQ(1u, nBoxes);
    ASSERT_EQ(IDOK, nResult);
    EXPECT_EQ(CTime(2004, 3, 5, 0, 0, 0), dlg.m_timeStart);
    // February 2003 has 28 days, so day 31 becomes 3 March. The time of day keeps the clock's
    // 14:05:30, while the start fields began at midnight.
    EXPECT_EQ(CTime(2003, 3, 3, 14, 5, 30), dlg.m_timeEnd);
}

TEST_F(PaneDialogs, RangeStatisticsFiguresAndTexts)
{
    // In the first case the change is 10.50 - 10.00 = 0.50, or 5% of the open. The amplitude is
    // (11.00 - 9.50) / 9.50 = 15.79%, and the turnover is 500 / 100000 = 0.50%. The other cases
    // have a zero low, open or circulation, where the percentage must read 0.00%.
    struct Case
    {
        const char* pszName;
        std::vector<CPeriodRecord> bars;
        // With 0 the turnover field stays blank, which differs from the 0.00% shown when turnover
        // is wanted but the circulation is zero.
        int bTurnover;
        LONGLONG nCirculation;
        // A period of 1440 gives dates with the year and no time. Shorter periods add hour and
        // minute, and include the year just when the range crosses into another one, as the third
        // case does.
        int nPeriod;
        std::vector<std::pair<UINT, const char*>> texts;
    } cases[] = {
        {"one bar",
         {Bar(2004, 3, 5, 0, 0, 1000, 1100, 950, 1050, 500, 60)},
         1,
         100000,
         1440,
         {{IDC_RANGE_STAT_RANGE, "2004,3,5---2004,3,5"}, {IDC_RANGE_STAT_OPEN, "10.00"}, {IDC_RANGE_STAT_HIGH, "11.00"},
          {IDC_RANGE_STAT_LOW, "9.50"}, {IDC_RANGE_STAT_CLOSE, "10.50"}, {IDC_RANGE_STAT_CHANGE, "0.50"},
          {IDC_RANGE_STAT_CHANGE_PCT, "5.00%"}, {IDC_RANGE_STAT_AMPLITUDE, "15.79%"}, {IDC_RANGE_STAT_AVERAGE, "10.50"},
          {IDC_RANGE_STAT_VOLUME, "500.00"}, {IDC_RANGE_STAT_AMOUNT, "60.00"}, {IDC_RANGE_STAT_TURNOVER, "0.50%"}}},
        {"lowest low 0, no turnover shown, sums past 2^32, same year",
         {Bar(2004, 3, 5, 9, 30, 1000, 1100, 0, 2000000000, -1, -1),
          Bar(2004, 3, 6, 10, 5, 1000, 1200, 900, 2000000000, -1, -1)},
         0,
         100,
         5,
         {{IDC_RANGE_STAT_RANGE, "3,5,9:30---3,6,10:5"}, {IDC_RANGE_STAT_AMPLITUDE, "0.00%"},
          {IDC_RANGE_STAT_AVERAGE, "20000000.00"}, {IDC_RANGE_STAT_VOLUME, "8589934590.00"},
          {IDC_RANGE_STAT_AMOUNT, "8589934590.00"}, {IDC_RANGE_STAT_TURNOVER, ""}}},
        {"no circulation, across years",
         {Bar(2003, 12, 31, 14, 55, 0, 100, 50, 80, 10, 1), Bar(2004, 1, 2, 9, 31, 80, 90, 70, 85, 10, 1)},
         1,
         0,
         1,
         {{IDC_RANGE_STAT_RANGE, "2003,12,31,14:55---2004,1,2,9:31"}, {IDC_RANGE_STAT_CHANGE_PCT, "0.00%"},
          {IDC_RANGE_STAT_TURNOVER, "0.00%"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CRangeStatDlg dlg(m_pFrame);
        dlg.m_nPeriod = c.nPeriod;
        dlg.m_nCount = (int)c.bars.size();
        dlg.m_nDecimals = 2;
        dlg.m_nCirculation = c.nCirculation;
        dlg.m_bTurnover = c.bTurnover;
        // The array must come from new[], because the dialog takes it over and frees it. Volume
        // and amount of -1 in the second case count as 4294967295 each, so two bars sum to
        // 8589934590 and need more than 32 bits.
        dlg.m_pRecords = new CPeriodRecord[c.bars.size()];
        std::copy(c.bars.begin(), c.bars.end(), dlg.m_pRecords);
        std::vector<std::string> texts;
        m_work = [&](CDialog* pDlg) -> INT_PTR {
            for (const auto& t : c.texts)
                texts.push_back(WindowText(pDlg->GetDlgItem(t.first)->GetSafeHwnd()));
            return IDOK;
        };
        dlg.DoModal();
        ASSERT_EQ(c.texts.size(), texts.size());
        for (size_t i = 0; i < texts.size(); i++)
            EXPECT_EQ(c.texts[i].second, texts[i]) << c.texts[i].first;
        // The dialog also clears the pointer after freeing, so the test must not delete the array
        // itself.
        EXPECT_EQ(nullptr, dlg.m_pRecords); // freed
    }
}
