#pragma once
// CNetRequestManager: carries request buffers to the information server and
// brings the replies back, over one request connection (link frames, see
// LinkFrame.h of Dravenko: HELLO on the request channel with the user id taken
// from SetPath, then REQUEST/REPLY frames matched by request number).
//
// Request buffer: byte 0 kind, byte 1 sub-kind, body. Reply buffer: bytes 0 and 1
// repeat kind and sub-kind, bytes 4-7 the total length (u32), payload from byte
// 10. The library accepts a reply only when 10 <= total length <= the bytes
// received; anything else counts as a lost reply. Reply buffers are followed by
// 16 zero bytes that are not counted.
//
// SendReq (notify, request, length, reply, replyLength, timeout, mode):
//   The request is copied before SendReq returns: the caller frees it at once.
//   mode 1, synchronous: waits up to timeout seconds (0 or less: 20) and gives
//     KELVORA_OK with reply and replyLength set; else a KELVORA_ code below.
//     While it waits, a non-null notify window gets WM_NETREQ_PROGRESS (sent to
//     a window of this thread, posted to others) with the share of the reply
//     received: 0 at the start, 100 when it is complete.
//     Other messages during the wait: sent messages (from other threads) and
//     paint messages are handled so that windows stay drawn; every other posted
//     message (input, timers, pushed data, results of asynchronous requests)
//     stays in the queue, in its order, and is handled after SendReq returns.
//     So no command, timer or push handler runs inside a synchronous request.
//     The first 1.5 ms of the wait only watch for the reply (a near server has
//     answered by then); the message handling starts after them.
//   mode 2, asynchronous: gives KELVORA_OK at once (KELVORA_BAD_ARGUMENT when the
//     window is missing). Later the window gets WM_NETREQ_RESULT (posted; wParam
//     1, lParam the reply length or 0 when the reply was lost) and fetches the
//     result with GetResult. WM_NETREQ_STATUS (posted; wParam a static text) tells
//     when the library connects or fails to. A reply that does not come within
//     m_nAsyncWait seconds counts as lost. A window gets its results in the order
//     of its requests, one for each: a reply that overtakes an earlier request of
//     the same window waits until that request has its result (reply or lost).
//   Replies lost: the connection broke before the reply came, the server reported
//     it lost, or the reply was malformed.
//   A reply that stops half way holds every later reply behind it: when a
//     synchronous request times out with its reply partly received, the request
//     connection is dropped and the next request goes out on a new one; and a
//     reply frame whose next bytes do not come within KELVORA_DEFAULT_WAIT
//     seconds breaks the connection as well (its requests are lost).
//
// Reply buffers stay the library's; callers never free them:
//   - a synchronous reply stays valid until KELVORA_KEPT_REPLIES further
//     synchronous requests have returned, or the manager is deleted;
//   - a result fetched with the pointer form of GetResult stays valid until the
//     next GetResult for the same window, or the manager is deleted.
//
// GetResult, two forms, both taking the oldest waiting result of the window
// (mode 2; any other mode gives KELVORA_BAD_ARGUMENT):
//   (window, char*& reply, unsigned long& length, mode): points reply at the
//     library's copy; gives the length, or KELVORA_LOST (reply NULL, length 0).
//   (window, char* buffer, unsigned int capacity, mode): copies the result into
//     the caller's buffer; gives the length, or KELVORA_LOST. A capacity below the
//     length gives KELVORA_TOO_LONG and leaves the result waiting.
//   Both give KELVORA_NO_RESULT when nothing waits for the window.
//   The forms differ in the third argument: an unsigned long variable selects the
//   pointer form, an unsigned int (or any value that is not such a variable) the
//   copy form.
//
// Threads: one worker thread connects and receives, one more times out
// asynchronous requests; the caller's thread sends. The manager's operations are
// meant for the user-interface thread.
#include "KelvoraDefs.h"
#include "String.h"

class CWnd;
class CDravenko;
struct CNetRequestState;

// Results of SendReq and GetResult.
const int KELVORA_OK = 1;
const int KELVORA_NOT_SENT = 0;   // no server, cannot connect, or the send failed
const int KELVORA_TIMEOUT = -1;   // synchronous: no reply within the time-out
const int KELVORA_NO_RESULT = -1; // GetResult: nothing waits for the window
const int KELVORA_BAD_ARGUMENT = -2;
const int KELVORA_LOST = -4;     // the reply packet was lost
const int KELVORA_TOO_LONG = -5; // GetResult: the caller's buffer is too small

const int KELVORA_KEPT_REPLIES = 8;  // synchronous replies kept alive
const int KELVORA_DEFAULT_WAIT = 20; // seconds, for a synchronous time-out of 0
// The name the reply time-outs are asked of the timer source by (TimerSource.h).
const char* const KELVORA_TIMER_REPLY = "Kelvora.ReplyTimeout";

class KELVORA_API CNetRequestManager
{
public:
    CNetRequestManager();
    virtual ~CNetRequestManager();

    // Attempts to connect before a request fails (the login library sets 2); 1 at construction.
    int m_nConnectTries;
    // Seconds an asynchronous request waits for its reply before it counts as lost; 60.
    int m_nAsyncWait;
    // The socket object of the request connection.
    CDravenko* m_pDravenko;

    // Server name or dotted address and ports: requests go to nPort; nPort2 (the push
    // port, nPort + 1) is kept for GetServerPort2. A change drops the connection.
    void SetServerPara(CString strServer, unsigned int nPort, unsigned int nPort2);
    // The user directory (its last folder name is the user id of the request
    // channel) and the per-user settings file. Another user id drops the connection.
    void SetPath(const char* pszUserDir, const char* pszUserIniFile);

    int SendReq(CWnd* pNotify, char* pRequest, unsigned long nLength, char*& pReply, unsigned long& nReplyLength,
                int nTimeout, int nMode);
    int GetResult(CWnd* pWnd, char*& pReply, unsigned long& nLength, int nMode);
    int GetResult(CWnd* pWnd, char* pBuffer, unsigned int nCapacity, int nMode);

    // The library's version text (at most 15 characters).
    void GetVersion(char* pszBuffer);

    CString GetServer() const;
    unsigned int GetServerPort() const;
    unsigned int GetServerPort2() const;
    CString GetUserDir() const;
    CString GetUserIniFile() const;
    // The user id sent on the request channel (from the user directory).
    CString GetUserId() const;
    // 1 while the request connection is open.
    int IsConnected() const;
    // 1 while a synchronous request's caller waits for its reply (windows are
    // painted meanwhile: what they draw must not ask for more).
    int IsSyncRequestInProgress() const;
    // Results waiting for a window (fetched with GetResult).
    int GetWaitingResults(CWnd* pWnd) const;

private:
    CNetRequestManager(const CNetRequestManager&) = delete;
    CNetRequestManager& operator=(const CNetRequestManager&) = delete;

    CNetRequestState* m_pState;
};

// The one manager, created and deleted by its users (the library never sets it;
// deleting the manager it points to clears it).
extern KELVORA_API CNetRequestManager* GpKelvora;

// The library's private heap: request buffers and panes' reply buffers.
extern KELVORA_API HANDLE hKelvoraMemory;
// A block of the private heap; flag 1 (what every caller passes) zero-fills it.
// NULL when the heap cannot give it. A size of 0 gives a 1-byte block.
KELVORA_API void* NetMemAlloc(unsigned long nSize, int nFlag);
// Frees a block of NetMemAlloc; NULL is ignored.
KELVORA_API void NetMemFree(void* pBlock);
