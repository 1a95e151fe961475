#pragma once
// CConditionGrid: the stock-selection dialog's grid of conditions. In the
// comparison columns its in-place editor is a drop-down list of the allowed
// operators or report periods; elsewhere the kit's text field.
#include "GridCtrl.h"

class CStringArray;

class CConditionGrid : public CGridCtrl
{
public:
    // nMode 1 indicator conditions, 0 financial-data conditions.
    explicit CConditionGrid(int nMode);

    void SetMode(int nMode) { m_nMode = nMode; }
    int GetMode() const { return m_nMode; }
    void SetColumnState(int nCol, UINT nState);
    void ResetCells();

    // The choices of a column in a mode, in order; FALSE: a text field edits it.
    static BOOL GetChoices(int nMode, int nCol, CStringArray& arChoices);

    virtual void CreateInPlaceEditControl(CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nCol, LPCTSTR szText,
                                          int nChar) override;

protected:
    int m_nMode;
};

// Height of every row after ResetCells.
const int CONDITION_ROW_HEIGHT = 18;
