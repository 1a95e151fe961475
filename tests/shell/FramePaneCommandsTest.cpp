// The main frame's page and pane queries and commands over fake panes: view
// types and pane areas, the default goods, the goods the user may not see,
// chart, period, news, market statistics, goods group, link, zoom and focus
// commands, and the tab bar's page message.
#include "EmptyPane.h"
#include "FrameCommandsTestSupport.h"
#include "GoodsManager.h"
#include "GroupManager.h"
#include "GroupServices.h"
#include "Portvale.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Fixture for tests that need a known arrangement of panes. A test builds the frame with
// CreateFrame, places fakes or calls MakeTwoRows, sends a command id, and then reads the outcome
// from the active pane, the fakes' fields, the g_paneCalls record, message boxes or files.
class FramePaneTest : public FrameCommandsFixture
{
protected:
    // Row 0: a chart pane (graph type 110) and an empty pane; row 1: a quote
    // pane and a news pane. Returns whether the layout was made.
    bool MakeTwoRows()
    {
        // The order of splits matters. The first split gives one row of two panes, the split with
        // 1 puts a new row above it, so that the old row becomes row 1, and the last split widens
        // the new row 0 to two panes.
        CPage* pPage = m_pFrame->GetPage();
        pPage->SplitActivePane(0);
        pPage->ActivatePane(0, 0);
        pPage->SplitActivePane(1); // a new row above
        pPage->ActivatePane(0, 0);
        pPage->SplitActivePane(0);
        // A wrong layout stops here, before fakes are placed at positions that may not exist.
        if (pPage->GetSplitterCount() != 2 || pPage->GetPaneCount(0) != 2 || pPage->GetPaneCount(1) != 2)
            return false;
        // Place fills the active pane's position, so each fake needs its own ActivatePane first.
        // Position (0, 1) is skipped and keeps its empty pane. The last activation leaves (1, 1),
        // the news pane, active when the method returns; tests that need another active pane must
        // choose it themselves.
        pPage->ActivatePane(0, 0);
        m_pChart = Place<CFakeChartPane>();
        pPage->ActivatePane(1, 0);
        m_pQuote = Place<CFakeQuotePane>();
        pPage->ActivatePane(1, 1);
        m_pNews = Place<CFakeNewsPane>();
        WindowTest::DrainMessages();
        if (m_pChart == nullptr || m_pQuote == nullptr || m_pNews == nullptr)
            return false;
        // Set after the messages are drained, so the tests start from a chart that already has a
        // graph type.
        m_pChart->m_nGraphType = 110;
        // Confirms that each fake ended up in its intended position, since the tests address panes
        // both by pointer and by row and column.
        return pPage->GetPaneAt(0, 0) == m_pChart && pPage->GetPaneAt(1, 0) == m_pQuote &&
               pPage->GetPaneAt(1, 1) == m_pNews;
    }
    // These pointers are null until MakeTwoRows has run and don't follow later changes of the
    // page. Once a test puts another pane in a position, the pointer for that position must no
    // longer be used.
    CFakeChartPane* m_pChart = nullptr;
    CFakeQuotePane* m_pQuote = nullptr;
    CFakeNewsPane* m_pNews = nullptr;
};
} // namespace

// ---- View types and pane areas ------------------------------------------------------------------

struct ViewTypeCase
{
    int nKind;
    int i, j; // the active pane
    // Graph type given to the chart at (0, 0), whichever pane is active; -1 stands for a chart
    // without one.
    int nChartType;
    int nViewType;
    int nActiveArea;
};

// On kind 9 the view type depends on the active pane: the chart gives its graph type, or 3 when
// that is -1, the empty pane 0, the quote pane 1 and the news pane 2, with area 1 throughout. On
// kind 11 row 0 gives the graph type, or -1 for the empty pane, while row 1 gives 11 and is told
// apart by area: 2 on the left, 0 on the right.
const ViewTypeCase kViewTypeCases[] = {
    {9, 0, 0, 110, 110, 1}, {9, 0, 0, -1, 3, 1},     {9, 0, 1, 110, 0, 1},  {9, 1, 0, 110, 1, 1},
    {9, 1, 1, 110, 2, 1},   {11, 0, 0, 106, 106, 1}, {11, 0, 0, -1, -1, 1}, {11, 0, 1, 110, -1, 1},
    {11, 1, 0, 110, 11, 2}, {11, 1, 1, 110, 11, 0},
};

class ViewTypeTest : public FramePaneTest, public ::testing::WithParamInterface<ViewTypeCase>
{
};

TEST_P(ViewTypeTest, FollowsTheKindTheActivePaneAndItsArea)
{
    const ViewTypeCase& c = GetParam();
    ASSERT_TRUE(CreateFrame());
    ASSERT_TRUE(MakeTwoRows());
    m_pChart->m_nGraphType = c.nChartType;
    // The kind is set after the layout is made and before the pane is activated, so both queries
    // see the final kind and position.
    m_pFrame->SetPageKind(c.nKind);
    ASSERT_TRUE(m_pFrame->GetPage()->ActivatePane(c.i, c.j));
    EXPECT_EQ(c.nViewType, m_pFrame->GetActiveViewType());
    EXPECT_EQ(c.nActiveArea, m_pFrame->GetActivePaneArea());
}

INSTANTIATE_TEST_SUITE_P(Table, ViewTypeTest, ::testing::ValuesIn(kViewTypeCases));

// GetPaneArea goes by position: both panes of row 0 are area 1, while row 1 gives 2 and then 0. A
// null pane counts as area 1. Unlike GetActivePaneArea on kind 9, row 1 isn't folded into area 1
// here.
TEST_F(FramePaneTest, PaneAreasByRowAndPosition)
{
    ASSERT_TRUE(CreateFrame());
    ASSERT_TRUE(MakeTwoRows());
    CPage* pPage = m_pFrame->GetPage();
    EXPECT_EQ(1, m_pFrame->GetPaneArea(pPage->GetPaneAt(0, 0)));
    EXPECT_EQ(1, m_pFrame->GetPaneArea(pPage->GetPaneAt(0, 1)));
    EXPECT_EQ(2, m_pFrame->GetPaneArea(pPage->GetPaneAt(1, 0)));
    EXPECT_EQ(0, m_pFrame->GetPaneArea(pPage->GetPaneAt(1, 1)));
    EXPECT_EQ(1, m_pFrame->GetPaneArea(nullptr));
}

// With no active view the queries must still answer from the page kind alone: 11 and area 0 for a
// multi-chart page, 0 and area 1 for an ordinary one.
TEST_F(FramePaneTest, NoActivePaneOnAMultiChartPage)
{
    ASSERT_TRUE(CreateFrame());
    m_pFrame->SetPageKind(PAGE_KIND_MULTICHART);
    m_pFrame->SetActiveView(NULL);
    EXPECT_EQ(nullptr, m_pFrame->GetActivePane());
    EXPECT_EQ(11, m_pFrame->GetActiveViewType());
    EXPECT_EQ(0, m_pFrame->GetActivePaneArea());
    m_pFrame->GetPage()->SetPageKind(PAGE_KIND_ORDINARY); // no active document: the page itself
    EXPECT_EQ(0, m_pFrame->GetActiveViewType());
    EXPECT_EQ(1, m_pFrame->GetActivePaneArea());
}

// ---- The default goods ------------------------------------------------------------------------

struct DefaultGoodsCase
{
    const char* pszName;
    const char* pszCode; // the code-entry text
    // Exchanges the user has rights to, as passed to SetRights.
    std::vector<BYTE> rights;
    // Expected goods id; -1 means that no default was found.
    short nGoods;
    const char* pszGroup; // "" when no group gives it
};

// The first three rows have no rights and still find goods, so a match on the entered text isn't
// held back by exchange rights. The groups are the fallback, tried by key and filtered by rights:
// with {1, 2} the group of key 1 wins and gives its goods 2, with {1} that group is passed over
// and key 2 gives its first goods, 1.
const DefaultGoodsCase kDefaultGoodsCases[] = {
    {"by name", "铜", {}, 1, ""},
    {"by unique code", "a01", {}, 2, ""},
    {"by user code", "myc", {}, 6, ""},
    {"shared code falls back to a group", "dup", {1}, 1, "二组"},
    {"group of key 1 first", "", {1, 2}, 2, "一组"},
    {"a group without the right is skipped", "", {1}, 1, "二组"},
    {"keys beyond 2", "", {5}, 4, "远组"},
    {"a group without an exchange list is no default", "", {3, 7}, -1, ""},
    {"no right at all", "", {}, -1, ""},
};

class DefaultGoodsTest : public FramePaneTest, public ::testing::WithParamInterface<DefaultGoodsCase>
{
};

TEST_P(DefaultGoodsTest, ByNameCodeUserCodeThenTheGroups)
{
    const DefaultGoodsCase& c = GetParam();
    ASSERT_TRUE(CreateFrame());
    MakeMarket();
    // The arguments are name, key, goods ids and exchange list. Keys 150 and 160 lie far beyond
    // the first two; the group of key 160 has no exchange list, so rights {3, 7} match nothing and
    // the result is -1.
    AddGroup("一组", 1, {2}, {2});
    AddGroup("二组", 2, {1, 3}, {1});
    AddGroup("远组", 150, {4}, {5});
    AddGroup("无所组", 160, {6});
    SetRights(c.rights);
    m_codeCombo.SetWindowText(c.pszCode);
    CString strGroup;
    EXPECT_EQ(c.nGoods, m_pFrame->GetDefaultGoods(&strGroup)) << c.pszName;
    EXPECT_STREQ(c.pszGroup, strGroup) << c.pszName;
}

INSTANTIATE_TEST_SUITE_P(Table, DefaultGoodsTest, ::testing::ValuesIn(kDefaultGoodsCases));

// A group with an exchange list is judged by that list; one without is judged by the exchanges of
// its goods, where a single goods outside the rights is enough to refuse it. An unknown key, 99,
// is refused too.
TEST_F(FramePaneTest, GroupExchangeRightsByListOrByEveryGoods)
{
    ASSERT_TRUE(CreateFrame());
    MakeMarket();
    AddGroup("有所", 3, {2}, {2});
    AddGroup("列表", 4, {1, 2});
    SetRights({1});
    EXPECT_FALSE(m_pFrame->IsGroupExchangeValid(3));
    EXPECT_FALSE(m_pFrame->IsGroupExchangeValid(4)); // goods 2 lies on exchange 2
    EXPECT_FALSE(m_pFrame->IsGroupExchangeValid(99));
    SetRights({1, 2});
    EXPECT_TRUE(m_pFrame->IsGroupExchangeValid(3));
    EXPECT_TRUE(m_pFrame->IsGroupExchangeValid(4));
}

// EnsureAllowedGoods returns whether the user ends up with goods he may see, not whether the given
// goods were allowed. Allowed goods leave the panes alone; forbidden ones are replaced by the
// default goods, here goods 1, in the chart and quote panes.
TEST_F(FramePaneTest, GoodsTheUserMayNotSeeGiveWayToTheDefaultGoods)
{
    ASSERT_TRUE(CreateFrame());
    MakeMarket();
    ASSERT_TRUE(MakeTwoRows());
    AddGroup("二组", 2, {1, 3}, {1});
    SetRights({1});
    // No goods at all is a plain failure: the default isn't put in its place.
    EXPECT_FALSE(m_pFrame->EnsureAllowedGoods(-1));
    EXPECT_TRUE(m_pFrame->EnsureAllowedGoods(3));
    EXPECT_TRUE(g_paneCalls.empty());
    EXPECT_TRUE(m_pFrame->EnsureAllowedGoods(2)); // exchange 2: not the user's
    EXPECT_EQ((std::vector<std::string>{"chart:key cu01", "quote:key cu01"}), g_paneCalls);
    g_paneCalls.clear();
    // Without rights there is no default to give way to, so the call fails and the panes aren't
    // touched.
    SetRights({});
    EXPECT_FALSE(m_pFrame->EnsureAllowedGoods(2));
    EXPECT_TRUE(g_paneCalls.empty());
}

// Each kind of pane answers in its own way: a chart gives its own goods and group, a quote pane
// its selected row and its own group, a news pane its goods with a group looked up for them, and
// an empty pane the default goods with the group they came from.
TEST_F(FramePaneTest, CurrentGoodsOfEachPaneKind)
{
    ASSERT_TRUE(CreateFrame());
    MakeMarket();
    ASSERT_TRUE(MakeTwoRows());
    AddGroup("二组", 2, {1, 3}, {1});
    AddGroup("三组", 5, {2, 6}, {2});
    SetRights({1});
    CPage* pPage = m_pFrame->GetPage();
    short nGoods = -1;
    CGoodsGroupItem group;
    m_pChart->m_wGoods = 6;
    m_pChart->m_strGroup = "图组";
    pPage->ActivatePane(0, 0);
    m_pFrame->GetCurrentGoods(nGoods, group);
    EXPECT_EQ(6, nGoods);
    EXPECT_STREQ("图组", group.m_strName);
    m_pQuote->m_strGroup = "报价组";
    pPage->ActivatePane(1, 0);
    m_pFrame->GetCurrentGoods(nGoods, group);
    EXPECT_EQ(1, nGoods); // no selection: the default goods
    EXPECT_STREQ("报价组", group.m_strName);
    // The selection is static, shared by the fake quote panes, so it is set on the class and not
    // through m_pQuote.
    CFakeQuotePane::s_wSelected = 2;
    m_pFrame->GetCurrentGoods(nGoods, group);
    EXPECT_EQ(2, nGoods);
    // The news pane is given no group name here. Goods 6 are listed only in the group of key 5, so
    // that group comes back, with both of its ids, although the rights cover exchange 1 alone.
    m_pNews->m_nGoods = 6;
    pPage->ActivatePane(1, 1);
    m_pFrame->GetCurrentGoods(nGoods, group);
    EXPECT_EQ(6, nGoods);
    EXPECT_STREQ("三组", group.m_strName);
    EXPECT_EQ(2, group.m_aIds.GetSize());
    pPage->ActivatePane(0, 1); // the empty pane: the default goods and its group
    // A fresh item, so the group name checked below can't be left over from the news pane.
    CGoodsGroupItem other;
    m_pFrame->GetCurrentGoods(nGoods, other);
    EXPECT_EQ(1, nGoods);
    EXPECT_STREQ("二组", other.m_strName);
}

// ---- Chart and period commands ------------------------------------------------------------------

TEST_F(FramePaneTest, AChartCommandOnAnActiveChartPaneChangesItInPlace)
{
    ASSERT_TRUE(CreateFrame());
    MakeMarket();
    SetRights({1});
    CFakeChartPane* pChart = Place<CFakeChartPane>();
    ASSERT_NE(nullptr, pChart);
    pChart->m_wGoods = 3;
    // Drops the calls recorded while the chart was placed, among them its creation; otherwise the
    // check for "new chart" would tell nothing about the command.
    g_paneCalls.clear();
    Command(10003);
    EXPECT_EQ(pChart, m_pFrame->GetActivePane());
    EXPECT_FALSE(HasCall("new chart"));
    EXPECT_TRUE(HasCall("chart:defaults 107 3"));
    EXPECT_TRUE(m_pFrame->IsSnapshotSaved());
    EXPECT_TRUE(Exists(UserPath("TPG0000.TPG")));
}

struct ChartCodeCase
{
    UINT nCommand;
    WORD wSelected;
    int nGraphType;
};

// Goods 1 show the plain mapping from command to graph type; 10000 and 33774 share type 110. The
// last two rows show that the goods can overrule it: 10000 gives 107 instead of 110 for goods 5,
// and 10096 gives 107 instead of 106 for goods 7, which the test adds with a code that begins with
// a semicolon.
const ChartCodeCase kChartCodeCases[] = {
    {10000, 1, 110}, {33774, 1, 110}, {10001, 1, 111}, {10002, 1, 136}, {10004, 1, 100}, {10005, 1, 104},
    {10006, 1, 102}, {10007, 1, 103}, {10008, 1, 105}, {10094, 1, 135}, {10095, 1, 134}, {10096, 1, 106},
    {32947, 1, 140}, {32965, 1, 138}, {10000, 5, 107}, {10096, 7, 107},
};

class ChartCommandTest : public FramePaneTest, public ::testing::WithParamInterface<ChartCodeCase>
{
};

// The new chart takes over both the goods selected in the quote pane and that pane's group name,
// so the group isn't looked up again from the goods.
TEST_P(ChartCommandTest, ReplacesAQuotePaneByAChartOfTheSelection)
{
    const ChartCodeCase& c = GetParam();
    ASSERT_TRUE(CreateFrame());
    MakeMarket();
    CGoodsMainInfo semicolon;
    semicolon.m_wGoodsId = 7;
    strcpy(semicolon.m_szCode, ";SEMI");
    semicolon.m_byExchange = 1;
    ASSERT_EQ(1, GpGoodsManager->AddGoods(&semicolon));
    CFakeQuotePane* pQuote = Place<CFakeQuotePane>();
    ASSERT_NE(nullptr, pQuote);
    pQuote->m_strGroup = "报价组";
    CFakeQuotePane::s_wSelected = c.wSelected;
    Command(c.nCommand);
    CFakeChartPane* pChart = ActiveAs<CFakeChartPane>();
    ASSERT_NE(nullptr, pChart);
    EXPECT_EQ(c.nGraphType, pChart->m_nGraphType);
    EXPECT_EQ(c.wSelected, pChart->m_wGoods);
    EXPECT_STREQ("报价组", pChart->m_strGroup);
    EXPECT_EQ(PAGE_KIND_ORDINARY, m_pFrame->GetPageKind());
}

INSTANTIATE_TEST_SUITE_P(Table, ChartCommandTest, ::testing::ValuesIn(kChartCodeCases));

// The command is sent from the quote pane in row 1, yet the whole layout of two rows collapses to
// a single row with a single chart, and the page kind goes back to ordinary.
TEST_F(FramePaneTest, AChartCommandOnAMultiChartPageGoesBackToOnePane)
{
    ASSERT_TRUE(CreateFrame());
    MakeMarket();
    SetRights({1});
    ASSERT_TRUE(MakeTwoRows());
    m_pFrame->SetPageKind(PAGE_KIND_MULTICHART);
    m_pFrame->GetPage()->ActivatePane(1, 0);
    Command(10000);
    EXPECT_EQ(PAGE_KIND_ORDINARY, m_pFrame->GetPageKind());
    EXPECT_EQ(1, m_pFrame->GetPage()->GetSplitterCount());
    EXPECT_EQ(1, m_pFrame->GetPage()->GetPaneCount(0));
    EXPECT_NE(nullptr, ActiveAs<CFakeChartPane>());
}

namespace
{
int s_nAskedUnit = -1;
BOOL s_bLengthResult = FALSE;
int s_nLength = 0;
// Stands in for the period length dialog. It notes the unit it was asked for and returns the
// length and result the test has set.
BOOL AskLength(int nUnit, int* pnCount)
{
    // The count is written even when the result is FALSE, so the cancel case shows that the frame
    // goes by the return value and not by the number.
    s_nAskedUnit = nUnit;
    *pnCount = s_nLength;
    return s_bLengthResult;
}
} // namespace

struct PeriodCase
{
    UINT nCommand;
    int nPeriod;
};

// Periods are in minutes. 33989 is one day, 1440; 33990 is 5 × 1440 = 7200 and 33991 is 20 × 1440
// = 28800. The rest are minute periods from 1 to 60.
const PeriodCase kPeriodCases[] = {{33989, 1440}, {33990, 7200}, {33991, 28800}, {33992, 1}, {33993, 5},
                                   {33994, 10},   {33995, 15},   {33996, 30},    {33997, 60}};

class PeriodCommandTest : public FramePaneTest, public ::testing::WithParamInterface<PeriodCase>
{
};

// The whole call list is compared, not just searched: a chart that is already active gets one
// period call with a redraw and no new defaults, so its graphs stay as they are.
TEST_P(PeriodCommandTest, AnActiveChartPaneTakesThePeriodInPlace)
{
    ASSERT_TRUE(CreateFrame());
    CFakeChartPane* pChart = Place<CFakeChartPane>();
    ASSERT_NE(nullptr, pChart);
    g_paneCalls.clear();
    Command(GetParam().nCommand);
    EXPECT_EQ(pChart, m_pFrame->GetActivePane());
    EXPECT_EQ((std::vector<std::string>{"chart:period " + std::to_string(GetParam().nPeriod) + " redraw"}),
              g_paneCalls);
}

INSTANTIATE_TEST_SUITE_P(Table, PeriodCommandTest, ::testing::ValuesIn(kPeriodCases));

// Unit 1 asks for days and unit 0 for minutes. A cancelled dialog must leave the page, the pane
// calls and the snapshot file untouched; an accepted one makes a chart if none is active and
// otherwise changes the active one.
TEST_F(FramePaneTest, PeriodLengthDialogInMinutesOrDaysAndItsCancel)
{
    ASSERT_TRUE(CreateFrame());
    MakeMarket();
    AddGroup("二组", 2, {1, 3}, {1});
    SetRights({1});
    Gf_AskPeriodLength = AskLength;
    CPane* pEmpty = m_pFrame->GetActivePane();
    s_bLengthResult = FALSE;
    s_nLength = 3;
    Command(33999);
    EXPECT_EQ(1, s_nAskedUnit);
    EXPECT_EQ(pEmpty, m_pFrame->GetActivePane());
    EXPECT_TRUE(g_paneCalls.empty());
    EXPECT_FALSE(Exists(UserPath("TPG0000.TPG")));

    s_bLengthResult = TRUE;
    Command(33999);
    CFakeChartPane* pChart = ActiveAs<CFakeChartPane>();
    ASSERT_NE(nullptr, pChart);
    // The new, empty pane takes the K-line's stored layout and then the period:
    // no graphs made before, so no layout stored over the slot's file.
    const std::vector<std::string> expected = {"new chart", "chart:defaults 110 1", "chart:period 4320"};
    // g_paneCalls may hold calls of other fakes, so only the chart's creation and its "chart:"
    // calls, matched by their first six characters, are compared in order.
    std::vector<std::string> chartCalls;
    for (const std::string& strCall : g_paneCalls)
        if (strCall == "new chart" || strCall.compare(0, 6, "chart:") == 0)
            chartCalls.push_back(strCall);
    EXPECT_EQ(expected, chartCalls);
    EXPECT_EQ(3 * 1440, pChart->m_nPeriod);
    EXPECT_EQ(110, pChart->m_nGraphType);
    EXPECT_EQ(1, pChart->m_wGoods); // the default goods
    EXPECT_STREQ("二组", pChart->m_strGroup);

    // The chart made above is now active, so 45 minutes go into that same pane. In this unit the
    // length is taken as it is, without the factor 1440.
    s_nLength = 45;
    Command(33998);
    EXPECT_EQ(0, s_nAskedUnit);
    EXPECT_EQ(pChart, m_pFrame->GetActivePane());
    EXPECT_EQ(45, pChart->m_nPeriod);
}

// The only group needs exchange 1 and no rights are given, so there are no default goods for a new
// chart. The refusal comes before a chart is made: the box is shown, nothing is created and the
// empty pane stays.
TEST_F(FramePaneTest, APeriodCommandWithoutAnyExchangeRightTellsSo)
{
    ASSERT_TRUE(CreateFrame());
    MakeMarket();
    AddGroup("二组", 2, {1, 3}, {1});
    CPane* pEmpty = m_pFrame->GetActivePane();
    Command(33989);
    EXPECT_EQ((std::vector<std::string>{"您没有任何交易所的权限,无法查看图表!"}), TakeBoxes());
    EXPECT_EQ(pEmpty, m_pFrame->GetActivePane());
    EXPECT_FALSE(HasCall("new chart"));
}

// ---- Other panes ------------------------------------------------------------------------------

TEST_F(FramePaneTest, MarketStatisticsOfTheExchangeCodeOfTheCommand)
{
    ASSERT_TRUE(CreateFrame());
    for (UINT nID = 32000; nID <= 32007; nID++)
    {
        Command(nID);
        CFakeMarketStatPane* pStat = ActiveAs<CFakeMarketStatPane>();
        ASSERT_NE(nullptr, pStat) << nID;
        EXPECT_EQ(int(nID - 31959), pStat->m_nExchange);
    }
    Command(32003);
    EXPECT_EQ(44, ActiveAs<CFakeMarketStatPane>()->m_nExchange);
}

// The new pane is made before the frame finds that there is no active pane to replace. It must
// then be deleted, or it would leak; the live count, the same before and after, checks this.
TEST_F(FramePaneTest, WithoutAnActivePaneNoNewPaneIsInserted)
{
    ASSERT_TRUE(CreateFrame());
    CWnd* pOnly = m_pFrame->GetPage()->GetPaneAt(0, 0);
    m_pFrame->SetActiveView(NULL);
    int nLive = CFakeMarketStatPane::s_nLive;
    Command(32003);
    EXPECT_TRUE(HasCall("new marketstat"));
    EXPECT_EQ(nLive, CFakeMarketStatPane::s_nLive); // made and deleted again
    EXPECT_EQ(pOnly, m_pFrame->GetPage()->GetPaneAt(0, 0));
    EXPECT_EQ(1, m_pFrame->GetPage()->GetPaneCount(0));
}

TEST_F(FramePaneTest, AnEmptyPaneTakesTheActivePanesPlace)
{
    ASSERT_TRUE(CreateFrame());
    ASSERT_NE(nullptr, Place<CFakeQuotePane>());
    Command(33871);
    CPane* pPane = m_pFrame->GetActivePane();
    ASSERT_NE(nullptr, pPane);
    EXPECT_TRUE(pPane->IsKindOf(RUNTIME_CLASS(CEmptyPane)));
}

// A news command first brings up a news pane and then passes the item on to it. Most ids tried
// here arrive unchanged, but 33012 reaches the pane as 19999.
TEST_F(FramePaneTest, NewsItemsOpenANewsPaneThatRunsTheItem)
{
    ASSERT_TRUE(CreateFrame());
    ASSERT_NE(nullptr, Place<CFakeQuotePane>());
    Command(20001);
    CFakeNewsPane* pNews = ActiveAs<CFakeNewsPane>();
    ASSERT_NE(nullptr, pNews);
    EXPECT_EQ(std::vector<UINT>{20001}, pNews->m_commands);
    EXPECT_TRUE(m_pFrame->IsSnapshotSaved());
    EXPECT_TRUE(Exists(UserPath("TPG0000.TPG")));
    Command(33012);
    // The active pane is fetched again after each command, because the command may have replaced
    // the pane and left the old pointer stale. The list holds a single id each time, so nothing
    // builds up from the command before.
    pNews = ActiveAs<CFakeNewsPane>();
    ASSERT_NE(nullptr, pNews);
    EXPECT_EQ(std::vector<UINT>{19999}, pNews->m_commands);
    for (UINT nID : {21122u, 21123u, 21124u, 21133u, 33499u})
    {
        Command(nID);
        pNews = ActiveAs<CFakeNewsPane>();
        ASSERT_NE(nullptr, pNews);
        EXPECT_EQ(std::vector<UINT>{nID}, pNews->m_commands);
    }
}

// These ids reach the active pane unchanged and in the order sent, with no new pane made for them.
TEST_F(FramePaneTest, SomeCommandsGoToTheActivePaneAsTheyAre)
{
    ASSERT_TRUE(CreateFrame());
    CFakeChartPane* pChart = Place<CFakeChartPane>();
    ASSERT_NE(nullptr, pChart);
    Command(33797);
    Command(21135);
    Command(21136);
    EXPECT_EQ((std::vector<UINT>{33797, 21135, 21136}), pChart->m_commands);
}

TEST_F(FramePaneTest, ResizeNewsPanesSendsEachItsSize)
{
    ASSERT_TRUE(CreateFrame());
    ASSERT_TRUE(MakeTwoRows());
    // Sizes recorded while the layout was made are dropped, so the count of one below belongs to
    // this message alone.
    m_pNews->m_sizes.clear();
    m_pFrame->SendMessage(WM_FRAME_RESIZENEWSPANES, 0, 0);
    CRect rect;
    m_pNews->GetWindowRect(&rect);
    ASSERT_EQ(1u, m_pNews->m_sizes.size());
    // The size is that of the pane's whole window, borders included, with the width in the low
    // word and the height in the high word.
    EXPECT_EQ(MAKELPARAM(rect.Width(), rect.Height()), m_pNews->m_sizes[0].second);
}

// ---- Goods groups in quote panes ----------------------------------------------------------------

TEST_F(FramePaneTest, QuoteMenuItemsShowTheSystemGroupOfTheirKey)
{
    ASSERT_TRUE(CreateFrame());
    Command(39499 + 7);
    CFakeQuotePane* pQuote = ActiveAs<CFakeQuotePane>();
    ASSERT_NE(nullptr, pQuote);
    const QuotePaneParam& p = CFakeQuotePane::s_lastParam;
    EXPECT_EQ(7, p.m_nSysGroupId);
    EXPECT_EQ(2, p.m_nGroupMode);
    EXPECT_STREQ("1", p.m_strTitleGroup);
    EXPECT_EQ(-1, p.m_nStartRow);
    EXPECT_EQ(1, p.m_bValid);
    EXPECT_TRUE(m_pFrame->IsQuoteGroupFromMenu());
    EXPECT_TRUE(HasCall("quote:columns"));
    EXPECT_TRUE(HasCall("quote:sync"));
    EXPECT_FALSE(Exists(UserPath("TPG0000.TPG"))); // an empty page is no snapshot
    g_paneCalls.clear();
    Command(39499 + 8);
    EXPECT_EQ(pQuote, m_pFrame->GetActivePane());
    EXPECT_EQ((std::vector<std::string>{"quote:system 8"}), g_paneCalls);
    EXPECT_TRUE(Exists(UserPath("TPG0000.TPG")));
}

// When the set-up of the new quote pane fails, the frame gives it up before loading columns, and
// the pane that was active stays in place.
TEST_F(FramePaneTest, AFailedQuotePaneSetUpLeavesThePage)
{
    ASSERT_TRUE(CreateFrame());
    CPane* pEmpty = m_pFrame->GetActivePane();
    CFakeQuotePane::s_bInitResult = FALSE;
    m_pFrame->ShowGoodsGroup(3);
    EXPECT_EQ(pEmpty, m_pFrame->GetActivePane());
    EXPECT_TRUE(HasCall("quote:init"));
    EXPECT_FALSE(HasCall("quote:columns"));
}

// User groups are asked for by name in mode 1 with no system key, -1, in contrast to the menu's
// keys in mode 2. The second command reuses the active quote pane and changes only its group.
TEST_F(FramePaneTest, UserGoodsGroupsByName)
{
    ASSERT_TRUE(CreateFrame());
    Command(33717);
    CFakeQuotePane* pQuote = ActiveAs<CFakeQuotePane>();
    ASSERT_NE(nullptr, pQuote);
    EXPECT_EQ(1, CFakeQuotePane::s_lastParam.m_nGroupMode);
    EXPECT_EQ(-1, CFakeQuotePane::s_lastParam.m_nSysGroupId);
    EXPECT_STREQ("自选商品2", CFakeQuotePane::s_lastParam.m_strGoodsGroup);
    Command(33718);
    EXPECT_EQ(pQuote, m_pFrame->GetActivePane());
    EXPECT_STREQ("自选商品3", pQuote->m_strGroup);
    EXPECT_FALSE(m_pFrame->IsQuoteGroupFromMenu());
}

// 32777 tries the cancelled choice and 40142 the accepted one. A cancel leaves the empty pane in
// place; only after an accepted choice does the quote pane enter the page.
TEST_F(FramePaneTest, SelectGroupsPaneAndItsCancel)
{
    ASSERT_TRUE(CreateFrame());
    CPane* pEmpty = m_pFrame->GetActivePane();
    CFakeQuotePane::s_bSelectResult = FALSE;
    Command(32777);
    EXPECT_EQ(pEmpty, m_pFrame->GetActivePane());
    CFakeQuotePane::s_bSelectResult = TRUE;
    Command(40142);
    EXPECT_NE(nullptr, ActiveAs<CFakeQuotePane>());
    EXPECT_TRUE(HasCall("quote:columns"));
}

// The entered name gives goods 1, which lie in none of these groups, so there is no current group
// and the frame goes through the system keys. Keys 10 and 16 are passed over even though their
// exchange is allowed, and 17 is taken.
TEST_F(FramePaneTest, LastQuotePaneFallsBackToTheFirstKeyTheUserMaySee)
{
    ASSERT_TRUE(CreateFrame());
    MakeMarket();
    AddGroup("十组", 10, {3}, {1});
    AddGroup("十六组", 16, {3}, {1});
    AddGroup("十七组", 17, {4}, {1});
    SetRights({1});
    m_codeCombo.SetWindowText("铜"); // the default goods, in no group
    Command(40143);
    ASSERT_NE(nullptr, ActiveAs<CFakeQuotePane>());
    EXPECT_EQ(2, CFakeQuotePane::s_lastParam.m_nGroupMode);
    EXPECT_EQ(17, CFakeQuotePane::s_lastParam.m_nSysGroupId);
    EXPECT_FALSE(m_pFrame->IsQuoteGroupFromMenu());
    // A request made before is shown again.
    Command(33871);
    // Cleared so that the 17 checked below must come from the repeated command and not from the
    // first one.
    CFakeQuotePane::s_lastParam = QuotePaneParam();
    Command(40143);
    ASSERT_NE(nullptr, ActiveAs<CFakeQuotePane>());
    EXPECT_EQ(17, CFakeQuotePane::s_lastParam.m_nSysGroupId);
}

// Here the default goods come from a group, and so the new quote pane is asked for by that group's
// name instead of by a key.
TEST_F(FramePaneTest, LastQuotePaneTakesTheCurrentGroupByName)
{
    ASSERT_TRUE(CreateFrame());
    MakeMarket();
    AddGroup("二组", 2, {1, 3}, {1});
    SetRights({1});
    Command(40143);
    ASSERT_NE(nullptr, ActiveAs<CFakeQuotePane>());
    EXPECT_STREQ("二组", CFakeQuotePane::s_lastParam.m_strGoodsGroup);
}

// ---- Link, zoom and focus ---------------------------------------------------------------------

TEST_F(FramePaneTest, LinkSendsOneMessagePerQuoteAndChartPair)
{
    ASSERT_TRUE(CreateFrame());
    ASSERT_TRUE(MakeTwoRows());
    CPage* pPage = m_pFrame->GetPage();
    pPage->ActivatePane(0, 1);
    CFakeChartPane* pChart2 = Place<CFakeChartPane>();
    // The second quote pane takes the news pane's position, so m_pNews must not be used from here
    // on. The page now holds two quote and two chart panes, which makes four pairs.
    pPage->ActivatePane(1, 1);
    CFakeQuotePane* pQuote2 = Place<CFakeQuotePane>();
    ASSERT_NE(nullptr, pChart2);
    ASSERT_NE(nullptr, pQuote2);
    ASSERT_FALSE(m_pDoc->GetLinkWnd());
    Command(50010);
    EXPECT_STREQ("1", UserKey("Login", "LinkWnd"));
    // A quote pane gets one message per chart, in page order: wParam is the new link state and
    // lParam the chart's window handle.
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {{1, (LPARAM)m_pChart->m_hWnd},
                                                             {1, (LPARAM)pChart2->m_hWnd}};
    EXPECT_EQ(expected, m_pQuote->m_links);
    EXPECT_EQ(expected, pQuote2->m_links);
    Command(50010);
    EXPECT_STREQ("0", UserKey("Login", "LinkWnd"));
    // Switching off sends the same two messages again with state 0. With the two from switching
    // on, the quote pane holds four, and index 3 is the last.
    ASSERT_EQ(4u, m_pQuote->m_links.size());
    EXPECT_EQ(0u, m_pQuote->m_links[3].first);
}

// The frame's own flag and the page's state are both checked, since they must change together in
// each direction.
TEST_F(FramePaneTest, ZoomFlipsAndTheActivePaneFillsThePage)
{
    ASSERT_TRUE(CreateFrame());
    ASSERT_TRUE(MakeTwoRows());
    m_pFrame->GetPage()->ActivatePane(1, 0);
    Command(50008);
    EXPECT_TRUE(m_pFrame->IsPaneZoomed());
    EXPECT_TRUE(m_pFrame->GetPage()->IsZoomed());
    EXPECT_TRUE(Exists(UserPath("TPG0000.TPG")));
    Command(50008);
    EXPECT_FALSE(m_pFrame->IsPaneZoomed());
    EXPECT_FALSE(m_pFrame->GetPage()->IsZoomed());
}

// The order runs along a row and then on to the next. From the last pane, (1, 1), next goes to (0,
// 0); previous goes back to (1, 1) and then to (1, 0).
TEST_F(FramePaneTest, NextAndPreviousPaneWrapAround)
{
    ASSERT_TRUE(CreateFrame());
    ASSERT_TRUE(MakeTwoRows());
    CPage* pPage = m_pFrame->GetPage();
    pPage->ActivatePane(1, 1);
    Command(33946);
    int i = -1, j = -1;
    ASSERT_TRUE(pPage->GetActivePanePos(i, j));
    EXPECT_EQ(0, i);
    EXPECT_EQ(0, j);
    Command(33949);
    ASSERT_TRUE(pPage->GetActivePanePos(i, j));
    EXPECT_EQ(1, i);
    EXPECT_EQ(1, j);
    Command(33949);
    ASSERT_TRUE(pPage->GetActivePanePos(i, j));
    EXPECT_EQ(1, i);
    EXPECT_EQ(0, j);
}

// ---- Multi-chart pages --------------------------------------------------------------------------

TEST_F(FramePaneTest, MultiChartSwitchOfTheFirstPane)
{
    ASSERT_TRUE(CreateFrame());
    ASSERT_TRUE(MakeTwoRows());
    Command(33004); // not a multi-chart page
    EXPECT_TRUE(m_pChart->m_commands.empty());
    m_pFrame->SetPageKind(PAGE_KIND_MULTICHART);
    m_pChart->m_nGraphType = 106;
    Command(33004);
    EXPECT_EQ(1440, m_pChart->m_nPeriod);
    EXPECT_EQ(std::vector<UINT>{10035}, m_pChart->m_commands);
    m_pChart->m_nGraphType = 110;
    Command(33004);
    EXPECT_EQ((std::vector<UINT>{10035, 33975}), m_pChart->m_commands);
}

// The first call turns the page into a multi-chart page and gives the chart the group that holds
// goods 6, without a goods change message. Once the page is of that kind, the next call does send
// one, with the goods id in wParam.
TEST_F(FramePaneTest, GoodsOnAMultiChartPage)
{
    ASSERT_TRUE(CreateFrame());
    MakeMarket();
    AddGroup("三组", 5, {2, 6}, {2});
    ASSERT_TRUE(MakeTwoRows());
    m_pFrame->ShowGoodsOnMultiChartPage(6);
    EXPECT_EQ(PAGE_KIND_MULTICHART, m_pFrame->GetPageKind());
    EXPECT_STREQ("三组", m_pChart->m_strGroup);
    EXPECT_TRUE(m_pChart->m_goodsChanges.empty());
    m_pFrame->ShowGoodsOnMultiChartPage(2);
    EXPECT_EQ(std::vector<WPARAM>{2}, m_pChart->m_goodsChanges);
}

// ---- The tab bar's page message ------------------------------------------------------------------

TEST_F(FramePaneTest, APageOfTheTabBarWhoseFileIsMissingKeepsTheTitle)
{
    ASSERT_TRUE(CreateFrame());
    m_pDoc->SetTitle("旧页");
    m_pFrame->SendMessage(WM_TABBAR_OPENPAGE, (WPARAM) "没有的页", 0);
    EXPECT_STREQ("旧页", m_pDoc->GetTitle());
    TakeBoxes(); // the page's own report of the missing file
}

// The message carries the bare page name; the frame adds the folder Data\SysPage and the extension
// .pag. The page is saved with a chart and then emptied, so that opening it again has a real
// change to leave behind.
TEST_F(FramePaneTest, APageOfTheTabBarOpensFromTheSystemPageFolder)
{
    ASSERT_TRUE(CreateFrame());
    ASSERT_NE(nullptr, Place<CFakeChartPane>());
    std::string strPath = UserPath("Data\\SysPage\\行情.pag");
    ASSERT_TRUE(m_pFrame->GetPage()->SavePageFile(strPath.c_str()));
    Command(33871);
    m_pFrame->SendMessage(WM_TABBAR_OPENPAGE, (WPARAM) "行情", 0);
    // The emptied pane changed the page shown: leaving it asked whether to keep that.
    EXPECT_EQ(1u, TakeBoxes().size());
    EXPECT_STREQ("行情.pag", m_pDoc->GetTitle());
    EXPECT_STREQ(strPath.c_str(), m_pDoc->m_strPagePath);
    EXPECT_FALSE(m_pFrame->IsSnapshotSaved());
    EXPECT_TRUE(Exists(UserPath("TPG0000.TPG")));
}

// ---- The pane creation table and the group editing commands --------------------------------------

TEST(PaneFactoryTest, RunTimeClassesUnlessATestSetACreator)
{
    CPane* pPane = Gf_CreatePaneByName("CEmptyPane");
    ASSERT_NE(nullptr, pPane);
    EXPECT_TRUE(pPane->IsKindOf(RUNTIME_CLASS(CEmptyPane)));
    delete pPane;
    EXPECT_EQ(nullptr, Gf_CreatePaneByName("CNoSuchPane"));
    EXPECT_EQ(nullptr, Gf_CreatePaneByName("CQuovexDoc")); // no pane
    EXPECT_EQ(nullptr, Gf_CreatePaneByName(""));
    Gf_SetPaneCreator("CEmptyPane", []() -> CPane* { return new CFakeNewsPane; });
    pPane = Gf_CreatePaneByName("CEmptyPane");
    EXPECT_NE(nullptr, dynamic_cast<CFakeNewsPane*>(pPane));
    delete pPane;
    // The table outlives this test, so the creator has to be removed; otherwise later tests that
    // need an empty pane would get a fake news pane.
    Gf_SetPaneCreator("CEmptyPane", NULL);
    pPane = Gf_CreatePaneByName("CEmptyPane");
    EXPECT_TRUE(pPane != nullptr && pPane->IsKindOf(RUNTIME_CLASS(CEmptyPane)));
    delete pPane;
}

namespace
{
// Records the dialogs the group managers open; every dialog is cancelled.
class CRecordingGroupServices : public IGroupServices
{
public:
    std::vector<std::string> m_calls;
    BOOL RunTitleGroupDialog(CGroupManager*, CTitleGroupItem* pGroup, LPCTSTR lpszName, CGroupDialogResult&) override
    {
        // Uses the name of an existing group if there is one, else the name passed in, else
        // "<new>". The record therefore doesn't tell whether a named group already existed.
        m_calls.push_back(std::string("title ") +
                          (pGroup != NULL ? (LPCTSTR)pGroup->m_strName : (lpszName != NULL ? lpszName : "<new>")));
        return FALSE;
    }
    BOOL RunGoodsGroupDialog(CGroupManager*, CGoodsGroupItem* pGroup, LPCTSTR lpszName, const CWordArray*,
                             CGroupDialogResult&) override
    {
        m_calls.push_back(std::string("goods ") +
                          (pGroup != NULL ? (LPCTSTR)pGroup->m_strName : (lpszName != NULL ? lpszName : "<new>")));
        return FALSE;
    }
    BOOL RunUserGroupsDialog(UINT nTemplate, CString&) override
    {
        m_calls.push_back("user " + std::to_string(nTemplate));
        return FALSE;
    }
    BOOL RunGroupTransferDialog(CGroupManager*, CWnd*, CString&) override { return FALSE; }
    void AddBoardMenuEntry(LPCTSTR) override {}
    void RemoveBoardMenuEntry(LPCTSTR) override {}
    void RenameBoardMenuEntry(LPCTSTR, LPCTSTR) override {}
    void RefreshPanesOfGroup(LPCTSTR) override {}
    // Accepts any exchange, so exchange rights can't keep a dialog from opening.
    BOOL IsValidExchange(BYTE) override { return TRUE; }
};
} // namespace

TEST_F(FramePaneTest, GroupEditingCommandsGoThroughTheGroupManagers)
{
    ASSERT_TRUE(CreateFrame());
    MakeMarket();
    // The title groups are replaced by a manager made for this test, so groups held by the shared
    // one can't affect the result. The shared pointer is put back at the end.
    CGroupManager* pOldTitles = GpTitleGroups;
    GpTitleGroups = new CGroupManager(GROUP_KIND_TITLE);
    TakeBoxes(); // a missing group file
    CRecordingGroupServices services;
    IGroupServices* pOld = Gf_SetGroupServices(&services);
    // These are eleven ids but only ten recorded calls: one of them opens none of the recorded
    // dialogs. Since each dialog reports a cancel, the commands don't depend on groups made by
    // earlier ones.
    for (UINT nID = 40148; nID <= 40158; nID++)
        Command(nID);
    // Must come before the test returns, because services lives on its stack and the global
    // pointer would otherwise outlast it.
    Gf_SetGroupServices(pOld);
    delete GpTitleGroups;
    GpTitleGroups = pOldTitles;
    EXPECT_EQ(
        (std::vector<std::string>{"goods <new>", "user 318", "goods 自选商品1", "goods 自选商品2", "goods 自选商品3",
                                  "title <new>", "user 319", "title 抬头组合1", "title 抬头组合2", "title 抬头组合3"}),
        services.m_calls);
}
