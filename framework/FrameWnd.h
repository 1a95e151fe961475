#pragma once
// CFrameWnd: a top-level window with a menu, accelerators, control bars
// docked on its edges and one client view.
//
// LoadFrame(nIDResource) takes from the resource chain (the language
// library first): the title (string nIDResource, the part before the first
// '\n'), the menu and the accelerators of that id, and the icon of that id
// for its window class. The client view is made in OnCreateClient from the
// creation context's view class.
//
// Commands: the active view first (view -> document -> template), then the
// frame's own map, then the application, then the document manager (File
// New/Open, recent files, Exit). Menu items are updated through CCmdUI when
// a popup opens (items without a handler are greyed while
// m_bAutoMenuEnable); bars are updated at idle (WM_IDLEUPDATECMDUI).
//
// Status bar: pane 0 of the bar with the id AFX_IDW_STATUS_BAR shows the
// message text: SetMessageText, the prompt of the menu item being selected
// (the part of its string before '\n'), and the idle message (string
// AFX_IDS_IDLEMESSAGE) when nothing happens.
//
// Closing (WM_CLOSE) asks the active document's CanCloseFrame (its
// SaveModified); a main frame then closes every document. Frames are made
// on the heap and delete themselves when their window goes.
#include "FrameworkDefs.h"
#include "Wnd.h"
#include "ControlBar.h"
#include "CreateContext.h"
#include "FrameworkIds.h"
#include "String.h"

class CView;
class CDocument;
class CControlBar;

// Frame styles (the low word of the window style).
#define FWS_ADDTOTITLE  0x00008000L // the document's title goes into the caption
#define FWS_PREFIXTITLE 0x00004000L // "document - title" instead of "title - document"
#define FWS_SNAPTOBARS  0x00002000L

// The status bar text: wParam a string id (the part before '\n' is shown),
// or lParam a GBK text. Returns the id shown before.
#define WM_SETMESSAGESTRING 0x0362

class FWAPI CFrameWnd : public CWnd
{
    DECLARE_DYNCREATE(CFrameWnd)
public:
    // Position and size chosen by the system.
    static const CRect rectDefault;

    CFrameWnd();
    virtual ~CFrameWnd();

    // ---- Creation --------------------------------------------------------------------------
    // lpszMenuName: a menu of the resource chain (a failure to load it fails the creation).
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = NULL, LPCTSTR lpszMenuName = NULL,
                DWORD dwExStyle = 0, CCreateContext* pContext = NULL);
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = NULL, CCreateContext* pContext = NULL);
    // Makes a view of the context's view class as a child with the id; NULL when it cannot.
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    // Makes the first pane the active view, sends WM_INITIALUPDATE and shows the frame.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // Shows the frame (nCmdShow -1: normal, or restored from an icon) and brings it up.
    virtual void ActivateFrame(int nCmdShow = -1);
    BOOL LoadAccelTable(LPCTSTR lpszResourceName);

    // ---- Active view and document ----------------------------------------------------------
    CView* GetActiveView() const { return m_pViewActive; }
    // bNotify: the views' OnActivateView are called.
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame();

    // ---- Title -----------------------------------------------------------------------------
    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
    CString GetTitle() const { return m_strTitle; }
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void UpdateFrameTitleForDocument(LPCTSTR lpszDocName);
    // The caption is brought up to date at the next idle time.
    void DelayUpdateFrameTitle() { m_nIdleFlags |= idleTitle; }

    // ---- Menus and accelerators ------------------------------------------------------------
    BOOL m_bAutoMenuEnable; // items without a command handler are greyed
    HMENU m_hMenuDefault;   // the menu the frame was made with
    virtual HACCEL GetDefaultAccelerator();
    virtual void OnUpdateFrameMenu(HMENU hMenuAlt);

    // ---- Status bar messages ---------------------------------------------------------------
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);
    // The prompt of a command (string nID up to its '\n'); the idle message for AFX_IDS_IDLEMESSAGE.
    virtual void GetMessageString(UINT nID, CString& rMessage) const;
    // The status bar (child AFX_IDW_STATUS_BAR), NULL when none.
    virtual CWnd* GetMessageBar();
    UINT m_nIDTracking;    // the command whose prompt is wanted
    UINT m_nIDLastMessage; // the message shown last

    // ---- Control bars ----------------------------------------------------------------------
    // The edges (CBRS_ALIGN_) bars may be docked on.
    void EnableDocking(DWORD dwDockStyle);
    DWORD GetEnabledDocking() const { return m_dwDockStyle; }
    // Docks the bar on an edge (AFX_IDW_DOCKBAR_TOP ..., 0: the first edge the
    // bar and the frame both allow, top, bottom, left then right), inside the
    // bars docked there before (see ControlBar.h for the layout order).
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = NULL);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    // The child bar with the id, NULL when none.
    CControlBar* GetControlBar(UINT nID);
    // Bars on the edges, the view in the rest.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    void DelayRecalcLayout(BOOL bNotify = TRUE);
    void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags = reposDefault,
                        LPRECT lpRectParam = NULL, LPCRECT lpRectClient = NULL, BOOL bStretch = TRUE);
    // The space kept free around the view (reposExtra).
    CRect m_rectBorder;

    // ---- Overridables ----------------------------------------------------------------------
    // Makes the client: the default makes the context's view.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Accelerators of the frame.
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Deletes the object (frames are made on the heap).
    virtual void PostNcDestroy() override;

protected:
    enum IdleFlags
    {
        idleMenu = 1,
        idleTitle = 2,
        idleNotify = 4,
        idleLayout = 8,
    };
    UINT m_nIdleFlags;
    HACCEL m_hAccelTable;
    CView* m_pViewActive;
    DWORD m_dwDockStyle;
    BOOL m_bInRecalcLayout;
    UINT m_nIDHelp;
    CString m_strTitle;

    // The window class with the icon of nIDResource, NULL for the default one.
    LPCTSTR GetIconWndClass(DWORD dwDefaultStyle, UINT nIDResource);
    int OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    afx_msg BOOL OnBarCheck(UINT nID);
    afx_msg void OnUpdateKeyIndicator(CCmdUI* pCmdUI);
    afx_msg BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()
};
