#pragma once
// CGraph: the base of every chart and price table that a chart pane
// (CGraphPane) shows. It keeps the graph type, the owner pane and the display
// settings copied from it, the graph and plotting rectangles, the visible
// window of records (indexes counted back from the newest record of the history
// cache: -1 the newest), the value range with its linear, percentage or
// logarithmic scale, the analysis lines drawn by the user (seven kinds), the
// overlaid child graphs, the outer drawing with its margins, frame, axes, title
// and legend, and the graph's page-file form.
//
// Coordinates are logical units of the pane's mapping, y upwards: in every
// rectangle of a graph top > bottom, and a margin at the bottom is added to the
// bottom coordinate.
//
// Page-file form (little-endian, after the class record): type u16; time axis,
// value axis, vertical grid, horizontal grid, frame, name label, value-axis
// side, name side, the persisted word (9 x 4); three calculation parameters
// (12); six line colours, six line styles, six reserved values (3 x 24); up,
// down, flat, value-axis and time-axis colours (5 x 4); the two solid bytes;
// mark colour (4); legend (4); scale mode (1); overlay index (1); background
// (4); the low byte of the same-scale flag (1); the overlays (count, then each
// graph with its class record); the kind mask (4); per kind 0..6 the line
// count (4) and per line the anchor point (16), the flag (2) and the line
// record (72); the current line (4) and its kind (1). A graph without overlays
// and lines is 198 bytes. Pages whose chart version is below 1 hold lines of
// 58 bytes: anchor value and position, the flag, the three screen points, the
// three value points' values and positions.
#include "Archive.h"
#include "Collections.h"
#include "Dc.h"
#include "Geometry.h"
#include "ObArray.h"
#include "Object.h"
#include "PtrArray.h"
#include "String.h"
#include "Time.h"
#include "WordArray.h"

#include <stddef.h>

class CGraph;
class CGraphPane;
class CChartTip;

// TRUE when the exchange's bit is set in a market clear or close record's
// 8-byte exchange mask (what OnRealTimeData gets for those records); codes of
// 64 and more never are.
BOOL Gf_IsExchangeInClearMask(const void* pMask, int nExchange);

// ---- Graph types ---------------------------------------------------------------------------------
typedef WORD GraphType;
const GraphType GRAPH_FORM_PRICE_TABLE = 100;
const GraphType GRAPH_HISTORY_TABLE = 101;
const GraphType GRAPH_PRICE_VOLUME_TABLE = 102;
const GraphType GRAPH_PRICE_VOLUME_GRAPH = 103;
const GraphType GRAPH_TIME_PRICE_VOLUME_TABLE = 104;
const GraphType GRAPH_TICK = 105;
const GraphType GRAPH_TIME = 106;
const GraphType GRAPH_CLOSE_PRICE = 107;
const GraphType GRAPH_VOLUME = 108;
const GraphType GRAPH_KLINE = 110;
const GraphType GRAPH_BAR = 111;
const GraphType GRAPH_OX = 134;
const GraphType GRAPH_NEW_PRICE_LINE = 135;
const GraphType GRAPH_TOWER = 136;
const GraphType GRAPH_ASK_BID_QUEUE = 138;
const GraphType GRAPH_FORMULA = 139;
const GraphType GRAPH_TIME_PRICE_VOLUME_TABLE2 = 140;
const GraphType GRAPH_SIGNAL_FIRST = 143;
const GraphType GRAPH_SIGNAL_LAST = 145;
const GraphType GRAPH_PRICE_ADD = 146;
const GraphType GRAPH_PRICE_SUBTRACT = 147;
const GraphType GRAPH_PRICE_MULTIPLY = 148;
const GraphType GRAPH_PRICE_DIVIDE = 149;
const GraphType GRAPH_TWO_WAY_VOLUME = 166;
const GraphType GRAPH_SPECIAL_VOLUME = 167;

// The display name of a type ("" for an unknown type).
const char* Gf_GetGraphTypeName(WORD wGraphType);
// 2 intraday charts and tables, 0 period price charts, 1 all others.
int Gf_GetGraphClassOfType(WORD wGraphType);
// The price charts whose range the pane's vertical zoom scales (107, 110, 111, 136, 139, 146..149).
BOOL Gf_IsPriceChartType(WORD wGraphType);
// The price-arithmetic charts (146..149), whose records are ResultItems.
inline BOOL Gf_IsPriceArithmeticType(WORD wGraphType)
{
    return wGraphType >= GRAPH_PRICE_ADD && wGraphType <= GRAPH_PRICE_DIVIDE;
}

// Value scale modes (m_byScaleMode).
typedef BYTE ValueScaleMode;
const ValueScaleMode SCALE_LINEAR = 1;
const ValueScaleMode SCALE_PERCENT = 2; // linear, overlays share the range, labels in % of m_fBaseValue
const ValueScaleMode SCALE_LOG = 3;

// The float that marks a missing value, and its y coordinate.
const float GRAPH_NO_VALUE = 2147483648.0f;
const int GRAPH_NO_Y = (int)0x80000000;
// The empty state of the minimum of a range.
const float GRAPH_EMPTY_MIN = 3.4028233e32f;

// Analysis-line kinds: a single bit each, its list index the bit position.
// Operations that take a kind as an int accept these seven and ignore other values.
enum AnalysisLineKind : int
{
    ANALYSIS_TREND_LINE = 1,
    ANALYSIS_PARALLEL_LINES = 2,
    ANALYSIS_GANN_FAN = 4,
    ANALYSIS_GOLDEN_SECTION = 8,
    ANALYSIS_SPEED_LINES = 16,
    ANALYSIS_CYCLE_LINES = 32,
    ANALYSIS_RESERVED_LINE = 64 // draws nothing
};
const int ANALYSIS_KIND_COUNT = 7;


#pragma pack(push, 1)
// One point of an analysis line in values.
struct AnalysisPoint
{
    float m_fValue = 0.0f;
    INT32 m_nPosition = 0; // record index (the anchor block: the bar's time)
    INT32 m_time = 0;      // not used, 0
    INT32 m_nReserved = 0; // not used, 0
};
// One analysis line: the screen points of its last drawing and its value points.
struct AnalysisLineRecord
{
    POINT m_ptScreen[3] = {};
    AnalysisPoint m_points[3];
};
// One item of the price-arithmetic charts: the first goods' bar time and the result.
struct ResultItem
{
    INT32 m_time = 0;
    float m_fValue = 0.0f;
};
#pragma pack(pop)
// One ex-rights event of a stock (the 'h'/3 reply's records): ratios per ten
// shares, prices and cash in money, dates as 32-bit times.
struct PowerRecord
{
    INT32 m_time1 = 0;          // not used
    float m_fRatio2 = 0.0f;     // shares whose amount is subtracted
    float m_fPrice2 = 0.0f;
    INT32 m_tmFirstDate = 0;    // kept, not read
    INT32 m_time2 = 0;          // not used
    float m_fCash = 0.0f;       // cash per ten shares
    INT32 m_time3 = 0;          // not used
    INT32 m_tmThirdDate = 0;    // kept, not read
    INT32 m_nUnused[4] = {};
    float m_fRatio4 = 0.0f;     // counted in the denominator only
    INT32 m_nUnused2 = 0;
    INT32 m_tmExRights = 0;     // splits the records into before and after
    float m_fRatio1 = 0.0f;     // shares whose amount is added
    float m_fPrice1 = 0.0f;
    float m_fRatio3 = 0.0f;     // counted in the denominator only
    float m_fFactor = GRAPH_NO_VALUE; // computed once per request; 0 when unusable
};
// The reply record of 'h'/3.
const int POWER_REPLY_RECORD_SIZE = 52;
static_assert(sizeof(AnalysisPoint) == 16, "analysis point is 16 bytes");
static_assert(offsetof(AnalysisPoint, m_nPosition) == 4, "analysis point layout");
static_assert(offsetof(AnalysisPoint, m_time) == 8, "analysis point layout");
static_assert(sizeof(AnalysisLineRecord) == 72, "analysis line record is 72 bytes");
static_assert(offsetof(AnalysisLineRecord, m_points) == 24, "analysis line record layout");
static_assert(sizeof(ResultItem) == 8, "price-arithmetic item is 8 bytes");

// The list index 0..6 of an analysis-line kind: for 2 to 64 the number of whole
// halvings down to 1 (the bit position of a single-bit kind); 0 for 1, for 0
// and below and above 64.
int Gf_BitFlagToIndex(int nKind);
// The kind flag of a list index 0..6 (1 << index); 0 for any other index.
AnalysisLineKind Gf_IndexToBitFlag(int nIndex);
// TRUE for the seven single-bit kinds 1, 2, 4 ... 64.
BOOL Gf_IsAnalysisKind(int nKind);
// The number of points of a kind (2 or 3); 0 for a value that is not a kind.
int Gf_GetAnalysisPointCount(int nKind);
// Point blocks (AnalysisPoint arrays) and line records (AnalysisLineRecord)
// pass between the chart, the chart pane and the analysis-line store, and
// whoever holds one last frees it: all of them are made and freed by this one
// pair. A new block is zeroed (CMemoryException when memory is short); freeing
// NULL does nothing.
void* Gf_AllocAnalysisBlock(size_t nBytes);
void Gf_FreeAnalysisBlock(void* pBlock);
// The allocator behind the pair; NULL (or a NULL function) restores the
// default. Tests put a counting one here.
struct ANALYSIS_BLOCK_ALLOCATOR
{
    void* (*pfnAlloc)(size_t nBytes); // zeroed bytes, or NULL
    void (*pfnFree)(void* pBlock);
};
void Gf_SetAnalysisBlockAllocator(const ANALYSIS_BLOCK_ALLOCATOR* pAllocator);
// One line in the form the charts and the analysis-line store write: the
// anchor point (16 bytes: the first point of the block), the flag (u16) and
// the line record (72); a NULL block is written as zeros.
void Gf_WriteAnalysisLine(CArchive& ar, const AnalysisPoint* pAnchor, WORD wFlag, const AnalysisLineRecord* pRecord);
// Reads one line of that form; CArchiveException (endOfFile) when the data ends first.
void Gf_ReadAnalysisLine(CArchive& ar, AnalysisPoint* pAnchor, WORD& wFlag, AnalysisLineRecord* pRecord);

// A step rounded to one significant digit (1, 5, 10 below 10; at most 1000000000).
int Gf_RoundStepValue(float x);
// Bytes of a GBK text of nLength bytes, at most nMax, that end at a character boundary.
int Gf_GbkCut(const char* psz, int nLength, int nMax);
// Writes a one-line text (nLength bytes; -1: up to its end) placed in a rectangle
// of the device context's mapping as nFormat asks (DT_LEFT, DT_CENTER or
// DT_RIGHT; DT_TOP, DT_VCENTER or DT_BOTTOM), by the text's own alignment point:
// right whether y grows upwards, as in the charts, or downwards.
void Gf_DrawTextInRect(CDC* pDC, const char* pszText, int nLength, const CRect& rect, UINT nFormat);
// The sixteen chart colours (0x00BBGGRR): the overlays' colours, the formula
// charts' line colours and the pane dialogs' colour choices.
extern const COLORREF g_crChartColors[16];
// 10 to the power n, n held to 0..8 (a damaged or unset decimals count).
int Gf_PowerOfTen(int n);

// Texts of the later chart classes for the title row, chosen by their run-time
// classes: each class fills its hook.
struct GraphTitleHooks
{
    // A formula chart: the names and colours of its lines.
    void (*pfnFormulaLines)(CGraph* pGraph, CStringArray& arNames, CDWordArray& arColours) = nullptr;
    // A time chart: its two legend texts.
    void (*pfnTimeLegend)(CGraph* pGraph, CString& strFirst, CString& strSecond) = nullptr;
};
GraphTitleHooks& Gf_GetGraphTitleHooks();

class CGraph : public CObject
{
    DECLARE_SERIAL(CGraph)
public:
    CGraph();
    CGraph(const CRect& rect, CGraphPane* pPane);
    virtual ~CGraph();

    // ---- Virtual operations in slot order (after CObject's five) -------------------------------
    virtual void Serialize(CArchive& ar) override;
    virtual void DrawExtra(CDC* pDC, int nPos, int nFlag);
    // Value text of the record under the pane's cursor; the time carries no value.
    virtual void GetValueText(CTime* pTime, CString* pText);
    virtual COLORREF GetTitleColor();
    virtual void DrawHighlight(CDC* pDC);
    // Tip for a point in client device units; FALSE when none was shown.
    virtual BOOL ShowTip(CPoint point);
    // nParts: 1 the x coordinate, 2 the y coordinate, 3 both.
    virtual void ValueToY(const AnalysisPoint* pSrc, POINT* pDst, int nCount, int nParts);
    // The x of visible bar i (0 the first shown): every drawing of a bar, the
    // whole chart and the live newest bar alike, places it here.
    float BarX(int i) const { return (float)m_rectPlot.left + (float)i * m_fBarWidth; }
    // Half the width of a bar's slot, for the bodies and the live newest bar.
    float BarHalfWidth() const { return (m_fBarWidth + 0.5f) / 2; }
    virtual void YToValue(const POINT* pSrc, AnalysisPoint* pDst, int nCount, int nUnused);
    virtual CTime GetCursorTime(CTime* pTime, int nIndex);
    virtual int GetCursorIndex(CTime time);
    virtual void* GetTimeRangeData(CTime timeFrom, CTime timeTo, WORD* pwCount);
    virtual void* GetPeriodData(int* pnLast, WORD* pwCount);
    virtual void* GetLastRecord(int* pbComplete);
    virtual void DrawTitle(CDC* pDC, int nFlag);
    virtual void LoadPaneSettings();
    virtual void Draw(CDC* pDC, int nFlag);
    // nOrientation 2 a vertical line at x = nPos, else a horizontal one at y = nPos.
    virtual void DrawDotLine(CDC* pDC, int nOrientation, int nPos, int nUnused);
    // nSide 0 left, 4 right; the result is the column width.
    virtual int DrawNameLabel(int x, int y, int nSide, CDC* pDC, int nUnused);
    virtual void DrawPureGraph(CRect* pRect, CDC* pDC);
    virtual void SetGraphRect(const CRect& rect, BOOL bRedraw);
    virtual WORD GetDecimals();
    virtual void ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin);
    virtual int ReservedQuery();
    virtual float GetScaleStep(float fMax, float fMin, int nTextHeight);
    virtual void* CalcLayout();
    virtual int DrawTimeAxis(CDC* pDC, void* pRecords, int nUnused);
    virtual int DrawValueAxis(CDC* pDC, void* pRecords, int nUnused);
    // The cached-value charts move their cache window here; NULL in the base.
    virtual float* ReadValueWindow(WORD wGoodsId, int nPeriod, int* pnLast, WORD* pwCount);
    virtual CString GetGraphName();
    virtual const char* GetLegendText(int* pnLength);
    virtual void GetTimeText(int nPos, const char** ppText, const double** ppValues, const BYTE** ppFlags);
    virtual void ScrollTo(int nUnused, int nBars);
    // 0 back a third, 1 forward a third, 2 back a whole count, 3 forward a whole count.
    virtual BOOL ScrollBars(int nCommand);
    virtual BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    // The pane changed goods: the newest records, no lines, the new decimals.
    virtual void ResetForGoods();
    virtual int OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId);
    virtual int OnRealTimeData2(int nRecordType, void* pData, WORD wGoodsId);
    virtual void* UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin, WORD wGoodsId);
    virtual void DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag);
    // How the hooks draw a newest bar that stays within the value range:
    // NEWEST_OVER_PICTURE, the bar drawn over the picture (a changed one over a
    // repaint of the graph); NEWEST_REPAINT, the graph repainted; NEWEST_COLUMN,
    // only the newest bar's column and the title band drawn again (RedrawArea).
    // Asked after the newest record was taken in. The base: over the picture.
    enum
    {
        NEWEST_OVER_PICTURE = -1,
        NEWEST_REPAINT = 0,
        NEWEST_COLUMN = 1
    };
    virtual int NewestColumnMode(BOOL bAppended);
    // Clears an area (logical units, within the graph rectangle) to the pane's
    // background and draws in it what a full draw of the graph draws there.
    // nParts: REDRAW_TITLES, the title band lies in it; REDRAW_NEW_UNDER, what
    // lies under the bars there changed too (a new bar's grid line and time
    // label). The base draws nothing.
    enum
    {
        REDRAW_TITLES = 1,
        REDRAW_NEW_UNDER = 2
    };
    virtual void RedrawArea(CDC* pDC, const CRect& rectArea, int nParts);
    virtual WORD GetGoodsId();
    virtual int GetPeriod();

    // ---- Other operations -------------------------------------------------------------------------
    // Owner of this graph and of every overlay; the ex-rights records go.
    void SetOwnerPane(CGraphPane* pPane);
    CGraphPane* GetOwnerPane() const { return m_pPane; }
    int GetGraphClass() const { return Gf_GetGraphClassOfType(m_wGraphType); }
    BOOL IsShowPeriodTitle() const { return m_bShowPeriodTitle; }
    BOOL IsShowTimeAxis() const { return m_bShowTimeAxis; }
    BOOL IsShowValueAxis() const { return m_bShowValueAxis; }
    BOOL IsValueAxisRight() const { return (BYTE)m_bValueAxisRight; }
    BOOL IsNameRight() const { return (BYTE)m_bNameRight; }
    BOOL IsShowFrame() const { return m_bShowFrame; }
    BOOL IsShowName() const { return m_bShowName; }
    COLORREF GetLineColor(int nIndex) const;
    int GetVisibleBarCount() const;
    void SetShowPeriodTitle(BOOL bShow) { m_bShowPeriodTitle = bShow; }
    void SetShowTimeAxis(BOOL bShow) { m_bShowTimeAxis = bShow; }
    void SetShowValueAxis(BOOL bShow) { m_bShowValueAxis = bShow; }
    void SetSameScaleOverlay(BOOL bSame) { m_bSameScaleOverlay = bSame; }
    void SetShowOwnScale(BOOL bShow) { m_bShowName = bShow; }
    // A device context of the pane window; NULL without a pane window.
    CDC* GetPaneDC();
    void ReleasePaneDC(CDC* pDC);
    CChartTip* GetChartTip() const;
    // Circulating shares of the goods: 0 without goods, 10000 when unknown.
    DWORD GetCirculation();
    void DrawPolyline(CDC* pDC, const POINT* pPoints, int nCount);
    void DrawAnalysisLines(CDC* pDC);
    // One stored line through the routine of its kind (the line kinds draw it).
    int DrawAnalysisLine(CDC* pDC, int nKindFlag, int nIndex, int nFlag);
    void OnPaneCommand(UINT nCommand) {}
    int GetOverlayCount() const { return (int)m_arrOverlays.GetSize(); }
    CGraph* GetOverlay(int nIndex) const;
    void AddOverlay(CGraph* pGraph);

    // Axes, title and legend.
    void DrawFrame(CRect* pRect, CDC* pDC, int nUnused);
    // nKind 1 time axis, 2 value axis.
    void DrawGridLine(CDC* pDC, int nKind, int x, int y, const char* pszText, int nTextHeight, BOOL bTick,
                      int nUnused);
    // Row of the legend under a point in device units (0 the graph, k the k-th overlay), -1 none.
    int HitTestLegend(int x, int y);
    // The period title "name[code period]" above the plot (stored in m_strTitle and its
    // rectangle in m_rectPeriodTitle): drawn with bDraw, erased in the device context's
    // background colour without; nFormat 0 left-aligned, otherwise right-aligned.
    // Returns the text height + 3, 0 when the chart has no goods.
    int DrawPeriodTitle(CDC* pDC, BOOL bDraw, UINT nFormat = 0);
    // The part of the chart under a logical point: -1 none, 0 the period title, 1 the
    // name label, 2 the value axis, 3 the time axis, 4 the plot (every point of an intraday chart).
    int HitTestRegion(CDC* pDC, int x, int y);
    // The close mark (13 x 13, an X in a square) in the graph rectangle's top-right corner.
    void DrawCloseBox(CDC* pDC, int nUnused1 = 0, int nUnused2 = 0, int nUnused3 = 0, int nUnused4 = 0);
    // Text of a period in minutes: "TICK", "5分钟", "日线", "周线", "月线", "2日" ...
    static CString GetPeriodText(int nPeriod);
    // The margins of the graph rectangle: draws the name label, returns the insets.
    void CalcMargins(CDC* pDC, int* pnLeft, int* pnRight);

    // Bar-time text in a static buffer the next call overwrites.
    static const char* FormatBarTime(CTime time, int nPeriod);
    // Iterates over record times: pRecord starts at a record, NULL goes on.
    // FALSE when the record has no time (period records only).
    static BOOL NextRecordTime(const void* pRecord, CTime* pTime, BOOL bPeriod);
    static CTime GetRecordTimeAt(const void* pRecords, int nIndex, int nPeriod);

    // Ex-rights: scales the records between the times by the pane's mode
    // (fetching the goods' events first when the goods changed); 1 when any was scaled.
    BYTE AdjustPowerData(void* pRecords, WORD wCount, CTime timeFrom, CTime timeTo);
    // Asks the server ('h'/3) for the goods' events and takes the reply.
    void RequestPowerData();
    // Takes an 'h'/3 reply for the goods: FALSE (records kept) when it is malformed.
    BOOL TakePowerReply(const char* pReply, unsigned long nLength, WORD wGoodsId);
    // The factor of event nIndex from the previous close (scaled integer price).
    void CalcPowerFactor(int nPrevClose, int nIndex);
    WORD GetPowerNum() const { return m_wPowerNum; }

    // Deletes every line of every kind.
    void RemoveAllLines();

    // ---- Analysis lines ------------------------------------------------------------------------
    // Every call hands its block over: a block the chart does not keep (a
    // value that is not a kind, an index outside the list) is freed here.
    // The store's object's first lists of each of the three sets of seven:
    // the chart's lines are replaced by copies (anchors of 16 bytes).
    void SetAnalysisLines(CPtrArray* pPoints, CWordArray* pFlags, CPtrArray* pRecords);
    void AddAnalysisRecord(AnalysisLineRecord* pRecord, int nKind);
    // The points' positions become their bars' times; the line is drawn and current.
    void AddAnalysisLine(AnalysisPoint* pPoints, int nKind);
    void SetAnalysisRecord(AnalysisLineRecord* pRecord, int nKind, int nIndex);
    void SetAnalysisLine(AnalysisPoint* pPoints, int nKind, int nIndex);
    // Erases the kind's lines from the screen and deletes them.
    void RemoveAnalysisLines(int nKind);
    // A logical point: highlights the first line under it (TRUE).
    BOOL SelectAnalysisLineAt(CPoint point);
    // A logical point: deletes the first line under it, also from the store (TRUE).
    BOOL EraseAnalysisLineAt(CPoint point);
    static BOOL IsNearLine(int px, int py, int x1, int y1, int x2, int y2, BOOL bUnbounded);
    static BOOL IsNearSegment(int px, int py, int x1, int y1, int x2, int y2);
    // Moves the two ends of a trend line into the value range along the line.
    void ClipTrendLine(AnalysisPoint* pOut, const AnalysisPoint* pIn);
    // The current line's record, NULL for none.
    AnalysisLineRecord* GetCurrentLine() const;
    // The current line's kind, 0xFF while there is none.
    AnalysisLineKind GetCurrentLineKind() const { return AnalysisLineKind(m_byCurLineKind); }
    int GetCurrentLineIndex() const;

    // The figures of the kinds: pPoints in logical units, rcStretch the plotting
    // rectangle (logical), ptHit in device units. Drawing (bDraw): exclusive-or,
    // result 0; hit test: 1 when ptHit lies near one of the figure's lines.
    int DrawTrendLine(CDC* pDC, const POINT* pPoints, const CRect& rcStretch, int nHighlight, CPoint ptHit,
                      BOOL bDraw, BOOL bInside);
    int DrawParallelLines(CDC* pDC, const POINT* pPoints, const CRect& rcStretch, int nHighlight, CPoint ptHit,
                          BOOL bDraw);
    int DrawGannFan(CDC* pDC, const POINT* pPoints, const CRect& rcStretch, int nHighlight, CPoint ptHit, BOOL bDraw);
    int DrawGoldenSection(CDC* pDC, const POINT* pPoints, const CRect& rcStretch, BOOL bLabels, int nHighlight,
                          CPoint ptHit, BOOL bDraw, int nUnused = 0);
    int DrawSpeedLines(CDC* pDC, const POINT* pPoints, const CRect& rcStretch, int nHighlight, CPoint ptHit,
                       BOOL bDraw);
    int DrawCycleLines(CDC* pDC, const POINT* pPoints, const CRect& rcStretch, int nHighlight, CPoint ptHit,
                       BOOL bDraw);
    int DrawReservedLine(CDC* pDC, const POINT* pPoints, const CRect& rcStretch, int nHighlight, CPoint ptHit,
                         BOOL bDraw);
    // Stretches the line through the two ends to the rectangle (device units, y downwards).
    static void ExtendLineToRect(int& x1, int& y1, int& x2, int& y2, int left, int top, int right, int bottom);

    // ---- Members, in declaration order -------------------------------------------------------
    CGraphPane* m_pPane;
    WORD m_wDecimals;
    CString m_strTitle;
    CPtrArray m_arrLinePoints[ANALYSIS_KIND_COUNT];  // AnalysisPoint blocks (new[]), owned
    CWordArray m_arrLineFlags[ANALYSIS_KIND_COUNT];
    CPtrArray m_arrLineRecords[ANALYSIS_KIND_COUNT]; // AnalysisLineRecord, owned
    int m_nCurLine;
    BYTE m_byCurLineKind;
    WORD m_wOverlayGoodsId;
    signed char m_chOverlayIndex;
    int m_nMenuId;
    COLORREF m_crLine[6];
    int m_nLineStyle[6];
    int m_nReserved[6];
    COLORREF m_crUp;
    COLORREF m_crDown;
    COLORREF m_crFlat;
    COLORREF m_crBack;
    COLORREF m_crValueAxis;
    COLORREF m_crTimeAxis;
    BYTE m_bSolidUp;
    BYTE m_bSolidDown;
    BOOL m_bShowPeriodTitle;
    BOOL m_bShowTimeAxis;
    BOOL m_bShowValueAxis;
    BOOL m_bShowHGrid;
    BOOL m_bShowVGrid;
    BOOL m_bShowLegend;
    BOOL m_bShowFrame;
    BOOL m_bShowName;
    BOOL m_bValueAxisRight;
    BOOL m_bNameRight;
    WORD m_wPowerNum;
    PowerRecord* m_pPowerData; // ex-rights records (new[]), owned
    WORD m_wPowerGoodsId;
    BOOL m_bSameScaleOverlay;
    CRect m_rectLegend;
    CRect m_rectPeriodTitle;
    // The alignment the period title was last drawn with (the live update draws it so again).
    UINT m_nPeriodTitleFormat = 0;
    CPoint m_ptAnchor;
    float m_fBaseValue;
    BYTE m_byScaleMode;
    BYTE m_bSelected;
    COLORREF m_crMark;
    CSize m_sizeGraphOffset;
    int m_nGoldenLabelWidth;
    WORD m_wGraphType;
    int m_nMarkIndex;
    float m_fMaxValue;
    float m_fMinValue;
    float m_fMaxGraphValue;
    float m_fMinGraphValue;
    DWORD m_dwLineKinds;
    CRect m_rectGraph;
    CRect m_rectPlot;
    int m_nFirstIndex;
    int m_nLastIndex;
    float m_fBarWidth;
    BOOL m_bFollowNewest;
    BOOL m_bRecalcRange;
    DWORD m_dwPersisted;
    int m_nCalcParams[3];
    CObArray m_arrOverlays; // CGraph*, owned; slots may be NULL

protected:
    void CommonConstruct();
    void DeleteOverlays();
    // Every overlay takes this graph's first and last index.
    void SyncOverlayWindow();
    // The size of one of the graph's records: a ResultItem for the price
    // arithmetic charts, else a tick or a period record.
    size_t RecordSizeOf(int nPeriod) const;
    // The records of the visible window as the cache delivers them: their
    // first and last index; NULL without records.
    void* GetVisibleRecords(int* pnFirst, int* pnLast, WORD* pwCount);
    // The history cache's records of the graph's goods and period (not a copy):
    // the last index and count it gives back.
    void* FetchCacheRecords(int* pnLast, WORD* pwCount);
    // A style entry of the pane (0 without a pane).
    int Style(int nIndex) const;
    // The kind's routine for stored screen points (drawing or hit test).
    int CallLineRoutine(CDC* pDC, AnalysisLineKind nKind, const POINT* pPoints, int nFlag, CPoint ptHit, BOOL bDraw,
                        BOOL bInside);
    // Frees and removes line nIndex of list k.
    void DeleteLineAt(int k, int nIndex);
    // The exclusive-or frame of a figure: state saved, clipped, pen of the mask.
    int BeginFigure(CDC* pDC, COLORREF crMask, CPen& pen, CPen** ppOldPen);
    void EndFigure(CDC* pDC, int nSaved, CPen* pOldPen);
    // Handles of a highlighted line at the points, into the pane's handle rectangles.
    void DrawHandles(CDC* pDC, const POINT* pPoints, int nCount);
    // Drawing: handles when highlighted, the frame ended, 0; hit test: nResult.
    int FinishFigure(CDC* pDC, BOOL bDraw, int nHighlight, const POINT* pHandles, int nHandles, int nSaved,
                     CPen* pOldPen, int nResult);
    // Frees and empties the three lists of list index k.
    void FreeLinesOfKind(int k);
    // The y of a value (the value-to-screen conversion).
    int ValueY(float fValue);
    // A point of the pane's client area in logical units; FALSE without a pane window.
    BOOL PaneToLogical(CPoint point, CPoint* pLogical);
    // Whether a tip is to be shown for the client point (tips switched on, a
    // tip window, not the point of the last tip): its screen point.
    BOOL WantTip(CPoint point, const CPoint& ptLastTip, CPoint* pScreen);
    // Hides a visible tip, shows the text at the screen point and remembers it.
    void PutTip(const CPoint& ptScreen, const CString& strText, CPoint& ptLastTip);
    // A logical line drawn; in hit-test mode whether the hit point is near it.
    BOOL FigureLine(CDC* pDC, BOOL bDraw, const CPoint& ptHitLogical, POINT a, POINT b);
    // Printing without colour: texts, grid, axes and frame are black.
    BOOL IsMonochromePrint(CDC* pDC) const;
    // The font of style entry 1 or 2 (NULL without a pane).
    CFont* StyleFont(int nIndex) const;
    void StoreLines(CArchive& ar);
    void LoadLines(CArchive& ar);
    void LoadOverlays(CArchive& ar);
    // The title row's texts of the main graph (and the overlays') in colours.
    void CollectTitleTexts(CGraph* pGraph, CDC* pDC, CStringArray& arTexts, CDWordArray& arColours);
    // Draws one row of texts; its right edge.
    int DrawTitleRow(CDC* pDC, int nLeft, int nTop, int nLineHeight, const CStringArray& arTexts,
                     const CDWordArray& arColours);
    // The real-time hooks: bAppended for a new record, else a changed newest one.
    int TakeNewestRecord(int nRecordType, void* pData, WORD wGoodsId, BOOL bAppended);
    // Invalidates the pane area of the graph rectangle (no erasing) and updates the pane at once.
    void InvalidateGraph(CDC* pDC);
    // The newest bar drawn by column: the column of the bar at x, the title band
    // and, for a new bar, the time axis drawn again through RedrawArea.
    void RedrawNewestColumn(CDC* pDC, float x, BOOL bAppended);
    // The device context's clipping box in logical units, normalised, for
    // leaving out what it cannot show; FALSE when it has none to give (a
    // metafile): then everything is drawn.
    static BOOL ClipBoxOf(CDC* pDC, CRect* pBox);
    // The area the period title's text covers (logical, normalised; written
    // downwards from the top of m_rectPeriodTitle); empty while it is not shown.
    CRect PeriodTitleArea() const;
    // The value label of the logarithmic axis at a y.
    float LogValueAt(int y);

    // Previous volume label (y and whole number), kept across draws.
    int m_nPrevVolumeY;
    long long m_nPrevVolumeValue;
    // The last title drawing's failure was shown (once until the body draws again).
    BOOL m_bDrawFailureShown;
    // An ex-rights request is under way (paints during it neither ask again nor show the message).
    BOOL m_bPowerRequesting;

    // The legend font's line height as the last title measured it, with what it
    // depends on (the font and the mapping), so that a live redraw of the title
    // row knows the row without selecting the font again.
    struct LegendLineHeight
    {
        LOGFONT lf;
        CSize sizeWindow, sizeViewport;
        int nLineHeight;
    };
    LegendLineHeight m_legendLine = {};
    BOOL m_bLegendLineKnown = FALSE;
    // The title row's line height in this device context, from the kept one
    // when it was measured alike, else measured (FALSE without a legend font).
    BOOL LegendLineHeightIn(CDC* pDC, int* pnHeight);
    void KeepLegendLineHeight(CDC* pDC, int nHeight);
    BOOL LegendLineKey(CDC* pDC, LegendLineHeight* pKey);
    // The band a chart keeps free above its plot for its title row: one line of
    // the legend font + 5 for the tick chart showing its title row, else 0.
    int TitleRowBand(CDC* pDC);
};
