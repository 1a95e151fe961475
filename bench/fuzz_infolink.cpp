// The information link's mutation loops on demand: 1,000 seeded rounds each
// (or the number given as the first argument or in QUOVEX_FUZZ_ROUNDS, 100000
// for the long run; QUOVEX_FUZZ_SEED sets the first seed) of damaged replies and pushes through the model's parsers and of
// damaged frame streams through the link's frame reader over loopback, against
// a guard page, each followed by a sound exchange. Prints rounds per second
// and the failed rounds (each with its seed, so it can be run again). With
// QUOVEX_SIM_DIR set, the request library's rounds against the information
// simulator follow (a tenth of the rounds: each takes a connection).
#include "BenchResult.h"
#include "AppMode.h"
#include "FuzzSupport.h"
#include "GoodsManager.h"
#include "InfoLinkFuzz.h"
#include "ModalAnswerer.h"
#include "SimLaunch.h"
#include "TempFolder.h"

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
// The request rounds against a simulator of their own, steered over its control channel.
void RunRequestRounds(infofuzz::CPayloadFuzz& payloads, uint32_t nFirst, uint32_t nRounds)
{
    tempfolder::TempFolder folder(L"fuzz_infolink");
    std::string strError;
    const int nPort = simlaunch::StartSimulator("InfoSim", folder.Wide() + L"\\port.txt",
                                                "--quiet --idle-timeout 20 --rate 0 --log /dev/null", true, strError);
    CDravenko control;
    LINK_FRAME frame;
    if (nPort == 0 || !control.Connect("127.0.0.1", nPort, 5000) ||
        !control.SendHello(LINK_CHANNEL_CONTROL, nullptr, 0) || control.ReceiveFrame(frame, 5000) != 1 ||
        frame.byType != LINK_FRAME_WELCOME)
    {
        printf("simulator: %s\n", strError.empty() ? "no control channel" : strError.c_str());
        return;
    }
    DWORD dwSequence = 1;
    auto command = [&](const std::string& strCommand)
    {
        const DWORD dw = dwSequence++;
        if (!control.SendFrame(LINK_FRAME_CONTROL, 0, dw, strCommand.data(), static_cast<DWORD>(strCommand.size())))
            return std::string("ERR control link");
        for (;;)
        {
            LINK_FRAME answer;
            if (control.ReceiveFrame(answer, 10000) != 1)
                return std::string("ERR no answer");
            if (answer.byType == LINK_FRAME_CONTROL_ANSWER && answer.dwSequence == dw)
                return std::string(reinterpret_cast<const char*>(answer.pPayload), answer.dwLength);
        }
    };
    {
        CNetRequestManager manager;
        manager.SetServerPara("127.0.0.1", nPort, nPort + 1);
        manager.SetPath("C:\\Quovex\\CFG\\fuzz\\", "C:\\Quovex\\CFG\\fuzz\\Data\\Quovex.ini");
        infofuzz::CRequestFuzz fuzz(manager, payloads, command);
        RunRounds(fuzz, "request", nFirst, nRounds);
    }
    command("quit");
}
} // namespace

int main(int argc, char** argv)
{
    // A benchmark run's default finishes within a minute; 100000 is the long run.
    const uint32_t nRounds = fuzzsupport::RoundCount(argc, argv, 1000);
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
        if (getenv("QUOVEX_SIM_DIR") != nullptr)
            RunRequestRounds(payloads, nFirst, nRounds / 10 > 0 ? nRounds / 10 : 1);
    }
    delete GpGoodsManager;
    GpGoodsManager = nullptr;
    WSACleanup();
    return bench::ExitCode();
}
