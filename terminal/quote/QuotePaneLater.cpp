// The quote pane's live update, value cells, colours, goods and title groups,
// commands, sorting, dialogs and period statistics. Bodies are filled in by
// their own work; until then each does nothing and answers "nothing done".
#include "QuotePane.h"

// ---- Live update and registration ---------------------------------------------------------------
void CQuotePane::OnReceive(BYTE byType, void* pRecord) {}
void CQuotePane::RegisterVisibleGoods() {}
void CQuotePane::RefreshQuotes() {}
void CQuotePane::RefreshOfflineQuotes() {}
void CQuotePane::FillRows(int nFirstColumn, const CWordArray* parGoodsIds) {}
void CQuotePane::FlashChangedCells(WORD wGoodsId, WORD wMode, const BYTE* pbyTitles, short nSign) {}
BOOL CQuotePane::RestoreFlashes()
{
    return FALSE;
}
void CQuotePane::RestoreAllFlashes()
{
    while (RestoreFlashes())
        ;
}
void CQuotePane::AddGoods(int nCount, const WORD* pwGoodsIds) {}
void CQuotePane::RemoveGoods(const CWordArray& arGoodsIds) {}
void CQuotePane::ShowTemporaryGoods(WORD nRow, WORD wGoodsId, WORD wOldGoodsId) {}
void CQuotePane::RestoreTemporaryGoods(BOOL bFlag) {}
void CQuotePane::RewriteRow(WORD wGoodsId, WORD nRow) {}

// ---- Values and cell formatting ----------------------------------------------------------------
void CQuotePane::WriteRowValues(WORD wGoodsId, int nRow, const CByteArray& arTitleIds, const CDWordArray& arValues,
                                CGoodsPriceExItem* pItem)
{
}
void CQuotePane::WriteOfflineRowValues(WORD wGoodsId, int nRow, const CByteArray& arTitleIds,
                                       const CDWordArray& arValues, CGoodsPriceExItem* pItem)
{
}
void CQuotePane::WriteFullItem(int nRow, CGoodsPriceExItem* pItem) {}
void CQuotePane::WriteTitleCell(int nRow, CGoodsPriceExItem* pItem, BYTE byTitleId) {}
BOOL CQuotePane::SetTitleValueCell(int nRow, CGoodsPriceExItem* pItem, int nLatest, int nReference)
{
    return FALSE;
}
short CQuotePane::FormatPriceWithTrend(CString& strText, int nPrice, int nReference, int nDecimals)
{
    return -2;
}
void CQuotePane::ApplyHeaderFont(int nColumn) {}
void CQuotePane::ApplyCellFont(int nRow, int nColumn) {}
void CQuotePane::ApplyCellAlignment(BOOL bForce, int nRow, int nColumn) {}
void CQuotePane::SetFontSize(float fPointSize) {}
void CQuotePane::OnGridColumnWidthChanged(int nColumn, int nWidth) {}

// ---- Goods groups, title groups and columns --------------------------------------------------------
BOOL CQuotePane::InitGoods(QuotePaneParam param)
{
    return FALSE;
}
BOOL CQuotePane::SelectGroupsByDialog()
{
    return FALSE;
}
void CQuotePane::SetGoodsGroup(CString strGroupName) {}
BOOL CQuotePane::SetSystemGroup(BYTE byKey, CString strUnused)
{
    return FALSE;
}
void CQuotePane::GetGoodsGroup(CGoodsGroupItem* pGroup) {}
CString CQuotePane::GetSystemGroupName(BYTE byKey)
{
    return CString();
}

// ---- Commands and linking -----------------------------------------------------------------------
BOOL CQuotePane::PreTranslateMessage(MSG* pMsg)
{
    return CPane::PreTranslateMessage(pMsg);
}
void CQuotePane::OnLButtonDblClk(UINT nFlags, CPoint point) {}
void CQuotePane::OnEnterKey() {}
void CQuotePane::OnFontCommand() {}
void CQuotePane::OnGridEditBegin() {}
void CQuotePane::OnGridEditEnd() {}
void CQuotePane::OnGridHeaderClick(int nColumn) {}
int CQuotePane::SortByTitle(BYTE byTitleId)
{
    return 0;
}
BOOL CQuotePane::GetSelectedGoodsId(WORD* pwGoodsId)
{
    return FALSE;
}
void CQuotePane::ScrollToRow(QuotePaneParam param) {}
BOOL CQuotePane::GetSortedGoodsIds(CWordArray& arGoodsIds)
{
    return FALSE;
}
void CQuotePane::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {}
LRESULT CQuotePane::OnLinkPane(WPARAM wParam, LPARAM lParam)
{
    return 0;
}

// ---- Sorting and timed paging ---------------------------------------------------------------------
void CQuotePane::ApplySort(BYTE byTitleId, BOOL bAutoResort, int nIntervalSecs) {}
BOOL CQuotePane::SortRows(BYTE byTitleId, BOOL bAscending)
{
    return FALSE;
}
void CQuotePane::SetSortMark(BYTE byTitleId, int nDirection) {}
void CQuotePane::SetTimedMode(BOOL bOn) {}

// ---- Period statistics ----------------------------------------------------------------------------
int CQuotePane::OnStatHeaderClick(int nColumn)
{
    return 1;
}
void CQuotePane::FillPeriodStatRows() {}
void CQuotePane::WritePeriodStatRow(int nRow) {}
void CQuotePane::SortPeriodStatRows(BYTE byTitleId, BOOL bAscending) {}
void CQuotePane::RegisterRowsAgain() {}
void CQuotePane::WritePeriodStatChange(int nRow) {}
void CQuotePane::OnPeriodStatistics() {}
void CQuotePane::OnEndPeriodStatistics() {}

// ---- Window end --------------------------------------------------------------------------------
void CQuotePane::OnDestroy()
{
    CPane::OnDestroy();
}
