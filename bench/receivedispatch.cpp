// Pushed quote records through the main frame's WM_RECV_DATA (an empty page,
// the index ticker on), beside the price manager's ReceiveQuotePacket alone on
// the same packets in the same run. The packets come from the information
// simulator through the receive library; only the time inside the frame's
// handler counts. The stopwatch is the processor's cycle counter (a read costs
// a few nanoseconds, where the performance counter costs ~90 under Wine, as
// much as the handler's own work on a packet of a few records), converted to
// seconds by the performance counter over the whole run.
//
// The frame's handler fetches its packet from the receive library (a call
// under the lock the receive thread shares) before its own work. Beside it:
// that fetch timed as the first touch of each packet (cold, before anything
// else reads it), and again after the handler (warm, as the handler's own
// fetch is, since the benchmark's first touch came before it); the frame's own
// part is its time less the median warm fetch per packet.
#include "BenchResult.h"
#include "AppMode.h"
#include "Coordinator.h"
#include "CreateContext.h"
#include "BenchSimControl.h"
#include "BenchTerminal.h"
#include "Dravenko.h"
#include "EmptyPane.h"
#include "GlobalObjects.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "JxHollivar.h"
#include "MessagePump.h"
#include "QuovexApp.h"
#include "QuovexDoc.h"
#include "ResourceHandle.h"
#include "SimLaunch.h"
#include "UserDirScope.h"

#include <intrin.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
const int GOODS_FIRST = 7; // stocks: every level moves
const int GOODS_COUNT = 20;
const int PACKETS_PER_GOODS = 1500;

int ReadOnline()
{
    return APPMODE_ONLINE;
}

int RecordSize(BYTE byType)
{
    switch (byType)
    {
    case 13:
        return 94;
    case 39:
    case 40:
        return 12;
    default:
        return 4;
    }
}

// The frame with a stopwatch around its WM_RECV_DATA.
class CBenchFrame : public CCoordinator
{
public:
    long long m_nRecords = 0;
    long long m_nPackets = 0;
    unsigned long long m_nCycles = 0;
    unsigned long long m_nColdFetchCycles = 0;     // the receive library's GetData, first touch of the packet
    std::vector<unsigned long long> m_warmFetches; // the same after the handler, per packet
    std::vector<std::vector<BYTE>> m_bodies; // for the reference run

    afx_msg LRESULT OnTimedRecvData(WPARAM wParam, LPARAM lParam)
    {
        const bool bValid = CJxHollivar::IsValidReceiver(GpHollivar) != FALSE;
        // The first touch of the packet: the fetch timed before anything reads it.
        unsigned long long t0 = __rdtsc();
        const BYTE* p = bValid ? reinterpret_cast<const BYTE*>(GpHollivar->GetData(BYTE(wParam >> 16))) : NULL;
        const unsigned long long nCold = __rdtsc() - t0;
        t0 = __rdtsc();
        LRESULT lResult = OnRecvData(wParam, lParam);
        m_nCycles += __rdtsc() - t0;
        if (p != NULL && p[0] == 10)
        {
            m_nColdFetchCycles += nCold;
            // The same fetch again, warm, as the handler's own was.
            t0 = __rdtsc();
            GpHollivar->GetData(BYTE(wParam >> 16));
            m_warmFetches.push_back(__rdtsc() - t0);
            DWORD dwBody = DWORD(p[4]) | (DWORD(p[5]) << 8) | (DWORD(p[6]) << 16) | (DWORD(p[7]) << 24);
            const BYTE* pBody = p + 10;
            const WORD wEnd = WORD(pBody[0] | (pBody[1] << 8));
            for (DWORD pos = 5; pos < wEnd; pos += 1 + RecordSize(pBody[pos]))
                m_nRecords++;
            m_nPackets++;
            m_bodies.emplace_back(pBody, pBody + dwBody);
        }
        return lResult;
    }
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CBenchFrame, CCoordinator)
    ON_MESSAGE(WM_RECV_DATA, OnTimedRecvData)
END_MESSAGE_MAP()
// clang-format on

int Fail(const char* pszWhat)
{
    bench::Error("%s\n", pszWhat);
    return 1;
}
}

int main()
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    testsupport::UserDirScope user(L"ReceiveBench", {L"Data\\System", L"Data\\News\\content", L"Data\\SysPage"});
    if (!user.IsValid())
        return Fail("no temporary folder");
    std::string strError;
    bench::CSimControl control;
    const int nPort = bench::StartInfoSim(user, 20, control, strError);
    if (nPort == 0)
        return Fail(strError.c_str());

    // The model: the simulator's goods, an item for each.
    std::vector<BYTE> goodsBytes = bench::FromHex(control.Command("table goods").substr(3));
    const size_t nGoods = goodsBytes.size() / sizeof(CGoodsMainInfo);
    if (nGoods < size_t(GOODS_FIRST + GOODS_COUNT))
        return Fail("no goods table");
    std::vector<CGoodsMainInfo> goods(nGoods);
    memcpy(goods.data(), goodsBytes.data(), nGoods * sizeof(CGoodsMainInfo));
    GpGoodsManager = new CGoodsManager;
    GpGoodsManager->SetAllGoods(goods.data(), WORD(nGoods));
    std::vector<CGoodsPriceItem> items(nGoods);
    for (size_t i = 0; i < nGoods; ++i)
        items[i].m_wGoodsId = goods[i].m_wGoodsId;
    CQuovexApp app;
    free(const_cast<LPTSTR>(app.m_pszProfileName));
    app.m_pszProfileName = _strdup((user.Path() + "\\App.ini").c_str());
    Gf_SetAppModeReader(&ReadOnline);
    GpGoodsPriceManager = new CGoodsPriceManager;
    GpGoodsPriceManager->SetPriceItems(items.data(), int(nGoods));

    // The frame with the language library's resources.
    HMODULE hLanguage = bench::LoadLanguageLibrary();
    if (hLanguage == NULL)
        return Fail("no language library");
    CQuovexDoc* pDoc = new CQuovexDoc;
    CBenchFrame* pFrame = new CBenchFrame;
    if (!bench::MakeMainFrame(pFrame, pDoc))
        return Fail("the frame was not made");
    if (pFrame->GetStockBar()->GetFirstIndexId() == 0xFFFF && pFrame->GetStockBar()->GetGoodsCount() == 0)
        printf("note: the index ticker found no goods\n");

    // The push link to the frame.
    if (!bench::ConnectPushLink(pFrame, nPort))
        return Fail("no push link");

    const long long nExpected = (long long)GOODS_COUNT * PACKETS_PER_GOODS;
    LARGE_INTEGER frequency, qpcStart, qpcEnd;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&qpcStart);
    const unsigned long long nCycleStart = __rdtsc();
    for (int i = 0; i < GOODS_COUNT; ++i)
        control.Command("push-goods bench " + std::to_string(GOODS_FIRST + i) + " " +
                        std::to_string(PACKETS_PER_GOODS));
    if (!testsupport::PumpUntil([&] { return pFrame->m_nPackets >= nExpected; }, 60000))
        return Fail("not every packet arrived");
    QueryPerformanceCounter(&qpcEnd);
    const double fCyclesPerSecond =
        double(__rdtsc() - nCycleStart) * double(frequency.QuadPart) / double(qpcEnd.QuadPart - qpcStart.QuadPart);
    const double fFrame = double(pFrame->m_nCycles) / fCyclesPerSecond;

    // The same packets through the decoder alone, best of three.
    double fDecode = 1e30;
    long long nDecoded = 0;
    for (int nTrial = 0; nTrial < 3; ++nTrial)
    {
        nDecoded = 0;
        LARGE_INTEGER t0, t1;
        QueryPerformanceCounter(&t0);
        for (const std::vector<BYTE>& body : pFrame->m_bodies)
            nDecoded += GpGoodsPriceManager->ReceiveQuotePacket(body.data(), int(body.size()));
        QueryPerformanceCounter(&t1);
        fDecode = std::min(fDecode, double(t1.QuadPart - t0.QuadPart) / double(frequency.QuadPart));
    }

    printf("receivedispatch_packets: %lld packets\n", pFrame->m_nPackets);
    printf("receivedispatch_records: %lld records\n", pFrame->m_nRecords);
    printf("receivedispatch_frame_records_per_second: %.0f records/s\n", double(pFrame->m_nRecords) / fFrame);
    printf("receivedispatch_frame_ns_per_record: %.1f ns\n", fFrame * 1e9 / double(pFrame->m_nRecords));
    const double fRecords = double(pFrame->m_nRecords);
    const double fColdFetch = double(pFrame->m_nColdFetchCycles) / fCyclesPerSecond;
    std::vector<unsigned long long> warm = pFrame->m_warmFetches;
    std::sort(warm.begin(), warm.end());
    const double fWarmFetch =
        warm.empty() ? 0 : double(warm[warm.size() / 2]) * double(warm.size()) / fCyclesPerSecond;
    printf("receivedispatch_fetch_cold_ns_per_record: %.1f ns\n", fColdFetch * 1e9 / fRecords);
    printf("receivedispatch_fetch_warm_ns_per_record: %.1f ns\n", fWarmFetch * 1e9 / fRecords);
    printf("receivedispatch_decoder_records_per_second: %.0f records/s\n", double(nDecoded) / fDecode);
    printf("receivedispatch_frame_to_decoder_ratio: %.2f x\n", (fFrame / fRecords) / (fDecode / double(nDecoded)));
    // The frame's own part: its time less its own (warm) fetch of each packet.
    if (fFrame > fWarmFetch)
        printf("receivedispatch_frame_without_fetch_to_decoder_ratio: %.2f x\n",
               ((fFrame - fWarmFetch) / fRecords) / (fDecode / double(nDecoded)));
    else
        bench::Error("the fetches took longer than the frame's handler: its own part not measured\n");

    GpHollivar->StopNetReceive();
    GpHollivar->FreeReceive();
    delete GpHollivar;
    GpHollivar = NULL;
    pFrame->DestroyWindow();
    delete pDoc;
    control.Command("quit");
    delete GpGoodsPriceManager;
    GpGoodsPriceManager = NULL;
    delete GpGoodsManager;
    GpGoodsManager = NULL;
    Gf_SetAppModeReader(NULL);
    AfxSetResourceHandle(NULL);
    ::FreeLibrary(hLanguage);
    g_szUserIniFile[0] = '\0';
    g_szSysIniFile[0] = '\0';
    return bench::ExitCode();
}
