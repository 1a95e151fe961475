// The login animation: when it plays at all, how the wait ends, and the
// system's media window with a file that is no video.
#include "Clock.h"
#include "GlobalObjects.h"
#include "LoginAnimation.h"
#include "ModalAnswerer.h"
#include "NetFileMgr.h"
#include "NetRequestManager.h"
#include "Portvale.h"
#include "Profile.h"
#include "TempFolder.h"
#include "TextConvert.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A player over a plain popup window whose position follows a script; each
// pause moves the fixed clock on.
class CScriptedPlayer : public ILoginAnimationPlayer
{
public:
    explicit CScriptedPlayer(CFixedClockSource& clock) : m_clock(clock) {}
    ~CScriptedPlayer() override
    {
        if (m_hWnd != NULL && ::IsWindow(m_hWnd))
            ::DestroyWindow(m_hWnd);
    }

    HWND Open(LPCTSTR lpszFile) override
    {
        m_calls.push_back(std::string("open ") + lpszFile);
        m_hWnd = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_BORDER, 0, 0, 120, 90, NULL, NULL, NULL, NULL);
        return m_hWnd;
    }
    BOOL CanPlay(HWND) override { return m_bCanPlay; }
    void Play(HWND hMedia) override
    {
        m_calls.push_back("play");
        m_bTopmostWhenPlayed = (::GetWindowLongA(hMedia, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        m_bVisibleWhenPlayed = ::IsWindowVisible(hMedia) != FALSE;
    }
    long GetLength(HWND) override
    {
        m_calls.push_back("length");
        return m_nLength;
    }
    long GetPosition(HWND) override
    {
        ++m_nPositionReads;
        if (m_positions.empty())
            return 0;
        const long nPosition = m_positions.front();
        if (m_positions.size() > 1)
            m_positions.erase(m_positions.begin());
        return nPosition;
    }
    void Close(HWND hMedia) override
    {
        m_calls.push_back("close");
        ::DestroyWindow(hMedia);
    }
    void Pause(DWORD dwMilliseconds) override
    {
        ++m_nPauses;
        m_clock.Advance(dwMilliseconds);
    }

    CFixedClockSource& m_clock;
    HWND m_hWnd = NULL;
    BOOL m_bCanPlay = TRUE;
    long m_nLength = 1000;
    std::vector<long> m_positions; // the last one repeats
    std::vector<std::string> m_calls;
    int m_nPositionReads = 0;
    int m_nPauses = 0;
    bool m_bTopmostWhenPlayed = false;
    bool m_bVisibleWhenPlayed = false;
};

class LoginAnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        ::GetCurrentDirectoryW(MAX_PATH, m_szOldDir);
        ASSERT_TRUE(::SetCurrentDirectoryW(m_folder.Wide().c_str()));
        m_strIni = AfxWideToGbk(m_folder.File(L"Quovex.ini").c_str());
        lstrcpynA(g_szSysIniFile, m_strIni.c_str(), sizeof(g_szSysIniFile));
        AfxSetClockSource(&m_clock);
        m_pOldPlayer = Gf_SetLoginAnimationPlayer(&m_player);
    }
    void TearDown() override
    {
        Gf_CloseLoginAnimation();
        Gf_SetLoginAnimationPlayer(m_pOldPlayer);
        AfxSetClockSource(nullptr);
        g_szSysIniFile[0] = '\0';
        ::SetCurrentDirectoryW(m_szOldDir);
    }
    void WriteAnimation() { ASSERT_TRUE(testsupport::WriteWholeFile(m_folder.File(L"New.dll"), "RIFF")); }

    tempfolder::TempFolder m_folder{L"LoginAnimationTest"};
    wchar_t m_szOldDir[MAX_PATH] = {};
    std::string m_strIni;
    CFixedClockSource m_clock;
    CScriptedPlayer m_player{m_clock};
    ILoginAnimationPlayer* m_pOldPlayer = nullptr;
};
} // namespace

TEST_F(LoginAnimationTest, NothingPlaysWithoutTheSettingOrTheFile)
{
    // No "New.dll" in the current directory.
    Gf_PlayLoginAnimation();
    Gf_WaitLoginAnimation();
    EXPECT_TRUE(m_player.m_calls.empty());

    // LoginAVI 0 in the system settings.
    WriteAnimation();
    AfxWriteProfileStringToFile(m_strIni.c_str(), "login", "LoginAVI", "0");
    Gf_PlayLoginAnimation();
    Gf_WaitLoginAnimation();
    EXPECT_TRUE(m_player.m_calls.empty());
    EXPECT_EQ(NULL, Gf_GetLoginAnimationWindow());
}

TEST_F(LoginAnimationTest, AFileThatCannotPlayIsClosedAndTheWaitReturnsAtOnce)
{
    WriteAnimation();
    m_player.m_bCanPlay = FALSE;
    Gf_PlayLoginAnimation();
    EXPECT_EQ(NULL, Gf_GetLoginAnimationWindow());
    Gf_WaitLoginAnimation();
    EXPECT_EQ((std::vector<std::string>{"open New.dll", "close"}), m_player.m_calls);
    EXPECT_FALSE(::IsWindow(m_player.m_hWnd));
    EXPECT_EQ(0, m_player.m_nPauses);
}

TEST_F(LoginAnimationTest, TheWaitEndsAtTheLengthWhenThePositionStopsOrPastTheLength)
{
    struct Case
    {
        const char* m_pszName;
        std::vector<long> m_positions;
        int m_nPauses; // the 100 ms polls until the wait returns
    };
    // clang-format off
    const Case cases[] = {
        // Plays through: the position reaches the 1000 ms length.
        {"to the end", {0, 200, 400, 600, 800, 1000}, 5},
        // Stuck at 400 from the third poll: one second without a move.
        {"stalled", {0, 200, 400}, 12},
        // Crawls on but never arrives: three seconds past the length.
        {"too slow", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                      26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
                      50}, 40},
    };
    // clang-format on
    WriteAnimation();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        m_player.m_positions = c.m_positions;
        m_player.m_nPauses = 0;
        m_player.m_calls.clear();
        Gf_PlayLoginAnimation();
        ASSERT_NE(nullptr, Gf_GetLoginAnimationWindow());
        EXPECT_TRUE(m_player.m_bTopmostWhenPlayed);
        EXPECT_TRUE(m_player.m_bVisibleWhenPlayed);
        Gf_WaitLoginAnimation();
        EXPECT_EQ(c.m_nPauses, m_player.m_nPauses);
        // Still open for the login, centred and no longer topmost.
        HWND hWnd = Gf_GetLoginAnimationWindow();
        ASSERT_TRUE(::IsWindow(hWnd));
        EXPECT_EQ(0, ::GetWindowLongA(hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
        RECT rc;
        ::GetWindowRect(hWnd, &rc);
        EXPECT_EQ((::GetSystemMetrics(SM_CXSCREEN) - 120) / 2, rc.left);
        EXPECT_EQ((::GetSystemMetrics(SM_CYSCREEN) - 90) / 2, rc.top);
        Gf_CloseLoginAnimation();
        EXPECT_FALSE(::IsWindow(hWnd));
        EXPECT_EQ((std::vector<std::string>{"open New.dll", "play", "length", "close"}), m_player.m_calls);
    }
}

TEST_F(LoginAnimationTest, TheLoginClosesTheAnimation)
{
    WriteAnimation();
    m_player.m_positions = {0, 1000};
    Gf_PlayLoginAnimation();
    Gf_WaitLoginAnimation();
    ASSERT_TRUE(::IsWindow(m_player.m_hWnd));
    // The login dialog is cancelled: the start ends, the animation is gone.
    CModalRecorder modal;
    CModalAnswerScope scope(&modal);
    EXPECT_FALSE(Gf_LoginAndCreateGlobals(NULL));
    EXPECT_EQ(NULL, Gf_GetLoginAnimationWindow());
    EXPECT_FALSE(::IsWindow(m_player.m_hWnd));
    EXPECT_EQ("close", m_player.m_calls.back());
    // What the login made: the session, its request manager and its (empty) cache.
    delete GpPortvale;
    GpPortvale = NULL;
    delete GpKelvora;
    GpKelvora = NULL;
    delete GpNetFileMgr;
    GpNetFileMgr = NULL;
}

TEST_F(LoginAnimationTest, TheSystemsMediaWindowGivesUpOnAFileThatIsNoVideo)
{
    Gf_SetLoginAnimationPlayer(nullptr);
    AfxSetClockSource(nullptr);
    ASSERT_TRUE(testsupport::WriteWholeFile(m_folder.File(L"New.dll"), std::string(4096, 'x')));
    Gf_PlayLoginAnimation();
    EXPECT_EQ(NULL, Gf_GetLoginAnimationWindow());
    Gf_WaitLoginAnimation(); // nothing to wait for
    EXPECT_EQ(NULL, Gf_GetLoginAnimationWindow());
}
