// The background-data page's query: the two condition grids turned into one
// query text for the server's company database. The server's dialect writes
// dates as #YYYY/MM/DD# and uses the asterisk as the LIKE wildcard.
//
// Nothing the user types reaches the query as query text: an expression may
// hold only field names (replaced by their columns), digits, + - * / ( ) and
// the point; a number value only when it reads as a number; a date only as the
// literal made from its eight digits; every text as one string literal with
// each quote doubled.
#include "StockSelectDlg.h"

#include "DialogHelpers.h"
#include "ModalAnswerer.h"
#include "SelectIds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Each entry gives the name the user writes, the column of the server table and the value type.
// FindIn compares the name byte for byte, and the column goes into the query as it stands here.
// The expression scanner gathers a name from GBK characters only, with an optional "(万)" behind
// it, so a new name must keep to that form or it can't be found.
const BackgroundField g_BasisFields[13] = {
    {"上市日期", "ListedDate", BACKGROUND_TYPE_DATE},
    {"上市地点", "ListedMarket", BACKGROUND_TYPE_TEXT},
    {"地址", "Address", BACKGROUND_TYPE_TEXT},
    {"行业", "Business", BACKGROUND_TYPE_TEXT},
    {"主营", "MainBusiness", BACKGROUND_TYPE_TEXT},
    {"付营", "OtherBusiness", BACKGROUND_TYPE_TEXT},
    {"上级主管单位", "SuperiorMaster", BACKGROUND_TYPE_TEXT},
    {"板块", "Notion1", BACKGROUND_TYPE_TEXT},
    {"发行价", "IssuingPrice", BACKGROUND_TYPE_NUMBER},
    {"发行量", "IssuingAmount", BACKGROUND_TYPE_NUMBER},
    {"中签率", "BallotRatio", BACKGROUND_TYPE_NUMBER},
    {"主承销商", "MainReleaseCompany", BACKGROUND_TYPE_TEXT},
    {"纳税比率", "TaxRatio", BACKGROUND_TYPE_NUMBER},
};

// All these fields are numbers, which the year-to-year rows rely on: they allow this table only,
// and multiply its values without testing the type. A name with "(万)" is found with or without the
// unit, because LookupBackgroundField tries again with the unit added.
const BackgroundField g_FinanceFields[34] = {
    {"国家股(万)", "NationShares", BACKGROUND_TYPE_NUMBER},
    {"法人股(万)", "CorporationShares", BACKGROUND_TYPE_NUMBER},
    {"社会公众股(万)", "PublicShares", BACKGROUND_TYPE_NUMBER},
    {"内部职工股(万)", "InternalShares", BACKGROUND_TYPE_NUMBER},
    {"转配股(万)", "A2Shares", BACKGROUND_TYPE_NUMBER},
    {"Ｂ股(万)", "BShares", BACKGROUND_TYPE_NUMBER},
    {"Ｈ股(万)", "HShares", BACKGROUND_TYPE_NUMBER},
    {"其他股(万)", "OtherShares", BACKGROUND_TYPE_NUMBER},
    {"总股本(万)", "TotalShares", BACKGROUND_TYPE_NUMBER},
    {"流动资产(万)", "LiquidityCapital", BACKGROUND_TYPE_NUMBER},
    {"存货(万)", "BackLog", BACKGROUND_TYPE_NUMBER},
    {"固定资产净值(万)", "FixedAssets", BACKGROUND_TYPE_NUMBER},
    {"净资产(万)", "EquityCapital", BACKGROUND_TYPE_NUMBER},
    {"资产总计(万)", "TotalCapital", BACKGROUND_TYPE_NUMBER},
    {"流动负债(万)", "CurrentLiabilities", BACKGROUND_TYPE_NUMBER},
    {"长期负债(万)", "FundedDebt", BACKGROUND_TYPE_NUMBER},
    {"主营业务收入(万)", "MainBusinessIncome", BACKGROUND_TYPE_NUMBER},
    {"主营业务利润(万)", "MainBusinessInterest", BACKGROUND_TYPE_NUMBER},
    {"其他业务利润(万)", "OtherBusinessIncome", BACKGROUND_TYPE_NUMBER},
    {"营业利润(万)", "BusinessInterest", BACKGROUND_TYPE_NUMBER},
    {"投资收益(万)", "InvestIncome", BACKGROUND_TYPE_NUMBER},
    {"利润总额(万)", "TotalInterest", BACKGROUND_TYPE_NUMBER},
    {"净利润(万)", "NetInterest", BACKGROUND_TYPE_NUMBER},
    {"未分配利润(万)", "UnDealedInterest", BACKGROUND_TYPE_NUMBER},
    {"资本公积金(万)", "CapitalReserve", BACKGROUND_TYPE_NUMBER},
    {"盈余公积金(万)", "CashCowReserve", BACKGROUND_TYPE_NUMBER},
    {"每股资本公积金", "CapitalReservePerShare", BACKGROUND_TYPE_NUMBER},
    {"每股净资产", "EquityCapitalPerShara", BACKGROUND_TYPE_NUMBER},
    {"每股收益", "IncomePerShare", BACKGROUND_TYPE_NUMBER},
    {"加权每股收益", "WeightedIncomePerShare", BACKGROUND_TYPE_NUMBER},
    {"净资产收益率％", "EquityCapitalRatio", BACKGROUND_TYPE_NUMBER},
    {"每股收益预测", "ExpectedIncomePerShare", BACKGROUND_TYPE_NUMBER},
    {"流动比例", "FloatingRatio", BACKGROUND_TYPE_NUMBER},
    {"速动比例", "SpeedRatio", BACKGROUND_TYPE_NUMBER},
};

// 转配股 stands here without a unit and in the financial table with one. The plain name is found here
// on the first pass, so only 转配股(万) reaches FinanceIndex.A2Shares.
const BackgroundField g_DividendFields[12] = {
    {"分红", "CashBonus", BACKGROUND_TYPE_NUMBER},
    {"送股", "StockBonus", BACKGROUND_TYPE_NUMBER},
    {"转增股", "OtherStockBonus", BACKGROUND_TYPE_NUMBER},
    {"配股", "RightIssues", BACKGROUND_TYPE_NUMBER},
    {"配股价", "SharesPlacingPrice", BACKGROUND_TYPE_NUMBER},
    {"转配股", "A2Right", BACKGROUND_TYPE_NUMBER},
    {"转配股价", "A2SharesPrice", BACKGROUND_TYPE_NUMBER},
    {"股权登记日", "RegisterDate", BACKGROUND_TYPE_DATE},
    {"除权日", "ExRightDate", BACKGROUND_TYPE_DATE},
    {"红股上市日", "BoundsTradingDate", BACKGROUND_TYPE_DATE},
    {"派息日", "CashPayingDate", BACKGROUND_TYPE_DATE},
    {"配股上市日", "A1SharesTradingDate", BACKGROUND_TYPE_DATE},
};

namespace
{
void DefaultBeep(UINT nType)
{
    ::MessageBeep(nType);
}

// Never NULL, since the setter puts DefaultBeep in place of a NULL, so ShowCellMessage calls it
// without a test.
SELECT_BEEP_FUNCTION s_pfnBeep = DefaultBeep;

// Indexed by the BACKGROUND_TABLE_ values that Lookup returns; the empty first entry keeps the
// names aligned with those values.
const char* const kTableNames[] = {"", "StockBasis", "FinanceIndex", "Dividend"};

// Characters an expression may hold besides field names.
const char kOperatorBytes[] = "+-*/01234567890().";

// A number as the query may carry it: an optional leading minus, digits and
// at most one point, at least one digit.
bool IsNumberText(const char* psz)
{
    // Only one minus in front is taken; a plus sign, a blank or an exponent makes the text fail in
    // the loop below.
    if (*psz == '-')
        psz++;
    int nDigits = 0;
    int nPoints = 0;
    for (; *psz != 0; psz++)
    {
        if (*psz >= '0' && *psz <= '9')
            nDigits++;
        else if (*psz == '.' && nPoints == 0)
            nPoints++;
        else
            return false;
    }
    // Refuses "", "-" and "." while "5." and ".5" pass.
    return nDigits > 0;
}

// One string literal of the dialect: the text with each quote doubled.
CString StringLiteral(const CString& strText)
{
    // Working byte by byte is sound for GBK text, as the second byte of a character is never the
    // quote's code. O'K becomes 'O''K'. An asterisk in the text is not changed, so inside a LIKE
    // pattern it still acts as a wildcard.
    CString str = "'";
    for (int i = 0; i < strText.GetLength(); i++)
    {
        const char c = strText[i];
        str += c;
        if (c == '\'')
            str += '\'';
    }
    return str + "'";
}

int FindIn(const BackgroundField* pFields, int nCount, const CString& strName)
{
    for (int i = 0; i < nCount; i++)
    {
        if (strName == pFields[i].m_pszName)
            return i;
    }
    return -1;
}

// Searches the three tables in a fixed order and returns the BACKGROUND_TABLE_ value of the first
// hit. On -1 strColumn and nType keep what the caller had in them.
int Lookup(const CString& strName, CString& strColumn, int& nType)
{
    // The counts repeat the array sizes given above; when a field is added or removed, both places
    // must change together.
    struct Table
    {
        const BackgroundField* pFields;
        int nCount;
        int nIndex;
    } const tables[] = {{g_BasisFields, 13, BACKGROUND_TABLE_BASIS},
                        {g_FinanceFields, 34, BACKGROUND_TABLE_FINANCE},
                        {g_DividendFields, 12, BACKGROUND_TABLE_DIVIDEND}};
    for (const Table& table : tables)
    {
        const int nEntry = FindIn(table.pFields, table.nCount, strName);
        if (nEntry >= 0)
        {
            strColumn = table.pFields[nEntry].m_pszColumn;
            nType = table.pFields[nEntry].m_nType;
            return table.nIndex;
        }
    }
    return -1;
}
} // namespace

void Gf_SetStockSelectBeep(SELECT_BEEP_FUNCTION pfnBeep)
{
    s_pfnBeep = pfnBeep != NULL ? pfnBeep : DefaultBeep;
}

// ---- Messages -----------------------------------------------------------------------------------

void CStockSelectDlg::ShowResourceMessage(UINT nIDText)
{
    ShowCellMessage(nIDText, 0, 0);
}

void CStockSelectDlg::ShowRowMessage(UINT nIDText, int nRow)
{
    ShowCellMessage(nIDText, nRow, 0);
}

// The one place where the page's resource messages are shown. Row and column are both handed to
// Format, in that order, so a text may use neither, the row alone, or the row and then the column;
// the wrappers above pass 0 for what their texts don't use.
void CStockSelectDlg::ShowCellMessage(UINT nIDText, int nRow, int nColumn)
{
    s_pfnBeep(MB_OK);
    CString strFormat;
    strFormat.LoadString(nIDText);
    CString strText;
    strText.Format(strFormat, nRow, nColumn);
    AfxMessageBox(strText, MB_OK | MB_ICONINFORMATION);
}

// ---- Pieces -------------------------------------------------------------------------------------

int CStockSelectDlg::ComparatorCode(LPCTSTR lpszText)
{
    // The position is the code, and SqlOperator lists its operators in the same order: ≥ is 1 in
    // both. Code 5, 含有, has no entry there and falls through to LIKE.
    static const char* const kComparators[] = {"＞", "≥", "＜", "≤", "＝", "含有"};
    if (lpszText == NULL || *lpszText == 0)
        return -1;
    for (int i = 0; i < 6; i++)
    {
        if (strcmp(lpszText, kComparators[i]) == 0)
            return i;
    }
    // Only an empty text counts as a missing comparator; a text that matches none of the six gets
    // code 0, the same as ＞.
    return 0;
}

CString CStockSelectDlg::SqlOperator(int nCode)
{
    static const char* const kOperators[] = {">", ">=", "<", "<=", "="};
    if (nCode >= 0 && nCode <= 4)
        return kOperators[nCode];
    return " LIKE ";
}

int CStockSelectDlg::LookupBackgroundField(LPCTSTR lpszName, CString& strColumn, int& nType)
{
    // NULL becomes an empty name, which matches no entry in either pass and so gives -1.
    const CString strName(lpszName != NULL ? lpszName : "");
    const int nTable = Lookup(strName, strColumn, nType);
    if (nTable >= 0)
        return nTable;
    // The field list offers financial fields without their unit.
    return Lookup(strName + "(万)", strColumn, nType);
}

int CStockSelectDlg::TranslateExpression(int nRow, LPCTSTR lpszExpression, CString& strColumns, int& nType)
{
    // Without an alias and a table list this is the plain form of the translation: the caller gets
    // the columns, the type and the table of the last field, or -1 after a message has been shown.
    return TranslateInto(nRow, lpszExpression, NULL, strColumns, nType, NULL);
}

// lpszAlias NULL: every column is written with its table's name; else with the
// alias, and only financial fields are allowed (year-to-year rows). The tables
// the expression uses are appended to *pTables in the order of first use.
int CStockSelectDlg::TranslateInto(int nRow, LPCTSTR lpszExpression, LPCTSTR lpszAlias, CString& strColumns,
                                   int& nType, std::vector<int>* pTables)
{
    strColumns.Empty();
    nType = -1;
    const CString strText(lpszExpression != NULL ? lpszExpression : "");
    const int nLength = strText.GetLength();
    int nTable = -1;
    int nDepth = 0;
    int nNames = 0;
    bool bOperators = false;
    CString strOut;
    int i = 0;
    // Each turn consumes either one whole field name or one operator byte. For example 净利润/总股本
    // gives FinanceIndex.NetInterest/FinanceIndex.TotalShares.
    while (i <= nLength)
    {
        // A name: the GBK characters up to the next other byte.
        if (i < nLength && (BYTE)strText[i] >= 0x80)
        {
            // The scan steps over two bytes at a time because the second byte of a GBK character
            // may lie below 0x80 and would otherwise look like the end of the name. A lead byte
            // that ends the text counts as one, so nEnd never passes nLength.
            int nEnd = i;
            while (nEnd < nLength && (BYTE)strText[nEnd] >= 0x80)
                nEnd += nEnd + 1 < nLength ? 2 : 1;
            // A financial field may carry its unit, as the field list shows it.
            static const CString strUnit = "(万)";
            // The unit starts with an ASCII parenthesis, where the scan above stops. It has to be
            // taken into the name here, or its "(" would be counted as an operator and the 万
            // looked up as a field.
            if (strText.Mid(nEnd, strUnit.GetLength()) == strUnit)
                nEnd += strUnit.GetLength();
            const CString strName = strText.Mid(i, nEnd - i);
            CString strColumn;
            int nFieldType = 0;
            const int nFieldTable = LookupBackgroundField(strName, strColumn, nFieldType);
            if (nFieldTable < 0)
            {
                ShowRowMessage(IDS_SELECT_UNKNOWN_FIELD, nRow);
                return -1;
            }
            // The fields of one expression must share a type, since the row's values are checked
            // and written by that single type. Different tables may be mixed; the joins are added
            // later.
            if (nType >= 0 && nFieldType != nType)
            {
                ShowCellMessage(IDS_SELECT_WRONG_TYPE, nRow, 1);
                return -1;
            }
            // Both aliases of the year-to-year query stand for FinanceIndex, so a column of
            // another table wouldn't exist under them.
            if (lpszAlias != NULL && nFieldTable != BACKGROUND_TABLE_FINANCE)
            {
                ShowRowMessage(IDS_SELECT_NOT_ACROSS_YEARS, nRow);
                return -1;
            }
            nType = nFieldType;
            nTable = nFieldTable;
            nNames++;
            strOut += CString(lpszAlias != NULL ? lpszAlias : kTableNames[nFieldTable]) + "." + strColumn;
            if (pTables != NULL)
            {
                // Each table is listed once, in order of first use; a second entry would name it
                // twice in the FROM list.
                bool bKnown = false;
                for (int nUsed : *pTables)
                    bKnown = bKnown || nUsed == nFieldTable;
                if (!bKnown)
                    pTables->push_back(nFieldTable);
            }
            i = nEnd;
            continue;
        }
        if (i == nLength)
            break;
        const char c = strText[i];
        // Blanks and Latin letters end up here too, so nothing but column names and these bytes
        // gets into the output.
        if (strchr(kOperatorBytes, c) == NULL)
        {
            ShowRowMessage(IDS_SELECT_BAD_CHARACTER, nRow);
            return -1;
        }
        // A closing parenthesis before its opening one would reach the
        // server as a query it cannot read.
        if (c == '(')
            nDepth++;
        else if (c == ')' && --nDepth < 0)
        {
            ShowRowMessage(IDS_SELECT_PARENTHESES, nRow);
            return -1;
        }
        bOperators = true;
        strOut += c;
        i++;
    }
    // A negative depth was refused in the loop, so what is left here is an opening parenthesis
    // that was never closed.
    if (nDepth != 0)
    {
        ShowRowMessage(IDS_SELECT_PARENTHESES, nRow);
        return -1;
    }
    // An expression of digits alone, such as 1+2, is refused. This also guarantees that a
    // translated row has put at least one table into pTables, which BuildSinglePeriodQuery needs
    // when it reads tables[0].
    if (nNames == 0)
    {
        ShowRowMessage(IDS_SELECT_UNKNOWN_FIELD, nRow);
        return -1;
    }
    // An aliased value is multiplied by a factor: keep it whole.
    strColumns = lpszAlias != NULL && bOperators ? "(" + strOut + ")" : strOut;
    return nTable;
}

// Checks a value against the type of its expression and rewrites dates in place. The buffer must
// hold at least 13 bytes, as a date literal is 12 characters and a zero. Text passes unchanged
// because the caller quotes it. nColumn serves the message only and counts from 1.
int CStockSelectDlg::CheckConditionValue(int nRow, int nColumn, int nType, char* pszValue)
{
    if (nType == BACKGROUND_TYPE_TEXT)
        return 1;
    if (nType == BACKGROUND_TYPE_DATE)
    {
        bool bDigits = strlen(pszValue) == 8;
        for (int i = 0; bDigits && i < 8; i++)
            bDigits = pszValue[i] >= '0' && pszValue[i] <= '9';
        if (bDigits)
        {
            // 20010315 splits into 2001, 3 and 15 and is written back as #2001/03/15#.
            const int nDate = atoi(pszValue);
            const int nYear = nDate / 10000;
            const int nMonth = nDate / 100 % 100;
            const int nDay = nDate % 100;
            if (nYear >= 1970 && nYear <= 2038 && nMonth >= 1 && nMonth <= 12 && nDay >= 1 && nDay <= 31)
            {
                snprintf(pszValue, 13, "#%04d/%02d/%02d#", nYear, nMonth, nDay);
                return 1;
            }
        }
        ShowCellMessage(IDS_SELECT_BAD_DATE, nRow, nColumn);
        return 0;
    }
    if (!IsNumberText(pszValue))
    {
        ShowCellMessage(IDS_SELECT_WRONG_TYPE, nRow, nColumn);
        return 0;
    }
    return 1;
}

// The comparison of one value column of a single-period row, written to strOut:
// 1, or 0 after a message. Message columns count from 1.
int CStockSelectDlg::AppendComparison(int nRow, int nValueColumn, int nCode, int nType, const CString& strExpression,
                                      CString& strOut)
{
    const CString strValue = m_SingleGrid.GetItemText(nRow, nValueColumn);
    // The 16 zero bytes beyond the text end the string and leave room for the date literal, which
    // is longer than the eight digits it replaces.
    std::vector<char> value(strValue.GetLength() + 16, 0);
    memcpy(value.data(), (LPCTSTR)strValue, strValue.GetLength());
    if (!CheckConditionValue(nRow, nValueColumn + 1, nType, value.data()))
        return 0;
    const CString strChecked(value.data());
    // For text, ＝ means "contains", just as 含有 does: 行业 ＝ 银行 gives StockBasis.Business LIKE
    // '*银行*'. Other comparators on text compare with the plain literal, while checked numbers and
    // dates go in without quotes.
    if ((nType == BACKGROUND_TYPE_TEXT && nCode == 4) || nCode == 5)
        strOut += strExpression + SqlOperator(5) + StringLiteral("*" + strChecked + "*");
    else
        strOut += strExpression + SqlOperator(nCode) + (nType == BACKGROUND_TYPE_TEXT ? StringLiteral(strChecked)
                                                                                      : strChecked);
    return 1;
}

// ---- The query ----------------------------------------------------------------------------------

int CStockSelectDlg::BuildBackgroundQuery()
{
    // 0 means the background conditions are switched off; the stored query is then left as it was,
    // so the caller has to go by the return value.
    if (IsDlgButtonChecked(IDC_SELECT_USE_BACKGROUND) != BST_CHECKED)
        return 0;
    // Built in a local string, so the member receives a complete query or is emptied, never a
    // half-built one.
    CString strQuery;
    const int nResult = IsDlgButtonChecked(IDC_SELECT_VERTICAL) == BST_CHECKED ? BuildYearToYearQuery(strQuery)
                                                                               : BuildSinglePeriodQuery(strQuery);
    if (nResult != 1)
    {
        // A wrong condition: the user sees the page that holds it; no old
        // query goes out by mistake.
        m_strBackgroundQuery.Empty();
        if (m_nCurrentPage != SELECT_PAGE_BACKGROUND && m_Tab.GetSafeHwnd() != NULL)
        {
            // Selecting a tab by code sends no selection-change notice to the dialog, so the page
            // and the current-page index are set by hand as well.
            m_Tab.SetCurSel(SELECT_PAGE_BACKGROUND);
            ShowPage(SELECT_PAGE_BACKGROUND);
            m_nCurrentPage = SELECT_PAGE_BACKGROUND;
        }
        return -1;
    }
    m_strBackgroundQuery = strQuery;
    return 1;
}

int CStockSelectDlg::BuildSinglePeriodQuery(CString& strQuery)
{
    CConditionGrid& grid = m_SingleGrid;
    const int nRows = grid.GetRowCount();
    if (nRows <= grid.GetFixedRowCount())
    {
        Gf_WarnAndFocus(this, "请添加背景资料选股的选择条件!", IDC_SELECT_SINGLE_GRID);
        return -1;
    }
    BOOL bYear = FALSE;
    // The year is required even when no row uses a financial or dividend field, because it is
    // checked before the rows are read.
    const int nYear = (int)GetDlgItemInt(IDC_SELECT_YEAR, &bYear, FALSE);
    if (!bYear || nYear < 1990 || nYear > 2038)
    {
        Gf_WarnAndFocus(this, "财政年度应在1990到2038之间!", IDC_SELECT_YEAR);
        return -1;
    }
    m_nQueryYear = nYear;
    // A report period is text made of the year and the closing month, such as 2001.06 for the half
    // year and 2001.12 for the full year.
    CString strPeriod;
    strPeriod.Format("%d%s", nYear, IsDlgButtonChecked(IDC_SELECT_MIDYEAR) == BST_CHECKED ? ".06" : ".12");
    const char* pszJoiner = IsDlgButtonChecked(IDC_SELECT_ROWS_ANY) == BST_CHECKED ? " OR " : " AND ";

    std::vector<int> tables;
    CString strRows;
    // Grid columns of a row: 0 the expression, then three pairs of comparator and value in 1 and
    // 2, 3 and 4, 5 and 6. The first pair is required, the others are optional. Messages count
    // columns from 1, so value column 2 is reported as 3.
    for (int nRow = grid.GetFixedRowCount(); nRow < nRows; nRow++)
    {
        CString strExpression;
        int nType = 0;
        if (TranslateInto(nRow, grid.GetItemText(nRow, 0), NULL, strExpression, nType, &tables) < 0)
            return -1;
        if (grid.GetItemText(nRow, 2).IsEmpty())
        {
            ShowCellMessage(IDS_SELECT_NO_VALUE, nRow, 3);
            return -1;
        }
        // A comparison without its operator would reach the server as a query
        // it cannot read.
        const int nCode1 = ComparatorCode(grid.GetItemText(nRow, 1));
        if (nCode1 < 0)
        {
            ShowRowMessage(IDS_SELECT_NO_COMPARATOR1, nRow);
            return -1;
        }
        if (nRow > grid.GetFixedRowCount())
            strRows += pszJoiner;
        strRows += "(";
        if (!AppendComparison(nRow, 2, nCode1, nType, strExpression, strRows))
            return -1;
        // The second pair is joined with AND and the third with OR. As AND binds tighter, a row
        // reads (x>1 AND x<5 OR x=9): the third value is an alternative to the first two together.
        struct Further
        {
            int nComparatorColumn;
            int nValueColumn;
            const char* pszJoin;
            UINT nIDNoComparator;
        } const further[] = {{3, 4, " AND ", IDS_SELECT_NO_COMPARATOR2}, {5, 6, " OR ", IDS_SELECT_NO_COMPARATOR3}};
        for (const Further& f : further)
        {
            // The value decides whether a pair counts; a comparator left standing beside an empty
            // value is ignored.
            if (grid.GetItemText(nRow, f.nValueColumn).IsEmpty())
                continue;
            const int nCode = ComparatorCode(grid.GetItemText(nRow, f.nComparatorColumn));
            if (nCode < 0)
            {
                ShowRowMessage(f.nIDNoComparator, nRow);
                return -1;
            }
            strRows += f.pszJoin;
            if (!AppendComparison(nRow, f.nValueColumn, nCode, nType, strExpression, strRows))
                return -1;
        }
        strRows += ")";
    }

    // There is at least one table, since every row has passed TranslateInto, which refuses an
    // expression without a field.
    const CString strFirst = kTableNames[tables[0]];
    strQuery = "SELECT DISTINCT " + strFirst + ".StockCode FROM ";
    for (size_t i = 0; i < tables.size(); i++)
        strQuery += CString(i > 0 ? "," : "") + kTableNames[tables[i]];
    // The parentheses around all rows matter when they are joined with OR: without them the joins
    // and period limits added below would bind to the last row only. For 2001.12 and 每股收益 ≥ 0.5
    // the result ends in WHERE ((FinanceIndex.IncomePerShare>=0.5)) AND
    // FinanceIndex.FinanceDate='2001.12'.
    strQuery += " WHERE (" + strRows + ")";
    bool bFinance = false;
    bool bDividend = false;
    for (size_t i = 0; i < tables.size(); i++)
    {
        // Every further table is tied to the first by the stock code; otherwise the FROM list
        // would pair each stock with the rows of all others.
        if (i > 0)
            strQuery += CString(" AND ") + kTableNames[tables[i]] + ".StockCode=" + strFirst + ".StockCode";
        bFinance = bFinance || tables[i] == BACKGROUND_TABLE_FINANCE;
        bDividend = bDividend || tables[i] == BACKGROUND_TABLE_DIVIDEND;
    }
    if (bFinance)
        strQuery += " AND FinanceIndex.FinanceDate=" + StringLiteral(strPeriod);
    // Dividend rows are limited by their announcement date to the calendar year entered; the
    // half-year choice has no effect on them.
    if (bDividend)
    {
        CString strYear;
        strYear.Format(" AND Dividend.AnnounceDate>=#%04d/01/01# AND Dividend.AnnounceDate<=#%04d/12/31#", nYear,
                       nYear);
        strQuery += strYear;
    }
    return 1;
}

// The report period of a year-to-year row's year column and the kind beside
// it: 1, or 0 after message 33876 (columns counted from 1).
int CStockSelectDlg::ReadReportPeriod(int nRow, int nYearColumn, CString& strPeriod)
{
    const CString strYear = m_YearsGrid.GetItemText(nRow, nYearColumn);
    bool bDigits = strYear.GetLength() == 4;
    for (int i = 0; bDigits && i < 4; i++)
        bDigits = strYear[i] >= '0' && strYear[i] <= '9';
    // Text that isn't exactly four digits becomes year 0 and so fails the same range test.
    const int nYear = bDigits ? atoi(strYear) : 0;
    if (nYear < 1970 || nYear > 2038)
    {
        ShowCellMessage(IDS_SELECT_BAD_YEAR, nRow, nYearColumn + 1);
        return 0;
    }
    // The kind stands in the column right after the year; anything other than 中报 counts as the
    // full-year report.
    const bool bMidYear = m_YearsGrid.GetItemText(nRow, nYearColumn + 1) == "中报";
    strPeriod.Format("%04d%s", nYear, bMidYear ? ".06" : ".12");
    return 1;
}

int CStockSelectDlg::BuildYearToYearQuery(CString& strQuery)
{
    CConditionGrid& grid = m_YearsGrid;
    const int nRows = grid.GetRowCount();
    if (nRows <= grid.GetFixedRowCount())
    {
        ShowResourceMessage(IDS_SELECT_NO_YEAR_ROWS);
        return -1;
    }
    const bool bIntersect = IsDlgButtonChecked(IDC_SELECT_ROWS_ALL) == BST_CHECKED;
    int nNested = 0;
    // Grid columns of a row: 0 the expression, 1 and 2 the first report's year and kind, 3 the
    // direction, 4 and 5 the second report's year and kind, 6 the percentage.
    for (int nRow = grid.GetFixedRowCount(); nRow < nRows; nRow++)
    {
        const CString strExpression = grid.GetItemText(nRow, 0);
        CString strFirst, strSecond;
        int nType = 0;
        // The same expression is written twice, as f1 for the first report and f2 for the second.
        // The || stops at the first failure, so the user sees one message and not two.
        if (TranslateInto(nRow, strExpression, "f1", strFirst, nType, NULL) < 0 ||
            TranslateInto(nRow, strExpression, "f2", strSecond, nType, NULL) < 0)
            return -1;
        CString strPeriod1, strPeriod2;
        if (!ReadReportPeriod(nRow, 1, strPeriod1) || !ReadReportPeriod(nRow, 4, strPeriod2))
            return -1;
        if (strPeriod1 == strPeriod2)
        {
            ShowRowMessage(IDS_SELECT_SAME_PERIOD, nRow);
            return -1;
        }
        const CString strPercent = grid.GetItemText(nRow, 6);
        if (!IsNumberText(strPercent))
        {
            ShowCellMessage(IDS_SELECT_BAD_PERCENT, nRow, 7);
            return -1;
        }
        const double fRate = atof(strPercent) / 100.0;
        const bool bAbove = grid.GetItemText(nRow, 3) == "高于";
        const char* pszDirection = bAbove ? ">=" : "<=";
        const char* pszOpposite = bAbove ? "<=" : ">=";
        const char* pszOperator = fRate > 0 ? pszDirection : pszOpposite;
        CString strUp, strDown;
        // The factors keep two decimals, so the percentage works in whole steps: 12.3 gives 1.12
        // and 0.88.
        strUp.Format("%.2f", 1 + fRate);
        strDown.Format("%.2f", 1 - fRate);
        // The sign of the second value picks the factor, because a rise from a negative base makes
        // the multiple smaller. With 高于 and 20, a base of 100 needs at least 1.20*100 = 120, and a
        // base of -100 at least 0.80*-100 = -80. A base of 0 meets neither branch, so that stock
        // is not selected.
        const CString strEither = "(" + strSecond + ">0 AND " + strFirst + pszOperator + strUp + "*" + strSecond +
                                  ") OR (" + strSecond + "<0 AND " + strFirst + pszOperator + strDown + "*" +
                                  strSecond + ")";
        const CString strCondition =
            bAbove ? strFirst + pszOperator + strSecond + " AND (" + strEither + ")" : strEither;
        // FinanceIndex is joined with itself on the stock code, one alias per report. The periods
        // hold only digits and a point, so they can be put between quotes directly.
        const CString strSub = "SELECT DISTINCT f1.StockCode FROM FinanceIndex AS f1,FinanceIndex AS f2 WHERE "
                               "f1.StockCode=f2.StockCode AND f1.FinanceDate='" +
                               strPeriod1 + "' AND f2.FinanceDate='" + strPeriod2 + "' AND (" + strCondition + ")";
        if (nRow == grid.GetFixedRowCount())
            strQuery = strSub;
        else if (bIntersect)
        {
            // "All rows" nests the queries: each further row goes inside the one before, as A AND
            // f1.StockCode IN (B AND f1.StockCode IN (C)). Within each level f1 means that level's
            // own table. The parentheses stay open until all rows are written, and nNested counts
            // them.
            strQuery += " AND f1.StockCode IN (" + strSub;
            nNested++;
        }
        else
            strQuery += " UNION " + strSub;
    }
    for (int i = 0; i < nNested; i++)
        strQuery += ")";
    return 1;
}
