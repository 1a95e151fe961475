// Decoding and applying pushed class-10 packets to the live items, beside a
// plain copy of the same bytes measured in the same run. The packets are of
// the kind the server pushes: a full tick, three ask and three bid prices,
// the ten level volumes, levels 4 and 5 of both sides, now and then a new
// high or low.
#include "BenchResult.h"
#include "GoodsPriceManager.h"
#include "AppMode.h"
#include "GoodsManager.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace
{
const int GOODS = 500;
const int PACKETS = 20000;

// Given to the mode reader in main, so that the program counts as online without any application
// set-up.
int ReadOnline()
{
    return APPMODE_ONLINE;
}

// Appends the number with its lowest byte first: 10000, which is 0x2710, becomes 10 27 00 00 in
// hex. The unsigned cast keeps the shift well defined for negative numbers.
void PutI32(std::vector<BYTE>& v, INT32 n)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(BYTE((UINT32(n) >> (8 * i)) & 0xFF));
}

// Packet i runs from offsets[i] to the next offset, or to the end of bytes for the last one.
// nRecords is the count the decoder must reach over all of them.
struct Packets
{
    std::vector<BYTE> bytes; // the packets one after another
    std::vector<int> offsets;
    long long nRecords = 0;
};

// The same seed gives the same packets on every run, so figures can be compared. Each goods keeps
// its own price and volume from packet to packet.
Packets MakePackets(unsigned nSeed)
{
    std::mt19937 random(nSeed);
    Packets packets;
    // Goods ids start at 1, so slot 0 stays unused.
    std::vector<INT32> prices(GOODS + 1, 10000);
    std::vector<INT32> volumes(GOODS + 1, 0);
    for (int n = 0; n < PACKETS; ++n)
    {
        WORD wGoodsId = WORD(1 + random() % GOODS);
        // The price moves by -2 to +2 and the new value is stored, so the next packet of this
        // goods goes on from there.
        INT32 nPrice = prices[wGoodsId] += int(random() % 5) - 2;
        volumes[wGoodsId] += 1 + int(random() % 50);
        // Header of five bytes: two for the length, filled in at the end, then class 10 and the
        // goods id, low byte first.
        std::vector<BYTE> p = {0, 0, 10, BYTE(wGoodsId & 0xFF), BYTE(wGoodsId >> 8)};
        p.push_back(13);
        CTickRecord tick;
        tick.m_time = 1797379200 + n;
        tick.m_nPrice = nPrice;
        tick.m_nVolume = volumes[wGoodsId];
        tick.m_nAmount = volumes[wGoodsId] * 10;
        const BYTE* pTick = reinterpret_cast<const BYTE*>(&tick);
        // The tick goes in as its bytes in memory, so the packet follows the layout of
        // CTickRecord; two more bytes complete the record.
        p.insert(p.end(), pTick, pTick + sizeof(tick));
        p.push_back(BYTE(n));
        p.push_back(0);
        int nRecords = 1;
        p.push_back(39);
        for (int i = 0; i < 3; ++i)
            PutI32(p, nPrice + 1 + i);
        p.push_back(40);
        for (int i = 0; i < 3; ++i)
            PutI32(p, nPrice - i);
        // A group of three prices counts as one record, so the two groups add 2 and not 6. With
        // the tick and the 14 single values a packet has 17 records, or 18 with a new high.
        nRecords += 2;
        static const BYTE VOLUME_TYPES[] = {17, 23, 18, 24, 19, 25, 59, 55, 60, 56, 57, 58, 53, 54};
        for (BYTE byType : VOLUME_TYPES)
        {
            p.push_back(byType);
            PutI32(p, INT32(random() % 500));
            ++nRecords;
        }
        if (random() % 4 == 0)
        {
            p.push_back(2);
            PutI32(p, nPrice + 3);
            ++nRecords;
        }
        // Only now is the size known. It includes the header itself.
        p[0] = BYTE(p.size() & 0xFF);
        p[1] = BYTE(p.size() >> 8);
        // The offset must be taken before the bytes are appended, while the size is still the
        // packet's start.
        packets.offsets.push_back(int(packets.bytes.size()));
        packets.bytes.insert(packets.bytes.end(), p.begin(), p.end());
        packets.nRecords += nRecords;
    }
    return packets;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}

int main()
{
    Gf_SetAppModeReader(&ReadOnline);
    GpGoodsManager = new CGoodsManager;
    std::vector<CGoodsMainInfo> goods(GOODS);
    std::vector<CGoodsPriceItem> records(GOODS);
    for (int i = 0; i < GOODS; ++i)
    {
        goods[i].m_wGoodsId = WORD(i + 1);
        snprintf(goods[i].m_szCode, sizeof(goods[i].m_szCode), "B%05d", i + 1);
        goods[i].m_byExchange = BYTE(i % 8);
        records[i].m_wGoodsId = WORD(i + 1);
        // The same starting price as in MakePackets, so the first pushes move it by small steps.
        records[i].m_Tick.m_nPrice = 10000;
    }
    GpGoodsManager->SetAllGoods(goods.data(), WORD(goods.size()));
    CGoodsPriceManager prices;
    prices.SetPriceItems(records.data(), GOODS);

    Packets packets = MakePackets(20261216u);
    const int ROUNDS = 50;
    std::vector<BYTE> copy(packets.bytes.size());

    // Warm both once.
    long long nApplied = 0;
    for (int nOffset : packets.offsets)
        nApplied += prices.ReceiveQuotePacket(&packets.bytes[nOffset], int(packets.bytes.size() - nOffset));
    memcpy(copy.data(), packets.bytes.data(), copy.size());
    // Every record must have been applied; a skipped or refused one would make the decoder look
    // faster than it is.
    if (nApplied != packets.nRecords)
    {
        fprintf(stderr, "quotedecode: %lld of %lld records applied\n", nApplied, packets.nRecords);
        return 1;
    }

    // Decoding and copying take turns, and each keeps its best trial: on a
    // shared machine a slow moment then hurts neither figure.
    const int TRIALS = 7;
    double fDecode = 1e30, fCopy = 1e30;
    unsigned nCheck = 0;
    for (int nTrial = 0; nTrial < TRIALS; ++nTrial)
    {
        auto start = std::chrono::steady_clock::now();
        for (int nRound = 0; nRound < ROUNDS; ++nRound)
        {
            for (int nOffset : packets.offsets)
                nApplied += prices.ReceiveQuotePacket(&packets.bytes[nOffset], int(packets.bytes.size() - nOffset));
        }
        fDecode = std::min(fDecode, Seconds(start));

        // The copy, packet by packet as the decoder sees them, into one buffer.
        start = std::chrono::steady_clock::now();
        for (int nRound = 0; nRound < ROUNDS; ++nRound)
        {
            size_t nCount = packets.offsets.size();
            for (size_t i = 0; i < nCount; ++i)
            {
                size_t nBegin = size_t(packets.offsets[i]);
                // The last packet has no next offset and ends with the buffer.
                size_t nEnd = i + 1 < nCount ? size_t(packets.offsets[i + 1]) : packets.bytes.size();
                memcpy(&copy[nBegin], &packets.bytes[nBegin], nEnd - nBegin);
            }
            // Reading a copied byte into a printed sum gives the copies a visible result, so the
            // optimizer has less room to drop them.
            nCheck += copy[size_t(nRound) % copy.size()];
        }
        fCopy = std::min(fCopy, Seconds(start));
    }

    // Records of one trial, not of all seven, because the times kept are those of a single best
    // trial.
    double fRecords = double(packets.nRecords) * ROUNDS;
    double fBytes = double(packets.bytes.size()) * ROUNDS;
    printf("quotedecode_records: %.0f records\n", fRecords);
    printf("quotedecode_bytes_per_record: %.1f bytes\n", double(packets.bytes.size()) / double(packets.nRecords));
    printf("quotedecode_records_per_second: %.0f records/s\n", fRecords / fDecode);
    printf("quotedecode_ns_per_record: %.2f ns\n", fDecode * 1e9 / fRecords);
    printf("memcpy_same_bytes_ns_per_record: %.2f ns\n", fCopy * 1e9 / fRecords);
    printf("memcpy_same_bytes_per_second: %.0f MB/s\n", fBytes / fCopy / 1e6);
    printf("quotedecode_to_memcpy_ratio: %.2f x\n", fDecode / fCopy);
    // Printing a live price ties the decoding to the output as well.
    printf("quotedecode_check: %u\n", nCheck + unsigned(prices.GetGoodsPriceExItem(1)->m_PriceItem.m_Tick.m_nPrice));
    delete GpGoodsManager;
    GpGoodsManager = NULL;
    return bench::ExitCode();
}
