// The two order lists with a trader's day of 5,000 and of 20,000 orders:
// refilling both (the order query page's and the order entry page's) and one
// answered order appended, each until the visible list is painted; beside two
// fair references in the same run over the same orders and texts: a report
// list filled with its redraw off, and a virtual (owner-data) list fed from
// the order list. Also the memory the two lists take per order shown.
//
// Then a day of 20,000 orders at the trading-server simulator (QUOVEX_SIM_DIR)
// with the session and the two pages: from an order report (which fetches
// the day's orders again) to the answer of the quote the trader asks for
// right after it, for one order and for three orders sent back to back; the
// day's order fetches those three orders caused; the longest time the
// message loop was held while the orders came; and, as the reference in the
// same run, a quote asked for and answered with no fetch running.
#include "BenchResult.h"
#include "BenchClock.h"
#include "SimLaunch.h"
#include "TempFolder.h"
#include "TradeDispatch.h"
#include "TradeLinkHost.h"
#include "TradeSession.h"
#include "ListCtrl.h"
#include "ModalAnswerer.h"
#include "OrderPage.h"
#include "OrderTexts.h"
#include "PropertySheet.h"
#include "QOrderPage.h"
#include "TradeLists.h"
#include "TradePage.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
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

// The least, the median and the largest of repeated measurements: the median
// under the figure's own name, the other two beside it. The median.
double ReportSpread(const char* pszName, int nOrders, const std::vector<double>& values, const char* pszUnit)
{
    if (values.empty())
        return 0;
    const double fMedian = Median(values);
    ReportLine(pszName, nOrders, fMedian, pszUnit);
    printf("%s_%d_min_median_max: %.3f / %.3f / %.3f %s (%d runs)\n", pszName, nOrders,
           *std::min_element(values.begin(), values.end()), fMedian, *std::max_element(values.begin(), values.end()),
           pszUnit, int(values.size()));
    fflush(stdout);
    return fMedian;
}
// ---- A report during a busy day, against the simulator -------------------------------------------

// A host that shows nothing: a benchmark never waits for a message box.
class CQuietHost : public CTradeLinkDefaultHost
{
public:
    void ShowMessageBox(LPCTSTR pszText) override { fprintf(stderr, "message: %s\n", pszText); }
};

// The two order pages as the dispatcher sees them, with the moments the
// benchmark waits for.
class CBenchPages : public CTradeNoPages
{
public:
    CBenchPages(CQOrderPage& queryPage, COrderPage& orderPage, HWND hNotify)
        : m_queryPage(queryPage), m_orderPage(orderPage), m_hNotify(hNotify)
    {
    }
    void OrderPageFillOrderList() override { m_orderPage.FillOrderList(); }
    void OrderPageApplyDeal(const TradeDealReport& deal) override { m_orderPage.ApplyDeal(deal); }
    void OrderPageApplyOrderReport(const TradeOrder& order) override
    {
        m_orderPage.ApplyOrderReport(order);
        if (order.m_byStatus == 'c' || order.m_byStatus == 'p')
        {
            // The trader sees the report and types a contract: a key that
            // waits in the message loop like any other.
            m_nReports++;
            m_fReportAt = bench::Now();
            ::PostMessageA(m_hNotify, WM_APP, 0, 0);
        }
    }
    void OrderPageKeepQuote(BOOL bValid) override { m_orderPage.m_bQuoteValid = bValid; }
    void OrderPageShowQuote(const TradeQuote* pQuote) override
    {
        m_orderPage.ShowQuote(pQuote);
        m_nQuotes++;
        m_fQuoteAt = bench::Now();
    }
    void QOrderPageFillList() override
    {
        m_queryPage.FillList();
        m_nFills++;
        m_fFilledAt = bench::Now();
    }
    void QOrderPageApplyDeal(TradeDealReport& deal) override { m_queryPage.ApplyDeal(deal); }
    void QOrderPageAppendOrder(const TradeOrder& order) override { m_queryPage.AppendOrder(order); }
    void QOrderPageApplyOrderReport(const TradeOrder& order) override { m_queryPage.ApplyOrderReport(order); }

    CQOrderPage& m_queryPage;
    COrderPage& m_orderPage;
    HWND m_hNotify;
    int m_nReports = 0;
    int m_nQuotes = 0;
    int m_nFills = 0;
    double m_fReportAt = 0;
    double m_fQuoteAt = 0;
    double m_fFilledAt = 0;
};

// The processor time of this thread so far, in seconds.
double ThreadSeconds()
{
    FILETIME ftCreation, ftExit, ftKernel, ftUser;
    if (!::GetThreadTimes(::GetCurrentThread(), &ftCreation, &ftExit, &ftKernel, &ftUser))
        return 0;
    const ULONGLONG nKernel = (ULONGLONG(ftKernel.dwHighDateTime) << 32) | ftKernel.dwLowDateTime;
    const ULONGLONG nUser = (ULONGLONG(ftUser.dwHighDateTime) << 32) | ftUser.dwLowDateTime;
    return double(nKernel + nUser) / 1e7;
}

// The dispatcher with the moments the report-to-quote time is made of: the
// deal report's handling, the day's orders answer's first and last packet,
// and the time all its packets took to handle.
class CTimedDispatcher : public CTradeDispatcher
{
public:
    BOOL OnPacket(CTradeSession& session) override
    {
        const double fStart = bench::Now();
        const BOOL bOrders = session.m_hdrIn.m_byType == TRADE_QUERY_ORDERS_ANS;
        const BOOL bLast = (session.m_hdrIn.m_byFlags & TRADE_FLAG_LAST) != 0;
        if (bOrders && (session.m_hdrIn.m_byFlags & TRADE_FLAG_FIRST) != 0)
            m_fFirstAt = fStart;
        const BOOL bResult = CTradeDispatcher::OnPacket(session);
        const double fEnd = bench::Now();
        if (bOrders)
        {
            m_fListSeconds += fEnd - fStart;
            m_nListPackets++;
        }
        if (session.m_hdrIn.m_byType == TRADE_DEAL_REPORT)
            m_fDealSeconds = fEnd - fStart;
        if (bOrders && bLast)
            m_fLastAt = fStart;
        return bResult;
    }
    double m_fFirstAt = 0;
    double m_fLastAt = 0;
    double m_fDealSeconds = 0;
    double m_fListSeconds = 0;
    int m_nListPackets = 0;
};

// The program's loop for a while: every message dispatched, the longest
// single dispatch noted (the time a key would have waited behind it), the
// link polled as the main window's timer does.
struct CBenchLoop
{
    double m_fLongest = 0;
    double m_fLastPoll = 0;
    void Run(const std::function<bool()>& done, double fLimitMs)
    {
        const double fStart = bench::Now();
        while (!done() && bench::MillisecondsSince(fStart) < fLimitMs)
        {
            MSG msg;
            if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                if (bench::MillisecondsSince(m_fLastPoll) >= 500)
                {
                    m_fLastPoll = bench::Now();
                    const double fPoll = bench::Now();
                    g_TradeSession.OnReceive(0);
                    g_TradeSession.SendPing();
                    m_fLongest = std::max(m_fLongest, bench::MillisecondsSince(fPoll));
                }
                ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
                continue;
            }
            const double fDispatch = bench::Now();
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
            m_fLongest = std::max(m_fLongest, bench::MillisecondsSince(fDispatch));
        }
    }
};

// Orders sent one after the other; FALSE when one could not be sent.
BOOL SendOrders(int nCount)
{
    for (int i = 0; i < nCount; ++i)
    {
        TradeOrder order;
        memset(&order, 0, sizeof(order));
        Gf_SetTradeText(order.m_szTrader, "80001234");
        Gf_SetTradeText(order.m_szCustomer, "800001");
        Gf_SetTradeText(order.m_szContract, "IF2406");
        Gf_SetTradeText(order.m_szPrice, "3500");
        Gf_SetTradeText(order.m_szTradeCode, "G800001");
        order.m_dwVolume = 1;
        order.m_dwVolume2 = 1;
        order.m_byFlags = TRADE_ORDER_BUY | TRADE_ORDER_OPEN;
        if (!g_TradeSession.SendOrder(order, 'G', nullptr))
            return FALSE;
    }
    return TRUE;
}

LRESULT CALLBACK KeyProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_APP)
    {
        // The contract typed into the order page asks for its quote.
        COrderPage* pPage = reinterpret_cast<COrderPage*>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA));
        pPage->SetDlgItemText(IDC_ORDER_CONTRACT, "");
        pPage->SetDlgItemText(IDC_ORDER_CONTRACT, "cu2407");
        return 0;
    }
    return ::DefWindowProcA(hWnd, nMessage, wParam, lParam);
}

// The floor of the report-to-quote time, on the simulator's next connection:
// a bare reader asks for the day's orders and a quote and only reads and
// opens (checksum, cipher) the packets, with no message loop, no dispatch
// and no list, until the quote has come. FALSE when it could not measure.
BOOL MeasureBareReader(int nPort, int nDayOrders)
{
    std::unique_ptr<CTradeSession> pReader(new CTradeSession);
    CQuietHost host;
    pReader->SetHost(&host);
    CString strRights, strOrderNo;
    if (!pReader->Create() || !pReader->Connect("127.0.0.1", nPort, nullptr, nullptr) ||
        !pReader->Login('*', 1, "cantrel", "80001234", "888888", strRights, strOrderNo, 0, "5.1"))
    {
        fprintf(stderr, "error: the bare reader has no session with the simulator\n");
        return FALSE;
    }
    std::vector<double> times;
    for (int round = 0; round < 5; ++round)
    {
        const double fStart = bench::Now();
        if (!pReader->QueryOrders() || !pReader->QueryQuote("cu2407"))
            break;
        int nOrders = 0;
        BOOL bQuote = FALSE;
        while (!bQuote && pReader->ReceivePacket(TRUE))
        {
            if (pReader->m_hdrIn.m_byType == TRADE_QUERY_ORDERS_ANS)
                nOrders += pReader->m_hdrIn.m_wBodyLength / TRADE_ORDER_ITEM_SIZE;
            bQuote = pReader->m_hdrIn.m_byType == TRADE_QUERY_QUOTE_ANS;
        }
        if (!bQuote || nOrders < nDayOrders)
            break;
        times.push_back(bench::MillisecondsSince(fStart));
    }
    pReader->Close();
    if (times.size() < 5)
    {
        fprintf(stderr, "error: the bare reader did not get the orders and the quote\n");
        return FALSE;
    }
    ReportSpread("orderlists_ref_bare_reader_orders_and_quote_ms", nDayOrders, times, "ms");
    return TRUE;
}

// The report-to-quote figures; FALSE when they could not be measured.
BOOL MeasureReportToQuote(CQOrderPage& queryPage, COrderPage& orderPage)
{
    const int DAY_ORDERS = 20000;
    tempfolder::TempFolder folder(L"orderlists");
    std::string strError;
    const int nPort = simlaunch::StartSimulator(
        "TradeSim", folder.File(L"trade.port"),
        "--quiet --idle-timeout 60 --log /dev/null --account --connections 2 --deal-delay 20 --day-orders " +
            std::to_string(DAY_ORDERS),
        true, strError);
    if (nPort == 0)
    {
        fprintf(stderr, "error: the simulator did not start: %s\n", strError.c_str());
        return FALSE;
    }
    WNDCLASSA wc = {};
    wc.lpfnWndProc = KeyProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "OrderListsKeys";
    ::RegisterClassA(&wc);
    HWND hKeys = ::CreateWindowExA(0, "OrderListsKeys", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
    ::SetWindowLongPtrA(hKeys, GWLP_USERDATA, (LONG_PTR)&orderPage);

    CQuietHost host;
    CBenchPages pages(queryPage, orderPage, hKeys);
    CTimedDispatcher dispatcher;
    dispatcher.SetPages(&pages);
    g_TradeSession.SetHost(&host);
    g_TradeSession.SetDispatcher(&dispatcher);
    CString strRights, strOrderNo;
    if (!g_TradeSession.Create() || !g_TradeSession.Connect("127.0.0.1", nPort, nullptr, nullptr) ||
        !g_TradeSession.Login('*', 1, "cantrel", "80001234", "888888", strRights, strOrderNo, 0, "5.1"))
    {
        fprintf(stderr, "error: no session with the simulator\n");
        return FALSE;
    }
    CBenchLoop loop;
    g_TradeSession.QueryContracts();
    g_TradeSession.QueryOrders();
    loop.Run([&] { return g_ContractList.GetCount() > 0 && pages.m_nFills > 0; }, 60000);
    if ((int)g_OrderItemList.GetCount() < DAY_ORDERS)
    {
        fprintf(stderr, "error: the day's %d orders did not come (%d)\n", DAY_ORDERS, (int)g_OrderItemList.GetCount());
        return FALSE;
    }
    // Idle: every answer in and no fetch outstanding.
    auto settled = [&]
    {
        return g_TradeSession.m_nOrderQueries == 0 && !g_TradeSession.m_bOrderRefetchWanted &&
               !dispatcher.HasDeferredWork();
    };

    // The reference: a quote with nothing else on the way.
    std::vector<double> alone;
    for (int i = 0; i < 5; ++i)
    {
        const int nQuotes = pages.m_nQuotes;
        const double fStart = bench::Now();
        ::PostMessageA(hKeys, WM_APP, 0, 0);
        loop.Run([&] { return pages.m_nQuotes > nQuotes; }, 10000);
        if (pages.m_nQuotes == nQuotes)
        {
            fprintf(stderr, "error: a quote was not answered\n");
            return FALSE;
        }
        alone.push_back((pages.m_fQuoteAt - fStart) * 1000.0);
    }

    for (int nOrders : {1, 3})
    {
        std::vector<double> times, fills;
        // Where the one order's time goes: the deal report's handling, from
        // the report to the orders' first and last packet, the handling of
        // the list's packets all told, from the last packet to the lists
        // filled again, and the processor time of the program's thread from
        // the order sent to the quote (10 ms steps).
        std::vector<double> deal, toFirst, toLast, listHandling, toFilled, cpu;
        double fLongest = 0;
        for (int round = 0; round < 5; ++round)
        {
            loop.Run(settled, 60000);
            const int nReports = pages.m_nReports + nOrders;
            const int nFills = pages.m_nFills;
            if (!SendOrders(nOrders))
            {
                fprintf(stderr, "error: an order was not sent\n");
                return FALSE;
            }
            // Until the last report is in and the quote asked for after it is answered.
            loop.m_fLongest = 0;
            dispatcher.m_fListSeconds = 0;
            dispatcher.m_nListPackets = 0;
            const double fCpuAt = ThreadSeconds();
            loop.Run([&] { return pages.m_nReports >= nReports && pages.m_nQuotes > 0 && pages.m_fQuoteAt > pages.m_fReportAt; },
                     60000);
            if (pages.m_nReports < nReports || pages.m_fQuoteAt <= pages.m_fReportAt)
            {
                fprintf(stderr, "error: no quote answered after the report (%d of %d reports)\n", pages.m_nReports,
                        nReports);
                return FALSE;
            }
            times.push_back((pages.m_fQuoteAt - pages.m_fReportAt) * 1000.0);
            const double fCpu = (ThreadSeconds() - fCpuAt) * 1000.0;
            loop.Run(settled, 60000);
            if (nOrders == 1 && dispatcher.m_fFirstAt > pages.m_fReportAt && dispatcher.m_fLastAt > dispatcher.m_fFirstAt)
            {
                deal.push_back(dispatcher.m_fDealSeconds * 1000.0);
                toFirst.push_back((dispatcher.m_fFirstAt - pages.m_fReportAt) * 1000.0);
                toLast.push_back((dispatcher.m_fLastAt - pages.m_fReportAt) * 1000.0);
                listHandling.push_back(dispatcher.m_fListSeconds * 1000.0);
                toFilled.push_back((pages.m_fFilledAt - dispatcher.m_fLastAt) * 1000.0);
                cpu.push_back(fCpu);
            }
            fLongest = std::max(fLongest, loop.m_fLongest);
            fills.push_back(double(pages.m_nFills - nFills));
        }
        const char* pszName = nOrders == 1 ? "orderlists_report_to_quote_ms" : "orderlists_report_to_quote_three_orders_ms";
        const double fMedian = ReportSpread(pszName, DAY_ORDERS, times, "ms");
        if (nOrders == 1)
            bench::Goal("orderlists_report_to_quote_ms_20000", fMedian, bench::GOAL_BELOW, 100, "ms");
        if (nOrders == 1 && !toFirst.empty())
        {
            ReportLine("orderlists_deal_report_handling_ms", DAY_ORDERS, Median(deal), "ms");
            ReportLine("orderlists_report_to_first_list_packet_ms", DAY_ORDERS, Median(toFirst), "ms");
            ReportLine("orderlists_report_to_last_list_packet_ms", DAY_ORDERS, Median(toLast), "ms");
            ReportLine("orderlists_list_packets_handling_ms", DAY_ORDERS, Median(listHandling), "ms");
            ReportLine("orderlists_last_list_packet_to_lists_filled_ms", DAY_ORDERS, Median(toFilled), "ms");
            ReportLine("orderlists_send_to_quote_thread_cpu_ms", DAY_ORDERS, Median(cpu), "ms");
        }
        ReportLine(nOrders == 1 ? "orderlists_fetches_per_order" : "orderlists_fetches_per_three_orders", DAY_ORDERS,
                   Median(fills), "fetches");
        ReportLine(nOrders == 1 ? "orderlists_longest_loop_hold_ms" : "orderlists_longest_loop_hold_three_orders_ms",
                   DAY_ORDERS, fLongest, "ms");
    }
    ReportLine("orderlists_ref_quote_alone_ms", DAY_ORDERS, Median(alone), "ms");
    g_TradeSession.Close();
    g_TradeSession.SetDispatcher(nullptr);
    ::DestroyWindow(hKeys);
    return MeasureBareReader(nPort, DAY_ORDERS);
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

        // Both lists refilled, as after the day's orders, until painted; five
        // times (the first pays for the rows' fresh memory).
        std::vector<double> refills;
        double fRefillUnpainted = 0;
        SIZE_T nShown = 0;
        for (int n = 0; n < 5; ++n)
        {
            const double fStart = bench::Now();
            queryPage.FillList();
            orderPage.FillOrderList();
            if (n == 0)
                fRefillUnpainted = bench::MillisecondsSince(fStart);
            PaintNow(sheet.m_hWnd);
            refills.push_back(bench::MillisecondsSince(fStart));
            if (n == 0)
                nShown = PrivateBytes();
        }
        const double fRefill = ReportSpread("orderlists_refill_ms", nOrders, refills, "ms");
        ReportLine("orderlists_refill_first_ms", nOrders, refills.front(), "ms");
        ReportLine("orderlists_refill_unpainted_ms", nOrders, fRefillUnpainted, "ms");
        if (nOrders == 20000)
            bench::Goal("orderlists_refill_ms_20000", fRefill, bench::GOAL_BELOW, 100, "ms");
        double fStart = 0;
        const HWND hOrderList = ::GetDlgItem(orderPage.m_hWnd, 1107);
        const double fShownRows = double(queryPage.GetList().GetItemCount() +
                                         int(::SendMessageA(hOrderList, LVM_GETITEMCOUNT, 0, 0)));
        if (nShown > nOrdersOnly && fShownRows > 0)
            ReportLine("orderlists_bytes_per_order_shown", nOrders, double(nShown - nOrdersOnly) / fShownRows, "B");
        (void)nBefore;

        // Answered orders, each appended and shown on the visible list.
        std::vector<double> appends, unpainted;
        for (int n = 0; n < 5; ++n)
        {
            fStart = bench::Now();
            queryPage.AppendOrder(MakeOrder(nNext++));
            orderPage.FillOrderList();
            unpainted.push_back(bench::MillisecondsSince(fStart));
            PaintNow(sheet.m_hWnd);
            appends.push_back(bench::MillisecondsSince(fStart));
        }
        const double fAppend = ReportSpread("orderlists_append_ms", nOrders, appends, "ms");
        if (nOrders == 20000)
            bench::Goal("orderlists_report_shown_ms_20000", fAppend, bench::GOAL_BELOW, 10, "ms");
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
    const BOOL bMeasured = MeasureReportToQuote(queryPage, orderPage);
    for (const auto& box : recorder.m_boxes)
        fprintf(stderr, "box: %s\n", (LPCTSTR)box.m_strText);
    ::DestroyWindow(hHost);
    sheet.DestroyWindow();
    return bMeasured ? bench::ExitCode() : 1;
}
