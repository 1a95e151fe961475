#pragma once
// cdxCDynamicControlsManager: anchor rules that keep a window's controls in
// place when the window is resized (the resizable dialogs, sheets and pages
// of SizingDialog.h and SizingPropSheet.h build on it).
//
// A rule says how far each edge of a control follows the change of the
// window's client size, as a fraction of that change:
//   mdNone      the edges stay (fixed to the left or top);
//   mdResize    the near edge stays, the far edge follows fully (stretch);
//   mdRepos     both edges follow fully (keeps its distance to the right
//               or bottom edge, size unchanged);
//   mdRelative  both edges follow by the share the control's centre had of
//               the client size when the rule was made: the control keeps
//               its relative position (two buttons centred below a box stay
//               centred), size unchanged.
// Percentages give any other rule: the left (top) edge follows dX1pcnt
// percent of the change, the right (bottom) edge dX2pcnt percent.
//
// The control's rectangle and the client size are taken when the rule is
// made; every later layout starts from them, so rounding never accumulates.
// A rule may be made at any time after DoInitWindow. Sizes are never
// clamped: a window made smaller than it was when the rule was made moves
// and shrinks its controls the other way (no width or height below 0).
//
// A top-level window gets its size at DoInitWindow as minimum tracking size
// (SetMinMaxSize changes it; a maximum of 0 means none) and a size grip in
// its bottom-right corner while it is not maximised.
#include "FrameworkDefs.h"
#include "Geometry.h"
#include <vector>

class CWnd;

class FWAPI cdxCDynamicControlsManager
{
public:
    enum Mode
    {
        mdNone = 0,
        mdResize = 1,
        mdRepos = 2,
        mdRelative = 3
    };

    cdxCDynamicControlsManager();
    virtual ~cdxCDynamicControlsManager();

    // ---- Rules -------------------------------------------------------------------------------
    void AddSzControl(CWnd& ctrl, Mode modeX, Mode modeY, bool bReposNow = true);
    void AddSzControl(HWND hWndCtrl, Mode modeX, Mode modeY, bool bReposNow = true);
    // A control of the managed window by id (ignored when it has none).
    void AddSzControl(UINT nID, Mode modeX, Mode modeY, bool bReposNow = true);
    void AddSzXControl(CWnd& ctrl, Mode modeX, bool bReposNow = true);
    void AddSzYControl(CWnd& ctrl, Mode modeY, bool bReposNow = true);
    // Percent (0..100) of the width change for the left and right edge, of
    // the height change for the top and bottom edge.
    void AddSzControl(CWnd& ctrl, BYTE dX1pcnt, BYTE dX2pcnt, BYTE dY1pcnt, BYTE dY2pcnt, bool bReposNow = true);
    void AddSzXControl(CWnd& ctrl, BYTE dX1pcnt, BYTE dX2pcnt, bool bReposNow = true);
    void AddSzYControl(CWnd& ctrl, BYTE dY1pcnt, BYTE dY2pcnt, bool bReposNow = true);
    // Drops the control's rule; FALSE when it had none.
    BOOL RemSzControl(CWnd& ctrl);
    void RemoveAllControls();
    int GetControlCount() const { return (int)m_controls.size(); }

    // Lays every control out for the current client size.
    void ReorganizeControls(bool bRedraw = true);

    // ---- Size limits (window sizes, frame included) ------------------------------------------
    void SetMinMaxSize(const CSize& szMin, const CSize& szMax, bool bResizeIfNecessary = true);
    CSize GetMinSize() const { return m_szMin; }
    CSize GetMaxSize() const { return m_szMax; }

    // ---- Hooks for the window's handlers -----------------------------------------------------
    // After the window and its controls exist. bTopLevel: record the
    // minimum size and add the size grip.
    void DoInitWindow(CWnd& wnd, bool bTopLevel);
    void DoOnSize(UINT nType, int cx, int cy);
    void DoOnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void DoDestroyWindow();
    bool IsWindow() const { return m_hWndManaged != NULL; }
    HWND GetManagedWindow() const { return m_hWndManaged; }

private:
    struct ControlRule
    {
        HWND hWnd;
        RECT rect;       // at the rule's making, in the parent's client coordinates
        SIZE sizeClient; // the client size then
        double fLeft, fRight, fTop, fBottom;
    };

    HWND m_hWndManaged;
    HWND m_hWndGrip;
    CSize m_szMin;
    CSize m_szMax;
    std::vector<ControlRule> m_controls;

    void AddRule(HWND hWndCtrl, double fLeft, double fRight, double fTop, double fBottom, bool bReposNow);
    static void ModeFractions(Mode mode, int nStart, int nEnd, int nClient, double* pfNear, double* pfFar);
    void PlaceGrip(int cx, int cy, UINT nType);
};
