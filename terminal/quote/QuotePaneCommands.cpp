// Commands and linking of the quote pane: the context menu's states, the link
// with chart panes, double click, space bar and Enter, the font steps, header
// row, row marker, scroll bars, paging and column scrolling, the sort and
// interval dialogs, background information, indicator choice, printing, the
// in-place edits of user code and note, and the release when the window goes.
#include "QuotePane.h"

#include "ExchangeManager.h"
#include "FrameMessages.h"
#include "FrameWnd.h"
#include "GoodsGroupItem.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "GroupManager.h"
#include "Menu.h"
#include "ModalAnswerer.h"
#include "WinApp.h"
#include "WinThread.h"
#include "PageTurnIntervalDlg.h"
#include "PaneServices.h"
#include "QuoteCmdIds.h"
#include "QuoteIds.h"
#include "QuotePaneHost.h"
#include "QuoteSortDlg.h"
#include "TitleManager.h"

#include <string.h>

namespace
{
const int IMAGE_BLANK_MARK = 2;
const int IMAGE_TIMED_PAGING = 4;
const int ROW_MARKER_WIDE = 18;
const int GRAPH_TYPE_KLINE = 110;
const BYTE TITLE_USER_CODE_COLUMN = 3;
const BYTE TITLE_INDICATOR_COLUMN = 65;
const BYTE TITLE_NOTE_COLUMN = 66;

// Answers whenever no other host is set, so Gf_GetQuotePaneHost never returns NULL and callers
// need no check.
CQuotePaneHost g_defaultHost;
CQuotePaneHost* g_pHost = NULL;

void SetGrayed(HMENU hMenu, UINT nID, BOOL bGrayed)
{
    ::EnableMenuItem(hMenu, nID, MF_BYCOMMAND | (bGrayed ? MF_GRAYED : MF_ENABLED));
}

void SetChecked(HMENU hMenu, UINT nID, BOOL bChecked)
{
    ::CheckMenuItem(hMenu, nID, MF_BYCOMMAND | (bChecked ? MF_CHECKED : MF_UNCHECKED));
}
} // namespace

// ---- Host ------------------------------------------------------------------------------------------

BOOL CQuotePaneHost::IsFrameClosing()
{
    // Without a frame service the frame counts as not closing.
    return GpPaneFrameService != NULL && GpPaneFrameService->IsFrameClosing();
}

CQuotePaneHost* Gf_GetQuotePaneHost()
{
    return g_pHost != NULL ? g_pHost : &g_defaultHost;
}

// Returns the host that was set before, or NULL if the default was in use. Passing that value back
// restores the earlier state either way. Only the pointer is kept, so the host must live as long
// as it is set.
CQuotePaneHost* Gf_SetQuotePaneHost(CQuotePaneHost* pHost)
{
    CQuotePaneHost* pPrevious = g_pHost;
    g_pHost = pHost;
    return pPrevious;
}

// ---- Menu states ---------------------------------------------------------------------------------

void CQuotePane::UpdateMenuStates(HMENU hMenu)
{
    if (hMenu == NULL)
        return;
    // The title commands further down are open only in this state: mode 1, with neither sorting
    // (row order 1) nor timed paging (row order 2) on.
    BOOL bPlainList = m_nMode == 1 && m_nRowOrder == 0;
    BOOL bFocusRow = m_grid.GetSafeHwnd() != NULL && m_grid.GetFocusRow() >= 1;
    BOOL bFocusColumn = m_grid.GetSafeHwnd() != NULL && m_grid.GetFocusColumn() >= 1;
    SetChecked(hMenu, ID_QUOTE_LINK, m_bLinked);
    // GetMenuState gives -1 for an item the menu does not have. The test saves loading and setting
    // a text for nothing; the header item reads "hide" or "show" by the present height.
    if (::GetMenuState(hMenu, ID_QUOTE_HEADER_ROW, MF_BYCOMMAND) != (UINT)-1)
    {
        CString strText;
        strText.LoadString(m_nHeaderHeight != 0 ? IDS_QUOTE_HIDE_HEADER : IDS_QUOTE_SHOW_HEADER);
        ::ModifyMenuA(hMenu, ID_QUOTE_HEADER_ROW, MF_BYCOMMAND | MF_STRING, ID_QUOTE_HEADER_ROW, strText);
    }
    SetGrayed(hMenu, ID_QUOTE_USERCODE_NOTE, GetTitleColumn(TITLE_USER_CODE_COLUMN) == 0);
    SetChecked(hMenu, ID_QUOTE_PERIOD_START, m_nMode == 2);
    SetGrayed(hMenu, ID_QUOTE_PERIOD_END, m_nMode != 2);
    SetGrayed(hMenu, ID_QUOTE_INDICATOR, GetTitleColumn(TITLE_INDICATOR_COLUMN) == 0);
    // Sorting and mode 2 also block choosing goods, as does a filter group.
    SetGrayed(hMenu, ID_QUOTE_SELECT_GOODS, m_bFilterGroup || m_nRowOrder == 1 || m_nMode == 2);
    SetGrayed(hMenu, ID_QUOTE_REMOVE_GOODS, m_nRowOrder == 1 || !bFocusRow || m_nMode == 2);
    SetGrayed(hMenu, ID_QUOTE_SELECT_TITLES, !bPlainList);
    SetGrayed(hMenu, ID_QUOTE_REMOVE_COLUMN, !bFocusColumn || !bPlainList);
    SetGrayed(hMenu, ID_QUOTE_FREEZE_COLUMN, !bFocusColumn || !bPlainList);
    SetGrayed(hMenu, ID_QUOTE_REPLACE_TITLE, !bFocusColumn || !bPlainList);
    int nClicked = m_grid.GetRightClickColumn();
    // Frozen columns are the grid's fixed ones. With two fixed columns a right click on column 1
    // allows unfreezing, while column 0 does not count as long as it shows the row marker. A click
    // outside the columns gives a negative number and grays the command.
    BOOL bFrozen = nClicked >= 0 && nClicked < m_grid.GetFixedColumnCount() && !(nClicked == 0 && m_bRowMarker);
    SetGrayed(hMenu, ID_QUOTE_UNFREEZE_COLUMN, !bFrozen);
    SetChecked(hMenu, ID_QUOTE_PAGE_TURN, m_nRowOrder == 2);
    SetChecked(hMenu, ID_QUOTE_COLUMN_SCROLL, m_bColumnScroll);
    SetGrayed(hMenu, ID_QUOTE_SELECT_GOODSGROUP, m_nRowOrder == 1 || m_nMode == 2);
    SetChecked(hMenu, ID_QUOTE_SORT, m_nRowOrder == 1);
    SetGrayed(hMenu, ID_QUOTE_SORT, m_nMode == 2);
    // The on/off switches show whether they are on.
    SetChecked(hMenu, ID_QUOTE_GRIDLINES, m_pFormat != NULL && m_pFormat->m_nGridLineMode != GVL_NONE);
    SetChecked(hMenu, ID_QUOTE_ROW_MARKER, m_bRowMarker);
    SetChecked(hMenu, ID_QUOTE_HSCROLLBAR, m_bHScrollBar);
    SetChecked(hMenu, ID_QUOTE_VSCROLLBAR, m_bVScrollBar);
}

void CQuotePane::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    CPane::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    // The window's own system menu has none of these commands and is left alone.
    if (!bSysMenu && pPopupMenu != NULL)
        UpdateMenuStates(pPopupMenu->m_hMenu);
}

void CQuotePane::OnPrepareContextMenu(HMENU hSubMenu)
{
    // The menu is tracked by the main window: its states are set before it shows.
    CPane::OnPrepareContextMenu(hSubMenu);
    UpdateMenuStates(hSubMenu);
}

void CQuotePane::OnRButtonUp(UINT nFlags, CPoint point)
{
    // While the pane itself holds the mouse capture, the button release ends here and does not
    // reach the base class.
    if (m_hWnd != NULL && ::GetCapture() == m_hWnd)
        return;
    CPane::OnRButtonUp(nFlags, point);
}

// TRUE tells Windows the background is done. Nothing is erased before painting, which avoids
// flicker.
BOOL CQuotePane::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// ---- Linking -------------------------------------------------------------------------------------

LRESULT CQuotePane::OnLinkPane(WPARAM wParam, LPARAM lParam)
{
    // The chart's window handle travels in lParam and is kept in the list as a plain pointer. The
    // low word of wParam says what to do with it.
    void* pChart = (void*)lParam;
    switch (LOWORD(wParam))
    {
    case 1:
        // A chart is listed once however often it links, so it gets one message for each double
        // click, and a single unlink removes it.
        if (m_lstLinkedCharts.Find(pChart) == NULL)
            m_lstLinkedCharts.AddTail(pChart);
        break;
    case 0:
    {
        POSITION pos = m_lstLinkedCharts.Find(pChart);
        if (pos != NULL)
            m_lstLinkedCharts.RemoveAt(pos);
        break;
    }
    case 2:
        // The frame's link window is switched off first, and then the host toggles its own.
        if (GpPaneFrameService != NULL)
            GpPaneFrameService->SetLinkWnd(FALSE);
        Gf_GetQuotePaneHost()->ToggleLinkWnd();
        break;
    default:
        break;
    }
    return 0;
}

void CQuotePane::OnLButtonDblClk(UINT, CPoint)
{
    WORD wGoodsId;
    // The goods comes from the current row and not from the mouse position, so a double click with
    // no goods selected does nothing.
    if (!GetSelectedGoodsId(&wGoodsId))
        return;
    POSITION pos = m_lstLinkedCharts.GetHeadPosition();
    while (pos != NULL)
    {
        // GetNext moves pos on before the handle is used. The change is posted and not sent, so a
        // slow chart does not hold up the pane.
        HWND hChart = (HWND)m_lstLinkedCharts.GetNext(pos);
        // A chart pane that went meanwhile simply gets nothing.
        if (::IsWindow(hChart))
            ::PostMessage(hChart, WM_GRAPH_CHANGEGOODS, wGoodsId, 1);
    }
}

void CQuotePane::OnLinkCommand()
{
    m_bLinked = !m_bLinked;
}

// ---- Current goods -------------------------------------------------------------------------------

BOOL CQuotePane::GetSelectedGoodsId(WORD* pwGoodsId)
{
    // Rows count from 1, as row 0 is the header. A current row outside the filled rows has no
    // goods.
    if (m_pItems == NULL || m_pItems->IsEmpty() || m_nCurRow < 1 || m_nCurRow > m_nRows)
        return FALSE;
    WORD wGoodsId = EMPTY_GOODS_ID;
    CommodityItem* pItem = NULL;
    // A visible row may show a goods in place of its own.
    if (GetVisibleEntry(m_nCurRow, &pItem) && pItem != NULL)
        wGoodsId = pItem->m_wGoodsId;
    else
        wGoodsId = (WORD)m_pItems->GetGoodsId((WORD)ListRowOf(m_nCurRow));
    // An empty row returns FALSE and leaves the caller's variable untouched, so it must not be
    // read then.
    if (wGoodsId == EMPTY_GOODS_ID)
        return FALSE;
    // A caller that only wants to know whether a goods is selected may pass NULL.
    if (pwGoodsId != NULL)
        *pwGoodsId = wGoodsId;
    return TRUE;
}

// Opens a chart of the selected goods together with the list it belongs to, so the chart gets the
// goods in the order the pane shows when it is sorted, or else in the order of the stored group.
void CQuotePane::OnEnterKey()
{
    WORD wGoodsId;
    if (!GetSelectedGoodsId(&wGoodsId))
        return;
    CGoodsGroupItem group;
    CWordArray arSorted;
    // The sorted order exists only in the pane, so the group is put together here under the pane's
    // group name.
    if (m_pSortOrder != NULL && GetSortedGoodsIds(arSorted))
    {
        group.m_strName = m_strGoodsGroup;
        group.m_aIds.Copy(arSorted);
    }
    else
    {
        if (GpUserGoodsGroups == NULL)
            return;
        // In group mode 2 a system group is looked up by its number; in all other cases the name
        // decides.
        CGoodsGroupItem* pFound = m_nGroupMode == 2 && m_nSysGroupId >= 0
                                      ? GpUserGoodsGroups->FindGoodsGroup(NULL, TRUE, (BYTE)m_nSysGroupId)
                                      : GpUserGoodsGroups->FindGoodsGroup(m_strGoodsGroup, FALSE, 0);
        if (pFound == NULL)
            return;
        group.m_strName = pFound->m_strName;
        group.Copy(*pFound);
    }
    // The group is a local object. The host gets a pointer that is good only during this call and
    // has to copy what it wants to keep.
    Gf_GetQuotePaneHost()->OpenChart(wGoodsId, &group, GRAPH_TYPE_KLINE);
}

void CQuotePane::ScrollToRow(QuotePaneParam param)
{
    if (m_grid.GetSafeHwnd() == NULL)
        return;
    // The last row of the wanted page is brought into view, not the first. With start row 11 and
    // 10 visible rows this is row 20. If the grid has only 15 rows, header included, it becomes
    // row 14.
    int nRow = param.m_nStartRow + m_nVisibleRows - 1;
    if (nRow >= m_grid.GetRowCount())
        nRow = m_grid.GetRowCount() - 1;
    if (nRow < 1)
        return;
    // The first column that scrolls is named, since a fixed column is in view in any case.
    m_grid.EnsureVisible(nRow, m_grid.GetFixedColumnCount());
}

BOOL CQuotePane::PreTranslateMessage(MSG* pMsg)
{
    // The frames' accelerators; no dialog navigation, so the grid gets its keys.
    return PreTranslateToFrames(pMsg);
}

// ---- Fonts, header row, row marker, scroll bars ---------------------------------------------------

void CQuotePane::OnFontCommand()
{
    // The F4 key of the grid.
    SendMessage(WM_COMMAND, ID_QUOTE_CELL_FONT, 0);
}

// Changes the cell font by nStep and keeps it between 11 and 48: 47 plus 2 gives 48, and 12 minus
// 2 gives 11.
void CQuotePane::StepCellFont(int nStep)
{
    if (m_pFormat == NULL)
        return;
    float fSize = m_pFormat->m_fCellSize + (float)nStep;
    if (fSize > 48.0f)
        fSize = 48.0f;
    if (fSize < 11.0f)
        fSize = 11.0f;
    // The size is cut to a whole number, so 12.5 plus 2 becomes 14. The row height takes the same
    // number.
    int nSize = (int)fSize;
    m_pFormat->m_fCellSize = (float)nSize;
    m_pFormat->m_nRowHeight = nSize;
    SetFontSize((float)nSize);
    EndGridUpdate();
}

void CQuotePane::OnFontLarger()
{
    StepCellFont(2);
}

void CQuotePane::OnFontSmaller()
{
    StepCellFont(-2);
}

void CQuotePane::OnHeaderRow()
{
    // A height of 0 means the header row is hidden, so the height is also the on/off switch.
    if (m_nHeaderHeight != 0)
        m_nHeaderHeight = 0;
    else
    {
        // The height to return to comes from the format record, which is loaded again first.
        // Without a record the height stays 0 and the row stays hidden.
        LoadQuoteColors();
        if (m_pFormat != NULL)
            m_nHeaderHeight = m_pFormat->m_nHeaderHeight;
    }
    ApplyHeaderHeight();
    SetGridRedraw(TRUE);
}

void CQuotePane::OnRowMarker()
{
    m_bRowMarker = !m_bRowMarker;
    // Column 0 is never taken out, only narrowed to one pixel. The title columns therefore keep
    // their numbers whether the marker shows or not.
    m_grid.SetColWidth(0, m_bRowMarker ? ROW_MARKER_WIDE : 1);
    if (m_grid.GetSafeHwnd() != NULL)
        m_grid.Invalidate();
    if (m_bRowMarker)
    {
        // Setting the same row again puts the marker into the column that has just become visible.
        SetCurrentRow(m_nCurRow);
        // In timed paging the corner cell carries an image of its own, so the corner is cleared
        // only when neither sorting nor paging is on.
        if (m_nRowOrder != 1 && m_nRowOrder != 2)
            ClearCellMark(0, 0);
    }
    else if (m_nCurRow >= 1 && m_nCurRow < m_grid.GetRowCount() && m_grid.GetSafeHwnd() != NULL)
        m_grid.SetCellImage(m_nCurRow, 0, IMAGE_BLANK_MARK);
}

void CQuotePane::OnVScrollBarCommand()
{
    m_bVScrollBar = !m_bVScrollBar;
    // The first argument picks the bar as SB_VERT and SB_HORZ do: 1 is the vertical one, 0 the
    // horizontal one.
    m_grid.EnableScrollBars(1, m_bVScrollBar);
    if (m_pFormat != NULL)
        m_pFormat->m_bVScrollBar = m_bVScrollBar;
    SaveQuoteColors();
}

void CQuotePane::OnHScrollBarCommand()
{
    m_bHScrollBar = !m_bHScrollBar;
    m_grid.EnableScrollBars(0, m_bHScrollBar);
    if (m_pFormat != NULL)
        m_pFormat->m_bHScrollBar = m_bHScrollBar;
    SaveQuoteColors();
    m_grid.SetRedraw(TRUE);
    // A horizontal bar takes height from the rows, so the number of visible rows changes. The top
    // row is read from the grid, the rows are counted again, and then the goods now in view are
    // registered.
    if (m_nMode == 1 && m_nRowOrder == 0)
    {
        if (m_grid.GetSafeHwnd() != NULL)
            m_nTopRow = (WORD)m_grid.GetFirstVisibleRow();
        CountVisibleRows();
        RegisterVisibleGoods();
    }
    if (m_grid.GetSafeHwnd() != NULL)
        m_grid.Invalidate();
}

// ---- Paging, column scrolling, sort dialog ------------------------------------------------------------

void CQuotePane::OnPageTurn()
{
    // Switches timed paging on unless it is already on.
    SetTimedMode(m_nRowOrder != 2);
}

void CQuotePane::OnPageTurnInterval()
{
    CPageTurnIntervalDlg dlg(m_nPageSecs, this);
    if (dlg.DoModal() != IDOK)
        return;
    // Confirming the interval also starts timed paging, even if it was off: the timer runs, the
    // row order becomes 2 and the corner cell shows it.
    m_grid.StartRefreshTimer(dlg.m_nSeconds);
    m_nPageSecs = dlg.m_nSeconds;
    m_nRowOrder = 2;
    if (m_grid.GetSafeHwnd() != NULL)
        m_grid.SetCellImage(0, 0, IMAGE_TIMED_PAGING);
}

void CQuotePane::OnColumnScrollInterval()
{
    int nSeconds = m_nColumnScrollSecs;
    // The present interval goes in and the chosen one comes back through the same variable. If the
    // grid reports no change, neither the stored value nor the flag moves.
    if (m_grid.SetColumnScrollInterval(&nSeconds))
    {
        m_nColumnScrollSecs = nSeconds;
        m_bColumnScroll = 1;
    }
}

void CQuotePane::OnColumnScroll()
{
    // The flag and the grid's timer change together. The menu's check mark reads the flag, so one
    // must not change without the other.
    if (m_bColumnScroll)
    {
        m_bColumnScroll = 0;
        m_grid.StopColumnScrollTimer();
    }
    else
    {
        m_bColumnScroll = 1;
        m_grid.StartColumnScrollTimer(m_nColumnScrollSecs);
    }
}

void CQuotePane::OnSortDialog()
{
    // The dialog gets half of the stored interval in whole numbers: 10 is shown as 5, and 7 as 3.
    CQuoteSortDlg dlg(m_pTitles, m_nSortTitle, m_nRowOrder == 1, m_nSortDir, m_bAutoResort,
                      m_nSortInterval * 500 / 1000, this);
    if (dlg.DoModal() != IDOK)
        return;
    if (dlg.m_bSortOn)
    {
        // The direction is 1 for ascending, 2 for descending and 0 for no sort. ApplySort is not
        // given it as an argument, so it is set before the call.
        m_nSortDir = dlg.m_bAscending ? 1 : 2;
        ApplySort(dlg.m_bySortTitle, dlg.m_bAutoResort, dlg.m_nInterval);
    }
    else
    {
        m_nSortDir = 0;
        ApplySort(dlg.m_bySortTitle, FALSE, 0);
    }
}

// ---- Other commands --------------------------------------------------------------------------------

void CQuotePane::OnBackgroundInfo()
{
    // Goes by the focus row and the goods the list holds for it. Without such a row the message is
    // still posted, with EMPTY_GOODS_ID.
    int nRow = m_grid.GetFocusRow();
    WORD wGoodsId = EMPTY_GOODS_ID;
    if (m_pItems != NULL && !m_pItems->IsEmpty() && nRow >= 1 && nRow <= m_nRows)
        wGoodsId = (WORD)m_pItems->GetGoodsId((WORD)ListRowOf(nRow));
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != NULL && pMain->GetSafeHwnd() != NULL)
        pMain->PostMessage(WM_FRAME_GOODSINFO, wGoodsId, (LPARAM)this);
}

void CQuotePane::OnIndicatorCommand()
{
    CString strName;
    if (!Gf_GetQuotePaneHost()->PickIndicator(this, strName))
        return;
    WORD wGoodsId;
    if (!GetSelectedGoodsId(&wGoodsId) || GpGoodsManager == NULL)
        return;
    // The choice is stored for the goods whether or not the indicator column is shown. The cell is
    // written only if the column and the row exist in the grid.
    GpGoodsManager->SetGoodsIndex(wGoodsId, strName);
    CString strText;
    GpGoodsManager->GetGoodsIndexText(wGoodsId, strText, m_hWnd);
    int nColumn = GetTitleColumn(TITLE_INDICATOR_COLUMN);
    if (nColumn != 0 && m_nCurRow < m_grid.GetRowCount() && nColumn < m_grid.GetColumnCount())
    {
        m_grid.SetItemText(m_nCurRow, nColumn, strText);
        m_grid.RedrawCell(m_nCurRow, nColumn);
    }
}

void CQuotePane::OnPrintCommand()
{
    if (m_grid.GetSafeHwnd() != NULL)
        m_grid.Print();
}

// ---- In-place edits ---------------------------------------------------------------------------------

void CQuotePane::OnGridEditBegin()
{
    int nColumn = m_grid.GetClickedCol();
    int nRow = m_grid.GetClickedRow();
    // Only the user code and note columns take part. The text before the edit is kept so that
    // OnGridEditEnd can compare with it and put it back.
    BYTE byTitle = TitleOfColumn(nColumn);
    if (byTitle == TITLE_USER_CODE_COLUMN)
        m_strOldUserCode = m_grid.GetItemText(nRow, nColumn);
    else if (byTitle == TITLE_NOTE_COLUMN)
        m_strOldNote = m_grid.GetItemText(nRow, nColumn);
    else
        return;
    m_bEditing = 1;
}

void CQuotePane::OnGridEditEnd()
{
    // An edit that did not begin in one of the two columns never set the flag, so its end is
    // ignored.
    if (!m_bEditing)
        return;
    m_bEditing = 0;
    // Removing the focus goods only beeps until the edit is finished.
    m_bEditIdle = 0;
    m_bEditEndDone = 0;
    int nRow = m_grid.GetLastCellRow();
    int nColumn = m_grid.GetLastCellCol();
    BYTE byTitle = TitleOfColumn(nColumn);
    CString strNew = m_grid.GetItemText(nRow, nColumn);
    // Stays empty when the row has no goods. Nothing can be stored then, and the branches below
    // put the old text back.
    WORD wGoodsId = EMPTY_GOODS_ID;
    if (m_pItems != NULL && !m_pItems->IsEmpty() && nRow >= 1 && nRow <= m_nRows)
    {
        CommodityItem* pItem = NULL;
        if (GetVisibleEntry((WORD)nRow, &pItem) && pItem != NULL)
            wGoodsId = pItem->m_wGoodsId;
        else
            wGoodsId = (WORD)m_pItems->GetGoodsId((WORD)ListRowOf(nRow));
    }
    // The comparison comes before the trimming, so adding a blank at the end already counts as a
    // change and asks the user.
    if (byTitle == TITLE_USER_CODE_COLUMN && strNew != m_strOldUserCode)
    {
        strNew.Trim();
        const CGoodsMainInfo* pInfo =
            GpGoodsManager != NULL && wGoodsId != EMPTY_GOODS_ID ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
        BOOL bStored = FALSE;
        if (pInfo != NULL)
        {
            char szExchange[16] = {0};
            if (GpExchangeManager != NULL)
                GpExchangeManager->GetExchangeName(pInfo->m_byExchange, szExchange);
            // The name may fill its field to the last byte without a closing zero. The buffer is
            // one byte longer and zeroed, so the copy always ends properly.
            char szName[sizeof(pInfo->m_szName) + 1] = {0};
            memcpy(szName, pInfo->m_szName, sizeof(pInfo->m_szName));
            CString strFormat, strQuestion;
            strFormat.LoadString(IDS_QUOTE_USERCODE_ASK);
            strQuestion.Format(strFormat, szExchange, szName, (LPCTSTR)strNew);
            if (AfxMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES)
                bStored = GpGoodsManager->SetUserCode(m_strOldUserCode, strNew, wGoodsId) != 0;
        }
        // The cell shows only what was really stored. A "no", an unknown goods or a failed
        // SetUserCode brings the old code back.
        m_grid.SetItemText(nRow, nColumn, bStored ? strNew : m_strOldUserCode);
        m_grid.RedrawCell(nRow, nColumn);
    }
    else if (byTitle == TITLE_NOTE_COLUMN)
    {
        // A note is stored without a question and without trimming, even if it did not change. The
        // checks run from left to right, so SetGoodsNote is reached only with a manager and a
        // goods.
        BOOL bStored =
            GpGoodsManager != NULL && wGoodsId != EMPTY_GOODS_ID && GpGoodsManager->SetGoodsNote(wGoodsId, strNew) != 0;
        if (!bStored)
        {
            m_grid.SetItemText(nRow, nColumn, m_strOldNote);
            m_grid.RedrawCell(nRow, nColumn);
        }
    }
    // Raised only here, after the question box has closed, because messages still arrive while
    // that box is open.
    m_bEditIdle = 1;
    m_bEditEndDone = 1;
}

LRESULT CQuotePane::OnEditBeginMessage(WPARAM, LPARAM)
{
    OnGridEditBegin();
    return 0;
}

LRESULT CQuotePane::OnEditEndMessage(WPARAM, LPARAM)
{
    OnGridEditEnd();
    return 0;
}

// Turns a grid column into its title id by taking off the number of the first title column: if
// that is 1, column 3 is list entry 2. Columns outside the list give NO_TITLE, which matches none
// of the editable titles.
BYTE CQuotePane::TitleOfColumn(int nColumn) const
{
    int nIndex = nColumn - GetFirstTitleColumn();
    if (m_pTitles == NULL || nIndex < 0 || nIndex >= m_pTitles->GetSize())
        return NO_TITLE;
    return ((CTitleInfo*)m_pTitles->GetAt(nIndex))->m_byTitleId;
}

// ---- Window end --------------------------------------------------------------------------------

void CQuotePane::OnDestroy()
{
    // While the frame closes nothing is released: the whole program ends.
    if (!Gf_GetQuotePaneHost()->IsFrameClosing() && GpGoodsPriceManager != NULL)
    {
        // The goods the pane shows are passed as the ones to drop and the empty list as the ones
        // to add. This happens before the base class handles the end of the window, while the pane
        // is still whole.
        CWordArray arVisible, arNone;
        GetGoodsIds(arVisible);
        if (arVisible.GetSize() > 0)
            GpGoodsPriceManager->DeleteAddGoods(this, arVisible, arNone, FALSE, 1);
    }
    CPane::OnDestroy();
}
