#include "NetRequestManager.h"

#include "Dravenko.h"
#include "TimerSource.h"
#include "Wnd.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>
#include <string.h>

CNetRequestManager* GpKelvora = nullptr;
HANDLE hKelvoraMemory = nullptr;

namespace
{
const DWORD REPLY_PADDING = 16;
const int CONNECT_TIMEOUT_MS = 5000;
const int WELCOME_TIMEOUT_MS = 5000;
const int RECEIVE_SLICE_MS = 50;
const size_t MAX_RESULTS_PER_WINDOW = 256;
const LONGLONG SPIN_MICROSECONDS = 1500;
// A reply frame that stops half way: its next bytes must come within a
// synchronous request's default time-out, or the connection is dropped.
const int FRAME_LIMIT_MS = KELVORA_DEFAULT_WAIT * 1000;

// Status texts posted with WM_NETREQ_STATUS: static, so the pointer outlives the message.
const char* const STATUS_CONNECTING = "正在连接服务器...";
const char* const STATUS_CONNECT_FAILED = "连接服务器失败";
const char* const STATUS_LOST = "数据包丢失";

ULONGLONG Now()
{
    return GetTickCount64();
}

// A reply time-out of nSeconds, in milliseconds as the timer source gives it.
ULONGLONG ReplyPeriod(int nSeconds)
{
    const ULONGLONG ullMs = static_cast<ULONGLONG>(nSeconds) * 1000;
    return ullMs <= MAXDWORD ? AfxGetTimerPeriod(KELVORA_TIMER_REPLY, static_cast<DWORD>(ullMs)) : ullMs;
}

// A reply buffer of the library: the bytes and 16 zero bytes after them.
BYTE* CopyReply(const BYTE* pData, DWORD dwLength)
{
    BYTE* p = static_cast<BYTE*>(malloc(dwLength + REPLY_PADDING));
    if (p != nullptr)
    {
        memcpy(p, pData, dwLength);
        memset(p + dwLength, 0, REPLY_PADDING);
    }
    return p;
}

// The last folder name of a directory path ("...\CFG\zhang\" gives "zhang").
std::string LastFolderName(const std::string& strPath)
{
    size_t nEnd = strPath.size();
    while (nEnd > 0 && (strPath[nEnd - 1] == '\\' || strPath[nEnd - 1] == '/'))
        nEnd--;
    size_t nStart = nEnd;
    while (nStart > 0 && strPath[nStart - 1] != '\\' && strPath[nStart - 1] != '/')
        nStart--;
    return strPath.substr(nStart, nEnd - nStart);
}
}

// One request on its way.
struct CNetRequest
{
    enum State
    {
        Queued,
        Sending,
        Sent,
        Done
    };
    DWORD dwSequence = 0;
    bool bSync = false;
    HWND hWnd = NULL;
    std::vector<BYTE> request;
    State state = Queued;
    ULONGLONG ullDeadline = 0; // asynchronous requests only
    HANDLE hDone = NULL;       // synchronous requests only
    std::atomic<bool> bDone{false};
    std::atomic<bool> bSpinning{false}; // the waiter watches bDone and needs no event
    bool bEventSet = false;
    int nResult = KELVORA_NOT_SENT;
    BYTE* pReply = nullptr;
    DWORD dwReplyLength = 0;
    std::atomic<int> nProgress{0};
    std::atomic<bool> bReplyStarted{false}; // bytes of its reply frame have come
};

struct CNetResult
{
    BYTE* pData; // NULL: lost
    DWORD dwLength;
};

struct CNetRequestState
{
    std::mutex mutex;
    std::string strServer;
    unsigned int nPort = 0;
    unsigned int nPort2 = 0;
    std::string strUserDir;
    std::string strIniFile;
    std::string strUserId;

    CDravenko* pLink = nullptr;
    std::atomic<bool> bConnected{false};
    // Synchronous requests whose caller waits right now.
    std::atomic<int> nSyncWaiting{0};
    // The connection is to be dropped (a reply stopped half way): no request
    // is sent on it any more; the worker drops it and connects afresh.
    bool bResetPending = false;
    DWORD dwNextSequence = 1;
    std::map<DWORD, std::shared_ptr<CNetRequest>> requests; // every request not done
    std::deque<std::shared_ptr<CNetRequest>> queue;         // waiting for the connection

    std::map<HWND, std::deque<CNetResult>> results;
    // Asynchronous requests of each window in the order they were sent: a
    // result is handed to its window only after the results of the window's
    // earlier requests (a reply that overtakes an earlier one waits for it).
    std::map<HWND, std::deque<std::shared_ptr<CNetRequest>>> order;
    std::map<HWND, BYTE*> fetched; // last result handed out by pointer, per window
    BYTE* kept[KELVORA_KEPT_REPLIES] = {};
    int nNextKept = 0;

    std::thread worker;
    std::thread timer; // time-outs of asynchronous requests
    std::atomic<bool> bStop{false};
    HANDLE hTimerStop = NULL;
    std::vector<HANDLE> events; // spare events of synchronous waits
    bool bDiscard = false;      // the manager is going: results are dropped, nothing posted
    HANDLE hWake = NULL;
    int* pConnectTries = nullptr;
    int* pAsyncWait = nullptr;

    void Run();
    bool Connect();
    void Disconnect();
    // Drops the connection from the caller's thread (call with the mutex held).
    void ResetConnection();
    void SendQueued();
    void HandleFrame(const LINK_FRAME& frame);
    void Complete(const std::shared_ptr<CNetRequest>& request, int nResult, BYTE* pReply, DWORD dwLength);
    // Hands the window its finished results that no earlier request holds back.
    void DeliverInOrder(HWND hWnd);
    void Deliver(HWND hWnd, int nResult, BYTE* pReply, DWORD dwLength);
    void FailAll(bool bOnlyQueued, int nResult);
    void ExpireAsync();
    void UpdateProgress();
    void PostStatus(const char* pszText);
    DWORD NewSequence();
};

DWORD CNetRequestState::NewSequence()
{
    const DWORD dw = dwNextSequence++;
    if (dwNextSequence == 0)
        dwNextSequence = 1;
    return dw;
}

// Finishes a request once (call with the mutex held). A synchronous caller is
// woken; an asynchronous result is queued for its window and announced.
void CNetRequestState::Complete(const std::shared_ptr<CNetRequest>& request, int nResult, BYTE* pReply, DWORD dwLength)
{
    if (request->state == CNetRequest::Done)
    {
        free(pReply);
        return;
    }
    request->state = CNetRequest::Done;
    requests.erase(request->dwSequence);
    for (auto it = queue.begin(); it != queue.end(); ++it)
    {
        if (*it == request)
        {
            queue.erase(it);
            break;
        }
    }
    if (request->bSync)
    {
        request->nResult = nResult;
        request->pReply = pReply;
        request->dwReplyLength = dwLength;
        request->bDone = true;
        // A waiter still spinning sees bDone itself: no event, no trip to the system.
        if (!request->bSpinning)
        {
            SetEvent(request->hDone);
            request->bEventSet = true;
        }
        return;
    }
    // Kept until the window's earlier requests have their results.
    request->nResult = nResult;
    request->pReply = pReply;
    request->dwReplyLength = dwLength;
    DeliverInOrder(request->hWnd);
}

void CNetRequestState::DeliverInOrder(HWND hWnd)
{
    auto it = order.find(hWnd);
    if (it == order.end())
        return;
    std::deque<std::shared_ptr<CNetRequest>>& sent = it->second;
    while (!sent.empty() && sent.front()->state == CNetRequest::Done)
    {
        std::shared_ptr<CNetRequest> head = sent.front();
        sent.pop_front();
        BYTE* pReply = head->pReply;
        head->pReply = nullptr;
        Deliver(hWnd, head->nResult, pReply, head->dwReplyLength);
    }
    if (sent.empty())
        order.erase(it);
}

void CNetRequestState::Deliver(HWND hWnd, int nResult, BYTE* pReply, DWORD dwLength)
{
    if (bDiscard || !IsWindow(hWnd))
    {
        free(pReply);
        return;
    }
    std::deque<CNetResult>& waiting = results[hWnd];
    if (waiting.size() >= MAX_RESULTS_PER_WINDOW)
    {
        free(waiting.front().pData);
        waiting.pop_front();
    }
    const bool bLost = nResult != KELVORA_OK;
    waiting.push_back(CNetResult{bLost ? nullptr : pReply, bLost ? 0 : dwLength});
    if (bLost)
        free(pReply);
    if (!PostMessage(hWnd, WM_NETREQ_RESULT, 1, bLost ? 0 : static_cast<LPARAM>(dwLength)))
    {
        free(waiting.back().pData);
        waiting.pop_back();
    }
}

void CNetRequestState::PostStatus(const char* pszText)
{
    if (bDiscard)
        return;
    std::vector<HWND> windows;
    for (const auto& entry : requests)
    {
        const std::shared_ptr<CNetRequest>& r = entry.second;
        if (!r->bSync && r->hWnd != NULL && std::find(windows.begin(), windows.end(), r->hWnd) == windows.end())
            windows.push_back(r->hWnd);
    }
    for (HWND hWnd : windows)
        PostMessage(hWnd, WM_NETREQ_STATUS, reinterpret_cast<WPARAM>(pszText), 0);
}

// Fails every request still waiting for the connection, or every request.
void CNetRequestState::FailAll(bool bOnlyQueued, int nResult)
{
    std::vector<std::shared_ptr<CNetRequest>> victims;
    for (const auto& entry : requests)
    {
        if (!bOnlyQueued || entry.second->state == CNetRequest::Queued)
            victims.push_back(entry.second);
    }
    for (const std::shared_ptr<CNetRequest>& r : victims)
        Complete(r, r->bSync ? nResult : KELVORA_LOST, nullptr, 0);
}

bool CNetRequestState::Connect()
{
    std::string strServerCopy;
    unsigned int nPortCopy;
    std::string strUser;
    int nTries;
    {
        std::lock_guard<std::mutex> lock(mutex);
        strServerCopy = strServer;
        nPortCopy = nPort;
        strUser = strUserId;
        nTries = *pConnectTries < 1 ? 1 : *pConnectTries;
        PostStatus(STATUS_CONNECTING);
    }
    for (int nTry = 0; nTry < nTries && !bStop; nTry++)
    {
        // A pause between attempts; a wake for a new request does not cut
        // it short, only stopping the manager does.
        if (nTry > 0)
        {
            const ULONGLONG ullEnd = Now() + 300;
            for (ULONGLONG ullNow = Now(); ullNow < ullEnd && !bStop; ullNow = Now())
                WaitForSingleObject(hWake, static_cast<DWORD>(ullEnd - ullNow));
            if (bStop)
                break;
        }
        if (!pLink->Connect(strServerCopy.c_str(), nPortCopy, CONNECT_TIMEOUT_MS))
            continue;
        char szUser[LINK_USER_ID_SIZE] = {};
        strncpy(szUser, strUser.c_str(), sizeof(szUser) - 1);
        if (!pLink->SendHello(LINK_CHANNEL_REQUEST, szUser, sizeof(szUser)))
        {
            pLink->Close();
            continue;
        }
        LINK_FRAME frame;
        int r;
        const ULONGLONG ullEnd = Now() + WELCOME_TIMEOUT_MS;
        do
        {
            r = pLink->ReceiveFrame(frame, WELCOME_TIMEOUT_MS);
        } while (r == 1 && frame.byType == LINK_FRAME_HEARTBEAT && Now() < ullEnd);
        if (r == 1 && frame.byType == LINK_FRAME_WELCOME && frame.byFlags == LINK_WELCOME_ACCEPTED)
        {
            // Under the lock: a caller either queued before (sent below) or sends itself.
            std::lock_guard<std::mutex> lock(mutex);
            bConnected = true;
            return true;
        }
        pLink->Close();
    }
    std::lock_guard<std::mutex> lock(mutex);
    PostStatus(STATUS_CONNECT_FAILED);
    FailAll(true, KELVORA_NOT_SENT);
    return false;
}

// The connection is gone: every request sent on it has lost its reply.
void CNetRequestState::Disconnect()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        bConnected = false;
        bResetPending = false;
    }
    pLink->Close();
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::shared_ptr<CNetRequest>> victims;
    for (const auto& entry : requests)
    {
        if (entry.second->state != CNetRequest::Queued)
            victims.push_back(entry.second);
    }
    if (!victims.empty())
        PostStatus(STATUS_LOST);
    for (const std::shared_ptr<CNetRequest>& r : victims)
        Complete(r, KELVORA_LOST, nullptr, 0);
}

void CNetRequestState::ResetConnection()
{
    if (!bConnected || bResetPending)
        return;
    bResetPending = true;
    // Wakes the worker out of its receive; it drops the connection.
    pLink->Shutdown();
}

void CNetRequestState::SendQueued()
{
    for (;;)
    {
        std::shared_ptr<CNetRequest> request;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (queue.empty())
                return;
            request = queue.front();
            queue.pop_front();
            request->state = CNetRequest::Sending;
        }
        const int nSent = pLink->SendFrame(LINK_FRAME_REQUEST, 0, request->dwSequence, request->request.data(),
                                           static_cast<DWORD>(request->request.size()));
        std::lock_guard<std::mutex> lock(mutex);
        if (request->state != CNetRequest::Sending)
            continue;
        if (nSent)
        {
            request->state = CNetRequest::Sent;
        }
        else
        {
            // Back to the front: it goes out again on the next connection.
            request->state = CNetRequest::Queued;
            queue.push_front(request);
            pLink->Shutdown();
            return;
        }
    }
}

void CNetRequestState::HandleFrame(const LINK_FRAME& frame)
{
    if (frame.byType != LINK_FRAME_REPLY)
        return; // heartbeats and anything unknown
    std::lock_guard<std::mutex> lock(mutex);
    auto it = requests.find(frame.dwSequence);
    if (it == requests.end())
        return; // a reply after its time-out
    std::shared_ptr<CNetRequest> request = it->second;
    if (frame.byFlags == LINK_REPLY_LOST)
    {
        Complete(request, KELVORA_LOST, nullptr, 0);
        return;
    }
    // The reply must carry its header and a total length that the frame holds.
    CBoundedReader reply(frame.pPayload, frame.dwLength);
    DWORD dwTotal = 0;
    if (frame.dwLength < 10 || !reply.ReadU32At(4, dwTotal) || dwTotal < 10 || dwTotal > frame.dwLength)
    {
        Complete(request, KELVORA_LOST, nullptr, 0);
        return;
    }
    BYTE* pReply = CopyReply(frame.pPayload, dwTotal);
    Complete(request, pReply != nullptr ? KELVORA_OK : KELVORA_LOST, pReply, dwTotal);
}

void CNetRequestState::ExpireAsync()
{
    const ULONGLONG ullNow = Now();
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::shared_ptr<CNetRequest>> victims;
    for (const auto& entry : requests)
    {
        if (!entry.second->bSync && entry.second->ullDeadline != 0 && ullNow >= entry.second->ullDeadline)
            victims.push_back(entry.second);
    }
    for (const std::shared_ptr<CNetRequest>& r : victims)
        Complete(r, KELVORA_LOST, nullptr, 0);
}

void CNetRequestState::UpdateProgress()
{
    DWORD dwSequence, dwExpected, dwReceived;
    if (!pLink->GetPartialFrame(dwSequence, dwExpected, dwReceived) || dwExpected == 0)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = requests.find(dwSequence);
    if (it != requests.end())
    {
        it->second->bReplyStarted = true;
        it->second->nProgress = static_cast<int>(static_cast<ULONGLONG>(dwReceived) * 99 / dwExpected);
    }
}

void CNetRequestState::Run()
{
    while (!bStop)
    {
        if (!bConnected)
        {
            bool bWork;
            {
                std::lock_guard<std::mutex> lock(mutex);
                bWork = !queue.empty();
            }
            if (!bWork)
                WaitForSingleObject(hWake, 200);
            else if (Connect())
                SendQueued();
            continue;
        }
        // One blocking receive per turn: a reply wakes this thread at once.
        LINK_FRAME frame;
        const int r = pLink->ReceiveChunk(frame, FRAME_LIMIT_MS);
        bool bReset;
        {
            std::lock_guard<std::mutex> lock(mutex);
            bReset = bResetPending;
        }
        if (r == 1 && !bReset)
            HandleFrame(frame);
        else if (r == 0 && !bReset)
            UpdateProgress();
        else if (!bStop)
            Disconnect();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        bConnected = false;
    }
    pLink->Close();
}

// ---- CNetRequestManager -----------------------------------------------------------------

CNetRequestManager::CNetRequestManager() : m_nConnectTries(1), m_nAsyncWait(60), m_pDravenko(new CDravenko)
{
    m_pState = new CNetRequestState;
    m_pState->pLink = m_pDravenko;
    m_pState->pConnectTries = &m_nConnectTries;
    m_pState->pAsyncWait = &m_nAsyncWait;
    m_pState->hWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_pState->hTimerStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_pState->worker = std::thread([this] { m_pState->Run(); });
    m_pState->timer = std::thread(
        [this]
        {
            while (WaitForSingleObject(m_pState->hTimerStop, 100) == WAIT_TIMEOUT)
                m_pState->ExpireAsync();
        });
}

CNetRequestManager::~CNetRequestManager()
{
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        m_pState->bDiscard = true;
    }
    m_pState->bStop = true;
    SetEvent(m_pState->hWake);
    SetEvent(m_pState->hTimerStop);
    m_pDravenko->Shutdown();
    if (m_pState->worker.joinable())
        m_pState->worker.join();
    if (m_pState->timer.joinable())
        m_pState->timer.join();
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        for (auto& entry : m_pState->requests)
        {
            if (entry.second->bSync && entry.second->hDone != NULL)
                SetEvent(entry.second->hDone);
        }
        for (HANDLE h : m_pState->events)
            CloseHandle(h);
        // Results held back behind an earlier request of their window.
        for (auto& entry : m_pState->order)
            for (auto& request : entry.second)
            {
                free(request->pReply);
                request->pReply = nullptr;
            }
        m_pState->order.clear();
        for (auto& entry : m_pState->results)
        {
            for (CNetResult& result : entry.second)
                free(result.pData);
            // An announcement still queued would ask a manager that is gone.
            if (GetWindowThreadProcessId(entry.first, nullptr) == GetCurrentThreadId())
            {
                MSG msg;
                while (PeekMessage(&msg, entry.first, WM_NETREQ_RESULT, WM_NETREQ_RESULT, PM_REMOVE))
                {
                }
            }
        }
        for (auto& entry : m_pState->fetched)
            free(entry.second);
        for (BYTE* p : m_pState->kept)
            free(p);
    }
    CloseHandle(m_pState->hWake);
    CloseHandle(m_pState->hTimerStop);
    delete m_pState;
    delete m_pDravenko;
    if (GpKelvora == this)
        GpKelvora = nullptr;
}

void CNetRequestManager::SetServerPara(CString strServer, unsigned int nPort, unsigned int nPort2)
{
    bool bChanged;
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        const std::string strNew = static_cast<LPCTSTR>(strServer);
        bChanged = strNew != m_pState->strServer || nPort != m_pState->nPort;
        m_pState->strServer = strNew;
        m_pState->nPort = nPort;
        m_pState->nPort2 = nPort2;
    }
    // Requests already sent keep their old connection until it closes under them.
    if (bChanged)
        m_pDravenko->Shutdown();
}

void CNetRequestManager::SetPath(const char* pszUserDir, const char* pszUserIniFile)
{
    bool bChanged;
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        m_pState->strUserDir = pszUserDir != nullptr ? pszUserDir : "";
        m_pState->strIniFile = pszUserIniFile != nullptr ? pszUserIniFile : "";
        const std::string strUserId = LastFolderName(m_pState->strUserDir).substr(0, LINK_USER_ID_SIZE - 1);
        bChanged = strUserId != m_pState->strUserId;
        m_pState->strUserId = strUserId;
    }
    // The connection's greeting named the user: another user needs a new connection,
    // or the server would count this user's requests (registrations) as the last one's.
    if (bChanged)
        m_pDravenko->Shutdown();
}

int CNetRequestManager::IsSyncRequestInProgress() const
{
    return m_pState->nSyncWaiting.load() > 0 ? 1 : 0;
}

int CNetRequestManager::SendReq(CWnd* pNotify, char* pRequest, unsigned long nLength, char*& pReply,
                                unsigned long& nReplyLength, int nTimeout, int nMode)
{
    if (pRequest == nullptr || nLength < 2 || nLength > LINK_MAX_PAYLOAD || (nMode != 1 && nMode != 2))
        return KELVORA_BAD_ARGUMENT;
    const HWND hNotify = pNotify->GetSafeHwnd();
    if (nMode == 2 && !IsWindow(hNotify))
        return KELVORA_BAD_ARGUMENT;
    if (nMode == 1)
    {
        pReply = nullptr;
        nReplyLength = 0;
    }

    auto request = std::make_shared<CNetRequest>();
    request->bSync = nMode == 1;
    request->hWnd = hNotify;
    request->request.assign(reinterpret_cast<BYTE*>(pRequest), reinterpret_cast<BYTE*>(pRequest) + nLength);
    if (!request->bSync)
        request->ullDeadline = Now() + ReplyPeriod(m_nAsyncWait < 1 ? 1 : m_nAsyncWait);
    // The waiter spins a little before it blocks: on a near server the reply is there by then.
    request->bSpinning = request->bSync;

    bool bSendNow;
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        if (m_pState->strServer.empty() || m_pState->nPort == 0)
            return KELVORA_NOT_SENT;
        if (request->bSync)
        {
            if (m_pState->events.empty())
            {
                request->hDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            }
            else
            {
                request->hDone = m_pState->events.back();
                m_pState->events.pop_back();
            }
        }
        request->dwSequence = m_pState->NewSequence();
        m_pState->requests[request->dwSequence] = request;
        if (!request->bSync)
            m_pState->order[request->hWnd].push_back(request);
        bSendNow = m_pState->bConnected && !m_pState->bResetPending;
        if (bSendNow)
            request->state = CNetRequest::Sending;
        else
            m_pState->queue.push_back(request);
    }
    if (bSendNow)
    {
        // Sent from the caller's thread: no hand-over to the worker on the way out.
        const int nSent = m_pDravenko->SendFrame(LINK_FRAME_REQUEST, 0, request->dwSequence, request->request.data(),
                                                 static_cast<DWORD>(request->request.size()));
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        if (request->state == CNetRequest::Sending)
        {
            if (nSent)
            {
                request->state = CNetRequest::Sent;
            }
            else
            {
                // The connection is gone: the worker connects again and sends it then.
                request->state = CNetRequest::Queued;
                m_pState->queue.push_back(request);
                m_pDravenko->Shutdown();
            }
        }
    }
    else
    {
        SetEvent(m_pState->hWake);
    }
    if (!request->bSync)
        return KELVORA_OK;

    // Synchronous: wait, keeping windows painted, reporting progress. Windows
    // painted meanwhile can ask IsSyncRequestInProgress.
    struct CSyncWaitCount
    {
        std::atomic<int>& n;
        explicit CSyncWaitCount(std::atomic<int>& nCount) : n(nCount) { ++n; }
        ~CSyncWaitCount() { --n; }
    } waiting(m_pState->nSyncWaiting);
    const ULONGLONG ullDeadline = Now() + ReplyPeriod(nTimeout > 0 ? nTimeout : KELVORA_DEFAULT_WAIT);
    const bool bOwnThread = hNotify != NULL && GetWindowThreadProcessId(hNotify, nullptr) == GetCurrentThreadId();
    auto report = [&](int nPercent)
    {
        if (hNotify == NULL || !IsWindow(hNotify))
            return;
        if (bOwnThread)
            SendMessage(hNotify, WM_NETREQ_PROGRESS, 0, nPercent);
        else
            PostMessage(hNotify, WM_NETREQ_PROGRESS, 0, nPercent);
    };
    int nShown = 0;
    report(0);
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const LONGLONG llSpin = frequency.QuadPart * SPIN_MICROSECONDS / 1000000;
    do
    {
        SwitchToThread();
        QueryPerformanceCounter(&now);
    } while (!request->bDone && now.QuadPart - start.QuadPart < llSpin);
    request->bSpinning = false;
    bool bDone = request->bDone;
    while (!bDone)
    {
        const ULONGLONG ullNow = Now();
        if (ullNow >= ullDeadline)
            break;
        const DWORD dwSlice = static_cast<DWORD>(ullDeadline - ullNow < 50 ? ullDeadline - ullNow : 50);
        const DWORD dwWait = MsgWaitForMultipleObjects(1, &request->hDone, FALSE, dwSlice, QS_PAINT | QS_SENDMESSAGE);
        if (dwWait == WAIT_OBJECT_0 || request->bDone)
        {
            bDone = true;
            break;
        }
        // Sent messages are handled inside PeekMessage; paint messages are taken here.
        MSG msg;
        while (PeekMessage(&msg, NULL, WM_PAINT, WM_PAINT, PM_REMOVE))
            DispatchMessage(&msg);
        const int nProgress = request->nProgress;
        if (nProgress > nShown)
        {
            nShown = nProgress;
            report(nShown);
        }
    }

    int nResult;
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        if (request->state != CNetRequest::Done)
        {
            // Time-out: forget the request; a late reply is dropped. A reply
            // that stopped half way blocks every later one on this stream:
            // the next request goes out on a new connection.
            if (request->bReplyStarted && request->state == CNetRequest::Sent)
                m_pState->ResetConnection();
            request->state = CNetRequest::Done;
            m_pState->requests.erase(request->dwSequence);
            for (auto it = m_pState->queue.begin(); it != m_pState->queue.end(); ++it)
            {
                if (*it == request)
                {
                    m_pState->queue.erase(it);
                    break;
                }
            }
            nResult = KELVORA_TIMEOUT;
        }
        else
        {
            nResult = request->nResult;
        }
        if (nResult == KELVORA_OK)
        {
            BYTE*& pSlot = m_pState->kept[m_pState->nNextKept];
            free(pSlot);
            pSlot = request->pReply;
            m_pState->nNextKept = (m_pState->nNextKept + 1) % KELVORA_KEPT_REPLIES;
            pReply = reinterpret_cast<char*>(request->pReply);
            nReplyLength = request->dwReplyLength;
        }
        else
        {
            free(request->pReply);
        }
        request->pReply = nullptr;
        // The event goes back for the next wait, reset when it was used.
        if (request->bEventSet)
            ResetEvent(request->hDone);
        m_pState->events.push_back(request->hDone);
        request->hDone = NULL;
    }
    if (nResult == KELVORA_OK)
        report(100);
    return nResult;
}

int CNetRequestManager::GetResult(CWnd* pWnd, char*& pReply, unsigned long& nLength, int nMode)
{
    pReply = nullptr;
    nLength = 0;
    const HWND hWnd = pWnd->GetSafeHwnd();
    if (nMode != 2 || hWnd == NULL)
        return KELVORA_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    auto it = m_pState->results.find(hWnd);
    if (it == m_pState->results.end() || it->second.empty())
        return KELVORA_NO_RESULT;
    const CNetResult result = it->second.front();
    it->second.pop_front();
    if (it->second.empty())
        m_pState->results.erase(it);
    BYTE*& pFetched = m_pState->fetched[hWnd];
    free(pFetched);
    pFetched = result.pData;
    if (result.pData == nullptr)
    {
        m_pState->fetched.erase(hWnd);
        return KELVORA_LOST;
    }
    pReply = reinterpret_cast<char*>(result.pData);
    nLength = result.dwLength;
    return static_cast<int>(result.dwLength);
}

int CNetRequestManager::GetResult(CWnd* pWnd, char* pBuffer, unsigned int nCapacity, int nMode)
{
    const HWND hWnd = pWnd->GetSafeHwnd();
    if (nMode != 2 || hWnd == NULL || (pBuffer == nullptr && nCapacity > 0))
        return KELVORA_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    auto it = m_pState->results.find(hWnd);
    if (it == m_pState->results.end() || it->second.empty())
        return KELVORA_NO_RESULT;
    const CNetResult result = it->second.front();
    if (result.pData != nullptr && result.dwLength > nCapacity)
        return KELVORA_TOO_LONG;
    it->second.pop_front();
    if (it->second.empty())
        m_pState->results.erase(it);
    if (result.pData == nullptr)
        return KELVORA_LOST;
    memcpy(pBuffer, result.pData, result.dwLength);
    free(result.pData);
    return static_cast<int>(result.dwLength);
}

void CNetRequestManager::GetVersion(char* pszBuffer)
{
    if (pszBuffer != nullptr)
        strcpy(pszBuffer, "2.6");
}

CString CNetRequestManager::GetServer() const
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return CString(m_pState->strServer.c_str());
}

unsigned int CNetRequestManager::GetServerPort() const
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return m_pState->nPort;
}

unsigned int CNetRequestManager::GetServerPort2() const
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return m_pState->nPort2;
}

CString CNetRequestManager::GetUserDir() const
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return CString(m_pState->strUserDir.c_str());
}

CString CNetRequestManager::GetUserIniFile() const
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return CString(m_pState->strIniFile.c_str());
}

CString CNetRequestManager::GetUserId() const
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return CString(m_pState->strUserId.c_str());
}

int CNetRequestManager::IsConnected() const
{
    return m_pState->bConnected ? 1 : 0;
}

int CNetRequestManager::GetWaitingResults(CWnd* pWnd) const
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    auto it = m_pState->results.find(pWnd->GetSafeHwnd());
    return it == m_pState->results.end() ? 0 : static_cast<int>(it->second.size());
}

// ---- Private heap -------------------------------------------------------------------------

void* NetMemAlloc(unsigned long nSize, int nFlag)
{
    if (hKelvoraMemory == nullptr)
        return nullptr;
    return HeapAlloc(hKelvoraMemory, nFlag == 1 ? HEAP_ZERO_MEMORY : 0, nSize == 0 ? 1 : nSize);
}

void NetMemFree(void* pBlock)
{
    if (pBlock != nullptr && hKelvoraMemory != nullptr)
        HeapFree(hKelvoraMemory, 0, pBlock);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH)
    {
        // Serialised: the caller's thread and the library's worker may both use it.
        hKelvoraMemory = HeapCreate(0, 0, 0);
        if (hKelvoraMemory == nullptr)
            return FALSE;
    }
    else if (dwReason == DLL_PROCESS_DETACH)
    {
        if (hKelvoraMemory != nullptr)
            HeapDestroy(hKelvoraMemory);
        hKelvoraMemory = nullptr;
    }
    return TRUE;
}
