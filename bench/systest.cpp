// The trading-system test's search: combinations per second of the KD
// buy/sell-point formula over 2,000 day bars through the worker's steps
// (history request, chunks, signal collection, statistics; without the pause
// after each combination; the goods' chunks fetched once and kept for every
// combination, as the worker keeps them), beside bare calculations of the
// same formula, bars and parameters in the same run.
#include "BenchResult.h"
#include "SysTestDlg.h"

#include "BenchClock.h"
#include "GraphDataMgr.h"
#include "GraphDataRequestPath.h"
#include "PeriodRecord.h"
#include "SelfFormulaMgr.h"
#include "UserDirScope.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const int BARS = 2000;
// The remainder is 76,800, so this gives 1199923200, a whole number of days. Adding 1,999 days for
// the last bar gives 1372636800, which still fits an INT32.
const INT32 FIRST_DAY = 1200000000 - 1200000000 % 86400;

// The history cache answered from one series.
class SeriesPath : public IHisDataRequestPath
{
public:
    std::vector<CPeriodRecord> m_bars;
    long long m_nRequests = 0;
    long long m_nRecords = 0;

    // Answers with no records and leaves the counters alone, so a request arriving this way would
    // not show in the reported figures.
    void* GetData(CGraphData*, int*, int* pnCount, WORD, int, CWnd*) override
    {
        *pnCount = 0;
        return NULL;
    }
    void* GetTimeRangeData(CGraphData*, WORD, int, CTime, CTime, int* pnCount) override
    {
        *pnCount = 0;
        return NULL;
    }
    // Both ends of the time range are inclusive, and the bars must be in ascending time order for
    // the two scans to work. The count is read as the limit before it is overwritten with the
    // number found. With a start at bar 10 and a limit of 100, nFirst is 10, nEnd stops at 110 and
    // 100 comes back.
    void* GetTimeRangeDataEx(CGraphData*, WORD, int, CTime timeFrom, CTime timeTo, int* pnCount, CWnd*) override
    {
        const int nWanted = *pnCount;
        size_t nFirst = 0;
        while (nFirst < m_bars.size() && m_bars[nFirst].m_time < timeFrom.GetTime32())
            nFirst++;
        size_t nEnd = nFirst;
        while (nEnd < m_bars.size() && m_bars[nEnd].m_time <= timeTo.GetTime32() && int(nEnd - nFirst) < nWanted)
            nEnd++;
        *pnCount = int(nEnd - nFirst);
        // An empty answer still counts as a request, adding no records.
        m_nRequests++;
        m_nRecords += *pnCount;
        // The caller gets a pointer into m_bars itself, so the vector must not be resized while
        // answers are in use. An empty range returns NULL, because nFirst may then equal the size
        // and index no bar.
        return *pnCount > 0 ? &m_bars[nFirst] : NULL;
    }
    int OnHisDataReply(CGraphData*, const BYTE*, int) override { return 0; }
    void OnRealTimeData(CGraphData*, int, int) override {}
};
} // namespace

int main()
{
    testsupport::UserDirScope userDir(L"systestbench", {L"Data\\SelfFunc"});
    GpSelfFormulaMgr = new CSelfFormulaMgr;
    CBaseIndexSet system;
    memset(&system, 0, sizeof(system));
    strcpy(system.m_szName, "QvxProm");
    system.m_byKind = FORMULA_KIND_TRADE;
    strcpy(system.m_szFormula, "RSV = (C-LLV(L,N))/(HHV(H,N)-LLV(L,N))*100; K = SMA(RSV,M1,1); D = SMA(K,M2,1); "
                               "BUY: CROSS(K,D) AND K<50; SELL: CROSS(D,K) AND K>50");
    const char* pszNames[3] = {"N", "M1", "M2"};
    // These ranges are repeated as literal bounds in the three timed loops below, so both must
    // change together. They span 26 * 5 * 5 = 650 combinations at a step of 1.
    const INT16 nLower[3] = {5, 2, 2}, nUpper[3] = {30, 6, 6}, nValue[3] = {9, 3, 3};
    for (int i = 0; i < 3; i++)
    {
        strcpy(system.m_szParamNames[i], pszNames[i]);
        system.m_nLower[i] = nLower[i];
        system.m_nUpper[i] = nUpper[i];
        system.m_nValue[i] = nValue[i];
        system.m_nStep[i] = 1;
    }
    if (GpSelfFormulaMgr->AddFormula(&system) != 1)
    {
        printf("systest: the formula could not be stored\n");
        return 1;
    }

    SeriesPath path;
    path.m_bars.resize(BARS);
    for (int i = 0; i < BARS; i++)
    {
        CPeriodRecord& bar = path.m_bars[size_t(i)];
        // The close is a sine wave of about 57 bars plus a remainder of 0 to 22, the same in every
        // run. Bar 1 gives 1000 + 33 + 7 = 1040.
        const int c = 1000 + int(300 * std::sin(i / 9.0)) + (i * 7919) % 23;
        bar.m_time = FIRST_DAY + 86400 * i;
        bar.m_nOpen = c - 3;
        // High and low stand 24 apart on every bar, so the formula's divisor HHV(H,N)-LLV(L,N) is
        // at least 24 and cannot be zero.
        bar.m_nHigh = c + 12;
        bar.m_nLow = c - 12;
        bar.m_nClose = c;
        bar.m_nVolume = 1000 + i % 500;
    }
    // The path is a local of main, so this registration is taken back at the end, before the
    // object goes out of scope.
    Gf_SetHisDataRequestPath(&path);
    GpGraphDataMgr = new CGraphDataMgr;

    // The worker's steps on this thread: the requests are answered directly.
    CSysTestDlg dlg(NULL);
    // The test period starts at bar 10, which leaves ten earlier bars in the series.
    dlg.m_timeStart = CTime::FromTime32(path.m_bars[10].m_time);
    dlg.m_timeEnd = CTime::FromTime32(path.m_bars[BARS - 1].m_time);
    const FormulaGoodsContext context = CSelfFormulaMgr::ReadGoodsContext(1);
    std::vector<float> state(SYSTEST_STATE_FLOATS, 0.0f);
    const CBaseIndexSet* pSystem = GpSelfFormulaMgr->FindFormula("QvxProm", FORMULA_KIND_TRADE);
    const long long nCombinations = CSysTestDlg::CountCombinations(*pSystem);

    // The three loops run in turns, several rounds; each loop's best round
    // counts, so that the load of a busy machine in one stretch does not fall
    // on one loop alone.
    const int ROUNDS = 3;
    long long nDone = 0;
    long long nRequests = 0;
    long long nRecords = 0;
    double fLoop = 0, fBare = 0, fChunks = 0;
    std::vector<BYTE> signals(BARS);
    for (int nRound = 0; nRound < ROUNDS; nRound++)
    {
        // The path's counters run on through all rounds, so a round's own share is the difference
        // from these values.
        const long long nRequestsBefore = path.m_nRequests;
        const long long nRecordsBefore = path.m_nRecords;
        double fStart = bench::Now();
        nDone = 0;
        // As the worker does for each goods: its chunks are asked for once.
        dlg.BeginGoodsHistory(1);
        for (int n = 5; n <= 30; n++)
            for (int m1 = 2; m1 <= 6; m1++)
                for (int m2 = 2; m2 <= 6; m2++)
                {
                    const INT32 params[4] = {n, m1, m2, 0};
                    // Setting the parameters directly lets the loops choose the combination. The
                    // fourth entry is zero, as the formula has three parameters.
                    memcpy(dlg.m_nParams, params, sizeof(params));
                    dlg.RunHistoryChunks(1, pSystem, context, 100.0f, state.data());
                    dlg.ComputeStatistics(1, dlg.m_arResults);
                    nDone++;
                }
        // The clock is read before the history is ended and the results are deleted, so that
        // cleanup is not timed. BeginGoodsHistory is inside the measured time.
        const double fLoopRound = bench::MillisecondsSince(fStart) / 1000.0;
        dlg.EndGoodsHistory();
        // The array holds untyped pointers, so the cast is needed to run the right destructor.
        // RemoveAll then drops the dead pointers, or the next round would delete them again.
        for (INT_PTR i = 0; i < dlg.m_arResults.GetSize(); i++)
            delete static_cast<CTestResultItem*>(dlg.m_arResults[i]);
        dlg.m_arResults.RemoveAll();
        nRequests = path.m_nRequests - nRequestsBefore;
        nRecords = path.m_nRecords - nRecordsBefore;

        fStart = bench::Now();
        for (int n = 5; n <= 30; n++)
            for (int m1 = 2; m1 <= 6; m1++)
                for (int m2 = 2; m2 <= 6; m2++)
                {
                    const int params[4] = {n, m1, m2, 0};
                    WORD wReach = 0;
                    // The lock is taken anew for each combination and covers both setting the
                    // goods context and the calculation that follows, so its cost is part of the
                    // bare time.
                    CSelfFormulaMgr::CStoreLock lock(*GpSelfFormulaMgr);
                    GpSelfFormulaMgr->SetGoodsContext(context);
                    GpSelfFormulaMgr->GetIndexValue("QvxProm", path.m_bars.data(), signals.data(), BARS, 1440, 100.0f,
                                                    wReach, FORMULA_KIND_TRADE, state.data(), 1, params);
                }
        const double fBareRound = bench::MillisecondsSince(fStart) / 1000.0;

        // The same chunks as bare calls: the first over all but the look-ahead
        // record, the continued one from reach + 2 records before it.
        fStart = bench::Now();
        for (int n = 5; n <= 30; n++)
            for (int m1 = 2; m1 <= 6; m1++)
                for (int m2 = 2; m2 <= 6; m2++)
                {
                    const int params[4] = {n, m1, m2, 0};
                    WORD wReach = 0;
                    CSelfFormulaMgr::CStoreLock lock(*GpSelfFormulaMgr);
                    GpSelfFormulaMgr->SetGoodsContext(context);
                    GpSelfFormulaMgr->GetIndexValue("QvxProm", path.m_bars.data(), signals.data(), BARS - 1, 1440,
                                                    100.0f, wReach, FORMULA_KIND_TRADE, state.data(), 1, params);
                    // The first call's reach decides where the second begins. With a reach of 30,
                    // nNext is 1999 - 32 = 1967 and the second call gets 33 records: 32 already
                    // covered and the one left out before. The reach must stay at or below BARS -
                    // 3, or nNext turns negative.
                    const int nNext = BARS - 1 - (int(wReach) + 2);
                    // This call takes the state buffer the first one used, and passes 0 where the
                    // first passed 1, so the two must stay in this order with nothing else using
                    // the buffer between them.
                    GpSelfFormulaMgr->GetIndexValue("QvxProm", &path.m_bars[size_t(nNext)], signals.data(),
                                                    BARS - nNext, 1440, 100.0f, wReach, FORMULA_KIND_TRADE,
                                                    state.data(), 0, params);
                }
        const double fChunksRound = bench::MillisecondsSince(fStart) / 1000.0;
        // The first round sets the starting value. Compared with the initial 0, no measured time
        // would ever be smaller.
        if (nRound == 0 || fLoopRound < fLoop)
            fLoop = fLoopRound;
        if (nRound == 0 || fBareRound < fBare)
            fBare = fBareRound;
        if (nRound == 0 || fChunksRound < fChunks)
            fChunks = fChunksRound;
    }
    // nDone is reset in each round, so it is one round's 650 combinations and matches the single
    // best round it is divided by.
    bench::Report("systest_bare_chunks_rate", double(nDone) / fChunks, "combinations/s");

    bench::Report("systest_combinations", double(nCombinations), "combinations");
    bench::Report("systest_search_rate", double(nDone) / fLoop, "combinations/s");
    bench::Report("systest_bare_rate", double(nDone) / fBare, "calculations/s");
    // The ratio is of times, not rates: 1.2 s for the search against 1.0 s bare gives 1.2. The
    // bare time is that of the single calls over all bars, not of the chunked pair.
    bench::Report("systest_cost_ratio", fLoop / fBare, "x");
    bench::Goal("systest_cost_ratio", fLoop / fBare, bench::GOAL_AT_MOST, 1.3, "x");
    // The request and record counts are those of the last round, while the times come from the
    // best one.
    bench::Report("systest_requests_per_combination", double(nRequests) / double(nDone), "requests");
    bench::Report("systest_records_per_combination", double(nRecords) / double(nDone), "records");

    Gf_SetHisDataRequestPath(NULL);
    delete GpGraphDataMgr;
    GpGraphDataMgr = NULL;
    delete GpSelfFormulaMgr;
    GpSelfFormulaMgr = NULL;
    return bench::ExitCode();
}
