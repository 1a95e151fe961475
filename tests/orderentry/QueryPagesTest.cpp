// The deal, position, fund and contract pages in the real main sheet: the
// merged deal view, the sort of each kind of column, the closing order a
// position prepares on the order page, the balloon tip, the fund columns
// and the contract list.
#include "CantrelDlg.h"
#include "CantrelTestApp.h"

#include "CantrelGlobals.h"
#include "MessagePump.h"
#include "OrderPage.h"
#include "OrderTexts.h"
#include "TimerSource.h"
#include "TradeLists.h"
#include "TradeSession.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace cantreltest;

namespace
{
// GetItemText hands back a temporary CString; building the std::string from it here copies the
// text before the temporary goes, so callers may keep the result.
std::string Item(CListCtrl& list, int nRow, int nColumn)
{
    return (LPCTSTR)list.GetItemText(nRow, nColumn);
}

// Reads the cells from the top row down as they stand now, so comparing the result with a vector
// checks the row order and the row count in one step. An empty list gives an empty vector.
std::vector<std::string> Column(CListCtrl& list, int nColumn)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetItemCount(); ++i)
        texts.push_back(Item(list, i, nColumn));
    return texts;
}

// Fills a fixed-width field as the records hold it: zeros first, then at most nSize bytes of the
// text. A text of exactly nSize bytes or more leaves no terminating zero, so such a field must not
// be read as a C string.
void Put(char* pszField, size_t nSize, const char* pszText)
{
    memset(pszField, 0, nSize);
    memcpy(pszField, pszText, strnlen(pszText, nSize));
}

// The side of a deal lies in which volume is set: bought 1, sold 0 is a buy; 0 and 1 is a sell. A
// total line sets both. Contract, trade code, open/close and hedge are the same for all, so the
// rows of a test differ just by the arguments.
TradeDealItem Deal(const char* pszCustomer, DWORD dwOrder, const char* pszPrice, DWORD dwBought, DWORD dwSold,
                   const char* pszSystemNo, const char* pszDealNo)
{
    TradeDealItem item;
    memset(&item, 0, sizeof(item));
    Put(item.m_szCustomer, sizeof(item.m_szCustomer), pszCustomer);
    Put(item.m_szContract, sizeof(item.m_szContract), "IF2406");
    Put(item.m_szPrice, sizeof(item.m_szPrice), pszPrice);
    Put(item.m_szSystemNo, sizeof(item.m_szSystemNo), pszSystemNo);
    Put(item.m_szDealNo, sizeof(item.m_szDealNo), pszDealNo);
    Put(item.m_szTradeCode, sizeof(item.m_szTradeCode), "G800001");
    item.m_dwOrderNo = dwOrder;
    item.m_dwBought = dwBought;
    item.m_dwSold = dwSold;
    item.m_chOpenClose = '0';
    item.m_chHedge = '0';
    return item;
}

// The volumes go in unchecked: a today volume may exceed its total, as in the row with 0 sold and
// 6 sold today. That lets a test give each cell its own number, zero included.
PositionRow Position(const char* pszCustomer, char chHedge, int nBought, int nBoughtToday, int nSold, int nSoldToday,
                     const char* pszTradeCode)
{
    PositionRow row;
    memset(&row, 0, sizeof(row));
    Put(row.m_szCustomer, sizeof(row.m_szCustomer), pszCustomer);
    Put(row.m_szContract, sizeof(row.m_szContract), "IF2406");
    Put(row.m_szBuyPrice, sizeof(row.m_szBuyPrice), "3500.123");
    Put(row.m_szSellPrice, sizeof(row.m_szSellPrice), "3502");
    Put(row.m_szProfit, sizeof(row.m_szProfit), "-1200.50");
    Put(row.m_szTradeCode, sizeof(row.m_szTradeCode), pszTradeCode);
    row.m_chHedge = chHedge;
    row.m_nBought = nBought;
    row.m_nBoughtToday = nBoughtToday;
    row.m_nSold = nSold;
    row.m_nSoldToday = nSoldToday;
    return row;
}

class QueryPagesTest : public SheetFixture
{
protected:
    // The four lists are globals that outlive the sheet, so rows left here would show up in the
    // next test. The sort signs are not reset, which is why the sorting tests set theirs to 1
    // before the first click.
    void TearDown() override
    {
        EndStart();
        g_DealItemList.RemoveAll();
        g_PositionRowList.RemoveAll();
        g_FundRowList.RemoveAll();
        g_ContractList.RemoveAll();
        SheetFixture::TearDown();
    }
    // strMore is extra settings text and strSim holds the simulator's options. A fatal failure in
    // here returns from this helper alone, so the tests wrap the call in ASSERT_NO_FATAL_FAILURE
    // as well, or they would go on without a sheet.
    void Start(const std::string& strMore = std::string(), const std::string& strSim = std::string())
    {
        ASSERT_NO_FATAL_FAILURE(StartSheet(strSim, "Client Mode=0\r\n", strMore, "80001234", 2));
        // Let the login's own answers arrive before the test fills the lists.
        testsupport::PumpFor(300);
    }
    // The hint is the caption of a button on the sheet, not on a page, so it has to be read after
    // the activation or click that should have set it.
    std::string Hint() const
    {
        CString str;
        Sheet()->GetDlgItemText(CANTREL_STATUS_BUTTON, str);
        return (LPCTSTR)str;
    }
};

// ---- Deals -----------------------------------------------------------------------------------

TEST_F(QueryPagesTest, MergedDealsOfOneOrderAtOnePrice)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CQDealPage& page = Sheet()->m_dealPage;
    Sheet()->SetActivePage(2);
    ASSERT_NE(nullptr, page.m_hWnd);
    // Drops whatever the login brought, since the checks below count rows exactly.
    g_DealItemList.RemoveAll();
    // Nine deals make seven rows: the first three fold into one, the two prices of order 2 and the
    // two sides of order 3 stay apart, and the two total lines stay two rows although they are
    // identical.
    const TradeDealItem deals[] = {
        Deal("800001", 1, "3500", 1, 0, "S1", "D1"), Deal("800001", 1, "3500", 2, 0, "S1", "D2"),
        Deal("800001", 1, "3500", 4, 0, "S1", "D3"), // one order, one price: one row
        Deal("800001", 2, "3500", 1, 0, "S2", "D4"), Deal("800001", 2, "3510", 1, 0, "S2", "D5"), // two prices
        Deal("800001", 3, "3500", 1, 0, "S3", "D6"), Deal("800001", 3, "3500", 0, 1, "S3", "D7"), // buy and sell
        Deal("{合计}", 0, "0", 5, 5, "", ""),        Deal("{合计}", 0, "0", 5, 5, "", ""),        // totals
    };
    for (const TradeDealItem& deal : deals)
        g_DealItemList.AddTail(deal);
    page.CheckDlgButton(1243, BST_CHECKED);
    // CheckDlgButton changes the box without notifying the page, so the click is sent by hand to
    // make the page read the new state and fill its list again.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1243, BN_CLICKED), (LPARAM)page.GetDlgItem(1243)->m_hWnd);
    CListCtrl& list = page.GetList();
    ASSERT_EQ(7, list.GetItemCount());
    EXPECT_EQ((std::vector<std::string>{"合并", "D4", "D5", "D6", "D7", "", ""}), Column(list, 3));
    EXPECT_EQ((std::vector<std::string>{"合并", "S2", "S2", "S3", "S3", "", ""}), Column(list, 2));
    // Column 8 is the volume: 1 + 2 + 4 = 7 for the merged row. A total line shows bought plus
    // sold, 5 + 5 = 10.
    EXPECT_EQ((std::vector<std::string>{"7", "1", "1", "1", "1", "10", "10"}), Column(list, 8));
    EXPECT_EQ("3500.00", Item(list, 0, 9));
    EXPECT_EQ("3510.00", Item(list, 2, 9));
    EXPECT_EQ("买", Item(list, 3, 5));
    EXPECT_EQ(Gf_SideText('1'), Item(list, 4, 5));
    // The deals themselves stay as they came.
    ASSERT_EQ(9, g_DealItemList.GetCount());
    // Had the merge added up inside the global list, the head would now hold 7 instead of its own
    // 1.
    EXPECT_EQ(1u, g_DealItemList.GetHead().m_dwBought);
    EXPECT_STREQ("D1", g_DealItemList.GetHead().m_szDealNo);
    // Unchecked: every deal with its own numbers.
    page.CheckDlgButton(1243, BST_UNCHECKED);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1243, BN_CLICKED), (LPARAM)page.GetDlgItem(1243)->m_hWnd);
    ASSERT_EQ(9, list.GetItemCount());
    EXPECT_EQ((std::vector<std::string>{"D1", "D2", "D3", "D4", "D5", "D6", "D7", "", ""}), Column(list, 3));
    EXPECT_FALSE(page.GetMerge());
}

TEST_F(QueryPagesTest, DealFillEndsOnTheLastDeal)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CQDealPage& page = Sheet()->m_dealPage;
    Sheet()->SetActivePage(2);
    g_DealItemList.RemoveAll();
    // Order numbers 1 to 80 all differ, so merging finds nothing to fold and both rounds must show
    // 80 rows.
    for (int i = 0; i < 80; ++i)
        g_DealItemList.AddTail(Deal("800001", (DWORD)i + 1, "3500", 1, 0, "S", "D"));
    CListCtrl& list = page.GetList();
    for (BOOL bMerge : {FALSE, TRUE})
    {
        page.CheckDlgButton(1243, bMerge ? BST_CHECKED : BST_UNCHECKED);
        // Scrolls back to the top first, so that a view ending on the last deal can come only from
        // the fill and not from the round before.
        list.EnsureVisible(0, FALSE);
        page.FillList();
        ASSERT_EQ(80, list.GetItemCount()) << bMerge;
        ASSERT_GT(list.GetCountPerPage(), 0);
        // If all 80 rows fitted on the page, the next check would hold without any scrolling.
        EXPECT_LT(list.GetCountPerPage(), 80);
        // With 20 rows to a page, for example, the top row must be at index 60 or later.
        EXPECT_GE(list.GetTopIndex() + list.GetCountPerPage(), 80) << bMerge;
    }
}

TEST_F(QueryPagesTest, DealColumnsSortByTheirKind)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CQDealPage& page = Sheet()->m_dealPage;
    Sheet()->SetActivePage(2);
    g_DealItemList.RemoveAll();
    // The values are picked so that number order and text order differ. System numbers 10, 9, 100
    // sort by value as 9, 10, 100 but as text as 10, 100, 9; the prices as text would put 12000
    // first and 900 last.
    g_DealItemList.AddTail(Deal("800002", 10, "900", 1, 0, "10", "D10"));
    g_DealItemList.AddTail(Deal("800001", 9, "3500.5", 2, 0, "9", "D9"));
    g_DealItemList.AddTail(Deal("800003", 100, "12000", 3, 0, "100", "D100"));
    page.FillList();
    CListCtrl& list = page.GetList();
    // The clicks build on each other and must run in this order. The second click on column 2
    // reverses the first; columns 9 and 3 then start ascending again although the click before
    // column 9 had sorted downwards.
    struct
    {
        int nColumn;
        std::vector<std::string> expected; // column 0 after the click
    } const clicks[] = {
        {2, {"800001", "800002", "800003"}}, // system number by value, ascending first
        {2, {"800003", "800002", "800001"}},
        {9, {"800002", "800001", "800003"}}, // price by value: 900, 3500.5, 12000
        {3, {"800002", "800003", "800001"}}, // deal number as text, byte by byte: D10, D100, D9
    };
    g_DealSortSign = 1;
    for (const auto& click : clicks)
    {
        page.ClickColumn(click.nColumn);
        EXPECT_EQ(click.expected, Column(list, 0)) << click.nColumn;
    }
    // The last click sorted by deal number, so the prices now stand in the order of D10, D100, D9.
    // This shows that whole rows moved, not one column.
    EXPECT_EQ((std::vector<std::string>{"900.00", "12000.00", "3500.50"}), Column(list, 9));
}

TEST_F(QueryPagesTest, ReportedDealHasNoDealOrSystemNumber)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CQDealPage& page = Sheet()->m_dealPage;
    Sheet()->SetActivePage(2);
    g_DealItemList.RemoveAll();
    // Fills from the empty list first, so the single row found later comes from DealPageAddDeal
    // itself.
    page.FillList();
    TradeDealReport report;
    memset(&report, 0, sizeof(report));
    Put(report.m_szCustomer, sizeof(report.m_szCustomer), "800001");
    Put(report.m_szContract, sizeof(report.m_szContract), "IF2406");
    Put(report.m_szDealPrice, sizeof(report.m_szDealPrice), "3500");
    report.m_dwOrderNo = 1001;
    report.m_dwDealVolume = 3;
    report.m_byStatus = 'c';
    // A sell has no bit of its own: it is the absence of TRADE_ORDER_BUY that makes column 5 show
    // the sell text.
    report.m_byFlags = TRADE_ORDER_OPEN; // a sell that opens
    // One call has to do two things, checked separately below: store the deal in the global list
    // and show it in the page's list.
    Sheet()->DealPageAddDeal(report);
    ASSERT_EQ(1, g_DealItemList.GetCount());
    CListCtrl& list = page.GetList();
    ASSERT_EQ(1, list.GetItemCount());
    EXPECT_EQ("", Item(list, 0, 2));
    EXPECT_EQ("", Item(list, 0, 3));
    EXPECT_EQ("1001", Item(list, 0, 1));
    EXPECT_EQ(Gf_SideText('1'), Item(list, 0, 5));
    EXPECT_EQ("开仓", Item(list, 0, 7));
    EXPECT_EQ("3", Item(list, 0, 8));
    EXPECT_EQ("3500.00", Item(list, 0, 9));
    EXPECT_EQ('c', g_DealItemList.GetHead().m_byStatus);
}

// ---- Positions -------------------------------------------------------------------------------

TEST_F(QueryPagesTest, DoubleClickOnAVolumePreparesTheClosingOrder)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    CQPositionPage& page = pSheet->m_positionPage;
    COrderPage& order = pSheet->m_orderPage;
    pSheet->SetActivePage(3);
    ASSERT_NE(nullptr, page.m_hWnd);
    g_PositionRowList.RemoveAll();
    g_PositionRowList.AddTail(Position("800001", '0', 5, 2, 3, 0, "G800001"));
    g_PositionRowList.AddTail(Position("800002", '1', 7, 0, 4, 1, ""));
    g_PositionRowList.AddTail(Position("800003", 'x', 1, 0, 0, 6, "G800003"));
    g_PositionRowList.AddTail(Position("{合计}", '0', 13, 2, 7, 7, ""));
    page.FillList();
    ASSERT_EQ(4, page.GetList().GetItemCount());
    // Prices and profit appear here just as they came, three decimals included, while the deal
    // page turns "3500" into "3500.00".
    EXPECT_EQ("3500.123", Item(page.GetList(), 0, 5));
    EXPECT_EQ("-1200.50", Item(page.GetList(), 0, 9));
    // nDirection, nOpenClose and nHedge are combo box indexes: 0 buy and 1 sell, 1 close today and
    // 2 close, 0 and 1 for the hedge kind. Closing takes the opposite side: the 5 bought in row 0
    // become a sell of 5 with no flag set, the 3 sold a buy of 3 with TRADE_ORDER_BUY.
    struct
    {
        int nRow, nColumn;
        bool bPrepared;
        int nDirection, nOpenClose, nHedge;
        const char* pszLots;
        BYTE byFlags;
    } const cases[] = {
        {0, 3, true, 1, 2, 0, "5", 0},                                   // 总买持量: sell, 平仓
        {0, 4, true, 1, 1, 0, "2", 0},                                   // 今买持量: sell, 平今
        {0, 6, true, 0, 2, 0, "3", TRADE_ORDER_BUY},                     // 总卖持量: buy, 平仓
        {1, 7, true, 0, 1, 1, "1", TRADE_ORDER_BUY | TRADE_ORDER_HEDGE}, // 今卖持量, hedge '1'
        {2, 3, true, 1, 2, 1, "1", TRADE_ORDER_HEDGE},                   // any other hedge byte: 保值
        {0, 7, false, 0, 0, 0, nullptr, 0},                              // volume 0
        {1, 4, false, 0, 0, 0, nullptr, 0},                              // volume 0
        {0, 5, false, 0, 0, 0, nullptr, 0},                              // other columns
        {0, 0, false, 0, 0, 0, nullptr, 0},
        {0, 10, false, 0, 0, 0, nullptr, 0},
        {3, 3, false, 0, 0, 0, nullptr, 0}, // the total line
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nRow) + "/" + std::to_string(c.nColumn));
        // A prepared order leaves the order page active, so the position page is brought back
        // before each case.
        pSheet->SetActivePage(3);
        // Marks that no case expects: 77 lots, no price from the quote, all flag bits on. A
        // refused case must leave the lots and the quote mark alone, and a prepared one must clear
        // the stale bits, which a start value of 0 would not show.
        order.SetDlgItemText(IDC_ORDER_QUANTITY, "77");
        order.m_bPriceFromQuote = 0;
        order.m_order.m_byFlags = 0xFF;
        EXPECT_EQ(c.bPrepared, page.PrepareClosingOrder(c.nRow, c.nColumn) != FALSE);
        CString strLots;
        order.GetDlgItemText(IDC_ORDER_QUANTITY, strLots);
        if (!c.bPrepared)
        {
            EXPECT_STREQ("77", strLots);
            EXPECT_EQ(3, pSheet->GetActiveIndex());
            EXPECT_EQ(0, order.m_bPriceFromQuote);
            // The checks below do not apply to a refused cell, whose pszLots is null.
            continue;
        }
        EXPECT_STREQ(c.pszLots, strLots);
        EXPECT_EQ(0, pSheet->GetActiveIndex());
        EXPECT_EQ(c.nDirection, (int)order.SendDlgItemMessage(IDC_ORDER_BUY_SELL, CB_GETCURSEL, 0, 0));
        EXPECT_EQ(c.nOpenClose, (int)order.SendDlgItemMessage(IDC_ORDER_OPEN_CLOSE, CB_GETCURSEL, 0, 0));
        EXPECT_EQ(c.nHedge, (int)order.SendDlgItemMessage(IDC_ORDER_HEDGE, CB_GETCURSEL, 0, 0));
        EXPECT_EQ(c.byFlags, order.m_order.m_byFlags);
        EXPECT_EQ(1, order.m_bPriceFromQuote);
        // The record behind the displayed row supplies the expected customer and trade code, so
        // the table need not repeat them.
        const PositionRow* pRow = static_cast<const PositionRow*>(page.GetRowRecord(c.nRow));
        CString strCustomer, strContract;
        order.GetDlgItemText(IDC_ORDER_CUSTOMER, strCustomer);
        EXPECT_STREQ(pRow->m_szCustomer, strCustomer);
        EXPECT_STREQ("IF2406", order.GetContractText());
        if (pRow->m_szTradeCode[0] != '\0')
        {
            // Exactly one code, although earlier cases have already put theirs on the order page:
            // the codes must be replaced, not added to. Row 1 has no code and must leave the list
            // empty.
            ASSERT_EQ(1, order.GetTradeCodeCount());
            EXPECT_STREQ(pRow->m_szTradeCode, order.GetTradeCode(0));
            EXPECT_EQ(0, order.GetTradeCodeSelection());
        }
        else
        {
            EXPECT_EQ(0, order.GetTradeCodeCount());
        }
        // The quantity has the focus with its whole text selected.
        HWND hQuantity = ::GetDlgItem(order.m_hWnd, IDC_ORDER_QUANTITY);
        EXPECT_EQ(hQuantity, ::GetFocus());
        DWORD dwStart = 0, dwEnd = 0;
        ::SendMessage(hQuantity, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
        EXPECT_EQ(0u, dwStart);
        // EM_GETSEL gives the position after the last selected character, so the text "5" is
        // wholly selected at 0 to 1.
        EXPECT_EQ((DWORD)strLots.GetLength(), dwEnd);
    }
    // The notification's own path: the column it names.
    pSheet->SetActivePage(3);
    NMITEMACTIVATE activate = {};
    activate.hdr.hwndFrom = page.GetList().m_hWnd;
    activate.hdr.idFrom = TRADE_LIST_ID;
    activate.hdr.code = NM_DBLCLK;
    activate.iItem = 0;
    // Column 6 of row 0 holds the 3 sold lots, so the handler must reach the same result as the
    // direct call in the third case.
    activate.iSubItem = 6;
    page.SendMessage(WM_NOTIFY, TRADE_LIST_ID, (LPARAM)&activate);
    EXPECT_EQ(0, pSheet->GetActiveIndex());
    CString strLots;
    order.GetDlgItemText(IDC_ORDER_QUANTITY, strLots);
    EXPECT_STREQ("3", strLots);
}

TEST_F(QueryPagesTest, ServerTotalLineOfThePositionsPreparesNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start("", "--positions 3 --totals on"));
    CCantrelDlg* pSheet = Sheet();
    CQPositionPage& page = pSheet->m_positionPage;
    pSheet->SetActivePage(3);
    ASSERT_TRUE(g_TradeSession.QueryPositions());
    // The answers to the query arrive while messages are pumped; four rows are the three positions
    // and the total line.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return page.GetList().GetItemCount() == 4; }));
    EXPECT_EQ("{合计}", Item(page.GetList(), 3, 0));
    EXPECT_EQ("3", Item(page.GetList(), 3, 3));
    // The cell shows 3, so the refusal cannot come from an empty volume; it must come from the row
    // being a total.
    EXPECT_FALSE(page.PrepareClosingOrder(3, 3));
    EXPECT_EQ(3, pSheet->GetActiveIndex());
    // A row of the simulator's own prepares its order.
    EXPECT_TRUE(page.PrepareClosingOrder(0, 3));
    EXPECT_EQ(0, pSheet->GetActiveIndex());
}

TEST_F(QueryPagesTest, BalloonShapeAndShowing)
{
    // The hiding timer ticks every 100 ms in place of the period asked for.
    CScaledTimerSource timer(30, BALLOON_TIMER_HIDE);
    // Installed before the start so that the balloon's timer goes through it: 3000 ms divided by
    // 30 gives the 100 ms. The scope is declared after the timer and so is destroyed before it.
    CTimerSourceScope timerScope(&timer);
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    pSheet->SetActivePage(3);
    CBalloonTipWnd& balloon = pSheet->m_positionPage.m_balloon;
    ASSERT_NE(nullptr, balloon.m_hWnd);
    // The shape of the creation size (100 x 60): ellipse and tail.
    HRGN hWindow = ::CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies into a region that must already exist, hence the empty one above, and
    // returns ERROR for a window without a region. The copy belongs to the test, which deletes it.
    ASSERT_NE(ERROR, ::GetWindowRgn(balloon.m_hWnd, hWindow));
    // Points inside and outside the ellipse (10,10)-(100,70) and the tail
    // (0,0), (15,20), (25,40), (10,40).
    struct
    {
        // The ellipse has its centre at (55,40) and half axes of 45 and 30. (55,65) lies in it,
        // below the window's height of 60. (13,25) lies outside it, as 42/45 squared plus 15/30
        // squared is about 1.12, and counts as inside through the tail, which spans x 6.25 to 17.5
        // at that height.
        int x, y;
    } const points[] = {{55, 40}, {55, 65}, {13, 25}, {5, 8}, {2, 50}, {95, 5}, {99, 12}, {30, 5}};
    // Goes with points entry by entry; the loop takes its length from points, so both must grow
    // together.
    const bool inside[] = {true, true, true, true, false, false, false, false};
    for (size_t i = 0; i < sizeof(points) / sizeof(points[0]); ++i)
        EXPECT_EQ(inside[i], ::PtInRegion(hWindow, points[i].x, points[i].y) != FALSE)
            << points[i].x << "," << points[i].y;
    RECT rcBox = {};
    ::GetRgnBox(hWindow, &rcBox);
    EXPECT_LE(rcBox.left, 2);
    EXPECT_GT(rcBox.bottom, 60); // the ellipse reaches below the window (to 70)
    ::DeleteObject(hWindow);
    // The text box is the rectangle inscribed in the ellipse: half axes 45 and 30 times 0.707 give
    // 31 and 21 in whole pixels, so 55 ± 31 and 40 ± 21.
    EXPECT_EQ(CRect(24, 19, 86, 61), balloon.m_rcText);
    // A COLORREF keeps blue in the high byte, so this is RGB(213, 253, 224) and the border below
    // is RGB(0, 106, 53).
    EXPECT_EQ(0xE0FDD5u, balloon.m_crFill);
    EXPECT_EQ(0x356A00u, balloon.m_crBorder);
    // A second registration of the list keeps the first text.
    balloon.AddTool(&pSheet->m_positionPage.GetList(), "other", RGB(1, 2, 3));
    ASSERT_EQ(1u, balloon.m_tools.size());
    EXPECT_STREQ("双击，系统自动生成对应的平仓单", balloon.m_tools.begin()->second->m_strText);

    // A press in the list shows the tip at the cursor, not activated.
    HWND hActive = ::GetActiveWindow();
    ::SetFocus(pSheet->m_positionPage.GetList().m_hWnd);
    // The message goes straight to PreTranslateMessage and is not dispatched. The position comes
    // from msg.pt, which is in screen coordinates and so can be compared with GetWindowRect.
    MSG msg = {};
    msg.hwnd = pSheet->m_positionPage.GetList().m_hWnd;
    msg.message = WM_LBUTTONDOWN;
    msg.pt.x = 120;
    msg.pt.y = 90;
    pSheet->m_positionPage.PreTranslateMessage(&msg);
    EXPECT_TRUE(::IsWindowVisible(balloon.m_hWnd));
    CRect rc;
    ::GetWindowRect(balloon.m_hWnd, &rc);
    // The top left corner is the cursor; the window is now 300 x 500, no longer its creation size.
    EXPECT_EQ(CRect(120, 90, 420, 590), rc);
    EXPECT_EQ(hActive, ::GetActiveWindow());
    EXPECT_STREQ("双击，系统自动生成对应的平仓单", balloon.m_strText);
    // A key hides it.
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_DOWN;
    pSheet->m_positionPage.PreTranslateMessage(&msg);
    EXPECT_FALSE(::IsWindowVisible(balloon.m_hWnd));
    // Shown again, the next tick of its 3-second timer hides it.
    msg.message = WM_RBUTTONDOWN;
    pSheet->m_positionPage.PreTranslateMessage(&msg);
    ASSERT_TRUE(::IsWindowVisible(balloon.m_hWnd));
    // The timer source reports the period the balloon asked for, not the shortened one it runs
    // with.
    EXPECT_EQ(3000u, timer.LastPeriod(BALLOON_TIMER_HIDE));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !::IsWindowVisible(balloon.m_hWnd); }, 4000));
    // A press in another window shows nothing.
    msg.hwnd = pSheet->m_hWnd;
    msg.message = WM_LBUTTONDOWN;
    pSheet->m_positionPage.PreTranslateMessage(&msg);
    EXPECT_FALSE(::IsWindowVisible(balloon.m_hWnd));
}

// ---- Funds and contracts ---------------------------------------------------------------------

TEST_F(QueryPagesTest, FundColumnsSortByValueAndKeepTheirStoredWidths)
{
    std::string strWidths = "[QFund Width]\r\n";
    // Widths from 50 to 86 in steps of 3, all different, so a width applied to the wrong column
    // shows.
    for (int i = 0; i < 13; ++i)
        strWidths += std::to_string(i) + "=" + std::to_string(50 + 3 * i) + "\r\n";
    ASSERT_NO_FATAL_FAILURE(Start(strWidths));
    CQFundPage& page = Sheet()->m_fundPage;
    Sheet()->SetActivePage(4);
    ASSERT_NE(nullptr, page.m_hWnd);
    EXPECT_EQ("按/键或本按钮查询资金", Hint());
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(50 + 3 * i, page.GetList().GetColumnWidth(i)) << i;
    g_FundRowList.RemoveAll();
    // By value these sort as 900, 1000, 12000; as text 900 would come last.
    const char* const available[] = {"1000", "900", "12000"};
    // The letters run against the amounts: 900 has c, 1000 has b, 12000 has a. An ascending sort
    // by letter would turn the rows round.
    const char* const risk[] = {"b", "c", "a"};
    for (int i = 0; i < 3; ++i)
    {
        FundRow row;
        memset(&row, 0, sizeof(row));
        Put(row.m_szCustomer, sizeof(row.m_szCustomer), ("80000" + std::to_string(i + 1)).c_str());
        for (int k = 0; k < 14; ++k)
            Put(row.m_szField[k], sizeof(row.m_szField[k]), "1.00");
        Put(row.m_szField[0], sizeof(row.m_szField[0]), available[i]);
        Put(row.m_szField[8], sizeof(row.m_szField[8]), risk[i]);
        // This text would appear if column 12 took field 12; the check below expects "1.00" there.
        Put(row.m_szField[12], sizeof(row.m_szField[12]), "not shown");
        g_FundRowList.AddTail(row);
    }
    ::EnableWindow(::GetDlgItem(Sheet()->m_hWnd, CANTREL_STATUS_BUTTON), FALSE);
    // The status button was disabled just before, so its being enabled afterwards is the work of
    // this call.
    Sheet()->FundPageFillList();
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(Sheet()->m_hWnd, CANTREL_STATUS_BUTTON)));
    CListCtrl& list = page.GetList();
    ASSERT_EQ(3, list.GetItemCount());
    EXPECT_EQ("1.00", Item(list, 0, 12));
    g_FundSortSign = 1;
    page.ClickColumn(1);
    EXPECT_EQ((std::vector<std::string>{"900", "1000", "12000"}), Column(list, 1));
    for (int nColumn = 9; nColumn <= 12; ++nColumn)
    {
        // Clicking any of columns 9 to 12 must leave the rows as column 1 sorted them.
        page.ClickColumn(nColumn);
        EXPECT_EQ((std::vector<std::string>{"900", "1000", "12000"}), Column(list, 1)) << nColumn;
    }
}

TEST_F(QueryPagesTest, ContractClickSetsTheHintAndDoubleClickOpensTheOrderPage)
{
    // Key and name are paired by their number. The variety name differs from the contract's own
    // name, so the last check can tell which of them the order page shows.
    ASSERT_NO_FATAL_FAILURE(Start("[Variety key]\r\n0=IF\r\n[Variety name]\r\n0=沪深300\r\n"));
    CCantrelDlg* pSheet = Sheet();
    CQContractPage& page = pSheet->m_contractPage;
    pSheet->SetActivePage(5);
    ASSERT_NE(nullptr, page.m_hWnd);
    EXPECT_EQ("本页显示可以交易的合约", Hint());
    g_ContractList.RemoveAll();
    TradeContract contract;
    memset(&contract, 0, sizeof(contract));
    contract.m_byExchange = 'G';
    // Stored in an unsigned WORD as 65531; the list has to read it as signed 16-bit to show -5.
    contract.m_wLotsPerHand = (WORD)-5;
    Put(contract.m_szContract, sizeof(contract.m_szContract), "IF2406");
    Put(contract.m_szName, sizeof(contract.m_szName), "沪深2406");
    Put(contract.m_szLastDate, sizeof(contract.m_szLastDate), "20240621");
    // The list shows the speculation margin in column 4 and the hedge margin in column 5. The two
    // differ so that a swap is seen.
    Put(contract.m_szHedgeMargin, sizeof(contract.m_szHedgeMargin), "0.12");
    Put(contract.m_szSpeculationMargin, sizeof(contract.m_szSpeculationMargin), "0.15");
    g_ContractList.AddTail(contract);
    pSheet->ContractPageFillList();
    CListCtrl& list = page.GetList();
    ASSERT_EQ(1, list.GetItemCount());
    EXPECT_EQ((std::vector<std::string>{"IF2406", "G", "沪深2406", "-5", "0.15", "0.12", "20240621"}),
              (std::vector<std::string>{Item(list, 0, 0), Item(list, 0, 1), Item(list, 0, 2), Item(list, 0, 3),
                                        Item(list, 0, 4), Item(list, 0, 5), Item(list, 0, 6)}));
    // Another contract is put on the order page first, so that a single click which changed it
    // would be noticed.
    pSheet->m_orderPage.SetContractText("cu2407");
    NMITEMACTIVATE activate = {};
    activate.hdr.hwndFrom = list.m_hWnd;
    activate.hdr.idFrom = TRADE_LIST_ID;
    activate.hdr.code = NM_CLICK;
    activate.iItem = 0;
    page.SendMessage(WM_NOTIFY, TRADE_LIST_ID, (LPARAM)&activate);
    EXPECT_EQ("双击合约可以直接进入下单界面！", Hint());
    EXPECT_EQ(5, pSheet->GetActiveIndex());
    EXPECT_STREQ("cu2407", pSheet->m_orderPage.GetContractText());
    // The same notification is sent again with just its code changed, so the different outcome is
    // due to the double click alone.
    activate.hdr.code = NM_DBLCLK;
    page.SendMessage(WM_NOTIFY, TRADE_LIST_ID, (LPARAM)&activate);
    EXPECT_EQ(0, pSheet->GetActiveIndex());
    EXPECT_STREQ("IF2406", pSheet->m_orderPage.GetContractText());
    CString strName;
    pSheet->m_orderPage.GetDlgItemText(IDC_ORDER_CONTRACT_TAG, strName);
    EXPECT_STREQ("沪深300", strName);
}
} // namespace
