/*
 * Carries whole frames over one TCP connection. Connect publishes the socket, senders write under
 * a lock so that frames do not mix, and the receiving thread collects bytes in a growing buffer
 * from which frames are cut. A frame is handed out as a pointer into that buffer and dropped at
 * the start of the next receive, which may also move or reallocate the memory. Close and the
 * receive calls change the buffer positions without a lock, so they belong to one thread; Shutdown
 * touches just the socket and a flag, to wake that thread from outside.
 */
#include "Dravenko.h"

#include <ws2tcpip.h>

#include <stdlib.h>
#include <string.h>

namespace
{
// MakeRoom doubles from this size: a frame of the largest payload takes 16 MB and 12 bytes, so the
// buffer can grow to 32 MB.
const DWORD INITIAL_BUFFER = 256 * 1024;

ULONGLONG Now()
{
    return GetTickCount64();
}
}

CDravenko::CDravenko()
    : m_socket(INVALID_SOCKET), m_pBuffer(nullptr), m_dwCapacity(0), m_dwStart(0), m_dwEnd(0), m_dwConsumed(0),
      m_nLastError(0), m_bShutdown(FALSE), m_hReceiveEvent(WSA_INVALID_EVENT)
{
    // Winsock counts its users; every link holds one reference.
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    InitializeCriticalSection(&m_csSend);
    m_hReceiveEvent = WSACreateEvent();
}

CDravenko::~CDravenko()
{
    // Close enters m_csSend, so it must run before the section is deleted; WSACleanup comes after
    // the last socket call.
    Close();
    free(m_pBuffer);
    DeleteCriticalSection(&m_csSend);
    if (m_hReceiveEvent != WSA_INVALID_EVENT)
        WSACloseEvent(m_hReceiveEvent);
    WSACleanup();
}

void CDravenko::GetVersion(char* pszBuffer) const
{
    if (pszBuffer != nullptr)
        strcpy(pszBuffer, "1.0");
}

int CDravenko::Connect(const char* pszHost, unsigned int nPort, int nTimeoutMs)
{
    if (pszHost == nullptr || *pszHost == '\0')
    {
        m_nLastError = WSAHOST_NOT_FOUND;
        return 0;
    }
    in_addr address;
    if (inet_pton(AF_INET, pszHost, &address) != 1)
    {
        addrinfo hints = {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* pResult = nullptr;
        if (getaddrinfo(pszHost, nullptr, &hints, &pResult) != 0 || pResult == nullptr)
        {
            m_nLastError = WSAHOST_NOT_FOUND;
            return 0;
        }
        address = reinterpret_cast<sockaddr_in*>(pResult->ai_addr)->sin_addr;
        freeaddrinfo(pResult);
    }
    return Connect(address.s_addr, nPort, nTimeoutMs);
}

int CDravenko::Connect(DWORD dwAddress, unsigned int nPort, int nTimeoutMs)
{
    // One object holds one connection: the old socket and its half-read bytes go before the new
    // attempt, even when that fails.
    Close();
    if (nPort == 0 || nPort > 65535)
    {
        m_nLastError = WSAEADDRNOTAVAIL;
        return 0;
    }
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
    {
        m_nLastError = WSAGetLastError();
        return 0;
    }
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<u_short>(nPort));
    sa.sin_addr.s_addr = dwAddress;

    // Connect without blocking so that the wait has a limit.
    u_long nNonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nNonBlocking);
    int nResult = connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    if (nResult != 0)
    {
        const int nError = WSAGetLastError();
        if (nError != WSAEWOULDBLOCK && nError != WSAEINPROGRESS)
        {
            m_nLastError = nError;
            closesocket(s);
            return 0;
        }
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval tv = {nTimeoutMs / 1000, (nTimeoutMs % 1000) * 1000};
        nResult = select(0, nullptr, &writable, &failed, nTimeoutMs < 0 ? nullptr : &tv);
        int nSocketError = 0;
        int nLength = sizeof(nSocketError);
        getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&nSocketError), &nLength);
        if (nResult <= 0 || FD_ISSET(s, &failed) || !FD_ISSET(s, &writable) || nSocketError != 0)
        {
            // select gives 0 at the time limit; otherwise the socket's own error counts, and
            // WSAECONNREFUSED stands in when it names none.
            m_nLastError = nResult == 0 ? WSAETIMEDOUT : (nSocketError != 0 ? nSocketError : WSAECONNREFUSED);
            closesocket(s);
            return 0;
        }
    }
    // Back to blocking: SendFrame takes any result of send that is not positive as a broken
    // connection, WSAEWOULDBLOCK included.
    nNonBlocking = 0;
    ioctlsocket(s, FIONBIO, &nNonBlocking);
    // Requests are small and answered at once: no waiting for more bytes.
    BOOL bNoDelay = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&bNoDelay), sizeof(bNoDelay));
    int nBuffer = 1024 * 1024;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&nBuffer), sizeof(nBuffer));

    EnterCriticalSection(&m_csSend);
    m_socket = s;
    m_bShutdown = FALSE;
    LeaveCriticalSection(&m_csSend);
    m_dwStart = m_dwEnd = m_dwConsumed = 0;
    m_nLastError = 0;
    return 1;
}

void CDravenko::Close()
{
    EnterCriticalSection(&m_csSend);
    // The member is emptied under the lock and the socket closed after it: a sender inside
    // SendFrame finishes first, and later ones find INVALID_SOCKET. A second Close finds nothing
    // to close.
    SOCKET s = m_socket;
    m_socket = INVALID_SOCKET;
    LeaveCriticalSection(&m_csSend);
    if (s != INVALID_SOCKET)
    {
        shutdown(s, SD_BOTH);
        closesocket(s);
    }
    m_dwStart = m_dwEnd = m_dwConsumed = 0;
}

void CDravenko::Shutdown()
{
    // No lock: a sender blocked inside the lock is what this call must wake.
    const SOCKET s = *static_cast<volatile SOCKET*>(&m_socket);
    // Set before the receiver is woken: ReceiveSome uses it to tell this cancel from the one after
    // its own time-out, and ReceiveChunk looks at it between slices. The socket stays open until
    // Close.
    InterlockedExchange(&m_bShutdown, TRUE);
    if (s != INVALID_SOCKET)
    {
        shutdown(s, SD_BOTH);
        // A receive blocked in another thread ends only when its wait is cancelled
        // (the peer need not answer the shutdown).
        CancelIoEx(reinterpret_cast<HANDLE>(s), nullptr);
    }
}

int CDravenko::SendFrame(BYTE byType, BYTE byFlags, DWORD dwSequence, const void* pPayload, DWORD dwLength)
{
    if (dwLength > LINK_MAX_PAYLOAD || (dwLength > 0 && pPayload == nullptr))
        return 0;
    BYTE header[LINK_HEADER_SIZE];
    LinkWriteHeader(header, byType, byFlags, dwSequence, dwLength);

    int nResult = 1;
    // Held for the whole frame, since header and payload may take several sends and another
    // thread's bytes between them would break the stream.
    EnterCriticalSection(&m_csSend);
    if (m_socket == INVALID_SOCKET)
    {
        nResult = 0;
    }
    else
    {
        // Header and a small payload in one segment.
        BYTE small[512];
        const BYTE* pParts[2] = {header, static_cast<const BYTE*>(pPayload)};
        DWORD dwParts[2] = {LINK_HEADER_SIZE, dwLength};
        int nPartCount = 2;
        // 512 - 12 leaves 500: a payload of 500 bytes goes out together with its header, one of
        // 501 as a second part.
        if (dwLength <= sizeof(small) - LINK_HEADER_SIZE)
        {
            memcpy(small, header, LINK_HEADER_SIZE);
            if (dwLength > 0)
                memcpy(small + LINK_HEADER_SIZE, pPayload, dwLength);
            pParts[0] = small;
            dwParts[0] = LINK_HEADER_SIZE + dwLength;
            nPartCount = 1;
        }
        for (int i = 0; i < nPartCount && nResult == 1; i++)
        {
            DWORD dwSent = 0;
            while (dwSent < dwParts[i])
            {
                const int n = send(m_socket, reinterpret_cast<const char*>(pParts[i]) + dwSent,
                                   static_cast<int>(dwParts[i] - dwSent), 0);
                if (n <= 0)
                {
                    m_nLastError = WSAGetLastError();
                    nResult = 0;
                    break;
                }
                dwSent += static_cast<DWORD>(n);
            }
        }
    }
    LeaveCriticalSection(&m_csSend);
    return nResult;
}

int CDravenko::SendHello(BYTE byChannel, const void* pData, DWORD dwLength)
{
    // Zeroed, so bytes 2 and 3 of the head stay 0; with the 180-byte login block the payload is
    // 184 bytes.
    BYTE payload[LINK_HELLO_HEAD_SIZE + LINK_LOGIN_BLOCK_SIZE] = {};
    if (dwLength > LINK_LOGIN_BLOCK_SIZE)
        return 0;
    payload[0] = byChannel;
    payload[1] = LINK_VERSION;
    if (dwLength > 0)
        memcpy(payload + LINK_HELLO_HEAD_SIZE, pData, dwLength);
    return SendFrame(LINK_FRAME_HELLO, 0, 0, payload, LINK_HELLO_HEAD_SIZE + dwLength);
}

BOOL CDravenko::MakeRoom(DWORD dwNeeded)
{
    // dwNeeded: bytes of the frame under way, counted from m_dwStart.
    if (m_dwStart > 0 && (m_dwStart + dwNeeded > m_dwCapacity || m_dwStart >= m_dwCapacity / 2))
    {
        // Moves the unread bytes to the front, over frames already handed out; this is one reason
        // why a payload pointer ends with the next receive.
        memmove(m_pBuffer, m_pBuffer + m_dwStart, m_dwEnd - m_dwStart);
        m_dwEnd -= m_dwStart;
        m_dwStart = 0;
    }
    if (dwNeeded > m_dwCapacity || m_dwEnd == m_dwCapacity)
    {
        DWORD dwCapacity = m_dwCapacity == 0 ? INITIAL_BUFFER : m_dwCapacity;
        // Grows until the frame fits and at least one byte is free, because a receive into no
        // space returns 0 and would look like a closed connection. With 300000 bytes needed,
        // 262144 becomes 524288.
        while (dwCapacity < dwNeeded || dwCapacity <= m_dwEnd)
            dwCapacity *= 2;
        // The result is kept apart so that the old block stays owned by m_pBuffer when realloc
        // fails.
        BYTE* p = static_cast<BYTE*>(realloc(m_pBuffer, dwCapacity));
        if (p == nullptr)
            return FALSE;
        m_pBuffer = p;
        m_dwCapacity = dwCapacity;
    }
    return TRUE;
}

int CDravenko::TakeBufferedFrame(LINK_FRAME& frame, DWORD& dwNeeded)
{
    const DWORD dwAvailable = m_dwEnd - m_dwStart;
    // Until the header is there its 12 bytes are all that can be asked for; after it the need is
    // exact, 1012 for a payload of 1000.
    dwNeeded = LINK_HEADER_SIZE;
    if (dwAvailable < LINK_HEADER_SIZE)
        return 0;
    CBoundedReader reader(m_pBuffer + m_dwStart, dwAvailable);
    LINK_FRAME header;
    // The length is checked before it is used, so a damaged header cannot make MakeRoom allocate
    // beyond the limit.
    if (!LinkReadHeader(reader, header) || header.dwLength > LINK_MAX_PAYLOAD)
        return -2;
    dwNeeded = LINK_HEADER_SIZE + header.dwLength;
    if (!reader.CanRead(header.dwLength))
        return 0;
    header.pPayload = reader.GetCurrent();
    frame = header;
    // m_dwStart stays put: the frame is only marked as used, and its payload remains readable
    // until the next receive drops it.
    m_dwConsumed = dwNeeded;
    return 1;
}

int CDravenko::ReceiveFrame(LINK_FRAME& frame, int nTimeoutMs)
{
    // Now the frame of the previous call is given up; an emptied buffer starts again at 0, which
    // saves MakeRoom a move.
    m_dwStart += m_dwConsumed;
    m_dwConsumed = 0;
    if (m_dwStart == m_dwEnd)
        m_dwStart = m_dwEnd = 0;
    // One deadline for all rounds: bytes that trickle in do not extend the wait.
    const ULONGLONG ullDeadline = Now() + (nTimeoutMs < 0 ? 0 : nTimeoutMs);
    for (;;)
    {
        DWORD dwNeeded = 0;
        const int nTaken = TakeBufferedFrame(frame, dwNeeded);
        if (nTaken != 0)
            return nTaken;
        if (m_socket == INVALID_SOCKET)
            return -1;
        if (!MakeRoom(dwNeeded))
            return -2;

        DWORD dwWait = INFINITE;
        if (nTimeoutMs >= 0)
        {
            const ULONGLONG ullNow = Now();
            dwWait = static_cast<DWORD>(ullNow < ullDeadline ? ullDeadline - ullNow : 0);
        }
        const int n = ReceiveSome(dwWait);
        if (n == RECEIVE_TIMED_OUT)
            return 0;
        if (n <= 0)
        {
            if (n == 0)
                m_nLastError = 0;
            // Bytes of an unfinished frame left over: the stream was cut short.
            return m_dwEnd > m_dwStart ? -2 : -1;
        }
        m_dwEnd += static_cast<DWORD>(n);
    }
}

int CDravenko::ReceiveSome(DWORD dwWaitMs)
{
    // An overlapped receive waited for on its event: the system hands the bytes
    // over as they come, where a select first and a receive after it would wake
    // this thread twice (and, on some systems, late). It never stays pending
    // past this call, so the buffer may move between calls.
    if (m_hReceiveEvent == WSA_INVALID_EVENT)
        return ReceiveAfterSelect(dwWaitMs);
    WSABUF buffer;
    buffer.len = static_cast<ULONG>(m_dwCapacity - m_dwEnd);
    buffer.buf = reinterpret_cast<char*>(m_pBuffer + m_dwEnd);
    WSAOVERLAPPED overlapped = {};
    overlapped.hEvent = m_hReceiveEvent;
    // WSACreateEvent makes a manual-reset event: without this the signal of the last receive would
    // end the wait at once.
    WSAResetEvent(m_hReceiveEvent);
    DWORD dwReceived = 0;
    DWORD dwFlags = 0;
    if (WSARecv(m_socket, &buffer, 1, &dwReceived, &dwFlags, &overlapped, nullptr) == 0)
        return static_cast<int>(dwReceived);
    int nError = WSAGetLastError();
    if (nError != WSA_IO_PENDING)
    {
        m_nLastError = nError;
        return -1;
    }
    const bool bTimedOut = WaitForSingleObject(m_hReceiveEvent, dwWaitMs) == WAIT_TIMEOUT;
    if (bTimedOut)
        CancelIoEx(reinterpret_cast<HANDLE>(m_socket), &overlapped);
    // Waits for the cancel to finish: the bytes of a receive that completed
    // meanwhile are kept.
    if (WSAGetOverlappedResult(m_socket, &overlapped, &dwReceived, TRUE, &dwFlags))
        return static_cast<int>(dwReceived);
    nError = WSAGetLastError();
    // An aborted receive counts as a time-out only when this call cancelled it and Shutdown was
    // not called; otherwise the caller gets -1 and closes.
    if (bTimedOut && nError == WSA_OPERATION_ABORTED && !m_bShutdown)
        return RECEIVE_TIMED_OUT;
    m_nLastError = nError;
    return -1;
}

int CDravenko::ReceiveAfterSelect(DWORD dwWaitMs)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_socket, &readable);
    timeval tv = {static_cast<long>(dwWaitMs / 1000), static_cast<long>((dwWaitMs % 1000) * 1000)};
    const int nReady = select(0, &readable, nullptr, nullptr, dwWaitMs == INFINITE ? nullptr : &tv);
    if (nReady == 0)
        return RECEIVE_TIMED_OUT;
    // A readable socket may also mean that the peer closed: recv then gives 0, which goes through
    // to the caller as it is.
    const int n = nReady < 0 ? -1
                             : recv(m_socket, reinterpret_cast<char*>(m_pBuffer + m_dwEnd),
                                    static_cast<int>(m_dwCapacity - m_dwEnd), 0);
    if (n < 0)
        m_nLastError = WSAGetLastError();
    return n;
}

int CDravenko::ReceiveChunk(LINK_FRAME& frame, int nFrameLimitMs)
{
    m_dwStart += m_dwConsumed;
    m_dwConsumed = 0;
    if (m_dwStart == m_dwEnd)
        m_dwStart = m_dwEnd = 0;
    DWORD dwNeeded = 0;
    const int nTaken = TakeBufferedFrame(frame, dwNeeded);
    if (nTaken != 0)
        return nTaken;
    if (m_socket == INVALID_SOCKET)
        return -1;
    if (!MakeRoom(dwNeeded))
        return -2;
    // Inside a frame the rest must come within its limit: a peer that stops
    // half way would otherwise hold the stream for good.
    // The wait goes in slices: a shutdown from another thread need not wake
    // a select.
    if (nFrameLimitMs >= 0 && m_dwEnd > m_dwStart)
    {
        // Counted anew at each call: it limits the silence between two arrivals, not the time of
        // the whole frame.
        const ULONGLONG ullEnd = Now() + nFrameLimitMs;
        for (;;)
        {
            if (m_bShutdown)
            {
                m_nLastError = WSAESHUTDOWN;
                return -2;
            }
            const ULONGLONG ullNow = Now();
            if (ullNow >= ullEnd)
            {
                m_nLastError = WSAETIMEDOUT;
                return -2;
            }
            // 250 ms left go as slices of 100, 100 and 50, so a Shutdown is noticed within about
            // 100 ms.
            const ULONGLONG ullSlice = ullEnd - ullNow < 100 ? ullEnd - ullNow : 100;
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(m_socket, &readable);
            timeval tv = {0, static_cast<long>(ullSlice * 1000)};
            const int nReady = select(0, &readable, nullptr, nullptr, &tv);
            if (nReady > 0)
                break;
            if (nReady < 0)
            {
                m_nLastError = WSAGetLastError();
                return -2;
            }
        }
    }
    // One blocking receive: a wait in select would cost a second trip.
    const int n =
        recv(m_socket, reinterpret_cast<char*>(m_pBuffer + m_dwEnd), static_cast<int>(m_dwCapacity - m_dwEnd), 0);
    if (n <= 0)
    {
        m_nLastError = n == 0 ? 0 : WSAGetLastError();
        return m_dwEnd > m_dwStart ? -2 : -1;
    }
    m_dwEnd += static_cast<DWORD>(n);
    return TakeBufferedFrame(frame, dwNeeded);
}

BOOL CDravenko::GetPartialFrame(DWORD& dwSequence, DWORD& dwExpected, DWORD& dwReceived) const
{
    // A frame handed out but not yet dropped is left out of the count.
    const DWORD dwAvailable = m_dwEnd - m_dwStart - m_dwConsumed;
    if (dwAvailable < LINK_HEADER_SIZE)
        return FALSE;
    CBoundedReader header(m_pBuffer + m_dwStart + m_dwConsumed, dwAvailable);
    header.ReadU32At(4, dwSequence);
    header.ReadU32At(8, dwExpected);
    dwReceived = dwAvailable - LINK_HEADER_SIZE;
    // With 512 bytes there and a length of 1000, 500 are received; bytes beyond the length belong
    // to the next frame and do not count.
    if (dwReceived > dwExpected)
        dwReceived = dwExpected;
    return TRUE;
}
