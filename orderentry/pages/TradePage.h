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
#include "PropertyPage.h"
#include "String.h"

#include <vector>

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
    CFont* m_pUiFont;
};

// A page with a report list 1004 of a fixed number of columns.
const int TRADE_LIST_ID = 1004;
const int TRADE_LIST_MAX_COLUMNS = 16;

class CTradeListPage : public CTradePage
{
    DECLARE_DYNAMIC(CTradeListPage)
public:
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

    BOOL OnInitDialog() override;

    CString m_strOrderSection;
    CString m_strWidthSection;

protected:
    int m_nColumns;
    int m_nColumnOrder[TRADE_LIST_MAX_COLUMNS];
    int m_nColumnWidth[TRADE_LIST_MAX_COLUMNS]; // -1: the default width
    CListCtrl m_list;
};
