// Order round trip of the trade session on loopback against the trading-server
// simulator (QUOVEX_SIM_DIR): from sending an order to its answer having been
// read and dispatched, median and 99th percentile, plain and enciphered; the
// mean per order one by one and in batches of orders sent before their
// answers are read; orders per second when sent back to back and answered
// afterwards; and the same orders over a bare socket that logs in and sends
// them without the session (the reference of the ratios). The three links
// are timed in turns, so that the machine's load weighs on all alike.
#include "BenchResult.h"
#include "AsyncSocket.h"
#include "TradeCipher.h"
#include "TradeKeyChain.h"
#include "TradeSession.h"
#include "SimLaunch.h"

#include <algorithm>
#include <functional>
#include <memory>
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

// The reference: a bare blocking Winsock socket that does what the
// simulator needs for an order and nothing more: the handshake, the login,
// then the same order request framed and sealed as the session does, each
// read back until its answer (packets cut from the received bytes, nothing
// dispatched, no cipher). The simulator handles the same order as for the
// session.
class CBareTradeLink
{
public:
    ~CBareTradeLink()
    {
        if (m_socket != INVALID_SOCKET)
            closesocket(m_socket);
    }
    BOOL Connect(int nPort)
    {
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in sa = {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = inet_addr("127.0.0.1");
        sa.sin_port = htons(static_cast<u_short>(nPort));
        if (connect(m_socket, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0)
            return FALSE;
        BOOL bNoDelay = TRUE;
        setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&bNoDelay), sizeof(bNoDelay));
        // The client's handshake body, as the session sends it.
        const BYTE byHandshake[TRADE_HANDSHAKE_SIZE] = {0x01, 0, 0, 0, 0, 0, 0, 0x50, 0x08, 0, 0, 0, 0, 0, 0, 0, 0};
        if (!Send(TRADE_REQ_HANDSHAKE, TRADE_LEAD_LINK, byHandshake, sizeof(byHandshake)) ||
            !ReadUntil(TRADE_HANDSHAKE_ANS) || m_byResult != 0)
            return FALSE;
        TradeLoginRequest request;
        memset(&request, 0, sizeof(request));
        Gf_SetTradeText(request.m_szMethod, "cantrel");
        Gf_SetTradeText(request.m_szAccount, "80001234");
        Gf_SetTradeText(request.m_szPassword, "888888");
        Gf_SetTradeText(request.m_szAddress, "127.0.0.1");
        request.m_byLead = '*';
        request.m_byLoginMode = 1;
        Gf_SetTradeText(request.m_szVersion, "5.1");
        return Send(TRADE_REQ_LOGIN, '*', &request, sizeof(request)) && ReadUntil(TRADE_LOGIN_ANS) && m_byResult == 0;
    }
    BOOL SendOrder()
    {
        TradeOrder order = MakeOrder();
        order.ToNetwork();
        return Send(TRADE_REQ_ORDER, 'G', &order, sizeof(order));
    }
    BOOL ReadOrderAnswer() { return ReadUntil(TRADE_ORDER_ANS); }

private:
    SOCKET m_socket = INVALID_SOCKET;
    CTradeKeyChain m_chain;
    std::vector<BYTE> m_received;
    size_t m_nUsed = 0;
    BYTE m_byResult = 0;

    BOOL Send(TradeRequestKind nKind, BYTE byLead, const void* pBody, int nBodyLength)
    {
        TradePacketHeader hdr = {};
        Gf_PrepareRequestHeader(hdr, nKind, byLead, static_cast<WORD>(nBodyLength));
        BYTE byPacket[TRADE_HEADER_SIZE + 512];
        const int nLength = Gf_FrameTradeRequest(hdr, pBody, nBodyLength, byPacket, sizeof(byPacket));
        if (nLength == 0 || !m_chain.SealPacket(byPacket, nLength))
            return FALSE;
        return send(m_socket, reinterpret_cast<const char*>(byPacket), nLength, 0) == nLength;
    }
    // Reads packets until one of that type has come (its result byte kept).
    BOOL ReadUntil(BYTE byType)
    {
        for (;;)
        {
            TradePacketView view;
            const int nParsed = m_received.size() > m_nUsed
                                    ? Gf_ParseTradePacket(m_received.data() + m_nUsed,
                                                          static_cast<int>(m_received.size() - m_nUsed), view)
                                    : 0;
            if (nParsed < 0)
                return FALSE;
            if (nParsed == 1)
            {
                m_nUsed += static_cast<size_t>(view.m_nPacketLength);
                if (view.m_hdr.m_byType == byType)
                {
                    m_byResult = view.m_hdr.m_byResult;
                    return TRUE;
                }
                continue;
            }
            if (m_nUsed > 0)
            {
                m_received.erase(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(m_nUsed));
                m_nUsed = 0;
            }
            char szChunk[8192];
            const int r = recv(m_socket, szChunk, sizeof(szChunk), 0);
            if (r <= 0)
                return FALSE;
            m_received.insert(m_received.end(), szChunk, szChunk + r);
        }
    }
};

// Handles the window messages waiting, as the client's message loop does
// between answers: the socket's read notices would pile up in the queue of a
// thread that never looks at it, and every later wait would go through them.
void HandleWaitingMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// One link under test: how it sends an order and reads its answer, and its
// times. The links are timed in turns, a round trip (or a batch) of each in
// every round, so that the machine's load weighs on all of them alike.
struct TimedLink
{
    const char* m_pszMode;
    std::function<BOOL()> m_send;
    std::function<BOOL()> m_read;
    std::vector<double> m_rounds; // one-by-one round trips after the warm-up
    double m_fBatchTime = 0;      // all batches
    double Median() const
    {
        std::vector<double> sorted = m_rounds;
        return ::Median(sorted);
    }
};
const int ROUNDS = 2000;
const int WARM_UP = 100;
const int BATCH = 10;
const int BATCHES = 200;

// Round trips one by one, then batches of BATCH orders sent before their
// answers are read. Between them the waiting messages are handled, as the
// client's loop does when no answer is outstanding.
BOOL TimeOrders(std::vector<TimedLink*>& links)
{
    for (int i = 0; i < ROUNDS + WARM_UP; i++)
        for (TimedLink* pLink : links)
        {
            LARGE_INTEGER liStart, liEnd;
            QueryPerformanceCounter(&liStart);
            if (!pLink->m_send() || !pLink->m_read())
            {
                bench::Error("%s order %d was not answered\n", pLink->m_pszMode, i);
                return FALSE;
            }
            HandleWaitingMessages();
            QueryPerformanceCounter(&liEnd);
            if (i >= WARM_UP) // the first ones warm up
                pLink->m_rounds.push_back(Microseconds(liStart, liEnd));
        }
    for (int b = 0; b < BATCHES; b++)
        for (TimedLink* pLink : links)
        {
            LARGE_INTEGER liStart, liEnd;
            QueryPerformanceCounter(&liStart);
            for (int i = 0; i < BATCH; i++)
                if (!pLink->m_send())
                {
                    bench::Error("%s order %d of batch %d was not sent\n", pLink->m_pszMode, i, b);
                    return FALSE;
                }
            for (int i = 0; i < BATCH; i++)
                if (!pLink->m_read())
                {
                    bench::Error("%s answer %d of batch %d did not come\n", pLink->m_pszMode, i, b);
                    return FALSE;
                }
            HandleWaitingMessages();
            QueryPerformanceCounter(&liEnd);
            pLink->m_fBatchTime += Microseconds(liStart, liEnd);
        }
    return TRUE;
}

void PrintTimes(const TimedLink& link)
{
    std::vector<double> sorted = link.m_rounds;
    std::sort(sorted.begin(), sorted.end());
    double fTotal = 0;
    for (double f : sorted)
        fTotal += f;
    const double fOneByOne = fTotal / double(sorted.size());
    const double fBatched = link.m_fBatchTime / (BATCHES * BATCH);
    const char* pszMode = link.m_pszMode;
    printf("order_round_trip_median_%s: %.1f us\n", pszMode, sorted[sorted.size() / 2]);
    printf("order_round_trip_p99_%s: %.1f us\n", pszMode, sorted[static_cast<size_t>(sorted.size() * 0.99)]);
    printf("order_one_by_one_per_order_%s: %.1f us\n", pszMode, fOneByOne);
    printf("order_batch%d_per_order_%s: %.1f us\n", BATCH, pszMode, fBatched);
    // Batches must not cost more per order than single round trips.
    printf("order_batch_to_one_by_one_ratio_%s: %.2f x\n", pszMode, fBatched / fOneByOne);
}

// A session logged in to a simulator of its own (nullptr when it failed).
std::unique_ptr<CTradeSession> OpenSession(const char* pszOptions, const std::wstring& strPortFile,
                                           CQuietHost& host)
{
    const int nPort = StartSimulator(pszOptions, strPortFile);
    if (nPort == 0)
    {
        bench::Error("the simulator did not start (QUOVEX_SIM_DIR)\n");
        return nullptr;
    }
    std::unique_ptr<CTradeSession> pSession(new CTradeSession);
    pSession->SetHost(&host);
    CString strRights, strOrderNo;
    if (!pSession->Create() || !pSession->Connect("127.0.0.1", nPort, nullptr, nullptr) ||
        !pSession->Login('*', 1, "cantrel", "80001234", "888888", strRights, strOrderNo, 0, "5.1"))
    {
        bench::Error("no session with the simulator\n");
        return nullptr;
    }
    return pSession;
}

TimedLink SessionLink(const char* pszMode, CTradeSession& session)
{
    TimedLink link;
    link.m_pszMode = pszMode;
    link.m_send = [&session]
    {
        TradeOrder order = MakeOrder();
        return session.SendOrder(order, 'G');
    };
    link.m_read = [&session] { return session.WaitForReply(TRADE_ORDER_ANS, FALSE); };
    return link;
}

// Back to back: all orders sent, then all answers read.
BOOL RunBurst(const char* pszMode, CTradeSession& session)
{
    const int BURST = 2000;
    LARGE_INTEGER liStart, liEnd;
    QueryPerformanceCounter(&liStart);
    for (int i = 0; i < BURST; i++)
    {
        TradeOrder order = MakeOrder();
        if (!session.SendOrder(order, 'G'))
        {
            bench::Error("order %d of the burst was not sent\n", i);
            return FALSE;
        }
    }
    LARGE_INTEGER liSent;
    QueryPerformanceCounter(&liSent);
    for (int i = 0; i < BURST; i++)
    {
        if (!session.WaitForReply(TRADE_ORDER_ANS, FALSE))
        {
            bench::Error("answer %d of the burst did not come\n", i);
            return FALSE;
        }
    }
    HandleWaitingMessages();
    QueryPerformanceCounter(&liEnd);
    const double fPerSecond = BURST / (Microseconds(liStart, liEnd) / 1e6);
    printf("orders_per_second_back_to_back_%s: %.0f orders/s\n", pszMode, fPerSecond);
    // Where the burst's time went: sending the orders, then reading the answers.
    printf("burst_send_time_%s: %.1f ms\n", pszMode, Microseconds(liStart, liSent) / 1000);
    printf("burst_read_time_%s: %.1f ms\n", pszMode, Microseconds(liSent, liEnd) / 1000);
    return TRUE;
}

BOOL RunAll(const std::wstring& strPortFile)
{
    // Orders are answered and not dealt, so each answer is the only packet.
    CQuietHost host;
    std::unique_ptr<CTradeSession> pPlain = OpenSession("--account --encrypt off --full-deal-limit 0", strPortFile, host);
    std::unique_ptr<CTradeSession> pEnciphered =
        OpenSession("--account --encrypt on --full-deal-limit 0", strPortFile, host);
    if (!pPlain || !pEnciphered)
        return FALSE;
    // The reference: the same orders, handled the same way by a simulator
    // started as the plain session's.
    const int nPort = StartSimulator("--account --encrypt off --full-deal-limit 0", strPortFile);
    CBareTradeLink bareLink;
    if (nPort == 0 || !bareLink.Connect(nPort))
    {
        bench::Error("the bare link did not log in\n");
        return FALSE;
    }
    TimedLink plain = SessionLink("plain", *pPlain);
    TimedLink enciphered = SessionLink("enciphered", *pEnciphered);
    TimedLink bare;
    bare.m_pszMode = "bare";
    bare.m_send = [&bareLink] { return bareLink.SendOrder(); };
    bare.m_read = [&bareLink] { return bareLink.ReadOrderAnswer(); };
    std::vector<TimedLink*> links = {&plain, &enciphered, &bare};
    if (!TimeOrders(links))
        return FALSE;
    for (const TimedLink* pLink : links)
        PrintTimes(*pLink);
    // The session's round trip over the bare link's.
    printf("order_rtt_to_bare_ratio_plain: %.2f x\n", plain.Median() / bare.Median());
    printf("order_rtt_to_bare_ratio_enciphered: %.2f x\n", enciphered.Median() / bare.Median());
    if (!RunBurst("plain", *pPlain) || !RunBurst("enciphered", *pEnciphered))
        return FALSE;
    for (CTradeSession* pSession : {pPlain.get(), pEnciphered.get()})
    {
        pSession->Logout("80001234", 1, 0);
        pSession->Close();
    }
    return TRUE;
}
}

int main()
{
    if (!AfxSocketInit() || Gf_DesInit(0) != 0)
    {
        bench::Error("sockets or cipher tables\n");
        return 1;
    }
    WCHAR szTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    const std::wstring strPortFile =
        std::wstring(szTemp) + L"tradesession-bench-" + std::to_wstring(GetCurrentProcessId()) + L".port";
    const BOOL bDone = RunAll(strPortFile);
    DeleteFileW(strPortFile.c_str());
    AfxSocketTerm();
    return bDone ? bench::ExitCode() : 1;
}
