// The login sequence: the choice between an automatic login and the login
// dialog, the preparation of each attempt (directories, cache, progress
// window, login block, ports, the optional local proxy relay) and its outcome.
#include "Portvale.h"

#include "LoginIds.h"
#include "LoginProtocol.h"
#include "LoginWindows.h"
#include "NetFileMgr.h"
#include "PasswordStore.h"
#include "PortvaleIds.h"
#include "ModalAnswerer.h"
#include "Profile.h"
#include "NetRequestManager.h"
#include "Proxy.h"

#include <ws2tcpip.h>

#include <stdlib.h>
#include <string.h>

namespace
{
const unsigned int DEFAULT_LOGIN_PORT = 2118;
const int DEFAULT_BROWSER_PROXY_PORT = 80;

ILoginWindows* Windows()
{
    return Gf_GetLoginWindows();
}

// The text is cut to nMaxLength characters after it is read, so each caller sets its own limit: 19
// for the server, 49 for the user id, 4 for the anonymous flag.
CString SysText(const char* pszSection, const char* pszKey, const char* pszDefault, int nMaxLength)
{
    return AfxGetProfileStringFromFile(g_szSysIniPath, pszSection, pszKey, pszDefault).Left(nMaxLength);
}

void WriteText(const char* pszFile, const char* pszSection, const char* pszKey, const CString& strValue)
{
    AfxWriteProfileStringToFile(pszFile, pszSection, pszKey, strValue);
}

CString NumberText(int n)
{
    CString str;
    str.Format("%d", n);
    return str;
}

// Every label at most 63 characters, the name at most 253: what a resolver takes.
BOOL IsPossibleHostName(const char* pszName)
{
    const size_t nLength = strlen(pszName);
    if (nLength == 0 || nLength > 253)
        return FALSE;
    size_t nLabel = 0;
    for (size_t i = 0; i < nLength; ++i)
    {
        // A dot starts the next label at 0, so "ab.c" counts 1, 2, 0, 1 and a label is measured
        // without its dots.
        nLabel = pszName[i] == '.' ? 0 : nLabel + 1;
        if (nLabel > 63)
            return FALSE;
    }
    return TRUE;
}
} // namespace

// Gives the first IPv4 address the resolver lists, in network byte order. On FALSE the address is
// left as it was. The lookup blocks the calling thread until the resolver answers.
BOOL Gf_ResolveIpv4(const char* pszName, in_addr& address)
{
    if (pszName == NULL || !IsPossibleHostName(pszName))
        return FALSE;
    // The caller may not have started the sockets library; the counts balance.
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return FALSE;
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    addrinfo* pResult = NULL;
    BOOL bFound = FALSE;
    if (::getaddrinfo(pszName, NULL, &hints, &pResult) == 0)
    {
        for (addrinfo* p = pResult; p != NULL && !bFound; p = p->ai_next)
        {
            if (p->ai_family == AF_INET && p->ai_addr != NULL && p->ai_addrlen >= sizeof(sockaddr_in))
            {
                // Copied out here because freeaddrinfo releases the list that p points into.
                address = reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr;
                bFound = TRUE;
            }
        }
        ::freeaddrinfo(pResult);
    }
    ::WSACleanup();
    return bFound;
}

// The address comes from the environment variable when that is set and fits the buffer, otherwise
// from resolving the machine's own host name. An empty string means that no address was found.
CString GetLocalIpText()
{
    char szOverride[64] = "";
    const DWORD dwLength = ::GetEnvironmentVariableA(PROXY_LOCAL_IP_VARIABLE, szOverride, sizeof(szOverride));
    in_addr address;
    // The call returns the length without the terminator, 0 for an unset variable, or the size
    // needed when the buffer is too small. A text of 63 characters is still used; one of 64
    // returns 65, and the host name is resolved instead.
    if (dwLength > 0 && dwLength < sizeof(szOverride))
    {
        // Only a dotted address names the local address; never the any-address.
        if (::inet_pton(AF_INET, szOverride, &address) == 1 && address.s_addr != INADDR_ANY)
            return szOverride;
        // A value that is set but not usable ends the search; the host name does not stand in for
        // it.
        return CString();
    }
    char szHostName[256] = "";
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return CString();
    // The last byte is held back and stays 0, so the name is terminated even when it had to be
    // cut.
    const int nResult = ::gethostname(szHostName, sizeof(szHostName) - 1);
    ::WSACleanup();
    if (nResult != 0 || !Gf_ResolveIpv4(szHostName, address))
        return CString();
    // In network order the first number lies at the lowest address: the bytes 10, 0, 0, 5 print as
    // 10.0.0.5.
    const BYTE* p = reinterpret_cast<const BYTE*>(&address);
    CString str;
    str.Format("%d.%d.%d.%d", p[0], p[1], p[2], p[3]);
    return str;
}

// Repeats attempts until one succeeds or a branch leaves the loop. Success returns 1 with nMode 1.
// An offline start returns 0 with nMode 0 and both buffers filled. A cancel or a failure returns 0
// and leaves nMode and the buffers as the caller set them. The buffers must be as large as
// m_szUserDir and m_szUserIniFile, because the whole arrays are copied.
int CPortvale::LoginServer(int& nMode, char* pszUserDir, char* pszUserIniFile, int bShowSplash)
{
    // Runs before the dialog is made, which takes m_bAnonymous.
    GetLoginMode();
    ILoginWindows* pWindows = Windows();
    if (pWindows != NULL)
    {
        pWindows->CreateLoginDialog(m_Version, m_bAnonymous);
        // A later login finds the progress window ended, not destroyed.
        if (!pWindows->HasProgressWindow())
            pWindows->CreateProgressWindow();
    }
    // One request manager for the process: a second would leak its connection and threads.
    if (GpKelvora == NULL)
        GpKelvora = new CNetRequestManager;
    GpKelvora->m_nConnectTries = 2;
    // Each login starts with a new file manager. A pointer kept from an earlier login is dead
    // after this.
    delete GpNetFileMgr;
    GpNetFileMgr = new CNetFileMgr;

    int nResult = 0;
    BOOL bSuccess = FALSE;
    for (;;)
    {
        // IsAutoLogin must stand first: it also loads the stored server and user id into the
        // members, which has to happen even when m_bAutoLogin is 0.
        if (IsAutoLogin() == 1 && m_bAutoLogin)
        {
            InitLoginInfo(m_strUserId);
            InitQuovexSysFilePath(m_strUserId);
            GpNetFileMgr->SetPath(m_szUserDir, m_szUserIniFile);
            GpNetFileMgr->Load();
            Gf_ReadStoredPassword(m_strPassword);
            if (LoginServInit(bShowSplash))
            {
                bSuccess = TRUE;
                break;
            }
            // Once the update program is started the login is over, as on the dialog path.
            if (m_bUpdateStarted)
                break;
            if (m_bShowLoginError && pWindows != NULL)
                pWindows->SetLoginDialogMessage(m_strLoginError);
            WriteText(g_szSysIniPath, "login", "SavePwd", "0");
            // Without m_bNetDiagnose a failed automatic login ends the call. With it, m_bAutoLogin
            // is cleared so that the next round reaches the dialog instead of repeating the same
            // attempt.
            if (!m_bNetDiagnose)
                break;
            m_bAutoLogin = 0;
            continue;
        }

        LOGIN_DIALOG_ANSWER answer;
        int nAnswer = LOGIN_DIALOG_OK;
        // A command-line login skips the dialog and counts as answered with OK. Without installed
        // windows the answer is a cancel, which ends the loop.
        if (!m_bComLine)
            nAnswer = pWindows != NULL ? pWindows->RunLoginDialog(answer) : LOGIN_DIALOG_CANCEL;
        if (nAnswer == LOGIN_DIALOG_OK)
        {
            if (m_bComLine)
            {
                const int nComma = m_strComLine.Find(',');
                if (nComma < 0)
                    break;
                m_strUserId = m_strComLine.Left(nComma);
                m_strServer = m_strComLine.Mid(nComma + 1);
                WriteText(g_szSysIniPath, "Login", "Server20", m_strServer);
            }
            else
            {
                m_strUserId = answer.m_strUser;
                m_strServer = answer.m_strServer;
                m_strPassword = answer.m_strPassword;
                if (answer.m_bUseProxy)
                {
                    m_bUseProxy = 1;
                    m_strProxyServer = answer.m_strProxyServer;
                    m_strTrueServer = answer.m_strTrueServer;
                }
                else
                {
                    // The proxy addresses of an earlier answer stay in their members, but
                    // LoginServInit does not look at them while this is 0.
                    m_bUseProxy = 0;
                }
            }
            InitLoginInfo(m_strUserId);
            InitQuovexSysFilePath(m_strUserId);
            GpNetFileMgr->SetPath(m_szUserDir, m_szUserIniFile);
            GpNetFileMgr->Load();
            if (LoginServInit(bShowSplash))
            {
                bSuccess = TRUE;
                break;
            }
            // A command-line login is not retried, since the next round would read the same text
            // again.
            if (m_bUpdateStarted || m_bComLine)
                break;
            // LoginServInit clears this flag only when the user's directories could not be set up.
            // Another answer in the dialog is not asked for; the login ends after the message.
            if (!m_bUserDirOK)
            {
                CString strText;
                strText.LoadString(IDS_LOGIN_USER_DIR_FAILED);
                AfxMessageBox(strText);
                break;
            }
            if (m_bShowLoginError && pWindows != NULL)
                pWindows->SetLoginDialogMessage(m_strLoginError);
            // The dialog runs again, now with the message of the failed attempt.
            continue;
        }
        if (nAnswer == LOGIN_DIALOG_OFFLINE)
        {
            m_strUserId = answer.m_strUser;
            // Checked first, so that a user whose paths cannot be set up leaves nMode and the
            // caller's buffers unchanged.
            if (!InitQuovexSysFilePath(m_strUserId))
                break;
            InitLoginInfo(m_strUserId);
            GpNetFileMgr->SetPath(m_szUserDir, m_szUserIniFile);
            GpNetFileMgr->Load();
            memcpy(pszUserDir, m_szUserDir, sizeof(m_szUserDir));
            memcpy(pszUserIniFile, m_szUserIniFile, sizeof(m_szUserIniFile));
            nMode = 0;
            break;
        }
        break; // cancelled
    }
    if (bSuccess)
    {
        // A stored password still in the older reversible form gets the protected form now.
        Gf_ProtectOlderStoredPassword();
        memcpy(pszUserDir, m_szUserDir, sizeof(m_szUserDir));
        memcpy(pszUserIniFile, m_szUserIniFile, sizeof(m_szUserIniFile));
        nMode = 1;
        nResult = 1;
    }
    if (pWindows != NULL)
        pWindows->DestroyLoginDialog();
    return nResult;
}

void CPortvale::GetLoginMode()
{
    const CString strValue = SysText("Enabled", "AnonymityLogin", "", 4);
    // A missing setting is written out as 0, so that the entry can be found in the settings file.
    if (strValue.IsEmpty())
        WriteText(g_szSysIniPath, "Enabled", "AnonymityLogin", "0");
    m_bAnonymous = atoi(strValue) != 0 ? 1 : 0;
}

// Decides whether a login can run without the dialog. As a side effect it fills m_strServer and
// m_strUserId and sets the user's paths. The user's own settings file is asked for AutoLogin when
// there is one, the system file otherwise.
int CPortvale::IsAutoLogin()
{
    m_strServer = SysText("login", "Server20", "", 19);
    m_strUserId = SysText("login", "UsrID20", "", 49);
    InitQuovexSysFilePath(m_strUserId);
    const char* pszFile = m_szUserIniFile[0] != '\0' ? m_szUserIniFile : g_szSysIniPath;
    const int nAutoLogin = (int)AfxGetProfileIntFromFile(pszFile, "login", "AutoLogin", 0);
    WriteText(pszFile, "login", "AutoLogin", NumberText(nAutoLogin));
    // A reconnect counts as automatic whatever AutoLogin says. The test stands after the reads,
    // because the reconnect needs the stored server and user as well.
    if (m_bConnectAgain)
        return 1;
    return !m_strServer.IsEmpty() && !m_strUserId.IsEmpty() && nAutoLogin == 1 ? 1 : 0;
}

// Replaces the whole login block, so a user id or password already copied into it is lost. The
// version is packed as major * 100 + minor: 5 and 12 give 512.
void CPortvale::InitLoginInfo(CString /*strUserId*/)
{
    m_LoginInfo = LOGIN_USER_INFO();
    m_LoginInfo.m_wVersion = WORD(m_Version.m_wMajor * 100 + m_Version.m_wMinor);
    m_LoginInfo.m_byEdition = g_nProductCategory == 2 ? 2 : 0;
    m_LoginInfo.m_byFlag = 1;
}

// Prepares one attempt and makes it; the result of GetServData is the result of the attempt. The
// steps build on each other: lengths, user paths, login block, proxy, and last the addresses
// handed to the connection.
int CPortvale::LoginServInit(int bShowSplash)
{
    m_bUserDirOK = 1;
    // Ids and passwords that do not fit their fields are refused, never cut.
    if (m_strUserId.GetLength() > LOGIN_MAX_USER_ID || m_strPassword.GetLength() > LOGIN_MAX_PASSWORD)
    {
        m_strLoginError.LoadString(m_strUserId.GetLength() > LOGIN_MAX_USER_ID ? IDS_LOGIN_BAD_USER
                                                                               : IDS_LOGIN_BAD_PASSWORD);
        m_bShowLoginError = 1;
        // Keeps a stored login that does not fit from being tried automatically again.
        m_bAutoLogin = 0;
        return 0;
    }
    if (!InitQuovexSysFilePath(m_strUserId))
    {
        m_bUserDirOK = 0;
        return 0;
    }
    WriteText(m_szUserIniFile, "login", "UsrName", m_strUserId);
    if (bShowSplash)
        DisplayEmpetyDlg();

    // Must come before the two copies. They bring no terminator, so the bytes after each text are
    // those the fresh block holds; the length check above bounds both.
    InitLoginInfo(m_strUserId);
    memcpy(m_LoginInfo.m_szUserId, (LPCTSTR)m_strUserId, m_strUserId.GetLength());
    memcpy(m_LoginInfo.m_szPassword, (LPCTSTR)m_strPassword, m_strPassword.GetLength());

    const unsigned int nPort = AfxGetProfileIntFromFile(g_szSysIniPath, "login", "Port", DEFAULT_LOGIN_PORT);
    // The second port always follows the first: without a Port setting they are 2118 and 2119.
    const unsigned int nPort2 = nPort + 1;
    // Keeps the chosen server, since m_strServer may become the address of the local relay below.
    m_strServerName = m_strServer;
    GetProxyVersion(m_szProxyVersion);

    if (m_bUseProxy)
    {
        // Only the low byte of each result counts, and here non-zero means success. If either port
        // is refused, the relay is skipped and the login goes to m_strServer directly.
        if ((BYTE)AddLocalPort(nPort, 0) != 0 && (BYTE)AddLocalPort(nPort2, 1) != 0)
        {
            CString strRelay = m_strTrueServer;
            if (strRelay.IsEmpty())
                strRelay = AfxGetProfileStringFromFile(m_szUserIniFile, "Proxy", "ProxyServer", "");
            if (!strRelay.IsEmpty())
            {
                WriteText(m_szUserIniFile, "Proxy", "ProxyServer", strRelay);
                WriteText(m_szUserIniFile, "Proxy", "Use", "1");
            }

            char szBrowserHost[260] = "";
            int nBrowserPort = 0;
            CString strBrowserServer;
            int nProxyPort = 0;
            // The browser's proxy serves only as the default: IEProxyServer and IEPort in the
            // user's file win over it. Without a browser proxy the defaults are the user's
            // Server20 and port 80.
            if ((BYTE)GetHostHttpInfo(szBrowserHost, sizeof(szBrowserHost), &nBrowserPort) != 0)
            {
                szBrowserHost[sizeof(szBrowserHost) - 1] = '\0';
                nProxyPort = (int)AfxGetProfileIntFromFile(m_szUserIniFile, "Proxy", "IEPort", nBrowserPort);
                strBrowserServer =
                    AfxGetProfileStringFromFile(m_szUserIniFile, "Proxy", "IEProxyServer", szBrowserHost);
            }
            else
            {
                const CString strDefault = AfxGetProfileStringFromFile(m_szUserIniFile, "login", "Server20", "");
                strBrowserServer = AfxGetProfileStringFromFile(m_szUserIniFile, "Proxy", "IEProxyServer", strDefault);
                nProxyPort =
                    (int)AfxGetProfileIntFromFile(m_szUserIniFile, "Proxy", "IEPort", DEFAULT_BROWSER_PROXY_PORT);
            }

            // A proxy server from the dialog wins and is remembered for the next login; otherwise
            // the one found above is used and nothing is written.
            CString strSecond = m_strProxyServer;
            if (strSecond.IsEmpty())
            {
                strSecond = strBrowserServer;
            }
            else
            {
                WriteText(m_szUserIniFile, "Proxy", "IEProxyServer", strSecond);
                WriteText(m_szUserIniFile, "Proxy", "IEPort", NumberText(nProxyPort));
            }

            // These setters report success with 0, unlike AddLocalPort. m_strServer has to be
            // handed over here, before it is replaced by the local address.
            if (SetSecondeProxyByName(strSecond, strSecond.GetLength(), (unsigned int)nProxyPort) == 0 &&
                SetProxyServerByName(strRelay, strRelay.GetLength()) == 0 &&
                SetTrueServerByName(m_strServer, m_strServer.GetLength()) == 0 && !strRelay.IsEmpty())
            {
                StartProxy();
                // The login goes to the local relay.
                m_strServer = GetLocalIpText();
            }
        }
    }
    else
    {
        WriteText(m_szUserIniFile, "Proxy", "Use", "0");
    }

    // Stands after the proxy branch so that this object and the request manager both get the
    // address finally chosen, be it the server or the relay.
    SetServerPara(m_strServer, nPort, nPort2);
    GpKelvora->SetServerPara(m_strServer, nPort, nPort2);
    GpKelvora->SetPath(m_szUserDir, m_szUserIniFile);
    return GetServData();
}

void CPortvale::DisplayEmpetyDlg()
{
    if (Windows() != NULL)
        Windows()->ShowProgressWindow("正在解析服务器名称...");
}

void CPortvale::SetServerPara(CString strServer, unsigned int nPort, unsigned int nPort2)
{
    m_strServer = strServer;
    m_nPort = nPort;
    m_nPort2 = nPort2;
}
