// The print path of a view: three pages of text printed into enhanced
// metafiles (page count, the text records of every page, and what the pages
// look like played into a bitmap), the order of the printing virtuals, jobs
// of unknown length, printing without a printer (the clear message through
// the message-box seam), a document that cannot start, and the print
// preview window with its page navigation.
#include "PrintInfo.h"
#include "PageSetupDialog.h"
#include "PrintDialog.h"
#include "PrintPreview.h"
#include "Dc.h"
#include "DialogTestSupport.h"
#include "FrameworkIds.h"
#include "GdiObject.h"
#include "ModalAnswerer.h"
#include "TextConvert.h"
#include "View.h"
#include "WindowTestSupport.h"
#include <winspool.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace
{

using DialogTestSupport::CModalWatchdog;

// The views append to this log as their printing virtuals run and the tests compare it as a whole,
// so an extra call or a swapped pair fails just as a lost one does.
typedef std::vector<std::string> EventLog;

// A view that prints numbered lines of Chinese text, as many per page as fit.
class CTextPrintView : public CView
{
public:
    // The log is borrowed and must outlive the view. Constructing a view writes nothing to it, so
    // a test can build a second view just to borrow its lines.
    CTextPrintView(EventLog* pLog, int nLines) : m_pLog(pLog)
    {
        // The number makes the text of each line unique, so a page that starts one line too early
        // or too late cannot compare equal. With nLines 0 the list stays empty, and a test fills
        // m_lines once it has measured the page.
        for (int i = 1; i <= nLines; ++i)
            m_lines.push_back("结帐单第" + std::to_string(i) + "行 资金余额");
    }

    EventLog* m_pLog;
    std::vector<std::string> m_lines;
    // When FALSE, OnBeginPrinting leaves the maximum page alone, and the job has to end through
    // m_bContinuePrinting instead.
    BOOL m_bKnownLength = TRUE;
    BOOL m_bLastDirect = FALSE; // the last job printed without the dialog
    // Decides m_bContinuePrinting for a job of unknown length (when set).
    std::function<BOOL(UINT)> m_fnContinue;
    // Both are measured in OnBeginPrinting on the job's own DC. PageLines and OnPrint depend on
    // them, so PageLines returns an empty list until a job has begun.
    int m_nLineHeight = 0;
    int m_nLinesPerPage = 0;
    // Lives from OnBeginPrinting to OnEndPrinting, which lets the same view run several jobs one
    // after another.
    CFont m_font;

    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        // Logged before DoPreparePrinting, so the entry is there even when the preparation fails
        // for want of a printer.
        m_pLog->push_back(pInfo->m_bPreview ? "prepare-preview" : "prepare");
        m_bLastDirect = pInfo->m_bDirect;
        return DoPreparePrinting(pInfo);
    }
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override
    {
        m_pLog->push_back("begin");
        m_font.CreatePointFont(120, "宋体", pDC);
        // The font is selected only for measuring and taken out again: GDI does not delete a font
        // that is still selected into a DC, and OnEndPrinting has to delete this one.
        CFont* pOld = pDC->SelectObject(&m_font);
        TEXTMETRIC tm;
        pDC->GetTextMetrics(&tm);
        pDC->SelectObject(pOld);
        m_nLineHeight = tm.tmHeight + tm.tmExternalLeading;
        // Needs m_rectDraw filled in before the job begins. Only whole lines count: a height of
        // 1080 with lines of 25 gives 43.
        m_nLinesPerPage = pInfo->m_rectDraw.Height() / m_nLineHeight;
        // Rounds up so that a partly filled last page counts: 103 lines at 50 per page give (103 +
        // 49) / 50 = 3. The test for lines per page keeps a page lower than one line from dividing
        // by zero.
        if (m_bKnownLength && m_nLinesPerPage > 0)
            pInfo->SetMaxPage(((int)m_lines.size() + m_nLinesPerPage - 1) / m_nLinesPerPage);
    }
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override
    {
        // The base class goes first so that m_fnContinue, when set, has the last word on
        // m_bContinuePrinting.
        CView::OnPrepareDC(pDC, pInfo);
        // Without a print info the DC is being prepared for the screen. Such calls stay out of the
        // log, since they come whenever the window paints.
        if (pInfo == NULL)
            return;
        m_pLog->push_back("dc" + std::to_string(pInfo->m_nCurPage));
        if (m_fnContinue)
            pInfo->m_bContinuePrinting = m_fnContinue(pInfo->m_nCurPage);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        m_pLog->push_back("print" + std::to_string(pInfo->m_nCurPage));
        CFont* pOld = pDC->SelectObject(&m_font);
        // Pages count from 1 and lines from 0: at 50 lines per page, page 3 starts at index 100.
        // The loop below stops at the end of the list, so the last page may be short.
        size_t nFirst = (size_t)(pInfo->m_nCurPage - 1) * (size_t)m_nLinesPerPage;
        for (int k = 0; k < m_nLinesPerPage && nFirst + k < m_lines.size(); ++k)
            pDC->TextOut(pInfo->m_rectDraw.left, pInfo->m_rectDraw.top + k * m_nLineHeight, m_lines[nFirst + k].c_str(),
                         -1);
        pDC->SelectObject(pOld);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override
    {
        m_pLog->push_back("end");
        m_font.DeleteObject();
    }
    // Empty because OnPrint writes the page itself and does not go through the base class.
    void OnDraw(CDC*) override {}

    // The lines of page nPage (1-based) in UTF-16.
    std::vector<std::wstring> PageLines(UINT nPage) const
    {
        std::vector<std::wstring> lines;
        // Repeats the page arithmetic of OnPrint, and the two must change together. The conversion
        // to UTF-16 makes the lines comparable with the text records of a metafile, which hold
        // wide characters.
        size_t nFirst = (size_t)(nPage - 1) * (size_t)m_nLinesPerPage;
        for (int k = 0; k < m_nLinesPerPage && nFirst + k < m_lines.size(); ++k)
            lines.push_back(AfxGbkToWide(m_lines[nFirst + k].c_str()));
        return lines;
    }

    DECLARE_MESSAGE_MAP()
};

// The print commands as a view's map names them.
BEGIN_MESSAGE_MAP(CTextPrintView, CView)
    ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

// The texts of a metafile's text records, in order.
std::vector<std::wstring> MetafileTexts(HENHMETAFILE hMetafile)
{
    // The enumeration takes a plain function, so the callback captures nothing and reaches this
    // vector through its LPARAM.
    std::vector<std::wstring> texts;
    ::EnumEnhMetaFile(
        NULL, hMetafile,
        [](HDC, HANDLETABLE*, const ENHMETARECORD* pRecord, int, LPARAM lParam) -> int
        {
            if (pRecord->iType == EMR_EXTTEXTOUTW)
            {
                const EMREXTTEXTOUTW* pText = reinterpret_cast<const EMREXTTEXTOUTW*>(pRecord);
                // offString counts bytes from the start of the record, while nChars counts
                // characters. A text that would run beyond its record is left out, which then
                // shows up as a difference from the expected lines.
                if (pText->emrtext.offString + pText->emrtext.nChars * sizeof(wchar_t) <= pRecord->nSize)
                {
                    const wchar_t* psz = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(pRecord) +
                                                                          pText->emrtext.offString);
                    reinterpret_cast<std::vector<std::wstring>*>(lParam)->push_back(
                        std::wstring(psz, pText->emrtext.nChars));
                }
            }
            // A nonzero result carries the enumeration on; 0 would end it at this record.
            return 1;
        },
        &texts, NULL);
    return texts;
}

// A metafile played 1:1 into a white 32-bit bitmap of the page.
class CPlayedPage
{
public:
    CPlayedPage(HENHMETAFILE hMetafile, int cx, int cy) : m_cx(cx), m_cy(cy)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
        bmi.bmiHeader.biWidth = cx;
        // The negative height makes the bitmap top-down, so row 0 is the top of the page and
        // BandHasInk can index pixels as y * m_cx + x. At 32 bits a row has no padding.
        bmi.bmiHeader.biHeight = -cy;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        m_hDC = ::CreateCompatibleDC(NULL);
        m_hBitmap = ::CreateDIBSection(m_hDC, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_pBits), NULL, 0);
        m_hOld = ::SelectObject(m_hDC, m_hBitmap);
        // The white fill comes before playing because a new DIB section starts out black, which
        // BandHasInk would take for ink. The flush at the end completes batched GDI drawing before
        // the pixels are read directly.
        RECT rect = {0, 0, cx, cy};
        ::FillRect(m_hDC, &rect, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::PlayEnhMetaFile(m_hDC, hMetafile, &rect);
        ::GdiFlush();
    }
    // The old bitmap goes back first, since a bitmap cannot be deleted properly while it is
    // selected into a DC.
    ~CPlayedPage()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_hDC);
    }
    // Whether any pixel of the band of rows is not white.
    bool BandHasInk(int nTop, int nBottom) const
    {
        // nTop is included and nBottom is not, and both are clipped to the bitmap, so a band
        // wholly outside it has no ink. The comparison ignores the top byte of a pixel, which
        // carries no colour here.
        for (int y = std::max(0, nTop); y < std::min(m_cy, nBottom); ++y)
            for (int x = 0; x < m_cx; ++x)
                if ((m_pBits[(size_t)y * m_cx + x] & 0xFFFFFF) != 0xFFFFFF)
                    return true;
        return false;
    }

private:
    int m_cx, m_cy;
    HDC m_hDC;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOld;
    // Points into the memory of m_hBitmap and is valid only as long as that bitmap; it is not
    // freed on its own.
    DWORD* m_pBits = nullptr;
};

// Carries a std::function across a callback that takes only a function pointer and a context: the
// context is the DialogWorker itself.
struct DialogWorker
{
    // Returns TRUE when it has answered the dialog, with the dialog's result in the INT_PTR. FALSE
    // leaves the dialog unanswered, so that the real one runs.
    std::function<BOOL(CWnd*, INT_PTR*)> fn;
    static BOOL Call(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
    {
        return static_cast<DialogWorker*>(pContext)->fn(pDialog, pnResult);
    }
};

// Says that no printer is available and that one should be installed before printing. The tests
// compare the whole text, so a change of wording in the framework has to be made here too.
const char kNoPrinter[] = "没有可用的打印机。请先安装打印机，然后再打印。";

// Runs the print path with nobody at the screen: dialogs go to m_worker and message boxes are
// collected in m_recorder.m_boxes. The recorder holds the address of m_worker, so a test can
// replace m_worker.fn at any time and the next dialog sees the new answer.
class PrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_recorder.m_pfnDialog = &DialogWorker::Call;
        m_recorder.m_pDialogContext = &m_worker;
        // Unless a test says otherwise there is no printer.
        m_worker.fn = [](CWnd*, INT_PTR* pnResult) -> BOOL
        {
            *pnResult = IDCANCEL;
            return TRUE;
        };
        // From here until TearDown the recorder answers. Its dialog callback and context are set
        // beforehand, so no dialog can meet a half-prepared recorder.
        m_pScope = new CModalAnswerScope(&m_recorder);
        m_frame.CreateEx(0, AfxRegisterWndClass(0), "结帐单", WS_OVERLAPPEDWINDOW, 40, 40, 640, 480, NULL, NULL);
    }
    void TearDown() override
    {
        // The frame goes while the answer scope is still in force, so a box raised during the
        // closing would not wait for a user. The drain comes last and clears the messages the
        // destroyed windows left behind.
        if (m_frame.m_hWnd != NULL)
            m_frame.DestroyWindow();
        delete m_pScope;
        WindowTest::DrainMessages();
    }

    // The "printer": the answerer hands a memory DC (screen metrics) to the
    // print dialog, whether it asks for the defaults or shows itself.
    void GivePrinter()
    {
        m_worker.fn = [this](CWnd* pDialog, INT_PTR* pnResult) -> BOOL
        {
            CPrintDialog* pPrint = dynamic_cast<CPrintDialog*>(pDialog);
            EXPECT_NE(nullptr, pPrint);
            // A dialog of another kind is recorded as a failure and left unanswered rather than
            // written to through a null pointer.
            if (pPrint == nullptr)
                return FALSE;
            ++m_nPrinterAsked;
            // The DC is compatible with the screen, so the page has the screen's size and
            // resolution. The number of lines per page therefore differs between machines, and the
            // tests measure it instead of fixing it.
            pPrint->m_pd.hDC = ::CreateCompatibleDC(NULL);
            *pnResult = IDOK;
            return TRUE;
        };
    }

    // The tests do not delete the view. Its window is a child of m_frame and goes down with it in
    // TearDown.
    CTextPrintView* MakeView(int nLines)
    {
        CTextPrintView* pView = new CTextPrintView(&m_log, nLines);
        pView->Create(NULL, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &m_frame, 0xE900);
        return pView;
    }

    CModalRecorder m_recorder;
    DialogWorker m_worker;
    CModalAnswerScope* m_pScope = nullptr;
    CWnd m_frame;
    EventLog m_log;
    int m_nPrinterAsked = 0;
};

} // namespace

TEST_F(PrintTest, ThreePagesOfTextGoIntoThreeMetafilesEachHoldingItsLines)
{
    GivePrinter();
    // Starts empty because the number of lines that makes three pages is known only after the
    // printer DC has been measured.
    CTextPrintView* pView = MakeView(0);
    CPrintInfo info;
    info.m_bDirect = TRUE;
    ASSERT_TRUE(pView->OnPreparePrinting(&info));
    ASSERT_NE(nullptr, info.m_pPD->m_pd.hDC);
    EXPECT_EQ(1, m_nPrinterAsked);
    CDC dcPrinter;
    // The wrapper only borrows the DC. It has to be detached before it goes out of scope, or its
    // destructor would delete a DC that the print info still holds and that is queried further
    // down.
    dcPrinter.Attach(info.m_pPD->m_pd.hDC);
    // Two full pages and three lines: from the measured line height.
    {
        CFont font;
        // Must be the same font and size as in OnBeginPrinting, or the count per page here would
        // differ from the view's own.
        font.CreatePointFont(120, "宋体", &dcPrinter);
        CFont* pOld = dcPrinter.SelectObject(&font);
        TEXTMETRIC tm;
        dcPrinter.GetTextMetrics(&tm);
        dcPrinter.SelectObject(pOld);
        int nPerPage = dcPrinter.GetDeviceCaps(VERTRES) / (tm.tmHeight + tm.tmExternalLeading);
        // With exactly 3 lines per page the three extra lines would fill the last page; more than
        // 3 makes it a partial one.
        ASSERT_GT(nPerPage, 3);
        CTextPrintView probe(&m_log, 2 * nPerPage + 3);
        pView->m_lines = probe.m_lines;
    }
    // Drops the entry of the preparation, so the log compared below covers the job alone.
    m_log.clear();
    std::vector<HENHMETAFILE> pages;
    int nPages = AfxPrintToMetafiles(pView, &info, &dcPrinter, pages);
    dcPrinter.Detach();
    ASSERT_EQ(3, nPages);
    ASSERT_EQ(3u, pages.size());
    EXPECT_EQ(3u, info.GetMaxPage());
    // Shows that a page's DC is prepared directly before that page is printed, and that begin and
    // end frame the whole job once.
    EXPECT_EQ((EventLog{"begin", "dc1", "print1", "dc2", "print2", "dc3", "print3", "end"}), m_log);

    int cx = ::GetDeviceCaps(info.m_pPD->m_pd.hDC, HORZRES), cy = ::GetDeviceCaps(info.m_pPD->m_pd.hDC, VERTRES);
    for (UINT nPage = 1; nPage <= 3; ++nPage)
    {
        SCOPED_TRACE(testing::Message() << "page " << nPage);
        HENHMETAFILE hPage = pages[nPage - 1];
        std::vector<std::wstring> expected = pView->PageLines(nPage);
        EXPECT_EQ(expected, MetafileTexts(hPage));
        EXPECT_EQ(nPage < 3 ? (size_t)pView->m_nLinesPerPage : 3u, expected.size());
        // The frame is the printer's page.
        ENHMETAHEADER header;
        ASSERT_NE(0u, ::GetEnhMetaFileHeader(hPage, sizeof(header), &header));
        // The frame is measured in hundredths of a millimetre, 2540 to the inch: 1920 pixels at 96
        // per inch are 20 inches, or 50800. The tolerance of 2 covers rounding.
        EXPECT_NEAR(::MulDiv(cx, 2540, ::GetDeviceCaps(info.m_pPD->m_pd.hDC, LOGPIXELSX)),
                    header.rclFrame.right - header.rclFrame.left, 2);
        // Played: ink in the band of every line, none below the last.
        CPlayedPage played(hPage, cx, cy);
        int h = pView->m_nLineHeight;
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_TRUE(played.BandHasInk((int)k * h, (int)(k + 1) * h)) << "line " << k;
        EXPECT_FALSE(played.BandHasInk((int)expected.size() * h + 1, cy));
    }
    // The caller owns the metafiles that AfxPrintToMetafiles hands back.
    for (HENHMETAFILE hPage : pages)
        ::DeleteEnhMetaFile(hPage);
}

TEST_F(PrintTest, JobOfUnknownLengthEndsWhereTheViewSays)
{
    GivePrinter();
    CTextPrintView* pView = MakeView(500);
    pView->m_bKnownLength = FALSE;
    const struct
    {
        // Without a decision by the view, a job of unknown length is expected to stop after its
        // first page.
        bool bDecides;
        UINT nLastPage;
        size_t nExpected;
    } kCases[] = {{false, 0, 1u}, {true, 2, 2u}, {true, 4, 4u}};
    for (const auto& testCase : kCases)
    {
        SCOPED_TRACE(testing::Message() << "last page " << testCase.nLastPage);
        if (testCase.bDecides)
        {
            UINT nLast = testCase.nLastPage;
            // The view is asked while the DC of a page is prepared, before that page prints. With
            // nLast = 2 it agrees to pages 1 and 2 and refuses page 3, which leaves two metafiles.
            pView->m_fnContinue = [nLast](UINT nPage) { return nPage <= nLast; };
        }
        else
        {
            // The cases share one view, so a decision left by an earlier case has to be cleared.
            pView->m_fnContinue = nullptr;
        }
        // A new info for each case, since the current page and the continue flag of a finished job
        // must not carry over.
        CPrintInfo info;
        info.m_bDirect = TRUE;
        ASSERT_TRUE(pView->OnPreparePrinting(&info));
        // 0xFFFF is the maximum page of a job whose length is not known.
        EXPECT_EQ(0xFFFFu, info.GetMaxPage());
        CDC dcPrinter;
        dcPrinter.Attach(info.m_pPD->m_pd.hDC);
        std::vector<HENHMETAFILE> pages;
        EXPECT_EQ((int)testCase.nExpected, AfxPrintToMetafiles(pView, &info, &dcPrinter, pages));
        dcPrinter.Detach();
        ASSERT_EQ(testCase.nExpected, pages.size());
        for (size_t i = 0; i < pages.size(); ++i)
        {
            EXPECT_EQ(pView->PageLines((UINT)i + 1), MetafileTexts(pages[i]));
            ::DeleteEnhMetaFile(pages[i]);
        }
    }
}

TEST_F(PrintTest, PrintingWithoutAPrinterShowsTheClearMessageAndPrintsNothing)
{
    CTextPrintView* pView = MakeView(10);
    // Direct: no default printer.
    EXPECT_FALSE(AfxPrintView(pView, TRUE));
    // The printing stops at the preparation: with no begin there must be no end either.
    EXPECT_EQ((EventLog{"prepare"}), m_log);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ(kNoPrinter, m_recorder.m_boxes[0].m_strText);
    EXPECT_TRUE(m_recorder.m_boxes[0].m_nType & MB_ICONEXCLAMATION);

    // Through the dialog: the user's cancel is no error...
    m_log.clear();
    EXPECT_FALSE(AfxPrintView(pView, FALSE));
    EXPECT_EQ((EventLog{"prepare"}), m_log);
    EXPECT_EQ(1u, m_recorder.m_boxes.size());
    // ... but a dialog that found no printer is.
    m_worker.fn = [](CWnd* pDialog, INT_PTR* pnResult) -> BOOL
    {
        // Stands in for the error code the system's print dialog would report. It is what tells a
        // dialog that found no printer from one the user cancelled, as both return IDCANCEL.
        static_cast<CPrintDialog*>(pDialog)->m_dwExtendedError = PDERR_NODEFAULTPRN;
        *pnResult = IDCANCEL;
        return TRUE;
    };
    EXPECT_FALSE(AfxPrintView(pView, FALSE));
    ASSERT_EQ(2u, m_recorder.m_boxes.size());
    EXPECT_STREQ(kNoPrinter, m_recorder.m_boxes[1].m_strText);

    // The preview cannot start either: the message alone, no second box.
    m_worker.fn = [](CWnd*, INT_PTR* pnResult) -> BOOL
    {
        *pnResult = IDCANCEL;
        return TRUE;
    };
    m_log.clear();
    EXPECT_FALSE(AfxPrintPreview(pView));
    EXPECT_EQ((EventLog{"prepare-preview"}), m_log);
    ASSERT_EQ(3u, m_recorder.m_boxes.size());
    EXPECT_STREQ(kNoPrinter, m_recorder.m_boxes[2].m_strText);
    EXPECT_EQ(NULL, ::FindWindowW(NULL, L"打印预览"));
}

TEST_F(PrintTest, ADocumentThatCannotStartEndsThePrintingAndSaysSo)
{
    // A memory DC is no printer: the document does not start on it.
    GivePrinter();
    CTextPrintView* pView = MakeView(10);
    EXPECT_FALSE(AfxPrintView(pView, FALSE));
    // OnEndPrinting runs although no page was printed, so a view can release there what it created
    // in OnBeginPrinting.
    EXPECT_EQ((EventLog{"prepare", "begin", "end"}), m_log);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("无法启动打印作业。", m_recorder.m_boxes[0].m_strText);
}

TEST_F(PrintTest, PreviewWindowShowsThePagesAndGivesTheViewBackWhenClosed)
{
    GivePrinter();
    m_frame.ShowWindow(SW_SHOW);
    CTextPrintView* pView = MakeView(0);
    // As many lines as make two full pages and three more (from the measured metrics).
    {
        // Measured on a separate DC, because AfxPrintPreview asks for its printer itself. It is
        // made the same way as the one from GivePrinter and so has the same metrics.
        HDC hDC = ::CreateCompatibleDC(NULL);
        CDC dc;
        dc.Attach(hDC);
        CFont font;
        font.CreatePointFont(120, "宋体", &dc);
        CFont* pOld = dc.SelectObject(&font);
        TEXTMETRIC tm;
        dc.GetTextMetrics(&tm);
        dc.SelectObject(pOld);
        int nPerPage = dc.GetDeviceCaps(VERTRES) / (tm.tmHeight + tm.tmExternalLeading);
        dc.Detach();
        ::DeleteDC(hDC);
        CTextPrintView probe(&m_log, 2 * nPerPage + 3);
        pView->m_lines = probe.m_lines;
    }
    // Handed to the preview as its context, so it has to stay alive until the preview window has
    // closed.
    struct EndRecord
    {
        int nCalls = 0;
        CView* pView = nullptr;
        BOOL bInfoWasPreview = FALSE;
    } end;
    auto pfnEnd = [](CView* pEndView, CPrintInfo* pInfo, void* pContext)
    {
        EndRecord* pEnd = static_cast<EndRecord*>(pContext);
        ++pEnd->nCalls;
        pEnd->pView = pEndView;
        pEnd->bInfoWasPreview = pInfo != NULL && pInfo->m_bPreview;
    };
    m_log.clear();
    ASSERT_TRUE(AfxPrintPreview(pView, pfnEnd, &end));
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    HWND hPreview = ::FindWindowW(NULL, L"打印预览");
    ASSERT_NE(nullptr, hPreview);
    CPrintPreviewWnd* pPreview = DYNAMIC_DOWNCAST(CPrintPreviewWnd, CWnd::FromHandlePermanent(hPreview));
    ASSERT_NE(nullptr, pPreview);
    EXPECT_EQ(pView, pPreview->GetPrintView());
    // The owner is the frame and not the view, since an owner is always a top-level window.
    EXPECT_EQ(m_frame.m_hWnd, ::GetWindow(hPreview, GW_OWNER));
    EXPECT_EQ(3u, pPreview->GetPageCount());
    EXPECT_EQ(1u, pPreview->GetCurrentPage());
    EXPECT_EQ(pView->PageLines(1), MetafileTexts(pPreview->GetPageMetafile(1)));
    EXPECT_EQ(pView->PageLines(3), MetafileTexts(pPreview->GetPageMetafile(3)));
    EXPECT_EQ(NULL, pPreview->GetPageMetafile(4));
    EXPECT_EQ(L"第 1 页 / 共 3 页", DialogTestSupport::ItemTextW(*pPreview, AFX_ID_PREVIEW_STATUS));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hPreview, AFX_ID_PREVIEW_PREV)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hPreview, AFX_ID_PREVIEW_NEXT)));

    // Next page by the button, then by the keyboard.
    ::SendMessageW(hPreview, WM_COMMAND, MAKEWPARAM(AFX_ID_PREVIEW_NEXT, BN_CLICKED),
                   (LPARAM)::GetDlgItem(hPreview, AFX_ID_PREVIEW_NEXT));
    EXPECT_EQ(2u, pPreview->GetCurrentPage());
    // The key message is built by hand and given straight to the window, so the test does not
    // depend on keyboard focus or on a running message loop.
    MSG msg = DialogTestSupport::KeyDownMessage(hPreview, VK_NEXT);
    EXPECT_TRUE(pPreview->PreTranslateMessage(&msg));
    EXPECT_EQ(3u, pPreview->GetCurrentPage());
    EXPECT_FALSE(pPreview->NextPage());
    EXPECT_EQ(3u, pPreview->GetCurrentPage());
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hPreview, AFX_ID_PREVIEW_NEXT)));
    EXPECT_EQ(L"第 3 页 / 共 3 页", DialogTestSupport::ItemTextW(*pPreview, AFX_ID_PREVIEW_STATUS));

    // The last page on the screen: a white page on the workspace colour.
    ::RedrawWindow(hPreview, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    CRect rectClient;
    ::GetClientRect(hPreview, &rectClient);
    // Only the bottom right corner is converted to client coordinates. Left and top remain in
    // screen coordinates and must not be used; the code below needs just the bottom.
    CRect rectBar;
    ::GetWindowRect(::GetDlgItem(hPreview, AFX_ID_PREVIEW_CLOSE), &rectBar);
    ::ScreenToClient(hPreview, reinterpret_cast<LPPOINT>(&rectBar.BottomRight()));
    HDC hDC = ::GetDC(hPreview);
    int yArea = rectBar.bottom + 8;
    EXPECT_EQ(::GetSysColor(COLOR_APPWORKSPACE), ::GetPixel(hDC, 2, yArea + 2));
    // Sampled somewhat below the middle of the area: the last page has only three lines at its
    // top, so the paper is blank there.
    EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(hDC, rectClient.Width() / 2, (yArea + rectClient.bottom) / 2 + 20));
    ::ReleaseDC(hPreview, hDC);

    // Two pages side by side.
    EXPECT_TRUE(pPreview->PrevPage());
    // The preview has just gone back from page 3 to page 2, so two pages at a time show 2 and 3.
    pPreview->SetNumPages(2);
    EXPECT_EQ(L"第 2-3 页 / 共 3 页", DialogTestSupport::ItemTextW(*pPreview, AFX_ID_PREVIEW_STATUS));
    // The button names what a click would do next, so with two pages shown it offers the single
    // page.
    EXPECT_EQ(L"单页(&O)", DialogTestSupport::WindowTextW(::GetDlgItem(hPreview, AFX_ID_PREVIEW_NUMPAGE)));

    // Escape closes: the job ends, the window goes, then the end procedure runs.
    m_log.clear();
    // The key is aimed at the Close button, a child. The walk has to climb from there to the
    // preview window for Escape to close it.
    msg = DialogTestSupport::KeyDownMessage(::GetDlgItem(hPreview, AFX_ID_PREVIEW_CLOSE), VK_ESCAPE);
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(NULL, &msg));
    EXPECT_FALSE(::IsWindow(hPreview));
    EXPECT_EQ((EventLog{"end"}), m_log);
    EXPECT_EQ(1, end.nCalls);
    EXPECT_EQ(pView, end.pView);
    EXPECT_TRUE(end.bInfoWasPreview);
    // Turning pages and changing the layout reuse the printer obtained at the start.
    EXPECT_EQ(1, m_nPrinterAsked);
    // The order of a preview: prepared as a preview, begun once, pages on demand.
}

TEST_F(PrintTest, PreviewPrintButtonPrintsThroughTheDialogAndCloses)
{
    GivePrinter();
    m_frame.ShowWindow(SW_SHOW);
    CTextPrintView* pView = MakeView(5);
    int nEnds = 0;
    ASSERT_TRUE(AfxPrintPreview(
        pView, [](CView*, CPrintInfo*, void* p) { ++*static_cast<int*>(p); }, &nEnds));
    HWND hPreview = ::FindWindowW(NULL, L"打印预览");
    ASSERT_NE(nullptr, hPreview);
    // Only the first two entries are certain, because page entries follow as the window draws its
    // pages.
    EXPECT_EQ((EventLog{"prepare-preview", "begin"}), std::vector<std::string>(m_log.begin(), m_log.begin() + 2));
    // The dialog this time: the user cancels the print.
    int nDialogs = 0;
    m_worker.fn = [&](CWnd* pDialog, INT_PTR* pnResult) -> BOOL
    {
        CPrintDialog* pPrint = dynamic_cast<CPrintDialog*>(pDialog);
        EXPECT_NE(nullptr, pPrint);
        if (pPrint != nullptr)
        {
            // Without PD_RETURNDEFAULT the dialog is really shown to the user instead of quietly
            // returning the default printer.
            EXPECT_FALSE(pPrint->m_pd.Flags & PD_RETURNDEFAULT);
        }
        ++nDialogs;
        *pnResult = IDCANCEL;
        return TRUE;
    };
    m_log.clear();
    ::SendMessageW(hPreview, WM_COMMAND, MAKEWPARAM(AFX_ID_PREVIEW_PRINT, BN_CLICKED), 0);
    EXPECT_EQ(1, nDialogs);
    EXPECT_FALSE(::IsWindow(hPreview));
    // The cancelled print gets no further than its preparation. The single end belongs to the
    // preview's own job, begun before the log was cleared.
    EXPECT_EQ((EventLog{"prepare", "end"}), m_log);
    EXPECT_EQ(1, nEnds);
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

TEST_F(PrintTest, ViewsPrintCommandsRunThePrintPathFromItsMap)
{
    // The "printer" as in GivePrinter, noting whether the dialog was shown
    // or only asked for the default printer.
    int nShown = 0, nDefaults = 0;
    m_worker.fn = [&](CWnd* pDialog, INT_PTR* pnResult) -> BOOL
    {
        CPrintDialog* pPrint = dynamic_cast<CPrintDialog*>(pDialog);
        EXPECT_NE(nullptr, pPrint);
        if (pPrint == nullptr)
            return FALSE;
        // PD_RETURNDEFAULT marks a silent request for the default printer; without it the user
        // would see the dialog.
        ++((pPrint->m_pd.Flags & PD_RETURNDEFAULT) ? nDefaults : nShown);
        pPrint->m_pd.hDC = ::CreateCompatibleDC(NULL);
        *pnResult = IDOK;
        return TRUE;
    };
    m_frame.ShowWindow(SW_SHOW);
    CTextPrintView* pView = MakeView(10);
    struct Case
    {
        UINT nID;
        BOOL bDirect;
        int nShown; // print dialogs shown
        EventLog log;
        const char* pszBox; // NULL: none
    };
    // A memory DC is no printer: a print job ends at its start, with the message.
    const Case cases[] = {
        {ID_FILE_PRINT, FALSE, 1, {"prepare", "begin", "end"}, "无法启动打印作业。"},
        {ID_FILE_PRINT_DIRECT, TRUE, 0, {"prepare", "begin", "end"}, "无法启动打印作业。"},
        // (the preview records its pages as it shows them: only its start is certain)
        {ID_FILE_PRINT_PREVIEW, FALSE, 0, {"prepare-preview", "begin"}, NULL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nID);
        m_log.clear();
        m_recorder.m_boxes.clear();
        nShown = 0;
        // Set to the opposite of the expected value, so the later comparison passes only if
        // OnPreparePrinting has written it in this round.
        pView->m_bLastDirect = !c.bDirect;
        pView->SendMessage(WM_COMMAND, c.nID, 0);
        // Makes sure the log is long enough before the next line takes an iterator that far into
        // it.
        ASSERT_GE(m_log.size(), c.log.size());
        EXPECT_EQ(c.log, EventLog(m_log.begin(), m_log.begin() + c.log.size()));
        EXPECT_EQ(c.nShown, nShown);
        if (c.nID != ID_FILE_PRINT_PREVIEW)
        {
            EXPECT_EQ(c.log.size(), m_log.size());
            EXPECT_EQ(c.bDirect, pView->m_bLastDirect);
        }
        if (c.pszBox != NULL)
        {
            ASSERT_EQ(1u, m_recorder.m_boxes.size());
            EXPECT_STREQ(c.pszBox, m_recorder.m_boxes[0].m_strText);
        }
        else
        {
            EXPECT_TRUE(m_recorder.m_boxes.empty());
        }
    }
    // The preview window is up; closing it ends the job.
    HWND hPreview = ::FindWindowW(NULL, L"打印预览");
    ASSERT_NE(nullptr, hPreview);
    m_log.clear();
    ::SendMessageW(hPreview, WM_COMMAND, MAKEWPARAM(AFX_ID_PREVIEW_CLOSE, BN_CLICKED), 0);
    EXPECT_FALSE(::IsWindow(hPreview));
    ASSERT_FALSE(m_log.empty());
    EXPECT_EQ("end", m_log.back());
}

TEST_F(PrintTest, WithoutAnyPrinterTheSystemsOwnDialogsEndWithTheClearMessage)
{
    // The system's print dialogs run for real here (the answerer lets them
    // through and answers only the message boxes): only on a machine
    // without printers, which is what this is about.
    typedef BOOL(WINAPI * PFN_ENUMPRINTERS)(DWORD, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);
    HMODULE hSpool = ::LoadLibraryW(L"winspool.drv");
    ASSERT_NE(nullptr, hSpool);
    PFN_ENUMPRINTERS pfnEnumPrinters =
        reinterpret_cast<PFN_ENUMPRINTERS>(reinterpret_cast<void*>(::GetProcAddress(hSpool, "EnumPrintersW")));
    ASSERT_NE(nullptr, pfnEnumPrinters);
    DWORD cbNeeded = 0, nPrinters = 0;
    // With no buffer the call only reports the size it would need, so any size other than 0 means
    // that a printer is installed.
    pfnEnumPrinters(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, NULL, 2, NULL, 0, &cbNeeded, &nPrinters);
    ::FreeLibrary(hSpool);
    if (cbNeeded != 0)
        GTEST_SKIP() << "this machine has a printer";
    m_worker.fn = [](CWnd*, INT_PTR*) -> BOOL { return FALSE; };
    CModalWatchdog watchdog(15000);
    CTextPrintView* pView = MakeView(10);
    EXPECT_FALSE(AfxPrintView(pView, TRUE));
    EXPECT_FALSE(AfxPrintView(pView, FALSE));
    EXPECT_FALSE(AfxPrintPreview(pView));
    CPageSetupDialog pageSetup;
    EXPECT_EQ(IDCANCEL, pageSetup.DoModal());
    EXPECT_FALSE(watchdog.Fired());
    // The page setup leaves no entry because it involves no view.
    EXPECT_EQ((EventLog{"prepare", "prepare", "prepare-preview"}), m_log);
    // One box for each attempt: the direct print, the print through the dialog, the preview and
    // the page setup.
    ASSERT_EQ(4u, m_recorder.m_boxes.size());
    for (size_t i = 0; i < m_recorder.m_boxes.size(); ++i)
        EXPECT_STREQ(kNoPrinter, m_recorder.m_boxes[i].m_strText) << i;
}

TEST(PrintInfoTest, PageRangeFollowsTheDialogsChoice)
{
    CPrintInfo info;
    EXPECT_EQ(1u, info.GetMinPage());
    EXPECT_EQ(0xFFFFu, info.GetMaxPage());
    EXPECT_EQ(1u, info.m_nCurPage);
    EXPECT_TRUE(info.m_bContinuePrinting);
    EXPECT_FALSE(info.m_bPreview);
    info.SetMinPage(2);
    info.SetMaxPage(9);
    // Without PD_PAGENUMS in the flags the range is the whole document, here 2 to 9.
    EXPECT_EQ(2u, info.GetFromPage());
    EXPECT_EQ(9u, info.GetToPage());
    // The user's range, kept within the document.
    info.m_pPD->m_pd.Flags |= PD_PAGENUMS;
    // The user's range of 3 to 20 meets a document of 2 to 9: the start is kept and the end comes
    // down to 9.
    info.m_pPD->m_pd.nFromPage = 3;
    info.m_pPD->m_pd.nToPage = 20;
    EXPECT_EQ(3u, info.GetFromPage());
    EXPECT_EQ(9u, info.GetToPage());
    // A start before the first page is raised to the minimum of 2.
    info.m_pPD->m_pd.nFromPage = 1;
    EXPECT_EQ(2u, info.GetFromPage());
    info.m_nCurPage = 5;
    // The offset counts from the corrected start and not from the number the user typed: 5 - 2 =
    // 3.
    EXPECT_EQ(3u, info.GetOffsetPage());
}
