// CFileFind over a temporary folder: every entry once with its attributes,
// patterns, the last-file semantics of FindNextFile, and Chinese names.
#include "FileFind.h"
#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <map>
#include <string>

using filetest::TempDir;

namespace
{
// Copies of what the finder reports for one entry, kept because its answers change with the next
// FindNextFile.
struct Entry
{
    ULONGLONG nLength;
    bool bDirectory;
    bool bReadOnly;
    std::string strPath;
    std::string strTitle;
};

// Every entry but the dots, by name.
std::map<std::string, Entry> List(LPCTSTR lpszPattern, int* pnDots = nullptr)
{
    std::map<std::string, Entry> entries;
    int nDots = 0;
    CFileFind finder;
    BOOL bWorking = finder.FindFile(lpszPattern);
    // FindNextFile makes the next entry current and returns whether another one follows, so the
    // entry is read even when it returned FALSE. With a single match, FindFile gives TRUE,
    // FindNextFile gives FALSE, and the body still records that match before the loop ends.
    while (bWorking)
    {
        bWorking = finder.FindNextFile();
        if (finder.IsDots())
        {
            ++nDots;
            continue;
        }
        std::string strName = (LPCTSTR)finder.GetFileName();
        // Assigning to the map would silently replace an entry reported twice, so duplicates are
        // checked first.
        EXPECT_EQ(0u, entries.count(strName)) << strName;
        entries[strName] = Entry{finder.GetLength(), finder.IsDirectory() != FALSE, finder.IsReadOnly() != FALSE,
                                 (LPCTSTR)finder.GetFilePath(), (LPCTSTR)finder.GetFileTitle()};
    }
    if (pnDots != nullptr)
        *pnDots = nDots;
    return entries;
}
}

TEST(FileFindTest, ListsAFolder)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_TRUE(filetest::WriteRaw(dir("a.txt"), "abc"));
    ASSERT_TRUE(filetest::WriteRaw(dir("b.dat"), "12345"));
    ASSERT_TRUE(filetest::WriteRaw(dir("行情.txt"), "上证"));
    // The wide functions of Windows take UTF-16 paths, hence WidePath here and the Wide conversion
    // of the narrow path below.
    ASSERT_TRUE(CreateDirectoryW((dir.WidePath() + L"\\sub").c_str(), NULL));
    ASSERT_TRUE(SetFileAttributesW(filetest::Wide(dir("b.dat")).c_str(), FILE_ATTRIBUTE_READONLY));

    int nDots = 0;
    std::map<std::string, Entry> entries = List(dir("*"), &nDots);
    ASSERT_EQ(4u, entries.size());
    // Only an upper limit, for "." and "..", so the test doesn't depend on the system listing
    // them.
    EXPECT_LE(nDots, 2);
    const std::string strRoot = std::string((LPCTSTR)dir.Path()) + "\\";

    struct Expected
    {
        const char* pszName;
        ULONGLONG nLength;
        bool bDirectory;
        bool bReadOnly;
        const char* pszTitle;
    };
    // Lengths are in bytes: the two characters written to 行情.txt count 4, at two bytes each. The
    // title is the name without its extension, so "sub" stays as it is.
    const Expected expected[] = {
        {"a.txt", 3, false, false, "a"},
        {"b.dat", 5, false, true, "b"},
        {"行情.txt", 4, false, false, "行情"},
        {"sub", 0, true, false, "sub"},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.pszName);
        auto it = entries.find(e.pszName);
        ASSERT_NE(entries.end(), it);
        // The length reported for a folder isn't checked; the 0 in the table is only a filler.
        if (!e.bDirectory)
        {
            EXPECT_EQ(e.nLength, it->second.nLength);
        }
        EXPECT_EQ(e.bDirectory, it->second.bDirectory);
        EXPECT_EQ(e.bReadOnly, it->second.bReadOnly);
        EXPECT_EQ(strRoot + e.pszName, it->second.strPath);
        EXPECT_EQ(e.pszTitle, it->second.strTitle);
        // The path leads back to the entry.
        EXPECT_TRUE(filetest::Exists(it->second.strPath.c_str()));
    }
}

TEST(FileFindTest, PatternsAndAttributes)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_TRUE(filetest::WriteRaw(dir("a.txt"), "abc"));
    ASSERT_TRUE(filetest::WriteRaw(dir("b.dat"), "12345"));
    ASSERT_TRUE(filetest::WriteRaw(dir("数据.txt"), ""));
    ASSERT_TRUE(CreateDirectoryW((dir.WidePath() + L"\\sub").c_str(), NULL));

    std::map<std::string, Entry> texts = List(dir("*.txt"));
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ(1u, texts.count("a.txt"));
    EXPECT_EQ(1u, texts.count("数据.txt"));
    // The question mark stands for the single character "b". The pattern after it matches nothing,
    // so FindFile fails and the loop in List never runs.
    EXPECT_EQ(1u, List(dir("?.dat")).size());
    EXPECT_EQ(0u, List(dir("*.none")).size());

    CFileFind finder;
    // Without a wildcard the pattern finds the folder itself, not its contents. FALSE from
    // FindNextFile only says that nothing follows; "sub" is current and can be queried.
    ASSERT_TRUE(finder.FindFile(dir("sub")));
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_STREQ("sub", finder.GetFileName());
    EXPECT_TRUE(finder.IsDirectory());
    // One matching bit of the mask is enough: the folder isn't read-only, yet the combined mask
    // matches through the directory bit.
    EXPECT_TRUE(finder.MatchesMask(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(finder.MatchesMask(FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(finder.IsDots());
    EXPECT_FALSE(finder.IsHidden());
}

TEST(FileFindTest, OneMatchIsValidAfterTheLastFindNextFile)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_TRUE(filetest::WriteRaw(dir("only.txt"), "0123456789"));
    CFileFind finder;
    // Nothing is current before the first FindNextFile.
    ASSERT_TRUE(finder.FindFile(dir("only.txt")));
    EXPECT_TRUE(finder.GetFileName().IsEmpty());
    // The root is already known before an entry is current, and it ends with a backslash.
    EXPECT_STREQ((LPCTSTR)(dir.Path() + "\\"), (LPCTSTR)finder.GetRoot());

    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_STREQ("only.txt", finder.GetFileName());
    EXPECT_STREQ((LPCTSTR)dir("only.txt"), (LPCTSTR)finder.GetFilePath());
    EXPECT_STREQ((LPCTSTR)(CString("file://") + dir("only.txt")), (LPCTSTR)finder.GetFileURL());
    EXPECT_EQ(10u, finder.GetLength());

    // Write time in both forms, agreeing with the system's.
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(filetest::Wide(dir("only.txt")).c_str(), GetFileExInfoStandard, &data));
    FILETIME ftWrite;
    ASSERT_TRUE(finder.GetLastWriteTime(&ftWrite));
    EXPECT_EQ(0, CompareFileTime(&ftWrite, &data.ftLastWriteTime));
    CTime timeWrite;
    ASSERT_TRUE(finder.GetLastWriteTime(timeWrite));
    // Joins the two 32-bit halves into one count of 100-nanosecond units. Shifted from the 1601
    // start of FILETIME to the 1970 start of CTime and divided by 10000000, it gives whole
    // seconds; the remainder is dropped.
    ULONGLONG nTicks = ((ULONGLONG)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
    EXPECT_EQ((__time64_t)((nTicks - 116444736000000000ULL) / 10000000ULL), timeWrite.GetTime());
    FILETIME ftNow;
    GetSystemTimeAsFileTime(&ftNow);
    ULONGLONG nNow = ((ULONGLONG)ftNow.dwHighDateTime << 32) | ftNow.dwLowDateTime;
    // Checks against the clock with two minutes to spare, which would expose a time zone shift.
    // Both sides are made signed first, because an unsigned difference would wrap if the write
    // time were the later one.
    EXPECT_LE(llabs((long long)((nNow - 116444736000000000ULL) / 10000000ULL) - (long long)timeWrite.GetTime()), 120);

    // A further call finds nothing and keeps nothing current after Close.
    EXPECT_FALSE(finder.FindNextFile());
    finder.Close();
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_TRUE(finder.GetFileName().IsEmpty());
    EXPECT_FALSE(finder.GetLastWriteTime(&ftWrite));
}

TEST(FileFindTest, NothingFound)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CFileFind finder;
    EXPECT_FALSE(finder.FindFile(dir("missing.*")));
    EXPECT_FALSE(finder.FindNextFile());
    // Here the folder itself is missing. The finder is used again after a failed search without a
    // Close, and its getters must answer with empty values.
    EXPECT_FALSE(finder.FindFile(dir("nofolder\\*")));
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_TRUE(finder.GetFilePath().IsEmpty());
    EXPECT_EQ(0u, finder.GetLength());
    EXPECT_FALSE(finder.IsDirectory());
}

TEST(FileFindTest, DefaultPatternSearchesTheCurrentFolder)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_TRUE(filetest::WriteRaw(dir("x.ini"), "[a]"));
    // The current folder belongs to the whole process, so it is saved here and restored before the
    // results are checked. An ASSERT that failed earlier would return from the test with the
    // process still in the temporary folder.
    wchar_t szOld[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, szOld), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(dir.WidePath().c_str()));
    std::map<std::string, Entry> entries = List(NULL);
    CFileFind finder;
    BOOL bFound = finder.FindFile();
    // Copied before Close, since the search it belongs to ends there.
    CString strRoot = finder.GetRoot();
    finder.Close();
    SetCurrentDirectoryW(szOld);
    ASSERT_EQ(1u, entries.size());
    // No folder was given to List, yet the path must be the full one built from the current
    // folder.
    EXPECT_EQ(std::string((LPCTSTR)dir("x.ini")), entries["x.ini"].strPath);
    EXPECT_TRUE(bFound);
    EXPECT_STREQ((LPCTSTR)(dir.Path() + "\\"), (LPCTSTR)strRoot);
}
