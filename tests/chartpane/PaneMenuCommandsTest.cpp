// The chart pane's right-button menus, the routing of the formula command
// ranges, the parameter change of the indicator dialog, the indicator and
// chart commands with their menu states, and the navigation keys (F8 through
// the periods, PageUp/PageDown through the goods group).
#include "ChartPaneTestSupport.h"

#include "AppMode.h"
#include "ChartIds.h"
#include "CmdUI.h"
#include "FormulaRecord.h"
#include "GraphDataMgr.h"
#include "GraphPaneCharts.h"
#include "HistoryTestSupport.h"
#include "IndicatorDlgs.h"
#include "Menu.h"
#include "ModelServices.h"
#include "SelfGraph.h"
#include "SmallChartDlgs.h"

#include <gtest/gtest.h>

#include <set>

using namespace panetest;
using charttest::CTestGraph;

namespace
{
// Indicator formulas of two output lines each; the table gives the menu titles.
class CMenuFormulas : public CFormulaStoreService
{
public:
    // Constructing the object installs it as the global formula store and keeps the previous
    // pointer, which the destructor puts back. The position of a name in this list is the offset
    // the formula commands use: MA is 0, KDJ 1, RSI 2, BOLL 3, PuBu 4, SAR 5 and SunMoon 6, so
    // reordering the names breaks the tests below.
    CMenuFormulas() : m_pOld(GpFormulaStoreService)
    {
        GpFormulaStoreService = this;
        SetNames({"MA", "KDJ", "RSI", "BOLL", "PuBu", "SAR", "SunMoon"});
    }
    ~CMenuFormulas() override { GpFormulaStoreService = m_pOld; }
    // Tests call this again in mid-run to stand for formulas being deleted. It rebuilds the table,
    // so record pointers handed out earlier by FindFormula or GetFormulas must not be used after
    // it.
    void SetNames(std::vector<std::string> names)
    {
        m_names = names;
        m_table.assign(names.size(), CBaseIndexSet{});
        for (size_t i = 0; i < names.size(); i++)
        {
            // lstrcpynA cuts a name that is too long for the field and still ends it with a null,
            // so the record cannot be overrun.
            lstrcpynA(m_table[i].m_szName, names[i].c_str(), sizeof(m_table[i].m_szName));
            lstrcpynA(m_table[i].m_szDescription, ("指标 " + names[i]).c_str(), sizeof(m_table[i].m_szDescription));
        }
    }
    // A known name has two output lines, an unknown one gets a count of 0 and NULL. The comparison
    // ignores case, and pwCount must be valid because it is written without a check.
    const FormulaLineInfo* GetFormulaLines(LPCTSTR lpszName, WORD* pwCount, WORD* pwLargest) override
    {
        *pwCount = Known(lpszName) ? 2 : 0;
        if (pwLargest != NULL)
            *pwLargest = 0;
        return *pwCount ? m_lines : NULL;
    }
    // Reports 0 and writes to none of the buffers it is given, so formula graphs get no computed
    // values from this store. The tests look at names, menus and states instead.
    int GetIndexValue(LPCTSTR, const void*, void*, int, WORD, float, WORD*, BYTE, float*, int, int*) override { return 0; }
    // Names are appended to what arNames already holds, and any kind other than the indicators
    // adds nothing.
    void GetFormulas(BYTE byKind, CStringArray& arNames) override
    {
        if (byKind == FORMULA_KIND_INDICATOR)
            for (const std::string& s : m_names)
                arNames.Add(s.c_str());
    }
    // The result points into m_table and is good until the next SetNames. With an empty list or
    // another kind the count is 0 and the pointer NULL.
    CBaseIndexSet* GetFormulas(BYTE byKind, WORD* pwCount) override
    {
        *pwCount = byKind == FORMULA_KIND_INDICATOR ? (WORD)m_table.size() : 0;
        return *pwCount ? m_table.data() : NULL;
    }
    // Relies on m_names and m_table having the same order and length, which SetNames ensures: the
    // index found in one is used in the other.
    CBaseIndexSet* FindFormula(LPCTSTR lpszName, BYTE byKind) override
    {
        for (size_t i = 0; i < m_names.size(); i++)
            if (byKind == FORMULA_KIND_INDICATOR && lstrcmpiA(m_names[i].c_str(), lpszName) == 0)
                return &m_table[i];
        return NULL;
    }

private:
    bool Known(LPCTSTR lpszName) const
    {
        for (const std::string& s : m_names)
            if (lstrcmpiA(s.c_str(), lpszName) == 0)
                return true;
        return false;
    }
    std::vector<std::string> m_names;
    std::vector<CBaseIndexSet> m_table;
    FormulaLineInfo m_lines[2] = {};
    // The store that was installed before; it is only put back, not deleted here.
    CFormulaStoreService* m_pOld;
};

// A key held down for the scope (the keyboard state the pane reads).
class CHeldKey
{
public:
    explicit CHeldKey(UINT nKey) : m_nKey(nKey) { Set(true); }
    ~CHeldKey() { Set(false); }

private:
    // SetKeyboardState changes the key table of the calling thread, which GetKeyState reads. The
    // whole table is read first and written back so that the other keys keep their state.
    void Set(bool bDown)
    {
        BYTE keys[256];
        ::GetKeyboardState(keys);
        // Bit 0x80 of an entry means the key is down. Only that bit changes; the low toggle bit
        // stays as it was.
        keys[m_nKey] = bDown ? (keys[m_nKey] | 0x80) : (keys[m_nKey] & ~0x80);
        ::SetKeyboardState(keys);
    }
    UINT m_nKey;
};

// Gives the test a chart data manager of its own, so nothing cached by another test shows up here.
// The destructor body puts the old pointer back before m_manager is destroyed, so the global does
// not point at a dead object.
class CCacheScope
{
public:
    CCacheScope() : m_pOld(GpGraphDataMgr) { GpGraphDataMgr = &m_manager; }
    ~CCacheScope() { GpGraphDataMgr = m_pOld; }

private:
    CGraphDataMgr m_manager;
    CGraphDataMgr* m_pOld;
};

// What reached the pane's routing after a menu or a command: the ids sent to the pane.
class CRoutedPane : public CGraphPane
{
public:
    std::vector<UINT> m_commands;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The id is noted before the base class handles it. A command that sends another one while
        // it runs therefore stands ahead of it in the list, which the chart cycle test depends on.
        m_commands.push_back(LOWORD(wParam));
        return CGraphPane::OnCommand(wParam, lParam);
    }
};

// Fixture for all tests here: a pane that records its commands, a formula store with known names,
// a private data manager and a recorder in place of real popup menus. The scopes are held by
// pointer so that SetUp and TearDown can decide exactly when each global is swapped and restored.
class PaneMenus : public PaneFixture
{
protected:
    std::unique_ptr<historytest::AppModeScope> m_mode;
    std::unique_ptr<CCacheScope> m_cache;
    std::unique_ptr<CMenuFormulas> m_formulas;
    CPopupMenuRecorder m_menus;
    std::unique_ptr<CPopupMenuAnswerScope> m_menuScope;
    CString m_strSavedIndicator;
    BYTE m_bSavedTip = 0;

    CGraphPane* NewPane() override { return new CRoutedPane; }
    // The cast holds because NewPane creates a CRoutedPane; an override that returned another type
    // would break it.
    CRoutedPane* Pane() { return static_cast<CRoutedPane*>(m_pPane); }

    void SetUp() override
    {
        // The application mode and the formula store must be in place before the base SetUp runs,
        // so that whatever it sets up already sees the test's formulas and not the ones installed
        // before.
        m_mode.reset(new historytest::AppModeScope(APPMODE_ONLINE));
        m_formulas.reset(new CMenuFormulas);
        PaneFixture::SetUp();
        m_cache.reset(new CCacheScope);
        m_menuScope.reset(new CPopupMenuAnswerScope(&m_menus));
        // The commands under test write these two globals, so their values are kept here and put
        // back in TearDown.
        m_strSavedIndicator = g_strMainIndicator;
        m_bSavedTip = g_bShowChartTip;
        // MFC walks from the message's window up to the main window when it pre-translates a
        // message, so Key needs the frame to be set here. The menu tests also compare the menu
        // owner with this frame.
        m_pApp->m_pMainWnd = m_pFrame;
        // Both counters are static and outlive a pane. Without the reset, the cycle tests would
        // start wherever an earlier test had stopped.
        CGraphPane::s_nNextFormula = 0;
        CGraphPane::s_nChartCycle = 0;
    }
    void TearDown() override
    {
        // The base goes down first, while the store, the data manager and the menu scope are still
        // installed. The globals are written back after it, so a change made during closing does
        // not last, and the scopes then end in the reverse of their setup order.
        PaneFixture::TearDown();
        g_strMainIndicator = m_strSavedIndicator;
        g_bShowChartTip = m_bSavedTip;
        m_menuScope.reset();
        m_cache.reset();
        m_formulas.reset();
        m_mode.reset();
    }

    CGraph* Graph(int i) { return m_pPane->GetGraph(i); }
    // Graphs one under another over the client area, each with a plot inset 50 units from the left
    // (the value axis) and 20 from the bottom.
    std::vector<CTestGraph*> FillPane(std::initializer_list<WORD> types)
    {
        std::vector<CTestGraph*> graphs;
        const int n = (int)types.size();
        int i = 0;
        for (WORD wType : types)
        {
            // Logical y grows upwards, so the first graph gets the upper strip. With a height of
            // 400 and two graphs, the first runs from 400 down to 200 and the second from 200 to
            // 0. Neighbours compute their common edge with the same expression, so rounding leaves
            // no gap between them.
            const int nTop = kClientHeight - i * kClientHeight / n, nBottom = kClientHeight - (i + 1) * kClientHeight / n;
            CTestGraph* p = AddGraph(CRect(0, nTop, kClientWidth, nBottom), wType);
            // The second of two graphs in a height of 400 gets a plot from y 190 down to 20. A
            // point at x 20 is then in the value-axis margin and one at x 300 is in the plot.
            p->m_rectPlot = CRect(50, nTop - 10, kClientWidth, nBottom + 20);
            p->m_bValueAxisRight = FALSE;
            graphs.push_back(p);
            i++;
        }
        return graphs;
    }
    // A device point of the pane at a logical point (y upwards).
    CPoint Device(int x, int y) { return CPoint(x, kClientHeight - y); }
    // Sent rather than posted, so the menu call has already been recorded when this returns.
    // Adding MK_LBUTTON to the flags imitates a right click with the left button held.
    void RightClick(CPoint ptDevice, UINT nFlags = MK_RBUTTON)
    {
        m_pPane->SendMessage(WM_RBUTTONDOWN, nFlags, MAKELPARAM(ptDevice.x, ptDevice.y));
    }
    // A zero lParam and a zero high word make this a menu command for MFC, not a notification from
    // a control.
    void Command(UINT nID) { m_pPane->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0); }
    std::set<UINT> Items(const CPopupMenuRecorder::Call& call)
    {
        // Ids 0 and -1 are skipped because separators and submenu entries carry no command of
        // their own.
        std::set<UINT> ids;
        for (const CPopupMenuItem& item : call.m_items)
            if (item.m_nID != 0 && item.m_nID != (UINT)-1)
                ids.insert(item.m_nID);
        return ids;
    }
    UINT StateOf(const CPopupMenuRecorder::Call& call, UINT nID)
    {
        for (const CPopupMenuItem& item : call.m_items)
            if (item.m_nID == nID)
                return item.m_nState;
        // A missing item fails the test but lets it run on; the 0 returned also fails a check for
        // MF_GRAYED.
        ADD_FAILURE() << "no item " << nID;
        return 0;
    }
    // Lists the overlays from the oldest to the newest with a comma after each name, as in
    // "BOLL,MA,". No overlays give an empty string.
    std::string Overlays(int nGraph)
    {
        std::string s;
        for (int i = 0; i < Graph(nGraph)->GetOverlayCount(); i++)
            s += std::string(Gf_GetFormulaChartName(Graph(nGraph)->GetOverlay(i))) + ",";
        return s;
    }
    // Runs a key through the message loop (the pane's and frames' pre-translation first).
    void Key(UINT nKey)
    {
        // The key is posted because pre-translation sees only messages taken from the queue;
        // SendMessage would go straight to the window procedure. The loop runs until the queue is
        // empty, so messages posted by the handlers are dealt with too.
        m_pPane->PostMessage(WM_KEYDOWN, nKey, 1);
        MSG msg;
        while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
        {
            // PM_REMOVE has taken the quit message off the queue, and it is dropped so that a
            // stray one cannot end the loop early.
            if (msg.message == WM_QUIT)
                continue;
            if (!m_pApp->PreTranslateMessage(&msg))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
    }
};
} // namespace

// ---- Right click ------------------------------------------------------------------------------------------

TEST_F(PaneMenus, RightClickChoosesTheMenuByPointAndGraph)
{
    // Each row varies the type, the menu id and the selected flag of the second graph, and the
    // point clicked. The value-axis row expects a menu although its graph is not selected, while
    // the same formula graph clicked in the plot shows one only when selected.
    struct Case
    {
        const char* pszName;
        WORD wSecondType;
        int nMenuId;       // of the second graph
        BOOL bSelected;    // the second graph's selected flag
        CPoint ptLogical;  // in the second graph (its rectangle is y 0..200)
        UINT nExpectItem;  // an item the shown menu holds; 0 no menu
        BOOL bOwnerIsPane;
    } cases[] = {
        {"value-axis margin of a sub-graph", GRAPH_FORMULA, IDR_GRAPH_FORMULA_MENU, FALSE, CPoint(20, 100),
         ID_GRAPH_SCALE_ALL_LOG, TRUE},
        {"selected formula graph", GRAPH_FORMULA, IDR_GRAPH_FORMULA_MENU, TRUE, CPoint(300, 100),
         ID_GRAPH_REMOVE_KLINE_OVERLAY, FALSE},
        {"unselected formula graph: no rule", GRAPH_FORMULA, IDR_GRAPH_FORMULA_MENU, FALSE, CPoint(300, 100), 0,
         FALSE},
        {"volume chart: the tick chart's menu", GRAPH_VOLUME, 0, FALSE, CPoint(300, 100), 10008, FALSE},
        {"point-and-figure: the figure charts' menu", 134, 0, FALSE, CPoint(300, 100), 10095, FALSE},
        {"selected tower without a menu: none", GRAPH_TOWER, 0, TRUE, CPoint(300, 100), 0, FALSE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // The array holds untyped pointers, so the cast is needed for the destructor to run. The
        // array is emptied right after, before FillPane adds new graphs, so the pane keeps no
        // pointer to a deleted one.
        for (INT_PTR i = 0; i < m_pPane->m_arGraphs.GetSize(); i++)
            delete (CGraph*)m_pPane->m_arGraphs[i];
        m_pPane->m_arGraphs.RemoveAll();
        std::vector<CTestGraph*> graphs = FillPane({GRAPH_KLINE, c.wSecondType});
        graphs[1]->m_nMenuId = c.nMenuId;
        graphs[1]->m_bSelected = (BYTE)c.bSelected;
        // Starting from graph 0 makes the later check meaningful: the click itself has to select
        // graph 1, also in the rows that show no menu.
        m_pPane->m_nActiveGraph = 0;
        m_pPane->m_nPeriod = 0; // no interval starts
        m_menus.m_calls.clear();
        RightClick(Device(c.ptLogical.x, c.ptLogical.y));
        EXPECT_EQ(1, m_pPane->m_nActiveGraph);
        if (c.nExpectItem == 0)
        {
            EXPECT_TRUE(m_menus.m_calls.empty());
            continue;
        }
        ASSERT_EQ(1u, m_menus.m_calls.size());
        EXPECT_EQ(1u, Items(m_menus.m_calls[0]).count(c.nExpectItem));
        EXPECT_EQ(c.bOwnerIsPane ? m_pPane->m_hWnd : m_pFrame->m_hWnd, m_menus.m_calls[0].m_hWndOwner);
        if (c.nMenuId == IDR_GRAPH_FORMULA_MENU && !c.bOwnerIsPane)
        {
            // The K-line has no overlay in this test, so the item that removes one comes up
            // grayed. The state is thus already updated when the menu is shown.
            EXPECT_TRUE(StateOf(m_menus.m_calls[0], ID_GRAPH_REMOVE_KLINE_OVERLAY) & MF_GRAYED);
        }
    }
}

// The K-line's right-button menu reaches the overlay of another goods, the cost
// distribution and the bid/ask queue table; answered, each goes where the pane
// or the frame handles it.
TEST_F(PaneMenus, TheKLineMenuReachesOverlayCostDistributionAndTheBidAskQueue)
{
    std::vector<CTestGraph*> graphs = FillPane({GRAPH_KLINE});
    graphs[0]->m_nMenuId = IDR_GRAPH_KLINE_MENU;
    graphs[0]->m_bSelected = 1;
    m_pPane->m_nPeriod = 1440;
    RightClick(Device(300, 200));
    ASSERT_EQ(1u, m_menus.m_calls.size());
    const std::set<UINT> items = Items(m_menus.m_calls[0]);
    for (UINT nId : {(UINT)ID_GRAPH_OVERLAY_GOODS, (UINT)ID_GRAPH_COST_DISTRIBUTION, (UINT)ID_FRAME_ASK_BID_QUEUE})
        EXPECT_EQ(1u, items.count(nId)) << nId;
    EXPECT_EQ(m_pFrame->m_hWnd, m_menus.m_calls[0].m_hWndOwner) << "routed through the main window to the pane";
}

// On an unselected graph the right button begins marking an interval instead of opening a menu: it
// stores the anchor and captures the mouse. Period 0 is the tick period, where neither happens.
TEST_F(PaneMenus, RightClickOnAnUnselectedTowerStartsAnIntervalButNotAtTheTickPeriod)
{
    FillPane({GRAPH_TOWER});
    for (int nPeriod : {1440, 0})
    {
        SCOPED_TRACE(nPeriod);
        m_pPane->m_nPeriod = nPeriod;
        // Cleared in each round; otherwise the flag left by the round at 1440 would make the round
        // at 0 fail.
        m_pPane->m_bSelectingRange = FALSE;
        m_menus.m_calls.clear();
        RightClick(Device(300, 200));
        EXPECT_TRUE(m_menus.m_calls.empty());
        EXPECT_EQ(nPeriod != 0, m_pPane->m_bSelectingRange != FALSE);
        if (nPeriod != 0)
        {
            EXPECT_EQ(Device(300, 200), m_pPane->m_ptRangeAnchor);
            // The capture keeps the drag coming to the pane when the mouse leaves it. It is
            // released at the end of the round so that the next one starts without it.
            EXPECT_EQ(m_pPane->m_hWnd, ::GetCapture());
        }
        ::ReleaseCapture();
    }
}

TEST_F(PaneMenus, BothButtonsShowTheFormulaMenuWithItsTitles)
{
    FillPane({GRAPH_KLINE});
    // The menu takes its titles from the installed store, so it is built again here to be sure it
    // matches this test's names.
    m_pPane->BuildFormulaMenu(); // the store of this test
    RightClick(Device(300, 200), MK_RBUTTON | MK_LBUTTON);
    ASSERT_EQ(1u, m_menus.m_calls.size());
    const CPopupMenuRecorder::Call& call = m_menus.m_calls[0];
    EXPECT_EQ(m_pPane->m_hWnd, call.m_hWndOwner);
    // One item for each of the seven names, with ids counting up from
    // ID_GRAPH_OVERLAY_FORMULA_FIRST in list order; the last, offset 6, is SunMoon. The titles are
    // the descriptions from the table, not the bare names.
    ASSERT_EQ(7u, call.m_items.size());
    EXPECT_EQ((UINT)ID_GRAPH_OVERLAY_FORMULA_FIRST, call.m_items[0].m_nID);
    EXPECT_STREQ("指标 MA", call.m_items[0].m_strText);
    EXPECT_EQ((UINT)ID_GRAPH_OVERLAY_FORMULA_FIRST + 6, call.m_items[6].m_nID);
    EXPECT_FALSE(call.m_items[6].m_nState & MF_GRAYED);
}

// Here m_bNeedRefresh at 1 means that an interval rectangle is still on the screen. The click has
// to remove it, clear the flag and do nothing more, so that neither a menu nor a new interval
// follows.
TEST_F(PaneMenus, ASecondRightClickErasesTheIntervalAndShowsNothing)
{
    FillPane({GRAPH_TOWER});
    ShowOnTopWithFocus();
    const std::vector<DWORD> before = WindowPixels();
    m_pPane->m_ptRangeAnchor = CPoint(100, 100);
    m_pPane->m_ptRangeEnd = CPoint(200, 150);
    // Inverting the same rectangle twice gives the old pixels back. The anchor and the end must
    // therefore still hold these values when the click erases it, or traces would remain.
    m_pPane->InvertRangeRect(); // the interval as the right-button drag leaves it
    m_pPane->m_bNeedRefresh = 1;
    // Makes sure the rectangle was really drawn; otherwise the equal pixels at the end would prove
    // nothing.
    ASSERT_NE(before, WindowPixels());
    RightClick(Device(300, 200));
    EXPECT_TRUE(m_menus.m_calls.empty());
    EXPECT_EQ(0, m_pPane->m_bNeedRefresh);
    EXPECT_FALSE(m_pPane->m_bSelectingRange);
    EXPECT_EQ(before, WindowPixels());
}

// ---- Routing of the formula ranges ---------------------------------------------------------------------

TEST_F(PaneMenus, ReplacementRangeIsLeftToTheFrameAtTheTickPeriodAndBelowATimeChart)
{
    FillPane({GRAPH_KLINE, GRAPH_FORMULA});
    m_pPane->m_nPeriod = 0;
    m_pPane->m_nActiveGraph = 1;
    // OnCmdMsg is called directly because its return value is what counts: FALSE means the pane
    // passes the command on, TRUE means it has handled it.
    EXPECT_FALSE(m_pPane->OnCmdMsg(2600, CN_COMMAND, NULL, NULL));
    CGraph* pSecond = Graph(1);

    m_pPane->m_nPeriod = 1;
    ((CTestGraph*)Graph(0))->m_wGraphType = GRAPH_TIME;
    EXPECT_FALSE(m_pPane->OnCmdMsg(2600, CN_COMMAND, NULL, NULL));
    EXPECT_EQ(pSecond, Graph(1));

    // Graph 0 selected on a time-chart pane: handled, formula 2600 - 2525 is past the list.
    m_pPane->m_nActiveGraph = 0;
    // The offset 75 lies past the seven names, so the graph keeps its type although the command
    // counts as handled.
    EXPECT_TRUE(m_pPane->OnCmdMsg(2600, CN_COMMAND, NULL, NULL));
    EXPECT_EQ(GRAPH_TIME, Graph(0)->m_wGraphType);
    EXPECT_TRUE(m_pPane->m_bMouseReady);
}

TEST_F(PaneMenus, ReplacementRangeReplacesTheSelectedOrLastGraph)
{
    FillPane({GRAPH_KLINE, GRAPH_VOLUME, GRAPH_FORMULA});
    // With no active graph the last one is replaced, here index 2. The second part selects index 1
    // and expects only that graph to change.
    m_pPane->m_nActiveGraph = -1;
    Command(ID_GRAPH_FORMULA_FIRST + 2); // RSI on the last graph
    ASSERT_EQ(3, m_pPane->GetGraphCount());
    EXPECT_EQ("RSI", std::string(Gf_GetFormulaChartName(Graph(2))));
    m_pPane->m_nActiveGraph = 1;
    Command(ID_GRAPH_FORMULA_FIRST + 1);
    EXPECT_EQ("KDJ", std::string(Gf_GetFormulaChartName(Graph(1))));
    // An index past the formulas is ignored, and so is one past the ones left after a deletion.
    CGraph* pBefore = Graph(1);
    Command(ID_GRAPH_FORMULA_FIRST + 400);
    m_formulas->SetNames({"MA"});
    // Offset 1 was KDJ a moment ago; with MA as the only name left it is out of range and must be
    // ignored.
    Command(ID_GRAPH_FORMULA_FIRST + 1);
    EXPECT_EQ(pBefore, Graph(1));
}

// m_bOverlayNextFormula works for one command: it turns the next choice of a formula into an
// overlay and is then cleared. Without it the same command range replaces the active graph.
TEST_F(PaneMenus, OverlayFlagAddsTheNextFormulaThenReplacementAgain)
{
    FillPane({GRAPH_KLINE, GRAPH_FORMULA});
    m_pPane->m_nActiveGraph = 0;
    m_pPane->m_bOverlayNextFormula = 1;
    // The answers are used in order. IDNO gives the first overlay, BOLL, its own scale, and IDYES
    // gives the second, MA, the same scale as the graph below it.
    m_recorder.m_boxAnswers = {IDNO, IDYES};
    Command(ID_GRAPH_OVERLAY_FORMULA_FIRST + 3); // BOLL over the K-line
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("同比例叠加?", m_recorder.m_boxes[0].m_strText);
    EXPECT_STREQ("选择叠加模式", m_recorder.m_boxes[0].m_strCaption);
    EXPECT_EQ("BOLL,", Overlays(0));
    EXPECT_FALSE(Graph(0)->GetOverlay(0)->m_bSameScaleOverlay);
    EXPECT_EQ(0, m_pPane->m_bOverlayNextFormula);

    // The flag set again: the newest child alone shows its axis.
    m_pPane->m_bOverlayNextFormula = 1;
    Command(ID_GRAPH_OVERLAY_FORMULA_FIRST + 0);
    EXPECT_EQ("BOLL,MA,", Overlays(0));
    EXPECT_TRUE(Graph(0)->GetOverlay(1)->m_bSameScaleOverlay);
    EXPECT_FALSE(Graph(0)->GetOverlay(0)->IsShowValueAxis());
    EXPECT_TRUE(Graph(0)->GetOverlay(1)->IsShowValueAxis());

    // Without the flag the selected graph is replaced.
    m_pPane->m_nActiveGraph = 1;
    Command(ID_GRAPH_OVERLAY_FORMULA_FIRST + 2);
    EXPECT_EQ("RSI", std::string(Gf_GetFormulaChartName(Graph(1))));
    // Still two boxes: a replacement does not ask about the scale.
    EXPECT_EQ(2u, m_recorder.m_boxes.size());
    // No selected graph: nothing.
    m_pPane->m_nActiveGraph = -1;
    CGraph* pSecond = Graph(1);
    Command(ID_GRAPH_OVERLAY_FORMULA_FIRST + 1);
    EXPECT_EQ(pSecond, Graph(1));
}

// The text has the form index-value, so "2-30" writes 30 into m_nParams[2]. The graph's own
// m_bSelected decides whether it takes the change: the second row leaves graph 1 active but not
// selected, and nothing is written.
TEST_F(PaneMenus, ParameterChangeReachesTheSelectedFormulaGraphOnly)
{
    FillPane({GRAPH_KLINE});
    CSelfGraph* pFormula = new CSelfGraph(CRect(0, 200, kClientWidth, 0), m_pPane, "KDJ");
    for (int i = 0; i < 3; i++)
        lstrcpyA(pFormula->m_szParamNames[i], "N");
    // The empty name ends the list, which leaves parameters 0 to 2. This is why "3-9" is refused.
    pFormula->m_szParamNames[3][0] = '\0';
    m_pPane->m_arGraphs.Add(pFormula);
    m_pPane->m_nActiveGraph = 1;
    struct Case
    {
        const char* pszText;
        BYTE bSelected;
        int nParam;
        int nExpected;
    } cases[] = {
        {"2-30", 1, 2, 30},
        {"1-7", 0, 1, 0},    // not selected: unchanged
        {"3-9", 1, 3, 0},    // outside the formula's parameters
        {"-5", 1, 0, 0},     // no index
        {"0-12", 1, 0, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszText);
        // Zeroed before each row, so an expected 0 means that the message wrote nothing there.
        pFormula->m_nParams[c.nParam] = 0;
        pFormula->m_bSelected = c.bSelected;
        // The message itself carries no data; the handler reads the text from this global, so it
        // must be set before the message is sent.
        g_strParamChange = c.pszText;
        m_pPane->SendMessage(WM_GRAPH_PARAMCHANGED, 0, 0);
        EXPECT_EQ(c.nExpected, pFormula->m_nParams[c.nParam]);
    }
}

// ---- Indicator commands -------------------------------------------------------------------------------------

TEST_F(PaneMenus, OverlayCommandsSetTheIndicatorOfNewKLines)
{
    // PuBu and SunMoon are drawn as overlays but leave another name as the main indicator: BOLL
    // for PuBu and SAR for SunMoon. The other three record their own name, both in the pane and in
    // the global.
    FillPane({GRAPH_KLINE, GRAPH_FORMULA});
    // Set once before the loop, so it is the first command that has to turn the cost distribution
    // off; the later rows check that it stays off.
    m_pPane->m_bShowCostDistribution = 1;
    struct Case
    {
        UINT nCommand;
        const char* pszOverlays;
        const char* pszIndicator;
    } cases[] = {
        {ID_GRAPH_INDICATOR_PUBU, "PuBu,", "BOLL"},  {ID_GRAPH_INDICATOR_SUNMOON, "SunMoon,", "SAR"},
        {ID_GRAPH_INDICATOR_SAR, "SAR,", "SAR"},     {ID_GRAPH_INDICATOR_MA, "MA,", "MA"},
        {ID_GRAPH_INDICATOR_BOLL, "BOLL,", "BOLL"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nCommand);
        m_pPane->m_nActiveGraph = 0;
        Command(c.nCommand);
        EXPECT_EQ(c.pszOverlays, Overlays(0)); // the earlier overlays went
        EXPECT_STREQ(c.pszIndicator, m_pPane->m_strMainIndicator);
        EXPECT_STREQ(c.pszIndicator, g_strMainIndicator);
        EXPECT_EQ(1, m_pPane->m_bOverlayNextFormula);
        EXPECT_EQ(0, m_pPane->m_bShowCostDistribution);
    }
    // The overlay counter follows the formula overlays (two lines each), never piling up.
    EXPECT_EQ(2, m_pPane->m_nOverlayGoodsCount);
}

TEST_F(PaneMenus, MainIndicatorSwitchTwiceThroughTheFrameInterface)
{
    FillPane({GRAPH_KLINE, GRAPH_FORMULA});
    Command(ID_GRAPH_INDICATOR_MA);
    ASSERT_EQ("MA,", Overlays(0));
    IChartPaneOperations* pOperations = m_pPane;
    // Graph 1 is made active so that the check below shows the switch moving the selection to the
    // K-line.
    m_pPane->m_nActiveGraph = 1;
    pOperations->ToggleMainIndicator();
    EXPECT_EQ("", Overlays(0));
    EXPECT_EQ(0, m_pPane->m_nActiveGraph);
    // The overlay comes back as MA, so the pane remembers the indicator while it is hidden.
    pOperations->ToggleMainIndicator();
    EXPECT_EQ("MA,", Overlays(0));
    // Not a K-line first: nothing.
    ((CTestGraph*)Graph(0))->m_wGraphType = GRAPH_BAR;
    pOperations->ToggleMainIndicator();
    EXPECT_EQ("MA,", Overlays(0));
}

TEST_F(PaneMenus, StepIndicatorCyclesThroughSixStatesAndBack)
{
    FillPane({GRAPH_KLINE});
    // Entry i of both tables is the state after i + 1 commands. The fourth step shows the cost
    // distribution with no overlay, the fifth and sixth show neither, and the seventh repeats the
    // first, which closes the cycle of six.
    const char* expected[] = {"MA,", "BOLL,", "PuBu,", "", "", "", "MA,"};
    const BYTE costs[] = {0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 7; i++)
    {
        SCOPED_TRACE(i);
        Command(ID_GRAPH_STEP_INDICATOR);
        EXPECT_EQ(expected[i], Overlays(0));
        EXPECT_EQ(costs[i], m_pPane->m_bShowCostDistribution);
    }
    // Delete steps back: from state 1 to 0, showing BOLL first.
    Key(VK_DELETE);
    EXPECT_EQ("BOLL,", Overlays(0));
    EXPECT_EQ(0, m_pPane->m_nIndicatorState);
}

TEST_F(PaneMenus, NextFormulaWithShiftShowsTheFirstAndMovesToTheLast)
{
    FillPane({GRAPH_KLINE, GRAPH_VOLUME});
    {
        // The inner block limits Shift to one command; the next one must see the key released.
        CHeldKey shift(VK_SHIFT);
        Command(ID_GRAPH_NEXT_FORMULA);
    }
    EXPECT_EQ("MA", std::string(Gf_GetFormulaChartName(Graph(1))));
    // The index started at 0, so stepping back wraps it to 6, the last of seven formulas. The next
    // command without Shift shows that one, SunMoon, and wraps forward to 0.
    EXPECT_EQ(6, CGraphPane::s_nNextFormula);
    Command(ID_GRAPH_NEXT_FORMULA);
    EXPECT_EQ("SunMoon", std::string(Gf_GetFormulaChartName(Graph(1))));
    EXPECT_EQ(0, CGraphPane::s_nNextFormula);
    // Formulas deleted meanwhile: the index wraps into what is left.
    CGraphPane::s_nNextFormula = 5;
    // Index 5 with two names left comes down to 1, which is KDJ.
    m_formulas->SetNames({"MA", "KDJ"});
    Command(ID_GRAPH_NEXT_FORMULA);
    EXPECT_EQ("KDJ", std::string(Gf_GetFormulaChartName(Graph(1))));
    // The tick period changes nothing.
    m_pPane->m_nPeriod = 0;
    CGraph* pLast = Graph(1);
    Command(ID_GRAPH_NEXT_FORMULA);
    EXPECT_EQ(pLast, Graph(1));
}

TEST_F(PaneMenus, ChartCycleRunsTheFiveChartCommandsInTurn)
{
    FillPane({GRAPH_KLINE});
    for (int i = 0; i < 6; i++)
        Command(ID_GRAPH_CHART_CYCLE);
    // Each press is listed as the cycle command followed by the chart command it sends in turn.
    // Five presses go through the five charts and the sixth starts over with the K-line, which
    // makes twelve entries.
    const std::vector<UINT> expected = {ID_GRAPH_CHART_CYCLE, ID_GRAPH_KLINE,        ID_GRAPH_CHART_CYCLE, ID_GRAPH_BAR,
                                        ID_GRAPH_CHART_CYCLE, ID_GRAPH_CLOSE_PRICE,  ID_GRAPH_CHART_CYCLE, ID_GRAPH_OX,
                                        ID_GRAPH_CHART_CYCLE, ID_GRAPH_NEW_PRICE_LINE, ID_GRAPH_CHART_CYCLE,
                                        ID_GRAPH_KLINE};
    EXPECT_EQ(expected, Pane()->m_commands);
}

TEST_F(PaneMenus, TwoWayVolumeOnATickChartSwitchesToTheDayFirst)
{
    FillPane({GRAPH_TICK, GRAPH_VOLUME});
    m_pPane->m_nPeriod = 0;
    m_pPane->m_nActiveGraph = 1;
    Command(ID_GRAPH_TWO_WAY_VOLUME);
    EXPECT_EQ(1440, m_pPane->m_nPeriod);
    EXPECT_EQ(GRAPH_TWO_WAY_VOLUME, Graph(1)->m_wGraphType);
    // The command also clears the active child and leaves no mouse capture behind, so the pane is
    // not stuck in a drag after the switch.
    EXPECT_EQ(-1, m_pPane->m_nActiveChild);
    EXPECT_NE(m_pPane->m_hWnd, ::GetCapture());
    // Already the two-way volume: unchanged.
    CGraph* pVolume = Graph(1);
    Command(ID_GRAPH_TWO_WAY_VOLUME);
    // The same pointer shows that the graph was left alone and not replaced by a second one of the
    // same type.
    EXPECT_EQ(pVolume, Graph(1));
}

TEST_F(PaneMenus, FormTableOnlyLeavesOneTable)
{
    FillPane({GRAPH_KLINE, GRAPH_VOLUME, GRAPH_FORMULA});
    m_pPane->m_nActiveGraph = 2;
    Command(ID_GRAPH_FORM_TABLE_ONLY);
    ASSERT_EQ(1, m_pPane->GetGraphCount());
    EXPECT_EQ(GRAPH_FORM_PRICE_TABLE, Graph(0)->m_wGraphType);
    // Index 2 was active before; with one graph left it would be out of range, so the selection
    // has to move to 0.
    EXPECT_EQ(0, m_pPane->m_nActiveGraph);
}

TEST_F(PaneMenus, TipAndLinkSwitchesTurnOver)
{
    FillPane({GRAPH_KLINE});
    const BYTE bTip = g_bShowChartTip;
    const BOOL bLinked = m_pPane->IsLinked();
    Command(ID_GRAPH_CHART_TIP);
    Command(ID_GRAPH_LINK);
    EXPECT_EQ(!bTip, g_bShowChartTip != 0);
    EXPECT_EQ(!bLinked, m_pPane->IsLinked() != FALSE);
    Command(ID_GRAPH_CHART_TIP);
    EXPECT_EQ(bTip, g_bShowChartTip);
}

TEST_F(PaneMenus, MenuStatesAsTheUpdateHandlersSetThem)
{
    // Each row builds a pane of the given types and asks the update handlers for the state of one
    // command. An empty list stands for a pane without graphs, where no graph can be active.
    struct Case
    {
        const char* pszName;
        std::vector<WORD> types;
        int nPeriod;
        UINT nID;
        BOOL bEnabled;
    } cases[] = {
        {"bar count on a K-line", {GRAPH_KLINE}, 1440, ID_GRAPH_BAR_COUNT, TRUE},
        {"bar count on a table", {GRAPH_FORM_PRICE_TABLE}, 1440, ID_GRAPH_BAR_COUNT, FALSE},
        {"bar count on nothing", {}, 1440, ID_GRAPH_BAR_COUNT, FALSE},
        {"day at the tick period", {GRAPH_KLINE}, 0, 33989, FALSE},
        {"day on a K-line", {GRAPH_KLINE}, 5, 33989, TRUE},
        {"one window on a table", {GRAPH_FORM_PRICE_TABLE}, 0, ID_GRAPH_COUNT_FIRST, TRUE},
        {"one window on nothing", {}, 1440, ID_GRAPH_COUNT_FIRST, FALSE},
        {"overlay on a time chart", {GRAPH_TIME}, 1, ID_GRAPH_OVERLAY_GOODS, FALSE},
        {"overlay on a point-and-figure chart", {134}, 1440, ID_GRAPH_OVERLAY_GOODS, FALSE},
        {"overlay on a K-line", {GRAPH_KLINE}, 1440, ID_GRAPH_OVERLAY_GOODS, TRUE},
        {"line mode with a volume chart", {GRAPH_KLINE, GRAPH_VOLUME}, 1440, 10013, FALSE},
        {"line mode on a K-line", {GRAPH_KLINE, GRAPH_FORMULA}, 1440, 10013, TRUE},
        {"no-action item on a new-price line", {135}, 1440, ID_GRAPH_NO_ACTION, FALSE},
        {"no-action item on a K-line", {GRAPH_KLINE}, 1440, ID_GRAPH_NO_ACTION, TRUE},
        {"line tool on a table", {GRAPH_FORM_PRICE_TABLE}, 1440, 34057, FALSE},
        {"line tool on a K-line", {GRAPH_KLINE}, 1440, 34057, TRUE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        for (INT_PTR i = 0; i < m_pPane->m_arGraphs.GetSize(); i++)
            delete (CGraph*)m_pPane->m_arGraphs[i];
        m_pPane->m_arGraphs.RemoveAll();
        for (WORD w : c.types)
            FillPane({w});
        m_pPane->m_nPeriod = c.nPeriod;
        m_pPane->m_nActiveGraph = c.types.empty() ? -1 : 0;
        CTestCmdUI ui;
        ui.m_nID = c.nID;
        // With FALSE, MFC does not disable a command merely because it has no handler, so a
        // disabled result comes from an update handler.
        ui.DoUpdate(m_pPane, FALSE);
        EXPECT_EQ(c.bEnabled, ui.m_bEnabled);
    }
}

// ---- Navigation keys --------------------------------------------------------------------------------------

TEST_F(PaneMenus, F8StepsThroughThePeriodCycle)
{
    FillPane({GRAPH_KLINE});
    // F8 goes forward through the cycle and Ctrl+F8 goes back, and both wrap: from 28800 forward
    // to 1, and from 1 back to 28800. Periods 0 and 4320 are not in the cycle and stay as they
    // are.
    struct Case
    {
        int nFrom;
        bool bCtrl;
        int nTo;
    } cases[] = {{120, false, 1440}, {1, true, 28800}, {28800, false, 1}, {1440, true, 120}, {0, false, 0},
                 {4320, false, 4320}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nFrom);
        m_pPane->m_nPeriod = c.nFrom;
        if (c.bCtrl)
        {
            // Ctrl must be held while the message loop runs, because the pane reads the key state
            // when it handles F8.
            CHeldKey ctrl(VK_CONTROL);
            Key(VK_F8);
        }
        else
            Key(VK_F8);
        EXPECT_EQ(c.nTo, m_pPane->m_nPeriod);
    }
    // The period command 10010 sends F8.
    m_pPane->m_nPeriod = 60;
    Command(ID_GRAPH_PERIOD_STEP);
    EXPECT_EQ(90, m_pPane->m_nPeriod);
}

TEST_F(PaneMenus, PageUpAndPageDownStepThroughTheGroupAndStopAtItsEnds)
{
    FillPane({GRAPH_KLINE});
    // The goods 7, 8 and 9 stand at positions 0, 1 and 2. Position 5 is outside the list, and
    // either key brings it back to 0.
    m_pPane->m_GoodsList.m_aIds.RemoveAll();
    for (WORD w : {7, 8, 9})
        m_pPane->m_GoodsList.m_aIds.Add(w);
    struct Case
    {
        int nFrom;
        UINT nKey;
        int nTo;
        WORD wGoods; // the pane's goods after the key (7 unchanged)
    } cases[] = {
        {0, VK_NEXT, 1, 8},  {1, VK_NEXT, 2, 9}, {2, VK_NEXT, 2, 7}, // at the last goods: nothing
        {2, VK_PRIOR, 1, 8}, {0, VK_PRIOR, 0, 7}, {5, VK_PRIOR, 0, 7}, {5, VK_NEXT, 0, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nFrom << " key " << c.nKey);
        // Every row starts with goods 7 whatever its position. At position 2, where goods 9
        // stands, a 7 afterwards shows that the key at the end of the group loaded nothing.
        m_pPane->m_wGoodsId = 7;
        m_pPane->m_nGoodsListPos = c.nFrom;
        Key(c.nKey);
        EXPECT_EQ(c.nTo, m_pPane->m_nGoodsListPos);
        EXPECT_EQ(c.wGoods, m_pPane->m_wGoodsId);
    }
}

TEST_F(PaneMenus, DoubleClickOnTheTimeAxisRunsThePeriodChosen)
{
    std::vector<CTestGraph*> graphs = FillPane({GRAPH_KLINE});
    CRect rc(0, 0, kClientWidth, kClientHeight);
    // The graph needs its layout before it can tell its regions, so this comes ahead of the search
    // for the axis.
    m_pPane->LayoutGraphs(&rc, FALSE);
    ShowOnTopWithFocus();
    // A point of the time axis as the graph tells it.
    CPoint ptAxis(-1, -1);
    {
        CClientDC dc(m_pPane);
        m_pPane->PrepareDC(&dc);
        // Searches upwards from the bottom at x 300 for the first point reported as region 3, so
        // the test does not depend on the height of the axis. PrepareDC comes first because the
        // hit test is given logical points.
        for (int y = 1; y < kClientHeight && ptAxis.y < 0; y++)
            if (graphs[0]->HitTestRegion(&dc, 300, y) == 3)
                ptAxis = CPoint(300, y);
    }
    // Stops the test if no axis was found; the double click would otherwise go to a point outside
    // the pane.
    ASSERT_GE(ptAxis.y, 0);
    // Answers the dialog in place of a user, and only when it is the period list; FALSE leaves any
    // other dialog unanswered. Choice 2 is the month, which arrives as ID_GRAPH_PERIOD_MONTH and
    // sets the period to 28800.
    m_recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*) -> BOOL {
        CChartSwitchDlg* pSwitch = dynamic_cast<CChartSwitchDlg*>(pDialog);
        if (pSwitch == NULL || pSwitch->m_nMode != CHART_SWITCH_PERIODS)
            return FALSE;
        pSwitch->m_nSel = 2;
        *pnResult = IDOK;
        return TRUE;
    };
    const CPoint ptDevice = Device(ptAxis.x, ptAxis.y);
    m_pPane->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(ptDevice.x, ptDevice.y));
    ASSERT_EQ(1u, m_recorder.m_dialogs.size());
    EXPECT_EQ(std::vector<UINT>{ID_GRAPH_PERIOD_MONTH}, Pane()->m_commands);
    EXPECT_EQ(28800, m_pPane->m_nPeriod);
}

// ---- Line tools -----------------------------------------------------------------------------------------------

TEST_F(PaneMenus, ToolChosenTwiceInKeyboardDrawingDoesNothingTheSecondTime)
{
    std::vector<CTestGraph*> graphs = FillPane({GRAPH_KLINE});
    CRect rc(0, 0, kClientWidth, kClientHeight);
    m_pPane->LayoutGraphs(&rc, FALSE);
    ShowOnTopWithFocus();
    g_bShowChartTip = 1;
    // In keyboard drawing a chosen tool starts its line at once: the bar of the cross becomes 0
    // and the first key point is the position of the cross.
    m_pPane->m_bKeyboardDrawing = 1;
    Command(ID_GRAPH_LINE_TOOL_FIRST + 1); // parallel lines
    EXPECT_EQ(2, m_pPane->m_nMouseMode);
    EXPECT_EQ(2, m_pPane->m_nLineTool);
    EXPECT_EQ(0, g_bShowChartTip);
    EXPECT_EQ(0, m_pPane->m_nCrossBar);
    EXPECT_EQ(m_pPane->m_ptCross, m_pPane->m_ptKeyPoints[0]);
    // A restart of the line would set this back to 0, so the 3 that remains shows that the second
    // choice was ignored.
    m_pPane->m_nCrossBar = 3; // the cross moved on
    Command(ID_GRAPH_LINE_TOOL_FIRST + 1);
    EXPECT_EQ(3, m_pPane->m_nCrossBar);
    EXPECT_EQ(2, m_pPane->m_nLineTool);
    // Leaving ends the keyboard line; the tips stay off.
    Command(ID_GRAPH_LEAVE_LINE_MODES);
    EXPECT_EQ(0, m_pPane->m_nMouseMode);
    EXPECT_EQ(0, m_pPane->m_nLineTool);
    EXPECT_EQ(0, g_bShowChartTip);
}

TEST_F(PaneMenus, LeavingWithOneGoldenSectionPointErasesItsPreview)
{
    FillPane({GRAPH_KLINE});
    CRect rc(0, 0, kClientWidth, kClientHeight);
    m_pPane->LayoutGraphs(&rc, FALSE);
    ShowOnTopWithFocus();
    m_pPane->m_nActiveGraph = 0;
    const std::vector<DWORD> before = WindowPixels();
    Command(ID_GRAPH_LINE_TOOL_FIRST + 3); // golden section, three points
    // The tool number is not the offset of the command: offset 3 gives tool 8, while offset 1
    // gives tool 2.
    ASSERT_EQ(8, m_pPane->m_nLineTool);
    // One of the three points is set and the next one follows the mouse, so only a preview is on
    // the screen. Leaving must take it away completely, which the pixel comparison checks.
    m_pPane->StartLine(CPoint(200, 150));
    m_pPane->TrackLinePoint(CPoint(320, 220), FALSE);
    ASSERT_NE(before, WindowPixels());
    Command(ID_GRAPH_LEAVE_LINE_MODES);
    EXPECT_EQ(before, WindowPixels());
    EXPECT_EQ(0, m_pPane->m_nMouseMode);
    EXPECT_EQ(0, m_pPane->m_nLineTool);
}

TEST_F(PaneMenus, LineEditModeNeedsLinesAndTheToolStatesSelectGraphZero)
{
    std::vector<CTestGraph*> graphs = FillPane({GRAPH_KLINE, GRAPH_FORM_PRICE_TABLE});
    // Returns the enabled and checked state as the update handlers set them. Asking can itself
    // change the pane, since the line tool handler selects graph 0 when no graph is active, so the
    // order of the checks below matters.
    auto state = [&](UINT nID) {
        CTestCmdUI ui;
        ui.m_nID = nID;
        ui.DoUpdate(m_pPane, FALSE);
        return std::make_pair(ui.m_bEnabled, ui.m_nCheck);
    };
    m_pPane->m_nActiveGraph = -1;
    EXPECT_EQ(TRUE, state(ID_GRAPH_LINE_TOOL_FIRST).first);
    EXPECT_EQ(0, m_pPane->m_nActiveGraph);
    m_pPane->m_nActiveGraph = 1;
    EXPECT_EQ(FALSE, state(ID_GRAPH_LINE_TOOL_FIRST + 2).first); // a table is no price chart

    m_pPane->m_nActiveGraph = 0;
    // The K-line has no lines yet, so the item is disabled and the command leaves the mouse mode
    // at 0. Once m_dwLineKinds is not zero, the same command enters mode 3 with tool -1 and the
    // item is checked.
    EXPECT_EQ(FALSE, state(ID_GRAPH_LINE_EDIT).first);
    Command(ID_GRAPH_LINE_EDIT);
    EXPECT_EQ(0, m_pPane->m_nMouseMode);
    graphs[0]->m_dwLineKinds = 1;
    Command(ID_GRAPH_LINE_EDIT);
    EXPECT_EQ(3, m_pPane->m_nMouseMode);
    EXPECT_EQ(-1, m_pPane->m_nLineTool);
    EXPECT_EQ(std::make_pair(TRUE, 1), state(ID_GRAPH_LINE_EDIT));
    Command(ID_GRAPH_LEAVE_LINE_MODES);
    EXPECT_EQ(0, m_pPane->m_nMouseMode);
}

TEST_F(PaneMenus, DrawingInputIsAskedAndTheKeyboardScopeSwitchTurnsItOver)
{
    FillPane({GRAPH_KLINE});
    // The first answer, IDNO, chooses the keyboard and the second, IDYES, the mouse, so
    // m_bKeyboardDrawing goes to 1 and back to 0.
    m_recorder.m_boxAnswers = {IDNO, IDYES};
    Command(ID_GRAPH_DRAWING_INPUT);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("点击“是”选择鼠标分析模式，\n点击“否”选择键盘分析模式。", m_recorder.m_boxes[0].m_strText);
    EXPECT_STREQ("选择画线模式", m_recorder.m_boxes[0].m_strCaption);
    EXPECT_EQ(1, m_pPane->m_bKeyboardDrawing);
    Command(ID_GRAPH_DRAWING_INPUT);
    EXPECT_EQ(0, m_pPane->m_bKeyboardDrawing);
    // A tool is chosen first so that the next command can be seen to do two things: it turns
    // keyboard drawing on and drops the tool.
    Command(ID_GRAPH_LINE_TOOL_FIRST);
    Command(ID_GRAPH_ANALYSIS_SCOPE);
    EXPECT_EQ(1, m_pPane->m_bKeyboardDrawing);
    EXPECT_EQ(0, m_pPane->m_nLineTool);
}

// ---- The right-button interval -------------------------------------------------------------------------------

TEST_F(PaneMenus, IntervalReleaseOffersTheIntervalMenuAndZoomShowsAtLeastTwentyBars)
{
    std::vector<CTestGraph*> graphs = FillPane({GRAPH_KLINE});
    CRect rc(0, 0, kClientWidth, kClientHeight);
    m_pPane->LayoutGraphs(&rc, FALSE);
    ShowOnTopWithFocus();
    CGraph* pMain = Graph(0);
    ASSERT_GT(pMain->m_fBarWidth, 0.0f);
    const int nY = (pMain->m_rectPlot.top + pMain->m_rectPlot.bottom) / 2;
    // Aims at the middle of a bar, counted from the first visible one, so that rounding to whole
    // pixels cannot land on its neighbour.
    auto barX = [&](int nVisible) { return (int)(pMain->BarX(nVisible) + pMain->m_fBarWidth / 2); };
    const std::vector<DWORD> before = WindowPixels();

    // Right of the newest bar: no interval.
    m_pPane->m_ptRangeAnchor = Device(pMain->m_rectPlot.right + 40, nY);
    m_pPane->m_ptRangeEnd = Device(pMain->m_rectPlot.right + 80, nY);
    int nFirst = 0, nLast = 0;
    EXPECT_EQ(0, m_pPane->GetSelectedBarRange(&nFirst, &nLast));

    // A drag over ten bars, released: menu 280 and the rectangle stays.
    const CPoint ptStart = Device(barX(5), nY);
    RightClick(ptStart);
    ASSERT_TRUE(m_pPane->m_bSelectingRange);
    // Bars 5 to 14 with both ends included make the ten expected below, and the first index is
    // m_nFirstIndex + 5.
    const CPoint ptEnd = Device(barX(14), nY - 30);
    m_pPane->SendMessage(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(ptEnd.x, ptEnd.y));
    EXPECT_EQ(10, m_pPane->GetSelectedBarRange(&nFirst, &nLast));
    EXPECT_EQ(pMain->m_nFirstIndex + 5, nFirst);
    m_pPane->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(ptEnd.x, ptEnd.y));
    ASSERT_EQ(1u, m_menus.m_calls.size());
    EXPECT_EQ(1u, Items(m_menus.m_calls[0]).count(10090));
    // Releasing the button ends the drag and frees the mouse, but the flag stays at 1 because the
    // rectangle must remain visible while the menu refers to it.
    EXPECT_EQ(1, m_pPane->m_bNeedRefresh);
    EXPECT_FALSE(m_pPane->m_bSelectingRange);
    EXPECT_NE(m_pPane->m_hWnd, ::GetCapture());

    // Zoom: every graph shows the interval, at least twenty bars; the rectangle is gone.
    m_pPane->m_nBarCount = 100;
    Command(ID_GRAPH_ZOOM_INTERVAL);
    // The interval holds ten bars, fewer than the lower limit, so the count goes from 100 to 20
    // and not to 10.
    EXPECT_EQ(20, m_pPane->m_nBarCount);
    EXPECT_EQ(0, m_pPane->m_bNeedRefresh);
}
