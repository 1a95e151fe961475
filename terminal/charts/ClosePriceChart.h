#pragma once
// CClosePriceChart: the close-price line chart, graph type 107 ("收盘价"), a
// K-line chart that draws one polyline through the closes of its records, each
// segment in the colour of its move, and takes live closes into its newest
// point without a full repaint. The intraday time chart (CTimeChart) extends it.
//
// CBarChart: the bar chart, graph type 111 ("竹线图"): each record a vertical
// line from high to low with the open ticked to the left and the close to the
// right.
//
// Neither stores anything of its own: the K-line chart's page-file form.
#include "KChart.h"
#include "LineSegments.h"

class CClosePriceChart : public CKChart
{
    DECLARE_SERIAL(CClosePriceChart)
public:
    CClosePriceChart();
    CClosePriceChart(const CRect& rect, CGraphPane* pPane);
    // An overlaid goods: nBasePrice carries the bits of the main chart's base value (a float).
    CClosePriceChart(signed char chOverlayIndex, WORD wGoodsId, const CRect& rect, CGraphPane* pPane, int nBasePrice);
    virtual ~CClosePriceChart();

    // "(close)" of the record under the pane's cursor; unchanged past the records or on a no-data record.
    virtual void GetValueText(CTime* pTime, CString* pText) override;
    // Marks (R2_NOT) at every third point, half a bar right of the drawn line.
    virtual void DrawHighlight(CDC* pDC) override;
    // The bar tip of the record whose segment (half a bar right of the line) lies under the point.
    virtual BOOL ShowTip(CPoint point) override;
    // The whole line; sets the newest two points.
    virtual void DrawPureGraph(CRect* pRect, CDC* pDC) override;
    // The closes of the records without the no-data flag (negative as 0), in
    // price units; the maximum raised by a thirtieth of the span.
    virtual void ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin) override;
    // "收盘价".
    virtual CString GetGraphName() override;
    // "CLOSE", one entry.
    virtual const char* GetLegendText(int* pnLength) override;
    // The record at nPos (-1 the newest): its time text, its close, the kind list {6}.
    virtual void GetTimeText(int nPos, const char** ppText, const double** ppValues, const BYTE** ppFlags) override;
    // The newest record of the cache into the held list; a pointer to its close (price units).
    virtual void* UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin,
                                     WORD wGoodsId) override;
    // pRecord: the close of UpdateNewestRecord. nFlag 1 (a new bar) adds a
    // segment from the newest point; 0 (the bar changed) replaces the last segment.
    virtual void DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag) override;

    // One segment by exclusive-or: drawn from the newest point to (x + half a
    // bar, y) in the colour of nDirection, or (bErase) the last segment again.
    void DrawSegment(CDC* pDC, float x, int y, int nDirection, BOOL bErase);

    // ---- Members, in declaration order -------------------------------------------------------
    int m_nLastX; // newest drawn point (logical units)
    int m_nLastY;
    int m_nPrevY; // the point before it
    int m_nPrevX;
    float m_fLastValue; // close of the newest drawn point, price units
    float m_fPrevValue;
    // The colour of the last segment this chart drew (the erase draws it again:
    // another chart's drawing must not change it).
    COLORREF m_crLastSegment = 0;

    // The colour of the last segment any close-price chart drew.
    static COLORREF s_crLastSegment;
    // The point of the last close-price tip (screen units).
    static CPoint s_ptLastTip;

protected:
    // The six line members and the segment colours for the line helpers.
    LineSegmentPoints Points();
    // The held records' closes (price units, negative as 0), their y and
    // their data flags; FALSE without records or range.
    BOOL CloseSlots(LineSlots& slots);
};

class CBarChart : public CKChart
{
    DECLARE_SERIAL(CBarChart)
public:
    CBarChart();
    CBarChart(const CRect& rect, CGraphPane* pPane);
    CBarChart(signed char chOverlayIndex, WORD wGoodsId, const CRect& rect, CGraphPane* pPane, int nBasePrice);
    virtual ~CBarChart();

    // "竹线图".
    virtual CString GetGraphName() override;
    // One record: high to low, the open ticked left, the close right (nIndex not used).
    virtual void DrawBar(CDC* pDC, int yOpen, int yHigh, int yLow, int yClose, float x, float fHalfWidth,
                         int nDirection, int nIndex) override;
};

// The float whose bits an int carries (the overlay constructors' base value).
float Gf_FloatFromBits(int nBits);
