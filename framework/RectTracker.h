#pragma once
// CRectTracker: a rectangle the user moves or resizes with the mouse. Track
// captures the mouse until the button goes up (or Escape), drawing the moving
// outline on the screen with an XOR focus rectangle, and calls OnChangedRect
// after each change of m_rect; AdjustRect may correct the rectangle first.
#include "FrameworkDefs.h"
#include "Geometry.h"

class CDC;
class CWnd;

class FWAPI CRectTracker
{
public:
    enum StyleFlags
    {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };

    CRectTracker();
    CRectTracker(LPCRECT lpSrcRect, UINT nStyle);
    virtual ~CRectTracker();

    CRect m_rect;  // in the client coordinates of the window given to Track
    UINT m_nStyle; // StyleFlags
    int m_nHandleSize;
    CSize m_sizeMin;

    // Moves the rectangle with the mouse from the point (client coordinates of
    // pWnd); TRUE when it changed, FALSE when cancelled or unchanged.
    BOOL Track(CWnd* pWnd, CPoint point, BOOL bAllowInvert = FALSE, CWnd* pWndClipTo = NULL);
    // Draws the outline (and the handles when resizable) into the device context.
    void Draw(CDC* pDC) const;
    // The rectangle normalised and grown by the outside handles.
    void GetTrueRect(LPRECT lpTrueRect) const;

    virtual void AdjustRect(int nHandle, LPRECT lpRect);
    virtual void OnChangedRect(const CRect& rectOld);

protected:
    // One step of a track: the rectangle moved by the offset from the start.
    void MoveTo(const CRect& rectStart, CPoint ptStart, CPoint ptNow);
};
