#pragma once
// CTowerChart: the tower line chart, graph type 136 ("宝塔线"): a K-line chart
// whose body is a column of tower blocks. Each visible record adds a block
// between the previous close and its own close in the colour of the current
// tower; a close that breaks through the last block turns the tower and its
// block is drawn in two colours (the upper part rising, the lower falling).
//
// Page-file form: the chart base's only (none of the K-line's tail).
#include "KChart.h"

class CTowerChart : public CKChart
{
    DECLARE_SERIAL(CTowerChart)
public:
    CTowerChart();
    CTowerChart(const CRect& rect, CGraphPane* pPane);
    // An overlaid goods: nBasePrice carries the bits of the main chart's base value (a float).
    CTowerChart(signed char chOverlayIndex, WORD wGoodsId, const CRect& rect, CGraphPane* pPane, int nBasePrice);
    virtual ~CTowerChart();

    virtual void Serialize(CArchive& ar) override;
    // Marks at every third block; the tower state is left as found.
    virtual void DrawHighlight(CDC* pDC) override;
    // The bar tip of the block under the point; the tower state is left as found.
    virtual BOOL ShowTip(CPoint point) override;
    virtual void DrawPureGraph(CRect* pRect, CDC* pDC) override;
    // The K-line's range; the base value is the first record's close.
    virtual void ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin) override;
    // "宝塔线".
    virtual CString GetGraphName() override;
    // The newest record's |open| and close (price units), valid until the next call; the held records stay.
    virtual void* UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin,
                                     WORD wGoodsId) override;
    // The block of the two values of UpdateNewestRecord after the last one drawn.
    virtual void DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag) override;

    // ---- Added after the K-line's slots ------------------------------------------------------------
    // Advances the tower by one record and draws its block (bDraw), its mark
    // (bMark) or tests the logical point against it (bHitTest; TRUE on a hit).
    // Prices in price units; prevOpen or prevClose -1 starts a tower.
    virtual BOOL DrawTowerBlock(CDC* pDC, float fOpen, float fClose, float fPrevOpen, float fPrevClose, float x,
                                float fBarWidth, BOOL bMark, BOOL bDraw, BOOL bHitTest, CPoint point);

    // ---- Members, in declaration order -------------------------------------------------------
    float m_fTowerTop;    // upper bound of the last block
    float m_fTowerBottom; // lower bound of the last block
    BYTE m_bTowerRising;  // 1 rising, 0 falling
    float m_fPrevOpen;    // of the record drawn last, price units; -1 none
    float m_fPrevClose;

    // Shared by all tower charts: the kind of the block drawn last (0 rising,
    // 1 falling, 2 turning) and the price of the last turn.
    static BYTE s_nTowerState;
    static float s_fTurnLevel;
    // The point of the last tower tip (screen units).
    static CPoint s_ptLastTip;

protected:
    void InitTower();
    // The five tower members, kept and put back around a replay.
    struct TowerState
    {
        float fTop, fBottom;
        BYTE bRising;
        float fPrevOpen, fPrevClose;
    };
    TowerState SaveTower() const;
    void RestoreTower(const TowerState& state);
    // The visible records (at least two, a value range): their count; NULL otherwise.
    const CPeriodRecord* VisibleRecords(int* pnCount);
    // Replays the tower from the first visible record: every block drawn, every
    // third one marked, or each tested against the logical point. The index of
    // the block hit (the replay stops there), -1 none.
    enum
    {
        TOWER_BLOCKS,
        TOWER_MARKS,
        TOWER_HIT_TEST
    };
    int ReplayTower(CDC* pDC, const CPeriodRecord* pRecords, int nCount, int nMode, CPoint point);
    // Draws one rectangle of a block in the rising or falling rules.
    void DrawBlockPart(CDC* pDC, const CRect& rect, BOOL bRising);
};
