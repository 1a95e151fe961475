/*
 * Gathers the rules of a stock search on four pages that share one dialog window: a tab change
 * hides the other pages' controls, shows the new page's own and refills its lists. Background and
 * quote conditions are rows in grids, condition formulas are heap copies in m_arConditionFormulas,
 * and one indicator formula is copied into m_Indicator. m_nCurrentPage tells the add, delete and
 * formula handlers which page they serve, so it has to be set before they run. OnInitDialog fills
 * the controls once they are attached; closing with Cancel just hides the window, so the entered
 * rules stay.
 */
#include "StockSelectDlg.h"

#include "Coordinator.h"
#include "DataExchange.h"
#include "Dc.h"
#include "DialogHelpers.h"
#include "GroupManager.h"
#include "ModalAnswerer.h"
#include "SelectIds.h"
#include "SelfFormulaMgr.h"
#include "StringArray.h"
#include "WinApp.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>

CStockSelectDlg* g_pStockSelectDlg = NULL;

namespace
{
// Indexed by page number, like kPageControls below; both must keep the order of the SELECT_PAGE_
// constants.
const char* const kPageTitles[SELECT_PAGE_COUNT] = {"背景资料选股", "报价选股", "条件选股", "指标选股"};

// The position in this table is the category number that GetCategoryFields switches on, so the two
// must be changed together.
const char* const kCategories[] = {"基本情况", "股本结构", "资产及负债", "利润及分配", "分红及送配", "财务比率"};

// None of these names holds a '(', so OnAddRow puts them into the quote grid unshortened.
const char* const kQuoteFields[] = {"最新价", "开盘价", "最高价", "最低价",  "收盘价", "现量",   "成交量",
                                    "金额",   "总金额", "涨跌",   "涨跌％",  "外盘",   "内盘",   "委比％",
                                    "委差",   "量比",   "均价",   "手／比", "换手％", "市盈率", "市净率"};

// The list box shows these in table order, and the chosen index itself is stored as the
// indicator's comparator; a new entry in the middle would shift the meaning of stored values.
const char* const kComparators[] = {"高于", "低于", "等于", "介于两者之间", "由下向上穿过", "由上向下穿过"};
// Index of "介于两者之间" in kComparators, the one comparator for which the second value field is shown.
const int COMPARATOR_BETWEEN = 3;

// InitGrid reads exactly seven headings from each of these two tables.
const char* const kConditionHeads[] = {"指标表达式", "比较符", "条件一", "(且)比较符", "条件二", "(或)比较符", "条件三"};
const char* const kYearsHeads[] = {"指标", "财政年度", "属性", "比较符", "财政年度", "属性", "增长/减少百分比"};

// The controls of each page; the three grids are left to the page's own
// rules (page 0 shows the grid of its mode).
const int kPage0[] = {IDC_SELECT_CATEGORY,     IDC_SELECT_FIELD,       IDC_SELECT_ADD_ROW,    IDC_SELECT_DELETE_ROW,
                      IDC_SELECT_HORIZONTAL,   IDC_SELECT_VERTICAL,    IDC_SELECT_YEAR,       IDC_SELECT_YEAR_SPIN,
                      IDC_SELECT_MIDYEAR,      IDC_SELECT_ANNUAL,      IDC_SELECT_ROWS_ALL,   IDC_SELECT_ROWS_ANY,
                      IDC_SELECT_MODE_FRAME,   IDC_SELECT_YEAR_LABEL,  IDC_SELECT_REPORT_FRAME, IDC_SELECT_JOIN_FRAME,
                      IDC_SELECT_CATEGORY_LABEL, IDC_SELECT_FIELD_LABEL, IDC_SELECT_GRID_FRAME, IDC_SELECT_GRID_HINT};
// The field list, the row buttons and some labels also belong to page 0; ShowPage therefore hides
// the other pages first and shows the new page's controls afterwards.
const int kPage1[] = {IDC_SELECT_FIELD,       IDC_SELECT_ADD_ROW,    IDC_SELECT_DELETE_ROW, IDC_SELECT_QUOTE_GRID,
                      IDC_SELECT_QUOTE_ALL,   IDC_SELECT_QUOTE_ANY,  IDC_SELECT_FIELD_LABEL, IDC_SELECT_GRID_FRAME,
                      IDC_SELECT_GRID_HINT,   IDC_SELECT_QUOTE_FRAME};
// The formula list, its parameters and the date range: pages 2 and 3.
#define SELECT_FORMULA_CONTROLS                                                                                        \
    IDC_SELECT_FORMULA_LIST, IDC_SELECT_PARAM_CAPTION, IDC_SELECT_PARAM_FRAME, IDC_SELECT_PARAM1, IDC_SELECT_PARAM2,   \
        IDC_SELECT_PARAM3, IDC_SELECT_PARAM4, IDC_SELECT_NO_DATES, IDC_SELECT_DATES, IDC_SELECT_START_YEAR,            \
        IDC_SELECT_START_MONTH, IDC_SELECT_START_DAY, IDC_SELECT_END_YEAR, IDC_SELECT_END_MONTH, IDC_SELECT_END_DAY,   \
        IDC_SELECT_DATE_FRAME, IDC_SELECT_DATE_TO, IDC_SELECT_START_YEAR_LABEL, IDC_SELECT_START_MONTH_LABEL,          \
        IDC_SELECT_START_DAY_LABEL, IDC_SELECT_END_YEAR_LABEL, IDC_SELECT_END_MONTH_LABEL, IDC_SELECT_END_DAY_LABEL
const int kPage2[] = {SELECT_FORMULA_CONTROLS,  IDC_SELECT_CONDITIONS, IDC_SELECT_ADD_CONDITION,
                      IDC_SELECT_DELETE_CONDITION, IDC_SELECT_TEST,    IDC_SELECT_FORMULAS_ALL,
                      IDC_SELECT_FORMULAS_ANY,  IDC_SELECT_TEST_DAYS,  IDC_SELECT_TEST_DAYS_LABEL,
                      IDC_SELECT_TEST_RATE,     IDC_SELECT_TEST_FRAME, IDC_SELECT_TEST_RATE_LABEL};
// Value two is listed here and so appears with the page; the OnComparatorChange call in ShowPage
// then hides it again unless the comparator needs it.
const int kPage3[] = {SELECT_FORMULA_CONTROLS, IDC_SELECT_LINES, IDC_SELECT_COMPARATOR, IDC_SELECT_VALUE1,
                      IDC_SELECT_VALUE2};
#undef SELECT_FORMULA_CONTROLS

// Pairs a table with its length, since the four id tables differ in size and a bare pointer would
// lose it.
struct PageControls
{
    const int* pIds;
    int nCount;
};
const PageControls kPageControls[SELECT_PAGE_COUNT] = {{kPage0, (int)(sizeof(kPage0) / sizeof(int))},
                                                       {kPage1, (int)(sizeof(kPage1) / sizeof(int))},
                                                       {kPage2, (int)(sizeof(kPage2) / sizeof(int))},
                                                       {kPage3, (int)(sizeof(kPage3) / sizeof(int))}};

// Start year, month, day, then the end date: the same order as anDate in OnInitDialog, which fills
// the fields by index.
const int kDateFields[] = {IDC_SELECT_START_YEAR, IDC_SELECT_START_MONTH, IDC_SELECT_START_DAY,
                           IDC_SELECT_END_YEAR,   IDC_SELECT_END_MONTH,   IDC_SELECT_END_DAY};

// The first selected item of a list view, -1 when none.
int FirstSelected(CListCtrl& list)
{
    // A NULL position means that no row is selected; otherwise GetNextSelectedItem returns the row
    // at that position and moves on, which a single lookup can ignore.
    POSITION pos = list.GetFirstSelectedItemPosition();
    return pos != NULL ? list.GetNextSelectedItem(pos) : -1;
}
} // namespace

BEGIN_MESSAGE_MAP(CStockSelectDlg, CDialog)
    ON_NOTIFY(TCN_SELCHANGE, IDC_SELECT_TAB, OnTabChange)
    ON_CBN_SELCHANGE(IDC_SELECT_CATEGORY, OnCategoryChange)
    ON_BN_CLICKED(IDC_SELECT_ADD_ROW, OnAddRow)
    ON_BN_CLICKED(IDC_SELECT_DELETE_ROW, OnDeleteRow)
    ON_BN_CLICKED(IDC_SELECT_HORIZONTAL, OnHorizontal)
    ON_BN_CLICKED(IDC_SELECT_VERTICAL, OnVertical)
    ON_BN_CLICKED(IDC_SELECT_NO_DATES, OnNoDateRange)
    ON_BN_CLICKED(IDC_SELECT_DATES, OnDateRange)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_SELECT_FORMULA_LIST, OnFormulaItemChanged)
    ON_BN_CLICKED(IDC_SELECT_ADD_CONDITION, OnAddCondition)
    ON_BN_CLICKED(IDC_SELECT_DELETE_CONDITION, OnDeleteCondition)
    ON_LBN_SELCHANGE(IDC_SELECT_COMPARATOR, OnComparatorChange)
    ON_BN_CLICKED(IDC_SELECT_RUN, OnSelect)
    ON_BN_CLICKED(IDC_SELECT_TEST, OnTest)
    ON_WM_TIMER()
    ON_MESSAGE(WM_STOCKSELECT_RESULT, OnSelectResult)
    ON_MESSAGE(WM_STOCKSELECT_TESTRESULT, OnTestResult)
END_MESSAGE_MAP()

CStockSelectDlg::CStockSelectDlg(CWnd* pParent)
    : CDialog(IDD_STOCK_SELECT, pParent), m_SingleGrid(1), m_YearsGrid(1), m_QuoteGrid(1), m_nBackgroundMode(0),
      m_nFiscalYear(CTime::GetCurrentTime().GetYear()), m_nRowJoin(0), m_nReportKind(0), m_nDateRange(0),
      m_bUseBackground(1), m_bUseCondition(0), m_bUseIndicator(0), m_bUseQuote(0), m_nConditionOption(0),
      m_nSelectedFormulas(0), m_byFlags(0), m_nQueryYear(0), m_nCurrentPage(SELECT_PAGE_BACKGROUND)
{
    for (int i = 0; i < SELECT_PAGE_COUNT; i++)
    {
        m_Pages[i].m_byIndex = BYTE(i);
        m_Pages[i].m_strTitle = kPageTitles[i];
    }
    // Zero-filled, the indicator has comparator 0 ("高于") until a choice is made in the comparator
    // list.
    memset(&m_Indicator, 0, sizeof(m_Indicator));
}

CStockSelectDlg::~CStockSelectDlg()
{
    // Harmless after DestroyWindow has already run: both helpers leave their array empty, so no
    // object is deleted twice.
    DeleteConditionFormulas();
    DeleteQuoteConditions();
}

void CStockSelectDlg::DeleteConditionFormulas()
{
    // The array stores plain pointers and frees nothing itself; the cast gives delete the real
    // type, and RemoveAll afterwards drops the dead pointers.
    for (int i = 0; i < m_arConditionFormulas.GetSize(); i++)
        delete static_cast<CBaseIndexSet*>(m_arConditionFormulas.GetAt(i));
    m_arConditionFormulas.RemoveAll();
}

void CStockSelectDlg::DeleteQuoteConditions()
{
    for (int i = 0; i < m_arQuoteConditions.GetSize(); i++)
        delete static_cast<StockQuoteCondition*>(m_arQuoteConditions.GetAt(i));
    m_arQuoteConditions.RemoveAll();
}

// Releases the condition formulas and leaves the quote records in place, unlike DestroyWindow,
// which frees both.
void CStockSelectDlg::FreeItems()
{
    DeleteConditionFormulas();
}

BOOL CStockSelectDlg::DestroyWindow()
{
    DeleteConditionFormulas();
    DeleteQuoteConditions();
    return CDialog::DestroyWindow();
}

void CStockSelectDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // DDX_Control attaches each member to its window on the first exchange, which
    // CDialog::OnInitDialog starts; before that the grids and lists have no window to work on.
    DDX_Control(pDX, IDC_SELECT_SINGLE_GRID, m_SingleGrid);
    DDX_Control(pDX, IDC_SELECT_YEARS_GRID, m_YearsGrid);
    DDX_Control(pDX, IDC_SELECT_QUOTE_GRID, m_QuoteGrid);
    DDX_Control(pDX, IDC_SELECT_YEAR_SPIN, m_YearSpin);
    DDX_Control(pDX, IDC_SELECT_FIELD, m_FieldList);
    DDX_Control(pDX, IDC_SELECT_CATEGORY, m_CategoryList);
    DDX_Control(pDX, IDC_SELECT_GROUP, m_GroupList);
    DDX_Control(pDX, IDC_SELECT_FORMULA_LIST, m_FormulaList);
    DDX_Control(pDX, IDC_SELECT_TAB, m_Tab);
    DDX_Control(pDX, IDC_SELECT_LINES, m_LineList);
    DDX_Control(pDX, IDC_SELECT_COMPARATOR, m_ComparatorList);
    DDX_Control(pDX, IDC_SELECT_CONDITIONS, m_ConditionList);
    // DDX_Radio takes the first button of a group and exchanges a zero-based index: horizontal
    // checked gives mode 0, the next button in the group gives 1.
    DDX_Radio(pDX, IDC_SELECT_HORIZONTAL, m_nBackgroundMode);
    DDX_Text(pDX, IDC_SELECT_YEAR, m_nFiscalYear);
    // Must directly follow the exchange of the year, because a failed check returns the focus to
    // the control exchanged last. When reading, a year such as 1989 ends the exchange here, so the
    // members below keep their old values.
    DDV_MinMaxInt(pDX, m_nFiscalYear, 1990, 2038);
    DDX_Radio(pDX, IDC_SELECT_ROWS_ALL, m_nRowJoin);
    DDX_Radio(pDX, IDC_SELECT_MIDYEAR, m_nReportKind);
    DDX_Radio(pDX, IDC_SELECT_NO_DATES, m_nDateRange);
    DDX_Check(pDX, IDC_SELECT_USE_BACKGROUND, m_bUseBackground);
    DDX_Check(pDX, IDC_SELECT_USE_CONDITION, m_bUseCondition);
    DDX_Check(pDX, IDC_SELECT_USE_INDICATOR, m_bUseIndicator);
    DDX_Check(pDX, IDC_SELECT_USE_QUOTE, m_bUseQuote);
    DDX_Radio(pDX, IDC_SELECT_FORMULAS_ALL, m_nConditionOption);
}

// Brings a grid to its empty state: one fixed heading row and seven columns. Condition rows are
// inserted below it later, so row 0 is never a condition and the row checks subtract or compare
// with the fixed row count.
void CStockSelectDlg::InitGrid(CConditionGrid& grid, const char* const* ppszHeads)
{
    grid.SetRowCount(1);
    grid.SetFixedRowCount(1);
    grid.SetColumnCount(7);
    grid.SetEditable(TRUE);
    for (int nCol = 0; nCol < 7; nCol++)
        grid.SetColumnState(nCol, 0);
    grid.ResetCells();
    CClientDC dc(&grid);
    for (int nCol = 0; nCol < 7; nCol++)
    {
        grid.SetItemText(0, nCol, ppszHeads[nCol]);
        // Heading width plus 12 pixels, but at least 56: a heading 30 pixels wide would need 42
        // and gets 56, one of 60 gets 72.
        const int nWidth = dc.GetTextExtent(ppszHeads[nCol]).cx + 12;
        grid.SetColumnWidth(nCol, nWidth < 56 ? 56 : nWidth);
    }
}

BOOL CStockSelectDlg::OnInitDialog()
{
    // Has to come first: it runs DoDataExchange, which attaches the control members used in the
    // steps below.
    CDialog::OnInitDialog();
    // 1. No formula chosen; quote rows joined by AND; the test's days and rate.
    m_nSelectedFormulas = 0;
    CheckRadioButton(IDC_SELECT_QUOTE_ALL, IDC_SELECT_QUOTE_ANY, IDC_SELECT_QUOTE_ALL);
    SetDlgItemInt(IDC_SELECT_TEST_DAYS, 10);
    SetDlgItemInt(IDC_SELECT_TEST_RATE, 10);
    // 2. The date range: one year back to today.
    m_tmEnd = CTime::GetCurrentTime();
    // Starts at midnight, while the end keeps the current time of day. On 29 February the year
    // before has no such day, and the C runtime carries the date on to 1 March.
    m_tmStart = CTime(m_tmEnd.GetYear() - 1, m_tmEnd.GetMonth(), m_tmEnd.GetDay(), 0, 0, 0);
    const int anDate[6] = {m_tmStart.GetYear(), m_tmStart.GetMonth(), m_tmStart.GetDay(),
                           m_tmEnd.GetYear(),   m_tmEnd.GetMonth(),   m_tmEnd.GetDay()};
    for (int i = 0; i < 6; i++)
        SetDlgItemInt(kDateFields[i], anDate[i]);
    // 3. The indicator's values and comparators.
    SetDlgItemText(IDC_SELECT_VALUE1, "0");
    SetDlgItemText(IDC_SELECT_VALUE2, "100");
    m_ComparatorList.ResetContent();
    for (const char* psz : kComparators)
        m_ComparatorList.AddString(psz);
    // 4. The parameter fields: decimal numbers without decimals, hidden.
    for (int i = 0; i < 4; i++)
    {
        // A control member may be attached to one window at a time, so a field that already has
        // its window is not subclassed again.
        if (m_ParamEdit[i].GetSafeHwnd() == NULL)
            m_ParamEdit[i].SubclassDlgItem(IDC_SELECT_PARAM1 + i, this, NUMEDIT_DECIMAL);
        m_ParamEdit[i].SetRange(0, FLT_MAX, 0);
        m_ParamEdit[i].ShowWindow(SW_HIDE);
    }
    // 5. The fiscal year.
    m_YearSpin.SetRange(1990, 2038);
    SetDlgItemInt(IDC_SELECT_YEAR, m_nFiscalYear);
    // 6. The grids; the year-to-year grid offers report kinds and directions.
    InitGrid(m_SingleGrid, kConditionHeads);
    InitGrid(m_QuoteGrid, kConditionHeads);
    InitGrid(m_YearsGrid, kYearsHeads);
    m_YearsGrid.SetMode(0);
    // 7. The pages.
    for (int i = 0; i < SELECT_PAGE_COUNT; i++)
        m_Tab.InsertItem(i, m_Pages[i].m_strTitle);
    // 8. The goods groups.
    if (GpUserGoodsGroups != NULL)
    {
        CString strName;
        CWordArray arIds;
        BYTE byKey = 0;
        // bFirst is TRUE for the first call and FALSE for the following ones, which carry the
        // enumeration on until it returns FALSE.
        for (BOOL bFirst = TRUE; GpUserGoodsGroups->GetNextGroup(strName, arIds, byKey, bFirst); bFirst = FALSE)
            m_GroupList.AddString(strName);
    }
    m_GroupList.SetCurSel(0);
    // 9. The formula list.
    m_FormulaList.InsertColumn(0, "", LVCFMT_LEFT, 110);
    m_FormulaList.InsertColumn(1, "", LVCFMT_LEFT, 180);
    // The parent is tried first, then the main window. If neither is a CCoordinator, the formula
    // list simply goes without icons.
    CCoordinator* pFrame = dynamic_cast<CCoordinator*>(GetParent());
    if (pFrame == NULL)
        pFrame = dynamic_cast<CCoordinator*>(AfxGetMainWnd());
    if (pFrame != NULL)
        m_FormulaList.SetImageList(pFrame->GetSmallImageList(), LVSIL_SMALL);
    // 10. The categories, page 0 in its mode.
    for (const char* psz : kCategories)
        m_CategoryList.AddString(psz);
    // The category must be selected before ShowPage, because FillFields takes the field names from
    // the current category.
    m_CategoryList.SetCurSel(0);
    m_Tab.SetCurSel(SELECT_PAGE_BACKGROUND);
    // Selecting a tab from code sends no change notification, so the page number is set and the
    // page shown by hand. ApplyBackgroundMode shows a grid only if this number is page 0.
    m_nCurrentPage = SELECT_PAGE_BACKGROUND;
    ShowPage(SELECT_PAGE_BACKGROUND);
    ApplyBackgroundMode();
    // Value two belongs to page 3 and "介于两者之间" only.
    ShowControl(IDC_SELECT_VALUE2, FALSE);
    return TRUE;
}

// Hides the window instead of ending the dialog, so the conditions, grids and formula copies are
// still there when it is shown again.
void CStockSelectDlg::OnCancel()
{
    ShowWindow(SW_HIDE);
}

// Empty so that the Enter key, which triggers IDOK, does not close the dialog through the base
// class.
void CStockSelectDlg::OnOK() {}

// ---- Pages --------------------------------------------------------------------------------------

void CStockSelectDlg::ShowControl(int nID, BOOL bShow)
{
    if (CWnd* pControl = GetDlgItem(nID))
        pControl->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

// Switches the visible page in three steps: hide the controls of all other pages and both
// background grids, show the page's own table, then let the page refill its lists and correct the
// visibility of what depends on a choice.
void CStockSelectDlg::ShowPage(int nPage)
{
    // Covers the -1 that the tab control returns when no tab is selected.
    if (nPage < 0 || nPage >= SELECT_PAGE_COUNT)
        return;
    for (int i = 0; i < SELECT_PAGE_COUNT; i++)
    {
        if (i == nPage)
            continue;
        for (int k = 0; k < kPageControls[i].nCount; k++)
            ShowControl(kPageControls[i].pIds[k], FALSE);
    }
    // These two grids are in none of the page tables, because page 0 shows one of them at a time;
    // both are hidden here and the page 0 case brings back the right one.
    ShowControl(IDC_SELECT_SINGLE_GRID, FALSE);
    ShowControl(IDC_SELECT_YEARS_GRID, FALSE);
    for (int k = 0; k < kPageControls[nPage].nCount; k++)
        ShowControl(kPageControls[nPage].pIds[k], TRUE);
    switch (nPage)
    {
    case SELECT_PAGE_BACKGROUND:
        ShowControl(m_nBackgroundMode == 0 ? IDC_SELECT_SINGLE_GRID : IDC_SELECT_YEARS_GRID, TRUE);
        FillFields();
        break;
    case SELECT_PAGE_QUOTE:
        // Pages 0 and 1 share this one list, so each replaces its contents on entry; page 0 does
        // so through FillFields.
        m_FieldList.ResetContent();
        for (const char* psz : kQuoteFields)
            m_FieldList.AddString(psz);
        m_FieldList.SetCurSel(0);
        break;
    case SELECT_PAGE_CONDITION:
        // Pages 2 and 3 share the formula list as well. Refilling it also drops the selection,
        // which is why the parameter fields are hidden at the end.
        FillFormulaList(FORMULA_KIND_SELECTION);
        EnableDateFields(IsDlgButtonChecked(IDC_SELECT_DATES) == BST_CHECKED);
        break;
    case SELECT_PAGE_INDICATOR:
        FillFormulaList(FORMULA_KIND_INDICATOR);
        OnComparatorChange();
        break;
    }
    // The parameter fields show only what a chosen formula has.
    if (nPage >= SELECT_PAGE_CONDITION)
    {
        for (int i = 0; i < 4; i++)
            m_ParamEdit[i].ShowWindow(SW_HIDE);
        SetDlgItemText(IDC_SELECT_PARAM_CAPTION, "");
    }
}

void CStockSelectDlg::OnTabChange(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // Reads the controls into the members before the switch, since ShowPage chooses the background
    // grid by m_nBackgroundMode.
    UpdateData(TRUE);
    const int nPage = m_Tab.GetCurSel();
    m_nCurrentPage = nPage;
    ShowPage(nPage);
}

// Lists the field names of one category as index ranges, both ends included, of the field tables:
// category 2 takes entries 9 to 15, seven names. Categories 1, 2, 3 and 5 split g_FinanceFields
// into 0-8, 9-15, 16-31 and 32-33, so an entry inserted there moves every later range. An unknown
// category, such as -1 for no selection, gives an empty list.
void CStockSelectDlg::GetCategoryFields(int nCategory, CStringArray& arNames)
{
    arNames.RemoveAll();
    auto add = [&](const BackgroundField* pFields, int nFirst, int nLast) {
        for (int i = nFirst; i <= nLast; i++)
            arNames.Add(pFields[i].m_pszName);
    };
    switch (nCategory)
    {
    case 0: add(g_BasisFields, 0, 12); break;
    case 1: add(g_FinanceFields, 0, 8); break;
    case 2: add(g_FinanceFields, 9, 15); break;
    case 3: add(g_FinanceFields, 16, 31); break;
    case 4: add(g_DividendFields, 0, 11); break;
    case 5: add(g_FinanceFields, 32, 33); break;
    }
}

// Comparison between years is limited to fields that the lookup finds in the finance table; basic
// and dividend fields are refused by OnAddRow in that mode.
BOOL CStockSelectDlg::CanCompareAcrossYears(LPCTSTR lpszField)
{
    CString strColumn;
    int nType = 0;
    return LookupBackgroundField(lpszField, strColumn, nType) == BACKGROUND_TABLE_FINANCE;
}

void CStockSelectDlg::FillFields()
{
    CStringArray arNames;
    GetCategoryFields(m_CategoryList.GetCurSel(), arNames);
    m_FieldList.ResetContent();
    for (int i = 0; i < arNames.GetSize(); i++)
        m_FieldList.AddString(arNames[i]);
    m_FieldList.SetCurSel(0);
}

void CStockSelectDlg::OnCategoryChange()
{
    FillFields();
}

// ---- Condition rows -----------------------------------------------------------------------------

CConditionGrid& CStockSelectDlg::BackgroundGrid()
{
    return m_nBackgroundMode == 0 ? m_SingleGrid : m_YearsGrid;
}

// Adds the chosen field as a new condition row to the grid of the current page and mode. All
// refusals come before the insertion, so a rejected field leaves the grid and the quote records
// unchanged.
void CStockSelectDlg::OnAddRow()
{
    CString strField;
    const int nSel = m_FieldList.GetCurSel();
    if (nSel < 0)
        return;
    m_FieldList.GetLBText(nSel, strField);
    // Rows name a field without its unit; a financial field whose short name
    // is also a dividend field's ("转配股") keeps its unit.
    const int nParen = strField.Find('(');
    if (nParen >= 0 && m_nCurrentPage == SELECT_PAGE_BACKGROUND)
    {
        CString strFullColumn, strShortColumn;
        int nType = 0;
        const int nFull = LookupBackgroundField(strField, strFullColumn, nType);
        const int nShort = LookupBackgroundField(strField.Left(nParen), strShortColumn, nType);
        // The unit is cut only if the short name still leads to the same table and the same
        // column; otherwise the shortened row would stand for another field.
        if (nFull == nShort && strFullColumn == strShortColumn)
            strField = strField.Left(nParen);
    }
    else if (nParen >= 0)
        strField = strField.Left(nParen);
    CConditionGrid& grid = m_nCurrentPage == SELECT_PAGE_QUOTE ? m_QuoteGrid : BackgroundGrid();
    if (m_nCurrentPage != SELECT_PAGE_BACKGROUND && m_nCurrentPage != SELECT_PAGE_QUOTE)
        return;
    // The fixed heading row does not count as a condition: a grid of 7 rows holds 6.
    if (grid.GetRowCount() - grid.GetFixedRowCount() >= SELECT_MAX_ROWS)
    {
        Gf_WarnAndFocus(this, "最多六个行条件!", 0);
        return;
    }
    if (m_nCurrentPage == SELECT_PAGE_BACKGROUND && m_nBackgroundMode == 1 && !CanCompareAcrossYears(strField))
    {
        Gf_WarnAndFocus(this, "此指标不可进行纵向比较!", 0);
        return;
    }
    const int nRow = grid.InsertRow(strField);
    if (nRow < 0)
        return;
    grid.SetItemText(nRow, 0, strField);
    // One record for each quote row, added only after the insertion succeeded, so that the array
    // grows in step with the grid.
    if (m_nCurrentPage == SELECT_PAGE_QUOTE)
        m_arQuoteConditions.Add(new StockQuoteCondition);
    grid.ResetCells();
    grid.Invalidate();
}

void CStockSelectDlg::OnDeleteRow()
{
    if (m_nCurrentPage != SELECT_PAGE_BACKGROUND && m_nCurrentPage != SELECT_PAGE_QUOTE)
        return;
    CConditionGrid& grid = m_nCurrentPage == SELECT_PAGE_QUOTE ? m_QuoteGrid : BackgroundGrid();
    const CCellID cell = grid.GetFocusCell();
    // Without a focused cell, or with the focus in the heading row (row 0 is below the fixed count
    // of 1), there is no condition to delete.
    if (!grid.IsValid(cell) || cell.row < grid.GetFixedRowCount())
    {
        Gf_WarnAndFocus(this, "先选择删除条件!", grid.GetDlgCtrlID());
        return;
    }
    grid.DeleteRow(cell.row);
    // The row below has moved up into the deleted place. Without this reset a second click would
    // delete it too; row -1 fails the check above and asks for a new choice.
    grid.SetFocusCell(-1, -1);
    grid.Invalidate();
    // The records are refilled from the rows at the next select: any one goes.
    if (m_nCurrentPage == SELECT_PAGE_QUOTE && m_arQuoteConditions.GetSize() > 0)
    {
        const int nLast = m_arQuoteConditions.GetSize() - 1;
        delete static_cast<StockQuoteCondition*>(m_arQuoteConditions.GetAt(nLast));
        m_arQuoteConditions.RemoveAt(nLast);
    }
}

void CStockSelectDlg::ApplyBackgroundMode()
{
    const BOOL bSingle = m_nBackgroundMode == 0;
    // On another page the call must not show a background grid over that page's controls; ShowPage
    // picks the grid when page 0 returns.
    if (m_nCurrentPage == SELECT_PAGE_BACKGROUND)
    {
        ShowControl(IDC_SELECT_SINGLE_GRID, bSingle);
        ShowControl(IDC_SELECT_YEARS_GRID, !bSingle);
    }
    // One fiscal year and report kind serve all rows of the single grid. The year-to-year grid has
    // year columns of its own in each row, so these controls are disabled there.
    for (int nID : {IDC_SELECT_YEAR, IDC_SELECT_MIDYEAR, IDC_SELECT_ANNUAL})
    {
        if (CWnd* pControl = GetDlgItem(nID))
            pControl->EnableWindow(bSingle);
    }
}

void CStockSelectDlg::OnHorizontal()
{
    // Set before the call, which reads the mode; the radio button itself is not transferred to the
    // member until the next UpdateData.
    m_nBackgroundMode = 0;
    ApplyBackgroundMode();
}

void CStockSelectDlg::OnVertical()
{
    m_nBackgroundMode = 1;
    ApplyBackgroundMode();
}

void CStockSelectDlg::EnableDateFields(BOOL bEnable)
{
    for (int nID : kDateFields)
    {
        if (CWnd* pControl = GetDlgItem(nID))
            pControl->EnableWindow(bEnable);
    }
}

void CStockSelectDlg::OnNoDateRange()
{
    m_nDateRange = 0;
    EnableDateFields(FALSE);
}

void CStockSelectDlg::OnDateRange()
{
    m_nDateRange = 1;
    EnableDateFields(TRUE);
}

// ---- Formulas -----------------------------------------------------------------------------------

void CStockSelectDlg::FillFormulaList(BYTE byKind)
{
    // Removing the rows ends any selection, so the count is reset with them, even if there is no
    // formula manager to refill the list from.
    m_FormulaList.DeleteAllItems();
    m_nSelectedFormulas = 0;
    if (GpSelfFormulaMgr == NULL)
        return;
    WORD wCount = 0;
    const CBaseIndexSet* pFormulas = GpSelfFormulaMgr->GetFormulas(byKind, &wCount);
    for (int i = 0; pFormulas != NULL && i < wCount; i++)
    {
        // A name that fills all FORMULA_NAME_SIZE bytes has no terminator; the extra zeroed byte
        // supplies it. The description is copied the same way.
        char szName[FORMULA_NAME_SIZE + 1] = {};
        memcpy(szName, pFormulas[i].m_szName, FORMULA_NAME_SIZE);
        char szDescription[sizeof(pFormulas[i].m_szDescription) + 1] = {};
        memcpy(szDescription, pFormulas[i].m_szDescription, sizeof(pFormulas[i].m_szDescription));
        // Image 1 marks selection formulas and 0 the other kind. The description goes to the index
        // returned by the insertion, which is where the row really is.
        const int nItem = m_FormulaList.InsertItem(i, szName, byKind == FORMULA_KIND_SELECTION ? 1 : 0);
        m_FormulaList.SetItemText(nItem, 1, szDescription);
    }
}

// Parameters are packed at the front, so the first empty name ends the count: "N", "M", "" gives
// 2. A NULL formula gives 0. OnAddCondition reads one edit field for each counted parameter, which
// relies on MAX_FORMULA_PARAMS being no more than the four fields.
int CStockSelectDlg::CountFormulaParams(const CBaseIndexSet* pFormula)
{
    int n = 0;
    while (pFormula != NULL && n < MAX_FORMULA_PARAMS && pFormula->m_szParamNames[n][0] != 0)
        n++;
    return n;
}

void CStockSelectDlg::ShowFormulaParams(BYTE byKind)
{
    auto hideParams = [this]() {
        for (int i = 0; i < 4; i++)
        {
            m_ParamEdit[i].SetWindowText("");
            m_ParamEdit[i].ShowWindow(SW_HIDE);
        }
        SetDlgItemText(IDC_SELECT_PARAM_CAPTION, "");
    };
    // If several rows are selected, the topmost one counts. OnAddCondition picks its formula the
    // same way, so the values in the fields belong to the formula it adds.
    const int nItem = FirstSelected(m_FormulaList);
    CBaseIndexSet* pFormula = NULL;
    // The list holds names, not pointers, so the formula is looked up afresh in the manager each
    // time.
    if (nItem >= 0 && GpSelfFormulaMgr != NULL)
        pFormula = GpSelfFormulaMgr->FindFormula(m_FormulaList.GetItemText(nItem, 0), byKind);
    if (pFormula == NULL)
    {
        // Gone from the store since the list was filled.
        hideParams();
        return;
    }
    if (byKind == FORMULA_KIND_INDICATOR)
    {
        // Stored as a copy, so the dialog does not depend on the manager's object afterwards. This
        // happens before the line check and therefore also for an indicator without named lines.
        m_Indicator.m_Formula = *pFormula;
        WORD wLines = 0;
        const FormulaLineInfo* pLines = GpSelfFormulaMgr->GetFormulaLines(pFormula, &wLines, NULL);
        m_LineList.ResetContent();
        if (pLines == NULL || wLines == 0)
        {
            hideParams();
            AfxMessageBox("此指标无名称，无法选股！\n请在公式管理器中给此指标加名称。\n例如 name: a+b");
            return;
        }
        for (int i = 0; i < wLines && i < MAX_FORMULA_LINES; i++)
        {
            char szLine[sizeof(pLines[i].m_szName) + 1] = {};
            memcpy(szLine, pLines[i].m_szName, sizeof(pLines[i].m_szName));
            m_LineList.AddString(szLine);
        }
    }
    const int n = CountFormulaParams(pFormula);
    if (n == 0)
    {
        hideParams();
        return;
    }
    // Parameter names are joined with commas: N and M give "公式参数(N,M)".
    CString strCaption = "公式参数(";
    for (int k = 0; k < n; k++)
    {
        char szName[FORMULA_NAME_SIZE + 1] = {};
        memcpy(szName, pFormula->m_szParamNames[k], FORMULA_NAME_SIZE);
        strCaption += CString(k > 0 ? "," : "") + szName;
    }
    SetDlgItemText(IDC_SELECT_PARAM_CAPTION, strCaption + ")");
    for (int k = 0; k < 4; k++)
    {
        if (k < n)
        {
            CString strValue;
            strValue.Format("%d", (int)pFormula->m_nValue[k]);
            m_ParamEdit[k].SetWindowText(strValue);
            m_ParamEdit[k].ShowWindow(SW_SHOW);
        }
        else
            m_ParamEdit[k].ShowWindow(SW_HIDE);
    }
}

void CStockSelectDlg::OnFormulaItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMLISTVIEW* pItem = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // Counted before the filter below, so that deselected rows update the number as well.
    m_nSelectedFormulas = (int)m_FormulaList.GetSelectedCount();
    // One click can send several notifications. Only a row going from no state at all to selected
    // refreshes the parameters; a row that loses its selection (new state without LVIS_SELECTED)
    // stops here.
    if (pItem->iItem < 0 || (pItem->uChanged & LVIF_STATE) == 0 || pItem->uOldState != 0 ||
        (pItem->uNewState & LVIS_SELECTED) == 0)
        return;
    if (m_nCurrentPage == SELECT_PAGE_CONDITION)
        ShowFormulaParams(FORMULA_KIND_SELECTION);
    else if (m_nCurrentPage == SELECT_PAGE_INDICATOR)
        ShowFormulaParams(FORMULA_KIND_INDICATOR);
}

void CStockSelectDlg::OnAddCondition()
{
    const int nItem = FirstSelected(m_FormulaList);
    CBaseIndexSet* pFormula = NULL;
    if (nItem >= 0 && GpSelfFormulaMgr != NULL)
        pFormula = GpSelfFormulaMgr->FindFormula(m_FormulaList.GetItemText(nItem, 0), FORMULA_KIND_SELECTION);
    if (pFormula == NULL)
    {
        // Nothing chosen, or a formula the store no longer holds: the list is
        // shown as the store has it now.
        if (nItem >= 0)
            FillFormulaList(FORMULA_KIND_SELECTION);
        Gf_WarnAndFocus(this, "请选择要添加的条件!", IDC_SELECT_FORMULA_LIST);
        return;
    }
    // The typed parameters go into this copy and leave the manager's formula as it is.
    // m_arConditionFormulas owns it until OnDeleteCondition or DeleteConditionFormulas deletes it.
    CBaseIndexSet* pCopy = new CBaseIndexSet(*pFormula);
    char szName[FORMULA_NAME_SIZE + 1] = {};
    memcpy(szName, pCopy->m_szName, FORMULA_NAME_SIZE);
    CString strText = szName;
    const int n = CountFormulaParams(pCopy);
    if (n > 0)
    {
        strText += "(";
        for (int k = 0; k < n; k++)
        {
            CString strValue;
            m_ParamEdit[k].GetWindowText(strValue);
            // The typed text becomes a number here; an empty field gives 0. The list text keeps
            // what was typed: values 5 and 10 for a formula X read "X(5,10)".
            pCopy->m_nValue[k] = INT16(atoi(strValue));
            strText += (k > 0 ? "," : "") + strValue;
        }
        strText += ")";
    }
    // The formula and its text are added as a pair. OnDeleteCondition uses one index for both, so
    // the list box must append and not sort.
    m_arConditionFormulas.Add(pCopy);
    m_ConditionList.AddString(strText);
}

void CStockSelectDlg::OnDeleteCondition()
{
    const int nSel = m_ConditionList.GetCurSel();
    // Also refuses an index with no formula behind it, so array and list box lose an entry
    // together or not at all.
    if (nSel < 0 || nSel >= m_arConditionFormulas.GetSize())
    {
        Gf_WarnAndFocus(this, "请选择要删除的条件!", IDC_SELECT_CONDITIONS);
        return;
    }
    delete static_cast<CBaseIndexSet*>(m_arConditionFormulas.GetAt(nSel));
    m_arConditionFormulas.RemoveAt(nSel);
    m_ConditionList.DeleteString(nSel);
}

void CStockSelectDlg::OnComparatorChange()
{
    // Before the list box is attached there is no selection to ask for, and LB_ERR (-1) stands for
    // none.
    const int nSel = m_ComparatorList.GetSafeHwnd() != NULL ? m_ComparatorList.GetCurSel() : LB_ERR;
    // Without a selection the stored comparator stays as it was, but value two is still hidden
    // below.
    if (nSel >= 0)
        m_Indicator.m_byComparator = BYTE(nSel);
    ShowControl(IDC_SELECT_VALUE2, nSel == COMPARATOR_BETWEEN);
}
