#pragma once
// CAddOrSubtractChart: the price arithmetic of two goods, graph types 146..149
// (add, subtract, multiply, divide): one line through the result of the
// operation on the closes of the pane's goods and of a second goods, bar by
// bar where both have a bar at the same (period-rounded) time. The chart pane
// makes the main chart and, as its only child graph, a second chart of the
// same type with the overlay constructor: the child holds the second goods,
// its decimals and records; its own line is never drawn.
//
// The results are kept in a cache of ResultItems that grows at both ends as
// the user scrolls back and new bars come; the chart's record list holds the
// ResultItems of the visible window. Positions count items, not bars.
//
// Page-file form: the K-line chart's; the coefficient and the cache are not stored.
#include "KChart.h"
#include "LineSegments.h"

class CAddOrSubtractChart : public CKChart
{
    DECLARE_SERIAL(CAddOrSubtractChart)
public:
    CAddOrSubtractChart();
    CAddOrSubtractChart(const CRect& rect, CGraphPane* pPane, int nType);
    // The child of the second goods: nBasePrice carries the bits of a float base value.
    CAddOrSubtractChart(signed char chOverlayIndex, WORD wGoodsId, const CRect& rect, CGraphPane* pPane,
                        int nBasePrice, int nType);
    virtual ~CAddOrSubtractChart();

    // "(value)" of the item under the pane's cursor; unchanged past the items.
    virtual void GetValueText(CTime* pTime, CString* pText) override;
    virtual void DrawHighlight(CDC* pDC) override;
    // The tip of the item whose segment lies under the point.
    virtual BOOL ShowTip(CPoint point) override;
    virtual void Draw(CDC* pDC, int nFlag) override;
    virtual void DrawPureGraph(CRect* pRect, CDC* pDC) override;
    // The items of the visible window, all of them (they are not period records).
    virtual void* GetPeriodData(int* pnLast, WORD* pwCount) override;
    // Largest and smallest item value in price units (negative values kept).
    virtual void ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin) override;
    // "加价图", "差价图", "乘价图", "除价图"; "" for another type.
    virtual CString GetGraphName() override;
    // "ADD CLOSE" .. "DIVIDE CLOSE", one entry.
    virtual const char* GetLegendText(int* pnLength) override;
    // The item at nPos (-1 the newest item): its time text, its value, the kind list {6, 0}.
    virtual void GetTimeText(int nPos, const char** ppText, const double** ppValues, const BYTE** ppFlags) override;
    // A new bar of both goods: one item appended to the window (not to the cache).
    virtual int OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId) override;
    // A change of the current bar: only the live segment (nothing stored).
    virtual int OnRealTimeData2(int nRecordType, void* pData, WORD wGoodsId) override;
    // The value prepared by the two operations above (the child gives none).
    virtual void* UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin,
                                     WORD wGoodsId) override;
    // pRecord: a float in price units; nFlag 1 adds a segment, 0 replaces the last.
    virtual void DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag) override;

    // The items of the window of *pwCount items ending at *pnPos, computing and
    // caching what is missing; position and count adjusted to what exists.
    ResultItem* GetItems(int* pnPos, WORD* pwCount);
    // The newest period record of a goods for the live updates (program-wide
    // storage until the next call); NULL when there is none.
    CPeriodRecord* GetLiveRecord(int nRecordType, int* pnNewBar, WORD wGoodsId);
    // The tip of an item: "a + b\n<date>\n加价:<value>" ...; empty for unknown goods.
    void GetTipText(CString& strText, ResultItem item);
    void DrawSegment(CDC* pDC, float x, int y, int nDirection, BOOL bErase);
    float GetCoefficient() const { return m_fCoefficient; }
    void SetCoefficient(float fCoefficient) { m_fCoefficient = fCoefficient; }

    // The result of one bar from scaled closes a (d1 decimals) and b (d2), in
    // units of 10^-d1 (FALSE: none, a divisor below 1); 64-bit intermediates.
    BOOL CalcStoredResult(int a, int b, int d1, int d2, float* pfResult) const;
    // The result in price units from the closes in price units (FALSE: none).
    BOOL CalcLiveResult(float A, float B, float* pfResult) const;

    // ---- Members, in declaration order -------------------------------------------------------
    int m_nLastX;
    int m_nLastY;
    int m_nPrevY;
    int m_nPrevX;
    float m_fLastValue;
    float m_fPrevValue;
    int m_nLastPos;       // position of the last item of the window asked for last
    DWORD m_nItemCount;   // items in m_pItems (32-bit: the cache grows while the user scrolls back)
    int m_nNewestItemPos; // position of the newest cached item (stays -1)
    ResultItem* m_pItems; // the cache, oldest first (malloc/realloc)
    float m_fCoefficient; // multiplies every result when above 0
    COLORREF m_crLastSegment = 0;

    static COLORREF s_crLastSegment;
    static CPoint s_ptLastTip;

protected:
    void InitArithmetic(int nType);
    LineSegmentPoints Points();
    // The visible items' values, y and slots; FALSE without items or range.
    BOOL ItemSlots(LineSlots& slots);
    // The child of the second goods (child 0 of type 146..149), NULL without.
    CAddOrSubtractChart* SecondChart() const;
    // The second goods' record for a live update at the first goods' record time.
    BOOL SecondLiveRecord(const CPeriodRecord& first, CPeriodRecord* pSecond);
    // A period's time rounded as the history cache rounds it.
    CTime Rounded(INT32 nTime) const;

    // The value prepared for UpdateNewestRecord (price units).
    float m_fPendingValue = 0.0f;
    BOOL m_bPendingValue = FALSE;
};
