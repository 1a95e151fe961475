// The quote pane's live update, value cells, colours, goods and title groups,
// dialogs and period statistics. Bodies are filled in by
// their own work; until then each does nothing and answers "nothing done".
#include "QuotePane.h"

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
