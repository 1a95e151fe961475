// The analysis-line store: keys and kinds, entries that come and go, who frees
// which block, AnalysisLine.ana byte for byte, damaged files, a failed save, and
// the store reached through the application's hooks.
#include "AnalysisMgr.h"
#include "Archive.h"
#include "Exception.h"
#include "FuzzSupport.h"
#include "Graph.h"
#include "GuardPage.h"
#include "MemFile.h"
#include "Mutation.h"
#include "NeighbourServices.h"
#include "ToolsServices.h"
#include "UserDirScope.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
typedef std::vector<BYTE> Bytes;

// The blocks of the allocation pair while a test runs: each block made, each
// freed, and every free of a block that is not live (a second free).
struct BlockLedger
{
    // Maps each live block to the size asked for, which lets a test check how large a block the
    // store allocated.
    std::map<void*, size_t> live;
    int nMade = 0;
    int nFreed = 0;
    int nBadFrees = 0;
};
// The allocator hooks are plain functions without a context argument, so they find the running
// test's ledger through this pointer. It is set before the hooks are installed and cleared after
// they are removed.
BlockLedger* s_pLedger = nullptr;

void* CountingAlloc(size_t nBytes)
{
    // The block is zero-filled, so bytes that a test does not set are 0 rather than random.
    void* p = calloc(1, nBytes);
    s_pLedger->live[p] = nBytes;
    s_pLedger->nMade++;
    return p;
}

void CountingFree(void* p)
{
    // A block that is not in the map is counted and left alone. Passing it to free would corrupt
    // the heap and could end the program before the test reports the mistake.
    auto it = s_pLedger->live.find(p);
    if (it == s_pLedger->live.end())
    {
        s_pLedger->nBadFrees++;
        return; // not ours to free twice
    }
    s_pLedger->live.erase(it);
    s_pLedger->nFreed++;
    free(p);
}

class AnalysisMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_userDir.IsValid());
        s_pLedger = &m_ledger;
        const ANALYSIS_BLOCK_ALLOCATOR counting = {CountingAlloc, CountingFree};
        Gf_SetAnalysisBlockAllocator(&counting);
    }
    void TearDown() override
    {
        // Stores that are locals of a test body are destroyed before this runs, so their frees
        // still pass through the ledger.
        Gf_SetAnalysisBlockAllocator(nullptr);
        s_pLedger = nullptr;
    }

    // A line as the chart pane hands it over: a record and a block of nPoints points.
    struct Line
    {
        AnalysisLineRecord* pRecord;
        AnalysisPoint* pPoints;
    };
    // Fills the points and the record with values that can be told apart. MakeLine(12.5f, 3) gives
    // block values 12.5, 13.5, 14.5 at positions 1000 to 1002, and record values 12.5, 13.0, 13.5
    // at positions -1 to -3. Both blocks belong to the caller until a store accepts them.
    static Line MakeLine(float fValue, int nPoints = 2)
    {
        Line line;
        line.pRecord = (AnalysisLineRecord*)Gf_AllocAnalysisBlock(sizeof(AnalysisLineRecord));
        line.pPoints = (AnalysisPoint*)Gf_AllocAnalysisBlock(sizeof(AnalysisPoint) * nPoints);
        for (int i = 0; i < nPoints; i++)
        {
            line.pPoints[i].m_fValue = fValue + i;
            line.pPoints[i].m_nPosition = 1000 + i;
        }
        for (int i = 0; i < 3; i++)
        {
            line.pRecord->m_ptScreen[i].x = 10 * i;
            line.pRecord->m_ptScreen[i].y = 20 * i;
            line.pRecord->m_points[i].m_fValue = fValue + 0.5f * i;
            line.pRecord->m_points[i].m_nPosition = -1 - i;
        }
        return line;
    }
    // For lines a store has refused. After an accepted add or set the store owns both blocks, and
    // calling this would free them twice.
    static void FreeLine(const Line& line)
    {
        Gf_FreeAnalysisBlock(line.pRecord);
        Gf_FreeAnalysisBlock(line.pPoints);
    }
    // The map's key type is a plain void pointer, hence the cast; the block itself is not touched.
    bool IsLive(const void* p) const { return m_ledger.live.count(const_cast<void*>(p)) != 0; }

    std::wstring FilePath() const { return m_userDir.WidePathOf(L"Data\\System\\AnalysisLine.ana"); }
    std::wstring BackupPath() const { return m_userDir.WidePathOf(L"Data\\System\\AnalysisLine.ana.bak"); }

    testsupport::UserDirScope m_userDir{L"analysis"};
    BlockLedger m_ledger;
};

// ---- File images built by hand -------------------------------------------------------------

void PutU32(Bytes& bytes, DWORD dw)
{
    // Low byte first: 0x000705A0 becomes A0 05 07 00.
    for (int i = 0; i < 4; i++)
        bytes.push_back(BYTE(dw >> (8 * i)));
}

// One stored line: a point block, the flag and a record, each byte telling where it is.
void PutLine(Bytes& bytes, BYTE bySeed, WORD wFlag)
{
    // A line takes 16 + 2 + 72 = 90 bytes. The record starts at three times the seed, cut to a
    // byte, so seed 0x10 gives a point block from 0x10 and a record from 0x30 to 0x77. A shifted
    // or swapped block therefore shows up in a comparison.
    for (int i = 0; i < 16; i++)
        bytes.push_back(BYTE(bySeed + i));
    bytes.push_back(BYTE(wFlag));
    bytes.push_back(BYTE(wFlag >> 8));
    for (int i = 0; i < 72; i++)
        bytes.push_back(BYTE(bySeed * 3 + i));
}

// An entry: the key, then per list index the given lines (seeds).
void PutEntry(Bytes& bytes, DWORD dwKey, const std::vector<std::vector<BYTE>>& lists)
{
    PutU32(bytes, dwKey);
    for (int nList = 0; nList < ANALYSIS_LIST_COUNT; nList++)
    {
        // Lists that are not given are written with a count of 0, since the format has a count for
        // each list. An entry without lines thus takes 4 + 7 * 4 = 32 bytes, a size the tests
        // below rely on.
        const std::vector<BYTE> seeds = nList < (int)lists.size() ? lists[nList] : std::vector<BYTE>();
        PutU32(bytes, (DWORD)seeds.size());
        for (BYTE bySeed : seeds)
            PutLine(bytes, bySeed, WORD(bySeed % 2));
    }
}

// Two trend lines and one golden section of goods 7 at the day period.
Bytes TwoTrendLinesAndAGoldenSection()
{
    Bytes bytes;
    PutU32(bytes, 1);
    // 1440 is 0x5A0, so the key is 0x000705A0. The seeds are even, which makes all three flags 0,
    // and the image is 4 + 32 + 3 * 90 = 306 bytes long.
    PutEntry(bytes, (7u << 16) | 1440u, {{0x10, 0x20}, {}, {}, {0x30}});
    return bytes;
}

// Reads bytes through the store's own reader; false when it stopped at a fault.
bool LoadBytes(CAnalysisMgr& store, const BYTE* pBytes, size_t nBytes)
{
    // The memory file works directly on the caller's bytes, without a copy, so a read past their
    // end touches whatever lies behind the buffer. The cast is needed for the constructor; the
    // archive is opened for loading.
    CMemFile file(const_cast<BYTE*>(pBytes), (UINT)nBytes);
    try
    {
        CArchive ar(&file, CArchive::load, 4096);
        store.Serialize(ar);
        ar.Close();
        return true;
    }
    catch (CException* e)
    {
        // MFC exceptions are thrown as pointers, and the catcher has to release them through
        // Delete.
        e->Delete();
        return false;
    }
}

// The three arrays of a list run in parallel: index i of each belongs to the same line. The size
// is returned after checking that they have equal lengths.
int ListSize(CAnalysisObject* pObject, int nList)
{
    CPtrArray* pPoints = nullptr;
    CWordArray* pFlags = nullptr;
    CPtrArray* pRecords = nullptr;
    EXPECT_TRUE(pObject->GetLineArrays(&pPoints, &pFlags, &pRecords));
    EXPECT_EQ(pPoints[nList].GetSize(), pRecords[nList].GetSize());
    EXPECT_EQ(pPoints[nList].GetSize(), pFlags[nList].GetSize());
    return (int)pRecords[nList].GetSize();
}
} // namespace

// ---- Keys and kinds --------------------------------------------------------------------------

TEST_F(AnalysisMgrTest, KeysJoinGoodsAndTheLowHalfOfThePeriod)
{
    struct Case
    {
        WORD wGoodsId;
        int nPeriod;
        BOOL bValid;
        DWORD dwKey;
    };
    // The goods id fills the upper 16 bits and the low 16 bits of the period the lower ones. 65541
    // is 0x10005, so it loses its upper half and becomes 5. Goods 0 is valid, while goods 0xFFFF
    // and periods below 1 are refused.
    const Case cases[] = {
        {7, 1440, TRUE, 0x000705A0u},
        {7, 65536 + 5, TRUE, 0x00070005u}, // shares the key of period 5
        {7, 5, TRUE, 0x00070005u},
        {0, 1, TRUE, 0x00000001u},
        {0xFFFE, 28800, TRUE, 0xFFFE7080u},
        {7, 0, FALSE, 0},
        {7, -1, FALSE, 0},
        {0xFFFF, 1440, FALSE, 0},
    };
    for (const Case& c : cases)
    {
        // A value that none of the cases expects, so a key that was not written cannot pass the
        // comparison.
        DWORD dwKey = 0xDEADBEEF;
        EXPECT_EQ(c.bValid, CAnalysisMgr::MakeKey(c.wGoodsId, c.nPeriod, &dwKey)) << c.wGoodsId << "/" << c.nPeriod;
        if (c.bValid)
        {
            EXPECT_EQ(c.dwKey, dwKey) << c.wGoodsId << "/" << c.nPeriod;
        }
    }

    // The store answers the same: a line of period 65,541 is found at period 5,
    // and invalid keys store nothing.
    CAnalysisMgr store;
    const Line line = MakeLine(1.0f);
    ASSERT_TRUE(store.AddLine(7, 65536 + 5, line.pRecord, line.pPoints, 1));
    CAnalysisObject* pObject = nullptr;
    EXPECT_TRUE(store.Lookup(7, 5, &pObject));
    for (int nPeriod : {0, -1})
    {
        const Line refused = MakeLine(2.0f);
        EXPECT_FALSE(store.AddLine(7, nPeriod, refused.pRecord, refused.pPoints, 1));
        EXPECT_FALSE(store.Lookup(7, nPeriod, &pObject));
        // A refused line still belongs to the caller, so the test has to free it.
        FreeLine(refused);
    }
    const Line refused = MakeLine(3.0f);
    EXPECT_FALSE(store.AddLine(0xFFFF, 1440, refused.pRecord, refused.pPoints, 1));
    FreeLine(refused);
    // The accepted line made one entry, and the refused adds left no empty ones behind.
    EXPECT_EQ(1, store.GetEntryCount());
}

TEST_F(AnalysisMgrTest, KindsGoToTheListOfTheirHighestBit)
{
    struct Case
    {
        int nKind;
        int nList; // -1: refused
    };
    // 3 is 2 + 1, so bit 1 decides and the line goes to list 1; 63 goes to list 5 through its bit
    // 32. Kinds below 1 or above 64 are refused, so 65 does not fall into list 6 although bit 64
    // is set.
    const Case cases[] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {8, 3}, {16, 4}, {32, 5}, {63, 5}, {64, 6},
                          {0, -1}, {65, -1}, {-1, -1}, {128, -1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.nList, CAnalysisObject::KindToList(c.nKind)) << c.nKind;
        // A new object for each case keeps the counts at 0 or 1. Its destructor frees an accepted
        // line, which the ledger checks at the end of the test confirm.
        CAnalysisObject object;
        const Line line = MakeLine(1.0f);
        EXPECT_EQ(c.nList >= 0, object.AddLine(line.pRecord, line.pPoints, c.nKind) != FALSE) << c.nKind;
        for (int nList = 0; nList < ANALYSIS_LIST_COUNT; nList++)
            EXPECT_EQ(nList == c.nList ? 1 : 0, ListSize(&object, nList)) << c.nKind << " list " << nList;
        EXPECT_EQ(c.nList >= 0 ? 1 : 0, object.GetLineCount());
        if (c.nList < 0)
            FreeLine(line); // refused: still the caller's
    }
    // The chart base's mapping agrees for every accepted kind.
    EXPECT_EQ(0, Gf_BitFlagToIndex(1));
    EXPECT_EQ(1, Gf_BitFlagToIndex(3));
    EXPECT_EQ(6, Gf_BitFlagToIndex(64));
    // The two mappings differ for kinds out of range: this one answers 0 for 65, which is also the
    // index of kind 1, whereas KindToList answers -1.
    EXPECT_EQ(0, Gf_BitFlagToIndex(65));
    EXPECT_EQ(0, m_ledger.nBadFrees);
    EXPECT_TRUE(m_ledger.live.empty());
}

// ---- Entries ---------------------------------------------------------------------------------

TEST_F(AnalysisMgrTest, TheLastRemovedLineDropsTheEntryAndRemoveLinesKeepsIt)
{
    CAnalysisMgr store;
    for (float f : {1.0f, 2.0f})
    {
        const Line line = MakeLine(f);
        ASSERT_TRUE(store.AddLine(9, 1, line.pRecord, line.pPoints, 1));
    }
    CAnalysisObject* pObject = nullptr;
    // None of these four refusals may change the entry; both lines are still there for the
    // removals that follow.
    EXPECT_FALSE(store.RemoveLine(9, 1, 1, 2));  // no line 2
    EXPECT_FALSE(store.RemoveLine(9, 1, 1, -1)); // nor -1
    EXPECT_FALSE(store.RemoveLine(9, 1, 2, 0));  // no parallel lines
    EXPECT_FALSE(store.RemoveLine(9, 15, 1, 0)); // no entry
    EXPECT_TRUE(store.RemoveLine(9, 1, 1, 0));
    ASSERT_TRUE(store.Lookup(9, 1, &pObject));
    EXPECT_EQ(1, pObject->GetLineCount());
    // The line left is the second one.
    CPtrArray* pRecords = nullptr;
    // Arrays that are not wanted can be passed as null.
    pObject->GetLineArrays(nullptr, nullptr, &pRecords);
    EXPECT_FLOAT_EQ(2.0f, ((AnalysisLineRecord*)pRecords[0][0])->m_points[0].m_fValue);
    // The line that was at index 1 has moved down to index 0. Removing it leaves no line of any
    // kind, so the entry goes as well.
    EXPECT_TRUE(store.RemoveLine(9, 1, 1, 0));
    EXPECT_FALSE(store.Lookup(9, 1, &pObject));
    EXPECT_EQ(0, store.GetEntryCount());

    // RemoveLines empties the kind and leaves the entry.
    const Line golden = MakeLine(5.0f, 3);
    ASSERT_TRUE(store.AddLine(9, 1, golden.pRecord, golden.pPoints, 8));
    EXPECT_FALSE(store.RemoveLines(9, 1, 1)); // the kind has none
    EXPECT_TRUE(store.RemoveLines(9, 1, 8));
    ASSERT_TRUE(store.Lookup(9, 1, &pObject));
    EXPECT_EQ(0, pObject->GetLineCount());
    // An empty kind counts as nothing removed, even though the entry itself exists.
    EXPECT_FALSE(store.RemoveLines(9, 1, 8));
    EXPECT_FALSE(store.RemoveLines(9, 2, 8));     // no entry
    EXPECT_FALSE(store.RemoveLines(0xFFFF, 1, 8)); // invalid key
}

TEST_F(AnalysisMgrTest, EveryBlockIsFreedOnceAndRefusedBlocksStayTheCallers)
{
    {
        // The inner scope ends the store's life before the ledger is checked, so the blocks freed
        // by its destructor are counted too.
        CAnalysisMgr store;
        const Line a = MakeLine(1.0f), b = MakeLine(2.0f), c = MakeLine(3.0f, 3);
        ASSERT_TRUE(store.AddLine(3, 1440, a.pRecord, a.pPoints, 1));
        ASSERT_TRUE(store.AddLine(3, 1440, b.pRecord, b.pPoints, 1));
        ASSERT_TRUE(store.AddLine(3, 1440, c.pRecord, c.pPoints, 2));

        // SetLine frees the old blocks of the line and takes the new ones.
        const Line replacement = MakeLine(4.0f);
        // Index 1 of kind 1 is line b. Line a at index 0 stays as it is and is removed further
        // down.
        ASSERT_TRUE(store.SetLine(3, 1440, replacement.pRecord, replacement.pPoints, 1, 1));
        EXPECT_FALSE(IsLive(b.pRecord));
        EXPECT_FALSE(IsLive(b.pPoints));

        // Refused: bad index, empty kind, bad kind, missing entry, invalid key.
        struct Refusal
        {
            WORD wGoodsId;
            int nPeriod;
            int nKind;
            int nIndex;
        };
        // Index 2 is one past the two lines of kind 1. Kind 4 is valid but has no lines here, and
        // goods 3 has no entry at period 60.
        const Refusal refusals[] = {{3, 1440, 1, 2}, {3, 1440, 1, -1}, {3, 1440, 4, 0}, {3, 1440, 0, 0},
                                    {3, 1440, 65, 0}, {3, 60, 1, 0}, {3, 0, 1, 0}, {0xFFFF, 1440, 1, 0}};
        for (const Refusal& r : refusals)
        {
            const Line refused = MakeLine(9.0f);
            EXPECT_FALSE(store.SetLine(r.wGoodsId, r.nPeriod, refused.pRecord, refused.pPoints, r.nKind, r.nIndex));
            // Checked before the free: had the store released a refused block, FreeLine would turn
            // that into a second free.
            EXPECT_TRUE(IsLive(refused.pRecord) && IsLive(refused.pPoints)) << r.nKind << "/" << r.nIndex;
            FreeLine(refused);
        }
        for (int nKind : {0, 65, -3})
        {
            const Line refused = MakeLine(9.0f);
            EXPECT_FALSE(store.AddLine(5, 1440, refused.pRecord, refused.pPoints, nKind));
            EXPECT_TRUE(IsLive(refused.pRecord) && IsLive(refused.pPoints));
            FreeLine(refused);
        }
        // A null result pointer is allowed and merely asks whether the entry exists.
        EXPECT_FALSE(store.Lookup(5, 1440, nullptr)); // the refused add made no entry

        // RemoveLine and RemoveLines free what they remove.
        ASSERT_TRUE(store.RemoveLine(3, 1440, 1, 0));
        EXPECT_FALSE(IsLive(a.pRecord));
        EXPECT_FALSE(IsLive(a.pPoints));
        ASSERT_TRUE(store.RemoveLines(3, 1440, 2));
        EXPECT_FALSE(IsLive(c.pRecord));
        EXPECT_FALSE(IsLive(c.pPoints));
        // The replacement was at index 1 of kind 1 and must survive the removal of its neighbour
        // and of the other kind.
        EXPECT_TRUE(IsLive(replacement.pRecord));

        // The exit frees the rest.
        const Line d = MakeLine(6.0f);
        ASSERT_TRUE(store.AddLine(4, 5, d.pRecord, d.pPoints, 64));
    }
    EXPECT_TRUE(m_ledger.live.empty());
    // Refused lines went back through the same pair of functions, so both totals cover them as
    // well.
    EXPECT_EQ(m_ledger.nMade, m_ledger.nFreed);
    EXPECT_EQ(0, m_ledger.nBadFrees);
}

// ---- The file ------------------------------------------------------------------------------

TEST_F(AnalysisMgrTest, AHandBuiltFileLoadsAndSavesBackByteForByte)
{
    const Bytes image = TwoTrendLinesAndAGoldenSection();
    ASSERT_TRUE(testsupport::WriteWholeFile(FilePath(), image));
    {
        // The constructor reads the file and the destructor writes it, so the comparison after
        // this scope covers a full round trip.
        CAnalysisMgr store;
        EXPECT_FALSE(store.IsLoadDamaged());
        CAnalysisObject* pObject = nullptr;
        ASSERT_TRUE(store.Lookup(7, 1440, &pObject));
        EXPECT_EQ(2, ListSize(pObject, 0));
        EXPECT_EQ(1, ListSize(pObject, 3));
        EXPECT_EQ(3, pObject->GetLineCount());
        CPtrArray* pPoints = nullptr;
        CWordArray* pFlags = nullptr;
        CPtrArray* pRecords = nullptr;
        pObject->GetLineArrays(&pPoints, &pFlags, &pRecords);
        // Order, blocks and flags as in the file; loaded point blocks hold one point.
        const BYTE seeds[] = {0x10, 0x20};
        for (int i = 0; i < 2; i++)
        {
            EXPECT_EQ(seeds[i], ((const BYTE*)pPoints[0][i])[0]);
            // The last of the record's 72 bytes: for seed 0x10 it is 0x30 + 71 = 0x77. Matching it
            // shows that the whole record was read and that nothing slipped.
            EXPECT_EQ(BYTE(seeds[i] * 3 + 71), ((const BYTE*)pRecords[0][i])[71]);
            EXPECT_EQ(WORD(seeds[i] % 2), pFlags[0][i]);
            // The ledger knows the size of each allocation, so this shows that a loaded block has
            // room for exactly one point, whatever the size of the block first added.
            EXPECT_EQ(sizeof(AnalysisPoint), m_ledger.live[pPoints[0][i]]);
            EXPECT_EQ(sizeof(AnalysisLineRecord), m_ledger.live[pRecords[0][i]]);
        }
        EXPECT_EQ(0x30, ((const BYTE*)pPoints[3][0])[0]);
    }
    EXPECT_EQ(image, testsupport::ReadWholeFileBytes(FilePath()));
    // Starts as true, so the check below passes only if the read really reports the file as
    // missing.
    bool bBackup = true;
    testsupport::ReadWholeFileBytes(BackupPath(), &bBackup);
    EXPECT_FALSE(bBackup); // a sound file needs none
    EXPECT_TRUE(m_ledger.live.empty());
}

TEST_F(AnalysisMgrTest, OnlyTheFirstPointOfABlockIsWrittenAndALineComesBackAfterARestart)
{
    {
        CAnalysisMgr store;
        const Line line = MakeLine(12.5f, 3); // the chart pane's block of three points
        ASSERT_TRUE(store.AddLine(2, 15, line.pRecord, line.pPoints, 8));
    }
    const Bytes file = testsupport::ReadWholeFileBytes(FilePath());
    // count, key, seven counts, one line of 16 + 2 + 72 bytes.
    ASSERT_EQ(4u + 4u + 7u * 4u + 90u, file.size());
    CAnalysisMgr store;
    CAnalysisObject* pObject = nullptr;
    ASSERT_TRUE(store.Lookup(2, 15, &pObject));
    CPtrArray* pPoints = nullptr;
    CWordArray* pFlags = nullptr;
    CPtrArray* pRecords = nullptr;
    pObject->GetLineArrays(&pPoints, &pFlags, &pRecords);
    ASSERT_EQ(1, pPoints[3].GetSize());
    EXPECT_FLOAT_EQ(12.5f, ((AnalysisPoint*)pPoints[3][0])->m_fValue);
    EXPECT_EQ(1000, ((AnalysisPoint*)pPoints[3][0])->m_nPosition);
    // Lines added through AddLine are stored with flag 1.
    EXPECT_EQ(1, pFlags[3][0]);
    // The record is written in full, unlike the point block: its third point is 12.5 + 2 * 0.5 =
    // 13.5.
    EXPECT_FLOAT_EQ(13.5f, ((AnalysisLineRecord*)pRecords[3][0])->m_points[2].m_fValue);
    EXPECT_EQ(20, ((AnalysisLineRecord*)pRecords[3][0])->m_ptScreen[1].y);
}

TEST_F(AnalysisMgrTest, CountsThatTheFileCannotHoldMakeNoBigTable)
{
    {
        // Count 0: an empty store of ten buckets.
        Bytes image;
        PutU32(image, 0);
        ASSERT_TRUE(testsupport::WriteWholeFile(FilePath(), image));
        CAnalysisMgr store;
        EXPECT_EQ(0, store.GetEntryCount());
        EXPECT_EQ(10u, store.GetHashTableSize());
        EXPECT_FALSE(store.IsLoadDamaged());
    }
    {
        // Count 0xFFFFFFFF in 40 bytes: one whole entry, then the data ends.
        Bytes image;
        PutU32(image, 0xFFFFFFFFu);
        PutEntry(image, (1u << 16) | 1u, {});
        // The count and the empty entry take 4 + 32 = 36 bytes, so the padding leaves just 4 bytes
        // of a second entry.
        image.resize(40, 0);
        ASSERT_TRUE(testsupport::WriteWholeFile(FilePath(), image));
        CAnalysisMgr store;
        // The table must be sized by what the file can hold, not by the count it claims.
        EXPECT_LE(store.GetHashTableSize(), 10u);
        EXPECT_EQ(1, store.GetEntryCount());
        EXPECT_TRUE(store.IsLoadDamaged());
    }
    {
        // A line count beyond the bytes left stops the reading; the entry before stays.
        Bytes image;
        PutU32(image, 2);
        PutEntry(image, (1u << 16) | 1u, {{0x40}});
        PutU32(image, (2u << 16) | 1u);
        // The second entry claims 0x7FFFFFFF lines and the file ends right after the count. That
        // entry must not be stored half read, so the lookup of goods 2 fails.
        PutU32(image, 0x7FFFFFFFu);
        ASSERT_TRUE(testsupport::WriteWholeFile(FilePath(), image));
        CAnalysisMgr store;
        EXPECT_EQ(1, store.GetEntryCount());
        EXPECT_TRUE(store.Lookup(1, 1, nullptr));
        EXPECT_FALSE(store.Lookup(2, 1, nullptr));
    }
    EXPECT_TRUE(m_ledger.live.empty());
}

TEST_F(AnalysisMgrTest, EveryCutLengthKeepsTheEarlierEntriesAndTheDamagedFile)
{
    Bytes image;
    PutU32(image, 2);
    PutEntry(image, (1u << 16) | 1440u, {{}, {0x22}});
    // Taken between the two entries: 4 + 32 + 90 = 126. A cut at 126 or later keeps the first
    // entry; a shorter one loses both. The full image is 158 bytes long.
    const size_t nFirstEnd = image.size();
    PutEntry(image, (2u << 16) | 1440u, {});
    for (size_t nCut = 0; nCut < image.size(); nCut++)
    {
        // Each cut is damaged, including the empty file at length 0 and the cut at 126, where the
        // count still promises two entries.
        const Bytes cut(image.begin(), image.begin() + nCut);
        ASSERT_TRUE(testsupport::WriteWholeFile(FilePath(), cut));
        ::DeleteFileW(BackupPath().c_str());
        {
            CAnalysisMgr store;
            EXPECT_TRUE(store.IsLoadDamaged()) << nCut;
            EXPECT_EQ(nCut >= nFirstEnd ? 1 : 0, store.GetEntryCount()) << nCut;
            EXPECT_EQ(nCut >= nFirstEnd, store.Lookup(1, 1440, nullptr) != FALSE) << nCut;
        }
        // The destructor has written the file by now, so the damaged bytes have to be found in the
        // backup.
        EXPECT_EQ(cut, testsupport::ReadWholeFileBytes(BackupPath())) << nCut;
        // What was read is written back whole.
        Bytes expected;
        PutU32(expected, nCut >= nFirstEnd ? 1 : 0);
        if (nCut >= nFirstEnd)
            expected.insert(expected.end(), image.begin() + 4, image.begin() + nFirstEnd);
        EXPECT_EQ(expected, testsupport::ReadWholeFileBytes(FilePath())) << nCut;
    }
    EXPECT_TRUE(m_ledger.live.empty());
    EXPECT_EQ(0, m_ledger.nBadFrees);
}

TEST_F(AnalysisMgrTest, AFailedSaveKeepsTheOldFile)
{
    const Bytes image = TwoTrendLinesAndAGoldenSection();
    ASSERT_TRUE(testsupport::WriteWholeFile(FilePath(), image));
    // The work file's place is taken by a folder: the new file cannot be written.
    const std::wstring strWork = FilePath() + L".tmp";
    ASSERT_TRUE(::CreateDirectoryW(strWork.c_str(), NULL));
    {
        CAnalysisMgr store;
        const Line line = MakeLine(1.0f);
        // Makes the store differ from the file, so a save that got through would change the bytes
        // compared below.
        ASSERT_TRUE(store.AddLine(8, 1, line.pRecord, line.pPoints, 1));
        EXPECT_FALSE(store.Save());
    }
    // The destructor has run as well, and it must not have harmed the old file either.
    EXPECT_EQ(image, testsupport::ReadWholeFileBytes(FilePath()));
    ::RemoveDirectoryW(strWork.c_str());
    EXPECT_TRUE(m_ledger.live.empty());
}

TEST_F(AnalysisMgrTest, AFileThatCannotBeOpenedIsKeptAsBackup)
{
    const Bytes image = TwoTrendLinesAndAGoldenSection();
    ASSERT_TRUE(testsupport::WriteWholeFile(FilePath(), image));
    // The handle shares reading alone, so an open that asks for exclusive access fails while it is
    // held.
    HANDLE hLock = ::CreateFileW(FilePath().c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hLock);
    // Made with new so that the lock can be released between the constructor, which has to fail to
    // open the file, and the delete at the end.
    CAnalysisMgr* pStore = new CAnalysisMgr; // the exclusive open fails
    ::CloseHandle(hLock);
    EXPECT_TRUE(pStore->IsLoadDamaged());
    // An empty store does not mean an empty file here. Without the backup, the lines in the file
    // could be lost when this store is saved.
    EXPECT_EQ(0, pStore->GetEntryCount());
    delete pStore;
    EXPECT_EQ(image, testsupport::ReadWholeFileBytes(BackupPath()));
}

TEST_F(AnalysisMgrTest, MutatedFilesNeverReadPastTheirEndNorLeakABlock)
{
    Bytes image;
    PutU32(image, 3);
    PutEntry(image, (1u << 16) | 1u, {{0x01, 0x02}, {}, {0x03}});
    PutEntry(image, (2u << 16) | 5u, {{}, {}, {}, {0x04}});
    PutEntry(image, (3u << 16) | 1440u, {{}, {}, {}, {}, {}, {}, {0x05}});
    fuzzsupport::CFaultReport report;
    // The generator is made once from a seed, and the rounds draw from it in turn, so each round
    // depends on the ones before it.
    mutation::Random random(fuzzsupport::FirstSeed(60105));
    Bytes empty;
    PutU32(empty, 0);
    // One store serves all rounds, so each load also has to replace what an earlier one left
    // behind.
    CAnalysisMgr store; // no file: starts empty
    for (int nRound = 0; nRound < 400; nRound++)
    {
        // Each round starts from the sound image again, so damage does not add up from round to
        // round.
        mutation::Bytes file(image.begin(), image.end());
        std::string strWhat;
        mutation::MutateFile(random, file, strWhat);
        char szRound[200];
        snprintf(szRound, sizeof(szRound), "round %d: %s", nRound, strWhat.c_str());
        fuzzsupport::CFaultReport::Set(szRound);
        // The extra byte keeps the request above zero when the mutation leaves an empty file.
        CGuardedBuffer guard(file.size() + 1);
        ASSERT_TRUE(guard.IsGuarded());
        const BYTE* pPlaced = guard.Place(file.data(), file.size());
        ASSERT_NE(nullptr, pPlaced);
        // The result is ignored because a mutated file may load or stop at a fault. What counts is
        // the bounds and the ledger checked below.
        LoadBytes(store, pPlaced, file.size());
        // An entry takes at least 32 bytes, so the unmutated 550 bytes could hold at most 17
        // entries and the table may have at most 27 buckets.
        EXPECT_LE(store.GetEntryCount(), (int)(file.size() / 32)) << szRound;
        EXPECT_LE(store.GetHashTableSize(), 10u + file.size() / 32) << szRound;
        // Reading an empty store drops every block read before.
        ASSERT_TRUE(LoadBytes(store, empty.data(), empty.size()));
        // Since the store is now empty, a block still live here was lost by this round's load.
        // Stopping at once keeps the message on the right round.
        ASSERT_TRUE(m_ledger.live.empty()) << szRound;
        ASSERT_EQ(0, m_ledger.nBadFrees) << szRound;
    }
}

// ---- Through the application's hooks ------------------------------------------------------

TEST_F(AnalysisMgrTest, TheStartAndExitHooksMakeLoadSaveAndDeleteTheStore)
{
    // The table of services is global, so it is saved here and put back at the end for later
    // tests. Clearing it shows that the entries checked below come from the install call.
    const NEIGHBOUR_SERVICES saved = g_NeighbourServices;
    g_NeighbourServices = NEIGHBOUR_SERVICES{};
    ASSERT_TRUE(testsupport::WriteWholeFile(FilePath(), TwoTrendLinesAndAGoldenSection()));
    Gf_InstallToolsServices();
    ASSERT_NE(nullptr, g_NeighbourServices.pfnCreateAnalysisStore);
    ASSERT_NE(nullptr, g_NeighbourServices.pfnDeleteAnalysisStore);

    // Before the store exists the entries store nothing and refuse the blocks.
    const Line early = MakeLine(1.0f);
    EXPECT_FALSE(g_NeighbourServices.pfnAddAnalysisLine(7, 1440, early.pRecord, early.pPoints, 1));
    FreeLine(early);

    // Start step 12: the store is made and its file read.
    g_NeighbourServices.pfnCreateAnalysisStore();
    ASSERT_NE(nullptr, GpAnalysisMgr);
    CPtrArray* pPoints = nullptr;
    CWordArray* pFlags = nullptr;
    CPtrArray* pRecords = nullptr;
    ASSERT_TRUE(g_NeighbourServices.pfnLookupAnalysisLines(7, 1440, &pPoints, &pFlags, &pRecords));
    EXPECT_EQ(2, pRecords[0].GetSize());
    EXPECT_EQ(1, pRecords[3].GetSize());

    // The line tools' entries.
    const Line added = MakeLine(42.0f, 2);
    ASSERT_TRUE(g_NeighbourServices.pfnAddAnalysisLine(11, 60, added.pRecord, added.pPoints, 4));
    ASSERT_TRUE(g_NeighbourServices.pfnLookupAnalysisLines(11, 60, &pPoints, &pFlags, &pRecords));
    ASSERT_EQ(1, pRecords[2].GetSize());
    // The same address comes back, so the store keeps the caller's block instead of copying it.
    EXPECT_EQ(added.pRecord, pRecords[2][0]);
    const Line replaced = MakeLine(43.0f, 2);
    // Index 1 does not exist, so the call is refused and the blocks stay with the test, which is
    // why the next call can pass the same line again.
    EXPECT_FALSE(g_NeighbourServices.pfnSetAnalysisLine(11, 60, replaced.pRecord, replaced.pPoints, 4, 1));
    ASSERT_TRUE(g_NeighbourServices.pfnSetAnalysisLine(11, 60, replaced.pRecord, replaced.pPoints, 4, 0));
    EXPECT_FALSE(g_NeighbourServices.pfnRemoveAnalysisLines(11, 60, 1));
    // Kind 8 is the golden section in list 3. The two trend lines remain, so the entry survives,
    // and the second removal fails for want of a line.
    EXPECT_TRUE(g_NeighbourServices.pfnRemoveAnalysisLine(7, 1440, 8, 0));
    EXPECT_FALSE(g_NeighbourServices.pfnRemoveAnalysisLine(7, 1440, 8, 0));
    EXPECT_TRUE(g_NeighbourServices.pfnRemoveAnalysisLines(7, 1440, 1));
    EXPECT_FALSE(g_NeighbourServices.pfnLookupAnalysisLines(12, 60, &pPoints, &pFlags, &pRecords));

    // The exit's last step writes the file and deletes the store.
    g_NeighbourServices.pfnDeleteAnalysisStore();
    // The global must be cleared along with the store, or later calls through the hooks would use
    // a deleted object.
    EXPECT_EQ(nullptr, GpAnalysisMgr);
    EXPECT_TRUE(m_ledger.live.empty());

    CAnalysisMgr reread;
    CAnalysisObject* pObject = nullptr;
    ASSERT_TRUE(reread.Lookup(11, 60, &pObject));
    // The array pointers from before belonged to the deleted store, so they are fetched again from
    // the new one.
    pObject->GetLineArrays(&pPoints, &pFlags, &pRecords);
    ASSERT_EQ(1, pRecords[2].GetSize());
    // Shows that the replacement was saved: the line added first had the value 42.
    EXPECT_FLOAT_EQ(43.0f, ((AnalysisPoint*)pPoints[2][0])->m_fValue);
    // The emptied entry of goods 7 was kept by RemoveLines and saved without lines.
    ASSERT_TRUE(reread.Lookup(7, 1440, &pObject));
    EXPECT_EQ(0, pObject->GetLineCount());

    g_NeighbourServices = saved;
}
