// The quote pane's format record, column records and row list: their stored
// bytes built by hand, damaged input, the row list's operations, and the
// message pump of long work.
#include "QuotePaneFormat.h"
#include "QuoteIds.h"
#include "QuoteTestSupport.h"

#include "MessagePump.h"

#include <string.h>

using namespace quotetest;

namespace
{

// The untagged (older) form of a record: row height first, no row backgrounds.
Bytes UntaggedFormatBytes(int nRowHeight)
{
    // Writes the fields in stored order. The row height comes first, so a height of 20 makes the
    // first byte 20 and not the "v" of the tag, and by that byte the loader tells the two forms
    // apart.
    ByteWriter w;
    w.U32(nRowHeight).U32(7).U32(21).U32(17).U8(0).U8(1);
    w.U32(0x0000FE).U32(0x008001).U32(0x000002).U32(0x004081).U32(0xFE0000);
    w.Fixed("Arial", 32).U32(1).F32(12.0f).U8(2).U32(0x010203).U32(0x0A0B0C);
    w.Fixed("Courier New", 32).U32(2).F32(11.0f).U8(3).U32(0x111111).U32(0x00ABCDEF).U32(0).U32(0x222222).U32(1).U32(1);
    return w.m_bytes;
}
} // namespace

TEST(QuotePaneFormat, DefaultRecordIsTheTaggedFormByteForByte)
{
    CQTPaneFormat format;
    format.SetDefaults();
    // Compares the stored bytes with a record built by hand, so a change in field order, width or
    // default shows up here.
    Bytes bytes = StoreWith([&](CArchive& ar) { format.Serialize(ar); });
    ASSERT_EQ(bytes.size(), (size_t)QTPANEFORMAT_TAGGED_SIZE);
    EXPECT_EQ(bytes, DefaultFormatBytes());
}

TEST(QuotePaneFormat, TaggedRecordReadsBackEveryField)
{
    Bytes bytes = DefaultFormatBytes();
    bytes[1] = 'x'; // only the first byte decides
    // The four tag bytes come first, so this is the low byte of the row height.
    bytes[4] = 20;  // row height
    CQTPaneFormat format;
    ASSERT_TRUE(LoadWith(bytes, [&](CArchive& ar) { format.Serialize(ar); }));
    EXPECT_EQ(format.m_nRowHeight, 20);
    EXPECT_EQ(format.m_nHeaderHeight, 19);
    EXPECT_EQ(format.m_crFlash, RGB(0, 0, 255));
    EXPECT_STREQ(format.m_szHeaderFace, "Times New Roman");
    EXPECT_FLOAT_EQ(format.m_fCellSize, 14.0f);
    EXPECT_EQ(format.m_nGridLineMode, 3);
}

TEST(QuotePaneFormat, UntaggedRecordLoadsAndStoresTagged)
{
    Bytes bytes = UntaggedFormatBytes(20);
    ASSERT_EQ(bytes.size(), (size_t)QTPANEFORMAT_UNTAGGED_SIZE);
    CQTPaneFormat format;
    ASSERT_TRUE(LoadWith(bytes, [&](CArchive& ar) { format.Serialize(ar); }));
    EXPECT_EQ(format.m_nRowHeight, 20);
    EXPECT_EQ(format.m_nReserved1, 7);
    EXPECT_EQ(format.m_nHeaderHeight, 21);
    // A COLORREF keeps red in its low byte, so the stored 0xFE0000 is a blue.
    EXPECT_EQ(format.m_crFlash, RGB(0, 0, 0xFE));
    EXPECT_STREQ(format.m_szHeaderFace, "Arial");
    EXPECT_EQ(format.m_crHeaderBack, (COLORREF)0x0A0B0C);
    EXPECT_EQ(format.m_crFixedBack, (COLORREF)0x00ABCDEF);
    // Both row backgrounds take the fixed-cell background.
    EXPECT_EQ(format.m_crEvenRowBack, (COLORREF)0x00ABCDEF);
    EXPECT_EQ(format.m_crOddRowBack, (COLORREF)0x00ABCDEF);
    EXPECT_EQ(format.m_bVScrollBar, 1);
    // Loading the older form does not bind the record to it: storing writes the tag "v001" and the
    // two row backgrounds as well.
    Bytes again = StoreWith([&](CArchive& ar) { format.Serialize(ar); });
    ASSERT_EQ(again.size(), (size_t)QTPANEFORMAT_TAGGED_SIZE);
    EXPECT_EQ(memcmp(again.data(), "v001", 4), 0);
}

TEST(QuotePaneFormat, ShortRecordRaisesTheArchiveError)
{
    Bytes bytes = DefaultFormatBytes();
    // The cuts fall before the tag, inside it and at two places in the fields behind it; each must
    // end in the archive's error and not in a half-read record taken as good.
    for (size_t n : {0u, 3u, 50u, 163u})
    {
        Bytes cut(bytes.begin(), bytes.begin() + n);
        CQTPaneFormat format;
        EXPECT_FALSE(LoadWith(cut, [&](CArchive& ar) { format.Serialize(ar); })) << n;
    }
}

TEST(TitleInfo, WidthIsStoredInHundredths)
{
    // The stored form is one byte of id, the width times 100 in 32 bits and the low 16 bits of the
    // tag: tag 0x12345 is stored as 0x2345, and width -5 as -500.
    struct Case
    {
        int nWidth;
        int nTag;
        Bytes bytes;
    } cases[] = {
        {123, 0x12345, ByteWriter().U8(7).U32(12300).U16(0x2345).m_bytes},
        {0, 0, ByteWriter().U8(7).U32(0).U16(0).m_bytes},
        {-5, 1, ByteWriter().U8(7).U32((unsigned long)-500).U16(1).m_bytes},
    };
    for (const Case& c : cases)
    {
        CTitleInfo info;
        info.m_byTitleId = 7;
        info.m_nWidth = c.nWidth;
        info.m_nTag = c.nTag;
        EXPECT_EQ(StoreWith([&](CArchive& ar) { info.Serialize(ar); }), c.bytes) << c.nWidth;
    }
    // Reading divides by 100 and drops the fraction towards zero: 12399 gives 123, -12399 gives
    // -123 and -1 gives 0.
    struct Read
    {
        long nStored;
        int nWidth;
    } reads[] = {{12300, 123}, {12399, 123}, {-12399, -123}, {99, 0}, {-1, 0}};
    for (const Read& r : reads)
    {
        CTitleInfo info;
        ASSERT_TRUE(LoadWith(ByteWriter().U8(9).U32((unsigned long)r.nStored).U16(0xBEEF).m_bytes,
                             [&](CArchive& ar) { info.Serialize(ar); }));
        EXPECT_EQ(info.m_byTitleId, 9);
        EXPECT_EQ(info.m_nWidth, r.nWidth) << r.nStored;
        // The 16-bit tag comes back without a sign: 0xBEEF stays positive in the int.
        EXPECT_EQ(info.m_nTag, 0xBEEF);
    }
    CTitleInfo fresh;
    EXPECT_EQ(fresh.m_byTitleId, 255);
    EXPECT_EQ(fresh.m_nWidth, 8);
}

// ---- Row list ------------------------------------------------------------------------------------

namespace
{
// Lets a test write a goods list in braces where a CWordArray is wanted.
struct Ids : CWordArray
{
    Ids(std::initializer_list<WORD> ids)
    {
        for (WORD w : ids)
            Add(w);
    }
};

// Returns (goods id, row) pairs in list order and checks on the way that looking up each id leads
// to the same item, so each comparison made with it also tests the index. Meant for lists below
// 65,535 rows, because the WORD counter could not pass that number.
std::vector<std::pair<WORD, WORD>> Rows(CCommodityItemMgr& list)
{
    std::vector<std::pair<WORD, WORD>> rows;
    WORD n = list.GetCount();
    for (WORD i = 1; i <= n; i++)
    {
        CommodityItem* pItem = nullptr;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(list.GetItem(i, &pItem));
        rows.push_back({pItem->m_wGoodsId, pItem->m_wRow});
        CommodityItem* pIndexed = nullptr;
        EXPECT_TRUE(list.LookupGoods(pItem->m_wGoodsId, &pIndexed));
        EXPECT_EQ(pIndexed, pItem);
    }
    return rows;
}

typedef std::vector<std::pair<WORD, WORD>> RowTable;
} // namespace

TEST(CommodityItemMgr, ResetAndEmptyList)
{
    CCommodityItemMgr list;
    list.Reset();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetCapacity(), 11);
    // The order of these calls matters: after a reset the first row reads 0xFFFF until GetCount
    // has run, and 0 from then on.
    EXPECT_EQ(list.GetGoodsId(1), 0xFFFFu);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetGoodsId(1), 0u); // past the count now
    CommodityItem* pItem = nullptr;
    EXPECT_FALSE(list.GetItem(1, &pItem));
}

TEST(CommodityItemMgr, OperationsAsATable)
{
    // Each case starts from a new list. The expected pairs show that rows stay numbered from 1
    // without gaps after each operation.
    struct Case
    {
        const char* pszName;
        std::function<void(CCommodityItemMgr&)> act;
        RowTable rows;
    } cases[] = {
        {"set",
         [](CCommodityItemMgr& l) {
             l.SetGoodsList(Ids({5, 6, 7}));
         },
         {{5, 1}, {6, 2}, {7, 3}}},
        {"remove first",
         [](CCommodityItemMgr& l)
         {
             l.SetGoodsList(Ids({5, 6, 7}));
             EXPECT_TRUE(l.RemoveGoods(5));
         },
         {{6, 1}, {7, 2}}},
        {"remove unknown",
         [](CCommodityItemMgr& l)
         {
             l.SetGoodsList(Ids({5, 6}));
             EXPECT_FALSE(l.RemoveGoods(9));
         },
         {{5, 1}, {6, 2}}},
        {"remove list",
         [](CCommodityItemMgr& l)
         {
             l.SetGoodsList(Ids({5, 6, 7, 8}));
             // The result counts the goods that were found: 8 and 6, but not 99. Their order in
             // the argument does not matter.
             EXPECT_EQ(l.RemoveGoodsList(Ids({8, 6, 99})), 2);
         },
         {{5, 1}, {7, 2}}},
        {"add to empty",
         [](CCommodityItemMgr& l)
         {
             l.Reset();
             // Called for its effect on a list just reset, as in the test above, and not for the
             // number.
             l.GetCount();
             EXPECT_TRUE(l.AddGoods(4));
             // A goods already in the list is refused and keeps its row.
             EXPECT_FALSE(l.AddGoods(4));
             EXPECT_TRUE(l.AddGoods(3));
         },
         {{4, 1}, {3, 2}}},
        {"swap",
         [](CCommodityItemMgr& l)
         {
             l.SetGoodsList(Ids({5, 6, 7}));
             // The ids change places while the row numbers stay in order; a row past the end
             // changes nothing.
             EXPECT_TRUE(l.SwapItems(1, 3));
             EXPECT_FALSE(l.SwapItems(1, 4));
         },
         {{7, 1}, {6, 2}, {5, 3}}},
        {"set id",
         [](CCommodityItemMgr& l)
         {
             l.SetGoodsList(Ids({5, 6}));
             EXPECT_TRUE(l.SetGoodsId(2, 6)); // the same id: nothing changes
             EXPECT_TRUE(l.SetGoodsId(2, 9));
             EXPECT_FALSE(l.SetGoodsId(3, 1));
             CommodityItem* p = nullptr;
             // The old id must leave the index along with the row, or a lookup would still find
             // it.
             EXPECT_FALSE(l.LookupGoods(6, &p));
         },
         {{5, 1}, {9, 2}}},
    };
    for (Case& c : cases)
    {
        CCommodityItemMgr list;
        c.act(list);
        EXPECT_EQ(Rows(list), c.rows) << c.pszName;
    }
}

TEST(CommodityItemMgr, RemovingEveryGoodsLeavesTheEmptyList)
{
    CCommodityItemMgr list;
    list.SetGoodsList(Ids({5, 6, 7}));
    EXPECT_EQ(list.RemoveGoodsList(Ids({5, 6, 7})), 3);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetCount(), 0);
    // An emptied list can be filled again, and removing its last goods singly ends in the same
    // empty state.
    list.SetGoodsList(Ids({1}));
    EXPECT_TRUE(list.RemoveGoods(1));
    EXPECT_TRUE(list.IsEmpty());
}

TEST(CommodityItemMgr, EleventhGoodsGrowsTheArrayTo21)
{
    CCommodityItemMgr list;
    list.SetGoodsList(Ids({100}));
    // A new list gets room for its goods and ten more: 1 + 10 = 11.
    ASSERT_EQ(list.GetCapacity(), 11);
    RowTable expected = {{100, 1}};
    for (WORD w = 101; w < 110; w++)
    {
        ASSERT_TRUE(list.AddGoods(w));
        // Goods 101 stands in row 2, so the row is the id less 99.
        expected.push_back({w, WORD(w - 99)});
    }
    EXPECT_EQ(list.GetCapacity(), 11);
    // Growth comes when the last slot is filled, not at the add after it: 11 goods in 11 slots
    // lead to 11 + 10 = 21.
    ASSERT_TRUE(list.AddGoods(110)); // the 11th fills the array: it grows
    expected.push_back({110, 11});
    EXPECT_EQ(list.GetCapacity(), 21);
    EXPECT_EQ(Rows(list), expected);
}

TEST(CommodityItemMgr, SavedOrderComesBackOnlyIntoItsOwnArray)
{
    CCommodityItemMgr list;
    list.SetGoodsList(Ids({1, 2, 3}));
    ASSERT_TRUE(list.SaveOrder());
    list.SwapItems(1, 3);
    list.RestoreSaved();
    EXPECT_EQ(Rows(list), (RowTable{{1, 1}, {2, 2}, {3, 3}}));

    // A growth replaces the array: the copy goes and nothing is written back.
    list.SetGoodsList(Ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    ASSERT_TRUE(list.SaveOrder());
    list.SwapItems(1, 2);
    ASSERT_TRUE(list.AddGoods(11)); // 11 of 20: no growth yet
    EXPECT_TRUE(list.HasSavedOrder());
    // The 20th goods fills the 20 slots, so the array grows to 30 and the saved order is dropped.
    for (WORD w = 12; w <= 20; w++)
        ASSERT_TRUE(list.AddGoods(w));
    EXPECT_EQ(list.GetCapacity(), 30);
    EXPECT_FALSE(list.HasSavedOrder());
    list.RestoreSaved();
    // The swap made before the growth still stands, which shows that RestoreSaved wrote nothing.
    EXPECT_EQ(list.GetGoodsId(1), 2u);
    EXPECT_EQ(list.GetGoodsId(20), 20u);
    EXPECT_FALSE(list.DiscardSaved());

    // Removal, a new list and a reset end the copy too.
    for (auto change :
         std::vector<std::function<void(CCommodityItemMgr&)>>{[](CCommodityItemMgr& l) { l.RemoveGoods(2); },
                                                              [](CCommodityItemMgr& l) {
                                                                  l.SetGoodsList(Ids({7, 8}));
                                                              },
                                                              [](CCommodityItemMgr& l) { l.Reset(); }})
    {
        // A new list with its own saved order for each change, so that one change cannot hide the
        // effect of another.
        CCommodityItemMgr other;
        other.SetGoodsList(Ids({1, 2, 3}));
        ASSERT_TRUE(other.SaveOrder());
        change(other);
        EXPECT_FALSE(other.HasSavedOrder());
    }
}

TEST(CommodityItemMgr, StoredFormIsMagicCountAndItems)
{
    CCommodityItemMgr list;
    list.SetGoodsList(Ids({0x0102, 0x0304}));
    // After the four letters come the count and then id and row of each item, all as 16-bit
    // numbers.
    Bytes expected = ByteWriter().Raw("RGMC", 4).U16(2).U16(0x0102).U16(1).U16(0x0304).U16(2).m_bytes;
    EXPECT_EQ(StoreWith([&](CArchive& ar) { list.Serialize(ar); }), expected);

    CCommodityItemMgr back;
    ASSERT_TRUE(LoadWith(expected, [&](CArchive& ar) { back.Serialize(ar); }));
    EXPECT_EQ(Rows(back), (RowTable{{0x0102, 1}, {0x0304, 2}}));
    // Loading leaves the same ten spare slots as setting a list: 2 + 10.
    EXPECT_EQ(back.GetCapacity(), 12);

    CCommodityItemMgr none;
    none.SetGoodsList(CWordArray());
    EXPECT_EQ(StoreWith([&](CArchive& ar) { none.Serialize(ar); }), ByteWriter().Raw("RGMC", 4).U16(0).m_bytes);
}

// Uses the quote fixture because a failed load shows message boxes, which the test collects with
// TakeBoxes.
class RowListLoad : public QuoteFixture
{
};

TEST_F(RowListLoad, DamagedStreamsShowTheMessagesResetAndPassTheErrorOn)
{
    Bytes good = ByteWriter().Raw("RGMC", 4).U16(3).U16(11).U16(1).U16(12).U16(2).U16(13).U16(3).m_bytes;
    std::vector<std::pair<std::string, Bytes>> damaged;
    // The good stream has 4 + 2 + 3 * 4 = 18 bytes, so it is cut at each length from 0 to 17.
    for (size_t n = 0; n < good.size(); n++)
        damaged.push_back({"cut at " + std::to_string(n), Bytes(good.begin(), good.begin() + n)});
    Bytes wrongMagic = good;
    wrongMagic[0] = 'X';
    damaged.push_back({"wrong magic", wrongMagic});
    // A count the 16-bit capacity cannot hold (count + 10 above 65,535).
    damaged.push_back({"huge count", ByteWriter().Raw("RGMC", 4).U16(65530).U16(1).U16(1).m_bytes});
    // In 16 bits, 65530 + 10 would wrap to 4 and 65535 + 10 to 9, giving a tiny array for a huge
    // count.
    damaged.push_back({"max count", ByteWriter().Raw("RGMC", 4).U16(0xFFFF).m_bytes});
    const std::string strBad = LangString(IDS_QUOTE_RECORD_BAD);
    const std::string strReset = LangString(IDS_QUOTE_ROWS_RESET);
    // Two empty texts would also compare equal below, so the message must really have been found.
    ASSERT_FALSE(strBad.empty());
    for (const auto& item : damaged)
    {
        CCommodityItemMgr list;
        // Rows from before the load make it visible that the failure empties the list.
        list.SetGoodsList(Ids({1, 2}));
        EXPECT_FALSE(LoadWith(item.second, [&](CArchive& ar) { list.Serialize(ar); })) << item.first;
        // First the damaged record is reported, then the reset. Taking the boxes also clears them,
        // so each stream is judged by its own two.
        EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{strBad, strReset})) << item.first;
        EXPECT_TRUE(list.IsEmpty()) << item.first;
        EXPECT_EQ(list.GetCount(), 0) << item.first;
    }
    // The whole stream still loads.
    CCommodityItemMgr list;
    EXPECT_TRUE(LoadWith(good, [&](CArchive& ar) { list.Serialize(ar); }));
    EXPECT_EQ(Rows(list), (RowTable{{11, 1}, {12, 2}, {13, 3}}));
    EXPECT_TRUE(TakeBoxes().empty());
}

// ---- The pump of long work --------------------------------------------------------------------

namespace
{
// Counts what is really dispatched to the window; key presses are counted together with the mouse
// clicks.
class CPumpTarget : public CWnd
{
public:
    int m_nTimers = 0;
    int m_nClicks = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER)
            m_nTimers++;
        else if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_KEYDOWN)
            m_nClicks++;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
} // namespace

TEST(PumpMessages, DispatchesATimerAndDropsAClick)
{
    CPumpTarget target;
    ASSERT_TRUE(target.CreateEx(0, AfxRegisterWndClass(0), "pump", WS_POPUP, CRect(0, 0, 10, 10), NULL, 0));
    ::PostMessage(target.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ::PostMessage(target.m_hWnd, WM_TIMER, 7, 0);
    ::PostMessage(target.m_hWnd, WM_KEYDOWN, 'A', 1);
    // The timer message is posted between the click and the key, so the pump must get past the
    // input to reach it.
    Gf_PumpMessages();
    EXPECT_EQ(target.m_nTimers, 1);
    EXPECT_EQ(target.m_nClicks, 0);
    MSG msg;
    // An empty queue shows that the input was removed and not just left for a later loop to
    // deliver.
    EXPECT_FALSE(::PeekMessageW(&msg, target.m_hWnd, 0, 0, PM_NOREMOVE));
    target.DestroyWindow();
}

TEST(CommodityItemMgr, AListLongerThanTheCapacityHoldsIsCut)
{
    CWordArray ids;
    // With ten spare slots this list would need a capacity of 65,540. It is cut to 65,525 goods,
    // which with the spare slots makes exactly 65,535.
    ids.SetSize(65530);
    for (INT_PTR i = 0; i < ids.GetSize(); i++)
        ids[i] = WORD(i);
    CCommodityItemMgr list;
    list.SetGoodsList(ids);
    EXPECT_EQ(list.GetCount(), 65525);
    EXPECT_EQ(list.GetCapacity(), 65535);
    // Ids equal their index from 0, so row 65525 holds 65524.
    EXPECT_EQ(list.GetGoodsId(65525), 65524u);
    // Filling the last free slots never wraps the 16-bit capacity.
    for (WORD w = 65525; w < 65535; w++)
        EXPECT_TRUE(list.AddGoods(w)) << w;
    EXPECT_EQ(list.GetCount(), 65535);
    // Filling the last slot normally makes the array grow; at the 16-bit limit the capacity stays
    // where it is.
    EXPECT_EQ(list.GetCapacity(), 65535);
    EXPECT_EQ(list.GetGoodsId(65535), 65534u);
    CommodityItem* pItem = nullptr;
    // The index must still work for goods added near the limit: id 65530 stands in row 65531.
    ASSERT_TRUE(list.LookupGoods(65530, &pItem));
    EXPECT_EQ(pItem->m_wRow, 65531);
}
