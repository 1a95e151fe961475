#pragma once
// CKChart: the K-line (candlestick) chart, graph type 110, and the base of the
// charts that draw one bar per period record (bar, close-price, time, tower,
// price-arithmetic and two-way volume charts). It holds a copy of the visible
// period records, may overlay a second goods on the same rectangle in a colour
// of its own, colours its bars by two trade-signal systems, and keeps the
// buffers of the distribution display.
//
// Page-file form: CGraph's, then the overlay index (1, a second copy), the
// overlay goods (2), the rising, falling and unchanged colours (3 x 4) and the
// decimals (2): 17 bytes.
#include "Graph.h"
#include "ImageList.h"
#include "PeriodRecord.h"
#include "DWordArray.h"
#include "LineSegments.h"

#include <functional>

class CKChart : public CGraph
{
    DECLARE_SERIAL(CKChart)
public:
    CKChart();
    CKChart(const CRect& rect, CGraphPane* pPane);
    // An overlaid K-line of another goods: colour from the pane's overlay counter.
    CKChart(signed char chOverlayIndex, WORD wOverlayGoodsId, const CRect& rect, CGraphPane* pPane, float fBaseValue);
    virtual ~CKChart();

    // ---- CGraph's slots this type overrides (the K-line bodies come with the K-line chart) ------
    virtual void Serialize(CArchive& ar) override;
    virtual void DrawExtra(CDC* pDC, int nPos, int nFlag) override;
    virtual void GetValueText(CTime* pTime, CString* pText) override;
    virtual COLORREF GetTitleColor() override;
    virtual void DrawHighlight(CDC* pDC) override;
    virtual BOOL ShowTip(CPoint point) override;
    virtual void* GetTimeRangeData(CTime timeFrom, CTime timeTo, WORD* pwCount) override;
    // The held records: position and count asked for are ignored.
    virtual void* GetPeriodData(int* pnLast, WORD* pwCount) override;
    virtual void Draw(CDC* pDC, int nFlag) override;
    virtual void DrawPureGraph(CRect* pRect, CDC* pDC) override;
    virtual void ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin) override;
    // "Ｋ线图", or "code Ｋ线图" of an overlay.
    virtual CString GetGraphName() override;
    virtual const char* GetLegendText(int* pnLength) override;
    virtual void GetTimeText(int nPos, const char** ppText, const double** ppValues, const BYTE** ppFlags) override;
    virtual void* UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin,
                                     WORD wGoodsId) override;
    virtual void DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag) override;
    // The K-line and the two-way volume chart redraw the newest bar's column
    // while a full draw would draw the rest as it stands: the same value range,
    // the highest and lowest labels at the same bars, no formula marks, no
    // ex-rights, no cost distribution, no name label at the right, and for a
    // new bar no analysis lines (their positions move with the bars); else the
    // graph is repainted. The other charts of the family draw over the picture.
    virtual int NewestColumnMode(BOOL bAppended) override;
    virtual void RedrawArea(CDC* pDC, const CRect& rectArea, int nParts) override;
    // The overlaid goods for an overlay (whatever the type), else the pane's goods.
    virtual WORD GetGoodsId() override;

    // ---- Added slots, in this order ---------------------------------------------------------------
    virtual void GetRecordTipText(CString& strText, CPeriodRecord record);
    // nDirection -1 falling, 0 unchanged, 1 rising; nIndex -1 the newest record.
    virtual void DrawBar(CDC* pDC, int yOpen, int yHigh, int yLow, int yClose, float x, float fHalfWidth,
                         int nDirection, int nIndex);
    // The cache's records (not a copy) of the chart's goods and period.
    virtual void* GetRecords(int* pnLast, WORD* pwCount);
    // Stores the completeness flag of the newest record; returns nValue.
    virtual int GetOverlayLastRecord(int* pbComplete, int nValue);
    // Nonzero when changed; NULL empties the name.
    virtual BOOL SetColourFormula(const char* pszName);
    virtual BOOL SetSignalFormula(const char* pszName, const int* pnParams, const int* pnParams2);
    virtual BOOL SetSignalFormulaName(const char* pszName);

    // ---- Members, in declaration order -------------------------------------------------------
    int m_iCurrentScreenDataCount;
    CPeriodRecord* m_pRecords; // malloc/realloc, owned
    int m_nRecordPos;
    float m_fOverlayOffset;
    // The newest record last taken live carries the no-data flag: a full draw
    // shows no bar for it, so the live path draws none either.
    BOOL m_bNewestNoData = FALSE;
    BYTE* m_pColourFlags; // new[], owned
    BYTE* m_pSignalFlags; // new[], owned
    char m_szColourFormula[11];
    char m_szSignalFormula[13];
    int m_nSignalParams[4];
    int m_nSignalImages[3];
    CImageList m_imgSellMarks; // bitmap 289
    CImageList m_imgBuyMarks;  // bitmap 290
    CTime m_tmAdjustFrom;
    CPeriodRecord* m_pCostRecords; // new[], owned
    CDWordArray m_arCostLevels;

    // Visible bars [m_nFlagFirst, m_nFlagEnd) have a byte in the two flag
    // arrays (the formulas may deliver fewer than the bars in view).
    int m_nFlagFirst;
    int m_nFlagEnd;

    // The rectangle the last full draw gave the body (inside the margins), and
    // the value range its records gave (ReadData; valid with m_bHeldRange).
    CRect m_rectBody;
    BOOL m_bHeldRange = FALSE;
    float m_fHeldMax = 0.0f, m_fHeldMin = 0.0f, m_fHeldBase = 0.0f;
    // The highest high and lowest low among drawn bars and their bars (0 = the
    // first visible one).
    struct Extremes
    {
        float fHighest = 0.0f;
        int nHighestBar = -1;
        float fLowest = 0.0f;
        int nLowestBar = -1;
        bool operator==(const Extremes& other) const
        {
            return fHighest == other.fHighest && nHighestBar == other.nHighestBar && fLowest == other.fLowest &&
                   nLowestBar == other.nLowestBar;
        }
    };
    // Where the last body drawing put its highest and lowest labels (none when
    // m_bLabelsDrawn is clear).
    Extremes m_extremesDrawn;
    BOOL m_bLabelsDrawn = FALSE;
    // The layers a full draw puts under the bars (background, name label,
    // frame, axes and grids) over the graph's device rectangle, kept while
    // live deals redraw the newest column: copied back instead of drawn
    // again. Made at the first deal after a full draw, which drops them.
    HDC m_hLayersDC = NULL;
    HBITMAP m_hLayersBitmap = NULL;
    HGDIOBJ m_hLayersOldBitmap = NULL;
    CRect m_rectLayers; // device units
    BOOL m_bLayersValid = FALSE;

    // Shared by all K-line charts: the point of the last tip (screen units).
    static CPoint s_ptLastTip;

    // The price scale of a decimals count (1, 10, .. 100000000).
    static float PriceScale(int nDecimals);
    // The tip formats of a bar by price scale, period and the goods' stock flag
    // (byte 32); *pbTime tells whether the hour and the minute are passed.
    static const char* GetRecordTipFormat(float fScale, int nPeriod, BOOL bStockFlag, BOOL* pbTime);
    // The tip of a bar: the signal tip of kind 1..5, else the bar's tip text;
    // '*' for '.' when the goods' price unit is not 10.
    CString GetTipText(const CPeriodRecord& record, int nKind);
    // The cost distribution's records: up to 500 ending at position nPos (counted
    // back from the newest), walked back until their volumes (x 100) cover the
    // circulating volume (circulation x 100000), copied into m_pCostRecords.
    // The volume covered (0 when nothing was collected, 64-bit: large
    // circulations pass 32 bits); the highest high, the lowest low and the count.
    unsigned long long CollectCostRecords(int nPos, int* pnHigh, int* pnLow, int* pnCount);
    // Whether visible bar i has a byte in the flag arrays.
    BOOL HasSignalFlag(int i) const { return i >= m_nFlagFirst && i < m_nFlagEnd; }
    // The signal kind 1..5 of bar i at a logical point (0 none) from its marks'
    // rectangles; -1 when a signal formula is set but gave no flags.
    int HitSignalMark(int i, CPoint ptLogical, float x, int yHigh, int yLow);

protected:
    void InitMembers(BOOL bImages);
    // The first part of a draw: the bar width, a horizontal drag in whole bars
    // (the bars dragged are returned) and the window of records to ask for.
    int FixDrawWindow(int* pnLast, long long* pnAsk);
    // The newest record of the cache (an overlay's goods' at its time, a
    // no-data placeholder when it has none) taken into the held list:
    // appended for a new bar, else over the last one (with the overlay offset
    // outside the linear scale). FALSE (nothing taken) without a newest record,
    // or when nothing is held yet (or, with bEmptyWhenNoCount, no record): the
    // chart is then drawn whole.
    BOOL StoreNewestRecord(BOOL bEmptyWhenNoCount, CPeriodRecord* pRecord, BOOL* pbPlaceholder, int* pbNewBar);
    // The tip of a line chart (close-price, price arithmetic): the slot whose
    // segment lies near the client point; its text (textOf) shown once per
    // point while tips are on. FALSE without a hit.
    BOOL ShowLineTip(CPoint point, const LineSlots& slots, const std::function<CString(int)>& textOf,
                     CPoint& ptLastTip);
    // The rest of a draw over the held records: margins, frame, range, axes,
    // marks, body, cursor bound, titles and lines; the overlaid goods when bOverlays.
    void DrawChartBody(CDC* pDC, int nFlag, int nDragBars, BOOL bOverlays);
    // The colour and signal formulas over the visible records and 100 before
    // (nAsked the count asked for); FALSE when the cache gave no records for them.
    BOOL EvaluateSignals(int nAsked, int nDeliveredLast);
    // Aligns the overlaid goods' records to this chart's bars by rounded time.
    void AlignOverlay(CKChart* pChild, float fBaseOpen);
    // The y of open, high, low and close of a record (low and close at least 0); FALSE when
    // the record is not drawn (no data, a price not above 0).
    BOOL RecordToY(const CPeriodRecord& record, float fScale, int* pnY);
    // The extremes of the first C records among those the body draws; FALSE when it draws none.
    static BOOL FindExtremes(const CPeriodRecord* pRecords, int C, float fScale, Extremes* pExtremes);
    // The value range ReadData gives over the held records (and the base value it sets); FALSE without records.
    BOOL HeldRange(float* pfMax, float* pfMin, float* pfBase);
    // The drawing a full draw does after the layout, in its order: the time axis
    // (with bTimeAxis), the value axis, the highlight, the body; then the titles
    // and the analysis lines.
    void DrawLayers(CDC* pDC, int nFlag, void* pRecords, CRect* pBody, BOOL bTimeAxis);
    void DrawTitles(CDC* pDC, int nFlag);
    // The layers under the bars within the DC's clip, as a full draw draws
    // them: the name label, the frame, the axes and grids where they may show.
    void DrawUnderLayers(CDC* pDC, const CRect& rectArea);
    // The kept layers for the graph as it lies now (made when missing); with
    // pArea (logical) that area is drawn into them again first. FALSE when
    // they cannot be had.
    BOOL PrepareLayers(CDC* pDC, const CRect* pArea);
    void FreeLayers();
};
