// The chart pane's graph-type factory, default layouts and layout slots: the
// graphs each type builds from every earlier pane, the Display files taken,
// missing, unreadable or damaged, the [KChartDefaultFor ...] sub-graphs, the
// Enter and typed-number walk through the slots, the frame's chart-pane
// interface, and the references a pane holds through all of it.
#include "ChartPaneTestSupport.h"
#include "FormulaRecordTestSupport.h"

#include "AppMode.h"
#include "ClosePriceChart.h"
#include "GlobalObjects.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "KChart.h"
#include "MessagePump.h"
#include "ModelServices.h"
#include "SelfFormulaMgr.h"
#include "SelfGraph.h"
#include "ShellSettings.h"
#include "TimeChart.h"
#include "TimePriVolTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace panetest;

namespace
{
// The pane with a stand-in of its period change: until the pane's own period
// change is linked, the hook moves the pane's history references to the new
// period the way that change does (release at the old, add at the new), so
// the references can be checked through every command of the factory.
class CFactoryPane : public CGraphPane
{
public:
    void MovePeriod(int nPeriod)
    {
        if (nPeriod == m_nPeriod)
            return;
        for (int i = 0; i < GetGraphCount(); i++)
            if (GetGraph(i)->m_wGraphType == GRAPH_TIME && nPeriod != 1)
                return;
        if (GpGraphDataMgr != NULL)
        {
            if (m_bGoodsRegistered)
                GpGraphDataMgr->ReleaseData(m_wRegisteredGoods, m_nRegisteredPeriod);
            for (INT_PTR i = 0; i < m_arOverlayGoods.GetSize(); i++)
                GpGraphDataMgr->ReleaseData(m_arOverlayGoods[i], m_nPeriod);
        }
        m_nPeriod = nPeriod;
        if (GpGraphDataMgr != NULL)
        {
            if (m_bGoodsRegistered)
                GpGraphDataMgr->AddData(m_wRegisteredGoods, nPeriod);
            for (INT_PTR i = 0; i < m_arOverlayGoods.GetSize(); i++)
                GpGraphDataMgr->AddData(m_arOverlayGoods[i], nPeriod);
        }
        m_nRegisteredPeriod = nPeriod;
    }
    // The pane's history reference moved to (goods, period) as the fixture set them.
    void Reregister()
    {
        if (GpGraphDataMgr == NULL)
            return;
        if (m_bGoodsRegistered)
            GpGraphDataMgr->ReleaseData(m_wRegisteredGoods, m_nRegisteredPeriod);
        GpGraphDataMgr->AddData(m_wGoodsId, m_nPeriod);
        m_bGoodsRegistered = TRUE;
        m_wRegisteredGoods = m_wGoodsId;
        m_nRegisteredPeriod = m_nPeriod;
    }
};

// A live price table whose items the test makes with a registration count.
class CCountingPrices : public CGoodsPriceManager
{
public:
    CCountingPrices() : m_pOld(GpGoodsPriceManager) { GpGoodsPriceManager = this; }
    ~CCountingPrices() override { GpGoodsPriceManager = m_pOld; }
    void Hold(WORD wGoodsId, int nCount)
    {
        CGoodsPriceItem record;
        record.m_wGoodsId = wGoodsId;
        ASSERT_TRUE(AddPriceRecords(&record, 1, NULL));
        ASSERT_NE(nullptr, FindItem(wGoodsId));
        FindItem(wGoodsId)->m_nRegCount = nCount;
    }

private:
    CGoodsPriceManager* m_pOld;
};


// "Class" or "CSelfGraph:FORMULA" for each graph of the pane, in order.
std::vector<std::string> GraphNames(CGraphPane* pPane)
{
    std::vector<std::string> names;
    for (int i = 0; i < pPane->GetGraphCount(); i++)
    {
        CGraph* pGraph = pPane->GetGraph(i);
        std::string strName = pGraph->GetRuntimeClass()->m_lpszClassName;
        if (CSelfGraph* pSelf = dynamic_cast<CSelfGraph*>(pGraph))
            strName += ":" + std::string((LPCTSTR)pSelf->m_strFormulaName);
        names.push_back(strName);
    }
    return names;
}

// The graphs expected of a list of names: a name whose class the program
// cannot make yet (the factory then gets no graph) is left out, and when that
// is the main graph the pane stays empty.
std::vector<std::string> Expected(CGraphPane* pPane, std::vector<std::string> names)
{
    static const std::map<std::string, int> s_types = {{"CTickChart", 105},   {"CVolumeChart", 108},
                                                       {"CSpecialVolumeChart", 167}, {"CBarChart", 111},
                                                       {"CNewPriceLine", 135}, {"CTowerChart", 136}};
    std::vector<std::string> kept;
    for (size_t i = 0; i < names.size(); i++)
    {
        auto it = s_types.find(names[i]);
        if (it != s_types.end())
        {
            CGraph* pProbe = CreateChartTypeGraph(it->second, CRect(0, 1, 1, 0), pPane);
            const bool bMade = pProbe != NULL;
            delete pProbe;
            if (!bMade)
            {
                if (i == 0)
                    return {};
                continue;
            }
        }
        kept.push_back(names[i]);
    }
    return kept;
}

std::vector<int> Bytes(const CByteArray& ar)
{
    std::vector<int> v;
    for (INT_PTR i = 0; i < ar.GetSize(); i++)
        v.push_back(ar[i]);
    return v;
}

int RefCount(WORD wGoodsId, int nPeriod)
{
    CGraphData* pData = GpGraphDataMgr != NULL ? GpGraphDataMgr->FindData(wGoodsId, nPeriod) : NULL;
    return pData != NULL ? pData->m_nRefCount : 0;
}

class GraphFactory : public PaneFixture
{
protected:
    CGraphDataMgr m_cache;
    CGraphDataMgr* m_pOldCache = nullptr;
    CSelfFormulaMgr* m_pStore = nullptr;
    CFormulaStoreService* m_pOldStore = nullptr;
    CFactoryPane* m_pFactoryPane = nullptr;
    char m_szOldUserIni[MAX_PATH] = "\1";

    CGraphPane* NewPane() override
    {
        m_pFactoryPane = new CFactoryPane;
        return m_pFactoryPane;
    }
    void SetUp() override
    {
        m_pOldCache = GpGraphDataMgr;
        GpGraphDataMgr = &m_cache;
        PaneFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The user settings file in the test's own user directory.
        lstrcpynA(m_szOldUserIni, g_szUserIniFile, sizeof(m_szOldUserIni));
        lstrcpynA(g_szUserIniFile, m_model->PathOf("Data\\Quovex.ini").c_str(), sizeof(g_szUserIniFile));
        // The store lives while the program object and the language library do.
        m_pStore = new CSelfFormulaMgr;
        for (const char* pszName : {"MA", "VOLUME", "MACD", "RSI", "KDJ", "BIAS"})
        {
            const formularef::SystemFormula* pFormula = formularef::FindSystemFormula(pszName, 0);
            ASSERT_NE(nullptr, pFormula) << pszName;
            CBaseIndexSet record = FormulaRecordOf(*pFormula);
            ASSERT_EQ(1, m_pStore->AddFormula(&record)) << pszName;
        }
        m_pOldStore = GpFormulaStoreService;
        GpFormulaStoreService = m_pStore;
        // Goods of the exchanges the layouts treat apart: 17 (no special
        // volumes by default), 59 (indices without volume), a cash goods.
        std::vector<CGoodsMainInfo> goods = historytest::StandardGoods();
        goods.push_back(historytest::MakeGoods(30, "IDX30", 59));
        goods.push_back(historytest::MakeGoods(31, "T17", 17));
        goods.push_back(historytest::MakeGoods(32, "CASH", 4, 0, 0, 2));
        ASSERT_TRUE(m_model->Goods()->SetAllGoods(goods.data(), WORD(goods.size())));
        m_pFactoryPane->Reregister();
        m_pPane->m_nActiveGraph = -1;
    }
    void TearDown() override
    {
        // The pane's graphs go before the store they read.
        if (m_pPane != nullptr)
            m_pPane->RemoveAllGraphs();
        if (m_pStore != nullptr)
        {
            GpFormulaStoreService = m_pOldStore;
            delete m_pStore;
        }
        PaneFixture::TearDown();
        if (m_szOldUserIni[0] != '\1')
            lstrcpynA(g_szUserIniFile, m_szOldUserIni, sizeof(g_szUserIniFile));
        GpGraphDataMgr = m_pOldCache;
    }
    void Fill(int nCount)
    {
        for (int i = 0; i < nCount; i++)
            m_pPane->m_arGraphs.Add(new charttest::CTestGraph(CRect(0, 400, 600, 0), m_pPane, GRAPH_VOLUME));
    }
    // A goods chart of another goods overlaid on graph n, registered as the
    // overlay command registers it.
    CGraph* OverlayGoods(int n, WORD wGoodsId)
    {
        CKChart* pOverlay = new CKChart(CRect(0, 400, 600, 0), m_pPane);
        pOverlay->m_chOverlayIndex = 1;
        pOverlay->m_wOverlayGoodsId = wGoodsId;
        m_pPane->GetGraph(n)->AddOverlay(pOverlay);
        m_pPane->m_arOverlayGoods.Add(wGoodsId);
        m_pPane->m_nOverlayGoodsCount++;
        m_cache.AddData(wGoodsId, m_pPane->m_nPeriod);
        return pOverlay;
    }
    static void SetGroup(CGoodsGroupItem& group, std::vector<WORD> ids)
    {
        group.m_strName = "测试组";
        group.m_aIds.RemoveAll();
        for (WORD w : ids)
            group.m_aIds.Add(w);
    }
    std::string Ini(const char* pszSection, const char* pszKey)
    {
        return (LPCTSTR)Gf_ReadUserString(pszSection, pszKey, "<none>");
    }
};
} // namespace

// Every type from a pane of 0, 1, 4 and 6 graphs: the graphs in order, the
// period, the slot, the main indicator over the K-line and the active graph.
TEST_F(GraphFactory, TypeTableFromEveryEarlierPane)
{
    struct Case
    {
        int nType;
        std::vector<std::string> graphs; // for earlier panes of 0 or 1 graph
        int nPeriod;                     // -1 unchanged
        int nSlot;                       // -1 unchanged
        bool bIndicator;
    } const cases[] = {
        {100, {"CFormPriTable"}, -1, 0, false},
        {110, {"CKChart", "CSelfGraph:VOLUME"}, 1440, 5, true},
        {104, {"CTimePriVolTable"}, 0, 1, false},
        {140, {"CTimePriVolTable"}, 0, 1, false},
        {102, {"CPriVolTable"}, 0, 2, false},
        {103, {"CPriVolGraph"}, 0, 3, false},
        {105, {"CTickChart", "CVolumeChart"}, 0, 4, false},
        {106, {"CTimeChart", "CSpecialVolumeChart"}, 1, 8, false},
        {111, {"CBarChart", "CSelfGraph:VOLUME"}, 1440, 6, false},
        {107, {"CClosePriceChart", "CSelfGraph:VOLUME"}, 1440, 7, false},
        {138, {"CMulAskBidPriVolTable"}, 0, 10, false},
        {136, {"CTowerChart", "CSelfGraph:VOLUME"}, 1440, -1, false},
        {888, {"CKChart", "CSelfGraph:VOLUME", "CSelfGraph:MACD"}, 1440, 9, false},
        {77, {}, -1, -1, false},
    };
    for (const Case& c : cases)
        for (int nBefore : {0, 1, 4, 6})
        {
            SCOPED_TRACE("type " + std::to_string(c.nType) + " from " + std::to_string(nBefore) + " graphs");
            m_pPane->RemoveAllGraphs();
            Fill(nBefore);
            m_pFactoryPane->MovePeriod(5);
            m_pPane->m_byLayoutSlot = 3;
            m_pPane->m_nActiveGraph = nBefore - 1;
            ASSERT_TRUE(m_pPane->SetGraphType(c.nType));

            std::vector<std::string> want = c.graphs;
            if (c.nType == 110 && nBefore == 4)
                want = {"CKChart", "CSelfGraph:VOLUME", "CSelfGraph:RSI", "CSelfGraph:MACD"};
            if (c.nType == 110 && nBefore == 6)
                want = {"CKChart",         "CSelfGraph:VOLUME", "CSelfGraph:RSI",
                        "CSelfGraph:MACD", "CSelfGraph:KDJ",    "CSelfGraph:BIAS"};
            want = Expected(m_pPane, want);
            EXPECT_EQ(want, GraphNames(m_pPane));
            const bool bBuilt = !want.empty();
            EXPECT_EQ(bBuilt && c.nPeriod >= 0 ? c.nPeriod : 5, m_pPane->m_nPeriod);
            EXPECT_EQ(bBuilt && c.nSlot >= 0 ? c.nSlot : 3, m_pPane->m_byLayoutSlot);
            if (bBuilt)
            {
                CGraph* pMain = m_pPane->GetGraph(0);
                ASSERT_EQ(c.bIndicator ? 1 : 0, pMain->GetOverlayCount());
                if (c.bIndicator)
                {
                    EXPECT_EQ("MA", Gf_GetFormulaChartName(pMain->GetOverlay(0)));
                }
                const int nKept = nBefore - 1;
                EXPECT_EQ(nKept >= 0 && nKept < (int)want.size() ? nKept : 0, m_pPane->m_nActiveGraph);
            }
        }
}

// 140 is a tick table of the large trades: its type reads 104 and its
// threshold is the pane's; an empty main indicator overlays nothing.
TEST_F(GraphFactory, LargeTradeTableAndKLineWithoutIndicator)
{
    ASSERT_TRUE(m_pPane->SetGraphType(140));
    ASSERT_EQ(1, m_pPane->GetGraphCount());
    EXPECT_EQ(104, m_pPane->GetGraphType());
    CTimePriVolTable* pTable = dynamic_cast<CTimePriVolTable*>(m_pPane->GetGraph(0));
    ASSERT_NE(nullptr, pTable);
    EXPECT_EQ(500u, pTable->m_dwMinVolume);
    m_pPane->m_nTickFilterVolume = 1200;
    ASSERT_TRUE(m_pPane->SetGraphType(140));
    EXPECT_EQ(1200u, dynamic_cast<CTimePriVolTable*>(m_pPane->GetGraph(0))->m_dwMinVolume);
    ASSERT_TRUE(m_pPane->SetGraphType(104));
    EXPECT_EQ(0u, dynamic_cast<CTimePriVolTable*>(m_pPane->GetGraph(0))->m_dwMinVolume);

    m_pPane->m_strMainIndicator.Empty();
    ASSERT_TRUE(m_pPane->SetGraphType(110));
    EXPECT_EQ(0, m_pPane->GetGraph(0)->GetOverlayCount());
}

// The time chart's special volume chart follows the goods' exchange.
TEST_F(GraphFactory, TimeChartOfAGoodsWithoutSpecialVolumes)
{
    m_pPane->m_arNoValueExchanges.RemoveAll();
    m_pPane->m_arNoValueExchanges.Add(17);
    m_pPane->ChangeGoods(31); // exchange 17
    ASSERT_TRUE(m_pPane->SetGraphType(106));
    EXPECT_EQ(std::vector<std::string>{"CTimeChart"}, GraphNames(m_pPane));
    m_pPane->ChangeGoods(7); // exchange 2
    ASSERT_TRUE(m_pPane->SetGraphType(106));
    EXPECT_EQ(Expected(m_pPane, {"CTimeChart", "CSpecialVolumeChart"}), GraphNames(m_pPane));
}

// [TimeChart] TimeNoValue read into the exchange list, written back.
TEST_F(GraphFactory, TimeNoValueLists)
{
    struct Case
    {
        const char* pszValue;
        std::vector<int> codes;
        const char* pszWritten;
    } const cases[] = {
        {"3,5,9", {3, 5, 9}, "3,5,9"}, {"3,0", {3}, "3,0"}, {"0,3", {0, 3}, "0,3"}, {"", {17}, "17"},
        {"300,2", {44, 2}, "300,2"},   {"4,260", {4}, "4,260"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszValue);
        Gf_WriteUserString("TimeChart", "TimeNoValue", c.pszValue);
        m_pPane->LoadTimeNoValue();
        EXPECT_EQ(c.codes, Bytes(m_pPane->m_arNoValueExchanges));
        EXPECT_EQ(c.pszWritten, Ini("TimeChart", "TimeNoValue"));
    }
}

// While the pane holds the mouse capture (a drag) the factory, the layout
// loader and the slot switch change nothing.
TEST_F(GraphFactory, RefusedWhileThePaneHoldsTheCapture)
{
    ASSERT_TRUE(m_pPane->SetGraphType(110));
    const std::vector<std::string> before = GraphNames(m_pPane);
    m_pPane->SetCapture();
    ASSERT_EQ(m_pPane->m_hWnd, ::GetCapture());
    EXPECT_FALSE(m_pPane->SetGraphType(102));
    CGoodsGroupItem group;
    SetGroup(group, {7, 8});
    EXPECT_FALSE(m_pPane->LoadDefaultGraphs(102, 8, &group));
    m_pPane->SwitchLayout(2);
    EXPECT_EQ(before, GraphNames(m_pPane));
    EXPECT_EQ(5, m_pPane->m_byLayoutSlot);
    EXPECT_EQ(7, m_pPane->m_wGoodsId);
    ::ReleaseCapture();
    EXPECT_TRUE(m_pPane->SetGraphType(102));
    EXPECT_EQ(std::vector<std::string>{"CPriVolTable"}, GraphNames(m_pPane));
}

// The chart types drawn over time, and the frame's questions about them.
TEST_F(GraphFactory, ChartTypesAndTheFramesQuestions)
{
    for (int nType = 90; nType < 900; nType++)
    {
        const std::vector<int> charts = {105, 106, 107, 108, 110, 111, 134, 135, 136, 139, 146, 147, 148, 149, 167};
        const bool bChart = std::find(charts.begin(), charts.end(), nType) != charts.end();
        EXPECT_EQ(bChart, !!CGraphPane::IsChartType(nType)) << nType;
    }
    IChartPaneOperations* pChart = dynamic_cast<IChartPaneOperations*>((CPane*)m_pPane);
    ASSERT_NE(nullptr, pChart);
    EXPECT_EQ(-1, pChart->GetMainGraphType());
    EXPECT_FALSE(pChart->IsChartType());
    ASSERT_TRUE(pChart->SetGraphType(107));
    EXPECT_EQ(107, pChart->GetMainGraphType());
    EXPECT_TRUE(pChart->IsChartType());
    ASSERT_TRUE(pChart->SetGraphType(102));
    EXPECT_EQ(102, pChart->GetMainGraphType());
    EXPECT_FALSE(pChart->IsChartType());
}

// Deleting goods overlays gives their registration and history reference back
// once and drops their ids; indicator overlays lower the line count.
TEST_F(GraphFactory, OverlaysReleasedOnceWhenRemovedOrReplaced)
{
    Gf_SetAppMode(APPMODE_ONLINE);
    CCountingPrices prices;
    prices.Hold(8, 2); // this pane and another one
    prices.Hold(23, 2);
    ASSERT_TRUE(m_pPane->SetGraphType(110));
    ASSERT_EQ(1440, m_pPane->m_nPeriod);
    WORD wMaLines = 0;
    GpFormulaStoreService->GetFormulaLines("MA", &wMaLines, NULL);
    ASSERT_GT(wMaLines, 0);
    m_pPane->m_nOverlayGoodsCount = wMaLines; // the lines of the "MA" overlay
    OverlayGoods(0, 8);
    OverlayGoods(1, 23);
    ASSERT_EQ(1, RefCount(8, 1440));

    m_pPane->RemoveGraphOverlays(-1);
    m_pPane->RemoveGraphOverlays(5);
    EXPECT_EQ(2, m_pPane->GetGraph(0)->GetOverlayCount());

    m_pPane->m_nActiveChild = 1;
    m_pPane->m_bActiveIsGraph = 0;
    m_pPane->RemoveGraphOverlays(0);
    EXPECT_EQ(0, m_pPane->GetGraph(0)->GetOverlayCount());
    EXPECT_EQ(0, RefCount(8, 1440));
    EXPECT_EQ(1, prices.GetRegCount(8));
    EXPECT_EQ(1, m_pPane->m_arOverlayGoods.GetSize());
    EXPECT_EQ(23, m_pPane->m_arOverlayGoods[0]);
    EXPECT_EQ(-1, m_pPane->m_nActiveChild);
    EXPECT_TRUE(m_pPane->m_bActiveIsGraph);
    // The goods took its line, the "MA" lines went with their formula: goods 23's line is left.
    EXPECT_EQ(1, m_pPane->m_nOverlayGoodsCount);

    // A type change deletes graph 1 with its goods overlay: released once.
    ASSERT_TRUE(m_pPane->SetGraphType(102));
    EXPECT_EQ(0, RefCount(23, 1440));
    EXPECT_EQ(1, prices.GetRegCount(23));
    EXPECT_EQ(0, m_pPane->m_arOverlayGoods.GetSize());
    EXPECT_EQ(0, m_pPane->m_nOverlayGoodsCount);
    // And a period change afterwards touches no other pane's reference.
    m_cache.AddData(8, 1440);
    m_cache.AddData(8, 0);
    m_pFactoryPane->MovePeriod(1440);
    EXPECT_EQ(1, RefCount(8, 1440));
    EXPECT_EQ(1, RefCount(8, 0));
    m_cache.ReleaseData(8, 1440);
    m_cache.ReleaseData(8, 0);
    Gf_SetAppMode(APPMODE_OFFLINE);
}

// ---- Default layouts --------------------------------------------------------------------------

// A stock without a [KChartDefaultFor STOCK] section: K-line and "VOLUME", the
// key written; the goods, its list and its position taken.
TEST_F(GraphFactory, KLineDefaultsOfAMissingSection)
{
    CGoodsGroupItem group;
    SetGroup(group, {8, 1234, 9});
    ASSERT_TRUE(m_pPane->LoadDefaultGraphs(110, 9, &group));
    EXPECT_EQ((std::vector<std::string>{"CKChart", "CSelfGraph:VOLUME"}), GraphNames(m_pPane));
    EXPECT_EQ("VOLUME", Ini("KChartDefaultFor STOCK", "Index1"));
    EXPECT_EQ("<none>", Ini("KChartDefaultFor FUTURE", "Index1"));
    EXPECT_EQ(1, m_pPane->GetGraph(0)->GetOverlayCount());
    EXPECT_EQ(1440, m_pPane->m_nPeriod);
    EXPECT_EQ(5, m_pPane->m_byLayoutSlot);
    EXPECT_EQ(9, m_pPane->m_wGoodsId);
    EXPECT_EQ(2, m_pPane->m_nGoodsListPos);
    EXPECT_EQ(3, m_pPane->m_GoodsList.m_aIds.GetSize());
    EXPECT_EQ(0, m_pPane->m_nActiveGraph);
    // The history reference followed the goods and the period.
    EXPECT_EQ(1, RefCount(9, 1440));
    EXPECT_EQ(0, RefCount(7, 1440));
}

// Names of a section in order, an unknown formula skipped, the section chosen by the goods' kind.
TEST_F(GraphFactory, KLineDefaultsOfEachKindOfGoods)
{
    Gf_WriteUserString("KChartDefaultFor FUTURE", "Index1", "MACD");
    Gf_WriteUserString("KChartDefaultFor FUTURE", "Index2", "NOSUCH");
    Gf_WriteUserString("KChartDefaultFor FUTURE", "Index3", "rsi");
    Gf_WriteUserString("KChartDefaultFor CASH", "Index1", "KDJ");
    Gf_WriteUserString("KChartDefaultFor CASH", "Index3", "BIAS"); // after an empty key: not read
    struct Case
    {
        WORD wGoods;
        std::vector<std::string> graphs;
    } const cases[] = {
        {7, {"CKChart", "CSelfGraph:MACD", "CSelfGraph:rsi"}},
        {32, {"CKChart", "CSelfGraph:KDJ"}},
        {4000, {"CKChart", "CSelfGraph:KDJ"}}, // unknown goods: the cash section
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.wGoods);
        m_pPane->RemoveAllGraphs();
        m_pPane->AddKChartDefaultGraphs(CRect(0, 400, 600, 0), CGraphPane::KChartSectionOf(c.wGoods));
        std::vector<std::string> want(c.graphs.begin() + 1, c.graphs.end());
        EXPECT_EQ(want, GraphNames(m_pPane));
    }
    CGoodsGroupItem group;
    SetGroup(group, {7});
    ASSERT_TRUE(m_pPane->LoadDefaultGraphs(110, 7, &group));
    EXPECT_EQ(cases[0].graphs, GraphNames(m_pPane));
    EXPECT_EQ("NOSUCH", Ini("KChartDefaultFor FUTURE", "Index2"));
}

// Exchange 58 and 59 close-price charts have no volume, from the defaults of
// a missing file and of an unreadable one alike.
TEST_F(GraphFactory, ClosePriceOfAnIndexWithoutVolume)
{
    CGoodsGroupItem group;
    SetGroup(group, {30, 7});
    ASSERT_TRUE(m_pPane->LoadDefaultGraphs(107, 30, &group));
    EXPECT_EQ(std::vector<std::string>{"CClosePriceChart"}, GraphNames(m_pPane));
    EXPECT_EQ(7, m_pPane->m_byLayoutSlot);
    WriteFileBytes(GraphFile("Display_7.gra"), {1, 2, 3});
    ASSERT_TRUE(m_pPane->LoadDefaultGraphs(107, 30, &group));
    EXPECT_EQ(std::vector<std::string>{"CClosePriceChart"}, GraphNames(m_pPane));
    // (An empty pane stores no layout when left.)
    m_pPane->RemoveAllGraphs();
    ::DeleteFileA(GraphFile("Display_7.gra").c_str());
    ASSERT_TRUE(m_pPane->LoadDefaultGraphs(107, 7, &group));
    EXPECT_EQ((std::vector<std::string>{"CClosePriceChart", "CSelfGraph:VOLUME"}), GraphNames(m_pPane));
}

// Display_5.gra missing, present, held open by another program, and damaged.
TEST_F(GraphFactory, KLineFromItsDisplayFile)
{
    const std::string strFile = GraphFile("Display_5.gra");
    CGoodsGroupItem group;
    SetGroup(group, {7, 8});
    // A stored K-line layout: K-line, RSI and KDJ, no indicator overlay,
    // stored while the pane showed goods 8 at a week period.
    m_pPane->RemoveAllGraphs();
    m_pPane->m_arGraphs.Add(new CKChart(CRect(0, 400, 600, 200), m_pPane));
    m_pPane->m_arGraphs.Add(new CSelfGraph(CRect(0, 200, 600, 100), m_pPane, "RSI"));
    m_pPane->m_arGraphs.Add(new CSelfGraph(CRect(0, 100, 600, 0), m_pPane, "KDJ"));
    m_pPane->m_wGoodsId = 8;
    m_pPane->m_nPeriod = 7200;
    ASSERT_TRUE(m_pPane->SerializeToFile(FALSE, "Display_5.gra", FALSE));
    m_pPane->m_wGoodsId = 7;
    m_pPane->m_nPeriod = 1440;
    const std::vector<std::string> stored = {"CKChart", "CSelfGraph:RSI", "CSelfGraph:KDJ"};
    const std::vector<BYTE> bytes = ReadFileBytes(strFile);
    ASSERT_FALSE(bytes.empty());

    struct Case
    {
        const char* pszName;
        std::function<void()> prepare;
        std::vector<std::string> graphs;
        bool bIndicator;
        int nPeriod;
    } const cases[] = {
        {"present", [&] { WriteFileBytes(strFile, bytes); }, stored, false, 7200},
        {"missing", [&] { ::DeleteFileA(strFile.c_str()); }, {"CKChart", "CSelfGraph:VOLUME"}, true, 1440},
        {"damaged", [&] { WriteFileBytes(strFile, std::vector<BYTE>(bytes.begin(), bytes.begin() + bytes.size() / 2)); },
         {"CKChart", "CSelfGraph:VOLUME"}, false, 1440},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_pPane->RemoveAllGraphs();
        m_pFactoryPane->MovePeriod(5);
        c.prepare();
        ASSERT_TRUE(m_pPane->LoadDefaultGraphs(110, 7, &group));
        EXPECT_EQ(c.graphs, GraphNames(m_pPane));
        EXPECT_EQ(c.bIndicator ? 1 : 0, m_pPane->GetGraph(0)->GetOverlayCount());
        EXPECT_EQ(c.nPeriod, m_pPane->m_nPeriod);
        EXPECT_EQ(7, m_pPane->m_wGoodsId); // the file's goods is not taken
        EXPECT_EQ(1, RefCount(7, c.nPeriod));
        EXPECT_EQ(0, RefCount(8, c.nPeriod));
        EXPECT_EQ(5, m_pPane->m_byLayoutSlot);
        EXPECT_EQ(0, m_pPane->m_nGoodsListPos);
    }

    // Held open without sharing by another program: unreadable.
    m_pPane->RemoveAllGraphs();
    WriteFileBytes(strFile, bytes);
    HANDLE hHeld = ::CreateFileA(strFile.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    ASSERT_TRUE(m_pPane->LoadDefaultGraphs(110, 8, &group));
    EXPECT_EQ((std::vector<std::string>{"CKChart", "CSelfGraph:VOLUME"}), GraphNames(m_pPane));
    EXPECT_EQ(8, m_pPane->m_wGoodsId);
    EXPECT_EQ(1, m_pPane->m_nGoodsListPos);
    ::CloseHandle(hHeld);
}

// The signal K-lines open a K-line in slot 5 carrying their systems.
TEST_F(GraphFactory, SignalKLines)
{
    CGoodsGroupItem group;
    SetGroup(group, {7});
    struct Case
    {
        int nType;
        const char* pszName;
        const char* pszName2;
    } const cases[] = {{143, "Velpa", ""}, {144, "", "Soru"}, {145, "", "QvxProm"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nType);
        m_pPane->m_byLayoutSlot = 2;
        ASSERT_TRUE(m_pPane->LoadDefaultGraphs(c.nType, 7, &group));
        CKChart* pKLine = dynamic_cast<CKChart*>(m_pPane->GetGraph(0));
        ASSERT_NE(nullptr, pKLine);
        EXPECT_EQ(110, m_pPane->GetGraphType());
        EXPECT_STREQ(c.pszName, pKLine->m_szColourFormula);
        EXPECT_STREQ(c.pszName2, pKLine->m_szSignalFormula);
        EXPECT_EQ(5, m_pPane->m_byLayoutSlot);
        if (c.nType == 145)
        {
            EXPECT_EQ((std::vector<int>{9, 3, 3, 0}), std::vector<int>(pKLine->m_nSignalParams, pKLine->m_nSignalParams + 4));
            EXPECT_EQ((std::vector<int>{0, 5, 5}), std::vector<int>(pKLine->m_nSignalImages, pKLine->m_nSignalImages + 3));
        }
    }
}

// The group position: of the goods given, else of the pane's goods in its list.
TEST_F(GraphFactory, GroupPositions)
{
    CGoodsGroupItem group;
    SetGroup(group, {1234, 8, 7});
    ASSERT_TRUE(m_pPane->LoadDefaultGraphs(102, 7, &group));
    EXPECT_EQ(2, m_pPane->m_nGoodsListPos);
    CGoodsGroupItem other;
    SetGroup(other, {9, 23});
    ASSERT_TRUE(m_pPane->LoadDefaultGraphs(102, 8, &other)); // not in the group
    EXPECT_EQ(0, m_pPane->m_nGoodsListPos);
    EXPECT_EQ(8, m_pPane->m_wGoodsId);
    // No goods given: the pane's goods in the pane's list.
    m_pPane->m_GoodsList.m_aIds.Add(8);
    ASSERT_TRUE(m_pPane->LoadDefaultGraphs(103, 0xFFFF, NULL));
    EXPECT_EQ(2, m_pPane->m_nGoodsListPos);
    EXPECT_EQ(8, m_pPane->m_wGoodsId);
    // A goods without a group changes nothing of the goods.
    ASSERT_TRUE(m_pPane->LoadDefaultGraphs(103, 9, NULL));
    EXPECT_EQ(8, m_pPane->m_wGoodsId);
}

// The layout being left is stored into its slot's file (and the settings
// into graph.lst) only while the pane's type is the slot's; a tower chart or
// the bid/ask queue stores nothing into a slot.
TEST_F(GraphFactory, TheLayoutBeingLeftIsStored)
{
    CGoodsGroupItem group;
    SetGroup(group, {7});
    ASSERT_TRUE(m_pPane->LoadDefaultGraphs(110, 7, &group));
    ASSERT_FALSE(FileExists(GraphFile("Display_5.gra")));
    ASSERT_TRUE(m_pPane->LoadDefaultGraphs(102, 7, &group));
    EXPECT_TRUE(FileExists(GraphFile("Display_5.gra")));
    EXPECT_TRUE(FileExists(GraphFile("graph.lst")));
    CDisplayNameStruct* pSlot = (CDisplayNameStruct*)m_pPane->m_arLayoutSlots[5];
    EXPECT_STREQ("Display_5.gra", pSlot->m_szFileName);
    EXPECT_STREQ("K线图", pSlot->m_szSlotName);
    EXPECT_FALSE(pSlot->m_bNew);

    // A tower chart keeps slot 2 but its type is not the slot's.
    ASSERT_TRUE(m_pPane->SetGraphType(136));
    EXPECT_EQ(2, m_pPane->m_byLayoutSlot);
    ASSERT_TRUE(m_pPane->LoadDefaultGraphs(100, 7, &group));
    EXPECT_FALSE(FileExists(GraphFile("Display_2.gra")));
    EXPECT_EQ(0, m_pPane->m_byLayoutSlot);

    // The bid/ask queue (slot 10) has no slot record: leaving it stores no slot.
    ASSERT_TRUE(m_pPane->LoadDefaultGraphs(138, 7, &group));
    EXPECT_EQ(10, m_pPane->m_byLayoutSlot);
    EXPECT_EQ(std::vector<std::string>{"CMulAskBidPriVolTable"}, GraphNames(m_pPane));
    EXPECT_EQ(0, m_pPane->m_nPeriod);
    ASSERT_TRUE(m_pPane->LoadDefaultGraphs(104, 7, &group));
    for (int n = 0; n < GRAPH_LAYOUT_SLOTS; n++)
    {
        if (n != 0 && n != 5)
        {
            EXPECT_FALSE(FileExists(GraphFile(("Display_" + std::to_string(n) + ".gra").c_str()))) << n;
        }
    }
    EXPECT_EQ(1, m_pPane->m_byLayoutSlot);

    // An unknown type leaves the pane empty and keeps the slot.
    ASSERT_TRUE(m_pPane->LoadDefaultGraphs(99, 7, &group));
    EXPECT_EQ(0, m_pPane->GetGraphCount());
    EXPECT_EQ(1, m_pPane->m_byLayoutSlot);
}

// ---- Layout slots -----------------------------------------------------------------------------

// Enter walks forward through the slots, Shift+Enter back; from slot 10 to 0.
TEST_F(GraphFactory, EnterWalksThroughTheSlots)
{
    ShowOnTopWithFocus();
    auto PressEnter = [&](bool bShift) {
        BYTE keys[256];
        ::GetKeyboardState(keys);
        keys[VK_SHIFT] = bShift ? 0x80 : 0;
        ::SetKeyboardState(keys);
        m_pPane->PostMessage(WM_KEYDOWN, VK_RETURN, 1);
        testsupport::PumpFor(0);
        keys[VK_SHIFT] = 0;
        ::SetKeyboardState(keys);
    };
    struct Case
    {
        int nFrom;
        bool bShift;
        int nTo;
        std::vector<std::string> graphs;
        int nPeriod;
    } const cases[] = {
        {9, false, 0, {"CFormPriTable"}, 0},
        {0, true, 9, {"CKChart", "CSelfGraph:VOLUME"}, 1440},
        {10, false, 0, {"CFormPriTable"}, 0},
        {3, false, 4, {"CTickChart", "CVolumeChart"}, 0},
        {7, false, 8, {"CTimeChart", "CSpecialVolumeChart"}, 1},
        {5, false, 6, {"CBarChart", "CSelfGraph:VOLUME"}, 1440},
        {6, false, 7, {"CClosePriceChart", "CSelfGraph:VOLUME"}, 1440},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nFrom) + (c.bShift ? " shift" : ""));
        m_pPane->m_byLayoutSlot = (BYTE)c.nFrom;
        PressEnter(c.bShift);
        EXPECT_EQ(c.nTo, m_pPane->m_byLayoutSlot);
        const std::vector<std::string> want = Expected(m_pPane, c.graphs);
        EXPECT_EQ(want, GraphNames(m_pPane));
        if (!want.empty())
        {
            EXPECT_EQ(c.nPeriod, m_pPane->m_nPeriod);
        }
        EXPECT_EQ(want.empty() ? -1 : 0, m_pPane->m_nActiveGraph);
        EXPECT_NE(m_pPane->m_hWnd, ::GetCapture());
    }
}

// ".3" builds slot 2 from its defaults although its file exists; a slot
// reached by Enter loads its stored file.
TEST_F(GraphFactory, TypedSlotsBuildDefaultsEnterLoadsTheFile)
{
    CGoodsGroupItem group;
    SetGroup(group, {7});
    ASSERT_TRUE(m_pPane->LoadDefaultGraphs(102, 7, &group));
    m_pPane->SwitchLayout(5); // K-line, stored when left
    m_pPane->RemoveGraphOverlays(0);
    m_pPane->SwitchLayout(2); // stores slot 5 (no overlay) and shows the price/volume table
    EXPECT_EQ(std::vector<std::string>{"CPriVolTable"}, GraphNames(m_pPane));
    EXPECT_EQ(0, m_pPane->m_nPeriod);
    m_pPane->SwitchLayout(5);  // typed: built, with the overlay
    EXPECT_EQ(1, m_pPane->GetGraph(0)->GetOverlayCount());
    m_pPane->SwitchLayout(2);
    ASSERT_TRUE(FileExists(GraphFile("Display_2.gra")));
    ASSERT_TRUE(FileExists(GraphFile("Display_5.gra")));
    m_pPane->OnKeyboardInput(".3");
    EXPECT_EQ(2, m_pPane->m_byLayoutSlot);
    EXPECT_EQ(std::vector<std::string>{"CPriVolTable"}, GraphNames(m_pPane));

    // From slot 4 Enter reaches slot 5, stored: loaded from its file.
    m_pPane->m_byLayoutSlot = 4;
    m_pPane->SwitchLayout(-1);
    EXPECT_EQ(5, m_pPane->m_byLayoutSlot);
    EXPECT_EQ((std::vector<std::string>{"CKChart", "CSelfGraph:VOLUME"}), GraphNames(m_pPane));
    EXPECT_EQ(1, m_pPane->GetGraph(0)->GetOverlayCount()); // the last stored slot 5 had it
    EXPECT_EQ(1440, m_pPane->m_nPeriod);
    EXPECT_EQ(7, m_pPane->m_wGoodsId);
    EXPECT_EQ(1, RefCount(7, 1440));
}

// A time-chart slot loaded for a goods whose exchange has no special volumes
// drops the second graph; slots 5 and 9 follow the pane's K-line names.
TEST_F(GraphFactory, TimeChartSlotFileForAGoodsWithoutSpecialVolumes)
{
    m_pPane->RemoveAllGraphs();
    m_pPane->m_arGraphs.Add(new CTimeChart(CRect(0, 400, 600, 200), m_pPane));
    m_pPane->m_arGraphs.Add(new CSelfGraph(CRect(0, 200, 600, 0), m_pPane, "VOLUME"));
    m_pPane->m_nPeriod = 1;
    ASSERT_TRUE(m_pPane->SerializeToFile(FALSE, "Display_8.gra", FALSE));
    m_pPane->m_nPeriod = 1440;
    m_pPane->RemoveAllGraphs();
    CDisplayNameStruct* pSlot = (CDisplayNameStruct*)m_pPane->m_arLayoutSlots[8];
    pSlot->m_bNew = 0;
    pSlot->m_bFileExists = 1;
    strcpy(pSlot->m_szFileName, "Display_8.gra");

    m_pPane->m_arNoValueExchanges.RemoveAll();
    m_pPane->m_arNoValueExchanges.Add(2); // goods 7's exchange
    m_pPane->m_byLayoutSlot = 7;
    m_pPane->SwitchLayout(-1);
    EXPECT_EQ(8, m_pPane->m_byLayoutSlot);
    EXPECT_EQ(std::vector<std::string>{"CTimeChart"}, GraphNames(m_pPane));
    EXPECT_EQ(1, m_pPane->m_nPeriod);

    // Slot 9 built from the pane's names: its main chart and count.
    strcpy(m_pPane->m_szGraphNames[0], "CLOSEPRI");
    strcpy(m_pPane->m_szGraphNames[1], "MACD");
    strcpy(m_pPane->m_szGraphNames[2], "KDJ");
    m_pPane->m_nGraphCount = 3;
    m_pPane->SwitchLayout(9);
    EXPECT_EQ((std::vector<std::string>{"CClosePriceChart", "CSelfGraph:MACD", "CSelfGraph:KDJ"}), GraphNames(m_pPane));
    EXPECT_EQ(1, m_pPane->GetGraph(0)->GetOverlayCount());
    EXPECT_EQ(1440, m_pPane->m_nPeriod);
}

// ---- The pane's references through every command of the factory ----------------------------

// A random sequence of type, default-layout, slot, overlay and removal
// commands: after each the history cache holds one reference per goods the
// pane draws in its period and none else, and the overlaid goods the pane
// lists are the goods charts it holds.
TEST_F(GraphFactory, ReferencesFollowEveryCommand)
{
    std::mt19937 random(6301);
    const int types[] = {100, 102, 103, 104, 106, 107, 110, 138, 140, 143, 888, 136, 105, 999};
    const int periods[] = {0, 1, 5, 1440, 7200};
    const WORD goods[] = {7, 8, 9, 23, 1234};
    CGoodsGroupItem group;
    SetGroup(group, {7, 9});
    for (int nStep = 0; nStep < 160; nStep++)
    {
        const int nCommand = int(random() % 7);
        const int nPick = int(random() % 14);
        switch (nCommand)
        {
        case 0:
            m_pPane->SetGraphType(types[nPick]);
            break;
        case 1:
            m_pPane->LoadDefaultGraphs(types[nPick], nPick % 2 ? 7 : 9, nPick % 3 ? &group : NULL);
            break;
        case 2:
            m_pPane->SwitchLayout(nPick % 11 - 1);
            break;
        case 3:
            if (m_pPane->GetGraphCount() > 0 && Gf_IsGoodsChartType(m_pPane->GetGraph(0)->m_wGraphType))
                OverlayGoods(0, nPick % 2 ? 8 : 23);
            break;
        case 4:
            m_pPane->RemoveGraphOverlays(nPick % 3 - 1);
            break;
        case 5:
            m_pPane->RemoveAllGraphs();
            break;
        default:
            m_pFactoryPane->MovePeriod(periods[nPick % 5]);
            break;
        }
        SCOPED_TRACE("step " + std::to_string(nStep) + " command " + std::to_string(nCommand));
        std::vector<WORD> listed, drawn;
        for (INT_PTR i = 0; i < m_pPane->m_arOverlayGoods.GetSize(); i++)
            listed.push_back(m_pPane->m_arOverlayGoods[i]);
        for (int i = 0; i < m_pPane->GetGraphCount(); i++)
            for (int k = 0; k < m_pPane->GetGraph(i)->GetOverlayCount(); k++)
                if (Gf_IsGoodsChartType(m_pPane->GetGraph(i)->GetOverlay(k)->m_wGraphType))
                    drawn.push_back(m_pPane->GetGraph(i)->GetOverlay(k)->m_wOverlayGoodsId);
        std::sort(listed.begin(), listed.end());
        std::sort(drawn.begin(), drawn.end());
        ASSERT_EQ(drawn, listed);
        for (WORD wGoods : goods)
            for (int nPeriod : periods)
            {
                int nWant = (wGoods == m_pPane->m_wGoodsId && nPeriod == m_pPane->m_nPeriod) ? 1 : 0;
                if (nPeriod == m_pPane->m_nPeriod)
                    nWant += (int)std::count(listed.begin(), listed.end(), wGoods);
                ASSERT_EQ(nWant, RefCount(wGoods, nPeriod)) << "goods " << wGoods << " period " << nPeriod;
            }
    }
}

// Each rebuild keeps pushed records out while it runs and puts back the
// ready flag it found (never forcing it on), also across a goods change.
TEST_F(GraphFactory, RebuildsPutBackTheReadyFlagTheyFound)
{
    CGoodsGroupItem group;
    SetGroup(group, {7, 9});
    const std::function<void()> commands[] = {
        [&] { m_pPane->SetGraphType(110); },
        [&] { m_pPane->LoadDefaultGraphs(102, m_pPane->m_wGoodsId == 7 ? 9 : 7, &group); },
        [&] { m_pPane->SwitchLayout(-1); },
    };
    int nCommand = 0;
    for (const auto& command : commands)
        for (BOOL bReady : {FALSE, TRUE})
        {
            SCOPED_TRACE(std::to_string(nCommand) + (bReady ? " ready" : " busy"));
            m_pPane->m_bMouseReady = bReady;
            command();
            EXPECT_EQ(bReady, m_pPane->m_bMouseReady);
            nCommand++;
        }
}
