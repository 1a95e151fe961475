/*
 * Checks CTradeKeyChain by sealing packets on one chain, opening them on a second and comparing
 * wire bytes, recovered bodies and keys. With enciphering on, a sealed packet carries the sender's
 * next key in its header, so the sender's send key and the receiver's receive key must move in
 * step, packet by packet, in the order sealed. Seal and Open wrap the framing and parsing around
 * SealPacket and OpenPacket. Several tests also recompute the body with the bare DES functions, so
 * that a matching error in sealing and opening can't hide.
 */
#include "TradeKeyChain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// One packet on its way: the bytes as they travel.
struct Wire
{
    std::vector<BYTE> bytes;
    std::vector<BYTE> plain; // the body before sealing
    // Holds the key that enciphers this packet's body, terminator included. After sealing, the
    // sender's m_szSendKey is already the key for the following packet.
    char szKeyBefore[TRADE_KEY_SIZE + 1];
};

// Builds a complete packet and seals it in place, advancing the sender's key when enciphering is
// on. byTemplateFill presets the header bytes, so a test can tell a field that was left alone from
// one that was written as zero.
Wire Seal(CTradeKeyChain& sender, BYTE byType, const std::vector<BYTE>& body, BYTE byTemplateFill = 0)
{
    TradePacketHeader hdr;
    memset(&hdr, byTemplateFill, sizeof(hdr));
    Gf_PrepareRequestHeader(hdr, TRADE_REQ_SEND_QUERY, TRADE_LEAD_LINK, static_cast<WORD>(body.size()), 0, byType);
    Wire w;
    w.plain = body;
    // Must come before SealPacket, which replaces m_szSendKey.
    memcpy(w.szKeyBefore, sender.m_szSendKey, sizeof(w.szKeyBefore));
    w.bytes.resize(TRADE_SEND_BUFFER_SIZE);
    const int nLength = Gf_FrameTradeRequest(hdr, body.data(), static_cast<int>(body.size()), w.bytes.data(),
                                             static_cast<int>(w.bytes.size()));
    EXPECT_EQ(static_cast<int>(TRADE_HEADER_SIZE + body.size()), nLength);
    // The buffer starts at full capacity for framing and is then cut to the framed length, so that
    // bytes.size() is the packet length Open passes to the parser.
    w.bytes.resize(nLength);
    EXPECT_TRUE(sender.SealPacket(w.bytes.data(), nLength));
    return w;
}

// Opens the packet as the receiver reads it; the body comes back in place.
BOOL Open(CTradeKeyChain& receiver, const Wire& w, std::vector<BYTE>& body)
{
    TradePacketView view;
    EXPECT_EQ(1, Gf_ParseTradePacket(w.bytes.data(), static_cast<int>(w.bytes.size()), view));
    // OpenPacket deciphers where the body lies, so it works on a copy and the wire bytes in w stay
    // as they were sent.
    body.assign(view.m_pBody, view.m_pBody + view.m_hdr.m_wBodyLength);
    return receiver.OpenPacket(view.m_hdr, body.data());
}

// The pointer refers into w.bytes and holds only while w lives and its vector isn't resized.
const BYTE* WireBody(const Wire& w)
{
    return w.bytes.data() + TRADE_HEADER_SIZE;
}

// Repeatable test body: each byte is 7 above the previous one, modulo 256. Pattern(24, 3) begins
// 3, 10, 17. As 7 is odd, values repeat only after 256 bytes, so neighbouring DES blocks differ.
std::vector<BYTE> Pattern(int n, int nSeed)
{
    std::vector<BYTE> v(n);
    for (int i = 0; i < n; i++)
        v[i] = static_cast<BYTE>(nSeed + i * 7);
    return v;
}

// Accepts eight decimal digits with a value from 10000000 to 18999998. A key such as "PLOWMEDU"
// fails at its first letter, which shows that a generated key has replaced the initial one.
bool IsSessionKey(const char* psz)
{
    for (int i = 0; i < 8; i++)
        if (psz[i] < '0' || psz[i] > '9')
            return false;
    const long n = atol(std::string(psz, 8).c_str());
    return n >= 10000000L && n <= 18999998L;
}

// Gives each test two fresh chains on the same initial key with enciphering on, as the two ends of
// one link.
class TradeKeyChainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, Gf_DesInit(0));
        // ResetKeys also clears m_bEncrypt, so the flags have to be set after it.
        client.ResetKeys();
        server.ResetKeys();
        client.m_bEncrypt = 1;
        server.m_bEncrypt = 1;
    }
    // The initial link key is shared beyond a single chain. Without this, a test that changes it
    // would leave later tests starting from the wrong key.
    void TearDown() override { Gf_SetInitialLinkKey(TRADE_DEFAULT_LINK_KEY); }

    CTradeKeyChain client;
    CTradeKeyChain server;
};
}

TEST_F(TradeKeyChainTest, StartsFromTheInitialLinkKeyWithEncipheringOff)
{
    CTradeKeyChain chain;
    EXPECT_EQ(0, chain.m_bEncrypt);
    // Nine bytes cover the eight key characters and the terminator.
    EXPECT_EQ(0, memcmp(chain.m_szSendKey, "PLOWMEDU", 9));
    EXPECT_EQ(0, memcmp(chain.m_szRecvKey, "PLOWMEDU", 9));
    Gf_SetInitialLinkKey("OTHERKEY");
    chain.m_bEncrypt = 1;
    // The reset has to drop the flag set just above and take up the changed initial key for both
    // directions.
    chain.ResetKeys();
    EXPECT_EQ(0, chain.m_bEncrypt);
    EXPECT_EQ(0, memcmp(chain.m_szSendKey, "OTHERKEY", 9));
    EXPECT_EQ(0, memcmp(chain.m_szRecvKey, "OTHERKEY", 9));
}

TEST_F(TradeKeyChainTest, FirstPacketIsSealedUnderTheInitialKeyAndCarriesTheNext)
{
    const std::vector<BYTE> body = Pattern(24, 3);
    const Wire w = Seal(client, TRADE_QUERY_CUSTOMERS, body);

    // Independently: the body is DES-ECB of the plain body under "PLOWMEDU".
    std::vector<BYTE> expected = body;
    Gf_DesSetKey(reinterpret_cast<const BYTE*>("PLOWMEDU"));
    Gf_DesEncryptBlocks(expected.data(), 24);
    EXPECT_EQ(0, memcmp(WireBody(w), expected.data(), 24));

    // Header bytes 10 to 17: the new send key, enciphered under the old one.
    BYTE byNext[8];
    memcpy(byNext, w.bytes.data() + 10, 8);
    // Takes no key argument and relies on "PLOWMEDU" still being set from the body check above.
    // Changing the DES key in between would break this step.
    Gf_DesDecryptBlock(byNext);
    EXPECT_EQ(0, memcmp(byNext, client.m_szSendKey, 8));
    EXPECT_TRUE(IsSessionKey(client.m_szSendKey));
    EXPECT_EQ('\0', client.m_szSendKey[8]);

    // Checksum of the body as it travels, low byte first.
    const WORD wCrc = Gf_Crc16(WireBody(w), 24);
    EXPECT_EQ(wCrc & 0xFF, w.bytes[8]);
    EXPECT_EQ(wCrc >> 8, w.bytes[9]);

    std::vector<BYTE> opened;
    ASSERT_TRUE(Open(server, w, opened));
    EXPECT_EQ(body, opened);
    EXPECT_EQ(0, memcmp(server.m_szRecvKey, client.m_szSendKey, 9));
}

TEST_F(TradeKeyChainTest, EdgeBodies)
{
    struct Case
    {
        BYTE byType;
        int nLength;
        int nEnciphered; // leading bytes that must differ from the plain body
    };
    const Case cases[] = {
        {TRADE_ORDER, 20, 16},                                      // two blocks, four plain bytes
        {TRADE_ORDER, 7, 0},                                        // shorter than a block: plain, new key all the same
        {TRADE_ORDER, 0, 0},                                        // empty: checksum 0, key still rotates
        {TRADE_ORDER, 5072, 5072},  {TRADE_QUERY_QUOTE_ANS, 96, 0}, // quote bodies travel plain
        {TRADE_QUOTE_PUSH, 192, 0}, {TRADE_QUOTE_PUSH2, 96, 0},     {TRADE_QUOTE_PUSH3, 96, 0},
    };
    // The chains aren't reset between cases, so each case starts from the key the previous one
    // delivered. A rotation missed on a short, empty or plain body would also upset the cases
    // after it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << int(c.byType) << " length " << c.nLength);
        const std::vector<BYTE> body = Pattern(c.nLength, c.nLength);
        const Wire w = Seal(client, c.byType, body);
        // Compares block by block, so a single block left plain is caught. For 20 bytes it checks
        // offsets 0 and 8, and the check below expects bytes 16 to 19 unchanged.
        for (int i = 0; i < c.nEnciphered; i += 8)
            EXPECT_NE(0, memcmp(WireBody(w) + i, body.data() + i, 8)) << i;
        if (c.nLength > c.nEnciphered)
        {
            EXPECT_EQ(0, memcmp(WireBody(w) + c.nEnciphered, body.data() + c.nEnciphered, c.nLength - c.nEnciphered));
        }
        EXPECT_NE(0, memcmp(w.szKeyBefore, client.m_szSendKey, 8));
        if (c.nLength == 0)
        {
            EXPECT_EQ(0, w.bytes[8]);
            EXPECT_EQ(0, w.bytes[9]);
        }
        std::vector<BYTE> opened;
        ASSERT_TRUE(Open(server, w, opened));
        EXPECT_EQ(body, opened);
        EXPECT_EQ(0, memcmp(server.m_szRecvKey, client.m_szSendKey, 9));
    }
    // After a quote answer the next body is deciphered with the key it brought.
    const std::vector<BYTE> after = Pattern(64, 9);
    const Wire w = Seal(client, TRADE_ORDER, after);
    std::vector<BYTE> opened;
    ASSERT_TRUE(Open(server, w, opened));
    EXPECT_EQ(after, opened);
}

TEST_F(TradeKeyChainTest, LongChainInBothDirections)
{
    // The fixed seed repeats the same directions, types and bodies on every run, so a reported
    // packet number can be reproduced.
    std::mt19937 rng(4711);
    const BYTE byTypes[] = {TRADE_ORDER,      TRADE_QUERY_ORDERS_ANS, TRADE_QUERY_QUOTE_ANS, TRADE_PING,
                            TRADE_QUOTE_PUSH, TRADE_LQUERY_ANS,       TRADE_QUOTE_PUSH3,     TRADE_MESSAGE_ANS};
    for (int n = 0; n < 400; n++)
    {
        const bool bFromClient = (rng() & 1) != 0;
        CTradeKeyChain& sender = bFromClient ? client : server;
        CTradeKeyChain& receiver = bFromClient ? server : client;
        const BYTE byType = byTypes[rng() % 8];
        // Every 25th packet is empty, starting with the first. The others range from 0 to
        // TRADE_MAX_SEND_BODY inclusive, hence the + 1.
        const int nLength = (n % 25 == 0) ? 0 : static_cast<int>(rng() % (TRADE_MAX_SEND_BODY + 1));
        std::vector<BYTE> body(nLength);
        for (BYTE& by : body)
            by = static_cast<BYTE>(rng());
        const Wire w = Seal(sender, byType, body);

        // The wire body checked against DES of the key the sender held before.
        std::vector<BYTE> expected = body;
        if (!Gf_IsPlainBodyType(byType))
        {
            // The sender has already moved on, so the saved key is needed here. A length that
            // isn't a multiple of 8 leaves its last bytes plain in both results.
            Gf_DesSetKey(reinterpret_cast<const BYTE*>(w.szKeyBefore));
            Gf_DesEncryptBlocks(expected.data(), nLength);
        }
        ASSERT_EQ(0, memcmp(WireBody(w), expected.data(), nLength)) << "packet " << n;

        std::vector<BYTE> opened;
        ASSERT_TRUE(Open(receiver, w, opened)) << "packet " << n;
        ASSERT_EQ(body, opened) << "packet " << n;
        ASSERT_EQ(0, memcmp(receiver.m_szRecvKey, sender.m_szSendKey, 9)) << "packet " << n;
    }
    // The chains of the two directions are independent.
    EXPECT_NE(0, memcmp(client.m_szSendKey, client.m_szRecvKey, 8));
}

TEST_F(TradeKeyChainTest, BadChecksumDropsThePacketButAdoptsTheNextKey)
{
    struct Case
    {
        const char* pszName;
        int nOffset; // byte of the packet to damage
    };
    const Case cases[] = {
        {"body byte", TRADE_HEADER_SIZE + 5},
        {"checksum low byte", 8},
        {"checksum high byte", 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const std::vector<BYTE> body = Pattern(40, 1);
        Wire w = Seal(client, TRADE_ORDER_ANS, body);
        // Flips one bit after sealing, so the stored checksum and the body no longer agree. The
        // next key in bytes 10 to 17 stays intact in all three cases.
        w.bytes[c.nOffset] ^= 0x40;
        std::vector<BYTE> opened;
        EXPECT_FALSE(Open(server, w, opened));
        EXPECT_EQ(0, memcmp(server.m_szRecvKey, client.m_szSendKey, 9));

        // The sender has already switched keys, so a receiver that kept the old one would lose
        // step. The checksum covers the bytes as they travel and says nothing about the key;
        // comparing the opened body does. Its 33 bytes make four blocks and one plain byte.
        const std::vector<BYTE> next = Pattern(33, 2);
        const Wire w2 = Seal(client, TRADE_ORDER_ANS, next);
        ASSERT_TRUE(Open(server, w2, opened));
        EXPECT_EQ(next, opened);
    }
}

TEST_F(TradeKeyChainTest, PlainLinkOnlySetsTheChecksum)
{
    client.m_bEncrypt = 0;
    server.m_bEncrypt = 0;
    const std::vector<BYTE> body = Pattern(50, 4);
    // The 0xA5 fill marks the header, so the loop below can show that the key field was never
    // written.
    const Wire w = Seal(client, TRADE_ORDER, body, 0xA5);
    EXPECT_EQ(0, memcmp(WireBody(w), body.data(), 50));
    for (int i = 10; i < 18; i++)
        EXPECT_EQ(0xA5, w.bytes[i]) << i; // what the template held
    EXPECT_EQ(0, memcmp(client.m_szSendKey, "PLOWMEDU", 9));
    // With enciphering off the body travels as it is, so the checksum is taken over the plain
    // bytes.
    const WORD wCrc = Gf_Crc16(body.data(), 50);
    EXPECT_EQ(wCrc & 0xFF, w.bytes[8]);
    EXPECT_EQ(wCrc >> 8, w.bytes[9]);

    std::vector<BYTE> opened;
    ASSERT_TRUE(Open(server, w, opened));
    EXPECT_EQ(body, opened);
    EXPECT_EQ(0, memcmp(server.m_szRecvKey, "PLOWMEDU", 9));

    // A damaged body is refused on a plain link too, but here no key is adopted: bytes 10 to 17
    // carry none.
    Wire bad = Seal(client, TRADE_ORDER, body);
    bad.bytes[TRADE_HEADER_SIZE] ^= 1;
    EXPECT_FALSE(Open(server, bad, opened));
    EXPECT_EQ(0, memcmp(server.m_szRecvKey, "PLOWMEDU", 9));
}

TEST_F(TradeKeyChainTest, ReconnectStartsBothSidesAgainFromTheInitialKey)
{
    // Moves both chains away from the initial key first; otherwise the reset below would have
    // nothing to undo.
    for (int n = 0; n < 5; n++)
    {
        const Wire w = Seal(client, TRADE_ORDER, Pattern(16, n));
        std::vector<BYTE> opened;
        ASSERT_TRUE(Open(server, w, opened));
    }
    // Both ends must reset together, since the first packet afterwards is sealed and opened under
    // the initial key.
    client.ResetKeys();
    server.ResetKeys();
    client.m_bEncrypt = 1;
    server.m_bEncrypt = 1;
    const std::vector<BYTE> body = Pattern(16, 99);
    const Wire w = Seal(client, TRADE_ORDER, body);
    std::vector<BYTE> expected = body;
    Gf_DesSetKey(reinterpret_cast<const BYTE*>("PLOWMEDU"));
    Gf_DesEncryptBlocks(expected.data(), 16);
    EXPECT_EQ(0, memcmp(WireBody(w), expected.data(), 16));
    std::vector<BYTE> opened;
    ASSERT_TRUE(Open(server, w, opened));
    EXPECT_EQ(body, opened);
}

TEST_F(TradeKeyChainTest, SealRefusesAHeaderThatClaimsMoreThanTheBuffer)
{
    BYTE byPacket[TRADE_HEADER_SIZE + 8] = {};
    byPacket[7] = 9; // body length 9 in network order, only 8 bytes follow
    // Enciphering is on from SetUp, so a successful call would have rotated the key. The refusal
    // must come before anything is written: the send key stays, and the checksum and key bytes 8
    // to 17 remain zero.
    EXPECT_FALSE(client.SealPacket(byPacket, sizeof(byPacket)));
    EXPECT_EQ(0, memcmp(client.m_szSendKey, "PLOWMEDU", 9));
    for (int i = 8; i < 18; i++)
        EXPECT_EQ(0, byPacket[i]);
    // A length too short for a header and a null packet are refused as well.
    EXPECT_FALSE(client.SealPacket(byPacket, TRADE_HEADER_SIZE - 1));
    EXPECT_FALSE(client.SealPacket(nullptr, 100));
}
