// The connect and login procedure of the application.
#include "CantrelApp.h"

#include "CantrelIds.h"
#include "ModalAnswerer.h"
#include "TextConvert.h"
#include "TradeDispatch.h"
#include "TradeLists.h"
#include "TradeLog.h"
#include "TradeSession.h"
#include "TradeSettings.h"
#include "TradeUtil.h"

#include <stdlib.h>
#include <string.h>

#include <string>

namespace
{
// Removes every file of the statement folder whose name does not begin with '.'.
void EmptySettleFolder()
{
    WIN32_FIND_DATAW info;
    HANDLE hFind = FindFirstFileW(L"settle\\*", &info);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do
    {
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || info.cFileName[0] == L'.')
            continue;
        DeleteFileW((std::wstring(L"settle\\") + info.cFileName).c_str());
    } while (FindNextFileW(hFind, &info));
    FindClose(hFind);
}

void ShowIf(BOOL bInteractive, LPCTSTR pszText)
{
    if (bInteractive)
        AfxMessageBox(pszText);
}
}

void CCantrelApp::ReadConnectSettings(TradeConnectSettings& settings)
{
    Gf_ReadConnectSettings(settings);
}

int CCantrelApp::ConnectServer(LPCTSTR pszAddress, UINT nPort, BOOL bInteractive)
{
    CTradeSession& link = g_TradeSession;
    // 1. Whatever connection there was goes.
    if (link.m_hSocket != INVALID_SOCKET)
    {
        link.ShutDown(1);
        link.Close();
    }
    // 2. The trading server (the one a proxy is asked to reach).
    link.m_strServerAddr = pszAddress != nullptr ? pszAddress : "";
    link.m_nServerPort = nPort;
    // 3. A new socket.
    if (!link.Create(0, SOCK_STREAM, FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE))
    {
        g_MessageText.LoadString(IDS_SOCKETS_INIT_FAILED);
        g_TradeLog.WriteLine(g_MessageText);
        ShowIf(bInteractive, g_MessageText);
        return -1;
    }
    // 4. Directly or through the proxy.
    const BOOL bProxy = g_ConnectSettings.m_nProxyInUse != 0;
    CString strTarget = bProxy ? g_ConnectSettings.m_strProxyAddress : link.m_strServerAddr;
    const UINT nTargetPort = bProxy ? g_ConnectSettings.m_nProxyPort : nPort;
    const BOOL bUser = bProxy && !g_ConnectSettings.m_strProxyUserName.IsEmpty();
    // 5.
    if (link.Connect(strTarget, nTargetPort, bUser ? (LPCTSTR)g_ConnectSettings.m_strProxyUserName : nullptr,
                     bUser ? (LPCTSTR)g_ConnectSettings.m_strProxyPassword : nullptr))
        return 1;
    // 6.
    m_nLastConnectError = CAsyncSocket::GetLastError();
    CString strText;
    strText.Format(CANTREL_TEXT_CONNECT_ERROR, Gf_WinsockErrorText(m_nLastConnectError));
    g_TradeLog.WriteLine(strText);
    return 0;
}

BOOL CCantrelApp::LoginToServer(BOOL bInteractive)
{
    CTradeSession& link = g_TradeSession;
    TradeConnectSettings& settings = g_ConnectSettings;
    // 1. Heartbeat values.
    link.m_nPingInterval = Gf_ReadIniKeyInt("Config", "Ping Interval");
    link.m_nPingTimeout = Gf_ReadIniKeyInt("Config", "Ping TimeOut");
    int nRefusals = 0;
    BOOL bConnected = FALSE;
    m_strLoginRefusal.Empty();
    BOOL bAsk = bInteractive;
    CString strOrderNo;

    for (;;)
    {
        // 2. The login dialog (interactive only).
        if (bAsk)
        {
            CString strUser, strPassword, strIdentityPassword;
            if (!RunLoginDialog(strUser, strPassword, strIdentityPassword))
                return FALSE;
            settings.m_strAccount = strUser;
            settings.m_strPassword = strPassword;
            settings.m_strIdentityPassword = strIdentityPassword;
            ReadConnectSettings(settings);
            settings.m_strCurrentServer.Empty();
            if (settings.m_slots[0].m_nPort == 0 && settings.m_slots[1].m_nPort == 0 &&
                settings.m_slots[2].m_nPort == 0)
            {
                AfxMessageBox(CANTREL_TEXT_NEED_SERVER);
                continue;
            }
            CString strLine;
            strLine.Format(CANTREL_TEXT_LOGGING_IN, (LPCTSTR)settings.m_strAccount);
            g_TradeLog.WriteLine(strLine);
            if (settings.m_nUseValidate)
            {
                char szMessage[256];
                if (!IdentifyByPlugin(settings.m_strValidateDll, settings.m_strValidateAddress,
                                      settings.m_nValidatePort, settings.m_strAccount, settings.m_strIdentityPassword,
                                      settings.m_nProxyInUse, settings.m_strProxyAddress, settings.m_nProxyPort,
                                      szMessage, sizeof(szMessage)))
                {
                    AfxMessageBox(szMessage);
                    continue;
                }
                // The method name is sent in a field of 31 characters.
                szMessage[TRADE_ORDER_METHOD_MAX] = '\0';
                settings.m_strOrderMethod = szMessage;
            }
            else
            {
                settings.m_strOrderMethod = TRADE_DEFAULT_ORDER_METHOD;
            }
        }
        bAsk = bInteractive;

        // 3. The first server that answers.
        if (!bConnected)
        {
            for (int i = 0; i < 3 && !bConnected; i++)
            {
                const TradeServerSlot& slot = settings.m_slots[i];
                if (slot.m_nPort == 0)
                    continue;
                const int nResult = ConnectServer(slot.m_strAddress, slot.m_nPort, bInteractive);
                if (nResult < 0)
                    return FALSE;
                if (nResult == 1)
                {
                    bConnected = TRUE;
                    settings.m_strCurrentServer = slot.m_strAddress;
                }
                else
                {
                    settings.m_strCurrentServer.Empty();
                }
            }
            if (!bConnected)
            {
                if (!bInteractive)
                    return FALSE;
                CString strText;
                strText.Format(CANTREL_TEXT_CONNECT_ERROR, Gf_WinsockErrorText(m_nLastConnectError));
                AfxMessageBox(strText);
                g_TradeLog.WriteLine(strText);
                RunTestServerDialog();
                continue;
            }
        }

        // 4. The client mode of the settings as they are now.
        g_ClientMode = (BYTE)(Gf_ReadIniKeyInt("Config", "Client Mode") != 0 ? 7 : 1);

        // 5. The packed form of a long account.
        char szPacked[16] = {};
        const int nPack = PackClientNo(settings.m_strAccount, szPacked);
        if (nPack == -1 || nPack == -2)
        {
            ShowIf(bInteractive, nPack == -1 ? CANTREL_TEXT_NON_DIGIT : CANTREL_TEXT_BAD_LENGTH);
            return FALSE;
        }

        // 6. The program's file version.
        CFileVersionInfo version(nullptr, nullptr, nullptr);
        const CString strVersion = version.m_strFileVersion;

        // 7. A packed account first learns the number it stands for.
        if (settings.m_strAccount != szPacked)
        {
            link.Login('*', g_ClientMode, settings.m_strOrderMethod, szPacked, settings.m_strPassword, g_Rights,
                       strOrderNo, 0, strVersion);
            // The answer names the customer only when it packs to the form sent: a
            // refusal's rights letters are no account.
            char szAgain[16] = {};
            const BOOL bSame =
                !g_Rights.IsEmpty() && PackClientNo(g_Rights, szAgain) == 0 && memcmp(szAgain, szPacked, 10) == 0;
            if (!bSame)
            {
                ShowIf(bInteractive, CANTREL_TEXT_UNKNOWN_PACKED);
                return FALSE;
            }
            settings.m_strAccount = g_Rights;
            link.m_strAccount = g_Rights;
        }

        // 8. The login.
        if (link.Login('*', g_ClientMode, settings.m_strOrderMethod, settings.m_strAccount, settings.m_strPassword,
                       g_Rights, strOrderNo, 0, strVersion))
            break;

        // 9. Refused.
        link.m_strPassword.Empty();
        g_TradeLog.WriteLine(link.m_szText);
        ShowIf(bInteractive, link.m_szText);
        if (nRefusals >= 3)
        {
            if (bInteractive)
            {
                // The start ends with this: the user learns why.
                g_TradeLog.WriteLine(CANTREL_TEXT_TOO_MANY_REFUSALS);
                AfxMessageBox(CANTREL_TEXT_TOO_MANY_REFUSALS);
            }
            else
            {
                // A re-login of the running program: it runs on, and the
                // main window shows the refusal.
                m_strLoginRefusal = link.m_szText;
                CString strLine;
                strLine.Format(CANTREL_TEXT_RELOGIN_REFUSALS, (LPCTSTR)m_strLoginRefusal);
                g_TradeLog.WriteLine(strLine);
            }
            return FALSE;
        }
        nRefusals++;
        if (bConnected)
        {
            link.ShutDown(1);
            link.Close();
            bConnected = FALSE;
        }
    }

    // 10. The right to run the client.
    if (g_Rights.Find('A') < 0)
    {
        g_TradeLog.WriteLine(CANTREL_TEXT_NO_RIGHT);
        ShowIf(bInteractive, CANTREL_TEXT_NO_RIGHT);
        return FALSE;
    }
    // 11. The own trade codes in customer mode.
    if (g_ClientMode == 7)
        link.QueryTradeCodes('*', settings.m_strAccount);
    // 12. Statements of an earlier login go.
    EmptySettleFolder();
    // 13.
    g_NextLocalOrderNo = atoi(strOrderNo);
    g_BatchSerialNo = 1;
    g_OwnAccount = settings.m_strAccount;
    // 14. A trader's batch groups: a batch order may come before the batch
    // page has ever been opened.
    if (g_ClientMode == 1 && g_Rights.Find('B') >= 0)
        link.QueryBatchGroups();
    return TRUE;
}
