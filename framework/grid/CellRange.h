/*
 * Plain value types that address one cell by row and column, and a block of cells by its first and
 * last row and column, both ends included. Construction and the setters accept any numbers; a
 * block stands for real cells once IsValid holds. InRange, Count and the two spans test that
 * themselves, so an invalid block contains no cell and counts 0, and callers can pass one to mean
 * nothing at all.
 */
#pragma once
// CCellID and CCellRange: a cell of a grid and a block of cells, by 0-based
// row and column. -1 stands for "no cell".
#include "FrameworkDefs.h"

class CCellID
{
public:
    int row;
    int col;

    CCellID(int nRow = -1, int nCol = -1) : row(nRow), col(nCol) {}

    // Both indices at least 0 (whether the cell exists is the grid's question).
    BOOL IsValid() const { return row >= 0 && col >= 0; }
    BOOL operator==(const CCellID& other) const { return row == other.row && col == other.col; }
    BOOL operator!=(const CCellID& other) const { return !(*this == other); }
};

class CCellRange
{
public:
    CCellRange(int nMinRow = -1, int nMinCol = -1, int nMaxRow = -1, int nMaxCol = -1)
    {
        Set(nMinRow, nMinCol, nMaxRow, nMaxCol);
    }

    void Set(int nMinRow = -1, int nMinCol = -1, int nMaxRow = -1, int nMaxCol = -1)
    {
        m_nMinRow = nMinRow;
        m_nMinCol = nMinCol;
        m_nMaxRow = nMaxRow;
        m_nMaxCol = nMaxCol;
    }
    // The block spanned by two corner cells in any order.
    static CCellRange Span(const CCellID& a, const CCellID& b)
    {
        // Corners (5,1) and (2,4) give rows 2 to 5 and columns 1 to 4.
        return CCellRange(a.row < b.row ? a.row : b.row, a.col < b.col ? a.col : b.col, a.row > b.row ? a.row : b.row,
                          a.col > b.col ? a.col : b.col);
    }

    BOOL IsValid() const
    {
        return m_nMinRow >= 0 && m_nMinCol >= 0 && m_nMaxRow >= m_nMinRow && m_nMaxCol >= m_nMinCol;
    }
    BOOL InRange(int nRow, int nCol) const
    {
        return IsValid() && nRow >= m_nMinRow && nRow <= m_nMaxRow && nCol >= m_nMinCol && nCol <= m_nMaxCol;
    }
    BOOL InRange(const CCellID& cell) const { return InRange(cell.row, cell.col); }
    // Both ends count, hence the +1: rows 2 to 5 by columns 1 to 3 make 4 * 3 = 12.
    int Count() const { return IsValid() ? (m_nMaxRow - m_nMinRow + 1) * (m_nMaxCol - m_nMinCol + 1) : 0; }
    CCellID GetTopLeft() const { return CCellID(m_nMinRow, m_nMinCol); }
    CCellRange Intersect(const CCellRange& rhs) const
    {
        // The larger minimum and the smaller maximum win on each axis. Rows 0 to 2 against rows 4
        // to 6 give 4 to 2, which is invalid and goes back as the block of -1s.
        CCellRange range(m_nMinRow > rhs.m_nMinRow ? m_nMinRow : rhs.m_nMinRow,
                         m_nMinCol > rhs.m_nMinCol ? m_nMinCol : rhs.m_nMinCol,
                         m_nMaxRow < rhs.m_nMaxRow ? m_nMaxRow : rhs.m_nMaxRow,
                         m_nMaxCol < rhs.m_nMaxCol ? m_nMaxCol : rhs.m_nMaxCol);
        return range.IsValid() ? range : CCellRange();
    }

    int GetMinRow() const { return m_nMinRow; }
    // The setters check nothing, so a block may be invalid between two calls; the grid's
    // GetSelectedCellRange starts with the minimum above the maximum and narrows it this way.
    void SetMinRow(int n) { m_nMinRow = n; }
    int GetMinCol() const { return m_nMinCol; }
    void SetMinCol(int n) { m_nMinCol = n; }
    int GetMaxRow() const { return m_nMaxRow; }
    void SetMaxRow(int n) { m_nMaxRow = n; }
    int GetMaxCol() const { return m_nMaxCol; }
    void SetMaxCol(int n) { m_nMaxCol = n; }
    int GetRowSpan() const { return IsValid() ? m_nMaxRow - m_nMinRow + 1 : 0; }
    int GetColSpan() const { return IsValid() ? m_nMaxCol - m_nMinCol + 1 : 0; }

    BOOL operator==(const CCellRange& rhs) const
    {
        return m_nMinRow == rhs.m_nMinRow && m_nMinCol == rhs.m_nMinCol && m_nMaxRow == rhs.m_nMaxRow &&
               m_nMaxCol == rhs.m_nMaxCol;
    }
    BOOL operator!=(const CCellRange& rhs) const { return !(*this == rhs); }

protected:
    int m_nMinRow;
    int m_nMinCol;
    int m_nMaxRow;
    int m_nMaxCol;
};
