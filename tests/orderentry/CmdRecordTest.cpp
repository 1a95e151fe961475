// The command-line record: parsing into the 352-byte image, and the
// messages it may send.
#include "ClientTestSupport.h"
#include "CmdRecord.h"
#include "TradeLog.h"
#include "TradeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// An expected record written field by field at its offsets.
struct Image
{
    // Bytes that a case does not set stay zero, so the comparison also proves that the parser
    // leaves them zero.
    std::vector<BYTE> bytes = std::vector<BYTE>(352, 0);
    Image& U32(size_t nOffset, DWORD dw)
    {
        memcpy(&bytes[nOffset], &dw, 4); // little-endian: the record crosses processes as it is
        return *this;
    }
    Image& Text(size_t nOffset, const std::string& str)
    {
        // No terminator is copied; the zeros already in the image end the text.
        memcpy(&bytes[nOffset], str.data(), str.size());
        return *this;
    }
};

std::string Repeat(char ch, size_t n)
{
    return std::string(n, ch);
}

struct ParseCase
{
    const char* pszName;
    std::string strLine;
    Image image;
};

// The case names count the empty text before the first bar as field 1, so the code is field 2 and
// "t3" is field 3. Fields 8 and 9 land at 306 and 326, behind fields 10 and 11 at 266 and 286.
// Fields 13 to 15 fill the numbers at 0, 4 and 8.
std::vector<ParseCase> ParseCases()
{
    std::vector<ParseCase> cases;
    cases.push_back({"order", "|1001|t3|t4|IF2403|T01|0|1|0|3500.2|2|1|4660|1025|1026|",
                     Image()
                         .U32(0, 4660)
                         .U32(4, 1025)
                         .U32(8, 1026)
                         .U32(12, 1001)
                         .Text(16, "1001")
                         .Text(36, "t3")
                         .Text(76, "t4")
                         .Text(206, "IF2403")
                         .Text(226, "T01")
                         .Text(246, "0")
                         .Text(266, "3500.2")
                         .Text(286, "2")
                         .Text(306, "1")
                         .Text(326, "0")
                         .U32(348, 1)});
    // With code 1002 nothing after field 4 is stored, and the flag at 348 stays 0 although field
    // 12 is "1".
    cases.push_back({"quit reads only its code and texts", "|1002|a|b|IF2403|T01|0|1|0|3500|2|1|4660|1025|1026|",
                     Image().U32(12, 1002).Text(16, "1002").Text(36, "a").Text(76, "b")});
    // Field 15, "1026", has no closing bar, so offset 8 stays 0.
    cases.push_back({"last field without its bar is lost", "|1001|||IF2403|T01|1|2|1|3500|2|0|4660|1025|1026",
                     Image()
                         .U32(0, 4660)
                         .U32(4, 1025)
                         .U32(12, 1001)
                         .Text(16, "1001")
                         .Text(206, "IF2403")
                         .Text(226, "T01")
                         .Text(246, "1")
                         .Text(266, "3500")
                         .Text(286, "2")
                         .Text(306, "2")
                         .Text(326, "1")
                         .U32(348, 0)});
    // For an order only the text "0" clears the flag at 348: "9x" gives 1, and so does the empty
    // field of the next case.
    cases.push_back({"field 12 other than 0", "|1001|||c|||||||9x|||",
                     Image().U32(12, 1001).Text(16, "1001").Text(206, "c").U32(348, 1)});
    cases.push_back(
        {"field 12 empty", "|1001|||c|||||||||0|", Image().U32(12, 1001).Text(16, "1001").Text(206, "c").U32(348, 1)});
    // A number ends at its first non-digit: "1001x" still makes an order and "12ab" gives 12. "x"
    // gives 0, and a value too big for 32 bits becomes 0xFFFFFFFF.
    cases.push_back({"number texts", "|1001x||||||||||0|12ab|x|99999999999|",
                     Image().U32(12, 1001).Text(16, "1001x").U32(0, 12).U32(4, 0).U32(8, 0xFFFFFFFF)});
    // The 20-byte code text keeps 19 characters and its terminator; the two texts after it stop at
    // 32 and 128 characters.
    cases.push_back(
        {"over-long fields are cut", "|" + Repeat('7', 25) + "|" + Repeat('a', 40) + "|" + Repeat('b', 200) + "|",
         Image().U32(12, 0xFFFFFFFF).Text(16, Repeat('7', 19)).Text(36, Repeat('a', 32)).Text(76, Repeat('b', 128))});
    // The cut field does not swallow the next one: "T01" still reaches 226. Field 12 is absent
    // here, which also sets the flag.
    cases.push_back({"fields beyond the work buffer are cut", "|1001|x|y|" + Repeat('c', 300) + "|T01|",
                     Image()
                         .U32(12, 1001)
                         .Text(16, "1001")
                         .Text(36, "x")
                         .Text(76, "y")
                         .Text(206, Repeat('c', 19))
                         .Text(226, "T01")
                         .U32(348, 1)});
    // A lone bar is accepted and yields an all-zero record.
    cases.push_back({"empty record", "|", Image()});
    return cases;
}

TEST(CmdRecord, GoldenImages)
{
    for (const ParseCase& c : ParseCases())
    {
        CmdRecord record;
        // The 0xCC fill exposes any byte the parser leaves unwritten. Comparing the hex texts also
        // checks that the record is exactly 352 bytes long.
        memset(&record, 0xCC, sizeof(record));
        ASSERT_TRUE(Gf_ParseCmdRecord(c.strLine.c_str(), record)) << c.pszName;
        const BYTE* p = reinterpret_cast<const BYTE*>(&record);
        EXPECT_EQ(tradetest::Hex(c.image.bytes), tradetest::Hex(p, sizeof(record))) << c.pszName;
    }
}

// The bar must be the very first character, so a leading space is refused as well. A refused
// record is still cleared to zeros.
TEST(CmdRecord, NoLeadingBarIsRefusedAndLogged)
{
    // The log is read back through a relative path, so the fresh current directory ensures that
    // just these three refusals are counted.
    clienttest::ProgramFolder program;
    ASSERT_TRUE(g_TradeLog.OpenDaily());
    for (const char* pszLine : {"1001|x|", " |1001|", ""})
    {
        CmdRecord record;
        memset(&record, 0xCC, sizeof(record));
        EXPECT_FALSE(Gf_ParseCmdRecord(pszLine, record)) << pszLine;
        EXPECT_EQ(std::string(352, '\0'), std::string(reinterpret_cast<const char*>(&record), sizeof(record)));
    }
    g_TradeLog.Close();
    std::vector<CString> lines;
    ASSERT_TRUE(CTradeLog::ReadLogFile(CString("Log\\") + CTradeLog::DailyFileName(), lines));
    ASSERT_EQ(3u, lines.size());
    // Mid(9) skips the nine characters ahead of the message text.
    for (const CString& strLine : lines)
        EXPECT_STREQ("命令行参数，格式错误", strLine.Mid(9));
}

// Messages from 0x0400 to 0xBFFF pass. 0x10400 must fail although its low 16 bits are 0x0400, so
// the range check has to see the whole value.
TEST(CmdRecord, MessagesOnlyToExistingWindowsInTheApplicationRange)
{
    HWND hWnd = CreateWindowW(L"STATIC", L"cmd", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hWnd);
    CmdRecord record = {};
    // Window handles carry only 32 significant bits, so the cast loses nothing in a 64-bit build.
    record.m_hNotifyWnd = (DWORD)(ULONG_PTR)hWnd;
    // clang-format off
    const struct { DWORD nMessage; bool bSent; } cases[] = {
        { 0x0010, false }, { 0x0111, false }, { 0x03FF, false }, { 0x0400, true }, { 0x8001, true },
        { 0xBFFF, true }, { 0xC000, false }, { 0xFFFF, false }, { 0x10400, false },
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(c.bSent, Gf_NotifyCmdWindow(record, c.nMessage, 0, 0) != FALSE) << c.nMessage;
    // A delivered 0x0010 (WM_CLOSE) would have destroyed the window.
    EXPECT_TRUE(IsWindow(hWnd));
    DestroyWindow(hWnd);
    // The record still holds the old handle here, so this covers a window that has gone; the zero
    // handle below covers a record without one.
    EXPECT_FALSE(Gf_NotifyCmdWindow(record, 0x0400, 0, 0));
    record.m_hNotifyWnd = 0;
    EXPECT_FALSE(Gf_NotifyCmdWindow(record, 0x0400, 0, 0));
    EXPECT_EQ(nullptr, Gf_CmdRecordWindow(record));
}
}
