// CMemFile: growing in steps, reading back, seeking and lengths, a caller's
// buffer that may or may not grow, and the operations a memory file refuses.
#include "MemFile.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <functional>
#include <string>

namespace
{
int FileCauseOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (CFileException* e)
    {
        int nCause = e->m_cause;
        e->Delete();
        return nCause;
    }
    return -1;
}

bool ThrowsMemory(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (CMemoryException* e)
    {
        e->Delete();
        return true;
    }
    return false;
}

std::string ReadAll(CFile& file)
{
    file.SeekToBegin();
    std::string strContent(file.GetLength(), '\0');
    UINT nRead = file.Read(&strContent[0], (UINT)strContent.size());
    strContent.resize(nRead);
    return strContent;
}
}

TEST(MemFileTest, GrowsInStepsAndReadsBack)
{
    CMemFile file(1024);
    EXPECT_EQ(0u, file.GetLength());
    EXPECT_EQ(0u, file.GetBufferSize());
    std::string strExpected;
    for (int i = 0; i < 1500; ++i)
    {
        char record[7];
        for (int j = 0; j < 7; ++j)
            record[j] = (char)(i + j);
        file.Write(record, sizeof(record));
        strExpected.append(record, sizeof(record));
        ASSERT_EQ(strExpected.size(), file.GetLength());
        ASSERT_EQ(strExpected.size(), file.GetPosition());
        ASSERT_GE(file.GetBufferSize(), file.GetLength());
        ASSERT_EQ(0u, file.GetBufferSize() % 1024);
    }
    EXPECT_EQ(strExpected, ReadAll(file));

    // Reading in the middle and at the end.
    char buffer[10];
    EXPECT_EQ(7, file.Seek(7, CFile::begin));
    ASSERT_EQ(7u, file.Read(buffer, 7));
    EXPECT_EQ(0, memcmp(buffer, strExpected.data() + 7, 7));
    file.Seek(-3, CFile::end);
    EXPECT_EQ(3u, file.Read(buffer, sizeof(buffer)));
    EXPECT_EQ(0u, file.Read(buffer, sizeof(buffer)));
    EXPECT_EQ(strExpected.size(), file.GetPosition());
}

TEST(MemFileTest, SeekAndSetLength)
{
    CMemFile file(16);
    file.Write("abcdef", 6);
    EXPECT_EQ(6u, file.SeekToEnd());
    EXPECT_EQ(2, file.Seek(-4, CFile::current));
    EXPECT_EQ(5, file.Seek(-1, CFile::end));

    // Before the start: badSeek, and the position stays.
    struct Case
    {
        LONG lOff;
        UINT nFrom;
    };
    const Case cases[] = {{-1, CFile::begin}, {-6, CFile::current}, {-7, CFile::end}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(CFileException::badSeek, FileCauseOf([&] { file.Seek(c.lOff, c.nFrom); }))
            << c.lOff << " from " << c.nFrom;
        EXPECT_EQ(5u, file.GetPosition());
    }
    EXPECT_EQ(CFileException::badSeek, FileCauseOf([&] { file.Seek(0, 9); }));

    // Beyond the end: the gap reads as zeros once written past.
    EXPECT_EQ(10, file.Seek(10, CFile::begin));
    EXPECT_EQ(6u, file.GetLength());
    file.Write("Z", 1);
    EXPECT_EQ(std::string("abcdef\0\0\0\0Z", 11), ReadAll(file));

    // Shortening moves the position back to the end; lengthening adds zeros.
    file.Seek(9, CFile::begin);
    file.SetLength(3);
    EXPECT_EQ(3u, file.GetLength());
    EXPECT_EQ(3u, file.GetPosition());
    file.SetLength(40);
    EXPECT_EQ(40u, file.GetLength());
    EXPECT_EQ(3u, file.GetPosition());
    EXPECT_EQ(std::string("abc") + std::string(37, '\0'), ReadAll(file));
    // Emptying, as a cache rebuild does.
    file.SetLength(0);
    file.SeekToBegin();
    EXPECT_EQ(0u, file.GetLength());
    char ch;
    EXPECT_EQ(0u, file.Read(&ch, 1));
}

TEST(MemFileTest, FixedBufferCannotGrow)
{
    BYTE buffer[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
    CMemFile file(buffer, sizeof(buffer));
    // The whole buffer is the file.
    EXPECT_EQ(8u, file.GetLength());
    char sz[4];
    ASSERT_EQ(3u, file.Read(sz, 3));
    EXPECT_EQ(0, memcmp(sz, "123", 3));
    // Writing inside changes the caller's buffer.
    file.Write("ab", 2);
    EXPECT_EQ(0, memcmp(buffer, "123ab678", 8));

    // Beyond the buffer: a memory exception, and nothing written.
    file.Seek(6, CFile::begin);
    EXPECT_TRUE(ThrowsMemory([&] { file.Write("xyz", 3); }));
    EXPECT_EQ(0, memcmp(buffer, "123ab678", 8));
    EXPECT_EQ(8u, file.GetLength());
    EXPECT_EQ(6u, file.GetPosition());
    EXPECT_TRUE(ThrowsMemory([&] { file.SetLength(9); }));
    EXPECT_EQ(8u, file.GetLength());
    file.Write("xy", 2); // exactly to the end still fits
    EXPECT_EQ(0, memcmp(buffer, "123ab6xy", 8));

    EXPECT_EQ(buffer, file.Detach());
    EXPECT_EQ(0u, file.GetLength());
    EXPECT_EQ(0u, file.GetPosition());
}

TEST(MemFileTest, AttachedBufferThatGrowsMovesToItsOwn)
{
    BYTE buffer[8];
    memset(buffer, '.', sizeof(buffer));
    CMemFile file;
    file.Attach(buffer, sizeof(buffer), 16);
    // A growing file starts empty in the caller's buffer.
    EXPECT_EQ(0u, file.GetLength());
    file.Write("abcd", 4);
    EXPECT_EQ(0, memcmp(buffer, "abcd....", 8));
    file.Write("efghij", 6);
    EXPECT_EQ(10u, file.GetLength());
    EXPECT_EQ(0u, file.GetBufferSize() % 16);
    // The caller's buffer was left as it was when the data moved.
    EXPECT_EQ(0, memcmp(buffer, "abcd....", 8));
    EXPECT_EQ(std::string("abcdefghij"), ReadAll(file));

    BYTE* pOwn = file.Detach();
    ASSERT_NE(nullptr, pOwn);
    EXPECT_NE(buffer, pOwn);
    EXPECT_EQ(0, memcmp(pOwn, "abcdefghij", 10));
    free(pOwn);
    EXPECT_EQ(0u, file.GetLength());
    // After Detach the file works again on a buffer of its own.
    file.Write("k", 1);
    EXPECT_EQ(std::string("k"), ReadAll(file));
}

TEST(MemFileTest, CloseEmptiesAndRefusedOperations)
{
    CMemFile file;
    file.Write("data", 4);
    CFileStatus status;
    ASSERT_TRUE(file.GetStatus(status));
    EXPECT_EQ(4u, status.m_size);
    file.Close();
    EXPECT_EQ(0u, file.GetLength());
    EXPECT_EQ(0u, file.GetBufferSize());
    file.Write("new", 3);
    EXPECT_EQ(std::string("new"), ReadAll(file));
    file.Flush();
    file.Abort();
    EXPECT_EQ(0u, file.GetLength());

    CFileException error;
    EXPECT_FALSE(file.Open("x.txt", CFile::modeRead, &error));
    EXPECT_EQ(CFileException::generic, error.m_cause);
    EXPECT_EQ((LONG)ERROR_NOT_SUPPORTED, error.m_lOsError);

    const std::function<void()> refused[] = {
        [&] { file.LockRange(0, 1); },
        [&] { file.UnlockRange(0, 1); },
        [&] { delete file.Duplicate(); },
    };
    for (const auto& action : refused)
    {
        bool bThrown = false;
        try
        {
            action();
        }
        catch (CNotSupportedException* e)
        {
            bThrown = true;
            e->Delete();
        }
        EXPECT_TRUE(bThrown);
    }
}

TEST(MemFileTest, UsableThroughTheBaseClass)
{
    CMemFile memFile;
    CFile& file = memFile;
    EXPECT_TRUE(file.IsKindOf(RUNTIME_CLASS(CFile)));
    EXPECT_TRUE(file.IsKindOf(RUNTIME_CLASS(CMemFile)));
    file.Write("0123456789", 10);
    EXPECT_EQ(10u, file.GetLength());
    EXPECT_EQ(10u, file.SeekToEnd());
    file.SeekToBegin();
    char sz[4];
    ASSERT_EQ(4u, file.Read(sz, 4));
    EXPECT_EQ(0, memcmp(sz, "0123", 4));
    file.SetLength(2);
    EXPECT_EQ(2u, file.GetPosition());
    EXPECT_EQ(CFile::hFileNull, file.m_hFile);
}
