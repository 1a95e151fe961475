// The query builder's instant query and the query by date against the
// information simulator: the title request the simulator sees, the pane's list.
#include "NewsSimSupport.h"

#include "AppMode.h"
#include "LanguageScope.h"
#include "NewsDialogs.h"
#include "NewsIds.h"
#include "NewsPane.h"
#include "NewsPush.h"
#include "NewsQueryDlg.h"
#include "QuietFrameService.h"
#include "Ulvestra.h"

#include "WinApp.h"
#include "Wnd.h"

#include <functional>

using namespace newstest;

namespace
{
// Installed through Gf_SetNewsBeep, so that news arriving during a test makes no sound.
void NoBeep() {}

// Each test gets a host window, one live pane in it, the simulator's manager in GpNewsMgr and
// online mode. A command sent to the pane opens its dialog inside SendMessage; the recorder hands
// that dialog to Answer, which passes it on to m_answer. A test therefore sets m_answer first and
// checks the pane once SendMessage has returned.
class NewsQuerySimTest : public NewsSimFixture
{
protected:
    std::unique_ptr<testsupport::LanguageScope> m_language;
    CWnd m_host;
    CWinApp* m_pApp = nullptr;
    CNewsPane* m_pPane = nullptr;
    CAllNewsFrameService m_frameService;
    CPaneFrameService* m_pOldService = nullptr;
    PFN_NEWS_BEEP m_pfnOldBeep = nullptr;
    // TRUE means the dialog was answered and the result is filled in. The tests return FALSE for a
    // dialog of another class than the one they wait for.
    std::function<BOOL(CWnd*, INT_PTR*)> m_answer;

    static BOOL Answer(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
    {
        // The recorder takes a plain function, so the fixture comes back through the context
        // pointer stored in SetUp.
        auto* pTest = static_cast<NewsQuerySimTest*>(pContext);
        if (pTest->m_answer)
            return pTest->m_answer(pDialog, pnResult);
        *pnResult = IDCANCEL;
        return TRUE;
    }

    void SetUp() override
    {
        NewsSimFixture::SetUp();
        m_language.reset(new testsupport::LanguageScope);
        ASSERT_TRUE(m_language->Loaded());
        // If an application object already exists, m_pApp stays null and the delete in TearDown
        // does nothing.
        if (AfxGetApp() == nullptr)
            m_pApp = new CWinApp("新闻查询测试");
        ASSERT_TRUE(m_host.CreateEx(0, NULL, "news host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, NULL, NULL));
        AfxGetApp()->m_pMainWnd = &m_host;
        m_recorder.m_pfnDialog = Answer;
        m_recorder.m_pDialogContext = this;
        // The service pointer is a global that outlives the fixture, so the old value is kept for
        // TearDown.
        m_pOldService = GpPaneFrameService;
        GpPaneFrameService = &m_frameService;
        m_pfnOldBeep = Gf_SetNewsBeep(NoBeep);
        GpNewsMgr = &Manager();
        Gf_SetAppMode(APPMODE_ONLINE);
        m_pPane = new CNewsPane;
        ASSERT_TRUE(m_pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 400), &m_host, 7000, NULL));
    }
    void TearDown() override
    {
        // The pane goes first, while the manager, the frame service and the host window it worked
        // with are still in place.
        if (m_pPane != nullptr && m_pPane->GetSafeHwnd() != NULL)
            m_pPane->DestroyWindow();
        GpNewsMgr = NULL;
        Gf_SetAppMode(APPMODE_NOT_LOGGED_IN);
        Gf_SetNewsBeep(m_pfnOldBeep);
        GpPaneFrameService = m_pOldService;
        AfxGetApp()->m_pMainWnd = nullptr;
        if (m_host.GetSafeHwnd() != NULL)
            m_host.DestroyWindow();
        m_language.reset();
        delete m_pApp;
        m_pApp = nullptr;
        NewsSimFixture::TearDown();
    }
};
} // namespace

TEST_F(NewsQuerySimTest, RunNowSendsTheExpressionAndListsTheTitles)
{
    m_answer = [&](CWnd* pDialog, INT_PTR* pnResult) {
        CNewsQueryDlg* pBuilder = dynamic_cast<CNewsQueryDlg*>(pDialog);
        if (pBuilder == nullptr)
            return FALSE;
        ::SendMessageA(pBuilder->GetDlgItem(IDC_NQB_ADVANCED)->GetSafeHwnd(), BM_CLICK, 0, 0);
        // Typed with a leading blank and in lower case; the pane is expected to hold it trimmed
        // and in capitals.
        pBuilder->GetDlgItem(IDC_NQB_EXPRESSION)->SetWindowText(" gn or qh");
        ::SendMessageA(pBuilder->GetDlgItem(IDC_NQB_RUN_NOW)->GetSafeHwnd(), BM_CLICK, 0, 0);
        // The builder is closed with Cancel, so what the pane shows afterwards came from the Run
        // now button and not from the dialog's result.
        pBuilder->SendMessage(WM_COMMAND, IDCANCEL);
        *pnResult = IDCANCEL;
        return TRUE;
    };
    const long nBefore = SimCount("f 1");
    m_pPane->SendMessage(WM_COMMAND, ID_NEWS_QUERY_INSTANT);
    // The days were asked for (the manager filters their titles here).
    EXPECT_GT(SimCount("f 1"), nBefore);
    EXPECT_STREQ(m_pPane->GetCaption(), "即时查询");
    EXPECT_TRUE(m_pPane->IsQueryCaption());
    EXPECT_STREQ(m_pPane->GetExpression(), "GN OR QH");
    // Every title listed has GN or QH in its type, and there are some.
    CNewsTitleList& list = m_pPane->GetTitleList();
    // An empty list would let the loop below pass without one check.
    ASSERT_GT(list.GetCount(), 0);
    CUlvestra ulvestra;
    for (int i = 0; i < list.GetCount(); i++)
    {
        char szTitle[100] = "";
        // The item data is the key under which the cache finds the title; the call returns the
        // record and fills szTitle.
        const NewsTitleRecord* pRecord =
            m_pPane->GetNewsCache()->GetTitle((DWORD)list.GetItemData(i), szTitle, sizeof(szTitle));
        ASSERT_NE(pRecord, nullptr);
        EXPECT_NE(ulvestra.CalcQueryExpression("GN OR QH", pRecord->type), 0) << pRecord->type;
    }
}

TEST_F(NewsQuerySimTest, QueryByDateSendsTheFirstMenuEntryAndTheDays)
{
    m_answer = [&](CWnd* pDialog, INT_PTR* pnResult) {
        CNewsDateRangeDlg* pDates = dynamic_cast<CNewsDateRangeDlg*>(pDialog);
        if (pDates == nullptr)
            return FALSE;
        pDates->SetDlgItemText(IDC_NEWS_FROM_YEAR, "2026");
        pDates->SetDlgItemText(IDC_NEWS_FROM_MONTH, "3");
        pDates->SetDlgItemText(IDC_NEWS_FROM_DAY, "8");
        pDates->SetDlgItemText(IDC_NEWS_TO_YEAR, "2026");
        pDates->SetDlgItemText(IDC_NEWS_TO_MONTH, "3");
        pDates->SetDlgItemText(IDC_NEWS_TO_DAY, "9");
        // Accepted fields end the modal loop. If ContinueModal still reports a running loop, the
        // dialog refused the fields and the test answers Cancel, so no query follows.
        pDates->SendMessage(WM_COMMAND, IDOK);
        *pnResult = pDates->ContinueModal() ? IDCANCEL : IDOK;
        return TRUE;
    };
    m_pPane->SendMessage(WM_COMMAND, ID_NEWS_QUERY_BY_DATE);
    const std::string strLast = SimLast("f 1");
    EXPECT_NE(strLast.find(HexOf("ALL", 3)), std::string::npos) << strLast;
    // strLast is a single request, so finding one of the two days in it is enough; the test does
    // not fix which day is asked last.
    EXPECT_TRUE(strLast.find(LittleHex(D1)) != std::string::npos || strLast.find(LittleHex(D2)) != std::string::npos)
        << strLast;
    EXPECT_STREQ(m_pPane->GetCaption(), "按时间查询");
    EXPECT_GT(m_pPane->GetTitleList().GetCount(), 0);
}

namespace
{
// The shipped news menu: its first entry is a filter, not all news.
class CFilterFirstFrameService : public testsupport::CQuietFrameService
{
public:
    BOOL GetNewsMenuEntry(int nIndex, CString& strCaption, CString& strExpression) override
    {
        if (nIndex != 0)
            return FALSE;
        // A query by date that took this expression over would list CJ titles alone and fall short
        // of the count expected below.
        strCaption = "财经要闻";
        strExpression = "CJ";
        return TRUE;
    }
};
} // namespace

TEST_F(NewsQuerySimTest, QueryByDateListsExactlyTheDaysAskedOfEverySource)
{
    CFilterFirstFrameService filterFirst;
    // Swapped in after SetUp made the pane, so it is in place when the by-date commands below run.
    GpPaneFrameService = &filterFirst;
    struct Range
    {
        INT32 nFrom, nTo;
    };
    // One older day, then two days below the newest: never the newest day's titles.
    for (const Range& range : {Range{D2, D2}, Range{D1, D2}})
    {
        SCOPED_TRACE(std::to_string(range.nFrom) + ".." + std::to_string(range.nTo));
        m_answer = [&](CWnd* pDialog, INT_PTR* pnResult)
        {
            CNewsDateRangeDlg* pDates = dynamic_cast<CNewsDateRangeDlg*>(pDialog);
            if (pDates == nullptr)
                return FALSE;
            // A day is one number, year * 10000 + month * 100 + day. 20260309 splits into 20260309
            // / 10000 = 2026, 20260309 / 100 % 100 = 3 and 20260309 % 100 = 9.
            pDates->SetDlgItemText(IDC_NEWS_FROM_YEAR, std::to_string(range.nFrom / 10000).c_str());
            pDates->SetDlgItemText(IDC_NEWS_FROM_MONTH, std::to_string(range.nFrom / 100 % 100).c_str());
            pDates->SetDlgItemText(IDC_NEWS_FROM_DAY, std::to_string(range.nFrom % 100).c_str());
            pDates->SetDlgItemText(IDC_NEWS_TO_YEAR, std::to_string(range.nTo / 10000).c_str());
            pDates->SetDlgItemText(IDC_NEWS_TO_MONTH, std::to_string(range.nTo / 100 % 100).c_str());
            pDates->SetDlgItemText(IDC_NEWS_TO_DAY, std::to_string(range.nTo % 100).c_str());
            pDates->SendMessage(WM_COMMAND, IDOK);
            *pnResult = pDates->ContinueModal() ? IDCANCEL : IDOK;
            return TRUE;
        };
        m_pPane->SendMessage(WM_COMMAND, ID_NEWS_QUERY_BY_DATE);
        EXPECT_STREQ(m_pPane->GetCaption(), "按时间查询");
        CNewsTitleList& list = m_pPane->GetTitleList();
        int nExpected = 0;
        // The day number is stepped as a plain integer, so the ranges must stay within one month;
        // past a month's end it would run through numbers that are no dates, such as 20260332.
        for (INT32 nDay = range.nFrom; nDay <= range.nTo; nDay++)
            nExpected += SimTitles(nDay);
        // Without this, a simulator holding no titles for the range would match an empty list.
        ASSERT_GT(nExpected, 0);
        EXPECT_EQ(nExpected, list.GetCount()) << "every title of the days, whatever its source";
        for (int i = 0; i < list.GetCount(); i++)
        {
            char szTitle[100] = "";
            const NewsTitleRecord* pRecord =
                m_pPane->GetNewsCache()->GetTitle((DWORD)list.GetItemData(i), szTitle, sizeof(szTitle));
            ASSERT_NE(pRecord, nullptr);
            EXPECT_GE(pRecord->daydate, range.nFrom) << szTitle;
            EXPECT_LE(pRecord->daydate, range.nTo) << szTitle;
        }
        // A title pushed today is no title of those days.
        const int nBefore = list.GetCount();
        // The title's number depends on the first day of the range, so the two rounds push
        // different titles: a range starting on the 9th gives 9009. Its type carries CJ, so the
        // date is what must keep it out.
        const Title t{D3, 150000, 9000 + range.nFrom % 100, 0, "CJ 1", "today's pushed title", 1, 1, ""};
        std::string packet(1, '\x01');
        AppendTitle(packet, t);
        packet += '\0';
        m_pPane->OnNewsPushed(1, packet.data(), (int)packet.size());
        EXPECT_EQ(nBefore, list.GetCount());
    }
    // filterFirst is a local of this test, while the pane lives on until TearDown.
    GpPaneFrameService = &m_frameService;
}
