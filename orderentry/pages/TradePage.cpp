/*
 * Gives the trade pages their title, font and hint button, and the list pages their columns,
 * sorting, filling and column storage. A list works in one of two ways: with m_pRows set, that
 * object holds the rows and answers the list's notifications; without it, each item carries a
 * record pointer. Column settings are read in the constructor, applied in OnInitDialog and written
 * back by SaveColumns. Derived pages supply the filling, the query and the record comparison,
 * which a header click reaches through CompareRows.
 */
#include "TradePage.h"
#include "ProfileFile.h"

#include "TradeSettings.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CTradePage, CPropertyPage)
IMPLEMENT_DYNAMIC(CTradeListPage, CTradePage)

// clang-format off
BEGIN_MESSAGE_MAP(CTradeListPage, CTradePage)
    ON_WM_SIZE()
    ON_NOTIFY(LVN_COLUMNCLICK, TRADE_LIST_ID, OnColumnClick)
    ON_NOTIFY(LVN_GETDISPINFO, TRADE_LIST_ID, OnGetDispInfo)
    ON_NOTIFY(LVN_ODFINDITEM, TRADE_LIST_ID, OnFindItem)
END_MESSAGE_MAP()
// clang-format on

namespace
{
// Width of a column stored as -1 when the page gives no column table.
const int DEFAULT_COLUMN_WIDTH = 80;
}

// Bytes are compared unsigned, so double-byte characters sort after ASCII. A null text counts as
// empty. With nSign 1 the order is ascending: "a" against "b" gives -1.
int Gf_CompareListTexts(const char* pszFirst, const char* pszSecond, int nSign)
{
    const BYTE* p1 = (const BYTE*)(pszFirst != nullptr ? pszFirst : "");
    const BYTE* p2 = (const BYTE*)(pszSecond != nullptr ? pszSecond : "");
    while (*p1 != 0 && *p1 == *p2)
    {
        ++p1;
        ++p2;
    }
    if (*p1 == *p2)
        return 0;
    return *p1 < *p2 ? -nSign : nSign;
}

// Runs opposite to the text comparison: with nSign 1 the larger number comes first, so 5 against 3
// gives -1.
int Gf_CompareListNumbers(double dFirst, double dSecond, int nSign)
{
    if (dFirst == dSecond)
        return 0;
    return dFirst > dSecond ? -nSign : nSign;
}

CString Gf_FieldText(const char* pszField, int nSize)
{
    // A fixed-size field that is full has no terminator, so the length is limited by nSize.
    return CString(pszField, (int)strnlen(pszField, nSize));
}

void Gf_SetFieldText(char* pszField, int nSize, LPCTSTR pszText)
{
    const BYTE* p = (const BYTE*)(pszText != nullptr ? pszText : "");
    int n = 0;
    while (p[n] != 0)
    {
        // A lead byte counts as two only when another byte follows, so the scan cannot step over
        // the terminator. Whole characters are kept: with nSize 3, two double-byte characters
        // leave the first one and a zero byte.
        const int nChar = (p[n] >= 0x81 && p[n] <= 0xFE && p[n + 1] != 0) ? 2 : 1;
        if (n + nChar > nSize)
            break;
        n += nChar;
    }
    memcpy(pszField, p, n);
    // Clears what an earlier, longer text left behind. A text of exactly nSize bytes gets no
    // terminator, which Gf_FieldText allows for.
    memset(pszField + n, 0, nSize - n);
}

CTradePage::CTradePage(UINT nIDTemplate, LPCTSTR pszCaption) : CPropertyPage(nIDTemplate), m_pUiFont(nullptr)
{
    m_strTitle = pszCaption;
    // Points into m_strTitle's own buffer, so a later change of m_strTitle needs this pointer set
    // again.
    m_psp.pszTitle = m_strTitle;
    m_psp.dwFlags |= PSP_USETITLE;
}

void CTradePage::RecordCall(LPCTSTR pszCall)
{
    m_calls.push_back(CString(pszCall));
}

int CTradePage::CountCalls(LPCTSTR pszCall) const
{
    int n = 0;
    for (const CString& str : m_calls)
        if (str == pszCall)
            ++n;
    return n;
}

void CTradePage::SetUiFont(CFont* pFont)
{
    // Only the pointer is kept, so the font must outlive its use by the page. Before the window
    // exists nothing is sent; OnInitDialog applies the font later.
    m_pUiFont = pFont;
    if (m_hWnd != nullptr)
        ApplyUiFont();
}

void CTradePage::ApplyUiFont()
{
    if (m_pUiFont == nullptr || m_pUiFont->m_hObject == nullptr || m_hWnd == nullptr)
        return;
    // Only direct children are reached. They keep the font's handle rather than a copy.
    for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild != nullptr; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
        ::SendMessage(hChild, WM_SETFONT, (WPARAM)m_pUiFont->m_hObject, TRUE);
}

BOOL CTradePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    ApplyUiFont();
    return TRUE;
}

CTradeListPage::CTradeListPage(UINT nIDTemplate, LPCTSTR pszCaption, LPCTSTR pszPage, const TradeListColumn* pColumns,
                               int nColumns)
    : CTradePage(nIDTemplate, pszCaption), m_pnAutoQuery(nullptr), m_nTopBand(0), m_bListFillsPage(TRUE), m_nListId(TRADE_LIST_ID),
      m_pnSortSign(nullptr), m_nSortColumn(0), m_pColumns(pColumns), m_nColumns(0), m_bFilledOnce(FALSE), m_pRows(nullptr)
{
    m_strOrderSection.Format("%s Page", pszPage);
    m_strWidthSection.Format("%s Width", pszPage);
    // The key table knows the page's columns; a table of fewer columns than
    // that limits the list to the columns it describes.
    int nCount = Gf_GetPageColumnCount(pszPage);
    if (nCount > nColumns)
        nCount = nColumns;
    // Capped at the size of the column arrays. If the key table knows 12 columns and the page
    // describes 10, the list gets 10.
    m_nColumns = nCount < TRADE_LIST_MAX_COLUMNS ? nCount : TRADE_LIST_MAX_COLUMNS;
    ReadColumns();
}

CTradeListPage::CTradeListPage(UINT nIDTemplate, LPCTSTR pszCaption, LPCTSTR pszOrderSection, LPCTSTR pszWidthSection,
                               int nColumns)
    : CTradePage(nIDTemplate, pszCaption), m_strOrderSection(pszOrderSection), m_strWidthSection(pszWidthSection),
      m_pnAutoQuery(nullptr), m_nTopBand(0), m_bListFillsPage(TRUE), m_nListId(TRADE_LIST_ID), m_pnSortSign(nullptr), m_nSortColumn(0),
      m_pColumns(nullptr), m_nColumns(nColumns < TRADE_LIST_MAX_COLUMNS ? nColumns : TRADE_LIST_MAX_COLUMNS),
      m_bFilledOnce(FALSE), m_pRows(nullptr)
{
    // This constructor has no column table, so OnInitDialog gives the columns empty headers and,
    // where no width is stored, a width of 80.
    ReadColumns();
}

void CTradeListPage::ReadColumns()
{
    for (int i = 0; i < m_nColumns; ++i)
    {
        CString strKey;
        strKey.Format("%d", i);
        m_nColumnOrder[i] = Gf_ReadIniInt(m_strOrderSection, strKey, i);
        // -1 means that no width is stored; OnInitDialog then takes the default.
        m_nColumnWidth[i] = Gf_ReadIniInt(m_strWidthSection, strKey, -1);
    }
    // An order edited by hand into something that is no permutation of the
    // columns would leave the list's header in an undefined state: the
    // natural order takes its place.
    bool seen[TRADE_LIST_MAX_COLUMNS] = {};
    bool bValid = true;
    for (int i = 0; i < m_nColumns && bValid; ++i)
    {
        const int n = m_nColumnOrder[i];
        // The range is tested before n is used as an index. For three columns, 0, 2, 2 fails at
        // the second 2, and the order becomes 0, 1, 2.
        bValid = n >= 0 && n < m_nColumns && !seen[n];
        if (bValid)
            seen[n] = true;
    }
    if (!bValid)
        for (int i = 0; i < m_nColumns; ++i)
            m_nColumnOrder[i] = i;
}

BOOL CTradeListPage::OnInitDialog()
{
    CTradePage::OnInitDialog();
    // A new window starts with an empty list, so the next activation has to fill it again.
    m_bFilledOnce = FALSE;
    if (m_pRows != nullptr && m_list.m_hWnd == nullptr)
        m_pRows->CreateFromDlgItem(this, m_nListId, m_list);
    // Reached with a window already when m_pRows created the list. If the control cannot be
    // attached, the page goes on without a list, which the other methods detect by the null
    // handle.
    if (m_list.m_hWnd == nullptr && !m_list.SubclassDlgItem(m_nListId, this))
        return TRUE;
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    for (int i = 0; i < m_nColumns; ++i)
    {
        const TradeListColumn* pColumn = m_pColumns != nullptr ? &m_pColumns[i] : nullptr;
        const int nDefault = pColumn != nullptr ? pColumn->m_nDefaultWidth : DEFAULT_COLUMN_WIDTH;
        m_list.InsertColumn(i, pColumn != nullptr ? pColumn->m_pszHeader : "",
                            pColumn != nullptr ? pColumn->m_nFormat : LVCFMT_LEFT,
                            m_nColumnWidth[i] == -1 ? nDefault : m_nColumnWidth[i]);
    }
    // The order names existing columns, so it can be set only after all of them are inserted.
    m_list.SetColumnOrderArray(m_nColumns, m_nColumnOrder);
    CRect rc;
    GetClientRect(&rc);
    // Size messages that came before the list was attached had no effect, so it is placed here
    // once.
    PlaceList(rc.Width(), rc.Height());
    return TRUE;
}

CWnd* CTradePage::GetHintButton() const
{
    if (m_hWnd == nullptr)
        return nullptr;
    CWnd* pSheet = GetParent();
    if (pSheet == nullptr || pSheet->m_hWnd == nullptr)
        return nullptr;
    return pSheet->GetDlgItem(TRADE_HINT_BUTTON_ID);
}

BOOL CTradeListPage::OnSetActive()
{
    // The first activation shows the records already held; later ones leave the list as it is
    // unless automatic querying is on.
    if (!m_bFilledOnce && m_hWnd != nullptr)
    {
        m_bFilledOnce = TRUE;
        FillList();
    }
    if (m_pnAutoQuery != nullptr && *m_pnAutoQuery != 0)
    {
        // Emptied before the query goes out, so old rows do not pass for its answer.
        EmptyList();
        if (CWnd* pButton = GetHintButton())
            pButton->EnableWindow(FALSE);
        SendQuery();
    }
    if (CWnd* pButton = GetHintButton())
        pButton->SetWindowText(m_strPageHint);
    return CTradePage::OnSetActive();
}

void CTradeListPage::OnSize(UINT nType, int cx, int cy)
{
    CTradePage::OnSize(nType, cx, cy);
    PlaceList(cx, cy);
}

void CTradeListPage::PlaceList(int cx, int cy)
{
    if (m_list.m_hWnd == nullptr || !m_bListFillsPage)
        return;
    // Keeps the height from going negative: with a band of 40 and a page height of 25, the list
    // starts at 25 with height 0.
    const int nTop = m_nTopBand < cy ? m_nTopBand : cy;
    m_list.MoveWindow(0, nTop, cx, cy - nTop);
}

void CTradeListPage::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    ClickColumn(((NMLISTVIEW*)pNMHDR)->iSubItem);
    *pResult = 0;
}

void CTradeListPage::ClickColumn(int nColumn)
{
    // Each click reverses the direction, also when it is on another column, and before the sort
    // that uses it. The sign lies outside the page and is reached through a pointer.
    if (m_pnSortSign != nullptr)
        *m_pnSortSign = -*m_pnSortSign;
    if (m_list.m_hWnd != nullptr)
        SortList(nColumn);
}

void CTradeListPage::SortList(int nColumn)
{
    // The callback receives only the page, so the column has to be in the member before sorting
    // starts.
    m_nSortColumn = nColumn;
    if (m_pRows != nullptr)
        m_pRows->Sort(&CTradeListPage::CompareRows, (LPARAM)this);
    else
        m_list.SortItems(&CTradeListPage::CompareRows, (DWORD_PTR)this);
}

void CTradeListPage::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (m_pRows != nullptr)
        m_pRows->GetDispInfo((NMLVDISPINFO*)pNMHDR);
}

void CTradeListPage::OnFindItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = m_pRows != nullptr ? m_pRows->FindItem((NMLVFINDITEM*)pNMHDR) : -1;
}

int CALLBACK CTradeListPage::CompareRows(LPARAM lFirst, LPARAM lSecond, LPARAM lParamSort)
{
    CTradeListPage* pPage = (CTradeListPage*)lParamSort;
    const int nSign = pPage->m_pnSortSign != nullptr ? *pPage->m_pnSortSign : 1;
    const void* pFirst = (const void*)lFirst;
    const void* pSecond = (const void*)lSecond;
    // Rows without a record are settled here, first with sign 1 and last with -1, so
    // CompareRecords gets two real pointers.
    if (pFirst == nullptr)
        return pSecond == nullptr ? 0 : -nSign;
    if (pSecond == nullptr)
        return nSign;
    return pPage->CompareRecords(pFirst, pSecond, pPage->m_nSortColumn, nSign);
}

int CTradeListPage::CompareRecords(const void*, const void*, int, int)
{
    // All rows count as equal unless the page overrides this.
    return 0;
}

int CTradeListPage::AppendRow(const void* pRecord)
{
    const int nRow = m_list.GetItemCount();
    // The item stores the pointer and not the record, so the record must live as long as the row.
    // Its text is empty and left for the caller to set.
    return m_list.InsertItem(LVIF_TEXT | LVIF_PARAM, nRow, "", 0, 0, 0, (LPARAM)pRecord);
}

void CTradeListPage::BeginFill()
{
    if (m_list.m_hWnd == nullptr)
        return;
    // Painting stays off until EndFill, so each BeginFill needs its EndFill.
    m_list.SetRedraw(FALSE);
    m_list.DeleteAllItems();
}

void CTradeListPage::EndFill()
{
    if (m_list.m_hWnd == nullptr)
        return;
    m_list.SetRedraw(TRUE);
    const int nCount = m_list.GetItemCount();
    // Brings the last row, the one added last, into view.
    if (nCount > 0)
        m_list.EnsureVisible(nCount - 1, FALSE);
    m_list.Invalidate();
}

const void* CTradeListPage::GetRowRecord(int nRow) const
{
    if (m_list.m_hWnd == nullptr || nRow < 0 || nRow >= m_list.GetItemCount())
        return nullptr;
    // In this mode the records belong to m_pRows, and the items' own data is not consulted.
    if (m_pRows != nullptr)
        return m_pRows->GetRecord(nRow);
    return (const void*)m_list.GetItemData(nRow);
}

void CTradeListPage::EmptyList()
{
    if (m_pRows != nullptr)
        m_pRows->RemoveAll();
    else if (m_list.m_hWnd != nullptr)
        m_list.DeleteAllItems();
}

void CTradeListPage::GetColumns(int* pnOrder, int* pnWidths)
{
    // The stored values go in first, so a page without a list window still returns them. A width
    // may then be -1, and saving it keeps the default in force.
    for (int i = 0; i < m_nColumns; ++i)
    {
        pnOrder[i] = m_nColumnOrder[i];
        pnWidths[i] = m_nColumnWidth[i];
    }
    if (m_list.m_hWnd == nullptr)
        return;
    m_list.GetColumnOrderArray(pnOrder, m_nColumns);
    for (int i = 0; i < m_nColumns; ++i)
        pnWidths[i] = m_list.GetColumnWidth(i);
}

void CTradeListPage::SaveColumns()
{
    // Every key of this save changes together or not at all.
    CProfileWriteScope scope(g_IniPath);
    int order[TRADE_LIST_MAX_COLUMNS];
    int widths[TRADE_LIST_MAX_COLUMNS];
    GetColumns(order, widths);
    for (int i = 0; i < m_nColumns; ++i)
    {
        CString strKey, strValue;
        strKey.Format("%d", i);
        // Written as a signed 16-bit value, so 65535 would be stored as -1.
        strValue.Format("%d", (int)(short)order[i]);
        Gf_WriteIniString(m_strOrderSection, strKey, strValue);
        strValue.Format("%d", (int)(short)widths[i]);
        Gf_WriteIniString(m_strWidthSection, strKey, strValue);
    }
}
