// The information link on loopback against the information-server simulator
// (QUOVEX_SIM_DIR): pushed quote records per second end to end (from the
// simulator to a WM_RECV_DATA handler that takes each packet and walks its
// records), and the round trip of a small synchronous request (median and 99th
// percentile). The simulator's own output rate is printed beside the first, and
// the push figures once more for posting every packet by itself.
#include "BenchResult.h"
#include "BenchSimControl.h"
#include "Dravenko.h"
#include "JxHollivar.h"
#include "MessagePump.h"
#include "NetRequestManager.h"
#include "SimLaunch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Starts the simulator; its request port, 0 when it did not start.
int StartSimulator(const std::wstring& strPortFile)
{
    // Prints the launcher's own error text, which main does not see; main gets only the port,
    // where 0 means failure.
    std::string strError;
    const int nPort = simlaunch::StartSimulator("InfoSim", strPortFile,
                                                "--quiet --rate 0 --idle-timeout 20 --log /dev/null", false, strError);
    if (nPort == 0)
        printf("simulator: %s\n", strError.c_str());
    return nPort;
}

// The window procedure is a plain function with no object of its own, so main shares the current
// receiver and the counters with it through these globals. The counters are never reset: main
// takes the difference of two readings.
CJxHollivar* g_pReceiver = nullptr;
long long g_nRecords = 0;
long long g_nPackets = 0;
bool g_bConnected = false;

// Record sizes of the class-10 types, as a decoder steps over them.
int RecordSize(BYTE type)
{
    // The size leaves out the type byte itself, which the caller adds as 1. A type not listed
    // counts as 4 bytes.
    switch (type)
    {
    case 13:
        return 94;
    case 39:
    case 40:
        return 12;
    case 80:
    case 81:
        return 8;
    default:
        return 4;
    }
}

LRESULT CALLBACK WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_RECV_DATA)
    {
        // Bits 16 to 23 of wParam select the packet; the cast drops everything above them.
        const BYTE* p = reinterpret_cast<const BYTE*>(g_pReceiver->GetData(static_cast<unsigned char>(wParam >> 16)));
        // A null packet or one of another class is taken from the receiver but not counted.
        if (p != nullptr && p[0] == 10)
        {
            const BYTE* body = p + 10;
            // The body opens with its end offset, low byte first, measured from the body's start.
            // Records begin at offset 5. With an end of 18 and type 39 at offset 5, the step is 1
            // + 12, pos reaches 18 and one record is counted.
            const WORD wEnd = static_cast<WORD>(body[0] | (body[1] << 8));
            for (DWORD pos = 5; pos < wEnd; pos += 1 + RecordSize(body[pos]))
                g_nRecords++;
            g_nPackets++;
        }
        return 0;
    }
    if (nMessage == WM_RECV_SOCKET)
    {
        g_pReceiver->NetRecvData(static_cast<unsigned>(wParam), static_cast<long>(lParam));
        // Refreshed after each socket message, so a lost connection clears it as well. The wait
        // loop in main polls this flag.
        g_bConnected = g_pReceiver->m_nConnectState == 1;
        return 0;
    }
    return DefWindowProcA(hWnd, nMessage, wParam, lParam);
}

// Takes the vector by value, so sorting leaves the caller's order alone. The rank is rounded to
// the nearest index: of 2,000 values, 0.5 gives index 1000 and 0.99 gives 1979. The vector must
// hold at least one value.
double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, static_cast<size_t>(fraction * (values.size() - 1) + 0.5));
    return values[i];
}
}

int main()
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    wchar_t szTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    const std::wstring strPortFile = std::wstring(szTemp) + L"infolink-bench-port.txt";
    const int nPort = StartSimulator(strPortFile);
    if (nPort == 0)
    {
        bench::Error("the simulator did not start (QUOVEX_SIM_DIR)\n");
        return 1;
    }
    // The control connection uses the simulator's request port, the same one the requests below go
    // to; pushes come from the port after it.
    bench::CSimControl control;
    if (!control.Open(nPort))
    {
        bench::Error("no control connection\n");
        return 1;
    }

    WNDCLASSA wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "InfoLinkBench";
    RegisterClassA(&wc);
    // The window is never shown. It exists to receive the socket and data messages, which reach
    // WndProc while this thread pumps.
    HWND hWnd =
        CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);

    CNetRequestManager manager;
    manager.SetServerPara("127.0.0.1", nPort, nPort + 1);
    manager.SetPath("C:\\Quovex\\CFG\\bench\\", "");

    // Synchronous round trip of a small title request.
    char request[] = {'e', 1, 1, 0, 5, 0, 1, 6};
    std::vector<double> times;
    LARGE_INTEGER frequency, t0, t1;
    QueryPerformanceFrequency(&frequency);
    for (int i = 0; i < 2200; i++)
    {
        char* pReply = nullptr;
        unsigned long nLength = 0;
        // The two counter readings enclose only SendReq, so the bookkeeping of the samples is not
        // measured.
        QueryPerformanceCounter(&t0);
        const int r = manager.SendReq(nullptr, request, sizeof(request), pReply, nLength, 20, 1);
        QueryPerformanceCounter(&t1);
        if (r != KELVORA_OK)
        {
            bench::Error("request failed (%d)\n", r);
            return 1;
        }
        // The first 200 round trips are a warm-up and are not kept, which leaves 2,000 samples.
        if (i >= 200)
            times.push_back(static_cast<double>(t1.QuadPart - t0.QuadPart) * 1000.0 / frequency.QuadPart);
    }
    printf("request_roundtrip_median: %.3f ms\n", Percentile(times, 0.5));
    printf("request_roundtrip_p99: %.3f ms\n", Percentile(times, 0.99));

    // Push throughput: 100 registered goods, the simulator as fast as the client takes them.
    std::vector<char> registration = {'e', 2, 0, 0, 100, 0};
    // Adds ids 7 to 106 as two bytes each, low byte first. That makes 100 ids, matching the 100 in
    // the header, and a request of 206 bytes. Changing the range means changing the header too.
    for (int id = 7; id < 107; id++)
    {
        registration.push_back(static_cast<char>(id));
        registration.push_back(0);
    }
    char* pReply = nullptr;
    unsigned long nLength = 0;
    if (manager.SendReq(nullptr, registration.data(), static_cast<unsigned long>(registration.size()), pReply, nLength,
                        20, 1) != KELVORA_OK)
    {
        bench::Error("registration failed\n");
        return 1;
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    char block[180];
    // Filled once and handed to the receiver of both passes.
    bench::FillPushLoginBlock(block);
    // The default batch delivery, then posting every packet by itself as a reference.
    const struct
    {
        int nMode;
        const char* pszName;
    } modes[] = {{HOLLIVAR_DELIVER_BATCH, "push"}, {HOLLIVAR_DELIVER_POST, "push_posted"}};
    // Each mode gets a fresh receiver and connection, while the window, the counters and the
    // simulator are shared by both passes.
    for (const auto& mode : modes)
    {
        CJxHollivar receiver;
        // The mode is set before the receiver is initialised and started, so the whole connection
        // runs in it.
        receiver.m_nDeliveryMode = mode.nMode;
        g_pReceiver = &receiver;
        // Cleared so that the connection of the previous pass cannot end the wait below.
        g_bConnected = false;
        receiver.SetNetPara(address, static_cast<unsigned>(nPort + 1), block, 60000, 1, 5000);
        receiver.InitReceive(hWnd);
        receiver.StartNetReceive();
        // Waits up to 200 x 25 ms, five seconds, and stops as soon as the flag is set. It has to
        // pump rather than sleep, because the flag changes only when WndProc handles a socket
        // message.
        for (int i = 0; i < 200 && !g_bConnected; i++)
            testsupport::PumpFor(25);
        if (!g_bConnected)
        {
            bench::Error("no push connection\n");
            return 1;
        }
        // The rate is raised only once the connection stands, and half a second passes before the
        // first readings so that the start-up is left out of the figures.
        control.Command("rate 100000000");
        testsupport::PumpFor(500);
        const long long nRecords0 = g_nRecords, nPackets0 = g_nPackets;
        // The simulator's figures are asked for just outside the timed span on both sides, so the
        // cost of the two commands is not in the measured seconds.
        const std::string strStats0 = control.Command("stats");
        QueryPerformanceCounter(&t0);
        // The pump does the receiving: WndProc takes the packets and counts their records during
        // these three seconds.
        testsupport::PumpFor(3000);
        QueryPerformanceCounter(&t1);
        const std::string strStats1 = control.Command("stats");
        control.Command("rate 0");
        const double seconds = static_cast<double>(t1.QuadPart - t0.QuadPart) / frequency.QuadPart;
        // Reads the number after "records=", skipping the 8 characters of the label:
        // "records=1200" gives 1200. A reply without the label gives 0.
        auto serverRecords = [](const std::string& s)
        {
            const size_t n = s.find("records=");
            return n == std::string::npos ? 0LL : atoll(s.c_str() + n + 8);
        };
        printf("%s_records_per_second: %.0f records/s\n", mode.pszName, (g_nRecords - nRecords0) / seconds);
        printf("%s_packets_per_second: %.0f packets/s\n", mode.pszName, (g_nPackets - nPackets0) / seconds);
        printf("%s_server_records_per_second: %.0f records/s\n", mode.pszName,
               (serverRecords(strStats1) - serverRecords(strStats0)) / seconds);
        // The receiver is a local that g_pReceiver points to. It is stopped and freed first, then
        // the queue is pumped while the object still exists, so messages already posted do not
        // reach WndProc after its destruction.
        receiver.StopNetReceive();
        receiver.FreeReceive();
        testsupport::PumpFor(200);
    }
    control.Command("quit");
    DestroyWindow(hWnd);
    DeleteFileW(strPortFile.c_str());
    WSACleanup();
    return bench::ExitCode();
}
