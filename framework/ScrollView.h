#pragma once
// CScrollView: a view larger than its window, scrolled with the window's
// scroll bars. SetScrollSizes gives the map mode and the total, page and
// line sizes in logical units; OnPrepareDC sets the map mode and moves the
// viewport origin by the scroll position, so OnDraw draws in document
// coordinates. A bar is shown only while the total does not fit.
//
// MM_SCALETOFIT (SetScaleToFitSize) draws the whole total into the window
// (no bars, the contents stretched).
#include "FrameworkDefs.h"
#include "View.h"
#include "Geometry.h"

class CBrush;

#define MM_SCALETOFIT (-1)

class FWAPI CScrollView : public CView
{
    DECLARE_DYNAMIC(CScrollView)
protected:
    CScrollView();

public:
    virtual ~CScrollView();

    static const SIZE sizeDefault;

    // Page and line sizes of sizeDefault: a tenth of the total and of the page.
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    void SetScaleToFitSize(SIZE sizeTotal);

    int GetMapMode() const { return m_nMapMode; }
    // Logical size of the contents.
    CSize GetTotalSize() const { return m_totalLog; }
    // Logical position shown at the window's top left corner.
    CPoint GetScrollPosition() const;
    // The same in device units (pixels).
    CPoint GetDeviceScrollPosition() const;
    void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
    // Scrolls so that the logical point is at the top left corner (as far as the range allows).
    void ScrollToPosition(POINT pt);
    // Scrolls so that the logical point is in the middle of the window.
    void CenterOnPoint(CPoint ptCenter);
    // Paints the part of the window beyond the contents.
    void FillOutsideRect(CDC* pDC, CBrush* pBrush);
    // Sizes the parent frame so the window shows the whole total (bShrinkOnly: never larger).
    void ResizeParentToFit(BOOL bShrinkOnly = TRUE);

    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = NULL) override;
    // nScrollCode: horizontal code in the low byte, vertical in the high byte (0xFF: none).
    virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
    // Scrolls by a device distance; FALSE when nothing moved.
    virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);

protected:
    int m_nMapMode;
    CSize m_totalLog; // logical units
    CSize m_totalDev; // device units
    CSize m_pageDev;
    CSize m_lineDev;
    BOOL m_bCenter; // contents smaller than the window are centred
    BOOL m_bInsideUpdate;

    void ScrollToDevicePosition(POINT ptDev);
    // Shows or hides the bars and sets their ranges for the window's size.
    void UpdateBars();
    // The client size the window would have without bars.
    CSize GetTrueClientSize() const;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

    DECLARE_MESSAGE_MAP()
};
