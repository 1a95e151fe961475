// The exchange manager: the table and its index by code, lookups of known and
// unknown codes, session times, exchanges added at run time and a table that
// cannot grow.
#include "ExchangeManager.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>

using namespace modeltest;

namespace
{
// Builds a record whose session times are derived from its code, so a wrong record shows up by its
// numbers: code 3 gets 803, 1103, 1303 and 1503. The times are markers, not real trading hours.
CExchangeItem MakeExchange(BYTE byCode, const char* pszName, BYTE byKind, BYTE byFutures)
{
    CExchangeItem item;
    item.m_byCode = byCode;
    // Pads the rest of the field with zeros. A name that fills the whole field would get no
    // terminator, so longer names are set by hand in SampleTable.
    strncpy(item.m_szName, pszName, sizeof(item.m_szName));
    item.m_byKind = byKind;
    item.m_byFutures = byFutures;
    item.m_wOpen1 = 800 + byCode;
    item.m_wClose1 = 1100 + byCode;
    item.m_wOpen2 = 1300 + byCode;
    item.m_wClose2 = 1500 + byCode;
    return item;
}

// Six records, deliberately not sorted by code. The order matters: code 64 must stay at position
// 3, where KindAndSessionSetters reads it directly from the table.
std::vector<CExchangeItem> SampleTable()
{
    std::vector<CExchangeItem> items;
    items.push_back(MakeExchange(0, "上海", 1, 0));
    items.push_back(MakeExchange(3, "SHFE", 2, 'F'));
    items.push_back(MakeExchange(63, "LAST", 3, 'F'));   // the highest valid code
    items.push_back(MakeExchange(64, "BEYOND", 4, 'F')); // kept, never indexed
    items.push_back(MakeExchange(200, "FAR", 5, 0));
    CExchangeItem full = MakeExchange(7, "", 6, 0);
    // Fills all 11 bytes of the name field, so a reader that trusts the terminator would run on
    // into the next member.
    memcpy(full.m_szName, "ABCDEFGHIJK", 11); // no terminating zero
    items.push_back(full);
    return items;
}
}

TEST(ExchangeManager, EmptyManagerKnowsNothing)
{
    CJXExchangeManager manager;
    // A non-null junk pointer, to show that an empty manager overwrites the output with NULL
    // instead of leaving it untouched.
    CExchangeItem* pItems = reinterpret_cast<CExchangeItem*>(1);
    EXPECT_EQ(0, manager.GetExchanges(&pItems));
    EXPECT_EQ(NULL, pItems);
    // Both ends of the indexed range, a code inside it, the first code beyond it and the largest
    // BYTE.
    for (int nCode : {0, 3, 63, 64, 255})
    {
        EXPECT_EQ(NULL, manager.GetExchange(BYTE(nCode)));
        // Starts with text in it, so the empty string checked below must have been written by the
        // failed lookup.
        char szName[11] = "x";
        EXPECT_EQ(0, manager.GetExchangeName(BYTE(nCode), szName));
        EXPECT_STREQ("", szName);
        EXPECT_FALSE(manager.IsFutures(BYTE(nCode)));
        EXPECT_EQ(0xFF, manager.GetExchangeKind(BYTE(nCode)));
        EXPECT_EQ(0, manager.SetExchangeKind(BYTE(nCode), 1));
        WORD w = 0;
        EXPECT_EQ(0, manager.GetTradeTime(BYTE(nCode), &w, &w, &w, &w));
    }
    EXPECT_TRUE(CJXExchangeManager().IsKindOf(RUNTIME_CLASS(CJXExchangeManager)));
    EXPECT_TRUE(CJXExchangeManager().IsSerializable());
}

TEST(ExchangeManager, TableAndLookups)
{
    std::vector<CExchangeItem> table = SampleTable();
    CJXExchangeManager manager;
    ASSERT_TRUE(manager.SetExchanges(table.data(), int(table.size())));

    CExchangeItem* pItems = NULL;
    EXPECT_EQ(6, manager.GetExchanges(&pItems));
    ASSERT_NE(nullptr, pItems);
    EXPECT_NE(table.data(), pItems); // a copy of its own
    // Whole records are compared in order, so codes 64 and 200 must be in the copy as well,
    // although no lookup by code finds them.
    EXPECT_EQ(0, memcmp(table.data(), pItems, sizeof(CExchangeItem) * table.size()));

    struct Case
    {
        int nCode;
        bool bKnown;
        const char* pszName;
        BOOL bFutures;
        BYTE byKind;
    };
    // Codes 64 and 200 are in the table, yet they must answer exactly as code 1 does, which is
    // absent: empty name, no futures and kind 0xFF.
    const Case cases[] = {
        {0, true, "上海", FALSE, 1},       {3, true, "SHFE", TRUE, 2},    {63, true, "LAST", TRUE, 3},
        {7, true, "ABCDEFGHIJ", FALSE, 6}, // 10 characters of a name without its zero
        {64, false, "", FALSE, 0xFF},      {200, false, "", FALSE, 0xFF}, {1, false, "", FALSE, 0xFF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nCode);
        BYTE byCode = BYTE(c.nCode);
        CExchangeItem* pItem = manager.GetExchange(byCode);
        EXPECT_EQ(c.bKnown, pItem != NULL);
        if (pItem != NULL)
        {
            EXPECT_EQ(byCode, pItem->m_byCode);
        }
        // One byte more than the 11 a name may take. The last byte keeps its 'x' unless
        // GetExchangeName writes too far; for code 7 the name stops at J and the K is dropped.
        char szName[12];
        memset(szName, 'x', sizeof(szName));
        EXPECT_EQ(c.bKnown ? 1 : 0, manager.GetExchangeName(byCode, szName));
        EXPECT_STREQ(c.pszName, szName);
        EXPECT_EQ('x', szName[11]); // at most 10 characters and the zero
        EXPECT_EQ(c.bFutures, manager.IsFutures(byCode));
        EXPECT_EQ(c.byKind, manager.GetExchangeKind(byCode));
        // Set to 1, a value no record holds, so times that were not written would fail the checks
        // below.
        WORD w1 = 1, w2 = 1, w3 = 1, w4 = 1;
        EXPECT_EQ(c.bKnown ? 1 : 0, manager.GetTradeTime(byCode, &w1, &w2, &w3, &w4));
        if (c.bKnown)
        {
            EXPECT_EQ(800 + c.nCode, w1);
            EXPECT_EQ(1100 + c.nCode, w2);
            EXPECT_EQ(1300 + c.nCode, w3);
            EXPECT_EQ(1500 + c.nCode, w4);
        }
    }
}

TEST(ExchangeManager, KindAndSessionSetters)
{
    std::vector<CExchangeItem> table = SampleTable();
    CJXExchangeManager manager;
    ASSERT_TRUE(manager.SetExchanges(table.data(), int(table.size())));

    EXPECT_EQ(1, manager.SetExchangeKind(3, 42));
    EXPECT_EQ(42, manager.GetExchangeKind(3));
    EXPECT_EQ(0, manager.SetExchangeKind(64, 42));

    // The four times are replaced together and zeros are stored as given, so a single-session
    // exchange can be described this way.
    manager.SetTradeTime(63, 2100, 2330, 0, 0);
    WORD w1, w2, w3, w4;
    ASSERT_EQ(1, manager.GetTradeTime(63, &w1, &w2, &w3, &w4));
    EXPECT_EQ(2100, w1);
    EXPECT_EQ(2330, w2);
    EXPECT_EQ(0, w3);
    EXPECT_EQ(0, w4);

    // Unknown codes and codes of 64 or more are left alone.
    manager.SetTradeTime(64, 1, 2, 3, 4);
    manager.SetTradeTime(5, 1, 2, 3, 4);
    CExchangeItem* pItems = NULL;
    ASSERT_EQ(6, manager.GetExchanges(&pItems));
    // Code 64 sits in the table, so a setter that searched the records instead of the index would
    // have changed this. It still has the 864 that MakeExchange gave it.
    EXPECT_EQ(800 + 64, pItems[3].m_wOpen1);
    EXPECT_EQ(NULL, manager.GetExchange(5));
}

TEST(ExchangeManager, AddExchange)
{
    std::vector<CExchangeItem> table = SampleTable();
    CJXExchangeManager manager;
    ASSERT_TRUE(manager.SetExchanges(table.data(), int(table.size())));

    // Code 64 does nothing.
    EXPECT_EQ(NULL, manager.AddExchange(64, "NEW", 'F'));
    // The output pointer may be NULL when just the count is wanted.
    EXPECT_EQ(6, manager.GetExchanges(NULL));

    // A new code: kind 10 and the default sessions.
    CExchangeItem* pAdded = manager.AddExchange(5, "大连商品交易所", 'F');
    ASSERT_NE(nullptr, pAdded);
    EXPECT_EQ(7, manager.GetExchanges(NULL));
    EXPECT_EQ(pAdded, manager.GetExchange(5));
    EXPECT_EQ(5, pAdded->m_byCode);
    EXPECT_EQ(10, pAdded->m_byKind);
    EXPECT_EQ('F', pAdded->m_byFutures);
    EXPECT_EQ(900, pAdded->m_wOpen1);
    EXPECT_EQ(1130, pAdded->m_wClose1);
    EXPECT_EQ(1300, pAdded->m_wOpen2);
    EXPECT_EQ(1530, pAdded->m_wClose2);
    // Ten bytes of the name: five double-byte characters.
    EXPECT_EQ(std::string("大连商品交"), std::string(pAdded->m_szName));
    // The name has seven double-byte characters, 14 bytes. It is cut to 10, which leaves the last
    // byte of the field for the zero.
    EXPECT_EQ('\0', pAdded->m_szName[10]);

    // Every record is found again after the block grew (it may have moved).
    for (int nCode : {0, 3, 7, 63})
    {
        ASSERT_NE(nullptr, manager.GetExchange(BYTE(nCode)));
        EXPECT_EQ(nCode, manager.GetExchange(BYTE(nCode))->m_byCode);
    }

    // Code 5 again: the first record gets the new name and flag, nothing is added.
    CExchangeItem* pAgain = manager.AddExchange(5, "DCE", 0);
    EXPECT_EQ(pAdded, pAgain);
    EXPECT_EQ(7, manager.GetExchanges(NULL));
    EXPECT_STREQ("DCE", pAgain->m_szName);
    EXPECT_EQ(0, pAgain->m_byFutures);
    EXPECT_FALSE(manager.IsFutures(5));
    // A repeated add changes the name and the futures flag but leaves the kind as it was.
    EXPECT_EQ(10, pAgain->m_byKind);
    // A name of more than 10 characters is cut, a half character never kept.
    manager.AddExchange(5, "ABCDEFGHI中", 'F');
    char szName[11];
    ASSERT_EQ(1, manager.GetExchangeName(5, szName));
    EXPECT_STREQ("ABCDEFGHI", szName);
    // A NULL name empties the field but keeps the record, which is why the lookup below still
    // returns 1.
    manager.AddExchange(5, NULL, 'F');
    ASSERT_EQ(1, manager.GetExchangeName(5, szName));
    EXPECT_STREQ("", szName);

    // An empty manager grows from nothing; code 63 is valid.
    CJXExchangeManager empty;
    ASSERT_NE(nullptr, empty.AddExchange(63, "ZZ", 0));
    EXPECT_EQ(1, empty.GetExchanges(NULL));
    EXPECT_EQ(10, empty.GetExchangeKind(63));
}

TEST(ExchangeManager, ExhaustedMemoryKeepsTheTable)
{
    // The order of declaration matters: the manager is destroyed first, then the installer, then
    // the heap, so the heap outlives the table that was taken from it.
    FailingHeap heap;
    HeapInstaller installer(&heap);
    MessageRecorder messages;

    std::vector<CExchangeItem> table = SampleTable();
    CJXExchangeManager manager;
    ASSERT_TRUE(manager.SetExchanges(table.data(), int(table.size())));
    // Switched on after the table is loaded, so the failure hits the growth and not the setup.
    heap.SetFail(true);

    EXPECT_EQ(NULL, manager.AddExchange(9, "NINE", 'F'));
    ASSERT_EQ(1u, messages.Get().size());
    EXPECT_EQ(61220u, messages.Get()[0].first);
    // The second value holds the message box flags; the mask picks out the icon bits, so the
    // choice of buttons does not matter here.
    EXPECT_EQ(UINT(MB_ICONERROR), messages.Get()[0].second & MB_ICONMASK);
    EXPECT_EQ(6, manager.GetExchanges(NULL));
    EXPECT_EQ(NULL, manager.GetExchange(9));
    EXPECT_NE(nullptr, manager.GetExchange(3));

    // A new table that cannot be held leaves the old one.
    CExchangeItem other = MakeExchange(9, "NINE", 1, 0);
    // The old table may be given up only once the new one has its memory. The failure brings a
    // second message, and the six records and their index stay usable.
    EXPECT_FALSE(manager.SetExchanges(&other, 1));
    EXPECT_EQ(2u, messages.Get().size());
    EXPECT_EQ(6, manager.GetExchanges(NULL));
    EXPECT_NE(nullptr, manager.GetExchange(3));

    // An existing code needs no memory.
    heap.SetFail(true);
    // Code 3 is updated in place, so the failing heap is not asked for anything and the message
    // count stays at 2.
    EXPECT_NE(nullptr, manager.AddExchange(3, "NEW", 'F'));
    EXPECT_EQ(2u, messages.Get().size());
    heap.SetFail(false);
}

TEST(ExchangeManager, DuplicateCodesAndEmptyTables)
{
    std::vector<CExchangeItem> table;
    table.push_back(MakeExchange(3, "FIRST", 1, 0));
    table.push_back(MakeExchange(3, "SECOND", 2, 0));
    CJXExchangeManager manager;
    ASSERT_TRUE(manager.SetExchanges(table.data(), 2));
    // Duplicates are not merged: both records stay in the table, though a lookup by code reaches
    // just one of them.
    EXPECT_EQ(2, manager.GetExchanges(NULL));
    // Each record is entered in turn: the later one holds the code.
    EXPECT_STREQ("SECOND", manager.GetExchange(3)->m_szName);

    // Setting an empty table clears the old one.
    ASSERT_TRUE(manager.SetExchanges(NULL, 0));
    EXPECT_EQ(0, manager.GetExchanges(NULL));
    EXPECT_EQ(NULL, manager.GetExchange(3));
}

// Runs the same steps on both kinds of heap. The exchange manager's tables rely on these rules
// when they grow.
TEST(DataHeap, BlocksAreZeroFilledAndGrowKeepingTheirContents)
{
    for (BOOL bPrivate : {TRUE, FALSE})
    {
        CDataHeap heap(bPrivate);
        BYTE* p = static_cast<BYTE*>(heap.Alloc(64));
        ASSERT_NE(nullptr, p);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(0, p[i]);
        // A pattern other than zero, so that bytes kept by ReAlloc can be told from bytes it
        // cleared.
        memset(p, 0xAB, 64);
        // The block may move, so p takes the new address. Bytes 0 to 63 must keep the pattern and
        // bytes 64 to 4095 must be zero.
        p = static_cast<BYTE*>(heap.ReAlloc(p, 4096));
        ASSERT_NE(nullptr, p);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(0xAB, p[i]);
        for (int i = 64; i < 4096; ++i)
            ASSERT_EQ(0, p[i]);
        heap.Free(p);
        // Freeing NULL is allowed, and ReAlloc of NULL below acts as a first allocation.
        heap.Free(NULL);
        void* pNew = heap.ReAlloc(NULL, 16);
        EXPECT_NE(nullptr, pNew);
        heap.Free(pNew);
    }
    // With GpDataHeap set, it must be the heap returned. With it null, two calls must return the
    // same fallback heap.
    EXPECT_EQ(GpDataHeap != NULL ? GpDataHeap : Gf_GetDataHeap(), Gf_GetDataHeap());
    CDataHeap heap;
    // Declared after the heap, so the installer is destroyed before the heap it refers to.
    HeapInstaller installer(&heap);
    EXPECT_EQ(&heap, Gf_GetDataHeap());
}
