#pragma once
// CStockSelectDlg (template 161): the terminal's stock selection window, a
// modeless dialog made once by the main frame's command 50003 and hidden when
// closed. The user picks a goods group and states conditions on four pages:
// company background data (turned into one query text for the server's
// company database, BackgroundQuery.cpp), quote rows, a list of
// stock-selection formulas and one indicator condition. Selecting and testing
// (the select and test buttons, the timer and the result messages) live in
// the selection run.
#include "ComboBox.h"
#include "ConditionGrid.h"
#include "Dialog.h"
#include "ListBox.h"
#include "ListCtrl.h"
#include "NumEdit.h"
#include "PtrArray.h"
#include "SpinButtonCtrl.h"
#include "StockSelectRequester.h"
#include "String.h"
#include "TabCtrl.h"
#include "Time.h"
#include "WordArray.h"

#include <vector>

class CDataExchange;

// One page of the tab control: its index and title.
struct CStockSelectPage
{
    BYTE m_byIndex;
    CString m_strTitle;
};

// An entry of the background-data tables: the name shown to the user, the
// database column and the value type.
struct BackgroundField
{
    const char* m_pszName;
    const char* m_pszColumn;
    int m_nType; // BACKGROUND_TYPE_...
};

const int BACKGROUND_TYPE_DATE = 0;
const int BACKGROUND_TYPE_TEXT = 1;
const int BACKGROUND_TYPE_NUMBER = 2;

// Table indexes of the company database.
const int BACKGROUND_TABLE_BASIS = 1;    // StockBasis
const int BACKGROUND_TABLE_FINANCE = 2;  // FinanceIndex, one row per report
const int BACKGROUND_TABLE_DIVIDEND = 3; // Dividend

extern const BackgroundField g_BasisFields[13];
extern const BackgroundField g_FinanceFields[34];
extern const BackgroundField g_DividendFields[12];

// The pages.
const int SELECT_PAGE_BACKGROUND = 0;
const int SELECT_PAGE_QUOTE = 1;
const int SELECT_PAGE_CONDITION = 2;
const int SELECT_PAGE_INDICATOR = 3;
const int SELECT_PAGE_COUNT = 4;

// A grid holds at most this many condition rows.
const int SELECT_MAX_ROWS = 6;

// The beep of the query builder's messages (MessageBeep by default); NULL
// puts the default back. Tests record it.
typedef void (*SELECT_BEEP_FUNCTION)(UINT nType);
void Gf_SetStockSelectBeep(SELECT_BEEP_FUNCTION pfnBeep);

class CStockSelectDlg : public CDialog
{
public:
    explicit CStockSelectDlg(CWnd* pParent = NULL);
    virtual ~CStockSelectDlg();

    // Deletes the condition formula copies and empties their array.
    void FreeItems();
    // Deletes the condition formula copies and the quote conditions, then
    // destroys the window.
    virtual BOOL DestroyWindow() override;

    // ---- Background-data query (BackgroundQuery.cpp) -------------------------
    // 0: the page takes no part (check box 1728 clear); -1 after a message
    // about a wrong condition; 1 with the query in m_strBackgroundQuery.
    int BuildBackgroundQuery();
    // The expression of a row with its field names replaced by their columns;
    // the table index of the last name, -1 after a message.
    int TranslateExpression(int nRow, LPCTSTR lpszExpression, CString& strColumns, int& nType);
    // The table index 1 to 3 with column and type; -1 when the name is unknown
    // (also with "(万)" appended).
    static int LookupBackgroundField(LPCTSTR lpszName, CString& strColumn, int& nType);
    // 1 when the value fits the type (a date is rewritten in place into its
    // literal #YYYY/MM/DD#, the buffer holds at least 13 bytes); 0 after a
    // message.
    int CheckConditionValue(int nRow, int nColumn, int nType, char* pszValue);
    // -1 empty, 0 "＞", 1 "≥", 2 "＜", 3 "≤", 4 "＝", 5 "含有", any other text 0.
    static int ComparatorCode(LPCTSTR lpszText);
    // ">", ">=", "<", "<=", "="; any other code " LIKE " (the pattern form).
    static CString SqlOperator(int nCode);
    // Beep, then the resource text with the numbers in its insertion marks in
    // an information box.
    void ShowResourceMessage(UINT nIDText);
    void ShowRowMessage(UINT nIDText, int nRow);
    void ShowCellMessage(UINT nIDText, int nRow, int nColumn);

    // ---- Formulas -------------------------------------------------------------
    // Shows the first selected formula's parameters (and, for an indicator,
    // its output lines).
    void ShowFormulaParams(BYTE byKind);
    // The leading non-empty parameter names, 0 to 4.
    static int CountFormulaParams(const CBaseIndexSet* pFormula);
    // Fills list 1356 with the formulas of the kind.
    void FillFormulaList(BYTE byKind);
    // Shows one page's controls and hides the other pages'.
    void ShowPage(int nPage);

    // The fields of a category (0 to 5) as the field list offers them.
    static void GetCategoryFields(int nCategory, CStringArray& arNames);
    // FALSE for the fields of "基本情况" and "分红及送配" (and unknown names).
    static BOOL CanCompareAcrossYears(LPCTSTR lpszField);

    // ---- Members, in order ----------------------------------------------------
    CNumEdit m_ParamEdit[4];            // 2301 to 2304
    CStockSelectPage m_Pages[SELECT_PAGE_COUNT];
    CConditionGrid m_SingleGrid;        // 1070, single-period background rows
    CConditionGrid m_YearsGrid;         // 4224, year-to-year background rows
    CConditionGrid m_QuoteGrid;         // 1248
    CSpinButtonCtrl m_YearSpin;         // 1411
    CComboBox m_FieldList;              // 1025
    CComboBox m_CategoryList;           // 1369
    CComboBox m_GroupList;              // 4185
    CListCtrl m_FormulaList;            // 1356
    CTabCtrl m_Tab;                     // 1252
    int m_nBackgroundMode;              // radio group 1337: 0 single-period, 1 year-to-year
    int m_nFiscalYear;                  // 1404, 1990 to 2038
    int m_nRowJoin;                     // radio group 4211: 0 all rows, 1 any row
    int m_nReportKind;                  // radio group 1420: 0 mid-year, 1 annual
    int m_nDateRange;                   // radio group 1343: 0 none, 1 the date fields
    int m_bUseBackground;               // 1728
    int m_bUseCondition;                // 1201
    int m_bUseIndicator;                // 1209
    int m_bUseQuote;                    // 1192
    int m_nConditionOption;             // radio group 1737: 0 when 1737 is selected
    int m_nSelectedFormulas;            // selected items of 1356
    BYTE m_byFlags;                     // STOCK_SELECT_QUOTE_ALL, STOCK_SELECT_FORMULAS_ALL
    int m_nQueryYear;                   // the fiscal year read for the last query
    CString m_strLineName;              // page 3's output line
    IndicatorCondition m_Indicator;     // page 3
    CPtrArray m_arConditionFormulas;    // CBaseIndexSet copies, in the order of 1725
    CPtrArray m_arQuoteConditions;      // StockQuoteCondition, one per quote row
    CString m_strBackgroundQuery;
    CTime m_tmEnd;
    CTime m_tmStart;
    CWordArray m_arGroupGoods;          // the goods of the chosen group
    int m_nCurrentPage;
    // List boxes the pages reach by number: output lines 1216, comparators
    // 1776, condition formulas 1725.
    CListBox m_LineList;
    CListBox m_ComparatorList;
    CListBox m_ConditionList;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    // Closing (Esc, the close box) hides the dialog; Enter does nothing.
    virtual void OnCancel() override;
    virtual void OnOK() override;

    afx_msg void OnTabChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnCategoryChange();
    afx_msg void OnAddRow();
    afx_msg void OnDeleteRow();
    afx_msg void OnHorizontal();
    afx_msg void OnVertical();
    afx_msg void OnNoDateRange();
    afx_msg void OnDateRange();
    afx_msg void OnFormulaItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnAddCondition();
    afx_msg void OnDeleteCondition();
    afx_msg void OnComparatorChange();
    // The selection run's (StockSelectRun.cpp): the select and test buttons
    // and the timer.
    afx_msg void OnSelect();
    afx_msg void OnTest();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

public:
    // The results (WM_STOCKSELECT_RESULT, WM_STOCKSELECT_TESTRESULT), also
    // called directly at the end of each request the dialog sent.
    afx_msg LRESULT OnSelectResult(WPARAM wParam = 0, LPARAM lParam = 0);
    afx_msg LRESULT OnTestResult(WPARAM wParam = 0, LPARAM lParam = 0);
    // The page checks: 1 when the page is in order, 0 after their message.
    int CheckQuotePage();
    int CheckConditionPage();
    int CheckIndicatorPage();
    // The comparators of a quote row into its record: 1, or 0 after the
    // message about an empty first comparator.
    int ParseQuoteComparators(StockQuoteCondition* pCondition, int nRow);
    // The start and end dates from fields 2305 to 2310: TRUE, or FALSE after a
    // warning with the focus on the wrong field (an empty or impossible date,
    // a start after the end).
    BOOL ReadDateRange();
    // Switches the tab and the page shown to the page.
    void SwitchToPage(int nPage);
    // The ids of the group chosen in 4185 into m_arGroupGoods (emptied first):
    // FALSE after a warning when the group manager no longer knows the name.
    BOOL ReadGroupGoods();

private:
    void InitGrid(CConditionGrid& grid, const char* const* ppszHeads);
    CConditionGrid& BackgroundGrid();
    void FillFields();
    void ApplyBackgroundMode();
    void EnableDateFields(BOOL bEnable);
    void ShowControl(int nID, BOOL bShow);
    void DeleteConditionFormulas();
    void DeleteQuoteConditions();
    // The builder's pieces (BackgroundQuery.cpp).
    int TranslateInto(int nRow, LPCTSTR lpszExpression, LPCTSTR lpszAlias, CString& strColumns, int& nType,
                      std::vector<int>* pTables);
    int BuildSinglePeriodQuery(CString& strQuery);
    int BuildYearToYearQuery(CString& strQuery);
    int AppendComparison(int nRow, int nValueColumn, int nCode, int nType, const CString& strExpression,
                         CString& strOut);
    int ReadReportPeriod(int nRow, int nYearColumn, CString& strPeriod);
};

// The dialog once made by the frame's command 50003; NULL before and after.
extern CStockSelectDlg* g_pStockSelectDlg;

// The result messages of the dialog.
const UINT WM_STOCKSELECT_RESULT = WM_USER + 410;
const UINT WM_STOCKSELECT_TESTRESULT = WM_USER + 411;

// What a select or a test answered, shown with the parent window: the
// time-out message, "无选中的股票!" / "没有符合条件的股票!", or the result
// (a select's goods become group 250, shown in the quote pane and listed in
// the result dialog; a test's items are listed in the test result dialog).
// The dialog's result handlers and the frame's own selections share them.
void Gf_ShowSelectResult(CWnd* pParent);
void Gf_ShowTestResult(CWnd* pParent);
// The requester's result hook: a request the dialog sent goes to the
// dialog's handlers, any other to the two functions above with the window the
// request named (the main window when none).
void Gf_HandStockSelectResult(int nKind, CWnd* pWnd);
