// The quote pane's commands without a server: the context menu's states, the
// link with chart panes, double click, space bar and Enter, font steps, the
// header row, row marker, scroll bars and the format file, timed paging and
// its interval, column scrolling, the sort and page-turn dialogs, the in-place
// edits of user code and note, the indicator and background commands, and
// printing.
#include "QuotePane.h"
#include "QuoteCmdIds.h"
#include "QuoteIds.h"
#include "QuotePaneHost.h"
#include "QuotePaneTestSupport.h"
#include "QuoteTestSupport.h"

#include "DataManagers.h"
#include "Dc.h"
#include "PrintInfo.h"
#include "ResourceHandle.h"
#include "ExchangeManager.h"
#include "FrameMessages.h"
#include "GoodsGroupItem.h"
#include "GoodsManager.h"
#include "GroupManager.h"
#include "MessagePump.h"
#include "PageTurnIntervalDlg.h"
#include "PaneServices.h"
#include "PriceTestSupport.h"
#include "QuoteSelectDlgs.h"
#include "QuoteSortDlg.h"
#include "TitleGroupItem.h"
#include "TitleManager.h"
#include "UserDir.h"
#include "WholeFile.h"
#include "IndicatorPickDlg.h"
#include "SelectIds.h"
#include "SelfFormulaMgr.h"

#include <stdio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quotetest;

namespace
{
// The title group that ShowTitles fills anew on each call, so a test can change the shown columns
// in the middle of its run.
const char CMD_TITLE_GROUP[] = "命令抬头";
// Expected image of the corner cell (0, 0) while m_nRowOrder is 2. IMAGE_BLANK is expected there
// once paging is off.
const int IMAGE_TIMED_PAGING = 4;
const int IMAGE_BLANK = 2;

// The host's calls, recorded.
class CRecordingHost : public CQuotePaneHost
{
public:
    // Counts calls, so a test can tell one toggle from two and not merely that a toggle came.
    int m_nToggles = 0;
    struct Chart
    {
        // A copy of what OpenChart was given. It keeps no pointer to the group, so a test may
        // delete the group manager and still read the record.
        WORD wGoodsId;
        std::vector<WORD> ids;
        std::string strGroup;
        int nGraphType;
    };
    std::vector<Chart> m_charts;
    BOOL m_bClosing = FALSE;
    CString m_strIndicator;
    int m_nPicks = 0;

    void ToggleLinkWnd() override { m_nToggles++; }
    void OpenChart(WORD wGoodsId, CGoodsGroupItem* pGroup, int nGraphType) override
    {
        // The list of ids starts empty and is filled from the group below, in the group's own
        // order, which the Enter test compares element by element.
        Chart chart{wGoodsId, {}, std::string(pGroup->m_strName), nGraphType};
        for (INT_PTR i = 0; i < pGroup->m_aIds.GetSize(); i++)
            chart.ids.push_back(pGroup->m_aIds[i]);
        m_charts.push_back(chart);
    }
    // No test of the fixture sets this flag, so the pane sees a frame that stays open throughout.
    BOOL IsFrameClosing() override { return m_bClosing; }
    BOOL PickIndicator(CWnd*, CString& strName) override
    {
        m_nPicks++;
        // The name is written even when it is empty; the return value is what tells the pane
        // whether something was picked. An empty m_strIndicator thus plays a cancelled picker.
        strName = m_strIndicator;
        return !m_strIndicator.IsEmpty();
    }
};

// The frame service's LinkWnd setting, recorded.
class CLinkFrame : public CQuietFrameService
{
public:
    // Every value passed to SetLinkWnd, in call order, so a test can check both the value and that
    // it was set exactly once.
    std::vector<BOOL> m_linkSets;
    // Answers with the value set last, and with FALSE before the first set, so the setting reads
    // back as a stored one would.
    BOOL GetLinkWnd() override { return m_linkSets.empty() ? FALSE : m_linkSets.back(); }
    void SetLinkWnd(BOOL b) override { m_linkSets.push_back(b); }
    BOOL m_bClosing = FALSE;
    BOOL IsFrameClosing() override { return m_bClosing; }
};

// Fixture that builds a pane 600 by 300 in the test's frame, with 66 titles, a recording host and
// a hook for modal dialogs. Tests fill it with ShowTitles and ShowGoods, drive it with Command or
// direct messages, and read the pane's fields, m_host and Boxes() afterwards. For a test that
// opens a dialog, m_work must be set before the command is sent.
class QuotePaneCommandsTest : public QuoteFixture
{
protected:
    std::unique_ptr<pricetest::PriceWorld> m_world;
    CQuotePane* m_pPane = nullptr;
    TitleGroupsOfTest m_titleGroups;
    CRecordingHost m_host;
    // The host that was installed before SetUp; TearDown puts it back, so m_host is not referenced
    // after the fixture is gone.
    CQuotePaneHost* m_pOldHost = nullptr;
    // Stands in for the user in a modal dialog and returns the dialog's result. Tests let it
    // capture their locals by reference, so it may run only while the test's body is still
    // running.
    std::function<INT_PTR(CWnd*)> m_work;
    UINT m_lastBoxType = 0; // of the first box Boxes() took

    // A static function, because the recorder takes a plain function pointer; the fixture comes
    // back through pContext. It returns TRUE when m_work handled the dialog, with m_work's value
    // in *pnResult.
    static BOOL Work(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
    {
        QuotePaneCommandsTest* pTest = static_cast<QuotePaneCommandsTest*>(pContext);
        // Without m_work the result is left untouched and FALSE tells the recorder that the dialog
        // was not handled here.
        if (!pTest->m_work)
            return FALSE;
        *pnResult = pTest->m_work(pDialog);
        return TRUE;
    }

    // The order matters: the base fixture and the price world come first, then the titles, the
    // dialog hook and the host, and the pane last, so that all of them are in place when the pane
    // is made.
    void SetUp() override
    {
        QuoteFixture::SetUp();
        m_world.reset(new pricetest::PriceWorld(40));
        std::vector<CTitleItem> titles(66);
        for (int i = 0; i < 66; ++i)
        {
            // Title ids start at 1 while the array starts at 0: entry 0 is title 1 named "T1", and
            // entry 65 is title 66 named "T66". The sort dialog test expects these names.
            titles[i].m_byTitleId = BYTE(i + 1);
            snprintf(titles[i].m_szName, sizeof(titles[i].m_szName), "T%d", i + 1);
            // Title 2 is the one title marked as not sortable. With the columns 1, 2, 6 and 13
            // shown, the sort dialog therefore offers T1, T6 and T13.
            titles[i].m_bySortable = (i + 1) != 2; // the code cannot be sorted
        }
        ASSERT_TRUE(GpTitleManager->SetTitles(titles.data(), 66));
        m_titleGroups.Make();
        // Routes modal dialogs to Work with this fixture as the context. Both members are needed,
        // since Work casts the context back to the fixture.
        m_world->m_boxes.m_pfnDialog = Work;
        m_world->m_boxes.m_pDialogContext = this;
        m_pOldHost = Gf_SetQuotePaneHost(&m_host);
        // A fatal failure inside a helper returns from that helper alone. The wrapper makes SetUp
        // stop too, before ShowTitles would use a pane that was not made.
        ASSERT_NO_FATAL_FAILURE(MakeQuotePane(m_pFrame, CRect(0, 0, 600, 300), m_pPane));
        ShowTitles({1, 2, 6, 13});
    }

    // Undoes SetUp in reverse: the pane is closed while its host, titles and price world still
    // exist, and the base fixture goes last.
    void TearDown() override
    {
        CloseQuotePane(m_pPane);
        Gf_SetQuotePaneHost(m_pOldHost);
        m_titleGroups.Free();
        m_world.reset();
        QuoteFixture::TearDown();
    }

    void ShowTitles(std::initializer_list<int> ids) { ShowTitleGroup(m_pPane, CMD_TITLE_GROUP, ids); }

    // Puts the goods into the pane's item list and brings the row fields into line by hand. Goods
    // n of the list, counted from 1, lands in grid row n; with {5, 6, 7}, row 2 shows goods 6.
    void ShowGoods(std::initializer_list<int> ids)
    {
        CWordArray arIds;
        for (int n : ids)
            arIds.Add(WORD(n));
        m_pPane->m_pItems->SetGoodsList(arIds);
        // m_nRows counts the goods without the header. The grid has one row more for header row 0,
        // so three goods give m_nRows 3 and four grid rows.
        m_pPane->m_nRows = WORD(arIds.GetSize());
        m_pPane->m_grid.SetRowCount(m_pPane->m_nRows + 1);
        m_pPane->ApplyRowHeight(-1, m_pPane->m_nRows);
        // Row 1 is the first row below the header, so the list starts unscrolled.
        m_pPane->m_nTopRow = 1;
        // Comes after the row count and the top row are set. Tests that later change m_nRows or
        // m_pSortOrder by hand call it again before they go on.
        m_pPane->CountVisibleRows();
    }

    // Sent, not posted, so the command has been handled when this returns and the next line can
    // check its effect. The zero lParam and high word are those of a menu command.
    void Command(UINT nID) { m_pPane->SendMessage(WM_COMMAND, nID, 0); }
    // Hands over the texts of the message boxes since the last call, in order, and clears the
    // record. A second call straight after it returns an empty list.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        // Must be read before the record is cleared below. It is 0 when no box came up, so a type
        // left from an earlier call cannot be mistaken for a new one.
        m_lastBoxType = m_world->m_boxes.m_boxes.empty() ? 0 : m_world->m_boxes.m_boxes[0].m_nType;
        for (const CModalRecorder::Box& box : m_world->m_boxes.m_boxes)
            texts.push_back(std::string(box.m_strText));
        m_world->m_boxes.m_boxes.clear();
        return texts;
    }
    // The format file of the user's folder. Tests delete it and look for it again to learn whether
    // a command wrote it.
    CString FormatFile() { return Gf_GetUserFilePath("Data\\Quote\\QuoteColor.dat"); }
};

// The menu 166 of the language library and its first sub-menu.
struct PaneMenu
{
    // Owned by this struct and destroyed with it. hSub belongs to hMenu and goes with it, so it
    // needs no call of its own.
    HMENU hMenu;
    HMENU hSub;
    PaneMenu()
    {
        hMenu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_QUOTEPANE_MENU));
        // Stays NULL when the menu did not load; the menu state test checks this before it reads
        // states.
        hSub = hMenu != NULL ? ::GetSubMenu(hMenu, 0) : NULL;
    }
    ~PaneMenu()
    {
        if (hMenu != NULL)
            ::DestroyMenu(hMenu);
    }
    // GetMenuState returns -1, with all bits set, for a command the menu does not hold. Such a
    // command reads as grayed here and as checked in Checked(), so a positive answer means
    // something only for commands that are in the menu.
    bool Grayed(UINT nID) const { return (::GetMenuState(hSub, nID, MF_BYCOMMAND) & MF_GRAYED) != 0; }
    bool Checked(UINT nID) const { return (::GetMenuState(hSub, nID, MF_BYCOMMAND) & MF_CHECKED) != 0; }
    std::string Text(UINT nID) const
    {
        // Starts empty, so a command without a text in the menu gives an empty string.
        char sz[128] = "";
        ::GetMenuStringA(hSub, nID, sz, sizeof(sz), MF_BYCOMMAND);
        return sz;
    }
};
} // namespace

// ---- Menu states ---------------------------------------------------------------------------------

TEST_F(QuotePaneCommandsTest, MenuStatesByModeRowOrderTitlesAndFocus)
{
    // The goods stay the same for all cases; the loop below changes just the columns, the pane's
    // fields and the focus cell.
    ShowGoods({1, 2, 3});
    struct Case
    {
        const char* pszWhat;
        int nMode;
        int nRowOrder;
        bool bExtraTitles; // the user-code (3) and indicator (65) columns shown
        bool bFocus;       // a focus cell
        bool bFilter;
        bool bLinked;
        bool bHeaderShown;
        // The four lists name the commands a case makes a claim about. A command left out of them
        // is not checked for that case, so a new menu command needs an entry here to be covered.
        std::vector<UINT> grayed;
        std::vector<UINT> enabled;
        std::vector<UINT> checked;
        std::vector<UINT> unchecked;
    } cases[] = {
        {"plain list with focus",
         1,
         0,
         true,
         true,
         false,
         true,
         true,
         {ID_QUOTE_PERIOD_END, ID_QUOTE_UNFREEZE_COLUMN},
         {ID_QUOTE_USERCODE_NOTE, ID_QUOTE_INDICATOR, ID_QUOTE_SELECT_GOODS, ID_QUOTE_REMOVE_GOODS,
          ID_QUOTE_SELECT_TITLES, ID_QUOTE_REMOVE_COLUMN, ID_QUOTE_FREEZE_COLUMN, ID_QUOTE_REPLACE_TITLE,
          ID_QUOTE_SELECT_GOODSGROUP, ID_QUOTE_SORT},
         {ID_QUOTE_LINK},
         {ID_QUOTE_PERIOD_START, ID_QUOTE_PAGE_TURN, ID_QUOTE_SORT, ID_QUOTE_COLUMN_SCROLL}},
        {"without user-code and indicator columns",
         1,
         0,
         false,
         true,
         false,
         false,
         false,
         {ID_QUOTE_USERCODE_NOTE, ID_QUOTE_INDICATOR},
         {ID_QUOTE_SELECT_TITLES},
         {},
         {ID_QUOTE_LINK}},
        {"without a focus cell",
         1,
         0,
         true,
         false,
         false,
         true,
         true,
         {ID_QUOTE_REMOVE_GOODS, ID_QUOTE_REMOVE_COLUMN, ID_QUOTE_FREEZE_COLUMN, ID_QUOTE_REPLACE_TITLE},
         {ID_QUOTE_SELECT_GOODS, ID_QUOTE_SELECT_TITLES, ID_QUOTE_SELECT_GOODSGROUP},
         {},
         {}},
        {"sorted",
         1,
         1,
         true,
         true,
         false,
         true,
         true,
         {ID_QUOTE_SELECT_GOODS, ID_QUOTE_REMOVE_GOODS, ID_QUOTE_SELECT_TITLES, ID_QUOTE_REMOVE_COLUMN,
          ID_QUOTE_FREEZE_COLUMN, ID_QUOTE_REPLACE_TITLE, ID_QUOTE_SELECT_GOODSGROUP},
         {ID_QUOTE_SORT},
         {ID_QUOTE_SORT},
         {ID_QUOTE_PAGE_TURN}},
        {"timed paging",
         1,
         2,
         true,
         true,
         false,
         true,
         true,
         {ID_QUOTE_SELECT_TITLES, ID_QUOTE_REMOVE_COLUMN, ID_QUOTE_FREEZE_COLUMN, ID_QUOTE_REPLACE_TITLE},
         {ID_QUOTE_SELECT_GOODS, ID_QUOTE_REMOVE_GOODS, ID_QUOTE_SELECT_GOODSGROUP, ID_QUOTE_SORT},
         {ID_QUOTE_PAGE_TURN},
         {ID_QUOTE_SORT}},
        {"period statistics",
         2,
         3,
         true,
         true,
         false,
         true,
         true,
         {ID_QUOTE_SELECT_GOODS, ID_QUOTE_REMOVE_GOODS, ID_QUOTE_SELECT_TITLES, ID_QUOTE_SELECT_GOODSGROUP,
          ID_QUOTE_SORT},
         {ID_QUOTE_PERIOD_END},
         {ID_QUOTE_PERIOD_START},
         {ID_QUOTE_SORT}},
        {"filter group",
         1,
         0,
         true,
         true,
         true,
         true,
         true,
         {ID_QUOTE_SELECT_GOODS},
         {ID_QUOTE_SELECT_GOODSGROUP, ID_QUOTE_REMOVE_GOODS},
         {},
         {}},
    };
    for (const Case& c : cases)
    {
        // The two column sets differ in titles 3 and 65, on which the user-code and indicator
        // commands depend.
        if (c.bExtraTitles)
            ShowTitles({1, 2, 3, 6, 13, 65});
        else
            ShowTitles({1, 2, 6, 13});
        // The fields are written directly instead of running the commands, so a case can set up a
        // combination without starting sorting, paging or statistics.
        m_pPane->m_nMode = c.nMode;
        m_pPane->m_nRowOrder = WORD(c.nRowOrder);
        m_pPane->m_bFilterGroup = c.bFilter;
        m_pPane->SetLinked(c.bLinked);
        m_pPane->m_nHeaderHeight = c.bHeaderShown ? 15 : 0;
        // Cell (-1, -1) takes the focus away. It is set in each case, because the focus cell of
        // the case before would otherwise remain.
        if (c.bFocus)
            m_pPane->m_grid.SetFocusCell(2, 2);
        else
            m_pPane->m_grid.SetFocusCell(-1, -1);
        // Loaded afresh for each case, so that no gray or check state is carried over from the
        // case before.
        PaneMenu menu;
        ASSERT_NE((HMENU)NULL, menu.hSub);
        // The pane sets the states when the menu pops up.
        m_pPane->SendMessage(WM_INITMENUPOPUP, (WPARAM)menu.hSub, 0);
        for (UINT n : c.grayed)
            EXPECT_TRUE(menu.Grayed(n)) << c.pszWhat << ": " << n << " grayed";
        for (UINT n : c.enabled)
            EXPECT_FALSE(menu.Grayed(n)) << c.pszWhat << ": " << n << " enabled";
        for (UINT n : c.checked)
            EXPECT_TRUE(menu.Checked(n)) << c.pszWhat << ": " << n << " checked";
        for (UINT n : c.unchecked)
            EXPECT_FALSE(menu.Checked(n)) << c.pszWhat << ": " << n << " not checked";
        // The item's text names what the command would do, not the present state: with a header
        // height of 15 it offers to hide the header, with 0 to show it.
        EXPECT_EQ(LangString(c.bHeaderShown ? IDS_QUOTE_HIDE_HEADER : IDS_QUOTE_SHOW_HEADER),
                  menu.Text(ID_QUOTE_HEADER_ROW))
            << c.pszWhat;
    }
    // Puts the fields back to the plain list before the fixture closes the pane, as the last case
    // leaves the filter flag set.
    m_pPane->m_nMode = 1;
    m_pPane->m_nRowOrder = 0;
    m_pPane->m_bFilterGroup = 0;
}

// The row-marker and scroll-bar switches carry a check mark while they are on.
TEST_F(QuotePaneCommandsTest, SwitchesOfTheMenuAreCheckedWhileOn)
{
    ShowGoods({1, 2, 3});
    PaneMenu menu;
    struct Case
    {
        UINT nID;
        // A pointer to the flag's member, so one loop serves three commands that differ only in
        // their flag.
        BOOL CQuotePane::*pbOn;
    } cases[] = {{ID_QUOTE_ROW_MARKER, &CQuotePane::m_bRowMarker},
                 {ID_QUOTE_HSCROLLBAR, &CQuotePane::m_bHScrollBar},
                 {ID_QUOTE_VSCROLLBAR, &CQuotePane::m_bVScrollBar}};
    for (const Case& c : cases)
    {
        // Two turns cover both states whatever the flag starts as, and leave the flag as it was
        // found: the first turn sees the start state, the second its opposite.
        for (int nTurn = 0; nTurn < 2; nTurn++)
        {
            // Read before the command is sent, since it is the expected check mark now and the
            // value the flag must have left afterwards.
            const bool bOn = (m_pPane->*c.pbOn) != FALSE;
            m_pPane->UpdateMenuStates(menu.hSub);
            EXPECT_EQ(bOn, menu.Checked(c.nID)) << c.nID << " turn " << nTurn;
            m_pPane->SendMessage(WM_COMMAND, c.nID);
            EXPECT_NE(bOn, (m_pPane->*c.pbOn) != FALSE) << c.nID << " switched";
        }
    }
}

// Covers two paths to the menu states: UpdateMenuStates called directly after a right button
// press, and the full right click, where Gf_TrackPaneMenu is replaced so that no real menu opens
// and blocks the test.
TEST_F(QuotePaneCommandsTest, UnfreezeOnlyOnAFrozenColumnAndTheContextMenuGetsTheStates)
{
    ShowGoods({1, 2, 3});
    // The right-clicked column: 2 is not frozen, then two columns are fixed.
    PaneMenu menu;
    // Five pixels past the right edge of column 0 lies in column 1. The press alone is sent: the
    // pane has to remember the column for the two state updates that follow.
    m_pPane->m_grid.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(m_pPane->m_grid.GetColWidth(0) + 5, 30));
    m_pPane->UpdateMenuStates(menu.hSub);
    EXPECT_TRUE(menu.Grayed(ID_QUOTE_UNFREEZE_COLUMN));
    // With a count of 2, columns 0 and 1 are fixed. No new click is sent, so the change from
    // grayed to enabled comes from the fixed columns alone.
    m_pPane->m_grid.SetFixedColumnCount(2);
    m_pPane->UpdateMenuStates(menu.hSub);
    EXPECT_FALSE(menu.Grayed(ID_QUOTE_UNFREEZE_COLUMN)) << "column 1 is frozen";
    // The context menu shown by a right click carries the states.
    HMENU hShown = NULL;
    // A lambda converts to a plain function pointer only when it captures nothing, so the
    // replacement reaches this test's variables through statics. They are set anew here because a
    // static keeps its value between runs.
    static HMENU* s_phShown;
    s_phShown = &hShown;
    PFN_TRACK_PANE_MENU pfnOld = Gf_TrackPaneMenu;
    static bool s_bSortChecked;
    s_bSortChecked = false;
    Gf_TrackPaneMenu = [](HMENU hSub, UINT, int, int, HWND) -> BOOL
    {
        *s_phShown = hSub;
        // The state is read inside the callback, while the menu is certain to exist. Afterwards
        // hShown is merely compared with NULL and not used as a menu.
        s_bSortChecked = (::GetMenuState(hSub, ID_QUOTE_SORT, MF_BYCOMMAND) & MF_CHECKED) != 0;
        return TRUE;
    };
    // Row order 1 stands for a sorted list, which is what puts the check mark on the sort command.
    m_pPane->m_nRowOrder = 1;
    m_pPane->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    // Put back before the assertions, because a failing ASSERT leaves the function at once and
    // would otherwise leave the replacement installed for later tests.
    Gf_TrackPaneMenu = pfnOld;
    m_pPane->m_nRowOrder = 0;
    ASSERT_NE((HMENU)NULL, hShown);
    EXPECT_TRUE(s_bSortChecked);
    // While the pane holds the mouse capture no menu comes.
    hShown = NULL;
    // Set a second time with hShown cleared, so a handle found at the end could come only from the
    // click made under the capture.
    Gf_TrackPaneMenu = [](HMENU hSub, UINT, int, int, HWND) -> BOOL
    {
        *s_phShown = hSub;
        return TRUE;
    };
    ::SetCapture(m_pPane->m_hWnd);
    // A sent message reaches the pane whoever holds the capture, so the pane itself must notice
    // the capture and show no menu.
    m_pPane->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    ::ReleaseCapture();
    Gf_TrackPaneMenu = pfnOld;
    // Still NULL means the replacement was not called at all.
    EXPECT_EQ((HMENU)NULL, hShown);
}

// ---- Linking -------------------------------------------------------------------------------------

TEST_F(QuotePaneCommandsTest, LinkCodesKeepOneEntryPerChartAndCodeTwoRunsTheFrameToggle)
{
    // The codes go in the low word of wParam: 1 adds a chart, 0 removes it and 2 runs the toggle.
    // The steps build on one another, so their order cannot be changed freely.
    CLinkFrame frame;
    CPaneFrameService* pOld = GpPaneFrameService;
    GpPaneFrameService = &frame;
    // Made-up handles are enough, because this test only looks at which entries the list holds and
    // sends the charts nothing.
    HWND hA = (HWND)0x1234, hB = (HWND)0x5678;
    EXPECT_EQ(0, m_pPane->SendMessage(WM_QUOTE_LINKPANE, 1, (LPARAM)hA));
    m_pPane->SendMessage(WM_QUOTE_LINKPANE, 1, (LPARAM)hA);
    EXPECT_EQ(1, m_pPane->m_lstLinkedCharts.GetCount()) << "code 1 twice keeps one entry";
    // 0x10001 has 1 in its low word, so it must act as code 1 and add hB as the second entry.
    m_pPane->SendMessage(WM_QUOTE_LINKPANE, 0x10001, (LPARAM)hB); // only the low 16 bits count
    EXPECT_EQ(2, m_pPane->m_lstLinkedCharts.GetCount());
    m_pPane->SendMessage(WM_QUOTE_LINKPANE, 0, (LPARAM)0x9999);
    EXPECT_EQ(2, m_pPane->m_lstLinkedCharts.GetCount()) << "an unknown window changes nothing";
    m_pPane->SendMessage(WM_QUOTE_LINKPANE, 0, (LPARAM)hA);
    ASSERT_EQ(1, m_pPane->m_lstLinkedCharts.GetCount());
    // Shows that the right entry went: after hA is removed, the one left is hB.
    EXPECT_EQ((void*)hB, m_pPane->m_lstLinkedCharts.GetHead());
    m_pPane->SendMessage(WM_QUOTE_LINKPANE, 7, (LPARAM)hA);
    EXPECT_EQ(1, m_pPane->m_lstLinkedCharts.GetCount()) << "other codes do nothing";
    EXPECT_EQ(0, m_host.m_nToggles);
    m_pPane->SendMessage(WM_QUOTE_LINKPANE, 2, 0);
    EXPECT_EQ(1, m_host.m_nToggles);
    // Exactly one FALSE was recorded, so codes 0, 1 and 7 did not touch the frame's setting.
    EXPECT_EQ(std::vector<BOOL>{FALSE}, frame.m_linkSets) << "the setting goes off before the toggle";
    GpPaneFrameService = pOld;

    // Command 33727 toggles the pane's link flag.
    BOOL bLinked = m_pPane->IsLinked();
    Command(ID_QUOTE_LINK);
    // Both sides are brought to bool first, since a BOOL may hold a true value other than 1 and
    // would then compare as unequal.
    EXPECT_EQ(!bLinked, m_pPane->IsLinked() != FALSE);
}

// Real windows act as the linked charts, since a posted message needs a window whose queue can
// hold it. The test then reads that queue and never dispatches the messages.
TEST_F(QuotePaneCommandsTest, DoubleClickAndSpacePostTheGoodsToEveryLinkedChart)
{
    ShowGoods({5, 6, 7});
    HWND hCharts[2];
    for (HWND& h : hCharts)
        h = ::CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    // Takes the waiting change-goods messages of one window out of the queue and returns their
    // wParam and lParam pairs. As they are removed, each call shows only what was posted since the
    // call before.
    auto Taken = [&](HWND h)
    {
        std::vector<std::pair<WPARAM, LPARAM>> got;
        MSG msg;
        while (::PeekMessageA(&msg, h, WM_GRAPH_CHANGEGOODS, WM_GRAPH_CHANGEGOODS, PM_REMOVE))
            got.push_back({msg.wParam, msg.lParam});
        return got;
    };
    for (HWND h : hCharts)
        m_pPane->SendMessage(WM_QUOTE_LINKPANE, 1, (LPARAM)h);
    m_pPane->m_grid.SetFocusCell(2, 1);
    // Moving the grid's focus cell must have moved the pane's current row too; the steps below
    // count on it.
    ASSERT_EQ(2, m_pPane->m_nCurRow);
    for (HWND h : hCharts)
        EXPECT_TRUE(Taken(h).empty()) << "moving the focus posts nothing";

    // A double click on the grid.
    CRect rc;
    m_pPane->m_grid.GetCellRect(2, 1, &rc);
    // Three pixels inside the cell's corner, so the click falls in row 2 whatever the row height
    // is.
    m_pPane->m_grid.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(rc.left + 3, rc.top + 3));
    typedef std::vector<std::pair<WPARAM, LPARAM>> Posts;
    // Row 2 of {5, 6, 7} is goods 6, and exactly one message per chart is expected.
    for (HWND h : hCharts)
        EXPECT_EQ((Posts{{6, 1}}), Taken(h));

    // The space bar, through the grid's pre-translation.
    m_pPane->m_grid.SetFocusCell(3, 1);
    // Built by hand and given straight to the pre-translation, so no keyboard input is needed. The
    // TRUE below means that the grid has used up the key.
    MSG key = {m_pPane->m_grid.m_hWnd, WM_KEYDOWN, VK_SPACE, 0};
    EXPECT_TRUE(m_pPane->m_grid.PreTranslateMessage(&key));
    for (HWND h : hCharts)
        EXPECT_EQ((Posts{{7, 1}}), Taken(h));

    // A row without goods posts nothing.
    CWordArray arNone;
    // The item list is emptied while the row count is set to 1, which gives a current row that has
    // no goods behind it.
    m_pPane->m_pItems->Reset();
    m_pPane->m_nRows = 1;
    m_pPane->CountVisibleRows();
    m_pPane->m_nCurRow = 1;
    m_pPane->OnLButtonDblClk(0, CPoint(1, 1));
    for (HWND h : hCharts)
        EXPECT_TRUE(Taken(h).empty());
    for (HWND h : hCharts)
        ::DestroyWindow(h);
}

// While the list is sorted, the chart gets the goods in displayed order; unsorted, it gets the
// group as the manager holds it, and nothing opens if the manager lacks the group.
TEST_F(QuotePaneCommandsTest, EnterOpensTheChartWithTheDisplayedOrderOrTheKnownGroup)
{
    ShowGoods({5, 6, 7});
    // This name is the key under which the unsorted part below looks for the group, so it has to
    // match the name given to CGoodsGroupItem there.
    m_pPane->m_strGoodsGroup = "自选一";
    m_pPane->m_nGroupMode = 1;
    m_pPane->m_grid.SetFocusCell(1, 1);
    // Sorted: displayed rows show goods 7, 5, 6.
    m_pPane->m_pSortOrder = new short[3]{2, 0, 1};
    m_pPane->CountVisibleRows();
    MSG key = {m_pPane->m_grid.m_hWnd, WM_KEYDOWN, VK_RETURN, 0};
    m_pPane->m_grid.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_EQ(1u, m_host.m_charts.size());
    EXPECT_EQ(7, m_host.m_charts[0].wGoodsId);
    EXPECT_EQ((std::vector<WORD>{7, 5, 6}), m_host.m_charts[0].ids);
    EXPECT_EQ("自选一", m_host.m_charts[0].strGroup);
    EXPECT_EQ(110, m_host.m_charts[0].nGraphType);
    (void)key;

    // Unsorted, on a group the manager does not know: nothing.
    delete[] m_pPane->m_pSortOrder;
    // Cleared together with the delete, as a NULL pointer is what marks the list as unsorted.
    m_pPane->m_pSortOrder = NULL;
    m_pPane->CountVisibleRows();
    CGroupManager* pOldGroups = GpUserGoodsGroups;
    // A manager with no groups, so the pane's group name cannot be found whatever the former
    // manager holds.
    GpUserGoodsGroups = new CGroupManager(GROUP_KIND_USER_GOODS);
    m_pPane->OnEnterKey();
    // Still the one chart of the sorted part: the missing group opened none.
    EXPECT_EQ(1u, m_host.m_charts.size());
    // Known: the manager's group.
    CWordArray arIds;
    // The order 9, 6, 5 differs from the rows 5, 6, 7, so the recorded ids prove that the
    // manager's group was passed on and not the pane's rows.
    for (WORD w : {9, 6, 5})
        arIds.Add(w);
    GpUserGoodsGroups->AddGroup(new CGoodsGroupItem("自选一", arIds));
    m_pPane->m_grid.SetFocusCell(2, 1);
    m_pPane->OnEnterKey();
    ASSERT_EQ(2u, m_host.m_charts.size());
    // The goods come from the focus row while the list comes from the group: row 2 is goods 6.
    EXPECT_EQ(6, m_host.m_charts[1].wGoodsId);
    EXPECT_EQ((std::vector<WORD>{9, 6, 5}), m_host.m_charts[1].ids);
    // The recorded charts hold copies, so they outlive this manager. The former one is put back at
    // once, so the pointer does not stay on deleted memory.
    delete GpUserGoodsGroups;
    GpUserGoodsGroups = pOldGroups;
    // A row without goods: nothing.
    m_pPane->m_pItems->Reset();
    m_pPane->m_nRows = 1;
    m_pPane->m_nCurRow = 1;
    m_pPane->CountVisibleRows();
    m_pPane->OnEnterKey();
    EXPECT_EQ(2u, m_host.m_charts.size());
}

// Uses no fixture, because the default host needs no pane. Both global pointers are saved first
// and put back at the end.
TEST(QuotePaneHost, TheDefaultHostReadsTheFramesClosingFlag)
{
    // NULL selects the default host and returns the one installed until now.
    CQuotePaneHost* pOld = Gf_SetQuotePaneHost(NULL);
    CPaneFrameService* pOldFrame = GpPaneFrameService;
    // The first check runs without a frame service: the default host must answer FALSE and not
    // follow the null pointer.
    GpPaneFrameService = NULL;
    EXPECT_FALSE(Gf_GetQuotePaneHost()->IsFrameClosing()) << "no frame";
    CLinkFrame frame;
    GpPaneFrameService = &frame;
    EXPECT_FALSE(Gf_GetQuotePaneHost()->IsFrameClosing());
    frame.m_bClosing = TRUE;
    EXPECT_TRUE(Gf_GetQuotePaneHost()->IsFrameClosing());
    GpPaneFrameService = pOldFrame;
    Gf_SetQuotePaneHost(pOld);
}

// ---- Fonts, header row, row marker, scroll bars ---------------------------------------------------

TEST_F(QuotePaneCommandsTest, FontStepsStopAtTheirLimitsAndWriteNoFile)
{
    ShowGoods({1, 2});
    ::DeleteFileA(FormatFile());
    struct Step
    {
        // Written straight into the format, so a step can begin next to a limit or at a size with
        // a fraction.
        float fStart;
        UINT nCommand;
        // The sizes expected after each sending of the command. From 47 the larger command reaches
        // 48 and stays there; from 12 the smaller one stays at 11; 14.5 goes to the whole number
        // 16 and then to 18.
        std::vector<int> sizes;
    } steps[] = {
        {47.0f, ID_QUOTE_FONT_LARGER, {48, 48}},
        {12.0f, ID_QUOTE_FONT_SMALLER, {11, 11}},
        {14.5f, ID_QUOTE_FONT_LARGER, {16, 18}},
    };
    for (const Step& s : steps)
    {
        m_pPane->m_pFormat->m_fCellSize = s.fStart;
        for (int nSize : s.sizes)
        {
            Command(s.nCommand);
            EXPECT_FLOAT_EQ(float(nSize), m_pPane->m_pFormat->m_fCellSize) << s.fStart;
            EXPECT_EQ(nSize, m_pPane->m_pFormat->m_nRowHeight) << "the row height follows";
            EXPECT_EQ(nSize, m_pPane->m_grid.GetRowHeight(1));
            // A copy of the cell's font, so the check works on its own LOGFONT.
            LOGFONT lf = *m_pPane->m_grid.GetItemFont(1, 1);
            EXPECT_EQ(-nSize, lf.lfHeight) << "every cell takes the size as its character height";
        }
    }
    // The file was deleted at the start, so if it exists now, one of the font commands wrote it.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(FormatFile())) << "font steps write no file";
}

TEST_F(QuotePaneCommandsTest, HeaderRowHidesAndComesBackWithTheFileHeight)
{
    // The format's 22 is saved to the file and the pane is then set to 15. The 22 expected at the
    // end can therefore not be the pane's own earlier height.
    m_pPane->m_pFormat->m_nHeaderHeight = 22;
    m_pPane->SaveQuoteColors();
    m_pPane->m_nHeaderHeight = 15;
    Command(ID_QUOTE_HEADER_ROW);
    // Hiding sets the height to 0 and keeps row 0 in the grid, so the goods stay in rows 1 and up.
    EXPECT_EQ(0, m_pPane->m_nHeaderHeight);
    EXPECT_EQ(0, m_pPane->m_grid.GetRowHeight(0));
    Command(ID_QUOTE_HEADER_ROW);
    EXPECT_EQ(22, m_pPane->m_nHeaderHeight) << "the format file's height";
    EXPECT_EQ(22, m_pPane->m_grid.GetRowHeight(0));
}

TEST_F(QuotePaneCommandsTest, RowMarkerColumnWidthAndMarks)
{
    ShowGoods({1, 2, 3});
    // Row 2 becomes the current row before the marker is switched, since it is the row that must
    // carry the mark.
    m_pPane->m_grid.SetFocusCell(2, 1);
    int bStart = m_pPane->m_bRowMarker;
    Command(ID_QUOTE_ROW_MARKER);
    EXPECT_EQ(!bStart, m_pPane->m_bRowMarker != 0);
    // The test does not assume how the marker starts. If the first command switched it off, a
    // second one switches it on, and the checks below begin from the same state either way.
    if (!m_pPane->m_bRowMarker)
        Command(ID_QUOTE_ROW_MARKER);
    ASSERT_TRUE(m_pPane->m_bRowMarker);
    EXPECT_EQ(18, m_pPane->m_grid.GetColWidth(0));
    EXPECT_EQ(3, m_pPane->m_grid.GetItemImage(2, 0)) << "the current row marked again";
    EXPECT_EQ(IMAGE_BLANK, m_pPane->m_grid.GetItemImage(0, 0));
    Command(ID_QUOTE_ROW_MARKER);
    // Without the marker the column shrinks to 1 pixel and is not removed, so the title columns
    // keep their numbers.
    EXPECT_EQ(1, m_pPane->m_grid.GetColWidth(0));
    EXPECT_EQ(IMAGE_BLANK, m_pPane->m_grid.GetItemImage(2, 0));
}

// The file is deleted before each of the two commands, so finding it afterwards shows that this
// very command wrote it.
TEST_F(QuotePaneCommandsTest, ScrollBarCommandsStoreTheFlagsInTheFormatFile)
{
    ::DeleteFileA(FormatFile());
    BOOL bV = m_pPane->m_bVScrollBar;
    Command(ID_QUOTE_VSCROLLBAR);
    EXPECT_EQ(!bV, m_pPane->m_bVScrollBar != 0);
    EXPECT_EQ(m_pPane->m_bVScrollBar, m_pPane->m_pFormat->m_bVScrollBar);
    // The grid numbers its bars as Windows does: 1 is the vertical bar and 0 the horizontal one.
    EXPECT_EQ(m_pPane->m_bVScrollBar, m_pPane->m_grid.IsScrollBarEnabled(1));
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(FormatFile())) << "written at once";
    ::DeleteFileA(FormatFile());
    BOOL bH = m_pPane->m_bHScrollBar;
    Command(ID_QUOTE_HSCROLLBAR);
    EXPECT_EQ(!bH, m_pPane->m_bHScrollBar != 0);
    EXPECT_EQ(m_pPane->m_bHScrollBar, m_pPane->m_grid.IsScrollBarEnabled(0));
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(FormatFile()));
    // Read back, the file holds both flags.
    CQuotePane* pOther = m_pPane;
    // 7 is neither TRUE nor FALSE, so the comparison below can hold only if loading has
    // overwritten it.
    pOther->m_pFormat->m_bVScrollBar = 7;
    pOther->LoadQuoteColors();
    EXPECT_EQ(m_pPane->m_bVScrollBar, pOther->m_pFormat->m_bVScrollBar);
    EXPECT_EQ(m_pPane->m_bHScrollBar, pOther->m_pFormat->m_bHScrollBar);
}

// ---- Paging and column scrolling ------------------------------------------------------------------

TEST_F(QuotePaneCommandsTest, PageTurningOnAndOffMarksTheCorner)
{
    ShowGoods({1, 2, 3});
    Command(ID_QUOTE_PAGE_TURN);
    // Row order 2 stands for timed paging and 0 for the plain order. The corner image has to
    // change with it.
    EXPECT_EQ(2, m_pPane->m_nRowOrder);
    EXPECT_EQ(IMAGE_TIMED_PAGING, m_pPane->m_grid.GetItemImage(0, 0));
    Command(ID_QUOTE_PAGE_TURN);
    EXPECT_EQ(0, m_pPane->m_nRowOrder);
    EXPECT_EQ(IMAGE_BLANK, m_pPane->m_grid.GetItemImage(0, 0));
    // An empty row list: nothing.
    m_pPane->m_pItems->Reset();
    // One row with an empty item list. The row count alone must not be enough to start paging.
    m_pPane->m_nRows = 1;
    Command(ID_QUOTE_PAGE_TURN);
    EXPECT_EQ(0, m_pPane->m_nRowOrder);
}

TEST_F(QuotePaneCommandsTest, PageTurnIntervalDialogStartsPagingWithTheNewSeconds)
{
    ShowGoods({1, 2, 3});
    // A known starting value, which the dialog has to show before anything is typed.
    m_pPane->m_nPageSecs = 10;
    UINT nShown = 0;
    m_work = [&](CWnd* pDialog) -> INT_PTR
    {
        nShown = pDialog->GetDlgItemInt(IDC_PAGE_TURN_SECONDS, NULL, FALSE);
        // The text has to be in the control before OnOK is called, because OnOK reads it from
        // there.
        pDialog->SetDlgItemText(IDC_PAGE_TURN_SECONDS, "25");
        ((CDialog*)pDialog)->OnOK();
        // Becomes the dialog's result through Work, and so decides whether the pane takes the new
        // seconds.
        return IDOK;
    };
    Command(ID_QUOTE_PAGE_INTERVAL);
    EXPECT_EQ(10u, nShown);
    EXPECT_EQ(25, m_pPane->m_nPageSecs);
    EXPECT_EQ(2, m_pPane->m_nRowOrder);
    EXPECT_EQ(IMAGE_TIMED_PAGING, m_pPane->m_grid.GetItemImage(0, 0));
    // Cancel changes nothing.
    m_work = [&](CWnd*) -> INT_PTR { return IDCANCEL; };
    // Paging is switched off first; otherwise it would still be on from the accepted dialog and
    // the cancelled one could not be judged.
    m_pPane->m_nRowOrder = 0;
    Command(ID_QUOTE_PAGE_INTERVAL);
    EXPECT_EQ(25, m_pPane->m_nPageSecs);
    EXPECT_EQ(0, m_pPane->m_nRowOrder);
}

TEST_F(QuotePaneCommandsTest, ColumnScrollingTogglesAndItsIntervalSetsTheFlag)
{
    // Starts from a known off state, so the two commands must give on and then off.
    m_pPane->m_bColumnScroll = 0;
    Command(ID_QUOTE_COLUMN_SCROLL);
    EXPECT_TRUE(m_pPane->m_bColumnScroll);
    Command(ID_QUOTE_COLUMN_SCROLL);
    EXPECT_FALSE(m_pPane->m_bColumnScroll);
    m_work = [&](CWnd* pDialog) -> INT_PTR
    {
        pDialog->SetDlgItemText(IDC_COLUMNSCROLL_SECONDS, "33");
        ((CDialog*)pDialog)->OnOK();
        return IDOK;
    };
    Command(ID_QUOTE_COLUMN_INTERVAL);
    // Scrolling was off before this command, so accepting the interval has switched it on as well
    // as stored the 33 seconds.
    EXPECT_TRUE(m_pPane->m_bColumnScroll);
    EXPECT_EQ(33, m_pPane->m_nColumnScrollSecs);
}

// ---- Dialogs as tables -----------------------------------------------------------------------------

TEST_F(QuotePaneCommandsTest, SortDialogOpening)
{
    ShowTitles({1, 2, 6, 13});
    struct Case
    {
        const char* pszWhat;
        int nSortTitle;
        BOOL bSorted;
        // 1 is ascending and 2 descending. The unsorted case passes 0 and still expects the
        // descending button to be checked.
        int nDir;
        BOOL bAuto;
        bool bEndShown;
        bool bAscending;
        // The chosen entry of the title list, empty when none is chosen.
        std::string strSelected;
    } cases[] = {
        {"sorted descending", 13, TRUE, 2, TRUE, true, false, "T13"},
        {"sorted ascending", 6, TRUE, 1, FALSE, true, true, "T6"},
        {"unsorted", 0, FALSE, 0, FALSE, false, false, ""},
    };
    for (const Case& c : cases)
    {
        CQuoteSortDlg dlg(m_pPane->m_pTitles, BYTE(c.nSortTitle), c.bSorted, BYTE(c.nDir), c.bAuto, 30, m_pPane);
        // Filled while the dialog exists and compared after DoModal, when its controls can no
        // longer be asked.
        bool bEnd = false, bAsc = false, bDesc = false, bAutoChecked = false, bIntervalEnabled = false;
        std::vector<std::string> entries;
        std::string strSelected;
        UINT nInterval = 0;
        m_work = [&](CWnd* pDialog) -> INT_PTR
        {
            // The style bit tells whether the button itself is meant to be shown. IsWindowVisible
            // would also answer no when the dialog around it is not shown.
            bEnd = (::GetWindowLongA(::GetDlgItem(pDialog->m_hWnd, IDC_SORT_END), GWL_STYLE) & WS_VISIBLE) != 0;
            bAsc = pDialog->IsDlgButtonChecked(IDC_SORT_ASCENDING) == BST_CHECKED;
            bDesc = pDialog->IsDlgButtonChecked(IDC_SORT_DESCENDING) == BST_CHECKED;
            bAutoChecked = pDialog->IsDlgButtonChecked(IDC_SORT_AUTO) == BST_CHECKED;
            bIntervalEnabled = ::IsWindowEnabled(::GetDlgItem(pDialog->m_hWnd, IDC_SORT_INTERVAL)) != FALSE;
            nInterval = pDialog->GetDlgItemInt(IDC_SORT_INTERVAL, NULL, FALSE);
            CQuoteSortDlg* p = (CQuoteSortDlg*)pDialog;
            for (int i = 0; i < p->m_comboTitles.GetCount(); i++)
            {
                CString s;
                p->m_comboTitles.GetLBText(i, s);
                entries.push_back(std::string(s));
            }
            int nSel = p->m_comboTitles.GetCurSel();
            // GetCurSel gives -1 when nothing is chosen; the name then stays empty, as the
            // unsorted case expects.
            if (nSel >= 0)
                strSelected = entries[size_t(nSel)];
            // Clicking the check box switches the interval controls.
            pDialog->CheckDlgButton(IDC_SORT_AUTO, bAutoChecked ? BST_UNCHECKED : BST_CHECKED);
            // CheckDlgButton changes the mark without notifying the dialog, so the click
            // notification is sent by hand; it is what makes the dialog switch the interval
            // controls.
            pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SORT_AUTO, BN_CLICKED),
                                 (LPARAM)::GetDlgItem(pDialog->m_hWnd, IDC_SORT_AUTO));
            // bIntervalEnabled was read before the click, so after it both labels must be in the
            // opposite state.
            EXPECT_EQ(!bIntervalEnabled,
                      ::IsWindowEnabled(::GetDlgItem(pDialog->m_hWnd, IDC_SORT_INTERVAL_LABEL)) != FALSE);
            EXPECT_EQ(!bIntervalEnabled,
                      ::IsWindowEnabled(::GetDlgItem(pDialog->m_hWnd, IDC_SORT_SECONDS_LABEL)) != FALSE);
            return IDCANCEL;
        };
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        EXPECT_EQ(c.bEndShown, bEnd) << c.pszWhat;
        EXPECT_EQ(c.bAscending, bAsc) << c.pszWhat;
        EXPECT_EQ(!c.bAscending, bDesc) << c.pszWhat;
        EXPECT_EQ(c.bAuto != FALSE, bAutoChecked) << c.pszWhat;
        EXPECT_EQ(c.bAuto != FALSE, bIntervalEnabled) << c.pszWhat;
        EXPECT_EQ(30u, nInterval) << c.pszWhat;
        EXPECT_EQ((std::vector<std::string>{"T1", "T6", "T13"}), entries) << "sortable columns only";
        EXPECT_EQ(c.strSelected, strSelected) << c.pszWhat;
    }
}

TEST_F(QuotePaneCommandsTest, SortDialogOkChecks)
{
    ShowTitles({1, 2, 6, 13});
    struct Case
    {
        const char* pszWhat;
        // An index into the sortable titles, not a title id: entry 2 is T13, as kTitles shows.
        int nSelect; // combo entry, -1 none
        int nRadio;  // 0 none, 1 ascending, 2 descending
        bool bAuto;
        const char* pszInterval;
        std::string strBox; // "" accepted
        // The control that should have the focus after a refusal; 0 in the accepted cases, where
        // the focus is not looked at.
        int nFocus;
        int nInterval; // when accepted
    } cases[] = {
        {"interval 4 refused", 2, 2, true, "4", "时间设定不正确", IDC_SORT_INTERVAL, 0},
        {"interval 1000 refused", 2, 2, true, "1000", "时间设定不正确", IDC_SORT_INTERVAL, 0},
        {"empty interval refused", 2, 2, true, "", "时间设定不正确", IDC_SORT_INTERVAL, 0},
        {"letters refused", 2, 2, true, "1a", "时间设定不正确", IDC_SORT_INTERVAL, 0},
        {"interval 5 taken", 2, 2, true, "5", "", 0, 5},
        {"interval 999 taken", 1, 1, true, "999", "", 0, 999},
        {"unchecked: not checked", 0, 1, false, "abc", "", 0, 30},
        {"no title", -1, 2, true, "30", "请选择排序抬头!", IDC_SORT_TITLE, 0},
        {"no direction", 1, 0, true, "30", "请设定升、降序!", IDC_SORT_ASCENDING, 0},
    };
    // Maps a combo entry to its title id. Title 2 is missing because it cannot be sorted, so
    // entries 0, 1 and 2 are titles 1, 6 and 13.
    const int kTitles[] = {1, 6, 13};
    for (const Case& c : cases)
    {
        CQuoteSortDlg dlg(m_pPane->m_pTitles, 0, FALSE, 0, FALSE, 30, m_pPane);
        bool bOpenAfter = false;
        int nFocus = 0;
        DWORD dwSel = 0;
        m_work = [&](CWnd* pDialog) -> INT_PTR
        {
            CQuoteSortDlg* p = (CQuoteSortDlg*)pDialog;
            // -1 clears the selection, which gives the case without a title.
            p->m_comboTitles.SetCurSel(c.nSelect);
            // Both buttons are set in every case, so 0 leaves neither checked, whatever the dialog
            // chose when it opened.
            p->CheckDlgButton(IDC_SORT_ASCENDING, c.nRadio == 1 ? BST_CHECKED : BST_UNCHECKED);
            p->CheckDlgButton(IDC_SORT_DESCENDING, c.nRadio == 2 ? BST_CHECKED : BST_UNCHECKED);
            p->CheckDlgButton(IDC_SORT_AUTO, c.bAuto ? BST_CHECKED : BST_UNCHECKED);
            // Lets the dialog enable or disable the interval controls to match the check box. A
            // disabled control could not take the focus that the refused cases expect.
            p->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SORT_AUTO, BN_CLICKED),
                           (LPARAM)::GetDlgItem(p->m_hWnd, IDC_SORT_AUTO));
            p->SetDlgItemText(IDC_SORT_INTERVAL, c.pszInterval);
            // The dialog shown and active, as the user sees it, with the focus elsewhere.
            p->ShowWindow(SW_SHOW);
            ::SetActiveWindow(p->m_hWnd);
            ::SetFocus(::GetDlgItem(p->m_hWnd, IDOK));
            p->OnOK();
            // The window still exists here in both outcomes, so its existence alone proves
            // nothing; ContinueModal is what turns false once OnOK has ended the dialog.
            bOpenAfter = ::IsWindow(p->m_hWnd) && p->ContinueModal();
            // The focus moves as the dialog manager moves it (a message); a busy
            // machine may take a moment.
            testsupport::PumpUntil(
                [&]
                {
                    // GetFocus returns NULL when no window of this thread has the focus; 0 then
                    // stands for "none" and the check further down is left out.
                    HWND hFocus = ::GetFocus();
                    nFocus = hFocus != NULL ? ::GetDlgCtrlID(hFocus) : 0;
                    // Stops as soon as the expected control has the focus, or at once in a case
                    // that expects none; otherwise it gives up after 3000 milliseconds.
                    return nFocus == c.nFocus || c.nFocus == 0;
                },
                3000);
            // EM_GETSEL returns the start of the selection in the low word and its end in the high
            // word. It is read here while the control still exists.
            dwSel = (DWORD)p->SendDlgItemMessage(IDC_SORT_INTERVAL, EM_GETSEL, 0, 0);
            return bOpenAfter ? IDCANCEL : IDOK;
        };
        INT_PTR nResult = dlg.DoModal();
        std::vector<std::string> boxes = Boxes();
        if (c.strBox.empty())
        {
            EXPECT_EQ(IDOK, nResult) << c.pszWhat;
            EXPECT_TRUE(boxes.empty()) << c.pszWhat;
            EXPECT_TRUE(dlg.m_bSortOn) << c.pszWhat;
            // For example, "interval 5 taken" chooses entry 2, so the stored title must be 13.
            EXPECT_EQ(kTitles[c.nSelect], dlg.m_bySortTitle) << c.pszWhat;
            EXPECT_EQ(c.nRadio == 1, dlg.m_bAscending != FALSE) << c.pszWhat;
            EXPECT_EQ(c.bAuto, dlg.m_bAutoResort != FALSE) << c.pszWhat;
            // With the check box off, "abc" is not read at all and the interval stays at the 30
            // given to the constructor.
            EXPECT_EQ(c.nInterval, dlg.m_nInterval) << c.pszWhat;
        }
        else
        {
            EXPECT_TRUE(bOpenAfter) << c.pszWhat << ": the dialog stays open";
            EXPECT_EQ(std::vector<std::string>{c.strBox}, boxes) << c.pszWhat;
            // Another program of a shared display may take the activation away
            // meanwhile (no focus in this thread then); a focus is the named control.
            if (nFocus != 0)
            {
                EXPECT_EQ(c.nFocus, nFocus) << c.pszWhat;
            }
            if (c.nFocus == IDC_SORT_INTERVAL)
            {
                // The end of the selection must equal the length of the text: 4 for "1000", and 0
                // for the empty text.
                EXPECT_EQ(strlen(c.pszInterval), size_t(HIWORD(dwSel))) << c.pszWhat << ": the whole text selected";
            }
        }
    }
    // "End the sort" closes with OK and the sort off.
    CQuoteSortDlg dlg(m_pPane->m_pTitles, 13, TRUE, 2, TRUE, 30, m_pPane);
    m_work = [&](CWnd* pDialog) -> INT_PTR
    {
        pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SORT_END, BN_CLICKED),
                             (LPARAM)::GetDlgItem(pDialog->m_hWnd, IDC_SORT_END));
        // IDOK is returned only if the button's command has really ended the dialog, so the result
        // below depends on it.
        return ((CDialog*)pDialog)->ContinueModal() ? IDCANCEL : IDOK;
    };
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_FALSE(dlg.m_bSortOn);
}

TEST_F(QuotePaneCommandsTest, PageTurnIntervalDialogChecks)
{
    struct Case
    {
        // The texts sit at the edges of the accepted range: 1 and 999 are taken, while 0 and an
        // empty text are refused.
        const char* pszText;
        bool bTaken;
        int nSeconds;
    } cases[] = {
        {"0", false, 0}, {"", false, 0}, {"1", true, 1}, {"999", true, 999}, {"10", true, 10},
    };
    for (const Case& c : cases)
    {
        // The 12 is the value the dialog must show on opening. It differs from all the typed
        // values, so a field left unwritten would be noticed.
        CPageTurnIntervalDlg dlg(12, m_pPane);
        bool bOpenAfter = false;
        UINT nShown = 0;
        m_work = [&](CWnd* pDialog) -> INT_PTR
        {
            nShown = pDialog->GetDlgItemInt(IDC_PAGE_TURN_SECONDS, NULL, FALSE);
            pDialog->SetDlgItemText(IDC_PAGE_TURN_SECONDS, c.pszText);
            ((CDialog*)pDialog)->OnOK();
            // Still true after OnOK means that the entry was refused and the dialog stays open.
            bOpenAfter = ((CDialog*)pDialog)->ContinueModal();
            return bOpenAfter ? IDCANCEL : IDOK;
        };
        INT_PTR nResult = dlg.DoModal();
        EXPECT_EQ(12u, nShown);
        std::vector<std::string> boxes = Boxes();
        if (c.bTaken)
        {
            EXPECT_EQ(IDOK, nResult) << c.pszText;
            EXPECT_EQ(c.nSeconds, dlg.m_nSeconds) << c.pszText;
            EXPECT_TRUE(boxes.empty()) << c.pszText;
        }
        else
        {
            EXPECT_TRUE(bOpenAfter) << c.pszText;
            // Exactly one message per refusal.
            EXPECT_EQ(std::vector<std::string>{"时间设定不正确!"}, boxes) << c.pszText;
        }
    }
}

// ---- In-place edits --------------------------------------------------------------------------------

namespace
{
// Edits a cell through the grid's own editor: a click opens it, the text is
// typed, the editor ends. The cell's text afterwards.
std::string EditCell(CQuotePane& pane, int nRow, int nColumn, const char* pszText)
{
    // Calls the grid's edit handler with the left button as the key, which stands for a click on
    // the cell.
    pane.m_grid.OnEditCell(nRow, nColumn, VK_LBUTTON);
    // The editor is a child window of the grid, found by its control id, and it exists only while
    // the cell is being edited.
    HWND hEditor = ::GetDlgItem(pane.m_grid.m_hWnd, IDC_INPLACE_CONTROL);
    EXPECT_NE((HWND)NULL, hEditor) << "the editor opens";
    // The text returned matches no expected cell text, so the caller's comparison fails as well,
    // and the code below is not run without an editor.
    if (hEditor == NULL)
        return "<no editor>";
    ::SetWindowTextA(hEditor, pszText);
    // The pane asks its question and stores the text during this call. Answers to message boxes
    // must therefore be set before EditCell is called.
    pane.m_grid.EndEditing();
    return std::string(pane.m_grid.GetItemText(nRow, nColumn));
}
} // namespace

// The cases build on one another: the first stores "AB1" for goods 6, and the later ones expect
// that code to be there still. They cannot be reordered or run singly.
TEST_F(QuotePaneCommandsTest, UserCodeEditAsksAndStoresOrRestores)
{
    ShowTitles({1, 2, 3, 66});
    ShowGoods({5, 6, 7});
    int nColumn = m_pPane->GetTitleColumn(3);
    // Column 0 holds the row marker, so 0 cannot be the column of a title.
    ASSERT_NE(0, nColumn);
    char szName[32] = "", szExchange[16] = "";
    // Row 2 of {5, 6, 7} is goods 6. Its name and exchange are fetched here because the expected
    // question contains both.
    GpGoodsManager->GetGoodsName(6, szName);
    GpExchangeManager->GetExchangeName(GpGoodsManager->GetExchangeCode(6), szExchange);
    struct Case
    {
        const char* pszWhat;
        int nAnswer;
        const char* pszTyped;
        const char* pszAsked; // the code in the question, NULL when nothing is asked
        std::string strCell;
        std::string strStored;
        // Counts the question and the store's own message: none for an unchanged text, one for a
        // plain yes or no, two when the store refuses after a yes.
        size_t nBoxes;
    } cases[] = {
        {"yes stores the trimmed code", IDYES, " AB1 ", "AB1", "AB1", "AB1", 1},
        {"an unchanged text asks nothing", IDYES, "AB1", NULL, "AB1", "AB1", 0},
        {"no puts the old code back", IDNO, "XY", "XY", "AB1", "AB1", 1},
        // The store refuses a code of more than 6 characters with its own message.
        {"a failed store puts the old code back", IDYES, "TOOLONG7", "TOOLONG7", "AB1", "AB1", 2},
    };
    for (const Case& c : cases)
    {
        // The first answer is for the question. The second is for the message the store shows when
        // it refuses the code, which comes up only in the last case.
        m_world->m_boxes.m_boxAnswers = {c.nAnswer, IDOK};
        std::string strCell = EditCell(*m_pPane, 2, nColumn, c.pszTyped);
        std::vector<std::string> boxes = Boxes();
        EXPECT_EQ(c.strCell, strCell) << c.pszWhat;
        EXPECT_EQ(c.nBoxes, boxes.size()) << c.pszWhat;
        char szCode[16] = "";
        // Read from the manager as well as from the cell, since a cell could show a code that was
        // not stored, or the other way round.
        GpGoodsManager->GetUserCode(6, szCode);
        EXPECT_EQ(c.strStored, std::string(szCode)) << c.pszWhat;
        if (c.pszAsked != NULL && !boxes.empty())
        {
            CString strExpected;
            // The text's place holders take the exchange, the goods' name and the typed code, in
            // that order. The code is the trimmed one: " AB1 " is asked about as "AB1".
            strExpected.Format(LangString(IDS_QUOTE_USERCODE_ASK).c_str(), szExchange, szName, c.pszAsked);
            EXPECT_EQ(std::string(strExpected), boxes[0]) << c.pszWhat;
            EXPECT_EQ(UINT(MB_YESNO | MB_ICONQUESTION), m_lastBoxType) << c.pszWhat;
        }
        EXPECT_TRUE(m_pPane->m_bEditIdle) << c.pszWhat << ": the removal flag is set again";
        EXPECT_FALSE(m_pPane->m_bEditing) << c.pszWhat;
    }
}

// Notes go another way than user codes: no question is asked and the blanks at both ends are kept.
// Row 3 is goods 7.
TEST_F(QuotePaneCommandsTest, NoteEditStoresOrPutsTheOldNoteBack)
{
    ShowTitles({1, 2, 3, 66});
    ShowGoods({5, 6, 7});
    int nColumn = m_pPane->GetTitleColumn(66);
    ASSERT_NE(0, nColumn);
    EXPECT_EQ(" kept as typed ", EditCell(*m_pPane, 3, nColumn, " kept as typed "));
    char szNote[64] = "";
    GpGoodsManager->GetGoodsNote(7, szNote);
    EXPECT_EQ(" kept as typed ", std::string(szNote)) << "not trimmed";
    // Storing the note brought up no message box. The call also empties the record, so the next
    // count covers the long note alone.
    EXPECT_TRUE(Boxes().empty());
    // A note of more than 50 characters is refused: the old one comes back.
    std::string strLong(60, 'n');
    // 60 characters are over the limit of 50, so the cell must show the stored note again after
    // the refusal.
    EXPECT_EQ(" kept as typed ", EditCell(*m_pPane, 3, nColumn, strLong.c_str()));
    EXPECT_EQ(1u, Boxes().size()) << "the store's own message";
    GpGoodsManager->GetGoodsNote(7, szNote);
    EXPECT_EQ(" kept as typed ", std::string(szNote));
    // Another column is not an edit of the pane.
    int nName = m_pPane->GetTitleColumn(1);
    // Cleared beforehand, so the flag can be true below only if opening the editor in the column
    // of title 1 had set it.
    m_pPane->m_bEditing = 0;
    m_pPane->m_grid.OnEditCell(1, nName, VK_LBUTTON);
    EXPECT_FALSE(m_pPane->m_bEditing);
    m_pPane->m_grid.EndEditing();
}

// The remove command is sent from inside the message box of a user-code edit, at a moment when the
// edit has not yet ended, and is sent again afterwards to show that it then works.
TEST_F(QuotePaneCommandsTest, RemovingTheFocusGoodsOnlyBeepsWhileAnEditEnds)
{
    ShowTitles({1, 2, 3, 66});
    ShowGoods({5, 6, 7});
    int nColumn = m_pPane->GetTitleColumn(3);
    m_pPane->m_grid.SetFocusCell(1, 1);
    // The question of the user-code edit: the command meanwhile removes nothing.
    static CQuotePane* s_pPane;
    // A local class cannot use the automatic variables of the function around it, so the pane and
    // the row count are passed through statics.
    static WORD s_nRowsMeanwhile;
    s_pPane = m_pPane;
    s_nRowsMeanwhile = 0;
    struct Asker : public IModalAnswerer
    {
        int OnMessageBox(LPCTSTR, LPCTSTR, UINT) override
        {
            // Runs while EndEditing is still on the stack, waiting for the answer. Removing the
            // row here would change the list under the edit.
            s_pPane->SendMessage(WM_COMMAND, ID_QUOTE_REMOVE_GOODS, 0);
            // Taken at once, since the row count changes later when the command is allowed.
            s_nRowsMeanwhile = s_pPane->m_nRows;
            // No: the typed "QQ" is not stored, so the edit leaves the goods as they were.
            return IDNO;
        }
        BOOL OnDoModal(CWnd*, LPCTSTR, INT_PTR*) override { return FALSE; }
    } asker;
    static int s_nBeeps;
    s_nBeeps = 0;
    // Counts beeps instead of sounding them. The former function is returned and put back after
    // the edit.
    PFN_QUOTE_DIALOG_BEEP pfnOldBeep = Gf_SetQuoteDialogBeep([] { s_nBeeps++; });
    {
        // Asker answers only inside these braces; the second remove command runs after the scope
        // has ended.
        CModalAnswerScope scope(&asker);
        EditCell(*m_pPane, 2, nColumn, "QQ");
    }
    Gf_SetQuoteDialogBeep(pfnOldBeep);
    EXPECT_EQ(3, s_nRowsMeanwhile) << "nothing removed during the edit's end";
    EXPECT_EQ(1, s_nBeeps) << "the command beeps instead";
    Command(ID_QUOTE_REMOVE_GOODS);
    // The focus is on row 1, so goods 5 goes and two of the three rows remain.
    EXPECT_EQ(2, m_pPane->m_nRows) << "removed once the edit ended";
}

// ---- Other commands --------------------------------------------------------------------------------

TEST_F(QuotePaneCommandsTest, IndicatorChoiceWritesTheIndicatorCell)
{
    ShowTitles({1, 2, 65});
    ShowGoods({5, 6, 7});
    m_pPane->m_grid.SetFocusCell(2, 1);
    // With an empty name the recording host returns FALSE, which is how it plays a cancelled pick.
    m_host.m_strIndicator = "";
    Command(ID_QUOTE_INDICATOR);
    EXPECT_EQ(1, m_host.m_nPicks);
    // The host was asked once, yet goods 6 of row 2 has no indicator: a cancelled pick must not
    // create an entry.
    EXPECT_EQ(NULL, GpGoodsManager->GetGoodsIndex(6)) << "cancelled: nothing stored";
    m_host.m_strIndicator = "MACD";
    Command(ID_QUOTE_INDICATOR);
    ASSERT_NE(nullptr, GpGoodsManager->GetGoodsIndex(6));
    CString strText;
    GpGoodsManager->GetGoodsIndexText(6, strText, NULL);
    // The expected text is taken from the manager, so the check is that the cell and the manager
    // agree, whatever wording the manager uses.
    EXPECT_EQ(std::string(strText), std::string(m_pPane->m_grid.GetItemText(2, m_pPane->GetTitleColumn(65))));
}

TEST_F(QuotePaneCommandsTest, BackgroundInformationPostsTheFocusGoodsToTheMainWindow)
{
    ShowGoods({5, 6, 7});
    m_pPane->m_grid.SetFocusCell(3, 1);
    // The application's main window is replaced for the length of one command and put back before
    // the checks, so a failed ASSERT cannot leave it changed.
    CWnd* pOldMain = AfxGetApp()->m_pMainWnd;
    // A real window is needed here, since the message is posted and has to wait in a queue until
    // PeekMessage takes it out.
    HWND hMain = ::CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    CWnd main;
    main.Attach(hMain);
    AfxGetApp()->m_pMainWnd = &main;
    Command(ID_QUOTE_BACKGROUND_INFO);
    AfxGetApp()->m_pMainWnd = pOldMain;
    MSG msg;
    ASSERT_TRUE(::PeekMessageA(&msg, hMain, WM_FRAME_GOODSINFO, WM_FRAME_GOODSINFO, PM_REMOVE));
    // The wParam is the goods of the focus row, 7 in row 3, and the lParam is the pane that sent
    // it.
    EXPECT_EQ(7u, msg.wParam);
    EXPECT_EQ((LPARAM)m_pPane, msg.lParam);
    // Separates the window from the local CWnd, whose destructor would otherwise destroy it; the
    // test destroys the window itself.
    main.Detach();
    ::DestroyWindow(hMain);
}

TEST_F(QuotePaneCommandsTest, PrintOpensThePrintDialogAndTheGridPrintsItsCells)
{
    ShowTitles({1, 2, 6});
    ShowGoods({5, 6});
    // Texts that occur nowhere else in the grid, put into different rows and columns, so finding
    // them in the output proves that these cells were drawn.
    m_pPane->m_grid.SetItemText(1, 1, "PRINTED-A");
    m_pPane->m_grid.SetItemText(2, 2, "PRINTED-B");
    // The record may already hold dialogs, so the test compares with this count and not with 1.
    size_t nDialogs = m_world->m_boxes.m_dialogs.size();
    // Cancels the print dialog, so nothing goes to a printer.
    m_work = [&](CWnd*) -> INT_PTR { return IDCANCEL; };
    Command(ID_QUOTE_PRINT);
    EXPECT_EQ(nDialogs + 1, m_world->m_boxes.m_dialogs.size()) << "the kit's print dialog";
    // The kit's pages drawn into a metafile carry the cells' texts.
    HDC hRef = ::GetDC(NULL);
    // Without a file name the metafile is kept in memory. It records the drawing calls made on its
    // device context, which makes the printed text readable without a printer.
    HDC hMeta = ::CreateEnhMetaFileA(hRef, NULL, NULL, NULL);
    ::ReleaseDC(NULL, hRef);
    CDC dc;
    dc.Attach(hMeta);
    CPrintInfo info;
    // The calls follow the framework's printing order: begin, then the page named by m_nCurPage,
    // then end.
    m_pPane->m_grid.OnBeginPrinting(&dc, &info);
    info.m_nCurPage = 1;
    m_pPane->m_grid.OnPrint(&dc, &info);
    m_pPane->m_grid.OnEndPrinting(&dc, &info);
    // Must come before CloseEnhMetaFile, which uses up the handle; a CDC still attached would try
    // to delete it in its destructor.
    dc.Detach();
    HENHMETAFILE hEmf = ::CloseEnhMetaFile(hMeta);
    ASSERT_NE((HENHMETAFILE)NULL, hEmf);
    // The enumeration callback captures nothing, so it collects the texts in a static, which is
    // emptied first.
    static std::string s_strTexts;
    s_strTexts.clear();
    ::EnumEnhMetaFile(
        NULL, hEmf,
        [](HDC, HANDLETABLE*, const ENHMETARECORD* pRecord, int, LPARAM) -> int
        {
            // Text may be recorded as wide or as single-byte characters depending on the drawing
            // call, so both kinds of record are read.
            if (pRecord->iType == EMR_EXTTEXTOUTW)
            {
                const EMREXTTEXTOUTW* p = (const EMREXTTEXTOUTW*)pRecord;
                // offString counts bytes from the start of the record, which is why the pointer is
                // first cast to BYTE.
                const WCHAR* pw = (const WCHAR*)((const BYTE*)p + p->emrtext.offString);
                for (DWORD i = 0; i < p->emrtext.nChars; i++)
                    s_strTexts += pw[i] < 128 ? char(pw[i]) : '?';
                // A separator after each record, so that the ends of two neighbouring texts cannot
                // together look like one of the searched words.
                s_strTexts += '|';
            }
            else if (pRecord->iType == EMR_EXTTEXTOUTA)
            {
                const EMREXTTEXTOUTA* p = (const EMREXTTEXTOUTA*)pRecord;
                // The length is passed along because the text in a record need not end with a
                // zero.
                s_strTexts.append((const char*)p + p->emrtext.offString, p->emrtext.nChars);
                s_strTexts += '|';
            }
            // A nonzero value continues with the next record; 0 would end the enumeration.
            return 1;
        },
        NULL, NULL);
    ::DeleteEnhMetaFile(hEmf);
    EXPECT_NE(std::string::npos, s_strTexts.find("PRINTED-A")) << s_strTexts;
    EXPECT_NE(std::string::npos, s_strTexts.find("PRINTED-B")) << s_strTexts;
}

TEST_F(QuotePaneCommandsTest, ScrollToRowPutsTheStartRowAtTheTop)
{
    std::initializer_list<int> ids = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                      16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    ShowGoods(ids);
    // Makes sure the list can scroll far enough. With at most 19 of 30 rows visible, the top row
    // can go to 12 or beyond, so 8 is not cut short by the end of the list.
    ASSERT_LT(m_pPane->m_nVisibleRows, 20);
    QuotePaneParam param;
    param.m_nStartRow = 8;
    m_pPane->ScrollToRow(param);
    EXPECT_EQ(8, m_pPane->m_grid.GetFirstVisibleRow());
}

// The same focus row must give different goods as the sort order changes, and no goods when the
// list is empty.
TEST_F(QuotePaneCommandsTest, SelectedGoodsFollowsTheCurrentRowAndTheSortOrder)
{
    ShowGoods({5, 6, 7});
    WORD wGoods = 0;
    m_pPane->m_grid.SetFocusCell(2, 1);
    ASSERT_TRUE(m_pPane->GetSelectedGoodsId(&wGoods));
    EXPECT_EQ(6, wGoods);
    // Row 2 now shows place 0 of {5, 6, 7}, so the selection changes from goods 6 to goods 5
    // without the focus moving.
    m_pPane->m_pSortOrder = new short[3]{2, 0, 1};
    m_pPane->CountVisibleRows();
    ASSERT_TRUE(m_pPane->GetSelectedGoodsId(&wGoods));
    EXPECT_EQ(5, wGoods);
    CWordArray arSorted;
    // The ids come in displayed order: places 2, 0 and 1 give 7, 5 and 6.
    ASSERT_TRUE(m_pPane->GetSortedGoodsIds(arSorted));
    ASSERT_EQ(3, arSorted.GetSize());
    EXPECT_EQ(7, arSorted[0]);
    EXPECT_EQ(5, arSorted[1]);
    EXPECT_EQ(6, arSorted[2]);
    delete[] m_pPane->m_pSortOrder;
    m_pPane->m_pSortOrder = NULL;
    // Without a sort order the function returns FALSE and does not fall back on the plain list.
    EXPECT_FALSE(m_pPane->GetSortedGoodsIds(arSorted)) << "unsorted";
    m_pPane->m_pItems->Reset();
    m_pPane->m_nRows = 1;
    m_pPane->CountVisibleRows();
    EXPECT_FALSE(m_pPane->GetSelectedGoodsId(&wGoods)) << "no goods";
}

TEST_F(QuotePaneCommandsTest, PreTranslationLeavesTheGridItsNavigationKeys)
{
    ShowGoods({5, 6, 7});
    m_pPane->m_grid.SetFocusCell(1, 1);
    // Keys that dialog navigation would take (tab, arrows, Enter) reach the grid.
    for (WPARAM nKey : {WPARAM(VK_TAB), WPARAM(VK_DOWN), WPARAM(VK_RIGHT), WPARAM(VK_RETURN)})
    {
        MSG msg = {m_pPane->m_grid.m_hWnd, WM_KEYDOWN, nKey, 0};
        // FALSE means that the pane has not used up the key, so the message goes on to the grid it
        // is addressed to.
        EXPECT_FALSE(m_pPane->PreTranslateMessage(&msg)) << "key " << nKey;
    }
}

// ---- The program's indicator picker behind the indicator command ------------------------------------

namespace
{
class CPickerHost : public CQuotePaneHost
{
public:
    // Opens the program's own picker dialog, where CRecordingHost only returns a prepared name, so
    // the whole way from the command to the stored indicator is run.
    BOOL PickIndicator(CWnd* pParent, CString& strName) override { return Gf_PickIndicator(pParent, strName); }
};
} // namespace

TEST_F(QuotePaneCommandsTest, IndicatorCommandOpensThePickerAndStoresTheChosenNameForTheRowsGoods)
{
    // Local to the test, so the picker lists just the two formulas added below. The global pointer
    // has to be put back before this object goes out of scope.
    CSelfFormulaMgr store;
    CSelfFormulaMgr* pOldStore = GpSelfFormulaMgr;
    GpSelfFormulaMgr = &store;
    for (const char* pszName : {"MA", "MACD"})
    {
        CBaseIndexSet record;
        // Clears the whole record, so the fields not set below hold zero and not leftover bytes.
        memset(&record, 0, sizeof(record));
        strcpy(record.m_szName, pszName);
        strcpy(record.m_szFormula, "X: C");
        record.m_bySystem = 1;
        ASSERT_EQ(1, store.AddFormula(&record)) << pszName;
    }
    CPickerHost picker;
    // Replaces the fixture's m_host for this test. It is undone at the end, because picker is a
    // local variable and TearDown still closes a pane.
    Gf_SetQuotePaneHost(&picker);
    ShowTitles({1, 2, 65});
    ShowGoods({5, 6, 7});
    m_pPane->m_grid.SetFocusCell(2, 1);
    std::vector<std::string> listed;
    // The second row chosen by keys, then OK.
    m_work = [&listed](CWnd* pDialog) -> INT_PTR {
        // Checks that the dialog is the expected one; any other dialog is cancelled and not used
        // through a wrong type.
        CIndicatorPickDlg* pPick = dynamic_cast<CIndicatorPickDlg*>(pDialog);
        if (pPick == nullptr)
            return IDCANCEL;
        for (int i = 0; i < pPick->m_List.GetItemCount(); i++)
            listed.push_back(std::string(pPick->m_List.GetItemText(i, 0)));
        HWND hDlg = pPick->GetSafeHwnd();
        HWND hList = ::GetDlgItem(hDlg, IDC_INDICATOR_PICK_LIST);
        ::SetFocus(hList);
        // Home goes to the first row and Down to the second, so the choice does not depend on
        // which row is selected when the dialog opens.
        for (UINT vk : {VK_HOME, VK_DOWN})
        {
            ::PostMessageW(hList, WM_KEYDOWN, vk, 1);
            ::PostMessageW(hList, WM_KEYUP, vk, 0xC0000001);
        }
        // The keys above were posted, so they have to be handled here before OK is clicked;
        // otherwise the click would still see the old selection.
        testsupport::PumpDialog(hDlg);
        ::SendMessageW(::GetDlgItem(hDlg, IDOK), BM_CLICK, 0, 0);
        // Returns OK only when a name was really chosen, so a failed selection shows up as a
        // cancelled pick.
        return pPick->GetSelectedName().IsEmpty() ? IDCANCEL : IDOK;
    };
    Command(ID_QUOTE_INDICATOR);
    EXPECT_EQ((std::vector<std::string>{"MA", "MACD"}), listed);
    ASSERT_NE(nullptr, GpGoodsManager->GetGoodsIndex(6));
    // The second entry, "MACD", was stored for goods 6, the goods of focus row 2.
    EXPECT_STREQ("MACD", GpGoodsManager->GetGoodsIndex(6)->m_szFormula);
    // The cell shows the model's text of the goods' indicator.
    CString strText;
    GpGoodsManager->GetGoodsIndexText(6, strText, NULL);
    EXPECT_EQ(std::string(strText), std::string(m_pPane->m_grid.GetItemText(2, m_pPane->GetTitleColumn(65))));
    // The goods of the row above must stay without an indicator, so the name went to the focus row
    // alone.
    EXPECT_EQ(nullptr, GpGoodsManager->GetGoodsIndex(5));
    // Both locals leave the global pointers here: the host goes back to the fixture's m_host and
    // the formula store to the former one.
    Gf_SetQuotePaneHost(&m_host);
    GpSelfFormulaMgr = pOldStore;
}
