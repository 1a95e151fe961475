#pragma once
// CJxHollivar: keeps the push connection to the information server and hands
// every pushed packet to the window given to InitReceive.
//
// The connection: link frames (LinkFrame.h of Dravenko) on the push port; HELLO
// on the push channel carries the 180-byte login block, the server answers
// WELCOME (accepted or refused), then sends PUSH frames, one packet each, and
// HEARTBEAT frames while it has nothing to say.
//
// Packets: u8 class (10 quotes, 11 service, 12 news), u8 type, 2 bytes, u32 body
// length, 2 bytes, body from byte 10. A packet is refused (dropped and counted
// in m_dwRefusedPackets) when it is shorter than 10 bytes, when its body length
// runs past the frame, or, for class 10, when the body is shorter than 5 bytes
// or its u16 end offset runs past the body. Every slot buffer is followed by
// HOLLIVAR_SLOT_PADDING zero bytes, so a record read a little past the end of a
// body reads zeros.
//
// Delivery: a receive thread puts each packet into one of 256 buffer slots; the
// window gets WM_RECV_DATA (wParam = class | slot << 16, lParam 0) and takes the
// packet with GetData(slot). Packets arrive in the order the server sent them.
// When every slot holds a packet not yet taken, the thread stops reading, and
// the server's sending waits. Two ways, by m_nDeliveryMode:
//   HOLLIVAR_DELIVER_BATCH (the default): the thread posts one WM_RECV_SOCKET
//     (event HOLLIVAR_EVENT_DATA) for every run of packets; NetRecvData, on the
//     window's thread, then sends WM_RECV_DATA for each waiting packet (at most
//     HOLLIVAR_BATCH_MS per call; the rest is announced again). A packet stays
//     valid while its WM_RECV_DATA is handled. One message through the system
//     per run instead of one per packet is what carries hundreds of thousands of
//     records a second.
//   HOLLIVAR_DELIVER_POST: the thread posts WM_RECV_DATA for every packet; a
//     packet stays valid until the next GetData call (of any slot).
// Both end a packet's life at FreeReceive.
//
// PauseNetReceive holds packets back: they are received but not announced until
// ResumeNetReceive, which announces them in order (pauses nest). Packets
// announced before the pause are still delivered.
//
// Connection events go to the window as WM_RECV_SOCKET (wParam: the run in bits
// 8-31 and the event in bits 0-7; lParam: a detail) and come back through
// NetRecvData, which records them in m_nLastEvent and m_nLastDetail. The state
// m_nConnectState itself is kept by the receive thread: 1 from the server's
// WELCOME to the end of that connection, else 0.
//
// SetNetPara's three numbers (the terminal passes 60000, 1 and 5000):
//   nIdleTimeout  ms without any frame after which the connection counts as dead
//                 (0 or less: never);
//   nReconnect    the first value of m_nReconnect: 1 reconnects after a break;
//   nRetryDelay   ms between a break or a failed connect and the next attempt.
// Reconnecting: while m_nReconnect is not 0 (the terminal clears it when the
// server shuts down), a connection that breaks or cannot be made is tried again
// after nRetryDelay, until StopNetReceive. A refused login is not retried. The
// event that ends a run (a refused login, a break while m_nReconnect is 0) is
// posted once the run has ended, so a StartNetReceive on seeing it starts anew.
#include "HollivarDefs.h"

struct CJxHollivarState;

const int HOLLIVAR_SLOTS = 256;
const int HOLLIVAR_SLOT_PADDING = 256;

// Events of WM_RECV_SOCKET (bits 0-7 of wParam) and m_nLastEvent.
const int HOLLIVAR_EVENT_CONNECTED = 1;      // logged in on the push channel; detail: HOLLIVAR_CONNECTED_...
const int HOLLIVAR_EVENT_CLOSED = 2;         // detail: HOLLIVAR_CLOSED_...
const int HOLLIVAR_EVENT_REFUSED = 3;        // the server refused the login block
const int HOLLIVAR_EVENT_CONNECT_FAILED = 4; // detail: the socket error
const int HOLLIVAR_EVENT_DATA = 5;           // packets wait (batch delivery); not kept in m_nLastEvent

const int HOLLIVAR_DELIVER_POST = 0;
const int HOLLIVAR_DELIVER_BATCH = 1;
const int HOLLIVAR_BATCH_MS = 30;

// Details of HOLLIVAR_EVENT_CONNECTED: made at the first attempt of a run (a
// start), or made again after an attempt of the run failed or its connection was
// lost (the server may have restarted meanwhile and forgotten the login).
const int HOLLIVAR_CONNECTED_FIRST = 0;
const int HOLLIVAR_CONNECTED_AGAIN = 1;

const int HOLLIVAR_CLOSED_BY_SERVER = 0;
const int HOLLIVAR_CLOSED_ERROR = 1;
const int HOLLIVAR_CLOSED_IDLE = 2;
const int HOLLIVAR_CLOSED_BROKEN_STREAM = 3;

// The names the idle time-out and the pause between connection attempts are
// asked of the timer source by (TimerSource.h).
const char* const HOLLIVAR_TIMER_IDLE = "Hollivar.IdleTimeout";
const char* const HOLLIVAR_TIMER_RETRY = "Hollivar.RetryDelay";

class HOLLIVAR_API CJxHollivar
{
public:
    CJxHollivar();
    virtual ~CJxHollivar();

    // 0 not connected, 1 connected (logged in on the push channel).
    int m_nConnectState;
    // Reconnect after a break (1 from SetNetPara); 0 stops reconnecting.
    int m_nReconnect;
    // HOLLIVAR_DELIVER_BATCH or HOLLIVAR_DELIVER_POST; read at StartNetReceive.
    int m_nDeliveryMode;
    // The connection event NetRecvData saw last.
    int m_nLastEvent;
    int m_nLastDetail;
    // Counters of the current object's life.
    DWORD m_dwPackets;
    DWORD m_dwRefusedPackets;
    DWORD m_dwConnects;

    // The server's address (family AF_INET; its port is not used), the push port,
    // the 180-byte login block (copied) and the three numbers above. 1 taken;
    // 0 for another family, port 0 or no block.
    int SetNetPara(sockaddr_in address, unsigned int nPort, char* pLoginInfo, int nIdleTimeout, int nReconnect,
                   int nRetryDelay);
    // The window of WM_RECV_DATA and WM_RECV_SOCKET. 1, or 0 for no window.
    int InitReceive(HWND hWnd);
    // Starts the receive thread (connects in the background). 1 running; 0 when
    // SetNetPara or InitReceive is missing. A thread that ended by itself (a
    // refused login, reconnecting switched off) is joined and a new one started.
    int StartNetReceive();
    // Ends the thread and the connection; packets already announced stay
    // readable until FreeReceive, packets held back by a pause are dropped.
    int StopNetReceive();
    // Stops, drops every packet and forgets the window (its WM_RECV_DATA and
    // WM_RECV_SOCKET messages still queued are removed when called from the
    // window's thread). InitReceive and StartNetReceive may follow.
    int FreeReceive();
    int PauseNetReceive();
    int ResumeNetReceive();
    // wParam and lParam of a WM_RECV_SOCKET. 1 for an event of the current run
    // (for HOLLIVAR_EVENT_DATA after the waiting packets were handed over), 0 for
    // anything else (a stale event after FreeReceive or a restart).
    long NetRecvData(unsigned int wParam, long lParam);
    // The packet in the slot, NULL when the slot holds none announced.
    char* GetData(unsigned char bySlot);

    // The library's version text (at most 15 characters).
    static void GetVersion(char* pszBuffer);
    // TRUE while p points to a live receive manager.
    static BOOL IsValidReceiver(const CJxHollivar* p);

private:
    CJxHollivar(const CJxHollivar&) = delete;
    CJxHollivar& operator=(const CJxHollivar&) = delete;
    void DeliverWaiting(HWND hWnd);

    CJxHollivarState* m_pState;
};

// The terminal's receive manager; set and cleared by the terminal (deleting the
// manager it points to clears it as well).
extern HOLLIVAR_API CJxHollivar* GpHollivar;
