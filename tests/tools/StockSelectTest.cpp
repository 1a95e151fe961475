// The stock-selection requester: the request bytes as the information
// simulator receives them, the reply checks, and the simulator's selection and
// test as the requester hands them on.
#include "StockSelectRequester.h"

#include "AlarmIds.h"
#include "GuardPage.h"
#include "LanguageScope.h"
#include "ModalAnswerer.h"
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"
#include "SimRequests.h"
#include "Time.h"

#include "SelectionSimSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// Bytes written by hand from the request tables.
struct Bytes
{
    // Bytes are appended in wire order, and each appender returns the object so that a request
    // reads as one chain. Numbers go out low byte first: U16(0x1234) appends 34 12.
    std::vector<BYTE> v;
    Bytes& U8(BYTE b)
    {
        v.push_back(b);
        return *this;
    }
    Bytes& U16(WORD w) { return U8(BYTE(w)).U8(BYTE(w >> 8)); }
    Bytes& U32(DWORD d) { return U16(WORD(d)).U16(WORD(d >> 16)); }
    Bytes& F32(float f)
    {
        // The bit pattern is copied rather than the value converted, so 10.5f (0x41280000) goes
        // out as 00 00 28 41.
        DWORD d;
        memcpy(&d, &f, 4);
        return U32(d);
    }
    Bytes& Text(const char* psz)
    {
        // The terminating zero is part of the wire form, so an empty text is one zero byte.
        v.insert(v.end(), psz, psz + strlen(psz));
        return U8(0);
    }
    std::string Hex() const { return outsidetest::Hex(v.data(), v.size()); }
};

// The caller owns the result; tests normally pass it to Add, which leaves the deletion to
// TearDown. Parameter i gets the limits i + 1 and 10 * (i + 1), and i + 5 where no value is given,
// so two names get the lower limits 1, 2 and the upper limits 10, 20.
CBaseIndexSet* NewFormula(const char* pszText, std::vector<const char*> names = {}, std::vector<short> values = {},
                          BYTE byKind = FORMULA_KIND_SELECTION)
{
    CBaseIndexSet* p = new CBaseIndexSet;
    // Unused parameter names must stay empty, because the first empty name ends the list in the
    // request. Clearing the object whole also requires CBaseIndexSet to stay plain data.
    memset(p, 0, sizeof(*p));
    p->m_byKind = byKind;
    // At most the field size is copied, so a text that fills the field has no zero behind it;
    // shorter ones end at the cleared bytes.
    memcpy(p->m_szFormula, pszText, strnlen(pszText, FORMULA_TEXT_SIZE));
    for (size_t i = 0; i < names.size(); i++)
    {
        memcpy(p->m_szParamNames[i], names[i], strnlen(names[i], FORMULA_NAME_SIZE));
        p->m_nLower[i] = short(i + 1);
        p->m_nUpper[i] = short(10 * (i + 1));
        p->m_nValue[i] = i < values.size() ? values[i] : short(i + 5);
    }
    return p;
}

struct Handed
{
    int nKind;
    CWnd* pWnd;
};
// The result hook is a plain function pointer with no room for a context, so the calls are
// gathered in a global that SetUp empties before each test.
std::vector<Handed> g_handed;
void RecordResult(int nKind, CWnd* pWnd)
{
    g_handed.push_back({nKind, pWnd});
}

class StockSelectSimTest : public ::testing::Test
{
protected:
    // One simulator serves all tests of this class, so what a test sets by control can outlast it.
    // That is why the tests that set prices, fields or company data each look up stock codes of
    // their own.
    static selecttest::SimSuite s_suite;

    // The fixed clock stands at 2026-03-10 12:00 in Beijing, nine and a half days after DAY0, so
    // the longest history used here, nine days, lies wholly before it.
    static void SetUpTestSuite() { s_suite.Start("selector", "--rate 0 --now 1773115200"); }
    static void TearDownTestSuite() { s_suite.Stop(); }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a
        // simulator that did not start.
        ASSERT_NE(s_suite.pSim, nullptr);
        GpKelvora = s_suite.pRequests;
        g_handed.clear();
        g_pfnStockSelectResult = RecordResult;
        m_requester.m_nTimeout = 10;
        AfxSetModalAnswerer(&m_recorder);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it, so the global hooks must let
        // go of it and of RecordResult first.
        AfxSetModalAnswerer(NULL);
        g_pfnStockSelectResult = NULL;
        DeleteFormulas();
        // Rows are freed through m_rows and not m_rowArray, because tests empty m_rowArray between
        // requests and would otherwise lose the pointers.
        for (StockQuoteCondition* p : m_rows)
            delete p;
    }
    void DeleteFormulas()
    {
        // CPtrArray holds bare void pointers and deletes nothing itself; the cast gives delete the
        // real type. A NULL entry does no harm.
        for (int i = 0; i < m_formulas.GetSize(); i++)
            delete static_cast<CBaseIndexSet*>(m_formulas.GetAt(i));
        m_formulas.RemoveAll();
    }

    std::string Control(const std::string& str) { return s_suite.pSim->Control(str); }
    // Replies start with "OK " and substr(3) drops that prefix. It throws if the reply is shorter
    // than three characters, which fails the test.
    long Count(int nSub) { return atol(Control("count 106 " + std::to_string(nSub)).substr(3).c_str()); }
    // Gives the bytes of the last request with this sub number as hex text, in the form that
    // Bytes::Hex produces, so the two compare as strings.
    std::string Last(int nSub) { return Control("last 106 " + std::to_string(nSub)).substr(3); }
    // An answer without a number becomes 0, which is why callers assert that every id is nonzero
    // before using it.
    WORD Find(const char* pszCode) { return WORD(atoi(Control(std::string("find ") + pszCode).substr(3).c_str())); }

    // Takes ownership: the formula is sent with each later Select until the array is emptied, and
    // is deleted by DeleteFormulas.
    CBaseIndexSet* Add(CBaseIndexSet* p)
    {
        m_formulas.Add(p);
        return p;
    }
    // Each row has three comparator and value slots. A slot left at QUOTE_COMPARATOR_NONE is
    // unused, but its value still goes out.
    StockQuoteCondition* Row(const char* pszExpression, BYTE c1, float v1, BYTE c2 = QUOTE_COMPARATOR_NONE,
                             float v2 = 0, BYTE c3 = QUOTE_COMPARATOR_NONE, float v3 = 0)
    {
        StockQuoteCondition* p = new StockQuoteCondition;
        p->m_strExpression = pszExpression;
        p->m_byComparator[0] = c1;
        p->m_byComparator[1] = c2;
        p->m_byComparator[2] = c3;
        p->m_fValue[0] = v1;
        p->m_fValue[1] = v2;
        p->m_fValue[2] = v3;
        m_rows.push_back(p);
        m_rowArray.Add(p);
        return p;
    }
    // A set ignores the order of the reply. A missing result also comes out as an empty set, so
    // tests that must tell "nothing selected" from "no valid reply" check GetSelectResult() for
    // NULL as well.
    std::set<WORD> Selected()
    {
        CWordArray* p = m_requester.GetSelectResult();
        std::set<WORD> ids;
        if (p != NULL)
        {
            for (int i = 0; i < p->GetSize(); i++)
                ids.insert(p->GetAt(i));
        }
        return ids;
    }
    // Empty row and formula arrays are passed as NULL, so a test changes the request just by
    // filling or emptying the members. The tests read the result straight after this call, so the
    // send has to be complete, reply included, when it returns.
    void Select(CWordArray& goods, LPCTSTR lpszQuery, BYTE byFlags, IndicatorCondition* pIndicator = NULL,
                LPCTSTR lpszLine = NULL, const CTime* pStart = NULL, const CTime* pEnd = NULL)
    {
        m_requester.SendSelectRequest(&goods, lpszQuery, m_rowArray.GetSize() ? &m_rowArray : NULL,
                                      m_formulas.GetSize() ? &m_formulas : NULL, pIndicator, lpszLine, byFlags, pStart,
                                      pEnd, &m_window);
    }

    CStockSelectRequester m_requester;
    CModalRecorder m_recorder;
    CPtrArray m_formulas;
    CPtrArray m_rowArray;
    std::vector<StockQuoteCondition*> m_rows;
    // Never created as a real window; only its address matters, to show that the result hook gets
    // back the window given with the request.
    CWnd m_window;
};
selecttest::SimSuite StockSelectSimTest::s_suite;

// ---- Request bytes ----------------------------------------------------------------------------

TEST_F(StockSelectSimTest, FormulaWithFourNamesGoesOutWithFourNamesAndThreeRunsOfFour)
{
    CBaseIndexSet* p = Add(NewFormula("C>O", {"A", "B", "C", "D"}, {5, 6, 7, 8}));
    CWordArray goods;
    goods.Add(1);
    goods.Add(2);
    Select(goods, NULL, 0);
    Bytes expected;
    expected.U8(106).U8(1).U16(2).U16(1).U16(2).U8(0).U16(0).U16(1);
    // With all four parameter slots in use, no empty name closes the list; four is the maximum, so
    // the end is known. Shorter lists do end with a zero byte, as the next test shows.
    expected.Text("C>O").Text("A").Text("B").Text("C").Text("D");
    // The numbers are grouped by kind and not by parameter: all lower limits, then all upper
    // limits, then all values.
    expected.U16(1).U16(2).U16(3).U16(4).U16(10).U16(20).U16(30).U16(40).U16(5).U16(6).U16(7).U16(8);
    // No indicator, the flags, and no date range, each as one byte.
    expected.U8(0).U8(0).U8(0);
    EXPECT_EQ(Last(1), expected.Hex());
    (void)p;
    ASSERT_EQ(g_handed.size(), 1u);
    EXPECT_EQ(g_handed[0].nKind, STOCK_SELECT_RESULT_SELECT);
    EXPECT_EQ(g_handed[0].pWnd, &m_window);
}

TEST_F(StockSelectSimTest, FormulaWithoutParametersIsItsTextAndOneEmptyName)
{
    Add(NewFormula("C>REF(C,1)"));
    Add(NewFormula("V>0", {"N", "M"}, {3, -2}));
    CWordArray goods;
    goods.Add(9);
    Select(goods, NULL, 2);
    Bytes expected;
    expected.U8(106).U8(1).U16(1).U16(9).U8(0).U16(0).U16(2);
    // With no names there are no number runs either, so the second formula starts right after the
    // empty name.
    expected.Text("C>REF(C,1)").U8(0);
    // Two names give three runs of two, and the value -2 travels as the word 0xFFFE.
    expected.Text("V>0").Text("N").Text("M").U8(0).U16(1).U16(2).U16(10).U16(20).U16(3).U16(WORD(-2));
    expected.U8(0).U8(2).U8(0);
    EXPECT_EQ(Last(1), expected.Hex());
}

TEST_F(StockSelectSimTest, EmptySelectSendsGoodsAndEmptyParts)
{
    CWordArray goods;
    goods.Add(7);
    goods.Add(0x1234);
    Select(goods, NULL, 3);
    Bytes expected;
    // Absent parts keep their place: a zero byte for the query, zero counts for rows and formulas,
    // and zero bytes for the indicator and the range around the flags value 3.
    expected.U8(106).U8(1).U16(2).U16(7).U16(0x1234).U8(0).U16(0).U16(0).U8(0).U8(3).U8(0);
    EXPECT_EQ(Last(1), expected.Hex());
}

TEST_F(StockSelectSimTest, QuoteRowsIndicatorAndDateRange)
{
    Row("最新价", 1, 10.5f, 3, 20.25f);
    // The middle slot is unused while the third is filled, which shows that slots keep their
    // position and are not closed up.
    Row("涨跌％*2", 5, 3.0f, QUOTE_COMPARATOR_NONE, 0, 0, -1.5f);
    IndicatorCondition indicator;
    memset(&indicator, 0, sizeof(indicator));
    CBaseIndexSet* p = NewFormula("X: C;Y: C*2", {"N"}, {4}, FORMULA_KIND_INDICATOR);
    // The condition holds its formula by value, so the heap copy can be deleted at once.
    indicator.m_Formula = *p;
    delete p;
    indicator.m_byComparator = 3;
    indicator.m_nValue1 = -7;
    indicator.m_nValue2 = 100000;
    const CTime start = CTime::FromTime32(1700000000), end = CTime::FromTime32(1700086400);
    CWordArray goods;
    goods.Add(3);
    Select(goods, "SELECT 1", 1, &indicator, "Y", &start, &end);

    Bytes rows;
    // After the text a row takes 16 bytes: three comparators, a zero byte, and three floats. An
    // unused comparator travels as 255.
    rows.Text("最新价").U8(1).U8(3).U8(255).U8(0).F32(10.5f).F32(20.25f).F32(0);
    rows.Text("涨跌％*2").U8(5).U8(255).U8(0).U8(0).F32(3.0f).F32(0).F32(-1.5f);
    Bytes entry;
    entry.Text("X: C;Y: C*2").Text("N").U8(0).U16(1).U16(10).U16(4);
    Bytes named;
    named.U8(106).U8(1).U16(1).U16(3).Text("SELECT 1").U16(2);
    named.v.insert(named.v.end(), rows.v.begin(), rows.v.end());
    named.U16(0).U8(1);
    named.v.insert(named.v.end(), entry.v.begin(), entry.v.end());
    // The limits are 32-bit, with -7 sent as F9 FF FF FF. The two times follow the flags byte
    // directly, with no marker ahead of them; only a missing range is shown by a lone zero byte.
    named.U8(3).U32(DWORD(-7)).U32(100000).Text("Y").U8(1).U32(1700000000).U32(1700086400);
    EXPECT_EQ(Last(1), named.Hex());

    // Without a line name: a lone zero byte in its place.
    m_rowArray.RemoveAll();
    // With m_rowArray empty, Select passes NULL for the rows and the row count becomes zero.
    Select(goods, NULL, 0, &indicator, NULL);
    Bytes bare;
    bare.U8(106).U8(1).U16(1).U16(3).U8(0).U16(0).U16(0).U8(1);
    bare.v.insert(bare.v.end(), entry.v.begin(), entry.v.end());
    bare.U8(3).U32(DWORD(-7)).U32(100000).U8(0).U8(0).U8(0);
    EXPECT_EQ(Last(1), bare.Hex());
}

TEST_F(StockSelectSimTest, TestRequestBytes)
{
    Add(NewFormula("C>O", {"N"}, {12}));
    CWordArray goods;
    goods.Add(5);
    const CTime start = CTime::FromTime32(1690000000), end = CTime::FromTime32(1695000000);
    m_requester.SendTestRequest(&goods, &m_formulas, 10, 2.5f, 2, &start, &end, &m_window);
    Bytes expected;
    expected.U8(106).U8(2).U16(1).U16(5).U16(1).Text("C>O").Text("N").U8(0).U16(1).U16(10).U16(12);
    // This tail is 15 bytes: the number of days, the percentage as a float, one byte, and the two
    // times. With the 6 bytes of head and counts it makes the 21 fixed bytes used in the length
    // test below.
    expected.U16(10).F32(2.5f).U8(2).U32(1690000000).U32(1695000000);
    EXPECT_EQ(Last(2), expected.Hex());
    ASSERT_EQ(g_handed.size(), 1u);
    EXPECT_EQ(g_handed[0].nKind, STOCK_SELECT_RESULT_TEST);
}

TEST_F(StockSelectSimTest, DoubleQuoteInConditionFormulaShows304AndSendsNothing)
{
    testsupport::LanguageScope language;
    CString strExpected;
    ASSERT_TRUE(strExpected.LoadString(IDS_ALARM_FORMULA_QUOTE));
    // The first pass puts the quote in the condition formula and the second in the indicator
    // formula, with the other one free of quotes, so each check is proved on its own.
    for (int nWhere = 0; nWhere < 2; nWhere++)
    {
        m_recorder.m_boxes.clear();
        g_handed.clear();
        const long nBefore = Count(1);
        CWordArray goods;
        goods.Add(1);
        IndicatorCondition indicator;
        memset(&indicator, 0, sizeof(indicator));
        strcpy(indicator.m_Formula.m_szFormula, nWhere == 1 ? "X: C; Y: \"A\"" : "X: C");
        Add(NewFormula(nWhere == 0 ? "C>\"1\"" : "C>1"));
        Select(goods, NULL, 0, &indicator, NULL);
        EXPECT_EQ(Count(1), nBefore) << nWhere;
        ASSERT_EQ(m_recorder.m_boxes.size(), 1u) << nWhere;
        EXPECT_STREQ((LPCTSTR)m_recorder.m_boxes[0].m_strText, (LPCTSTR)strExpected);
        EXPECT_TRUE(g_handed.empty());
        // A request refused for its text leaves an empty result and does not call the hook. A
        // missing formula, in the next test, leaves NULL and does call it.
        ASSERT_NE(m_requester.GetSelectResult(), nullptr);
        EXPECT_EQ(m_requester.GetSelectResult()->GetSize(), 0);
        // Without this the quoted formula of the first pass would still be in the array and would
        // cause the box in the second.
        DeleteFormulas();
    }
}

TEST_F(StockSelectSimTest, MissingFormulaSendsNothingAndFails)
{
    const long nBefore = Count(1);
    // The array has one entry, so Select passes it on and the requester has to notice the NULL
    // inside it.
    m_formulas.Add(NULL);
    CWordArray goods;
    goods.Add(1);
    Select(goods, NULL, 0);
    EXPECT_EQ(Count(1), nBefore);
    EXPECT_EQ(m_requester.GetSelectResult(), nullptr);
    ASSERT_EQ(g_handed.size(), 1u);
    EXPECT_EQ(g_handed[0].nKind, STOCK_SELECT_RESULT_SELECT);
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    m_formulas.RemoveAll();
}

TEST(StockSelectBuild, WrittenLengthStaysWithinTheBound)
{
    // Every text at its largest: fields without their zero, long query and rows.
    CBaseIndexSet full;
    // With every byte set, no text or name has a zero within its field and all four parameters
    // count as used, which gives the longest entry a formula can produce.
    memset(&full, 'x', sizeof(full));
    IndicatorCondition indicator;
    memset(&indicator, 'y', sizeof(indicator));
    CPtrArray formulas;
    for (int i = 0; i < 3; i++)
        formulas.Add(&full);
    StockQuoteCondition row;
    row.m_strExpression = CString('z', 500);
    CPtrArray rows;
    rows.Add(&row);
    rows.Add(&row);
    CWordArray goods;
    // The ids are all zero; only their 10000 bytes matter here.
    goods.SetSize(5000);
    const CString strQuery('q', 3000), strLine('l', 40);
    const CTime start(1700000000), end(1700086400);
    // Bit 0 of nCase switches on the query, rows, indicator, line name and range together, bit 1
    // the three formulas, so the four passes cover each group alone, both and neither.
    for (int nCase = 0; nCase < 4; nCase++)
    {
        unsigned long nLength = 0, nBound = 0;
        int nResult = 0;
        const bool bAll = (nCase & 1) != 0;
        char* p = CStockSelectRequester::BuildSelectRequest(
            &goods, bAll ? (LPCTSTR)strQuery : NULL, bAll ? &rows : NULL, (nCase & 2) ? &formulas : NULL,
            bAll ? &indicator : NULL, bAll ? (LPCTSTR)strLine : NULL, 3, bAll ? &start : NULL, bAll ? &end : NULL,
            nLength, nBound, nResult);
        ASSERT_NE(p, nullptr) << nCase;
        EXPECT_EQ(nResult, 1);
        EXPECT_LE(nLength, nBound) << nCase;
        // The builder hands over the buffer, and it goes back through NetMemFree, not delete.
        NetMemFree(p);
    }
    // A test without formulas: the head, the goods and the fixed tail fit.
    for (int nFormulas = 0; nFormulas < 2; nFormulas++)
    {
        unsigned long nLength = 0, nBound = 0;
        int nResult = 0;
        CPtrArray one;
        if (nFormulas)
            one.Add(&full);
        char* p =
            CStockSelectRequester::BuildTestRequest(&goods, &one, 5, 1.0f, 0, &start, &end, nLength, nBound, nResult);
        ASSERT_NE(p, nullptr);
        EXPECT_LE(nLength, nBound) << nFormulas;
        // A full formula adds 1025 bytes of text with its zero, four names of 12 bytes with
        // theirs, and 24 bytes for three runs of four words: 1097 in all, so 11118 with the 10021
        // of the rest.
        EXPECT_EQ(nLength, 2u * 5000 + 21 + (nFormulas ? 1025 + 4 * 12 + 24 : 0));
        NetMemFree(p);
    }
}

// ---- Replies ----------------------------------------------------------------------------------

std::vector<BYTE> Reply(BYTE byKind, BYTE bySub, WORD wCount, size_t nItemBytes)
{
    // The head is 12 bytes: the class and sub number first, the item count low byte first at
    // offset 10, and the items from offset 12.
    std::vector<BYTE> reply(12 + nItemBytes, 0);
    reply[0] = byKind;
    reply[1] = bySub;
    reply[10] = BYTE(wCount);
    reply[11] = BYTE(wCount >> 8);
    // The bytes differ from one another, so reading from a wrong offset shows up; the first id is
    // 01 08, that is 0x0801.
    for (size_t i = 0; i < nItemBytes; i++)
        reply[12 + i] = BYTE(i * 7 + 1);
    return reply;
}

TEST(StockSelectReply, TableOfRepliesUnderGuardPage)
{
    struct Case
    {
        const char* pszName;
        int nSub; // which reader
        std::vector<BYTE> reply;
        // The cut shortens the reply but leaves its count alone. "test count past end" keeps 25 of
        // 36 bytes: one whole item and a single byte of the second.
        size_t nCut; // bytes taken off the end
        bool bAccepted;
        int nCount;
    } cases[] = {
        {"select three", 1, Reply(106, 1, 3, 6), 0, true, 3},
        {"select empty", 1, Reply(106, 1, 0, 0), 0, true, 0},
        {"select wrong class", 1, Reply(105, 1, 0, 0), 0, false, 0},
        {"select wrong sub", 1, Reply(106, 2, 0, 0), 0, false, 0},
        {"select below 12", 1, Reply(106, 1, 0, 0), 1, false, 0},
        {"select count past end", 1, Reply(106, 1, 3, 6), 1, false, 0},
        {"test two", 2, Reply(106, 2, 2, 24), 0, true, 2},
        {"test empty", 2, Reply(106, 2, 0, 0), 0, true, 0},
        {"test wrong sub", 2, Reply(106, 1, 0, 0), 0, false, 0},
        {"test count past end", 2, Reply(106, 2, 2, 24), 11, false, 0},
        {"test only head", 2, Reply(106, 2, 0, 0), 10, false, 0},
    };
    CGuardedBuffer guard(4096);
    ASSERT_TRUE(guard.IsValid());
    for (const Case& c : cases)
    {
        // A fresh requester per case, so that no result of an earlier accepted reply can pass for
        // this one's.
        CStockSelectRequester requester;
        const size_t n = c.reply.size() - c.nCut;
        // The copy ends right at the guard page, so reading even one byte past the given length
        // faults instead of going unnoticed.
        const char* p = reinterpret_cast<const char*>(guard.Place(c.reply.data(), n));
        if (c.nSub == 1)
        {
            EXPECT_EQ(requester.TakeSelectReply(p, n) != FALSE, c.bAccepted) << c.pszName;
            if (c.bAccepted)
            {
                CWordArray* pIds = requester.GetSelectResult();
                ASSERT_NE(pIds, nullptr);
                ASSERT_EQ(pIds->GetSize(), c.nCount) << c.pszName;
                for (int i = 0; i < c.nCount; i++)
                    EXPECT_EQ(pIds->GetAt(i), WORD(c.reply[12 + 2 * i] | (c.reply[13 + 2 * i] << 8)));
            }
        }
        else
        {
            EXPECT_EQ(requester.TakeTestReply(p, n) != FALSE, c.bAccepted) << c.pszName;
            // 99 is no expected count, so it shows that GetTestResult writes the count itself, and
            // writes 0 after a refused reply.
            WORD wCount = 99;
            StockTestItem* pItems = requester.GetTestResult(wCount);
            EXPECT_EQ(wCount, c.bAccepted ? c.nCount : 0) << c.pszName;
            if (c.bAccepted && c.nCount > 0)
            {
                // StockTestItem has the 12-byte layout of the wire, so the items can be compared
                // as raw bytes.
                EXPECT_EQ(memcmp(pItems, c.reply.data() + 12, 12 * c.nCount), 0);
            }
        }
    }
    // Every length of every cut of a good reply, the bytes ending at the guard.
    for (int nSub = 1; nSub <= 2; nSub++)
    {
        const std::vector<BYTE> reply = Reply(106, BYTE(nSub), 4, nSub == 1 ? 8 : 48);
        // The full lengths are 12 + 8 = 20 and 12 + 48 = 60 bytes; every shorter one must be
        // refused, down to zero bytes.
        for (size_t n = 0; n <= reply.size(); n++)
        {
            CStockSelectRequester requester;
            const char* p = reinterpret_cast<const char*>(guard.Place(reply.data(), n));
            const BOOL bTaken = nSub == 1 ? requester.TakeSelectReply(p, n) : requester.TakeTestReply(p, n);
            EXPECT_EQ(bTaken != FALSE, n == reply.size()) << nSub << " " << n;
        }
    }
}

TEST(StockSelectReply, RandomRepliesAreTakenExactlyWhenTheyHoldTheirItems)
{
    CGuardedBuffer guard(256);
    ASSERT_TRUE(guard.IsValid());
    // A fixed seed gives the same replies in every run, so the k printed on failure leads back to
    // the same bytes.
    unsigned int nSeed = 75;
    // The low bits of such a generator repeat after short cycles, so only the bits from 16 up are
    // used.
    auto next = [&nSeed]() { return (nSeed = nSeed * 1103515245u + 12345u) >> 16; };
    for (int k = 0; k < 4000; k++)
    {
        std::vector<BYTE> bytes(next() % 60);
        for (BYTE& b : bytes)
            b = BYTE(next());
        // Random bytes would rarely form a valid head and nearly every reply would fail there;
        // half of them get one so that the count check is reached too.
        if (bytes.size() > 1 && next() % 2)
        {
            bytes[0] = 106;
            bytes[1] = BYTE(1 + next() % 2);
        }
        // Clearing the high byte keeps the count at 255 or less. Otherwise almost every count
        // would be far too large for replies of at most 59 bytes.
        if (bytes.size() > 11)
            bytes[11] = 0;
        // The reader is chosen independently of the sub number in the bytes, so mismatched pairs
        // come up as well.
        const int nSub = 1 + int(next() % 2);
        const size_t nCount = bytes.size() >= 12 ? size_t(bytes[10]) : 0;
        // Extra bytes after the last item are allowed: the length must be at least what the count
        // needs, not equal to it.
        const bool bExpected = bytes.size() >= 12 && bytes[0] == 106 && bytes[1] == nSub &&
                               bytes.size() >= 12 + nCount * (nSub == 1 ? 2 : 12);
        const char* p = reinterpret_cast<const char*>(guard.Place(bytes.data(), bytes.size()));
        CStockSelectRequester requester;
        const BOOL bTaken =
            nSub == 1 ? requester.TakeSelectReply(p, bytes.size()) : requester.TakeTestReply(p, bytes.size());
        ASSERT_EQ(bTaken != FALSE, bExpected) << k;
    }
}

TEST_F(StockSelectSimTest, RejectedTestGivesNoItemsUntilTheNextAcceptedTest)
{
    Add(NewFormula("C>0"));
    CWordArray goods;
    goods.Add(1);
    const CTime start(1700000000), end(1700086400);
    StockTestItem items[2];
    items[0].m_wGoodsId = 4;
    items[0].m_fRate = 50;
    items[1].m_wGoodsId = 8;
    items[1].m_fRate = 25;
    Bytes good;
    // The scripted body starts with the count, which sits at offset 10 of the whole reply, and
    // goes on with the two 12-byte items.
    good.U16(2);
    good.v.insert(good.v.end(), reinterpret_cast<BYTE*>(items), reinterpret_cast<BYTE*>(items) + 24);
    ASSERT_EQ(Control("on 106 2 times=1 body " + good.Hex()).substr(0, 2), "OK");
    m_requester.SendTestRequest(&goods, &m_formulas, 3, 1, 0, &start, &end, &m_window);
    WORD wCount = 0;
    StockTestItem* p = m_requester.GetTestResult(wCount);
    ASSERT_EQ(wCount, 2);
    EXPECT_EQ(p[1].m_wGoodsId, 8);

    // A complete 12-byte reply whose head is 106/1, a selection answer to a test request. It must
    // be refused, and the two items from before must be gone.
    ASSERT_EQ(Control("on 106 2 times=1 reply 6A0100000C00000000000000").substr(0, 2), "OK");
    m_requester.SendTestRequest(&goods, &m_formulas, 3, 1, 0, &start, &end, &m_window);
    EXPECT_EQ(m_requester.GetTestResult(wCount), nullptr);
    EXPECT_EQ(wCount, 0);

    ASSERT_EQ(Control("on 106 2 times=1 drop").substr(0, 2), "OK");
    // No reply will come, so the wait is cut short.
    m_requester.m_nTimeout = 1;
    m_requester.SendTestRequest(&goods, &m_formulas, 3, 1, 0, &start, &end, &m_window);
    EXPECT_EQ(m_requester.GetTestResult(wCount), nullptr);
    // The hook runs once per send, also when the reply was refused or never came.
    EXPECT_EQ(g_handed.size(), 3u);
}

// ---- The simulator's selection ------------------------------------------------------------------

// 2026-03-01 00:00 in Beijing.
const INT32 DAY0 = 1772294400;

TEST_F(StockSelectSimTest, BiasFormulaSelectsTheGoodsItsHistoryGives)
{
    const WORD a = Find("600000"), b = Find("600003"), c = Find("600006"), d = Find("600009");
    ASSERT_TRUE(a && b && c && d);
    // Eight flat closes for days 0 to 7; the ninth value appended below is the newest day.
    const std::string strTen = "10,10,10,10,10,10,10,10";
    // BIAS(6) of the newest close: a -8.5, b 0, c -1.7, d -4.2 (below -3: a and d).
    ASSERT_EQ(Control("select-days " + std::to_string(a) + " " + std::to_string(DAY0) + " " + strTen + ",9"), "OK 9");
    ASSERT_EQ(Control("select-days " + std::to_string(b) + " " + std::to_string(DAY0) + " " + strTen + ",10"), "OK 9");
    ASSERT_EQ(Control("select-days " + std::to_string(c) + " " + std::to_string(DAY0) + " " + strTen + ",9.8"), "OK 9");
    // d is low on day 7 only and back at 10 on day 8.
    ASSERT_EQ(Control("select-days " + std::to_string(d) + " " + std::to_string(DAY0) + " 10,10,10,10,10,10,10,9.5,10"),
              "OK 9");
    // N = 6 and M = 3. For a the average is (5 * 10 + 9) / 6 = 9.83, and 9 lies 8.5 % under it. On
    // day 8 d is back above its average of 9.92, so without a range it does not count.
    Add(NewFormula("(C-MA(C,N))/MA(C,N)*100<-M", {"N", "M"}, {6, 3}));
    CWordArray goods;
    for (WORD id : {a, b, c, d})
        goods.Add(id);
    Select(goods, NULL, 0);
    EXPECT_EQ(Selected(), (std::set<WORD>{a}));
    // Over a range that holds day 7, d's low day counts too.
    const CTime start(DAY0 + 6 * 86400), end(DAY0 + 8 * 86400);
    Select(goods, NULL, 0, NULL, NULL, &start, &end);
    EXPECT_EQ(Selected(), (std::set<WORD>{a, d}));
    // With a second formula that only b's flat close meets: any (bit 1 clear) or all.
    Add(NewFormula("C>9.99 AND C<10.01"));
    // The newest close of d is 10 and meets the second formula as well, so it joins a and b. No
    // stock meets both, which leaves the next request, with flag 2, empty.
    Select(goods, NULL, 0);
    EXPECT_EQ(Selected(), (std::set<WORD>{a, b, d}));
    Select(goods, NULL, 2);
    EXPECT_TRUE(Selected().empty());
    ASSERT_NE(m_requester.GetSelectResult(), nullptr);
}

TEST_F(StockSelectSimTest, BackgroundQuerySelectsTheRowsSetByControl)
{
    const WORD a = Find("600012"), b = Find("600015"), c = Find("600018");
    ASSERT_TRUE(a && b && c);
    ASSERT_EQ(Control("company-set 600012 StockBasis IssuingPrice 777.77"), "OK");
    ASSERT_EQ(Control("company-set 600018 StockBasis IssuingPrice 777.77"), "OK");
    ASSERT_EQ(Control("company-set 600015 StockBasis Business 特殊行业"), "OK");
    ASSERT_EQ(Control("company-set 600015 StockBasis ListedDate 2001-02-03"), "OK");
    ASSERT_EQ(Control("company-set 600015 StockBasis NoSuchColumn 1").substr(0, 3), "ERR");
    CWordArray goods;
    for (WORD id : {a, b, c})
        goods.Add(id);
    Select(goods, "SELECT DISTINCT StockBasis.StockCode FROM StockBasis WHERE (StockBasis.IssuingPrice=777.77)", 0);
    EXPECT_EQ(Selected(), (std::set<WORD>{a, c}));
    // The query uses Access-style syntax, with * as the wildcard and dates between # signs, and
    // the simulator must understand it. Both date limits are the listing day itself, so they have
    // to be inclusive.
    Select(goods,
           "SELECT DISTINCT StockBasis.StockCode FROM StockBasis WHERE ((StockBasis.Business LIKE '*特殊*') AND "
           "StockBasis.ListedDate>=#2001/02/03# AND StockBasis.ListedDate<=#2001/02/03#)",
           0);
    EXPECT_EQ(Selected(), (std::set<WORD>{b}));
    // A bad query and statements that are not one SELECT select nothing and say why.
    struct Bad
    {
        const char* pszQuery;
        const char* pszLog;
    } bad[] = {
        {"SELECT DISTINCT FROM WHERE", "SELECT QUERY failed"},
        {"DELETE FROM StockBasis", "SELECT QUERY refused"},
        {"SELECT StockCode FROM StockBasis; DELETE FROM StockBasis", "SELECT QUERY refused"},
    };
    for (const Bad& q : bad)
    {
        Select(goods, q.pszQuery, 0);
        // Checked apart from Selected(), which would also report an empty set if the reply had
        // been refused.
        ASSERT_NE(m_requester.GetSelectResult(), nullptr) << q.pszQuery;
        EXPECT_TRUE(Selected().empty()) << q.pszQuery;
        EXPECT_NE(Control("select-log").find(q.pszLog), std::string::npos) << q.pszQuery;
    }
    // Nothing was deleted.
    Select(goods, "SELECT StockCode FROM StockBasis WHERE IssuingPrice=777.77", 0);
    EXPECT_EQ(Selected(), (std::set<WORD>{a, c}));
}

TEST_F(StockSelectSimTest, QuoteRowsJoinedByAndOrOr)
{
    const WORD a = Find("600021"), b = Find("600024"), c = Find("600027");
    ASSERT_TRUE(a && b && c);
    ASSERT_EQ(Control("select-field " + std::to_string(a) + " 0 12"), "OK");
    ASSERT_EQ(Control("select-field " + std::to_string(b) + " 0 8"), "OK");
    ASSERT_EQ(Control("select-field " + std::to_string(c) + " 0 20"), "OK");
    CWordArray goods;
    for (WORD id : {a, b, c})
        goods.Add(id);
    Row("最新价", 0, 10);
    Row("最新价", 2, 15);
    // Comparator 0 is "greater" and 2 is "less". Only 12 is both over 10 and under 15; in the next
    // request each of 12, 8 and 20 meets at least one row.
    Select(goods, NULL, STOCK_SELECT_QUOTE_ALL);
    EXPECT_EQ(Selected(), (std::set<WORD>{a}));
    Select(goods, NULL, 0);
    EXPECT_EQ(Selected(), (std::set<WORD>{a, b, c}));
    // One row: (>= 9 and <= 13) or > 19; and an expression over the field.
    m_rowArray.RemoveAll();
    Row("最新价", 1, 9, 3, 13, 0, 19);
    // 12 lies between 9 and 13, 20 is over 19, and 8 meets neither part.
    Select(goods, NULL, STOCK_SELECT_QUOTE_ALL);
    EXPECT_EQ(Selected(), (std::set<WORD>{a, c}));
    m_rowArray.RemoveAll();
    Row("(最新价+1)*2", 0, 30);
    // The results are 26, 18 and 42, so only c is over 30.
    Select(goods, NULL, 0);
    EXPECT_EQ(Selected(), (std::set<WORD>{c}));
}

TEST_F(StockSelectSimTest, IndicatorWithNamedLineAndWithout)
{
    const WORD a = Find("600030"), b = Find("600033");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(Control("select-days " + std::to_string(a) + " " + std::to_string(DAY0) + " 10,11,12,13"), "OK 4");
    ASSERT_EQ(Control("select-days " + std::to_string(b) + " " + std::to_string(DAY0) + " 10,10,10,10"), "OK 4");
    CWordArray goods;
    goods.Add(a);
    goods.Add(b);
    IndicatorCondition indicator;
    memset(&indicator, 0, sizeof(indicator));
    CBaseIndexSet* p = NewFormula("X: C;Y: C*K", {"K"}, {2}, FORMULA_KIND_INDICATOR);
    indicator.m_Formula = *p;
    delete p;
    // With K = 2 line Y runs 20, 22, 24, 26 for a and stays at 20 for b. An empty name means the
    // first line, "y" finds Y, and an unknown name selects nothing instead of falling back to the
    // first line.
    struct Case
    {
        const char* pszLine;
        BYTE byComparator;
        int nValue1, nValue2;
        std::set<WORD> expected;
    } cases[] = {
        {"Y", 0, 25, 0, {a}},  // 26 > 25
        {"", 0, 12, 0, {a}},   // the first line: 13 > 12
        {"", 1, 11, 0, {b}},   // 10 < 11
        {"Y", 3, 19, 21, {b}}, // 20 between
        {"y", 4, 25, 0, {a}},  // 24 to 26 crosses 25 upwards
        {"Y", 5, 25, 0, {}},   // nothing crosses downwards
        {"Z", 0, 0, 0, {}},    // no such line
    };
    for (const Case& c : cases)
    {
        // These codes differ from those of the quote rows: here 1 is "less", 3 "between", and 4
        // and 5 crossing upwards and downwards.
        indicator.m_byComparator = c.byComparator;
        indicator.m_nValue1 = c.nValue1;
        indicator.m_nValue2 = c.nValue2;
        Select(goods, NULL, 0, &indicator, c.pszLine);
        EXPECT_EQ(Selected(), c.expected) << c.pszLine << " " << int(c.byComparator);
    }
    // NAME.LINE of the server's system indicators.
    p = NewFormula("B: BIAS.BIAS1", {}, {}, FORMULA_KIND_INDICATOR);
    indicator.m_Formula = *p;
    delete p;
    // Replaces the four days given to a above; b keeps its flat closes and so cannot fall below
    // -3.
    ASSERT_EQ(Control("select-days " + std::to_string(a) + " " + std::to_string(DAY0) + " 10,10,10,10,10,10,10,9"),
              "OK 8");
    indicator.m_byComparator = 1;
    indicator.m_nValue1 = -3;
    Select(goods, NULL, 0, &indicator, NULL);
    EXPECT_EQ(Selected(), (std::set<WORD>{a}));
    // NAME.LINE in a condition formula is refused: nothing selected.
    Add(NewFormula("BIAS.BIAS1<100"));
    // No indicator goes with this request, and a bias under 100 would hold for ordinary prices, so
    // the empty result comes from the refusal.
    Select(goods, NULL, 0);
    EXPECT_TRUE(Selected().empty());
    EXPECT_NE(Control("select-log").find("SELECT FORMULA failed"), std::string::npos);
}

TEST_F(StockSelectSimTest, TestCountsSuccessFailureUnfinishedAndRate)
{
    const WORD a = Find("600036"), b = Find("600039");
    ASSERT_TRUE(a && b);
    // Signals (close < 10.5) on days 0, 2, 3, 4, 5, 6; two days, 5 %:
    // day 0 reaches 10.6 (success), days 2, 3, 4 do not (failures), days 5 and 6
    // have fewer than two days after them (unfinished).
    ASSERT_EQ(
        Control("select-days " + std::to_string(a) + " " + std::to_string(DAY0) + " 10,10.6,10,10.2,10.3,10,10.4"),
        "OK 7");
    ASSERT_EQ(Control("select-days " + std::to_string(b) + " " + std::to_string(DAY0) + " 11,11,11"), "OK 3");
    Add(NewFormula("C<10.5"));
    CWordArray goods;
    goods.Add(a);
    goods.Add(b);
    const CTime start(DAY0), end(DAY0 + 6 * 86400);
    // The target is 5 % over the signal day's close: from 10 on day 0 it is 10.5, which day 1
    // reaches with 10.6. From 10 on day 2 the next two closes, 10.2 and 10.3, fall short.
    m_requester.SendTestRequest(&goods, &m_formulas, 2, 5.0f, 0, &start, &end, &m_window);
    WORD wCount = 0;
    StockTestItem* p = m_requester.GetTestResult(wCount);
    // b closes at 11 throughout and never gives a signal, so it gets no item at all, not one full
    // of zeros.
    ASSERT_EQ(wCount, 1);
    EXPECT_EQ(p[0].m_wGoodsId, a);
    EXPECT_EQ(p[0].m_wSuccess, 1);
    EXPECT_EQ(p[0].m_wFailure, 3);
    EXPECT_EQ(p[0].m_wUnfinished, 2);
    // The rate is successes over finished signals, 1 / (1 + 3); the two unfinished ones are left
    // out.
    EXPECT_FLOAT_EQ(p[0].m_fRate, 25.0f);
    // A range of day 0 only: one success, rate 100.
    const CTime end0(DAY0);
    // The range limits the signal days only. Day 1 lies outside it, yet its close still decides
    // the signal of day 0.
    m_requester.SendTestRequest(&goods, &m_formulas, 2, 5.0f, 0, &start, &end0, &m_window);
    // The pointer is fetched again because each send replaces the result behind it.
    p = m_requester.GetTestResult(wCount);
    ASSERT_EQ(wCount, 1);
    EXPECT_EQ(p[0].m_wSuccess, 1);
    EXPECT_EQ(p[0].m_wFailure + p[0].m_wUnfinished, 0);
    EXPECT_FLOAT_EQ(p[0].m_fRate, 100.0f);
}

TEST_F(StockSelectSimTest, MalformedRequestGetsAnEmptyReply)
{
    const std::string strBefore = Control("select-log");
    CWordArray goods;
    goods.Add(1);
    // A quote row count that runs past the end.
    char request[] = {106, 1, 1, 0, 1, 0, 0, 5, 0};
    char* pReply = NULL;
    unsigned long nLength = 0;
    // Sent past the requester, which would not build such a request: one id, no query, then a
    // count of five rows with nothing behind it.
    ASSERT_EQ(GpKelvora->SendReq(NULL, request, sizeof(request), pReply, nLength, 10, 1), 1);
    CStockSelectRequester requester;
    // The simulator answers with a valid reply of zero items, so the requester sees an empty
    // selection; only the simulator's log tells of the error.
    EXPECT_TRUE(requester.TakeSelectReply(pReply, nLength));
    EXPECT_EQ(requester.GetSelectResult()->GetSize(), 0);
    EXPECT_NE(Control("select-log").find("SELECT ERROR request 106/1 malformed"), std::string::npos);
}
} // namespace
