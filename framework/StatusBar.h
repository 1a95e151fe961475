#pragma once
// CStatusBar: a row of panes along the bottom of a frame (the system's
// status bar control). Pane 0 is usually an ID_SEPARATOR pane that
// stretches and shows the frame's message text; the other panes are
// indicators whose text is the string of their id (from the resource
// chain; the framework's own ids have built-in texts) and whose width fits
// that text.
//
// At idle each pane is asked through CCmdUI under its id: Enable(FALSE)
// blanks the pane (SBPS_DISABLED), SetCheck shows it raised (SBPS_POPOUT),
// SetText changes it. The window's text (WM_SETTEXT / WM_GETTEXT) is the
// text of the ID_SEPARATOR pane.
#include "FrameworkDefs.h"
#include "ControlBar.h"
#include "String.h"
#include <commctrl.h>

class CFrameWnd;

// Pane styles.
#define SBPS_NORMAL    0x0000
#define SBPS_NOBORDERS SBT_NOBORDERS
#define SBPS_POPOUT    SBT_POPOUT
#define SBPS_OWNERDRAW SBT_OWNERDRAW
#define SBPS_DISABLED  0x04000000 // the text is not shown
#define SBPS_STRETCH   0x08000000 // takes the room the other panes leave

class FWAPI CStatusBar : public CControlBar
{
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar();
    virtual ~CStatusBar();

    // dwStyle: window and CBRS_ styles; a size grip when the parent has a sizing border.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    // dwCtrlStyle: SBARS_ styles of the control.
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                  UINT nID = AFX_IDW_STATUS_BAR);

    // One pane per id; FALSE when an indicator's string was found nowhere
    // (the pane is made all the same, empty).
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

    virtual int GetCount() const override { return m_nCount; }
    // The first pane with the id, -1 when none.
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    // The pane's rectangle in the bar's client coordinates (empty for a bad index).
    void GetItemRect(int nIndex, LPRECT lpRect) const;

    void GetPaneText(int nIndex, CString& rString) const;
    CString GetPaneText(int nIndex) const;
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    // cxWidth: the text width of the pane (borders come on top).
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);

    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    struct Pane
    {
        UINT nID;
        UINT nStyle;
        int cxText;
        CString strText;
    };
    Pane* m_pPanes;
    int m_nCount;

    BOOL IsValidIndex(int nIndex) const { return nIndex >= 0 && nIndex < m_nCount; }
    // Sends the pane edges (bUpdateRects) and texts (bUpdateText) to the control.
    void UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText);
    void ShowPaneText(int nIndex);
    int TextWidth(LPCTSTR lpszText) const;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
