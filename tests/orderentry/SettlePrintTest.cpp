// The text print and preview of settlement statements: lines and wrapping
// on a memory DC with measured metrics, the line-start markup, the page
// count, pages rendered into enhanced metafiles and read back by their text
// records, the direct print through the print dialog's answerer, and the
// preview's end, which gives the main window back.
#include "ViewPrintPreview.h"

#include "Dc.h"
#include "DocTemplate.h"
#include "FrameWnd.h"
#include "ModalAnswerer.h"
#include "PrintDialog.h"
#include "PrintInfo.h"
#include "PrintPreview.h"
#include "TextConvert.h"
#include "WinApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A text record of a metafile: its text and where it starts.
struct TextRecord
{
    std::wstring strText;
    int x;
    int y;
};

// Walks through the metafile's records without playing them, so no device context is needed. The
// callback captures nothing, as a plain function pointer is required, and gets the vector through
// lParam. It returns 1 for skipped records too, because 0 would end the enumeration.
std::vector<TextRecord> MetafileRecords(HENHMETAFILE hMetafile)
{
    std::vector<TextRecord> records;
    ::EnumEnhMetaFile(
        NULL, hMetafile,
        [](HDC, HANDLETABLE*, const ENHMETARECORD* pRecord, int, LPARAM lParam) -> int
        {
            if (pRecord->iType != EMR_EXTTEXTOUTW)
                return 1;
            const EMREXTTEXTOUTW* pText = reinterpret_cast<const EMREXTTEXTOUTW*>(pRecord);
            // The string must lie wholly inside its record. Its offset counts from the start of
            // the record, and each character takes two bytes: 3 characters at offset 76 need a
            // record of at least 82 bytes.
            if (pText->emrtext.offString + pText->emrtext.nChars * sizeof(wchar_t) > pRecord->nSize)
                return 1;
            const wchar_t* psz =
                reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(pRecord) + pText->emrtext.offString);
            // The length is passed because the text in a record need not end with a zero.
            reinterpret_cast<std::vector<TextRecord>*>(lParam)->push_back(
                TextRecord{std::wstring(psz, pText->emrtext.nChars), pText->emrtext.ptlReference.x,
                           pText->emrtext.ptlReference.y});
            return 1;
        },
        &records, NULL);
    return records;
}

std::wstring Wide(const CString& str)
{
    return AfxGbkToWide(str, str.GetLength());
}

// A view whose pages are counted as they are printed.
class CCountingView : public CViewPrintPreview
{
public:
    std::vector<UINT> m_printed;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        // Noted before the page is drawn, so a page that fails afterwards is still in the list.
        m_printed.push_back(pInfo->m_nCurPage);
        CViewPrintPreview::OnPrint(pDC, pInfo);
    }
};

// Keeps a view and a memory DC for the layout tests. Begin must run before the helpers that use
// device margins. The measuring helpers work with fonts on the same DC as the view, so their
// figures can be compared exactly with the view's layout.
class SettlePrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hDC = ::CreateCompatibleDC(NULL);
        // The fixture owns the handle and the CDC merely borrows it. TearDown therefore detaches
        // it before DeleteDC, so that it is not deleted a second time by the CDC.
        m_dc.Attach(m_hDC);
        m_pView = new CCountingView;
        m_pView->m_strFontName = "宋体";
        m_pView->m_nFontSize = 10;
        m_pView->m_nTopMargin = 16;
        m_pView->m_nBottomMargin = 16;
        m_pView->m_nLeftMargin = 12;
        m_pView->m_nRightMargin = 12;
        m_rectDraw.SetRect(0, 0, m_dc.GetDeviceCaps(HORZRES), m_dc.GetDeviceCaps(VERTRES));
    }
    void TearDown() override
    {
        // The view's font may still be selected, and GDI does not delete a selected font. The
        // stock font goes in before the view is deleted.
        m_dc.SelectStockObject(SYSTEM_FONT);
        delete m_pView;
        m_dc.Detach();
        ::DeleteDC(m_hDC);
    }

    // The device margins and the printing rectangle as a print job sets them.
    void Begin()
    {
        // The view works out its device margins when printing begins, and the rectangle comes back
        // in the print info. Width and LinesPerPage depend on both.
        CPrintInfo info;
        m_pView->OnBeginPrinting(&m_dc, &info);
        m_rectDraw = info.m_rectDraw;
        m_nPagesCounted = info.GetMaxPage();
    }
    int Width() const
    {
        const CRect& m = m_pView->GetDeviceMargins();
        return m_rectDraw.Width() - m.left - m.right;
    }
    // Height and width of "A" in a point font of the DC.
    CSize MeasureA(int nPoints, const char* pszFace = "宋体")
    {
        CFont font;
        // CreatePointFont takes tenths of a point, so 10 points are passed as 100. The former font
        // is selected again below, before this one goes out of scope.
        font.CreatePointFont(nPoints * 10, pszFace, &m_dc);
        CFont* pOld = m_dc.SelectObject(&font);
        const CSize size = m_dc.GetTextExtent("A", 1);
        m_dc.SelectObject(pOld);
        return size;
    }
    // Measures in whatever font the last pass left selected; a caller that needs the view's base
    // font calls BeginPass first.
    int TextWidth(const CString& str) { return m_dc.GetTextExtent(str).cx; }
    // Every line of a text from a fresh pass.
    std::vector<CString> Lines(const CString& strText, int nWidth = -1)
    {
        // A new pass resets font and centring, so markup from an earlier text has no effect here.
        // GetNextLine moves nPos forward itself, and the cap on the number of lines ends the loop
        // even if the position should stand still.
        m_pView->BeginPass(&m_dc);
        std::vector<CString> lines;
        int nPos = 0;
        while (nPos < strText.GetLength() && lines.size() < 100000)
            lines.push_back(m_pView->GetNextLine(strText, nPos, nWidth < 0 ? Width() : nWidth, &m_dc));
        return lines;
    }
    // Lines that fit on a page by the page rule, for a line height.
    int LinesPerPage(int nLineHeight)
    {
        // A line is taken first and the room for the next is tested afterwards, so a page holds at
        // least one. With a rectangle from 0 to 1000, margins of 50 and a line height of 100, the
        // limit is 950. The ninth line ends exactly there, a tenth would reach 1050, and the
        // result is 9.
        const CRect& m = m_pView->GetDeviceMargins();
        const int nLimit = m_rectDraw.bottom - m.bottom - m_rectDraw.top;
        int y = m_rectDraw.top + m.top, n = 0;
        for (;;)
        {
            n++;
            y += nLineHeight;
            if (y + nLineHeight > nLimit)
                return n;
        }
    }
    int Count(const CString& strText)
    {
        m_pView->m_strText = strText;
        return m_pView->CountPages(strText, m_rectDraw, &m_dc);
    }
    CString Repeat(const char* pszLine, int n)
    {
        CString str;
        for (int i = 0; i < n; i++)
            str += pszLine;
        return str;
    }

    HDC m_hDC = NULL;
    CDC m_dc;
    CCountingView* m_pView = nullptr;
    CRect m_rectDraw;
    UINT m_nPagesCounted = 0;
};
}

TEST_F(SettlePrintTest, LinesEndAtLineEndsAndBeforeFormFeeds)
{
    Begin();
    struct Case
    {
        const char* pszText;
        std::vector<std::string> lines;
    };
    // CR LF is one line end, and CR or LF alone is one as well; a final line end yields no further
    // empty line. A form feed is a line of its own. Known tags at the start of a line vanish,
    // while unknown ones, an unclosed "<" and the lower-case "<center>" remain as text.
    const Case cases[] = {
        {"abc\r\ndef\rghi\njkl", {"abc", "def", "ghi", "jkl"}},
        {"abc\r\n\r\nd\r\n", {"abc", "", "d"}},
        {"ab\fcd", {"ab", "\f", "cd"}},
        {"\f\fx", {"\f", "\f", "x"}},
        {"a<b>c\r\n", {"a<b>c"}},
        {"<abc\r\nx", {"<abc", "x"}},
        {"<Bold>x\r\n", {"<Bold>x"}},
        {"<Center></Center>y", {"y"}},
        {"<center>z", {"<center>z"}},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.pszText);
        std::vector<std::string> lines;
        for (const CString& str : Lines(item.pszText))
            lines.push_back(std::string(str, str.GetLength()));
        EXPECT_EQ(item.lines, lines);
    }
}

TEST_F(SettlePrintTest, LongLinesWrapAfterTheirLastSpaceOrBeforeTheLastWholeCharacter)
{
    Begin();
    // Words: every line but the last ends with a space, the next word would not fit.
    const CString strWords = Repeat("settlement ", 200);
    std::vector<CString> lines = Lines(strWords);
    ASSERT_GT(lines.size(), 2u);
    CString strJoined;
    for (size_t i = 0; i < lines.size(); i++)
    {
        // The pieces are joined again to show that wrapping neither drops nor repeats a character,
        // the spaces at the breaks included.
        strJoined += lines[i];
        if (i + 1 < lines.size())
        {
            EXPECT_EQ(' ', lines[i][lines[i].GetLength() - 1]) << i;
            // The space at the break is left out of the measure: the words have to fit, the space
            // after them need not. The next check adds the following word and shows that the line
            // was not broken too early.
            EXPECT_LT(TextWidth(lines[i].Left(lines[i].GetLength() - 1)), Width()) << i;
            EXPECT_GE(TextWidth(lines[i] + "settlement"), Width()) << i;
        }
    }
    EXPECT_EQ(strWords, strJoined);

    // Chinese without spaces, with characters whose trail byte is below 0x80
    // (丂 81 40, 乗 81 5C, 丄 81 41): lines break between whole characters.
    const CString strChinese = "A" + Repeat("结算单丂乗丄资金", 120);
    // The leading "A" takes one byte and puts the two-byte characters at odd offsets, so a break
    // that merely kept to even offsets would split one of them.
    lines = Lines(strChinese);
    ASSERT_GT(lines.size(), 2u);
    strJoined.Empty();
    for (size_t i = 0; i < lines.size(); i++)
    {
        strJoined += lines[i];
        const std::wstring strWide = Wide(lines[i]);
        // Converting to wide and back gives the same bytes only if the line neither begins nor
        // ends in half a character.
        EXPECT_EQ(std::string(lines[i], lines[i].GetLength()), AfxWideToGbk(strWide.c_str())) << i;
        if (i + 1 < lines.size())
        {
            EXPECT_LT(TextWidth(lines[i]), Width()) << i;
            // One more character would have reached the width.
            const int nNext = Gf_GbkCharLength((const char*)strChinese + strJoined.GetLength(), 2);
            // The joined text ends where this line ends, so its length is the offset of the next
            // character in the source. That character is added whole, with one or two bytes.
            EXPECT_GE(TextWidth(lines[i] + strChinese.Mid(strJoined.GetLength(), nNext)), Width()) << i;
        }
    }
    EXPECT_EQ(strChinese, strJoined);

    // A line keeps its first character however narrow the page.
    lines = Lines("丂乗x", 1);
    // A width of 1 is too narrow for any of these characters. Each line still takes one whole
    // character, for otherwise the position would never advance.
    EXPECT_EQ((std::vector<CString>{"丂", "乗", "x"}), lines);
}

TEST_F(SettlePrintTest, MarkupSetsCentringAndFontsUntilItsEnd)
{
    Begin();
    const int nPitch10 = MeasureA(10).cy;
    const int nPitch20 = MeasureA(20).cy;
    ASSERT_GT(nPitch20, nPitch10);
    m_pView->BeginPass(&m_dc);
    const CString strText = "<Center>title\r\nnext\r\n</Center>left\r\n<Font Size=20><Center>big\r\n"
                            "</Font Size>small\r\n<Font Name=黑体>face\r\n</Font Name>back";
    // The position is carried from call to call, and the view's centring, line height and font
    // describe the line just returned. Each check must therefore stand directly after its call.
    int nPos = 0;
    EXPECT_STREQ("title", m_pView->GetNextLine(strText, nPos, Width(), &m_dc));
    EXPECT_TRUE(m_pView->m_bCenter);
    EXPECT_EQ(nPitch10, m_pView->m_nLineHeight);
    EXPECT_STREQ("next", m_pView->GetNextLine(strText, nPos, Width(), &m_dc));
    // The end tag stands at the start of the third line, so the second line is still centred.
    EXPECT_TRUE(m_pView->m_bCenter);
    EXPECT_STREQ("left", m_pView->GetNextLine(strText, nPos, Width(), &m_dc));
    EXPECT_FALSE(m_pView->m_bCenter);
    EXPECT_STREQ("big", m_pView->GetNextLine(strText, nPos, Width(), &m_dc));
    EXPECT_TRUE(m_pView->m_bCenter);
    EXPECT_EQ(nPitch20, m_pView->m_nLineHeight);
    EXPECT_EQ(MeasureA(20).cx, m_pView->m_nCharWidth);
    EXPECT_STREQ("small", m_pView->GetNextLine(strText, nPos, Width(), &m_dc));
    EXPECT_EQ(nPitch10, m_pView->m_nLineHeight);
    EXPECT_STREQ("face", m_pView->GetNextLine(strText, nPos, Width(), &m_dc));
    LOGFONTW logFont;
    // The face name is read from the font object itself, which shows that the font was really made
    // anew and not merely noted in a member.
    ASSERT_NE(0, ::GetObjectW((HFONT)m_pView->m_font.GetSafeHandle(), sizeof(logFont), &logFont));
    EXPECT_EQ(std::wstring(L"黑体"), logFont.lfFaceName);
    EXPECT_STREQ("back", m_pView->GetNextLine(strText, nPos, Width(), &m_dc));
    ASSERT_NE(0, ::GetObjectW((HFONT)m_pView->m_font.GetSafeHandle(), sizeof(logFont), &logFont));
    EXPECT_EQ(std::wstring(L"宋体"), logFont.lfFaceName);
    // Every pass starts from the members again.
    m_pView->BeginPass(&m_dc);
    // A pass that kept the state of the last one would lay out the same text differently the
    // second time, and the page count would no longer match the printed pages.
    EXPECT_FALSE(m_pView->m_bCenter);
    EXPECT_EQ(nPitch10, m_pView->m_nLineHeight);
}

TEST_F(SettlePrintTest, PageCountFollowsThePageRule)
{
    Begin();
    const int nPerPage = LinesPerPage(MeasureA(10).cy);
    ASSERT_GT(nPerPage, 5);
    // Even an empty text makes one page.
    EXPECT_EQ(1, Count(""));
    EXPECT_EQ(1, Count("one line"));
    EXPECT_EQ(1, Count(Repeat("line\r\n", nPerPage)));
    // Blank lines left over at the end open no new page. When text follows them, as in the next
    // check, they take their place and the last line lands on page two.
    EXPECT_EQ(1, Count(Repeat("line\r\n", nPerPage) + "\r\n\r\n\r\n"));
    EXPECT_EQ(2, Count(Repeat("line\r\n", nPerPage) + "\r\n\r\nlast"));
    EXPECT_EQ(2, Count(Repeat("line\r\n", nPerPage + 1)));
    // A form feed with nothing after it adds no page, but two in a row leave an empty page between
    // them, as the third check from here shows with 3.
    EXPECT_EQ(1, Count("a\f"));
    EXPECT_EQ(2, Count("a\fb"));
    EXPECT_EQ(3, Count("a\f\fb"));
    EXPECT_EQ(2, Count("a\fb\f"));
    EXPECT_EQ(2, Count("ab\fcd"));
    // A larger font gives more pages.
    const CString strBody = Repeat("结算单 line\r\n", 3 * nPerPage);
    const int nSmall = Count(strBody);
    const int nLarge = Count("<Font Size=20>" + strBody);
    EXPECT_EQ(3, nSmall);
    // Division rounded up: with 50 small lines to a page there are 150 lines, and at 24 large
    // lines to a page (150 + 23) / 24 gives 7. This holds as long as the lines are too short to
    // wrap in the larger font.
    EXPECT_EQ((3 * nPerPage + LinesPerPage(MeasureA(20).cy) - 1) / LinesPerPage(MeasureA(20).cy), nLarge);
    EXPECT_GT(nLarge, nSmall);
    m_pView->m_nFontSize = 20;
    // The same size given through the member must count like the size given by a tag.
    EXPECT_EQ(nLarge, Count(strBody));
}

TEST_F(SettlePrintTest, PagesRenderedIntoMetafilesHoldTheirLinesAtThePitch)
{
    Begin();
    const int nPitch = MeasureA(10).cy;
    const int nPerPage = LinesPerPage(nPitch);
    CString strText = "<Center>结算单\r\n</Center>";
    // The title takes one line and the loop adds nPerPage + 4 more. With 50 lines to a page that
    // makes 55, so page one is full and page two holds 5.
    for (int i = 1; i < nPerPage + 5; i++)
    {
        CString strLine;
        strLine.Format("第%d行 平仓盈亏 100.00\r\n", i);
        strText += strLine;
    }
    m_pView->m_strText = strText;
    CPrintInfo info;
    std::vector<HENHMETAFILE> pages;
    ASSERT_EQ(2, AfxPrintToMetafiles(m_pView, &info, &m_dc, pages));
    ASSERT_EQ(2u, info.GetMaxPage());
    const CRect& m = m_pView->GetDeviceMargins();
    // The margins in device units: millimetres through HIMETRIC.
    CSize size(1200, 1600);
    // HIMETRIC is a hundredth of a millimetre, so 1200 and 1600 are the 12 mm left and 16 mm top
    // margins set in SetUp.
    m_dc.HIMETRICtoDP(&size);
    EXPECT_EQ(size.cx, m.left);
    EXPECT_EQ(size.cy, m.top);
    std::vector<TextRecord> page1 = MetafileRecords(pages[0]);
    std::vector<TextRecord> page2 = MetafileRecords(pages[1]);
    ASSERT_EQ(static_cast<size_t>(nPerPage), page1.size());
    ASSERT_EQ(5u, page2.size());
    EXPECT_EQ(L"结算单", page1[0].strText);
    // The layout may have left another font selected. A new pass brings back the base font, in
    // which the title was drawn, before its width is measured.
    m_pView->BeginPass(&m_dc);
    // The space left over is halved: in a width of 700 a title of 90 begins 305 to the right of
    // the margin.
    EXPECT_EQ(m.left + (Width() - TextWidth("结算单")) / 2, page1[0].x);
    EXPECT_EQ(m.top, page1[0].y);
    for (size_t i = 1; i < page1.size(); i++)
    {
        EXPECT_EQ(m.left, page1[i].x);
        EXPECT_EQ(page1[i - 1].y + nPitch, page1[i].y);
    }
    // The title used up a line of page one, so the last numbered line there is nPerPage - 1 and
    // page two begins with number nPerPage.
    EXPECT_EQ(L"第" + std::to_wstring(nPerPage) + L"行 平仓盈亏 100.00", page2[0].strText);
    EXPECT_EQ(m.top, page2[0].y);

    // A second job of the same view (the preview's print button) lays out alike.
    CPrintInfo again;
    std::vector<HENHMETAFILE> pagesAgain;
    ASSERT_EQ(2, AfxPrintToMetafiles(m_pView, &again, &m_dc, pagesAgain));
    std::vector<TextRecord> again1 = MetafileRecords(pagesAgain[0]);
    ASSERT_EQ(page1.size(), again1.size());
    for (size_t i = 0; i < page1.size(); i++)
    {
        EXPECT_EQ(page1[i].x, again1[i].x);
        EXPECT_EQ(page1[i].y, again1[i].y);
    }
    // The margin member is still in millimetres. If a job wrote the device units back into it, the
    // next job would convert them again and its pages would shift.
    EXPECT_EQ(12, m_pView->m_nLeftMargin);
    // The rendered pages belong to the caller, so the test deletes both sets.
    for (HENHMETAFILE h : pages)
        ::DeleteEnhMetaFile(h);
    for (HENHMETAFILE h : pagesAgain)
        ::DeleteEnhMetaFile(h);
}

TEST_F(SettlePrintTest, PagesPrintedOutOfOrderMatchTheCountedLayout)
{
    Begin();
    // Markup and wrapping on every page: a page printed alone starts where
    // reading all pages before it would start.
    CString strText;
    for (int i = 0; i < 400; i++)
    {
        CString strLine;
        // Every fiftieth line is a heading in a larger font, and every seventh other line is long
        // enough to wrap. The heading's format uses just the number and ignores the second
        // argument. The temporary string lives until the end of the statement, so its pointer is
        // valid during the call.
        strLine.Format(i % 50 == 0 ? "<Font Size=14><Center>第%d节\r\n</Center></Font Size>" : "%d 结算单丂乗 %s\r\n",
                       i, i % 7 == 0 ? (const char*)Repeat("资金可用 ", 30) : "");
        strText += strLine;
    }
    m_pView->m_strText = strText;
    CPrintInfo info;
    std::vector<HENHMETAFILE> pages;
    const int nPages = AfxPrintToMetafiles(m_pView, &info, &m_dc, pages);
    // More than three pages make the four numbers below four different pages, with the last one
    // asked for before the second.
    ASSERT_GT(nPages, 3);
    for (int nPage : {3, 1, nPages, 2})
    {
        SCOPED_TRACE(nPage);
        // The same page read the long way: the counted starts forgotten.
        CCountingView plain;
        // The second view gets the same font, margins and text, so a difference in the records can
        // come only from how the page's start was found.
        plain.m_strFontName = m_pView->m_strFontName;
        plain.m_nFontSize = m_pView->m_nFontSize;
        plain.m_nTopMargin = plain.m_nBottomMargin = 16;
        plain.m_nLeftMargin = plain.m_nRightMargin = 12;
        plain.m_strText = strText;
        CPrintInfo plainInfo;
        plain.OnBeginPrinting(&m_dc, &plainInfo);
        plain.CountPages("", plainInfo.m_rectDraw, &m_dc); // forgets the starts
        HENHMETAFILE hPlain = AfxRenderPrintPage(&plain, &plainInfo, &m_dc, nPage);
        ASSERT_NE(nullptr, hPlain);
        const std::vector<TextRecord> expected = MetafileRecords(hPlain);
        // Pages are numbered from 1 and the vector from 0.
        const std::vector<TextRecord> actual = MetafileRecords(pages[nPage - 1]);
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); i++)
        {
            EXPECT_EQ(expected[i].strText, actual[i].strText);
            EXPECT_EQ(expected[i].x, actual[i].x);
            EXPECT_EQ(expected[i].y, actual[i].y);
        }
        ::DeleteEnhMetaFile(hPlain);
        plain.m_font.DeleteObject();
        m_dc.SelectStockObject(SYSTEM_FONT);
    }
    for (HENHMETAFILE h : pages)
        ::DeleteEnhMetaFile(h);
}

namespace
{
// The print dialog's answerer: cancel, or a memory DC as the printer.
struct PrintAnswer
{
    // Cancelling is the default, so a test that needs a printer has to ask for it.
    INT_PTR nResult = IDCANCEL;
    int nAsked = 0;
    DWORD dwFlags = 0;
};

BOOL AnswerPrintDialog(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    PrintAnswer* pAnswer = static_cast<PrintAnswer*>(pContext);
    CPrintDialog* pPrint = dynamic_cast<CPrintDialog*>(pDialog);
    if (pPrint == nullptr)
        return FALSE;
    pAnswer->nAsked++;
    // The flags are noted before the answer is chosen, so a cancelled dialog can be checked as
    // well.
    pAnswer->dwFlags = pPrint->m_pd.Flags;
    // The DC is made just for an accepted dialog; after a cancel there is nothing for a print job
    // to use.
    if (pAnswer->nResult == IDOK)
        pPrint->m_pd.hDC = ::CreateCompatibleDC(NULL);
    *pnResult = pAnswer->nResult;
    return TRUE;
}
}

TEST_F(SettlePrintTest, PrintDirectAsksThePrintDialogAndAbortsAtAFailedPage)
{
    CModalRecorder recorder;
    PrintAnswer answer;
    recorder.m_pfnDialog = &AnswerPrintDialog;
    recorder.m_pDialogContext = &answer;
    CModalAnswerScope scope(&recorder);
    m_pView->m_strText = Repeat("结算单\r\n", 500);

    // Cancelled: nothing printed.
    EXPECT_EQ(0, m_pView->PrintDirect());
    EXPECT_EQ(1, answer.nAsked);
    EXPECT_TRUE(m_pView->m_printed.empty());
    // Comparing under the mask asks for all these flags and tolerates others. PD_ALLPAGES is zero
    // and so adds nothing to the mask; it stands for the absence of a page range or selection.
    const DWORD dwWanted = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION;
    EXPECT_EQ(dwWanted, answer.dwFlags & dwWanted);

    // A memory DC is no printer: its first page fails to end and the job stops.
    answer.nResult = IDOK;
    // The result tells the two endings apart: 0 for a cancelled dialog, -1 for a job that broke
    // off.
    EXPECT_EQ(-1, m_pView->PrintDirect());
    // Page one was drawn before its end failed, and no other page was begun after it.
    EXPECT_EQ((std::vector<UINT>{1}), m_pView->m_printed);
    EXPECT_TRUE(recorder.m_boxes.empty());
}

namespace
{
// An application of the test: a main window the preview takes the place of.
class CPreviewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_recorder.m_pfnDialog = &AnswerPrintDialog;
        m_recorder.m_pDialogContext = &m_answer;
        // Allocated on the heap because the answerer has to stay in force from SetUp until
        // TearDown.
        m_pScope = new CModalAnswerScope(&m_recorder);
        // A process has one application object, and another test may have made it already. In that
        // case m_pApp stays null, and deleting it in TearDown does nothing.
        if (AfxGetApp() == nullptr)
            m_pApp = new CWinApp("SettlePrintTest");
        m_main.CreateEx(0, AfxRegisterWndClass(0), "主窗口", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, NULL, NULL);
        m_main.ShowWindow(SW_SHOW);
        m_pOldMain = AfxGetApp()->m_pMainWnd;
        AfxGetApp()->m_pMainWnd = &m_main;
    }
    void TearDown() override
    {
        // The application gets its former main window back before the test's own window is
        // destroyed, so it does not keep a pointer to a dead one.
        AfxGetApp()->m_pMainWnd = m_pOldMain;
        // A frame deletes its own object once its window is gone, so m_pFrame may be stale here.
        // The separately kept handle is asked first, and the object is touched only if the window
        // still lives.
        if (m_pFrame != nullptr && ::IsWindow(m_hFrame))
            m_pFrame->DestroyWindow();
        m_main.DestroyWindow();
        delete m_pScope;
        delete m_pTemplate;
        delete m_pApp;
    }
    // The print frame and its view as the statement page makes them.
    CViewPrintPreview* MakeFrame(const CString& strText)
    {
        // The template is made at the first call and used again, since one test makes two frames
        // in turn.
        if (m_pTemplate == nullptr)
            m_pTemplate = new CSingleDocTemplate(IDR_PRINT_FRAME_ID, NULL, RUNTIME_CLASS(CPrintPreviewFrame),
                                                 RUNTIME_CLASS(CViewPrintPreview));
        m_pFrame = m_pTemplate->CreateNewFrame(NULL, NULL);
        EXPECT_NE(nullptr, m_pFrame) << "no frame";
        if (m_pFrame == nullptr)
            return nullptr;
        m_hFrame = m_pFrame->m_hWnd;
        m_pTemplate->InitialUpdateFrame(m_pFrame, NULL, FALSE);
        // The view is found as the frame's first pane, because the template creates it and hands
        // out no pointer to it.
        CViewPrintPreview* pView = DYNAMIC_DOWNCAST(CViewPrintPreview, m_pFrame->GetDlgItem(AFX_IDW_PANE_FIRST));
        if (pView == nullptr)
            return nullptr;
        // The old main window must be noted before the frame replaces it: this is the pointer that
        // lets the view give the window back when the preview ends.
        pView->m_pOldMainWnd = AfxGetApp()->m_pMainWnd;
        AfxGetApp()->m_pMainWnd = m_pFrame;
        pView->m_strFontName = "宋体";
        pView->m_nFontSize = 10;
        pView->m_nTopMargin = pView->m_nBottomMargin = 16;
        pView->m_nLeftMargin = pView->m_nRightMargin = 12;
        pView->m_strText = strText;
        return pView;
    }
    // Goes through the top-level windows with the preview's title until one is a preview object of
    // this program; null means that none is open.
    CPrintPreviewWnd* FindPreview()
    {
        HWND hPreview = ::FindWindowW(NULL, L"打印预览");
        while (hPreview != NULL)
        {
            CPrintPreviewWnd* p = DYNAMIC_DOWNCAST(CPrintPreviewWnd, CWnd::FromHandlePermanent(hPreview));
            if (p != nullptr)
                return p;
            hPreview = ::FindWindowExW(NULL, hPreview, NULL, L"打印预览");
        }
        return nullptr;
    }

    static const UINT IDR_PRINT_FRAME_ID = 166;
    CWinApp* m_pApp = nullptr;
    CModalRecorder m_recorder;
    PrintAnswer m_answer;
    CModalAnswerScope* m_pScope = nullptr;
    CWnd m_main;
    CWnd* m_pOldMain = nullptr;
    CSingleDocTemplate* m_pTemplate = nullptr;
    CFrameWnd* m_pFrame = nullptr;
    HWND m_hFrame = NULL;
};
}

TEST_F(CPreviewFixture, PreviewShowsTheCountedPagesAndItsEndGivesTheMainWindowBack)
{
    m_answer.nResult = IDOK;
    CViewPrintPreview* pView = MakeFrame(CString("结算单\r\n\f第二页\r\n\f第三页\r\n"));
    ASSERT_NE(nullptr, pView);
    EXPECT_EQ(m_pFrame, AfxGetApp()->m_pMainWnd);
    ASSERT_TRUE(pView->FilePrintPreview());
    CPrintPreviewWnd* pPreview = FindPreview();
    ASSERT_NE(nullptr, pPreview);
    EXPECT_EQ(3u, pPreview->GetPageCount());
    // Page numbers start at 1 here. The metafile remains the preview's own, so the test does not
    // delete it.
    std::vector<TextRecord> page2 = MetafileRecords(pPreview->GetPageMetafile(2));
    ASSERT_EQ(1u, page2.size());
    EXPECT_EQ(L"第二页", page2[0].strText);
    // Its close button: the view closes, the main window comes back.
    pPreview->ClosePreview();
    // Checked through the stored handle, as the frame object may no longer exist.
    EXPECT_FALSE(::IsWindow(m_hFrame));
    EXPECT_EQ(&m_main, AfxGetApp()->m_pMainWnd);
    EXPECT_TRUE(m_main.IsWindowVisible());
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

TEST_F(CPreviewFixture, ClosingTheFrameEndsThePreviewNotTheProgram)
{
    m_answer.nResult = IDOK;
    // The second round closes a frame whose preview was never started, so giving the main window
    // back cannot depend on the preview's own end.
    for (bool bPreview : {true, false})
    {
        SCOPED_TRACE(bPreview ? "with preview" : "frame only");
        CViewPrintPreview* pView = MakeFrame("结算单\r\n");
        ASSERT_NE(nullptr, pView);
        if (bPreview)
        {
            ASSERT_TRUE(pView->FilePrintPreview());
        }
        ::SendMessageW(m_hFrame, WM_CLOSE, 0, 0);
        EXPECT_FALSE(::IsWindow(m_hFrame));
        EXPECT_EQ(nullptr, FindPreview());
        EXPECT_EQ(&m_main, AfxGetApp()->m_pMainWnd);
        // No quit was posted.
        MSG msg;
        // The closed frame was the main window at that moment, and a main window's end normally
        // ends the program. The filter finds a quit message if there is one, and PM_NOREMOVE
        // leaves the queue unchanged.
        EXPECT_FALSE(::PeekMessageW(&msg, NULL, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    }
}

TEST_F(CPreviewFixture, APreviewThatCannotStartSaysSoAndGivesTheMainWindowBack)
{
    // No printer: the framework's one message, and the frame goes.
    CViewPrintPreview* pView = MakeFrame("结算单\r\n");
    ASSERT_NE(nullptr, pView);
    // The answer keeps its default, a cancel without a DC. The failure is reported by the return
    // value, and all clean-up has to be finished by then, as the checks below use neither the view
    // nor the frame object.
    EXPECT_FALSE(pView->FilePrintPreview());
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("没有可用的打印机。请先安装打印机，然后再打印。", m_recorder.m_boxes.back().m_strText);
    EXPECT_FALSE(::IsWindow(m_hFrame));
    EXPECT_EQ(&m_main, AfxGetApp()->m_pMainWnd);
}
