#pragma once
// The trade link's mutation loop: packets of every answer type, plain and
// enciphered, mutated (bit flips, lying text and body lengths, truncation,
// type swaps, garbage, splits at every byte) and fed to the session's packet
// reader and its dispatcher through the socket's receive, one connection a
// round. After each round a new connection must carry a sound answer through
// reader and dispatcher again. The cutting parser of the link reads each
// round's stream straight from a buffer that ends at a guard page.
//
// Shared by the test program (a few thousand rounds) and bench/fuzz_tradelink.cpp
// (any number of rounds on demand). Run it in an empty current folder: some
// answers write files there (settlement statements).
#include "GuardPage.h"
#include "Mutation.h"

#include "TradeDispatch.h"
#include "TradeLists.h"
#include "TradeSession.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tradefuzz
{
using mutation::Bytes;

// A host that shows nothing and never waits.
class CQuietHost : public CTradeLinkDefaultHost
{
public:
    void ShowMessageBox(LPCTSTR) override { m_nMessageBoxes++; }
    DWORD GetTransferWaitTime() override { return 0; }
    BOOL IsClockFromLoginEnabled() override { return FALSE; }
    int m_nMessageBoxes = 0;
};

class CQuietPages : public CTradeNoPages
{
public:
    void WriteLog(LPCTSTR) override {}
};

// A session whose connection is a buffer: the receive hands out the round's
// stream in the round's pieces and then reports the peer's close; whatever
// the session sends is dropped.
class CFuzzSession : public CTradeSession
{
public:
    int Receive(void* pBuffer, int nLength, int) override
    {
        if (m_nPiece >= m_pieces.size())
        {
            m_bEnded = true;
            return 0;
        }
        size_t n = m_pieces[m_nPiece] - m_nPieceUsed;
        if (n > static_cast<size_t>(nLength))
            n = static_cast<size_t>(nLength);
        memcpy(pBuffer, m_pStream + m_nPosition, n);
        m_nPosition += n;
        m_nPieceUsed += n;
        if (m_nPieceUsed == m_pieces[m_nPiece])
        {
            m_nPiece++;
            m_nPieceUsed = 0;
        }
        return static_cast<int>(n);
    }
    int Send(const void*, int nLength, int) override { return nLength; }
    BOOL OnPacket() override
    {
        m_nDispatched++;
        return CTradeSession::OnPacket();
    }
    BOOL PumpPaintMessages() override { return FALSE; }

    // A new connection reading these bytes in these pieces.
    bool Open(const BYTE* pStream, const std::vector<size_t>& pieces, BYTE bEncrypt)
    {
        if (m_hSocket == INVALID_SOCKET && !Create())
            return false;
        StartConnection();
        ResetKeys();
        m_bEncrypt = bEncrypt;
        m_pStream = pStream;
        m_pieces = pieces;
        m_nPiece = m_nPieceUsed = m_nPosition = 0;
        m_bEnded = false;
        return true;
    }
    // Reads and dispatches until the stream ends or the connection is dropped.
    void Drain()
    {
        for (int n = 0; n < 100000 && m_hSocket != INVALID_SOCKET && !m_bEnded; n++)
        {
            if (ReceivePacket(TRUE))
                OnPacket();
        }
    }

    const BYTE* m_pStream = nullptr;
    std::vector<size_t> m_pieces;
    size_t m_nPiece = 0, m_nPieceUsed = 0, m_nPosition = 0;
    bool m_bEnded = false;
    long long m_nDispatched = 0; // packets that reached the dispatcher
};

struct Template
{
    BYTE byType;
    int nRecordSize; // 0: a fixed body of nFixed bytes
    int nFixed;
};

// The answer types the client handles, with their record sizes.
inline const std::vector<Template>& Templates()
{
    static const std::vector<Template> s_templates = {
        {TRADE_HANDSHAKE, 0, 17},
        {TRADE_HANDSHAKE_ANS, 0, 17},
        {TRADE_PING, 0, TRADE_PING_SIZE},
        {TRADE_PING_ANS, 0, TRADE_PING_SIZE},
        {TRADE_ORDER_REPORT, TRADE_ORDER_SIZE, 0},
        {TRADE_ORDER_REPORT_ANS, TRADE_ORDER_SIZE, 0},
        {TRADE_CANCEL_REPORT_ANS, TRADE_ORDER_SIZE, 0},
        {TRADE_ORDER_ANS, TRADE_ORDER_SIZE, 0},
        {TRADE_CANCEL_ANS, TRADE_ORDER_SIZE, 0},
        {TRADE_ORDER_CHECK_ANS, TRADE_ORDER_SIZE, 0},
        {TRADE_DEAL_REPORT, TRADE_DEAL_REPORT_SIZE, 0},
        {TRADE_QUOTE_PUSH, TRADE_QUOTE_SIZE, 0},
        {TRADE_QUERY_QUOTE_ANS, TRADE_QUOTE_SIZE, 0},
        {TRADE_EXCHANGE_LIST, TRADE_EXCHANGE_SIZE, 0},
        {TRADE_EXCHANGE_STATE, 0, TRADE_STATE_CODE_SIZE},
        {TRADE_MESSAGE_ANS, 0, TRADE_MESSAGE_SIZE},
        {TRADE_LOGIN_ANS, 0, TRADE_LOGIN_REPLY_SIZE},
        {TRADE_LOGOUT_ANS, 0, TRADE_LOGOUT_RECORD_SIZE},
        {TRADE_CHANGE_PASSWORD_ANS, 0, 20},
        {TRADE_QUERY_CUSTOMERS_ANS, TRADE_CUSTOMER_SIZE, 0},
        {TRADE_QUERY_CONTRACTS_ANS, TRADE_CONTRACT_SIZE, 0},
        {TRADE_QUERY_DEALS_ANS, TRADE_DEAL_ITEM_SIZE, 0},
        {TRADE_QUERY_ORDERS_ANS, TRADE_ORDER_ITEM_SIZE, 0},
        {TRADE_RECORDS_189, TRADE_RECORD189_SIZE, 0},
        {TRADE_QUERY_POSITIONS_ANS, TRADE_POSITION_ITEM_SIZE, 0},
        {TRADE_QUERY_FUNDS_ANS, TRADE_FUND_ITEM_SIZE, 0},
        {TRADE_RECORDS_205, TRADE_RECORD205_SIZE, 0},
        {TRADE_RECORDS_252, TRADE_RECORD252_SIZE, 0},
        {TRADE_QUERY_CLOSABLE_ANS, TRADE_CLOSABLE_INFO_SIZE, 0},
        {TRADE_QUERY_FILES_ANS, TRADE_FILE_ENTRY_SIZE, TRADE_FILE_LIST_HEAD_SIZE},
        {TRADE_QUERY_TRADE_CODES_ANS, TRADE_CODE_ITEM_SIZE, 0},
        {TRADE_QUERY_BATCH_GROUPS_ANS, BATCH_GROUP_MEMBER_SIZE, 0},
        {TRADE_SAVE_BATCH_GROUPS_ANS, 0, 0},
        {TRADE_LQUERY_ANS, TRADE_LQUERY_RESULT_SIZE, 0},
        {TRADE_LQUERY_ERROR, 0, 0},
        {TRADE_TRANSFER_ANS, 0, TRADE_TRANSFER_SIZE},
        {TRADE_GATEWAY_STATE, 0, 0},
    };
    return s_templates;
}

// A packet in host terms before framing: header fields, text and body.
struct PlainPacket
{
    TradePacketHeader hdr;
    Bytes text;
    Bytes body;
};

// Frames and seals a packet as a server would; false when the sealer refuses.
inline bool Seal(CTradeKeyChain& sealer, const PlainPacket& packet, Bytes& wire)
{
    wire.resize(TRADE_HEADER_SIZE + packet.text.size() + packet.body.size());
    TradePacketHeader hdr = packet.hdr;
    Gf_TradeHeaderToNetwork(hdr);
    memcpy(wire.data(), &hdr, TRADE_HEADER_SIZE);
    if (!packet.text.empty())
        memcpy(wire.data() + TRADE_HEADER_SIZE, packet.text.data(), packet.text.size());
    if (!packet.body.empty())
        memcpy(wire.data() + TRADE_HEADER_SIZE + packet.text.size(), packet.body.data(), packet.body.size());
    return sealer.SealPacket(wire.data(), static_cast<int>(wire.size())) != FALSE;
}

// Bytes that look like the fields they stand in: digits, letters, GBK text or anything.
inline void FillRecord(mutation::Random& random, BYTE* p, int n)
{
    const uint32_t nStyle = random.Below(4);
    for (int i = 0; i < n; i++)
    {
        if (nStyle == 0)
            p[i] = static_cast<BYTE>('0' + random.Below(10));
        else if (nStyle == 1)
            p[i] = random.OneIn(3) ? 0 : static_cast<BYTE>('A' + random.Below(26));
        else if (nStyle == 2)
            p[i] = static_cast<BYTE>(0x81 + random.Below(0x7E));
        else
            p[i] = static_cast<BYTE>(random.Next());
    }
}

inline PlainPacket MakePacket(mutation::Random& random)
{
    const std::vector<Template>& templates = Templates();
    const Template& t = templates[random.Below(static_cast<uint32_t>(templates.size()))];
    PlainPacket packet;
    memset(&packet.hdr, 0, sizeof(packet.hdr));
    packet.hdr.m_byLead = random.OneIn(2) ? TRADE_LEAD_LINK : static_cast<BYTE>("SZDG*"[random.Below(5)]);
    packet.hdr.m_byType = t.byType;
    packet.hdr.m_byFlags = static_cast<BYTE>(random.Below(4));
    packet.hdr.m_byResult = random.OneIn(4) ? static_cast<BYTE>(random.Next()) : 0;
    packet.hdr.m_byGatewayState = static_cast<BYTE>("DOPSX"[random.Below(5)]);
    int nBody = t.nFixed;
    if (t.nRecordSize > 0)
    {
        int nRecords = static_cast<int>(random.Below(4));
        while (nBody + nRecords * t.nRecordSize > TRADE_MAX_BODY)
            nRecords--;
        nBody += nRecords * t.nRecordSize;
    }
    packet.body.resize(static_cast<size_t>(nBody));
    if (nBody > 0)
        FillRecord(random, packet.body.data(), nBody);
    if (t.byType == TRADE_LQUERY_ANS)
    {
        // Result records: a known code now and then, '|'-separated fields.
        static const BYTE s_codes[] = {1, 3, 4, 5, 6, 20, 22, 23, 24, 34, 38, 55, 56, 57, 58, 59, 60};
        for (int i = 0; i + TRADE_LQUERY_RESULT_SIZE <= nBody; i += TRADE_LQUERY_RESULT_SIZE)
        {
            BYTE* p = packet.body.data() + i;
            p[20] = s_codes[random.Below(sizeof(s_codes))];
            for (int k = 61; k < TRADE_LQUERY_RESULT_SIZE; k++)
                if (random.OneIn(6))
                    p[k] = '|';
        }
    }
    if (random.OneIn(3))
    {
        packet.text.resize(random.Below(TRADE_MAX_TEXT + 1));
        if (!packet.text.empty())
            FillRecord(random, packet.text.data(), static_cast<int>(packet.text.size()));
    }
    packet.hdr.m_wTextLength = static_cast<WORD>(packet.text.size());
    packet.hdr.m_wBodyLength = static_cast<WORD>(packet.body.size());
    return packet;
}

// The loop's state: the session, its dispatcher and the buffers.
class CTradeLinkFuzz
{
public:
    CTradeLinkFuzz() : m_guard(64 * 1024)
    {
        m_dispatcher.SetPages(&m_pages);
        m_session.SetHost(&m_host);
        m_session.SetDispatcher(&m_dispatcher);
        // A login sent again after a handshake answer asks for the adapters:
        // fixed ones, the system's take milliseconds.
        CTradeSocket::SetAdapterSource(&CTradeLinkFuzz::Adapters);
        // The class library keeps its socket window while any socket lives:
        // one idle socket spares a window per round.
        m_keepWindow.Create();
    }
    ~CTradeLinkFuzz()
    {
        m_session.Close();
        CTradeSocket::SetAdapterSource(nullptr);
    }

    bool IsGuarded() const { return m_guard.IsGuarded(); }

    // One round of a seed; false (with strError) when the sound answer that
    // follows did not come through whole.
    bool Round(uint32_t nSeed, std::string& strError)
    {
        mutation::Random random(nSeed);
        Gf_EmptyTradeLists();
        const BYTE bEncrypt = random.OneIn(2) ? 1 : 0;
        CTradeKeyChain sealer;
        sealer.m_bEncrypt = bEncrypt;
        mutation::Layout layout;
        layout.nTypeOffset = 1;
        layout.lengths = {{4, 2, true}, {6, 2, true}};
        layout.nHeaderSize = TRADE_HEADER_SIZE;
        for (const Template& t : Templates())
            layout.types.push_back(t.byType);

        Bytes stream;
        m_strWhat.clear();
        const uint32_t nPackets = 1 + random.Below(4);
        for (uint32_t i = 0; i < nPackets; i++)
        {
            PlainPacket packet = MakePacket(random);
            Bytes wire;
            std::string strWhat;
            if (random.OneIn(2))
            {
                // Mutated before sealing: the checksum holds, the dispatcher sees it.
                Bytes plain(TRADE_HEADER_SIZE);
                memcpy(plain.data(), &packet.hdr, TRADE_HEADER_SIZE);
                plain.insert(plain.end(), packet.body.begin(), packet.body.end());
                mutation::Layout bodyLayout = layout;
                bodyLayout.lengths.clear();
                mutation::Mutate(random, plain, bodyLayout, strWhat);
                if (plain.size() < TRADE_HEADER_SIZE)
                    plain.resize(TRADE_HEADER_SIZE, 0);
                if (plain.size() - TRADE_HEADER_SIZE > static_cast<size_t>(TRADE_MAX_BODY))
                    plain.resize(TRADE_HEADER_SIZE + TRADE_MAX_BODY);
                memcpy(&packet.hdr, plain.data(), TRADE_HEADER_SIZE);
                packet.body.assign(plain.begin() + TRADE_HEADER_SIZE, plain.end());
                if (packet.text.size() > static_cast<size_t>(TRADE_MAX_TEXT))
                    packet.text.resize(TRADE_MAX_TEXT);
                packet.hdr.m_wTextLength = static_cast<WORD>(packet.text.size());
                packet.hdr.m_wBodyLength = static_cast<WORD>(packet.body.size());
                if (!Seal(sealer, packet, wire))
                    continue;
                strWhat = "sealed " + strWhat;
            }
            else
            {
                if (!Seal(sealer, packet, wire))
                    continue;
                mutation::Mutate(random, wire, layout, strWhat);
            }
            char szType[16];
            snprintf(szType, sizeof(szType), "%u:", packet.hdr.m_byType);
            m_strWhat += std::string(szType) + strWhat + " ";
            stream.insert(stream.end(), wire.begin(), wire.end());
        }
        if (stream.size() > m_guard.Capacity())
            stream.resize(m_guard.Capacity());
        const BYTE* pStream = m_guard.Place(stream.data(), stream.size());

        // The cutting parser straight over the guarded bytes.
        int nOffset = 0;
        for (int n = 0; n < 64 && nOffset < static_cast<int>(stream.size()); n++)
        {
            TradePacketView view;
            const int r = Gf_ParseTradePacket(pStream + nOffset, static_cast<int>(stream.size()) - nOffset, view);
            if (r != 1 || view.m_nPacketLength <= 0)
                break;
            nOffset += view.m_nPacketLength;
        }

        // The session: reader, socket handling and dispatcher.
        m_session.m_bLoggedIn = random.OneIn(2) ? 1 : 0;
        m_session.m_bReloginPending = random.OneIn(2) ? 1 : 0;
        if (!m_session.Open(pStream, mutation::Pieces(random, stream.size()), bEncrypt))
        {
            strError = "no socket";
            return false;
        }
        m_session.Drain();
        return SoundExchange(bEncrypt, strError);
    }

    // What the last round did, for a report.
    const std::string& What() const { return m_strWhat; }
    // Packets of all rounds so far that passed the reader and were dispatched.
    long long Dispatched() const { return m_session.m_nDispatched; }

private:
    static int Adapters(BYTE (*pAddresses)[6], int nMax)
    {
        static const BYTE s_byAddress[6] = {0x00, 0x16, 0x3E, 0x12, 0x34, 0x56};
        if (nMax < 1)
            return 0;
        memcpy(pAddresses[0], s_byAddress, 6);
        return 1;
    }

    // A new connection, then a customer list of two in one answer.
    bool SoundExchange(BYTE bEncrypt, std::string& strError)
    {
        CTradeKeyChain sealer;
        sealer.m_bEncrypt = bEncrypt;
        PlainPacket packet;
        memset(&packet.hdr, 0, sizeof(packet.hdr));
        packet.hdr.m_byLead = TRADE_LEAD_LINK;
        packet.hdr.m_byType = TRADE_QUERY_CUSTOMERS_ANS;
        packet.hdr.m_byFlags = TRADE_FLAG_FIRST | TRADE_FLAG_LAST;
        packet.body.assign(2 * TRADE_CUSTOMER_SIZE, 0);
        memcpy(packet.body.data() + 10, "800001", 6);
        memcpy(packet.body.data() + TRADE_CUSTOMER_SIZE + 10, "800002", 6);
        packet.hdr.m_wBodyLength = static_cast<WORD>(packet.body.size());
        Bytes wire;
        Seal(sealer, packet, wire);
        const BYTE* p = m_guard.Place(wire.data(), wire.size());
        m_session.Close();
        if (!m_session.Open(p, {wire.size()}, bEncrypt))
        {
            strError = "no socket";
            return false;
        }
        m_session.Drain();
        m_session.Close();
        if (g_CustomerList.GetCount() != 2)
        {
            strError = "the sound answer did not build the customer list";
            return false;
        }
        POSITION pos = g_CustomerList.GetHeadPosition();
        const CString strFirst = Gf_GetTradeText(g_CustomerList.GetNext(pos).m_szCustomer);
        const CString strSecond = Gf_GetTradeText(g_CustomerList.GetNext(pos).m_szCustomer);
        if (strFirst.Left(6) != "800001" || strSecond.Left(6) != "800002")
        {
            strError = "the sound answer was read wrong";
            return false;
        }
        return true;
    }

    CGuardedBuffer m_guard;
    CAsyncSocket m_keepWindow;
    CQuietHost m_host;
    CQuietPages m_pages;
    CTradeDispatcher m_dispatcher;
    CFuzzSession m_session;
    std::string m_strWhat;
};
}
