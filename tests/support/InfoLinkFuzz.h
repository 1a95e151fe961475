#pragma once
// The information link's mutation loops.
//
// Replies and pushes: reply buffers 'e'/1, 'e'/2, 'e'/3 and 'e'/8 and class-10
// push packets, mutated (bit flips, lying total, count and packet lengths,
// truncation, sub-kind swaps, garbage), placed so that they end at a guard
// page and handed to the model's parsers; the title buffer the 'e'/1 parser
// writes into ends at a guard page too. After each round a sound price reply
// must still be applied.
//
// Frames: streams of link frames (replies, pushes, heartbeats, welcomes)
// mutated the same way and sent over loopback in pieces to the link's frame
// reader; every frame it hands out goes to the parser of its kind, its
// payload copied to the guard page's edge. The stream must end (a broken
// stream or the close) without a hang, and a new connection must carry a
// sound frame.
//
// Requests: the request library against the information simulator, whose
// answer to the next request is a damaged reply (framed by the simulator) or
// a damaged reply frame (raw bytes, then the connection closes). The request
// must end at once, with its reply or as lost, never by its time-out; a reply
// goes to the parser of its kind; a sound request must then be answered.
//
// Shared by the model tests (a few thousand rounds) and bench/fuzz_infolink.cpp.
#include "GuardPage.h"
#include "Mutation.h"

#include "Dravenko.h"
#include "GoodsPriceManager.h"
#include "GraphData.h"
#include "NetRequestManager.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace infofuzz
{
using mutation::Bytes;

inline void PutU16(Bytes& b, size_t nOffset, WORD w)
{
    b[nOffset] = BYTE(w);
    b[nOffset + 1] = BYTE(w >> 8);
}

inline void PutU32(Bytes& b, size_t nOffset, DWORD dw)
{
    for (int i = 0; i < 4; i++)
        b[nOffset + i] = BYTE(dw >> (8 * i));
}

inline void FillRandom(mutation::Random& random, BYTE* p, size_t n)
{
    for (size_t i = 0; i < n; i++)
        p[i] = BYTE(random.Next());
}

enum PayloadKind
{
    KIND_TITLES,     // 'e'/1
    KIND_PRICES,     // 'e'/2
    KIND_HISTORY,    // 'e'/3
    KIND_STATISTICS, // 'e'/8
    KIND_PUSH,       // class 10
    KIND_COUNT
};

// A sound reply 'e'/2 with these goods at these prices.
inline Bytes PriceReply(const std::vector<std::pair<WORD, INT32>>& goods)
{
    Bytes reply(10 + goods.size() * sizeof(CGoodsPriceItem), 0);
    reply[0] = 'e';
    reply[1] = 2;
    PutU32(reply, 4, DWORD(reply.size()));
    for (size_t i = 0; i < goods.size(); i++)
    {
        CGoodsPriceItem item; // every field, padding too, starts at zero
        item.m_wGoodsId = goods[i].first;
        item.m_Tick.m_nPrice = goods[i].second;
        item.m_byPriceUnit = 10;
        item.m_byDecimals = 2;
        memcpy(reply.data() + 10 + i * sizeof(CGoodsPriceItem), &item, sizeof(item));
    }
    return reply;
}

// A payload of a kind as the server would send it, with its layout for the mutator.
inline Bytes MakePayload(mutation::Random& random, PayloadKind nKind, int nGoods, mutation::Layout& layout)
{
    layout = mutation::Layout();
    Bytes b;
    const uint32_t nRecords = random.Below(6);
    switch (nKind)
    {
    case KIND_TITLES:
    {
        const uint32_t nTitles = 1 + random.Below(8);
        b.assign(10 + nRecords * (2 + 4 * nTitles), 0);
        b[0] = 'e';
        b[1] = 1;
        FillRandom(random, b.data() + 10, b.size() - 10);
        break;
    }
    case KIND_PRICES:
    {
        std::vector<std::pair<WORD, INT32>> goods;
        for (uint32_t i = 0; i < nRecords; i++)
            goods.push_back({WORD(1 + random.Below(nGoods)), INT32(random.Below(100000))});
        b = PriceReply(goods);
        // The rest of each record: anything.
        for (uint32_t i = 0; i < nRecords; i++)
            FillRandom(random, b.data() + 10 + i * sizeof(CGoodsPriceItem) + 2, random.Below(64));
        break;
    }
    case KIND_HISTORY:
        b.assign(20 + nRecords * 36, 0);
        b[0] = 'e';
        b[1] = 3;
        PutU32(b, 14, DWORD(-INT32(1 + random.Below(1000))));
        PutU16(b, 18, WORD(nRecords));
        FillRandom(random, b.data() + 20, b.size() - 20);
        layout.lengths.push_back({18, 2, false});
        layout.lengths.push_back({14, 4, false});
        break;
    case KIND_STATISTICS:
        b.assign(10 + nRecords * PERIOD_STAT_RECORD_SIZE, 0);
        b[0] = 'e';
        b[1] = 8;
        FillRandom(random, b.data() + 10, b.size() - 10);
        for (uint32_t i = 0; i < nRecords; i++)
            PutU16(b, 10 + i * PERIOD_STAT_RECORD_SIZE, WORD(1 + random.Below(nGoods)));
        break;
    default:
    {
        // u16 length, class 10, u16 goods id, then records: a type and its value.
        b = {0, 0, 10};
        b.push_back(0);
        b.push_back(0);
        PutU16(b, 3, WORD(1 + random.Below(nGoods)));
        for (uint32_t i = 0; i < 1 + nRecords; i++)
        {
            b.push_back(BYTE(random.OneIn(3) ? random.Next() : 1 + random.Below(60)));
            const uint32_t nValue = random.OneIn(4) ? random.Below(48) : 4;
            for (uint32_t k = 0; k < nValue; k++)
                b.push_back(BYTE(random.Next()));
        }
        PutU16(b, 0, WORD(b.size()));
        layout.lengths.push_back({0, 2, false});
        layout.nTypeOffset = 2;
        layout.types = {10};
        layout.nHeaderSize = 5;
        return b;
    }
    }
    PutU32(b, 4, DWORD(b.size()));
    layout.lengths.push_back({4, 4, false});
    layout.nTypeOffset = 1;
    layout.types = {1, 2, 3, 8};
    layout.nHeaderSize = nKind == KIND_HISTORY ? 20 : 10;
    return b;
}

// The parsers of the model over replies and pushes.
class CPayloadFuzz
{
public:
    CPayloadFuzz(CGoodsPriceManager& prices, int nGoods)
        : m_prices(prices), m_nGoods(nGoods), m_input(128 * 1024), m_output(64 * 1024)
    {
    }

    bool IsGuarded() const { return m_input.IsGuarded() && m_output.IsGuarded(); }

    // Hands the payload (whose kind is told by its first bytes) to its parser.
    void Parse(const BYTE* pData, size_t nLength, uint32_t nChoice)
    {
        if (nLength > m_input.Capacity())
            nLength = m_input.Capacity();
        const BYTE* p = m_input.Place(pData, nLength);
        const char* psz = reinterpret_cast<const char*>(p);
        const int n = static_cast<int>(nLength);
        if (nLength >= 3 && p[2] == 10 && nChoice % 2 == 0)
        {
            m_prices.ReceiveQuotePacket(p, n);
            return;
        }
        switch (nLength >= 2 ? p[1] : 0)
        {
        case 1:
        {
            const unsigned long nCapacity = nChoice % 4096;
            BYTE* pOut = const_cast<BYTE*>(m_output.End()) - nCapacity;
            CGoodsPriceManager::TakeTitleReply(psz, static_cast<unsigned long>(nLength), reinterpret_cast<char*>(pOut),
                                               nCapacity);
            break;
        }
        case 3:
        {
            int nPos = 0, nCount = 0;
            const BYTE* pRecords = CGraphData::CheckHisReply(p, n, &nPos, &nCount);
            // Whoever takes the records reads all of them.
            unsigned nSum = 0;
            for (int i = 0; pRecords != nullptr && i < nCount * 36; i++)
                nSum += pRecords[i];
            m_nSum += nSum;
            break;
        }
        case 8:
        {
            m_prices.TakePeriodStatReply(psz, static_cast<unsigned long>(nLength), static_cast<int>(nChoice % 24));
            for (int i = 1; i <= m_prices.GetPeriodStatCount(); i++)
            {
                int nValue = 0;
                m_prices.GetPeriodStatValue(m_prices.GetPeriodStat(i)->m_wGoodsId, BYTE(nChoice % 40), &nValue);
            }
            break;
        }
        default:
            m_prices.ProcessPriceReply(psz, static_cast<unsigned long>(nLength));
            break;
        }
    }

    // One round of a seed; false (with strError) when a sound reply is not applied after it.
    bool Round(uint32_t nSeed, std::string& strError)
    {
        mutation::Random random(nSeed);
        const PayloadKind nKind = static_cast<PayloadKind>(random.Below(KIND_COUNT));
        mutation::Layout layout;
        Bytes payload = MakePayload(random, nKind, m_nGoods, layout);
        mutation::Mutate(random, payload, layout, m_strWhat);
        char szKind[16];
        snprintf(szKind, sizeof(szKind), "kind %d ", static_cast<int>(nKind));
        m_strWhat = szKind + m_strWhat;
        Parse(payload.data(), payload.size(), random.Next());
        return SoundReply(random, strError);
    }

    const std::string& What() const { return m_strWhat; }

    bool SoundReply(mutation::Random& random, std::string& strError)
    {
        const WORD wGoods = WORD(1 + random.Below(m_nGoods));
        const INT32 nPrice = INT32(1000 + random.Below(100000));
        const Bytes reply = PriceReply({{wGoods, nPrice}});
        const char* p = reinterpret_cast<const char*>(m_input.Place(reply.data(), reply.size()));
        if (m_prices.ProcessPriceReply(p, static_cast<unsigned long>(reply.size())) != 1)
        {
            strError = "a sound price reply was refused";
            return false;
        }
        const CGoodsPriceExItem* pItem = m_prices.FindItem(wGoods);
        if (pItem == nullptr || pItem->m_PriceItem.m_Tick.m_nPrice != nPrice)
        {
            strError = "a sound price reply was not applied";
            return false;
        }
        return true;
    }

private:
    CGoodsPriceManager& m_prices;
    int m_nGoods;
    CGuardedBuffer m_input;
    CGuardedBuffer m_output;
    std::string m_strWhat;
    unsigned m_nSum = 0;
};

// The link's frame reader over loopback, its frames handed to the payload parsers.
class CFrameFuzz
{
public:
    explicit CFrameFuzz(CPayloadFuzz& payloads) : m_payloads(payloads)
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa = {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
        listen(m_listener, 4);
        int n = sizeof(sa);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&sa), &n);
        m_nPort = ntohs(sa.sin_port);
    }
    ~CFrameFuzz()
    {
        m_link.Close();
        closesocket(m_listener);
    }
    bool IsListening() const { return m_nPort != 0; }

    bool Round(uint32_t nSeed, std::string& strError)
    {
        mutation::Random random(nSeed);
        m_strWhat.clear();
        Bytes stream;
        const uint32_t nFrames = 1 + random.Below(4);
        for (uint32_t i = 0; i < nFrames; i++)
        {
            static const BYTE s_types[] = {LINK_FRAME_REPLY, LINK_FRAME_PUSH, LINK_FRAME_HEARTBEAT, LINK_FRAME_WELCOME,
                                           LINK_FRAME_CONTROL_ANSWER};
            const BYTE byType = s_types[random.Below(sizeof(s_types))];
            Bytes payload;
            if (byType == LINK_FRAME_REPLY || byType == LINK_FRAME_PUSH)
            {
                mutation::Layout layout;
                const PayloadKind nKind =
                    byType == LINK_FRAME_PUSH ? KIND_PUSH : static_cast<PayloadKind>(random.Below(KIND_PUSH));
                payload = MakePayload(random, nKind, 20, layout);
            }
            Bytes frame(LINK_HEADER_SIZE + payload.size());
            LinkWriteHeader(frame.data(), byType, 0, random.Below(8), DWORD(payload.size()));
            if (!payload.empty())
                memcpy(frame.data() + LINK_HEADER_SIZE, payload.data(), payload.size());
            mutation::Layout frameLayout;
            frameLayout.nTypeOffset = 2;
            frameLayout.types = {LINK_FRAME_REPLY, LINK_FRAME_PUSH, LINK_FRAME_HEARTBEAT, LINK_FRAME_WELCOME};
            frameLayout.lengths = {{8, 4, false}};
            frameLayout.nHeaderSize = LINK_HEADER_SIZE;
            std::string strWhat;
            mutation::Mutate(random, frame, frameLayout, strWhat);
            m_strWhat += strWhat + " ";
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        SOCKET peer = Connect();
        if (peer == INVALID_SOCKET)
        {
            strError = "no loopback connection";
            return false;
        }
        // In a few pieces, then the peer closes its side: the stream must end.
        size_t nSent = 0;
        while (nSent < stream.size())
        {
            size_t n = 1 + random.Below(static_cast<uint32_t>(stream.size() - nSent));
            const int r = send(peer, reinterpret_cast<const char*>(stream.data() + nSent), static_cast<int>(n), 0);
            if (r <= 0)
                break;
            nSent += static_cast<size_t>(r);
        }
        shutdown(peer, SD_SEND);
        bool bEnded = false;
        for (int i = 0; i < 64; i++)
        {
            LINK_FRAME frame;
            const int r = m_link.ReceiveFrame(frame, 3000);
            if (r == 1)
            {
                if (frame.byType == LINK_FRAME_REPLY || frame.byType == LINK_FRAME_PUSH)
                    m_payloads.Parse(frame.pPayload, frame.dwLength, random.Next());
                continue;
            }
            bEnded = r < 0;
            break;
        }
        m_link.Close();
        closesocket(peer);
        if (!bEnded)
        {
            strError = "the frame stream did not end";
            return false;
        }
        return SoundFrame(random, strError);
    }

    const std::string& What() const { return m_strWhat; }

private:
    SOCKET Connect()
    {
        if (!m_link.Connect("127.0.0.1", m_nPort, 2000))
            return INVALID_SOCKET;
        return accept(m_listener, nullptr, nullptr);
    }

    // A new connection carries a reply frame whole.
    bool SoundFrame(mutation::Random& random, std::string& strError)
    {
        SOCKET peer = Connect();
        if (peer == INVALID_SOCKET)
        {
            strError = "no loopback connection";
            return false;
        }
        const Bytes reply = PriceReply({{1, INT32(random.Below(100000))}});
        Bytes frame(LINK_HEADER_SIZE + reply.size());
        const DWORD dwSequence = 1 + random.Below(1000);
        LinkWriteHeader(frame.data(), LINK_FRAME_REPLY, 0, dwSequence, DWORD(reply.size()));
        memcpy(frame.data() + LINK_HEADER_SIZE, reply.data(), reply.size());
        send(peer, reinterpret_cast<const char*>(frame.data()), static_cast<int>(frame.size()), 0);
        LINK_FRAME received;
        const int r = m_link.ReceiveFrame(received, 3000);
        const bool bSound = r == 1 && received.byType == LINK_FRAME_REPLY && received.dwSequence == dwSequence &&
                            received.dwLength == reply.size() &&
                            memcmp(received.pPayload, reply.data(), reply.size()) == 0;
        m_link.Close();
        closesocket(peer);
        if (!bSound)
            strError = "a sound frame did not come through";
        return bSound;
    }

    CPayloadFuzz& m_payloads;
    CDravenko m_link;
    SOCKET m_listener = INVALID_SOCKET;
    int m_nPort = 0;
    std::string m_strWhat;
};

inline std::string HexText(const Bytes& b)
{
    static const char s_szDigits[] = "0123456789ABCDEF";
    std::string str;
    for (BYTE by : b)
    {
        str += s_szDigits[by >> 4];
        str += s_szDigits[by & 15];
    }
    return str;
}

// The request library against the simulator (see above); control sends a
// command to the simulator and gives its answer.
class CRequestFuzz
{
public:
    CRequestFuzz(CNetRequestManager& manager, CPayloadFuzz& payloads,
                 std::function<std::string(const std::string&)> control)
        : m_manager(manager), m_payloads(payloads), m_control(control)
    {
    }

    bool Round(uint32_t nSeed, std::string& strError)
    {
        mutation::Random random(nSeed);
        static const PayloadKind s_kinds[] = {KIND_TITLES, KIND_PRICES, KIND_STATISTICS};
        const PayloadKind nKind = s_kinds[random.Below(3)];
        const BYTE bySub = nKind == KIND_TITLES ? 1 : (nKind == KIND_PRICES ? 2 : 8);
        mutation::Layout layout;
        Bytes payload = MakePayload(random, nKind, 20, layout);
        std::string strRule;
        if (random.OneIn(2))
        {
            mutation::Mutate(random, payload, layout, m_strWhat);
            if (payload.empty())
                payload.push_back('e');
            strRule = "reply " + HexText(payload);
            m_strWhat = "reply " + m_strWhat;
        }
        else
        {
            Bytes frame(LINK_HEADER_SIZE + payload.size());
            LinkWriteHeader(frame.data(), LINK_FRAME_REPLY, 0, m_dwNextSequence, DWORD(payload.size()));
            memcpy(frame.data() + LINK_HEADER_SIZE, payload.data(), payload.size());
            mutation::Layout frameLayout;
            frameLayout.nTypeOffset = 2;
            frameLayout.types = {LINK_FRAME_REPLY, LINK_FRAME_HEARTBEAT, LINK_FRAME_PUSH};
            frameLayout.lengths = {{8, 4, false}};
            frameLayout.nHeaderSize = LINK_HEADER_SIZE;
            mutation::Mutate(random, frame, frameLayout, m_strWhat);
            if (frame.empty())
                frame.push_back('Q');
            strRule = "rawclose " + HexText(frame);
            m_strWhat = "frame " + m_strWhat;
        }
        char szRule[32];
        snprintf(szRule, sizeof(szRule), "on e %u times=1 ", bySub);
        m_control("clear-rules");
        if (m_control(szRule + strRule).compare(0, 2, "OK") != 0)
        {
            strError = "the simulator refused the rule";
            return false;
        }
        char byRequest[4] = {'e', static_cast<char>(bySub), 0, 0};
        char* pReply = nullptr;
        unsigned long nLength = 0;
        const int r = Send(byRequest, sizeof(byRequest), pReply, nLength);
        if (r == KELVORA_OK)
            m_payloads.Parse(reinterpret_cast<const BYTE*>(pReply), nLength, random.Next());
        else if (r != KELVORA_LOST)
        {
            strError = "the request ended with " + std::to_string(r);
            return false;
        }
        // A sound registration of goods 1. Sent while the damaged connection
        // is still closing it may be lost with it (as documented); the one
        // after it must be answered.
        m_control("clear-rules");
        char byRegister[8] = {'e', 2, 0, 0, 1, 0, 1, 0};
        int nSound = Send(byRegister, sizeof(byRegister), pReply, nLength);
        if (nSound == KELVORA_LOST)
            nSound = Send(byRegister, sizeof(byRegister), pReply, nLength);
        if (nSound != KELVORA_OK || nLength < 12 || pReply[10] != 1 || pReply[11] != 0)
        {
            strError = "a sound request was not answered (" + std::to_string(nSound) + ")";
            return false;
        }
        return true;
    }

    const std::string& What() const { return m_strWhat; }

private:
    int Send(char* pRequest, unsigned long nLength, char*& pReply, unsigned long& nReplyLength)
    {
        char* p = static_cast<char*>(NetMemAlloc(nLength, 1));
        memcpy(p, pRequest, nLength);
        m_dwNextSequence++;
        const int r = m_manager.SendReq(nullptr, p, nLength, pReply, nReplyLength, 3, 1);
        NetMemFree(p);
        return r;
    }

    CNetRequestManager& m_manager;
    CPayloadFuzz& m_payloads;
    std::function<std::string(const std::string&)> m_control;
    DWORD m_dwNextSequence = 1; // the manager numbers its requests from 1
    std::string m_strWhat;
};
}
