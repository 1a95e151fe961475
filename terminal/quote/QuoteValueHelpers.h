#pragma once
// Text helpers of the quote lists and the price tables.
#include "FrameworkDefs.h"
#include "String.h"

// A copy of the text with one "0" for every factor 10 of the scale (while the
// scale is greater than 1: append, divide by 10).
CString Gf_AppendScaleZeros(const CString& strText, int nScale);

// While set, the value writers note the cells they write instead of painting
// each at once; Gf_PaintNotedCells paints a grid's noted cells through one
// device context (the cells of one pushed record, or of a whole packet).
extern BOOL g_bQuoteDeferCellPaint;
class CGridCtrl;
void Gf_NoteCellToPaint(CGridCtrl& grid, int nRow, int nColumn);
void Gf_PaintNotedCells(CGridCtrl& grid);
// Forgets a grid's noted cells unpainted (the grid goes away).
void Gf_DropNotedCells(CGridCtrl& grid);
