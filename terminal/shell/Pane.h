#pragma once
// CPane: the base of every pane of a page (quote list, news, chart, market
// statistics and the empty placeholder). A form view in one cell of a child
// split window with a pane type, the pane operations the page and the frame
// call, one context menu per pane type shared by all panes of the type, own
// scroll bars (the view's standard bars stay off), a reply buffer for
// asynchronous requests and the code entry on typed characters.
#include "FormView.h"
#include "WordArray.h"

class CPage;

// Pane types.
typedef int PaneType;
const PaneType PANE_TYPE_BASE = 0; // CPane itself and the empty pane
const PaneType PANE_TYPE_QUOTE = 1;
const PaneType PANE_TYPE_NEWS = 2;
const PaneType PANE_TYPE_CHART = 3;
const PaneType PANE_TYPE_UNUSED = 4; // in the menu table only
const PaneType PANE_TYPE_MARKETSTAT = 5;
const int PANE_TYPE_COUNT = 6;

// Control ids of the own scroll bars and size box.
const UINT PANE_HSCROLL_ID = 59904;
const UINT PANE_VSCROLL_ID = 59920;
const UINT PANE_SIZE_BOX_ID = 59936;

// Dialog template of a pane made by class name.
const UINT PANE_DEFAULT_TEMPLATE = 114;
const UINT PANE_REPLY_BUFFER_SIZE = 1024;

class CPane : public CFormView
{
    DECLARE_SERIAL(CPane)
public:
    // Made by class name while a page file is read (template 114).
    CPane();
    // Every derived pane: its dialog template.
    explicit CPane(UINT nIDTemplate);
    // Template 114; the context menu is the first sub-menu of nMenuId; nBarWidth
    // 0 or below takes the system's vertical scroll-bar width.
    CPane(int nIgnored, UINT nMenuId, int nBarWidth);
    virtual ~CPane();

    // ---- Pane operations, in this order ------------------------------------------------------
    virtual int GetGoodsIds(CWordArray& arGoodsIds);
    // Style 2 to 5 applied to the quote, news and chart style presets.
    virtual void SetColorStyle(int nStyle);
    virtual PaneType GetPaneType();
    // Asks the parent split window to frame the pane (navy) or unframe it.
    virtual void DrawActiveFrame(BOOL bActive);
    virtual void OnReceive(BYTE byType, void* pRecord);
    // A pushed quote packet begins (FALSE) or has had all its records (TRUE):
    // a pane may paint once at the end what its records changed.
    virtual void OnQuotePacket(BOOL bEnd);
    // Changes whenever a pane window is made or goes away (who keeps a list of
    // panes looks them up again then).
    static LONG GetGeneration();
    virtual void OnKeyboardInput(LPCTSTR lpszCode);
    virtual void OnPrepareContextMenu(HMENU hSubMenu);
    virtual void Refresh();
    // Fetches a waiting result into the reply buffer: 1 when fetched, else 0.
    virtual int OnRequestResult(int nStatus, int nLength);

    // ---- Framework overrides -------------------------------------------------------------------
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = NULL) override;
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    virtual void DoDataExchange(CDataExchange* pDX) override;
    // A pane of the base writes and reads nothing.
    virtual void Serialize(CArchive& ar) override;
    virtual void OnDraw(CDC* pDC) override;

    // ---- Other operations ------------------------------------------------------------------------
    BOOL IsLinked() const { return m_bLinked; }
    void SetLinked(BOOL bLinked) { m_bLinked = bLinked; }
    // The parent of the parent split window.
    CWnd* GetPage() const;
    // The user changed what the page file keeps of this pane (a column, its width):
    // the frame's document counts as modified, so leaving the page asks first.
    void NotePageChanged();
    // Takes the shared menu of the type as the context menu (first load, patching, count).
    void LoadPaneMenu(PaneType nType);
    // Bar 0 horizontal, 1 vertical.
    void SetScrollBarPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    void SetScrollBarRange(int nBar, int nMin, int nMax, BOOL bRedraw = TRUE);
    int GetScrollBarPos(int nBar) const;
    void GetScrollBarRange(int nBar, int& nMin, int& nMax) const;
    void UpdateScrollBarLayout();
    HWND GetOwnBar(int nBar) const { return nBar == 0 ? m_hHorzBar : m_hVertBar; }
    HWND GetSizeBox() const { return m_hSizeBox; }
    int GetBarWidth() const { return m_nBarWidth; }
    HMENU GetContextMenu() const { return m_hContextMenu; }
    const char* GetReplyBuffer() const { return m_pReplyBuffer; }
    UINT GetReplyCapacity() const { return m_nReplyCapacity; }
    int GetReplyLength() const { return m_nReplyLength; }

    // The shared menu of a type and its count (tests and diagnostics).
    static HMENU GetSharedMenu(PaneType nType);
    static int GetSharedMenuCount(PaneType nType);
    // The menu resource of a pane type (0 for none).
    static UINT MenuIdOfType(PaneType nType);
    // The context-menu resource of the pane's class (0: the class shows no menu).
    UINT MenuIdOfClass() const;
    // The progress label of the pane's class.
    CString ProgressLabelOfClass() const;
    // TRUE when the class or one of its bases has this name.
    BOOL IsClassNamed(LPCSTR lpszClassName) const;

    // The light-grey dialog background of every pane.
    static HBRUSH GetBackgroundBrush();

protected:
    char* m_pReplyBuffer;
    UINT m_nReplyCapacity;
    int m_nReplyLength;
    int m_nTransferMode; // used by the quote pane
    BOOL m_bLinked;
    HMENU m_hContextMenu;
    HWND m_hHorzBar;
    HWND m_hVertBar;
    HWND m_hSizeBox;
    PaneType m_nPaneType;
    int m_nBarWidth;
    BOOL m_bLayoutGuard;
    BOOL m_bScrolling;
    HMENU m_hClickMenu;   // the menu a right click loaded; released at the next click
    PaneType m_nMenuType; // the type whose shared menu this pane counts in
    BOOL m_bHoldsMenu;

    void CommonConstruct();
    void ReleasePaneMenu();
    void ReleaseClickMenu();
    HWND CreateOwnBar(UINT nID);
    void DestroyOwnBar(HWND& hBar);
    HWND& BarHandle(int nBar) { return nBar == 0 ? m_hHorzBar : m_hVertBar; }
    // Size box exactly while both bars exist; TRUE when something was made.
    BOOL SyncSizeBox();
    // Rebuilds the own bars after a change of size.
    void RebuildOwnBars();
    void ScrollContents(int nBar, int nNewPos);
    // A scroll message of one of the pane's own bars (0 horizontal, 1 vertical).
    void ScrollOwnBar(int nBar, UINT nSBCode, UINT nPos);
    void ShowContextMenu(CPoint point);
    void OnCodeCharacter(UINT nChar);
    // Offers the message to the parent frame and then to its own parent frame (their
    // accelerators): TRUE when one of them took it.
    BOOL PreTranslateToFrames(MSG* pMsg);

    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnDestroy();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnNetRequestResult(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNetRequestProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNetRequestStatus(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// The frame's popups are taken out of a menu (not destroyed) before the menu goes.
void Gf_DetachFramePopups(HMENU hMenu);
// Item nPos of the sub-menu becomes the popup, keeping lpszText or (NULL) the item's own text.
void Gf_ReplaceMenuItemWithPopup(HMENU hSubMenu, int nPos, HMENU hPopup, LPCTSTR lpszText);
