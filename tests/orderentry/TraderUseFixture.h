#pragma once
// The started client as a trader uses it: a start logged in against the
// trading simulator, and the keys, characters and clicks of a user going
// through the program's own message loop (the application's pre-translation,
// then translation and dispatch).
#include "CantrelDlg.h"
#include "CantrelTestApp.h"

#include "CantrelGlobals.h"
#include "MessagePump.h"
#include "TextConvert.h"
#include "TradeLists.h"
#include "TradeSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string.h>

namespace cantreltest
{
class TraderUseFixture : public SheetFixture
{
protected:
    void TearDown() override
    {
        EndStart();
        SheetFixture::TearDown();
    }
    // The simulator (with a script), the settings and a start logged in as
    // the trader; the contracts listed.
    void Start(const std::string& strConfig = "Client Mode=0\r\n", const std::string& strSim = std::string(),
               const std::string& strScript = std::string())
    {
        ASSERT_NO_FATAL_FAILURE(m_sim.Start("--account --connections 4 " + strSim, strScript));
        WriteIni(IniText(m_sim.m_nPort, strConfig));
        m_pApp->Login("80001234");
        ASSERT_TRUE(m_pApp->InitInstance()) << ::testing::PrintToString(Boxes());
        m_bStarted = true;
        ASSERT_NE(nullptr, Sheet());
        ASSERT_TRUE(testsupport::PumpUntil([] { return g_ContractList.GetCount() == 6; }));
    }
    // What the program's message loop does with each message: the
    // application's pre-translation (the windows' own keys, then the dialog
    // manager), else translation and dispatch.
    static void PumpLoop()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
            {
                PostQuitMessage((int)msg.wParam);
                break;
            }
            if (!AfxGetApp()->PreTranslateMessage(&msg))
            {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }
    // A key pressed and released on the focused window.
    static void Press(UINT nKey, bool bAlt = false)
    {
        HWND hFocus = ::GetFocus();
        const LPARAM lAlt = bAlt ? (1 << 29) : 0;
        ::PostMessage(hFocus, bAlt ? WM_SYSKEYDOWN : WM_KEYDOWN, nKey, 1 | lAlt);
        ::PostMessage(hFocus, bAlt ? WM_SYSKEYUP : WM_KEYUP, nKey, 0xC0000001 | lAlt);
        PumpLoop();
    }
    // Characters typed into the focused window.
    static void TypeKeys(const char* pszText)
    {
        for (wchar_t ch : AfxGbkToWide(pszText))
        {
            ::PostMessageW(::GetFocus(), WM_CHAR, ch, 1);
            PumpLoop();
        }
    }
    HWND OrderItem(int nId) const { return ::GetDlgItem(Sheet()->m_orderPage.m_hWnd, nId); }
    static CString Text(HWND hWnd)
    {
        CString str;
        CWnd::FromHandle(hWnd)->GetWindowText(str);
        return str;
    }
    CString StatusText() const { return Text(::GetDlgItem(Sheet()->m_hWnd, CANTREL_STATUS_BUTTON)); }
    bool HasLog(const std::string& strLine) const
    {
        const auto lines = LogLines();
        return std::find(lines.begin(), lines.end(), strLine) != lines.end();
    }
    size_t Received(int nType) const
    {
        return m_sim.Lines(("RECV type=" + std::to_string(nType) + " ").c_str()).size();
    }
    // An order of the trader's customer 800001 through the link.
    static void SendOrder(const char* pszContract, DWORD dwLots, BYTE byFlags)
    {
        TradeOrder order;
        memset(&order, 0, sizeof(order));
        Gf_SetTradeText(order.m_szTrader, "80001234");
        Gf_SetTradeText(order.m_szCustomer, "800001");
        Gf_SetTradeText(order.m_szContract, pszContract);
        Gf_SetTradeText(order.m_szPrice, "3500");
        Gf_SetTradeText(order.m_szTradeCode, "G800001");
        order.m_dwVolume = dwLots;
        order.m_dwVolume2 = dwLots;
        order.m_byFlags = byFlags;
        ASSERT_TRUE(g_TradeSession.SendOrder(order, 'G', nullptr));
    }
};
}
