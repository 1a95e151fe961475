// The About box, its version list and the HTML dialog helper.
#include "AboutDlg.h"
#include "MainFrameFixture.h"

#include "AboutIds.h"
#include "Analysis.h"
#include "CreateDynamicMenu.h"
#include "EmpetyDialog.h"
#include "Launcher.h"
#include "ShellIds.h"
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Exercises the About box, the version list and the splash window it opens, with no one at the
// screen. SetUp installs a dialog hook in the fixture's recorder; when a dialog opens, the hook
// notes its template, runs the test's m_onDialog against the live window, and supplies IDOK as the
// result. A test therefore sets m_onDialog first, calls DoModal, and checks afterwards what the
// callback copied into its locals. Launches land in m_launches instead of being judged by eye, and
// TearDown puts back the two global function pointers that tests replace.
class AboutDlgTest : public MainFrameFixture
{
protected:
    CLaunchRecorder m_launches;
    // Holds a pointer to m_launches, so it is declared after it: members are destroyed in reverse
    // order, and the scope goes first even if TearDown did not run.
    std::unique_ptr<CLauncherScope> m_launchScope;
    std::function<void(CWnd*, LPCTSTR)> m_onDialog;
    std::vector<UINT> m_templates;

    void SetUp() override
    {
        MainFrameFixture::SetUp();
        m_launchScope.reset(new CLauncherScope(&m_launches));
        // The hook is a plain function pointer, so its lambda can capture nothing; the test object
        // reaches it through this context pointer instead.
        m_recorder.m_pDialogContext = this;
        m_recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext)
        {
            AboutDlgTest* pTest = static_cast<AboutDlgTest*>(pContext);
            // Recorded before the callback runs, so a dialog opened from inside the callback comes
            // later in the list. A template given by name rather than by number is stored as 0.
            pTest->m_templates.push_back(IS_INTRESOURCE(lpszTemplate) ? (UINT)(UINT_PTR)lpszTemplate : 0);
            if (pTest->m_onDialog)
                pTest->m_onDialog(pDialog, lpszTemplate);
            *pnResult = IDOK;
            return TRUE;
        };
    }
    void TearDown() override
    {
        // Both pointers are global and outlive the test object; left as they were, a later test
        // would read the made-up memory figures or another test's indicator.
        CAboutBoxDlg::s_pfnMemoryStatus = CAboutBoxDlg::SystemMemoryStatus;
        Gf_GetFormulaIndicator = NULL;
        m_launchScope.reset();
        MainFrameFixture::TearDown();
    }
    // Reads the text as ANSI bytes, at most 255 of them; a longer text is cut.
    static std::string ItemText(CWnd* pDialog, UINT nId)
    {
        char szText[256] = "";
        ::GetDlgItemTextA(pDialog->m_hWnd, (int)nId, szText, sizeof(szText));
        return szText;
    }
};

// Reports success with a total of zero, which separates "no total known" from a failed query.
BOOL NoTotalMemory(ULONGLONG& ullTotal, ULONGLONG& ullAvailable)
{
    ullTotal = 0;
    ullAvailable = 5ULL * 1024 * 1024;
    return TRUE;
}

BOOL TwoGigabytes(ULONGLONG& ullTotal, ULONGLONG& ullAvailable)
{
    ullTotal = 2048ULL * 1024 * 1024;
    // The odd 1023 bytes must vanish in the display: 1536 MB plus 1023 bytes is still expected as
    // 1536 MB.
    ullAvailable = 1536ULL * 1024 * 1024 + 1023;
    return TRUE;
}

TEST_F(AboutDlgTest, WebSiteKeyIsWrittenOnFirstOpenAndKeptAfterwards)
{
    ASSERT_STREQ("<none>", UserKey("URL", "OurWebSite"));
    {
        CAboutBoxDlg dlg;
        EXPECT_STREQ(DEFAULT_WEB_SITE, dlg.m_strWebSite);
    }
    EXPECT_STREQ(DEFAULT_WEB_SITE, UserKey("URL", "OurWebSite"));
    // A value different from the default shows that the second dialog reads the stored key and
    // does not write the default over it.
    SetUserKey("URL", "OurWebSite", "http://quotes.example.org/");
    CAboutBoxDlg dlg;
    EXPECT_STREQ("http://quotes.example.org/", dlg.m_strWebSite);
}

TEST_F(AboutDlgTest, OpeningFillsTheTextsAndTheLinkOpensThroughTheLauncher)
{
    CAboutBoxDlg::s_pfnMemoryStatus = TwoGigabytes;
    std::string strVersion, strFree, strTotal, strBlank, strExtra, strLink;
    COLORREF crLink = 0;
    bool bHand = false;
    m_onDialog = [&](CWnd* pDialog, LPCTSTR)
    {
        strVersion = ItemText(pDialog, IDC_ABOUT_VERSION);
        strFree = ItemText(pDialog, IDC_ABOUT_FREEMEM);
        strTotal = ItemText(pDialog, IDC_ABOUT_TOTALMEM);
        strBlank = ItemText(pDialog, IDC_ABOUT_BLANK);
        strExtra = ItemText(pDialog, IDC_ABOUT_EXTRA);
        strLink = ItemText(pDialog, IDC_ABOUT_WEBSITE);
        CWnd* pLink = pDialog->GetDlgItem(IDC_ABOUT_WEBSITE);
        HDC hDC = ::GetDC(pLink->m_hWnd);
        // The dialog sets the link's colour on the DC passed with this message, so the colour is
        // read back from the same DC before it is released.
        pDialog->SendMessage(WM_CTLCOLORSTATIC, (WPARAM)hDC, (LPARAM)pLink->m_hWnd);
        crLink = ::GetTextColor(hDC);
        ::ReleaseDC(pLink->m_hWnd, hDC);
        CAboutBoxDlg* pAbout = static_cast<CAboutBoxDlg*>(pDialog);
        bHand = pAbout->GetHandCursor() != NULL;
        // A click on the link.
        CRect rect;
        pLink->GetWindowRect(&rect);
        // The click goes to the dialog, not to the link control, so the link's screen rectangle
        // has to be turned into the dialog's client coordinates.
        pDialog->ScreenToClient(&rect);
        pDialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y));
        // A click elsewhere opens nothing.
        pDialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    };
    CAboutBoxDlg dlg;
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(std::string((LPCTSTR)m_pApp->GetVersionText()), strVersion);
    EXPECT_EQ("可用物理内存：1536 MB", strFree) << "in the total's unit";
    EXPECT_EQ("物理内存总量：2048 MB", strTotal);
    EXPECT_EQ(" ", strBlank);
    EXPECT_EQ("", strExtra);
    EXPECT_EQ(DEFAULT_WEB_SITE, strLink);
    EXPECT_EQ(RGB(0, 0, 255), crLink);
    EXPECT_TRUE(bHand);
    // Two clicks were sent, so a count of one also proves that the click at (1, 1) launched
    // nothing. ASSERT stops here on an empty list, before element 0 is read.
    ASSERT_EQ(1u, m_launches.m_calls.size());
    EXPECT_TRUE(m_launches.m_calls[0].m_bShellExecute);
    EXPECT_STREQ("open", m_launches.m_calls[0].m_strOperation);
    EXPECT_STREQ(DEFAULT_WEB_SITE, m_launches.m_calls[0].m_strFile);
}

TEST_F(AboutDlgTest, WithoutATotalTheMemoryLineSaysSo)
{
    CAboutBoxDlg::s_pfnMemoryStatus = NoTotalMemory;
    std::string strFree, strTotal;
    m_onDialog = [&](CWnd* pDialog, LPCTSTR)
    {
        strFree = ItemText(pDialog, IDC_ABOUT_FREEMEM);
        strTotal = ItemText(pDialog, IDC_ABOUT_TOTALMEM);
    };
    CAboutBoxDlg dlg;
    dlg.DoModal();
    EXPECT_EQ("可用物理内存：5 MB", strFree);
    CString strNoInfo;
    strNoInfo.LoadString(IDS_ABOUT_NOMEMINFO);
    EXPECT_EQ(std::string((LPCTSTR)strNoInfo), strTotal);
}

TEST_F(AboutDlgTest, HandCursorFallsBackToTheSystemsHand)
{
    HCURSOR hHand = NULL;
    m_onDialog = [&](CWnd* pDialog, LPCTSTR) { hHand = static_cast<CAboutBoxDlg*>(pDialog)->GetHandCursor(); };
    CAboutBoxDlg dlg;
    dlg.DoModal();
    char szWindows[MAX_PATH] = "";
    ::GetWindowsDirectoryA(szWindows, MAX_PATH);
    // Loaded as data only: no code in it runs, and only its resources are looked up.
    HMODULE hHelp =
        ::LoadLibraryExA((std::string(szWindows) + "\\winhlp32.exe").c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    bool bHelpHasHand = hHelp != NULL && ::FindResourceA(hHelp, MAKEINTRESOURCEA(106), (LPCSTR)RT_GROUP_CURSOR);
    if (hHelp != NULL)
        ::FreeLibrary(hHelp);
    // The expected cursor depends on the machine. Without the resource it must be the system hand;
    // with it, the handle can't be predicted, so only non-null is required.
    if (!bHelpHasHand)
        EXPECT_EQ(::LoadCursor(NULL, IDC_HAND), hHand);
    else
        EXPECT_NE(nullptr, hHand);
}

TEST_F(AboutDlgTest, PictureIsStretchedOverTheWholeControl)
{
    std::vector<COLORREF> pixels;
    CSize sizeControl;
    m_onDialog = [&](CWnd* pDialog, LPCTSTR)
    {
        // A hidden window is not painted, so the dialog must be shown before its pixels are read;
        // it is shown without taking the focus.
        pDialog->ShowWindow(SW_SHOWNOACTIVATE);
        pDialog->UpdateWindow();
        CWnd* pPicture = pDialog->GetDlgItem(IDC_ABOUT_PICTURE);
        pPicture->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
        CRect rect;
        pPicture->GetClientRect(&rect);
        sizeControl = rect.Size();
        CDibCanvas canvas(rect.Width(), rect.Height());
        canvas.CopyFromWindow(pPicture->m_hWnd);
        int cx = rect.Width(), cy = rect.Height();
        for (CPoint pt :
             {CPoint(cx / 4, cy / 16), CPoint(cx * 3 / 4, 1), CPoint(cx / 2, cy - 2), CPoint(cx - 2, cy - 2)})
            pixels.push_back(canvas.Pixel(pt.x, pt.y));
    };
    CAboutBoxDlg dlg;
    dlg.DoModal();
    // The 96 x 64 picture: green top-left block, blue sky at the top right, red band below.
    ASSERT_EQ(4u, pixels.size());
    // If the control were exactly 96 x 64, an unstretched picture would pass the pixel checks too.
    EXPECT_NE(CSize(96, 64), sizeControl) << "the control keeps its own size";
    EXPECT_EQ(RGB(0, 0xC0, 0), pixels[0]);
    // Only the blue part is compared, so the sky's red and green may have any value.
    EXPECT_EQ(0xFF, GetBValue(pixels[1]));
    EXPECT_EQ(RGB(0xC0, 0x20, 0x20), pixels[2]);
    EXPECT_EQ(RGB(0xC0, 0x20, 0x20), pixels[3]) << "stretched to the control's corner";
}

TEST_F(AboutDlgTest, VersionListHasFourteenRowsInOrder)
{
    std::vector<std::pair<std::string, std::string>> rows;
    std::vector<std::string> columns;
    m_onDialog = [&](CWnd* pDialog, LPCTSTR lpszTemplate)
    {
        if (lpszTemplate == MAKEINTRESOURCE(IDD_ABOUTBOX))
        {
            // Opens the version list while the About box is still up, so this callback is entered
            // a second time, with the list's template, before SendMessage returns.
            pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ABOUT_VERSIONLIST, BN_CLICKED),
                                 (LPARAM)pDialog->GetDlgItem(IDC_ABOUT_VERSIONLIST)->m_hWnd);
            return;
        }
        CVersionListDlg* pList = static_cast<CVersionListDlg*>(pDialog);
        for (int i = 0; i < pList->m_list.GetItemCount(); i++)
            rows.emplace_back((LPCTSTR)pList->m_list.GetItemText(i, 0), (LPCTSTR)pList->m_list.GetItemText(i, 1));
        HWND hHeader = (HWND)pList->m_list.SendMessage(LVM_GETHEADER);
        for (int i = 0; i < ::SendMessageA(hHeader, HDM_GETITEMCOUNT, 0, 0); i++)
        {
            LVCOLUMNA column = {};
            char szText[64] = "";
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.pszText = szText;
            column.cchTextMax = sizeof(szText);
            ::SendMessageA(pList->m_list.m_hWnd, LVM_GETCOLUMNA, i, (LPARAM)&column);
            // Joins title and width into one string, for example "版本号/90", so that one comparison
            // covers both.
            columns.push_back(std::string(szText) + "/" + std::to_string(column.cx));
        }
        EXPECT_NE(0u, pList->m_list.SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE) & LVS_EX_HEADERDRAGDROP);
    };
    CAboutBoxDlg dlg;
    dlg.DoModal();
    EXPECT_EQ((std::vector<UINT>{IDD_ABOUTBOX, IDD_VERSION_LIST}), m_templates);
    char szLanguage[MAX_PATH] = "";
    // Must run before the names table is used, since the table holds a pointer to this buffer for
    // row 12.
    m_pApp->GetLanguageLibraryName(szLanguage);
    const char* const names[] = {"Kelvora.dll", "analysis.dll", "Dravenko.dll", "Ulvestra.dll",  "Pellandro.dll",
                                 "Folvix.dll",  "Zorvanic.dll", "Hollivar.dll", "Grendavik.dll", "Portvale.dll",
                                 "proxy.dll",   szLanguage,     "Ambrosel.dll", "Fenwarra.dll"};
    ASSERT_EQ(14u, rows.size());
    for (int i = 0; i < 14; i++)
        EXPECT_EQ(names[i], rows[i].first) << "row " << i + 1;
    // No request manager, formula store, session or offline store: their rows stay, empty.
    for (int i : {0, 1, 2, 9, 10, 12})
        EXPECT_EQ("", rows[i].second) << "row " << i + 1;
    char szPellandro[32] = "";
    CCreateDynamicMenu::GetVersion(szPellandro);
    EXPECT_EQ(szPellandro, rows[4].second);
    CString strLanguage;
    strLanguage.LoadString(IDS_LANG_VERSION);
    EXPECT_EQ(std::string((LPCTSTR)strLanguage), rows[11].second);
    EXPECT_EQ((std::vector<std::string>{" 程序名称/200", "版本号/90"}), columns);
}

TEST_F(AboutDlgTest, VersionListAsksTheFormulaStoresIndicatorWhenThereIsOne)
{
    // Static storage lets the lambda below name the object without capturing it, which it must not
    // do if it is to convert to a function pointer.
    static CAnalysis s_indicator;
    Gf_GetFormulaIndicator = []() { return &s_indicator; };
    std::string strRow2;
    m_onDialog = [&](CWnd* pDialog, LPCTSTR lpszTemplate)
    {
        // Indices count from zero: this is the version column of the second row, analysis.dll,
        // which stays empty when no indicator is set.
        if (lpszTemplate == MAKEINTRESOURCE(IDD_VERSION_LIST))
            strRow2 = (LPCTSTR) static_cast<CVersionListDlg*>(pDialog)->m_list.GetItemText(1, 1);
    };
    CVersionListDlg dlg;
    dlg.DoModal();
    char szExpected[32] = "";
    s_indicator.GetVersion(szExpected);
    // Without this, an empty version on both sides would pass as a match.
    EXPECT_STRNE("", szExpected);
    EXPECT_EQ(szExpected, strRow2);
}

TEST_F(AboutDlgTest, DoubleClickOnThePictureShowsTheSplashWindow)
{
    bool bSplash = false;
    m_onDialog = [&](CWnd* pDialog, LPCTSTR lpszTemplate)
    {
        if (lpszTemplate == MAKEINTRESOURCE(IDD_ABOUTBOX))
            pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ABOUT_PICTURE, BN_DOUBLECLICKED),
                                 (LPARAM)pDialog->GetDlgItem(IDC_ABOUT_PICTURE)->m_hWnd);
        else
        {
            // A dynamic_cast checks the real class of the second dialog; a static_cast would
            // accept any dialog.
            bSplash = dynamic_cast<CEmpetydialog*>(pDialog) != nullptr;
        }
    };
    CAboutBoxDlg dlg;
    dlg.DoModal();
    EXPECT_EQ(2u, m_recorder.m_dialogs.size());
    EXPECT_TRUE(bSplash);
}

TEST(HtmlDialogBox, WithoutTheHtmlLibraryDoModalGivesMinusOne)
{
    CHtmlDialogBox box("http://www.example.com/page.htm", FALSE, NULL);
    box.SetSize(300, 200);
    EXPECT_STREQ("dialogWidth: 300; dialogHeight: 200", box.GetOptions());
    // The new string replaces the size options instead of being appended to them.
    box.SetOptions("resizable: yes");
    EXPECT_STREQ("resizable: yes", box.GetOptions());
    EXPECT_EQ(-1, box.DoModal());
}
} // namespace
