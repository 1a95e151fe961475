// The main frame: creation and the settings it reads, the notice marquee, the
// page services; the application's start steps (language, single instance,
// last page, exit settings) and the login block.
#include "Coordinator.h"
#include "Clock.h"
#include "CreateContext.h"
#include "EmptyPane.h"
#include "GlobalObjects.h"
#include "GraphDataMgr.h"
#include "GroupServices.h"
#include "ModelServices.h"
#include "LoginUserInfo.h"
#include "MainFrameFixture.h"
#include "FolvixDefs.h"
#include "FrameIds.h"
#include "FrameworkIds.h"
#include "MessagePump.h"
#include "Pane.h"
#include "PaneOperations.h"
#include "ProgramDirectory.h"
#include "ModalAnswerer.h"
#include "QuovexApp.h"
#include "QuovexDoc.h"
#include "ResourceHandle.h"
#include "ShellSettings.h"
#include "TextConvert.h"
#include "UserDirScope.h"
#include "WholeFile.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using framefixture::ModuleDir;

// Base fixture of the frame tests: it prepares a user directory with the three folders named in
// SetUp and leaves creating the frame to each test, so that settings and files can be put in place
// first. The tests that only need the application object never create a frame.
class FrameFixture : public FrameEnvironmentTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside StartEnvironment returns from that function only; the macro
        // carries it out of SetUp as well, so no test body runs on a half-built environment.
        ASSERT_NO_FATAL_FAILURE(
            StartEnvironment(L"FrameTest", {L"Data\\System", L"Data\\News\\content", L"Data\\SysPage"}));
    }

    void TearDown() override
    {
        // The frame goes before the environment it was created in. This call also runs after tests
        // that made no frame or already destroyed it, so DestroyFrame has to accept both.
        DestroyFrame();
        StopEnvironment();
    }

    // The frame as the document template makes it; FALSE when its creation failed.
    bool CreateFrame() { return CreateFrameAs(new CCoordinator, false); }

    std::wstring UserFile(const wchar_t* pszRelative) const { return m_user->Wide() + L"\\" + pszRelative; }
};

// ---- Creation ---------------------------------------------------------------------------------

struct CreationCase
{
    const char* pszName;
    const char* pszKeys;       // section|key|value;...
    const char* pszScrollFile; // NULL: none
    int nPageLoop;
    const char* pszTimeUnit; // written back, "<none>" when not
    BOOL bLocalBuffData;
    BOOL bHisDataAsync;
    const char* pszScrollText;
};

// Each row gives keys to set before the creation and what must hold after it. TimeUnit is written
// back only when the loop is on: without a stored value it becomes "30", a stored "12" stays, and
// with the loop off the key stays absent. A scroll file holding only blanks counts like a missing
// one.
const CreationCase kCreationCases[] = {
    {"defaults", "", NULL, 0, "<none>", FALSE, FALSE, "Pelmar财讯竭诚为您服务"},
    {"loop without time unit", "GraphPane|Loop|1", NULL, 1, "30", FALSE, FALSE, "Pelmar财讯竭诚为您服务"},
    {"loop with time unit", "GraphPane|Loop|1;GraphPane|TimeUnit|12", NULL, 1, "12", FALSE, FALSE,
     "Pelmar财讯竭诚为您服务"},
    {"local buffer and async", "login|LocalBuffData|1;TransferModel|Graph|async", NULL, 0, "<none>", TRUE, TRUE,
     "Pelmar财讯竭诚为您服务"},
    {"graph sync", "TransferModel|Graph|SYNC", NULL, 0, "<none>", FALSE, FALSE, "Pelmar财讯竭诚为您服务"},
    {"scroll lines joined", "", "  第一行\r\n第二行\r\n第三行  ", 0, "<none>", FALSE, FALSE, "第一行 第二行 第三行"},
    {"blank scroll file", "", "   \r\n  ", 0, "<none>", FALSE, FALSE, "Pelmar财讯竭诚为您服务"},
};

class FrameCreationTest : public FrameFixture, public ::testing::WithParamInterface<CreationCase>
{
};

TEST_P(FrameCreationTest, ReadsAndWritesBackItsSettings)
{
    const CreationCase& c = GetParam();
    std::string strKeys = c.pszKeys;
    // Takes one entry a pass: "GraphPane|Loop|1;GraphPane|TimeUnit|12" gives "GraphPane|Loop|1"
    // first, then the rest, after which no ';' is found and the string becomes empty. An empty key
    // string runs no pass at all.
    while (!strKeys.empty())
    {
        std::string strOne = strKeys.substr(0, strKeys.find(';'));
        strKeys = strKeys.find(';') == std::string::npos ? "" : strKeys.substr(strKeys.find(';') + 1);
        // For "GraphPane|Loop|1" a is 9 and b is 14, so the section is the first 9 characters, the
        // key the 4 between the bars and the value all that follows b. Both bars must be there in
        // every entry.
        size_t a = strOne.find('|'), b = strOne.find('|', a + 1);
        SetUserKey(strOne.substr(0, a).c_str(), strOne.substr(a + 1, b - a - 1).c_str(), strOne.substr(b + 1).c_str());
    }
    if (c.pszScrollFile != NULL)
    {
        ASSERT_TRUE(testsupport::WriteWholeFile(UserFile(L"data\\scroll.txt"), std::string(c.pszScrollFile)));
    }
    // Both globals start at the opposite of the expected value, so a creation that leaves them
    // untouched fails the checks below instead of passing by luck.
    g_bLocalBuffData = !c.bLocalBuffData;
    g_bHisDataAsync = !c.bHisDataAsync;

    ASSERT_TRUE(CreateFrame());
    EXPECT_EQ(c.nPageLoop, m_pFrame->IsPageLoop());
    // Loop is written back even when the key was absent: the "defaults" row expects "0" in the
    // file.
    EXPECT_STREQ(c.nPageLoop ? "1" : "0", UserKey("GraphPane", "Loop"));
    EXPECT_STREQ(c.pszTimeUnit, UserKey("GraphPane", "TimeUnit"));
    EXPECT_EQ(c.bLocalBuffData, g_bLocalBuffData);
    EXPECT_EQ(c.bHisDataAsync, g_bHisDataAsync);
    EXPECT_STREQ(c.pszScrollText, m_pFrame->GetScrollText());
    // Keys written back so that they are present in the file.
    EXPECT_STREQ("", UserKey("TitleBar", "IconPath"));
    EXPECT_STREQ("1", UserKey("TitleBar", "ShowServer"));
    EXPECT_STRNE("<none>", UserKey("TitleBar", "Text"));
    // The frame's services and its window class.
    EXPECT_EQ(static_cast<CPaneFrameService*>(m_pFrame), GpPaneFrameService);
    ASSERT_NE(nullptr, GpPriceShellService);
    ASSERT_NE(nullptr, Gf_GetGroupServices());
    EXPECT_FALSE(Gf_GetGroupServices()->IsValidExchange(1)) << "no session: no rights";
    EXPECT_EQ(nullptr, GpAlarmCheckService) << "no alarm manager";
    char szClass[64] = "";
    ::GetClassNameA(m_pFrame->m_hWnd, szClass, sizeof(szClass));
    EXPECT_STREQ(QUOVEX_WINDOW_CLASS, szClass);
    EXPECT_NE(nullptr, m_pFrame->GetZorvanicMgr());
    EXPECT_NE(nullptr, m_pFrame->GetTabBar());
    EXPECT_NE(nullptr, m_pFrame->GetActivePane()) << "the page holds one empty pane";
    // Destroyed here and not left to TearDown, because the next checks need the state after the
    // frame has gone: the services it registered must be withdrawn, or later callers would reach a
    // dead frame.
    DestroyFrame();
    EXPECT_EQ(nullptr, GpPaneFrameService);
    EXPECT_EQ(nullptr, GpPriceShellService);
    EXPECT_EQ(nullptr, Gf_GetGroupServices());
    // The lot sizes go back to the application's profile.
    EXPECT_EQ(600u, m_pApp->GetProfileInt("Stock and Future Lotsize", "Stock_Day", -1));
    // The default of -1 tells a missing key from a stored one, so this passes only when the value
    // was really written to the profile.
    EXPECT_EQ(2400u, m_pApp->GetProfileInt("Stock and Future Lotsize", "Future_Minute", -1));
}

INSTANTIATE_TEST_SUITE_P(Keys, FrameCreationTest, ::testing::ValuesIn(kCreationCases), framefixture::CaseName());

TEST_F(FrameFixture, CreationFailsWithoutThePageBarToolbar)
{
    // The program's own module holds no toolbar 352: the tab bar cannot load it.
    AfxSetResourceHandle(AfxGetInstanceHandle());
    EXPECT_FALSE(CreateFrame());
    // A creation that failed must not leave the service pointer set to the frame that never came
    // up.
    EXPECT_EQ(nullptr, GpPaneFrameService);
}

TEST_F(FrameFixture, NewsContentOlderThanFiveDaysGoes)
{
    const std::wstring strContent = UserFile(L"Data\\News\\content\\old.ctt");
    const std::wstring strOther = UserFile(L"Data\\News\\content\\old.txt");
    for (const std::wstring& str : {strContent, strOther})
        ASSERT_TRUE(testsupport::WriteWholeFile(str, std::string("x")));
    ASSERT_TRUE(CreateFrame());
    // The files are new: the creation kept them. Five days on they are still kept, six days on not.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(strContent.c_str()));
    FILETIME ftNow;
    ::GetSystemTimeAsFileTime(&ftNow);
    // The clock starts at the current time, just after the two files were written, so their age is
    // what Advance adds plus the moment in between.
    CFixedClockSource clock(ftNow);
    AfxSetClockSource(&clock);
    // One minute short of five days. At exactly five days the files would already be slightly
    // older than that, because they were written before ftNow was read, and the check would sit on
    // the limit itself.
    clock.Advance(5LL * 24 * 3600 * 1000 - 60 * 1000);
    m_pFrame->CleanNewsContent();
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(strContent.c_str()));
    // The age is now five days, 23 hours and 59 minutes, past the limit, so the same cleaning that
    // kept old.ctt a moment ago must delete it.
    clock.Advance(24LL * 3600 * 1000);
    m_pFrame->CleanNewsContent();
    // The clock source is a local object: it has to be taken out before the test returns, or later
    // code would ask a clock that no longer exists.
    AfxSetClockSource(nullptr);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(strContent.c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(strOther.c_str())) << "only *.ctt files";
}

// JoinLines is called without any frame. It replaces the CR LF pair only, so a lone line feed
// stays in the text.
TEST(FrameText, ScrollTextJoinsLinesAtEachCrLf)
{
    EXPECT_STREQ("a b c", CCoordinator::JoinLines("a\r\nb\r\nc"));
    // The closing CR LF also turns into a blank that is kept. The scroll file row of the creation
    // table expects no outer blanks, so the trimming there happens outside JoinLines.
    EXPECT_STREQ("a b ", CCoordinator::JoinLines("a\r\nb\r\n"));
    EXPECT_STREQ("a\nb", CCoordinator::JoinLines("a\nb"));
    EXPECT_STREQ("", CCoordinator::JoinLines(""));
}

// ---- The notice marquee -------------------------------------------------------------------------

class MarqueeTest : public FrameFixture
{
protected:
    // Ticks of timer 1003 until the marquee is gone (at most nLimit); the ticks used.
    int TickUntilGone(int nLimit)
    {
        // The ticks are sent directly, so the count does not depend on real time. A marquee that
        // never ends gives nLimit back, which the exact comparisons of the callers then show as a
        // failure.
        int n = 0;
        while (m_pFrame->GetMarqueeWnd() != NULL && n < nLimit)
        {
            m_pFrame->SendMessage(WM_TIMER, FRAME_TIMER_MARQUEE, 0);
            n++;
        }
        return n;
    }
    // Measures in the marquee window's own device context, after the same GBK to wide conversion
    // the fixture uses elsewhere. The marquee must exist when this is called, since its handle is
    // used unchecked.
    int TextWidth(const char* pszText)
    {
        CWnd* pWnd = m_pFrame->GetMarqueeWnd();
        HDC hDC = ::GetDC(pWnd->m_hWnd);
        SIZE size = {};
        const std::wstring str = AfxGbkToWide(pszText);
        ::GetTextExtentPoint32W(hDC, str.c_str(), (int)str.size(), &size);
        ::ReleaseDC(pWnd->m_hWnd, hDC);
        return size.cx;
    }
};

// Follows two queued notices to the end and counts every tick. The distance of a notice is the
// window width plus the larger of text width and window width, and the window lives as long as a
// notice is left.
TEST_F(MarqueeTest, TwoNoticesScrollInTurnAndTheWindowGoesAtTheEnd)
{
    ASSERT_TRUE(CreateFrame());
    std::string strLong(200, 'W');
    EXPECT_EQ(1, m_pFrame->SendMessage(WM_FRAME_NOTICE, 6, (LPARAM)strLong.c_str()));
    CWnd* pMarquee = m_pFrame->GetMarqueeWnd();
    ASSERT_NE(nullptr, pMarquee);
    EXPECT_EQ(1, m_pFrame->SendMessage(WM_FRAME_NOTICE, 2, (LPARAM) "短通知"));
    EXPECT_EQ(pMarquee, m_pFrame->GetMarqueeWnd()) << "the second notice queues in the same window";
    EXPECT_EQ(2, m_pFrame->GetNoticeCount());

    CRect rcClient;
    pMarquee->GetClientRect(&rcClient);
    const int nWindow = rcClient.Width();
    const int nText = TextWidth(strLong.c_str());
    // The formula checked for the first notice holds for a text wider than the window, so the test
    // stops here if 200 letters do not fill it.
    ASSERT_GT(nText, nWindow) << "the first notice is wider than the window";

    // First tick renders notice 0: the distance is its width plus the window width.
    m_pFrame->SendMessage(WM_TIMER, FRAME_TIMER_MARQUEE, 0);
    EXPECT_EQ(nText + nWindow, m_pFrame->GetMarqueeWidth());
    // Then one pixel a tick until the position reaches that distance.
    int nTicks = 0;
    // The count falls to 1 when the first notice is done. The limit of 10000 keeps a marquee that
    // stands still from hanging the test.
    while (m_pFrame->GetNoticeCount() == 2 && nTicks < 10000)
    {
        m_pFrame->SendMessage(WM_TIMER, FRAME_TIMER_MARQUEE, 0);
        nTicks++;
    }
    // With a text of 1800 pixels in a window of 800, for example, the distance is 2600: 2600 ticks
    // move the strip and tick 2601 finds the end and drops the notice. The rendering tick before
    // the loop is not counted.
    EXPECT_EQ(nText + nWindow + 1, nTicks) << "distance ticks and the one that ends the notice";
    EXPECT_EQ(1, m_pFrame->GetNoticeCount());
    EXPECT_EQ(pMarquee, m_pFrame->GetMarqueeWnd());

    // Second notice, narrower than the window: its distance is twice the window width.
    m_pFrame->SendMessage(WM_TIMER, FRAME_TIMER_MARQUEE, 0);
    EXPECT_EQ(2 * nWindow, m_pFrame->GetMarqueeWidth());
    // The tick that rendered the second notice was sent above, so this count again holds the
    // distance and the closing tick only.
    const int nRest = TickUntilGone(10000);
    EXPECT_EQ(2 * nWindow + 1, nRest);
    EXPECT_EQ(nullptr, m_pFrame->GetMarqueeWnd());
    EXPECT_EQ(0, m_pFrame->GetNoticeCount());
}

TEST_F(MarqueeTest, TheTextEntersAtTheRightEdge)
{
    ASSERT_TRUE(CreateFrame());
    m_pFrame->SendMessage(WM_FRAME_NOTICE, 6, (LPARAM) "IIIIIIIIIIIIIIIIIIII");
    CWnd* pMarquee = m_pFrame->GetMarqueeWnd();
    ASSERT_NE(nullptr, pMarquee);
    CRect rc;
    pMarquee->GetClientRect(&rc);
    m_pFrame->SendMessage(WM_TIMER, FRAME_TIMER_MARQUEE, 0); // renders
    for (int i = 0; i < 40; i++)
        m_pFrame->SendMessage(WM_TIMER, FRAME_TIMER_MARQUEE, 0);
    // The copied strip lies at the right: its left part still shows nothing of the text.
    HDC hDC = ::GetDC(pMarquee->m_hWnd);
    // The button face colour is taken as the background: a pixel that differs from it counts as
    // text. CLR_INVALID is left out below because GetPixel returns it for points outside the
    // clipping region.
    const COLORREF crFace = ::GetSysColor(COLOR_BTNFACE);
    int nTextPixelsRight = 0;
    // One rendering tick and 40 moving ticks have been sent, so the text has entered by about that
    // many pixels; the search stays within the last 39 columns, which lie inside that part.
    for (int x = rc.right - 39; x < rc.right; x++)
        for (int y = 0; y < rc.bottom; y++)
            if (::GetPixel(hDC, x, y) != crFace && ::GetPixel(hDC, x, y) != CLR_INVALID)
                nTextPixelsRight++;
    ::ReleaseDC(pMarquee->m_hWnd, hDC);
    EXPECT_GT(nTextPixelsRight, 0) << "the text's first 39 columns are shown at the right edge";
    // Runs the notice to its end, so the marquee window has closed itself before the frame is
    // destroyed.
    TickUntilGone(100000);
}

TEST_F(MarqueeTest, WithoutTheStatusBarTheMarqueeTakesTheBottomStrip)
{
    // The key has to be written before CreateFrame, because the frame decides about its status bar
    // while it is created.
    SetUserKey("InterfaceBool", "StatusBar", "0");
    ASSERT_TRUE(CreateFrame());
    m_pFrame->SendMessage(WM_FRAME_NOTICE, 6, (LPARAM) "通知");
    CWnd* pMarquee = m_pFrame->GetMarqueeWnd();
    ASSERT_NE(nullptr, pMarquee);
    CRect rcFrame, rcMarquee;
    m_pFrame->GetClientRect(&rcFrame);
    pMarquee->GetWindowRect(&rcMarquee);
    m_pFrame->ScreenToClient(&rcMarquee);
    // The strip is 16 pixels high over the full client width: a client area of 800 by 600 gives
    // (0, 584, 800, 600). The marquee's window rectangle is in screen coordinates and was
    // converted above to compare with it.
    EXPECT_EQ(CRect(rcFrame.left, rcFrame.bottom - 16, rcFrame.right, rcFrame.bottom), rcMarquee);
    TickUntilGone(100000);
    EXPECT_EQ(nullptr, m_pFrame->GetMarqueeWnd());
}

// ---- Page services ------------------------------------------------------------------------------

TEST_F(FrameFixture, PageServicesAnswerForTheFramesPage)
{
    ASSERT_TRUE(CreateFrame());
    EXPECT_EQ(PAGE_KIND_ORDINARY, m_pFrame->GetPageKind());
    EXPECT_EQ(0, m_pFrame->GetActiveViewType()) << "an empty pane";
    // With an empty pane active there is no chart, and the answer for its goods is 0xFFFF, not 0.
    EXPECT_EQ(0xFFFF, m_pFrame->GetActiveChartGoods());
    CWordArray arGoods;
    EXPECT_TRUE(m_pFrame->GetPageGoodsIds(arGoods));
    m_pFrame->ShowProgress(42, "ignored");
    m_pFrame->SetScrollText("一\r\n二");
    EXPECT_STREQ("一 二", m_pFrame->GetScrollText());
    // A page file saved and opened again enters the recent list once.
    const std::string strPage = m_user->Path() + "\\Data\\SysPage\\two.pag";
    ASSERT_TRUE(m_pFrame->GetPage()->SplitActivePane(0));
    EXPECT_EQ(100, m_pFrame->SavePageFile(strPage.c_str()));
    // Puts the page back to a single pane after the two-pane page was saved, so that the two panes
    // counted below can only come from the file.
    m_pFrame->GetPage()->ResetLayout(1, 7, 7, 1, 1, TRUE);
    EXPECT_EQ(1, m_pFrame->OpenPageFile(strPage.c_str()));
    int nPanes = 0;
    for (int i = 0; i < m_pFrame->GetPage()->GetSplitterCount(); i++)
        nPanes += m_pFrame->GetPage()->GetPaneCount(i);
    EXPECT_EQ(2, nPanes);
}

// The tab bar's My Page for a new user opens on an empty page made on first use;
// a tab whose page does not open leaves the page's path and the recent pages as they were.
TEST_F(FrameFixture, MyPageOpensForANewUserAndAMissingPageChangesNothing)
{
    ASSERT_TRUE(CreateFrame());
    CQuovexDoc* pDoc = m_pFrame->GetQuovexDoc();
    ASSERT_NE(nullptr, pDoc);
    static const char szMyPage[261] = "我的页面";
    // The last argument differs between the two tabs of this test: with 1 the page that does not
    // exist yet is made and opened, with 0 below the missing page brings a message box and nothing
    // changes.
    m_pFrame->SendMessage(WM_TABBAR_OPENPAGE, (WPARAM)szMyPage, 1);
    EXPECT_TRUE(m_recorder.m_boxes.empty()) << (m_recorder.m_boxes.empty() ? "" : (LPCTSTR)m_recorder.m_boxes[0].m_strText);
    const std::string strMyPage = m_user->Path() + "\\Data\\SysPage\\我的页面.pag";
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(strMyPage.c_str()));
    EXPECT_STREQ(strMyPage.c_str(), pDoc->m_strPagePath);
    EXPECT_STREQ("我的页面.pag", pDoc->GetTitle());

    static const char szMissing[261] = "无此页面";
    m_bBoxesExpected = true;
    m_pFrame->SendMessage(WM_TABBAR_OPENPAGE, (WPARAM)szMissing, 0);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    // Path and title are those of the page opened before, so the failed opening must not touch the
    // document before it knows that the file can be read.
    EXPECT_STREQ(strMyPage.c_str(), pDoc->m_strPagePath);
    EXPECT_STREQ("我的页面.pag", pDoc->GetTitle());
    CString strRecent;
    ::GetMenuStringA(::GetSubMenu(m_pFrame->GetMenu()->GetSafeHmenu(), 0), ID_FILE_MRU_FILE1, strRecent.GetBuffer(300), 300,
                     MF_BYCOMMAND);
    strRecent.ReleaseBuffer();
    // The recent file items get their text when their menu is about to open. The message is sent
    // by hand for that, and the text is read again into the same string; only this second reading
    // is checked.
    m_pFrame->SendMessage(WM_INITMENUPOPUP, (WPARAM)::GetSubMenu(m_pFrame->GetMenu()->GetSafeHmenu(), 0), 0);
    ::GetMenuStringA(::GetSubMenu(m_pFrame->GetMenu()->GetSafeHmenu(), 0), ID_FILE_MRU_FILE1, strRecent.GetBuffer(300), 300,
                     MF_BYCOMMAND);
    strRecent.ReleaseBuffer();
    EXPECT_EQ(-1, strRecent.Find("无此页面")) << (LPCTSTR)strRecent;
    EXPECT_NE(-1, strRecent.Find("我的页面")) << (LPCTSTR)strRecent;
}

// A page the user changed (a pane split beside) asks before another tab's page
// replaces it or the program closes: Cancel keeps it, No drops the change, Yes
// writes it into its own file first.
TEST_F(FrameFixture, AChangedPageAsksBeforeItGivesWay)
{
    ASSERT_TRUE(CreateFrame());
    GpMainFrame = m_pFrame; // as the application sets it: the document saves through it
    CQuovexDoc* pDoc = m_pFrame->GetQuovexDoc();
    ASSERT_NE(nullptr, pDoc);
    static const char szFirst[261] = "甲页";
    static const char szSecond[261] = "乙页";
    const std::string strFirst = m_user->Path() + "\\Data\\SysPage\\甲页.pag";
    // Sums the panes over all splitters of the page, since a split may add a splitter instead of a
    // pane to an existing one.
    auto panesShown = [this]()
    {
        int nPanes = 0;
        for (int i = 0; i < m_pFrame->GetPage()->GetSplitterCount(); i++)
            nPanes += m_pFrame->GetPage()->GetPaneCount(i);
        return nPanes;
    };
    // Reads the first page's file into the frame itself, so it replaces the page on show. It must
    // come after all checks of what is shown; it goes through OpenPageFile, which asks no question
    // even when the shown page was changed.
    auto panesStored = [&]()
    {
        m_pFrame->OpenPageFile(strFirst.c_str());
        return panesShown();
    };
    m_bBoxesExpected = true;
    struct Case
    {
        int nAnswer;
        bool bStays;      // the changed page is still shown
        // The page is stored with one pane and then split to two, so 1 means the change did not
        // reach the file and 2 means it did.
        int nStoredPanes; // in the first page's file afterwards
    } cases[] = {{IDCANCEL, true, 1}, {IDNO, false, 1}, {IDYES, false, 2}};
    for (const Case& c : cases)
    {
        ::DeleteFileA(strFirst.c_str());
        // The file was just deleted, so every round opens a fresh page with one pane and nothing
        // stored by an earlier answer is carried over.
        m_pFrame->SendMessage(WM_TABBAR_OPENPAGE, (WPARAM)szFirst, 1);
        ASSERT_STREQ(strFirst.c_str(), pDoc->m_strPagePath);
        EXPECT_TRUE(TakeBoxes().empty()) << "an unchanged page gives way without a question";
        m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_SPLIT_BESIDE);
        ASSERT_EQ(2, panesShown());
        // The answer is set before the message is sent, because the box comes up and is answered
        // inside the SendMessage call.
        m_recorder.m_boxAnswers = {c.nAnswer};
        m_pFrame->SendMessage(WM_TABBAR_OPENPAGE, (WPARAM)szSecond, 1);
        std::vector<std::string> boxes = TakeBoxes();
        ASSERT_EQ(1u, boxes.size()) << c.nAnswer;
        EXPECT_NE(std::string::npos, boxes[0].find(strFirst)) << boxes[0];
        EXPECT_EQ(c.bStays ? 2 : 1, panesShown()) << c.nAnswer;
        EXPECT_EQ(c.bStays, strFirst == (LPCTSTR)pDoc->m_strPagePath) << c.nAnswer;
        // Checked last in the round, as it loads the stored page over the shown one. That also
        // leaves an unmodified page for the next round, which may then be left without a question.
        EXPECT_EQ(c.nStoredPanes, panesStored()) << c.nAnswer;
        EXPECT_TRUE(TakeBoxes().empty()) << "a page just read asks nothing";
    }

    // Closing the program asks the same; Cancel leaves it running with the change.
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_SPLIT_BESIDE);
    // The rounds ended on the stored page with two panes, and the split above adds to it. The
    // count is taken here only to compare it with the one after Cancel.
    const int nPanes = panesShown();
    m_recorder.m_boxAnswers = {IDCANCEL};
    m_pFrame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(::IsWindow(m_pFrame->m_hWnd));
    EXPECT_EQ(1u, TakeBoxes().size());
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_EQ(nPanes, panesShown());
    // The change was kept by Cancel. Clearing the flag leaves nothing to ask about when the frame
    // is torn down.
    pDoc->SetModifiedFlag(FALSE);
}

// ---- The application's start steps -------------------------------------------------------------

TEST_F(FrameFixture, LanguageIndexOutsideTheSlotsLoadsChinese)
{
    CProgramDirectoryScope program(ModuleDir().c_str());
    for (const char* pszIndex : {"7", "-1"})
    {
        Gf_WriteIniString(g_szSysIniFile, "login", "QuovexLang", pszIndex);
        HINSTANCE hLib = m_pApp->LoadLanguageLibrary();
        ASSERT_NE(nullptr, hLib) << pszIndex;
        // Both "7" and "-1" fall back to slot 0. The stored text itself is not corrected, which is
        // checked below.
        EXPECT_EQ(0, m_pApp->m_nLangIndex);
        char szName[64] = "";
        m_pApp->GetLanguageLibraryName(szName);
        EXPECT_STREQ("QuovexChinese.dll", szName);
        EXPECT_STREQ(pszIndex, Gf_ReadIniString(g_szSysIniFile, "login", "QuovexLang", "")) << "left as it is";
        // The resource handle goes back to the fixture's library before this one is freed; in the
        // other order resources would be looked up in a module that is no longer loaded. The
        // member is cleared for the same reason.
        AfxSetResourceHandle(m_hLanguage);
        ::FreeLibrary(hLib);
        m_pApp->m_hLangLibrary = NULL;
    }
    // No per-user file: the system settings file was read (above); with one, that file counts.
}

TEST_F(FrameFixture, FailedLanguageSwitchKeepsTheOldLibrary)
{
    // A program folder whose "QuovexEnglish.dll" is no library.
    testsupport::UserDirScope folder(L"LangSwitch", {});
    ASSERT_TRUE(testsupport::WriteWholeFile(folder.Wide() + L"\\QuovexEnglish.dll", std::string("not a library")));
    CProgramDirectoryScope program(AfxWideToGbk(folder.Wide().c_str()).c_str());
    // The fixture's library stands in for the one the application has loaded, so the test can see
    // that handle, resource handle and index all stay as they were. It is only lent, hence the
    // NULL at the end.
    m_pApp->m_hLangLibrary = m_hLanguage;
    m_pApp->m_nLangIndex = 0;
    EXPECT_FALSE(m_pApp->SwitchLanguage(2));
    EXPECT_EQ(m_hLanguage, m_pApp->m_hLangLibrary);
    EXPECT_EQ(m_hLanguage, AfxGetResourceHandle());
    EXPECT_EQ(0, m_pApp->m_nLangIndex);
    EXPECT_STREQ("<none>", Gf_ReadIniString(g_szSysIniFile, "login", "QuovexLang", "<none>")) << "nothing recorded";
    m_pApp->m_hLangLibrary = NULL;
}

TEST_F(FrameFixture, LanguageLibraryPlantedInTheStartFolderIsNotLoaded)
{
    // Started from a folder that holds libraries named as the program's language
    // libraries (real libraries, copies of another language).
    testsupport::UserDirScope start(L"LangPlanted", {});
    const std::wstring strOwn = AfxGbkToWide((ModuleDir() + "QuovexChinese.dll").c_str());
    const std::wstring strOther = AfxGbkToWide((ModuleDir() + "QuovexEnglish.dll").c_str());
    // The planted files carry swapped names: the start folder's "QuovexChinese.dll" is a copy of
    // the English one. They are real libraries and would load without an error, so the test has to
    // look at the folder a module came from.
    ASSERT_TRUE(::CopyFileW(strOther.c_str(), (start.Wide() + L"\\QuovexChinese.dll").c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW(strOwn.c_str(), (start.Wide() + L"\\QuovexTaiWan.dll").c_str(), FALSE));
    WCHAR szOld[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, szOld);
    // Windows can find a library given by its bare name in the current directory. Making the start
    // folder current sets up just that situation.
    ASSERT_TRUE(::SetCurrentDirectoryW(start.Wide().c_str()));
    CProgramDirectoryScope program(ModuleDir().c_str());

    // Gives the folder of a loaded module without the closing backslash, which is why strProgram
    // loses its own below. The comparisons ignore case, as Windows paths do.
    auto folderOf = [](HMODULE hModule)
    {
        WCHAR szPath[MAX_PATH] = L"";
        const DWORD n = ::GetModuleFileNameW(hModule, szPath, MAX_PATH);
        std::wstring strPath(szPath, n);
        const size_t nSlash = strPath.find_last_of(L"\\/");
        return nSlash == std::wstring::npos ? std::wstring() : strPath.substr(0, nSlash);
    };
    std::wstring strProgram = AfxGbkToWide(ModuleDir().c_str());
    strProgram.pop_back(); // the closing backslash
    Gf_WriteIniString(g_szSysIniFile, "login", "QuovexLang", "0");
    HINSTANCE hLib = m_pApp->LoadLanguageLibrary();
    ASSERT_NE(nullptr, hLib);
    EXPECT_EQ(0, _wcsicmp(strProgram.c_str(), folderOf(hLib).c_str())) << AfxWideToGbk(folderOf(hLib).c_str());

    // The language switch takes the program's copy too.
    EXPECT_TRUE(m_pApp->SwitchLanguage(1));
    HINSTANCE hSwitched = m_pApp->m_hLangLibrary;
    EXPECT_EQ(0, _wcsicmp(strProgram.c_str(), folderOf(hSwitched).c_str())) << AfxWideToGbk(folderOf(hSwitched).c_str());

    AfxSetResourceHandle(m_hLanguage);
    ::FreeLibrary(hSwitched);
    m_pApp->m_hLangLibrary = NULL;
    ::SetCurrentDirectoryW(szOld);
}

TEST_F(FrameFixture, SecondInstanceShowsTheMessageOnce)
{
    const char* pszMutex = "QuovexFrameTest.SingleInstance";
    CQuovexApp* pSecond = m_pApp.get();
    ASSERT_TRUE(pSecond->CheckSingleInstance(pszMutex));
    // The first handle is kept in a local, so the cleanup closes that one whatever the second
    // check leaves in the member. While it is open the named mutex exists, which is what the
    // second check has to notice.
    HANDLE hFirst = pSecond->m_hInstanceMutex;
    ASSERT_NE(nullptr, hFirst);
    // A second start in another process sees the mutex held: simulated by a second check here.
    EXPECT_FALSE(pSecond->CheckSingleInstance(pszMutex));
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("Pelmar财讯已经处于运行状态!", m_recorder.m_boxes[0].m_strText);
    m_recorder.m_boxes.clear();
    ::CloseHandle(hFirst);
    pSecond->m_hInstanceMutex = NULL;
}

TEST_F(FrameFixture, AnOpenLoginWindowOfAnotherStartIsBroughtUp)
{
    EXPECT_FALSE(CQuovexApp::BringUpOtherLogin());
    CWnd wnd;
    // Apart from its caption this window has nothing of a login window, its class is a general
    // one, so the caption alone must be enough to find it.
    ASSERT_TRUE(
        wnd.CreateEx(0, AfxRegisterWndClass(0), QUOVEX_LOGIN_CAPTION, WS_OVERLAPPED, CRect(0, 0, 100, 80), NULL, 0));
    // Minimized first, so that the check after the call shows it was restored and not merely
    // found.
    wnd.ShowWindow(SW_MINIMIZE);
    EXPECT_TRUE(CQuovexApp::BringUpOtherLogin());
    EXPECT_FALSE(wnd.IsIconic());
    wnd.DestroyWindow();
}

struct LastPageCase
{
    const char* pszName;
    const char* pszExitOK;
    const char* pszPageFile; // "%s" is the user directory
    bool bCreateFile;
    int nPresetEntries;
    bool bOpened;
    int nEntriesAfter;
};

// Opening and naming in the page map are separate results: a missing file or a full path is still
// entered once, though no page opens. After an exit that was not ok, or with an empty name,
// neither happens, and a map of 100 entries takes no more.
const LastPageCase kLastPageCases[] = {
    {"exit not ok", "0", "%s\\Data\\SysPage\\two.pag", true, 0, false, 0},
    {"missing file", "1", "%s\\Data\\SysPage\\gone.pag", false, 0, false, 1},
    {"plain name", "1", "two.pag", true, 0, true, 1},
    {"path with pag, no such tab", "1", "%s\\Data\\SysPage\\two.pag", true, 0, false, 1},
    {"path without pag", "1", "%s\\Data\\SysPage\\two.txt", true, 0, false, 1},
    {"map full", "1", "%s\\Data\\SysPage\\gone.pag", false, 100, false, 100},
    {"empty", "1", "", false, 0, false, 0},
};

class LastPageTest : public FrameFixture, public ::testing::WithParamInterface<LastPageCase>
{
};

TEST_P(LastPageTest, OpensThePreviousPageAndNamesItInThePageMap)
{
    const LastPageCase& c = GetParam();
    ASSERT_TRUE(CreateFrame());
    CString strPageFile;
    strPageFile.Format(c.pszPageFile, m_user->Path().c_str());
    WCHAR szOld[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, szOld);
    // The row "plain name" has no folder, so both the saving here and the opening by OpenLastPage
    // resolve "two.pag" against the current directory.
    ASSERT_TRUE(::SetCurrentDirectoryW((m_user->Wide() + L"\\Data\\SysPage").c_str()));
    if (c.bCreateFile)
    {
        ASSERT_TRUE(m_pFrame->GetPage()->SplitActivePane(0));
        m_pFrame->SavePageFile(strPageFile);
        // Back to one pane after saving: two panes at the end then prove that the file was read.
        m_pFrame->GetPage()->ResetLayout(1, 7, 7, 1, 1, TRUE);
    }
    // The names page0.pag to page99.pag all differ, because AddPageEntry refuses a file name it
    // already holds.
    for (int i = 0; i < c.nPresetEntries; i++)
    {
        CString str;
        str.Format("page%d.pag", i);
        ASSERT_TRUE(m_pDoc->AddPageEntry(str));
    }
    SetUserKey("Exit", "ExitOK", c.pszExitOK);
    SetUserKey("Login", "PageFile", strPageFile);
    m_pApp->OpenLastPage(m_pFrame);
    ::SetCurrentDirectoryW(szOld);
    int nPanes = 0;
    for (int i = 0; i < m_pFrame->GetPage()->GetSplitterCount(); i++)
        nPanes += m_pFrame->GetPage()->GetPaneCount(i);
    EXPECT_EQ(c.bOpened ? 2 : 1, nPanes);
    EXPECT_EQ(c.bOpened ? 1 : 0, m_pDoc->m_bHasPageFile);
    EXPECT_EQ(c.nEntriesAfter, m_pDoc->m_mapPages.GetCount());
    if (c.nEntriesAfter == 1)
    {
        // For a plain name ReverseFind gives -1, so Mid starts at 0 and the whole text is the
        // name. For a path it is the part after the last backslash, under which the map must
        // return the full path.
        CString strName = strPageFile.Mid(strPageFile.ReverseFind('\\') + 1);
        EXPECT_STREQ(strPageFile, m_pDoc->GetPageEntryPath(strName));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LastPageTest, ::testing::ValuesIn(kLastPageCases), framefixture::CaseName());

TEST_F(FrameFixture, PageMapEntriesKeepAtMost259BytesOfEachText)
{
    CQuovexDoc doc;
    // The path is 3 + 400 + 1 + 304 = 708 bytes long and its file name 304, so both texts stored
    // for the entry are over the limit of 259.
    std::string strLong = "C:\\" + std::string(400, 'd') + "\\" + std::string(300, 'n') + ".pag";
    ASSERT_TRUE(doc.AddPageEntry(strLong.c_str()));
    CStringArray arNames;
    doc.GetPageNames(arNames);
    ASSERT_EQ(1, arNames.GetSize());
    EXPECT_EQ(259, arNames[0].GetLength());
    // The lookup gets the full name of 304 bytes and must still find the entry that was stored
    // under the shortened one.
    EXPECT_EQ(259, doc.GetPageEntryPath(strLong.substr(strLong.rfind('\\') + 1).c_str()).GetLength());
    EXPECT_FALSE(doc.AddPageEntry(strLong.c_str())) << "one entry per file name";
}

TEST_F(FrameFixture, ExitSettingsNeedThePerUserFile)
{
    // An empty path stands for having no per-user file. The profile read below looks into WIN.INI,
    // where the setting must not have ended up.
    g_szUserIniFile[0] = '\0';
    m_pApp->WriteExitSettings();
    char szValue[16] = "";
    ::GetProfileStringA("Exit", "ExitOK", "<none>", szValue, sizeof(szValue));
    EXPECT_STREQ("<none>", szValue) << "nothing reaches WIN.INI";
    lstrcpynA(g_szUserIniFile, (m_user->Path() + "\\Data\\Quovex.ini").c_str(), sizeof(g_szUserIniFile));
    m_pApp->WriteExitSettings();
    EXPECT_STREQ("1", UserKey("Exit", "ExitOK"));
}

// Lowers a known pattern byte by byte with Gf_LoginWireAmount and lets Gf_RestoreLoginBlock bring
// it back, so the two functions must agree on the amount at every offset of the block.
TEST(LoginBlock, RestoreUndoesTheWireFormOfTheLoginLibrary)
{
    LOGIN_USER_INFO info;
    BYTE original[sizeof(info)];
    for (size_t i = 0; i < sizeof(original); i++)
        original[i] = (BYTE)(i * 7 + 3);
    // The login library's wire form: each of the four fields lowered by its amount.
    BYTE wire[sizeof(info)];
    // The cast keeps the low eight bits: a byte of 3 lowered by 5, for example, becomes 254. The
    // restoring has to wrap the same way to get 3 again.
    for (size_t i = 0; i < sizeof(wire); i++)
        wire[i] = (BYTE)(original[i] - Gf_LoginWireAmount(i));
    Gf_RestoreLoginBlock(reinterpret_cast<char*>(wire));
    EXPECT_EQ(0, memcmp(original, wire, sizeof(wire)));
    EXPECT_NE(0, Gf_LoginWireAmount(0));
    EXPECT_NE(0, Gf_LoginWireAmount(105));
    // Offsets 105 and 106 lie on either side of the end of the changed part: 105 is still lowered,
    // 106 is not.
    EXPECT_EQ(0, Gf_LoginWireAmount(106));
}
} // namespace

namespace
{
// A pane with a floating window that may dock; records what the tracker told it.
class CFloatingTestPane : public CPane, public IFloatingWindowOperations
{
public:
    BOOL m_bCanDock = TRUE;
    int m_nHeightToSelection = 0;
    // Keeps every call in order, so a test can check how often the pane was told as well as what.
    std::vector<BOOL> m_docked;
    BOOL CanDock() override { return m_bCanDock; }
    void SetDocked(BOOL bDocked) override { m_docked.push_back(bDocked); }
    int GetHeightToSelection() override { return m_nHeightToSelection; }
};

struct TrackerCase
{
    const char* pszName;
    CRect rect; // the tracker's rectangle (main window client coordinates)
    BOOL bCanDock;
    int nHeightToSelection;
    BOOL bDocked;  // what the pane is told
    int nTopShift; // in twentieths of the window height: 11 down, -11 bottom up, 0 none
};

// The pane covers (100, 100) to (500, 400) in the same coordinates. The first rectangle starts 5
// pixels left of it, the second 5 above it, and the third is at least 100 away from each edge. The
// last repeats the first with a pane that refuses to dock.
const TrackerCase kTrackerCases[] = {
    {"near the left edge, short list", CRect(95, 150, 195, 250), TRUE, 0, TRUE, 11},
    {"near the top edge, long list", CRect(300, 95, 400, 195), TRUE, 100000, TRUE, -11},
    {"far from every edge", CRect(300, 250, 400, 300), TRUE, 0, FALSE, 0},
    {"near an edge but no docking", CRect(95, 150, 195, 250), FALSE, 0, FALSE, 0},
};

class TrackerTest : public FrameFixture, public ::testing::WithParamInterface<TrackerCase>
{
};

TEST_P(TrackerTest, DocksNearThePanesEdges)
{
    const TrackerCase& c = GetParam();
    ASSERT_TRUE(CreateFrame());
    m_pApp->m_pMainWnd = m_pFrame;
    CFloatingTestPane* pPane = new CFloatingTestPane;
    pPane->m_bCanDock = c.bCanDock;
    pPane->m_nHeightToSelection = c.nHeightToSelection;
    CRect rcPane(100, 100, 500, 400);
    // The rows and the tracker use the main window's client coordinates, while a popup window is
    // placed in screen coordinates.
    m_pFrame->ClientToScreen(&rcPane);
    ASSERT_TRUE(pPane->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, rcPane, m_pFrame, 0));
    CFrameTracker tracker;
    tracker.m_pPane = pPane;
    // The counter is static and keeps its value between trackers and tests, so it is set before
    // each use.
    CFrameTracker::s_nDockAdjustments = 0;
    tracker.m_rect = c.rect;
    tracker.OnChangedRect(CRect(0, 0, 0, 0));
    ASSERT_EQ(1u, pPane->m_docked.size());
    EXPECT_EQ(c.bDocked, pPane->m_docked[0]);
    // Docked, the outline is the pane's client area less 11/20 of the pane's
    // height on the side of the selection; otherwise it stays as dragged.
    CRect rcExpected = c.rect;
    if (c.nTopShift != 0)
    {
        CRect rcClient;
        pPane->GetClientRect(&rcClient);
        pPane->ClientToScreen(&rcClient);
        m_pFrame->ScreenToClient(&rcClient);
        rcExpected = rcClient;
        // For a client height of 300 the shift is 300 * 11 / 20 = 165: a pane from 100 to 400
        // gives an outline from 265 to 400 when the top moves, and from 100 to 235 when the bottom
        // does.
        const int nShift = rcClient.Height() * 11 / 20;
        if (c.nTopShift > 0)
            rcExpected.top += nShift;
        else
            rcExpected.bottom -= nShift;
    }
    EXPECT_EQ(rcExpected, tracker.m_rect);
    // The call is counted in every row, also where the pane did not dock.
    EXPECT_EQ(1, CFrameTracker::s_nDockAdjustments);
    pPane->DestroyWindow();
    m_pApp->m_pMainWnd = NULL;
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackerTest, ::testing::ValuesIn(kTrackerCases), framefixture::CaseName());

TEST(FrameTracker, WithoutAPaneItNeverDocks)
{
    CFrameTracker tracker;
    // Starting from 4, a count that simply went on would give 5. The expected 1 shows that without
    // a pane the counter starts over.
    CFrameTracker::s_nDockAdjustments = 4;
    tracker.OnChangedRect(CRect(0, 0, 0, 0));
    EXPECT_EQ(1, CFrameTracker::s_nDockAdjustments);
}

TEST_F(FrameFixture, DockAdjustmentsRestartAfterFive)
{
    ASSERT_TRUE(CreateFrame());
    m_pApp->m_pMainWnd = m_pFrame;
    CFloatingTestPane* pPane = new CFloatingTestPane;
    CRect rcPane(100, 100, 500, 400);
    m_pFrame->ClientToScreen(&rcPane);
    ASSERT_TRUE(pPane->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, rcPane, m_pFrame, 0));
    CFrameTracker tracker;
    tracker.m_pPane = pPane;
    CFrameTracker::s_nDockAdjustments = 0;
    std::vector<int> counts;
    for (int i = 0; i < 7; i++)
    {
        // Docking replaces the tracker's rectangle by the outline, so the dragged position is set
        // again before each call.
        tracker.m_rect = CRect(95, 150, 195, 250);
        tracker.OnChangedRect(CRect(0, 0, 0, 0));
        counts.push_back(CFrameTracker::s_nDockAdjustments);
    }
    // Five calls count up to 5, the sixth finds the limit reached and sets the counter to 0, and
    // the seventh counts from there.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 0, 1}), counts);
    pPane->DestroyWindow();
    m_pApp->m_pMainWnd = NULL;
}
} // namespace
