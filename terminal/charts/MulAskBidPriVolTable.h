#pragma once
// CMulAskBidPriVolTable (graph type 138, "买卖队列"): the order queues of the
// pane's goods as they stood after each trade of the day. For the chosen trade
// a child grid (control id 89) shows the price and volume of every selling
// level ("委卖价", "委卖量") and buying level ("委买价", "委买量") with the trade's
// time. The queues are rebuilt from the day's ticks (three levels a side each)
// by carrying earlier levels forward and cancelling crossing volume; pushed
// level updates and ticks keep the newest entry current.
#include "Graph.h"
#include "TickRecord.h"

class CQuoteGridCtrl;
struct CGoodsPriceExItem;

// One level of a queue.
struct QueueLevel
{
    INT32 nPrice; // scaled integer
    INT32 nVolume;
};

// The queues after one tick; the level pairs are owned.
class CQueueEntry
{
public:
    // From the previous entry's queues (NULL: none) and the tick.
    CQueueEntry(const CQueueEntry* pPrev, const CTickRecord& tick);
    ~CQueueEntry();

    int GetAskCount() const { return (int)m_arAsks.GetSize(); }
    int GetBidCount() const { return (int)m_arBids.GetSize(); }
    QueueLevel* GetAsk(int i) const { return (QueueLevel*)m_arAsks[i]; }
    QueueLevel* GetBid(int i) const { return (QueueLevel*)m_arBids[i]; }

    CTime m_time;
    CPtrArray m_arAsks; // QueueLevel*
    CPtrArray m_arBids; // QueueLevel*

private:
    CQueueEntry(const CQueueEntry&) = delete;
    CQueueEntry& operator=(const CQueueEntry&) = delete;
    void CancelCrossing();
};

// Ticks a load reads at most.
const int QUEUE_MAX_TICKS = 2000;
// The grid's control id.
const UINT QUEUE_GRID_ID = 89;

class CMulAskBidPriVolTable : public CGraph
{
    DECLARE_SERIAL(CMulAskBidPriVolTable)
public:
    CMulAskBidPriVolTable();
    CMulAskBidPriVolTable(const CRect& rect, CGraphPane* pPane);
    virtual ~CMulAskBidPriVolTable();

    virtual void LoadPaneSettings() override;
    virtual void Draw(CDC* pDC, int nFlag) override;
    virtual CString GetGraphName() override { return "买卖队列"; }
    // Any command but 0 the next trade, 0 the previous one; TRUE when it moved.
    virtual BOOL ScrollBars(int nCommand) override;
    virtual BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    virtual void ResetForGoods() override;
    virtual int OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId) override;
    virtual int GetPeriod() override { return 0; }

    // The ticks of the block (oldest first) to cut before the newest tick's
    // trading day begins: their number (0 nothing cut).
    int FindDayStart(const CTickRecord* pTicks, int nCount, const CTickRecord& newest) const;
    // Rebuilds the entries from the day's ticks in the history cache.
    void LoadQueue();
    // Appends the entry of a tick built from the newest one (or none).
    void AppendTick(const CTickRecord& tick);
    void CreateGrid();
    void LayoutGrid();
    void FillGrid(const CQueueEntry* pEntry);
    CQueueEntry* GetEntry(int nIndex) const
    {
        return nIndex >= 0 && nIndex < m_arEntries.GetSize() ? (CQueueEntry*)m_arEntries[nIndex] : NULL;
    }
    CQuoteGridCtrl* GetGrid() const { return m_pGrid; }

    // ---- Members, in declaration order -------------------------------------------------------
    CQuoteGridCtrl* m_pGrid;
    int m_byPriceUnit;
    CGoodsPriceExItem* m_pPriceItem;
    CPtrArray m_arEntries; // CQueueEntry*, oldest first
    WORD m_wSessionStart;
    WORD m_wSessionEnd;
    int m_nScroll;
    int m_nCurrent;
    int m_nCount;
    int m_bLayoutDirty;
    int m_nRowCount;
    int m_nLevelCount;
    CRect m_rcLayout;

protected:
    void Construct();
    void DeleteEntries();
    void RefreshItem();
    void RepaintPane();
};
