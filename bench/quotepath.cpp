// The path a pushed quote takes through the terminal, timed as a trader meets
// it: the information simulator pushes over the real link, the receive library
// hands each packet to the main frame, the frame walks it into the price
// manager, the index ticker and the page, and a quote list pane of 150 goods x
// 40 columns paints the changed cells into its window. A hook on the pane's
// grid stamps when the row of each pushed goods is painted.
//
// The offered load is fixed: each run's schedule (every push with its
// wall-clock time) goes to the simulator before the run starts, and the
// simulator sends each push at its time from a timer of its own, never waiting
// for the client. A push's latency runs from its due time to its row painted,
// and the figures (median, p99, worst) cover every push of the run: 2,000
// pushes a second for 10 s (goals: median under 1 ms, p99 under 5 ms, worst
// under 50 ms), a light 200 a second beside it, and market-open bursts (every
// goods of the page within 100 ms, each second for 10 s; a burst absorbed,
// its last push painted, within 200 ms). Each is split into the simulator's
// own lateness, the link (due time to the packet at the frame's window) and the
// frame to the paint. Then the frame's time per record over the decoder alone
// on the same bodies, and where the frame's time goes (the same walk with a
// stopwatch per step). Last, the frame's cost per pushed record on a page a
// user has open (a 40-row quote list beside a day K-line of its first goods)
// against the floor of that work in the same run, plain code and plain GDI
// (goal: at most 1.5 times).
#include "BenchResult.h"
#include "AppMode.h"
#include "BenchClock.h"
#include "BenchSimControl.h"
#include "BenchTerminal.h"
#include "Coordinator.h"
#include "CreateContext.h"
#include "DataManagers.h"
#include "Dravenko.h"
#include "EmptyPane.h"
#include "ExchangeManager.h"
#include "FormatHelpers.h"
#include "GlobalObjects.h"
#include "GoodsManager.h"
#include "GoodsGroupItem.h"
#include "GoodsPriceManager.h"
#include "GraphPane.h"
#include "HistoryBenchSupport.h"
#include "PaneOperations.h"
#include "GraphDataMgr.h"
#include "GroupManager.h"
#include "JxHollivar.h"
#include "LinkFrame.h"
#include "MessagePump.h"
#include "ModalAnswerer.h"
#include "Page.h"
#include "QuotePane.h"
#include "QuovexApp.h"
#include "QuovexDoc.h"
#include "ReceiveDispatch.h"
#include "ResourceHandle.h"
#include "SimLaunch.h"
#include "StockBar.h"
#include "TitleGroupItem.h"
#include "TitleManager.h"
#include "UserDirScope.h"

#include <stdio.h>
#include <time.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
const int GOODS = 150;
const int COLUMNS = 40;
const int FIRST_GOODS = 7; // the simulator's indices come first; stocks after them
const char BENCH_GROUP[] = "测速抬头";
const int KLINE_GRAPH_TYPE = 110; // the graph type of a K-line chart

int ReadOnline()
{
    return APPMODE_ONLINE;
}

void AppendHex(std::string& out, const BYTE* p, size_t n)
{
    static const char DIGITS[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i)
    {
        out += DIGITS[p[i] >> 4];
        out += DIGITS[p[i] & 15];
    }
}

int Fail(const char* pszWhat)
{
    bench::Error("%s\n", pszWhat);
    return 1;
}

// Seconds since 1970 from the wall clock, as the simulator (a program of the
// same machine) stamps its pushes.
double WallNow()
{
    typedef VOID(WINAPI * PreciseTime)(LPFILETIME);
    static const PreciseTime pfnPrecise =
        (PreciseTime)(void*)::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "GetSystemTimePreciseAsFileTime");
    FILETIME ft;
    if (pfnPrecise != NULL)
        pfnPrecise(&ft);
    else
        ::GetSystemTimeAsFileTime(&ft);
    const ULONGLONG n = (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return double(n - 116444736000000000ULL) / 1e7;
}

double Percentile(std::vector<double> values, double fShare)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[size_t(fShare * double(values.size() - 1))];
}

// A cell's text that is a plain number ("-1234.56"): its digits as one
// integer and the count of decimals; nDecimals stays -1 for any other text.
void ParsePlainNumber(const CString& strText, long long& nValue, int& nDecimals)
{
    const char* p = strText;
    const bool bNegative = *p == '-';
    if (bNegative)
        ++p;
    long long n = 0;
    int nDigits = 0, nAfter = -1;
    for (; *p != '\0'; ++p)
    {
        if (*p == '.' && nAfter < 0)
            nAfter = 0;
        else if (*p >= '0' && *p <= '9' && nDigits < 17)
        {
            n = n * 10 + (*p - '0');
            nDigits++;
            if (nAfter >= 0)
                nAfter++;
        }
        else
            return;
    }
    if (nDigits == 0)
        return;
    nValue = bNegative ? -n : n;
    nDecimals = nAfter < 0 ? 0 : nAfter;
}

// The text of a scaled integer with its decimals, as the least a cell's text
// costs to make: its length.
int FormatPlainNumber(long long nValue, int nDecimals, char* pszOut)
{
    char szDigits[24];
    int n = 0;
    unsigned long long u = nValue < 0 ? 0ULL - (unsigned long long)nValue : (unsigned long long)nValue;
    do
    {
        szDigits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u != 0 || n <= nDecimals);
    int nLength = 0;
    if (nValue < 0)
        pszOut[nLength++] = '-';
    while (n > 0)
    {
        if (n == nDecimals)
            pszOut[nLength++] = '.';
        pszOut[nLength++] = szDigits[--n];
    }
    pszOut[nLength] = '\0';
    return nLength;
}

// One push: the goods, the packet it carries, when it was due to leave the
// simulator (wall clock) and when its packet reached the frame and its row
// was painted.
struct Push
{
    WORD wGoodsId = 0;
    int nPacket = 0;
    double fDueWall = 0;      // wall clock: its time in the schedule
    double fSimLate = -1;     // seconds it left the simulator after its time (-1: not known)
    double fPaintedWall = 0;  // wall clock: its row painted
    double fDoorbellWall = 0; // wall clock: the receive library's notice of its run began at the frame
    double fReceivedWall = 0; // wall clock: its packet reached the frame's window
};

// The frame with a stopwatch around its WM_RECV_DATA, and the probe that
// matches each handled packet to its push and its painted row.
class CBenchFrame : public CCoordinator
{
public:
    bool m_bCapture = false;                  // keep the packets (the warm-up)
    std::vector<std::vector<BYTE>> m_packets; // whole packets, header and body
    std::vector<Push>* m_pPushes = nullptr;   // the run's pushes, in sending order
    size_t m_nNext = 0;                       // the push the next packet carries
    size_t m_nPainted = 0;                    // pushes of the run whose row was painted
    long m_nMismatched = 0;
    std::vector<int> m_rowOfGoods;            // goods id -> row of the pane
    std::vector<std::vector<int>> m_pending;  // row -> pushes handled, not yet painted
    LONGLONG m_nTicks = 0;
    long long m_nRecords = 0;
    double m_fDoorbellWall = 0;

    afx_msg LRESULT OnTimedRecvData(WPARAM wParam, LPARAM lParam)
    {
        const BYTE* p = CJxHollivar::IsValidReceiver(GpHollivar)
                            ? reinterpret_cast<const BYTE*>(GpHollivar->GetData(BYTE(wParam >> 16)))
                            : NULL;
        if (p != NULL && p[0] == PACKET_CLASS_QUOTES)
        {
            const DWORD dwBody = DWORD(p[4]) | (DWORD(p[5]) << 8) | (DWORD(p[6]) << 16) | (DWORD(p[7]) << 24);
            const BYTE* pBody = p + PACKET_HEADER_SIZE;
            const WORD wGoodsId = WORD(pBody[3] | (pBody[4] << 8));
            if (m_bCapture)
                m_packets.emplace_back(p, p + PACKET_HEADER_SIZE + dwBody);
            if (m_pPushes != nullptr && m_nNext < m_pPushes->size())
            {
                const size_t nPush = m_nNext++;
                (*m_pPushes)[nPush].fReceivedWall = WallNow();
                (*m_pPushes)[nPush].fDoorbellWall = m_fDoorbellWall;
                if ((*m_pPushes)[nPush].wGoodsId != wGoodsId)
                    m_nMismatched++;
                const int nRow = wGoodsId < m_rowOfGoods.size() ? m_rowOfGoods[wGoodsId] : 0;
                if (nRow > 0)
                    m_pending[size_t(nRow)].push_back(int(nPush));
            }
        }
        LARGE_INTEGER t0, t1;
        QueryPerformanceCounter(&t0);
        LRESULT lResult = OnRecvData(wParam, lParam);
        QueryPerformanceCounter(&t1);
        m_nTicks += t1.QuadPart - t0.QuadPart;
        return lResult;
    }

    // The receive library's notice that packets wait: when the frame began on
    // it, and for the longest notices how many packets they handed over and
    // how their time went (the packets' walks, the rest: the paint at the end
    // and the library's own steps).
    struct LongNotice
    {
        double fWall = 0;
        double fSeconds = 0;
        double fWalkSeconds = 0;
        double fPaintSeconds = 0;
        long nPackets = 0;
    };
    std::vector<LongNotice> m_longNotices;
    afx_msg LRESULT OnStampedRecvSocket(WPARAM wParam, LPARAM lParam)
    {
        m_fDoorbellWall = WallNow();
        const LONGLONG nTicksBefore = m_nTicks;
        const size_t nBefore = m_nNext;
        LARGE_INTEGER t0, t1, t2, frequency;
        // The frame paints at the end of the outermost packet scope: one
        // around its own times the paint apart.
        GetPage()->NotifyQuotePacket(FALSE);
        QueryPerformanceCounter(&t0);
        const LRESULT lResult = OnRecvSocket(wParam, lParam);
        QueryPerformanceCounter(&t1);
        GetPage()->NotifyQuotePacket(TRUE);
        QueryPerformanceCounter(&t2);
        QueryPerformanceFrequency(&frequency);
        const double fFrequency = double(frequency.QuadPart);
        const double fSeconds = double(t2.QuadPart - t0.QuadPart) / fFrequency;
        if (fSeconds >= 0.002)
            m_longNotices.push_back(LongNotice{m_fDoorbellWall, fSeconds,
                                               double(m_nTicks - nTicksBefore) / fFrequency,
                                               double(t2.QuadPart - t1.QuadPart) / fFrequency,
                                               long(m_nNext - nBefore)});
        return lResult;
    }

    long m_nCellsDrawn = 0, m_nCellsKept = 0; // cells drawn, and left as shown, in a run
    CGridCtrl* m_pGrid = nullptr;
    static void OnCellDrawn(void* pContext, int nRow, int)
    {
        CBenchFrame* pFrame = static_cast<CBenchFrame*>(pContext);
        if (pFrame->m_pGrid != nullptr && pFrame->m_pGrid->IsReportingKeptCell())
            pFrame->m_nCellsKept++;
        else
            pFrame->m_nCellsDrawn++;
        if (nRow <= 0 || size_t(nRow) >= pFrame->m_pending.size() || pFrame->m_pending[size_t(nRow)].empty())
            return;
        const double fWall = WallNow();
        for (int nPush : pFrame->m_pending[size_t(nRow)])
        {
            pFrame->m_nPainted++;
            (*pFrame->m_pPushes)[size_t(nPush)].fPaintedWall = fWall;
        }
        pFrame->m_pending[size_t(nRow)].clear();
    }
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CBenchFrame, CCoordinator)
    ON_MESSAGE(WM_RECV_DATA, OnTimedRecvData)
    ON_MESSAGE(WM_RECV_SOCKET, OnStampedRecvSocket)
END_MESSAGE_MAP()
// clang-format on

// The floor of the link: a second push session of the same user on a bare
// socket, read by a thread of its own with blocking receives and nothing else
// to do; it stamps when each quote packet reached the process. The simulator
// sends every push to both sessions, this one second.
class CBareReceiver
{
public:
    CBareReceiver() { ::InitializeCriticalSection(&m_lock); }
    ~CBareReceiver()
    {
        Stop();
        ::DeleteCriticalSection(&m_lock);
    }

    // Logged in on the push port: false when not within 5 s.
    bool Start(int nPort)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (m_socket == INVALID_SOCKET)
            return false;
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(u_short(nPort + 1));
        const DWORD dwTimeout = 5000;
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&dwTimeout), sizeof(dwTimeout));
        if (::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            return false;
        BYTE hello[LINK_HEADER_SIZE + 4 + 180] = {};
        LinkWriteHeader(hello, LINK_FRAME_HELLO, 0, 0, 4 + 180);
        hello[LINK_HEADER_SIZE] = LINK_CHANNEL_PUSH;
        hello[LINK_HEADER_SIZE + 1] = LINK_VERSION;
        char block[180];
        bench::FillPushLoginBlock(block);
        memcpy(hello + LINK_HEADER_SIZE + 4, block, sizeof(block));
        if (::send(m_socket, reinterpret_cast<const char*>(hello), int(sizeof(hello)), 0) != int(sizeof(hello)))
            return false;
        // WELCOME, accepted.
        BYTE welcome[LINK_HEADER_SIZE];
        int nHave = 0;
        while (nHave < int(sizeof(welcome)))
        {
            const int n = ::recv(m_socket, reinterpret_cast<char*>(welcome) + nHave, int(sizeof(welcome)) - nHave, 0);
            if (n <= 0)
                return false;
            nHave += n;
        }
        const DWORD dwLength = DWORD(welcome[8]) | (DWORD(welcome[9]) << 8) | (DWORD(welcome[10]) << 16) |
                               (DWORD(welcome[11]) << 24);
        if (welcome[2] != LINK_FRAME_WELCOME || welcome[3] != LINK_WELCOME_ACCEPTED || dwLength != 0)
            return false;
        const DWORD dwForever = 0;
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&dwForever), sizeof(dwForever));
        m_hThread = ::CreateThread(NULL, 0, &CBareReceiver::ThreadMain, this, 0, NULL);
        return m_hThread != NULL;
    }

    void Stop()
    {
        if (m_socket != INVALID_SOCKET)
        {
            ::shutdown(m_socket, SD_BOTH);
            ::closesocket(m_socket);
            m_socket = INVALID_SOCKET;
        }
        if (m_hThread != NULL)
        {
            ::WaitForSingleObject(m_hThread, 5000);
            ::CloseHandle(m_hThread);
            m_hThread = NULL;
        }
    }

    // The stamps of the quote packets received since the last call (waiting
    // up to 5 s for nExpected of them).
    std::vector<double> Take(size_t nExpected)
    {
        const double fEnd = bench::Now() + 5.0;
        std::vector<double> stamps;
        for (;;)
        {
            ::EnterCriticalSection(&m_lock);
            const size_t nCount = m_stamps.size();
            if (nCount >= nExpected || bench::Now() > fEnd)
            {
                stamps.swap(m_stamps);
                ::LeaveCriticalSection(&m_lock);
                return stamps;
            }
            ::LeaveCriticalSection(&m_lock);
            ::Sleep(1);
        }
    }

private:
    static DWORD WINAPI ThreadMain(void* pParam)
    {
        static_cast<CBareReceiver*>(pParam)->Receive();
        return 0;
    }

    void Receive()
    {
        std::vector<BYTE> buffer;
        std::vector<BYTE> chunk(1 << 16);
        for (;;)
        {
            const int n = ::recv(m_socket, reinterpret_cast<char*>(chunk.data()), int(chunk.size()), 0);
            if (n <= 0)
                return;
            const double fNow = WallNow();
            buffer.insert(buffer.end(), chunk.begin(), chunk.begin() + n);
            size_t nUsed = 0;
            ::EnterCriticalSection(&m_lock);
            while (buffer.size() - nUsed >= LINK_HEADER_SIZE)
            {
                const BYTE* p = buffer.data() + nUsed;
                const DWORD dwLength = DWORD(p[8]) | (DWORD(p[9]) << 8) | (DWORD(p[10]) << 16) | (DWORD(p[11]) << 24);
                if (buffer.size() - nUsed < LINK_HEADER_SIZE + dwLength)
                    break;
                if (p[2] == LINK_FRAME_PUSH && dwLength > 0 && p[LINK_HEADER_SIZE] == PACKET_CLASS_QUOTES)
                    m_stamps.push_back(fNow);
                nUsed += LINK_HEADER_SIZE + dwLength;
            }
            ::LeaveCriticalSection(&m_lock);
            buffer.erase(buffer.begin(), buffer.begin() + ptrdiff_t(nUsed));
        }
    }

    SOCKET m_socket = INVALID_SOCKET;
    HANDLE m_hThread = NULL;
    CRITICAL_SECTION m_lock;
    std::vector<double> m_stamps;
};

// The schedule handed to the simulator before the run starts: each push as
// the bytes of a whole link frame with its wall-clock time, a command per
// PUSHES_PER_COMMAND pushes. The simulator sends each at its time from its own
// timer whatever the client does, so the offered load is fixed; a push that
// left late anyway is counted from its time all the same.
const size_t PUSHES_PER_COMMAND = 100;

bool UploadSchedule(bench::CSimControl& control, const std::vector<Push>& pushes,
                    const std::vector<std::vector<BYTE>>& packets)
{
    for (size_t nFirst = 0; nFirst < pushes.size(); nFirst += PUSHES_PER_COMMAND)
    {
        std::string strCommand = "push-raw-at bench";
        const size_t nEnd = std::min(pushes.size(), nFirst + PUSHES_PER_COMMAND);
        for (size_t i = nFirst; i < nEnd; ++i)
        {
            const std::vector<BYTE>& packet = packets[size_t(pushes[i].nPacket)];
            BYTE header[LINK_HEADER_SIZE];
            LinkWriteHeader(header, LINK_FRAME_PUSH, 0, 0, DWORD(packet.size()));
            strCommand += " " + std::to_string((unsigned long long)(pushes[i].fDueWall * 1e6 + 0.5)) + " ";
            AppendHex(strCommand, header, sizeof(header));
            AppendHex(strCommand, packet.data(), packet.size());
        }
        if (control.Command(strCommand) != "OK " + std::to_string(nEnd - nFirst))
            return false;
    }
    return true;
}

// How late each scheduled push left the simulator, in the order of their
// times (the order of pushes): false when the simulator does not say for all.
bool ReadSimLateness(bench::CSimControl& control, std::vector<Push>& pushes)
{
    const std::string strAnswer = control.Command("pushed-late");
    if (strAnswer.compare(0, 3, "OK ") != 0)
        return false;
    const char* p = strAnswer.c_str() + 3;
    char* pEnd = NULL;
    const unsigned long nCount = strtoul(p, &pEnd, 10);
    if (pEnd == p || nCount != pushes.size())
        return false;
    for (Push& push : pushes)
    {
        p = pEnd;
        const long long nLate = strtoll(p, &pEnd, 10);
        if (pEnd == p)
            return false;
        push.fSimLate = double(nLate) / 1e6;
    }
    return true;
}

// The benchmark's message loop with a stopwatch: how long each message took
// to handle, by message (a timer by its id), how long asking the queue took
// (under Wine, asking an empty queue is where a window's drawing goes to the
// X server), and the longest stops of the loop with when they began, so that
// whatever holds the loop shows by name.
class CLoopWatch
{
public:
    struct Kind
    {
        UINT nMessage = 0;
        UINT_PTR nTimer = 0; // WM_TIMER: its id
        HWND hWnd = NULL;
        long nCount = 0;
        double fTotal = 0; // seconds
        double fLongest = 0;
    };
    struct Stop
    {
        double fWall = 0; // when it began
        double fSeconds = 0;
        UINT nMessage = 0; // 0: asking the queue
        UINT_PTR nTimer = 0;
    };

    void Reset()
    {
        m_kinds.clear();
        m_stops.clear();
        m_fPeekTotal = m_fPeekLongest = 0;
        m_nPeeks = 0;
    }

    // Dispatches until done() holds or the time is up, as testsupport::PumpUntil does.
    bool PumpUntil(const std::function<bool()>& done, DWORD dwTimeoutMs)
    {
        const ULONGLONG ullEnd = GetTickCount64() + dwTimeoutMs;
        for (;;)
        {
            MSG msg;
            for (;;)
            {
                const double fWall0 = WallNow();
                const double t0 = bench::Now();
                const BOOL bGot = ::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE);
                const double t1 = bench::Now();
                NotePeek(fWall0, t1 - t0);
                if (!bGot)
                    break;
                if (msg.message == WM_QUIT)
                    continue;
                ::TranslateMessage(&msg);
                const double fWall1 = WallNow();
                const double t2 = bench::Now();
                ::DispatchMessageW(&msg);
                const double t3 = bench::Now();
                NoteMessage(fWall1, t3 - t2, msg.message, msg.message == WM_TIMER ? msg.wParam : 0, msg.hwnd);
                if (done())
                    return true;
            }
            if (done())
                return true;
            const ULONGLONG ullNow = GetTickCount64();
            if (ullNow >= ullEnd)
                return done();
            const ULONGLONG ullLeft = ullEnd - ullNow;
            ::MsgWaitForMultipleObjects(0, NULL, FALSE, static_cast<DWORD>(ullLeft < 10 ? ullLeft : 10), QS_ALLINPUT);
        }
    }

    // <prefix>_loop_*: the longest handling of a message and of asking the
    // queue, and the kinds of message that held the loop longest.
    void Report(const std::string& strPrefix) const
    {
        double fLongest = 0;
        for (const Kind& kind : m_kinds)
            fLongest = std::max(fLongest, kind.fLongest);
        bench::Report((strPrefix + "_loop_longest_message_ms").c_str(), fLongest * 1000.0, "ms");
        bench::Report((strPrefix + "_loop_longest_queue_ask_ms").c_str(), m_fPeekLongest * 1000.0, "ms");
        bench::Report((strPrefix + "_loop_queue_ask_mean_us").c_str(),
                      m_nPeeks > 0 ? m_fPeekTotal * 1e6 / double(m_nPeeks) : 0, "us");
        std::vector<Kind> kinds = m_kinds;
        std::sort(kinds.begin(), kinds.end(), [](const Kind& a, const Kind& b) { return a.fLongest > b.fLongest; });
        for (size_t i = 0; i < kinds.size() && i < 6; ++i)
        {
            char szClass[64] = "";
            if (kinds[i].hWnd == NULL || !::GetClassNameA(kinds[i].hWnd, szClass, int(sizeof(szClass))))
                strcpy(szClass, "-");
            printf("note: %s loop: message 0x%04x%s%s to %s: %ld handled, mean %.3f ms, longest %.3f ms\n",
                   strPrefix.c_str(), kinds[i].nMessage, kinds[i].nMessage == WM_TIMER ? " timer " : "",
                   kinds[i].nMessage == WM_TIMER ? std::to_string((unsigned long long)kinds[i].nTimer).c_str() : "",
                   szClass, kinds[i].nCount, kinds[i].fTotal * 1000.0 / double(kinds[i].nCount),
                   kinds[i].fLongest * 1000.0);
        }
        std::vector<Stop> stops = m_stops;
        std::sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.fSeconds > b.fSeconds; });
        for (size_t i = 0; i < stops.size() && i < 6; ++i)
            printf("note: %s loop stop of %.2f ms at %.3f s: %s 0x%04x %llu\n", strPrefix.c_str(),
                   stops[i].fSeconds * 1000.0, stops[i].fWall - m_fOrigin,
                   stops[i].nMessage == 0 ? "asking the queue" : "message", stops[i].nMessage,
                   (unsigned long long)stops[i].nTimer);
    }

    double m_fOrigin = 0; // wall clock that the stops' times are told from

private:
    // Stops of the loop at least this long are kept one by one.
    static constexpr double LONG_STOP = 0.002;

    void NotePeek(double fWall, double fSeconds)
    {
        m_nPeeks++;
        m_fPeekTotal += fSeconds;
        m_fPeekLongest = std::max(m_fPeekLongest, fSeconds);
        if (fSeconds >= LONG_STOP)
            m_stops.push_back(Stop{fWall, fSeconds, 0, 0});
    }
    void NoteMessage(double fWall, double fSeconds, UINT nMessage, UINT_PTR nTimer, HWND hWnd)
    {
        Kind* pKind = nullptr;
        for (Kind& kind : m_kinds)
            if (kind.nMessage == nMessage && kind.nTimer == nTimer && kind.hWnd == hWnd)
                pKind = &kind;
        if (pKind == nullptr)
        {
            m_kinds.push_back(Kind{nMessage, nTimer, hWnd, 0, 0, 0});
            pKind = &m_kinds.back();
        }
        pKind->nCount++;
        pKind->fTotal += fSeconds;
        pKind->fLongest = std::max(pKind->fLongest, fSeconds);
        if (fSeconds >= LONG_STOP)
            m_stops.push_back(Stop{fWall, fSeconds, nMessage, nTimer});
    }

    std::vector<Kind> m_kinds;
    std::vector<Stop> m_stops;
    double m_fPeekTotal = 0, m_fPeekLongest = 0;
    long m_nPeeks = 0;
};

struct RunResult
{
    bool bComplete = false;
    std::vector<double> latencies;    // ms from the due time to the row painted, in the order of times
    std::vector<double> simLate;      // ms the push left the simulator after its due time
    std::vector<double> toBare;       // ms from the due time to the packet at the bare socket's thread
    std::vector<double> toDoorbell;   // ms from the due time to the receive library's notice handled by the frame
    std::vector<double> toFrame;      // ms from the due time to the packet at the frame's window
    std::vector<double> frameToPaint; // ms from the frame's window to the row painted
};

// A run of a fixed schedule: pushes (due times relative to its start, in
// fDueWall) handed to the simulator, then the frame's messages pumped until
// every push is painted.
RunResult Run(CBenchFrame* pFrame, bench::CSimControl& control, CBareReceiver& bare, std::vector<Push>& pushes,
              const std::vector<std::vector<BYTE>>& packets, CLoopWatch& watch)
{
    bare.Take(0);
    RunResult result;
    pFrame->m_pPushes = &pushes;
    pFrame->m_nNext = 0;
    pFrame->m_nPainted = 0;
    pFrame->m_nMismatched = 0;
    for (std::vector<int>& pending : pFrame->m_pending)
        pending.clear();
    // The start leaves time for the upload: a quarter second and 5 ms a command.
    const size_t nCommands = (pushes.size() + PUSHES_PER_COMMAND - 1) / PUSHES_PER_COMMAND;
    const double fStart = WallNow() + 0.25 + 0.005 * double(nCommands);
    for (Push& push : pushes)
        push.fDueWall += fStart;
    if (!UploadSchedule(control, pushes, packets))
    {
        bench::Error("the simulator did not take the schedule\n");
        pFrame->m_pPushes = nullptr;
        return result;
    }
    if (WallNow() > fStart)
        printf("note: the schedule's upload ended %.1f ms after its start\n", (WallNow() - fStart) * 1000.0);
    const double fLength = pushes.empty() ? 0 : pushes.back().fDueWall - fStart;
    const DWORD dwTimeout = DWORD((fLength + 30.0) * 1000.0);
    // Asked after every message: a count, not a walk over the run's pushes.
    watch.Reset();
    watch.m_fOrigin = fStart;
    pFrame->m_longNotices.clear();
    pFrame->m_nCellsDrawn = pFrame->m_nCellsKept = 0;
    result.bComplete = watch.PumpUntil(
        [&] { return pFrame->m_nNext >= pushes.size() && pFrame->m_nPainted >= pushes.size(); }, dwTimeout);
    result.bComplete = result.bComplete && pFrame->m_nMismatched == 0;
    if (!ReadSimLateness(control, pushes))
        bench::Error("the simulator did not say when its pushes left\n");
    const std::vector<double> bareStamps = bare.Take(pushes.size());
    if (bareStamps.size() != pushes.size())
        bench::Error("the bare socket saw %zu of %zu pushes\n", bareStamps.size(), pushes.size());
    else
        for (size_t i = 0; i < pushes.size(); ++i)
            result.toBare.push_back((bareStamps[i] - pushes[i].fDueWall) * 1000.0);
    for (const Push& push : pushes)
    {
        const bool bPainted = push.fPaintedWall > 0;
        result.latencies.push_back(bPainted ? (push.fPaintedWall - push.fDueWall) * 1000.0 : 1e9);
        if (push.fSimLate >= 0)
            result.simLate.push_back(push.fSimLate * 1000.0);
        if (bPainted && push.fReceivedWall > 0)
        {
            result.toDoorbell.push_back((push.fDoorbellWall - push.fDueWall) * 1000.0);
            result.toFrame.push_back((push.fReceivedWall - push.fDueWall) * 1000.0);
            result.frameToPaint.push_back((push.fPaintedWall - push.fReceivedWall) * 1000.0);
        }
    }
    printf("note: %ld cells drawn, %ld written again with what they showed and left as they were\n",
           pFrame->m_nCellsDrawn, pFrame->m_nCellsKept);
    std::sort(pFrame->m_longNotices.begin(), pFrame->m_longNotices.end(),
              [](const CBenchFrame::LongNotice& a, const CBenchFrame::LongNotice& b) { return a.fSeconds > b.fSeconds; });
    for (size_t i = 0; i < pFrame->m_longNotices.size() && i < 6; ++i)
    {
        const CBenchFrame::LongNotice& notice = pFrame->m_longNotices[i];
        printf("note: a notice of %ld packets took %.2f ms at %.3f s, their walks %.2f ms, the paint %.2f ms\n",
               notice.nPackets, notice.fSeconds * 1000.0, notice.fWall - fStart, notice.fWalkSeconds * 1000.0,
               notice.fPaintSeconds * 1000.0);
    }
    pFrame->m_pPushes = nullptr;
    return result;
}

// Median, p99 and worst of one part of a run: <prefix>_{median,p99,worst}<part>_ms.
void ReportSpread(const std::string& strPrefix, const std::string& strPart, const std::vector<double>& values)
{
    bench::Report((strPrefix + "_median" + strPart + "_ms").c_str(), Percentile(values, 0.5), "ms");
    bench::Report((strPrefix + "_p99" + strPart + "_ms").c_str(), Percentile(values, 0.99), "ms");
    bench::Report((strPrefix + "_worst" + strPart + "_ms").c_str(),
                  values.empty() ? 0 : *std::max_element(values.begin(), values.end()), "ms");
}

// The packets captured for a goods, handed out in turn.
struct PacketPool
{
    std::vector<std::vector<int>> byGoods; // goods id -> packet indexes
    std::vector<size_t> next;
    int Take(WORD wGoodsId)
    {
        std::vector<int>& list = byGoods[wGoodsId];
        return list[next[wGoodsId]++ % list.size()];
    }
};

// The frame's walk with only the first nSteps of its steps per record (1: the
// decoder; 2: and the merge into the history cache; 3: and the index ticker;
// 4: and the page), so that each step's cost is a difference of two walks.
class CStepSink : public CQuoteWalkSink
{
public:
    CStepSink(CCoordinator* pFrame, int nSteps, CPage* pPage = NULL)
        : m_pFrame(pFrame), m_pPage(pPage != NULL ? pPage : pFrame->GetPage()), m_nSteps(nSteps)
    {
    }

    void InvalidateGoods(WORD wGoodsId, int nPeriod) override
    {
        if (GpGraphDataMgr != NULL)
            GpGraphDataMgr->InvalidateGoods(wGoodsId, nPeriod);
    }
    CGoodsPriceExItem* ReceiveQuoteRecord(BYTE byClass, BYTE byType, WORD wGoodsId, const BYTE* pBody, int nLength,
                                          int* pnSize, CGoodsPriceExItem** ppKnown) override
    {
        return GpGoodsPriceManager->ReceiveQuoteRecord(byClass, byType, wGoodsId, pBody, nLength, pnSize, ppKnown);
    }
    void MergeRealTimeData(int nClass, int nType, WORD wGoodsId, int nPeriod) override
    {
        if (m_nSteps >= 2 && GpGraphDataMgr != NULL)
            GpGraphDataMgr->MergeRealTimeData(nClass, nType, wGoodsId, nPeriod);
    }
    void SetStockBarQuote(int nType, CGoodsPriceExItem* pItem, int nFlag, BYTE byExchange) override
    {
        if (m_nSteps >= 3)
            m_pFrame->GetStockBar()->SetQuote(nType, pItem, nFlag, byExchange);
    }
    int PageReceive(BYTE byClass, BYTE byType, void* pRecord) override
    {
        return m_nSteps >= 4 ? m_pPage->ReceiveData(byClass, byType, pRecord) : 0;
    }
    // With every step the frame's own question; fewer steps time each call.
    BOOL WantsRecordsOf(WORD wGoodsId) override
    {
        return m_nSteps < 4 || m_pFrame->WantsQuoteRecordsOf(wGoodsId, *m_pPage);
    }

private:
    CCoordinator* m_pFrame;
    CPage* m_pPage;
    int m_nSteps;
};
// The list shows the first nRows goods of the bench (their ids in arIds),
// from its top row.
void ShowFirstGoods(CQuotePane* pPane, int nRows, CWordArray& arIds)
{
    arIds.RemoveAll();
    for (int i = 0; i < nRows; i++)
        arIds.Add(WORD(FIRST_GOODS + i));
    pPane->m_pItems->SetGoodsList(arIds);
    pPane->m_nRows = nRows;
    pPane->m_grid.SetRowCount(nRows + 1);
    pPane->ApplyRowHeight(-1, nRows);
    pPane->m_nTopRow = 1;
}

} // namespace

int main()
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    CModalRecorder boxes;
    CModalAnswerScope boxScope(&boxes);
    testsupport::UserDirScope user(L"QuotePathBench", {L"Data\\System", L"Data\\News\\content", L"Data\\SysPage"});
    if (!user.IsValid())
        return Fail("no temporary folder");
    std::string strError;
    bench::CSimControl control;
    const int nPort = bench::StartInfoSim(user, 60, control, strError);
    if (nPort == 0)
        return Fail(strError.c_str());

    // The model from the simulator's master tables and prices.
    CQuovexApp app;
    free(const_cast<LPTSTR>(app.m_pszProfileName));
    app.m_pszProfileName = _strdup((user.Path() + "\\App.ini").c_str());
    Gf_SetAppModeReader(&ReadOnline);
    Gf_CreateDataManagers();
    std::vector<BYTE> goodsBytes = bench::FromHex(control.Command("table goods").substr(3));
    const size_t nGoods = goodsBytes.size() / sizeof(CGoodsMainInfo);
    if (nGoods < size_t(FIRST_GOODS + GOODS))
        return Fail("too few goods in the simulator");
    std::vector<CGoodsMainInfo> goods(nGoods);
    memcpy(goods.data(), goodsBytes.data(), nGoods * sizeof(CGoodsMainInfo));
    GpGoodsManager->SetAllGoods(goods.data(), WORD(nGoods));
    std::vector<BYTE> exchangeBytes = bench::FromHex(control.Command("table exchanges").substr(3));
    for (size_t i = 0; i + sizeof(CExchangeItem) <= exchangeBytes.size(); i += sizeof(CExchangeItem))
    {
        CExchangeItem item;
        memcpy(&item, &exchangeBytes[i], sizeof(item));
        char szName[sizeof(item.m_szName) + 1] = {};
        memcpy(szName, item.m_szName, sizeof(item.m_szName));
        GpExchangeManager->AddExchange(item.m_byCode, szName, item.m_byFutures);
        GpExchangeManager->SetExchangeKind(item.m_byCode, item.m_byKind);
        GpExchangeManager->SetTradeTime(item.m_byCode, item.m_wOpen1, item.m_wClose1, item.m_wOpen2, item.m_wClose2);
    }
    std::vector<BYTE> titleBytes = bench::FromHex(control.Command("table titles").substr(3));
    if (titleBytes.size() < sizeof(CTitleItem) * COLUMNS)
        return Fail("too few titles in the simulator");
    GpTitleManager->SetTitles(reinterpret_cast<const CTitleItem*>(titleBytes.data()),
                              int(titleBytes.size() / sizeof(CTitleItem)));
    {
        // The first price reply: every goods with the simulator's price record.
        std::vector<char> reply(10, 0);
        reply[0] = 'e';
        reply[1] = 2;
        for (size_t i = 0; i < nGoods; ++i)
        {
            std::vector<BYTE> quote = bench::FromHex(control.Command("quote " + std::to_string(goods[i].m_wGoodsId)).substr(3));
            if (quote.size() != sizeof(CGoodsPriceItem))
                return Fail("no price record");
            reply.insert(reply.end(), quote.begin(), quote.end());
        }
        const DWORD dwLength = DWORD(reply.size());
        memcpy(&reply[4], &dwLength, 4);
        GpGoodsPriceManager->ProcessPriceReply(reply.data(), (unsigned long)reply.size());
    }
    CTitleGroupItem* pGroup = new CTitleGroupItem;
    pGroup->m_strName = BENCH_GROUP;
    const int nTitles = int(titleBytes.size() / sizeof(CTitleItem));
    for (int t = 0, nAdded = 0; t < nTitles && nAdded < COLUMNS; t++)
    {
        const CTitleItem* pTitle = reinterpret_cast<const CTitleItem*>(titleBytes.data()) + t;
        // The goods' code and name are the row heads.
        if (pTitle->m_byTitleId <= 2)
            continue;
        pGroup->m_aIds.Add(WORD(pTitle->m_byTitleId));
        nAdded++;
    }
    GpTitleGroups->AddGroup(pGroup);

    // The frame with the language library's resources, the quote pane in its page.
    HMODULE hLanguage = bench::LoadLanguageLibrary();
    if (hLanguage == NULL)
        return Fail("no language library");
    CQuovexDoc* pDoc = new CQuovexDoc;
    CBenchFrame* pFrame = new CBenchFrame;
    if (!bench::MakeMainFrame(pFrame, pDoc))
        return Fail("the frame was not made");
    app.m_pMainWnd = pFrame;
    // Room for every cell: 40 columns of 48 pixels, 151 rows of 15, with the bars.
    const int cx = COLUMNS * 48 + 80, cy = (GOODS + 1) * 15 + 200;
    // A popup without a sizing border may be larger than the screen.
    pFrame->ModifyStyle(WS_OVERLAPPEDWINDOW, WS_POPUP);
    pFrame->SetWindowPos(NULL, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    CQuotePane* pPane = new CQuotePane;
    CPane* pOld = pFrame->GetActivePane();
    if (pOld == NULL || !pFrame->GetPage()->ReplacePane(pOld, pPane, pOld->GetStyle()))
        return Fail("no quote pane in the page");
    pPane->SetTitleGroup(BENCH_GROUP, TRUE);
    for (int c = 1; c <= COLUMNS; c++)
        pPane->m_grid.SetColWidth(c, 48);
    CWordArray arIds;
    ShowFirstGoods(pPane, GOODS, arIds);
    pPane->CountVisibleRows();
    pPane->BuildVisibleEntries();
    pPane->RefreshQuotes();
    pPane->m_grid.UpdateWindow();
    if (pPane->m_nVisibleRows != GOODS)
        printf("note: %d of %d rows visible\n", pPane->m_nVisibleRows, GOODS);
    const int nShownColumns = pPane->m_grid.GetColumnCount() - 1;
    if (nShownColumns != COLUMNS)
        printf("note: %d of %d columns shown\n", nShownColumns, COLUMNS);
    pFrame->m_rowOfGoods.assign(65536, 0);
    for (int i = 0; i < GOODS; i++)
        pFrame->m_rowOfGoods[size_t(FIRST_GOODS + i)] = i + 1;
    pFrame->m_pending.resize(GOODS + 1);
    pFrame->m_pGrid = &pPane->m_grid;
    pPane->m_grid.SetCellDrawnHook(&CBenchFrame::OnCellDrawn, pFrame);

    // The push link to the frame.
    if (!bench::ConnectPushLink(pFrame, nPort))
        return Fail("no push link");

    // Warm-up: the simulator's own moving prices, 20 packets of each goods,
    // kept to be pushed again in the timed runs.
    const int WARM_PER_GOODS = 20;
    pFrame->m_bCapture = true;
    for (int i = 0; i < GOODS; ++i)
        control.Command("push-goods bench " + std::to_string(FIRST_GOODS + i) + " " + std::to_string(WARM_PER_GOODS));
    if (!testsupport::PumpUntil([&] { return pFrame->m_packets.size() >= size_t(GOODS * WARM_PER_GOODS); }, 60000))
        return Fail("not every warm-up packet arrived");
    pFrame->m_bCapture = false;
    PacketPool pool;
    pool.byGoods.resize(65536);
    pool.next.assign(65536, 0);
    for (size_t i = 0; i < pFrame->m_packets.size(); ++i)
    {
        const BYTE* pBody = pFrame->m_packets[i].data() + PACKET_HEADER_SIZE;
        pool.byGoods[WORD(pBody[3] | (pBody[4] << 8))].push_back(int(i));
    }
    int nGoodsTurn = 0;
    auto addPush = [&](std::vector<Push>& pushes, double fAt)
    {
        Push push;
        push.wGoodsId = WORD(FIRST_GOODS + (nGoodsTurn++ % GOODS));
        push.nPacket = pool.Take(push.wGoodsId);
        push.fDueWall = fAt;
        pushes.push_back(push);
    };
    // Where a run's time goes: the simulator's own lateness, the link (the
    // simulator's socket, the receive thread, the packet announced to the
    // frame's window and waiting in its queue), then the frame's walk and the paint.
    auto reportParts = [](const std::string& strPrefix, const RunResult& result)
    {
        ReportSpread(strPrefix, "", result.latencies);
        ReportSpread(strPrefix, "_sim_late", result.simLate);
        ReportSpread(strPrefix, "_bare_socket", result.toBare);
        ReportSpread(strPrefix, "_to_notice", result.toDoorbell);
        ReportSpread(strPrefix, "_link", result.toFrame);
        ReportSpread(strPrefix, "_frame_to_paint", result.frameToPaint);
    };

    CBareReceiver bare;
    if (!bare.Start(nPort))
        return Fail("no bare push session");

    // The wall clock's step: the latencies from the due times are no finer than that.
    {
        double fStep = 1e9;
        for (int n = 0; n < 20; ++n)
        {
            const double t0 = WallNow();
            double t1 = WallNow();
            while (t1 == t0)
                t1 = WallNow();
            fStep = std::min(fStep, t1 - t0);
        }
        bench::Report("quotepath_wall_clock_step_us", fStep * 1e6, "us");
    }

    CLoopWatch watch;
    // 1. A light rate for comparison: 200 pushes a second for 3 s.
    {
        std::vector<Push> pushes;
        for (int n = 0; n < 600; ++n)
            addPush(pushes, n / 200.0);
        RunResult result = Run(pFrame, control, bare, pushes, pFrame->m_packets, watch);
        if (!result.bComplete)
            bench::Error("the light run did not see every push painted\n");
        reportParts("quotepath_light", result);
        watch.Report("quotepath_light");
    }

    double fDecoderNsPerRecord = 0; // the decoder alone, from the 2,000/s run's packets
    // 2. A fixed offered load of 2,000 pushes a second for 10 s, one every
    // 0.5 ms; every push counted from its due time, over the whole run.
    {
        pFrame->m_nTicks = 0;
        std::vector<Push> pushes;
        for (int n = 0; n < 20000; ++n)
            addPush(pushes, n * 0.0005);
        RunResult result = Run(pFrame, control, bare, pushes, pFrame->m_packets, watch);
        if (!result.bComplete)
            bench::Error("the 2,000/s run did not see every push painted\n");
        reportParts("quotepath", result);
        watch.Report("quotepath");
        printf("note: the list holds %d flashes waiting for their colours to go back\n",
               int(pPane->m_lstFlashes.GetCount()));
        bench::Goal("quotepath_median", Percentile(result.latencies, 0.5), bench::GOAL_BELOW, 1, "ms");
        bench::Goal("quotepath_p99", Percentile(result.latencies, 0.99), bench::GOAL_BELOW, 5, "ms");
        bench::Goal("quotepath_worst", Percentile(result.latencies, 1.0), bench::GOAL_BELOW, 50, "ms");

        // The frame's time per record in that run over the decoder alone on the same packets.
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        const double fFrame = double(pFrame->m_nTicks) / double(frequency.QuadPart);
        long long nRecords = 0;
        double fDecode = 1e30;
        for (int nTrial = 0; nTrial < 3; ++nTrial)
        {
            nRecords = 0;
            const double t0 = bench::Now();
            for (const Push& push : pushes)
            {
                const std::vector<BYTE>& packet = pFrame->m_packets[size_t(push.nPacket)];
                nRecords += GpGoodsPriceManager->ReceiveQuotePacket(packet.data() + PACKET_HEADER_SIZE,
                                                                    int(packet.size() - PACKET_HEADER_SIZE));
            }
            fDecode = std::min(fDecode, bench::Now() - t0);
        }
        bench::Report("quotepath_frame_ns_per_record", fFrame * 1e9 / double(nRecords), "ns");
        fDecoderNsPerRecord = fDecode * 1e9 / double(nRecords);
        bench::Report("quotepath_records_per_packet", double(nRecords) / double(pushes.size()), "records");
        bench::Report("quotepath_decoder_ns_per_record", fDecoderNsPerRecord, "ns");
        bench::Report("frame_to_decoder_ratio", fFrame / fDecode, "x");
    }

    // 3. Market-open bursts: every goods of the page within 100 ms, each second
    // for 10 s. A burst is absorbed when the last of its pushes is painted,
    // counted from the burst's first due time; the worst of the ten.
    {
        const int BURSTS = 10;
        std::vector<Push> pushes;
        for (int nSecond = 0; nSecond < BURSTS; ++nSecond)
            for (int k = 0; k < GOODS; ++k)
                addPush(pushes, nSecond + 0.1 * k / GOODS);
        RunResult result = Run(pFrame, control, bare, pushes, pFrame->m_packets, watch);
        if (!result.bComplete)
            bench::Error("the burst run did not see every push painted\n");
        double fAbsorbed = 0;
        for (int nBurst = 0; nBurst < BURSTS; ++nBurst)
        {
            const Push* pFirst = &pushes[size_t(nBurst * GOODS)];
            double fLast = 0;
            for (int k = 0; k < GOODS; ++k)
                fLast = std::max(fLast, pFirst[k].fPaintedWall > 0 ? pFirst[k].fPaintedWall : 1e30);
            fAbsorbed = std::max(fAbsorbed, (fLast - pFirst->fDueWall) * 1000.0);
        }
        reportParts("quotepath_burst", result);
        watch.Report("quotepath_burst");
        bench::Report("quotepath_burst_absorbed_ms", fAbsorbed, "ms");
        bench::Goal("quotepath_burst_absorbed", fAbsorbed, bench::GOAL_BELOW, 200, "ms");
    }

    // 4. Where the frame's time goes: the walk of every captured packet with
    // one step more each time, best of three; the pane paints as it does.
    {
        double fSteps[7] = {0, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30};
        long long nRecords = 0;
        for (int nTrial = 0; nTrial < 3; ++nTrial)
            for (int nSteps = 0; nSteps <= 5; ++nSteps)
            {
                CStepSink sink(pFrame, std::max(1, std::min(nSteps, 4)));
                // The pane paints its changed cells at the end of each packet:
                // up to the page's step with its grid's drawing off (the cells
                // are noted and dropped), drawn in the last.
                pPane->m_grid.SetRedraw(nSteps == 5, FALSE);
                nRecords = 0;
                const double t0 = bench::Now();
                for (const std::vector<BYTE>& packet : pFrame->m_packets)
                {
                    // 0: the decoder alone, no packet notice to the page.
                    if (nSteps > 0)
                        pFrame->GetPage()->NotifyQuotePacket(FALSE);
                    nRecords += Gf_WalkQuotePacket(packet.data() + PACKET_HEADER_SIZE,
                                                   packet.size() - PACKET_HEADER_SIZE, sink);
                    if (nSteps > 0)
                        pFrame->GetPage()->NotifyQuotePacket(TRUE);
                }
                fSteps[nSteps + 1] = std::min(fSteps[nSteps + 1], bench::Now() - t0);
                testsupport::PumpUntil([] { return false; }, 0);
            }
        const double fPer = 1e9 / double(nRecords);
        bench::Report("quotepath_step_walk_decode_ns_per_record", fSteps[1] * fPer, "ns");
        bench::Report("quotepath_step_packet_notice_ns_per_record", (fSteps[2] - fSteps[1]) * fPer, "ns");
        bench::Report("quotepath_step_merge_ns_per_record", (fSteps[3] - fSteps[2]) * fPer, "ns");
        bench::Report("quotepath_step_ticker_ns_per_record", (fSteps[4] - fSteps[3]) * fPer, "ns");
        bench::Report("quotepath_step_page_ns_per_record", (fSteps[5] - fSteps[4]) * fPer, "ns");
        bench::Report("quotepath_step_paint_ns_per_record", (fSteps[6] - fSteps[5]) * fPer, "ns");

        // The same walk with every step into a page that holds no pane (the
        // frame's own cost, as before any pane is open), over the decoder alone
        // on the same packets.
        CPage emptyPage;
        double fEmpty = 1e30, fDecoder = 1e30;
        for (int nTrial = 0; nTrial < 3; ++nTrial)
        {
            CStepSink sink(pFrame, 4, &emptyPage);
            double t0 = bench::Now();
            for (const std::vector<BYTE>& packet : pFrame->m_packets)
            {
                emptyPage.NotifyQuotePacket(FALSE);
                Gf_WalkQuotePacket(packet.data() + PACKET_HEADER_SIZE, packet.size() - PACKET_HEADER_SIZE, sink);
                emptyPage.NotifyQuotePacket(TRUE);
            }
            fEmpty = std::min(fEmpty, bench::Now() - t0);
            t0 = bench::Now();
            for (const std::vector<BYTE>& packet : pFrame->m_packets)
                GpGoodsPriceManager->ReceiveQuotePacket(packet.data() + PACKET_HEADER_SIZE,
                                                        int(packet.size() - PACKET_HEADER_SIZE));
            fDecoder = std::min(fDecoder, bench::Now() - t0);
        }
        bench::Report("quotepath_frame_empty_page_ns_per_record", fEmpty * fPer, "ns");
        bench::Report("frame_to_decoder_ratio_empty_page", fEmpty / fDecoder, "x");
    }

    // 5. What the pane's painting costs: a device context of the grid's
    // window taken and given back, and one cell painted through it.
    {
        const int ROUNDS = 2000;
        double t0 = bench::Now();
        for (int n = 0; n < ROUNDS; ++n)
        {
            CDC* pDC = pPane->m_grid.GetDC();
            pPane->m_grid.ReleaseDC(pDC);
        }
        bench::Report("quotepath_grid_dc_us", (bench::Now() - t0) * 1e6 / ROUNDS, "us");
        CDC* pDC = pPane->m_grid.GetDC();
        t0 = bench::Now();
        for (int n = 0; n < ROUNDS; ++n)
            pPane->m_grid.RedrawCell(1 + n % GOODS, 1 + n % COLUMNS, pDC);
        bench::Report("quotepath_grid_cell_us", (bench::Now() - t0) * 1e6 / ROUNDS, "us");
        pPane->m_grid.ReleaseDC(pDC);
        t0 = bench::Now();
        for (int n = 0; n < ROUNDS; ++n)
            pPane->m_grid.SetItemText(1 + n % GOODS, 1 + n % COLUMNS, n % 2 ? "1234.5" : "1234.6");
        bench::Report("quotepath_grid_text_us", (bench::Now() - t0) * 1e6 / ROUNDS, "us");
        // The least a record that changes a shown cell costs the page: its row
        // found among the rows shown, its value made a text, the text set in the
        // cell (no colour, no flash, no paint). Over the decoder alone: the
        // floor of frame_to_decoder_ratio for a page that must find its rows.
        {
            const int FLOOR_ROUNDS = 200000;
            long long nFound = 0;
            t0 = bench::Now();
            for (int n = 0; n < FLOOR_ROUNDS; ++n)
            {
                const int nRow = pPane->VisibleRowOf(WORD(FIRST_GOODS + (n * 7) % GOODS));
                nFound += nRow;
                if (nRow != 0)
                    pPane->m_grid.SetItemText(nRow, 1 + n % COLUMNS,
                                              Gf_ScaledIntToString(100000 + n % 5000, 2, 10, TRUE));
            }
            const double fFloorNs = (bench::Now() - t0) * 1e9 / FLOOR_ROUNDS;
            if (nFound == 0)
                printf("note: no row found\n");
            bench::Report("quotepath_cell_floor_ns_per_record", fFloorNs, "ns");
            if (fDecoderNsPerRecord > 0)
                bench::Report("quotepath_cell_floor_to_decoder_ratio", fFloorNs / fDecoderNsPerRecord, "x");
            pPane->RefreshQuotes();
        }
        // A latest price pushed alone for each goods in turn, painted as when it came alone.
        auto pushLastPrices = [&]() {
            const double fStart = bench::Now();
            for (int n = 0; n < ROUNDS; ++n)
            {
                CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(WORD(FIRST_GOODS + n % GOODS));
                pItem->m_byChangeCode = 6;
                pPane->OnQuotePacket(FALSE);
                pPane->OnReceive(6, pItem);
                pPane->OnQuotePacket(TRUE);
                pPane->SendMessage(WM_QUOTE_PAINTPUSHED);
            }
            return (bench::Now() - fStart) * 1e6 / ROUNDS;
        };
        bench::Report("quotepath_pane_last_price_record_us", pushLastPrices(), "us");
        pPane->m_grid.SetRedraw(FALSE);
        bench::Report("quotepath_pane_last_price_record_unpainted_us", pushLastPrices(), "us");
        pPane->m_grid.SetRedraw(TRUE);
        pPane->RestoreFlashes();
        t0 = bench::Now();
        for (int n = 0; n < ROUNDS; ++n)
            pFrame->GetPage()->GetPaneAt(0, 0);
        bench::Report("quotepath_page_pane_lookup_us", (bench::Now() - t0) * 1e6 / ROUNDS, "us");
        t0 = bench::Now();
        for (int n = 0; n < ROUNDS; ++n)
            ::IsWindow(pPane->m_hWnd);
        bench::Report("quotepath_is_window_us", (bench::Now() - t0) * 1e6 / ROUNDS, "us");
        t0 = bench::Now();
        for (int n = 0; n < ROUNDS; ++n)
            AfxGetMainWnd();
        bench::Report("quotepath_main_window_us", (bench::Now() - t0) * 1e6 / ROUNDS, "us");
        t0 = bench::Now();
        for (int n = 0; n < ROUNDS; ++n)
        {
            pFrame->GetPage()->NotifyQuotePacket(FALSE);
            pFrame->GetPage()->NotifyQuotePacket(TRUE);
        }
        bench::Report("quotepath_packet_notice_us", (bench::Now() - t0) * 1e6 / ROUNDS, "us");
        testsupport::PumpUntil([] { return false; }, 0);
    }

    // 6. The frame's cost per pushed record on a page a user has open: the
    // quote list cut to 40 rows above a day K-line of its first goods (the
    // chart's default graphs, its day bars read from a history file), every
    // packet of the 40 goods walked by the frame as it receives one and
    // painted (the list's changed cells at the packet's end, the chart as it
    // draws a deal, anything left invalid painted before the next packet).
    // Against it, the floor of that work in the same run: the decoder alone
    // on the same packets and, with plain GDI on the same windows, the same
    // cells the frame painted for each packet (their texts, colours and
    // places, one device context a packet) and, for a deal of the chart's
    // goods, its newest candle, volume bar and title line drawn again. Both
    // sides ask the message queue once after each packet, as a message loop
    // does; the figures without that step are printed beside.
    {
        const int PAGE_ROWS = 40;
        const WORD wChartGoods = WORD(FIRST_GOODS);
        pPane->m_grid.SetCellDrawnHook(NULL, NULL);
        g_bLocalBuffData = TRUE;
        g_bHisDataAsync = FALSE;
        const INT32 nToday = INT32((time(NULL) + 8 * 3600) / 86400 * 86400 - 8 * 3600);
        if (historybench::WriteDayBars(wChartGoods, 400, nToday - 400 * 86400).empty())
            return Fail("no history file for the K-line");
        pFrame->SetWindowPos(NULL, 0, 0, 1920, 1400, SWP_NOZORDER | SWP_NOACTIVATE);
        CWordArray arPageIds;
        ShowFirstGoods(pPane, PAGE_ROWS, arPageIds);
        CPage* pPage = pFrame->GetPage();
        if (!pPage->SplitActivePane(0))
            return Fail("the page was not split");
        CPane* pEmpty = NULL;
        for (int i = 0; i < pPage->GetSplitterCount(); i++)
            for (int j = 0; j < pPage->GetPaneCount(i); j++)
                if (pPage->GetPaneAt(i, j) != NULL && pPage->GetPaneAt(i, j) != pPane)
                    pEmpty = pPage->GetPaneAt(i, j);
        CGraphPane* pChart = new CGraphPane;
        IChartPaneOperations* pChartOps = pChart;
        // Opened as the user opens a K-line of a goods of the list: with the list's goods as its group.
        CGoodsGroupItem pageGroup;
        pageGroup.m_strName = BENCH_GROUP;
        pageGroup.m_aIds.Copy(arPageIds);
        if (pEmpty == NULL || !pChartOps->LoadDefaultGraphs(KLINE_GRAPH_TYPE, wChartGoods, &pageGroup))
            return Fail("no chart pane for the page");
        pChartOps->SetPeriod(1440, FALSE);
        if (!pPage->ReplacePane(pEmpty, pChart, pEmpty->GetStyle()))
            return Fail("the chart pane was not put in the page");
        pFrame->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        pPane->CountVisibleRows();
        pPane->BuildVisibleEntries();
        pPane->RefreshQuotes();
        pFrame->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        testsupport::PumpUntil([] { return false; }, 200);
        CRect rcChart, rcList;
        pChart->GetClientRect(&rcChart);
        pPane->m_grid.GetClientRect(&rcList);
        printf("note: the page: quote list %d x %d px with %d rows shown, K-line %d x %d px with %d graphs\n",
               rcList.Width(), rcList.Height(), pPane->m_nVisibleRows, rcChart.Width(), rcChart.Height(),
               int(pChart->m_arGraphs.GetSize()));
        if (pPane->m_nVisibleRows < PAGE_ROWS || pChart->m_arGraphs.GetSize() == 0 || rcChart.Height() < 200)
            return Fail("the page does not show the 40 rows and the K-line");

        // The packets of the page's goods, in turn, and which of them carry a
        // deal (record 13) of the chart's goods.
        std::vector<const std::vector<BYTE>*> pagePackets;
        std::vector<bool> chartDeal;
        for (int n = 0; n < 40 * PAGE_ROWS; n++)
        {
            const WORD wGoods = WORD(FIRST_GOODS + n % PAGE_ROWS);
            const std::vector<BYTE>& packet = pFrame->m_packets[size_t(pool.Take(wGoods))];
            pagePackets.push_back(&packet);
            bool bDeal = false;
            const BYTE* pBody = packet.data() + PACKET_HEADER_SIZE;
            const WORD wEnd = WORD(pBody[0] | (pBody[1] << 8));
            for (DWORD pos = 5; wGoods == wChartGoods && pos < wEnd && pos < packet.size() - PACKET_HEADER_SIZE;
                 pos += 1 + (pBody[pos] == 13 ? 94 : pBody[pos] == 39 || pBody[pos] == 40 ? 12 : 4))
                bDeal = bDeal || pBody[pos] == 13;
            chartDeal.push_back(bDeal);
        }
        // The frame: each packet walked and painted as when it comes alone; the
        // cells painted for each are noted.
        // Only the cells drawn: a cell the list left as it showed it costs the floor nothing either.
        struct PaintedCells
        {
            CGridCtrl* pGrid;
            std::vector<std::pair<int, int>>* pCells;
            static void Note(void* pContext, int nRow, int nCol)
            {
                PaintedCells* pPainted = static_cast<PaintedCells*>(pContext);
                if (!pPainted->pGrid->IsReportingKeptCell())
                    pPainted->pCells->emplace_back(nRow, nCol);
            }
        };
        std::vector<std::vector<std::pair<int, int>>> cellsOf(pagePackets.size());
        // Whatever a packet left invalid is painted before the next, as the
        // message loop would when the queue runs empty (and only then: a walk
        // of every window asking would cost more than the paint). Asking the
        // queue is also where Wine brings what was drawn into a window to the
        // screen (its window surface goes to the X server when the thread
        // looks at an empty queue): the floor takes the same step after each
        // packet, as any Win32 program's message loop does.
        HWND hFrame = pFrame->GetSafeHwnd();
        auto paintPending = [hFrame]()
        {
            if (HIWORD(::GetQueueStatus(QS_PAINT)) & QS_PAINT)
                ::RedrawWindow(hFrame, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
        };
        double fFrame = 1e30, fFrameWalk = 0;
        long long nRecords = 0;
        for (int nTrial = 0; nTrial < 3; ++nTrial)
        {
            nRecords = 0;
            double fTotal = 0, fWalk = 0;
            for (size_t i = 0; i < pagePackets.size(); ++i)
            {
                std::vector<BYTE> body(pagePackets[i]->begin() + PACKET_HEADER_SIZE, pagePackets[i]->end());
                cellsOf[i].clear();
                PaintedCells painted = {&pPane->m_grid, &cellsOf[i]};
                pPane->m_grid.SetCellDrawnHook(&PaintedCells::Note, &painted);
                const double t0 = bench::Now();
                pFrame->ReceiveRealTime(body.data(), DWORD(body.size()));
                const double t1 = bench::Now();
                paintPending();
                fTotal += bench::Now() - t0;
                fWalk += t1 - t0;
                pPane->m_grid.SetCellDrawnHook(NULL, NULL);
                nRecords += GpGoodsPriceManager->ReceiveQuotePacket(body.data(), int(body.size()));
            }
            if (fTotal < fFrame)
            {
                fFrame = fTotal;
                fFrameWalk = fWalk;
            }
        }
        // The same with the list's drawing off (its changed cells noted and
        // dropped): the walk, the page and the chart without the list's paint.
        double fUnpainted = 1e30;
        pPane->m_grid.SetRedraw(FALSE, FALSE);
        for (int nTrial = 0; nTrial < 3; ++nTrial)
        {
            double fTotal = 0;
            for (size_t i = 0; i < pagePackets.size(); ++i)
            {
                std::vector<BYTE> body(pagePackets[i]->begin() + PACKET_HEADER_SIZE, pagePackets[i]->end());
                const double t0 = bench::Now();
                pFrame->ReceiveRealTime(body.data(), DWORD(body.size()));
                paintPending();
                fTotal += bench::Now() - t0;
            }
            fUnpainted = std::min(fUnpainted, fTotal);
        }
        pPane->m_grid.SetRedraw(TRUE, FALSE);
        size_t nCells = 0;
        for (const auto& cells : cellsOf)
            nCells += cells.size();
        size_t nDeals = size_t(std::count(chartDeal.begin(), chartDeal.end(), true));

        // The floor's drawing: what each cell shows, where, in which colours.
        struct Cell
        {
            RECT rc;
            CString strText;
            COLORREF crText, crBack;
            long long nValue = 0; // a plain number's digits, made into its text again when drawn
            int nDecimals = -1;   // -1: a text that is no plain number, drawn as it is
        };
        std::vector<std::vector<Cell>> floorCells(pagePackets.size());
        for (size_t i = 0; i < pagePackets.size(); ++i)
            for (const auto& rc : cellsOf[i])
            {
                Cell cell;
                pPane->m_grid.GetCellRect(rc.first, rc.second, &cell.rc);
                cell.strText = pPane->m_grid.GetItemText(rc.first, rc.second);
                cell.crText = pPane->m_grid.GetItemFgColour(rc.first, rc.second);
                cell.crBack = pPane->m_grid.GetItemBkColour(rc.first, rc.second);
                ParsePlainNumber(cell.strText, cell.nValue, cell.nDecimals);
                floorCells[i].push_back(cell);
            }
        HFONT hFont = pPane->m_grid.GetFont() != NULL ? ::CreateFontIndirectA(pPane->m_grid.GetFont()) : NULL;
        HWND hGrid = pPane->m_grid.GetSafeHwnd(), hChart = pChart->GetSafeHwnd();
        const int nBarWidth = 8;
        const RECT rcBar = {rcChart.right - 60, rcChart.top + 20, rcChart.right - 60 + nBarWidth, rcChart.bottom * 2 / 3};
        const RECT rcVolume = {rcBar.left, rcChart.bottom * 2 / 3 + 20, rcBar.right, rcChart.bottom - 20};
        // The grid's lines between the cells, drawn with each cell as the grid does.
        const bool bGridLines = pPane->m_grid.GetGridLines() != 0;
        HBRUSH hGridLine = ::CreateSolidBrush(pPane->m_grid.GetGridLineColor());
        HBRUSH hBack = ::CreateSolidBrush(RGB(0, 0, 0));
        HBRUSH hUp = ::CreateSolidBrush(RGB(255, 0, 0));
        HPEN hPen = ::CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        double fFloor = 1e30, fFloorDecode = 1e30, fFloorDrawn = 0;
        for (int nTrial = 0; nTrial < 3; ++nTrial)
        {
            double fTotal = 0, fDecode = 0, fDrawn = 0;
            for (size_t i = 0; i < pagePackets.size(); ++i)
            {
                std::vector<BYTE> body(pagePackets[i]->begin() + PACKET_HEADER_SIZE, pagePackets[i]->end());
                const double t0 = bench::Now();
                GpGoodsPriceManager->ReceiveQuotePacket(body.data(), int(body.size()));
                const double t1 = bench::Now();
                if (!floorCells[i].empty())
                {
                    HDC hdc = ::GetDC(hGrid);
                    HGDIOBJ hOldFont = hFont != NULL ? ::SelectObject(hdc, hFont) : NULL;
                    ::SetTextAlign(hdc, TA_RIGHT | TA_TOP);
                    for (const Cell& cell : floorCells[i])
                    {
                        char szText[32];
                        const char* pszText = cell.strText;
                        int nLength = cell.strText.GetLength();
                        if (cell.nDecimals >= 0)
                        {
                            nLength = FormatPlainNumber(cell.nValue, cell.nDecimals, szText);
                            pszText = szText;
                        }
                        ::SetTextColor(hdc, cell.crText);
                        ::SetBkColor(hdc, cell.crBack);
                        ::ExtTextOutA(hdc, cell.rc.right - 2, cell.rc.top + 1, ETO_OPAQUE | ETO_CLIPPED, &cell.rc,
                                      pszText, UINT(nLength), NULL);
                        if (bGridLines)
                        {
                            const RECT rcRight = {cell.rc.right - 1, cell.rc.top, cell.rc.right, cell.rc.bottom};
                            const RECT rcBottom = {cell.rc.left, cell.rc.bottom - 1, cell.rc.right, cell.rc.bottom};
                            ::FillRect(hdc, &rcRight, hGridLine);
                            ::FillRect(hdc, &rcBottom, hGridLine);
                        }
                    }
                    if (hOldFont != NULL)
                        ::SelectObject(hdc, hOldFont);
                    ::ReleaseDC(hGrid, hdc);
                }
                if (chartDeal[i])
                {
                    HDC hdc = ::GetDC(hChart);
                    ::FillRect(hdc, &rcBar, hBack);
                    ::FillRect(hdc, &rcVolume, hBack);
                    HGDIOBJ hOldPen = ::SelectObject(hdc, hPen);
                    ::MoveToEx(hdc, rcBar.left + nBarWidth / 2, rcBar.top + 10, NULL);
                    ::LineTo(hdc, rcBar.left + nBarWidth / 2, rcBar.bottom - 10);
                    const RECT rcBody = {rcBar.left, rcBar.top + 40, rcBar.right, rcBar.bottom - 40};
                    ::FillRect(hdc, &rcBody, hUp);
                    const RECT rcVol = {rcVolume.left, rcVolume.top + 30, rcVolume.right, rcVolume.bottom};
                    ::FillRect(hdc, &rcVol, hUp);
                    ::SelectObject(hdc, hOldPen);
                    ::SetTextColor(hdc, RGB(255, 255, 255));
                    ::SetBkColor(hdc, RGB(0, 0, 0));
                    const RECT rcTitle = {rcChart.left, rcChart.top, rcChart.right, rcChart.top + 18};
                    static const char TITLE[] = "600000 1440 O 1234.56 H 1240.00 L 1230.10 C 1236.20 V 123456";
                    ::ExtTextOutA(hdc, 2, 2, ETO_OPAQUE | ETO_CLIPPED, &rcTitle, TITLE, UINT(sizeof(TITLE) - 1), NULL);
                    ::ReleaseDC(hChart, hdc);
                }
                ::GdiFlush();
                const double t2 = bench::Now();
                paintPending();
                fTotal += bench::Now() - t0;
                fDecode += t1 - t0;
                fDrawn += t2 - t0;
            }
            if (fTotal < fFloor)
            {
                fFloor = fTotal;
                fFloorDecode = fDecode;
                fFloorDrawn = fDrawn;
            }
        }
        // The list's own drawing of the same cells alone (one run of cells a
        // packet through one device context, as the pane paints them): where
        // the list's paint goes.
        std::vector<std::vector<CCellID>> runs(pagePackets.size());
        for (size_t i = 0; i < pagePackets.size(); ++i)
            for (const auto& rc : cellsOf[i])
                runs[i].emplace_back(rc.first, rc.second);
        double fGridCells = 1e30;
        for (int nTrial = 0; nTrial < 3; ++nTrial)
        {
            const double t0 = bench::Now();
            for (size_t i = 0; i < pagePackets.size(); ++i)
            {
                if (runs[i].empty())
                    continue;
                pPane->m_grid.RedrawCells(runs[i].data(), int(runs[i].size()));
            }
            ::GdiFlush();
            fGridCells = std::min(fGridCells, bench::Now() - t0);
        }
        ::DeleteObject(hGridLine);
        ::DeleteObject(hBack);
        ::DeleteObject(hUp);
        ::DeleteObject(hPen);
        if (hFont != NULL)
            ::DeleteObject(hFont);
        const double fPer = 1e9 / double(nRecords);
        bench::Report("openpage_packets", double(pagePackets.size()), "packets");
        bench::Report("openpage_records_per_packet", double(nRecords) / double(pagePackets.size()), "records");
        bench::Report("openpage_cells_per_packet", double(nCells) / double(pagePackets.size()), "cells");
        bench::Report("openpage_chart_deals", double(nDeals), "packets");
        bench::Report("openpage_frame_ns_per_record", fFrame * fPer, "ns");
        bench::Report("openpage_frame_without_list_paint_ns_per_record", fUnpainted * fPer, "ns");
        bench::Report("openpage_frame_list_paint_ns_per_record", (fFrame - fUnpainted) * fPer, "ns");
        bench::Report("openpage_list_grid_cells_alone_ns_per_record", fGridCells * fPer, "ns");
        bench::Report("openpage_floor_ns_per_record", fFloor * fPer, "ns");
        bench::Report("openpage_floor_decode_ns_per_record", fFloorDecode * fPer, "ns");
        bench::Report("openpage_floor_paint_ns_per_record", (fFloor - fFloorDecode) * fPer, "ns");
        bench::Report("openpage_frame_to_floor_ratio", fFrame / fFloor, "x");
        // Each side with its step through the message queue left out: the
        // frame's walk and drawing, the floor's decoding and drawing.
        bench::Report("openpage_frame_walk_ns_per_record", fFrameWalk * fPer, "ns");
        bench::Report("openpage_frame_queue_step_ns_per_record", (fFrame - fFrameWalk) * fPer, "ns");
        bench::Report("openpage_floor_drawn_ns_per_record", fFloorDrawn * fPer, "ns");
        bench::Report("openpage_floor_queue_step_ns_per_record", (fFloor - fFloorDrawn) * fPer, "ns");
        bench::Report("openpage_frame_walk_to_floor_drawn_ratio", fFrameWalk / fFloorDrawn, "x");
        if (nCells == 0 || nDeals == 0)
            bench::Error("the frame painted no cell or the chart got no deal\n");
        bench::Goal("openpage_frame_to_floor_ratio", fFrame / fFloor, bench::GOAL_AT_MOST, 1.5, "x");
        pPane = NULL; // the page's panes go with the frame
    }

    GpHollivar->StopNetReceive();
    GpHollivar->FreeReceive();
    delete GpHollivar;
    GpHollivar = NULL;
    app.m_pMainWnd = NULL;
    pFrame->DestroyWindow();
    delete pDoc;
    control.Command("quit");
    Gf_DestroyDataManagers();
    Gf_SetAppModeReader(NULL);
    AfxSetResourceHandle(NULL);
    ::FreeLibrary(hLanguage);
    g_szUserIniFile[0] = '\0';
    g_szSysIniFile[0] = '\0';
    return bench::ExitCode();
}
