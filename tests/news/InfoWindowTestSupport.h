#pragma once
// What the tests of the information windows share: a browser factory that
// records what the page views do, a goods table of the test's own, a program
// directory of the test's own, and a message pump that pre-translates as the
// program's loop does.
#include "HtmlView.h"

#include "GoodsManager.h"
#include "ProgramDirectory.h"
#include "TempFolder.h"
#include "TextConvert.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace infowintest
{
// Every browser made by the factory reports here.
struct BrowserLog
{
    int m_nCreated = 0;
    int m_nReleased = 0;
    std::vector<std::string> m_navigations;
    std::vector<bool> m_cancelled;
    std::vector<WPARAM> m_keys; // key messages offered to the page, their key
    std::vector<UINT> m_keyMessages;
};

class CTestBrowser : public IHtmlBrowser
{
public:
    CTestBrowser(BrowserLog& log, CHtmlView* pView) : m_log(log), m_pView(pView) {}
    void Navigate(LPCTSTR lpszUrl, DWORD dwFlags, LPCTSTR lpszTarget, LPCTSTR lpszHeaders, const void* pPost,
                  DWORD dwPost) override
    {
        m_log.m_navigations.push_back(lpszUrl != NULL ? lpszUrl : "");
        // The view hears of it before the page would go.
        m_log.m_cancelled.push_back(
            m_pView->FireBeforeNavigate2(lpszUrl, dwFlags, lpszTarget, pPost, dwPost, lpszHeaders) != FALSE);
    }
    // A link of the page that the user follows: the view hears of it as the browser would tell it.
    bool Follow(LPCTSTR lpszUrl)
    {
        const bool bCancelled = m_pView->FireBeforeNavigate2(lpszUrl, 0, "", NULL, 0, "") != FALSE;
        m_log.m_cancelled.push_back(bCancelled);
        return bCancelled;
    }
    // The download control the browser gets when it asks its site (0: none given).
    DWORD DownloadControl() const
    {
        VARIANT value;
        ::VariantInit(&value);
        const DISPID DISPID_DOWNLOAD_CONTROL = -5512;
        if (!m_pView->GetAmbientProperty(DISPID_DOWNLOAD_CONTROL, &value) || value.vt != VT_I4)
            return 0;
        return (DWORD)value.lVal;
    }
    void SetRect(const RECT&) override {}
    BOOL TranslateAccelerator(MSG* pMsg) override
    {
        m_log.m_keys.push_back(pMsg->wParam);
        m_log.m_keyMessages.push_back(pMsg->message);
        return FALSE;
    }
    void Release() override { m_log.m_nReleased++; }

private:
    BrowserLog& m_log;
    CHtmlView* m_pView;
};

class CTestBrowserFactory : public IHtmlBrowserFactory
{
public:
    BrowserLog m_log;
    IHtmlBrowser* CreateBrowser(CHtmlView* pView) override
    {
        m_log.m_nCreated++;
        return new CTestBrowser(m_log, pView);
    }
};

// A goods record as the server sends it.
inline CGoodsMainInfo Goods(WORD wId, const char* pszName, const char* pszCode, BYTE byStock, BYTE byExchange,
                            short nNumber = 0)
{
    CGoodsMainInfo g;
    g.m_wGoodsId = wId;
    strncpy(g.m_szName, pszName, sizeof(g.m_szName) - 1);
    strncpy(g.m_szCode, pszCode, sizeof(g.m_szCode));
    g.m_byStockFlag = byStock;
    g.m_byExchange = byExchange;
    g.m_nCategory = nNumber;
    return g;
}

// The goods manager of the program filled with a table for a scope.
class GoodsScope
{
public:
    explicit GoodsScope(std::vector<CGoodsMainInfo> goods) : m_goods(std::move(goods)), m_pOld(GpGoodsManager)
    {
        m_pManager.reset(new CGoodsManager);
        GpGoodsManager = m_pManager.get();
        m_bFilled = GpGoodsManager->SetAllGoods(m_goods.data(), WORD(m_goods.size())) != FALSE;
    }
    ~GoodsScope() { GpGoodsManager = m_pOld; }
    bool Filled() const { return m_bFilled; }

private:
    std::vector<CGoodsMainInfo> m_goods;
    std::unique_ptr<CGoodsManager> m_pManager;
    CGoodsManager* m_pOld;
    bool m_bFilled = false;
};

// A program directory of the test's own.
class ProgramDirScope
{
public:
    ProgramDirScope() : m_folder(L"infoprog"), m_scope(AfxWideToGbk(m_folder.Wide().c_str()).c_str()) {}
    std::string Path() const { return AfxWideToGbk(m_folder.Wide().c_str()); }
    std::string PathOf(const char* pszRelative) const { return Path() + "\\" + pszRelative; }

private:
    tempfolder::TempFolder m_folder;
    CProgramDirectoryScope m_scope;
};

// This thread's queued messages, pre-translated by their windows and parents
// as the program's loop does, then dispatched.
inline void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
    {
        if (!CWnd::WalkPreTranslateTree(NULL, &msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

inline std::string WindowText(HWND hWnd)
{
    int n = ::GetWindowTextLengthW(hWnd);
    std::wstring str(n + 1, L'\0');
    ::GetWindowTextW(hWnd, &str[0], n + 1);
    str.resize(n);
    return AfxWideToGbk(str.c_str());
}

inline std::string ItemText(HWND hDlg, int nId)
{
    return WindowText(::GetDlgItem(hDlg, nId));
}

inline std::string ClassOf(HWND hWnd)
{
    char sz[64] = {};
    ::GetClassNameA(hWnd, sz, sizeof(sz));
    return sz;
}

// Class names of every window below hWnd.
inline std::vector<std::string> ChildClasses(HWND hWnd)
{
    std::vector<std::string> classes;
    ::EnumChildWindows(
        hWnd,
        [](HWND h, LPARAM l) -> BOOL
        {
            reinterpret_cast<std::vector<std::string>*>(l)->push_back(ClassOf(h));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&classes));
    return classes;
}
} // namespace infowintest
