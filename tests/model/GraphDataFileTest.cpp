// The history files: names of the bar and tick files, refusing unsafe codes;
// reading a window of records by position; appending (header written last, a
// failure leaving the file as it was); merging with an equal minute or day
// replacing the stored bar; damaged headers; files past 65,535 records; the
// tick file written by a tick entry and read back.
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "HistoryTestSupport.h"
#include "ModalAnswerer.h"
#include "File.h"
#include "FileException.h"
#include "UserDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace historytest;

namespace
{
// These ids are the leading digits of the file names expected below. AB01 belongs to both 1234 and
// 2000, and a lookup by code alone must settle on 1234.
const WORD GOODS_AB01 = 1234;
const WORD GOODS_AB01_OTHER = 2000;
const WORD GOODS_CU = 7;
// The value is a whole multiple of 60, so BASE_TIME + 60 * i is the first second of a minute and
// adding up to 59 seconds stays within that minute. The merge tests depend on this.
const INT32 BASE_TIME = 1084325400; // 2004-05-12 09:30 Beijing

// The prices and the volume follow from nClose, so a test can tell bars apart by their close
// alone, while a comparison of whole files still notices a change in the other fields.
CPeriodRecord MakeBar(INT32 nTime, int nClose)
{
    CPeriodRecord bar;
    bar.m_time = nTime;
    bar.m_nOpen = nClose - 1;
    bar.m_nHigh = nClose + 2;
    bar.m_nLow = nClose - 2;
    bar.m_nClose = nClose;
    bar.m_nVolume = nClose * 10;
    return bar;
}

// n one-minute bars from BASE_TIME, bar i closing at nFirstClose + i.
std::vector<CPeriodRecord> MakeMinuteBars(int n, int nFirstClose = 0, INT32 nStart = BASE_TIME)
{
    std::vector<CPeriodRecord> bars;
    // The spacing stays one minute even where a test stores the bars under period 15 or 1440.
    // Appending takes the records as they come and does not check them against the period.
    for (int i = 0; i < n; ++i)
        bars.push_back(MakeBar(nStart + 60 * i, nFirstClose + i));
    return bars;
}

class GraphDataFileTest : public ::testing::Test
{
protected:
    // The scope exists before the test body starts and is released only after the body's locals
    // are gone. A CGraphData that writes its file on destruction therefore still finds the scope
    // in place.
    void SetUp() override { m_pScope.reset(new ModelScope); }
    void TearDown() override { m_pScope.reset(); }

    std::wstring DataPath(const wchar_t* pszName) const
    {
        return m_pScope->WidePathOf(std::wstring(L"Data\\") + pszName);
    }

    // The bytes a bar file of these records must have.
    static std::vector<BYTE> ExpectedFile(const std::vector<CPeriodRecord>& bars)
    {
        // The layout is a 56-byte header, then the records: the four magic bytes, the length of
        // the whole file, and the offset of the first record. Three bars give a length field of 56
        // + 3 * 56 = 224.
        std::vector<BYTE> bytes;
        AppendBytes(bytes, "bdhc");
        AppendU32(bytes, 56 + 56 * unsigned(bars.size()));
        AppendU32(bytes, 56);
        // The header bytes from 12 to 55 are zero, and since whole files are compared, the code
        // under test must write them as zero too.
        bytes.resize(56, 0);
        for (const CPeriodRecord& bar : bars)
        {
            // Records are stored as their raw memory image. The length computed above holds only
            // while sizeof(CPeriodRecord) is 56.
            const BYTE* p = reinterpret_cast<const BYTE*>(&bar);
            bytes.insert(bytes.end(), p, p + sizeof(bar));
        }
        return bytes;
    }

    // Reads through ReadLocalData and cuts the result to what was delivered, so an empty vector
    // means that nothing was read. Pass pnResult to see the return value as well.
    std::vector<CPeriodRecord> ReadBars(CGraphData& data, WORD wGoodsId, int nPeriod, int nCount, int nPos,
                                        int* pnResult = nullptr)
    {
        // At least one slot is kept so that a count of zero or below still hands over a real
        // buffer, and the refusal then comes from the count and not from a null pointer.
        std::vector<CPeriodRecord> bars(size_t(nCount > 0 ? nCount : 1));
        // nRead goes in as the number of records wanted and comes back as the number delivered.
        int nRead = nCount;
        int nResult = data.ReadLocalData(wGoodsId, nPeriod, bars.data(), &nRead, nPos);
        if (pnResult != nullptr)
            *pnResult = nResult;
        // Checked on each read made through this helper: the return value is nonzero exactly when
        // records were delivered.
        EXPECT_EQ(nResult != 0, nRead != 0);
        bars.resize(size_t(nRead));
        return bars;
    }

    static std::vector<int> Closes(const std::vector<CPeriodRecord>& bars)
    {
        std::vector<int> closes;
        for (const CPeriodRecord& bar : bars)
            closes.push_back(bar.m_nClose);
        return closes;
    }

    std::unique_ptr<ModelScope> m_pScope;
};

// The period cases probe the edges: 1, 14 and 120 share the plain M file while 15 has its own,
// 1440, 7200 and 28800 share the D file, and 121, 1439, 28801 and -1 are refused when ticks are
// refused.
TEST_F(GraphDataFileTest, FileNames)
{
    CGraphData data;
    struct Case
    {
        const char* pszCode;
        int nPeriod;
        // With FALSE the tick file is the fallback for a period that has no bar file, so both 0
        // and 121 give the T name. With TRUE the same two periods are refused.
        BOOL bRefuseTicks;
        // 0xFFFF leaves the id to a lookup by code. Another id is used when that goods carries the
        // code, as 2000 does for AB01. GOODS_CU has a different code, so the name falls back to
        // 1234.
        WORD wGoodsId;
        const char* pszExpected; // NULL: refused
    } cases[] = {
        {"AB01", 1, TRUE, 0xFFFF, "1234AB01M.dat"},
        {"AB01", 15, TRUE, 0xFFFF, "1234AB0115M.dat"},
        {"AB01", 1440, TRUE, 0xFFFF, "1234AB01D.dat"},
        {"AB01", 0, FALSE, 0xFFFF, "1234AB01T.dat"},
        {"AB01", 0, TRUE, 0xFFFF, NULL},
        {"AB01", 14, TRUE, 0xFFFF, "1234AB01M.dat"},
        {"AB01", 120, TRUE, 0xFFFF, "1234AB01M.dat"},
        {"AB01", 121, TRUE, 0xFFFF, NULL},
        {"AB01", 121, FALSE, 0xFFFF, "1234AB01T.dat"},
        {"AB01", 1439, TRUE, 0xFFFF, NULL},
        {"AB01", 7200, TRUE, 0xFFFF, "1234AB01D.dat"},
        {"AB01", 28800, TRUE, 0xFFFF, "1234AB01D.dat"},
        {"AB01", 28801, TRUE, 0xFFFF, NULL},
        {"AB01", -1, TRUE, 0xFFFF, NULL},
        // The code as given, the goods found in upper case.
        {"ab01", 1, TRUE, 0xFFFF, "1234ab01M.dat"},
        // The requesting goods names its own file.
        {"AB01", 1, TRUE, GOODS_AB01_OTHER, "2000AB01M.dat"},
        {"AB01", 1, TRUE, GOODS_CU, "1234AB01M.dat"},
        {"CU0501", 15, TRUE, 0xFFFF, "7CU050115M.dat"},
        {"XYZ", 1, TRUE, 0xFFFF, NULL},
        {"", 1, TRUE, 0xFFFF, NULL},
        // Codes that would leave the Data folder.
        {"..\\a", 1, TRUE, 20, NULL},
        {"C:x", 1, TRUE, 21, NULL},
        {"a/b", 1, TRUE, 22, NULL},
        {"a\\b", 1, TRUE, 0xFFFF, NULL},
        {"a*b", 1, TRUE, 0xFFFF, NULL},
    };
    const std::string strData = m_pScope->PathOf("Data\\");
    for (const Case& c : cases)
    {
        char szPath[HIS_FILE_PATH_SIZE];
        // The buffer starts out full of 'x', so an empty string after a refusal proves that
        // CreateFileName itself wrote the terminator.
        memset(szPath, 'x', sizeof(szPath));
        int nResult = data.CreateFileName(c.pszCode, c.nPeriod, szPath, c.bRefuseTicks, c.wGoodsId);
        if (c.pszExpected == NULL)
        {
            EXPECT_EQ(0, nResult) << c.pszCode << " " << c.nPeriod;
            EXPECT_EQ('\0', szPath[0]);
        }
        else
        {
            EXPECT_EQ(1, nResult) << c.pszCode << " " << c.nPeriod;
            EXPECT_EQ(strData + c.pszExpected, szPath);
        }
    }

    char szCode[HIS_GOODS_CODE_SIZE];
    EXPECT_EQ(1, data.CodeIsExist(GOODS_CU, szCode));
    EXPECT_STREQ("CU0501", szCode);
    // An unknown id must also clear the buffer, which still holds "CU0501" from the call before.
    EXPECT_EQ(0, data.CodeIsExist(4321, szCode));
    EXPECT_STREQ("", szCode);
}

TEST_F(GraphDataFileTest, PathThatDoesNotFitIsRefused)
{
    // g_szUserDir is global and outlives this test, so it is saved here and put back at the end.
    // The checks between are EXPECT, which carry on after a failure, so the restore is still
    // reached.
    char szOld[MAX_PATH];
    memcpy(szOld, g_szUserDir, sizeof(szOld));
    // The folder is 3 + 237 + 1 = 241 characters and "Data\" brings it to 246. "1234AB01T.dat"
    // adds 13 for 259, which with the terminator just fills MAX_PATH; "1234AB0115M.dat" adds 15
    // for 261.
    std::string strLong = "C:\\" + std::string(237, 'd') + "\\";
    strcpy(g_szUserDir, strLong.c_str());
    CGraphData data;
    char szPath[HIS_FILE_PATH_SIZE];
    EXPECT_EQ(1, data.CreateFileName("AB01", 0, szPath, FALSE)); // 259 characters
    EXPECT_EQ(259u, strlen(szPath));
    EXPECT_EQ(0, data.CreateFileName("AB01", 15, szPath, TRUE)); // 261 characters
    memcpy(g_szUserDir, szOld, sizeof(szOld));
}

TEST_F(GraphDataFileTest, AppendWritesHeaderAndRecords)
{
    CGraphData data(GOODS_AB01, 1);
    std::vector<CPeriodRecord> bars = MakeMinuteBars(5);
    // Asking for the count of a file that does not exist gives 0 and does not set m_bFileWritten.
    // The header is counted only once there is a file.
    EXPECT_EQ(0u, data.GetFileRecordCount(GOODS_AB01, 1));
    EXPECT_EQ(0, data.m_bFileWritten);

    ASSERT_EQ(1, data.AppendToFile(bars.data(), GOODS_AB01, 1, 3));
    EXPECT_EQ(1, data.m_bFileWritten);
    EXPECT_EQ(ExpectedFile(std::vector<CPeriodRecord>(bars.begin(), bars.begin() + 3)),
              ReadWholeFileBytes(DataPath(L"1234AB01M.dat")));

    // The second append must also bring the header up to date: the length field goes from 224 to
    // 336. Comparing the whole file catches a stale header as well as misplaced records.
    ASSERT_EQ(1, data.AppendToFile(bars.data() + 3, GOODS_AB01, 1, 2));
    EXPECT_EQ(ExpectedFile(bars), ReadWholeFileBytes(DataPath(L"1234AB01M.dat")));
    // The header counts as one unit.
    EXPECT_EQ(6u, data.GetFileRecordCount(GOODS_AB01, 1));
    // Ten records are asked for and five exist. The read delivers those five, oldest first, and
    // does not fail.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), Closes(ReadBars(data, GOODS_AB01, 1, 10, -1)));

    // Other periods use other files; unknown goods and bad arguments append nothing.
    EXPECT_EQ(1, data.AppendToFile(bars.data(), GOODS_AB01, 1440, 1));
    EXPECT_TRUE(FileExists(DataPath(L"1234AB01D.dat")));
    EXPECT_EQ(0, data.AppendToFile(bars.data(), 4321, 1, 1));
    // Period 0 means ticks, and this function stores bars only, so it is refused like an unknown
    // goods or a null pointer.
    EXPECT_EQ(0, data.AppendToFile(bars.data(), GOODS_AB01, 0, 1));
    EXPECT_EQ(0, data.AppendToFile(NULL, GOODS_AB01, 1, 1));
    EXPECT_EQ(0, data.AppendToFile(bars.data(), GOODS_AB01, 1, -1));
    EXPECT_EQ(ExpectedFile(bars), ReadWholeFileBytes(DataPath(L"1234AB01M.dat")));
}

TEST_F(GraphDataFileTest, ReadWindowsByPosition)
{
    CGraphData data(GOODS_AB01, 1);
    std::vector<CPeriodRecord> bars = MakeMinuteBars(10);
    ASSERT_EQ(1, data.AppendToFile(bars.data(), GOODS_AB01, 1, 10));

    struct Case
    {
        // -1 ends the window at the newest bar. For lower values the window ends just before bar
        // 10 + nPos: -3 with a count of 2 ends before bar 7 and gives 5 and 6. At -10 nothing is
        // left, and zero or positive positions read nothing.
        int nPos;
        // A window reaching past the oldest bar is cut there and still succeeds: -3 with a count
        // of 8 delivers the seven bars 0 to 6.
        int nCount;
        std::vector<int> expected;
    } cases[] = {
        {-1, 3, {7, 8, 9}},
        {-1, 1, {9}},
        {-1, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {-1, 20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {-3, 2, {5, 6}},
        {-2, 3, {5, 6, 7}},
        {-3, 7, {0, 1, 2, 3, 4, 5, 6}},
        {-3, 8, {0, 1, 2, 3, 4, 5, 6}},
        {-9, 1, {0}},
        {-9, 5, {0}},
        {-10, 2, {}},
        {-11, 2, {}},
        {-2000000000, 5, {}},
        {-5, 0, {}},
        {-5, -3, {}},
        {0, 3, {}},
        {5, 3, {}},
    };
    for (const Case& c : cases)
    {
        int nResult = 0;
        std::vector<CPeriodRecord> read = ReadBars(data, GOODS_AB01, 1, c.nCount, c.nPos, &nResult);
        EXPECT_EQ(c.expected, Closes(read)) << c.nPos << " " << c.nCount;
        EXPECT_EQ(c.expected.empty() ? 0 : 1, nResult) << c.nPos << " " << c.nCount;
    }
    // Reads never change the file.
    EXPECT_EQ(ExpectedFile(bars), ReadWholeFileBytes(DataPath(L"1234AB01M.dat")));

    // No file, or a file of no records.
    EXPECT_TRUE(ReadBars(data, GOODS_AB01, 15, 5, -1).empty());
    // Appending zero records succeeds and still creates the file, so the next read meets an
    // existing file without records and not an absent one.
    ASSERT_EQ(1, data.AppendToFile(bars.data(), GOODS_AB01, 15, 0));
    EXPECT_TRUE(FileExists(DataPath(L"1234AB0115M.dat")));
    EXPECT_TRUE(ReadBars(data, GOODS_AB01, 15, 5, -1).empty());
}

TEST_F(GraphDataFileTest, DamagedHeadersAreDeletedOnRead)
{
    std::vector<CPeriodRecord> bars = MakeMinuteBars(10);
    struct Case
    {
        const char* pszWhat;
        // One byte of a valid ten-bar file is overwritten. The true length is 616, or 0x0268, and
        // one record less is 560, or 0x0230, so changing the low byte alone is enough for the
        // first case.
        size_t nOffset;
        // In the offset cases, 0x10 in the second byte makes 0x1038, or 4152, far past the 616
        // bytes. An offset of 60 leaves 556 bytes, which is not a whole number of 56-byte records.
        BYTE byValue;
        size_t nTruncate; // 0: keep the length
    } cases[] = {
        {"length field one record short", 4, BYTE(56 + 56 * 9), 0},
        {"wrong magic", 0, 'B', 0},
        {"data offset inside the header", 8, 40, 0},
        {"data offset beyond the file", 9, 0x10, 0},
        {"part of a record after the offset", 8, 60, 0},
        {"shorter than a header", 0, 'b', 30},
    };
    for (const Case& c : cases)
    {
        CModalRecorder recorder;
        CModalAnswerScope answerScope(&recorder);
        CGraphData data(GOODS_AB01, 1);
        std::vector<BYTE> bytes = ExpectedFile(bars);
        bytes[c.nOffset] = c.byValue;
        // The truncation case writes back the 'b' that is already there, so the short length is
        // its only damage.
        if (c.nTruncate != 0)
            bytes.resize(c.nTruncate);
        ASSERT_TRUE(WriteWholeFile(DataPath(L"1234AB01M.dat"), bytes));
        EXPECT_TRUE(ReadBars(data, GOODS_AB01, 1, 5, -1).empty()) << c.pszWhat;
        EXPECT_FALSE(FileExists(DataPath(L"1234AB01M.dat"))) << c.pszWhat;
        // A read removes a damaged file silently. Appending to one, or merging into one, shows a
        // message instead, as later tests check.
        EXPECT_TRUE(recorder.m_boxes.empty()) << c.pszWhat;
    }
}

TEST_F(GraphDataFileTest, AppendToDamagedFileReportsAndDeletes)
{
    CModalRecorder recorder;
    CModalAnswerScope answerScope(&recorder);
    CGraphData data(GOODS_AB01, 1);
    std::vector<CPeriodRecord> bars = MakeMinuteBars(4);
    std::vector<BYTE> bytes = ExpectedFile(bars);
    // Four bars make 280 bytes, and the header still says so while the file now holds 279. The
    // mismatch alone must be enough to call the file damaged.
    bytes.pop_back();
    ASSERT_TRUE(WriteWholeFile(DataPath(L"1234AB01M.dat"), bytes));

    EXPECT_EQ(0, data.AppendToFile(bars.data(), GOODS_AB01, 1, 2));
    ASSERT_EQ(1u, recorder.m_boxes.size());
    EXPECT_STREQ("文件损坏，再试一次!", recorder.m_boxes[0].m_strText);
    EXPECT_FALSE(FileExists(DataPath(L"1234AB01M.dat")));
    // The flag is set although no record was stored: this path changes the file on disk by
    // deleting it.
    EXPECT_EQ(1, data.m_bFileWritten);

    // The next append starts a new file.
    EXPECT_EQ(1, data.AppendToFile(bars.data(), GOODS_AB01, 1, 2));
    EXPECT_EQ(ExpectedFile(std::vector<CPeriodRecord>(bars.begin(), bars.begin() + 2)),
              ReadWholeFileBytes(DataPath(L"1234AB01M.dat")));
}

// A file whose write fails once, after a budget of bytes: the bytes within the
// budget reach the disk, then the write throws; later writes work again (a
// passing I/O error).
class FailingFile : public CFile
{
public:
    // The budget is static because the factory function takes no arguments and so cannot hand a
    // value to the file it creates. The instances share it, and -1 means no limit.
    static long long& Budget()
    {
        static long long s_nBudget = -1;
        return s_nBudget;
    }
    static CFile* Create() { return new FailingFile; }

    void Write(const void* lpBuf, UINT nCount) override
    {
        long long& nBudget = Budget();
        // A write that uses up the budget exactly still succeeds and leaves 0, so the next write
        // that is not empty fails without storing a byte.
        if (nBudget >= 0 && (long long)nCount > nBudget)
        {
            // The part that fits is really written, so the code under test has a torn file to
            // repair and not merely a refused write.
            CFile::Write(lpBuf, UINT(nBudget));
            // This must come before the throw, which does not return. With the limit lifted,
            // writes made while recovering from the error go through.
            nBudget = -1;
            AfxThrowFileException(CFileException::diskFull, -1, GetFilePath());
        }
        if (nBudget >= 0)
            nBudget -= nCount;
        CFile::Write(lpBuf, nCount);
    }
};

// Installs the failing files for one block. The destructor puts things back on each way out,
// including an ASSERT that returns early, so later appends get ordinary files again.
class FailingFileScope
{
public:
    // SetHisFileFactory returns the factory it replaces, which is kept here for the destructor.
    explicit FailingFileScope(long long nBudget) : m_pfnOld(CGraphData::SetHisFileFactory(&FailingFile::Create))
    {
        FailingFile::Budget() = nBudget;
    }
    ~FailingFileScope()
    {
        CGraphData::SetHisFileFactory(m_pfnOld);
        // Needed when the budget was not used up: the value is static and would otherwise limit
        // the next FailingFile.
        FailingFile::Budget() = -1;
    }

private:
    CGraphData::PFN_NEW_HIS_FILE m_pfnOld;
};

TEST_F(GraphDataFileTest, FailedAppendLeavesTheFileAsItWas)
{
    CGraphData data(GOODS_AB01, 1);
    std::vector<CPeriodRecord> bars = MakeMinuteBars(10);
    ASSERT_EQ(1, data.AppendToFile(bars.data(), GOODS_AB01, 1, 5));
    const std::vector<BYTE> before = ReadWholeFileBytes(DataPath(L"1234AB01M.dat"));

    // Writing fails part way through the records, after the records while the
    // header is written, and before anything is written.
    const long long budgets[] = {56 + 20, 5 * 56, 5 * 56 + 10, 0};
    // Five records are 280 bytes. A budget of 76 stops inside the second record, 280 lets the
    // records through but none of the header, 290 stops ten bytes into the header, and 0 stops the
    // first write.
    for (long long nBudget : budgets)
    {
        {
            // The scope ends before the checks below, so they read the file through the ordinary
            // factory.
            FailingFileScope failing(nBudget);
            EXPECT_EQ(0, data.AppendToFile(bars.data() + 5, GOODS_AB01, 1, 5)) << nBudget;
        }
        EXPECT_EQ(before, ReadWholeFileBytes(DataPath(L"1234AB01M.dat"))) << nBudget;
        // Still valid: the next read finds its records and keeps the file.
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), Closes(ReadBars(data, GOODS_AB01, 1, 10, -1))) << nBudget;
    }

    // A new file that cannot be written whole is not left behind.
    {
        // Header and five records need 336 bytes, so 100 cannot be enough. There is no earlier
        // state to go back to here, and the partial file has to be deleted.
        FailingFileScope failing(100);
        EXPECT_EQ(0, data.AppendToFile(bars.data(), GOODS_AB01, 15, 5));
    }
    EXPECT_FALSE(FileExists(DataPath(L"1234AB0115M.dat")));

    // A file that another process holds without sharing appends nothing.
    HANDLE hOther =
        CreateFileW(DataPath(L"1234AB01M.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    // The handle shares reading only, so Windows refuses to open the file for writing while it is
    // held. It is closed before the contents are compared.
    ASSERT_NE(INVALID_HANDLE_VALUE, hOther);
    EXPECT_EQ(0, data.AppendToFile(bars.data() + 5, GOODS_AB01, 1, 5));
    CloseHandle(hOther);
    EXPECT_EQ(before, ReadWholeFileBytes(DataPath(L"1234AB01M.dat")));

    // With room the same append succeeds.
    EXPECT_EQ(1, data.AppendToFile(bars.data() + 5, GOODS_AB01, 1, 5));
    EXPECT_EQ(ExpectedFile(bars), ReadWholeFileBytes(DataPath(L"1234AB01M.dat")));
}

TEST_F(GraphDataFileTest, FailedMergeKeepsTheStoredFile)
{
    CGraphData data(GOODS_AB01, 1);
    std::vector<CPeriodRecord> bars = MakeMinuteBars(10);
    ASSERT_EQ(1, data.AppendToFile(bars.data(), GOODS_AB01, 1, 10));
    const std::vector<BYTE> before = ReadWholeFileBytes(DataPath(L"1234AB01M.dat"));
    std::vector<CPeriodRecord> block = MakeMinuteBars(3, 100, BASE_TIME + 9 * 60);
    // Starting at -1 proves that the call itself sets the count to 0 on failure.
    int nOut = -1;
    {
        // The merge would give 12 records, or 56 + 12 * 56 = 728 bytes, so a budget of 300 runs
        // out part way.
        FailingFileScope failing(300);
        data.ReconstructData(NULL, &nOut, block.data(), 3, 1, GOODS_AB01);
    }
    EXPECT_EQ(0, nOut);
    EXPECT_EQ(before, ReadWholeFileBytes(DataPath(L"1234AB01M.dat")));
    // A failed merge must clean up the temporary file beside the stored one, too.
    EXPECT_FALSE(FileExists(DataPath(L"1234AB01M.dat.tmp")));
}

TEST_F(GraphDataFileTest, MergeReplacesAnEqualMinute)
{
    CGraphData data(GOODS_AB01, 1);
    std::vector<CPeriodRecord> stored = MakeMinuteBars(10);
    ASSERT_EQ(1, data.AppendToFile(stored.data(), GOODS_AB01, 1, 10));

    // The first new bar has the minute of the last stored one (other seconds).
    std::vector<CPeriodRecord> block = {MakeBar(BASE_TIME + 9 * 60 + 30, 109), MakeBar(BASE_TIME + 10 * 60, 110),
                                        MakeBar(BASE_TIME + 11 * 60, 111)};
    int nOut = -1;
    data.ReconstructData(NULL, &nOut, block.data(), 3, 1, GOODS_AB01);
    // Ten stored and three new bars share one minute, so 10 + 3 - 1 = 12 remain.
    EXPECT_EQ(12, nOut);
    // The new bar replaces the stored one whole, its time included: the file keeps the stamp 30
    // seconds into the minute and does not round it.
    std::vector<CPeriodRecord> expected(stored.begin(), stored.begin() + 9);
    expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(ExpectedFile(expected), ReadWholeFileBytes(DataPath(L"1234AB01M.dat")));

    // Interleaving: older, equal and between.
    std::vector<CPeriodRecord> block2 = {MakeBar(BASE_TIME - 120, 200), MakeBar(BASE_TIME + 2 * 60 + 59, 202),
                                         MakeBar(BASE_TIME + 5 * 60, 205)};
    data.ReconstructData(NULL, &nOut, block2.data(), 3, 1, GOODS_AB01);
    // Of these three bars, 200 is older than the rest and is inserted in front, while 202, at
    // second 59 of minute 2, and 205 replace stored bars: 12 + 3 - 2 = 13.
    EXPECT_EQ(13, nOut);
    EXPECT_EQ((std::vector<int>{200, 0, 1, 202, 3, 4, 205, 6, 7, 8, 109, 110, 111}),
              Closes(ReadBars(data, GOODS_AB01, 1, 100, -1)));
    std::vector<BYTE> file = ReadWholeFileBytes(DataPath(L"1234AB01M.dat"));
    EXPECT_EQ(56u + 13 * 56, file.size());
    // The length is 784, or 0x0310, and byte 4 holds its low part, 0x10.
    EXPECT_EQ(BYTE(56 + 13 * 56), file[4]);
    EXPECT_FALSE(FileExists(DataPath(L"1234AB01M.dat.tmp")));
}

TEST_F(GraphDataFileTest, MergeWhileAnotherProcessHoldsTheFile)
{
    CGraphData data(GOODS_AB01, 1);
    std::vector<CPeriodRecord> stored = MakeMinuteBars(4);
    ASSERT_EQ(1, data.AppendToFile(stored.data(), GOODS_AB01, 1, 4));
    const std::vector<BYTE> before = ReadWholeFileBytes(DataPath(L"1234AB01M.dat"));
    // A reader that shares reading and writing but not deleting: the file
    // cannot be replaced, and it is never rewritten in place (a crash there
    // would cut it): it stays as it was.
    HANDLE hOther = CreateFileW(DataPath(L"1234AB01M.dat").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hOther);
    // The block starts at minute 3, the last stored one, so a successful merge gives 4 + 2 - 1 = 5
    // bars, as the second attempt shows.
    std::vector<CPeriodRecord> block = MakeMinuteBars(2, 100, BASE_TIME + 3 * 60);
    int nOut = 0;
    data.ReconstructData(NULL, &nOut, block.data(), 2, 1, GOODS_AB01);
    CloseHandle(hOther);
    // The count is that of the bars stored, so it is 0 when the finished merge could not take the
    // place of the file.
    EXPECT_EQ(0, nOut);
    EXPECT_EQ(before, ReadWholeFileBytes(DataPath(L"1234AB01M.dat")));
    EXPECT_FALSE(FileExists(DataPath(L"1234AB01M.dat.tmp")));

    // Once the file is free, the next merge stores the bars.
    data.ReconstructData(NULL, &nOut, block.data(), 2, 1, GOODS_AB01);
    EXPECT_EQ(5, nOut);
    std::vector<CPeriodRecord> expected(stored.begin(), stored.begin() + 3);
    expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(ExpectedFile(expected), ReadWholeFileBytes(DataPath(L"1234AB01M.dat")));
}

TEST_F(GraphDataFileTest, MergeOfDayBarsReplacesTheSameDay)
{
    CGraphData data(GOODS_CU, 1440);
    // Midnight in Beijing is 16:00 UTC of the day before. Days counted in UTC would therefore
    // change at 8:00 local time, in the middle of a Beijing day.
    const INT32 nDay = INT32(Beijing(2004, 5, 10, 0, 0).GetTime());
    std::vector<CPeriodRecord> stored = {MakeBar(nDay, 1), MakeBar(nDay + 86400, 2), MakeBar(nDay + 2 * 86400, 3)};
    ASSERT_EQ(1, data.AppendToFile(stored.data(), GOODS_CU, 1440, 3));
    // A live day bar stamped 15:00 of the last day, and the next day.
    std::vector<CPeriodRecord> block = {MakeBar(nDay + 2 * 86400 + 15 * 3600, 30),
                                        MakeBar(nDay + 3 * 86400 + 9 * 3600, 40)};
    int nOut = 0;
    data.ReconstructData(NULL, &nOut, block.data(), 2, 1440, GOODS_CU);
    // The 15:00 bar falls on the third stored day and replaces it, and the other is a new day: 3 +
    // 2 - 1 = 4.
    EXPECT_EQ(4, nOut);
    EXPECT_EQ((std::vector<int>{1, 2, 30, 40}), Closes(ReadBars(data, GOODS_CU, 1440, 10, -1)));

    // 8:00 Beijing is 0:00 UTC: still the same Beijing day.
    std::vector<CPeriodRecord> block2 = {MakeBar(nDay + 8 * 3600, 11)};
    data.ReconstructData(NULL, &nOut, block2.data(), 1, 1440, GOODS_CU);
    EXPECT_EQ(4, nOut);
    EXPECT_EQ((std::vector<int>{11, 2, 30, 40}), Closes(ReadBars(data, GOODS_CU, 1440, 10, -1)));
}

TEST_F(GraphDataFileTest, MergeIntoDamagedOrMissingFile)
{
    CModalRecorder recorder;
    CModalAnswerScope answerScope(&recorder);
    CGraphData data(GOODS_AB01, 1);
    std::vector<CPeriodRecord> stored = MakeMinuteBars(5);
    std::vector<BYTE> bytes = ExpectedFile(stored);
    bytes[0] = 'x';
    ASSERT_TRUE(WriteWholeFile(DataPath(L"1234AB01M.dat"), bytes));

    std::vector<CPeriodRecord> block = MakeMinuteBars(2, 50, BASE_TIME + 3600);
    int nOut = 0;
    data.ReconstructData(NULL, &nOut, block.data(), 2, 1, GOODS_AB01);
    ASSERT_EQ(1u, recorder.m_boxes.size());
    EXPECT_STREQ("文件损坏!再试一次", recorder.m_boxes[0].m_strText);
    // The bars of the damaged file are not rescued. The merge reports the damage once and goes on
    // as if there were no file, so only the block's two bars are stored.
    EXPECT_EQ(2, nOut);
    EXPECT_EQ(ExpectedFile(block), ReadWholeFileBytes(DataPath(L"1234AB01M.dat")));
    EXPECT_EQ(1, data.m_bFileWritten);

    // A period of 0 does nothing.
    recorder.m_boxes.clear();
    data.ReconstructData(NULL, &nOut, stored.data(), 5, 0, GOODS_AB01);
    EXPECT_EQ(0, nOut);
    EXPECT_EQ(ExpectedFile(block), ReadWholeFileBytes(DataPath(L"1234AB01M.dat")));

    // No code, no file name: the messages before reading, nothing written.
    data.ReconstructData(NULL, &nOut, stored.data(), 5, 1, 4321);
    EXPECT_EQ(0, nOut);
    // Goods 20 has a code, but one that would leave the Data folder, so it fails a step later than
    // the unknown 4321. Period 200 below fails at the same step, lying between the minute and day
    // periods.
    data.ReconstructData(NULL, &nOut, stored.data(), 5, 1, 20);
    EXPECT_EQ(0, nOut);
    data.ReconstructData(NULL, &nOut, stored.data(), 5, 200, GOODS_AB01);
    EXPECT_EQ(0, nOut);
    // One box for each of the three calls since the list was cleared for the call with period 0,
    // which must therefore have shown none.
    ASSERT_EQ(3u, recorder.m_boxes.size());
    EXPECT_STREQ("CodeIsExist() return 0", recorder.m_boxes[0].m_strText);
    EXPECT_STREQ("CreateFileName() return 0", recorder.m_boxes[1].m_strText);
    EXPECT_STREQ("CreateFileName() return 0", recorder.m_boxes[2].m_strText);
    EXPECT_EQ(ExpectedFile(block), ReadWholeFileBytes(DataPath(L"1234AB01M.dat")));
}

TEST_F(GraphDataFileTest, StoreHistoryBlockCreatesOrMerges)
{
    CGraphData store;
    std::vector<CPeriodRecord> first = MakeMinuteBars(3);
    store.StoreHistoryBlock(first.data(), 3, 15, GOODS_CU);
    EXPECT_EQ(ExpectedFile(first), ReadWholeFileBytes(DataPath(L"7CU050115M.dat")));

    // The block starts at minute 2 and replaces the bar closing at 2. Even in a 15-minute file
    // bars are matched by their minute and not by a 15-minute slot, otherwise these would fall
    // together.
    std::vector<CPeriodRecord> second = MakeMinuteBars(3, 100, BASE_TIME + 120);
    store.StoreHistoryBlock(second.data(), 3, 15, GOODS_CU);
    EXPECT_EQ((std::vector<int>{0, 1, 100, 101, 102}), Closes(ReadBars(store, GOODS_CU, 15, 10, -1)));

    // An unknown goods stores nothing.
    store.StoreHistoryBlock(second.data(), 3, 15, 4321);
    // Five bars and one unit for the header: the call for the unknown goods changed nothing.
    EXPECT_EQ(5u + 1, store.GetFileRecordCount(GOODS_CU, 15));
}

// Blocks at the newest end are stored in place; the file is byte for byte what
// a full merge writes, whichever way the block meets the stored bars.
TEST_F(GraphDataFileTest, StoreAtTheNewestEndEqualsAFullMerge)
{
    const struct
    {
        const char* pszName;
        // The stored bars cover minutes 0 to 4. The blocks hold minutes 5 and 6, then 4 and 5 at
        // second 30, then 2 and 5, and last 7 before 6, which is out of order.
        INT32 nFirstTime;
        std::vector<int> nOffsets; // minutes after nFirstTime of the block's bars
    } cases[] = {
        {"after the newest bar", BASE_TIME + 60 * 5, {0, 1}},
        {"replacing the newest bar", BASE_TIME + 60 * 4 + 30, {0, 1}},
        {"reaching back", BASE_TIME + 60 * 2, {0, 3}},
        {"not rising", BASE_TIME + 60 * 6, {1, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        std::vector<CPeriodRecord> block;
        for (int nOffset : c.nOffsets)
            block.push_back(MakeBar(c.nFirstTime + 60 * nOffset, 500 + nOffset));
        std::vector<std::vector<BYTE>> results;
        // Way 0 stores through StoreHistoryBlock and way 1 through ReconstructData, whose file
        // serves as the reference.
        for (int nWay = 0; nWay < 2; ++nWay)
        {
            // Each way must start from the same five bars. Without this the second way would work
            // on the file that the first one left.
            DeleteFileW(DataPath(L"1234AB01M.dat").c_str());
            CGraphData store;
            const std::vector<CPeriodRecord> stored = MakeMinuteBars(5);
            ASSERT_EQ(1, store.AppendToFile(stored.data(), GOODS_AB01, 1, 5));
            int nOut = 0;
            if (nWay == 0)
                store.StoreHistoryBlock(block.data(), int(block.size()), 1, GOODS_AB01);
            else
                store.ReconstructData(NULL, &nOut, block.data(), int(block.size()), 1, GOODS_AB01);
            results.push_back(ReadWholeFileBytes(DataPath(L"1234AB01M.dat")));
        }
        EXPECT_EQ(results[1], results[0]);
        // Two empty files would also compare equal, so the size is checked separately. It also
        // keeps the copy of the length field within the bytes.
        ASSERT_GE(results[0].size(), 56u);
        DWORD dwLength = 0;
        memcpy(&dwLength, results[0].data() + 4, 4);
        EXPECT_EQ(results[0].size(), dwLength);
    }
}

TEST_F(GraphDataFileTest, RemoveInvalidRecords)
{
    std::vector<CPeriodRecord> bars = MakeMinuteBars(6);
    bars[1].m_byInvalid = 1;
    bars[3].m_time = 0;
    bars[4].m_time = -5;
    int nCount = 6;
    // Three bars go: one with its flag set, one with time 0 and one with a negative time. The
    // others move down in order to places 0, 1 and 2, and the new count comes back both as the
    // result and through nCount.
    EXPECT_EQ(3, CGraphData::RemoveInvalidRecords(bars.data(), &nCount, HIS_PERIOD_RECORD_SIZE));
    EXPECT_EQ(3, nCount);
    EXPECT_EQ(0, bars[0].m_nClose);
    EXPECT_EQ(2, bars[1].m_nClose);
    EXPECT_EQ(5, bars[2].m_nClose);

    std::vector<CTickRecord> ticks(4);
    for (int i = 0; i < 4; ++i)
    {
        ticks[size_t(i)].m_time = BASE_TIME + i;
        ticks[size_t(i)].m_nPrice = 100 + i;
    }
    ticks[0].m_byInvalid = 7;
    ticks[2].m_time = 0;
    // This overload is not given a record size, so it depends on the entry: period 0 makes it step
    // by 92-byte tick records.
    CGraphData tickEntry(GOODS_CU, 0);
    nCount = 4;
    EXPECT_EQ(2, tickEntry.RemoveInvalidRecords(ticks.data(), &nCount));
    EXPECT_EQ(101, ticks[0].m_nPrice);
    EXPECT_EQ(103, ticks[1].m_nPrice);

    nCount = 0;
    EXPECT_EQ(0, CGraphData::RemoveInvalidRecords(bars.data(), &nCount, HIS_PERIOD_RECORD_SIZE));
    nCount = 3;
    EXPECT_EQ(0, CGraphData::RemoveInvalidRecords(NULL, &nCount, HIS_PERIOD_RECORD_SIZE));
}

TEST_F(GraphDataFileTest, FilesPastSixteenBitCounts)
{
    // A 16-bit count would turn 70000 into 70000 - 65536 = 4464, so a truncation anywhere in
    // counting, reading or merging shows up below.
    const int nRecords = 70000;
    CGraphData data(GOODS_CU, 1);
    std::vector<CPeriodRecord> bars = MakeMinuteBars(nRecords);
    ASSERT_EQ(1, data.AppendToFile(bars.data(), GOODS_CU, 1, nRecords));
    EXPECT_EQ(UINT(nRecords + 1), data.GetFileRecordCount(GOODS_CU, 1));

    std::vector<CPeriodRecord> newest = ReadBars(data, GOODS_CU, 1, 100, -1);
    ASSERT_EQ(100u, newest.size());
    EXPECT_EQ(nRecords - 100, newest.front().m_nClose);
    EXPECT_EQ(nRecords - 1, newest.back().m_nClose);

    std::vector<CPeriodRecord> all = ReadBars(data, GOODS_CU, 1, nRecords + 5, -1);
    ASSERT_EQ(size_t(nRecords), all.size());
    EXPECT_EQ(nRecords - 1, all.back().m_nClose);

    // Positions beyond 65,535 back from the newest.
    std::vector<CPeriodRecord> old = ReadBars(data, GOODS_CU, 1, 3, -(nRecords - 10));
    EXPECT_EQ((std::vector<int>{7, 8, 9}), Closes(old));

    std::vector<CPeriodRecord> block = MakeMinuteBars(2, 1000000, BASE_TIME + 60 * (nRecords - 1));
    int nOut = 0;
    data.ReconstructData(NULL, &nOut, block.data(), 2, 1, GOODS_CU);
    // The first block bar has the minute of the last stored one and replaces it, and the second is
    // new: 70000 + 2 - 1.
    EXPECT_EQ(nRecords + 1, nOut);
    std::vector<BYTE> file = ReadWholeFileBytes(DataPath(L"7CU0501M.dat"));
    ASSERT_EQ(size_t(56 + 56 * (nRecords + 1)), file.size());
    // The length field is put together from its bytes, lowest first. The file is 3,920,112 bytes
    // long, so three of the four bytes matter.
    EXPECT_EQ(ULONG(file.size()), ULONG(file[4]) | ULONG(file[5]) << 8 | ULONG(file[6]) << 16 | ULONG(file[7]) << 24);
    EXPECT_EQ((std::vector<int>{nRecords - 2, 1000000, 1000001}), Closes(ReadBars(data, GOODS_CU, 1, 3, -1)));
}

TEST_F(GraphDataFileTest, FreshLoadDeletesFilesOfEarlierSessions)
{
    std::vector<CPeriodRecord> bars = MakeMinuteBars(3);
    {
        // The writer is an entry for period 5 but writes the period 1 file. What protects the file
        // is that this entry wrote it, not that the periods match.
        CGraphData writer(GOODS_AB01, 5);
        ASSERT_EQ(1, writer.AppendToFile(bars.data(), GOODS_AB01, 1, 3));
        // The entry that wrote the file keeps it.
        EXPECT_FALSE(writer.DeleteFileForFreshLoad(GOODS_AB01, 1));
        EXPECT_TRUE(FileExists(DataPath(L"1234AB01M.dat")));
    }
    const BOOL bOld = g_bLocalBuffData;
    // With the flag set, even an entry that did not write the file leaves it alone. The old value
    // is put back at the end because the flag is global.
    g_bLocalBuffData = TRUE;
    CGraphData kept(GOODS_AB01, 3);
    EXPECT_FALSE(kept.DeleteFileForFreshLoad(GOODS_AB01, 1));
    EXPECT_TRUE(FileExists(DataPath(L"1234AB01M.dat")));
    g_bLocalBuffData = FALSE;
    CGraphData fresh(GOODS_AB01, 3);
    // The result tells whether a file was deleted, so it is FALSE when there was none.
    EXPECT_FALSE(fresh.DeleteFileForFreshLoad(GOODS_AB01, 15)); // no such file
    EXPECT_TRUE(fresh.DeleteFileForFreshLoad(GOODS_AB01, 1));
    EXPECT_FALSE(FileExists(DataPath(L"1234AB01M.dat")));
    g_bLocalBuffData = bOld;
}

TEST_F(GraphDataFileTest, AFileTheUserDownloadedOutlivesFreshLoadsOfTheSession)
{
    std::vector<CPeriodRecord> bars = MakeMinuteBars(3);
    const BOOL bOld = g_bLocalBuffData;
    g_bLocalBuffData = FALSE;
    CGraphData writer;
    ASSERT_EQ(1, writer.AppendToFile(bars.data(), GOODS_AB01, 1440, 3));
    ASSERT_EQ(1, writer.AppendToFile(bars.data(), GOODS_AB01, 1, 3));
    // Noted under another spelling of the same path: the day file is kept,
    // the minute file of the same goods is not.
    CString strDay = Gf_GetUserFilePath("Data\\1234AB01D.dat");
    // Windows ignores case in file names, so the noted path has to match the day file in spite of
    // the capitals.
    strDay.MakeUpper();
    // The note is made on the class and not on an entry, so it also binds the entry created
    // afterwards, which did not write the file.
    CGraphData::NoteDownloadedFile(strDay);
    CGraphData fresh(GOODS_AB01, 1440);
    EXPECT_FALSE(fresh.DeleteFileForFreshLoad(GOODS_AB01, 1440));
    EXPECT_TRUE(FileExists(DataPath(L"1234AB01D.dat")));
    EXPECT_TRUE(fresh.DeleteFileForFreshLoad(GOODS_AB01, 1));
    EXPECT_FALSE(FileExists(DataPath(L"1234AB01M.dat")));
    g_bLocalBuffData = bOld;
}

TEST_F(GraphDataFileTest, TickFileOfATickEntry)
{
    std::vector<CTickRecord> ticks(600);
    for (int i = 0; i < 600; ++i)
    {
        ticks[size_t(i)].m_time = BASE_TIME + i;
        ticks[size_t(i)].m_nPrice = 1000 + i;
    }
    {
        // The tick file is written when the entry is destroyed. The entry is declared after the
        // mode scope and so goes first, while the mode is still online. Swapping the two lines
        // would break this.
        AppModeScope online(APPMODE_ONLINE);
        CGraphData entry(GOODS_CU, 0);
        // The entry starts with room for fewer than 600 records, so it must grow before the copy.
        ASSERT_TRUE(entry.EnsureCapacity(600));
        memcpy(entry.m_pRecords, ticks.data(), 600 * sizeof(CTickRecord));
        entry.m_wCount = 600;
    }
    std::vector<BYTE> file = ReadWholeFileBytes(DataPath(L"7CU0501T.dat"));
    // A tick file is the bare records without a header: 600 * 92 = 55,200 bytes.
    ASSERT_EQ(600u * 92, file.size());
    EXPECT_EQ(0, memcmp(file.data(), ticks.data(), file.size()));

    // Offline, or with no ticks held, the file stays as it is.
    {
        AppModeScope offline(APPMODE_OFFLINE);
        CGraphData entry(GOODS_CU, 0);
        // The count makes the entry look as if it held ticks. If it were written offline, the file
        // would shrink to 3 * 92 = 276 bytes.
        entry.m_wCount = 3;
    }
    {
        AppModeScope online(APPMODE_ONLINE);
        CGraphData entry(GOODS_CU, 0);
        // This entry holds records but is for bars, and only a tick entry writes its file when
        // destroyed. The check for the M file below covers it.
        CGraphData bars(GOODS_CU, 1);
        bars.m_wCount = 3;
    }
    EXPECT_EQ(file, ReadWholeFileBytes(DataPath(L"7CU0501T.dat")));
    EXPECT_FALSE(FileExists(DataPath(L"7CU0501M.dat")));

    // Read back, the buffer growing beyond its first 500 records.
    AppModeScope offline(APPMODE_OFFLINE);
    CGraphData entry(GOODS_CU, 0);
    EXPECT_EQ(GRAPHDATA_INITIAL_CAPACITY, entry.m_wCapacity);
    EXPECT_EQ(600, entry.ReadTickFile());
    EXPECT_EQ(600, entry.m_wCount);
    EXPECT_GE(entry.m_wCapacity, 600);
    EXPECT_EQ(0, memcmp(entry.m_pRecords, ticks.data(), 600 * sizeof(CTickRecord)));

    // A missing tick file is created empty.
    CGraphData other(9, 0);
    // The name checked below is the goods id 9 followed by its code 600000. Reading creates the
    // file but reports no records.
    EXPECT_EQ(0, other.ReadTickFile());
    EXPECT_TRUE(FileExists(DataPath(L"9600000T.dat")));
}

TEST_F(GraphDataFileTest, EntryStateAndLastRecord)
{
    CGraphData entry(GOODS_CU, 5);
    EXPECT_EQ(0, entry.m_nRefCount);
    EXPECT_EQ(GOODS_CU, entry.m_wGoodsId);
    EXPECT_EQ(5, entry.m_nPeriod);
    EXPECT_EQ(-1, entry.m_nPos);
    EXPECT_EQ(GRAPHDATA_INITIAL_CAPACITY, entry.m_wCapacity);
    EXPECT_EQ(56, entry.GetRecordSize());

    // Neither 0 nor 1, so the check below proves that the call sets it.
    int bNewBar = -1;
    ASSERT_EQ(entry.m_pLastRecord, entry.GetLastRecord(&bNewBar, GOODS_CU, 5));
    EXPECT_EQ(0, bNewBar);
    // Byte 52 of the last record holds the flags. The untouched bit is what announces a new bar;
    // with the merge bit alone, as set next, the bar counts as already begun.
    entry.m_pLastRecord[52] = PERIOD_FLAG_UNTOUCHED | PERIOD_FLAG_MERGE;
    entry.GetLastRecord(&bNewBar, GOODS_CU, 5);
    EXPECT_EQ(1, bNewBar);
    entry.m_pLastRecord[52] = PERIOD_FLAG_MERGE;
    entry.GetLastRecord(&bNewBar, GOODS_CU, 5);
    EXPECT_EQ(0, bNewBar);

    CGraphData ticks(GOODS_CU, 0);
    EXPECT_EQ(92, ticks.GetRecordSize());
    ticks.GetLastRecord(&bNewBar, GOODS_CU, 0);
    // A tick entry reports a new record although no flag was set in it.
    EXPECT_EQ(1, bNewBar);

    entry.m_wCount = 7;
    entry.m_nPos = -4;
    entry.m_bValid = 1;
    // Reset empties the entry and moves it back to the newest end, the position -1 it had when
    // created.
    entry.Reset();
    EXPECT_EQ(0, entry.m_wCount);
    EXPECT_EQ(-1, entry.m_nPos);
    EXPECT_EQ(0, entry.m_bValid);

    CGraphData temporary;
    // An entry made without arguments has no goods. FileNames passes the same value when no goods
    // asks for the file.
    EXPECT_EQ(0xFFFF, temporary.m_wGoodsId);
}
}
