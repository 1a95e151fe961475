#pragma once
// CTimePriVolTable: the day's deals of the chart pane's goods as a text table
// (graph types 104 and 140), one row per deal, newest at the bottom; and
// CHistoryDataTable, the bars of the pane's goods in the same table form
// (graph type 101). Both draw text only: no value axis, range or lines.
//
// The deal rows are TickRow records (a copy of the deal's tick with its own
// volume, amount, direction and opening/closing split) in a memory store,
// oldest first. Row positions count back from the newest row (-1).
//
// Data\Graph\TVP.dat of the user directory: the ten 20-byte TableColumn
// records of the table's column block, index 0 first, no header; only the
// shown flags are read back, the rest is set before every draw.
#include "Graph.h"
#include "MemFile.h"
#include "TickRecord.h"
#include "PeriodRecord.h"

#include <stddef.h>

#pragma pack(push, 1)
// One column of the table (20 bytes).
struct TableColumn
{
    char szCaption[10]; // GBK, zero-terminated
    WORD wChars;        // width in characters
    WORD wWidth;        // width in logical units: wChars x "0" in the table font
    WORD wReserved;     // not interpreted, 0
    INT32 bVisible;     // not 0: shown
};
// One deal row (92 bytes): the deal's tick with these fields replaced.
struct TickRow
{
    INT32 m_time;
    INT32 m_nPrice;
    INT32 m_nSettlePrice;
    INT32 m_nOther12[2];
    INT32 m_nVolume;          // total volume of the day
    INT32 m_nAmount;          // total amount (stocks) or open interest (futures)
    INT32 m_nThirdFigure;
    INT32 m_nTotalSellVolume; // stocks
    INT32 m_nTotalBuyVolume;  // stocks
    INT32 nDirection;         // 2 rose against the previous deal, 0 fell, 1 unchanged
    INT32 m_nOther44[2];
    DWORD dwVolume;           // this deal's volume
    INT32 nAmount;            // this deal's amount (stocks, x 10) or open interest change (futures)
    INT32 m_nOther60[4];
    INT32 nOpen;              // opening volume (futures)
    INT32 nClose;             // closing volume (futures)
    INT32 m_nOther84;
    BYTE m_byFlags;           // TICK_FLAG_... and TICK_ROW_CLOSING_MARK
    BYTE m_bySkip;            // the tick's invalid byte: the row is grey
    BYTE m_byPadding[2];
};
#pragma pack(pop)
static_assert(sizeof(TableColumn) == 20, "table column is 20 bytes");
static_assert(offsetof(TableColumn, wChars) == 10 && offsetof(TableColumn, wWidth) == 12 &&
                  offsetof(TableColumn, bVisible) == 16,
              "table column layout");
static_assert(sizeof(TickRow) == 92, "tick row is 92 bytes");
static_assert(offsetof(TickRow, nDirection) == 40 && offsetof(TickRow, dwVolume) == 52 &&
                  offsetof(TickRow, nAmount) == 56 && offsetof(TickRow, nOpen) == 76 &&
                  offsetof(TickRow, nClose) == 80,
              "tick row layout");
static_assert(offsetof(TickRow, m_byFlags) == offsetof(CTickRecord, m_byFlags) &&
                  offsetof(TickRow, m_bySkip) == offsetof(CTickRecord, m_byInvalid),
              "tick row keeps the tick's flag bytes");

// The row written after a deal that closed the market.
const BYTE TICK_ROW_CLOSING_MARK = 0x08;
const int TABLE_COLUMN_COUNT = 10;
// The column file under the user directory: the table's column block as it stands.
struct TvpSettingsFile
{
    TableColumn m_aColumns[TABLE_COLUMN_COUNT];

    static constexpr const char* USER_PATH = "Data\\Graph\\TVP.dat";
};
static_assert(sizeof(TvpSettingsFile) == 200, "TVP.dat is 200 bytes");

// The kind of a deal from its opening and closing volume and side:
// "双开仓", "双平仓", "多头开", "空头开", "空头平", "多头平", "多换手", "空换手".
const char* Gf_GetDealKindText(int nOpen, int nClose, DWORD dwVolume, BOOL bSellSide);

// The table font dialog ("love" template, the caption given) on one of the
// pane's table fonts: on OK the font is made again and the pane repainted;
// with pcrText the text colour too. FALSE on cancel (nothing changed).
BOOL Gf_RunTableFontDialog(CGraphPane* pPane, CFont* pFont, LPCSTR lpszCaption, COLORREF* pcrText);

class CTimePriVolTable : public CGraph
{
    DECLARE_SERIAL(CTimePriVolTable)
public:
    CTimePriVolTable();
    CTimePriVolTable(const CRect& rect, CGraphPane* pPane);
    virtual ~CTimePriVolTable();

    // ---- The base's operations -----------------------------------------------------------------
    virtual BOOL ShowTip(CPoint point) override;
    // The rise, fall and equal colours; the font dialog only while the pane
    // applies the user's edit of its display settings.
    virtual void LoadPaneSettings() override;
    virtual void Draw(CDC* pDC, int nFlag) override;
    virtual void DrawPureGraph(CRect* pRect, CDC* pDC) override;
    virtual WORD GetDecimals() override { return 0; }
    virtual void ReadData(void*, WORD, int, float*, float*) override {}
    virtual int ReservedQuery() override { return 0; }
    virtual float GetScaleStep(float, float, int) override { return 0.0f; }
    virtual void* CalcLayout() override { return NULL; }
    virtual CString GetGraphName() override;
    virtual const char* GetLegendText(int*) override { return NULL; }
    virtual void GetTimeText(int, const char**, const double**, const BYTE**) override {}
    virtual void ScrollTo(int, int) override {}
    // Odd commands (forward) move the first shown column right, even ones left.
    virtual BOOL ScrollBars(int nCommand) override;
    virtual BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    virtual void ResetForGoods() override;
    virtual int OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId) override;
    virtual int OnRealTimeData2(int nRecordType, void* pData, WORD wGoodsId) override;
    virtual void* UpdateNewestRecord(int, void*, float*, float*, WORD) override { return NULL; }
    virtual void DrawRecord(CDC*, float, void*, int) override {}
    virtual int GetPeriod() override { return 0; }

    // ---- The table's own -------------------------------------------------------------------------
    virtual void SetupColumns(CDC* pDC);
    virtual void CalcRowsPerPage();
    virtual void DrawHeader(CDC* pDC);

    BOOL CalcDealVolume(const CTickRecord* pPrev, const CTickRecord* pCur, DWORD* pdwVolume, int* pnAmount);
    BOOL AddTickRow(const CTickRecord* pPrev, const CTickRecord* pCur, BOOL bAppend);
    void LoadTicks(WORD wGoodsId);
    void DrawTickRow(CDC* pDC, const TickRow* pRow, WORD wRow);

    // The column flags from TVP.dat (all 200 bytes or nothing).
    void ReadColumnFile();
    // The column block into TVP.dat through a work file; FALSE (old file kept) on failure.
    BOOL WriteColumnFile() const;
    // The table-options command's flags: columns 0..3, then 4..6 (stocks) or
    // 4..9 (futures), in that order; the file is written.
    void SetColumnFlags(const BOOL* pbVisible, int nCount);
    // Rows in the store and one of them (0 the oldest); FALSE outside.
    int GetRowCount() const { return m_nRowBytes / (int)sizeof(TickRow); }
    BOOL GetRow(int nIndex, TickRow* pRow);
    // Rebuilds the store from every tick the history cache holds.
    void RebuildFromCache();

    // ---- Members, in declaration order -------------------------------------------------------
    BYTE m_byDecimals;
    BYTE m_byPriceUnit;
    WORD m_wRowsPerPage;
    WORD m_wColumnCount;
    WORD m_wShownRows;
    WORD m_wFirstColumn;
    int m_nFirstRow;
    int m_nTextHeight;
    WORD m_wLeftMargin;
    WORD m_wRowGap;
    BOOL m_bMarketClosed;
    TableColumn m_aColumns[TABLE_COLUMN_COUNT];
    BYTE m_byStockFlag;
    DWORD m_dwMinVolume;
    WORD m_wLoadedGoods;
    CMemFile m_fileRows;
    int m_nRowBytes;
    BYTE m_bReload;

protected:
    void CommonConstruct();
    // The text height plus the row gap.
    int RowStep() const;
    // The cells of one line from m_wFirstColumn, right-aligned, cut at the plot's right edge.
    void DrawCells(CDC* pDC, int y, const CString* pTexts, int nCount);
    // The exchange code of the graph's goods, -1 when unknown.
    int GetGoodsExchange();
    // The table font dialog on the pane's table font; with pcrText also the
    // effects and that text colour. After OK the pane's font is made anew
    // from the choice (and *pcrText set) and the pane invalidated: TRUE.
    BOOL RunFontDialog(LPCSTR lpszCaption, COLORREF* pcrText);
    // Columns, header and rows per page; the page's last row and row count.
    // FALSE when no row fits.
    BOOL PreparePage(CDC* pDC, int* pnEnd, int* pnCount);
    // Stock flag, decimals and price unit of the pane's goods; FALSE without its item.
    BOOL TakeGoodsFigures();
    void SetColumn(int nIndex, const char* pszCaption, WORD wChars);
    // One row's cell texts (cut to 11 characters) in the table font and the colour.
    void DrawRowTexts(CDC* pDC, CString* pTexts, int nCount, COLORREF crText, WORD wRow);
    // Frame, plotting rectangle and period title; FALSE below 15 units of height.
    BOOL DrawTableFrame(CDC* pDC);
    // Widths of the set's columns and the text height in the table font.
    void MeasureColumns(CDC* pDC);
    // The paging step that loads older records (the keys marked so).
    virtual void LoadOlderDeals(int nCount);
    // A live row onto the screen at index wRow (a prepared pane DC, transparent text).
    void DrawRowOnPane(const TickRow* pRow, WORD wRow);
    // Fills the band of row index nRow with the background.
    void FillRowBand(CDC* pDC, int nRow);
    // The store's row count bound for paging (R).
    virtual int GetPagingBound();
    // The cache entry of the goods and period is complete (the server has no
    // older records) and the number of records it holds.
    virtual BOOL IsCacheComplete();
    virtual int GetCacheRecordCount();
};

class CHistoryDataTable : public CTimePriVolTable
{
    DECLARE_SERIAL(CHistoryDataTable)
public:
    CHistoryDataTable();
    CHistoryDataTable(const CRect& rect, CGraphPane* pPane);
    virtual ~CHistoryDataTable();

    virtual void Serialize(CArchive& ar) override;
    virtual void LoadPaneSettings() override;
    virtual void Draw(CDC* pDC, int nFlag) override;
    virtual void DrawPureGraph(CRect* pRect, CDC* pDC) override;
    virtual CString GetGraphName() override;
    virtual int OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId) override;
    virtual int OnRealTimeData2(int nRecordType, void* pData, WORD wGoodsId) override;
    virtual int GetPeriod() override;
    virtual void SetupColumns(CDC* pDC) override;

    void DrawRecordRow(CDC* pDC, const CPeriodRecord* pRecord, WORD wRow);

    COLORREF m_crText; // row texts; kept in the layout

protected:
    virtual int GetPagingBound() override;
    virtual void LoadOlderDeals(int nCount) override;
    // The newest record drawn as row wRow on a prepared pane DC (its band
    // filled with the background first with bFill).
    void DrawNewestOnPane(const CPeriodRecord* pRecord, WORD wRow, BOOL bFill);
};
