#pragma once
// CClosePriceChart: the close-price line chart, graph type 107, a K-line chart
// that draws one polyline through the closes of its records. The intraday
// time chart (CTimeChart) extends it.
//
// Only what the time chart stands on is here so far: the six members of the
// newest two drawn points and the value range from the closes. The line's own
// drawing, tip, marks, texts and live segment come with the close-price chart.
#include "KChart.h"

class CClosePriceChart : public CKChart
{
    DECLARE_SERIAL(CClosePriceChart)
public:
    CClosePriceChart();
    CClosePriceChart(const CRect& rect, CGraphPane* pPane);
    virtual ~CClosePriceChart();

    // The closes of the records without the no-data flag (negative as 0), in
    // price units; the maximum raised by a thirtieth of the span.
    virtual void ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin) override;
    // "收盘价".
    virtual CString GetGraphName() override;
    // "CLOSE", one entry.
    virtual const char* GetLegendText(int* pnLength) override;

    // ---- Members, in declaration order -------------------------------------------------------
    int m_nLastX; // newest drawn point (logical units)
    int m_nLastY;
    int m_nPrevY; // the point before it
    int m_nPrevX;
    float m_fLastValue; // close of the newest drawn point, price units
    float m_fPrevValue;
};
