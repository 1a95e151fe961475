#pragma once
// The common part of the trading pages of the main sheet: the tab caption,
// the sheet's UI font on the page's controls, and a call list that records
// every operation of the page the reply dispatcher or the sheet calls and
// whose own work lies with the page itself.
//
// CTradeListPage adds the report list (control 1004) whose column order
// and widths live in two sections of the settings file: the constructor
// reads them, the sheet writes them back when it closes.
#include "GdiObject.h"
#include "ListCtrl.h"
#include "ListRows.h"
#include "PropertyPage.h"
#include "String.h"

#include <vector>

// The sheet's hint button.
const int TRADE_HINT_BUTTON_ID = 137;
// Sent by a dialog inside the sheet to the sheet with a key message
// (lParam: the MSG*) before its own dialog manager takes it: non-zero when
// it was one of the sheet's keys (page keys, refresh) and has been handled.
const UINT TRADE_WM_SHEET_KEY = WM_APP + 0x185;

class CTradePage : public CPropertyPage
{
    DECLARE_DYNAMIC(CTradePage)
public:
    CTradePage(UINT nIDTemplate, LPCTSTR pszCaption);

    // The operations called on the page, in order ("FillList",
    // "AddPreOrder(0)", ...).
    std::vector<CString> m_calls;
    void RecordCall(LPCTSTR pszCall);
    // Number of recorded calls whose text is pszCall.
    int CountCalls(LPCTSTR pszCall) const;

    // The sheet's UI font: set on the page's controls now when the window
    // exists, else when it is made. nullptr: the template's font stays.
    void SetUiFont(CFont* pFont);
    CFont* GetUiFont() const { return m_pUiFont; }

    BOOL OnInitDialog() override;

protected:
    void ApplyUiFont();
    // The sheet's hint button (nullptr when it does not exist).
    CWnd* GetHintButton() const;
    CFont* m_pUiFont;
};

// A page with a report list 1004 of a fixed number of columns: the query
// list scheme. Column order and widths come from "<page> Page" and
// "<page> Width" of the settings file; activating the page can empty the
// list and send the page's query; the hint button of the sheet shows the
// page's hint; a header click sorts by that column with one sign per kind
// of page; every row carries the address of the record it shows.
const int TRADE_LIST_ID = 1004;
const int TRADE_LIST_MAX_COLUMNS = 16;
// Height of the band above the list that holds a page's check boxes.
const int TRADE_LIST_TOP_BAND = 32;

// One column of a list page.
struct TradeListColumn
{
    LPCTSTR m_pszHeader;
    int m_nFormat;       // LVCFMT_LEFT or LVCFMT_RIGHT
    int m_nDefaultWidth; // pixels, for a stored width of -1
};

// The two orders of a header-click sort, with the page's sign s: texts byte
// by byte as unsigned bytes (s when the first is greater), numbers the other
// way round (-s when the first is greater). 0 when equal.
int Gf_CompareListTexts(const char* pszFirst, const char* pszSecond, int nSign);
int Gf_CompareListNumbers(double dFirst, double dSecond, int nSign);
// A fixed text field (no terminator when full) as a text.
CString Gf_FieldText(const char* pszField, int nSize);
// Writes the text into a field of nSize bytes, cut after the last whole GBK
// character that fits, zeros after it.
void Gf_SetFieldText(char* pszField, int nSize, LPCTSTR pszText);

class CTradeListPage : public CTradePage
{
    DECLARE_DYNAMIC(CTradeListPage)
public:
    // pszPage: the stem of the page's sections ("QOrder"): its column count
    // comes from the settings key table, the columns from the table given
    // (nColumns entries).
    CTradeListPage(UINT nIDTemplate, LPCTSTR pszCaption, LPCTSTR pszPage, const TradeListColumn* pColumns,
                   int nColumns);
    // A list with untitled columns of one default width.
    CTradeListPage(UINT nIDTemplate, LPCTSTR pszCaption, LPCTSTR pszOrderSection, LPCTSTR pszWidthSection,
                   int nColumns);

    int GetColumnCount() const { return m_nColumns; }
    CListCtrl& GetList() { return m_list; }
    // Empties the list (when it exists).
    void EmptyList();
    // The current column order and widths: from the list when it exists,
    // else as read at construction.
    void GetColumns(int* pnOrder, int* pnWidths);
    // Writes keys "0" .. n-1 of both sections as signed 16-bit decimals.
    void SaveColumns();
    // The order and widths read at construction (-1: the default width).
    const int* GetStoredOrder() const { return m_nColumnOrder; }
    const int* GetStoredWidths() const { return m_nColumnWidth; }

    // The page's behaviour on activation: the process-wide value of its
    // automatic query key (nullptr: the page has none), its hint, and
    // whether a band for check boxes stays free above the list.
    void SetAutoQuery(const int* pnAutoQuery) { m_pnAutoQuery = pnAutoQuery; }
    void SetPageHint(LPCTSTR pszHint) { m_strPageHint = pszHint; }
    const CString& GetPageHint() const { return m_strPageHint; }
    void SetTopBand(int nHeight) { m_nTopBand = nHeight; }
    // A page that places its list by its own rules (a sizing page) turns
    // off the list's filling of the page.
    void SetListFillsPage(BOOL bFills) { m_bListFillsPage = bFills; }
    // The id of the page's list when it is not 1004 (before the window is made).
    void SetListId(int nId) { m_nListId = nId; }
    // The page kind's sort sign (process-wide, starts at 1).
    void SetSortSign(int* pnSortSign) { m_pnSortSign = pnSortSign; }
    int* GetSortSign() const { return m_pnSortSign; }

    // The header click of column nColumn (index as inserted): negates the
    // sign, then sorts.
    void ClickColumn(int nColumn);

    // Rows: a new last row showing the record (its address as item data),
    // the index of the new row. BeginFill empties the list and stops the
    // redraw; EndFill redraws once and shows the last row.
    int AppendRow(const void* pRecord);
    void BeginFill();
    void EndFill();
    // The record of a row (nullptr when none).
    const void* GetRowRecord(int nRow) const;
    // A page whose rows are many gives its row store before its window is
    // made: the list is then an owner-data list of those rows (the page
    // fills the rows itself; AppendRow, BeginFill and EndFill are not for it).
    void SetRows(CListRows* pRows) { m_pRows = pRows; }
    // Shows what the day's lists hold. The page's window is made on its first
    // selection, long after the answers came: the first activation of a new
    // window fills it.
    virtual void FillList() {}

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

    CString m_strOrderSection;
    CString m_strWidthSection;

protected:
    // The page's query (automatic query and the sheet's refresh).
    virtual void SendQuery() {}
    // Sorts the list by the column: by default with CompareRecords.
    virtual void SortList(int nColumn);
    // The page's comparison of two records (neither is nullptr) for a
    // column; columns it does not treat compare equal.
    virtual int CompareRecords(const void* pFirst, const void* pSecond, int nColumn, int nSign);
    static int CALLBACK CompareRows(LPARAM lFirst, LPARAM lSecond, LPARAM lParamSort);
    CString m_strPageHint;
    const int* m_pnAutoQuery;
    int m_nTopBand;
    BOOL m_bListFillsPage;
    int m_nListId;
    int* m_pnSortSign;
    int m_nSortColumn;
    const TradeListColumn* m_pColumns;
    int m_nColumns;
    int m_nColumnOrder[TRADE_LIST_MAX_COLUMNS];
    int m_nColumnWidth[TRADE_LIST_MAX_COLUMNS]; // -1: the default width
    CListCtrl m_list;
    // The window has been filled since it was made.
    BOOL m_bFilledOnce;
    // The rows of an owner-data list (nullptr: the list keeps its rows).
    CListRows* m_pRows;

    void ReadColumns();
    // The list over the page below the band (when the list fills the page).
    void PlaceList(int cx, int cy);

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnFindItem(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
