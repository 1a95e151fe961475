// The display settings file graph.lst: the defaults, a hand-built file in both
// layouts, the round trip, the derived entries, damaged files and a refused save.
#include "ChartPaneTestSupport.h"

#include "SafeFile.h"

#include <string.h>

using namespace panetest;

namespace
{
// Feeds byte images of graph.lst to CGraphPane and compares the pane's members, or the bytes it
// stores again, with what went in. A pane reads the file when constructed and saves it when
// destroyed, so the tests depend on when files are written or deleted relative to a pane's
// lifetime. Other file names go through SerializeToFile, and cut data goes straight into
// SerializeDisplay. The chart tip flag is a global that outlives the panes, so tests that may load
// it set it back to 0.
class DisplaySettings : public PaneFixture
{
};

// A graph list file built from its byte table (offsets of the marked layout).
struct GoldenFile
{
    // Marked layout: a 60-byte mark block, nine 60-byte fonts from 60 to 599, the settings from
    // 600, and the time centre line colour in the last 4 bytes.
    std::vector<BYTE> bytes;
    explicit GoldenFile(bool bMarked = true) : bytes(825, 0)
    {
        // The mark is shaped like a LOGFONT: offset 0 is its height, 1, and offset 16 its weight,
        // 1001.
        Put32(0, 1);
        Put32(16, 1001);
        const char* faces[9] = {"宋体", "黑体", "楷体", "宋体", "黑体", "楷体", "宋体", "黑体", "宋体"};
        for (int i = 0; i < 9; i++)
        {
            LOGFONT lf = {};
            // Heights run from -12 to -20, so two fonts read in the wrong order are noticed.
            lf.lfHeight = -(12 + i);
            lf.lfWeight = (i % 2) ? 700 : 400;
            lf.lfCharSet = 134;
            strcpy(lf.lfFaceName, faces[i]);
            memcpy(&bytes[60 + 60 * i], &lf, sizeof(lf));
        }
        float f = 9.0f;
        memcpy(&bytes[600], &f, 4);
        Put32(604, 14400);
        Put32(608, 14400);
        // Entry 4 sits at 612 and entry 18 at 668, right before the bar count at 672. Each value
        // carries its own index: entry 18 holds 0x7012.
        for (int e = 4; e <= 18; e++)
            Put32(612 + 4 * (e - 4), 0x7000 + e); // entries 12..17 must be measured again
        Put32(672, 250);
        bytes[700] = 1;
        // One-byte flags leave the fields after them unaligned, which is why Put32 copies with
        // memcpy.
        Put32(701, 90);
        bytes[705] = 1;
        bytes[706] = 1;
        bytes[707] = 2;
        Put32(708, 30);
        Put32(712, 0x101010);
        for (int i = 0; i < 6; i++)
            Put32(716 + 4 * i, 0x200000 + i);
        Put32(740, 0x300001);
        Put32(744, 0x300002);
        Put32(748, 0x300003);
        for (int i = 0; i < 6; i++)
            Put32(752 + 4 * i, 0x400000 + i);
        Put32(776, 0x500001);
        Put32(780, 0x500002);
        Put32(784, 0x500003);
        Put32(788, 0x500004);
        Put32(792, 0x500005);
        // In file order: indicator name, indicator parameters, solid rise, solid fall, goods name
        // (offset 800), time axis, value axis, vertical grid, horizontal grid.
        const BYTE flags[9] = {0, 1, 0, 1, 0, 0, 1, 0, 1};
        memcpy(&bytes[796], flags, 9);
        Put32(805, 0x600001);
        Put32(809, 0x600002);
        Put32(813, 0x600003);
        Put32(817, 0x600004);
        Put32(821, 0x600005);
        // The older layout lacks the mark block and the last colour: 825 - 60 - 4 = 761 bytes.
        if (!bMarked)
            bytes = std::vector<BYTE>(bytes.begin() + 60, bytes.begin() + 821);
    }
    // Offsets count from the mark block, so they no longer fit once the constructor has cut the
    // table to the older layout.
    void Put32(size_t nOffset, INT32 n) { memcpy(&bytes[nOffset], &n, 4); }
};

// Reads the description back from the live GDI font, so the checks cover the font the pane really
// made.
LOGFONT FontOf(CFont& font)
{
    LOGFONT lf = {};
    font.GetLogFont(&lf);
    return lf;
}

// The settings that the golden file sets, checked on a pane.
void ExpectGoldenValues(CGraphPane& pane, bool bMarked)
{
    // The first eight stored fonts become CFont members in this order; the ninth is kept as a
    // plain LOGFONT in m_lfQuote.
    EXPECT_EQ(FontOf(pane.m_fontLegend).lfHeight, -12);
    EXPECT_EQ(FontOf(pane.m_fontTip).lfHeight, -13);
    EXPECT_EQ(FontOf(pane.m_fontHeading).lfHeight, -14);
    EXPECT_EQ(FontOf(pane.m_fontAxis).lfHeight, -15);
    EXPECT_EQ(FontOf(pane.m_fontIndicatorName).lfHeight, -16);
    EXPECT_EQ(FontOf(pane.m_fontPriVolTable).lfHeight, -17);
    EXPECT_EQ(FontOf(pane.m_fontTimePriVolTable).lfHeight, -18);
    EXPECT_EQ(FontOf(pane.m_fontGoodsName).lfHeight, -19);
    EXPECT_STREQ(FontOf(pane.m_fontGoodsName).lfFaceName, "黑体");
    EXPECT_EQ(pane.m_lfQuote.lfHeight, -20);
    EXPECT_EQ(pane.m_nStyle[4], 0x7004);
    EXPECT_EQ(pane.m_nStyle[18], 0x7012);
    EXPECT_EQ(pane.m_nBarCount, 250);
    EXPECT_EQ(pane.m_bShowCostDistribution, 1);
    EXPECT_EQ(pane.m_nCostLevels, 90);
    EXPECT_EQ(g_bShowChartTip, 1);
    EXPECT_EQ(pane.m_byOverlayScaleMode, 2);
    EXPECT_EQ(pane.m_crBackground, 0x101010u);
    EXPECT_EQ(pane.m_crIndicatorLines[5], 0x200005u);
    EXPECT_EQ(pane.m_crRise, 0x300001u);
    EXPECT_EQ(pane.m_crFall, 0x300002u);
    EXPECT_EQ(pane.m_crEqual, 0x300003u);
    EXPECT_EQ(pane.m_crValueAxis[0], 0x400000u);
    EXPECT_EQ(pane.m_crTimeAxis, 0x500001u);
    EXPECT_EQ(pane.m_crCostDistribution, 0x500002u);
    EXPECT_EQ(pane.m_crIndicatorName, 0x500003u);
    EXPECT_EQ(pane.m_crGrid, 0x500004u);
    EXPECT_EQ(pane.m_crGoodsName, 0x500005u);
    EXPECT_EQ(pane.m_bShowIndicatorName, 0);
    EXPECT_EQ(pane.m_bShowIndicatorParams, 1);
    EXPECT_EQ(pane.m_bSolidRiseBars, 0);
    EXPECT_EQ(pane.m_bSolidFallBars, 1);
    EXPECT_EQ(pane.m_bShowGoodsName, 1); // 0 in the file
    EXPECT_EQ(pane.m_bShowTimeAxis, 0);
    EXPECT_EQ(pane.m_bShowValueAxis, 1);
    EXPECT_EQ(pane.m_bShowVertGrid, 0);
    EXPECT_EQ(pane.m_bShowHorzGrid, 1);
    EXPECT_EQ(pane.m_crAnalysisLine, 0x600001u);
    EXPECT_EQ(pane.m_crCursor, 0x600002u);
    EXPECT_EQ(pane.m_crQuoteText, 0x600003u);
    EXPECT_EQ(pane.m_crBorder, 0x600004u);
    // The older layout has no such field, so the pane's default green remains.
    EXPECT_EQ(pane.m_crTimeCenterLine, bMarked ? 0x600005u : 0x00FF00u);
}

// Measures text on the screen DC, giving expected sizes that do not come from the pane's own
// entries.
SIZE Extent(CFont& font, const char* pszText)
{
    HDC hDC = ::GetDC(NULL);
    HGDIOBJ hOld = ::SelectObject(hDC, (HFONT)font);
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(hDC, pszText, (int)strlen(pszText), &size);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(NULL, hDC);
    return size;
}
} // namespace

TEST_F(DisplaySettings, DefaultsWithoutTheFile)
{
    g_bShowChartTip = 0;
    CGraphPane pane;
    EXPECT_EQ(pane.m_nBarCount, 100);
    EXPECT_EQ(pane.m_nCostLevels, 70);
    EXPECT_EQ(pane.m_crRise, 0x0000FFu);
    EXPECT_EQ(pane.m_crBorder, 0xC0C0C0u);
    EXPECT_EQ(pane.m_crTimeCenterLine, 0x00FF00u);
    EXPECT_EQ(pane.m_nStyle[7], 0x0000FF);
    EXPECT_EQ(pane.m_nStyle[8], 0x008000);
    EXPECT_EQ(pane.m_nStyle[12], 0);
    // Entry 13 is the width of an eight-character text, so an eighth of it stands for one
    // character.
    EXPECT_EQ(pane.m_nStyle[14], pane.m_nStyle[13] / 8);
    EXPECT_EQ(pane.m_nPeriod, 5);
    EXPECT_EQ(pane.m_wGoodsId, 0xFFFF);
    EXPECT_STREQ(pane.m_szGraphNames[0], "K");
    EXPECT_STREQ(pane.m_szGraphNames[5], "BIAS");
    EXPECT_EQ(pane.m_strMainIndicator, "MA");
    EXPECT_EQ(pane.m_nGraphCount, 2);
    EXPECT_EQ(pane.m_fValueZoom, 0.75f);
    EXPECT_EQ(pane.m_nTickFilterVolume, 500);
    EXPECT_EQ(pane.m_nActiveGraph, -1);
    EXPECT_EQ(pane.m_bAcceptLiveData, 1);
    EXPECT_EQ(pane.m_arLayoutSlots.GetSize(), 10);
    ASSERT_EQ(pane.m_arGraphNames.GetSize(), 10); // no formula store
    EXPECT_EQ(pane.m_arGraphNames[9], "DULVOL");
    EXPECT_EQ(pane.m_arGraphCaptions[9], "双向成交量");
    EXPECT_EQ(g_arGraphNames.GetSize(), 10);
    EXPECT_EQ(g_byDisplayReserved, 1);
}

TEST_F(DisplaySettings, GoldenFileInBothLayouts)
{
    for (bool bMarked : {true, false})
    {
        SCOPED_TRACE(bMarked ? "825 bytes" : "761 bytes");
        GoldenFile golden(bMarked);
        ASSERT_EQ(golden.bytes.size(), bMarked ? 825u : 761u);
        WriteFileBytes(GraphFile("graph.lst"), golden.bytes);
        // Cleared before each load: otherwise the 1 left by the first layout would satisfy the
        // check for the second.
        g_bShowChartTip = 0;
        CGraphPane pane;
        ExpectGoldenValues(pane, bMarked);
        // Entries 12..17 are measured, whatever the file holds.
        EXPECT_EQ(pane.m_nStyle[12], 0);
        // The file held 0x700C to 0x7011 in entries 12 to 17; matching the measured sizes shows
        // that those were dropped.
        SIZE value = Extent(pane.m_fontAxis, "88880000");
        EXPECT_EQ(pane.m_nStyle[13], value.cx);
        EXPECT_EQ(pane.m_nStyle[14], value.cx / 8);
        EXPECT_EQ(pane.m_nStyle[15], value.cy);
        SIZE letter = Extent(pane.m_fontIndicatorName, "Ｘ");
        EXPECT_EQ(pane.m_nStyle[16], letter.cx);
        EXPECT_EQ(pane.m_nStyle[17], letter.cy);
        g_bShowChartTip = 0;
        // The pane saves on destruction: always the marked layout.
        ::DeleteFileA(GraphFile("graph.lst").c_str());
    }
}

TEST_F(DisplaySettings, AFirstFontOfHeightOneAndWeight1001IsTheMark)
{
    // An older file whose first font happens to read as the mark block: the
    // file is taken for the newer layout, and 761 bytes are then too short.
    GoldenFile old(false);
    // Everything but height and weight stays zero; these two fields alone make the block read as
    // the mark.
    LOGFONT lf = {};
    lf.lfHeight = 1;
    lf.lfWeight = 1001;
    memcpy(old.bytes.data(), &lf, sizeof(lf));
    WriteFileBytes(GraphFile("graph.lst"), old.bytes);
    CGraphPane pane;
    // 100 bars and plain red are the defaults, so nothing was taken from the short file.
    EXPECT_EQ(pane.m_nBarCount, 100);
    EXPECT_EQ(pane.m_crRise, 0x0000FFu);
    ::DeleteFileA(GraphFile("graph.lst").c_str());
    // With 825 bytes the next font is the first one.
    GoldenFile golden(true);
    lf.lfHeight = 1;
    lf.lfWeight = 1001;
    // A face name in the mark block makes no difference to its being recognised.
    lf.lfFaceName[0] = 'X';
    memcpy(golden.bytes.data(), &lf, sizeof(lf));
    WriteFileBytes(GraphFile("graph.lst"), golden.bytes);
    CGraphPane second;
    EXPECT_EQ(FontOf(second.m_fontLegend).lfHeight, -12);
    EXPECT_EQ(second.m_crTimeCenterLine, 0x600005u);
    ::DeleteFileA(GraphFile("graph.lst").c_str());
    g_bShowChartTip = 0;
}

TEST_F(DisplaySettings, RoundTripKeepsEverythingButTheGoodsNameFlag)
{
    std::vector<BYTE> written;
    {
        CGraphPane pane;
        pane.m_crRise = 0x123456;
        pane.m_crTimeCenterLine = 0x654321;
        pane.m_nBarCount = 321;
        pane.m_bShowVertGrid = 0;
        // Stored as 0 but read back as 1, the one setting that does not survive the trip.
        pane.m_bShowGoodsName = 0;
        LOGFONT lf = FontOf(pane.m_fontTip);
        lf.lfHeight = -21;
        // The old font has to go first, since an MFC font object must be empty before a new font
        // is created in it.
        pane.m_fontTip.DeleteObject();
        pane.m_fontTip.CreateFontIndirect(&lf);
        // Saved explicitly to check the result; the pane saves the same settings once more when
        // the block ends, before the next pane reads them.
        ASSERT_TRUE(pane.SaveDisplaySettings());
        written = DisplayBytes(pane);
    }
    std::vector<BYTE> file = ReadFileBytes(GraphFile("graph.lst"));
    ASSERT_EQ(file.size(), 825u);
    CGraphPane again;
    EXPECT_EQ(again.m_crRise, 0x123456u);
    EXPECT_EQ(again.m_crTimeCenterLine, 0x654321u);
    EXPECT_EQ(again.m_nBarCount, 321);
    EXPECT_EQ(again.m_bShowVertGrid, 0);
    EXPECT_EQ(FontOf(again.m_fontTip).lfHeight, -21);
    EXPECT_EQ(again.m_bShowGoodsName, 1);
    std::vector<BYTE> back = DisplayBytes(again);
    ASSERT_EQ(back.size(), written.size());
    // Only the goods name flag (offset 800) and the measured entries differ.
    written[800] = 1;
    // Offsets 644 to 667, which are entries 12 to 17. They are copied over because a pane measures
    // them itself.
    for (size_t i = 612 + 4 * 8; i < 612 + 4 * 14; i++)
        back[i] = written[i];
    EXPECT_EQ(back, written);
}

TEST_F(DisplaySettings, EveryCutLengthLeavesTheSettingsAsTheyWere)
{
    // One pane serves all the lengths, so a partial load that left a trace would show in the bytes
    // stored after it.
    CGraphPane pane;
    pane.m_crRise = 0xABCDEF;
    const std::vector<BYTE> before = DisplayBytes(pane);
    GoldenFile golden(true);
    // From the empty file up to 824 bytes, one short of complete.
    for (size_t n = 0; n < golden.bytes.size(); n++)
    {
        CMemFile file;
        if (n > 0)
            file.Write(golden.bytes.data(), (UINT)n);
        file.SeekToBegin();
        bool bThrown = false;
        try
        {
            // Built inside the try block, so the archive is destroyed while unwinding, before the
            // handler runs.
            CArchive ar(&file, CArchive::load);
            pane.SerializeDisplay(ar);
        }
        catch (CException* e)
        {
            // MFC exceptions are thrown by pointer and the handler has to delete them.
            e->Delete();
            bThrown = true;
        }
        EXPECT_TRUE(bThrown) << n;
        std::vector<BYTE> after = DisplayBytes(pane);
        // Comparing the complete stored form shows that no field is applied before the whole file
        // has been read.
        if (after != before)
        {
            ADD_FAILURE() << "changed by " << n << " bytes";
            // After a change the pane no longer matches the starting bytes, so later lengths would
            // fail for the same cause.
            break;
        }
    }
    // Through the file: FALSE, nothing changed.
    WriteFileBytes(GraphFile("cut.lst"), std::vector<BYTE>(golden.bytes.begin(), golden.bytes.begin() + 800));
    // Set while files in the graph.lst layout are loaded by name, and put back to 0 afterwards.
    pane.m_bDisplayOnly = 1;
    EXPECT_FALSE(pane.SerializeToFile(TRUE, "cut.lst", FALSE));
    EXPECT_FALSE(pane.SerializeToFile(TRUE, "missing.lst", FALSE));
    pane.m_bDisplayOnly = 0;
    EXPECT_EQ(DisplayBytes(pane), before);
}

TEST_F(DisplaySettings, CountsOutsideTheirRangesAreBounded)
{
    struct Case
    {
        // Bar counts move to the nearer limit of 20 to 2000: 5 gives 20 and 5000 gives 2000.
        // Levels outside 1 to 1000 read as 70, the value a new pane has. The limits themselves
        // pass unchanged.
        INT32 nBars, nLevels;
        int nBarsRead, nLevelsRead;
    } const cases[] = {{5, 0, 20, 70}, {5000, 1001, 2000, 70}, {-1, -5, 20, 70}, {20, 1, 20, 1}, {2000, 1000, 2000, 1000}};
    CGraphPane pane;
    pane.m_bDisplayOnly = 1;
    for (const Case& c : cases)
    {
        GoldenFile golden(true);
        golden.Put32(672, c.nBars);
        golden.Put32(701, c.nLevels);
        WriteFileBytes(GraphFile("bad.lst"), golden.bytes);
        ASSERT_TRUE(pane.SerializeToFile(TRUE, "bad.lst", FALSE));
        EXPECT_EQ(pane.m_nBarCount, c.nBarsRead) << c.nBars;
        EXPECT_EQ(pane.m_nCostLevels, c.nLevelsRead) << c.nLevels;
    }
    // A face without its terminator ends within the field.
    GoldenFile golden(true);
    // The face name starts 28 bytes into the description and fills its last 32. With all 32 set to
    // 'A' no terminator is left, so 31 letters must remain.
    memset(&golden.bytes[60 + 28], 'A', 32);
    WriteFileBytes(GraphFile("bad.lst"), golden.bytes);
    ASSERT_TRUE(pane.SerializeToFile(TRUE, "bad.lst", FALSE));
    EXPECT_EQ(strlen(FontOf(pane.m_fontLegend).lfFaceName), 31u);
    pane.m_bDisplayOnly = 0;
    g_bShowChartTip = 0;
}

// graph.lst as the pane writes it, with one field of one font far out of
// bounds: every chart pane read it when made and its paint did not return.
// That font is not made (the pane keeps its own); the rest of the file is taken.
TEST_F(DisplaySettings, AStoredFontOutOfBoundsKeepsThePanesFontAndTheRestIsTaken)
{
    LOGFONT defaults[8];
    LOGFONT lfDefaultQuote;
    std::vector<BYTE> saved;
    {
        CGraphPane pane;
        // In the order of the file, so that index i matches the stored font at 60 + 60 * i.
        CFont* fonts[] = {
            &pane.m_fontLegend,        &pane.m_fontTip,         &pane.m_fontHeading,         &pane.m_fontAxis,
            &pane.m_fontIndicatorName, &pane.m_fontPriVolTable, &pane.m_fontTimePriVolTable, &pane.m_fontGoodsName};
        for (int i = 0; i < 8; i++)
            defaults[i] = FontOf(*fonts[i]);
        lfDefaultQuote = pane.m_lfQuote;
        // Differs from the default red, so finding it later proves that the settings behind the
        // damaged font were still read.
        pane.m_crRise = 0x123456;
        ASSERT_TRUE(pane.SaveDisplaySettings());
        saved = ReadFileBytes(GraphFile("graph.lst"));
    }
    ASSERT_EQ(saved.size(), 825u);
    struct Field
    {
        const char* pszName;
        // Offsets 0 to 16 are the first five 4-byte fields of a LOGFONT.
        size_t nOffset; // within the 60-byte description
        INT32 nValue;
    } const fields[] = {{"height", 0, -55564},      {"height", 0, 1 << 20},          {"width", 4, -939524096},
                        {"escapement", 8, 1 << 30}, {"orientation", 12, -(1 << 30)}, {"weight", 16, 70000}};
    for (const Field& field : fields)
        for (int nFont = 0; nFont < 9; nFont++)
        {
            SCOPED_TRACE(std::string(field.pszName) + " of font " + std::to_string(nFont));
            // Each round starts from the intact copy, so exactly one field is wrong. The weight of
            // font 8, for example, is at 60 + 480 + 16 = 556.
            std::vector<BYTE> damaged = saved;
            memcpy(&damaged[60 + 60 * nFont + field.nOffset], &field.nValue, 4);
            // Written anew each time, because the pane of the previous round saved the file when
            // it was destroyed.
            WriteFileBytes(GraphFile("graph.lst"), damaged);
            CGraphPane pane;
            CFont* fonts[] = {
                &pane.m_fontLegend,        &pane.m_fontTip,         &pane.m_fontHeading,         &pane.m_fontAxis,
                &pane.m_fontIndicatorName, &pane.m_fontPriVolTable, &pane.m_fontTimePriVolTable, &pane.m_fontGoodsName};
            // All eight are compared, not just the damaged one: the intact fonts were saved from
            // the defaults, so they must equal them too.
            for (int i = 0; i < 8; i++)
            {
                const LOGFONT lf = FontOf(*fonts[i]);
                EXPECT_EQ(lf.lfHeight, defaults[i].lfHeight) << i;
                EXPECT_EQ(lf.lfWidth, defaults[i].lfWidth) << i;
                EXPECT_EQ(lf.lfEscapement, defaults[i].lfEscapement) << i;
                EXPECT_EQ(lf.lfWeight, defaults[i].lfWeight) << i;
                EXPECT_STREQ(lf.lfFaceName, defaults[i].lfFaceName) << i;
            }
            // The ninth font has no CFont, so its description is compared byte for byte.
            EXPECT_EQ(memcmp(&pane.m_lfQuote, &lfDefaultQuote, sizeof(LOGFONT)), 0);
            EXPECT_EQ(pane.m_crRise, 0x123456u);
        }
    ::DeleteFileA(GraphFile("graph.lst").c_str());
}

TEST_F(DisplaySettings, AFailedSaveKeepsTheOldFile)
{
    GoldenFile golden(true);
    WriteFileBytes(GraphFile("graph.lst"), golden.bytes);
    // The work file's name is taken by a folder: the save cannot write it.
    const CString strWork = Gf_WorkFilePath(GraphFile("graph.lst").c_str());
    // A folder of that name cannot be opened for writing, whereas a leftover file could simply be
    // overwritten.
    ASSERT_TRUE(::CreateDirectoryA(strWork, NULL));
    {
        CGraphPane pane;
        // Makes the pane differ from the file, so a save that went through would be visible.
        pane.m_crRise = 0x010203;
        EXPECT_FALSE(pane.SaveDisplaySettings());
    }
    // Read after the pane is gone, so its save on destruction is covered as well; the folder must
    // stay in place until then.
    EXPECT_EQ(ReadFileBytes(GraphFile("graph.lst")), golden.bytes);
    ::RemoveDirectoryA(strWork);
    g_bShowChartTip = 0;
}
