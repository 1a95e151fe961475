// The two order lists with a trader's day of 5,000 orders: refilling both
// (the order query page's and the order entry page's), and one appended
// order shown in both (rows inserted, the last one scrolled into view; the
// painting is left to the message loop), beside inserting the same texts
// into a bare hidden report list control in the same run.
#include "BenchClock.h"
#include "ListCtrl.h"
#include "ModalAnswerer.h"
#include "OrderPage.h"
#include "PropertySheet.h"
#include "QOrderPage.h"
#include "TradeLists.h"

#include <cstdio>
#include <cstring>

namespace
{
TradeOrder MakeOrder(int i)
{
    TradeOrder order;
    memset(&order, 0, sizeof(order));
    Gf_SetTradeText(order.m_szTrader, "80001234");
    char szText[16];
    snprintf(szText, sizeof(szText), "%d", 800000 + i % 300);
    Gf_SetTradeText(order.m_szCustomer, szText);
    Gf_SetTradeText(order.m_szContract, i % 2 ? "IF2406" : "cu2407");
    snprintf(szText, sizeof(szText), "%d", 3500 + i % 40);
    Gf_SetTradeText(order.m_szPrice, szText);
    order.m_dwOrderNo = 1000 + i;
    order.m_dwVolume = 1 + i % 9;
    order.m_byStatus = 'a';
    order.m_byFlags = (i % 3 ? TRADE_ORDER_BUY : 0) | TRADE_ORDER_OPEN;
    return order;
}

// Paints what is waiting to be painted, at once.
HWND g_hSheet = nullptr;
void Pump()
{
    ::RedrawWindow(g_hSheet, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}
} // namespace

int main()
{
    const int ORDERS = 5000;
    // No box may wait for a person (the link is not logged in).
    CModalRecorder recorder;
    CModalAnswerScope scope(&recorder);
    CQOrderPage queryPage;
    COrderPage orderPage;
    queryPage.m_pOrderPage = &orderPage;
    CPropertySheet sheet("orders");
    sheet.AddPage(&orderPage);
    sheet.AddPage(&queryPage);
    if (!sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE))
    {
        fprintf(stderr, "no sheet\n");
        return 1;
    }
    g_hSheet = sheet.m_hWnd;
    sheet.SetActivePage(1);
    sheet.SetActivePage(0);
    Pump();
    for (int i = 0; i < ORDERS; ++i)
    {
        TradeOrderItem item;
        Gf_MakeOrderItem(MakeOrder(i), item);
        g_OrderItemList.AddTail(item);
    }

    // Both lists refilled, as after the day's orders.
    double fStart = bench::Now();
    queryPage.FillList();
    orderPage.FillOrderList();
    const double dRefill = bench::MillisecondsSince(fStart);

    // One order answered: appended and both lists refilled.
    fStart = bench::Now();
    queryPage.AppendOrder(MakeOrder(ORDERS));
    orderPage.FillOrderList();
    const double dAppend = bench::MillisecondsSince(fStart);

    // The same texts into a bare report list control.
    CListCtrl bare;
    bare.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 400, 300), &sheet, 4444);
    for (int c = 0; c < 11; ++c)
        bare.InsertColumn(c, "c", LVCFMT_LEFT, 60);
    fStart = bench::Now();
    for (int pass = 0; pass < 1; ++pass)
    {
        bare.DeleteAllItems();
        POSITION pos = g_OrderItemList.GetHeadPosition();
        while (pos != nullptr)
        {
            const TradeOrderItem& item = g_OrderItemList.GetNext(pos);
            const int nRow = bare.InsertItem(LVIF_TEXT | LVIF_PARAM, bare.GetItemCount(), "", 0, 0, 0, (LPARAM)&item);
            Gf_SetOrderRowTexts(bare, nRow, item);
        }
    }
    const double dBare = bench::MillisecondsSince(fStart);

    printf("orderlists_refill_both_5000: %.1f ms\n", dRefill);
    printf("orderlists_append_one_shown: %.1f ms\n", dAppend);
    printf("orderlists_bare_hidden_list_same_texts: %.1f ms\n", dBare);
    fflush(stdout);
    for (const auto& box : recorder.m_boxes)
        fprintf(stderr, "box: %s\n", (LPCTSTR)box.m_strText);
    sheet.DestroyWindow();
    return 0;
}
