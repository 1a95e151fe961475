#pragma once
// COXGraph: the point-and-figure chart (graph type 134, "ＯＸ图"). The price
// history is reduced to columns of rising boxes (crosses) and falling boxes
// (circles); a column ends when the price turns back by the reversal number of
// boxes. Each column is one group of the value cache: start value, end value,
// the time of the record that started it and of the last one that extended it.
// The chart's visible "records" are columns.
//
// Page-file form: the cached chart's, then box size (f32), reversal (i32),
// marks flag (u8), down colour (u32), up colour (u32).
#include "GraphChild.h"

class COXGraph : public CGraphChild
{
    DECLARE_SERIAL(COXGraph)
public:
    COXGraph();
    COXGraph(const CRect& rect, CGraphPane* pPane);
    virtual ~COXGraph();

    virtual void Serialize(CArchive& ar) override;
    virtual COLORREF GetTitleColor() override;
    virtual void DrawHighlight(CDC* pDC) override;
    virtual BOOL ShowTip(CPoint point) override;
    virtual void DrawPureGraph(CRect* pRect, CDC* pDC) override;
    virtual void ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin) override;
    virtual int DrawTimeAxis(CDC* pDC, void* pRecords, int nUnused) override;
    virtual CString GetGraphName() override;
    virtual int OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId) override;
    virtual int OnRealTimeData2(int nRecordType, void* pData, WORD wGoodsId) override;
    // One column: pRecord is its group of four values.
    virtual void DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag) override;
    virtual DWORD CalcCacheValues(void* pRecords, float* pOut, int nCount, int nPeriod, size_t nCapacity) override;
    // Builds all columns; *pnIndex receives the bytes written.
    virtual void CalcRecord(void* pRecords, float* pOut, int nPeriod, int* pnIndex, int nIndex, int nCount) override;

    // The visible column groups as ReadValueWindow reads them; *pbyDirection
    // the direction of the first column read (1 rising, 0 falling).
    float* ReadCache(WORD wGoodsId, int nPeriod, int* pnLast, WORD* pwCount, BYTE* pbyDirection);
    // The box size and reversal in use: a stored value that is no positive
    // finite number (a reversal below 1) counts as the default.
    float GetBoxSize() const;
    int GetReversal() const;

    // ---- Members, in declaration order ------------------------------------------------------------
    BYTE m_byFirstDirection;
    BYTE m_byDirection;
    float m_fLastLow;
    float m_fLastHigh;
    BYTE m_byNewestResult;
    WORD m_wRecordCount;
    CTime m_timeFirstRecord;
    int m_nNewestResult;
    int m_nReversal;
    float m_fBoxSize;
    COLORREF m_crUpColumn;
    COLORREF m_crDownColumn;
    BYTE m_bMarks;
    // The screen point of the last tip shown (none at start).
    static CPoint s_ptLastTip;

protected:
    void CommonOXConstruct();
    // The drawing tools of one DrawPureGraph (NULL outside it: DrawRecord makes its own).
    struct CDrawTools;
    CDrawTools* m_pTools = nullptr;
};
