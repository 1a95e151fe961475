#pragma once
// CPortvale: the login library's session object, one per terminal process. The
// terminal creates it, sets GpPortvale, hands over the system settings file, its
// version record and the record sizes, and calls LoginServer; it reads the
// connection data and writes the rights members directly, so the order and
// width of the data members are part of the interface between the two modules.
#include "PortvaleDefs.h"
#include "String.h"
#include "ClientInfo.h"
#include "LoginUserInfo.h"
#include "VersionInfo.h"

class CWnd;
struct QUOVEX_UPDATE_INFO;

// Sizes of the record tables the terminal hands over with SetOffset.
const int PORTVALE_GOODS_RECORD_SIZE = 38;
const int PORTVALE_TITLE_RECORD_SIZE = 28;
const int PORTVALE_EXCHANGE_RECORD_SIZE = 22;
const int PORTVALE_CLIENT_INFO_RECORD_SIZE = 1108;

// The library's version text.
#define PORTVALE_DLL_VERSION   "4.3"
// The user directory of an anonymous login (under CFG).
#define PORTVALE_ANONYMOUS_DIR "AnonymityGuest"

class PORTVALE_API CPortvale
{
public:
    CPortvale();
    // Memberwise copies; not used by the system.
    CPortvale(const CPortvale& other);
    CPortvale& operator=(const CPortvale& other);
    virtual ~CPortvale();

    // clang-format off
    CString m_strServerName;            // the server as chosen; the main window's caption
    char m_szProxyVersion[20];          // version text of the proxy library
    int m_bUseProxy;                    // the login dialog's proxy box
    CString m_strTrueServer;            // server name for the proxy relay
    CString m_strProxyServer;           // HTTP proxy server typed in the login dialog
    int m_bComLine;                     // command-line login mode
    CString m_strComLine;               // user id, a comma, server
    unsigned int m_nPort;               // first server port
    unsigned int m_nPort2;              // second server port (first + 1)
    sockaddr_in m_ServerAddr;           // AF_INET, m_nPort in network byte order, the server's address
    LOGIN_USER_INFO m_LoginInfo;        // the login block, kept in its wire form
    BYTE m_FixFormRight[14];            // fixed-form rights, 112 bits (never filled)
    BYTE m_ExchangeRight[8];            // bit n: exchange code n
    BYTE m_NewsSourceRight[8];          // bit n: news source n
    BYTE m_FunctionRight;               // FUNCTION_RIGHT_ bits
    int m_nNewsRight;                   // non-zero: may receive news
    CString m_strServer;                // host name or dotted address the library connects to
    int m_bUpdateStarted;               // the login ended because of the update decision
    int m_bUserDirOK;                   // 0 when the user directories could not be made
    int m_bAnonymous;                   // anonymous login
    VERSION_INFO m_Version;             // the terminal's version record
    int m_nConnectStatus;               // 1 after a successful login request, 0 after Logout
    CString m_strUserId;
    CString m_strPassword;              // plain text, in memory only
    char m_szUserIniFile[260];          // m_szUserDir followed by "Data\Quovex.ini"
    char m_szUserDir[260];              // program directory, "\CFG\", user id, "\"
    int m_nGoodsRecSize;                // record sizes from SetOffset: 38, 28, 22, 1108
    int m_nTitleRecSize;
    int m_nExchangeRecSize;
    int m_nClntInfoRecSize;
    int m_bAutoLogin;                   // automatic login allowed
    int m_bConnectAgain;                // reconnect mode: every login is automatic
    int m_bNetDiagnose;                 // offer the network diagnosis after a failed connection
    CString m_strLoginError;            // text of the last refused login
    int m_bShowLoginError;              // the login dialog shows m_strLoginError next time
    // clang-format on

    // Copies the system settings file's path into g_szSysIniPath (at most 259 bytes).
    void SetQuovexSysIniPath(const char* pszPath);
    // The terminal's version record and the product category (1; 2 the bank edition).
    void SetQuovexVersion(VERSION_INFO version, unsigned int nCategory);
    void SetOffset(int nGoods, int nTitle, int nExchange, int nClntInfo);
    void SetConnectAgainMode(int bConnectAgain);
    void SetNetDiagnose(int bNetDiagnose);
    void SetAutoLoginSuccess(int bAutoLogin);
    // Command-line login: user id, a comma, server.
    void SetComLine(CString strComLine);
    int GetConnectStatus();
    void SetConnectStatus(int nStatus);

    // The whole login: userDir and userIniFile are 260-byte buffers that receive
    // m_szUserDir and m_szUserIniFile; mode becomes 1 on success, 0 on the
    // offline choice, and is left as it came on a cancel. 1 only on success.
    int LoginServer(int& nMode, char* pszUserDir, char* pszUserIniFile, int bShowSplash);
    // Sends the logout request ('i'/6) and clears the connect status.
    void Logout(CWnd* pWnd);

    // Writes "4.3" and its terminating zero (4 bytes) into the caller's buffer.
    void GetDllVersion(char* pszBuffer);

    // Rights tests (bit n of the set; a bit beyond the set finds no right). All
    // but the exchange test show the refusal in an information box.
    int IsValidExchange(BYTE n);
    int IsValidNewsSouce(BYTE n);
    int IsValidFunction(BYTE n);
    int IsValidFixForm(BYTE n);
    int HaveNewsRight();

    // 1 when this computer's own host name and m_strServer both resolve to IPv4
    // addresses whose first three bytes are equal.
    int IsSameNetSection();

    // Makes the per-user directories (copying the system data into a new user's
    // directory) and sets m_szUserDir and m_szUserIniFile; 1, or 0 when an id is
    // not a valid folder name, a path does not fit, a folder cannot be made or
    // the copy fails.
    int InitQuovexSysFilePath(const char* pszUserId);

private:
    // The login protocol and sequence.
    int ConnectServer(char*& pReply);
    int GetServerInfo(QUOVEX_UPDATE_INFO& info);
    // A redirecting server's target: in the user's server list, or accepted by the user.
    BOOL IsChosenServer(DWORD dwNetworkAddress);
    BOOL AskToFollowServer(DWORD dwNetworkAddress);
    int Renvola();
    int LoginFast(char*& pReply);
    int GetServData();
    void NetNotice(unsigned char* pPayload, unsigned long& nPos);
    void SelfStudy(unsigned char* pPayload, unsigned long& nPos);
    void GetLoginMode();
    int IsAutoLogin();
    int IsAutoLoginKeepingAttempt();
    void InitLoginInfo(CString strUserId);
    int LoginServInit(int bShowSplash);
    void DisplayEmpetyDlg();
    void SetServerPara(CString strServer, unsigned int nPort, unsigned int nPort2);

    void CopyMembers(const CPortvale& other);
};

// The session object; set and cleared by the terminal, never by the library.
extern PORTVALE_API CPortvale* GpPortvale;
// The system settings file (SetQuovexSysIniPath).
extern PORTVALE_API char g_szSysIniPath[260];
// The product category: 1 at load, set by SetQuovexVersion; 2 marks the bank edition.
extern PORTVALE_API unsigned int g_nProductCategory;
