#pragma once
// CSpecialVolumeChart: the intraday volume chart, graph type 167 ("成交量"):
// the volume of every minute of the trading day as a vertical bar on the time
// chart's minute axis, coloured against the bar drawn before it. Values are
// volumes: decimals 0, linear scale, no scrolling.
//
// Page-file form: the time chart's, nothing more.
#include "TimeChart.h"

class CSpecialVolumeChart : public CTimeChart
{
    DECLARE_SERIAL(CSpecialVolumeChart)
public:
    CSpecialVolumeChart();
    CSpecialVolumeChart(const CRect& rect, CGraphPane* pPane);
    virtual ~CSpecialVolumeChart();

    virtual void Serialize(CArchive& ar) override;
    // "(时间hh:mm 量v)" of the bar at the pane's cursor.
    virtual void GetValueText(CTime* pTime, CString* pText) override;
    // "成交量: v手" over a bar, with the tip switch on.
    virtual BOOL ShowTip(CPoint point) override;
    virtual void DrawPureGraph(CRect* pRect, CDC* pDC) override;
    virtual WORD GetDecimals() override;
    // From the volumes of the records without the no-data flag.
    virtual void ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin) override;
    // Linear scale, then the time chart's layout.
    virtual void* CalcLayout() override;
    // "成交量".
    virtual CString GetGraphName() override;
    // No scrolling.
    virtual void ScrollTo(int nUnused, int nBars) override;
    virtual BOOL ScrollBars(int nCommand) override;
    // The newest bar merged by the time chart; two floats {hhmm, volume} valid until the next call.
    virtual void* UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin,
                                     WORD wGoodsId) override;
    // pRecord: two floats {hhmm, volume}: one bar at x.
    virtual void DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag) override;

    // The bar width of the plot: a 240th of it, at least 2.
    int VolumeBarWidth() const;

    // ---- Members, in declaration order -------------------------------------------------------
    int m_nVolumeSum;  // volumes drawn so far (held at its largest value); 0 none yet
    int m_nLastVolume; // volume of the bar drawn last

    // The point of the last volume tip (screen units).
    static CPoint s_ptLastTip;
};
