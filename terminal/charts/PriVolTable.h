#pragma once
// How much of the pane's goods traded at each price today, as a table
// (CPriVolTable, graph type 102, "价量表": price and volume pairs, highest price
// first, in as many columns as fit; paged with the keys) or as a graph
// (CPriVolGraph, graph type 103, "价量图": one horizontal bar per price at the
// price's height, its length the volume). Each is the only graph of its pane
// and fills it. Both build their CPriceVolumeList from the day's ticks at the
// first draw and keep it current from the goods' live deals.
#include "Graph.h"
#include "PriceVolumeList.h"

struct CGoodsPriceExItem;

// "A blocking call is under way": a synchronous request of the request library
// waits for its reply (windows are painted meanwhile). Tests install their own
// answer; NULL puts the request library's back. Returns the previous one.
typedef BOOL (*PFN_IS_BLOCKING)();
PFN_IS_BLOCKING Gf_SetBlockingQuery(PFN_IS_BLOCKING pfnQuery);
BOOL Gf_IsBlockingCallInProgress();

// The volume axis: v = the largest volume / columns, raised to the next
// multiple of 100 above it (a multiple of 100 goes up by 100); the axis end
// v x columns in 64 bits, held at the 32-bit maximum.
DWORD Gf_PriVolAxisMax(DWORD dwMaxVolume, int nColumns);

class CPriVolTable : public CGraph
{
    DECLARE_SERIAL(CPriVolTable)
public:
    CPriVolTable();
    CPriVolTable(const CRect& rect, CGraphPane* pPane);
    virtual ~CPriVolTable();

    // The table font dialog, only while the pane applies the user's edit of its display settings.
    virtual void LoadPaneSettings() override;
    virtual void Draw(CDC* pDC, int nFlag) override;
    virtual void DrawPureGraph(CRect* pRect, CDC* pDC) override;
    virtual WORD GetDecimals() override { return 0; }
    virtual void ReadData(void*, WORD, int, float*, float*) override {}
    virtual int ReservedQuery() override { return 0; }
    virtual float GetScaleStep(float, float, int) override { return 0.0f; }
    virtual void* CalcLayout() override { return NULL; }
    virtual CString GetGraphName() override { return "价量表"; }
    virtual const char* GetLegendText(int*) override { return NULL; }
    virtual void GetTimeText(int, const char**, const double**, const BYTE**) override {}
    virtual void ScrollTo(int, int) override {}
    // One column: odd commands forward, even ones back; always TRUE.
    virtual BOOL ScrollBars(int nCommand) override;
    virtual BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    virtual void ResetForGoods() override;
    virtual int OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId) override;
    virtual void* UpdateNewestRecord(int, void*, float*, float*, WORD) override { return NULL; }
    virtual void DrawRecord(CDC*, float, void*, int) override {}

    // Operations kept for the slot order; nothing calls them on this graph.
    virtual int Reserved1(int, int) { return 0; }
    virtual int Reserved2(int, int) { return 0; }
    virtual int Reserved3(int, int, int, int) { return 0; }
    virtual WORD Reserved4(int, int, int, int, int) { return 0; }
    virtual void Reserved5(int, int, int) {}
    virtual void Reserved6(int, int, int) {}
    virtual void Reserved7(int, int, int) {}

    // Loads the list at a draw when it is not loaded or the pane reloads.
    void EnsureLoaded();
    // Entry nIndex in its column and row of the plotting rectangle.
    void DrawEntry(CDC* pDC, int nIndex, const CRect& rcPlot, const CGoodsPriceExItem* pItem);
    int ColumnWidth() const { return m_nLeftPad + m_nPriceWidth + m_nVolumeWidth + m_nGap + m_nRightPad; }
    int RowHeight() const { return abs(m_nTextHeight) + m_nRowGap; }

    // ---- Members, in declaration order -------------------------------------------------------
    CPriceVolumeList m_list;
    BOOL m_bLoaded;
    WORD m_nFirst;
    WORD m_nRowsPerColumn;
    WORD m_nColumns;
    int m_nPriceChars;
    int m_nVolumeChars;
    int m_nLeftPad;
    int m_nGap;
    int m_nRightPad;
    int m_nRowGap;
    int m_nTextHeight;
    int m_nPriceWidth;
    int m_nVolumeWidth;
    // The plotting rectangle of the last full draw (a live deal draws its entry there).
    CRect m_rcLastPlot;

protected:
    void Construct();
};

class CPriVolGraph : public CGraph
{
    DECLARE_SERIAL(CPriVolGraph)
public:
    CPriVolGraph();
    CPriVolGraph(const CRect& rect, CGraphPane* pPane);
    virtual ~CPriVolGraph();

    virtual void LoadPaneSettings() override {}
    virtual void Draw(CDC* pDC, int nFlag) override;
    virtual void DrawPureGraph(CRect* pRect, CDC* pDC) override;
    virtual WORD GetDecimals() override { return 0; }
    virtual void ReadData(void*, WORD, int, float*, float*) override {}
    virtual int ReservedQuery() override { return 0; }
    virtual float GetScaleStep(float, float, int) override { return 0.0f; }
    virtual void* CalcLayout() override { return NULL; }
    // The volume axis below the bars (pRecords: the plotting rectangle).
    virtual int DrawTimeAxis(CDC* pDC, void* pRecords, int nUnused) override;
    // The price axis (pRecords: the plotting rectangle).
    virtual int DrawValueAxis(CDC* pDC, void* pRecords, int nUnused) override;
    virtual CString GetGraphName() override { return "价量图"; }
    virtual const char* GetLegendText(int*) override { return NULL; }
    virtual void GetTimeText(int, const char**, const double**, const BYTE**) override {}
    virtual void ScrollTo(int, int) override {}
    virtual BOOL ScrollBars(int) override { return 0; }
    virtual void ResetForGoods() override;
    virtual int OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId) override;
    virtual void* UpdateNewestRecord(int, void*, float*, float*, WORD) override { return NULL; }
    virtual void DrawRecord(CDC*, float, void*, int) override {}

    // Operations kept for the slot order; nothing calls them on this graph.
    virtual WORD Reserved1(int, int, int, int, int) { return 0; }
    virtual void Reserved2(int, int, int) {}
    virtual void Reserved3(int, int, int) {}
    virtual void Reserved4(int, int, int) {}

    void EnsureLoaded();
    // The extremes of the list (reset first).
    void ResetExtremes();
    // Rows and columns of the axes for the plotting rectangle, with the axis
    // font's text height, the height of "Ｘ" and the digit width; FALSE: nothing is drawn.
    BOOL CalcRange(const CRect& rcPlot, int nTextHeight, int nXHeight, int nDigitWidth);
    // One bar: bFixedColours for a live deal (red above the reference price or
    // without one, black at it, green below).
    void DrawBar(CDC* pDC, const CRect& rcPlot, const PriceVolumeEntry& entry, const CGoodsPriceExItem* pItem,
                 BOOL bFixedColours);

    // ---- Members, in declaration order -------------------------------------------------------
    BOOL m_bLoaded;
    CPriceVolumeList m_list;
    int m_nMaxPrice;
    int m_nMinPrice;
    int m_nAxisMax;
    int m_nAxisMin;
    int m_nVolumeColumns;
    DWORD m_dwMaxVolume;
    DWORD m_dwMinVolume;
    DWORD m_dwVolumeAxisMax;
    DWORD m_dwVolumeAxisMin;
    int m_nPriceRows;
    // The plotting rectangle of the last full draw.
    CRect m_rcLastPlot;

protected:
    void Construct();
};
