// The news title list: its time prefix, the wrapped text (breaks derived from
// the device context's own extents, on the screen and on a printer), what its
// items paint (colours by importance and day, shaded rows, the highlight),
// their measured heights, the shared draw memo across panes, and the keys and
// wheel that become scroll requests for the pane.
#include "NewsTestSupport.h"

#include "NewsCache.h"
#include "NewsTitleList.h"
#include "WrappedText.h"

#include "CodeInputAccess.h"
#include "PaneServices.h"

#include "Clock.h"
#include "ComboBox.h"
#include "Dc.h"
#include "DrawingRecorder.h"
#include "MessagePump.h"
#include "Wnd.h"

using namespace newstest;

namespace
{
const COLORREF TEXT_COLOR = RGB(0, 0, 255);
const COLORREF TODAY_COLOR = RGB(255, 0, 0);
const COLORREF OLDER_COLOR = RGB(0, 160, 0);
const COLORREF EVEN_COLOR = RGB(250, 250, 200);
const COLORREF ODD_COLOR = RGB(200, 250, 250);

// A pane stand-in: a window that owns a title list and a cache, and records the
// scroll requests and openings the list sends it.
class CTestOwner : public CWnd, public INewsTitleListOwner
{
public:
    CNewsCache m_cache;
    CNewsTitleList m_list;
    std::vector<UINT> m_scrolls;
    int m_nOpened = 0;

    bool Make(int cxList, int cyList = 400)
    {
        if (!CreateEx(0, NULL, "news owner", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 10, 10, cxList + 40, cyList + 40,
                      NULL, NULL))
            return false;
        LOGFONTA lf = {};
        lf.lfHeight = -14;
        lf.lfCharSet = GB2312_CHARSET;
        lf.lfQuality = NONANTIALIASED_QUALITY;
        strcpy(lf.lfFaceName, "宋体");
        m_list.m_fontTitle.CreateFontIndirect(&lf);
        m_list.m_bShowDate = 1;
        m_list.m_bShowTime = 1;
        m_list.m_crText = TEXT_COLOR;
        m_list.m_crImportantToday = TODAY_COLOR;
        m_list.m_crImportantOlder = OLDER_COLOR;
        m_list.m_crBack = RGB(255, 255, 255);
        m_list.SetEvenRowColor(EVEN_COLOR);
        m_list.SetOddRowColor(ODD_COLOR);
        m_list.SetListOwner(this);
        if (!m_list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, CRect(0, 0, cxList, cyList), this,
                           IDC_NEWS_TITLE_LIST))
            return false;
        m_list.SetFont(&m_list.m_fontTitle);
        return true;
    }
    ~CTestOwner() override
    {
        if (m_hWnd != NULL)
            DestroyWindow();
    }
    // Loads the titles into the cache and lists their keys.
    void Fill(const std::vector<Title>& titles)
    {
        const std::string str = Sequence(titles);
        m_cache.Load(reinterpret_cast<const BYTE*>(str.data()), (int)str.size());
        m_list.ResetContent();
        for (const Title& t : titles)
            m_list.AddString(reinterpret_cast<LPCTSTR>((UINT_PTR)((t.num << 1) | (t.important & 1))));
    }
    CNewsCache* GetNewsCache() override { return &m_cache; }
    void OpenSelectedNews() override { m_nOpened++; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_VSCROLL)
            m_scrolls.push_back(LOWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The list's client area painted into a bitmap the test can read.
class CPainted
{
public:
    explicit CPainted(CNewsTitleList& list)
    {
        list.GetClientRect(&m_rc);
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
        bmi.bmiHeader.biWidth = m_rc.Width();
        bmi.bmiHeader.biHeight = -m_rc.Height();
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        m_hDC = ::CreateCompatibleDC(NULL);
        m_hBitmap = ::CreateDIBSection(m_hDC, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_pBits), NULL, 0);
        m_hOld = ::SelectObject(m_hDC, m_hBitmap);
        ::SendMessage(list.m_hWnd, WM_PRINTCLIENT, (WPARAM)m_hDC, PRF_CLIENT | PRF_ERASEBKGND);
        ::GdiFlush();
    }
    ~CPainted()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_hDC);
    }
    COLORREF At(int x, int y) const
    {
        const DWORD dw = m_pBits[y * m_rc.Width() + x];
        return RGB((dw >> 16) & 0xFF, (dw >> 8) & 0xFF, dw & 0xFF);
    }
    int Count(const CRect& rc, COLORREF cr) const
    {
        int n = 0;
        for (int y = std::max(0L, rc.top); y < std::min(rc.bottom, (LONG)m_rc.Height()); y++)
            for (int x = std::max(0L, rc.left); x < std::min(rc.right, (LONG)m_rc.Width()); x++)
                n += At(x, y) == cr;
        return n;
    }

private:
    CRect m_rc;
    HDC m_hDC;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOld;
    DWORD* m_pBits = nullptr;
};

// What DrawItem draws of item nIndex drawn whole, as a recorder lists it.
std::vector<testsupport::DrawnItem> DrawnItemOf(CNewsTitleList& list, int nIndex)
{
    CRect rc;
    list.GetItemRect(nIndex, &rc);
    testsupport::CDrawingRecorder recorder;
    DRAWITEMSTRUCT dis = {ODT_LISTBOX, IDC_NEWS_TITLE_LIST, (UINT)nIndex, ODA_DRAWENTIRE,          0,
                          list.m_hWnd, recorder.Begin(),    rc,           list.GetItemData(nIndex)};
    list.DrawItem(&dis);
    return recorder.End();
}

Title T(INT32 num, INT32 important, const char* pszTitle, INT32 day = 20261217, INT32 time = 93000)
{
    return Title{day, time, num, important, "GN", pszTitle, 1, 0, ""};
}

// The local noon of a day, through the clock seam.
class ClockAt
{
public:
    ClockAt(WORD wYear, WORD wMonth, WORD wDay)
    {
        SYSTEMTIME stLocal = {wYear, wMonth, 0, wDay, 12, 0, 0, 0};
        SYSTEMTIME stUtc;
        ::TzSpecificLocalTimeToSystemTime(NULL, &stLocal, &stUtc);
        m_clock.SetUtcTime(stUtc);
        AfxSetClockSource(&m_clock);
    }
    ~ClockAt() { AfxSetClockSource(nullptr); }

private:
    CFixedClockSource m_clock;
};

// ---- The time prefix ------------------------------------------------------------------------

TEST(NewsTitleTimeTest, TimePrefixFollowsTheSwitches)
{
    struct Case
    {
        int bDate, bTime, nDay, nTime;
        const char* pszExpected;
    };
    const Case cases[] = {{1, 1, 20261107, 93000, "11/07  09:30  "},  {1, 0, 20261107, 93000, "11/07  "},
                          {0, 1, 20261107, 93000, "09:30  "},         {0, 0, 20261107, 93000, ""},
                          {1, 1, 20260105, 235959, " 1/05  23:59  "}, {1, 1, 20261231, 0, "12/31  00:00  "}};
    CNewsTitleList list;
    for (const Case& c : cases)
    {
        list.m_bShowDate = c.bDate;
        list.m_bShowTime = c.bTime;
        char szBuffer[32] = "garbage";
        list.FormatTitleTime(c.nDay, c.nTime, szBuffer, sizeof(szBuffer));
        EXPECT_STREQ(c.pszExpected, szBuffer);
    }
    // A small buffer keeps its terminating zero.
    list.m_bShowDate = list.m_bShowTime = 1;
    char szSmall[9];
    list.FormatTitleTime(20261107, 93000, szSmall, sizeof(szSmall));
    EXPECT_EQ(8u, strlen(szSmall));
}

// ---- The wrapped text -----------------------------------------------------------------------

// The breaks as the rule gives them, measuring each line so far on the DC
// (one extent call per word): the lines' texts.
std::vector<std::string> ReferenceLines(HDC hDC, const std::string& strText, int nWidth, bool bTabbed, int nTab)
{
    auto width = [&](size_t nStart, size_t nEnd)
    {
        const std::wstring str = AfxGbkToWide(strText.data() + nStart, (int)(nEnd - nStart));
        if (bTabbed)
            return (int)LOWORD(::GetTabbedTextExtentW(hDC, str.c_str(), (int)str.size(), 1, &nTab));
        SIZE size = {};
        ::GetTextExtentPoint32W(hDC, str.c_str(), (int)str.size(), &size);
        return (int)size.cx;
    };
    auto wordEnd = [&](size_t p)
    {
        for (size_t q = p; q < strText.size(); q++)
        {
            const BYTE by = (BYTE)strText[q];
            if (by == ' ' || (by < 0x80 && ispunct(by)))
                return q + 1;
            if (by >= 0x81 && by <= 0xFE && q + 1 < strText.size() && (BYTE)strText[q + 1] >= 0x40 &&
                (BYTE)strText[q + 1] != 0x7F && (BYTE)strText[q + 1] <= 0xFE)
                return q + 2;
        }
        return strText.size();
    };
    std::vector<std::string> lines;
    size_t nPos = 0;
    for (;;)
    {
        while (nPos < strText.size() && strText[nPos] == ' ')
            nPos++;
        if (nPos >= strText.size())
            break;
        size_t nEnd = nPos;
        size_t nFirst = 0;
        for (size_t p = nPos; p < strText.size();)
        {
            const size_t w = wordEnd(p);
            if (nFirst == 0)
                nFirst = w;
            if (width(nPos, w) >= nWidth)
                break;
            nEnd = p = w;
        }
        if (nEnd == nPos)
            nEnd = nFirst;
        size_t nTrim = nEnd;
        while (nTrim > nPos && strText[nTrim - 1] == ' ')
            nTrim--;
        lines.push_back(strText.substr(nPos, nTrim - nPos));
        nPos = nEnd;
    }
    return lines;
}

class WrappedTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LOGFONTA lf = {};
        lf.lfHeight = -14;
        lf.lfCharSet = GB2312_CHARSET;
        strcpy(lf.lfFaceName, "宋体");
        m_hFont = ::CreateFontIndirectA(&lf);
    }
    void TearDown() override { ::DeleteObject(m_hFont); }

    // Draws into a recorder; the texts drawn (the prefix first when given).
    std::vector<testsupport::DrawnItem> Draw(const char* pszPrefix, const std::string& strText, CRect rc,
                                             bool bPrinting, int nGap, int* pnMeasured = nullptr)
    {
        testsupport::CDrawingRecorder recorder;
        HDC hDC = recorder.Begin();
        ::SelectObject(hDC, m_hFont);
        CDC dc;
        dc.Attach(hDC);
        dc.m_bPrinting = bPrinting;
        ::GetTextMetrics(hDC, &m_tm);
        m_nTab = dc.GetTextExtent("\t", 1).cx / 2;
        if (m_nTab <= 0)
            m_nTab = m_tm.tmAveCharWidth * 4;
        if (pnMeasured != nullptr)
        {
            CRect rcMeasure(rc.left, 0, rc.right, 0);
            Gf_DrawWrappedText(&dc, pszPrefix, strText.c_str(), &rcMeasure, FALSE, nGap);
            EXPECT_EQ(rc.left, rcMeasure.left);
            *pnMeasured = rcMeasure.bottom;
        }
        Gf_DrawWrappedText(&dc, pszPrefix, strText.c_str(), &rc, TRUE, nGap);
        EXPECT_EQ(CRect(rc).left, rc.left);
        // The reference lines, measured on the same DC.
        const int nPrefixWidth =
            pszPrefix == nullptr ? 0
            : bPrinting          ? (int)LOWORD(::GetTabbedTextExtentW(hDC, AfxGbkToWide(pszPrefix).c_str(),
                                                                      (int)AfxGbkToWide(pszPrefix).size(), 1, &m_nTab))
                                 : dc.GetTextExtent(pszPrefix, (int)strlen(pszPrefix)).cx;
        m_nPrefixWidth = nPrefixWidth;
        m_reference = ReferenceLines(hDC, strText, rc.Width() - nPrefixWidth, bPrinting, m_nTab);
        dc.Detach();
        std::vector<testsupport::DrawnItem> texts;
        for (const testsupport::DrawnItem& item : recorder.End())
            if (item.kind == testsupport::DrawnItem::text && !item.strText.empty())
                texts.push_back(item);
        return texts;
    }

    HFONT m_hFont = NULL;
    TEXTMETRICA m_tm = {};
    int m_nTab = 0;
    int m_nPrefixWidth = 0;
    std::vector<std::string> m_reference;
};

TEST_F(WrappedTextTest, BreaksFollowTheDeviceContextsExtents)
{
    struct Case
    {
        const char* pszName;
        const char* pszPrefix;
        std::string strText;
        int nWidth;
    };
    const Case cases[] = {
        {"words", "11/07  09:30  ", "Shares of the steel makers rose sharply in early trading today", 260},
        {"long word", "09:30  ", "Supercalifragilisticexpialidocious_and_more_and_more tail", 120},
        {"chinese with extension characters", "11/07  ",
         "钢铁\x81\x40\x81\x41板块午后\x81\x80\x81\x81大幅拉升，沪深两市成交\x95\x43\x95\x44放大至三千亿元以上", 200},
        {"punctuation", nullptr, "Profit, revenue, margin. Outlook: strong; risks (low), growth!", 150},
        {"blanks", "09:30  ", "   many     blanks   between     words     here   ", 140},
    };
    for (const Case& c : cases)
    {
        int nMeasured = 0;
        const std::vector<testsupport::DrawnItem> texts =
            Draw(c.pszPrefix, c.strText, CRect(5, 10, 5 + c.nWidth, 1000), false, 2, &nMeasured);
        const size_t nFirst = c.pszPrefix != nullptr ? 1 : 0;
        ASSERT_EQ(m_reference.size() + nFirst, texts.size()) << c.pszName;
        ASSERT_GT(m_reference.size(), 1u) << c.pszName;
        if (c.pszPrefix != nullptr)
        {
            EXPECT_EQ(c.pszPrefix, texts[0].strText) << c.pszName;
            EXPECT_EQ(5, texts[0].points[0].x);
        }
        for (size_t i = 0; i < m_reference.size(); i++)
        {
            const testsupport::DrawnItem& line = texts[nFirst + i];
            EXPECT_EQ(m_reference[i], line.strText) << c.pszName << " line " << i;
            // Hanging indent; each line one step lower, the gap above it.
            EXPECT_EQ(5 + m_nPrefixWidth, line.points[0].x) << c.pszName;
            EXPECT_EQ(10 + 2 + (int)i * (m_tm.tmHeight + 4), line.points[0].y) << c.pszName;
            // A line never starts with a blank, a punctuation byte or a trail byte.
            const BYTE by = (BYTE)line.strText[0];
            EXPECT_FALSE(by == ' ' || (by < 0x80 && ispunct(by) && c.strText.find("(") == std::string::npos))
                << c.pszName << " line " << i;
            EXPECT_EQ(line.strText, AfxWideToGbk(AfxGbkToWide(line.strText.c_str()).c_str())) << c.pszName;
        }
        // Measured equals drawn.
        EXPECT_EQ((int)m_reference.size() * (m_tm.tmHeight + 4), nMeasured) << c.pszName;
    }
}

TEST_F(WrappedTextTest, ExtensionCharactersStayWhole)
{
    // Extension characters next to each other at a break: with the old rule the
    // second byte of one could start a line.
    std::string strText;
    for (int i = 0; i < 30; i++)
        strText += "\x81\x40\x81\x7E";
    const std::vector<testsupport::DrawnItem> texts = Draw(nullptr, strText, CRect(0, 0, 70, 1000), false, 0);
    ASSERT_GT(texts.size(), 2u);
    std::string strJoined;
    for (const testsupport::DrawnItem& line : texts)
    {
        EXPECT_EQ(0u, line.strText.size() % 2) << line.strText.size();
        EXPECT_EQ(0x81, (BYTE)line.strText[0]);
        strJoined += line.strText;
    }
    EXPECT_EQ(strText, strJoined);
}

TEST_F(WrappedTextTest, NoPrefixStartsEveryLineAtTheLeftAndOneWordRunsPastTheMargin)
{
    const std::string strWord = "Incomprehensibilities";
    const std::vector<testsupport::DrawnItem> texts = Draw(nullptr, strWord + " next", CRect(3, 0, 40, 1000), false, 0);
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ(strWord, texts[0].strText);
    EXPECT_EQ("next", texts[1].strText);
    EXPECT_EQ(3, texts[0].points[0].x);
    EXPECT_EQ(3, texts[1].points[0].x);
}

TEST_F(WrappedTextTest, DrawingStopsAtTheBottomAndEmptyTextMeasuresNothing)
{
    const std::string strText = "one two three four five six seven eight nine ten eleven twelve";
    int nMeasured = 0;
    Draw(nullptr, strText, CRect(0, 0, 60, 1000), false, 1, &nMeasured);
    const size_t nAll = m_reference.size();
    ASSERT_GT(nAll, 3u);
    const int nStep = m_tm.tmHeight + 2;
    // Room for two lines and a bit: the third starts inside, the fourth would not.
    const std::vector<testsupport::DrawnItem> texts = Draw(nullptr, strText, CRect(0, 0, 60, 2 * nStep + 1), false, 1);
    EXPECT_EQ(3u, texts.size());
    int nEmpty = -1;
    Draw("09:30  ", "", CRect(0, 50, 60, 100), false, 1, &nEmpty);
    EXPECT_EQ(0, nEmpty);
    EXPECT_TRUE(Draw("09:30  ", "", CRect(0, 50, 60, 100), false, 1).empty());
}

// A DC that is printing: tabbed output at the line's top, the gap from the
// font's external leading (at least 4), tabs expanded in the measure.
TEST_F(WrappedTextTest, PrinterBranchOnAMetafileMarkedAsPrinting)
{
    const std::string strText = "Quarterly\tresults beat the forecast\tby a wide margin across all divisions";
    int nMeasured = 0;
    const std::vector<testsupport::DrawnItem> texts =
        Draw("11/07\t", strText, CRect(20, 30, 220, 2000), true, 0, &nMeasured);
    const int nGap = std::max<int>(m_tm.tmExternalLeading, 4);
    ASSERT_GT(m_reference.size(), 1u);
    EXPECT_EQ((int)m_reference.size() * (m_tm.tmHeight + 2 * nGap), nMeasured);
    // Tabbed output splits a line at its tabs: the lines' first pieces stand at y, one step apart.
    std::vector<int> lineTops;
    for (const testsupport::DrawnItem& item : texts)
        if (item.points[0].x == 20 + m_nPrefixWidth)
            lineTops.push_back(item.points[0].y);
    ASSERT_EQ(m_reference.size(), lineTops.size());
    for (size_t i = 0; i < lineTops.size(); i++)
        EXPECT_EQ(30 + (int)i * (m_tm.tmHeight + 2 * nGap), lineTops[i]);
    EXPECT_EQ("11/07", texts[0].strText);
    EXPECT_EQ(30, texts[0].points[0].y);
}

// ---- The list's items -----------------------------------------------------------------------

class NewsTitleListTest : public ::testing::Test
{
protected:
    void TearDown() override { Gf_GetNewsTitleDrawMemo().dwKey = 0xFFFFFFFF; }
};

TEST_F(NewsTitleListTest, ItemsPaintTheirColoursRowsAndHighlight)
{
    ClockAt clock(2026, 12, 17);
    CTestOwner owner;
    ASSERT_TRUE(owner.Make(400));
    owner.Fill({T(1, -1, "今日要闻 important today"), T(2, -1, "昨日要闻 important older", 20261216),
                T(3, 0, "ordinary title"), T(4, 0, "another ordinary title"), T(5, 0, "fifth")});
    ASSERT_EQ(5, owner.m_list.GetCount());
    const COLORREF expected[] = {TODAY_COLOR, OLDER_COLOR, TEXT_COLOR, TEXT_COLOR, TEXT_COLOR};
    const COLORREF others[] = {TODAY_COLOR, OLDER_COLOR, TEXT_COLOR};
    {
        CPainted painted(owner.m_list);
        for (int i = 0; i < 5; i++)
        {
            CRect rc;
            owner.m_list.GetItemRect(i, &rc);
            const COLORREF crRow = i % 2 ? ODD_COLOR : EVEN_COLOR;
            // The right margin shows the row colour; the text its colour only.
            EXPECT_EQ(crRow, painted.At(rc.right - 2, rc.top + 1)) << i;
            EXPECT_GT(painted.Count(rc, crRow), rc.Width() * rc.Height() / 2) << i;
            for (COLORREF cr : others)
                if (cr == expected[i])
                    EXPECT_GT(painted.Count(rc, cr), 20) << i;
                else
                    EXPECT_EQ(0, painted.Count(rc, cr)) << i;
        }
    }
    // The next day today's title is an older one.
    {
        ClockAt next(2026, 12, 18);
        CPainted painted(owner.m_list);
        CRect rc;
        owner.m_list.GetItemRect(0, &rc);
        EXPECT_EQ(0, painted.Count(rc, TODAY_COLOR));
        EXPECT_GT(painted.Count(rc, OLDER_COLOR), 20);
    }
    // The selected row takes the system's highlight colours.
    owner.m_list.SetCurSel(2);
    CPainted painted(owner.m_list);
    CRect rc;
    owner.m_list.GetItemRect(2, &rc);
    EXPECT_EQ(::GetSysColor(COLOR_HIGHLIGHT), painted.At(rc.right - 2, rc.top + 1));
    EXPECT_GT(painted.Count(rc, ::GetSysColor(COLOR_HIGHLIGHTTEXT)), 20);
    EXPECT_EQ(0, painted.Count(rc, TEXT_COLOR));
    owner.m_list.GetItemRect(3, &rc);
    EXPECT_EQ(ODD_COLOR, painted.At(rc.right - 2, rc.top + 1));
}

TEST_F(NewsTitleListTest, MeasuredHeightIsTheDrawnHeight)
{
    CTestOwner owner;
    ASSERT_TRUE(owner.Make(180));
    owner.m_list.SetLineSpace(3);
    owner.Fill({T(1, 0, "short"), T(2, 0, "a considerably longer title that wraps over several lines of the list"),
                T(3, 0, "沪深两市成交金额放大至三千亿元以上，钢铁板块午后大幅拉升")});
    TEXTMETRICA tm;
    {
        CClientDC dc(&owner.m_list);
        CFont* pOld = dc.SelectObject(&owner.m_list.m_fontTitle);
        dc.GetTextMetrics(&tm);
        dc.SelectObject(pOld);
    }
    const int nStep = tm.tmHeight + 6;
    for (int i = 0; i < 3; i++)
    {
        CRect rc;
        owner.m_list.GetItemRect(i, &rc);
        int nLines = 0;
        int nLastTop = 0;
        for (const testsupport::DrawnItem& item : DrawnItemOf(owner.m_list, i))
            if (item.kind == testsupport::DrawnItem::text && !item.strText.empty() && item.strText != "12/17  09:30  ")
            {
                nLines++;
                nLastTop = item.points[0].y;
            }
        ASSERT_GT(nLines, 0) << i;
        EXPECT_EQ(nLines * nStep, rc.Height()) << i;
        EXPECT_EQ(rc.bottom - nStep + 3, nLastTop) << i;
        if (i > 0)
        {
            EXPECT_GT(nLines, 1) << i;
        }
    }
}

TEST_F(NewsTitleListTest, HeightsAboveTheItemLimitAreKeptAtIt)
{
    CTestOwner owner;
    ASSERT_TRUE(owner.Make(90));
    owner.m_list.SetLineSpace(20);
    owner.Fill({T(1, 0, "one two three four five six seven eight nine ten eleven twelve thirteen"), T(2, 0, "x")});
    EXPECT_EQ(NEWS_TITLE_MAX_ITEM_HEIGHT, owner.m_list.GetItemHeight(0));
    EXPECT_LT(owner.m_list.GetItemHeight(1), NEWS_TITLE_MAX_ITEM_HEIGHT);
    // Measured without the limit it is taller.
    CClientDC dc(&owner.m_list);
    CFont* pOld = dc.SelectObject(&owner.m_list.m_fontTitle);
    CRect rc(0, 0, 90 - Gf_GetNewsTitleRightMargin(), 0);
    Gf_DrawWrappedText(&dc, "12/17  09:30  ", "one two three four five six seven eight nine ten eleven twelve thirteen",
                       &rc, FALSE, 20);
    dc.SelectObject(pOld);
    EXPECT_GT(rc.bottom, NEWS_TITLE_MAX_ITEM_HEIGHT);
}

// The owner's measure request goes straight to the list only when it is the
// list's own: another control's id or type is left to the owner.
TEST_F(NewsTitleListTest, OnlyItsOwnMeasureRequestsAreTaken)
{
    CTestOwner owner;
    ASSERT_TRUE(owner.Make(200));
    owner.Fill({T(1, 0, "one two three four five six seven eight nine ten")});
    const int nExpected = owner.m_list.MeasureTitle(1 << 1, 200 - Gf_GetNewsTitleRightMargin());
    ASSERT_GT(nExpected, 16);
    struct Case
    {
        UINT nType;
        UINT nId;
        BOOL bTaken;
    } cases[] = {{ODT_LISTBOX, IDC_NEWS_TITLE_LIST, TRUE},
                 {ODT_LISTBOX, IDC_NEWS_TITLE_LIST + 1, FALSE},
                 {ODT_COMBOBOX, IDC_NEWS_TITLE_LIST, FALSE},
                 {ODT_MENU, IDC_NEWS_TITLE_LIST, FALSE}};
    for (const Case& c : cases)
    {
        MEASUREITEMSTRUCT mis = {c.nType, c.nId, 0, 0, 16, (ULONG_PTR)(1 << 1)};
        EXPECT_EQ(c.bTaken, owner.m_list.MeasureOwnItem(&mis)) << c.nType << " " << c.nId;
        EXPECT_EQ(c.bTaken ? (UINT)nExpected : 16u, mis.itemHeight) << c.nType << " " << c.nId;
    }
    EXPECT_FALSE(owner.m_list.MeasureOwnItem(NULL));
}

// The memo is shared by every pane's list: a key that one pane's cache lacks
// never lets another pane draw the record drawn before under it, and a pane
// never draws another pane's record for a key its own cache lacks.
TEST_F(NewsTitleListTest, DrawMemoNeverCrossesCaches)
{
    CTestOwner first;
    CTestOwner second;
    ASSERT_TRUE(first.Make(400));
    ASSERT_TRUE(second.Make(400));
    first.Fill({T(1, 0, "first pane one"), T(2, 0, "first pane two")});
    second.Fill({T(7, 0, "second pane seven")});
    // The second pane lists keys its cache has lost.
    second.m_list.AddString(reinterpret_cast<LPCTSTR>((UINT_PTR)4));
    second.m_list.AddString(reinterpret_cast<LPCTSTR>((UINT_PTR)2));
    auto drawn = [](CTestOwner& owner, int nIndex)
    {
        std::string strAll;
        for (const testsupport::DrawnItem& item : DrawnItemOf(owner.m_list, nIndex))
            if (item.kind == testsupport::DrawnItem::text)
                strAll += item.strText + "|";
        return strAll;
    };
    EXPECT_NE(std::string::npos, drawn(first, 0).find("first pane one"));
    // Key 4 is missing from the second cache: the item goes, nothing is drawn.
    EXPECT_EQ(std::string::npos, drawn(second, 1).find("pane"));
    EXPECT_EQ(2, second.m_list.GetCount());
    // The first pane's key 4 shows its own record.
    EXPECT_NE(std::string::npos, drawn(first, 1).find("first pane two"));
    // Key 4 was drawn last by the first pane; the second pane's item of it goes.
    EXPECT_EQ(std::string::npos, drawn(second, 1).find("pane"));
    EXPECT_EQ(1, second.m_list.GetCount());
    EXPECT_NE(std::string::npos, drawn(second, 0).find("second pane seven"));
    // A fresh load of the same cache is seen even under the memo's key.
    const std::string str = Sequence({T(7, 0, "seven reloaded")});
    second.m_cache.Load(reinterpret_cast<const BYTE*>(str.data()), (int)str.size());
    EXPECT_NE(std::string::npos, drawn(second, 0).find("seven reloaded"));
}

TEST_F(NewsTitleListTest, DrawingDropsItemsThatLeftTheCache)
{
    CTestOwner owner;
    ASSERT_TRUE(owner.Make(300));
    owner.Fill({T(1, 0, "one"), T(2, 0, "two"), T(3, 0, "three")});
    const std::string str = Sequence({T(1, 0, "one"), T(3, 0, "three")});
    owner.m_cache.Load(reinterpret_cast<const BYTE*>(str.data()), (int)str.size());
    {
        CPainted painted(owner.m_list);
    }
    testsupport::PumpUntil([&] { return owner.m_list.GetCount() == 2; }, 2000);
    ASSERT_EQ(2, owner.m_list.GetCount());
    EXPECT_EQ(2u, owner.m_list.GetItemData(0));
    EXPECT_EQ(6u, owner.m_list.GetItemData(1));
}

// Keys and the wheel through the message loop become scroll requests for the
// owner; Page Down only while it is allowed; a click opens the selected title.
TEST_F(NewsTitleListTest, KeysWheelAndClickGoToThePane)
{
    CTestOwner owner;
    ASSERT_TRUE(owner.Make(300, 100));
    std::vector<Title> titles;
    for (int i = 1; i <= 30; i++)
        titles.push_back(T(i, 0, "a title"));
    owner.Fill(titles);
    owner.ShowWindow(SW_SHOWNA);
    CRect rcWindow;
    owner.m_list.GetWindowRect(&rcWindow);
    const LPARAM lWheelPoint = MAKELPARAM(rcWindow.left + 5, rcWindow.top + 5);
    // Posted in order: the requests come in the same order, so a key that
    // sends none shows as a gap.
    const MSG messages[] = {{NULL, WM_KEYDOWN, VK_NEXT, 1},
                            {NULL, WM_KEYDOWN, VK_PRIOR, 1},
                            {NULL, WM_KEYDOWN, VK_END, 1},
                            {NULL, WM_KEYDOWN, VK_HOME, 1},
                            {NULL, WM_KEYDOWN, VK_DOWN, 1},
                            {NULL, WM_KEYDOWN, VK_UP, 1},
                            {NULL, WM_KEYDOWN, 'A', 1},
                            {NULL, WM_USER, 0, 0}, // Page Down withheld from here
                            {NULL, WM_KEYDOWN, VK_NEXT, 1},
                            {NULL, WM_KEYDOWN, VK_PRIOR, 1},
                            {NULL, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA), lWheelPoint},
                            {NULL, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), lWheelPoint}};
    const std::vector<UINT> expected = {SB_PAGEDOWN, SB_PAGEUP, SB_BOTTOM,   SB_TOP,   SB_LINEDOWN,
                                        SB_LINEUP,   SB_PAGEUP, SB_LINEDOWN, SB_LINEUP};
    for (const MSG& msg : messages)
    {
        if (msg.message == WM_USER)
        {
            // Once the keys before are handled.
            ASSERT_TRUE(testsupport::PumpUntil([&] { return owner.m_scrolls.size() == 6; }));
            owner.m_list.m_bPageDownAllowed = 0;
            continue;
        }
        owner.m_list.PostMessage(msg.message, msg.wParam, msg.lParam);
    }
    testsupport::PumpUntil([&] { return owner.m_scrolls.size() >= expected.size(); });
    EXPECT_EQ(expected, owner.m_scrolls);
    // The keys still move the selection (the list's own handling).
    EXPECT_GE(owner.m_list.GetCurSel(), 0);
    owner.m_list.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    owner.m_list.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    testsupport::PumpUntil([&] { return owner.m_nOpened > 0; }, 2000);
    EXPECT_EQ(1, owner.m_nOpened);
}
// Typing over the list feeds the terminal's code entry once it exists.
TEST_F(NewsTitleListTest, TypingGoesToTheCodeEntry)
{
    CTestOwner owner;
    ASSERT_TRUE(owner.Make(300, 100));
    owner.Fill({T(1, 0, "one"), T(2, 0, "two")});
    CWnd popup;
    ASSERT_TRUE(popup.CreateEx(0, NULL, "code entry", WS_POPUP, 0, 0, 200, 100, NULL, NULL));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 150, 100), &popup, 100));
    CWnd* pOldDialog = GpCodeInputDlg;
    GpCodeInputDlg = &popup;
    Gf_SetCodeInputCombo(&combo);
    owner.m_list.PostMessage(WM_CHAR, '6', 1);
    owner.m_list.PostMessage(WM_CHAR, '0', 1);
    const bool bTyped = testsupport::PumpUntil([] { return Gf_GetCodeInputText() == "60"; }, 2000);
    Gf_SetCodeInputCombo(NULL);
    GpCodeInputDlg = pOldDialog;
    EXPECT_TRUE(bTyped) << (LPCTSTR)Gf_GetCodeInputText();
    popup.DestroyWindow();
}
} // namespace
