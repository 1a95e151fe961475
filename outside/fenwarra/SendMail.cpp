/*
 * Sends a GBK text mail from the user's address to that same address over SMTP, with the settings
 * kept in an ini file. SetMailInfo writes them; SendEamil reads them back, bounds and checks them,
 * opens Winsock and runs one exchange, which goes through connect, hello, login, envelope and data
 * and returns a code for the step that stopped. The connection class hides whether bytes travel
 * plain or through Schannel. SetIniPath has to come first: without a folder nothing is stored or
 * sent, and the folder set last also serves the password reader of the whole process.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#define SECURITY_WIN32
#include <security.h>
#include <schannel.h>
#include <wincrypt.h>

#include "SendMail.h"

#include "Profile.h"
#include "ProtectedText.h"

#include <algorithm>
#include <string.h>
#include <string>
#include <vector>

namespace
{
const char* const INFO = "Info";
const char* const PASSWORD_KEY = "PassData";
const int DEFAULT_PORT = 25;
// In seconds. It limits each step of the conversation (one connect attempt, one send, one reply),
// not the sending as a whole.
const int DEFAULT_TIMEOUT = 30;
// The port of SMTP over TLS from the first byte.
const int IMPLICIT_TLS_PORT = 465;
// Texts are read up to 99 characters, as the terminal reads them.
const int TEXT_LIMIT = 99;

// The settings file of the process's last SetIniPath (Gf_ReadMailPass).
SRWLOCK g_lock = SRWLOCK_INIT;
// A function static is made at its first use, whatever the order in which other statics are
// constructed. Callers hold g_lock while they use the reference.
CString& LastIniFile()
{
    static CString s_strFile;
    return s_strFile;
}

CString ReadText(const CString& strFile, const char* pszKey, const char* pszDefault = "")
{
    CString str = AfxGetProfileStringFromFile(strFile, INFO, pszKey, pszDefault);
    if (str.GetLength() > TEXT_LIMIT)
        str = str.Left(TEXT_LIMIT);
    return str;
}

// Host, address and login go into commands and headers: a line break or an
// angle bracket would let them add their own.
bool IsSafeField(const CString& str)
{
    // An empty text passes too; SendEamil tests host and address for that separately.
    return strpbrk(str, "\r\n<>") == nullptr;
}

// Takes three bytes at a time as one 24-bit number and writes it as four 6-bit digits, with '='
// where bytes are lacking at the end. The single byte 0x41 gives n = 0x410000, digits 16 and 16,
// hence "QQ==".
std::string Base64(const std::string& bytes)
{
    static const char s_szAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        // The cast to unsigned char comes first: a GBK byte such as 0xC4 is negative as a signed
        // char and would set all the higher bits.
        const unsigned n = (unsigned)(unsigned char)bytes[i] << 16 |
                           (i + 1 < bytes.size() ? (unsigned)(unsigned char)bytes[i + 1] << 8 : 0) |
                           (i + 2 < bytes.size() ? (unsigned)(unsigned char)bytes[i + 2] : 0);
        out += s_szAlphabet[(n >> 18) & 63];
        out += s_szAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? s_szAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? s_szAlphabet[n & 63] : '=';
    }
    return out;
}

// The subject as RFC 2047 encoded words of at most 75 characters each
// ("=?GBK?B?" + 64 base64 characters + "?=", that is 48 bytes), folded onto
// continuation lines; a GBK character is never split between two words.
std::string EncodeSubject(const std::string& subject)
{
    const size_t MAX_BYTES = 48;
    std::string out;
    size_t start = 0;
    while (start < subject.size())
    {
        // Collects whole characters up to 48 bytes. A lead byte 0x81 to 0xFE takes its follower
        // along: after 47 bytes a two-byte character would make 49, so it opens the next word. A
        // lead byte at the very end counts alone.
        size_t end = start;
        while (end < subject.size())
        {
            const unsigned char ch = (unsigned char)subject[end];
            const size_t width = ch >= 0x81 && ch <= 0xFE && end + 1 < subject.size() ? 2 : 1;
            if (end - start + width > MAX_BYTES)
                break;
            end += width;
        }
        if (!out.empty())
            out += "\r\n ";
        out += "=?GBK?B?" + Base64(subject.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

// The date as seen in China (+0800), in the form of mail headers.
std::string DateHeader()
{
    static const char* const s_days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const s_months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    ULARGE_INTEGER value;
    value.LowPart = ft.dwLowDateTime;
    value.HighPart = ft.dwHighDateTime;
    // File times count 100 ns, 10000000 to the second; adding the 8 hours before the split carries
    // day, month and weekday along.
    value.QuadPart += 8ULL * 3600 * 10000000;
    ft.dwLowDateTime = value.LowPart;
    ft.dwHighDateTime = value.HighPart;
    SYSTEMTIME st;
    FileTimeToSystemTime(&ft, &st);
    char sz[64];
    // Month 1 gives index 0 and month 12 gives 23 % 12 = 11. The fixed tables keep the English
    // names that mail headers need, whatever the locale.
    sprintf(sz, "%s, %d %s %04d %02d:%02d:%02d +0800", s_days[st.wDayOfWeek % 7], st.wDay,
            s_months[(st.wMonth + 11) % 12], st.wYear, st.wHour, st.wMinute, st.wSecond);
    return sz;
}

// Builds headers and body with CRLF line ends. Sender and recipient are the same address. The
// subject can hold any bytes, as it goes out encoded, while the address is placed as it is and has
// to be checked by the caller.
std::string ComposeMessage(const std::string& address, const std::string& subject, const std::string& body)
{
    std::string message = "Date: " + DateHeader() + "\r\n";
    message += "From: <" + address + ">\r\n";
    message += "To: <" + address + ">\r\n";
    message += "Subject: " + EncodeSubject(subject) + "\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/plain; charset=GBK\r\n";
    message += "Content-Transfer-Encoding: base64\r\n\r\n";
    // Base64 lines never start with a dot: nothing to stuff.
    const std::string encoded = Base64(body);
    // 76 characters is the line limit of MIME base64 and carries 57 bytes: a body of 100 bytes
    // gives 136 characters, in lines of 76 and 60. Each line ends with CRLF, on which the closing
    // dot in Exchange relies.
    for (size_t i = 0; i < encoded.size(); i += 76)
        message += encoded.substr(i, 76) + "\r\n";
    return message;
}

// The name this machine gives in EHLO: its computer name, when it is a plain
// host name.
std::string ClientName()
{
    char sz[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD n = sizeof(sz);
    if (!GetComputerNameA(sz, &n) || n == 0)
        return "localhost";
    for (DWORD i = 0; i < n; i++)
    {
        const char c = sz[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return "localhost";
    }
    return sz;
}

// The SHA-1 thumbprint of a certificate as upper-case hex.
std::string Thumbprint(PCCERT_CONTEXT pCert)
{
    BYTE hash[20] = {};
    DWORD dwSize = sizeof(hash);
    // An empty result on failure cannot equal a pin, since a pin is compared only when it is not
    // empty.
    if (!CertGetCertificateContextProperty(pCert, CERT_SHA1_HASH_PROP_ID, hash, &dwSize))
        return std::string();
    static const char s_szDigits[] = "0123456789ABCDEF";
    std::string strHex;
    for (DWORD i = 0; i < dwSize; i++)
    {
        strHex += s_szDigits[hash[i] >> 4];
        strHex += s_szDigits[hash[i] & 15];
    }
    return strHex;
}

// The server's certificate: a chain to a trusted root for server use, naming
// the host. A certificate pinned by its thumbprint in the environment
// (MAIL_TLS_PIN_VARIABLE, for test servers with a certificate of their own)
// is taken as it is.
bool IsTrustedServerCertificate(PCCERT_CONTEXT pCert, const char* pszHost)
{
    char szPin[128] = "";
    const DWORD dwPin = GetEnvironmentVariableA(MAIL_TLS_PIN_VARIABLE, szPin, sizeof(szPin));
    // 0 means no value, and one that does not fit gives the size needed, so both leave the pin
    // out. A pin that does not match is no refusal: the normal check follows. To match, it must be
    // 40 hex digits without separators, in upper or lower case.
    if (dwPin > 0 && dwPin < sizeof(szPin))
    {
        std::string strPin = szPin;
        for (char& c : strPin)
            c = (char)toupper((unsigned char)c);
        if (strPin == Thumbprint(pCert))
            return true;
    }

    LPSTR usages[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
    CERT_CHAIN_PARA chainPara = {};
    chainPara.cbSize = sizeof(chainPara);
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT pChain = nullptr;
    // Success says only that a chain was built, not that it is good. The certificate's own store
    // is passed as a further source, where the certificates the server sent along can be found.
    if (!CertGetCertificateChain(nullptr, pCert, nullptr, pCert->hCertStore, &chainPara, 0, nullptr, &pChain))
        return false;
    wchar_t szHost[256] = L"";
    MultiByteToWideChar(CP_ACP, 0, pszHost, -1, szHost, 255);
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl = {};
    ssl.cbSize = sizeof(ssl);
    // The SSL policy compares szHost with the names in the certificate; without it a valid
    // certificate of any other host would pass.
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = szHost;
    CERT_CHAIN_POLICY_PARA policyPara = {};
    policyPara.cbSize = sizeof(policyPara);
    policyPara.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status = {};
    status.cbSize = sizeof(status);
    // The call returning TRUE means that the check was made; the verdict is in dwError.
    const bool bTrusted =
        CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, pChain, &policyPara, &status) && status.dwError == 0;
    CertFreeCertificateChain(pChain);
    return bTrusted;
}

// One SMTP connection with blocking steps, each limited in time; after
// StartTls everything goes through the system's TLS (Schannel).
class CSmtpLink
{
public:
    explicit CSmtpLink(int nTimeoutSeconds) : m_dwTimeout((DWORD)nTimeoutSeconds * 1000) {}
    // StartTls can fail between the making of the two handles, so each has its own flag. The
    // context goes before the credentials it was made with, and the socket is closed last.
    ~CSmtpLink()
    {
        if (m_bContext)
            DeleteSecurityContext(&m_hContext);
        if (m_bCredentials)
            FreeCredentialsHandle(&m_hCredentials);
        if (m_socket != INVALID_SOCKET)
            closesocket(m_socket);
    }

    // Tries the addresses of the host in turn until one answers, each within the full time limit.
    // The socket stays non-blocking afterwards, which is why SendRaw and ReceiveRaw go through
    // Wait and take WSAEWOULDBLOCK as a call to wait again.
    bool Connect(const char* pszHost, int nPort)
    {
        addrinfo hints = {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        addrinfo* pResult = nullptr;
        char szPort[16];
        sprintf(szPort, "%d", nPort);
        if (getaddrinfo(pszHost, szPort, &hints, &pResult) != 0 || pResult == nullptr)
            return false;
        bool bConnected = false;
        for (addrinfo* p = pResult; p != nullptr && !bConnected; p = p->ai_next)
        {
            m_socket = socket(p->ai_family, p->ai_socktype, p->ai_protocol);
            if (m_socket == INVALID_SOCKET)
                continue;
            u_long nNonBlocking = 1;
            ioctlsocket(m_socket, FIONBIO, &nNonBlocking);
            if (connect(m_socket, p->ai_addr, (int)p->ai_addrlen) == 0 || WSAGetLastError() == WSAEWOULDBLOCK)
            {
                fd_set writable, failed;
                FD_ZERO(&writable);
                FD_ZERO(&failed);
                FD_SET(m_socket, &writable);
                FD_SET(m_socket, &failed);
                timeval tv = {(long)(m_dwTimeout / 1000), (long)(m_dwTimeout % 1000) * 1000};
                // select counts ready sockets over both sets, so a failed attempt also gives 1;
                // the writable set and SO_ERROR decide.
                if (select(0, nullptr, &writable, &failed, &tv) == 1 && FD_ISSET(m_socket, &writable))
                {
                    int nError = 0;
                    int nLength = sizeof(nError);
                    getsockopt(m_socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&nError), &nLength);
                    bConnected = nError == 0;
                }
            }
            if (!bConnected)
            {
                closesocket(m_socket);
                m_socket = INVALID_SOCKET;
            }
        }
        freeaddrinfo(pResult);
        return bConnected;
    }

    // The TLS handshake over the connection, with the server's certificate
    // checked for the host; true when everything from now on is enciphered.
    bool StartTls(const char* pszHost)
    {
        // Nothing the server sent before the handshake may count as sent under it.
        m_strBuffer.clear();
        SCHANNEL_CRED credentials = {};
        credentials.dwVersion = SCHANNEL_CRED_VERSION;
        // Schannel is told to leave the certificate to this class, so the check after the
        // handshake is the one that counts.
        credentials.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
        TimeStamp expiry;
        if (AcquireCredentialsHandleW(nullptr, const_cast<SEC_WCHAR*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr,
                                      &credentials, nullptr, nullptr, &m_hCredentials, &expiry) != SEC_E_OK)
            return false;
        m_bCredentials = true;
        const ULONGLONG ullDeadline = GetTickCount64() + m_dwTimeout;
        const ULONG nRequest = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                               ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;
        wchar_t szHost[256] = L"";
        MultiByteToWideChar(CP_ACP, 0, pszHost, -1, szHost, 255);
        std::string strIn;
        bool bFirst = true;
        for (;;)
        {
            SecBuffer inBuffers[2] = {};
            inBuffers[0].BufferType = SECBUFFER_TOKEN;
            inBuffers[0].pvBuffer = strIn.empty() ? nullptr : &strIn[0];
            inBuffers[0].cbBuffer = (ULONG)strIn.size();
            inBuffers[1].BufferType = SECBUFFER_EMPTY;
            SecBufferDesc inDesc = {SECBUFFER_VERSION, 2, inBuffers};
            SecBuffer outBuffer = {0, SECBUFFER_TOKEN, nullptr};
            SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, &outBuffer};
            ULONG nAttributes = 0;
            const SECURITY_STATUS status =
                InitializeSecurityContextW(&m_hCredentials, bFirst ? nullptr : &m_hContext, szHost, nRequest, 0, 0,
                                           bFirst ? nullptr : &inDesc, 0, &m_hContext, &outDesc, &nAttributes, &expiry);
            if (bFirst && (status == SEC_I_CONTINUE_NEEDED || status == SEC_E_OK || status == SEC_E_INCOMPLETE_MESSAGE))
                m_bContext = true;
            bFirst = false;
            // Sent before status is judged, because the step that finishes the handshake may still
            // have a message for the server. The system allocated the buffer, so it is freed here
            // whether the sending worked or not.
            if (outBuffer.pvBuffer != nullptr)
            {
                const bool bSent = outBuffer.cbBuffer == 0 || SendRaw(static_cast<const char*>(outBuffer.pvBuffer),
                                                                      outBuffer.cbBuffer, ullDeadline);
                FreeContextBuffer(outBuffer.pvBuffer);
                if (!bSent)
                    return false;
            }
            // Part of a record: strIn is kept and more is appended to it, then the same step is
            // tried again.
            if (status == SEC_E_INCOMPLETE_MESSAGE)
            {
                if (!ReceiveRaw(strIn, ullDeadline))
                    return false;
                continue;
            }
            if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED)
                return false;
            // What the handshake left unread belongs to the next step.
            if (inBuffers[1].BufferType == SECBUFFER_EXTRA && inBuffers[1].cbBuffer > 0 &&
                inBuffers[1].cbBuffer <= strIn.size())
                strIn.erase(0, strIn.size() - inBuffers[1].cbBuffer);
            else
                strIn.clear();
            if (status == SEC_E_OK)
                break;
            // With 500 bytes in strIn and 100 reported as extra, the first 400 were dropped above.
            // Those 100 may already hold the server's next message, so the socket is read only
            // when nothing is left; waiting for more could run into the time limit.
            if (strIn.empty() && !ReceiveRaw(strIn, ullDeadline))
                return false;
        }
        PCCERT_CONTEXT pCert = nullptr;
        if (QueryContextAttributesW(&m_hContext, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &pCert) != SEC_E_OK ||
            pCert == nullptr)
            return false;
        const bool bTrusted = IsTrustedServerCertificate(pCert, pszHost);
        CertFreeCertificateContext(pCert);
        // Send needs the sizes to lay out each record; a maximum of 0 would keep its loop from
        // advancing.
        if (!bTrusted || QueryContextAttributesW(&m_hContext, SECPKG_ATTR_STREAM_SIZES, &m_sizes) != SEC_E_OK ||
            m_sizes.cbMaximumMessage == 0)
            return false;
        // Bytes behind the handshake are already TLS records, perhaps the greeting on port 465,
        // and are deciphered first. m_bTls is set last, so a failed handshake never counts as
        // enciphered.
        m_strRaw = strIn;
        m_bTls = true;
        return true;
    }

    bool IsTls() const { return m_bTls; }

    // Sends the text whole within the step's time.
    bool Send(const std::string& strText)
    {
        const ULONGLONG ullDeadline = GetTickCount64() + m_dwTimeout;
        if (!m_bTls)
            return SendRaw(strText.data(), strText.size(), ullDeadline);
        for (size_t nDone = 0; nDone < strText.size();)
        {
            // With a maximum of 16384, 40000 bytes go as 16384, 16384 and 7232.
            const size_t nPart = std::min<size_t>(strText.size() - nDone, m_sizes.cbMaximumMessage);
            std::vector<char> record(m_sizes.cbHeader + nPart + m_sizes.cbTrailer);
            memcpy(record.data() + m_sizes.cbHeader, strText.data() + nDone, nPart);
            SecBuffer buffers[4] = {};
            // EncryptMessage works in place, with header, data and trailer as neighbours in one
            // block. It may shorten the trailer, so the lengths it reports are added up for the
            // sending rather than the size of the block.
            buffers[0] = {m_sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()};
            buffers[1] = {(ULONG)nPart, SECBUFFER_DATA, record.data() + m_sizes.cbHeader};
            buffers[2] = {m_sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + m_sizes.cbHeader + nPart};
            buffers[3] = {0, SECBUFFER_EMPTY, nullptr};
            SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
            const bool bSealed = EncryptMessage(&m_hContext, 0, &desc, 0) == SEC_E_OK;
            const bool bSent =
                bSealed &&
                SendRaw(record.data(), buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer, ullDeadline);
            // The block held the plain text, perhaps the password, and after a failed
            // EncryptMessage may still do so.
            SecureZeroMemory(record.data(), record.size());
            if (!bSent)
                return false;
            nDone += nPart;
        }
        return true;
    }

    // Reads one whole reply (all its lines); its code, or 0 when none came in
    // time, the server closed or the reply is malformed. pstrText gets the
    // texts of its lines, one a line.
    int ReadReply(std::vector<std::string>* pLines = nullptr)
    {
        const ULONGLONG ullDeadline = GetTickCount64() + m_dwTimeout;
        int nCode = 0;
        for (;;)
        {
            std::string strLine;
            if (!ReadLine(strLine, ullDeadline))
                return 0;
            if (strLine.size() < 3 || !isdigit((unsigned char)strLine[0]) || !isdigit((unsigned char)strLine[1]) ||
                !isdigit((unsigned char)strLine[2]) || (strLine.size() > 3 && strLine[3] != ' ' && strLine[3] != '-'))
                return 0;
            // All lines of a reply carry one code, and a hyphen after it marks that more follow:
            // "250-SIZE" and "250 STARTTLS" give 250 with the lines "SIZE" and "STARTTLS".
            const int nLineCode = atoi(strLine.substr(0, 3).c_str());
            if (nCode != 0 && nLineCode != nCode)
                return 0;
            nCode = nLineCode;
            if (pLines != nullptr)
                pLines->push_back(strLine.size() > 4 ? strLine.substr(4) : std::string());
            if (strLine.size() == 3 || strLine[3] == ' ')
                return nCode;
        }
    }

    // Sends a command line and reads its reply.
    int Command(const std::string& strLine, std::vector<std::string>* pLines = nullptr)
    {
        // A failed send gives 0, as a missing reply does; Exchange then does not wait for an
        // answer to QUIT.
        if (!Send(strLine + "\r\n"))
            return 0;
        return ReadReply(pLines);
    }

    // Says goodbye; waits for the answer only when the server is answering.
    void Quit(bool bWaitReply)
    {
        if (Send("QUIT\r\n") && bWaitReply)
            ReadReply();
    }

private:
    SOCKET m_socket = INVALID_SOCKET;
    DWORD m_dwTimeout;
    std::string m_strBuffer; // received text not yet taken as lines
    bool m_bTls = false;
    CredHandle m_hCredentials = {};
    CtxtHandle m_hContext = {};
    bool m_bCredentials = false;
    bool m_bContext = false;
    SecPkgContext_StreamSizes m_sizes = {};
    std::string m_strRaw; // received TLS records not yet deciphered

    bool Wait(bool bRead, ULONGLONG ullDeadline)
    {
        const ULONGLONG ullNow = GetTickCount64();
        // Deadlines are absolute, so callers that loop get just the time left: 1500 ms become 1 s
        // and 500000 microseconds. Running out of time and a select error both give false.
        if (ullNow >= ullDeadline)
            return false;
        const ULONGLONG ullLeft = ullDeadline - ullNow;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(m_socket, &set);
        timeval tv = {(long)(ullLeft / 1000), (long)(ullLeft % 1000) * 1000};
        return select(0, bRead ? &set : nullptr, bRead ? nullptr : &set, nullptr, &tv) == 1;
    }

    bool SendRaw(const char* p, size_t nLength, ULONGLONG ullDeadline)
    {
        size_t nSent = 0;
        while (nSent < nLength)
        {
            if (!Wait(false, ullDeadline))
                return false;
            const int n = send(m_socket, p + nSent, (int)(nLength - nSent), 0);
            if (n > 0)
                nSent += (size_t)n;
            else if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK)
                return false;
        }
        return true;
    }

    // Appends what the connection has (waiting for at least one byte).
    bool ReceiveRaw(std::string& strInto, ULONGLONG ullDeadline)
    {
        for (;;)
        {
            // A handshake or a reply is short; a server sending on without an end is not one.
            if (strInto.size() > 65536 || !Wait(true, ullDeadline))
                return false;
            // The size test comes before the receive, so a buffer can end up to 4096 bytes above
            // 65536.
            char buf[4096];
            const int n = recv(m_socket, buf, sizeof(buf), 0);
            if (n > 0)
            {
                strInto.append(buf, (size_t)n);
                return true;
            }
            if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK)
                return false;
        }
    }

    // Deciphers the next record(s) into m_strBuffer.
    bool ReceiveDeciphered(ULONGLONG ullDeadline)
    {
        for (;;)
        {
            if (m_strRaw.empty() && !ReceiveRaw(m_strRaw, ullDeadline))
                return false;
            SecBuffer buffers[4] = {};
            buffers[0] = {(ULONG)m_strRaw.size(), SECBUFFER_DATA, &m_strRaw[0]};
            buffers[1].BufferType = buffers[2].BufferType = buffers[3].BufferType = SECBUFFER_EMPTY;
            SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
            const SECURITY_STATUS status = DecryptMessage(&m_hContext, &desc, 0, nullptr);
            if (status == SEC_E_INCOMPLETE_MESSAGE)
            {
                if (!ReceiveRaw(m_strRaw, ullDeadline))
                    return false;
                continue;
            }
            if (status != SEC_E_OK)
                return false; // closed, renegotiation asked or damaged: the exchange ends
            // DecryptMessage works inside m_strRaw and its buffers point there, so the extra bytes
            // are copied out before m_strRaw is replaced.
            std::string strExtra;
            bool bData = false;
            for (const SecBuffer& buffer : buffers)
            {
                if (buffer.BufferType == SECBUFFER_DATA && buffer.pvBuffer != nullptr)
                {
                    m_strBuffer.append(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
                    bData = bData || buffer.cbBuffer > 0;
                }
                else if (buffer.BufferType == SECBUFFER_EXTRA && buffer.pvBuffer != nullptr)
                    strExtra.assign(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
            }
            m_strRaw = strExtra;
            if (bData)
                return true;
        }
    }

    bool ReadLine(std::string& strLine, ULONGLONG ullDeadline)
    {
        for (;;)
        {
            const size_t nEnd = m_strBuffer.find('\n');
            if (nEnd != std::string::npos)
            {
                strLine = m_strBuffer.substr(0, nEnd);
                if (!strLine.empty() && strLine.back() == '\r')
                    strLine.pop_back();
                m_strBuffer.erase(0, nEnd + 1);
                return true;
            }
            // A reply line is short; a server sending on without an end is not one.
            if (m_strBuffer.size() > 8192)
                return false;
            if (m_bTls)
            {
                if (!ReceiveDeciphered(ullDeadline))
                    return false;
                continue;
            }
            if (!ReceiveRaw(m_strBuffer, ullDeadline))
                return false;
        }
    }
};

// Whether an EHLO reply offers STARTTLS.
bool StartTlsOffered(const std::vector<std::string>& lines)
{
    for (const std::string& strLine : lines)
    {
        std::string strUpper = strLine;
        for (char& c : strUpper)
            c = (char)toupper((unsigned char)c);
        // The keyword must be the whole line, so a greeting or another text that merely contains
        // it does not count.
        while (!strUpper.empty() && strUpper.back() == ' ')
            strUpper.pop_back();
        if (strUpper == "STARTTLS")
            return true;
    }
    return false;
}

// The mechanisms an EHLO reply announces ("AUTH LOGIN PLAIN" or "AUTH=LOGIN").
void AuthOffered(const std::vector<std::string>& lines, bool& bLogin, bool& bPlain)
{
    bLogin = bPlain = false;
    for (const std::string& strLine : lines)
    {
        std::string strUpper = strLine;
        for (char& c : strUpper)
            c = (char)toupper((unsigned char)c);
        if (strUpper.compare(0, 5, "AUTH ") != 0 && strUpper.compare(0, 5, "AUTH=") != 0)
            continue;
        // Spaces on both ends make every mechanism a whole word: " LOGIN PLAIN " contains " LOGIN
        // ", while "XLOGIN" does not match.
        const std::string strMechanisms = " " + strUpper.substr(5) + " ";
        bLogin = bLogin || strMechanisms.find(" LOGIN ") != std::string::npos;
        bPlain = bPlain || strMechanisms.find(" PLAIN ") != std::string::npos;
    }
}

// What one sending needs, filled and checked by SendEamil. The password is read only when bUseAuth
// is set, and nTimeout is in seconds.
struct MailSettings
{
    CString strHost, strAddress, strUser, strPassword;
    int nPort = DEFAULT_PORT;
    int nTimeout = DEFAULT_TIMEOUT;
    bool bUseAuth = false;
};

// Runs the conversation step by step; the first step that fails decides the code returned. Code 0
// from the link means that no usable reply came, so a QUIT sent after it is not waited for. The
// link is local, so every return closes the connection.
int Exchange(const MailSettings& settings, const std::string& strSubject, const std::string& strBody)
{
    CSmtpLink link(settings.nTimeout);
    if (!link.Connect(settings.strHost, settings.nPort))
        return SENDMAIL_ERR_CONNECT;
    // Port 465 speaks TLS from the first byte.
    if (settings.nPort == IMPLICIT_TLS_PORT && !link.StartTls(settings.strHost))
        return SENDMAIL_ERR_TLS;
    if (link.ReadReply() != 220)
        return SENDMAIL_ERR_GREETING;

    const std::string strName = ClientName();
    std::vector<std::string> extensions;
    int nCode = link.Command("EHLO " + strName, &extensions);
    if (nCode == 0)
        return SENDMAIL_ERR_HELLO;
    // A server that does not know EHLO refuses it permanently (5xx): then
    // HELO; a passing refusal (4xx) ends the sending.
    if (nCode >= 500 && nCode < 600)
    {
        // With no extensions listed neither STARTTLS nor a login is found further down: after HELO
        // a mail goes plain, and one that needs a login ends with SENDMAIL_ERR_AUTH.
        extensions.clear();
        nCode = link.Command("HELO " + strName);
        if (nCode != 250)
        {
            link.Quit(nCode != 0);
            return SENDMAIL_ERR_HELLO;
        }
    }
    else if (nCode != 250)
    {
        link.Quit(true);
        return SENDMAIL_ERR_HELLO;
    }

    // A server that offers TLS gets everything after the hello enciphered, the
    // login above all; the plain form stays for servers that offer none. Once
    // offered, a failing TLS ends the sending: it never goes on in the clear.
    if (!link.IsTls() && StartTlsOffered(extensions))
    {
        nCode = link.Command("STARTTLS");
        if (nCode != 220)
        {
            link.Quit(nCode != 0);
            return SENDMAIL_ERR_TLS;
        }
        // No QUIT after a failure here: the link may be in the middle of a handshake, where a
        // plain command has no place.
        if (!link.StartTls(settings.strHost))
            return SENDMAIL_ERR_TLS;
        // What the server offers is asked again under TLS.
        extensions.clear();
        nCode = link.Command("EHLO " + strName, &extensions);
        if (nCode != 250)
        {
            link.Quit(nCode != 0);
            return SENDMAIL_ERR_HELLO;
        }
    }

    if (settings.bUseAuth)
    {
        bool bLogin = false, bPlain = false;
        AuthOffered(extensions, bLogin, bPlain);
        if (!bLogin && !bPlain)
        {
            // No login offered: the password is not sent anywhere.
            link.Quit(true);
            return SENDMAIL_ERR_AUTH;
        }
        const std::string strUser = (LPCTSTR)settings.strUser;
        const std::string strPassword((LPCTSTR)settings.strPassword, (size_t)settings.strPassword.GetLength());
        if (bPlain)
        {
            std::string strToken;
            // The token is NUL, user, NUL, password. The NUL is added as a char, as an empty
            // literal would add nothing; user "a" and password "b" give "AGEAYg==".
            strToken += '\0';
            strToken += strUser;
            strToken += '\0';
            strToken += strPassword;
            nCode = link.Command("AUTH PLAIN " + Base64(strToken));
            SecureZeroMemory(&strToken[0], strToken.size());
        }
        else
        {
            // The server asks for each part with 334; any other code skips the rest and ends in
            // the test for 235.
            nCode = link.Command("AUTH LOGIN");
            if (nCode == 334)
                nCode = link.Command(Base64(strUser));
            if (nCode == 334)
                nCode = link.Command(Base64(strPassword));
        }
        if (nCode != 235)
        {
            link.Quit(nCode != 0);
            return SENDMAIL_ERR_AUTH;
        }
    }

    const std::string strAddress = (LPCTSTR)settings.strAddress;
    nCode = link.Command("MAIL FROM:<" + strAddress + ">");
    if (nCode != 250)
    {
        link.Quit(nCode != 0);
        return SENDMAIL_ERR_MAIL_FROM;
    }
    nCode = link.Command("RCPT TO:<" + strAddress + ">");
    // 251 also accepts: the server will forward the mail.
    if (nCode != 250 && nCode != 251)
    {
        link.Quit(nCode != 0);
        return SENDMAIL_ERR_RCPT_TO;
    }
    nCode = link.Command("DATA");
    if (nCode != 354)
    {
        link.Quit(nCode != 0);
        return SENDMAIL_ERR_DATA;
    }
    // The message ends with CRLF, even with an empty body, so this forms the CRLF, dot, CRLF that
    // closes DATA. After a failure no QUIT is sent, since the server would read it as text of the
    // mail.
    if (!link.Send(ComposeMessage(strAddress, strSubject, strBody) + ".\r\n"))
        return SENDMAIL_ERR_MESSAGE;
    nCode = link.ReadReply();
    if (nCode != 250)
    {
        link.Quit(nCode != 0);
        return SENDMAIL_ERR_MESSAGE;
    }
    link.Quit(true);
    return SENDMAIL_SENT;
}

// True with an empty password when none is stored; false without a settings file, or when the
// stored text is not in the protected form or cannot be unprotected.
bool ReadPassword(const CString& strFile, CString& strPassword)
{
    strPassword.Empty();
    if (strFile.IsEmpty())
        return false;
    // The protected form is far longer than the other texts.
    const CString strStored = AfxGetProfileStringFromFile(strFile, INFO, PASSWORD_KEY, "");
    if (strStored.IsEmpty())
        return true;
    return Gf_IsProtectedText(strStored) && Gf_UnprotectText(strStored, strPassword);
}
}

CSendMail::CSendMail(CWnd* pParent) : m_pParent(pParent) {}

CSendMail::~CSendMail() {}

void CSendMail::GetVersion(char* pszBuffer) const
{
    if (pszBuffer != nullptr)
        strcpy(pszBuffer, "1.2");
}

void CSendMail::SetIniPath(char* pszPath)
{
    CString strFolder = pszPath != nullptr ? pszPath : "";
    // "C:\Data" becomes "C:\Data\SendMail.ini". An empty or null path leaves the file name empty,
    // and SetMailInfo and SendEamil then refuse.
    if (!strFolder.IsEmpty() && strFolder.Right(1) != "\\" && strFolder.Right(1) != "/")
        strFolder += "\\";
    m_strIniFile = strFolder.IsEmpty() ? CString() : strFolder + "SendMail.ini";
    // Process-wide: the object that set its path last decides what Gf_ReadMailPass reads.
    AcquireSRWLockExclusive(&g_lock);
    LastIniFile() = m_strIniFile;
    ReleaseSRWLockExclusive(&g_lock);
}

int CSendMail::SetMailInfo(CString strServer, CString strLogin, CString strAddress, CString strPassword,
                           int nLoginRequired)
{
    // A line break would start a new line in the ini file and could add a key of its own.
    if (m_strIniFile.IsEmpty() || strpbrk(strServer, "\r\n") != nullptr || strpbrk(strLogin, "\r\n") != nullptr ||
        strpbrk(strAddress, "\r\n") != nullptr)
        return 0;
    CString strProtected;
    // Protected before the first write, so a failure here leaves the stored settings unchanged.
    if (!Gf_ProtectText(strPassword, strProtected))
        return 0;
    BOOL bWritten = AfxWriteProfileStringToFile(m_strIniFile, INFO, "SmtpHost", strServer);
    // Each write stands left of &&, so it is made even when an earlier one failed; one failure is
    // enough for the result 0. Port and time limit are not written here and keep what the file
    // has.
    bWritten = AfxWriteProfileStringToFile(m_strIniFile, INFO, "EMail", strAddress) && bWritten;
    bWritten = AfxWriteProfileStringToFile(m_strIniFile, INFO, "User", strLogin) && bWritten;
    bWritten = AfxWriteProfileIntToFile(m_strIniFile, INFO, "UseAuth", nLoginRequired != 0 ? 1 : 0) && bWritten;
    bWritten = AfxWriteProfileStringToFile(m_strIniFile, INFO, PASSWORD_KEY, strProtected) && bWritten;
    return bWritten ? 1 : 0;
}

int CSendMail::SendEamil(CString strSubject, CString strBody)
{
    if (m_strIniFile.IsEmpty())
        return SENDMAIL_ERR_SETTINGS;
    MailSettings settings;
    settings.strHost = ReadText(m_strIniFile, "SmtpHost");
    settings.strAddress = ReadText(m_strIniFile, "EMail");
    settings.strUser = ReadText(m_strIniFile, "User", settings.strAddress);
    settings.bUseAuth = AfxGetProfileIntFromFile(m_strIniFile, INFO, "UseAuth", 0) != 0;
    settings.nPort = (int)AfxGetProfileIntFromFile(m_strIniFile, INFO, "SmtpPort", DEFAULT_PORT);
    settings.nTimeout = (int)AfxGetProfileIntFromFile(m_strIniFile, INFO, "SmtpTimeout", DEFAULT_TIMEOUT);
    // A port of 70000 becomes 25 and a limit of 0 or 601 seconds becomes 30, instead of ending the
    // sending.
    if (settings.nPort <= 0 || settings.nPort > 65535)
        settings.nPort = DEFAULT_PORT;
    if (settings.nTimeout <= 0 || settings.nTimeout > 600)
        settings.nTimeout = DEFAULT_TIMEOUT;
    if (settings.strHost.IsEmpty() || settings.strAddress.IsEmpty() || !IsSafeField(settings.strHost) ||
        !IsSafeField(settings.strAddress) || !IsSafeField(settings.strUser))
        return SENDMAIL_ERR_SETTINGS;
    if (settings.bUseAuth)
        ReadPassword(m_strIniFile, settings.strPassword);

    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
        return SENDMAIL_ERR_CONNECT;
    const int nResult = Exchange(settings, std::string((LPCTSTR)strSubject, (size_t)strSubject.GetLength()),
                                 std::string((LPCTSTR)strBody, (size_t)strBody.GetLength()));
    WSACleanup();
    return nResult;
}

void Gf_ReadMailPass(CString& strPassword)
{
    AcquireSRWLockShared(&g_lock);
    // Just the name is copied under the lock; reading the file and unprotecting the text would
    // otherwise hold up SetIniPath. Without an earlier SetIniPath the password comes back empty.
    const CString strFile = LastIniFile();
    ReleaseSRWLockShared(&g_lock);
    ReadPassword(strFile, strPassword);
}
