// The time price/volume table's deal store rebuilt from a day of ticks (30,000
// ticks at 400 prices), against a plain copy of the same tick bytes; and one
// fill of the formatted price table over a full layout of 50 rows by 8
// columns, against the same texts written straight into its grid.
#include "BenchResult.h"
#include "BenchClock.h"

#include "PriceVolumeList.h"
#include "FormPriTable.h"
#include "FormPriTableGrid.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"
#include "GraphPane.h"
#include "LanguageScope.h"
#include "TimePriVolTable.h"

#include "AppMode.h"
#include "FrameWnd.h"
#include "WinApp.h"

#include <stdio.h>

#include <cstring>
#include <vector>

namespace
{
// The table over a day of ticks in memory, as the history cache would hold them.
// The same day as the history cache hands it to the price/volume list, in blocks of 2,000.
class CBenchTicks : public CTickBlockSource
{
public:
    // Borrowed, not owned: the vector must outlive this source and must not be resized while a
    // returned block is in use.
    const std::vector<CTickRecord>* pTicks = nullptr;
    // Positions count back from the end of the day, so -1 is the last tick and *pnPos must be
    // negative. *pnCount goes in as the block size wanted and comes out as the number of ticks
    // delivered. With 30,000 ticks, position -1 and count 2,000 give ticks 28,000 to 29,999.
    const CTickRecord* GetTicks(int* pnPos, int* pnCount, WORD, CWnd*) override
    {
        const int nSize = (int)pTicks->size();
        const int nEnd = nSize + *pnPos;
        // A position before the first tick ends the walk: the count is zero and there is no block.
        if (nEnd < 0)
        {
            *pnCount = 0;
            return nullptr;
        }
        // The oldest block may be short. Position -29,001 with count 2,000 gives nEnd 999, the
        // start is held at 0 and the count becomes 1,000.
        const int nStart = nEnd - *pnCount + 1 > 0 ? nEnd - *pnCount + 1 : 0;
        *pnCount = nEnd - nStart + 1;
        return pTicks->data() + nStart;
    }
};

// Stands in for the history cache by overriding the three calls that supply its data, so a rebuild
// reads the vector below and needs neither a pane nor a loaded history.
class CBenchTable : public CTimePriVolTable
{
public:
    CBenchTable() : CTimePriVolTable(CRect(0, 400, 600, 0), NULL) {}
    std::vector<CTickRecord> ticks;
    // Hands out the newest *pwCount ticks as a pointer into the vector, without copying. The
    // pointer is valid only until the vector is resized.
    void* GetPeriodData(int* pnLast, WORD* pwCount) override
    {
        *pnLast = -1;
        // The cast loses nothing: this branch runs only when the size is below a WORD value.
        if (*pwCount > ticks.size())
            *pwCount = (WORD)ticks.size();
        return ticks.data() + ticks.size() - *pwCount;
    }
    int GetCacheRecordCount() override { return (int)ticks.size(); }
    BOOL IsCacheComplete() override { return TRUE; }
};
// The price manager of the bench: one stock with a full record.
class CBenchPrices : public CGoodsPriceManager
{
public:
    // Prices are whole numbers with two decimals, so the open of 1050 is shown as 10.50. The five
    // asks climb from 1101 to 1105 and the five bids fall from 1099 to 1095, either side of the
    // latest price 1100. Inner and outer volume add up to the total of 5000.
    CBenchPrices()
    {
        m_goods.m_wGoodsId = 1;
        m_goods.m_byStockFlag = 1;
        m_goods.m_byExchange = 1;
        CGoodsPriceItem& p = m_item.m_PriceItem;
        p.m_wGoodsId = 1;
        p.m_byDecimals = 2;
        p.m_byPriceUnit = 10;
        p.m_Tick.m_nPrice = 1100;
        p.m_nPrevClose = 1000;
        p.m_nOpen = 1050;
        p.m_nHigh = 1120;
        p.m_nLow = 990;
        p.m_Tick.m_nVolume = 5000;
        p.m_nPrevVolume = 4800;
        p.m_Tick.m_nAmount = 5400000;
        p.m_Tick.m_nThirdFigure = 60;
        p.m_nPrevThirdFigure = 50;
        for (int i = 0; i < 5; i++)
        {
            p.m_nAskPrice[i] = 1101 + i;
            p.m_nAskVolume[i] = 1 + i;
            p.m_nBidPrice[i] = 1099 - i;
            p.m_nBidVolume[i] = 10 * (i + 1);
        }
        p.m_nInnerVolume = 2000;
        p.m_nOuterVolume = 3000;
        p.m_dwCirculation = 100000;
        p.m_nEarnings = 50;
        p.m_nNetAssets = 400;
        // The item points at this object's own goods record, so a copied manager would still point
        // into the first one.
        m_item.m_pGoods = &m_goods;
    }
    // Goods 1 is the only one known, which is why the pane below is given that id.
    CGoodsPriceExItem* GetGoodsPriceExItem(WORD wGoodsId) override { return wGoodsId == 1 ? &m_item : NULL; }
    CGoodsMainInfo m_goods;
    CGoodsPriceExItem m_item;
};

// The table with its grid and a layout put in directly (no layout file).
class CBenchFormTable : public CFormPriTable
{
public:
    CBenchFormTable(CGraphPane* pPane) : CFormPriTable(CRect(0, 400, 600, 0), pPane) {}
    // The pane's window must already exist, because the grid is created as its child. The layout
    // is stored only once the grid stands; on FALSE the table keeps the layout it had.
    BOOL Install(const PriTableLayout& layout)
    {
        m_pGrid = new CFormPriTableGrid;
        if (!m_pGrid->Create(CRect(0, 0, 600, 400), m_pPane, FORMPRITABLE_GRID_ID, WS_CHILD | WS_VISIBLE))
            return FALSE;
        m_layout = layout;
        return TRUE;
    }
};

// The formatted table's fill and its reference; FALSE when the set-up failed.
BOOL BenchFormattedFill()
{
    CWinApp app("pricetables bench");
    testsupport::LanguageScope language("QuovexChinese.dll");
    CFrameWnd* pFrame = new CFrameWnd;
    if (!language.Loaded() || !pFrame->Create(NULL, "pricetables bench", WS_POPUP, CRect(0, 0, 650, 450)))
    {
        fprintf(stderr, "no language library or no window\n");
        return FALSE;
    }
    CGraphPane* pPane = new CGraphPane;
    pPane->m_wGoodsId = 1;
    if (!pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), pFrame, 4000, NULL))
        return FALSE;
    // The graphs the pane holds after its creation are deleted and their pointers dropped, leaving
    // the bench's table as the only one in it.
    for (INT_PTR i = 0; i < pPane->m_arGraphs.GetSize(); i++)
        delete (CGraph*)pPane->m_arGraphs[i];
    pPane->m_arGraphs.RemoveAll();
    pPane->m_wGoodsId = 1;
    Gf_SetAppMode(APPMODE_ONLINE);
    CBenchPrices prices;
    CGoodsPriceManager* pOldPrices = GpGoodsPriceManager;
    // The global points at a local from here on, so every path out must restore it before
    // returning. The two early returns above come before the swap.
    GpGoodsPriceManager = &prices;

    // 50 rows of four label/value pairs, the stock items in turn.
    static const int ids[] = {1,  2,  3,  4,  8,  10, 14, 15, 16, 57, 58, 20, 21, 22, 53, 54, 17, 18, 19, 59, 60,
                              23, 24, 25, 55, 56, 26, 27, 28, -1, -2, -3, -4, -5, -6, -8, -9, -10, -11, -12, -13};
    const int nIds = (int)(sizeof(ids) / sizeof(ids[0]));
    PriTableLayout layout;
    // Clears the fields the loop does not set; this relies on the layout being plain data.
    memset(&layout, 0, sizeof(layout));
    layout.nRows = PRITABLE_MAX_ROWS;
    layout.nColumns = PRITABLE_MAX_COLUMNS;
    for (int i = 0; i < PRITABLE_MAX_CELLS; i++)
    {
        PriTableCell& cell = layout.cells[i];
        cell.nRow = i / PRITABLE_MAX_COLUMNS;
        cell.nColumn = i % PRITABLE_MAX_COLUMNS;
        // Both cells of a pair share i / 2 and so the same item. The 41 ids repeat over the pairs:
        // cell (0,1) is pair 0 with id 1, and cell (49,7) is pair 199, index 199 % 41 = 35, with
        // id -8.
        cell.nTitleId = ids[(i / 2) % nIds];
        // Even columns hold the label, odd columns its value.
        cell.bValue = cell.nColumn % 2;
        snprintf(cell.szLabel, sizeof(cell.szLabel), "L%d", i / 2 % 100);
    }
    CBenchFormTable* pTable = new CBenchFormTable(pPane);
    pPane->m_arGraphs.Add(pTable);
    BOOL bOk = pTable->Install(layout);
    // Must follow the swap of the price manager and the setting of the pane's goods id, since the
    // item is looked up through them.
    pTable->LoadPaneSettings(); // the goods' item, decimals and price unit
    CFormPriTableGrid* pGrid = pTable->GetGrid();
    const int nRounds = 20, nBatch = 20;
    double fFill = 1e9, fReference = 1e9;
    if (bOk)
    {
        // Painting is held off so that both timings cover writing the cells, not drawing them.
        pGrid->SetRedraw(FALSE);
        pTable->FillStockCells();
        // Proves that the fill reached real data: the first value must be the open of 1050 as
        // text, and the last cell must not be blank. On a mismatch the rounds still run, but the
        // function returns FALSE after the clean-up.
        bOk = pGrid->GetItemText(0, 1) == "10.50" && pGrid->GetItemText(49, 7) != "";
        // Read back row by row, the order in which the reference loop consumes them with i++.
        std::vector<CString> texts;
        for (int r = 0; r < PRITABLE_MAX_ROWS; r++)
            for (int c = 0; c < PRITABLE_MAX_COLUMNS; c++)
                texts.push_back(pGrid->GetItemText(r, c));
        for (int round = 0; round < nRounds; round++)
        {
            // Each sample is the mean of a batch: one fill is close to the clock's step.
            double fStart = bench::Now();
            for (int k = 0; k < nBatch; k++)
                pTable->FillStockCells();
            double fTook = bench::MillisecondsSince(fStart) / nBatch;
            // The fastest batch is kept, since interruptions can only lengthen a sample. The start
            // value of 1e9 loses to the first one.
            fFill = fTook < fFill ? fTook : fFill;
            fStart = bench::Now();
            for (int k = 0; k < nBatch; k++)
            {
                int i = 0;
                for (int r = 0; r < PRITABLE_MAX_ROWS; r++)
                    for (int c = 0; c < PRITABLE_MAX_COLUMNS; c++)
                        pGrid->SetItemText(r, c, texts[i++]);
            }
            fTook = bench::MillisecondsSince(fStart) / nBatch;
            fReference = fTook < fReference ? fTook : fReference;
        }
        pGrid->SetRedraw(TRUE);
    }
    // The window goes first, while the global still points at the bench's prices; only then is the
    // old manager put back.
    pFrame->DestroyWindow();
    GpGoodsPriceManager = pOldPrices;
    if (!bOk)
        return FALSE;
    bench::Report("formatted table fill of 50 x 8 cells", fFill, "ms");
    bench::Report("reference the same texts written into the grid", fReference, "ms");
    bench::Report("formatted table fill against its reference", fReference > 0 ? fFill / fReference : 0.0, "x");
    return TRUE;
}
} // namespace

int main()
{
    const int nTicks = 30000;
    CBenchTable table;
    table.m_byStockFlag = 0; // futures: the opening/closing split is computed too
    table.ticks.resize(nTicks);
    for (int i = 0; i < nTicks; i++)
    {
        CTickRecord& tick = table.ticks[i];
        tick.m_time = 1709510400 + i;
        // 37 and 400 share no factor, so each run of 400 ticks meets every price once: 350000,
        // 350370, 350740 and so on, up to 353990. Over 30,000 ticks each price comes up 75 times,
        // in scattered order.
        tick.m_nPrice = 350000 + (i * 37) % 400 * 10; // 400 prices
        tick.m_nVolume = 1000 + i * 3;
        tick.m_nAmount = 50000 + (i % 7) - 3;
        // The first tick has flag 1; after it odd ticks have 2 and even ticks 0.
        tick.m_byFlags = i == 0 ? 1 : ((i % 2) ? 2 : 0);
    }

    const int nRounds = 20;
    double fBest = 1e9;
    for (int r = 0; r < nRounds; r++)
    {
        const double fStart = bench::Now();
        table.RebuildFromCache();
        const double fTook = bench::MillisecondsSince(fStart);
        fBest = fTook < fBest ? fTook : fBest;
    }
    // The store must hold one row per tick. Anything else means the timed work was not the whole
    // day, so no figure is reported.
    if (table.GetRowCount() != nTicks)
    {
        fprintf(stderr, "rebuild gave %d rows\n", table.GetRowCount());
        return 1;
    }

    // Allocated and filled before the clock starts, so the reference times only the copy.
    std::vector<CTickRecord> copy(nTicks);
    double fCopy = 1e9;
    for (int r = 0; r < nRounds; r++)
    {
        const double fStart = bench::Now();
        memcpy(copy.data(), table.ticks.data(), sizeof(CTickRecord) * nTicks);
        const double fTook = bench::MillisecondsSince(fStart);
        fCopy = fTook < fCopy ? fTook : fCopy;
    }
    CBenchTicks source;
    source.pTicks = &table.ticks;
    CPriceVolumeList list;
    double fList = 1e9;
    for (int r = 0; r < nRounds; r++)
    {
        const double fStart = bench::Now();
        list.LoadTicks(1, source);
        const double fTook = bench::MillisecondsSince(fStart);
        fList = fTook < fList ? fTook : fList;
    }
    // The tick formula yields exactly 400 distinct prices, and the list must have merged the ticks
    // into one entry for each.
    if (list.GetCount() != 400)
    {
        fprintf(stderr, "price/volume list gave %d prices\n", list.GetCount());
        return 1;
    }

    bench::Report("deal store rebuild of 30000 ticks", fBest, "ms");
    bench::Report("price/volume list load of 30000 ticks at 400 prices", fList, "ms");
    bench::Report("reference copy of the tick bytes", fCopy, "ms");
    if (!BenchFormattedFill())
    {
        fprintf(stderr, "the formatted table could not be set up\n");
        return 1;
    }
    return bench::ExitCode();
}
