#pragma once
// CDulVolumeGraph: the two-way volume chart (graph type 166, "双向成交量"):
// each bar is the period record's buy volume with its sell volume stacked on
// top, so the bar is as high as the two together and its colours show the
// split (buy in the falling colour below, sell in the rising colour above).
// It stands on the K-line's held records and outer drawing.
//
// Page-file form: the K-line's; the decimals read back are 0.
#include "KChart.h"

class CDulVolumeGraph : public CKChart
{
    DECLARE_SERIAL(CDulVolumeGraph)
public:
    CDulVolumeGraph();
    CDulVolumeGraph(const CRect& rect, CGraphPane* pPane);
    virtual ~CDulVolumeGraph();

    virtual void Serialize(CArchive& ar) override;
    // "(量 买量 卖量 )" of the record under the pane's cursor; a marked record leaves the text.
    virtual void GetValueText(CTime* pTime, CString* pText) override;
    // The tip of the bar under a point in client device units; TRUE when a bar is hit.
    virtual BOOL ShowTip(CPoint point) override;
    // Always on a linear scale.
    virtual void Draw(CDC* pDC, int nFlag) override;
    virtual void DrawPureGraph(CRect* pRect, CDC* pDC) override;
    virtual WORD GetDecimals() override;
    // Range of buy + sell over the unmarked records, never below 0, with a top margin of 1/30.
    virtual void ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin) override;
    virtual CString GetGraphName() override;
    // The newest record's (total, sell, buy) in a block shared by the class; NULL without one.
    virtual void* UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin,
                                     WORD wGoodsId) override;
    // One bar from (total, sell, buy) at x.
    virtual void DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag) override;

    // Shared by all two-way volume charts: the newest record's numbers and the point of the last tip.
    static INT32 s_nNewestVolumes[3];
    static CPoint s_ptLastTip;
};
