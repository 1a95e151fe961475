#pragma once
// The page tab window: a strip of tabs along the bottom of the main window,
// each with an optional popup menu that drops from a marker triangle at its
// left end. A click or a menu item asks the tab's target window to open a
// page (WM_TABBAR_OPENPAGE, posted). Flat style (the page bar's), flat with a
// shared horizontal scroll bar, or raised 3D tabs with tooltips.
#include "FolvixDefs.h"
#include "GdiObject.h"
#include "ImageList.h"
#include "Menu.h"
#include "ObArray.h"
#include "ScrollBar.h"
#include "StringArray.h"
#include "ToolTipCtrl.h"
#include "Wnd.h"

class CArchive;
class CDC;

// One tab.
class FOLVIX_API CBCGTabInfo : public CObject
{
    DECLARE_DYNAMIC(CBCGTabInfo)

public:
    CBCGTabInfo();
    CBCGTabInfo(LPCTSTR lpszCaption, UINT nImage, CWnd* pTarget);
    virtual ~CBCGTabInfo();

    CString m_strCaption;            // full caption; saved as the default tab
    CString m_strShown;              // text drawn (cut in the 3D style only); posted on a click
    CString m_strKind;               // "MYPAGE" for the My Page tab
    CString m_strName;               // the definition's name (the page bar's)
    UINT m_nImage;                   // image index, (UINT)-1 for none
    CRect m_rcTab;                   // client coordinates
    CWnd* m_pTarget;                 // receives WM_TABBAR_OPENPAGE (not owned)
    CMenu* m_pMenu;                  // owned; NULL without a menu
    CStringArray m_arMenuText;       // item captions in menu order, "*" a separator
    CStringArray m_arMenuPage;       // page of each item
    CStringArray m_arMenuLine;       // definition line of each item
    char m_szPage[FOLVIX_PAGE_SIZE]; // page string last posted (the message's wParam)
    int m_nNeedWidth;
    int m_nMessage; // message number of the definition, -1 without

private:
    CBCGTabInfo(const CBCGTabInfo&) = delete;
    CBCGTabInfo& operator=(const CBCGTabInfo&) = delete;
};

// Colours and fonts of a tab window.
class FOLVIX_API CTabLook
{
public:
    CTabLook();

    COLORREF m_crTabText;
    COLORREF m_crActiveTabText;
    COLORREF m_crTab;          // tab face and strip background
    COLORREF m_crOutline;      // line along the top of the strip
    COLORREF m_crTrigon;       // marker of the inactive tabs
    COLORREF m_crActiveTrigon; // marker of the active tab
    LOGFONT m_lfNormal;
    LOGFONT m_lfBold;
};

// Copies lpszText into a page string of FOLVIX_PAGE_SIZE bytes, cut to
// FOLVIX_PAGE_SIZE - 1 bytes at a character boundary.
FOLVIX_API void Gf_CopyPageString(char* pszPage, LPCTSTR lpszText);

class FOLVIX_API CBCGFolvix : public CWnd
{
    DECLARE_DYNCREATE(CBCGFolvix)

public:
    enum Style
    {
        TAB_STYLE_3D = 0,
        TAB_STYLE_FLAT = 1,
        TAB_STYLE_FLAT_SHARED_SCROLL = 2
    };
    enum Location
    {
        TAB_BOTTOM = 0,
        TAB_TOP = 1
    };

    CBCGFolvix();
    virtual ~CBCGFolvix();

    BOOL Create(Style style, const RECT& rect, CWnd* pParentWnd, UINT nID, Location location = TAB_BOTTOM);

    void AddTab(CWnd* pTarget, LPCTSTR lpszCaption, UINT nImage = (UINT)-1);
    void AddTab(CWnd* pTarget, UINT nCaptionId, UINT nImage = (UINT)-1);
    // Takes a record built by the page bar; the window owns it from now on.
    // Anything but a CBCGTabInfo is refused (and stays the caller's).
    void AddTab(CObject* pTabInfo);
    BOOL RemoveTab(int nTab);
    void RemoveAllTabs();
    BOOL SetActiveTab(int nTab);

    int GetTabsNum() const { return m_nTabCount; }
    int GetActiveTab() const { return m_nActive; }
    CBCGTabInfo* GetTab(int nTab) const;
    BOOL GetTabRect(int nTab, CRect& rect) const;
    UINT GetTabIcon(int nTab) const;
    CString GetTabString(int nTab) const; // "" for an invalid index
    CWnd* GetFolvix(int nTab) const;
    CWnd* GetActiveWnd() const;
    int GetActiveTabMessage() const; // -1 without an active tab
    int GetMyPageTab() const { return m_nMyPage; }
    int GetTabByString(LPCTSTR lpszText);
    int GetAllTabsWidth() const;
    CScrollBar* GetScrollBar();
    BOOL SetImageList(UINT nBitmapId, int cx, COLORREF crTransparent);
    BOOL SetImageList(HIMAGELIST hImageList);
    void GetDefaultSetting();
    void AddSavePageToMyPageTab(LPCTSTR lpszPage);
    void SetLastMenuItem(UINT nId) { m_nLastMenuId = nId; }
    UINT GetLastMenuItem() const { return m_nLastMenuId; }

    COLORREF GetTabTextColor() const { return m_pLook->m_crTabText; }
    void SetTabTextColor(COLORREF cr) { m_pLook->m_crTabText = cr; }
    COLORREF GetActiveTabTextColor() const { return m_pLook->m_crActiveTabText; }
    void SetActiveTabTextColor(COLORREF cr) { m_pLook->m_crActiveTabText = cr; }
    COLORREF GetTabColor() const { return m_pLook->m_crTab; }
    void SetTabColor(COLORREF cr) { m_pLook->m_crTab = cr; }
    COLORREF GetTrigonColor() const { return m_pLook->m_crTrigon; }
    void SetTabTrigonColor(COLORREF cr) { m_pLook->m_crTrigon = cr; }
    COLORREF GetActiveTrigonColor() const { return m_pLook->m_crActiveTrigon; }
    void SetActiveTrigonColor(COLORREF cr) { m_pLook->m_crActiveTrigon = cr; }
    COLORREF GetOutlineColor() const { return m_pLook->m_crOutline; }
    const CTabLook* GetLook() const { return m_pLook; }

    void SetColorInure();
    void LoadOrSaveTabColor(BOOL bLoad, LPCTSTR lpszPath);
    virtual void Serialize(CArchive& ar) override;

    void SetTabsHeight();
    void RecalcLayout();
    BOOL EnsureVisible(int nTab);
    BOOL SynchronizeScrollBar(SCROLLINFO* pScrollInfo = NULL);
    void HideActiveWindowHorzScrollBar();
    // Paints the whole strip into pDC (WM_PAINT and WM_PRINTCLIENT).
    void PaintTabs(CDC* pDC);
    // Cuts strText to nMaxWidth pixels in pDC, ending it in "..." when cut.
    static void TruncateText(CDC* pDC, CString& strText, int nMaxWidth);

    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual void Draw3DTab(CDC* pDC, CBCGTabInfo* pTab, BOOL bActive);
    virtual void DrawFlatTab(CDC* pDC, CBCGTabInfo* pTab, BOOL bActive);
    virtual void DrawFlatTrigon(CDC* pDC, CBCGTabInfo* pTab);

    // The key state the keyboard handling reads (GetAsyncKeyState); tests
    // may replace it. NULL restores the system's.
    typedef SHORT(WINAPI* PFN_KEYSTATE)(int nVirtKey);
    static void SetKeyStateFunction(PFN_KEYSTATE pfn);

    // Geometry, read-only (tests and the page bar).
    const CRect& GetTabBand() const { return m_rcTabBand; }
    const CRect& GetPageArea() const { return m_rcPageArea; }
    const CRect& GetSplitterRect() const { return m_rcSplitter; }
    int GetTabHeight() const { return m_nTabHeight; }
    int GetScrollX() const { return m_nScrollX; }
    int GetScrollXMax() const { return m_nScrollXMax; }
    int GetStripWidth() const { return m_nStripWidth; }
    BOOL IsFlatLook() const { return m_bFlatLook; }
    CScrollBar& GetTabScrollBar() { return m_sbTabs; }
    CToolTipCtrl& GetToolTips() { return m_tips; }

public:
    CTabLook* m_pLook;
    BOOL m_bFlatLook;
    BOOL m_bOneScrollBar;
    Location m_nPlace;
    CObArray m_tabs;
    int m_nTabCount;
    int m_nActive;
    int m_nSharedRight;
    CRect m_rcTabBand;
    CRect m_rcPageArea;
    int m_nTabHeight;
    CImageList m_icons;
    HIMAGELIST m_hIconList;
    CSize m_sizeIcon;
    CToolTipCtrl m_tips;
    CScrollBar m_sbTabs;
    CScrollBar m_sbShared;
    int m_nScrollX;
    int m_nScrollXMax;
    int m_nStripWidth;
    int m_nSharedBarWidth;
    CRect m_rcSplitter;
    BOOL m_bDragSplitter;
    CBrush m_brActiveTrigon;
    int m_nMenuTab;
    int m_nMyPage;
    UINT m_nLastMenuId;

protected:
    void AdjustWndScroll();
    void AdjustTabs();
    void AdjustTabsScroll();
    void SetArrowStates();
    void MakeBodyRegion(const CBCGTabInfo* pTab, CRgn& rgn) const;
    void MakeMarkerRegion(const CBCGTabInfo* pTab, CRgn& rgn) const;
    void PassClickToParent(UINT message, UINT nFlags, CPoint point);
    void OnTabClick(int nTab, CPoint point);
    void OnMarkerClick(int nTab, CPoint point);
    void ScrollStrip(int nNewScrollX);
    void DeleteTabRecord(CBCGTabInfo* pTab);
    void RefreshMyPageCaption();

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnCancelMode();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnSysColorChange();
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    afx_msg void OnTabMenuItemSel(UINT nId);
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
