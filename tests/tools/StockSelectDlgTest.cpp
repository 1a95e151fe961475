// The stock selection dialog under Xvfb, worked as a user works it (tab
// clicks, buttons, keys through the dialog manager) with the modal seam
// answering its boxes: its pages, rows, formulas and comparators, the formula
// right on and off, closing as hiding; and the main frame's command 50003 and
// destruction through the tools' hooks.
#include "StockSelectDlg.h"

#include "Coordinator.h"
#include "FormulaStoreSupport.h"
#include "FrameToolServices.h"
#include "GlobalHooks.h"
#include "GoodsGroupItem.h"
#include "GroupManager.h"
#include "MainFrameFixture.h"
#include "MessagePump.h"
#include "NeighbourServices.h"
#include "SelectDialogInput.h"
#include "SelectIds.h"
#include "ToolsIds.h"
#include "ToolsServices.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using formulatest::MakeFormula;
using testsupport::PumpDialog;

// Takes the record by value and returns the changed copy, so it can wrap MakeFormula inside the
// initializer list. Slot i gets names[i] and values[i]: {"N", "M"} with {5, 10} gives N = 5 in
// slot 0 and M = 10 in slot 1. The loop runs over names, so values must be at least as long.
CBaseIndexSet WithParams(CBaseIndexSet record, std::vector<const char*> names, std::vector<int> values)
{
    for (size_t i = 0; i < names.size(); i++)
    {
        // At most FORMULA_NAME_SIZE - 1 characters are written. The last byte of the slot is left
        // as it was, so it must already be zero for a name that fills the slot.
        strncpy(record.m_szParamNames[i], names[i], FORMULA_NAME_SIZE - 1);
        record.m_nValue[i] = INT16(values[i]);
    }
    return record;
}

// Gives each test a formula store read back from a file and two user groups, both put into the
// program's globals, and a modeless dialog created over them. The tests then read the dialog's
// members and its controls side by side.
class StockSelectDlgTest : public formulatest::FormulaStoreTest
{
protected:
    // Owned by the fixture and installed as GpSelfFormulaMgr while the test runs. The two old
    // pointers below keep what the globals held before, so that TearDown can put it back.
    CSelfFormulaMgr* m_pStore = nullptr;
    CSelfFormulaMgr* m_pOldStore = nullptr;
    CGroupManager* m_pOldGroups = nullptr;
    CStockSelectDlg* m_pDialog = nullptr;
    // Taken once after Create. It keeps its value when the window is destroyed or hidden, which
    // lets the helpers go on using it without asking the dialog.
    HWND m_hDlg = NULL;

    // The order matters: the formula file, the store and the groups must stand before Create,
    // because the dialog fills its group list while it initialises.
    void SetUp() override
    {
        formulatest::FormulaStoreTest::SetUp();
        CopyShippedLibrary();
        // Four records have 0 as second argument and two have 1. Page 3 lists the first kind and
        // page 2 the second, each in this order. SMA and SVOL alone have true as last argument,
        // and they are the two that stay listed without the formula right.
        const std::vector<CBaseIndexSet> stored = {
            WithParams(MakeFormula("SMA", 0, "MA1: MA(C,N); MA2: MA(C,M)", true), {"N", "M"}, {5, 10}),
            MakeFormula("SVOL", 0, "V: VOL", true),
            WithParams(MakeFormula("UIND", 0, "X: C+N"), {"N"}, {3}),
            MakeFormula("NONAME", 0, "X = C"),
            WithParams(MakeFormula("SEL", 1, "C>MA(C,N)*M"), {"N", "M"}, {6, 3}),
            MakeFormula("BARE", 1, "C>O"),
        };
        // The records go through MakeImage and Scramble, so Load below reads a file in the stored
        // form rather than being handed the records.
        ASSERT_TRUE(WriteFile("SelfIndex.dat", formulatest::Scramble(formulatest::MakeImage(stored, {}))));
        m_pStore = new CSelfFormulaMgr;
        ASSERT_EQ(1, m_pStore->Load());
        m_pOldStore = GpSelfFormulaMgr;
        GpSelfFormulaMgr = m_pStore;

        m_pOldGroups = GpUserGoodsGroups;
        GpUserGoodsGroups = new CGroupManager(GROUP_KIND_USER_GOODS);
        CWordArray arIds;
        arIds.Add(1);
        // The order of the two groups counts: the dialog starts with index 0 chosen, so this name
        // is the one expected in the group field.
        GpUserGoodsGroups->GetGroupList()->AddTail(new CGoodsGroupItem("自选股", arIds));
        GpUserGoodsGroups->GetGroupList()->AddTail(new CGoodsGroupItem("科技", arIds));

        m_pDialog = new CStockSelectDlg(NULL);
        ASSERT_TRUE(m_pDialog->Create(IDD_STOCK_SELECT, NULL));
        m_hDlg = m_pDialog->GetSafeHwnd();
        m_pDialog->ShowWindow(SW_SHOW);
        PumpDialog(m_hDlg);
        // Boxes raised while the dialog was starting are dropped, so a test's expected list holds
        // just what its own steps caused.
        m_recorder.m_boxes.clear();
    }
    // Undoes SetUp from the inside out: the dialog goes while the store and the groups it was made
    // over still exist, and the global leaves m_pStore before that is deleted.
    void TearDown() override
    {
        if (m_pDialog != nullptr)
        {
            m_pDialog->FreeItems();
            // A test may have destroyed the window itself, as the closing test does. The C++
            // object then still exists and has to be deleted all the same.
            if (m_pDialog->GetSafeHwnd() != NULL)
                m_pDialog->DestroyWindow();
            delete m_pDialog;
        }
        delete GpUserGoodsGroups;
        GpUserGoodsGroups = m_pOldGroups;
        GpSelfFormulaMgr = m_pOldStore;
        delete m_pStore;
        formulatest::FormulaStoreTest::TearDown();
    }

    HWND Item(int nId) const { return ::GetDlgItem(m_hDlg, nId); }
    // Reads the control's own style bit. IsWindowVisible would also ask the parents, and would
    // call each control hidden while the dialog itself is hidden.
    bool Visible(int nId) const { return (::GetWindowLongW(Item(nId), GWL_STYLE) & WS_VISIBLE) != 0; }
    bool Enabled(int nId) const { return ::IsWindowEnabled(Item(nId)) != FALSE; }
    std::string Text(int nId) const
    {
        // The zeroed buffer yields an empty string for an empty control, and a text beyond 255
        // bytes is cut. The text arrives in the ANSI code page, so the literals it is compared
        // with must be in that encoding too.
        char sz[256] = {};
        ::GetDlgItemTextA(m_hDlg, nId, sz, sizeof(sz));
        return sz;
    }

    // A click on the page's tab, as the mouse gives it.
    void ClickTab(int nPage)
    {
        // A failed ASSERT leaves this helper but not the test that called it. Pages count from
        // zero: background data, quotes, condition formulas, indicator formulas.
        ASSERT_TRUE(selecttest::ClickTab(m_hDlg, Item(IDC_SELECT_TAB), nPage));
        ASSERT_EQ(nPage, m_pDialog->m_nCurrentPage);
    }
    void Click(int nId)
    {
        ::SendMessageW(Item(nId), BM_CLICK, 0, 0);
        // BM_CLICK is sent, so the button's handler has finished by now, including any box it
        // raised. The pump then delivers what the handler posted.
        PumpDialog(m_hDlg);
    }
    // Keys on a control through the dialog manager.
    void Keys(int nId, std::vector<UINT> keys) { selecttest::Keys(m_hDlg, Item(nId), keys); }
    std::vector<std::string> ListViewNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < m_pDialog->m_FormulaList.GetItemCount(); i++)
            names.push_back(std::string(m_pDialog->m_FormulaList.GetItemText(i, 0)));
        return names;
    }
    int ListViewImage(int nItem) const
    {
        LVITEMA item = {};
        // Asks for the image alone, so iImage is the field to read from the answer; the text
        // pointer can stay null.
        item.mask = LVIF_IMAGE;
        item.iItem = nItem;
        ::SendMessageA(Item(IDC_SELECT_FORMULA_LIST), LVM_GETITEMA, 0, (LPARAM)&item);
        return item.iImage;
    }
    std::vector<std::string> ListBoxTexts(int nId) const
    {
        std::vector<std::string> texts;
        const int n = (int)::SendMessageA(Item(nId), LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++)
        {
            // LB_GETTEXT is given no buffer length, so the entries read here must be shorter than
            // 256 bytes. An empty list makes no pass through the loop and gives an empty vector.
            char sz[256] = {};
            ::SendMessageA(Item(nId), LB_GETTEXT, i, (LPARAM)sz);
            texts.push_back(sz);
        }
        return texts;
    }
    // Counts conditions without the heading row: a grid with no condition has one row and gives 0,
    // and one with six conditions has seven and gives 6.
    int Rows(CConditionGrid& grid) const { return grid.GetRowCount() - grid.GetFixedRowCount(); }
};

// Makes no input of its own: what it checks is the state that Create and the first showing left
// behind.
TEST_F(StockSelectDlgTest, TheDialogStartsAsItsConstructorAndInitialisationSay)
{
    CStockSelectDlg& dlg = *m_pDialog;
    EXPECT_EQ(0, dlg.m_nBackgroundMode);
    EXPECT_EQ(CTime::GetCurrentTime().GetYear(), dlg.m_nFiscalYear);
    EXPECT_EQ(std::to_string(dlg.m_nFiscalYear), Text(IDC_SELECT_YEAR));
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(m_hDlg, IDC_SELECT_USE_BACKGROUND));
    for (int nId : {IDC_SELECT_USE_QUOTE, IDC_SELECT_USE_CONDITION, IDC_SELECT_USE_INDICATOR})
        EXPECT_EQ(BST_UNCHECKED, ::IsDlgButtonChecked(m_hDlg, nId)) << nId;
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(m_hDlg, IDC_SELECT_QUOTE_ALL));
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(m_hDlg, IDC_SELECT_FORMULAS_ALL));
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(m_hDlg, IDC_SELECT_NO_DATES));
    EXPECT_EQ(0, dlg.m_byFlags);
    EXPECT_EQ("10", Text(IDC_SELECT_TEST_DAYS));
    EXPECT_EQ("10", Text(IDC_SELECT_TEST_RATE));
    EXPECT_EQ("0", Text(IDC_SELECT_VALUE1));
    EXPECT_EQ("100", Text(IDC_SELECT_VALUE2));
    // One year back to today.
    const CTime now = CTime::GetCurrentTime();
    EXPECT_EQ(std::to_string(now.GetYear() - 1), Text(IDC_SELECT_START_YEAR));
    EXPECT_EQ(std::to_string(now.GetMonth()), Text(IDC_SELECT_END_MONTH));
    EXPECT_EQ(std::to_string(now.GetDay()), Text(IDC_SELECT_END_DAY));
    EXPECT_EQ((std::vector<std::string>{"高于", "低于", "等于", "介于两者之间", "由下向上穿过", "由上向下穿过"}),
              ListBoxTexts(IDC_SELECT_COMPARATOR));
    // The grids: a header row of seven columns; the year-to-year grid in mode 0.
    const char* const heads[] = {"指标", "财政年度", "属性", "比较符", "财政年度", "属性", "增长/减少百分比"};
    for (CConditionGrid* pGrid : {&dlg.m_SingleGrid, &dlg.m_QuoteGrid, &dlg.m_YearsGrid})
    {
        EXPECT_EQ(1, pGrid->GetRowCount());
        EXPECT_EQ(7, pGrid->GetColumnCount());
        EXPECT_EQ(1, pGrid->GetFixedRowCount());
    }
    // In this grid the field is followed by three pairs of comparator and value, so column 3 is
    // the second comparator. Its heading says "and" because the second comparison is joined to the
    // first by AND in the query.
    EXPECT_EQ("(且)比较符", std::string(dlg.m_SingleGrid.GetItemText(0, 3)));
    EXPECT_EQ("条件三", std::string(dlg.m_QuoteGrid.GetItemText(0, 6)));
    for (int c = 0; c < 7; c++)
        EXPECT_EQ(heads[c], std::string(dlg.m_YearsGrid.GetItemText(0, c)));
    EXPECT_EQ(0, dlg.m_YearsGrid.GetMode());
    EXPECT_EQ(1, dlg.m_SingleGrid.GetMode());
    // The pages, the groups, the categories.
    EXPECT_EQ(4, dlg.m_Tab.GetItemCount());
    EXPECT_EQ(2, dlg.m_GroupList.GetCount());
    EXPECT_EQ(0, dlg.m_GroupList.GetCurSel());
    EXPECT_EQ("自选股", Text(IDC_SELECT_GROUP));
    EXPECT_EQ(6, dlg.m_CategoryList.GetCount());
    EXPECT_EQ("基本情况", Text(IDC_SELECT_CATEGORY));
    EXPECT_EQ("上市日期", Text(IDC_SELECT_FIELD));
    EXPECT_EQ(13, dlg.m_FieldList.GetCount());
    // The spin's range, the parameter fields hidden.
    int nLow = 0, nHigh = 0;
    ::SendMessageW(Item(IDC_SELECT_YEAR_SPIN), UDM_GETRANGE32, (WPARAM)&nLow, (LPARAM)&nHigh);
    // The same upper end holds for the years typed into the year-to-year grid, where the query
    // builder refuses 2039.
    EXPECT_EQ(1990, nLow);
    EXPECT_EQ(2038, nHigh);
    // Counts through the identifiers, so the four parameter fields must keep consecutive numbers.
    for (int nId = IDC_SELECT_PARAM1; nId <= IDC_SELECT_PARAM4; nId++)
        EXPECT_FALSE(Visible(nId)) << nId;
    EXPECT_EQ(NUMEDIT_DECIMAL, dlg.m_ParamEdit[0].GetMode());
}

// Walks the tabs and compares each control's visibility with a table, then checks the two radio
// choices that change what a page shows or enables.
TEST_F(StockSelectDlgTest, PagesShowTheirControlsAndHideTheOthers)
{
    // Representative controls of each page, and those of every page.
    struct Control
    {
        int nId;
        // Indexed by page number. The field list, for example, is {true, true, false, false}:
        // shown on pages 0 and 1, hidden on 2 and 3.
        bool bPage[4];
    } controls[] = {
        {IDC_SELECT_CATEGORY, {true, false, false, false}},   {IDC_SELECT_FIELD, {true, true, false, false}},
        {IDC_SELECT_ADD_ROW, {true, true, false, false}},     {IDC_SELECT_HORIZONTAL, {true, false, false, false}},
        {IDC_SELECT_SINGLE_GRID, {true, false, false, false}}, {IDC_SELECT_YEARS_GRID, {false, false, false, false}},
        {IDC_SELECT_ROWS_ANY, {true, false, false, false}},   {IDC_SELECT_QUOTE_GRID, {false, true, false, false}},
        {IDC_SELECT_QUOTE_ALL, {false, true, false, false}},  {IDC_SELECT_GRID_HINT, {true, true, false, false}},
        {IDC_SELECT_FORMULA_LIST, {false, false, true, true}}, {IDC_SELECT_START_DAY, {false, false, true, true}},
        {IDC_SELECT_CONDITIONS, {false, false, true, false}}, {IDC_SELECT_TEST, {false, false, true, false}},
        {IDC_SELECT_FORMULAS_ALL, {false, false, true, false}}, {IDC_SELECT_LINES, {false, false, false, true}},
        {IDC_SELECT_COMPARATOR, {false, false, false, true}}, {IDC_SELECT_VALUE1, {false, false, false, true}},
        {IDC_SELECT_VALUE2, {false, false, false, false}},    {IDC_SELECT_TAB, {true, true, true, true}},
        {IDC_SELECT_GROUP, {true, true, true, true}},         {IDC_SELECT_RUN, {true, true, true, true}},
        {IDC_SELECT_USE_QUOTE, {true, true, true, true}},
    };
    // Starts on a page other than the one already open and comes back to page 0 from page 3. Page
    // 2 is entered twice, from 1 and from 0, and is left open for the date checks below.
    for (int nPage : {1, 2, 3, 0, 2})
    {
        ClickTab(nPage);
        for (const Control& c : controls)
            EXPECT_EQ(c.bPage[nPage], Visible(c.nId)) << "page " << nPage << " control " << c.nId;
        if (nPage == 1)
        {
            // Pages 0 and 1 share one field list, which is refilled on entry: 21 quote fields
            // here, against the 13 of the first category that the dialog started with.
            EXPECT_EQ(21, m_pDialog->m_FieldList.GetCount());
            EXPECT_EQ("最新价", Text(IDC_SELECT_FIELD));
        }
        if (nPage == 0)
        {
            EXPECT_EQ("上市日期", Text(IDC_SELECT_FIELD));
        }
    }
    // The date range on page 2 follows its radio.
    EXPECT_FALSE(Enabled(IDC_SELECT_START_YEAR));
    Click(IDC_SELECT_DATES);
    EXPECT_TRUE(Enabled(IDC_SELECT_END_DAY));
    Click(IDC_SELECT_NO_DATES);
    EXPECT_FALSE(Enabled(IDC_SELECT_END_DAY));
    // Year-to-year shows its grid and disables the single period's year and report.
    ClickTab(0);
    // A year-to-year row carries both its years and reports in its own columns, so the single
    // period's year and report have nothing to say in this mode.
    Click(IDC_SELECT_VERTICAL);
    EXPECT_TRUE(Visible(IDC_SELECT_YEARS_GRID));
    EXPECT_FALSE(Visible(IDC_SELECT_SINGLE_GRID));
    for (int nId : {IDC_SELECT_YEAR, IDC_SELECT_MIDYEAR, IDC_SELECT_ANNUAL})
        EXPECT_FALSE(Enabled(nId)) << nId;
    // Leaving the page and coming back must bring up the grid that the radio names, not the one
    // the dialog first opened with.
    ClickTab(1);
    EXPECT_FALSE(Visible(IDC_SELECT_YEARS_GRID));
    ClickTab(0);
    EXPECT_TRUE(Visible(IDC_SELECT_YEARS_GRID));
    Click(IDC_SELECT_HORIZONTAL);
    EXPECT_TRUE(Visible(IDC_SELECT_SINGLE_GRID));
    EXPECT_TRUE(Enabled(IDC_SELECT_YEAR));
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

// Each grid holds at most six conditions, so seven clicks on the add button give six rows and one
// message. The test repeats this for all three grids.
TEST_F(StockSelectDlgTest, ASeventhRowIsRefusedOnEveryGridAndBasicFieldsDoNotCompareAcrossYears)
{
    // Single period: the field list's text, cut before "(".
    Keys(IDC_SELECT_CATEGORY, {VK_DOWN}); // 股本结构
    EXPECT_EQ("国家股(万)", Text(IDC_SELECT_FIELD));
    for (int i = 0; i < 7; i++)
        Click(IDC_SELECT_ADD_ROW);
    EXPECT_EQ(6, Rows(m_pDialog->m_SingleGrid));
    EXPECT_EQ("国家股", std::string(m_pDialog->m_SingleGrid.GetItemText(6, 0)));
    EXPECT_EQ(std::vector<std::string>{"最多六个行条件!"}, Boxes());
    // "转配股" alone would be the dividend table's field: the row keeps the unit.
    m_pDialog->m_SingleGrid.SetRowCount(1);
    // Home comes first so that the four steps down count from the top of the list, whatever was
    // chosen before, and end on its fifth field.
    Keys(IDC_SELECT_FIELD, {VK_HOME, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN});
    EXPECT_EQ("转配股(万)", Text(IDC_SELECT_FIELD));
    Click(IDC_SELECT_ADD_ROW);
    EXPECT_EQ("转配股(万)", std::string(m_pDialog->m_SingleGrid.GetItemText(1, 0)));
    // Back to the heading row alone. The six clicks that follow stay within the limit, and the
    // height loop then covers the heading as well as the six rows.
    m_pDialog->m_SingleGrid.SetRowCount(1);
    for (int i = 0; i < 6; i++)
        Click(IDC_SELECT_ADD_ROW);
    for (int r = 0; r < m_pDialog->m_SingleGrid.GetRowCount(); r++)
        EXPECT_EQ(CONDITION_ROW_HEIGHT, m_pDialog->m_SingleGrid.GetRowHeight(r));

    // Year-to-year: a basic field is refused, a financial one added.
    m_recorder.m_boxes.clear();
    Click(IDC_SELECT_VERTICAL);
    Keys(IDC_SELECT_CATEGORY, {VK_HOME}); // 基本情况
    Click(IDC_SELECT_ADD_ROW);
    Keys(IDC_SELECT_CATEGORY, {VK_END}); // 财务比率
    // End and then Up reaches the last category but one without depending on how many there are.
    // Its fields are refused across years like the basic ones, so two messages and no row are
    // expected.
    Keys(IDC_SELECT_CATEGORY, {VK_UP});  // 分红及送配
    Click(IDC_SELECT_ADD_ROW);
    EXPECT_EQ(0, Rows(m_pDialog->m_YearsGrid));
    EXPECT_EQ((std::vector<std::string>{"此指标不可进行纵向比较!", "此指标不可进行纵向比较!"}), Boxes());
    m_recorder.m_boxes.clear();
    Keys(IDC_SELECT_CATEGORY, {VK_END});
    for (int i = 0; i < 7; i++)
        Click(IDC_SELECT_ADD_ROW);
    EXPECT_EQ(6, Rows(m_pDialog->m_YearsGrid));
    EXPECT_EQ("流动比例", std::string(m_pDialog->m_YearsGrid.GetItemText(1, 0)));
    EXPECT_EQ(std::vector<std::string>{"最多六个行条件!"}, Boxes());
    // The years grid reached its limit on its own count: the six rows of the single-period grid
    // are neither added to nor removed.
    EXPECT_EQ(6, Rows(m_pDialog->m_SingleGrid));

    // Quote rows, each with its condition record.
    m_recorder.m_boxes.clear();
    ClickTab(1);
    Keys(IDC_SELECT_FIELD, {VK_DOWN, VK_DOWN}); // 最高价
    for (int i = 0; i < 7; i++)
        Click(IDC_SELECT_ADD_ROW);
    EXPECT_EQ(6, Rows(m_pDialog->m_QuoteGrid));
    // The condition records run parallel to the grid's rows, so the refused seventh click must add
    // neither a row nor a record.
    EXPECT_EQ(6, m_pDialog->m_arQuoteConditions.GetSize());
    EXPECT_EQ("最高价", std::string(m_pDialog->m_QuoteGrid.GetItemText(1, 0)));
    EXPECT_EQ(std::vector<std::string>{"最多六个行条件!"}, Boxes());
}

// Which row goes is decided by the grid's focused cell. Without one, the rows and the records must
// both stay as they are.
TEST_F(StockSelectDlgTest, DeletingARowWithoutAFocusedCellWarnsAndKeepsTheRecords)
{
    ClickTab(1);
    Click(IDC_SELECT_ADD_ROW);
    Click(IDC_SELECT_ADD_ROW);
    ASSERT_EQ(2, m_pDialog->m_arQuoteConditions.GetSize());
    Click(IDC_SELECT_DELETE_ROW);
    EXPECT_EQ(std::vector<std::string>{"先选择删除条件!"}, Boxes());
    // The warning leaves the focus on the grid, where the user has to choose the row next.
    EXPECT_EQ(Item(IDC_SELECT_QUOTE_GRID), ::GetFocus());
    EXPECT_EQ(2, Rows(m_pDialog->m_QuoteGrid));
    EXPECT_EQ(2, m_pDialog->m_arQuoteConditions.GetSize());
    // A cell of the second row clicked: that row goes with one record.
    m_pDialog->m_QuoteGrid.SetItemText(2, 0, "开盘价");
    RECT rcCell = {};
    ASSERT_TRUE(m_pDialog->m_QuoteGrid.GetCellRect(2, 1, &rcCell));
    // The cell's rectangle is in the grid's client coordinates, as mouse messages need them. Three
    // pixels in from the corner lies inside the cell and off its border.
    const LPARAM lPoint = MAKELPARAM(rcCell.left + 3, rcCell.top + 3);
    ::PostMessageW(Item(IDC_SELECT_QUOTE_GRID), WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
    ::PostMessageW(Item(IDC_SELECT_QUOTE_GRID), WM_LBUTTONUP, 0, lPoint);
    PumpDialog(m_hDlg);
    // Everything below rests on this: with no cell focused, the next click would give the warning
    // again instead of deleting.
    ASSERT_EQ(2, m_pDialog->m_QuoteGrid.GetFocusCell().row);
    Click(IDC_SELECT_DELETE_ROW);
    EXPECT_EQ(1, Rows(m_pDialog->m_QuoteGrid));
    // Both rows were added with the same field, and the second was then renamed. Finding the first
    // name here shows that row 2 went and row 1 stayed.
    EXPECT_EQ("最新价", std::string(m_pDialog->m_QuoteGrid.GetItemText(1, 0)));
    EXPECT_EQ(1, m_pDialog->m_arQuoteConditions.GetSize());
    EXPECT_EQ(1u, m_recorder.m_boxes.size());
    // The background grid warns with its own focus.
    ClickTab(0);
    Click(IDC_SELECT_DELETE_ROW);
    EXPECT_EQ(Item(IDC_SELECT_SINGLE_GRID), ::GetFocus());
    EXPECT_EQ(2u, m_recorder.m_boxes.size());
}

// Index 3 is the "between" comparator, the one that needs an upper value. The steps enter it from
// both sides and leave it again, so showing and hiding are both seen more than once.
TEST_F(StockSelectDlgTest, BetweenShowsTheSecondValueAndOtherComparatorsHideIt)
{
    ClickTab(3);
    struct Step
    {
        UINT vk;
        int nIndex;
        bool bSecond;
    } steps[] = {{VK_HOME, 0, false}, {VK_DOWN, 1, false}, {VK_DOWN, 2, false},
                 {VK_DOWN, 3, true},  {VK_DOWN, 4, false}, {VK_UP, 3, true}, {VK_END, 5, false}};
    for (const Step& s : steps)
    {
        Keys(IDC_SELECT_COMPARATOR, {s.vk});
        EXPECT_EQ(s.nIndex, m_pDialog->m_Indicator.m_byComparator);
        EXPECT_EQ(s.bSecond, Visible(IDC_SELECT_VALUE2)) << s.nIndex;
    }
    // Between stays chosen across pages.
    Keys(IDC_SELECT_COMPARATOR, {VK_UP, VK_UP});
    ClickTab(2);
    // Page 2 hides the second value with the rest of the indicator controls, although "between" is
    // still chosen. Returning to page 3 must therefore look at the comparator before showing it.
    EXPECT_FALSE(Visible(IDC_SELECT_VALUE2));
    ClickTab(3);
    EXPECT_TRUE(Visible(IDC_SELECT_VALUE2));
}

// Goes through the four indicator formulas from top to bottom, so each check also proves that the
// formula before it left nothing in the caption, the fields or the line list.
TEST_F(StockSelectDlgTest, IndicatorFormulasShowTheirParametersAndLinesOrTheMissingNameMessage)
{
    ClickTab(3);
    EXPECT_EQ((std::vector<std::string>{"SMA", "SVOL", "UIND", "NONAME"}), ListViewNames());
    EXPECT_EQ(0, ListViewImage(0));
    Keys(IDC_SELECT_FORMULA_LIST, {VK_HOME});
    EXPECT_EQ(1, m_pDialog->m_nSelectedFormulas);
    EXPECT_EQ("公式参数(N,M)", Text(IDC_SELECT_PARAM_CAPTION));
    EXPECT_TRUE(Visible(IDC_SELECT_PARAM1));
    EXPECT_TRUE(Visible(IDC_SELECT_PARAM2));
    EXPECT_FALSE(Visible(IDC_SELECT_PARAM3));
    EXPECT_EQ("5", Text(IDC_SELECT_PARAM1));
    EXPECT_EQ("10", Text(IDC_SELECT_PARAM2));
    // The lines are the names before the colons: "MA1: MA(C,N); MA2: MA(C,M)" gives MA1 and MA2.
    EXPECT_EQ((std::vector<std::string>{"MA1", "MA2"}), ListBoxTexts(IDC_SELECT_LINES));
    EXPECT_STREQ("SMA", m_pDialog->m_Indicator.m_Formula.m_szName);
    // Without parameters: the fields hidden and emptied.
    Keys(IDC_SELECT_FORMULA_LIST, {VK_DOWN});
    EXPECT_EQ("", Text(IDC_SELECT_PARAM_CAPTION));
    EXPECT_FALSE(Visible(IDC_SELECT_PARAM1));
    EXPECT_EQ("", Text(IDC_SELECT_PARAM1));
    EXPECT_EQ(std::vector<std::string>{"V"}, ListBoxTexts(IDC_SELECT_LINES));
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    // A formula without output lines cannot select.
    Keys(IDC_SELECT_FORMULA_LIST, {VK_DOWN});
    EXPECT_EQ("公式参数(N)", Text(IDC_SELECT_PARAM_CAPTION));
    // The last formula reads "X = C", with no colon and so no named line. The one before it had a
    // caption and a parameter field, which must be cleared again.
    Keys(IDC_SELECT_FORMULA_LIST, {VK_END});
    EXPECT_EQ(std::vector<std::string>{"此指标无名称，无法选股！\n请在公式管理器中给此指标加名称。\n例如 name: a+b"},
              Boxes());
    EXPECT_EQ("", Text(IDC_SELECT_PARAM_CAPTION));
    EXPECT_FALSE(Visible(IDC_SELECT_PARAM1));
    EXPECT_TRUE(ListBoxTexts(IDC_SELECT_LINES).empty());
}

// Follows a condition from the formula list into the chosen list. The list box shows its label and
// m_arConditionFormulas holds its record, both at the same index.
TEST_F(StockSelectDlgTest, ConditionFormulasAreAddedAsCopiesWithTheirValuesAndDeleted)
{
    ClickTab(2);
    EXPECT_EQ((std::vector<std::string>{"SEL", "BARE"}), ListViewNames());
    EXPECT_EQ(1, ListViewImage(1));
    // Nothing chosen, nothing to delete.
    Click(IDC_SELECT_ADD_CONDITION);
    EXPECT_EQ(Item(IDC_SELECT_FORMULA_LIST), ::GetFocus());
    Click(IDC_SELECT_DELETE_CONDITION);
    EXPECT_EQ(Item(IDC_SELECT_CONDITIONS), ::GetFocus());
    EXPECT_EQ((std::vector<std::string>{"请选择要添加的条件!", "请选择要删除的条件!"}), Boxes());
    m_recorder.m_boxes.clear();
    // A formula without parameters by its bare name.
    Keys(IDC_SELECT_FORMULA_LIST, {VK_END});
    EXPECT_FALSE(Visible(IDC_SELECT_PARAM1));
    Click(IDC_SELECT_ADD_CONDITION);
    // One with its parameters as the fields hold them.
    Keys(IDC_SELECT_FORMULA_LIST, {VK_HOME});
    EXPECT_EQ("公式参数(N,M)", Text(IDC_SELECT_PARAM_CAPTION));
    EXPECT_EQ("6", Text(IDC_SELECT_PARAM1));
    ::SetDlgItemTextA(m_hDlg, IDC_SELECT_PARAM1, "12");
    // The parameter is read from its field at this click: the 12 written above goes into the label
    // and the copy, while M keeps the stored 3.
    Click(IDC_SELECT_ADD_CONDITION);
    EXPECT_EQ((std::vector<std::string>{"BARE", "SEL(12,3)"}), ListBoxTexts(IDC_SELECT_CONDITIONS));
    ASSERT_EQ(2, m_pDialog->m_arConditionFormulas.GetSize());
    const CBaseIndexSet* pCopy = static_cast<CBaseIndexSet*>(m_pDialog->m_arConditionFormulas.GetAt(1));
    EXPECT_STREQ("SEL", pCopy->m_szName);
    EXPECT_EQ(12, pCopy->m_nValue[0]);
    EXPECT_EQ(3, pCopy->m_nValue[1]);
    // A copy: the stored formula keeps its values.
    EXPECT_NE(pCopy, m_pStore->FindFormula("SEL", 1));
    EXPECT_EQ(6, m_pStore->FindFormula("SEL", 1)->m_nValue[0]);
    // Deleting the chosen condition.
    Keys(IDC_SELECT_CONDITIONS, {VK_HOME});
    Click(IDC_SELECT_DELETE_CONDITION);
    EXPECT_EQ(std::vector<std::string>{"SEL(12,3)"}, ListBoxTexts(IDC_SELECT_CONDITIONS));
    ASSERT_EQ(1, m_pDialog->m_arConditionFormulas.GetSize());
    // Removing entry 0 moves the other one down in both lists. It is still the same record, not
    // one made anew.
    EXPECT_EQ(pCopy, m_pDialog->m_arConditionFormulas.GetAt(0));
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    // FreeItems empties the copies.
    m_pDialog->FreeItems();
    EXPECT_EQ(0, m_pDialog->m_arConditionFormulas.GetSize());
}

TEST_F(StockSelectDlgTest, WithoutTheFormulaRightOnlyTheLeadingSystemIndicatorsAreListed)
{
    // The right is taken away before the tab is clicked, because the formula list is filled when
    // its page is entered.
    SetRight(false);
    ClickTab(2);
    EXPECT_TRUE(ListViewNames().empty());
    ClickTab(3);
    EXPECT_EQ((std::vector<std::string>{"SMA", "SVOL"}), ListViewNames());
    // The login library told the user each time.
    EXPECT_EQ(2u, m_recorder.m_boxes.size());
    SetRight(true);
    ClickTab(2);
    EXPECT_EQ(2u, ListViewNames().size());
}

// Tries Esc, the OK command and WM_CLOSE in turn. Esc and WM_CLOSE hide the dialog, OK leaves it
// showing, and none of them destroys the window.
TEST_F(StockSelectDlgTest, ClosingHidesAndTheNextShowingKeepsRowsAndChoices)
{
    ClickTab(1);
    Click(IDC_SELECT_ADD_ROW);
    Click(IDC_SELECT_USE_QUOTE);
    Click(IDC_SELECT_QUOTE_ANY);
    // Esc through the dialog manager, as the close box gives it.
    ::SetFocus(Item(IDC_SELECT_FIELD));
    ::PostMessageW(Item(IDC_SELECT_FIELD), WM_KEYDOWN, VK_ESCAPE, 1);
    ::PostMessageW(Item(IDC_SELECT_FIELD), WM_KEYUP, VK_ESCAPE, 0xC0000001);
    PumpDialog(m_hDlg);
    EXPECT_FALSE(::IsWindowVisible(m_hDlg));
    ASSERT_TRUE(::IsWindow(m_hDlg));
    // Enter does not end it either.
    m_pDialog->ShowWindow(SW_SHOW);
    ::SendMessageW(m_hDlg, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(::IsWindowVisible(m_hDlg));
    ::SendMessageW(m_hDlg, WM_CLOSE, 0, 0);
    PumpDialog(m_hDlg);
    EXPECT_FALSE(::IsWindowVisible(m_hDlg));
    m_pDialog->ShowWindow(SW_SHOW);
    PumpDialog(m_hDlg);
    EXPECT_EQ(1, m_pDialog->m_nCurrentPage);
    EXPECT_TRUE(Visible(IDC_SELECT_QUOTE_GRID));
    EXPECT_EQ(1, Rows(m_pDialog->m_QuoteGrid));
    EXPECT_EQ(1, m_pDialog->m_arQuoteConditions.GetSize());
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(m_hDlg, IDC_SELECT_USE_QUOTE));
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(m_hDlg, IDC_SELECT_QUOTE_ANY));
    // DestroyWindow frees the quote conditions and the formula copies.
    m_pDialog->m_arConditionFormulas.Add(new CBaseIndexSet(*m_pStore->FindFormula("BARE", 1)));
    // The array was given a copy because the dialog frees its entries, while the original belongs
    // to the store. TearDown later finds no window and just deletes the object.
    m_pDialog->DestroyWindow();
    EXPECT_EQ(0, m_pDialog->m_arQuoteConditions.GetSize());
    EXPECT_EQ(0, m_pDialog->m_arConditionFormulas.GetSize());
}

// ---- The main frame's command 50003 -------------------------------------------------------------

class StockSelectFrameTest : public FrameEnvironmentTest
{
protected:
    void SetUp() override
    {
        // StartEnvironment's fatal failures end that function alone; the wrapper makes them end
        // SetUp as well. The services and the deleter are installed before the frame is created.
        ASSERT_NO_FATAL_FAILURE(StartEnvironment(L"SelectDialogFrame", {L"Data\\System", L"Data\\News\\content"}));
        Gf_InstallToolsServices();
        // The program's deleter of the company dialogs.
        g_NeighbourServices.pfnDeleteCompanyDialogs = Gf_DeleteStockSelectDialog;
        ASSERT_TRUE(CreateFrameAs(new CCoordinator, false));
        m_pApp->m_pMainWnd = m_pFrame;
    }
    void TearDown() override
    {
        // A test that destroyed the frame sets m_pFrame to null. The dialog is deleted next, while
        // the hooks are still in place, and the hook tables are emptied afterwards so that no
        // later test calls into them.
        if (m_pFrame != nullptr)
            DestroyFrame();
        Gf_DeleteStockSelectDialog();
        g_GlobalObjectHooks = GLOBAL_OBJECT_HOOKS{};
        g_NeighbourServices = NEIGHBOUR_SERVICES{};
        StopEnvironment();
    }
};

TEST_F(StockSelectFrameTest, TheCommandTwiceShowsOneDialogAndTheFrameFreesIt)
{
    ASSERT_EQ(nullptr, g_pStockSelectDlg);
    // Sent rather than posted, so the dialog exists by the next line.
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_STOCK_SELECT);
    CStockSelectDlg* pFirst = g_pStockSelectDlg;
    ASSERT_NE(nullptr, pFirst);
    const HWND hDlg = pFirst->GetSafeHwnd();
    EXPECT_TRUE(::IsWindowVisible(hDlg));
    EXPECT_EQ(m_pFrame->GetSafeHwnd(), ::GetWindow(hDlg, GW_OWNER));
    EXPECT_EQ(static_cast<CWnd*>(pFirst), Gf_GetStockSelectDialog());
    // The frame's small images in the formula list.
    EXPECT_EQ(m_pFrame->GetSmallImageList()->GetSafeHandle(),
              (HIMAGELIST)::SendMessageW(::GetDlgItem(hDlg, IDC_SELECT_FORMULA_LIST), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    // Closed, then asked for again: the same dialog with its rows.
    pFirst->m_SingleGrid.InsertRow("发行价");
    ::SendMessageW(hDlg, WM_CLOSE, 0, 0);
    testsupport::PumpDialog(hDlg);
    EXPECT_FALSE(::IsWindowVisible(hDlg));
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_STOCK_SELECT);
    EXPECT_EQ(pFirst, g_pStockSelectDlg);
    EXPECT_EQ(hDlg, g_pStockSelectDlg->GetSafeHwnd());
    EXPECT_TRUE(::IsWindowVisible(hDlg));
    // The heading and the row inserted above. A dialog made afresh would have the heading alone.
    EXPECT_EQ(2, pFirst->m_SingleGrid.GetRowCount());
    // The frame's destruction frees, destroys and deletes it.
    DestroyFrame();
    // Keeps TearDown from destroying the frame a second time. From here on pFirst points to a
    // deleted object, so the checks use the global and the saved window handle.
    m_pFrame = nullptr;
    EXPECT_EQ(nullptr, g_pStockSelectDlg);
    EXPECT_FALSE(::IsWindow(hDlg));
    EXPECT_EQ(nullptr, Gf_GetStockSelectDialog());
}
} // namespace
