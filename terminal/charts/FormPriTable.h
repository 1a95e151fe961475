#pragma once
// CFormPriTable: the formatted price table (graph type 100). It shows the
// current quote of its pane's goods as a designed sheet of label and value
// cells. The sheet's arrangement is a PriTableLayout read from the layout file
// of the goods' kind; the cells are a CFormPriTableGrid child window over the
// plotting rectangle, which the table fills with texts, colours, fonts and
// widths. Values come from the goods' live price item online and from the
// offline quote store offline; every pushed record of the goods refills all
// cells. On a printer the table draws the grid's texts itself.
#include "Graph.h"
#include "PriTableLayout.h"

#include "ByteArray.h"

class CFormPriTableGrid;
struct CGoodsPriceExItem;
struct CGoodsPriceItem;
struct CGoodsMainInfo;
struct tag_GoodsInfo;

// Control id of the table's grid window.
const UINT FORMPRITABLE_GRID_ID = 89;

class CFormPriTable : public CGraph
{
    DECLARE_SERIAL(CFormPriTable)
public:
    CFormPriTable();
    CFormPriTable(const CRect& rect, CGraphPane* pPane);
    virtual ~CFormPriTable();

    virtual void LoadPaneSettings() override;
    virtual void Draw(CDC* pDC, int nFlag) override;
    virtual void DrawPureGraph(CRect*, CDC*) override {}
    virtual WORD GetDecimals() override { return 0; }
    virtual void ReadData(void*, WORD, int, float*, float*) override {}
    virtual int ReservedQuery() override { return 0; }
    virtual float GetScaleStep(float, float, int) override { return 0.0f; }
    virtual void* CalcLayout() override { return NULL; }
    virtual CString GetGraphName() override;
    virtual const char* GetLegendText(int*) override { return NULL; }
    virtual void GetTimeText(int, const char**, const double**, const BYTE**) override {}
    virtual void ScrollTo(int, int) override {}
    virtual BOOL OnKeyDown(UINT, UINT, UINT) override { return TRUE; }
    // The pane's goods changed: the layout of the new goods' kind, filled anew.
    virtual void ResetForGoods() override;
    virtual int OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId) override;
    virtual void* UpdateNewestRecord(int, void*, float*, float*, WORD) override { return NULL; }
    virtual void DrawRecord(CDC*, float, void*, int) override {}

    // ---- What the pane calls ----------------------------------------------------------------------
    // The colour the layout dialog paints with: the pane's background.
    COLORREF GetTextColor() const;
    // Copies of the grid's vertical (column) and horizontal (row) line flags; nothing without a grid.
    void GetLineFlags(CByteArray* pColumns, CByteArray* pRows) const;
    PriTableLayout* GetLayout() { return &m_layout; }
    // Puts an edited layout into effect (the layout dialog closed with OK).
    // A layout beyond 8 columns, 50 rows or 400 cells, or with a negative
    // count, counts as no layout.
    void ApplyLayout(const PriTableLayout* pLayout, CByteArray* pRows, CByteArray* pColumns);
    // Copies the system layout of the goods' kind over its user file and loads it.
    void LoadLayout();
    // The first draw's load of the user layout file.
    void LoadUserLayout();
    // Colours, fonts, widths and heights of all cells.
    void FormatCells();
    // Draws the grid's texts on a printer device context.
    void PrintTable(CDC* pDC);

    // The four fills: online and offline, stock and futures writers.
    void FillFuturesCells() { Fill(FALSE, FALSE); }
    void FillStockCells() { Fill(TRUE, FALSE); }
    void FillFuturesCellsOffline() { Fill(FALSE, TRUE); }
    void FillStockCellsOffline() { Fill(TRUE, TRUE); }

    CFormPriTableGrid* GetGrid() const { return m_pGrid; }
    BOOL HasNoLayout() const { return m_bNoLayout; }
    int GetColumnChars(int nColumn) const
    {
        return nColumn >= 0 && nColumn < PRITABLE_MAX_COLUMNS ? m_nColumnChars[nColumn] : 0;
    }
    // The widest value text per column in characters: an empty text sets 7,
    // any other the larger of the old value and its length, at most 11.
    void FitColumnWidth(int nColumn, LPCTSTR lpszText);

protected:
    CByteArray m_arColumnLineFlags;
    CByteArray m_arRowLineFlags;
    BOOL m_bNoLayout;
    PriTableLayout m_layout;
    int m_nColumnChars[PRITABLE_MAX_COLUMNS];
    int m_nPrevBidPrice;
    int m_nPrevAskPrice;
    BOOL m_bLiveUpdate;
    CFormPriTableGrid* m_pGrid;
    int m_nColumns;
    int m_nRows;
    CGoodsPriceExItem* m_pPriceItem;
    tag_GoodsInfo* m_pOfflineInfo;
    int m_nPriceUnit;
    // The records in use are the offline store's (set with them).
    BOOL m_bOfflineData;

    void CommonConstruct();
    // Refreshes the item (online) or the store's record (offline) of the
    // pane's goods; FALSE when there is none.
    BOOL TakeGoodsRecord();
    // The decimals and price unit of the item.
    void TakePriceFormat();
    const CGoodsPriceItem* PriceRecord() const;
    const CGoodsMainInfo* GoodsRecord() const;
    BOOL IsStockGoods() const;
    int Title(BYTE byTitleId) const;
    // The start of a load: redrawing suspended, no fixed cells or scroll bars,
    // the goods' record and price format; FALSE (no layout, redrawing resumed) without a record.
    BOOL BeginLoad();
    // Takes the grid's layout and line flags; FALSE (no layout) when they pass the limits.
    BOOL TakeGridLayout();
    // The grid's suspended redrawing around a load: fill, format, resume.
    void FillAndFormat();
    void Fill(BOOL bStock, BOOL bOffline);
    void WriteValue(int nTitleId, int nRow, int nColumn, BOOL bStock, BOOL bOffline);
    // The cell writer, the common frame of the writers: a present value gets colour, format,
    // text and the column width; an absent one an empty text unless a pushed
    // record caused the fill.
    void SetPriceCell(int nRow, int nColumn, BOOL bPresent, LPCTSTR lpszText, COLORREF crText);
    BOOL IsWritableCell(int nRow, int nColumn) const;
    // The price text into the buffer (Gf_ScaledIntTextSize(8) bytes at least).
    LPCTSTR PriceText(long long nValue, char* pszBuffer) const;
    COLORREF RefColor(long long nValue) const;
    COLORREF CompareColor(long long nValue, long long nBase) const;
    // Green when the price rose since the last write or there was none, red fell, white unchanged.
    static COLORREF TickColor(int nPrice, int* pnPrev);
    void SetLabelCell(int nRow, int nColumn, const PriTableCell& cell);
    void DeleteGrid();
    // The cells share what the grid window has beyond their own widths and
    // heights: the table fills its window.
    void FillGridWindow();
};
