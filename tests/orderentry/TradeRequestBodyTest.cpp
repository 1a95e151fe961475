// Every request of the session, byte for byte as the simulator deciphered it:
// header lead, type, flags, result and byte 47, and the whole body, against
// bodies written here offset by offset.
#include "TradeTestSupport.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace tradetest;

namespace
{
// Eight characters, so it leaves two zero bytes in the ten-byte account fields.
const char* const ACCOUNT = "80001234";
// The two adapter addresses are not arguments of the session calls below, yet they are expected in
// the login body and in the settlement queries. They have to match what the test environment
// reports to the session.
const char* const MAC1 = "001A2B3C4D5E";
const char* const MAC2 = "525400ABCDEF";

// Header fields to expect; -1 for lead and result: as the request before it.
struct RequestCase
{
    const char* pszName;
    // Makes the call that sends the request. It may send more than one; RunCases takes the first
    // new line with the expected type.
    std::function<void(CTradeSession&)> action;
    // Expected in header byte 1, and also used to find the request among the received lines.
    int nType;
    int nLead;
    int nResult;
    int nByte47; // -1: not checked (the template's)
    // The whole body after deciphering. Its length is compared with the length in the header as
    // well.
    std::vector<BYTE> body;
};

// Starts from zeros, so any byte a case does not write is expected to be zero on the wire.
std::vector<BYTE> Body(size_t n)
{
    return std::vector<BYTE>(n, 0);
}

// Fills the parts that the queries of type 88 share. The arguments stay empty and are added with
// With, at 21, 41, 61, 81, 101 and 121. The customer mode passes its own number as the account in
// place of the default.
std::vector<BYTE> LQuery(const char* pszCustomer, BYTE byCode, BYTE byKind, const char* pszProcedure,
                         const char* pszAccount = ACCOUNT)
{
    std::vector<BYTE> b = Body(TRADE_LQUERY_SIZE);
    PutText(b, 0, pszAccount);
    PutText(b, 10, pszCustomer);
    b[20] = byCode;
    b[141] = byKind;
    PutText(b, 147, pszProcedure);
    return b;
}

// Takes the body by value and returns the changed copy, so a shared base such as the star query
// can serve several cases. Nested calls work from the inside out, and the outermost one writes
// last.
std::vector<BYTE> With(std::vector<BYTE> b, size_t nOffset, const char* pszText)
{
    PutText(b, nOffset, pszText);
    return b;
}

// Only the order number and the batch tag differ between the order, cancel and check requests; the
// rest matches MakeOrder. The volume 3 is expected twice, at 40 and again at 68.
std::vector<BYTE> OrderBody(DWORD dwOrderNo, const char* pszBatch)
{
    std::vector<BYTE> b = Body(TRADE_ORDER_SIZE);
    PutText(b, 0, ACCOUNT);
    PutText(b, 10, "800001");
    PutText(b, 20, "IF2406");
    PutU32(b, 40, 3);
    PutText(b, 44, "3500");
    PutU32(b, 52, dwOrderNo);
    PutText(b, 60, "0007");
    PutU32(b, 68, 3);
    // The flags are at 75. The status byte in front of them, at 74, stays zero in a request.
    b[75] = TRADE_ORDER_BUY | TRADE_ORDER_CLOSE_TODAY;
    PutText(b, 76, "TC800001");
    PutText(b, 104, "cantrel");
    PutText(b, 114, pszBatch);
    return b;
}

// Counterpart of OrderBody. A change to the customer, contract, volume, flags, trade code or local
// number has to be made in both, or the three order cases fail.
TradeOrder MakeOrder(DWORD dwOrderNo)
{
    TradeOrder order = TestOrder("800001", "IF2406", 3, TRADE_ORDER_BUY | TRADE_ORDER_CLOSE_TODAY, "TC800001");
    order.m_dwOrderNo = dwOrderNo;
    Gf_SetTradeText(order.m_szLocalNo, "0007");
    return order;
}

// Reads two digits at a time: "0C34" gives 0x0C and 0x34. A single digit left at the end is
// dropped, and an empty text gives an empty vector, which the size checks in RunCases then report.
std::vector<BYTE> FromHex(const std::string& str)
{
    std::vector<BYTE> v;
    for (size_t i = 0; i + 1 < str.size(); i += 2)
        v.push_back(static_cast<BYTE>(strtoul(str.substr(i, 2).c_str(), nullptr, 16)));
    return v;
}

// Adds the table runner to the session fixture. The fixture supplies the host, the simulator and
// the session, and each test sets up the host before it connects.
class TradeRequestBodyTest : public SessionFixture
{
protected:
    // Runs the cases in order and compares what the simulator received.
    void RunCases(const std::vector<RequestCase>& cases)
    {
        // The order of the cases matters: they share one session, so a login supplies data for
        // later requests, and an expected lead or result of -1 refers to the request sent before.
        for (const RequestCase& c : cases)
        {
            SCOPED_TRACE(c.pszName);
            // Counted before the call, so that only lines received afterwards are searched. Many
            // cases share type 88, and an older line would otherwise match at once.
            const size_t nBefore = m_sim.Lines("RECV ").size();
            c.action(m_session);
            // The blank at the end keeps type 12 from matching a line of type 127.
            const std::string strPrefix = "type=" + std::to_string(c.nType) + " ";
            std::vector<std::string> recv;
            std::string strLine, strPrevious;
            const DWORD dwStart = GetTickCount();
            // The request arrives on the simulator's side some time after the call returns, so the
            // lines are polled for up to 5 seconds. The unsigned subtraction also holds when the
            // tick count wraps to zero.
            while (strLine.empty() && GetTickCount() - dwStart < 5000)
            {
                recv = m_sim.Lines("RECV ");
                // Starts again at the first new line on each poll, since the list was fetched
                // anew. The comparison skips the five characters of the "RECV " prefix, and lines
                // of other types are passed over.
                for (size_t i = nBefore; i < recv.size(); i++)
                    if (recv[i].compare(5, strPrefix.size(), strPrefix) == 0)
                    {
                        strLine = recv[i];
                        // The line directly before the match, which may come from an earlier case
                        // or from the connection itself. Its header supplies the values for an
                        // expected -1.
                        strPrevious = i > 0 ? recv[i - 1] : std::string();
                        break;
                    }
                if (strLine.empty())
                    Sleep(10);
            }
            // Ends RunCases, because the checks below need the line and later cases build on this
            // one.
            ASSERT_FALSE(strLine.empty()) << "the simulator did not receive type " << c.nType;
            EXPECT_EQ("ok", Field(strLine, "crc"));
            const std::vector<BYTE> header = FromHex(Field(strLine, "hdr"));
            const std::vector<BYTE> previous = FromHex(Field(strPrevious, "hdr"));
            // Both headers must have full length before they are indexed below; a missing or cut
            // field stops here.
            ASSERT_EQ(static_cast<size_t>(TRADE_HEADER_SIZE), header.size());
            ASSERT_EQ(static_cast<size_t>(TRADE_HEADER_SIZE), previous.size());
            EXPECT_EQ(c.nType, header[1]);
            EXPECT_EQ(TRADE_FLAGS_REQUEST, header[2]);
            // With -1 the lead must equal that of the request received before. The files case
            // after the message, for example, expects the '*' that the message carried.
            EXPECT_EQ(c.nLead >= 0 ? c.nLead : previous[0], header[0]);
            // The result in byte 3 follows the same rule as the lead: a given value is compared
            // directly, and -1 means unchanged from the previous request.
            EXPECT_EQ(c.nResult >= 0 ? c.nResult : previous[3], header[3]);
            if (c.nByte47 >= 0)
            {
                EXPECT_EQ(c.nByte47, header[47]);
            }
            // Bytes 4 and 5 must be zero, and bytes 6 and 7 give the body length with the high
            // byte first: a body of 188 bytes has 00 BC.
            EXPECT_EQ(0, (header[4] << 8) | header[5]);
            EXPECT_EQ(c.body.size(), static_cast<size_t>((header[6] << 8) | header[7]));
            // Compares the whole body as hex text, so a stray byte behind a short text is found as
            // well.
            EXPECT_EQ(Hex(c.body), Field(strLine, "body"));
        }
    }
};
} // namespace

// Requests of a trader's session in client mode 1. The expected bodies are built first and the
// table then runs in order, from the login to the logout.
TEST_F(TradeRequestBodyTest, TraderRequests)
{
    m_host.m_dwTransferWait = 10;
    BatchGroupMember member;
    memset(&member, 0, sizeof(member));
    Gf_SetTradeText(member.m_szTrader, ACCOUNT);
    Gf_SetTradeText(member.m_szCustomer, "810001");
    member.m_wPriority = 1;
    member.m_wLots = 0x0102;
    member.m_wGroup = 3;
    // The list keeps a copy, so the same variable is changed and added again. The trader and group
    // 3 carry over to the second member, and only the customer, priority and lots differ.
    m_host.m_batchSaveList.push_back(member);
    Gf_SetTradeText(member.m_szCustomer, "810002");
    member.m_wPriority = 2;
    member.m_wLots = 7;
    m_host.m_batchSaveList.push_back(member);
    // Stops the test if the connection fails; otherwise the first case would wait out its 5
    // seconds and blame the request.
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on"));

    std::vector<BYTE> login = Body(TRADE_LOGIN_REQUEST_SIZE);
    PutText(login, 0, "cantrel");
    // In this mode the account is expected at 10 only and the second account field at 20 stays
    // empty; the customer test expects both.
    PutText(login, 10, ACCOUNT);
    PutText(login, 30, "888888");
    PutText(login, 46, "127.0.0.1");
    login[62] = '*';
    login[63] = 1;
    PutText(login, 65, MAC1);
    PutText(login, 77, MAC2);
    std::vector<BYTE> loginVersion = With(login, 93, "5.1.2.");

    // Three records of 28 bytes: a leading one with just the trader and the group, then the two
    // members from the host's list at 28 and 56. Within a record the customer is at 10, the
    // priority at 20, the lots at 22 and the group at 24.
    std::vector<BYTE> save = Body(3 * BATCH_GROUP_MEMBER_SIZE);
    PutText(save, 0, ACCOUNT);
    PutU16(save, 24, 3);
    PutText(save, 28, ACCOUNT);
    PutText(save, 38, "810001");
    PutU16(save, 48, 1);
    // Unequal bytes show the order on the wire: 01 at 50 and 02 at 51.
    PutU16(save, 50, 0x0102);
    PutU16(save, 52, 3);
    PutText(save, 56, ACCOUNT);
    PutText(save, 66, "810002");
    PutU16(save, 76, 2);
    PutU16(save, 78, 7);
    PutU16(save, 80, 3);

    std::vector<BYTE> message = Body(TRADE_MESSAGE_SIZE);
    PutText(message, 4, "R001");
    PutText(message, 14, ACCOUNT);
    message[24] = 3;
    message[25] = 0x81;
    // Comes from the fixed clock set up below, not from an argument of the call.
    PutText(message, 26, "09:30:05");
    PutText(message, 34, "subject");
    PutText(message, 118, "text body");

    // The first 14 bytes, the serial number, stay zero in a request; the bank character follows at
    // 14.
    std::vector<BYTE> transfer = Body(TRADE_TRANSFER_SIZE);
    transfer[14] = 'B';
    PutText(transfer, 15, ACCOUNT);
    PutText(transfer, 25, "800001");
    PutText(transfer, 35, "100.00");
    PutText(transfer, 51, "fundpw");
    PutText(transfer, 67, "bankpw");
    PutText(transfer, 83, "01");
    PutText(transfer, 86, "6222000011112222");

    std::vector<BYTE> query = Body(TRADE_QUERY_SIZE);
    PutText(query, 1, ACCOUNT);
    // Most queries repeat the account at 21 and 31. Each With works on a copy, so the base keeps
    // the account at 1 only.
    std::vector<BYTE> queryAll = With(With(query, 21, ACCOUNT), 31, ACCOUNT);
    // The same query with '*' as its selector at 0. Contracts and orders use it unchanged, and
    // deals add '#' as the customer at 11.
    std::vector<BYTE> star = queryAll;
    star[0] = '*';

    std::vector<BYTE> closable = Body(TRADE_CLOSABLE_QUERY_SIZE);
    PutText(closable, 0, ACCOUNT);
    PutText(closable, 10, "800001");
    PutText(closable, 20, "IF2406");
    PutText(closable, 30, "TC800001");
    // The direction is sent as the character '1', not the number 1, and the three bytes behind it
    // stay zero.
    closable[40] = '1';

    std::vector<BYTE> files = Body(TRADE_FILE_QUERY_SIZE);
    PutText(files, 0, ACCOUNT);
    PutText(files, 10, "800001");
    files[20] = 2;
    PutText(files, 21, "T_SETTLE");

    std::vector<BYTE> password = Body(TRADE_PASSWORD_CHANGE_SIZE);
    PutText(password, 0, ACCOUNT);
    PutText(password, 20, "888888");
    PutText(password, 36, "999999");
    PutText(password, 52, "999999");

    std::vector<BYTE> tradeCodes = queryAll;
    tradeCodes[0] = 'S';
    // The customer goes to 11, in the field that the trader's other queries leave empty or fill
    // with '#'.
    PutText(tradeCodes, 11, "800001");

    std::vector<BYTE> logout = Body(TRADE_LOGOUT_RECORD_SIZE);
    PutText(logout, 0, ACCOUNT);
    logout[20] = 1;

    // The first heartbeat goes 5 s (the time-out before any setting) after the first call.
    std::vector<BYTE> ping = Body(TRADE_PING_SIZE);
    // The clock's start, 1710466205, plus the 5 seconds that the ping case advances it. The
    // sequence number at 20 stays zero.
    PutU32(ping, 28, 1710466210);
    PutU16(ping, 38, 5);

    CFixedClockSource clock;
    // 1710466205 is 5405 seconds after midnight UTC, which is 01:30:05, and eight hours more give
    // 09:30:05. The time text in the message body depends on this value.
    clock.SetUnixTime(1710466205); // 09:30:05 in Beijing

    // The lambdas run only inside RunCases, so the locals they capture by reference are still
    // alive. For several queries the body shows what the session adds or changes: a withdrawable
    // query called with 'q' is expected to carry 'z' at 61, and the two reserved queries differ in
    // their code, 56 for '0' and 59 for '1'.
    const std::vector<RequestCase> cases = {
        {"login",
         [](CTradeSession& s)
         {
             CString strRights, strOrderNo;
             s.Login('*', 1, "cantrel", ACCOUNT, "888888", strRights, strOrderNo, 0, "5.1.2.3");
         },
         50, '*', 0, -1, loginVersion},
        {"order",
         [](CTradeSession& s)
         {
             // Order number 0 is sent for a new order, while the cancel case carries 1001. The
             // character given to SendOrder is expected as the lead of the header.
             TradeOrder order = MakeOrder(0);
             s.SendOrder(order, 'G', "grp1");
         },
         52, 'G', 0, -1, OrderBody(0, "grp1")},
        {"cancel", [](CTradeSession& s) { s.SendCancel(MakeOrder(1001), 'S'); }, 53, 'S', 0, -1, OrderBody(1001, "")},
        {"check", [](CTradeSession& s) { s.CheckOrder(MakeOrder(0), 1003, 'D'); }, 39, 'D', 0, -1, OrderBody(0, "")},
        {"message",
         [&](CTradeSession& s)
         {
             // The fixed clock has to be in force during the call, because the session puts the
             // time of day into the message.
             ClockScope scope(&clock);
             s.SendTextMessage("subject", "text body", "R001", 3, 0x81);
         },
         12, '*', -1, -1, message},
        {"files", [](CTradeSession& s) { s.QueryFiles(2, "T_SETTLE", ACCOUNT, "800001"); }, 82, -1, -1, 0, files},
        {"customers", [](CTradeSession& s) { s.QueryCustomers(FALSE); }, 57, '*', -1, -1,
         With(With(Body(TRADE_QUERY_SIZE), 0, "*"), 1, ACCOUNT)},
        {"contracts", [](CTradeSession& s) { s.QueryContracts(); }, 58, '*', -1, -1, star},
        {"deals", [](CTradeSession& s) { s.QueryDeals(); }, 59, '*', -1, -1, With(star, 11, "#")},
        {"orders", [](CTradeSession& s) { s.QueryOrders(); }, 60, '*', 0, -1, star},
        {"quote", [](CTradeSession& s) { s.QueryQuote("IF2406"); }, 76, '*', 0, -1,
         With(With(queryAll, 41, "IF2406"), 51, "IF2406")},
        {"closable", [](CTradeSession& s) { s.QueryClosable("800001", "IF2406", '1', "TC800001"); }, 80, '*', 0, -1,
         closable},
        {"tradecodes", [](CTradeSession& s) { s.QueryTradeCodes('S', "800001"); }, 85, 'S', 0, 0, tradeCodes},
        {"batchquery", [](CTradeSession& s) { s.SendQuery(TRADE_QUERY_BATCH_GROUPS, "", "-1", 0); }, 86, -1, -1, 0,
         With(With(queryAll, 41, "-1"), 51, "-1")},
        {"batchsave", [](CTradeSession& s) { s.SaveBatchGroups(3); }, 37, -1, -1, -1, save},
        {"transfer",
         [&](CTradeSession& s)
         {
             // The transfer sends a query of type 88 after it, and the next case also looks for
             // type 88. If that query arrived late, it would be counted as new and taken for the
             // next case's request.
             const size_t n = m_sim.Lines("LQUERY ").size();
             s.SendBankTransfer("800001", 'B', "6222000011112222", "fundpw", "bankpw", "100.00", "01");
             // Its own state query has reached the server before the next case counts.
             m_sim.WaitForLines("LQUERY ", n + 1);
         },
         34, '*', 0, -1, transfer},
        {"transferstate", [](CTradeSession& s) { s.QueryTransferState("YQ1", "800001", "t3", "t4"); }, 88, '*', 0, -1,
         With(
             With(With(With(With(With(LQuery("800001", 3, 'D', "yq_getkhzzforjy"), 21, "YQ1"), 41, "800001"), 61, "t3"),
                       81, "t4"),
                  101, ACCOUNT),
             0, ACCOUNT)},
        {"bankaccounts", [](CTradeSession& s) { s.QueryBankAccounts("800001"); }, 88, '*', 0, -1,
         With(LQuery("800001", 4, '6', "yq_getyhzhforjy"), 21, "800001")},
        {"transfers", [](CTradeSession& s) { s.QueryTransfers("0", "800001", "20240301", "20240315"); }, 88, '*', 0, -1,
         With(With(With(With(With(LQuery("800001", 5, 'D', "yq_getkhzzforjy"), 21, "0"), 41, "800001"), 61, "20240301"),
                   81, "20240315"),
              101, ACCOUNT)},
        {"customerdetail", [](CTradeSession& s) { s.QueryCustomerDetail(); }, 88, '*', 0, -1,
         With(LQuery(ACCOUNT, 6, 0, "LQueryCommonClientMX"), 21, ACCOUNT)},
        {"fundpassword", [](CTradeSession& s) { s.ChangeFundPassword("666666", "123456"); }, 88, '*', 0, -1,
         With(With(With(LQuery(ACCOUNT, 20, 0, "change_zjmm"), 21, ACCOUNT), 41, "666666"), 61, "123456")},
        {"settlement", [](CTradeSession& s) { s.QuerySettlementStatement("800001", "20240314"); }, 88, '*', 0, -1,
         With(With(With(With(LQuery("800001", 22, 0, ""), 21, "800001"), 41, MAC1), 61, MAC2), 81, "20240314")},
        {"settleconfirmquery", [](CTradeSession& s) { s.QuerySettleConfirm("800001"); }, 88, '*', 0, -1,
         With(With(With(LQuery("800001", 23, 0, "sp_query_common_settle_confirm"), 21, "800001"), 41, MAC1), 61, MAC2)},
        {"settleconfirm", [](CTradeSession& s) { s.ConfirmSettlement("800001"); }, 88, '*', 0, -1,
         With(With(With(LQuery("800001", 24, 0, "sp_settle_confirm"), 21, "800001"), 41, MAC1), 61, MAC2)},
        {"withdrawable y", [](CTradeSession& s) { s.QueryWithdrawableFunds("800001", "x2", 'y'); }, 88, '*', 0, -1,
         With(With(With(LQuery("800001", 34, 0, "LQueryCommonKtj"), 21, "800001"), 41, "x2"), 61, "y")},
        {"withdrawable z", [](CTradeSession& s) { s.QueryWithdrawableFunds("800001", "", 'q'); }, 88, '*', 0, -1,
         With(With(LQuery("800001", 34, 0, "LQueryCommonKtj"), 21, "800001"), 61, "z")},
        {"positions", [](CTradeSession& s) { s.QueryPositions(); }, 88, '*', 0, -1,
         With(With(With(LQuery("", 38, 0, "LqueryCommonPosition"), 21, "*"), 41, ACCOUNT), 61, ACCOUNT)},
        {"funds", [](CTradeSession& s) { s.QueryFunds(); }, 88, '*', 0, -1,
         With(LQuery("", 55, '*', "LqueryCommonFund"), 21, ACCOUNT)},
        {"reserved 0", [](CTradeSession& s) { s.QueryReservedWithdrawals("t1", "800001", "20240315", '0'); }, 88, '*',
         0, -1,
         With(
             With(With(With(LQuery("800001", 56, '0', "yyzz_kh_query"), 21, "800001"), 41, "20240315"), 61, "20240315"),
             81, "t1")},
        {"reserved 1", [](CTradeSession& s) { s.QueryReservedWithdrawals("t1", "800001", "20240315", '1'); }, 88, '*',
         0, -1,
         With(
             With(With(With(LQuery("800001", 59, '1', "yyzz_kh_query"), 21, "800001"), 41, "20240315"), 61, "20240315"),
             81, "t1")},
        {"reservedbanks", [](CTradeSession& s) { s.QueryReservedBankAccounts("800001"); }, 88, '*', 0, -1,
         With(LQuery("800001", 57, 0, "yyzz_getyhzhforjy"), 21, "800001")},
        {"reserve",
         [](CTradeSession& s) { s.ApplyReservedWithdrawal("800001", 'B', "6222000011112222", "fpw", "500.00"); }, 88,
         '*', 0, -1, With(LQuery("", 58, 0, "yyzz_kh_yycj"), 21, ACCOUNT)},
        {"unreserve", [](CTradeSession& s) { s.CancelReservedWithdrawal("R00001"); }, 88, '*', 0, -1,
         With(LQuery(ACCOUNT, 60, 0, "yyzz_kh_yycj_del"), 21, "R00001")},
        {"caller lquery",
         [](CTradeSession& s)
         {
             TradeLQuery q;
             // The caller sets the code, the first argument and the procedure. The account at 0
             // and the customer at 10 are expected in the body, so SendLQuery fills them in.
             memset(&q, 0, sizeof(q));
             q.m_byCode = 1;
             Gf_SetTradeText(q.m_szArg1, "IF2406");
             Gf_SetTradeText(q.m_szProcedure, "LQueryCommonMaxPos");
             s.SendLQuery(q, "800001");
         },
         88, -1, -1, 0, With(LQuery("800001", 1, 0, "LQueryCommonMaxPos"), 21, "IF2406")},
        {"relogin", [](CTradeSession& s) { s.Relogin(1); }, 50, '*', 0, -1, login},
        {"ping",
         [&](CTradeSession& s)
         {
             ClockScope scope(&clock);
             s.SendPing();
             // The step is in milliseconds: 5000 moves the Unix time by 5, which gives the time
             // expected at 28.
             clock.Advance(5000);
             s.SendPing();
         },
         127, '*', 0, -1, ping},
        {"logout",
         [](CTradeSession& s)
         {
             // Set by hand, so that Logout finds a logged-in session whatever the earlier login
             // cases left behind.
             s.m_bLoggedIn = 1;
             s.Logout(ACCOUNT, 1, 0);
         },
         51, '*', 0, -1, logout},
    };
    RunCases(cases);
}

// The same requests from a customer's own session. The host's client mode 7 changes the bodies:
// the own number fills account and customer fields that the trader's session leaves empty or fills
// otherwise.
TEST_F(TradeRequestBodyTest, CustomerRequests)
{
    m_host.m_nClientMode = 7;
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account"));
    const char* const OWN = "800001";

    std::vector<BYTE> login = Body(TRADE_LOGIN_REQUEST_SIZE);
    PutText(login, 0, "cantrel");
    PutText(login, 10, OWN);
    // The second account field is filled here, unlike in the trader's login, and byte 63 carries
    // mode 7.
    PutText(login, 20, OWN);
    PutText(login, 30, "888888");
    PutText(login, 46, "127.0.0.1");
    login[62] = '*';
    login[63] = 7;
    PutText(login, 65, MAC1);
    PutText(login, 77, MAC2);
    // Shorter than its field, so the last three of the six bytes must be zero.
    PutText(login, 93, "5.1");

    std::vector<BYTE> query = Body(TRADE_QUERY_SIZE);
    PutText(query, 1, OWN);
    // The customer field at 11 holds the own number, so the deals query needs no '#' and is
    // expected to equal the contracts query.
    PutText(query, 11, OWN);
    PutText(query, 21, OWN);
    PutText(query, 31, OWN);
    std::vector<BYTE> star = query;
    star[0] = '*';
    // In this mode the trade code query carries a fixed text at 41, which the caller does not
    // pass.
    std::vector<BYTE> tradeCodes = With(query, 41, "cltmode");
    tradeCodes[0] = '*';

    // Account and customer are both the own number in this mode, so only the code, the kind and
    // the procedure vary.
    auto lq = [&](BYTE byCode, BYTE byKind, const char* pszProcedure)
    { return LQuery(OWN, byCode, byKind, pszProcedure, OWN); };
    // The caller passes "ignored" as the customer, yet the own number is expected at 21: the
    // session puts its own in place. The password and the amount follow as arguments two and
    // three.
    std::vector<BYTE> reserve = With(With(With(lq(58, 'C', "yyzz_kh_yycj"), 21, OWN), 41, "fpw"), 61, "500.00");
    // The bank account fills 40 bytes, over the fifth argument.
    PutText(reserve, 81, "6227000033334444555566667777888899990000");

    std::vector<BYTE> password = Body(TRADE_PASSWORD_CHANGE_SIZE);
    PutText(password, 0, OWN);
    PutText(password, 10, OWN);
    PutText(password, 20, "888888");
    PutText(password, 36, "888888");
    PutText(password, 52, "888888");

    std::vector<BYTE> logout = Body(TRADE_LOGOUT_RECORD_SIZE);
    // The trader passed to Logout goes to 0 and the own number to 10, whereas the trader's logout
    // has its account at 0 and nothing at 10.
    PutText(logout, 0, "T01");
    PutText(logout, 10, OWN);
    logout[20] = 7;

    // Several calls pass 9999 as a foreign customer. Transfers and withdrawable funds are expected
    // to replace it with the own number, while the transfer state and the settlement statement
    // keep it as an argument; the customer field at 10 holds the own number in all four.
    const std::vector<RequestCase> cases = {
        {"login",
         [=](CTradeSession& s)
         {
             CString strRights, strOrderNo;
             s.Login('*', 7, "cantrel", OWN, "888888", strRights, strOrderNo, 0, "5.1");
         },
         50, '*', 0, -1, login},
        {"contracts", [](CTradeSession& s) { s.QueryContracts(); }, 58, '*', -1, -1, star},
        {"deals", [](CTradeSession& s) { s.QueryDeals(); }, 59, '*', -1, -1, star},
        {"orders", [](CTradeSession& s) { s.QueryOrders(); }, 60, '*', 0, -1, star},
        {"quote", [](CTradeSession& s) { s.QueryQuote("m2409"); }, 76, '*', 0, -1,
         With(With(query, 41, "m2409"), 51, "m2409")},
        {"tradecodes", [=](CTradeSession& s) { s.QueryTradeCodes('*', OWN); }, 85, '*', 0, 0, tradeCodes},
        {"password", [=](CTradeSession& s) { s.ChangePassword(OWN, "888888", "888888", 7); }, 54, '*', 0, -1, password},
        {"positions", [](CTradeSession& s) { s.QueryPositions(); }, 88, '*', 0, -1,
         With(With(lq(38, 0, "LqueryCommonPosition"), 21, "*"), 121, OWN)},
        {"funds", [](CTradeSession& s) { s.QueryFunds(); }, 88, '*', 0, -1,
         With(With(With(lq(55, '*', "LqueryCommonFund"), 21, OWN), 41, OWN), 61, OWN)},
        {"transferstate", [](CTradeSession& s) { s.QueryTransferState("YQ1", "9999", "", ""); }, 88, '*', 0, -1,
         With(With(lq(3, 'D', "yq_getkhzzforjy"), 21, "YQ1"), 41, "9999")},
        {"transfers", [](CTradeSession& s) { s.QueryTransfers("1", "9999", "a", "b"); }, 88, '*', 0, -1,
         With(With(With(With(lq(5, 'D', "yq_getkhzzforjy"), 21, "1"), 41, OWN), 61, "a"), 81, "b")},
        {"withdrawable", [](CTradeSession& s) { s.QueryWithdrawableFunds("9999", "", 'y'); }, 88, '*', 0, -1,
         With(With(lq(34, 0, "LQueryCommonKtj"), 21, OWN), 61, "y")},
        {"settlement", [](CTradeSession& s) { s.QuerySettlementStatement("9999", "20240314"); }, 88, '*', 0, -1,
         With(With(With(With(lq(22, 0, ""), 21, "9999"), 41, MAC1), 61, MAC2), 81, "20240314")},
        {"reserve",
         [](CTradeSession& s)
         { s.ApplyReservedWithdrawal("ignored", 'C', "6227000033334444555566667777888899990000", "fpw", "500.00"); },
         88, '*', 0, -1, reserve},
        {"logout", [=](CTradeSession& s) { s.Logout(OWN, 7, 0, "T01"); }, 51, '*', 0, -1, logout},
    };
    RunCases(cases);
}

// Passes texts longer than their fields and expects each to be cut at the field's end, with the
// neighbouring fields intact.
TEST_F(TradeRequestBodyTest, LongTextsAreCutToTheirFields)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    std::vector<BYTE> message = Body(TRADE_MESSAGE_SIZE);
    // The caller passes 0123456789ABC; ten characters fill the field from 4 to 13 and the sender
    // follows at 14 without a terminator between them.
    PutText(message, 4, "0123456789");
    PutText(message, 14, ACCOUNT);
    message[24] = 1;
    message[25] = 1;
    const std::string strSubject(100, 's');
    const std::string strText(300, 't');
    // The subject runs from 34 to 117, which is 84 bytes, so 16 of the 100 characters are dropped
    // and the text begins right behind it.
    PutText(message, 34, strSubject.substr(0, 84).c_str());
    // From 118 the field has 258 bytes up to the end of the 376-byte record, so the last 42 of the
    // 300 characters are lost.
    PutText(message, 118, strText.substr(0, 258).c_str());
    CFixedClockSource clock;
    clock.SetUnixTime(1710466205);
    PutText(message, 26, "09:30:05");

    std::vector<BYTE> files = Body(TRADE_FILE_QUERY_SIZE);
    // Both names are passed with 12 characters and keep 10, so the second begins directly behind
    // the first.
    PutText(files, 0, "ABCDEFGHIJ");
    PutText(files, 10, "KLMNOPQRST");
    // The class has 22 bytes, from 21 to the end of the record at 43, and is called with 30
    // characters.
    PutText(files, 21, std::string(22, 'C').c_str());

    const std::vector<RequestCase> cases = {
        {"message",
         [&](CTradeSession& s)
         {
             ClockScope scope(&clock);
             s.SendTextMessage(strSubject.c_str(), strText.c_str(), "0123456789ABC", 1, 1);
         },
         12, '*', -1, -1, message},
        {"files",
         [](CTradeSession& s) { s.QueryFiles(0, std::string(30, 'C').c_str(), "ABCDEFGHIJKL", "KLMNOPQRSTUV"); }, 82,
         -1, -1, 0, files},
    };
    RunCases(cases);
}
