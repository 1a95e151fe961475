#pragma once
// CControlBar: the base of the bars a window lays out along its edges
// (toolbars, the status bar, dialog bars).
//
// Layout: the parent (a frame's RecalcLayout, or any window through
// AfxRepositionBars) sends WM_SIZEPARENT to its child windows: first the
// bars that were never docked (a status bar) in z-order, which is their
// creation order, then the docked bars edge by edge (top, bottom, left,
// right), each edge in docking order. Each visible bar aligned to an edge
// (CBRS_ALIGN_TOP / BOTTOM / LEFT / RIGHT) takes its size from the
// rectangle still free and moves itself to that edge, so the first bars
// are the outer ones and the top and bottom bars span the side bars; the
// window named as the left-over (a frame's view) gets what is left. Bars
// are docked only, never floating.
//
// Idle update: a visible bar updates its items (buttons, panes, controls)
// through CCmdUI when WM_IDLEUPDATECMDUI reaches it, with the frame it
// belongs to (its owner when that is a frame, else its parent frame) as
// the command target; a bar outside any frame is left alone.
//
// The bar styles (CBRS_) live in m_dwStyle, not in the window style.
#include "FrameworkDefs.h"
#include "Wnd.h"
#include "FrameworkIds.h"

class CFrameWnd;
class CDC;

// ---- Bar styles ---------------------------------------------------------------------------
#define CBRS_NOALIGN       0x00000000L
#define CBRS_FLOATING      0x00000001L
#define CBRS_SIZE_FIXED    0x00000002L
#define CBRS_SIZE_DYNAMIC  0x00000004L
#define CBRS_HIDE_INPLACE  0x00000008L
#define CBRS_TOOLTIPS      0x00000010L
#define CBRS_FLYBY         0x00000020L
#define CBRS_FLOAT_MULTI   0x00000040L
#define CBRS_BORDER_3D     0x00000080L
#define CBRS_BORDER_LEFT   0x00000100L
#define CBRS_BORDER_TOP    0x00000200L
#define CBRS_BORDER_RIGHT  0x00000400L
#define CBRS_BORDER_BOTTOM 0x00000800L
#define CBRS_BORDER_ANY    0x00000F00L
#define CBRS_ALIGN_LEFT    0x00001000L
#define CBRS_ALIGN_TOP     0x00002000L
#define CBRS_ALIGN_RIGHT   0x00004000L
#define CBRS_ALIGN_BOTTOM  0x00008000L
#define CBRS_ALIGN_ANY     0x0000F000L
#define CBRS_GRIPPER       0x00400000L
#define CBRS_ORIENT_HORZ   (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT   (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_ORIENT_ANY    (CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT)
#define CBRS_ALL           0x0040FFFFL
#define CBRS_LEFT          (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP           (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT         (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM        (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// ---- Layout -------------------------------------------------------------------------------
// Sent by the layout to each child: lParam is the AFX_SIZEPARENTPARAMS.
#define WM_SIZEPARENT 0x0361

// CalcDynamicLayout modes.
#define LM_STRETCH  0x01 // as wide (horizontal) or high (vertical) as the edge
#define LM_HORZ     0x02
#define LM_MRUWIDTH 0x04
#define LM_HORZDOCK 0x08
#define LM_VERTDOCK 0x10
#define LM_LENGTHY  0x20
#define LM_COMMIT   0x40

struct AFX_SIZEPARENTPARAMS
{
    HDWP hDWP;      // the deferred moves; NULL when only asking (reposQuery)
    RECT rect;      // what is still free, in the parent's client coordinates
    SIZE sizeTotal; // the room the bars took
    BOOL bStretch;  // bars stretch along their edge
};

enum AfxRepositionFlags
{
    reposDefault = 0, // lay the bars and the left-over out
    reposQuery = 1,   // only compute: *lpRectParam gets the rectangle left for the left-over
    reposExtra = 2,   // *lpRectParam is an extra border taken from the left-over
};

// Moves hWnd to lpRect (parent client coordinates) unless it is there already;
// through the layout's deferred moves when lpLayout is given.
FWAPI void AFXAPI AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect);
// Lays out the bars of pParent whose ids lie in [nIDFirst, nIDLast] and
// gives the rest of lpRectClient (NULL: the client area) to the child with
// the id nIDLeftOver (0: none).
FWAPI void AFXAPI AfxRepositionBars(CWnd* pParent, UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver,
                                    UINT nFlags = reposDefault, LPRECT lpRectParam = NULL, LPCRECT lpRectClient = NULL,
                                    BOOL bStretch = TRUE);

class FWAPI CControlBar : public CWnd
{
    DECLARE_DYNAMIC(CControlBar)
protected:
    CControlBar();

public:
    virtual ~CControlBar();

    // Number of items (buttons, panes).
    virtual int GetCount() const;
    DWORD GetBarStyle() const { return m_dwStyle; }
    // Only the CBRS_ bits are kept.
    virtual void SetBarStyle(DWORD dwStyle);
    // Room around the items inside the bar.
    void SetBorders(int cxLeft = 0, int cyTop = 0, int cxRight = 0, int cyBottom = 0);
    void SetBorders(LPCRECT lpRect);
    CRect GetBorders() const;
    // The frame the bar is docked in (its parent frame).
    CFrameWnd* GetDockingFrame() const;
    BOOL IsFloating() const { return FALSE; }
    // The edges (CBRS_ALIGN_) the bar may be docked on; 0: none.
    void EnableDocking(DWORD dwDockStyle);
    DWORD GetEnabledDocking() const { return m_dwDockStyle; }
    // The bar is shown (its window has WS_VISIBLE).
    virtual BOOL IsVisible() const;
    // 0 for a bar never docked, else its place in the docking order (later is inner).
    UINT GetDockOrder() const { return m_nDockOrder; }

    // The bar's size when docked: bStretch fills the edge, bHorz along a
    // top or bottom edge.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // The default asks CalcFixedLayout with LM_STRETCH and LM_HORZ.
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode);
    // The rectangle inside the borders.
    virtual void CalcInsideRect(CRect& rect, BOOL bHorz) const;
    // Updates the items through CCmdUI against pTarget.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;

    // Bars made with new set it: the object is deleted with its window.
    BOOL m_bAutoDelete;

    virtual void PostNcDestroy() override;

protected:
    DWORD m_dwStyle;     // CBRS_ styles
    DWORD m_dwDockStyle; // EnableDocking
    int m_cxLeftBorder;
    int m_cxRightBorder;
    int m_cyTopBorder;
    int m_cyBottomBorder;
    UINT m_nDockOrder; // set by CFrameWnd::DockControlBar

    // Window style and bar style apart: the window gets what is not CBRS_.
    static DWORD WindowStyleOf(DWORD dwStyle) { return dwStyle & ~CBRS_ALL; }

    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    // The button face behind the items (a flat toolbar would leave it to
    // the frame, which does not paint under its view).
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

    friend class CFrameWnd;
    DECLARE_MESSAGE_MAP()
};
