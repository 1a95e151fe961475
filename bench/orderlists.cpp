// The two order lists with a trader's day of 5,000 and of 20,000 orders:
// refilling both (the order query page's and the order entry page's) and one
// answered order appended, each until the visible list is painted; beside two
// fair references in the same run over the same orders and texts: a report
// list filled with its redraw off, and a virtual (owner-data) list fed from
// the order list. Also the memory the two lists take per order shown.
#include "BenchResult.h"
#include "BenchClock.h"
#include "ListCtrl.h"
#include "ModalAnswerer.h"
#include "OrderPage.h"
#include "OrderTexts.h"
#include "PropertySheet.h"
#include "QOrderPage.h"
#include "TradeLists.h"
#include "TradePage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
const int COLUMNS = 11;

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

// Paints what is waiting to be painted in the window and its children, at once.
void PaintNow(HWND hWnd)
{
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// The bytes of every busy block of the process's heaps: what the lists'
// rows take, the program's and the list controls' own alike (the committed
// pages would hide it when freed blocks are reused).
SIZE_T PrivateBytes()
{
    HANDLE hHeaps[256];
    const DWORD nHeaps = ::GetProcessHeaps(256, hHeaps);
    SIZE_T nBusy = 0;
    for (DWORD i = 0; i < nHeaps && i < 256; ++i)
    {
        PROCESS_HEAP_ENTRY entry = {};
        ::HeapLock(hHeaps[i]);
        while (::HeapWalk(hHeaps[i], &entry))
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0)
                nBusy += entry.cbData;
        ::HeapUnlock(hHeaps[i]);
    }
    return nBusy;
}

// The texts of a row of the day's orders, as the order lists show them.
CString ColumnText(const TradeOrderItem& item, int nColumn)
{
    CString strText;
    switch (nColumn)
    {
    case 0:
        strText.Format("%u", (unsigned)item.m_dwOrderNo);
        return strText;
    case 1:
        return Gf_FieldText(item.m_szCustomer, sizeof(item.m_szCustomer));
    case 2:
        return Gf_FieldText(item.m_szContract, sizeof(item.m_szContract));
    case 3:
        return Gf_OrderItemStatusText(item);
    case 4:
        return Gf_SideText(item.m_chBuySell);
    case 5:
        return Gf_OpenCloseText(item.m_chOpenClose, item.m_chCloseToday);
    case 6:
        strText.Format("%u:%u", (unsigned)item.m_dwVolume, (unsigned)item.m_dwRemaining);
        return strText;
    case 7:
        return Gf_FieldText(item.m_szPrice, sizeof(item.m_szPrice));
    case 8:
        return Gf_FieldText(item.m_szSystemNo, sizeof(item.m_szSystemNo));
    case 9:
        return Gf_FieldText(item.m_szTradeCode, sizeof(item.m_szTradeCode));
    default:
        return CString();
    }
}

// The references' host: a report list with redraw off while filled, and a
// virtual list whose texts it gives from the order list.
std::vector<const TradeOrderItem*> g_rows;
char g_szText[64];
WNDPROC g_pfnHostProc = nullptr;

LRESULT CALLBACK HostProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_NOTIFY && ((NMHDR*)lParam)->code == LVN_GETDISPINFOA)
    {
        NMLVDISPINFOA* pInfo = (NMLVDISPINFOA*)lParam;
        if ((pInfo->item.mask & LVIF_TEXT) != 0 && pInfo->item.iItem >= 0 && size_t(pInfo->item.iItem) < g_rows.size())
        {
            lstrcpynA(g_szText, ColumnText(*g_rows[size_t(pInfo->item.iItem)], pInfo->item.iSubItem), sizeof(g_szText));
            lstrcpynA(pInfo->item.pszText, g_szText, pInfo->item.cchTextMax);
        }
        return 0;
    }
    return ::CallWindowProcA(g_pfnHostProc, hWnd, nMessage, wParam, lParam);
}

HWND MakeList(HWND hParent, DWORD dwStyle, int nId)
{
    HWND hList = ::CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | dwStyle,
                                   0, 0, 600, 300, hParent, (HMENU)(INT_PTR)nId, ::GetModuleHandleA(nullptr), nullptr);
    ::SendMessageA(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    for (int c = 0; c < COLUMNS; ++c)
    {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<char*>("c");
        column.cx = 60;
        ::SendMessageA(hList, LVM_INSERTCOLUMNA, c, (LPARAM)&column);
    }
    return hList;
}

void SelectAndShow(HWND hList, int nRow)
{
    LVITEMA state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageA(hList, LVM_SETITEMSTATE, nRow, (LPARAM)&state);
    ::SendMessageA(hList, LVM_ENSUREVISIBLE, nRow, FALSE);
}

// A report list filled row by row with its redraw off: the texts of every order.
void FillReport(HWND hList)
{
    ::SendMessageA(hList, WM_SETREDRAW, FALSE, 0);
    ::SendMessageA(hList, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < g_rows.size(); ++i)
    {
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = int(i);
        item.pszText = const_cast<char*>("");
        item.lParam = (LPARAM)g_rows[i];
        const int nRow = int(::SendMessageA(hList, LVM_INSERTITEMA, 0, (LPARAM)&item));
        for (int c = 0; c < COLUMNS; ++c)
        {
            const CString strText = ColumnText(*g_rows[i], c);
            LVITEMA text = {};
            text.iSubItem = c;
            text.pszText = const_cast<char*>((LPCTSTR)strText);
            ::SendMessageA(hList, LVM_SETITEMTEXTA, nRow, (LPARAM)&text);
        }
    }
    ::SendMessageA(hList, WM_SETREDRAW, TRUE, 0);
    if (!g_rows.empty())
        SelectAndShow(hList, int(g_rows.size()) - 1);
    ::InvalidateRect(hList, nullptr, TRUE);
}

void AppendReport(HWND hList)
{
    const TradeOrderItem* pItem = g_rows.back();
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = int(g_rows.size()) - 1;
    item.pszText = const_cast<char*>("");
    item.lParam = (LPARAM)pItem;
    const int nRow = int(::SendMessageA(hList, LVM_INSERTITEMA, 0, (LPARAM)&item));
    for (int c = 0; c < COLUMNS; ++c)
    {
        const CString strText = ColumnText(*pItem, c);
        LVITEMA text = {};
        text.iSubItem = c;
        text.pszText = const_cast<char*>((LPCTSTR)strText);
        ::SendMessageA(hList, LVM_SETITEMTEXTA, nRow, (LPARAM)&text);
    }
    SelectAndShow(hList, nRow);
}

void FillVirtual(HWND hList)
{
    ::SendMessageA(hList, LVM_SETITEMCOUNT, g_rows.size(), LVSICF_NOSCROLL);
    if (!g_rows.empty())
        SelectAndShow(hList, int(g_rows.size()) - 1);
    ::InvalidateRect(hList, nullptr, TRUE);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void ReportLine(const char* pszName, int nOrders, double fValue, const char* pszUnit)
{
    printf("%s_%d: %.3f %s\n", pszName, nOrders, fValue, pszUnit);
    fflush(stdout);
}
} // namespace

int main()
{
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
    sheet.SetActivePage(1);
    sheet.SetActivePage(0);
    PaintNow(sheet.m_hWnd);

    // The references' host window, beside the sheet.
    HWND hHost = ::CreateWindowExA(0, "STATIC", "references", WS_POPUP | WS_VISIBLE, 620, 0, 620, 640, nullptr, nullptr,
                                   ::GetModuleHandleA(nullptr), nullptr);
    g_pfnHostProc = (WNDPROC)::SetWindowLongPtrA(hHost, GWLP_WNDPROC, (LONG_PTR)HostProc);
    HWND hReport = MakeList(hHost, 0, 1);
    HWND hVirtual = MakeList(hHost, LVS_OWNERDATA, 2);
    ::SetWindowPos(hVirtual, nullptr, 0, 320, 600, 300, SWP_NOZORDER);

    int nNext = 0;
    for (int nOrders : {5000, 20000})
    {
        g_OrderItemList.RemoveAll();
        g_FailedOrderList.RemoveAll();
        queryPage.FillList();
        orderPage.FillOrderList();
        PaintNow(sheet.m_hWnd);
        const SIZE_T nBefore = PrivateBytes();
        for (int i = 0; i < nOrders; ++i)
        {
            TradeOrderItem item;
            Gf_MakeOrderItem(MakeOrder(nNext++), item);
            g_OrderItemList.AddTail(item);
        }
        const SIZE_T nOrdersOnly = PrivateBytes();

        // Both lists refilled, as after the day's orders, until painted.
        double fStart = bench::Now();
        queryPage.FillList();
        orderPage.FillOrderList();
        const double fRefillUnpainted = bench::MillisecondsSince(fStart);
        PaintNow(sheet.m_hWnd);
        ReportLine("orderlists_refill_ms", nOrders, bench::MillisecondsSince(fStart), "ms");
        ReportLine("orderlists_refill_unpainted_ms", nOrders, fRefillUnpainted, "ms");
        const SIZE_T nShown = PrivateBytes();
        // The same again: the lists' rows already have their memory (fresh
        // memory is what the first refill of a larger day pays for).
        fStart = bench::Now();
        queryPage.FillList();
        orderPage.FillOrderList();
        PaintNow(sheet.m_hWnd);
        ReportLine("orderlists_refill_again_ms", nOrders, bench::MillisecondsSince(fStart), "ms");
        const HWND hOrderList = ::GetDlgItem(orderPage.m_hWnd, 1107);
        const double fShownRows = double(queryPage.GetList().GetItemCount() +
                                         int(::SendMessageA(hOrderList, LVM_GETITEMCOUNT, 0, 0)));
        if (nShown > nOrdersOnly && fShownRows > 0)
            ReportLine("orderlists_bytes_per_order_shown", nOrders, double(nShown - nOrdersOnly) / fShownRows, "B");
        (void)nBefore;

        // Answered orders, each appended and shown on the visible list.
        std::vector<double> appends, unpainted;
        for (int n = 0; n < 7; ++n)
        {
            fStart = bench::Now();
            queryPage.AppendOrder(MakeOrder(nNext++));
            orderPage.FillOrderList();
            unpainted.push_back(bench::MillisecondsSince(fStart));
            PaintNow(sheet.m_hWnd);
            appends.push_back(bench::MillisecondsSince(fStart));
        }
        ReportLine("orderlists_append_ms", nOrders, Median(appends), "ms");
        ReportLine("orderlists_append_worst_ms", nOrders, *std::max_element(appends.begin(), appends.end()), "ms");
        // Where the append's time goes: the lists' work (the scroll of the
        // visible list included), then the paint.
        ReportLine("orderlists_append_unpainted_ms", nOrders, Median(unpainted), "ms");

        // The references over the same orders, twice each (one list per page).
        g_rows.clear();
        for (POSITION pos = g_OrderItemList.GetHeadPosition(); pos != nullptr;)
            g_rows.push_back(&g_OrderItemList.GetNext(pos));
        const TradeOrderItem* pNewest = g_rows.back();
        g_rows.pop_back();
        fStart = bench::Now();
        FillReport(hReport);
        FillReport(hReport);
        PaintNow(hHost);
        ReportLine("orderlists_ref_redraw_off_refill_ms", nOrders, bench::MillisecondsSince(fStart), "ms");
        fStart = bench::Now();
        FillVirtual(hVirtual);
        FillVirtual(hVirtual);
        PaintNow(hHost);
        ReportLine("orderlists_ref_virtual_refill_ms", nOrders, bench::MillisecondsSince(fStart), "ms");
        // Where a virtual list's time goes: the count and the scroll, then the paint.
        fStart = bench::Now();
        FillVirtual(hVirtual);
        ReportLine("orderlists_ref_virtual_unpainted_ms", nOrders, bench::MillisecondsSince(fStart), "ms");
        fStart = bench::Now();
        PaintNow(hHost);
        ReportLine("orderlists_ref_virtual_paint_ms", nOrders, bench::MillisecondsSince(fStart), "ms");
        fStart = bench::Now();
        ::InvalidateRect(hVirtual, nullptr, TRUE);
        PaintNow(hHost);
        ReportLine("orderlists_ref_virtual_repaint_ms", nOrders, bench::MillisecondsSince(fStart), "ms");
        g_rows.push_back(pNewest);
        fStart = bench::Now();
        AppendReport(hReport);
        PaintNow(hHost);
        ReportLine("orderlists_ref_redraw_off_append_ms", nOrders, bench::MillisecondsSince(fStart), "ms");
        fStart = bench::Now();
        FillVirtual(hVirtual);
        PaintNow(hHost);
        ReportLine("orderlists_ref_virtual_append_ms", nOrders, bench::MillisecondsSince(fStart), "ms");
        ::SendMessageA(hReport, LVM_DELETEALLITEMS, 0, 0);
        ::SendMessageA(hVirtual, LVM_SETITEMCOUNT, 0, 0);
        g_rows.clear();
    }
    for (const auto& box : recorder.m_boxes)
        fprintf(stderr, "box: %s\n", (LPCTSTR)box.m_strText);
    ::DestroyWindow(hHost);
    sheet.DestroyWindow();
    return bench::ExitCode();
}
