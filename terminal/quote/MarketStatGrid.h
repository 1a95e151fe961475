#pragma once
// CMarketStatGrid: the grid of the market statistics pane. The kit's grid with
// grey separator lines of its own under chosen rows and right of chosen
// columns (one flag byte per row and per column), drawn after the cells.
#include "GridCtrl.h"

// The colour of the separator lines.
const COLORREF MARKETSTAT_LINE_COLOR = RGB(128, 128, 128);

class CMarketStatGrid : public CGridCtrl
{
public:
    CMarketStatGrid();
    virtual ~CMarketStatGrid();

    // The kit's count setters, then a new zero-filled flag array of that size.
    BOOL SetGridRows(int nRows);
    BOOL SetGridColumns(int nCols);
    // Flag 1: a line under the row (right of the column).
    void SetRowLine(int nRow, BYTE byFlag);
    void SetColumnLine(int nCol, BYTE byFlag);
    BYTE GetRowLine(int nRow) const;
    BYTE GetColumnLine(int nCol) const;

    // The cells, then the separator lines.
    virtual void OnDraw(CDC* pDC) override;
    // A visible scrollable cell is painted with its background and the lines
    // drawn again over it; a fixed cell by the fixed-cell painter; without a
    // window DC the cell is invalidated.
    virtual BOOL RedrawCell(int nRow, int nCol, CDC* pDC = NULL) override;
    // No title tips: nothing is pre-translated.
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    // The separator lines of the visible rows and columns.
    void DrawSeparators(CDC* pDC);

protected:
    virtual void OnSelecting(const CCellID& currentCell) override;

    BYTE* m_pRowLines;
    BYTE* m_pColumnLines;
    int m_nRowLines;
    int m_nColumnLines;
};
