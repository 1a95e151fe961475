// The goods price manager without a server: the table, merging replies,
// releases, the limits of a registration, title values, volume ratio, market
// clear and close, offline answers.
#include "PriceTestSupport.h"
#include "Clock.h"
#include "Wnd.h"
#include "Ambrosel.h"
#include "NetRequestManager.h"

#include <gtest/gtest.h>

#include <stdlib.h>

using namespace pricetest;

namespace
{
// Seconds of 2026-12-16 00:00 Beijing time.
const long long BEIJING_DAY = 1797379200LL - 8 * 3600;

// Turns a Beijing wall-clock time on the fixed test day into Unix seconds, the unit
// CFixedClockSource takes: BeijingAt(14, 0) is BEIJING_DAY + 50400. BEIJING_DAY already has the
// eight hours taken off, so callers pass local hours.
long long BeijingAt(int nHour, int nMinute, int nSecond = 0)
{
    return BEIJING_DAY + nHour * 3600 + nMinute * 60 + nSecond;
}

// Installs a settable clock as the program's clock source for the life of the object. The scope
// owns the clock, so it has to outlive each call that reads the time.
class ClockScope
{
public:
    explicit ClockScope(long long nUnixTime)
    {
        m_clock.SetUnixTime(nUnixTime);
        AfxSetClockSource(&m_clock);
    }
    // The destructor body runs before m_clock is destroyed, so the global source never points at a
    // dead clock. It sets null rather than a saved source, so an inner scope would also switch off
    // an outer one.
    ~ClockScope() { AfxSetClockSource(nullptr); }
    void Set(long long nUnixTime) { m_clock.SetUnixTime(nUnixTime); }

private:
    CFixedClockSource m_clock;
};

// Number of allocations FailingReAlloc still lets through. At -1 it never fails; at 0 it fails on
// each call and stays there until a test sets it again.
int s_nFailAfter = -1;
// Stands in for realloc in the price table. With s_nFailAfter at 1 the first call succeeds and
// lowers it to 0, and the second returns NULL. As with realloc itself, the old block is left
// untouched on failure, so the table's existing items stay valid.
void* FailingReAlloc(void* pBlock, size_t nBytes)
{
    if (s_nFailAfter == 0)
        return NULL;
    if (s_nFailAfter > 0)
        --s_nFailAfter;
    return realloc(pBlock, nBytes);
}

// Makes one record per id, with price 1000 + id and volume 10 * id, so a value found later tells
// which goods it came from: goods 5 has price 1005. Duplicate ids give duplicate records, and an
// empty list gives a reply without records.
std::vector<CGoodsPriceItem> Records(const std::vector<WORD>& ids)
{
    std::vector<CGoodsPriceItem> records;
    for (WORD w : ids)
        records.push_back(MakePrice(w, 1000 + w, 10 * w));
    return records;
}

// Consecutive ids from wFirst: Range(20, 22) is 20 to 41, because the second argument is a count
// and not the last id.
std::vector<WORD> Range(WORD wFirst, int nCount)
{
    std::vector<WORD> ids;
    for (int i = 0; i < nCount; ++i)
        ids.push_back(WORD(wFirst + i));
    return ids;
}
}

// Checks that creating the managers twice keeps the first price manager, and that destroying them
// clears both global pointers.
TEST(GoodsPriceManager, DataManagersMakeTheOneManagerAndItServesLivePrices)
{
    goodstest::UserDirScope userDir;
    ASSERT_TRUE(userDir.AddEmptyTitleGroupFile());
    CLivePriceService* pOld = GpLivePriceService;
    // Cleared first, so that the later comparison proves that Gf_CreateDataManagers set the
    // pointer and did not find it already there.
    GpLivePriceService = NULL;
    Gf_CreateDataManagers();
    ASSERT_NE(nullptr, GpGoodsPriceManager);
    // The cast converts to the CLivePriceService base before comparing, because the address of a
    // base part can differ from that of the whole object.
    EXPECT_EQ(static_cast<CLivePriceService*>(GpGoodsPriceManager), GpLivePriceService);
    CGoodsPriceManager* pFirst = GpGoodsPriceManager;
    Gf_CreateDataManagers();
    EXPECT_EQ(pFirst, GpGoodsPriceManager);
    Gf_DestroyDataManagers();
    EXPECT_EQ(nullptr, GpGoodsPriceManager);
    EXPECT_EQ(nullptr, GpLivePriceService);
    GpLivePriceService = pOld;
}

// Before a reply there is no id map and a lookup gives null. The first reply allocates the table,
// registers each goods once and copies the prices into the store behind GpAmbrosel as well.
TEST(GoodsPriceManager, FirstReplyBuildsTheTableAndFeedsTheOfflineStore)
{
    PriceWorld world;
    CGoodsPriceManager& prices = world.Prices();
    EXPECT_FALSE(prices.HasIdMap());
    EXPECT_EQ(nullptr, prices.GetGoodsPriceExItem(3));

    std::vector<CGoodsPriceItem> records = Records({3, 5, 900});
    world.Load(records);
    ASSERT_TRUE(prices.HasIdMap());
    // The first table has room for the reply's records plus 10 spare slots: 3 + 10 = 13.
    EXPECT_EQ(13, prices.GetCapacity());
    EXPECT_EQ(3, prices.GetUsedCount());
    for (WORD w : {3, 5})
    {
        CGoodsPriceExItem* pItem = prices.GetGoodsPriceExItem(w);
        ASSERT_NE(nullptr, pItem) << w;
        EXPECT_EQ(1, pItem->m_nRegCount);
        EXPECT_EQ(GpGoodsManager->GetGoodsMainInfo(w), pItem->m_pGoods);
        EXPECT_EQ(1000 + w, pItem->m_PriceItem.m_Tick.m_nPrice);
        ASSERT_NE(nullptr, GpAmbrosel->GetGoodsPriceItem(w));
        EXPECT_EQ(1000 + w, GpAmbrosel->GetGoodsPriceItem(w)->m_Tick.m_nPrice);
    }
    // Goods 900 is not in the goods table: it has an item that counts as absent.
    ASSERT_NE(nullptr, prices.FindItem(900));
    EXPECT_EQ(nullptr, prices.FindItem(900)->m_pGoods);
    // GetGoodsPriceExItem hides an item without a goods record, while FindItem still returns it.
    // Code that needs m_pGoods can therefore rely on the first but has to check after the second.
    EXPECT_EQ(nullptr, prices.GetGoodsPriceExItem(900));
}

// Follows the table through one release and three more replies: a held item is updated in place, a
// freed slot is used before fresh ones, and the table grows only when no slot is left.
TEST(GoodsPriceManager, MergeKeepsGoodsRecordsReusesFreedSlotsAndGrows)
{
    PriceWorld world(60);
    CGoodsPriceManager& prices = world.Prices();
    world.Load(Records({1, 2, 3}));
    // This pointer is good only while the table does not grow, since growing reallocates the item
    // array. The test therefore looks goods 2 up again at its end instead of using pTwo.
    CGoodsPriceExItem* pTwo = prices.FindItem(2);
    CGoodsMainInfo other = goodstest::MakeGoods(2, "x", "X");
    pTwo->m_pGoods = &other; // the item's goods record survives a merge

    prices.ReleaseGoods(1);
    EXPECT_EQ(nullptr, prices.FindItem(1));
    // Releasing the last registration frees the slot but keeps it in the array, marked with goods
    // id 0xFFFF, so the other items do not move.
    EXPECT_EQ(1, prices.GetFreeSlotCount());
    CGoodsPriceExItem* pFreed = &prices.GetItems()[0];
    EXPECT_EQ(0xFFFF, pFreed->m_PriceItem.m_wGoodsId);

    CGoodsPriceItem newTwo = MakePrice(2, 7777);
    std::vector<CGoodsPriceItem> reply = {newTwo, MakePrice(40, 4040)};
    world.Load(reply);
    EXPECT_EQ(pTwo, prices.FindItem(2));
    // No page has been set up here, so the second record of goods 2 counts as one more holder and
    // raises the count from 1 to 2.
    EXPECT_EQ(2, pTwo->m_nRegCount);
    EXPECT_EQ(&other, pTwo->m_pGoods);
    EXPECT_EQ(7777, pTwo->m_PriceItem.m_Tick.m_nPrice);
    // Goods 40 took the freed first slot.
    EXPECT_EQ(pFreed, prices.FindItem(40));
    EXPECT_EQ(1, prices.FindItem(40)->m_nRegCount);
    EXPECT_EQ(GpGoodsManager->GetGoodsMainInfo(40), prices.FindItem(40)->m_pGoods);
    EXPECT_EQ(0, prices.GetFreeSlotCount());

    // 13 slots, 3 used: 21 new records (40 is held) fill 10 slots, then the
    // table grows by the 12 records left.
    world.Load(Records(Range(20, 22)));
    EXPECT_EQ(24, prices.GetUsedCount());
    // The 12 records left are goods 30 to 41. Goods 40 is among them although it needs no new
    // slot, so one slot stays free: 25 slots, 24 used.
    EXPECT_EQ(13 + 12, prices.GetCapacity());
    for (WORD w = 20; w < 42; ++w)
    {
        CGoodsPriceExItem* pItem = prices.GetGoodsPriceExItem(w);
        ASSERT_NE(nullptr, pItem) << w;
        EXPECT_EQ(w, pItem->m_PriceItem.m_wGoodsId);
    }
    EXPECT_EQ(2, prices.FindItem(40)->m_nRegCount);
    // One more record: the table is full and grows by 10.
    // The last free slot, then growth by 10 for the one record left.
    world.Load(Records({50, 51}));
    EXPECT_EQ(26, prices.GetUsedCount());
    // Growth is by the number of records left but by at least 10. Goods 50 takes the last of the
    // 25 slots, and goods 51 alone makes the table grow to 35.
    EXPECT_EQ(35, prices.GetCapacity());
    EXPECT_NE(nullptr, prices.GetGoodsPriceExItem(50));
    EXPECT_NE(nullptr, prices.GetGoodsPriceExItem(51));
    // The price set before both growths is still there, so the items and their index survive the
    // reallocation.
    EXPECT_EQ(7777, prices.GetGoodsPriceExItem(2)->m_PriceItem.m_Tick.m_nPrice);
}

// Once a page is shown, a record for goods outside it is dropped before it reaches either the
// table or the offline store. That keeps a late reply from bringing back goods the user has turned
// away from.
TEST(GoodsPriceManager, MergeSkipsGoodsThePageDoesNotShow)
{
    PriceWorld world;
    world.Load(Records({1}));
    world.m_shell.ShowPage({1, 4});
    world.Load(Records({4, 5, 1}));
    EXPECT_NE(nullptr, world.Prices().FindItem(4));
    EXPECT_EQ(nullptr, world.Prices().FindItem(5));
    EXPECT_EQ(nullptr, GpAmbrosel->GetGoodsPriceItem(5));
    EXPECT_EQ(1, world.Prices().GetRegCount(1)) << "the page lists goods 1 once";
}

// A record of a goods already held counts once more only while the page has
// more holders than the count: two panes that asked at once both count, but a
// reply that comes after the same pane released and registered the goods again
// (its replies overlap: the timed page turn) does not, so the next release of
// the page's goods reaches the server.
TEST(GoodsPriceManager, AReplyCountsAGoodsHeldNoMoreOftenThanThePageListsIt)
{
    PriceWorld world;
    CGoodsPriceManager& prices = world.Prices();
    // Loaded before any page is set, so goods 1 starts with a count of 1.
    world.Load(Records({1}));
    world.m_shell.ShowPage({1, 1, 4});
    world.Load(Records({1}));
    EXPECT_EQ(2, prices.GetRegCount(1)) << "two panes list goods 1";
    // The page lists goods 1 twice and the count is already 2, so neither of the two records in
    // this one reply raises it. The limit is applied per record, not per reply.
    world.Load(Records({1, 1}));
    EXPECT_EQ(2, prices.GetRegCount(1));

    // One pane: the first reply made the item, the second (of the request that
    // released and registered the goods again) finds it.
    world.m_shell.ShowPage({4});
    world.Load(Records({4}));
    world.Load(Records({4}));
    EXPECT_EQ(1, prices.GetRegCount(4));
    // Had the second reply raised the count to 2, this release would only count down to 1 and the
    // item would stay.
    prices.ReleaseGoods(4);
    EXPECT_EQ(nullptr, prices.FindItem(4)) << "one release frees it";
}

// Each case spoils one thing in an otherwise valid reply and expects result 0 and no new item. The
// kind is in byte 0, the sub-kind in byte 1 and the total length in the four bytes from offset 4.
TEST(GoodsPriceManager, RepliesThatAreNotPriceRepliesAreIgnored)
{
    PriceWorld world;
    world.Load(Records({1}));
    // Goods 2 is not in the table yet, so finding it after a case would show that the spoiled
    // reply had been merged.
    std::vector<char> good = MakePriceReply(Records({2}));
    struct Case
    {
        const char* pszName;
        int nByte; // byte to change, -1 none
        char cValue;
        long nLengthDelta; // readable length beside the reply's
        long nTotal;       // the reply's total length, -1 as it is
    } cases[] = {
        {"wrong kind", 0, 'i', 0, -1},
        {"wrong sub-kind", 1, 3, 0, -1},
        {"length past the readable bytes", -1, 0, -1, -1},
        {"shorter than the header", -1, 0, -long(good.size()) + 9, -1},
        {"total length below the header", -1, 0, 0, 9},
        {"total length far past the bytes", -1, 0, 0, 0x7FFFFFFF},
    };
    for (const Case& c : cases)
    {
        // Each case works on a fresh copy, so changes do not add up and the untouched reply can be
        // used at the end.
        std::vector<char> reply = good;
        if (c.nByte >= 0)
            reply[c.nByte] = c.cValue;
        if (c.nTotal >= 0)
        {
            DWORD dwTotal = DWORD(c.nTotal);
            memcpy(&reply[4], &dwTotal, 4);
        }
        // The length given here is what the caller can read, apart from the total the reply states
        // about itself. With a delta of -1 the reply claims one byte more than is readable and has
        // to be refused; the last case claims 0x7FFFFFFF.
        EXPECT_EQ(0, world.Prices().ProcessPriceReply(reply.data(), (unsigned long)(reply.size() + c.nLengthDelta)))
            << c.pszName;
        EXPECT_EQ(nullptr, world.Prices().FindItem(2)) << c.pszName;
    }
    EXPECT_EQ(0, world.Prices().ProcessPriceReply(NULL, 100));
    // The unchanged reply is accepted, which shows that the refusals above came from the spoiled
    // fields and not from the reply as such.
    EXPECT_EQ(1, world.Prices().ProcessPriceReply(good.data(), (unsigned long)good.size()));
    EXPECT_NE(nullptr, world.Prices().FindItem(2));
    // A partial record at the end is not read.
    std::vector<char> partial = MakePriceReply(Records({3, 4}));
    // Cuts 100 bytes off the end, inside the second record. The same figure is used for the stated
    // and the readable length, so the length check passes and it is the record loop that has to
    // stop after goods 3.
    DWORD dwShort = DWORD(partial.size() - 100);
    memcpy(&partial[4], &dwShort, 4);
    EXPECT_EQ(1, world.Prices().ProcessPriceReply(partial.data(), dwShort));
    EXPECT_NE(nullptr, world.Prices().FindItem(3));
    EXPECT_EQ(nullptr, world.Prices().FindItem(4));
}

// Lets the table allocation fail first at its creation and then at its growth, and checks that
// each failure shows one error message and leaves the manager usable.
TEST(GoodsPriceManager, TableMemoryExhaustedShowsTheMessage)
{
    PriceWorld world;
    modeltest::MessageRecorder messages;
    // The allocation function is shared by the whole class, so the old one is kept and put back at
    // the end; otherwise later tests would run with the failing one.
    CGoodsPriceManager::PFN_TABLE_REALLOC pfnOld = CGoodsPriceManager::SetTableReAlloc(&FailingReAlloc);
    s_nFailAfter = 0;
    std::vector<char> reply = MakePriceReply(Records({1, 2}));
    // The very first allocation fails, so there is neither a table nor an id map, and the next
    // reply starts from nothing again.
    EXPECT_EQ(0, world.Prices().ProcessPriceReply(reply.data(), (unsigned long)reply.size()));
    EXPECT_FALSE(world.Prices().HasIdMap());
    ASSERT_EQ(1u, messages.Get().size());
    EXPECT_EQ(IDS_MODEL_NOMEMORY, messages.Get()[0].first);
    EXPECT_TRUE(messages.Get()[0].second & MB_ICONERROR);

    s_nFailAfter = 1; // the table, then growth fails
    EXPECT_EQ(1, world.Prices().ProcessPriceReply(reply.data(), (unsigned long)reply.size()));
    // The table made for two records has 12 slots. Of goods 3 to 13, the first ten fill it up and
    // goods 13 would need growth, which fails.
    reply = MakePriceReply(Records(Range(3, 11)));
    // The result is 0 although ten records were stored, so 0 does not mean that the table is
    // unchanged.
    EXPECT_EQ(0, world.Prices().ProcessPriceReply(reply.data(), (unsigned long)reply.size()));
    EXPECT_EQ(2u, messages.Get().size());
    // What fitted is kept and still found.
    EXPECT_EQ(12, world.Prices().GetUsedCount());
    EXPECT_NE(nullptr, world.Prices().GetGoodsPriceExItem(12));
    EXPECT_EQ(nullptr, world.Prices().FindItem(13));
    CGoodsPriceManager::SetTableReAlloc(pfnOld);
    s_nFailAfter = -1;
}

// Each entry of a release list takes off one registration, so duplicates count: goods 2 goes from
// 3 to 1, goods 3 from 1 to 0 and is freed, and goods 7, which is not held, is passed over.
TEST(GoodsPriceManager, ReleasesCountDownAndCollectUnlistedGoods)
{
    PriceWorld world;
    CGoodsPriceManager& prices = world.Prices();
    world.Load(Records({1, 2, 3}));
    prices.FindItem(2)->m_nRegCount = 3;
    CWordArray ids;
    Fill(ids, {2, 2, 3, 7});
    prices.ReleaseGoodsList(ids);
    EXPECT_EQ(1, prices.GetRegCount(2));
    EXPECT_EQ(nullptr, prices.FindItem(3));
    EXPECT_EQ(1, prices.GetFreeSlotCount());

    Fill(ids, {2, 9});
    prices.CollectUnlistedGoods(ids);
    // Goods that are held but not in the given list are collected. Goods 3 has just been freed and
    // goods 9 was never held, so neither shows up and goods 1 is left.
    EXPECT_EQ(std::vector<WORD>{1}, Ids(prices.GetUnlistedGoods()));
    // A reply empties the work array.
    world.Load(Records({}));
    EXPECT_TRUE(Ids(prices.GetUnlistedGoods()).empty());
}

// --- Registration without a server: limits, refusals and nothing to send ---

TEST(GoodsPriceRegistration, LimitsAreCheckedBeforeAnyCountChanges)
{
    PriceWorld world(400);
    CGoodsPriceManager& prices = world.Prices();
    // Goods 1 to 120 are held once each, so releasing one of them would free it and has to be
    // sent, while registering one only raises its count.
    world.Load(Records(Range(1, 120)));
    CWordArray none, release, reg;
    struct Case
    {
        const char* pszName;
        std::vector<WORD> release;
        std::vector<WORD> reg;
        int nPageGoods; // -1: the page shows none
        const char* pszMessage;
    } cases[] = {
        // 101 releases to send (counts at 1) beside held goods to register.
        {"101 to release", Range(1, 101), Range(110, 5), -1, PRICE_TEXT_TOO_MANY_REQUESTED},
        // 101 new goods to register beside releases of held goods.
        {"101 to register", Range(1, 5), Range(200, 101), -1, PRICE_TEXT_TOO_MANY_REQUESTED},
        {"151 shown", Range(1, 3), Range(200, 1), 151, PRICE_TEXT_TOO_MANY_SHOWN},
    };
    for (const Case& c : cases)
    {
        // The recorded boxes and the page are reset per case, so exactly one message can be
        // expected each time.
        world.m_boxes.m_boxes.clear();
        world.m_shell.m_pageIds.clear();
        world.m_shell.m_bPageComplete = c.nPageGoods >= 0;
        for (int i = 0; i < c.nPageGoods; ++i)
            world.m_shell.m_pageIds.push_back(WORD(1 + i));
        Fill(release, c.release);
        Fill(reg, c.reg);
        EXPECT_EQ(0, prices.DeleteAddGoods(NULL, release, reg, FALSE, 1)) << c.pszName;
        ASSERT_EQ(1u, world.m_boxes.m_boxes.size()) << c.pszName;
        EXPECT_STREQ(c.pszMessage, world.m_boxes.m_boxes[0].m_strText) << c.pszName;
        // Covers the goods named in the lists as well as the others, so a partly applied refusal
        // would show up here.
        for (WORD w = 1; w <= 120; ++w)
            ASSERT_EQ(1, prices.GetRegCount(w)) << c.pszName << " goods " << w;
        EXPECT_EQ(0, prices.GetFreeSlotCount()) << c.pszName;
    }
    // 100 and 150 pass the limits (the request is then not sent: no request
    // library, so the result is 0 without a message and without changes).
    world.m_boxes.m_boxes.clear();
    // The last case left m_bPageComplete true, so this page of 150 goods is really checked. The
    // 100 goods to register are not on it, and they are not added to the page's number.
    world.m_shell.m_pageIds = Range(1, 150);
    Fill(release, Range(1, 100));
    Fill(reg, Range(200, 100));
    ASSERT_EQ(nullptr, GpKelvora);
    EXPECT_EQ(0, prices.DeleteAddGoods(NULL, release, reg, FALSE, 1));
    EXPECT_TRUE(world.m_boxes.m_boxes.empty());
    EXPECT_EQ(1, prices.GetRegCount(1));
    EXPECT_EQ(1, prices.GetRegCount(100));
}

// Counts that rise from 1 or more, or fall to 1 or more, concern no one but this program, so the
// call succeeds without a server. Goods 1 is listed twice and goes from 1 to 3; goods 3 goes from
// 2 to 1.
TEST(GoodsPriceRegistration, NothingToSendOnlyCountsAndMayRedrawThePane)
{
    PriceWorld world;
    CGoodsPriceManager& prices = world.Prices();
    world.Load(Records({1, 2, 3}));
    prices.FindItem(3)->m_nRegCount = 2;
    CWnd pane, other;
    world.m_shell.m_quotePanes.insert(&pane);
    CWordArray release, reg;
    Fill(release, {3});
    Fill(reg, {1, 2, 1});
    // Raising held goods and releasing one held twice sends nothing.
    EXPECT_EQ(1, prices.DeleteAddGoods(&pane, release, reg, FALSE, 2));
    EXPECT_EQ(3, prices.GetRegCount(1));
    EXPECT_EQ(2, prices.GetRegCount(2));
    EXPECT_EQ(1, prices.GetRegCount(3));
    // With nothing to send there is no reply that would redraw the pane, so in mode 2 the call
    // redraws it itself, provided that the window is a quote pane.
    EXPECT_EQ(std::vector<CWnd*>{&pane}, world.m_shell.m_liveRefreshes);
    // Mode 1 or another window: no redraw.
    Fill(release, {1});
    EXPECT_EQ(1, prices.DeleteAddGoods(&pane, release, CWordArray(), FALSE, 1));
    EXPECT_EQ(2, prices.GetRegCount(1));
    Fill(reg, {2});
    EXPECT_EQ(1, prices.DeleteAddGoods(&other, CWordArray(), reg, FALSE, 2));
    // Still the one redraw from the first call: the second used mode 1, and the third passed a
    // window that is not among the quote panes.
    EXPECT_EQ(1u, world.m_shell.m_liveRefreshes.size());
    EXPECT_EQ(3, prices.GetRegCount(2));
    // Both lists empty.
    EXPECT_EQ(1, prices.DeleteAddGoods(&pane, CWordArray(), CWordArray(), FALSE, 2));
    EXPECT_TRUE(world.m_boxes.m_boxes.empty());
}

// Goods on the ticker are left out of a release, so three releases of goods 1 do not touch its
// count of 2. The second half switches to offline mode, where the pane is redrawn and no count
// changes.
TEST(GoodsPriceRegistration, TickerGoodsStayAndOfflineRedrawsFromTheStore)
{
    PriceWorld world;
    CGoodsPriceManager& prices = world.Prices();
    world.Load(Records({1, 2}));
    prices.FindItem(1)->m_nRegCount = 2;
    world.m_shell.m_tickerIds = {1};
    CWordArray release;
    Fill(release, {1, 1, 1});
    EXPECT_EQ(1, prices.DeleteAddGoods(NULL, release, CWordArray(), FALSE, 1));
    EXPECT_EQ(2, prices.GetRegCount(1));

    CWnd pane;
    world.m_shell.m_quotePanes.insert(&pane);
    world.m_mode.Set(APPMODE_OFFLINE);
    Fill(release, {2});
    // Offline the redraw comes even in mode 1, which online leaves the pane alone, and it goes
    // through the offline refresh.
    EXPECT_EQ(1, prices.DeleteAddGoods(&pane, release, release, FALSE, 1));
    EXPECT_EQ(std::vector<CWnd*>{&pane}, world.m_shell.m_offlineRefreshes);
    EXPECT_EQ(1, prices.GetRegCount(2));
}

// When a list holds something that must be sent and sending fails, the part that needs no server
// is not applied either: goods 2 is already held and could simply count up, but stays at 1 because
// goods 5 cannot be requested.
TEST(GoodsPriceRegistration, ARequestThatCannotBeSentFailsAndChangesNoCount)
{
    PriceWorld world;
    CGoodsPriceManager& prices = world.Prices();
    world.Load(Records({1, 2}));
    CWordArray release, reg;
    Fill(release, {1});
    Fill(reg, {2, 5});
    ASSERT_EQ(nullptr, GpKelvora);
    EXPECT_EQ(0, prices.DeleteAddGoods(NULL, release, reg, FALSE, 1));
    EXPECT_EQ(1, prices.GetRegCount(1));
    EXPECT_EQ(1, prices.GetRegCount(2));
    world.m_shell.ShowPage({1, 2});
    EXPECT_EQ(0, prices.RequestAllPaneGoods());
    EXPECT_EQ(1, prices.GetRegCount(1));
    CByteArray titles;
    titles.Add(6);
    char buffer[16] = {};
    EXPECT_EQ(0, prices.RequestTitleData(NULL, reg, titles, buffer, sizeof(buffer)));
    EXPECT_EQ(0, prices.RequestPeriodStat(NULL, 0, 86400, reg));
    // A failed statistics request leaves no records behind.
    EXPECT_EQ(0, prices.GetPeriodStatCount());
}

// --- Title values ---

namespace
{
// An item with nearly every field set, mostly to different values, so that a title reading the
// wrong field gives a wrong number. The five-level arrays run in steps of one, which tells the
// levels apart.
CGoodsPriceExItem FullItem()
{
    CGoodsPriceExItem item;
    CGoodsPriceItem& p = item.m_PriceItem;
    p.m_wGoodsId = 4;
    p.m_Tick.m_time = INT32(BeijingAt(14, 5, 9));
    p.m_Tick.m_nPrice = 1250;
    p.m_Tick.m_nSettlePrice = 1240;
    p.m_Tick.m_nVolume = 5000;
    p.m_Tick.m_nAmount = 90000;
    p.m_Tick.m_nThirdFigure = 77;
    p.m_nPrevVolume = 4700;
    // Larger than the current amount on purpose: the difference, 90000 - 90500 = -500, has to come
    // through with its sign, unlike the volume difference, which stops at 0.
    p.m_nPrevAmount = 90500;
    p.m_nPrevThirdFigure = 70;
    p.m_nOpen = 1200;
    p.m_nHigh = 1300;
    p.m_nLow = 1190;
    p.m_nPrevClose = 1210;
    p.m_nDayPrice = 1235;
    p.m_nInnerVolume = 2100;
    p.m_nOuterVolume = 2900;
    p.m_dwCirculation = 300000;
    p.m_dwShareFigure = 900000;
    p.m_nEarnings = 30;
    p.m_nNetAssets = 700;
    for (int i = 0; i < 5; ++i)
    {
        p.m_nBidPrice[i] = 1249 - i;
        p.m_nBidVolume[i] = 10 + i;
        p.m_nAskPrice[i] = 1251 + i;
        p.m_nAskVolume[i] = 20 + i;
        p.m_nLastPrices[i] = 1240 + i;
    }
    return item;
}
}

// Maps title numbers to fields and derived values. Title 5 packs the Beijing time as second +
// minute * 256 + hour * 65536. Titles 38 to 62 are five groups of five levels, of which the first
// and last are checked. Titles without a number here give 0.
TEST(GoodsPriceTitles, EveryTitleOfTheItem)
{
    CGoodsPriceExItem item = FullItem();
    struct Case
    {
        int nTitle;
        int nValue;
    } cases[] = {
        {5, 9 + 5 * 256 + 14 * 65536},
        {6, 1250},
        {7, 1200},
        {8, 1300},
        {9, 1190},
        {10, 1210},
        {12, 300},
        {13, 5000},
        {14, -500},
        {16, -500},
        {15, 90000},
        {17, 90000},
        {18, 1235},
        {19, 1240},
        {24, 2900},
        {25, 2100},
        {31, 1},    // 5000 * 100 / 300000 = 1.67, truncated
        {32, 4166}, // 1250 * 100 / 30
        {33, 178},  // 1250 * 100 / 700
        {34, 30},
        {35, 300000},
        {36, 900000},
        {37, 700},
        {38, 1249},
        {42, 1245},
        {43, 10},
        {47, 14},
        {48, 1251},
        {52, 1255},
        {53, 20},
        {57, 24},
        {58, 1240},
        {62, 1244},
        {63, 7},
        {64, 77},
        {1, 0},
        {2, 0},
        {11, 0},
        {20, 0},
        {29, 0},
        {65, 0},
        {66, 0},
        {200, 0},
    };
    for (const Case& c : cases)
    {
        // A start value that no title gives, so a title that left the output unwritten would be
        // noticed even where 0 is expected.
        int nValue = 12345;
        item.GetTitleValue(BYTE(c.nTitle), &nValue);
        EXPECT_EQ(c.nValue, nValue) << "title " << c.nTitle;
    }
}

// Covers what happens when a difference turns negative, a divisor is zero or a result does not
// fit. Each case changes the full item through a small function and reads one title.
TEST(GoodsPriceTitles, DerivedTitlesAtTheirEdges)
{
    struct Case
    {
        const char* pszName;
        void (*pfnSet)(CGoodsPriceItem& p);
        int nTitle;
        int nValue;
    } cases[] = {
        {"volume fell below the saved one", [](CGoodsPriceItem& p) { p.m_nPrevVolume = 6000; }, 12, 0},
        {"no volume",
         [](CGoodsPriceItem& p)
         {
             p.m_Tick.m_nVolume = 0;
             // The difference would be 0 - (-10) = 10, yet the title must be 0: a volume of zero
             // is ruled out before the subtraction is looked at.
             p.m_nPrevVolume = -10;
         },
         12, 0},
        {"third figure fell", [](CGoodsPriceItem& p) { p.m_nPrevThirdFigure = 80; }, 63, 0},
        {"no third figure",
         [](CGoodsPriceItem& p)
         {
             p.m_Tick.m_nThirdFigure = 0;
             p.m_nPrevThirdFigure = -5;
         },
         63, 0},
        {"no circulating shares", [](CGoodsPriceItem& p) { p.m_dwCirculation = 0; }, 31, 0},
        {"negative earnings", [](CGoodsPriceItem& p) { p.m_nEarnings = -3; }, 32, 0},
        {"negative earnings shown", [](CGoodsPriceItem& p) { p.m_nEarnings = -3; }, 34, 0},
        {"zero net assets", [](CGoodsPriceItem& p) { p.m_nNetAssets = 0; }, 33, 0},
        {"negative net assets shown", [](CGoodsPriceItem& p) { p.m_nNetAssets = -1; }, 37, 0},
        {"negative price ratio", [](CGoodsPriceItem& p) { p.m_Tick.m_nPrice = -250; }, 32, -833},
        {"empty tick has no time", [](CGoodsPriceItem& p) { p.m_Tick.m_time = 0; }, 5, 0},
        {"turnover above int range",
         [](CGoodsPriceItem& p)
         {
             p.m_Tick.m_nVolume = 2000000000;
             // 2000000000 * 100 / 1 is far above the int range, so the product needs a wider type
             // and the result is capped at 2147483647 instead of wrapping round.
             p.m_dwCirculation = 1;
         },
         31, 2147483647},
    };
    for (const Case& c : cases)
    {
        CGoodsPriceExItem item = FullItem();
        c.pfnSet(item.m_PriceItem);
        int nValue = 12345;
        item.GetTitleValue(BYTE(c.nTitle), &nValue);
        EXPECT_EQ(c.nValue, nValue) << c.pszName;
    }
}

// The manager's title calls return 0 and clear the output when there is no table or no item, so a
// caller never shows a left-over value.
TEST(GoodsPriceTitles, ManagerAnswersFromTheItemsOnly)
{
    PriceWorld world;
    CGoodsPriceManager& prices = world.Prices();
    int nValue = 99;
    EXPECT_EQ(0, prices.GetTitleValue(4, 6, &nValue)); // no table yet
    EXPECT_EQ(0, nValue);
    CGoodsPriceExItem full = FullItem();
    // MakePrice leaves previous close and open at 0. For title 10 that zero means no value and the
    // result is 0, while for title 7 the call still succeeds.
    CGoodsPriceItem noClose = MakePrice(6, 500);
    world.Load({full.m_PriceItem, noClose});
    EXPECT_EQ(1, prices.GetTitleValue(4, 6, &nValue));
    EXPECT_EQ(1250, nValue);
    EXPECT_EQ(1, prices.GetTitleValue(4, 10, &nValue));
    EXPECT_EQ(1210, nValue);
    EXPECT_EQ(0, prices.GetTitleValue(6, 10, &nValue)); // previous close 0
    EXPECT_EQ(1, prices.GetTitleValue(6, 7, &nValue));  // open 0 is a value
    EXPECT_EQ(0, prices.GetTitleValue(9, 6, &nValue));  // no item
    EXPECT_EQ(0, nValue);

    BYTE titles[] = {6, 8, 63};
    int values[3] = {1, 1, 1};
    EXPECT_EQ(1, prices.GetTitleValueList(4, titles, 3, values));
    EXPECT_EQ(1250, values[0]);
    EXPECT_EQ(1300, values[1]);
    EXPECT_EQ(7, values[2]);
    CByteArray arTitles;
    arTitles.Add(9);
    arTitles.Add(25);
    EXPECT_EQ(1, prices.GetTitleValues(4, arTitles, values));
    EXPECT_EQ(1190, values[0]);
    EXPECT_EQ(2100, values[1]);
    EXPECT_EQ(0, prices.GetTitleValues(9, arTitles, values));
    // The array still held 1190 from the call before, so this shows that a failed list call clears
    // its outputs too.
    EXPECT_EQ(0, values[0]);

    // Last price against the newest of the last five.
    EXPECT_EQ(1, prices.CompareLastPrice(4));
    prices.FindItem(4)->m_PriceItem.m_nLastPrices[0] = 1250;
    EXPECT_EQ(0, prices.CompareLastPrice(4));
    prices.FindItem(4)->m_PriceItem.m_nLastPrices[0] = 1251;
    EXPECT_EQ(-1, prices.CompareLastPrice(4));
    // Goods without an item gives 0, the same answer as an unchanged price, so the result alone
    // does not tell the two apart.
    EXPECT_EQ(0, prices.CompareLastPrice(9));

    WORD w1 = 0, w2 = 0, w3 = 0, w4 = 0;
    EXPECT_EQ(1, prices.GetTradeTime(4, &w1, &w2, &w3, &w4));
    // The times are hour * 100 + minute: two sessions, 9:30 to 11:30 and 13:00 to 15:00. The extra
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<WORD>{930, 1130, 1300, 1500}), (std::vector<WORD>{w1, w2, w3, w4}));
    EXPECT_EQ(0, prices.GetTradeTime(9, &w1, &w2, &w3, &w4));
    GpExchangeManager->SetExchangeKind(0, 18);
    EXPECT_EQ(18, prices.GetExchangeKind(4)); // goods 4 is on exchange 0
    // 0xFF marks goods without an item, since 0 could not be told from an ordinary kind.
    EXPECT_EQ(0xFF, prices.GetExchangeKind(9));

    CByteArray textTitles;
    textTitles.Add(2);
    CStringArray texts;
    EXPECT_EQ(1, prices.GetTitleTexts(4, textTitles, texts));
    ASSERT_EQ(1, texts.GetSize());
    EXPECT_STREQ("G1004", texts[0]);
}

// The ratio is the day's volume divided by the average minute volume times the trading minutes so
// far. At 14:00 that is 120 morning minutes plus 60, so 36000 / (100 * 180) = 2.
TEST(GoodsPriceTitles, VolumeRatioCountsTradingMinutes)
{
    PriceWorld world;
    CGoodsPriceManager& prices = world.Prices();
    CGoodsPriceItem stock = MakePrice(2, 1000, 36000); // goods 2: a stock goods
    stock.m_nAvgMinuteVolume = 100;
    CGoodsPriceItem futures = MakePrice(3, 1000, 36000); // goods 3: not a stock goods
    futures.m_nAvgMinuteVolume = 100;
    CGoodsPriceItem noAverage = MakePrice(4, 1000, 36000);
    world.Load({stock, futures, noAverage});
    ClockScope clock(BeijingAt(12, 0));
    struct Case
    {
        int nHour, nMinute, nSecond;
        int nMinutes; // 0: no ratio
    } cases[] = {
        {9, 29, 59, 0},  {9, 30, 0, 0},   {9, 31, 30, 1},   {10, 0, 0, 30},  {11, 29, 59, 119}, {11, 30, 0, 120},
        {12, 0, 0, 120}, {13, 0, 0, 120}, {13, 0, 30, 120}, {14, 0, 0, 180}, {15, 0, 0, 240},   {16, 0, 0, 240},
    };
    for (const Case& c : cases)
    {
        clock.Set(BeijingAt(c.nHour, c.nMinute, c.nSecond));
        float fRatio = -1.0f;
        int nResult = prices.GetVolumeRatio(2, &fRatio);
        if (c.nMinutes == 0)
        {
            EXPECT_EQ(0, nResult) << c.nHour << ":" << c.nMinute;
            EXPECT_EQ(0.0f, fRatio);
        }
        else
        {
            EXPECT_EQ(1, nResult) << c.nHour << ":" << c.nMinute;
            EXPECT_FLOAT_EQ(36000.0f / (100.0f * c.nMinutes), fRatio) << c.nHour << ":" << c.nMinute;
        }
    }
    clock.Set(BeijingAt(14, 0));
    float fRatio = -1.0f;
    // Goods 3 has an average and a volume, so only its being no stock goods is left as the reason
    // for the refusal.
    EXPECT_EQ(0, prices.GetVolumeRatio(3, &fRatio));
    EXPECT_EQ(0.0f, fRatio);
    EXPECT_EQ(0, prices.GetVolumeRatio(4, &fRatio));
    EXPECT_EQ(0, prices.GetVolumeRatio(9, &fRatio));

    // Offline the store's records answer.
    EXPECT_EQ(1, prices.GetOffLineVolumeRatio(2, &fRatio));
    // The clock still stands at 14:00, so the store's record gives the same 2.0 as the live item.
    EXPECT_FLOAT_EQ(2.0f, fRatio);
    EXPECT_EQ(0, prices.GetOffLineVolumeRatio(3, &fRatio));
    EXPECT_EQ(0, prices.GetOffLineVolumeRatio(9, &fRatio));
}

// Closing sets a flag on the goods of the masked exchanges; clearing then starts a new day for
// them. Bit n % 8 of byte n / 8 stands for exchange n, so 0x0A in byte 0 means exchanges 1 and 3.
TEST(GoodsPriceItems, MarketClearAndCloseByExchangeMask)
{
    PriceWorld world;
    CGoodsPriceManager& prices = world.Prices();
    std::vector<CGoodsPriceItem> records;
    for (WORD w = 1; w <= 8; ++w)
    {
        CGoodsPriceExItem item = FullItem();
        item.m_PriceItem.m_wGoodsId = w;
        item.m_PriceItem.m_nAvgMinuteVolume = 55;
        item.m_PriceItem.m_wTickExtra = 9;
        records.push_back(item.m_PriceItem);
    }
    records[6].m_Tick.m_nPrice = 0; // goods 7: no last price, the close stays
    world.Load(records);
    BYTE mask[8] = {};
    mask[0] = 0x0A; // exchanges 1 and 3: goods 1, 3, 5, 7
    EXPECT_EQ(1, prices.OnMarketClose(mask));
    for (WORD w = 1; w <= 8; ++w)
        EXPECT_EQ(w % 2 == 1, (prices.FindItem(w)->m_PriceItem.m_Tick.m_byFlags & TICK_FLAG_CLOSED) != 0) << w;

    EXPECT_EQ(1, prices.OnMarketClear(mask));
    for (WORD w = 1; w <= 8; ++w)
    {
        const CGoodsPriceItem& p = prices.FindItem(w)->m_PriceItem;
        if (w % 2 == 0)
        {
            // The whole record is compared, so neither the close nor the clear may have touched
            // goods of other exchanges.
            EXPECT_EQ(0, memcmp(&p, &records[w - 1], sizeof(p))) << w;
            continue;
        }
        // Clearing moves the last price, 1250, into the previous close before it wipes the day's
        // figures. Goods 7 has no last price, so it keeps 1210 instead of getting a previous close
        // of 0.
        EXPECT_EQ(w == 7 ? 1210 : 1250, p.m_nPrevClose) << w;
        EXPECT_EQ(1, p.m_byCleared);
        EXPECT_EQ(0, p.m_Tick.m_time);
        EXPECT_EQ(0, p.m_Tick.m_nVolume);
        EXPECT_EQ(0, p.m_Tick.m_byFlags);
        // Everything of the day is gone; what describes the goods stays.
        CGoodsPriceItem expected;
        expected.m_wGoodsId = w;
        expected.m_wTickExtra = 9;
        expected.m_byCleared = 1;
        expected.m_nPrevClose = p.m_nPrevClose;
        expected.m_nAvgMinuteVolume = 55;
        EXPECT_EQ(0, memcmp(&p, &expected, sizeof(p))) << w;
    }
    // A mask bit of an exchange above the first byte.
    BYTE high[8] = {};
    high[7] = 0x80; // exchange 63
    // The call succeeds even though no held goods is on the masked exchange.
    EXPECT_EQ(1, prices.OnMarketClose(high));
    EXPECT_EQ(0, prices.FindItem(2)->m_PriceItem.m_Tick.m_byFlags & TICK_FLAG_CLOSED);
}

// Offline and before login the lookup fills one item owned by the manager from the store. The next
// lookup overwrites it, so a caller must finish with one answer before asking for another.
TEST(GoodsPriceItems, OfflineAnswersComeFromOneScratchItem)
{
    PriceWorld world;
    CGoodsPriceManager& prices = world.Prices();
    CGoodsPriceItem a = MakePrice(2, 1111, 0, 3);
    CGoodsPriceItem b = MakePrice(3, 2222, 0, 1);
    GpAmbrosel->AddToOffLineQtList(&a, GpGoodsManager->GetGoodsMainInfo(2));
    GpAmbrosel->AddToOffLineQtList(&b, GpGoodsManager->GetGoodsMainInfo(3));
    for (int nMode : {APPMODE_OFFLINE, APPMODE_NOT_LOGGED_IN})
    {
        world.m_mode.Set(nMode);
        CGoodsPriceExItem* pA = prices.GetGoodsPriceExItem(2);
        ASSERT_NE(nullptr, pA);
        EXPECT_EQ(2, pA->m_PriceItem.m_wGoodsId);
        EXPECT_EQ(3, pA->m_PriceItem.m_byDecimals);
        EXPECT_EQ(0, pA->m_PriceItem.m_Tick.m_nPrice); // prices come from the store itself
        CGoodsPriceExItem* pB = prices.GetGoodsPriceExItem(3);
        // Both calls give the same address, so pA now describes goods 3, as the next checks show.
        EXPECT_EQ(pA, pB);
        EXPECT_EQ(3, pA->m_PriceItem.m_wGoodsId);
        EXPECT_EQ(1, pA->m_PriceItem.m_byDecimals);
        EXPECT_EQ(GpAmbrosel->GetGoodsMainInfo(3), pA->m_pGoods);
        ASSERT_NE(nullptr, pA->m_pGoods);
        EXPECT_EQ(3, pA->m_pGoods->m_wGoodsId);
        // Goods without a record in the store gives null, not the scratch item with its old
        // content.
        EXPECT_EQ(nullptr, prices.GetGoodsPriceExItem(4));
    }
    // Online the store is not asked.
    world.m_mode.Set(APPMODE_ONLINE);
    EXPECT_EQ(nullptr, prices.GetGoodsPriceExItem(2));
}

// Reads single titles from a period record. Unlike the live item, the price ratios use the
// period's close and not the last price: 120 * 100 / 7 = 1714, whereas 121 would give 1728.
TEST(GoodsPriceItems, PeriodStatisticTitles)
{
    PeriodStatRecord r = {};
    r.m_wGoodsId = 3;
    r.m_nOpen = 100;
    r.m_nHigh = 130;
    r.m_nLow = 91;
    r.m_nClose = 120;
    r.m_nDayPrice = 111;
    r.m_nLastPrice = 121;
    r.m_nVolume = 400;
    r.m_dwAmount = 460; // average 460 * 100 / 400 = 115
    r.m_nOuterVolume = 250;
    r.m_nInnerVolume = 150;
    r.m_nThirdFigure = 8;
    r.m_dwCirculation = 3000;
    r.m_dwShareFigure = 9000;
    r.m_nEarnings = 7;
    r.m_nNetAssets = 90;
    struct Case
    {
        const char* pszName;
        void (*pfnSet)(PeriodStatRecord& r);
        int nTitle;
        int nValue;
    } cases[] = {
        {"open", nullptr, 7, 100},
        {"high", nullptr, 8, 130},
        {"low", nullptr, 9, 91},
        {"close", nullptr, 10, 120},
        {"further price", nullptr, 18, 111},
        {"last", nullptr, 6, 121},
        {"volume", nullptr, 13, 400},
        {"amount", nullptr, 15, 460},
        {"amount 17", nullptr, 17, 460},
        {"outer", nullptr, 24, 250},
        {"inner", nullptr, 25, 150},
        {"third", nullptr, 64, 8},
        {"circulation", nullptr, 35, 3000},
        {"share figure", nullptr, 36, 9000},
        {"earnings", nullptr, 34, 7},
        {"net assets", nullptr, 37, 90},
        {"turnover", nullptr, 31, 13},
        {"price/earnings", nullptr, 32, 1714},
        {"price/assets", nullptr, 33, 133},
        {"average", nullptr, 29, 115},
        {"average above high", [](PeriodStatRecord& r) { r.m_dwAmount = 600; }, 29, 110},
        {"average below low", [](PeriodStatRecord& r) { r.m_dwAmount = 100; }, 29, 110},
        {"average without volume",
         [](PeriodStatRecord& r)
         {
             r.m_nVolume = 0;
             r.m_nHigh = -3;
             r.m_nLow = -6;
         },
         29, -4},
        {"negative last", [](PeriodStatRecord& r) { r.m_nLastPrice = -1; }, 6, 0},
        {"no earnings", [](PeriodStatRecord& r) { r.m_nEarnings = 0; }, 32, 0},
        {"negative earnings", [](PeriodStatRecord& r) { r.m_nEarnings = -7; }, 34, 0},
        {"no circulation", [](PeriodStatRecord& r) { r.m_dwCirculation = 0; }, 31, 0},
        {"other title", nullptr, 12, 0},
    };
    for (const Case& c : cases)
    {
        // A copy per case, so that one case's change does not reach the next.
        PeriodStatRecord record = r;
        if (c.pfnSet != nullptr)
            c.pfnSet(record);
        EXPECT_EQ(c.nValue, Gf_GetPeriodStatTitleValue(record, BYTE(c.nTitle))) << c.pszName;
    }
}

// The table has entries 0 to 63, one per exchange code. Codes from 64 up are refused both when
// writing and when reading, and a refused read still sets its three outputs to 0.
TEST(GoodsPriceItems, MarketBreadthTableByExchangeCode)
{
    PriceWorld world;
    CGoodsPriceManager& prices = world.Prices();
    EXPECT_EQ(0, prices.GetLastChangeCode());
    struct Case
    {
        int nEntry;
        BOOL bKept;
    } cases[] = {{0, TRUE}, {12, TRUE}, {13, TRUE}, {63, TRUE}, {64, FALSE}, {255, FALSE}};
    for (const Case& c : cases)
    {
        WORD wRising = 9, wFalling = 9, wUnchanged = 9;
        // A new manager's table is cleared.
        EXPECT_EQ(c.bKept, prices.GetMarketBreadth(BYTE(c.nEntry), &wRising, &wFalling, &wUnchanged)) << c.nEntry;
        // The outputs start at 9 and are unsigned, so a sum of 0 means that each of them was
        // written as 0.
        EXPECT_EQ(0, wRising + wFalling + wUnchanged) << c.nEntry;
    }
    for (const Case& c : cases)
        EXPECT_EQ(c.bKept, prices.SetMarketBreadth(BYTE(c.nEntry), WORD(100 + c.nEntry), WORD(200 + c.nEntry),
                                                   WORD(300 + c.nEntry)))
            << c.nEntry;
    // Writing an entry records the kind of change. The refused writes for 64 and 255 came last and
    // did not take the code away.
    EXPECT_EQ(PRICE_CHANGE_BREADTH, prices.GetLastChangeCode());
    for (const Case& c : cases)
    {
        WORD wRising = 9, wFalling = 9, wUnchanged = 9;
        EXPECT_EQ(c.bKept, prices.GetMarketBreadth(BYTE(c.nEntry), &wRising, &wFalling, &wUnchanged)) << c.nEntry;
        EXPECT_EQ(c.bKept ? 100 + c.nEntry : 0, wRising) << c.nEntry;
        EXPECT_EQ(c.bKept ? 200 + c.nEntry : 0, wFalling) << c.nEntry;
        EXPECT_EQ(c.bKept ? 300 + c.nEntry : 0, wUnchanged) << c.nEntry;
    }
    // Entries stay apart.
    WORD wRising = 0, wFalling = 0, wUnchanged = 0;
    prices.GetMarketBreadth(1, &wRising, &wFalling, &wUnchanged);
    // Entry 1 was never written and still reads as zero, although its neighbour 0 holds 100, 200
    // and 300.
    EXPECT_EQ(0, wRising + wFalling + wUnchanged);
}

// With the fourth argument TRUE the call also releases held goods that the page does not list. A
// FALSE from GetPageGoodsIds does not stop this, because the ids it did deliver still count, and
// an empty list releases everything once. Without a shell service nothing is known about the page,
// so the call fails and keeps the counts.
TEST(GoodsPriceRegistration, UnlistedGoodsAreReleasedAlsoBesideAnEmptyPane)
{
    struct Case
    {
        const char* pszName;
        bool bShell;
        std::vector<WORD> page;
        BOOL bComplete; // GetPageGoodsIds' result
        int nResult;
        std::vector<int> counts; // of goods 1 to 4 after the call
    } cases[] = {
        // Goods 1 to 4 are held twice: a release only counts down, nothing is sent.
        {"page shows 1 and 3", true, {1, 3}, TRUE, 1, {2, 1, 2, 1}},
        {"an empty pane beside panes showing 2", true, {2}, FALSE, 1, {1, 2, 1, 1}},
        {"only an empty pane", true, {}, FALSE, 1, {1, 1, 1, 1}},
        {"no main frame", false, {}, FALSE, 0, {2, 2, 2, 2}},
    };
    for (const Case& c : cases)
    {
        // A fresh world per case, because the calls change the counts and one case takes the shell
        // service away.
        PriceWorld world;
        CGoodsPriceManager& prices = world.Prices();
        world.Load(Records({1, 2, 3, 4}));
        for (WORD w = 1; w <= 4; ++w)
            prices.FindItem(w)->m_nRegCount = 2;
        world.m_shell.m_pageIds = c.page;
        world.m_shell.m_bPageComplete = c.bComplete;
        if (!c.bShell)
            GpPriceShellService = NULL;
        EXPECT_EQ(c.nResult, prices.DeleteAddGoods(NULL, CWordArray(), CWordArray(), TRUE, 1)) << c.pszName;
        for (WORD w = 1; w <= 4; ++w)
            EXPECT_EQ(c.counts[w - 1], prices.GetRegCount(w)) << c.pszName << ", goods " << w;
        EXPECT_TRUE(world.m_boxes.m_boxes.empty()) << c.pszName;
    }
}

// The page limit counts different goods: 200 entries for 100 goods pass, while 151 different ones
// are refused. Counting entries would turn away a page that shows the same goods in two panes.
TEST(GoodsPriceRegistration, AGoodsShownTwiceCountsOnceAgainstThePageLimit)
{
    PriceWorld world(200);
    CGoodsPriceManager& prices = world.Prices();
    world.Load(Records({1}));
    // 100 goods, each listed twice (two panes, or a pane and the ticker).
    std::vector<WORD> page = Range(1, 100);
    std::vector<WORD> twice = page;
    twice.insert(twice.end(), page.begin(), page.end());
    world.m_shell.ShowPage(twice);
    CWordArray reg;
    Fill(reg, {150});
    // The limit passes; with no request library the request then fails quietly.
    ASSERT_EQ(nullptr, GpKelvora);
    // The result is 0 here and also after a refusal, so it is the absence of a message box that
    // shows the limit was passed.
    EXPECT_EQ(0, prices.DeleteAddGoods(NULL, CWordArray(), reg, FALSE, 1));
    EXPECT_TRUE(world.m_boxes.m_boxes.empty());
    // 151 different goods are refused.
    world.m_shell.ShowPage(Range(1, 151));
    EXPECT_EQ(0, prices.DeleteAddGoods(NULL, CWordArray(), reg, FALSE, 1));
    ASSERT_EQ(1u, world.m_boxes.m_boxes.size());
    EXPECT_STREQ(PRICE_TEXT_TOO_MANY_SHOWN, world.m_boxes.m_boxes[0].m_strText);
}
