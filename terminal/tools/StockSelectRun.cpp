// The selection run of CStockSelectDlg: the select and test buttons check
// the pages that take part, collect their conditions and send them through
// the requester; the results come back to the dialog (or, for a request the
// main frame sent itself, to the frame) and are shown.
#include "StockSelectDlg.h"

#include "Coordinator.h"
#include "DialogHelpers.h"
#include "FramePaneCommands.h"
#include "GroupManager.h"
#include "ModalAnswerer.h"
#include "PaneServices.h"
#include "SelectIds.h"
#include "SelectResultDlg.h"
#include "SelfFormulaMgr.h"
#include "TimerSource.h"
#include "TitleGroupItem.h"
#include "WinApp.h"

#include <cstdlib>
#include <cstring>

namespace
{
// The pause between disabling the select button and sending the select.
const char SELECT_WAIT_TIMER[] = "StockSelect.Wait";
const DWORD SELECT_WAIT_MS = 500;

const char TIMEOUT_TEXT[] = "操作超时，请重新再试！";

// The date fields in the order of CTime's arguments: start, then end.
const int kStartFields[3] = {IDC_SELECT_START_YEAR, IDC_SELECT_START_MONTH, IDC_SELECT_START_DAY};
const int kEndFields[3] = {IDC_SELECT_END_YEAR, IDC_SELECT_END_MONTH, IDC_SELECT_END_DAY};

// The first selected item of a list view, -1 when none.
int FirstSelectedItem(CListCtrl& list)
{
    POSITION pos = list.GetFirstSelectedItemPosition();
    return pos != NULL ? list.GetNextSelectedItem(pos) : -1;
}

// A whole text that reads as a number (surrounding blanks allowed).
BOOL ReadNumber(const CString& strText, float& fValue)
{
    const char* psz = strText;
    while (*psz == ' ')
        psz++;
    if (*psz == 0)
        return FALSE;
    char* pEnd = NULL;
    const double d = strtod(psz, &pEnd);
    while (*pEnd == ' ')
        pEnd++;
    if (*pEnd != 0)
        return FALSE;
    fValue = (float)d;
    return TRUE;
}

// The code of a comparator cell: 0 to 5 for the six texts, -1 for an empty
// cell, -2 for any other text.
int QuoteComparator(const CString& strText)
{
    static const char* const kTexts[] = {"＞", "≥", "＜", "≤", "＝", "含有"};
    if (strText.IsEmpty())
        return -1;
    for (int i = 0; i < 6; i++)
    {
        if (strText == kTexts[i])
            return i;
    }
    return -2;
}

// A message box owned by the window (the main window when none).
void ShowBox(CWnd* pParent, LPCTSTR lpszText)
{
    AfxShowMessageBox(pParent != NULL ? pParent->GetSafeHwnd() : NULL, lpszText, NULL, MB_OK | MB_ICONINFORMATION);
}

// A date field as a number; FALSE when it is empty or not all digits.
BOOL ReadDateField(CWnd* pDialog, int nID, int& nValue)
{
    CString strText;
    pDialog->GetDlgItemText(nID, strText);
    strText.TrimLeft();
    strText.TrimRight();
    if (strText.IsEmpty() || strText.GetLength() > 4)
        return FALSE;
    for (int i = 0; i < strText.GetLength(); i++)
    {
        if (strText[i] < '0' || strText[i] > '9')
            return FALSE;
    }
    nValue = atoi(strText);
    return TRUE;
}

// Reads a date of three fields: 0 when it is a real day CTime can hold,
// else the id of the first wrong field.
int ReadDate(CWnd* pDialog, const int* pFields, CTime& tmDate)
{
    int anValue[3] = {};
    for (int i = 0; i < 3; i++)
    {
        if (!ReadDateField(pDialog, pFields[i], anValue[i]))
            return pFields[i];
    }
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int nYear = anValue[0], nMonth = anValue[1], nDay = anValue[2];
    if (nYear < 1971 || nYear > 2037)
        return pFields[0];
    if (nMonth < 1 || nMonth > 12)
        return pFields[1];
    const bool bLeap = (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
    const int nLast = nMonth == 2 ? (bLeap ? 29 : 28) : kDays[nMonth - 1];
    if (nDay < 1 || nDay > nLast)
        return pFields[2];
    tmDate = CTime(nYear, nMonth, nDay, 0, 0, 0);
    return 0;
}
} // namespace

// ---- Checks -------------------------------------------------------------------------------------

void CStockSelectDlg::SwitchToPage(int nPage)
{
    // The field a check's warning put the focus on keeps it: pages share
    // controls, which ShowPage hides and shows again.
    HWND hFocus = ::GetFocus();
    m_Tab.SetCurSel(nPage);
    m_nCurrentPage = nPage;
    ShowPage(nPage);
    if (hFocus != NULL && ::IsChild(m_hWnd, hFocus) && ::IsWindowVisible(hFocus))
        ::SetFocus(hFocus);
}

BOOL CStockSelectDlg::ReadDateRange()
{
    CTime tmStart, tmEnd;
    int nWrong = ReadDate(this, kStartFields, tmStart);
    if (nWrong == 0)
        nWrong = ReadDate(this, kEndFields, tmEnd);
    if (nWrong != 0)
    {
        Gf_WarnAndFocus(this, "请输入正确的日期!", nWrong);
        return FALSE;
    }
    if (tmStart > tmEnd)
    {
        Gf_WarnAndFocus(this, "起始日期不能晚于结束日期!", IDC_SELECT_START_YEAR);
        return FALSE;
    }
    m_tmStart = tmStart;
    m_tmEnd = tmEnd;
    return TRUE;
}

BOOL CStockSelectDlg::ReadGroupGoods()
{
    m_arGroupGoods.RemoveAll();
    CString strGroup;
    const int nSel = m_GroupList.GetCurSel();
    if (nSel >= 0)
        m_GroupList.GetLBText(nSel, strGroup);
    if (GpUserGoodsGroups == NULL || strGroup.IsEmpty() || !GpUserGoodsGroups->GetGroupItems(strGroup, m_arGroupGoods))
    {
        m_arGroupGoods.RemoveAll();
        Gf_WarnAndFocus(this, "选股范围的分组已不存在，请重新选择!", IDC_SELECT_GROUP);
        return FALSE;
    }
    return TRUE;
}

int CStockSelectDlg::ParseQuoteComparators(StockQuoteCondition* pCondition, int nRow)
{
    for (int k = 0; k < 3; k++)
    {
        const int nCode = QuoteComparator(m_QuoteGrid.GetItemText(nRow, 1 + 2 * k));
        if (nCode >= 0)
            pCondition->m_byComparator[k] = BYTE(nCode);
        else if (k > 0)
            pCondition->m_byComparator[k] = QUOTE_COMPARATOR_NONE; // empty, or none of the six texts
        else
        {
            ShowRowMessage(IDS_SELECT_NO_COMPARATOR1, nRow);
            return 0;
        }
    }
    return 1;
}

int CStockSelectDlg::CheckQuotePage()
{
    if (m_arQuoteConditions.GetSize() == 0)
    {
        Gf_WarnAndFocus(this, "请输入报价选股的条件!", 0);
        return 0;
    }
    if (IsDlgButtonChecked(IDC_SELECT_QUOTE_ALL) == BST_CHECKED)
        m_byFlags |= STOCK_SELECT_QUOTE_ALL;
    else
        m_byFlags &= BYTE(~STOCK_SELECT_QUOTE_ALL);
    const int nRows = m_QuoteGrid.GetRowCount() - 1;
    for (int i = 0; i < m_arQuoteConditions.GetSize() && i < nRows; i++)
    {
        StockQuoteCondition* pCondition = static_cast<StockQuoteCondition*>(m_arQuoteConditions.GetAt(i));
        const int nRow = i + 1;
        pCondition->m_strExpression = m_QuoteGrid.GetItemText(nRow, 0);
        if (!ParseQuoteComparators(pCondition, nRow))
            return 0;
        if (!ReadNumber(m_QuoteGrid.GetItemText(nRow, 2), pCondition->m_fValue[0]))
        {
            CString strText;
            strText.Format("第%d行的条件一必须为一个数值!", nRow);
            Gf_WarnAndFocus(this, strText, 0);
            return 0;
        }
        // An empty condition two or three keeps its value.
        for (int k = 1; k < 3; k++)
        {
            const CString strValue = m_QuoteGrid.GetItemText(nRow, 2 + 2 * k);
            if (!strValue.IsEmpty())
                pCondition->m_fValue[k] = (float)atof(strValue);
        }
    }
    return 1;
}

int CStockSelectDlg::CheckConditionPage()
{
    if (IsDlgButtonChecked(IDC_SELECT_FORMULAS_ALL) == BST_CHECKED)
        m_byFlags |= STOCK_SELECT_FORMULAS_ALL;
    else
        m_byFlags &= BYTE(~STOCK_SELECT_FORMULAS_ALL);
    if (m_arConditionFormulas.GetSize() == 0)
    {
        Gf_WarnAndFocus(this, "请输入条件!", 0);
        return 0;
    }
    return 1;
}

int CStockSelectDlg::CheckIndicatorPage()
{
    // 1. The comparator and its values.
    const int nComparator = m_ComparatorList.GetCurSel();
    if (nComparator < 0)
    {
        Gf_WarnAndFocus(this, "请选择比较条件!", IDC_SELECT_COMPARATOR);
        return 0;
    }
    m_Indicator.m_byComparator = BYTE(nComparator);
    m_Indicator.m_nValue1 = (INT32)(int)GetDlgItemInt(IDC_SELECT_VALUE1, NULL, TRUE);
    m_Indicator.m_nValue2 = (INT32)(int)GetDlgItemInt(IDC_SELECT_VALUE2, NULL, TRUE);
    // 2. The output line: none for a one-line indicator.
    if (m_LineList.GetCount() < 2)
        m_strLineName.Empty();
    else
    {
        const int nLine = m_LineList.GetCurSel();
        if (nLine < 0)
        {
            Gf_WarnAndFocus(this, "请选择条件参数!", IDC_SELECT_LINES);
            return 0;
        }
        m_LineList.GetText(nLine, m_strLineName);
    }
    // 3. The formula, as the store holds it now.
    const int nItem = FirstSelectedItem(m_FormulaList);
    if (nItem < 0)
    {
        Gf_WarnAndFocus(this, "请选择指标!", IDC_SELECT_FORMULA_LIST);
        return 0;
    }
    CBaseIndexSet* pFormula =
        GpSelfFormulaMgr != NULL ? GpSelfFormulaMgr->FindFormula(m_FormulaList.GetItemText(nItem, 0), FORMULA_KIND_INDICATOR)
                                 : NULL;
    if (pFormula == NULL)
    {
        // Gone from the store since the list was filled.
        FillFormulaList(FORMULA_KIND_INDICATOR);
        Gf_WarnAndFocus(this, "请选择指标!", IDC_SELECT_FORMULA_LIST);
        return 0;
    }
    // 4. Only a formula with named output lines can be selected by.
    WORD wLines = 0;
    if (GpSelfFormulaMgr->GetFormulaLines(pFormula, &wLines, NULL) == NULL || wLines == 0)
    {
        AfxMessageBox("指标无名称，无法选股！\n请在公式管理器中给指标加名称。\n例如 name: a+b");
        return 0;
    }
    // 5. The record with the parameter values of the fields.
    m_Indicator.m_Formula = *pFormula;
    const int n = CountFormulaParams(pFormula);
    for (int k = 0; k < n; k++)
        m_Indicator.m_Formula.m_nValue[k] = INT16((int)GetDlgItemInt(IDC_SELECT_PARAM1 + k, NULL, TRUE));
    return 1;
}

// ---- Select and test ----------------------------------------------------------------------------

void CStockSelectDlg::OnSelect()
{
    // 1. Some page must take part.
    if (!UpdateData(TRUE))
        return;
    if (!m_bUseBackground && !m_bUseQuote && !m_bUseCondition && !m_bUseIndicator)
    {
        Gf_WarnAndFocus(this, "请选择选股条件!", IDC_SELECT_USE_BACKGROUND);
        return;
    }
    // 2. The goods of the chosen group.
    if (!ReadGroupGoods())
        return;
    // 3. The pages, in order; the first that fails is shown.
    if (BuildBackgroundQuery() == -1)
    {
        SwitchToPage(SELECT_PAGE_BACKGROUND);
        return;
    }
    if (m_bUseQuote && !CheckQuotePage())
    {
        SwitchToPage(SELECT_PAGE_QUOTE);
        return;
    }
    if (m_bUseCondition && !CheckConditionPage())
    {
        SwitchToPage(SELECT_PAGE_CONDITION);
        return;
    }
    if (m_bUseIndicator && !CheckIndicatorPage())
    {
        SwitchToPage(SELECT_PAGE_INDICATOR);
        return;
    }
    // 4. The dates (only when the range is asked for), then the request.
    const BOOL bDates = m_nDateRange == 1;
    if (bDates && !ReadDateRange())
        return;
    if (g_pStockSelectRequester == NULL)
        return;
    if (CWnd* pButton = GetDlgItem(IDC_SELECT_RUN))
        pButton->EnableWindow(FALSE);
    ::Sleep(AfxGetTimerPeriod(SELECT_WAIT_TIMER, SELECT_WAIT_MS));
    g_pStockSelectRequester->SendSelectRequest(
        &m_arGroupGoods, m_bUseBackground ? (LPCTSTR)m_strBackgroundQuery : NULL,
        m_bUseQuote ? &m_arQuoteConditions : NULL, m_bUseCondition ? &m_arConditionFormulas : NULL,
        m_bUseIndicator ? &m_Indicator : NULL, m_strLineName.IsEmpty() ? NULL : (LPCTSTR)m_strLineName, m_byFlags,
        bDates ? &m_tmStart : NULL, bDates ? &m_tmEnd : NULL, this);
    if (GetSafeHwnd() != NULL)
    {
        if (CWnd* pButton = GetDlgItem(IDC_SELECT_RUN))
            pButton->EnableWindow(TRUE);
    }
}

void CStockSelectDlg::OnTest()
{
    if (!UpdateData(TRUE))
        return;
    if (IsDlgButtonChecked(IDC_SELECT_FORMULAS_ALL) == BST_CHECKED)
        m_byFlags |= STOCK_SELECT_FORMULAS_ALL;
    else
        m_byFlags &= BYTE(~STOCK_SELECT_FORMULAS_ALL);
    if (!ReadDateRange() || !ReadGroupGoods() || g_pStockSelectRequester == NULL)
        return;
    const WORD wTestValue = WORD((int)GetDlgItemInt(IDC_SELECT_TEST_DAYS, NULL, TRUE));
    CString strRate;
    GetDlgItemText(IDC_SELECT_TEST_RATE, strRate);
    const float fRate = (float)atof(strRate);
    g_pStockSelectRequester->SendTestRequest(&m_arGroupGoods, &m_arConditionFormulas, wTestValue, fRate, m_byFlags,
                                             &m_tmStart, &m_tmEnd, this);
}

void CStockSelectDlg::OnTimer(UINT_PTR)
{
    if (CWnd* pButton = GetDlgItem(IDC_SELECT_RUN))
        pButton->EnableWindow(TRUE);
    Default();
}

// ---- Results ------------------------------------------------------------------------------------

LRESULT CStockSelectDlg::OnSelectResult(WPARAM, LPARAM)
{
    memset(&m_Indicator, 0, sizeof(m_Indicator));
    if (CWnd* pButton = GetDlgItem(IDC_SELECT_RUN))
        pButton->EnableWindow(TRUE);
    Gf_ShowSelectResult(this);
    return 0;
}

LRESULT CStockSelectDlg::OnTestResult(WPARAM, LPARAM)
{
    Gf_ShowTestResult(this);
    return 0;
}

void Gf_ShowSelectResult(CWnd* pParent)
{
    CWordArray* pResult = g_pStockSelectRequester != NULL ? g_pStockSelectRequester->GetSelectResult() : NULL;
    if (pResult == NULL)
    {
        ShowBox(pParent, TIMEOUT_TEXT);
        return;
    }
    if (pResult->GetSize() == 0)
    {
        ShowBox(pParent, "无选中的股票!");
        return;
    }
    if (GpUserGoodsGroups != NULL)
    {
        CWordArray arOld;
        if (GpUserGoodsGroups->GetGroupGoods(GROUP_KEY_SELECT_RESULT, arOld))
            GpUserGoodsGroups->DeleteGroupByKey(GROUP_KEY_SELECT_RESULT);
        GpUserGoodsGroups->SaveSelectResult(pResult, GROUP_KEY_SELECT_RESULT);
    }
    if (GpPaneFrameService != NULL)
    {
        GpPaneFrameService->ShowGoodsGroup(GROUP_KEY_SELECT_RESULT);
        g_bSelectResultShown = TRUE;
    }
    CSelectResultDlg dlg(pResult, pParent);
    dlg.DoModal();
}

void Gf_ShowTestResult(CWnd* pParent)
{
    WORD wCount = 0;
    StockTestItem* pItems = g_pStockSelectRequester != NULL ? g_pStockSelectRequester->GetTestResult(wCount) : NULL;
    if (g_pStockSelectRequester == NULL || !g_pStockSelectRequester->IsTestValid())
    {
        // A failed test is no empty one.
        ShowBox(pParent, TIMEOUT_TEXT);
        return;
    }
    if (wCount >= 1 && pItems != NULL)
    {
        CSelectTestResultDlg dlg(pItems, wCount, pParent);
        dlg.DoModal();
        return;
    }
    ShowBox(pParent, "没有符合条件的股票!");
}

void Gf_HandStockSelectResult(int nKind, CWnd* pWnd)
{
    if (pWnd != NULL && pWnd == g_pStockSelectDlg && g_pStockSelectDlg->GetSafeHwnd() != NULL)
    {
        if (nKind == STOCK_SELECT_RESULT_SELECT)
            g_pStockSelectDlg->OnSelectResult();
        else
            g_pStockSelectDlg->OnTestResult();
        return;
    }
    CWnd* pParent = pWnd != NULL && pWnd->GetSafeHwnd() != NULL ? pWnd : AfxGetMainWnd();
    if (nKind == STOCK_SELECT_RESULT_SELECT)
        Gf_ShowSelectResult(pParent);
    else
        Gf_ShowTestResult(pParent);
}
