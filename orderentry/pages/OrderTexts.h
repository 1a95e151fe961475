#pragma once
// The fixed words with which every order list shows an order's state, side,
// open/close kind and hedge kind, the rejected-order record that the lists
// show beside the accepted ones, and the comparison both order lists sort
// their rows with when a column header is clicked.
#include "FrameworkDefs.h"
#include "TradeRecords.h"

#include <stddef.h>

// The sell word: a double-byte blank (the ideographic space, a character of
// the code page, so every font shows it as a blank), then the character for
// "sell". It sorts before the buy word.
#define ORDER_TEXT_SELL "\xA1\xA1\xC2\xF4"
#define ORDER_TEXT_BUY  "买"

#pragma pack(push, 1)
// A rejected order: the fields of a TradeOrderItem in the same layout for its
// first 185 bytes, then the error text of the order answer.
struct FailedOrderItem
{
    char m_szTrader[10];    // 0
    BYTE m_byUnread10[10];  // 10
    DWORD m_dwOrderNo;      // 20
    char m_szSystemNo[11];  // 24
    char m_szContract[10];  // 35
    BYTE m_byUnread45[8];   // 45
    BYTE m_byStatus;        // 53
    char m_chOpenClose;     // 54
    char m_chHedge;         // 55
    char m_chBuySell;       // 56
    char m_szPrice[8];      // 57
    BYTE m_byUnread65[3];   // 65
    DWORD m_dwVolume;       // 68
    DWORD m_dwRemaining;    // 72
    BYTE m_byUnread76[8];   // 76
    DWORD m_dwTraded;       // 84
    BYTE m_byUnread88[17];  // 88
    char m_szCustomer[10];  // 105
    char m_chCloseToday;    // 115
    BYTE m_byUnread116[30]; // 116
    char m_szTradeCode[39]; // 146
    char m_szError[257];    // 185 the refusal text, NUL-terminated
};
#pragma pack(pop)
const int FAILED_ORDER_ITEM_SIZE = 442;
const int FAILED_ORDER_ITEM_SHARED = 185; // bytes laid out as in TradeOrderItem
static_assert(sizeof(FailedOrderItem) == FAILED_ORDER_ITEM_SIZE, "FailedOrderItem size");
static_assert(offsetof(FailedOrderItem, m_szTradeCode) == offsetof(TradeOrderItem, m_szTradeCode),
              "FailedOrderItem layout");
static_assert(offsetof(FailedOrderItem, m_dwTraded) == offsetof(TradeOrderItem, m_dwTraded), "FailedOrderItem layout");
static_assert(offsetof(FailedOrderItem, m_szError) == FAILED_ORDER_ITEM_SHARED, "FailedOrderItem layout");

// Status text of a status letter; "" for a letter without one. For 'd' it
// is "部成部撤" when the traded quantity is neither 0 nor the whole ordered
// quantity, else "已经撤销".
LPCTSTR Gf_OrderStatusText(BYTE byStatus, DWORD dwTraded, DWORD dwOrdered);
// The status text of an order item (its traded and ordered quantities).
LPCTSTR Gf_OrderItemStatusText(const TradeOrderItem& item);

// Side of a side character ('0' buy, '1' sell, else ""), and of the flag
// byte of a TradeOrder (bit 0 buy, else sell).
LPCTSTR Gf_SideText(char chSide);
LPCTSTR Gf_SideTextOfFlags(BYTE byFlags);
// Open/close of an order item: '0' "开仓"; else a close-today character '1'
// gives "平今"; else '1' "平仓", '3' "平今"; else "".
LPCTSTR Gf_OpenCloseText(char chOpenClose, char chCloseToday);
// Of a TradeOrder's flag byte: bit 1 "开仓", else bit 3 "平今", else "平仓".
LPCTSTR Gf_OpenCloseTextOfFlags(BYTE byFlags);
// Hedge character '1' "保值", anything else "投机"; of the flag byte bit 2.
LPCTSTR Gf_HedgeText(char chHedge);
LPCTSTR Gf_HedgeTextOfFlags(BYTE byFlags);

// The sort direction both order lists share: 1 at start; a column click on
// either list negates it before sorting.
extern int g_OrderSortSign;

// List-view sort callback of the two order lists. lParam1 and lParam2 are the
// item data of two rows (addresses of TradeOrderItem or FailedOrderItem
// records, 0 for none), lParamSort the clicked column. With the sign s:
// text columns (1 customer, 2 contract, 3 status, 4 side, 5 open/close,
// 8 system number, 9 trade code) give s when a's text is greater; number
// columns (0 order number, 6 quantity) and the price (7) give -s when a's
// number is greater; other columns 0. A row without record goes first for s 1.
int CALLBACK Gf_CompareOrderItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
