// CGraphPane: the cross-hair that follows the mouse in mode 1, the price cross
// on a record's price, moving the cursor by bars (paging the view at either
// end), hiding the cursor and ending the line-drawing modes. Both crosses are
// drawn in XOR straight onto the pane: drawing one twice takes it away.
#include "GraphPane.h"

#include "BarDataWnd.h"
#include "FormatHelpers.h"
#include "Graph.h"
#include "GraphDataMgr.h"
#include "GoodsPriceManager.h"
#include "PeriodRecord.h"

#include <memory>

// Logical y grows upwards, so a rectangle's top is larger than its bottom and has to be normalized
// before the test. After that left and the lower y are inside, right and the upper y outside: with
// top 0 and bottom -100, y = -100 is in and y = 0 is not.
BOOL Gf_LogicalRectHolds(const CRect& rect, CPoint point)
{
    CRect r = rect;
    r.NormalizeRect();
    return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
}

BOOL Gf_IsGoodsChartType(WORD wType)
{
    return wType == GRAPH_CLOSE_PRICE || wType == GRAPH_KLINE || wType == GRAPH_BAR || wType == GRAPH_TOWER;
}

void CGraphPane::InvalidateLogical(CRect rect, BOOL bErase)
{
    // Without a window there is no device context to convert with.
    if (!::IsWindow(GetSafeHwnd()))
        return;
    {
        // The inner block gives the device context back before UpdateWindow paints.
        CClientDC dc(this);
        PrepareDC(&dc);
        dc.LPtoDP(&rect);
    }
    // The conversion turns the y axis round, which can leave top below bottom. InvalidateRect
    // needs an ordered rectangle.
    rect.NormalizeRect();
    InvalidateRect(&rect, bErase);
    UpdateWindow();
}

// The pane's own device context, prepared and clipped to the client area, or the caller's.
class CCrossDC
{
public:
    CCrossDC(CGraphPane* pPane, CDC* pDC) : m_pDC(pDC)
    {
        // The caller's context is used as it comes, with its own mapping and clipping.
        if (m_pDC != NULL)
            return;
        m_own.reset(new CClientDC(pPane));
        m_pDC = m_own.get();
        pPane->PrepareDC(m_pDC);
        CRect rc;
        pPane->GetClientRect(&rc);
        // GetClientRect gives device units, while IntersectClipRect wants logical ones.
        m_pDC->DPtoLP(&rc);
        m_pDC->IntersectClipRect(&rc);
    }
    CDC* Get() const { return m_pDC; }

private:
    // Stays empty when the caller passed a context, so only a context made here is destroyed with
    // this object.
    std::unique_ptr<CClientDC> m_own;
    CDC* m_pDC;
};

// Calling this a second time at the same point takes the lines away, but not the price label,
// which is ordinary text. The label's place is kept in m_rcCrossLabel for that.
void CGraphPane::DrawCrossHair(int x, int y, CDC* pDC)
{
    CGraph* pMain = GetGraph(0);
    if (pMain == NULL || !::IsWindow(GetSafeHwnd()))
        return;
    CCrossDC dc(this, pDC);
    CDC* p = dc.Get();
    const int nSaved = p->SaveDC();
    // XOR with cursor ^ background shows the cursor colour on background pixels. With cursor
    // 0x00FFFF on background 0x202020 the pen is 0x20DFDF, and 0x202020 ^ 0x20DFDF gives 0x00FFFF.
    // A second pass gives 0x202020 back. Width 0 stays one pixel under any mapping.
    CPen pen(PS_SOLID, 0, (m_crCursor ^ m_crBackground) & 0xFFFFFF);
    CPen* pOldPen = p->SelectObject(&pen);
    p->SetROP2(R2_XORPEN);
    const CRect& rcPlot = pMain->m_rectPlot;
    p->MoveTo(rcPlot.left, y);
    p->LineTo(rcPlot.right, y);

    // The value at the cross-hair's height, on the graph under the point.
    CGraph* pValueGraph = pMain;
    // The first graph that holds the point gives the value; a point on none of them is read on the
    // main chart's scale.
    for (INT_PTR i = 0; i < m_arGraphs.GetSize(); i++)
        if (Gf_LogicalRectHolds(((CGraph*)m_arGraphs[i])->m_rectGraph, CPoint(x, y)))
        {
            pValueGraph = (CGraph*)m_arGraphs[i];
            break;
        }
    POINT pt = {x, y};
    AnalysisPoint value;
    pValueGraph->YToValue(&pt, &value, 1, 0);
    // A negative value or GRAPH_NO_VALUE gets no label, and m_rcCrossLabel then keeps the strip it
    // had.
    if (value.m_fValue >= 0.0f && value.m_fValue != GRAPH_NO_VALUE)
    {
        int nDecimals = pValueGraph->m_wDecimals;
        // Left counts bytes: the prefix is three Chinese characters of two bytes each in the GBK
        // code page. Volumes are shown as whole numbers.
        if (pValueGraph->GetGraphName().Left(6) == "成交量")
            nDecimals = 0;
        else if (pValueGraph->m_wGraphType == GRAPH_PRICE_DIVIDE)
            nDecimals = pValueGraph->m_wDecimals > 1 ? pValueGraph->m_wDecimals : 2;
        CString strText = Gf_DoubleToStr(value.m_fValue, nDecimals);
        CFont* pFont = GetStyleFont(GRAPH_STYLE_AXIS_FONT);
        // NULL in pOldFont also records that no font was selected, so nothing is put back later.
        CFont* pOldFont = pFont != NULL && pFont->GetSafeHandle() != NULL ? p->SelectObject(pFont) : NULL;
        const CSize size5 = p->GetTextExtent("5", 1);
        // The width is estimated from one digit. Seven characters at 8 units make 56, so the text
        // is centred 28 units left of the plot's right edge.
        const int nWidth = strText.GetLength() * size5.cx;
        // Right-aligned at the plot's edge, from y upwards by one text height, centred.
        const COLORREF crOldText = p->SetTextColor(m_crCursor);
        p->SetBkColor(m_crBackground);
        p->SetBkMode(TRANSPARENT);
        p->SetTextAlign(TA_CENTER | TA_BOTTOM);
        p->TextOut(rcPlot.right - nWidth / 2, y, strText);
        // The label is plain text: whoever takes the cross-hair away repaints this strip.
        CRect rcLabel(rcPlot.right - nWidth - 2, y + size5.cy + 2, rcPlot.right + 2, y - 2);
        // Stored in device units, because HideCursor passes it straight to InvalidateRect.
        p->LPtoDP(&rcLabel);
        rcLabel.NormalizeRect();
        m_rcCrossLabel = rcLabel;
        p->SetTextColor(crOldText);
        if (pOldFont != NULL)
            p->SelectObject(pOldFont);
    }

    CGraph* pLast = GetGraph(GetGraphCount() - 1);
    // The vertical line runs through all graphs, from the main plot's top to the last plot's
    // bottom. The horizontal one covers the main plot's width.
    p->MoveTo(x, rcPlot.top);
    p->LineTo(x, pLast->m_rectPlot.bottom);
    // The pen is a local object and must be out of the context before it is destroyed.
    p->SelectObject(pOldPen);
    p->RestoreDC(nSaved);

    POINT ptBar = {x, y};
    AnalysisPoint bar;
    // Preset to the first visible record, so m_nCrossBar comes out as 0 if YToValue sets no
    // position.
    bar.m_nPosition = pMain->m_nFirstIndex;
    pMain->YToValue(&ptBar, &bar, 1, 0);
    m_nCrossBar = bar.m_nPosition - pMain->m_nFirstIndex;
}

// With bFromRecord the point is worked out from a record's price; without it the lines are drawn
// at m_ptCross, which takes away a cross that stands there. The result is the point used, or (-1,
// -1) when nothing was drawn. The tick period has no such cross.
CPoint CGraphPane::DrawPriceCross(int nRecord, BYTE byPrice, BOOL bFromRecord)
{
    CGraph* pMain = GetGraph(0);
    if (m_nPeriod == 0 || pMain == NULL || !::IsWindow(GetSafeHwnd()))
        return CPoint(-1, -1);
    CPoint point = m_ptCross;
    if (bFromRecord)
    {
        m_byLastCrossPrice = byPrice;
        // GetData receives position and count by address, so the count is tested afterwards as
        // well as the pointer.
        int nPos = nRecord, nCount = 1;
        const CPeriodRecord* pRecord =
            GpGraphDataMgr != NULL
                ? (const CPeriodRecord*)GpGraphDataMgr->GetData(&nPos, &nCount, pMain->GetGoodsId(),
                                                                 pMain->GetPeriod(), this)
                : NULL;
        if (pRecord == NULL || nCount < 1)
            return CPoint(-1, -1);
        const INT32 nPrices[4] = {pRecord->m_nOpen, pRecord->m_nHigh, pRecord->m_nLow, pRecord->m_nClose};
        AnalysisPoint value;
        // Index 0 is open, 1 high, 2 low and 3 close, and the mask keeps any byte within these
        // four. Prices are stored as whole numbers: 12345 with two decimals becomes 123.45.
        value.m_fValue = (float)nPrices[byPrice & 3] / (float)Gf_PowerOfTen(pMain->GetDecimals());
        value.m_nPosition = nRecord;
        POINT pt = {0, 0};
        pMain->ValueToY(&value, &pt, 1, 3);
        point = pt;
    }
    CClientDC dc(this);
    PrepareDC(&dc);
    DrawPriceLines(&dc, point);
    return point;
}

// Draws the same two XOR lines as DrawCrossHair but no label, so a second call at the same point
// removes everything it drew.
void CGraphPane::DrawPriceLines(CDC* pDC, CPoint point)
{
    CGraph* pMain = GetGraph(0);
    if (pMain == NULL || pDC == NULL)
        return;
    const int nSaved = pDC->SaveDC();
    CPen pen(PS_SOLID, 0, (m_crCursor ^ m_crBackground) & 0xFFFFFF);
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->SetROP2(R2_XORPEN);
    CGraph* pLast = GetGraph(GetGraphCount() - 1);
    pDC->MoveTo(pMain->m_rectPlot.left, point.y);
    pDC->LineTo(pMain->m_rectPlot.right, point.y);
    pDC->MoveTo(point.x, pMain->m_rectPlot.top);
    pDC->LineTo(point.x, pLast->m_rectPlot.bottom);
    pDC->SelectObject(pOldPen);
    pDC->RestoreDC(nSaved);
}

void CGraphPane::MoveCrossToBar(int nBar)
{
    CGraph* pMain = GetGraph(0);
    if (pMain == NULL)
        return;
    // nBar counts from the first visible record: bar 5 in a view that starts at 200 is record 205.
    // Price 3 is the close. m_ptCursor becomes (-1, -1) if the cross could not be drawn.
    m_ptCursor = DrawPriceCross(nBar + pMain->m_nFirstIndex, 3, TRUE);
}

void CGraphPane::PageBack()
{
    BOOL bAll = GetGraphCount() > 0;
    // Each graph is asked to scroll even after one has refused, but the pane is repainted only if
    // all of them moved. A pane without graphs is not repainted.
    for (int i = 0; i < GetGraphCount(); i++)
        if (!GetGraph(i)->ScrollBars(2))
            bAll = FALSE;
    if (bAll && ::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, FALSE);
        UpdateWindow();
    }
}

void CGraphPane::PageForward()
{
    BOOL bAll = GetGraphCount() > 0;
    for (int i = 0; i < GetGraphCount(); i++)
        if (!GetGraph(i)->ScrollBars(3))
            bAll = FALSE;
    if (bAll && ::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, TRUE);
        UpdateWindow();
    }
}

// m_nCursorBar counts from the first visible record, so it has to be worked out anew whenever
// paging moves the view. Zero bars takes the lower branch and only pulls the cursor into the view.
void CGraphPane::MoveCursorBy(int nBars)
{
    CGraph* pMain = GetGraph(0);
    if (pMain == NULL)
        return;
    const BYTE bCostKept = m_bShowCostDistribution;
    // Off while the view is paged and repainted; the old setting comes back at the end.
    m_bShowCostDistribution = 0;
    const int nBefore = m_nCursorBar;
    const int nSpan = pMain->m_nLastIndex - pMain->m_nFirstIndex;
    if (nBars > 0)
    {
        m_nCursorBar += nBars;
        if (m_nCursorBar > nSpan)
        {
            const int nOldLast = pMain->m_nLastIndex;
            PageForCursor(TRUE);
            // The view did not move, so the data ends here and the step is taken back.
            if (pMain->m_nLastIndex == nOldLast)
                m_nCursorBar -= nBars;
            else
            {
                // The record after the one that was last visible, within the new view.
                const int nNewSpan = pMain->m_nLastIndex - pMain->m_nFirstIndex;
                // From a view of 100 to 199 a step past bar 99 that pages to 200 to 299 gives 199
                // + 1 - 200 = 0. If the page reaches only 150 to 249, it gives 50, which is record
                // 200 again. The clamp keeps the bar inside a shorter view.
                m_nCursorBar = nOldLast + 1 - pMain->m_nFirstIndex;
                m_nCursorBar = m_nCursorBar < 0 ? 0 : (m_nCursorBar > nNewSpan ? nNewSpan : m_nCursorBar);
            }
            // Pairs with the SaveMouseMode in PageForCursor, which returns with the mode still at
            // 0.
            RestoreMouseMode();
            if (m_nCursorBar != nBefore)
                DrawCrossHair(m_ptCursor.x, m_ptCursor.y, NULL);
        }
    }
    else
    {
        // The cursor may lie past the end of the view, so it is brought back before the step is
        // counted.
        if (m_nCursorBar > nSpan)
            m_nCursorBar = nSpan;
        m_nCursorBar += nBars;
        if (m_nCursorBar < 0)
        {
            const int nOldFirst = pMain->m_nFirstIndex;
            PageForCursor(FALSE);
            if (pMain->m_nFirstIndex == nOldFirst)
                m_nCursorBar -= nBars;
            else
            {
                const int nNewSpan = pMain->m_nLastIndex - pMain->m_nFirstIndex;
                // Keeps the cursor on the same record while the view moves. At bar 0 of a view
                // from 100, one step back gives -1; if the view then starts at 40, -1 - (40 - 100)
                // is 59, which is record 99.
                m_nCursorBar -= pMain->m_nFirstIndex - nOldFirst;
                m_nCursorBar = m_nCursorBar < 0 ? 0 : (m_nCursorBar > nNewSpan - 1 ? nNewSpan - 1 : m_nCursorBar);
            }
            RestoreMouseMode();
            if (m_nCursorBar != nBefore)
                DrawCrossHair(m_ptCursor.x, m_ptCursor.y, NULL);
        }
    }
    m_bShowCostDistribution = bCostKept;
    // The hover bar is a record index, not an offset in the view, so the first index is added.
    if (m_bShowCostDistribution)
        m_nHoverBar = m_nCursorBar + pMain->m_nFirstIndex;
}

void CGraphPane::PageForCursor(BOOL bForward)
{
    const int nMoved = m_nCursorBar; // the repaint of the page sets a cursor of its own
    // With the mode at 0 the repaint inside the paging draws no cross-hair. The caller must call
    // RestoreMouseMode afterwards.
    SaveMouseMode();
    m_nMouseMode = 0;
    m_nHoverBar = GRAPH_NO_HOVER_BAR;
    if (bForward)
        PageForward();
    else
        PageBack();
    m_nCursorBar = nMoved;
}

// With bErase the cross-hair is drawn away and its point forgotten. Without it both stay, for
// callers that repaint the pane themselves. The graphs must still exist, since their title rows
// are repainted before this returns. FALSE means that there was neither a cursor nor a bar-data
// window.
BOOL CGraphPane::HideCursor(BOOL bErase)
{
    if (m_nMouseMode != 1 && m_pBarDataWnd == NULL)
        return FALSE;
    if (m_pBarDataWnd != NULL)
    {
        if (::IsWindow(m_pBarDataWnd->GetSafeHwnd()))
            m_pBarDataWnd->DestroyWindow();
        delete m_pBarDataWnd;
        m_pBarDataWnd = NULL;
    }
    if (bErase)
    {
        // Must use the point where the cross-hair was last drawn, so it comes before m_ptCursor is
        // reset. (-1, -1) means that none is on the screen.
        if (m_ptCursor != CPoint(-1, -1))
            DrawCrossHair(m_ptCursor.x, m_ptCursor.y, NULL);
        m_ptCursor = CPoint(-1, -1);
        // The label was not drawn in XOR, so its strip can only be removed by painting it again.
        if (!m_rcCrossLabel.IsRectEmpty() && ::IsWindow(GetSafeHwnd()))
            InvalidateRect(&m_rcCrossLabel, TRUE);
        m_rcCrossLabel.SetRectEmpty();
    }
    // Mode 2 is left for EndLineDrawing, which frees the line points only while the mode is 2 or
    // 3.
    if (m_nMouseMode != 2)
        m_nMouseMode = 0;
    m_bCursorValues = 0;
    if (::IsWindow(GetSafeHwnd()))
    {
        CClientDC dc(this);
        PrepareDC(&dc);
        for (int i = 0; i < GetGraphCount(); i++)
        {
            CGraph* pGraph = GetGraph(i);
            // The title row at the graph's top, the graph's full width, 10 units of margin.
            CRect rc(pGraph->m_rectGraph.left - 10, pGraph->m_rectGraph.top + 10, pGraph->m_rectGraph.right + 10,
                     pGraph->m_rectGraph.top - GetStyleValue(GRAPH_STYLE_NAME_HEIGHT) - 10);
            dc.LPtoDP(&rc);
            rc.NormalizeRect();
            InvalidateRect(&rc, TRUE);
        }
        UpdateWindow();
    }
    return TRUE;
}

// Returns to the mode from before the drawing, not to 0, so a caller that wants no mode at all has
// to set it afterwards. Live data is accepted again from here on. In other modes nothing is
// changed.
BOOL CGraphPane::EndLineDrawing()
{
    if (m_nMouseMode != 2 && m_nMouseMode != 3)
        return FALSE;
    delete[] m_pLinePoints;
    m_pLinePoints = NULL;
    m_nLinePointCount = 0;
    m_nKeyPointCount = 0;
    m_byCrossPrice = 0;
    m_nCrossBar = 0;
    m_nMouseMode = m_nPrevMouseMode;
    m_nLineGraph = -1;
    m_nLineTool = 0;
    m_bAcceptLiveData = 1;
    return TRUE;
}

// Runs from x1 at the main plot's top to x2 at the last plot's bottom, so it is upright only when
// both are equal. XOR with white inverts the pixels, and the same call again restores them.
void CGraphPane::DrawCursorLine(int x1, int x2, CDC* pDC)
{
    CGraph* pMain = GetGraph(0);
    if (pMain == NULL || !::IsWindow(GetSafeHwnd()))
        return;
    CGraph* pLast = GetGraph(GetGraphCount() - 1);
    std::unique_ptr<CClientDC> own;
    if (pDC == NULL)
    {
        own.reset(new CClientDC(this));
        pDC = own.get();
        PrepareDC(pDC);
        // Only a context made here is clipped to the plots; a caller's context keeps its own
        // clipping.
        CRect rcBand(pMain->m_rectPlot.left, pMain->m_rectPlot.top, pMain->m_rectPlot.right,
                     pLast->m_rectPlot.bottom);
        rcBand.NormalizeRect();
        pDC->IntersectClipRect(&rcBand);
    }
    const int nSaved = pDC->SaveDC();
    // A stock pen needs no clean-up, and RestoreDC brings the former pen and drawing mode back.
    pDC->SelectStockObject(WHITE_PEN);
    pDC->SetROP2(R2_XORPEN);
    pDC->MoveTo(x1, pMain->m_rectPlot.top);
    pDC->LineTo(x2, pLast->m_rectPlot.bottom);
    pDC->RestoreDC(nSaved);
}

void CGraphPane::TrackCursor(CPoint point)
{
    CGraph* pMain = GetGraph(0);
    if (pMain == NULL)
        return;
    // Over the kept picture of the graphs the move draws the titles and the cross-hair only;
    // without it the pane is painted again.
    const CPoint ptOld = m_ptCursor;
    // The old point and label strip are kept because the steps below overwrite the members, and
    // MoveCursorOverPicture needs to know what to clear.
    const CRect rcOldLabel = m_rcCrossLabel;
    const BOOL bOverPicture = CanMoveCursorOverPicture();
    auto overPicture = [&]()
    {
        // If the kept picture cannot be used after all, the whole pane is painted again.
        if (!MoveCursorOverPicture(ptOld, rcOldLabel))
            InvalidateRect(NULL, FALSE);
    };
    if (!bOverPicture && m_ptCursor != CPoint(-1, -1))
    {
        InvalidateRect(NULL, FALSE);
        // Removes the old cross-hair at once, while the repaint asked for above waits for its
        // message.
        DrawCrossHair(m_ptCursor.x, m_ptCursor.y, NULL);
    }
    CGraph* pLast = GetGraph(GetGraphCount() - 1);
    const int nTop = pMain->m_rectPlot.top, nBottom = pLast->m_rectPlot.bottom;
    // Logical y grows upwards, so above the top means larger and below the bottom means smaller.
    // The gaps between the plots count as inside.
    if (point.y > nTop || point.y < nBottom || point.x < pMain->m_rectPlot.left || point.x > pMain->m_rectPlot.right)
    {
        m_ptCursor = CPoint(-1, -1);
        if (bOverPicture)
            overPicture();
        return;
    }
    POINT pt = point;
    AnalysisPoint value;
    // One before the first visible record: if YToValue finds no bar and leaves the position alone,
    // the offset is -1 and the point is treated as outside.
    value.m_nPosition = pMain->m_nFirstIndex - 1;
    pMain->YToValue(&pt, &value, 1, 0);
    m_nCursorBar = value.m_nPosition - pMain->m_nFirstIndex;
    if (m_nCursorBar < 0)
    {
        m_ptCursor = CPoint(-1, -1);
        if (bOverPicture)
            overPicture();
        return;
    }
    if (bOverPicture)
    {
        m_bCursorValues = 1;
        m_ptCursor = point;
        // The bar under the mouse, as the bar-data window gets it before a paint (which may
        // take the pane's cursor bar back to a graph's last record).
        const int nBar = m_nCursorBar;
        overPicture();
        DrawBarValues(nBar);
        return;
    }
    m_bCursorValues = 0;
    DrawCursorTitles();
    m_bCursorValues = 1;
    m_ptCursor = point;
    // m_ptCursor was set just before, so that the next move or HideCursor can draw this cross-hair
    // away at the same place.
    DrawCrossHair(point.x, point.y, NULL);
    DrawBarValues(m_nCursorBar);
}

// Draws straight onto the window without waiting for a paint message, so the titles follow the
// mouse at once.
void CGraphPane::DrawCursorTitles()
{
    if (!::IsWindow(GetSafeHwnd()))
        return;
    ScreenTitlesDrawn();
    CClientDC dc(this);
    PrepareDC(&dc);
    for (int i = 0; i < GetGraphCount(); i++)
    {
        CGraph* pGraph = GetGraph(i);
        pGraph->DrawTitle(&dc, 0);
        if (pGraph->IsShowPeriodTitle())
            pGraph->DrawPeriodTitle(&dc, 1, 2);
    }
}

void CGraphPane::DrawBarValues(int nBar)
{
    // Without an open bar-data window there is nothing to do, as with the chart types for which
    // ToggleCursor opens none.
    if (m_pBarDataWnd != NULL && ::IsWindow(m_pBarDataWnd->GetSafeHwnd()))
        ((CBarDataWnd*)m_pBarDataWnd)->DrawBarValues(nBar);
}

void CGraphPane::ToggleCursor()
{
    // An open bar-data window counts as a cursor even if the mode has changed since, so this call
    // closes it.
    if (m_nMouseMode == 1 || m_pBarDataWnd != NULL)
    {
        HideCursor(TRUE);
        return;
    }
    CGraph* pMain = GetGraph(0);
    // The comparison relies on the order of the type values: types up to
    // GRAPH_TIME_PRICE_VOLUME_TABLE have no cursor. A new type's value therefore decides whether
    // it gets one.
    if (pMain == NULL || pMain->m_wGraphType <= GRAPH_TIME_PRICE_VOLUME_TABLE || m_nCursorBar < 0 ||
        GetPriceItem() == NULL)
        return;
    // The local copy undoes the change if the bar-data window fails; the member is what
    // EndLineDrawing returns to.
    const int nPrevMode = m_nMouseMode;
    m_nPrevMouseMode = m_nMouseMode;
    m_nMouseMode = 1;
    m_nCursorBar = pMain->m_nLastIndex - pMain->m_nFirstIndex;
    if (::IsWindow(GetSafeHwnd()))
    {
        // The cursor stands on the newest visible bar's close.
        AnalysisPoint value;
        value.m_nPosition = pMain->m_nLastIndex;
        value.m_fValue = pMain->m_fMinGraphValue;
        POINT pt = {0, 0};
        pMain->ValueToY(&value, &pt, 1, 1);
        // Only pt.x is used from the conversion. The height is the middle of the main plot, so top
        // 0 and bottom -400 give -200. A point left from before is used again as it is.
        if (m_ptCursor == CPoint(-1, -1))
            m_ptCursor = CPoint(pt.x, (pMain->m_rectPlot.top + pMain->m_rectPlot.bottom) / 2);
        DrawCrossHair(m_ptCursor.x, m_ptCursor.y, NULL);
    }
    const WORD wType = pMain->m_wGraphType;
    if (wType == GRAPH_KLINE || wType == GRAPH_TOWER || wType == GRAPH_BAR)
    {
        CBarDataWnd* pWnd = new CBarDataWnd(this);
        m_pBarDataWnd = pWnd;
        if (!pWnd->Create())
        {
            delete pWnd;
            m_pBarDataWnd = NULL;
            // The second XOR pass takes away the cross-hair drawn above, and the mode goes back to
            // what it was.
            DrawCrossHair(m_ptCursor.x, m_ptCursor.y, NULL);
            m_nMouseMode = nPrevMode;
            return;
        }
        // A window that closed itself at once (no live item) is gone already.
        if (m_pBarDataWnd != NULL && ::IsWindow(GetSafeHwnd()))
            SetFocus();
    }
    m_bCursorValues = 1;
    DrawCursorTitles();
    // Coming from line drawing, the whole pane is painted again with its background erased.
    if (nPrevMode == 2 && ::IsWindow(GetSafeHwnd()))
        InvalidateRect(NULL, TRUE);
}

// Closing the bar-data window ends the cursor too, just as switching it off does.
LRESULT CGraphPane::OnBarDataClosed(WPARAM, LPARAM)
{
    HideCursor(TRUE);
    return 0;
}
