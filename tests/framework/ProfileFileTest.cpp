// Settings files written as one file: lines not changed stay byte for byte,
// names and values read as the profile functions read them, a write scope
// gathers a change, and a file that cannot be read or replaced stays whole.
#include "ProfileFile.h"

#include "Mutation.h"
#include "Profile.h"
#include "TempFolder.h"
#include "TextConvert.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class ProfileFileTest : public ::testing::Test
{
protected:
    tempfolder::TempFolder m_folder{L"profilefile"};
    std::wstring m_strFile = m_folder.File(L"设置.ini");
    CString Path() const { return CString(AfxWideToGbk(m_strFile.c_str()).c_str()); }
    void Write(const std::string& strBytes) { ASSERT_TRUE(testsupport::WriteWholeFile(m_strFile, strBytes)); }
    std::string Read() const { return testsupport::ReadWholeFile(m_strFile); }
};

bool Exists(const std::wstring& strPath)
{
    return ::GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Lines of a text, each with its end, split at CR LF, LF or CR.
std::vector<std::string> Lines(const std::string& str)
{
    std::vector<std::string> lines;
    size_t nStart = 0;
    while (nStart < str.size())
    {
        size_t nEnd = str.find_first_of("\r\n", nStart);
        if (nEnd == std::string::npos)
            nEnd = str.size();
        else
            nEnd += (str[nEnd] == '\r' && nEnd + 1 < str.size() && str[nEnd + 1] == '\n') ? 2 : 1;
        lines.push_back(str.substr(nStart, nEnd - nStart));
        nStart = nEnd;
    }
    return lines;
}
} // namespace

TEST_F(ProfileFileTest, ChangesTouchOnlyTheirLines)
{
    const std::string strOld = "; 经纪商的注释\r\n"
                               "[Config]\r\n"
                               "  Client Mode = 1  \r\n"
                               "\r\n"
                               "[登录]\n"
                               "名称=\"  甲乙 \"\n"
                               "Empty=\r"
                               "[Last]\r\n"
                               "Tail=x";
    struct Case
    {
        const char* pszName;
        const char* pszSection;
        const char* pszEntry;
        const char* pszValue;
        std::string strExpected;
    } cases[] = {
        {"same value", "config", "CLIENT MODE", "1", strOld},
        {"changed value", "Config", "Client Mode", "0",
         "; 经纪商的注释\r\n[Config]\r\nClient Mode=0\r\n\r\n[登录]\n名称=\"  甲乙 \"\nEmpty=\r[Last]\r\nTail=x"},
        {"new key after the last line of its section", "Config", "New", "v",
         "; 经纪商的注释\r\n[Config]\r\n  Client Mode = 1  \r\nNew=v\r\n\r\n[登录]\n名称=\"  甲乙 \"\nEmpty=\r[Last]\r\n"
         "Tail=x"},
        {"new section after a last line without its end", "新节", "键", "值",
         strOld + "\r\n[新节]\r\n键=值\r\n"},
        {"key removed", "登录", "名称", nullptr,
         "; 经纪商的注释\r\n[Config]\r\n  Client Mode = 1  \r\n\r\n[登录]\nEmpty=\r[Last]\r\nTail=x"},
        {"section removed", "登录", nullptr, nullptr,
         "; 经纪商的注释\r\n[Config]\r\n  Client Mode = 1  \r\n\r\n[Last]\r\nTail=x"},
    };
    for (const Case& c : cases)
    {
        Write(strOld);
        CProfileFile file;
        ASSERT_TRUE(file.Load(Path())) << c.pszName;
        EXPECT_TRUE(file.SetString(c.pszSection, c.pszEntry, c.pszValue)) << c.pszName;
        EXPECT_TRUE(!file.IsModified() || file.Save()) << c.pszName;
        EXPECT_EQ(c.strExpected, Read()) << c.pszName;
        EXPECT_FALSE(Exists(m_strFile + L".tmp")) << c.pszName;
    }

    // Read as the profile functions read: spaces and one pair of quotes off,
    // names without case.
    Write(strOld);
    CProfileFile file;
    ASSERT_TRUE(file.Load(Path()));
    EXPECT_STREQ("1", file.GetString(" config ", "client mode"));
    EXPECT_STREQ("  甲乙 ", file.GetString("登录", "名称"));
    BOOL bFound = FALSE;
    EXPECT_STREQ("", file.GetString("登录", "Empty", "d", &bFound));
    EXPECT_TRUE(bFound);
    EXPECT_STREQ("d", file.GetString("登录", "None", "d", &bFound));
    EXPECT_FALSE(bFound);
    EXPECT_STREQ("  甲乙 ", AfxGetProfileStringFromFile(Path(), "登录", "名称", "d"));
    std::vector<CString> names(8);
    ASSERT_EQ(3, file.GetSectionNames(names.data(), 8));
    EXPECT_STREQ("登录", names[1]);
    ASSERT_EQ(2, file.GetEntryNames("登录", names.data(), 8));

    // A value with a line break would become lines of its own: refused.
    EXPECT_FALSE(file.SetString("Config", "Bad", "a\r\n[Injected]\r\nkey=1"));
    EXPECT_FALSE(AfxWriteProfileStringToFile(Path(), "Config", "Bad", "a\nb"));
    EXPECT_EQ(strOld, Read());
}

TEST_F(ProfileFileTest, UnicodeFilesStayInTheirEncoding)
{
    // UTF-16 with its mark, as the system writes a file made Unicode.
    std::wstring strText = L"\xFEFF[A]\r\nk=旧\r\n";
    Write(std::string((const char*)strText.data(), strText.size() * 2));
    ASSERT_TRUE(AfxWriteProfileStringToFile(Path(), "A", "k", "新"));
    ASSERT_TRUE(AfxWriteProfileStringToFile(Path(), "A", "n", "1"));
    std::wstring strExpected = L"\xFEFF[A]\r\nk=新\r\nn=1\r\n";
    EXPECT_EQ(std::string((const char*)strExpected.data(), strExpected.size() * 2), Read());
    EXPECT_STREQ("新", AfxGetProfileStringFromFile(Path(), "A", "k"));
}

TEST_F(ProfileFileTest, ScopeWritesItsChangeAsOneFile)
{
    Write("[A]\r\nk=1\r\n");
    {
        CProfileWriteScope scope(Path());
        EXPECT_TRUE(AfxWriteProfileStringToFile(Path(), "A", "k", "2"));
        EXPECT_TRUE(AfxWriteProfileIntToFile(Path(), "B", "n", 7));
        // Reads inside the scope see the change; the file does not yet.
        EXPECT_STREQ("2", AfxGetProfileStringFromFile(Path(), "A", "k"));
        EXPECT_EQ(7u, AfxGetProfileIntFromFile(Path(), "B", "n", 0));
        EXPECT_EQ(1, AfxGetProfileEntryNamesFromFile(Path(), "B", nullptr, 0));
        {
            CProfileWriteScope inner(Path());
            AfxWriteProfileStringToFile(Path(), "A", "m", "3");
        }
        EXPECT_EQ("[A]\r\nk=1\r\n", Read());
    }
    EXPECT_EQ("[A]\r\nk=2\r\nm=3\r\n[B]\r\nn=7\r\n", Read());
    // The profile functions see the new file at once, even within one tick of the file clock.
    EXPECT_STREQ("2", AfxGetProfileStringFromFile(Path(), "A", "k"));
    for (int i = 0; i < 20; i++)
    {
        CString strValue;
        strValue.Format("%d", i);
        ASSERT_TRUE(AfxWriteProfileStringToFile(Path(), "A", "k", strValue));
        ASSERT_STREQ(strValue, AfxGetProfileStringFromFile(Path(), "A", "k"));
    }

    // The struct form: hex digits and their sum, read back.
    const BYTE bySample[5] = {1, 2, 0xFE, 0x80, 0};
    ASSERT_TRUE(AfxWriteProfileStructToFile(Path(), "S", "v", bySample, 5));
    EXPECT_STREQ("0102FE800081", AfxGetProfileStringFromFile(Path(), "S", "v"));
    BYTE byBack[5] = {};
    EXPECT_TRUE(AfxGetProfileStructFromFile(Path(), "S", "v", byBack, 5));
    EXPECT_EQ(0, memcmp(bySample, byBack, 5));
}

TEST_F(ProfileFileTest, AFileThatCannotBeReplacedOrReadStays)
{
    const std::string strOld = "[A]\r\nk=1\r\n";
    Write(strOld);
    // Held open without sharing: it can be neither read nor replaced.
    HANDLE hLock = ::CreateFileW(m_strFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hLock);
    EXPECT_FALSE(AfxWriteProfileStringToFile(Path(), "A", "k", "2"));
    {
        CProfileWriteScope scope(Path());
        AfxWriteProfileStringToFile(Path(), "A", "j", "3");
        EXPECT_FALSE(scope.Commit());
    }
    ::CloseHandle(hLock);
    EXPECT_EQ(strOld, Read());
    EXPECT_FALSE(Exists(m_strFile + L".tmp"));
}

// Seeded mutations of a settings file: one key set, and the file afterwards
// is the mutated file with that one line changed or added, every other line
// byte for byte; the value reads back.
TEST_F(ProfileFileTest, MutatedFilesKeepEveryLineNotChanged)
{
    const std::string strValid = "[Config]\r\nClient Mode=0\r\n热键=123\r\n\r\n[Login]\r\nServerCount=2\r\n"
                                 "[ServerGroup1]\r\nServerName=上海\r\n[Pre Order]\r\nCount=1\r\n";
    mutation::Random random(4083);
    for (int nRound = 0; nRound < 200; nRound++)
    {
        mutation::Bytes bytes(strValid.begin(), strValid.end());
        std::string strWhat;
        mutation::MutateFile(random, bytes, strWhat);
        const std::string strMutated(bytes.begin(), bytes.end());
        Write(strMutated);
        ASSERT_TRUE(AfxWriteProfileStringToFile(Path(), "Pre Order", "Count", "5")) << nRound << " " << strWhat;
        EXPECT_STREQ("5", AfxGetProfileStringFromFile(Path(), "Pre Order", "Count")) << nRound << " " << strWhat;
        CProfileFile file;
        ASSERT_TRUE(file.Load(Path()));
        EXPECT_STREQ("5", file.GetString("Pre Order", "Count")) << nRound << " " << strWhat;
        // Every line before is still there, in order; at most one changed or added.
        const std::vector<std::string> before = Lines(strMutated), after = Lines(Read());
        size_t nSame = 0, i = 0, j = 0;
        while (i < before.size() && j < after.size())
        {
            if (before[i] == after[j] ||
                (i + 1 == before.size() && before[i].find_first_of("\r\n") == std::string::npos &&
                 after[j].compare(0, before[i].size(), before[i]) == 0))
                ++nSame, ++i, ++j;
            else if (j + 1 < after.size() && before[i] == after[j + 1])
                ++j; // a line added here
            else
                ++i, ++j; // the line changed
        }
        EXPECT_GE(nSame + 1, before.size()) << nRound << " " << strWhat;
        EXPECT_LE(after.size(), before.size() + 2) << nRound << " " << strWhat;
    }
}
