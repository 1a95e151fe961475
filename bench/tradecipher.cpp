// Throughput of the trade link's seal and open steps on full 5,120-byte
// bodies (DES under a fresh session key per packet, CRC-16, key rotation),
// and of the CRC-16 alone.
#include "BenchResult.h"
#include "TradeCipher.h"
#include "TradeKeyChain.h"
#include "TradePacket.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
const int BODY = 5120;

double Seconds(const LARGE_INTEGER& liStart, const LARGE_INTEGER& liEnd)
{
    // The frequency is asked for on each call, so the packet loop calls this only after its last
    // counter reading.
    LARGE_INTEGER liFrequency;
    QueryPerformanceFrequency(&liFrequency);
    return double(liEnd.QuadPart - liStart.QuadPart) / double(liFrequency.QuadPart);
}

double MegabytesPerSecond(double fBytes, double fSeconds)
{
    // These are decimal megabytes: 20,480,000 bytes in 0.5 s give 40.96. A zero time yields 0
    // instead of a division by zero.
    return fSeconds > 0 ? fBytes / fSeconds / 1e6 : 0;
}

void Report(const char* pszName, double fValue, const char* pszUnit)
{
    printf("%s: %.1f %s\n", pszName, fValue, pszUnit);
}
}

int main()
{
    if (Gf_DesInit(0) != 0)
    {
        bench::Error("cipher tables\n");
        return 1;
    }
    std::vector<BYTE> plain(BODY);
    // The cast keeps the low eight bits: index 8 gives 255, index 9 gives 286 - 256 = 30.
    for (int i = 0; i < BODY; i++)
        plain[i] = static_cast<BYTE>(i * 31 + 7);
    std::vector<BYTE> packet(TRADE_HEADER_SIZE + BODY);

    // The two chains live through all packets, and each packet is opened before the next is
    // sealed, so sender and receiver advance together.
    CTradeKeyChain sender, receiver;
    sender.m_bEncrypt = 1;
    receiver.m_bEncrypt = 1;

    const int PACKETS = 4000;
    double fSeal = 0, fOpen = 0;
    int nFailures = 0;
    for (int n = 0; n < PACKETS; n++)
    {
        TradePacketHeader hdr = {};
        hdr.m_byLead = TRADE_LEAD_LINK;
        hdr.m_byType = TRADE_QUERY_ORDERS_ANS;
        hdr.m_byFlags = TRADE_FLAGS_REQUEST;
        hdr.m_wBodyLength = BODY;
        Gf_TradeHeaderToNetwork(hdr);
        // Sealing and opening work in place on this buffer, so header and plain body are laid down
        // afresh for each packet, before the clock starts.
        memcpy(packet.data(), &hdr, TRADE_HEADER_SIZE);
        memcpy(packet.data() + TRADE_HEADER_SIZE, plain.data(), BODY);

        LARGE_INTEGER li0, li1, li2;
        QueryPerformanceCounter(&li0);
        sender.SealPacket(packet.data(), static_cast<int>(packet.size()));
        QueryPerformanceCounter(&li1);
        // The receiver's header is taken from the sealed packet, not from hdr, and turned to host
        // order first. This copy falls within the open time.
        TradePacketHeader hdrIn;
        memcpy(&hdrIn, packet.data(), TRADE_HEADER_SIZE);
        Gf_TradeHeaderToHost(hdrIn);
        const BOOL bGood = receiver.OpenPacket(hdrIn, packet.data() + TRADE_HEADER_SIZE);
        QueryPerformanceCounter(&li2);
        fSeal += Seconds(li0, li1);
        fOpen += Seconds(li1, li2);
        // The comparison comes after the last counter reading and so costs no measured time.
        if (!bGood || memcmp(packet.data() + TRADE_HEADER_SIZE, plain.data(), BODY) != 0)
            nFailures++;
    }
    if (nFailures != 0)
    {
        bench::Error("%d packets did not open to their plain body\n", nFailures);
        return 1;
    }
    const double fBytes = double(PACKETS) * BODY;
    // The bytes count once while both times are added, so 100 MB/s for each step alone would show
    // as 50 here.
    Report("seal_open_5120", MegabytesPerSecond(fBytes, fSeal + fOpen), "MB/s");
    Report("seal_5120", MegabytesPerSecond(fBytes, fSeal), "MB/s");
    Report("open_5120", MegabytesPerSecond(fBytes, fOpen), "MB/s");

    const int ROUNDS = 40000;
    // The volatile sink keeps the compiler from dropping the checksum calls, whose results are
    // otherwise unused.
    volatile WORD wSink = 0;
    LARGE_INTEGER li0, li1;
    QueryPerformanceCounter(&li0);
    for (int n = 0; n < ROUNDS; n++)
    {
        // One bit changes before each checksum, so no two successive calls see the same input.
        plain[n % BODY] ^= 1;
        wSink = wSink ^ Gf_Crc16(plain.data(), BODY);
    }
    QueryPerformanceCounter(&li1);
    Report("crc16_5120", MegabytesPerSecond(double(ROUNDS) * BODY, Seconds(li0, li1)), "MB/s");

    // Reference: the raw block cipher without keys, checksums or copies.
    QueryPerformanceCounter(&li0);
    Gf_DesSetKey(reinterpret_cast<const BYTE*>("PLOWMEDU"));
    // Each pass encrypts the previous pass's output in place. BODY is 640 whole 8-byte DES blocks,
    // so nothing is left over.
    for (int n = 0; n < 2000; n++)
        Gf_DesEncryptBlocks(plain.data(), BODY);
    QueryPerformanceCounter(&li1);
    Report("des_ecb_encrypt", MegabytesPerSecond(2000.0 * BODY, Seconds(li0, li1)), "MB/s");

    // Reference: drawing a session key from the system's random source.
    QueryPerformanceCounter(&li0);
    char szKey[TRADE_KEY_SIZE + 1];
    for (int n = 0; n < 20000; n++)
        Gf_DrawSessionKey(szKey);
    QueryPerformanceCounter(&li1);
    // The total is turned into microseconds per key: 0.1 s for 20,000 keys gives 5.
    Report("session_key", Seconds(li0, li1) / 20000 * 1e6, "us");
    return bench::ExitCode();
}
