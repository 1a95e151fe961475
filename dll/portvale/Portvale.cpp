/*
 * Holds the state of a login session and prepares the folders a user works in. The setters store
 * what the terminal hands over, partly in the object and partly in the globals g_szSysIniPath and
 * g_nProductCategory, which are shared by the whole process. The rights tests read bit sets kept
 * in the object and, except for the exchange test, tell the user about a refusal.
 * InitQuovexSysFilePath checks the id and the path lengths first, then makes folders from the top
 * down, and sets the two path members last. It reads m_bAnonymous, and IsSameNetSection reads
 * m_strServer, so these must be set before the calls.
 */
#include "Portvale.h"

#include "LoginProtocol.h"
#include "LoginWindows.h"
#include "PortvaleFiles.h"
#include "PortvaleIds.h"
#include "ModalAnswerer.h"
#include "ProgramDirectory.h"
#include "SafeFile.h"

#include <ws2tcpip.h>

#include <string.h>

CPortvale* GpPortvale = NULL;
char g_szSysIniPath[260] = "";
unsigned int g_nProductCategory = 1;

namespace
{
const char* const s_pszFormulaFiles[] = {"SelfIndex.dat", "Fun.dat", "Funclass.dat"};

// Copies a text into a fixed buffer when it fits with its terminating zero.
BOOL CopyIfFits(char* pszBuffer, size_t nBufferSize, const CString& strText)
{
    // The length leaves out the terminating zero, so ">=" keeps one byte for it: 259 bytes fit a
    // 260-byte buffer, 260 do not. A refused text leaves the buffer as it was.
    if ((size_t)strText.GetLength() >= nBufferSize)
        return FALSE;
    memcpy(pszBuffer, (LPCTSTR)strText, strText.GetLength() + 1);
    return TRUE;
}

// A user id must name one folder: not empty, not "." or "..", none of the
// characters that a file name cannot hold. Walks whole GBK characters, so a
// trail byte that happens to equal '\' or '|' is part of its character.
BOOL IsValidUserFolderName(const char* pszUserId)
{
    const size_t nLength = strlen(pszUserId);
    if (nLength == 0 || strcmp(pszUserId, ".") == 0 || strcmp(pszUserId, "..") == 0)
        return FALSE;
    for (size_t i = 0; i < nLength; ++i)
    {
        const unsigned char ch = (unsigned char)pszUserId[i];
        // A lead byte (0x81 to 0xFE) takes the next byte with it: in 0x81 0x5C the second byte
        // equals '\' but is skipped. A lead byte at the very end has no partner and goes through
        // the test below like a single byte.
        if (ch >= 0x81 && ch <= 0xFE && i + 1 < nLength)
        {
            ++i;
            continue;
        }
        // strchr would also match the terminating zero of the set, but ch cannot be 0 here because
        // the loop stops at strlen.
        if (strchr("\\/:*?\"<>|", ch) != NULL)
            return FALSE;
    }
    return TRUE;
}

// The box is modal, so the rights tests that call this do not return before the user has closed
// it.
void ShowRightRefusal(UINT nStringId)
{
    CString strText;
    strText.LoadString(nStringId);
    AfxMessageBox(strText, MB_OK | MB_ICONINFORMATION);
}
} // namespace

// Starts with every right cleared and no connection. The flags that begin at 1 are m_bUserDirOK,
// m_bAutoLogin and m_bNetDiagnose, so these hold unless something switches them off.
CPortvale::CPortvale()
{
    memset(m_szProxyVersion, 0, sizeof(m_szProxyVersion));
    m_bUseProxy = 0;
    m_bComLine = 0;
    m_nPort = 0;
    m_nPort2 = 0;
    memset(&m_ServerAddr, 0, sizeof(m_ServerAddr));
    m_LoginInfo = LOGIN_USER_INFO();
    memset(m_FixFormRight, 0, sizeof(m_FixFormRight));
    memset(m_ExchangeRight, 0, sizeof(m_ExchangeRight));
    memset(m_NewsSourceRight, 0, sizeof(m_NewsSourceRight));
    m_FunctionRight = 0;
    m_nNewsRight = 0;
    m_bUpdateStarted = 0;
    m_bUserDirOK = 1;
    m_bAnonymous = 0;
    m_nConnectStatus = 0;
    memset(m_szUserIniFile, 0, sizeof(m_szUserIniFile));
    memset(m_szUserDir, 0, sizeof(m_szUserDir));
    m_nGoodsRecSize = 0;
    m_nTitleRecSize = 0;
    m_nExchangeRecSize = 0;
    m_nClntInfoRecSize = 0;
    m_bAutoLogin = 1;
    m_bConnectAgain = 0;
    m_bNetDiagnose = 1;
    m_bShowLoginError = 0;
}

CPortvale::CPortvale(const CPortvale& other)
{
    CopyMembers(other);
}

CPortvale& CPortvale::operator=(const CPortvale& other)
{
    if (&other != this)
        CopyMembers(other);
    return *this;
}

CPortvale::~CPortvale() {}

// Serves both the copy constructor and the assignment. The list is kept by hand: a data member
// added to the class must be added here too, or a copy made by the constructor leaves it
// uninitialised or default-constructed. The globals set by the setters are not part of a copy.
void CPortvale::CopyMembers(const CPortvale& other)
{
    m_strServerName = other.m_strServerName;
    memcpy(m_szProxyVersion, other.m_szProxyVersion, sizeof(m_szProxyVersion));
    m_bUseProxy = other.m_bUseProxy;
    m_strTrueServer = other.m_strTrueServer;
    m_strProxyServer = other.m_strProxyServer;
    m_bComLine = other.m_bComLine;
    m_strComLine = other.m_strComLine;
    m_nPort = other.m_nPort;
    m_nPort2 = other.m_nPort2;
    m_ServerAddr = other.m_ServerAddr;
    m_LoginInfo = other.m_LoginInfo;
    memcpy(m_FixFormRight, other.m_FixFormRight, sizeof(m_FixFormRight));
    memcpy(m_ExchangeRight, other.m_ExchangeRight, sizeof(m_ExchangeRight));
    memcpy(m_NewsSourceRight, other.m_NewsSourceRight, sizeof(m_NewsSourceRight));
    m_FunctionRight = other.m_FunctionRight;
    m_nNewsRight = other.m_nNewsRight;
    m_strServer = other.m_strServer;
    m_bUpdateStarted = other.m_bUpdateStarted;
    m_bUserDirOK = other.m_bUserDirOK;
    m_bAnonymous = other.m_bAnonymous;
    m_Version = other.m_Version;
    m_nConnectStatus = other.m_nConnectStatus;
    m_strUserId = other.m_strUserId;
    m_strPassword = other.m_strPassword;
    memcpy(m_szUserIniFile, other.m_szUserIniFile, sizeof(m_szUserIniFile));
    memcpy(m_szUserDir, other.m_szUserDir, sizeof(m_szUserDir));
    m_nGoodsRecSize = other.m_nGoodsRecSize;
    m_nTitleRecSize = other.m_nTitleRecSize;
    m_nExchangeRecSize = other.m_nExchangeRecSize;
    m_nClntInfoRecSize = other.m_nClntInfoRecSize;
    m_bAutoLogin = other.m_bAutoLogin;
    m_bConnectAgain = other.m_bConnectAgain;
    m_bNetDiagnose = other.m_bNetDiagnose;
    m_strLoginError = other.m_strLoginError;
    m_bShowLoginError = other.m_bShowLoginError;
}

void CPortvale::SetQuovexSysIniPath(const char* pszPath)
{
    // Clearing the whole buffer first supplies the terminating zero, since strncpy writes none
    // when it copies the full 259 bytes. A NULL path just empties the setting.
    memset(g_szSysIniPath, 0, sizeof(g_szSysIniPath));
    if (pszPath != NULL)
        strncpy(g_szSysIniPath, pszPath, sizeof(g_szSysIniPath) - 1);
}

void CPortvale::SetQuovexVersion(VERSION_INFO version, unsigned int nCategory)
{
    m_Version = version;
    // The category goes into a global, so it applies to the process and not only to this object.
    g_nProductCategory = nCategory;
}

void CPortvale::SetOffset(int nGoods, int nTitle, int nExchange, int nClntInfo)
{
    m_nGoodsRecSize = nGoods;
    m_nTitleRecSize = nTitle;
    m_nExchangeRecSize = nExchange;
    m_nClntInfoRecSize = nClntInfo;
}

void CPortvale::SetConnectAgainMode(int bConnectAgain)
{
    m_bConnectAgain = bConnectAgain;
}

void CPortvale::SetNetDiagnose(int bNetDiagnose)
{
    m_bNetDiagnose = bNetDiagnose;
}

void CPortvale::SetAutoLoginSuccess(int bAutoLogin)
{
    m_bAutoLogin = bAutoLogin;
}

void CPortvale::SetComLine(CString strComLine)
{
    // The text is stored unparsed; setting it also switches the command-line mode on, even for an
    // empty text.
    m_strComLine = strComLine;
    m_bComLine = 1;
}

int CPortvale::GetConnectStatus()
{
    return m_nConnectStatus;
}

void CPortvale::SetConnectStatus(int nStatus)
{
    m_nConnectStatus = nStatus;
}

void CPortvale::GetDllVersion(char* pszBuffer)
{
    // sizeof of the literal counts its terminating zero, so the buffer must hold at least 4 bytes;
    // the size is not checked.
    if (pszBuffer != NULL)
        memcpy(pszBuffer, PORTVALE_DLL_VERSION, sizeof(PORTVALE_DLL_VERSION));
}

int CPortvale::IsValidExchange(BYTE n)
{
    // Quiet by design of the interface: the caller gets 0 and no box, unlike the tests below. The
    // 8 bytes cover the codes 0 to 63.
    return Gf_IsRightBitSet(m_ExchangeRight, sizeof(m_ExchangeRight), n);
}

int CPortvale::IsValidNewsSouce(BYTE n)
{
    if (Gf_IsRightBitSet(m_NewsSourceRight, sizeof(m_NewsSourceRight), n))
        return 1;
    ShowRightRefusal(IDS_NO_NEWS_SOURCE_RIGHT);
    return 0;
}

int CPortvale::IsValidFunction(BYTE n)
{
    // The single byte is passed as a one-byte set, so only n from 0 to 7 can find a right.
    if (Gf_IsRightBitSet(&m_FunctionRight, sizeof(m_FunctionRight), n))
        return 1;
    ShowRightRefusal(IDS_NO_FUNCTION_RIGHT);
    return 0;
}

int CPortvale::IsValidFixForm(BYTE n)
{
    if (Gf_IsRightBitSet(m_FixFormRight, sizeof(m_FixFormRight), n))
        return 1;
    ShowRightRefusal(IDS_NO_FIX_FORM_RIGHT);
    return 0;
}

int CPortvale::HaveNewsRight()
{
    // One number stands for the whole news right; the separate sources are tested by
    // IsValidNewsSouce.
    if (m_nNewsRight != 0)
        return 1;
    AfxMessageBox("无新闻权限!", MB_OK | MB_ICONINFORMATION);
    return 0;
}

int CPortvale::IsSameNetSection()
{
    // The caller may not have started the sockets library; the counts balance.
    WSADATA data;
    // A failed start must not be matched by WSACleanup, hence the direct return. From here on
    // there is one way out, so the cleanup runs whatever the lookups give.
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 0;
    int nResult = 0;
    char szHostName[256] = "";
    in_addr ownAddress;
    in_addr serverAddress;
    // The "&&" chain makes sure that both addresses are filled before they are compared; a name
    // that does not resolve gives 0, the same answer as a different network.
    if (::gethostname(szHostName, sizeof(szHostName) - 1) == 0 && Gf_ResolveIpv4(szHostName, ownAddress) &&
        Gf_ResolveIpv4(m_strServer, serverAddress))
    {
        const BYTE* pOwn = reinterpret_cast<const BYTE*>(&ownAddress);
        const BYTE* pServer = reinterpret_cast<const BYTE*>(&serverAddress);
        nResult = memcmp(pOwn, pServer, 3) == 0 ? 1 : 0;
    }
    ::WSACleanup();
    return nResult;
}

int CPortvale::InitQuovexSysFilePath(const char* pszUserId)
{
    if (pszUserId == NULL)
        return 0;
    // The id names a folder: refuse what is not one folder name before anything is made.
    if (!m_bAnonymous && !IsValidUserFolderName(pszUserId))
        return 0;

    const CString strProgramDir = AfxGetProgramDirectory();
    if (strProgramDir.IsEmpty())
        return 0;
    const CString strCfgDir = strProgramDir + "\\CFG";
    const CString strUserDir = strCfgDir + "\\" + (m_bAnonymous ? CString(PORTVALE_ANONYMOUS_DIR) : CString(pszUserId));
    const CString strUserDirSlash = strUserDir + "\\";
    const CString strUserIniFile = strUserDirSlash + "Data\\Quovex.ini";
    // Both members must hold their paths: a deep program folder is refused, never cut.
    if (strUserIniFile.GetLength() >= (int)sizeof(m_szUserIniFile) ||
        strUserDirSlash.GetLength() >= (int)sizeof(m_szUserDir))
        return 0;

    // The user's formula folder starts with the program's formula files.
    const CString strSelfFunc = strProgramDir + "\\Data\\SelfFunc";
    // The formula files are copied only in the run that makes this folder. A file that fails to
    // copy gives a message and the loop goes on, so it does not stop the login.
    if (!Gf_DirectoryExists(strSelfFunc))
    {
        if (!Gf_MakeDirectory(strSelfFunc))
            return 0;
        for (const char* pszFile : s_pszFormulaFiles)
        {
            if (!Gf_CopyFileOver(strProgramDir + "\\" + pszFile, strSelfFunc + "\\" + pszFile))
            {
                CString strMessage;
                strMessage.Format("拷贝%s到SelfFunc出错", pszFile);
                AfxMessageBox(strMessage);
            }
        }
    }

    // Gf_MakeDirectory makes one level at a time, so CFG must exist before the user's folder, and
    // that before its Data folder.
    if (!Gf_DirectoryExists(strCfgDir) && !Gf_MakeDirectory(strCfgDir))
        return 0;

    // An existing user folder counts as complete and is not filled again; that is why each failure
    // below removes the folder it has just made.
    if (!Gf_DirectoryExists(strUserDir))
    {
        if (!Gf_MakeDirectory(strUserDir))
            return 0;
        const CString strUserData = strUserDir + "\\Data";
        if (!Gf_MakeDirectory(strUserData))
        {
            // An empty user directory would be taken as a finished one next time.
            Gf_DeleteDirectoryTree(strUserDir);
            return 0;
        }
        ILoginWindows* pWindows = Gf_GetLoginWindows();
        // Only 1 means a finished copy. Without installed login windows nothing can copy, and the
        // 2 leads into the same failure branch.
        const int nCopied = pWindows != NULL ? pWindows->CopyUserData(strUserData, strProgramDir + "\\Data") : 2;
        if (nCopied != 1)
        {
            if (Gf_PathExists(strUserDir))
                Gf_DeleteDirectoryTree(strUserDir);
            // Shown after the removal, so the half-filled folder is already dealt with while the
            // box waits.
            AfxMessageBox("拷贝用户系统数据文件出错！请退出重新运行程序");
            return 0;
        }
    }

    // The results need no test: both lengths were checked above, before any folder was made.
    CopyIfFits(m_szUserDir, sizeof(m_szUserDir), strUserDirSlash);
    CopyIfFits(m_szUserIniFile, sizeof(m_szUserIniFile), strUserIniFile);
    return 1;
}
