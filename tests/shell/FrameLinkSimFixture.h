#pragma once
// The main frame against the information simulator: the login and globals, the
// application object, the frame over the Simplified language library and the
// receive library connected to the push port; dialogs answered and recorded.
// Shared by the frame link tests and the tests of panes fed through the push path.
#include "Coordinator.h"

#include "AppMode.h"
#include "ClientInfo.h"
#include "Clock.h"
#include "CreateContext.h"
#include "EmptyPane.h"
#include "ExitPassword.h"
#include "FrameIds.h"
#include "GlobalHooks.h"
#include "GlobalObjects.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "JxHollivar.h"
#include "LoginTestSupport.h"
#include "MainFrameFixture.h"
#include "LinkFrame.h"
#include "MessagePump.h"
#include "Mutation.h"
#include "Portvale.h"
#include "QuovexApp.h"
#include "QuovexDoc.h"
#include "ReceiveDispatch.h"
#include "ResourceHandle.h"
#include "TimerSource.h"
#include "UserDirScope.h"
#include "ShellSettings.h"
#include "SimLaunch.h"
#include "UserDir.h"
#include "WholeFile.h"
#include "WindowTestSupport.h"
#include "ZorvanicMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace framelinksim
{
const int SERVER_MSG_TEMPLATE = 122;

// The goods' price record as the simulator holds it.
inline CGoodsPriceItem SimQuote(outsidetest::InfoSimulator& sim, WORD wGoodsId)
{
    CGoodsPriceItem item;
    std::string strAnswer = sim.Control("quote " + std::to_string(wGoodsId));
    std::vector<BYTE> bytes = outsidetest::FromHex(strAnswer.size() > 3 ? strAnswer.substr(3) : std::string());
    EXPECT_EQ(sizeof(item), bytes.size()) << strAnswer;
    if (bytes.size() == sizeof(item))
        memcpy(&item, bytes.data(), sizeof(item));
    return item;
}

inline std::string HexOf(const std::string& str)
{
    return outsidetest::Hex(str.data(), str.size());
}

// The page as far as the price manager asks: one pane showing one goods.
class TestPaneGoods : public CPriceShellService
{
public:
    WORD m_wGoodsId = 0;
    BOOL GetPageGoodsIds(CWordArray& arIds) override
    {
        if (m_wGoodsId != 0)
            arIds.Add(m_wGoodsId);
        return m_wGoodsId != 0;
    }
    BOOL IsGoodsAbsent(WORD) override { return TRUE; }
    BOOL IsQuotePane(CWnd*) override { return FALSE; }
    void RefreshOfflineQuotes(CWnd*) override {}
    void RefreshQuotes(CWnd*) override {}
};

// The frame with its notice queue in view.
class CNoticeFrame : public CCoordinator
{
public:
    std::string LastNotice() const
    {
        return m_aNotices.GetSize() > 0 ? std::string(m_aNotices[m_aNotices.GetSize() - 1]) : std::string();
    }
};

class FrameLinkSimTest : public portvaletest::LoginSimTest
{
protected:
    // Two users; the receive library's pause between attempts and the wait before
    // the goods are registered again after a login are short here.
    std::string SimOptions() const override { return "--user zhang:secret --user li:pass"; }
    CNamedTimerSource m_timer;
    CTimerSourceScope m_timerScope{&m_timer};
    TestPaneGoods m_paneGoods;
    CPriceShellService* m_pOldPriceShell = NULL;
    std::unique_ptr<CQuovexApp> m_pApp;
    // A second server that the first one sends the login to.
    std::unique_ptr<outsidetest::InfoSimulator> m_pOtherSim;
    HMODULE m_hLanguage = nullptr;
    HINSTANCE m_hOldResource = nullptr;
    CCoordinator* m_pFrame = nullptr;
    CQuovexDoc* m_pDoc = nullptr;
    // Template and text of each dialog shown, and whether it came while a
    // WM_RECV_DATA was being handled.
    struct Shown
    {
        int nTemplate;
        std::string strText;
    };
    std::vector<Shown> m_shown;

    void SetUp() override
    {
        m_timer.SetPeriods("Hollivar.RetryDelay=50;Quovex.LoginSettle=50");
        portvaletest::LoginSimTest::SetUp();
        ASSERT_TRUE(testsupport::WriteEmptyTitleGroupFile(m_program.Wide()));
        m_hLanguage = framefixture::UseLanguageLibrary(&m_hOldResource);
        ASSERT_NE(nullptr, m_hLanguage);
        lstrcpynA(g_szSysIniFile, m_strSysIni.c_str(), sizeof(g_szSysIniFile));
        g_GlobalObjectHooks = GLOBAL_OBJECT_HOOKS{};
        g_bLoginDone = FALSE;
        Gf_SetAppMode(APPMODE_NOT_LOGGED_IN);
        m_modal.m_pfnDialog = &FrameLinkSimTest::AnswerDialogBox;
        m_modal.m_pDialogContext = this;

        // The start: login and globals, then the application object owns the mode.
        EnableAutoLogin();
        CClientInfo info;
        ASSERT_TRUE(Gf_LoginAndCreateGlobals(&info)) << m_sim.Log();
        m_pApp = framefixture::NewApp(m_program.Path() + "\\App.ini");
        m_pApp->SetAppMode(APPMODE_ONLINE);
        ASSERT_TRUE(framefixture::RegisterFrameClass());
        m_paneGoods.m_wGoodsId = GoodsOf("1A0001");
        ASSERT_NE(0, m_paneGoods.m_wGoodsId);
        m_pOldPriceShell = GpPriceShellService;
        ASSERT_TRUE(CreateFrame());
        ASSERT_TRUE(m_pApp->CreateReceiveManager(m_pFrame, TRUE));
        ASSERT_TRUE(WaitForSim("pushers zhang", "OK 1"));
    }

    void TearDown() override
    {
        for (const std::string& strBox : Boxes())
            ADD_FAILURE() << "unexpected message box: " << strBox;
        framefixture::DestroyMainFrame(m_pFrame, m_pDoc);
        if (GpHollivar != NULL)
        {
            GpHollivar->StopNetReceive();
            GpHollivar->FreeReceive();
            delete GpHollivar;
            GpHollivar = NULL;
        }
        GpPriceShellService = m_pOldPriceShell;
        Gf_DeleteGlobalObjects();
        m_pSession = nullptr; // deleted with the globals
        m_pApp.reset();
        Gf_SetAppMode(APPMODE_NOT_LOGGED_IN);
        g_bLoginDone = FALSE;
        g_szSysIniFile[0] = '\0';
        g_szUserIniFile[0] = '\0';
        g_szUserDir[0] = '\0';
        framefixture::ReleaseLanguageLibrary(m_hLanguage, m_hOldResource);
        portvaletest::LoginSimTest::TearDown();
    }

    bool CreateFrame()
    {
        m_pDoc = new CQuovexDoc;
        m_pDoc->m_bAutoDelete = FALSE;
        m_pFrame = new CNoticeFrame;
        if (!framefixture::LoadMainFrame(m_pFrame, m_pDoc))
        {
            m_pFrame = nullptr; // deleted with its window
            return false;
        }
        framefixture::ShowMainFrame(m_pFrame, m_pDoc);
        // The page as the test shows it, in place of the frame's.
        GpPriceShellService = &m_paneGoods;
        return true;
    }

    static BOOL AnswerDialogBox(CWnd* pDialog, LPCTSTR lpszTemplateName, INT_PTR* pnResult, void* pContext)
    {
        FrameLinkSimTest* pTest = static_cast<FrameLinkSimTest*>(pContext);
        Shown shown{int(reinterpret_cast<ULONG_PTR>(lpszTemplateName)), std::string()};
        CString strText;
        if (shown.nTemplate == SERVER_MSG_TEMPLATE)
            pDialog->GetDlgItemText(1013, strText);
        shown.strText = static_cast<LPCTSTR>(strText);
        pTest->m_shown.push_back(shown);
        // The exit password is never given here.
        *pnResult = shown.nTemplate == IDD_PASSWORD_DLG ? IDCANCEL : IDOK;
        return TRUE;
    }

    // The login library's question after a login that found no server, answered No.
    void ExpectNoServerQuestion()
    {
        ASSERT_EQ(1u, Boxes().size());
        EXPECT_NE(std::string::npos, Boxes()[0].find("无法")) << Boxes()[0];
        m_modal.m_boxes.clear();
    }

    bool WaitForSim(const std::string& strCommand, const std::string& strAnswer, DWORD dwMs = 8000)
    {
        return testsupport::PumpUntil([&] { return m_sim.Control(strCommand) == strAnswer; }, dwMs);
    }
    WORD GoodsOf(const char* pszCode)
    {
        std::string str = m_sim.Control(std::string("find ") + pszCode);
        return str.size() > 3 ? WORD(atoi(str.c_str() + 3)) : 0;
    }
    CZorvanicStatusBar* StatusBar() { return dynamic_cast<CZorvanicStatusBar*>(m_pFrame->GetXStatusBar()); }
    int NetState()
    {
        CZorvanicStatusBar* pBar = StatusBar();
        return pBar != nullptr ? pBar->m_nNetState : -100;
    }
    // A service packet pushed to the terminal.
    void PushService(BYTE byType, const std::string& strHexBody)
    {
        Control("push-body zhang 11 " + std::to_string(byType) + " " + strHexBody);
    }
    // Goods pushed to the user's session reach the live item with the simulator's last tick.
    bool PushedTickReachesTheModel(WORD wGoodsId, const std::string& strUser = "zhang")
    {
        return PushedTickReachesTheModel(m_sim, wGoodsId, strUser);
    }
    bool PushedTickReachesTheModel(outsidetest::InfoSimulator& sim, WORD wGoodsId, const std::string& strUser)
    {
        sim.Control("rate 0");
        if (sim.Control("push-goods " + strUser + " " + std::to_string(wGoodsId) + " 3") != "OK 1")
            return false;
        const CGoodsPriceItem quote = SimQuote(sim, wGoodsId);
        return testsupport::PumpUntil(
            [&]
            {
                CGoodsPriceExItem* pItem = GpGoodsPriceManager->FindItem(wGoodsId);
                return pItem != NULL && pItem->m_PriceItem.m_Tick.m_nPrice == quote.m_Tick.m_nPrice &&
                       pItem->m_PriceItem.m_Tick.m_time == quote.m_Tick.m_time;
            });
    }
    // The receive library's run that a login started is connected, and the frame has
    // handled what its connection caused.
    bool WaitForNewRunConnected(const std::string& strUser = "zhang")
    {
        if (!WaitForSim("pushers " + strUser, "OK 1"))
            return false;
        const bool bConnected = testsupport::PumpUntil(
            [&]
            {
                return GpHollivar->m_nConnectState == 1 && GpHollivar->m_nLastEvent == HOLLIVAR_EVENT_CONNECTED &&
                       GpHollivar->m_nLastDetail == HOLLIVAR_CONNECTED_FIRST;
            });
        WindowTest::DrainMessages();
        return bConnected;
    }
    std::string ServerMessages()
    {
        std::string str;
        for (const Shown& shown : m_shown)
            if (shown.nTemplate == SERVER_MSG_TEMPLATE)
                str += shown.strText + ";";
        return str;
    }
};
} // namespace framelinksim
