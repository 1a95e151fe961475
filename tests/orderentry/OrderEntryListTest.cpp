// The order entry page's share of the answers in the real sheet against the
// trading simulator: the day's order list beside the order query page's,
// deals and reports on its rows, its cancel question, the availability hint,
// the quote box and its colours.
#include "CantrelDlg.h"
#include "CantrelTestApp.h"

#include "CantrelGlobals.h"
#include "ColorDialog.h"
#include "Dc.h"
#include "OrderListIds.h"
#include "OrderPage.h"
#include "QOrderPage.h"
#include "TradeLists.h"
#include "TradeSession.h"
#include "TradeSettings.h"
#include "TradeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace cantreltest;

namespace
{
BOOL AnswerColour(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*)
{
    CColorDialog* pColour = dynamic_cast<CColorDialog*>(pDialog);
    if (pColour == nullptr)
        return FALSE;
    pColour->m_cc.rgbResult = RGB(10, 20, 30);
    *pnResult = IDOK;
    return TRUE;
}

class OrderEntryListTest : public SheetFixture
{
protected:
    void TearDown() override
    {
        EndStart();
        g_FailedOrderList.RemoveAll();
        g_OrderItemList.RemoveAll();
        SheetFixture::TearDown();
    }
    void Start(const std::string& strConfig, const std::string& strSim = std::string())
    {
        g_FailedOrderList.RemoveAll();
        ASSERT_NO_FATAL_FAILURE(StartSheet(strSim, "Client Mode=0\r\n" + strConfig));
        Sheet()->SetActivePage(1);
        Sheet()->SetActivePage(0);
        ASSERT_NE(nullptr, List());
        m_recorder.m_boxes.clear();
    }
    COrderPage& Page() const { return Sheet()->m_orderPage; }
    HWND List() const { return ::GetDlgItem(Page().m_hWnd, IDC_ORDER_LIST); }
    int Rows() const { return (int)::SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0); }
    std::string Cell(int nRow, int nColumn) const
    {
        wchar_t szText[256] = {};
        LVITEMW item = {};
        item.iSubItem = nColumn;
        item.pszText = szText;
        item.cchTextMax = 255;
        ::SendMessageW(List(), LVM_GETITEMTEXTW, nRow, (LPARAM)&item);
        char szGbk[512] = {};
        ::WideCharToMultiByte(936, 0, szText, -1, szGbk, sizeof(szGbk), nullptr, nullptr);
        return szGbk;
    }
    int Row(DWORD dwOrderNo) const
    {
        for (int i = 0; i < Rows(); ++i)
            if (Cell(i, 0) == std::to_string(dwOrderNo))
                return i;
        return -1;
    }
    std::string HintText() const
    {
        CString str;
        CWnd::FromHandle(::GetDlgItem(Sheet()->m_hWnd, CANTREL_STATUS_BUTTON))->GetWindowText(str);
        return (LPCTSTR)str;
    }
    static TradeOrderItem Item(DWORD dwOrderNo, BYTE byStatus)
    {
        TradeOrderItem item;
        memset(&item, 0, sizeof(item));
        Gf_SetTradeText(item.m_szTrader, "80001234");
        Gf_SetTradeText(item.m_szCustomer, "800001");
        Gf_SetTradeText(item.m_szContract, "IF2406");
        Gf_SetTradeText(item.m_szPrice, "3500");
        item.m_dwOrderNo = dwOrderNo;
        item.m_byStatus = byStatus;
        item.m_chBuySell = '0';
        item.m_chOpenClose = '0';
        item.m_dwVolume = 4;
        item.m_dwRemaining = 4;
        return item;
    }
    // An order of customer 800001 for IF2406 as the order page sends it.
    static TradeOrder NewOrder(LPCTSTR pszPrice, DWORD dwVolume, BYTE byFlags)
    {
        TradeOrder order;
        memset(&order, 0, sizeof(order));
        Gf_SetTradeText(order.m_szTrader, "80001234");
        Gf_SetTradeText(order.m_szCustomer, "800001");
        Gf_SetTradeText(order.m_szContract, "IF2406");
        Gf_SetTradeText(order.m_szPrice, pszPrice);
        order.m_dwVolume = order.m_dwVolume2 = dwVolume;
        order.m_byFlags = byFlags;
        return order;
    }
    // A click on a column header of the list as it reports it.
    void ClickHeader(int nColumn)
    {
        NMLISTVIEW nm = {};
        nm.hdr.hwndFrom = List();
        nm.hdr.idFrom = IDC_ORDER_LIST;
        nm.hdr.code = LVN_COLUMNCLICK;
        nm.iSubItem = nColumn;
        Page().SendMessage(WM_NOTIFY, IDC_ORDER_LIST, (LPARAM)&nm);
    }
    // A double-click on a row of the list as it reports it.
    void DoubleClick(int nRow)
    {
        LVITEMW state = {};
        state.stateMask = LVIS_SELECTED;
        ::SendMessageW(List(), LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&state);
        state.state = LVIS_SELECTED;
        ::SendMessageW(List(), LVM_SETITEMSTATE, nRow, (LPARAM)&state);
        NMITEMACTIVATE nm = {};
        nm.hdr.hwndFrom = List();
        nm.hdr.idFrom = IDC_ORDER_LIST;
        nm.hdr.code = NM_DBLCLK;
        nm.iItem = nRow;
        Page().SendMessage(WM_NOTIFY, IDC_ORDER_LIST, (LPARAM)&nm);
    }

};

TEST_F(OrderEntryListTest, AnsweredOrderInBothListsWithDealsAndReports)
{
    ASSERT_NO_FATAL_FAILURE(Start("OrderDealed=1\r\nOrderDeleted=1\r\n", "--deal-delay 40 --full-deal-limit 1"));
    TradeOrder order = NewOrder("3500", 3, TRADE_ORDER_BUY | TRADE_ORDER_OPEN);
    ASSERT_TRUE(g_TradeSession.SendOrder(order, 'G', "single"));
    // Answered, then partly dealt: both lists show it.
    // Wait for the row as the partial deal leaves it (status and volumes).
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return Row(1001) >= 0 && Cell(Row(1001), 3) == "部分成交" && Cell(Row(1001), 6) == "3:2"; }))
        << (Row(1001) >= 0 ? Cell(Row(1001), 3) + " " + Cell(Row(1001), 6) : std::string("no row"));
    const int nQueryRow = Sheet()->m_qOrderPage.FindOrderRow(1001);
    ASSERT_GE(nQueryRow, 0);
    EXPECT_EQ("部分成交", std::string(Sheet()->m_qOrderPage.GetList().GetItemText(nQueryRow, 3)));

    // Rows of the list: a deal that fills an order with "已成交" unchecked
    // removes that row only; a report adds no row.
    g_OrderItemList.RemoveAll();
    g_OrderItemList.AddTail(Item(7, 'a'));
    g_OrderItemList.AddTail(Item(8, 'a'));
    Sheet()->m_qOrderPage.CheckDlgButton(IDC_QORDER_DEALT, BST_UNCHECKED);
    Page().FillOrderList();
    ASSERT_EQ(2, Rows());
    TradeDealReport deal;
    memset(&deal, 0, sizeof(deal));
    deal.m_dwOrderNo = 7;
    deal.m_dwDealVolume = 4;
    deal.m_dwOrderVolume = 4;
    Sheet()->m_qOrderPage.ApplyDeal(deal);
    Page().ApplyDeal(deal);
    EXPECT_EQ(-1, Row(7));
    EXPECT_EQ(1, Rows());
    // The selection stays with the newest order's row.
    EXPECT_EQ(LVIS_SELECTED, (int)::SendMessageW(List(), LVM_GETITEMSTATE, Row(8), LVIS_SELECTED));
    TradeOrder report;
    memset(&report, 0, sizeof(report));
    report.m_dwOrderNo = 99;
    report.m_byStatus = 'a';
    Page().ApplyOrderReport(report);
    EXPECT_EQ(1, Rows());
    // A cancel report with "已撤单" checked keeps the row: "部成部撤" after a partial fill.
    report.m_dwOrderNo = 8;
    report.m_byStatus = 'd';
    report.m_dwVolume = 4;
    report.m_dwCheckValue = 1;
    Gf_SetTradeText(report.m_szSystemNo, "S8");
    Page().ApplyOrderReport(report);
    EXPECT_EQ("部成部撤", Cell(Row(8), 3));
    EXPECT_EQ("S8", Cell(Row(8), 8));
}

TEST_F(OrderEntryListTest, CancelQuestionsOfTheDayList)
{
    ASSERT_NO_FATAL_FAILURE(Start("OrderDealed=1\r\nOrderDeleted=1\r\n"));
    g_OrderItemList.RemoveAll();
    g_OrderItemList.AddTail(Item(41, 'n'));
    g_OrderItemList.AddTail(Item(42, 'a'));
    g_OrderItemList.AddTail(Item(43, 'c'));
    Page().FillOrderList();
    ASSERT_EQ(3, Rows());
    // The newest row is the selected one.
    EXPECT_EQ(LVIS_SELECTED, (int)::SendMessageW(List(), LVM_GETITEMSTATE, 2, LVIS_SELECTED));

    m_recorder.m_boxAnswers = {IDNO, IDYES};
    DoubleClick(Row(41));
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ(
        "41 号委托单状态不明, 可能已经报入, 请致电交易所场内核实.\n\r如果要强行撤除, 本撤单命令将只在本系统内执行, "
        "交易所不会接受该操作.\n\r千万慎重!",
        m_recorder.m_boxes[0].m_strText);
    EXPECT_EQ((UINT)(MB_YESNO | MB_DEFBUTTON2), m_recorder.m_boxes[0].m_nType & (MB_TYPEMASK | MB_DEFMASK));
    DoubleClick(Row(42));
    ASSERT_EQ(2u, m_recorder.m_boxes.size());
    EXPECT_STREQ("确认撤除单号为42的委托?", m_recorder.m_boxes[1].m_strText);
    const auto cancels = m_sim.WaitForLines("RECV type=53 ", 1);
    ASSERT_EQ(1u, cancels.size());
    // Order 42 with 'f' and the account at 114 (hex offset 228).
    const std::string strBody = tradetest::Field(cancels[0], "body");
    EXPECT_EQ("0000002A", strBody.substr(104, 8));
    EXPECT_EQ("66", strBody.substr(148, 2));
    EXPECT_EQ("3830303031323334", strBody.substr(228, 16));
    // A dealt order: no question.
    DoubleClick(Row(43));
    EXPECT_EQ(2u, m_recorder.m_boxes.size());
}

TEST_F(OrderEntryListTest, HintPairingQuoteBoxAndColours)
{
    ASSERT_NO_FATAL_FAILURE(Start(""));
    CString& strPending = Sheet()->m_strPendingAvailability;
    // The maximum first: it waits as the pending text.
    strPending.Empty();
    Page().ShowHint("可开手数:5");
    EXPECT_EQ("可开手数:5", HintText());
    EXPECT_STREQ("可开手数:5", strPending);
    // The closable text first: both together.
    strPending = "可用:100,可平:2,可平今:0";
    Page().ShowHint("可开手数:6");
    EXPECT_EQ("可开手数:6  可用:100,可平:2,可平今:0", HintText());
    // A new visit empties the pending text: only the new answer.
    strPending.Empty();
    Page().ShowHint("可开手数:7");
    EXPECT_EQ("可开手数:7", HintText());

    // The quote box keeps its texts when a quote fails.
    TradeQuote quote;
    memset(&quote, 0, sizeof(quote));
    memcpy(quote.m_szContract, "IF2406", 6);
    quote.m_dwValues[TRADE_QUOTE_BID_PRICE] = 3499;
    quote.m_dwValues[TRADE_QUOTE_ASK_PRICE] = 3501;
    quote.m_dwValues[TRADE_QUOTE_LIMIT_UP] = 3850;
    Page().ShowQuote(&quote);
    Page().ShowQuote(nullptr);
    CString strText;
    Page().GetDlgItemText(IDC_ORDER_ASK_PRICE, strText);
    EXPECT_STREQ("3501", strText);
    Page().GetDlgItemText(IDC_ORDER_LIMIT_UP, strText);
    EXPECT_STREQ("3850", strText);
    Page().GetDlgItemText(IDC_ORDER_QUOTE_BOX, strText);
    EXPECT_STREQ(" 行情：IF2406 ", strText);

    // A double-click in the quote box picks the colour, kept in [HQColor].
    m_recorder.m_pfnDialog = &AnswerColour;
    CRect rcBox;
    Page().GetDlgItem(IDC_ORDER_QUOTE_BOX)->GetWindowRect(&rcBox);
    MSG msg = {};
    msg.hwnd = Page().GetDlgItem(IDC_ORDER_QUOTE_BOX)->m_hWnd;
    msg.message = WM_LBUTTONDBLCLK;
    msg.pt = rcBox.CenterPoint();
    EXPECT_TRUE(Page().PreTranslateMessage(&msg));
    EXPECT_EQ(10, Gf_ReadIniInt("HQColor", "Read", -1));
    EXPECT_EQ(20, Gf_ReadIniInt("HQColor", "Green", -1));
    EXPECT_EQ(30, Gf_ReadIniInt("HQColor", "Blue", -1));

    // Colours by control and selection.
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    Page().OnCtlColor(&dc, Page().GetDlgItem(IDC_ORDER_BID_PRICE), CTLCOLOR_EDIT);
    EXPECT_EQ(RGB(10, 20, 30), dc.GetTextColor());
    const struct
    {
        int nId;
        int nSel;
        COLORREF cr;
    } colours[] = {
        {IDC_ORDER_BUY_SELL, 0, RGB(255, 0, 0)},   {IDC_ORDER_BUY_SELL, 1, RGB(0, 128, 0)},
        {IDC_ORDER_HEDGE, 0, RGB(255, 0, 0)},      {IDC_ORDER_HEDGE, 1, RGB(0, 128, 0)},
        {IDC_ORDER_OPEN_CLOSE, 0, RGB(255, 0, 0)}, {IDC_ORDER_OPEN_CLOSE, 1, RGB(0, 0, 0)},
        {IDC_ORDER_OPEN_CLOSE, 2, RGB(0, 128, 0)},
    };
    for (const auto& c : colours)
    {
        Page().SendDlgItemMessage(c.nId, CB_SETCURSEL, c.nSel, 0);
        dc.SetTextColor(RGB(1, 2, 3));
        Page().OnCtlColor(&dc, Page().GetDlgItem(c.nId), CTLCOLOR_EDIT);
        EXPECT_EQ(c.cr, dc.GetTextColor()) << c.nId << " " << c.nSel;
    }
}
TEST_F(OrderEntryListTest, AppendedOrderAddsOneRowOnlyWhileTheRowsFollowTheList)
{
    ASSERT_NO_FATAL_FAILURE(Start("OrderDealed=1\r\nOrderDeleted=1\r\n"));
    CQOrderPage& query = Sheet()->m_qOrderPage;
    g_OrderItemList.RemoveAll();
    g_OrderItemList.AddTail(Item(1, 'a'));
    query.FillList();
    Page().FillOrderList();
    TradeOrder order;
    memset(&order, 0, sizeof(order));
    order.m_dwOrderNo = 2;
    order.m_byStatus = 'a';
    order.m_dwVolume = 1;
    // Appended: one row more in both lists.
    query.AppendOrder(order);
    Page().FillOrderList();
    EXPECT_EQ(2, query.GetList().GetItemCount());
    EXPECT_EQ(2, Rows());
    EXPECT_EQ("2", Cell(1, 0));
    // The list rebuilt (nodes may be reused): a full refill shows the new states.
    g_OrderItemList.RemoveAll();
    g_OrderItemList.AddTail(Item(1, 'c'));
    g_OrderItemList.AddTail(Item(2, 'd'));
    g_OrderItemList.AddTail(Item(3, 'a'));
    query.FillList();
    Page().FillOrderList();
    ASSERT_EQ(3, Rows());
    EXPECT_EQ("全部成交", Cell(0, 3));
    EXPECT_EQ("已经撤销", Cell(1, 3));
    // After a header click the rows are out of the lists' order: a refill.
    ClickHeader(0);
    if (Cell(0, 0) == "1") // one more click for the descending order
        ClickHeader(0);
    ASSERT_EQ("3", Cell(0, 0));
    order.m_dwOrderNo = 4;
    query.AppendOrder(order);
    Page().FillOrderList();
    ASSERT_EQ(4, Rows());
    EXPECT_EQ("1", Cell(0, 0));
    EXPECT_EQ("4", Cell(3, 0));
}
} // namespace

namespace
{
// The colours the list paints a row with, from the list's own painting into a bitmap.
struct RowPaint
{
    bool bSelectedColour = false; // the row's background is the selected-row colour
    bool bText = false;           // text pixels inside the row's first column
};

RowPaint PaintedRow(HWND hList, int nRow)
{
    RowPaint paint;
    RECT rcClient;
    ::GetClientRect(hList, &rcClient);
    RECT rcRow = {LVIR_BOUNDS, 0, 0, 0};
    if (!::SendMessageW(hList, LVM_GETITEMRECT, nRow, (LPARAM)&rcRow) || rcRow.top < 0 ||
        rcRow.bottom > rcClient.bottom)
        return paint;
    HDC hScreen = ::GetDC(hList);
    HDC hDC = ::CreateCompatibleDC(hScreen);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, rcClient.right, rcClient.bottom);
    ::ReleaseDC(hList, hScreen);
    HGDIOBJ hOld = ::SelectObject(hDC, hBitmap);
    ::SendMessageW(hList, WM_PRINTCLIENT, (WPARAM)hDC, PRF_CLIENT | PRF_ERASEBKGND);
    const COLORREF crBack = (COLORREF)::SendMessageW(hList, LVM_GETBKCOLOR, 0, 0);
    const COLORREF crText = (COLORREF)::SendMessageW(hList, LVM_GETTEXTCOLOR, 0, 0);
    // The first column's text: right-aligned order numbers in a 100-pixel column.
    const int nColumnWidth = (int)::SendMessageW(hList, LVM_GETCOLUMNWIDTH, 0, 0);
    int nSelected = 0, nAll = 0;
    for (int y = rcRow.top + 1; y < rcRow.bottom - 1; ++y)
        for (int x = rcRow.left + 2; x < rcRow.left + nColumnWidth - 2 && x < rcClient.right; ++x)
        {
            const COLORREF cr = ::GetPixel(hDC, x, y);
            ++nAll;
            if (cr == ::GetSysColor(COLOR_HIGHLIGHT) || cr == ::GetSysColor(COLOR_BTNFACE))
                ++nSelected;
            // Text: pixels well away from the background, towards the text colour.
            const int nFromBack = abs(GetRValue(cr) - GetRValue(crBack)) + abs(GetGValue(cr) - GetGValue(crBack)) +
                                  abs(GetBValue(cr) - GetBValue(crBack));
            const int nFromText = abs(GetRValue(cr) - GetRValue(crText)) + abs(GetGValue(cr) - GetGValue(crText)) +
                                  abs(GetBValue(cr) - GetBValue(crText));
            if (nFromBack > 200 && nFromText < nFromBack)
                paint.bText = true;
        }
    paint.bSelectedColour = nAll > 0 && nSelected > nAll / 2;
    ::SelectObject(hDC, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hDC);
    return paint;
}
} // namespace

namespace
{
// Pixels of the list's rows (below its header) that differ between the
// screen and a fresh paint of the list into a bitmap: what an update left
// stale on the screen.
int StaleRowPixels(HWND hList)
{
    RECT rcClient;
    ::GetClientRect(hList, &rcClient);
    RECT rcHeader = {};
    if (HWND hHeader = (HWND)::SendMessageW(hList, LVM_GETHEADER, 0, 0))
        ::GetWindowRect(hHeader, &rcHeader);
    const int nTop = rcHeader.bottom - rcHeader.top;
    HDC hScreen = ::GetDC(hList);
    HDC hShown = ::CreateCompatibleDC(hScreen);
    HDC hFresh = ::CreateCompatibleDC(hScreen);
    HBITMAP hShownBitmap = ::CreateCompatibleBitmap(hScreen, rcClient.right, rcClient.bottom);
    HBITMAP hFreshBitmap = ::CreateCompatibleBitmap(hScreen, rcClient.right, rcClient.bottom);
    HGDIOBJ hOldShown = ::SelectObject(hShown, hShownBitmap);
    HGDIOBJ hOldFresh = ::SelectObject(hFresh, hFreshBitmap);
    ::BitBlt(hShown, 0, 0, rcClient.right, rcClient.bottom, hScreen, 0, 0, SRCCOPY);
    ::ReleaseDC(hList, hScreen);
    ::SendMessageW(hList, WM_PRINTCLIENT, (WPARAM)hFresh, PRF_CLIENT | PRF_ERASEBKGND);
    int nStale = 0;
    for (int y = nTop; y < rcClient.bottom; ++y)
        for (int x = 0; x < rcClient.right; ++x)
            if (::GetPixel(hShown, x, y) != ::GetPixel(hFresh, x, y))
                ++nStale;
    ::SelectObject(hShown, hOldShown);
    ::SelectObject(hFresh, hOldFresh);
    ::DeleteObject(hShownBitmap);
    ::DeleteObject(hFreshBitmap);
    ::DeleteDC(hShown);
    ::DeleteDC(hFresh);
    return nStale;
}

// The pixels of the whole list window (rows, header, frame and scroll bars)
// that differ from what a repaint of all of it shows.
std::vector<COLORREF> WindowPixels(HWND hList, int& nWidth, int& nHeight)
{
    RECT rcWindow;
    ::GetWindowRect(hList, &rcWindow);
    nWidth = rcWindow.right - rcWindow.left;
    nHeight = rcWindow.bottom - rcWindow.top;
    HDC hWindow = ::GetWindowDC(hList);
    HDC hMemory = ::CreateCompatibleDC(hWindow);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = nWidth;
    info.bmiHeader.biHeight = -nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(hWindow, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
    ::BitBlt(hMemory, 0, 0, nWidth, nHeight, hWindow, 0, 0, SRCCOPY);
    ::GdiFlush();
    std::vector<COLORREF> pixels((const COLORREF*)pBits, (const COLORREF*)pBits + (size_t)nWidth * (size_t)nHeight);
    ::SelectObject(hMemory, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMemory);
    ::ReleaseDC(hList, hWindow);
    return pixels;
}

int StaleWindowPixels(HWND hList)
{
    int nWidth = 0, nHeight = 0, nFreshWidth = 0, nFreshHeight = 0;
    const std::vector<COLORREF> shown = WindowPixels(hList, nWidth, nHeight);
    ::RedrawWindow(hList, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const std::vector<COLORREF> fresh = WindowPixels(hList, nFreshWidth, nFreshHeight);
    if (nWidth != nFreshWidth || nHeight != nFreshHeight)
        return -1;
    int nStale = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != fresh[i])
            ++nStale;
    return nStale;
}
} // namespace

TEST_F(OrderEntryListTest, TwentyThousandOrdersShowTheNewestAnsweredOrderAndKeepSelectionSortAndColours)
{
    // Orders are answered, not dealt (a deal would bring the server's own day's orders).
    ASSERT_NO_FATAL_FAILURE(Start("OrderDealed=1\r\nOrderDeleted=1\r\n", "--full-deal-limit 0"));
    CQOrderPage& query = Sheet()->m_qOrderPage;
    const int nOrders = 20000;
    g_OrderItemList.RemoveAll();
    for (int i = 0; i < nOrders; ++i)
        g_OrderItemList.AddTail(Item(100000 + i, 'a'));
    query.FillList();
    Page().FillOrderList();
    ASSERT_EQ(nOrders, Rows());
    ASSERT_EQ(nOrders, query.GetList().GetItemCount());
    EXPECT_EQ("100000", Cell(0, 0));
    EXPECT_EQ("119999", Cell(nOrders - 1, 0));
    EXPECT_EQ("IF2406", Cell(nOrders - 1, 2));
    EXPECT_EQ("4:4", Cell(nOrders - 1, 6));
    EXPECT_EQ(&g_OrderItemList.GetTail(), query.GetRowRecord(nOrders - 1));

    // An order answered by the server: a row more on both lists, the newest
    // shown and selected on the order entry page's.
    TradeOrder order = NewOrder("3510", 2, TRADE_ORDER_OPEN);
    ASSERT_TRUE(g_TradeSession.SendOrder(order, 'G', "single"));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Rows() == nOrders + 1; }))
        << Rows() << " " << g_FailedOrderList.GetCount() << " " << HintText();
    const int nNewest = nOrders;
    const std::string strNumber = Cell(nNewest, 0);
    EXPECT_EQ(std::to_string(g_OrderItemList.GetTail().m_dwOrderNo), strNumber);
    EXPECT_EQ("3510", Cell(nNewest, 7));
    EXPECT_EQ(Gf_SideText('1'), Cell(nNewest, 4));
    EXPECT_EQ(nOrders + 1, query.GetList().GetItemCount());
    EXPECT_EQ(strNumber, std::string(query.GetList().GetItemText(nNewest, 0)));
    EXPECT_EQ(LVIS_SELECTED | LVIS_FOCUSED,
              (int)::SendMessageW(List(), LVM_GETITEMSTATE, nNewest, LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(-1, (int)::SendMessageW(List(), LVM_GETNEXTITEM, nNewest, LVNI_SELECTED));
    EXPECT_EQ(nNewest, (int)::SendMessageW(List(), LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED));
    // Painted: on the screen what a fresh paint shows (the rows moved up by
    // the scroll, the new one drawn), the newest row in the selected colour,
    // the one above in the list's own colours with its text.
    ::UpdateWindow(List());
    EXPECT_EQ(0, StaleRowPixels(List()));
    const RowPaint newest = PaintedRow(List(), nNewest);
    const RowPaint above = PaintedRow(List(), nNewest - 1);
    EXPECT_TRUE(newest.bSelectedColour);
    EXPECT_FALSE(above.bSelectedColour);
    EXPECT_TRUE(above.bText);

    // A report on a row, a selected row in the middle, then a header click:
    // the rows in the order of the numbers (the server's number of the new
    // order is the smallest), the report's text and the selection staying
    // with their orders.
    TradeOrder report;
    memset(&report, 0, sizeof(report));
    report.m_dwOrderNo = 100007;
    report.m_byStatus = 'd';
    report.m_dwVolume = 4;
    report.m_dwCheckValue = 1;
    Page().ApplyOrderReport(report);
    ASSERT_EQ("部成部撤", Cell(7, 3));
    m_recorder.m_boxAnswers = {IDNO};
    DoubleClick(500); // selects row 500 (the cancel question is answered no)
    EXPECT_EQ(1u, m_recorder.m_boxes.size());
    ASSERT_EQ("100500", Cell(500, 0));
    ClickHeader(0);
    if (Cell(0, 0) != strNumber) // one more click for the ascending order
        ClickHeader(0);
    ASSERT_LT(std::stoul(strNumber), 100000ul);
    ASSERT_EQ(strNumber, Cell(0, 0));
    EXPECT_EQ("100000", Cell(1, 0));
    EXPECT_EQ("119999", Cell(nOrders, 0));
    const int nSelected = (int)::SendMessageW(List(), LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
    ASSERT_GE(nSelected, 0);
    EXPECT_EQ("100500", Cell(nSelected, 0));
    EXPECT_EQ(-1, (int)::SendMessageW(List(), LVM_GETNEXTITEM, nSelected, LVNI_SELECTED));
    EXPECT_EQ("部成部撤", Cell(Row(100007), 3));
    EXPECT_EQ("已经报入", Cell(Row(100008), 3));
}

TEST_F(OrderEntryListTest, AnswersAndRefillsBeforeAPaintLeaveTheScreenAsAFreshPaint)
{
    // Changes that come faster than the list paints (answers handled back to
    // back, a refill and an answer, a row selected out of sight): when the
    // list paints at last, its window (rows, header, scroll bars) is what a
    // repaint of all of it shows, and only the newest order is selected.
    ASSERT_NO_FATAL_FAILURE(Start("OrderDealed=1\r\nOrderDeleted=1\r\n"));
    CQOrderPage& query = Sheet()->m_qOrderPage;
    // The day's orders (after those there are, unless bAgain) refilled into both lists.
    auto refill = [&](DWORD dwFirst, int nCount, bool bAgain)
    {
        if (!bAgain)
            g_OrderItemList.RemoveAll();
        for (int i = 0; i < nCount; ++i)
            g_OrderItemList.AddTail(Item(dwFirst + i, 'a'));
        query.FillList();
        Page().FillOrderList();
    };
    refill(100000, 2000, false);
    ::UpdateWindow(List());
    DWORD dwNext = 300000;
    auto answer = [&]()
    {
        TradeOrder order = NewOrder("3510", 2, TRADE_ORDER_OPEN);
        order.m_dwOrderNo = dwNext++;
        Sheet()->QOrderPageAppendOrder(order);
        Sheet()->OrderPageFillOrderList();
    };
    auto checkNewest = [&](const char* pszWhen)
    {
        const int nNewest = Rows() - 1;
        EXPECT_EQ(std::to_string(dwNext - 1), Cell(nNewest, 0)) << pszWhen;
        EXPECT_EQ(1, (int)::SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0)) << pszWhen;
        EXPECT_EQ(LVIS_SELECTED | LVIS_FOCUSED,
                  (int)::SendMessageW(List(), LVM_GETITEMSTATE, nNewest, LVIS_SELECTED | LVIS_FOCUSED))
            << pszWhen;
        EXPECT_EQ(Rows(), query.GetList().GetItemCount()) << pszWhen;
    };
    answer();
    answer();
    answer();
    ::UpdateWindow(List());
    ASSERT_EQ(2003, Rows());
    checkNewest("three answers");
    EXPECT_EQ(0, StaleWindowPixels(List())) << "three answers";

    // A refill (the scroll bars change) and an answer before the paint.
    refill(200000, 3000, true);
    answer();
    ::UpdateWindow(List());
    ASSERT_EQ(5004, Rows());
    checkNewest("a refill and an answer");
    EXPECT_EQ(0, StaleWindowPixels(List())) << "a refill and an answer";

    // A row selected far above the rows shown: an answer selects the newest
    // order only.
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    ::SendMessageW(List(), LVM_SETITEMSTATE, 10, (LPARAM)&state);
    ::UpdateWindow(List());
    answer();
    ::UpdateWindow(List());
    checkNewest("a row selected out of sight");
    EXPECT_EQ(0, (int)::SendMessageW(List(), LVM_GETITEMSTATE, 10, LVIS_SELECTED));
    EXPECT_EQ(0, StaleWindowPixels(List())) << "a row selected out of sight";

    // A refill to a few rows: the scroll bars go.
    refill(400000, 3, false);
    ::UpdateWindow(List());
    ASSERT_EQ(3, Rows());
    EXPECT_EQ(0, StaleWindowPixels(List())) << "a refill to a few rows";
}

TEST_F(OrderEntryListTest, DealsThatRemoveRowsLeaveTheScreenAsAFreshPaint)
{
    // With "已成交" unchecked a filled order's row goes: the newest one the
    // list is scrolled to, one on screen above it and one far out of sight.
    // Each time the list, when it paints, shows what a repaint of all of it
    // shows, and the selected newest row keeps its selection unless it went.
    ASSERT_NO_FATAL_FAILURE(Start("OrderDealed=1\r\nOrderDeleted=1\r\n"));
    Sheet()->m_qOrderPage.CheckDlgButton(IDC_QORDER_DEALT, BST_UNCHECKED);
    g_OrderItemList.RemoveAll();
    for (DWORD i = 0; i < 2000; ++i)
        g_OrderItemList.AddTail(Item(100000 + i, 'a'));
    Sheet()->m_qOrderPage.FillList();
    Page().FillOrderList();
    ::UpdateWindow(List());
    ASSERT_EQ(2000, Rows());
    auto fill = [&](DWORD dwOrderNo)
    {
        TradeDealReport deal;
        memset(&deal, 0, sizeof(deal));
        deal.m_dwOrderNo = dwOrderNo;
        deal.m_dwDealVolume = 4;
        deal.m_dwOrderVolume = 4;
        Sheet()->m_qOrderPage.ApplyDeal(deal);
        Page().ApplyDeal(deal);
    };
    struct Case
    {
        DWORD dwOrderNo;
        DWORD dwNewest; // the order of the last row afterwards
        int nSelected;  // the selected rows afterwards
        const char* pszWhat;
    };
    const Case cases[] = {{101999, 101998, 0, "the newest row"},
                          {101990, 101998, 1, "a row on screen"},
                          {100010, 101998, 1, "a row out of sight"}};
    int nRows = 2000;
    for (const Case& c : cases)
    {
        // The newest order's row selected, as after a refill.
        LVITEMW state = {};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(List(), LVM_SETITEMSTATE, Rows() - 1, (LPARAM)&state);
        ::UpdateWindow(List());
        fill(c.dwOrderNo);
        ::UpdateWindow(List());
        --nRows;
        ASSERT_EQ(nRows, Rows()) << c.pszWhat;
        EXPECT_EQ(-1, Row(c.dwOrderNo)) << c.pszWhat;
        EXPECT_EQ(std::to_string(c.dwNewest), Cell(Rows() - 1, 0)) << c.pszWhat;
        EXPECT_EQ(c.nSelected, (int)::SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0)) << c.pszWhat;
        if (c.nSelected > 0)
        {
            EXPECT_EQ(LVIS_SELECTED, (int)::SendMessageW(List(), LVM_GETITEMSTATE, Rows() - 1, LVIS_SELECTED))
                << c.pszWhat;
        }
        EXPECT_EQ(0, StaleWindowPixels(List())) << c.pszWhat;
    }

    // The list at its top with its first row selected: a row on screen
    // below it and one far below the rows shown; the list stays where it is.
    ::SendMessageW(List(), LVM_ENSUREVISIBLE, 0, FALSE);
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(List(), LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&state);
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(List(), LVM_SETITEMSTATE, 0, (LPARAM)&state);
    ::UpdateWindow(List());
    ASSERT_EQ(0, (int)::SendMessageW(List(), LVM_GETTOPINDEX, 0, 0));
    for (DWORD dwOrderNo : {100003u, 101500u})
    {
        fill(dwOrderNo);
        ::UpdateWindow(List());
        --nRows;
        ASSERT_EQ(nRows, Rows()) << dwOrderNo;
        EXPECT_EQ(-1, Row(dwOrderNo)) << dwOrderNo;
        EXPECT_EQ(0, (int)::SendMessageW(List(), LVM_GETTOPINDEX, 0, 0)) << dwOrderNo;
        EXPECT_EQ(1, (int)::SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0)) << dwOrderNo;
        EXPECT_EQ(LVIS_SELECTED, (int)::SendMessageW(List(), LVM_GETITEMSTATE, 0, LVIS_SELECTED)) << dwOrderNo;
        EXPECT_EQ(0, StaleWindowPixels(List())) << dwOrderNo;
    }
}

TEST_F(OrderEntryListTest, TypedNumbersFindTheirRows)
{
    // What a typed key asks the list for: the row whose number begins with
    // the keys typed, or is them.
    ASSERT_NO_FATAL_FAILURE(Start("OrderDealed=1\r\nOrderDeleted=1\r\n"));
    g_OrderItemList.RemoveAll();
    for (DWORD dwOrderNo : {41u, 52u, 63u, 521u})
        g_OrderItemList.AddTail(Item(dwOrderNo, 'a'));
    Page().FillOrderList();
    ASSERT_EQ(4, Rows());
    const struct
    {
        const wchar_t* pszText;
        UINT nFlags;
        int nRow;
    } finds[] = {
        {L"5", LVFI_PARTIAL | LVFI_STRING, 1}, {L"52", LVFI_STRING, 1},  {L"521", LVFI_PARTIAL | LVFI_STRING, 3},
        {L"63", LVFI_STRING, 2},               {L"6", LVFI_STRING, -1}, {L"7", LVFI_PARTIAL | LVFI_STRING, -1},
    };
    for (const auto& f : finds)
    {
        LVFINDINFOW find = {};
        find.flags = f.nFlags;
        find.psz = f.pszText;
        EXPECT_EQ(f.nRow, (int)::SendMessageW(List(), LVM_FINDITEMW, (WPARAM)-1, (LPARAM)&find))
            << f.nFlags;
    }
    // A typed key: from the focused newest row the search wraps to the first.
    ASSERT_EQ(3, (int)::SendMessageW(List(), LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED));
    ::SetFocus(List());
    ::PostMessageW(List(), WM_CHAR, '4', 1);
    EXPECT_TRUE(testsupport::PumpUntil(
        [&] { return (int)::SendMessageW(List(), LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED) == 0; }));
    EXPECT_EQ("41", Cell((int)::SendMessageW(List(), LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED), 0));
}
