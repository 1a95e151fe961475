#pragma once
// CCantrelApp: the application object of the order-entry client. Its start
// prepares sockets, the daily log, the settings, the single-instance rule
// and the command-line record, sets up the cipher, creates the main sheet,
// connects and logs in, shows a settlement statement that waits for
// confirmation and registers the hot key; its stop undoes that.
//
// The dialogs of the start are virtual members, so a test application can
// answer them: the login dialog, the test-server dialog, the unpacking of
// the statement archive and the statement confirmation.
#include "CantrelGlobals.h"
#include "CantrelLinkHost.h"
#include "CmdRecord.h"
#include "TradeConnect.h"
#include "TradeDispatch.h"
#include "WinApp.h"

class CCantrelDlg;

// Texts of the start and the login.
#define CANTREL_TEXT_WINSOCK_FAILED        "装载Winsock失败！"
#define CANTREL_TEXT_SINGLE_INSTANCE       "%s\n\r同时只允许运行一个进程！"
#define CANTREL_TEXT_STARTED               "程序开始执行"
#define CANTREL_TEXT_VERSION               "brevanta trade version：5.0.0.1"
#define CANTREL_TEXT_SOCKETS_FAILED_LOG    "通信端口初始化失败,程序退出"
#define CANTREL_TEXT_SOCKETS_OK            "通信端口初始化成功"
#define CANTREL_TEXT_HOTKEY_TAKEN          "热键注册冲突！"
#define CANTREL_TEXT_SETTLE_OPEN_FAILED    "结帐单文件打开失败"
#define CANTREL_TEXT_SETTLE_FETCHED        "登录过程中取结帐单成功"
#define CANTREL_TEXT_SETTLE_CONFIRMED      "确认结帐单成功"
#define CANTREL_TEXT_SETTLE_CONFIRM_FAILED "确认结帐单失败"
#define CANTREL_TEXT_SETTLE_NOT_CONFIRMED  "没有确认结帐单"
#define CANTREL_TEXT_EXIT                  "退出应用程序。"
#define CANTREL_TEXT_NEED_SERVER           "至少要指定一个服务器"
#define CANTREL_TEXT_LOGGING_IN            "%s 正在登录"
#define CANTREL_TEXT_CONNECT_ERROR         "连接错误：%s"
#define CANTREL_TEXT_NON_DIGIT             "客户号中含有非数字！"
#define CANTREL_TEXT_BAD_LENGTH            "客户号长度非法！"
#define CANTREL_TEXT_UNKNOWN_PACKED        "客户属性编码不存在！"
#define CANTREL_TEXT_NO_RIGHT              "无权运行此程序!"
#define CANTREL_TEXT_TOO_MANY_REFUSALS     "登录已被拒绝4次，程序将退出。"
#define CANTREL_TEXT_RELOGIN_REFUSALS      "重新登录已被拒绝4次：%s"
#define CANTREL_SETTLE_TEXT_PATH           "./settle/%s.txt"
// Identifier of the hot key.
const int CANTREL_HOTKEY_ID = 256;

class CCantrelApp : public CWinApp
{
public:
    CCantrelApp();
    virtual ~CCantrelApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

    // The settings file "<program name>.ini", in the current folder or else
    // the Windows folder; sets g_IniPath. Not found: the message box and FALSE.
    BOOL LocateIniFile(CString& strPath);

    // ---- Connect and login -------------------------------------------------------------------
    // From not connected to logged in. bInteractive FALSE shows no dialog and
    // no box of its own and reuses g_ConnectSettings.
    BOOL LoginToServer(BOOL bInteractive);
    // The server's text when the last silent login gave up after the
    // server refused it four times; empty when it ended otherwise.
    const CString& GetLoginRefusal() const { return m_strLoginRefusal; }
    // Proxy, site and server fields of the settings from the settings file.
    void ReadConnectSettings(TradeConnectSettings& settings);
    // 1 connected, 0 not reached, -1 the socket could not be created.
    int ConnectServer(LPCTSTR pszAddress, UINT nPort, BOOL bInteractive);

    // ---- Identity plug-ins -------------------------------------------------------------------
    int IdentifyByPlugin(LPCTSTR pszFileName, LPCTSTR pszServer, UINT nPort, LPCTSTR pszAccount, LPCTSTR pszPassword,
                         int bProxy, LPCTSTR pszProxyAddress, UINT nProxyPort, char* pszMessage, int nMessageSize);
    // The options page's change of the identity (communication) password.
    BOOL ChangeIdentityPassword(LPCTSTR pszOldPassword, LPCTSTR pszNewPassword);

    // ---- Command-line record -----------------------------------------------------------------
    BOOL ParseCmdRecord(LPCTSTR pszCommandLine, CmdRecord& record);
    int HandOverCmdRecord(const CmdRecord& record);

    // ---- Dialogs of the start (a test application answers them) ------------------------------
    // The login dialog: TRUE for OK with the user name, trading and identity
    // password.
    virtual BOOL RunLoginDialog(CString& strUserName, CString& strPassword, CString& strIdentityPassword);
    // The test-server dialog, modal.
    virtual void RunTestServerDialog();
    // Turns the statement archive into the text file; TRUE when done.
    virtual BOOL UnpackStatement(LPCTSTR pszArchivePath, LPCTSTR pszTextPath);
    // The statement confirmation dialog: IDOK when confirmed.
    virtual INT_PTR RunSettleConfirmDialog(const CString& strStatement);

    // The main sheet (created in the start, deleted at stop).
    CCantrelDlg* m_pMainDlg;

protected:
    // The settlement statement at login (customer mode); FALSE ends the start.
    BOOL ShowSettlementAtLogin();
    // Step 6: command line and single instance; FALSE ends the start.
    BOOL CheckInstance();
    // Reads the values of the scalar table (steps 7 and 12).
    void ReadStartSettings();
    void ReadOrderSettings();
    void RegisterHotKey();

    // The settlement's account: the logged-in account.
    CString m_strLastConnectError;
    int m_nLastConnectError;
    CString m_strLoginRefusal;
    HANDLE m_hInstanceMutex;
    BOOL m_bWinsockStarted;
    BOOL m_bSocketsInitialised;
    BOOL m_bHotKeyRegistered;
    HWND m_hHotKeyWnd;
    CCantrelLinkHost m_linkHost;
    CTradeDispatcher m_dispatcher;
};
