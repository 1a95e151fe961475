#pragma once
// The news text window's tests: a news pane in a top-level host window (the
// program's main window, recording what it is sent), InfoSim behind the news
// manager, a session with the news and source rights, the user's settings
// file in the test's own user directory, and titles that exist both in the
// simulator and in the pane's list.
#include "NewsSimSupport.h"

#include "AppMode.h"
#include "GlobalObjects.h"
#include "LanguageScope.h"
#include "MessagePump.h"
#include "NewsIds.h"
#include "NewsManager.h"
#include "NewsPane.h"
#include "NewsTextDlg.h"
#include "PaneServices.h"
#include "Profile.h"
#include "QuietFrameService.h"
#include "ShellSettings.h"
#include "TextConvert.h"
#include "ToolBar.h"
#include "WinApp.h"

#include <string.h>

#include <memory>
#include <string>
#include <vector>

namespace newstest
{
// The program's main window in the tests: records presses the text window relays.
class CRecordingFrame : public CWnd
{
public:
    struct Press
    {
        WPARAM wParam;
        CPoint pt;
    };
    std::vector<Press> m_presses;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LBUTTONDOWN)
        {
            m_presses.push_back(Press{wParam, CPoint((short)LOWORD(lParam), (short)HIWORD(lParam))});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Records the progress shown.
class CProgressFrameService : public testsupport::CQuietFrameService
{
public:
    int m_nPercent = -1;
    std::string m_strLabel;
    void ShowProgress(int nPercent, LPCTSTR lpszText) override
    {
        m_nPercent = nPercent;
        m_strLabel = lpszText != NULL ? lpszText : "";
    }
};

// Runs the queued messages the way the program's loop does: the
// application's pre-translation first (the text window's keys), then dispatch.
// TRUE when a pointer move was among them.
inline bool PumpProgram()
{
    bool bMoved = false;
    MSG msg;
    while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
            continue;
        bMoved = bMoved || msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE;
        if (AfxGetApp() == NULL || !AfxGetApp()->PreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return bMoved;
}

class NewsTextFixture : public NewsSimFixture
{
protected:
    std::unique_ptr<testsupport::LanguageScope> m_language;
    CRecordingFrame m_host;
    CWinApp* m_pApp = nullptr;
    CNewsPane* m_pPane = nullptr;
    char m_szOldIni[sizeof(g_szUserIniFile)];
    CProgressFrameService m_frameService;
    CPaneFrameService* m_pOldService = nullptr;

    void SetUp() override
    {
        NewsSimFixture::SetUp();
        if (HasFatalFailure())
            return;
        memcpy(m_szOldIni, g_szUserIniFile, sizeof(m_szOldIni));
        const std::string strIni = m_user->PathOf("Quovex.ini");
        strncpy(g_szUserIniFile, strIni.c_str(), sizeof(g_szUserIniFile) - 1);
        memset(m_session.m_NewsSourceRight, 0xFF, sizeof(m_session.m_NewsSourceRight));
        GpNewsMgr = &Manager();
        m_language.reset(new testsupport::LanguageScope);
        ASSERT_TRUE(m_language->Loaded());
        if (AfxGetApp() == nullptr)
            m_pApp = new CWinApp("新闻内容测试");
        ASSERT_TRUE(m_host.CreateEx(0, NULL, "news host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 20, 20,
                                    700, 560, NULL, NULL));
        AfxGetApp()->m_pMainWnd = &m_host;
        m_pOldService = GpPaneFrameService;
        GpPaneFrameService = &m_frameService;
        Gf_SetAppMode(APPMODE_ONLINE);
        MakePane();
    }
    void TearDown() override
    {
        if (m_pPane != nullptr && m_pPane->GetSafeHwnd() != NULL)
            m_pPane->DestroyWindow(); // a view deletes itself
        m_pPane = nullptr;
        PumpProgram();
        GpPaneFrameService = m_pOldService;
        if (AfxGetApp() != nullptr)
            AfxGetApp()->m_pMainWnd = nullptr;
        if (m_host.GetSafeHwnd() != NULL)
            m_host.DestroyWindow();
        Gf_SetAppMode(APPMODE_NOT_LOGGED_IN);
        m_language.reset();
        delete m_pApp;
        m_pApp = nullptr;
        GpNewsMgr = NULL;
        memcpy(g_szUserIniFile, m_szOldIni, sizeof(m_szOldIni));
        NewsSimFixture::TearDown();
    }

    void MakePane(const CRect& rect = CRect(0, 0, 600, 480))
    {
        if (m_pPane != nullptr && m_pPane->GetSafeHwnd() != NULL)
            m_pPane->DestroyWindow();
        m_pPane = new CNewsPane;
        ASSERT_TRUE(m_pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, rect, &m_host, 7000, NULL));
    }

    CNewsTextDlg* Dlg() { return m_pPane->GetTextDlg(); }
    bool IsOpen() { return Dlg() != nullptr && Dlg()->GetSafeHwnd() != NULL; }

    // A title of the simulator (today, source nSource) put into the pane's list
    // at the top; its key. nTextForm: a form of news-textform, or empty.
    DWORD AddTitle(int nNum, BYTE bySource = 1, INT32 nContentMark = 1, const char* pszForm = "",
                   const char* pszTitle = nullptr)
    {
        const std::string strTitle = pszTitle != nullptr ? pszTitle : "title" + std::to_string(nNum);
        const std::string strAnswer =
            m_sim.Control("news-add day=" + std::to_string(D3) + " num=" + std::to_string(nNum) +
                          " src=" + std::to_string(bySource) + " title=" + strTitle);
        EXPECT_EQ(0, strAnswer.compare(0, 3, "OK ")) << strAnswer;
        if (pszForm[0] != 0)
        {
            EXPECT_EQ("OK", m_sim.Control("news-textform " + std::to_string(nNum << 1) + " " + pszForm));
        }
        const Title t{D3, 100000 + nNum, nNum, 0, "", strTitle.c_str(), nContentMark, bySource, ""};
        std::string packet(1, '\x01');
        AppendTitle(packet, t);
        packet += '\0';
        m_pPane->OnNewsPushed(1, packet.data(), (int)packet.size());
        return (DWORD)(nNum << 1);
    }
    // Titles 1..n, title 1 at the top.
    void AddTitles(int n, BYTE bySource = 1)
    {
        for (int i = n; i >= 1; i--)
            AddTitle(i, bySource);
    }
    // Opens item nIndex as a click on it would.
    void Open(int nIndex)
    {
        m_pPane->GetTitleList().SetCurSel(nIndex);
        m_pPane->OpenSelectedNews();
    }
    static std::string TextOf(CWnd* pWnd)
    {
        CString str;
        pWnd->GetWindowText(str);
        return (LPCTSTR)str;
    }
    std::string BoxText() { return TextOf(Dlg()->GetDlgItem(IDC_NEWSTEXT_TEXT)); }
    std::string DateText() { return TextOf(Dlg()->GetDlgItem(IDC_NEWSTEXT_DATE)); }
    std::string TitleText() { return TextOf(Dlg()->GetDlgItem(IDC_NEWSTEXT_TITLE)); }
    // The rectangle of a child in the window's client coordinates.
    CRect ChildRect(UINT nID)
    {
        CRect rect;
        Dlg()->GetDlgItem(nID)->GetWindowRect(&rect);
        Dlg()->ScreenToClient(&rect);
        return rect;
    }
    void Command(UINT nID) { Dlg()->SendMessage(WM_COMMAND, nID, 0); }
    // A key pressed on a window, through the program's loop.
    void PressKey(HWND hWnd, UINT nKey)
    {
        ::PostMessageW(hWnd, WM_KEYDOWN, nKey, 1);
        PumpProgram();
    }
    std::string ReadIni(const char* pszSection, const char* pszKey)
    {
        return (LPCTSTR)Gf_ReadUserString(pszSection, pszKey, "<none>");
    }
    void WriteIni(const char* pszSection, const char* pszKey, const char* pszValue)
    {
        Gf_WriteUserString(pszSection, pszKey, pszValue);
    }
};
} // namespace newstest
