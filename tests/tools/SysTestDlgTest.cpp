// The trading-system test: the parameter search over day history on its
// worker, the statistics and pairing, the history chunks, the intermediate
// files, the handlers' messages and refusals, the result dialog and its list,
// and the frame's command. The dialog is made modeless and the test pumps its
// messages while the worker runs.
#include "SysTestDlg.h"

#include "AlarmTestSupport.h"
#include "Coordinator.h"
#include "FormulaDialogSupport.h"
#include "GraphDataRequestPath.h"
#include "MainFrameFixture.h"
#include "MessagePump.h"
#include "ModelServices.h"
#include "NeighbourServices.h"
#include "OverlayGoodsDlg.h"
#include "ChartDlgIds.h"
#include "Clock.h"
#include "PeriodRecord.h"
#include "ProgramDirectory.h"
#include "SysTestIds.h"
#include "SysTestResultDlg.h"
#include "ToolsIds.h"
#include "ToolsServices.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

using namespace formulatest;

namespace
{
// Seconds since 1970, the form CTime::FromTime32 takes. Bar i of a series lies at its start plus
// DAY * i, so tests name a date by its bar number: SERIES_START + 79 * DAY is the last of the 80
// reference bars.
const INT32 SERIES_START = 1704038400;
const INT32 DAY = 86400;

// The reference series of the formula language: 80 day bars, price scale 100.
std::vector<CPeriodRecord> ReferenceSeries()
{
    // The generator has a fixed seed and its state stays below 2^31, so seed >> 16 gives 0 to
    // 32767 and each run builds the same prices. The bar numbers that tests name by hand (buys at
    // 23, 47 and 70) hold only for this exact sequence; another seed or an extra rnd() call moves
    // them.
    std::vector<CPeriodRecord> bars(80);
    unsigned long long seed = 20240601;
    auto rnd = [&]() -> int
    {
        seed = (seed * 1103515245ULL + 12345ULL) % 2147483648ULL;
        return int(seed >> 16);
    };
    int prev = 1000;
    for (int i = 0; i < 80; i++)
    {
        // rnd() is called once per statement, which fixes the order of the draws. Two calls in one
        // expression would leave their order to the compiler and could change the series. The open
        // moves -10 to 10 from the previous close, the close -30 to 30 from the open.
        const int o = prev + (rnd() % 21 - 10);
        const int c = o + (rnd() % 61 - 30);
        // High and low start from the larger and smaller of open and close and move outwards by 0
        // to 15, so low <= open, close <= high holds for each bar.
        const int h = std::max(o, c) + rnd() % 16;
        const int l = std::min(o, c) - rnd() % 16;
        const int v = 500 + rnd() % 2000;
        bars[size_t(i)].m_time = SERIES_START + DAY * i;
        bars[size_t(i)].m_nOpen = o;
        bars[size_t(i)].m_nHigh = h;
        bars[size_t(i)].m_nLow = l;
        bars[size_t(i)].m_nClose = c;
        bars[size_t(i)].m_nVolume = v;
        prev = c;
    }
    return bars;
}

// A long series with regular swings (so that moving averages cross often).
std::vector<CPeriodRecord> LongSeries(int nCount, INT32 timeStart)
{
    std::vector<CPeriodRecord> bars(static_cast<size_t>(nCount), CPeriodRecord());
    for (int i = 0; i < nCount; i++)
    {
        // The sine repeats after about 56 bars (2 * pi * 9) and swings by 300. The term (i * 7919)
        // % 23 adds a repeatable 0 to 22 that keeps the curve from being smooth. Bar 0 closes at
        // 1000, with open 997, high 1010 and low 990.
        const int c = 1000 + int(300 * std::sin(i / 9.0)) + (i * 7919) % 23;
        bars[size_t(i)].m_time = timeStart + DAY * i;
        bars[size_t(i)].m_nOpen = c - 3;
        bars[size_t(i)].m_nHigh = c + 10;
        bars[size_t(i)].m_nLow = c - 10;
        bars[size_t(i)].m_nClose = c;
        bars[size_t(i)].m_nVolume = 1000 + i % 500;
    }
    return bars;
}

// The cache's history path answered from the test's series: the records of
// [from, to], at most the count asked.
class SeriesPath : public IHisDataRequestPath
{
public:
    // Keyed by goods id. A goods without an entry gets an empty vector from operator[] on its
    // first request and so answers with no records.
    std::map<WORD, std::vector<CPeriodRecord>> m_series;
    std::vector<std::pair<INT32, int>> m_requests; // from, count returned

    // The two simpler requests report zero records; the history these tests rely on comes through
    // GetTimeRangeDataEx.
    void* GetData(CGraphData*, int*, int* pnCount, WORD, int, CWnd*) override
    {
        *pnCount = 0;
        return NULL;
    }
    void* GetTimeRangeData(CGraphData*, WORD, int, CTime, CTime, int* pnCount) override
    {
        *pnCount = 0;
        return NULL;
    }
    // pnCount works both ways: on entry it holds the most records wanted, on return the number
    // found. Both ends of the date range are inclusive. The returned pointer leads into m_series
    // itself, so a series must not be resized or replaced while the dialog may still read from it.
    void* GetTimeRangeDataEx(CGraphData*, WORD wGoodsId, int, CTime timeFrom, CTime timeTo, int* pnCount,
                             CWnd*) override
    {
        // The wanted count has to be saved before *pnCount is cleared, because the loop below uses
        // it as its limit.
        const int nWanted = *pnCount;
        *pnCount = 0;
        std::vector<CPeriodRecord>& bars = m_series[wGoodsId];
        size_t nFirst = 0;
        while (nFirst < bars.size() && bars[nFirst].m_time < timeFrom.GetTime32())
            nFirst++;
        size_t nEnd = nFirst;
        while (nEnd < bars.size() && bars[nEnd].m_time <= timeTo.GetTime32() && int(nEnd - nFirst) < nWanted)
            nEnd++;
        *pnCount = int(nEnd - nFirst);
        // Empty answers are recorded too, with count 0. During a search this runs for the worker,
        // so tests look at m_requests after RunTest has seen the worker end.
        m_requests.push_back(std::make_pair(timeFrom.GetTime32(), *pnCount));
        return *pnCount > 0 ? &bars[nFirst] : NULL;
    }
    int OnHisDataReply(CGraphData*, const BYTE*, int) override { return 0; }
    void OnRealTimeData(CGraphData*, int, int) override {}
};

// A result record that counts its deletions.
struct CountedItem : public CTestResultItem
{
    // Keyed by address, and a freed address can be given to a later item. A test therefore clears
    // the map before it makes the items whose deletions it counts; otherwise an old count would be
    // added to a new one.
    static inline std::map<const void*, int> s_deleted;
    ~CountedItem() override { s_deleted[this]++; }
};

// Paths in these tests are GBK byte strings and are widened here. pbExists tells a missing file
// from an empty one, which the returned vector alone cannot do.
std::vector<BYTE> ReadBytes(const std::string& strPath, bool* pbExists = nullptr)
{
    return testsupport::ReadWholeFileBytes(AfxGbkToWide(strPath.c_str()), pbExists);
}

bool FileThere(const std::string& strPath)
{
    return ::GetFileAttributesW(AfxGbkToWide(strPath.c_str()).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Replaces the program's global goods manager, graph cache, history path and registrar by test
// objects, and points the program directory at the test's own folder. The old values are kept in
// the m_pOld and m_pfnOld members and put back in TearDown, so a test may not leave a dialog or a
// worker behind that still uses the replacements.
class SysTestFixture : public FormulaDialogTest
{
protected:
    CGoodsManager m_goods;
    CGraphDataMgr m_cache;
    CGoodsManager* m_pOldGoods = nullptr;
    CGraphDataMgr* m_pOldCache = nullptr;
    std::unique_ptr<alarmtest::TestPrices> m_pPrices;
    SeriesPath m_path;
    IHisDataRequestPath* m_pOldPath = nullptr;
    PFN_SYSTEST_REGISTER m_pfnOldRegister = nullptr;
    std::unique_ptr<CProgramDirectoryScope> m_pDirectory;
    CSysTestDlg* m_pDlg = nullptr;
    // The goods the picker answers next (0xFFFF: cancel).
    WORD m_wPick = 0xFFFF;

    void SetUp() override
    {
        FormulaDialogTest::SetUp();
        std::vector<CGoodsMainInfo> goods(10);
        for (size_t i = 0; i < goods.size(); i++)
        {
            // Ids run from 1 to 10, one above the index, and the name carries the id: goods 3 is
            // 股票3. The expected rows are built on this.
            goods[i].m_wGoodsId = WORD(i + 1);
            snprintf(goods[i].m_szName, sizeof(goods[i].m_szName), "股票%d", int(i + 1));
            snprintf(goods[i].m_szCode, sizeof(goods[i].m_szCode), "S%04d", int(i + 1));
        }
        ASSERT_TRUE(m_goods.SetAllGoods(goods.data(), WORD(goods.size())));
        m_pOldGoods = GpGoodsManager;
        GpGoodsManager = &m_goods;
        m_pOldCache = GpGraphDataMgr;
        GpGraphDataMgr = &m_cache;
        m_pPrices.reset(new alarmtest::TestPrices);
        for (WORD w = 1; w <= 10; w++)
            m_pPrices->Item(w, 2);
        // The list of registrations is shared by the tests of the process, so it is emptied here,
        // and the answer is set back to success in case an earlier test had made it fail.
        alarmtest::Registrations().clear();
        alarmtest::RegistrationResult() = 1;
        m_pfnOldRegister = Gf_SetSysTestRegistrar(alarmtest::RecordRegistration);
        m_pOldPath = Gf_SetHisDataRequestPath(&m_path);
        // The intermediate files are written to the program directory. With this scope they land
        // in the folder that ProgramFile reads from.
        m_pDirectory.reset(new CProgramDirectoryScope(m_userDir.Path().c_str()));
        // Stands in for the user in the goods picker. The wanted goods is put second, behind its
        // neighbour, with the index set to 1: for goods 3 the list is 4, 3. A handler that took
        // the first entry instead of the indexed one would add the wrong stock.
        m_work[IDD_OVERLAY_GOODS] = [this](CDialog& dlg)
        {
            COverlayGoodsDlg& picker = static_cast<COverlayGoodsDlg&>(dlg);
            if (m_wPick == 0xFFFF)
                return;
            picker.m_pGoodsIds->RemoveAll();
            picker.m_pGoodsIds->Add(WORD(m_wPick + 1));
            picker.m_pGoodsIds->Add(m_wPick);
            picker.m_nGoodsIndex = 1;
            picker.EndDialog(IDOK);
        };
    }
    // Undoes SetUp with the dialog first: closing it stops a running worker and gives up its
    // stocks, which still needs the test's cache, path and registrar. The globals are restored
    // before the member objects they point to are destroyed.
    void TearDown() override
    {
        CloseDialog();
        m_pDirectory.reset();
        Gf_SetHisDataRequestPath(m_pOldPath);
        Gf_SetSysTestRegistrar(m_pfnOldRegister);
        m_pPrices.reset();
        GpGraphDataMgr = m_pOldCache;
        GpGoodsManager = m_pOldGoods;
        // The pause is a static setting that some tests put to 0. Without this reset it would
        // carry over into later tests that count on catching the search half way.
        CSysTestDlg::SetCombinationPause(1);
        FormulaDialogTest::TearDown();
    }

    // Only the kind-2 formulas given, in this order.
    void SetSystems(const std::vector<CBaseIndexSet>& systems)
    {
        // Deleting shifts the list, so the first formula is fetched anew on each pass until the
        // count is zero. The ASSERT below leaves only this helper, not the calling test. Tests
        // call this before OpenDialog, so that the dialog meets the finished list.
        while (m_pStore->GetFormulaCount(FORMULA_KIND_TRADE) > 0)
        {
            WORD wCount = 0;
            m_pStore->DeleteFormula(m_pStore->GetFormulas(FORMULA_KIND_TRADE, &wCount));
        }
        for (const CBaseIndexSet& system : systems)
            ASSERT_EQ(1, m_pStore->AddFormula(&system));
    }
    // Each range is {lower, upper, step} and belongs to the parameter named P1, P2 and so on,
    // which the formula text uses. The current value starts at the lower bound. Parameters without
    // a range keep what MakeFormula gave them. The bounds are stored as INT16, so the largest one
    // used here, 30000, still fits.
    static CBaseIndexSet System(const char* pszName, const char* pszText, std::vector<std::array<int, 3>> ranges = {})
    {
        CBaseIndexSet record = MakeFormula(pszName, FORMULA_KIND_TRADE, pszText);
        strcpy(record.m_szDescription, "说明");
        for (size_t i = 0; i < ranges.size(); i++)
        {
            snprintf(record.m_szParamNames[i], sizeof(record.m_szParamNames[i]), "P%d", int(i + 1));
            record.m_nLower[i] = INT16(ranges[i][0]);
            record.m_nUpper[i] = INT16(ranges[i][1]);
            record.m_nStep[i] = INT16(ranges[i][2]);
            record.m_nValue[i] = INT16(ranges[i][0]);
        }
        return record;
    }

    void OpenDialog()
    {
        // Create makes the dialog modeless and returns at once, which leaves the message pump to
        // the test. The object belongs to the fixture and is deleted in CloseDialog.
        m_pDlg = new CSysTestDlg(NULL);
        ASSERT_TRUE(m_pDlg->Create(IDD_SYSTEST, NULL));
    }
    // Does nothing when no dialog is open, so TearDown can call it after any test. A running
    // worker is told to stop and messages are pumped until m_bRunning falls; only then are the
    // window and the object destroyed, because the worker uses both.
    void CloseDialog()
    {
        if (m_pDlg == nullptr)
            return;
        if (m_pDlg->m_bRunning)
        {
            Gf_StopSysTestThread();
            EXPECT_TRUE(testsupport::PumpUntil([&] { return !m_pDlg->m_bRunning; }));
        }
        m_pDlg->DestroyWindow();
        delete m_pDlg;
        m_pDlg = nullptr;
    }
    void AddStock(WORD wGoodsId)
    {
        // The pick holds for this one click and is then set back to cancel, so a later click on
        // the add button without AddStock changes nothing.
        m_wPick = wGoodsId;
        Click(*m_pDlg, IDC_SYSTEST_ADD_STOCK);
        m_wPick = 0xFFFF;
    }
    void SetDates(INT32 timeStart, INT32 timeEnd)
    {
        m_pDlg->m_ctlStartDate.SetTime(CTime::FromTime32(timeStart));
        m_pDlg->m_ctlEndDate.SetTime(CTime::FromTime32(timeEnd));
    }
    // CB_SETCURSEL does not notify the parent window, so the CBN_SELCHANGE that a user's choice
    // would cause is sent by hand. Without it the dialog's handler would not run.
    void SelectCriterion(int nCriterion)
    {
        ::SendMessageW(::GetDlgItem(m_pDlg->m_hWnd, IDC_SYSTEST_CRITERION), CB_SETCURSEL, WPARAM(nCriterion), 0);
        ::SendMessageW(m_pDlg->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SYSTEST_CRITERION, CBN_SELCHANGE),
                       LPARAM(::GetDlgItem(m_pDlg->m_hWnd, IDC_SYSTEST_CRITERION)));
    }
    // Starts with the button and waits for the worker's end.
    void RunTest(int nButton = IDC_SYSTEST_START)
    {
        Click(*m_pDlg, nButton);
        // A timeout ends only this helper. The test goes on with its own checks, and CloseDialog
        // stops the worker that is still running.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !m_pDlg->m_bRunning; }, 20000));
    }
    // pszFormat holds a %d that takes the row number in the stock list, counted from 0: row 2 has
    // MiddleResult2.dat and MiddleMaxPara2.dat.
    std::string ProgramFile(const char* pszFormat, int n) const
    {
        char szName[64];
        snprintf(szName, sizeof(szName), pszFormat, n);
        return m_userDir.PathOf(szName);
    }
    // One string per row with its six cells joined by '|': stock, system, criterion value, wins,
    // losses and best parameters. A stock that has not been tested reads "股票3|||||".
    std::vector<std::string> StockRows() { return Rows(*m_pDlg, IDC_SYSTEST_STOCKS, 6); }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const CModalRecorder::Box& box : m_recorder.m_boxes)
            texts.push_back(std::string(box.m_strText));
        return texts;
    }
};

std::string Fmt(const char* pszFormat, double d)
{
    char sz[64];
    snprintf(sz, sizeof(sz), pszFormat, d);
    return sz;
}

// ---- Search and statistics -----------------------------------------------------

TEST(SysTestCombinations, CountAsTheRangesSay)
{
    // The count is the product over the parameters of (upper - lower) / step + 1, and a step of 0
    // counts as 1. So 5..30, 2..6 and 2..6 give 26 * 5 * 5 = 650, and 1..10 by 3 gives 4 (1, 4, 7,
    // 10). No ranges at all give one combination, while a lower bound above its upper bound makes
    // the whole product 0.
    struct Case
    {
        std::vector<std::array<int, 3>> ranges;
        long long nExpected;
    } cases[] = {
        {{{5, 30, 1}, {2, 6, 1}, {2, 6, 1}}, 650},
        {{{5, 30, 0}, {2, 6, 0}, {2, 6, 1}}, 650},
        {{{1, 10, 3}}, 4},
        {{{7, 7, 1}, {3, 3, 0}}, 1},
        {{}, 1},
        {{{5, 4, 1}, {2, 6, 1}}, 0},
    };
    for (const Case& c : cases)
    {
        CBaseIndexSet record = MakeFormula("S", 2, "BUY: C>O");
        for (size_t i = 0; i < c.ranges.size(); i++)
        {
            record.m_nLower[i] = INT16(c.ranges[i][0]);
            record.m_nUpper[i] = INT16(c.ranges[i][1]);
            record.m_nStep[i] = INT16(c.ranges[i][2]);
        }
        EXPECT_EQ(c.nExpected, CSysTestDlg::CountCombinations(record));
    }
}

class SysTestDlgTest : public SysTestFixture
{
};

TEST_F(SysTestDlgTest, SoruOverTheReferenceSeriesMakesThreeTradesAndEveryCriterion)
{
    const std::vector<CPeriodRecord> bars = ReferenceSeries();
    m_path.m_series[3] = bars;
    OpenDialog();
    // The shipped store's buy/sell-point formulas, Soru among them.
    int nSoru = -1;
    // The entries of m_arSystems stand in the order of the combo box, so the index found by name
    // can be used as its selection.
    for (size_t i = 0; i < m_pDlg->m_arSystems.size(); i++)
        if (strcmp(m_pDlg->m_arSystems[i]->m_szName, "Soru") == 0)
            nSoru = int(i);
    ASSERT_GE(nSoru, 0);
    ::SendMessageW(::GetDlgItem(m_pDlg->m_hWnd, IDC_SYSTEST_SYSTEMS), CB_SETCURSEL, WPARAM(nSoru), 0);
    AddStock(3);
    ASSERT_EQ(std::vector<std::string>{"股票3|||||"}, StockRows());
    SetDates(bars[0].m_time, bars[79].m_time);

    // By hand: buys at 23, 47, 70, sells at 30, 56, 76.
    const double dB = (bars[23].m_nClose + bars[47].m_nClose + bars[70].m_nClose) / 100.0;
    // The closes are integers at price scale 100, so the sums are divided by 100 to get prices.
    // The three buys and three sells pair off in order: 23 with 30, 47 with 56, 70 with 76.
    const double dS = (bars[30].m_nClose + bars[56].m_nClose + bars[76].m_nClose) / 100.0;
    int nWins = 0;
    double dMaxProfit = 0, dMaxLoss = 0;
    const int pairs[3][2] = {{23, 30}, {47, 56}, {70, 76}};
    for (const auto& pair : pairs)
    {
        // A trade without gain is not a win, so it counts among the 3 - nWins losses. The largest
        // loss is kept as a positive amount.
        const double dDiff = (bars[size_t(pair[1])].m_nClose - bars[size_t(pair[0])].m_nClose) / 100.0;
        if (dDiff > 0)
        {
            nWins++;
            dMaxProfit = std::max(dMaxProfit, dDiff);
        }
        else
            dMaxLoss = std::max(dMaxLoss, -dDiff);
    }
    // In the order of the criteria: total return in percent of the money paid, the same per trade,
    // largest profit, largest loss, average profit, trades, wins, losses and win ratio. The return
    // is taken on the sums, (dS - dB) / dB, and is not a mean of the single trades' percentages.
    const double expected[9] = {(dS - dB) / dB * 100, (dS - dB) / dB * 100 / 3, dMaxProfit, dMaxLoss, (dS - dB) / 3,
                                3, double(nWins), double(3 - nWins), nWins / 3.0 * 100};
    for (int nCriterion = 0; nCriterion < 9; nCriterion++)
    {
        SCOPED_TRACE(nCriterion);
        SelectCriterion(nCriterion);
        RunTest();
        // The first two criteria are written with a percent sign and the other seven in the yuan
        // format, so under criterion 5 the three trades read 3.00元.
        const std::string strValue = Fmt(nCriterion <= 1 ? "%.2f%%" : "%.2f元", expected[nCriterion]);
        char szRow[200];
        snprintf(szRow, sizeof(szRow), "股票3|Soru|%s|%d|%d|0,0,0,0", strValue.c_str(), nWins, 3 - nWins);
        EXPECT_EQ(std::vector<std::string>{szRow}, StockRows());
    }
    // One combination, one 56-byte record.
    const std::vector<BYTE> record = ReadBytes(ProgramFile("MiddleResult%d.dat", 0));
    // Nine runs have written this file by now. One record's length shows that each run replaces
    // the file instead of adding to it.
    ASSERT_EQ(56u, record.size());
    CTestResultItem item;
    item.Read(record.data());
    EXPECT_EQ(0, item.m_nIndex);
    EXPECT_EQ(3, item.m_nTrades);
    EXPECT_EQ(nWins, item.m_nWins);
    EXPECT_EQ(3 - nWins, item.m_nLosses);
    EXPECT_NEAR((dS - dB) / dB * 100, item.m_fTotalReturn, 1e-3);
    EXPECT_NEAR((dS - dB) / 3, item.m_fAvg, 1e-4);
    EXPECT_NEAR(dMaxProfit, item.m_fMaxProfit, 1e-4);
    EXPECT_NEAR(dMaxLoss, item.m_fMaxLoss, 1e-4);
    EXPECT_NEAR(nWins / 3.0 * 100, item.m_fWinRatio, 1e-3);
    // Four INT32 parameters make 16 bytes; Soru is tested here with no parameters, so all four are
    // 0.
    EXPECT_EQ(std::vector<BYTE>(16, 0), ReadBytes(ProgramFile("MiddleMaxPara%d.dat", 0)));
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

// Puts buy and sell points straight into the dialog's lists and lets ComputeStatistics pair them,
// with no formula or history involved. The pairing rule shown: a sell closes the open buys of
// earlier days, and the last of those buys stays open for the next sell.
TEST_F(SysTestDlgTest, PairingOfInjectedPoints)
{
    OpenDialog();
    struct Point
    {
        int nDay;
        float fPrice;
    };
    // The sums behind two cases: "two buys" pays 10 + 8 = 18 and receives 12 twice, 24, which is
    // 33.33 percent. "last buy again" uses the buy at 10 for both sells, so it pays 20 and
    // receives 9 + 11 = 20: two trades, one win, 0 percent.
    struct Case
    {
        const char* pszName;
        std::vector<Point> buys;
        std::vector<Point> sells;
        int nTrades;
        int nWins;
        float fValue; // criterion 0
    } cases[] = {
        // Buy and sell on one day do not pair.
        {"same day", {{5, 10}}, {{5, 12}}, 0, 0, 0},
        // Two buys before one sell: two trades, the first buy removed.
        {"two buys", {{1, 10}, {2, 8}}, {{3, 12}}, 2, 2, (24.0f - 18.0f) / 18.0f * 100},
        // The remaining buy pairs again with a later sell.
        {"last buy again", {{1, 10}}, {{2, 9}, {4, 11}}, 2, 1, (20.0f - 20.0f) / 20.0f * 100},
        // A buy after the last sell stays unpaired.
        {"late buy", {{1, 10}, {6, 10}}, {{3, 15}}, 1, 1, 50.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // The points are allocated singly because the dialog's lists hold plain pointers.
        // ComputeStatistics empties the lists, so the test does not delete the points.
        for (const Point& p : c.buys)
            m_pDlg->m_arBuyPoints.Add(new SysTestPoint{{0, 0, 0, 0}, p.fPrice, CTime::FromTime32(SERIES_START + DAY * p.nDay)});
        for (const Point& p : c.sells)
            m_pDlg->m_arSellPoints.Add(new SysTestPoint{{0, 0, 0, 0}, p.fPrice, CTime::FromTime32(SERIES_START + DAY * p.nDay)});
        // Look at the trades before the lists are freed: count them through the result.
        CPtrArray results;
        m_pDlg->m_byCriterion = 0;
        // Appends one new CTestResultItem to results, which the caller then owns. The value of the
        // chosen criterion is not in that item but in m_rLastResult, together with the goods id
        // given here.
        m_pDlg->ComputeStatistics(7, results);
        ASSERT_EQ(1, results.GetSize());
        CTestResultItem* pItem = static_cast<CTestResultItem*>(results[0]);
        EXPECT_EQ(c.nTrades, pItem->m_nTrades);
        EXPECT_EQ(c.nWins, pItem->m_nWins);
        EXPECT_EQ(c.nTrades - c.nWins, pItem->m_nLosses);
        EXPECT_NEAR(c.fValue, m_pDlg->m_rLastResult.m_fValue, 1e-4);
        EXPECT_EQ(7, m_pDlg->m_rLastResult.m_wGoodsId);
        EXPECT_EQ(0, m_pDlg->m_arBuyPoints.GetSize());
        EXPECT_EQ(0, m_pDlg->m_arTrades.GetSize());
        delete pItem;
    }
}

TEST_F(SysTestDlgTest, CollectedSignalsForcedCloseAndBothBitsOnOneDay)
{
    OpenDialog();
    std::vector<CPeriodRecord> bars = LongSeries(10, SERIES_START);
    // The range starts at bar 1, so the buy signal in record 0 lies outside it and must not be
    // collected.
    m_pDlg->m_timeStart = CTime::FromTime32(bars[1].m_time);
    m_pDlg->m_timeEnd = CTime::FromTime32(bars[9].m_time);
    const INT32 params[4] = {1, 2, 3, 4};
    // Record 0 is before the start; record 3 has both bits; no sell after the
    // buy of record 6: the last evaluated record closes it.
    BYTE signals[10] = {1, 0, 0, 3, 0, 0, 1, 0, 0, 0};
    m_pDlg->CollectSignals(0, 10, params, bars.data(), signals, TRUE);
    ASSERT_EQ(2, m_pDlg->m_arBuyPoints.GetSize());
    // The forced close applies only while no sell has been collected. Record 3 has supplied one,
    // so the list stays at one sell although the buy of record 6 is open, and the last signal byte
    // is left as it was.
    ASSERT_EQ(1, m_pDlg->m_arSellPoints.GetSize());
    EXPECT_EQ(bars[3].m_time, static_cast<SysTestPoint*>(m_pDlg->m_arBuyPoints[0])->m_time.GetTime32());
    EXPECT_EQ(bars[3].m_time, static_cast<SysTestPoint*>(m_pDlg->m_arSellPoints[0])->m_time.GetTime32());
    EXPECT_EQ(0, memcmp(params, static_cast<SysTestPoint*>(m_pDlg->m_arBuyPoints[0])->m_nParams, sizeof(params)));
    EXPECT_FLOAT_EQ(bars[3].m_nClose / 1.0f, static_cast<SysTestPoint*>(m_pDlg->m_arBuyPoints[0])->m_fPrice);
    // A sell exists, so no forced close.
    EXPECT_EQ(0, signals[9] & 2);
    // Empties the point lists but does not start a new collection. The next call to CollectSignals
    // with an unpaired buy therefore adds no sell, until RunHistoryChunks begins a new
    // combination.
    m_pDlg->FreeResults();

    // Without any sell the last evaluated day closes the open buy.
    BYTE only[10] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    m_pDlg->CollectSignals(0, 10, params, bars.data(), only, TRUE);
    EXPECT_EQ(0, m_pDlg->m_arSellPoints.GetSize()) << "collected once only";
    m_pDlg->FreeResults();
    BYTE again[10] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    // A new combination starts collecting afresh.
    CTime timeStart = m_pDlg->m_timeStart;
    m_pDlg->m_timeStart = timeStart;
    // Called for its side effect: it resets the collecting state before it looks for records.
    // Goods 0xFFFF has no series, so no points are added and the missing formula is not needed.
    // The same signals that gave no sell above now give one.
    m_pDlg->RunHistoryChunks(0xFFFF, nullptr, FormulaGoodsContext{}, 1.0f, nullptr); // no history: nothing
    m_pDlg->CollectSignals(0, 10, params, bars.data(), again, TRUE);
    ASSERT_EQ(1, m_pDlg->m_arSellPoints.GetSize());
    // The forced close takes the date of the last evaluated record, bar 9, not that of the buy on
    // bar 5.
    EXPECT_EQ(bars[9].m_time, static_cast<SysTestPoint*>(m_pDlg->m_arSellPoints[0])->m_time.GetTime32());
    m_pDlg->FreeResults();
}

// Each closing kind of point closes the open buy: sell (2), stop-loss (4),
// profit (8) and profit stop-loss (0x10).
TEST_F(SysTestDlgTest, EveryClosingPointKindIsASell)
{
    OpenDialog();
    std::vector<CPeriodRecord> bars = LongSeries(10, SERIES_START);
    m_pDlg->m_timeStart = CTime::FromTime32(bars[0].m_time);
    m_pDlg->m_timeEnd = CTime::FromTime32(bars[9].m_time);
    const INT32 params[4] = {1, 2, 3, 4};
    for (BYTE bySell : {0x02, 0x04, 0x08, 0x10})
    {
        SCOPED_TRACE(int(bySell));
        m_pDlg->RunHistoryChunks(0xFFFF, nullptr, FormulaGoodsContext{}, 1.0f, nullptr); // collecting afresh
        BYTE signals[10] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
        // The buy stands in record 2 and the closing point in record 4. The sell must carry the
        // date of bar 4; a kind that was not recognised would show up as a forced close on bar 9
        // instead.
        signals[4] = bySell;
        m_pDlg->CollectSignals(0, 10, params, bars.data(), signals, TRUE);
        ASSERT_EQ(1, m_pDlg->m_arBuyPoints.GetSize());
        ASSERT_EQ(1, m_pDlg->m_arSellPoints.GetSize());
        EXPECT_EQ(bars[4].m_time, static_cast<SysTestPoint*>(m_pDlg->m_arSellPoints[0])->m_time.GetTime32());
        EXPECT_EQ(0, signals[9] & 2) << "closed already: no forced close";
        m_pDlg->FreeResults();
    }
}

// ---- Chunks ----------------------------------------------------------------------

TEST_F(SysTestDlgTest, ChunkedPointsEqualOneFullCalculation)
{
    // Rounded down to a whole day, to 1299974400, so the bars lie on day borders of Unix time.
    // 2600 bars from there still end below the INT32 limit.
    const INT32 timeStart = 1300000000 - 1300000000 % DAY;
    const std::vector<CPeriodRecord> bars = LongSeries(2600, timeStart);
    // The series is longer than one request may return, which forces RunHistoryChunks to join
    // several chunks. The rest of the test compares the joined points with one calculation over
    // the same days.
    m_path.m_series[4] = bars;
    OpenDialog();
    const CBaseIndexSet* pSoru = m_pStore->FindFormula("Soru", FORMULA_KIND_TRADE);
    ASSERT_NE(nullptr, pSoru);
    // Ninety bars lie before the ten lead-in days, so a request that reached back too far would
    // find data and could give other signals.
    m_pDlg->m_timeStart = CTime::FromTime32(bars[100].m_time);
    m_pDlg->m_timeEnd = CTime::FromTime32(bars[2599].m_time);
    memset(m_pDlg->m_nParams, 0, sizeof(m_pDlg->m_nParams));
    std::vector<float> state(SYSTEST_STATE_FLOATS, 0.0f);
    // Called directly on the test's thread, without the worker, so the points stay in the lists
    // and can be read before statistics empty them. The state buffer belongs to the caller and
    // starts at zero.
    m_pDlg->RunHistoryChunks(4, pSoru, CSelfFormulaMgr::ReadGoodsContext(4), 100.0f, state.data());
    ASSERT_GE(m_path.m_requests.size(), 2u) << "more than one chunk";

    // One calculation over the whole history the test asks for: from ten
    // days before the start to the end.
    std::vector<BYTE> full(bars.size() - 90, 0);
    WORD wReach = 0;
    // The calculation starts at bar 90, so full[i] belongs to bars[i + 90]. The buffer has 2600 -
    // 90 = 2510 entries.
    ASSERT_NE(0, m_pStore->GetIndexValue("Soru", &bars[90], full.data(), int(full.size()), 1440, 100.0f, wReach,
                                         FORMULA_KIND_TRADE, nullptr, 1, nullptr));
    std::vector<INT32> expectedBuys, expectedSells;
    // Entry 10 is bar 100, the first day of the range. The ten before it only lead the formula in
    // and their signals do not count.
    for (size_t i = 10; i < full.size(); i++)
    {
        if (full[i] & 1)
            expectedBuys.push_back(bars[i + 90].m_time);
        // A sell counts only once there has been a buy, as in the dialog's collecting. The buy bit
        // is looked at first, so both bits on one bar give a buy and a sell.
        if (!expectedBuys.empty() && (full[i] & 14) != 0)
            expectedSells.push_back(bars[i + 90].m_time);
    }
    // Guards against a comparison of two nearly empty lists, which would pass without showing
    // anything about the chunk borders.
    ASSERT_GT(expectedBuys.size(), 40u);
    std::vector<INT32> buys, sells;
    for (INT_PTR i = 0; i < m_pDlg->m_arBuyPoints.GetSize(); i++)
        buys.push_back(static_cast<SysTestPoint*>(m_pDlg->m_arBuyPoints[i])->m_time.GetTime32());
    for (INT_PTR i = 0; i < m_pDlg->m_arSellPoints.GetSize(); i++)
        sells.push_back(static_cast<SysTestPoint*>(m_pDlg->m_arSellPoints[i])->m_time.GetTime32());
    EXPECT_EQ(expectedBuys, buys);
    EXPECT_EQ(expectedSells, sells);
    // A day evaluated in two neighbouring chunks would appear twice. The set drops duplicates, so
    // equal sizes mean that no buy was collected again at a border.
    EXPECT_EQ(buys.size(), std::set<INT32>(buys.begin(), buys.end()).size());
    m_pDlg->FreeResults();
}

// The worker asks for each history chunk of the goods once and serves every
// further combination from what it got: each combination's record is the one
// it gets with the cache asked afresh for every chunk.
TEST_F(SysTestDlgTest, TheSearchReadsEachChunkOnceWithTheResultsOfFreshRequests)
{
    const INT32 timeStart = 1300000000 - 1300000000 % DAY;
    const std::vector<CPeriodRecord> bars = LongSeries(2600, timeStart);
    m_path.m_series[4] = bars;
    // The long average's reach moves the start of the second chunk.
    SetSystems({System("GRID", "BUY: CROSS(MA(C,P1),MA(C,P2)); SELL: CROSS(MA(C,P2),MA(C,P1))",
                       {{3, 7, 2}, {20, 60, 20}})});
    // P1 takes 3, 5, 7 and P2 takes 20, 40, 60, which makes nine combinations. Without the pause
    // they are calculated one straight after the other.
    CSysTestDlg::SetCombinationPause(0);
    OpenDialog();
    AddStock(4);
    SetDates(bars[100].m_time, bars[2599].m_time);
    // Drops whatever adding the stock may have asked for, so that the count below is the worker's
    // alone.
    m_path.m_requests.clear();
    RunTest();
    const size_t nWorkerRequests = m_path.m_requests.size();
    const std::vector<BYTE> file = ReadBytes(ProgramFile("MiddleResult%d.dat", 0));
    ASSERT_EQ(9u * SYSTEST_RESULT_RECORD_SIZE, file.size());

    // The same grid, every chunk asked of the cache.
    m_path.m_requests.clear();
    const CBaseIndexSet* pSystem = m_pStore->FindFormula("GRID", FORMULA_KIND_TRADE);
    ASSERT_NE(nullptr, pSystem);
    std::vector<float> state(SYSTEST_STATE_FLOATS, 0.0f);
    CPtrArray results;
    // P1 is the outer loop and P2 the inner one because the search varies the last parameter
    // fastest. The file is compared byte for byte, so another order would fail even with equal
    // results.
    for (int p1 = 3; p1 <= 7; p1 += 2)
        for (int p2 = 20; p2 <= 60; p2 += 20)
        {
            const INT32 params[4] = {p1, p2, 0, 0};
            // RunHistoryChunks takes the parameters from the dialog's m_nParams, not from an
            // argument, so they are set before each call.
            memcpy(m_pDlg->m_nParams, params, sizeof(params));
            m_pDlg->RunHistoryChunks(4, pSystem, CSelfFormulaMgr::ReadGoodsContext(4), 100.0f, state.data());
            m_pDlg->ComputeStatistics(4, results);
        }
    // Different start dates stand for different chunks. Fresh requests repeat the same starts for
    // several combinations; the worker may ask at most once per start, which makes fewer requests
    // than the nine separate passes.
    std::set<INT32> starts;
    for (const auto& request : m_path.m_requests)
        starts.insert(request.first);
    ASSERT_GE(starts.size(), 3u) << "chunks starting at several places";
    EXPECT_LE(nWorkerRequests, starts.size());
    EXPECT_LT(nWorkerRequests, m_path.m_requests.size());

    ASSERT_EQ(9, results.GetSize());
    std::vector<BYTE> expected(size_t(results.GetSize()) * SYSTEST_RESULT_RECORD_SIZE);
    for (INT_PTR i = 0; i < results.GetSize(); i++)
    {
        CTestResultItem* pItem = static_cast<CTestResultItem*>(results[i]);
        // Makes sure that each combination really trades, so that the equality below compares
        // results and not zeros.
        EXPECT_GT(pItem->m_nTrades, 10) << i;
        pItem->Write(&expected[size_t(i) * SYSTEST_RESULT_RECORD_SIZE]);
        delete pItem;
    }
    EXPECT_EQ(expected, file);
}

TEST_F(SysTestDlgTest, TheLastDayOfTheRangeIsEvaluated)
{
    std::vector<CPeriodRecord> bars = ReferenceSeries();
    m_path.m_series[2] = bars;
    OpenDialog();
    const CBaseIndexSet* pSoru = m_pStore->FindFormula("Soru", FORMULA_KIND_TRADE);
    ASSERT_NE(nullptr, pSoru);
    // Soru buys on bar 70: the range ends there.
    m_pDlg->m_timeStart = CTime::FromTime32(bars[0].m_time);
    m_pDlg->m_timeEnd = CTime::FromTime32(bars[70].m_time);
    std::vector<float> state(SYSTEST_STATE_FLOATS, 0.0f);
    m_pDlg->RunHistoryChunks(2, pSoru, CSelfFormulaMgr::ReadGoodsContext(2), 100.0f, state.data());
    // Three buys, on bars 23, 47 and 70. An end date treated as exclusive would leave out the
    // third, and the list would hold two.
    ASSERT_EQ(3, m_pDlg->m_arBuyPoints.GetSize());
    EXPECT_EQ(bars[70].m_time, static_cast<SysTestPoint*>(m_pDlg->m_arBuyPoints[2])->m_time.GetTime32());
    m_pDlg->FreeResults();
}

// ---- Files -----------------------------------------------------------------------

TEST(SysTestFiles, GoldenBytesOfOneResultRecord)
{
    // Fixes the layout on disk: a zero word, the index, four floats, the three counts, the win
    // ratio and four parameters, each four bytes, 56 in all. Any change here makes files of the
    // old layout unreadable.
    CTestResultItem item;
    item.m_nIndex = 2;
    item.m_fTotalReturn = 1.5f;
    item.m_fAvg = -2.0f;
    item.m_fMaxProfit = 0.5f;
    item.m_fMaxLoss = 4.0f;
    item.m_nTrades = 3;
    item.m_nWins = 1;
    item.m_nLosses = 2;
    item.m_fWinRatio = 25.0f;
    const INT32 params[4] = {5, -1, 256, 0x01020304};
    memcpy(item.m_nParams, params, sizeof(params));
    BYTE record[56];
    // Filled with 0xEE so that a byte Write leaves out shows up in the comparison, the leading
    // zero word included.
    memset(record, 0xEE, sizeof(record));
    item.Write(record);
    // Values are little-endian: 1.5f is 0x3FC00000 and is stored as 0, 0, 0xC0, 0x3F; 0x01020304
    // is stored as 4, 3, 2, 1; -1 gives four bytes 0xFF.
    const BYTE golden[56] = {0, 0, 0, 0,       2, 0, 0, 0,       0, 0, 0xC0, 0x3F, 0, 0, 0, 0xC0,
                             0, 0, 0, 0x3F,    0, 0, 0x80, 0x40, 3, 0, 0, 0,       1, 0, 0, 0,
                             2, 0, 0, 0,       0, 0, 0xC8, 0x41, 5, 0, 0, 0,       0xFF, 0xFF, 0xFF, 0xFF,
                             0, 1, 0, 0,       4, 3, 2, 1};
    EXPECT_EQ(0, memcmp(golden, record, sizeof(golden)));
    CTestResultItem back;
    back.Read(record);
    EXPECT_EQ(2, back.m_nIndex);
    EXPECT_EQ(-2.0f, back.m_fAvg);
    EXPECT_EQ(0x01020304, back.m_nParams[3]);
}

TEST_F(SysTestDlgTest, BestParametersFileAndTiesKeepTheFirstCombination)
{
    m_path.m_series[5] = ReferenceSeries();
    // P1 changes nothing: every combination is equal, the first stays best.
    // P2 moves the short average: the best of 3..7 is written.
    SetSystems({System("TIE", "BUY: CROSS(MA(C,5),MA(C,20)) AND P1>0; SELL: CROSS(MA(C,20),MA(C,5))", {{1, 3, 1}}),
                System("BEST", "BUY: CROSS(MA(C,P2),MA(C,20)); SELL: CROSS(MA(C,20),MA(C,P2))", {{0, 0, 0}, {3, 7, 2}})});
    CSysTestDlg::SetCombinationPause(0);
    OpenDialog();
    AddStock(5);
    SetDates(SERIES_START, SERIES_START + 79 * DAY);
    RunTest();
    // The text behind the last '|' is the parameter cell. All three combinations are equally good,
    // so 1 can stay only if a later one must be strictly better to replace the best.
    EXPECT_EQ("1,0,0,0", Rows(*m_pDlg, IDC_SYSTEST_STOCKS, 6)[0].substr(Rows(*m_pDlg, IDC_SYSTEST_STOCKS, 6)[0].rfind('|') + 1));
    const std::vector<BYTE> tie = ReadBytes(ProgramFile("MiddleMaxPara%d.dat", 0));
    EXPECT_EQ((std::vector<BYTE>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), tie);
    EXPECT_EQ(3u * 56u, ReadBytes(ProgramFile("MiddleResult%d.dat", 0)).size());

    // The second system: its best P2 as the row shows it.
    ::SendMessageW(::GetDlgItem(m_pDlg->m_hWnd, IDC_SYSTEST_SYSTEMS), CB_SETCURSEL, 1, 0);
    // Runs on the same single row, so the files with number 0 are written again, now for the
    // second system. P1 has the range 0..0 and counts once; P2 takes 3, 5 and 7, hence three
    // records again.
    RunTest();
    const std::string strRow = StockRows()[0];
    const std::string strParams = strRow.substr(strRow.rfind('|') + 1);
    int p[4] = {};
    ASSERT_EQ(4, sscanf(strParams.c_str(), "%d,%d,%d,%d", &p[0], &p[1], &p[2], &p[3]));
    const std::vector<BYTE> best = ReadBytes(ProgramFile("MiddleMaxPara%d.dat", 0));
    ASSERT_EQ(16u, best.size());
    // Only the two low bytes of each INT32 are put together, which is enough for values from 0 to
    // 7.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(p[i], INT32(best[size_t(i) * 4] | best[size_t(i) * 4 + 1] << 8));
    EXPECT_EQ(3u * 56u, ReadBytes(ProgramFile("MiddleResult%d.dat", 0)).size());
}

// A span without bars is said to be one, not shown as a result of zeros; the
// dialog starts on the last year, which the history holds.
TEST_F(SysTestDlgTest, ASpanWithoutBarsSaysSoAndTheDefaultSpanIsTheLastYear)
{
    m_path.m_series[5] = ReferenceSeries();
    SetSystems({System("NODATA", "BUY: CROSS(MA(C,P1),MA(C,20)); SELL: CROSS(MA(C,20),MA(C,P1))", {{5, 6, 1}})});
    OpenDialog();
    CTime start, end;
    ASSERT_EQ(GDT_VALID, m_pDlg->m_ctlStartDate.GetTime(start));
    ASSERT_EQ(GDT_VALID, m_pDlg->m_ctlEndDate.GetTime(end));
    const CTime now = CTime::GetCurrentTime();
    EXPECT_LE(end, now);
    // The end is taken from the clock when the dialog opens and the test reads the clock later, so
    // it is only held to lie within the day before now.
    EXPECT_GT(end, now - CTimeSpan(1, 0, 0, 0));
    EXPECT_EQ(365, (end - start).GetDays());
    AddStock(5);
    // The range ends 100 days before the first bar, too early for any request to find a record.
    SetDates(SERIES_START - 200 * DAY, SERIES_START - 100 * DAY);
    RunTest();
    EXPECT_EQ(std::vector<std::string>{"股票5|NODATA|所选时间段内没有数据|||"}, StockRows());
}

TEST_F(SysTestDlgTest, EmptyRangeTestsNothingAndWritesAnEmptyFile)
{
    m_path.m_series[5] = ReferenceSeries();
    // The lower bound 6 lies above the upper bound 4, so there is no combination to test. Unlike
    // the span without bars, this gives a row of zeros, and the result file is created with no
    // record in it.
    SetSystems({System("EMPTY", "BUY: CROSS(MA(C,P1),MA(C,20)); SELL: CROSS(MA(C,20),MA(C,P1))", {{6, 4, 1}})});
    OpenDialog();
    AddStock(5);
    SetDates(SERIES_START, SERIES_START + 79 * DAY);
    RunTest();
    EXPECT_EQ(std::vector<std::string>{"股票5|EMPTY|0.00%|0|0|0,0,0,0"}, StockRows());
    bool bExists = false;
    EXPECT_TRUE(ReadBytes(ProgramFile("MiddleResult%d.dat", 0), &bExists).empty());
    EXPECT_TRUE(bExists);
}

// The files are numbered by row, so deleting a row must also move the files of the later rows. The
// test writes a pair for each of three rows, deletes the middle one and checks that the third pair
// has become number 1.
TEST_F(SysTestDlgTest, DeletingTheSecondOfThreeStocksMovesTheLastPairDown)
{
    OpenDialog();
    AddStock(1);
    AddStock(2);
    AddStock(3);
    ASSERT_EQ(3u, StockRows().size());
    // Result files of three rows: one record each, told apart by their number.
    for (int n = 0; n < 3; n++)
    {
        CTestResultItem item;
        item.m_nIndex = 0;
        item.m_nTrades = 1;
        // The first parameter marks the row that a file came from: 100, 101 or 102. After the
        // move, 102 in file 1 shows that it is the pair of the third stock.
        item.m_nParams[0] = 100 + n;
        BYTE record[56];
        item.Write(record);
        ASSERT_TRUE(testsupport::WriteWholeFile(AfxGbkToWide(ProgramFile("MiddleResult%d.dat", n).c_str()),
                                                std::vector<BYTE>(record, record + 56)));
        ASSERT_TRUE(testsupport::WriteWholeFile(AfxGbkToWide(ProgramFile("MiddleMaxPara%d.dat", n).c_str()),
                                                std::vector<BYTE>{BYTE(100 + n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
    SelectRow(*m_pDlg, IDC_SYSTEST_STOCKS, "股票2");
    // Leaves out the registrations made by AddStock, so that the one entry found below comes from
    // the delete.
    alarmtest::Registrations().clear();
    Click(*m_pDlg, IDC_SYSTEST_DELETE);
    EXPECT_EQ((std::vector<std::string>{"股票1|||||", "股票3|||||"}), StockRows());
    EXPECT_FALSE(FileThere(ProgramFile("MiddleResult%d.dat", 2)));
    EXPECT_FALSE(FileThere(ProgramFile("MiddleMaxPara%d.dat", 2)));
    EXPECT_EQ(102, ReadBytes(ProgramFile("MiddleMaxPara%d.dat", 1))[0]);
    // The stock's registration and history reference are given back.
    ASSERT_EQ(1u, alarmtest::Registrations().size());
    EXPECT_EQ(std::vector<WORD>{2}, alarmtest::Registrations()[0].release);
    EXPECT_EQ(nullptr, m_cache.FindData(2, 1440));
    EXPECT_NE(nullptr, m_cache.FindData(3, 1440));

    // Showing the last row reads the moved pair.
    std::vector<int> seen;
    m_work[IDD_SYSTEST_RESULT] = [&](CDialog& dlg)
    {
        CSysTestResultDlg& result = static_cast<CSysTestResultDlg&>(dlg);
        seen.push_back(result.m_nBestParams[0]);
        seen.push_back(int(result.m_List.GetItemCount()));
        seen.push_back(result.m_wGoodsId);
        dlg.EndDialog(IDOK);
    };
    SelectRow(*m_pDlg, IDC_SYSTEST_STOCKS, "股票3");
    Click(*m_pDlg, IDC_SYSTEST_VIEW);
    // 102 is read from the moved best-parameter file, 1 is the number of records in the moved
    // result file, and 3 is the id of the stock shown.
    EXPECT_EQ((std::vector<int>{102, 1, 3}), seen);
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    // The dialog's results were loaded for viewing only and must be released again once the result
    // dialog is closed.
    EXPECT_EQ(0, m_pDlg->m_arResults.GetSize());
}

TEST_F(SysTestDlgTest, AMissingResultFileIsToldOnceAndTheRowStillShown)
{
    OpenDialog();
    AddStock(1);
    AddStock(2);
    AddStock(3);
    CTestResultItem item;
    BYTE record[56];
    item.Write(record);
    // Only row 1 gets a result file, and no row gets a best-parameter file. That separates the two
    // cases: a result without its best parameters is still shown after the message, while a row
    // without results shows the message alone.
    ASSERT_TRUE(testsupport::WriteWholeFile(AfxGbkToWide(ProgramFile("MiddleResult%d.dat", 1).c_str()),
                                            std::vector<BYTE>(record, record + 56)));
    int nShown = 0;
    BOOL bHasBest = TRUE;
    m_work[IDD_SYSTEST_RESULT] = [&](CDialog& dlg)
    {
        nShown++;
        bHasBest = static_cast<CSysTestResultDlg&>(dlg).m_bHasBest;
        CSysTestResultDlg& result = static_cast<CSysTestResultDlg&>(dlg);
        EXPECT_NE(0u, result.m_List.GetItemState(0, LVIS_SELECTED));
        dlg.EndDialog(IDOK);
    };
    SelectRow(*m_pDlg, IDC_SYSTEST_STOCKS, "股票2");
    Click(*m_pDlg, IDC_SYSTEST_VIEW);
    EXPECT_EQ(std::vector<std::string>{"系统没有测试完成"}, BoxTexts());
    EXPECT_EQ(1, nShown);
    EXPECT_FALSE(bHasBest) << "no best-parameter file: row 0";
    m_recorder.m_boxes.clear();
    SelectRow(*m_pDlg, IDC_SYSTEST_STOCKS, "股票1");
    Click(*m_pDlg, IDC_SYSTEST_VIEW);
    EXPECT_EQ(std::vector<std::string>{"系统没有测试完成"}, BoxTexts());
    EXPECT_EQ(1, nShown) << "its own file is missing";
}

TEST_F(SysTestDlgTest, DamagedResultFileReadsWholeRecordsAndClampsPositions)
{
    OpenDialog();
    AddStock(1);
    std::vector<BYTE> data;
    for (int n : {7, 0})
    {
        CTestResultItem item;
        // The record written first has index 1000, far past the number of records, and the second
        // has index 0. The list still shows index 0 first and keeps the text 1000 as it was
        // stored.
        item.m_nIndex = n == 7 ? 1000 : 0;
        item.m_nParams[0] = n;
        BYTE record[56];
        item.Write(record);
        data.insert(data.end(), record, record + 56);
    }
    // The file has 2 * 56 + 30 = 142 bytes. The 30 bytes left over do not make a record and must
    // not appear as a third row.
    data.insert(data.end(), 30, 0xAB); // a torn tail
    ASSERT_TRUE(testsupport::WriteWholeFile(AfxGbkToWide(ProgramFile("MiddleResult%d.dat", 0).c_str()), data));
    std::vector<std::string> rows;
    m_work[IDD_SYSTEST_RESULT] = [&](CDialog& dlg)
    {
        rows = Rows(dlg, IDC_SYSTEST_RESULT_LIST, 1);
        dlg.EndDialog(IDOK);
    };
    Click(*m_pDlg, IDC_SYSTEST_VIEW);
    EXPECT_EQ((std::vector<std::string>{"0(0,0,0,0)", "1000(7,0,0,0)"}), rows);
}

TEST_F(SysTestDlgTest, CloseDeletesEveryIntermediateFileAndIsRefusedWhileRunning)
{
    m_path.m_series[1] = LongSeries(200, SERIES_START);
    // P1 runs from 2 to 30000, which makes 29999 combinations, so the search is still going when
    // the following clicks arrive.
    SetSystems({System("SLOW", "BUY: CROSS(MA(C,P1),MA(C,20)); SELL: CROSS(MA(C,20),MA(C,P1))", {{2, 30000, 1}})});
    OpenDialog();
    AddStock(1);
    // Only one stock is listed, yet number 12 must go as well: the clean-up goes by file name and
    // not by the rows present. Other.dat does not fit the names and has to stay.
    for (const char* psz : {"MiddleResult%d.dat", "MiddleMaxPara%d.dat"})
        for (int n : {0, 12})
            ASSERT_TRUE(testsupport::WriteWholeFile(AfxGbkToWide(ProgramFile(psz, n).c_str()), std::vector<BYTE>{1}));
    ASSERT_TRUE(testsupport::WriteWholeFile(AfxGbkToWide(m_userDir.PathOf("Other.dat").c_str()), std::vector<BYTE>{1}));
    SetDates(SERIES_START, SERIES_START + 199 * DAY);
    Click(*m_pDlg, IDC_SYSTEST_START);
    ASSERT_TRUE(m_pDlg->m_bRunning);
    Click(*m_pDlg, IDOK);
    EXPECT_EQ(std::vector<std::string>{"请先终止测试,然后退出!"}, BoxTexts());
    EXPECT_TRUE(FileThere(ProgramFile("MiddleResult%d.dat", 12)));
    ::SendMessageW(m_pDlg->m_hWnd, WM_CLOSE, 0, 0);
    // OK and the close box are both refused, each with its own message.
    EXPECT_EQ(2u, BoxTexts().size());
    // Stop, wait for the worker, close.
    Click(*m_pDlg, IDC_SYSTEST_START);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !m_pDlg->m_bRunning; }));
    alarmtest::Registrations().clear();
    Click(*m_pDlg, IDOK);
    for (const char* psz : {"MiddleResult%d.dat", "MiddleMaxPara%d.dat"})
        for (int n : {0, 12})
            EXPECT_FALSE(FileThere(ProgramFile(psz, n))) << psz << n;
    EXPECT_TRUE(FileThere(m_userDir.PathOf("Other.dat")));
    // Closing gives up the stock's registration and its cache entry. The dialog object still
    // exists here, because the fixture deletes it, so its emptied stock list can be checked.
    ASSERT_EQ(1u, alarmtest::Registrations().size());
    EXPECT_EQ(std::vector<WORD>{1}, alarmtest::Registrations()[0].release);
    EXPECT_EQ(nullptr, m_cache.FindData(1, 1440));
    EXPECT_EQ(0, m_pDlg->m_arStocks.GetSize());
}

// ---- Worker ----------------------------------------------------------------------

TEST_F(SysTestDlgTest, StartRefusedWithoutStocksAndWithWrongDates)
{
    OpenDialog();
    Click(*m_pDlg, IDC_SYSTEST_START);
    EXPECT_EQ(std::vector<std::string>{"请加入股票！"}, BoxTexts());
    EXPECT_FALSE(m_pDlg->m_bRunning);
    AddStock(1);
    struct Case
    {
        // Three refusals: the end before the start, the end equal to the start, and an end on day
        // 400 while the clock stands at day 200.
        INT32 timeStart;
        INT32 timeEnd;
    } cases[] = {{SERIES_START + DAY, SERIES_START}, {SERIES_START, SERIES_START}, {SERIES_START, SERIES_START + 400 * DAY}};
    // Now is 200 days after the series start.
    CFixedClockSource clock;
    clock.SetUnixTime(SERIES_START + 200LL * DAY);
    // The clock is a local object behind a global pointer, so the pointer must be cleared before
    // the test returns. The loop uses EXPECT only; an ASSERT in it could leave early and keep a
    // pointer to a destroyed clock.
    AfxSetClockSource(&clock);
    for (const Case& c : cases)
    {
        m_recorder.m_boxes.clear();
        SetDates(c.timeStart, c.timeEnd);
        Click(*m_pDlg, IDC_SYSTEST_ALL_SYSTEMS);
        EXPECT_EQ(std::vector<std::string>{"时间输入错误！"}, BoxTexts());
        EXPECT_FALSE(m_pDlg->m_bRunning);
        // The caption changes only for a test that has started, so the unchanged text shows that
        // the refusal came first.
        EXPECT_EQ("测试所有系统", Text(*m_pDlg, IDC_SYSTEST_ALL_SYSTEMS));
    }
    AfxSetClockSource(nullptr);
}

TEST_F(SysTestDlgTest, StopDuringASearchRestoresTheDialogAndWritesNothing)
{
    m_path.m_series[1] = LongSeries(200, SERIES_START);
    SetSystems({System("SLOW", "BUY: CROSS(MA(C,P1),MA(C,20)); SELL: CROSS(MA(C,20),MA(C,P1))", {{2, 30000, 1}})});
    OpenDialog();
    AddStock(1);
    SetDates(SERIES_START, SERIES_START + 199 * DAY);
    Click(*m_pDlg, IDC_SYSTEST_START);
    EXPECT_EQ("结束测试", Text(*m_pDlg, IDC_SYSTEST_START));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(m_pDlg->m_hWnd, IDC_SYSTEST_ALL_SYSTEMS)));
    // P1 starts at 2, so a displayed 4 means the third combination: the search is under way and
    // has results that the stop must discard.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Text(*m_pDlg, IDC_SYSTEST_PARAM_VALUE1) == "4"; }));
    EXPECT_EQ("股票1", Text(*m_pDlg, IDC_SYSTEST_GOODS_NAME));
    EXPECT_EQ("P1", Text(*m_pDlg, IDC_SYSTEST_PARAM_NAME1));
    Click(*m_pDlg, IDC_SYSTEST_START);
    // The captions are back as soon as the click is handled, before the worker has ended. The
    // goods name and parameter fields are cleared only by the worker's end, so they are checked
    // after pumping.
    EXPECT_EQ("开始测试", Text(*m_pDlg, IDC_SYSTEST_START));
    EXPECT_EQ("测试所有系统", Text(*m_pDlg, IDC_SYSTEST_ALL_SYSTEMS));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(m_pDlg->m_hWnd, IDC_SYSTEST_ALL_SYSTEMS)));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !m_pDlg->m_bRunning; }));
    EXPECT_EQ("", Text(*m_pDlg, IDC_SYSTEST_GOODS_NAME));
    EXPECT_EQ("", Text(*m_pDlg, IDC_SYSTEST_PARAM_VALUE1));
    EXPECT_EQ(std::vector<std::string>{"股票1|||||"}, StockRows());
    EXPECT_FALSE(FileThere(ProgramFile("MiddleResult%d.dat", 0)));
    EXPECT_FALSE(FileThere(ProgramFile("MiddleMaxPara%d.dat", 0)));
    EXPECT_EQ(0, m_pDlg->m_arResults.GetSize());
}

TEST_F(SysTestDlgTest, CriterionChangeWhileRunningStopsTheWorker)
{
    m_path.m_series[1] = LongSeries(200, SERIES_START);
    SetSystems({System("SLOW", "BUY: CROSS(MA(C,P1),MA(C,20)); SELL: CROSS(MA(C,20),MA(C,P1))", {{2, 30000, 1}})});
    OpenDialog();
    AddStock(1);
    SetDates(SERIES_START, SERIES_START + 199 * DAY);
    Click(*m_pDlg, IDC_SYSTEST_START);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Text(*m_pDlg, IDC_SYSTEST_PARAM_VALUE1) == "3"; }));
    // Sends the change notification while the worker runs. Results under the old criterion are of
    // no use any more, so the search ends as if it had been stopped and writes no file.
    SelectCriterion(5);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !m_pDlg->m_bRunning; }));
    EXPECT_FALSE(FileThere(ProgramFile("MiddleResult%d.dat", 0)));
    EXPECT_EQ("开始测试", Text(*m_pDlg, IDC_SYSTEST_START));
}

TEST_F(SysTestDlgTest, AllSystemsRowsAndTheMarkOfEachStocksBest)
{
    m_path.m_series[1] = ReferenceSeries();
    m_path.m_series[2] = LongSeries(80, SERIES_START);
    // Criterion 5 (trades): A and C trade alike, B never; A comes first.
    SetSystems({System("A", "BUY: CROSS(MA(C,5),MA(C,20)); SELL: CROSS(MA(C,20),MA(C,5))"),
                System("B", "BUY: C<0; SELL: C<0"),
                System("C", "BUY: CROSS(MA(C,5),MA(C,20)); SELL: CROSS(MA(C,20),MA(C,5))")});
    OpenDialog();
    AddStock(1);
    AddStock(2);
    SetDates(SERIES_START, SERIES_START + 79 * DAY);
    SelectCriterion(5);
    RunTest(IDC_SYSTEST_ALL_SYSTEMS);
    const std::vector<std::string> rows = StockRows();
    // Two stocks times three systems. The rows go stock by stock, so row and file number are stock
    // * 3 + system.
    ASSERT_EQ(6u, rows.size());
    const char* systems[3] = {"A", "B", "C"};
    for (int s = 0; s < 2; s++)
    {
        for (int k = 0; k < 3; k++)
        {
            SCOPED_TRACE(s * 3 + k);
            const std::string& row = rows[size_t(s * 3 + k)];
            // A and C give the same number of trades, and the mark must stand on A alone: the
            // first of equals stays the best, as with equal combinations.
            const std::string strName = std::string("股票") + char('1' + s) + (k == 0 ? "(最大)" : "");
            // The first two cells are compared, stock and system, up to the second '|'.
            EXPECT_EQ(strName + "|" + systems[k], row.substr(0, row.find('|', row.find('|') + 1)));
        }
    }
    // Row 1 is system B, whose conditions need a negative close, so it has no trades, no wins and
    // no losses.
    EXPECT_NE(std::string::npos, rows[1].find("|0.00元|0|0|"));
    for (int n = 0; n < 6; n++)
        EXPECT_TRUE(FileThere(ProgramFile("MiddleResult%d.dat", n))) << n;
    // Showing row 4: stock 1, system 1.
    std::vector<int> seen;
    m_work[IDD_SYSTEST_RESULT] = [&](CDialog& dlg)
    {
        CSysTestResultDlg& result = static_cast<CSysTestResultDlg&>(dlg);
        seen.push_back(result.m_wGoodsId);
        seen.push_back(result.m_pSystem != nullptr ? result.m_pSystem->m_szName[0] : 0);
        dlg.EndDialog(IDOK);
    };
    // The stock names repeat across rows, so the row is chosen by number and not by text. Item -1
    // applies the cleared state to all rows first, so that row 4 is the only one selected.
    LVITEMW none = {};
    none.stateMask = LVIS_SELECTED;
    ::SendMessageW(::GetDlgItem(m_pDlg->m_hWnd, IDC_SYSTEST_STOCKS), LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&none));
    LVITEMW select = {};
    select.stateMask = LVIS_SELECTED;
    select.state = LVIS_SELECTED;
    ::SendMessageW(::GetDlgItem(m_pDlg->m_hWnd, IDC_SYSTEST_STOCKS), LVM_SETITEMSTATE, 4, LPARAM(&select));
    Click(*m_pDlg, IDC_SYSTEST_VIEW);
    // Row 4 divides into stock 4 / 3 = 1 and system 4 % 3 = 1, both counted from 0: goods 2 and
    // system B.
    EXPECT_EQ((std::vector<int>{2, 'B'}), seen);
    // A new start lists one row per stock again.
    SelectCriterion(0);
    EXPECT_EQ((std::vector<std::string>{"股票1|||||", "股票2|||||"}), StockRows());
}

TEST_F(SysTestDlgTest, AddingStocksThroughThePicker)
{
    OpenDialog();
    AddStock(4);
    AddStock(4);
    EXPECT_EQ(std::vector<std::string>{"股票4|||||"}, StockRows()) << "a duplicate is ignored";
    // The duplicate is refused before anything is registered, so the second add leaves the count
    // at one.
    EXPECT_EQ(1u, alarmtest::Registrations().size());
    EXPECT_NE(nullptr, CHistoryRequestWnd::Find(4, 1440));
    // Cancelled: nothing.
    Click(*m_pDlg, IDC_SYSTEST_ADD_STOCK);
    EXPECT_EQ(1u, StockRows().size());
    // A failed registration gives the history reference back.
    alarmtest::RegistrationResult() = 0;
    AddStock(6);
    EXPECT_EQ(1u, StockRows().size());
    // The cache entry is taken before the registration is tried, so a failure has to release it,
    // or goods 6 would stay in the cache without a row.
    EXPECT_EQ(nullptr, m_cache.FindData(6, 1440));
    alarmtest::RegistrationResult() = 1;
    // A full cache refuses the stock the same way.
    for (WORD w = 100; m_cache.GetList().GetCount() < GRAPHDATA_MAX_ENTRIES; w++)
        ASSERT_NE(nullptr, m_cache.AddData(w, 1440));
    alarmtest::Registrations().clear();
    AddStock(7);
    EXPECT_EQ(1u, StockRows().size());
    // With the cache full the add stops at the cache entry, and the registrar is not called at
    // all.
    EXPECT_TRUE(alarmtest::Registrations().empty());
}

TEST_F(SysTestDlgTest, AddingDeletingAndShowingAreRefusedWhileRunning)
{
    m_path.m_series[1] = LongSeries(200, SERIES_START);
    SetSystems({System("SLOW", "BUY: CROSS(MA(C,P1),MA(C,20)); SELL: CROSS(MA(C,20),MA(C,P1))", {{2, 30000, 1}})});
    OpenDialog();
    AddStock(1);
    SetDates(SERIES_START, SERIES_START + 199 * DAY);
    Click(*m_pDlg, IDC_SYSTEST_START);
    ASSERT_TRUE(m_pDlg->m_bRunning);
    // Counts the dialogs opened so far. Neither the picker nor the result dialog may raise it
    // while the worker runs.
    const size_t nOpened = m_opened.size();
    AddStock(2);
    EXPECT_EQ(nOpened, m_opened.size()) << "no picker while running";
    EXPECT_EQ(1, m_pDlg->m_arStocks.GetSize());
    SelectRow(*m_pDlg, IDC_SYSTEST_STOCKS, "股票1");
    Click(*m_pDlg, IDC_SYSTEST_DELETE);
    Click(*m_pDlg, IDC_SYSTEST_VIEW);
    EXPECT_EQ(1, m_pDlg->m_arStocks.GetSize());
    EXPECT_EQ(nOpened, m_opened.size());
    // These three commands are ignored silently, unlike closing, which tells the user to stop the
    // test first.
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

// Two threads through the store: the worker's goods context stays its own
// while the interface thread computes for another goods.
TEST_F(SysTestDlgTest, TheWorkersGoodsContextStaysItsOwn)
{
    // The volume unit decides the signals: goods 1 buys every day, goods 2
    // never; P1 only repeats the calculation.
    m_path.m_series[1] = LongSeries(200, SERIES_START);
    // P1 is above 0 throughout, so the 100 combinations give identical results. They keep the
    // worker busy while the interface thread calculates, and a single deviating record would
    // reveal a mixed-up goods context.
    SetSystems({System("CTX", "BUY: VOLUNIT<0.1 AND P1>0; SELL: VOLUNIT>0.1", {{1, 100, 1}})});
    // The two average volumes put the volume unit on either side of 0.1, below it for goods 1 and
    // above it for goods 2. The check below confirms this before the threads are involved.
    m_pPrices->Item(1, 2).m_PriceItem.m_nAvgMinuteVolume = 1000;
    m_pPrices->Item(2, 2).m_PriceItem.m_nAvgMinuteVolume = 10;
    // The store reads the volume unit through the model's live-price service.
    CLivePriceService* pOldService = GpLivePriceService;
    GpLivePriceService = m_pPrices.get();
    // Restores the service on each way out of the test, a failed ASSERT included, so the global
    // does not keep pointing at the fixture's prices.
    struct Restore
    {
        CLivePriceService* p;
        ~Restore() { GpLivePriceService = p; }
    } restore{pOldService};
    // By itself goods 2 never buys and goods 1 always does.
    {
        std::vector<BYTE> probe(200);
        const int params[4] = {1, 0, 0, 0};
        for (WORD w : {1, 2})
        {
            WORD wReach = 0;
            // Held over both calls, so that the calculation runs under the goods that was set just
            // before it.
            CSelfFormulaMgr::CStoreLock lock(*m_pStore);
            m_pStore->SetGoodsContext(w);
            ASSERT_NE(0, m_pStore->GetIndexValue("CTX", m_path.m_series[1].data(), probe.data(), 200, 1440, 100.0f,
                                                 wReach, FORMULA_KIND_TRADE, nullptr, 1, params));
            EXPECT_EQ(w == 1 ? 1 : 0, probe[100] & 1) << w;
        }
    }
    CSysTestDlg::SetCombinationPause(0);
    OpenDialog();
    AddStock(1);
    SetDates(SERIES_START + 30 * DAY, SERIES_START + 199 * DAY);
    Click(*m_pDlg, IDC_SYSTEST_START);
    // Meanwhile the interface thread computes goods 2 again and again.
    std::vector<BYTE> signals(200);
    int nOther = 0;
    while (m_pDlg->m_bRunning)
    {
        {
            CSelfFormulaMgr::CStoreLock lock(*m_pStore);
            m_pStore->SetGoodsContext(2);
            WORD wReach = 0;
            const int params[4] = {1, 0, 0, 0};
            m_pStore->GetIndexValue("CTX", m_path.m_series[1].data(), signals.data(), 200, 1440, 100.0f, wReach,
                                    FORMULA_KIND_TRADE, nullptr, 1, params);
            EXPECT_EQ(0, signals[100] & 1);
        }
        nOther++;
        // m_bRunning is watched on the thread that owns the dialog, so its messages must be
        // handled between the calculations. The lock has been released by the inner block, which
        // lets the worker go on.
        testsupport::PumpFor(0);
    }
    EXPECT_GT(nOther, 0);
    // Goods 1 buys on each of the 170 days; the last day's forced close pairs
    // with the 169 before it, in every combination.
    const std::vector<BYTE> data = ReadBytes(ProgramFile("MiddleResult%d.dat", 0));
    // The range covers days 30 to 199, 170 bars, and the file holds one 56-byte record for each of
    // the 100 combinations.
    ASSERT_EQ(100u * 56u, data.size());
    for (size_t n = 0; n < 100; n++)
    {
        CTestResultItem item;
        item.Read(&data[n * 56]);
        // Goods 1 gives no sell of its own. Had a calculation used goods 2's volume unit, buys
        // would be missing or sells would appear, and the count would no longer be 169.
        ASSERT_EQ(169, item.m_nTrades) << n;
    }
}

// ---- Result dialog ---------------------------------------------------------------

class SysTestResultDlgTest : public SysTestFixture
{
protected:
    CPtrArray m_results;

    // Appends an item that the result dialog deletes when it closes, so a test keeps the returned
    // pointer only as an address. The average is simply an eighth of the total, to give that
    // column a value of its own, and the win ratio stays 0 when there are no trades.
    CountedItem* Add(int nIndex, std::vector<INT32> params, int nTrades, float fTotal, int nWins)
    {
        CountedItem* p = new CountedItem;
        p->m_nIndex = nIndex;
        for (size_t i = 0; i < params.size(); i++)
            p->m_nParams[i] = params[i];
        p->m_nTrades = nTrades;
        p->m_nWins = nWins;
        p->m_nLosses = nTrades - nWins;
        p->m_fTotalReturn = fTotal;
        p->m_fAvg = fTotal / 8;
        p->m_fWinRatio = nTrades ? 100.0f * nWins / nTrades : 0;
        m_results.Add(p);
        return p;
    }
    // Runs the dialog with the work; the rows it showed.
    std::vector<std::string> Show(std::vector<INT32> best, bool bHasBest, std::function<void(CSysTestResultDlg&)> work)
    {
        // The rows are read before the test's own work runs, because that work closes the dialog
        // and with it the list. The dialog takes pointers to m_results and to the local formula;
        // both outlive DoModal.
        std::vector<std::string> rows;
        m_work[IDD_SYSTEST_RESULT] = [&](CDialog& dlg)
        {
            rows = Rows(dlg, IDC_SYSTEST_RESULT_LIST, 9);
            work(static_cast<CSysTestResultDlg&>(dlg));
        };
        CSysTestResultDlg dlg(NULL);
        dlg.m_pResults = &m_results;
        dlg.m_wGoodsId = 3;
        CBaseIndexSet system = MakeFormula("SYS", 2, "BUY: C>O");
        dlg.m_pSystem = &system;
        for (size_t i = 0; i < best.size(); i++)
            dlg.m_nBestParams[i] = best[i];
        dlg.m_bHasBest = bHasBest;
        dlg.DoModal();
        return rows;
    }
};

TEST_F(SysTestResultDlgTest, RowsCellsLabelsAndTheBestRow)
{
    CountedItem::s_deleted.clear();
    // The elements of a braced list are evaluated from left to right, so the items enter m_results
    // in the order 0, 1, 2.
    std::vector<const void*> items = {Add(0, {5, 2}, 2, 1.5f, 1), Add(1, {6, 2}, 0, 0, 0), Add(2, {5, 2}, 4, -3.25f, 4)};
    std::string strBest, strTitle;
    int nSelected = -1;
    const std::vector<std::string> rows = Show({5, 2}, true,
                                               [&](CSysTestResultDlg& dlg)
                                               {
                                                   strBest = Text(dlg, IDC_SYSTEST_RESULT_BEST);
                                                   strTitle = Text(dlg, IDC_SYSTEST_RESULT_TITLE);
                                                   nSelected = SelectedRow(dlg, IDC_SYSTEST_RESULT_LIST);
                                                   Click(dlg, IDOK);
                                               });
    // The average of row 0 is 1.5 / 8 = 0.1875, shown as 0.19. Record 1 has no trades, so its
    // cells stay blank instead of showing zeros.
    EXPECT_EQ((std::vector<std::string>{"0(5,2,0,0)|1.50|0.19|0.00|0.00|2|1|1|50.00", "1(6,2,0,0)||||||||",
                                        "2(5,2,0,0)|-3.25|-0.41|0.00|0.00|4|4|0|100.00"}),
              rows);
    EXPECT_EQ("5,2,0,0", strBest);
    EXPECT_EQ("股票3--SYS", strTitle);
    // Records 0 and 2 both have the best parameters 5, 2; the selection lands on the later of the
    // two.
    EXPECT_EQ(2, nSelected) << "the last equal record";
    EXPECT_EQ(0, m_results.GetSize());
    for (const void* p : items)
        EXPECT_EQ(1, CountedItem::s_deleted[p]);
}

TEST_F(SysTestResultDlgTest, NoEqualRecordSelectsRowZero)
{
    Add(0, {1}, 1, 1, 1);
    Add(1, {2}, 1, 2, 1);
    for (bool bHasBest : {true, false})
    {
        int nSelected = -1;
        // The first pass ends with the dialog deleting the items and emptying the array, so the
        // second pass needs new ones.
        if (m_results.GetSize() == 0)
        {
            Add(0, {0}, 1, 1, 1);
            Add(1, {2}, 1, 2, 1);
        }
        Show({9}, bHasBest,
             [&](CSysTestResultDlg& dlg)
             {
                 nSelected = SelectedRow(dlg, IDC_SYSTEST_RESULT_LIST);
                 dlg.OnOK();
             });
        EXPECT_EQ(0, nSelected);
    }
}

TEST_F(SysTestResultDlgTest, SortingBySequenceIntegerAndRealColumns)
{
    Add(0, {1}, 3, 2.0f, 1);
    Add(1, {2}, 1, 5.0f, 1);
    Add(2, {3}, 2, 2.0f, 2);
    std::vector<std::vector<std::string>> orders;
    Show({}, false,
         [&](CSysTestResultDlg& dlg)
         {
             // The second argument selects ascending order when TRUE. Column 0 sorts by the
             // sequence number, column 5 by the number of trades and column 1 by the total return.
             dlg.m_List.SortColumn(0, FALSE);
             orders.push_back(Rows(dlg, IDC_SYSTEST_RESULT_LIST, 1));
             dlg.m_List.SortColumn(5, TRUE);
             orders.push_back(Rows(dlg, IDC_SYSTEST_RESULT_LIST, 1));
             dlg.m_List.SortColumn(1, FALSE);
             orders.push_back(Rows(dlg, IDC_SYSTEST_RESULT_LIST, 1));
             // Equal real values compare 0.
             CTestResultItem* p0 = reinterpret_cast<CTestResultItem*>(dlg.m_List.GetItemData(1));
             CTestResultItem* p2 = reinterpret_cast<CTestResultItem*>(dlg.m_List.GetItemData(2));
             EXPECT_EQ(0, dlg.m_List.CompareItems(LPARAM(p0), LPARAM(p2)));
             ::SendMessageW(dlg.m_hWnd, WM_CLOSE, 0, 0);
         });
    ASSERT_EQ(3u, orders.size());
    EXPECT_EQ((std::vector<std::string>{"2(3,0,0,0)", "1(2,0,0,0)", "0(1,0,0,0)"}), orders[0]);
    EXPECT_EQ((std::vector<std::string>{"1(2,0,0,0)", "2(3,0,0,0)", "0(1,0,0,0)"}), orders[1]);
    // Only the first row is checked, because the order of the two equal records is not laid down.
    EXPECT_EQ("1(2,0,0,0)", orders[2][0]);
    EXPECT_EQ(0, m_results.GetSize());
}

TEST_F(SysTestResultDlgTest, EscCloseBoxAndOkEachEmptyTheArrayAndDeleteOnce)
{
    for (int nWay = 0; nWay < 3; nWay++)
    {
        SCOPED_TRACE(nWay);
        // An item of this round may get the address of one deleted in the round before, so the
        // counts start again from nothing.
        CountedItem::s_deleted.clear();
        std::vector<const void*> items = {Add(0, {1}, 1, 1, 1), Add(1, {2}, 0, 0, 0)};
        // The closing messages below are posted, not sent, so they take effect only when the
        // dialog's message loop fetches them. The setting is taken back at the end of each round.
        m_nLoopTemplate = IDD_SYSTEST_RESULT;
        Show({}, false,
             [&](CSysTestResultDlg& dlg)
             {
                 // The key goes to the list, where the focus would be, and not to the dialog, so
                 // the dialog's key handling has to turn Esc into a cancel. The other two ways are
                 // the close box and a click on OK.
                 if (nWay == 0)
                     ::PostMessageW(::GetDlgItem(dlg.m_hWnd, IDC_SYSTEST_RESULT_LIST), WM_KEYDOWN, VK_ESCAPE, 0);
                 else if (nWay == 1)
                     ::PostMessageW(dlg.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                 else
                     ::PostMessageW(::GetDlgItem(dlg.m_hWnd, IDOK), BM_CLICK, 0, 0);
             });
        EXPECT_EQ(0, m_results.GetSize());
        for (const void* p : items)
            EXPECT_EQ(1, CountedItem::s_deleted[p]);
        m_nLoopTemplate = 0;
    }
}
} // namespace

// ---- The frame's command -------------------------------------------------------------

namespace
{
// Uses a real main frame instead of the dialog fixture above, to check the way from the menu item
// through the service table to the dialog.
class SysTestFrameTest : public FrameEnvironmentTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartEnvironment(L"SysTestFrame", {L"Data\\System", L"Data\\SelfFunc"}));
    }
    // The frame goes first, because its commands call through the service table. The table is
    // global and is emptied here, so that the next test does not find the functions this one
    // installed.
    void TearDown() override
    {
        DestroyFrame();
        g_NeighbourServices = NEIGHBOUR_SERVICES{};
        StopEnvironment();
    }
};

TEST_F(SysTestFrameTest, TheAnalysisMenuCommandOpensTheDialogWithTheFrameAsParent)
{
    Gf_InstallToolsServices();
    // The frame reaches the dialog through this function pointer, so without it the command below
    // could not open anything.
    ASSERT_NE(nullptr, g_NeighbourServices.pfnRunSysTestDialog);
    ASSERT_TRUE(CreateFrameAs(new CCoordinator, false));
    struct Seen
    {
        UINT nTemplate = 0;
        HWND hParent = NULL;
        int nCriteria = 0;
    } seen;
    m_recorder.m_pDialogContext = &seen;
    // The recorder takes a plain function pointer, so the lambda can capture nothing and gets the
    // address of seen through the context argument.
    m_recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext) -> BOOL
    {
        Seen* p = static_cast<Seen*>(pContext);
        // A template named by number arrives as a pointer whose low word holds the number.
        p->nTemplate = UINT(LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplate)));
        p->hParent = ::GetParent(pDialog->m_hWnd);
        p->nCriteria = int(::SendMessageW(::GetDlgItem(pDialog->m_hWnd, IDC_SYSTEST_CRITERION), CB_GETCOUNT, 0, 0));
        *pnResult = IDCANCEL;
        // Returning TRUE with IDCANCEL as the result ends the dialog at once, so the command comes
        // back without a user.
        return TRUE;
    };
    CMenu* pMenu = m_pFrame->GetMenu();
    ASSERT_NE(nullptr, pMenu);
    char szItem[64] = "";
    ::GetMenuStringA(pMenu->GetSafeHmenu(), ID_FRAME_SYSTEM_TEST, szItem, sizeof(szItem), MF_BYCOMMAND);
    EXPECT_STREQ("交易系统测试...", szItem);
    // SendMessage returns only after the command has been handled, so seen is filled in when the
    // checks below read it.
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_SYSTEM_TEST, 0);
    EXPECT_EQ(UINT(IDD_SYSTEST), seen.nTemplate);
    EXPECT_EQ(m_pFrame->m_hWnd, seen.hParent);
    // The nine criteria that the Soru test runs through by index, 0 to 8.
    EXPECT_EQ(9, seen.nCriteria);
}
} // namespace
