// The trade link's mutation loop on demand: 1,000 seeded rounds (or the number
// given as the first argument or in QUOVEX_FUZZ_ROUNDS, 100000 for the long
// run; QUOVEX_FUZZ_SEED sets the first seed)
// of damaged packets through the session's reader and dispatcher, each
// followed by a sound answer on a new connection. Prints rounds per second
// and the failed rounds (each with its seed, so it can be run again).
#include "BenchResult.h"
#include "FuzzSupport.h"
#include "TempFolder.h"
#include "TradeLinkFuzz.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    // A benchmark run's default finishes within a minute; 100000 is the long run.
    const uint32_t nRounds = fuzzsupport::RoundCount(argc, argv, 1000);
    const uint32_t nFirst = fuzzsupport::FirstSeed(1);
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    tempfolder::TempFolder folder(L"fuzz_tradelink");
    fuzzsupport::CCurrentFolder current(folder.Wide());
    if (!current.IsChanged())
    {
        printf("no temporary folder\n");
        return 1;
    }
    int nFailures = 0;
    long long nDispatched = 0;
    LARGE_INTEGER liFrequency, liStart, liEnd;
    QueryPerformanceFrequency(&liFrequency);
    {
        tradefuzz::CTradeLinkFuzz fuzz;
        if (!fuzz.IsGuarded())
        {
            printf("no guard page\n");
            return 1;
        }
        fuzzsupport::CFaultReport report;
        QueryPerformanceCounter(&liStart);
        for (uint32_t nSeed = nFirst; nSeed < nFirst + nRounds; nSeed++)
        {
            char szRound[64];
            snprintf(szRound, sizeof(szRound), "trade link round, seed %u", nSeed);
            fuzzsupport::CFaultReport::Set(szRound);
            std::string strError;
            if (!fuzz.Round(nSeed, strError))
            {
                nFailures++;
                printf("failed seed %u: %s after %s\n", nSeed, strError.c_str(), fuzz.What().c_str());
            }
        }
        QueryPerformanceCounter(&liEnd);
        nDispatched = fuzz.Dispatched();
    }
    Gf_EmptyTradeLists();
    const double fSeconds = double(liEnd.QuadPart - liStart.QuadPart) / double(liFrequency.QuadPart);
    printf("fuzz_tradelink_rounds: %u rounds\n", nRounds);
    printf("fuzz_tradelink_rate: %.0f rounds/s\n", fSeconds > 0 ? nRounds / fSeconds : 0.0);
    printf("fuzz_tradelink_failures: %d rounds\n", nFailures);
    printf("fuzz_tradelink_dispatched: %lld packets\n", nDispatched);
    WSACleanup();
    return nFailures == 0 ? bench::ExitCode() : 2;
}
