// The index ticker: the settings it chooses its style and goods from, and the
// field texts it hands to the toolbar manager's stock bar, read back from the
// stock bar itself.
#include "StockBar.h"
#include "StockBarHost.h"
#include "AppMode.h"
#include "DataManagers.h"
#include "GoodsManager.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"
#include "GoodsTestSupport.h"
#include "ModalAnswerer.h"
#include "Profile.h"
#include "TempFolder.h"
#include "UserDir.h"
#include "UserDirScope.h"
#include "WinApp.h"
#include "ZorvanicMgr.h"
#include "FrameWnd.h"
#include "TextConvert.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <set>
#include <string>

namespace
{
// SetUp registers these ids with MakeGoods under the codes and exchanges noted here. The bar's
// settings name goods as "code,exchange", so a test that expects an id also proves that the pair
// was looked up in the goods table.
const WORD ID_SH_INDEX = 1; // 1A0001, exchange 12
const WORD ID_SZ_INDEX = 2; // 399001, exchange 13
const WORD ID_SZ_THIRD = 3; // 399106, exchange 13
const WORD ID_FUTURES = 4;  // SBTM, exchange 36
const WORD ID_CURRENCY = 5; // EU, exchange 17

// A global, because the mode reader is installed as a plain function pointer and cannot reach the
// fixture. SetUp puts it back to online, since a test may leave it offline.
int g_nAppMode = APPMODE_ONLINE;
int ReadAppMode()
{
    return g_nAppMode;
}

using goodstest::MakeGoods;

class CFakeStockBarHost : public IStockBarHost
{
public:
    BOOL m_bWindow = TRUE;
    // Borrowed from the fixture's m_pToolbar and NULL until Rights has run. Rights must set it
    // again whenever it makes a new manager, or the bar would work on a deleted one.
    CZorvanicMgr* m_pToolbar = NULL;
    BOOL HasMainWindow() override { return m_bWindow; }
    CZorvanicMgr* GetToolbarManager() override { return m_pToolbar; }
};

class StockBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the other steps, so that a message box opened during the setup goes to
        // m_boxes as well.
        m_scope.reset(new CModalAnswerScope(&m_boxes));
        ASSERT_TRUE(m_folder.IsValid());
        m_strIni = AfxWideToGbk((m_folder.Wide() + L"\\Quovex.ini").c_str()).c_str();
        m_pApp = new CWinApp("指数栏测试");
        // The old name is freed and the new one made with _strdup, so the pointer stays one that
        // free accepts.
        free(const_cast<LPTSTR>(m_pApp->m_pszProfileName));
        m_pApp->m_pszProfileName = _strdup(m_strIni);
        memcpy(m_szOldUserDir, g_szUserDir, sizeof(m_szOldUserDir));
        // "Quovex.ini" has 10 characters, so cutting 10 leaves the folder with its closing
        // backslash. The old directory was saved just before, as the whole array, for TearDown.
        strcpy(g_szUserDir, (m_strIni.Left(m_strIni.GetLength() - 10)));
        m_pfnOldMode = Gf_SetAppModeReader(ReadAppMode);
        g_nAppMode = APPMODE_ONLINE;
        ASSERT_TRUE(testsupport::WriteEmptyTitleGroupFile(m_folder.Wide()));
        Gf_CreateDataManagers();
        const CGoodsMainInfo goods[] = {MakeGoods(ID_SH_INDEX, "上证指数", "1A0001", 12),
                                        MakeGoods(ID_SZ_INDEX, "深证成指", "399001", 13),
                                        MakeGoods(ID_SZ_THIRD, "深证综指", "399106", 13),
                                        MakeGoods(ID_FUTURES, "糖一月", "SBTM", 36),
                                        MakeGoods(ID_CURRENCY, "欧元", "EU", 17)};
        ASSERT_TRUE(GpGoodsManager->SetAllGoods(goods, WORD(sizeof(goods) / sizeof(goods[0]))));
        m_pFrame = new CFrameWnd;
        ASSERT_TRUE(m_pFrame->Create(NULL, "指数栏", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 400)));
        m_pOldHost = Gf_SetStockBarHost(&m_host);
    }
    void TearDown() override
    {
        // The real host returns first, so nothing asks m_host for a toolbar that the next line
        // deletes. The toolbar goes before the frame it was built on, and the managers go after
        // the window and its queued messages.
        Gf_SetStockBarHost(m_pOldHost);
        m_pToolbar.reset();
        // TearDown also runs when an ASSERT ended SetUp early, so the frame may not exist yet. It
        // is ended through DestroyWindow and not delete, because an MFC frame deletes itself once
        // its window is gone.
        if (m_pFrame != nullptr && ::IsWindow(m_pFrame->m_hWnd))
            m_pFrame->DestroyWindow();
        WindowTest::DrainMessages();
        Gf_DestroyDataManagers();
        Gf_SetAppModeReader(m_pfnOldMode);
        memcpy(g_szUserDir, m_szOldUserDir, sizeof(m_szOldUserDir));
        delete m_pApp;
    }
    // The toolbar manager with rights for these exchanges (before the settings are read).
    void Rights(const std::set<int>& exchanges)
    {
        m_pToolbar.reset(new CZorvanicMgr(m_pFrame));
        // One bit for an exchange, number n at bit n % 8 of byte n / 8: 12 and 13 give 0x30 in
        // byte 1, 36 gives 0x10 in byte 4. Eight bytes reach exchange 63; a higher number would
        // write past the array.
        BYTE byRight[8] = {0};
        for (int n : exchanges)
            byRight[n / 8] |= BYTE(1 << (n % 8));
        m_pToolbar->SetRight(byRight);
        m_host.m_pToolbar = m_pToolbar.get();
    }
    // The frame's order: settings, the library's bar for the style, the fields.
    void Build(const std::set<int>& exchanges, BOOL bExpectStyle = TRUE)
    {
        Rights(exchanges);
        EXPECT_EQ(bExpectStyle, m_bar.LoadSettings());
        // The goods list has as many columns as goods were found, so its width is made from the
        // count before the bar is created. The index style skips this step.
        if (m_bar.GetDisplayMode() == STOCK_BAR_GOODS_STYLE)
            m_pToolbar->DynamicCreateWidth(m_bar.GetGoodsCount());
        ASSERT_EQ(1, m_pToolbar->CreateStockBar(m_bar.GetDisplayMode()));
        m_bar.InitFields();
    }
    void Write(const char* pszKey, const char* pszValue)
    {
        ASSERT_TRUE(AfxWriteProfileStringToFile(m_strIni, "IndexCode", pszKey, pszValue));
    }
    CString Read(const char* pszKey) { return AfxGetProfileStringFromFile(m_strIni, "IndexCode", pszKey, "<none>"); }
    CString Field(int nField)
    {
        const CZorvanicStockBar::Field* pField = m_pToolbar->GetStockBarObject()->GetField(nField);
        // A missing field gives a text instead of a crash, so a loop may ask for more fields than
        // a style has and still compare the answers.
        return pField != nullptr ? pField->strText : CString("<no field>");
    }
    long Change(int nField)
    {
        const CZorvanicStockBar::Field* pField = m_pToolbar->GetStockBarObject()->GetField(nField);
        return pField != nullptr ? pField->nChange : -99999;
    }
    // A pushed full tick of a goods.
    CGoodsPriceExItem Tick(WORD wGoodsId, INT32 nLast, INT32 nPrevClose, INT32 nAmount = 0)
    {
        // Builds a record the bar accepts as a full tick. With the decimals and price unit set
        // here, a raw price of 150000 is shown as 1500.00, so the raw differences in the tests are
        // hundredths.
        CGoodsPriceExItem item;
        item.m_PriceItem.m_wGoodsId = wGoodsId;
        item.m_PriceItem.m_Tick.m_nPrice = nLast;
        item.m_PriceItem.m_Tick.m_nAmount = nAmount;
        item.m_PriceItem.m_nPrevClose = nPrevClose;
        item.m_PriceItem.m_byDecimals = 2;
        item.m_PriceItem.m_byPriceUnit = 10;
        item.m_byChangeCode = 0xF0;
        // Borrowed from the goods manager, so the goods table must be filled before a tick is
        // made, and the item must not outlive the manager.
        item.m_pGoods = GpGoodsManager->GetGoodsMainInfo(wGoodsId);
        return item;
    }

    // Declared before m_scope, so that it is destroyed after the scope that holds its address.
    CModalRecorder m_boxes;
    std::unique_ptr<CModalAnswerScope> m_scope;
    tempfolder::TempFolder m_folder{L"StockBarTest"};
    CString m_strIni;
    CWinApp* m_pApp = nullptr;
    char m_szOldUserDir[MAX_PATH];
    PFN_GET_APP_MODE m_pfnOldMode = NULL;
    CFrameWnd* m_pFrame = nullptr;
    std::unique_ptr<CZorvanicMgr> m_pToolbar;
    CFakeStockBarHost m_host;
    IStockBarHost* m_pOldHost = NULL;
    CStockBar m_bar;
};
} // namespace

TEST_F(StockBarTest, AFreshSettingsFileGainsTheStylesAndTheirDefaults)
{
    // The default style "f" starts with SBTM on exchange 36, so this one right is enough for the
    // load to succeed.
    Rights({36});
    EXPECT_TRUE(m_bar.LoadSettings());
    EXPECT_STREQ("f", Read("Style"));
    EXPECT_STREQ("s,f,c,o", Read("StyleGather"));
    const char* const expected[4][5] = {{"1A0001,12", "399001,13", "399106,13", "", ""},
                                        {"SBTM,36", "SBTQ,36", "CPRC,38", "", ""},
                                        {"EU,17", "JY,17", "AD,17", "HK,17", ""},
                                        {"", "", "", "", ""}};
    const char letters[] = "SFCO";
    for (int k = 0; k < 4; k++)
    {
        for (int i = 0; i < 5; i++)
        {
            const std::string strKey = std::string(1, letters[k]) + std::to_string(i + 1);
            EXPECT_STREQ(expected[k][i], Read(strKey.c_str())) << strKey;
        }
    }
    // A second load finds the gather list and writes nothing again.
    Write("F1", "EU,17");
    Rights({17});
    EXPECT_TRUE(m_bar.LoadSettings());
    EXPECT_STREQ("EU,17", Read("F1"));
}

TEST_F(StockBarTest, TheStyleIsChosenUnderTheRights)
{
    struct Case
    {
        const char* pszStyle;
        std::set<int> rights;
        BOOL bFound;
        int nStyle;
        int nCount;
        std::vector<WORD> ids;
    };
    // The entries S1 to O5 are not written in this test, so the expected ids come from the default
    // entries. The last case has no rights at all: the load fails and no ids are given, yet the
    // style is the index style with a count of 3.
    const Case cases[] = {
        {"s", {12, 13}, TRUE, STOCK_BAR_INDEX_STYLE, 3, {ID_SH_INDEX, ID_SZ_INDEX, ID_SZ_THIRD}},
        // No S entry permitted, but "SBTM": the goods list with one goods.
        {"s", {36}, TRUE, STOCK_BAR_GOODS_STYLE, 1, {ID_FUTURES}},
        // The preferred F is tried before the first letter of the list.
        {"f", {12, 13, 36}, TRUE, STOCK_BAR_GOODS_STYLE, 1, {ID_FUTURES}},
        // C is not permitted: the list order gives S.
        {"c", {12}, TRUE, STOCK_BAR_INDEX_STYLE, 1, {ID_SH_INDEX}},
        {"c", {17}, TRUE, STOCK_BAR_GOODS_STYLE, 1, {ID_CURRENCY}},
        {"f", {}, FALSE, STOCK_BAR_INDEX_STYLE, 3, {}},
    };
    for (const Case& c : cases)
    {
        Write("Style", c.pszStyle);
        Write("StyleGather", "s,f,c,o");
        Rights(c.rights);
        // A new bar for each case, so that no style or ids stay from the case before.
        CStockBar bar;
        EXPECT_EQ(c.bFound, bar.LoadSettings()) << c.pszStyle;
        EXPECT_EQ(c.nStyle, bar.GetDisplayMode()) << c.pszStyle;
        EXPECT_EQ(c.nCount, bar.GetGoodsCount()) << c.pszStyle;
        CWordArray ids;
        EXPECT_EQ(!c.ids.empty(), bar.GetGoodsIds(ids) != FALSE) << c.pszStyle;
        ASSERT_EQ(int(c.ids.size()), ids.GetSize()) << c.pszStyle;
        for (size_t i = 0; i < c.ids.size(); i++)
        {
            EXPECT_EQ(c.ids[i], ids[int(i)]);
            EXPECT_FALSE(bar.IsGoodsAbsent(c.ids[i]));
        }
        EXPECT_TRUE(bar.IsGoodsAbsent(99));
    }
    // Without a main window nothing is chosen.
    m_host.m_bWindow = FALSE;
    CStockBar bar;
    EXPECT_FALSE(bar.LoadSettings());
}

TEST_F(StockBarTest, IndexStyleFieldsFromPushesCountsAndMarketClear)
{
    // Written before the first load, which adds the missing defaults but leaves this choice of
    // style as it is.
    Write("Style", "s");
    Build({12, 13});
    ASSERT_EQ(STOCK_BAR_INDEX_STYLE, m_bar.GetDisplayMode());
    EXPECT_TRUE(m_bar.IsInitialized());
    EXPECT_STREQ("1A0001", m_bar.GetIndexCode1());
    EXPECT_STREQ("399001", m_bar.GetIndexCode2());
    EXPECT_STREQ("399106", m_bar.GetIndexCode3());
    EXPECT_EQ(ID_SH_INDEX, m_bar.GetFirstIndexGoods());
    EXPECT_EQ(ID_SZ_INDEX, m_bar.GetSecondIndexGoods());
    EXPECT_EQ(ID_SZ_THIRD, m_bar.GetThirdIndexId());
    // Fields 0 to 3 belong to the first market and 4 to 7 to the second: label, price with change,
    // turnover, counts.
    EXPECT_STREQ("沪", Field(0));
    EXPECT_STREQ("深", Field(4));

    CGoodsPriceExItem first = Tick(ID_SH_INDEX, 150000, 148000, 123456789);
    m_bar.SetQuote(1, &first, 1, 12);
    // 150000 - 148000 = 2000, shown as 20.00, and 2000 / 148000 = 1.35%. The field's nChange keeps
    // the raw 2000.
    EXPECT_STREQ("1500.00, 20.00,1.35%", Field(1));
    EXPECT_EQ(2000, Change(1));
    // 123456789 x 100 / 10^8, computed beyond 32 bits.
    EXPECT_STREQ("123.46亿", Field(2));
    CGoodsPriceExItem second = Tick(ID_SZ_INDEX, 99000, 100000);
    m_bar.SetQuote(1, &second, 1, 13);
    // The text carries the size of a fall without a sign; the direction is found only in nChange,
    // here -1000.
    EXPECT_STREQ("990.00, 10.00,1.00%", Field(5));
    EXPECT_EQ(-1000, Change(5));
    // The second market's price comes from the second index, but its turnover from the third.
    // 4000000000 does not fit INT32 and is stored as a negative number; the bar must read it as
    // unsigned to show 4000.00.
    CGoodsPriceExItem third = Tick(ID_SZ_THIRD, 50000, 49000, 4000000000u);
    m_bar.SetQuote(1, &third, 1, 13);
    EXPECT_STREQ("4000.00亿", Field(6));
    // Not a full tick: not shown.
    CGoodsPriceExItem partial = Tick(ID_SH_INDEX, 160000, 148000);
    partial.m_byChangeCode = 6;
    m_bar.SetQuote(1, &partial, 1, 12);
    EXPECT_STREQ("1500.00, 20.00,1.35%", Field(1));

    // Rise, unchanged and fall counts: shown only when all three are there.
    ASSERT_TRUE(GpGoodsPriceManager->SetMarketBreadth(12, 5, 2, 0));
    m_bar.SetQuote(0, NULL, 0, 12);
    EXPECT_STREQ("", Field(3));
    ASSERT_TRUE(GpGoodsPriceManager->SetMarketBreadth(12, 5, 2, 3));
    m_bar.SetQuote(0, NULL, 0, 12);
    EXPECT_STREQ("↑5→3↓2", Field(3));
    ASSERT_TRUE(GpGoodsPriceManager->SetMarketBreadth(13, 7, 8, 9));
    m_bar.SetQuote(0, NULL, 0, 13);
    EXPECT_STREQ("↑7→9↓8", Field(7));

    // Market clear: the values go, the labels stay.
    m_bar.SetQuote(STOCK_BAR_MARKET_CLEAR, &first, 1, 12);
    for (int nField : {1, 2, 3, 5, 6, 7})
        EXPECT_STREQ("", Field(nField)) << nField;
    EXPECT_STREQ("沪", Field(0));
    EXPECT_STREQ("深", Field(4));
}

TEST_F(StockBarTest, AMissingPreviousCloseComesFromTitleTenOrTheOfflinePath)
{
    Write("Style", "s");
    Build({12, 13});
    // The price manager's record of the index carries the previous close.
    CGoodsPriceItem record;
    record.m_wGoodsId = ID_SH_INDEX;
    record.m_nPrevClose = 148000;
    record.m_Tick.m_nPrice = 149000;
    record.m_byDecimals = 2;
    record.m_byPriceUnit = 10;
    // A reply has a head of 10 bytes with the kind, the sub-kind and, from byte 4, the whole
    // length; the record follows. The numbers are copied with memcpy because their places need not
    // be aligned.
    std::vector<char> reply(10 + sizeof(record), 0);
    reply[0] = 'e';
    reply[1] = 2;
    const DWORD dwLength = DWORD(reply.size());
    memcpy(&reply[4], &dwLength, 4);
    memcpy(&reply[10], &record, sizeof(record));
    GpGoodsPriceManager->ProcessPriceReply(reply.data(), (unsigned long)reply.size());
    // The tick has no previous close. Its price, 150000, differs from the record's 149000, so the
    // change of 20.00 proves that the price came from the tick and 148000 from the record.
    CGoodsPriceExItem item = Tick(ID_SH_INDEX, 150000, 0);
    m_bar.SetQuote(1, &item, 1, 12);
    EXPECT_STREQ("1500.00, 20.00,1.35%", Field(1));

    // Offline: shown without the full-tick test; no previous close at all
    // leaves the change 0 and the percentage a blank.
    g_nAppMode = APPMODE_OFFLINE;
    CGoodsPriceExItem offline = Tick(ID_SZ_INDEX, 120000, 0);
    offline.m_byChangeCode = 0;
    m_bar.SetQuote(1, &offline, 0, 13);
    EXPECT_STREQ("1200.00, 0.00, ", Field(5));
    EXPECT_EQ(0, Change(5));
    // Offline there are no counts.
    ASSERT_TRUE(GpGoodsPriceManager->SetMarketBreadth(12, 1, 1, 1));
    // All three counts are above zero, so online they would be shown; the offline mode alone keeps
    // the field empty.
    m_bar.SetQuote(0, NULL, 0, 12);
    EXPECT_STREQ("", Field(3));
}

TEST_F(StockBarTest, GoodsListStyleShowsNamesAndPrices)
{
    Write("Style", "f");
    Build({36});
    ASSERT_EQ(STOCK_BAR_GOODS_STYLE, m_bar.GetDisplayMode());
    // SBTQ is on the permitted exchange 36 as well, but it is not in the goods table, so only SBTM
    // is counted.
    ASSERT_EQ(1, m_bar.GetGoodsCount());
    EXPECT_EQ(ID_FUTURES, m_bar.GetGoodsId(0));
    EXPECT_EQ(STOCK_BAR_NO_GOODS, m_bar.GetGoodsId(1));
    EXPECT_EQ(STOCK_BAR_NO_GOODS, m_bar.GetGoodsId(7));
    EXPECT_STREQ("糖一月", Field(0));
    CGoodsPriceExItem item = Tick(ID_FUTURES, 123456, 123000);
    m_bar.SetQuote(1, &item, 1, 36);
    // This style shows no percentage: 123456 - 123000 = 456 gives 4.56, followed by a space.
    EXPECT_STREQ("1234.56, 4.56 ", Field(1));
    EXPECT_EQ(456, Change(1));
    // Goods the bar does not show change nothing.
    CGoodsPriceExItem other = Tick(ID_CURRENCY, 100, 90);
    m_bar.SetQuote(1, &other, 1, 17);
    EXPECT_STREQ("1234.56, 4.56 ", Field(1));
    m_bar.SetQuote(STOCK_BAR_MARKET_CLEAR, &item, 1, 36);
    EXPECT_STREQ("", Field(1));
    EXPECT_STREQ("糖一月", Field(0));
}

TEST_F(StockBarTest, AnIndexCodeLongerThanItsFieldIsUnknown)
{
    Write("Style", "s");
    Write("StyleGather", "s");
    // Nine characters are too many for the code field. The code is dropped whole rather than cut,
    // and its market loses the label while the second market keeps its own.
    Write("S1", "123456789,12");
    Build({12, 13});
    EXPECT_STREQ("", m_bar.GetIndexCode1());
    EXPECT_EQ(STOCK_BAR_NO_GOODS, m_bar.GetFirstIndexId());
    EXPECT_STREQ("", Field(0));
    EXPECT_STREQ("深", Field(4));
    CGoodsPriceExItem item = Tick(ID_SH_INDEX, 150000, 148000);
    m_bar.SetQuote(1, &item, 1, 12);
    EXPECT_STREQ("", Field(1));
}

TEST(StockBarTurnoverTest, TurnoverTexts)
{
    struct Case
    {
        DWORD dwAmount;
        const char* pszText;
    };
    // The text is the amount x 100 / 10^8. 42949673 is the first amount whose product, 4294967300,
    // passes 32 bits; a DWORD product would wrap to 4 and show 0.00. Zero gives an empty text,
    // while 1 gives 0.00.
    const Case cases[] = {
        {0, ""}, {1, "0.00亿"}, {1000000, "1.00亿"}, {42949673, "42.95亿"}, {0xFFFFFFFFu, "4294.97亿"}};
    for (const Case& c : cases)
        EXPECT_STREQ(c.pszText, Gf_FormatTurnover(c.dwAmount)) << c.dwAmount;
}

// The frame hands the bar only the records of goods it shows: for each style,
// a goods it says it does not show is one whose full tick changes no field,
// and each goods it shows changes one.
TEST_F(StockBarTest, OnlyTheGoodsItShowsChangeItsFields)
{
    struct Case
    {
        const char* pszStyle;
        std::set<int> exchanges;
    };
    const Case cases[] = {{"s", {12, 13}}, {"f", {36}}};
    const WORD ids[] = {ID_SH_INDEX, ID_SZ_INDEX, ID_SZ_THIRD, ID_FUTURES, ID_CURRENCY};
    for (const Case& c : cases)
    {
        Write("Style", c.pszStyle);
        // The same m_bar is loaded again for the second style, so its ids and fields must follow
        // the new settings and not the old ones.
        Build(c.exchanges);
        int nShown = 0;
        for (WORD wId : ids)
        {
            std::vector<CString> before;
            // Twelve is more than the index style fills; a field that does not exist reads the
            // same before and after and counts as unchanged.
            for (int nField = 0; nField < 12; ++nField)
                before.push_back(Field(nField));
            // The id is added to the price, so two goods that write the same field leave different
            // texts: 1234.01 for id 1, 1234.02 for id 2.
            CGoodsPriceExItem item = Tick(wId, 123400 + wId, 120000, 5000000);
            // The exchange is given as 0, so the bar has to find the goods by its id.
            m_bar.SetQuote(1, &item, 1, 0);
            bool bChanged = false;
            for (int nField = 0; nField < 12; ++nField)
                bChanged = bChanged || before[size_t(nField)] != Field(nField);
            EXPECT_EQ(bChanged, m_bar.ShowsGoods(wId) != FALSE) << c.pszStyle << " goods " << wId;
            nShown += bChanged ? 1 : 0;
        }
        // Without this, a bar that showed nothing and said so would pass the comparison above.
        EXPECT_GT(nShown, 0) << c.pszStyle;
        EXPECT_FALSE(m_bar.ShowsGoods(STOCK_BAR_NO_GOODS));
    }
}
