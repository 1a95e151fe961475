// The background-data page's query as the selection dialog builds it from its
// grids: the exact texts, every message with its row and column, and the
// queries run at the information simulator's company database, where the
// goods whose rows a control command set are exactly the goods returned.
#include "StockSelectDlg.h"

#include "LanguageScope.h"
#include "ModalAnswerer.h"
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"
#include "SelectIds.h"
#include "SimRequests.h"

#include "SelectionSimSuite.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// The beep hook is a plain function pointer and carries no state of its own, so the recorded beeps
// live in a global that SetUp empties.
std::vector<UINT> g_beeps;
void RecordBeep(UINT nType)
{
    g_beeps.push_back(nType);
}

// One inner list per grid row, its cells in column order. A row may stop early; the remaining
// cells are then left unwritten.
typedef std::vector<std::vector<const char*>> Rows;

// Drives the dialog's query builder directly: Set writes the page's settings and grids,
// BuildBackgroundQuery reads them, and the text, the boxes and the beeps are compared. No tab or
// button is clicked.
class StockSelectQueryTest : public ::testing::Test
{
protected:
    testsupport::LanguageScope m_language;
    CModalRecorder m_recorder;
    // Holds the address of m_recorder, so the recorder must be declared before it. The dialog
    // comes last and is therefore destroyed first, while its boxes would still be answered.
    CModalAnswerScope m_answers{&m_recorder};
    CStockSelectDlg m_dialog;

    void SetUp() override
    {
        ASSERT_TRUE(m_language.Loaded());
        g_beeps.clear();
        Gf_SetStockSelectBeep(RecordBeep);
        // The dialog starts with the background page ticked as taking part, so the tests need not
        // tick it before building a query.
        ASSERT_TRUE(m_dialog.Create(IDD_STOCK_SELECT, NULL));
    }
    void TearDown() override
    {
        if (m_dialog.GetSafeHwnd() != NULL)
            m_dialog.DestroyWindow();
        // The hook is a global that outlives this test, so it is taken back once the window is
        // gone.
        Gf_SetStockSelectBeep(NULL);
    }

    static void Fill(CConditionGrid& grid, const Rows& rows)
    {
        // Keeps the heading and drops the rows of an earlier case. Each row must have at least one
        // cell, because the first one is passed to InsertRow.
        grid.SetRowCount(1);
        for (const std::vector<const char*>& cells : rows)
        {
            const int nRow = grid.InsertRow(cells[0]);
            for (int c = 0; c < (int)cells.size(); c++)
                grid.SetItemText(nRow, c, cells[c]);
        }
    }
    // The page's settings: mode 0 single-period, 1 year-to-year; the report
    // and the row joining.
    void Set(int nMode, const Rows& rows, int nYear = 2025, bool bMidYear = false, bool bAny = false)
    {
        // CheckRadioButton moves the mark without a click, so the dialog's click handlers do not
        // run. The rows go to the grid of the chosen mode whether it is showing or not.
        m_dialog.CheckRadioButton(IDC_SELECT_HORIZONTAL, IDC_SELECT_VERTICAL,
                                  nMode == 0 ? IDC_SELECT_HORIZONTAL : IDC_SELECT_VERTICAL);
        m_dialog.SetDlgItemInt(IDC_SELECT_YEAR, nYear);
        m_dialog.CheckRadioButton(IDC_SELECT_MIDYEAR, IDC_SELECT_ANNUAL, bMidYear ? IDC_SELECT_MIDYEAR : IDC_SELECT_ANNUAL);
        m_dialog.CheckRadioButton(IDC_SELECT_ROWS_ALL, IDC_SELECT_ROWS_ANY, bAny ? IDC_SELECT_ROWS_ANY : IDC_SELECT_ROWS_ALL);
        // The grid of the other mode is emptied, so rows left by the previous case cannot take
        // part.
        Fill(m_dialog.m_SingleGrid, nMode == 0 ? rows : Rows());
        Fill(m_dialog.m_YearsGrid, nMode == 1 ? rows : Rows());
    }
    // Builds the expected text from the same string resource as the dialog. Rows count from 1
    // without the heading, and columns count from 1 too, so cell index 2 is reported as column 3.
    static std::string Message(UINT nId, int nRow, int nColumn)
    {
        CString strFormat, str;
        strFormat.LoadString(nId);
        str.Format(strFormat, nRow, nColumn);
        return std::string(str);
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const CModalRecorder::Box& box : m_recorder.m_boxes)
            texts.push_back(std::string(box.m_strText));
        return texts;
    }
};

// The finance table joined with itself: f1 is the row's first period and f2 its second. The text
// ends in "AND " so that the two dates and the condition can follow directly.
const char* const kYoY = "SELECT DISTINCT f1.StockCode FROM FinanceIndex AS f1,FinanceIndex AS f2 WHERE "
                         "f1.StockCode=f2.StockCode AND ";

// Compares whole queries, so a changed blank or parenthesis fails too. BuildBackgroundQuery
// returns 1 for a query built, 0 when the page takes no part and -1 for a refused condition.
TEST_F(StockSelectQueryTest, QueriesAreTheseExactTexts)
{
    // In a row of three comparisons, the first two are joined by AND and the third by OR. Across
    // years, 10 percent becomes the factor 1.10 for a positive earlier value and 0.90 for a
    // negative one. With -12 they are 0.88 and 1.12, and the comparison turns from >= to <=.
    struct Case
    {
        const char* pszName;
        int nMode;
        bool bMidYear;
        bool bAny;
        Rows rows;
        std::string strQuery;
    } cases[] = {
        {"one value", 0, false, false, {{"发行价", "＞", "10"}},
         "SELECT DISTINCT StockBasis.StockCode FROM StockBasis WHERE ((StockBasis.IssuingPrice>10))"},
        {"three values", 0, false, false, {{"发行价", "≥", "10.5", "＜", "20", "＝", "-5"}},
         "SELECT DISTINCT StockBasis.StockCode FROM StockBasis WHERE ((StockBasis.IssuingPrice>=10.5 AND "
         "StockBasis.IssuingPrice<20 OR StockBasis.IssuingPrice=-5))"},
        {"text equal and contains", 0, false, false, {{"行业", "＝", "金融", "", "", "含有", "业"}},
         "SELECT DISTINCT StockBasis.StockCode FROM StockBasis WHERE ((StockBasis.Business LIKE '*金融*' OR "
         "StockBasis.Business LIKE '*业*'))"},
        {"number contains", 0, false, false, {{"中签率", "含有", "7"}},
         "SELECT DISTINCT StockBasis.StockCode FROM StockBasis WHERE ((StockBasis.BallotRatio LIKE '*7*'))"},
        {"quotes doubled", 0, false, false, {{"地址", "＝", "O'Neil"}, {"行业", "＜", "a''b"}},
         "SELECT DISTINCT StockBasis.StockCode FROM StockBasis WHERE ((StockBasis.Address LIKE '*O''Neil*') AND "
         "(StockBasis.Business<'a''''b'))"},
        {"date literal, 30 February passes", 0, false, false, {{"上市日期", "≥", "20010203", "≤", "20010230"}},
         "SELECT DISTINCT StockBasis.StockCode FROM StockBasis WHERE ((StockBasis.ListedDate>=#2001/02/03# AND "
         "StockBasis.ListedDate<=#2001/02/30#))"},
        {"basis with finance, mid-year", 0, true, false, {{"发行价", "＞", "1"}, {"国家股", "＜", "100"}},
         "SELECT DISTINCT StockBasis.StockCode FROM StockBasis,FinanceIndex WHERE ((StockBasis.IssuingPrice>1) AND "
         "(FinanceIndex.NationShares<100)) AND FinanceIndex.StockCode=StockBasis.StockCode AND "
         "FinanceIndex.FinanceDate='2025.06'"},
        {"finance first, annual, rows joined by OR", 0, false, true,
         {{"国家股(万)+Ｂ股*2+转配股(万)", "＞", "100"}, {"纳税比率", "＝", "15"}},
         "SELECT DISTINCT FinanceIndex.StockCode FROM FinanceIndex,StockBasis WHERE "
         "((FinanceIndex.NationShares+FinanceIndex.BShares*2+FinanceIndex.A2Shares>100) OR (StockBasis.TaxRatio=15)) AND "
         "StockBasis.StockCode=FinanceIndex.StockCode AND FinanceIndex.FinanceDate='2025.12'"},
        {"dividend of the year", 0, false, false, {{"分红", "＞", "0"}},
         "SELECT DISTINCT Dividend.StockCode FROM Dividend WHERE ((Dividend.CashBonus>0)) AND "
         "Dividend.AnnounceDate>=#2025/01/01# AND Dividend.AnnounceDate<=#2025/12/31#"},
        {"year-to-year above, r > 0", 1, false, false, {{"国家股", "2025", "年报", "高于", "2024", "中报", "10"}},
         std::string(kYoY) + "f1.FinanceDate='2025.12' AND f2.FinanceDate='2024.06' AND "
                             "(f1.NationShares>=f2.NationShares AND ((f2.NationShares>0 AND "
                             "f1.NationShares>=1.10*f2.NationShares) OR (f2.NationShares<0 AND "
                             "f1.NationShares>=0.90*f2.NationShares)))"},
        {"year-to-year above, r <= 0 takes the opposite", 1, false, false,
         {{"总股本", "2025", "中报", "高于", "2025", "年报", "-12"}},
         std::string(kYoY) + "f1.FinanceDate='2025.06' AND f2.FinanceDate='2025.12' AND "
                             "(f1.TotalShares<=f2.TotalShares AND ((f2.TotalShares>0 AND "
                             "f1.TotalShares<=0.88*f2.TotalShares) OR (f2.TotalShares<0 AND "
                             "f1.TotalShares<=1.12*f2.TotalShares)))"},
        {"year-to-year below", 1, false, false, {{"每股收益+1", "2025", "年报", "低于", "2024", "年报", "0"}},
         std::string(kYoY) + "f1.FinanceDate='2025.12' AND f2.FinanceDate='2024.12' AND "
                             "(((f2.IncomePerShare+1)>0 AND (f1.IncomePerShare+1)>=1.00*(f2.IncomePerShare+1)) OR "
                             "((f2.IncomePerShare+1)<0 AND (f1.IncomePerShare+1)>=1.00*(f2.IncomePerShare+1)))"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // The year is 2025 for every case, so the mid-year report gives '2025.06' and the annual
        // one '2025.12'. Year-to-year rows take their periods from their own cells instead.
        Set(c.nMode, c.rows, 2025, c.bMidYear, c.bAny);
        ASSERT_EQ(1, m_dialog.BuildBackgroundQuery());
        EXPECT_EQ(c.strQuery, std::string(m_dialog.m_strBackgroundQuery));
        EXPECT_TRUE(m_recorder.m_boxes.empty());
    }
    EXPECT_TRUE(g_beeps.empty());
}

// The same three rows are joined once by "all" and once by "any". One SELECT cannot hold them, as
// each row has its own pair of periods, so the rows become subqueries.
TEST_F(StockSelectQueryTest, YearToYearRowsNestOrUnite)
{
    const Rows rows = {{"净利润", "2025", "年报", "高于", "2024", "年报", "20"},
                       {"净资产", "2025", "年报", "低于", "2024", "年报", "5"},
                       {"存货", "2024", "中报", "高于", "2023", "中报", "1"}};
    std::vector<std::string> subs;
    // Year and report make the period: an annual report ends in .12 and a mid-year one in .06.
    const std::string strPeriods[][2] = {{"2025.12", "2024.12"}, {"2025.12", "2024.12"}, {"2024.06", "2023.06"}};
    // The factors follow from the last cell: 20 gives 1.20 and 0.80, 5 gives 1.05 and 0.95, 1
    // gives 1.01 and 0.99. The "below" row has no plain comparison of f1 with f2 in front, so 5
    // means at most 1.05 times the earlier value.
    const char* const conditions[] = {"f1.NetInterest>=f2.NetInterest AND ((f2.NetInterest>0 AND "
                                      "f1.NetInterest>=1.20*f2.NetInterest) OR (f2.NetInterest<0 AND "
                                      "f1.NetInterest>=0.80*f2.NetInterest))",
                                      "(f2.EquityCapital>0 AND f1.EquityCapital<=1.05*f2.EquityCapital) OR "
                                      "(f2.EquityCapital<0 AND f1.EquityCapital<=0.95*f2.EquityCapital)",
                                      "f1.BackLog>=f2.BackLog AND ((f2.BackLog>0 AND f1.BackLog>=1.01*f2.BackLog) OR "
                                      "(f2.BackLog<0 AND f1.BackLog>=0.99*f2.BackLog))"};
    for (int i = 0; i < 3; i++)
        subs.push_back(std::string(kYoY) + "f1.FinanceDate='" + strPeriods[i][0] + "' AND f2.FinanceDate='" +
                       strPeriods[i][1] + "' AND (" + conditions[i] + ")");
    // For "all", each later row sits inside the IN list of the one before it, and the closing
    // parentheses gather at the end: two for three rows.
    Set(1, rows, 2025, false, false);
    ASSERT_EQ(1, m_dialog.BuildBackgroundQuery());
    EXPECT_EQ(subs[0] + " AND f1.StockCode IN (" + subs[1] + " AND f1.StockCode IN (" + subs[2] + "))",
              std::string(m_dialog.m_strBackgroundQuery));
    // For "any", the subqueries stand side by side with UNION, in the order of the rows.
    Set(1, rows, 2025, false, true);
    ASSERT_EQ(1, m_dialog.BuildBackgroundQuery());
    EXPECT_EQ(subs[0] + " UNION " + subs[1] + " UNION " + subs[2], std::string(m_dialog.m_strBackgroundQuery));
}

// Each case has one wrong place and must give one box, one beep and no query.
TEST_F(StockSelectQueryTest, WrongConditionsGiveTheirMessageWithRowAndColumn)
{
    struct Case
    {
        const char* pszName;
        int nMode;
        Rows rows;
        // The message expected, with the row and column filled into it. A 0 stands for the column
        // where the case gives none, and for both numbers where the grid has no row at all.
        UINT nId;
        int nRow;
        int nColumn;
    } cases[] = {
        {"blank in the expression", 0, {{"发行价 +1", "＞", "1"}}, IDS_SELECT_BAD_CHARACTER, 1, 0},
        {"a letter in the expression", 0, {{"发行价", "＞", "1"}, {"发行价+x", "＞", "1"}}, IDS_SELECT_BAD_CHARACTER, 2, 0},
        {"unknown field", 0, {{"无此指标", "＞", "1"}}, IDS_SELECT_UNKNOWN_FIELD, 1, 0},
        {"no field at all", 0, {{"1+2", "＞", "1"}}, IDS_SELECT_UNKNOWN_FIELD, 1, 0},
        {"text and number mixed", 0, {{"发行价+行业", "＞", "1"}}, IDS_SELECT_WRONG_TYPE, 1, 1},
        {"number value not a number", 0, {{"发行价", "＞", "1 OR 1=1"}}, IDS_SELECT_WRONG_TYPE, 1, 3},
        {"second number value with two points", 0, {{"发行价", "＞", "1", "＜", "1.2.3"}}, IDS_SELECT_WRONG_TYPE, 1, 5},
        {"third number value only a minus", 0, {{"发行价", "＞", "1", "", "", "＝", "-"}}, IDS_SELECT_WRONG_TYPE, 1, 7},
        {"unmatched opening parenthesis", 0, {{"(发行价+1", "＞", "1"}}, IDS_SELECT_PARENTHESES, 1, 0},
        {"closing before opening", 0, {{"发行价)+(1", "＞", "1"}}, IDS_SELECT_PARENTHESES, 1, 0},
        {"date with separators", 0, {{"上市日期", "＞", "2001-02-03"}}, IDS_SELECT_BAD_DATE, 1, 3},
        {"date before 1970", 0, {{"上市日期", "＞", "19691231"}}, IDS_SELECT_BAD_DATE, 1, 3},
        {"date month 13", 0, {{"除权日", "＞", "20011301"}}, IDS_SELECT_BAD_DATE, 1, 3},
        {"date day 32", 0, {{"除权日", "＞", "20010101", "＜", "20010132"}}, IDS_SELECT_BAD_DATE, 1, 5},
        {"value one empty", 0, {{"发行价", "＞", ""}}, IDS_SELECT_NO_VALUE, 1, 3},
        {"comparator one empty", 0, {{"发行价", "＞", "1"}, {"发行价", "", "1"}}, IDS_SELECT_NO_COMPARATOR1, 2, 0},
        {"comparator two empty", 0, {{"发行价", "＞", "1", "", "2"}}, IDS_SELECT_NO_COMPARATOR2, 1, 0},
        {"comparator three empty", 0, {{"发行价", "＞", "1", "", "", "", "3"}}, IDS_SELECT_NO_COMPARATOR3, 1, 0},
        {"first year short", 1, {{"国家股", "25", "年报", "高于", "2024", "年报", "1"}}, IDS_SELECT_BAD_YEAR, 1, 2},
        {"second year 2039", 1, {{"国家股", "2025", "年报", "高于", "2039", "年报", "1"}}, IDS_SELECT_BAD_YEAR, 1, 5},
        {"percent not a number", 1, {{"国家股", "2025", "年报", "高于", "2024", "年报", "1%"}}, IDS_SELECT_BAD_PERCENT, 1, 7},
        {"percent empty", 1, {{"国家股", "2025", "年报", "高于", "2024", "年报", ""}}, IDS_SELECT_BAD_PERCENT, 1, 7},
        {"same periods", 1,
         {{"国家股", "2025", "年报", "高于", "2024", "年报", "1"}, {"国家股", "2024", "中报", "低于", "2024", "中报", "1"}},
         IDS_SELECT_SAME_PERIOD, 2, 0},
        {"year-to-year basic field", 1, {{"发行价", "2025", "年报", "高于", "2024", "年报", "1"}}, IDS_SELECT_NOT_ACROSS_YEARS, 1, 0},
        {"year-to-year unmatched", 1, {{"国家股)", "2025", "年报", "高于", "2024", "年报", "1"}}, IDS_SELECT_PARENTHESES, 1, 0},
        {"no year-to-year rows", 1, {}, IDS_SELECT_NO_YEAR_ROWS, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_recorder.m_boxes.clear();
        g_beeps.clear();
        // A good query before: a wrong one leaves none behind.
        Set(0, {{"发行价", "＞", "1"}});
        // Leaves a query in m_strBackgroundQuery, without which finding it empty after the wrong
        // one would prove nothing.
        ASSERT_EQ(1, m_dialog.BuildBackgroundQuery());
        Set(c.nMode, c.rows);
        EXPECT_EQ(-1, m_dialog.BuildBackgroundQuery());
        EXPECT_TRUE(m_dialog.m_strBackgroundQuery.IsEmpty());
        // Exactly one box: the builder stops at the first wrong condition and does not go on to
        // report others.
        ASSERT_EQ(1u, m_recorder.m_boxes.size());
        EXPECT_EQ(Message(c.nId, c.nRow, c.nColumn), std::string(m_recorder.m_boxes[0].m_strText));
        EXPECT_EQ(UINT(MB_ICONINFORMATION), m_recorder.m_boxes[0].m_nType & MB_ICONMASK);
        EXPECT_EQ(std::vector<UINT>{MB_OK}, g_beeps);
    }
    // The texts carry the numbers.
    EXPECT_EQ("第2行第5列的数据类型不符！", Message(IDS_SELECT_WRONG_TYPE, 2, 5));
}

TEST_F(StockSelectQueryTest, EmptyOrUncheckedPageAndTheFieldLookup)
{
    // No single-period row: a warning with the focus on the grid.
    m_dialog.ShowWindow(SW_SHOW);
    Set(0, {});
    // An empty grid is refused here, not taken as "no condition". The year-to-year grid has a
    // message of its own for the same case.
    EXPECT_EQ(-1, m_dialog.BuildBackgroundQuery());
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_EQ("请添加背景资料选股的选择条件!", std::string(m_recorder.m_boxes[0].m_strText));
    EXPECT_EQ(m_dialog.m_SingleGrid.GetSafeHwnd(), ::GetFocus());
    // The page does not take part: no query, no message.
    m_recorder.m_boxes.clear();
    m_dialog.CheckDlgButton(IDC_SELECT_USE_BACKGROUND, BST_UNCHECKED);
    Set(0, {{"发行价+", "", ""}});
    // The row is malformed on purpose: its expression ends in a plus and it has no comparator.
    // With the page unticked it must not even be looked at.
    EXPECT_EQ(0, m_dialog.BuildBackgroundQuery());
    EXPECT_TRUE(m_recorder.m_boxes.empty());

    struct Lookup
    {
        const char* pszName;
        // 1 is StockBasis, 2 FinanceIndex and 3 Dividend; -1 means that no field has this name.
        // "转配股" is in table 3 but with its unit in table 2, which is why the unit cannot simply be
        // dropped.
        int nTable;
        const char* pszColumn;
        // 0 is a date, 1 a text and 2 a number.
        int nType;
    } lookups[] = {
        {"国家股", 2, "NationShares", 2},       {"国家股(万)", 2, "NationShares", 2},
        {"速动比例", 2, "SpeedRatio", 2},       {"上市日期", 1, "ListedDate", 0},
        {"主承销商", 1, "MainReleaseCompany", 1}, {"配股上市日", 3, "A1SharesTradingDate", 0},
        {"转配股", 3, "A2Right", 2},            {"转配股(万)", 2, "A2Shares", 2},
        {"每股净资产", 2, "EquityCapitalPerShara", 2},
        {"国家", -1, "", 0},                    {"", -1, "", 0},
    };
    for (const Lookup& l : lookups)
    {
        CString strColumn;
        // Starts at a value that no type has, so a lookup that finds the field but leaves the type
        // unset is noticed.
        int nType = -5;
        EXPECT_EQ(l.nTable, CStockSelectDlg::LookupBackgroundField(l.pszName, strColumn, nType)) << l.pszName;
        // For an unknown name the result -1 is the whole answer; column and type are not compared.
        if (l.nTable > 0)
        {
            EXPECT_EQ(std::string(l.pszColumn), std::string(strColumn)) << l.pszName;
            EXPECT_EQ(l.nType, nType) << l.pszName;
        }
    }
    struct Code
    {
        const char* pszText;
        // An empty comparator gives -1, and the half-width ">" the same code as the full-width
        // one. Both -1 and 5 come out as LIKE from SqlOperator.
        int nCode;
        const char* pszOperator;
    } codes[] = {{"", -1, " LIKE "},  {"＞", 0, ">"}, {"≥", 1, ">="}, {"＜", 2, "<"},
                 {"≤", 3, "<="},      {"＝", 4, "="}, {"含有", 5, " LIKE "}, {">", 0, ">"}};
    for (const Code& c : codes)
    {
        EXPECT_EQ(c.nCode, CStockSelectDlg::ComparatorCode(c.pszText)) << c.pszText;
        EXPECT_EQ(std::string(c.pszOperator), std::string(CStockSelectDlg::SqlOperator(c.nCode))) << c.pszText;
    }
}

// ---- At the simulator's company database ------------------------------------------------------

class StockSelectQuerySimTest : public StockSelectQueryTest
{
protected:
    // One simulator serves all tests of the suite, so rows set by one test are still there in the
    // next. The two tests therefore work on different stock codes.
    static selecttest::SimSuite s_suite;

    // 10 March 2026: the company database holds the reports of 2023 to 2026.
    static void SetUpTestSuite() { s_suite.Start("query", "--rate 0 --now 1773115200"); }
    static void TearDownTestSuite() { s_suite.Stop(); }
    void SetUp() override
    {
        // Checked first, because the requests and the control commands below need the running
        // simulator. When it fails, no dialog is created, and the base TearDown allows for that.
        ASSERT_NE(s_suite.pSim, nullptr);
        GpKelvora = s_suite.pRequests;
        m_requester.m_nTimeout = 10;
        StockSelectQueryTest::SetUp();
    }

    std::string Control(const std::string& str) { return s_suite.pSim->Control(str); }
    // Skips the first three characters of the reply and reads the number after them. Without a
    // number it gives 0, which the tests rule out before using the ids.
    WORD Find(const char* pszCode) { return WORD(atoi(Control(std::string("find ") + pszCode).substr(3).c_str())); }
    // The goods the built query selects among the given ones.
    std::set<WORD> Selected(const std::vector<WORD>& goods)
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // function has one to return.
        EXPECT_EQ(1, m_dialog.BuildBackgroundQuery());
        CWordArray arGoods;
        for (WORD w : goods)
            arGoods.Add(w);
        m_requester.SendSelectRequest(&arGoods, m_dialog.m_strBackgroundQuery, NULL, NULL, NULL, NULL, 0, NULL, NULL,
                                      &m_dialog);
        // A set, so the order of the returned goods plays no part in the comparison.
        std::set<WORD> ids;
        CWordArray* p = m_requester.GetSelectResult();
        EXPECT_NE(p, nullptr);
        // The null result was only recorded as a failure above and did not stop the function, so
        // the loop has to guard against it.
        for (int i = 0; p != NULL && i < p->GetSize(); i++)
            ids.insert(p->GetAt(i));
        // The query ran (a failed one would select nothing too).
        const std::string strLog = Control("select-log");
        // Takes the last entry, since the log also holds the queries of earlier cases. The 18
        // characters compared are the length of "SELECT QUERY rows=".
        const size_t nLast = strLog.rfind("SELECT QUERY");
        EXPECT_TRUE(nLast != std::string::npos && strLog.compare(nLast, 18, "SELECT QUERY rows=") == 0) << strLog;
        return ids;
    }

    CStockSelectRequester m_requester;
};
selecttest::SimSuite StockSelectQuerySimTest::s_suite;

// Writes unusual values to a few goods, then asks each query about all four. The exact set is
// compared, so one good too many fails as much as one missing.
TEST_F(StockSelectQuerySimTest, SinglePeriodQueriesSelectExactlyTheGoodsSetByControl)
{
    const WORD a = Find("600102"), b = Find("600105"), c = Find("600108"), d = Find("600111");
    ASSERT_TRUE(a && b && c && d);
    const std::vector<WORD> goods = {a, b, c, d};
    for (const char* psz : {"company-set 600102 StockBasis IssuingPrice 777.77",
                            "company-set 600108 StockBasis IssuingPrice 777.77",
                            "company-set 600105 StockBasis Business 特殊行业",
                            "company-set 600105 StockBasis ListedDate 2001-02-03",
                            "company-set 600111 StockBasis Address O'Neil路1号",
                            "company-set 600102 FinanceIndex NationShares 9999 2025.12",
                            "company-set 600111 FinanceIndex NationShares 9999 2025.06",
                            "company-set 600108 Dividend CashBonus 88.5 2025-04-20"})
        ASSERT_EQ("OK", Control(psz)) << psz;
    struct Case
    {
        const char* pszName;
        Rows rows;
        bool bMidYear;
        // Two goods have the price 777.77, but only a has 9999 shares in the annual report, so
        // price and finance together leave a alone. The same share count for d is in the mid-year
        // report and shows up with bMidYear. The text with quotes is searched for as it stands and
        // matches no address.
        std::set<WORD> expected;
    } cases[] = {
        {"number", {{"发行价", "＝", "777.77"}}, false, {a, c}},
        {"text contains", {{"行业", "含有", "特殊"}}, false, {b}},
        {"text equal is contains", {{"行业", "＝", "特殊"}}, false, {b}},
        {"date", {{"上市日期", "＝", "20010203"}}, false, {b}},
        {"quote inside a text", {{"地址", "＝", "O'Neil"}}, false, {d}},
        {"a text cannot widen the query", {{"地址", "＝", "x' OR '1'='1"}}, false, {}},
        {"basis and annual finance", {{"发行价", "＝", "777.77"}, {"国家股", "＞", "5000"}}, false, {a}},
        {"mid-year finance", {{"国家股", "＞", "5000"}}, true, {d}},
        {"dividend of the year", {{"分红", "＝", "88.5"}}, false, {c}},
        {"three comparisons", {{"发行价", "＞", "777", "＜", "778", "＝", "-1"}}, false, {a, c}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.pszName);
        Set(0, k.rows, 2025, k.bMidYear);
        EXPECT_EQ(k.expected, Selected(goods));
    }
    // The dividend of another year is not the fiscal year's.
    Set(0, {{"分红", "＝", "88.5"}}, 2024);
    // The dividend is dated 2025-04-20, outside the range from 1 January to 31 December 2024 that
    // this year puts into the query.
    EXPECT_TRUE(Selected(goods).empty());
    // Rows joined by OR.
    Set(0, {{"行业", "含有", "特殊"}, {"国家股", "＞", "5000"}}, 2025, false, true);
    // b comes from the business text and a from the annual share count; no good meets both
    // conditions.
    EXPECT_EQ((std::set<WORD>{a, b}), Selected(goods));
}

TEST_F(StockSelectQuerySimTest, YearToYearQueriesSelectExactlyTheGoodsSetByControl)
{
    const WORD a = Find("600114"), b = Find("600117"), c = Find("600120");
    ASSERT_TRUE(a && b && c);
    const std::vector<WORD> goods = {a, b, c};
    // a grows by 100 %, b by 20 %, c falls by 50 %; the mid-year report of
    // 2025 is more than twice the annual one for a and c.
    for (const char* psz : {"company-set 600114 FinanceIndex NetInterest 200 2025.12",
                            "company-set 600114 FinanceIndex NetInterest 100 2024.12",
                            "company-set 600117 FinanceIndex NetInterest 120 2025.12",
                            "company-set 600117 FinanceIndex NetInterest 100 2024.12",
                            "company-set 600120 FinanceIndex NetInterest 50 2025.12",
                            "company-set 600120 FinanceIndex NetInterest 100 2024.12",
                            "company-set 600114 FinanceIndex NetInterest 500 2025.06",
                            "company-set 600117 FinanceIndex NetInterest 10 2025.06",
                            "company-set 600120 FinanceIndex NetInterest 300 2025.06"})
        ASSERT_EQ("OK", Control(psz)) << psz;
    // Needs the later value to be at least 1.50 times the earlier: a has 200 against 150 and
    // passes, b has 120 and does not. With a tenth the bound is 110, and b passes too.
    const std::vector<const char*> growsHalf = {"净利润", "2025", "年报", "高于", "2024", "年报", "50"};
    const std::vector<const char*> growsTenth = {"净利润", "2025", "年报", "高于", "2024", "年报", "10"};
    // At most 1.40 times the earlier value, which is 140: b with 120 counts as below although it
    // grew, c with 50 as well, and a with 200 does not.
    const std::vector<const char*> below = {"净利润", "2025", "年报", "低于", "2024", "年报", "40"};
    // Both periods lie in 2025, and the mid-year value must reach twice the annual one: 500
    // against 400 for a and 300 against 100 for c pass, while b has 10 against 240.
    const std::vector<const char*> midYear = {"净利润", "2025", "中报", "高于", "2025", "年报", "100"};
    struct Case
    {
        const char* pszName;
        Rows rows;
        bool bAny;
        // Nesting intersects and UNION adds: {a, b} with {a, c} leaves a, {a} united with {a, c}
        // gives both, and {a} united with {b, c} gives all three.
        std::set<WORD> expected;
    } cases[] = {
        {"grows by half", {growsHalf}, false, {a}},
        {"grows by a tenth", {growsTenth}, false, {a, b}},
        {"below", {below}, false, {b, c}},
        {"mid-year above the year's", {midYear}, false, {a, c}},
        {"nested", {growsTenth, midYear}, false, {a}},
        {"united", {growsHalf, midYear}, true, {a, c}},
        {"united with below", {growsHalf, below}, true, {a, b, c}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.pszName);
        Set(1, k.rows, 2025, false, k.bAny);
        EXPECT_EQ(k.expected, Selected(goods));
    }
}
} // namespace
