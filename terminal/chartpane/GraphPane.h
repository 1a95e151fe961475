#pragma once
// CGraphPane: the chart pane, a pane of type 3 that shows one goods as a column
// of graphs (CGraph, terminal/charts/Graph.h): the display settings (colours,
// fonts, options and the style table) and their file graph.lst, the graph list
// and its layout, the goods, period and bar count, the title and menus, the
// layout slots with their Display files and the page-file body, the device-
// context mapping (y upwards) and the small services the charts call. Data
// receipt, painting, input and commands join the class later.
#include "Pane.h"

#include "Dc.h"
#include "GdiObject.h"
#include "Geometry.h"
#include "ObArray.h"
#include "ByteArray.h"
#include "DWordArray.h"
#include "GoodsGroupItem.h"
#include "Menu.h"
#include "PaneOperations.h"
#include "PtrArray.h"
#include "PtrList.h"
#include "StringArray.h"
#include "WordArray.h"
#include "HisDataRequester.h"

#include <deque>
#include <utility>
#include <vector>

class CGraph;
class CGraphPane;
class CChartTip;
class CPrintInfo;
struct CGoodsPriceExItem;
struct AnalysisLineRecord;
struct AnalysisPoint;
class CCursorPicture;
struct CGoodsMainInfo;

// TRUE when a rectangle of the y-up mapping holds a logical point (top is the larger y).
BOOL Gf_LogicalRectHolds(const CRect& rect, CPoint point);
// The goods charts: close-price, K-line, bar and tower charts (types 107, 110, 111, 136).
BOOL Gf_IsGoodsChartType(WORD wType);
// TRUE when the object's run-time class, or one of its bases, has that name.
BOOL IsClassOrBase(CObject* pObject, const char* pszClass);
// A new graph of a graph type's class on the rectangle: 100, 102-108, 110,
// 111, 134-136, 138 and 167 (108 the tick volume chart, 167 the special volume
// chart of the time chart); NULL for other types and for a class the program
// does not hold.
CGraph* CreateChartTypeGraph(int nType, const CRect& rect, CGraphPane* pPane);
// The colour styles' chart presets: style 2..5 copies Data\Graph\GraphSysStyle1..4.dis
// over graph.lst of the user directory (a work file moved over it); other styles nothing.
void Gf_CopyGraphSysStyle(int nStyle);
// The point block and the line record of a new analysis line (the analysis-line
// allocation pair); FALSE, nothing kept, without memory.
BOOL Gf_AllocLineBlocks(int nPoints, AnalysisPoint** ppValues, AnalysisLineRecord** ppRecord);
// Copies of a finished analysis line for the store of (goods, period): added
// (nIndex < 0) or put in place of line nIndex; the store takes them, or they are freed.
void Gf_GiveLineToStore(WORD wGoodsId, int nPeriod, const AnalysisLineRecord* pRecord, const AnalysisPoint* pPoints,
                     int nCount, int nKind, int nIndex);

// Entries of the style table.
const int GRAPH_STYLE_COUNT = 19;
const int GRAPH_STYLE_HEADING_FONT = 0;
const int GRAPH_STYLE_NAME_FONT = 1;
const int GRAPH_STYLE_AXIS_FONT = 2;
const int GRAPH_STYLE_VOLUME_UP = 7;
const int GRAPH_STYLE_VOLUME_DOWN = 8;
const int GRAPH_STYLE_VOLUME_FLAT = 9;
const int GRAPH_STYLE_TOP_MARGIN = 12;
const int GRAPH_STYLE_LABEL_WIDTH = 13; // "88880000" in the axis font
const int GRAPH_STYLE_DIGIT_WIDTH = 14; // entry 13 / 8
const int GRAPH_STYLE_LABEL_HEIGHT = 15;
const int GRAPH_STYLE_NAME_WIDTH = 16; // "Ｘ" in the name font
const int GRAPH_STYLE_NAME_HEIGHT = 17;

// The cursor position while no bar is under the cross-hair.
const int GRAPH_NO_HOVER_BAR = (int)0xFFFEFFFF;

// The pane's value axes by graph position (the entry after the last graph
// serves graphs that are not in the list, such as overlays).
const int GRAPH_AXIS_COLOURS = 6;

// Charts show their tip window while set (also turned over by a command of the
// main frame). Kept with the display settings.
extern BYTE g_bShowChartTip;
// Written and read with the display settings, no other use; 1 after every pane's construction.
extern BYTE g_byDisplayReserved;

// The formula chart (CSelfGraph) as the pane reaches it: filled with the
// formula chart's own operations and its list dialog (GraphPaneObject.cpp);
// emptied, no graph is a formula chart's overlay and no list dialog opens.
struct FormulaChartHooks
{
    // A new overlay formula chart of the formula on the rectangle; NULL when it cannot be made.
    CGraph* (*pfnCreateOverlay)(int nOverlayIndex, const CRect& rect, CGraphPane* pPane, LPCTSTR lpszName) = nullptr;
    // The formula name of a formula chart (graph type 139).
    CString (*pfnGetFormulaName)(CGraph* pGraph) = nullptr;
    // The formula-chart list dialog (CSelfGraphListDlg) on a copy of a graph's
    // child list: TRUE after OK, arChildren then holding the list to keep.
    BOOL (*pfnRunListDialog)(CWnd* pParent, CObArray& arChildren) = nullptr;
    // A value-caching graph computes its values again at its next draw.
    void (*pfnMarkRecompute)(CGraph* pGraph) = nullptr;
};
FormulaChartHooks& Gf_GetFormulaChartHooks();
// TRUE for a formula chart (graph type 139).
BOOL Gf_IsFormulaChart(CGraph* pGraph);
// The formula name of a formula chart, empty for other graphs or without the hook.
CString Gf_GetFormulaChartName(CGraph* pGraph);

// The chart pane's small dialogs as the keys and the line eraser ask them:
// the line-kind dialog (CGraphItemDlg) and the value input dialog
// (CInputValueDlg), filled by Gf_InstallPaneDialogs, which the program runs
// at its start; not filled, the question counts as cancelled.
struct PaneDialogHooks
{
    // The kinds (bit flags) to remove of those the graph has: TRUE after OK.
    BOOL (*pfnChooseLineKinds)(CWnd* pParent, int nKinds, int* pnChosen) = nullptr;
    // A whole number: TRUE after OK with *pnValue set (it starts with the proposal).
    BOOL (*pfnInputValue)(CWnd* pParent, LPCSTR lpszCaption, LPCSTR lpszUnit, LPCSTR lpszLabel, LPCSTR lpszPrompt,
                          int* pnValue) = nullptr;
};
PaneDialogHooks& Gf_GetPaneDialogHooks();

// The display settings of the chart pane, a plain archive in Data\Graph of
// the user directory.
struct GraphDisplayFile
{
    static constexpr const char* NAME = "graph.lst";
    static constexpr const char* USER_PATH = "Data\\Graph\\graph.lst";
};
// A saved layout of one kind of chart pane in Data\Graph, by its slot.
struct GraphLayoutFile
{
    static constexpr const char* NAME_FORMAT = "Display_%d.gra";
};

// A layout slot: the Display file of one kind of chart pane.
class CDisplayNameStruct : public CObject
{
    DECLARE_SERIAL(CDisplayNameStruct)
public:
    CDisplayNameStruct();
    virtual void Serialize(CArchive& ar) override;

    char m_szFileName[65]; // "Display_%d.gra" once the slot is in use
    char m_szSlotName[65];
    BYTE m_bNew;           // never saved yet
    BYTE m_bFileExists;
};

const int GRAPH_LAYOUT_SLOTS = 10;
// The layout slots: 0..9 with a Display file and a slot record, 10 (the
// bid/ask queue) with neither.
const int GRAPH_SLOT_COUNT = 11;
const int GRAPH_SLOT_ASK_BID_QUEUE = 10;
struct LayoutSlotRow
{
    int nPeriod;
    int nTypes[3]; // -1 none; 108 the volume sub-graph, 114 the MACD sub-graph
    const char* pszName;
};
extern const LayoutSlotRow LayoutSlotTable[GRAPH_SLOT_COUNT];
// Graph types the pane's factory knows beside the chart classes' own: the
// large-trade tick table (a tick table whose type reads 104), the signal
// K-lines (K-lines carrying a trading-signal system) and the K-line with the
// sub-graphs "VOLUME" and "MACD".
const int GRAPH_BIG_TRADE_TABLE = 140;
const int GRAPH_SIGNAL_VELPA = 143;
const int GRAPH_SIGNAL_SORU = 144;
const int GRAPH_SIGNAL_PROM = 145;
const int GRAPH_KLINE_MACD = 888;
const int GRAPH_MAX_GRAPHS = 6;
const int GRAPH_NAME_SIZE = 250;
// The cycle-play timer.
const UINT GRAPH_CYCLE_TIMER = 1014;

// The ten main-chart kind codes; every pane's constructor fills them again
// (the code entry offers them; defined beside it).
extern CStringArray g_arGraphNames;
// The formula a new K-line pane overlays on its main chart ([Login] CKChartAddOnIndex).
extern CString g_strAddOnIndex;
// The program-wide copy of the pane's indicator over the main chart.
extern CString g_strMainIndicator;

// Retry timers of the price tables: slot i is in use while timer id i + 8 runs
// in some chart pane; the table is zeroed once, at the first start.
const int GRAPH_RETRY_SLOTS = 49;
const UINT GRAPH_RETRY_FIRST_TIMER = 8;
extern BYTE g_byRetrySlots[GRAPH_RETRY_SLOTS];
extern BYTE g_bRetrySlotsFresh;

// The framework's print command.
const UINT GRAPH_ID_FILE_PRINT = 57607;

class CGraphPane : public CPane, public IChartPaneOperations, public IHisDataRequester
{
    DECLARE_SERIAL(CGraphPane)
public:
    CGraphPane();
    virtual ~CGraphPane();

    // ---- What the charts read -----------------------------------------------------------------
    // Style entry nIndex as a 32-bit value; 0 for entries 0 to 2 (the fonts,
    // see GetStyleFont) and for an index outside the table.
    int GetStyleValue(int nIndex) const;
    // The font of style entry 0, 1 or 2 (heading, name label, axis); NULL for other entries.
    CFont* GetStyleFont(int nIndex);
    // Extent of "88880000" in the axis font on the main window's device
    // context: width, width / 8, height (style entries 13 to 15).
    void MeasureValueText(int* pnWidth, int* pnDigitWidth, int* pnHeight);
    // Height kept free above the graphs (style entry 12).
    int GetTopMargin() const { return 0; }
    BOOL IsColorPrint() const { return m_bColorPrint; }
    // Value-axis colour of the graph's position in the pane; a graph that is
    // not in the list (NULL, an overlay) takes the entry after the last graph,
    // the last entry when six graphs leave none after them.
    COLORREF GetGraphAxisColor(CGraph* pGraph) const;
    // TRUE for graphs of types 108 and 167 and for a formula chart of "VOLUME" (any case).
    BOOL IsVolumeGraph(CGraph* pGraph) const;
    // Factor of a price-arithmetic main chart; 1.0 for every other chart.
    float GetOverlayRatio() const;
    // The live price item of the pane's goods, NULL when there is none.
    CGoodsPriceExItem* GetPriceItem() const;
    CChartTip* GetChartTip() const { return m_pChartTip; }
    // The pane's mapping on a device context of its own (OnPrepareDC without print information).
    void PrepareDC(CDC* pDC);
    // Screen: one logical unit a pixel, y upwards from the bottom of the client
    // area. Printer: the client area scaled to the page (a price table main
    // graph keeps its screen proportions at the printer's density).
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = NULL) override;
    // The extents that OnPrepareDC sets for a client area of cx by cy: the
    // viewport extent in *pViewport, the window extent in *pWindow.
    void GetMapping(CDC* pDC, int cx, int cy, CSize* pWindow, CSize* pViewport) const;

    // Style entries 12 to 17 measured again from the current fonts.
    void MeasureStyleEntries();
    int GetGraphCount() const { return (int)m_arGraphs.GetSize(); }
    CGraph* GetGraph(int nIndex) const;

    // ---- Display settings and files ------------------------------------------------------------
    // The settings in the graph list file's layout (825 bytes; 761 without the mark block).
    void SerializeDisplay(CArchive& ar);
    // The pane (or, while m_bDisplayOnly, its settings) through a file of
    // Data\Graph of the user directory; FALSE when it cannot be opened, read or
    // written (a failed load leaves the pane as it was, a failed store the old file).
    BOOL SerializeToFile(BOOL bLoad, LPCSTR lpszFileName, BOOL bRelayout);
    // The settings into graph.lst.
    BOOL SaveDisplaySettings();
    // The page-file body and the layout files.
    virtual void Serialize(CArchive& ar) override;
    void BuildLayoutSlots();
    // Stores the layout being left: the settings into graph.lst (unless
    // bDisplaySettings is FALSE), then the whole pane into its slot's Display
    // file (slots 0..9 only, while the pane's type is the slot's first type).
    void SaveLayoutSlot(BOOL bDisplaySettings = TRUE);

    // ---- Object, layout, title ----------------------------------------------------------------
    void LayoutGraphs(CRect* pRect, BOOL bRedraw);
    // The title in a program-wide buffer; NULL without graphs.
    const char* GetPaneTitleText();
    // Exchange codes on which no special volume chart is shown ([TimeChart] TimeNoValue).
    void LoadTimeNoValue();
    BOOL IsGoodsAllowed(WORD wGoodsId);
    int SaveMouseMode();
    int RestoreMouseMode();
    int ChangeGoods(WORD wGoodsId);
    // Releases one overlaid goods: its registration and history entry once, its id taken out.
    BOOL ReleaseOverlayGoods(WORD wGoodsId);
    // The indicator formulas (kind 0) of the formula store: names and
    // descriptions (none without a store).
    static void GetIndicatorFormulas(CStringArray& arNames, CStringArray& arCaptions);

    // ---- The formula menu (GraphPaneMenu.cpp) ----------------------------------------------------
    void BuildFormulaMenu();

    // ---- Cursor and cross-hair (GraphPaneCursor.cpp) --------------------------------------------
    // The cross-hair at a logical point (XOR: drawn twice it is gone); pDC
    // NULL: the pane's own prepared context clipped to the client area.
    void DrawCrossHair(int x, int y, CDC* pDC);
    // The price cross on price byPrice (0 open .. 3 close) of record nRecord
    // (bFromRecord) or through m_ptCross; (-1,-1) when nothing was drawn.
    CPoint DrawPriceCross(int nRecord, BYTE byPrice, BOOL bFromRecord);
    void MoveCrossToBar(int nBar);
    void MoveCursorBy(int nBars);
    void PageBack();
    void PageForward();
    BOOL HideCursor(BOOL bErase);
    BOOL EndLineDrawing();
    void DrawCursorLine(int x1, int x2, CDC* pDC);
    // Command 10009: hides a shown cursor, else shows it (and the bar-data window on bar charts).
    void ToggleCursor();
    // The bar-data window (when there is one) shows bar nBar of the view.
    void DrawBarValues(int nBar);
    // Mouse mode 1: the cross-hair follows a logical point.
    void TrackCursor(CPoint point);

    // ---- Mouse (GraphPaneMouse.cpp) ----------------------------------------------------------------
    // Index of the first graph whose plotting rectangle holds the device point; 9 none.
    int GraphFromPoint(CPoint point);
    void SelectGraphAt(CPoint point);
    BOOL SelectGraphByTip(CPoint point);
    // The pointer (client coordinates) is over this pane itself: inside it, not
    // under another window, and the frame takes input.
    BOOL IsPointerOverPane(CPoint point);
    // Ends a hover over a boundary, a handle or a line, with its capture.
    void EndHoverCapture();
    // The rubber band of a right-button range drag follows the pointer.
    void TrackRangeMove(CPoint point, CPoint ptLogical);
    BOOL HitTestGraphBoundary(CPoint point);
    void TrackGraphBoundary(CPoint point, BOOL bRelease);
    void TrackViewDrag(CPoint point);
    void ApplyBarCount(int nOldCount);

    // ---- Analysis-line tools (GraphPaneLineTools.cpp) --------------------------------------------
    void SnapLinePoint(CPoint* pPoint);
    // XOR preview of a line of the kind through n points on the active graph.
    void DrawToolLine(const CPoint* pPoints, int nCount, int nKind);
    void TrackLinePoint(CPoint point, BOOL bRelease);
    void TrackLineMove(CPoint point, BOOL bRelease);
    void TrackPointMove(CPoint point, BOOL bRelease);
    void EraseLineAt(CPoint point);
    static void MirrorPoints(CPoint* pPoints, int x, int y, int nCount);
    // The press of mode 2 that starts a line; the press of modes 6 and 7 that grabs one.
    void StartLine(CPoint point);
    void GrabLine(CPoint point);
    // A device point of the pane in the pane's logical units.
    CPoint DeviceToLogical(CPoint point);

    // ---- Keys and typed texts (GraphPaneKeys.cpp) ---------------------------------------------------
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual void OnKeyboardInput(LPCTSTR lpszText) override;
    BOOL ParseOverlayCommand(CString strText, CStringArray* pAdd, CStringArray* pRemove);
    BOOL IsFormulaName(CString strName, CString* pStored);
    BOOL IsGoodsChart(int nGraph);
    BOOL IsNewOverlayGoods(int nGraph, WORD wGoodsId);
    BOOL CanOverlayFormula(int nGraph, CString strName);
    int FindOverlay(int nGraph, int nGoodsId, CString strName);
    BOOL RemoveGoodsOverlays(int nGraph, CWordArray& arGoods);
    BOOL RemoveFormulaOverlays(int nGraph, CStringArray& arNames);

    // ---- The command work the keys and the mouse reach (filled by the pane's commands) -----------
    virtual BOOL ChangeMainGraph(int nGraph, CString strName, CRect rect);
    virtual void ShowLayoutSlot(int nSlot);
    virtual void EditDisplaySettings(int nPage);
    // Commands 10067, 10065 and 10066: the settings dialog on its colour, font and option page.
    afx_msg void OnDisplaySettingsCommand(UINT nID);
    virtual WORD GetSelectedBarRange(int* pnFirst, int* pnLast);
    virtual void ShowIntervalTips(BOOL bShow);
    virtual void OnKeyLineDraw(int nKey);
    virtual void OnCursorKey(int nKey);
    virtual void OnGoodsListKey(int nKey);
    virtual void OnPeriodKey(int nKey);
    virtual void OnMainIndicatorKey(int nKey);
    virtual void OnNextIndicatorFormula();
    virtual void OnShowTickChart();
    virtual void OnToggleDragView();

    // ---- The pane base's operations ------------------------------------------------------------
    virtual int GetGoodsIds(CWordArray& arGoodsIds) override;

    // ---- The frame's operations ----------------------------------------------------------------
    virtual CString GetPaneTitle() override;
    virtual int GetGraphType() override;
    virtual WORD GetGoodsId() override { return m_wGoodsId; }
    virtual COLORREF GetBackgroundColor() override { return m_crBackground; }
    virtual void PlayNextGoods() override;
    virtual void GetGoodsGroup(CGoodsGroupItem* pGroup) override;
    virtual void SetGoodsGroup(const CGoodsGroupItem* pGroup) override;
    virtual BOOL SetGraphType(int nType) override;
    virtual void SetPeriod(int nPeriod, BOOL bReload) override;

    // ---- Data receipt, goods change, timers ------------------------------------------------------
    virtual void OnReceive(BYTE byType, void* pRecord) override;
    // 100 for an empty or lost reply, else the base's result.
    virtual int OnRequestResult(int nStatus, int nLength) override;
    void ReloadGraphs();
    BOOL StartRetryTimer();
    BOOL StopRetryTimer();
    static void ClearRetrySlots();
    virtual WORD GetHisGoodsId() const override { return m_wGoodsId; }
    virtual int GetHisPeriod() const override { return m_nPeriod; }
    virtual void OnHisRequestSent(WORD wGoodsId, int nPeriod) override;
    // The (goods, period) pairs whose history replies are still to come, oldest first.
    const std::deque<std::pair<WORD, int>>& GetPendingHisRequests() const { return m_queueHisRequests; }

    // ---- Painting and printing -------------------------------------------------------------------
    // Draws every graph whose rectangle meets pRect (logical coordinates).
    void DrawGraphs(const CRect* pRect, CDC* pDC);
    // The print job's document name: "[Pelmar财讯] 图表: " and the goods name.
    CString GetPrintDocName() const;
    // The pages of a started print job: one per copy, the background filled
    // only for a colour print.
    void PrintPages(CDC* pDC, int nCopies);

    // ---- Members in declaration order (public: the charts read and write them) -----------------
    CByteArray m_arNoValueExchanges;
    BOOL m_bColorPrint;
    CWnd* m_pBarDataWnd;
    BOOL m_bAcceptLiveData;
    int m_nCursorBar;  // cursor offset from the first visible record of the main graph
    CPtrList m_listLinkedQuoteWnds; // HWND
    CDWordArray m_arLinkedQuotePanes;
    BYTE m_byLayoutSlot;
    CObArray m_arGraphs; // CGraph*, index 0 the main graph; owned
    CObArray m_arLayoutSlots; // CDisplayNameStruct*, owned
    CObArray m_arExtraGraphs1;
    CObArray m_arExtraGraphs2;
    int m_nMouseMode;  // 1 while the cursor is shown
    int m_nPrevMouseMode;
    int m_nSavedMouseMode;
    BOOL m_bMouseCaptured;
    INT32 m_nStyle[GRAPH_STYLE_COUNT];
    int m_nLineTool;
    int m_nLineGraph;
    int m_nLinePointCount;
    CPoint* m_pLinePoints;
    CPoint m_ptRubberEnd;
    CPoint m_ptCursor;
    CPoint m_ptRangeAnchor;
    CPoint m_ptRangeEnd;
    CChartTip* m_pRangeTip[2];
    BOOL m_bSelectingRange;
    BOOL m_bMouseReady;
    int m_nTickFilterVolume;
    float m_fValueZoom;
    int m_nCrossBar;
    BYTE m_byCrossPrice;
    BOOL m_bKeyboardDrawing;
    // A live update took the keyboard cross off (exclusive-or) and draws it again
    // when done: a paint in between leaves it off.
    BOOL m_bKeyboardCrossOff = FALSE;
    BYTE m_byLastCrossPrice;
    CPoint m_ptCross;
    CChartTip* m_pCostTip[2];
    int m_nOverlayGoodsCount;
    CStringArray m_arGraphCaptions;
    CStringArray m_arGraphNames;
    CChartTip* m_pChartTip;
    CWordArray m_arOverlayGoods;

    int m_nCostLevels;
    BYTE m_bShowCostDistribution;
    BYTE m_bClickTogglesQuery;
    int m_nPeriod; // minutes: 0 ticks, 1440 day, 7200 week, 28800 month
    BYTE m_byOverlayScaleMode;
    int m_nBarCount; // 20..2000
    int m_nReserved30;
    WORD m_wGoodsId; // 0xFFFF none
    CMenu m_menuContext;
    CMenu m_menuContext2;
    BOOL m_bReloadData;
    BYTE m_byFormulaMenuKind;
    COLORREF m_crBackground;
    COLORREF m_crIndicatorLines[6];
    COLORREF m_crRise;
    COLORREF m_crFall;
    COLORREF m_crEqual;
    COLORREF m_crValueAxis[GRAPH_AXIS_COLOURS];
    COLORREF m_crTimeAxis;
    COLORREF m_crCostDistribution;
    COLORREF m_crIndicatorName;
    COLORREF m_crGrid;
    COLORREF m_crGoodsName;
    COLORREF m_crAnalysisLine;
    COLORREF m_crQuoteText;
    COLORREF m_crCursor;
    COLORREF m_crBorder;
    COLORREF m_crTimeCenterLine;
    BYTE m_bShowTimeAxis;
    BYTE m_bShowValueAxis;
    BYTE m_bShowHorzGrid;
    BYTE m_bShowVertGrid;
    BYTE m_bShowGoodsName;
    BYTE m_bShowIndicatorName;
    BYTE m_bShowIndicatorParams;
    BYTE m_bSolidRiseBars;
    BYTE m_bSolidFallBars;
    CFont m_fontHeading;
    CFont m_fontIndicatorName;
    CFont m_fontAxis;
    CFont m_fontLegend;
    CFont m_fontTip;
    CFont m_fontGoodsName;
    LOGFONT m_lfQuote;
    float m_fReservedFloat;
    int m_nReserved14400[2];
    CFont m_fontTimePriVolTable;
    CFont m_fontPriVolTable;

    BYTE m_byPowerMode; // ex-rights adjustment: 0 none, 1 forward, 2 backward
    BYTE m_nPrevPowerMode;
    WORD m_wPowerGoods;     // goods for which the missing ex-rights message was last considered
    BOOL m_bPowerMissing;   // that message was shown
    BOOL m_bRecalcValues;   // the adjustment mode changed: the values are to be loaded again
    WORD m_nRetryTimerId;
    CGoodsGroupItem m_GoodsList;
    int m_nGoodsListPos;
    BOOL m_bCursorValues;   // a horizontal drag also moves the cursor offset
    CBitmap m_bmpMem;
    CDC m_dcMem;
    BYTE m_bMemValid;
    BYTE m_bOverLine;
    BYTE m_bOverHandle[3];
    CRect m_rcLineHandle[3]; // handles of the selected analysis line, written by its drawing
    int m_nBoundaryGraph;
    CPoint m_ptBoundaryStart;
    int m_nBoundaryOffset;
    BOOL m_bGoldenMirrored;
    CPoint m_ptLineMoveStart;
    CPoint m_ptPointMoveStart;
    CPoint m_ptGrabbed[3];
    CPoint m_ptGoldenBase[2];
    int m_nActiveGraph;
    int m_nActiveChild;
    BOOL m_bDragView;
    BOOL m_bActiveIsGraph;
    CString m_strActiveClass;
    BYTE m_bDisplayOnly;
    CString m_strMainIndicator;
    char m_szGraphNames[GRAPH_MAX_GRAPHS][GRAPH_NAME_SIZE];
    int m_nGraphCount;
    int m_nCycleInterval;
    int m_nHoverBar;
    // Set only while the pane applies the user's edit of its display settings
    // (EditDisplaySettings sets it around its loop over the graphs): the price
    // tables open their font dialog then, and only refresh their copies on
    // every other settings or layout load.
    BOOL m_bEditingDisplaySettings = FALSE;
    BYTE m_bOverBoundary;
    BYTE m_bNeedRefresh;     // a selected bar range is shown
    int m_nKeyPointCount;    // keyboard drawing: points placed
    CPoint m_ptKeyPoints[3];

    // ---- Graph-type factory and layout slots (GraphPaneFactory*.cpp) ------------------------------
    // The type's default graphs for the goods (taken with the group when both
    // are given): the slot's Display file when it has one; 0 while the pane
    // holds the mouse capture.
    virtual BOOL LoadDefaultGraphs(int nType, WORD wGoodsId, const CGoodsGroupItem* pGroup) override;
    // Appends the K-line sub-graphs named by a [KChartDefaultFor ...] section.
    void AddKChartDefaultGraphs(CRect rect, const char* pszSection);
    // Slot -1: the next slot (the previous one with Shift); 0..9 that slot built from its defaults.
    void SwitchLayout(int nSlot);
    // Ends the cursor and line drawing, hides the analysis bar and deletes every graph with its overlays.
    void RemoveAllGraphs();
    // Deletes every overlay of graph n (an overlaid goods released once).
    void RemoveGraphOverlays(int n);
    // TRUE for the types drawn over time (105-108, 110, 111, 134-136, 139, 146-149, 167).
    static BOOL IsChartType(int nType);
    virtual BOOL IsChartType() override { return IsChartType(GetGraphType()); }
    virtual int GetMainGraphType() override { return GetGraphType(); }
    // The K-line section of the goods' kind: "KChartDefaultFor FUTURE", "... STOCK" or "... CASH".
    static const char* KChartSectionOf(WORD wGoodsId);
    // Pieces of the factory: the capture test, the rectangle for new graphs
    // (the client area, (0,0,1,1) without a window), a graph of a type or a
    // formula chart appended, the main indicator overlaid on the first graph,
    // every graph deleted with its overlays released, the active graph clamped.
    BOOL HoldsMouseCapture() const;
    CRect GetGraphArea() const;
    CGraph* AddTypeGraph(int nType, const CRect& rect);
    CGraph* AddFormulaGraph(const char* pszFormula, const CRect& rect);
    void AddMainIndicatorOverlay(const CRect& rect);
    void DeleteAllGraphsReleasing();
    void ClampActiveGraph();
    // Layout slot of a type for the default layouts (-1 none) and the columns of its defaults.
    static int DefaultSlotOfType(int nType);
    void BuildDefaultGraphs(int nType, WORD wShown, const CRect& rect, BOOL bUnreadable);
    void BuildSlotDefaults(int nSlot, const CRect& rect);
    // A Display file loaded into the pane while the goods, its list and the
    // period stay the pane's own (the file's period taken through SetPeriod);
    // FALSE, the pane unchanged, when it cannot be opened or read whole.
    BOOL LoadLayoutFile(const char* pszFileName, BOOL bRelayout);
    // The pane shows another goods through the goods change (registration and history follow it).
    void ShowGoodsForLayout(WORD wGoodsId);
    // A shown cursor hidden, the mouse mode 0.
    void EndCursorMode();
    // The goods charts overlaid by a loaded layout registered as overlaid goods.
    void RegisterLoadedOverlayGoods();
    // What an overlay held, given back before it is deleted: an overlaid goods
    // released once (its line too), an indicator formula's lines (the count
    // never below 0).
    void ReleaseOverlay(CGraph* pOverlay);

protected:
    // The default fonts, style table, colours and options.
    void SetDefaultDisplay();
    // A font of the defaults: nPoints high on the main window's screen, weight and face.
    void CreateDefaultFont(CFont& font, LOGFONT& lf, int nPoints, int nWeight, const char* pszFace);
    // The settings from a whole graph list file image; FALSE (nothing changed) when it is damaged.
    BOOL LoadDisplayImage(const BYTE* pData, size_t nLength);
    // Each graph of the list takes this pane as owner and its settings; the
    // first shows the period title with m_bShowGoodsName.
    void ApplySettingsToGraphs();
    // The registration of the goods (and the arithmetic charts' second goods) and its history entry.
    void RegisterGoods();
    void ReleaseGoods();
    // The second goods of every price-arithmetic graph with children.
    void GetArithmeticGoods(CWordArray& arIds) const;
    static void DeleteGraphs(CObArray& arGraphs);
    void DeleteTips();
    CGraph* GetActiveGraph() const;

    // What RegisterGoods registered, released once by ReleaseGoods.
    BOOL m_bGoodsRegistered;
    WORD m_wRegisteredGoods;
    int m_nRegisteredPeriod;
    CWordArray m_arRegisteredExtra;

    // The graph that shows the cost-distribution mark: the first K-line chart
    // at a period of a day or more, or the first time-sharing chart; NULL none.
    CGraph* GetCostMarkGraph() const;
    void DrawCostMark(int nFlag);
    // The keyboard price cross and line preview (XOR: a second drawing erases).
    void DrawKeyboardCross(CDC* pDC);
    // The two lines of the price cross through a logical point (XOR).
    void DrawPriceLines(CDC* pDC, CPoint point);
    BOOL IsShownPair(WORD wGoodsId, int nPeriod) const;

    // Where the cross-hair's value label was last drawn (device units; empty none).
    CRect m_rcCrossLabel = CRect(0, 0, 0, 0);

    // The picture a full paint left in the memory bitmap, kept for the cursor's moves
    // (GraphPanePaintCursor.cpp): each graph's title row as it was under the title.
    CCursorPicture* m_pCursorPicture = nullptr;
    // The memory bitmap of the paint: one whose pixels the pane reads where the screen allows.
    BOOL CreatePictureBitmap(CDC* pDC, int cx, int cy);
    // TRUE when a paint of the logical rectangle draws every graph.
    BOOL DrawsEveryGraph(const CRect& rect) const;
    void BeginPictureCapture();
    void EndPictureCapture();
    void FreeCursorPicture();
    // The picture stands for the screen: no paint waits, mode 1, the size the same.
    BOOL CanMoveCursorOverPicture();
    // The titles of the picture drawn again for the cursor's bar: FALSE (the picture
    // forgotten) when a full paint would draw them otherwise.
    BOOL RedrawPictureTitles(std::vector<CRect>& changed);
    // The old cross-hair (at ptOld, its label at rcOldLabel) taken off the screen, the titles
    // following the cursor and the cross-hair at m_ptCursor drawn: FALSE when the picture
    // cannot serve (the caller repaints).
    BOOL MoveCursorOverPicture(CPoint ptOld, const CRect& rcOldLabel);

public:
    // A graph's title about to be drawn and drawn (CGraph::DrawTitle, through CGraphTitleScope).
    void BeginGraphTitle(CGraph* pGraph, CDC* pDC);
    void EndGraphTitle(CGraph* pGraph, CDC* pDC);
    // The kept picture no longer stands for the screen (data arrived, the graphs may draw).
    void ForgetPicture();
    // Titles were drawn straight onto the screen: the next move copies the picture's title rows.
    void ScreenTitlesDrawn();

protected:

    // Asynchronous history requests in the order the request library took them.
    std::deque<std::pair<WORD, int>> m_queueHisRequests;
    // The price registration of the goods was accepted (released with it).
    BOOL m_bPriceRegistered = FALSE;

    afx_msg LRESULT OnChangeGoods(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRelink(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg void OnFilePrint();
    afx_msg void OnUpdateFilePrint(CCmdUI* pCmdUI);
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnInitMenuPopup(CMenu* pPopup, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnValueZoom(UINT nID);
    afx_msg void OnEditFormulaOverlays();
    // The line of mode 2 has all its points: into its graph and the store.
    void FinishLine();
    // The grabbed points replace the graph's current line (and the store's copy).
    void ReplaceGrabbedLine(CGraph* pGraph, int nKind);
    // The active graph's current line taken off the screen at the grabbed points: the
    // graph, the line's kind and point count; NULL without a current line.
    CGraph* TakeMovedLineOff(int* pnKind, int* pnPoints);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnBarDataClosed(WPARAM wParam, LPARAM lParam);
    // The cycle-play offer of the Pause key.
    void OfferCyclePlay();
    void DeleteSelectedOverlay();
    // Step 2 of a typed text: TRUE when the text was an overlay command.
    BOOL HandleOverlayCommand(CString strText);
    BOOL HandleChartName(const CString& strText);
    void ToggleTimeDistribution(CGraph* pTimeChart);
    // A logical rectangle of the pane invalidated and the pane updated.
    void InvalidateLogical(CRect rect, BOOL bErase);
    // The points (logical) and their values into a line record of the graph.
    static void FillLineRecord(CGraph* pGraph, const CPoint* pPoints, int nCount, AnalysisLineRecord* pRecord,
                               AnalysisPoint* pValues);
    // Mode 0 around a page of the cursor's move, the cursor kept through the page's repaint.
    void PageForCursor(BOOL bForward);
    // Every graph's title (and period title) drawn again, with the cursor values when m_bCursorValues.
    void DrawCursorTitles();
    afx_msg void OnUpdateEditFormulaOverlays(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

    // ---- Chart, window-count, period, overlay and display commands (GraphPaneCharts*.cpp,
    // GraphPanePeriod*.cpp, GraphPaneOverlay*.cpp, GraphPaneDisplayCommands.cpp) ------------------
public:
    // The last direct overlay's same-scale answer: 1 yes, 2 no (0 none yet).
    BYTE m_nSameScaleAnswer = 0;

    // The chart-type commands (10035..10038, 10045, 10046, 33975, 33976, 32885, 32886, 34070).
    afx_msg void OnKLineChart();
    afx_msg void OnBarChart();
    afx_msg void OnClosePriceChart();
    afx_msg void OnTowerChart();
    afx_msg void OnPointFigureChart();
    afx_msg void OnShowNewPriceLine();
    afx_msg void OnTimeChart();
    afx_msg void OnTickChart();
    afx_msg void OnPriVolTable();
    afx_msg void OnPriVolGraph();
    afx_msg void OnTimePriVolTable();
    // Window count: 10018..10023 (1 to 6 windows), 10097 the next count.
    afx_msg void OnGraphCount(UINT nID);
    afx_msg void OnNextGraphCount();
    void RebuildWithGraphCount(int nCount);
    // Period commands 10024..10034 and the history refresh 10069.
    afx_msg void OnPeriodCommand(UINT nID);
    afx_msg void OnRefreshHistory();
    // The path of the local history file of the goods and period, empty when it has none.
    CString GetHistoryFilePath(WORD wGoodsId, int nPeriod) const;
    // Overlay 10014, remove an overlay 10085 and 10089, goods choice 10055, ex-rights 10058/10057/10056.
    afx_msg void OnOverlayGoods();
    afx_msg void OnRemoveOverlay();
    afx_msg void OnRemoveKLineOverlay();
    afx_msg void OnChooseGoods();
    afx_msg void OnPowerMode(UINT nID);
    // Display: cursor 10009, scale modes 1694..1696 and 10060..10062, drag view 10059, cost
    // distribution 10042, bar count 10063, ignored 33902 and 34032; their state handlers.
    afx_msg void OnCursorCommand();
    afx_msg void OnUpdateCursorCommand(CCmdUI* pCmdUI);
    afx_msg void OnActiveScaleMode(UINT nID);
    afx_msg void OnAllScaleMode(UINT nID);
    afx_msg void OnUpdateAllScaleMode(CCmdUI* pCmdUI);
    afx_msg void OnDragViewCommand();
    afx_msg void OnCostDistribution();
    afx_msg void OnUpdateChartOption(CCmdUI* pCmdUI);
    afx_msg void OnBarCountCommand();
    afx_msg void OnIgnoredCommand();

    // The cursor hidden, a line drawing ended, mouse mode 0, the pane invalidated and updated.
    void EndCursorAndRedraw();
    // Every graph and every child graph takes the value-scale mode.
    void SetScaleModeEverywhere(BYTE byMode);
    // The two cost-distribution tip windows made when missing.
    void CreateCostTips();
    // A graph and its children deleted; every goods overlay among them released once
    // (registration, history reference, id) and the overlay counter lowered.
    void DeleteGraphReleasingGoods(CGraph* pGraph);
    // Ends the cursor and line drawing, hides the analysis toolbar and deletes every graph
    // (DeleteGraphReleasingGoods); m_nActiveGraph is left as it is.
    void RemoveGraphsForRebuild();
    // The first graph's analysis lines replaced by those stored for the goods and period
    // (goods charts, tower and formula charts only).
    void ReloadAnalysisLines();
    // The pane's history references (goods and overlaid goods) moved from one period to
    // another (the same period: released and added again).
    void MoveHistoryReferences(int nOldPeriod, int nNewPeriod);
    // At the tick period: the text in a box ("提示") and the period becomes a day. TRUE when converted.
    BOOL ConvertFromTickPeriod(LPCSTR lpszText);
    // The main indicator over the first graph, with a visible window (none when it carries it already).
    void AddMainIndicator(int nFirstIndex, int nLastIndex);
    // A graph of the chart-name table (ChangeMainGraph), NULL when it cannot be made.
    CGraph* NewGraphOfName(const CString& strName, const CRect& rect, BOOL bHeldTimeChart);
    // TRUE when the first graph is a chart drawn over time.
    BOOL ShowsTimeChart() const;
    // The pane's client rectangle, (0, 0, 1, 1) without a window.
    CRect GetBuildRect() const;
    // Lays the graphs out over the client area (redrawing when asked).
    void LayoutInClient(BOOL bRedraw);

    // ---- Context menu, command routing, indicator commands (GraphPaneMenu.cpp,
    // GraphPaneIndicator.cpp) -------------------------------------------------------------------------
public:
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Frame command 60000: the main K-line's indicator off, or "MA" again.
    virtual void ToggleMainIndicator() override { SwitchMainIndicator(); }
    // The formula over the active graph (its other overlays go), the signals cleared.
    void AddIndicatorOverlay(const char* pszName);
    void SwitchMainIndicator();
    // Key 45 the next of MA, BOLL, PuBu, price cross, nothing, nothing; any other key the previous.
    void StepMainIndicator(int nKey);
    // A formula command of the range 2024..2524 (overlay or replacement of the selected graph).
    void RunFormulaCommand(int nFormula);
    // The popup menu of a right click at a device point (TRUE when one was shown).
    BOOL ShowGraphMenu(CPoint point);
    // The interval rectangle of the right button, drawn inverted (a second drawing erases it).
    void InvertRangeRect();
    // The program-wide index of the next formula of command 10098 and the position of 10011's cycle.
    static int s_nNextFormula;
    static int s_nChartCycle;

    BYTE m_bOverlayNextFormula = 0; // the next formula command overlays
    BYTE m_bMainIndicatorOff = 0;   // command 60000's state
    BYTE m_nIndicatorState = 0;     // StepMainIndicator's state, 0..5

    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg LRESULT OnParamChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnIndicatorSunMoon();
    afx_msg void OnIndicatorSar();
    afx_msg void OnIndicatorPuBu();
    afx_msg void OnIndicatorMa();
    afx_msg void OnIndicatorBoll();
    afx_msg void OnStepIndicatorCommand();
    afx_msg void OnCycleFormulaGraph();
    afx_msg void OnCycleChartType();
    afx_msg void OnPeriodStepCommand();
    afx_msg void OnDulVolumeGraph();
    afx_msg void OnFormTableOnly();
    afx_msg void OnClearSignal2();
    afx_msg void OnToggleChartTips();
    afx_msg void OnToggleLink();
    afx_msg void OnNoAction();
    afx_msg void OnUpdateChartsOnly(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDailyCommand(CCmdUI* pCmdUI);
    afx_msg void OnUpdateGraphsPresent(CCmdUI* pCmdUI);
    afx_msg void OnUpdateOverlayGoods(CCmdUI* pCmdUI);
    afx_msg void OnUpdateLineMode(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNoAction(CCmdUI* pCmdUI);
    afx_msg void OnUpdateLineTool(CCmdUI* pCmdUI);

    // ---- Navigation (GraphPaneNavigate.cpp) ------------------------------------------------------
    // F8: the next period of the cycle 1 .. 28800 (Ctrl the previous); other periods nothing.
    void StepPeriod();
    // PageUp (33) / PageDown (34) through the goods group.
    void StepGroupGoods(int nKey);
    // Left (37) / Right (39) with the cursor shown: one bar, an eighth of the view with Ctrl.
    void MoveCursorByKey(int nKey);
    // The price-cross marks of the K-lines of a day or more and of the time charts at the
    // marked bar: nFlag 0 off, 1 on (nothing while the price cross is off).
    void DrawCursorKeyMarks(int nFlag);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);

    // ---- Line-tool commands (GraphPaneLineCmds.cpp) -----------------------------------------------
    // The preview of a mouse line that has fewer points than its kind needs, erased.
    void ErasePendingMousePreview();
    // The line under construction given up: Esc for keyboard drawing, the mouse preview erased.
    void CancelPendingLine();
    afx_msg void OnSelectLineTool(UINT nID);
    afx_msg void OnEraseLines();
    afx_msg void OnLeaveLineModes();
    afx_msg void OnAnalysisMode();
    afx_msg void OnToggleKeyLineDraw();
    afx_msg void OnUpdateLineToolKind(CCmdUI* pCmdUI);
    afx_msg void OnUpdateLineEditMode(CCmdUI* pCmdUI);

    // ---- The right-button interval (GraphPaneRange.cpp) -------------------------------------------
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    // The ex-rights items of the pane's context menu: enabled for stocks only.
    virtual void OnPrepareContextMenu(HMENU hSubMenu) override;
    // The interval tips hidden and the selection rectangle erased.
    void EndRangeSelection();
    // Command 10092: every graph shows the interval.
    afx_msg void OnZoomToInterval();
    // The texts of the interval's two tips for its records (nCount from the earliest):
    // "起:" with the first bar's date and "止:" with the last, exchanged for a leftward drag.
    static void FormatIntervalTips(const void* pRecords, int nCount, int nPeriod, BOOL bForward, CString* pStart,
                                   CString* pEnd);
    // Commands 10090 (statistics of the interval) and 10083 (its bars in a table).
    afx_msg void OnIntervalStatistics();
    afx_msg void OnViewIntervalData();
    // Command 34062: the active graph's current trend line as a price alarm.
    afx_msg void OnTrendLineAlarm();
    // Enabled while the active graph's current line is a trend line.
    afx_msg void OnUpdateTrendLineAlarm(CCmdUI* pCmdUI);
    // The price field (0 open .. 3 close) of each point placed by the keyboard.
    BYTE m_byKeyPointPrices[3] = {};
    // The keyboard's line of k points into the first graph and the store.
    void FinishKeyboardLine(int nPoints);
    // The two interval tips' last end point (device units), for the move test of the end tip.
    CPoint m_ptLastTipEnd = CPoint(-1, -1);

    // ---- Colour styles and the formatted table's layout (GraphPaneStyles.cpp) -----------------------
    // Colour styles 2..5 load the presets GraphSysStyle1..4.dis into this pane.
    virtual void SetColorStyle(int nStyle) override;
    // Parts of FormPriInfo.dat: a NULL font or a zero count leaves its part as it was.
    void SaveFormPriInfo(HFONT hFont1, HFONT hFont2, int nRows, int nColumns);
    afx_msg void OnFormTableLayout();
    afx_msg void OnFormTableSysLayout();
    // Set by SetColorStyle for the first graph's period title.
    BOOL m_bShowPeriodTitle = FALSE;

    // ---- Tick table columns and the large-trade threshold (GraphPaneTickColumns.cpp) ------------
    afx_msg void OnTickTableOptions();
    afx_msg void OnBigTradeVolume();
    // The deal-volume filter of the active time price/volume table: the
    // pane's threshold applied (10073), the filter off (10075).
    afx_msg void OnTickFilterOn();
    afx_msg void OnTickFilterOff();

    // ---- Text export, bitmap and bar copy (GraphPaneExport.cpp) ---------------------------------------
    // What ExportText writes: records of a goods (bars, or ticks at period 0).
    struct ExportRequest
    {
        int nCount;
        const void* pRecords; // CPeriodRecord, or CTickRecord at period 0
        int nPeriod;
        int nDecimals;
        BYTE goods[36];       // the first 36 bytes of the goods record
        short nGoodsValue;    // the goods record's 16-bit field at byte 36
    };
    // temp.txt in the current directory (a work file moved over it), then Notepad on it: 1;
    // 0 when the file cannot be written (nothing started).
    int ExportText(ExportRequest request);
    // The text of ExportText (GBK, CR LF).
    static CString FormatExportText(const ExportRequest& request);
    // The text of command 10082 for bars of a goods; empty when nothing is to be copied.
    static CString FormatBarCopyText(const CGoodsMainInfo& goods, const void* pRecords, int nCount, int nPeriod,
                                     int nDecimals);
    afx_msg void OnCopyIntervalBitmap();
    afx_msg void OnCopyBars();
    afx_msg void OnExportTimeRange();

    // ---- One graph's settings (GraphPaneGraphSettings.cpp) --------------------------------------------
    // The selected graph when it carries the selected flag, else its selected overlay when that does; NULL.
    CGraph* GetSettingsTarget() const;
    afx_msg void OnGraphColor(UINT nID);
    afx_msg void OnGraphFlag(UINT nID);
    afx_msg void OnFormulaParams();
    afx_msg void OnFormulaLineColors();
    afx_msg void OnLineStyle();
    afx_msg void OnPointFigureParams();
    afx_msg void OnPointFigureColors();
    afx_msg void OnNewPriceLineN();
};

// The screen device context of the main window (the desktop's without one),
// released by its destructor.
class CMainScreenDC
{
public:
    CMainScreenDC();
    ~CMainScreenDC();
    CMainScreenDC(const CMainScreenDC&) = delete;
    CMainScreenDC& operator=(const CMainScreenDC&) = delete;
    HDC Handle() const { return m_hDC; }

private:
    HWND m_hWnd;
    HDC m_hDC;
};

// A rebuild of the pane's graphs from construction to destruction: the wait
// cursor shows and pushed records wait (the pane's ready flag cleared); the
// flag found is put back at the end rather than forced on, since a message box
// of a command lets update handlers run meanwhile.
class CGraphRebuildScope
{
public:
    explicit CGraphRebuildScope(CGraphPane* pPane)
        : m_pPane(pPane), m_hOld(::SetCursor(::LoadCursor(NULL, IDC_WAIT))), m_bWasReady(pPane->m_bMouseReady)
    {
        m_pPane->m_bMouseReady = FALSE;
    }
    ~CGraphRebuildScope()
    {
        m_pPane->m_bMouseReady = m_bWasReady;
        ::SetCursor(m_hOld);
    }
    CGraphRebuildScope(const CGraphRebuildScope&) = delete;
    CGraphRebuildScope& operator=(const CGraphRebuildScope&) = delete;

private:
    CGraphPane* m_pPane;
    HCURSOR m_hOld;
    BOOL m_bWasReady;
};

// A graph's title row being drawn: the pane told before and after, so that a
// paint can keep what lies under the row.
class CGraphTitleScope
{
public:
    CGraphTitleScope(CGraphPane* pPane, CGraph* pGraph, CDC* pDC) : m_pPane(pPane), m_pGraph(pGraph), m_pDC(pDC)
    {
        m_pPane->BeginGraphTitle(m_pGraph, m_pDC);
    }
    ~CGraphTitleScope() { m_pPane->EndGraphTitle(m_pGraph, m_pDC); }
    CGraphTitleScope(const CGraphTitleScope&) = delete;
    CGraphTitleScope& operator=(const CGraphTitleScope&) = delete;

private:
    CGraphPane* m_pPane;
    CGraph* m_pGraph;
    CDC* m_pDC;
};
