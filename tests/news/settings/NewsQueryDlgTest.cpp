// The news query builder: code.dat's category tree and drill-down, the item
// codes, editing the expression, the simple and advanced states, saving and
// deleting saved queries (names-box positions and field limits), instant mode
// and closing.
#include "NewsSettingsSupport.h"

#include "GoodsMainInfo.h"
#include "GoodsManager.h"
#include "NewsCodeText.h"
#include "NewsIds.h"
#include "NewsQueryDlg.h"
#include "QuoteIds.h"
#include "SafeFile.h"
#include "ShellIds.h"
#include "Ulvestra.h"

#include <algorithm>
#include <map>

using namespace newstest;

namespace
{
// A code.dat line of 45 bytes: the name, blanks, the code in the last three.
std::string Item(const std::string& strName, const std::string& strCode)
{
    // The code is padded on the left to three characters, so "CU" becomes " CU" and "1" becomes "
    // 1". A name may take at most 42 bytes: the blank count is unsigned and would wrap below zero
    // for a longer one.
    std::string code = strCode;
    while (code.size() < 3)
        code = " " + code;
    return strName + std::string(45 - strName.size() - 3, ' ') + code;
}

// Ends the last line with CR LF too, so the text has the same line form as the shipped file, where
// a test below requires the ending on every line.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\r\n";
    return s;
}

// A copy of a tree item and what hangs below it. The tests compare it after the modal run, when
// the tree control no longer exists.
struct TreeNode
{
    std::string strText;
    // The number the dialog stores with the item: 0 and 9 for the two roots, n for category n, and
    // 10 * n + m for sub-category m, so 62 is the second sub-category of category 6.
    int nData;
    std::vector<TreeNode> children;
};

// Copies hFirst and its following siblings in display order, going down into the children by
// recursion. NULL gives an empty vector, which ends the recursion at a leaf and also stands for an
// empty tree.
std::vector<TreeNode> ReadTree(CTreeCtrl& tree, HTREEITEM hFirst)
{
    std::vector<TreeNode> nodes;
    for (HTREEITEM h = hFirst; h != NULL; h = tree.GetNextSiblingItem(h))
        nodes.push_back(TreeNode{(LPCTSTR)tree.GetItemText(h), (int)tree.GetItemData(h),
                                 ReadTree(tree, tree.GetChildItem(h))});
    return nodes;
}

// Depth-first search by item data, parent before children, returning the first match or NULL.
// Callers start from the root item, and since its siblings are walked as well, the second root
// (data 9) can be found too.
HTREEITEM FindNode(CTreeCtrl& tree, HTREEITEM hFirst, int nData)
{
    for (HTREEITEM h = hFirst; h != NULL; h = tree.GetNextSiblingItem(h))
    {
        if ((int)tree.GetItemData(h) == nData)
            return h;
        if (HTREEITEM hChild = FindNode(tree, tree.GetChildItem(h), nData))
            return hChild;
    }
    return NULL;
}

// Copies the list box lines with their padding, so expected values must be full 45-byte lines and
// not bare names.
std::vector<std::string> ListLines(CListBox& list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.GetCount(); i++)
    {
        CString str;
        list.GetText(i, str);
        lines.push_back((LPCTSTR)str);
    }
    return lines;
}

// BM_CLICK is sent, not posted, so the dialog's handler has finished when this returns. A failed
// assertion here leaves just this helper; the calling test goes on.
void Click(CDialog* pDialog, UINT nID)
{
    CWnd* pButton = pDialog->GetDlgItem(nID);
    ASSERT_NE(pButton, nullptr);
    ::SendMessageA(pButton->GetSafeHwnd(), BM_CLICK, 0, 0);
}

bool IsEnabled(CDialog* pDialog, UINT nID)
{
    return ::IsWindowEnabled(pDialog->GetDlgItem(nID)->GetSafeHwnd()) != FALSE;
}

// The control's own visibility (the dialog itself is not shown while the seam works it).
bool IsVisible(CDialog* pDialog, UINT nID)
{
    // IsWindowVisible would also need the parent dialog to be visible, so the control's own style
    // bit is read.
    return (::GetWindowLongA(pDialog->GetDlgItem(nID)->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
}

std::string TextOf(CWnd* pWnd)
{
    CString str;
    pWnd->GetWindowText(str);
    return (LPCTSTR)str;
}

// Runs the real dialog against a code.dat that the test writes to the config path. m_answer steps
// in when a modal dialog would run, and m_recorder keeps the message boxes for checking.
class NewsQueryDlgTest : public NewsSettingsFixture
{
protected:
    std::string ShippedCodeFile() const
    {
        // Reads from the program folder, not from the config path the dialog uses. A test that
        // wants the dialog to see the shipped file must write this text with WriteCodeFile first.
        return testsupport::ReadWholeFile(testsupport::LanguageScope::ProgramFolder() + "Data\\News\\Config\\code.dat");
    }
    // Call this before RunBuilder, which creates the dialog. The assertion returns from this
    // helper alone, so a failed write is reported but does not stop the test.
    void WriteCodeFile(const std::string& text) { ASSERT_TRUE(testsupport::WriteWholeFile(ConfigPath("code.dat"), text)); }

    // Runs the builder with the test's steps inside its modal run; the result of DoModal.
    INT_PTR RunBuilder(int nMode, CNewsPane* pPane, const std::function<void(CNewsQueryDlg&)>& steps)
    {
        // The answer is called with the dialog that is about to run modally. FALSE means it was
        // not handled here; TRUE means *pnResult stands as the result of the run.
        m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) {
            CNewsQueryDlg* pBuilder = dynamic_cast<CNewsQueryDlg*>(pDialog);
            if (pBuilder == nullptr)
                return FALSE;
            // An ASSERT that fails inside the steps returns from the steps alone. The dialog is
            // still closed below, and the test carries on with whatever the steps had captured by
            // then.
            steps(*pBuilder);
            // Closed as the user closes it.
            pBuilder->SendMessage(WM_COMMAND, IDCANCEL);
            *pnResult = IDCANCEL;
            return TRUE;
        };
        CNewsQueryDlg dlg(&m_host);
        // Pane and mode have to be set before DoModal, as they decide how the dialog starts: 0 is
        // a new query, 1 edits the saved ones, 2 is the instant query run in the pane.
        dlg.m_pPane = pPane;
        dlg.m_nMode = nMode;
        const INT_PTR nResult = dlg.DoModal();
        // The answer holds references to this call's parameters, so it must not outlive the call.
        m_answer = nullptr;
        return nResult;
    }
};

// Categories 1-5 with items; 6 and on with sub-categories.
std::string CodeFile(int nCategories)
{
    // The categories differ on purpose: 1 has three items, one of them with a leading blank in its
    // name and a three-letter code, and 2 to 5 have one each. A list filled from the wrong
    // category therefore shows.
    std::vector<std::string> lines = {"1.类一", Item("甲", "AA"), Item("乙", "BB"), Item(" 全部", "ALL"),
                                      "2.类二", Item("丙", "CC"),   "3.类三",          Item("丁", "DD"),
                                      "4.类四", Item("戊", "EE"),   "5.类五",          Item("己", "FF")};
    for (int n = 6; n <= nCategories; n++)
    {
        lines.push_back(std::to_string(n) + ".类" + std::to_string(n));
        lines.push_back(std::to_string(n) + ".1子一");
        // The category number is part of the code, so G6 and H6 belong to category 6 and G7 and H7
        // to category 7. Lists of equal sub-categories can be told apart by it.
        lines.push_back(Item("庚", "G" + std::to_string(n)));
        lines.push_back(std::to_string(n) + ".2子二");
        lines.push_back(Item("辛", "H" + std::to_string(n)));
    }
    return Lines(lines);
}
} // namespace

TEST_F(NewsQueryDlgTest, ItemCodesAreTheLastThreeOrTwoCharacters)
{
    // The code is the last three characters, less the first of them if it is a blank. Just one
    // blank goes: "  1" gives " 1", not "1". A line of exactly three characters is its own code,
    // and a shorter one has none.
    struct Case
    {
        const char* pszLine;
        const char* pszCode;
    } cases[] = {
        {"铜                                         CU", "CU"}, {"交易所消息                               JYS", "JYS"},
        {"新华社                                      1", " 1"}, {"xA1", "xA1"}, {"ab", ""}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Gf_GetNewsItemCode(c.pszLine), c.pszCode) << c.pszLine;
}

TEST_F(NewsQueryDlgTest, TreeHasTheFileCategoriesAndSubCategories)
{
    // The highest category in the file sets m_nMaxLevel: a file with categories 1 to 7 gives 7.
    struct Case
    {
        int nCategories;
        int nMaxLevel;
    } cases[] = {{6, 6}, {7, 7}, {8, 8}};
    for (const Case& c : cases)
    {
        WriteCodeFile(CodeFile(c.nCategories));
        // Filled inside the steps and checked after them, because the controls are gone once
        // DoModal returns.
        std::vector<TreeNode> tree;
        int nMaxLevel = 0;
        RunBuilder(1, nullptr, [&](CNewsQueryDlg& dlg) {
            tree = ReadTree(dlg.m_Tree, dlg.m_Tree.GetRootItem());
            nMaxLevel = dlg.m_nMaxLevel;
        });
        EXPECT_EQ(nMaxLevel, c.nMaxLevel);
        // An assertion, not an expectation, since the lines below index both roots.
        ASSERT_EQ(tree.size(), 2u) << c.nCategories;
        EXPECT_EQ(tree[0].strText, "新闻类别");
        EXPECT_EQ(tree[0].nData, 0);
        EXPECT_EQ(tree[1].strText, "新闻来源");
        EXPECT_EQ(tree[1].nData, 9);
        ASSERT_EQ(tree[0].children.size(), (size_t)c.nCategories);
        EXPECT_EQ(tree[0].children[0].strText, "类一");
        EXPECT_EQ(tree[0].children[4].strText, "类五");
        EXPECT_TRUE(tree[0].children[4].children.empty());
        for (int n = 6; n <= c.nCategories; n++)
        {
            // Categories count from 1 and the vector from 0, so category 6 is children[5]. Its two
            // sub-categories carry 61 and 62.
            const TreeNode& node = tree[0].children[(size_t)n - 1];
            EXPECT_EQ(node.nData, n);
            ASSERT_EQ(node.children.size(), 2u);
            EXPECT_EQ(node.children[0].strText, "子一");
            EXPECT_EQ(node.children[0].nData, 10 * n + 1);
            EXPECT_EQ(node.children[1].nData, 10 * n + 2);
        }
    }
    // A missing category stops the tree there, without the second root.
    WriteCodeFile(Lines({"1.类一", Item("甲", "AA"), "2.类二", Item("丙", "CC"), "4.类四", Item("戊", "EE")}));
    std::vector<TreeNode> tree;
    RunBuilder(1, nullptr, [&](CNewsQueryDlg& dlg) { tree = ReadTree(dlg.m_Tree, dlg.m_Tree.GetRootItem()); });
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0].children.size(), 2u);
}

TEST_F(NewsQueryDlgTest, TreeSelectionListsTheItemsOfCategoryAndSubCategory)
{
    WriteCodeFile(CodeFile(7));
    std::map<int, std::vector<std::string>> lists;
    RunBuilder(1, nullptr, [&](CNewsQueryDlg& dlg) {
        // The tree is disabled in the simple state, so the dialog is switched to advanced before
        // items are picked.
        Click(&dlg, IDC_NQB_ADVANCED);
        // One dialog goes through all these nodes in turn. Since lists[2] must hold the CC line
        // alone, each selection has to replace the former list and not add to it.
        for (int d : {1, 2, 5, 6, 61, 62, 72, 9})
        {
            HTREEITEM h = FindNode(dlg.m_Tree, dlg.m_Tree.GetRootItem(), d);
            ASSERT_NE(h, nullptr) << d;
            dlg.m_Tree.SelectItem(h);
            lists[d] = ListLines(dlg.m_ItemList);
        }
    });
    EXPECT_EQ(lists[1], (std::vector<std::string>{Item("甲", "AA"), Item("乙", "BB"), Item(" 全部", "ALL")}));
    EXPECT_EQ(lists[2], (std::vector<std::string>{Item("丙", "CC")}));
    EXPECT_EQ(lists[5], (std::vector<std::string>{Item("己", "FF")}));
    // Category 6 has no items directly below it; they stand under 61 and 62, so selecting the
    // category itself lists nothing.
    EXPECT_TRUE(lists[6].empty());
    EXPECT_EQ(lists[61], (std::vector<std::string>{Item("庚", "G6")}));
    EXPECT_EQ(lists[62], (std::vector<std::string>{Item("辛", "H6")}));
    EXPECT_EQ(lists[72], (std::vector<std::string>{Item("辛", "H7")}));
    EXPECT_TRUE(lists[9].empty()); // no news sources without the manager
}

TEST_F(NewsQueryDlgTest, DrillDownThroughTheLevelsOfTheShippedFile)
{
    const std::string strShipped = ShippedCodeFile();
    ASSERT_FALSE(strShipped.empty());
    WriteCodeFile(strShipped);
    std::vector<std::vector<std::string>> levels;
    std::vector<int> reached;
    RunBuilder(1, nullptr, [&](CNewsQueryDlg& dlg) {
        Click(&dlg, IDC_NQB_ADVANCED);
        // Leaving level 1 needs a chosen line.
        Click(&dlg, IDC_NQB_LEVEL_DOWN);
        EXPECT_EQ(dlg.m_nLevel, 1);
        ASSERT_FALSE(m_recorder.m_boxes.empty());
        EXPECT_STREQ(m_recorder.m_boxes.back().m_strText, "先选中当前类!");
        // Category 1 lists the first level; its first line is chosen.
        dlg.m_Tree.SelectItem(FindNode(dlg.m_Tree, dlg.m_Tree.GetRootItem(), 1));
        dlg.m_ItemList.SetCurSel(0);
        // Seven clicks lead from level 1 to level 8. The list seen at level L is stored in
        // levels[L - 2], so level 2 is levels[0] and level 8 is levels[6].
        for (int i = 0; i < 7; i++)
        {
            Click(&dlg, IDC_NQB_LEVEL_DOWN);
            reached.push_back(dlg.m_nLevel);
            levels.push_back(ListLines(dlg.m_ItemList));
            if (i == 0)
            {
                EXPECT_TRUE(IsEnabled(&dlg, IDC_NQB_LEVEL_UP));
            }
            // Filling the list for the new level calls for a fresh choice, so the first line is
            // picked before the next click. After the last round this also makes the extra click
            // below fail for depth and not for want of a choice.
            dlg.m_ItemList.SetCurSel(0);
        }
        // Level 8 is the deepest.
        Click(&dlg, IDC_NQB_LEVEL_DOWN);
        EXPECT_EQ(dlg.m_nLevel, 8);
        // List index 0 is kept as choice 1: the choices count from 1.
        EXPECT_EQ(dlg.m_nChoice1, 1);
        EXPECT_EQ(dlg.m_nChoice5, 1);
        EXPECT_EQ(dlg.m_nChoice6, 1);
        EXPECT_EQ(dlg.m_nChoice7, 1);
        // Back up: each level shows its section again.
        for (int nLevel = 7; nLevel >= 2; nLevel--)
        {
            Click(&dlg, IDC_NQB_LEVEL_UP);
            EXPECT_EQ(dlg.m_nLevel, nLevel);
            // Going up must rebuild the same section from the remembered choices. Level 7, for
            // example, is compared with levels[5], which was recorded on the way down.
            EXPECT_EQ(ListLines(dlg.m_ItemList), levels[(size_t)nLevel - 2]) << nLevel;
            EXPECT_TRUE(IsEnabled(&dlg, IDC_NQB_LEVEL_DOWN));
        }
        Click(&dlg, IDC_NQB_LEVEL_UP);
        EXPECT_EQ(dlg.m_nLevel, 1);
        EXPECT_FALSE(IsEnabled(&dlg, IDC_NQB_LEVEL_UP));
        EXPECT_EQ(dlg.m_ItemList.GetCount(), 4); // the first level's section

        // The third line of level 1 has a level 5 but no level 6: level down stops and is disabled.
        dlg.m_ItemList.SetCurSel(2);
        for (int i = 0; i < 4; i++)
            Click(&dlg, IDC_NQB_LEVEL_DOWN);
        EXPECT_EQ(dlg.m_nLevel, 5);
        const std::vector<std::string> level5 = ListLines(dlg.m_ItemList);
        dlg.m_ItemList.SetCurSel(0);
        Click(&dlg, IDC_NQB_LEVEL_DOWN);
        EXPECT_EQ(dlg.m_nLevel, 5);
        // A step down that finds no section must change neither the level nor the list. Disabling
        // the button is its one visible effect.
        EXPECT_EQ(ListLines(dlg.m_ItemList), level5);
        EXPECT_FALSE(IsEnabled(&dlg, IDC_NQB_LEVEL_DOWN));
    });
    EXPECT_EQ(reached, (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(levels.size(), 7u);
    for (const auto& level : levels)
        EXPECT_FALSE(level.empty());
    // Level 2 is the section "2.", level 6 the section of the first choices.
    EXPECT_EQ(Gf_GetNewsItemCode(levels[0][0].c_str()), CString("GN"));
    EXPECT_EQ(Gf_GetNewsItemCode(levels[4][0].c_str()), CString("CU"));
}

TEST_F(NewsQueryDlgTest, EditingTheExpressionAndTheTwoStates)
{
    WriteCodeFile(CodeFile(6));
    RunBuilder(0, nullptr, [&](CNewsQueryDlg& dlg) {
        CWnd* pEdit = dlg.GetDlgItem(IDC_NQB_EXPRESSION);
        // No saved query: the new-query state, simple.
        EXPECT_EQ(dlg.m_nMode, 0);
        EXPECT_EQ(TextOf(pEdit), "ALL");
        EXPECT_FALSE(IsEnabled(&dlg, IDC_NQB_EXPRESSION));
        EXPECT_FALSE(IsEnabled(&dlg, IDC_NQB_TREE));
        EXPECT_FALSE(IsEnabled(&dlg, IDC_NQB_AND));
        EXPECT_FALSE(IsVisible(&dlg, IDC_NQB_ITEMS));
        EXPECT_TRUE(IsEnabled(&dlg, IDOK));

        Click(&dlg, IDC_NQB_ADVANCED);
        EXPECT_EQ(TextOf(pEdit), "");
        EXPECT_TRUE(IsEnabled(&dlg, IDC_NQB_EXPRESSION));
        EXPECT_TRUE(IsVisible(&dlg, IDC_NQB_ITEMS));
        EXPECT_FALSE(IsEnabled(&dlg, IDC_NQB_LEVEL_UP));
        EXPECT_TRUE(IsEnabled(&dlg, IDC_NQB_LEVEL_DOWN));

        // A word in the middle replaced by AND: the spaces round it stay.
        pEdit->SetWindowText("GN QH CU");
        // The dialog keeps the expression in this member as well as in the edit control. The test
        // sets both, so the insertion starts from the same text in either.
        dlg.m_strExpr = "GN QH CU";
        ::SendMessageA(pEdit->GetSafeHwnd(), EM_SETSEL, 3, 5);
        Click(&dlg, IDC_NQB_AND);
        // Characters 3 to 5, "QH", are replaced by " AND ". The blanks on both sides stay, which
        // gives two blanks before and after the word and a length of 11.
        EXPECT_EQ(std::string(dlg.m_strExpr), "GN  AND  CU");
        EXPECT_EQ(TextOf(pEdit), "GN  AND  CU");
        // EM_GETSEL packs the start into the low word and the end into the high word. Equal values
        // mean a bare caret, here behind the inserted text: 3 + 5 = 8.
        DWORD dwSel = (DWORD)::SendMessageA(pEdit->GetSafeHwnd(), EM_GETSEL, 0, 0);
        EXPECT_EQ(LOWORD(dwSel), 8);
        EXPECT_EQ(HIWORD(dwSel), 8);
        // Without a selection at the end: appended.
        ::SendMessageA(pEdit->GetSafeHwnd(), EM_SETSEL, 11, 11);
        Click(&dlg, IDC_NQB_OR);
        ::SendMessageA(pEdit->GetSafeHwnd(), EM_SETSEL, 15, 15);
        Click(&dlg, IDC_NQB_NOT);
        // " OR " goes in at 11 and makes the length 15; " NOT " goes in at 15 and makes it 20. The
        // blank that ends one and the blank that starts the other both stay.
        EXPECT_EQ(std::string(dlg.m_strExpr), "GN  AND  CU OR  NOT ");
        // The selected item's code.
        dlg.m_Tree.SelectItem(FindNode(dlg.m_Tree, dlg.m_Tree.GetRootItem(), 2));
        const int nBefore = (int)TextOf(pEdit).size();
        ::SendMessageA(pEdit->GetSafeHwnd(), EM_SETSEL, nBefore, nBefore);
        // With no line selected Insert must leave the text alone. The caret is then set to the end
        // again before the insertion that does count.
        dlg.m_ItemList.SetCurSel(-1);
        Click(&dlg, IDC_NQB_INSERT);
        EXPECT_EQ(TextOf(pEdit), "GN  AND  CU OR  NOT ");
        dlg.m_ItemList.SetCurSel(0);
        ::SendMessageA(pEdit->GetSafeHwnd(), EM_SETSEL, nBefore, nBefore);
        Click(&dlg, IDC_NQB_INSERT);
        EXPECT_EQ(TextOf(pEdit), "GN  AND  CU OR  NOT CC");
        EXPECT_EQ(std::string(dlg.m_strExpr), "GN  AND  CU OR  NOT CC");

        // Typing: letters and spaces pass, other characters do not.
        ::SendMessageA(pEdit->GetSafeHwnd(), EM_SETSEL, 0, -1);
        ::SendMessageA(pEdit->GetSafeHwnd(), WM_CHAR, 'a', 0);
        ::SendMessageA(pEdit->GetSafeHwnd(), WM_CHAR, ' ', 0);
        ::SendMessageA(pEdit->GetSafeHwnd(), WM_CHAR, '%', 0);
        ::SendMessageA(pEdit->GetSafeHwnd(), WM_CHAR, 'b', 0);
        // The whole text was selected first, so 'a' replaces it. Then the blank and 'b' are added
        // and '%' is dropped.
        EXPECT_EQ(TextOf(pEdit), "a b");

        // Advanced again empties it; simple gives ALL.
        Click(&dlg, IDC_NQB_ADVANCED);
        // Pressing Advanced while already in the advanced state still clears the expression, so
        // the typed text is lost.
        EXPECT_EQ(TextOf(pEdit), "");
        Click(&dlg, IDC_NQB_SIMPLE);
        EXPECT_EQ(TextOf(pEdit), "ALL");
        EXPECT_FALSE(IsVisible(&dlg, IDC_NQB_ITEMS));
    });
}

TEST_F(NewsQueryDlgTest, SavingChecksAndNamesBoxPositionsMapToQueries)
{
    WriteCodeFile(CodeFile(6));
    // The arguments are name, expression, keyword and code. The unnamed query sits in the middle
    // so that box positions and query indexes differ after it.
    g_NewsQueries.Add(new CQuery("甲", "AA", "", ""));
    g_NewsQueries.Add(new CQuery("", "BB", "无名", ""));
    g_NewsQueries.Add(new CQuery("丙", "ALL", "关键", "600000"));
    RunBuilder(1, nullptr, [&](CNewsQueryDlg& dlg) {
        CWnd* pEdit = dlg.GetDlgItem(IDC_NQB_EXPRESSION);
        // The unnamed query is not listed: positions 0 and 1 are queries 0 and 2.
        ASSERT_EQ(dlg.m_NameBox.GetCount(), 2);
        EXPECT_EQ(dlg.m_nEditIndex, 0);
        EXPECT_EQ(TextOf(pEdit), "AA");
        // The expression picks the state when a query is shown: "AA" opens as advanced, while
        // "ALL" below opens as simple.
        EXPECT_EQ(dlg.m_bAdvanced, 1);
        dlg.m_NameBox.SetCurSel(1);
        // SetCurSel does not send CBN_SELCHANGE, so the test sends it for the dialog to load the
        // chosen query.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NQB_NAMES, CBN_SELCHANGE), (LPARAM)dlg.m_NameBox.GetSafeHwnd());
        EXPECT_EQ(dlg.m_nEditIndex, 2);
        EXPECT_EQ(TextOf(pEdit), "ALL");
        EXPECT_EQ(dlg.m_bSimple, 1);
        EXPECT_EQ(TextOf(dlg.GetDlgItem(IDC_NQB_KEYWORD)), "关键");
        EXPECT_EQ(TextOf(&dlg.m_CodeBox), "600000");

        // Saved under its own name: query 2 changes, query 1 does not.
        dlg.SetDlgItemText(IDC_NQB_KEYWORD, "新关键");
        dlg.m_CodeBox.SetWindowText("");
        // The check for a name in use must leave out the query being edited, or saving 丙 under its
        // own name would be refused.
        Click(&dlg, IDOK);
        EXPECT_STREQ(Gf_GetNewsQuery(2)->m_szKeyword, "新关键");
        EXPECT_STREQ(Gf_GetNewsQuery(1)->m_szKeyword, "无名");
        EXPECT_STREQ(Gf_GetNewsQuery(2)->m_szName, "丙");

        // Another query's name is refused.
        dlg.m_NameBox.SetWindowText("甲");
        const size_t nBoxes = m_recorder.m_boxes.size();
        Click(&dlg, IDOK);
        ASSERT_EQ(m_recorder.m_boxes.size(), nBoxes + 1);
        EXPECT_STREQ(m_recorder.m_boxes.back().m_strText, "查询名称已经存在，请换另外一个名称!");
        EXPECT_STREQ(Gf_GetNewsQuery(2)->m_szName, "丙");

        // An empty name, an empty expression.
        dlg.m_NameBox.SetWindowText("");
        Click(&dlg, IDOK);
        EXPECT_STREQ(m_recorder.m_boxes.back().m_strText, "请输入查询名称");
        // Advanced empties the expression, and 丁 is neither empty nor in use. The save therefore
        // gets past the name checks and stops at the expression.
        Click(&dlg, IDC_NQB_ADVANCED);
        dlg.m_NameBox.SetWindowText("丁");
        Click(&dlg, IDOK);
        CString strEmpty;
        strEmpty.LoadString(IDS_NEWS_EMPTY_EXPRESSION);
        EXPECT_STREQ(m_recorder.m_boxes.back().m_strText, strEmpty);
        EXPECT_EQ(g_NewsQueries.GetSize(), 3);

        // A new query with over-long fields: each cut at a character boundary within its room.
        Click(&dlg, IDC_NQB_NEW);
        // A new query has no index until it is saved; the save below then appends it as query 3.
        EXPECT_EQ(dlg.m_nEditIndex, -1);
        // A new query starts in the simple state with ALL, so it is switched to advanced before
        // the expression is filled.
        Click(&dlg, IDC_NQB_ADVANCED);
        std::string strName;
        for (int i = 0; i < 25; i++)
            strName += "长";
        dlg.m_NameBox.SetWindowText(strName.c_str());
        pEdit->SetWindowText(std::string(80, 'A').c_str());
        std::string strKeyword;
        for (int i = 0; i < 40; i++)
            strKeyword += "词";
        dlg.SetDlgItemText(IDC_NQB_KEYWORD, strKeyword.c_str());
        dlg.m_CodeBox.SetWindowText("1234567890AB");
        Click(&dlg, IDOK);
        ASSERT_EQ(g_NewsQueries.GetSize(), 4);
        CQuery* pNew = Gf_GetNewsQuery(3);
        // The expected lengths show the room: the name is cut to 18 bytes, the expression from 80
        // to 79 and the code from 12 to 9. The keyword stops at 78 and not 79, because byte 79
        // would be part of a character that does not fit whole.
        EXPECT_EQ(std::string(pNew->m_szName), strName.substr(0, 18));
        EXPECT_EQ(std::string(pNew->m_szExpression), std::string(79, 'A'));
        EXPECT_EQ(std::string(pNew->m_szKeyword), strKeyword.substr(0, 78));
        EXPECT_EQ(std::string(pNew->m_szCode), "123456789");
        // The unknown code was told (string 33) and kept as typed.
        CString strNoGoods;
        strNoGoods.LoadString(IDS_QUOTE_NO_GOODS);
        EXPECT_STREQ(m_recorder.m_boxes.back().m_strText, strNoGoods);
        EXPECT_EQ(m_recorder.m_boxes.back().m_nType & MB_ICONMASK, (UINT)MB_ICONINFORMATION);
        EXPECT_EQ(dlg.m_NameBox.GetCount(), 3);

        // Deleting the query at position 1 deletes query 2, not the unnamed one.
        dlg.m_NameBox.SetCurSel(1);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NQB_NAMES, CBN_SELCHANGE), (LPARAM)dlg.m_NameBox.GetSafeHwnd());
        Click(&dlg, IDC_NQB_DELETE);
        ASSERT_EQ(g_NewsQueries.GetSize(), 3);
        EXPECT_STREQ(Gf_GetNewsQuery(1)->m_szKeyword, "无名");
        // The list closes up after the deletion, so the new query moves from index 3 to 2. The box
        // now holds 甲 and the new query, and position 1 has to map to index 2 again.
        EXPECT_EQ(std::string(Gf_GetNewsQuery(2)->m_szName), strName.substr(0, 18));
        EXPECT_EQ(dlg.m_NameBox.GetCount(), 2);
        EXPECT_EQ(dlg.m_nEditIndex, 0);
        EXPECT_EQ(dlg.GetQueryIndexOfPosition(1), 2);
    });
    // Closing wrote query.dat and rewrote the frame's custom query menu.
    EXPECT_EQ(m_frameService.m_nMenuRewrites, 1);
    // The list in memory is emptied and loaded again, so the checks below see what was written to
    // the file.
    FreeNewsQueries();
    LoadNewsQueries();
    ASSERT_EQ(g_NewsQueries.GetSize(), 3);
    EXPECT_STREQ(Gf_GetNewsQuery(0)->m_szName, "甲");
}

TEST_F(NewsQueryDlgTest, InstantModeRunsTheExpressionInThePane)
{
    WriteCodeFile(CodeFile(6));
    Gf_SetAppMode(APPMODE_ONLINE);
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    RunBuilder(2, pPane, [&](CNewsQueryDlg& dlg) {
        EXPECT_EQ(TextOf(&dlg), "即时查询");
        // The name is fixed text in this mode. The box is disabled and the buttons for new, delete
        // and save are hidden, as nothing is stored.
        EXPECT_EQ(TextOf(&dlg.m_NameBox), "即时查询");
        EXPECT_FALSE(IsEnabled(&dlg, IDC_NQB_NAMES));
        EXPECT_FALSE(IsVisible(&dlg, IDC_NQB_NEW));
        EXPECT_FALSE(IsVisible(&dlg, IDC_NQB_DELETE));
        EXPECT_FALSE(IsVisible(&dlg, IDOK));
        Click(&dlg, IDC_NQB_ADVANCED);
        // Refused by the expression library: string 31 with the error icon, nothing runs.
        dlg.GetDlgItem(IDC_NQB_EXPRESSION)->SetWindowText("GN AND");
        Click(&dlg, IDC_NQB_RUN_NOW);
        CString strBad;
        strBad.LoadString(IDS_NEWS_BAD_INPUT);
        ASSERT_FALSE(m_recorder.m_boxes.empty());
        EXPECT_STREQ(m_recorder.m_boxes.back().m_strText, strBad);
        EXPECT_EQ(m_recorder.m_boxes.back().m_nType & MB_ICONMASK, (UINT)MB_ICONERROR);
        // The pane's expression must be untouched after a refusal, so parsing has to come before
        // the pane is given the query.
        EXPECT_STRNE(pPane->GetExpression(), "GN AND");
        // Accepted: trimmed, upper case, run in the pane with the keyword and code.
        dlg.GetDlgItem(IDC_NQB_EXPRESSION)->SetWindowText("  gn or qh");
        dlg.SetDlgItemText(IDC_NQB_KEYWORD, "铜");
        dlg.m_CodeBox.SetWindowText("600000");
        Click(&dlg, IDC_NQB_RUN_NOW);
        EXPECT_STREQ(pPane->GetExpression(), "GN OR QH");
        EXPECT_STREQ(pPane->GetKeyword(), "铜");
        EXPECT_STREQ(pPane->GetCaption(), "即时查询");
        EXPECT_TRUE(pPane->IsQueryCaption());
        // -1 means the pane shows no saved query, although it has a query caption.
        EXPECT_EQ(pPane->GetQueryIndex(), -1);
        // The pending query is checked apart from the pane's own fields: both must hold the
        // cleaned-up expression, not the text as typed.
        EXPECT_STREQ(pPane->GetPendingQuery()->expression, "GN OR QH");
        EXPECT_STREQ(pPane->GetPendingQuery()->code, "600000");
        // The dialog stays open.
        EXPECT_TRUE(::IsWindow(dlg.GetSafeHwnd()));
        // Enter (IDOK) saves nothing in instant mode.
        dlg.SendMessage(WM_COMMAND, IDOK);
        EXPECT_EQ(g_NewsQueries.GetSize(), 0);
    });
}

TEST_F(NewsQueryDlgTest, PaneCommandsOpenTheBuilderInTheirMode)
{
    WriteCodeFile(CodeFile(6));
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    std::vector<std::pair<int, CNewsPane*>> opened;
    // The pane creates the dialog itself here, so RunBuilder cannot be used. This answer notes the
    // mode and pane and closes the dialog at once.
    m_answer = [&](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult) {
        CNewsQueryDlg* pBuilder = dynamic_cast<CNewsQueryDlg*>(pDialog);
        if (pBuilder == nullptr)
            return FALSE;
        opened.emplace_back(pBuilder->m_nMode, pBuilder->m_pPane);
        pBuilder->SendMessage(WM_COMMAND, IDCANCEL);
        *pnResult = IDCANCEL;
        return TRUE;
    };
    pPane->SendMessage(WM_COMMAND, ID_NEWS_QUERY_DEFINE);
    pPane->SendMessage(WM_COMMAND, ID_NEWS_QUERY_INSTANT);
    ASSERT_EQ(opened.size(), 2u);
    // With no saved query the builder starts a new one (mode 0).
    EXPECT_EQ(opened[0].second, pPane);
    EXPECT_EQ(opened[1].first, 2);
    EXPECT_EQ(opened[1].second, pPane);
    // Both dialogs were closed without a change, and one of them was the instant query. The menu
    // is still rewritten on each closing.
    EXPECT_EQ(m_frameService.m_nMenuRewrites, 2);
}

TEST_F(NewsQueryDlgTest, MissingOrOversizedCodeFileIsToldAndTheDialogWorksWithout)
{
    CString strFormat;
    // Case 0 writes no code.dat, so the file is missing. Case 1 writes one that is a single byte
    // over the limit. Both must give the same message and an empty tree.
    for (int nCase = 0; nCase < 2; nCase++)
    {
        if (nCase == 1)
            WriteCodeFile(std::string(NEWS_CODE_TEXT_MAX + 1, 'x'));
        std::vector<TreeNode> tree;
        RunBuilder(1, nullptr, [&](CNewsQueryDlg& dlg) {
            tree = ReadTree(dlg.m_Tree, dlg.m_Tree.GetRootItem());
            Click(&dlg, IDC_NQB_ADVANCED);
            // The list is empty, so this selects nothing and the step down has to stay at level 1.
            dlg.m_ItemList.SetCurSel(0);
            Click(&dlg, IDC_NQB_LEVEL_DOWN);
            EXPECT_EQ(dlg.m_nLevel, 1);
        });
        EXPECT_TRUE(tree.empty()) << nCase;
        CString strMessage;
        AfxFormatString1(strMessage, IDS_PAGE_READ_FAILED, ConfigPath("code.dat").c_str());
        ASSERT_FALSE(m_recorder.m_boxes.empty());
        // The first box is checked and not the last, because the refused step down comes after the
        // read failure and can add a message of its own.
        EXPECT_STREQ(m_recorder.m_boxes.front().m_strText, strMessage) << nCase;
        // Cleared so that the first box in the next case is one of its own.
        m_recorder.m_boxes.clear();
    }
}

TEST_F(NewsQueryDlgTest, EveryQueryTheShippedFileBuildsParses)
{
    const std::string strText = ShippedCodeFile();
    ASSERT_FALSE(strText.empty());
    // 45 bytes at most a line, every line ends in CR LF.
    size_t nStart = 0;
    while (nStart < strText.size())
    {
        const size_t nEnd = strText.find("\r\n", nStart);
        // This must end the test. With npos, nEnd + 2 would wrap to 1 and the loop would start
        // over without end.
        ASSERT_NE(nEnd, std::string::npos);
        EXPECT_LE(nEnd - nStart, 45u);
        nStart = nEnd + 2;
    }
    // Reads the shipped text through the parser class directly, without a dialog, so that lines
    // from many sections can be gathered in one go.
    const CNewsCodeText text(strText.data(), (int)strText.size());
    EXPECT_EQ(text.MaxLevel(), 8);
    std::vector<CString> lines;
    for (int n = 0; n <= 5; n++)
        for (const CString& s : text.CategoryItems(n))
            lines.push_back(s);
    for (int n = 6; n <= 8; n++)
        for (int m = 1; m <= 9; m++)
            for (const CString& s : text.SubCategoryItems(n, m))
                lines.push_back(s);
    // Four first choices match the four lines the drill-down test finds on level 1. The deeper
    // choices stay at 1, so this takes the first branch below each and not every combination.
    for (int c1 = 1; c1 <= 4; c1++)
        for (int nLevel = 1; nLevel <= 8; nLevel++)
            for (const CString& s : text.Section(text.LevelHeader(nLevel, c1, 1, 1, 1)))
                lines.push_back(s);
    std::vector<CString> codes;
    for (const CString& s : lines)
    {
        const CString strCode = Gf_GetNewsItemCode(s);
        // Lines shorter than three characters have no code and are left out.
        if (!strCode.IsEmpty())
            codes.push_back(strCode);
    }
    // Guards against an empty result, with which the loop below would pass without parsing
    // anything.
    ASSERT_GT(codes.size(), 20u);
    CUlvestra ulvestra;
    for (size_t i = 0; i < codes.size(); i++)
    {
        const CString& a = codes[i];
        // Each code is paired with its neighbour and the last with the first. Every code thus
        // appears on both sides of an operator with four expressions per code, instead of one set
        // for every possible pair.
        const CString& b = codes[(i + 1) % codes.size()];
        for (const CString& strExpression : {a, a + " AND " + b, a + " OR " + b, a + " NOT " + b})
        {
            CString strRun = strExpression;
            // The same clean-up that instant mode shows above: leading blanks go and letters
            // become upper case. It matters for codes such as " 1", which start with a blank.
            strRun.TrimLeft();
            strRun.MakeUpper();
            EXPECT_EQ(ulvestra.Parse(strRun, NULL), 1) << (LPCTSTR)strRun;
        }
    }
    // The simulator's type texts are among the codes.
    for (const char* pszType : {"GN", "GJ", "QH", "CU", "AL", "JYS", "YB", "GG", "CJ", "HG", " 1", " 2", " 3"})
        EXPECT_NE(std::find(codes.begin(), codes.end(), CString(pszType)), codes.end()) << pszType;
}

namespace
{
CGoodsMainInfo MakeGoods(WORD wId, const char* pszName, const char* pszCode)
{
    CGoodsMainInfo goods;
    goods.m_wGoodsId = wId;
    strncpy(goods.m_szName, pszName, sizeof(goods.m_szName) - 1);
    // The code may fill its whole field and then has no terminator, whereas the name leaves its
    // last byte free.
    memcpy(goods.m_szCode, pszCode, strnlen(pszCode, sizeof(goods.m_szCode)));
    return goods;
}
} // namespace

TEST_F(NewsQueryDlgTest, GoodsCodeBoxLooksUpInitialsAndResolvesCodes)
{
    WriteCodeFile(CodeFile(6));
    std::vector<CGoodsMainInfo> table = {MakeGoods(10, "中国银行", "601988"), MakeGoods(11, "中国石化", "600028"),
                                         MakeGoods(14, "工商银行", "601398")};
    CGoodsManager manager;
    ASSERT_TRUE(manager.SetAllGoods(table.data(), WORD(table.size())));
    ASSERT_EQ(manager.SetUserCode("", "ZSH", 11), 1);
    CGoodsManager* pOld = GpGoodsManager;
    // The dialog looks goods up through this global. The manager lives on this test's stack, so
    // the old pointer has to be put back before the test ends. Assertions inside the steps do not
    // skip that, as they leave the lambda alone.
    GpGoodsManager = &manager;
    struct Case
    {
        const char* pszTyped;
        const char* pszSaved;
        bool bTold;
    } cases[] = {
        {"zsh", "600028", false},      // a user code
        {"601398", "601398", false},   // a code
        {"中国银行", "601988", false}, // a name
        {"999999", "999999", true},    // unknown: told, kept as typed
    };
    std::vector<std::string> dropped;
    RunBuilder(0, nullptr, [&](CNewsQueryDlg& dlg) {
        // Typing initials: the box lists the goods they fit and keeps the text.
        dlg.m_CodeBox.SetWindowText("YH");
        // The test sends the edit notification itself, as the lookup hangs on it.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NQB_CODE, CBN_EDITCHANGE), (LPARAM)dlg.m_CodeBox.GetSafeHwnd());
        for (int i = 0; i < dlg.m_CodeBox.GetCount(); i++)
        {
            CString str;
            dlg.m_CodeBox.GetLBText(i, str);
            dropped.push_back((LPCTSTR)str);
        }
        EXPECT_EQ(TextOf(&dlg.m_CodeBox), "YH");
        dlg.m_CodeBox.ShowDropDown(FALSE);
        // Digits are not initials: the list stays.
        dlg.m_CodeBox.SetWindowText("60");
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NQB_CODE, CBN_EDITCHANGE), (LPARAM)dlg.m_CodeBox.GetSafeHwnd());
        // The two entries are those found for "YH". Digits must leave them there and not empty the
        // list.
        EXPECT_EQ(dlg.m_CodeBox.GetCount(), 2);

        int n = 0;
        for (const Case& c : cases)
        {
            // New comes before each case so that the save adds a query instead of changing the one
            // saved before.
            Click(&dlg, IDC_NQB_NEW);
            // n goes up here, so the names differ (查询0, 查询1 and on) and n then equals the number
            // of queries expected after the save. The query just saved is at n - 1.
            dlg.m_NameBox.SetWindowText(("查询" + std::to_string(n++)).c_str());
            dlg.m_CodeBox.SetWindowText(c.pszTyped);
            const size_t nBoxes = m_recorder.m_boxes.size();
            Click(&dlg, IDOK);
            EXPECT_EQ(m_recorder.m_boxes.size(), nBoxes + (c.bTold ? 1 : 0)) << c.pszTyped;
            ASSERT_EQ(g_NewsQueries.GetSize(), n) << c.pszTyped;
            // What is saved is the goods code and not the typed text: "zsh" matches the user code
            // ZSH of goods 11 and is stored as "600028". Letter case does not matter.
            EXPECT_STREQ(Gf_GetNewsQuery(n - 1)->m_szCode, c.pszSaved) << c.pszTyped;
        }
    });
    GpGoodsManager = pOld;
    // YH fits the initials of 银行 at the end of both names, so a match need not start at the first
    // character. 中国石化 has no such pair and is left out.
    EXPECT_EQ(dropped, (std::vector<std::string>{"中国银行", "工商银行"}));
}
