#pragma once
// Helpers of the control tests: a plain framework window that hosts the
// controls and records the notifications it gets, and GBK byte views.
#include "Wnd.h"
#include "WindowTestSupport.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ControlTest
{
inline std::string Bytes(const CString& str)
{
    return std::string((LPCTSTR)str, str.GetLength());
}

// A control's text as the system holds it (UTF-16).
inline std::wstring Wide(HWND hWnd)
{
    int nLength = ::GetWindowTextLengthW(hWnd);
    std::wstring strText(nLength + 1, L'\0');
    nLength = ::GetWindowTextW(hWnd, &strText[0], nLength + 1);
    strText.resize(nLength);
    return strText;
}

struct CommandRecord
{
    UINT nID;
    UINT nCode;
    HWND hWndCtrl;
};

// A top-level framework window (not shown unless asked) that records every
// WM_COMMAND from its controls before the normal routing.
class CHostWnd : public CWnd
{
public:
    std::vector<CommandRecord> m_commands;

    BOOL CreateHost(BOOL bShow = FALSE)
    {
        if (!CreateEx(0, NULL, "控件测试", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20, 480, 360, NULL, NULL))
            return FALSE;
        if (bShow)
        {
            ShowWindow(SW_SHOWNORMAL);
            UpdateWindow();
        }
        return TRUE;
    }
    int CountCommands(UINT nID, UINT nCode) const
    {
        int nCount = 0;
        for (const CommandRecord& record : m_commands)
            if (record.nID == nID && record.nCode == nCode)
                nCount++;
        return nCount;
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_commands.push_back({LOWORD(wParam), HIWORD(wParam), (HWND)lParam});
        return CWnd::OnCommand(wParam, lParam);
    }
};

// A fixture with a host window that is destroyed (and the queue drained) afterwards.
template <class THost = CHostWnd>
class HostedTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_host.CreateHost(ShowHost())); }
    void TearDown() override
    {
        if (m_host.m_hWnd != NULL)
            m_host.DestroyWindow();
        WindowTest::DrainMessages();
    }
    virtual BOOL ShowHost() const { return FALSE; }
    CRect Place(int x, int y, int cx, int cy) const { return CRect(x, y, x + cx, y + cy); }

    THost m_host;
};
} // namespace ControlTest
