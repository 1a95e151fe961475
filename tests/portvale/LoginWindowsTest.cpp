// The login against the simulator with the library's own windows: the user
// types into the login dialog, the splash shows its texts, the notice is shown
// and closed, and a first login copies the program's Data tree.
#include "DlgLogin.h"
#include "EmpetyDialog.h"
#include "LoginTestSupport.h"
#include "WindowsTestSupport.h"

#include <algorithm>

using namespace portvaletest;

namespace
{
class LoginWindowsSimTest : public LoginSimTest
{
protected:
    LoginWindowsSimTest() : m_realWindows(Gf_GetLibraryLoginWindows()) {}

    void SetUp() override
    {
        LoginSimTest::SetUp();
        Gf_SetLoginWindows(m_realWindows);
        m_program.Write(L"Data\\System\\fixture.txt", "fixture");
        m_program.Write(L"Data\\SelfFunc\\one.fml", std::string(3000, 'f'));
        m_modal.m_pfnDialog = [](CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext) -> BOOL
        { return ((LoginWindowsSimTest*)pContext)->Work(pDialog, lpszTemplate, pnResult); };
        m_modal.m_pDialogContext = this;
    }
    void TearDown() override
    {
        if (g_EmpetyDlg.GetSafeHwnd() != NULL)
            g_EmpetyDlg.DestroyWindow();
        LoginSimTest::TearDown();
    }

    BOOL Work(CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR*)
    {
        m_templates.push_back((int)(INT_PTR)lpszTemplate);
        if (lpszTemplate == MAKEINTRESOURCE(5001))
        {
            CDlgLogin* pLogin = (CDlgLogin*)pDialog;
            LoginRound round;
            round.m_bShowMessage = pLogin->m_bShowMessage;
            round.m_strMessage = pLogin->m_strMessage;
            round.m_bCaptured = ::GetCapture() != NULL && ::GetCapture() == g_EmpetyDlg.GetSafeHwnd();
            pDialog->ShowWindow(SW_SHOW);
            pDialog->UpdateWindow();
            if (round.m_bShowMessage)
            {
                CRect rcArea;
                pDialog->GetDlgItem(5039)->GetClientRect(&rcArea);
                PortvaleWindows::Capture shot(pDialog->GetSafeHwnd(), true);
                round.m_nYellow = shot.Count(RGB(254, 249, 50), 0, 0, rcArea.Width(), rcArea.Height());
                round.m_nRedTop = shot.Count(RGB(255, 0, 0), 0, 0, rcArea.Width(), rcArea.Height() / 2);
                round.m_nRedBottom =
                    shot.Count(RGB(255, 0, 0), 0, rcArea.Height() / 2, rcArea.Width(), rcArea.Height());
            }
            const char* pszPassword = m_rounds.empty() && m_bWrongFirst ? "wrong" : "secret";
            Type(pDialog, 5000, "zhang");
            Type(pDialog, 5002, pszPassword);
            m_rounds.push_back(round);
            // A real click on the log-in button: down and up inside it.
            HWND hButton = ::GetDlgItem(pDialog->GetSafeHwnd(), 5008);
            ::SendMessageW(hButton, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
            ::SendMessageW(hButton, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
            return FALSE;
        }
        if (lpszTemplate == MAKEINTRESOURCE(5011))
        {
            CString strNotice;
            pDialog->GetDlgItemText(5027, strNotice);
            m_notices.push_back(std::string(strNotice));
            pDialog->SendMessage(WM_CLOSE);
            return FALSE;
        }
        // The user-data copy runs by itself.
        return FALSE;
    }

    static void Type(CWnd* pDialog, int nId, const char* pszText)
    {
        HWND hEdit = ::GetDlgItem(pDialog->GetSafeHwnd(), nId);
        ::SendMessageW(hEdit, EM_SETSEL, 0, -1);
        ::SendMessageW(hEdit, WM_CHAR, VK_BACK, 0);
        for (const char* p = pszText; *p != '\0'; ++p)
            ::SendMessageW(hEdit, WM_CHAR, (WPARAM)(unsigned char)*p, 0);
    }

    struct LoginRound
    {
        BOOL m_bShowMessage = FALSE;
        CString m_strMessage;
        bool m_bCaptured = false;
        int m_nYellow = 0;
        int m_nRedTop = 0;
        int m_nRedBottom = 0;
    };
    ILoginWindows* m_realWindows;
    bool m_bWrongFirst = false;
    std::vector<int> m_templates;
    std::vector<LoginRound> m_rounds;
    std::vector<std::string> m_notices;
};
} // namespace

TEST_F(LoginWindowsSimTest, FirstLoginThroughTheRealWindows)
{
    ASSERT_EQ(m_realWindows, Gf_GetLoginWindows());
    Control("login notice \"今日通知\"");
    int nMode = -1;
    ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
    ASSERT_EQ(1u, m_rounds.size());
    EXPECT_FALSE(m_rounds[0].m_bShowMessage);
    // The user's Data tree is a copy of the program's.
    EXPECT_EQ(Bytes("fixture"), ReadWholeFile(m_program / L"CFG\\zhang\\Data\\System\\fixture.txt"));
    EXPECT_EQ(Bytes(std::string(3000, 'f')), ReadWholeFile(m_program / L"CFG\\zhang\\Data\\SelfFunc\\one.fml"));
    EXPECT_NE(m_templates.end(), std::find(m_templates.begin(), m_templates.end(), 5007));
    // The notice was shown on its own window and closed.
    EXPECT_EQ(std::vector<std::string>{"今日通知"}, m_notices);
    // Closed with the box as it opened (checked): repeating stays off.
    EXPECT_EQ(CString("0"), ReadUser("NetNotice", "Repeate"));
    // The splash window exists with the login's last bar text.
    ASSERT_NE((HWND)NULL, g_EmpetyDlg.GetSafeHwnd());
    EXPECT_FALSE(g_EmpetyDlg.m_progress.m_strText.IsEmpty());
    EXPECT_EQ(CString("zhang"), ReadSys("login", "UsrID20"));
}

TEST_F(LoginWindowsSimTest, RefusedAttemptShowsItsTextAndTheNextClickWorks)
{
    m_bWrongFirst = true;
    int nMode = -1;
    ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
    ASSERT_EQ(2u, m_rounds.size());
    EXPECT_FALSE(m_rounds[0].m_bShowMessage);
    EXPECT_TRUE(m_rounds[1].m_bShowMessage);
    CString strRefusal;
    strRefusal.LoadString(343);
    EXPECT_EQ(strRefusal, m_rounds[1].m_strMessage);
    // The picture area shows the refusal: yellow, red text in its lower half only.
    EXPECT_GT(m_rounds[1].m_nYellow, 0);
    EXPECT_EQ(0, m_rounds[1].m_nRedTop);
    EXPECT_GT(m_rounds[1].m_nRedBottom, 0);
    // The progress window gave the mouse back before the dialog came again.
    EXPECT_FALSE(m_rounds[1].m_bCaptured);
}
