#pragma once
// CGraphChild: the base of the charts whose values per record come from a
// calculation of their own (point-and-figure, new-price line, formula charts).
// The values of all records of the goods and period are computed once into
// the shared value buffer and kept in a value cache (a memory file: one group
// of n floats per record, oldest first); drawing, ranges, tips and the value
// text read windows of groups back from it.
//
// Page-file form: the chart base's, then one byte, the values per record.
#include "Graph.h"
#include "MemFile.h"

#include <stddef.h>
#include <functional>

// The scratch buffer every cached chart computes into and reads windows into:
// valid until the next chart computes or reads.
const size_t GRAPH_VALUE_BUF_SIZE = 700000; // floats
extern float g_fGraphValueBuf[GRAPH_VALUE_BUF_SIZE];

class CGraphChild : public CGraph
{
    DECLARE_SERIAL(CGraphChild)
public:
    CGraphChild();
    CGraphChild(const CRect& rect, CGraphPane* pPane);
    virtual ~CGraphChild();

    // ---- Overrides of the chart base ------------------------------------------------------------
    virtual void Serialize(CArchive& ar) override;
    // Appends the values of the record under the pane's cursor.
    virtual void GetValueText(CTime* pTime, CString* pText) override;
    // Rebuilds the cache and gives the visible window's value range.
    virtual void ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin) override;
    // The window of *pwCount groups ending at *pnLast, read into the value
    // buffer; NULL for an empty cache. A window reaching before the cache's
    // start is shortened (*pwCount the groups read, *pnLast -1).
    virtual float* ReadValueWindow(WORD wGoodsId, int nPeriod, int* pnLast, WORD* pwCount) override;

    // ---- Added operations, in slot order ----------------------------------------------------------
    // Rebuilds the whole cache from the history cache; FALSE when nothing was computed.
    virtual BOOL FillCache();
    virtual int ReservedCalc(int nFirst, int nSecond, int nThird);
    // Computes nCount records into pOut (room for nCapacity floats); the bytes
    // produced. A history larger than the buffer holds is computed over its
    // newest records.
    virtual DWORD CalcCacheValues(void* pRecords, float* pOut, int nCount, int nPeriod, size_t nCapacity);
    // One record: the base only sets the record-valid flag from its mark byte.
    virtual void CalcRecord(void* pRecords, float* pOut, int nPeriod, int* pnIndex, int nIndex, int nCount);
    virtual const char* ReservedLineNames(int* pnLines, COLORREF* pColours, int* pStyles);
    // TRUE when the first or the second calculation parameter is at least 1.
    virtual BOOL HasCalcParams();

    // ---- Other operations -------------------------------------------------------------------------
    // What the history cache holds for the pane's goods and period: the
    // position of its newest record and the record count (-1 and 0 when it
    // holds nothing). FillCache fetches exactly these.
    virtual void GetHeldRecords(int* pnPos, int* pnCount);
    // Reads the window of nCount groups ending at m_nLastIndex and scans it.
    void GetCachedRange(int nCount, int nGroupBytes, float* pfMax, float* pfMin);
    // Scans nCount values: each group's last value (the point-and-figure
    // chart's last two) is left out, and the tick period's last two groups.
    void GetValueRange(const float* pValues, int nCount, float* pfMax, float* pfMin);
    // Appends the newest record's group (append flag 1) or overwrites the last one.
    void StoreLastValues(const float* pValues);
    // Values 0 .. n-2 into the first field of consecutive 16-byte items; value n-1 into the receiver.
    void UnpackValues(void* pItems, int nUnused, const float* pValues, float* pReceiver);
    const CString& GetTempFileName() const { return m_strTempFile; }
    // Groups the cache holds.
    DWORD GetCachedGroups() const;

    // ---- Members, in declaration order ------------------------------------------------------------
    CMemFile m_fileCache;
    WORD m_bCacheBuilt;
    CString m_strTempFile;
    WORD m_wLastGoodsId;
    WORD m_wLastPeriod;
    WORD m_wLastWindowCount;
    CTime m_timeFirst;
    CTime m_timeLast;
    BYTE m_bAdjusted;
    DWORD m_wCachedBars;   // records whose values are cached (32-bit: caches pass 65,535 bytes)
    BYTE m_byValuesPerBar;
    WORD m_wLookback;
    int m_bNeedsLookback;
    int m_bRefill;
    INT32 m_nRunning[7];
    INT32 m_nSavedRunning[7];
    int m_bLastBarComplete;
    int m_bRecordValid;

protected:
    void CommonChildConstruct();
    // The range of a chart whose cache holds nGroupBytes per entry: the cache
    // rebuilt when the goods, the period, the refill flag or the pane's
    // recomputation ask for it, then the entries in view scanned (with
    // bLimitToRecords no more than the period records delivered); the maximum
    // raised by a thirtieth of the span.
    void ReadCachedRange(WORD wCount, int nPeriod, int nGroupBytes, BOOL bLimitToRecords, float* pfMax, float* pfMin);
    // The labels of a time axis under nCount entries from the plot's left edge
    // (times by timeOf), each more than eight style widths right of the last:
    // year/month and months for day periods and longer, day/hour and hours for
    // shorter ones; nLastHour is the caller's program-wide last hour shown.
    // The axis height.
    int DrawTimeLabels(CDC* pDC, int nCount, const std::function<INT32(int)>& timeOf, int& nLastHour);
    // Records of overlap: (overlap count - 1) x overlap switch.
    int GetOverlap() const;
    // Reads nCount groups ending at nLast into the value buffer: the groups read.
    int ReadGroups(int nLast, int nCount);
    // FillCache's work without the wait cursor (for charts whose fill is too
    // quick for a cursor to show).
    BOOL FillCacheValues();
};
