/*
 * Supplies the shared behaviour of pages that hold two child dialogs under one tab control, along
 * with the text and list helpers such dialogs use. The page creates both dialogs as children of
 * the tab control, gives them the same rectangle below the tab band and shows one at a time. A tab
 * change, a selection made in code and the page's activation end in Activate of the current
 * dialog. Keys travel the other way: a child dialog offers them to the root window before its own
 * dialog manager sees them.
 */
#include "TransferCommon.h"

#include "Clock.h"
#include "TradePage.h"
#include "TradeUtil.h"

#include <cstdlib>

namespace
{
// Height of the band of the tabs above a child dialog.
const int TAB_BAND = 24;
} // namespace

void Gf_SetSheetHint(CWnd* pInside, LPCTSTR pszText)
{
    if (pInside == nullptr || pInside->m_hWnd == nullptr)
        return;
    HWND hSheet = ::GetAncestor(pInside->m_hWnd, GA_ROOT);
    HWND hButton = hSheet != nullptr ? ::GetDlgItem(hSheet, TRADE_HINT_BUTTON_ID) : nullptr;
    if (hButton != nullptr)
        CWnd::FromHandle(hButton)->SetWindowText(pszText != nullptr ? pszText : "");
}

// One pass counts digits, points and decimals. "12.50", ".5" and "5." pass; "1.234" fails at its
// third decimal, "0.00" for want of a non-zero digit, and signs or blanks fail at once.
BOOL Gf_IsTransferAmount(LPCTSTR pszText)
{
    if (pszText == nullptr)
        return FALSE;
    int nDigits = 0, nPoints = 0, nDecimals = 0;
    BOOL bNonZero = FALSE;
    for (const char* p = pszText; *p != '\0'; ++p)
    {
        if (*p == '.')
        {
            if (++nPoints > 1)
                return FALSE;
            continue;
        }
        if (*p < '0' || *p > '9')
            return FALSE;
        ++nDigits;
        if (nPoints == 1 && ++nDecimals > 2)
            return FALSE;
        if (*p != '0')
            bNonZero = TRUE;
    }
    return nDigits > 0 && bNonZero;
}

CString Gf_RowField(const CString& strRow, int n)
{
    return Gf_GetSepField(strRow + "|", '|', n);
}

int Gf_AppendRowFields(CListCtrl& list, const CString& strRow, int nColumns, const int* pFields)
{
    // The index InsertItem returns addresses the remaining columns, so they land in the right row
    // even if the list places it elsewhere. A map needs nColumns entries, its first for column 0.
    const int nRow = list.InsertItem(list.GetItemCount(), Gf_RowField(strRow, pFields != nullptr ? pFields[0] : 1));
    for (int nColumn = 1; nColumn < nColumns; ++nColumn)
        list.SetItemText(nRow, nColumn, Gf_RowField(strRow, pFields != nullptr ? pFields[nColumn] : nColumn + 1));
    return nRow;
}

CString Gf_TodayText()
{
    SYSTEMTIME st;
    AfxGetClockLocalTime(&st);
    CString str;
    str.Format("%04d%02d%02d", st.wYear, st.wMonth, st.wDay);
    return str;
}

void Gf_SetupTransferList(CListCtrl& list, const TransferColumn* pColumns, int nColumns)
{
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    for (int i = 0; i < nColumns; ++i)
        list.InsertColumn(i, pColumns[i].pszTitle, pColumns[i].nFormat, pColumns[i].nWidth);
}

CRect Gf_InsetByDialogUnits(const CDialog& dialog, int nLeft, int nTop, int nRight, int nBottom)
{
    // MapDialogRect turns dialog units into pixels by the dialog's font: with base units of 8 by
    // 16, a margin of 2 becomes 4 pixels both ways.
    CRect rcMargins(nLeft, nTop, nRight, nBottom);
    dialog.MapDialogRect(&rcMargins);
    CRect rc;
    dialog.GetClientRect(&rc);
    rc.DeflateRect(rcMargins.left, rcMargins.top, rcMargins.right, rcMargins.bottom);
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    if (rc.right < rc.left)
        rc.right = rc.left;
    return rc;
}

void Gf_SelectListRow(CListCtrl& list, int nRow)
{
    list.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// ---- CTransferChildDlg -------------------------------------------------------------------------

CTransferChildDlg::CTransferChildDlg(UINT nIDTemplate) : CDialog(nIDTemplate), m_nIDTemplate(nIDTemplate) {}

BOOL CTransferChildDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)
        return TRUE;
    // The dialog manager below takes every key: the sheet's keys work here as
    // on any other page.
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) && m_hWnd != nullptr)
    {
        // SendMessage returns only when the sheet has answered, so pMsg stays valid for it. A
        // dialog that is its own root has no sheet to ask.
        HWND hSheet = ::GetAncestor(m_hWnd, GA_ROOT);
        if (hSheet != nullptr && hSheet != m_hWnd && ::SendMessage(hSheet, TRADE_WM_SHEET_KEY, 0, (LPARAM)pMsg) != 0)
            return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CTransferChildDlg::OnOK()
{
    NextDlgCtrl();
}

// The base version would call EndDialog, which hides a modeless dialog and would leave its tab
// blank.
void CTransferChildDlg::OnCancel() {}

void CTransferChildDlg::EnableItem(int nID, BOOL bEnable)
{
    if (CWnd* pItem = GetDlgItem(nID))
        pItem->EnableWindow(bEnable);
}

int CTransferChildDlg::FocusId() const
{
    // Only a direct child counts: focus in the edit part of a drop-down combo box gives 0, because
    // that edit's parent is the combo.
    HWND hFocus = ::GetFocus();
    return hFocus != nullptr && ::GetParent(hFocus) == m_hWnd ? ::GetDlgCtrlID(hFocus) : 0;
}

CString CTransferChildDlg::ItemText(int nID) const
{
    CString str;
    if (m_hWnd != nullptr)
        GetDlgItemText(nID, str);
    return str;
}

// ---- CTabbedTransferPage -----------------------------------------------------------------------

CTabbedTransferPage::CTabbedTransferPage(UINT nIDTemplate, LPCTSTR pszCaption, int nTabId, LPCTSTR pszTab0,
                                         LPCTSTR pszTab1)
    : CTradePage(nIDTemplate, pszCaption), m_nTabId(nTabId)
{
    m_strTabs[0] = pszTab0;
    m_strTabs[1] = pszTab1;
}

void CTabbedTransferPage::DoDataExchange(CDataExchange* pDX)
{
    CTradePage::DoDataExchange(pDX);
    DDX_Control(pDX, m_nTabId, m_tab);
}

BOOL CTabbedTransferPage::OnInitDialog()
{
    // The base call runs the data exchange that attaches m_tab, so it comes before the tabs are
    // inserted; the tabs precede PlaceDialogs, which measures the first one.
    CTradePage::OnInitDialog();
    m_tab.InsertItem(0, m_strTabs[0]);
    m_tab.InsertItem(1, m_strTabs[1]);
    for (int i = 0; i < 2; ++i)
    {
        CTransferChildDlg* pDialog = GetTabDialog(i);
        pDialog->Create(pDialog->m_nIDTemplate, &m_tab);
        if (m_pUiFont != nullptr && m_pUiFont->m_hObject != nullptr && pDialog->m_hWnd != nullptr)
            for (HWND h = ::GetWindow(pDialog->m_hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
                ::SendMessage(h, WM_SETFONT, (WPARAM)m_pUiFont->m_hObject, TRUE);
    }
    PlaceDialogs();
    if (GetTabDialog(1)->m_hWnd != nullptr)
        GetTabDialog(1)->ShowWindow(SW_HIDE);
    if (GetTabDialog(0)->m_hWnd != nullptr)
        GetTabDialog(0)->ShowWindow(SW_SHOW);
    return TRUE;
}

void CTabbedTransferPage::PlaceDialogs()
{
    if (m_tab.m_hWnd == nullptr)
        return;
    CRect rc;
    m_tab.GetClientRect(&rc);
    // The band of the tabs: its height at the usual resolution, more when
    // the tabs' font is larger.
    CRect rcItem(0, 0, 0, 0);
    // A tab ending at 21 needs 23 and keeps the band of 24; one ending at 30 widens it to 32.
    int nBand = TAB_BAND;
    if (m_tab.GetItemCount() > 0 && m_tab.GetItemRect(0, &rcItem) && rcItem.bottom + 2 > nBand)
        nBand = rcItem.bottom + 2;
    rc.top += nBand;
    for (int i = 0; i < 2; ++i)
        if (GetTabDialog(i)->m_hWnd != nullptr)
            GetTabDialog(i)->MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
}

void CTabbedTransferPage::OnSize(UINT nType, int cx, int cy)
{
    CTradePage::OnSize(nType, cx, cy);
    if (m_tab.m_hWnd == nullptr)
        return;
    CRect rc;
    GetClientRect(&rc);
    m_tab.MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
    PlaceDialogs();
}

int CTabbedTransferPage::GetCurrentTab() const
{
    return m_tab.m_hWnd != nullptr ? m_tab.GetCurSel() : 0;
}

void CTabbedTransferPage::OnTabChange(NMHDR*, LRESULT* pResult)
{
    // Anything but 0 counts as tab 1, so nTab and 1 - nTab name the two dialogs.
    const int nTab = GetCurrentTab() == 0 ? 0 : 1;
    if (GetTabDialog(nTab)->m_hWnd != nullptr)
        GetTabDialog(nTab)->ShowWindow(SW_SHOW);
    if (GetTabDialog(1 - nTab)->m_hWnd != nullptr)
        GetTabDialog(1 - nTab)->ShowWindow(SW_HIDE);
    // Last, because Activate may set the focus, which needs a visible dialog.
    GetTabDialog(nTab)->Activate();
    if (pResult != nullptr)
        *pResult = 0;
}

void CTabbedTransferPage::SelectTab(int nTab)
{
    if (m_tab.m_hWnd == nullptr)
        return;
    // SetCurSel sends no change notification, so the handler is called directly, with the null
    // result pointer it accepts.
    m_tab.SetCurSel(nTab);
    OnTabChange(nullptr, nullptr);
}

void CTabbedTransferPage::SetUp()
{
    CTransferChildDlg* pDialog = GetTabDialog(GetCurrentTab() == 0 ? 0 : 1);
    if (pDialog->m_hWnd != nullptr)
        pDialog->Activate();
}

BOOL CTabbedTransferPage::OnSetActive()
{
    SetUp();
    return CTradePage::OnSetActive();
}
