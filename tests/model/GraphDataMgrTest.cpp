// The history data manager: the 49-slot entry table, reference counts shared by
// two users of one key, the table full and freed again, invalidating the
// entries of a goods from a period on, live updates handed to the entries, and
// the data operations forwarded to the request path (a recording fake here).
#include "GraphDataMgr.h"
#include "GraphData.h"
#include "GraphDataRequestPath.h"
#include "GraphDataCacheService.h"
#include "HistoryTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace historytest;

namespace
{
// Records every forwarded call as a line of text and answers with the entry's
// buffer.
class RecordingPath : public IHisDataRequestPath
{
public:
    // Installing in the initialiser keeps the path that was set before, and the destructor puts it
    // back. Fakes alive at the same time must therefore end in reverse order.
    RecordingPath() : m_pOld(Gf_SetHisDataRequestPath(this)) {}
    ~RecordingPath() override { Gf_SetHisDataRequestPath(m_pOld); }

    void* GetData(CGraphData* pEntry, int* pnPos, int* pnCount, WORD wGoodsId, int nPeriod, CWnd* pWnd) override
    {
        // The text is built before *pnCount is overwritten, so the log shows the count asked for
        // while the caller gets 3 back. The other two fetches answer 2 and 4, which tells a test
        // which one ran.
        m_calls.push_back("GetData " + Key(pEntry) + " pos " + std::to_string(*pnPos) + " count " +
                          std::to_string(*pnCount) + " goods " + std::to_string(wGoodsId) + " period " +
                          std::to_string(nPeriod) + (pWnd != NULL ? " window" : " no window"));
        *pnCount = 3;
        return pEntry->m_pRecords;
    }
    void* GetTimeRangeData(CGraphData* pEntry, WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo,
                           int* pnCount) override
    {
        // Goods, period and the incoming count are left out of this text; only the entry's own key
        // and the two times in seconds are recorded.
        m_calls.push_back("GetTimeRangeData " + Key(pEntry) + " " + std::to_string(timeFrom.GetTime()) + "-" +
                          std::to_string(timeTo.GetTime()));
        *pnCount = 2;
        return pEntry->m_pRecords;
    }
    void* GetTimeRangeDataEx(CGraphData* pEntry, WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo, int* pnCount,
                             CWnd* pWnd) override
    {
        m_calls.push_back("GetTimeRangeDataEx " + Key(pEntry) + " count " + std::to_string(*pnCount));
        *pnCount = 4;
        return pEntry->m_pRecords;
    }
    int OnHisDataReply(CGraphData* pEntry, const BYTE* pReply, int nLength) override
    {
        m_calls.push_back("OnHisDataReply " + Key(pEntry));
        return 1;
    }
    void OnRealTimeData(CGraphData* pEntry, int nPacketClass, int nRecordType) override
    {
        m_calls.push_back("OnRealTimeData " + Key(pEntry) + " " + std::to_string(nPacketClass) + "/" +
                          std::to_string(nRecordType));
    }

    static std::string Key(const CGraphData* pEntry)
    {
        // The key comes from the entry and not from the call's arguments, for example "7:1440", so
        // the log shows which entry the manager picked.
        return std::to_string(pEntry->m_wGoodsId) + ":" + std::to_string(pEntry->m_nPeriod);
    }

    std::vector<std::string> m_calls;

private:
    IHisDataRequestPath* m_pOld;
};

class GraphDataMgrTest : public ::testing::Test
{
protected:
    // Each test gets its own ModelScope. TearDown ends it after the test body's locals, such as
    // the manager, are gone.
    void SetUp() override { m_pScope.reset(new ModelScope); }
    void TearDown() override { m_pScope.reset(); }
    std::unique_ptr<ModelScope> m_pScope;
};

TEST_F(GraphDataMgrTest, ListKeepsEntriesWithoutGaps)
{
    CGraphDataList list;
    // The unique_ptrs own the entries and the table only points at them, so RemoveAt and RemoveAll
    // must not delete what they take out.
    std::vector<std::unique_ptr<CGraphData>> entries;
    // One entry more than the table holds: the spare is refused while the table is full and taken
    // once a slot is free.
    for (int i = 0; i < GRAPHDATA_MAX_ENTRIES + 1; ++i)
        entries.emplace_back(new CGraphData(WORD(i), 1));
    for (int i = 0; i < GRAPHDATA_MAX_ENTRIES; ++i)
        ASSERT_EQ(1, list.Add(entries[size_t(i)].get()));
    EXPECT_EQ(0, list.Add(entries.back().get()));
    EXPECT_EQ(49, list.GetCount());
    EXPECT_EQ(NULL, list.GetAt(-1));
    EXPECT_EQ(NULL, list.GetAt(49));
    EXPECT_EQ(entries[48].get(), list.GetAt(48));

    EXPECT_EQ(0, list.RemoveAt(49));
    EXPECT_EQ(0, list.RemoveAt(-1));
    // Taking out slot 10 moves the later entries down by one: entry 11 lands in slot 10, entry 48
    // in slot 47, and slot 48 becomes free for the spare.
    EXPECT_EQ(1, list.RemoveAt(10));
    EXPECT_EQ(48, list.GetCount());
    EXPECT_EQ(entries[11].get(), list.GetAt(10));
    EXPECT_EQ(entries[48].get(), list.GetAt(47));
    EXPECT_EQ(NULL, list.GetAt(48));
    EXPECT_EQ(1, list.Add(entries.back().get()));
    EXPECT_EQ(entries.back().get(), list.GetAt(48));

    // A second table does not disturb the first.
    {
        // Would fail if the slots or the count were shared between table objects.
        CGraphDataList other;
        EXPECT_EQ(0, other.GetCount());
        other.Add(entries[0].get());
    }
    EXPECT_EQ(49, list.GetCount());

    list.RemoveAll();
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(NULL, list.GetAt(0));
}

TEST_F(GraphDataMgrTest, TwoUsersShareOneEntry)
{
    CGraphDataMgr manager;
    CGraphData* pFirst = manager.AddData(7, 5);
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(1, pFirst->m_nRefCount);
    CGraphData* pSecond = manager.AddData(7, 5);
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_EQ(2, pFirst->m_nRefCount);
    EXPECT_EQ(1, manager.GetList().GetCount());
    // A record count set by hand, to show below that the first release leaves the entry's contents
    // alone.
    pFirst->m_wCount = 3;

    // The count of users goes from 2 to 1, so the entry stays at the same address; the second
    // release brings it to 0 and takes the entry out of the table.
    manager.ReleaseData(7, 5, 0);
    ASSERT_EQ(pFirst, manager.FindData(7, 5));
    EXPECT_EQ(1, pFirst->m_nRefCount);
    EXPECT_EQ(3, manager.GetDataCount(7, 5));

    manager.ReleaseData(7, 5, 0);
    EXPECT_EQ(nullptr, manager.FindData(7, 5));
    EXPECT_EQ(-1, manager.FindIndex(7, 5));
    EXPECT_EQ(0, manager.GetList().GetCount());

    // Releasing what is not there changes nothing.
    manager.AddData(8, 1);
    manager.ReleaseData(7, 5, 0);
    // Goods 8 is held, but with period 1. Both halves of the key must match before a reference is
    // dropped.
    manager.ReleaseData(8, 5, 0);
    EXPECT_EQ(1, manager.GetList().GetCount());
    EXPECT_EQ(0, manager.GetDataCount(9, 1));
    EXPECT_EQ(-1, manager.GetDataPos(9, 1));
    // The fresh entry 8:1 also reports -1, so this value alone does not tell a missing key from a
    // new entry.
    EXPECT_EQ(-1, manager.GetDataPos(8, 1));
}

TEST_F(GraphDataMgrTest, FullTableRefusesTheFiftiethKey)
{
    RecordingPath path;
    CGraphDataMgr manager;
    // Fills the table with goods 100 to 148, one reference each, which leaves goods 7 without a
    // slot.
    for (int i = 0; i < GRAPHDATA_MAX_ENTRIES; ++i)
        ASSERT_NE(nullptr, manager.AddData(WORD(100 + i), 1440));
    EXPECT_EQ(nullptr, manager.AddData(7, 1));
    EXPECT_EQ(49, manager.GetList().GetCount());
    // An existing key still gets its reference.
    EXPECT_NE(nullptr, manager.AddData(100, 1440));

    int nPos = -1;
    int nCount = 100;
    // The data calls try to add an unknown key themselves. With no slot left they return null, set
    // the count to 0 and do not reach the request path; nCount goes back to 100 each time so that
    // the 0 must come from the call under test.
    EXPECT_EQ(nullptr, manager.GetData(&nPos, &nCount, 7, 1, NULL));
    EXPECT_EQ(0, nCount);
    nCount = 100;
    EXPECT_EQ(nullptr, manager.GetTimeRangeData(7, 1, CTime(1), CTime(2), &nCount));
    EXPECT_EQ(0, nCount);
    nCount = 100;
    EXPECT_EQ(nullptr, manager.GetTimeRangeDataEx(7, 1, CTime(1), CTime(2), &nCount, NULL));
    EXPECT_EQ(0, nCount);
    int bNewBar = -1;
    EXPECT_EQ(nullptr, manager.GetLastRecord(&bNewBar, 7, 1, 0));
    EXPECT_EQ(0, bNewBar);
    manager.MergeRealTimeData(10, 1, 7, -1);
    manager.InvalidateGoods(7, 0);
    EXPECT_TRUE(path.m_calls.empty());
    EXPECT_EQ(49, manager.GetList().GetCount());

    // After one entry goes the new key is taken.
    manager.ReleaseData(101, 1440, 0);
    // Goods 101 had a single reference, so one release frees its slot. Goods 100 would have
    // stayed, having been added twice.
    EXPECT_EQ(48, manager.GetList().GetCount());
    CGraphData* pNew = manager.AddData(7, 1);
    ASSERT_NE(nullptr, pNew);
    // The gap left in slot 1 was closed by moving the others down, so the new key goes to the end,
    // slot 48.
    EXPECT_EQ(48, manager.FindIndex(7, 1));
}

TEST_F(GraphDataMgrTest, DataOperationsAddAndForward)
{
    RecordingPath path;
    CGraphDataMgr manager;
    int nPos = -1;
    int nCount = 100;
    // A made-up address is enough, because the fake only compares the window with NULL.
    CWnd* pWnd = reinterpret_cast<CWnd*>(0x1000);
    void* pRecords = manager.GetData(&nPos, &nCount, 7, 5, pWnd);
    CGraphData* pEntry = manager.FindData(7, 5);
    ASSERT_NE(nullptr, pEntry);
    EXPECT_EQ(pEntry->m_pRecords, pRecords);
    EXPECT_EQ(3, nCount);
    // GetData created the entry and gave it one reference. Later data calls find it and leave the
    // count alone, unlike AddData, which adds a reference each time.
    EXPECT_EQ(1, pEntry->m_nRefCount);

    // The same key goes to the same entry without another reference.
    nCount = 50;
    manager.GetData(&nPos, &nCount, 7, 5, NULL);
    EXPECT_EQ(1, pEntry->m_nRefCount);
    nCount = 9;
    EXPECT_EQ(pEntry->m_pRecords, manager.GetTimeRangeDataEx(7, 5, CTime(10), CTime(20), &nCount, NULL));
    EXPECT_EQ(4, nCount);
    EXPECT_NE(nullptr, manager.GetTimeRangeData(8, 1440, CTime(10), CTime(20), &nCount));
    EXPECT_EQ(2, nCount);
    int bNewBar = -1;
    EXPECT_EQ(manager.FindData(9, 0)->m_pLastRecord, manager.GetLastRecord(&bNewBar, 9, 0, 0));
    EXPECT_EQ(1, bNewBar);

    // GetLastRecord has no line here: it adds the entry 9:0 and answers from it without using the
    // request path.
    const std::vector<std::string> expected = {
        "GetData 7:5 pos -1 count 100 goods 7 period 5 window",
        "GetData 7:5 pos -1 count 50 goods 7 period 5 no window",
        "GetTimeRangeDataEx 7:5 count 9",
        "GetTimeRangeData 8:1440 10-20",
    };
    EXPECT_EQ(expected, path.m_calls);
    // The entries are 7:5, 8:1440 and 9:0, each added by the first data call for its key.
    EXPECT_EQ(3, manager.GetList().GetCount());
    EXPECT_EQ(1, manager.FindData(8, 1440)->m_nRefCount);
}

TEST_F(GraphDataMgrTest, WithoutARequestPathNothingIsAnswered)
{
    CGraphDataMgr manager;
    int nPos = -1;
    int nCount = 100;
    EXPECT_EQ(nullptr, manager.GetData(&nPos, &nCount, 7, 5, NULL));
    EXPECT_EQ(0, nCount);
    // The entry added for the request stays in the table although nothing was answered.
    EXPECT_NE(nullptr, manager.FindData(7, 5));
}

TEST_F(GraphDataMgrTest, InvalidateGoodsFromAPeriodOn)
{
    CGraphDataMgr manager;
    // The periods lie on both sides of 1440 and include it, to show that the limit itself is reset
    // too.
    const int periods[] = {0, 1, 5, 1440, 7200, 28800};
    for (int nPeriod : periods)
        manager.AddData(7, nPeriod);
    manager.AddData(8, 1440);
    for (int i = 0; i < manager.GetList().GetCount(); ++i)
    {
        CGraphData* pEntry = manager.GetList().GetAt(i);
        // None of these values is what a reset leaves (0, -1 and 0), so a skipped entry and a
        // reset one can be told apart.
        pEntry->m_wCount = 5;
        pEntry->m_nPos = -3;
        pEntry->m_bValid = 1;
    }
    manager.InvalidateGoods(7, 1440);
    for (int i = 0; i < manager.GetList().GetCount(); ++i)
    {
        CGraphData* pEntry = manager.GetList().GetAt(i);
        // For goods 7 this selects 1440, 7200 and 28800. Entry 8:1440 has a matching period but
        // other goods, and must keep its values.
        const bool bReset = pEntry->m_wGoodsId == 7 && pEntry->m_nPeriod >= 1440;
        EXPECT_EQ(bReset ? 0 : 5, pEntry->m_wCount) << RecordingPath::Key(pEntry);
        EXPECT_EQ(bReset ? -1 : -3, pEntry->m_nPos) << RecordingPath::Key(pEntry);
        EXPECT_EQ(bReset ? 0 : 1, pEntry->m_bValid) << RecordingPath::Key(pEntry);
    }
    EXPECT_EQ(0, manager.GetDataCount(7, 7200));
    EXPECT_EQ(5, manager.GetDataCount(7, 5));
    EXPECT_EQ(-3, manager.GetDataPos(8, 1440));
}

TEST_F(GraphDataMgrTest, LiveUpdatesReachTheEntriesOfTheGoods)
{
    RecordingPath path;
    CGraphDataMgr manager;
    manager.AddData(7, 1440);
    manager.AddData(8, 1);
    manager.AddData(7, 0);
    manager.AddData(7, 5);

    // Period -1 addresses every entry of the goods. The calls come in table order, which is the
    // order of adding and not of period.
    manager.MergeRealTimeData(10, 3, 7, -1);
    EXPECT_EQ(
        (std::vector<std::string>{"OnRealTimeData 7:1440 10/3", "OnRealTimeData 7:0 10/3", "OnRealTimeData 7:5 10/3"}),
        path.m_calls);
    path.m_calls.clear();
    manager.MergeRealTimeData(10, 4, 8, 1);
    // Goods 8 has no entry for period 5 and goods 9 has none at all. Neither call forwards
    // anything or adds an entry, so the table still holds 4.
    manager.MergeRealTimeData(10, 4, 8, 5);
    manager.MergeRealTimeData(10, 4, 9, -1);
    EXPECT_EQ((std::vector<std::string>{"OnRealTimeData 8:1 10/4"}), path.m_calls);
    EXPECT_EQ(4, manager.GetList().GetCount());
}

TEST_F(GraphDataMgrTest, DestructionDeletesEveryEntry)
{
    AppModeScope online(APPMODE_ONLINE);
    {
        // The inner block ends the manager before the file is read. Entry 7:0 still has two
        // references then, so destruction does not wait for releases.
        CGraphDataMgr manager;
        CGraphData* pTicks = manager.AddData(7, 0);
        manager.AddData(7, 0);
        manager.AddData(8, 1);
        CTickRecord tick;
        tick.m_time = 1084325400;
        tick.m_nPrice = 4321;
        memcpy(pTicks->m_pRecords, &tick, sizeof(tick));
        pTicks->m_wCount = 1;
    }
    // The tick entry wrote its file on the way out.
    std::vector<BYTE> file = ReadWholeFileBytes(m_pScope->WidePathOf(L"Data\\7CU0501T.dat"));
    ASSERT_EQ(92u, file.size());
    // The price follows the four bytes of the time, low byte first: 4321 is 0x10E1, stored as E1
    // 10.
    EXPECT_EQ(4321, int(file[4]) | int(file[5]) << 8);
}

TEST_F(GraphDataMgrTest, CacheServiceOfTheGoodsManager)
{
    RecordingPath path;
    // The service is made before there is a manager and works once GpGraphDataMgr is set, so it
    // looks the pointer up at each call.
    CGraphDataCacheService service;
    WORD wCount = 40;
    int nPos = -1;
    EXPECT_FALSE(service.AddData(7, 1440)); // no cache yet
    EXPECT_EQ(nullptr, service.GetData(&nPos, &wCount, 7, 1440, NULL));
    EXPECT_EQ(0, wCount);

    CGraphDataMgr manager;
    // The manager is a local object, so the old pointer has to be back in place before the test
    // ends.
    CGraphDataMgr* pOld = GpGraphDataMgr;
    GpGraphDataMgr = &manager;
    EXPECT_TRUE(service.AddData(7, 1440));
    EXPECT_EQ(1, manager.FindData(7, 1440)->m_nRefCount);
    wCount = 40;
    const CPeriodRecord* pBars = service.GetData(&nPos, &wCount, 7, 1440, NULL);
    EXPECT_EQ(reinterpret_cast<const CPeriodRecord*>(manager.FindData(7, 1440)->m_pRecords), pBars);
    // The service counts in a WORD and the manager in an int; 40 goes in and the fake's 3 comes
    // back through the conversion.
    EXPECT_EQ(3, wCount);
    EXPECT_EQ((std::vector<std::string>{"GetData 7:1440 pos -1 count 40 goods 7 period 1440 no window"}), path.m_calls);
    wCount = 40;
    // Period 0 entries hold tick records, which cannot be handed out as CPeriodRecord, so the
    // service answers null and count 0.
    EXPECT_EQ(nullptr, service.GetData(&nPos, &wCount, 7, 0, NULL));
    EXPECT_EQ(0, wCount);
    // GetData added no reference, so this one release undoes AddData and removes the entry.
    service.ReleaseData(7, 1440);
    EXPECT_EQ(nullptr, manager.FindData(7, 1440));
    GpGraphDataMgr = pOld;
}
}
