/*
 * Lays separator lines over the base grid, steered by one flag byte per row and per column. The
 * flag arrays are made anew with each row or column count, so a count must be set before its lines
 * are chosen. Whatever repaints cells can cover the lines, which is why full drawing, single-cell
 * redraw and selection each end by drawing them again.
 */
#include "MarketStatGrid.h"

#include "Dc.h"

#include <new>
#include <string.h>

CMarketStatGrid::CMarketStatGrid()
    : CGridCtrl(0, 0, 0, 0), m_pRowLines(NULL), m_pColumnLines(NULL), m_nRowLines(0), m_nColumnLines(0)
{
}

CMarketStatGrid::~CMarketStatGrid()
{
    delete[] m_pRowLines;
    delete[] m_pColumnLines;
}

namespace
{
// A zero-filled array of n flags in place of the old one (none for n <= 0).
void ReplaceFlags(BYTE*& pFlags, int& nCount, int n)
{
    // The pointer and count are reset before the allocation, so a failure leaves a count of 0; the
    // setters then ignore every index and the getters answer 0.
    delete[] pFlags;
    pFlags = NULL;
    nCount = 0;
    if (n <= 0)
        return;
    pFlags = new (std::nothrow) BYTE[n];
    if (pFlags == NULL)
        return;
    memset(pFlags, 0, n);
    nCount = n;
}
} // namespace

BOOL CMarketStatGrid::SetGridRows(int nRows)
{
    BOOL bResult = SetRowCount(nRows);
    // The flags are replaced whatever SetRowCount returned, and even for an unchanged count, so
    // lines chosen earlier are lost.
    ReplaceFlags(m_pRowLines, m_nRowLines, nRows);
    return bResult;
}

BOOL CMarketStatGrid::SetGridColumns(int nCols)
{
    BOOL bResult = SetColumnCount(nCols);
    ReplaceFlags(m_pColumnLines, m_nColumnLines, nCols);
    return bResult;
}

void CMarketStatGrid::SetRowLine(int nRow, BYTE byFlag)
{
    if (nRow >= 0 && nRow < m_nRowLines)
        m_pRowLines[nRow] = byFlag;
}

void CMarketStatGrid::SetColumnLine(int nCol, BYTE byFlag)
{
    if (nCol >= 0 && nCol < m_nColumnLines)
        m_pColumnLines[nCol] = byFlag;
}

BYTE CMarketStatGrid::GetRowLine(int nRow) const
{
    return nRow >= 0 && nRow < m_nRowLines ? m_pRowLines[nRow] : 0;
}

BYTE CMarketStatGrid::GetColumnLine(int nCol) const
{
    return nCol >= 0 && nCol < m_nColumnLines ? m_pColumnLines[nCol] : 0;
}

void CMarketStatGrid::OnDraw(CDC* pDC)
{
    CGridCtrl::OnDraw(pDC);
    DrawSeparators(pDC);
}

void CMarketStatGrid::DrawSeparators(CDC* pDC)
{
    if (pDC == NULL || m_hWnd == NULL)
        return;
    HPEN hPen = ::CreatePen(PS_SOLID, 1, MARKETSTAT_LINE_COLOR);
    if (hPen == NULL)
        return; // no lines this time
    CRect client;
    GetClientRect(&client);
    const int nFixedHeight = GetFixedRowHeight();
    const int nFixedWidth = GetFixedColumnWidth();
    CCellRange visible = GetVisibleNonFixedCellRange();
    // The old pen is kept because a pen still selected into a device context must not be deleted.
    HGDIOBJ hOld = ::SelectObject(pDC->m_hDC, hPen);
    // Vertical lines from the first visible scrollable column on.
    int x = nFixedWidth;
    // A negative first column, as in an empty range, ends the loop at once. The line lies on the
    // last pixel of its column: with no fixed columns and widths of 50 and 60 from column 0, a
    // flag on column 1 draws at x = 109.
    for (int nCol = visible.GetMinCol(); nCol >= 0 && nCol <= visible.GetMaxCol(); nCol++)
    {
        x += GetColumnWidth(nCol);
        if (GetColumnLine(nCol) == 1)
        {
            ::MoveToEx(pDC->m_hDC, x - 1, nFixedHeight, NULL);
            ::LineTo(pDC->m_hDC, x - 1, client.bottom);
        }
    }
    int y = nFixedHeight;
    for (int nRow = visible.GetMinRow(); nRow >= 0 && nRow <= visible.GetMaxRow(); nRow++)
    {
        y += GetRowHeight(nRow);
        if (GetRowLine(nRow) == 1)
        {
            ::MoveToEx(pDC->m_hDC, nFixedWidth, y - 1, NULL);
            ::LineTo(pDC->m_hDC, client.right, y - 1);
        }
    }
    ::SelectObject(pDC->m_hDC, hOld);
    ::DeleteObject(hPen);
}

BOOL CMarketStatGrid::RedrawCell(int nRow, int nCol, CDC* pDC)
{
    // FALSE means that nothing was painted or invalidated, because redraw is off, the cell is out
    // of view or it has no rectangle.
    if (!GetRedraw() || !IsCellVisible(nRow, nCol))
        return FALSE;
    CRect rect;
    if (!GetCellRect(nRow, nCol, &rect))
        return FALSE;
    BOOL bRelease = FALSE;
    if (pDC == NULL)
    {
        pDC = GetDC();
        if (pDC == NULL)
        {
            InvalidateRect(&rect, TRUE);
            return TRUE;
        }
        bRelease = TRUE;
    }
    // Cell painting may change the pen, font or colours of a caller's device context, so its state
    // is saved and put back.
    const int nSaved = ::SaveDC(pDC->m_hDC);
    if (IsCellFixed(nRow, nCol))
        DrawFixedCell(pDC, nRow, nCol, rect, TRUE);
    else
    {
        DrawCell(pDC, nRow, nCol, rect, TRUE);
        // Painting the background wipes any line at the cell's edge. All visible lines are drawn
        // again, not just this cell's. Fixed cells need none, since the lines start at the fixed
        // edges.
        DrawSeparators(pDC);
    }
    ::RestoreDC(pDC->m_hDC, nSaved);
    // Only a device context obtained here is released; one passed in stays with the caller.
    if (bRelease)
        ReleaseDC(pDC);
    return TRUE;
}

BOOL CMarketStatGrid::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CMarketStatGrid::OnSelecting(const CCellID& currentCell)
{
    CGridCtrl::OnSelecting(currentCell);
    if (m_hWnd == NULL)
        return;
    CDC* pDC = GetDC();
    if (pDC == NULL)
        return;
    // Drawn after the base call, so that the lines end up on top of anything it painted.
    DrawSeparators(pDC);
    ReleaseDC(pDC);
}
