// The information windows without a server: the server documents' path terms
// and tree, the HTML control with a recording browser and with the real one
// (which Wine cannot give: no document engine), the web notice dialog's
// fallback, the goods code check, and the company background's files,
// request, replies and page text.
#include "InfoWindowTestSupport.h"

#include "BackInfo.h"
#include "HtmlCtrl.h"
#include "InfoWindowIds.h"
#include "NoteLoginDlg.h"
#include "ServerInfoDlg.h"

#include "GuardPage.h"
#include "LanguageScope.h"
#include "Launcher.h"
#include "ModalAnswerer.h"
#include "Mutation.h"
#include "WholeFile.h"

#include <mshtmdid.h>

#include <functional>

using namespace infowintest;

namespace
{
// ---- Server documents ---------------------------------------------------------------------

struct PathCase
{
    // Path as it stands in the server's list: a leading backslash, then the folders, then the
    // document.
    const char* path;
    // The count of folders before the document, or -1 when there are none; a document directly
    // under the root gives -1, not 0.
    int depth;
    // Path up to and including folder 0 or 1; NULL means that GetFolderPath must return FALSE for
    // that index.
    const char* folder0;
    const char* folder1;
    // The folder's own name without its path; NULL means that GetFolderName must refuse the index.
    const char* name0;
    const char* name1;
};

// Checks the three static path helpers against each other without a window. For \A\B\c.txt the
// depth is 2, index 1 gives the path \A\B and the name B.
TEST(ServerInfoPathTest, PathTerms)
{
    // The doubled backslash in \A\\b.txt still counts as a folder: the depth is 2 and folder 1 has
    // the path "\A\", but its empty name is refused. The tree relies on that refusal to skip such
    // paths.
    const PathCase cases[] = {
        {"\\A\\B\\c.txt", 2, "\\A", "\\A\\B", "A", "B"},
        {"\\c.txt", -1, NULL, NULL, NULL, NULL},
        {"", -1, NULL, NULL, NULL, NULL},
        {"\\A\\\\b.txt", 2, "\\A", "\\A\\", "A", NULL},
        {"\\Long name\\x.txt", 1, "\\Long name", NULL, "Long name", NULL},
    };
    for (const PathCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.depth, CServerInfoDlg::GetPathDepth(c.path));
        const char* folders[] = {c.folder0, c.folder1};
        const char* names[] = {c.name0, c.name1};
        for (int k = 0; k < 2; ++k)
        {
            CString strFolder, strName;
            // The expected pointer doubles as the expected return value, so the text is compared
            // only when a call should succeed.
            EXPECT_EQ(folders[k] != NULL, CServerInfoDlg::GetFolderPath(c.path, k, strFolder) != FALSE) << k;
            if (folders[k] != NULL)
            {
                EXPECT_STREQ(folders[k], strFolder);
            }
            EXPECT_EQ(names[k] != NULL, CServerInfoDlg::GetFolderName(c.path, k, strName) != FALSE) << k;
            if (names[k] != NULL)
            {
                EXPECT_STREQ(names[k], strName);
            }
        }
        // Index 2 lies past the deepest path in the table and -1 lies before the first folder;
        // both must be refused rather than read outside the path.
        CString strNone;
        EXPECT_FALSE(CServerInfoDlg::GetFolderPath(c.path, 2, strNone));
        EXPECT_FALSE(CServerInfoDlg::GetFolderName(c.path, -1, strNone));
    }
}

// The tree's items as "text/image" lines, indented by level.
void Walk(CTreeCtrl& tree, HTREEITEM hParent, int nLevel, std::vector<std::string>& lines)
{
    // Pre-order: an item's line comes first, then its whole subtree, then the next sibling, so the
    // order of the lines also proves the order of siblings.
    for (HTREEITEM h = tree.GetChildItem(hParent); h != NULL; h = tree.GetNextSiblingItem(h))
    {
        // The -1 start values would show up in the line if the tree gave no image.
        int nImage = -1, nSelected = -1;
        tree.GetItemImage(h, nImage, nSelected);
        // The normal and the selected image follow each other without a separator: "A/00" is item
        // A with image 0 for both, and "x.txt/11" has image 1 for both.
        lines.push_back(std::string(nLevel * 2, ' ') + (LPCTSTR)tree.GetItemText(h) + "/" + std::to_string(nImage) +
                        std::to_string(nSelected));
        Walk(tree, h, nLevel + 1, lines);
    }
}

// Runs the real window on a list given as text. The tests reach the dialog through the global
// g_pServerInfoDlg, which CreateAndShow is expected to set, so TreeOf has to come before
// NodeItemText or any direct use of the global.
class ServerInfoTreeTest : public ::testing::Test
{
protected:
    // Declared before the window so that it is set up first and taken down last, as members are
    // destroyed in reverse order.
    testsupport::LanguageScope m_language;
    CServerInfoWindow m_window;

    // Hands the semicolon-separated list to the window, shows it and returns the tree as lines for
    // comparison. Without a dialog it records a failure and returns no lines.
    std::vector<std::string> TreeOf(const char* pszList)
    {
        m_window.SetServerText(pszList);
        m_window.CreateAndShow(NULL);
        std::vector<std::string> lines;
        if (g_pServerInfoDlg == NULL || g_pServerInfoDlg->m_treeCtrl.GetSafeHwnd() == NULL)
        {
            // ADD_FAILURE is used because gtest's ASSERT macros return without a value and so do
            // not compile in a function that returns a vector.
            ADD_FAILURE() << "no dialog";
            return lines;
        }
        Walk(g_pServerInfoDlg->m_treeCtrl, TVI_ROOT, 0, lines);
        return lines;
    }
    // Follows the dialog's map from folder path to node and on to the tree item, which proves that
    // the map and the tree agree. The dialog must exist.
    std::string NodeItemText(const char* pszFolderPath)
    {
        void* pNode = NULL;
        if (!g_pServerInfoDlg->m_mapNodes.Lookup(pszFolderPath, pNode))
            return "(none)";
        return (LPCTSTR)g_pServerInfoDlg->m_treeCtrl.GetItemText(static_cast<ServerDocNode*>(pNode)->m_hItem);
    }
};

// Folder A is named by three paths but appears once, its subfolder comes before its documents, and
// w.txt comes before x.txt although it was listed later.
TEST_F(ServerInfoTreeTest, FoldersOnceDocumentsSorted)
{
    ASSERT_TRUE(m_language.Loaded());
    const std::vector<std::string> expected = {"A/00", "  B/00", "    y.txt/11", "  w.txt/11", "  x.txt/11",
                                               "C/00", "  z.txt/11"};
    // Two entries leave no trace in the expected lines: \x.txt has no folder, and \D\last.txt is
    // not closed by a semicolon.
    EXPECT_EQ(expected, TreeOf("\\A\\x.txt;\\A\\B\\y.txt;\\C\\z.txt;\\A\\w.txt;\\x.txt;\\D\\last.txt"));
    EXPECT_EQ("A", NodeItemText("\\A"));
    EXPECT_EQ("B", NodeItemText("\\A\\B"));
    EXPECT_EQ("C", NodeItemText("\\C"));
    // Three nodes are \A, \A\B and \C; a fourth would mean that a folder was entered twice or that
    // D was taken after all.
    EXPECT_EQ(3, g_pServerInfoDlg->m_mapNodes.GetCount());
    // Nothing remembered: the caption of the list.
    EXPECT_EQ("服务器资料", WindowText(g_pServerInfoDlg->m_hWnd));
}

// Puts two unusable paths ahead of a good one, so that the result also proves that reading goes on
// after a skipped entry.
TEST_F(ServerInfoTreeTest, PathsTooLongOrWithAnEmptyFolderAreSkipped)
{
    ASSERT_TRUE(m_language.Loaded());
    // The path is 266 characters long without its semicolon: two backslashes, 250 and 10 letters,
    // and the four of ".txt".
    const std::string strLong = "\\" + std::string(250, 'L') + "\\" + std::string(10, 'd') + ".txt;";
    const std::string strList = "\\A\\\\b.txt;" + strLong + "\\E\\e.txt;";
    EXPECT_EQ((std::vector<std::string>{"E/00", "  e.txt/11"}), TreeOf(strList.c_str()));
}

TEST_F(ServerInfoTreeTest, ClosingDeletesTheDialogAfterItsWindow)
{
    ASSERT_TRUE(m_language.Loaded());
    TreeOf("\\A\\x.txt;");
    ASSERT_TRUE(m_window.IsTextLoaded());
    // The handle is kept because closing deletes the dialog object and clears the global, after
    // which the handle can no longer be asked for.
    HWND hDlg = g_pServerInfoDlg->m_hWnd;
    ::SendMessageW(hDlg, WM_CLOSE, 0, 0);
    EXPECT_EQ(nullptr, g_pServerInfoDlg);
    EXPECT_FALSE(::IsWindow(hDlg));
    // Closing also forgets the list's text, so the window has to be given a text again before it
    // is shown anew, as TreeOf does.
    EXPECT_FALSE(m_window.IsTextLoaded());
    // Enter does not close it; a new one is made for the next list.
    TreeOf("\\B\\y.txt;");
    // Fatal on purpose, as the lines after it dereference the global.
    ASSERT_NE(nullptr, g_pServerInfoDlg);
    ::SendMessageW(g_pServerInfoDlg->m_hWnd, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(::IsWindowVisible(g_pServerInfoDlg->m_hWnd));
}

// ---- HTML control with a recording browser ------------------------------------------------

class CRecordingHtmlCtrl : public CHtmlCtrl
{
public:
    std::vector<std::string> m_commands;
    // Keeps the command instead of running it, so a test sees exactly what follows the "app:"
    // prefix.
    void OnAppCmd(LPCTSTR lpszCommand) override { m_commands.push_back(lpszCommand); }
};

// Gives each test a host dialog with a placeholder and swaps the browser for a recording one. A
// navigation runs from the control to CTestBrowser, which asks the view through
// FireBeforeNavigate2 and logs whether the view cancelled it.
class HtmlCtrlTest : public ::testing::Test
{
protected:
    testsupport::LanguageScope m_language;
    CTestBrowserFactory m_factory;
    // Must stand after m_factory, whose address it takes, and before any control is created, since
    // the browser is made during CreateFromStatic.
    CHtmlBrowserFactoryScope m_factoryScope{&m_factory};
    CDialog m_host;

    void SetUp() override
    {
        ASSERT_TRUE(m_language.Loaded());
        ASSERT_TRUE(m_host.Create(IDD_STK_INFO, NULL));
    }
    // gtest also calls this after a fatal failure in SetUp, and one test destroys the host itself,
    // hence the check for a window.
    void TearDown() override
    {
        if (m_host.GetSafeHwnd() != NULL)
            m_host.DestroyWindow();
    }
};

struct NavigationCase
{
    const char* url;
    // An empty string differs from NULL here: "App:" does send a command, one with no text.
    const char* command; // NULL: none
    bool cancelled;
};

// The prefix counts in any letter case but must be exactly "app:", so "apps:x" passes as an
// ordinary address. A program command is also cancelled as a navigation, otherwise the browser
// would try to open it as a page.
TEST_F(HtmlCtrlTest, AppLinksGoToTheProgramInsteadOfThePage)
{
    CRecordingHtmlCtrl ctrl;
    ASSERT_TRUE(ctrl.CreateFromStatic(IDC_STKINFO_HTML, &m_host));
    const NavigationCase cases[] = {
        {"app:x", "x", true},       {"APP:x", "x", true},         {"App:", "", true},
        {"apps:x", NULL, false},    {"http://x", NULL, false},
    };
    for (const NavigationCase& c : cases)
    {
        SCOPED_TRACE(c.url);
        // Commands are cleared for each case, while the cancel log keeps growing and is read from
        // its end.
        ctrl.m_commands.clear();
        ctrl.Navigate(c.url);
        ASSERT_FALSE(m_factory.m_log.m_cancelled.empty());
        EXPECT_EQ(c.cancelled, m_factory.m_log.m_cancelled.back());
        // NULL becomes an empty list and "" a list with one empty string, so "no command" and
        // "empty command" are told apart.
        EXPECT_EQ(c.command != NULL ? std::vector<std::string>{c.command} : std::vector<std::string>{},
                  ctrl.m_commands);
    }
    // The host outlives this function and ctrl does not, so the view's window is destroyed while
    // its object still exists.
    ctrl.DestroyWindow();
}

// The limits are not set on a page but given as an ambient property, which the browser asks its
// site for. The test asks in the same way and checks the bits.
TEST_F(HtmlCtrlTest, ServerPagesRunNoScriptsActiveXOrJava)
{
    CHtmlCtrl ctrl;
    ASSERT_TRUE(ctrl.CreateFromStatic(IDC_STKINFO_HTML, &m_host));
    CTestBrowser* pBrowser = static_cast<CTestBrowser*>(ctrl.GetBrowser());
    ASSERT_NE(nullptr, pBrowser);
    const DWORD dwFlags = pBrowser->DownloadControl();
    // Tested bit by bit, so that a failure names the flag that is missing; one combined mask would
    // not.
    for (DWORD dwOff : {DWORD(DLCTL_NO_SCRIPTS), DWORD(DLCTL_NO_JAVA), DWORD(DLCTL_NO_RUNACTIVEXCTLS),
                        DWORD(DLCTL_NO_DLACTIVEXCTLS)})
        EXPECT_EQ(dwOff, dwFlags & dwOff) << std::hex << dwFlags;
    // The page's pictures still show.
    EXPECT_EQ(DWORD(DLCTL_DLIMAGES), dwFlags & DLCTL_DLIMAGES);
    ctrl.DestroyWindow();

    // The framework's plain view leaves the browser its own defaults.
    CHtmlView* pPlain = new CHtmlView;
    ASSERT_TRUE(pPlain->Create(NULL, NULL, WS_CHILD, CRect(0, 0, 50, 50), &m_host, 4712, NULL));
    // DownloadControl returns 0 when the view does not answer the property, so zero here means
    // that the limits belong to CHtmlCtrl and not to its base view.
    EXPECT_EQ(0u, static_cast<CTestBrowser*>(pPlain->GetBrowser())->DownloadControl());
    // An MFC view deletes itself once its window is destroyed, so pPlain is made with new, is not
    // deleted here and must not be used after this line.
    pPlain->DestroyWindow();
}

// Each case opens a page as the program would and then follows a link as the user would. The open
// page decides what is allowed: its folder and below for a local file, the same scheme, host and
// port for a site.
TEST_F(HtmlCtrlTest, LinksStayWithThePagesOwnFilesOrSite)
{
    CRecordingHtmlCtrl ctrl;
    ASSERT_TRUE(ctrl.CreateFromStatic(IDC_STKINFO_HTML, &m_host));
    CTestBrowser* pBrowser = static_cast<CTestBrowser*>(ctrl.GetBrowser());
    ASSERT_NE(nullptr, pBrowser);
    const struct
    {
        const char* page;
        const char* link;
        bool cancelled;
    } cases[] = {
        // A page of the program's folder: files of its folder.
        {"C:\\Q\\BACKSH\\600000.htm", "file:///C:/Q/BACKSH/600000.htm", false},
        {"C:\\Q\\BACKSH\\600000.htm", "file:///C:/Q/BACKSH/600000.htm#part2", false},
        {"C:\\Q\\BACKSH\\600000.htm", "file:///c:/q/backsh/more/600001.htm", false},
        {"C:\\Q\\BACKSH\\600000.htm", "C:\\Q\\BACKSH\\600001.htm", false},
        {"C:\\Q\\BACKSH\\600000.htm", "about:blank", false},
        {"C:\\Q\\BACKSH\\600000.htm", "file:///C:/Q/BACKSH/../Data/Quovex.ini", true},
        {"C:\\Q\\BACKSH\\600000.htm", "file:///C:/Q/BACKSH/%2e%2e/Data/Quovex.ini", true},
        {"C:\\Q\\BACKSH\\600000.htm", "file:///C:/Q/BACKSHX/600000.htm", true},
        {"C:\\Q\\BACKSH\\600000.htm", "file:///C:/windows/win.ini", true},
        {"C:\\Q\\BACKSH\\600000.htm", "file://server/share/page.htm", true},
        {"C:\\Q\\BACKSH\\600000.htm", "\\\\server\\share\\page.htm", true},
        {"C:\\Q\\BACKSH\\600000.htm", "http://elsewhere.example/", true},
        {"C:\\Q\\BACKSH\\600000.htm", "javascript:alert(1)", true},
        {"C:\\Q\\BACKSH\\600000.htm", "res://ieframe.dll/x", true},
        // A page of a site: addresses of that site.
        {"http://notice.example/news/today.html", "http://notice.example/news/other.html", false},
        {"http://notice.example/news/today.html", "HTTP://Notice.Example/index.html?x=1", false},
        {"http://notice.example/news/today.html", "https://notice.example/", true},
        {"http://notice.example/news/today.html", "http://notice.example:8080/", true},
        {"http://notice.example/news/today.html", "http://notice.example@elsewhere.example/", true},
        {"http://notice.example/news/today.html", "http://notice.example.elsewhere.example/", true},
        {"http://notice.example/news/today.html", "file:///C:/windows/win.ini", true},
        {"http://notice.example/news/today.html", "mailto:someone@example.com", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.page) + " -> " + c.link);
        // Has to precede Follow, since the link is judged against this page. Going from a local
        // page to the first site page also shows that the program's own navigation is not held to
        // the page before it.
        ctrl.Navigate(c.page);
        ASSERT_FALSE(m_factory.m_log.m_cancelled.empty());
        EXPECT_FALSE(m_factory.m_log.m_cancelled.back()) << "the page the program opens";
        EXPECT_EQ(c.cancelled, pBrowser->Follow(c.link));
    }
    // Program commands still reach the program from any page.
    EXPECT_TRUE(pBrowser->Follow("APP:600000"));
    // The list was not cleared during the table, so a single entry also proves that none of the
    // links above reached the program as a command.
    EXPECT_EQ(std::vector<std::string>{"600000"}, ctrl.m_commands);
    ctrl.DestroyWindow();
}

// Follows the view's whole life: it replaces the placeholder with the same id and rectangle, loses
// its window with the host's, and stays a harmless object until its scope ends.
TEST_F(HtmlCtrlTest, ViewTakesThePlaceholdersPlaceAndOutlivesNothing)
{
    RECT rcPlaceholder;
    // The handle is taken beforehand, because afterwards the same id leads to the view.
    HWND hPlaceholder = ::GetDlgItem(m_host.m_hWnd, IDC_STKINFO_HTML);
    ::GetWindowRect(hPlaceholder, &rcPlaceholder);
    {
        // The inner scope makes ctrl end after its window is already gone, so its destructor runs
        // in that state too.
        CHtmlCtrl ctrl;
        ASSERT_TRUE(ctrl.CreateFromStatic(IDC_STKINFO_HTML, &m_host));
        EXPECT_EQ(1, m_factory.m_log.m_nCreated);
        EXPECT_FALSE(::IsWindow(hPlaceholder));
        EXPECT_EQ(ctrl.m_hWnd, ::GetDlgItem(m_host.m_hWnd, IDC_STKINFO_HTML));
        RECT rcView;
        ::GetWindowRect(ctrl.m_hWnd, &rcView);
        EXPECT_TRUE(::EqualRect(&rcPlaceholder, &rcView));
        // The style bit is the view's own; IsWindowVisible would also depend on whether the host
        // is shown.
        EXPECT_TRUE(ctrl.GetStyle() & WS_VISIBLE);
        // A click activates the plain way: the view looks for no frame.
        EXPECT_EQ(MA_ACTIVATE, ctrl.SendMessage(WM_MOUSEACTIVATE, (WPARAM)m_host.m_hWnd, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
        // The window goes with the dialog's; the browser is let go, the object stays.
        m_host.DestroyWindow();
        // One release for the one browser created; the object must not release it again later.
        EXPECT_EQ(1, m_factory.m_log.m_nReleased);
        EXPECT_EQ(nullptr, ctrl.GetSafeHwnd());
        EXPECT_EQ(nullptr, ctrl.GetBrowser());
        // Without a browser the call must do nothing, where using the cleared pointer would crash.
        ctrl.Navigate("http://after");
        EXPECT_TRUE(m_factory.m_log.m_navigations.empty());
    }
}

// No control in the dialog has this id. The count of zero shows that the placeholder is looked up
// before a browser is made, so there is none to release.
TEST_F(HtmlCtrlTest, MissingPlaceholderMakesNoView)
{
    CHtmlCtrl ctrl;
    EXPECT_FALSE(ctrl.CreateFromStatic(4711, &m_host));
    EXPECT_EQ(nullptr, ctrl.GetSafeHwnd());
    EXPECT_EQ(0, m_factory.m_log.m_nCreated);
}

// ---- The real browser under Wine: no document engine ----------------------------------------

TEST(HtmlViewRealTest, CreationFailsAndThePlaceholderStays)
{
    testsupport::LanguageScope language;
    ASSERT_TRUE(language.Loaded());
    CDialog host;
    ASSERT_TRUE(host.Create(IDD_STK_INFO, NULL));
    HWND hPlaceholder = ::GetDlgItem(host.m_hWnd, IDC_STKINFO_HTML);
    // No factory scope is set here, so the control makes its own browser, and that fails where
    // there is no document engine.
    CHtmlCtrl ctrl;
    EXPECT_FALSE(ctrl.CreateFromStatic(IDC_STKINFO_HTML, &host));
    EXPECT_EQ(nullptr, ctrl.GetSafeHwnd());
    // The same handle as before: the placeholder may go only once the view has been created. The
    // notice dialog needs this, as it then shows the address in that control.
    EXPECT_EQ(hPlaceholder, ::GetDlgItem(host.m_hWnd, IDC_STKINFO_HTML));
    EXPECT_EQ("Static", ClassOf(hPlaceholder));
    // Looks for windows of a half-created browser, which would otherwise stay behind as children
    // of the dialog.
    for (const std::string& strClass : ChildClasses(host.m_hWnd))
    {
        EXPECT_NE("Shell Embedding", strClass);
        EXPECT_NE("Shell DocObject View", strClass);
        EXPECT_NE("Internet Explorer_Server", strClass);
    }
    host.DestroyWindow();
}

// The notice dialog, run through the modal seam: what it shows and what its
// button starts, for an address.
struct NoticeCase
{
    const char* url;
    bool textShown;
    bool buttonShown;
    // Launches expected from one click on the button, whether or not the button is visible.
    size_t launches;
};

// The http and https addresses are launched; the script address and the program path are shown as
// text but must not start anything. An empty address shows neither text nor button.
TEST(NoteLoginDlgTest, WithoutAViewTheAddressIsShownAndOpenedOutside)
{
    testsupport::LanguageScope language;
    ASSERT_TRUE(language.Loaded());
    const NoticeCase cases[] = {
        {"https://notice.example/today", true, true, 1},
        {"http://notice.example/a?b=1", true, true, 1},
        {"javascript:x", true, true, 0},
        {"C:\\x.exe", true, true, 0},
        {"", false, false, 0},
    };
    for (const NoticeCase& c : cases)
    {
        SCOPED_TRACE(c.url);
        // Made anew for each case, so the launch count starts from zero.
        CLaunchRecorder launcher;
        CLauncherScope launcherScope(&launcher);
        CModalRecorder recorder;
        CModalAnswerScope answerScope(&recorder);
        struct Seen
        {
            std::string text;
            bool button = false;
            bool visible = false;
        } seen;
        recorder.m_pDialogContext = &seen;
        // Runs on the live dialog inside DoModal. The lambda captures nothing and reaches seen
        // through pContext, which is m_pDialogContext.
        recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR*, void* pContext) -> BOOL
        {
            Seen& s = *static_cast<Seen*>(pContext);
            HWND hDlg = pDialog->m_hWnd;
            // Everything is read before the clicks, because the click on OK ends the dialog.
            s.visible = ::IsWindowVisible(hDlg) != FALSE;
            s.text = ItemText(hDlg, IDC_NOTELOGIN_HTML);
            HWND hButton = ::GetDlgItem(hDlg, IDC_NOTELOGIN_OPEN_BROWSER);
            s.button = ::IsWindowVisible(hButton) != FALSE;
            ::SendMessageW(hButton, BM_CLICK, 0, 0);
            ::SendMessageW(::GetDlgItem(hDlg, IDOK), BM_CLICK, 0, 0);
            return FALSE; // OK has ended it
        };
        CNoteLoginDlg dlg;
        dlg.SetUrl(c.url);
        EXPECT_EQ(IDOK, dlg.DoModal());
        EXPECT_TRUE(seen.visible);
        EXPECT_EQ(c.buttonShown, seen.button);
        // The address may stand among other words, hence a search. An empty string is found in any
        // text, so the empty address needs the exact comparison instead.
        if (c.textShown)
            EXPECT_NE(std::string::npos, seen.text.find(c.url)) << seen.text;
        else
            EXPECT_EQ("", seen.text);
        // Fatal, because the first call is read below.
        ASSERT_EQ(c.launches, launcher.m_calls.size());
        if (c.launches == 1)
        {
            EXPECT_TRUE(launcher.m_calls[0].m_bShellExecute);
            EXPECT_STREQ(c.url, launcher.m_calls[0].m_strFile);
        }
    }
}

TEST(NoteLoginDlgTest, CancelClosesIt)
{
    testsupport::LanguageScope language;
    ASSERT_TRUE(language.Loaded());
    CModalRecorder recorder;
    CModalAnswerScope answerScope(&recorder);
    // The result is left alone and FALSE is returned, so the IDCANCEL that DoModal gives must come
    // from the button itself.
    recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR*, void*) -> BOOL
    {
        ::SendMessageW(::GetDlgItem(pDialog->m_hWnd, IDCANCEL), BM_CLICK, 0, 0);
        return FALSE;
    };
    CNoteLoginDlg dlg;
    dlg.SetUrl("https://x.example");
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
}

// With a view: the page is navigated to the address, the button stays hidden,
// and a letter typed over the page stays in the page.
TEST(NoteLoginDlgTest, WithAViewThePageShowsTheAddress)
{
    testsupport::LanguageScope language;
    ASSERT_TRUE(language.Loaded());
    // With this factory the view can be created, which is the one difference in setting from the
    // fallback test above.
    CTestBrowserFactory factory;
    CHtmlBrowserFactoryScope factoryScope(&factory);
    CModalRecorder recorder;
    CModalAnswerScope answerScope(&recorder);
    struct Seen
    {
        // Starts as true, the opposite of what is expected, so that a callback that never ran
        // cannot pass unnoticed.
        bool button = true;
        HWND focusAfterChar = NULL;
        HWND view = NULL;
    } seen;
    recorder.m_pDialogContext = &seen;
    recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext) -> BOOL
    {
        Seen& s = *static_cast<Seen*>(pContext);
        CNoteLoginDlg* pDlg = static_cast<CNoteLoginDlg*>(pDialog);
        s.button = ::IsWindowVisible(::GetDlgItem(pDlg->m_hWnd, IDC_NOTELOGIN_OPEN_BROWSER)) != FALSE;
        // Kept as a plain handle, as it is compared after the dialog has closed.
        s.view = pDlg->m_wndHtml.m_hWnd;
        ::SetFocus(s.view);
        ::PostMessageW(s.view, WM_CHAR, 'q', 1);
        // The letter is posted and pumped, not sent: a sent message skips the pre-translation
        // through which the view offers keys to the browser.
        Pump();
        // A dialog's keyboard handling can take a letter for a mnemonic and move the focus to
        // another control; unchanged focus shows that it did not.
        s.focusAfterChar = ::GetFocus();
        *pnResult = IDOK;
        // TRUE makes the result set above the answer; no button is clicked here, unlike in the
        // fallback test.
        return TRUE;
    };
    CNoteLoginDlg dlg;
    dlg.SetUrl("https://x.example/page");
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_FALSE(seen.button);
    EXPECT_EQ(std::vector<std::string>{"https://x.example/page"}, factory.m_log.m_navigations);
    EXPECT_EQ(seen.view, seen.focusAfterChar);
    // Exactly one entry: the letter was offered to the page once, not again by a parent window.
    EXPECT_EQ(std::vector<WPARAM>{'q'}, factory.m_log.m_keys);
    EXPECT_EQ(1, factory.m_log.m_nReleased);
}

// ---- Goods code check ---------------------------------------------------------------------

std::vector<CGoodsMainInfo> CheckGoods()
{
    // The last arguments are the stock flag, the exchange and, for CU0605 alone, the category
    // number. Two names begin with the same character, 浦发银行 and 浦东金桥, so the input "P" fits more
    // than one row.
    return {Goods(1, "浦发银行", "600000", 1, 12), Goods(2, "深发展A", "000001", 1, 13),
            Goods(3, "沪铜0605", "CU0605", 0, 20, 7), Goods(4, "上证指数", "1A0001", 1, 10),
            Goods(5, "浦东金桥", "600639", 1, 12),   Goods(6, "恒生银行", "0011", 1, 14),
            Goods(7, "深圳B股", "200001", 1, 11)};
}

struct CheckCase
{
    const char* text;
    // Decides what is accepted and which message is shown: CU0605 passes in mode 0 and is refused
    // in mode 2.
    BYTE mode;
    bool result;
    const char* buffer; // after the check
    const char* box;    // NULL: none
};

// The check works on the caller's buffer: initials such as "PF" are replaced by the code 600000,
// while refused input stays as typed and brings up one message box.
TEST(InfoGoodsCodeTest, CheckTable)
{
    GoodsScope goods(CheckGoods());
    ASSERT_TRUE(goods.Filled());
    const CheckCase cases[] = {
        {"600000", 1, true, "600000", NULL},
        {"PF", 1, true, "600000", NULL},
        {"P", 1, true, "600000", NULL},
        {"XQZW", 0, false, "XQZW", "无此股票或期货!"},
        {"1A0001", 1, false, "1A0001", "请选择上海、深圳、香港的股票!"},
        {"200001", 1, true, "200001", NULL},
        {"000001", 1, true, "000001", NULL},
        {"0011", 1, true, "0011", NULL},
        {"CU0605", 0, true, "CU0605", NULL},
        {"CU0605", 2, false, "CU0605", "请选择股票或期货"},
    };
    for (const CheckCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " mode " + std::to_string(c.mode));
        // A new recorder for each case, so the boxes counted below belong to this case only.
        CModalRecorder recorder;
        CModalAnswerScope scope(&recorder);
        // The bytes after the text must stay as they are.
        char szBuffer[12];
        memset(szBuffer, '#', sizeof(szBuffer));
        strcpy(szBuffer, c.text);
        // The buffer has 12 bytes but 11 are declared, which leaves the last one as a sentinel.
        // "PF" grows in place to 600000, seven bytes with its zero.
        EXPECT_EQ(c.result, Gf_CheckInfoGoodsCode(szBuffer, c.mode, 11));
        EXPECT_STREQ(c.buffer, szBuffer);
        EXPECT_EQ('#', szBuffer[11]);
        if (c.box != NULL)
        {
            ASSERT_EQ(1u, recorder.m_boxes.size());
            EXPECT_STREQ(c.box, recorder.m_boxes[0].m_strText);
        }
        else
        {
            EXPECT_TRUE(recorder.m_boxes.empty());
        }
    }
}

// ---- Company background files, request and replies ----------------------------------------

TEST(BackInfoTest, RequestBytes)
{
    char buffer[40];
    memset(buffer, 0, sizeof(buffer));
    // 20 bytes: two head bytes, seven for the code with its zero and eleven for the date with its
    // zero.
    ASSERT_EQ(20, Gf_BuildBackInfoRequest("600000", "2026-03-07", buffer, sizeof(buffer)));
    // The literal is cut into pieces because the digits after \x02 and \0 would otherwise be read
    // as part of the escapes. The length is given since the text contains zeros.
    const std::string expected("h\x02" "600000\0" "2026-03-07\0", 20);
    EXPECT_EQ(expected, std::string(buffer, 20));
    memset(buffer, 0, sizeof(buffer));
    // 18 bytes: the code field shrinks to five, but the date field keeps its eleven, so "Empty" is
    // filled up with six zeros.
    ASSERT_EQ(18, Gf_BuildBackInfoRequest("0011", "Empty", buffer, sizeof(buffer)));
    EXPECT_EQ(std::string("h\x02" "0011\0" "Empty\0\0\0\0\0\0", 18), std::string(buffer, 18));
    // A request that does not fit is not written.
    EXPECT_EQ(0, Gf_BuildBackInfoRequest("600000", "Empty", buffer, 19));
}

struct FileRow
{
    const char* code;
    BYTE exchange;
    short number;
    BYTE kind;
    // Relative to the program directory.
    const char* relative; // "" no file
    BackInfoKind result;
};

// The exchange picks the folder and the file type; exchange 10 has no files. For CU0605 the name
// is built from exchange and number, giving 20-7.htm, without the code.
TEST(BackInfoTest, FileNames)
{
    ProgramDirScope program;
    // The row with code ".." has the same exchange and number as CU0605 and would get a valid
    // name, yet it is refused: the code is checked even where it does not enter the name.
    const FileRow rows[] = {
        {"600000", 12, 0, 1, "BACKSH\\600000.txt", BACKINFO_TEXT},
        {"000001", 13, 0, 1, "BACKSZ\\000001.txt", BACKINFO_TEXT},
        {"0011", 14, 0, 1, "BACKHK\\0011.htm", BACKINFO_PAGE},
        {"200001", 11, 0, 1, "BACKSZ\\200001.htm", BACKINFO_PAGE},
        {"CU0605", 20, 7, 0, "BACKQH\\20-7.htm", BACKINFO_PAGE},
        {"1A0001", 10, 0, 1, "", BACKINFO_NONE},
        // Codes that are no plain file name make no file.
        {"..\\x", 12, 0, 1, "", BACKINFO_NONE},
        {"a/b", 13, 0, 1, "", BACKINFO_NONE},
        {"C:x", 11, 0, 1, "", BACKINFO_NONE},
        {"a*b", 14, 0, 1, "", BACKINFO_NONE},
        {"..", 20, 7, 0, "", BACKINFO_NONE},
        {"", 12, 0, 1, "", BACKINFO_NONE},
    };
    for (const FileRow& r : rows)
    {
        SCOPED_TRACE(r.code);
        CString strPath;
        EXPECT_EQ(r.result, Gf_GetBackInfoPath(r.code, r.exchange, r.number, r.kind, strPath));
        // Where there is no file the path must come back empty, so a caller cannot pick up a
        // partly built one.
        EXPECT_EQ(r.relative[0] != '\0' ? program.PathOf(r.relative) : std::string(), (LPCTSTR)strPath);
    }
}

void WriteFile(const std::string& strPath, const std::string& strData)
{
    // A failure here leaves only this helper; the calling test goes on and then fails on its own
    // expectations.
    ASSERT_TRUE(testsupport::WriteWholeFile(strPath, strData));
}

void StampFile(const std::string& strPath, int nYear, int nMonth, int nDay)
{
    // Uses the program's own writer, as it sets the file's time to the given date, which is where
    // a page's date is read from.
    ASSERT_TRUE(Gf_WriteBackInfoFile(strPath.c_str(), "x", 1, nYear, nMonth, nDay));
}

std::string TextWithLine7(const std::string& strLine7)
{
    // Six short lines come first, so the given text is the seventh, the line on which the date is
    // looked for.
    return "l1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6\r\n" + strLine7 + "\r\nl8\r\n";
}

struct DateCase
{
    const char* name;
    // Puts the case's file in place just before it is read; it does nothing for the cases without
    // a file.
    std::function<void(const ProgramDirScope&)> make;
    const char* code;
    BYTE exchange;
    BYTE kind;
    const char* date;
};

// A text file carries its date inside, a page in its file time. Whatever yields no date gives
// "Empty", the same word that the request sends in the date's place.
TEST(BackInfoTest, ReadBackInfoText)
{
    ProgramDirScope program;
    // On the seventh line the label needs something before it: with two leading spaces the result
    // is 2003-05-06, at the line's start it is "Empty". In the cut case a complete date stands
    // further down and must not be picked up, so reading stops at the line's end.
    const DateCase cases[] = {
        {"text date", [](const ProgramDirScope& p)
         { WriteFile(p.PathOf("BACKSH\\600000.txt"), TextWithLine7("  更新时间：2003年05月06日 x")); },
         "600000", 12, 1, "2003-05-06"},
        {"text date at the line's start", [](const ProgramDirScope& p)
         { WriteFile(p.PathOf("BACKSH\\600001.txt"), TextWithLine7("更新时间：2003年05月06日")); },
         "600001", 12, 1, "Empty"},
        {"text date on the 6th line", [](const ProgramDirScope& p)
         { WriteFile(p.PathOf("BACKSZ\\000001.txt"), "1\n2\n3\n4\n5\n 更新时间：2003年05月06日\n7\n"); },
         "000001", 13, 1, "Empty"},
        {"date cut by the line's end", [](const ProgramDirScope& p)
         { WriteFile(p.PathOf("BACKSZ\\000002.txt"), TextWithLine7(" 更新时间：2003年05") + "\r\n2003年05月06日"); },
         "000002", 13, 1, "Empty"},
        {"LF lines", [](const ProgramDirScope& p)
         { WriteFile(p.PathOf("BACKSZ\\000003.txt"), "1\n2\n3\n4\n5\n6\n 更新时间：2010年11月30日\n"); },
         "000003", 13, 1, "2010-11-30"},
        {"page stamp", [](const ProgramDirScope& p) { StampFile(p.PathOf("BACKHK\\0011.htm"), 2025, 12, 31); },
         "0011", 14, 1, "2025-12-31"},
        {"no file", [](const ProgramDirScope&) {}, "600009", 12, 1, "Empty"},
        {"no row", [](const ProgramDirScope&) {}, "1A0001", 10, 1, "Empty"},
    };
    // The folders are made by the first reading.
    char szDate[BACKINFO_DATE_SIZE];
    // Has to run before the table, whose cases write into these folders; the date it returns is
    // not looked at.
    Gf_GetBackInfoDate("600000", szDate, 12, 0, 1);
    for (const char* pszFolder : {"BACKSH", "BACKSZ", "BACKHK", "BACKQH"})
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(program.PathOf(pszFolder).c_str())) << pszFolder;
    for (const DateCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.make(program);
        // The filler hides no missing terminator: without a zero written by the call the
        // comparison would fail.
        memset(szDate, '#', sizeof(szDate));
        Gf_GetBackInfoDate(c.code, szDate, c.exchange, 0, c.kind);
        EXPECT_STREQ(c.date, szDate);
    }
}

// A file that cannot be replaced keeps its content and its date; one that can
// is replaced whole and stamped.
TEST(BackInfoTest, FilesAreWrittenBesideAndMovedOver)
{
    ProgramDirScope program;
    char szDate[BACKINFO_DATE_SIZE];
    Gf_GetBackInfoDate("0011", szDate, 14, 0, 1); // makes the folders
    const std::string strPath = program.PathOf("BACKHK\\0011.htm");
    // 10 is the length of "<p>old</p>" without its zero.
    ASSERT_TRUE(Gf_WriteBackInfoFile(strPath.c_str(), "<p>old</p>", 10, 2024, 1, 2));
    // The work file beside it cannot be made: a folder has its name.
    ASSERT_TRUE(::CreateDirectoryA((strPath + ".new").c_str(), NULL));
    // The failure must come before the old file is touched, so both its content and its date are
    // checked afterwards.
    EXPECT_FALSE(Gf_WriteBackInfoFile(strPath.c_str(), "<p>new</p>", 10, 2025, 6, 7));
    EXPECT_EQ("<p>old</p>", testsupport::ReadWholeFile(strPath));
    Gf_GetBackInfoDate("0011", szDate, 14, 0, 1);
    EXPECT_STREQ("2024-01-02", szDate);
    // With the obstacle gone, the same call succeeds.
    ASSERT_TRUE(::RemoveDirectoryA((strPath + ".new").c_str()));
    EXPECT_TRUE(Gf_WriteBackInfoFile(strPath.c_str(), "<p>new</p>", 10, 2025, 6, 7));
    EXPECT_EQ("<p>new</p>", testsupport::ReadWholeFile(strPath));
    Gf_GetBackInfoDate("0011", szDate, 14, 0, 1);
    EXPECT_STREQ("2025-06-07", szDate);
    CTime modified;
    Gf_GetBackInfoFileTime(modified, "0011", 14, 0, 1);
    // The stamp is midnight of the given day in the time that CTime formats, so the day does not
    // shift when it is read back.
    EXPECT_EQ("2025-06-07 00:00:00", std::string(modified.Format("%Y-%m-%d %H:%M:%S")));
    // The work file has been moved over the target, so nothing may be left under its name.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((strPath + ".new").c_str()));
}

// Builds a reply as the server sends it: a ten-byte head with kind, sub-kind and, from byte 4, the
// total length, then the payload. The defaults match the first two bytes of the request, as 'h' is
// 104.
std::string Reply(const std::string& strPayload, BYTE byKind = 104, BYTE bySub = 2)
{
    std::string strReply(10, '\0');
    strReply[0] = (char)byKind;
    strReply[1] = (char)bySub;
    // The length includes the head: a payload of 22 bytes gives 32.
    const DWORD dwTotal = DWORD(10 + strPayload.size());
    memcpy(&strReply[4], &dwTotal, 4);
    return strReply + strPayload;
}

struct ReplyCase
{
    const char* name;
    std::string reply;
    bool valid;
    const char* code;
    const char* content;
};

TEST(BackInfoTest, ReplyValidity)
{
    // The limits are tested from both sides: 19 bytes in all are too few and 20 are enough; a code
    // of 11 characters passes and one of 12 does not. "Code without end" has the required 20 bytes
    // and fails only because no zero closes the code.
    const ReplyCase cases[] = {
        {"use local", Reply(std::string("600000\0Use Local File\0", 22)), true, "600000", "Use Local File"},
        {"content up to the end", Reply(std::string("600000\0abc", 10)), true, "600000", "abc"},
        {"19 bytes", Reply(std::string("600000\0ab", 9)), false, NULL, NULL},
        {"20 bytes", Reply(std::string("600000\0abc", 10)), true, "600000", "abc"},
        {"wrong kind", Reply(std::string("600000\0Use Local File\0", 22), 103), false, NULL, NULL},
        {"wrong sub-kind", Reply(std::string("600000\0Use Local File\0", 22), 104, 3), false, NULL, NULL},
        {"zero at byte 10", Reply(std::string("\0" "600000\0Use Local\0", 18)), false, NULL, NULL},
        {"code of 11", Reply(std::string("ABCDEFGHIJK\0text\0", 18)), true, "ABCDEFGHIJK", "text"},
        {"code of 12", Reply(std::string("ABCDEFGHIJKL\0text\0", 19)), false, NULL, NULL},
        {"code without end", Reply(std::string("ABCDEFGHIJ")), false, NULL, NULL},
    };
    for (const ReplyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The reply ends right before a page that cannot be read.
        CGuardedBuffer guard(c.reply.size());
        const char* p = reinterpret_cast<const char*>(guard.Place(c.reply.data(), c.reply.size()));
        ASSERT_NE(nullptr, p);
        BackInfoReply reply;
        EXPECT_EQ(c.valid, Gf_ParseBackInfoReply(p, (unsigned long)c.reply.size(), reply) != FALSE);
        if (c.valid)
        {
            EXPECT_STREQ(c.code, reply.m_strCode);
            // Compared by pointer and length, since in "content up to the end" no zero follows the
            // content.
            EXPECT_EQ(std::string(c.content), std::string(reply.m_pContent, reply.m_nContent));
        }
    }
}

struct PageDateCase
{
    const char* content;
    bool valid;
};

// A date must be a real calendar day: 29 February passes for 2024 and not for 2023. Text after the
// tenth character is ignored, while "2026-03-0" is one character short.
TEST(BackInfoTest, PageDates)
{
    const PageDateCase cases[] = {
        {"2026-03-07<p>x", true}, {"2024-02-29", true},  {"2023-02-29", false}, {"2026-02-30", false},
        {"2026-13-01", false},    {"2026-00-10", false}, {"2026-04-31", false}, {"2026/03/07", false},
        {"2026-03-0", false},     {"", false},           {"abcd-ef-gh", false},
    };
    for (const PageDateCase& c : cases)
    {
        SCOPED_TRACE(c.content);
        int y = 0, m = 0, d = 0;
        EXPECT_EQ(c.valid, Gf_ParseBackInfoDate(c.content, (int)strlen(c.content), y, m, d) != FALSE);
    }
}

struct PageCase
{
    const char* html;
    const char* text;
};

TEST(BackInfoTest, PageAsText)
{
    // What cannot be decoded stays as typed: character zero, a lone surrogate, a number beyond
    // Unicode and an unknown name. A "<" followed by a space or digit is text, but a tag that
    // never closes swallows the rest. Neighbouring block tags give one line break, not several,
    // and a lead byte without its second byte at the end is dropped.
    const PageCase cases[] = {
        {"<html><body><b>粗</b>体</body></html>", "粗体"},
        {"a<script>var s = '<p>no</p>';</script>b", "ab"},
        {"a<STYLE type=x>p{}</STYLE>b", "ab"},
        {"x&amp;y &lt;z&gt; &quot;q&quot;", "x&y <z> \"q\""},
        {"&#65;&#x42;&#20013;", "AB中"},
        {"&#0; &#xD800; &#99999999; &bogus; & alone", "&#0; &#xD800; &#99999999; &bogus; & alone"},
        {"one<br>two<p>three</p><div>four</div><li>five<h2>six</h2><tr>seven", "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven"},
        {"a   \r\n  b\tc", "a b c"},
        {"<td>a</td><td>b</td>", "a b"},
        {"text<a href=\"x", "text"},
        {"1 < 2 and <3", "1 < 2 and <3"},
        {"a<!-- <p> -->b", "ab"},
        {"中\x81", "中"},
    };
    for (const PageCase& c : cases)
    {
        SCOPED_TRACE(c.html);
        EXPECT_STREQ(c.text, Gf_HtmlToText(c.html, (int)strlen(c.html)));
    }
}

// Feeds 3000 damaged pages to the conversion, each placed against the guard page, to prove that
// broken tags, entities and half characters do not lead it past its input.
TEST(BackInfoTest, PageTextReadsOnlyItsBytes)
{
    // Holds one of each thing the conversion treats specially, so that a mutation is likely to hit
    // such a place.
    const std::string strPage = "<html><head><script>x='&lt;'</script><style>a{}</style></head><body><h1>标题</h1>"
                                "<p>&nbsp;&#x4E2D;&amp;&#20013;<br/>行</p><div>a<b>b</b></div>&gt;<!--c--></body>";
    // The fixed seed repeats the same rounds on each run, so the round number in a failure message
    // is enough to find the case again.
    mutation::Random random(74);
    for (int nRound = 0; nRound < 3000; ++nRound)
    {
        mutation::Bytes bytes(strPage.begin(), strPage.end());
        std::string strWhat;
        mutation::MutateFile(random, bytes, strWhat);
        // About a quarter of the rounds are also cut short, which ends the page in the middle of a
        // tag or an entity. The check for empty comes first, as there is no shorter length to
        // draw.
        if (random.OneIn(4) && !bytes.empty())
            bytes.resize(random.Below((uint32_t)bytes.size()));
        // The extra byte keeps the buffer's size above zero when the page has been cut to nothing.
        CGuardedBuffer guard(bytes.size() + 1);
        const char* p = reinterpret_cast<const char*>(guard.Place(bytes.data(), bytes.size()));
        ASSERT_NE(nullptr, p) << strWhat;
        CString strText = Gf_HtmlToText(p, (int)bytes.size());
        // Bounds the growth of the text: a page of 10 bytes may give at most 22.
        EXPECT_LE(strText.GetLength(), (int)bytes.size() * 2 + 2) << "round " << nRound << " " << strWhat;
    }
}
} // namespace
