// CStdioFile: lines ending in LF or CR LF in text and binary mode, line
// pieces of the buffer form, writing with line-end translation, and positions
// that agree with the buffering when reads, writes and seeks are mixed.
#include "StdioFile.h"
#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

using filetest::TempDir;

namespace
{
// Reads from the current position to the end; the strings come without their LF. Each is built
// with its length, so a zero byte would not cut it here.
std::vector<std::string> ReadLines(CStdioFile& file)
{
    std::vector<std::string> lines;
    CString strLine;
    while (file.ReadString(strLine))
        lines.push_back(std::string((LPCTSTR)strLine, strLine.GetLength()));
    // The end stays the end.
    EXPECT_FALSE(file.ReadString(strLine));
    EXPECT_TRUE(strLine.IsEmpty());
    return lines;
}

// Unlike those of ReadLines, these pieces keep their line ends. The buffer has one byte more than
// ReadString is told of, and its '#' shows a write past nMax.
std::vector<std::string> ReadPieces(CStdioFile& file, UINT nMax)
{
    std::vector<std::string> pieces;
    std::vector<char> buffer(nMax + 1, '#');
    while (LPTSTR psz = file.ReadString(buffer.data(), nMax))
    {
        EXPECT_EQ(buffer.data(), psz);
        EXPECT_EQ('#', buffer[nMax]); // never beyond nMax bytes
        pieces.push_back(psz);
    }
    return pieces;
}

// Reads the bytes without CStdioFile, so the checks do not depend on the translation and buffering
// under test.
std::string Raw(const TempDir& dir, LPCTSTR lpszName)
{
    std::string strContent;
    EXPECT_TRUE(filetest::ReadRaw(dir(lpszName), strContent));
    return strContent;
}
}

TEST(StdioFileTest, ReadsLinesEndingInLfOrCrLf)
{
    struct Case
    {
        const char* pszName;
        std::string strContent;
        std::vector<std::string> textLines;    // ReadString(CString&), text mode
        std::vector<std::string> textPieces;   // ReadString(LPTSTR), text mode
        std::vector<std::string> binaryLines;  // ReadString(CString&), binary mode
        std::vector<std::string> binaryPieces; // ReadString(LPTSTR), binary mode
    };
    // Text mode drops only a CR directly before an LF: "x\r\r\n" gives the line "x\r", and a CR
    // alone or at the end of the file is content. Binary mode ends lines at the LF and leaves
    // every CR. An LF at the end of the file starts no further empty line, and an empty file has
    // no lines.
    const Case cases[] = {
        {"empty", "", {}, {}, {}, {}},
        {"lf", "one\ntwo\n", {"one", "two"}, {"one\n", "two\n"}, {"one", "two"}, {"one\n", "two\n"}},
        {"crlf", "one\r\ntwo\r\n", {"one", "two"}, {"one\n", "two\n"}, {"one\r", "two\r"}, {"one\r\n", "two\r\n"}},
        {"last line without end", "one\r\ntwo", {"one", "two"}, {"one\n", "two"}, {"one\r", "two"}, {"one\r\n", "two"}},
        {"mixed", "a\nb\r\nc", {"a", "b", "c"}, {"a\n", "b\n", "c"}, {"a", "b\r", "c"}, {"a\n", "b\r\n", "c"}},
        {"empty lines", "\n\r\n\n", {"", "", ""}, {"\n", "\n", "\n"}, {"", "\r", ""}, {"\n", "\r\n", "\n"}},
        {"lone cr stays", "a\rb\n", {"a\rb"}, {"a\rb\n"}, {"a\rb"}, {"a\rb\n"}},
        {"cr at the end", "x\r", {"x\r"}, {"x\r"}, {"x\r"}, {"x\r"}},
        {"cr cr lf", "x\r\r\n", {"x\r"}, {"x\r\n"}, {"x\r\r"}, {"x\r\r\n"}},
        {"chinese",
         "上证指数\r\n深证成指\n",
         {"上证指数", "深证成指"},
         {"上证指数\n", "深证成指\n"},
         {"上证指数\r", "深证成指"},
         {"上证指数\r\n", "深证成指\n"}},
    };
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CString strPath = dir("lines.txt");
    // Each case overwrites the same file, so the blocks below close their reader before the next
    // write.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(filetest::WriteRaw(strPath, c.strContent));
        {
            CStdioFile file(strPath, CFile::modeRead | CFile::typeText);
            EXPECT_TRUE(file.IsTextMode());
            EXPECT_EQ(c.textLines, ReadLines(file));
            // The position counts bytes in the file, not characters returned: for "one\r\ntwo\r\n"
            // it is 10, though the two lines hold 6.
            EXPECT_EQ(c.strContent.size(), file.GetPosition());
        }
        {
            CStdioFile file(strPath, CFile::modeRead); // text is the default
            EXPECT_EQ(c.textPieces, ReadPieces(file, 256));
        }
        {
            CStdioFile file(strPath, CFile::modeRead | CFile::typeBinary);
            EXPECT_FALSE(file.IsTextMode());
            EXPECT_EQ(c.binaryLines, ReadLines(file));
        }
        {
            CStdioFile file(strPath, CFile::modeRead | CFile::typeBinary);
            EXPECT_EQ(c.binaryPieces, ReadPieces(file, 256));
        }
    }
}

TEST(StdioFileTest, CrLfSplitAcrossTheBufferIsOneLineEnd)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CString strPath = dir("boundary.txt");
    // Puts the CR LF at every offset around the 4096-byte buffer edge.
    for (size_t nFirst = 4090; nFirst <= 4100; ++nFirst)
    {
        // With 4095 the CR is the last byte of the first 4096 and the LF the first of the next, so
        // the reader has to see the next filling before it can decide about the CR.
        SCOPED_TRACE(nFirst);
        std::string strFirst(nFirst, 'a');
        std::string strSecond(5000, 'b');
        ASSERT_TRUE(filetest::WriteRaw(strPath, strFirst + "\r\n" + strSecond + "\r\nc"));
        {
            CStdioFile file(strPath, CFile::modeRead);
            std::vector<std::string> expected = {strFirst, strSecond, "c"};
            EXPECT_EQ(expected, ReadLines(file));
        }
        {
            CStdioFile file(strPath, CFile::modeRead);
            std::vector<std::string> expected = {strFirst + "\n", strSecond + "\n", "c"};
            EXPECT_EQ(expected, ReadPieces(file, 20000));
        }
        {
            CStdioFile file(strPath, CFile::modeRead);
            // The file has nFirst + 5005 bytes, so this asks for more than there is. The read
            // returns 2 fewer, one for each CR dropped, while the position still counts them.
            std::string strAll(nFirst + 5000 + 10, '\0');
            UINT nRead = file.Read(&strAll[0], (UINT)strAll.size());
            strAll.resize(nRead);
            EXPECT_EQ(strFirst + "\n" + strSecond + "\nc", strAll);
            EXPECT_EQ(nFirst + 5000 + 5, file.GetPosition());
        }
    }
}

TEST(StdioFileTest, LongLinesComeInPiecesOfNMaxMinusOne)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CString strPath = dir("long.txt");
    ASSERT_TRUE(filetest::WriteRaw(strPath, "abcdefg\r\nhi\n"));
    CStdioFile file(strPath, CFile::modeRead);
    // nMax includes the terminator, so 4 gives at most three characters. The CR LF counts as the
    // one LF it becomes, and "hi\n" fits exactly, with no empty piece after it.
    std::vector<std::string> expected = {"abc", "def", "g\n", "hi\n"};
    EXPECT_EQ(expected, ReadPieces(file, 4));

    // Too small a buffer reads nothing, and does not write.
    file.SeekToBegin();
    // An nMax of 1 leaves room for the terminator alone. The NULL returned does not mean the end
    // of the file here: the position shows that nothing was consumed.
    char sz[2] = {'x', 'y'};
    EXPECT_EQ(nullptr, file.ReadString(sz, 1));
    EXPECT_EQ('x', sz[0]);
    EXPECT_EQ(0u, file.GetPosition());
    EXPECT_EQ(nullptr, file.ReadString(NULL, 10));
}

TEST(StdioFileTest, WriteStringTranslatesLineEndsInTextMode)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    {
        CStdioFile file(dir("t.txt"), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        file.WriteString("第一行\n");
        file.WriteString("two\nthree");
        file.WriteString("");
        file.WriteString("\n");
        // 8 bytes for the first line (three characters of two bytes, then CR LF), 10 for the
        // second call, none for the empty string and 2 for the last LF. Position and length both
        // count bytes after translation.
        EXPECT_EQ(20u, file.GetPosition());
        EXPECT_EQ(20u, file.GetLength());
        file.Close();
    }
    EXPECT_EQ("第一行\r\ntwo\r\nthree\r\n", Raw(dir, "t.txt"));
    {
        // Binary mode passes both line ends through: the LF gets no CR, and the CR LF no second
        // one.
        CStdioFile file(dir("b.txt"), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        file.WriteString("one\ntwo\r\n");
    }
    EXPECT_EQ("one\ntwo\r\n", Raw(dir, "b.txt"));

    // What text mode writes, text mode reads back.
    CStdioFile file(dir("t.txt"), CFile::modeRead);
    std::vector<std::string> expected = {"第一行", "two", "three"};
    EXPECT_EQ(expected, ReadLines(file));
}

TEST(StdioFileTest, ReadTranslatesCrLfInTextModeOnly)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_TRUE(filetest::WriteRaw(dir("r.txt"), "a\r\nb\rc\r\n"));
    char buffer[16];
    {
        CStdioFile file(dir("r.txt"), CFile::modeRead);
        UINT nRead = file.Read(buffer, sizeof(buffer));
        // Eight bytes give six characters: the two CR LF pairs shrink, the CR between b and c
        // stays.
        EXPECT_EQ(std::string("a\nb\rc\n"), std::string(buffer, nRead));
        EXPECT_EQ(8u, file.GetPosition());
        EXPECT_EQ(0u, file.Read(buffer, sizeof(buffer)));
    }
    {
        CStdioFile file(dir("r.txt"), CFile::modeRead | CFile::typeBinary);
        UINT nRead = file.Read(buffer, 3);
        EXPECT_EQ(std::string("a\r\n"), std::string(buffer, nRead));
        EXPECT_EQ(3u, file.GetPosition());
    }
}

TEST(StdioFileTest, PositionsFollowReadsWritesAndSeeks)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_TRUE(filetest::WriteRaw(dir("p.txt"), "line1\r\nline2\r\nline3"));
    CStdioFile file(dir("p.txt"), CFile::modeReadWrite);
    CString strLine;
    ASSERT_TRUE(file.ReadString(strLine));
    EXPECT_STREQ("line1", strLine);
    EXPECT_EQ(7u, file.GetPosition());
    // A seek by 0 reports the logical position. Buffering reads ahead in the file, so relative
    // seeks have to start from what the caller has consumed.
    EXPECT_EQ(7, file.Seek(0, CFile::current));
    ASSERT_TRUE(file.ReadString(strLine));
    EXPECT_STREQ("line2", strLine);
    EXPECT_EQ(14u, file.GetPosition());

    EXPECT_EQ(7, file.Seek(7, CFile::begin));
    ASSERT_TRUE(file.ReadString(strLine));
    EXPECT_STREQ("line2", strLine);
    // From 14 back 5 is 9, two bytes into the line that starts at 7.
    EXPECT_EQ(9, file.Seek(-5, CFile::current));
    ASSERT_TRUE(file.ReadString(strLine));
    EXPECT_STREQ("ne2", strLine);

    // A write after a read goes where the reading stopped, not where the buffer did.
    file.Seek(7, CFile::begin);
    char ch;
    // Takes the l at 7, so XY replaces the bytes at 8 and 9 and the position becomes 10. The line
    // turns into lXYe2 and the length stays 19.
    ASSERT_EQ(1u, file.Read(&ch, 1));
    file.WriteString("XY");
    EXPECT_EQ(10u, file.GetPosition());
    // Reading after the write sees the file as written.
    ASSERT_TRUE(file.ReadString(strLine));
    EXPECT_STREQ("e2", strLine);
    EXPECT_EQ(19u, file.GetLength());

    // Appending at the end, then reading it back from the start.
    EXPECT_EQ(19u, file.SeekToEnd());
    file.WriteString("\nline4");
    // The LF is written as two bytes, so 7 are added to the 19.
    EXPECT_EQ(26u, file.GetLength());
    EXPECT_EQ(26u, file.GetPosition());
    file.SeekToBegin();
    std::vector<std::string> expected = {"line1", "lXYe2", "line3", "line4"};
    EXPECT_EQ(expected, ReadLines(file));
    file.Close();
    EXPECT_EQ("line1\r\nlXYe2\r\nline3\r\nline4", Raw(dir, "p.txt"));
}

TEST(StdioFileTest, SetLengthAfterBufferedWork)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CStdioFile file(dir("s.txt"), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
    file.WriteString("0123456789");
    // The ten bytes may still be buffered. They have to be settled before the cut, or a later
    // flush would make the file longer again.
    file.SetLength(4);
    EXPECT_EQ(4u, file.GetLength());
    file.SeekToBegin();
    CString strLine;
    ASSERT_TRUE(file.ReadString(strLine));
    EXPECT_STREQ("0123", strLine);
}

TEST(StdioFileTest, BufferedWritesReachTheFile)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    std::string strExpected;
    {
        // shareDenyNone lets Raw open the file below while this object still has it open.
        CStdioFile file(dir("w.txt"), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone);
        for (int i = 0; i < 3000; ++i)
        {
            CString strLine;
            strLine.Format("行 %d\n", i);
            file.WriteString(strLine);
            // Repeats the translation on the expected text. The 3000 lines have at least six bytes
            // each, so they fill the buffer several times.
            strLine.Replace("\n", "\r\n");
            strExpected += (LPCTSTR)strLine;
        }
        EXPECT_EQ(strExpected.size(), file.GetLength());
        // Flush hands the bytes to the system, so another reader sees them.
        file.Flush();
        EXPECT_EQ(strExpected, Raw(dir, "w.txt"));
        file.WriteString("tail");
        strExpected += "tail";
        // No Close: the destructor writes the rest.
    }
    EXPECT_EQ(strExpected, Raw(dir, "w.txt"));

    // Large blocks in binary mode, past the buffer in one call.
    std::string strBlock(10000, '\0');
    // Steps of 7 go through all 256 byte values, CR, LF and zero among them, so a translation in
    // binary mode would show.
    for (size_t i = 0; i < strBlock.size(); ++i)
        strBlock[i] = (char)(i * 7);
    {
        CStdioFile file(dir("big.bin"), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
        // A small write before the large block: the block has to land behind these two bytes even
        // if they are still buffered.
        file.Write("ab", 2);
        file.Write(strBlock.data(), (UINT)strBlock.size());
        file.SeekToBegin();
        std::string strBack(strBlock.size() + 2, '\0');
        char ch;
        // Reading one byte first leaves the buffer partly used, so the next call has to join its
        // rest to bytes from the file. That call asks for 10002 and gets the 10001 that remain.
        ASSERT_EQ(1u, file.Read(&ch, 1));
        ASSERT_EQ(strBlock.size() + 1, file.Read(&strBack[0], (UINT)strBack.size()));
        EXPECT_EQ(std::string("b") + strBlock, strBack.substr(0, strBlock.size() + 1));
    }
    EXPECT_EQ(std::string("ab") + strBlock, Raw(dir, "big.bin"));
}

TEST(StdioFileTest, OpenFailuresAndClosedFile)
{
    TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    bool bThrown = false;
    try
    {
        CStdioFile file(dir("none.txt"), CFile::modeRead);
    }
    catch (CFileException* e)
    {
        // The flag is set only for the expected cause, so another file error fails the test too.
        // MFC exceptions are caught by pointer and released with Delete.
        bThrown = e->m_cause == CFileException::fileNotFound;
        e->Delete();
    }
    EXPECT_TRUE(bThrown);

    // Never opened, so reading throws instead of reporting the end of the file.
    CStdioFile file;
    CString strLine;
    bThrown = false;
    try
    {
        file.ReadString(strLine);
    }
    catch (CFileException* e)
    {
        bThrown = e->m_cause == CFileException::invalidFile;
        e->Delete();
    }
    EXPECT_TRUE(bThrown);

    // Reopening a file in a new mode starts clean.
    ASSERT_TRUE(filetest::WriteRaw(dir("a.txt"), "x\r\ny"));
    ASSERT_TRUE(file.Open(dir("a.txt"), CFile::modeRead | CFile::typeBinary));
    ASSERT_TRUE(file.ReadString(strLine));
    EXPECT_STREQ("x\r", strLine);
    // Opened again without Close. The first opening stopped before "y" in binary mode; if its
    // buffer or position were kept, the next read would return "y".
    ASSERT_TRUE(file.Open(dir("a.txt"), CFile::modeRead));
    ASSERT_TRUE(file.ReadString(strLine));
    EXPECT_STREQ("x", strLine);

    bThrown = false;
    try
    {
        // Duplicate is expected to throw, so the delete matters only if it returns an object after
        // all.
        delete file.Duplicate();
    }
    catch (CNotSupportedException* e)
    {
        bThrown = true;
        e->Delete();
    }
    EXPECT_TRUE(bThrown);
}
