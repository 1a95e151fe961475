/*
 * Turns the one-letter codes and flag bits of orders into the words the lists show, and compares
 * two list rows by the clicked column. The words are string constants, so callers must not free or
 * change them. A comparison copies the shared start of both records, lets ReadFields turn the
 * fields into terminated strings, and then compares numbers or the displayed words.
 * g_OrderSortSign is read afresh for each pair of rows, so it must be set before a sort starts and
 * stay unchanged until it ends.
 */
#include "OrderTexts.h"

#include <stdlib.h>
#include <string.h>

int g_OrderSortSign = 1;

LPCTSTR Gf_OrderStatusText(BYTE byStatus, DWORD dwTraded, DWORD dwOrdered)
{
    switch (byStatus)
    {
    case TRADE_STATUS_REPORTED:
        return "已经报入";
    case TRADE_STATUS_DEALT:
        return "全部成交";
    case TRADE_STATUS_CANCELLED:
        // With 10 lots ordered, 4 traded give "部成部撤", while 0 or 10 traded give "已经撤销".
        return dwTraded != 0 && dwTraded < dwOrdered ? "部成部撤" : "已经撤销";
    case TRADE_STATUS_REFUSED:
        return "错误委托";
    case TRADE_STATUS_CANCEL_WAITING:
        return "等待撤除";
    case TRADE_STATUS_HOST_CANCELLED:
    case TRADE_STATUS_HOST_CANCELLED2:
        return "主机撤单";
    case TRADE_STATUS_WAITING:
        return "等待报入";
    case TRADE_STATUS_PART_DEALT:
        return "部分成交";
    default:
        return "";
    }
}

LPCTSTR Gf_OrderItemStatusText(const TradeOrderItem& item)
{
    return Gf_OrderStatusText(item.m_byStatus, item.m_dwTraded, item.m_dwVolume);
}

LPCTSTR Gf_SideText(char chSide)
{
    if (chSide == '0')
        return ORDER_TEXT_BUY;
    if (chSide == '1')
        return ORDER_TEXT_SELL;
    return "";
}

LPCTSTR Gf_SideTextOfFlags(BYTE byFlags)
{
    return (byFlags & TRADE_ORDER_BUY) != 0 ? ORDER_TEXT_BUY : ORDER_TEXT_SELL;
}

LPCTSTR Gf_OpenCloseText(char chOpenClose, char chCloseToday)
{
    // Opening is decided first: '0' gives "开仓" even when chCloseToday is '1'.
    if (chOpenClose == '0')
        return "开仓";
    if (chCloseToday == '1')
        return "平今";
    if (chOpenClose == '1')
        return "平仓";
    if (chOpenClose == '3')
        return "平今";
    return "";
}

LPCTSTR Gf_OpenCloseTextOfFlags(BYTE byFlags)
{
    if ((byFlags & TRADE_ORDER_OPEN) != 0)
        return "开仓";
    if ((byFlags & TRADE_ORDER_CLOSE_TODAY) != 0)
        return "平今";
    return "平仓";
}

LPCTSTR Gf_HedgeText(char chHedge)
{
    return chHedge == '1' ? "保值" : "投机";
}

LPCTSTR Gf_HedgeTextOfFlags(BYTE byFlags)
{
    return (byFlags & TRADE_ORDER_HEDGE) != 0 ? "保值" : "投机";
}

namespace
{
// The fields the comparison reads, taken from the shared part of either
// record (both have the TradeOrderItem layout there).
struct SortFields
{
    DWORD dwOrderNo;
    DWORD dwVolume;
    DWORD dwTraded;
    BYTE byStatus;
    char chOpenClose;
    char chBuySell;
    char chCloseToday;
    char szCustomer[11];
    char szContract[11];
    char szPrice[9];
    char szSystemNo[12];
    char szTradeCode[40];
};

// Record fields may fill their whole width without a terminating NUL, so each copy gets one byte
// more: the 10 bytes of m_szCustomer go into szCustomer[11]. Changing a field's width without its
// SortFields buffer stops the build here.
template <size_t N, size_t M>
void CopyField(char (&szOut)[N], const char (&szField)[M])
{
    static_assert(N == M + 1, "one byte for the end");
    memcpy(szOut, szField, M);
    szOut[M] = 0;
}

void ReadFields(const TradeOrderItem& item, SortFields& f)
{
    f.dwOrderNo = item.m_dwOrderNo;
    f.dwVolume = item.m_dwVolume;
    f.dwTraded = item.m_dwTraded;
    f.byStatus = item.m_byStatus;
    f.chOpenClose = item.m_chOpenClose;
    f.chBuySell = item.m_chBuySell;
    f.chCloseToday = item.m_chCloseToday;
    CopyField(f.szCustomer, item.m_szCustomer);
    CopyField(f.szContract, item.m_szContract);
    CopyField(f.szPrice, item.m_szPrice);
    CopyField(f.szSystemNo, item.m_szSystemNo);
    CopyField(f.szTradeCode, item.m_szTradeCode);
}

// Reduces the strcmp result to s, 0 or -s, since strcmp promises only a sign.
int CompareTexts(LPCTSTR pszA, LPCTSTR pszB, int s)
{
    const int n = strcmp(pszA, pszB); // unsigned byte order
    return n > 0 ? s : n < 0 ? -s : 0;
}

LPCTSTR SortStatusText(BYTE byStatus)
{
    // The comparison takes "已经撤销" for every cancelled order.
    return Gf_OrderStatusText(byStatus, 0, 0);
}
}

int CALLBACK Gf_CompareOrderItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    const int s = g_OrderSortSign;
    // A row without a record must be settled here, because both addresses are read below.
    if (lParam1 == 0)
        return lParam2 != 0 ? -s : 0;
    if (lParam2 == 0)
        return s;
    // Only the first 185 bytes are read: a FailedOrderItem is as long as that
    // and more, a TradeOrderItem too.
    TradeOrderItem itemA, itemB;
    // The bytes after the shared part stay zero; the fields ReadFields takes all lie inside it,
    // the last being the trade code, which ends at byte 185.
    memset(&itemA, 0, sizeof(itemA));
    memset(&itemB, 0, sizeof(itemB));
    memcpy(&itemA, (const void*)lParam1, FAILED_ORDER_ITEM_SHARED);
    memcpy(&itemB, (const void*)lParam2, FAILED_ORDER_ITEM_SHARED);
    SortFields a, b;
    ReadFields(itemA, a);
    ReadFields(itemB, b);
    switch (lParamSort)
    {
    case 0:
        // Numbers run the other way from texts: with sign 1, order 12 against order 9 gives -1, so
        // the higher number comes first.
        return a.dwOrderNo > b.dwOrderNo ? -s : a.dwOrderNo < b.dwOrderNo ? s : 0;
    case 1:
        return CompareTexts(a.szCustomer, b.szCustomer, s);
    case 2:
        return CompareTexts(a.szContract, b.szContract, s);
    case 3:
        return CompareTexts(SortStatusText(a.byStatus), SortStatusText(b.byStatus), s);
    case 4:
        return CompareTexts(Gf_SideText(a.chBuySell), Gf_SideText(b.chBuySell), s);
    case 5:
        return CompareTexts(Gf_OpenCloseText(a.chOpenClose, a.chCloseToday),
                            Gf_OpenCloseText(b.chOpenClose, b.chCloseToday), s);
    case 6:
        return a.dwVolume > b.dwVolume ? -s : a.dwVolume < b.dwVolume ? s : 0;
    case 7:
    {
        // Prices are compared as numbers because as text "9.5" would rank above "10.0".
        const double dA = atof(a.szPrice);
        const double dB = atof(b.szPrice);
        return dA > dB ? -s : dA == dB ? 0 : s;
    }
    case 8:
        return CompareTexts(a.szSystemNo, b.szSystemNo, s);
    case 9:
        return CompareTexts(a.szTradeCode, b.szTradeCode, s);
    default:
        return 0;
    }
}
