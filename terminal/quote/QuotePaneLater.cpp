// The quote pane's live update, value cells, colours, goods and title groups,
// commands, sorting, dialogs and period statistics. Bodies are filled in by
// their own work; until then each does nothing and answers "nothing done".
#include "QuotePane.h"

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
// (QuotePanePeriodStat.cpp)

// ---- Window end --------------------------------------------------------------------------------
void CQuotePane::OnDestroy()
{
    CPane::OnDestroy();
}
