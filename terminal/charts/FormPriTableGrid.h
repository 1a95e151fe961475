#pragma once
// CFormPriTableGrid: the grid window of the formatted price table, a program
// grid that holds a layout record and its line flags, reads and writes the
// layout files, draws only the grid lines its flags ask for and, when it takes
// the mouse, lets the user pick the item of a label cell from a drop-down list
// and switch single grid lines on and off. It has no owner pane: the quote
// pane's behaviour of the program grid never reaches it.
#include "PriTableLayout.h"
#include "QuoteGridCtrl.h"

#include "ByteArray.h"
#include "MapStringToPtr.h"

#include <vector>

class CArchive;
class CComboBox;

// Child id of the item drop-down list.
const UINT PRITABLE_ITEM_LIST_ID = 0xFFFF;
// Which line-flag array: the vertical or the horizontal lines.
const int PRITABLE_LINES_HORZ = 0;
const int PRITABLE_LINES_VERT = 1;

class CFormPriTableGrid : public CQuoteGridCtrl
{
    DECLARE_SERIAL(CFormPriTableGrid)
public:
    CFormPriTableGrid();
    virtual ~CFormPriTableGrid();

    // ---- The layout and its files ---------------------------------------------------------------
    // The file form of the record and both flag arrays. Loading takes them
    // only when the whole file was read and fits the record's limits; else it
    // throws the archive's exception and keeps what the grid had.
    virtual void Serialize(CArchive& ar) override;
    // bSave 0 loads the file into the grid, any other value writes the grid's
    // layout to it (through a work file moved over the old one). FALSE on
    // any failure, without a message.
    BOOL SerializeLayoutFile(BOOL bSave, LPCTSTR lpszPath);
    BOOL SaveLayout(BOOL bSave, LPCTSTR lpszPath) { return SerializeLayoutFile(bSave, lpszPath); }
    // Loads the file and pads the flag arrays to the grid's rows (columns) + 1
    // with lines drawn; a failure shows the missing-file message.
    BOOL LoadLayoutFile(LPCTSTR lpszPath);
    void GetLayoutData(PriTableLayout* pLayout) const;
    void SetLayoutData(const PriTableLayout* pLayout);

    // ---- Line flags ----------------------------------------------------------------------------
    // nWhich PRITABLE_LINES_VERT or PRITABLE_LINES_HORZ; an index past the
    // array reads 1.
    BOOL GetLineFlag(int nWhich, int nIndex) const;
    // The old value; an index past the end first extends the array with 1s.
    // A negative index is refused (returns -1).
    int SetLineFlag(int nWhich, int nIndex, BYTE byValue, BOOL bRedraw);
    BOOL SetLineFlags(int nWhich, const CByteArray* pFlags, BOOL bRedraw);
    void GetLineFlags(int nWhich, CByteArray* pFlags) const;

    // ---- Items and the current cell -------------------------------------------------------------
    // The item entry of the cell's text into pItem; FALSE when the text is no item.
    BOOL GetCellItem(int nRow, int nCol, PriTableItem* pItem) const;
    int GetCurrentRow() const { return m_nCurrentRow; }
    int GetCurrentColumn() const { return m_nCurrentColumn; }
    void SetCurrentCell(int nRow, int nCol)
    {
        m_nCurrentRow = nRow;
        m_nCurrentColumn = nCol;
    }
    CComboBox* GetItemList() const { return m_pItemList; }
    // Closes an open item list.
    void DestroyItemList();

    // The cells as the kit paints them, then the flagged lines only.
    virtual void OnDraw(CDC* pDC) override;

protected:
    int m_nCurrentRow;
    int m_nCurrentColumn;
    CComboBox* m_pItemList;
    PriTableLayout m_layout;
    int m_nPickedItem;
    CMapStringToPtr m_mapItems; // name -> PriTableItem*, owned
    CByteArray m_arVertLineFlags;
    CByteArray m_arHorzLineFlags;
    BOOL m_bOverLine;
    BOOL m_bOverVertLine;
    BOOL m_bOverHorzLine;
    int m_nHoverHorzLine;
    int m_nHoverVertLine;

    struct LinePos
    {
        int nIndex;
        int nPos;
    };
    // The lines of one direction: the fixed ones from 0 through the fixed
    // count, then those of the visible block through one past its last; the
    // end of the block.
    static int AddLines(std::vector<LinePos>& lines, int nFixed, int nMin, int nMax, const std::vector<int>& sizes);
    // The index of the line within reach of a position, -1 none.
    static int FindLine(const std::vector<LinePos>& lines, int nPos);
    // The positions of the lines as they are drawn, and the extent of the visible cells.
    void CollectLines(std::vector<LinePos>& vert, std::vector<LinePos>& horz, int* pnRight, int* pnBottom) const;
    const CByteArray& Flags(int nWhich) const
    {
        return nWhich == PRITABLE_LINES_VERT ? m_arVertLineFlags : m_arHorzLineFlags;
    }
    CByteArray& Flags(int nWhich) { return nWhich == PRITABLE_LINES_VERT ? m_arVertLineFlags : m_arHorzLineFlags; }
    // The cell under the point becomes the current cell; FALSE when the grid is empty.
    BOOL TakeCurrentCell(CPoint point);

    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnItemListSelChange();
    DECLARE_MESSAGE_MAP()
};
