#pragma once
// CNewPriceLine: the new-price line, graph type 135 ("新价线"). The closes of
// all period records of the pane's goods become a row of lines, one bar wide
// each: a line is added when a close reaches or passes the end of the last one
// in the direction of the trend; the trend turns only when a close breaks
// through the far end of the last N lines. The lines are computed once into
// the value cache (a PriceLine per line); the visible range counts lines.
//
// Page-file form: the cached chart base's, then N (4 bytes) and the setting
// value (a float, 4 bytes).
#include "GraphChild.h"

#pragma pack(push, 1)
// One of the last lines of the current trend, price units.
struct BreakLine
{
    float fEnd;
    float fStart;
};
// One line in the value cache: end and start prices (price units) and the
// time of the record that made it (seconds since 1970).
struct PriceLine
{
    float fEnd;
    float fStart;
    INT32 time;
};
#pragma pack(pop)
static_assert(sizeof(BreakLine) == 8, "break line is 8 bytes");
static_assert(sizeof(PriceLine) == 12, "price line is 12 bytes");

class CNewPriceLine : public CGraphChild
{
    DECLARE_SERIAL(CNewPriceLine)
public:
    CNewPriceLine();
    CNewPriceLine(const CRect& rect, CGraphPane* pPane);
    virtual ~CNewPriceLine();

    // N outside 1..100 in a file is held to that range.
    virtual void Serialize(CArchive& ar) override;
    // The rise colour.
    virtual COLORREF GetTitleColor() override;
    // R2_NOT marks at the end of every third line.
    virtual void DrawHighlight(CDC* pDC) override;
    // "新价线:..." for the line under the point.
    virtual BOOL ShowTip(CPoint point) override;
    virtual void DrawPureGraph(CRect* pRect, CDC* pDC) override;
    // Rebuilds the lines when the goods, the period, N or the refill flag
    // changed; the range of the lines in view.
    virtual void ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin) override;
    // Year/month or day/hour labels under the lines; the axis height.
    virtual int DrawTimeAxis(CDC* pDC, void* pRecords, int nUnused) override;
    // "新价线".
    virtual CString GetGraphName() override;
    // Live records are not taken in: both 0.
    virtual int OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId) override;
    virtual int OnRealTimeData2(int nRecordType, void* pData, WORD wGoodsId) override;
    // All records at once; the bytes written (12 per line). A history giving
    // more lines than nCapacity floats hold keeps the newest lines that fit.
    virtual DWORD CalcCacheValues(void* pRecords, float* pOut, int nCount, int nPeriod, size_t nCapacity) override;
    // The lines of nCount records into pOut; *pnIndex the bytes written.
    virtual void CalcRecord(void* pRecords, float* pOut, int nPeriod, int* pnIndex, int nIndex, int nCount) override;

    // The tip of a line at a price: "新价线:yyyy年mm月dd日 价p".
    static CString FormatTipText(INT32 nTime, float fPrice);

    // ---- Members, in declaration order -------------------------------------------------------
    float m_fSetting;        // kept and stored, read by nothing else
    BreakLine* m_pBreakList; // new[], m_nBreakLines entries, oldest first
    int m_nBreakLines;       // N, 1..100

    // Entries of m_pBreakList as allocated.
    int m_nBreakListSize = 0;
    // Room of the output of the computation under way (floats).
    size_t m_nOutCapacity = GRAPH_VALUE_BUF_SIZE;

    static const int MAX_BREAK_LINES = 100;
    // The point of the last new-price-line tip (screen units).
    static CPoint s_ptLastTip;

protected:
    void InitNewPriceLine();
    // The lines in view from the cache (m_nLastIndex may become -1); NULL when none.
    const PriceLine* LinesInView(WORD* pwCount);
};
