// The login's exchange with the quote server: server information ('i'/1) with
// the category test and the update decision, the login request ('i'/5) with
// the cached tables' counts and checksums, the reading of the login reply, and
// the logout ('i'/6).
#include "Portvale.h"

#include "LoginIds.h"
#include "LoginProtocol.h"
#include "LoginReply.h"
#include "LoginWindows.h"
#include "NetFileMgr.h"
#include "PortvaleIds.h"
#include "Launcher.h"
#include "ModalAnswerer.h"
#include "Profile.h"
#include "ProgramDirectory.h"
#include "SafeFile.h"
#include "TextConvert.h"
#include "NetRequestManager.h"

#include <ws2tcpip.h>

#include <stdio.h>
#include <string.h>

namespace
{
// Used for all three exchanges in this file: server information, login and logout.
const int LOGIN_TIMEOUT_SECONDS = 20;
const unsigned long SERVER_INFO_REQUEST_SIZE = 2 + sizeof(QUOVEX_UPDATE_INFO);
// The server-information reply: head, the 64-byte record, the 32-byte anonymous id.
const unsigned long SERVER_INFO_REPLY_SIZE = LOGIN_REPLY_HEAD + sizeof(QUOVEX_UPDATE_INFO);
const unsigned long ANONYMOUS_ID_SIZE = 32;
const char* const LOGIN_FAILED_TEXT = "登陆失败!";

// The first version the login accepts of a server that offers no update.
const WORD MIN_SERVER_VERSION[3] = {2, 19, 9};

// Builds the value byte by byte, lowest byte first, so p needs no alignment: 01 02 00 00 gives
// 513. Each byte is widened to DWORD before its shift, so a high top byte is not shifted into the
// sign of an int.
DWORD ReadDword(const BYTE* p)
{
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

WORD ReadWord(const BYTE* p)
{
    return WORD(p[0] | (p[1] << 8));
}

CString LoadText(UINT nId)
{
    CString str;
    str.LoadString(nId);
    return str;
}

// The address is in network order, so its bytes in memory already stand in dotted order: 7F 00 00
// 01 prints as 127.0.0.1.
CString DottedText(DWORD dwNetworkAddress)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&dwNetworkAddress);
    CString str;
    str.Format("%d.%d.%d.%d", p[0], p[1], p[2], p[3]);
    return str;
}

// A directory of the same name does not count as a file.
BOOL FileExists(const CString& strPath)
{
    const DWORD dwAttributes = ::GetFileAttributesW(AfxGbkToWide(strPath).c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The full path of a program in the program directory, quoted for WinExec.
CString ProgramCommand(const char* pszProgram)
{
    // Without the quotes a space in the directory would let WinExec cut the command at the first
    // blank.
    return "\"" + AfxGetProgramDirectory() + "\\" + pszProgram + "\"";
}

// Can be NULL, so the three helpers below test it and then do nothing or return NULL.
ILoginWindows* Windows()
{
    return Gf_GetLoginWindows();
}

CWnd* NotifyWindow()
{
    return Windows() != NULL ? Windows()->GetProgressWindow() : NULL;
}

void HideProgress()
{
    if (Windows() != NULL)
        Windows()->HideProgressWindow();
}

void ProgressText(const char* pszText)
{
    if (Windows() != NULL)
        Windows()->SetProgressText(pszText);
}

// Bounded reading through a reply: every take checks the bytes left first.
class CReplyCursor
{
public:
    CReplyCursor(char* pData, unsigned long nLength) : m_pData(pData), m_nLength(nLength) {}
    unsigned long Pos() const { return m_nPos; }
    // The next nBytes bytes, or NULL when they are not all there.
    char* Take(unsigned long long nBytes)
    {
        // m_nPos never passes m_nLength, so the subtraction cannot wrap, while a sum with a huge
        // nBytes could. With 10 bytes and 4 taken, Take(7) returns NULL and leaves the position
        // where it was. Take(0) succeeds, so empty tables are accepted.
        if (nBytes > m_nLength - m_nPos)
            return NULL;
        char* p = m_pData + m_nPos;
        m_nPos += (unsigned long)nBytes;
        return p;
    }
    // When fewer than two bytes are left, w keeps its old value.
    BOOL Word(WORD& w)
    {
        const char* p = Take(2);
        if (p != NULL)
            w = ReadWord(reinterpret_cast<const BYTE*>(p));
        return p != NULL;
    }
    BOOL Dword(unsigned long& dw)
    {
        const char* p = Take(4);
        if (p != NULL)
            dw = ReadDword(reinterpret_cast<const BYTE*>(p));
        return p != NULL;
    }

private:
    char* m_pData;
    unsigned long m_nLength;
    unsigned long m_nPos = 0;
};
} // namespace

CString Gf_SettingsText(const char* pData, size_t nWidth)
{
    size_t n = 0;
    // The width is tested before the byte is read, so a full field without a terminating zero is
    // not read past its end.
    while (n < nWidth && pData[n] != '\0' && pData[n] != '\r' && pData[n] != '\n')
        ++n;
    return CString(pData, (int)n);
}

// Works in place, and each call subtracts again, so the block must hold its plain form on entry.
// The cast to BYTE wraps: 3 less an amount of 5 becomes 254.
void EncodeLoginBlock(LOGIN_USER_INFO& block)
{
    BYTE* p = reinterpret_cast<BYTE*>(&block);
    for (size_t i = 0; i < LOGIN_WIRE_FORM_END; ++i)
        p[i] = BYTE(p[i] - Gf_LoginWireAmount(i));
}

void Gf_BuildLoginRequest(char* pRequest, const LOGIN_USER_INFO& block, const VERSION_INFO& version, CNetFileMgr& cache)
{
    // Clearing first means that any byte no field covers goes out as zero.
    memset(pRequest, 0, LOGIN_REQUEST_SIZE);
    pRequest[0] = 'i';
    pRequest[1] = 5;
    memcpy(pRequest + 2, &block, sizeof(block));
    // The offsets are fixed by the wire layout. The block has bytes 2 to 181, the version 182 to
    // 193, the exchange count and checksum 194 to 197. The group entries take 64 * 12 = 768 bytes
    // from 198 to 965, and the title pair ends the request at 970. A change in the size of one of
    // these structures shifts nothing here, so it would overlap its neighbour or leave a gap.
    memcpy(pRequest + 182, &version, sizeof(version));
    const WORD wExchanges = cache.GetExchangeNum();
    const WORD wExchangeChecksum = cache.GetExchangeChecksum();
    memcpy(pRequest + 194, &wExchanges, 2);
    memcpy(pRequest + 196, &wExchangeChecksum, 2);
    memcpy(pRequest + 198, cache.GetGoodsIndex(), NETFILE_GROUPS * sizeof(LOGIN_FILE_GOODS_INDEX));
    const WORD wTitles = cache.GetTitleNum();
    const WORD wTitleChecksum = cache.GetTitleChecksum();
    memcpy(pRequest + 966, &wTitles, 2);
    memcpy(pRequest + 968, &wTitleChecksum, 2);
}

// Returns 1 for a well-formed reply, including one that carries only a result code, so the caller
// must still test m_byResult before using the tables. The pointers in the view lead into pReply
// and are valid only as long as that buffer. On 0 the view may be partly filled and must not be
// used.
int Gf_ReadLoginReply(char* pReply, unsigned long nLength, LOGIN_REPLY_VIEW& view)
{
    view = LOGIN_REPLY_VIEW();
    if (pReply == NULL || nLength < LOGIN_REPLY_HEAD || pReply[0] != 'i' || pReply[1] != 5)
        return 0;
    const unsigned long nTotal = ReadDword(reinterpret_cast<const BYTE*>(pReply) + 4);
    // At least one byte must follow the head; this is why the first Take below can be used without
    // a NULL test.
    if (nTotal <= LOGIN_REPLY_HEAD || nTotal > nLength)
        return 0;
    // The cursor starts after the head, so the positions stored in the view count from there and
    // not from the start of pReply.
    CReplyCursor cursor(pReply + LOGIN_REPLY_HEAD, nTotal - LOGIN_REPLY_HEAD);
    view.m_byResult = BYTE(*cursor.Take(1));
    if (view.m_byResult != LOGIN_RESULT_TABLES)
        return 1;

    WORD k = 0, n = 0;
    if (!cursor.Word(k) || !cursor.Word(n))
        return 0;
    view.m_wGroups = k;
    view.m_wGoods = n;
    // Each product is computed in 64 bits before the cursor compares it with the bytes left.
    view.m_pEntries = reinterpret_cast<LOGIN_FILE_GOODS_INDEX*>(cursor.Take(12ull * k));
    view.m_pGoods = reinterpret_cast<CGoodsMainInfo*>(cursor.Take(38ull * n));
    if (view.m_pEntries == NULL || view.m_pGoods == NULL)
        return 0;
    // More than 64 groups cannot be a cache's groups: the goods are skipped, not checked.
    if (k <= NETFILE_GROUPS)
    {
        // Each group code must be below NETFILE_GROUPS and appear once, and the groups' goods
        // counts must add up to the total. Two groups with 3 and 5 goods need n = 8; any other n
        // refuses the whole reply.
        BOOL bNamed[NETFILE_GROUPS] = {};
        unsigned long nSum = 0;
        for (WORD i = 0; i < k; ++i)
        {
            const BYTE* pEntry = reinterpret_cast<const BYTE*>(view.m_pEntries) + 12 * i;
            const BYTE byCode = pEntry[0];
            if (byCode >= NETFILE_GROUPS || bNamed[byCode])
                return 0;
            bNamed[byCode] = TRUE;
            nSum += ReadWord(pEntry + 2);
        }
        if (nSum != n)
            return 0;
    }
    if (!cursor.Word(view.m_wTitles))
        return 0;
    view.m_pTitles = reinterpret_cast<CTitleItem*>(cursor.Take(28ull * view.m_wTitles));
    if (view.m_pTitles == NULL || !cursor.Word(view.m_wExchanges))
        return 0;
    view.m_pExchanges = reinterpret_cast<CExchangeItem*>(cursor.Take(22ull * view.m_wExchanges));
    view.m_pClntInfo = reinterpret_cast<CClientInfo*>(cursor.Take(sizeof(CClientInfo)));
    if (view.m_pExchanges == NULL || view.m_pClntInfo == NULL)
        return 0;
    // This is the position of the length field, not of the text, because NetNotice reads the
    // length again itself.
    view.m_dwNoticePos = cursor.Pos();
    if (!cursor.Dword(view.m_dwNoticeLength))
        return 0;
    view.m_pNotice = cursor.Take(view.m_dwNoticeLength);
    if (view.m_pNotice == NULL)
        return 0;
    view.m_dwStudyPos = cursor.Pos();
    view.m_pStudyName = cursor.Take(LOGIN_STUDY_NAME_SIZE);
    return view.m_pStudyName != NULL ? 1 : 0;
}

// Runs the whole login and returns 1 only after the tables have been applied and saved. Every
// other outcome returns 0, with the error and update flags telling the caller what happened.
int CPortvale::GetServData()
{
    char* pReply = NULL;
    // ConnectServer gives 0 for no usable connection, 1 for a login with its reply, 2 when the
    // update step ends the attempt and 3 for a refusal.
    const int r = ConnectServer(pReply);
    // A command-line login leaves here on any failure, before the question box below could wait
    // for an answer.
    if (m_bComLine && r != 1)
        return 0;
    if (r == 0)
    {
        if (m_bNetDiagnose)
        {
            const CString strQuestion = LoadText(IDS_CONNECT_FAILED) + "\n" + "是否运行Pelmar财讯--网络诊断程序?";
            if (AfxMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES)
                AfxWinExec(ProgramCommand("Skelda.exe"), SW_SHOW);
            m_bAutoLogin = 0;
            HideProgress();
        }
        m_bShowLoginError = 0;
        return 0;
    }
    if (r == 2)
    {
        // Code 2 also comes from a required update that was declined or could not be started, so
        // this flag means that the login must stop for an update, not that the updater runs.
        m_bUpdateStarted = 1;
        m_bShowLoginError = 0;
        return 0;
    }
    if (r == 3)
    {
        m_bShowLoginError = 1;
        return 0;
    }
    if (r != 1 || pReply == NULL)
        return 0;

    // The whole reply is checked before any of it is applied.
    LOGIN_REPLY_VIEW view;
    // Safe to read: LoginFast returns a reply only after checking that it has at least 8 bytes and
    // that this total lies within the received length.
    const unsigned long nTotal = ReadDword(reinterpret_cast<const BYTE*>(pReply) + 4);
    if (!Gf_ReadLoginReply(pReply, nTotal, view) || view.m_byResult != LOGIN_RESULT_TABLES || GpNetFileMgr == NULL)
    {
        m_strLoginError = LOGIN_FAILED_TEXT;
        m_bShowLoginError = 1;
        // LoginFast and ConnectServer have already marked the login as successful, so the status
        // and the automatic login must be taken back here.
        m_nConnectStatus = 0;
        m_bAutoLogin = 0;
        HideProgress();
        return 0;
    }
    GpNetFileMgr->UpdateGoods(view.m_wGroups, view.m_wGoods, view.m_pEntries, view.m_pGoods);
    GpNetFileMgr->UpdateTitle(view.m_pTitles, view.m_wTitles);
    GpNetFileMgr->UpdateExchange(view.m_pExchanges, view.m_wExchanges);
    GpNetFileMgr->UpdateClntInfo(view.m_pClntInfo);
    // Saved once, after all four updates, so the stored cache is not a mix of new and old tables.
    GpNetFileMgr->Save();

    unsigned char* pPayload = reinterpret_cast<unsigned char*>(pReply + LOGIN_REPLY_HEAD);
    // NetNotice moves nPos past the notice to the study name, so SelfStudy has to run second. A
    // notice at 1000 with 20 bytes of text leaves nPos at 1000 + 4 + 20 = 1024.
    unsigned long nPos = view.m_dwNoticePos;
    NetNotice(pPayload, nPos);
    SelfStudy(pPayload, nPos);
    return 1;
}

// Asks for the server information, settles category, server and update, and only then sends the
// login. pReply is set only when the result is 1.
int CPortvale::ConnectServer(char*& pReply)
{
    pReply = NULL;
    ProgressText("校验版本信息");
    QUOVEX_UPDATE_INFO info;
    if (!GetServerInfo(info))
        return 0;

    const DWORD dwCategory = info.m_dwCategory;
    // Product category 1 also accepts a server of category 0, while category 2 accepts only 2 and
    // any other product only 0.
    const BOOL bCategoryOk = g_nProductCategory == 1   ? (dwCategory == 0 || dwCategory == 1)
                             : g_nProductCategory == 2 ? dwCategory == 2
                                                       : dwCategory == 0;
    if (!bCategoryOk)
    {
        HideProgress();
        m_strLoginError = LOGIN_FAILED_TEXT;
        m_bAutoLogin = 0;
        return 3;
    }

    const BYTE byAction = info.m_byAction;
    const WORD* pOffered = info.m_wVersion;
    if (byAction == QUOVEX_ACTION_OTHER_SERVER)
    {
        // The login and its password go only to a server the user chose: one of the
        // server list, or one the user accepts with its address shown.
        if (!IsChosenServer(info.m_dwAddress) && !AskToFollowServer(info.m_dwAddress))
        {
            HideProgress();
            m_strLoginError = LOGIN_FAILED_TEXT;
            m_bAutoLogin = 0;
            return 3;
        }
        // The text, the socket address and the parameters of GpKelvora are changed together,
        // before LoginFast sends the login.
        m_strServer = DottedText(info.m_dwAddress);
        m_ServerAddr.sin_addr.s_addr = info.m_dwAddress;
        if (GpKelvora != NULL)
            GpKelvora->SetServerPara(m_strServer, 2118, 2119);
    }
    else if (byAction == QUOVEX_ACTION_WRONG_USER)
    {
        AfxMessageBox("错误用户名");
    }
    else if (byAction == QUOVEX_ACTION_NONE)
    {
        // Compares from the major number down, and the first difference decides. With the minimum
        // 2.19.9, 3.0.0 passes at the first number, 2.18.50 fails at the second, and 2.19.9 itself
        // runs through the loop and passes.
        for (int i = 0; i < 3; ++i)
        {
            if (pOffered[i] > MIN_SERVER_VERSION[i])
                break;
            if (pOffered[i] < MIN_SERVER_VERSION[i])
            {
                m_strLoginError = LOGIN_FAILED_TEXT;
                m_bAutoLogin = 0;
                return 3;
            }
        }
    }
    else if (byAction == QUOVEX_ACTION_UPDATE_OFFERED || byAction == QUOVEX_ACTION_UPDATE_REQUIRED)
    {
        // Other action values carry no question: the login goes on.
        const BOOL bRequired = byAction == QUOVEX_ACTION_UPDATE_REQUIRED;
        CString strQuestion;
        if (bRequired)
            strQuestion.Format(LoadText(IDS_UPDATE_REQUIRED), int(m_Version.m_wMajor), int(m_Version.m_wMinor),
                               int(m_Version.m_wRelease), int(pOffered[0]), int(pOffered[1]), int(pOffered[2]));
        else
            strQuestion.Format("建议您把您的软件升级到%d.%d.%d版, 如果升级,请按 是 自动升级!", int(pOffered[0]),
                               int(pOffered[1]), int(pOffered[2]));
        // A command-line login has nobody to answer, so an offered update ends it as well as a
        // required one.
        if (m_bComLine)
            return 0;
        if (AfxMessageBox(strQuestion, MB_YESNO) == IDYES)
        {
            // The name comes from the server and goes into a settings file, so it is cut at a line
            // break. An empty name falls back to the address.
            CString strServer = Gf_SettingsText(info.m_szName, sizeof(info.m_szName));
            if (strServer.IsEmpty())
                strServer = DottedText(info.m_dwAddress);
            CString strVersion;
            // A required update names only major and minor, such as 3.1, while an offered one
            // names all three, such as 3.1.4.
            if (bRequired)
                strVersion.Format("%d.%d", int(pOffered[0]), int(pOffered[1]));
            else
                strVersion.Format("%d.%d.%d", int(pOffered[0]), int(pOffered[1]), int(pOffered[2]));
            CString strPort;
            strPort.Format("%u", unsigned(info.m_wPort));
            // The three keys are written before the updater is started below, so that they are in
            // place when it runs.
            AfxWriteProfileStringToFile(g_szSysIniPath, "Login", "UpdateClientServ", strServer);
            AfxWriteProfileStringToFile(g_szSysIniPath, "Login", "UpdateClientVersion", strVersion);
            AfxWriteProfileStringToFile(g_szSysIniPath, "Login", "UpdateClientPort", strPort);
            // A failed refresh or start ends a required update; an offered one goes on to the login.
            if (!Renvola())
            {
                AfxMessageBox("升级 Renvola.exe 失败 !!!");
                if (bRequired)
                    return 2;
            }
            else if (AfxWinExec(ProgramCommand("Renvola.exe"), SW_SHOWNORMAL) <= 31)
            {
                AfxMessageBox("运行升级程序 Renvola.exe 失败 !!!");
                if (bRequired)
                    return 2;
            }
            else
            {
                return 2;
            }
        }
        else if (bRequired)
        {
            return 2;
        }
    }

    // Encoded as late as possible: GetServerInfo may have put a plain anonymous id into the block,
    // and an id written after the encoding would go out unencoded.
    EncodeLoginBlock(m_LoginInfo);
    ProgressText("初始化数据");
    if (LoginFast(pReply))
    {
        m_nConnectStatus = 1;
        return 1;
    }
    m_bAutoLogin = 0;
    return 3;
}

// Resolves each name and compares addresses, both in network order, because the server sends a
// number while the settings hold names. Empty and unresolvable entries are skipped. The NULL key
// stands for the name of this login. Each lookup may wait on the network, so the search ends at
// the first match.
BOOL CPortvale::IsChosenServer(DWORD dwNetworkAddress)
{
    // The server of this login as the user named it, then the saved list.
    static const char* const SERVER_KEYS[] = {NULL,      "Server20", "Serversys1", "Serversys2",
                                              "Server1", "Server2",  "Server3"};
    for (const char* pszKey : SERVER_KEYS)
    {
        const CString strName =
            pszKey == NULL ? m_strServerName : AfxGetProfileStringFromFile(g_szSysIniPath, "login", pszKey, "");
        in_addr address;
        if (!strName.IsEmpty() && Gf_ResolveIpv4(strName, address) && address.s_addr == dwNetworkAddress)
            return TRUE;
    }
    return FALSE;
}

BOOL CPortvale::AskToFollowServer(DWORD dwNetworkAddress)
{
    // Nobody to ask on a command-line login.
    if (m_bComLine)
        return FALSE;
    CString strQuestion;
    strQuestion.Format("服务器要求转到另一服务器 %s 登录，该地址不在您的服务器列表中。\n"
                       "是否把用户名和密码发送到该服务器?",
                       (LPCTSTR)DottedText(dwNetworkAddress));
    // MB_DEFBUTTON2 makes No the default, so a hasty Enter does not send the password to an
    // unlisted server.
    return AfxMessageBox(strQuestion, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// Resolves the server, sends 'i'/1 and copies the record from the reply into info. Returns 1 on
// success; on 0 the caller must not use info. For an anonymous login it also puts the id given by
// the server into the login block, so it must run before the block is encoded.
int CPortvale::GetServerInfo(QUOVEX_UPDATE_INFO& info)
{
    memset(&m_ServerAddr, 0, sizeof(m_ServerAddr));
    m_ServerAddr.sin_family = AF_INET;
    in_addr address;
    if (!Gf_ResolveIpv4(m_strServer, address))
    {
        if (!m_bComLine)
            AfxMessageBox("网络忙!请稍后再登录! \n或请检查你的网络连接是否正常!");
        return 0;
    }
    m_ServerAddr.sin_addr = address;
    m_ServerAddr.sin_port = htons((u_short)m_nPort);
    if (GpKelvora == NULL)
        return 0;

    char* pRequest = static_cast<char*>(NetMemAlloc(SERVER_INFO_REQUEST_SIZE, 1));
    if (pRequest == NULL)
        return 0;
    pRequest[0] = 'i';
    pRequest[1] = 1;
    QUOVEX_UPDATE_INFO request;
    request.m_wVersion[0] = m_Version.m_wMajor;
    request.m_wVersion[1] = m_Version.m_wMinor;
    request.m_wVersion[2] = m_Version.m_wRelease;
    // The id fits: LoginServInit refuses longer ones before anything is sent.
    strncpy(request.m_szName, m_strUserId, sizeof(request.m_szName) - 1);
    // Product categories other than 1 and 2 are sent as 0, which matches the last case of the
    // category test in ConnectServer.
    request.m_dwCategory = (g_nProductCategory == 1 || g_nProductCategory == 2) ? g_nProductCategory : 0;
    memcpy(pRequest + 2, &request, sizeof(request));

    char* pReply = NULL;
    unsigned long nReplyLength = 0;
    const int nResult = GpKelvora->SendReq(NotifyWindow(), pRequest, SERVER_INFO_REQUEST_SIZE, pReply, nReplyLength,
                                           LOGIN_TIMEOUT_SECONDS, 1);
    // Freed before the result is looked at, so none of the returns below has to do it.
    NetMemFree(pRequest);
    if (nResult != 1 || pReply == NULL)
        return 0;
    // A reply too short for its record (or for the anonymous id) counts as no connection.
    const unsigned long nTotal = nReplyLength >= 8 ? ReadDword(reinterpret_cast<const BYTE*>(pReply) + 4) : 0;
    // Trusts neither length alone: a reply that claims 200 bytes but arrived with 90 has 90 usable
    // ones. A reply under 8 bytes has a total of 0 and is refused below.
    const unsigned long nUsable = nTotal < nReplyLength ? nTotal : nReplyLength;
    if (nReplyLength < 2 || pReply[0] != 'i' || pReply[1] != 1 || nUsable < SERVER_INFO_REPLY_SIZE)
        return 0;
    memcpy(&info, pReply + LOGIN_REPLY_HEAD, sizeof(info));

    if (m_bAnonymous)
    {
        if (nUsable < SERVER_INFO_REPLY_SIZE + ANONYMOUS_ID_SIZE)
            return 0;
        const char* pId = pReply + SERVER_INFO_REPLY_SIZE;
        // One byte longer than the id and zeroed, so the text ends even when all 32 bytes are
        // used.
        char szId[ANONYMOUS_ID_SIZE + 1] = {};
        memcpy(szId, pId, ANONYMOUS_ID_SIZE);
        // An empty id is the server's way of giving no anonymous login.
        if (szId[0] == '\0')
        {
            AfxMessageBox("该Corvil服务器登录的用户数已满或者你登录的服务器不具备匿名登录功能!");
            return 0;
        }
        // Bytes 0-31 of the block; the last one stays the terminating zero.
        memset(m_LoginInfo.m_szUserId, 0, sizeof(m_LoginInfo.m_szUserId));
        memcpy(m_LoginInfo.m_szUserId, szId, sizeof(m_LoginInfo.m_szUserId) - 1);
        InitQuovexSysFilePath(m_LoginInfo.m_szUserId);
    }
    return 1;
}

// Puts a waiting RenvolaNew.exe in the place of Renvola.exe. Returns 1 when that worked or no new
// file was waiting, and 0 after showing a message.
int CPortvale::Renvola()
{
    const CString strProgramDir = AfxGetProgramDirectory();
    const CString strNew = strProgramDir + "\\RenvolaNew.exe";
    const CString strOld = strProgramDir + "\\Renvola.exe";
    if (!FileExists(strNew))
        return 1;
    // The old file must go first, because MoveFileW does not replace an existing target. If the
    // move then fails, RenvolaNew.exe is still there and the next call tries the move again.
    if (FileExists(strOld) && !::DeleteFileW(AfxGbkToWide(strOld).c_str()))
    {
        AfxMessageBox("删除 Renvola.exe 失败!!!");
        return 0;
    }
    if (!::MoveFileW(AfxGbkToWide(strNew).c_str(), AfxGbkToWide(strOld).c_str()))
    {
        AfxMessageBox("重命名 RenvolaNew.exe 失败!!!");
        return 0;
    }
    return 1;
}

// Whether the login would be automatic, asked in the middle of an attempt: the
// question reads the settings into the session, so what the attempt uses is kept.
int CPortvale::IsAutoLoginKeepingAttempt()
{
    // Every value saved here is put back after IsAutoLogin; a further session value that the
    // question overwrites would need both steps too.
    const CString strServer = m_strServer;
    const CString strUserId = m_strUserId;
    char szUserDir[sizeof(m_szUserDir)];
    char szUserIniFile[sizeof(m_szUserIniFile)];
    // Copies the whole array by its size, which is right only while these members are arrays and
    // not pointers.
    memcpy(szUserDir, m_szUserDir, sizeof(szUserDir));
    memcpy(szUserIniFile, m_szUserIniFile, sizeof(szUserIniFile));
    const int nAutoLogin = IsAutoLogin();
    m_strServer = strServer;
    m_strUserId = strUserId;
    memcpy(m_szUserDir, szUserDir, sizeof(szUserDir));
    memcpy(m_szUserIniFile, szUserIniFile, sizeof(szUserIniFile));
    return nAutoLogin;
}

// Sends the login and returns 1 only for a reply that carries tables. On every failure pReply is
// NULL, and the failures after sending set m_strLoginError, except a refusal on a command-line
// login.
int CPortvale::LoginFast(char*& pReply)
{
    pReply = NULL;
    if (GpKelvora == NULL || GpNetFileMgr == NULL)
        return 0;
    char* pRequest = static_cast<char*>(NetMemAlloc(LOGIN_REQUEST_SIZE, 1));
    if (pRequest == NULL)
        return 0;
    // The block must already be in its wire form; it is copied as it stands.
    Gf_BuildLoginRequest(pRequest, m_LoginInfo, m_Version, *GpNetFileMgr);

    unsigned long nReplyLength = 0;
    const int nResult = GpKelvora->SendReq(NotifyWindow(), pRequest, LOGIN_REQUEST_SIZE, pReply, nReplyLength,
                                           LOGIN_TIMEOUT_SECONDS, 1);
    NetMemFree(pRequest);
    if (nResult != 1 || pReply == NULL || nReplyLength == 0)
    {
        pReply = NULL;
        m_strLoginError = "返回数据帧为空,登陆失败!";
        m_bAutoLogin = 0;
        return 0;
    }
    // A reply under 8 bytes has no total to read; 0 makes it fail the length test further down.
    const unsigned long nTotal = nReplyLength >= 8 ? ReadDword(reinterpret_cast<const BYTE*>(pReply) + 4) : 0;
    if (nReplyLength < 2 || pReply[0] != 'i' || pReply[1] != 5)
    {
        pReply = NULL;
        m_strLoginError = LOGIN_FAILED_TEXT;
        if (IsAutoLoginKeepingAttempt() == 1)
            m_bAutoLogin = 0;
        return 0;
    }
    // This also guarantees that the result byte after the head has really arrived.
    if (nTotal <= LOGIN_REPLY_HEAD || nTotal > nReplyLength)
    {
        pReply = NULL;
        m_strLoginError = LOGIN_FAILED_TEXT;
        HideProgress();
        if (IsAutoLoginKeepingAttempt() == 1)
            m_bAutoLogin = 0;
        return 0;
    }
    const BYTE byResult = BYTE(pReply[LOGIN_REPLY_HEAD]);
    if (byResult == LOGIN_RESULT_TABLES)
    {
        // Provisional: GetServData clears it again if the tables do not pass the full check.
        m_bAutoLogin = 1;
        return 1;
    }
    pReply = NULL;
    // With no window to show a reason, m_strLoginError is left unchanged.
    if (m_bComLine)
        return 0;
    switch (byResult)
    {
    case LOGIN_RESULT_OK:
        // Accepted without tables: nothing to work with, so it fails like a refusal.
        m_strLoginError = LOGIN_FAILED_TEXT;
        break;
    case 1:
        m_strLoginError = LoadText(IDS_LOGIN_REPEATED);
        break;
    case 2:
        m_strLoginError = LoadText(IDS_LOGIN_BAD_USER);
        break;
    case 3:
        m_strLoginError = LoadText(IDS_LOGIN_BAD_PASSWORD);
        break;
    case 4:
        m_strLoginError = LoadText(IDS_LOGIN_USERS_FULL);
        break;
    case 5:
        m_strLoginError = LoadText(IDS_LOGIN_REFUSED_CODE5);
        break;
    default:
        m_strLoginError = LoadText(IDS_LOGIN_REFUSED_OTHER);
        break;
    }
    HideProgress();
    if (IsAutoLoginKeepingAttempt() == 1)
        m_bAutoLogin = 0;
    return 0;
}

// Shows and stores the server's notice. Reads without bounds checks of its own, because
// Gf_ReadLoginReply has already proved that the length field and the text lie within the reply.
void CPortvale::NetNotice(unsigned char* pPayload, unsigned long& nPos)
{
    const unsigned long nLength = ReadDword(pPayload + nPos);
    const char* pNotice = reinterpret_cast<const char*>(pPayload + nPos + 4);
    // Moved on before the length is judged, so SelfStudy finds its name even when the notice is
    // empty or too long and is skipped.
    nPos += 4 + nLength;
    if (nLength == 0 || nLength > LOGIN_NOTICE_MAX)
        return;

    const std::wstring strFile = AfxGbkToWide(CString(m_szUserDir) + "Data\\System\\NetNotice.txt");
    BOOL bShow = FALSE;
    std::string strOld;
    HANDLE hFile = ::CreateFileW(strFile.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (hFile != INVALID_HANDLE_VALUE)
    {
        char buffer[4096];
        DWORD dwRead = 0;
        // The size is tested before each read, which keeps an oversized file from being loaded
        // whole.
        while (::ReadFile(hFile, buffer, sizeof(buffer), &dwRead, NULL) && dwRead > 0 && strOld.size() < 65536)
            strOld.append(buffer, dwRead);
        ::CloseHandle(hFile);
        // Compared as texts: the stored notice ends at its terminating zero.
        const std::string strOldText(strOld.c_str());
        // The notice need not end with a zero, so the search for one is limited to nLength.
        const std::string strNewText(pNotice, strnlen(pNotice, nLength));
        bShow = strOldText != strNewText;
    }
    else
    {
        // No readable stored notice means that this one counts as new.
        bShow = TRUE;
    }
    if (bShow)
    {
        // Written beside the old notice and moved over it: never half a notice.
        const CString strTarget = CString(m_szUserDir) + "Data\\System\\NetNotice.txt";
        const CString strWork = Gf_WorkFilePath(strTarget);
        hFile = ::CreateFileW(AfxGbkToWide(strWork).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        if (hFile != INVALID_HANDLE_VALUE)
        {
            std::string strData(pNotice, nLength);
            // The added zero is the end that the next comparison looks for; a notice of 100 bytes
            // is stored as 101.
            strData.push_back('\0');
            DWORD dwWritten = 0;
            const BOOL bWritten = ::WriteFile(hFile, strData.data(), (DWORD)strData.size(), &dwWritten, NULL) &&
                                  dwWritten == strData.size();
            ::CloseHandle(hFile);
            // On failure only the work file is removed. The old notice stays, so the same new
            // notice will count as new at the next login.
            if (!bWritten || !Gf_ReplaceWithWorkFile(strWork, strTarget))
                Gf_RemoveFile(strWork);
        }
    }
    // Nine digits at most keep atoi within an int. The key is spelled "Repeate" in the settings
    // file, so the spelling must stay.
    const CString strRepeat = AfxGetProfileStringFromFile(m_szUserIniFile, "NetNotice", "Repeate", "0").Left(9);
    if (atoi(strRepeat) != 0)
        bShow = TRUE;
    // Does not depend on the saving above: a notice that could not be stored is still shown.
    if (bShow && Windows() != NULL)
        Windows()->ShowNotice(m_szUserIniFile, CString(pNotice, (int)strnlen(pNotice, nLength)));
}

// Needs nPos as NetNotice left it, at the start of the name.
void CPortvale::SelfStudy(unsigned char* pPayload, unsigned long& nPos)
{
    // The name ends at its first zero, CR or LF: a line break would add keys.
    const CString strName = Gf_SettingsText(reinterpret_cast<const char*>(pPayload + nPos), LOGIN_STUDY_NAME_SIZE);
    // Advances by the full field width, not by the length of the text found in it.
    nPos += LOGIN_STUDY_NAME_SIZE;
    AfxWriteProfileStringToFile(m_szUserIniFile, "SelfDefInfo", "SelfDefStudyName", strName);
}

// Tells the server and ignores the answer: the status becomes 0 even when the request fails or
// there is no connection object.
void CPortvale::Logout(CWnd* pWnd)
{
    char szRequest[2] = {'i', 6};
    if (GpKelvora != NULL)
    {
        char* pReply = NULL;
        unsigned long nReplyLength = 0;
        GpKelvora->SendReq(pWnd, szRequest, sizeof(szRequest), pReply, nReplyLength, LOGIN_TIMEOUT_SECONDS, 1);
    }
    m_nConnectStatus = 0;
}
