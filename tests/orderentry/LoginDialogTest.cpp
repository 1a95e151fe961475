// The login dialog and the password keypad, driven as a user drives them.
#include "CantrelGlobals.h"
#include "ClientTestSupport.h"
#include "DialogScript.h"
#include "LoginDlg.h"
#include "PasswordPadDlg.h"
#include "TradeSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dialogscript;

namespace
{
// Runs the login dialog, and the password keypad nested in it, in their real modal loops and reads
// their controls while they are open. A test writes Cantrel.ini, with Site building the section of
// one site, and calls RunLogin; the script stores what it sees in local variables, which are
// mostly checked after the dialog has closed. The keypad is a second loop inside a click of that
// script, so its own script must be registered before the click. The random switch, the random
// source and the connection settings are global, so the fixture resets them between tests.
std::string Site(int n, const std::string& strName, const std::string& strExtra = std::string())
{
    return "[ServerGroup" + std::to_string(n) + "]\r\nServerName=" + strName +
           "\r\nUseServer1=1\r\nServer1IP=127.0.0.1\r\nServer1Port=" + std::to_string(7000 + n) + "\r\n" + strExtra;
}

// Gives each test its own program folder and known global state. WriteIni comes before RunLogin,
// which can be called several times in one test.
class LoginDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 0 gives the keypad its plain order, so button 1163 types 0 and 1165 types 2. The old
        // value is kept for TearDown. Fresh settings keep an account from an earlier test out of
        // the checks.
        m_nOldRandomKey = g_RandomKey;
        g_RandomKey = 0;
        g_ConnectSettings = TradeConnectSettings();
    }
    void TearDown() override
    {
        g_RandomKey = m_nOldRandomKey;
        // Takes FixedRandom out again, so a later test does not draw from a used-up sequence.
        Gf_SetPadRandomSource(nullptr);
    }
    void WriteIni(const std::string& strText)
    {
        clienttest::WriteFileBytes(m_program.File(L"Cantrel.ini"), strText);
        CString strPath;
        // The path found is not used further; the assertion stops this helper if the file just
        // written cannot be located.
        ASSERT_TRUE(Gf_LocateIniFile(strPath, "Cantrel"));
    }
    std::string Ini() const { return clienttest::ReadFileBytes(m_program.File(L"Cantrel.ini")); }
    // Runs the login dialog with a script; its result.
    INT_PTR RunLogin(const CDialogScript::Script& script, CLoginDlg* pDialog = nullptr)
    {
        // Replaces the login script of an earlier run, while scripts for other templates stay
        // registered.
        m_script.m_scripts[IDD_LOGIN_DLG] = script;
        CLoginDlg own;
        DialogTestSupport::CModalWatchdog watchdog(20000);
        // A caller passes its own dialog when it wants to read members such as m_strPassword after
        // closing. If the script leaves the dialog open, it is cancelled and the result is
        // IDCANCEL.
        const INT_PTR nResult = (pDialog != nullptr ? pDialog : &own)->DoModal();
        EXPECT_FALSE(watchdog.Fired());
        return nResult;
    }

    clienttest::ProgramFolder m_program;
    // Lives as long as the test, so boxes and opened templates add up over several RunLogin calls;
    // a test that compares them for a second run clears them first.
    CDialogScript m_script;
    int m_nOldRandomKey = 1;
};

// ServerCount and ServerSelect give the list and its selection.
TEST_F(LoginDialogTest, SiteListFollowsCountAndSelect)
{
    // ServerSelect counts from 1 and the list from 0, so "2" selects entry 1. Values outside the
    // range are pulled to the nearest end: "9" of 3 sites gives entry 2, and "0", "-4" or no key
    // gives entry 0.
    struct Case
    {
        int nCount;
        const char* pszSelect; // NULL: no key
        int nSelected;
    } cases[] = {{3, "0", 0}, {3, "1", 0}, {3, "2", 1}, {3, "3", 2}, {3, "9", 2}, {3, nullptr, 0}, {1, "-4", 0}};
    for (const Case& c : cases)
    {
        std::string strIni = "[Login]\r\nServerCount=" + std::to_string(c.nCount) + "\r\n";
        if (c.pszSelect != nullptr)
            strIni += std::string("ServerSelect=") + c.pszSelect + "\r\n";
        for (int n = 1; n <= c.nCount; n++)
            strIni += Site(n, "site" + std::to_string(n));
        WriteIni(strIni);
        // Start values that no list returns, so a script that did not run cannot pass.
        int nCount = -1, nSelected = -2;
        std::string strFirst;
        // The script just looks and does not close the dialog, hence IDCANCEL.
        EXPECT_EQ(IDCANCEL, RunLogin(
                                [&](CDialog* p)
                                {
                                    nCount = Count(p, IDC_LOGIN_SITE);
                                    nSelected = Selected(p, IDC_LOGIN_SITE);
                                    strFirst = ListText(p, IDC_LOGIN_SITE, 0);
                                }))
            << c.nCount << "/" << (c.pszSelect ? c.pszSelect : "-");
        EXPECT_EQ(c.nCount, nCount);
        EXPECT_EQ(c.nSelected, nSelected) << (c.pszSelect ? c.pszSelect : "-");
        EXPECT_EQ("site1", strFirst);
    }
}

// A count of 0 leaves the list as it was; a damaged huge count still opens,
// with the missing sites empty.
TEST_F(LoginDialogTest, CountZeroKeepsListAndHugeCountIsCappedByTheSites)
{
    WriteIni("[Login]\r\nServerCount=2\r\nServerSelect=2\r\n" + Site(1, "a") + Site(2, "b"));
    int nAfterZero = -1;
    RunLogin(
        [&](CDialog* p)
        {
            // The file changes behind the open dialog and the list is filled again. The two
            // entries must survive, so a count of 0 may not empty the list.
            Gf_WriteIniInt("Login", "ServerCount", 0);
            static_cast<CLoginDlg*>(p)->FillServerCombo();
            nAfterZero = Count(p, IDC_LOGIN_SITE);
        });
    EXPECT_EQ(2, nAfterZero);

    WriteIni("[Login]\r\nServerCount=100000\r\nServerSelect=2\r\n" + Site(1, "a") + Site(2, "b"));
    int nCount = 0;
    std::string strSecond, strThird;
    RunLogin(
        [&](CDialog* p)
        {
            nCount = Count(p, IDC_LOGIN_SITE);
            strSecond = ListText(p, IDC_LOGIN_SITE, 1);
            // Entry 2 lies one past the end of a two-entry list and is expected to read as empty
            // text.
            strThird = ListText(p, IDC_LOGIN_SITE, 2);
        });
    // A count beyond the sites the file holds makes no empty sites.
    EXPECT_EQ(2, nCount);
    EXPECT_EQ("b", strSecond);
    EXPECT_EQ("", strThird);
}

// A damaged file lost the section of site 2 (and has none for sites 4 and 5):
// the list shows the sites the file holds, no empty entries; ServerSelect
// names a site by its number, chosen and written back as such, and the
// identity password follows the site chosen.
TEST_F(LoginDialogTest, MissingSiteSectionsMakeNoEntries)
{
    // Sites 1 and 3 exist, so entry 0 is site 1 and entry 1 is site 3: an entry's position is not
    // its number less one. In these cases the entry shown is the last whose site number does not
    // exceed ServerSelect, so 2 falls back to site 1 and 5 to site 3.
    struct Case
    {
        const char* pszSelect;
        int nSelected; // the entry shown
    } const cases[] = {{"1", 0}, {"2", 0}, {"3", 1}, {"5", 1}};
    for (const Case& c : cases)
    {
        WriteIni(std::string("[Login]\r\nServerCount=5\r\nServerSelect=") + c.pszSelect + "\r\n" + Site(1, "a") +
                 Site(3, "c", "UseValidate=1\r\nValidateUsePassword=1\r\n"));
        int nCount = -1, nSelected = -2;
        std::string strFirst, strSecond;
        bool bIdentity = false, bIdentityAfter = true;
        RunLogin(
            [&](CDialog* p)
            {
                nCount = Count(p, IDC_LOGIN_SITE);
                nSelected = Selected(p, IDC_LOGIN_SITE);
                strFirst = ListText(p, IDC_LOGIN_SITE, 0);
                strSecond = ListText(p, IDC_LOGIN_SITE, 1);
                bIdentity = Enabled(p, IDC_LOGIN_IDENTITY);
                // With two entries this is the other one: 0 becomes 1 and 1 becomes 0.
                Choose(p, IDC_LOGIN_SITE, 1 - nSelected);
                bIdentityAfter = Enabled(p, IDC_LOGIN_IDENTITY);
            });
        SCOPED_TRACE(c.pszSelect);
        EXPECT_EQ(2, nCount);
        EXPECT_EQ("a", strFirst);
        EXPECT_EQ("c", strSecond);
        EXPECT_EQ(c.nSelected, nSelected);
        // Just site 3 asks for an identity password, so the state of this field tells which site's
        // settings the dialog is using, before and after the change.
        EXPECT_EQ(c.nSelected == 1, bIdentity);
        EXPECT_EQ(c.nSelected == 0, bIdentityAfter);
        // The other entry chosen: its site's number is written.
        EXPECT_NE(std::string::npos, Ini().find(c.nSelected == 0 ? "ServerSelect=3" : "ServerSelect=1"));
    }
}

// The identity password is enabled exactly with UseValidate and ValidateUsePassword.
TEST_F(LoginDialogTest, IdentityPasswordFollowsTheSite)
{
    struct Case
    {
        const char* pszUse;
        const char* pszPassword;
        bool bEnabled;
    } cases[] = {{"1", "1", true}, {"1", "0", false}, {"0", "1", false}, {"0", "0", false}};
    for (const Case& c : cases)
    {
        WriteIni("[Login]\r\nServerCount=2\r\nServerSelect=2\r\n" + Site(1, "plain") +
                 Site(2, "checked",
                      std::string("UseValidate=") + c.pszUse + "\r\nValidateUsePassword=" + c.pszPassword + "\r\n"));
        // Each flag starts as the opposite of what is expected, so a script that did not run fails
        // the check.
        bool bEdit = !c.bEnabled, bPad = !c.bEnabled, bAfterChange = true;
        RunLogin(
            [&](CDialog* p)
            {
                bEdit = Enabled(p, IDC_LOGIN_IDENTITY);
                bPad = Enabled(p, IDC_LOGIN_IDENTITY_PAD);
                // Entry 0 is the site without the two keys. The field must become disabled there
                // even when it was enabled for site 2, as in the first case.
                Choose(p, IDC_LOGIN_SITE, 0);
                bAfterChange = Enabled(p, IDC_LOGIN_IDENTITY);
            });
        EXPECT_EQ(c.bEnabled, bEdit) << c.pszUse << c.pszPassword;
        EXPECT_EQ(c.bEnabled, bPad);
        EXPECT_FALSE(bAfterChange);
        // Choosing a site writes its number at once.
        EXPECT_NE(std::string::npos, Ini().find("ServerSelect=1"));
    }
}

// The four checks in order, each in a box captioned 错误 with the error icon,
// the dialog staying open; before them only ServerSelect is written.
TEST_F(LoginDialogTest, ChecksInOrderKeepTheDialogOpen)
{
    // No ServerCount and no site section, so the list is empty and the check for a site comes
    // first.
    WriteIni("[Login]\r\nServerSelect=1\r\n");
    const std::string strEmpty = Ini();
    bool bOpen = false;
    RunLogin(
        [&](CDialog* p)
        {
            Click(p, IDOK);
            // The click is sent and the box is answered from the queue, so the check is over when
            // the click returns and the dialog's state can be read at once.
            bOpen = IsOpen(p);
        });
    ASSERT_EQ(1u, m_script.m_boxes.size());
    EXPECT_EQ(LOGIN_TEXT_NO_SITE, m_script.m_boxes[0].strText);
    EXPECT_TRUE(bOpen);
    // With no entry ServerSelect is at most the count: 0.
    EXPECT_NE(std::string::npos, Ini().find("ServerSelect=0"));

    // ServerSelect is already 2, so writing it again leaves the text the same and the whole file
    // can be compared at the end. Site 2 requires the identity password, which the last of the
    // checks needs.
    const std::string strSites = "[Login]\r\nServerCount=2\r\nServerSelect=2\r\nProxyInuse=0\r\n" + Site(1, "a") +
                                 Site(2, "b", "UseValidate=1\r\nValidateUsePassword=1\r\n");
    WriteIni(strSites);
    // Drops the box of the first dialog, which the recorder still holds.
    m_script.m_boxes.clear();
    std::vector<bool> open;
    RunLogin(
        [&](CDialog* p)
        {
            // Fills one more field between clicks, so each click gets one check further: no name,
            // then no password, then no identity password.
            Click(p, IDOK);
            open.push_back(IsOpen(p));
            Type(p, IDC_LOGIN_USER, "80001234");
            Click(p, IDOK);
            open.push_back(IsOpen(p));
            Type(p, IDC_LOGIN_PASSWORD, "888888");
            Click(p, IDOK);
            open.push_back(IsOpen(p));
        });
    const std::vector<std::string> expected = {LOGIN_TEXT_NO_USER, LOGIN_TEXT_NO_PASSWORD, LOGIN_TEXT_NO_IDENTITY};
    EXPECT_EQ(expected, m_script.BoxTexts());
    for (const auto& box : m_script.m_boxes)
    {
        EXPECT_EQ("错误", box.strCaption);
        // Compares the whole type, so an added button set or another icon fails as well.
        EXPECT_EQ((UINT)(MB_OK | MB_ICONERROR), box.nType);
    }
    EXPECT_EQ(std::vector<bool>({true, true, true}), open);
    // Nothing but ServerSelect (already 2) was written: the file is as it was.
    EXPECT_EQ(strSites, Ini());
}

// Enter in the user name moves the focus on; Enter on 确定 closes the dialog.
TEST_F(LoginDialogTest, EnterMovesTheFocusThenCloses)
{
    WriteIni("[Login]\r\nServerCount=1\r\nServerSelect=1\r\n" + Site(1, "a"));
    int nFocusAfterEnter = 0;
    bool bOpenAfterEnter = false;
    // Owned by the test, so that the typed values can be read after the dialog has closed.
    CLoginDlg dlg;
    const INT_PTR nResult = RunLogin(
        [&](CDialog* p)
        {
            Type(p, IDC_LOGIN_USER, "80001234");
            // Posted as key messages instead of sent to the control, because a dialog gives Enter
            // its meaning while it takes messages from the queue.
            Key(VK_RETURN);
            nFocusAfterEnter = FocusId(p);
            bOpenAfterEnter = IsOpen(p);
            Type(p, IDC_LOGIN_PASSWORD, "888888");
            ::SetFocus(Item(p, IDOK));
            Key(VK_RETURN);
        },
        &dlg);
    EXPECT_TRUE(bOpenAfterEnter);
    // The tick box follows the user name. Together with the open flag this shows that Enter did
    // not act as 确定 here.
    EXPECT_EQ(IDC_LOGIN_SAVENAME, nFocusAfterEnter);
    EXPECT_EQ(IDOK, nResult);
    EXPECT_EQ(CString("80001234"), dlg.m_strUserName);
    EXPECT_EQ(CString("888888"), dlg.m_strPassword);
    // SetUp emptied the settings, so the account can come from this login alone.
    EXPECT_EQ(CString("80001234"), g_ConnectSettings.m_strAccount);
}

// 记住用户名 writes the name and brings it back; unticked it clears it. The
// typed passwords never reach the file.
TEST_F(LoginDialogTest, RemembersAndForgetsTheName)
{
    WriteIni("[Login]\r\nServerCount=1\r\nServerSelect=1\r\n" +
             Site(1, "a", "UseValidate=1\r\nValidateUsePassword=1\r\n"));
    EXPECT_EQ(IDOK, RunLogin(
                        [&](CDialog* p)
                        {
                            EXPECT_FALSE(Checked(p, IDC_LOGIN_SAVENAME));
                            Type(p, IDC_LOGIN_USER, "80001234");
                            Type(p, IDC_LOGIN_PASSWORD, "731902");
                            Type(p, IDC_LOGIN_IDENTITY, "551177");
                            // A click toggles the box: here it ticks it, and in the second run
                            // below, where it opens ticked, the same click unticks it.
                            Click(p, IDC_LOGIN_SAVENAME);
                            Click(p, IDOK);
                        }));
    std::string strIni = Ini();
    EXPECT_NE(std::string::npos, strIni.find("SaveName=1"));
    EXPECT_NE(std::string::npos, strIni.find("LoginName=80001234"));
    // These numbers occur nowhere else in the file, so finding one would mean that a typed
    // password was written.
    EXPECT_EQ(std::string::npos, strIni.find("731902"));
    EXPECT_EQ(std::string::npos, strIni.find("551177"));

    std::string strUser;
    EXPECT_EQ(IDOK, RunLogin(
                        [&](CDialog* p)
                        {
                            EXPECT_TRUE(Checked(p, IDC_LOGIN_SAVENAME));
                            // Read before anything is typed, so the name comes from the file. The
                            // passwords have to be typed again, because 确定 insists on them.
                            strUser = Text(p, IDC_LOGIN_USER);
                            Type(p, IDC_LOGIN_PASSWORD, "731902");
                            Type(p, IDC_LOGIN_IDENTITY, "551177");
                            Click(p, IDC_LOGIN_SAVENAME);
                            Click(p, IDOK);
                        }));
    EXPECT_EQ("80001234", strUser);
    strIni = Ini();
    EXPECT_NE(std::string::npos, strIni.find("SaveName=0"));
    // The key stays in the file with an empty value.
    EXPECT_NE(std::string::npos, strIni.find("LoginName=\r\n"));
    EXPECT_EQ(std::string::npos, strIni.find("80001234"));
}

// An older-layout file shows its sites after the two migrations.
TEST_F(LoginDialogTest, OlderLayoutShowsItsSites)
{
    // The sites stand in [Server1] and [Server2] sections instead of the [ServerGroup1] form that
    // Site writes, and both names and the selection have to come through.
    WriteIni("[Login]\r\nServerCount=2\r\nServerSelect=2\r\n[Server1]\r\nServerName=old "
             "one\r\nServer1IP=10.0.0.1\r\n"
             "[Server2]\r\nServerName=old two\r\nServer1IP=10.0.0.2\r\n");
    std::vector<std::string> names;
    int nSelected = -1;
    RunLogin(
        [&](CDialog* p)
        {
            for (int i = 0; i < Count(p, IDC_LOGIN_SITE); i++)
                names.push_back(ListText(p, IDC_LOGIN_SITE, i));
            nSelected = Selected(p, IDC_LOGIN_SITE);
        });
    EXPECT_EQ(std::vector<std::string>({"old one", "old two"}), names);
    EXPECT_EQ(1, nSelected);
}

// ---- Keypad ---------------------------------------------------------------------------------------

std::vector<unsigned> s_sequence;
// Position in s_sequence. It stops at the end of the sequence, so a test sets it back to 0 before
// using FixedRandom.
size_t s_nNext = 0;
unsigned FixedRandom()
{
    // Gives 0 once the sequence is used up, so a surplus draw does not read past the end.
    return s_nNext < s_sequence.size() ? s_sequence[s_nNext++] : 0;
}

std::string Layout()
{
    // Joins the digits in table order, which is also the order of the buttons from 1163 on. The
    // tests call it from the keypad's script, while the table belongs to an open keypad.
    std::string strLayout;
    for (const PadKey& key : g_PadKeys)
        strLayout += key.m_szText;
    return strLayout;
}

TEST_F(LoginDialogTest, KeypadLayoutPlainAndShuffled)
{
    WriteIni("[Login]\r\nServerCount=1\r\n" + Site(1, "a"));
    std::string strPlain, strShuffled;
    m_script.m_scripts[IDD_PASSWORD_PAD] = [&](CDialog*) { strPlain = Layout(); };
    // The click returns after the keypad has closed, so strPlain is filled before the login dialog
    // ends.
    RunLogin([&](CDialog* p) { Click(p, IDC_LOGIN_PASSWORD_PAD); });
    EXPECT_EQ("0123456789", strPlain);

    // Pool removal: r = value % pool size, the r-th of what is left.
    g_RandomKey = 1;
    // Values at or above the pool size, such as 11 and 100, are there to show the remainder at
    // work.
    s_sequence = {3, 11, 0, 7, 100, 2, 1, 5, 9, 4};
    s_nNext = 0;
    Gf_SetPadRandomSource(&FixedRandom);
    m_script.m_scripts[IDD_PASSWORD_PAD] = [&](CDialog*) { strShuffled = Layout(); };
    RunLogin([&](CDialog* p) { Click(p, IDC_LOGIN_PASSWORD_PAD); });
    // pool 0-9: 3 -> 3; 11%9=2 -> 2; 0 -> 0; 7%7=0 -> 1; 100%6=4 -> 8; 2%5=2 -> 6;
    // 1%4=1 -> 5; 5%3=2 -> 9; 9%2=1 -> 7; 4%1=0 -> 4.
    EXPECT_EQ("3201865974", strShuffled);
    // The position cannot pass 10, so this shows that the whole sequence was drawn, the last digit
    // included.
    EXPECT_EQ(10u, s_nNext);

    // The system's generator gives every digit once.
    Gf_SetPadRandomSource(nullptr);
    std::string strRandom;
    m_script.m_scripts[IDD_PASSWORD_PAD] = [&](CDialog*) { strRandom = Layout(); };
    RunLogin([&](CDialog* p) { Click(p, IDC_LOGIN_PASSWORD_PAD); });
    // A random order cannot be foreseen, but sorted it must give the ten digits, which rules out a
    // repeated or a lost one.
    std::string strSorted = strRandom;
    std::sort(strSorted.begin(), strSorted.end());
    EXPECT_EQ("0123456789", strSorted);
}

// Typing: at most ten digits, backspace, 清除, 取消 empties the field, and a
// new keypad starts empty.
TEST_F(LoginDialogTest, KeypadTypesIntoTheLoginField)
{
    WriteIni("[Login]\r\nServerCount=1\r\n" + Site(1, "a"));
    struct Step
    {
        int nButton; // 1163-1172 a key, else 1173 清除, 1174 退格
        const char* pszField;
    };
    // Traced: 退格 on an empty field changes nothing; 0 and 1 give 01, 退格 leaves 0, and 2 makes 02;
    // 清除 may be pressed twice. Then 9, eight zeros and 1 make ten digits, and the following 2 is
    // ignored.
    const Step steps[] = {{1174, ""},           {1163, "0"},         {1164, "01"},       {1174, "0"},
                          {1165, "02"},         {1173, ""},          {1173, ""},         {1172, "9"},
                          {1163, "90"},         {1163, "900"},       {1163, "9000"},     {1163, "90000"},
                          {1163, "900000"},     {1163, "9000000"},   {1163, "90000000"}, {1163, "900000000"},
                          {1164, "9000000001"}, {1165, "9000000001"}};
    std::vector<std::string> fields;
    std::string strAfterCancel, strAtReopen = "x";
    m_script.m_scripts[IDD_PASSWORD_PAD] = [&](CDialog* pad)
    {
        for (const Step& step : steps)
        {
            Click(pad, step.nButton);
            // Keypad presses appear at once in the login dialog's field, so the text is read from
            // the keypad's parent.
            fields.push_back(Text(pad->GetParent() != nullptr ? pad->GetParent() : pad, IDC_LOGIN_PASSWORD));
        }
        Click(pad, IDCANCEL);
    };
    CLoginDlg dlg;
    RunLogin(
        [&](CDialog* p)
        {
            // Typed by hand before the keypad opens. The first step is 退格 and expects an empty
            // field; if 55 were kept, a 5 would remain.
            Type(p, IDC_LOGIN_PASSWORD, "55");
            Click(p, IDC_LOGIN_PASSWORD_PAD);
            strAfterCancel = Text(p, IDC_LOGIN_PASSWORD);
            Type(p, IDC_LOGIN_PASSWORD, "77");
            // Registered after the first keypad has closed, for the second opening alone. It
            // refers to p, so it can run just while this login dialog is open, and it leaves the
            // keypad to be cancelled by the script helper.
            m_script.m_scripts[IDD_PASSWORD_PAD] = [&](CDialog*) { strAtReopen = Text(p, IDC_LOGIN_PASSWORD); };
            Click(p, IDC_LOGIN_PASSWORD_PAD);
        },
        &dlg);
    // Compared first, because the loop uses the same index for both lists.
    ASSERT_EQ(sizeof(steps) / sizeof(steps[0]), fields.size());
    for (size_t i = 0; i < fields.size(); i++)
        EXPECT_EQ(steps[i].pszField, fields[i]) << "step " << i;
    EXPECT_EQ("", strAfterCancel);
    EXPECT_EQ("", strAtReopen);
}

// A key pressed twice quickly (the second press a double click) counts twice.
TEST_F(LoginDialogTest, KeypadCountsADoubleClickAsTwoPresses)
{
    WriteIni("[Login]\r\nServerCount=1\r\n" + Site(1, "a"));
    std::string strTyped;
    m_script.m_scripts[IDD_PASSWORD_PAD] = [&](CDialog* pad)
    {
        // Button 1165, the third key. The test compares the two typed characters with each other
        // and does not need to know which digit they are.
        HWND hKey = ::GetDlgItem(pad->m_hWnd, 1165);
        const LPARAM lInside = MAKELPARAM(4, 4);
        // Windows sends the second press of a quick pair as WM_LBUTTONDBLCLK in place of
        // WM_LBUTTONDOWN. A button that handled the plain press alone would type one digit here.
        for (UINT nMessage : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
            ::SendMessage(hKey, nMessage, nMessage == WM_LBUTTONUP ? 0 : MK_LBUTTON, lInside);
        strTyped = Text(pad->GetParent() != nullptr ? pad->GetParent() : pad, IDC_LOGIN_PASSWORD);
        Click(pad, IDCANCEL);
    };
    CLoginDlg dlg;
    RunLogin([&](CDialog* p) { Click(p, IDC_LOGIN_PASSWORD_PAD); }, &dlg);
    // Stops before the two characters are read if there are not exactly two.
    ASSERT_EQ(2u, strTyped.size());
    EXPECT_EQ(strTyped[0], strTyped[1]);
    EXPECT_TRUE(strTyped[0] >= '0' && strTyped[0] <= '9');
}

// Where the keypad opens and where the focus goes when it closes.
TEST_F(LoginDialogTest, KeypadPositionAndFocusAfterClosing)
{
    WriteIni("[Login]\r\nServerCount=1\r\nServerSelect=1\r\n" +
             Site(1, "a", "UseValidate=1\r\nValidateUsePassword=1\r\n"));
    // 确认 leads on to the next thing to fill in: from the password to the identity password, and
    // from there to 确定. Closing with 取消 puts the focus on the login dialog's cancel button.
    struct Case
    {
        int nPadButton;
        int nClose;
        int nFocus;
    } cases[] = {{IDC_LOGIN_PASSWORD_PAD, IDOK, IDC_LOGIN_IDENTITY},
                 {IDC_LOGIN_PASSWORD_PAD, IDCANCEL, IDCANCEL},
                 {IDC_LOGIN_IDENTITY_PAD, IDOK, IDOK},
                 {IDC_LOGIN_IDENTITY_PAD, IDCANCEL, IDCANCEL}};
    for (const Case& c : cases)
    {
        RECT login = {}, pad = {};
        int nFocus = 0;
        m_script.m_scripts[IDD_PASSWORD_PAD] = [&](CDialog* p)
        {
            ::GetWindowRect(p->m_hWnd, &pad);
            // One digit is entered before closing, so the focus is checked after real use of the
            // keypad.
            Click(p, 1163);
            Click(p, c.nClose);
        };
        RunLogin(
            [&](CDialog* p)
            {
                ::GetWindowRect(p->m_hWnd, &login);
                Click(p, c.nPadButton);
                // The click has returned, so the keypad is closed and the focus is back in the
                // login dialog.
                nFocus = FocusId(p);
            });
        // Measured from the login window's top left corner. With the login at 100, 50 the keypad
        // opens at 300, 180 for the password and at 300, 210 for the identity password.
        EXPECT_EQ(login.left + 200, pad.left);
        EXPECT_EQ(login.top + (c.nPadButton == IDC_LOGIN_PASSWORD_PAD ? 130 : 160), pad.top);
        EXPECT_EQ(c.nFocus, nFocus) << c.nPadButton << "/" << c.nClose;
    }
    // A site without the identity password: 确认 moves to 确定.
    WriteIni("[Login]\r\nServerCount=1\r\nServerSelect=1\r\n" + Site(1, "a"));
    int nFocus = 0;
    m_script.m_scripts[IDD_PASSWORD_PAD] = [&](CDialog* p) { Click(p, IDOK); };
    RunLogin(
        [&](CDialog* p)
        {
            Click(p, IDC_LOGIN_PASSWORD_PAD);
            nFocus = FocusId(p);
        });
    EXPECT_EQ(IDOK, nFocus);
}

// Each key button shows its entry's digit: its pixels are closest to that
// digit's bitmap drawn the same way.
TEST_F(LoginDialogTest, KeyButtonsShowTheirDigits)
{
    WriteIni("[Login]\r\nServerCount=1\r\n" + Site(1, "a"));
    // Shuffled on purpose: with the plain order a button that drew its own position would pass as
    // well.
    g_RandomKey = 1;
    Gf_SetPadRandomSource(nullptr);
    const int W = 40, H = 30;
    // Draws one 40 by 30 button into memory and copies its pixels. With pButton it lets the
    // control draw itself; without it, it builds the reference from a button frame and the source
    // bitmap. Both ways use the same size and format, so the pixels can be compared by index.
    auto Render =
        [&](HBITMAP hSource, int x, int y, int cx, int cy, std::vector<DWORD>& pixels, CPadButton* pButton, UINT nID)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = W;
        // A negative height puts the top row first in memory.
        info.bmiHeader.biHeight = -H;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* pBits = nullptr;
        HDC hDC = CreateCompatibleDC(nullptr);
        HBITMAP hDib = CreateDIBSection(hDC, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
        HGDIOBJ hOld = SelectObject(hDC, hDib);
        RECT rect = {0, 0, W, H};
        if (pButton != nullptr)
        {
            DRAWITEMSTRUCT item = {};
            item.CtlType = ODT_BUTTON;
            item.CtlID = nID;
            item.hDC = hDC;
            item.rcItem = rect;
            pButton->DrawItem(&item);
        }
        else
        {
            DrawFrameControl(hDC, &rect, DFC_BUTTON, DFCS_BUTTONPUSH);
            HDC hSrc = CreateCompatibleDC(hDC);
            HGDIOBJ hOldSrc = SelectObject(hSrc, hSource);
            SetStretchBltMode(hDC, COLORONCOLOR);
            // Leaves a border of 2 pixels, so the bitmap fills 36 by 26. SRCAND keeps the button
            // face wherever the bitmap is white.
            StretchBlt(hDC, 2, 2, W - 4, H - 4, hSrc, x, y, cx, cy, SRCAND);
            SelectObject(hSrc, hOldSrc);
            DeleteDC(hSrc);
        }
        // GDI may still hold drawing calls back; they must be carried out before the pixels are
        // read directly from memory.
        GdiFlush();
        // Copied now, because pBits ends with the bitmap deleted below.
        pixels.assign((DWORD*)pBits, (DWORD*)pBits + W * H);
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back first.
        SelectObject(hDC, hOld);
        DeleteObject(hDib);
        DeleteDC(hDC);
    };
    std::vector<std::vector<DWORD>> references(10);
    for (int d = 0; d < 10; d++)
    {
        HBITMAP hDigit = Gf_LoadPadBitmap(Gf_PadDigitBitmap(d));
        ASSERT_NE(nullptr, hDigit) << d;
        Render(hDigit, 0, 0, 32, 24, references[(size_t)d], nullptr, 0);
        DeleteObject(hDigit);
    }
    std::string strLayout, strSeen;
    m_script.m_scripts[IDD_PASSWORD_PAD] = [&](CDialog*)
    {
        // Drawing has to happen while the keypad is open, since closing it releases the bitmaps,
        // as the last check shows.
        strLayout = Layout();
        CPadButton button;
        for (int k = 0; k < 10; k++)
        {
            std::vector<DWORD> pixels;
            // The button object has no window; the control id in the draw request, 1163 to 1172,
            // says which key to draw.
            Render(nullptr, 0, 0, 0, 0, pixels, &button, (UINT)(1163 + k));
            int nBest = -1;
            // The largest value, so digit 0 is taken first and later digits have to be strictly
            // closer. On a tie the lower digit stays.
            size_t nBestDiff = (size_t)-1;
            for (int d = 0; d < 10; d++)
            {
                size_t nDiff = 0;
                // Counts differing pixels. The mask drops the top byte, which carries no colour in
                // this format.
                for (size_t i = 0; i < pixels.size(); i++)
                    nDiff += (pixels[i] & 0xFFFFFF) != (references[(size_t)d][i] & 0xFFFFFF);
                if (nDiff < nBestDiff)
                    nBestDiff = nDiff, nBest = d;
            }
            strSeen += (char)('0' + nBest);
        }
    };
    RunLogin([&](CDialog* p) { Click(p, IDC_LOGIN_PASSWORD_PAD); });
    EXPECT_EQ(strLayout, strSeen);
    EXPECT_EQ(10u, strSeen.size());
    // Closed: the bitmaps are gone.
    for (const PadKey& key : g_PadKeys)
        EXPECT_EQ(nullptr, key.m_hBitmap);
}
}
