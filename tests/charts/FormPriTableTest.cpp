// The formatted price table: its sheet loaded from the layout file of the
// goods' kind, every value writer against a price record, live records and
// goods changes, cell widths by the operating-system kind, the offline fill,
// the missing-file message, the restore of the system layout, printing and the
// limits of a layout.
#include "PriTableTestSupport.h"

#include "FormPriTable.h"

#include "Ambrosel.h"
#include "AppMode.h"
#include "DataManagers.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"
#include "GuardPage.h"
#include "NeighbourServices.h"

#include <algorithm>
#include <map>
#include <utility>

using namespace pritabletest;
using testsupport::CDrawingRecorder;

namespace
{
const WORD GOODS = 7;
// These pane colours are given odd values so that no test can mistake them for the plain WHITE,
// GREEN and RED below, which some cells get whatever the pane's colours are. A COLORREF holds red
// in its low byte, hence 0x0000FF for RED.
const COLORREF RISE = RGB(230, 10, 10);
const COLORREF FALL = RGB(10, 200, 10);
const COLORREF EQUAL = RGB(200, 200, 200);
const COLORREF LABEL = RGB(0, 170, 170);
const COLORREF WHITE = 0xFFFFFF;
const COLORREF GREEN = 0x00FF00;
const COLORREF RED = 0x0000FF;

// Takes the first name with this id. Id 28 has two names in the tests, and this search yields
// "总金额" for it. An id not in the table gives an empty label.
const char* LabelOf(int nId)
{
    for (const PriTableItemName& item : g_priTableItems)
        if (item.nTitleId == nId)
            return item.pszName;
    return "";
}

// Four label/value pairs a row: the label in the even column, the value of
// the id beside it.
PriTableLayout PairLayout(const std::vector<int>& ids)
{
    PriTableLayout layout;
    // The layout goes to disk and into the table as a whole record, so unused cells must be zero.
    // The zeroes also end a label, since strncpy writes no terminator when the source has 7 bytes
    // or more.
    memset(&layout, 0, sizeof(layout));
    layout.nColumns = 8;
    // Rounds up to whole rows: 5 ids give (5 + 3) / 4 = 2 rows, and the unused pairs of the last
    // row stay zero.
    layout.nRows = (int)(ids.size() + 3) / 4;
    layout.crText = RGB(9, 8, 7);
    for (int i = 0; i < (int)ids.size(); i++)
    {
        // Cells lie row after row with a stride of 8, the column count set above. Entry 5 gives r
        // = 1, c = 2, so its label is cells[10] and its value cells[11]. ValueCell must be changed
        // together with this formula.
        const int r = i / 4, c = (i % 4) * 2;
        PriTableCell& label = layout.cells[r * 8 + c];
        label.nRow = r;
        label.nColumn = c;
        label.nTitleId = ids[i];
        strncpy(label.szLabel, LabelOf(ids[i]), 7);
        PriTableCell& value = layout.cells[r * 8 + c + 1];
        value = label;
        value.nColumn = c + 1;
        value.bValue = 1;
    }
    return layout;
}

// Where the pair layout puts the value of entry i.
std::pair<int, int> ValueCell(int i)
{
    return {i / 4, (i % 4) * 2 + 1};
}

// What one entry of a pair layout must show. The position in the list picks the cell, and an empty
// text means the writer leaves the cell blank, in which case crText is not compared.
struct Expect
{
    int nId;
    const char* pszText;
    COLORREF crText;
};

// A stock at 11.00 against 10.00, open 10.50, high 11.20, low 9.90.
void FillStockRecord(CGoodsPriceItem& p)
{
    // With two decimals, prices are stored in hundredths: 1100 is shown as "11.00". The expected
    // texts below and many of the writer cases are worked out from these numbers, so a change here
    // reaches them all.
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
    const int asks[5] = {1101, 1102, 1103, 1104, 1105};
    // The fourth bid equals the previous close of 1000 and the fifth lies below it, so the five
    // levels cover the rising, equal and falling colours.
    const int bids[5] = {1099, 1098, 1097, 1000, 990};
    for (int i = 0; i < 5; i++)
    {
        p.m_nAskPrice[i] = asks[i];
        p.m_nAskVolume[i] = i + 1; // 15 in all
        p.m_nBidPrice[i] = bids[i];
        p.m_nBidVolume[i] = 10 * (i + 1); // 150 in all
    }
    p.m_nInnerVolume = 2000;
    p.m_nOuterVolume = 3000;
    p.m_dwCirculation = 100000;
    p.m_nEarnings = 50;
    p.m_nNetAssets = 400;
    p.m_nLastPrices[0] = 1095;
}

// Derived values: id -1 is (150 - 15) / (150 + 15) = 81.82 percent, and -2 the difference 135. Id
// -3 is 5400000 / 5000 = 1080, shown as "10.80". Id -5 is 100 / 1000 = 10.00 percent, -6 is 5000 -
// 4800 = 200, -12 is 1100 / 50 and -13 is 1100 / 400.
const std::vector<Expect> STOCK_EXPECT = {
    {1, "10.50", RISE},
    {2, "11.20", RISE},
    {3, "9.90", FALL},
    {4, "10.00", RISE},
    {8, "11.01", RISE},
    {10, "10.99", RISE},
    {14, "11.01", RISE},
    {15, "11.02", RISE},
    {16, "11.03", RISE},
    {57, "11.04", RISE},
    {58, "11.05", RISE},
    {20, "10.99", RISE},
    {21, "10.98", RISE},
    {22, "10.97", RISE},
    {53, "10.00", EQUAL},
    {54, "9.90", FALL},
    {17, "1", RISE},
    {18, "2", RISE},
    {19, "3", RISE},
    {59, "4", RISE},
    {60, "5", RISE},
    {23, "10", RISE},
    {24, "20", RISE},
    {25, "30", RISE},
    {55, "40", RISE},
    {56, "50", RISE},
    {26, "11.00", RISE},
    {27, "5000", RISE},
    {28, "5400000", RISE},
    {-1, "81.82", RISE},
    {-2, "135", RISE},
    {-3, "10.80", RISE},
    {-4, "1.00", RISE},
    {-5, "10.00", RISE},
    {-6, "200", FALL},
    {-7, "", 0},
    {-8, "0.05", RISE},
    {-9, "100", RISE},
    {-10, "2000", RISE},
    {-11, "3000", RISE},
    {-12, "22.00", RISE},
    {-13, "2.75", RISE},
    // Futures-only ids write nothing in a stock table.
    {6, "", 0},
    {-14, "", 0},
    {-17, "", 0},
};

// A futures goods at 3500 against 3450, open interest up 4 in a deal of 10.
void FillFuturesRecord(CGoodsPriceItem& p)
{
    // Without decimals the stored number is the price shown. Here the amount fields carry the open
    // interest, so 20004 against 20000 is the rise of 4.
    p.m_byDecimals = 0;
    p.m_byPriceUnit = 10;
    p.m_Tick.m_nPrice = 3500;
    p.m_nPrevClose = 3450;
    p.m_nOpen = 3480;
    p.m_nHigh = 3520;
    p.m_nLow = 3440;
    p.m_nDayPrice = 3470;
    p.m_Tick.m_nSettlePrice = 3490;
    p.m_nAskPrice[0] = 3501;
    p.m_nAskVolume[0] = 7;
    p.m_nBidPrice[0] = 3499;
    p.m_nBidVolume[0] = 9;
    p.m_Tick.m_nVolume = 1000;
    p.m_nPrevVolume = 990;
    p.m_Tick.m_nAmount = 20004;
    p.m_nPrevAmount = 20000;
    p.m_nLastPrices[0] = 3495;
}

// Id -5 is 50 / 3450 = 1.449 percent, cut to "1.44". The deal of 10 with open interest up 4 splits
// into (10 + 4) / 2 = 7 for -15 and 10 - 7 = 3 for -16. Bid 3499 falls because it is compared with
// the last price 3500, not with the previous close 3450. Id -15 must stay entry 17, as the futures
// test looks up its cell by that index.
const std::vector<Expect> FUTURES_EXPECT = {
    {1, "3480", RISE},
    {2, "3520", RISE},
    {3, "3440", FALL},
    {4, "3450", RISE},
    {6, "3470", RISE},
    {7, "3490", RISE},
    {8, "3501", RISE},
    {9, "7", RISE},
    {10, "3499", FALL},
    {11, "9", RISE},
    {26, "3500", RISE},
    {27, "1000", RISE},
    {28, "20004", RISE},
    {-4, "50", RISE},
    {-5, "1.44", RISE},
    {-6, "10", RISE},
    {-14, "4", RISE},
    {-15, "7", RISE},
    {-16, "3", WHITE},
    {-17, "3495", RISE},
    // Stock-only ids write nothing in a futures table.
    {14, "", 0},
    {-1, "", 0},
    {-3, "", 0},
    {53, "", 0},
};

// Keeps the order of the list, duplicates included, so that entry i of the expectations and entry
// i of the pair layout are the same cell pair.
std::vector<int> IdsOf(const std::vector<Expect>& expects)
{
    std::vector<int> ids;
    for (const Expect& e : expects)
        ids.push_back(e.nId);
    return ids;
}

// Puts one formatted price table on the pane with a price record the test can edit. The usual
// order is UseGoods, fill the record, WriteLayout, AddTable, DrawTable: the goods' kind decides
// which layout file is read, and both must be in place before the first draw loads it.
class FormPriTableTest : public PriTableFixture
{
protected:
    std::unique_ptr<CTestPrices> m_prices;
    CFormPriTable* m_pTable = nullptr;
    int m_nOldMode = APPMODE_NOT_LOGGED_IN;
    int m_nOldOs = 0;

    void SetUp() override
    {
        PriTableFixture::SetUp();
        // The application mode and the operating-system kind outlive a test, so both are saved
        // here and put back in TearDown. Otherwise an offline or kind 5 test would change the ones
        // that run after it.
        m_nOldMode = Gf_GetAppMode();
        m_nOldOs = g_nOsVersion;
        Gf_SetAppMode(APPMODE_ONLINE);
        m_pPane->m_nPeriod = 0;
        m_pPane->m_crRise = RISE;
        m_pPane->m_crFall = FALL;
        m_pPane->m_crEqual = EQUAL;
        m_pPane->m_crIndicatorName = LABEL;
    }
    void TearDown() override
    {
        PriTableFixture::TearDown(); // the pane and its table go first
        m_prices.reset();
        Gf_SetAppMode(m_nOldMode);
        g_nOsVersion = m_nOldOs;
    }
    void UseGoods(BYTE byExchange, BYTE byStock)
    {
        // The old prices are destroyed before the new ones are constructed. A single reset(new
        // ...) would do it the other way round and have two sets alive for a moment.
        m_prices.reset();
        m_prices.reset(new CTestPrices(GOODS, byExchange, byStock));
        strcpy(m_prices->m_goods.m_szName, "测试品种");
    }
    // The live record itself, not a copy: a test edits it in place and the table sees the new
    // values at the next draw or push.
    CGoodsPriceItem& Record() { return m_prices->m_item.m_PriceItem; }
    void WriteLayout(const char* pszFile, const PriTableLayout& layout)
    {
        // A failed ASSERT leaves just this helper, not the calling test, which then goes on
        // without the file.
        ASSERT_TRUE(WriteBytes(GraphPath(pszFile), FileBytes(SpecOf(layout))));
    }
    CFormPriTable* AddTable()
    {
        // The rectangle has its top at kClientHeight and its bottom at 0 because the pane's
        // logical y axis points up.
        m_pTable = new CFormPriTable(CRect(0, kClientHeight, kClientWidth, 0), m_pPane);
        m_pTable->SetShowPeriodTitle(FALSE);
        m_pPane->m_arGraphs.Add(m_pTable);
        return m_pTable;
    }
    // One draw of the table as the pane draws it, on a recorder; what was drawn.
    std::vector<testsupport::DrawnItem> DrawTable(BOOL bPrinting = FALSE)
    {
        CDrawingRecorder recorder;
        CDC dc;
        dc.Attach(recorder.Begin());
        m_pPane->PrepareDC(&dc);
        // The flag sends Draw down its printing path. It is set after PrepareDC and cleared again
        // before the device context is given back.
        dc.m_bPrinting = bPrinting;
        m_pTable->Draw(&dc, 0);
        dc.m_bPrinting = FALSE;
        // The handle belongs to the recorder. Still attached, it would be deleted by the CDC
        // destructor, so it is detached before End collects the drawing.
        dc.Detach();
        return recorder.End();
    }
    CString Text(int r, int c) { return m_pTable->GetGrid()->GetItemText(r, c); }
    COLORREF Color(int r, int c) { return m_pTable->GetGrid()->GetItemFgColour(r, c); }
    void CheckCells(const std::vector<Expect>& expects)
    {
        // Checks the value and its label for every entry. A value's colour is compared only where
        // a text is expected, while the label must stand there in the indicator-name colour even
        // when its value is blank.
        for (int i = 0; i < (int)expects.size(); i++)
        {
            const Expect& e = expects[i];
            const std::pair<int, int> cell = ValueCell(i);
            EXPECT_STREQ(e.pszText, (LPCTSTR)Text(cell.first, cell.second)) << "id " << e.nId;
            if (e.pszText[0] != '\0')
            {
                EXPECT_EQ(e.crText, Color(cell.first, cell.second)) << "id " << e.nId;
            }
            // The label beside it.
            EXPECT_STREQ(LabelOf(e.nId), (LPCTSTR)Text(cell.first, cell.second - 1)) << "id " << e.nId;
            EXPECT_EQ(LABEL, Color(cell.first, cell.second - 1)) << "id " << e.nId;
        }
    }
    // Measured in the quote font on the pane's device context, as the table measures.
    void Measure(int* pnWide, int* pnHeight, int* pnDigit)
    {
        // Font metrics differ between machines, so the width tests compute their expected sizes
        // from these extents instead of fixed pixel counts.
        CDrawingRecorder recorder;
        CDC dc;
        dc.Attach(recorder.Begin());
        m_pPane->PrepareDC(&dc);
        CFont font;
        font.CreateFontIndirect(&m_pPane->m_lfQuote);
        CFont* pOld = dc.SelectObject(&font);
        CSize size = dc.GetTextExtent("换");
        *pnWide = size.cx;
        *pnHeight = abs(size.cy);
        *pnDigit = dc.GetTextExtent("5").cx;
        // The font is a local object and must not be selected in the device context when it is
        // destroyed.
        dc.SelectObject(pOld);
        dc.Detach();
        recorder.End();
    }
    // Announces a record for GOODS without passing any values. The test has to change Record()
    // first, since that is where the table reads from.
    void Push()
    {
        WORD wGoods = GOODS;
        m_pPane->m_bMouseReady = 1;
        m_pPane->OnReceive(6, &wGoods);
    }
};
} // namespace

// ---- Writers -------------------------------------------------------------------------------------------

TEST_F(FormPriTableTest, StockWritersFromTheUserLayout)
{
    // Exchange 1 with the stock flag leads the table to STKPriTable.dat. Exchange 30 without the
    // flag leads to FutPriTable.dat, and exchange 17 to CashPriTable.dat.
    UseGoods(1, 1);
    FillStockRecord(Record());
    WriteLayout("STKPriTable.dat", PairLayout(IdsOf(STOCK_EXPECT)));
    AddTable();
    DrawTable();
    ASSERT_NE(nullptr, m_pTable->GetGrid());
    EXPECT_FALSE(m_pTable->HasNoLayout());
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    EXPECT_EQ(8, m_pTable->GetGrid()->GetColumnCount());
    EXPECT_EQ(((int)STOCK_EXPECT.size() + 3) / 4, m_pTable->GetGrid()->GetRowCount());
    CheckCells(STOCK_EXPECT);
    // The grid shows but takes no input of its own.
    EXPECT_NE(0u, (UINT)::GetWindowLongA(m_pTable->GetGrid()->m_hWnd, GWL_STYLE) & WS_VISIBLE);
    // A disabled window gets no mouse or keyboard input, so the input goes to the pane behind it.
    EXPECT_FALSE(::IsWindowEnabled(m_pTable->GetGrid()->m_hWnd));
    EXPECT_EQ((int)FORMPRITABLE_GRID_ID, ::GetDlgCtrlID(m_pTable->GetGrid()->m_hWnd));
}

TEST_F(FormPriTableTest, FuturesWritersFromTheUserLayout)
{
    UseGoods(30, 0);
    FillFuturesRecord(Record());
    WriteLayout("FutPriTable.dat", PairLayout(IdsOf(FUTURES_EXPECT)));
    AddTable();
    DrawTable();
    ASSERT_NE(nullptr, m_pTable->GetGrid());
    CheckCells(FUTURES_EXPECT);
    // The open-volume cell is the grid's last written cell.
    EXPECT_EQ(ValueCell(17).first, m_pTable->GetGrid()->GetLastCellRow());
    // Entry 17 is id -15: row 17 / 4 = 4, column (17 % 4) * 2 + 1 = 3.
    EXPECT_EQ(ValueCell(17).second, m_pTable->GetGrid()->GetLastCellCol());
}

// Values that change the text or colour of a writer: each case a fresh table.
TEST_F(FormPriTableTest, WriterCases)
{
    // One writer under one changed condition. pfnSetup runs on a filled stock record, also for the
    // futures cases, so it states just the fields that differ.
    struct Case
    {
        const char* pszName;
        BYTE byExchange, byStock, byKind;
        void (*pfnSetup)(CGoodsPriceItem&);
        int nId;
        const char* pszText;
        COLORREF crText;
    };
    // An average outside low to high is replaced by their middle: 550000 / 5000 = 110 lies below
    // 990, so (1120 + 990) / 2 = 1055 is shown. Kind 15 scales the amount by 10 and kind 17 by
    // 100: 2000000000 * 100 / 5000 = 40000000, or "400000.00", which needs 64-bit arithmetic. The
    // percent -50 / 1100 = -4.545 is cut to "-4.54", where rounding would give "-4.55".
    const Case cases[] = {
        {"closed market marks the last price", 1, 1, 0, [](CGoodsPriceItem& p) { p.m_Tick.m_byFlags = 0x04; }, 26,
         "$11.00", RISE},
        {"change down", 1, 1, 0, [](CGoodsPriceItem& p) { p.m_Tick.m_nPrice = 1050, p.m_nPrevClose = 1100; }, -4,
         "-0.50", FALL},
        {"percent down truncated", 1, 1, 0, [](CGoodsPriceItem& p) { p.m_Tick.m_nPrice = 1050, p.m_nPrevClose = 1100; },
         -5, "-4.54", FALL},
        {"percent unchanged", 1, 1, 0, [](CGoodsPriceItem& p) { p.m_nPrevClose = 1100; }, -5, "0.00", EQUAL},
        {"average outside the day's range", 1, 1, 0, [](CGoodsPriceItem& p) { p.m_Tick.m_nAmount = 550000; }, -3,
         "10.55", RISE},
        {"average of kind 15 amounts in tenths", 1, 1, 15, [](CGoodsPriceItem& p) { p.m_Tick.m_nAmount = 540000; }, -3,
         "10.80", RISE},
        {"amount of kind 15 with one zero", 1, 1, 15, [](CGoodsPriceItem&) {}, 28, "54000000", RISE},
        {"amount of kind 17 with two zeros", 1, 1, 17, [](CGoodsPriceItem&) {}, 28, "540000000", RISE},
        {"amount past 32 bits times 100", 1, 1, 17,
         [](CGoodsPriceItem& p) { p.m_Tick.m_nAmount = 2000000000, p.m_nHigh = 90000000, p.m_nLow = 900; }, -3,
         "400000.00", RISE},
        {"no volume, no amount", 1, 1, 0, [](CGoodsPriceItem& p) { p.m_Tick.m_nVolume = 0; }, 28, "", 0},
        {"order sums past 32 bits", 1, 1, 0,
         [](CGoodsPriceItem& p)
         {
             // Five volumes of 2000000000 add up to 10000000000, which no 32-bit integer holds, so
             // the sums have to be 64 bits wide.
             for (int i = 0; i < 5; i++)
                 p.m_nBidVolume[i] = 2000000000, p.m_nAskVolume[i] = 0;
         },
         -2, "10000000000", RISE},
        {"no orders", 1, 1, 0,
         [](CGoodsPriceItem& p)
         {
             // With both sums 0 the ratio of id -1 would divide by zero. The cell stays blank
             // instead.
             for (int i = 0; i < 5; i++)
                 p.m_nBidVolume[i] = p.m_nAskVolume[i] = 0;
         },
         -1, "", 0},
        {"more asks", 1, 1, 0, [](CGoodsPriceItem& p) { p.m_nAskVolume[0] = 1000; }, -2, "-864", FALL},
        {"a buy deal rises", 1, 1, 0, [](CGoodsPriceItem& p) { p.m_Tick.m_byFlags = 0x02; }, -6, "200", RISE},
        {"exchange 11 and up rises", 11, 1, 0, [](CGoodsPriceItem&) {}, -6, "200", RISE},
        {"futures ask under the last", 30, 0, 0, [](CGoodsPriceItem& p) { p.m_nAskPrice[0] = 1000; }, 8, "10.00", FALL},
        {"previous price negative", 30, 0, 0, [](CGoodsPriceItem& p) { p.m_nLastPrices[0] = -5; }, -17, "", 0},
        {"closing more than the deal", 30, 0, 0,
         [](CGoodsPriceItem& p) { p.m_Tick.m_nAmount = 0, p.m_nPrevAmount = 300; }, -15, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        UseGoods(c.byExchange, c.byStock);
        // Set after UseGoods, which builds a new goods object and would lose an earlier value. In
        // the same way the record is filled before pfnSetup overrides parts of it.
        m_prices->m_goods.m_byKind = c.byKind;
        FillStockRecord(Record());
        c.pfnSetup(Record());
        WriteLayout(c.byStock ? "STKPriTable.dat" : "FutPriTable.dat", PairLayout({c.nId}));
        AddTable();
        DrawTable();
        ASSERT_NE(nullptr, m_pTable->GetGrid());
        EXPECT_STREQ(c.pszText, (LPCTSTR)Text(0, 1));
        if (c.pszText[0] != '\0')
        {
            EXPECT_EQ(c.crText, Color(0, 1));
        }
        // Taken out of the pane's list before the delete so that the pane keeps no dangling
        // pointer. The next case then starts with a new table and a newly read layout file.
        m_pPane->m_arGraphs.RemoveAll();
        delete m_pTable;
        m_pTable = nullptr;
    }
}

// "总金额" and "总持仓" are both id 28 and show the same value.
TEST_F(FormPriTableTest, TwoLabelsOfId28)
{
    UseGoods(1, 1);
    FillStockRecord(Record());
    // Both pairs start with the first name of id 28. Cells 2 and 3 are the second pair, and
    // renaming them shows that the label text comes from the layout, not from a lookup by id.
    PriTableLayout layout = PairLayout({28, 28});
    strcpy(layout.cells[2].szLabel, "总持仓");
    strcpy(layout.cells[3].szLabel, "总持仓");
    WriteLayout("STKPriTable.dat", layout);
    AddTable();
    DrawTable();
    EXPECT_STREQ("总金额", (LPCTSTR)Text(0, 0));
    EXPECT_STREQ("总持仓", (LPCTSTR)Text(0, 2));
    EXPECT_STREQ("5400000", (LPCTSTR)Text(0, 1));
    EXPECT_STREQ("5400000", (LPCTSTR)Text(0, 3));
}

// ---- Live records and goods changes ---------------------------------------------------------------------

TEST_F(FormPriTableTest, PushedRecordKeepsTextsGoodsChangeEmptiesThem)
{
    UseGoods(1, 1);
    FillStockRecord(Record());
    WriteLayout("STKPriTable.dat", PairLayout({1, 26, 27}));
    AddTable();
    DrawTable();
    ASSERT_STREQ("10.50", (LPCTSTR)Text(0, 1));
    // A zero open price makes the writer skip its cell, so the push leaves the old text there. The
    // price is written again because its new value is valid.
    Record().m_nOpen = 0;
    Record().m_Tick.m_nPrice = 1110;
    Push();
    EXPECT_STREQ("10.50", (LPCTSTR)Text(0, 1)); // kept
    EXPECT_STREQ("11.10", (LPCTSTR)Text(0, 3)); // rewritten
    // A goods change clears the cells before writing them from the record. The open price is still
    // 0 and its cell stays empty, which keeps the previous goods' number from being shown for the
    // new one.
    m_pTable->ResetForGoods();
    EXPECT_STREQ("", (LPCTSTR)Text(0, 1));
    EXPECT_STREQ("11.10", (LPCTSTR)Text(0, 3));
    // A pushed record of another goods does not reach the table.
    Record().m_Tick.m_nVolume = 6000;
    // The volume in the record is already 6000, so a table that ignored the goods id of the push
    // would show it. The 5000 proves that the id is compared.
    WORD wOther = GOODS + 1;
    m_pPane->m_bMouseReady = 1;
    m_pPane->OnReceive(6, &wOther);
    EXPECT_STREQ("5000", (LPCTSTR)Text(0, 5));
}

// Goods of exchange 17: bid and ask prices coloured against what the table wrote last.
TEST_F(FormPriTableTest, Exchange17TickColours)
{
    UseGoods(17, 0);
    FillFuturesRecord(Record());
    WriteLayout("CashPriTable.dat", PairLayout({8, 10}));
    AddTable();
    DrawTable();
    ASSERT_NE(nullptr, m_pTable->GetGrid());
    EXPECT_EQ(GREEN, Color(0, 1)); // first time
    EXPECT_EQ(GREEN, Color(0, 3));
    // The steps build on each other, so their order matters. The first repeats 3501 and 3499 and
    // gives white. Then the ask falls to 3500 (red) while the bid rises to 3500 (green), and the
    // last step turns both round. A rise is plain green here, not the pane's rise colour.
    const struct
    {
        int nAsk, nBid;
        COLORREF crAsk, crBid;
    } steps[] = {{3501, 3499, WHITE, WHITE}, {3500, 3500, RED, GREEN}, {3502, 3498, GREEN, RED}};
    for (const auto& s : steps)
    {
        Record().m_nAskPrice[0] = s.nAsk;
        Record().m_nBidPrice[0] = s.nBid;
        Push();
        EXPECT_EQ(s.crAsk, Color(0, 1)) << s.nAsk;
        EXPECT_EQ(s.crBid, Color(0, 3)) << s.nBid;
    }
}

// ---- Widths ----------------------------------------------------------------------------------------------

TEST_F(FormPriTableTest, WidthsAndHeightsByOsKind)
{
    UseGoods(1, 1);
    FillStockRecord(Record());
    WriteLayout("STKPriTable.dat", PairLayout({1, 28, 27, 26}));
    AddTable();
    // A window smaller than the cells: they keep their own widths and heights.
    m_pTable->m_rectGraph = CRect(0, kClientHeight, 60, kClientHeight - 40);
    DrawTable();
    ASSERT_NE(nullptr, m_pTable->GetGrid());
    int C = 0, H = 0, D = 0;
    Measure(&C, &H, &D);
    ASSERT_GT(C, 0);
    EXPECT_EQ(5, m_pTable->GetColumnChars(1)); // "10.50"
    EXPECT_EQ(7, m_pTable->GetColumnChars(3)); // "5400000"
    // nOdd picks the formula for value columns: 0 is n digits + 6, 1 is n + 1 digits + 6, and 2 is
    // n + 1 digits + 12. With a digit 8 wide, 7 characters take 62, 70 and 76.
    const struct
    {
        int nKind;
        int nOdd; // the width of n characters
        int nEven, nRow;
    } kinds[] = {{0, 0, 3 * C + 7, H + 2}, {1, 1, 4 * C, H + 2}, {2, 1, 4 * C, H + 2}, {5, 2, 4 * C + 6, H + 4}};
    for (const auto& k : kinds)
    {
        g_nOsVersion = k.nKind;
        // The kind is read while the cells are formatted, so a changed g_nOsVersion has no effect
        // until this runs again.
        m_pTable->FormatCells();
        CFormPriTableGrid* pGrid = m_pTable->GetGrid();
        for (int c = 0; c < 8; c++)
        {
            const int n = m_pTable->GetColumnChars(c);
            int nExpected = k.nEven;
            if (c % 2 == 1)
            {
                nExpected = k.nOdd == 0 ? n * D + 6 : k.nOdd == 1 ? (n + 1) * D + 6 : (n + 1) * D + 12;
                // Narrow value columns get a width of three wide characters + 2. With a digit 8
                // wide on kind 0, "5000" would take 4 * 8 + 6 = 38 and gets that width, while
                // "10.50" takes 46 and keeps it.
                if (nExpected < 45)
                    nExpected = 3 * C + 2;
            }
            EXPECT_EQ(nExpected, pGrid->GetColumnWidth(c)) << "kind " << k.nKind << " column " << c;
        }
        EXPECT_EQ(k.nRow, pGrid->GetRowHeight(0)) << "kind " << k.nKind;
    }
    // On kind 5 every row is two units higher and a wide odd column six units wider than on kind 2.
    g_nOsVersion = 2;
    m_pTable->FormatCells();
    const int nRow2 = m_pTable->GetGrid()->GetRowHeight(0), nCol2 = m_pTable->GetGrid()->GetColumnWidth(3);
    g_nOsVersion = 5;
    m_pTable->FormatCells();
    EXPECT_EQ(nRow2 + 2, m_pTable->GetGrid()->GetRowHeight(0));
    // A column under 45 may have been given the fixed 3 * C + 2 width, and then the six-unit step
    // between the kinds need not hold.
    if (nCol2 >= 45)
    {
        EXPECT_EQ(nCol2 + 6, m_pTable->GetGrid()->GetColumnWidth(3));
    }
}

// Shown in a whole pane the table fills its window: its columns, each at least
// as wide as in a window too small for it, end at the window's right edge and
// its rows at its bottom edge, and the painted grid has texts out to the right
// and down to the lower half of the window.
TEST_F(FormPriTableTest, TheTableFillsItsWindow)
{
    UseGoods(1, 1);
    FillStockRecord(Record());
    WriteLayout("STKPriTable.dat", PairLayout({1, 28, 27, 26, 2, 3, 4, 5}));
    AddTable();
    const CRect rectWhole = m_pTable->m_rectGraph;
    // The first draw goes into a window too small to stretch anything, which yields the table's
    // own sizes. The second draw, in the full rectangle, is compared with them.
    m_pTable->m_rectGraph = CRect(0, kClientHeight, 60, kClientHeight - 40);
    DrawTable();
    CFormPriTableGrid* pGrid = m_pTable->GetGrid();
    ASSERT_NE(nullptr, pGrid);
    ASSERT_EQ(8, pGrid->GetColumnCount());
    ASSERT_EQ(2, pGrid->GetRowCount());
    std::vector<int> own;
    for (int c = 0; c < 8; c++)
        own.push_back(pGrid->GetColumnWidth(c));
    const int nOwnRow = pGrid->GetRowHeight(0);

    m_pTable->m_rectGraph = rectWhole;
    DrawTable();
    CRect client;
    pGrid->GetClientRect(&client);
    ASSERT_GT(client.Width(), kClientWidth - 20);
    ASSERT_GT(client.Height(), kClientHeight - 20);
    int nWidths = 0, nHeights = 0;
    for (int c = 0; c < 8; c++)
    {
        EXPECT_GE(pGrid->GetColumnWidth(c), own[c]) << c;
        nWidths += pGrid->GetColumnWidth(c);
    }
    for (int r = 0; r < 2; r++)
    {
        EXPECT_GE(pGrid->GetRowHeight(r), nOwnRow) << r;
        nHeights += pGrid->GetRowHeight(r);
    }
    // The sums must match exactly, not within a pixel or so: what is left over when the spare
    // space is divided has to be given to some column or row, or a strip would stay uncovered at
    // the edge.
    EXPECT_EQ(client.Width(), nWidths);
    EXPECT_EQ(client.Height(), nHeights);

    // What the grid paints: black lines on black, the texts in their colours.
    const COLORREF crBack = m_pPane->m_crBackground;
    // With the grid lines in the background colour, every pixel that differs from the background
    // belongs to a text, so the bounding box below measures texts alone.
    ASSERT_EQ(crBack, m_pPane->m_crGrid);
    CDibCanvas canvas(client.Width(), client.Height(), crBack);
    pGrid->OnDraw(&canvas.m_dc);
    CRect texts;
    ASSERT_GT(canvas.CountNot(crBack, &texts), 50);
    EXPECT_GT(texts.right, client.Width() * 3 / 4) << "the last column's texts";
    EXPECT_GT(texts.bottom, client.Height() / 2) << "the last row's texts";
    EXPECT_LT(texts.left, client.Width() / 8);
    EXPECT_LT(texts.top, client.Height() / 2);
}

TEST_F(FormPriTableTest, FitColumnWidth)
{
    UseGoods(1, 1);
    AddTable();
    m_pTable->FitColumnWidth(2, "123");
    EXPECT_EQ(3, m_pTable->GetColumnChars(2));
    m_pTable->FitColumnWidth(2, "1");
    EXPECT_EQ(3, m_pTable->GetColumnChars(2)); // only grows
    // The count is capped at 11, so these 15 characters cannot make the column any wider.
    m_pTable->FitColumnWidth(2, "123456789012345");
    EXPECT_EQ(11, m_pTable->GetColumnChars(2));
    // An empty text is the exception to growing: it sets the column back to 7, even from 11.
    m_pTable->FitColumnWidth(2, "");
    EXPECT_EQ(7, m_pTable->GetColumnChars(2));
    // Columns run from 0 to 7. The indexes on both sides of that range must be ignored rather than
    // written outside the array.
    m_pTable->FitColumnWidth(8, "12345");
    m_pTable->FitColumnWidth(-1, "12345");
    EXPECT_EQ(0, m_pTable->GetColumnChars(8));
}

// ---- Offline ---------------------------------------------------------------------------------------------

TEST_F(FormPriTableTest, OfflineFillFromTheStore)
{
    Gf_SetAppMode(APPMODE_OFFLINE);
    CAmbrosel store;
    CAmbrosel* pOld = GpAmbrosel;
    // Offline the table takes goods and prices from this store, so no UseGoods is needed. The
    // global points to a local object and must be put back before the test returns.
    GpAmbrosel = &store;
    CGoodsPriceItem price;
    price.m_wGoodsId = GOODS;
    FillStockRecord(price);
    CGoodsMainInfo goods;
    goods.m_wGoodsId = GOODS;
    goods.m_byStockFlag = 1;
    goods.m_byExchange = 1;
    store.AddToOffLineQtList(&price, &goods);
    WriteLayout("STKPriTable.dat", PairLayout({26, 1, -4, -6, 53, -13}));
    // Six ids make two rows: id 53 is entry 4 at row 1, column 1, and id -13 is entry 5 at row 1,
    // column 3.
    AddTable();
    DrawTable();
    ASSERT_NE(nullptr, m_pTable->GetGrid());
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    EXPECT_STREQ("11.00", (LPCTSTR)Text(0, 1));
    EXPECT_STREQ("10.50", (LPCTSTR)Text(0, 3));
    EXPECT_STREQ("1.00", (LPCTSTR)Text(0, 5));
    EXPECT_STREQ("200", (LPCTSTR)Text(0, 7));
    EXPECT_EQ(RISE, Color(0, 7));          // offline the deal volume always rises
    EXPECT_STREQ("", (LPCTSTR)Text(1, 1)); // the fourth and fifth levels stay as they were offline
    EXPECT_STREQ("2.75", (LPCTSTR)Text(1, 3));
    // A goods the store does not have: no layout.
    m_pPane->m_wGoodsId = GOODS + 1;
    m_pTable->ResetForGoods();
    EXPECT_TRUE(m_pTable->HasNoLayout());
    m_pPane->m_wGoodsId = GOODS;
    // The table is deleted here and not left to TearDown, which runs after the local store is gone
    // and the old pointer is back.
    m_pPane->m_arGraphs.RemoveAll();
    delete m_pTable;
    m_pTable = nullptr;
    GpAmbrosel = pOld;
}

// ---- Failures, restore, limits ----------------------------------------------------------------------------

TEST_F(FormPriTableTest, MissingFileMessageWithItsPath)
{
    UseGoods(1, 1);
    FillStockRecord(Record());
    AddTable();
    DrawTable();
    // The grid window is created even when no layout could be loaded, so a grid alone does not
    // mean that there are cells. HasNoLayout tells the two apart.
    ASSERT_NE(nullptr, m_pTable->GetGrid());
    EXPECT_TRUE(m_pTable->HasNoLayout());
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    const std::string strExpected =
        "文件: " + GraphPath("STKPriTable.dat") + " 不存在, 请重新安装或者设置格式报价表的格式!";
    EXPECT_STREQ(strExpected.c_str(), (LPCTSTR)m_recorder.m_boxes[0].m_strText);
    // Later draws stay quiet; a goods change fails silently.
    DrawTable();
    // The message belongs to the first load. Repeating it on each draw or goods change would bury
    // the user in boxes.
    m_pTable->ResetForGoods();
    EXPECT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_TRUE(m_pTable->HasNoLayout());
    EXPECT_FALSE(m_pTable->OnRealTimeData(6, NULL, GOODS));
}

TEST_F(FormPriTableTest, RestoreCopiesTheSystemFile)
{
    UseGoods(1, 1);
    FillStockRecord(Record());
    PriTableLayout user = PairLayout({26});
    PriTableLayout system = PairLayout({1, 2, 3, 4, 27});
    // Differs from the colour PairLayout sets, so the check on m_crQuoteText below can succeed
    // only if the system file was really loaded.
    system.crText = RGB(40, 50, 60);
    WriteLayout("STKPriTable.dat", user);
    WriteLayout("SysSTKPriTable.dat", system);
    WriteLayout("FutPriTable.dat", user);
    AddTable();
    DrawTable();
    ASSERT_STREQ("11.00", (LPCTSTR)Text(0, 1));
    // Copies the system file over the user's file of this goods' kind and then loads the result.
    // The user's own layout is lost by this, which the byte comparison below confirms.
    m_pTable->LoadLayout();
    EXPECT_EQ(ReadBytes(GraphPath("SysSTKPriTable.dat")), ReadBytes(GraphPath("STKPriTable.dat")));
    EXPECT_EQ(FileBytes(SpecOf(user)), ReadBytes(GraphPath("FutPriTable.dat"))); // other kinds keep theirs
    EXPECT_FALSE(m_pTable->HasNoLayout());
    EXPECT_EQ(2, m_pTable->GetGrid()->GetRowCount());
    EXPECT_STREQ("开盘价", (LPCTSTR)Text(0, 0));
    EXPECT_STREQ("10.50", (LPCTSTR)Text(0, 1));
    EXPECT_STREQ("5000", (LPCTSTR)Text(1, 1));
    EXPECT_EQ(RGB(40, 50, 60), m_pPane->m_crQuoteText);
    // Five ids take (5 + 3) / 4 = 2 rows, and id 27 as entry 4 lands at row 1, column 1.
    EXPECT_EQ(2, m_pTable->GetLayout()->nRows);
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    // Without the user file after a failed copy the restore reports it.
    ASSERT_TRUE(::DeleteFileA(GraphPath("SysSTKPriTable.dat").c_str()));
    ASSERT_TRUE(::DeleteFileA(GraphPath("STKPriTable.dat").c_str()));
    m_pTable->LoadLayout();
    EXPECT_TRUE(m_pTable->HasNoLayout());
    EXPECT_EQ(1u, m_recorder.m_boxes.size());
}

TEST_F(FormPriTableTest, ApplyLayoutAndItsLimits)
{
    UseGoods(1, 1);
    FillStockRecord(Record());
    WriteLayout("STKPriTable.dat", PairLayout({26}));
    AddTable();
    DrawTable();
    ASSERT_NE(nullptr, m_pTable->GetGrid());
    CByteArray rows, columns;
    SetFlags(rows, {1, 0, 1});
    // Ten flags go in for 8 columns, which have 9 lines, and GetLineFlags returns 9. Note the
    // argument order: ApplyLayout takes rows before columns, GetLineFlags columns before rows.
    SetFlags(columns, {1, 1, 0, 1, 1, 1, 1, 1, 1, 1});
    PriTableLayout layout = PairLayout({1, 2, 3, 4, 27});
    layout.crText = RGB(1, 2, 3);
    m_pTable->ApplyLayout(&layout, &rows, &columns);
    EXPECT_FALSE(m_pTable->HasNoLayout());
    EXPECT_EQ(RGB(1, 2, 3), m_pPane->m_crQuoteText);
    EXPECT_STREQ("最高价", (LPCTSTR)Text(0, 2));
    CByteArray gotColumns, gotRows;
    m_pTable->GetLineFlags(&gotColumns, &gotRows);
    EXPECT_EQ(std::vector<unsigned char>({1, 1, 0, 1, 1, 1, 1, 1, 1}), Flags(gotColumns));
    EXPECT_EQ(std::vector<unsigned char>({1, 0, 1}), Flags(gotRows));
    int C = 0, H = 0, D = 0;
    Measure(&C, &H, &D);
    // Until values arrive there is no text to fit, so ApplyLayout uses fixed widths: six wide
    // characters + 2 for a value column and four + 2 for a label column.
    EXPECT_EQ(6 * C + 2, m_pTable->GetGrid()->GetColumnWidth(1));
    EXPECT_EQ(4 * C + 2, m_pTable->GetGrid()->GetColumnWidth(2));
    // The values come with the next record.
    Push();
    EXPECT_STREQ("11.20", (LPCTSTR)Text(0, 3));

    // Past the limits (9 columns, 51 rows, 450 cells, a negative count) the
    // table has no layout and reads nothing beyond its record.
    CGuardedBuffer guard(sizeof(PriTableLayout));
    ASSERT_TRUE(guard.IsValid());
    // Each limit is tested on its own: 5 x 9 has just 45 cells but too many columns, 51 x 2 too
    // many rows, and 50 x 9 = 450 cells. The negative counts must be refused before they serve as
    // loop bounds or indexes.
    const struct
    {
        int nRows, nColumns;
    } bad[] = {{5, 9}, {51, 2}, {50, 9}, {-1, 2}, {2, -1}};
    for (const auto& b : bad)
    {
        PriTableLayout source = PairLayout({1, 2});
        // The copy is placed against the guard, so a read past the end of the record faults
        // instead of quietly returning whatever lies there. It is placed anew on each pass because
        // the counts are then overwritten.
        PriTableLayout* pLayout = (PriTableLayout*)guard.Place(&source, sizeof(source));
        ASSERT_TRUE(pLayout != nullptr && guard.IsGuarded());
        pLayout->nRows = b.nRows;
        pLayout->nColumns = b.nColumns;
        m_pTable->ApplyLayout(pLayout, &rows, &columns);
        EXPECT_TRUE(m_pTable->HasNoLayout()) << b.nRows << "x" << b.nColumns;
        EXPECT_FALSE(m_pTable->OnRealTimeData(6, NULL, GOODS));
        // Drawing with a refused layout must neither crash nor show a message. The single box
        // counted at the end comes from LoadLayout.
        DrawTable();
    }
    // A 9-column file is refused on loading: the message, no layout.
    PriTableLayout nine = PairLayout({1});
    nine.nColumns = 9;
    WriteLayout("STKPriTable.dat", nine);
    // No system file was written in this test, so the restore has nothing to copy and reads the
    // 9-column user file.
    m_pTable->LoadLayout();
    EXPECT_TRUE(m_pTable->HasNoLayout());
    EXPECT_EQ(1u, m_recorder.m_boxes.size());
}

// ---- Printing --------------------------------------------------------------------------------------------

TEST_F(FormPriTableTest, PrintTableDrawsTheGridTextsInBlack)
{
    UseGoods(1, 1);
    FillStockRecord(Record());
    WriteLayout("STKPriTable.dat", PairLayout({26, 27, 1}));
    AddTable();
    // The screen draw has to come first, since it creates the grid and fills the texts that the
    // printing path reads.
    DrawTable();
    ASSERT_NE(nullptr, m_pTable->GetGrid());
    const std::vector<testsupport::DrawnItem> items = DrawTable(TRUE);
    // Holds pointers into items, which must therefore outlive the map. If a text is drawn twice,
    // the later item replaces the earlier one.
    std::map<std::string, const testsupport::DrawnItem*> texts;
    int nLines = 0;
    for (const testsupport::DrawnItem& item : items)
    {
        if (item.kind == testsupport::DrawnItem::text)
        {
            texts[item.strText] = &item;
            EXPECT_EQ(RGB(0, 0, 0), item.crText) << item.strText;
        }
        else if (item.kind == testsupport::DrawnItem::line)
        {
            EXPECT_EQ(RGB(0, 0, 0), item.crPen);
            ++nLines;
        }
    }
    // One row has 2 horizontal lines and eight columns have 9 vertical ones, 11 together.
    EXPECT_EQ(1 + 1 + 8 + 1, nLines); // rows + 1 and columns + 1
    ASSERT_TRUE(texts.count("格式报价 -- 测试品种"));
    for (const char* psz : {"最新价", "11.00", "总  量", "5000", "开盘价", "10.50"})
        EXPECT_TRUE(texts.count(psz)) << psz;
    // The title above the cells, the cells left to right.
    ASSERT_TRUE(texts.count("11.00") && texts.count("5000"));
    // The y axis points up, so the title has the larger y. The asserts on count come first because
    // operator[] would insert a null pointer for a missing text, and that would be dereferenced
    // here.
    EXPECT_GT(texts["格式报价 -- 测试品种"]->points[0].y, texts["11.00"]->points[0].y);
    EXPECT_LT(texts["11.00"]->points[0].x, texts["5000"]->points[0].x);
}

// A table that never drew on screen prints nothing but its titles.
TEST_F(FormPriTableTest, PrintWithoutGridPrintsNoCells)
{
    UseGoods(1, 1);
    AddTable();
    const std::vector<testsupport::DrawnItem> items = DrawTable(TRUE);
    // Printing must not create the grid window itself. With no grid there are no cells to read and
    // no lines to draw.
    EXPECT_EQ(nullptr, m_pTable->GetGrid());
    for (const testsupport::DrawnItem& item : items)
        EXPECT_NE(testsupport::DrawnItem::line, item.kind);
}
