// Order round trip of the trade session on loopback against the trading-server
// simulator (QUOVEX_SIM_DIR): from sending an order to its answer having been
// read and dispatched, median and 99th percentile, plain and enciphered; and
// orders per second when sent back to back and answered afterwards.
#include "AsyncSocket.h"
#include "TradeCipher.h"
#include "TradeKeyChain.h"
#include "TradeSession.h"
#include "SimLaunch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A host that shows nothing: a benchmark must never wait for a message box.
class CQuietHost : public CTradeLinkDefaultHost
{
public:
    void ShowMessageBox(LPCTSTR pszText) override { printf("message: %s\n", pszText); }
};

// Starts the simulator quietly (its own first line stays out of the
// benchmark's output); its port, 0 when it did not start.
int StartSimulator(const char* pszOptions, const std::wstring& strPortFile)
{
    std::string strError;
    const int nPort = simlaunch::StartSimulator("TradeSim", strPortFile,
                                                std::string("--quiet --idle-timeout 20 --log /dev/null ") + pszOptions,
                                                true, strError);
    if (nPort == 0)
        printf("simulator: %s\n", strError.c_str());
    return nPort;
}

double Microseconds(const LARGE_INTEGER& liStart, const LARGE_INTEGER& liEnd)
{
    LARGE_INTEGER liFrequency;
    QueryPerformanceFrequency(&liFrequency);
    return double(liEnd.QuadPart - liStart.QuadPart) * 1e6 / double(liFrequency.QuadPart);
}

TradeOrder MakeOrder()
{
    TradeOrder order;
    memset(&order, 0, sizeof(order));
    Gf_SetTradeText(order.m_szTrader, "80001234");
    Gf_SetTradeText(order.m_szCustomer, "800001");
    Gf_SetTradeText(order.m_szContract, "IF2406");
    order.m_dwVolume = 1;
    Gf_SetTradeText(order.m_szPrice, "3500");
    order.m_dwVolume2 = 1;
    order.m_byFlags = TRADE_ORDER_BUY | TRADE_ORDER_OPEN;
    Gf_SetTradeText(order.m_szProgram, TRADE_PROGRAM_TAG);
    return order;
}

double Median(std::vector<double>& times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The reference: the same 180-byte order and its 180-byte echo over a bare
// blocking Winsock socket, no session around it.
BOOL RunReference(const std::wstring& strPortFile, double* pfMedian)
{
    const int nPort = StartSimulator("--echo --encrypt off", strPortFile);
    if (nPort == 0)
        return FALSE;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = inet_addr("127.0.0.1");
    sa.sin_port = htons(static_cast<u_short>(nPort));
    if (connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0)
    {
        closesocket(s);
        return FALSE;
    }
    TradeOrder order = MakeOrder();
    order.ToNetwork();
    TradePacketHeader hdr = {};
    Gf_PrepareRequestHeader(hdr, TRADE_REQ_ORDER, 'G', TRADE_ORDER_SIZE);
    BYTE byPacket[TRADE_HEADER_SIZE + TRADE_ORDER_SIZE];
    const int nLength = Gf_FrameTradeRequest(hdr, &order, TRADE_ORDER_SIZE, byPacket, sizeof(byPacket));
    CTradeKeyChain chain;
    chain.SealPacket(byPacket, nLength);
    std::vector<double> times;
    BYTE byAnswer[sizeof(byPacket)];
    for (int i = 0; i < 2100; i++)
    {
        LARGE_INTEGER liStart, liEnd;
        QueryPerformanceCounter(&liStart);
        if (send(s, reinterpret_cast<const char*>(byPacket), nLength, 0) != nLength)
            break;
        int nGot = 0;
        while (nGot < nLength)
        {
            const int r = recv(s, reinterpret_cast<char*>(byAnswer) + nGot, nLength - nGot, 0);
            if (r <= 0)
                break;
            nGot += r;
        }
        if (nGot < nLength)
            break;
        QueryPerformanceCounter(&liEnd);
        if (i >= 100)
            times.push_back(Microseconds(liStart, liEnd));
    }
    closesocket(s);
    if (times.size() < 2000)
        return FALSE;
    *pfMedian = Median(times);
    printf("reference_raw_socket_round_trip_median: %.1f us\n", *pfMedian);
    return TRUE;
}

// One run: connect, log in, time the orders (the median round trip in
// *pfMedian). FALSE when something failed.
BOOL Run(const char* pszMode, const char* pszOptions, const std::wstring& strPortFile, double* pfMedian)
{
    const int nPort = StartSimulator(pszOptions, strPortFile);
    if (nPort == 0)
    {
        printf("error: the simulator did not start (QUOVEX_SIM_DIR)\n");
        return FALSE;
    }
    CQuietHost host;
    CTradeSession session;
    session.SetHost(&host);
    CString strRights, strOrderNo;
    if (!session.Create() || !session.Connect("127.0.0.1", nPort, nullptr, nullptr) ||
        !session.Login('*', 1, "cantrel", "80001234", "888888", strRights, strOrderNo, 0, "5.1"))
    {
        printf("error: no session with the simulator\n");
        return FALSE;
    }
    // Sequential round trips.
    const int ROUNDS = 2000;
    std::vector<double> times;
    times.reserve(ROUNDS);
    for (int i = 0; i < ROUNDS + 100; i++)
    {
        TradeOrder order = MakeOrder();
        LARGE_INTEGER liStart, liEnd;
        QueryPerformanceCounter(&liStart);
        if (!session.SendOrder(order, 'G') || !session.WaitForReply(TRADE_ORDER_ANS, FALSE))
        {
            printf("error: order %d was not answered\n", i);
            return FALSE;
        }
        QueryPerformanceCounter(&liEnd);
        if (i >= 100) // the first ones warm up
            times.push_back(Microseconds(liStart, liEnd));
    }
    const double fMedian = Median(times);
    *pfMedian = fMedian;
    const double fP99 = times[static_cast<size_t>(times.size() * 0.99)];

    // Back to back: all orders sent, then all answers read.
    const int BURST = 2000;
    LARGE_INTEGER liStart, liEnd;
    QueryPerformanceCounter(&liStart);
    for (int i = 0; i < BURST; i++)
    {
        TradeOrder order = MakeOrder();
        if (!session.SendOrder(order, 'G'))
        {
            printf("error: order %d of the burst was not sent\n", i);
            return FALSE;
        }
    }
    LARGE_INTEGER liSent;
    QueryPerformanceCounter(&liSent);
    for (int i = 0; i < BURST; i++)
        if (!session.WaitForReply(TRADE_ORDER_ANS, FALSE))
        {
            printf("error: answer %d of the burst did not come\n", i);
            return FALSE;
        }
    QueryPerformanceCounter(&liEnd);
    const double fPerSecond = BURST / (Microseconds(liStart, liEnd) / 1e6);

    printf("order_round_trip_median_%s: %.1f us\n", pszMode, fMedian);
    printf("order_round_trip_p99_%s: %.1f us\n", pszMode, fP99);
    printf("orders_per_second_back_to_back_%s: %.0f orders/s\n", pszMode, fPerSecond);
    // Where the burst's time went: sending the orders, then reading the answers.
    printf("burst_send_time_%s: %.1f ms\n", pszMode, Microseconds(liStart, liSent) / 1000);
    printf("burst_read_time_%s: %.1f ms\n", pszMode, Microseconds(liSent, liEnd) / 1000);
    session.Logout("80001234", 1, 0);
    session.Close();
    return TRUE;
}
}

int main()
{
    if (!AfxSocketInit() || Gf_DesInit(0) != 0)
    {
        printf("error: sockets or cipher tables\n");
        return 1;
    }
    WCHAR szTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    const std::wstring strPortFile =
        std::wstring(szTemp) + L"tradesession-bench-" + std::to_wstring(GetCurrentProcessId()) + L".port";
    // Orders are answered and not dealt, so each answer is the only packet.
    double fPlain = 0, fEnciphered = 0, fBare = 0;
    const BOOL bPlain = Run("plain", "--account --encrypt off --full-deal-limit 0", strPortFile, &fPlain);
    const BOOL bEnciphered = Run("enciphered", "--account --encrypt on --full-deal-limit 0", strPortFile, &fEnciphered);
    const BOOL bReference = RunReference(strPortFile, &fBare);
    // The session's round trip over the bare socket's (an echo: the simulator
    // does less for it than for an order).
    if (bPlain && bEnciphered && bReference && fBare > 0)
    {
        printf("order_rtt_to_bare_ratio_plain: %.2f x\n", fPlain / fBare);
        printf("order_rtt_to_bare_ratio_enciphered: %.2f x\n", fEnciphered / fBare);
    }
    DeleteFileW(strPortFile.c_str());
    AfxSocketTerm();
    return bPlain && bEnciphered && bReference ? 0 : 1;
}
