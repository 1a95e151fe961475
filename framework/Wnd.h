#pragma once
// CWnd: a window object over a real HWND.
//
// Windows made by Create/CreateEx, attached or subclassed sit in a permanent
// handle map (one for the process): their messages go through AfxWndProc to
// WindowProc and the message map. FromHandle of any other HWND gives a
// temporary CWnd owned by the calling thread and freed at idle time
// (CWinThread::OnIdle) or by DeleteTempMap.
//
// Windows are Unicode windows: they are created with CreateWindowExW and
// hooked with the wide procedures, so GBK captions and texts (converted with
// code page 936 by the text members) show right whatever the system's code
// page. What the handlers see:
//   - WM_CHAR / WM_SYSCHAR: OnChar gets GBK bytes like a program's narrow
//     window does: a character beyond ASCII comes as two OnChar calls, lead
//     byte then trail byte (Default() passes the character on once).
//   - WM_CREATE / WM_NCCREATE: OnCreate gets a CREATESTRUCT whose name and
//     class are GBK.
//   - WM_SETTINGCHANGE: the section name comes as GBK.
//   - ON_MESSAGE handlers get wParam/lParam untouched (WM_SETTEXT/WM_GETTEXT
//     texts there are UTF-16).
// SendMessage/PostMessage are the narrow ones: the system converts the texts
// of text messages (WM_SETTEXT, WM_CHAR, ...) from the ANSI code page.
#include "FrameworkDefs.h"
#include "CmdTarget.h"
#include "Geometry.h"
#include "String.h"
#include <shellapi.h>
#include <commctrl.h>

// A plain alias of GetWindow in the system headers; here a member.
#undef GetNextWindow

class CDC;
class CMenu;
class CFont;
class CRgn;
class CScrollBar;
class CListBox;
class CFrameWnd;
struct CCreateContext;

// m_nFlags bits
#define WF_TOOLTIPS        0x0001
#define WF_TEMPHIDE        0x0002
#define WF_STAYDISABLED    0x0004
#define WF_MODALLOOP       0x0008 // RunModalLoop is running
#define WF_CONTINUEMODAL   0x0010 // cleared by EndModalLoop
#define WF_OLECTLCONTAINER 0x0100

// RunModalLoop flags
#define MLF_NOIDLEMSG  0x0001 // no WM_ENTERIDLE to the parent
#define MLF_NOKICKIDLE 0x0002 // no WM_KICKIDLE to the window
#define MLF_SHOWONIDLE 0x0004 // show the window when the queue first empties

// Sent by RunModalLoop to the window while the queue is empty (wParam MSGF_DIALOGBOX, lParam idle count).
#define WM_KICKIDLE 0x036A

class FWAPI CWnd : public CCmdTarget
{
    DECLARE_DYNCREATE(CWnd)
public:
    HWND m_hWnd;

    CWnd();
    // Destroys the window when it still has one (a window must not outlive its object).
    virtual ~CWnd();

    // Positions for SetWindowPos's pWndInsertAfter.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // ---- Handles and maps ----------------------------------------------------------------
    operator HWND() const { return GetSafeHwnd(); }
    // May be called through a NULL pointer (a missing window).
    HWND GetSafeHwnd() const { return AfxIsNullObject(this) ? NULL : m_hWnd; }
    BOOL operator==(const CWnd& wnd) const { return wnd.m_hWnd == m_hWnd; }
    BOOL operator!=(const CWnd& wnd) const { return wnd.m_hWnd != m_hWnd; }

    // The permanent CWnd of the handle, else a temporary one; NULL for NULL.
    static CWnd* PASCAL FromHandle(HWND hWnd);
    // The permanent CWnd of the handle, NULL when none.
    static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
    // Frees the calling thread's temporary CWnd objects (never their windows).
    static void PASCAL DeleteTempMap();

    // Puts the window in the permanent map without hooking its procedure.
    BOOL Attach(HWND hWndNew);
    HWND Detach();

    // Hooks the window's procedure so its messages reach this object's map.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    // Puts the original procedure back and detaches.
    HWND UnsubclassWindow();
    virtual void PreSubclassWindow();

    // ---- Creation --------------------------------------------------------------------------
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = NULL);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = NULL);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, LPVOID lpParam = NULL);
    virtual BOOL DestroyWindow();
    // Called before the window is created; a NULL class gets the framework's plain window class.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Called after WM_NCDESTROY, when the object no longer has a window
    // (windows allocated with new delete themselves here).
    virtual void PostNcDestroy();

    // ---- Styles ----------------------------------------------------------------------------
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // nFlags: SWP_ flags for a SetWindowPos that makes the frame change visible (0: none).
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    static BOOL PASCAL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
    static BOOL PASCAL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);

    // ---- Window tree -----------------------------------------------------------------------
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetOwner() const;
    void SetOwner(CWnd* pOwnerWnd);
    // The top of the chain of parents (for child windows) and owners (for the others).
    CWnd* GetTopLevelParent() const;
    CWnd* GetTopLevelOwner() const;
    // The first parent or owner that is not a child window.
    CWnd* GetParentOwner() const;
    // The nearest parent that is a frame window (a CFrameWnd-derived object).
    CFrameWnd* GetParentFrame() const;
    CFrameWnd* GetTopLevelFrame() const;
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const;
    CWnd* GetTopWindow() const;
    CWnd* GetLastActivePopup() const;
    BOOL IsChild(const CWnd* pWnd) const;
    CWnd* GetDlgItem(int nID) const;
    void GetDlgItem(int nID, HWND* phWnd) const;
    // A child or grandchild with the id (bOnlyPerm: only one with a permanent CWnd).
    CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    CWnd* ChildWindowFromPoint(POINT point) const;
    CWnd* ChildWindowFromPoint(POINT point, UINT nFlags) const;
    static CWnd* PASCAL WindowFromPoint(POINT point);
    static CWnd* PASCAL GetDesktopWindow();
    static CWnd* PASCAL GetForegroundWindow();
    static CWnd* PASCAL GetActiveWindow();
    static CWnd* PASCAL FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName);
    static CWnd* PASCAL FindWindowEx(HWND hwndParent, HWND hwndChildAfter, LPCTSTR lpszClass, LPCTSTR lpszWindow);
    // The window to own a box or dialog: pParent's top-level parent, else the
    // main window; the popup the owner has last activated when it has one.
    static CWnd* PASCAL GetSafeOwner(CWnd* pParent = NULL, HWND* pWndTop = NULL);

    // ---- Text and font (GBK) ---------------------------------------------------------------
    void SetWindowText(LPCTSTR lpszString);
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    // Length in GBK bytes.
    int GetWindowTextLength() const;
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;

    // ---- Dialog items ----------------------------------------------------------------------
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = NULL, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    // The checked button of the group, 0 when none.
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL IsDialogMessage(LPMSG lpMsg);

    // ---- Size and position -----------------------------------------------------------------
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
    // Centres over pAlternateOwner, else the owner or parent, else the screen's work area.
    void CenterWindow(CWnd* pAlternateOwner = NULL);
    void BringWindowToTop();
    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    int GetWindowRgn(HRGN hRgn) const;
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw);
    enum AdjustType
    {
        adjustBorder = 0,
        adjustOutside = 1
    };
    virtual void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = adjustBorder);

    // ---- Painting and showing --------------------------------------------------------------
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void ValidateRgn(CRgn* pRgn);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = NULL, CRgn* prgnUpdate = NULL,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE);
    int GetUpdateRgn(CRgn* pRgn, BOOL bErase = FALSE);
    void SetRedraw(BOOL bRedraw = TRUE);
    BOOL LockWindowUpdate();
    void UnlockWindowUpdate();
    CDC* BeginPaint(LPPAINTSTRUCT lpPaint);
    void EndPaint(LPPAINTSTRUCT lpPaint);
    // A temporary CDC of the window's client area (or whole window); give it back with ReleaseDC.
    CDC* GetDC();
    CDC* GetWindowDC();
    CDC* GetDCEx(CRgn* prgnClip, DWORD flags);
    int ReleaseDC(CDC* pDC);
    void Print(CDC* pDC, DWORD dwFlags) const;
    void PrintClient(CDC* pDC, DWORD dwFlags) const;
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    void ShowOwnedPopups(BOOL bShow = TRUE);
    BOOL FlashWindow(BOOL bInvert);
    BOOL SetForegroundWindow();
    CWnd* SetActiveWindow();
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;
    void DragAcceptFiles(BOOL bAccept = TRUE);

    // ---- Input state -----------------------------------------------------------------------
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    // The window that had the focus before.
    CWnd* SetFocus();
    static CWnd* PASCAL GetFocus();
    CWnd* SetCapture();
    static CWnd* PASCAL GetCapture();
    void CreateSolidCaret(int nWidth, int nHeight);
    static void PASCAL SetCaretPos(POINT point);
    static CPoint PASCAL GetCaretPos();
    void ShowCaret();
    void HideCaret();

    // ---- Timers ----------------------------------------------------------------------------
    // WM_TIMER reaches OnTimer unless lpfnTimer is given.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void(CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD) = NULL);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // ---- Scrolling -------------------------------------------------------------------------
    void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = NULL, LPCRECT lpClipRect = NULL);
    int ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate, LPRECT lpRectUpdate,
                       UINT flags);
    // nBar: SB_HORZ, SB_VERT or SB_CTL (for a scroll bar control).
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    int GetScrollPos(int nBar) const;
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;
    BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
    // The highest position the thumb can take (nMax - max(nPage - 1, 0)).
    int GetScrollLimit(int nBar);
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
    BOOL EnableScrollBar(int nSBFlags, UINT nArrowFlags = ESB_ENABLE_BOTH);
    void EnableScrollBarCtrl(int nBar, BOOL bEnable = TRUE);
    // A sibling scroll bar control standing in for the window's own bar; NULL here.
    virtual CScrollBar* GetScrollBarCtrl(int nBar) const;

    // ---- Menus -----------------------------------------------------------------------------
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* pMenu);
    void DrawMenuBar();
    CMenu* GetSystemMenu(BOOL bRevert) const;
    BOOL HiliteMenuItem(CMenu* pMenu, UINT nIDHiliteItem, UINT nHilite);

    // ---- Messages --------------------------------------------------------------------------
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Sends to every child (bDeep: and their children, depth first); bOnlyPerm:
    // only windows with a permanent CWnd, through WindowProc directly.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                  BOOL bOnlyPerm = FALSE);
    static void PASCAL SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                                                BOOL bOnlyPerm);
    // The message being handled on this thread (as the window procedure got it).
    static const MSG* PASCAL GetCurrentMessage();
    // Passes the message being handled to the default procedure.
    LRESULT Default();
    // Goes through the modal seam (AfxSetModalAnswerer); lpszCaption NULL: the application's name.
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = NULL, UINT nType = MB_OK);

    // Runs the command-update handlers of every child control (a dialog's
    // buttons, a bar's buttons) against pTarget, disabling those without one
    // when bDisableIfNoHndler.
    void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    // ---- Modal loops -----------------------------------------------------------------------
    // Pumps messages until EndModalLoop; returns its result.
    int RunModalLoop(DWORD dwFlags = 0);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int nResult);

    // ---- Overridables ----------------------------------------------------------------------
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Looks the message up in the map and calls the handler: TRUE and
    // *pResult when handled.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // WM_COMMAND: reflection to the control, then OnCmdMsg. TRUE when handled.
    // Control notifications to the lock-out window (AfxSetLockoutNotifyWindow)
    // are dropped; menu and accelerator commands are not.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_NOTIFY: dropped for the lock-out window, else reflection to the
    // control, then OnCmdMsg. TRUE when handled. A wide text notification of a
    // control without an object of ours (LVN_GETDISPINFOW ...) is handed over
    // as its narrow twin (AfxSendNarrowNotify) when the maps name the narrow code.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A notification the parent hands back to this control; TRUE when the
    // control handled it (its answer in *pResult) and the parent should not.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Keyboard and mouse messages before they are dispatched; TRUE eats them.
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    // Offers the message to the reflection entries of this control's map.
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Hands the message being handled back to the child that sent it; TRUE when it handled it.
    static BOOL PASCAL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = NULL);
    BOOL SendChildNotifyLastMsg(LRESULT* pResult = NULL);
    // PreTranslateMessage of the message's window and of its parents up to
    // hWndStop (included); TRUE when one of them ate the message.
    static BOOL PASCAL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
    // Dialog keyboard handling (IsDialogMessage) for keyboard and mouse messages.
    BOOL PreTranslateInput(LPMSG lpMsg);

    // ---- Message handlers (the defaults pass the message on) -------------------------------
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg BOOL OnNcCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    // Detaches the object and calls PostNcDestroy.
    afx_msg void OnNcDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    // pt in screen coordinates; zDelta in WHEEL_DELTA units.
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnMouseHover(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    // pScrollBar: the scroll bar control, NULL for the window's own bar. The
    // default hands a control's message back to the control (reflection).
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnInitMenu(CMenu* pMenu);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    // The defaults hand the message to the owner-drawn menu (CMenu) or control (reflection).
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg int OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    afx_msg void OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT lpDeleteItemStruct);
    // The default asks the control (ON_WM_CTLCOLOR_REFLECT), then the default procedure.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcPaint();
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    afx_msg void OnNcRButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg void OnSizing(UINT fwSide, LPRECT pRect);
    afx_msg void OnMoving(UINT fwSide, LPRECT pRect);
    afx_msg void OnEnterSizeMove();
    afx_msg void OnExitSizeMove();
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg BOOL OnQueryEndSession();
    afx_msg void OnEndSession(BOOL bEnding);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnCancelMode();
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    afx_msg void OnTimeChange();
    afx_msg void OnSysColorChange();
    afx_msg void OnFontChange();
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    afx_msg UINT OnGetDlgCode();
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    afx_msg void OnParentNotify(UINT message, LPARAM lParam);
    afx_msg void OnChildActivate();
    afx_msg void OnStyleChanged(int nStyleType, LPSTYLESTRUCT lpStyleStruct);
    afx_msg void OnStyleChanging(int nStyleType, LPSTYLESTRUCT lpStyleStruct);
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnEnterIdle(UINT nWhy, HWND hWho);
    afx_msg int OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT nIndex);
    afx_msg int OnCharToItem(UINT nChar, CListBox* pListBox, UINT nIndex);

    // Calls the window's original procedure (the class's or the one replaced by subclassing).
    WNDPROC GetSuperWndProc() const { return m_pfnSuper; }

protected:
    WNDPROC m_pfnSuper; // procedure the messages go on to
    UINT m_nFlags;      // WF_ bits
    int m_nModalResult; // result of EndModalLoop

    // Decodes the message for a map entry and calls the handler.
    BOOL DispatchWndMsg(const AFX_MSGMAP_ENTRY* lpEntry, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    friend LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
    friend LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam);

private:
    explicit CWnd(HWND hWnd); // the wndTop... markers

    DECLARE_MESSAGE_MAP()
};

// The window procedure of every framework window.
FWAPI LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Delivers one message to the object (keeping the message for Default and
// GetCurrentMessage); exceptions thrown by handlers stop here.
FWAPI LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// The next window this thread creates (CreateWindowEx, CreateDialog...) is
// attached to pWnd and hooked to AfxWndProc before its first message, so
// WM_NCCREATE and WM_CREATE reach pWnd's map. Unhook after the create call;
// TRUE when the window was hooked.
FWAPI void AFXAPI AfxHookWindowCreate(CWnd* pWnd);
FWAPI BOOL AFXAPI AfxUnhookWindowCreate();

// A window class with these attributes, registered once (for the program's
// module) and named after them; the name stays valid.
FWAPI LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = 0, HBRUSH hbrBackground = 0,
                                         HICON hIcon = 0);
// The framework's standard classes (registered on first use).
enum AfxStandardWndClass
{
    afxWndClass,         // "AfxWnd": double clicks, redraw on size, no background
    afxFrameOrViewClass, // "AfxFrameOrView": as above with a window-coloured background
    afxControlBarClass,  // "AfxControlBar": button-face background
};
FWAPI LPCTSTR AFXAPI AfxGetStandardWndClass(AfxStandardWndClass nKind);

// Temporary objects (FromHandle) are not freed while the maps are locked
// (each message being handled locks them).
FWAPI void AFXAPI AfxLockTempMaps();
FWAPI BOOL AFXAPI AfxUnlockTempMaps();
// Frees the calling thread's temporary windows, DCs, GDI objects, menus and
// image lists unless the maps are locked; TRUE when freed.
FWAPI BOOL AFXAPI AfxDeleteTempMaps();
