// The K-line type: names, goods, signal settings, overlay colours, the page
// tail, the band array, destruction and the signal images of each language.
#include "ChartTestSupport.h"
#include "HistoryTestSupport.h"
#include "KChart.h"

using namespace charttest;

namespace
{
// Adds nothing of its own to ChartFixture; it only gives these tests their suite name. The pane
// m_pPane used throughout comes from the base.
class KChartTest : public ChartFixture
{
};
} // namespace

TEST_F(KChartTest, NamesOfTheMainKLineAndOfOverlays)
{
    // Declared first so that it is destroyed last, after the charts that look up goods names while
    // it is in place.
    historytest::ModelScope model;
    CGoodsMainInfo nine = historytest::MakeGoods(300, "123456789", 1);
    ASSERT_EQ(model.Goods()->AddGoods(&nine), 1);

    CKChart main(CRect(0, 300, 400, 0), m_pPane);
    EXPECT_EQ(main.m_chOverlayIndex, -1);
    EXPECT_STREQ((const char*)main.GetGraphName(), "Ｋ线图");

    CKChart overlay(0, 8, CRect(0, 300, 400, 0), m_pPane, 10.0f);
    EXPECT_STREQ((const char*)overlay.GetGraphName(), "CU0502 Ｋ线图");
    CKChart full(1, 300, CRect(0, 300, 400, 0), m_pPane, 10.0f); // a code of all 9 characters
    EXPECT_STREQ((const char*)full.GetGraphName(), "123456789 Ｋ线图");
    // Goods id 4321 is not added by this test, and the lookup finds no code for it, so the name
    // falls back to the bare title without a prefix.
    CKChart unknown(2, 4321, CRect(0, 300, 400, 0), m_pPane, 10.0f);
    EXPECT_STREQ((const char*)unknown.GetGraphName(), "Ｋ线图");
}

TEST_F(KChartTest, GoodsByOverlayIndexWhateverTheType)
{
    CKChart main(CRect(0, 300, 400, 0), m_pPane);
    EXPECT_EQ(main.GetGoodsId(), 7);
    // The overlay holds goods 9 while the pane holds 7, so the result tells which of the two was
    // used.
    CKChart overlay(0, 9, CRect(0, 300, 400, 0), m_pPane, 1.0f);
    // A braced list in a range-for must deduce one element type, hence the cast on the one
    // constant that is not already a WORD.
    for (WORD wType : {GRAPH_KLINE, GRAPH_TWO_WAY_VOLUME, (WORD)GRAPH_PRICE_ADD, GRAPH_VOLUME})
    {
        overlay.m_wGraphType = wType;
        EXPECT_EQ(overlay.GetGoodsId(), 9) << wType;
    }
    // A plain graph of the volume type keeps the base's rule: the pane's goods.
    CGraph volume(CRect(0, 300, 400, 0), m_pPane);
    // Type, index and goods id are set just as on the overlay above, so only the class differs:
    // CKChart answers 9, CGraph answers 7.
    volume.m_wGraphType = GRAPH_VOLUME;
    volume.m_chOverlayIndex = 0;
    volume.m_wOverlayGoodsId = 9;
    EXPECT_EQ(volume.GetGoodsId(), 7);
}

TEST_F(KChartTest, ConstructorsAndHeldRecords)
{
    // Must be set before the charts are built, because the constructors that take a pane size
    // m_arCostLevels from it. The default constructor has no pane and leaves the array empty.
    m_pPane->m_nCostLevels = 70;
    CKChart main(CRect(0, 300, 400, 0), m_pPane);
    EXPECT_EQ(main.m_wGraphType, GRAPH_KLINE);
    EXPECT_EQ(main.m_nMenuId, 235);
    EXPECT_EQ(main.m_wDecimals, 0);
    EXPECT_EQ(main.m_arCostLevels.GetSize(), 70);
    EXPECT_EQ(main.GetTitleColor(), main.m_crUp);
    int nLength = 0;
    EXPECT_STREQ(main.GetLegendText(&nLength), "开盘 ");
    // The length does not cover the whole string: at two bytes a Chinese character the two
    // characters make 4, and the trailing space would be a fifth.
    EXPECT_EQ(nLength, 4);

    CKChart serial;
    EXPECT_EQ(serial.m_arCostLevels.GetSize(), 0);
    EXPECT_EQ(serial.m_wGraphType, GRAPH_KLINE);

    CKChart overlay(0, 9, CRect(0, 300, 400, 0), m_pPane, 12.5f);
    EXPECT_FLOAT_EQ(overlay.m_fBaseValue, 12.5f);
    EXPECT_EQ(overlay.m_arCostLevels.GetSize(), 70);
    EXPECT_EQ(overlay.m_imgSellMarks.GetSafeHandle(), (HIMAGELIST)NULL);
    EXPECT_EQ(overlay.m_imgBuyMarks.GetSafeHandle(), (HIMAGELIST)NULL);

    // The held copy: none, then records with the last index the cache gave.
    int nLast = -5;
    // Starts non-zero so that the 0 expected below must have been written by the call.
    WORD wCount = 30;
    EXPECT_EQ(main.GetPeriodData(&nLast, &wCount), nullptr);
    EXPECT_EQ(wCount, 0);
    // The chart takes over this buffer and releases it when destroyed. It comes from malloc
    // because the field may also be grown with realloc, as the destruction test does.
    main.m_pRecords = (CPeriodRecord*)malloc(3 * sizeof(CPeriodRecord));
    // 0x10003 is 65539; its low 16 bits are 3, which matches the three records allocated.
    main.m_iCurrentScreenDataCount = 0x10003; // the count is taken in 16 bits
    // The position belongs to the last held record, so the copy covers positions -6, -5 and -4 at
    // offsets 0, 1 and 2.
    main.m_nRecordPos = -4;
    nLast = -1;
    wCount = 100;
    EXPECT_EQ(main.GetPeriodData(&nLast, &wCount), main.m_pRecords);
    EXPECT_EQ(wCount, 3);
    EXPECT_EQ(nLast, -4);

    // A count asked is honoured: that many held records ending at the position
    // asked (as many as there are); 0 asks for all of them.
    const struct
    {
        // Position and count go in, offset, count and position come out. For {-4, 2} the last
        // offset is 2, so the first is 2 - 2 + 1 = 1. For {-5, 9} only offsets 0 and 1 lie at or
        // before the position, so the count drops to 2.
        int nLast;
        WORD wCount;
        int nFirstIndex; // into the copy
        WORD wGot;
        int nLastGot;
    } cases[] = {
        {-4, 2, 1, 2, -4}, {-4, 3, 0, 3, -4}, {-5, 2, 0, 2, -5}, {-5, 9, 0, 2, -5},
        {-6, 1, 0, 1, -6}, {-4, 0, 0, 3, -4}, {-7, 1, 0, 3, -4}, // outside the copy: all of it
    };
    for (const auto& c : cases)
    {
        // Both arguments are overwritten by the call, so they are loaded afresh for each case.
        nLast = c.nLast;
        wCount = c.wCount;
        EXPECT_EQ(main.GetPeriodData(&nLast, &wCount), main.m_pRecords + c.nFirstIndex) << c.nLast << " " << c.wCount;
        EXPECT_EQ(wCount, c.wGot) << c.nLast << " " << c.wCount;
        EXPECT_EQ(nLast, c.nLastGot) << c.nLast << " " << c.wCount;
    }
}

TEST_F(KChartTest, OverlayColoursFollowThePaneCounter)
{
    // Each overlay constructor picks its colour by this counter and then raises it, so the
    // sequence is predictable only from a known start.
    m_pPane->m_nOverlayGoodsCount = 0;
    // COLORREF keeps red in the low byte, so these are white, yellow and red.
    const COLORREF expected[] = {0xFFFFFF, 0x00FFFF, 0x0000FF};
    std::vector<std::unique_ptr<CKChart>> overlays;
    for (int i = 0; i < 3; i++)
    {
        overlays.emplace_back(new CKChart((signed char)i, 9, CRect(0, 300, 400, 0), m_pPane, 1.0f));
        EXPECT_EQ(overlays.back()->m_crUp, expected[i]);
        EXPECT_EQ(overlays.back()->m_crDown, expected[i]);
    }
    EXPECT_EQ(m_pPane->m_nOverlayGoodsCount, 3);
    // Uses up the rest of the sixteen colours, leaving the counter at 16.
    for (int i = 3; i < 16; i++)
        overlays.emplace_back(new CKChart((signed char)i, 9, CRect(0, 300, 400, 0), m_pPane, 1.0f));
    EXPECT_EQ(overlays[15]->m_crUp, 0x000000u);
    // The seventeenth takes the colours round again.
    overlays.emplace_back(new CKChart(16, 9, CRect(0, 300, 400, 0), m_pPane, 1.0f));
    EXPECT_EQ(overlays.back()->m_crUp, 0xFFFFFFu);
    // Only the colour wraps; the counter itself keeps rising.
    EXPECT_EQ(m_pPane->m_nOverlayGoodsCount, 17);
}

TEST_F(KChartTest, SignalSetters)
{
    // One chart serves all the cases, so their order matters: whether a call reports a change
    // depends on what the previous case stored.
    CKChart k(CRect(0, 300, 400, 0), m_pPane);
    const int p4[4] = {9, 3, 3, 0}, p3[3] = {0, 5, 5};
    // Differs from p4 in the third value alone, 4 for 3, so a change reported with an equal name
    // can only come from the parameters.
    int q4[4] = {9, 3, 4, 0};

    struct Case
    {
        const char* what;
        int nSetter; // 1 SetColourFormula, 2 SetSignalFormulaName, 3 SetSignalFormula
        const char* pszName;
        // Read by setter 3 only; the image numbers p3 are the same in every such case.
        const int* pn4;
        BOOL bChanged;
        const char* pszStored;
    } cases[] = {
        {"first name", 1, "Velpa", nullptr, TRUE, "Velpa"},
        {"same, other case", 1, "VELPA", nullptr, FALSE, "Velpa"},
        {"another", 1, "Kestrow", nullptr, TRUE, "Kestrow"},
        {"cleared", 1, nullptr, nullptr, TRUE, ""},
        {"too long: cut at 10", 1, "ABCDEFGHIJKLM", nullptr, TRUE, "ABCDEFGHIJ"},
        {"cut at a character boundary", 1, "ABCDEFGHI中", nullptr, TRUE, "ABCDEFGHI"},
        {"second name", 2, "Soru", nullptr, TRUE, "Soru"},
        {"second, other case", 2, "soru", nullptr, FALSE, "Soru"},
        {"second too long: cut at 12", 2, "ABCDEFGHIJK中文", nullptr, TRUE, "ABCDEFGHIJK"},
        {"parameters", 3, "QvxProm", p4, TRUE, "QvxProm"},
        {"same parameters, other case", 3, "QVXPROM", p4, FALSE, "QvxProm"},
        {"one parameter changed", 3, "QvxProm", q4, TRUE, "QvxProm"},
        {"parameters cleared", 3, nullptr, nullptr, TRUE, ""},
    };
    // An equal name in another case is no change and keeps the old spelling: after "Velpa",
    // passing "VELPA" returns FALSE and "Velpa" stays.
    for (const Case& c : cases)
    {
        BOOL bResult = FALSE;
        const char* pszStored = nullptr;
        if (c.nSetter == 1)
        {
            bResult = k.SetColourFormula(c.pszName);
            pszStored = k.m_szColourFormula;
        }
        else if (c.nSetter == 2)
        {
            bResult = k.SetSignalFormulaName(c.pszName);
            pszStored = k.m_szSignalFormula;
        }
        else
        {
            bResult = k.SetSignalFormula(c.pszName, c.pn4, p3);
            // Setters 2 and 3 write the same name field, so the first parameter case replaces the
            // name left by the last case of setter 2.
            pszStored = k.m_szSignalFormula;
        }
        // Compared as truth values, since a BOOL may be any non-zero number.
        EXPECT_EQ(bResult != 0, c.bChanged != 0) << c.what;
        EXPECT_STREQ(pszStored, c.pszStored) << c.what;
    }
    // NULL kept the changed parameters.
    EXPECT_EQ(k.m_nSignalParams[2], 4);
    EXPECT_EQ(k.m_nSignalImages[1], 5);
}

TEST_F(KChartTest, PageTailStoresTheOverlayIndexTwice)
{
    CKChart k(5, 0x1234, CRect(0, 300, 400, 0), m_pPane, 1.0f);
    k.m_crUp = 0x010203;
    k.m_crDown = 0x040506;
    k.m_crFlat = 0x070809;
    k.m_wDecimals = 3;
    std::vector<unsigned char> bytes = Store(&k);
    // For the first object of a class MFC writes a new-class tag, the schema and the name length,
    // two bytes each, and then the name: 6 + 7 = 13 bytes here.
    const size_t nClass = 6 + strlen("CKChart");
    // The tail is 1 + 2 + 3 * 4 + 2 = 17 bytes. The other copy of the overlay index lies in the
    // 198 bytes before it.
    ASSERT_EQ(bytes.size(), nClass + 198u + 17u);
    Bytes tail;
    tail.U8(5).U16(0x1234).U32(0x010203).U32(0x040506).U32(0x070809).U16(3);
    EXPECT_EQ(std::vector<unsigned char>(bytes.end() - 17, bytes.end()), tail.v);

    // Taken while bytes and tail already exist. The inner scope then frees all that is loaded or
    // copied before the count is compared.
    long long nBefore = testsupport::LiveBlockCount();
    {
        std::unique_ptr<CKChart> pRead((CKChart*)Load(bytes));
        ASSERT_NE(pRead, nullptr);
        ASSERT_TRUE(pRead->IsKindOf(RUNTIME_CLASS(CKChart)));
        EXPECT_EQ(pRead->m_chOverlayIndex, 5);
        EXPECT_EQ(pRead->m_wOverlayGoodsId, 0x1234);
        EXPECT_EQ(pRead->m_crUp, 0x010203u);
        EXPECT_EQ(pRead->m_crDown, 0x040506u);
        EXPECT_EQ(pRead->m_crFlat, 0x070809u);
        EXPECT_EQ(pRead->m_wDecimals, 3);
        // The second copy is the one kept: change it alone.
        std::vector<unsigned char> other = bytes;
        // The tail's first byte is the second copy of the index. 0xFF reads back as -1 in a signed
        // char, while the first copy still says 5.
        other[other.size() - 17] = 0xFF;
        std::unique_ptr<CKChart> pOther((CKChart*)Load(other));
        ASSERT_NE(pOther, nullptr);
        EXPECT_EQ(pOther->m_chOverlayIndex, -1);
        // A cut tail is an archive error.
        std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 3);
        int nCause = 0;
        EXPECT_EQ(Load(cut, &nCause), nullptr);
        EXPECT_EQ(nCause, CArchiveException::endOfFile);
    }
    EXPECT_EQ(testsupport::LiveBlockCount(), nBefore);
}

TEST_F(KChartTest, DestructionReleasesEverything)
{
    m_pPane->m_nCostLevels = 70;
    // Counted before the chart exists, so each buffer hung on it below must be gone after the
    // delete for the numbers to match.
    long long nBefore = testsupport::LiveBlockCount();
    {
        CKChart* p = new CKChart(CRect(0, 300, 400, 0), m_pPane);
        p->m_pRecords = (CPeriodRecord*)malloc(4 * sizeof(CPeriodRecord));
        p->m_pRecords = (CPeriodRecord*)realloc(p->m_pRecords, 5 * sizeof(CPeriodRecord));
        p->m_iCurrentScreenDataCount = 5;
        // The flag and cost arrays come from new[], unlike the malloc'ed records, so the
        // destructor has to release each kind in its own way.
        p->m_pColourFlags = new BYTE[10];
        p->m_pSignalFlags = new BYTE[10];
        p->m_pCostRecords = new CPeriodRecord[3];
        // The chart takes ownership of the overlay; deleting the chart must delete it too.
        p->AddOverlay(new CKChart(0, 9, CRect(0, 300, 400, 0), m_pPane, 1.0f));
        delete p;
    }
    EXPECT_EQ(testsupport::LiveBlockCount(), nBefore);
}

TEST_F(KChartTest, SignalImagesFromEachLanguageLibrary)
{
    for (const char* pszLibrary : {"QuovexChinese.dll", "QuovexTaiWan.dll", "QuovexEnglish.dll"})
    {
        // Has to precede the chart, whose constructor loads the mark images from the current
        // language library. Being declared first, it also outlives the chart in each round.
        testsupport::LanguageScope language(pszLibrary);
        ASSERT_TRUE(language.Loaded()) << pszLibrary;
        CKChart k(CRect(0, 300, 400, 0), m_pPane);
        CImageList* pMarks[2] = {&k.m_imgSellMarks, &k.m_imgBuyMarks};
        for (int i = 0; i < 2; i++)
        {
            ASSERT_NE(pMarks[i]->GetSafeHandle(), (HIMAGELIST)NULL) << pszLibrary << i;
            EXPECT_GE(pMarks[i]->GetImageCount(), 6) << pszLibrary << i;
            // Zeroed so that a failed GetIconSize shows up as a wrong size.
            int cx = 0, cy = 0;
            pMarks[i]->GetIconSize(&cx, &cy);
            EXPECT_EQ(cx, 8);
            EXPECT_EQ(cy, 8);
        }
    }
}
