#pragma once
// CCoordinator: the terminal's main frame. It owns the bars (the toolbar
// manager of Zorvanic, the page tab bar of Folvix, the index ticker), the notice
// marquee, the recent-page list and the page, the one client area. It takes
// what the push library delivers, keeps the push connection, runs the close
// sequence and answers the frame services that the panes and the page ask for.
//
// Settings are read from and written back to the per-user settings file
// (g_szUserIniFile); [login] LoginAVI comes from the system settings file.
#include "FrameMessages.h"
#include "FrameWnd.h"
#include "ImageList.h"
#include "Page.h"
#include "PaneServices.h"
#include "QuotePaneParam.h"
#include "RectTracker.h"
#include "SplitShellService.h"
#include "StockBar.h"
#include "StockBarHost.h"
#include "String.h"
#include "StringArray.h"
#include "VersionInfo.h"
#include "WordArray.h"

class CBitmap;
class CCmdUI;
class CMenu;
class CPane;
class CQuovexDoc;
class CRecentFileList;
class CStatusBar;
class CTabBar;
class CZorvanicMgr;
class CGoodsGroupItem;
struct CGoodsPriceExItem;

// The rectangle tracker of a pane's floating window: near an edge of the pane
// the window docks there.
class CFrameTracker : public CRectTracker
{
public:
    CFrameTracker() : m_pPane(NULL), m_sizeShift(0, 0) {}
    CPane* m_pPane; // the pane whose floating window is dragged
    // How far the outline was set off from the window when the drag began.
    CSize m_sizeShift;
    virtual void OnChangedRect(const CRect& rectOld) override;
    // The rectangle (screen coordinates) a floating window docks to: the
    // pane's client area less its half that holds the selected title.
    static BOOL GetDockingRect(CPane* pPane, CRect& rcScreen);
    // The adjustments counted since the last restart (0 after 5).
    static int s_nDockAdjustments;
};

class CCoordinator : public CFrameWnd, public CPaneFrameService, public CSplitShellService, public IStockBarHost
{
    DECLARE_DYNCREATE(CCoordinator)
public:
    CCoordinator();
    virtual ~CCoordinator();

    // ---- The frame's parts ------------------------------------------------------------------
    CPage* GetPage() { return &m_Page; }
    // The chart version of the page being read, else of this page (Gf_GetChartVersion).
    const char* GetPageVersion() { return Gf_GetChartVersion(); }
    CZorvanicMgr* GetZorvanicMgr() { return m_pToolBarMgr; }
    CStatusBar* GetXStatusBar();
    CStockBar* GetStockBar() { return &m_StockBar; }
    CTabBar* GetTabBar() { return m_pTabBar; }
    void ShowAnalysisBar(BOOL bShow);
    CQuovexDoc* GetQuovexDoc();

    // ---- Page and pane queries and commands --------------------------------------------------
    CPane* GetActivePane();
    int GetPageKind();
    // Needs an active document; NULL without one, else the page.
    CPage* SetPageKind(int nKind);
    int GetActiveViewType();
    WORD GetActiveChartGoods();
    BOOL GetPageGoodsIds(CWordArray& arGoods);
    int OpenPageFile(LPCTSTR lpszPath);
    int SavePageFile(LPCTSTR lpszPath);
    // The page shown was changed by the user (panes split or removed, columns edited).
    void NotePageChanged();
    // Before the page shown gives way: a changed page asks whether to save it.
    // FALSE when the user cancelled, and the page stays.
    BOOL AskToKeepPageChanges();
    // The tab bar marks the tab of the page shown again (after a page that did not open).
    void ShowTabOfShownPage();
    // Opens the page of the tab bar's entry with this name; FALSE when there is none.
    BOOL OpenPageTab(LPCTSTR lpszName);
    // Adds the page file to the tab bar's My Page tab.
    void AddToMyPageTab(LPCTSTR lpszPath);
    void ResetToOrdinaryPage();
    BOOL EnsureAllowedGoods(short nGoodsId);
    BOOL IsPaneZoomed() const { return m_bPaneZoomed; }
    // Pane areas: 1 first split row (and a pane not found), 2 first pane of the second row, 0 others.
    int GetPaneArea(CPane* pPane);
    int GetActivePaneArea();
    void GetCurrentGoods(short& nGoodsId, CGoodsGroupItem& group);
    // Uses only the goods and group managers: dialogs without a frame call it too.
    static BOOL FindGroupOfGoods(short nGoodsId, CGoodsGroupItem& group);
    short GetDefaultGoods(CString* pstrGroupName);
    BOOL IsGroupExchangeValid(BYTE byKey);
    int OpenQuotePane();
    void OpenChart(short nGoodsId, CGoodsGroupItem* pGroup, int nGraphType);
    void OpenChartOfSelection(int nGraphType);
    void ShowGoodsOnMultiChartPage(short nGoodsId);
    // The split orientation of the next one-pane layout (the New command's choice).
    void SetPageOrientation(int nOrientation) { m_nPageOrientation = nOrientation; }
    int GetPageOrientation() const { return m_nPageOrientation; }
    BOOL IsSnapshotSaved() const { return m_bSnapshotSaved; }
    void SetSnapshotSaved(BOOL bSaved) { m_bSnapshotSaved = bSaved ? 1 : 0; }
    BOOL IsQuoteGroupFromMenu() const { return m_bQuoteGroupFromMenu; }
    // Copies the record when it is readable memory of a whole record.
    void SetQuotePaneParam(const QuotePaneParam* pParam);
    // Tool, link and setting commands (FrameToolCommands.cpp).
    // Enables or grays the items at positions 1-7, 9 and 10 of the main menu's third popup.
    void EnableMenuItems(BOOL bEnable);
    // With flag 1, every quote pane of the page showing another goods group shows that one.
    void SetQuotePanesGroup(int nFlag, LPCTSTR lpszGroupName);
    // The validity of the index prices of the status bar's two indexes.
    BOOL CheckIndexPrices(CGoodsPriceExItem* pItem);
    // The server's version record ('i'/7, synchronous): TRUE when the reply held it.
    BOOL RequestServerVersion();
    const VERSION_INFO& GetServerVersion() const { return m_ServerVersion; }
    // The self-study information window (the server's documents, 103/2).
    void ShowServerDocuments();
    // Colour style 2 to 5 over the page, the bars and the presets.
    void ApplyColorStyle(int nStyle);
    // The rectangle tracker of the floating pane window, and whether a drag ended.
    CFrameTracker& GetTracker() { return m_Tracker; }
    int IsTrackingFloat() const { return m_bTrackingFloat; }
    const QuotePaneParam& GetQuotePaneParam() const { return m_QuotePaneParam; }

    // ---- Status area, index quotes, caption --------------------------------------------------
    void ShowProgress(int nPercent, LPCTSTR lpszText) override;
    // Joins the lines of the text into one line and hands it to the scrolling line.
    void SetScrollText(LPCTSTR lpszText);
    const CString& GetScrollText() const { return m_strScrollText; }
    static CString JoinLines(const CString& strText);
    // Registers the ticker's index goods and shows their prices; FALSE when they
    // cannot be had.
    BOOL RefreshIndexQuotes();
    void CleanNewsContent();
    // The caption and the per-view menu for the active pane (FrameCaption.cpp); FALSE
    // without a pane window or an active document.
    BOOL UpdateCaption(int nViewType, CPane* pActivePane);
    // The quote menu and the built-in goods groups of its lines (FrameQuoteMenu.cpp).
    void BuildQuoteMenu();
    // TRUE when the menu holds nothing but separators once its empty submenus went.
    static BOOL RemoveEmptySubmenus(CMenu* pMenu);
    // The news menus from the news menu file (FrameMenus.cpp); FALSE without the file.
    BOOL BuildNewsMenus();
    void UpdateCustomQueryMenu();
    void SaveWindowPosition();
    void RestoreWindowPosition();

    // ---- Menus (FrameMenus.cpp) --------------------------------------------------------------
    // The menu resource of a view type (0 for none); the per-view menu in the
    // menu bar and its view type (-1 before the first switch).
    static UINT GetViewMenuId(int nViewType);
    static HMENU GetViewMenu();
    static int GetViewMenuType();
    // The position in the bar of the per-view item (the per-view menu, or the
    // placeholder of the menu resource before the first switch); -1 when none.
    static int FindViewMenuSlot(HMENU hBar);
    // Puts the view type's menu into the per-view item of the menu bar (item 4
    // once the quote and news menus are in); FALSE when the type has no menu or
    // the bar has no per-view item (the bar stays as it is).
    BOOL SwitchViewMenu(int nViewType);
    // Takes the borrowed popups out of the bar and the per-view menu (before the bar goes).
    void ReleaseSharedMenus();
    // Before a popup is built again: out of the bar and the per-view menu, and emptied.
    void EmptyPopupForRebuild(CMenu* pMenu);
    // The "板块" submenu of the quote menu and its entries (commands 40300 on).
    HMENU GetBoardMenu();
    void AddBoardMenuEntry(LPCTSTR lpszName);
    void RemoveBoardMenuEntry(LPCTSTR lpszName);
    void RenameBoardMenuEntry(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    int GetNewsCmdCount() const { return m_nNewsCmdCount; }
    const CString& GetNewsCmdText(int nIndex) const { return m_aNewsCmdText[nIndex]; }
    const CString& GetNewsCmdQuery(int nIndex) const { return m_aNewsCmdQuery[nIndex]; }
    const CString& GetNewsMenuTitle(int nIndex) const { return nIndex == 0 ? m_strNewsMenuTitle1 : m_strNewsMenuTitle2; }
    CMenu* GetNewsMenu(int nIndex) const { return m_pNewsMenu[nIndex]; }
    WORD GetQuoteMenuGroups() const { return m_nQuoteMenuGroups; }

    // ---- Caption and window state (FrameCaption.cpp) ------------------------------------------
    static BOOL IsFullScreen();
    void ToggleFullScreen();
    // The full-screen size limits of WM_GETMINMAXINFO (nothing outside full-screen mode).
    static void ApplyFullScreenLimits(MINMAXINFO* lpMMI);
    // The pane part of the caption; the last caption set.
    CString GetPaneCaptionText(int nViewType, CPane* pPane);
    static const CString& GetLastCaption();
    // Applies m_bStatusBar to the menu check and the bar.
    void SyncStatusBar();
    BOOL IsStockBarOn() const { return m_bStockBar; }
    BOOL IsStatusBarOn() const { return m_bStatusBar; }
    const CRect& GetNormalRect() const { return m_rcNormal; }

    // ---- Keyboard and quick codes (FrameKeys.cpp) ---------------------------------------------
    // TRUE when the code was handled; FALSE without an active document.
    BOOL RunQuickCode(LPCTSTR lpszCode);
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    // Escape outside full screen: the page shown before comes back, the current
    // one becomes the page to go back to.
    void ReturnToPreviousPage(CQuovexDoc* pDoc);

    // ---- Receive dispatch -------------------------------------------------------------------
    // The class-10 walk over a body in place; the service message handler.
    int ReceiveRealTime(BYTE* pBody, DWORD dwLength);
    int HandleServiceMessage(BYTE byType, const BYTE* pData, DWORD dwLength);
    // Whether a pushed record of the goods reaches anything but the decoder now:
    // an open history (its merge), the ticker showing the goods, or a pane of
    // the page that takes quote records.
    BOOL WantsQuoteRecordsOf(WORD wGoodsId, CPage& page);
    BOOL IsServerExited() const { return m_bServerExited; }

    // ---- Connection upkeep and close --------------------------------------------------------
    void LoginAgain();
    BOOL IsClosing() const { return m_bClosing; }

    // ---- The marquee (for its users and tests) ----------------------------------------------
    CWnd* GetMarqueeWnd() const { return m_pMarqueeWnd; }
    int GetNoticeCount() const { return (int)m_aNotices.GetSize(); }
    int GetMarqueePosition() const { return m_nMarqueePos; }
    int GetMarqueeWidth() const;
    int IsPageLoop() const { return m_bPageLoop; }
    UINT GetRefreshTimer() const { return m_nRefreshTimer; }

    // ---- CPaneFrameService -------------------------------------------------------------------
    BOOL GetStatusBarFlag() override;
    void SetStatusBarFlag(BOOL bShown) override;
    HMENU GetDynamicQuoteMenu() override;
    HMENU GetNewsSourceMenu(CString& strText) override;
    HMENU GetNewsQueryMenu(CString& strText) override;
    HMENU GetOutsideInfoMenu() override;
    void ShowGoodsGroup(BYTE byGroupId) override;
    void ShowGoodsGroupByName(int nMode, LPCTSTR lpszGroupName) override;
    void SetStockBarQuote(int nType, const void* pRecord, int nRedraw, int nSlot) override;
    int GetPageDialogMode() override;
    BOOL SelectGoodsGroup(CString& strGroupName) override;
    void SetQuotePaneParam(const QuotePaneParam& param) override { SetQuotePaneParam(&param); }
    CWnd* GetActivePaneWindow() override;
    BOOL GetPageNames(CStringArray& arNames) override;
    BOOL GetLinkWnd() override;
    BOOL IsFrameClosing() override { return m_bClosing; }
    BOOL GetNewsMenuEntry(int nIndex, CString& strCaption, CString& strExpression) override;
    void SetStatusBarText(LPCTSTR lpszText) override;
    void SetLinkWnd(BOOL bLink) override;

    // ---- CSplitShellService ------------------------------------------------------------------
    BOOL IsPageMode() override;
    BOOL IsPaneView(CWnd* pWnd) override;

    // ---- IStockBarHost -----------------------------------------------------------------------
    BOOL HasMainWindow() override;
    CZorvanicMgr* GetToolbarManager() override { return m_pToolBarMgr; }

    // Program-wide values of the profile section "Stock and Future Lotsize".
    static int s_nStockDay, s_nStockMinute, s_nStockTick, s_nFutureDay, s_nFutureMinute, s_nFutureTick;

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual void ActivateFrame(int nCmdShow = -1) override;
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

protected:
    // Members in the frame's order.
    int m_bPageLoop;
    CFrameTracker m_Tracker;
    CZorvanicMgr* m_pToolBarMgr;
    char m_szSelfStudyName[104];
    HICON m_hIcon;
    CWnd* m_pMarqueeWnd;
    CBitmap* m_pMarqueeBitmap;
    CStringArray m_aNotices;
    CString m_strTitle;
    int m_bShowServer;
    VERSION_INFO m_ServerVersion;
    CTabBar* m_pTabBar;
    int m_bClosing;
    int m_nShownTab; // the tab of the page shown, -1 for none: a tab whose page fails to open gives way to it
    // The empty pane of a layout made anew for a command (ResetToOrdinaryPage):
    // the pane the command then puts there is no change of the user's page.
    CPane* m_pFreshLayoutPane;
    int m_bServerExited;
    QuotePaneParam m_QuotePaneParam;
    CImageList m_ImageList;
    CRecentFileList* m_pRecentFiles;
    CPage m_Page;
    UINT m_nRefreshTimer;
    int m_nLastViewType;
    BYTE m_byLastPaneArea;
    int m_bViewMenuSwitched;
    int m_nPageOrientation;
    int m_bSnapshotSaved;
    CMenu* m_pQuoteMenu;
    int m_nQuoteCmdBase;
    WORD m_nQuoteMenuGroups;
    int m_bQuoteGroupFromMenu;
    CString m_aNewsCmdText[256];
    CString m_aNewsCmdQuery[256];
    int m_nNextNewsCmd;
    int m_nNewsCmdCount;
    CMenu* m_pNewsMenu[3];
    CString m_strNewsMenuTitle1, m_strNewsMenuTitle2;
    int m_bPaneZoomed;
    CString m_strScrollText;
    CRect m_rcNormal;
    int m_bStockBar;
    int m_bLoginAVI;
    int m_bStatusBar;
    CStockBar m_StockBar;
    // 1 from the end of a floating window's drag to the next cursor message.
    int m_bTrackingFloat = 0;

    // The marquee's state.
    BOOL m_bNoticeDue;
    int m_nMarqueePos;
    CSize m_sizeMarqueeBitmap;
    // The frame's previous services, given back when it goes.
    CPaneFrameService* m_pOldFrameService;
    CCodeInputService* m_pOldCodeInputService;
    CSplitShellService* m_pOldSplitService;
    IStockBarHost* m_pOldStockBarHost;

    void MarqueeTick();
    void DeleteMarquee();
    // The steps every command that replaces the active pane shares.
    void SaveSnapshotStep();
    void OrdinaryPageStep();
    // Puts the new pane in the active one's place (its window made there);
    // FALSE, the pane deleted, when it cannot be placed.
    BOOL ReplaceActivePane(CPane* pNewPane);
    void OpenPeriodChart(int nPeriod);
    void OpenNewsPane(UINT nID);
    void ShowServerMessage(LPCTSTR lpszText, BYTE byType);

public:
    // The frame's small image list, lent to the list views of the analysis
    // tools' dialogs (they never free it).
    CImageList* GetSmallImageList() { return &m_ImageList; }

public:
    // ---- Message handlers -------------------------------------------------------------------
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnToolbarDropDown(NMHDR* pNotifyStruct, LRESULT* pResult);
    afx_msg LRESULT OnFrameNotice(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFrameAfterLogin(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFrameIndexQuotes(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTabBarOpenPage(WPARAM wParam, LPARAM lParam);
    // Page and pane commands.
    afx_msg void OnChartCommand(UINT nID);
    afx_msg void OnPeriodCommand(UINT nID);
    afx_msg void OnSelectGroupsPane();
    afx_msg void OnEmptyPane();
    afx_msg void OnMarketStatPane(UINT nID);
    afx_msg void OnNewsItemCommand(UINT nID);
    afx_msg void OnNewsPaneCommand(UINT nID);
    afx_msg void OnActivePaneCommand(UINT nID);
    afx_msg void OnNextPane();
    afx_msg void OnPreviousPane();
    afx_msg void OnZoomPane();
    afx_msg void OnToggleLinkWnd();
    afx_msg void OnSwitchMainChart();
    afx_msg void OnMultiChartGroup();
    afx_msg void OnQuoteMenuItem(UINT nID);
    afx_msg void OnUserGoodsGroup(UINT nID);
    afx_msg void OnLastQuotePane();
    afx_msg void OnGroupEditCommand(UINT nID);
    afx_msg LRESULT OnResizeNewsPanes(WPARAM wParam, LPARAM lParam);
    // Receive dispatch.
    afx_msg LRESULT OnRecvData(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRecvSocket(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNewsHeadline(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFrameNoop(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFrameServerMessage(WPARAM wParam, LPARAM lParam);
    // Connection upkeep and close.
    afx_msg LRESULT OnFrameNetBreak(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFrameHeartbeat(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFrameReconnect(WPARAM wParam, LPARAM lParam);
    afx_msg void OnConnect();
    afx_msg void OnClose();
    afx_msg void OnCloseCommand();
    // Tool, link and setting commands (FrameToolCommands.cpp).
    afx_msg void OnRecentFile(UINT nID);
    afx_msg void OnUpdateRecentFile(CCmdUI* pCmdUI);
    afx_msg void OnPageBack();
    afx_msg void OnUpdatePageBack(CCmdUI* pCmdUI);
    afx_msg void OnPageForward();
    afx_msg void OnUpdatePageForward(CCmdUI* pCmdUI);
    afx_msg void OnTradingProgram();
    afx_msg void OnTradingSetting();
    afx_msg void OnSelfStudy();
    afx_msg void OnServerNotice();
    afx_msg void OnHistoryDownload();
    afx_msg void OnChartKeyCommand(UINT nID);
    afx_msg void OnShowToolbars();
    afx_msg void OnTransferMode();
    afx_msg void OnPromptColors();
    afx_msg void OnClientServer();
    afx_msg void OnWebLink(UINT nID);
    afx_msg void OnProxy();
    afx_msg void OnRemovePane();
    afx_msg void OnSplitPane(UINT nID);
    afx_msg void OnLanguage(UINT nID);
    afx_msg void OnRefreshPanes();
    afx_msg void OnTabColors();
    afx_msg void OnNoteLogin();
    afx_msg void OnKLineMenu();
    afx_msg void OnIndexCodes();
    afx_msg LRESULT OnFrameTransferColors(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFrameRebuildStockBar(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnUserAdministration();
    afx_msg void OnUpdateUserAdministration(CCmdUI* pCmdUI);
    afx_msg void OnOwnRights();
    afx_msg void OnChangePassword();
    // Tool, setting and help commands (FrameHelpCommands.cpp).
    afx_msg void OnAlarmSet();
    afx_msg void OnStockSelect();
    afx_msg void OnFormulaManager();
    afx_msg void OnSysTest();
    afx_msg void OnBiasSelect(UINT nID);
    afx_msg void OnColorStyle(UINT nID);
    afx_msg void OnGraphDisplay();
    afx_msg void OnLoginVideo();
    afx_msg void OnLocalBuffer();
    afx_msg void OnClearLocalData();
    afx_msg void OnHelpFile(UINT nID);
    afx_msg void OnHelpWinHelp();
    afx_msg void OnHelpUsing();
    afx_msg LRESULT OnFrameGoodsInfo(WPARAM wParam, LPARAM lParam);
    afx_msg void OnNoEffect();
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnBoardMenuEntry(UINT nId);
    afx_msg void OnNewBoard();
    afx_msg void OnFullScreen();
    afx_msg void OnStockBar();
    afx_msg void OnStatusBar();
    afx_msg void OnSelectGoodsGroupCommand();
    afx_msg void OnCodeInputOK();
    afx_msg void OnCodeInfo();
    DECLARE_MESSAGE_MAP()
};

// The main frame while it exists (set by the frame's creation, cleared when it goes).
extern CCoordinator* GpMainFrame;
