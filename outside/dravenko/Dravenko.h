#pragma once
// CDravenko: one TCP connection that carries link frames (LinkFrame.h). The
// request library and the receive library each hold one.
//
// Threads: one thread receives (ReceiveFrame, Close); any thread may send
// (SendFrame is serialised) and Shutdown, which wakes a blocked receiver.
#include "DravenkoDefs.h"
#include "LinkFrame.h"

class DRAVENKO_API CDravenko
{
public:
    CDravenko();
    virtual ~CDravenko();

    // The library's version text (at most 15 characters).
    void GetVersion(char* pszBuffer) const;

    // Connects to host (dotted IPv4 text or a name) and port within nTimeoutMs.
    // 1 connected; 0 failed (GetLastError gives the socket error).
    int Connect(const char* pszHost, unsigned int nPort, int nTimeoutMs);
    // Connects to an IPv4 address (network byte order) and port.
    int Connect(DWORD dwAddress, unsigned int nPort, int nTimeoutMs);
    BOOL IsConnected() const { return m_socket != INVALID_SOCKET; }
    // Closes the connection and forgets any half-received frame.
    void Close();
    // Stops both directions; a receive in progress ends with -1.
    void Shutdown();

    // Sends one whole frame. 1 sent; 0 failed (no connection, payload too long,
    // or the connection broke).
    int SendFrame(BYTE byType, BYTE byFlags, DWORD dwSequence, const void* pPayload, DWORD dwLength);
    // Sends a HELLO frame for the channel with its data (user id or login block).
    int SendHello(BYTE byChannel, const void* pData, DWORD dwLength);

    // Waits up to nTimeoutMs (negative: no limit) for the next frame.
    // 1: a frame, valid until the next call; 0: time-out (a frame may be half
    // received); -1: the connection closed or failed at a frame boundary;
    // -2: a broken stream (bad magic, a payload above LINK_MAX_PAYLOAD, or the
    // stream ended inside a frame). After -1 or -2 the caller closes.
    int ReceiveFrame(LINK_FRAME& frame, int nTimeoutMs);
    // Without waiting twice: 1 when a whole frame is there (received now or
    // before), 0 after one receive that left the frame unfinished (see
    // GetPartialFrame), -1 and -2 as ReceiveFrame. Between frames the wait has
    // no limit; while a frame is under way, nFrameLimitMs (negative: none)
    // limits the wait for its next bytes, and a stream that stays silent that
    // long inside a frame is a broken stream (-2). Shutdown from another
    // thread ends the wait.
    int ReceiveChunk(LINK_FRAME& frame, int nFrameLimitMs = -1);
    // While a frame is half received: its sequence, its payload length and the
    // payload bytes received so far. FALSE when no frame is under way.
    BOOL GetPartialFrame(DWORD& dwSequence, DWORD& dwExpected, DWORD& dwReceived) const;

    int GetLastError() const { return m_nLastError; }

private:
    CDravenko(const CDravenko&) = delete;
    CDravenko& operator=(const CDravenko&) = delete;
    BOOL MakeRoom(DWORD dwNeeded);
    // Takes a whole frame off the buffer: 1, or 0 when more bytes are needed
    // (dwNeeded: how many the frame takes), -2 for a broken stream.
    int TakeBufferedFrame(LINK_FRAME& frame, DWORD& dwNeeded);
    // One receive into the free end of the buffer, waiting up to dwWaitMs
    // (INFINITE: no limit): the bytes received, 0 when the peer closed, -1
    // failed (m_nLastError), RECEIVE_TIMED_OUT when nothing came in time.
    enum
    {
        RECEIVE_TIMED_OUT = -3
    };
    int ReceiveSome(DWORD dwWaitMs);
    // The same without the event (none could be made): a select, then a receive.
    int ReceiveAfterSelect(DWORD dwWaitMs);

    SOCKET m_socket;
    CRITICAL_SECTION m_csSend;
    BYTE* m_pBuffer; // received bytes [m_dwStart, m_dwEnd)
    DWORD m_dwCapacity;
    DWORD m_dwStart;
    DWORD m_dwEnd;
    DWORD m_dwConsumed; // bytes of the frame handed out last, dropped at the next call
    int m_nLastError;
    // Shutdown was called for the current connection (a wait inside a frame
    // looks at it between its slices).
    volatile LONG m_bShutdown;
    // Signalled when the receive under way completes.
    WSAEVENT m_hReceiveEvent;
};
