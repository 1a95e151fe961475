// Speed of a quote list under pushed prices: one pane showing 150 goods x 40
// title columns, every cell inside its window. Class-10 packets go through the
// price manager's packet walk, which hands each applied item to the pane as the
// page does, and the changed cells are painted before the next packet. Figures:
// the latency from arrival to painted cells (median, p99), the pane's capacity,
// the backlog after 10 s at fixed offered rates of 1,000 and 2,000 packets a
// second, a full refresh, and the decoder alone over the same packets in the
// same run.
#include "BenchResult.h"
#include "BenchClock.h"
#include "BenchLanguage.h"
#include "QuotePane.h"

#include "AppMode.h"
#include "DataManagers.h"
#include "ExchangeManager.h"
#include "FrameWnd.h"
#include "GoodsManager.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"
#include "GroupManager.h"
#include "ModalAnswerer.h"
#include "ResourceHandle.h"
#include "TitleGroupItem.h"
#include "TitleManager.h"
#include "UserDirScope.h"
#include "WinApp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const int GOODS = 150;
const int COLUMNS = 40;
const char BENCH_GROUP[] = "测速抬头";

void Put16(std::vector<BYTE>& out, unsigned n)
{
    out.push_back(BYTE(n));
    out.push_back(BYTE(n >> 8));
}

void Put32(std::vector<BYTE>& out, unsigned long n)
{
    Put16(out, n & 0xFFFF);
    Put16(out, (n >> 16) & 0xFFFF);
}

// A class-10 packet of a goods: bid and ask of level 1 and the amount, and
// every fourth one a full tick with a new latest price and volume.
std::vector<BYTE> MakePacket(WORD wGoodsId, int nRound)
{
    std::vector<BYTE> out;
    Put16(out, 0);
    out.push_back(10);
    Put16(out, wGoodsId);
    int nBase = 1000 + wGoodsId * 7;
    int nMove = (nRound * 13 + wGoodsId) % 21 - 10;
    if (nRound % 4 == 0)
    {
        out.push_back(13);
        CTickRecord tick;
        tick.m_time = 1700000000 + nRound;
        tick.m_nPrice = nBase + nMove;
        tick.m_nVolume = 1000 + nRound;
        tick.m_nAmount = 50000 + nRound * 3;
        const BYTE* p = (const BYTE*)&tick;
        out.insert(out.end(), p, p + sizeof(tick));
        Put16(out, 0);
    }
    out.push_back(10);
    Put32(out, (unsigned long)(nBase + nMove - 1));
    out.push_back(8);
    Put32(out, (unsigned long)(nBase + nMove + 1));
    out.push_back(28);
    Put32(out, (unsigned long)(50000 + nRound));
    out[0] = BYTE(out.size());
    out[1] = BYTE(out.size() >> 8);
    return out;
}

// The walk hands every applied item on to the pane, as the page does.
void OnItem(CGoodsPriceExItem* pItem, BYTE byType, void* pContext)
{
    static_cast<CQuotePane*>(pContext)->OnReceive(byType, pItem);
}

// One packet as the page hands it over (the pane told where it begins and
// ends), then the messages it left handled: its cells painted.
void Deliver(CQuotePane* pPane, const std::vector<BYTE>& packet)
{
    pPane->OnQuotePacket(FALSE);
    GpGoodsPriceManager->ReceiveQuotePacket(packet.data(), int(packet.size()), OnItem, pPane);
    pPane->OnQuotePacket(TRUE);
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    pPane->m_grid.UpdateWindow();
}

double Percentile(std::vector<double> values, double fShare)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t n = (size_t)(fShare * double(values.size() - 1));
    return values[n];
}
} // namespace

int main()
{
    CWinApp app("quotepage bench");
    CModalRecorder boxes;
    CModalAnswerScope boxScope(&boxes);
    testsupport::UserDirScope userDir(L"quotepage");

    HINSTANCE hLanguage = bench::LoadLanguageLibrary();
    if (hLanguage == NULL)
    {
        bench::Error("no language library\n");
        return 1;
    }
    AfxSetResourceHandle(hLanguage);

    Gf_SetAppMode(APPMODE_ONLINE);
    Gf_CreateDataManagers();
    std::vector<CGoodsMainInfo> goods(GOODS);
    for (int i = 0; i < GOODS; i++)
    {
        goods[i].m_wGoodsId = WORD(i + 1);
        snprintf(goods[i].m_szName, sizeof(goods[i].m_szName), "商品%d", i + 1);
        char szCode[16];
        snprintf(szCode, sizeof(szCode), "G%d", 1000 + i);
        memcpy(goods[i].m_szCode, szCode, strlen(szCode));
        goods[i].m_byExchange = BYTE(i % 4);
    }
    GpGoodsManager->SetAllGoods(goods.data(), WORD(goods.size()));
    for (BYTE by = 0; by < 4; by++)
    {
        GpExchangeManager->AddExchange(by, "EX", 0);
        GpExchangeManager->SetExchangeKind(by, 10);
    }
    std::vector<CTitleItem> titles(66);
    for (int i = 0; i < 66; i++)
    {
        titles[i].m_byTitleId = BYTE(i + 1);
        snprintf(titles[i].m_szName, sizeof(titles[i].m_szName), "T%d", i + 1);
        int t = i + 1;
        titles[i].m_byPriceFlag = (t >= 6 && t <= 10) || t == 18 || t == 19 || t == 20 || t == 29 ||
                                  (t >= 38 && t <= 42) || (t >= 48 && t <= 52);
    }
    GpTitleManager->SetTitles(titles.data(), 66);
    // The first price reply: every goods with a price item.
    std::vector<char> reply(10 + GOODS * sizeof(CGoodsPriceItem), 0);
    reply[0] = 'e';
    reply[1] = 2;
    DWORD dwLength = DWORD(reply.size());
    memcpy(&reply[4], &dwLength, 4);
    for (int i = 0; i < GOODS; i++)
    {
        CGoodsPriceItem item;
        item.m_wGoodsId = WORD(i + 1);
        item.m_Tick.m_nPrice = 1000 + (i + 1) * 7;
        item.m_Tick.m_nVolume = 1000;
        item.m_nPrevClose = 1000 + (i + 1) * 7;
        item.m_nHigh = item.m_nPrevClose + 50;
        item.m_nLow = item.m_nPrevClose - 50;
        item.m_byPriceUnit = 10;
        item.m_byDecimals = 2;
        memcpy(&reply[10 + i * sizeof(CGoodsPriceItem)], &item, sizeof(item));
    }
    GpGoodsPriceManager->ProcessPriceReply(reply.data(), (unsigned long)reply.size());

    bool bOwnGroups = GpTitleGroups == NULL;
    if (bOwnGroups)
        GpTitleGroups = new CGroupManager(1);
    CTitleGroupItem* pGroup = new CTitleGroupItem;
    pGroup->m_strName = BENCH_GROUP;
    for (int t = 1; t <= COLUMNS; t++)
        pGroup->m_aIds.Add(WORD(t));
    GpTitleGroups->AddGroup(pGroup);

    // The pane's window holds every cell: 40 columns of 48 pixels, 151 rows of 15.
    const int cx = COLUMNS * 48 + 40, cy = (GOODS + 1) * 15 + 40;
    CFrameWnd* pFrame = new CFrameWnd;
    pFrame->Create(NULL, "quotepage", WS_POPUP | WS_VISIBLE, CRect(0, 0, cx, cy));
    CQuotePane* pPane = new CQuotePane;
    if (!pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, cx, cy), pFrame, 7000, NULL))
    {
        bench::Error("no pane\n");
        return 1;
    }
    pPane->OnInitialUpdate();
    // The layout as the page's sizing gives it.
    pPane->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
    pPane->SetTitleGroup(BENCH_GROUP, TRUE);
    for (int c = 1; c <= COLUMNS; c++)
        pPane->m_grid.SetColWidth(c, 48);
    CWordArray arIds;
    for (int i = 1; i <= GOODS; i++)
        arIds.Add(WORD(i));
    pPane->m_pItems->SetGoodsList(arIds);
    pPane->m_nRows = GOODS;
    pPane->m_grid.SetRowCount(GOODS + 1);
    pPane->ApplyRowHeight(-1, GOODS);
    pPane->m_nTopRow = 1;
    pPane->CountVisibleRows();
    pPane->m_grid.UpdateWindow();
    if (pPane->m_nVisibleRows != GOODS)
    {
        CRect rcPane, rcGrid;
        pPane->GetClientRect(&rcPane);
        pPane->m_grid.GetClientRect(&rcGrid);
        printf("note: %d of %d rows visible (pane %dx%d, grid %dx%d, client height %d)\n", pPane->m_nVisibleRows, GOODS,
               rcPane.Width(), rcPane.Height(), rcGrid.Width(), rcGrid.Height(), pPane->m_nClientHeight);
    }

    // The packets, in a fixed order of goods.
    const int PACKETS = 4000;
    std::vector<std::vector<BYTE>> packets;
    packets.reserve(PACKETS);
    for (int n = 0; n < PACKETS; n++)
        packets.push_back(MakePacket(WORD((n * 37) % GOODS + 1), n / GOODS));

    // Full refresh.
    double t0 = bench::Now();
    pPane->RefreshQuotes();
    pPane->m_grid.UpdateWindow();
    bench::Report("quotepage_full_refresh", (bench::Now() - t0) * 1000.0, "ms");

    // Latency from arrival to painted cells, one packet after another.
    std::vector<double> latencies;
    latencies.reserve(PACKETS);
    double fLastRestore = bench::Now();
    for (const std::vector<BYTE>& packet : packets)
    {
        double fStart = bench::Now();
        Deliver(pPane, packet);
        latencies.push_back((bench::Now() - fStart) * 1000.0);
        if (bench::Now() - fLastRestore >= 0.5)
        {
            // The frame's 500 ms tick restores the marks.
            pPane->RestoreFlashes();
            fLastRestore = bench::Now();
        }
    }
    bench::Report("quotepage_latency_median", Percentile(latencies, 0.5), "ms");
    bench::Report("quotepage_latency_p99", Percentile(latencies, 0.99), "ms");

    // Capacity: packets a second while the pane is never idle.
    double fCapacityStart = bench::Now();
    int nDone = 0;
    while (bench::Now() - fCapacityStart < 3.0)
    {
        const std::vector<BYTE>& packet = packets[size_t(nDone) % packets.size()];
        Deliver(pPane, packet);
        if (++nDone % 500 == 0)
            pPane->RestoreFlashes();
    }
    double fCapacity = nDone / (bench::Now() - fCapacityStart);
    bench::Report("quotepage_capacity", fCapacity, "pushes/s");

    // Ten seconds at fixed offered rates: packets arrive on a clock; the
    // backlog is how far the pane runs behind it in the last second.
    for (double fRate : {1000.0, 2000.0})
    {
        double fRunStart = bench::Now();
        long nSent = 0;
        double fLastBacklog = 0;
        double fTick = fRunStart;
        while (true)
        {
            double fNow = bench::Now();
            double fElapsed = fNow - fRunStart;
            if (fElapsed >= 10.0)
                break;
            long nDue = (long)(fElapsed * fRate);
            if (nSent >= nDue)
            {
                ::Sleep(0);
                continue;
            }
            Deliver(pPane, packets[size_t(nSent) % packets.size()]);
            nSent++;
            if (fElapsed >= 9.0)
                fLastBacklog = std::max(fLastBacklog, double(nDue - nSent) / fRate);
            if (bench::Now() - fTick >= 0.5)
            {
                pPane->RestoreFlashes();
                fTick = bench::Now();
            }
        }
        char szName[64];
        snprintf(szName, sizeof(szName), "quotepage_backlog_ms_at_%d", int(fRate));
        bench::Report(szName, fLastBacklog * 1000.0, "ms");
    }

    // The decoder alone over the same packets.
    double fDecodeStart = bench::Now();
    int nDecoded = 0;
    while (bench::Now() - fDecodeStart < 1.0)
    {
        for (const std::vector<BYTE>& packet : packets)
            GpGoodsPriceManager->ReceiveQuotePacket(packet.data(), int(packet.size()));
        nDecoded += PACKETS;
    }
    bench::Report("quotepage_decoder_only", nDecoded / (bench::Now() - fDecodeStart), "packets/s");

    pPane->DestroyWindow();
    pFrame->DestroyWindow();
    if (bOwnGroups)
    {
        delete GpTitleGroups;
        GpTitleGroups = NULL;
    }
    Gf_DestroyDataManagers();
    AfxSetResourceHandle(NULL);
    ::FreeLibrary(hLanguage);
    return bench::ExitCode();
}
