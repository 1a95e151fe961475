// The user goods and title group dialogs (318, 319) with the name prompt
// (330): the buttons each name allows, delete, rename and copy through the
// group kinds, the quote panes that follow a changed group, and the file the
// managers write afterwards.
#include "GroupDialogServices.h"
#include "GroupDialogTestSupport.h"
#include "GroupKind.h"
#include "GroupServices.h"
#include "PaneOperations.h"
#include "PtrArray.h"
#include "UserGroupDlgs.h"
#include "WholeFile.h"

using namespace grouptest;

namespace
{
// A quote pane that records the groups it is given.
class CRecordingQuotePane : public IQuotePaneOperations
{
public:
    // Tests set the two names directly to put a pane on a group. Only the setters add to m_calls,
    // so that preparation is not recorded as a change made by the dialog.
    CString m_strGoods;
    CString m_strTitle;
    std::vector<std::string> m_calls;
    CString GetGoodsGroupName() const override { return m_strGoods; }
    void SetGoodsGroup(LPCTSTR lpszName) override
    {
        m_strGoods = lpszName;
        m_calls.push_back(std::string("goods ") + lpszName);
    }
    CString GetTitleGroupName() const override { return m_strTitle; }
    BOOL SetTitleGroup(CString strName, BOOL bNoRefresh) override
    {
        m_strTitle = strName;
        // The last digit is bNoRefresh, so "title 行情 0" means the pane was set with the flag off.
        m_calls.push_back(std::string("title ") + (LPCTSTR)strName + (bNoRefresh ? " 1" : " 0"));
        return TRUE;
    }
};

// The pane lister is a plain function without a context argument, so it finds the panes through
// this list. The list does not own them; they are members of the running fixture, which fills and
// clears it.
std::vector<CRecordingQuotePane*> s_panes;

void ListTestPanes(CPtrArray& arPanes)
{
    // CPtrArray keeps bare void pointers, so each pane is converted to the interface before it
    // goes in. A void pointer can only be turned back into the type it was made from.
    for (CRecordingQuotePane* pPane : s_panes)
        arPanes.Add(static_cast<IQuotePaneOperations*>(pPane));
}

// The group dialogs through the shell's services; the "板块" menu recorded.
class CDialogServices : public IGroupServices
{
public:
    std::vector<std::string> m_menu;
    // The dialog calls go to the real functions. The modal seam still catches the windows, so each
    // dialog opened this way takes a worker from the queue.
    BOOL RunTitleGroupDialog(CGroupManager* p, CTitleGroupItem* g, LPCTSTR n, CGroupDialogResult& r) override
    {
        return Gf_RunTitleGroupDialog(p, g, n, r);
    }
    BOOL RunGoodsGroupDialog(CGroupManager* p, CGoodsGroupItem* g, LPCTSTR n, const CWordArray* pre,
                             CGroupDialogResult& r) override
    {
        return Gf_RunGoodsGroupDialog(p, g, n, pre, r);
    }
    BOOL RunUserGroupsDialog(UINT nTemplate, CString& strName) override
    {
        return Gf_RunUserGroupsDialog(nTemplate, strName);
    }
    BOOL RunGroupTransferDialog(CGroupManager* p, CWnd* pPane, CString& strName) override
    {
        return Gf_RunGroupTransferDialog(p, pPane, strName);
    }
    void AddBoardMenuEntry(LPCTSTR n) override { m_menu.push_back(std::string("add ") + n); }
    void RemoveBoardMenuEntry(LPCTSTR n) override { m_menu.push_back(std::string("remove ") + n); }
    void RenameBoardMenuEntry(LPCTSTR a, LPCTSTR b) override { m_menu.push_back(std::string("rename ") + a + ">" + b); }
    void RefreshPanesOfGroup(LPCTSTR) override {}
    // Accepts every code, since this fixture loads titles but no exchanges.
    BOOL IsValidExchange(BYTE) override { return TRUE; }
};

class UserGroupTest : public GroupDialogFixture
{
protected:
    // The test's own services object, which has to be unhooked before the fixture is destroyed.
    CDialogServices m_services;
    IGroupServices* m_pOldServices = nullptr;
    PFN_LIST_QUOTE_PANES m_pfnOldLister = nullptr;
    CRecordingQuotePane m_paneA, m_paneB;

    void SetUp() override
    {
        GroupDialogFixture::SetUp();
        LoadTitles();
        // Both setters return what was installed before, and TearDown puts it back.
        m_pOldServices = Gf_SetGroupServices(&m_services);
        m_pfnOldLister = Gf_SetQuotePaneLister(ListTestPanes);
        // Two panes, so a test can show that one follows its group while the other is left alone.
        s_panes = {&m_paneA, &m_paneB};
    }
    void TearDown() override
    {
        // The panes die with the fixture, so their addresses must not stay in the static list.
        s_panes.clear();
        Gf_SetQuotePaneLister(m_pfnOldLister);
        Gf_SetGroupServices(m_pOldServices);
        // The base comes last because it deletes the managers and then checks for leftover boxes
        // and workers.
        GroupDialogFixture::TearDown();
    }

    // The name prompt answered with a name (NULL: cancelled).
    void AnswerName(const char* pszName)
    {
        // Queued at the back, so several answers are used in the order they were given. The name
        // is captured by value because the worker runs long after AnswerName has returned; the
        // text itself must live until then, as a string literal does.
        m_workers.push_back(
            [pszName](CDialog* pDialog, UINT nTemplate)
            {
                EXPECT_EQ(UINT(IDD_GRP_NAME), nTemplate);
                if (pszName == nullptr)
                    return IDCANCEL;
                pDialog->SetDlgItemText(IDC_GRP_NEW_NAME, pszName);
                // The worker gives IDOK whatever OnOK made of the name. A test of a refused name
                // therefore checks the message and the unchanged groups, not the prompt's result.
                static_cast<CGroupNameDlg*>(pDialog)->OnOK();
                return IDOK;
            });
    }

    // Runs the goods dialog with work as its worker. Prompts are queued before this call. A button
    // clicked inside work opens its prompt while work is still running, and that prompt takes the
    // next worker in the queue.
    INT_PTR RunGoods(std::function<void(CUserGoodsGroupDlg&)> work)
    {
        CUserGoodsGroupDlg dlg;
        // The dialog itself comes before the prompts queued for it.
        m_workers.push_front(
            [&](CDialog* pDialog, UINT)
            {
                work(*static_cast<CUserGoodsGroupDlg*>(pDialog));
                // Closed with cancel: the buttons change the groups at once, so the tests need no
                // OK.
                return IDCANCEL;
            });
        return dlg.DoModal();
    }
    // The same for the title dialog, again with its worker put ahead of any queued prompts.
    INT_PTR RunTitles(std::function<void(CUserTitleGroupDlg&)> work)
    {
        CUserTitleGroupDlg dlg;
        m_workers.push_front(
            [&](CDialog* pDialog, UINT)
            {
                work(*static_cast<CUserTitleGroupDlg*>(pDialog));
                return IDCANCEL;
            });
        return dlg.DoModal();
    }

    // The order is edit, delete, rename, copy, the same as in ALL_ON, EDIT_ONLY and ALL_OFF.
    static std::vector<bool> Buttons(CWnd* pDialog)
    {
        return {IsEnabled(pDialog, IDC_GRP_EDIT), IsEnabled(pDialog, IDC_GRP_DELETE),
                IsEnabled(pDialog, IDC_GRP_RENAME), IsEnabled(pDialog, IDC_GRP_COPY)};
    }
};

const std::vector<bool> ALL_ON = {true, true, true, true};
// For reserved groups, whose contents may be edited while the group itself can't be deleted,
// renamed or copied.
const std::vector<bool> EDIT_ONLY = {true, false, false, false};
const std::vector<bool> ALL_OFF = {false, false, false, false};

// The board group is left out, while the listed one stands beside the user's own, in the manager's
// order. With nothing selected there is no current name, so all four buttons start disabled.
TEST_F(UserGroupTest, ListsOwnAndListedGroupsAndSelectsNothingForGoods)
{
    AddGoodsGroup("自选商品1", {1});
    AddGoodsGroup("板块甲", {1}, GROUP_KEY_BOARD);
    AddGoodsGroup("列出", {1}, GROUP_KEY_LISTED);
    AddGoodsGroup("我的", {2});
    RunGoods(
        [&](CUserGoodsGroupDlg& dlg)
        {
            EXPECT_EQ(std::vector<std::string>({"自选商品1", "列出", "我的"}), Entries(dlg.m_lstGroups));
            EXPECT_EQ(LB_ERR, dlg.m_lstGroups.GetCurSel());
            EXPECT_EQ(ALL_OFF, Buttons(&dlg));
            EXPECT_EQ(7, dlg.m_edtName.GetMode());
        });
}

// Which buttons a selected or typed name allows.
struct EnableCase
{
    const char* pszName;
    // Picks the dialog to run: true for titles, false for goods.
    bool bTitles;
    // The name to select or type. A selected name must be among the groups that the test adds.
    const char* pszGroup;
    bool bTyped; // typed into the name edit instead of selected
    std::vector<bool> buttons;
};

class EnableTest : public UserGroupTest, public ::testing::WithParamInterface<EnableCase>
{
};

TEST_P(EnableTest, ButtonsFollowTheName)
{
    const EnableCase& c = GetParam();
    // Every case gets the same groups of both kinds, so only the name decides the outcome.
    for (const char* pszName : {"自选商品1", "ludra", "我的"})
        AddGoodsGroup(pszName, {1});
    for (const char* pszName : {"抬头组合1", "外汇抬头", "行情"})
        AddTitleGroup(pszName, {1});
    // Written against plain CDialog and control ids, so one body serves both dialogs.
    auto work = [&](CDialog& dlg)
    {
        // Setting the text makes the edit send its own change notification, so none has to be sent
        // by hand.
        if (c.bTyped)
            dlg.SetDlgItemText(IDC_GRP_NAME_EDIT, c.pszGroup);
        else
        {
            CListBox* pList = static_cast<CListBox*>(CWnd::FromHandle(dlg.GetDlgItem(IDC_GRP_GROUPS)->m_hWnd));
            // Starting at -1 searches the whole list for the full text, not just a prefix.
            const int n = pList->FindStringExact(-1, c.pszGroup);
            EXPECT_GE(n, 0);
            SelectSingle(&dlg, IDC_GRP_GROUPS, n);
            // A selection also copies the name into the edit, so both ways of choosing end in the
            // same field.
            EXPECT_EQ(c.pszGroup, Text(&dlg, IDC_GRP_NAME_EDIT));
        }
        EXPECT_EQ(c.buttons, Buttons(&dlg));
    };
    if (c.bTitles)
        RunTitles([&](CUserTitleGroupDlg& dlg) { work(dlg); });
    else
        RunGoods([&](CUserGoodsGroupDlg& dlg) { work(dlg); });
}

// "自选商品1" is a reserved name, so only edit is on, while "我的" allows all four. " 我的 " typed with
// spaces around it still finds the group. "没有" matches no group and leaves all four off.
const EnableCase ENABLE_CASES[] = {
    {"ReservedGoods", false, "自选商品1", false, EDIT_ONLY},
    {"ReservedGoodsOtherCase", false, "ludra", false, EDIT_ONLY},
    {"OwnGoods", false, "我的", false, ALL_ON},
    {"ReservedTitles", true, "外汇抬头", false, EDIT_ONLY},
    {"OwnTitles", true, "行情", false, ALL_ON},
    {"TypedExisting", false, " 我的 ", true, ALL_ON},
    {"TypedReserved", true, "抬头组合1", true, EDIT_ONLY},
    {"TypedUnknown", false, "没有", true, ALL_OFF},
};

INSTANTIATE_TEST_SUITE_P(Cases, EnableTest, ::testing::ValuesIn(ENABLE_CASES),
                         [](const ::testing::TestParamInfo<EnableCase>& info) { return info.param.pszName; });

// Unlike the goods dialog, this one opens with row 0 selected and its name current. The rename
// tests for titles rely on that and click without selecting first.
TEST_F(UserGroupTest, TitleDialogStartsOnItsFirstGroup)
{
    AddTitleGroup("行情", {1});
    AddTitleGroup("股票抬头", {1});
    RunTitles(
        [&](CUserTitleGroupDlg& dlg)
        {
            EXPECT_EQ(0, dlg.m_lstGroups.GetCurSel());
            EXPECT_STREQ("行情", dlg.m_strName);
            EXPECT_EQ(ALL_ON, Buttons(&dlg));
        });
}

// Typing a name makes it the group the buttons work on, though no list row becomes selected.
TEST_F(UserGroupTest, TypedNameBecomesTheCurrentGroupWithoutSelection)
{
    AddGoodsGroup("甲", {1});
    AddGoodsGroup("乙", {2});
    // The answer to the delete question has to be in place before the dialog runs, because the box
    // appears inside the click.
    m_recorder.m_boxAnswers = {IDYES};
    RunGoods(
        [&](CUserGoodsGroupDlg& dlg)
        {
            dlg.SetDlgItemText(IDC_GRP_NAME_EDIT, "乙");
            EXPECT_EQ(LB_ERR, dlg.m_lstGroups.GetCurSel());
            Click(&dlg, IDC_GRP_DELETE);
            EXPECT_EQ(std::vector<std::string>({"确实要删除商品组合“乙”吗?"}), TakeBoxes());
            EXPECT_EQ(std::vector<std::string>({"甲"}), Entries(dlg.m_lstGroups));
            // The deleted name also leaves the edit, so the buttons have no stale name to work on.
            EXPECT_EQ("", Text(&dlg, IDC_GRP_NAME_EDIT));
        });
    EXPECT_EQ(std::vector<std::string>({"甲"}), NamesOf(*GpUserGoodsGroups));
}

TEST_F(UserGroupTest, CommandsOnAnUnknownNameOnlyBeep)
{
    AddGoodsGroup("甲", {1});
    RunGoods(
        [&](CUserGoodsGroupDlg& dlg)
        {
            // Set directly because typing an unknown name would only disable the buttons. Click
            // still sends their commands, so the handlers' own check of the name is what gets
            // tested.
            dlg.m_strName = "没有";
            Click(&dlg, IDC_GRP_DELETE);
            Click(&dlg, IDC_GRP_RENAME);
            Click(&dlg, IDC_GRP_COPY);
        });
    // One beep for each command. A question or a prompt would also fail the test, as none is
    // expected.
    EXPECT_EQ(3, s_nBeeps);
    EXPECT_EQ(std::vector<std::string>({"甲"}), NamesOf(*GpUserGoodsGroups));
}

TEST_F(UserGroupTest, FilterGroupIsNotDeletedRenamedOrCopied)
{
    CGoodsGroupItem* pFilter = AddGoodsGroup("条件", {});
    // The flag makes it a filter group; it has no ids and holds an exchange instead.
    pFilter->m_bFilter = 1;
    pFilter->m_aExchanges.Add(1);
    RunGoods(
        [&](CUserGoodsGroupDlg& dlg)
        {
            SelectSingle(&dlg, IDC_GRP_GROUPS, 0);
            // No name prompt is queued, so each command must refuse before asking for a name;
            // otherwise Work would report an unexpected dialog.
            for (UINT nID : {IDC_GRP_DELETE, IDC_GRP_RENAME, IDC_GRP_COPY})
            {
                Click(&dlg, nID);
                EXPECT_EQ(std::vector<std::string>({ResourceText(IDS_GRP_FILTER_GROUP)}), TakeBoxes());
                EXPECT_EQ(dlg.GetDlgItem(IDC_GRP_NAME_EDIT)->m_hWnd, ::GetFocus());
            }
        });
    EXPECT_EQ(std::vector<std::string>({"条件"}), NamesOf(*GpUserGoodsGroups));
}

// The three prompts are used in order: the empty name by the first rename, "aBC" by the copy and
// the cancel by the second rename. "aBC" counts as the same name as "Abc", so letter case makes no
// difference. Cancelling shows no message.
TEST_F(UserGroupTest, NewNameMustBeGivenAndDiffer)
{
    AddGoodsGroup("Abc", {1});
    AnswerName("");
    AnswerName("aBC");
    AnswerName(nullptr);
    RunGoods(
        [&](CUserGoodsGroupDlg& dlg)
        {
            SelectSingle(&dlg, IDC_GRP_GROUPS, 0);
            Click(&dlg, IDC_GRP_RENAME);
            EXPECT_EQ(std::vector<std::string>({ResourceText(IDS_GRP_EMPTY_NAME)}), TakeBoxes());
            Click(&dlg, IDC_GRP_COPY);
            EXPECT_EQ(std::vector<std::string>({ResourceText(IDS_GRP_SAME_NAME)}), TakeBoxes());
            Click(&dlg, IDC_GRP_RENAME);
            EXPECT_TRUE(TakeBoxes().empty());
        });
    EXPECT_EQ(std::vector<std::string>({"Abc"}), NamesOf(*GpUserGoodsGroups));
}

// Pane A shows "甲" and pane B shows "乙". After the rename only pane A is given the new name, and
// exactly once. The renamed group keeps its place in the list.
TEST_F(UserGroupTest, RenamingGoodsGroupRenamesItsPanes)
{
    AddGoodsGroup("甲", {1});
    AddGoodsGroup("乙", {2});
    m_paneA.m_strGoods = "甲";
    m_paneB.m_strGoods = "乙";
    AnswerName("丁");
    m_recorder.m_boxAnswers = {IDYES};
    RunGoods(
        [&](CUserGoodsGroupDlg& dlg)
        {
            SelectSingle(&dlg, IDC_GRP_GROUPS, 0);
            Click(&dlg, IDC_GRP_RENAME);
            EXPECT_EQ(std::vector<std::string>({"确实要将商品组合“甲”改名为“丁”吗?"}), TakeBoxes());
            EXPECT_EQ(std::vector<std::string>({"丁", "乙"}), Entries(dlg.m_lstGroups));
        });
    EXPECT_EQ(std::vector<std::string>({"丁", "乙"}), NamesOf(*GpUserGoodsGroups));
    EXPECT_EQ(std::vector<std::string>({"goods 丁"}), m_paneA.m_calls);
    EXPECT_TRUE(m_paneB.m_calls.empty());
}

TEST_F(UserGroupTest, RenamingTitleGroupRenamesItsPanesToo)
{
    AddTitleGroup("行情", {1});
    m_paneA.m_strTitle = "行情";
    m_paneB.m_strTitle = "其它";
    AnswerName("新行情");
    m_recorder.m_boxAnswers = {IDYES};
    // No row is selected first, as the title dialog opens on its first group.
    RunTitles([&](CUserTitleGroupDlg& dlg) { Click(&dlg, IDC_GRP_RENAME); });
    EXPECT_EQ(1u, TakeBoxes().size());
    EXPECT_EQ(std::vector<std::string>({"新行情"}), NamesOf(*GpTitleGroups));
    EXPECT_EQ(std::vector<std::string>({"title 新行情 0"}), m_paneA.m_calls);
    EXPECT_TRUE(m_paneB.m_calls.empty());
}

// The question comes first and the clash is found only after yes, so there are two boxes in that
// order. Nothing has changed by then: both names remain and no pane is called.
TEST_F(UserGroupTest, RenameToAnotherGroupsNameIsRefused)
{
    AddTitleGroup("行情", {1});
    AddTitleGroup("其它", {2});
    AnswerName("其它");
    m_recorder.m_boxAnswers = {IDYES};
    RunTitles([&](CUserTitleGroupDlg& dlg) { Click(&dlg, IDC_GRP_RENAME); });
    EXPECT_EQ(std::vector<std::string>({"确实要将抬头组合“行情”改名为“其它”吗?", "对不起, 该组合文件已经存在!"}),
              TakeBoxes());
    EXPECT_EQ(std::vector<std::string>({"行情", "其它"}), NamesOf(*GpTitleGroups));
    EXPECT_TRUE(m_paneA.m_calls.empty());
}

// Copying to "丙" adds it at the end: 甲 乙 丙. Copying to the existing "乙" drops the old group and
// adds the copy at the end: 甲 丙 乙. The new "乙" holds ids 1 and 2 instead of 3, so the contents
// were replaced and not merged.
TEST_F(UserGroupTest, CopyAddsTheNewNameOnceAndReplacingKeepsOneEntry)
{
    AddGoodsGroup("甲", {1, 2});
    AddGoodsGroup("乙", {3});
    AnswerName("丙");
    AnswerName("乙");
    // Copy to 丙: yes; copy to 乙: yes, and yes to replacing it.
    m_recorder.m_boxAnswers = {IDYES, IDYES, IDYES};
    RunGoods(
        [&](CUserGoodsGroupDlg& dlg)
        {
            SelectSingle(&dlg, IDC_GRP_GROUPS, 0);
            Click(&dlg, IDC_GRP_COPY);
            EXPECT_EQ(std::vector<std::string>({"甲", "乙", "丙"}), Entries(dlg.m_lstGroups));
            Click(&dlg, IDC_GRP_COPY);
            EXPECT_EQ(std::vector<std::string>({"甲", "丙", "乙"}), Entries(dlg.m_lstGroups));
        });
    EXPECT_EQ(3u, TakeBoxes().size());
    EXPECT_EQ(std::vector<std::string>({"甲", "丙", "乙"}), NamesOf(*GpUserGoodsGroups));
    EXPECT_EQ(std::vector<int>({1, 2}), Words(GpUserGoodsGroups->FindGroupByName("乙")->m_aIds));
}

TEST_F(UserGroupTest, EditContentsReloadsThePanesOfTheGroup)
{
    AddTitleGroup("行情", {1, 2});
    m_paneA.m_strTitle = "行情";
    m_paneB.m_strTitle = "别的";
    // Queued by hand and not through RunTitles, because Gf_RunUserGroupsDialog creates the dialog
    // itself and this test needs it to end with IDOK.
    m_workers.push_back(
        [&](CDialog* pDialog, UINT)
        {
            CUserTitleGroupDlg* pDlg = static_cast<CUserTitleGroupDlg*>(pDialog);
            // Opens the contents dialog at once. The second worker runs from start to end inside
            // this click.
            Click(pDialog, IDC_GRP_EDIT);
            EXPECT_TRUE(Gf_IsReservedTitleGroupName("期货抬头"));
            (void)pDlg;
            return IDOK;
        });
    m_workers.push_back(
        [&](CDialog* pDialog, UINT nTemplate)
        {
            EXPECT_EQ(UINT(IDD_GRP_TITLE), nTemplate);
            CTitleGroupDlg* pDlg = static_cast<CTitleGroupDlg*>(pDialog);
            // Row 5 is "F" with id 6, which then follows ids 1 and 2.
            SelectItems(pDlg->m_lbSource, {5});
            Click(pDialog, IDC_GRP_ADD);
            pDlg->OnOK();
            return IDOK;
        });
    CString strName;
    EXPECT_TRUE(Gf_RunUserGroupsDialog(IDD_GRP_USER_TITLE, strName));
    EXPECT_STREQ("行情", strName);
    EXPECT_EQ(std::vector<int>({1, 2, 6}), Words(GpTitleGroups->FindGroupByName("行情")->m_aIds));
    // The name has not changed, but the pane is given it again so that it picks up the new
    // contents.
    EXPECT_EQ(std::vector<std::string>({"title 行情 0"}), m_paneA.m_calls);
    EXPECT_TRUE(m_paneB.m_calls.empty());
}

TEST_F(UserGroupTest, ChangesStayAfterCancelAndTheFileIsWritten)
{
    AddGoodsGroup("甲", {1});
    AddGoodsGroup("乙", {2});
    m_recorder.m_boxAnswers = {IDYES};
    // EditUserGroups opens the dialog itself, so the worker waits in the queue before that call.
    m_workers.push_back(
        [&](CDialog* pDialog, UINT nTemplate)
        {
            EXPECT_EQ(UINT(IDD_GRP_USER_GOODS), nTemplate);
            SelectSingle(pDialog, IDC_GRP_GROUPS, 1);
            Click(pDialog, IDC_GRP_DELETE);
            // Cancel does not undo the deletion, which took effect when the question was answered.
            return IDCANCEL;
        });
    GpUserGoodsGroups->EditUserGroups();
    EXPECT_EQ(1u, TakeBoxes().size());
    // The file holds the change: a new manager reads it.
    CGroupManager reread(GROUP_KIND_USER_GOODS);
    // The groups were only put on the list in memory, so finding "甲" here shows that the whole
    // list was written, not just the deletion.
    EXPECT_EQ(std::vector<std::string>({"甲"}), NamesOf(reread));
}
} // namespace
