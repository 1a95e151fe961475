// Printing of the news text window: each page rendered into an enhanced
// metafile by a recording job and read back by its text records; the print
// dialog answered through the modal seam.
#include "NewsTextSupport.h"

#include "ModalAnswerer.h"
#include "NewsPrint.h"
#include "PrintDialog.h"

#include <algorithm>

using namespace newstest;

namespace
{
// What a page shows: its texts with their positions, its lines, its fonts' weights.
struct PageText
{
    std::wstring strText;
    int x, y;
    int nWeight; // of the font in use
};
// A page as the metafile told it, in drawing order. A line is the pair of its start and end
// points.
struct Page
{
    std::vector<PageText> texts;
    std::vector<std::pair<POINT, POINT>> lines;
};

// What must be carried from one record to the next: a font's weight is known when it is created
// and counts once it is selected, and a line record holds only its end point. A fresh state is
// used for each page.
struct EnumState
{
    Page* pPage;
    std::map<DWORD, int> weights; // object index -> weight
    int nWeight = 0;
    POINT ptCurrent = {0, 0};
};

// Called by EnumEnhMetaFile for each record of a page, with the EnumState in lParam. Texts and
// lines are added to the page; the other records handled here only move the state on.
int CALLBACK ReadRecord(HDC, HANDLETABLE*, const ENHMETARECORD* pRecord, int, LPARAM lParam)
{
    EnumState* pState = reinterpret_cast<EnumState*>(lParam);
    switch (pRecord->iType)
    {
    case EMR_EXTCREATEFONTINDIRECTW:
    {
        const EMREXTCREATEFONTINDIRECTW* p = reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(pRecord);
        // Assigned rather than inserted, so an index used again for a later font takes that font's
        // weight.
        pState->weights[p->ihFont] = p->elfw.elfLogFont.lfWeight;
        break;
    }
    case EMR_SELECTOBJECT:
    {
        const EMRSELECTOBJECT* p = reinterpret_cast<const EMRSELECTOBJECT*>(pRecord);
        auto found = pState->weights.find(p->ihObject);
        // Pens, brushes and stock objects are selected by the same record. An index that is not a
        // known font leaves the weight as it was.
        if (found != pState->weights.end())
            pState->nWeight = found->second;
        break;
    }
    case EMR_MOVETOEX:
    {
        const POINTL pt = reinterpret_cast<const EMRMOVETOEX*>(pRecord)->ptl;
        pState->ptCurrent = POINT{pt.x, pt.y};
    }
    break;
    case EMR_LINETO:
    {
        const POINTL ptl = reinterpret_cast<const EMRLINETO*>(pRecord)->ptl;
        const POINT pt = {ptl.x, ptl.y};
        pState->pPage->lines.push_back({pState->ptCurrent, pt});
        // LineTo also moves the current position, so a second line without a MoveTo starts where
        // this one ended.
        pState->ptCurrent = pt;
        break;
    }
    case EMR_EXTTEXTOUTW:
    {
        const EMREXTTEXTOUTW* p = reinterpret_cast<const EMREXTTEXTOUTW*>(pRecord);
        // The offset counts from the start of the whole record, not from its emrtext member.
        const wchar_t* psz =
            reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(pRecord) + p->emrtext.offString);
        // The length comes from nChars, as the string in the record need not end in a zero.
        pState->pPage->texts.push_back(PageText{std::wstring(psz, p->emrtext.nChars), p->emrtext.ptlReference.x,
                                                p->emrtext.ptlReference.y, pState->nWeight});
        break;
    }
    default:
        break;
    }
    // Zero would stop the enumeration and lose the rest of the page.
    return 1;
}

// A print job into metafile pages; any one call can be made to fail.
class CRecordingJob : public INewsPrintJob
{
public:
    // The kinds of call that can be made to fail. NONE matches no call, so everything succeeds.
    enum Call
    {
        NONE,
        START_DOC,
        START_PAGE,
        END_PAGE
    };
    static CRecordingJob* s_pLast;
    static Call s_failCall;
    static int s_nFailAt; // the n-th call of that kind fails (1 = first)
    static int s_nMade;

    // Attaches to the DC handed in without owning it; the same DC is later the reference for each
    // page's metafile.
    explicit CRecordingJob(HDC hReference) : m_hReference(hReference)
    {
        m_measure.Attach(hReference);
        // Makes CDC::IsPrinting answer as it would for a printer.
        m_measure.m_bPrinting = TRUE;
        s_pLast = this;
        s_nMade++;
    }
    ~CRecordingJob() override
    {
        // Detached first, because CDC's destructor would delete a handle that this job does not
        // own.
        m_measure.Detach();
        // A page begun but not ended still holds an open metafile; it is closed and thrown away
        // here.
        if (m_page.GetSafeHdc() != NULL)
            ::DeleteEnhMetaFile(::CloseEnhMetaFile(m_page.Detach()));
    }
    CDC* GetMeasureDC() override { return &m_measure; }
    int StartDoc(LPCTSTR lpszDocName) override
    {
        m_strDocName = lpszDocName;
        m_nStartDocs++;
        // A failure looks like GDI's own: the last error is set and a negative value returned.
        if (Fails(START_DOC, m_nStartDocs))
        {
            ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return -1;
        }
        return 1;
    }
    CDC* StartPage() override
    {
        // Counted before the failure check, so the first call is number 1 and a failed call counts
        // too.
        m_nStartPages++;
        // Fails before a metafile exists, so nothing is left open for the destructor.
        if (Fails(START_PAGE, m_nStartPages))
            return NULL;
        // Without a file name the metafile lives in memory; the reference DC gives it the device's
        // resolution and size.
        HDC hDC = ::CreateEnhMetaFileW(m_hReference, NULL, NULL, NULL);
        if (hDC == NULL)
            return NULL;
        m_page.Attach(hDC);
        m_page.m_bPrinting = TRUE;
        return &m_page;
    }
    // Closes the page's metafile, reads its records into a Page and keeps that. The page is kept
    // even when the call then reports failure, so m_pages counts ended pages whatever their
    // result.
    int EndPage() override
    {
        m_nEndPages++;
        // Closing ends the metafile DC, so m_page must let go of it first; it is then free for the
        // next StartPage.
        HENHMETAFILE hEmf = ::CloseEnhMetaFile(m_page.Detach());
        Page page;
        EnumState state;
        state.pPage = &page;
        // The records are read, not played, so this rectangle does not change the positions kept.
        RECT rc = {0, 0, 100, 100};
        ::EnumEnhMetaFile(NULL, hEmf, ReadRecord, &state, &rc);
        ::DeleteEnhMetaFile(hEmf);
        m_pages.push_back(page);
        return Fails(END_PAGE, m_nEndPages) ? -1 : 1;
    }
    int EndDoc() override
    {
        m_nEndDocs++;
        return 1;
    }
    int AbortDoc() override
    {
        m_nAbortDocs++;
        return 1;
    }

    std::string m_strDocName;
    int m_nStartDocs = 0, m_nStartPages = 0, m_nEndPages = 0, m_nEndDocs = 0, m_nAbortDocs = 0;
    std::vector<Page> m_pages;

private:
    // True for one call of one kind: with END_PAGE and 1, the first EndPage of a job fails and a
    // second would succeed. The counts belong to the job, so each new job fails at the same place.
    static bool Fails(Call call, int n) { return s_failCall == call && s_nFailAt == n; }
    HDC m_hReference;
    CDC m_measure;
    CDC m_page;
};
CRecordingJob* CRecordingJob::s_pLast = nullptr;
CRecordingJob::Call CRecordingJob::s_failCall = CRecordingJob::NONE;
int CRecordingJob::s_nFailAt = 0;
int CRecordingJob::s_nMade = 0;

// The jobs stay for the test to read; deleted by the fixture.
std::vector<std::unique_ptr<CRecordingJob>> s_jobs;

// Passes each call on to a recording job it does not own. Deleting this wrapper leaves the
// recording in s_jobs for the test to read.
class CKeptJob : public INewsPrintJob
{
public:
    explicit CKeptJob(CRecordingJob* p) : m_p(p) {}
    CDC* GetMeasureDC() override { return m_p->GetMeasureDC(); }
    int StartDoc(LPCTSTR lpsz) override { return m_p->StartDoc(lpsz); }
    CDC* StartPage() override { return m_p->StartPage(); }
    int EndPage() override { return m_p->EndPage(); }
    int EndDoc() override { return m_p->EndDoc(); }
    int AbortDoc() override { return m_p->AbortDoc(); }

private:
    // Not owned: it points into s_jobs and is valid until that is cleared.
    CRecordingJob* m_p;
};

// The job maker installed by the fixture: the recording goes into s_jobs, and the caller gets only
// a wrapper.
INewsPrintJob* MakeRecordingJob(HDC hDC)
{
    s_jobs.emplace_back(new CRecordingJob(hDC));
    return new CKeptJob(s_jobs.back().get());
}

// The print dialog as a user confirms it: a printer DC and the copies.
struct PrintAnswer
{
    HDC hPrinterDC;
    int nCopies;
    bool bOk;
    int nDialogs = 0;
};

// Answers print dialogs and returns FALSE for a dialog of another type. The context is the
// fixture's PrintAnswer.
BOOL AnswerPrint(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    PrintAnswer* pAnswer = static_cast<PrintAnswer*>(pContext);
    CPrintDialog* pPrint = dynamic_cast<CPrintDialog*>(pDialog);
    if (pPrint == nullptr)
        return FALSE;
    // Counted before the answer is chosen, so cancelled dialogs count too.
    pAnswer->nDialogs++;
    if (!pAnswer->bOk)
    {
        *pnResult = IDCANCEL;
        return TRUE;
    }
    // A DC is given only when the dialog was asked for one. It is a new memory DC with the
    // screen's metrics, so its receiver can delete it without touching the screen DC.
    if (pPrint->m_pd.Flags & PD_RETURNDC)
        pPrint->m_pd.hDC = ::CreateCompatibleDC(pAnswer->hPrinterDC);
    pPrint->m_pd.nCopies = (WORD)pAnswer->nCopies;
    // A device mode as a driver that makes copies itself leaves it: one copy there.
    pPrint->m_pd.hDevMode = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
    DEVMODEA* pMode = static_cast<DEVMODEA*>(::GlobalLock(pPrint->m_pd.hDevMode));
    pMode->dmSize = sizeof(DEVMODEA);
    // dmFields marks dmCopies as valid. With two copies asked for, nCopies says 2 while the device
    // mode says 1.
    pMode->dmFields = DM_COPIES;
    pMode->dmCopies = 1;
    ::GlobalUnlock(pPrint->m_pd.hDevMode);
    *pnResult = IDOK;
    return TRUE;
}

// Puts the recording job and the answered dialog in place of a real printer for each test, and
// takes them out again afterwards.
class NewsPrintTest : public NewsTextFixture
{
protected:
    PFN_NEWS_PRINT_JOB m_pfnOld = nullptr;
    HDC m_hScreen = NULL;
    PrintAnswer m_answer{NULL, 1, true};

    void SetUp() override
    {
        NewsTextFixture::SetUp();
        m_pfnOld = Gf_SetNewsPrintJobMaker(MakeRecordingJob);
        m_hScreen = ::GetDC(NULL);
        m_answer.hPrinterDC = m_hScreen;
        // The statics outlive a test, so a failure set by an earlier one must be cleared here.
        CRecordingJob::s_failCall = CRecordingJob::NONE;
        CRecordingJob::s_nMade = 0;
        m_recorder.m_pfnDialog = AnswerPrint;
        m_recorder.m_pDialogContext = &m_answer;
    }
    void TearDown() override
    {
        m_recorder.m_pfnDialog = nullptr;
        Gf_SetNewsPrintJobMaker(m_pfnOld);
        s_jobs.clear();
        ::ReleaseDC(NULL, m_hScreen);
        NewsTextFixture::TearDown();
    }
    // Prints the given title and text through the window's print command. The window is opened on
    // the first call and reused after that. Returns this print's job, or nullptr if none was made;
    // clearing s_jobs makes a job pointer from an earlier call invalid.
    CRecordingJob* Print(const std::string& strText, const char* pszTitle = "标题一")
    {
        if (!IsOpen())
        {
            AddTitles(1);
            Open(0);
        }
        EXPECT_TRUE(IsOpen());
        Dlg()->m_strTitle = pszTitle;
        Dlg()->m_strText = strText.c_str();
        s_jobs.clear();
        Command(ID_NEWSTEXT_PRINT);
        // Checked after every print, failed and cancelled ones included: the printing flag must be
        // down again.
        EXPECT_EQ(0, Dlg()->m_bPrinting);
        return s_jobs.empty() ? nullptr : s_jobs.back().get();
    }
    // The text font's line height on the recording printer (the screen's resolution).
    int LineHeight()
    {
        LOGFONT lf;
        ::GetObjectA(Dlg()->GetFont()->GetSafeHandle(), sizeof(lf), &lf);
        // A negative height asks for the character height without internal leading, so tmHeight
        // can come out above 15.
        lf.lfHeight = -15;
        lf.lfWidth = 0;
        lf.lfWeight = FW_NORMAL;
        HFONT hFont = ::CreateFontIndirectA(&lf);
        HGDIOBJ hOld = ::SelectObject(m_hScreen, hFont);
        TEXTMETRICA tm;
        ::GetTextMetricsA(m_hScreen, &tm);
        ::SelectObject(m_hScreen, hOld);
        ::DeleteObject(hFont);
        // The spacing is added twice, at least 4 each time: a height of 18 with no external
        // leading gives 18 + 2 * 4 = 26.
        return tm.tmHeight + 2 * std::max<int>(tm.tmExternalLeading, 4);
    }
    // Joins the texts with nothing between them, so a line printed in pieces reads as one. Passing
    // 1 for nFrom skips the title.
    static std::wstring AllText(const Page& page, size_t nFrom = 0)
    {
        std::wstring str;
        for (size_t i = nFrom; i < page.texts.size(); i++)
            str += page.texts[i].strText;
        return str;
    }
};

TEST_F(NewsPrintTest, TitleRuleAndLines)
{
    CRecordingJob* pJob = Print("first line\r\nsecond line");
    ASSERT_NE(nullptr, pJob);
    EXPECT_EQ("[PelmarNortane] 新闻", pJob->m_strDocName);
    ASSERT_EQ(1u, pJob->m_pages.size());
    EXPECT_EQ(1, pJob->m_nEndDocs);
    EXPECT_EQ(0, pJob->m_nAbortDocs);
    const Page& page = pJob->m_pages[0];
    // The title and one text record for each line.
    ASSERT_EQ(3u, page.texts.size());
    EXPECT_EQ(L"标题一", page.texts[0].strText);
    EXPECT_EQ(700, page.texts[0].nWeight);
    EXPECT_EQ(0, page.texts[0].y);
    EXPECT_EQ(L"first line", page.texts[1].strText);
    EXPECT_EQ(400, page.texts[1].nWeight);
    EXPECT_EQ(L"second line", page.texts[2].strText);
    EXPECT_EQ(LineHeight(), page.texts[2].y - page.texts[1].y);
    // The rule across the page, 5 above the text.
    ASSERT_EQ(1u, page.lines.size());
    EXPECT_EQ(0, page.lines[0].first.x);
    // The job's DC is compatible with the screen, so the page is as wide as the screen.
    EXPECT_EQ(::GetDeviceCaps(m_hScreen, HORZRES), page.lines[0].second.x);
    EXPECT_EQ(page.lines[0].first.y, page.lines[0].second.y);
    EXPECT_EQ(page.texts[1].y, page.lines[0].first.y + 5);
}

TEST_F(NewsPrintTest, ScaleToPrinter)
{
    const struct
    {
        // Fractions are cut toward zero: -18 * 600 / 96 is -112.5 and gives -112, -15 gives -93
        // from -93.75, and 7 * 300 / 96 is 21.875 and gives 21.
        int nValue, nScreen, nPrinter, nResult;
    } cases[] = {{-18, 96, 600, -112}, {-15, 96, 600, -93}, {-18, 96, 96, -18}, {7, 96, 300, 21}, {0, 96, 600, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.nResult, Gf_ScaleToPrinter(c.nValue, c.nScreen, c.nPrinter)) << c.nValue << " " << c.nPrinter;
    CDC dcScreen;
    dcScreen.Attach(m_hScreen);
    EXPECT_EQ(-18, Gf_ScaleToPrinter(-18, &dcScreen, &dcScreen));
    // The screen DC belongs to the fixture, so it must be taken back before dcScreen is destroyed.
    dcScreen.Detach();
}

TEST_F(NewsPrintTest, ALongLineIsCutAtACharacterAndPrintedWhole)
{
    // From the simulator: 3,998 letters, a GBK character across byte 3999, more letters.
    AddTitle(1, 1, 1, "longline");
    Open(0);
    ASSERT_TRUE(IsOpen());
    // A copy, since Print assigns the window's text anew.
    const std::string strText = (LPCTSTR)Dlg()->m_strText;
    ASSERT_EQ(4505u, strText.size());
    // The character takes the 3999th and 4000th bytes. A cut at 3999 would keep only its first
    // half, so the length falls back to 3998.
    EXPECT_EQ(3998, Gf_NewsPrintLineLength(strText.data(), (int)strText.size(), 3999));
    CRecordingJob* pJob = Print(strText);
    ASSERT_NE(nullptr, pJob);
    std::wstring strAll;
    // The title is the first text of the first page only, so one text is skipped there and none on
    // later pages.
    for (const Page& page : pJob->m_pages)
        strAll += AllText(page, &page == &pJob->m_pages[0] ? 1 : 0);
    // The last five bytes are the CR LF and "end"; without the line break, the two parts must join
    // directly.
    const std::wstring strExpected =
        AfxGbkToWide(strText.substr(0, strText.size() - 5).c_str()) + L"end"; // the CR LF ends the long line
    EXPECT_EQ(strExpected, strAll);
    EXPECT_NE(std::wstring::npos, strAll.find(L"a中b"));
}

TEST_F(NewsPrintTest, LineBreaks)
{
    const struct
    {
        const char* pszForm;
        // The distance from "first" to "second" in line heights: CR CR LF moves down one line, CR
        // LF CR LF two.
        int nLinesBetween;
        int nNum; // a title of its own: texts are kept in content files by key
    } cases[] = {{"crcrlf", 1, 11}, {"crlfcrlf", 2, 12}};
    for (const auto& c : cases)
    {
        if (IsOpen())
            Open(0);
        MakePane();
        AddTitle(c.nNum, 1, 1, c.pszForm);
        Open(0);
        ASSERT_TRUE(IsOpen());
        CRecordingJob* pJob = Print((LPCTSTR)Dlg()->m_strText);
        ASSERT_NE(nullptr, pJob);
        ASSERT_EQ(1u, pJob->m_pages.size());
        const Page& page = pJob->m_pages[0];
        std::vector<PageText> texts;
        // Starts after the title and passes over texts of spaces only, so an empty line shows only
        // in the distance measured below.
        for (size_t i = 1; i < page.texts.size(); i++)
            if (page.texts[i].strText.find_first_not_of(L' ') != std::wstring::npos)
                texts.push_back(page.texts[i]);
        ASSERT_EQ(2u, texts.size()) << c.pszForm;
        EXPECT_EQ(L"first", texts[0].strText);
        EXPECT_EQ(L"second", texts[1].strText);
        EXPECT_EQ(c.nLinesBetween * LineHeight(), texts[1].y - texts[0].y) << c.pszForm;
    }
}

TEST_F(NewsPrintTest, TwoCopiesInOneJobEachOnNewPages)
{
    m_answer.nCopies = 2;
    CRecordingJob* pJob = Print("only line");
    ASSERT_NE(nullptr, pJob);
    EXPECT_EQ(1, pJob->m_nStartDocs);
    EXPECT_EQ(1, pJob->m_nEndDocs);
    // Each copy starts its own page, so two one-page copies make two pages, each with its title
    // and rule.
    ASSERT_EQ(2u, pJob->m_pages.size());
    for (const Page& page : pJob->m_pages)
    {
        ASSERT_EQ(2u, page.texts.size());
        EXPECT_EQ(L"标题一", page.texts[0].strText);
        EXPECT_EQ(L"only line", page.texts[1].strText);
        EXPECT_EQ(1u, page.lines.size());
    }
}

TEST_F(NewsPrintTest, AParagraphAtTheFootMovesToTheNextPage)
{
    // The simulator's three-screen text, then a paragraph wrapping over several lines.
    AddTitle(1, 1, 1, "screens");
    Open(0);
    ASSERT_TRUE(IsOpen());
    std::string strText = (LPCTSTR)Dlg()->m_strText;
    std::string strParagraph;
    for (int i = 0; i < 40; i++)
        strParagraph += "wrapped words of a long paragraph ";
    std::string strAll;
    // Four rounds of text and paragraph, so that paragraphs meet the page foot at different
    // heights.
    for (int i = 0; i < 4; i++)
        strAll += strText + strParagraph + "\r\n";
    CRecordingJob* pJob = Print(strAll);
    ASSERT_NE(nullptr, pJob);
    ASSERT_GE(pJob->m_pages.size(), 2u);
    const int H = ::GetDeviceCaps(m_hScreen, VERTRES);
    const int L = LineHeight();
    // The paragraph's lines as runs, a page ending a run: every run is the whole paragraph.
    std::vector<int> runs;
    for (size_t p = 0; p < pJob->m_pages.size(); p++)
    {
        int nRun = 0;
        for (const PageText& t : pJob->m_pages[p].texts)
        {
            // The whole line height must fit, not just the top of the line.
            EXPECT_LE(t.y + L, H) << "page " << p << " prints below its foot: " << t.y;
            // A run starts at a line containing "wrapped". Later lines may lack that word, so the
            // run goes on until a line starts with "line ", which is the text between the
            // paragraphs.
            if (t.strText.find(L"wrapped") != std::wstring::npos || (nRun > 0 && t.strText.find(L"line ") != 0))
                nRun++;
            else if (nRun > 0)
            {
                runs.push_back(nRun);
                nRun = 0;
            }
        }
        // The foot of the page ends a run as well, so a paragraph split over two pages would count
        // as two and make more than four runs.
        if (nRun > 0)
            runs.push_back(nRun);
    }
    ASSERT_EQ(4u, runs.size()) << "a paragraph was split over two pages";
    for (int nRun : runs)
        EXPECT_EQ(runs[0], nRun);
    // Equal runs of one line would prove nothing; the paragraph must really have wrapped.
    EXPECT_GT(runs[0], 1);
    EXPECT_EQ(1, pJob->m_nEndDocs);
}

TEST_F(NewsPrintTest, FailuresAndCancel)
{
    // A failing page call: the document is aborted, not ended.
    CRecordingJob::s_failCall = CRecordingJob::START_PAGE;
    CRecordingJob::s_nFailAt = 1;
    CRecordingJob* pJob = Print("text");
    ASSERT_NE(nullptr, pJob);
    EXPECT_EQ(1, pJob->m_nAbortDocs);
    EXPECT_EQ(0, pJob->m_nEndDocs);
    // With two copies a second page would follow, so the count of started pages shows whether
    // printing went on after the failure.
    m_answer.nCopies = 2;
    CRecordingJob::s_failCall = CRecordingJob::END_PAGE;
    CRecordingJob::s_nFailAt = 1;
    pJob = Print("text");
    ASSERT_NE(nullptr, pJob);
    EXPECT_EQ(1, pJob->m_nAbortDocs);
    EXPECT_EQ(0, pJob->m_nEndDocs);
    EXPECT_EQ(1, pJob->m_nStartPages) << "the second copy is dropped";
    // A failing document start: the error said (never an empty box), nothing printed.
    CRecordingJob::s_failCall = CRecordingJob::START_DOC;
    m_recorder.m_boxes.clear();
    pJob = Print("text");
    ASSERT_NE(nullptr, pJob);
    EXPECT_EQ(0, pJob->m_nStartPages);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_FALSE(m_recorder.m_boxes[0].m_strText.IsEmpty());
    EXPECT_TRUE(m_recorder.m_boxes[0].m_nType & MB_ICONEXCLAMATION);
    // A code without a system message must still give a text, and that text must hold the number
    // in decimal: 0x7FFFFFF0 is 2147483632.
    EXPECT_STRNE("", (LPCTSTR)Gf_PrintErrorText(0x7FFFFFF0));
    EXPECT_NE(nullptr, strstr(Gf_PrintErrorText(0x7FFFFFF0), "2147483632"));
    CRecordingJob::s_failCall = CRecordingJob::NONE;
    // Cancel: no job.
    m_answer.bOk = false;
    // Print clears s_jobs first, so nullptr means that the job maker was not called at all.
    EXPECT_EQ(nullptr, Print("text"));
    // 33836: the dialog only.
    m_answer.bOk = true;
    // The prints above opened dialogs too, so only the increase is compared.
    const int nDialogs = m_answer.nDialogs;
    s_jobs.clear();
    Command(ID_NEWSTEXT_PRINT_DIALOG);
    EXPECT_EQ(nDialogs + 1, m_answer.nDialogs);
    EXPECT_TRUE(s_jobs.empty());
}

TEST_F(NewsPrintTest, AClosePrintingLeavesThePaneUntold)
{
    AddTitles(1);
    Open(0);
    ASSERT_TRUE(IsOpen());
    // Set by hand to stand for a print in progress; the close command must then leave the window
    // open.
    Dlg()->m_bPrinting = 1;
    Command(ID_NEWSTEXT_CLOSE);
    PumpProgram();
    EXPECT_TRUE(IsOpen());
    // With the flag down the same command closes the window, so it was the flag that held it open.
    Dlg()->m_bPrinting = 0;
    Command(ID_NEWSTEXT_CLOSE);
    PumpProgram();
    EXPECT_FALSE(IsOpen());
}
} // namespace
