// The daily log: line layout and padding, encipherment with the log key, the
// Log folder, appending, and the file of the day from the clock.
#include "TradeLog.h"

#include "ClientTestSupport.h"
#include "TradeCipher.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

using namespace clienttest;

namespace
{
SYSTEMTIME LocalTime(WORD wHour, WORD wMinute, WORD wSecond)
{
    SYSTEMTIME st = {};
    st.wYear = 2026;
    st.wMonth = 12;
    st.wDay = 15;
    st.wHour = wHour;
    st.wMinute = wMinute;
    st.wSecond = wSecond;
    return st;
}

// A UTC time whose local form is the given local time (the process's zone).
SYSTEMTIME UtcOfLocal(const SYSTEMTIME& stLocal)
{
    SYSTEMTIME stUtc;
    EXPECT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &stLocal, &stUtc));
    return stUtc;
}

// Deciphers with an independent key schedule of the given key.
std::string Decipher(std::string strData, const char* pszKey)
{
    BYTE key[8] = {};
    memcpy(key, pszKey, strnlen(pszKey, 8));
    Gf_DesSetKey(key);
    Gf_DesDecryptBlocks(reinterpret_cast<BYTE*>(&strData[0]), (int)strData.size());
    return strData;
}

class TradeLogTest : public ::testing::Test
{
protected:
    void TearDown() override { Gf_SetLogKey(TRADE_DEFAULT_LOG_KEY); }
    ProgramFolder m_folder;
};
}

TEST(TradeLogLine, PaddingMakesWholeBlocksWithRoomForCrLf)
{
    struct Case
    {
        const char* m_pszText;
        int m_nLength; // the whole line
        int m_nBlanks;
    };
    const Case cases[] = {
        {"A", 16, 4},       // stamp and text 10 bytes
        {"123456", 24, 7},  // 15: only one byte would be left
        {"12345", 16, 0},   // 14: exactly CR LF
        {"1234567", 24, 6}, // 16: a multiple of 8
        {"", 16, 5},        // the stamp alone
        {"中文", 16, 1},    // 9 + 4 GBK bytes
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszText);
        char szLine[TRADE_LOG_MAX_LINE + 1];
        const int nLength = CTradeLog::FormatLine(szLine, LocalTime(9, 5, 7), c.m_pszText);
        ASSERT_EQ(c.m_nLength, nLength);
        EXPECT_EQ(0, nLength % 8);
        EXPECT_EQ((size_t)nLength, strlen(szLine));
        const std::string strExpected = std::string("09:05:07-") + c.m_pszText + std::string(c.m_nBlanks, ' ') + "\r\n";
        EXPECT_EQ(strExpected, std::string(szLine, nLength));
    }
    // Every stamp-and-text length gives a whole number of blocks with 2 to 9 bytes of room.
    for (int n = 9; n <= 309; ++n)
    {
        const int nLine = CTradeLog::PaddedLength(n);
        EXPECT_EQ(0, nLine % 8) << n;
        EXPECT_GE(nLine - n, 2) << n;
        EXPECT_LE(nLine - n, 9) << n;
    }
}

TEST(TradeLogLine, LongTextIsCutAt300Characters)
{
    const std::string strText(400, 'q');
    char szLine[TRADE_LOG_MAX_LINE + 1];
    const int nLength = CTradeLog::FormatLine(szLine, LocalTime(23, 59, 58), strText.c_str());
    // 9 + 300 = 309 bytes of stamp and text, 1 blank, CR LF.
    ASSERT_EQ(312, nLength);
    EXPECT_EQ("23:59:58-" + std::string(300, 'q') + " \r\n", std::string(szLine, nLength));
}

TEST_F(TradeLogTest, LinesAreEncipheredAndDecipherBackToTheirText)
{
    FixedClockScope clock(UtcOfLocal(LocalTime(9, 5, 7)));
    CTradeLog log;
    ASSERT_TRUE(log.Open("Cantrel1215.Log"));
    EXPECT_EQ(1, log.WriteLine("A"));
    clock.Clock().Advance(1000);
    const char* const pszOrder = "委托已发出 12,c1,IF2612,买,3,开仓";
    const int nOrder = (int)strlen(pszOrder); // GBK bytes
    EXPECT_EQ(1, log.WriteLine(pszOrder));
    clock.Clock().Advance(61000);
    EXPECT_EQ(1, log.WriteLineFormat("%s:%d", "登录成功", 7));
    log.Close();

    const std::string strFile = ReadWholeFile(m_folder.File(L"Log\\Cantrel1215.Log"));
    const int nLogin = 9 + (int)strlen("登录成功:7");
    const std::string strPlain = std::string("09:05:07-A    \r\n") + "09:05:08-" + pszOrder +
                                 std::string(CTradeLog::PaddedLength(9 + nOrder) - 9 - nOrder - 2, ' ') + "\r\n" +
                                 "09:06:09-登录成功:7" +
                                 std::string(CTradeLog::PaddedLength(nLogin) - nLogin - 2, ' ') + "\r\n";
    ASSERT_EQ(strPlain.size(), strFile.size());
    // The file does not read as text ...
    EXPECT_EQ(std::string::npos, strFile.find("09:05:07"));
    EXPECT_NE(strPlain.substr(0, 8), strFile.substr(0, 8));
    // ... and the log key gives it back, block by block (ECB).
    EXPECT_EQ(strPlain, Decipher(strFile, "wobnelty"));
    EXPECT_NE(strPlain, Decipher(strFile, "wobneltz"));

    std::vector<CString> lines;
    ASSERT_TRUE(CTradeLog::ReadLogFile(m_folder.FileText(L"Log\\Cantrel1215.Log"), lines));
    ASSERT_EQ(3u, lines.size());
    EXPECT_STREQ("09:05:07-A", lines[0]);
    EXPECT_STREQ("09:05:08-委托已发出 12,c1,IF2612,买,3,开仓", lines[1]);
    EXPECT_STREQ("09:06:09-登录成功:7", lines[2]);
}

TEST_F(TradeLogTest, LineWithoutEncipherIsPlainAndEncipherLineWorksInPlace)
{
    FixedClockScope clock(UtcOfLocal(LocalTime(10, 0, 0)));
    CTradeLog log;
    ASSERT_TRUE(log.Open("plain.Log"));
    log.WriteLine("12345", FALSE);
    log.Close();
    EXPECT_EQ("10:00:00-12345\r\n", ReadWholeFile(m_folder.File(L"Log\\plain.Log")));

    char szLine[TRADE_LOG_MAX_LINE + 1];
    const int nLength = CTradeLog::FormatLine(szLine, LocalTime(10, 0, 0), "12345");
    CTradeLog::EncipherLine(szLine);
    EXPECT_EQ("10:00:00-12345\r\n", Decipher(std::string(szLine, nLength), "wobnelty"));
}

TEST_F(TradeLogTest, LogKeyIsASetting)
{
    FixedClockScope clock(UtcOfLocal(LocalTime(8, 0, 0)));
    Gf_SetLogKey("k1k2k3k4");
    CTradeLog log;
    ASSERT_TRUE(log.Open("key.Log"));
    log.WriteLine("1234567");
    log.Close();
    const std::string strFile = ReadWholeFile(m_folder.File(L"Log\\key.Log"));
    EXPECT_EQ("08:00:00-1234567      \r\n", Decipher(strFile, "k1k2k3k4"));
    EXPECT_NE("08:00:00-1234567      \r\n", Decipher(strFile, "wobnelty"));
    // A short key is padded with zero bytes, a long one cut to 8.
    Gf_SetLogKey("abc");
    EXPECT_STREQ("abc", Gf_GetLogKey());
    Gf_SetLogKey("abcdefghij");
    EXPECT_STREQ("abcdefgh", Gf_GetLogKey());
}

TEST_F(TradeLogTest, OpenMakesTheLogFolderOrUsesTheOneThereAndAppends)
{
    FixedClockScope clock(UtcOfLocal(LocalTime(11, 11, 11)));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(m_folder.File(L"Log").c_str()));
    {
        CTradeLog log;
        ASSERT_TRUE(log.Open("a.Log"));
        log.WriteLine("first");
    }
    EXPECT_NE(0u, GetFileAttributesW(m_folder.File(L"Log").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    // A file already in the folder stays, and a second run appends.
    WriteFileBytes(m_folder.File(L"Log\\other.txt"), "x");
    {
        CTradeLog log;
        ASSERT_TRUE(log.Open("a.Log"));
        log.WriteLine("second");
    }
    EXPECT_EQ("x", ReadWholeFile(m_folder.File(L"Log\\other.txt")));
    std::vector<CString> lines;
    ASSERT_TRUE(CTradeLog::ReadLogFile(m_folder.FileText(L"Log\\a.Log"), lines));
    ASSERT_EQ(2u, lines.size());
    EXPECT_STREQ("11:11:11-first", lines[0]);
    EXPECT_STREQ("11:11:11-second", lines[1]);
}

TEST_F(TradeLogTest, LogThatCannotBeOpenedIsSkippedQuietly)
{
    // A plain file named Log stands where the folder should be.
    WriteFileBytes(m_folder.File(L"Log"), "not a folder");
    CTradeLog log;
    EXPECT_FALSE(log.Open("b.Log"));
    EXPECT_EQ(1, log.WriteLine("lost line"));
    EXPECT_EQ("not a folder", ReadWholeFile(m_folder.File(L"Log")));
}

TEST_F(TradeLogTest, EachDayHasItsOwnFileAndARunKeepsItsFirstDay)
{
    FixedClockScope clock(UtcOfLocal(LocalTime(23, 59, 59)));
    EXPECT_STREQ("Cantrel1215.Log", CTradeLog::DailyFileName());
    CTradeLog firstRun;
    ASSERT_TRUE(firstRun.OpenDaily());
    firstRun.WriteLine("before midnight");
    clock.Clock().Advance(2000);
    EXPECT_STREQ("Cantrel1216.Log", CTradeLog::DailyFileName());
    // The running log keeps its file past midnight.
    firstRun.WriteLine("after midnight");
    firstRun.Close();

    // A start on the next day opens the next day's file.
    CTradeLog nextRun;
    ASSERT_TRUE(nextRun.OpenDaily());
    nextRun.WriteLine("next day");
    nextRun.Close();

    std::vector<CString> first, next;
    ASSERT_TRUE(CTradeLog::ReadLogFile(m_folder.FileText(L"Log\\Cantrel1215.Log"), first));
    ASSERT_TRUE(CTradeLog::ReadLogFile(m_folder.FileText(L"Log\\Cantrel1216.Log"), next));
    ASSERT_EQ(2u, first.size());
    EXPECT_STREQ("23:59:59-before midnight", first[0]);
    EXPECT_STREQ("00:00:01-after midnight", first[1]);
    ASSERT_EQ(1u, next.size());
    EXPECT_STREQ("00:00:01-next day", next[0]);

    // The name has no year: the same day a year later appends to the same file.
    clock.Clock().Advance(365LL * 24 * 3600 * 1000);
    EXPECT_STREQ("Cantrel1216.Log", CTradeLog::DailyFileName());
}

TEST_F(TradeLogTest, ReadingRefusesAFileOfPartBlocks)
{
    WriteFileBytes(m_folder.File(L"broken.Log"), std::string(13, 'z'));
    std::vector<CString> lines;
    EXPECT_FALSE(CTradeLog::ReadLogFile(m_folder.FileText(L"broken.Log"), lines));
    EXPECT_TRUE(lines.empty());
}
