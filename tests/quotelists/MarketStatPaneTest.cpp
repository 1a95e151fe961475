// The market statistics pane: its grid as the pane sets it up, the values of
// each statistic kind with their colours, the cache file and the page record,
// the request and the replies of the information simulator, the pushed blocks
// through the frame's real-time walk and the page, and the separator lines.
#include "MarketStatPane.h"
#include "QuoteSimTestSupport.h"

#include "CreateContext.h"
#include "Dc.h"
#include "Document.h"
#include "EmptyPane.h"
#include "FormatHelpers.h"
#include "GoodsPriceManager.h"
#include "GoodsManager.h"
#include "MessagePump.h"
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"
#include "Page.h"
#include "ProgramDirectory.h"
#include "ReceiveDispatch.h"
#include "SafeFile.h"
#include "WholeFile.h"

#include <memory>
#include <string>
#include <vector>

using namespace quotetest;
using namespace quotesimtest;

namespace
{
const COLORREF GREEN = RGB(0, 255, 0);
const COLORREF RED = RGB(255, 0, 0);
const COLORREF WHITE = RGB(255, 255, 255);
const COLORREF YELLOW = RGB(255, 255, 0);
const COLORREF CYAN = RGB(0, 255, 255);
const COLORREF BLACK = RGB(0, 0, 0);
const char* const BLANKS = "        ";

MarketStatRecord Record(WORD wGoodsId, WORD wKind, int nPrice, int nValue, BYTE byPriceDir, BYTE byValueDir,
                        BYTE byDecimals = 2)
{
    MarketStatRecord r;
    r.m_wGoodsId = wGoodsId;
    r.m_wKind = wKind;
    r.m_nPrice = nPrice;
    r.m_nValue = nValue;
    r.m_byPriceDir = byPriceDir;
    r.m_byValueDir = byValueDir;
    r.m_byBase = 10;
    r.m_byDecimals = byDecimals;
    return r;
}

// A block of nine lists; records put at (list, index).
struct Block
{
    Bytes bytes = Bytes(MARKETSTAT_BLOCK_SIZE, 0);
    Block& Put(int nList, int nIndex, const MarketStatRecord& r)
    {
        memcpy(bytes.data() + nList * 96 + nIndex * 16, &r, sizeof(r));
        return *this;
    }
};

// The 868-byte record of a cache file or a page: the code, then the block.
Bytes CodeAndBlock(int nCode, const Bytes& block)
{
    return ByteWriter().U32(nCode).Append(block).m_bytes;
}

class CMarketStatTestDoc : public CDocument
{
    DECLARE_DYNCREATE(CMarketStatTestDoc)
};
IMPLEMENT_DYNCREATE(CMarketStatTestDoc, CDocument)

// The frame's walk handing the page what it passes on, as the main frame does.
class PageWalk : public CQuoteWalkSink
{
public:
    explicit PageWalk(CPage* pPage) : m_pPage(pPage) {}
    void InvalidateGoods(WORD, int) override {}
    CGoodsPriceExItem* ReceiveQuoteRecord(BYTE, BYTE, WORD, const BYTE*, int, int*, CGoodsPriceExItem**) override
    {
        return NULL;
    }
    void MergeRealTimeData(int, int, WORD, int) override {}
    void SetStockBarQuote(int, CGoodsPriceExItem*, int, BYTE) override {}
    int PageReceive(BYTE byClass, BYTE byType, void* pRecord) override
    {
        return m_pPage->ReceiveData(byClass, byType, pRecord);
    }
    CPage* m_pPage;
};

// A class-10 body whose first record is a market statistics block.
Bytes PushedBody(BYTE byCode, const Bytes& block)
{
    ByteWriter w;
    w.U16(0).U8(10).U16(0).U8(byCode).Append(block);
    w.m_bytes[0] = BYTE(w.m_bytes.size());
    w.m_bytes[1] = BYTE(w.m_bytes.size() >> 8);
    return w.m_bytes;
}

class MarketStatPaneTest : public QuoteFixture
{
protected:
    std::unique_ptr<CProgramDirectoryScope> m_programDir;
    CGoodsManager* m_pGoods = nullptr;
    CMarketStatPane* m_pPane = nullptr;

    void SetUp() override
    {
        QuoteFixture::SetUp();
        // The program directory is the test's folder (Data\System is there).
        m_programDir.reset(new CProgramDirectoryScope(m_userDir->Path().c_str()));
        std::vector<CGoodsMainInfo> goods(3);
        const char* names[] = {"甲商品", "乙商品", "丙商品"};
        for (size_t i = 0; i < goods.size(); i++)
        {
            goods[i].m_wGoodsId = WORD(100 + i);
            strcpy(goods[i].m_szName, names[i]);
            goods[i].m_szCode[0] = char('A' + i);
        }
        m_pGoods = new CGoodsManager;
        ASSERT_TRUE(m_pGoods->SetAllGoods(goods.data(), WORD(goods.size())));
        GpGoodsManager = m_pGoods;
        GpKelvora = NULL;
    }
    void TearDown() override
    {
        if (m_pPane != nullptr && ::IsWindow(m_pPane->m_hWnd))
            m_pPane->DestroyWindow();
        Pump();
        GpGoodsManager = NULL;
        delete m_pGoods;
        GpKelvora = NULL;
        m_programDir.reset();
        QuoteFixture::TearDown();
    }
    std::string CachePath(int nCode) const
    {
        return m_userDir->PathOf(("Data\\System\\" + std::to_string(nCode) + "DragonTiger.dat").c_str());
    }
    void WriteCache(int nCode, const Bytes& bytes)
    {
        ASSERT_TRUE(testsupport::WriteWholeFile(CachePath(nCode), std::string(bytes.begin(), bytes.end())));
    }
    CMarketStatPane* MakePane(BYTE byCode, CRect rect = CRect(0, 0, 600, 400))
    {
        CMarketStatPane* pPane = new CMarketStatPane;
        EXPECT_TRUE(pPane->SetExchange(byCode));
        CRect first(rect.left, rect.top, rect.right - 10, rect.bottom - 10);
        if (!pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, first, m_pFrame, 4100, NULL))
            return nullptr;
        pPane->OnInitialUpdate();
        // The page lays the pane out after its set-up.
        pPane->MoveWindow(&rect);
        m_pPane = pPane;
        return pPane;
    }
    std::string Text(int nRow, int nCol) { return (LPCTSTR)m_pPane->GetGrid().GetItemText(nRow, nCol); }
    COLORREF Color(int nRow, int nCol) { return m_pPane->GetGrid().GetItemFgColour(nRow, nCol); }
    // Every cell of the grid is empty but the blanks of row 0: nothing was filled.
    void ExpectBlank()
    {
        CMarketStatGrid& grid = m_pPane->GetGrid();
        ASSERT_EQ(MARKETSTAT_ROWS, grid.GetRowCount());
        ASSERT_EQ(MARKETSTAT_COLUMNS, grid.GetColumnCount());
        for (int r = 0; r < MARKETSTAT_ROWS; r++)
            for (int c = 0; c < MARKETSTAT_COLUMNS; c++)
                EXPECT_EQ(r == 0 ? BLANKS : "", Text(r, c)) << r << "," << c;
    }
};
} // namespace

// The statistic value of each kind: text and colour.
TEST(MarketStatValue, TextAndColourByKind)
{
    struct Case
    {
        WORD wKind;
        int nValue;
        BYTE byDir;
        BYTE byDecimals;
        const char* pszText;
        bool bColor;
        COLORREF cr;
    } cases[] = {
        {4, -5, 0, 2, " -0.05%", true, GREEN},        {4, 150, 1, 2, "+1.50%", true, RED},
        {7, -123, 0, 2, " -1.23%", true, GREEN},      {7, 0, 2, 2, " 0.00%", true, WHITE},
        {6, 150, 1, 2, "+1.50%", true, RED},          {1, 5, 0, 2, "-0.05%", true, GREEN},
        {3, 250, 2, 2, " 2.50%", true, WHITE},        {9, 7, 5, 2, " 0.07%", false, 0},
        {5, 1234, 1, 2, "12.34", true, YELLOW},       {8, 1234, 0, 0, "1234", true, YELLOW},
        {2, -250, 0, 2, "-2.50%", true, GREEN},       // a magnitude whatever its sign
        {5, 1234, 2, 12, "0.00001234", true, YELLOW}, // the server's decimals only up to 8
    };
    for (const Case& c : cases)
    {
        CString strText;
        COLORREF cr = 0x123456;
        BOOL bColor = Gf_FormatMarketStatValue(Record(1, c.wKind, 0, c.nValue, 2, c.byDir, c.byDecimals), strText, cr);
        EXPECT_EQ(c.pszText, std::string((LPCTSTR)strText)) << c.wKind << " " << c.nValue;
        EXPECT_EQ(c.bColor, bColor != FALSE) << c.wKind << " " << c.nValue;
        if (c.bColor)
        {
            EXPECT_EQ(c.cr, cr) << c.wKind << " " << c.nValue;
        }
    }
}

TEST_F(MarketStatPaneTest, ExchangeCodesOutside41To48AreRefused)
{
    CMarketStatPane pane;
    EXPECT_EQ(-1, pane.GetExchange());
    EXPECT_EQ(PANE_TYPE_MARKETSTAT, pane.GetPaneType());
    for (int nCode : {40, 49, 0, 255})
    {
        EXPECT_FALSE(pane.SetExchange(BYTE(nCode))) << nCode;
        EXPECT_EQ(-1, pane.GetExchange());
    }
    EXPECT_TRUE(pane.SetExchange(41));
    EXPECT_EQ(41, pane.GetExchange());
    EXPECT_TRUE(pane.SetExchange(48));
    EXPECT_FALSE(pane.SetExchange(49));
    EXPECT_EQ(48, pane.GetExchange());
}

// Without a cache and a server: the black 9 x 21 grid, row 0 blank, no message.
TEST_F(MarketStatPaneTest, NoCacheAndNoServerShowTheBlackEmptyGrid)
{
    CNetRequestManager requests;
    requests.SetServerPara("127.0.0.1", 1, 2); // nothing listens there
    requests.SetPath("C:\\Quovex\\CFG\\zhang\\", "");
    GpKelvora = &requests;
    ASSERT_NE(nullptr, MakePane(45));
    GpKelvora = NULL;
    ExpectBlank();
    CMarketStatGrid& grid = m_pPane->GetGrid();
    for (int r = 0; r < MARKETSTAT_ROWS; r++)
        for (int c = 0; c < MARKETSTAT_COLUMNS; c++)
        {
            EXPECT_EQ(BLACK, grid.GetItemBkColour(r, c));
            const bool bTitle = c % 3 == 1 && r % 7 == 0;
            if (bTitle)
                EXPECT_EQ(CYAN, grid.GetItemFgColour(r, c));
            else if (c % 3 == 0)
            {
                EXPECT_EQ(YELLOW, grid.GetItemFgColour(r, c));
            }
            if (c % 3 != 0)
            {
                EXPECT_EQ(UINT(c % 3), grid.GetItemFormat(r, c)) << r << "," << c;
            }
        }
    for (int r = 0; r < MARKETSTAT_ROWS; r++)
        EXPECT_EQ(r == 0 || r == 6 || r == 7 || r == 13 || r == 14 ? 1 : 0, grid.GetRowLine(r)) << r;
    for (int c = 0; c < MARKETSTAT_COLUMNS; c++)
        EXPECT_EQ(c == 2 || c == 5 ? 1 : 0, grid.GetColumnLine(c)) << c;
    EXPECT_FALSE(grid.IsSelectable());
    EXPECT_EQ(nullptr, m_pPane->GetBlock());
    EXPECT_FALSE(Gf_FileExists(CachePath(45).c_str()));
    EXPECT_TRUE(TakeBoxes().empty());
}

// The Part's examples from a cache file, the colours read from the grid.
TEST_F(MarketStatPaneTest, CachedBlockFillsNamesPricesValuesAndTitles)
{
    Block block;
    block.Put(0, 0, Record(100, 4, 1234, -5, 0, 0))
        .Put(0, 1, Record(101, 6, 990, 150, 1, 1))
        .Put(0, 2, Record(102, 5, 1000, 1234, 2, 2))
        .Put(8, 5, Record(777, 8, 5, 42, 9, 1, 1)); // unknown goods, direction 9: colours left
    WriteCache(43, CodeAndBlock(44, block.bytes));  // the file's code gives way to the pane's
    ASSERT_NE(nullptr, MakePane(43));
    EXPECT_EQ(43, m_pPane->GetExchange());
    ASSERT_NE(nullptr, m_pPane->GetBlock());
    struct Cell
    {
        int nRow, nCol;
        const char* pszText;
        COLORREF cr;
    } cells[] = {
        {1, 0, "甲商品", YELLOW},
        {1, 1, "12.34", GREEN},
        {1, 2, " -0.05%", GREEN},
        {2, 0, "乙商品", YELLOW},
        {2, 1, "9.90", RED},
        {2, 2, "+1.50%", RED},
        {3, 0, "丙商品", YELLOW},
        {3, 1, "10.00", WHITE},
        {3, 2, "12.34", YELLOW},
        {20, 6, "", YELLOW},
        {20, 7, "0.5", BLACK},
        {20, 8, "4.2", YELLOW},
        {0, 1, "今日涨幅排名", CYAN},
        {7, 1, "今日跌幅排名", CYAN},
        {14, 1, "今日震幅排名", CYAN},
        {0, 4, "5分钟涨幅排名", CYAN},
        {7, 4, "5分钟跌幅排名", CYAN},
        {14, 4, "今日量比排名", CYAN},
        {0, 7, "今日委比前六名", CYAN},
        {7, 7, "今日委比后六名", CYAN},
        {14, 7, "今日总金额排名", CYAN},
        {0, 0, BLANKS, YELLOW},
    };
    for (const Cell& c : cells)
    {
        EXPECT_EQ(c.pszText, Text(c.nRow, c.nCol)) << c.nRow << "," << c.nCol;
        if (c.cr != BLACK)
        {
            EXPECT_EQ(c.cr, Color(c.nRow, c.nCol)) << c.nRow << "," << c.nCol;
        }
    }
    // A record of zeros shows an empty name and a zero price.
    EXPECT_EQ("", Text(4, 0));
    EXPECT_EQ("0", Text(4, 1));
    EXPECT_TRUE(TakeBoxes().empty());
}

// A short, long or empty cache file is taken for a missing one: blank cells, no exception.
TEST_F(MarketStatPaneTest, DamagedCacheFilesAreIgnored)
{
    Block block;
    block.Put(0, 0, Record(100, 4, 1234, -5, 0, 0));
    const Bytes whole = CodeAndBlock(43, block.bytes);
    for (size_t nSize : {size_t(0), size_t(3), size_t(100), whole.size() - 1, whole.size() + 1})
    {
        Bytes bytes(whole);
        bytes.resize(nSize, 0x77);
        WriteCache(43, bytes);
        ASSERT_NE(nullptr, MakePane(43)) << nSize;
        ExpectBlank();
        EXPECT_EQ(nullptr, m_pPane->GetBlock()) << nSize;
        m_pPane->DestroyWindow();
        m_pPane = nullptr;
    }
    WriteCache(43, whole);
    ASSERT_NE(nullptr, MakePane(43));
    EXPECT_EQ("甲商品", Text(1, 0));
    EXPECT_TRUE(TakeBoxes().empty());
}

// The separator lines: grey under rows 0, 6, 7, 13 and 14 and right of columns 2 and 5.
TEST_F(MarketStatPaneTest, SeparatorLinesArePaintedGrey)
{
    ASSERT_NE(nullptr, MakePane(41, CRect(0, 0, 900, 700)));
    CMarketStatGrid& grid = m_pPane->GetGrid();
    CRect client;
    grid.GetClientRect(&client);
    HDC hScreen = ::GetDC(grid.m_hWnd);
    HDC hMem = ::CreateCompatibleDC(hScreen);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, client.Width(), client.Height());
    ::ReleaseDC(grid.m_hWnd, hScreen);
    HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    CDC dc;
    dc.Attach(hMem);
    grid.OnDraw(&dc);
    dc.Detach();
    const COLORREF GREY = RGB(128, 128, 128);
    for (int nRow = 0; nRow < MARKETSTAT_ROWS - 1; nRow++)
    {
        CRect cell;
        ASSERT_TRUE(grid.GetCellRect(nRow, 3, &cell));
        const bool bLine = nRow == 0 || nRow == 6 || nRow == 7 || nRow == 13 || nRow == 14;
        EXPECT_EQ(bLine ? GREY : BLACK, ::GetPixel(hMem, cell.left + 1, cell.bottom - 1)) << "under row " << nRow;
    }
    for (int nCol = 0; nCol < MARKETSTAT_COLUMNS - 1; nCol++)
    {
        CRect cell;
        ASSERT_TRUE(grid.GetCellRect(3, nCol, &cell));
        EXPECT_EQ(nCol == 2 || nCol == 5 ? GREY : BLACK, ::GetPixel(hMem, cell.right - 1, cell.top + 2))
            << "right of column " << nCol;
    }
    ::SelectObject(hMem, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMem);
}

// ---- Against the information simulator ------------------------------------------------------------

namespace
{
class MarketStatSimTest : public MarketStatPaneTest
{
protected:
    outsidetest::InfoSimulator m_sim;
    CNetRequestManager m_requests;

    void SetUp() override
    {
        MarketStatPaneTest::SetUp();
        ConnectToSimulator(m_sim, m_requests);
        ASSERT_NO_FATAL_FAILURE(LoadSimGoods(m_sim));
    }
    void TearDown() override
    {
        MarketStatPaneTest::TearDown();
        DisconnectFromSimulator();
    }
};
} // namespace

// The request 'e', code, code, 1 and the simulator's ranked block in the grid.
TEST_F(MarketStatSimTest, RequestAndReplyFillTheGrid)
{
    ASSERT_NE(nullptr, MakePane(43));
    EXPECT_EQ("652B2B01", Answer(m_sim.Control("last 101 43")));
    EXPECT_EQ("1", Answer(m_sim.Control("count 101 43")));
    const BYTE* pBlock = m_pPane->GetBlock();
    ASSERT_NE(nullptr, pBlock);
    EXPECT_EQ("今日涨幅排名", Text(0, 1));
    EXPECT_EQ("今日总金额排名", Text(14, 7));
    int nFilled = 0;
    for (int nList = 0; nList < 9; nList++)
        for (int i = 0; i < MARKETSTAT_LIST_RECORDS; i++)
        {
            MarketStatRecord r;
            memcpy(&r, pBlock + nList * 96 + i * 16, sizeof(r));
            if (r.m_wGoodsId == 0)
                continue;
            nFilled++;
            const int nRow = 7 * (nList % 3) + 1 + i;
            const int nCol = 3 * (nList / 3);
            char szName[GOODS_NAME_SIZE] = {};
            ASSERT_TRUE(GpGoodsManager->GetGoodsName(r.m_wGoodsId, szName)) << r.m_wGoodsId;
            EXPECT_EQ(szName, Text(nRow, nCol));
            std::vector<BYTE> quote =
                outsidetest::FromHex(Answer(m_sim.Control("quote " + std::to_string(r.m_wGoodsId))));
            ASSERT_EQ(sizeof(CGoodsPriceItem), quote.size());
            CGoodsPriceItem item;
            memcpy(&item, quote.data(), sizeof(item));
            EXPECT_EQ(item.m_Tick.m_nPrice, r.m_nPrice) << "the ranked goods' price";
            EXPECT_EQ(std::string(Gf_ScaledIntToString(r.m_nPrice, r.m_byDecimals, r.m_byBase)), Text(nRow, nCol + 1));
        }
    EXPECT_GT(nFilled, 20) << "the simulator's exchange has goods to rank";
    EXPECT_TRUE(TakeBoxes().empty());
}

// Wrong, short and lost replies: the message for a wrong or short one, none for a lost
// one; the cached block stays.
TEST_F(MarketStatSimTest, WrongShortAndLostReplies)
{
    Block block;
    block.Put(0, 0, Record(1, 4, 1234, -5, 0, 0));
    WriteCache(42, CodeAndBlock(42, block.bytes));
    const std::string strBlock = outsidetest::Hex(block.bytes.data(), block.bytes.size());
    std::string strCachedName;
    {
        char szName[GOODS_NAME_SIZE] = {};
        GpGoodsManager->GetGoodsName(1, szName);
        strCachedName = szName;
    }
    struct Case
    {
        std::string strRule;
        bool bMessage;
    } cases[] = {
        {"reply 652B00006A030000000000" + std::string(2 * 864, '0'), true}, // code 43, not 42
        {"reply 662A00006A030000000000" + std::string(2 * 864, '0'), true}, // kind 'f'
        {"body " + strBlock.substr(0, 2 * 863), true},                      // one byte short
        {"lost", false},
        {"close", false},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ("OK", m_sim.Control("on e 42 times=1 " + c.strRule).substr(0, 2)) << c.strRule;
        ASSERT_NE(nullptr, MakePane(42));
        std::vector<std::string> boxes = TakeBoxes();
        if (c.bMessage)
            EXPECT_EQ(std::vector<std::string>{MARKETSTAT_BUSY_TEXT}, boxes) << c.strRule.substr(0, 20);
        else
            EXPECT_TRUE(boxes.empty()) << c.strRule;
        EXPECT_EQ(0, memcmp(block.bytes.data(), m_pPane->GetBlock(), MARKETSTAT_BLOCK_SIZE))
            << "the cached block stays";
        EXPECT_EQ(strCachedName, Text(1, 0));
        EXPECT_EQ(" -0.05%", Text(1, 2));
        m_pPane->DestroyWindow();
        m_pPane = nullptr;
    }
}

// ---- In a page ----------------------------------------------------------------------------------

namespace
{
class MarketStatPageTest : public MarketStatPaneTest
{
protected:
    CMarketStatTestDoc* m_pDoc = nullptr;
    CCreateContext m_context;
    CPage* m_pPage = nullptr;
    std::string m_strEmptyPage;

    void SetUp() override
    {
        MarketStatPaneTest::SetUp();
        m_pApp->m_pMainWnd = m_pFrame;
        m_pDoc = new CMarketStatTestDoc;
        m_pDoc->m_bAutoDelete = FALSE;
        m_context.m_pNewViewClass = RUNTIME_CLASS(CEmptyPane);
        m_context.m_pCurrentDoc = m_pDoc;
        m_pPage = new CPage;
        ASSERT_TRUE(m_pPage->CreatePageWindow(m_pFrame, 1, 7, 7, 1, 1, &m_context, TRUE, 0x50000001));
        m_pFrame->RecalcLayout();
        Pump();
        std::string strEmpty = m_userDir->PathOf("empty.pag");
        ASSERT_TRUE(m_pPage->SavePageFile(strEmpty.c_str()));
        m_strEmptyPage = testsupport::ReadWholeFile(strEmpty);
    }
    void TearDown() override
    {
        m_pPane = nullptr; // the page's
        if (m_pFrame != nullptr && ::IsWindow(m_pFrame->m_hWnd))
            m_pFrame->DestroyWindow();
        m_pFrame = nullptr;
        m_pApp->m_pMainWnd = NULL;
        Pump();
        delete m_pPage;
        delete m_pDoc;
        MarketStatPaneTest::TearDown();
    }
    // The page's file of one empty pane with the pane's class and record in its place.
    std::string PageWith(const Bytes& record)
    {
        const std::string strClass = std::string("\xFF\xFF\0\0\x0A\0CEmptyPane", 16);
        size_t nAt = m_strEmptyPage.find(strClass);
        EXPECT_NE(nAt, std::string::npos);
        std::string out = m_strEmptyPage.substr(0, nAt);
        Bytes head = ByteWriter().NewClass("CMarketStatPane").Append(record).m_bytes;
        out.append((const char*)head.data(), head.size());
        out += m_strEmptyPage.substr(nAt + strClass.size());
        std::string strPath = m_userDir->PathOf("stat.pag");
        EXPECT_TRUE(testsupport::WriteWholeFile(strPath, out));
        return strPath;
    }
    CMarketStatPane* PagePane() { return DYNAMIC_DOWNCAST(CMarketStatPane, m_pPage->GetPane(0, 0)); }
    // The pane's record in a page file saved now.
    Bytes SavedRecord()
    {
        std::string strPath = m_userDir->PathOf("saved.pag");
        EXPECT_TRUE(m_pPage->SavePageFile(strPath.c_str()));
        std::string bytes = testsupport::ReadWholeFile(strPath);
        const std::string strClass = std::string("\xFF\xFF\0\0\x0F\0CMarketStatPane", 21);
        size_t nAt = bytes.find(strClass);
        if (nAt == std::string::npos || nAt + strClass.size() + MARKETSTAT_RECORD_SIZE > bytes.size())
            return Bytes();
        nAt += strClass.size();
        return Bytes(bytes.begin() + nAt, bytes.begin() + nAt + MARKETSTAT_RECORD_SIZE);
    }
    void Push(BYTE byCode, const Bytes& block)
    {
        Bytes body = PushedBody(byCode, block);
        PageWalk walk(m_pPage);
        Gf_WalkQuotePacket(body.data(), body.size(), walk);
    }
};
} // namespace

// A page file names the pane by class: the pane comes back with its code; its stored block is
// not shown without a cache file or a server; the page record is the code and 864 bytes.
TEST_F(MarketStatPageTest, PageFileMakesThePaneByClassName)
{
    Block stored;
    stored.Put(0, 0, Record(100, 4, 1234, -5, 0, 0));
    ASSERT_TRUE(m_pPage->LoadPageFile(PageWith(CodeAndBlock(43, stored.bytes)).c_str()));
    CMarketStatPane* pPane = PagePane();
    ASSERT_NE(nullptr, pPane);
    m_pPane = pPane;
    EXPECT_EQ(43, pPane->GetExchange());
    ExpectBlank();
    EXPECT_EQ(CodeAndBlock(43, stored.bytes), SavedRecord()) << "what was read is stored again";

    // A new pane that never had a block stores 864 zero bytes after its code.
    m_pPane = nullptr;
    CMarketStatPane fresh;
    ASSERT_TRUE(fresh.SetExchange(47));
    Bytes bytes = StoreWith([&](CArchive& ar) { fresh.Serialize(ar); });
    EXPECT_EQ(CodeAndBlock(47, Bytes(MARKETSTAT_BLOCK_SIZE, 0)), bytes);
    EXPECT_TRUE(TakeBoxes().empty());
}

// A block of 43 pushed through the frame's walk reaches the page's pane, fills it and is
// cached in 43DragonTiger.dat (868 bytes, through a work file); one of 44 is ignored.
TEST_F(MarketStatPageTest, PushedBlockOfTheCodeIsShownAndCached)
{
    ASSERT_TRUE(m_pPage->LoadPageFile(PageWith(CodeAndBlock(43, Bytes(MARKETSTAT_BLOCK_SIZE, 0))).c_str()));
    m_pPane = PagePane();
    ASSERT_NE(nullptr, m_pPane);
    Block other;
    other.Put(0, 0, Record(101, 4, 990, 150, 1, 1));
    Push(44, other.bytes);
    ExpectBlank();
    EXPECT_FALSE(Gf_FileExists(CachePath(43).c_str()));
    EXPECT_FALSE(Gf_FileExists(CachePath(44).c_str()));

    Block block;
    block.Put(0, 0, Record(100, 4, 1234, -5, 0, 0)).Put(5, 2, Record(102, 5, 1000, 1234, 2, 2));
    Push(43, block.bytes);
    EXPECT_EQ("甲商品", Text(1, 0));
    EXPECT_EQ(" -0.05%", Text(1, 2));
    EXPECT_EQ(GREEN, Color(1, 2));
    EXPECT_EQ("丙商品", Text(17, 3));
    EXPECT_EQ("12.34", Text(17, 5));
    EXPECT_EQ("今日量比排名", Text(14, 4));
    const std::string strCache = testsupport::ReadWholeFile(CachePath(43));
    EXPECT_EQ(CodeAndBlock(43, block.bytes), Bytes(strCache.begin(), strCache.end()));
    EXPECT_EQ(CodeAndBlock(43, block.bytes), SavedRecord());
    // Nothing but the cache is left in the folder.
    WIN32_FIND_DATAA found;
    HANDLE hFind = ::FindFirstFileA(m_userDir->PathOf("Data\\System\\*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFind);
    std::vector<std::string> names;
    do
    {
        if (strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0)
            names.push_back(found.cFileName);
    } while (::FindNextFileA(hFind, &found));
    ::FindClose(hFind);
    EXPECT_EQ(std::vector<std::string>{"43DragonTiger.dat"}, names);

    // A block cut short never reaches the page.
    Block later;
    later.Put(0, 0, Record(101, 4, 990, 150, 1, 1));
    Bytes body = PushedBody(43, later.bytes);
    body.resize(body.size() - 1);
    body[0] = BYTE(body.size());
    body[1] = BYTE(body.size() >> 8);
    PageWalk walk(m_pPage);
    Gf_WalkQuotePacket(body.data(), body.size(), walk);
    EXPECT_EQ("甲商品", Text(1, 0));
    EXPECT_TRUE(TakeBoxes().empty());
}

// A cache that cannot be written (a folder in its place) is skipped: the pane still shows the block.
TEST_F(MarketStatPageTest, UnwritableCacheIsSkipped)
{
    ASSERT_TRUE(::CreateDirectoryA(CachePath(46).c_str(), NULL));
    ASSERT_TRUE(m_pPage->LoadPageFile(PageWith(CodeAndBlock(46, Bytes(MARKETSTAT_BLOCK_SIZE, 0))).c_str()));
    m_pPane = PagePane();
    ASSERT_NE(nullptr, m_pPane);
    Block block;
    block.Put(3, 0, Record(101, 4, 990, 150, 1, 1));
    Push(46, block.bytes);
    EXPECT_EQ("乙商品", Text(1, 3));
    EXPECT_EQ("+1.50%", Text(1, 5));
    DWORD dwAttributes = ::GetFileAttributesA(CachePath(46).c_str());
    EXPECT_TRUE(dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(TakeBoxes().empty());
}

// A block that comes before the pane's form is set up is cached and shown at the set-up.
TEST_F(MarketStatPaneTest, BlockBeforeTheSetUpIsShownFromTheCache)
{
    Block block;
    block.Put(6, 1, Record(102, 6, 1000, 25, 2, 0));
    CMarketStatPane* pPane = new CMarketStatPane;
    ASSERT_TRUE(pPane->SetExchange(48));
    pPane->OnReceive(47, block.bytes.data());
    EXPECT_FALSE(Gf_FileExists(CachePath(48).c_str()));
    pPane->OnReceive(48, block.bytes.data());
    const std::string strCache = testsupport::ReadWholeFile(CachePath(48));
    EXPECT_EQ(CodeAndBlock(48, block.bytes), Bytes(strCache.begin(), strCache.end()));
    ASSERT_TRUE(pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 300), m_pFrame, 4100, NULL));
    m_pPane = pPane;
    pPane->OnInitialUpdate();
    EXPECT_EQ("丙商品", Text(2, 6));
    EXPECT_EQ("-0.25%", Text(2, 8));
    EXPECT_EQ(GREEN, Color(2, 8));
    EXPECT_EQ("今日委比前六名", Text(0, 7));
}
