// CFile and CFileException over real files in a temporary folder: opening and
// its errors, reading, writing and seeking, share modes and locks, status,
// renaming and removing, Chinese names, and files beyond the 32-bit range.
#include "File.h"
#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <functional>
#include <string>

using filetest::TempDir;

namespace
{
// Holds copies of the exception's fields, because the exception object is gone by the time a test
// compares them. If nothing was thrown the defaults stay: MFC numbers its causes from 0, so a
// leftover -1 in nCause matches no expected cause and the check fails.
struct CaughtFileError
{
    bool bThrown = false;
    int nCause = -1;
    LONG lOsError = 0;
    CString strFileName;
};

// Runs the action and reports the CFileException it threw (deleted here).
CaughtFileError CatchFileError(const std::function<void()>& action)
{
    CaughtFileError result;
    try
    {
        // An exception that is not a CFileException passes through here and fails the test in
        // gtest, so a wrong exception type is not mistaken for "nothing thrown".
        action();
    }
    catch (CFileException* e)
    {
        result.bThrown = true;
        result.nCause = e->m_cause;
        result.lOsError = e->m_lOsError;
        result.strFileName = e->m_strFileName;
        // MFC exceptions are thrown as pointers and the catcher has to release them. The fields
        // are copied first, since e must not be touched after Delete.
        e->Delete();
    }
    return result;
}

// Reads from the current position, not from the start, so callers that have written must seek back
// first. Content is appended by count, which keeps zero bytes. A file of 300 bytes takes three
// reads: 256, 44, then the 0 that ends the loop.
std::string ReadAll(CFile& file)
{
    std::string strContent;
    char buffer[256];
    UINT nRead;
    while ((nRead = file.Read(buffer, sizeof(buffer))) > 0)
        strContent.append(buffer, nRead);
    return strContent;
}

// Current time in seconds since 1970, from the system directly.
LONGLONG NowSeconds()
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    ULONGLONG nTicks = ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    // FILETIME counts 100-nanosecond ticks from 1601. The subtracted constant is the tick count at
    // the start of 1970 and 10000000 ticks make a second, so 116444736010000000 gives 1.
    return (LONGLONG)((nTicks - 116444736000000000ULL) / 10000000ULL);
}
}

TEST(FileTest, OpenMissingFileReportsCauseAndName)
{
    TempDir dir;
    // An ASSERT ends the test at once, which is wanted here: without the folder every later check
    // would fail for an unrelated reason.
    ASSERT_TRUE(dir.IsValid());
    CString strPath = dir("missing.dat");
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(strPath, CFile::modeRead, &error));
    EXPECT_EQ(CFileException::fileNotFound, error.m_cause);
    EXPECT_EQ((LONG)ERROR_FILE_NOT_FOUND, error.m_lOsError);
    EXPECT_STREQ((LPCTSTR)strPath, (LPCTSTR)error.m_strFileName);
    EXPECT_EQ(CFile::hFileNull, file.m_hFile);
    // A failed open leaves the object without a path. The name that was tried is found in the
    // exception alone.
    EXPECT_TRUE(file.GetFilePath().IsEmpty());
    // Without an error object the failure is only the result.
    EXPECT_FALSE(file.Open(strPath, CFile::modeRead));
}

TEST(FileTest, OpenErrorsTable)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_TRUE(CreateDirectoryW(filetest::Wide(dir("folder")).c_str(), NULL));
    struct Case
    {
        const char* pszName;
        UINT nFlags;
        int nCause;
    };
    // A missing file and a missing parent folder are separate causes, and modeCreate does not make
    // the parent folder. Windows refuses to open a folder as an ordinary file with an access
    // error, so "folder" gives accessDenied even when creation is asked for.
    const Case cases[] = {
        {"nothere.txt", CFile::modeRead, CFileException::fileNotFound},
        {"nothere.txt", CFile::modeReadWrite, CFileException::fileNotFound},
        {"nofolder\\x.txt", CFile::modeRead, CFileException::badPath},
        {"nofolder\\x.txt", CFile::modeCreate | CFile::modeWrite, CFileException::badPath},
        {"folder", CFile::modeWrite, CFileException::accessDenied},
        {"folder", CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // A new file and a new error object per row, so that a cause left by the row before cannot
        // satisfy this one.
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(dir(c.pszName), c.nFlags, &error));
        EXPECT_EQ(c.nCause, error.m_cause) << "os error " << error.m_lOsError;
        EXPECT_EQ(CFile::hFileNull, file.m_hFile);
    }
}

TEST(FileTest, ConstructorThrowsOnFailure)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CString strPath = dir("none.bin");
    // The constructor has no result to return, so the failure has to come out as an exception. It
    // carries the same cause and name as the error object filled by Open.
    CaughtFileError caught = CatchFileError([&] { CFile file(strPath, CFile::modeRead); });
    EXPECT_TRUE(caught.bThrown);
    EXPECT_EQ(CFileException::fileNotFound, caught.nCause);
    EXPECT_STREQ((LPCTSTR)strPath, (LPCTSTR)caught.strFileName);

    CaughtFileError none = CatchFileError(
        [&]
        {
            // The object is destroyed at the end of the lambda, so the file is already closed when
            // its existence is checked below.
            CFile file(strPath, CFile::modeCreate | CFile::modeWrite);
            EXPECT_NE(CFile::hFileNull, file.m_hFile);
        });
    EXPECT_FALSE(none.bThrown);
    EXPECT_TRUE(filetest::Exists(strPath));
}

TEST(FileTest, WriteReadAndSeek)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CFile file;
    ASSERT_TRUE(file.Open(dir("data.bin"), CFile::modeCreate | CFile::modeReadWrite));
    file.Write("0123456789", 10);
    EXPECT_EQ(10u, file.GetLength());
    EXPECT_EQ(10u, file.GetPosition());

    EXPECT_EQ(2, file.Seek(2, CFile::begin));
    char buffer[16] = {};
    // Three bytes from position 2 leave the position at 5. The next two seeks follow from that: 5
    // - 1 = 4 from the current place, and 10 - 3 = 7 from the end.
    EXPECT_EQ(3u, file.Read(buffer, 3));
    // Read adds no terminator, so the string is built from the count.
    EXPECT_EQ(std::string("234"), std::string(buffer, 3));
    EXPECT_EQ(4, file.Seek(-1, CFile::current));
    EXPECT_EQ(7, file.Seek(-3, CFile::end));
    // A read past the end gives what is there, then 0.
    EXPECT_EQ(3u, file.Read(buffer, sizeof(buffer)));
    EXPECT_EQ(std::string("789"), std::string(buffer, 3));
    EXPECT_EQ(0u, file.Read(buffer, sizeof(buffer)));
    // Asking for zero bytes is not an error. It returns 0, the same value as the end of the file.
    EXPECT_EQ(0u, file.Read(buffer, 0));

    file.SeekToBegin();
    EXPECT_EQ(0u, file.GetPosition());
    EXPECT_EQ(10u, file.SeekToEnd());
    EXPECT_EQ(10u, file.GetPosition());
    // Seeking beyond the end and writing leaves a gap of zeros.
    EXPECT_EQ(12, file.Seek(12, CFile::begin));
    // The byte lands at offset 12, so the length becomes 13, and offsets 10 and 11 were never
    // written.
    file.Write("X", 1);
    EXPECT_EQ(13u, file.GetLength());
    // The file was opened without a share flag, which in MFC means shareCompat, and that mode
    // refuses a second open. It has to be closed before ReadRaw can look at it.
    file.Close();

    std::string strContent;
    ASSERT_TRUE(filetest::ReadRaw(dir("data.bin"), strContent));
    // The length 13 is given explicitly because the text holds zero bytes. Without it the expected
    // string would stop after the ten digits.
    EXPECT_EQ(std::string("0123456789\0\0X", 13), strContent);
}

TEST(FileTest, SeekBeforeStartThrowsBadSeekAndKeepsPosition)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CFile file(dir("seek.bin"), CFile::modeCreate | CFile::modeReadWrite);
    file.Write("abcdef", 6);
    file.Seek(3, CFile::begin);
    struct Case
    {
        LONG lOff;
        UINT nFrom;
    };
    // With length 6 and position 3 each row aims at offset -1: 0 - 1, 3 - 4 and 6 - 7. The second
    // row also relies on the first failed seek having left the position at 3.
    const Case cases[] = {{-1, CFile::begin}, {-4, CFile::current}, {-7, CFile::end}};
    for (const Case& c : cases)
    {
        CaughtFileError caught = CatchFileError([&] { file.Seek(c.lOff, c.nFrom); });
        EXPECT_TRUE(caught.bThrown) << c.lOff << " from " << c.nFrom;
        EXPECT_EQ(CFileException::badSeek, caught.nCause);
        EXPECT_EQ(3u, file.GetPosition());
    }
    // 7 is none of the three origins. An unknown origin is reported as badSeek too, even though
    // the offset 0 would be fine.
    CaughtFileError badOrigin = CatchFileError([&] { file.Seek(0, 7); });
    EXPECT_EQ(CFileException::badSeek, badOrigin.nCause);
}

TEST(FileTest, SetLengthShortensAndLengthens)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CFile file(dir("len.bin"), CFile::modeCreate | CFile::modeReadWrite);
    file.Write("0123456789", 10);
    file.SetLength(4);
    EXPECT_EQ(4u, file.GetLength());
    // The position was 10 after the write. SetLength moves it to the new end, so it does not stay
    // beyond the shortened file.
    EXPECT_EQ(4u, file.GetPosition());
    file.SetLength(8);
    EXPECT_EQ(8u, file.GetLength());
    file.SeekToBegin();
    // Bytes 4 to 7 must come back as zeros and not as the old "4567", which shows that the cut
    // content does not reappear when the file grows again.
    EXPECT_EQ(std::string("0123\0\0\0\0", 8), ReadAll(file));
}

TEST(FileTest, CreateTruncatesAndNoTruncateKeeps)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CString strPath = dir("keep.txt");
    ASSERT_TRUE(filetest::WriteRaw(strPath, "abcdef"));
    {
        // modeCreate empties an existing file unless modeNoTruncate goes with it. The position
        // still starts at 0, so a write here would overwrite from the start and not append. Each
        // block closes its file before the next open, since no sharing was asked for.
        CFile file(strPath, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
        EXPECT_EQ(6u, file.GetLength());
        EXPECT_EQ(0u, file.GetPosition());
        EXPECT_EQ(std::string("abcdef"), ReadAll(file));
    }
    {
        CFile file(strPath, CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(0u, file.GetLength());
    }
    CString strNew = dir("new.txt");
    {
        // modeNoTruncate does not require the file to exist: combined with modeCreate it still
        // makes a new one.
        CFile file(strNew, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        file.Write("z", 1);
    }
    std::string strContent;
    ASSERT_TRUE(filetest::ReadRaw(strNew, strContent));
    EXPECT_EQ("z", strContent);
}

TEST(FileTest, AccessModesAreEnforced)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CString strPath = dir("ro.txt");
    ASSERT_TRUE(filetest::WriteRaw(strPath, "abc"));
    // Both objects stay open together, so each must let the other read and write. With a stricter
    // share mode the second open would fail before the access mode could be tested.
    CFile reader(strPath, CFile::modeRead | CFile::shareDenyNone);
    // Opening for reading succeeds and the refusal comes at the Write, because the handle was not
    // given write access.
    CaughtFileError caught = CatchFileError([&] { reader.Write("x", 1); });
    EXPECT_TRUE(caught.bThrown);
    EXPECT_EQ(CFileException::accessDenied, caught.nCause);
    EXPECT_STREQ((LPCTSTR)reader.GetFilePath(), (LPCTSTR)caught.strFileName);

    CFile writer(strPath, CFile::modeWrite | CFile::shareDenyNone);
    char ch;
    caught = CatchFileError([&] { writer.Read(&ch, 1); });
    EXPECT_TRUE(caught.bThrown);
    EXPECT_EQ(CFileException::accessDenied, caught.nCause);
}

TEST(FileTest, ShareModesRefuseConflictingOpens)
{
    struct Case
    {
        UINT nFirst;
        UINT nSecond;
        bool bSecondOpens;
    };
    // Windows checks sharing in both directions: what the second open wants against what the first
    // allows, and what the first already has against what the second allows. In the first row the
    // second wants to write and the first denies it. In the fourth both deny writing, but neither
    // writes, so they can coexist.
    const Case cases[] = {
        {CFile::modeRead | CFile::shareDenyWrite, CFile::modeWrite | CFile::shareDenyNone, false},
        {CFile::modeRead | CFile::shareDenyWrite, CFile::modeReadWrite | CFile::shareDenyNone, false},
        {CFile::modeRead | CFile::shareDenyWrite, CFile::modeRead | CFile::shareDenyNone, true},
        {CFile::modeRead | CFile::shareDenyWrite, CFile::modeRead | CFile::shareDenyWrite, true},
        {CFile::modeRead | CFile::shareExclusive, CFile::modeRead | CFile::shareDenyNone, false},
        {CFile::modeRead | CFile::shareCompat, CFile::modeRead | CFile::shareDenyNone, false},
        {CFile::modeWrite | CFile::shareDenyRead, CFile::modeRead | CFile::shareDenyNone, false},
        {CFile::modeWrite | CFile::shareDenyRead, CFile::modeWrite | CFile::shareDenyNone, true},
        {CFile::modeReadWrite | CFile::shareDenyNone, CFile::modeReadWrite | CFile::shareDenyNone, true},
        // The second denies writing, but the first already writes.
        {CFile::modeReadWrite | CFile::shareDenyNone, CFile::modeRead | CFile::shareDenyWrite, false},
    };
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CString strPath = dir("shared.dat");
    ASSERT_TRUE(filetest::WriteRaw(strPath, "data"));
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        // Adds the row's index to each failure message, since the flags alone would be hard to
        // recognise.
        SCOPED_TRACE(i);
        CFile first;
        ASSERT_TRUE(first.Open(strPath, cases[i].nFirst));
        CFile second;
        CFileException error;
        BOOL bOpened = second.Open(strPath, cases[i].nSecond, &error);
        // BOOL is an int, so it is turned into a bool before it is compared with the expected
        // value.
        EXPECT_EQ(cases[i].bSecondOpens, bOpened != FALSE);
        if (!cases[i].bSecondOpens)
        {
            EXPECT_EQ(CFileException::sharingViolation, error.m_cause);
            EXPECT_EQ((LONG)ERROR_SHARING_VIOLATION, error.m_lOsError);
        }
        // Once the first is closed, the second can open.
        first.Close();
        // In the rows where the second open succeeded its handle must go as well, or the reopen
        // below would be judged against it. Where the open failed, Abort finds nothing to close
        // and does not throw.
        second.Abort();
        EXPECT_TRUE(second.Open(strPath, cases[i].nSecond));
    }
}

TEST(FileTest, LockRangeRefusesOtherHandles)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CString strPath = dir("lock.dat");
    ASSERT_TRUE(filetest::WriteRaw(strPath, "0123456789"));
    CFile first(strPath, CFile::modeReadWrite | CFile::shareDenyNone);
    CFile second(strPath, CFile::modeReadWrite | CFile::shareDenyNone);
    // The arguments are offset and count: this locks bytes 0 to 3.
    first.LockRange(0, 4);

    // Bytes 2 to 5 overlap the lock at 2 and 3, and a partial overlap is enough for a refusal.
    // Windows ties these locks to the handle, so a second handle in the same process is refused as
    // well.
    CaughtFileError caught = CatchFileError([&] { second.LockRange(2, 4); });
    EXPECT_TRUE(caught.bThrown);
    EXPECT_EQ(CFileException::lockViolation, caught.nCause);
    // Outside the locked range the second handle works.
    second.LockRange(4, 2);
    // An unlock has to name exactly the range that was locked. Windows does not release part of
    // one.
    second.UnlockRange(4, 2);
    // A range that is not locked cannot be unlocked.
    caught = CatchFileError([&] { second.UnlockRange(0, 4); });
    // Bytes 0 to 3 are locked, but through the first handle, so for the second they count as not
    // locked. That error shares the cause lockViolation with a refused lock.
    EXPECT_EQ(CFileException::lockViolation, caught.nCause);

    first.UnlockRange(0, 4);
    // The same range that was refused above is granted once the first handle lets go, so the
    // earlier refusal came from the lock and not from the range.
    second.LockRange(2, 4);
    second.UnlockRange(2, 4);
}

TEST(FileTest, ClosedFileThrowsInvalidFileAndCloseIsHarmless)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CFile file;
    char ch;
    // Each action runs on an object that was never opened. The delete around Duplicate matters if
    // the call ever returns instead of throwing: the copy is then not leaked and the test still
    // fails on bThrown.
    const std::function<void()> actions[] = {
        [&] { file.Read(&ch, 1); },    [&] { file.Write("x", 1); },      [&] { file.Seek(0, CFile::begin); },
        [&] { file.GetLength(); },     [&] { file.GetPosition(); },      [&] { file.SetLength(0); },
        [&] { file.LockRange(0, 1); }, [&] { delete file.Duplicate(); },
    };
    for (size_t i = 0; i < sizeof(actions) / sizeof(actions[0]); ++i)
    {
        CaughtFileError caught = CatchFileError(actions[i]);
        EXPECT_TRUE(caught.bThrown) << "action " << i;
        EXPECT_EQ(CFileException::invalidFile, caught.nCause) << "action " << i;
    }
    // Unlike the actions above, these three accept a closed file. There is no check because an
    // exception would itself fail the test.
    file.Close();
    file.Abort();
    file.Flush();

    ASSERT_TRUE(file.Open(dir("c.txt"), CFile::modeCreate | CFile::modeWrite));
    EXPECT_FALSE(file.GetFilePath().IsEmpty());
    file.Close();
    // Close resets both the handle and the path, so code that needs the name afterwards has to
    // copy it first. The second Close below finds the null handle and does nothing.
    EXPECT_EQ(CFile::hFileNull, file.m_hFile);
    EXPECT_TRUE(file.GetFilePath().IsEmpty());
    file.Close();
}

TEST(FileTest, ReopenClosesThePreviousFile)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CFile file(dir("one.txt"), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
    // Open on an object that already holds a file lets go of that file first. The exclusive handle
    // on one.txt would otherwise be lost while still open.
    ASSERT_TRUE(file.Open(dir("two.txt"), CFile::modeCreate | CFile::modeWrite));
    EXPECT_STREQ((LPCTSTR)dir("two.txt"), (LPCTSTR)file.GetFilePath());
    // one.txt is no longer held exclusively.
    CFile other;
    EXPECT_TRUE(other.Open(dir("one.txt"), CFile::modeRead));
}

TEST(FileTest, DuplicateSharesTheFile)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CFile file(dir("dup.txt"), CFile::modeCreate | CFile::modeReadWrite);
    file.Write("abc", 3);
    // Duplicate returns an object from the heap that the caller must delete.
    CFile* pCopy = file.Duplicate();
    ASSERT_NE(nullptr, pCopy);
    EXPECT_STREQ((LPCTSTR)file.GetFilePath(), (LPCTSTR)pCopy->GetFilePath());
    // Both handles refer to one open file in Windows and so share a single position. The two bytes
    // written through the copy move the original from 3 to 5 as well.
    EXPECT_EQ(3u, pCopy->GetPosition());
    pCopy->Write("de", 2);
    EXPECT_EQ(5u, file.GetPosition());
    delete pCopy;
    // The original stays open after the copy is gone.
    file.SeekToBegin();
    EXPECT_EQ(std::string("abcde"), ReadAll(file));
}

TEST(FileTest, AttachedHandleIsNotClosedByTheDestructor)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    HANDLE hFile = CreateFileW(filetest::Wide(dir("h.txt")).c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL,
                               CREATE_ALWAYS, 0, NULL);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE and not with NULL.
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    {
        // An object built from an existing handle uses it without taking ownership. Whoever opened
        // the handle still has to close it.
        CFile file(hFile);
        file.Write("hello", 5);
        EXPECT_EQ(5u, file.GetLength());
    }
    LARGE_INTEGER liSize;
    // The call can succeed only on a handle that is still open, which proves that the destructor
    // left it alone.
    EXPECT_TRUE(GetFileSizeEx(hFile, &liSize));
    EXPECT_EQ(5, liSize.QuadPart);
    EXPECT_TRUE(CloseHandle(hFile));
}

TEST(FileTest, NamePartsOfPaths)
{
    struct Case
    {
        const char* pszPath;
        const char* pszName;
        const char* pszTitle;
    };
    // The name begins after the last backslash, slash or drive colon. The title ends before the
    // last dot, so "a.b.txt" gives "a.b", but a dot that starts the name does not count as an
    // extension: ".profile" keeps its whole name as title.
    const Case cases[] = {
        {"C:\\data\\quote.dat", "quote.dat", "quote"},
        {"C:\\data\\a.b.txt", "a.b.txt", "a.b"},
        {"C:\\data\\noext", "noext", "noext"},
        {"C:\\data\\.profile", ".profile", ".profile"},
        {"relative/sub/x.log", "x.log", "x"},
        {"D:file.txt", "file.txt", "file"},
        {"plain.txt", "plain.txt", "plain"},
        {"C:\\行情\\日线数据.day", "日线数据.day", "日线数据"},
        // 乗 is 81 5C in GBK: its trail byte is no separator.
        {"C:\\数据\\乗乗.txt", "乗乗.txt", "乗乗"},
        {"C:\\乗\\a.txt", "a.txt", "a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszPath);
        CFile file;
        // SetFilePath opens nothing, so the paths need not exist. It also stores the text as
        // given: "relative/sub/x.log" stays relative, whereas Open expands a relative name.
        file.SetFilePath(c.pszPath);
        EXPECT_STREQ(c.pszPath, (LPCTSTR)file.GetFilePath());
        EXPECT_STREQ(c.pszName, (LPCTSTR)file.GetFileName());
        EXPECT_STREQ(c.pszTitle, (LPCTSTR)file.GetFileTitle());
    }
}

TEST(FileTest, OpenKeepsTheFullPath)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    wchar_t szOld[MAX_PATH];
    // The current folder belongs to the whole process, so it is saved here and has to be put back
    // for the tests that follow.
    DWORD nOld = GetCurrentDirectoryW(MAX_PATH, szOld);
    ASSERT_GT(nOld, 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(dir.WidePath().c_str()));
    CString strPath, strName;
    {
        CFile file;
        BOOL bOpened = file.Open("rel.txt", CFile::modeCreate | CFile::modeWrite);
        // Path and name are copied while the file is open, because Close empties them.
        strPath = file.GetFilePath();
        strName = file.GetFileName();
        file.Close();
        // Restored before the ASSERT, which would leave the function on failure. The process would
        // then stay in the temporary folder, and Windows does not remove a folder that is some
        // process's current one.
        SetCurrentDirectoryW(szOld);
        ASSERT_TRUE(bOpened);
    }
    EXPECT_STREQ((LPCTSTR)dir("rel.txt"), (LPCTSTR)strPath);
    EXPECT_STREQ("rel.txt", (LPCTSTR)strName);
}

TEST(FileTest, GetStatusOfFileFolderAndMissing)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CString strPath = dir("st.dat");
    ASSERT_TRUE(filetest::WriteRaw(strPath, std::string(1234, 'q')));
    LONGLONG nNow = NowSeconds();

    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(strPath, status));
    EXPECT_EQ(1234u, status.m_size);
    EXPECT_STREQ((LPCTSTR)strPath, status.m_szFullName);
    EXPECT_EQ(0, status.m_attribute & (CFile::directory | CFile::readOnly));
    // The two times come from different sources and are cut to seconds, so the check allows a
    // difference of two minutes instead of asking for equality.
    EXPECT_LE(llabs(status.m_mtime.GetTime() - nNow), 120);

    CFileStatus folder;
    ASSERT_TRUE(CFile::GetStatus(dir.Path(), folder));
    EXPECT_NE(0, folder.m_attribute & CFile::directory);

    CFileStatus missing;
    // The 99 is there to be overwritten: a failed GetStatus must set the size to 0 and not leave
    // an old value that looks valid.
    missing.m_size = 99;
    EXPECT_FALSE(CFile::GetStatus(dir("none"), missing));
    EXPECT_EQ(0u, missing.m_size);
    EXPECT_FALSE(CFile::GetStatus("", missing));

    CFile file(strPath, CFile::modeRead);
    CFileStatus open;
    // The member form asks about the open file and has to agree with the static form, which was
    // given a path.
    ASSERT_TRUE(file.GetStatus(open));
    EXPECT_EQ(1234u, open.m_size);
    EXPECT_EQ(status.m_mtime, open.m_mtime);
    EXPECT_STREQ((LPCTSTR)strPath, open.m_szFullName);

    CFile closed;
    // On a closed file GetStatus returns FALSE, while GetLength and GetPosition throw invalidFile.
    EXPECT_FALSE(closed.GetStatus(open));
}

TEST(FileTest, SetStatusChangesTimesAndAttributes)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CString strPath = dir("ss.dat");
    ASSERT_TRUE(filetest::WriteRaw(strPath, "abc"));

    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(strPath, status));
    const __time64_t tWrite = 1083800000; // 2004-05-06 07:33:20 UTC
    // A date far in the past cannot be confused with the time at which the file was just written,
    // so finding it again proves that SetStatus stored it.
    status.m_mtime = CTime(tWrite);
    status.m_atime = CTime(tWrite + 60);
    // The flag is added to the attributes just read, so the others are passed back unchanged.
    status.m_attribute |= CFile::readOnly;
    CFile::SetStatus(strPath, status);

    CFileStatus after;
    ASSERT_TRUE(CFile::GetStatus(strPath, after));
    EXPECT_EQ(tWrite, after.m_mtime.GetTime());
    EXPECT_NE(0, after.m_attribute & CFile::readOnly);

    // A read-only file cannot be removed.
    CaughtFileError caught = CatchFileError([&] { CFile::Remove(strPath); });
    EXPECT_TRUE(caught.bThrown);
    EXPECT_EQ(CFileException::accessDenied, caught.nCause);
    EXPECT_TRUE(filetest::Exists(strPath));

    // Clearing the attribute keeps the time (m_mtime 0 leaves the times alone).
    after.m_attribute &= ~CFile::readOnly;
    after.m_mtime = CTime(0);
    // Goes through CatchFileError so that a failure shows the cause and the system's code, and the
    // test can go on.
    CaughtFileError cleared = CatchFileError([&] { CFile::SetStatus(strPath, after); });
    EXPECT_FALSE(cleared.bThrown) << cleared.nCause << " os " << cleared.lOsError;
    CFileStatus last;
    ASSERT_TRUE(CFile::GetStatus(strPath, last));
    EXPECT_EQ(0, last.m_attribute & CFile::readOnly);
    EXPECT_EQ(tWrite, last.m_mtime.GetTime());
    CFile::Remove(strPath);
    EXPECT_FALSE(filetest::Exists(strPath));

    // The file is gone by now. SetStatus throws for a missing file, where GetStatus just returns
    // FALSE.
    caught = CatchFileError([&] { CFile::SetStatus(strPath, last); });
    EXPECT_EQ(CFileException::fileNotFound, caught.nCause);
    EXPECT_STREQ((LPCTSTR)strPath, (LPCTSTR)caught.strFileName);
}

TEST(FileTest, RenameAndRemoveWithErrors)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_TRUE(filetest::WriteRaw(dir("old.txt"), "content"));
    ASSERT_TRUE(filetest::WriteRaw(dir("other.txt"), "other"));

    CFile::Rename(dir("old.txt"), dir("new.txt"));
    EXPECT_FALSE(filetest::Exists(dir("old.txt")));
    std::string strContent;
    ASSERT_TRUE(filetest::ReadRaw(dir("new.txt"), strContent));
    EXPECT_EQ("content", strContent);

    struct Case
    {
        const char* pszWhat;
        std::function<void()> action;
        int nCause;
        CString strName;
    };
    // A failed rename names the old path, even when the new one is the obstacle, as in the second
    // and third rows. An existing target is reported as accessDenied, since that is how "already
    // exists" is mapped. Each row must fail and change nothing, because later rows and checks
    // still need new.txt and other.txt.
    const Case cases[] = {
        {"rename missing", [&] { CFile::Rename(dir("old.txt"), dir("x.txt")); }, CFileException::fileNotFound,
         dir("old.txt")},
        {"rename onto existing", [&] { CFile::Rename(dir("new.txt"), dir("other.txt")); }, CFileException::accessDenied,
         dir("new.txt")},
        {"rename into missing folder", [&] { CFile::Rename(dir("new.txt"), dir("no\\x.txt")); },
         CFileException::badPath, dir("new.txt")},
        {"remove missing", [&] { CFile::Remove(dir("old.txt")); }, CFileException::fileNotFound, dir("old.txt")},
        {"remove in missing folder", [&] { CFile::Remove(dir("no\\old.txt")); }, CFileException::badPath,
         dir("no\\old.txt")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        CaughtFileError caught = CatchFileError(c.action);
        EXPECT_TRUE(caught.bThrown);
        EXPECT_EQ(c.nCause, caught.nCause) << "os error " << caught.lOsError;
        EXPECT_STREQ((LPCTSTR)c.strName, (LPCTSTR)caught.strFileName);
    }
    // The failed rename onto other.txt left both files alone.
    ASSERT_TRUE(filetest::ReadRaw(dir("other.txt"), strContent));
    EXPECT_EQ("other", strContent);

    // An open file cannot be removed while it is shared without delete access.
    {
        CFile file(dir("new.txt"), CFile::modeRead | CFile::shareDenyNone);
        CaughtFileError caught = CatchFileError([&] { CFile::Remove(dir("new.txt")); });
        EXPECT_TRUE(caught.bThrown);
        // Either cause is accepted, because what is tested is that the removal fails, not which of
        // the two errors is reported.
        EXPECT_TRUE(caught.nCause == CFileException::sharingViolation || caught.nCause == CFileException::accessDenied)
            << caught.nCause;
    }
    // The block above has closed its handle, so the same removal now succeeds.
    CFile::Remove(dir("new.txt"));
    EXPECT_FALSE(filetest::Exists(dir("new.txt")));
}

TEST(FileTest, ChineseNamesRoundTrip)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    // Made through the wide API, independent of the classes' conversion.
    std::wstring strWideFolder = dir.WidePath() + L"\\中文目录";
    ASSERT_TRUE(CreateDirectoryW(strWideFolder.c_str(), NULL));
    CString strPath = dir("中文目录\\行情数据.txt");
    // A Chinese character takes two bytes in GBK: 8 for the folder, 1 for the separator, 8 for the
    // name and 4 for ".txt", 21 in all. The final - 1 takes off the separator after the temporary
    // folder. In UTF-8 the characters would take three bytes each, so this also catches literals
    // compiled in another encoding.
    ASSERT_EQ(8 + 1 + 8 + 4, strPath.GetLength() - dir.Path().GetLength() - 1); // GBK bytes

    {
        CFile file(strPath, CFile::modeCreate | CFile::modeWrite);
        EXPECT_STREQ("行情数据.txt", (LPCTSTR)file.GetFileName());
        EXPECT_STREQ("行情数据", (LPCTSTR)file.GetFileTitle());
        EXPECT_STREQ((LPCTSTR)strPath, (LPCTSTR)file.GetFilePath());
        file.Write("上证指数", 8);
    }
    // Looks for the file under its real wide name. If CFile converted names wrongly but
    // consistently, it could still find its own files, and only a check from outside would notice.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((strWideFolder + L"\\行情数据.txt").c_str()));

    {
        CFile file(strPath, CFile::modeRead);
        EXPECT_EQ(std::string("上证指数"), ReadAll(file));
    }
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(strPath, status));
    EXPECT_EQ(8u, status.m_size);
    EXPECT_STREQ((LPCTSTR)strPath, status.m_szFullName);

    CString strNew = dir("中文目录\\新名字.dat");
    CFile::Rename(strPath, strNew);
    // Checks both sides of the rename from outside: the old wide name must be gone and the new one
    // present.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((strWideFolder + L"\\行情数据.txt").c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((strWideFolder + L"\\新名字.dat").c_str()));
    CFile::Remove(strNew);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((strWideFolder + L"\\新名字.dat").c_str()));
}

TEST(FileTest, FilesBeyondTheThirtyTwoBitRangeFailClearly)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CString strPath = dir("big.dat");
    // Sparse: the length is set without writing the bytes.
    HANDLE hFile = CreateFileW(filetest::Wide(strPath).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    LARGE_INTEGER liEnd;
    liEnd.QuadPart = 3LL << 30; // 3 GB: fits a DWORD, not a LONG
    // SetEndOfFile sets the length at the current file pointer, so the pointer has to be moved
    // first.
    ASSERT_TRUE(SetFilePointerEx(hFile, liEnd, NULL, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(hFile));
    // The handle was opened without sharing, so the CFile below could not open the file while it
    // exists.
    CloseHandle(hFile);

    {
        CFile file(strPath, CFile::modeRead);
        // GetLength returns an unsigned 32-bit value, so 3221225472 still fits. A LONG ends at
        // 2147483647.
        EXPECT_EQ(3u << 30, file.GetLength());
        // Seek returns a LONG: a position beyond 2 GB is refused, the position stays.
        EXPECT_EQ(0x7FFFFFFF, file.Seek(0x7FFFFFFF, CFile::begin));
        // The position is at the largest LONG, and one step more would be 2147483648. It is
        // refused although the file does have a byte there, because the result could not be
        // returned.
        CaughtFileError caught = CatchFileError([&] { file.Seek(1, CFile::current); });
        EXPECT_EQ(CFileException::badSeek, caught.nCause);
        EXPECT_EQ((LONG)ERROR_FILE_TOO_LARGE, caught.lOsError);
        EXPECT_EQ(0x7FFFFFFFu, file.GetPosition());
        caught = CatchFileError([&] { file.Seek(0, CFile::end); });
        EXPECT_EQ(CFileException::badSeek, caught.nCause);
        EXPECT_EQ(0x7FFFFFFFu, file.GetPosition());
    }

    // OPEN_EXISTING keeps the file, which is then lengthened from 3 to 5 GB.
    hFile = CreateFileW(filetest::Wide(strPath).c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    liEnd.QuadPart = 5LL << 30; // 5 GB: beyond a DWORD
    ASSERT_TRUE(SetFilePointerEx(hFile, liEnd, NULL, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(hFile));
    CloseHandle(hFile);

    CFile file(strPath, CFile::modeRead);
    // Cut to 32 bits, 5368709120 would read as 1073741824, a believable 1 GB. The call therefore
    // throws instead of returning a wrong length.
    CaughtFileError caught = CatchFileError([&] { file.GetLength(); });
    EXPECT_EQ(CFileException::badSeek, caught.nCause);
    EXPECT_EQ((LONG)ERROR_FILE_TOO_LARGE, caught.lOsError);
    EXPECT_STREQ((LPCTSTR)strPath, (LPCTSTR)caught.strFileName);
    caught = CatchFileError([&] { file.SeekToEnd(); });
    EXPECT_EQ(CFileException::badSeek, caught.nCause);
    // The failed SeekToEnd must not have moved the file, or the read below would not start at the
    // first byte.
    EXPECT_EQ(0u, file.GetPosition());
    // The start of the file stays readable.
    char buffer[4];
    EXPECT_EQ(4u, file.Read(buffer, 4));

    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(strPath, status));
    // m_size is wide enough for 5 GB, so GetStatus gives the size of a file for which GetLength
    // throws.
    EXPECT_EQ(5ULL << 30, status.m_size);

    CFileException error(CFileException::badSeek, ERROR_FILE_TOO_LARGE, strPath);
    char szMessage[512];
    ASSERT_TRUE(error.GetErrorMessage(szMessage, sizeof(szMessage)));
    // The text has to mention the 32-bit limit, so that a user does not see just a general seek
    // failure.
    EXPECT_NE(nullptr, strstr(szMessage, "32 位"));
}

TEST(FileExceptionTest, OsErrorsMapToCauses)
{
    struct Case
    {
        LONG lOsError;
        int nCause;
    };
    // Several system codes fall together in one cause, such as "access denied" and "already
    // exists", so the exact reason has to be read from m_lOsError. A code without its own mapping,
    // like 123456, becomes generic.
    const Case cases[] = {
        {NO_ERROR, CFileException::none},
        {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
        {ERROR_PATH_NOT_FOUND, CFileException::badPath},
        {ERROR_INVALID_NAME, CFileException::badPath},
        {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
        {ERROR_ACCESS_DENIED, CFileException::accessDenied},
        {ERROR_ALREADY_EXISTS, CFileException::accessDenied},
        {ERROR_WRITE_PROTECT, CFileException::accessDenied},
        {ERROR_INVALID_HANDLE, CFileException::invalidFile},
        {ERROR_CURRENT_DIRECTORY, CFileException::removeCurrentDir},
        {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
        {ERROR_SEEK, CFileException::badSeek},
        {ERROR_CRC, CFileException::hardIO},
        {ERROR_READ_FAULT, CFileException::hardIO},
        {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
        {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
        {ERROR_NOT_LOCKED, CFileException::lockViolation},
        {ERROR_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_EOF, CFileException::endOfFile},
        {ERROR_NOT_ENOUGH_MEMORY, CFileException::generic},
        {123456, CFileException::generic},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nCause, CFileException::OsErrorToException(c.lOsError)) << "os error " << c.lOsError;
}

TEST(FileExceptionTest, ErrnoValuesMapToCauses)
{
    struct Case
    {
        int nErrno;
        int nCause;
    };
    // errno needs its own mapping because its numbers overlap with the Win32 codes: 5 is EIO here
    // and gives hardIO, while as a Win32 code 5 is ERROR_ACCESS_DENIED.
    const Case cases[] = {
        {0, CFileException::none},
        {ENOENT, CFileException::fileNotFound},
        {ENOTDIR, CFileException::badPath},
        {EMFILE, CFileException::tooManyOpenFiles},
        {EACCES, CFileException::accessDenied},
        {EEXIST, CFileException::accessDenied},
        {EBADF, CFileException::invalidFile},
        {EINVAL, CFileException::badSeek},
        {EDEADLOCK, CFileException::lockViolation},
        {EIO, CFileException::hardIO},
        {ENOSPC, CFileException::diskFull},
        {EINTR, CFileException::generic},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nCause, CFileException::ErrnoToException(c.nErrno)) << "errno " << c.nErrno;
}

TEST(FileExceptionTest, ThrowHelpersCarryCauseCodeAndName)
{
    CaughtFileError caught = CatchFileError([] { CFileException::ThrowOsError(ERROR_SHARING_VIOLATION, "a.txt"); });
    EXPECT_TRUE(caught.bThrown);
    EXPECT_EQ(CFileException::sharingViolation, caught.nCause);
    EXPECT_EQ((LONG)ERROR_SHARING_VIOLATION, caught.lOsError);
    EXPECT_STREQ("a.txt", (LPCTSTR)caught.strFileName);

    caught = CatchFileError([] { CFileException::ThrowErrno(ENOSPC, "b.txt"); });
    EXPECT_EQ(CFileException::diskFull, caught.nCause);
    // m_lOsError holds the errno value unchanged, not a Win32 code, so the number alone does not
    // tell which of the two kinds it is.
    EXPECT_EQ((LONG)ENOSPC, caught.lOsError);

    caught = CatchFileError([] { AfxThrowFileException(CFileException::endOfFile); });
    EXPECT_EQ(CFileException::endOfFile, caught.nCause);
    // When just a cause is given, the system code is -1 and the name is empty.
    EXPECT_EQ(-1, caught.lOsError);
    EXPECT_TRUE(caught.strFileName.IsEmpty());

    // A handler for the base class receives it too, as a run-time CFileException.
    bool bKindOk = false;
    try
    {
        AfxThrowFileException(CFileException::diskFull, -1, "c.txt");
    }
    catch (CException* e)
    {
        // The kind is stored before Delete, since the object cannot be asked afterwards. If
        // nothing is thrown, bKindOk stays false and the check at the end fails.
        bKindOk = e->IsKindOf(RUNTIME_CLASS(CFileException)) != FALSE;
        e->Delete();
    }
    EXPECT_TRUE(bKindOk);
}

TEST(FileExceptionTest, ErrorMessagesNameTheFileAndTheCause)
{
    char szFirst[256];
    char szSecond[256];
    CFileException notFound(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, "C:\\行情\\a.dat");
    ASSERT_TRUE(notFound.GetErrorMessage(szFirst, sizeof(szFirst)));
    EXPECT_NE(nullptr, strstr(szFirst, "C:\\行情\\a.dat"));
    EXPECT_NE(nullptr, strstr(szFirst, "找不到"));

    // Every cause has its own text.
    for (int nCause = CFileException::none; nCause <= CFileException::endOfFile; ++nCause)
    {
        // All objects get the same name and the same code -1, so two texts can differ only through
        // the cause. The loops rely on the causes being consecutive numbers from none to
        // endOfFile.
        CFileException first(nCause, -1, "f");
        ASSERT_TRUE(first.GetErrorMessage(szFirst, sizeof(szFirst)));
        EXPECT_GT(strlen(szFirst), 3u);
        // Starting one above nCause compares each pair once and never a cause with itself.
        for (int nOther = nCause + 1; nOther <= CFileException::endOfFile; ++nOther)
        {
            CFileException second(nOther, -1, "f");
            ASSERT_TRUE(second.GetErrorMessage(szSecond, sizeof(szSecond)));
            EXPECT_STRNE(szFirst, szSecond) << nCause << " and " << nOther;
        }
    }

    // A generic failure shows the system's code.
    CFileException generic(CFileException::generic, 1234, "g.txt");
    ASSERT_TRUE(generic.GetErrorMessage(szFirst, sizeof(szFirst)));
    EXPECT_NE(nullptr, strstr(szFirst, "1234"));

    // A small buffer gets a cut text, never half a Chinese character.
    char szSmall[5];
    // Starts at 99 to show that GetErrorMessage really writes the help context 0.
    UINT nHelp = 99;
    ASSERT_TRUE(notFound.GetErrorMessage(szSmall, sizeof(szSmall), &nHelp));
    EXPECT_EQ(0u, nHelp);
    // Five bytes leave room for four and the terminator. "C:\" takes three, and the two-byte
    // character would need a fifth, so one byte stays unused. The string is built without a count
    // and so also depends on the terminator being there.
    EXPECT_EQ(std::string("C:\\"), std::string(szSmall)); // "行" would not fit whole
}
