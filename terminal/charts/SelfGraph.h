#pragma once
// CSelfGraph: the chart of one indicator formula of the formula store (graph
// type 139). The analysis library computes the formula's output lines per bar;
// the values are kept in the value cache of CGraphChild, one group per bar of
// the chart's lines followed by the bar's time (the bit pattern of its 32-bit
// time_t, never a float value). A missing value is GRAPH_NO_VALUE.
//
// Page-file form: the cached chart's, then the formula name (archive string),
// the line count (u16), the line table (count x 12 bytes), the four parameter
// names (4 x 11 bytes) and the four parameter values (4 x i32). A read chart
// keeps these lines and parameters until it is made anew.
#include "GraphChild.h"
#include "ModelServices.h"

#include <vector>

// One output line of the formula: name and line type.
typedef FormulaLineInfo FormulaLine;

// Line types of the output lines (the library's line-type codes).
enum FormulaLineType
{
    FLT_LINE = 0,
    FLT_STICK = 1,
    FLT_SIGNSTICK = 2,
    FLT_BAR = 3,
    FLT_LINESTICK = 4,
    FLT_CROSS = 5,
    FLT_CIRCLE = 6
};

// The most output lines a formula chart has.
const int SELF_GRAPH_MAX_LINES = 6;
// Floats of calculation state the library reads and updates.
const int CALC_STATE_FLOATS = 200;

#pragma pack(push, 1)
// The state after a chunk of records: the time of the chunk's last record (a
// 32-bit time; the framework's CTime is 8 bytes) and the library's floats.
struct CalcState
{
    INT32 m_time;
    float m_fState[CALC_STATE_FLOATS];
};
#pragma pack(pop)
static_assert(sizeof(CalcState) == 804, "calculation state is 804 bytes");

class CSelfGraph : public CGraphChild
{
    DECLARE_SERIAL(CSelfGraph)
public:
    CSelfGraph();
    CSelfGraph(const CRect& rect, CGraphPane* pPane, CString strFormula);
    CSelfGraph(signed char chOverlayIndex, const CRect& rect, CGraphPane* pPane, CString strFormula);
    virtual ~CSelfGraph();

    // ---- Overrides --------------------------------------------------------------------------------
    virtual void Serialize(CArchive& ar) override;
    virtual BOOL ShowTip(CPoint point) override;
    virtual void DrawPureGraph(CRect* pRect, CDC* pDC) override;
    // The value range of the visible records (the cache filled when needed).
    virtual void ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin) override;
    // In ex-rights mode the window computed on adjusted records (NULL for a
    // position outside it); otherwise the cache's window.
    virtual float* ReadValueWindow(WORD wGoodsId, int nPeriod, int* pnLast, WORD* pwCount) override;
    // The formula's name; "成交量" for VOLUME (any case).
    virtual CString GetGraphName() override;
    // One bar for the bar-data window: program-wide lists the next call rewrites.
    virtual void GetTimeText(int nPos, const char** ppText, const double** ppValues, const BYTE** ppFlags) override;
    // Recomputes the newest bar after a live record: m_fNewest.
    virtual void* UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin, WORD wGoodsId) override;
    // Draws the newest bar: nFlag 1 a bar was added, 0 the newest changed.
    virtual void DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag) override;
    virtual BOOL FillCache() override;
    virtual DWORD CalcCacheValues(void* pRecords, float* pOut, int nCount, int nPeriod, size_t nCapacity) override;
    virtual void CalcRecord(void* pRecords, float* pOut, int nPeriod, int* pnIndex, int nIndex, int nCount) override;

    // ---- Other operations -------------------------------------------------------------------------
    void Init(CString strFormula);
    // Title text of output line nLine (empty for a line outside the table).
    void GetLineTitle(int nLine, CString& strText);
    // Tip text of a line: its name's leading letters, its parameter and the value.
    void FormatValueTip(CString& strText, float fValue, int nLine);
    // The visible window's values computed on ex-rights-adjusted records; NULL
    // when not adjusted or without records. *pwCount the visible count.
    float* CalcAdjustedWindow(WORD* pwCount);
    // Decimals the values are shown with (the graph's, 2 for more than 5).
    int ShownDecimals() const;

    // ---- Members, in declaration order ------------------------------------------------------------
    CString m_strFormulaName;
    FormulaLine* m_pLines;
    char m_szParamNames[4][11];
    int m_nParams[4];
    float* m_pWindowValues;
    int m_nWindowBars;
    WORD m_wWindowCount;
    int m_nWindowLast;
    CPtrArray m_arStates; // CalcState*, owned, oldest first
    BYTE m_bKeepStates;
    BYTE m_bStateHasValues;
    float m_fNewest[7];
    int m_nDirCapacity;
    int m_nDirCount;
    WORD m_wLineCount;
    int* m_pLastY;
    int* m_pLastX;
    int* m_pPrevY;
    int* m_pPrevX;
    int* m_pBarDirections;
    BYTE m_bHasBarLines;

private:
    void CommonSelfConstruct();
    void FreeLines();
    void FreeStates();
    // A copy of a line table (the store's or a page's) and its per-line arrays.
    void SetLines(const FormulaLine* pTable, WORD wCount);
    // Allocates the line table's per-line arrays (zeroed) and sets the
    // values per bar and the bar-line flag from the table.
    void AllocLineArrays();
    // Grows the direction table to hold nNeeded entries (keeping them).
    void GrowDirections(int nNeeded);
    static int DirectionOf(const CPeriodRecord& record);
    // Computes the formula on nCount records (a private copy, adjusted when
    // asked) into pOut (nCount groups of m_byValuesPerBar floats): the result
    // block is sized by the store's line count asked now and the chart's lines
    // are copied out by position; no-values where nothing was computed. The
    // store's result.
    int Calculate(const CPeriodRecord* pRecords, int nCount, float* pOut, float* pfState, int nFlag, BOOL bAdjust);
    // The newest kept state, NULL for none.
    CalcState* NewestState() const;
    // Price scale of the goods' decimals.
    float PriceScale();

    // Drawing.
    // One line's run from its first valued bar nFirst of the window (whose
    // first bar stands at x0): y points and values of run bar i at
    // [i * nStride]. Draws (pHit NULL) or tests the logical point: 1 on a hit.
    int DrawLine(CDC* pDC, float x0, int nFirst, const POINT* pPoints, int nLine, int nStride, int nCount,
                 const float* pValues, const CPoint* pHit);
    void DrawStick(CDC* pDC, int x, int zeroY, int y);
    // One type-2 stick in the pen of its side of the zero line (logical y):
    // pPens[0] (rise) for y > zeroY, [1] (fall) for y < zeroY, [2] on it.
    void DrawSignStick(CDC* pDC, CPen* pPens, int x, int zeroY, int y);
    static int SignStickPen(int zeroY, int y);
    // One type-3 bar centred at fCentre, to y, in the selected pen and brush.
    void DrawDirectionBars(CDC* pDC, float fCentre, int zeroY, int y, COLORREF cr);
    void DrawCrossMark(CDC* pDC, int x, int y);
    void DrawRingMark(CDC* pDC, int x, int y);
    void DrawHighlightMark(CDC* pDC, int x, int y);
    static BOOL HitRect(const CPoint& pt, int x1, int y1, int x2, int y2);
    COLORREF LineColour(int nLine, BOOL bMono) const;
    COLORREF PaneColour(int nWhich, BOOL bMono) const; // 0 rise, 1 fall, 2 equal, 3 background, 4 mark
    COLORREF DirectionColour(int nEntry, BOOL bMono) const;
    // 0 rise, 1 fall, 2 unchanged of direction entry nEntry.
    int DirectionIndex(int nEntry) const;
    // The visible window's line values and their y points (bar-major, time
    // slots dropped); FALSE when there is nothing to draw. bDrawing: the
    // cache is filled first when short, and the graph's last index is corrected.
    BOOL ReadVisiblePoints(BOOL bDrawing, int* pnCount, std::vector<float>& values, std::vector<POINT>& points);
    // The first bar of the window with a value of the line (n when none).
    int FirstValuedBar(const std::vector<float>& values, int n, int nLine) const;
    // Tip of a hit: the kind of hit area (0..6, 7 the segments of type 4).
    void TipForHit(CPoint point, int nLine, int nKind);
};

// The pane's formula-chart seam and the title row's formula texts.
CGraph* Gf_CreateFormulaOverlay(int nOverlayIndex, const CRect& rect, CGraphPane* pPane, LPCTSTR lpszName);
CString Gf_FormulaChartName(CGraph* pGraph);
// The graph and its overlays compute their values again at their next draw.
void Gf_MarkFormulaRecompute(CGraph* pGraph);
void Gf_FormulaTitleLines(CGraph* pGraph, CStringArray& arNames, CDWordArray& arColours);
