/*
 * Implements the main frame window: it builds the bars and menus, holds the page window with its
 * panes, opens and saves page files, scrolls notices and feeds the index ticker. The constructor
 * reads settings, OnCreate registers the frame as a service for the panes and creates the bars,
 * and OnDestroy writes settings back and restores the former services. Tab changes travel as a
 * message to one handler, which asks about changes, switches the document's path and loads the
 * page. The tracker at the end decides whether a floating pane's outline docks.
 */
#include "Coordinator.h"
#include "StatusBar.h"
#include "AlarmWnd.h"
#include "Ambrosel.h"
#include "AppMode.h"
#include "ClientLimit.h"
#include "Clock.h"
#include "Dc.h"
#include "Document.h"
#include "FileFind.h"
#include "DocPageIds.h"
#include "FramePaneCommands.h"
#include "FrameSeams.h"
#include "FrameToolServices.h"
#include "GdiObject.h"
#include "GlobalObjects.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "DataManagers.h"
#include "GraphDataMgr.h"
#include "LangIds.h"
#include "Menu.h"
#include "NeighbourServices.h"
#include "Pane.h"
#include "PaneOperations.h"
#include "Portvale.h"
#include "QuovexDoc.h"
#include "RecentFileList.h"
#include "ShellSettings.h"
#include "TabBar.h"
#include "FrameIds.h"
#include "ToolsIds.h"
#include "TimerManager.h"
#include "UserDir.h"
#include "WinApp.h"
#include "ZorvanicMgr.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

CCoordinator* GpMainFrame = NULL;

// Defaults for the history lot sizes. OnCreate replaces them from the application's profile and
// OnDestroy writes them back, so a change made while the program runs is kept.
int CCoordinator::s_nStockDay = 600;
int CCoordinator::s_nStockMinute = 480;
int CCoordinator::s_nStockTick = 1000;
int CCoordinator::s_nFutureDay = 600;
int CCoordinator::s_nFutureMinute = 2400;
int CCoordinator::s_nFutureTick = 2000;
int CFrameTracker::s_nDockAdjustments = 0;

namespace
{
const char* const DEFAULT_SCROLL_TEXT = "Pelmar财讯竭诚为您服务";
const char* const LOTSIZE_SECTION = "Stock and Future Lotsize";
// The images are added in this order, so the order decides the index of each icon in m_ImageList.
const UINT FRAME_ICONS[] = {249, 258, 253, 255, 143, 147};
const UINT ID_TABBAR = 352;
const UINT ID_TABBAR_FOLVIX = 353;
const DWORD TABBAR_STYLE = 0x50402832;
const DWORD PAGE_WINDOW_STYLE = 0x50000001;
const UINT ID_TOOLBAR_MAIN = 59392;
const int MARQUEE_STRIP_HEIGHT = 16;
} // namespace

// clang-format off
IMPLEMENT_DYNCREATE(CCoordinator, CFrameWnd)

BEGIN_MESSAGE_MAP(CCoordinator, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_WM_ERASEBKGND()
    ON_WM_KEYDOWN()
    ON_WM_CLOSE()
    ON_NOTIFY(TBN_DROPDOWN, ID_TOOLBAR_MAIN, OnToolbarDropDown)
    ON_COMMAND(ID_FRAME_CONNECT, OnConnect)
    ON_COMMAND(ID_FRAME_CLOSE, OnCloseCommand)
    ON_COMMAND(ID_MENU_SELECT_GROUP, OnSelectGoodsGroupCommand)
    ON_MESSAGE(WM_FRAME_NOTICE, OnFrameNotice)
    ON_MESSAGE(WM_FRAME_AFTERLOGIN, OnFrameAfterLogin)
    ON_MESSAGE(WM_FRAME_INDEXQUOTES, OnFrameIndexQuotes)
    ON_MESSAGE(WM_TABBAR_OPENPAGE, OnTabBarOpenPage)
    ON_COMMAND_RANGE(ID_CHART_KLINE, ID_CHART_LAST_BASIC, OnChartCommand)
    ON_COMMAND_RANGE(ID_CHART_NEWPRICE_LINE, ID_CHART_TIMESHARE, OnChartCommand)
    ON_COMMAND_RANGE(ID_CHART_TIMESHARE_TABLE, ID_CHART_TIMESHARE_TABLE, OnChartCommand)
    ON_COMMAND_RANGE(ID_CHART_BIDASK_TABLE, ID_CHART_BIDASK_TABLE, OnChartCommand)
    ON_COMMAND_RANGE(ID_CHART_KLINE2, ID_CHART_KLINE2, OnChartCommand)
    ON_COMMAND_RANGE(ID_PERIOD_DAY, ID_PERIOD_DAYS, OnPeriodCommand)
    ON_COMMAND(ID_PANE_SELECT_GROUPS, OnSelectGroupsPane)
    ON_COMMAND(ID_PANE_SELECT_GROUPS2, OnSelectGroupsPane)
    ON_COMMAND(ID_PANE_EMPTY, OnEmptyPane)
    ON_COMMAND_RANGE(ID_PANE_MARKETSTAT_FIRST, ID_PANE_MARKETSTAT_LAST, OnMarketStatPane)
    ON_COMMAND_RANGE(ID_NEWS_ITEM_FIRST, ID_NEWS_ITEM_LAST, OnNewsItemCommand)
    ON_COMMAND_RANGE(ID_NEWS_ITEM_FIRST2, ID_NEWS_ITEM_FIRST2, OnNewsItemCommand)
    ON_COMMAND_RANGE(ID_NEWS_CUSTOM_FIRST, ID_NEWS_CUSTOM_LAST, OnNewsPaneCommand)
    ON_COMMAND_RANGE(ID_NEWS_PANE_21133, ID_NEWS_PANE_21133, OnNewsPaneCommand)
    ON_COMMAND_RANGE(ID_NEWS_PANE_33499, ID_NEWS_PANE_33499, OnNewsPaneCommand)
    ON_COMMAND_RANGE(ID_ACTIVE_PANE_33797, ID_ACTIVE_PANE_33797, OnActivePaneCommand)
    ON_COMMAND_RANGE(ID_ACTIVE_PANE_21135, ID_ACTIVE_PANE_21136, OnActivePaneCommand)
    ON_COMMAND(ID_PANE_NEXT, OnNextPane)
    ON_COMMAND(ID_PANE_PREVIOUS, OnPreviousPane)
    ON_COMMAND(ID_PANE_ZOOM, OnZoomPane)
    ON_COMMAND(ID_PANE_LINK, OnToggleLinkWnd)
    ON_COMMAND(ID_MULTICHART_SWITCH, OnSwitchMainChart)
    ON_COMMAND(ID_MULTICHART_GROUP, OnMultiChartGroup)
    ON_COMMAND_RANGE(ID_QUOTE_MENU_FIRST, ID_QUOTE_MENU_LAST, OnQuoteMenuItem)
    ON_COMMAND_RANGE(ID_USER_GOODS_GROUP1, ID_USER_GOODS_GROUP3, OnUserGoodsGroup)
    ON_COMMAND(ID_LAST_QUOTE_PANE, OnLastQuotePane)
    ON_COMMAND_RANGE(ID_GROUP_EDIT_FIRST, ID_GROUP_EDIT_LAST, OnGroupEditCommand)
    ON_MESSAGE(WM_FRAME_RESIZENEWSPANES, OnResizeNewsPanes)
    ON_MESSAGE(WM_RECV_DATA, OnRecvData)
    ON_MESSAGE(WM_RECV_SOCKET, OnRecvSocket)
    ON_MESSAGE(WM_NEWS_HEADLINE, OnNewsHeadline)
    ON_MESSAGE(WM_FRAME_NOOP, OnFrameNoop)
    ON_MESSAGE(WM_FRAME_SERVERMESSAGE, OnFrameServerMessage)
    ON_MESSAGE(WM_FRAME_NETBREAK, OnFrameNetBreak)
    ON_MESSAGE(WM_FRAME_HEARTBEAT, OnFrameHeartbeat)
    ON_MESSAGE(WM_FRAME_RECONNECT, OnFrameReconnect)
    // Tool, link and setting commands.
    ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnRecentFile)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFile)
    ON_COMMAND(ID_FRAME_PAGE_BACK, OnPageBack)
    ON_UPDATE_COMMAND_UI(ID_FRAME_PAGE_BACK, OnUpdatePageBack)
    ON_COMMAND(ID_FRAME_PAGE_FORWARD, OnPageForward)
    ON_UPDATE_COMMAND_UI(ID_FRAME_PAGE_FORWARD, OnUpdatePageForward)
    ON_COMMAND(ID_FRAME_TRADING_PROGRAM, OnTradingProgram)
    ON_COMMAND(ID_FRAME_TRADING_SETTING, OnTradingSetting)
    ON_COMMAND(ID_FRAME_SELF_STUDY, OnSelfStudy)
    ON_COMMAND(ID_FRAME_SERVER_NOTICE, OnServerNotice)
    ON_COMMAND(ID_FRAME_HISTORY_DOWNLOAD, OnHistoryDownload)
    ON_COMMAND_RANGE(ID_CHART_MAIN_INDICATOR, ID_CHART_KEY_DOWN, OnChartKeyCommand)
    ON_COMMAND(ID_FRAME_SHOW_TOOLBARS, OnShowToolbars)
    ON_COMMAND(ID_FRAME_TRANSFER_MODE, OnTransferMode)
    ON_COMMAND(ID_FRAME_PROMPT_COLORS, OnPromptColors)
    ON_COMMAND(ID_FRAME_CLIENT_SERVER, OnClientServer)
    ON_COMMAND_RANGE(ID_FRAME_WEB_LINK1, ID_FRAME_LINK11, OnWebLink)
    ON_COMMAND(ID_FRAME_PROXY, OnProxy)
    ON_COMMAND(ID_FRAME_REMOVE_PANE, OnRemovePane)
    ON_COMMAND_RANGE(ID_FRAME_SPLIT_BESIDE, ID_FRAME_SPLIT_BELOW, OnSplitPane)
    ON_COMMAND_RANGE(ID_FRAME_LANGUAGE_CHS, ID_FRAME_LANGUAGE_ENU, OnLanguage)
    ON_COMMAND(ID_FRAME_REFRESH_PANES, OnRefreshPanes)
    ON_COMMAND(ID_FRAME_TAB_COLORS, OnTabColors)
    ON_COMMAND(ID_FRAME_NOTICE_LOGIN, OnNoteLogin)
    ON_COMMAND(ID_FRAME_KLINE_MENU, OnKLineMenu)
    ON_COMMAND(ID_FRAME_INDEX_CODES, OnIndexCodes)
    ON_MESSAGE(WM_FRAME_TRANSFERCOLORS, OnFrameTransferColors)
    ON_MESSAGE(WM_FRAME_REBUILDSTOCKBAR, OnFrameRebuildStockBar)
    ON_WM_LBUTTONDOWN()
    ON_WM_SETCURSOR()
    ON_COMMAND(ID_FRAME_USER_ADMIN, OnUserAdministration)
    ON_UPDATE_COMMAND_UI(ID_FRAME_USER_ADMIN, OnUpdateUserAdministration)
    ON_COMMAND(ID_FRAME_OWN_RIGHTS, OnOwnRights)
    ON_COMMAND(ID_FRAME_CHANGE_PASSWORD, OnChangePassword)
    // Tool, setting and help commands.
    ON_COMMAND(ID_FRAME_ALARM_SET, OnAlarmSet)
    ON_COMMAND(ID_FRAME_STOCK_SELECT, OnStockSelect)
    ON_COMMAND(ID_FRAME_FORMULA_MANAGER, OnFormulaManager)
    ON_COMMAND(ID_FRAME_SYSTEM_TEST, OnSysTest)
    ON_COMMAND_RANGE(ID_FRAME_BIAS_SELECT1, ID_FRAME_BIAS_SELECT2, OnBiasSelect)
    ON_COMMAND_RANGE(ID_FRAME_COLOR_STYLE2, ID_FRAME_COLOR_STYLE4, OnColorStyle)
    ON_COMMAND_RANGE(ID_FRAME_COLOR_STYLE5, ID_FRAME_COLOR_STYLE5, OnColorStyle)
    ON_COMMAND(ID_FRAME_GRAPH_DISPLAY, OnGraphDisplay)
    ON_COMMAND(ID_FRAME_LOGIN_VIDEO, OnLoginVideo)
    ON_COMMAND(ID_FRAME_LOCAL_BUFFER, OnLocalBuffer)
    ON_COMMAND(ID_FRAME_CLEAR_LOCAL_DATA, OnClearLocalData)
    ON_COMMAND_RANGE(ID_FRAME_HELP_CONTEXT2, ID_FRAME_HELP_CONTEXT2, OnHelpFile)
    ON_COMMAND_RANGE(ID_FRAME_HELP_TOPICS, ID_FRAME_HELP_TOPICS, OnHelpFile)
    ON_COMMAND_RANGE(ID_FRAME_HELP_CONTEXT3, ID_FRAME_HELP_CONTEXT1, OnHelpFile)
    ON_COMMAND_RANGE(ID_FRAME_HELP_INDEX, ID_FRAME_HELP_INDEX, OnHelpFile)
    ON_COMMAND_RANGE(ID_FRAME_HELP_FINDER, ID_FRAME_HELP_FINDER, OnHelpFile)
    ON_COMMAND(ID_FRAME_HELP_WINHELP, OnHelpWinHelp)
    ON_COMMAND(ID_FRAME_HELP_USING, OnHelpUsing)
    ON_MESSAGE(WM_FRAME_GOODSINFO, OnFrameGoodsInfo)
    ON_COMMAND(ID_FRAME_NOOP1, OnNoEffect)
    ON_COMMAND(ID_FRAME_NOOP2, OnNoEffect)
    ON_COMMAND(ID_EDIT_COPY, OnNoEffect)
    ON_COMMAND(ID_EDIT_PASTE, OnNoEffect)
    ON_WM_INITMENUPOPUP()
    ON_COMMAND_RANGE(ID_MENU_BOARD_FIRST, ID_MENU_BOARD_LAST, OnBoardMenuEntry)
    ON_COMMAND(ID_MENU_NEW_BOARD, OnNewBoard)
    ON_COMMAND(ID_FRAME_FULL_SCREEN, OnFullScreen)
    ON_COMMAND(ID_FRAME_STOCK_BAR, OnStockBar)
    ON_COMMAND(ID_VIEW_STATUS_BAR, OnStatusBar)
    ON_COMMAND(IDOK, OnCodeInputOK)
    ON_COMMAND(ID_MENU_CODE_INFO, OnCodeInfo)
END_MESSAGE_MAP()
// clang-format on

// ---- Construction ---------------------------------------------------------------------------

CCoordinator::CCoordinator()
    : m_bPageLoop(0), m_pToolBarMgr(NULL), m_hIcon(NULL), m_pMarqueeWnd(NULL), m_pMarqueeBitmap(NULL), m_bShowServer(1),
      m_pTabBar(NULL), m_bClosing(0), m_nShownTab(-1), m_pFreshLayoutPane(NULL), m_bServerExited(0), m_pRecentFiles(NULL), m_nRefreshTimer(0), m_nLastViewType(0),
      m_byLastPaneArea(1), m_bViewMenuSwitched(1), m_nPageOrientation(1), m_bSnapshotSaved(0), m_pQuoteMenu(NULL),
      m_nQuoteCmdBase(39500), m_nQuoteMenuGroups(0), m_bQuoteGroupFromMenu(0), m_nNextNewsCmd(19999),
      m_nNewsCmdCount(0), m_bPaneZoomed(0), m_rcNormal(0, 0, 0, 0), m_bStockBar(1), m_bLoginAVI(1), m_bStatusBar(1),
      m_bNoticeDue(TRUE), m_nMarqueePos(0), m_sizeMarqueeBitmap(0, 0), m_pOldFrameService(NULL),
      m_pOldCodeInputService(NULL),
      m_pOldSplitService(NULL), m_pOldStockBarHost(NULL)
{
    memset(m_szSelfStudyName, 0, sizeof(m_szSelfStudyName));
    for (int i = 0; i < 3; i++)
        m_pNewsMenu[i] = NULL;

    // 1. The page loop switch.
    m_bPageLoop = Gf_ReadUserIntBack("GraphPane", "Loop", 0);
    // 2. The user administration's counters.
    if (GpClientLimit == NULL)
        GpClientLimit = new CClientLimit;
    // 4. The history cache's local-buffer switch and the status bar flag.
    g_bLocalBuffData = atoi(Gf_ReadUserString("login", "LocalBuffData", "0")) != 0;
    m_bStatusBar = atoi(Gf_ReadUserString("InterfaceBool", "StatusBar", "1"));
    // 5. The recent pages.
    m_pRecentFiles = new CRecentFileList(0, "Recent Used Files", "file%d", 4, 30);
    // Read here and written back in the destructor, which is how the pages opened in between
    // survive the session.
    m_pRecentFiles->ReadList();
    // 6. The self-study item's caption.
    CString strStudy = Gf_ReadUserString("SelfDefInfo", "SelfDefStudyName", "Raz15Info", 64);
    // A login whose reply named no study writes an empty name: the item keeps
    // the default caption rather than showing as a blank line.
    strStudy.Trim();
    if (strStudy.IsEmpty())
        strStudy = "Raz15Info";
    // The size counts the terminator, so up to 64 characters are kept, the same length that was
    // asked of the settings.
    lstrcpynA(m_szSelfStudyName, strStudy, 65);
    // 7. The scrolling line.
    m_strScrollText = DEFAULT_SCROLL_TEXT;
    // Without a user directory, or without a usable file, the default text set above stays in
    // place.
    if (g_szUserDir[0] != '\0')
    {
        CString strText;
        HANDLE hFile = ::CreateFileA(Gf_GetUserFilePath("data\\scroll.txt"), GENERIC_READ, FILE_SHARE_READ, NULL,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (hFile != INVALID_HANDLE_VALUE)
        {
            DWORD dwSize = ::GetFileSize(hFile, NULL);
            // Empty files and files of 1 MB or more are ignored. The extra byte in the buffer
            // takes the terminator, which is placed after the bytes actually read.
            if (dwSize != INVALID_FILE_SIZE && dwSize > 0 && dwSize < 1024 * 1024)
            {
                char* pBuffer = new char[dwSize + 1];
                DWORD dwRead = 0;
                if (::ReadFile(hFile, pBuffer, dwSize, &dwRead, NULL))
                {
                    pBuffer[dwRead] = '\0';
                    strText = pBuffer;
                }
                delete[] pBuffer;
            }
            ::CloseHandle(hFile);
        }
        // The ticker shows a single line, so line ends become spaces. A file of nothing but blanks
        // is empty after trimming and leaves the default text.
        strText = JoinLines(strText);
        strText.TrimLeft();
        strText.TrimRight();
        if (!strText.IsEmpty())
            m_strScrollText = strText;
    }
    // 8. The tracker.
    m_Tracker.m_rect.SetRect(0, 0, 100, 100);
    m_Tracker.m_nStyle = CRectTracker::dottedLine | CRectTracker::hatchedBorder | CRectTracker::resizeInside;
}

CCoordinator::~CCoordinator()
{
    if (g_NeighbourServices.pfnDeleteCompanyDialogs != NULL)
        g_NeighbourServices.pfnDeleteCompanyDialogs();
    Gf_ForgetFrameToolWindows();
    delete m_pTabBar;
    m_pTabBar = NULL;
    delete GpClientLimit;
    GpClientLimit = NULL;
    // A popup placed in the menu bar went with the bar's window.
    if (m_pQuoteMenu != NULL && m_pQuoteMenu->GetSafeHmenu() != NULL && !::IsMenu(m_pQuoteMenu->GetSafeHmenu()))
        m_pQuoteMenu->Detach();
    // After a Detach the object holds no handle, so its destructor does not destroy a popup that
    // is already gone; a popup still alive is destroyed here with the object.
    delete m_pQuoteMenu;
    m_pQuoteMenu = NULL;
    for (int i = 0; i < 3; i++)
    {
        delete m_pNewsMenu[i];
        m_pNewsMenu[i] = NULL;
    }
    if (m_pRecentFiles != NULL)
    {
        m_pRecentFiles->WriteList();
        delete m_pRecentFiles;
        m_pRecentFiles = NULL;
    }
    delete m_pToolBarMgr;
    m_pToolBarMgr = NULL;
    delete m_pMarqueeBitmap;
    m_pMarqueeBitmap = NULL;
    if (GpMainFrame == this)
        GpMainFrame = NULL;
}

BOOL CCoordinator::PreCreateWindow(CREATESTRUCT& cs)
{
    // With a class name of its own the framework registers nothing, so this window class has to be
    // registered before the frame is created.
    cs.lpszClass = "QuovexClassName";
    return CFrameWnd::PreCreateWindow(cs);
}

// ---- Window creation ------------------------------------------------------------------------

int CCoordinator::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // The frame's services while its window lives.
    m_pOldFrameService = GpPaneFrameService;
    // The services are set before CFrameWnd::OnCreate, because that call creates the page window
    // and its panes may ask for them. The former values are remembered for OnDestroy.
    GpPaneFrameService = this;
    m_pOldCodeInputService = GpCodeInputService;
    if (Gf_CodeInputServiceSource != NULL)
        GpCodeInputService = Gf_CodeInputServiceSource();
    m_pOldSplitService = GpSplitShellService;
    GpSplitShellService = this;
    m_pOldStockBarHost = Gf_SetStockBarHost(this);
    Gf_InstallFrameSeams(this);

    // 1. Asynchronous chart history.
    CString strGraph = Gf_ReadUserString("TransferModel", "Graph", "SYNC");
    // Just the word ASYNC, in upper or lower case, turns asynchronous loading on; another text
    // means synchronous.
    g_bHisDataAsync = (strGraph.CompareNoCase("ASYNC") == 0) ? TRUE : FALSE;
    // 2. The caption icon.
    CString strIconPath = Gf_ReadUserStringBack("TitleBar", "IconPath", "");
    if (!strIconPath.IsEmpty())
    {
        HICON hIcon = ::ExtractIconA(AfxGetInstanceHandle(), strIconPath, 0);
        // ExtractIcon returns NULL when the file has no icon and 1 when it is not a program,
        // library or icon file; neither is a handle. A real icon belongs to the frame, and
        // OnDestroy frees it.
        if (hIcon != NULL && hIcon != (HICON)1)
        {
            m_hIcon = hIcon;
            SetIcon(m_hIcon, FALSE);
        }
    }
    // 3. The caption's first part and the server switch.
    m_strTitle = Gf_ReadUserStringBack("TitleBar", "Text", AfxGetAppName(), 300);
    m_bShowServer = Gf_ReadUserIntBack("TitleBar", "ShowServer", 1);
    // 4. Old news content.
    CleanNewsContent();
    // 5. The image list.
    if (m_ImageList.GetSafeHandle() == NULL && m_ImageList.Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4))
    {
        for (UINT nIcon : FRAME_ICONS)
        {
            HICON hIcon = (HICON)::LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(nIcon), IMAGE_ICON, 16, 16, 0);
            if (hIcon != NULL)
            {
                // The image list stores its own copy of the picture, so the loaded icon can be
                // destroyed right away.
                m_ImageList.Add(hIcon);
                ::DestroyIcon(hIcon);
            }
        }
    }
    // 6. The framework's part.
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;

    // 8. The bars of the toolbar manager.
    m_pToolBarMgr = new CZorvanicMgr(this);
    static const BYTE s_byNoRights[8] = {0};
    // The rights are handed over before the first bar is made. The substitute array is static, so
    // its address stays valid after OnCreate returns.
    m_pToolBarMgr->SetRight(GpPortvale != NULL ? GpPortvale->m_ExchangeRight : s_byNoRights);
    m_StockBar.LoadIndexGoods();
    // Returning -1 makes the window's creation fail. What was made up to that point hangs on
    // members, and the destructor deletes it.
    if (!m_pToolBarMgr->CreateAnalysisTb())
        return -1;
    m_pToolBarMgr->SetPath(g_szUserDir);
    m_pToolBarMgr->SetQuovexIniFileName(g_szUserIniFile);
    m_pToolBarMgr->SetScrollText(m_strScrollText);
    if (!m_pToolBarMgr->CreateStatusBar(g_nOsVersion, 82, 88, 90, 100))
        return -1;
    int nDisplayMode = m_StockBar.GetDisplayMode();
    // Mode 0 shows a list of goods of varying length, so the width is set from their number before
    // the bar is created. The other modes work with three index codes, as RefreshIndexQuotes
    // shows.
    if (nDisplayMode == 0)
        m_pToolBarMgr->DynamicCreateWidth(m_StockBar.GetGoodsCount());
    if (!m_pToolBarMgr->CreateStockBar(nDisplayMode))
        return -1;
    // The prompt style comes first because the next two calls pass the manager's prompt colours on
    // to the status bar and the stock bar.
    m_pToolBarMgr->LoadOrSavePromptStyle(TRUE, Gf_GetUserFilePath("Data\\SYSTEM\\Promptstyles.dat"));
    m_pToolBarMgr->SetStatusBarColor(m_pToolBarMgr->m_crPromptBack, m_pToolBarMgr->m_crPromptText,
                                     m_pToolBarMgr->m_crPromptLight);
    m_pToolBarMgr->SetStockBarColor(m_pToolBarMgr->m_crPromptBack, m_pToolBarMgr->m_crPromptText,
                                    m_pToolBarMgr->m_crPromptLight);
    if (!m_pToolBarMgr->CreateToolBar(1))
        return -1;

    // 9. The page tab bar.
    m_pTabBar = new CTabBar(this);
    if (!m_pTabBar->CreateEx(this, TBSTYLE_FLAT, TABBAR_STYLE, CRect(0, 0, 0, 0), ID_TABBAR) ||
        !m_pTabBar->LoadToolBar(ID_TABBAR))
        return -1;
    // The framework requires docking to be enabled on both the bar and the frame before
    // DockControlBar is called.
    m_pTabBar->EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(m_pTabBar);
    // Path and rights are set before the tabs are created, so they are in place by then. The
    // numbers beside the arrays are their lengths in bytes: 8, 8 and 1.
    if (!m_pTabBar->IsCreated())
    {
        m_pTabBar->SetPath(g_szUserDir, g_szUserIniFile);
        static const BYTE s_byNone[8] = {0};
        static const BYTE s_byNoFunction = 0;
        if (GpPortvale != NULL)
            m_pTabBar->SetRight(GpPortvale->m_ExchangeRight, 8, GpPortvale->m_NewsSourceRight, 8,
                                &GpPortvale->m_FunctionRight, 1, GpPortvale->m_nNewsRight);
        else
            m_pTabBar->SetRight(s_byNone, 8, s_byNone, 8, &s_byNoFunction, 1, 0);
        m_pTabBar->CreateFolvix(ID_TABBAR_FOLVIX);
    }
    // The bar is hidden rather than left out, so OpenPageTab can still find a page by its name
    // through it.
    if (!Gf_ReadUserInt("ToolBarDisp", "TabBar", 1))
        ShowControlBar(m_pTabBar, FALSE, FALSE);

    // 10. History lot sizes of the application's profile.
    CWinApp* pApp = AfxGetApp();
    if (pApp != NULL)
    {
        s_nStockDay = pApp->GetProfileInt(LOTSIZE_SECTION, "Stock_Day", 600);
        s_nStockMinute = pApp->GetProfileInt(LOTSIZE_SECTION, "Stock_Minute", 480);
        s_nStockTick = pApp->GetProfileInt(LOTSIZE_SECTION, "Stock_Tick", 1000);
        s_nFutureDay = pApp->GetProfileInt(LOTSIZE_SECTION, "Future_day", 600);
        s_nFutureMinute = pApp->GetProfileInt(LOTSIZE_SECTION, "Future_Minute", 2400);
        s_nFutureTick = pApp->GetProfileInt(LOTSIZE_SECTION, "Future_Tick", 2000);
    }

    // 11. The refresh timer and the frame's timer unit.
    m_nRefreshTimer = (UINT)SetTimer(FRAME_TIMER_REFRESH, 500, NULL);
    // The 500 ms timer above drives the timer manager through OnTimer. The frame's unit registered
    // here is removed in OnDestroy, so the manager keeps no pointer to a dead frame.
    if (GpTimerManager != NULL)
        GpTimerManager->RegisterUnit(this, FRAME_TIMER_UNIT, 2);

    // 12. Bars shown and the login video switch.
    m_bStockBar = Gf_ReadUserInt("InterfaceBool", "StockBar", 1);
    m_bLoginAVI = Gf_ReadSysInt("login", "LoginAVI", 1);

    // 13. The ticker's layout, the menus and the bars' settings.
    m_StockBar.Relayout();
    BuildQuoteMenu();
    BuildNewsMenus();
    if (g_NeighbourServices.pfnLoadNewsQueries != NULL)
        g_NeighbourServices.pfnLoadNewsQueries();
    UpdateCustomQueryMenu();
    m_pToolBarMgr->LoadToolBarSet();

    // 14. The page loop.
    if (m_bPageLoop == 1)
    {
        // Zero or a negative setting falls back to 30 seconds. SetTimer takes milliseconds, so 30
        // becomes 30000.
        int nSeconds = Gf_ReadUserIntBack("GraphPane", "TimeUnit", 30);
        SetTimer(FRAME_TIMER_PAGE_LOOP, (UINT)(nSeconds > 0 ? nSeconds : 30) * 1000, NULL);
    }
    // The status bar is created in either case and merely hidden here, so SetStatusBarFlag can
    // show it later.
    if (!m_bStatusBar)
        m_pToolBarMgr->ShowStatusBar(FALSE);
    return 0;
}

// The framework calls this from inside CFrameWnd::OnCreate, at a point where the toolbar manager
// and the tab bar do not exist yet.
BOOL CCoordinator::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    m_Page.CreatePageWindow(this, 1, PAGE_MAX_CHILDREN, PAGE_MAX_PANES, 1, 1, pContext, TRUE, PAGE_WINDOW_STYLE);
    return TRUE;
}

// A non-zero IsIcon opens the frame maximised, whatever the caller asked for. Otherwise the stored
// position is restored first and the caller's show command applies to it.
void CCoordinator::ActivateFrame(int nCmdShow)
{
    int nIsIcon = Gf_ReadUserIntBack("WindowPos", "IsIcon", 0);
    if (nIsIcon != 0)
        nCmdShow = SW_SHOWMAXIMIZED;
    else
        RestoreWindowPosition();
    CFrameWnd::ActivateFrame(nCmdShow);
}

// ---- Destruction ----------------------------------------------------------------------------

void CCoordinator::OnDestroy()
{
    ReleaseSharedMenus();
    CWinApp* pApp = AfxGetApp();
    if (pApp != NULL)
    {
        pApp->WriteProfileInt(LOTSIZE_SECTION, "Stock_Day", s_nStockDay);
        pApp->WriteProfileInt(LOTSIZE_SECTION, "Stock_Minute", s_nStockMinute);
        pApp->WriteProfileInt(LOTSIZE_SECTION, "Stock_Tick", s_nStockTick);
        pApp->WriteProfileInt(LOTSIZE_SECTION, "Future_day", s_nFutureDay);
        pApp->WriteProfileInt(LOTSIZE_SECTION, "Future_Minute", s_nFutureMinute);
        pApp->WriteProfileInt(LOTSIZE_SECTION, "Future_Tick", s_nFutureTick);
    }
    Gf_WriteUserInt("InterfaceBool", "StockBar", m_bStockBar);
    if (GpTimerManager != NULL)
        GpTimerManager->DeleteUnit(this);
    CFrameWnd::OnDestroy();
    // The window handle is still valid inside this handler, so the timer can be stopped after the
    // base call. The cleared number also keeps OnTimer from taking a late tick for the refresh
    // timer.
    if (m_nRefreshTimer != 0)
        KillTimer(m_nRefreshTimer);
    m_nRefreshTimer = 0;
    if (g_NeighbourServices.pfnSaveNewsQueries != NULL)
        g_NeighbourServices.pfnSaveNewsQueries();
    // There is no delete here: the alarm window deletes itself once its window is destroyed, and
    // its destructor clears GpAlarmWnd.
    if (GpAlarmWnd != NULL)
    {
        GpAlarmWnd->SetClosing(TRUE);
        if (GpAlarmWnd->GetSafeHwnd() != NULL)
            GpAlarmWnd->DestroyWindow();
    }
    DeleteMarquee();
    if (m_hIcon != NULL)
    {
        ::DestroyIcon(m_hIcon);
        m_hIcon = NULL;
    }
    // Each service is put back only while it is still the frame's own, so one that someone else
    // installed in the meantime is not overwritten.
    if (GpPaneFrameService == this)
        GpPaneFrameService = m_pOldFrameService;
    if (Gf_CodeInputServiceSource != NULL && GpCodeInputService == Gf_CodeInputServiceSource())
        GpCodeInputService = m_pOldCodeInputService;
    if (GpSplitShellService == this)
        GpSplitShellService = m_pOldSplitService;
    if (Gf_GetStockBarHost() == this)
        Gf_SetStockBarHost(m_pOldStockBarHost);
    Gf_RemoveFrameSeams(this);
}

// ---- Timers and the notice marquee ----------------------------------------------------------

void CCoordinator::OnTimer(UINT_PTR nIDEvent)
{
    if (m_nRefreshTimer != 0 && nIDEvent == m_nRefreshTimer)
    {
        if (GpTimerManager != NULL)
            GpTimerManager->AlternateTest();
    }
    else if (nIDEvent == FRAME_TIMER_MARQUEE)
        MarqueeTick();
    else if (nIDEvent == FRAME_TIMER_PAGE_LOOP)
    {
        // The switch is tested on every tick, so turning the loop off takes effect even while the
        // timer runs on. Each chart pane of the page moves on to its next goods in the same tick.
        if (m_bPageLoop == 1)
        {
            for (int i = 0; i < m_Page.GetSplitterCount(); i++)
                for (int j = 0; j < m_Page.GetPaneCount(i); j++)
                {
                    CPane* pPane = m_Page.GetPaneAt(i, j);
                    if (pPane != NULL && pPane->GetPaneType() == PANE_TYPE_CHART)
                    {
                        IChartPaneOperations* pChart = dynamic_cast<IChartPaneOperations*>(pPane);
                        if (pChart != NULL)
                            pChart->PlayNextGoods();
                    }
                }
        }
    }
    CFrameWnd::OnTimer(nIDEvent);
}

// Copies the text into the queue at once, so the sender's buffer need not outlive the message. If
// the strip is already running, the notice waits its turn. The result is 0 when the strip cannot
// be created, and the notice then stays queued for the next attempt.
LRESULT CCoordinator::OnFrameNotice(WPARAM, LPARAM lParam)
{
    m_aNotices.Add(lParam != 0 ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString());
    if (m_pMarqueeWnd != NULL)
        return 1;
    CRect rect;
    GetClientRect(&rect);
    // Without a visible status bar the strip takes the lowest 16 pixels: a client area of 800 by
    // 600 gives rows 584 to 600.
    rect.top = rect.bottom - MARQUEE_STRIP_HEIGHT;
    CStatusBar* pStatusBar = GetXStatusBar();
    if (pStatusBar != NULL && pStatusBar->GetSafeHwnd() != NULL && pStatusBar->IsWindowVisible())
    {
        CRect rcFirst, rcLast;
        int nPanes = pStatusBar->GetCount();
        if (nPanes > 0)
        {
            pStatusBar->GetItemRect(0, &rcFirst);
            pStatusBar->GetItemRect(nPanes - 1, &rcLast);
            // First and last pane together span the bar's whole pane area. Their rectangles are
            // relative to the status bar, so they are converted to the frame, which is the strip's
            // parent.
            rect.UnionRect(&rcFirst, &rcLast);
            pStatusBar->MapWindowPoints(this, &rect);
        }
    }
    CWnd* pWnd = new CWnd;
    if (!pWnd->Create(NULL, "", WS_CHILD | WS_VISIBLE, rect, this, ID_FRAME_MARQUEE_WND))
    {
        delete pWnd;
        return 0;
    }
    pWnd->BringWindowToTop();
    m_pMarqueeWnd = pWnd;
    // The strip starts empty; this flag makes the first tick prepare the bitmap of the oldest
    // notice.
    m_bNoticeDue = TRUE;
    m_nMarqueePos = 0;
    SetTimer(FRAME_TIMER_MARQUEE, 12, NULL);
    return 1;
}

int CCoordinator::GetMarqueeWidth() const
{
    return m_pMarqueeBitmap != NULL ? m_sizeMarqueeBitmap.cx : 0;
}

// Does one of three things per tick: prepares the bitmap of the first queued notice, drops a
// notice that has run through, or draws the strip one pixel further. If the strip's window is
// gone, the timer is stopped.
void CCoordinator::MarqueeTick()
{
    if (m_pMarqueeWnd == NULL || m_pMarqueeWnd->GetSafeHwnd() == NULL)
    {
        KillTimer(FRAME_TIMER_MARQUEE);
        return;
    }
    // A device context of this tick only: one kept from GetDC would be a temporary
    // wrapper that the idle clean-up frees between two ticks.
    CClientDC dcMarquee(m_pMarqueeWnd);
    CDC* pMarqueeDC = &dcMarquee;
    CRect rcClient;
    m_pMarqueeWnd->GetClientRect(&rcClient);
    if (m_bNoticeDue)
    {
        if (m_aNotices.GetSize() == 0)
        {
            DeleteMarquee();
            return;
        }
        // The object is reused when it exists, but its old bitmap has to be deleted before a new
        // one can be attached.
        if (m_pMarqueeBitmap == NULL)
            m_pMarqueeBitmap = new CBitmap;
        else
            m_pMarqueeBitmap->DeleteObject();
        const CString& strNotice = m_aNotices[0];
        CSize sizeText = pMarqueeDC->GetTextExtent(strNotice);
        // The bitmap is as wide as the longer of text and strip, plus one more strip width of
        // blank space. A text of 1000 in a strip of 800 gives 1800. The blank end lets the text
        // leave completely before the notice counts as done.
        int cx = std::max((int)sizeText.cx, (int)rcClient.right) + rcClient.right;
        int cy = std::max((int)sizeText.cy, (int)rcClient.bottom);
        // With a size of 0, CreateCompatibleBitmap would return a one-pixel monochrome bitmap, so
        // both sizes are kept at 1 or more.
        if (cx < 1)
            cx = 1;
        if (cy < 1)
            cy = 1;
        m_pMarqueeBitmap->CreateCompatibleBitmap(pMarqueeDC, cx, cy);
        m_sizeMarqueeBitmap = CSize(cx, cy);
        CDC dcMem;
        dcMem.CreateCompatibleDC(pMarqueeDC);
        CBitmap* pOld = dcMem.SelectObject(m_pMarqueeBitmap);
        dcMem.FillSolidRect(0, 0, cx, cy, ::GetSysColor(COLOR_BTNFACE));
        dcMem.SetBkMode(TRANSPARENT);
        dcMem.TextOut(0, 0, strNotice);
        // A bitmap can be selected into one device context at a time, and drawing later selects
        // this one again, so it is released here.
        dcMem.SelectObject(pOld);
        m_bNoticeDue = FALSE;
        m_nMarqueePos = 0;
        return;
    }
    // The position has reached the bitmap's width, so the notice has left the strip. It is removed
    // from the queue; the next tick prepares the following one, or the strip is taken down when
    // none is left.
    if (m_pMarqueeBitmap != NULL && m_nMarqueePos == m_sizeMarqueeBitmap.cx)
    {
        delete m_pMarqueeBitmap;
        m_pMarqueeBitmap = NULL;
        m_bNoticeDue = TRUE;
        if (m_aNotices.GetSize() > 0)
            m_aNotices.RemoveAt(0);
        if (m_aNotices.GetSize() == 0)
            DeleteMarquee();
        return;
    }
    if (m_pMarqueeBitmap == NULL)
        return;
    int nWidth = rcClient.Width();
    // d is the gap still free on the left. With a strip of 800 and position 100, d is 700: the
    // first 100 pixels are drawn at x 700. At position 1000, d is -200: drawing starts at x 0 from
    // column 200 over the full 800.
    int d = nWidth - m_nMarqueePos;
    int xSource = (d > 0) ? 0 : -d;
    int xDest = (d > 0) ? rcClient.left + d : rcClient.left;
    int cx = std::min(m_nMarqueePos, nWidth);
    CDC dcMem;
    dcMem.CreateCompatibleDC(pMarqueeDC);
    CBitmap* pOld = dcMem.SelectObject(m_pMarqueeBitmap);
    pMarqueeDC->BitBlt(xDest, rcClient.top, cx, rcClient.Height(), &dcMem, xSource, 0, SRCCOPY);
    dcMem.SelectObject(pOld);
    // The limit makes the position stop exactly at the width, which is what the equality test for
    // the end relies on.
    m_nMarqueePos = std::min(m_nMarqueePos + 1, (int)m_sizeMarqueeBitmap.cx);
}

// Works in any state, also when no strip was ever made, and OnDestroy uses it too. The queued
// notices are left alone; the flag goes back to TRUE so that the next strip starts by preparing
// its bitmap.
void CCoordinator::DeleteMarquee()
{
    if (GetSafeHwnd() != NULL)
        KillTimer(FRAME_TIMER_MARQUEE);
    if (m_pMarqueeWnd != NULL)
    {
        if (m_pMarqueeWnd->GetSafeHwnd() != NULL)
            m_pMarqueeWnd->DestroyWindow();
        delete m_pMarqueeWnd;
        m_pMarqueeWnd = NULL;
    }
    delete m_pMarqueeBitmap;
    m_pMarqueeBitmap = NULL;
    m_bNoticeDue = TRUE;
}

// ---- Small window messages ------------------------------------------------------------------

void CCoordinator::OnSize(UINT nType, int cx, int cy)
{
    CFrameWnd::OnSize(nType, cx, cy);
    // WM_SIZE also arrives during creation, when these members are still NULL. The message is
    // posted instead of sent, so the tab bar handles it after the frame has finished its own
    // layout.
    if (m_pTabBar != NULL && m_pTabBar->GetSafeHwnd() != NULL && m_pTabBar->IsCreated())
        m_pTabBar->PostMessage(WM_SIZE, nType, MAKELPARAM(cx, cy));
    if (m_pToolBarMgr != NULL)
        m_pToolBarMgr->ShowStockBar(m_bStockBar);
}

void CCoordinator::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    ApplyFullScreenLimits(lpMMI);
    CFrameWnd::OnGetMinMaxInfo(lpMMI);
}

// Paints the client area in the active chart's background colour, or in grey for other panes.
// Without an active pane it returns FALSE, which tells Windows that the background was not erased.
BOOL CCoordinator::OnEraseBkgnd(CDC* pDC)
{
    CPane* pPane = GetActivePane();
    if (pPane == NULL)
        return FALSE;
    COLORREF cr = RGB(0xC0, 0xC0, 0xC0);
    if (pPane->GetPaneType() == PANE_TYPE_CHART)
    {
        IChartPaneOperations* pChart = dynamic_cast<IChartPaneOperations*>(pPane);
        if (pChart != NULL)
            cr = pChart->GetBackgroundColor();
    }
    CRect rect;
    GetClientRect(&rect);
    pDC->FillSolidRect(&rect, cr);
    return TRUE;
}

void CCoordinator::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_F1)
    {
        RunQuickCode("01");
        return;
    }
    CFrameWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CCoordinator::OnToolbarDropDown(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
}

LRESULT CCoordinator::OnFrameAfterLogin(WPARAM, LPARAM)
{
    if (GpGoodsPriceManager != NULL)
        GpGoodsPriceManager->RequestAllPaneGoods();
    return 0;
}

LRESULT CCoordinator::OnFrameIndexQuotes(WPARAM, LPARAM)
{
    RefreshIndexQuotes();
    return 0;
}

// ---- Parts and services ---------------------------------------------------------------------

CStatusBar* CCoordinator::GetXStatusBar()
{
    return m_pToolBarMgr != NULL ? m_pToolBarMgr->GetXStatusBar() : NULL;
}

// Both texts are left untouched when the index is outside the entries in use, so callers must
// check the result before reading them.
BOOL CCoordinator::GetNewsMenuEntry(int nIndex, CString& strCaption, CString& strExpression)
{
    if (nIndex < 0 || nIndex >= m_nNewsCmdCount)
        return FALSE;
    strCaption = m_aNewsCmdText[nIndex];
    strExpression = m_aNewsCmdQuery[nIndex];
    return TRUE;
}

void CCoordinator::SetStatusBarText(LPCTSTR lpszText)
{
    CStatusBar* pBar = GetXStatusBar();
    if (pBar != NULL && pBar->GetSafeHwnd() != NULL)
        pBar->SetWindowText(lpszText);
}

void CCoordinator::ShowAnalysisBar(BOOL bShow)
{
    if (m_pToolBarMgr != NULL)
        m_pToolBarMgr->ShowAnalysisBar(bShow);
}

CQuovexDoc* CCoordinator::GetQuovexDoc()
{
    return dynamic_cast<CQuovexDoc*>(GetActiveDocument());
}

BOOL CCoordinator::HasMainWindow()
{
    return GetSafeHwnd() != NULL;
}

BOOL CCoordinator::GetStatusBarFlag()
{
    return m_bStatusBar;
}

// Stores the flag as 0 or 1 even while no bars exist; OnCreate reads it at its end. With the bars
// present it shows or hides the bar at once and keeps the menu's check mark in step.
void CCoordinator::SetStatusBarFlag(BOOL bShown)
{
    m_bStatusBar = bShown ? 1 : 0;
    if (m_pToolBarMgr != NULL)
        m_pToolBarMgr->ShowStatusBar(m_bStatusBar);
    CMenu* pMenu = GetMenu();
    if (pMenu != NULL)
        pMenu->CheckMenuItem(59393, MF_BYCOMMAND | (m_bStatusBar ? MF_CHECKED : MF_UNCHECKED));
}

void CCoordinator::ShowProgress(int nPercent, LPCTSTR)
{
    CString str;
    // The doubled sign prints one percent sign: 45 becomes "45%".
    str.Format("%d%%", nPercent);
    if (m_pToolBarMgr != NULL)
        m_pToolBarMgr->SetPercent(str);
}

HMENU CCoordinator::GetDynamicQuoteMenu()
{
    return m_pQuoteMenu != NULL ? m_pQuoteMenu->GetSafeHmenu() : NULL;
}

HMENU CCoordinator::GetNewsSourceMenu(CString& strText)
{
    // The title is handed out even when there is no menu, so the returned handle is what tells
    // whether the menu exists.
    strText = m_strNewsMenuTitle1;
    return m_pNewsMenu[0] != NULL ? m_pNewsMenu[0]->GetSafeHmenu() : NULL;
}

HMENU CCoordinator::GetNewsQueryMenu(CString& strText)
{
    strText = m_strNewsMenuTitle2;
    return m_pNewsMenu[1] != NULL ? m_pNewsMenu[1]->GetSafeHmenu() : NULL;
}

HMENU CCoordinator::GetOutsideInfoMenu()
{
    return m_pNewsMenu[2] != NULL ? m_pNewsMenu[2]->GetSafeHmenu() : NULL;
}


void CCoordinator::SetStockBarQuote(int nType, const void* pRecord, int nRedraw, int nSlot)
{
    // The record passes the service interface as an untyped pointer. It has to point to a
    // CGoodsPriceExItem, because the cast cannot check it.
    m_StockBar.SetQuote(nType, const_cast<CGoodsPriceExItem*>(static_cast<const CGoodsPriceExItem*>(pRecord)), nRedraw,
                        (BYTE)nSlot);
}

int CCoordinator::GetPageDialogMode()
{
    CQuovexDoc* pDoc = GetQuovexDoc();
    return pDoc != NULL ? pDoc->GetFileDlgMode() : 0;
}

BOOL CCoordinator::IsPageMode()
{
    CQuovexDoc* pDoc = GetQuovexDoc();
    return pDoc != NULL && pDoc->IsPageMode();
}

BOOL CCoordinator::IsPaneView(CWnd* pWnd)
{
    return dynamic_cast<CPane*>(pWnd) != NULL;
}


// ---- Page and pane queries ------------------------------------------------------------------

CPane* CCoordinator::GetActivePane()
{
    return m_Page.GetSafeHwnd() != NULL ? m_Page.GetActivePane() : NULL;
}

int CCoordinator::GetPageKind()
{
    return m_Page.GetPageKind();
}

CPage* CCoordinator::SetPageKind(int nKind)
{
    if (GetActiveDocument() == NULL)
        return NULL;
    m_Page.SetPageKind(nKind);
    return &m_Page;
}

// On a multi-chart page a pane of the first splitter answers with its graph type, or -1 if it is
// no chart, and other panes answer with the page kind. On other pages a chart without a valid type
// counts as 3, another pane gives its pane type, and no pane gives 0.
int CCoordinator::GetActiveViewType()
{
    CPane* pPane = GetActivePane();
    if (m_Page.GetPageKind() == PAGE_KIND_MULTICHART)
    {
        IChartPaneOperations* pChart = dynamic_cast<IChartPaneOperations*>(pPane);
        int i = 0, j = 0;
        if (pPane != NULL && m_Page.GetActivePanePos(i, j) && i == 0)
            return pChart != NULL ? pChart->GetMainGraphType() : -1;
        return PAGE_KIND_MULTICHART;
    }
    if (pPane == NULL)
        return 0;
    if (pPane->GetPaneType() == PANE_TYPE_CHART)
    {
        IChartPaneOperations* pChart = dynamic_cast<IChartPaneOperations*>(pPane);
        int nType = pChart != NULL ? pChart->GetMainGraphType() : -1;
        return nType < 0 ? 3 : nType;
    }
    return pPane->GetPaneType();
}

// 0xFFFF stands for no goods, the same mark that RefreshIndexQuotes skips.
WORD CCoordinator::GetActiveChartGoods()
{
    CPane* pPane = GetActivePane();
    if (pPane == NULL || pPane->GetPaneType() != PANE_TYPE_CHART)
        return 0xFFFF;
    IChartPaneOperations* pChart = dynamic_cast<IChartPaneOperations*>(pPane);
    return pChart != NULL ? pChart->GetGoodsId() : 0xFFFF;
}

// Appends the goods of all panes, of the visible stock bar and of the alarms to the caller's
// array, which is not emptied first. FALSE means that a pane was missing; the ids of the others
// are collected all the same.
BOOL CCoordinator::GetPageGoodsIds(CWordArray& arGoods)
{
    BOOL bComplete = TRUE;
    for (int i = 0; i < m_Page.GetSplitterCount(); i++)
        for (int j = 0; j < m_Page.GetPaneCount(i); j++)
        {
            CPane* pPane = m_Page.GetPaneAt(i, j);
            if (pPane == NULL)
            {
                bComplete = FALSE;
                continue;
            }
            pPane->GetGoodsIds(arGoods);
        }
    if (m_bStockBar)
        m_StockBar.AddGoodsIds(arGoods);
    if (g_NeighbourServices.pfnGetAlarmGoods != NULL)
        g_NeighbourServices.pfnGetAlarmGoods(arGoods);
    return bComplete;
}

// ---- Page files -----------------------------------------------------------------------------

int CCoordinator::OpenPageFile(LPCTSTR lpszPath)
{
    if (lpszPath == NULL)
        return 0;
    CString strOpening;
    strOpening.LoadString(IDS_FRAME_OPENING_PAGE);
    SetMessageText(strOpening);
    // While the page loads, the mouse is captured by the frame, so clicks do not reach panes that
    // are being rebuilt. Cursor and capture are both given back below.
    HCURSOR hOld = ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
    ::SetCapture(m_hWnd);
    int nResult = 0;
    BOOL bShownAnew = TRUE;
    // This flag works once: an empty layout is made instead of reading the file, and the flag is
    // cleared. nResult stays 0, so the path does not enter the recent pages.
    if (g_bNewDefaultPage)
    {
        m_Page.ResetLayout(m_nPageOrientation, PAGE_MAX_CHILDREN, PAGE_MAX_PANES, 1, 1, TRUE);
        g_bNewDefaultPage = FALSE;
    }
    else
        bShownAnew = nResult = m_Page.LoadPageFile(lpszPath) ? 1 : 0;
    // What was just read (or made) is the page's stored form: nothing to ask about.
    if (bShownAnew && GetActiveDocument() != NULL)
        GetActiveDocument()->SetModifiedFlag(FALSE);
    SetMessageText(" ");
    ::SetCursor(hOld);
    ::ReleaseCapture();
    CString strPath(lpszPath);
    CQuovexDoc* pDoc = GetQuovexDoc();
    // Only a page that opened is a recent page.
    if (nResult && !strPath.IsEmpty() && pDoc != NULL && !pDoc->IsPageMode() && !pDoc->m_bKeepPageFile && m_pRecentFiles != NULL)
    {
        // The ending is compared in capitals, so "a.tpg" and "A.TPG" are both kept out of the
        // recent pages.
        CString strEnd = strPath.Right(4);
        strEnd.MakeUpper();
        if (strEnd != ".TPG")
            m_pRecentFiles->Add(strPath);
    }
    return nResult;
}

void CCoordinator::NotePageChanged()
{
    if (GetActiveDocument() != NULL)
        GetActiveDocument()->SetModifiedFlag(TRUE);
}

// TRUE means the caller may go on. Without a document there is nothing to keep; otherwise
// SaveModified asks the user and returns FALSE on a cancel.
BOOL CCoordinator::AskToKeepPageChanges()
{
    CQuovexDoc* pDoc = GetQuovexDoc();
    return pDoc == NULL || pDoc->SaveModified();
}

int CCoordinator::SavePageFile(LPCTSTR lpszPath)
{
    if (lpszPath == NULL)
        return 100;
    if (GetActiveDocument() != NULL)
        m_Page.SavePageFile(lpszPath);
    CString strPath(lpszPath);
    CString strEnd = strPath.Right(4);
    strEnd.MakeUpper();
    if (!strPath.IsEmpty() && strEnd != ".TPG" && m_pRecentFiles != NULL)
        m_pRecentFiles->Add(strPath);
    return 100;
}

// The page tab service is asked first, the frame's own tab bar when there is no service. A result
// of 0 means no such tab; 2 is passed on as 1 in lParam, which allows the handler to create a
// missing page file. SendMessage returns after the handler has finished, so the name pointer stays
// valid.
BOOL CCoordinator::OpenPageTab(LPCTSTR lpszName)
{
    if (lpszName == NULL)
        return FALSE;
    int nFound = 0;
    if (GpPageTabService != NULL)
        nFound = GpPageTabService->SetActiveByName(lpszName);
    else if (m_pTabBar != NULL)
        nFound = m_pTabBar->SetActiveByName(lpszName);
    if (nFound == 0)
        return FALSE;
    SendMessage(WM_TABBAR_OPENPAGE, (WPARAM)lpszName, nFound == 2 ? 1 : 0);
    return TRUE;
}

// Switches the page in a fixed order: the user is asked first, then the snapshot is saved, then
// the path changes and the file is loaded. A cancel or a failed load leaves the old page with its
// path and brings its tab back. The result is -1 without a document, else 0.
LRESULT CCoordinator::OnTabBarOpenPage(WPARAM wParam, LPARAM lParam)
{
    CQuovexDoc* pDoc = GetQuovexDoc();
    if (pDoc == NULL)
        return (LRESULT)-1;
    char szName[261] = "";
    if (wParam != 0)
        lstrcpynA(szName, reinterpret_cast<const char*>(wParam), 261);
    if (!AskToKeepPageChanges())
    {
        // The changed page stays, and so does its tab.
        ShowTabOfShownPage();
        return 0;
    }
    pDoc->SaveSnapshotPage(szName);
    m_bSnapshotSaved = 0;
    // A tab named "Market" leads to Data\SysPage\Market.pag in the user's directory.
    CString strPath = Gf_GetUserFilePath(CString("Data\\SysPage\\") + szName + ".pag");
    // A new user's My Page: an empty page, made on first use.
    if (lParam == 1 && szName[0] != '\0' && ::GetFileAttributesA(strPath) == INVALID_FILE_ATTRIBUTES)
    {
        // The new layout is written to the file at once, so the ordinary loading below finds it.
        m_Page.ResetLayout(m_nPageOrientation, PAGE_MAX_CHILDREN, PAGE_MAX_PANES, 1, 1, TRUE);
        m_Page.SavePageFile(strPath);
    }
    // The document already carries the new path while the page loads; the old one is kept to be
    // put back if the load fails.
    const CString strOldPath = pDoc->m_strPagePath;
    pDoc->m_strPagePath = strPath;
    CBCGFolvix* pTabs = m_pTabBar != NULL && m_pTabBar->IsCreated() ? &m_pTabBar->GetTabWindow() : NULL;
    if (OpenPageFile(strPath))
    {
        // Takes the part after the last backslash, here "Market.pag". Without a backslash,
        // ReverseFind gives -1 and the whole text is used.
        pDoc->SetTitle(strPath.Mid(strPath.ReverseFind('\\') + 1));
        if (pTabs != NULL)
            m_nShownTab = pTabs->GetActiveTab();
    }
    else
    {
        // The page shown stays, and so do its path and its tab.
        pDoc->m_strPagePath = strOldPath;
        ShowTabOfShownPage();
    }
    return 0;
}

// m_nShownTab is set after a successful load, so it names the tab of the page on screen. It starts
// at -1, and until a tab has been opened nothing is selected.
void CCoordinator::ShowTabOfShownPage()
{
    CBCGFolvix* pTabs = m_pTabBar != NULL && m_pTabBar->IsCreated() ? &m_pTabBar->GetTabWindow() : NULL;
    if (pTabs != NULL && m_nShownTab >= 0)
    {
        pTabs->SetActiveTab(m_nShownTab);
        pTabs->Invalidate();
    }
}

// Does nothing on a page that is already ordinary. Otherwise the content is replaced by a single
// fresh layout, and the pane active afterwards is remembered in m_pFreshLayoutPane.
void CCoordinator::ResetToOrdinaryPage()
{
    if (m_Page.GetPageKind() != PAGE_KIND_ORDINARY)
    {
        m_Page.SetPageKind(PAGE_KIND_ORDINARY);
        m_Page.ResetLayout(m_nPageOrientation, PAGE_MAX_CHILDREN, PAGE_MAX_PANES, 1, 1, TRUE);
        m_pFreshLayoutPane = GetActivePane();
    }
}

CWnd* CCoordinator::GetActivePaneWindow()
{
    return GetActivePane();
}

BOOL CCoordinator::GetPageNames(CStringArray& arNames)
{
    CQuovexDoc* pDoc = GetQuovexDoc();
    if (pDoc == NULL)
        return FALSE;
    pDoc->GetPageNames(arNames);
    return TRUE;
}

BOOL CCoordinator::GetLinkWnd()
{
    CQuovexDoc* pDoc = GetQuovexDoc();
    return pDoc != NULL ? pDoc->GetLinkWnd() : FALSE;
}

void CCoordinator::SetLinkWnd(BOOL bLink)
{
    if (CQuovexDoc* pDoc = GetQuovexDoc())
        pDoc->SetLinkWnd(bLink);
}

// ---- Status texts ---------------------------------------------------------------------------

CString CCoordinator::JoinLines(const CString& strText)
{
    CString strResult;
    // Copies the text piece by piece and puts one space in place of each carriage return and line
    // feed pair: "a\r\nb" becomes "a b". A lone line feed is kept, and a pair at the end leaves a
    // trailing space.
    int nStart = 0;
    for (;;)
    {
        int nPair = strText.Find("\r\n", nStart);
        if (nPair < 0)
            break;
        strResult += strText.Mid(nStart, nPair - nStart);
        strResult += " ";
        nStart = nPair + 2;
    }
    strResult += strText.Mid(nStart);
    return strResult;
}

// Unlike the constructor it neither trims nor falls back to the default, so NULL or an empty text
// clears the line.
void CCoordinator::SetScrollText(LPCTSTR lpszText)
{
    m_strScrollText = JoinLines(CString(lpszText != NULL ? lpszText : ""));
    if (m_pToolBarMgr != NULL)
        m_pToolBarMgr->SetMoveText(m_strScrollText);
}

void CCoordinator::CleanNewsContent()
{
    if (g_szUserDir[0] == '\0')
        return;
    CString strPattern = Gf_GetUserFilePath("Data\\News\\content\\*.ctt");
    FILETIME ftNow;
    AfxGetClockUtcTime(&ftNow);
    ULONGLONG ullNow = ((ULONGLONG)ftNow.dwHighDateTime << 32) | ftNow.dwLowDateTime;
    // File times count units of 100 nanoseconds, 10,000,000 to the second; five days are 432,000
    // seconds or 4,320,000,000,000 units.
    const ULONGLONG ullFiveDays = 5ULL * 24 * 3600 * 10000000ULL;
    WIN32_FIND_DATAA data;
    HANDLE hFind = ::FindFirstFileA(strPattern, &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    CString strFolder = Gf_GetUserFilePath("Data\\News\\content\\");
    do
    {
        // In a do-while loop continue jumps to the condition, so the search still moves on to the
        // next entry.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        ULONGLONG ullCreated =
            ((ULONGLONG)data.ftCreationTime.dwHighDateTime << 32) | data.ftCreationTime.dwLowDateTime;
        // The first comparison protects the subtraction: the values are unsigned, so a file
        // created later than the current clock would wrap to a huge age and be deleted.
        if (ullNow > ullCreated && ullNow - ullCreated > ullFiveDays)
            ::DeleteFileA(strFolder + data.cFileName);
    } while (::FindNextFileA(hFind, &data));
    ::FindClose(hFind);
}

// ---- Index quotes ---------------------------------------------------------------------------

namespace
{
// The change code is written into the item passed in. Online that is the price manager's own item,
// offline a temporary one.
void ShowIndexItem(CStockBar& bar, CGoodsPriceExItem* pItem)
{
    pItem->m_byChangeCode = 240;
    bar.SetQuote(13, pItem, 0, 0);
}
} // namespace

// Collects the goods the ticker shows and hands it their quotes, from the price manager when
// online and from the stored prices otherwise. FALSE is returned in one case, when the request for
// missing goods fails; missing managers count as nothing to do.
BOOL CCoordinator::RefreshIndexQuotes()
{
    CWordArray arGoods;
    int nDisplayMode = m_StockBar.GetDisplayMode();
    if (GpGoodsManager == NULL)
        return TRUE;
    if (nDisplayMode != 0)
    {
        // Codes that the goods manager does not know are skipped, so arGoods may hold fewer than
        // three ids.
        LPCTSTR aszCodes[3] = {m_StockBar.GetIndexCode1(), m_StockBar.GetIndexCode2(), m_StockBar.GetIndexCode3()};
        for (LPCTSTR lpszCode : aszCodes)
        {
            CGoodsMainInfo* pGoods = GpGoodsManager->SearchGoodsByCode(lpszCode);
            if (pGoods != NULL)
                arGoods.Add(pGoods->m_wGoodsId);
        }
    }
    else
    {
        for (int i = 0; i < m_StockBar.GetGoodsCount(); i++)
        {
            WORD wId = m_StockBar.GetGoodsId(i);
            if (wId != 0xFFFF && GpGoodsManager->GetGoodsMainInfo(wId) != NULL)
                arGoods.Add(wId);
        }
    }
    if (Gf_GetAppMode() == APPMODE_ONLINE)
    {
        if (GpGoodsPriceManager == NULL)
            return TRUE;
        CWordArray arMissing;
        for (int i = 0; i < arGoods.GetSize(); i++)
        {
            CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(arGoods[i]);
            if (pItem != NULL)
                ShowIndexItem(m_StockBar, pItem);
            else
                arMissing.Add(arGoods[i]);
        }
        if (arMissing.GetSize() > 0)
        {
            CWordArray arNone;
            // The empty first list means that no goods are removed; the missing ones are merely
            // added. They are then looked up again, and those still without an item are passed
            // over.
            if (!GpGoodsPriceManager->DeleteAddGoods(this, arNone, arMissing, FALSE, 1))
                return FALSE;
            for (int i = 0; i < arMissing.GetSize(); i++)
            {
                CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(arMissing[i]);
                if (pItem != NULL)
                    ShowIndexItem(m_StockBar, pItem);
            }
        }
        if (nDisplayMode != 0)
        {
            m_StockBar.SetQuote(0, NULL, 0, 12);
            m_StockBar.SetQuote(0, NULL, 0, 13);
        }
        return TRUE;
    }
    if (GpAmbrosel != NULL)
    {
        for (int i = 0; i < arGoods.GetSize(); i++)
        {
            CGoodsPriceItem* pStored = GpAmbrosel->GetGoodsPriceItem(arGoods[i]);
            if (pStored == NULL)
                continue;
            // The stored record lacks the wrapper the bar expects, so one is built around a copy
            // of it. It lives for this pass of the loop, so its address is valid during the call
            // and not after it.
            CGoodsPriceExItem item;
            item.m_PriceItem = *pStored;
            item.m_pGoods = GpGoodsManager->GetGoodsMainInfo(arGoods[i]);
            ShowIndexItem(m_StockBar, &item);
        }
    }
    return TRUE;
}

// ---- The floating window's tracker ----------------------------------------------------------

BOOL CFrameTracker::GetDockingRect(CPane* pPane, CRect& rcScreen)
{
    IFloatingWindowOperations* pFloating = dynamic_cast<IFloatingWindowOperations*>(pPane);
    if (pPane == NULL || pFloating == NULL || pPane->GetSafeHwnd() == NULL)
        return FALSE;
    pPane->GetClientRect(&rcScreen);
    pPane->ClientToScreen(&rcScreen);
    const int nHeight = rcScreen.Height();
    // Picks the half of the pane away from the selected row. With a height of 400 the limit is
    // 170: a selection above it moves the top down by 220, otherwise the bottom moves up by 220.
    // Either way 180 pixels remain.
    if (pFloating->GetHeightToSelection() < (nHeight - 60) / 2)
        rcScreen.top += nHeight * 11 / 20;
    else
        rcScreen.bottom -= nHeight * 11 / 20;
    return TRUE;
}

// Limits the size to the nearest monitor's work area, then shifts the rectangle inside it. With a
// work area from 0 to 1920, a rectangle from 1800 to 2200 moves to 1520 to 1920. If the monitor
// cannot be read, the rectangle stays as it is.
void Gf_KeepRectOnScreen(RECT& rect)
{
    HMONITOR hMonitor = ::MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    if (hMonitor == NULL || !::GetMonitorInfoW(hMonitor, &mi))
        return;
    const RECT& rcWork = mi.rcWork;
    const LONG cx = std::min(rect.right - rect.left, rcWork.right - rcWork.left);
    const LONG cy = std::min(rect.bottom - rect.top, rcWork.bottom - rcWork.top);
    rect.left = std::max(rcWork.left, std::min(rect.left, rcWork.right - cx));
    rect.top = std::max(rcWork.top, std::min(rect.top, rcWork.bottom - cy));
    rect.right = rect.left + cx;
    rect.bottom = rect.top + cy;
}

// Decides after each change of the outline whether the pane docks: a corner of the outline close
// to one of the pane's edges is enough. Without a pane that can dock, a window or a main window,
// the pane is reported as undocked where possible.
void CFrameTracker::OnChangedRect(const CRect&)
{
    IFloatingWindowOperations* pFloating = dynamic_cast<IFloatingWindowOperations*>(m_pPane);
    CWnd* pMain = AfxGetMainWnd();
    if (m_pPane == NULL || pFloating == NULL || !pFloating->CanDock() || pMain == NULL ||
        m_pPane->GetSafeHwnd() == NULL)
    {
        if (pFloating != NULL)
            pFloating->SetDocked(FALSE);
        s_nDockAdjustments = 1;
        return;
    }
    CRect rcPane;
    m_pPane->GetWindowRect(&rcPane);
    pMain->ScreenToClient(&rcPane);
    // Each strip reaches 10 pixels to both sides of an edge, in the main window's client
    // coordinates. A left edge at 200 gives a strip from 190 up to, but not including, 210.
    CRect aStrips[4] = {CRect(rcPane.left - 10, rcPane.top, rcPane.left + 10, rcPane.bottom),
                        CRect(rcPane.right - 10, rcPane.top, rcPane.right + 10, rcPane.bottom),
                        CRect(rcPane.left, rcPane.top - 10, rcPane.right, rcPane.top + 10),
                        CRect(rcPane.left, rcPane.bottom - 10, rcPane.right, rcPane.bottom + 10)};
    CRect rcTrue;
    // The true rectangle includes handles and borders drawn outside m_rect, so the visible outline
    // is what gets tested.
    GetTrueRect(&rcTrue);
    CPoint aCorners[4] = {CPoint(rcTrue.left, rcTrue.top), CPoint(rcTrue.right, rcTrue.top),
                          CPoint(rcTrue.left, rcTrue.bottom), CPoint(rcTrue.right, rcTrue.bottom)};
    BOOL bNear = FALSE;
    for (const CRect& rcStrip : aStrips)
        for (const CPoint& pt : aCorners)
            if (rcStrip.PtInRect(pt))
                bNear = TRUE;
    if (!bNear)
    {
        pFloating->SetDocked(FALSE);
        s_nDockAdjustments = 1;
        return;
    }
    // The outline snaps to the docking rectangle itself.
    CRect rcDock;
    if (GetDockingRect(m_pPane, rcDock))
    {
        // The docking rectangle arrives in screen coordinates, while m_rect is kept relative to
        // the main window.
        pMain->ScreenToClient(&rcDock);
        m_rect = rcDock;
    }
    pFloating->SetDocked(TRUE);
    // Counts up while the outline stays docked and starts again at 0 after 5; being undocked sets
    // it to 1. The values therefore run 1, 2, 3, 4, 5, 0, 1.
    s_nDockAdjustments = (s_nDockAdjustments >= 5) ? 0 : s_nDockAdjustments + 1;
}
