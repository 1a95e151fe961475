/*
 * Pins the byte layout of trade packets in both directions: a 48-byte header, then an optional
 * text, then the body. For sending, Gf_PrepareRequestHeader fills a header, Gf_FrameTradeRequest
 * writes it with the body in wire order, and CTradeKeyChain seals the framed bytes. The outgoing
 * header is also a template: what one request or the server's handshake leaves in it is repeated
 * by later requests that do not set it, so the order of calls matters. For receiving,
 * Gf_ParseTradePacket cuts one packet from a stream and answers 1 for a whole packet, 0 for wait
 * and -1 for refused.
 */
#include "TradeKeyChain.h"
#include "TradePacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Builds a received packet whose lengths stand high byte first: MakeWire(3, 10) has 48 + 3 + 10 =
// 61 bytes, with 0, 3, 0, 10 at offsets 4 to 7. The other bytes stay 0x20, checksum included, so
// these packets test the framing and not the checksum.
std::vector<BYTE> MakeWire(WORD wTextLength, WORD wBodyLength)
{
    // The sizes are added as int and do not wrap at 16 bits: two lengths of 0xFFFF give a buffer
    // of 131118 bytes.
    std::vector<BYTE> bytes(TRADE_HEADER_SIZE + wTextLength + wBodyLength, 0x20);
    bytes[0] = '*';
    bytes[1] = TRADE_QUERY_ORDERS_ANS;
    bytes[2] = TRADE_FLAGS_REQUEST;
    bytes[3] = 0;
    bytes[4] = static_cast<BYTE>(wTextLength >> 8);
    bytes[5] = static_cast<BYTE>(wTextLength);
    bytes[6] = static_cast<BYTE>(wBodyLength >> 8);
    bytes[7] = static_cast<BYTE>(wBodyLength);
    return bytes;
}

// A server's handshake header with every byte told apart.
TradePacketHeader ServerHandshakeHeader()
{
    TradePacketHeader hdr;
    BYTE* p = reinterpret_cast<BYTE*>(&hdr);
    for (int i = 0; i < TRADE_HEADER_SIZE; i++)
        p[i] = static_cast<BYTE>(0x80 + i);
    // The named fields replace bytes 0 to 7. Bytes 8 to 47 keep the pattern, for example 0x8A at
    // offset 10 and 0xAF at offset 47, so a byte copied to the wrong place shows. The lengths are
    // in host order here.
    hdr.m_byLead = '#';
    hdr.m_byType = TRADE_HANDSHAKE;
    hdr.m_byFlags = TRADE_FLAGS_REQUEST;
    hdr.m_byResult = 0;
    hdr.m_wTextLength = 0;
    hdr.m_wBodyLength = TRADE_HANDSHAKE_SIZE;
    return hdr;
}

// Frames into a buffer of the largest size and cuts it to the length returned. A refused request
// returns 0 and so gives an empty vector. The header is passed as const and keeps its host order,
// so it can serve as the template of the next request.
std::vector<BYTE> Frame(const TradePacketHeader& hdr, const void* pBody, int nBody)
{
    std::vector<BYTE> bytes(TRADE_SEND_BUFFER_SIZE);
    const int n = Gf_FrameTradeRequest(hdr, pBody, nBody, bytes.data(), static_cast<int>(bytes.size()));
    bytes.resize(n);
    return bytes;
}
}

TEST(TradePacketTest, FramingErrorTextIsGbk)
{
    // The bytes are spelled out because the constant's value depends on the character set the
    // sources are compiled with. The ending zero is compared too, so a longer text would fail.
    const BYTE byExpected[] = {0xCA, 0xFD, 0xBE, 0xDD, 0xB0, 0xFC, 0xB8, 0xF1, 0xCA, 0xBD, 0xB4, 0xED, 0xCE, 0xF3, 0};
    EXPECT_EQ(0, memcmp(TRADE_TEXT_BAD_FORMAT, byExpected, sizeof(byExpected)));
    const BYTE byChecksum[] = {0xCA, 0xFD, 0xBE, 0xDD, 0xB0, 0xFC, 0xD0, 0xA3, 0xD1, 0xE9, 0xB4, 0xED, 0};
    EXPECT_EQ(0, memcmp(TRADE_TEXT_BAD_CHECKSUM, byChecksum, sizeof(byChecksum)));
}

TEST(TradePacketTest, RequestHeaderAsSent)
{
    TradePacketHeader hdr = {};
    // 0x31C3 is what CRC-16/XMODEM gives for these nine digits.
    const BYTE* pBody = reinterpret_cast<const BYTE*>("123456789"); // checksum 0x31C3
    Gf_PrepareRequestHeader(hdr, TRADE_REQ_ORDER, 0x05, 9);
    std::vector<BYTE> bytes = Frame(hdr, pBody, 9);
    ASSERT_EQ(57u, bytes.size());
    CTradeKeyChain chain; // plain link: the seal sets only the checksum
    // The seal works on the framed bytes, so it must follow Frame; the header in hdr never
    // receives the checksum.
    ASSERT_TRUE(chain.SealPacket(bytes.data(), static_cast<int>(bytes.size())));
    // Two byte orders meet here: the body length 9 goes out high byte first (00 09), but the
    // checksum 0x31C3 low byte first (C3 31).
    const BYTE byExpected[10] = {0x05, 52, 3, 0, 0x00, 0x00, 0x00, 0x09, 0xC3, 0x31};
    EXPECT_EQ(0, memcmp(bytes.data(), byExpected, 10));
    for (int i = 10; i < TRADE_HEADER_SIZE; i++)
        EXPECT_EQ(0, bytes[i]) << i;
    EXPECT_EQ(0, memcmp(bytes.data() + TRADE_HEADER_SIZE, pBody, 9));

    // A body of 5072 bytes: the length high byte first.
    std::vector<BYTE> big(TRADE_MAX_SEND_BODY, 1);
    // 5072 is 0x13D0, which gives the 13 and D0 expected below. With the 48 header bytes it fills
    // the send buffer of 5120 exactly.
    Gf_PrepareRequestHeader(hdr, TRADE_REQ_LOGIN, '*', TRADE_MAX_SEND_BODY);
    bytes = Frame(hdr, big.data(), TRADE_MAX_SEND_BODY);
    ASSERT_EQ(static_cast<size_t>(TRADE_SEND_BUFFER_SIZE), bytes.size());
    EXPECT_EQ('*', bytes[0]);
    EXPECT_EQ(50, bytes[1]);
    EXPECT_EQ(0x13, bytes[6]);
    EXPECT_EQ(0xD0, bytes[7]);
}

// A request that cannot be framed returns 0 and is not sent in part. A body of 100 bytes needs
// 148, so room for 147 is refused. A null body is accepted only with length 0, which gives a bare
// header.
TEST(TradePacketTest, SendBufferLimits)
{
    TradePacketHeader hdr = {};
    std::vector<BYTE> body(TRADE_MAX_SEND_BODY + 1, 7);
    BYTE bySend[TRADE_SEND_BUFFER_SIZE];
    EXPECT_EQ(0, Gf_FrameTradeRequest(hdr, body.data(), TRADE_MAX_SEND_BODY + 1, bySend, sizeof(bySend)));
    EXPECT_EQ(TRADE_SEND_BUFFER_SIZE,
              Gf_FrameTradeRequest(hdr, body.data(), TRADE_MAX_SEND_BODY, bySend, sizeof(bySend)));
    EXPECT_EQ(0, Gf_FrameTradeRequest(hdr, body.data(), 100, bySend, TRADE_HEADER_SIZE + 99));
    EXPECT_EQ(0, Gf_FrameTradeRequest(hdr, nullptr, 10, bySend, sizeof(bySend)));
    EXPECT_EQ(0, Gf_FrameTradeRequest(hdr, body.data(), -1, bySend, sizeof(bySend)));
    EXPECT_EQ(TRADE_HEADER_SIZE, Gf_FrameTradeRequest(hdr, nullptr, 0, bySend, sizeof(bySend)));
}

TEST(TradePacketTest, ReceivedSizeLimits)
{
    struct Case
    {
        WORD wText;
        WORD wBody;
        TradeFrameCheck nCheck;
    };
    // The limits themselves, 256 for the text and 5120 for the body, are still accepted. The body
    // limit is larger than the 5072 a request may send.
    const Case cases[] = {
        {0, 0, TRADE_FRAME_OK},
        {256, 5120, TRADE_FRAME_OK},
        {257, 0, TRADE_FRAME_TEXT_TOO_LONG},
        {0, 5121, TRADE_FRAME_BODY_TOO_LONG},
        {257, 5121, TRADE_FRAME_TEXT_TOO_LONG}, // the text is judged first
        {256, 5121, TRADE_FRAME_BODY_TOO_LONG},
        {0xFFFF, 0xFFFF, TRADE_FRAME_TEXT_TOO_LONG},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.wText << "/" << c.wBody);
        std::vector<BYTE> wire = MakeWire(c.wText, c.wBody);
        TradePacketView view;
        const int nResult = Gf_ParseTradePacket(wire.data(), static_cast<int>(wire.size()), view);
        // The parser leaves the header in the view even when it answers -1, so the caller can ask
        // which limit was broken.
        EXPECT_EQ(c.nCheck, Gf_CheckTradeHeader(view.m_hdr));
        if (c.nCheck == TRADE_FRAME_OK)
        {
            ASSERT_EQ(1, nResult);
            EXPECT_EQ(c.wText, view.m_hdr.m_wTextLength);
            EXPECT_EQ(c.wBody, view.m_hdr.m_wBodyLength);
            // The view points into the caller's buffer and copies neither text nor body, so it
            // holds only as long as those bytes stay in place.
            EXPECT_EQ(wire.data() + TRADE_HEADER_SIZE, view.m_pText);
            EXPECT_EQ(wire.data() + TRADE_HEADER_SIZE + c.wText, view.m_pBody);
            EXPECT_EQ(static_cast<int>(wire.size()), view.m_nPacketLength);
        }
        else
        {
            // Refused from the header alone, before any text or body bytes arrive.
            EXPECT_EQ(-1, nResult);
            // The answer must be -1 and not 0: a caller told to wait would go on collecting bytes
            // for a packet that is never accepted.
            EXPECT_EQ(-1, Gf_ParseTradePacket(wire.data(), TRADE_HEADER_SIZE, view));
        }
    }
}

TEST(TradePacketTest, ParseWaitsForWholePacketsAndCutsTheFirst)
{
    // The stream holds a packet of 48 + 3 + 10 = 61 bytes and, right behind it, one of 48 + 2 =
    // 50.
    std::vector<BYTE> stream = MakeWire(3, 10);
    memcpy(stream.data() + TRADE_HEADER_SIZE, "abc", 3);
    const std::vector<BYTE> second = MakeWire(0, 2);
    stream.insert(stream.end(), second.begin(), second.end());
    TradePacketView view;
    EXPECT_EQ(0, Gf_ParseTradePacket(stream.data(), 0, view));
    EXPECT_EQ(0, Gf_ParseTradePacket(stream.data(), TRADE_HEADER_SIZE - 1, view));
    // 48 + 12 is 60 bytes, one short of the first packet, so the answer is still to wait.
    EXPECT_EQ(0, Gf_ParseTradePacket(stream.data(), TRADE_HEADER_SIZE + 12, view));
    ASSERT_EQ(1, Gf_ParseTradePacket(stream.data(), static_cast<int>(stream.size()), view));
    EXPECT_EQ(61, view.m_nPacketLength);
    EXPECT_EQ(0, memcmp(view.m_pText, "abc", 3));
    // The parser keeps no position of its own: the caller moves on by m_nPacketLength, here 61, to
    // reach the next packet.
    ASSERT_EQ(1, Gf_ParseTradePacket(stream.data() + 61, static_cast<int>(stream.size()) - 61, view));
    EXPECT_EQ(2, view.m_hdr.m_wBodyLength);
    EXPECT_EQ(50, view.m_nPacketLength);
}

TEST(TradePacketTest, RecordCountsAndPositions)
{
    EXPECT_EQ(2, Gf_TradeRecordCount(100, 46)); // 8 bytes left over are ignored
    EXPECT_EQ(0, Gf_TradeRecordCount(45, 46));
    EXPECT_EQ(0, Gf_TradeRecordCount(0, 46));
    // 38 records of 132 bytes take 5016 of the 5120; the 104 left over are no whole record.
    EXPECT_EQ(38, Gf_TradeRecordCount(5120, 132));

    struct Case
    {
        BYTE byFlags;
        int nIndex;
        int nCount;
        int nPosition;
    };
    // The flags and the positions number their bits the other way round. In the flags, 2 marks the
    // first packet of an answer and 1 the last; in the position, 1 marks the first record and 2
    // the last. So {2, 0, 2} gives 1, {1, 1, 2} gives 2, and a single record in a single packet is
    // both, 3.
    const Case cases[] = {
        {3, 0, 1, 3}, {3, 0, 3, 1}, {3, 1, 3, 0}, {3, 2, 3, 2}, {2, 0, 2, 1}, {2, 1, 2, 0}, // first packet of several
        {0, 0, 2, 0}, {0, 1, 2, 0},                                                         // a middle packet
        {1, 0, 2, 0}, {1, 1, 2, 2},                                                         // the last packet
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nPosition, Gf_TradeRecordPosition(c.byFlags, c.nIndex, c.nCount))
            << int(c.byFlags) << " " << c.nIndex << "/" << c.nCount;
}

TEST(TradePacketTest, PlainBodyTypes)
{
    // The counter is an int because a BYTE would wrap from 255 to 0 and the loop would never end.
    // Trying each value also catches a type that is wrongly treated as plain.
    for (int nType = 0; nType < 256; nType++)
    {
        const bool bPlain = nType == 68 || nType == 158 || nType == 161 || nType == 204;
        EXPECT_EQ(bPlain, Gf_IsPlainBodyType(static_cast<BYTE>(nType)) != FALSE) << nType;
    }
}

TEST(TradePacketTest, TemplateRuleCounts)
{
    int nKeepLead = 0, nKeepResult = 0, nSetByte47 = 0;
    for (int n = 0; n < TRADE_REQ_COUNT; n++)
    {
        const TradeRequestRule& rule = Gf_TradeRequestRule(static_cast<TradeRequestKind>(n));
        // The rules are looked up by kind, so a row out of step with the enumeration would give
        // one request the rule of another.
        EXPECT_EQ(n, rule.m_nKind);
        nKeepLead += rule.m_bSetsLead ? 0 : 1;
        nKeepResult += rule.m_bSetsResult ? 0 : 1;
        nSetByte47 += rule.m_bSetsByte47 ? 1 : 0;
        if (!rule.m_bSetsLead)
        {
            EXPECT_FALSE(rule.m_bSetsResult) << n; // the four keep both
        }
    }
    // The totals agree with the table of the next test: four rows keep the lead byte, those four
    // and four more keep the result, and four set byte 47. A changed rule has to be changed in
    // both tests.
    EXPECT_EQ(4, nKeepLead);
    EXPECT_EQ(8, nKeepResult);
    EXPECT_EQ(4, nSetByte47);
}

TEST(TradePacketTest, EachRequestTakesWhatItsRuleSays)
{
    struct Case
    {
        TradeRequestKind nKind;
        BYTE byType;
        bool bLead;
        bool bResult;
        bool bByte47;
    };
    const Case cases[] = {
        {TRADE_REQ_HANDSHAKE, 0, true, true, false},         {TRADE_REQ_MESSAGE, 12, true, false, false},
        {TRADE_REQ_TRANSFER, 34, true, true, false},         {TRADE_REQ_SAVE_BATCH_GROUPS, 37, false, false, false},
        {TRADE_REQ_ORDER_CHECK, 39, true, true, false},      {TRADE_REQ_LOGIN, 50, true, true, false},
        {TRADE_REQ_LOGOUT, 51, true, true, false},           {TRADE_REQ_ORDER, 52, true, true, false},
        {TRADE_REQ_CANCEL, 53, true, true, false},           {TRADE_REQ_CHANGE_PASSWORD, 54, true, true, false},
        {TRADE_REQ_QUERY_CUSTOMERS, 57, true, false, false}, {TRADE_REQ_QUERY_CONTRACTS, 58, true, false, false},
        {TRADE_REQ_QUERY_DEALS, 59, true, false, false},     {TRADE_REQ_QUERY_ORDERS, 60, true, true, false},
        {TRADE_REQ_QUERY_QUOTE, 76, true, true, false},      {TRADE_REQ_QUERY_CLOSABLE, 80, true, true, false},
        {TRADE_REQ_QUERY_FILES, 82, false, false, true},     {TRADE_REQ_QUERY_TRADE_CODES, 85, true, true, true},
        {TRADE_REQ_SEND_QUERY, 86, false, false, true},      {TRADE_REQ_LQUERY, 88, true, true, false},
        {TRADE_REQ_LQUERY_CALLER, 88, false, false, true},   {TRADE_REQ_PING, 127, true, true, false},
        {TRADE_REQ_PING_ANS, 255, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << int(c.byType));
        TradePacketHeader hdr;
        // 0x77 stands for whatever an earlier packet left in the template. It differs from each
        // value a request writes here, so a byte that is still 0x77 was kept and not set.
        memset(&hdr, 0x77, sizeof(hdr));
        Gf_PrepareRequestHeader(hdr, c.nKind, 'L', 61, 0);
        const std::vector<BYTE> bytes = Frame(hdr, std::vector<BYTE>(61, 0).data(), 61);
        ASSERT_EQ(109u, bytes.size());
        EXPECT_EQ(c.bLead ? 'L' : 0x77, bytes[0]);
        EXPECT_EQ(c.byType, bytes[1]);
        EXPECT_EQ(3, bytes[2]);
        EXPECT_EQ(c.bResult ? 0 : 0x77, bytes[3]);
        EXPECT_EQ(0, bytes[4]);
        EXPECT_EQ(0, bytes[5]);
        EXPECT_EQ(0, bytes[6]);
        EXPECT_EQ(61, bytes[7]);
        EXPECT_EQ(c.bByte47 ? 0 : 0x77, bytes[47]);
        // Bytes 8 and 9 belong to the checksum and also stay 0x77, because the packet is framed
        // but not sealed.
        for (int i = 8; i < 47; i++)
            ASSERT_EQ(0x77, bytes[i]) << i;
    }
    // The generic query sends the type and byte 47 it is given.
    TradePacketHeader hdr = {};
    // The last two arguments are byte 47 and the type. The given 57 replaces the 86 that this kind
    // uses on its own, as the table above shows.
    Gf_PrepareRequestHeader(hdr, TRADE_REQ_SEND_QUERY, 'L', 61, 0x12, 57);
    EXPECT_EQ(57, hdr.m_byType);
    EXPECT_EQ(0x12, hdr.m_byReserved47);
}

TEST(TradePacketTest, TemplateRepeatsTheServerHandshake)
{
    TradePacketHeader hdrOut = {};
    // The first request is prepared with lead '*' so that the '#' expected later can only have
    // come from the server's header.
    Gf_PrepareRequestHeader(hdrOut, TRADE_REQ_HANDSHAKE, '*', TRADE_HANDSHAKE_SIZE);

    const TradePacketHeader hdrServer = ServerHandshakeHeader();
    BYTE byServerBody[TRADE_HANDSHAKE_SIZE];
    for (int i = 0; i < TRADE_HANDSHAKE_SIZE; i++)
        byServerBody[i] = static_cast<BYTE>(0x40 + i);
    byServerBody[0] = 1;
    BYTE byAnswer[TRADE_HANDSHAKE_SIZE];
    // The call writes the answer body and also turns hdrOut into a copy of the server's header
    // with its own type, result and lengths. The returned 1 is the answer's first byte, set
    // because the two ends are not in one subnet; the other 16 bytes are echoed.
    EXPECT_EQ(1, Gf_AnswerServerHandshake(hdrOut, hdrServer, byServerBody, TRADE_HANDSHAKE_SIZE, byAnswer, FALSE));
    EXPECT_EQ(1, byAnswer[0]);
    EXPECT_EQ(0, memcmp(byAnswer + 1, byServerBody + 1, TRADE_HANDSHAKE_SIZE - 1));

    // The answer itself: the server's header with type 128 and result 0.
    std::vector<BYTE> answer = Frame(hdrOut, byAnswer, TRADE_HANDSHAKE_SIZE);
    ASSERT_EQ(65u, answer.size());
    EXPECT_EQ('#', answer[0]);
    EXPECT_EQ(128, answer[1]);
    EXPECT_EQ(0, answer[3]);
    EXPECT_EQ(17, answer[7]);
    EXPECT_EQ(0, memcmp(answer.data() + 8, reinterpret_cast<const BYTE*>(&hdrServer) + 8, 40));

    // Later requests repeat bytes 10 to 46 of it (18 to 46 always, 10 to 17 on a
    // plain link) and the lead byte where the request keeps the template's.
    struct Case
    {
        TradeRequestKind nKind;
        BYTE byExpectedLead;
        BYTE byExpectedByte47;
    };
    // The rows depend on their order, since all of them go through the same hdrOut. The first
    // keeps the server's '#', the second writes '*', and the third keeps that '*' but clears byte
    // 47, which until then still held the server's 0xAF.
    const Case cases[] = {
        {TRADE_REQ_SAVE_BATCH_GROUPS, '#', 0x80 + 47},
        {TRADE_REQ_QUERY_CUSTOMERS, '*', 0x80 + 47},
        {TRADE_REQ_QUERY_FILES, '*', 0}, // keeps the lead byte of the request before
    };
    for (const Case& c : cases)
    {
        Gf_PrepareRequestHeader(hdrOut, c.nKind, '*', 28);
        std::vector<BYTE> bytes = Frame(hdrOut, std::vector<BYTE>(28, 0).data(), 28);
        CTradeKeyChain chain;
        ASSERT_TRUE(chain.SealPacket(bytes.data(), static_cast<int>(bytes.size())));
        EXPECT_EQ(c.byExpectedLead, bytes[0]) << c.nKind;
        // The comparison starts at 10 because the seal has just written the checksum into bytes 8
        // and 9; 37 bytes reach up to offset 46.
        EXPECT_EQ(0, memcmp(bytes.data() + 10, reinterpret_cast<const BYTE*>(&hdrServer) + 10, 37)) << c.nKind;
        EXPECT_EQ(c.byExpectedByte47, bytes[47]) << c.nKind;
    }
}

TEST(TradePacketTest, HandshakeAnswerResultAndFlag)
{
    struct Case
    {
        BYTE byServerFlag;
        BOOL bSameSubnet;
        BYTE byResult;
        BYTE byAnswerFlag;
    };
    // The two results are independent. A server flag of 0 or 1 gives result 0 and a larger one
    // gives 1, while the answer's flag depends on the subnet alone: 0 inside it, 1 outside. So
    // {0xFF, FALSE} gives 1 and 1.
    const Case cases[] = {
        {0, TRUE, 0, 0}, {1, TRUE, 0, 0}, {0, FALSE, 0, 1}, {1, FALSE, 0, 1}, {2, TRUE, 1, 0}, {0xFF, FALSE, 1, 1},
    };
    for (const Case& c : cases)
    {
        TradePacketHeader hdrOut = {};
        TradePacketHeader hdrServer = ServerHandshakeHeader();
        // A 9 that appeared in the answer would show that the server's result had been copied and
        // not worked out.
        hdrServer.m_byResult = 9;
        BYTE byBody[TRADE_HANDSHAKE_SIZE] = {c.byServerFlag};
        BYTE byAnswer[TRADE_HANDSHAKE_SIZE];
        EXPECT_EQ(c.byAnswerFlag,
                  Gf_AnswerServerHandshake(hdrOut, hdrServer, byBody, TRADE_HANDSHAKE_SIZE, byAnswer, c.bSameSubnet));
        EXPECT_EQ(c.byResult, hdrOut.m_byResult) << int(c.byServerFlag);
        EXPECT_EQ(c.byAnswerFlag, byAnswer[0]);
        // The template's result byte is repeated by the requests that keep it.
        Gf_PrepareRequestHeader(hdrOut, TRADE_REQ_QUERY_DEALS, '*', 61);
        EXPECT_EQ(c.byResult, hdrOut.m_byResult);
        Gf_PrepareRequestHeader(hdrOut, TRADE_REQ_QUERY_ORDERS, '*', 61);
        EXPECT_EQ(0, hdrOut.m_byResult);
    }
}

TEST(TradePacketTest, HandshakeAnswerTellsItsOwnLengths)
{
    // A server handshake with a status text and a short body: the answer still
    // announces no text and exactly the 17 bytes it sends.
    TradePacketHeader hdrServer = ServerHandshakeHeader();
    hdrServer.m_wTextLength = 12;
    hdrServer.m_wBodyLength = 5;
    const BYTE byBody[5] = {0, 1, 2, 3, 4};
    BYTE byAnswer[TRADE_HANDSHAKE_SIZE];
    // The 0xEE filler shows that the answer is written to its full 17 bytes: the five received
    // bytes are taken over and the twelve missing ones become zero.
    memset(byAnswer, 0xEE, sizeof(byAnswer));
    TradePacketHeader hdrOut = {};
    Gf_AnswerServerHandshake(hdrOut, hdrServer, byBody, 5, byAnswer, TRUE);
    EXPECT_EQ(0, hdrOut.m_wTextLength);
    EXPECT_EQ(TRADE_HANDSHAKE_SIZE, hdrOut.m_wBodyLength);
    const BYTE byExpected[TRADE_HANDSHAKE_SIZE] = {0, 1, 2, 3, 4};
    EXPECT_EQ(0, memcmp(byAnswer, byExpected, TRADE_HANDSHAKE_SIZE));
}

TEST(TradePacketTest, SubnetRule)
{
    struct Case
    {
        const char* pszOwn;
        const char* pszPeer;
        const char* pszMask;
        BOOL bSame;
    };
    const Case cases[] = {
        {"192.168.1.5", "192.168.1.200", "255.255.255.0", TRUE}, {"192.168.1.5", "192.168.2.5", "255.255.255.0", FALSE},
        {"192.168.1.5", "192.168.2.5", "255.255.0.0", TRUE},     {"10.0.0.1", "10.0.0.2", "255.255.255.255", FALSE},
        {"127.0.0.1", "127.0.0.1", "255.255.255.0", TRUE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bSame, Gf_IsSameSubnet(inet_addr(c.pszOwn), inet_addr(c.pszPeer), inet_addr(c.pszMask)))
            << c.pszOwn << " " << c.pszPeer << " " << c.pszMask;
}

TEST(TradePacketTest, HeaderByteOrderHelpers)
{
    TradePacketHeader hdr = {};
    hdr.m_wTextLength = 0x0102;
    hdr.m_wBodyLength = 0x1400;
    Gf_SetTradeChecksum(hdr, 0xABCD);
    // The conversion works in place and swaps the two lengths, so it must be applied once before
    // sending and undone once by Gf_TradeHeaderToHost. The checksum is not swapped: it is stored
    // low byte first in either form, which is why 0xABCD stands as CD AB.
    Gf_TradeHeaderToNetwork(hdr);
    const BYTE* p = reinterpret_cast<const BYTE*>(&hdr);
    const BYTE byExpected[6] = {0x01, 0x02, 0x14, 0x00, 0xCD, 0xAB};
    EXPECT_EQ(0, memcmp(p + 4, byExpected, 6));
    Gf_TradeHeaderToHost(hdr);
    EXPECT_EQ(0x0102, hdr.m_wTextLength);
    EXPECT_EQ(0x1400, hdr.m_wBodyLength);
    EXPECT_EQ(0xABCD, Gf_GetTradeChecksum(hdr));
}
