// The login dialog worked through the modal seam on its real window, with the
// Simplified Chinese language library as the source of its texts.
#include "DlgLogin.h"
#include "ModalAnswerer.h"
#include "PasswordStore.h"
#include "Portvale.h"
#include "PortvaleTestSupport.h"
#include "Profile.h"
#include "WindowsTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace PortvaleWindows;
using namespace portvaletest;

namespace
{
// Unlike both the dialog's background (160, 240, 219) and the message's (254, 249, 50), so one
// sampled pixel tells which of them was painted.
const COLORREF PICTURE = RGB(200, 60, 20);

// Runs real login dialogs without a user. The modal seam hands each dialog to the recorder's
// callback, which answers the warning viewer itself and passes other dialogs to m_work, set by Run
// for the length of one DoModal. Each test gets its own program folder, and the global system file
// path points into it until TearDown.
class LoginDialogTest : public ::testing::Test
{
protected:
    ProgramFolder m_folder;
    ResourceModuleScope m_language{L"QuovexChinese.dll"};
    CModalRecorder m_recorder;
    // Holds the recorder's address, so it must stay declared after m_recorder: members are
    // destroyed in reverse order, and the scope has to end first.
    CModalAnswerScope m_answers{&m_recorder};
    std::function<BOOL(CDlgLogin&, INT_PTR*)> m_work;
    // Two strings for each viewing of the warning: its text, then its caption.
    std::vector<CString> m_warningTexts;
    CDlgLogin* m_pDialog = NULL;
    char m_szOldSysIni[260];

    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        ASSERT_NE((HINSTANCE)NULL, m_language.Get());
        m_folder.MakeDirs(L"Data");
        // Kept before the path is redirected, because g_szSysIniPath is a global shared with the
        // other tests and TearDown puts this copy back.
        std::memcpy(m_szOldSysIni, g_szSysIniPath, sizeof(m_szOldSysIni));
        std::string strSys = SysIni();
        // strncpy fills the rest of its range with zeros, so no tail of a longer earlier path
        // remains.
        std::strncpy(g_szSysIniPath, strSys.c_str(), sizeof(g_szSysIniPath) - 1);
        m_recorder.m_pDialogContext = this;
        // The callback is a plain function pointer, so the lambda cannot capture anything and gets
        // the fixture through pContext.
        m_recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext) -> BOOL
        {
            LoginDialogTest* pSelf = (LoginDialogTest*)pContext;
            // The template is an integer resource number carried in a pointer, so it is compared
            // as a pointer and never read as a string. This branch has to come before the cast
            // below, since the viewer is not a login dialog. A test that opens some other dialog
            // needs a branch of its own here.
            if (lpszTemplate == MAKEINTRESOURCE(5003))
            {
                CString strText;
                pDialog->GetDlgItemText(5021, strText);
                pSelf->m_warningTexts.push_back(strText);
                CString strCaption;
                pDialog->GetWindowText(strCaption);
                pSelf->m_warningTexts.push_back(strCaption);
                *pnResult = IDOK;
                // TRUE means the dialog has been answered with *pnResult, so no one has to close
                // it.
                return TRUE;
            }
            // Run's work returns FALSE, which leaves the result to the dialog: the buttons the
            // work clicked have set it by then.
            return pSelf->m_work ? pSelf->m_work(*(CDlgLogin*)pDialog, pnResult) : FALSE;
        };
    }
    void TearDown() override { std::memcpy(g_szSysIniPath, m_szOldSysIni, sizeof(m_szOldSysIni)); }

    std::string SysIni() const { return m_folder.Path() + "\\Data\\Quovex.ini"; }
    std::string UserIni(const char* pszUser) const
    {
        return m_folder.Path() + "\\CFG\\" + pszUser + "\\Data\\Quovex.ini";
    }
    void MakeUser(const char* pszUser)
    {
        m_folder.MakeDirs(L"CFG\\" + Wide(pszUser) + L"\\Data");
        // An unrelated entry makes the settings file exist without giving any login key a value,
        // so the login values read later come from the dialog.
        AfxWriteProfileStringToFile(UserIni(pszUser).c_str(), "other", "x", "1");
    }
    CString Read(const std::string& strFile, const char* pszSection, const char* pszKey)
    {
        // The default text tells a missing key from one that is present but empty.
        return AfxGetProfileStringFromFile(strFile.c_str(), pszSection, pszKey, "<none>");
    }

    // Types a text (GBK) into a control as WM_CHAR messages.
    static void Type(CWnd& dialog, int nId, const char* pszGbk)
    {
        HWND hEdit = ::GetDlgItem(dialog.GetSafeHwnd(), nId);
        // Control 5006 is a combo box. Its text is edited in a child window, and characters sent
        // to the combo itself would not reach it.
        if (nId == 5006)
            hEdit = ::GetWindow(hEdit, GW_CHILD);
        // Sent as wide characters, so a Chinese character arrives as one WM_CHAR and not as two
        // GBK bytes.
        for (wchar_t ch : Wide(pszGbk))
            ::SendMessageW(hEdit, WM_CHAR, ch, 0);
    }
    static void Clear(CWnd& dialog, int nId)
    {
        HWND hEdit = ::GetDlgItem(dialog.GetSafeHwnd(), nId);
        ::SendMessageW(hEdit, EM_SETSEL, 0, -1);
        ::SendMessageW(hEdit, WM_CHAR, VK_BACK, 0);
    }
    // SendMessage returns only after the click has been handled, so the caller can check its
    // effect on the next line.
    static void Click(CWnd& dialog, int nId)
    {
        ::SendMessageW(::GetDlgItem(dialog.GetSafeHwnd(), nId), BM_CLICK, 0, 0);
    }
    static CString Text(CWnd& dialog, int nId)
    {
        CString s;
        dialog.GetDlgItemText(nId, s);
        return s;
    }

    // Runs a fresh dialog worked by work; the dialog's result.
    INT_PTR Run(std::function<void(CDlgLogin&)> work, int bAnonymous = 0)
    {
        CDlgLogin dlg;
        dlg.SetVersion(VERSION_INFO(4, 3, 7, 125));
        dlg.SetAnonymous(bAnonymous);
        // Neither 0 (collapsed) nor 1 (expanded), so a 0 seen by the work was set while the dialog
        // opened.
        dlg.m_nExpanded = -1;
        m_work = [&](CDlgLogin& d, INT_PTR*)
        {
            // The window is shown and painted before the work starts, because some tests look at
            // its visibility and its pixels.
            d.ShowWindow(SW_SHOW);
            d.UpdateWindow();
            work(d);
            return FALSE;
        };
        INT_PTR nResult = dlg.DoModal();
        // The lambda refers to this call's parameter, so it must not stay behind after Run
        // returns.
        m_work = nullptr;
        return nResult;
    }
};
} // namespace

TEST_F(LoginDialogTest, LogInSavesToSettingsAndSystemFile)
{
    MakeUser("wang");
    struct Case
    {
        const char* m_pszUser;
        int m_nButton;
        INT_PTR m_nResult;
        bool m_bOwnFile;
    };
    // Button 5008 ends the dialog with 1 and button 5013 with 5. "wang" has a settings file of his
    // own; "newcomer" has none, so his settings go to the system file.
    const Case cases[] = {{"wang", 5008, 1, true}, {"wang", 5013, 5, true}, {"newcomer", 5008, 1, false}};
    for (const Case& c : cases)
    {
        ::DeleteFileA(SysIni().c_str());
        ::DeleteFileA("quovex.bin");
        // The system file and quovex.bin are deleted before each run, so the values read
        // afterwards were written by this login and not by the case before.
        INT_PTR nResult = Run(
            [&](CDlgLogin& d)
            {
                Type(d, 5000, c.m_pszUser);
                Type(d, 5002, "pw1");
                Type(d, 5006, "127.0.0.1");
                Click(d, c.m_nButton);
            });
        EXPECT_EQ(c.m_nResult, nResult) << c.m_pszUser;
        std::string strSettings = c.m_bOwnFile ? UserIni(c.m_pszUser) : SysIni();
        struct Key
        {
            const char* m_pszSection;
            const char* m_pszKey;
            const char* m_pszValue;
            // True for the login keys, which go to the system file even when the user has a file
            // of his own. The proxy keys go to the settings file alone.
            bool m_bSystemToo;
        };
        const Key keys[] = {
            {"login", "UsrID20", c.m_pszUser, true},
            {"login", "Server20", "127.0.0.1", true},
            {"login", "Port", "2118", true},
            {"login", "SavePwd", "0", true},
            {"Proxy", "Use", "0", false},
            {"Proxy", "IEPort", "80", false},
        };
        for (const Key& k : keys)
        {
            EXPECT_EQ(CString(k.m_pszValue), Read(strSettings, k.m_pszSection, k.m_pszKey)) << k.m_pszKey;
            if (k.m_bSystemToo)
                EXPECT_EQ(CString(k.m_pszValue), Read(SysIni(), k.m_pszSection, k.m_pszKey)) << k.m_pszKey;
            else if (c.m_bOwnFile)
            {
                // Checked only for a user with his own file. For "newcomer" the settings file is
                // the system file, and the proxy keys belong there.
                EXPECT_EQ(CString("<none>"), Read(SysIni(), k.m_pszSection, k.m_pszKey)) << k.m_pszKey;
            }
        }
        EXPECT_FALSE(Read(strSettings, "Proxy", "ProxyServer").IsEmpty());
        CString strStored;
        EXPECT_EQ(1, Gf_ReadStoredPassword(strStored)) << "the password is stored whatever the box says";
        EXPECT_EQ(CString("pw1"), strStored);
    }
    // Logging in under an unknown name must not create a folder for it.
    EXPECT_FALSE(PathExists(m_folder / L"CFG\\newcomer"));
    EXPECT_EQ(IDCANCEL, Run([&](CDlgLogin& d) { Click(d, 5044); }));
}

TEST_F(LoginDialogTest, UserNamesTrimmedLimitedAndRequired)
{
    struct Case
    {
        const char* m_pszTyped;
        const char* m_pszSaved; // NULL: refused
        const char* m_pszMessage;
    };
    // The limit is 18 bytes of GBK after trimming, not a number of characters. Nine Chinese
    // characters take 9 x 2 = 18 and pass; one more letter makes 19 and is refused, as are 19
    // plain letters. Three spaces trim to nothing and count as a missing name.
    const Case cases[] = {
        {"  zhao  ", "zhao", NULL},
        {"一二三四五六七八九", "一二三四五六七八九", NULL},
        {"一二三四五六七八九x", NULL, "输入的用户名过长，请重新输入!"},
        {"abcdefghijklmnopqrs", NULL, "输入的用户名过长，请重新输入!"},
        {"   ", NULL, "请输入用户名!"},
    };
    for (const Case& c : cases)
    {
        ::DeleteFileA(SysIni().c_str());
        // Emptied for each case, so the single box expected below belongs to this case.
        m_recorder.m_boxes.clear();
        bool bStillUp = false;
        INT_PTR nResult = Run(
            [&](CDlgLogin& d)
            {
                Type(d, 5000, c.m_pszTyped);
                Click(d, 5008);
                // Has to be read in here, while the window still exists. A refused name leaves the
                // dialog open, so the test ends it itself, and IDCANCEL shows that the button did
                // not.
                bStillUp = ::IsWindowVisible(d.GetSafeHwnd()) && c.m_pszSaved == NULL;
                if (c.m_pszSaved == NULL)
                    d.EndDialog(IDCANCEL);
            });
        if (c.m_pszSaved != NULL)
        {
            EXPECT_EQ(IDOK, nResult) << c.m_pszTyped;
            EXPECT_EQ(CString(c.m_pszSaved), Read(SysIni(), "login", "UsrID20"));
            EXPECT_TRUE(m_recorder.m_boxes.empty());
        }
        else
        {
            EXPECT_EQ(IDCANCEL, nResult) << c.m_pszTyped;
            EXPECT_TRUE(bStillUp);
            ASSERT_EQ(1u, m_recorder.m_boxes.size()) << c.m_pszTyped;
            EXPECT_EQ(CString(c.m_pszMessage), m_recorder.m_boxes[0].m_strText);
            // A refused name must not have reached the file either.
            EXPECT_EQ(CString("<none>"), Read(SysIni(), "login", "UsrID20"));
        }
    }
}

TEST_F(LoginDialogTest, SavedPasswordOpensCheckedAndTypingClearsIt)
{
    AfxWriteProfileStringToFile(SysIni().c_str(), "login", "SavePwd", "1");
    AfxWriteProfileStringToFile(SysIni().c_str(), "login", "UsrID20", "zhang");
    ASSERT_EQ(1, Gf_WriteStoredPassword("secret"));
    AfxWriteProfileStringToFile(SysIni().c_str(), "login", "SavePwd", "1");
    Run(
        [&](CDlgLogin& d)
        {
            EXPECT_EQ(1, d.m_chkSavePwd.GetCheck()) << "the initial fill triggers nothing";
            // All through this test the password edit is enabled exactly while the box is
            // unchecked.
            EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), 5002)));
            EXPECT_EQ(CString("secret"), Text(d, 5002));
            EXPECT_EQ(CString("zhang"), Text(d, 5000));
            // One character typed into the user name is enough to drop the saved password: the box
            // goes from 1 to 0 and the edit from "secret" to empty.
            Type(d, 5000, "x");
            EXPECT_EQ(0, d.m_chkSavePwd.GetCheck());
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), 5002)));
            EXPECT_EQ(CString(""), Text(d, 5002));
            // The box and the edit follow each other; a server edit unchecks but keeps the password.
            Type(d, 5002, "pw");
            Click(d, 5004);
            EXPECT_EQ(1, d.m_chkSavePwd.GetCheck());
            EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), 5002)));
            Type(d, 5006, "h");
            EXPECT_EQ(0, d.m_chkSavePwd.GetCheck());
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), 5002)));
            EXPECT_EQ(CString("pw"), Text(d, 5002));
            Click(d, 5044);
        });
}

TEST_F(LoginDialogTest, ServerListFromTheSystemFile)
{
    AfxWriteProfileStringToFile(SysIni().c_str(), "login", "Serversys2", "10.0.0.2");
    AfxWriteProfileStringToFile(SysIni().c_str(), "login", "Server1", "10.0.0.11");
    AfxWriteProfileStringToFile(SysIni().c_str(), "login", "Server3", "10.0.0.13");
    // A login saves its server under this key. Here it fills the edit, and although it equals
    // Server1 the address appears only once in the list.
    AfxWriteProfileStringToFile(SysIni().c_str(), "login", "Server20", "10.0.0.11");
    Run(
        [&](CDlgLogin& d)
        {
            std::vector<CString> items;
            for (int i = 0; i < d.m_cboServer.GetCount(); ++i)
            {
                CString s;
                d.m_cboServer.GetLBText(i, s);
                items.push_back(s);
            }
            // Missing Serversys1: an empty entry; missing Server2: none. Sorted.
            std::vector<CString> expected = {"", "10.0.0.11", "10.0.0.13", "10.0.0.2"};
            EXPECT_EQ(expected, items);
            EXPECT_EQ(CString("10.0.0.11"), Text(d, 5006));
            EXPECT_EQ(CString("4. 3. 7 Build 125"), Text(d, 5020));
            Click(d, 5044);
        });
}

TEST_F(LoginDialogTest, ProxyRowCollapsesAndExpandsBack)
{
    Run(
        [&](CDlgLogin& d)
        {
            CRect rcCollapsed;
            d.GetWindowRect(&rcCollapsed);
            EXPECT_EQ(0, d.m_nExpanded);
            EXPECT_EQ(CString(">>"), Text(d, 5033));
            // Disabled controls take no focus or input, so the collapsed row cannot be reached
            // with the keyboard. The check of 5000 below shows that the rest of the dialog stays
            // usable.
            const int proxyRow[] = {5037, 5034, 5043, 5042};
            for (int nId : proxyRow)
                EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), nId))) << nId;
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), 5000)));
            Click(d, 5033);
            EXPECT_EQ(1, d.m_nExpanded);
            EXPECT_EQ(CString("<<"), Text(d, 5033));
            CRect rcExpanded;
            d.GetWindowRect(&rcExpanded);
            EXPECT_GT(rcExpanded.Height(), rcCollapsed.Height());
            for (int nId : proxyRow)
                EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), nId))) << nId;
            // The full size is the template's size.
            ASSERT_NE(nullptr, d.m_pFullSize);
            EXPECT_EQ(d.m_pFullSize->cx, rcExpanded.Width());
            EXPECT_EQ(d.m_pFullSize->cy, rcExpanded.Height());
            // Collapses and expands a second time, so a size that drifted with each toggle would
            // show.
            Click(d, 5033);
            CRect rcAgain;
            d.GetWindowRect(&rcAgain);
            EXPECT_EQ(rcCollapsed.Size(), rcAgain.Size());
            Click(d, 5033);
            d.GetWindowRect(&rcAgain);
            EXPECT_EQ(rcExpanded.Size(), rcAgain.Size());
            Click(d, 5044);
        });
}

TEST_F(LoginDialogTest, PictureMessageColoursCaptionAndDrag)
{
    // The picture must be in the folder before the dialog opens. It is one plain colour, so two
    // samples near opposite corners show whether it covers the area, whatever its scaling.
    ASSERT_TRUE(WriteWholeFile(m_folder / L"splsh16.bmp", MakePlainPicture(50, 30, PICTURE)));
    // With a settings file for the remembered user, the picture's name is expected in that file
    // and not in the system one.
    MakeUser("zhang");
    AfxWriteProfileStringToFile(SysIni().c_str(), "login", "UsrID20", "zhang");
    Run(
        [&](CDlgLogin& d)
        {
            // The caption of a login in progress.
            EXPECT_EQ(d.GetSafeHwnd(), ::FindWindowW(NULL, L"登录服务器"));
            CRect rcArea;
            d.GetDlgItem(5039)->GetWindowRect(&rcArea);
            Capture shot(d.GetSafeHwnd(), true);
            EXPECT_EQ(PICTURE, shot.At(1, 1));
            EXPECT_EQ(PICTURE, shot.At(rcArea.Width() - 8, rcArea.Height() - 1));
            // Below the picture: the dialog's background colour.
            EXPECT_EQ(RGB(160, 240, 219), shot.At(2, rcArea.Height() + 4));
            EXPECT_EQ(CString("splsh16.bmp"), Read(UserIni("zhang"), "login", "LoginBackgroundPic"));

            // The fields are set directly, so the dialog does not know it has to repaint.
            // Invalidate marks it, and UpdateWindow paints at once, before the capture is taken.
            d.m_bShowMessage = TRUE;
            d.m_strMessage = "口令错误！";
            d.Invalidate();
            d.UpdateWindow();
            Capture message(d.GetSafeHwnd(), true);
            CRect rcClient;
            d.GetDlgItem(5039)->GetClientRect(&rcClient);
            EXPECT_EQ(RGB(254, 249, 50), message.At(2, 2));
            // The red text must lie wholly in the lower half. Only "more than none" is asked
            // there, since the number of red pixels depends on the font.
            int nHalf = rcClient.Height() / 2;
            EXPECT_EQ(0, message.Count(RGB(255, 0, 0), 0, 0, rcClient.Width(), nHalf));
            EXPECT_GT(message.Count(RGB(255, 0, 0), 0, nHalf, rcClient.Width(), rcClient.Height()), 0);

            // A press on the body asks for a caption drag.
            MSG msg;
            // Empties the queue of earlier caption presses, so the one found below comes from the
            // press that follows.
            while (::PeekMessageW(&msg, d.GetSafeHwnd(), WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE))
            {
            }
            d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
            // The request is posted, not sent, so it can be taken from the queue. Removing it also
            // keeps the default handler from starting its move loop, which would wait for the
            // mouse.
            ASSERT_TRUE(::PeekMessageW(&msg, d.GetSafeHwnd(), WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE));
            EXPECT_EQ((WPARAM)HTCAPTION, msg.wParam);
            Click(d, 5044);
        });
}

TEST_F(LoginDialogTest, UserIniPathStaysUnderCfg)
{
    CDlgLogin dlg;
    struct Case
    {
        const char* m_pszUser;
        bool m_bOwnFile;
    };
    // A name that is empty, climbs with ".." or holds a backslash, slash or colon could lead
    // outside CFG, so it gets no path. No user folder is made in this test, so the path is built
    // from the name alone and does not show that the file exists.
    const Case cases[] = {{"zhang", true},      {"张三", true}, {"..", false}, {"a\\b", false},
                          {"..\\..\\x", false}, {"c:x", false}, {"", false},   {"a/b", false}};
    for (const Case& c : cases)
    {
        dlg.m_strUser = c.m_pszUser;
        CString strPath = dlg.GetUserIniPath();
        if (c.m_bOwnFile)
            EXPECT_EQ(CString((m_folder.Path() + "\\CFG\\" + c.m_pszUser + "\\Data\\Quovex.ini").c_str()), strPath);
        else
        {
            EXPECT_TRUE(strPath.IsEmpty()) << c.m_pszUser;
            // Without a path of its own, the dialog falls back to the system file.
            EXPECT_EQ(CString(g_szSysIniPath), dlg.GetSettingsFile());
        }
    }
    dlg.SetAnonymous(1);
    // An anonymous login ignores the typed name, so even ".." leads to the fixed guest folder.
    dlg.m_strUser = "..";
    EXPECT_EQ(CString((m_folder.Path() + "\\CFG\\AnonymityGuest\\Data\\Quovex.ini").c_str()), dlg.GetUserIniPath());
}

TEST_F(LoginDialogTest, WarningViewerWithAndWithoutItsFile)
{
    Run(
        [&](CDlgLogin& d)
        {
            // Opens the warning viewer inside the login dialog. The callback from SetUp records
            // its text and caption and answers it, so the click returns.
            Click(d, 5014);
            Click(d, 5044);
        });
    ASSERT_EQ(2u, m_warningTexts.size());
    // Without the file the viewer still opens, with an empty text but with its caption.
    EXPECT_TRUE(m_warningTexts[0].IsEmpty());
    EXPECT_FALSE(m_warningTexts[1].IsEmpty());
    // Cleared, so the count of two below belongs to the second viewing alone.
    m_warningTexts.clear();
    m_folder.Write(L"warning.txt", "第一行\r\nsecond\r\n");
    Run(
        [&](CDlgLogin& d)
        {
            Click(d, 5014);
            Click(d, 5044);
        });
    ASSERT_EQ(2u, m_warningTexts.size());
    // The text must arrive whole, with both line breaks and the last one kept.
    EXPECT_EQ(CString("第一行\r\nsecond\r\n"), m_warningTexts[0]);
}
