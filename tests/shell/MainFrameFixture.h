#pragma once
// The main frame tests' common ground: the start of the frame over a user
// directory of the test's own, with the Simplified language library as the
// resource source and every message box answered and reported (the
// framefixture helpers for fixtures with a start of their own, and
// FrameEnvironmentTest); and MainFrameFixture, for the tests of the frame's
// menus, keys, caption and window state.
#include "Coordinator.h"
#include "CreateContext.h"
#include "EmptyPane.h"
#include "GlobalObjects.h"
#include "GraphDataMgr.h"
#include "Menu.h"
#include "Page.h"
#include "Pane.h"
#include "ResourceHandle.h"
#include "MessagePump.h"
#include "ModalAnswerer.h"
#include "QuovexApp.h"
#include "QuovexDoc.h"
#include "ShellSettings.h"
#include "UserDirScope.h"
#include "WholeFile.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <ctype.h>

#include <memory>
#include <string>
#include <vector>

namespace framefixture
{
inline std::string ModuleDir()
{
    char szPath[MAX_PATH] = {0};
    ::GetModuleFileNameA(NULL, szPath, MAX_PATH);
    std::string strDir(szPath);
    return strDir.substr(0, strDir.find_last_of('\\') + 1);
}

// A file under the user directory (the literals of the tests are GBK already).
inline bool WriteUserFile(const testsupport::UserDirScope& user, const wchar_t* pszRelative, const std::string& strText)
{
    return testsupport::WriteWholeFile(user.WidePathOf(pszRelative), strText);
}

// The name of a parameterised test: the letters and digits of its case's pszName.
struct CaseName
{
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const
    {
        std::string str;
        for (const char* p = info.param.pszName; *p != '\0'; p++)
            if (isalnum((unsigned char)*p))
                str += *p;
        return str;
    }
};

// The frame's window class, as the application registers it at its start.
inline bool RegisterFrameClass()
{
    WNDCLASSA wc = {};
    if (::GetClassInfoA(AfxGetInstanceHandle(), QUOVEX_WINDOW_CLASS, &wc))
        return true;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = QUOVEX_WINDOW_CLASS;
    return ::RegisterClassA(&wc) != 0;
}

// The Simplified language library made the resource source; NULL when it did not load.
inline HMODULE UseLanguageLibrary(HINSTANCE* phOldResource)
{
    HMODULE hLanguage = ::LoadLibraryA((ModuleDir() + "QuovexChinese.dll").c_str());
    if (hLanguage == NULL)
        return NULL;
    *phOldResource = AfxGetResourceHandle();
    AfxSetResourceHandle(hLanguage);
    return hLanguage;
}

// The resource source given back and the language library freed.
inline void ReleaseLanguageLibrary(HMODULE& hLanguage, HINSTANCE hOldResource)
{
    if (hLanguage == NULL)
        return;
    AfxSetResourceHandle(hOldResource);
    ::FreeLibrary(hLanguage);
    hLanguage = NULL;
}

// The application object with its profile in a file of the test's own.
inline std::unique_ptr<CQuovexApp> NewApp(const std::string& strProfile)
{
    std::unique_ptr<CQuovexApp> pApp(new CQuovexApp);
    free(const_cast<LPTSTR>(pApp->m_pszProfileName));
    pApp->m_pszProfileName = _strdup(strProfile.c_str());
    return pApp;
}

// The frame's window loaded as the document template loads it, over the given
// document; false when its creation failed, the frame then being deleted with
// its window.
inline bool LoadMainFrame(CCoordinator* pFrame, CQuovexDoc* pDoc)
{
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CEmptyPane);
    context.m_pCurrentDoc = pDoc;
    return pFrame->LoadFrame(IDR_QUOVEX_MAINFRAME, WS_OVERLAPPEDWINDOW, NULL, &context) != FALSE;
}

// The loaded frame sized cx by cy (0: as it was created), its panes made and shown.
inline void ShowMainFrame(CCoordinator* pFrame, CQuovexDoc* pDoc, int cx = 800, int cy = 600)
{
    if (cx > 0)
        pFrame->SetWindowPos(NULL, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    pFrame->InitialUpdateFrame(pDoc, TRUE);
    pFrame->UpdateWindow();
    WindowTest::DrainMessages();
}

// The frame's window destroyed (out of full screen first) and its document deleted.
inline void DestroyMainFrame(CCoordinator*& pFrame, CQuovexDoc*& pDoc)
{
    if (pFrame != nullptr && ::IsWindow(pFrame->m_hWnd))
    {
        if (CCoordinator::IsFullScreen())
            pFrame->ToggleFullScreen();
        pFrame->DestroyWindow();
    }
    pFrame = nullptr;
    WindowTest::DrainMessages();
    delete pDoc;
    pDoc = nullptr;
}
} // namespace framefixture

// What every main frame test starts from: a user directory of the test's own
// with the settings files in it, the application object, the Simplified
// language library as the resource source, the frame's window class, and
// every message box answered and reported.
class FrameEnvironmentTest : public ::testing::Test
{
protected:
    CModalRecorder m_recorder;
    std::unique_ptr<CModalAnswerScope> m_scope;
    std::unique_ptr<testsupport::UserDirScope> m_user;
    std::unique_ptr<CQuovexApp> m_pApp;
    HMODULE m_hLanguage = nullptr;
    HINSTANCE m_hOldResource = nullptr;
    CCoordinator* m_pFrame = nullptr;
    CQuovexDoc* m_pDoc = nullptr;
    // Message boxes a test expects: they are not reported at the end.
    bool m_bBoxesExpected = false;

    // Call with ASSERT_NO_FATAL_FAILURE.
    void StartEnvironment(const wchar_t* pszUserPrefix, std::initializer_list<const wchar_t*> subfolders)
    {
        m_scope.reset(new CModalAnswerScope(&m_recorder));
        m_user.reset(new testsupport::UserDirScope(pszUserPrefix, subfolders));
        ASSERT_TRUE(m_user->IsValid());
        lstrcpynA(g_szUserIniFile, (m_user->Path() + "\\Data\\Quovex.ini").c_str(), sizeof(g_szUserIniFile));
        lstrcpynA(g_szSysIniFile, (m_user->Path() + "\\Sys.ini").c_str(), sizeof(g_szSysIniFile));
        m_pApp = framefixture::NewApp(m_user->Path() + "\\App.ini");
        m_hLanguage = framefixture::UseLanguageLibrary(&m_hOldResource);
        ASSERT_NE(nullptr, m_hLanguage);
        ASSERT_TRUE(framefixture::RegisterFrameClass());
    }

    // After the frame is gone: everything StartEnvironment set given back.
    void StopEnvironment()
    {
        framefixture::ReleaseLanguageLibrary(m_hLanguage, m_hOldResource);
        m_pApp.reset();
        g_szUserIniFile[0] = '\0';
        g_szSysIniFile[0] = '\0';
        g_bLocalBuffData = FALSE;
        g_bHisDataAsync = FALSE;
        if (!m_bBoxesExpected)
            for (const auto& box : m_recorder.m_boxes)
                ADD_FAILURE() << "unexpected message box: " << (LPCTSTR)box.m_strText;
        m_scope.reset();
        m_user.reset();
    }

    // The given frame object made as the document template makes it, sized cx
    // by cy (0: as it was created) and, with bMainFrame, made the application's
    // main frame before its panes are made; false when its creation failed.
    bool CreateFrameAs(CCoordinator* pFrame, bool bMainFrame, int cx = 800, int cy = 600)
    {
        m_pDoc = new CQuovexDoc;
        m_pDoc->m_bAutoDelete = FALSE;
        m_pFrame = pFrame;
        if (!framefixture::LoadMainFrame(m_pFrame, m_pDoc))
        {
            m_pFrame = nullptr; // deleted with its window
            return false;
        }
        if (bMainFrame)
            GpMainFrame = m_pFrame; // as the application sets it
        framefixture::ShowMainFrame(m_pFrame, m_pDoc, cx, cy);
        return true;
    }

    void DestroyFrame() { framefixture::DestroyMainFrame(m_pFrame, m_pDoc); }
    // The panes of the frame's page, in all its rows.
    int PagePaneCount() const
    {
        int nPanes = 0;
        for (int i = 0; i < m_pFrame->GetPage()->GetSplitterCount(); i++)
            nPanes += m_pFrame->GetPage()->GetPaneCount(i);
        return nPanes;
    }
    // The texts of the boxes shown so far, which are then forgotten.
    std::vector<std::string> TakeBoxes()
    {
        std::vector<std::string> texts;
        for (const auto& box : m_recorder.m_boxes)
            texts.push_back((LPCTSTR)box.m_strText);
        m_recorder.m_boxes.clear();
        return texts;
    }

    // Puts the pane in the active pane's place (its window made there).
    template <class T>
    T* Place()
    {
        T* pPane = new T;
        CPane* pActive = m_pFrame->GetActivePane();
        if (pActive == NULL || !m_pFrame->GetPage()->ReplacePane(pActive, pPane, pActive->GetStyle()))
        {
            delete pPane;
            return nullptr;
        }
        return pPane;
    }

    CString UserKey(LPCTSTR lpszSection, LPCTSTR lpszKey) const
    {
        return Gf_ReadIniString(g_szUserIniFile, lpszSection, lpszKey, "<none>");
    }
    void SetUserKey(LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszValue)
    {
        Gf_WriteIniString(g_szUserIniFile, lpszSection, lpszKey, lpszValue);
    }
};

// A main frame made as the document template makes it, as the application has it.
class MainFrameFixture : public FrameEnvironmentTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartEnvironment(
            L"MainFrame", {L"Data\\System", L"Data\\News\\content", L"Data\\News\\Config", L"Data\\SysPage"}));
    }

    void TearDown() override
    {
        DestroyFrame();
        StopEnvironment();
    }

    // The frame object: a test may give a subclass that records what it is sent.
    virtual CCoordinator* NewFrame() { return new CCoordinator; }
    // The frame as the document template makes it; false when its creation failed.
    bool CreateFrame(int cx = 800, int cy = 600) { return CreateFrameAs(NewFrame(), true, cx, cy); }

    // The texts of a menu's items by position ("-" for a separator, "<text>>" for a popup).
    static std::vector<std::string> MenuTexts(HMENU hMenu)
    {
        std::vector<std::string> texts;
        CMenu* pMenu = CMenu::FromHandle(hMenu);
        for (int i = 0; i < (int)pMenu->GetMenuItemCount(); i++)
        {
            CString str;
            pMenu->GetMenuString((UINT)i, str, MF_BYPOSITION);
            if (::GetSubMenu(hMenu, i) != NULL)
                texts.push_back(std::string((LPCTSTR)str) + ">");
            else if (pMenu->GetMenuItemID(i) == 0)
                texts.push_back("-");
            else
                texts.push_back((LPCTSTR)str);
        }
        return texts;
    }
    HMENU Bar() const { return ::GetMenu(m_pFrame->m_hWnd); }
};
