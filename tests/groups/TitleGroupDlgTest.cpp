// The title group dialog (1646) with the two-list editing that the goods and
// custom index dialogs share, and the custom index dialog (320) with its
// [IndexCode] keys.
#include "GroupDialogTestSupport.h"
#include "ShellSettings.h"

using namespace grouptest;

// The shared header only declares the counter. This is its one definition for the test program,
// and a second one in another test file would break the link.
int GroupDialogFixture::s_nBeeps = 0;

namespace
{
class TitleGroupDlgTest : public GroupDialogFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because it creates the title manager that LoadTitles fills.
        GroupDialogFixture::SetUp();
        LoadTitles();
    }

    // Runs the dialog on the group (NULL: new) with one worker.
    INT_PTR Run(CTitleGroupItem* pGroup, std::function<INT_PTR(CTitleGroupDlg&)> work, CTitleGroupDlg** ppOut = NULL)
    {
        CTitleGroupDlg dlg(pGroup, IDD_GRP_TITLE);
        // The lambda refers to work by reference, which holds because DoModal has returned before
        // Run ends and the worker has been used by then.
        m_workers.push_back([&](CDialog* pDialog, UINT) { return work(*static_cast<CTitleGroupDlg*>(pDialog)); });
        return dlg.DoModal();
    }
};

// The two-list editing: each row selects sources and chosen items, runs an
// operation and gives the chosen texts and ids after it, and the beeps.
struct TwoListCase
{
    // Becomes the test's name, so it must be unique in the table and made of letters, digits or
    // underscores.
    const char* pszName;
    std::vector<int> chosenIds; // the group's titles at the start
    // Row indexes from 0 in the source list, not title ids: 1 is "B" with id 2.
    std::vector<int> sourceSel;
    // Row indexes in the chosen list as it stands before the button is clicked.
    std::vector<int> chosenSel;
    UINT nButton;
    std::vector<std::string> expectedTexts; // the ids follow: "A" is 1, "B" 2, ...
    int nBeeps;
};

// The parameter interface is added by hand because the base fixture derives from plain Test, not
// from TestWithParam.
class TwoListTest : public TitleGroupDlgTest, public ::testing::WithParamInterface<TwoListCase>
{
};

// In the first row the list starts as A E F and the selected sources 1, 4, 6 are B, E, G. E is
// already there, so B and G go in before row 1, giving A B G E F. Moving rows 2 and 3 of A B C D
// up by one gives A C D B. If the selected block touches the edge it would move towards, nothing
// moves and the dialog beeps once.
TEST_P(TwoListTest, EditsTheChosenList)
{
    const TwoListCase& c = GetParam();
    CTitleGroupItem* pGroup = new CTitleGroupItem;
    pGroup->m_strName = "行情";
    for (int n : c.chosenIds)
        pGroup->m_aIds.Add(WORD(n));
    GpTitleGroups->AddGroup(pGroup);

    std::vector<std::string> texts;
    std::vector<int> ids;
    INT_PTR nResult = Run(pGroup,
                          [&](CTitleGroupDlg& dlg)
                          {
                              // Clears any selection the dialog opened with. The rows follow one
                              // by one because SelectItems takes a braced list, which cannot be
                              // made from a vector at run time.
                              SelectItems(dlg.m_lbSource, {});
                              for (int n : c.sourceSel)
                                  dlg.m_lbSource.SetSel(n, TRUE);
                              SelectItems(dlg.m_lbChosen, {});
                              for (int n : c.chosenSel)
                                  dlg.m_lbChosen.SetSel(n, TRUE);
                              Click(&dlg, c.nButton);
                              // The results are read inside the worker, while the dialog's
                              // controls still exist, and before OK is handled.
                              texts = Entries(dlg.m_lbChosen);
                              ids = Words(dlg.m_aChosenIds);
                              Click(&dlg, IDOK);
                              return IDOK;
                          });
    EXPECT_EQ(IDOK, nResult);
    EXPECT_EQ(c.expectedTexts, texts);
    std::vector<int> expectedIds;
    // The first letter gives the id: "G" minus "A" plus 1 is 7.
    for (const std::string& str : c.expectedTexts)
        expectedIds.push_back(str[0] - 'A' + 1);
    // Texts and ids are checked apart because the dialog keeps them in two places, the list box
    // and m_aChosenIds. An edit that changed only one of them would pass the other check.
    EXPECT_EQ(expectedIds, ids);
    EXPECT_EQ(c.nBeeps, s_nBeeps);
}

// Sources are A..H (ids 1..8).
const TwoListCase TWO_LIST_CASES[] = {
    // Three candidates, one already chosen: the other two at the first selected chosen item, in order.
    {"AddSkipsChosenAtInsertionPoint", {1, 5, 6}, {1, 4, 6}, {1}, IDC_GRP_ADD, {"A", "B", "G", "E", "F"}, 0},
    {"AddAtEndWithoutSelection", {1}, {2, 3}, {}, IDC_GRP_ADD, {"A", "C", "D"}, 0},
    {"AddAllSkipsDuplicates", {3, 1}, {}, {}, IDC_GRP_ADD_ALL, {"C", "A", "B", "D", "E", "F", "G", "H"}, 0},
    {"RemoveFromTheLast", {1, 2, 3, 4}, {}, {0, 2, 3}, IDC_GRP_REMOVE, {"B"}, 0},
    {"Clear", {1, 2, 3}, {}, {1}, IDC_GRP_CLEAR, {}, 0},
    {"UpMovesTheBlock", {1, 2, 3, 4}, {}, {2, 3}, IDC_GRP_UP, {"A", "C", "D", "B"}, 0},
    {"UpOnTheFirstBeeps", {1, 2, 3}, {}, {0, 1}, IDC_GRP_UP, {"A", "B", "C"}, 1},
    {"UpWithoutSelectionBeeps", {1, 2}, {}, {}, IDC_GRP_UP, {"A", "B"}, 1},
    {"DownMovesTheBlock", {1, 2, 3, 4}, {}, {0, 1}, IDC_GRP_DOWN, {"C", "A", "B", "D"}, 0},
    {"DownOnTheLastBeeps", {1, 2, 3}, {}, {2}, IDC_GRP_DOWN, {"A", "B", "C"}, 1},
};

// The lambda names each test after its row, so a failure shows the case and not just an index.
INSTANTIATE_TEST_SUITE_P(Cases, TwoListTest, ::testing::ValuesIn(TWO_LIST_CASES),
                         [](const ::testing::TestParamInfo<TwoListCase>& info) { return info.param.pszName; });

// Id 255 has no title, so the rows shown and the group's ids differ from the start. The dialog has
// to drop 255 from its id array as well; otherwise row 1 would be "E" in the list but 255 in the
// array, and each later edit would hit the wrong id.
TEST_F(TitleGroupDlgTest, IdsFollowTheTextsThroughEveryEdit)
{
    CTitleGroupItem* pGroup = AddTitleGroup("行情", {1, 255, 5, 6});
    CString strName;
    CWordArray aIds;
    Run(pGroup,
        [&](CTitleGroupDlg& dlg)
        {
            // Title 255 is skipped; the others shown by name.
            EXPECT_EQ(std::vector<std::string>({"A", "E", "F"}), Entries(dlg.m_lbChosen));
            // Rows 1 and 3 are B and D. They go in before row 1 of the chosen list, which is E.
            SelectItems(dlg.m_lbSource, {1, 3});
            SelectItems(dlg.m_lbChosen, {1});
            Click(&dlg, IDC_GRP_ADD); // A B D E F
            SelectItems(dlg.m_lbChosen, {3, 4});
            Click(&dlg, IDC_GRP_UP); // A B E F D
            SelectItems(dlg.m_lbChosen, {0});
            Click(&dlg, IDC_GRP_REMOVE); // B E F D
            Click(&dlg, IDOK);
            // Taken after OK and still inside the worker, from the live dialog.
            dlg.GetResult(strName, aIds);
            return IDOK;
        });
    // The ids of B E F D. Title 255 does not come back with the result.
    EXPECT_EQ(std::vector<int>({2, 5, 6, 4}), Words(aIds));
    EXPECT_STREQ("行情", strName);
}

// Given an existing group, the dialog shows the name as fixed text and hides the edit. The check
// for a name already in use must leave out the group being edited, or a plain OK would be refused.
TEST_F(TitleGroupDlgTest, EditedGroupShowsItsNameAndKeepsIt)
{
    CTitleGroupItem* pGroup = AddTitleGroup("行情", {1});
    Run(pGroup,
        [&](CTitleGroupDlg& dlg)
        {
            EXPECT_EQ("修改抬头组合", Caption(&dlg));
            EXPECT_FALSE(IsShown(&dlg, IDC_GRP_NAME_EDIT));
            EXPECT_TRUE(IsShown(&dlg, IDC_GRP_NAME_SHOWN));
            EXPECT_EQ("行情", Text(&dlg, IDC_GRP_NAME_SHOWN));
            // The group's own name is no refusal.
            Click(&dlg, IDOK);
            EXPECT_STREQ("行情", dlg.m_strName);
            return IDOK;
        });
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(TitleGroupDlgTest, NewGroupNeedsAFreshName)
{
    AddTitleGroup("行情", {1});
    CString strName;
    CWordArray aIds;
    // NULL makes it a new group. The worker calls OK three times on the same dialog. The first two
    // are refused, which shows in the boxes, since the worker alone decides DoModal's result.
    INT_PTR nResult = Run(NULL,
                          [&](CTitleGroupDlg& dlg)
                          {
                              EXPECT_EQ("新设抬头组合", Caption(&dlg));
                              EXPECT_TRUE(IsShown(&dlg, IDC_GRP_NAME_EDIT));
                              EXPECT_FALSE(IsShown(&dlg, IDC_GRP_NAME_SHOWN));
                              EXPECT_EQ("组合名称[&N]:", Text(&dlg, IDC_GRP_TITLE_LABEL));
                              EXPECT_EQ(0, dlg.m_lbChosen.GetCount());
                              EXPECT_EQ(8, dlg.m_lbSource.GetCount());
                              dlg.OnOK();
                              EXPECT_EQ(std::vector<std::string>({"请输入抬头组合的名称!"}), TakeBoxes());
                              // After the refusal the focus goes to the field that needs the
                              // input.
                              EXPECT_EQ(dlg.GetDlgItem(IDC_GRP_NAME_EDIT)->m_hWnd, ::GetFocus());
                              dlg.SetDlgItemText(IDC_GRP_NAME_EDIT, "行情");
                              dlg.OnOK();
                              // The same name in other letters is the same group.
                              EXPECT_EQ(std::vector<std::string>({"该抬头组合已经存在, 请换一个名称!"}), TakeBoxes());
                              dlg.SetDlgItemText(IDC_GRP_NAME_EDIT, "我的");
                              // The order in which rows are selected does not count. H is selected
                              // before A, yet the ids come out as 1, 8, in the order of the source
                              // list.
                              SelectItems(dlg.m_lbSource, {7, 0});
                              Click(&dlg, IDC_GRP_ADD);
                              dlg.OnOK();
                              dlg.GetResult(strName, aIds);
                              return IDOK;
                          });
    EXPECT_EQ(IDOK, nResult);
    EXPECT_STREQ("我的", strName);
    EXPECT_EQ(std::vector<int>({1, 8}), Words(aIds));
}

TEST_F(TitleGroupDlgTest, NameEditTakesPrintableTextWithoutALeadingSpace)
{
    Run(NULL,
        [&](CTitleGroupDlg& dlg)
        {
            EXPECT_EQ(7, dlg.m_edName.GetMode());
            CWnd* pEdit = dlg.GetDlgItem(IDC_GRP_NAME_EDIT);
            // Each character is sent as WM_CHAR so that it passes the edit's own input handling;
            // setting the whole text at once would send no WM_CHAR.
            for (char ch : std::string("a1 -"))
                pEdit->SendMessage(WM_CHAR, (BYTE)ch, 0);
            // The space is dropped even here, where two characters stand before it.
            EXPECT_EQ("a1-", Text(&dlg, IDC_GRP_NAME_EDIT));
            // Cancelled, because the name was typed only to see which characters arrive.
            return IDCANCEL;
        });
}

// ---- The custom index dialog ----

class IndexCodeDlgTest : public GroupDialogFixture
{
protected:
    void SetUp() override
    {
        GroupDialogFixture::SetUp();
        LoadSmallMarket();
    }
    std::string Key(int n)
    {
        CString strKey;
        strKey.Format("O%d", n);
        return (LPCTSTR)Gf_ReadUserString("IndexCode", strKey, "<none>");
    }
    // Values have the form code, comma, exchange, as in "AU01,1". Keys are written before Run,
    // since the dialog fills its chosen list from them when it opens.
    void WriteKey(int n, const char* pszValue)
    {
        CString strKey;
        strKey.Format("O%d", n);
        Gf_WriteUserString("IndexCode", strKey, pszValue);
    }
    INT_PTR Run(std::function<INT_PTR(CIndexCodeDlg&)> work)
    {
        CIndexCodeDlg dlg;
        m_workers.push_back([&](CDialog* pDialog, UINT) { return work(*static_cast<CIndexCodeDlg*>(pDialog)); });
        return dlg.DoModal();
    }
};

// Of the four keys, the second names unknown goods and the third is empty. Both are passed over
// without leaving a gap, so O1 and O4 become rows 0 and 1.
TEST_F(IndexCodeDlgTest, OpensOnTheKeysAndTheFirstExchange)
{
    WriteKey(1, "AU01,1");
    WriteKey(2, "NONE,1");
    WriteKey(3, "");
    WriteKey(4, "999999,12");
    Run(
        [&](CIndexCodeDlg& dlg)
        {
            EXPECT_EQ("自定义设置", Caption(&dlg));
            // Exchanges by name: "上海期货" before "上海证券" in GBK order.
            EXPECT_EQ(2, dlg.m_cbExchange.GetCount());
            // The code array runs parallel to the combo box, so index 0 belongs to the first
            // exchange shown.
            EXPECT_EQ(1, dlg.m_aExchangeCodes[0]);
            // The code is padded to ten characters before the name: "AU01" gets six spaces and
            // "999999" gets four.
            EXPECT_EQ(std::vector<std::string>({"AU01      沪金", "999999    上证指数"}), Entries(dlg.m_lbChosen));
            // The first exchange's goods in the goods manager's order.
            EXPECT_EQ(std::vector<std::string>(
                          {"CU01      沪铜", "AL01      沪铝", "ZN01      沪锌", "AU01      沪金", "AG01      沪银"}),
                      Entries(dlg.m_lbSource));
            dlg.m_cbExchange.SetCurSel(1);
            // SetCurSel does not notify the dialog, so the source list would keep the old
            // exchange's goods without this.
            Notify(&dlg, IDC_GRP_INDEX_EXCHANGE, CBN_SELCHANGE);
            // Another exchange: sorted.
            EXPECT_EQ(std::vector<std::string>({"600000    浦发银行", "999999    上证指数"}), Entries(dlg.m_lbSource));
            return IDCANCEL;
        });
}

// Four goods are chosen and two more are selected, which would make six. Adding is refused as a
// whole: not even the one that would still fit goes in. Taking the boxes after each step ties each
// message to the action that caused it.
TEST_F(IndexCodeDlgTest, NeverMoreThanFive)
{
    WriteKey(1, "CU01,1");
    WriteKey(2, "AL01,1");
    WriteKey(3, "ZN01,1");
    WriteKey(4, "AU01,1");
    Run(
        [&](CIndexCodeDlg& dlg)
        {
            EXPECT_EQ(4, dlg.m_lbChosen.GetCount());
            dlg.m_cbExchange.SetCurSel(1);
            Notify(&dlg, IDC_GRP_INDEX_EXCHANGE, CBN_SELCHANGE);
            SelectItems(dlg.m_lbSource, {0, 1});
            // Selecting too many already warns, with a different text from the one the add
            // commands give.
            Notify(&dlg, IDC_GRP_SOURCE, LBN_SELCHANGE);
            EXPECT_EQ(std::vector<std::string>({"所选的商品已超过五个,不能再添加了!"}), TakeBoxes());
            Click(&dlg, IDC_GRP_ADD);
            EXPECT_EQ(std::vector<std::string>({"所选的商品不能超过五个!"}), TakeBoxes());
            Notify(&dlg, IDC_GRP_SOURCE, LBN_DBLCLK);
            EXPECT_EQ(std::vector<std::string>({"所选的商品不能超过五个!"}), TakeBoxes());
            Click(&dlg, IDC_GRP_ADD_ALL);
            EXPECT_EQ(std::vector<std::string>({"所选的商品不能超过五个!"}), TakeBoxes());
            // Still four after the button, the double click and add all.
            EXPECT_EQ(4, dlg.m_lbChosen.GetCount());
            // One more is allowed.
            SelectItems(dlg.m_lbSource, {1});
            // Four chosen and one selected make exactly five, so neither the selection nor the add
            // brings up a box.
            Notify(&dlg, IDC_GRP_SOURCE, LBN_SELCHANGE);
            Click(&dlg, IDC_GRP_ADD);
            EXPECT_TRUE(TakeBoxes().empty());
            EXPECT_EQ(5, dlg.m_lbChosen.GetCount());
            return IDCANCEL;
        });
}

// CU01 is removed from three goods and 999999 is added at the end, which leaves AL01, ZN01,
// 999999. They are written to O1 to O3 in list order, so the others move up one key.
TEST_F(IndexCodeDlgTest, OkWritesTheKeysAndEmptiesTheRest)
{
    WriteKey(1, "CU01,1");
    WriteKey(2, "AL01,1");
    WriteKey(3, "ZN01,1");
    Run(
        [&](CIndexCodeDlg& dlg)
        {
            SelectItems(dlg.m_lbChosen, {0});
            Click(&dlg, IDC_GRP_REMOVE);
            dlg.m_cbExchange.SetCurSel(1);
            Notify(&dlg, IDC_GRP_INDEX_EXCHANGE, CBN_SELCHANGE);
            SelectItems(dlg.m_lbSource, {1});
            // With no chosen row selected, the new goods go to the end and not before a row.
            SelectItems(dlg.m_lbChosen, {});
            Click(&dlg, IDC_GRP_ADD);
            Click(&dlg, IDOK);
            return IDOK;
        });
    EXPECT_EQ("AL01,1", Key(1));
    EXPECT_EQ("ZN01,1", Key(2));
    EXPECT_EQ("999999,12", Key(3));
    EXPECT_EQ("", Key(4));
    EXPECT_EQ("", Key(5));
}

// The edits change only the dialog's lists, and the keys wait for OK. The keys are read while the
// dialog is still open, to show that no edit writes early, and again after cancel.
TEST_F(IndexCodeDlgTest, CancelAfterRemoveAndClearKeepsTheKeys)
{
    WriteKey(1, "CU01,1");
    WriteKey(2, "AL01,1");
    Run(
        [&](CIndexCodeDlg& dlg)
        {
            SelectItems(dlg.m_lbChosen, {1});
            Click(&dlg, IDC_GRP_REMOVE);
            // AL01 has left the list, but its key is untouched.
            EXPECT_EQ("AL01,1", Key(2));
            Click(&dlg, IDC_GRP_CLEAR);
            EXPECT_EQ("CU01,1", Key(1));
            EXPECT_EQ(0, dlg.m_lbChosen.GetCount());
            return IDCANCEL;
        });
    EXPECT_EQ("CU01,1", Key(1));
    EXPECT_EQ("AL01,1", Key(2));
}
} // namespace
