#pragma once
// CTimeChart: the intraday time chart, graph type 106 ("时间图"): one trading
// day of one-minute bars of the pane's goods on an axis that holds exactly
// the exchange's trading minutes (the midday break removed).
//
// Minute slots: the origin is the first session's start rounded down to the
// half hour; a second session's slots follow the first session's end with
// the break taken out; a day that runs past midnight adds 2400 to the hhmm of
// the times after midnight.
//
// Page-file form: the K-line chart's block, then the distribution flag (1),
// the second and first distribution colours (4 + 4) and the centre-line
// colour (4); the centre-line colour is read from pages of chart version 2 on.
#include "ClosePriceChart.h"

#include <vector>

class CTimeChart : public CClosePriceChart
{
    DECLARE_SERIAL(CTimeChart)
public:
    CTimeChart();
    CTimeChart(const CRect& rect, CGraphPane* pPane);
    virtual ~CTimeChart();

    virtual void Serialize(CArchive& ar) override;
    // Draws nothing for this chart.
    virtual void DrawExtra(CDC* pDC, int nPos, int nFlag) override;
    // "时间图".
    virtual CString GetGraphName() override;
    // One-minute bars.
    virtual int GetPeriod() override;
    // "hh时:mm分 价:p" on the price line, "hh:mm 均价:a" on the average line (once per point).
    virtual BOOL ShowTip(CPoint point) override;
    // Session times, minute count, the day's records, the cleared state.
    virtual void Draw(CDC* pDC, int nFlag) override;
    // The range over the day's closes, symmetric round the previous close.
    virtual void* CalcLayout() override;
    // Half-hour labels over the trading minutes; the axis height.
    virtual int DrawTimeAxis(CDC* pDC, void* pRecords, int nUnused) override;
    // Bit 1: x from the item's hhmm time on the minute axis; bit 2: y.
    virtual void ValueToY(const AnalysisPoint* pSrc, POINT* pDst, int nCount, int nParts) override;
    // A single point: the position of the minute under it (minute positions, below).
    virtual void YToValue(const POINT* pSrc, AnalysisPoint* pDst, int nCount, int nUnused) override;
    // Positions count minute slots, whether a minute has a bar or not: the time
    // of a position is its bar's minute, else the minute itself on the day shown.
    virtual CTime GetCursorTime(CTime* pTime, int nIndex) override;
    virtual int GetCursorIndex(CTime time) override;
    // The price and average lines and the dotted centre line.
    virtual void DrawPureGraph(CRect* pRect, CDC* pDC) override;
    // pRecord: three ints {x, price y, average y}; nFlag 1 replaces the last segments.
    virtual void DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag) override;
    // 0 nothing done, 1 drawn incrementally, 2 a full repaint asked for. Record
    // type 80 (a market clear) carries the 8-byte exchange mask.
    virtual int OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId) override;
    // The newest bar changed within its minute: its segments replaced (3), a
    // repaint (4) when the range widened or the first tick after a clear came;
    // nothing while the quote is cleared.
    virtual int OnRealTimeData2(int nRecordType, void* pData, WORD wGoodsId) override;
    // The newest bar merged; three ints {x, price y, average y} valid until the next call.
    virtual void* UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin,
                                     WORD wGoodsId) override;

    // ---- Added after the K-line's slots ------------------------------------------------------------
    // Kind 0 the time and price, 1 the average of the bar under the cursor.
    virtual void GetTitleValueText(int nKind, CString& strText);

    // The minute slot of a record's time (seconds ignored).
    int TimeToMinuteIndex(CPeriodRecord record);
    // The local time zone asked once for many times: asking it costs more
    // than a conversion with it. Hhmm gives hour * 100 + minute of a time as
    // CTime's fields give them (0 when it cannot be converted).
    class CLocalZone
    {
    public:
        CLocalZone();
        int Hhmm(INT32 nTime) const;

    private:
        TIME_ZONE_INFORMATION m_tzi;
        const TIME_ZONE_INFORMATION* m_pZone;
    };
    // TimeToMinuteIndex with a zone asked before.
    int TimeToMinuteIndex(const CPeriodRecord& record, const CLocalZone& zone) const;
    // Keeps the records of the shown trading day in a block: the day of the
    // newest record within the sessions (the last session while none is open).
    void KeepSessionDayRecords(CPeriodRecord* pRecords, WORD& wCount);
    // Minutes from the first session's start to the last session's end.
    int SessionSpanMinutes() const;
    // The start of the first session of the trading day a time lies in (the
    // latest first-session start at or before it).
    CTime SessionDayStartOf(const CTime& t) const;
    // The time lies between its trading day's first session start and last session end.
    BOOL IsInSessionDay(const CTime& t) const;
    // The record at a minute slot (slot becomes its position), NULL when none.
    CPeriodRecord* FindBarByMinute(int& nSlot);

    // The number of minute slots of the trading day of the session times held.
    int CalcMinuteCount() const;
    // The half-hour steps of the time axis (0 when the session times give none).
    int CalcAxisStepCount() const;
    // The slot of an hhmm value by the minute-slot rule (the 2400 for times
    // past midnight is applied here).
    int HhmmToMinuteIndex(int v) const;
    // Slot k at position first + k - 1 (the newest record's slot at the last position).
    int MinuteSlotToPosition(int nSlot) const;
    int PositionToMinuteSlot(int nPosition) const;
    // The minute of a slot on the day shown (past the break for slots after the
    // first session's end).
    CTime MinuteSlotTime(int nSlot);

    // ---- Members, in declaration order -------------------------------------------------------
    WORD m_wSession1Start, m_wSession1End, m_wSession2Start, m_wSession2End; // hhmm
    WORD m_wMinuteCount;
    float* m_pAveragePrices; // one per record (m_nAverageCount entries), owned
    float m_fCumVolume, m_fCumAmount;
    int m_yLastAverage;
    float m_fPrevCumVolume, m_fPrevCumAmount;
    int m_yPrevAverage;
    CPoint m_ptPrevPrice;
    CTime m_tSessionStart;
    BOOL m_bQuoteCleared;
    BYTE m_bShowDistribution;
    COLORREF m_crDistribution1, m_crDistribution2;
    COLORREF m_crCenterLine;
    float m_fDayHighClose, m_fDayLowClose;
    int m_nLineWidth; // 0..10

    // Entries of m_pAveragePrices: every read and write stays below it.
    int m_nAverageCount;
    // A market clear of the goods' exchange reached the chart before its live
    // item took it: the item's tick time then. The chart stays cleared until
    // the item shows the clear or a later tick.
    BOOL m_bClearPending;
    INT32 m_nClearTickTime;

    // The point of the last time-chart tip (screen units).
    static CPoint s_ptLastTip;

    // Whether the goods' quote is cleared and no tick has come since (the live
    // item's cleared flag, or a clear the item has not taken yet).
    BOOL IsQuoteCleared();
    // A live record while cleared: 0 while still cleared, else 2 with the graph
    // invalidated for a full draw.
    int LeaveClearedState();
    // The newest bar merged and drawn at its minute's slot (bReplace: over the
    // newest segments of a minute that stays the newest); 0, 1 or 2 as OnRealTimeData.
    int DrawLiveBar(int nRecordType, void* pData, WORD wGoodsId, BOOL bReplace);
    // Whether the goods shows an average line (not kind 17, exchange below 14).
    BOOL HasAverageLine();
    // The goods of the title texts: the overlaid goods of an overlay, else the pane's.
    WORD TitleGoodsId();

protected:
    void InitTimeMembers();
    // The session times of the chart's goods; FALSE when its exchange is unknown.
    BOOL FetchSessionTimes();
    // The pens of the two lines (colours against the background, black on paper).
    COLORREF LineColour(CDC* pDC, int nIndex, BOOL bXor);
    // The slot origin (H0, M0), the first session's end slot E1 and the break GAP.
    void SlotFrame(int* pH0, int* pM0, int* pE1, int* pGap) const;
    BOOL HasSecondSession() const { return m_wSession2Start != 0 || m_wSession2End != 0; }
    // The price and average points of the held records (x from the minute
    // slots), the averages worked out into m_pAveragePrices; FALSE without records.
    struct TimeLinePoints
    {
        std::vector<POINT> ptPrices, ptAverages;
        std::vector<bool> hasAverage;
        float fFirstPrice = 0.0f;
    };
    BOOL BuildLinePoints(TimeLinePoints& lines);
    // Sizes the average array for nCount records (entries kept, new ones 0).
    BOOL ResizeAverages(int nCount);
};

// The time chart's two title texts (the title row asks them through its hook).
void Gf_TimeTitleTexts(CGraph* pGraph, CString& strFirst, CString& strSecond);
