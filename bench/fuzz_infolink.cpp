// The information link's mutation loops on demand: 100,000 seeded rounds each
// (or the number given as the first argument; QUOVEX_FUZZ_SEED sets the first
// seed) of damaged replies and pushes through the model's parsers and of
// damaged frame streams through the link's frame reader over loopback, against
// a guard page, each followed by a sound exchange. Prints rounds per second
// and the failed rounds (each with its seed, so it can be run again).
#include "AppMode.h"
#include "FuzzSupport.h"
#include "GoodsManager.h"
#include "InfoLinkFuzz.h"
#include "ModalAnswerer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
const int GOODS = 20;

int ReadOnline()
{
    return APPMODE_ONLINE;
}

template <class TFuzz>
void RunRounds(TFuzz& fuzz, const char* pszName, uint32_t nFirst, uint32_t nRounds)
{
    LARGE_INTEGER liFrequency, liStart, liEnd;
    QueryPerformanceFrequency(&liFrequency);
    int nFailures = 0;
    QueryPerformanceCounter(&liStart);
    for (uint32_t nSeed = nFirst; nSeed < nFirst + nRounds; nSeed++)
    {
        char szRound[64];
        snprintf(szRound, sizeof(szRound), "%s round, seed %u", pszName, nSeed);
        fuzzsupport::CFaultReport::Set(szRound);
        std::string strError;
        if (!fuzz.Round(nSeed, strError))
        {
            nFailures++;
            printf("failed %s seed %u: %s after %s\n", pszName, nSeed, strError.c_str(), fuzz.What().c_str());
        }
    }
    QueryPerformanceCounter(&liEnd);
    const double fSeconds = double(liEnd.QuadPart - liStart.QuadPart) / double(liFrequency.QuadPart);
    printf("fuzz_infolink_%s_rounds: %u rounds\n", pszName, nRounds);
    printf("fuzz_infolink_%s_rate: %.0f rounds/s\n", pszName, fSeconds > 0 ? nRounds / fSeconds : 0.0);
    printf("fuzz_infolink_%s_failures: %d rounds\n", pszName, nFailures);
}
} // namespace

int main(int argc, char** argv)
{
    const uint32_t nRounds = argc > 1 ? static_cast<uint32_t>(strtoul(argv[1], nullptr, 10)) : 100000;
    const uint32_t nFirst = fuzzsupport::FirstSeed(1);
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    // Any message box a parser raises is answered and counted, never shown.
    CModalRecorder boxes;
    CModalAnswerScope boxScope(&boxes);
    Gf_SetAppModeReader(&ReadOnline);
    GpGoodsManager = new CGoodsManager;
    std::vector<CGoodsMainInfo> goods(GOODS);
    std::vector<CGoodsPriceItem> records(GOODS);
    for (int i = 0; i < GOODS; ++i)
    {
        goods[i].m_wGoodsId = WORD(i + 1);
        snprintf(goods[i].m_szCode, sizeof(goods[i].m_szCode), "F%05d", i + 1);
        goods[i].m_byExchange = BYTE(i % 4);
        records[i].m_wGoodsId = WORD(i + 1);
        records[i].m_Tick.m_nPrice = 10000;
    }
    GpGoodsManager->SetAllGoods(goods.data(), WORD(goods.size()));
    {
        CGoodsPriceManager prices;
        prices.SetPriceItems(records.data(), GOODS);
        infofuzz::CPayloadFuzz payloads(prices, GOODS);
        infofuzz::CFrameFuzz frames(payloads);
        if (!payloads.IsGuarded() || !frames.IsListening())
        {
            printf("no guard page or no loopback listener\n");
            return 1;
        }
        fuzzsupport::CFaultReport report;
        RunRounds(payloads, "reply", nFirst, nRounds);
        RunRounds(frames, "frame", nFirst, nRounds);
    }
    delete GpGoodsManager;
    GpGoodsManager = nullptr;
    WSACleanup();
    return 0;
}
