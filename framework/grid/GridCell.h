#pragma once
// CGridCell: what one cell of a CGridCtrl holds.
#include "FrameworkDefs.h"
#include "String.h"

#ifndef CLR_DEFAULT
#define CLR_DEFAULT 0xFF000000L
#endif

class CGridCell
{
public:
    CGridCell()
        : m_nImage(-1), m_nState(0), m_nFormat(DT_LEFT | DT_VCENTER | DT_SINGLELINE), m_crFgClr(CLR_DEFAULT),
          m_crBkClr(CLR_DEFAULT), m_plfFont(NULL), m_lParam(0), m_ullDrawn(0)
    {
    }

    CString m_strText;
    int m_nImage;             // index into the grid's image list, -1 none
    UINT m_nState;            // GVIS_ bits
    UINT m_nFormat;           // DrawText flags
    COLORREF m_crFgClr;       // CLR_DEFAULT: the grid's text colour
    COLORREF m_crBkClr;       // CLR_DEFAULT: the grid's text background
    const LOGFONT* m_plfFont; // an entry of the grid's font cache, NULL: the grid's font
    LPARAM m_lParam;
    // What the screen shows of the cell: a digest of its text, colours, font,
    // format and place as last drawn in the window, 0 when not known.
    mutable ULONGLONG m_ullDrawn;
};
