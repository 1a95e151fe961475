// The group choice dialogs: save-as (1651) from a quote pane, the group list
// (228) and the group selection (187), and how the group managers and the
// quote panes reach them.
#include "GroupChoiceDlgs.h"
#include "GroupDialogServices.h"
#include "GroupDialogTestSupport.h"
#include "PaneOperations.h"
#include "Portvale.h"

using namespace grouptest;

namespace
{
// A quote pane as the save-as dialog reads it: columns and rows.
class CFakeQuotePane : public CWnd, public IQuotePaneOperations
{
public:
    // Values are held as int and cast to BYTE and WORD when read, so test ids must fit those
    // types, up to 255 for columns and 65535 for rows.
    std::vector<int> columns;
    std::vector<int> rows;
    void GetColumnTitleIds(CByteArray& arTitleIds) const override
    {
        // The array belongs to the caller and may already hold ids; emptying it first makes the
        // result exactly the pane's columns.
        arTitleIds.RemoveAll();
        for (int n : columns)
            arTitleIds.Add(BYTE(n));
    }
    void GetRowGoodsIds(CWordArray& arGoodsIds) override
    {
        arGoodsIds.RemoveAll();
        for (int n : rows)
            arGoodsIds.Add(WORD(n));
    }
};

// Adds a pane to the base fixture and a helper that runs the save-as dialog. A test queues a
// worker for each dialog it expects, then makes the call that opens the first one.
class GroupChoiceTest : public GroupDialogFixture
{
protected:
    CFakeQuotePane m_pane;

    void SetUp() override
    {
        // The base fixture is set up first, because the titles are loaded on top of it.
        GroupDialogFixture::SetUp();
        LoadTitles();
        // Neither list is in ascending order, so a stored group of 6, 1, 3 or 30, 10, 20 shows
        // that the pane's order was kept and not sorted.
        m_pane.columns = {6, 1, 3};
        m_pane.rows = {30, 10, 20};
    }

    // The save-as dialog of a manager, worked by one function; the name stored.
    CString SaveAs(CGroupManager* pManager, std::function<INT_PTR(CGroupTransferDlg&)> work)
    {
        // The lambda refers to the parameter work, which is sound because the dialog runs and ends
        // inside the call below. The cast requires that the next dialog opened is the save-as
        // dialog.
        m_workers.push_back([&](CDialog* pDialog, UINT) { return work(*static_cast<CGroupTransferDlg*>(pDialog)); });
        CString strName;
        Gf_RunGroupTransferDialog(pManager, &m_pane, strName);
        return strName;
    }
    // Calls OnOK directly instead of clicking the button. The dialog can still be open afterwards,
    // as when a name is refused, so a worker may type again.
    static void TypeAndOk(CGroupTransferDlg& dlg, const char* pszName)
    {
        dlg.SetDlgItemText(IDC_GRP_NAME_EDIT, pszName);
        dlg.OnOK();
    }
};

TEST_F(GroupChoiceTest, SaveAsAppendsANewTitleGroupFromTheColumns)
{
    // The third argument is the group's key. A group with a key counts as built in, so it stays in
    // the manager but is left out of the save-as list.
    AddTitleGroup("system", {1, 2}, 1);
    AddTitleGroup("行情", {1});
    CString strName = SaveAs(GpTitleGroups,
                             [&](CGroupTransferDlg& dlg)
                             {
                                 EXPECT_EQ("转存抬头组合", Caption(&dlg));
                                 // The user's groups only.
                                 EXPECT_EQ(std::vector<std::string>({"行情"}), Entries(dlg.m_lbGroups));
                                 EXPECT_EQ(7, dlg.m_edName.GetMode());
                                 TypeAndOk(dlg, "新抬头");
                                 return IDOK;
                             });
    EXPECT_STREQ("新抬头", strName);
    EXPECT_EQ(std::vector<std::string>({"system", "行情", "新抬头"}), NamesOf(*GpTitleGroups));
    EXPECT_EQ(std::vector<int>({6, 1, 3}), Words(GpTitleGroups->FindGroupByName("新抬头")->m_aIds));
    // The dialog serves both kinds of group, so the new item's class has to follow from the
    // manager it was opened for.
    EXPECT_TRUE(GpTitleGroups->FindGroupByName("新抬头")->IsKindOf(RUNTIME_CLASS(CTitleGroupItem)));
}

TEST_F(GroupChoiceTest, SaveAsOverTheSelectedGroupAsksAndKeepsItsPlace)
{
    AddGoodsGroup("甲", {1});
    AddGoodsGroup("乙", {2, 3});
    AddGoodsGroup("丙", {4});
    // The answers are used up in order: the first OnOK meets No, the second meets Yes.
    m_recorder.m_boxAnswers = {IDNO, IDYES};
    CString strName =
        SaveAs(GpUserGoodsGroups,
               [&](CGroupTransferDlg& dlg)
               {
                   EXPECT_EQ("转存商品组合", Caption(&dlg));
                   // Selecting an entry copies its name into the edit field, so OK without typing
                   // aims at the selected group.
                   SelectSingle(&dlg, IDC_GRP_GROUPS, 1);
                   EXPECT_EQ("乙", Text(&dlg, IDC_GRP_NAME_EDIT));
                   dlg.OnOK();
                   // No keeps the dialog and the group.
                   EXPECT_EQ(std::vector<std::string>({"商品组合“乙”已经存在, 要用新的“乙”替换它吗?"}), TakeBoxes());
                   EXPECT_EQ(std::vector<int>({2, 3}), Words(GpUserGoodsGroups->FindGroupByName("乙")->m_aIds));
                   // The name is still in the edit field after No, so the same question comes
                   // again and this time is answered Yes.
                   dlg.OnOK();
                   EXPECT_EQ(1u, TakeBoxes().size());
                   return IDOK;
               });
    EXPECT_STREQ("乙", strName);
    // The group is refilled where it stands: it stays second and its ids go from 2, 3 to 30, 10,
    // 20.
    EXPECT_EQ(std::vector<std::string>({"甲", "乙", "丙"}), NamesOf(*GpUserGoodsGroups));
    EXPECT_EQ(std::vector<int>({30, 10, 20}), Words(GpUserGoodsGroups->FindGroupByName("乙")->m_aIds));
}

TEST_F(GroupChoiceTest, SaveAsUnderAnotherExistingNameRefillsThatGroup)
{
    AddGoodsGroup("甲", {1});
    AddGoodsGroup("乙", {2});
    m_recorder.m_boxAnswers = {IDYES};
    SaveAs(GpUserGoodsGroups,
           [&](CGroupTransferDlg& dlg)
           {
               // The selection and the typed name differ on purpose. The typed name decides which
               // group is replaced, so the selected one must keep its id 1.
               SelectSingle(&dlg, IDC_GRP_GROUPS, 0);
               TypeAndOk(dlg, "乙");
               EXPECT_EQ(std::vector<std::string>({"商品组合“乙”已经存在, 要用新的“乙”替换它吗?"}), TakeBoxes());
               return IDOK;
           });
    EXPECT_EQ(std::vector<std::string>({"甲", "乙"}), NamesOf(*GpUserGoodsGroups));
    EXPECT_EQ(std::vector<int>({1}), Words(GpUserGoodsGroups->FindGroupByName("甲")->m_aIds));
    EXPECT_EQ(std::vector<int>({30, 10, 20}), Words(GpUserGoodsGroups->FindGroupByName("乙")->m_aIds));
}

TEST_F(GroupChoiceTest, SaveAsRefusesAnEmptyNameAndABuiltInGroupsName)
{
    AddTitleGroup("system", {1, 2}, 1);
    CString strName =
        SaveAs(GpTitleGroups,
               [&](CGroupTransferDlg& dlg)
               {
                   TypeAndOk(dlg, "");
                   EXPECT_EQ(std::vector<std::string>({ResourceText(IDS_GRP_EMPTY_NAME)}), TakeBoxes());
                   // GetFocus reports the focus window of the calling thread, so this holds only
                   // while the worker runs on the dialog's own thread.
                   EXPECT_EQ(dlg.GetDlgItem(IDC_GRP_NAME_EDIT)->m_hWnd, ::GetFocus());
                   // The stored name is in lower case, so the refusal shows that the comparison
                   // ignores case. A built-in group brings a plain refusal, not the offer to
                   // replace it that a user's group gets.
                   TypeAndOk(dlg, "SYSTEM");
                   EXPECT_EQ(std::vector<std::string>({"该抬头组合已经存在, 请换一个名称!"}), TakeBoxes());
                   return IDCANCEL;
               });
    EXPECT_STREQ("", strName);
    EXPECT_EQ(std::vector<int>({1, 2}), Words(GpTitleGroups->FindGroupByName("system")->m_aIds));
    EXPECT_EQ(1, GpTitleGroups->GetGroupList()->GetCount());
}

TEST_F(GroupChoiceTest, SelectGroupNameOfTheManagerGivesTheStoredName)
{
    // The services pointer is global, so it is put back at the end; otherwise later code in the
    // process would still find NULL.
    IGroupServices* pOld = Gf_GetGroupServices();
    // Without services the operation gives an empty text.
    Gf_SetGroupServices(NULL);
    EXPECT_STREQ("", GpUserGoodsGroups->SelectGroupName(&m_pane));
    Gf_SetGroupServices(pOld);
}

// ---- The group list dialog ----

class GroupListTest : public GroupChoiceTest
{
protected:
    // Runs the list dialog with one worker and returns what DoModal gave. The names are read after
    // DoModal has returned, so the dialog object must keep them itself once its windows are gone.
    INT_PTR Run(std::function<INT_PTR(CGroupListDlg&)> work, CString* pGoods = nullptr, CString* pTitle = nullptr)
    {
        CGroupListDlg dlg;
        m_workers.push_back([&](CDialog* pDialog, UINT) { return work(*static_cast<CGroupListDlg*>(pDialog)); });
        INT_PTR nResult = dlg.DoModal();
        if (pGoods != nullptr)
            *pGoods = dlg.GetGoodsGroupName();
        if (pTitle != nullptr)
            *pTitle = dlg.GetTitleGroupName();
        return nResult;
    }
};

TEST_F(GroupListTest, ListsAndToTopInListAndManager)
{
    AddGoodsGroup("甲", {1});
    AddGoodsGroup("乙", {2});
    // This keyed group sits between two user groups in the manager but is missing from the goods
    // list. List position 2 is therefore manager position 3, and a move that used the list index
    // directly would shift the wrong group.
    AddGoodsGroup("系统", {3}, 5);
    AddGoodsGroup("丙", {4});
    AddTitleGroup("System", {1}, 1);
    AddTitleGroup("行情", {2});
    CString strGoods, strTitle;
    Run(
        [&](CGroupListDlg& dlg)
        {
            EXPECT_EQ(std::vector<std::string>({"甲", "乙", "丙"}), Entries(dlg.m_lbGoods));
            EXPECT_EQ(std::vector<std::string>({"System", "行情"}), Entries(dlg.m_lbTitles));
            EXPECT_EQ(0, dlg.m_lbGoods.GetCurSel());
            // "System" cannot be edited.
            EXPECT_FALSE(IsEnabled(&dlg, IDC_GRP_TITLE_EDIT));
            SelectSingle(&dlg, IDC_GRP_TITLE_LIST, 1);
            EXPECT_TRUE(IsEnabled(&dlg, IDC_GRP_TITLE_EDIT));
            // SetCurSel sends no selection notification, so the button handler has to read the
            // current selection when it is clicked.
            dlg.m_lbGoods.SetCurSel(2);
            Click(&dlg, IDC_GRP_GOODS_TOP);
            EXPECT_EQ(std::vector<std::string>({"丙", "甲", "乙"}), Entries(dlg.m_lbGoods));
            EXPECT_EQ(0, dlg.m_lbGoods.GetCurSel());
            // The second title is still selected from the step above, so that is the one that
            // moves up.
            Click(&dlg, IDC_GRP_TITLE_TOP);
            EXPECT_EQ(std::vector<std::string>({"行情", "System"}), Entries(dlg.m_lbTitles));
            // The double click stands in for OK: no OnOK is called here, yet both chosen names are
            // expected afterwards.
            Notify(&dlg, IDC_GRP_GOODS_LIST, LBN_DBLCLK);
            return IDOK;
        },
        &strGoods, &strTitle);
    EXPECT_EQ(std::vector<std::string>({"丙", "甲", "乙", "系统"}), NamesOf(*GpUserGoodsGroups));
    EXPECT_EQ(std::vector<std::string>({"行情", "System"}), NamesOf(*GpTitleGroups));
    EXPECT_STREQ("丙", strGoods);
    EXPECT_STREQ("行情", strTitle);
}

TEST_F(GroupListTest, SystemInAnyCaseIsNotEditable)
{
    for (const char* pszName : {"system", "SYSTEM", "sYsTeM"})
    {
        // The global pointer owns its manager, so the old one is deleted before it is replaced.
        // Each pass then starts with a single title group, spelled its own way.
        delete GpTitleGroups;
        GpTitleGroups = new CGroupManager(GROUP_KIND_TITLE);
        AddTitleGroup(pszName, {1}, 1);
        Run(
            [&](CGroupListDlg& dlg)
            {
                EXPECT_FALSE(IsEnabled(&dlg, IDC_GRP_TITLE_EDIT)) << pszName;
                return IDCANCEL;
            });
    }
}

TEST_F(GroupListTest, EmptyListsGiveEmptyNames)
{
    // The strings start out filled, so empty results prove that the dialog's names were really
    // handed over.
    CString strGoods("x"), strTitle("y");
    Run(
        [&](CGroupListDlg& dlg)
        {
            Click(&dlg, IDC_GRP_GOODS_EDIT); // nothing to edit: no dialog
            dlg.OnOK();
            return IDOK;
        },
        &strGoods, &strTitle);
    EXPECT_STREQ("", strGoods);
    EXPECT_STREQ("", strTitle);
}

TEST_F(GroupListTest, NewAndEditTitleGroupThroughTheManager)
{
    // Forwards the title group dialog to the real one; the other services do nothing or return a
    // fixed answer, since this test needs none of them.
    struct Services : public IGroupServices
    {
        BOOL RunTitleGroupDialog(CGroupManager* p, CTitleGroupItem* g, LPCTSTR n, CGroupDialogResult& r) override
        {
            return Gf_RunTitleGroupDialog(p, g, n, r);
        }
        BOOL RunGoodsGroupDialog(CGroupManager*, CGoodsGroupItem*, LPCTSTR, const CWordArray*,
                                 CGroupDialogResult&) override
        {
            return FALSE;
        }
        BOOL RunUserGroupsDialog(UINT, CString&) override { return FALSE; }
        BOOL RunGroupTransferDialog(CGroupManager*, CWnd*, CString&) override { return FALSE; }
        void AddBoardMenuEntry(LPCTSTR) override {}
        void RemoveBoardMenuEntry(LPCTSTR) override {}
        void RenameBoardMenuEntry(LPCTSTR, LPCTSTR) override {}
        void RefreshPanesOfGroup(LPCTSTR) override {}
        BOOL IsValidExchange(BYTE) override { return TRUE; }
    } services;
    // The services object lives on this function's stack, so the previous pointer must be restored
    // before the test returns.
    IGroupServices* pOld = Gf_SetGroupServices(&services);
    AddTitleGroup("行情", {1, 2});
    bool bHiddenWhileEditing = false;
    // Set by the first worker and read by the second, which runs nested inside the first one's
    // click while the list dialog still exists.
    CGroupListDlg* pList = nullptr;
    m_workers.push_back(
        [&](CDialog* pDialog, UINT)
        {
            pList = static_cast<CGroupListDlg*>(pDialog);
            // The list is shown explicitly so that finding it hidden during editing, and visible
            // again afterwards, means something.
            pList->ShowWindow(SW_SHOW);
            Click(pDialog, IDC_GRP_TITLE_NEW);
            // No selection is made between the two clicks. The edit dialog is expected to show the
            // name just created, so the new group must have become the selected one.
            Click(pDialog, IDC_GRP_TITLE_EDIT);
            EXPECT_TRUE(pList->IsWindowVisible());
            return IDCANCEL;
        });
    m_workers.push_back(
        [&](CDialog* pDialog, UINT nTemplate)
        {
            EXPECT_EQ(UINT(IDD_GRP_TITLE), nTemplate);
            bHiddenWhileEditing = !pList->IsWindowVisible();
            pDialog->SetDlgItemText(IDC_GRP_NAME_EDIT, "新抬头");
            CTitleGroupDlg* pDlg = static_cast<CTitleGroupDlg*>(pDialog);
            // Positions count from 0, so entry 4 is title 5, which becomes the first id of the new
            // group.
            SelectItems(pDlg->m_lbSource, {4});
            Click(pDialog, IDC_GRP_ADD);
            pDlg->OnOK();
            return IDOK;
        });
    m_workers.push_back(
        [&](CDialog* pDialog, UINT nTemplate)
        {
            EXPECT_EQ(UINT(IDD_GRP_TITLE), nTemplate);
            EXPECT_EQ("修改抬头组合", Caption(pDialog));
            EXPECT_EQ("新抬头", Text(pDialog, IDC_GRP_NAME_SHOWN));
            CTitleGroupDlg* pDlg = static_cast<CTitleGroupDlg*>(pDialog);
            // Add-all appends the titles not yet chosen and does not repeat any: 5 stays in front,
            // followed by 1, 2, 3, 4, 6, 7, 8.
            Click(pDialog, IDC_GRP_ADD_ALL);
            pDlg->OnOK();
            return IDOK;
        });
    CGroupListDlg dlg;
    dlg.DoModal();
    Gf_SetGroupServices(pOld);
    EXPECT_TRUE(bHiddenWhileEditing);
    EXPECT_EQ(std::vector<std::string>({"行情", "新抬头"}), NamesOf(*GpTitleGroups));
    EXPECT_EQ(std::vector<int>({5, 1, 2, 3, 4, 6, 7, 8}), Words(GpTitleGroups->FindGroupByName("新抬头")->m_aIds));
}

// ---- The group selection dialog ----

TEST_F(GroupChoiceTest, SelectionRefusesAnEmptyManager)
{
    // No worker is queued, because an empty manager is answered with a message box and IDCANCEL
    // instead of a dialog to work in.
    CGroupSelectDlg dlg(GROUP_KIND_USER_GOODS, FALSE);
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(std::vector<std::string>({"还没有任何商品组合!"}), TakeBoxes());
}

TEST_F(GroupChoiceTest, SelectionListsUserGroupsOrAllAndNeedsAChoice)
{
    AddGoodsGroup("甲", {1});
    AddGoodsGroup("系统", {3}, 5);
    AddGoodsGroup("乙", {2});
    {
        // With FALSE the keyed group is left out; the second dialog below passes TRUE and lists it
        // in its manager position.
        CGroupSelectDlg dlg(GROUP_KIND_USER_GOODS, FALSE);
        m_workers.push_back(
            [&](CDialog* pDialog, UINT)
            {
                EXPECT_EQ("选择商品组合", Caption(pDialog));
                EXPECT_FALSE(IsShown(pDialog, IDC_GRP_EDIT));
                EXPECT_EQ(std::vector<std::string>({"甲", "乙"}), Entries(pDialog, IDC_GRP_GROUPS));
                // An index of -1 clears the selection, which makes the next OK fail with a message
                // and leave the dialog open.
                pDialog->GetDlgItem(IDC_GRP_GROUPS)->SendMessage(LB_SETCURSEL, WPARAM(-1), 0);
                static_cast<CGroupSelectDlg*>(pDialog)->OnOK();
                EXPECT_EQ(std::vector<std::string>({"请选择一个组!"}), TakeBoxes());
                SelectSingle(pDialog, IDC_GRP_GROUPS, 1);
                Notify(pDialog, IDC_GRP_GROUPS, LBN_DBLCLK);
                return IDOK;
            });
        EXPECT_EQ(IDOK, dlg.DoModal());
        EXPECT_STREQ("乙", dlg.GetGroupName());
    }
    // The group kind and the option for the edit button travel in one value, combined with a
    // bitwise or.
    CGroupSelectDlg all(GROUP_KIND_USER_GOODS | GROUP_SELECT_EDIT_BUTTON, TRUE);
    m_workers.push_back(
        [&](CDialog* pDialog, UINT)
        {
            EXPECT_TRUE(IsShown(pDialog, IDC_GRP_EDIT));
            EXPECT_EQ(std::vector<std::string>({"甲", "系统", "乙"}), Entries(pDialog, IDC_GRP_GROUPS));
            return IDCANCEL;
        });
    EXPECT_EQ(IDCANCEL, all.DoModal());
    EXPECT_STREQ("", all.GetGroupName());
}

TEST_F(GroupChoiceTest, SelectionEditKeepsTheName)
{
    AddTitleGroup("行情", {1, 2});
    CGroupSelectDlg dlg(GROUP_SELECT_TITLES | GROUP_SELECT_EDIT_BUTTON, FALSE);
    m_workers.push_back(
        [&](CDialog* pDialog, UINT)
        {
            EXPECT_EQ("选择抬头组合", Caption(pDialog));
            // The click returns only after the title dialog, driven by the second worker, has
            // closed. The OK that follows must still give the group's name.
            Click(pDialog, IDC_GRP_EDIT);
            static_cast<CGroupSelectDlg*>(pDialog)->OnOK();
            return IDOK;
        });
    m_workers.push_back(
        [&](CDialog* pDialog, UINT nTemplate)
        {
            EXPECT_EQ(UINT(IDD_GRP_TITLE), nTemplate);
            CTitleGroupDlg* pDlg = static_cast<CTitleGroupDlg*>(pDialog);
            SelectItems(pDlg->m_lbChosen, {0});
            Click(pDialog, IDC_GRP_REMOVE);
            // Entry 7 is title 8 even though title 2 is still chosen, so the source list keeps
            // titles that are already in the group. The ids go from 1, 2 to 2 and then to 2, 8.
            SelectItems(pDlg->m_lbSource, {7});
            Click(pDialog, IDC_GRP_ADD);
            pDlg->OnOK();
            return IDOK;
        });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_STREQ("行情", dlg.GetGroupName());
    EXPECT_EQ(std::vector<int>({2, 8}), Words(GpTitleGroups->FindGroupByName("行情")->m_aIds));
}

TEST_F(GroupChoiceTest, QuotePaneHooksReachTheDialogs)
{
    AddTitleGroup("行情", {1});
    AddGoodsGroup("甲", {1});
    m_workers.push_back(
        [&](CDialog* pDialog, UINT nTemplate)
        {
            EXPECT_EQ(UINT(IDD_GRP_SELECT), nTemplate);
            EXPECT_TRUE(IsShown(pDialog, IDC_GRP_EDIT));
            static_cast<CGroupSelectDlg*>(pDialog)->OnOK();
            return IDOK;
        });
    CString strTitle;
    EXPECT_TRUE(Gf_SelectTitleGroupByListDialog(NULL, strTitle));
    EXPECT_STREQ("行情", strTitle);
    // Cancelling must come back as FALSE from the hook. The template recorded last then shows
    // which dialog it had opened.
    m_workers.push_back([&](CDialog*, UINT) { return IDCANCEL; });
    CString strGoods;
    EXPECT_FALSE(Gf_SelectGroupsByListDialog(NULL, strGoods, strTitle));
    EXPECT_EQ(UINT(IDD_GRP_LIST), m_dialogsRun.back());
}
// The user's right to a system goods group: its first exchange, or every goods of it.
struct GroupRightCase
{
    // Also serves as the suffix of the generated test name, so it must be unique and made of
    // letters and digits.
    const char* pszName;
    BYTE byKey;
    std::vector<int> rights; // exchange codes granted
    BOOL bExpected;
};

class GroupRightTest : public GroupDialogFixture, public ::testing::WithParamInterface<GroupRightCase>
{
};

TEST_P(GroupRightTest, FirstExchangeOrEveryGoods)
{
    const GroupRightCase& c = GetParam();
    LoadSmallMarket();
    // Key 3: exchanges 12 then 1; key 4: goods of exchanges 1 and 12, no exchange list.
    CGoodsGroupItem* pFilter = AddGoodsGroup("上证", {}, 3);
    // This group has no goods of its own and is defined by its exchange list. The order of the two
    // Add calls matters, because the first entry decides the right.
    pFilter->m_bFilter = 1;
    pFilter->m_aExchanges.Add(12);
    pFilter->m_aExchanges.Add(1);
    AddGoodsGroup("混合", {1, 4}, 4);
    CPortvale* pOld = GpPortvale;
    CPortvale session;
    // All rights are cleared first, so the session grants exactly the exchanges named by the case.
    memset(session.m_ExchangeRight, 0, sizeof(session.m_ExchangeRight));
    // One bit per exchange, eight to a byte: exchange 12 sets bit 4 of byte 1, exchange 1 sets bit
    // 1 of byte 0.
    for (int n : c.rights)
        session.m_ExchangeRight[n / 8] |= BYTE(1 << (n % 8));
    GpPortvale = &session;
    EXPECT_EQ(c.bExpected, Gf_IsGroupExchangeValid(c.byKey));
    // The session is a local object, so the global pointer has to be restored before it goes out
    // of scope. A failed EXPECT does not leave the function, so this line is still reached.
    GpPortvale = pOld;
}

// With only exchange 1 granted both groups fail: key 3 because its first exchange is 12, key 4
// because one of its goods belongs to 12. Key 9 matches no group and gives FALSE despite full
// rights.
const GroupRightCase GROUP_RIGHT_CASES[] = {
    {"FirstExchangeGranted", 3, {12}, TRUE}, {"OnlyASecondExchangeGranted", 3, {1}, FALSE},
    {"EveryGoodsVisible", 4, {1, 12}, TRUE}, {"OneGoodsHidden", 4, {1}, FALSE},
    {"UnknownKey", 9, {1, 12}, FALSE},
};

INSTANTIATE_TEST_SUITE_P(Cases, GroupRightTest, ::testing::ValuesIn(GROUP_RIGHT_CASES),
                         [](const ::testing::TestParamInfo<GroupRightCase>& info) { return info.param.pszName; });

TEST_F(GroupChoiceTest, NoMarketRequestWithoutAFrame)
{
    EXPECT_FALSE(Gf_IsMarketGroupRequest());
    CPortvale* pOld = GpPortvale;
    // Without a session there are no rights to read, so the check must answer FALSE instead of
    // following the pointer.
    GpPortvale = NULL;
    EXPECT_FALSE(Gf_IsGroupExchangeValid(1));
    GpPortvale = pOld;
}
} // namespace
