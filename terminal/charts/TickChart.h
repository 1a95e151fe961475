#pragma once
// CTickChart: the tick chart, graph type 105 ("走势图", legend "成交价"): the
// trade-by-trade price line of the pane's goods, one bar width per tick.
//
// CVolumeChart: the volume chart, graph type 108 ("成交量", legend "Volume"):
// one bar per record of the pane's period (ticks, minutes, days, weeks,
// months), hollow when rising or unchanged, filled when falling.
//
// Ticks whose skip byte is set are left out of both charts' own passes; the
// history cache's records are never written.
//
// Neither stores anything beyond the base block.
#include "Graph.h"
#include "PeriodRecord.h"
#include "TickRecord.h"

class CTickChart : public CGraph
{
    DECLARE_SERIAL(CTickChart)
public:
    CTickChart();
    CTickChart(const CRect& rect, CGraphPane* pPane);
    virtual ~CTickChart();

    virtual void Serialize(CArchive& ar) override;
    // "time price" of the tick under the pane's cursor.
    virtual void GetValueText(CTime* pTime, CString* pText) override;
    // " Tick:value" when the point lies on the line (once per point).
    virtual BOOL ShowTip(CPoint point) override;
    virtual void DrawPureGraph(CRect* pRect, CDC* pDC) override;
    // The range of the ticks' prices in the live item's decimals (skipped ticks left out).
    virtual void ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin) override;
    virtual CString GetGraphName() override;
    virtual const char* GetLegendText(int* pnLength) override;
    // The tick at nPos: "hh:mm:ss", its price, the kinds {5, 0}.
    virtual void GetTimeText(int nPos, const char** ppText, const double** ppValues, const BYTE** ppFlags) override;
    // The newest tick: two floats {hhmm, price} valid until the next call.
    virtual void* UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin,
                                     WORD wGoodsId) override;
    // The live segment from the last drawn point to (x, price).
    virtual void DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag) override;

    // One segment to (x, y) from the current point when the price is positive.
    void DrawTickSegment(CDC* pDC, int x, int y, float fPrice);

    // ---- Members, in declaration order -------------------------------------------------------
    int m_xLastTick, m_yLastTick; // end of the last drawn segment

    // The point of the last tick tip (screen units).
    static CPoint s_ptLastTip;

protected:
    // The visible ticks and the one before them (m_nFirstIndex moved later by
    // the ticks that did not come): their prices (0 for a skipped tick), y and
    // the start index s; FALSE when nothing can be drawn.
    struct TickPass
    {
        int nCount = 0;
        int nStart = 0;
        float* pfPrices = nullptr;
        POINT* pPoints = nullptr;
        ~TickPass()
        {
            delete[] pfPrices;
            delete[] pPoints;
        }
    };
    BOOL PrepareTicks(TickPass& pass);
    // The tick at a position (count 1), NULL when none.
    const CTickRecord* TickAt(int nPos);
};

class CVolumeChart : public CGraph
{
    DECLARE_SERIAL(CVolumeChart)
public:
    CVolumeChart();
    CVolumeChart(const CRect& rect, CGraphPane* pPane);
    virtual ~CVolumeChart();

    virtual void Serialize(CArchive& ar) override;
    // "time volume" of the record under the pane's cursor.
    virtual void GetValueText(CTime* pTime, CString* pText) override;
    // Linear scale always.
    virtual void Draw(CDC* pDC, int nFlag) override;
    virtual void DrawPureGraph(CRect* pRect, CDC* pDC) override;
    virtual WORD GetDecimals() override;
    // From 0 to the largest volume.
    virtual void ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin) override;
    virtual CString GetGraphName() override;
    virtual const char* GetLegendText(int* pnLength) override;
    // The record at nPos: its time text by period, its volume, the kinds {4, 0}.
    virtual void GetTimeText(int nPos, const char** ppText, const double** ppValues, const BYTE** ppFlags) override;
    // The live deal's volume and direction: two floats valid until the next call.
    virtual void* UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin,
                                     WORD wGoodsId) override;
    virtual void DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag) override;

    // ---- Added ---------------------------------------------------------------------------------
    // Walks a record block (pRecords starts it, NULL goes on): FALSE for an
    // unusable record. Bars: the volume, rising or falling by the close against
    // the open. Ticks: the tick after the cursor, its volume since the cursor's
    // tick (whole for the day's first tick and after a count that began again),
    // its direction against the previous tick's price.
    BOOL GetVolumeValue(float* pfValue, int nPeriod, int* pnDirection, const void* pRecords, CTime* pTime);
    // One bar of the live path in style colours 7, 8, 9.
    void DrawVolumeBar(CDC* pDC, int x, int y, int nDirection);

    // ---- Members -----------------------------------------------------------------------------------
    int m_nPrevTickPrice; // the previous tick's price while ticks are walked, 0 none

protected:
    const BYTE* m_pVolumeCursor = nullptr;
    // Cumulative volume of the last tick that counted in the walk.
    long long m_nBaseTickVolume = 0;
};
