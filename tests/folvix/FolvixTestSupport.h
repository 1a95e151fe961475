#pragma once
// Helpers of the page tab bar tests: a user directory with its data\system
// folder and settings file, and a text summary of the tabs of a tab window.
#include "BCGFolvix.h"
#include "LanguageScope.h"
#include "OutsideTestSupport.h"
#include "ResourceChain.h"
#include "TabBar.h"

#include <string>

namespace folvixtest
{
class BarFolder
{
public:
    BarFolder()
    {
        CreateDirectoryA((m_folder.Path() + "data").c_str(), nullptr);
        CreateDirectoryA((m_folder.Path() + "data\\system").c_str(), nullptr);
    }
    // With a closing backslash.
    const std::string& Dir() const { return m_folder.Path(); }
    std::string Ini() const { return Dir() + "user.ini"; }
    std::string System(const char* pszName) const { return Dir() + "data\\system\\" + pszName; }
    std::string DataFile(const char* pszName) const { return Dir() + "Data\\" + pszName; }
    void Write(const char* pszName, const std::string& strText) const
    {
        outsidetest::WriteWholeFile(System(pszName), strText);
    }
    std::string Read(const char* pszName) const { return outsidetest::ReadWholeFile(System(pszName)); }
    // Points the library's paths here.
    void Use() const
    {
        CTabBar bar;
        bar.SetPath(Dir().c_str(), Ini().c_str());
    }

private:
    outsidetest::TempFolder m_folder;
};

// "CAPTION/KIND/MESSAGE[TEXT=PAGE=LINE#ID,...]" per tab, tabs separated by " | ".
inline std::string Summary(const CBCGFolvix& wnd)
{
    std::string strResult;
    for (int i = 0; i < wnd.GetTabsNum(); ++i)
    {
        CBCGTabInfo* pTab = wnd.GetTab(i);
        if (i > 0)
            strResult += " | ";
        strResult += std::string((LPCTSTR)pTab->m_strCaption) + "/" + (LPCTSTR)pTab->m_strKind + "/" +
                     std::to_string(pTab->m_nMessage) + "[";
        for (int j = 0; j < pTab->m_arMenuText.GetSize(); ++j)
        {
            if (j > 0)
                strResult += ",";
            UINT nId = pTab->m_pMenu != nullptr ? pTab->m_pMenu->GetMenuItemID(j) : 0;
            strResult += std::string((LPCTSTR)pTab->m_arMenuText[j]) + "=" + (LPCTSTR)pTab->m_arMenuPage[j] + "=" +
                         (LPCTSTR)pTab->m_arMenuLine[j] + "#" + std::to_string(nId);
        }
        strResult += "]";
    }
    return strResult;
}
} // namespace folvixtest

namespace folvixtest
{
// The directory of the test program, with a closing backslash.
inline std::string ProgramDir()
{
    return testsupport::LanguageScope::ProgramFolder();
}

// The page bar made as the terminal makes it: a tool bar docked in a window
// (here a plain top-level window that records the posted messages), then
// SetPath, SetRight and CreateFolvix.
class BarHost
{
public:
    BarHost() : m_bar(nullptr) {}
    bool Create(const BarFolder& folder, const BYTE* pbyExchange, int bNewsRight = 0, int nWidth = 600,
                UINT nToolBar = 0)
    {
        m_bar.m_pOwner = m_window.Wnd();
        SetWindowPos(m_window.Handle(), nullptr, 0, 0, nWidth + 40, 200, SWP_NOZORDER | SWP_NOACTIVATE);
        if (!m_bar.Create(m_window.Wnd(), WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 0xE805))
            return false;
        if (nToolBar != 0 && !m_bar.LoadToolBar(nToolBar))
            return false;
        m_bar.SetWindowPos(nullptr, 0, 100, nWidth, GetSystemMetrics(SM_CYHSCROLL) + 8, SWP_NOZORDER | SWP_NOACTIVATE);
        if (m_bar.IsCreated() == 0)
        {
            BYTE byNews[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            BYTE byFunction = 0xFF;
            m_bar.SetPath(folder.Dir().c_str(), folder.Ini().c_str());
            m_bar.SetRight(pbyExchange, 8, byNews, 8, &byFunction, 1, bNewsRight);
            m_bar.CreateFolvix(353);
        }
        return m_bar.IsCreated() != 0;
    }
    CTabBar& Bar() { return m_bar; }
    CBCGFolvix& Tabs() { return m_bar.GetTabWindow(); }
    outsidetest::TestWindow& Window() { return m_window; }
    // Takes the posted page-open requests (page text, lParam) out of the queue.
    std::vector<std::pair<std::string, LPARAM>> TakeOpenRequests()
    {
        std::vector<std::pair<std::string, LPARAM>> requests;
        MSG msg;
        while (PeekMessageA(&msg, m_window.Handle(), WM_TABBAR_OPENPAGE, WM_TABBAR_OPENPAGE, PM_REMOVE))
            requests.emplace_back(std::string((const char*)msg.wParam), msg.lParam);
        return requests;
    }

private:
    outsidetest::TestWindow m_window;
    CTabBar m_bar;
};
} // namespace folvixtest
