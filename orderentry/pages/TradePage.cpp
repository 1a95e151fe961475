#include "TradePage.h"

#include "TradeSettings.h"

IMPLEMENT_DYNAMIC(CTradePage, CPropertyPage)
IMPLEMENT_DYNAMIC(CTradeListPage, CTradePage)

namespace
{
// Width of a column stored as -1.
const int DEFAULT_COLUMN_WIDTH = 80;
}

CTradePage::CTradePage(UINT nIDTemplate, LPCTSTR pszCaption) : CPropertyPage(nIDTemplate), m_pUiFont(nullptr)
{
    m_strTitle = pszCaption;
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
    m_pUiFont = pFont;
    if (m_hWnd != nullptr)
        ApplyUiFont();
}

void CTradePage::ApplyUiFont()
{
    if (m_pUiFont == nullptr || m_pUiFont->m_hObject == nullptr || m_hWnd == nullptr)
        return;
    for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild != nullptr; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
        ::SendMessage(hChild, WM_SETFONT, (WPARAM)m_pUiFont->m_hObject, TRUE);
}

BOOL CTradePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    ApplyUiFont();
    return TRUE;
}

CTradeListPage::CTradeListPage(UINT nIDTemplate, LPCTSTR pszCaption, LPCTSTR pszOrderSection, LPCTSTR pszWidthSection,
                               int nColumns)
    : CTradePage(nIDTemplate, pszCaption), m_strOrderSection(pszOrderSection), m_strWidthSection(pszWidthSection),
      m_nColumns(nColumns < TRADE_LIST_MAX_COLUMNS ? nColumns : TRADE_LIST_MAX_COLUMNS)
{
    for (int i = 0; i < m_nColumns; ++i)
    {
        CString strKey;
        strKey.Format("%d", i);
        m_nColumnOrder[i] = Gf_ReadIniInt(m_strOrderSection, strKey, i);
        m_nColumnWidth[i] = Gf_ReadIniInt(m_strWidthSection, strKey, -1);
    }
    // An order that is no permutation of the columns falls back to the natural one.
    bool seen[TRADE_LIST_MAX_COLUMNS] = {};
    bool bValid = true;
    for (int i = 0; i < m_nColumns && bValid; ++i)
    {
        const int n = m_nColumnOrder[i];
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
    if (m_list.SubclassDlgItem(TRADE_LIST_ID, this))
    {
        m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
        for (int i = 0; i < m_nColumns; ++i)
            m_list.InsertColumn(i, "", LVCFMT_LEFT, m_nColumnWidth[i] >= 0 ? m_nColumnWidth[i] : DEFAULT_COLUMN_WIDTH);
        m_list.SetColumnOrderArray(m_nColumns, m_nColumnOrder);
    }
    return TRUE;
}

void CTradeListPage::EmptyList()
{
    if (m_list.m_hWnd != nullptr)
        m_list.DeleteAllItems();
}

void CTradeListPage::GetColumns(int* pnOrder, int* pnWidths)
{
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
    int order[TRADE_LIST_MAX_COLUMNS];
    int widths[TRADE_LIST_MAX_COLUMNS];
    GetColumns(order, widths);
    for (int i = 0; i < m_nColumns; ++i)
    {
        CString strKey, strValue;
        strKey.Format("%d", i);
        strValue.Format("%d", (int)(short)order[i]);
        Gf_WriteIniString(m_strOrderSection, strKey, strValue);
        strValue.Format("%d", (int)(short)widths[i]);
        Gf_WriteIniString(m_strWidthSection, strKey, strValue);
    }
}
