// The trade link against the trading-server simulator: a native Linux program
// that enciphers with the system's OpenSSL. The test EXE starts it from
// QUOVEX_SIM_DIR (a Unix path) and talks to it over loopback.
#include "TradeKeyChain.h"
#include "TradePacket.h"
#include "TradeRecords.h"
#include "SimLaunch.h"
#include "TradeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using simlaunch::UnixPath;

using tradetest::Field;
using tradetest::Hex;
using tradetest::Simulator;
using tradetest::TempFolder;

// A received packet as the client sees it.
struct Received
{
    TradePacketHeader hdr;        // host order
    std::vector<BYTE> wireHeader; // the 48 bytes as they arrived
    std::string strText;
    std::vector<BYTE> wireBody; // the body as it travelled
    std::vector<BYTE> body;     // the body after opening
    BOOL bGood = FALSE;
};

// A minimal client over a blocking Winsock socket, using the link's framing,
// template and key chain.
class Client
{
public:
    // Zeroed once, not per request: the header is a template that later requests build on, so what
    // a handshake leaves in it reaches the packets after it.
    Client() { memset(&m_hdrOut, 0, sizeof(m_hdrOut)); }
    ~Client() { Close(); }

    bool Connect(const char* pszAddress, int nPort)
    {
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (m_socket == INVALID_SOCKET)
            return false;
        // 15000 ms. A silent simulator makes recv fail after that time, so Receive returns false
        // and the test ends instead of hanging.
        DWORD dwTimeout = 15000;
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&dwTimeout), sizeof(dwTimeout));
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<u_short>(nPort));
        addr.sin_addr.s_addr = inet_addr(pszAddress);
        // Both ends begin a connection from the same starting keys, so the chain is reset before
        // the first packet is sealed or opened.
        m_chain.ResetKeys();
        return connect(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    }

    // Marking the socket invalid makes a second call do nothing: the tests close the client before
    // they take the simulator's final log, and the destructor calls Close again.
    void Close()
    {
        if (m_socket != INVALID_SOCKET)
        {
            closesocket(m_socket);
            m_socket = INVALID_SOCKET;
        }
    }

    BOOL SameSubnet(const char* pszMask)
    {
        sockaddr_in own = {}, peer = {};
        int nOwn = sizeof(own), nPeer = sizeof(peer);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&own), &nOwn);
        getpeername(m_socket, reinterpret_cast<sockaddr*>(&peer), &nPeer);
        return Gf_IsSameSubnet(own.sin_addr.s_addr, peer.sin_addr.s_addr, inet_addr(pszMask));
    }

    // send may take fewer bytes than offered, so the loop goes on from where it stopped. A length
    // of 0 returns true at once.
    bool SendBytes(const BYTE* p, int n)
    {
        while (n > 0)
        {
            const int nSent = send(m_socket, reinterpret_cast<const char*>(p), n, 0);
            if (nSent <= 0)
                return false;
            p += nSent;
            n -= nSent;
        }
        return true;
    }

    // Sends a request built from the template; the key the next packet will use is kept.
    bool Send(TradeRequestKind nKind, BYTE byLead, const std::vector<BYTE>& body, BYTE byType = 0)
    {
        // A byType of 0 leaves the type to the rule of nKind; the generic query passes its own
        // type. The body length must fit a WORD.
        Gf_PrepareRequestHeader(m_hdrOut, nKind, byLead, static_cast<WORD>(body.size()), 0, byType);
        return SendTemplate(body);
    }

    bool SendTemplate(const std::vector<BYTE>& body)
    {
        BYTE bySend[TRADE_SEND_BUFFER_SIZE];
        const int n =
            Gf_FrameTradeRequest(m_hdrOut, body.data(), static_cast<int>(body.size()), bySend, sizeof(bySend));
        // Sealing works on the framed buffer and moves the send key on, so a sealed packet has to
        // go out once and in this order, or the server's chain falls out of step.
        if (n == 0 || !m_chain.SealPacket(bySend, n))
            return false;
        return SendBytes(bySend, n);
    }

    bool ReceiveExact(BYTE* p, int n)
    {
        while (n > 0)
        {
            const int nGot = recv(m_socket, reinterpret_cast<char*>(p), n, 0);
            if (nGot <= 0)
                return false;
            p += nGot;
            n -= nGot;
        }
        return true;
    }

    // Reads header, text and body in that order, as the lengths of the last two stand in the
    // header. False means the connection or the framing failed; a packet that fails to open still
    // returns true, with bGood FALSE.
    bool Receive(Received& r)
    {
        r.wireHeader.resize(TRADE_HEADER_SIZE);
        if (!ReceiveExact(r.wireHeader.data(), TRADE_HEADER_SIZE))
            return false;
        memcpy(&r.hdr, r.wireHeader.data(), TRADE_HEADER_SIZE);
        Gf_TradeHeaderToHost(r.hdr);
        if (Gf_CheckTradeHeader(r.hdr) != TRADE_FRAME_OK)
            return false;
        std::vector<BYTE> text(r.hdr.m_wTextLength);
        if (!text.empty() && !ReceiveExact(text.data(), static_cast<int>(text.size())))
            return false;
        r.strText.assign(text.begin(), text.end());
        r.wireBody.resize(r.hdr.m_wBodyLength);
        if (!r.wireBody.empty() && !ReceiveExact(r.wireBody.data(), static_cast<int>(r.wireBody.size())))
            return false;
        // OpenPacket works in place. The untouched wireBody lets a test show whether the body
        // travelled enciphered.
        r.body = r.wireBody;
        // Called for plain and damaged packets too, because under enciphering these also move the
        // receive key on; leaving one out would spoil the packets after it.
        r.bGood = m_chain.OpenPacket(r.hdr, r.body.data());
        return true;
    }

    // The client's handshake and the server's answer: the answer decides enciphering.
    bool Handshake(Received& answer)
    {
        const std::vector<BYTE> body = {0x01, 0, 0, 0, 0, 0, 0, 0x50, 0x08, 0, 0, 0, 0, 0, 0, 0, 0};
        if (!Send(TRADE_REQ_HANDSHAKE, TRADE_LEAD_LINK, body) || !Receive(answer))
            return false;
        // True means that an answer came, not that the server agreed: a refusal passes here too,
        // and the caller looks at m_byResult.
        if (answer.hdr.m_byType != TRADE_HANDSHAKE_ANS)
            return false;
        // Set after the answer is opened, so the handshake itself travels plain and the next
        // request is the first under the new mode. A refusal or an empty body leaves the flag as
        // it was.
        if (answer.hdr.m_byResult == 0 && !answer.body.empty())
            m_chain.m_bEncrypt = answer.body[0];
        return true;
    }

    CTradeKeyChain m_chain;
    TradePacketHeader m_hdrOut;
    SOCKET m_socket = INVALID_SOCKET;
};

class TradeSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (getenv("QUOVEX_SIM_DIR") == nullptr)
            GTEST_SKIP() << "QUOVEX_SIM_DIR is not set: the simulator tests need the folder of the native "
                            "simulators (e.g. build/sim)";
        WSADATA wsa;
        ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &wsa));
        ASSERT_EQ(0, Gf_DesInit(0));
    }
    void TearDown() override { WSACleanup(); }

    // The RECV lines of the log after the handshake, one per request.
    static std::vector<std::string> Lines(const std::vector<std::string>& log, const char* pszPrefix)
    {
        // Compares just the length of the prefix, so a line with further fields after it still
        // matches, and keeps the log's order, which the tests rely on when they pair RECV lines
        // with the packets they sent.
        std::vector<std::string> lines;
        for (const std::string& strLine : log)
            if (strLine.compare(0, strlen(pszPrefix), pszPrefix) == 0)
                lines.push_back(strLine);
        return lines;
    }

    TempFolder m_folder;
};

// The generator comes by reference and moves on, so successive calls give new bodies, while the
// caller's fixed seed makes a run repeatable.
std::vector<BYTE> RandomBody(std::mt19937& rng, int n)
{
    std::vector<BYTE> v(n);
    for (BYTE& by : v)
        by = static_cast<BYTE>(rng());
    return v;
}
}

// One connection carries 30 packets, three rounds of ten cases, so a key that went wrong in one
// packet shows in those after it. The bodies are checked twice: as the echo the client opens and
// as the server's log recorded them.
TEST_F(TradeSimTest, EncipheredEchoCrossesOpenSsl)
{
    Simulator sim(m_folder);
    ASSERT_NO_FATAL_FAILURE(sim.Start("--encrypt on --echo"));
    Client client;
    ASSERT_TRUE(client.Connect("127.0.0.1", sim.m_nPort));
    Received answer;
    ASSERT_TRUE(client.Handshake(answer));
    ASSERT_EQ(0, answer.hdr.m_byResult);
    ASSERT_EQ(1, client.m_chain.m_bEncrypt);

    struct Case
    {
        TradeRequestKind nKind;
        BYTE byType; // for the generic query
        int nLength;
    };
    // The lengths fall on and beside the 8-byte block of DES: 376 is 47 blocks, 61 is seven blocks
    // and 5 bytes, 7 is less than one block, and 0 has no body at all.
    const Case cases[] = {
        {TRADE_REQ_QUERY_CUSTOMERS, 0, 61},
        {TRADE_REQ_ORDER, 0, 132},
        {TRADE_REQ_LQUERY, 0, 188},
        {TRADE_REQ_MESSAGE, 0, 376},
        {TRADE_REQ_SEND_QUERY, 76, 61}, // echoed as 204: a plain quote body
        {TRADE_REQ_LOGOUT, 0, 0},
        {TRADE_REQ_ORDER, 0, 7},
        {TRADE_REQ_ORDER, 0, 20},
        {TRADE_REQ_SEND_QUERY, 68, 96},
        {TRADE_REQ_LQUERY, 0, TRADE_MAX_SEND_BODY},
    };
    std::mt19937 rng(99);
    std::vector<std::vector<BYTE>> sent;
    std::vector<std::string> sentKeys;
    for (int nRound = 0; nRound < 3; nRound++)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "round " << nRound << " length " << c.nLength);
            const std::vector<BYTE> body = RandomBody(rng, c.nLength);
            ASSERT_TRUE(client.Send(c.nKind, '*', body, c.byType));
            sent.push_back(body);
            // Read after Send, since sealing has by then set the next key, and before the next
            // Send replaces it. The key is taken as exactly eight characters, with no terminator
            // expected.
            sentKeys.push_back(std::string(client.m_chain.m_szSendKey, 8));
            Received echo;
            ASSERT_TRUE(client.Receive(echo));
            // An answer's type is the request's plus 128: the generic query with 76 comes back as
            // 204. A byType of 0 means the type in the kind's rule.
            const BYTE byRequestType = c.byType != 0 ? c.byType : Gf_TradeRequestRule(c.nKind).m_byType;
            EXPECT_EQ(byRequestType + 128, echo.hdr.m_byType);
            ASSERT_TRUE(echo.bGood);
            EXPECT_EQ(Hex(body), Hex(echo.body));
            if (Gf_IsPlainBodyType(echo.hdr.m_byType))
            {
                EXPECT_EQ(Hex(body), Hex(echo.wireBody));
            }
            else if (c.nLength >= 8)
            {
                // Bodies shorter than one block are left out; the empty logout body would be equal
                // in both forms anyway.
                EXPECT_NE(Hex(body), Hex(echo.wireBody));
            }
        }
    }
    client.Close();

    // What the server deciphered with OpenSSL: every body and every next key.
    const std::vector<std::string> log = sim.FinalLog();
    const std::vector<std::string> recv = Lines(log, "RECV ");
    ASSERT_EQ(sent.size() + 1, recv.size()); // the handshake first
    EXPECT_EQ("-", Field(recv[0], "key"));
    for (size_t i = 0; i < sent.size(); i++)
    {
        EXPECT_EQ("ok", Field(recv[i + 1], "crc")) << i;
        EXPECT_EQ(Hex(sent[i]), Field(recv[i + 1], "body")) << i;
        EXPECT_EQ(sentKeys[i], Field(recv[i + 1], "key")) << i;
    }
    EXPECT_EQ(1u, Lines(log, "HANDSHAKE by=client encrypt=1").size());
}

// The damaged packet comes first and the plain quote second, so the last packet opens only if the
// chain moved on through both.
TEST_F(TradeSimTest, ScriptedAnswersQuoteAndDamagedPacket)
{
    // Two customer records, a damaged copy first; then a quote (plain body, key still rotating).
    TradeCustomer customers[2];
    memset(customers, 0, sizeof(customers));
    Gf_SetTradeText(customers[0].m_szCustomer, "C000000001");
    Gf_SetTradeText(customers[1].m_szCustomer, "C000000002");
    const std::string strCustomers = Hex(reinterpret_cast<const BYTE*>(customers), sizeof(customers));
    TradeQuote quote;
    memset(&quote, 0, sizeof(quote));
    Gf_SetTradeText(quote.m_szContract, "IF2406");
    quote.m_dwValues[TRADE_QUOTE_BID_PRICE] = 2350;
    quote.ToNetwork();
    const std::string strQuote = Hex(reinterpret_cast<const BYTE*>(&quote), sizeof(quote));
    // recv 57 holds the script until the customer query has come; its answer type is 57 + 128 =
    // 185.
    const std::string strScript = "recv 57\n"
                                  "send 185 flags=2 body=" +
                                  strCustomers +
                                  " badcrc\n"
                                  "send 204 body=" +
                                  strQuote +
                                  "\n"
                                  "send 185 flags=3 text=\"C1 \" body=" +
                                  strCustomers + "\n";

    Simulator sim(m_folder);
    ASSERT_NO_FATAL_FAILURE(sim.Start("--encrypt on", strScript));
    Client client;
    ASSERT_TRUE(client.Connect("127.0.0.1", sim.m_nPort));
    Received answer;
    ASSERT_TRUE(client.Handshake(answer));
    ASSERT_EQ(1, client.m_chain.m_bEncrypt);
    TradeQuery query;
    memset(&query, 0, sizeof(query));
    query.m_bySelector = '*';
    Gf_SetTradeText(query.m_szAccount, "A1");
    ASSERT_TRUE(client.Send(TRADE_REQ_QUERY_CUSTOMERS, '*',
                            std::vector<BYTE>(reinterpret_cast<BYTE*>(&query), reinterpret_cast<BYTE*>(&query + 1))));

    Received damaged, quoted, good;
    // Receive succeeds although the checksum is bad: the lengths were right, so the stream stays
    // in step for the quote.
    ASSERT_TRUE(client.Receive(damaged));
    EXPECT_EQ(185, damaged.hdr.m_byType);
    EXPECT_FALSE(damaged.bGood);

    ASSERT_TRUE(client.Receive(quoted));
    EXPECT_EQ(204, quoted.hdr.m_byType);
    ASSERT_TRUE(quoted.bGood);
    EXPECT_EQ(strQuote, Hex(quoted.wireBody)); // never enciphered
    TradeQuote got;
    memcpy(&got, quoted.body.data(), sizeof(got));
    got.ToHost();
    EXPECT_EQ(2350u, got.m_dwValues[TRADE_QUOTE_BID_PRICE]);
    EXPECT_STREQ("IF2406", Gf_GetTradeText(got.m_szContract));

    ASSERT_TRUE(client.Receive(good));
    ASSERT_TRUE(good.bGood);
    EXPECT_EQ("C1 ", good.strText);
    ASSERT_EQ(2, Gf_TradeRecordCount(static_cast<int>(good.body.size()), TRADE_CUSTOMER_SIZE));
    EXPECT_EQ(strCustomers, Hex(good.body));
    EXPECT_NE(strCustomers, Hex(good.wireBody));
    client.Close();
    const std::vector<std::string> log = sim.FinalLog();
    EXPECT_EQ(4u, Lines(log, "SENT type=").size()); // the handshake answer and the three scripted
}

// Here the simulator applies the rule, from the two addresses and its --netmask. The client works
// out the same rule on its side, and the flag, the wire body and the log must all agree with it.
TEST_F(TradeSimTest, SubnetRuleDecidesEnciphering)
{
    struct Case
    {
        const char* pszBind;
        const char* pszMask;
        int nExpected;
    };
    // The client's end is 127.0.0.1; a /32 mask puts 127.0.0.2 into another subnet.
    const Case cases[] = {
        {"127.0.0.1", "255.255.255.0", 0},
        {"127.0.0.2", "255.255.255.0", 0},
        {"127.0.0.2", "255.255.255.255", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pszBind << " " << c.pszMask);
        Simulator sim(m_folder);
        ASSERT_NO_FATAL_FAILURE(
            sim.Start(std::string("--encrypt auto --echo --bind ") + c.pszBind + " --netmask " + c.pszMask));
        Client client;
        ASSERT_TRUE(client.Connect(c.pszBind, sim.m_nPort));
        EXPECT_EQ(c.nExpected == 0, client.SameSubnet(c.pszMask) != FALSE);
        Received answer;
        ASSERT_TRUE(client.Handshake(answer));
        EXPECT_EQ(c.nExpected, answer.body[0]);
        const std::vector<BYTE> body(40, 0x61);
        ASSERT_TRUE(client.Send(TRADE_REQ_ORDER, 0x03, body));
        Received echo;
        ASSERT_TRUE(client.Receive(echo));
        ASSERT_TRUE(echo.bGood);
        EXPECT_EQ(Hex(body), Hex(echo.body));
        EXPECT_EQ(c.nExpected == 0, Hex(body) == Hex(echo.wireBody));
        client.Close();
        const std::vector<std::string> log = sim.FinalLog();
        EXPECT_EQ(1u,
                  Lines(log, c.nExpected ? "HANDSHAKE by=client encrypt=1" : "HANDSHAKE by=client encrypt=0").size());
    }
}

// Now the client decides: it reads the server's handshake, answers it by its own subnet rule and
// sets its chain by hand.
TEST_F(TradeSimTest, ServerStartsTheHandshake)
{
    struct Case
    {
        const char* pszBind;
        const char* pszMask; // the client's subnet mask
        int nExpected;
    };
    const Case cases[] = {
        {"127.0.0.1", "255.255.255.0", 0},
        {"127.0.0.2", "255.255.255.255", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszMask);
        Simulator sim(m_folder);
        ASSERT_NO_FATAL_FAILURE(sim.Start(std::string("--handshake server --echo --bind ") + c.pszBind));
        Client client;
        ASSERT_TRUE(client.Connect(c.pszBind, sim.m_nPort));
        Received hello;
        ASSERT_TRUE(client.Receive(hello));
        ASSERT_EQ(TRADE_HANDSHAKE, hello.hdr.m_byType);
        ASSERT_TRUE(hello.bGood);

        BYTE byAnswer[TRADE_HANDSHAKE_SIZE];
        // Fills byAnswer and also m_hdrOut, which takes over header bytes from the server's
        // packet; the flag it returns is the mode to use from then on.
        const BYTE byFlag =
            Gf_AnswerServerHandshake(client.m_hdrOut, hello.hdr, hello.body.data(), static_cast<int>(hello.body.size()),
                                     byAnswer, client.SameSubnet(c.pszMask));
        EXPECT_EQ(c.nExpected, byFlag);
        ASSERT_TRUE(client.SendTemplate(std::vector<BYTE>(byAnswer, byAnswer + TRADE_HANDSHAKE_SIZE)));
        // Set after the answer has gone, so that the answer itself still travels plain. Set
        // earlier, it would be sealed in a mode the server hasn't been told of.
        client.m_chain.m_bEncrypt = byFlag;

        // Requests now repeat the server's header bytes 18 to 46; the batch-group
        // save keeps even the lead byte.
        const std::vector<BYTE> body(28, 0x42);
        ASSERT_TRUE(client.Send(TRADE_REQ_QUERY_CUSTOMERS, '*', body));
        Received echo;
        ASSERT_TRUE(client.Receive(echo));
        ASSERT_TRUE(echo.bGood);
        EXPECT_EQ(Hex(body), Hex(echo.body));
        client.Close();

        const std::vector<std::string> log = sim.FinalLog();
        const std::vector<std::string> recv = Lines(log, "RECV ");
        ASSERT_EQ(2u, recv.size());
        EXPECT_EQ("128", Field(recv[0], "type"));
        const std::string strServerHeader = Hex(hello.wireHeader);
        const std::string strRequestHeader = Field(recv[1], "hdr");
        ASSERT_EQ(96u, strRequestHeader.size());
        // Bytes 18 to 46 are 29 bytes: they start at digit 18 * 2 = 36 and take 29 * 2 = 58
        // digits. The last byte, 47, is not compared.
        EXPECT_EQ(strServerHeader.substr(36, 58), strRequestHeader.substr(36, 58)); // bytes 18 to 46
        EXPECT_EQ(Hex(body), Field(recv[1], "body"));
        EXPECT_EQ(1u,
                  Lines(log, c.nExpected ? "HANDSHAKE by=server encrypt=1" : "HANDSHAKE by=server encrypt=0").size());
    }
}

// --encrypt on gives the last check its meaning: the flag stays 0 because of the refusal, not
// because the server prefers plain.
TEST_F(TradeSimTest, RefusedHandshakeCarriesTheReason)
{
    Simulator sim(m_folder);
    ASSERT_NO_FATAL_FAILURE(sim.Start("--encrypt on --refuse \"server busy\""));
    Client client;
    ASSERT_TRUE(client.Connect("127.0.0.1", sim.m_nPort));
    Received answer;
    ASSERT_TRUE(client.Handshake(answer));
    EXPECT_EQ(1, answer.hdr.m_byResult);
    EXPECT_EQ("server busy", answer.strText);
    EXPECT_EQ(0, client.m_chain.m_bEncrypt);
    client.Close();
    sim.FinalLog();
}
