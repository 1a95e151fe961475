// The quote pane's goods groups: the first set-up and its fallbacks, system
// groups with their title group by goods kind, an empty group's single row,
// and choosing goods that marks the caption.
#include "QuotePane.h"
#include "QuotePaneTestSupport.h"
#include "QuoteTestSupport.h"

#include "GoodsGroupItem.h"
#include "GoodsManager.h"
#include "GroupManager.h"
#include "GoodsTestSupport.h"
#include "GroupTestSupport.h"
#include "QuoteIds.h"
#include "QuoteSelectDlgs.h"
#include "TitleColorTable.h"
#include "TitleGroupItem.h"
#include "TitleManager.h"

#include <stdio.h>

#include <set>
#include <vector>

using namespace quotetest;

namespace
{
// Group keys the current test grants. It lives at file level because the hook is a plain function
// without a context argument; SetUp empties it, so a test starts without rights.
std::set<int> s_rights;
BOOL HasRight(BYTE byKey)
{
    return s_rights.count(byKey) != 0;
}

// The fixture sets up the global managers, four title groups and a pane without a goods group.
// Tests add the goods groups they need, drive the pane by direct calls or WM_COMMAND, and compare
// Rows() and Columns() with the expected ids. Dialogs are answered by m_work and message boxes are
// collected by the recorder.
class QuotePaneGroupsTest : public QuoteFixture
{
protected:
    CQuotePane* m_pPane = nullptr;
    TitleGroupsOfTest m_titleGroups;
    // Stands in for the user in a dialog. A test that opens a dialog through the recorder must set
    // it first, since calling an empty std::function throws.
    std::function<INT_PTR(CWnd*)> m_work;

    // Static so that it fits the recorder's function pointer; the fixture comes back through
    // pContext. The result of m_work becomes the dialog's result, and TRUE is returned in each
    // case.
    static BOOL Work(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
    {
        *pnResult = static_cast<QuotePaneGroupsTest*>(pContext)->m_work(pDialog);
        return TRUE;
    }

    // The order of ids is the row order the tests expect. Groups reached by name are given key 0
    // or a key of their own; groups reached through SetSystemGroup need a distinct nonzero key.
    void AddGoodsGroup(const char* pszName, std::initializer_list<int> ids, BYTE byKey)
    {
        CWordArray arIds;
        for (int n : ids)
            arIds.Add(WORD(n));
        CGoodsGroupItem* pGroup = new CGoodsGroupItem(pszName, arIds);
        pGroup->m_byKey = byKey;
        GpUserGoodsGroups->AddGroup(pGroup);
    }
    void AddTitleGroup(const char* pszName, std::initializer_list<int> ids)
    {
        CTitleGroupItem* pGroup = new CTitleGroupItem;
        pGroup->m_strName = pszName;
        for (int n : ids)
            pGroup->m_aIds.Add(WORD(n));
        GpTitleGroups->AddGroup(pGroup);
    }

    void SetUp() override
    {
        QuoteFixture::SetUp();
        s_rights.clear();
        // The pane's rights question is routed to s_rights, so a test changes rights by assigning
        // the set, even between two calls on the same pane.
        Gf_QuoteHasGroupRight = HasRight;
        GpTitleManager = new CTitleManager;
        // Title ids run from 1 to 66, which covers the highest id used in the title groups below,
        // 38.
        std::vector<CTitleItem> titles(66);
        for (int i = 0; i < 66; ++i)
        {
            titles[i].m_byTitleId = BYTE(i + 1);
            snprintf(titles[i].m_szName, sizeof(titles[i].m_szName), "T%d", i + 1);
        }
        ASSERT_TRUE(GpTitleManager->SetTitles(titles.data(), 66));
        GpGoodsManager = new CGoodsManager;
        // Goods ids 1 to 4 are what the tests put in their groups. The first three differ in kind,
        // and each leads to a different title group in SystemGroupTitlesByKind.
        std::vector<CGoodsMainInfo> goods = {
            goodstest::MakeGoods(1, "股一", "600001", 12, 15, 1, 1), goodstest::MakeGoods(2, "期一", "A1001", 3),
            goodstest::MakeGoods(3, "汇一", "USDJPY", 40, 0, 44, 2), goodstest::MakeGoods(4, "股二", "000001", 13)};
        ASSERT_TRUE(GpGoodsManager->SetAllGoods(goods.data(), WORD(goods.size())));
        GpTitleColorTable = new CTitleColorTable;
        m_titleGroups.Make();
        GpUserGoodsGroups = new CGroupManager(2);
        // Tests compare the exact boxes they cause, so those from set-up must not be counted.
        m_recorder.m_boxes.clear(); // the missing group files
        m_recorder.m_pfnDialog = Work;
        m_recorder.m_pDialogContext = this;
        // The first three groups are the ones a system group picks by goods kind. The fourth is
        // asked for by name, and its columns {1, 2} differ from the other three.
        AddTitleGroup("股票抬头", {1, 2, 6});
        AddTitleGroup("期货抬头", {1, 6, 17});
        AddTitleGroup("外汇抬头", {1, 6, 38});
        AddTitleGroup("自选抬头", {1, 2});
        // The pane comes last because the managers and groups must be in place for it. The macro
        // is needed because a failed ASSERT inside the helper would only leave the helper, and
        // SetUp would go on.
        ASSERT_NO_FATAL_FAILURE(MakeQuotePane(m_pFrame, CRect(0, 0, 600, 300), m_pPane));
    }

    void TearDown() override
    {
        // The pane is closed before the rights hook and the managers are taken away, so it does
        // not outlive the data it shows.
        CloseQuotePane(m_pPane);
        Gf_QuoteHasGroupRight = NULL;
        delete GpUserGoodsGroups;
        GpUserGoodsGroups = NULL;
        m_titleGroups.Free();
        delete GpTitleColorTable;
        GpTitleColorTable = NULL;
        delete GpGoodsManager;
        GpGoodsManager = NULL;
        delete GpTitleManager;
        GpTitleManager = NULL;
        QuoteFixture::TearDown();
    }

    // Copies the row ids into a vector so that a test can compare them, order included, in one
    // expression. A pane without goods gives an empty vector, even though it still displays one
    // row.
    std::vector<int> Rows()
    {
        CWordArray ids;
        m_pPane->GetRowGoodsIds(ids);
        return std::vector<int>(ids.GetData(), ids.GetData() + ids.GetSize());
    }
    std::vector<int> Columns()
    {
        CByteArray ids;
        m_pPane->GetColumnTitleIds(ids);
        return std::vector<int>(ids.GetData(), ids.GetData() + ids.GetSize());
    }
};

// Mode 1 looks the goods group up by name and mode 2 by key. The tests pass -1 as the key in mode
// 1.
QuotePaneParam Param(int nMode, const char* pszGoodsGroup, int nKey, const char* pszTitleGroup)
{
    QuotePaneParam param;
    param.m_nGroupMode = nMode;
    param.m_strGoodsGroup = pszGoodsGroup;
    param.m_nSysGroupId = nKey;
    param.m_strTitleGroup = pszTitleGroup;
    return param;
}
}

// An empty group name falls back to "深证A股", then to the first key with the exchange right.
TEST_F(QuotePaneGroupsTest, FirstSetUpFallbacks)
{
    AddGoodsGroup("深证A股", {4}, 0);
    EXPECT_TRUE(m_pPane->InitGoods(Param(1, "", -1, "自选抬头")));
    EXPECT_EQ(CString("深证A股"), m_pPane->GetGoodsGroupName());
    EXPECT_EQ(std::vector<int>({1, 2}), Columns());
}

TEST_F(QuotePaneGroupsTest, FirstSetUpFromTheFirstKeyWithTheRight)
{
    AddGoodsGroup("上证", {1}, 3);
    AddGoodsGroup("期货", {2}, 7);
    // Both keys have a group, but only 7 is granted, so the search passes over key 3 and ends at
    // "期货". The group "深证A股" is not added here, which rules out the earlier fallback.
    s_rights = {7};
    EXPECT_TRUE(m_pPane->InitGoods(Param(1, "", -1, "自选抬头")));
    EXPECT_EQ(CString("期货"), m_pPane->GetGoodsGroupName());
    EXPECT_EQ(7, m_pPane->m_nSysGroupId);
    s_rights.clear();
    // A second pane is used because the first already has its goods group. With the rights cleared
    // neither fallback is left, so InitGoods returns FALSE.
    CQuotePane* pOther = new CQuotePane;
    ASSERT_TRUE(pOther->Create(NULL, NULL, WS_CHILD, CRect(0, 0, 300, 200), m_pFrame, 7001, NULL));
    EXPECT_FALSE(pOther->InitGoods(Param(1, "", -1, "自选抬头"))) << "no goods at all: no pane, no message";
    pOther->DestroyWindow();
}

// Key 10 needs no right; key 5 without it is refused; a title group without titles gives string 23.
TEST_F(QuotePaneGroupsTest, SystemGroupRights)
{
    AddGoodsGroup("指数", {1, 4}, 10);
    AddGoodsGroup("五", {2}, 5);
    // s_rights is still empty here, so success shows that key 10 is accepted without a grant.
    EXPECT_TRUE(m_pPane->InitGoods(Param(2, "", 10, "自选抬头")));
    EXPECT_EQ(CString("指数"), m_pPane->GetGoodsGroupName());
    EXPECT_FALSE(m_pPane->InitGoods(Param(2, "", 5, "自选抬头")));
    // With key 5 granted, the remaining reason to fail is the unknown title group. The single box
    // expected below names that group, so the refusal for the missing right gave no box.
    s_rights = {5};
    EXPECT_FALSE(m_pPane->InitGoods(Param(2, "", 5, "没有")));
    std::vector<std::string> boxes = TakeBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].find("没有")) << boxes[0];
}

// A system group shows the title group of its first goods' kind.
TEST_F(QuotePaneGroupsTest, SystemGroupTitlesByKind)
{
    struct Case
    {
        int nFirstGoods;
        std::vector<int> titles;
    } cases[] = {{1, {1, 2, 6}}, {2, {1, 6, 17}}, {3, {1, 6, 38}}};
    BYTE byKey = 20;
    for (const Case& c : cases)
    {
        // Goods 4 is second in each group, so the differing columns can only come from the first
        // goods. For example {3, 4} gives {1, 6, 38}. The keys 20, 21 and 22 are accepted although
        // s_rights is empty.
        AddGoodsGroup(("组" + std::to_string(byKey)).c_str(), {c.nFirstGoods, 4}, byKey);
        EXPECT_TRUE(m_pPane->SetSystemGroup(byKey, ""));
        EXPECT_EQ(c.titles, Columns()) << c.nFirstGoods;
        EXPECT_EQ(std::vector<int>({c.nFirstGoods, 4}), Rows());
        EXPECT_EQ(2, m_pPane->m_nGroupMode);
        byKey++;
    }
    // No group was added under key 99, so the call fails and reports exactly one box.
    EXPECT_FALSE(m_pPane->SetSystemGroup(99, ""));
    EXPECT_EQ(std::vector<std::string>({"系统商品组合的数据文件错！请与程序供应商联系!"}), TakeBoxes());
}

TEST_F(QuotePaneGroupsTest, NamedGroupAndTheEmptyGroup)
{
    AddGoodsGroup("自选一", {2, 1}, 0);
    AddGoodsGroup("空组", {}, 0);
    ASSERT_TRUE(m_pPane->SetTitleGroup("自选抬头", TRUE));
    m_pPane->SetGoodsGroup("自选一");
    EXPECT_EQ(std::vector<int>({2, 1}), Rows());
    EXPECT_EQ(CString("自选一"), m_pPane->m_grid.GetItemText(0, 1)) << "the caption";
    m_pPane->SetGoodsGroup("空组");
    EXPECT_TRUE(Rows().empty());
    // The row count stays at 1 with no goods behind it, so m_nRows must not be taken as the number
    // of goods. The grid counts 2 because row 0 holds the caption.
    EXPECT_EQ(1, m_pPane->m_nRows) << "one empty row";
    EXPECT_TRUE(m_pPane->m_pItems->IsEmpty());
    EXPECT_EQ(2, m_pPane->m_grid.GetRowCount());
}

// Choosing goods with a changed order replaces the rows and marks the caption.
TEST_F(QuotePaneGroupsTest, ChooseGoodsMarksTheCaption)
{
    AddGoodsGroup("自选一", {2, 1}, 0);
    ASSERT_TRUE(m_pPane->SetTitleGroup("自选抬头", TRUE));
    m_pPane->SetGoodsGroup("自选一");
    // This runs inside the SendMessage below, while the command waits for its dialog, so it has to
    // be assigned before the command is sent.
    m_work = [&](CWnd* p)
    {
        CGoodsSelectDlg* pDlg = static_cast<CGoodsSelectDlg*>(p);
        // The selection in the chosen list marks the insertion point: row 0 is goods 2, so the new
        // goods lands ahead of it and {2, 1} becomes {4, 2, 1}.
        pDlg->m_listChosen.SetSel(0, TRUE);
        pDlg->m_listAll.SetSel(3, TRUE); // goods 4 in front of goods 2
        // The click is sent as a command with the button's own handle, so the handler has finished
        // before IDOK is returned.
        pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(1176, BN_CLICKED), (LPARAM)pDlg->GetDlgItem(1176)->m_hWnd);
        return IDOK;
    };
    m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_SELECT_GOODS);
    EXPECT_EQ(std::vector<int>({4, 2, 1}), Rows());
    // The star belongs to the caption only; the group name read back on the next line stays
    // without it, so lookups by name still work.
    EXPECT_EQ(CString("自选一 ★"), m_pPane->m_grid.GetItemText(0, 1));
    EXPECT_EQ(CString("自选一"), m_pPane->GetGoodsGroupName());
}

// Commands 33865 and 33867: the name chosen in the group name dialog becomes the
// pane's goods group name (caption written again without the mark) or its title
// group name; rows and columns stay; an empty choice or Cancel changes nothing.
TEST_F(QuotePaneGroupsTest, GroupNameCommandsRenameWithoutReloading)
{
    grouptest::RecordingServices services;
    AddGoodsGroup("自选一", {2, 1}, 0);
    ASSERT_TRUE(m_pPane->SetTitleGroup("自选抬头", TRUE));
    m_pPane->SetGoodsGroup("自选一");
    // Only the flag is set, the caption is not redrawn. That is why the first two cases still
    // expect a plain caption, and why the flag being 0 at the end proves that a rename cleared it.
    m_pPane->m_bGroupMarked = 1;
    struct Case
    {
        UINT nCommand;
        bool bOk;
        const char* pszName;
        const char* pszGoodsGroup;
        const char* pszTitleGroup;
        // The cases build on one another: the goods group name set by the third, "新组", is still
        // expected in the fourth, which changes only the title group name.
        const char* pszCaption;
    } cases[] = {
        {ID_QUOTE_GOODSGROUP_NAME, false, "取消", "自选一", "自选抬头", "自选一"},
        {ID_QUOTE_GOODSGROUP_NAME, true, "", "自选一", "自选抬头", "自选一"},
        {ID_QUOTE_GOODSGROUP_NAME, true, "新组", "新组", "自选抬头", "新组"},
        {ID_QUOTE_TITLEGROUP_NAME, true, "新抬头", "新组", "新抬头", "新组"},
    };
    for (const Case& c : cases)
    {
        grouptest::DialogAnswer answer;
        answer.bOk = c.bOk;
        answer.strName = c.pszName;
        services.m_answers.push_back(answer);
        // Cleared on each pass, so exactly one "save as" dialog is expected per command, including
        // the cancelled one.
        services.m_calls.clear();
        m_pPane->SendMessage(WM_COMMAND, c.nCommand);
        EXPECT_EQ(std::vector<std::string>({"save as"}), services.m_calls);
        EXPECT_EQ(CString(c.pszGoodsGroup), m_pPane->GetGoodsGroupName()) << c.pszName;
        EXPECT_EQ(CString(c.pszTitleGroup), m_pPane->GetTitleGroupName()) << c.pszName;
        EXPECT_EQ(CString(c.pszCaption), m_pPane->m_grid.GetItemText(0, 1)) << c.pszName;
        EXPECT_EQ(std::vector<int>({2, 1}), Rows()) << "rows not reloaded";
        EXPECT_EQ(std::vector<int>({1, 2}), Columns()) << "columns not reloaded";
    }
    EXPECT_EQ(0, m_pPane->m_bGroupMarked) << "the caption lost its mark";
    // Later column changes are stored under the new title group name (the
    // dialog stored the group).
    AddTitleGroup("新抬头", {1, 2});
    // Column 2 shows title 2. Removing it leaves {1}, and that is what must be found under the new
    // name.
    m_pPane->m_grid.SetFocusCell(1, 2);
    m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_REMOVE_COLUMN);
    CWordArray arStored;
    GpTitleGroups->GetGroupItems("新抬头", arStored);
    ASSERT_EQ(1, arStored.GetSize());
    EXPECT_EQ(1, arStored[0]);
}

// Command 40125 removes the focus row's goods; while an in-place edit is being
// finished it only beeps; an empty row list or no focus row does nothing.
TEST_F(QuotePaneGroupsTest, RemoveFocusGoodsCommand)
{
    // Static so that the lambda below can count without a capture; a capturing lambda would not
    // convert to the hook's function pointer.
    static int s_nBeeps;
    s_nBeeps = 0;
    PFN_QUOTE_DIALOG_BEEP pfnOld = Gf_SetQuoteDialogBeep([] { ++s_nBeeps; });
    AddGoodsGroup("自选一", {2, 1, 4}, 0);
    AddGoodsGroup("空组", {}, 0);
    ASSERT_TRUE(m_pPane->SetTitleGroup("自选抬头", TRUE));
    m_pPane->SetGoodsGroup("自选一");
    // One pass per case on the same pane, so the rows left by one case are the start of the next.
    struct Case
    {
        int nFocusRow;
        int bEditIdle;
        std::vector<int> rows;
        int nBeeps;
    } cases[] = {
        {2, 0, {2, 1, 4}, 1}, // an edit is being finished
        {-1, 1, {2, 1, 4}, 0}, // no focus cell
        {2, 1, {2, 4}, 0},
        {1, 1, {4}, 0},
    };
    for (const Case& c : cases)
    {
        s_nBeeps = 0;
        m_pPane->m_bEditIdle = c.bEditIdle;
        // A negative row is paired with column -1, which leaves the grid without a focus cell.
        m_pPane->m_grid.SetFocusCell(c.nFocusRow, c.nFocusRow < 0 ? -1 : 1);
        m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_REMOVE_GOODS);
        EXPECT_EQ(c.rows, Rows()) << c.nFocusRow << " " << c.bEditIdle;
        EXPECT_EQ(c.nBeeps, s_nBeeps);
        EXPECT_EQ(0, m_pPane->m_bBusy) << "busy only meanwhile";
    }
    m_pPane->SetGoodsGroup("空组");
    // Row 1 can take the focus here although it has no goods. The command must leave the list
    // empty and keep that single row.
    m_pPane->m_grid.SetFocusCell(1, 1);
    m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_REMOVE_GOODS);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(1, m_pPane->m_nRows);
    // The beep hook is global, so the earlier one is put back for the tests that follow.
    Gf_SetQuoteDialogBeep(pfnOld);
}
