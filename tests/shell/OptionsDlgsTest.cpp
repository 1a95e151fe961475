// The options dialogs driven through the modal seam: what they show from the
// per-user settings and what OK writes back.
#include "OptionsDlgs.h"
#include "OptionsIds.h"
#include "ColorDialog.h"
#include "GraphDataMgr.h"
#include "ModalAnswerer.h"
#include "Profile.h"
#include "ResourceChain.h"
#include "TempFolder.h"
#include "TextConvert.h"
#include "WinApp.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Gives the folder of the running test program with its closing backslash, so a file name can be
// appended directly: "C:\bin\t.exe" gives "C:\bin\". With no backslash in the path, find_last_of
// gives npos, npos + 1 wraps to 0 and the result is empty.
std::string ProgramDir()
{
    char szPath[MAX_PATH] = {0};
    GetModuleFileNameA(NULL, szPath, MAX_PATH);
    std::string strPath(szPath);
    return strPath.substr(0, strPath.find_last_of('\\') + 1);
}

// Works each dialog with a function of the test; a colour dialog is answered
// with m_crChosen (IDOK) or cancelled.
struct DialogWork
{
    // Runs inside DoModal while the dialog's controls exist. It must be set before a dialog other
    // than the colour dialog opens, since calling an empty std::function throws.
    std::function<void(CDialog*)> work;
    COLORREF crChosen = RGB(1, 2, 3);
    BOOL bColorOk = TRUE;
    // Counts cancelled colour dialogs as well as accepted ones.
    int nColorDialogs = 0;
    INT_PTR nResult = IDCANCEL; // what DoModal gives: IDOK once the work pressed OK
};

BOOL AnswerDialog(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    DialogWork* pWork = static_cast<DialogWork*>(pContext);
    // A colour dialog opened by a click inside the work arrives here again, nested in the outer
    // call. It is told apart by its type, so that the outer dialog's work is not run a second time
    // for it.
    if (CColorDialog* pColor = dynamic_cast<CColorDialog*>(pDialog))
    {
        pWork->nColorDialogs++;
        // The colour is stored even when the answer is IDCANCEL, so a caller that took rgbResult
        // without looking at the result would be caught.
        pColor->m_cc.rgbResult = pWork->crChosen;
        *pnResult = pWork->bColorOk ? IDOK : IDCANCEL;
        return TRUE;
    }
    // Reset for each dialog, so that an OK pressed in an earlier one cannot carry over. The work
    // turns it into IDOK by calling Ok.
    pWork->nResult = IDCANCEL;
    pWork->work(static_cast<CDialog*>(pDialog));
    *pnResult = pWork->nResult;
    return TRUE;
}

class OptionsDlgsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        m_strIni = AfxWideToGbk((m_folder.Wide() + L"\\Quovex.ini").c_str()).c_str();
        m_pApp = new CWinApp("选项测试");
        // The profile name is a C heap string, so the old one is released with free and the new
        // one must come from _strdup.
        free(const_cast<LPTSTR>(m_pApp->m_pszProfileName));
        m_pApp->m_pszProfileName = _strdup(m_strIni);
        m_hLanguage = LoadLibraryA((ProgramDir() + "QuovexChinese.dll").c_str());
        ASSERT_NE(nullptr, m_hLanguage);
        m_hOldResource = AfxGetResourceHandle();
        // The dialog templates are looked up through this handle, so it has to point at the
        // language library before a dialog is constructed or run.
        AfxSetResourceHandle(m_hLanguage);
        m_boxes.m_pfnDialog = AnswerDialog;
        m_boxes.m_pDialogContext = &m_work;
        // The tests change this global switch; TearDown puts it back for the tests that follow.
        m_bOldAsync = g_bHisDataAsync;
    }
    void TearDown() override
    {
        g_bHisDataAsync = m_bOldAsync;
        // The old handle goes back before the library is freed, so that the resource handle does
        // not point at an unloaded module.
        AfxSetResourceHandle(m_hOldResource);
        FreeLibrary(m_hLanguage);
        WindowTest::DrainMessages();
        delete m_pApp;
    }
    void Write(const char* pszSection, const char* pszKey, const char* pszValue)
    {
        ASSERT_TRUE(AfxWriteProfileStringToFile(m_strIni, pszSection, pszKey, pszValue));
    }
    CString Read(const char* pszSection, const char* pszKey)
    {
        return AfxGetProfileStringFromFile(m_strIni, pszSection, pszKey, "<none>");
    }
    void Ok(CDialog* pDialog)
    {
        // SendMessage returns only after the dialog has handled the button, so a test can look at
        // the effects of OK directly after this call, still inside the work.
        pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        m_work.nResult = IDOK;
    }
    static void Click(CDialog* pDialog, int nID)
    {
        // Carries the button's window handle in LPARAM, as a notification from a real click does.
        // The control must exist, as its pointer is used unchecked.
        pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), LPARAM(pDialog->GetDlgItem(nID)->m_hWnd));
    }

    tempfolder::TempFolder m_folder{L"OptionsDlgsTest"};
    CString m_strIni;
    CWinApp* m_pApp = nullptr;
    HMODULE m_hLanguage = nullptr;
    HINSTANCE m_hOldResource = nullptr;
    DialogWork m_work;
    CModalRecorder m_boxes;
    // Declared after m_boxes, so it is constructed after the recorder it points to and destroyed
    // before it.
    CModalAnswerScope m_scope{&m_boxes};
    BOOL m_bOldAsync = FALSE;
};

// A template whose news-text pair is disabled.
class CTransferModeNoTextDlg : public CTransferModeDlg
{
protected:
    BOOL OnInitDialog() override
    {
        // Disabled before the base class initialises, so that its OnInitDialog already finds the
        // pair disabled, as it would with such a template.
        GetDlgItem(IDC_TRANSFER_TEXT_SYNC)->EnableWindow(FALSE);
        GetDlgItem(IDC_TRANSFER_TEXT_ASYNC)->EnableWindow(FALSE);
        return CTransferModeDlg::OnInitDialog();
    }
};
} // namespace

TEST_F(OptionsDlgsTest, TransferModesOpenFromTheSettingsAndOkWritesThem)
{
    // Graph and BkInfo are left out on purpose, to show what a missing key gives. The other values
    // cover lower case, an unknown word and upper case.
    Write("TransferModel", "Quote", "sync");
    Write("TransferModel", "NewsTitle", "other");
    Write("TransferModel", "NewsContext", "ASYNC");
    Write("login", "AutoLogin", "0");
    g_bHisDataAsync = FALSE;
    UINT nChecks[10] = {};
    // IsDlgButtonChecked gives 0, 1 or 2, so a 9 left here means that the work did not run.
    UINT nAutoOn = 9, nAutoOff = 9;
    m_work.work = [&](CDialog* pDialog)
    {
        // Relies on ten consecutive control ids in synchronous/asynchronous pairs, in the order
        // Quote, Graph, NewsTitle, NewsContext, BkInfo. For key k, index 2k is the synchronous
        // button and 2k + 1 the asynchronous one: Graph has 2 and 3.
        for (int i = 0; i < 10; i++)
            nChecks[i] = pDialog->IsDlgButtonChecked(IDC_TRANSFER_QUOTE_SYNC + i);
        nAutoOn = pDialog->IsDlgButtonChecked(IDC_AUTO_LOGIN_ON);
        nAutoOff = pDialog->IsDlgButtonChecked(IDC_AUTO_LOGIN_OFF);
        // The user picks synchronous news titles and asynchronous chart history.
        pDialog->CheckDlgButton(IDC_TRANSFER_TITLE_SYNC, BST_CHECKED);
        // CheckDlgButton changes only the button it names, so the partner has to be cleared by
        // hand. The title pair above had neither button checked and needs no clearing.
        pDialog->CheckDlgButton(IDC_TRANSFER_GRAPH_SYNC, BST_UNCHECKED);
        pDialog->CheckDlgButton(IDC_TRANSFER_GRAPH_ASYNC, BST_CHECKED);
        Ok(pDialog);
        // Switched at once, while the dialog is still there.
        EXPECT_TRUE(g_bHisDataAsync);
    };
    CTransferModeDlg dlg;
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_STREQ("Graph", dlg.m_szKeys[1]);
    // Quote: sync in lower case; Graph: missing (ASYNC); NewsTitle: neither (as the template);
    // NewsContext: ASYNC; BkInfo: missing (ASYNC).
    const UINT expected[10] = {1, 0, 0, 1, 0, 0, 0, 1, 0, 1};
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(expected[i], nChecks[i]) << IDC_TRANSFER_QUOTE_SYNC + i;
    EXPECT_EQ(0u, nAutoOn);
    EXPECT_EQ(1u, nAutoOff);
    // The stored "sync" comes back in upper case: OK writes the state of the buttons, not the text
    // it read.
    EXPECT_STREQ("SYNC", Read("TransferModel", "Quote"));
    EXPECT_STREQ("ASYNC", Read("TransferModel", "Graph"));
    EXPECT_STREQ("SYNC", Read("TransferModel", "NewsTitle"));
    EXPECT_STREQ("ASYNC", Read("TransferModel", "NewsContext"));
    // The key was missing before; OK now writes the default that the dialog showed.
    EXPECT_STREQ("ASYNC", Read("TransferModel", "BkInfo"));
    EXPECT_STREQ("0", Read("login", "AutoLogin"));

    // Back to synchronous chart history: the switch follows at once.
    m_work.work = [&](CDialog* pDialog)
    {
        pDialog->CheckDlgButton(IDC_TRANSFER_GRAPH_SYNC, BST_CHECKED);
        pDialog->CheckDlgButton(IDC_TRANSFER_GRAPH_ASYNC, BST_UNCHECKED);
        Ok(pDialog);
    };
    // Opens from what the first dialog wrote, so Graph starts as ASYNC here.
    CTransferModeDlg again;
    EXPECT_EQ(IDOK, again.DoModal());
    EXPECT_FALSE(g_bHisDataAsync);
    EXPECT_STREQ("SYNC", Read("TransferModel", "Graph"));
}

TEST_F(OptionsDlgsTest, ADisabledPairShowsSynchronousAndIsNotWritten)
{
    Write("TransferModel", "NewsContext", "ASYNC");
    UINT nSync = 9, nAsync = 9;
    m_work.work = [&](CDialog* pDialog)
    {
        nSync = pDialog->IsDlgButtonChecked(IDC_TRANSFER_TEXT_SYNC);
        nAsync = pDialog->IsDlgButtonChecked(IDC_TRANSFER_TEXT_ASYNC);
        Ok(pDialog);
    };
    CTransferModeNoTextDlg dlg;
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(1u, nSync);
    EXPECT_EQ(0u, nAsync);
    // The stored value survives although the dialog showed the synchronous button.
    EXPECT_STREQ("ASYNC", Read("TransferModel", "NewsContext"));
    // Quote was not in the file, so finding it proves that OK did write the enabled pairs.
    EXPECT_STREQ("ASYNC", Read("TransferModel", "Quote"));
}

TEST_F(OptionsDlgsTest, CancelWritesNothing)
{
    // Work that does not call Ok leaves nResult at IDCANCEL, which is how DoModal then ends.
    m_work.work = [&](CDialog*) {};
    CTransferModeDlg dlg;
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    CProxySetDlg proxy;
    EXPECT_EQ(IDCANCEL, proxy.DoModal());
    EXPECT_STREQ("<none>", Read("TransferModel", "Quote"));
    EXPECT_STREQ("<none>", Read("login", "AutoLogin"));
    EXPECT_STREQ("<none>", Read("Proxy", "Use"));
}

TEST_F(OptionsDlgsTest, ProxyUseOtherThanOneOpensClearedAndOkWritesZero)
{
    struct Case
    {
        const char* pszUse;
        UINT nChecked;
        const char* pszWritten;
    };
    const Case cases[] = {{"2", 0, "0"}, {"1", 1, "1"}, {"0", 0, "0"}};
    for (const Case& c : cases)
    {
        Write("Proxy", "Use", c.pszUse);
        // Written again for each case, because OK in the case before replaced the server.
        Write("Proxy", "ProxyServer", "10.0.0.1:8080");
        UINT nChecked = 9;
        CString strServer;
        m_work.work = [&](CDialog* pDialog)
        {
            nChecked = pDialog->IsDlgButtonChecked(IDC_PROXY_USE);
            pDialog->GetDlgItemText(IDC_PROXY_SERVER, strServer);
            // Text outside ASCII shows that the server name passes through the edit control and
            // the settings file unchanged.
            pDialog->SetDlgItemText(IDC_PROXY_SERVER, "代理.example:3128");
            Ok(pDialog);
        };
        CProxySetDlg dlg;
        EXPECT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(c.nChecked, nChecked) << c.pszUse;
        EXPECT_STREQ("10.0.0.1:8080", strServer);
        EXPECT_STREQ(c.pszWritten, Read("Proxy", "Use")) << c.pszUse;
        EXPECT_STREQ("代理.example:3128", Read("Proxy", "ProxyServer"));
    }
}

TEST_F(OptionsDlgsTest, TradingProgramPathFromTheSettingsAndTheBrowseDialog)
{
    Write("ExchangSystem", "FileName", "C:\\Trade\\old.exe");
    CString strShown;
    m_work.work = [&](CDialog* pDialog)
    {
        pDialog->GetDlgItemText(IDC_EXCHANGE_SYSTEM_PATH, strShown);
        pDialog->SetDlgItemText(IDC_EXCHANGE_SYSTEM_PATH, "D:\\交易\\Cantrel.exe");
        Ok(pDialog);
    };
    CExchangeSystemDlg dlg;
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_STREQ("C:\\Trade\\old.exe", strShown);
    // The new path is handed to the caller in this member.
    EXPECT_STREQ("D:\\交易\\Cantrel.exe", dlg.m_strFileName);
    // The frame writes it, not the dialog.
    EXPECT_STREQ("C:\\Trade\\old.exe", Read("ExchangSystem", "FileName"));
}

TEST_F(OptionsDlgsTest, TabColoursAreChosenThroughTheColourDialog)
{
    m_work.crChosen = RGB(10, 20, 30);
    m_work.work = [&](CDialog* pDialog)
    {
        // Click returns only when the nested colour dialog has been answered, so the changes to
        // m_work between the clicks apply to the next click alone.
        Click(pDialog, IDC_TAB_COLOR_TAB);
        m_work.bColorOk = FALSE;
        m_work.crChosen = RGB(99, 99, 99);
        Click(pDialog, IDC_TAB_COLOR_ACTIVE_TRIGON);
        m_work.bColorOk = TRUE;
        m_work.crChosen = RGB(40, 50, 60);
        Click(pDialog, IDC_TAB_COLOR_ACTIVE_TEXT);
        Ok(pDialog);
    };
    CTabColorDlg dlg;
    // Five different starting colours, so that a button wired to the wrong colour shows up as a
    // mismatch below.
    dlg.SetActiveTabTextColor(RGB(1, 1, 1));
    dlg.SetTabTextColor(RGB(2, 2, 2));
    dlg.SetTabColor(RGB(3, 3, 3));
    dlg.SetTrigonColor(RGB(4, 4, 4));
    dlg.SetActiveTrigonColor(RGB(5, 5, 5));
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(3, m_work.nColorDialogs);
    EXPECT_EQ(RGB(40, 50, 60), dlg.GetActiveTabTextColor());
    EXPECT_EQ(RGB(2, 2, 2), dlg.GetTabTextColor());
    EXPECT_EQ(RGB(10, 20, 30), dlg.GetTabColor());
    EXPECT_EQ(RGB(4, 4, 4), dlg.GetTrigonColor());
    EXPECT_EQ(RGB(5, 5, 5), dlg.GetActiveTrigonColor()); // cancelled
}
