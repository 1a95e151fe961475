#pragma once
// The terminal's start of the globals against the information simulator: the
// login library's recording windows, the Chinese language library, the system
// settings file and the start's progress texts, all put back afterwards
// (globals deleted, hooks emptied, no user directory).
#include "AlarmWnd.h"
#include "AppMode.h"
#include "GlobalHooks.h"
#include "GlobalObjects.h"
#include "LoginTestSupport.h"
#include "UserDir.h"
#include "UserDirScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace globalstart
{
// The progress texts of the start, in order.
inline std::vector<std::string>& Progress()
{
    static std::vector<std::string> s_progress;
    return s_progress;
}
inline void RecordProgress(LPCTSTR lpszText)
{
    Progress().push_back(lpszText);
}

inline std::string ExeFolder()
{
    char szPath[MAX_PATH] = {0};
    ::GetModuleFileNameA(NULL, szPath, MAX_PATH);
    std::string strDir(szPath);
    return strDir.substr(0, strDir.find_last_of('\\') + 1);
}

class GlobalStartTest : public portvaletest::LoginSimTest
{
protected:
    void SetUp() override
    {
        portvaletest::LoginSimTest::SetUp();
        ASSERT_TRUE(testsupport::WriteEmptyTitleGroupFile(m_program.Wide()));
        // The terminal's language library: the alarm window's toolbar and the start's texts.
        m_hLanguage = ::LoadLibraryA((ExeFolder() + "QuovexChinese.dll").c_str());
        ASSERT_NE(nullptr, m_hLanguage);
        m_hOldResource = AfxGetResourceHandle();
        AfxSetResourceHandle(m_hLanguage);
        lstrcpynA(g_szSysIniFile, m_strSysIni.c_str(), sizeof(g_szSysIniFile));
        Progress().clear();
        m_pfnOldProgress = Gf_SetStartProgressObserver(&RecordProgress);
        g_bLoginDone = FALSE;
        Gf_SetAppMode(APPMODE_NOT_LOGGED_IN);
    }
    void TearDown() override
    {
        if (GpAlarmWnd != NULL)
        {
            GpAlarmWnd->SetClosing(TRUE);
            GpAlarmWnd->DestroyWindow();
        }
        Gf_DeleteGlobalObjects();
        Gf_SetStartProgressObserver(m_pfnOldProgress);
        m_pSession = nullptr; // deleted with the globals
        g_GlobalObjectHooks = GLOBAL_OBJECT_HOOKS{};
        Gf_SetAppMode(APPMODE_NOT_LOGGED_IN);
        Gf_SetOfflineStart(FALSE);
        g_bLoginDone = FALSE;
        g_szSysIniFile[0] = '\0';
        g_szUserDir[0] = '\0';
        if (m_hLanguage != nullptr)
        {
            AfxSetResourceHandle(m_hOldResource);
            ::FreeLibrary(m_hLanguage);
        }
        portvaletest::LoginSimTest::TearDown();
    }

    HMODULE m_hLanguage = nullptr;
    HINSTANCE m_hOldResource = nullptr;
    PFN_START_PROGRESS m_pfnOldProgress = nullptr;
};
}
