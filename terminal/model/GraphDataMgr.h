#pragma once
// CGraphDataMgr: the one entry point to the history cache. It keeps a table of
// cache entries (CGraphData), one per (goods id, period), each with a reference
// count, and forwards every request to the matching entry, creating the entry
// (with one reference) on first use. One object exists for the terminal,
// GpGraphDataMgr; everything runs on the user-interface thread.
#include "Object.h"
#include "Time.h"

class CGraphData;
class CWnd;

// Entries the table holds.
const int GRAPHDATA_MAX_ENTRIES = 49;

// The entry table: slots 0 to count - 1 hold entries in the order they were
// added, without gaps; the other slots are null.
class CGraphDataList
{
public:
    CGraphDataList();
    ~CGraphDataList();

    int GetCount() const { return m_nCount; }
    // NULL when the index is negative or not below the count.
    CGraphData* GetAt(int nIndex) const;
    // 1, or 0 when the table is full (the entry is not stored).
    int Add(CGraphData* pData);
    // 1 after moving the later entries down one slot; 0 for an index outside.
    int RemoveAt(int nIndex);
    // Clears the slots and the count (the entries are not deleted).
    void RemoveAll();

protected:
    CGraphData* m_apData[GRAPHDATA_MAX_ENTRIES];
    // Per table: a second table (a test's) cannot disturb the first.
    int m_nCount;

private:
    CGraphDataList(const CGraphDataList&) = delete;
    CGraphDataList& operator=(const CGraphDataList&) = delete;
};

class CGraphDataMgr : public CObject
{
    DECLARE_SERIAL(CGraphDataMgr)
public:
    CGraphDataMgr();
    // Deletes every entry in table order (a tick entry writes its tick file
    // while online).
    virtual ~CGraphDataMgr() override;

    // Index of the entry of the key, or -1.
    int FindIndex(WORD wGoodsId, int nPeriod) const;
    CGraphData* FindData(WORD wGoodsId, int nPeriod) const;
    // One more reference to the key's entry, creating it when missing; NULL
    // (nothing created) when the table is full.
    CGraphData* AddData(WORD wGoodsId, int nPeriod);
    // One reference less; at 0 the entry is deleted. A missing key is ignored.
    // The third argument is not read.
    void ReleaseData(WORD wGoodsId, int nPeriod, int nUnused = 0);

    // The entry's answers (the entry added when missing); NULL with count 0
    // when the table is full.
    void* GetData(int* pnPos, int* pnCount, WORD wGoodsId, int nPeriod, CWnd* pWnd);
    void* GetTimeRangeData(WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo, int* pnCount);
    void* GetTimeRangeDataEx(WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo, int* pnCount, CWnd* pWnd);
    // The entry's newest record block; the fourth argument is handed on and not read.
    void* GetLastRecord(int* pbNewBar, WORD wGoodsId, int nPeriod, int nUnused = 0);
    // The entry's record count and the position of its newest record; 0 and -1
    // when there is no entry.
    int GetDataCount(WORD wGoodsId, int nPeriod) const;
    int GetDataPos(WORD wGoodsId, int nPeriod) const;

    // Resets every entry of the goods whose period is at least nPeriod.
    void InvalidateGoods(WORD wGoodsId, int nPeriod);
    // A live update: with period -1 for every entry of the goods in table
    // order, else for the entry of the key when it exists.
    void MergeRealTimeData(int nPacketClass, int nRecordType, WORD wGoodsId, int nPeriod);

    // Minute periods drop the seconds, day, week and month the time of day
    // (Beijing time); other periods leave the time.
    static void RoundTimeToPeriod(int nPeriod, CTime& time);
    // Moves a time after midnight of a session that runs over midnight to the
    // day the session began (0:00 of the previous day): only goods with one
    // session open > close, times from 1:00 before the close, not on Sundays
    // and Mondays. 1 when moved.
    static int AdjustNightSessionDay(WORD wGoodsId, CTime& time);

    const CGraphDataList& GetList() const { return m_List; }

protected:
    CGraphDataList m_List;

    // The entry of the key, added (one reference) when missing; NULL when full.
    CGraphData* FindOrAdd(WORD wGoodsId, int nPeriod);
};

extern CGraphDataMgr* GpGraphDataMgr;

// The program-wide local-buffer switch ([login] LocalBuffData): FALSE lets a
// fresh load delete the bar file it did not write itself.
extern BOOL g_bLocalBuffData;

// The session times of a goods (hour * 100 + minute: first open and close,
// second open and close); 1, or 0 without the goods' live price item. A reader
// installed here answers; without one the goods price manager does.
typedef int (*PFN_GET_TRADE_TIME)(WORD wGoodsId, WORD* pwOpen1, WORD* pwClose1, WORD* pwOpen2, WORD* pwClose2);
PFN_GET_TRADE_TIME Gf_SetTradeTimeReader(PFN_GET_TRADE_TIME pfnReader);
// The session times of a goods (the installed reader, else GpGoodsPriceManager); 0 when unknown.
int Gf_GetGoodsTradeTime(WORD wGoodsId, WORD* pwOpen1, WORD* pwClose1, WORD* pwOpen2, WORD* pwClose2);

// The chart history transfer mode ([TransferModel] Graph = "ASYNC"): TRUE
// sends history requests asynchronously to the requesting chart pane.
extern BOOL g_bHisDataAsync;
