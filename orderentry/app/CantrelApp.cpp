/*
 * Runs the client from start to end: InitInstance brings up sockets, log, settings, instance
 * check, cipher, main sheet, login and hot key in a fixed order, and ExitInstance takes them down.
 * Several steps can end the start early, so ExitInstance checks flags and handles to see what was
 * reached. The steps share state through globals: the title names the instance mutex, the
 * command-line record is filled before the login and serves the notifications after login and at
 * exit, and the outcome of the settlement queries is read from globals too.
 */
#include "CantrelApp.h"

#include "AsyncSocket.h"
#include "CantrelDlg.h"
#include "CantrelIds.h"
#include "ControlHelpers.h"
#include "IdentityPlugin.h"
#include "LoginDlg.h"
#include "ModalAnswerer.h"
#include "SettleConfirmDlg.h"
#include "TextConvert.h"
#include "TradeCipher.h"
#include "TradeLists.h"
#include "TradeLog.h"
#include "TradeSession.h"
#include "TradeSettings.h"
#include "TradeUtil.h"
#include "TestServerDlg.h"
#include "Unzip.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

namespace
{
// Modeless sheet styles: popup, visible, caption, system menu, sizing frame,
// minimise and maximise boxes, modal frame, with or without system-modal.
const DWORD SHEET_STYLE_SYSMODAL = 0x90CF0082;
// Differs from the value above only in bit 0x02, DS_SYSMODAL; InitInstance picks between them by
// the SysModal setting.
const DWORD SHEET_STYLE = 0x90CF0080;
}

CCantrelApp::CCantrelApp()
    : m_pMainDlg(nullptr), m_nLastConnectError(0), m_hInstanceMutex(nullptr), m_bWinsockStarted(FALSE),
      m_bSocketsInitialised(FALSE), m_bHotKeyRegistered(FALSE), m_hHotKeyWnd(nullptr)
{
}

CCantrelApp::~CCantrelApp()
{
    // ExitInstance sets both members to null after freeing them, so nothing is freed twice when it
    // has run before.
    delete m_pMainDlg;
    m_pMainDlg = nullptr;
    if (m_hInstanceMutex != nullptr)
        CloseHandle(m_hInstanceMutex);
}

// ---- Start ---------------------------------------------------------------------------------------

BOOL CCantrelApp::LocateIniFile(CString& strPath)
{
    return Gf_LocateIniFile(strPath, m_pszExeName);
}

BOOL CCantrelApp::InitInstance()
{
    // 1. Windows Sockets 2.2.
    WSADATA wsaData;
    if (WSAStartup(MAKEWORD(2, 2), &wsaData) != 0)
    {
        AfxMessageBox(CANTREL_TEXT_WINSOCK_FAILED);
        return FALSE;
    }
    m_bWinsockStarted = TRUE;

    // 2. The daily log.
    g_TradeLog.OpenDaily();

    // 3. The program's title.
    CFileVersionInfo version(nullptr, "080404b0", "FileDescription");
    // The title also names the mutex in CheckInstance, so it has to be complete before that step.
    // As it holds the file version, a client with another version makes another mutex and does not
    // count as a second instance.
    g_AppTitle = version.m_strValue + " " + version.m_strFileVersion;

    // 4. The settings file; its keys of the log and the link.
    CString strIniPath;
    // Comes before the first settings key is read, because this call sets g_IniPath.
    if (!LocateIniFile(strIniPath))
        return FALSE;
    CTradeSettings::ApplyCipherKeys();

    // 5. Client mode and the command-line switch.
    g_ClientMode = (BYTE)(Gf_ReadIniKeyInt("Config", "Client Mode") != 0 ? 7 : 1);
    // Command-line records work in mode 7 only; in mode 1 the UseCmdLine key is not even read. Any
    // nonzero Client Mode gives 7, so 3 counts the same as 7.
    g_UseCmdLine = g_ClientMode == 7 ? Gf_ReadIniKeyInt("Config", "UseCmdLine") : 0;
    memset(&g_CmdRecord, 0, sizeof(g_CmdRecord));

    // 6. Command line and single instance.
    if (!CheckInstance())
        return FALSE;

    // 7. Display values; ClearAllAfterOrder and the version text are written.
    ReadStartSettings();

    // 8.
    g_TradeLog.WriteLine(CANTREL_TEXT_STARTED);
    g_TradeLog.WriteLine(CANTREL_TEXT_VERSION);
    g_TradeLog.WriteLine(g_AppTitle);

    // 9. The framework's sockets.
    if (!AfxSocketInit())
    {
        AfxMessageBox(IDS_SOCKETS_INIT_FAILED);
        g_TradeLog.WriteLine(CANTREL_TEXT_SOCKETS_FAILED_LOG);
        return FALSE;
    }
    m_bSocketsInitialised = TRUE;
    g_TradeLog.WriteLine(CANTREL_TEXT_SOCKETS_OK);

    // 10. Control containment and the block cipher.
    AfxEnableControlContainer();
    if (Gf_DesInit(0) != 0)
    {
        g_MessageText.LoadString(IDS_CIPHER_INIT_FAILED);
        g_TradeLog.WriteLine(g_MessageText);
        AfxMessageBox(IDS_CIPHER_INIT_FAILED);
        return FALSE;
    }

    // 11. The pseudo-random generator (the keypad's shuffle).
    srand((unsigned)time(nullptr));

    // 12, 13. Hot key, transfer wait, order codes and the order field walk.
    ReadOrderSettings();

    // 14. The main sheet; the link's host and dispatcher.
    AfxInitRichEdit();
    // Only the object is made here; its window follows in step 19, after the login. The dispatcher
    // and the link host need the pointer now, because LoginToServer already works over the session
    // they are attached to.
    m_pMainDlg = new CCantrelDlg(g_AppTitle);
    m_dispatcher.SetPages(m_pMainDlg);
    m_linkHost.SetSheet(m_pMainDlg);
    g_TradeSession.SetHost(&m_linkHost);
    g_TradeSession.SetDispatcher(&m_dispatcher);

    // 15. Connect and log in.
    if (!LoginToServer(TRUE))
        return FALSE;

    // 16. The calling program learns that the client is logged in.
    Gf_NotifyCmdWindow(g_CmdRecord, g_CmdRecord.m_nLoginMsg, 0, 0);

    // 17. A settlement statement waiting for confirmation.
    if (g_ClientMode == 7 && !ShowSettlementAtLogin())
        return FALSE;

    // 18. The sheet becomes the main window; the broker's name.
    m_pMainWnd = m_pMainDlg;
    m_pMainDlg->SetCustomName(Gf_ReadIniKey("Config", "custom"));

    // 19. The sheet's window.
    m_pMainDlg->CreateSheet(Gf_ReadIniKeyInt("Config", "SysModal") == 1 ? SHEET_STYLE_SYSMODAL : SHEET_STYLE);

    // 20. The hot key.
    RegisterHotKey();

    // 21, 22.
    m_pMainDlg->RestoreStoredOrders();
    g_OrderSeq = 1;
    return TRUE;
}

// With UseCmdLine on, a second start either hands over its parsed record or reports the conflict,
// while a first start goes on with an order record or with no usable record at all. With it off, a
// leading '|' ends the start, and a second start is stopped only by the SingleApp setting. Each
// FALSE ends InitInstance.
BOOL CCantrelApp::CheckInstance()
{
    const std::wstring strMutexName = AfxGbkToWide(g_AppTitle);
    m_hInstanceMutex = CreateMutexW(nullptr, TRUE, strMutexName.c_str());
    // The error code is read straight after CreateMutexW, before another call can overwrite it. An
    // existing mutex still yields a valid handle, so only the code tells a second start from a
    // first. If no handle comes back, the start counts as the first.
    const BOOL bOtherInstance = m_hInstanceMutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
    LPCTSTR pszCommandLine = m_lpCmdLine != nullptr ? m_lpCmdLine : "";

    if (g_UseCmdLine)
    {
        if (!ParseCmdRecord(pszCommandLine, g_CmdRecord))
        {
            if (bOtherInstance)
            {
                CString strText;
                strText.Format(CANTREL_TEXT_SINGLE_INSTANCE, (LPCTSTR)g_AppTitle);
                AfxMessageBox(strText);
                return FALSE;
            }
            // A failed parse may have filled part of the record; zeroed, it lets the client start
            // as if no command had been given.
            memset(&g_CmdRecord, 0, sizeof(g_CmdRecord));
            return TRUE;
        }
        if (bOtherInstance)
        {
            HandOverCmdRecord(g_CmdRecord);
            memset(&g_CmdRecord, 0, sizeof(g_CmdRecord));
            return FALSE;
        }
        // A first start accepts only an order record. Any other code ends it, and the zeroed
        // record leaves ExitInstance a stop message number of 0.
        if (g_CmdRecord.m_nCode != (DWORD)CMD_CODE_ORDER)
        {
            memset(&g_CmdRecord, 0, sizeof(g_CmdRecord));
            return FALSE;
        }
        return TRUE;
    }
    // Without UseCmdLine such a command line is not parsed, and the start ends without a message
    // box.
    if (pszCommandLine[0] == '|')
        return FALSE;
    if (bOtherInstance && Gf_ReadIniKeyInt("Config", "SingleApp") != 0)
    {
        CString strText;
        strText.Format(CANTREL_TEXT_SINGLE_INSTANCE, (LPCTSTR)g_AppTitle);
        AfxMessageBox(strText);
        return FALSE;
    }
    return TRUE;
}

// Runs after CheckInstance, so a second start that was turned away has not written the start
// defaults to the settings.
void CCantrelApp::ReadStartSettings()
{
    g_RandomKey = Gf_ReadIniKeyInt("Config", "RandomKey");
    g_ViewCustName = Gf_ReadIniKeyInt("Config", "ViewCustName");
    g_EnableInputYHMM = Gf_ReadIniKeyInt("Config", "EnableInputYHMM");
    g_ClearAllAfterOrder = CTradeSettings::WriteStartDefaults();
    // The setting is in seconds, the global in milliseconds: 3 becomes 3000. The key is looked up
    // exactly as spelled here.
    g_HQRefreshMs = Gf_ReadIniKeyInt("Config", "HQRefurbisgTime") * 1000;
    g_HQColor[0] = Gf_ReadIniKeyInt("HQColor", "Read");
    g_HQColor[1] = Gf_ReadIniKeyInt("HQColor", "Green");
    g_HQColor[2] = Gf_ReadIniKeyInt("HQColor", "Blue");
}

void CCantrelApp::ReadOrderSettings()
{
    g_HotKeyVirtualKey = Gf_ReadIniKeyInt("Config", "热键");
    g_HotKeyState = Gf_ReadIniKeyInt("Config", "热键状态");
    g_YQZZWaitingTime = (DWORD)Gf_ReadIniKeyInt("Config", "YQZZWaitingTime");
    static const char* const s_codeKeys[7] = {"买入", "卖出", "开仓", "平仓", "平今", "投机", "保值"};
    for (int i = 0; i < 7; i++)
    {
        const CString strCode = Gf_ReadIniKey("Config", s_codeKeys[i]);
        // Only the first byte counts, so "12" gives '1'. An empty value stores '\0' over the
        // built-in default, and g_OrderCodes read as a string then ends at that place.
        g_OrderCodes[i] = strCode.IsEmpty() ? '\0' : strCode[0];
    }
    g_OrderCodes[7] = '\0';
    g_PLVerify = Gf_ReadIniKeyInt("Config", "PLVerify");
    Gf_ReadOrderFieldOrder();
    g_AutoFlushOrder = Gf_ReadIniKeyInt("Config", "AutoFlushOrder");
    g_AutoFlushQOrder = Gf_ReadIniKeyInt("Config", "AutoFlushQOrder");
    g_AutoFlushFund = Gf_ReadIniKeyInt("Config", "AutoFlushFund");
    g_AutoFlushPosition = Gf_ReadIniKeyInt("Config", "AutoFlushPosition");
    g_AutoFlushDeal = Gf_ReadIniKeyInt("Config", "AutoFlushDeal");
}

void CCantrelApp::RegisterHotKey()
{
    g_HotKeyText = Gf_HotKeyText(g_HotKeyState, g_HotKeyVirtualKey);
    HWND hWnd = m_pMainDlg != nullptr ? m_pMainDlg->m_hWnd : nullptr;
    // Needs the sheet's window, so it follows CreateSheet. A combination already taken only brings
    // a message box; the client goes on without a hot key.
    if (::RegisterHotKey(hWnd, CANTREL_HOTKEY_ID, Gf_HotKeyModifiers(g_HotKeyState), (UINT)g_HotKeyVirtualKey))
    {
        m_bHotKeyRegistered = TRUE;
        // UnregisterHotKey needs the same window handle as the registration, so it is kept apart
        // from the sheet.
        m_hHotKeyWnd = hWnd;
    }
    else
    {
        AfxMessageBox(CANTREL_TEXT_HOTKEY_TAKEN);
    }
}

// Returns TRUE whenever a query fails or nothing waits, so trouble in fetching the statement does
// not stop the start. FALSE comes from two places only: the text file cannot be opened, or flag
// '2' meets a dialog that was not answered with IDOK.
BOOL CCantrelApp::ShowSettlementAtLogin()
{
    const CString strAccount = g_ConnectSettings.m_strAccount;
    // 1. The files prepared for the account.
    g_SettleFlag = '\0';
    if (!g_TradeSession.QueryFiles('0', "T_SETTLE", strAccount, strAccount))
        return TRUE;
    // The flag was cleared before the query, so '\0' here means that none was set by it.
    if (g_SettleFlag == '\0' || g_SettleFlag == '0')
        return TRUE;
    // 2. Confirmed already?
    g_SettleConfirmRow.Empty();
    if (!g_TradeSession.QuerySettleConfirm(strAccount))
        return TRUE;
    // Index 9 is the tenth character, hence the length test first. Only '0' there leads on to the
    // statement; a shorter row or another character ends the step with TRUE.
    if (g_SettleConfirmRow.GetLength() < 10 || g_SettleConfirmRow[9] != '0')
        return TRUE;
    // 3. The latest statement.
    if (!g_TradeSession.QuerySettlementStatement(strAccount, ""))
        return TRUE;
    // 4. Unpacked into its text file.
    CString strArchive, strTextPath;
    strArchive.Format(TRADE_SETTLE_PATH, (LPCTSTR)strAccount);
    strTextPath.Format(CANTREL_SETTLE_TEXT_PATH, (LPCTSTR)strAccount);
    UnpackStatement(strArchive, strTextPath);
    // 5, 6. The text with CR LF line ends.
    FILE* pFile = _wfopen(AfxGbkToWide(strTextPath).c_str(), L"rt");
    if (pFile == nullptr)
    {
        AfxMessageBox(CANTREL_TEXT_SETTLE_OPEN_FAILED);
        return FALSE;
    }
    CString strStatement;
    char szLine[4096];
    while (fgets(szLine, sizeof(szLine), pFile) != nullptr)
    {
        size_t nLength = strlen(szLine);
        // A line longer than 4095 bytes arrives in pieces, and only the last one ends in '\n', so
        // the line end is added once. Text mode has already turned CR LF into LF, so "abc" with
        // its line end becomes "abc\r\n" without a doubled CR.
        if (nLength > 0 && szLine[nLength - 1] == '\n')
        {
            szLine[nLength - 1] = '\0';
            strStatement += szLine;
            strStatement += "\r\n";
        }
        else
        {
            strStatement += szLine;
        }
    }
    fclose(pFile);
    g_TradeLog.WriteLine(CANTREL_TEXT_SETTLE_FETCHED);
    // 7 to 9. Confirmation.
    if (RunSettleConfirmDialog(strStatement) == IDOK)
    {
        // The user's consent is enough to go on: a failed ConfirmSettlement is logged but does not
        // end the start.
        g_TradeLog.WriteLine(g_TradeSession.ConfirmSettlement(strAccount) ? CANTREL_TEXT_SETTLE_CONFIRMED
                                                                          : CANTREL_TEXT_SETTLE_CONFIRM_FAILED);
        return TRUE;
    }
    // Flag '2' makes the confirmation compulsory; with another flag the client starts unconfirmed.
    if (g_SettleFlag == '2')
    {
        g_TradeLog.WriteLine(CANTREL_TEXT_SETTLE_NOT_CONFIRMED);
        return FALSE;
    }
    return TRUE;
}

// ---- Stop ----------------------------------------------------------------------------------------

int CCantrelApp::ExitInstance()
{
    g_TradeLog.WriteLine(CANTREL_TEXT_EXIT);
    Gf_DesRelease();
    // Done while the sheet still exists, since deleting it below would take the window the hot key
    // belongs to.
    if (m_bHotKeyRegistered)
    {
        ::UnregisterHotKey(m_hHotKeyWnd, CANTREL_HOTKEY_ID);
        m_bHotKeyRegistered = FALSE;
        m_hHotKeyWnd = nullptr;
    }
    // Otherwise the base class would be left with a pointer to the sheet deleted below.
    if (m_pMainWnd == m_pMainDlg)
        m_pMainWnd = nullptr;
    // Both are detached before the sheet is deleted, because closing the session further down
    // could still reach them.
    m_dispatcher.SetPages(nullptr);
    m_linkHost.SetSheet(nullptr);
    delete m_pMainDlg;
    m_pMainDlg = nullptr;
    // The link goes with the program: its socket, host and dispatcher.
    if (g_TradeSession.m_hSocket != INVALID_SOCKET)
        g_TradeSession.Close();
    // The session is a global of its own, while host and dispatcher are members of this object, so
    // it must not keep their addresses.
    g_TradeSession.SetDispatcher(nullptr);
    g_TradeSession.SetHost(nullptr);
    if (m_bSocketsInitialised)
    {
        AfxSocketTerm();
        m_bSocketsInitialised = FALSE;
    }
    if (m_bWinsockStarted)
    {
        // Winsock counts startups, so this balances the WSAStartup of step 1 and comes after the
        // socket is closed.
        WSACleanup();
        m_bWinsockStarted = FALSE;
    }
    Gf_NotifyCmdWindow(g_CmdRecord, g_CmdRecord.m_nStopMsg, 0, 0);
    if (m_hInstanceMutex != nullptr)
    {
        // The mutex name disappears with its last handle; from then on a new start counts as the
        // first instance.
        CloseHandle(m_hInstanceMutex);
        m_hInstanceMutex = nullptr;
    }
    // Closed without a chance of an exception: the program is ending.
    g_TradeLog.Abort();
    return CWinApp::ExitInstance();
}

// ---- Dialogs of the start ------------------------------------------------------------------------

BOOL CCantrelApp::RunLoginDialog(CString& strUserName, CString& strPassword, CString& strIdentityPassword)
{
    // On anything but OK the three output strings stay as the caller passed them.
    CLoginDlg dlg(nullptr);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    strUserName = dlg.m_strUserName;
    strPassword = dlg.m_strPassword;
    strIdentityPassword = dlg.m_strIdentityPassword;
    // The dialog keeps no password once handed over.
    dlg.ForgetPasswords();
    return TRUE;
}

void CCantrelApp::RunTestServerDialog()
{
    CTestServerDlg dlg;
    dlg.DoModal();
}

BOOL CCantrelApp::UnpackStatement(LPCTSTR pszArchivePath, LPCTSTR pszTextPath)
{
    // The text file exists afterwards exactly when the archive unpacked.
    CUnzip unzip(pszArchivePath);
    return unzip.SwapSize(pszTextPath) == QUINTARC_OK;
}

INT_PTR CCantrelApp::RunSettleConfirmDialog(const CString& strStatement)
{
    CSettleConfirmDlg dlg(nullptr);
    // Has to be set before DoModal, which returns only once the dialog is over.
    dlg.m_strStatement = strStatement;
    return dlg.DoModal();
}

// ---- Plug-ins and the command line ---------------------------------------------------------------

int CCantrelApp::IdentifyByPlugin(LPCTSTR pszFileName, LPCTSTR pszServer, UINT nPort, LPCTSTR pszAccount,
                                  LPCTSTR pszPassword, int bProxy, LPCTSTR pszProxyAddress, UINT nProxyPort,
                                  char* pszMessage, int nMessageSize)
{
    return Gf_IdentifyByPlugin(pszFileName, pszServer, nPort, pszAccount, pszPassword, bProxy, pszProxyAddress,
                               nProxyPort, pszMessage, nMessageSize);
}

BOOL CCantrelApp::ChangeIdentityPassword(LPCTSTR pszOldPassword, LPCTSTR pszNewPassword)
{
    // Works on the global connection settings, so it applies to the server and account held there
    // at the time of the call.
    return Gf_ChangeIdentityPassword(g_ConnectSettings, pszOldPassword, pszNewPassword);
}

BOOL CCantrelApp::ParseCmdRecord(LPCTSTR pszCommandLine, CmdRecord& record)
{
    return Gf_ParseCmdRecord(pszCommandLine, record);
}

int CCantrelApp::HandOverCmdRecord(const CmdRecord& record)
{
    return Gf_HandOverCmdRecord(record);
}

// ---- The sheet's part that lies with the application ---------------------------------------------

void CCantrelDlg::SetCustomName(LPCTSTR pszName)
{
    // A null name is stored as an empty string.
    m_strCustomName = pszName != nullptr ? pszName : "";
}
