// The tab window driven by messages: clicks, the popup menus, the organiser
// item, the keyboard, removing tabs, the saved settings and My Page entries.
#include "FolvixTestSupport.h"
#include "FolvixIds.h"
#include "ModalAnswerer.h"
#include "MyPageDlg.h"
#include "Profile.h"

#include <gtest/gtest.h>

using folvixtest::BarFolder;
using folvixtest::BarHost;

namespace
{
// Runs a tab bar against a scratch folder and checks what the tab window does by the active index,
// the recorded popup menus and dialogs, and the open-page requests that reach the host. The
// fixture writes this text as PageBar.txt, creates the host from it and empties the requests
// before a test acts. Tests then send mouse messages, or hand a built key message to
// PreTranslateMessage, and read the result. Requests, and dialogs opened from a menu, can come
// after the click returns, so those tests pump messages before they look. The tests outside the
// fixture build their own host or a bare tab window. Tab 0 here has no menu, tab 1 has two pages,
// and tab 2 is My Page with a saved page, a separator and the organiser item.
const char* const TAB_FILE = "H\r\n"
                             "ALPHA PAGE{E:-1,M:1}\r\n"
                             "BRAVO PAGE{E:-1,M:2}\r\n"
                             "我的页面*MYPAGE{E:-1,M:60}\r\n"
                             "[MENU]\r\n"
                             "{BRAVO PAGE}\r\n"
                             "[1]B ONE(E:-1);PAGE_B1\r\n"
                             "[1]B TWO(E:-1);PAGE_B2\r\n"
                             "{我的页面:MYPAGE}\r\n"
                             "[1]SAVED(E:-1);SAVED\r\n"
                             "[1]*;\r\n"
                             "[1]页面维护(E:-1);*MAINTENANCE*\r\n";
const BYTE s_byNone[8] = {0};

// Takes the place of the key-state function: the high bit set means held down, as in GetKeyState,
// so Ctrl reads as pressed and other keys as up.
SHORT WINAPI CtrlDown(int nKey)
{
    return nKey == VK_CONTROL ? (SHORT)0x8000 : 0;
}

SHORT WINAPI NoKeyDown(int)
{
    return 0;
}

class TabWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file has to be there before Create, which builds the three tabs from it.
        m_folder.Write("PageBar.txt", TAB_FILE);
        ASSERT_TRUE(m_host.Create(m_folder, s_byNone));
        // Creating the bar can itself ask for a page. Such a request is taken out here, so that a
        // later count of one means the one the test caused.
        m_host.TakeOpenRequests();
    }
    // The key-state function is set on the class, not on one window, so a test that replaced it
    // would otherwise change the keyboard for the tests that follow.
    void TearDown() override { CBCGFolvix::SetKeyStateFunction(nullptr); }

    CBCGFolvix& Tabs() { return m_host.Tabs(); }
    // Gives a client point in the body of a tab, centred in its width less one tab height. For a
    // tab 100 wide and 20 high that is 40 from the left and 5 from the top.
    CPoint BodyPoint(int nTab)
    {
        CRect r = Tabs().GetTab(nTab)->m_rcTab;
        int h = Tabs().GetTabHeight();
        // Near the top edge, where the slanted body is widest.
        return CPoint(r.left + (r.Width() - h) / 2, r.top + h / 4);
    }
    // Gives a client point two pixels in from the lower left corner, where a click opens the tab's
    // menu instead of activating the tab.
    CPoint MarkerPoint(int nTab)
    {
        CRect r = Tabs().GetTab(nTab)->m_rcTab;
        return CPoint(r.left + 2, r.bottom - 2);
    }
    void Click(CPoint point)
    {
        // SendMessage returns only after the handler has run, so the active tab can be checked
        // straight after Click. Anything the handler posted is still waiting then.
        Tabs().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        Tabs().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    }
    // Dispatches until the host has received n page-open requests.
    std::vector<std::string> PumpForRequests(size_t n)
    {
        // The wait is for a total of n in the host's record, not for n more than before, so a test
        // that pumps twice has to count the earlier requests too.
        outsidetest::PumpUntil([&] { return (size_t)m_host.Window().Count(WM_TABBAR_OPENPAGE) >= n; }, 3000);
        std::vector<std::string> pages;
        for (const outsidetest::RecordedMessage& m : m_host.Window().messages)
        {
            // wParam holds a pointer to the page text and lParam a number, joined here as in
            // "PAGE_B2/0". The pointer is read after the message was dispatched, so the text has
            // to outlive the message.
            if (m.nMessage == WM_TABBAR_OPENPAGE)
                pages.push_back(std::string((const char*)m.wParam) + "/" + std::to_string(m.lParam));
        }
        return pages;
    }

    BarFolder m_folder;
    BarHost m_host;
};

TEST_F(TabWindowTest, BodyClickActivatesAndPostsTheShownText)
{
    ASSERT_EQ(3, Tabs().GetTabsNum());
    Click(BodyPoint(1));
    EXPECT_EQ(1, Tabs().GetActiveTab());
    // The bar counts its tabs from 1 and the tab window from 0, so window tab 1 is bar tab 2.
    EXPECT_EQ(2, m_host.Bar().GetActiveTab());
    auto requests = m_host.TakeOpenRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("BRAVO PAGE", requests[0].first);
    EXPECT_EQ(0, requests[0].second);

    Click(BodyPoint(2));
    requests = m_host.TakeOpenRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("我的页面", requests[0].first);
    // The number sent along is 1 for the My Page tab and 0 for an ordinary one, as in the first
    // click above.
    EXPECT_EQ(1, requests[0].second);
    EXPECT_EQ(2, Tabs().GetActiveTab());
}

TEST_F(TabWindowTest, MarkerClickOpensTheMenuBelowWithoutActivating)
{
    Tabs().SetActiveTab(0);
    // An answer of 0 is a menu closed without a choice, so the first click shows what opening
    // alone does.
    CPopupMenuRecorder recorder(0);
    CPopupMenuAnswerScope scope(&recorder);
    CPoint point = MarkerPoint(1);
    Click(point);
    ASSERT_EQ(1u, recorder.m_calls.size());
    CPoint screen = point;
    Tabs().ClientToScreen(&screen);
    EXPECT_EQ(screen.x, recorder.m_calls[0].m_x);
    // The menu opens five pixels below the clicked point, in screen coordinates, hence the
    // conversion before the comparison.
    EXPECT_EQ(screen.y + 5, recorder.m_calls[0].m_y);
    ASSERT_EQ(2u, recorder.m_calls[0].m_items.size());
    EXPECT_STREQ("B ONE", recorder.m_calls[0].m_items[0].m_strText);
    EXPECT_EQ(0, Tabs().GetActiveTab());
    EXPECT_TRUE(m_host.TakeOpenRequests().empty());

    // Choosing the second item posts its page and then activates the tab.
    recorder.m_nAnswer = recorder.m_calls[0].m_items[1].m_nID;
    Click(point);
    std::vector<std::string> pages = PumpForRequests(1);
    ASSERT_EQ(1u, pages.size());
    EXPECT_EQ("PAGE_B2/0", pages[0]);
    EXPECT_EQ(1, Tabs().GetActiveTab());
}

TEST_F(TabWindowTest, MyPageItemPostsWithOneAndBecomesTheCaption)
{
    CBCGTabInfo* pMyPage = Tabs().GetTab(Tabs().GetMyPageTab());
    // The answer is the command id of the first item, read from the tab's own menu, since ids are
    // given out when the menus are built.
    CPopupMenuRecorder recorder(pMyPage->m_pMenu->GetMenuItemID(0));
    CPopupMenuAnswerScope scope(&recorder);
    Click(MarkerPoint(2));
    std::vector<std::string> pages = PumpForRequests(1);
    ASSERT_EQ(1u, pages.size());
    EXPECT_EQ("SAVED/1", pages[0]);
    EXPECT_STREQ("SAVED", pMyPage->m_strCaption);
    EXPECT_STREQ("SAVED", pMyPage->m_strShown);
    EXPECT_EQ(2, Tabs().GetActiveTab());
}

// Plays the user in the organiser: presses the remove-all button, then closes the dialog with
// Cancel. The test expects the entries to be gone all the same, so removal does not wait for OK. A
// dialog with another template is declined with FALSE.
BOOL RemoveAllInOrganiser(CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void*)
{
    if (lpszTemplate != MAKEINTRESOURCE(IDD_MYPAGE_DLG))
        return FALSE;
    pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MYPAGE_REMOVEALL, BN_CLICKED),
                         (LPARAM)::GetDlgItem(pDialog->GetSafeHwnd(), IDC_MYPAGE_REMOVEALL));
    *pnResult = IDCANCEL;
    return TRUE;
}

TEST_F(TabWindowTest, MaintenanceItemRunsTheOrganiser)
{
    testsupport::LanguageScope language;
    ASSERT_TRUE(language.Loaded());
    CBCGTabInfo* pMyPage = Tabs().GetTab(2);
    // The separator takes position 1, so the organiser item is at position 2.
    UINT nMaintenance = pMyPage->m_pMenu->GetMenuItemID(2);
    CPopupMenuRecorder recorder(nMaintenance);
    CPopupMenuAnswerScope scope(&recorder);

    // Closed as it is: one entry left, which becomes the caption and page.
    CModalRecorder modal;
    {
        CModalAnswerScope modalScope(&modal);
        Click(MarkerPoint(2));
        // The dialog may open only once messages are dispatched. The pump therefore stays inside
        // the block, while modalScope still answers dialogs; after it, a real dialog would come
        // up.
        outsidetest::PumpUntil([&] { return modal.m_dialogs.size() >= 1; }, 3000);
    }
    ASSERT_EQ(1u, modal.m_dialogs.size());
    // MAKEINTRESOURCE packs the id into a pointer, so comparing the pointers compares the ids and
    // no text is read.
    EXPECT_EQ(MAKEINTRESOURCE(IDD_MYPAGE_DLG), modal.m_dialogs[0].m_lpszTemplateName);
    EXPECT_STREQ("SAVED", pMyPage->m_strCaption);
    EXPECT_STREQ("SAVED", pMyPage->m_szPage);

    // Everything removed: the tab reads "我的页面" and only the organiser item is left.
    CModalRecorder removing;
    removing.m_pfnDialog = RemoveAllInOrganiser;
    {
        CModalAnswerScope modalScope(&removing);
        Click(MarkerPoint(2));
        outsidetest::PumpUntil([&] { return removing.m_dialogs.size() >= 1; }, 3000);
    }
    ASSERT_EQ(1u, removing.m_dialogs.size());
    EXPECT_STREQ("我的页面", pMyPage->m_strCaption);
    EXPECT_STREQ("我的页面", pMyPage->m_strShown);
    // The separator goes with the last saved page: three entries shrink to one, not two.
    ASSERT_EQ(1, pMyPage->m_arMenuText.GetSize());
    EXPECT_EQ(1u, pMyPage->m_pMenu->GetMenuItemCount());
    // The pumping above may already have delivered a request to the host window, so its record is
    // checked as well as the requests still to be taken.
    EXPECT_EQ(0, m_host.Window().Count(WM_TABBAR_OPENPAGE));
    EXPECT_TRUE(m_host.TakeOpenRequests().empty());
}

TEST_F(TabWindowTest, CtrlPageKeysWrapAndPostNothing)
{
    CBCGFolvix::SetKeyStateFunction(CtrlDown);
    Tabs().SetActiveTab(2);
    // The message is built by hand and passed straight to PreTranslateMessage, so neither keyboard
    // focus nor the message queue plays a part.
    MSG msg = {Tabs().GetSafeHwnd(), WM_KEYDOWN, VK_NEXT, 0};
    Tabs().PreTranslateMessage(&msg);
    // Page Down on the last tab goes round to the first: 2 becomes 0. Page Up then takes 0 back to
    // 2, and once more to 1.
    EXPECT_EQ(0, Tabs().GetActiveTab());
    msg.wParam = VK_PRIOR;
    Tabs().PreTranslateMessage(&msg);
    EXPECT_EQ(2, Tabs().GetActiveTab());
    Tabs().PreTranslateMessage(&msg);
    EXPECT_EQ(1, Tabs().GetActiveTab());
    // With Ctrl up the same key has to leave tab 1 active, which shows that the key state is asked
    // for at each press.
    CBCGFolvix::SetKeyStateFunction(NoKeyDown);
    msg.wParam = VK_NEXT;
    Tabs().PreTranslateMessage(&msg);
    EXPECT_EQ(1, Tabs().GetActiveTab());
    EXPECT_TRUE(m_host.TakeOpenRequests().empty());
}

TEST_F(TabWindowTest, GetTabByStringFindsMenuPages)
{
    // The search ignores case and looks at menu pages as well as tab texts; it returns the index
    // of the tab that owns the page.
    EXPECT_EQ(1, Tabs().GetTabByString("page_b2"));
    EXPECT_STREQ("BRAVO PAGE", Tabs().GetTab(1)->m_strCaption);
    EXPECT_EQ(2, Tabs().GetTabByString("saved"));
    // A match in the My Page menu also renames that tab, with the text as the caller spelled it.
    // The ordinary tab above keeps its caption.
    EXPECT_STREQ("saved", Tabs().GetTab(2)->m_strCaption);
    EXPECT_EQ(0, Tabs().GetTabByString("alpha page"));
    EXPECT_EQ(-1, Tabs().GetTabByString("nothing"));
    EXPECT_EQ(-1, Tabs().GetTabByString(nullptr));
}

TEST_F(TabWindowTest, AddSavePageToMyPage)
{
    CBCGTabInfo* pMyPage = Tabs().GetTab(2);
    UINT nLast = Tabs().GetLastMenuItem();
    Tabs().AddSavePageToMyPageTab("saved");
    // The page is listed already, in other case, so the three entries stay three.
    EXPECT_EQ(3, pMyPage->m_arMenuText.GetSize());
    Tabs().AddSavePageToMyPageTab("fresh");
    ASSERT_EQ(4, pMyPage->m_arMenuText.GetSize());
    // A new page is put in upper case at the front of the menu, and it becomes the tab's caption
    // and page.
    EXPECT_STREQ("FRESH", pMyPage->m_arMenuText[0]);
    EXPECT_STREQ("[1]FRESH(E:-1);FRESH", pMyPage->m_arMenuLine[0]);
    EXPECT_STREQ("FRESH", pMyPage->m_strCaption);
    EXPECT_STREQ("FRESH", pMyPage->m_szPage);
    // The new item takes the next id after the highest one in use, and that maximum moves up with
    // it, so ids stay distinct between the menus.
    EXPECT_EQ(nLast + 1, pMyPage->m_pMenu->GetMenuItemID(0));
    EXPECT_EQ(nLast + 1, Tabs().GetLastMenuItem());
}

TEST(TabWindow, FirstSavedPageGetsASeparatorAndWithoutMyPageNothingHappens)
{
    BarFolder folder;
    folder.Write("PageBar.txt",
                 "H\r\nA{E:-1}\r\nM*MYPAGE{E:-1}\r\n[MENU]\r\n{M:MYPAGE}\r\n[1]TIDY(E:-1);*MAINTENANCE*\r\n");
    BarHost host;
    ASSERT_TRUE(host.Create(folder, s_byNone));
    CBCGTabInfo* pMyPage = host.Tabs().GetTab(1);
    host.Tabs().AddSavePageToMyPageTab("p1");
    // One entry grows to three: the page, a separator and the organiser item that was there
    // before.
    ASSERT_EQ(3, pMyPage->m_arMenuText.GetSize());
    EXPECT_STREQ("P1", pMyPage->m_arMenuText[0]);
    EXPECT_STREQ("*", pMyPage->m_arMenuText[1]);
    EXPECT_STREQ("*", pMyPage->m_arMenuPage[1]);
    EXPECT_STREQ("[1]*;", pMyPage->m_arMenuLine[1]);
    ASSERT_EQ(3u, pMyPage->m_pMenu->GetMenuItemCount());
    // GetMenuItemID returns 0 for a separator.
    EXPECT_EQ(0u, pMyPage->m_pMenu->GetMenuItemID(1));
    EXPECT_STREQ("TIDY", pMyPage->m_arMenuText[2]);

    // Once My Page is removed there is no tab to take a saved page, so the next call must neither
    // fail nor add a tab. pMyPage is not used from here on.
    host.Tabs().RemoveTab(1);
    EXPECT_EQ(-1, host.Tabs().GetMyPageTab());
    host.Tabs().AddSavePageToMyPageTab("p2");
    EXPECT_EQ(1, host.Tabs().GetTabsNum());
}

struct RemoveCase
{
    int nTabs;
    // An index of -1 stands for no active tab.
    int nActive;
    int nRemove;
    BOOL bResult;
    int nActiveAfter;
    int nMyPageAfter; // My Page is the last tab
};

TEST(TabWindow, RemoveTab)
{
    // Removing the active tab 1 activates tab 0, and removing active tab 0 leaves 0 active. A
    // removal before the active tab shifts it down, 2 to 1, and one after it changes nothing. The
    // last remaining tab leaves -1. An index of 3 or -1 is refused with three tabs, and with no
    // active tab a removal activates none.
    const RemoveCase cases[] = {
        {3, 1, 1, TRUE, 0, 1},   {3, 0, 0, TRUE, 0, 1},  {3, 0, 2, TRUE, 0, -1},  {3, 2, 1, TRUE, 1, 1},
        {1, 0, 0, TRUE, -1, -1}, {3, 1, 3, FALSE, 1, 2}, {3, 1, -1, FALSE, 1, 2}, {3, -1, 1, TRUE, -1, 1},
    };
    for (const RemoveCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nTabs) + " tabs, active " + std::to_string(c.nActive) + ", remove " +
                     std::to_string(c.nRemove));
        outsidetest::TestWindow window;
        CBCGFolvix tabs;
        ASSERT_TRUE(tabs.Create(CBCGFolvix::TAB_STYLE_FLAT, CRect(0, 0, 400, 30), window.Wnd(), 1));
        for (int i = 0; i < c.nTabs; ++i)
        {
            CBCGTabInfo* pTab = new CBCGTabInfo(std::string(1, char('A' + i)).c_str(), (UINT)-1, nullptr);
            // The kind marks My Page whatever its case: "mypage" here, "MyPage" in the next test
            // and "MYPAGE" in the tab file.
            if (i == c.nTabs - 1)
                pTab->m_strKind = "mypage";
            tabs.AddTab(pTab);
        }
        tabs.SetActiveTab(c.nActive);
        EXPECT_EQ(c.bResult, tabs.RemoveTab(c.nRemove));
        EXPECT_EQ(c.nActiveAfter, tabs.GetActiveTab());
        EXPECT_EQ(c.nMyPageAfter, tabs.GetMyPageTab());
        EXPECT_EQ((int)tabs.m_tabs.GetSize(), tabs.GetTabsNum());
    }
}

TEST(TabWindow, IndexOperationsFailQuietly)
{
    outsidetest::TestWindow window;
    CBCGFolvix tabs;
    ASSERT_TRUE(tabs.Create(CBCGFolvix::TAB_STYLE_FLAT, CRect(0, 0, 400, 30), window.Wnd(), 1));
    EXPECT_EQ(-1, tabs.GetActiveTabMessage());
    EXPECT_EQ(-1, tabs.GetMyPageTab());
    tabs.AddTab(window.Wnd(), "A", 5);
    // The icon number 5 is not kept, as the window has no image list; an index past the end gives
    // the same -1.
    EXPECT_EQ((UINT)-1, tabs.GetTabIcon(0));
    EXPECT_EQ((UINT)-1, tabs.GetTabIcon(4));
    EXPECT_TRUE(tabs.GetTabString(3).IsEmpty());
    EXPECT_EQ(nullptr, tabs.GetTab(1));
    EXPECT_EQ(nullptr, tabs.GetFolvix(-1));
    EXPECT_EQ(nullptr, tabs.GetActiveWnd());
    // Adding a tab does not activate it, so there is still no active tab to report on.
    EXPECT_EQ(-1, tabs.GetActiveTabMessage());
    CRect rect;
    EXPECT_FALSE(tabs.GetTabRect(2, rect));
    EXPECT_FALSE(tabs.SetActiveTab(1));
    EXPECT_EQ(nullptr, tabs.GetScrollBar());
    EXPECT_FALSE(tabs.SetImageList((HIMAGELIST)1));

    // Only a tab record is taken.
    CMenu notARecord;
    tabs.AddTab(&notARecord);
    tabs.AddTab((CObject*)nullptr);
    EXPECT_EQ(1, tabs.GetTabsNum());
    CBCGTabInfo* pTab = new CBCGTabInfo("  spaced  ", 3, window.Wnd());
    pTab->m_strKind = "MyPage";
    tabs.AddTab(pTab);
    EXPECT_EQ(2, tabs.GetTabsNum());
    // The layout shows the caption; a window not made yet keeps the trimmed text.
    EXPECT_STREQ("  spaced  ", pTab->m_strShown);
    CBCGFolvix noWindow;
    CBCGTabInfo* pLone = new CBCGTabInfo("  lone  ", (UINT)-1, nullptr);
    noWindow.AddTab(pLone);
    EXPECT_STREQ("lone", pLone->m_strShown);
    // The image number 3 given to the record is reset to -1 on adding, again for want of an image
    // list.
    EXPECT_EQ((UINT)-1, pTab->m_nImage);
    EXPECT_EQ(1, tabs.GetMyPageTab());
    tabs.RemoveAllTabs();
    EXPECT_EQ(-1, tabs.GetMyPageTab());
    EXPECT_EQ(-1, tabs.GetActiveTab());
}

TEST(TabWindow, PageStringIsCutAtACharacterBoundary)
{
    char szPage[FOLVIX_PAGE_SIZE];
    std::string strLong = "A" + std::string();
    for (int i = 0; i < 200; ++i)
        strLong += "页";
    Gf_CopyPageString(szPage, strLong.c_str());
    // The first character is one byte, so whole characters after it fill 259 bytes exactly.
    // Without it the next one would not fit, and the copy below stops at 258 instead of splitting
    // it.
    EXPECT_EQ(259u, strlen(szPage));
    Gf_CopyPageString(szPage, strLong.substr(1).c_str());
    EXPECT_EQ(258u, strlen(szPage));
    EXPECT_EQ(0, szPage[259]);
    Gf_CopyPageString(szPage, nullptr);
    EXPECT_EQ(0, szPage[0]);
}

TEST(TabWindow, DefaultSettingsChooseTheTabAndOpenItsPage)
{
    struct Case
    {
        const char* pszDefaultTab;
        const char* pszPageFile;
        int nActive;
        const char* pszPosted;
    };
    // An unknown name falls back to tab 0, and the name is matched without regard to case. A null
    // page file leaves the setting unwritten and an empty one writes it empty; both let the tab's
    // page open. A page file that is named suppresses the request.
    const Case cases[] = {
        {"unknown", "", 0, "ALPHA PAGE"},
        {"bravo page", nullptr, 1, "BRAVO PAGE"},
        {"我的页面", "", 2, "我的页面"},
        {"bravo page", "c:\\last.pag", 1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszDefaultTab);
        BarFolder folder;
        folder.Write("PageBar.txt", TAB_FILE);
        AfxWriteProfileStringToFile(folder.Ini().c_str(), "TabBar", "DefaultTab", c.pszDefaultTab);
        if (c.pszPageFile != nullptr)
            AfxWriteProfileStringToFile(folder.Ini().c_str(), "login", "PageFile", c.pszPageFile);
        BarHost host;
        ASSERT_TRUE(host.Create(folder, s_byNone));
        EXPECT_EQ(c.nActive, host.Tabs().GetActiveTab());
        auto requests = host.TakeOpenRequests();
        if (c.pszPosted == nullptr)
            EXPECT_TRUE(requests.empty());
        else
        {
            ASSERT_EQ(1u, requests.size());
            EXPECT_EQ(c.pszPosted, requests[0].first);
            // At start the number is 0 for My Page too, unlike the 1 that a click on it sends.
            EXPECT_EQ(0, requests[0].second);
        }
    }
}

TEST(TabWindow, DestroyWritesTheTabBarSettings)
{
    BarFolder folder;
    folder.Write("PageBar.txt", TAB_FILE);
    {
        BarHost host;
        ASSERT_TRUE(host.Create(folder, s_byNone));
        host.Tabs().SetActiveTab(1);
        // The settings are written while the window is destroyed, so the active tab has to be set
        // before this and the file read after it.
        host.Tabs().DestroyWindow();
        EXPECT_EQ(0, host.Tabs().GetTabsNum());
    }
    EXPECT_STREQ("BRAVO PAGE", AfxGetProfileStringFromFile(folder.Ini().c_str(), "TabBar", "DefaultTab"));
    EXPECT_STREQ("0", AfxGetProfileStringFromFile(folder.Ini().c_str(), "TabBar", "DefaultHOffset"));
    EXPECT_STREQ("0", AfxGetProfileStringFromFile(folder.Ini().c_str(), "TabBar", "DefaultHOffsetMax"));
}
} // namespace
