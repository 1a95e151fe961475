// The session's result-text routines and the small parsers of the link:
// rows and fields of stored-procedure results, the clock of a login answer,
// adapter addresses and dotted addresses.
#include "TradeTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

using namespace tradetest;

namespace
{
// A 512-byte result text holding the given characters.
std::vector<char> ResultText(const std::string& str)
{
    // The vector starts as 512 zeros, so a shorter text is followed by zeros up to the last byte.
    // A text of 512 or more characters is cut at 512 and has no terminator, so users of the buffer
    // must go by its size.
    std::vector<char> text(TRADE_RESULT_TEXT_SIZE, '\0');
    memcpy(text.data(), str.data(), str.size() < text.size() ? str.size() : text.size());
    return text;
}

// Reads a text the way the dispatcher does: rows, n - 1 fields, the rest.
std::vector<std::vector<std::string>> ReadRows(int n, std::vector<char> text)
{
    std::vector<std::vector<std::string>> rows;
    // Counted once before the loop, because each PopRow below shortens the text. The text is a
    // parameter by value, so the caller's copy keeps all its rows.
    const int nRows = CTradeSession::CountRows(n, text.data());
    for (int r = 0; r < nRows; r++)
    {
        char szRow[TRADE_RESULT_TEXT_SIZE] = {};
        CTradeSession::PopRow(n, szRow, text.data());
        std::vector<std::string> fields;
        // PopRow drops the separator that closes the row, so a row of n fields holds only n - 1
        // separators. For n = 3 the row "a|b|c" gives "a" and "b" here and leaves "c" in szRow.
        // One more PopField would lose it, since a field without a separator comes back empty.
        for (int f = 0; f < n - 1; f++)
        {
            char szField[TRADE_RESULT_TEXT_SIZE] = {};
            CTradeSession::PopField(szRow, szField);
            fields.push_back(szField);
        }
        fields.push_back(szRow);
        rows.push_back(fields);
    }
    return rows;
}
}

TEST(TradeSessionTextTest, RowsAndFieldsOfResultTexts)
{
    struct Case
    {
        const char* pszText;
        int n;
        int nRows;
        std::vector<std::vector<std::string>> rows;
    };
    // The number of rows is the number of separators divided by n, rounded down: 7 separators with
    // n = 3 give 2 rows, and the 2 separators of "x|y|" give none.
    const Case cases[] = {
        {"a|b|c|d|e|f|", 3, 2, {{"a", "b", "c"}, {"d", "e", "f"}}},
        // Seven separators: the seventh field stays unread.
        {"a|b|c|d|e|f|g|", 3, 2, {{"a", "b", "c"}, {"d", "e", "f"}}},
        {"one|", 1, 1, {{"one"}}},
        {"x|y|", 3, 0, {}},
        {"", 2, 0, {}},
        {"800001|123456.78|800002|5.00|", 2, 2, {{"800001", "123456.78"}, {"800002", "5.00"}}},
        // Empty fields inside a row are kept.
        {"a||c|d||f|", 3, 2, {{"a", "", "c"}, {"d", "", "f"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(c.nRows, CTradeSession::CountRows(c.n, ResultText(c.pszText).data()));
        EXPECT_EQ(c.rows, ReadRows(c.n, ResultText(c.pszText)));
    }
    // A row size of 0 or less yields no rows even though the text has separators.
    EXPECT_EQ(0, CTradeSession::CountRows(0, ResultText("a|b|").data()));
    EXPECT_EQ(0, CTradeSession::CountRows(-1, ResultText("a|b|").data()));
}

TEST(TradeSessionTextTest, PopRowMovesTheRowOutAndZeroFillsTheEnd)
{
    // The text is 12 characters long, so with the Z bytes from 20 on, the buffer holds text, then
    // zeros in 12 to 19, then garbage to the end.
    std::vector<char> text = ResultText("a|b|c|d|e|f|");
    // Garbage behind the terminator must not survive the shift.
    memset(text.data() + 20, 'Z', TRADE_RESULT_TEXT_SIZE - 20);
    text[19] = '\0';
    char szRow[TRADE_RESULT_TEXT_SIZE];
    // Filled with Q so that a row which PopRow does not terminate itself would fail the
    // comparison.
    memset(szRow, 'Q', sizeof(szRow));
    CTradeSession::PopRow(3, szRow, text.data());
    EXPECT_STREQ("a|b|c", szRow);
    EXPECT_STREQ("d|e|f|", text.data());
    // The freed end (6 bytes) is zero; what lay before it moved left.
    for (int i = TRADE_RESULT_TEXT_SIZE - 6; i < TRADE_RESULT_TEXT_SIZE; i++)
        EXPECT_EQ('\0', text[i]) << i;
    // The row took 6 bytes with its separator, so the Z of byte 511 now sits at 505. The shift
    // covers the whole 512 bytes and does not stop at the terminator.
    EXPECT_EQ('Z', text[TRADE_RESULT_TEXT_SIZE - 7]);

    // Fewer separators than a row: empty row, text unchanged.
    std::vector<char> shortText = ResultText("a|b|");
    // szRow still holds "a|b|c" from the call above, so the empty result also shows that PopRow
    // clears the row when it finds none.
    CTradeSession::PopRow(3, szRow, shortText.data());
    EXPECT_STREQ("", szRow);
    EXPECT_STREQ("a|b|", shortText.data());
    // The n-th separator at the very start: empty row, text unchanged.
    std::vector<char> bar = ResultText("|rest|");
    CTradeSession::PopRow(1, szRow, bar.data());
    EXPECT_STREQ("", szRow);
    EXPECT_STREQ("|rest|", bar.data());
    // n not above 0.
    CTradeSession::PopRow(0, szRow, shortText.data());
    EXPECT_STREQ("", szRow);
    EXPECT_STREQ("a|b|", shortText.data());

    // A full 512-byte text without a terminator: the last row ends at the last byte.
    std::vector<char> full(TRADE_RESULT_TEXT_SIZE, 'x');
    // Separators at 9 and 511 only. The first pop takes bytes 0 to 9, which moves the second
    // separator from 511 to 501.
    full[9] = '|';
    full[TRADE_RESULT_TEXT_SIZE - 1] = '|';
    CTradeSession::PopRow(1, szRow, full.data());
    EXPECT_EQ(9u, strlen(szRow));
    CTradeSession::PopRow(1, szRow, full.data());
    // The second row therefore has 501 characters: 512 less the 10 bytes of the first row and less
    // its own separator.
    EXPECT_EQ(static_cast<size_t>(TRADE_RESULT_TEXT_SIZE - 11), strlen(szRow));
    EXPECT_EQ('\0', full[0]);
}

TEST(TradeSessionTextTest, PopFieldWithAndWithoutSeparator)
{
    // PopField changes both buffers: the field gets the characters before the first separator, and
    // the row moves left past that separator, ready for the next call.
    char szRow[TRADE_RESULT_TEXT_SIZE] = "ab|cd|ef";
    char szField[TRADE_RESULT_TEXT_SIZE];
    CTradeSession::PopField(szRow, szField);
    EXPECT_STREQ("ab", szField);
    EXPECT_STREQ("cd|ef", szRow);
    CTradeSession::PopField(szRow, szField);
    EXPECT_STREQ("cd", szField);
    EXPECT_STREQ("ef", szRow);
    // No separator: an empty field, and the row loses its first character.
    CTradeSession::PopField(szRow, szField);
    EXPECT_STREQ("", szField);
    EXPECT_STREQ("f", szRow);
    char szEmpty[TRADE_RESULT_TEXT_SIZE] = "";
    // With nothing to drop, an empty row stays empty.
    CTradeSession::PopField(szEmpty, szField);
    EXPECT_STREQ("", szField);
    EXPECT_STREQ("", szEmpty);
}

TEST(TradeSessionTextTest, LastSeparatorPosition)
{
    struct Case
    {
        std::string strText;
        int nExpected;
    };
    // The result is the index plus one, so 0 is free to mean that there is no separator. In "123|"
    // the separator has index 3 and gives 4; in "ab||" the last of the two counts.
    const Case cases[] = {
        {"123|", 4}, {"no separator", 0}, {"", 0}, {"|", 1}, {"a|b|c", 4}, {"ab||", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nExpected, CTradeSession::LastSepPos(ResultText(c.strText).data())) << c.strText;
    // Searched over the whole 512 bytes from the end.
    std::vector<char> text = ResultText("");
    // As a C string this text is empty, yet the separator in its last byte is found and gives 512.
    text[TRADE_RESULT_TEXT_SIZE - 1] = '|';
    EXPECT_EQ(TRADE_RESULT_TEXT_SIZE, CTradeSession::LastSepPos(text.data()));
}

TEST(TradeSessionTextTest, LoginAnswerClock)
{
    struct Case
    {
        const char* pszDate; // 8 bytes at 43
        const char* pszTime; // 8 bytes at 51
        bool bValid;
        WORD wYear, wMonth, wDay, wHour, wMinute, wSecond, wDayOfWeek;
    };
    // The last number is the weekday as SYSTEMTIME counts it, from Sunday = 0: 15 March 2024 was a
    // Friday, so 5.
    const Case cases[] = {
        {"20240315", "09:30:05", true, 2024, 3, 15, 9, 30, 5, 5},
        {"20240229", "23:59:59", true, 2024, 2, 29, 23, 59, 59, 4},
        {"20000101", "00-00-00", true, 2000, 1, 1, 0, 0, 0, 6}, // any separator
        {"20230229", "10:00:00", false},                        // no leap day
        {"20241301", "10:00:00", false},
        {"20240431", "10:00:00", false},
        {"20240300", "10:00:00", false},
        {"20240315", "24:00:00", false},
        {"20240315", "10:60:00", false},
        {"20240315", "10:00:60", false},
        {"2024031x", "10:00:00", false},
        {"20240315", "1 :00:00", false},
        {"00000000", "00:00:00", false},
        {"", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pszDate << " " << c.pszTime);
        TradeLoginReply reply;
        // The date and time are copied without a terminator, because 8 characters fill their
        // place. Zeroing the reply first gives the empty case a defined content of zero bytes.
        memset(&reply, 0, sizeof(reply));
        memcpy(reply.m_szDate, c.pszDate, strlen(c.pszDate));
        memcpy(reply.m_szTime, c.pszTime, strlen(c.pszTime));
        SYSTEMTIME st;
        ASSERT_EQ(c.bValid, Gf_ParseTradeLoginTime(reply, st) != FALSE);
        // After a refusal the content of st is not part of the rule, so nothing more is checked.
        if (!c.bValid)
            continue;
        EXPECT_EQ(c.wYear, st.wYear);
        EXPECT_EQ(c.wMonth, st.wMonth);
        EXPECT_EQ(c.wDay, st.wDay);
        EXPECT_EQ(c.wHour, st.wHour);
        EXPECT_EQ(c.wMinute, st.wMinute);
        EXPECT_EQ(c.wSecond, st.wSecond);
        EXPECT_EQ(0, st.wMilliseconds);
        // The answer text carries no weekday, so the parser has to work it out from the date.
        EXPECT_EQ(c.wDayOfWeek, st.wDayOfWeek);
    }
}

TEST(TradeSessionTextTest, AdapterAddresses)
{
    struct Case
    {
        std::vector<std::vector<BYTE>> addresses;
        int nCount;
        std::string strText;
    };
    // The count and the text can differ: two equal addresses count as 1 but still give 24
    // characters.
    const Case cases[] = {
        {{}, 0, ""},
        {{{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}}, 1, "001A2B3C4D5E"},
        {{{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, {0xab, 0xcd, 0xef, 0x01, 0x02, 0x03}}, 2, "001A2B3C4D5EABCDEF010203"},
        // Two adapters that report the same address count once.
        {{{0xde, 0xad, 0xbe, 0xef, 0x00, 0x01}, {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01}}, 1, "DEADBEEF0001DEADBEEF0001"},
        // All-zero addresses are skipped; at most two are taken.
        {{{0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}, {7, 8, 9, 10, 11, 12}, {13, 14, 15, 16, 17, 18}},
         2,
         "0102030405060708090A0B0C"},
    };
    for (const Case& c : cases)
    {
        BYTE by[8][6];
        for (size_t i = 0; i < c.addresses.size(); i++)
            memcpy(by[i], c.addresses[i].data(), 6);
        // Two addresses of 12 hex digits need 24 characters and a terminator. The Q fill and the
        // -1 show that both outputs are set even when there is no adapter.
        char szText[32];
        memset(szText, 'Q', sizeof(szText));
        int nCount = -1;
        Gf_FormatAdapterAddresses(by, static_cast<int>(c.addresses.size()), szText, nCount);
        EXPECT_EQ(c.nCount, nCount) << c.strText;
        EXPECT_STREQ(c.strText.c_str(), szText);
    }
}

TEST(TradeSessionTextTest, SystemAdaptersGiveAtMostTwoAddresses)
{
    // Whatever the machine has (NetBIOS or the IP helper): the rule's shape.
    CTradeSocket::SetAdapterSource(nullptr);
    CTradeSocket sock;
    char szText[32];
    int nCount = -1;
    sock.GetMacAddresses(szText, nCount);
    // Checked first, since a negative count would turn into a huge length in the size_t conversion
    // below.
    ASSERT_GE(nCount, 0);
    ASSERT_LE(nCount, 2);
    const size_t nLength = strlen(szText);
    // Each address gives 12 characters. The exception is a pair of equal addresses, which counts
    // once but is written twice.
    EXPECT_TRUE(nLength == static_cast<size_t>(nCount) * 12 || (nCount == 1 && nLength == 24)) << szText;
    for (size_t i = 0; i < nLength; i++)
        EXPECT_TRUE(isdigit(static_cast<unsigned char>(szText[i])) || (szText[i] >= 'A' && szText[i] <= 'F')) << szText;
}

TEST(TradeSessionTextTest, DottedAddresses)
{
    struct Case
    {
        const char* pszText;
        bool bValid;
        BYTE by[4];
    };
    // Leading zeros do not make a part octal: "010" is 10, not 8. A part of four digits, a missing
    // part and a trailing blank are all refused.
    const Case cases[] = {
        {"255.255.255.0", true, {255, 255, 255, 0}},
        {"127.0.0.1", true, {127, 0, 0, 1}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"192.168.001.010", true, {192, 168, 1, 10}},
        {"256.0.0.1", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"1..3.4", false},
        {"localhost", false},
        {"trade.example.com", false},
        {"1.2.3.4 ", false},
        {"", false},
        {"1234.1.1.1", false},
    };
    for (const Case& c : cases)
    {
        DWORD dw = 0xCCCCCCCC;
        EXPECT_EQ(c.bValid, Gf_ParseDottedAddress(c.pszText, dw) != FALSE) << c.pszText;
        if (c.bValid)
        {
            EXPECT_EQ(0, memcmp(&dw, c.by, 4)) << c.pszText;
        }
    }
    DWORD dw = 0;
    // A null text is refused like a malformed one, without being read.
    EXPECT_FALSE(Gf_ParseDottedAddress(nullptr, dw));
}
