// The news texts: fetched from the simulator and kept in content files (the
// key in base 20, the bytes complemented, a zero at the end).
#include "NewsSimSupport.h"

#include <stdlib.h>
#include <string.h>

using namespace newstest;

namespace
{
// Drives GetNewsContent through both of its sources and tells them apart by the result and by the
// simulator's count of "f 2" requests. A fetched text returns its length, a text read from a kept
// file returns 1, an empty one 0 and a failure a negative code. The helpers build a title record,
// look at the file behind its key and ask for the text. A test that expects a fetch must therefore
// start without a usable file for that key.
class NewsContentTest : public NewsSimFixture
{
protected:
    // A title of the simulator with a text of the given length: its record.
    NewsTitleRecord AddTitle(INT32 nDay, int nTextLength)
    {
        const std::string strAnswer =
            m_sim.Control("news-add day=" + std::to_string(nDay) + " textlen=" + std::to_string(nTextLength));
        NewsTitleRecord title;
        memset(&title, 0, sizeof(title));
        title.daydate = nDay;
        // The answer is "OK " and the key, so the number starts at the fourth character. Another
        // answer gives -1, which the check below reports along with the answer, and the test runs
        // on.
        title.newsKey = strAnswer.compare(0, 3, "OK ") == 0 ? atoi(strAnswer.c_str() + 3) : -1;
        EXPECT_GT(title.newsKey, 0) << strAnswer;
        return title;
    }
    std::string ReadFile(DWORD dwKey)
    {
        return testsupport::ReadWholeFile((LPCTSTR)CNewsManager::ContentFilePath(dwKey));
    }
    bool Exists(DWORD dwKey)
    {
        return ::GetFileAttributesA(CNewsManager::ContentFilePath(dwKey)) != INVALID_FILE_ATTRIBUTES;
    }
    int Content(const NewsTitleRecord& title, CString& strText)
    {
        return Manager().GetNewsContent(&title, strText, m_window.Wnd());
    }
};

TEST_F(NewsContentTest, FileNames)
{
    const std::string strFolder = m_user->PathOf("Data\\News\\Content\\");
    const struct
    {
        DWORD dwKey;
        const char* pszName;
    } names[] = {{0, "0"}, {19, "j"}, {20, "10"}, {400, "100"}, {0x80000000u, "1db1f928"}, {0xFFFFFFFFu, "3723ai4f"}};
    // Digits run from 0 to 9 and then a to j: 19 is j, and 400 is 1*20*20, so "100". The two large
    // keys have the top bit set and must be divided as unsigned numbers.
    for (const auto& n : names)
    {
        const CString strPath = CNewsManager::ContentFilePath(n.dwKey);
        EXPECT_STRCASEEQ((strFolder + n.pszName + ".ctt").c_str(), (LPCTSTR)strPath) << n.dwKey;
    }
}

TEST_F(NewsContentTest, FileFormat)
{
    EXPECT_EQ(0, Manager().WriteContentFile(5, "abc"));
    // 'a' is 0x61 and its complement 0x9E; the closing zero is stored as it is. The explicit
    // length 4 keeps that zero in the expected string.
    EXPECT_EQ(std::string("\x9E\x9D\x9C\x00", 4), ReadFile(5));
    CString strText;
    EXPECT_TRUE(Manager().ReadContentFile(5, strText));
    EXPECT_STREQ("abc", (LPCTSTR)strText);
    EXPECT_FALSE(Manager().ReadContentFile(6, strText));
    // No work file is left beside it.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(CNewsManager::ContentFilePath(5) + ".tmp"));
}

TEST_F(NewsContentTest, TextsFromTheServer)
{
    const struct
    {
        int nLength;
        int nResult;
        // Texts are kept from 11 characters up. 65000 is the longest accepted; one more gives -4
        // and no file.
        bool bFile;
    } cases[] = {{1, 1, false}, {10, 10, false}, {11, 11, true}, {65000, 65000, true}, {65001, -4, false}};
    for (const auto& c : cases)
    {
        const NewsTitleRecord title = AddTitle(D3, c.nLength);
        CString strText = "old";
        EXPECT_EQ(c.nResult, Content(title, strText)) << c.nLength;
        EXPECT_EQ(c.bFile, Exists(title.newsKey)) << c.nLength;
        if (c.nResult > 0)
        {
            EXPECT_EQ(c.nLength, strText.GetLength());
        }
        if (c.bFile)
        {
            EXPECT_EQ((size_t)c.nLength + 1, ReadFile(title.newsKey).size());
            // Opened again: from the file, no request.
            const long nRequests = SimCount("f 2");
            CString strAgain;
            // The result is 1 here whatever the text's length, so the size has to come from the
            // string.
            EXPECT_EQ(1, Content(title, strAgain));
            EXPECT_EQ(strText, strAgain);
            EXPECT_EQ(nRequests, SimCount("f 2"));
        }
    }
    // An unknown key: an empty text, 0.
    NewsTitleRecord unknown;
    memset(&unknown, 0, sizeof(unknown));
    unknown.daydate = D3;
    unknown.newsKey = 999999;
    CString strText;
    EXPECT_EQ(0, Content(unknown, strText));
    // Failures pass through unchanged and write nothing.
    const NewsTitleRecord title = AddTitle(D3, 40);
    ASSERT_EQ("OK", m_sim.Control("on f 2 times=1 lost"));
    EXPECT_EQ(-2, Content(title, strText));
    ASSERT_EQ("OK", m_sim.Control("on f 2 times=1 body 00"));
    EXPECT_EQ(0, Content(title, strText));
    std::vector<BYTE> wrong = NewsReply(1, "0123456789abcdef");
    // A reply of the kind the title query accepts does not answer a text request: -3.
    ASSERT_EQ("OK", m_sim.Control("on f 2 times=1 reply " + HexOf(wrong)));
    EXPECT_EQ(-3, Content(title, strText));
    EXPECT_FALSE(Exists(title.newsKey));
}

TEST_F(NewsContentTest, OldDays)
{
    ASSERT_TRUE(Manager().LoadServerDays());
    NewsTitleRecord old = AddTitle(20260301, 40);
    CString strText;
    const long nRequests = SimCount("f 2");
    // The day list was loaded before this title was added. With that list the manager answers 0
    // for the day without asking the server.
    EXPECT_EQ(0, Content(old, strText));
    EXPECT_EQ(nRequests, SimCount("f 2"));
    // A kept text is shown all the same.
    Manager().WriteContentFile(old.newsKey, "kept text of an old day");
    EXPECT_EQ(1, Content(old, strText));
    EXPECT_STREQ("kept text of an old day", (LPCTSTR)strText);
    EXPECT_EQ(nRequests, SimCount("f 2"));
}

TEST_F(NewsContentTest, MissingContentFolder)
{
    // The database lives elsewhere for this test: the Content folder goes.
    m_pManager.reset();
    const std::string strFolder = m_user->PathOf("Data\\News\\Content");
    ::DeleteFileA((strFolder + "\\Zozaduve.kdf").c_str());
    // Only an empty folder can be removed, so the file in it has to go first.
    ASSERT_TRUE(::RemoveDirectoryA(strFolder.c_str()));
    const NewsTitleRecord title = AddTitle(D3, 30);
    CString strText;
    // The text reaches the caller although it could not be stored. This first write only makes the
    // folder, the second fetch writes the file, and the third call reads it.
    EXPECT_EQ(30, Content(title, strText));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(strFolder.c_str())) << "made by the failed write";
    EXPECT_FALSE(Exists(title.newsKey));
    EXPECT_EQ(30, Content(title, strText));
    EXPECT_TRUE(Exists(title.newsKey));
    EXPECT_EQ(1, Content(title, strText));
}

TEST_F(NewsContentTest, DamagedFilesAreFetchedAgain)
{
    const NewsTitleRecord title = AddTitle(D3, 50);
    const std::string strPath = (LPCTSTR)CNewsManager::ContentFilePath(title.newsKey);
    // An empty file, one without its closing zero, and one of 65002 bytes, a byte more than the
    // longest text with its zero (65000 + 1).
    const std::string damaged[] = {std::string(), std::string("\x9E\x9D\x9C", 3), std::string(65002, '\0')};
    for (const std::string& strFile : damaged)
    {
        ASSERT_TRUE(testsupport::WriteWholeFile(strPath, strFile));
        const long nRequests = SimCount("f 2");
        CString strText;
        EXPECT_EQ(50, Content(title, strText)) << strFile.size();
        EXPECT_EQ(nRequests + 1, SimCount("f 2"));
        EXPECT_EQ(51u, ReadFile(title.newsKey).size()) << "written anew";
    }
    // A file that cannot be opened counts as absent too.
    HANDLE hLock = ::CreateFileA(strPath.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    // Share mode 0 keeps others from opening the file while this handle is open, so the text has
    // to come from the server.
    ASSERT_NE(INVALID_HANDLE_VALUE, hLock);
    CString strText;
    EXPECT_EQ(50, Content(title, strText));
    ::CloseHandle(hLock);
}
} // namespace
