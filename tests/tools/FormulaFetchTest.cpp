// The server's formula (request 107/1): the reply read within its length,
// and the exchange with the information-server simulator.
#include "FormulaSimLink.h"
#include "FormulaStoreSupport.h"

#include "GuardPage.h"
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"

#include <algorithm>
#include <iterator>

using namespace formulatest;

namespace
{
// A reply of our own: 107, 1, two spare bytes, the total length, two spare
// bytes, then the payload in its order.
struct ReplyFields
{
    // The defaults make a reply that the reader accepts, so a test changes just the field it is
    // about.
    std::string text = "A: C;\r\nB: O", password = "pw", description = "描述", note = "说明";
    std::string params[4] = {"N", "M", "", ""};
    // Four groups of four, with one number per parameter in each: the lower limits 1 2 0 0, the
    // upper limits 100 50 0 0, the values 9 3 0 0 and the steps 1 1 0 0. The last two parameters
    // have empty names and zeros.
    short numbers[16] = {1, 2, 0, 0, 100, 50, 0, 0, 9, 3, 0, 0, 1, 1, 0, 0};
    BYTE option = 1, system = 0;
};

// Builds the reply front to back and puts the length in last, when the size is known. Another
// byKind or bySub gives a reply that is wrong in its first two bytes alone.
std::vector<BYTE> MakeReply(const ReplyFields& f, BYTE byKind = 107, BYTE bySub = 1)
{
    std::vector<BYTE> reply = {byKind, bySub, 0, 0, 0, 0, 0, 0, 0, 0};
    auto text = [&](const std::string& str)
    {
        std::copy(str.begin(), str.end(), std::back_inserter(reply));
        // The reader finds the end of a text by this NUL, so an empty parameter name still takes
        // one byte.
        reply.push_back(0);
    };
    text(f.text);
    text(f.password);
    for (const std::string& param : f.params)
        text(param);
    for (short n : f.numbers)
    {
        // Low byte first: 100 goes out as 64 00.
        reply.push_back(BYTE(n & 0xFF));
        reply.push_back(BYTE((n >> 8) & 0xFF));
    }
    reply.push_back(f.option);
    text(f.description);
    text(f.note);
    reply.push_back(f.system);
    // The length counts the ten header bytes as well as the payload, and it overwrites the zeros
    // held for it at offset 4.
    const DWORD dwLength = DWORD(reply.size());
    memcpy(&reply[4], &dwLength, 4);
    return reply;
}

// Passes the reader the reply's exact size, without the 16 bytes of extra room in the buffer. An
// empty reply comes through here too, as the cut at 0.
int ReadGuarded(const std::vector<BYTE>& reply, CBaseIndexSet& record)
{
    CGuardedBuffer buffer(reply.size() + 16);
    const BYTE* p = buffer.Place(reply.data(), reply.size());
    return CSelfFormulaMgr::ReadFormulaReply(p, reply.size(), record);
}

// Strips the "OK " from a control answer. Any other answer comes back whole, so that a failed
// comparison shows what the simulator said.
std::string Answer(const std::string& strAnswer)
{
    return strAnswer.compare(0, 3, "OK ") == 0 ? strAnswer.substr(3) : strAnswer;
}
}

TEST(FormulaReplyTest, AWholeReplyFillsEveryFieldCutToItsWidth)
{
    ReplyFields fields;
    // Each of these three is longer than its field: 1500 characters for 1023, 300 for 255 and 13
    // for 10. The last byte of a field is kept for the NUL.
    fields.text = std::string(1500, 'T');
    fields.description = std::string(300, 'D');
    fields.params[1] = "LONGPARAMETER";
    CBaseIndexSet record;
    memset(&record, 0, sizeof(record));
    ASSERT_EQ(1, ReadGuarded(MakeReply(fields), record));
    EXPECT_EQ(std::string(1023, 'T'), record.m_szFormula);
    EXPECT_EQ(std::string(255, 'D'), record.m_szDescription);
    EXPECT_STREQ("LONGPARAME", record.m_szParamNames[1]);
    // The password follows the text of 1500 characters in the reply. It comes out right only if
    // the reader moves on by the length of the text sent and not by the 1023 characters it kept.
    EXPECT_STREQ("pw", record.m_szPassword);
    EXPECT_STREQ("说明", record.m_szNote);
    EXPECT_EQ(1, record.m_nLower[0]);
    EXPECT_EQ(100, record.m_nUpper[0]);
    EXPECT_EQ(3, record.m_nValue[1]);
    EXPECT_EQ(1, record.m_nStep[1]);
    EXPECT_EQ(1, record.m_byOption);
    EXPECT_EQ(0, record.m_bySystem);
}

TEST(FormulaReplyTest, MalformedRepliesGiveZero)
{
    ReplyFields fields;
    const std::vector<BYTE> whole = MakeReply(fields);
    std::vector<std::pair<std::string, std::vector<BYTE>>> cases;
    ReplyFields empty;
    empty.text.clear();
    cases.push_back({"empty text", MakeReply(empty)});
    cases.push_back({"107/2", MakeReply(fields, 107, 2)});
    cases.push_back({"106/1", MakeReply(fields, 106, 1)});
    // The ten header bytes still state the length of the whole reply, and the four text bytes
    // added below have no NUL, so a search for the end of the text must stop at the buffer's end.
    std::vector<BYTE> unterminated(whole.begin(), whole.begin() + 10);
    for (char ch : std::string("A: C"))
        unterminated.push_back(BYTE(ch));
    cases.push_back({"no terminator", unterminated});
    // Cuts at 0 to 9 end within the header, the later ones within the payload. From 8 on, the
    // length field is complete and promises more bytes than there are.
    for (size_t nCut = 0; nCut < whole.size(); nCut++)
        cases.push_back(
            {"cut at " + std::to_string(nCut), std::vector<BYTE>(whole.begin(), whole.begin() + ptrdiff_t(nCut))});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        CBaseIndexSet record;
        memset(&record, 0x5A, sizeof(record));
        EXPECT_EQ(0, ReadGuarded(c.second, record));
    }
    // The reply's own length bounds it: a longer buffer changes nothing.
    std::vector<BYTE> shortLength = whole;
    // One byte less than the reply needs leaves the final system byte outside the stated length,
    // although it is there in the buffer.
    const DWORD dwShort = DWORD(whole.size() - 1);
    memcpy(&shortLength[4], &dwShort, 4);
    CBaseIndexSet record;
    EXPECT_EQ(0, ReadGuarded(shortLength, record));
}

class FormulaFetchTest : public FormulaStoreTest, protected FormulaSimLink
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the link and taken down after it.
        FormulaStoreTest::SetUp();
        StartSimLink("C:\\Quovex\\CFG\\formulas\\");
    }
    void TearDown() override
    {
        StopSimLink();
        FormulaStoreTest::TearDown();
    }
};

TEST_F(FormulaFetchTest, AFetchedFormulaFillsTheRecordByteForByte)
{
    CSelfFormulaMgr store;
    CBaseIndexSet record;
    // A byte that the fetch did not write would stay 0x5A and show in the comparison of the whole
    // record below.
    memset(&record, 0x5A, sizeof(record));
    ASSERT_EQ(1, store.FetchServerFormula("qvxprom", 2, &record, NULL)) << m_sim.Log();
    // The request as the server received it.
    EXPECT_EQ("6B010271767870726F6D00", Answer(m_sim.Control("last 107 1")));
    // The record is to bear the name as asked for, in lower case.
    CBaseIndexSet expected = MakeFormula("qvxprom", 2,
                                         "RSV = (C-LLV(L,N))/(HHV(H,N)-LLV(L,N))*100;\r\nK = SMA(RSV,M1,1);\r\n"
                                         "D = SMA(K,M2,1);\r\nBUY: CROSS(K,D) AND K<50;\r\nSELL: CROSS(D,K) AND K>50");
    const char* const pszParams[] = {"N", "M1", "M2"};
    // Each row is value, lower limit, upper limit, step. That is not the order of the reply, where
    // the values come third.
    const int values[3][4] = {{9, 5, 30, 1}, {3, 2, 6, 1}, {3, 2, 6, 1}};
    for (int i = 0; i < 3; i++)
    {
        strcpy(expected.m_szParamNames[i], pszParams[i]);
        expected.m_nValue[i] = INT16(values[i][0]);
        expected.m_nLower[i] = INT16(values[i][1]);
        expected.m_nUpper[i] = INT16(values[i][2]);
        expected.m_nStep[i] = INT16(values[i][3]);
    }
    strcpy(expected.m_szDescription, "服务器版：KD交叉");
    strcpy(expected.m_szNote, "取自信息服务器的系统公式。");
    expected.m_bySystem = 1;
    EXPECT_EQ(0, memcmp(&expected, &record, sizeof(record)));

    // A formula the control command put there, with a text longer than the field.
    const std::string strLong = "X: " + std::string(1100, '1');
    // The text goes as hex because the words of the command are parted by spaces and the text has
    // one itself.
    ASSERT_EQ("OK", m_sim.Control("formula 0 LONG " + outsidetest::Hex(strLong.data(), strLong.size())));
    ASSERT_EQ(1, store.FetchServerFormula("LONG", 0, &record, NULL));
    // The text has 3 + 1100 = 1103 characters, so the last 80 are cut off.
    EXPECT_EQ(strLong.substr(0, 1023), std::string(record.m_szFormula));
    EXPECT_STREQ("LONG", record.m_szName);
    // The same record held kind 2 from the first fetch, so this shows that the kind is written
    // again.
    EXPECT_EQ(0, record.m_byKind);
}

TEST_F(FormulaFetchTest, RefusedExchangesLeaveTheRecordUntouched)
{
    CSelfFormulaMgr store;
    // Apart from the built-in answer for an unknown name, the rules give an empty text, a whole
    // 12-byte reply (0C) with 2 as its second byte, a body that ends after the text "A:C", and a
    // lost exchange.
    struct Case
    {
        const char* pszRule; // nullptr: the built-in answer
        const char* pszName;
    } cases[] = {{nullptr, "NOSUCH"},
                 {"on 107 1 body 00", "MA"},
                 {"on 107 1 reply 6B0200000C00000000004100", "MA"},
                 {"on 107 1 body 413A4300", "MA"},
                 {"on 107 1 lost", "MA"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszRule != nullptr ? c.pszRule : "built-in");
        // A rule would otherwise last into the next case.
        m_sim.Control("clear-rules");
        if (c.pszRule != nullptr)
        {
            ASSERT_EQ("OK", m_sim.Control(c.pszRule).substr(0, 2));
        }
        CBaseIndexSet record;
        memset(&record, 0x5A, sizeof(record));
        const CBaseIndexSet before = record;
        EXPECT_EQ(0, store.FetchServerFormula(c.pszName, 0, &record, NULL));
        // The body that ends after "A:C" has a good text before the part that is lacking, so the
        // record may be filled only once the reply has been read to its end.
        EXPECT_EQ(0, memcmp(&before, &record, sizeof(record)));
    }
    // The server down.
    m_sim.Stop();
    CBaseIndexSet record;
    memset(&record, 0x5A, sizeof(record));
    const CBaseIndexSet before = record;
    EXPECT_EQ(0, store.FetchServerFormula("MA", 0, &record, NULL));
    EXPECT_EQ(0, memcmp(&before, &record, sizeof(record)));
    // Without a request library nothing is sent.
    GpKelvora = nullptr;
    EXPECT_EQ(0, store.FetchServerFormula("MA", 0, &record, NULL));
}

TEST_F(FormulaFetchTest, TheServerChecksTheRequestLength)
{
    // A name followed by one byte too many: the server logs the fault and
    // answers with an empty reply, which the store refuses.
    struct Case
    {
        // A right request has 3 bytes, the name and its NUL: 3 + 2 + 1 = 6 for MA. The first case
        // sends 7 and the second stops before the NUL.
        std::vector<BYTE> request;
        const char* pszLog;
    } cases[] = {{{107, 1, 0, 'M', 'A', 0, 'X'}, "ERROR request 107/1 length 7 for a name of 2"},
                 {{107, 1, 0, 'M', 'A'}, "ERROR request 107/1 without a terminated name"},
                 {{107, 1, 0, 'M', 'A', 0}, "FORMULA kind=0 name=MA found"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszLog);
        char* pRequest = static_cast<char*>(NetMemAlloc(static_cast<unsigned long>(c.request.size()), 1));
        ASSERT_NE(nullptr, pRequest);
        memcpy(pRequest, c.request.data(), c.request.size());
        char* pReply = nullptr;
        unsigned long nReplyLength = 0;
        const int nResult = m_requests.SendReq(NULL, pRequest, static_cast<unsigned long>(c.request.size()), pReply,
                                               nReplyLength, 20, 1);
        NetMemFree(pRequest);
        // The exchange itself succeeds in all three cases. A refusal shows in the log and in the
        // reply's content, not in this result.
        ASSERT_EQ(KELVORA_OK, nResult);
        EXPECT_NE(std::string::npos, m_sim.Log().find(c.pszLog)) << m_sim.Log();
        CBaseIndexSet record;
        memset(&record, 0, sizeof(record));
        // Of the three log texts just the last has "found" in it, so the expected result is taken
        // from there.
        EXPECT_EQ(strstr(c.pszLog, "found") != nullptr ? 1 : 0,
                  CSelfFormulaMgr::ReadFormulaReply(pReply, nReplyLength, record));
    }
}
