// Printing into enhanced metafiles: pages of a grid larger than a page,
// the fixed row and column on each page, every text once.
#include "GridTestSupport.h"
#include "ModalAnswerer.h"
#include "PrintDialog.h"
#include "PrintInfo.h"
#include "TextConvert.h"
#include "PageSetupDialog.h"
#include <algorithm>
#include <map>

using namespace GridTest;

namespace
{
// The texts of a metafile's text records.
std::vector<std::wstring> PageTexts(HENHMETAFILE hMetafile)
{
    // The lambda captures nothing, which is what lets it convert to the plain callback pointer
    // that EnumEnhMetaFile takes; the vector reaches it through the LPARAM instead.
    std::vector<std::wstring> texts;
    ::EnumEnhMetaFile(
        NULL, hMetafile,
        [](HDC, HANDLETABLE*, const ENHMETARECORD* pRecord, int, LPARAM lParam) -> int
        {
            if (pRecord->iType == EMR_EXTTEXTOUTW)
            {
                const EMREXTTEXTOUTW* pText = reinterpret_cast<const EMREXTTEXTOUTW*>(pRecord);
                // offString counts bytes from the start of the record while nChars counts
                // characters, hence the sizeof. A text of 20 characters at offset 76 needs 76 + 40
                // = 116 bytes; if nSize is smaller, the record is skipped rather than read past
                // its end.
                if (pText->emrtext.offString + pText->emrtext.nChars * sizeof(wchar_t) <= pRecord->nSize &&
                    pText->emrtext.nChars > 0)
                {
                    const wchar_t* psz = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(pRecord) +
                                                                          pText->emrtext.offString);
                    reinterpret_cast<std::vector<std::wstring>*>(lParam)->push_back(
                        std::wstring(psz, pText->emrtext.nChars));
                }
            }
            // A nonzero answer keeps the enumeration going; zero would end it at the first record.
            return 1;
        },
        &texts, NULL);
    return texts;
}

// The grid is filled with byte strings but the metafile records hold wide ones, so expected texts
// are converted before they are looked up.
std::wstring Wide(const char* psz)
{
    return AfxGbkToWide(psz);
}

class GridPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 60 rows and 24 columns under a header row and a code column.
        m_grid.SetRowCount(61);
        m_grid.SetColumnCount(25);
        m_grid.SetFixedRowCount(1);
        m_grid.SetFixedColumnCount(1);
        for (int c = 1; c < 25; c++)
        {
            char sz[16];
            wsprintfA(sz, "列%d", c);
            m_grid.SetItemText(0, c, sz);
        }
        for (int r = 1; r < 61; r++)
        {
            char sz[16];
            wsprintfA(sz, "行%d", r);
            m_grid.SetItemText(r, 0, sz);
            for (int c = 1; c < 25; c++)
            {
                // The slash keeps the texts distinct: without it row 1, column 11 and row 11,
                // column 1 would both read 111, and counting by text would no longer count cells.
                wsprintfA(sz, "%d/%d", r, c);
                m_grid.SetItemText(r, c, sz);
            }
        }
        // A focus cell and a full selection are set up only so that a test can tell afterwards
        // whether printing disturbed them.
        m_grid.SetFocusCell(3, 3);
        m_grid.SelectAllCells();
        m_hRefDC = ::GetDC(NULL);
        m_refDC.Attach(m_hRefDC);
    }
    void TearDown() override
    {
        // Detached before the release, so that m_refDC does not go on holding a handle that has
        // been given back.
        m_refDC.Detach();
        ::ReleaseDC(NULL, m_hRefDC);
    }
    // Every page into a metafile of its own, recorded against the screen.
    std::vector<std::vector<std::wstring>> PrintPages(CPrintInfo& info)
    {
        // The order matters: the page count is read from info only after OnBeginPrinting, and each
        // OnPrint finds its page in m_nCurPage, counted from 1. The caller's info stays filled in,
        // so a test can compare its page count with the pages recorded.
        m_grid.OnBeginPrinting(&m_refDC, &info);
        std::vector<std::vector<std::wstring>> pages;
        for (UINT nPage = 1; nPage <= info.GetMaxPage(); nPage++)
        {
            HDC hMeta = ::CreateEnhMetaFileW(m_hRefDC, NULL, NULL, NULL);
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
            // cannot stand in a function that returns the pages.
            EXPECT_NE((HDC)NULL, hMeta);
            CDC dc;
            dc.Attach(hMeta);
            info.m_nCurPage = nPage;
            m_grid.OnPrint(&dc, &info);
            // CloseEnhMetaFile ends the device context, so dc has to let go of the handle first.
            dc.Detach();
            HENHMETAFILE hPage = ::CloseEnhMetaFile(hMeta);
            pages.push_back(PageTexts(hPage));
            ::DeleteEnhMetaFile(hPage);
        }
        m_grid.OnEndPrinting(&m_refDC, &info);
        return pages;
    }

    CGridCtrl m_grid;
    HDC m_hRefDC = NULL;
    CDC m_refDC;
};

TEST_F(GridPrintTest, PagesRepeatTheFixedCellsAndPrintEveryTextOnce)
{
    CPrintInfo info;
    std::vector<std::vector<std::wstring>> pages = PrintPages(info);

    // Pages from the page size, the margins and the cell sizes, as a printer would be split.
    int nDpi = ::GetDeviceCaps(m_hRefDC, LOGPIXELSY);
    // The margins are in thousandths of an inch and 500 is taken off at both ends. At 96 dpi that
    // is 2 * 500 * 96 / 1000 = 96 pixels, so a screen 1080 high leaves 984.
    int nPageHeight = ::GetDeviceCaps(m_hRefDC, VERTRES) - 2 * 500 * nDpi / 1000;
    int nPageWidth = ::GetDeviceCaps(m_hRefDC, HORZRES) - 2 * 500 * ::GetDeviceCaps(m_hRefDC, LOGPIXELSX) / 1000;
    // Besides the fixed row, a strip of the height of row 0 less 2 is lost on each page. Row 1
    // stands for all scrollable rows, which works only while they share one height; the division
    // drops a row that would not fit whole.
    int nRowsAPage = (nPageHeight - m_grid.GetFixedRowHeight() - (m_grid.GetRowHeight(0) - 2)) / m_grid.GetRowHeight(1);
    int nColsAPage = (nPageWidth - m_grid.GetFixedColumnWidth()) / m_grid.GetColumnWidth(1);
    ASSERT_GT(nRowsAPage, 0);
    ASSERT_GT(nColsAPage, 0);
    // Rounded up, so a part page counts: 60 rows at 41 a page give (60 + 40) / 41 = 2 pages.
    int nRowPages = (60 + nRowsAPage - 1) / nRowsAPage;
    int nColPages = (24 + nColsAPage - 1) / nColsAPage;
    // With a single page the checks on repeated headers would prove nothing.
    ASSERT_GT(nRowPages * nColPages, 1);
    EXPECT_EQ((UINT)(nRowPages * nColPages), info.GetMaxPage());
    EXPECT_EQ(nRowPages * nColPages, m_grid.GetPrintPageCount());
    ASSERT_EQ((size_t)(nRowPages * nColPages), pages.size());

    std::map<std::wstring, int> counts;
    for (size_t p = 0; p < pages.size(); p++)
    {
        bool bHeader = false, bCode = false;
        for (const std::wstring& text : pages[p])
        {
            counts[text]++;
            // The scrollable texts begin with a digit and the page number with another character,
            // so the first character is enough to recognise a column header or a row code.
            if (text.compare(0, 1, L"列") == 0)
                bHeader = true;
            if (text.compare(0, 1, L"行") == 0)
                bCode = true;
        }
        EXPECT_TRUE(bHeader) << "page " << p + 1;
        EXPECT_TRUE(bCode) << "page " << p + 1;
        // Numbered.
        wchar_t szNumber[32];
        wsprintfW(szNumber, L"第 %d 页", (int)p + 1);
        EXPECT_NE(pages[p].end(), std::find(pages[p].begin(), pages[p].end(), std::wstring(szNumber)));
    }
    // Every scrollable text exactly once; the header of a column on each row page, the code
    // of a row on each column page.
    for (int r = 1; r < 61; r++)
        for (int c = 1; c < 25; c++)
        {
            char sz[16];
            wsprintfA(sz, "%d/%d", r, c);
            // A missing text yields 0, since operator[] adds it to the map with that count; a cell
            // printed on two pages yields 2. Both fail here.
            EXPECT_EQ(1, counts[Wide(sz)]) << sz;
        }
    for (int c = 1; c < 25; c++)
    {
        char sz[16];
        wsprintfA(sz, "列%d", c);
        // A column lies on one column page but is headed again on each row page. With 2 row pages
        // and 3 column pages, a column header is counted 2 times and a row code 3 times.
        EXPECT_EQ(nRowPages, counts[Wide(sz)]) << c;
    }
    for (int r = 1; r < 61; r++)
    {
        char sz[16];
        wsprintfA(sz, "行%d", r);
        EXPECT_EQ(nColPages, counts[Wide(sz)]) << r;
    }
    // Printing leaves the grid as it was.
    EXPECT_EQ(CCellID(3, 3), m_grid.GetFocusCell());
    EXPECT_EQ(60 * 24, m_grid.GetSelectedCount());
}

TEST_F(GridPrintTest, NarrowerMarginsTakeFewerPages)
{
    // The rectangle is left, top, right, bottom: 3000 above and below takes six inches off the
    // height, against a fifth of an inch with the margins of 100 further down.
    m_grid.SetPrintMargins(CRect(500, 3000, 500, 3000));
    CPrintInfo wide;
    size_t nWide = PrintPages(wide).size();
    m_grid.SetPrintMargins(CRect(100, 100, 100, 100));
    CPrintInfo narrow;
    size_t nNarrow = PrintPages(narrow).size();
    EXPECT_LT(nNarrow, nWide);
    EXPECT_GE(nNarrow, 1u);
}

TEST_F(GridPrintTest, WithoutAPrinterTheFrameworksMessageOnly)
{
    CModalRecorder recorder;
    recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*) -> BOOL
    {
        // The system's dialog finds no printer.
        CPrintDialog* pPrint = dynamic_cast<CPrintDialog*>(pDialog);
        if (pPrint != NULL)
            pPrint->m_dwExtendedError = PDERR_NODEFAULTPRN;
        *pnResult = IDCANCEL;
        // Cancel together with the extended error is how the common dialog reports a missing
        // default printer; a user's own cancel carries no error code.
        return TRUE;
    };
    CModalAnswerScope scope(&recorder);
    m_grid.Print();
    ASSERT_EQ(1u, recorder.m_boxes.size());
    EXPECT_STREQ("没有可用的打印机。请先安装打印机，然后再打印。", recorder.m_boxes[0].m_strText);
    // The dialog is counted apart from the message box: it was tried once, and not again after the
    // message.
    EXPECT_EQ(1u, recorder.m_dialogs.size());
}

TEST_F(GridPrintTest, PageSetupMarginsBecomeThePrintMargins)
{
    CModalRecorder recorder;
    recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*) -> BOOL
    {
        CPageSetupDialog* pSetup = dynamic_cast<CPageSetupDialog*>(pDialog);
        if (pSetup == NULL)
            return FALSE;
        // Four different values, so that two sides swapped on the way into the grid would show in
        // the comparison.
        pSetup->m_psd.rtMargin = CRect(250, 300, 350, 400);
        *pnResult = IDOK;
        return TRUE;
    };
    CModalAnswerScope scope(&recorder);
    EXPECT_TRUE(m_grid.PageSetup());
    EXPECT_EQ(CRect(250, 300, 350, 400), m_grid.GetPrintMargins());
}
} // namespace
