// The main frame's connection upkeep, connect command and close sequence.
#include "Coordinator.h"

#include "AppMode.h"
#include "EmpetyDialog.h"
#include "ExitPassword.h"
#include "GlobalObjects.h"
#include "JxHollivar.h"
#include "Portvale.h"
#include "QuovexApp.h"
#include "TabBar.h"
#include "TimerSource.h"
#include "UserDir.h"
#include "ZorvanicMgr.h"

#include <string.h>

namespace
{
// How long the receive library is given to connect before the goods are registered
// again; asked of the timer source under this name.
const DWORD LOGIN_SETTLE_MS = 1000;
const char* const LOGIN_SETTLE_TIMER = "Quovex.LoginSettle";

void SetApplicationMode(int nMode)
{
    CQuovexApp* pApp = Gf_GetQuovexApp();
    if (pApp != NULL)
        pApp->SetAppMode(nMode);
    else
        Gf_SetAppMode(nMode);
}

CJxHollivar* LiveReceiver()
{
    return CJxHollivar::IsValidReceiver(GpHollivar) ? GpHollivar : NULL;
}

void StopReceiver()
{
    CJxHollivar* pReceiver = LiveReceiver();
    if (pReceiver == NULL)
        return;
    pReceiver->StopNetReceive();
    pReceiver->FreeReceive();
}
}

LRESULT CCoordinator::OnFrameNetBreak(WPARAM wParam, LPARAM)
{
    if (m_pToolBarMgr != NULL)
        m_pToolBarMgr->SetNetBreak(int(wParam));
    return 0;
}

LRESULT CCoordinator::OnFrameHeartbeat(WPARAM, LPARAM)
{
    if (m_pToolBarMgr != NULL)
        m_pToolBarMgr->SetFullHeart();
    return 0;
}

LRESULT CCoordinator::OnFrameReconnect(WPARAM, LPARAM)
{
    if (GpPortvale != NULL)
        GpPortvale->SetNetDiagnose(0);
    LoginAgain();
    return 0;
}

void CCoordinator::LoginAgain()
{
    if (GpPortvale == NULL)
        return;
    int nMode = APPMODE_NOT_LOGGED_IN;
    GpPortvale->SetConnectAgainMode(1);
    char szUserIni[260];
    lstrcpynA(szUserIni, g_szUserIniFile, sizeof(szUserIni));
    const BOOL bLoggedIn = GpPortvale->LoginServer(nMode, g_szUserDir, szUserIni, 0);
    if (bLoggedIn)
    {
        if (szUserIni[0] != '\0')
            lstrcpynA(g_szUserIniFile, szUserIni, sizeof(g_szUserIniFile));
        // A new session of the server: its shutdown announced before no longer holds.
        m_bServerExited = 0;
        SetApplicationMode(APPMODE_ONLINE);
        SendMessage(WM_FRAME_HEARTBEAT, 0, 0);
    }
    else if (nMode == APPMODE_NOT_LOGGED_IN)
    {
        // The server cannot be reached: online with a broken link, the receive
        // library keeps trying.
        SetApplicationMode(APPMODE_ONLINE);
        GpPortvale->SetAutoLoginSuccess(1);
        GpPortvale->SetNetDiagnose(0);
        SendMessage(WM_FRAME_NETBREAK, 1, 0);
    }
    else
    {
        // Refused, or the user chose another mode.
        SetApplicationMode(nMode);
        GpPortvale->SetAutoLoginSuccess(1);
        g_bLoginDone = FALSE;
        StopReceiver();
        SendMessage(WM_FRAME_NETBREAK, 0, 0);
        return;
    }
    if (g_EmpetyDlg.GetSafeHwnd() != NULL)
        g_EmpetyDlg.EndDialog(IDOK);
    // A new push session; after a login, with the identity and push port of this
    // login (another user, a server that sent the login elsewhere). A failed login
    // leaves the last login's.
    if (CJxHollivar* pReceiver = LiveReceiver())
        pReceiver->StopNetReceive();
    CQuovexApp* pApp = Gf_GetQuovexApp();
    if (pApp != NULL && (bLoggedIn || LiveReceiver() == NULL))
        pApp->CreateReceiveManager(this, FALSE);
    if (CJxHollivar* pReceiver = LiveReceiver())
    {
        pReceiver->InitReceive(GetSafeHwnd());
        pReceiver->StartNetReceive();
    }
    ::Sleep(AfxGetTimerPeriod(LOGIN_SETTLE_TIMER, LOGIN_SETTLE_MS));
    OnFrameAfterLogin(0, 0);
    SetFocus();
}

void CCoordinator::OnConnect()
{
    int nMode = Gf_GetAppMode();
    if (nMode == APPMODE_OFFLINE)
    {
        CQuovexApp* pApp = Gf_GetQuovexApp();
        if (pApp != NULL)
            pApp->ConnectAgain();
        return;
    }
    CJxHollivar* pReceiver = LiveReceiver();
    if (nMode != APPMODE_ONLINE || pReceiver == NULL)
        return;
    if (pReceiver->m_nConnectState == 0)
    {
        if (GpPortvale != NULL)
            GpPortvale->SetNetDiagnose(1);
        LoginAgain();
    }
    else if (pReceiver->m_nConnectState == 1)
    {
        if (!m_bServerExited && GpPortvale != NULL)
            GpPortvale->Logout(NULL);
        StopReceiver();
        SendMessage(WM_FRAME_NETBREAK, 1, 0);
    }
}

void CCoordinator::OnClose()
{
    if (!Gf_ConfirmExitPassword(this))
        return;
    // Asked before anything is put away, so that Cancel leaves the program as it was.
    if (!AskToKeepPageChanges())
        return;
    SaveWindowPosition();
    if (m_pToolBarMgr != NULL)
    {
        m_pToolBarMgr->SaveStatusBarSet();
        m_pToolBarMgr->SaveToolBarSet();
    }
    if (m_pTabBar != NULL)
    {
        m_pTabBar->SavePageBarColorToFile();
        m_pTabBar->WriteAddMenuItemToFile();
    }
    DeleteMarquee();
    m_bClosing = 1;
    if (!m_bServerExited && Gf_GetAppMode() == APPMODE_ONLINE && GpPortvale != NULL)
        GpPortvale->Logout(this);
    CFrameWnd::OnClose();
}

void CCoordinator::OnCloseCommand()
{
    OnClose();
}
