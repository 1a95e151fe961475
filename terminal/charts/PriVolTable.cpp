/*
 * Shows how much volume was dealt at each price, as a paged table of prices and volumes and as a
 * graph of horizontal bars between a price and a volume axis. Each class keeps its own list, which
 * LoadOnDemand fills at a draw and OnRealTimeData then extends deal by deal. A deal that leaves
 * the arrangement as it was redraws one entry or bar; otherwise the whole pane is invalidated.
 * Such a single redraw relies on the plot rectangle and measures left by the last full draw. The
 * drawing code counts y upward, so a rectangle's top is larger than its bottom and heights are
 * taken with abs.
 */
#include "PriVolTable.h"

#include "AppMode.h"
#include "FormatHelpers.h"
#include "GoodsMainInfo.h"
#include "GoodsPriceExItem.h"
#include "GraphPane.h"
#include "NetRequestManager.h"
#include "TimePriVolTable.h"

#include <stdlib.h>
#include <string.h>

IMPLEMENT_SERIAL(CPriVolTable, CGraph, 0)
IMPLEMENT_SERIAL(CPriVolGraph, CGraph, 0)

// ---- Shared ------------------------------------------------------------------------------------

namespace
{
BOOL AskRequestLibrary()
{
    // Without a request manager no request can be under way, and the answer is FALSE.
    return GpKelvora != NULL && GpKelvora->IsSyncRequestInProgress() != 0;
}
// This pointer is called without a test, so it must not become NULL; Gf_SetBlockingQuery puts the
// default back when it is given NULL.
PFN_IS_BLOCKING g_pfnIsBlocking = AskRequestLibrary;

// The list of a table or graph loaded at a draw: TRUE when it was (re)loaded now.
BOOL LoadOnDemand(CGraphPane* pPane, CPriceVolumeList& list, BOOL& bLoaded)
{
    if (pPane == NULL)
        return FALSE;
    // A loaded list is kept from draw to draw until the owner clears bLoaded or the pane asks for
    // a reload.
    if (bLoaded && pPane->m_bReloadData != 1)
        return FALSE;
    list.m_pWnd = pPane;
    // A failed load has two meanings, told apart below: while a blocking call runs, the data could
    // not be asked for and is tried again; otherwise the day has no deals, and the list counts as
    // loaded.
    if (list.LoadTicks(pPane->m_wGoodsId, pPane))
    {
        bLoaded = TRUE;
        if (pPane->m_nRetryTimerId != 0)
            pPane->StopRetryTimer();
    }
    else if (Gf_IsBlockingCallInProgress())
    {
        // The cache cannot ask the server now: the retry timer brings another draw.
        bLoaded = FALSE;
        // The timer is started only when none runs, since this branch can be reached by several
        // draws in a row.
        if (pPane->m_nRetryTimerId == 0)
            pPane->StartRetryTimer();
    }
    else
    {
        bLoaded = TRUE; // an empty day
        if (pPane->m_nRetryTimerId != 0)
            pPane->StopRetryTimer();
    }
    // TRUE even when nothing came: a load was tried, so what the owner derived from the list has
    // to be worked out again.
    return TRUE;
}

// Online, a goods without a price item, or one cleared by a market clear
// without a deal since, shows no figures.
BOOL ShowsFigures(const CGoodsPriceExItem* pItem)
{
    if (Gf_GetAppMode() != APPMODE_ONLINE)
        return TRUE;
    return pItem != NULL && pItem->m_PriceItem.m_byCleared == 0;
}

// A market clear concerns the goods when its exchange's bit is in the record's mask.
BOOL ClearConcernsGoods(const CGoodsPriceExItem* pItem, const void* pMask)
{
    return pItem != NULL && pItem->m_pGoods != NULL && pMask != NULL &&
           Gf_IsExchangeInClearMask(pMask, pItem->m_pGoods->m_byExchange);
}

// The volume of the item's last deal: the total minus the total before it (the raw difference).
DWORD LastDealVolume(const CGoodsPriceExItem* pItem)
{
    return (DWORD)pItem->m_PriceItem.m_Tick.m_nVolume - (DWORD)pItem->m_PriceItem.m_nPrevVolume;
}

void InvalidatePane(CGraphPane* pPane)
{
    // Records can arrive while the pane has no window, and then there is nothing to repaint.
    if (pPane != NULL && ::IsWindow(pPane->GetSafeHwnd()))
        pPane->Invalidate(TRUE);
}

// A text right-aligned to end at xEnd, losing whole characters at its end while it would pass xLimit.
void DrawRightAligned(CDC* pDC, const CString& strText, int xEnd, int y, int xLimit)
{
    const char* psz = strText;
    const int nLength = (int)strlen(psz);
    // The start is taken from the whole text and stays put while characters are dropped, so a
    // shortened text keeps its left part in place instead of moving right.
    const int xStart = xEnd - pDC->GetTextExtent(psz, nLength).cx;
    int nShown = nLength;
    // Gf_GbkCut picks the shorter length so that a two-byte GBK character is not split.
    while (nShown > 0 && xStart + pDC->GetTextExtent(psz, nShown).cx > xLimit)
        nShown = Gf_GbkCut(psz, nShown, nShown - 1);
    if (nShown > 0)
        pDC->TextOut(xStart, y, psz, nShown);
}
} // namespace

PFN_IS_BLOCKING Gf_SetBlockingQuery(PFN_IS_BLOCKING pfnQuery)
{
    PFN_IS_BLOCKING pfnOld = g_pfnIsBlocking;
    g_pfnIsBlocking = pfnQuery != NULL ? pfnQuery : AskRequestLibrary;
    // The former query is returned so that the caller can put it back later.
    return pfnOld;
}

BOOL Gf_IsBlockingCallInProgress()
{
    return g_pfnIsBlocking();
}

DWORD Gf_PriVolAxisMax(DWORD dwMaxVolume, int nColumns)
{
    if (nColumns <= 0)
        return 0;
    // The volume per column is raised to the next hundred, and a full hundred goes up too. A
    // maximum of 1234 over 4 columns gives 308, then 400, and an axis end of 1600; a volume of 0
    // gives 100 per column, so the axis has a length even then.
    unsigned long long v = dwMaxVolume / (DWORD)nColumns;
    v = v + 100 - v % 100;
    const unsigned long long nMax = v * (unsigned long long)nColumns;
    // The product is formed in 64 bits because rounding up can carry it past the DWORD range; it
    // then ends at the largest DWORD.
    return nMax > 0xFFFFFFFFull ? 0xFFFFFFFFu : (DWORD)nMax;
}

// ---- The table -----------------------------------------------------------------------------------

CPriVolTable::CPriVolTable() : CGraph()
{
    Construct();
}

CPriVolTable::CPriVolTable(const CRect& rect, CGraphPane* pPane) : CGraph(rect, pPane)
{
    Construct();
}

void CPriVolTable::Construct()
{
    m_wGraphType = GRAPH_PRICE_VOLUME_TABLE;
    m_strTitle = "    价量表";
    m_bLoaded = FALSE;
    m_nFirst = 0;
    m_nRowsPerColumn = 0;
    m_nColumns = 0;
    // Widths are given in characters here. The pixel widths further down stay 0 until
    // DrawPureGraph has measured the font.
    m_nPriceChars = 8;
    m_nVolumeChars = 8;
    m_nLeftPad = 5;
    m_nGap = 10;
    m_nRightPad = 3;
    m_nRowGap = 0;
    m_nTextHeight = 0;
    m_nPriceWidth = 0;
    m_nVolumeWidth = 0;
    // An empty rectangle means nothing has been drawn yet; OnRealTimeData tests its width before
    // it draws a single entry.
    m_rcLastPlot.SetRectEmpty();
}

CPriVolTable::~CPriVolTable()
{
    m_list.Free();
}

void CPriVolTable::LoadPaneSettings()
{
    CGraph::LoadPaneSettings(); // the colour copies (the background of the entries)
    // Only the user's own edit of the display settings asks for the font: a
    // page or layout load must not stop on a dialog.
    if (m_pPane != NULL && m_pPane->m_bEditingDisplaySettings)
        Gf_RunTableFontDialog(m_pPane, &m_pPane->m_fontPriVolTable, "设置价量表字体", NULL);
}

void CPriVolTable::EnsureLoaded()
{
    LoadOnDemand(m_pPane, m_list, m_bLoaded);
}

void CPriVolTable::Draw(CDC* pDC, int nFlag)
{
    // A rectangle lower than 15 units shows nothing, and the list is not loaded for it either.
    if (abs(m_rectGraph.Height()) < 15 || m_pPane == NULL)
        return;
    EnsureLoaded();
    // With y counting upward, top - 1 and bottom + 4 both move the edge inward.
    CRect rcPlot(m_rectGraph.left + 3, m_rectGraph.top - 1, m_rectGraph.right - 3, m_rectGraph.bottom + 4);
    if (IsShowPeriodTitle())
        rcPlot.top -= DrawPeriodTitle(pDC, TRUE, 0);
    if (m_pPane->m_wGoodsId == 0xFFFF)
        return;
    m_wDecimals = GetDecimals();
    if (!ShowsFigures(m_pPane->GetPriceItem()))
        return;
    DrawPureGraph(&rcPlot, pDC);
}

void CPriVolTable::DrawPureGraph(CRect* pRect, CDC* pDC)
{
    const CRect rcPlot = *pRect;
    // Kept for OnRealTimeData, which places a single entry by the same rectangle.
    m_rcLastPlot = rcPlot;
    CFont* pOldFont = pDC->SelectObject(&m_pPane->m_fontPriVolTable);
    // Measured at every draw, since the user can change the table font. A row of '0' characters
    // stands for the widest text expected.
    m_nPriceWidth = pDC->GetTextExtent(CString('0', m_nPriceChars)).cx;
    const CSize size = pDC->GetTextExtent(CString('0', m_nVolumeChars));
    m_nVolumeWidth = size.cx;
    m_nTextHeight = size.cy;
    // DrawEntry selects the font itself because it is also called outside this method.
    pDC->SelectObject(pOldFont);
    const int W = ColumnWidth(), H = RowHeight();
    // Both values are divisors below.
    if (W <= 0 || H <= 0)
        return;
    // The 4 units are the gap DrawEntry leaves above the first row.
    const int nRows = (abs(rcPlot.Height()) - 4) / H;
    m_nRowsPerColumn = (WORD)(nRows > 0 ? (nRows > 0xFFFF ? 0xFFFF : nRows) : 0);
    // A column that fits only in part still counts: a width of 500 with columns of 150 gives 3
    // whole ones and a fourth, whose texts DrawRightAligned cuts at the plot's edge.
    m_nColumns = (WORD)(rcPlot.Width() > 0 ? rcPlot.Width() / W + (rcPlot.Width() % W != 0 ? 1 : 0) : 0);

    // The column lines: grey (black when printing), and a white one just left of each.
    CPen pen(PS_SOLID, 0, pDC->IsPrinting() ? RGB(0, 0, 0) : RGB(128, 128, 128));
    CPen* pOldPen = pDC->SelectObject(&pen);
    for (int x = rcPlot.left + W; x < rcPlot.right; x += W)
    {
        pDC->MoveTo(x, rcPlot.top);
        pDC->LineTo(x, rcPlot.bottom);
    }
    pDC->SelectStockObject(WHITE_PEN);
    for (int x = rcPlot.left + W; x < rcPlot.right; x += W)
    {
        pDC->MoveTo(x - m_nRightPad, rcPlot.top);
        pDC->LineTo(x - m_nRightPad, rcPlot.bottom);
    }
    // The old pen goes back before the local one is destroyed, since GDI does not delete an object
    // that is still selected.
    pDC->SelectObject(pOldPen);

    const CGoodsPriceExItem* pItem = m_pPane->GetPriceItem();
    // The item supplies the decimals and the previous close of the entries; without it only the
    // column lines appear.
    if (pItem == NULL)
        return;
    const int nPage = (int)m_nRowsPerColumn * (int)m_nColumns;
    // The page ends after rows times columns entries or at the end of the list, whichever comes
    // first.
    const int nEnd = m_list.GetCount() < m_nFirst + nPage ? m_list.GetCount() : m_nFirst + nPage;
    for (int i = m_nFirst; i < nEnd; i++)
        DrawEntry(pDC, i, rcPlot, pItem);
}

void CPriVolTable::DrawEntry(CDC* pDC, int nIndex, const CRect& rcPlot, const CGoodsPriceExItem* pItem)
{
    if (m_nRowsPerColumn == 0 || nIndex < m_nFirst || nIndex >= m_list.GetCount())
        return;
    // Entries run down a column and then on to the next. With m_nFirst 20 and 10 rows per column,
    // entry 37 is the 17th behind the first: column 1, row 7.
    const int c = (nIndex - m_nFirst) / m_nRowsPerColumn, r = (nIndex - m_nFirst) % m_nRowsPerColumn;
    if (c >= m_nColumns)
        return; // not on the page
    const int W = ColumnWidth(), H = RowHeight();
    const PriceVolumeEntry& entry = m_list.GetAt(nIndex);
    const int nRef = pItem->m_PriceItem.m_nPrevClose;
    // The rise colour also serves when there is no previous close to compare with, that is when
    // nRef is not above 0.
    COLORREF crText = m_pPane->m_crRise;
    if (nRef > 0 && entry.nPrice == nRef)
        crText = m_pPane->m_crEqual;
    else if (nRef > 0 && entry.nPrice < nRef)
        crText = m_pPane->m_crFall;
    if (pDC->IsPrinting())
        crText = RGB(0, 0, 0);
    CFont* pOldFont = pDC->SelectObject(&m_pPane->m_fontPriVolTable);
    // Opaque text paints over the figures already shown, which a single entry drawn by
    // OnRealTimeData depends on, as nothing is erased before it.
    const int nOldMode = pDC->SetBkMode(OPAQUE);
    const COLORREF crOldBack = pDC->SetBkColor(m_crBack);
    const COLORREF crOldText = pDC->SetTextColor(crText);
    const UINT nOldAlign = pDC->SetTextAlign(TA_LEFT | TA_TOP);
    // x positions count from the pane's left edge, where the table's rectangle starts.
    const int x0 = m_rectGraph.left, y = rcPlot.top - r * H - 4;
    const CString strPrice = Gf_ScaledIntToString(entry.nPrice, pItem->m_PriceItem.m_byDecimals,
                                                  pItem->m_PriceItem.m_byPriceUnit);
    CString strVolume;
    strVolume.Format("%u", (unsigned)entry.dwVolume);
    DrawRightAligned(pDC, strPrice, x0 + c * W + m_nLeftPad + m_nPriceWidth, y, rcPlot.right);
    // The volume ends before the right edge of its column by the pad and the gap, 3 + 10 = 13
    // units with the values set in Construct.
    DrawRightAligned(pDC, strVolume, x0 + (c + 1) * W - m_nRightPad - m_nGap, y, rcPlot.right);
    pDC->SetTextAlign(nOldAlign);
    pDC->SetTextColor(crOldText);
    pDC->SetBkColor(crOldBack);
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(pOldFont);
}

BOOL CPriVolTable::OnKeyDown(UINT nChar, UINT, UINT)
{
    // The page size comes from the last draw, so the keys move by what is really visible.
    const int nPage = (int)m_nRowsPerColumn * (int)m_nColumns;
    const int nCount = m_list.GetCount();
    int nFirst = m_nFirst;
    switch (nChar)
    {
    case VK_PRIOR:
        nFirst = nFirst - nPage > 0 ? nFirst - nPage : 0;
        break;
    case VK_NEXT:
        // Paging on stops when no entry lies behind the shown page, so m_nFirst does not pass the
        // end of the list.
        if (nFirst + nPage < nCount)
            nFirst += nPage;
        break;
    case VK_END:
        // End fills the last page instead of keeping to page borders: 95 entries with 40 to a page
        // start at entry 55.
        nFirst = nCount - nPage > 0 ? nCount - nPage : 0;
        break;
    case VK_HOME:
        nFirst = 0;
        break;
    default:
        return FALSE;
    }
    // The pane is repainted only when the first entry has changed; the key counts as handled in
    // both cases.
    if (nFirst != m_nFirst)
    {
        m_nFirst = (WORD)nFirst;
        InvalidatePane(m_pPane);
    }
    return TRUE;
}

BOOL CPriVolTable::ScrollBars(int nCommand)
{
    int nFirst = m_nFirst;
    // Odd commands go forward and even ones back, by one column: with 10 rows per column the first
    // entry moves from 20 to 30 or to 10.
    if (nCommand % 2 != 0)
    {
        if (nFirst + m_nRowsPerColumn < m_list.GetCount())
            nFirst += m_nRowsPerColumn;
    }
    else
    {
        nFirst = nFirst - m_nRowsPerColumn > 0 ? nFirst - m_nRowsPerColumn : 0;
    }
    if (nFirst != m_nFirst)
    {
        m_nFirst = (WORD)nFirst;
        InvalidatePane(m_pPane);
    }
    return TRUE;
}

void CPriVolTable::ResetForGoods()
{
    // The list is not emptied here; the next draw finds the flag cleared and loads the data of the
    // pane's goods.
    m_bLoaded = FALSE;
    InvalidatePane(m_pPane);
}

int CPriVolTable::OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId)
{
    CGoodsPriceExItem* pItem = m_pPane != NULL ? m_pPane->GetPriceItem() : NULL;
    // Type 80 is the market clear, with the mask of the exchanges concerned in pData.
    if (nRecordType == 80)
    {
        if (pItem == NULL || !ClearConcernsGoods(pItem, pData))
            return FALSE;
        m_list.Clear();
        // The emptied list counts as loaded, or the next draw would fetch the ticks again.
        m_bLoaded = TRUE;
        InvalidatePane(m_pPane);
        return TRUE;
    }
    if (nRecordType == 81)
        return TRUE;
    if (nRecordType != 13)
        return FALSE;
    if (wGoodsId != GetGoodsId() || pItem == NULL)
        return FALSE;
    // The count before the call tells whether AddAndFind put in a new price. A new entry shifts
    // the ones behind it, so a single redraw is not enough then.
    const int nBefore = m_list.GetCount();
    const int nIndex = m_list.AddAndFind(pItem->m_PriceItem.m_Tick.m_nPrice, LastDealVolume(pItem));
    if (nIndex >= 0 && m_list.GetCount() == nBefore && m_rcLastPlot.Width() > 0)
    {
        // A known price: only its entry is drawn again.
        CDC* pDC = GetPaneDC();
        if (pDC != NULL)
        {
            m_pPane->PrepareDC(pDC);
            DrawEntry(pDC, nIndex, m_rcLastPlot, pItem);
            ReleasePaneDC(pDC);
        }
    }
    else
    {
        InvalidatePane(m_pPane);
    }
    return TRUE;
}

// ---- The graph -----------------------------------------------------------------------------------

CPriVolGraph::CPriVolGraph() : CGraph()
{
    Construct();
}

CPriVolGraph::CPriVolGraph(const CRect& rect, CGraphPane* pPane) : CGraph(rect, pPane)
{
    Construct();
}

void CPriVolGraph::Construct()
{
    m_wGraphType = GRAPH_PRICE_VOLUME_GRAPH;
    m_bLoaded = FALSE;
    // Equal ends mean that there is no range yet; DrawBar draws nothing in that state.
    m_nAxisMax = m_nAxisMin = 0;
    m_dwVolumeAxisMax = m_dwVolumeAxisMin = 0;
    ResetExtremes();
    m_rcLastPlot.SetRectEmpty();
}

CPriVolGraph::~CPriVolGraph()
{
    m_list.Free();
}

void CPriVolGraph::ResetExtremes()
{
    // The start values are crossed over, with the maximum below the minimum. The first deal then
    // replaces all four, and CalcRange knows an empty list by them.
    m_nMaxPrice = 0;
    m_nMinPrice = 2147483647;
    m_dwMaxVolume = 0;
    m_dwMinVolume = 4294967295u;
    // Zero rows and columns hold back the axes and the single bars of OnRealTimeData until
    // CalcRange has fitted the new extremes.
    m_nPriceRows = 0;
    m_nVolumeColumns = 0;
    const int nCount = m_list.GetCount();
    if (nCount == 0)
        return;
    // The list is ordered from the highest price to the lowest, so its ends give the price
    // extremes. The volumes have no order and need the loop.
    m_nMaxPrice = m_list.GetAt(0).nPrice;
    m_nMinPrice = m_list.GetAt(nCount - 1).nPrice;
    for (int i = 0; i < nCount; i++)
    {
        const DWORD dw = m_list.GetAt(i).dwVolume;
        m_dwMaxVolume = dw > m_dwMaxVolume ? dw : m_dwMaxVolume;
        m_dwMinVolume = dw < m_dwMinVolume ? dw : m_dwMinVolume;
    }
}

void CPriVolGraph::EnsureLoaded()
{
    // The extremes are taken anew only after a load; between loads OnRealTimeData widens them
    // itself.
    if (LoadOnDemand(m_pPane, m_list, m_bLoaded))
        ResetExtremes();
}

void CPriVolGraph::Draw(CDC* pDC, int nFlag)
{
    if (abs(m_rectGraph.Height()) < 15 || m_pPane == NULL)
        return;
    EnsureLoaded();
    int A = 0, D = 0, T = 0;
    m_pPane->MeasureValueText(&A, &D, &T);
    // The plot is what remains of the graph's rectangle: two text heights and 2 units go at the
    // bottom for the volume axis, then the side margins, then the frame and the title.
    CRect R = m_rectGraph;
    if (IsShowTimeAxis())
        R.bottom += 2 * T + 2;
    // The axis labels and the name can share a side; the larger of the two margins is kept, not
    // their sum.
    int nLeft = 0, nRight = 0;
    if (IsShowValueAxis())
    {
        if (!IsValueAxisRight())
            nLeft = A + 4;
        else
            nRight = A - 4;
    }
    if (IsShowName())
    {
        // The own scale's text at the rectangle's corner on its side.
        if (!IsNameRight())
        {
            const int nWidth = DrawNameLabel(R.left, R.top, 0, pDC, 0);
            nLeft = nWidth > nLeft ? nWidth : nLeft;
        }
        else
        {
            const int nWidth = -DrawNameLabel(R.right, R.top, 4, pDC, 0);
            nRight = nWidth > nRight ? nWidth : nRight;
        }
    }
    R.left += nLeft;
    R.right -= nRight;
    if (IsShowFrame())
        DrawFrame(&R, pDC, 0);
    CRect P(R.left + 1, R.top - 1, R.right - 1, R.bottom + 1);
    if (IsShowPeriodTitle())
        P.top -= DrawPeriodTitle(pDC, TRUE, 0);
    if (m_pPane->m_wGoodsId == 0xFFFF)
        return;
    m_wDecimals = GetDecimals();
    if (!ShowsFigures(m_pPane->GetPriceItem()))
        return;
    CFont* pOldFont = pDC->SelectObject(m_pPane->GetStyleFont(2));
    const int X = pDC->GetTextExtent("Ｘ").cy;
    pDC->SelectObject(pOldFont);
    // The range has to be known before the axes and bars, which all take their scale from it.
    // Without a usable range neither is drawn.
    if (!CalcRange(P, T, X, D))
        return;
    // Stored only after CalcRange has succeeded, so the rectangle belongs to the current scale
    // when OnRealTimeData draws a bar into it.
    m_rcLastPlot = P;
    if (IsShowTimeAxis())
        DrawTimeAxis(pDC, &P, 0);
    if (IsShowValueAxis())
        DrawValueAxis(pDC, &P, 0);
    DrawPureGraph(&P, pDC);
}

BOOL CPriVolGraph::CalcRange(const CRect& rcPlot, int nTextHeight, int nXHeight, int nDigitWidth)
{
    // The crossed extremes of an empty list end here, and the text sizes are checked because they
    // are divisors below.
    if (m_nMaxPrice < m_nMinPrice || m_dwMaxVolume < m_dwMinVolume || nTextHeight <= 0 || nDigitWidth <= 0)
        return FALSE;
    const double fHeight = IsShowName() ? abs(rcPlot.Height()) - 2.0 * nXHeight : (double)abs(rcPlot.Height());
    // Each price row takes two text heights: a height of 400 with text of 16 gives 12.5, cut to 12
    // rows.
    const double fRows = fHeight / (2.0 * nTextHeight);
    if (fRows > 50 || fRows < 1)
    {
        // Clearing the count also stops the axis methods and the single bars from working with
        // rows of an earlier size.
        m_nPriceRows = 0;
        return FALSE;
    }
    m_nPriceRows = (int)fRows;
    const long long nSpan = (long long)m_nMaxPrice - m_nMinPrice;
    // The step is rounded up so that the axis reaches the highest price. For prices from 1000 to
    // 1100 and 12 rows, 100 / 12 gives 8 with a rest, so the step is 9 and the axis ends at 1108.
    long long nStep = nSpan / m_nPriceRows + (nSpan % m_nPriceRows != 0 ? 1 : 0);
    // With a single price the span is 0; a step of 1 keeps the axis from having no height.
    if (nSpan == 0)
        nStep = 1;
    m_nAxisMin = m_nMinPrice;
    const long long nTop = (long long)m_nMinPrice + nStep * m_nPriceRows;
    // The sum is formed in 64 bits and held at the largest int, since rounding up the step can
    // pass it.
    m_nAxisMax = nTop > 2147483647LL ? 2147483647 : (int)nTop;
    // A volume column is eight digits wide, which leaves its label room.
    m_nVolumeColumns = rcPlot.Width() / (8 * nDigitWidth);
    if (m_nVolumeColumns <= 0)
    {
        m_nVolumeColumns = 0;
        return FALSE;
    }
    m_dwVolumeAxisMin = 0;
    m_dwVolumeAxisMax = Gf_PriVolAxisMax(m_dwMaxVolume, m_nVolumeColumns);
    return TRUE;
}

void CPriVolGraph::DrawBar(CDC* pDC, const CRect& P, const PriceVolumeEntry& entry, const CGoodsPriceExItem* pItem,
                           BOOL bFixedColours)
{
    // Both differences are divisors below.
    if (m_nAxisMax == m_nAxisMin || m_dwVolumeAxisMax == m_dwVolumeAxisMin)
        return;
    // y grows upward from the bottom edge: price 1054 on an axis from 1000 to 1108 lies at half
    // the height.
    const int y = P.bottom + (int)((double)abs(P.Height()) * ((double)entry.nPrice - m_nAxisMin) /
                                   ((double)m_nAxisMax - m_nAxisMin));
    // The length is the volume's share of the axis: 800 of 1600 covers half the width.
    const int nLength = (int)((double)P.Width() * ((double)entry.dwVolume - m_dwVolumeAxisMin) /
                              ((double)m_dwVolumeAxisMax - m_dwVolumeAxisMin));
    // Without a previous close the bar is red, whichever set of colours is asked for.
    const int nRef = pItem->m_PriceItem.m_nPrevClose;
    COLORREF cr;
    if (bFixedColours)
        cr = nRef <= 0 || entry.nPrice > nRef ? RGB(255, 0, 0) : (entry.nPrice == nRef ? RGB(0, 0, 0) : RGB(0, 255, 0));
    else if (nRef <= 0)
        cr = RGB(255, 0, 0);
    else
        cr = entry.nPrice > nRef ? m_pPane->m_crRise : (entry.nPrice == nRef ? m_pPane->m_crEqual : m_pPane->m_crFall);
    CPen pen(PS_SOLID, 0, cr);
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(P.left, y);
    pDC->LineTo(P.left + nLength, y);
    pDC->SelectObject(pOld);
}

void CPriVolGraph::DrawPureGraph(CRect* pRect, CDC* pDC)
{
    const CGoodsPriceExItem* pItem = m_pPane != NULL ? m_pPane->GetPriceItem() : NULL;
    if (pItem == NULL)
        return;
    for (int i = 0; i < m_list.GetCount(); i++)
        DrawBar(pDC, *pRect, m_list.GetAt(i), pItem, FALSE);
}

int CPriVolGraph::DrawTimeAxis(CDC* pDC, void* pRecords, int)
{
    if (m_nVolumeColumns == 0 || m_nPriceRows == 0 || pRecords == NULL || m_pPane == NULL)
        return FALSE;
    // In this class the record pointer carries the plot rectangle; Draw passes the address of its
    // own.
    const CRect P = *(const CRect*)pRecords;
    int A = 0, D = 0, T = 0;
    m_pPane->MeasureValueText(&A, &D, &T);
    CFont* pOldFont = pDC->SelectObject(m_pPane->GetStyleFont(2));
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOldText = pDC->SetTextColor(m_crTimeAxis);
    const UINT nOldAlign = pDC->SetTextAlign(TA_LEFT | TA_TOP);
    CPen penMark(PS_SOLID, 0, m_crTimeAxis);
    CPen penGrid(PS_DOT, 0, RGB(128, 128, 128));
    CPen* pOldPen = pDC->SelectObject(&penMark);
    // Kept as a fraction and multiplied for each mark, so rounding errors do not add up along the
    // axis.
    const double w = (double)P.Width() / m_nVolumeColumns;
    // Gf_PriVolAxisMax makes the axis a multiple of the column count, so an end of 1600 over 4
    // columns gives the labels 0, 400, 800, 1200 and 1600.
    const DWORD s = (m_dwVolumeAxisMax - m_dwVolumeAxisMin) / (DWORD)m_nVolumeColumns;
    for (int i = 0; i <= m_nVolumeColumns; i++)
    {
        const int x = P.left + (int)(i * w);
        // The two ends of the axis get a label but neither a mark nor a grid line.
        if (i > 0 && i < m_nVolumeColumns)
        {
            // The grid pen may still be selected from the previous pass.
            pDC->SelectObject(&penMark);
            pDC->MoveTo(x, P.bottom - 2);
            pDC->LineTo(x, P.bottom - 4);
            if (m_bShowVGrid)
            {
                pDC->SelectObject(&penGrid);
                pDC->MoveTo(x, P.bottom);
                pDC->LineTo(x, P.top);
            }
        }
        CString strLabel;
        strLabel.Format("%u", (unsigned)(m_dwVolumeAxisMin + (DWORD)i * s));
        // Moving left by two digit widths centres a label of four digits on its mark.
        pDC->TextOut(x - 2 * D, P.bottom - 6, strLabel);
    }
    pDC->SelectObject(pOldPen);
    pDC->SetTextAlign(nOldAlign);
    pDC->SetTextColor(crOldText);
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(pOldFont);
    return TRUE;
}

int CPriVolGraph::DrawValueAxis(CDC* pDC, void* pRecords, int)
{
    const CGoodsPriceExItem* pItem = m_pPane != NULL ? m_pPane->GetPriceItem() : NULL;
    if (m_nVolumeColumns == 0 || m_nPriceRows == 0 || pItem == NULL || pRecords == NULL)
        return FALSE;
    const CRect P = *(const CRect*)pRecords;
    int A = 0, D = 0, T = 0;
    m_pPane->MeasureValueText(&A, &D, &T);
    CFont* pOldFont = pDC->SelectObject(m_pPane->GetStyleFont(2));
    const int nOldMode = pDC->SetBkMode(OPAQUE);
    const COLORREF crOldText = pDC->SetTextColor(m_crValueAxis);
    const UINT nOldAlign = pDC->SetTextAlign(TA_LEFT | TA_TOP);
    CPen penMark(PS_SOLID, 0, m_crValueAxis);
    CPen penGrid(PS_DOT, 0, pDC->IsPrinting() ? RGB(0, 0, 0) : m_pPane->m_crGrid);
    CPen* pOldPen = pDC->SelectObject(&penMark);
    const double h = (double)abs(P.Height()) / m_nPriceRows;
    // This gives back the step of CalcRange: (1108 - 1000) / 12 = 9. The difference is formed in
    // 64 bits so that it cannot overflow.
    const int s = (int)(((long long)m_nAxisMax - m_nAxisMin) / m_nPriceRows);
    // The upper end of the axis is left out, so each row is labelled at its lower edge.
    for (int i = 0; i < m_nPriceRows; i++)
    {
        const int y = P.bottom + (int)(i * h);
        pDC->SelectObject(&penMark);
        pDC->MoveTo(P.right + 2, y);
        pDC->LineTo(P.right + 4, y);
        if (m_bShowHGrid)
        {
            pDC->SelectObject(&penGrid);
            pDC->MoveTo(P.left, y);
            pDC->LineTo(P.right, y);
        }
        // The text hangs down from its top edge, so starting half a text height above the line
        // centres it there.
        pDC->TextOut(m_rectGraph.left + 4, y + T / 2,
                     Gf_ScaledIntToString(m_nAxisMin + i * s, pItem->m_PriceItem.m_byDecimals,
                                          pItem->m_PriceItem.m_byPriceUnit));
    }
    pDC->SelectObject(pOldPen);
    pDC->SetTextAlign(nOldAlign);
    pDC->SetTextColor(crOldText);
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(pOldFont);
    return TRUE;
}

void CPriVolGraph::ResetForGoods()
{
    m_bLoaded = FALSE;
    InvalidatePane(m_pPane);
}

int CPriVolGraph::OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId)
{
    CGoodsPriceExItem* pItem = m_pPane != NULL ? m_pPane->GetPriceItem() : NULL;
    if (nRecordType == 80)
    {
        if (pItem == NULL || !ClearConcernsGoods(pItem, pData))
            return FALSE;
        m_list.Clear();
        // The extremes are derived from the list and have to follow each time it is cleared.
        ResetExtremes();
        InvalidatePane(m_pPane);
        return TRUE;
    }
    if (nRecordType == 81)
        return TRUE;
    if (nRecordType != 13)
        return FALSE;
    if (wGoodsId != GetGoodsId() || pItem == NULL)
        return FALSE;
    if (pItem->m_PriceItem.m_Tick.m_byFlags & TICK_FLAG_MERGE)
    {
        // The first deal of a new day starts the list again.
        m_list.Clear();
        ResetExtremes();
    }
    const int nIndex = m_list.AddAndFind(pItem->m_PriceItem.m_Tick.m_nPrice, LastDealVolume(pItem));
    // No entry was found or added for this deal, so the picture stays as it is.
    if (nIndex < 0)
        return TRUE;
    const PriceVolumeEntry entry = m_list.GetAt(nIndex);
    // Inside the known extremes the axes still fit and one bar is enough; a grown volume gives a
    // longer line over the shown one. Rows and columns above 0 show that a draw has set the scale
    // and m_rcLastPlot.
    if (entry.nPrice >= m_nMinPrice && entry.nPrice <= m_nMaxPrice && entry.dwVolume >= m_dwMinVolume &&
        entry.dwVolume <= m_dwMaxVolume && m_nPriceRows > 0 && m_nVolumeColumns > 0)
    {
        CDC* pDC = GetPaneDC();
        if (pDC != NULL)
        {
            m_pPane->PrepareDC(pDC);
            DrawBar(pDC, m_rcLastPlot, entry, pItem, TRUE);
            ReleasePaneDC(pDC);
        }
        return TRUE;
    }
    // The deal lies outside the scale: if the largest volume was 500 and this entry has grown to
    // 520, the extremes are widened and the whole pane is drawn again, where CalcRange fits the
    // axes. After a clear, this sets all four from the first entry.
    m_nMaxPrice = entry.nPrice > m_nMaxPrice ? entry.nPrice : m_nMaxPrice;
    m_nMinPrice = entry.nPrice < m_nMinPrice ? entry.nPrice : m_nMinPrice;
    m_dwMaxVolume = entry.dwVolume > m_dwMaxVolume ? entry.dwVolume : m_dwMaxVolume;
    m_dwMinVolume = entry.dwVolume < m_dwMinVolume ? entry.dwVolume : m_dwMinVolume;
    InvalidatePane(m_pPane);
    return TRUE;
}
