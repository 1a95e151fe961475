/*
 * Chooses the in-place editor of a condition cell by mode and column and resets the grid's look.
 * GetChoices is the one table of which columns are restricted: when it returns TRUE a drop-down
 * list is opened with its texts, otherwise the base grid's own editor. Because the table is read
 * at each edit, a mode change takes effect with the next edit.
 */
#include "ConditionGrid.h"

#include "InPlaceList.h"
#include "StringArray.h"

CConditionGrid::CConditionGrid(int nMode) : CGridCtrl(0, 0, 0, 0), m_nMode(nMode) {}

BOOL CConditionGrid::GetChoices(int nMode, int nCol, CStringArray& arChoices)
{
    static const char* const kOperators[] = {"＞", "≥", "＜", "≤", "＝", "含有"};
    static const char* const kPeriods[] = {"中报", "年报"};
    static const char* const kCompare[] = {"高于", "低于"};
    // Emptied before the tests, so a FALSE result also leaves an empty array.
    arChoices.RemoveAll();
    if (nMode == 1 && (nCol == 1 || nCol == 3 || nCol == 5))
    {
        for (const char* psz : kOperators)
            arChoices.Add(psz);
        return TRUE;
    }
    if (nMode == 0 && (nCol == 2 || nCol == 5))
    {
        for (const char* psz : kPeriods)
            arChoices.Add(psz);
        return TRUE;
    }
    if (nMode == 0 && nCol == 3)
    {
        for (const char* psz : kCompare)
            arChoices.Add(psz);
        return TRUE;
    }
    return FALSE;
}

void CConditionGrid::CreateInPlaceEditControl(CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nCol, LPCTSTR szText,
                                              int nChar)
{
    CStringArray arChoices;
    if (!GetChoices(m_nMode, nCol, arChoices))
    {
        CGridCtrl::CreateInPlaceEditControl(rect, dwStyle, nID, nRow, nCol, szText, nChar);
        return;
    }
    // The list ends the edit by itself and frees itself.
    new CInPlaceList(this, rect, CBS_DROPDOWNLIST, nID, nRow, nCol, arChoices, CString(szText), (UINT)nChar);
}

void CConditionGrid::SetColumnState(int nCol, UINT nState)
{
    for (int nRow = GetFixedRowCount(); nRow < GetRowCount(); nRow++)
        SetItemState(nRow, nCol, nState);
}

void CConditionGrid::ResetCells()
{
    // Focus is dropped before the states are cleared, so no cell keeps a focus mark.
    SetFocusCell(-1, -1);
    for (int nCol = GetFixedColumnCount(); nCol < GetColumnCount(); nCol++)
        for (int nRow = GetFixedRowCount(); nRow < GetRowCount(); nRow++)
            SetItemState(nRow, nCol, 0);
    // Unlike the states above, heights are set from row 0, fixed rows included.
    for (int nRow = 0; nRow < GetRowCount(); nRow++)
        SetRowHeight(nRow, CONDITION_ROW_HEIGHT);
}
