// The title font's width table: its sums are the device context's own
// extents (partial and whole) over many titles in several fonts, it takes
// only the DCs whose extents are such sums, it starts again when the font is
// another, and the wrapped text measured through it breaks every title where
// measuring on the DC breaks it.
#include "NewsTestSupport.h"

#include "FontWidthTable.h"
#include "NewsCache.h"
#include "NewsTitleList.h"
#include "WrappedText.h"

#include "Dc.h"
#include "DrawingRecorder.h"
#include "TextConvert.h"
#include "Wnd.h"

#include <string.h>

#include <string>
#include <vector>

namespace
{
// Titles of every kind the server sends: Latin, Chinese (with extension
// characters), full-width punctuation and letters, figures, blanks, mixed.
std::vector<std::string> ManyTitles()
{
    static const char* const parts[] = {"沪深两市",
                                        "成交金额",
                                        "放大",
                                        "钢铁板块",
                                        "午后大幅拉升",
                                        "，",
                                        "Shanghai Composite ",
                                        "3.2%",
                                        "央行",
                                        "公开市场操作",
                                        "净投放",
                                        "500亿元",
                                        " IPO ",
                                        "创业板",
                                        "指数",
                                        "。",
                                        "（修正）",
                                        "“期货”",
                                        "《通知》",
                                        "：",
                                        "；",
                                        "ＡＢＣ１２３",
                                        "　",
                                        "Q3 results: beat!",
                                        "\x81\x40\x81\x41",
                                        "\x95\x43\x95\x44",
                                        "、",
                                        "？！",
                                        "(update)",
                                        "-/+",
                                        "  ",
                                        "Wg"};
    const int nParts = (int)(sizeof(parts) / sizeof(parts[0]));
    std::vector<std::string> titles;
    for (int i = 0; i < 400; i++)
    {
        std::string str;
        for (int k = 0; str.size() < 10 + (size_t)(i % 70); k++)
            str += parts[(i * 11 + k * 7) % nParts];
        titles.push_back(str);
    }
    titles.push_back("");
    titles.push_back("A");
    titles.push_back("全");
    return titles;
}

struct FontCase
{
    const char* pszName;
    const char* pszFace;
    int nHeight;
    int nWeight;
    BYTE bItalic;
    BYTE nCharSet;
};

const FontCase FONTS[] = {
    {"song 14", "宋体", -14, FW_NORMAL, 0, GB2312_CHARSET},
    {"song 12 bold", "宋体", -12, FW_BOLD, 0, GB2312_CHARSET},
    {"song 20 italic", "宋体", -20, FW_NORMAL, 1, GB2312_CHARSET},
    {"hei 16", "黑体", -16, FW_NORMAL, 0, GB2312_CHARSET},
    {"tahoma 13", "Tahoma", -13, FW_NORMAL, 0, DEFAULT_CHARSET},
};

HFONT MakeFont(const FontCase& f)
{
    LOGFONTA lf = {};
    lf.lfHeight = f.nHeight;
    lf.lfWeight = f.nWeight;
    lf.lfItalic = f.bItalic;
    lf.lfCharSet = f.nCharSet;
    strcpy(lf.lfFaceName, f.pszFace);
    return ::CreateFontIndirectA(&lf);
}

// The width and prefix title t is wrapped with.
int TitleWidth(size_t t)
{
    static const int widths[] = {90, 173, 290, 411};
    return widths[t % 4];
}

const char* TitlePrefix(size_t t)
{
    return t % 3 == 0 ? nullptr : "12/17  09:30  ";
}

// A memory DC of the screen with a font selected, as the title list measures.
class CScreenDC
{
public:
    explicit CScreenDC(HFONT hFont)
    {
        m_dc.CreateCompatibleDC(NULL);
        m_hOld = ::SelectObject(m_dc.GetSafeHdc(), hFont);
    }
    ~CScreenDC() { ::SelectObject(m_dc.GetSafeHdc(), m_hOld); }
    CDC& DC() { return m_dc; }

private:
    CDC m_dc;
    HGDIOBJ m_hOld;
};
} // namespace

TEST(FontWidthTableTest, SumsAreTheDeviceContextsExtents)
{
    const std::vector<std::string> titles = ManyTitles();
    for (const FontCase& f : FONTS)
    {
        HFONT hFont = MakeFont(f);
        ASSERT_NE(nullptr, hFont) << f.pszName;
        {
            CScreenDC screen(hFont);
            CDC& dc = screen.DC();
            CFontWidthTable table;
            ASSERT_TRUE(table.Prepare(&dc)) << f.pszName;
            int nMeasured = 0;
            for (const std::string& str : titles)
            {
                const int n = (int)str.size();
                std::vector<int> fromDC(n + 1, -7), fromTable(n + 1, -9);
                SIZE sizeDC = {-1, -1}, sizeTable = {-2, -2};
                ASSERT_TRUE(dc.GetTextExtentExPoint(str.data(), n, 0, NULL, fromDC.data(), &sizeDC));
                if (!table.GetPartialExtents(&dc, str.data(), n, fromTable.data(), &sizeTable))
                    continue;
                nMeasured++;
                for (int i = 0; i < n; i++)
                    ASSERT_EQ(fromDC[i], fromTable[i]) << f.pszName << " byte " << i << " of \"" << str << "\"";
                EXPECT_EQ(sizeDC.cx, sizeTable.cx) << f.pszName << " \"" << str << "\"";
                if (n > 0)
                {
                    EXPECT_EQ(sizeDC.cy, sizeTable.cy) << f.pszName << " \"" << str << "\"";
                }
                // The whole as GetTextExtentPoint32 gives it.
                const std::wstring strWide = AfxGbkToWide(str.data(), n);
                SIZE sizeWhole = {};
                ASSERT_TRUE(::GetTextExtentPoint32W(dc.GetSafeHdc(), strWide.c_str(), (int)strWide.size(), &sizeWhole));
                EXPECT_EQ(sizeWhole.cx, sizeTable.cx) << f.pszName << " \"" << str << "\"";
            }
            // Every title here is whole GBK characters: the table measured them all.
            EXPECT_EQ((int)titles.size(), nMeasured) << f.pszName;
            // Each character asked of the system once, however often it comes.
            const int nAsked = table.GetCharactersAsked();
            EXPECT_GT(nAsked, 20) << f.pszName;
            EXPECT_LT(nAsked, 300) << f.pszName;
            for (const std::string& str : titles)
                table.GetPartialExtents(&dc, str.data(), (int)str.size(), NULL, NULL);
            EXPECT_EQ(nAsked, table.GetCharactersAsked()) << f.pszName;
        }
        ::DeleteObject(hFont);
    }
}

TEST(FontWidthTableTest, TakesOnlyDCsWhoseExtentsAreSumsAndStartsAgainForAnotherFont)
{
    HFONT hSong = MakeFont(FONTS[0]);
    HFONT hBig = MakeFont(FONTS[2]);
    {
        CScreenDC screen(hSong);
        CDC& dc = screen.DC();
        CFontWidthTable table;
        ASSERT_TRUE(table.Prepare(&dc));
        const std::string str = "沪深两市成交金额，Shanghai 3.2%";
        SIZE sizeSong = {};
        ASSERT_TRUE(table.GetPartialExtents(&dc, str.data(), (int)str.size(), NULL, &sizeSong));
        EXPECT_EQ(dc.GetTextExtent(str.c_str(), (int)str.size()).cx, sizeSong.cx);
        const int nAsked = table.GetCharactersAsked();

        // A DC that prints, another mapping mode, extra spacing: refused.
        dc.m_bPrinting = TRUE;
        EXPECT_FALSE(table.Prepare(&dc));
        dc.m_bPrinting = FALSE;
        ::SetMapMode(dc.GetSafeHdc(), MM_LOMETRIC);
        EXPECT_FALSE(table.Prepare(&dc));
        ::SetMapMode(dc.GetSafeHdc(), MM_TEXT);
        ::SetTextCharacterExtra(dc.GetSafeHdc(), 2);
        EXPECT_FALSE(table.Prepare(&dc));
        ::SetTextCharacterExtra(dc.GetSafeHdc(), 0);
        // The same font again: its widths kept.
        ASSERT_TRUE(table.Prepare(&dc));
        EXPECT_EQ(nAsked, table.GetCharactersAsked());

        // Another font: the widths start again and are that font's.
        ::SelectObject(dc.GetSafeHdc(), hBig);
        ASSERT_TRUE(table.Prepare(&dc));
        EXPECT_LT(table.GetCharactersAsked(), nAsked);
        SIZE sizeBig = {};
        ASSERT_TRUE(table.GetPartialExtents(&dc, str.data(), (int)str.size(), NULL, &sizeBig));
        EXPECT_EQ(dc.GetTextExtent(str.c_str(), (int)str.size()).cx, sizeBig.cx);
        EXPECT_GT(sizeBig.cx, sizeSong.cx);
        // A font made again from the same description (maybe under another
        // handle) is the same font: nothing asked again.
        const int nBigAsked = table.GetCharactersAsked();
        HFONT hBigAgain = MakeFont(FONTS[2]);
        ::SelectObject(dc.GetSafeHdc(), hBigAgain);
        ASSERT_TRUE(table.Prepare(&dc));
        EXPECT_EQ(nBigAsked, table.GetCharactersAsked());
        ::SelectObject(dc.GetSafeHdc(), hSong);
        ::DeleteObject(hBigAgain);

        // Byte sequences that are not whole GBK characters: either left to the
        // DC or measured as the DC measures them.
        ASSERT_TRUE(table.Prepare(&dc));
        for (const char* pszBroken : {"ab\x81\x20\x81", "\x81", "x\xFF\xFFy",
                                      "\x80\x80"
                                      "ab",
                                      "\xA1\x7F\xA1"})
        {
            const int n = (int)strlen(pszBroken);
            std::vector<int> fromDC(n, -1), fromTable(n, -2);
            SIZE sizeDC = {}, sizeTable = {};
            ASSERT_TRUE(dc.GetTextExtentExPoint(pszBroken, n, 0, NULL, fromDC.data(), &sizeDC));
            if (table.GetPartialExtents(&dc, pszBroken, n, fromTable.data(), &sizeTable))
            {
                EXPECT_EQ(fromDC, fromTable) << pszBroken;
                EXPECT_EQ(sizeDC.cx, sizeTable.cx) << pszBroken;
            }
        }
        table.Forget();
        EXPECT_EQ(0, table.GetCharactersAsked());
        EXPECT_FALSE(table.GetPartialExtents(&dc, str.data(), (int)str.size(), NULL, NULL));
    }
    ::DeleteObject(hSong);
    ::DeleteObject(hBig);
}

namespace
{
const int TITLE_ROOM = 4096; // each title drawn this far below the one before

// The lines of every title drawn by the wrap into one recorder whose
// measuring DC is a memory DC of the screen (as the list's), with or without
// the table: lines[t] the texts of title t's lines, measured[t] its measure.
void DrawnLines(HFONT hFont, CFontWidthTable* pWidths, const std::vector<std::string>& titles, int nGap,
                std::vector<std::vector<std::string>>& lines, std::vector<int>& measured)
{
    testsupport::CDrawingRecorder recorder;
    HDC hRecord = recorder.Begin();
    ::SelectObject(hRecord, hFont);
    CScreenDC screen(hFont);
    CDC dc;
    dc.Attach(hRecord);
    dc.SetAttribDC(screen.DC().GetSafeHdc());
    measured.assign(titles.size(), -1);
    for (size_t t = 0; t < titles.size(); t++)
    {
        CRect rcMeasure(0, 0, TitleWidth(t), 0);
        Gf_DrawWrappedText(&dc, TitlePrefix(t), titles[t].c_str(), &rcMeasure, FALSE, nGap, pWidths);
        measured[t] = rcMeasure.bottom;
        CRect rc(0, (int)t * TITLE_ROOM, TitleWidth(t), (int)(t + 1) * TITLE_ROOM);
        Gf_DrawWrappedText(&dc, TitlePrefix(t), titles[t].c_str(), &rc, TRUE, nGap, pWidths);
    }
    dc.ReleaseAttribDC();
    dc.Detach();
    lines.assign(titles.size(), {});
    for (const testsupport::DrawnItem& item : recorder.End())
        if (item.kind == testsupport::DrawnItem::text && !item.strText.empty())
        {
            const size_t t = (size_t)(item.points[0].y / TITLE_ROOM);
            if (t < lines.size())
                lines[t].push_back(item.strText);
        }
}
} // namespace

TEST(FontWidthTableTest, WrapBreaksEveryTitleAsTheDeviceContextDoes)
{
    const std::vector<std::string> titles = ManyTitles();
    for (const FontCase& f : {FONTS[0], FONTS[1], FONTS[4]})
    {
        HFONT hFont = MakeFont(f);
        CFontWidthTable table;
        std::vector<std::vector<std::string>> onDC, throughTable;
        std::vector<int> measuredOnDC, measuredThroughTable;
        DrawnLines(hFont, nullptr, titles, 2, onDC, measuredOnDC);
        DrawnLines(hFont, &table, titles, 2, throughTable, measuredThroughTable);
        int nMultiLine = 0;
        for (size_t t = 0; t < titles.size(); t++)
        {
            const char* pszPrefix = TitlePrefix(t);
            const int nWidth = TitleWidth(t);
            ASSERT_EQ(onDC[t], throughTable[t]) << f.pszName << " width " << nWidth << " \"" << titles[t] << "\"";
            EXPECT_EQ(measuredOnDC[t], measuredThroughTable[t]) << f.pszName << " \"" << titles[t] << "\"";
            // Its characters now known, the table alone measures the same.
            int nTableAlone = -3;
            ASSERT_TRUE(Gf_MeasureWrappedText(table, pszPrefix, titles[t].c_str(), nWidth, 2, &nTableAlone))
                << f.pszName << " \"" << titles[t] << "\"";
            EXPECT_EQ(measuredOnDC[t], nTableAlone) << f.pszName << " width " << nWidth << " \"" << titles[t] << "\"";
            nMultiLine += onDC[t].size() > (pszPrefix != nullptr ? 2u : 1u);
        }
        // The table took the font and did the measuring, and the titles did wrap.
        EXPECT_TRUE(table.HoldsFont(hFont)) << f.pszName;
        EXPECT_GT(table.GetCharactersAsked(), 20) << f.pszName;
        EXPECT_GT(nMultiLine, (int)titles.size() / 3) << f.pszName;
        ::DeleteObject(hFont);
    }
}

// The list measures through its table; a new title font is taken at the next
// measure, and the heights are the new font's.
TEST(FontWidthTableTest, TheListsHeightsFollowANewTitleFont)
{
    class COwner : public CWnd, public INewsTitleListOwner
    {
    public:
        CNewsCache m_cache;
        CNewsTitleList m_list;
        CNewsCache* GetNewsCache() override { return &m_cache; }
        void OpenSelectedNews() override {}
    } owner;
    ASSERT_TRUE(owner.CreateEx(0, NULL, "owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, NULL, NULL));
    owner.m_list.SetListOwner(&owner);
    ASSERT_TRUE(
        owner.m_list.Create(WS_CHILD | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 250, 250), &owner, IDC_NEWS_TITLE_LIST));
    NewsTitleRecord head = {};
    head.daydate = 20261217;
    head.daytime = 93000;
    head.num = 5;
    const std::string strTitle = "沪深两市成交金额放大至三千亿元以上，钢铁板块午后大幅拉升 Shanghai Composite 3.2%";
    head.titleLength = (short)strTitle.size();
    std::string strRecord(reinterpret_cast<const char*>(&head), sizeof(head));
    strRecord += strTitle;
    owner.m_cache.Load(reinterpret_cast<const BYTE*>(strRecord.data()), (int)strRecord.size());
    const DWORD dwKey = 5 << 1;

    auto expected = [&](const FontCase& f, int nWidth)
    {
        HFONT hFont = MakeFont(f);
        CScreenDC screen(hFont);
        CRect rc(0, 0, nWidth, 0);
        Gf_DrawWrappedText(&screen.DC(), "", strTitle.c_str(), &rc, FALSE, 0);
        ::DeleteObject(hFont);
        return (int)rc.bottom;
    };
    for (const FontCase& f : {FONTS[0], FONTS[2], FONTS[0]})
    {
        owner.m_list.m_fontTitle.DeleteObject();
        owner.m_list.m_fontTitle.Attach(MakeFont(f));
        const int nHeight = owner.m_list.MeasureTitleHeight(dwKey, 120, 0);
        EXPECT_EQ(expected(f, 120), nHeight) << f.pszName;
        EXPECT_GT(nHeight, 0);
    }
    EXPECT_GT(expected(FONTS[2], 120), expected(FONTS[0], 120));
    owner.DestroyWindow();
}

// Without a DC the table measures only what it knows: its font, and
// characters it was given before.
TEST(FontWidthTableTest, WithoutADCOnlyKnownCharactersAreMeasured)
{
    HFONT hSong = MakeFont(FONTS[0]);
    HFONT hBold = MakeFont(FONTS[1]);
    {
        CScreenDC screen(hSong);
        CFontWidthTable table;
        EXPECT_FALSE(table.HoldsFont(hSong));
        int nHeight = -1;
        EXPECT_FALSE(Gf_MeasureWrappedText(table, "09:30  ", "abc", 100, 0, &nHeight));
        ASSERT_TRUE(table.Prepare(&screen.DC()));
        EXPECT_TRUE(table.HoldsFont(hSong));
        EXPECT_FALSE(table.HoldsFont(hBold));
        const std::string strKnown = "Shares rose 3.2%";
        SIZE size = {};
        ASSERT_TRUE(table.GetPartialExtents(&screen.DC(), strKnown.data(), (int)strKnown.size(), NULL, &size));
        CRect rc(0, 0, 60, 0);
        Gf_DrawWrappedText(&screen.DC(), "09:30  ", strKnown.c_str(), &rc, FALSE, 1);
        ASSERT_TRUE(Gf_MeasureWrappedText(table, "09:30  ", strKnown.c_str(), 60, 1, &nHeight));
        EXPECT_EQ(rc.bottom, nHeight);
        EXPECT_GT(nHeight, 0);
        // A character never given (and not in the proof text): left to the DC.
        const int nAsked = table.GetCharactersAsked();
        EXPECT_FALSE(Gf_MeasureWrappedText(table, "09:30  ", "Shares 龘 rose", 60, 1, &nHeight));
        EXPECT_EQ(nAsked, table.GetCharactersAsked());
        // An empty text measures nothing, known or not.
        ASSERT_TRUE(Gf_MeasureWrappedText(table, "09:30  ", "", 60, 1, &nHeight));
        EXPECT_EQ(0, nHeight);
    }
    ::DeleteObject(hSong);
    ::DeleteObject(hBold);
}
