// The order status, side, open/close and hedge words, and the comparison the
// two order lists sort with.
#include "OrderTexts.h"

#include <gtest/gtest.h>

#include <string.h>

namespace
{
// Zeroes the whole record before setting four fields, so the customer, contract, volume and traded
// count stay empty or 0 until a test fills them in.
TradeOrderItem Item(DWORD dwOrderNo, BYTE byStatus, char chSide, const char* pszPrice)
{
    TradeOrderItem item;
    memset(&item, 0, sizeof(item));
    item.m_dwOrderNo = dwOrderNo;
    item.m_byStatus = byStatus;
    item.m_chBuySell = chSide;
    Gf_SetTradeText(item.m_szPrice, pszPrice);
    return item;
}

// Restores the shared sign after each test.
class OrderSortTest : public ::testing::Test
{
protected:
    void SetUp() override { m_nSaved = g_OrderSortSign; }
    void TearDown() override { g_OrderSortSign = m_nSaved; }
    int m_nSaved = 1;
};
}

TEST(OrderTexts, EveryStatusLetter)
{
    // 'm' and 'q' share one word, while 'b', 'z' and 0 have none. For those the expected answer is
    // an empty string; a null pointer would fail EXPECT_STREQ against "".
    const struct
    {
        BYTE byStatus;
        const char* pszText;
    } cases[] = {{'a', "已经报入"}, {'c', "全部成交"}, {'d', "已经撤销"}, {'e', "错误委托"},
                 {'f', "等待撤除"}, {'m', "主机撤单"}, {'q', "主机撤单"}, {'n', "等待报入"},
                 {'p', "部分成交"}, {'b', ""},         {'z', ""},         {0, ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(c.pszText, Gf_OrderStatusText(c.byStatus, 0, 5)) << (char)c.byStatus;
}

TEST(OrderTexts, CancelledAfterPartFill)
{
    // Of 5 lots, the part-cancelled word appears for 3 traded but not for 0 or 5: the count has to
    // lie strictly between nothing and the full volume.
    const struct
    {
        DWORD dwTraded;
        const char* pszText;
    } cases[] = {{0, "已经撤销"}, {3, "部成部撤"}, {5, "已经撤销"}};
    for (const auto& c : cases)
    {
        TradeOrderItem item = Item(1, 'd', '0', "1");
        item.m_dwVolume = 5;
        item.m_dwTraded = c.dwTraded;
        EXPECT_STREQ(c.pszText, Gf_OrderItemStatusText(item)) << c.dwTraded;
    }
}

TEST(OrderTexts, SideOpenCloseAndHedgeWords)
{
    EXPECT_STREQ("买", Gf_SideText('0'));
    // Five bytes are compared so that the terminating zero is included and the word must end right
    // after its four bytes.
    EXPECT_EQ(0, memcmp("\xA1\xA1\xC2\xF4", Gf_SideText('1'), 5));
    EXPECT_STREQ("", Gf_SideText('2'));
    // The buy bit alone settles the side. Flags without it, such as TRADE_ORDER_OPEN by itself,
    // read as sell, so no combination of flags tested here gives an empty side.
    EXPECT_STREQ("买", Gf_SideTextOfFlags(TRADE_ORDER_BUY | TRADE_ORDER_OPEN));
    EXPECT_STREQ(ORDER_TEXT_SELL, Gf_SideTextOfFlags(TRADE_ORDER_OPEN));
    // Every byte pair of the sell word is a character of the code page, none
    // of its private area (which fonts draw as a box): a blank, then sell.
    wchar_t szWide[8] = {};
    BOOL bDefaultUsed = FALSE;
    // A length of -1 converts the terminator too, so two characters give 3 and the subtraction
    // leaves 2. With MB_ERR_INVALID_CHARS a bad byte pair makes the call return 0, and the
    // assertion then sees -1.
    ASSERT_EQ(2, ::MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, ORDER_TEXT_SELL, -1, szWide, 8) - 1);
    EXPECT_EQ(L'\x3000', szWide[0]);
    EXPECT_EQ(L'\x5356', szWide[1]);
    // The trip back must yield the same bytes. bDefaultUsed would turn TRUE if a character had no
    // place in code page 936 and a substitute had been written.
    char szBack[8] = {};
    ::WideCharToMultiByte(936, 0, szWide, -1, szBack, 8, nullptr, &bDefaultUsed);
    EXPECT_STREQ(ORDER_TEXT_SELL, szBack);
    EXPECT_FALSE(bDefaultUsed);

    // The second argument matters for '1', where '1' means today's position and '0' an older one.
    // '0' stays open even with '1' beside it, '3' is close-today without help, and '2' has no
    // word.
    EXPECT_STREQ("开仓", Gf_OpenCloseText('0', '1'));
    EXPECT_STREQ("平今", Gf_OpenCloseText('1', '1'));
    EXPECT_STREQ("平仓", Gf_OpenCloseText('1', '0'));
    EXPECT_STREQ("平今", Gf_OpenCloseText('3', 0));
    EXPECT_STREQ("", Gf_OpenCloseText('2', 0));
    // The open bit is looked at before the close-today bit, so both together read as open. With
    // neither set the word is the plain close.
    EXPECT_STREQ("开仓", Gf_OpenCloseTextOfFlags(TRADE_ORDER_OPEN | TRADE_ORDER_CLOSE_TODAY));
    EXPECT_STREQ("平今", Gf_OpenCloseTextOfFlags(TRADE_ORDER_CLOSE_TODAY));
    EXPECT_STREQ("平仓", Gf_OpenCloseTextOfFlags(TRADE_ORDER_BUY));

    EXPECT_STREQ("保值", Gf_HedgeText('1'));
    EXPECT_STREQ("投机", Gf_HedgeText('0'));
    EXPECT_STREQ("保值", Gf_HedgeTextOfFlags(TRADE_ORDER_HEDGE));
    EXPECT_STREQ("投机", Gf_HedgeTextOfFlags(0));
}

TEST_F(OrderSortTest, ColumnsWithTheSign)
{
    // The prices differ as text but not as numbers, which lets column 7 show that it compares
    // values.
    TradeOrderItem a = Item(7, 'a', '0', "12.5");
    TradeOrderItem b = Item(9, 'c', '1', "12.50");
    Gf_SetTradeText(a.m_szCustomer, "800001");
    Gf_SetTradeText(b.m_szCustomer, "800002");
    a.m_dwVolume = 10;
    b.m_dwVolume = 3;
    // The comparison receives record addresses as LPARAM, the form in which a list-view sort
    // passes item data. Both records must therefore stay alive while they are compared.
    const LPARAM la = (LPARAM)&a, lb = (LPARAM)&b;
    g_OrderSortSign = 1;
    EXPECT_EQ(1, Gf_CompareOrderItems(la, lb, 0));  // numbers descend: 9 first
    EXPECT_EQ(-1, Gf_CompareOrderItems(la, lb, 1)); // texts ascend
    EXPECT_EQ(-1, Gf_CompareOrderItems(la, lb, 6)); // 10 lots before 3
    EXPECT_EQ(0, Gf_CompareOrderItems(la, lb, 7));  // 12.5 = 12.50
    EXPECT_EQ(1, Gf_CompareOrderItems(la, lb, 4));  // sell before buy
    EXPECT_EQ(0, Gf_CompareOrderItems(la, lb, 10)); // the remark
    // The sign reverses text and number columns alike. A tie stays 0 whatever the sign, as the
    // record compared with itself shows.
    g_OrderSortSign = -1;
    EXPECT_EQ(-1, Gf_CompareOrderItems(la, lb, 0));
    EXPECT_EQ(1, Gf_CompareOrderItems(la, lb, 1));
    EXPECT_EQ(-1, Gf_CompareOrderItems(la, lb, 4));
    EXPECT_EQ(0, Gf_CompareOrderItems(la, la, 2));
}

TEST_F(OrderSortTest, StatusComparesCancelledAsOneWord)
{
    // The status column would show a different word for this record (3 of 5 traded) than for the
    // untouched one below. The sort still treats the two as equal, so it does not compare the
    // displayed words here.
    TradeOrderItem partly = Item(1, 'd', '0', "1");
    partly.m_dwVolume = 5;
    partly.m_dwTraded = 3;
    TradeOrderItem whole = Item(2, 'd', '0', "1");
    whole.m_dwVolume = 5;
    g_OrderSortSign = 1;
    EXPECT_EQ(0, Gf_CompareOrderItems((LPARAM)&partly, (LPARAM)&whole, 3));
    TradeOrderItem unknown = Item(3, 'z', '0', "1");
    EXPECT_EQ(-1, Gf_CompareOrderItems((LPARAM)&unknown, (LPARAM)&whole, 3)); // empty text first
}

TEST_F(OrderSortTest, RowsWithoutRecord)
{
    // An absent record counts as smallest: with sign 1 it comes first even in the number column,
    // which otherwise puts larger values first, and with -1 it goes last. Two absent records tie.
    TradeOrderItem a = Item(1, 'a', '0', "1");
    for (int s : {1, -1})
    {
        g_OrderSortSign = s;
        EXPECT_EQ(-s, Gf_CompareOrderItems(0, (LPARAM)&a, 0));
        EXPECT_EQ(s, Gf_CompareOrderItems((LPARAM)&a, 0, 0));
        EXPECT_EQ(0, Gf_CompareOrderItems(0, 0, 0));
    }
}

TEST_F(OrderSortTest, RejectedOrdersCompareLikeOrders)
{
    // Rejected and normal orders reach the comparison through the same untyped LPARAM, so the
    // order number and contract must be found in either kind of record.
    FailedOrderItem failed;
    memset(&failed, 0, sizeof(failed));
    failed.m_dwOrderNo = 5;
    Gf_SetTradeText(failed.m_szContract, "cu2407");
    Gf_SetTradeText(failed.m_szError, "合约代码不存在");
    TradeOrderItem item = Item(5, 'a', '0', "1");
    Gf_SetTradeText(item.m_szContract, "IF2406");
    g_OrderSortSign = 1;
    EXPECT_EQ(0, Gf_CompareOrderItems((LPARAM)&failed, (LPARAM)&item, 0));
    // 'c' is 0x63 and 'I' is 0x49, so this result also pins down that case counts; ignoring case,
    // "cu" would come before "IF".
    EXPECT_EQ(1, Gf_CompareOrderItems((LPARAM)&failed, (LPARAM)&item, 2)); // 'c' > 'I'
}
