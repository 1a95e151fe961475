// The reply dispatcher fed packet by packet, as the socket hands them over
// (header in host order, body as it came off the wire): link, login and
// message answers, exchange states, orders, deals, quotes, the list answers
// and their first/last rule, stored-procedure results, transfers, settlement
// files, malformed answers and packets that arrive while a dispatch is running.
#include "TradePagesFake.h"

#include "Clock.h"
#include "TradeLog.h"
#include "TradeSession.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace tradetest;

namespace
{
// Feeds hand-made packets to the reply dispatcher through the session's OnPacket, with no server
// and no connection, and compares what they leave behind. The builder functions lay out records by
// byte offset as they travel, Deliver puts a header and body where the socket would, and the
// dispatcher's effects are read back from the global lists, the recorded page calls, the host's
// status lines and message boxes, and the settlement files. The globals outlive a test, so the
// fixture resets them before and after. Several packets of one answer must be delivered in their
// order, the first and last flags marking its ends.
typedef std::vector<BYTE> Bytes;

// A record that begins with the trader and the customer (orders, deal
// reports, batch members), the rest zero.
Bytes TraderRecord(int nSize, const char* pszCustomer)
{
    // Starting from zeroes makes every field that a caller leaves out read as an empty text or the
    // number 0, and gives shorter texts their terminator.
    Bytes r(nSize, 0);
    PutText(r, 0, "80001234");
    PutText(r, 10, pszCustomer);
    return r;
}

// An order as the server sends it back. The volume is written at two offsets, 40 and 68, so both
// counts in the record agree; a case that needs another value at some offset patches the record
// after this call, as the order-check cases do at byte 56.
Bytes Order(DWORD dwOrderNo, const char* pszCustomer, const char* pszContract, DWORD dwVolume, BYTE byFlags,
            const char* pszBatchTag = "", const char* pszPrice = "3500")
{
    Bytes r = TraderRecord(TRADE_ORDER_SIZE, pszCustomer);
    PutText(r, 20, pszContract);
    PutU32(r, 40, dwVolume);
    PutText(r, 44, pszPrice);
    PutU32(r, 52, dwOrderNo);
    PutText(r, 60, "0001");
    PutU32(r, 68, dwVolume);
    r[75] = byFlags;
    PutText(r, 76, "TC1");
    PutText(r, 104, TRADE_PROGRAM_TAG);
    // The tag is copied without a terminator and cut at 10 bytes, so a tag of full length fills
    // its field exactly; a shorter one such as "G1" is ended by the zeroes already there.
    memcpy(r.data() + 114, pszBatchTag, strnlen(pszBatchTag, 10));
    return r;
}

// The order's volume and the volume of this one deal are separate numbers. With 5 and 2, the
// status line names the order's 5 while the deal list takes the 2. Customer and contract are
// fixed, so the expected texts of the callers rely on 800001 and cu2407.
Bytes DealReport(DWORD dwOrderNo, DWORD dwOrderVolume, DWORD dwDealVolume, BYTE byFlags)
{
    Bytes r = TraderRecord(TRADE_DEAL_REPORT_SIZE, "800001");
    PutText(r, 20, "cu2407");
    PutU32(r, 56, dwOrderVolume);
    PutU32(r, 68, dwOrderNo);
    PutU32(r, 72, dwDealVolume);
    PutText(r, 76, "68000");
    r[113] = byFlags;
    PutText(r, 117, "TC1");
    return r;
}

// The 10 written at offset 2 is what the list cases expect back as m_wLotsPerHand, which shows
// that the number was turned into host order on the way into the list.
Bytes Contract(BYTE byExchange, const char* pszCode)
{
    Bytes r(TRADE_CONTRACT_SIZE, 0);
    r[0] = byExchange;
    PutU16(r, 2, 10);
    PutText(r, 12, pszCode);
    return r;
}

// The customer number carries the position: Customer(1) is 800001 and Customer(24) is 800024, so
// the head and the tail of a list tell whether the order survived several packets.
Bytes Customer(int n)
{
    Bytes r(TRADE_CUSTOMER_SIZE, 0);
    PutText(r, 10, std::to_string(800000 + n).c_str());
    return r;
}

// A batch group member; wGroup is the index by which the dispatcher splits the flat run of members
// into groups, so the order of the records in a packet matters as much as their values.
Bytes Member(const char* pszCustomer, WORD wPriority, WORD wLots, WORD wGroup)
{
    Bytes r = TraderRecord(BATCH_GROUP_MEMBER_SIZE, pszCustomer);
    PutU16(r, 20, wPriority);
    PutU16(r, 22, wLots);
    PutU16(r, 24, wGroup);
    return r;
}

// One stored-procedure record. The byte at 20 selects how the text at 61 is understood: rows of
// fields ended by '|', or a piece of a settlement statement, for which the name and the length are
// used as well. The length travels as text, so a case can give one that is wrong or no number.
Bytes Result(BYTE byCode, const std::string& strText, const char* pszName = "", const char* pszLength = "")
{
    Bytes r(TRADE_LQUERY_RESULT_SIZE, 0);
    PutText(r, 0, "80001234");
    memcpy(r.data() + 10, pszName, strnlen(pszName, 10));
    r[20] = byCode;
    PutText(r, 21, pszLength);
    // Text beyond 512 bytes is dropped here, as the record has no room for more. A text of exactly
    // 512 bytes fills the field and has no terminator, which the statement chunks make use of.
    memcpy(r.data() + 61, strText.data(), strText.size() < 512 ? strText.size() : 512);
    return r;
}

// Puts records end to end with nothing between them. The dispatcher can tell them apart only by
// the record size of the packet's type, so mixing records of different sizes shifts all that
// follow; the file list does so on purpose, with its head in front.
Bytes Join(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A server message. The level at byte 25 decides which of the page options governs its window, and
// the subject at 34 is the part that reaches the status line and the window caption.
Bytes Message(BYTE byLevel, const char* pszSubject)
{
    Bytes r(TRADE_MESSAGE_SIZE, 0);
    PutText(r, 14, "admin");
    r[25] = byLevel;
    PutText(r, 26, "10:11:12");
    PutText(r, 34, pszSubject);
    PutText(r, 118, "text");
    return r;
}

// FIRST makes a list answer start its list anew and LAST makes it complete; a packet with neither
// only appends. WHOLE is an answer of a single packet, which does both.
const BYTE FIRST = TRADE_FLAG_FIRST;
const BYTE LAST = TRADE_FLAG_LAST;
const BYTE WHOLE = TRADE_FLAG_FIRST | TRADE_FLAG_LAST;

// A clock at a fixed local time.
class CFixedClock : public CClockSource
{
public:
    void GetSystemTimeAsFileTime(FILETIME* pFileTime) override
    {
        // The third number is the day of the week, which SystemTimeToFileTime ignores; the date is
        // 14 March 2024. The hour is 1 in UTC, from which the cases expect the local text
        // 09:02:03.
        SYSTEMTIME st = {2024, 3, 4, 14, 1, 2, 3, 0}; // 09:02:03 in UTC+8
        SystemTimeToFileTime(&st, pFileTime);
    }
    // A tick count that stands still: between two readings no time passes for code that measures
    // by it.
    DWORD GetTickCount() override { return 1000; }
};
} // namespace

// Holds a session that is never connected, wired to a recording host, recording pages and a real
// dispatcher. Everything a packet causes therefore happens inside the Deliver call, apart from the
// work the dispatcher defers, which a test has to run itself.
class TradeDispatchTest : public ::testing::Test
{
protected:
    // The lists and the next local order number are globals, so they are reset before anything is
    // wired up; a list left by an earlier test would spoil the counts expected here.
    void SetUp() override
    {
        ResetTradeGlobals();
        m_session.SetHost(&m_host);
        m_session.SetDispatcher(&m_dispatcher);
        m_dispatcher.SetPages(&m_pages);
    }
    void TearDown() override { ResetTradeGlobals(); }

    // A packet as the socket hands it to its dispatcher.
    BOOL Deliver(BYTE byType, BYTE byFlags, BYTE byResult, const Bytes& body, const char* pszText = "",
                 BYTE byLead = TRADE_LEAD_LINK)
    {
        // The header is cleared first so that no field of the packet before it is carried over
        // into this one.
        memset(&m_session.m_hdrIn, 0, sizeof(m_session.m_hdrIn));
        m_session.m_hdrIn.m_byLead = byLead;
        m_session.m_hdrIn.m_byType = byType;
        m_session.m_hdrIn.m_byFlags = byFlags;
        m_session.m_hdrIn.m_byResult = byResult;
        // The lengths are taken from the arguments, so header and content agree. A case for a
        // record cut short therefore passes a shorter body and needs no false length.
        m_session.m_hdrIn.m_wTextLength = static_cast<WORD>(strlen(pszText));
        m_session.m_hdrIn.m_wBodyLength = static_cast<WORD>(body.size());
        strcpy(m_session.m_szText, pszText);
        // The body goes into the session's one receive buffer and must fit there, with its size
        // within a WORD. A Deliver made from inside a running dispatch overwrites the header, text
        // and body of the outer packet, just as a nested read of the link would.
        memcpy(m_session.m_RecvBody, body.data(), body.size());
        // The returned value is the dispatcher's verdict for a waiting request: for some
        // stored-procedure answers FALSE means that the wait failed. Most cases look at the
        // effects instead and drop it.
        return m_session.OnPacket();
    }

    // The order of declaration matters: members are destroyed in reverse, so the session and the
    // dispatcher go before the pages and the host to which they were given pointers.
    CHookedHost m_host;
    CRecordingPages m_pages;
    CTradeDispatcher m_dispatcher;
    CTradeSession m_session;
};

// The same answer has two meanings. Without a pending relogin just the login flag follows the
// result, and status line, log and message box stay untouched. With one pending, the outcome is
// shown and logged, the reconnect timer is stopped and the main window is redrawn.
TEST_F(TradeDispatchTest, LoginAnswerDependsOnAPendingRelogin)
{
    struct Case
    {
        int bPending;
        BYTE byResult;
        int nLoggedIn;
        const char* pszStatus; // last status line, nullptr: none
        bool bMessageBox;
        int nTimerStops;
    } cases[] = {
        {0, 0, 1, nullptr, false, 0},
        {0, 1, 0, nullptr, false, 0},
        {1, 0, 1, "登录成功", false, 1},
        {1, 1, 0, "登录失败", true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "pending " << c.bPending << " result " << int(c.byResult));
        // Fresh objects are assigned into the same members, so the pointers held by the session
        // and the dispatcher stay valid while the records of the case before are gone.
        m_host = CHookedHost();
        m_pages = CRecordingPages();
        // Dispatching the answer clears this flag whatever the result, so it has to be set again
        // for each case.
        m_session.m_bReloginPending = c.bPending;
        m_session.m_bLoggedIn = 0;
        Deliver(TRADE_LOGIN_ANS, WHOLE, c.byResult, Bytes(TRADE_LOGIN_REPLY_SIZE, 0),
                c.byResult != 0 ? "交易密码错误" : "");
        EXPECT_EQ(c.nLoggedIn, m_session.m_bLoggedIn);
        EXPECT_EQ(0, m_session.m_bReloginPending);
        EXPECT_EQ(c.nTimerStops, m_host.m_nTimerStops);
        EXPECT_EQ(c.bMessageBox, m_host.HasMessageBox("交易密码错误"));
        if (c.pszStatus == nullptr)
        {
            EXPECT_TRUE(m_pages.m_log.empty());
            EXPECT_TRUE(m_host.m_reconnectCommand.empty());
            EXPECT_EQ(0, m_pages.Count("RedrawMainWindow"));
            EXPECT_FALSE(m_host.HasStatus("登录成功") || m_host.HasStatus("登录失败"));
        }
        else
        {
            EXPECT_EQ(c.pszStatus, m_host.m_statusTexts.back());
            EXPECT_TRUE(m_pages.HasLog(c.pszStatus));
            ASSERT_EQ(1u, m_host.m_reconnectCommand.size());
            // The reconnect command is enabled after either outcome: a refused relogin leaves it
            // usable just as a successful one does.
            EXPECT_TRUE(m_host.m_reconnectCommand[0]);
            EXPECT_EQ(1, m_pages.Count("RedrawMainWindow"));
        }
    }
}

// A logout answer ends the login in each complete case, but only a nonzero byte 21 marks the
// server as closed. Then the packet's own text is shown in a box, on the status line and in the
// log; with a zero byte the fixed line about the lost connection is logged and no box appears.
TEST_F(TradeDispatchTest, LogoutAnswerByte21DecidesTheServerClose)
{
    m_session.m_bLoggedIn = 1;
    Bytes record(TRADE_LOGOUT_RECORD_SIZE, 0);
    Deliver(TRADE_LOGOUT_ANS, WHOLE, 0, record);
    EXPECT_EQ(0, m_session.m_bLoggedIn);
    EXPECT_EQ(0, m_session.m_bServerClosed);
    EXPECT_EQ(std::vector<std::string>{"被服务器断开!"}, m_pages.m_log);
    EXPECT_TRUE(m_host.m_messageBoxes.empty());

    // Cut short before byte 21: nothing tells a server close.
    m_session.m_bLoggedIn = 1;
    // The record has the bytes 0 to 20, all 0xFF. Taking byte 21 from beyond the given length
    // could find something other than zero, so the dispatcher has to compare the length first.
    Deliver(TRADE_LOGOUT_ANS, WHOLE, 0, Bytes(21, 0xFF), "x");
    EXPECT_EQ(0, m_session.m_bServerClosed);
    EXPECT_TRUE(m_host.m_messageBoxes.empty());

    record[21] = 1;
    m_session.m_bLoggedIn = 1;
    Deliver(TRADE_LOGOUT_ANS, WHOLE, 0, record, "系统维护");
    EXPECT_EQ(0, m_session.m_bLoggedIn);
    EXPECT_EQ(1, m_session.m_bServerClosed);
    EXPECT_TRUE(m_host.HasMessageBox("系统维护"));
    EXPECT_EQ("系统维护", m_host.m_statusTexts.back());
    EXPECT_TRUE(m_pages.HasLog("系统维护"));
}

TEST_F(TradeDispatchTest, MessagesPopUpByTheirKindAndTheOptions)
{
    // The first option is the master switch and the next two choose by kind: level 0x01 follows
    // the system option and 0x82 the manual one. So 0x82 with the system option alone opens no
    // window, and with the master switch off none of the levels does.
    struct Case
    {
        BYTE byLevel;
        BOOL bPopup, bSystem, bManual;
        bool bShown;
    } cases[] = {
        {0x01, TRUE, TRUE, FALSE, true},  {0x01, TRUE, FALSE, TRUE, false}, {0x82, TRUE, FALSE, TRUE, true},
        {0x82, TRUE, TRUE, FALSE, false}, {0x82, FALSE, TRUE, TRUE, false}, {0x03, FALSE, TRUE, TRUE, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "level " << int(c.byLevel) << " popup " << c.bPopup << " system "
                                          << c.bSystem << " manual " << c.bManual);
        m_pages = CRecordingPages();
        m_pages.m_options = {c.bPopup, c.bSystem, c.bManual, FALSE, 7};
        Deliver(TRADE_MESSAGE_ANS, WHOLE, 0, Message(c.byLevel, "收盘通知"));
        // The subject reaches the status line in every case; the options govern only the window.
        EXPECT_EQ("收盘通知", m_host.m_statusTexts.back());
        ASSERT_EQ(c.bShown ? 1u : 0u, m_pages.m_messageWindows.size());
        if (c.bShown)
        {
            EXPECT_EQ(c.byLevel, m_pages.m_messageWindows[0].m_byLevel);
            EXPECT_EQ(7, m_pages.Last("ShowMessageWindow")->nListCount); // the stay time
        }
        EXPECT_EQ(0, m_pages.Count("SetMainWindowCaption"));
    }
}

// With a nonzero result the same record also titles the main window: the caption prefix, two
// dashes and the subject. The caption text is logged, while the status line gets the subject
// alone.
TEST_F(TradeDispatchTest, MessageWithResultTitlesTheWindowAndShortOnesAreDropped)
{
    m_session.m_strCaptionPrefix = "Cantrel 5.0";
    Deliver(TRADE_MESSAGE, WHOLE, 1, Message(1, "今日公告"));
    EXPECT_EQ(std::vector<std::string>{"Cantrel 5.0--今日公告"}, m_pages.Texts("SetMainWindowCaption"));
    EXPECT_TRUE(m_pages.HasLog("Cantrel 5.0--今日公告"));
    EXPECT_EQ("今日公告", m_host.m_statusTexts.back());

    m_pages = CRecordingPages();
    // The host is kept here, unlike the pages, so the count taken now is what shows that the short
    // message added no status line.
    const size_t nStatus = m_host.m_statusTexts.size();
    Bytes cut = Message(1, "短");
    // One byte less than a record. The subject itself is still complete in it, yet the message is
    // dropped as a whole, caption included.
    cut.resize(TRADE_MESSAGE_SIZE - 1);
    Deliver(TRADE_MESSAGE_ANS, WHOLE, 1, cut);
    EXPECT_TRUE(m_pages.m_calls.empty());
    EXPECT_EQ(nStatus, m_host.m_statusTexts.size());
}

// A state answer carries no text of its own: the dispatcher puts the line together from the lead
// byte, which names the exchange, and the state number. It then builds a system message from that
// line and passes it to the pages like one from the server.
TEST_F(TradeDispatchTest, ExchangeStatesNamedShownAndLogged)
{
    CFixedClock clock;
    ClockScope scope(&clock);
    // The position in this table is the state number. Only 1 to 7 have a name of their own; 0 and
    // numbers above 7, here 8 and 9, fall back to the word for unknown.
    const char* const names[] = {"未知", "初始化", "开市", "开盘", "收盘", "收市", "暂停", "清算", "未知", "未知"};
    for (WORD wState = 0; wState <= 9; wState++)
    {
        SCOPED_TRACE(wState);
        m_pages = CRecordingPages();
        m_pages.m_options = {TRUE, TRUE, FALSE, FALSE, 3};
        Bytes body(2);
        PutU16(body, 0, wState);
        // The lead 'S' names a single exchange. State 1 with the lead '*' would make the
        // dispatcher ask for orders, deals, positions and funds again, which needs a connected
        // link and is covered with the simulator.
        Deliver(TRADE_EXCHANGE_STATE, WHOLE, 0, body, "", 'S');
        const std::string strText = std::string("S交易所") + names[wState];
        EXPECT_EQ(strText, m_host.m_statusTexts.back());
        EXPECT_TRUE(m_pages.HasLog(strText));
        ASSERT_EQ(1u, m_pages.m_messageWindows.size());
        const TradeMessage& message = m_pages.m_messageWindows[0];
        EXPECT_EQ("系统", std::string(Gf_GetTradeText(message.m_szSender)));
        // Level 1 puts the built message under the system option, which is why switching just that
        // option off further down suppresses the window even though the manual one is on.
        EXPECT_EQ(1, message.m_byLevel);
        EXPECT_EQ("09:02:03", std::string(Gf_GetTradeText(message.m_szTime)));
        EXPECT_EQ(strText, std::string(Gf_GetTradeText(message.m_szSubject)));
        EXPECT_EQ(strText, std::string(Gf_GetTradeText(message.m_szText)));
    }
    // Without system messages no window; without its code nothing at all.
    m_pages = CRecordingPages();
    m_pages.m_options = {TRUE, FALSE, TRUE, TRUE, 3};
    Bytes body(2);
    PutU16(body, 0, 2);
    Deliver(TRADE_EXCHANGE_STATE, WHOLE, 0, body, "", 'D');
    EXPECT_EQ("D交易所开市", m_host.m_statusTexts.back());
    EXPECT_TRUE(m_pages.m_messageWindows.empty());
    m_pages = CRecordingPages();
    const size_t nStatus = m_host.m_statusTexts.size();
    Deliver(TRADE_EXCHANGE_STATE, WHOLE, 0, Bytes(1, 0), "", '*');
    EXPECT_EQ(nStatus, m_host.m_statusTexts.size());
    EXPECT_TRUE(m_pages.m_log.empty());
}

// An answer counts only while a handshake is outstanding, and the first one uses that up. This
// keeps a stray packet from changing the encipherment in the middle of a link, after which both
// ends would no longer understand each other.
TEST_F(TradeDispatchTest, HandshakeAnswerRaisesTheLinkOrShowsTheRefusal)
{
    Bytes body(17, 0);
    body[0] = 1;
    // Nobody asked: logged and ignored, the link keeps its encipherment.
    m_session.m_bHandshakeOutstanding = FALSE;
    Deliver(TRADE_HANDSHAKE_ANS, WHOLE, 0, body);
    EXPECT_EQ(0, m_session.m_bLinkUp);
    EXPECT_EQ(0, m_session.m_bEncrypt);
    EXPECT_TRUE(m_pages.HasLog(TRADE_TEXT_UNASKED_HANDSHAKE));

    // The answer to our handshake.
    m_session.m_bHandshakeOutstanding = TRUE;
    Deliver(TRADE_HANDSHAKE_ANS, WHOLE, 0, body);
    EXPECT_EQ(1, m_session.m_bLinkUp);
    EXPECT_EQ(1, m_session.m_bEncrypt);
    EXPECT_FALSE(m_session.m_bHandshakeOutstanding);
    EXPECT_TRUE(m_host.m_messageBoxes.empty());
    // A second answer to the same handshake changes nothing.
    body[0] = 0;
    // The body now asks for encipherment off. As the outstanding flag was cleared by the answer
    // before, it has no effect and m_bEncrypt stays 1.
    Deliver(TRADE_HANDSHAKE_ANS, WHOLE, 0, body);
    EXPECT_EQ(1, m_session.m_bEncrypt);

    m_session.m_bLinkUp = 0;
    m_session.m_bEncrypt = 0;
    m_session.m_bHandshakeOutstanding = TRUE;
    // The body still begins with 1, but the result says refused: the result is decisive and the
    // body's setting is not taken over.
    Deliver(TRADE_HANDSHAKE_ANS, WHOLE, 1, body, "服务器忙");
    EXPECT_EQ(0, m_session.m_bLinkUp);
    EXPECT_EQ(0, m_session.m_bEncrypt);
    EXPECT_TRUE(m_host.HasMessageBox("服务器忙"));
    EXPECT_TRUE(m_pages.HasLog("服务器忙"));
}

// The error packet has no body and still gives a status line. The other type is received without
// any page being told, whatever its 57 bytes hold.
TEST_F(TradeDispatchTest, LQueryErrorAndUnknownTypes)
{
    Deliver(TRADE_LQUERY_ERROR, WHOLE, 0, Bytes());
    EXPECT_EQ("lquery error", m_host.m_statusTexts.back());
    Deliver(TRADE_RECORDS_205, WHOLE, 0, Bytes(57, 1));
    EXPECT_TRUE(m_pages.m_calls.empty());
}

// Covers the life of a list over several packets: FIRST empties it, every packet appends, and the
// page is told once, at LAST. An answer without records must still do both, or the page would go
// on showing rows the server no longer has.
TEST_F(TradeDispatchTest, ListAnswersRebuildOnceAndRefreshAtTheLastPacket)
{
    // Contracts in three packets, then a new answer whose only packet is empty.
    Deliver(TRADE_QUERY_CONTRACTS_ANS, FIRST, 0, Join({Contract('G', "IF2406"), Contract('S', "cu2407")}));
    Deliver(TRADE_QUERY_CONTRACTS_ANS, 0, 0, Join({Contract('S', "au2408"), Contract('D', "m2409")}));
    EXPECT_EQ(0, m_pages.Count("ContractPageFillList"));
    Deliver(TRADE_QUERY_CONTRACTS_ANS, LAST, 0, Contract('Z', "SR409"));
    // Two records, two more and one make five. The refresh finds the whole list, since the last
    // packet's record is appended before the page is told.
    ASSERT_EQ(5, g_ContractList.GetCount());
    ASSERT_EQ(1, m_pages.Count("ContractPageFillList"));
    EXPECT_EQ(5, m_pages.Last("ContractPageFillList")->nListCount);
    const char* const codes[] = {"IF2406", "cu2407", "au2408", "m2409", "SR409"};
    POSITION pos = g_ContractList.GetHeadPosition();
    for (const char* pszCode : codes)
    {
        const TradeContract& contract = g_ContractList.GetNext(pos);
        EXPECT_EQ(pszCode, std::string(Gf_GetTradeText(contract.m_szContract)));
        EXPECT_EQ(10, contract.m_wLotsPerHand); // host order
    }
    Deliver(TRADE_QUERY_CONTRACTS_ANS, WHOLE, 0, Bytes());
    EXPECT_EQ(0, g_ContractList.GetCount());
    EXPECT_EQ(2, m_pages.Count("ContractPageFillList"));
    EXPECT_EQ(0, m_pages.Last("ContractPageFillList")->nListCount);

    // Customers 10 + 10 + 4: 24 in order, no page told.
    for (int nPacket = 0; nPacket < 3; nPacket++)
    {
        std::vector<Bytes> records;
        for (int i = 0; i < (nPacket < 2 ? 10 : 4); i++)
            records.push_back(Customer(nPacket * 10 + i + 1));
        // The three packets carry 10, 10 and 4 customers: the last one of the third has nPacket 2
        // and i 3, which gives 2 * 10 + 3 + 1 = 24.
        Deliver(TRADE_QUERY_CUSTOMERS_ANS, nPacket == 0 ? FIRST : (nPacket == 2 ? LAST : 0), 0, Join(records));
    }
    ASSERT_EQ(24, g_CustomerList.GetCount());
    EXPECT_EQ("800024", std::string(Gf_GetTradeText(g_CustomerList.GetTail().m_szCustomer)));
    EXPECT_EQ("800001", std::string(Gf_GetTradeText(g_CustomerList.GetHead().m_szCustomer)));
    EXPECT_EQ(2, m_pages.Count("ContractPageFillList"));
    EXPECT_EQ(0, m_pages.Count("EnableStatusButton"));
}

// The order list differs from the others: its packets are gathered apart from the shown list and
// put in place as deferred work after the last one. Deals, positions and funds refresh their pages
// directly while the last packet is dispatched.
TEST_F(TradeDispatchTest, MiddlePacketsOnlyAppendAndRemaindersAreDropped)
{
    TradeOrderItem item = {};
    item.m_dwOrderNo = 1;
    g_OrderItemList.AddTail(item);
    // The number of records is the body length divided by the record size, so the 100 bytes after
    // the second record are no order.
    Bytes middle(TRADE_ORDER_ITEM_SIZE * 2 + 100, 0); // two records and a piece of a third
    PutU32(middle, 20, 77);
    PutU32(middle, TRADE_ORDER_ITEM_SIZE + 20, 78);
    Deliver(TRADE_QUERY_ORDERS_ANS, 0, 0, middle);
    // The shown orders change only with the answer's last packet.
    EXPECT_EQ(1, g_OrderItemList.GetCount());
    EXPECT_EQ(0, m_pages.Count("QOrderPageFillList"));
    // One byte short of a record, so this packet adds no order, but its flag still completes the
    // answer and schedules the refresh.
    Deliver(TRADE_QUERY_ORDERS_ANS, LAST, 0, Bytes(TRADE_ORDER_ITEM_SIZE - 1, 0));
    // Shown after the packets read with the last one.
    EXPECT_EQ(1, g_OrderItemList.GetCount());
    EXPECT_EQ(0, m_pages.Count("QOrderPageFillList"));
    ASSERT_TRUE(m_dispatcher.HasDeferredWork());
    m_dispatcher.DoDeferredWork();
    EXPECT_FALSE(m_dispatcher.HasDeferredWork());
    // Three is the order shown before plus 77 and 78. No packet carried the first flag, so the old
    // list was added to and not emptied.
    ASSERT_EQ(3, g_OrderItemList.GetCount());
    EXPECT_EQ(78u, g_OrderItemList.GetTail().m_dwOrderNo);
    EXPECT_EQ(1, m_pages.Count("QOrderPageFillList"));
    EXPECT_EQ(1, m_pages.Count("OrderPageFillOrderList"));
    EXPECT_EQ(1, m_pages.Count("EnableStatusButton"));

    // Deals, positions and funds answers refresh their pages and the status button.
    struct Case
    {
        BYTE byType;
        int nRecordSize;
        const char* pszPage;
    } cases[] = {{TRADE_QUERY_DEALS_ANS, TRADE_DEAL_ITEM_SIZE, "DealPageFillList"},
                 {TRADE_QUERY_POSITIONS_ANS, TRADE_POSITION_ITEM_SIZE, "PositionPageFillList"},
                 {TRADE_QUERY_FUNDS_ANS, TRADE_FUND_ITEM_SIZE, "FundPageFillList"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.byType));
        m_pages = CRecordingPages();
        Deliver(c.byType, FIRST, 0, Bytes(c.nRecordSize * 2, 0));
        EXPECT_EQ(0, m_pages.Count(c.pszPage));
        Deliver(c.byType, LAST, 0, Bytes(c.nRecordSize, 0));
        EXPECT_EQ(1, m_pages.Count(c.pszPage));
        EXPECT_EQ(1, m_pages.Count("EnableStatusButton"));
    }
    // The two deals of the first packet and the one of the last, all kept.
    EXPECT_EQ(3, g_DealItemList.GetCount());
    // Position and fund records are not kept: the rows come from the stored procedures.
    EXPECT_EQ(0, g_PositionRowList.GetCount());
    EXPECT_EQ(0, g_FundRowList.GetCount());
}

// Members arrive as one flat run and a change of the group index opens the next group. Groups are
// numbered by the order in which they open: the indexes 0 and 2 give the groups 0 and 1, with no
// empty group between them.
TEST_F(TradeDispatchTest, BatchGroupsByTheirIndexes)
{
    // In the third case 3, 3, 0 makes two groups of two and one. The closing 0 differs from the
    // index before it, so it opens a group and does not join the one already standing at position
    // 0.
    struct Case
    {
        std::vector<WORD> groups;
        std::vector<int> sizes;
    } cases[] = {
        {{0, 0, 1, 1, 1}, {2, 3}},
        {{0, 2}, {1, 1}},
        {{3, 3, 0}, {2, 1}}, // a first index past the end opens group 0
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.groups.size());
        m_pages = CRecordingPages();
        g_BatchGroupList.AddGroup()->AddTail(BatchGroupMember()); // left from before: emptied
        std::vector<Bytes> records;
        for (size_t i = 0; i < c.groups.size(); i++)
            records.push_back(Member(std::to_string(800001 + i).c_str(), static_cast<WORD>(i + 1), 5, c.groups[i]));
        Deliver(TRADE_QUERY_BATCH_GROUPS_ANS, WHOLE, 0, Join(records));
        ASSERT_EQ(static_cast<int>(c.sizes.size()), g_BatchGroupList.GetCount());
        for (size_t g = 0; g < c.sizes.size(); g++)
            EXPECT_EQ(c.sizes[g], g_BatchGroupList.GetGroup(static_cast<int>(g))->GetCount());
        EXPECT_EQ(1, m_pages.Count("BatchGroupPageFillGroups"));
    }
    // Numbers in host order, members in order, over two packets.
    m_pages = CRecordingPages();
    Deliver(TRADE_QUERY_BATCH_GROUPS_ANS, FIRST, 0, Member("800007", 2, 30, 0));
    EXPECT_EQ(0, m_pages.Count("BatchGroupPageFillGroups"));
    // The first member has the same index as the one in the packet before and joins its group; the
    // grouping runs on across the border of the packets. The second member, with index 1, opens
    // the other group.
    Deliver(TRADE_QUERY_BATCH_GROUPS_ANS, LAST, 0, Join({Member("800008", 1, 40, 0), Member("800009", 1, 50, 1)}));
    ASSERT_EQ(2, g_BatchGroupList.GetCount());
    const CBatchGroup* pGroup = g_BatchGroupList.GetGroup(0);
    ASSERT_EQ(2, pGroup->GetCount());
    EXPECT_EQ("800007", std::string(Gf_GetTradeText(pGroup->GetHead().m_szCustomer)));
    EXPECT_EQ(30, pGroup->GetHead().m_wLots);
    EXPECT_EQ(2, pGroup->GetHead().m_wPriority);
    EXPECT_EQ(40, pGroup->GetTail().m_wLots);
    EXPECT_EQ(1, g_BatchGroupList.GetGroup(1)->GetHead().m_wGroup);
}

// What can be seen here is the message box. The request for the groups that follows a refused save
// needs a link, and is observed in the simulator test with the waiting request.
TEST_F(TradeDispatchTest, RefusedBatchSaveShowsTheTextAndStillReloads)
{
    Deliver(TRADE_SAVE_BATCH_GROUPS_ANS, WHOLE, 1, Bytes(), "组号重复");
    EXPECT_TRUE(m_host.HasMessageBox("组号重复"));
    // An accepted save that is not complete yet shows nothing.
    Deliver(TRADE_SAVE_BATCH_GROUPS_ANS, FIRST, 0, Bytes());
    EXPECT_EQ(1u, m_host.m_messageBoxes.size());
}

// The order in the list has to take in the deal before the pages are told, because they read its
// status and remaining lots at that moment. The recording pages note the status they see on each
// call, which makes the order of steps visible.
TEST_F(TradeDispatchTest, DealReportsUpdateTheOrderBeforeTheOrderPageReadsIt)
{
    TradeOrderItem item = {};
    item.m_dwOrderNo = 1001;
    item.m_dwVolume = 5;
    item.m_dwRemaining = 5;
    item.m_byStatus = 'a';
    g_OrderItemList.AddTail(item);

    Deliver(TRADE_DEAL_REPORT, WHOLE, 0,
            Join({DealReport(1001, 5, 2, TRADE_ORDER_BUY | TRADE_ORDER_OPEN),
                  DealReport(1001, 5, 3, TRADE_ORDER_BUY | TRADE_ORDER_OPEN)}));
    // The first deal takes 2 of 5 lots and leaves 3, status 'p'. The second takes the other 3 and
    // leaves none, status 'c'. A page told before the update would have seen the older status.
    EXPECT_EQ("pc", m_pages.m_strDealStatusSeen);
    EXPECT_EQ(0u, g_OrderItemList.GetHead().m_dwRemaining);
    EXPECT_EQ('c', g_OrderItemList.GetHead().m_byStatus);
    ASSERT_EQ(2, g_DealItemList.GetCount());
    const TradeDealItem& deal = g_DealItemList.GetTail();
    EXPECT_EQ(3u, deal.m_dwBought);
    EXPECT_EQ(0u, deal.m_dwSold);
    EXPECT_EQ(1001u, deal.m_dwOrderNo);
    EXPECT_EQ('0', deal.m_chOpenClose);
    EXPECT_EQ("800001", std::string(Gf_GetTradeText(deal.m_szCustomer)));
    EXPECT_EQ("68000", std::string(Gf_GetTradeText(deal.m_szPrice)));
    // Each report: order query page, order page, deal page, in that order.
    const std::vector<std::string> expected = {"QOrderPageApplyDeal", "OrderPageApplyDeal", "DealPageAddDeal"};
    // Two reports with three calls each; the index modulo 3 below repeats the expected sequence
    // for the second report.
    ASSERT_EQ(6u, m_pages.m_calls.size());
    for (size_t i = 0; i < 6; i++)
        EXPECT_EQ(expected[i % 3], m_pages.m_calls[i].strName);
    // The 5 is the volume of the order, not the 3 lots of this last deal, which appear in the deal
    // list.
    EXPECT_EQ("成交回报 1001,800001,cu2407,买,5,开仓", m_host.m_statusTexts.back());
    EXPECT_EQ(2u, m_pages.m_log.size());

    // Refused: nothing at all; a sell that closes today.
    m_pages = CRecordingPages();
    const size_t nStatus = m_host.m_statusTexts.size();
    Deliver(TRADE_DEAL_REPORT, WHOLE, 1, DealReport(1001, 5, 1, 0));
    EXPECT_TRUE(m_pages.m_calls.empty());
    EXPECT_TRUE(m_pages.m_log.empty());
    EXPECT_EQ(nStatus, m_host.m_statusTexts.size());
    EXPECT_EQ(2, g_DealItemList.GetCount());
    // No order 1002 is in the list, and the deal is entered all the same. Without the buy flag it
    // counts as sold, and close-today sets the open/close character to '3' as well as its own
    // flag.
    Deliver(TRADE_DEAL_REPORT, WHOLE, 0, DealReport(1002, 4, 4, TRADE_ORDER_CLOSE_TODAY | TRADE_ORDER_HEDGE));
    EXPECT_EQ("成交回报 1002,800001,cu2407,卖,4,平今", m_host.m_statusTexts.back());
    EXPECT_EQ(4u, g_DealItemList.GetTail().m_dwSold);
    EXPECT_EQ('3', g_DealItemList.GetTail().m_chOpenClose);
    EXPECT_EQ('1', g_DealItemList.GetTail().m_chHedge);
    EXPECT_EQ('1', g_DealItemList.GetTail().m_chCloseToday);
}

// Cancel answers and the two kinds of report carry the same order record and all go to the status
// line. Only the cancel answers are also written to the log, and only a refused one opens an error
// window.
TEST_F(TradeDispatchTest, OrderAndCancelReportsAndAnswers)
{
    CFixedClock clock;
    ClockScope scope(&clock);
    m_pages.m_options = {TRUE, FALSE, FALSE, TRUE, 9};
    // Three cancel answers: each applied to both pages, logged as sent.
    Deliver(TRADE_CANCEL_ANS, WHOLE, 0,
            Join({Order(11, "800001", "cu2407", 2, TRADE_ORDER_BUY), Order(12, "800002", "au2408", 3, 0),
                  Order(13, "800003", "m2409", 4, TRADE_ORDER_OPEN)}));
    EXPECT_EQ(3, m_pages.Count("QOrderPageApplyOrderReport"));
    EXPECT_EQ(3, m_pages.Count("OrderPageApplyOrderReport"));
    ASSERT_EQ(3u, m_pages.m_log.size());
    EXPECT_EQ("撤单指令已发出: 委托号12 客户号800002 合约au2408 卖 撤量3 平仓 价格3500", m_pages.m_log[1]);
    EXPECT_EQ("撤单响应 13,800003,m2409,卖,4,开仓", m_host.m_statusTexts.back());
    EXPECT_TRUE(m_pages.m_errorWindows.empty());

    // A refused cancel: logged with the reason, an error window, the text last.
    m_pages.m_log.clear();
    Deliver(TRADE_CANCEL_ANS, WHOLE, 1, Order(14, "8000012345", "IF2406", 6, TRADE_ORDER_BUY), "已成交");
    ASSERT_EQ(1u, m_pages.m_log.size());
    // The customer number fills all 10 bytes of its field. The log line cuts it to 8 characters,
    // 80000123, while the status line further down shows all ten; text that reads the log must not
    // expect the long form.
    EXPECT_EQ("撤单指令失败:已成交: 委托号14 客户号80000123 合约IF2406 买 撤量6 平仓 价格3500", m_pages.m_log[0]);
    ASSERT_EQ(1u, m_pages.m_errorWindows.size());
    EXPECT_EQ("撤单", m_pages.m_errorWindows[0].strType);
    EXPECT_EQ("错误", m_pages.m_errorWindows[0].strLevel);
    EXPECT_EQ("已成交", m_pages.m_errorWindows[0].strText);
    EXPECT_EQ(9, m_pages.m_errorWindows[0].nStaySeconds);
    EXPECT_EQ("09:02:03", std::string(Gf_GetTradeText(m_pages.m_errorWindows[0].message.m_szTime)));
    ASSERT_GE(m_host.m_statusTexts.size(), 2u);
    // A refusal leaves two status lines: first the reason together with the order, then the bare
    // reason, which is the one that remains visible.
    EXPECT_EQ("已成交 14,8000012345,IF2406,买,6,平仓", m_host.m_statusTexts[m_host.m_statusTexts.size() - 2]);
    EXPECT_EQ("已成交", m_host.m_statusTexts.back());

    // Order and cancel reports carry the type's name and are not logged.
    m_pages.m_log.clear();
    Deliver(TRADE_ORDER_REPORT_ANS, WHOLE, 0, Order(15, "800001", "cu2407", 1, TRADE_ORDER_BUY | TRADE_ORDER_OPEN));
    EXPECT_EQ("委托回报 15,800001,cu2407,买,1,开仓", m_host.m_statusTexts.back());
    Deliver(TRADE_CANCEL_REPORT_ANS, WHOLE, 0, Order(15, "800001", "cu2407", 1, TRADE_ORDER_BUY | TRADE_ORDER_OPEN));
    EXPECT_EQ("撤单回报 15,800001,cu2407,买,1,开仓", m_host.m_statusTexts.back());
    EXPECT_TRUE(m_pages.m_log.empty());
}

// An accepted order is added to the list straight from its answer, with nothing dealt yet, so
// remaining lots and volume are both 3. Its flag bits become the characters of the list: open '0',
// hedge '1', buy '0' and not close-today '0'.
TEST_F(TradeDispatchTest, AcceptedOrderJoinsTheOrderList)
{
    Deliver(TRADE_ORDER_ANS, WHOLE, 0,
            Order(1001, "800001", "cu2407", 3, TRADE_ORDER_BUY | TRADE_ORDER_OPEN | TRADE_ORDER_HEDGE));
    ASSERT_EQ(1, g_OrderItemList.GetCount());
    const TradeOrderItem& item = g_OrderItemList.GetHead();
    EXPECT_EQ(1001u, item.m_dwOrderNo);
    EXPECT_EQ(3u, item.m_dwVolume);
    EXPECT_EQ(3u, item.m_dwRemaining);
    EXPECT_EQ('0', item.m_chOpenClose);
    EXPECT_EQ('1', item.m_chHedge);
    EXPECT_EQ('0', item.m_chBuySell);
    EXPECT_EQ('0', item.m_chCloseToday);
    EXPECT_EQ("800001", std::string(Gf_GetTradeText(item.m_szCustomer)));
    EXPECT_EQ("cu2407", std::string(Gf_GetTradeText(item.m_szContract)));
    EXPECT_EQ("3500", std::string(Gf_GetTradeText(item.m_szPrice)));
    EXPECT_EQ("TC1", std::string(Gf_GetTradeText(item.m_szTradeCode)));
    EXPECT_EQ("", std::string(Gf_GetTradeText(item.m_szSystemNo)));
    // The order page is refilled from the global list, so the new order has to be appended before
    // that.
    EXPECT_LT(m_pages.IndexOf("QOrderPageAppendOrder"), m_pages.IndexOf("OrderPageFillOrderList"));
    EXPECT_EQ("委托已发出 1001,800001,cu2407,买,3,开仓", m_host.m_statusTexts.back());
    EXPECT_TRUE(m_pages.HasLog("委托已发出 1001,800001,cu2407,买,3,开仓"));
    EXPECT_EQ(0, g_TodayOrderList.GetCount());
}

// A refused order goes to three places by its batch tag. All four go to the refused list and open
// an error window; those with any tag are also stored as single orders under new local numbers;
// those of a named group, here G1 but not "single", also raise a notice.
TEST_F(TradeDispatchTest, RefusedBatchMembersBecomeStoredOrders)
{
    m_pages.m_options = {TRUE, FALSE, FALSE, TRUE, 0};
    g_NextLocalOrderNo = 7;
    Deliver(TRADE_ORDER_ANS, WHOLE, 1,
            Join({Order(0, "800001", "xx01", 2, TRADE_ORDER_BUY, "G1"), Order(0, "800002", "xx01", 3, 0, "G1"),
                  Order(0, "800003", "xx01", 4, 0, "single"), Order(0, "800004", "xx01", 5, 0, "")}),
            "合约代码不存在");
    // Every refused order goes to the order query page's refused list.
    EXPECT_EQ(4u, m_pages.m_failedOrders.size());
    EXPECT_EQ(4, m_pages.Count("OrderPageFillOrderList"));
    EXPECT_EQ(4u, m_pages.m_errorWindows.size());
    EXPECT_EQ("下单", m_pages.m_errorWindows[0].strType);
    // The three with a batch tag are stored, numbered on.
    ASSERT_EQ(3, g_TodayOrderList.GetCount());
    // The local number is the counter printed with four digits. It starts at 7 and rises by one
    // for each stored order, so the untagged fourth order uses none and the counter ends at 10.
    const char* const localNos[] = {"0007", "0008", "0009"};
    const char* const customers[] = {"800001", "800002", "800003"};
    POSITION pos = g_TodayOrderList.GetHeadPosition();
    for (int i = 0; i < 3; i++)
    {
        const TradeOrder& order = g_TodayOrderList.GetNext(pos);
        EXPECT_EQ(localNos[i], std::string(Gf_GetTradeText(order.m_szLocalNo)));
        EXPECT_EQ('n', order.m_byStatus);
        EXPECT_EQ(customers[i], std::string(Gf_GetTradeText(order.m_szCustomer)));
    }
    EXPECT_EQ(10, g_NextLocalOrderNo);
    // Three calls without text, one for each stored order; the comparison is for their number.
    EXPECT_EQ(std::vector<std::string>({"", "", ""}), m_pages.Texts("PreOrderPageAddPreOrder"));
    // Only the members of a named group get a notice.
    const std::vector<std::string> notices = m_pages.Texts("ShowNoticeWindow");
    ASSERT_EQ(2u, notices.size());
    EXPECT_EQ(
        "批量组 G1 进行批量委托，其中客户 800001 委托失败，合约代码不存在 0,800001,xx01,买,2,平仓, 已经生成单笔委托单",
        notices[0]);
    // The notice of the second member must be made up afresh and not carry on the text of the
    // first.
    EXPECT_EQ(std::string::npos, notices[1].find("800001"));
}

// The session keeps two things for the request that waits on a check: whether it was accepted and
// the value from the record. A refusal still delivers the value, while a record cut short clears
// both.
TEST_F(TradeDispatchTest, OrderCheckAnswerInHostOrder)
{
    Bytes record = Order(0, "800001", "cu2407", 5, 0);
    PutU32(record, 56, 1005);
    Deliver(TRADE_ORDER_CHECK_ANS, WHOLE, 0, record);
    EXPECT_EQ(1, m_session.m_bCheckOk);
    EXPECT_EQ(1005, m_session.m_nCheckValue);
    Deliver(TRADE_ORDER_CHECK_ANS, WHOLE, 1, record, "可用资金不足");
    EXPECT_EQ(0, m_session.m_bCheckOk);
    EXPECT_EQ(1005, m_session.m_nCheckValue);
    // Cut short: it confirms nothing.
    m_session.m_bCheckOk = 1;
    // The flag was set to 1 just before and the result is 0, so only the length can tell that this
    // is no confirmation; a value left from the earlier answer has to go as well.
    record.resize(TRADE_ORDER_SIZE - 1);
    Deliver(TRADE_ORDER_CHECK_ANS, WHOLE, 0, record);
    EXPECT_EQ(0, m_session.m_bCheckOk);
    EXPECT_EQ(0, m_session.m_nCheckValue);
}

// A completed order answer waits as deferred work. An asked quote may pass ahead of it, so that it
// is shown without the delay of refilling the order pages; any of the other packets tried here
// first forces the refill, as it may concern an order of the new list.
TEST_F(TradeDispatchTest, WholeOrdersAreShownAfterTheAskedQuoteAndBeforeAnyOtherPacket)
{
    TradeOrderItem shown = {};
    shown.m_dwOrderNo = 1;
    g_OrderItemList.AddTail(shown);
    Bytes items(TRADE_ORDER_ITEM_SIZE * 2, 0);
    PutU32(items, 20, 77);
    PutU32(items, TRADE_ORDER_ITEM_SIZE + 20, 78);
    Bytes quote(TRADE_QUOTE_SIZE, 0);
    PutText(quote, 2, "cu2407");
    // The report for order 78 needs the new list, where that order is found. The deal report is
    // all zeroes and matches no order, but it too must find the pages filled.
    struct Case
    {
        BYTE byType; // what comes after the orders' last packet
        Bytes body;
        const char* pszHandled; // the pages' call it makes
        bool bShownBefore;      // the orders are shown before it is handled
    } cases[] = {
        {TRADE_QUERY_QUOTE_ANS, quote, "OrderPageShowQuote", false},
        {TRADE_ORDER_REPORT_ANS, Order(78, "800001", "cu2407", 1, TRADE_ORDER_BUY), "QOrderPageApplyOrderReport", true},
        {TRADE_DEAL_REPORT, Bytes(TRADE_DEAL_REPORT_SIZE, 0), "QOrderPageApplyDeal", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszHandled);
        // Only the calls are cleared. The order list is carried from case to case, and each whole
        // answer replaces it, so it holds 77 and 78 and not 4 or 6 orders.
        m_pages.m_calls.clear();
        Deliver(TRADE_QUERY_ORDERS_ANS, WHOLE, 0, items);
        Deliver(c.byType, WHOLE, 0, c.body);
        // IndexOf gives -1 for a call that was not made, so this has to be settled before the
        // comparisons of positions below mean anything.
        ASSERT_GE(m_pages.IndexOf(c.pszHandled), 0);
        if (c.bShownBefore)
        {
            EXPECT_LT(m_pages.IndexOf("QOrderPageFillList"), m_pages.IndexOf(c.pszHandled));
            EXPECT_LT(m_pages.IndexOf("OrderPageFillOrderList"), m_pages.IndexOf(c.pszHandled));
            EXPECT_FALSE(m_dispatcher.HasDeferredWork());
        }
        else
        {
            // The quote comes first; the orders shown so far stay until then.
            EXPECT_EQ(-1, m_pages.IndexOf("QOrderPageFillList"));
            // Order 1, put in before the loop, is still the one shown: the answer's orders have
            // been received but not yet moved into the global list.
            EXPECT_EQ(1u, g_OrderItemList.GetHead().m_dwOrderNo);
            ASSERT_TRUE(m_dispatcher.HasDeferredWork());
            m_dispatcher.DoDeferredWork();
            EXPECT_LT(m_pages.IndexOf(c.pszHandled), m_pages.IndexOf("QOrderPageFillList"));
        }
        // The answer's orders, each once, in the pages' fill.
        ASSERT_EQ(2, g_OrderItemList.GetCount());
        EXPECT_EQ(77u, g_OrderItemList.GetHead().m_dwOrderNo);
        EXPECT_EQ(2, m_pages.Last("QOrderPageFillList")->nListCount);
        EXPECT_EQ(1, m_pages.Count("QOrderPageFillList"));
    }
}

TEST_F(TradeDispatchTest, QuoteAnswerShowsOnlyTheFirstRecord)
{
    // The base lies between the two prices: 68000 gives a bid of 67999 at offset 36 and an ask of
    // 68001 at offset 40. The two differing volumes, 12 and 34, show in the log line if the sides
    // were exchanged.
    auto quote = [](const char* pszCode, DWORD dwBase)
    {
        Bytes r(TRADE_QUOTE_SIZE, 0);
        PutText(r, 2, pszCode);
        PutU32(r, 36, dwBase - 1);
        PutU32(r, 40, dwBase + 1);
        PutU32(r, 56, 12);
        PutU32(r, 60, 34);
        return r;
    };
    Deliver(TRADE_QUERY_QUOTE_ANS, WHOLE, 0, Join({quote("cu2407", 68000), quote("au2408", 480)}));
    ASSERT_EQ(1u, m_pages.m_quotesShown.size());
    EXPECT_EQ("cu2407", std::string(Gf_GetTradeText(m_pages.m_quotesShown[0].m_szContract)));
    EXPECT_TRUE(m_pages.m_bQuoteValid);
    EXPECT_EQ(68001u, m_pages.m_quotesShown[0].m_dwValues[TRADE_QUOTE_ASK_PRICE]);
    EXPECT_EQ(67999u, m_pages.m_quotesShown[0].m_dwValues[TRADE_QUOTE_BID_PRICE]);
    // The quote is kept before it is shown, so the page already has the record when it is told to
    // display it.
    EXPECT_LT(m_pages.IndexOf("OrderPageKeepQuote"), m_pages.IndexOf("OrderPageShowQuote"));
    EXPECT_EQ(std::vector<std::string>{"cu2407:买入67999量12,卖出68001量34"}, m_pages.m_log);

    // A refused quote still calls the page, without a valid quote and with an empty text; the
    // number of quotes shown stays at one.
    Deliver(TRADE_QUERY_QUOTE_ANS, WHOLE, 1, Bytes(), "合约代码不存在");
    EXPECT_FALSE(m_pages.m_bQuoteValid);
    EXPECT_EQ("", m_pages.Last("OrderPageShowQuote")->strText);
    EXPECT_EQ(1u, m_pages.m_quotesShown.size());
}

// The lots are offered to the hint line, and what stands there decides. An empty hint takes the
// text; a hint with the lots that can be opened stays, and both go to the status line joined by a
// blank; any other hint stays and the text is dropped. Without a main window, or when refused,
// nothing is written.
TEST_F(TradeDispatchTest, ClosableLotsGoToTheHintOrTheStatusLine)
{
    Bytes record(TRADE_CLOSABLE_INFO_SIZE, 0);
    PutText(record, 20, "123456.78");
    PutU16(record, 36, 5);
    PutU16(record, 38, 2);
    const std::string strText = "可用:123456.78,可平:5,可平今:2";
    struct Case
    {
        const char* pszHint;
        BOOL bMainWindow;
        BYTE byResult;
        const char* pszHintAfter;
        const char* pszStatus; // nullptr: none
    } cases[] = {
        {"", TRUE, 0, "可用:123456.78,可平:5,可平今:2", nullptr},
        {"可开手数:8", TRUE, 0, "可开手数:8", "可开手数:8 可用:123456.78,可平:5,可平今:2"},
        {"请输入价格", TRUE, 0, "请输入价格", nullptr},
        {"", FALSE, 0, "", nullptr},
        {"", TRUE, 1, "", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszHint);
        m_pages = CRecordingPages();
        m_pages.m_strHint = c.pszHint;
        // A new host is needed for every case because the status lines are compared as a whole and
        // not by their last entry.
        m_host = CHookedHost();
        m_host.m_bMainWindow = c.bMainWindow;
        Deliver(TRADE_QUERY_CLOSABLE_ANS, WHOLE, c.byResult, record);
        EXPECT_EQ(c.pszHintAfter, m_pages.m_strHint);
        if (c.pszStatus != nullptr)
            EXPECT_EQ(std::vector<std::string>{c.pszStatus}, m_host.m_statusTexts);
        else
            EXPECT_TRUE(m_host.m_statusTexts.empty());
    }
}

// In mode 1 the codes go to the order page's box, in mode 7 to the global list. A box with codes
// selects its first; the focus moves on when there is nothing for the trader to choose, that is
// with no code or one, and not while the customer field has the focus.
TEST_F(TradeDispatchTest, TradeCodesByClientModeAndCount)
{
    auto code = [](const char* pszCode)
    {
        Bytes r(TRADE_CODE_ITEM_SIZE, 0);
        r[20] = 'S';
        PutText(r, 21, pszCode);
        return r;
    };
    struct Case
    {
        int nMode;
        int nCodes;
        BOOL bCustomerFocused;
        bool bSelect;
        bool bFocusNext;
    } cases[] = {
        {1, 1, FALSE, true, true},  {1, 1, TRUE, true, false},   {1, 2, FALSE, true, false},
        {1, 0, FALSE, false, true}, {7, 1, FALSE, false, false},
    };
    // The focus moves on only while the query waits for its answer; an
    // answer handled after the wait ended leaves it where the trader is now.
    for (const bool bAwaited : {true, false})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << "mode " << c.nMode << " codes " << c.nCodes << " awaited "
                                              << bAwaited);
            m_pages = CRecordingPages();
            m_pages.m_bCustomerFocused = c.bCustomerFocused;
            m_host.m_nClientMode = c.nMode;
            g_TradeCodeList.RemoveAll();
            // One entry is put in beforehand. In mode 7 it must give way to the answer's codes; in
            // mode 1 the list is not touched and still counts 1.
            g_TradeCodeList.AddTail(TradeCodeItem());
            std::vector<Bytes> records;
            for (int i = 0; i < c.nCodes; i++)
                records.push_back(code(("T" + std::to_string(i)).c_str()));
            // The awaited types say which answers a request is waiting for right now. They are set
            // by hand, as no query is sent here, and cleared after the packet so the next case
            // begins without a wait.
            m_session.m_awaitedTypes.clear();
            if (bAwaited)
                m_session.m_awaitedTypes.push_back(TRADE_QUERY_TRADE_CODES_ANS);
            Deliver(TRADE_QUERY_TRADE_CODES_ANS, WHOLE, 0, Join(records));
            m_session.m_awaitedTypes.clear();
            EXPECT_EQ(c.bSelect ? 1 : 0, m_pages.Count("OrderPageSelectFirstTradeCode"));
            EXPECT_EQ(c.bFocusNext && bAwaited ? 1 : 0, m_pages.Count("OrderPageFocusNext"));
            if (c.nMode == 7)
            {
                EXPECT_EQ(c.nCodes, g_TradeCodeList.GetCount());
                EXPECT_EQ(0, m_pages.Count("OrderPageResetTradeCodes"));
            }
            else
            {
                EXPECT_EQ(1, g_TradeCodeList.GetCount());
                EXPECT_EQ(1, m_pages.Count("OrderPageResetTradeCodes"));
                EXPECT_EQ(c.nCodes, m_pages.Count("OrderPageAddTradeCode"));
            }
        }
    // Two packets: the box is emptied once; the count of the last packet decides.
    // Waited for inside another wait (a stored-procedure query's) it is still timely.
    m_pages = CRecordingPages();
    m_host.m_nClientMode = 1;
    // The trade-code answer is not the innermost wait here. It has to be looked for among all
    // awaited types; comparing just the last one would take the answer for a late one.
    m_session.m_awaitedTypes = {TRADE_QUERY_TRADE_CODES_ANS, TRADE_LQUERY_ANS};
    Deliver(TRADE_QUERY_TRADE_CODES_ANS, FIRST, 0, Join({code("G800001"), code("S800001")}));
    // Three codes arrived, but the last packet holds one, and that count is used: the focus moves
    // on although the box offers a choice of three.
    Deliver(TRADE_QUERY_TRADE_CODES_ANS, LAST, 0, code("D800001"));
    EXPECT_EQ(1, m_pages.Count("OrderPageResetTradeCodes"));
    EXPECT_EQ(std::vector<std::string>({"G800001", "S800001", "D800001"}), m_pages.Texts("OrderPageAddTradeCode"));
    EXPECT_EQ(1, m_pages.Count("OrderPageSelectFirstTradeCode"));
    EXPECT_EQ(1, m_pages.Count("OrderPageFocusNext"));
    // The same answer after its wait ended: codes and selection, no focus move.
    m_pages = CRecordingPages();
    m_session.m_awaitedTypes = {TRADE_LQUERY_ANS};
    Deliver(TRADE_QUERY_TRADE_CODES_ANS, FIRST, 0, code("G800001"));
    Deliver(TRADE_QUERY_TRADE_CODES_ANS, LAST, 0, code("D800001"));
    m_session.m_awaitedTypes.clear();
    EXPECT_EQ(std::vector<std::string>({"G800001", "D800001"}), m_pages.Texts("OrderPageAddTradeCode"));
    EXPECT_EQ(1, m_pages.Count("OrderPageSelectFirstTradeCode"));
    EXPECT_EQ(0, m_pages.Count("OrderPageFocusNext"));
}

// The return value of an answer tells a waiting request whether it succeeded. Refusals of the
// password, confirmation and confirmation-query codes give FALSE; the unknown code 99 gives TRUE
// even when refused, so it fails no wait.
TEST_F(TradeDispatchTest, StoredProcedureHintsAndWaitResults)
{
    struct Case
    {
        BYTE byCode;
        BYTE byResult;
        const char* pszText;
        BOOL bResult;
    } cases[] = {
        {TRADE_LQ_FUND_PASSWORD, 0, "1|", TRUE},
        {TRADE_LQ_FUND_PASSWORD, 1, "", FALSE},
        {TRADE_LQ_SETTLE_CONFIRM, 0, "1|", TRUE},
        {TRADE_LQ_SETTLE_CONFIRM, 1, "", FALSE},
        {TRADE_LQ_SETTLE_CONFIRM_QUERY, 0, "20240314|0|", TRUE},
        {TRADE_LQ_SETTLE_CONFIRM_QUERY, 0, "20240314", FALSE},
        {TRADE_LQ_SETTLE_CONFIRM_QUERY, 1, "20240314|0|", FALSE},
        {99, 1, "", TRUE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "code " << int(c.byCode) << " result " << int(c.byResult) << " " << c.pszText);
        // A marker that differs from any row, so an answer that must not store one is noticed.
        g_SettleConfirmRow = "old";
        EXPECT_EQ(c.bResult, Deliver(TRADE_LQUERY_ANS, WHOLE, c.byResult, Result(c.byCode, c.pszText), "x"));
        // The row of the confirmation query is stored without its closing '|'. The text "20240314"
        // has no separator at all, so it holds no complete row: nothing is stored and the wait
        // fails although the result is 0.
        const bool bRow = c.byCode == TRADE_LQ_SETTLE_CONFIRM_QUERY && c.bResult;
        EXPECT_EQ(bRow ? "20240314|0" : "old", std::string(g_SettleConfirmRow));
    }
    EXPECT_TRUE(m_pages.m_calls.empty());
    EXPECT_TRUE(m_host.m_messageBoxes.empty());

    // Code 1: the text without its last separator, or nothing.
    const struct
    {
        BYTE byResult;
        const char* pszText;
        const char* pszHint;
    } hints[] = {{0, "12|", "12"}, {0, "12", ""}, {0, "|", ""}, {1, "12|", ""}, {0, "3|4|", "3|4"}};
    for (const auto& h : hints)
    {
        SCOPED_TRACE(h.pszText);
        // The old hint must disappear in each case. Text that is refused, unterminated or empty
        // before its separator clears the line and does not leave an outdated number there.
        m_pages.m_strHint = "old";
        Deliver(TRADE_LQUERY_ANS, WHOLE, h.byResult, Result(TRADE_LQ_MAX_POSITION, h.pszText));
        EXPECT_EQ(h.pszHint, m_pages.m_strHint);
    }
    // Without a whole record nothing is read and no wait fails.
    EXPECT_TRUE(Deliver(TRADE_LQUERY_ANS, WHOLE, 1, Bytes(TRADE_LQUERY_RESULT_SIZE - 1, 0)));
}

// Rows have no end mark: the code of the answer fixes how many '|'-ended fields make one, and a
// rest with fewer fields is left out. Lists are emptied by the first packet and their dialogs told
// with the last, as for the plain list answers.
TEST_F(TradeDispatchTest, StoredProcedureRowsIntoListsAndDialogs)
{
    // Transfer state: the last of two rows remains, trimmed.
    std::string strRows;
    for (int i = 1; i <= 2; i++)
        strRows += "S1|20240314|10:01|B|6222|800001|01|RMB| " + std::to_string(1000 * i) + ".00 |" + std::to_string(i) +
                   "| 处理成功|0000|完成 |";
    Deliver(TRADE_LQUERY_ANS, WHOLE, 0, Result(TRADE_LQ_TRANSFER_STATE, strRows));
    // Field 9 is the amount and 10 the state, both from the second row; the blanks around the
    // amount are gone. Fields 11 to 13 stay together as the result, with their separators.
    EXPECT_EQ("金额：2000.00,处理状态：2,处理结果：处理成功|0000|完成",
              m_pages.Last("BankTransferSetBankInfo")->strText);
    // Each of the two rows is passed on to the dialogs, so the later one overwrites the earlier.
    EXPECT_EQ(2, m_pages.Count("SecuritiesTransferSetSecuritiesInfo"));

    // Bank accounts over two packets: emptied once, both dialogs told at the end.
    g_BankAccountRows.AddTail("old");
    Deliver(TRADE_LQUERY_ANS, FIRST, 0, Result(TRADE_LQ_BANK_ACCOUNTS, "B|ICBC|6222|RMB|800001|1|"));
    EXPECT_EQ(0, m_pages.Count("BankTransferFillBankList"));
    Deliver(TRADE_LQUERY_ANS, LAST, 0, Result(TRADE_LQ_BANK_ACCOUNTS, "C|CCB|6227|RMB|800001|1|"), "查询完成");
    ASSERT_EQ(2, g_BankAccountRows.GetCount());
    EXPECT_EQ("B|ICBC|6222|RMB|800001|1", std::string(g_BankAccountRows.GetHead()));
    const std::vector<std::string> order = {"BankTransferSetLocalInfo", "BankTransferFillBankList",
                                            "SecuritiesTransferSetLocalInfo", "SecuritiesTransferFillBankList"};
    const int nFirst = m_pages.IndexOf("BankTransferSetLocalInfo");
    ASSERT_GE(nFirst, 0);
    // The four calls have to stand directly one after the other: for each dialog first its
    // information line, then the bank list.
    for (size_t i = 0; i < order.size(); i++)
        EXPECT_EQ(order[i], m_pages.m_calls[nFirst + i].strName);
    EXPECT_EQ("查询完成", m_pages.Last("SecuritiesTransferSetLocalInfo")->strText);

    // A refused answer shows the server's text and leaves the list.
    Deliver(TRADE_LQUERY_ANS, WHOLE, 1, Result(TRADE_LQ_BANK_ACCOUNTS, ""), "银行连接失败");
    EXPECT_TRUE(m_host.HasMessageBox("银行连接失败"));
    // Unlike a refused position or fund answer, which empties its rows, this one keeps both
    // accounts.
    EXPECT_EQ(2, g_BankAccountRows.GetCount());

    // Text lists of the other codes and the dialogs told.
    const struct
    {
        BYTE byCode;
        int nFields;
        CStringList* pList;
        const char* pszPage;
    } lists[] = {{TRADE_LQ_TRANSFERS, 13, &g_TransferRows, "SecuritiesTransferQueryFillList"},
                 {TRADE_LQ_RESERVED_QUERY, 9, &g_ReservedQueryRows, "ReservedQueryFillList"},
                 {TRADE_LQ_RESERVED_BANKS, 5, &g_ReservedBankRows, "ReservedApplyFillBankList"},
                 {TRADE_LQ_RESERVED_REQUESTS, 9, &g_ReservedRequestRows, "ReservedApplyFillRequestList"}};
    for (const auto& l : lists)
    {
        SCOPED_TRACE(int(l.byCode));
        std::string strRow;
        // For a code with 5 fields the text holds 5 + 5 + 1 fields, which gives two rows; the
        // single field "extra" is too little for a third.
        for (int f = 1; f <= l.nFields; f++)
            strRow += "f" + std::to_string(f) + "|";
        Deliver(TRADE_LQUERY_ANS, WHOLE, 0, Result(l.byCode, strRow + strRow + "extra|"));
        ASSERT_EQ(2, l.pList->GetCount());
        EXPECT_EQ(strRow.substr(0, strRow.size() - 1), std::string(l.pList->GetTail()));
        EXPECT_EQ(2, m_pages.Last(l.pszPage)->nListCount);
    }

    // Withdrawable funds: field 2 of the first row, into the three dialogs' field.
    Deliver(TRADE_LQUERY_ANS, WHOLE, 0, Result(TRADE_LQ_WITHDRAWABLE, "800001|123456.78|800001|9|"));
    EXPECT_EQ(std::vector<std::string>{"123456.78"}, m_pages.Texts("SetWithdrawableFunds"));

    // Reserved withdrawal applied: one message box with the rows' texts, one a
    // line, then the requests asked again.
    Deliver(TRADE_LQUERY_ANS, WHOLE, 0, Result(TRADE_LQ_RESERVED_APPLY, "申请已受理|第二行|"));
    EXPECT_TRUE(m_host.HasMessageBox("申请已受理\r\n第二行"));
    EXPECT_EQ(1, m_pages.Count("ReservedApplyQueryRequests"));
}

// The name in the row is taken over only while g_CustomerDetailPending is set, so an answer
// somebody else asked for does not rename the current customer. The page is told either way, with
// whichever name then holds.
TEST_F(TradeDispatchTest, CustomerDetailNamesTheCustomerOnlyWhenAsked)
{
    // Two fields here and the 19 of the loop make the 21 fields of a full row.
    std::string strRow = "800001|张三|";
    for (int f = 3; f <= 21; f++)
        strRow += "x|";
    g_CustomerName = "李四";
    Deliver(TRADE_LQUERY_ANS, WHOLE, 0, Result(TRADE_LQ_CUSTOMER_DETAIL, strRow));
    EXPECT_EQ("李四", std::string(g_CustomerName));
    EXPECT_EQ(std::vector<std::string>{"李四"}, m_pages.Texts("OrderPageSetCustomerName"));
    g_CustomerDetailPending = TRUE;
    Deliver(TRADE_LQUERY_ANS, WHOLE, 0, Result(TRADE_LQ_CUSTOMER_DETAIL, strRow));
    EXPECT_EQ("张三", std::string(g_CustomerName));
    EXPECT_EQ("张三", m_pages.Last("OrderPageSetCustomerName")->strText);
    // Refused: nothing.
    Deliver(TRADE_LQUERY_ANS, WHOLE, 1, Result(TRADE_LQ_CUSTOMER_DETAIL, ""));
    EXPECT_EQ(2, m_pages.Count("OrderPageSetCustomerName"));
}

TEST_F(TradeDispatchTest, PositionAndFundRowsParsedAndRebuiltOnce)
{
    // The number n runs through several fields to tell the rows apart: for n = 1 the customer is
    // 800001, field 4 is 2, the trade code is T1 and field 12 is 1. Field 9 is one character too
    // long and the last field is no number.
    auto position = [](int n)
    {
        return "P|80000" + std::to_string(n) + "|cu2407|" + std::to_string(n + 1) + "|2|68000|68002.5|1|123456789|T" +
               std::to_string(n) + "|-100.50|" + std::to_string(n % 2) + "|x3|";
    };
    Deliver(TRADE_LQUERY_ANS, FIRST, 0, Result(TRADE_LQ_POSITIONS, position(1) + position(2)));
    EXPECT_EQ(0, m_pages.Count("PositionPageFillList"));
    Deliver(TRADE_LQUERY_ANS, LAST, 0, Result(TRADE_LQ_POSITIONS, position(3)));
    ASSERT_EQ(3, g_PositionRowList.GetCount());
    EXPECT_EQ(1, m_pages.Count("PositionPageFillList"));
    EXPECT_EQ(3, m_pages.Last("PositionPageFillList")->nListCount);
    EXPECT_EQ(1, m_pages.Count("EnableStatusButton"));
    // Field 9 is cut to its 8 bytes; "x3" is no number.
    ExpectPositionRow({'P', "800001", "cu2407", 2, 2, "68000", "68002.5", '1', "12345678", "T1", "-100.50", 1, 0},
                      g_PositionRowList.GetHead());

    // Refused: emptied, a message box, the page refreshed empty.
    Deliver(TRADE_LQUERY_ANS, WHOLE, 1, Result(TRADE_LQ_POSITIONS, ""), "x");
    // A refused answer counts as a finished one without rows: the list is emptied and the page
    // refilled, so old positions are not mistaken for current ones.
    EXPECT_EQ(0, g_PositionRowList.GetCount());
    EXPECT_TRUE(m_host.HasMessageBox("持仓查询失败(LQueryComm)"));
    EXPECT_EQ(0, m_pages.Last("PositionPageFillList")->nListCount);

    // Each amount names its own field: field 2 is 2000.2 and field 15 is 15000.15. After the
    // customer in field 1, field f lands in m_szField[f - 2], hence the indexes 0 and 13 below.
    std::string strFund = "800001|";
    for (int f = 2; f <= 15; f++)
        strFund += std::to_string(f * 1000) + "." + std::to_string(f) + "|";
    Deliver(TRADE_LQUERY_ANS, WHOLE, 0, Result(TRADE_LQ_FUNDS, strFund + strFund));
    ASSERT_EQ(2, g_FundRowList.GetCount());
    EXPECT_EQ(1, m_pages.Count("FundPageFillList"));
    const FundRow& fund = g_FundRowList.GetTail();
    EXPECT_EQ("800001", std::string(Gf_GetTradeText(fund.m_szCustomer)));
    EXPECT_EQ("2000.2", std::string(Gf_GetTradeText(fund.m_szField[0])));
    EXPECT_EQ("15000.15", std::string(Gf_GetTradeText(fund.m_szField[13])));
    Deliver(TRADE_LQUERY_ANS, WHOLE, 1, Result(TRADE_LQ_FUNDS, ""), "x");
    EXPECT_EQ(0, g_FundRowList.GetCount());
    EXPECT_TRUE(m_host.HasMessageBox("资金查询失败(LQueryComm)"));
}

// Both transfer dialogs get the same line. An accepted receipt shows its serial number; a refused
// one shows the text inside the record when there is one, and the header's text otherwise.
TEST_F(TradeDispatchTest, TransferReceipts)
{
    Bytes receipt(TRADE_TRANSFER_SIZE, 0);
    PutText(receipt, 0, "YQ000000000001");
    Deliver(TRADE_TRANSFER_ANS, WHOLE, 0, receipt);
    EXPECT_EQ("本地发送请求成功!流水号：YQ000000000001", m_pages.Last("BankTransferSetLocalInfo")->strText);
    EXPECT_EQ("本地发送请求成功!流水号：YQ000000000001", m_pages.Last("SecuritiesTransferSetLocalInfo")->strText);

    // The record's own text is now filled, and the next packet also has a different text in its
    // header, so the case shows which of the two comes first.
    PutText(receipt, 126, "银行端拒绝");
    Deliver(TRADE_TRANSFER_ANS, WHOLE, 1, receipt, "银行密码错误");
    EXPECT_EQ("银行端拒绝", m_pages.Last("BankTransferSetLocalInfo")->strText);
    Deliver(TRADE_TRANSFER_ANS, WHOLE, 1, Bytes(TRADE_TRANSFER_SIZE, 0), "银行密码错误");
    EXPECT_EQ("银行密码错误", m_pages.Last("SecuritiesTransferSetLocalInfo")->strText);
    // An accepted receipt cut short names no serial number: nothing is shown.
    const int nCalls = static_cast<int>(m_pages.m_calls.size());
    Deliver(TRADE_TRANSFER_ANS, WHOLE, 0, Bytes(TRADE_TRANSFER_SIZE - 1, 0));
    EXPECT_EQ(nCalls, static_cast<int>(m_pages.m_calls.size()));
}

// Entries of the class T_SETTLE set the flag to the first character of their text and the last
// such entry wins; other classes leave it alone. The byte in front of the class has no influence
// here.
TEST_F(TradeDispatchTest, FileListEntriesSetTheSettlementFlag)
{
    auto entry = [](BYTE byKind, const char* pszClass, const char* pszText)
    {
        Bytes r(TRADE_FILE_ENTRY_SIZE, 0);
        r[0] = byKind;
        PutText(r, 1, pszClass);
        PutText(r, 12, pszText);
        return r;
    };
    // (body length - 20) / 43 entries: the third, cut short, is not one.
    Bytes body = Join({Bytes(TRADE_FILE_LIST_HEAD_SIZE, 0), entry(1, "T_SETTLE", "2 20240314"),
                       entry(2, "T_NOTICE", "1"), entry(3, "T_SETTLE", "1 20240313")});
    // Taking one byte off makes the third entry incomplete. The flag then comes from the first
    // entry, '2', as the second has another class; with the byte back, the third decides and gives
    // '1'.
    body.resize(body.size() - 1);
    Deliver(TRADE_QUERY_FILES_ANS, WHOLE, 0, body);
    EXPECT_EQ('2', g_SettleFlag);
    body.push_back(0);
    Deliver(TRADE_QUERY_FILES_ANS, WHOLE, 0, body);
    EXPECT_EQ('1', g_SettleFlag);
    // A body without its head has no entry.
    g_SettleFlag = '\0';
    // With 19 bytes the body is shorter than the 20-byte head, so the length left for entries
    // would be negative; that has to come out as no entries.
    Deliver(TRADE_QUERY_FILES_ANS, WHOLE, 0, Bytes(19, 'x'));
    EXPECT_EQ('\0', g_SettleFlag);
}

TEST(TradeDispatchNames, PlainFileNames)
{
    // Names are judged byte by byte in GBK: 0x5C after a lead byte is half a character and no
    // backslash, but a lead byte at the end is incomplete and refused. Windows device names are
    // matched regardless of case and also with an extension or trailing blank, while CONSOLE and
    // COM are ordinary. The literal with 0x5C is split because a hex escape would swallow the
    // letters "abc" as further digits.
    const struct
    {
        const char* pszName;
        BOOL bPlain;
    } cases[] = {
        {"S20240314", TRUE},
        {"80001234", TRUE},
        {"结算单", TRUE},
        {"a.b", TRUE},
        {"\x81\x5C"
         "abc",
         TRUE}, // a GBK character whose trail byte is '\\'
        {"", FALSE},
        {"..", FALSE},
        {"../evil", FALSE},
        {"..\\evil", FALSE},
        {"a/b", FALSE},
        {"a\\b", FALSE},
        {"C:evil", FALSE},
        {"a*b", FALSE},
        {"a?b", FALSE},
        {"a|b", FALSE},
        {"a\tb", FALSE},
        {"CON", FALSE},
        {"nul", FALSE},
        {"com1", FALSE},
        {"LPT9.x", FALSE},
        {"prn ", FALSE},
        {"name.", FALSE},
        {"a..b", FALSE},
        {" name", FALSE},
        {"\x81", FALSE},
        {"CONSOLE", TRUE},
        {"COM", TRUE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bPlain, Gf_IsPlainFileName(c.pszName)) << c.pszName;
}

TEST(TradeDispatchNames, ChunkLengthsClampedToTheRecord)
{
    // Digits are read up to the first other character, after leading blanks, so "12x" gives 12. No
    // digits or a negative number give 0, and anything above 512, even a number too large for an
    // integer, gives 512, the size of the record's data.
    const struct
    {
        const char* pszText;
        int nLength;
    } cases[] = {{"400", 400}, {"512", 512}, {"513", 512}, {"600", 512}, {"99999999999999999999", 512},
                 {"", 0},      {"abc", 0},   {"-5", 0},    {" 12", 12},  {"12x", 12}};
    for (const auto& c : cases)
    {
        TradeLQueryResult record;
        memset(&record, 0, sizeof(record));
        Gf_SetTradeText(record.m_szChunkLength, c.pszText);
        EXPECT_EQ(c.nLength, Gf_SettleChunkLength(record)) << c.pszText;
    }
    // A text that fills its 20 bytes has no terminator.
    TradeLQueryResult record;
    // The whole record is filled with digits, so reading the length as an ordinary string would
    // run on into the fields behind it. Taken from its own 20 bytes, it is a huge number and
    // clamped to 512.
    memset(&record, '7', sizeof(record));
    EXPECT_EQ(512, Gf_SettleChunkLength(record));
}

TEST(TradeDispatchNames, AnswerAndStateNames)
{
    EXPECT_STREQ("委托校验命令", Gf_TradeAnswerName(39));
    EXPECT_STREQ("录出响应", Gf_TradeAnswerName(179));
    EXPECT_STREQ("未知命令", Gf_TradeAnswerName(182));
    // The open flag is looked at first and wins over close-today; with neither flag the order is a
    // plain close. In the same way a missing buy flag means sell.
    EXPECT_STREQ("开仓", Gf_OrderOpenCloseText(TRADE_ORDER_OPEN | TRADE_ORDER_CLOSE_TODAY));
    EXPECT_STREQ("平今", Gf_OrderOpenCloseText(TRADE_ORDER_CLOSE_TODAY));
    EXPECT_STREQ("平仓", Gf_OrderOpenCloseText(TRADE_ORDER_HEDGE));
    EXPECT_STREQ("买", Gf_OrderDirectionText(TRADE_ORDER_BUY));
    EXPECT_STREQ("卖", Gf_OrderDirectionText(TRADE_ORDER_OPEN));
}

// Files are written under the current directory (settlement statements, the
// daily log): each test runs in its own temporary one.
class TradeDispatchFilesTest : public TradeDispatchTest
{
protected:
    // The temporary folder is created last and given up first, so the fixture's own reset runs
    // outside it. Its path is kept because the checks use absolute paths, while the dispatcher
    // writes relative to the current directory.
    void SetUp() override
    {
        TradeDispatchTest::SetUp();
        m_run.emplace();
        m_strRoot = m_run->Path();
    }
    void TearDown() override
    {
        m_run.reset();
        TradeDispatchTest::TearDown();
    }
    std::string ReadSettle(const wchar_t* pszName) { return ReadWholeFile(m_strRoot + L"\\settle\\" + pszName); }
    bool Exists(const std::wstring& strPath) { return GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES; }
    // A chunk record of the statement: n bytes of one letter.
    Bytes Chunk(const char* pszName, int n, char ch, const char* pszLength = nullptr)
    {
        // Unless a text is given, the stated length agrees with the n bytes of data; passing one
        // makes the two differ. As Result cuts the data, n above 512 brings no more bytes.
        const std::string strLength = pszLength != nullptr ? pszLength : std::to_string(n);
        return Result(TRADE_LQ_SETTLEMENT, std::string(n, ch), pszName, strLength.c_str());
    }

    std::optional<clienttest::ProgramFolder> m_run;
    std::wstring m_strRoot;
};

// The statement is appended to its file chunk by chunk, so its position is kept from packet to
// packet. A first packet starts the file anew, the last one closes the answer, and a refusal
// removes what was written so far.
TEST_F(TradeDispatchFilesTest, ChunksOfSeveralPacketsMakeOneFile)
{
    // The chunks have unequal lengths, among them a full 512 and a single byte. In all 400 + 300 +
    // 512 + 1 + 20 = 1233 bytes must follow each other without the padding of the records.
    EXPECT_TRUE(Deliver(TRADE_LQUERY_ANS, FIRST, 0, Join({Chunk("S0314", 400, 'a'), Chunk("S0314", 300, 'b')})));
    EXPECT_TRUE(Deliver(TRADE_LQUERY_ANS, 0, 0, Join({Chunk("S0314", 512, 'c'), Chunk("S0314", 1, 'd')})));
    EXPECT_TRUE(Deliver(TRADE_LQUERY_ANS, LAST, 0, Chunk("S0314", 20, 'e')));
    EXPECT_EQ(std::string(400, 'a') + std::string(300, 'b') + std::string(512, 'c') + "d" + std::string(20, 'e'),
              ReadSettle(L"S0314.rar"));
    EXPECT_TRUE(m_host.m_messageBoxes.empty());

    // A new statement of the same name starts the file anew.
    EXPECT_TRUE(Deliver(TRADE_LQUERY_ANS, WHOLE, 0, Chunk("S0314", 3, 'z')));
    EXPECT_EQ("zzz", ReadSettle(L"S0314.rar"));

    // A refused packet deletes what was written and fails the wait.
    EXPECT_FALSE(Deliver(TRADE_LQUERY_ANS, LAST, 1, Chunk("S0314", 0, 0), "结算单生成失败"));
    EXPECT_FALSE(Exists(m_strRoot + L"\\settle\\S0314.rar"));
    EXPECT_TRUE(m_host.HasMessageBox("结算单生成失败"));
}

TEST_F(TradeDispatchFilesTest, ChunkLengthsAreClampedToTheRecord)
{
    // Stated lengths against data: "600" over 512 bytes writes 512, "abc" writes nothing though
    // there is data, and "4" over 10 bytes writes four, so the file has 516 bytes.
    Bytes records = Join({Chunk("S1", 512, 'x', "600"), Chunk("S1", 512, 'y', "abc"), Chunk("S1", 10, 'z', "4")});
    EXPECT_TRUE(Deliver(TRADE_LQUERY_ANS, WHOLE, 0, records));
    EXPECT_EQ(std::string(512, 'x') + "zzzz", ReadSettle(L"S1.rar"));
}

// The name comes from the server and becomes part of a path, so it must be a plain file name
// before a file is created or deleted. Otherwise the write fails with a message box and the wait
// is told FALSE.
TEST_F(TradeDispatchFilesTest, UnsafeNamesWriteNothing)
{
    // A file beside the statements' folder that the names below point at.
    const std::wstring strBeside = m_strRoot + L"\\evil.rar";
    // From within the settle folder "../evil" with the added extension points exactly here. The
    // content shows whether the file was written to, and its presence whether the refusal deleted
    // it.
    ASSERT_TRUE(testsupport::WriteWholeFile(strBeside, "keep"));
    const char* const names[] = {"../evil", "..\\evil", "a/b", "a\\b", "C:evil", "CON", ""};
    for (const char* pszName : names)
    {
        SCOPED_TRACE(pszName);
        m_host = CHookedHost();
        EXPECT_FALSE(Deliver(TRADE_LQUERY_ANS, WHOLE, 0, Chunk(pszName, 100, 'q')));
        EXPECT_TRUE(m_host.HasMessageBox("写入帐单文件失败"));
        // Refused with such a name: nothing is deleted either.
        EXPECT_FALSE(Deliver(TRADE_LQUERY_ANS, WHOLE, 1, Chunk(pszName, 0, 0), "no"));
        EXPECT_TRUE(m_host.HasMessageBox("no"));
        EXPECT_EQ("keep", ReadWholeFile(strBeside));
    }
    // The statements' folder holds nothing.
    EXPECT_EQ(0, CountEntries(m_strRoot + L"\\settle"));
    EXPECT_EQ(2, CountEntries(m_strRoot)); // the folder and the file beside it
}

// Packets read while a dispatch is running (a request waiting inside a
// message box) are kept and dispatched after it, in order.
TEST_F(TradeDispatchTest, PacketsArrivingDuringADispatchWaitForItsEnd)
{
    std::vector<std::string> seenInsideBox;
    int nWaitingInsideBox = -1;
    int nContractsInsideBox = -1;
    int nCheckValueInsideBox = -1;
    // The hook runs for every message box. Without this guard a second box would deliver the three
    // packets again and change the counts.
    bool bNested = false;
    m_host.m_onMessageBox = [&](const std::string& strText)
    {
        seenInsideBox.push_back(strText);
        if (bNested)
            return;
        bNested = true;
        // What a request waiting inside the box would read: a list answer
        // in two packets and an order-check answer.
        Deliver(TRADE_QUERY_CONTRACTS_ANS, FIRST, 0, Contract('S', "cu2407"));
        Deliver(TRADE_QUERY_CONTRACTS_ANS, LAST, 0, Contract('S', "au2408"));
        // The check answer is delivered last but handled first: a request inside the box is
        // waiting for its value, and keeping it back until the box closes would leave that wait
        // without its answer.
        Bytes check = Order(0, "800001", "cu2407", 5, 0);
        PutU32(check, 56, 1005);
        Deliver(TRADE_ORDER_CHECK_ANS, WHOLE, 0, check);
        nWaitingInsideBox = m_dispatcher.GetWaitingCount();
        nContractsInsideBox = g_ContractList.GetCount();
        nCheckValueInsideBox = m_session.m_nCheckValue;
    };
    // Two rows in one message box: the rows come from the packet being
    // dispatched, not from what was read meanwhile.
    Deliver(TRADE_LQUERY_ANS, WHOLE, 0, Result(TRADE_LQ_RESERVED_APPLY, "第一行|第二行|"));
    // The second row is read although three further packets have meanwhile gone through the
    // receive buffer, so the running dispatch must work on its own copy of the body.
    EXPECT_EQ(std::vector<std::string>({"第一行\r\n第二行"}), seenInsideBox);
    EXPECT_EQ(2, nWaitingInsideBox);
    // The two contract packets are only kept at this point. Handling them now would change a
    // global list in the middle of another packet's dispatch.
    EXPECT_EQ(0, nContractsInsideBox);
    EXPECT_EQ(1005, nCheckValueInsideBox); // decides a wait: handled at once
    // After the dispatch: the kept packets, in order.
    EXPECT_EQ(0, m_dispatcher.GetWaitingCount());
    EXPECT_FALSE(m_dispatcher.IsDispatching());
    ASSERT_EQ(2, g_ContractList.GetCount());
    EXPECT_EQ("au2408", std::string(Gf_GetTradeText(g_ContractList.GetTail().m_szContract)));
    // The running answer finishes its remaining steps, including the new request for the reserved
    // withdrawals, before the first kept packet is taken up.
    EXPECT_LT(m_pages.IndexOf("ReservedApplyQueryRequests"), m_pages.IndexOf("ContractPageFillList"));
    EXPECT_EQ(1, m_pages.Count("ContractPageFillList"));

    // With nothing running a packet is dispatched at once.
    Deliver(TRADE_QUERY_CONTRACTS_ANS, WHOLE, 0, Bytes());
    EXPECT_EQ(0, g_ContractList.GetCount());
}

// The pages are optional: the global lists are part of the dispatcher's own work and must be kept
// up without them. A deal of 3 lots on the order of 3 still completes it, status 'c'.
TEST_F(TradeDispatchTest, WithoutPagesTheListsAreStillKept)
{
    m_dispatcher.SetPages(nullptr);
    Deliver(TRADE_ORDER_ANS, WHOLE, 0, Order(1001, "800001", "cu2407", 3, TRADE_ORDER_BUY));
    ASSERT_EQ(1, g_OrderItemList.GetCount());
    Deliver(TRADE_DEAL_REPORT, WHOLE, 0, DealReport(1001, 3, 3, TRADE_ORDER_BUY));
    EXPECT_EQ('c', g_OrderItemList.GetHead().m_byStatus);
    EXPECT_EQ(1, g_DealItemList.GetCount());
    EXPECT_TRUE(m_pages.m_calls.empty());
}

TEST_F(TradeDispatchFilesTest, WithoutPagesLinesGoToTheDailyLog)
{
    // The log lies under the current directory, here the test's own.
    ASSERT_TRUE(g_TradeLog.Open("Dispatch.Log"));
    // With no pages to take the log lines, the dispatcher writes them to g_TradeLog itself, which
    // therefore has to be open before the packets arrive.
    m_dispatcher.SetPages(nullptr);
    Deliver(TRADE_ORDER_ANS, WHOLE, 0, Order(1001, "800001", "cu2407", 3, TRADE_ORDER_BUY | TRADE_ORDER_OPEN));
    Deliver(TRADE_LOGOUT_ANS, WHOLE, 0, Bytes(TRADE_LOGOUT_RECORD_SIZE, 0));
    // The log is ended before the file is read, and also before the temporary folder around it is
    // given up.
    g_TradeLog.Abort();
    // Enciphered: the text does not show in the file.
    const std::string strRaw = ReadWholeFile(m_strRoot + L"\\Log\\Dispatch.Log");
    EXPECT_EQ(std::string::npos, strRaw.find("1001,800001"));
    std::vector<CString> lines;
    ASSERT_TRUE(CTradeLog::ReadLogFile(".\\Log\\Dispatch.Log", lines));
    ASSERT_EQ(2u, lines.size());
    const std::string strFirst = static_cast<LPCTSTR>(lines[0]);
    const std::string strOrder = "委托已发出 1001,800001,cu2407,买,3,开仓";
    ASSERT_GE(strFirst.size(), strOrder.size());
    // The line begins with a time stamp that differs from run to run, so its end is compared. The
    // length was asserted above, as the subtraction would wrap around for a shorter line.
    EXPECT_EQ(strOrder, strFirst.substr(strFirst.size() - strOrder.size()));
    // The stamp takes the characters 0 to 7; the dash at 8 separates it from the text, which is
    // why the second line is compared from there.
    EXPECT_EQ('-', strFirst[8]); // after the time stamp
    const std::string strSecond = static_cast<LPCTSTR>(lines[1]);
    EXPECT_EQ("-被服务器断开!", strSecond.substr(8));
}
