#pragma once
// CGraphPane: the chart pane, a pane of type 3 that shows one goods as a column
// of graphs (CGraph, terminal/charts/Graph.h). This file holds what the charts
// read of their owner: the display settings (colours, fonts, options and the
// style table), the goods, period and bar count, the cursor and drag values,
// the tip window, the ex-rights values, the graph list, the device-context
// mapping (y upwards) and the small services the charts call. The graph list
// file, the layout of the graphs, the pane's own page-file data and painting
// join the class later.
#include "Pane.h"

#include "Dc.h"
#include "GdiObject.h"
#include "Geometry.h"
#include "ObArray.h"

class CGraph;
class CChartTip;
class CPrintInfo;
struct CGoodsPriceExItem;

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

// Whether a formula chart computes volumes (its formula is "VOLUME", any case):
// the formula chart installs the answer; without it no formula chart is one.
typedef BOOL (*PFN_IS_VOLUME_FORMULA)(CGraph* pGraph);
PFN_IS_VOLUME_FORMULA Gf_SetVolumeFormulaTest(PFN_IS_VOLUME_FORMULA pfnTest);

class CGraphPane : public CPane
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
    // not in the list (NULL, an overlay) takes the entry after the last graph.
    COLORREF GetGraphAxisColor(CGraph* pGraph) const;
    // TRUE for graphs of types 108 and 167 and for a formula chart of volumes.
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

    // ---- Members (public: the charts read and write them) ---------------------------------------
    BOOL m_bColorPrint;
    int m_nCursorBar;  // cursor offset from the first visible record of the main graph
    CObArray m_arGraphs; // CGraph*, index 0 the main graph; owned
    int m_nMouseMode;  // 1 while the cursor is shown
    INT32 m_nStyle[GRAPH_STYLE_COUNT];
    float m_fValueZoom;
    int m_nOverlayGoodsCount;
    CChartTip* m_pChartTip;

    // Display settings, in the order of the graph list file's owner.
    int m_nCostLevels;
    BYTE m_bShowCostDistribution;
    BYTE m_bClickTogglesQuery;
    BYTE m_byOverlayScaleMode;
    int m_nBarCount; // 20..2000
    int m_nReserved30;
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

    int m_nPeriod; // minutes: 0 ticks, 1440 day, 7200 week, 28800 month
    WORD m_wGoodsId; // 0xFFFF none
    BYTE m_byPowerMode; // ex-rights adjustment: 0 none, 1 forward, 2 backward
    BYTE m_nPrevPowerMode;
    WORD m_wPowerGoods;     // goods for which the missing ex-rights message was last considered
    BOOL m_bPowerMissing;   // that message was shown
    BOOL m_bRecalcValues;   // the adjustment mode changed: the values are to be loaded again
    BOOL m_bCursorValues;   // a horizontal drag also moves the cursor offset
    CRect m_rcLineHandle[3]; // handles of the selected analysis line, written by its drawing

protected:
    // The default fonts, style table, colours and options.
    void SetDefaultDisplay();
    // A font of the defaults: nPoints high on the main window's screen, weight and face.
    void CreateDefaultFont(CFont& font, LOGFONT& lf, int nPoints, int nWeight, const char* pszFace);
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
