/*
 * Runs the INI functions against a real file on disk: strings, integers, a long value, a packed
 * struct, and the lists of sections and entries. SetUp makes a new folder but no file, so the
 * first reads of a test meet a missing file and show the defaults; the first write creates it. The
 * GBK path in m_strFile goes to the functions under test, while the wide m_strDir serves the
 * system calls that create and delete. Texts are compared as bytes, so a wrong code page
 * conversion shows as a mismatch.
 */
#include "Profile.h"
#include "TextConvert.h"
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Takes the length from the CString, not from the first zero byte, so a value with stray bytes
// after a terminator would not compare equal.
std::string Bytes(const CString& str)
{
    return std::string((LPCTSTR)str, str.GetLength());
}

// A temporary folder with a Chinese name holding the INI file under test.
class ProfileTest : public ::testing::Test
{
protected:
    std::wstring m_strDir;
    std::string m_strFile; // GBK path of 设置.ini

    void SetUp() override
    {
        wchar_t szTemp[MAX_PATH];
        ASSERT_NE(0u, GetTempPathW(MAX_PATH, szTemp));
        // Process 1234 at tick 5678 gets the ending 1234_5678, which keeps test programs running
        // side by side apart.
        m_strDir = std::wstring(szTemp) + L"配置测试_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                   std::to_wstring(GetTickCount());
        ASSERT_TRUE(CreateDirectoryW(m_strDir.c_str(), nullptr));
        m_strFile = AfxWideToGbk((m_strDir + L"\\设置.ini").c_str());
    }

    void TearDown() override
    {
        // The test framework calls TearDown even after a fatal failure in SetUp; the name is still
        // empty if the temporary path could not be read.
        if (m_strDir.empty())
            return;
        // The file goes first, because RemoveDirectoryW removes only an empty folder.
        DeleteFileW((m_strDir + L"\\设置.ini").c_str());
        RemoveDirectoryW(m_strDir.c_str());
    }

    std::string ReadRawFile()
    {
        std::wstring strWide = AfxGbkToWide(m_strFile.c_str());
        HANDLE hFile = CreateFileW(strWide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
            return std::string();
        std::string strData(GetFileSize(hFile, nullptr), '\0');
        DWORD dwRead = 0;
        if (!strData.empty())
            ReadFile(hFile, &strData[0], (DWORD)strData.size(), &dwRead, nullptr);
        CloseHandle(hFile);
        // Cut to the bytes really read, so a short or failed read leaves no zero padding to search
        // in.
        strData.resize(dwRead);
        return strData;
    }
};
} // namespace

TEST_F(ProfileTest, StringRoundTripWithChineseNames)
{
    const char* pszFile = m_strFile.c_str();
    EXPECT_EQ("缺省", Bytes(AfxGetProfileStringFromFile(pszFile, "行情", "服务器", "缺省")));
    EXPECT_EQ("", Bytes(AfxGetProfileStringFromFile(pszFile, "行情", "服务器")));

    ASSERT_TRUE(AfxWriteProfileStringToFile(pszFile, "行情", "服务器", "上海电信"));
    ASSERT_TRUE(AfxWriteProfileStringToFile(pszFile, "行情", "端口", "7709"));
    ASSERT_TRUE(AfxWriteProfileStringToFile(pszFile, "交易", "服务器", "北京联通"));
    EXPECT_EQ("上海电信", Bytes(AfxGetProfileStringFromFile(pszFile, "行情", "服务器", "缺省")));
    EXPECT_EQ("北京联通", Bytes(AfxGetProfileStringFromFile(pszFile, "交易", "服务器", "缺省")));
    EXPECT_EQ(7709u, AfxGetProfileIntFromFile(pszFile, "行情", "端口", 0));

    // On disk the texts are GBK, as other programs of the system read them.
    std::string strRaw = ReadRawFile();
    EXPECT_NE(std::string::npos, strRaw.find("[行情]")) << strRaw;
    EXPECT_NE(std::string::npos, strRaw.find("服务器=上海电信")) << strRaw;

    // Overwrite, remove a key, remove a section.
    ASSERT_TRUE(AfxWriteProfileStringToFile(pszFile, "行情", "服务器", "广州"));
    EXPECT_EQ("广州", Bytes(AfxGetProfileStringFromFile(pszFile, "行情", "服务器")));
    // A null value removes one key and a null entry the whole section. The reads between show that
    // the port survives the first, falls back to its default after the second, and that the other
    // section keeps its server.
    ASSERT_TRUE(AfxWriteProfileStringToFile(pszFile, "行情", "服务器", nullptr));
    EXPECT_EQ("无", Bytes(AfxGetProfileStringFromFile(pszFile, "行情", "服务器", "无")));
    EXPECT_EQ(7709u, AfxGetProfileIntFromFile(pszFile, "行情", "端口", 0));
    ASSERT_TRUE(AfxWriteProfileStringToFile(pszFile, "行情", nullptr, nullptr));
    EXPECT_EQ(5u, AfxGetProfileIntFromFile(pszFile, "行情", "端口", 5));
    EXPECT_EQ("北京联通", Bytes(AfxGetProfileStringFromFile(pszFile, "交易", "服务器")));
}

TEST_F(ProfileTest, Integers)
{
    const char* pszFile = m_strFile.c_str();
    struct Case
    {
        int nValue;
    };
    const Case cases[] = {{0}, {1}, {2147483647}, {-1}, {-300}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(AfxWriteProfileIntToFile(pszFile, "数值", "值", c.nValue));
        // The getter returns UINT, so -1 comes back as 4294967295; the cast brings the expected
        // value into the same form. A negative default is converted alike.
        EXPECT_EQ((UINT)c.nValue, AfxGetProfileIntFromFile(pszFile, "数值", "值", 99)) << c.nValue;
    }
    EXPECT_EQ((UINT)-7, AfxGetProfileIntFromFile(pszFile, "数值", "没有", -7));
    ASSERT_TRUE(AfxWriteProfileStringToFile(pszFile, "数值", "文字", "12abc"));
    // Reading stops at the first character that is no digit: "12abc" gives 12, not the default 99.
    EXPECT_EQ(12u, AfxGetProfileIntFromFile(pszFile, "数值", "文字", 99));
}

TEST_F(ProfileTest, LongValues)
{
    const char* pszFile = m_strFile.c_str();
    std::string strLong;
    for (int i = 0; i < 1500; ++i)
        strLong += (i % 3 == 0) ? "表" : "x";
    ASSERT_TRUE(AfxWriteProfileStringToFile(pszFile, "长", "值", strLong.c_str()));
    EXPECT_EQ(strLong, Bytes(AfxGetProfileStringFromFile(pszFile, "长", "值")));
}

TEST_F(ProfileTest, StructRoundTrip)
{
    const char* pszFile = m_strFile.c_str();
#pragma pack(push, 1)
    // Packed to 4 + 4 + 1 + 9 = 18 bytes, so memcmp meets no padding with undefined content.
    struct Layout
    {
        INT32 nLeft;
        INT32 nTop;
        BYTE byFlags;
        char szName[9];
    };
#pragma pack(pop)
    Layout saved = {-10, 2000, 0xA5, "窗口一"};
    ASSERT_TRUE(AfxWriteProfileStructToFile(pszFile, "窗口", "位置", &saved, sizeof(saved)));

    Layout loaded = {};
    ASSERT_TRUE(AfxGetProfileStructFromFile(pszFile, "窗口", "位置", &loaded, sizeof(loaded)));
    EXPECT_EQ(0, memcmp(&saved, &loaded, sizeof(saved)));

    // Another size, a damaged value and a missing key are refused.
    BYTE buffer[64] = {};
    EXPECT_FALSE(AfxGetProfileStructFromFile(pszFile, "窗口", "位置", buffer, sizeof(saved) - 1));
    EXPECT_FALSE(AfxGetProfileStructFromFile(pszFile, "窗口", "位置", buffer, sizeof(saved) + 1));
    EXPECT_FALSE(AfxGetProfileStructFromFile(pszFile, "窗口", "没有", buffer, sizeof(saved)));
    CString strHex = AfxGetProfileStringFromFile(pszFile, "窗口", "位置");
    // Two hex digits for each of the 18 data bytes and for one check byte: 38 characters.
    ASSERT_EQ((int)(sizeof(saved) + 1) * 2, strHex.GetLength());
    // Still a valid hex digit, so the length and alphabet pass and the check byte has to catch the
    // change: -10 starts with byte F6, which becomes 06.
    strHex.SetAt(0, strHex[0] == '0' ? '1' : '0');
    ASSERT_TRUE(AfxWriteProfileStringToFile(pszFile, "窗口", "位置", strHex));
    EXPECT_FALSE(AfxGetProfileStructFromFile(pszFile, "窗口", "位置", &loaded, sizeof(loaded)));
}

TEST_F(ProfileTest, SectionAndEntryNames)
{
    const char* pszFile = m_strFile.c_str();
    EXPECT_EQ(0, AfxGetProfileSectionNamesFromFile(pszFile, nullptr, 0));
    AfxWriteProfileStringToFile(pszFile, "第一", "甲", "1");
    AfxWriteProfileStringToFile(pszFile, "第一", "乙", "2");
    AfxWriteProfileStringToFile(pszFile, "第二", "丙", "3");

    CString names[4];
    ASSERT_EQ(2, AfxGetProfileSectionNamesFromFile(pszFile, names, 4));
    EXPECT_EQ("第一", Bytes(names[0]));
    EXPECT_EQ("第二", Bytes(names[1]));

    CString entries[1];
    // The result is the full count even when the array is smaller: 2 entries exist, one is stored.
    ASSERT_EQ(2, AfxGetProfileEntryNamesFromFile(pszFile, "第一", entries, 1));
    EXPECT_EQ("甲", Bytes(entries[0]));
    EXPECT_EQ(0, AfxGetProfileEntryNamesFromFile(pszFile, "没有", nullptr, 0));
}
