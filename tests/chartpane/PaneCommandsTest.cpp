// The chart pane's chart, window-count, period, overlay and display commands:
// chart replacement, the chart-type commands, the graph count, the period
// change every command goes through with the history refresh, goods overlays
// and price arithmetic, the ex-rights modes, the cursor, scales and drag view;
// and the invariant that the pane holds exactly one history reference per goods
// it draws and one live-price registration per overlaid goods.
#include "ChartPaneTestSupport.h"

#include "AnalysisMgr.h"
#include "AppMode.h"
#include "ChartIds.h"
#include "CmdUI.h"
#include "GoodsPriceManager.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "GraphPaneCharts.h"
#include "HistoryTestSupport.h"
#include "KChart.h"
#include "Menu.h"
#include "OverlayGoodsDlg.h"
#include "SelfGraph.h"
#include "SmallChartDlgs.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

using namespace panetest;
using charttest::CTestGraph;

namespace
{
// A pane whose goods registration the tests can start again on their own cache.
class CCommandPane : public CGraphPane
{
public:
    // The fixture's base creates the pane before the test's own cache and price manager are
    // installed. Clearing both flags makes RegisterGoods run as for a new pane, so the references
    // counted later lie in the managers the tests look at.
    void RegisterAgain()
    {
        m_bGoodsRegistered = FALSE;
        m_bPriceRegistered = FALSE;
        RegisterGoods();
    }
    int RegisteredPeriod() const { return m_nRegisteredPeriod; }
};

// The factor of each made price-arithmetic chart.
std::map<CGraph*, float> g_factors;

// The answers of the overlay-goods dialog.
struct OverlayAnswer
{
    // A position in the pane's goods group, not a goods id: with the group 7, 8, 9, 23, position 1
    // means goods 8.
    int nPosition;
    BYTE byMode;
    float fRatio;
    // The default lets three-value initializers mean a confirmed dialog. A fourth value of
    // IDCANCEL makes the same answers a cancelled one.
    int nResult = IDOK;
};
// AnswerDialogs reads this while the command is running, so a test must fill it before sending the
// command.
OverlayAnswer g_overlay;
// These start at -1, a value the tests never expect, so a dialog that was not shown cannot pass
// for one that was.
int g_nHideModeSeen = -1;
int g_nPeriodLength = 0;
int g_nPeriodUnitSeen = -1;
int g_nPeriodDialogResult = IDOK;

// Answers a dialog without showing it. The type is found by dynamic_cast, the members the command
// reads afterwards are filled in, and the result is passed back through pnResult. A dialog of any
// other type counts as cancelled. TRUE is returned in every case, so no test waits for a user.
BOOL AnswerDialogs(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*)
{
    if (COverlayGoodsDlg* pOverlay = dynamic_cast<COverlayGoodsDlg*>(pDialog))
    {
        // Records what the command put into the dialog before the answers are written over the
        // other members.
        g_nHideModeSeen = pOverlay->m_bHideMode;
        pOverlay->m_nGoodsIndex = g_overlay.nPosition;
        pOverlay->m_byMode = g_overlay.byMode;
        pOverlay->m_fRatio = g_overlay.fRatio;
        *pnResult = g_overlay.nResult;
        return TRUE;
    }
    if (CPeriodLengthDlg* pLength = dynamic_cast<CPeriodLengthDlg*>(pDialog))
    {
        g_nPeriodUnitSeen = pLength->m_nUnit;
        pLength->m_nLength = g_nPeriodLength;
        *pnResult = g_nPeriodDialogResult;
        return TRUE;
    }
    *pnResult = IDCANCEL;
    return TRUE;
}

// The live prices of the standard goods, one registration each to start with.
class CPricesScope
{
public:
    // Remembers the current price manager, fills its own with four goods and then makes that one
    // global. The pane must register again afterwards, since what it did earlier went to the old
    // manager.
    CPricesScope() : m_pOld(GpGoodsPriceManager)
    {
        std::vector<CGoodsPriceItem> items(4);
        const WORD ids[4] = {7, 8, 9, 23};
        for (int i = 0; i < 4; i++)
            items[i].m_wGoodsId = ids[i];
        m_manager.SetPriceItems(items.data(), 4);
        GpGoodsPriceManager = &m_manager;
    }
    // The destructor body runs before the members are destroyed, so the global pointer leaves
    // m_manager while it is still alive.
    ~CPricesScope() { GpGoodsPriceManager = m_pOld; }
    int Registrations(WORD wGoods)
    {
        // A goods the manager does not know counts as zero registrations, so a wrong id shows up
        // as a failed comparison.
        CGoodsPriceExItem* p = m_manager.GetGoodsPriceExItem(wGoods);
        return p != NULL ? p->m_nRegCount : 0;
    }

private:
    CGoodsPriceManager m_manager;
    CGoodsPriceManager* m_pOld;
};

// Puts an empty history cache in place of the global one for the length of a test, so that every
// entry found in it was made by the test or its pane.
class CCacheScope
{
public:
    CCacheScope() : m_pOld(GpGraphDataMgr) { GpGraphDataMgr = &m_manager; }
    ~CCacheScope() { GpGraphDataMgr = m_pOld; }
    int References(WORD wGoods, int nPeriod)
    {
        // A missing entry counts as zero references, so the tests can treat a released entry that
        // was removed like one without holders.
        CGraphData* p = m_manager.FindData(wGoods, nPeriod);
        return p != NULL ? p->m_nRefCount : 0;
    }
    // Comparing this with the number of drawn goods finds entries left behind under another goods
    // or period, which a lookup by expected key would miss.
    int EntryCount() const { return m_manager.GetList().GetCount(); }

private:
    CGraphDataMgr m_manager;
    CGraphDataMgr* m_pOld;
};

// Runs a CCommandPane against its own history cache, price manager and chart makers. Commands go
// in through window messages, boxes and dialogs are answered by the recorder, and
// ExpectReferencesHeld then compares the pane's goods with the counts in both managers. The scopes
// are held by pointers so that SetUp and TearDown can fix their order around the life of the pane.
class PaneCommands : public PaneFixture
{
protected:
    std::unique_ptr<historytest::AppModeScope> m_mode;
    std::unique_ptr<CCacheScope> m_cache;
    std::unique_ptr<CPricesScope> m_prices;
    PaneChartMakers m_savedMakers;

    // The base fixture creates its pane through this method, which is what makes the static_cast
    // in Pane() valid.
    CGraphPane* NewPane() override { return new CCommandPane; }
    CCommandPane* Pane() { return static_cast<CCommandPane*>(m_pPane); }

    void SetUp() override
    {
        // The application mode is set before the base fixture runs, so the pane is already created
        // in online mode.
        m_mode.reset(new historytest::AppModeScope(APPMODE_ONLINE));
        PaneFixture::SetUp();
        // The goods manager of the fixture knows the goods the prices are for.
        m_cache.reset(new CCacheScope);
        m_prices.reset(new CPricesScope);
        // The table is a global returned by reference. It is copied here before two of its
        // functions are replaced, and TearDown writes the copy back.
        m_savedMakers = Gf_GetPaneChartMakers();
        PaneChartMakers& makers = Gf_GetPaneChartMakers();
        // The factor is kept in a map under the chart's address. Reading a chart without one
        // yields 0, because operator[] inserts a zero.
        makers.pfnGetFactor = [](CGraph* p) { return g_factors[p]; };
        makers.pfnSetFactor = [](CGraph* p, float f) { g_factors[p] = f; };
        m_recorder.m_pfnDialog = &AnswerDialogs;
        g_overlay = OverlayAnswer{0, 0, 1.0f};
        // The fixture's pane holds its goods in its period in the test's cache.
        Pane()->RegisterAgain();
        m_pPane->m_GoodsList.m_strName = "G";
        // The order matters: tests choose goods by position, so 0, 1, 2 and 3 stand for 7, 8, 9
        // and 23. It repeats the order of the price items.
        const WORD group[] = {7, 8, 9, 23};
        for (WORD w : group)
            m_pPane->m_GoodsList.m_aIds.Add(w);
    }
    void TearDown() override
    {
        PaneFixture::TearDown(); // the pane gives its references back
        Gf_GetPaneChartMakers() = m_savedMakers;
        g_factors.clear();
        // The scopes end after the pane is gone, since its destructor still needs the managers to
        // give references back to. They are released in the reverse order of SetUp.
        m_prices.reset();
        m_cache.reset();
        m_mode.reset();
    }

    CGraph* Graph(int i) { return m_pPane->GetGraph(i); }
    std::vector<CGraph*> Graphs()
    {
        std::vector<CGraph*> graphs;
        for (int i = 0; i < m_pPane->GetGraphCount(); i++)
            graphs.push_back(Graph(i));
        return graphs;
    }
    // A missing graph gives type 0, so a wrong graph count ends in a failed comparison instead of
    // a null access.
    WORD Type(int i) { return Graph(i) != NULL ? Graph(i)->m_wGraphType : 0; }
    CString FormulaName(int i) { return Gf_GetFormulaChartName(Graph(i)); }
    // SendMessage returns after the handler has finished, so a test can check the result on the
    // next line. The id is in the low word and the other parts are zero, as for a menu command.
    void Command(UINT nID) { m_pPane->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0); }
    // Graphs one under another over the client area.
    void FillPane(std::initializer_list<WORD> types)
    {
        // Vertical coordinates grow upwards here, so a graph's top is larger than its bottom. With
        // two types and height H, the first graph spans H to H/2 and the second H/2 to 0. Graphs
        // are added to those already there. The index values differ from graph to graph (10 and
        // -3, then 11 and -4), so a test can tell whose visible range was kept.
        const int n = (int)types.size();
        int i = 0;
        for (WORD wType : types)
        {
            const int nTop = kClientHeight - i * kClientHeight / n, nBottom = kClientHeight - (i + 1) * kClientHeight / n;
            CTestGraph* p = AddGraph(CRect(0, nTop, kClientWidth, nBottom), wType);
            p->m_nFirstIndex = 10 + i;
            p->m_nLastIndex = -3 - i;
            i++;
        }
    }
    // Every goods the pane draws holds one history reference in the period and no other
    // entry exists; every overlaid goods one registration beside the one it started with.
    void ExpectReferencesHeld()
    {
        // Counts how often the pane uses each goods, its main goods included. With main goods 7
        // and goods 8 overlaid, 7 and 8 must each have one reference in the current period, and
        // the cache must hold two entries. A goods overlaid twice needs two references.
        std::map<WORD, int> drawn;
        drawn[m_pPane->m_wGoodsId]++;
        for (INT_PTR i = 0; i < m_pPane->m_arOverlayGoods.GetSize(); i++)
            drawn[m_pPane->m_arOverlayGoods[i]]++;
        for (const auto& d : drawn)
            EXPECT_EQ(d.second, m_cache->References(d.first, m_pPane->m_nPeriod)) << "goods " << d.first;
        EXPECT_EQ((int)drawn.size(), m_cache->EntryCount());
        // Each of these goods began with one registration, so an overlaid one must show 2. The
        // main goods counts as drawn as well: once goods 9 has been chosen, it too must show 2.
        // Goods 7 is not part of this check.
        for (WORD w : {8, 9, 23})
            EXPECT_EQ(1 + (drawn.count(w) ? drawn[w] : 0), m_prices->Registrations(w)) << "goods " << w;
        // The graphs' goods overlays are exactly the overlaid goods.
        std::multiset<WORD> shown, listed;
        // Multisets compare the two sides without regard to order but still notice a goods that
        // occurs twice on one side and once on the other.
        for (int i = 0; i < m_pPane->GetGraphCount(); i++)
            for (int k = 0; k < Graph(i)->GetOverlayCount(); k++)
                if (Gf_IsGoodsOverlay(Graph(i)->GetOverlay(k)))
                    shown.insert(Graph(i)->GetOverlay(k)->m_wOverlayGoodsId);
        for (INT_PTR i = 0; i < m_pPane->m_arOverlayGoods.GetSize(); i++)
            listed.insert(m_pPane->m_arOverlayGoods[i]);
        EXPECT_EQ(listed, shown);
    }
    // A direct overlay of a goods at its position in the group on the selected graph.
    void OverlayDirect(int nPosition, int nAnswer = IDYES)
    {
        // The dialog answers and the box answer must both be ready before the command, which asks
        // for them while it runs. IDYES accepts the same scale. The overlay goes on the graph
        // chosen by m_nActiveGraph, so the caller sets that first.
        g_overlay = OverlayAnswer{nPosition, OVERLAY_MODE_DIRECT, 1.0f};
        m_recorder.m_boxAnswers.push_back(nAnswer);
        Command(ID_GRAPH_OVERLAY_GOODS);
    }
};
} // namespace

// ---- Chart replacement ------------------------------------------------------------------------------------

TEST_F(PaneCommands, KLineOnAKLinePaneDoesNothingAtAll)
{
    FillPane({GRAPH_KLINE, GRAPH_FORMULA});
    CGraph* pMain = Graph(0);
    ShowOnTopWithFocus();
    // Taken after the pane has been shown, so its first painting is already counted. The pump
    // after the command gives a pending repaint time to arrive and raise the number.
    const int nDraws = ((CTestGraph*)pMain)->m_nBodyDraws;
    Command(ID_GRAPH_KLINE);
    testsupport::PumpFor(20);
    EXPECT_EQ(pMain, Graph(0));
    EXPECT_EQ(nDraws, ((CTestGraph*)pMain)->m_nBodyDraws);
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

// The chart-type commands over the cases of their table.
TEST_F(PaneCommands, ChartTypeCommandTable)
{
    // A row gives the graphs and period to start from, the command, and the graphs, period and
    // message box to expect. The "提示" rows tell the user of a change to the day period and go on,
    // while the "错误" rows refuse the command.
    struct Case
    {
        const char* pszName;
        std::vector<WORD> before;
        int nPeriod;
        UINT nCommand;
        std::vector<WORD> after; // 139 a formula chart
        int nPeriodAfter;
        const char* pszBox;      // NULL none
        const char* pszCaption;
    } cases[] = {
        {"K at the tick period: no message", {GRAPH_FORMULA}, 0, ID_GRAPH_KLINE, {GRAPH_KLINE}, 1440, NULL, NULL},
        {"bar at the tick period", {GRAPH_KLINE, GRAPH_FORMULA}, 0, ID_GRAPH_BAR, {GRAPH_BAR, GRAPH_FORMULA}, 1440,
         "美国线不能在TICK档显示!\n当前时间单位将被转换为日档!", "提示"},
        {"close-price at the tick period", {GRAPH_KLINE}, 0, ID_GRAPH_CLOSE_PRICE, {GRAPH_CLOSE_PRICE}, 1440,
         "收盘价位图不能在TICK档显示!\n当前时间单位将被转换为日档!", "提示"},
        {"tower on an empty pane: tower and VOLUME", {}, 1440, ID_GRAPH_TOWER, {GRAPH_TOWER, GRAPH_FORMULA}, 1440,
         NULL, NULL},
        {"K on an empty pane: the chart alone", {}, 1440, ID_GRAPH_KLINE, {GRAPH_KLINE}, 1440, NULL, NULL},
        {"bar on an empty pane", {}, 1440, ID_GRAPH_BAR, {GRAPH_BAR}, 1440, NULL, NULL},
        {"new-price line on two graphs: refused", {GRAPH_KLINE, GRAPH_FORMULA}, 1440, ID_GRAPH_NEW_PRICE_LINE,
         {GRAPH_KLINE, GRAPH_FORMULA}, 1440, "新价线只能单图显示!", "错误"},
        {"point-and-figure on two graphs: refused", {GRAPH_KLINE, GRAPH_FORMULA}, 1440, ID_GRAPH_OX,
         {GRAPH_KLINE, GRAPH_FORMULA}, 1440, "OX图只能单图显示!", "错误"},
        {"point-and-figure on a one-graph tick pane", {GRAPH_TICK}, 0, ID_GRAPH_OX, {GRAPH_OX}, 1440,
         "OX图不能在TICK档显示!\n当前时间单位将被转换为日档!", "提示"},
        {"new-price line on a one-graph tick pane", {GRAPH_TICK}, 0, ID_GRAPH_NEW_PRICE_LINE, {GRAPH_NEW_PRICE_LINE},
         1440, "新价线不能在TICK档显示!\n当前时间单位将被转换为日档!", "提示"},
        {"tick chart", {GRAPH_KLINE, GRAPH_FORMULA, GRAPH_FORMULA}, 1440, ID_GRAPH_TICK_CHART,
         {GRAPH_TICK, GRAPH_VOLUME}, 0, NULL, NULL},
        {"time chart", {GRAPH_KLINE}, 1440, ID_GRAPH_TIME_CHART, {GRAPH_TIME, GRAPH_SPECIAL_VOLUME}, 1, NULL, NULL},
        {"price/volume table", {GRAPH_KLINE}, 1440, ID_GRAPH_PRIVOL_TABLE, {GRAPH_PRICE_VOLUME_TABLE}, 0, NULL, NULL},
        {"price/volume graph", {GRAPH_PRICE_VOLUME_GRAPH}, 0, ID_GRAPH_PRIVOL_GRAPH, {GRAPH_PRICE_VOLUME_GRAPH}, 0,
         NULL, NULL},
        {"tick price/volume table", {GRAPH_KLINE, GRAPH_FORMULA}, 5, ID_GRAPH_TIME_PRIVOL_TABLE,
         {GRAPH_TIME_PRICE_VOLUME_TABLE}, 0, NULL, NULL},
    };
    // All rows share one pane. The graphs are removed before the period is set, because a time
    // chart left by one row would refuse any period but one minute: the row after the time chart
    // starts at 1440.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        Pane()->RemoveGraphsForRebuild();
        m_pPane->SetPeriod(c.nPeriod, FALSE);
        ASSERT_EQ(c.nPeriod, m_pPane->m_nPeriod);
        // FillPane is called once per type, so every graph first covers the whole client area.
        // LayoutInClient then divides the area among them.
        for (WORD w : c.before)
            FillPane({w});
        m_pPane->LayoutInClient(FALSE);
        // The old addresses are kept for comparison and never followed, since a command that
        // succeeds may have deleted these graphs.
        std::vector<CGraph*> old = Graphs();
        m_pPane->m_nActiveGraph = c.before.empty() ? -1 : 0;
        m_recorder.m_boxes.clear();
        Command(c.nCommand);
        ASSERT_EQ(c.after.size(), (size_t)m_pPane->GetGraphCount());
        for (size_t i = 0; i < c.after.size(); i++)
            EXPECT_EQ(c.after[i], Type((int)i)) << i;
        EXPECT_EQ(c.nPeriodAfter, m_pPane->m_nPeriod);
        if (c.pszBox == NULL)
        {
            EXPECT_TRUE(m_recorder.m_boxes.empty());
        }
        else
        {
            ASSERT_EQ(1u, m_recorder.m_boxes.size());
            EXPECT_STREQ(c.pszBox, m_recorder.m_boxes[0].m_strText);
            EXPECT_STREQ(c.pszCaption, m_recorder.m_boxes[0].m_strCaption);
        }
        // Refusals are recognised by their caption. Comparing addresses proves that the graphs
        // were left alone and not replaced by new ones of the same type.
        if (c.pszCaption != NULL && strcmp(c.pszCaption, "错误") == 0)
        {
            for (size_t i = 0; i < old.size(); i++)
                EXPECT_EQ(old[i], Graph((int)i)); // a refusal leaves the pane as it was
        }
        // Checked for refused rows too: however a command ends, the pane must accept the mouse
        // again and must not hold the capture.
        EXPECT_EQ(1, m_pPane->m_bMouseReady);
        EXPECT_NE(::GetCapture(), m_pPane->m_hWnd);
        ExpectReferencesHeld();
    }
}

TEST_F(PaneCommands, ChangeMainGraphEdgeCases)
{
    // "TIME" replaces every graph by the time chart and its volume chart, whatever the index.
    for (int nIndex : {0, 2})
    {
        SCOPED_TRACE(nIndex);
        Pane()->RemoveGraphsForRebuild();
        FillPane({GRAPH_KLINE, GRAPH_FORMULA, GRAPH_FORMULA});
        EXPECT_TRUE(m_pPane->ChangeMainGraph(nIndex, "TIME", Graph(nIndex)->m_rectGraph));
        ASSERT_EQ(2, m_pPane->GetGraphCount());
        EXPECT_EQ(GRAPH_TIME, Type(0));
        EXPECT_EQ(GRAPH_SPECIAL_VOLUME, Type(1));
        EXPECT_EQ(1, m_pPane->m_nPeriod);
    }

    // "RSI" on graph 1 turns graph 2's volume chart into the formula chart "VOLUME".
    Pane()->RemoveGraphsForRebuild();
    m_pPane->SetPeriod(1440, FALSE);
    FillPane({GRAPH_KLINE, GRAPH_FORMULA, GRAPH_VOLUME});
    m_pPane->LayoutInClient(FALSE);
    // Read after the layout, so these are the rectangles and ranges the graphs really have when
    // the replacement starts.
    const CRect rc1 = Graph(1)->m_rectGraph, rc2 = Graph(2)->m_rectGraph;
    const int nFirst = Graph(1)->m_nFirstIndex, nLast = Graph(1)->m_nLastIndex;
    const int nFirst2 = Graph(2)->m_nFirstIndex;
    // Replacing graph 1 also affects its neighbour: the volume chart at index 2 becomes a formula
    // chart in the same rectangle and with the same first index.
    EXPECT_TRUE(m_pPane->ChangeMainGraph(1, "RSI", rc1));
    ASSERT_EQ(3, m_pPane->GetGraphCount());
    EXPECT_EQ("RSI", FormulaName(1));
    EXPECT_EQ("VOLUME", FormulaName(2));
    EXPECT_STREQ("RSI", m_pPane->m_szGraphNames[1]);
    // The replaced graph keeps its rectangle and visible range; not being last, it has no time axis.
    EXPECT_EQ(rc1, Graph(1)->m_rectGraph);
    EXPECT_EQ(nFirst, Graph(1)->m_nFirstIndex);
    EXPECT_EQ(nLast, Graph(1)->m_nLastIndex);
    EXPECT_FALSE(Graph(1)->IsShowTimeAxis());
    EXPECT_EQ(rc2, Graph(2)->m_rectGraph);
    EXPECT_EQ(nFirst2, Graph(2)->m_nFirstIndex);
    // The last graph replaced keeps the time axis.
    m_pPane->m_bShowTimeAxis = 1;
    // Index 2 is the last of the three graphs. With the pane's time axis switched on just before,
    // the new graph must show the axis that graph 1 was denied.
    EXPECT_TRUE(m_pPane->ChangeMainGraph(2, "MACD", Graph(2)->m_rectGraph));
    EXPECT_TRUE(Graph(2)->IsShowTimeAxis());

    // A stale index changes nothing.
    std::vector<CGraph*> before = Graphs();
    // Three graphs make 0 to 2 the valid indexes, so 3 is the first one past the end and -1 lies
    // before the start.
    EXPECT_FALSE(m_pPane->ChangeMainGraph(3, "KDJ", CRect(0, 10, 10, 0)));
    EXPECT_FALSE(m_pPane->ChangeMainGraph(-1, "KDJ", CRect(0, 10, 10, 0)));
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(before[i], Graph(i));

    // "K" on a time-chart pane: K-line and "VOLUME", then the K-line in place.
    Pane()->RemoveGraphsForRebuild();
    m_pPane->SetPeriod(1, FALSE);
    FillPane({GRAPH_TIME, GRAPH_SPECIAL_VOLUME});
    EXPECT_TRUE(m_pPane->ChangeMainGraph(0, "K", Graph(0)->m_rectGraph));
    ASSERT_EQ(2, m_pPane->GetGraphCount());
    EXPECT_EQ(GRAPH_KLINE, Type(0));
    EXPECT_EQ("VOLUME", FormulaName(1));
    // Past the graphs the rebuild leaves: the rebuild alone.
    Pane()->RemoveGraphsForRebuild();
    FillPane({GRAPH_TIME, GRAPH_FORMULA, GRAPH_FORMULA});
    // The pane starts with three graphs, so index 2 is valid on entry, but the rebuild leaves two
    // and nothing remains to replace. FALSE therefore does not mean an unchanged pane: the time
    // chart has already given way to the K-line.
    EXPECT_FALSE(m_pPane->ChangeMainGraph(2, "KDJ", Graph(2)->m_rectGraph));
    ASSERT_EQ(2, m_pPane->GetGraphCount());
    EXPECT_EQ(GRAPH_KLINE, Type(0));

    // A volume chart of any case counts as volume.
    CSelfGraph volume(CRect(0, 10, 10, 0), m_pPane, "volume");
    EXPECT_TRUE(m_pPane->IsVolumeGraph(&volume));
    CSelfGraph rsi(CRect(0, 10, 10, 0), m_pPane, "RSI");
    EXPECT_FALSE(m_pPane->IsVolumeGraph(&rsi));
}

// A graph replaced with a goods overlay gives its goods up once.
TEST_F(PaneCommands, ReplacingAGraphReleasesItsOverlaidGoods)
{
    FillPane({GRAPH_KLINE, GRAPH_FORMULA});
    m_pPane->m_nActiveGraph = 0;
    OverlayDirect(1); // goods 8
    ASSERT_EQ(1, m_pPane->m_arOverlayGoods.GetSize());
    // 2 is the starting registration plus the one of the overlay. After the replacement it must be
    // 1 again: 2 would mean that nothing was released, and 0 that it was released twice.
    EXPECT_EQ(2, m_prices->Registrations(8));
    EXPECT_EQ(1, m_cache->References(8, 1440));
    EXPECT_TRUE(m_pPane->ChangeMainGraph(0, "BAR", Graph(0)->m_rectGraph));
    EXPECT_EQ(0, m_pPane->m_arOverlayGoods.GetSize());
    EXPECT_EQ(1, m_prices->Registrations(8));
    EXPECT_EQ(0, m_cache->References(8, 1440));
    ExpectReferencesHeld();
}

// ---- Window count -------------------------------------------------------------------------------------------

TEST_F(PaneCommands, WindowCount)
{
    // The next-count command goes from 2 graphs to 3, and from 6 it wraps round to 1. Graphs are
    // made from the pane's name list by position, which is why "VOLUME", "RSI" and, at position 5,
    // "BIAS" appear.
    FillPane({GRAPH_KLINE, GRAPH_FORMULA});
    Command(ID_GRAPH_NEXT_COUNT);
    ASSERT_EQ(3, m_pPane->GetGraphCount());
    EXPECT_EQ(GRAPH_KLINE, Type(0));
    EXPECT_EQ("VOLUME", FormulaName(1));
    EXPECT_EQ("RSI", FormulaName(2));
    EXPECT_EQ(3, m_pPane->m_nGraphCount);
    // The main indicator over graph 0.
    ASSERT_EQ(1, Graph(0)->GetOverlayCount());
    EXPECT_EQ("MA", Gf_GetFormulaChartName(Graph(0)->GetOverlay(0)));
    Command(ID_GRAPH_COUNT_LAST);
    ASSERT_EQ(6, m_pPane->GetGraphCount());
    EXPECT_EQ("BIAS", FormulaName(5));
    Command(ID_GRAPH_NEXT_COUNT);
    EXPECT_EQ(1, m_pPane->GetGraphCount());

    // "DULVOL" at position 0 is a formula chart of that name; no main indicator without one.
    lstrcpynA(m_pPane->m_szGraphNames[0], "DULVOL", GRAPH_NAME_SIZE);
    m_pPane->m_strMainIndicator.Empty();
    // The count commands have consecutive ids starting at one window, so an offset of 1 asks for
    // two windows and an offset of 3 for four.
    Command(ID_GRAPH_COUNT_FIRST + 1);
    ASSERT_EQ(2, m_pPane->GetGraphCount());
    EXPECT_EQ("DULVOL", FormulaName(0));
    EXPECT_EQ(0, Graph(0)->GetOverlayCount());

    // Four windows at the tick period: the message, then a day; one window stays at ticks.
    lstrcpynA(m_pPane->m_szGraphNames[0], "K", GRAPH_NAME_SIZE);
    m_pPane->SetPeriod(0, FALSE);
    // A single window is allowed at the tick period, so neither the period changes nor a box
    // appears. The four windows requested next need the day period.
    Command(ID_GRAPH_COUNT_FIRST);
    EXPECT_EQ(0, m_pPane->m_nPeriod);
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    Command(ID_GRAPH_COUNT_FIRST + 3);
    EXPECT_EQ(1440, m_pPane->m_nPeriod);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("K线不能在TICK档显示!\n当前时间单位将被转换为日档!", m_recorder.m_boxes[0].m_strText);
    EXPECT_STREQ("提示", m_recorder.m_boxes[0].m_strCaption);
    EXPECT_EQ(4, m_pPane->GetGraphCount());

    // A logarithmic main chart makes every graph and child logarithmic; only the last has the time axis.
    m_pPane->m_strMainIndicator = "MA";
    m_pPane->m_bShowTimeAxis = 1;
    // The mode is set on a chart that the next command replaces. The new graphs and their children
    // must take it over from the old main chart.
    Graph(0)->m_byScaleMode = SCALE_LOG;
    Command(ID_GRAPH_COUNT_FIRST + 2);
    ASSERT_EQ(3, m_pPane->GetGraphCount());
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(SCALE_LOG, Graph(i)->m_byScaleMode) << i;
        for (int k = 0; k < Graph(i)->GetOverlayCount(); k++)
            EXPECT_EQ(SCALE_LOG, Graph(i)->GetOverlay(k)->m_byScaleMode);
        EXPECT_EQ(i == 2, Graph(i)->IsShowTimeAxis() != 0) << i;
    }
    ExpectReferencesHeld();
}

// ---- Periods ------------------------------------------------------------------------------------------

TEST_F(PaneCommands, PeriodChangeMovesEveryReference)
{
    // Two overlays besides the main goods give three references to move, for goods 7, 8 and 9.
    FillPane({GRAPH_KLINE, GRAPH_FORMULA});
    m_pPane->m_nActiveGraph = 0;
    OverlayDirect(1);
    OverlayDirect(2);
    ASSERT_EQ(2, m_pPane->m_arOverlayGoods.GetSize());
    // These two values are set so that the reset by the period change can be seen.
    Graph(1)->m_nFirstIndex = 40;
    Graph(1)->m_fMaxValue = 7.0f;
    m_pPane->SetPeriod(5, TRUE);
    EXPECT_EQ(5, m_pPane->m_nPeriod);
    EXPECT_EQ(5, Pane()->RegisteredPeriod());
    // Both periods are checked, because a reference that was added at 5 but never released at 1440
    // would pass a check of the new period alone.
    for (WORD w : {7, 8, 9})
    {
        EXPECT_EQ(0, m_cache->References(w, 1440)) << w;
        EXPECT_EQ(1, m_cache->References(w, 5)) << w;
    }
    // The period change puts the visible range back to 0 and -1 and the value range to 0 and
    // 99999, so nothing computed from the old bars remains.
    EXPECT_EQ(0, Graph(1)->m_nFirstIndex);
    EXPECT_EQ(-1, Graph(1)->m_nLastIndex);
    EXPECT_EQ(0.0f, Graph(1)->m_fMaxValue);
    EXPECT_EQ(99999.0f, Graph(1)->m_fMinValue);
    ExpectReferencesHeld();

    // The n-day command with 3; cancelled, nothing changes.
    g_nPeriodLength = 3;
    // The dialog is cancelled first with a length already filled in, which shows that the command
    // goes by the dialog's result and not by its fields.
    g_nPeriodDialogResult = IDCANCEL;
    Command(ID_GRAPH_PERIOD_DAYS);
    EXPECT_EQ(5, m_pPane->m_nPeriod);
    g_nPeriodDialogResult = IDOK;
    Command(ID_GRAPH_PERIOD_DAYS);
    EXPECT_EQ(1, g_nPeriodUnitSeen);
    // The period is counted in minutes: 3 days give 3 * 1440 = 4320. A length of 7 in minutes
    // stays 7, and the month is 28800, that is 20 days of 1440.
    EXPECT_EQ(4320, m_pPane->m_nPeriod);
    g_nPeriodLength = 7;
    Command(ID_GRAPH_PERIOD_MINUTES);
    EXPECT_EQ(0, g_nPeriodUnitSeen);
    EXPECT_EQ(7, m_pPane->m_nPeriod);
    Command(ID_GRAPH_PERIOD_15);
    EXPECT_EQ(15, m_pPane->m_nPeriod);
    Command(ID_GRAPH_PERIOD_MONTH);
    EXPECT_EQ(28800, m_pPane->m_nPeriod);
    ExpectReferencesHeld();

    // A time chart refuses every period but one minute.
    Pane()->RemoveGraphsForRebuild();
    // The period has to be one minute before the time chart is added, since SetPeriod refuses
    // other values from then on.
    m_pPane->SetPeriod(1, FALSE);
    FillPane({GRAPH_TIME});
    m_recorder.m_boxes.clear();
    m_pPane->SetPeriod(5, TRUE);
    EXPECT_EQ(1, m_pPane->m_nPeriod);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("时间图只能在分钟档中显示!", m_recorder.m_boxes[0].m_strText);
    EXPECT_STREQ("错误", m_recorder.m_boxes[0].m_strCaption);
    EXPECT_EQ(1, m_pPane->m_bMouseReady);
    ExpectReferencesHeld();
}

TEST_F(PaneCommands, RefreshDeletesTheFileOfThePeriod)
{
    // Each row names the one file that must disappear. Minutes, multiples of 15 minutes and days
    // have separate files, and the period 7200, five days of 1440 minutes, uses the day file. At
    // the tick period even the "T" file stays.
    struct Case
    {
        int nPeriod;
        const char* pszFile; // NULL none
    } cases[] = {{15, "7CU050115M.dat"}, {5, "7CU0501M.dat"}, {7200, "7CU0501D.dat"}, {0, NULL}};
    const char* files[] = {"7CU050115M.dat", "7CU0501M.dat", "7CU0501D.dat", "7CU0501T.dat"};
    FillPane({GRAPH_KLINE});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nPeriod);
        // All four files are written again for every row, so the one missing afterwards was
        // removed by this row's command.
        for (const char* f : files)
            WriteFileBytes(m_model->PathOf((std::string("Data\\") + f).c_str()), {1, 2, 3});
        m_pPane->SetPeriod(c.nPeriod, FALSE);
        m_cache->References(7, c.nPeriod);
        // Mode 1 is the one the cursor command sets. The refresh must end it, as the check for 0
        // below shows.
        m_pPane->m_nMouseMode = 1;
        Command(ID_GRAPH_REFRESH_HISTORY);
        for (const char* f : files)
        {
            const bool bGone = c.pszFile != NULL && strcmp(f, c.pszFile) == 0;
            EXPECT_EQ(!bGone, FileExists(m_model->PathOf((std::string("Data\\") + f).c_str()))) << f;
        }
        EXPECT_EQ(0, m_pPane->m_nMouseMode);
        ExpectReferencesHeld();
    }
}

// An entry only this pane held is made anew by the refresh.
TEST_F(PaneCommands, RefreshRenewsTheEntries)
{
    FillPane({GRAPH_KLINE});
    CGraphData* pBefore = GpGraphDataMgr->FindData(7, 1440);
    ASSERT_NE(nullptr, pBefore);
    // Marks the old entry. The two addresses are no proof of a new entry, because a freed block
    // can be used again, but an entry made anew has this flag at 0.
    pBefore->m_bValid = 1;
    Command(ID_GRAPH_REFRESH_HISTORY);
    CGraphData* pAfter = GpGraphDataMgr->FindData(7, 1440);
    ASSERT_NE(nullptr, pAfter);
    EXPECT_EQ(0, pAfter->m_bValid);
    EXPECT_EQ(1, pAfter->m_nRefCount);
}

// ---- Overlays -------------------------------------------------------------------------------------------

TEST_F(PaneCommands, ArithmeticOverlayLeavesOneChart)
{
    FillPane({GRAPH_KLINE, GRAPH_FORMULA, GRAPH_FORMULA, GRAPH_FORMULA, GRAPH_FORMULA});
    // Graph 2 is a formula chart, which cannot take a goods overlay, so the command must end
    // before it opens a dialog.
    m_pPane->m_nActiveGraph = 2;
    OverlayDirect(1); // not a goods chart: nothing
    EXPECT_TRUE(m_recorder.m_dialogs.empty());
    m_pPane->m_nActiveGraph = 0;
    EXPECT_EQ(1.0f, m_pPane->GetOverlayRatio());
    // Position 2 is goods 9. The multiply mode reduces five graphs to one, whose own type becomes
    // the arithmetic type, and the chart of goods 9 becomes its child with the same type. The
    // dialog's 2.5 then comes back from GetOverlayRatio, which gave 1 before.
    g_overlay = OverlayAnswer{2, OVERLAY_MODE_MULTIPLY, 2.5f};
    Command(ID_GRAPH_OVERLAY_GOODS);
    ASSERT_EQ(1, m_pPane->GetGraphCount());
    EXPECT_EQ(GRAPH_PRICE_MULTIPLY, Type(0));
    ASSERT_EQ(1, Graph(0)->GetOverlayCount());
    CGraph* pChild = Graph(0)->GetOverlay(0);
    EXPECT_EQ(GRAPH_PRICE_MULTIPLY, pChild->m_wGraphType);
    EXPECT_EQ(9, pChild->m_wOverlayGoodsId);
    EXPECT_EQ(2.5f, m_pPane->GetOverlayRatio());
    EXPECT_EQ(0, m_pPane->m_nActiveGraph);
    EXPECT_TRUE(m_recorder.m_boxes.empty()); // no same-scale question
    ExpectReferencesHeld();

    // A direct overlay on a price-arithmetic chart adds nothing.
    OverlayDirect(3);
    EXPECT_EQ(1, Graph(0)->GetOverlayCount());
    EXPECT_EQ(1, m_pPane->m_arOverlayGoods.GetSize());
    ExpectReferencesHeld();
    // Cancelled: nothing.
    g_overlay = OverlayAnswer{3, OVERLAY_MODE_ADD, 1.0f, IDCANCEL};
    Command(ID_GRAPH_OVERLAY_GOODS);
    EXPECT_EQ(GRAPH_PRICE_MULTIPLY, Type(0));
    ExpectReferencesHeld();
}

TEST_F(PaneCommands, DirectOverlaysAskTheScaleAndShowTheNewestAxis)
{
    FillPane({GRAPH_KLINE, GRAPH_FORMULA});
    m_pPane->m_nActiveGraph = 0;
    // Both graphs start away from the linear scale, so the check at the end shows that an overlay
    // resets every graph of the pane and not just the selected one.
    Graph(0)->m_byScaleMode = SCALE_LOG;
    Graph(1)->m_byScaleMode = SCALE_PERCENT;
    OverlayDirect(1, IDYES);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("同比例叠加?", m_recorder.m_boxes[0].m_strText);
    EXPECT_STREQ("选择叠加模式", m_recorder.m_boxes[0].m_strCaption);
    // The answer is kept as 1 for yes and 2 for no, and each overlay made carries its own
    // same-scale flag from it.
    EXPECT_EQ(1, m_pPane->m_nSameScaleAnswer);
    OverlayDirect(2, IDNO);
    EXPECT_EQ(2, m_pPane->m_nSameScaleAnswer);
    ASSERT_EQ(2, Graph(0)->GetOverlayCount());
    CGraph* pFirst = Graph(0)->GetOverlay(0);
    CGraph* pSecond = Graph(0)->GetOverlay(1);
    EXPECT_EQ(GRAPH_KLINE, pSecond->m_wGraphType);
    EXPECT_TRUE(pFirst->m_bSameScaleOverlay);
    EXPECT_FALSE(pSecond->m_bSameScaleOverlay);
    // The second overlay takes the value axis and the name away from the first, so a single
    // overlay shows them at a time.
    EXPECT_FALSE(pFirst->IsShowValueAxis());
    EXPECT_FALSE(pFirst->IsShowName());
    EXPECT_TRUE(pSecond->IsShowValueAxis());
    EXPECT_TRUE(pSecond->IsShowName());
    // Overlay indexes count from 1, so the second overlay has 2, while its position in the graph
    // is 1.
    EXPECT_EQ(2, pSecond->m_chOverlayIndex);
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(SCALE_LINEAR, Graph(i)->m_byScaleMode);
    EXPECT_EQ(2, m_pPane->m_nOverlayGoodsCount);
    EXPECT_NE(::GetCapture(), m_pPane->m_hWnd);
    ExpectReferencesHeld();
}

TEST_F(PaneCommands, RemovingOverlays)
{
    FillPane({GRAPH_KLINE});
    m_pPane->m_nActiveGraph = 0;
    OverlayDirect(1);
    CGraph* pMain = Graph(0);
    // Not selected: nothing.
    m_pPane->m_bActiveIsGraph = 0;
    m_pPane->m_nActiveChild = 0;
    Command(ID_GRAPH_REMOVE_KLINE_OVERLAY);
    EXPECT_EQ(1, pMain->GetOverlayCount());
    // The last overlay removed with 10089: goods released and dropped, both indicator texts empty.
    pMain->GetOverlay(0)->m_bSelected = 1;
    // The global text is filled so that its clearing can be seen. Removing a K-line overlay has to
    // empty it along with the pane's own text.
    g_strMainIndicator = "MA";
    Command(ID_GRAPH_REMOVE_KLINE_OVERLAY);
    EXPECT_EQ(0, pMain->GetOverlayCount());
    EXPECT_TRUE(m_pPane->m_strMainIndicator.IsEmpty());
    EXPECT_TRUE(g_strMainIndicator.IsEmpty());
    EXPECT_EQ(-1, m_pPane->m_nActiveChild);
    EXPECT_EQ(1, m_pPane->m_bActiveIsGraph);
    ExpectReferencesHeld();
    // The next period change leaves the other panes' references alone.
    const int nOther = (GpGraphDataMgr->AddData(8, 1440), 1);
    m_pPane->SetPeriod(5, FALSE);
    EXPECT_EQ(nOther, m_cache->References(8, 1440));
    // The test gives back the reference it took itself, since the pane knows nothing of it.
    GpGraphDataMgr->ReleaseData(8, 1440);

    // 10085 on a three-line formula overlay with a count of 2 leaves 0.
    CSelfGraph* pFormula = new CSelfGraph(1, pMain->m_rectGraph, m_pPane, "KDJ");
    pFormula->m_wLineCount = 3;
    pFormula->m_bSelected = 1;
    pMain->AddOverlay(pFormula);
    // Three lines against a count of 2 would take the count to -1, so this checks that it stops at
    // 0.
    m_pPane->m_nOverlayGoodsCount = 2;
    m_pPane->m_nActiveChild = 0;
    m_pPane->m_bActiveIsGraph = 0;
    m_pPane->m_strMainIndicator = "MA";
    Command(ID_GRAPH_REMOVE_OVERLAY);
    EXPECT_EQ(0, pMain->GetOverlayCount());
    EXPECT_EQ(0, m_pPane->m_nOverlayGoodsCount);
    EXPECT_EQ("MA", m_pPane->m_strMainIndicator); // 10085 keeps the indicator

    // 10085 on a goods overlay: released once and dropped.
    OverlayDirect(2);
    // A goods overlay goes through the same command as the formula overlay above, but it must also
    // return its history reference and its price registration.
    pMain->GetOverlay(0)->m_bSelected = 1;
    m_pPane->m_nActiveChild = 0;
    m_pPane->m_bActiveIsGraph = 0;
    Command(ID_GRAPH_REMOVE_OVERLAY);
    EXPECT_EQ(0, m_pPane->m_arOverlayGoods.GetSize());
    ExpectReferencesHeld();
}

TEST_F(PaneCommands, GoodsChoiceShowsTheChosenGoods)
{
    FillPane({GRAPH_KLINE});
    // Position 2 selects goods 9, which then replaces goods 7 as the main goods. The reference
    // check demands a single cache entry, so the one for goods 7 must be gone.
    g_overlay = OverlayAnswer{2, 0, 1.0f};
    Command(ID_GRAPH_CHOOSE_GOODS);
    ASSERT_EQ(1u, m_recorder.m_dialogs.size());
    EXPECT_EQ(1, g_nHideModeSeen); // the dialog without its mode list
    EXPECT_EQ(9, m_pPane->m_wGoodsId);
    EXPECT_EQ(2, m_pPane->m_nGoodsListPos);
    ExpectReferencesHeld();
}

TEST_F(PaneCommands, ExRightsModes)
{
    FillPane({GRAPH_KLINE});
    m_pPane->m_nActiveGraph = 0;
    Command(ID_GRAPH_POWER_FORWARD);
    EXPECT_EQ(1, m_pPane->m_byPowerMode);
    EXPECT_EQ(0, m_pPane->m_nPrevPowerMode);
    EXPECT_FALSE(m_pPane->m_bRecalcValues);
    // A stock without ex-rights records: the message, then none.
    m_pPane->m_wPowerGoods = m_pPane->m_wGoodsId;
    m_pPane->m_bPowerMissing = TRUE;
    Command(ID_GRAPH_POWER_BACKWARD);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("无该股票除权资料 !", m_recorder.m_boxes[0].m_strText);
    EXPECT_EQ(0, m_pPane->m_byPowerMode);
    // The mode asked for, 2, is remembered here although the mode in force is 0.
    EXPECT_EQ(2, m_pPane->m_nPrevPowerMode);
    EXPECT_FALSE(m_pPane->m_bRecalcValues);
    Command(ID_GRAPH_POWER_NONE);
    EXPECT_EQ(0, m_pPane->m_byPowerMode);
    EXPECT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_NE(::GetCapture(), m_pPane->m_hWnd);
}

// ---- The reference invariant --------------------------------------------------------------------------------

TEST_F(PaneCommands, RandomCommandsKeepOneReferencePerDrawnGoods)
{
    FillPane({GRAPH_KLINE, GRAPH_FORMULA});
    // The fixed seed gives the same sequence of commands in every run, so a failing step can be
    // repeated.
    std::mt19937 random(63);
    // The overlay command is listed twice and so makes up 2 of 18 entries, which gives the removal
    // commands more to remove.
    const UINT commands[] = {ID_GRAPH_PERIOD_1,     ID_GRAPH_PERIOD_5,     ID_GRAPH_PERIOD_DAY,
                             ID_GRAPH_PERIOD_WEEK,  ID_GRAPH_KLINE,        ID_GRAPH_BAR,
                             ID_GRAPH_CLOSE_PRICE,  ID_GRAPH_TOWER,        ID_GRAPH_TIME_CHART,
                             ID_GRAPH_TICK_CHART,   ID_GRAPH_COUNT_FIRST,  ID_GRAPH_COUNT_FIRST + 2,
                             ID_GRAPH_NEXT_COUNT,   ID_GRAPH_OVERLAY_GOODS, ID_GRAPH_OVERLAY_GOODS,
                             ID_GRAPH_REMOVE_OVERLAY, ID_GRAPH_REMOVE_KLINE_OVERLAY, ID_GRAPH_REFRESH_HISTORY};
    for (int nStep = 0; nStep < 300; nStep++)
    {
        const UINT nID = commands[random() % (sizeof(commands) / sizeof(commands[0]))];
        SCOPED_TRACE(testing::Message() << "step " << nStep << " command " << nID);
        // Gives -1, 0 or 1, so commands also run with no graph selected and with an index that may
        // lie past the last graph.
        m_pPane->m_nActiveGraph = (int)(random() % 3) - 1;
        if (nID == ID_GRAPH_OVERLAY_GOODS)
        {
            // About one overlay in four uses a mode from 1 to 4, the rest are direct. Positions 1
            // to 3 give goods 8, 9 or 23, never the main goods 7.
            const BYTE byMode = random() % 4 == 0 ? (BYTE)(1 + random() % 4) : OVERLAY_MODE_DIRECT;
            g_overlay = OverlayAnswer{(int)(1 + random() % 3), byMode, 2.0f};
            m_recorder.m_boxAnswers.push_back(IDYES);
        }
        if (nID == ID_GRAPH_REMOVE_OVERLAY || nID == ID_GRAPH_REMOVE_KLINE_OVERLAY)
        {
            // Select some child.
            CGraph* pGraph = m_pPane->GetGraph(m_pPane->m_nActiveGraph);
            // The graph can be null, because the index may be -1 or too large. Without a child to
            // select, the removal command is still sent and must leave the counts right.
            if (pGraph != NULL && pGraph->GetOverlayCount() > 0)
            {
                m_pPane->m_nActiveChild = (int)(random() % pGraph->GetOverlayCount());
                m_pPane->m_bActiveIsGraph = 0;
                pGraph->GetOverlay(m_pPane->m_nActiveChild)->m_bSelected = 1;
            }
        }
        Command(nID);
        // An overlay that was refused asks no question and leaves its answer behind. It is cleared
        // here so that it cannot answer a box of a later step.
        m_recorder.m_boxAnswers.clear();
        ExpectReferencesHeld();
        // Stops at the first bad step, since a lost or extra reference would make the following
        // steps fail as well and hide the command that caused it.
        if (HasFailure())
            break;
    }
}

// ---- Display ------------------------------------------------------------------------------------------------

TEST_F(PaneCommands, CursorCommandShowsAndHidesTheCrossHair)
{
    CTestGraph* pMain = AddGraph(CRect(0, kClientHeight, kClientWidth, 0), GRAPH_CLOSE_PRICE);
    pMain->m_nFirstIndex = 0;
    pMain->m_nLastIndex = -1;
    // The test compares pixels of the window, so the pane has to be visible and fully painted
    // before the first picture is taken.
    ShowOnTopWithFocus();
    testsupport::PumpFor(20);
    const std::vector<DWORD> before = WindowPixels();
    Command(ID_GRAPH_CURSOR);
    EXPECT_EQ(1, m_pPane->m_nMouseMode);
    EXPECT_NE(before, WindowPixels());
    Command(ID_GRAPH_CURSOR);
    testsupport::PumpFor(20);
    EXPECT_EQ(0, m_pPane->m_nMouseMode);
    // The picture must equal the first one exactly, so that no part of the cross-hair is left on
    // the chart.
    EXPECT_EQ(before, WindowPixels());

    // A price/volume table has no cursor.
    Pane()->RemoveGraphsForRebuild();
    AddGraph(CRect(0, kClientHeight, kClientWidth, 0), GRAPH_PRICE_VOLUME_TABLE);
    Command(ID_GRAPH_CURSOR);
    EXPECT_EQ(0, m_pPane->m_nMouseMode);
}

TEST_F(PaneCommands, ScaleModesOfOneGraphOrAll)
{
    FillPane({GRAPH_KLINE, GRAPH_FORMULA, GRAPH_FORMULA});
    // The child hangs on graph 0 while graph 1 is selected. It shows both sides of the rule: the
    // single-graph command leaves it alone, and the commands for all graphs reach children as
    // well.
    CTestGraph* pChild = new CTestGraph(Graph(0)->m_rectGraph, m_pPane, GRAPH_FORMULA);
    pChild->m_chOverlayIndex = 1;
    Graph(0)->AddOverlay(pChild);
    m_pPane->m_nActiveGraph = 1;
    Command(ID_GRAPH_SCALE_LOG);
    EXPECT_EQ(SCALE_LOG, Graph(1)->m_byScaleMode);
    EXPECT_EQ(SCALE_LINEAR, Graph(0)->m_byScaleMode);
    EXPECT_EQ(SCALE_LINEAR, Graph(2)->m_byScaleMode);
    EXPECT_EQ(SCALE_LINEAR, pChild->m_byScaleMode);
    Command(ID_GRAPH_SCALE_ALL_PERCENT);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(SCALE_PERCENT, Graph(i)->m_byScaleMode) << i;
    EXPECT_EQ(SCALE_PERCENT, pChild->m_byScaleMode);
    Command(ID_GRAPH_SCALE_ALL_LOG);
    EXPECT_EQ(SCALE_LOG, pChild->m_byScaleMode);
    // 33902 and 34032 are taken and change nothing.
    Command(ID_GRAPH_IGNORED_FIRST);
    Command(ID_GRAPH_IGNORED_SECOND);
    EXPECT_EQ(3, m_pPane->GetGraphCount());
}

TEST_F(PaneCommands, DragViewSwitchedOffDuringADrag)
{
    FillPane({GRAPH_KLINE, GRAPH_FORMULA});
    CTestGraph* pChild = new CTestGraph(Graph(0)->m_rectGraph, m_pPane, GRAPH_FORMULA);
    Graph(0)->AddOverlay(pChild);
    // Without a main frame that names the active pane's place the option is disabled.
    Command(ID_GRAPH_DRAG_VIEW);
    EXPECT_FALSE(m_pPane->m_bDragView);
    // The pane's own road (its message filter's) reaches it all the same.
    m_pPane->OnToggleDragView();
    EXPECT_TRUE(m_pPane->m_bDragView);
    // Sets up a drag in progress by hand: mode 4 is current and 0 is the mode to return to. The
    // offsets are those a drag would have left on both graphs and on the child.
    m_pPane->m_nPrevMouseMode = 0;
    m_pPane->m_nMouseMode = 4;
    Graph(0)->m_sizeGraphOffset = CSize(30, 5);
    Graph(1)->m_sizeGraphOffset = CSize(30, 5);
    pChild->m_sizeGraphOffset = CSize(30, 5);
    // Switching off in the middle of a drag must restore the previous mouse mode and clear every
    // offset, the child's included. Otherwise the charts would stay shifted with no drag left to
    // move them back.
    m_pPane->OnDragViewCommand();
    EXPECT_FALSE(m_pPane->m_bDragView);
    EXPECT_EQ(0, m_pPane->m_nMouseMode);
    EXPECT_EQ(CSize(0, 0), Graph(0)->m_sizeGraphOffset);
    EXPECT_EQ(CSize(0, 0), Graph(1)->m_sizeGraphOffset);
    EXPECT_EQ(CSize(0, 0), pChild->m_sizeGraphOffset);
    // Switched on again: nothing else changes.
    Graph(0)->m_sizeGraphOffset = CSize(8, 0);
    m_pPane->OnDragViewCommand();
    EXPECT_EQ(CSize(8, 0), Graph(0)->m_sizeGraphOffset);
}

TEST_F(PaneCommands, CostDistributionMakesItsTipsOnce)
{
    FillPane({GRAPH_KLINE});
    ASSERT_EQ(nullptr, m_pPane->m_pCostTip[0]);
    Command(ID_GRAPH_COST_DISTRIBUTION); // disabled without a main frame
    EXPECT_EQ(0, m_pPane->m_bShowCostDistribution);
    // Called directly, because the command sent above does not get through while its option is
    // disabled.
    m_pPane->OnCostDistribution();
    EXPECT_EQ(1, m_pPane->m_bShowCostDistribution);
    CChartTip* pTip = m_pPane->m_pCostTip[0];
    EXPECT_NE(nullptr, pTip);
    // Hides the display but keeps the tip, so the pointer stays the same and a later switch does
    // not have to create it again.
    m_pPane->OnCostDistribution();
    EXPECT_EQ(0, m_pPane->m_bShowCostDistribution);
    EXPECT_EQ(pTip, m_pPane->m_pCostTip[0]);
}

// Lines stored for the goods and period come back on the chart that replaces
// the main chart, and follow the period.
TEST_F(PaneCommands, StoredLinesReappearAfterATypeChangeAndFollowThePeriod)
{
    // The global store is replaced by a local one, so the lines found on the chart are those added
    // here. The old pointer goes back at the end.
    CAnalysisMgr* pOldStore = GpAnalysisMgr;
    CAnalysisMgr store;
    GpAnalysisMgr = &store;
    AnalysisLineRecord* pRecord = (AnalysisLineRecord*)Gf_AllocAnalysisBlock(sizeof(AnalysisLineRecord));
    AnalysisPoint* pPoints = (AnalysisPoint*)Gf_AllocAnalysisBlock(sizeof(AnalysisPoint) * 2);
    // The value 12.5 marks the point, so the later check can tell that the chart shows this line.
    pPoints[0].m_fValue = 12.5f;
    ASSERT_TRUE(store.AddLine(7, 1440, pRecord, pPoints, 2));
    FillPane({GRAPH_CLOSE_PRICE, GRAPH_FORMULA});
    m_pPane->m_nActiveGraph = 0;
    Command(ID_GRAPH_KLINE);
    ASSERT_EQ(GRAPH_KLINE, Type(0));
    ASSERT_EQ(1, Graph(0)->m_arrLinePoints[1].GetSize());
    EXPECT_FLOAT_EQ(12.5f, ((AnalysisPoint*)Graph(0)->m_arrLinePoints[1][0])->m_fValue);
    // Another period has no lines stored; back at the day they return.
    m_pPane->SetPeriod(5, FALSE);
    // The lines belong to goods and period together. At period 5 the chart must drop them,
    // although the goods is unchanged and the store still holds them.
    EXPECT_EQ(0, Graph(0)->m_arrLinePoints[1].GetSize());
    m_pPane->SetPeriod(1440, FALSE);
    EXPECT_EQ(1, Graph(0)->m_arrLinePoints[1].GetSize());
    // A table has none.
    Command(ID_GRAPH_PRIVOL_TABLE);
    EXPECT_EQ(0, Graph(0)->m_arrLinePoints[1].GetSize());
    // The pane lives until TearDown, but the store ends with this test. Removing the graphs first
    // leaves no chart with lines from a store that is gone.
    Pane()->RemoveGraphsForRebuild();
    GpAnalysisMgr = pOldStore;
}

// The state handlers of the scale modes check by the selected graph; the chart
// options are disabled while no main frame names the active pane's place.
TEST_F(PaneCommands, StateHandlers)
{
    FillPane({GRAPH_KLINE, GRAPH_FORMULA});
    // The two graphs get different modes, so the checked item shows which graph the handler looked
    // at.
    Graph(0)->m_byScaleMode = SCALE_PERCENT;
    Graph(1)->m_byScaleMode = SCALE_LOG;
    HMENU hMenu = ::CreatePopupMenu();
    const UINT ids[] = {ID_GRAPH_SCALE_ALL_LINEAR, ID_GRAPH_SCALE_ALL_PERCENT, ID_GRAPH_SCALE_ALL_LOG,
                        ID_GRAPH_COST_DISTRIBUTION, ID_GRAPH_DRAG_VIEW, ID_GRAPH_UNCHECKED, ID_GRAPH_CURSOR};
    for (UINT nID : ids)
        ::AppendMenuA(hMenu, MF_STRING, nID, "x");
    // Builds the update object for one menu item, lets the pane's handler act on it and reads the
    // result from the real menu. The second argument of DoUpdate is FALSE, so an item without a
    // handler is not greyed automatically, and a grey item therefore means that a handler disabled
    // it.
    auto State = [&](UINT nID) {
        CCmdUI state;
        state.m_nID = nID;
        state.m_pMenu = CMenu::FromHandle(hMenu);
        state.m_nIndex = 0;
        for (UINT i = 0; i < sizeof(ids) / sizeof(ids[0]); i++)
            if (ids[i] == nID)
                state.m_nIndex = i;
        state.m_nIndexMax = sizeof(ids) / sizeof(ids[0]);
        state.DoUpdate(m_pPane, FALSE);
        return ::GetMenuState(hMenu, nID, MF_BYCOMMAND);
    };
    // With no graph selected the handlers use graph 0, whose percent mode is then the checked one.
    m_pPane->m_nActiveGraph = -1; // the first graph stands for none
    EXPECT_EQ(0u, State(ID_GRAPH_SCALE_ALL_LINEAR) & MF_CHECKED);
    EXPECT_NE(0u, State(ID_GRAPH_SCALE_ALL_PERCENT) & MF_CHECKED);
    m_pPane->m_nActiveGraph = 1;
    EXPECT_EQ(0u, State(ID_GRAPH_SCALE_ALL_PERCENT) & MF_CHECKED);
    EXPECT_NE(0u, State(ID_GRAPH_SCALE_ALL_LOG) & MF_CHECKED);
    for (UINT nID : {ID_GRAPH_COST_DISTRIBUTION, ID_GRAPH_DRAG_VIEW, ID_GRAPH_UNCHECKED})
        EXPECT_NE(0u, State(nID) & MF_GRAYED) << nID;
    // The cursor command has no such condition, which shows that the greying above is not applied
    // to every item.
    EXPECT_EQ(0u, State(ID_GRAPH_CURSOR) & MF_GRAYED);
    ::DestroyMenu(hMenu);
}

// A chart name typed at the tick period drops the sub-graphs: their overlaid goods are released once.
TEST_F(PaneCommands, TypedChartAtTheTickPeriodReleasesTheDroppedGraphsGoods)
{
    // Both graphs are K-lines, so the overlay can go on the second one, which is the graph dropped
    // later.
    FillPane({GRAPH_KLINE, GRAPH_KLINE});
    m_pPane->m_nActiveGraph = 1;
    OverlayDirect(1);
    ASSERT_EQ(1, Graph(1)->GetOverlayCount());
    m_pPane->SetPeriod(0, FALSE);
    ExpectReferencesHeld();
    // Typing "K" at the tick period moves the pane to the day period and leaves one graph. Goods 8
    // was overlaid on the dropped graph, so its reference must go as well and not be carried into
    // the new period.
    m_pPane->OnKeyboardInput("K");
    EXPECT_EQ(1440, m_pPane->m_nPeriod);
    EXPECT_EQ(1, m_pPane->GetGraphCount());
    EXPECT_EQ(0, m_pPane->m_arOverlayGoods.GetSize());
    ExpectReferencesHeld();
}
