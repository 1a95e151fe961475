// The e-mail settings dialog of the alarm mails: what it shows of
// SendMail.ini, the login switch worked by keys through the dialog manager,
// and OK leaving the file alone, on each language's template.
#include "MailSetDlg.h"

#include "AlarmIds.h"
#include "LanguageScope.h"
#include "MessagePump.h"
#include "ModalAnswerer.h"
#include "Profile.h"
#include "SendMail.h"
#include "UserDirScope.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using testsupport::PumpDialog;

// A key pressed on the focused control, through the dialog manager.
void PressKey(HWND hDlg, HWND hControl, UINT vk)
{
    ::SetFocus(hControl);
    ::PostMessageW(hControl, WM_KEYDOWN, vk, 1);
    ::PostMessageW(hControl, WM_KEYUP, vk, 0xC0000001);
    // Posted keys do nothing until they are taken from the queue; pumping them here means the
    // dialog has reacted when PressKey returns.
    PumpDialog(hDlg);
}

// The buffer starts zeroed, so a missing control reads as an empty string. Text beyond 255 bytes
// is cut.
std::string ItemText(HWND hDlg, int nId)
{
    char sz[256] = {};
    ::GetDlgItemTextA(hDlg, nId, sz, sizeof(sz));
    return sz;
}

// A missing control counts as disabled.
bool Enabled(HWND hDlg, int nId)
{
    return ::IsWindowEnabled(::GetDlgItem(hDlg, nId)) != FALSE;
}

// A test first writes settings with Store, then sets m_work and calls Run. The recorder passes the
// open dialog's window to m_work, whose return value becomes the result of DoModal.
class MailSetDlgTest : public ::testing::Test
{
protected:
    testsupport::UserDirScope m_userDir{L"mailset"};
    std::string m_strIni;
    CModalRecorder m_recorder;
    std::function<INT_PTR(HWND)> m_work;

    // Returns TRUE in every case, so the real modal loop doesn't run and m_work must be set before
    // Run.
    static BOOL Work(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
    {
        *pnResult = static_cast<MailSetDlgTest*>(pContext)->m_work(pDialog->GetSafeHwnd());
        return TRUE;
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_userDir.IsValid());
        // Spelled out independently of Gf_GetSendMailFolder, which Store uses; both have to lead
        // to the same file for the checks on it to mean anything.
        m_strIni = m_userDir.PathOf("Data\\System\\SendMail.ini");
        m_recorder.m_pfnDialog = Work;
        m_recorder.m_pDialogContext = this;
    }

    // Settings as the library writes them, with the password protected.
    void Store(const char* pszUser, int nUseAuth)
    {
        CString strFolder = Gf_GetSendMailFolder();
        CSendMail mail(NULL);
        // GetBuffer lends the string's own characters as a writable pointer; ReleaseBuffer gives
        // them back to the string.
        mail.SetIniPath(strFolder.GetBuffer(0));
        strFolder.ReleaseBuffer();
        ASSERT_EQ(1, mail.SetMailInfo("smtp.example.com", pszUser != NULL ? pszUser : "", "alarm@example.com",
                                      "pw-1879", nUseAuth));
        // The call above has written an empty user. A NULL value removes the key, so the file has
        // no user entry at all, which differs from an empty one.
        if (pszUser == NULL)
            AfxWriteProfileStringToFile(m_strIni.c_str(), "Info", "User", NULL);
    }

    INT_PTR Run(CMailSetDlg& dlg)
    {
        // The recorder answers dialogs just for the length of this call.
        CModalAnswerScope scope(&m_recorder);
        return dlg.DoModal();
    }
};

TEST_F(MailSetDlgTest, ShowsTheSettingsWithTheAddressForAMissingUser)
{
    testsupport::LanguageScope language;
    ASSERT_TRUE(language.Loaded());
    Store(NULL, 0);
    m_work = [](HWND hDlg)
    {
        EXPECT_EQ("smtp.example.com", ItemText(hDlg, IDC_MAIL_SERVER));
        EXPECT_EQ("alarm@example.com", ItemText(hDlg, IDC_MAIL_ADDRESS));
        EXPECT_EQ("alarm@example.com", ItemText(hDlg, IDC_MAIL_USER));
        EXPECT_EQ("pw-1879", ItemText(hDlg, IDC_MAIL_PASSWORD));
        EXPECT_EQ((UINT)BST_UNCHECKED, ::IsDlgButtonChecked(hDlg, IDC_MAIL_NEED_LOGIN));
        // Login is stored as 0, so both fields are filled but can't be edited.
        EXPECT_FALSE(Enabled(hDlg, IDC_MAIL_USER));
        EXPECT_FALSE(Enabled(hDlg, IDC_MAIL_PASSWORD));
        return (INT_PTR)IDCANCEL;
    };
    CMailSetDlg dlg;
    EXPECT_EQ(IDCANCEL, Run(dlg));
    ASSERT_EQ(1u, m_recorder.m_dialogs.size());
    // The template name is a resource id packed in a pointer, so comparing the pointers compares
    // the ids.
    EXPECT_EQ(MAKEINTRESOURCE(IDD_MAIL_SET), m_recorder.m_dialogs[0].m_lpszTemplateName);
}

// Starts from a stored 1, so the box is checked and three presses of Space lead to off, on and off
// again. Both directions are covered, the switching off twice.
TEST_F(MailSetDlgTest, LoginSwitchEnablesUserAndPasswordExactlyWhileChecked)
{
    testsupport::LanguageScope language;
    ASSERT_TRUE(language.Loaded());
    Store("login", 1);
    m_work = [](HWND hDlg)
    {
        HWND hCheck = ::GetDlgItem(hDlg, IDC_MAIL_NEED_LOGIN);
        EXPECT_EQ("login", ItemText(hDlg, IDC_MAIL_USER));
        EXPECT_EQ((UINT)BST_CHECKED, ::IsDlgButtonChecked(hDlg, IDC_MAIL_NEED_LOGIN));
        EXPECT_TRUE(Enabled(hDlg, IDC_MAIL_USER));
        EXPECT_TRUE(Enabled(hDlg, IDC_MAIL_PASSWORD));
        for (bool bChecked : {false, true, false})
        {
            // Space toggles the focused check box the way a user would, so the dialog's own click
            // handler has to do the enabling.
            PressKey(hDlg, hCheck, VK_SPACE);
            EXPECT_EQ(bChecked ? (UINT)BST_CHECKED : (UINT)BST_UNCHECKED, ::IsDlgButtonChecked(hDlg, IDC_MAIL_NEED_LOGIN));
            EXPECT_EQ(bChecked, Enabled(hDlg, IDC_MAIL_USER));
            EXPECT_EQ(bChecked, Enabled(hDlg, IDC_MAIL_PASSWORD));
        }
        return (INT_PTR)IDCANCEL;
    };
    CMailSetDlg dlg;
    EXPECT_EQ(IDCANCEL, Run(dlg));
}

// Changes the server, the login switch and the password and leaves address and user alone. All
// five must reach the members while the file stays byte for byte the same.
TEST_F(MailSetDlgTest, OkHandsTheEditedValuesOverAndWritesNothing)
{
    testsupport::LanguageScope language;
    ASSERT_TRUE(language.Loaded());
    Store("login", 0);
    const std::string before = testsupport::ReadWholeFile(m_strIni);
    // Without this, two failed reads would compare as equal at the end.
    ASSERT_FALSE(before.empty());
    m_work = [](HWND hDlg)
    {
        ::SetDlgItemTextA(hDlg, IDC_MAIL_SERVER, "mail.example.org");
        // Must come before the password step: login is stored as 0, and a disabled password field
        // couldn't take the focus for Enter. The one press also accounts for the 1 expected in
        // m_nNeedLogin.
        PressKey(hDlg, ::GetDlgItem(hDlg, IDC_MAIL_NEED_LOGIN), VK_SPACE);
        ::SetDlgItemTextA(hDlg, IDC_MAIL_PASSWORD, "new-pass");
        // Enter on the password field is the default button.
        PressKey(hDlg, ::GetDlgItem(hDlg, IDC_MAIL_PASSWORD), VK_RETURN);
        // Fixes the result of DoModal whatever the dialog did, so it is the member checks after
        // the run that prove Enter reached OK.
        return (INT_PTR)IDOK;
    };
    CMailSetDlg dlg;
    EXPECT_EQ(IDOK, Run(dlg));
    // The members are filled by OK's data exchange only.
    EXPECT_STREQ("mail.example.org", dlg.m_strServer);
    EXPECT_STREQ("alarm@example.com", dlg.m_strAddress);
    EXPECT_STREQ("login", dlg.m_strUser);
    EXPECT_STREQ("new-pass", dlg.m_strPassword);
    EXPECT_EQ(1, dlg.m_nNeedLogin);
    EXPECT_EQ(before, testsupport::ReadWholeFile(m_strIni));
}

TEST_F(MailSetDlgTest, EveryLanguageHasTheControlsAndAPasswordStyleField)
{
    // Stored once; each pass of the loop reads the same settings.
    Store("login", 1);
    for (const char* pszLibrary : {"QuovexChinese.dll", "QuovexTaiWan.dll", "QuovexEnglish.dll"})
    {
        // Adds the library's name to any failure message of this pass.
        SCOPED_TRACE(pszLibrary);
        // Lives for one pass, so each dialog is built while its own language library is the loaded
        // one.
        testsupport::LanguageScope language(pszLibrary);
        ASSERT_TRUE(language.Loaded());
        m_work = [](HWND hDlg)
        {
            // The tests above reach the controls by id, so a template lacking one of them would
            // break the dialog in that language alone.
            for (int nId : {IDC_MAIL_SERVER, IDC_MAIL_USER, IDC_MAIL_ADDRESS, IDC_MAIL_PASSWORD, IDC_MAIL_NEED_LOGIN,
                            IDOK, IDCANCEL})
                EXPECT_NE(nullptr, ::GetDlgItem(hDlg, nId)) << nId;
            const LONG style = ::GetWindowLongW(::GetDlgItem(hDlg, IDC_MAIL_PASSWORD), GWL_STYLE);
            EXPECT_TRUE((style & ES_PASSWORD) != 0);
            // Asks the live control as well as its style: a character of 0 would mean the password
            // is shown in clear.
            EXPECT_NE(0u, (UINT)::SendDlgItemMessageW(hDlg, IDC_MAIL_PASSWORD, EM_GETPASSWORDCHAR, 0, 0));
            // The counter-check: the user name must stay readable.
            EXPECT_FALSE((::GetWindowLongW(::GetDlgItem(hDlg, IDC_MAIL_USER), GWL_STYLE) & ES_PASSWORD) != 0);
            return (INT_PTR)IDCANCEL;
        };
        CMailSetDlg dlg;
        EXPECT_EQ(IDCANCEL, Run(dlg));
    }
}
}
