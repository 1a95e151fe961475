#pragma once
// A main frame made as the document template makes it, over a user directory
// of the test's own, with the Simplified language library as the resource
// source and every message box answered and reported. For the tests of the
// frame's menus, keys, caption and window state.
#include "Coordinator.h"
#include "CreateContext.h"
#include "EmptyPane.h"
#include "GlobalObjects.h"
#include "GraphDataMgr.h"
#include "Menu.h"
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
} // namespace framefixture

class MainFrameFixture : public ::testing::Test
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

    void SetUp() override
    {
        m_scope.reset(new CModalAnswerScope(&m_recorder));
        m_user.reset(new testsupport::UserDirScope(
            L"MainFrame", {L"Data\\System", L"Data\\News\\content", L"Data\\News\\Config", L"Data\\SysPage"}));
        ASSERT_TRUE(m_user->IsValid());
        lstrcpynA(g_szUserIniFile, (m_user->Path() + "\\Data\\Quovex.ini").c_str(), sizeof(g_szUserIniFile));
        lstrcpynA(g_szSysIniFile, (m_user->Path() + "\\Sys.ini").c_str(), sizeof(g_szSysIniFile));
        m_pApp.reset(new CQuovexApp);
        free(const_cast<LPTSTR>(m_pApp->m_pszProfileName));
        m_pApp->m_pszProfileName = _strdup((m_user->Path() + "\\App.ini").c_str());
        m_hLanguage = ::LoadLibraryA((framefixture::ModuleDir() + "QuovexChinese.dll").c_str());
        ASSERT_NE(nullptr, m_hLanguage);
        m_hOldResource = AfxGetResourceHandle();
        AfxSetResourceHandle(m_hLanguage);
        WNDCLASSA wc = {};
        if (!::GetClassInfoA(AfxGetInstanceHandle(), QUOVEX_WINDOW_CLASS, &wc))
        {
            wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
            wc.lpfnWndProc = ::DefWindowProcA;
            wc.hInstance = AfxGetInstanceHandle();
            wc.hCursor = ::LoadCursor(NULL, IDC_ARROW);
            wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
            wc.lpszClassName = QUOVEX_WINDOW_CLASS;
            ASSERT_NE(0, ::RegisterClassA(&wc));
        }
    }

    void TearDown() override
    {
        DestroyFrame();
        if (m_hLanguage != nullptr)
        {
            AfxSetResourceHandle(m_hOldResource);
            ::FreeLibrary(m_hLanguage);
        }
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

    // The frame object: a test may give a subclass that records what it is sent.
    virtual CCoordinator* NewFrame() { return new CCoordinator; }
    // The frame as the document template makes it; false when its creation failed.
    bool CreateFrame(int cx = 800, int cy = 600)
    {
        m_pDoc = new CQuovexDoc;
        m_pDoc->m_bAutoDelete = FALSE;
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CEmptyPane);
        context.m_pCurrentDoc = m_pDoc;
        m_pFrame = NewFrame();
        if (!m_pFrame->LoadFrame(IDR_QUOVEX_MAINFRAME, WS_OVERLAPPEDWINDOW, NULL, &context))
        {
            m_pFrame = nullptr; // deleted with its window
            return false;
        }
        GpMainFrame = m_pFrame; // as the application sets it
        m_pFrame->SetWindowPos(NULL, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
        m_pFrame->InitialUpdateFrame(m_pDoc, TRUE);
        m_pFrame->UpdateWindow();
        WindowTest::DrainMessages();
        return true;
    }

    void DestroyFrame()
    {
        if (m_pFrame != nullptr && ::IsWindow(m_pFrame->m_hWnd))
        {
            if (CCoordinator::IsFullScreen())
                m_pFrame->ToggleFullScreen();
            m_pFrame->DestroyWindow();
        }
        m_pFrame = nullptr;
        WindowTest::DrainMessages();
        delete m_pDoc;
        m_pDoc = nullptr;
    }

    CString UserKey(LPCTSTR lpszSection, LPCTSTR lpszKey) const
    {
        return Gf_ReadIniString(g_szUserIniFile, lpszSection, lpszKey, "<none>");
    }
    void SetUserKey(LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszValue)
    {
        Gf_WriteIniString(g_szUserIniFile, lpszSection, lpszKey, lpszValue);
    }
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
