// Operations of the quote pane that other parts and its own updates share: the
// registered goods, the price reply, the visible rows after scrolling and the
// bid/ask ratio.
#include "QuotePane.h"

#include "GoodsPriceManager.h"
#include "QuoteValueHelpers.h"

#include <limits.h>

// Adds one zero for each division by ten that nScale takes before it reaches 1: "12" with scale
// 100 becomes "1200". A scale of 1 or less returns the text unchanged.
CString Gf_AppendScaleZeros(const CString& strText, int nScale)
{
    CString strResult(strText);
    while (nScale > 1)
    {
        strResult += "0";
        nScale /= 10;
    }
    return strResult;
}

// Appends to arGoodsIds without clearing it. The result only tells whether entries are linked: it
// is TRUE even when all of them are empty rows and nothing was added.
int CQuotePane::GetGoodsIds(CWordArray& arGoodsIds)
{
    // The visible entries are linked again after every change of the row list,
    // so each one points into the list's current array.
    for (INT_PTR i = 0; i < m_arVisible.GetSize(); i++)
    {
        const CommodityItem* pItem = (const CommodityItem*)m_arVisible[i];
        if (pItem != NULL && pItem->m_wGoodsId != EMPTY_GOODS_ID)
            arGoodsIds.Add(pItem->m_wGoodsId);
    }
    return m_arVisible.GetSize() > 0 ? TRUE : FALSE;
}

int CQuotePane::OnRequestResult(int nStatus, int nLength)
{
    // A failed or lost request leaves the prices as they are.
    if (CPane::OnRequestResult(nStatus, nLength) == 0)
        return 1;
    // The reply goes into the price manager first, because RefreshQuotes below fills the cells
    // from there when online.
    if (GpGoodsPriceManager != NULL && GetReplyBuffer() != NULL && GetReplyLength() > 0)
        GpGoodsPriceManager->ProcessPriceReply(GetReplyBuffer(), (unsigned long)GetReplyLength());
    // The earlier redraw state is put back afterwards, so a caller that had already switched
    // drawing off keeps it off.
    BOOL bRedraw = m_grid.GetRedraw();
    m_grid.SetRedraw(FALSE);
    if (m_nMode == 1)
        RefreshQuotes();
    m_grid.SetRedraw(bRedraw);
    if (bRedraw && m_grid.GetSafeHwnd() != NULL)
        m_grid.Invalidate();
    return 1;
}

// The top row is taken before the count and the registration, since the entries to register are
// built from both.
void CQuotePane::SyncVisibleRows()
{
    if (m_grid.GetSafeHwnd() != NULL)
        m_nTopRow = (WORD)m_grid.GetFirstVisibleRow();
    CountVisibleRows();
    if (m_nMode == 1)
        RegisterVisibleGoods();
}

// Compares the grid's top row with m_nTopRow, so it must run before SyncVisibleRows overwrites the
// old value.
void CQuotePane::GetNewlyVisibleGoods(CWordArray& arGoodsIds)
{
    if (m_pItems == NULL || m_pItems->IsEmpty() || m_grid.GetSafeHwnd() == NULL || m_nVisibleRows >= m_nRows)
        return;
    int nNewTop = m_grid.GetFirstVisibleRow();
    int nOldTop = m_nTopRow;
    int nVisible = m_nVisibleRows;
    if (nNewTop == nOldTop)
        return;
    int nFirst, nLast;
    int nDistance = nNewTop > nOldTop ? nNewTop - nOldTop : nOldTop - nNewTop;
    if (nDistance < nVisible && nNewTop > nOldTop)
    {
        // Only the rows uncovered at the bottom: old top 10, new top 12 and 5 visible rows give
        // rows 15 to 16.
        nFirst = nOldTop + nVisible;
        nLast = nNewTop + nVisible - 1;
    }
    else if (nDistance < nVisible)
    {
        if (m_arVisible.GetSize() < nVisible)
            return;
        // Scrolling up from 10 to 8 uncovers rows 8 to 9.
        nFirst = nNewTop;
        nLast = nOldTop - 1;
    }
    else
    {
        // A jump of a full page or more shares no row with the old view, so the whole new page
        // counts.
        nFirst = nNewTop;
        nLast = nNewTop + nVisible - 1;
    }
    if (nLast > m_nRows)
        nLast = m_nRows;
    for (int nRow = nFirst < 1 ? 1 : nFirst; nRow <= nLast; nRow++)
    {
        const int nListRow = ListRowOf(nRow);
        UINT nGoods = m_pItems->GetGoodsId((WORD)nListRow);
        if ((WORD)nGoods != EMPTY_GOODS_ID)
            arGoodsIds.Add((WORD)nGoods);
    }
}

// Switches drawing on whatever its state was, so it also ends an outer caller's suspension.
void CQuotePane::EndGridUpdate()
{
    m_grid.SetRedraw(TRUE);
    SyncVisibleRows();
    if (m_grid.GetSafeHwnd() != NULL)
        m_grid.Invalidate();
}

// The ratio is (bid - ask) / (bid + ask) over three levels: totals of 600 and 400 give a
// difference of 200 and a ratio of 0.2. On FALSE neither output is written; either pointer may be
// NULL.
BOOL CQuotePane::CalcBidAskRatio(WORD wGoodsId, int* pnDifference, float* pfRatio)
{
    if (GpGoodsPriceManager == NULL)
        return FALSE;
    static const BYTE BID_TITLES[] = {43, 44, 45};
    static const BYTE ASK_TITLES[] = {53, 54, 55};
    int nBid[3] = {0, 0, 0};
    int nAsk[3] = {0, 0, 0};
    GpGoodsPriceManager->GetTitleValueList(wGoodsId, BID_TITLES, 3, nBid);
    GpGoodsPriceManager->GetTitleValueList(wGoodsId, ASK_TITLES, 3, nAsk);
    // Volumes add up in 64 bits: three levels of large volumes pass 32 bits.
    long long nBidTotal = (long long)nBid[0] + nBid[1] + nBid[2];
    long long nAskTotal = (long long)nAsk[0] + nAsk[1] + nAsk[2];
    long long nSum = nBidTotal + nAskTotal;
    if (nSum == 0)
        return FALSE;
    long long nDifference = nBidTotal - nAskTotal;
    // Only the returned difference is clamped to int; the ratio uses the full 64-bit value.
    if (pnDifference != NULL)
        *pnDifference = nDifference > INT_MAX ? INT_MAX : nDifference < INT_MIN ? INT_MIN : (int)nDifference;
    if (pfRatio != NULL)
        *pfRatio = (float)((double)nDifference / (double)nSum);
    return TRUE;
}
