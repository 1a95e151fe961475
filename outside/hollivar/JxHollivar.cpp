#include "JxHollivar.h"

#include "Dravenko.h"
#include "TimerSource.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include <stdlib.h>
#include <string.h>

CJxHollivar* GpHollivar = nullptr;

namespace
{
const int CONNECT_TIMEOUT_MS = 5000;
const int WELCOME_TIMEOUT_MS = 10000;
const int RECEIVE_SLICE_MS = 200;
// The receive thread, out of slots, is woken when this many are free again.
const size_t WAKE_FREE_SLOTS = 32;

std::mutex g_liveMutex;
std::set<const CJxHollivar*> g_live;

ULONGLONG Now()
{
    return GetTickCount64();
}

// TRUE when a pushed packet can be read for every length it states.
bool IsReadablePacket(const BYTE* p, DWORD dwLength)
{
    // u8 class, u8 type, 2 bytes, u32 body length, 2 bytes, body.
    CBoundedReader packet(p, dwLength);
    BYTE byClass;
    DWORD dwBody;
    if (!packet.ReadU8(byClass) || !packet.Skip(3) || !packet.ReadU32(dwBody) || !packet.Skip(2))
        return false;
    if (dwBody > packet.GetRemaining())
        return false;
    if (byClass == 10)
    {
        // Quote records are walked up to the end offset in the body's first word.
        WORD wEnd;
        if (dwBody < 5 || !packet.ReadU16(wEnd))
            return false;
        if (wEnd > dwBody)
            return false;
    }
    return true;
}
}

struct CHollivarSlot
{
    enum State
    {
        Free,
        Filling,
        Held,
        Ready,
        Posted,
        Fetched
    };
    BYTE* pBuffer = nullptr;
    DWORD dwCapacity = 0;
    State state = Free;
};

// The slots' lock, shared by the receive thread and the window's thread. Each
// holds it for a few steps at a time: a critical section with a spin count
// waits for the other thread's moment without a round trip to the system (the
// runtime's mutex waits on an event), and costs a third of a slim lock when
// nobody holds it.
class CSlotLock
{
public:
    CSlotLock() { InitializeCriticalSectionAndSpinCount(&m_section, SPIN_COUNT); }
    ~CSlotLock() { DeleteCriticalSection(&m_section); }
    void lock() { EnterCriticalSection(&m_section); }
    void unlock() { LeaveCriticalSection(&m_section); }
    bool try_lock() { return TryEnterCriticalSection(&m_section) != 0; }

private:
    CSlotLock(const CSlotLock&) = delete;
    CSlotLock& operator=(const CSlotLock&) = delete;
    static const DWORD SPIN_COUNT = 4000;
    CRITICAL_SECTION m_section;
};

struct CJxHollivarState
{
    CJxHollivar* pOwner = nullptr;
    CSlotLock mutex;
    std::condition_variable_any freed;

    bool bParameters = false;
    DWORD dwAddress = 0;
    unsigned int nPort = 0;
    BYTE loginBlock[LINK_LOGIN_BLOCK_SIZE] = {};
    int nIdleTimeout = 0;
    int nRetryDelay = 0;

    HWND hWnd = NULL;
    DWORD dwRun = 0;
    std::thread worker;
    std::atomic<bool> bWorking{false}; // the worker's run has not ended
    std::atomic<bool> bStop{false};
    HANDLE hStopEvent = NULL;
    CDravenko link;

    CHollivarSlot slots[HOLLIVAR_SLOTS];
    std::deque<int> freeSlots;
    std::deque<int> held;  // received during a pause
    std::deque<int> ready; // announced by the doorbell, not yet handed over
    int nMode = HOLLIVAR_DELIVER_BATCH;
    bool bDoorbell = false; // a WM_RECV_SOCKET of HOLLIVAR_EVENT_DATA is on its way
    bool bWorkerWaiting = false;
    int nPause = 0;
    int nLastFetched = -1;

    void ResetSlots();
    void Announce(int nSlot);
    void RingDoorbell();
    void Release(int nSlot);
    void Run(DWORD dwThisRun);
    bool Place(const BYTE* pPacket, DWORD dwLength);
    void Post(int nSlot);
    void PostEvent(DWORD dwThisRun, int nEvent, int nDetail);
    bool WaitRetry(int nMs);
    void CountRefused() { InterlockedIncrement(reinterpret_cast<volatile LONG*>(&pOwner->m_dwRefusedPackets)); }
};

void CJxHollivarState::ResetSlots()
{
    freeSlots.clear();
    for (int i = 0; i < HOLLIVAR_SLOTS; i++)
    {
        slots[i].state = CHollivarSlot::Free;
        freeSlots.push_back(i);
    }
    held.clear();
    ready.clear();
    bDoorbell = false;
    nLastFetched = -1;
}

// Makes a filled slot known to the window (mutex held).
void CJxHollivarState::Announce(int nSlot)
{
    if (nMode == HOLLIVAR_DELIVER_POST)
    {
        Post(nSlot);
        return;
    }
    slots[nSlot].state = CHollivarSlot::Ready;
    ready.push_back(nSlot);
    RingDoorbell();
}

void CJxHollivarState::RingDoorbell()
{
    if (bDoorbell)
        return;
    bDoorbell = PostMessage(hWnd, WM_RECV_SOCKET, static_cast<WPARAM>((dwRun << 8) | HOLLIVAR_EVENT_DATA), 0) != 0;
}

// A slot whose packet is done with (mutex held).
void CJxHollivarState::Release(int nSlot)
{
    slots[nSlot].state = CHollivarSlot::Free;
    freeSlots.push_back(nSlot);
    if (nLastFetched == nSlot)
        nLastFetched = -1;
    if (bWorkerWaiting && freeSlots.size() >= WAKE_FREE_SLOTS)
        freed.notify_one();
}

void CJxHollivarState::PostEvent(DWORD dwThisRun, int nEvent, int nDetail)
{
    PostMessage(hWnd, WM_RECV_SOCKET, static_cast<WPARAM>((dwThisRun << 8) | static_cast<DWORD>(nEvent)), nDetail);
}

// Announces a filled slot (mutex held). A window that cannot take the message
// loses the packet; the slot is free again.
void CJxHollivarState::Post(int nSlot)
{
    CHollivarSlot& slot = slots[nSlot];
    slot.state = CHollivarSlot::Posted;
    const WPARAM wParam = static_cast<WPARAM>(slot.pBuffer[0]) | (static_cast<WPARAM>(nSlot) << 16);
    if (!PostMessage(hWnd, WM_RECV_DATA, wParam, 0))
    {
        Release(nSlot);
        CountRefused();
    }
}

// Copies a packet into a free slot (waiting for one) and announces it unless
// packets are held back. false when the receive is stopping.
bool CJxHollivarState::Place(const BYTE* pPacket, DWORD dwLength)
{
    if (!IsReadablePacket(pPacket, dwLength))
    {
        CountRefused();
        return true;
    }
    std::unique_lock<CSlotLock> lock(mutex);
    if (freeSlots.empty() && !bStop)
    {
        // Woken in bulk when slots come free; the time limit only guards a wake lost.
        bWorkerWaiting = true;
        while (freeSlots.empty() && !bStop)
            freed.wait_for(lock, std::chrono::milliseconds(20));
        bWorkerWaiting = false;
    }
    if (bStop)
        return false;
    const int nSlot = freeSlots.front();
    freeSlots.pop_front();
    CHollivarSlot& slot = slots[nSlot];
    slot.state = CHollivarSlot::Filling;
    lock.unlock();

    const DWORD dwNeeded = dwLength + HOLLIVAR_SLOT_PADDING;
    if (slot.dwCapacity < dwNeeded)
    {
        DWORD dwCapacity = slot.dwCapacity == 0 ? 1024 : slot.dwCapacity;
        while (dwCapacity < dwNeeded)
            dwCapacity *= 2;
        BYTE* p = static_cast<BYTE*>(realloc(slot.pBuffer, dwCapacity));
        if (p == nullptr)
        {
            lock.lock();
            slot.state = CHollivarSlot::Free;
            freeSlots.push_back(nSlot);
            CountRefused();
            return true;
        }
        slot.pBuffer = p;
        slot.dwCapacity = dwCapacity;
    }
    memcpy(slot.pBuffer, pPacket, dwLength);
    memset(slot.pBuffer + dwLength, 0, HOLLIVAR_SLOT_PADDING);

    lock.lock();
    pOwner->m_dwPackets++;
    if (nPause > 0 || !held.empty())
    {
        slot.state = CHollivarSlot::Held;
        held.push_back(nSlot);
    }
    else
    {
        Announce(nSlot);
    }
    return true;
}

// Sleeps between attempts; false when the receive is stopping.
bool CJxHollivarState::WaitRetry(int nMs)
{
    if (bStop)
        return false;
    WaitForSingleObject(hStopEvent, AfxGetTimerPeriod(HOLLIVAR_TIMER_RETRY, static_cast<DWORD>(nMs < 100 ? 100 : nMs)));
    return !bStop;
}

void CJxHollivarState::Run(DWORD dwThisRun)
{
    volatile int* pReconnect = &pOwner->m_nReconnect;
    volatile int* pState = &pOwner->m_nConnectState;
    bool bFirst = true;
    // The event that ends the run is posted once the run counts as ended, so that a
    // start made on seeing it starts a new run.
    int nFinalEvent = 0;
    int nFinalDetail = 0;
    // Posts a break; true when no attempt follows and the break ends the run.
    auto breakEndsRun = [&](int nEvent, int nDetail)
    {
        if (*pReconnect == 0)
        {
            nFinalEvent = nEvent;
            nFinalDetail = nDetail;
            return true;
        }
        PostEvent(dwThisRun, nEvent, nDetail);
        return false;
    };
    while (!bStop)
    {
        if (!bFirst && (*pReconnect == 0 || !WaitRetry(nRetryDelay)))
            break;
        // A connection made after a failed attempt or a lost connection of this run.
        const bool bAgain = !bFirst;
        bFirst = false;
        // The parameters of this attempt: SetNetPara may change them meanwhile.
        DWORD dwAttemptAddress;
        unsigned int nAttemptPort;
        BYTE attemptBlock[LINK_LOGIN_BLOCK_SIZE];
        {
            std::lock_guard<CSlotLock> lock(mutex);
            dwAttemptAddress = dwAddress;
            nAttemptPort = nPort;
            memcpy(attemptBlock, loginBlock, sizeof(attemptBlock));
        }
        if (!link.Connect(dwAttemptAddress, nAttemptPort, CONNECT_TIMEOUT_MS))
        {
            if (!bStop && breakEndsRun(HOLLIVAR_EVENT_CONNECT_FAILED, link.GetLastError()))
                break;
            continue;
        }
        LINK_FRAME frame;
        int r = link.SendHello(LINK_CHANNEL_PUSH, attemptBlock, sizeof(attemptBlock)) ? 0 : -1;
        SecureZeroMemory(attemptBlock, sizeof(attemptBlock));
        const ULONGLONG ullWelcomeEnd = Now() + WELCOME_TIMEOUT_MS;
        while (r == 0 && !bStop && Now() < ullWelcomeEnd)
        {
            r = link.ReceiveFrame(frame, RECEIVE_SLICE_MS);
            if (r == 1 && frame.byType != LINK_FRAME_WELCOME)
                r = 0; // heartbeats before the answer
        }
        if (bStop)
            break;
        if (r != 1)
        {
            link.Close();
            if (breakEndsRun(HOLLIVAR_EVENT_CLOSED, r == -2 ? HOLLIVAR_CLOSED_BROKEN_STREAM : HOLLIVAR_CLOSED_ERROR))
                break;
            continue;
        }
        if (frame.byFlags != LINK_WELCOME_ACCEPTED)
        {
            link.Close();
            nFinalEvent = HOLLIVAR_EVENT_REFUSED;
            nFinalDetail = frame.byFlags;
            break;
        }

        *pState = 1;
        pOwner->m_dwConnects++;
        PostEvent(dwThisRun, HOLLIVAR_EVENT_CONNECTED, bAgain ? HOLLIVAR_CONNECTED_AGAIN : HOLLIVAR_CONNECTED_FIRST);
        ULONGLONG ullLastFrame = Now();
        const ULONGLONG ullIdle =
            nIdleTimeout > 0 ? AfxGetTimerPeriod(HOLLIVAR_TIMER_IDLE, static_cast<DWORD>(nIdleTimeout)) : 0;
        int nReason = -1;
        while (!bStop)
        {
            r = link.ReceiveFrame(frame, RECEIVE_SLICE_MS);
            if (r == 1)
            {
                ullLastFrame = Now();
                if (frame.byType == LINK_FRAME_PUSH && !Place(frame.pPayload, frame.dwLength))
                    break;
                continue;
            }
            if (r == 0)
            {
                if (ullIdle > 0 && Now() - ullLastFrame > ullIdle)
                {
                    nReason = HOLLIVAR_CLOSED_IDLE;
                    break;
                }
                continue;
            }
            if (r == -2)
                nReason = HOLLIVAR_CLOSED_BROKEN_STREAM;
            else
                nReason = link.GetLastError() == 0 ? HOLLIVAR_CLOSED_BY_SERVER : HOLLIVAR_CLOSED_ERROR;
            break;
        }
        *pState = 0;
        link.Close();
        if (!bStop && nReason >= 0 && breakEndsRun(HOLLIVAR_EVENT_CLOSED, nReason))
            break;
    }
    *pState = 0;
    link.Close();
    bWorking = false;
    if (nFinalEvent != 0 && !bStop)
        PostEvent(dwThisRun, nFinalEvent, nFinalDetail);
}

// ---- CJxHollivar ---------------------------------------------------------------------------

CJxHollivar::CJxHollivar()
    : m_nConnectState(0), m_nReconnect(1), m_nDeliveryMode(HOLLIVAR_DELIVER_BATCH), m_nLastEvent(0), m_nLastDetail(0),
      m_dwPackets(0), m_dwRefusedPackets(0), m_dwConnects(0)
{
    m_pState = new CJxHollivarState;
    m_pState->pOwner = this;
    m_pState->hStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_pState->ResetSlots();
    std::lock_guard<std::mutex> lock(g_liveMutex);
    g_live.insert(this);
}

CJxHollivar::~CJxHollivar()
{
    {
        std::lock_guard<std::mutex> lock(g_liveMutex);
        g_live.erase(this);
    }
    FreeReceive();
    for (CHollivarSlot& slot : m_pState->slots)
        free(slot.pBuffer);
    CloseHandle(m_pState->hStopEvent);
    delete m_pState;
    if (GpHollivar == this)
        GpHollivar = nullptr;
}

int CJxHollivar::SetNetPara(sockaddr_in address, unsigned int nPort, char* pLoginInfo, int nIdleTimeout, int nReconnect,
                            int nRetryDelay)
{
    if (address.sin_family != AF_INET || nPort == 0 || nPort > 65535 || pLoginInfo == nullptr)
        return 0;
    std::lock_guard<CSlotLock> lock(m_pState->mutex);
    m_pState->dwAddress = address.sin_addr.s_addr;
    m_pState->nPort = nPort;
    memcpy(m_pState->loginBlock, pLoginInfo, LINK_LOGIN_BLOCK_SIZE);
    m_pState->nIdleTimeout = nIdleTimeout;
    m_pState->nRetryDelay = nRetryDelay;
    m_nReconnect = nReconnect;
    m_pState->bParameters = true;
    return 1;
}

int CJxHollivar::InitReceive(HWND hWnd)
{
    if (!IsWindow(hWnd))
        return 0;
    std::lock_guard<CSlotLock> lock(m_pState->mutex);
    m_pState->hWnd = hWnd;
    return 1;
}

int CJxHollivar::StartNetReceive()
{
    if (m_pState->worker.joinable())
    {
        if (m_pState->bWorking)
            return 1;
        // A worker that ended by itself (a refused login, a server that stopped
        // reconnecting) stays joinable until joined: join it and start anew.
        m_pState->worker.join();
    }
    DWORD dwRun;
    {
        std::lock_guard<CSlotLock> lock(m_pState->mutex);
        if (!m_pState->bParameters || m_pState->hWnd == NULL)
            return 0;
        // Runs are numbered so that events of an earlier run are told apart.
        m_pState->dwRun = (m_pState->dwRun + 1) & 0xFFFFFF;
        if (m_pState->dwRun == 0)
            m_pState->dwRun = 1;
        dwRun = m_pState->dwRun;
        m_pState->bStop = false;
        m_pState->nMode = m_nDeliveryMode == HOLLIVAR_DELIVER_POST ? HOLLIVAR_DELIVER_POST : HOLLIVAR_DELIVER_BATCH;
    }
    ResetEvent(m_pState->hStopEvent);
    m_pState->bWorking = true;
    m_pState->worker = std::thread([this, dwRun] { m_pState->Run(dwRun); });
    return 1;
}

int CJxHollivar::StopNetReceive()
{
    {
        std::lock_guard<CSlotLock> lock(m_pState->mutex);
        m_pState->bStop = true;
    }
    m_pState->freed.notify_all();
    SetEvent(m_pState->hStopEvent);
    m_pState->link.Shutdown();
    if (m_pState->worker.joinable())
        m_pState->worker.join();
    m_nConnectState = 0;
    std::lock_guard<CSlotLock> lock(m_pState->mutex);
    for (int nSlot : m_pState->held)
        m_pState->Release(nSlot);
    for (int nSlot : m_pState->ready)
        m_pState->Release(nSlot);
    m_pState->held.clear();
    m_pState->ready.clear();
    m_pState->bDoorbell = false;
    return 1;
}

int CJxHollivar::FreeReceive()
{
    StopNetReceive();
    HWND hWnd;
    {
        std::lock_guard<CSlotLock> lock(m_pState->mutex);
        m_pState->ResetSlots();
        m_pState->nPause = 0;
        hWnd = m_pState->hWnd;
        m_pState->hWnd = NULL;
        // Events of the finished run no longer count.
        m_pState->dwRun = (m_pState->dwRun + 1) & 0xFFFFFF;
    }
    if (hWnd != NULL && IsWindow(hWnd) && GetWindowThreadProcessId(hWnd, nullptr) == GetCurrentThreadId())
    {
        MSG msg;
        while (PeekMessage(&msg, hWnd, WM_RECV_DATA, WM_RECV_SOCKET, PM_REMOVE))
        {
        }
    }
    return 1;
}

int CJxHollivar::PauseNetReceive()
{
    std::lock_guard<CSlotLock> lock(m_pState->mutex);
    m_pState->nPause++;
    return 1;
}

int CJxHollivar::ResumeNetReceive()
{
    std::lock_guard<CSlotLock> lock(m_pState->mutex);
    if (m_pState->nPause > 0)
        m_pState->nPause--;
    if (m_pState->nPause == 0)
    {
        while (!m_pState->held.empty())
        {
            const int nSlot = m_pState->held.front();
            m_pState->held.pop_front();
            m_pState->Announce(nSlot);
        }
    }
    return 1;
}

long CJxHollivar::NetRecvData(unsigned int wParam, long lParam)
{
    const int nEvent = static_cast<int>(wParam & 0xFF);
    const DWORD dwRun = wParam >> 8;
    HWND hWnd;
    {
        std::lock_guard<CSlotLock> lock(m_pState->mutex);
        if (dwRun != m_pState->dwRun || m_pState->hWnd == NULL)
            return 0;
        hWnd = m_pState->hWnd;
        if (nEvent == HOLLIVAR_EVENT_DATA)
            m_pState->bDoorbell = false;
    }
    if (nEvent == HOLLIVAR_EVENT_DATA)
    {
        DeliverWaiting(hWnd);
        return 1;
    }
    if (nEvent < HOLLIVAR_EVENT_CONNECTED || nEvent > HOLLIVAR_EVENT_CONNECT_FAILED)
        return 0;
    m_nLastEvent = nEvent;
    m_nLastDetail = static_cast<int>(lParam);
    return 1;
}

// Hands the waiting packets to the window one by one, on the window's thread; a
// packet is done with once its message returns.
void CJxHollivar::DeliverWaiting(HWND hWnd)
{
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const LONGLONG llBudget = frequency.QuadPart * HOLLIVAR_BATCH_MS / 1000;
    for (int nCount = 1;; nCount++)
    {
        int nSlot;
        WPARAM wData;
        {
            std::lock_guard<CSlotLock> lock(m_pState->mutex);
            if (m_pState->ready.empty() || m_pState->hWnd != hWnd)
                break;
            nSlot = m_pState->ready.front();
            m_pState->ready.pop_front();
            CHollivarSlot& slot = m_pState->slots[nSlot];
            slot.state = CHollivarSlot::Posted;
            wData = static_cast<WPARAM>(slot.pBuffer[0]) | (static_cast<WPARAM>(nSlot) << 16);
        }
        SendMessage(hWnd, WM_RECV_DATA, wData, 0);
        {
            std::lock_guard<CSlotLock> lock(m_pState->mutex);
            const CHollivarSlot::State state = m_pState->slots[nSlot].state;
            if (state == CHollivarSlot::Posted || state == CHollivarSlot::Fetched)
                m_pState->Release(nSlot);
        }
        // Input and painting get their turn between long runs.
        if ((nCount & 15) == 0)
        {
            QueryPerformanceCounter(&now);
            if (now.QuadPart - start.QuadPart > llBudget)
            {
                std::lock_guard<CSlotLock> lock(m_pState->mutex);
                if (!m_pState->ready.empty() && m_pState->hWnd == hWnd)
                    m_pState->RingDoorbell();
                break;
            }
        }
    }
    std::lock_guard<CSlotLock> lock(m_pState->mutex);
    if (m_pState->bWorkerWaiting)
        m_pState->freed.notify_one();
}

char* CJxHollivar::GetData(unsigned char bySlot)
{
    std::lock_guard<CSlotLock> lock(m_pState->mutex);
    // Posting one by one: the packet handed out before is done with once the next
    // one is asked for. (Batches end a packet's life when its message returns.)
    const int nLast = m_pState->nLastFetched;
    if (m_pState->nMode == HOLLIVAR_DELIVER_POST && nLast >= 0 && nLast != bySlot &&
        m_pState->slots[nLast].state == CHollivarSlot::Fetched)
        m_pState->Release(nLast);
    CHollivarSlot& slot = m_pState->slots[bySlot];
    if (slot.state == CHollivarSlot::Posted)
    {
        slot.state = CHollivarSlot::Fetched;
        m_pState->nLastFetched = bySlot;
    }
    if (slot.state != CHollivarSlot::Fetched)
        return nullptr;
    return reinterpret_cast<char*>(slot.pBuffer);
}

void CJxHollivar::GetVersion(char* pszBuffer)
{
    if (pszBuffer != nullptr)
        strcpy(pszBuffer, "3.1");
}

BOOL CJxHollivar::IsValidReceiver(const CJxHollivar* p)
{
    if (p == nullptr)
        return FALSE;
    std::lock_guard<std::mutex> lock(g_liveMutex);
    return g_live.count(p) != 0 ? TRUE : FALSE;
}
