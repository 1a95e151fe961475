// The pane object: layout of its graphs, its title, its menus and commands,
// its life (TimeNoValue, window creation, goods and history references) and
// what the frame sees of it.
#include "ChartPaneTestSupport.h"

#include "ChartIds.h"
#include "CmdUI.h"
#include "GraphDataMgr.h"
#include "GroupManager.h"
#include "GlobalObjects.h"
#include "KChart.h"
#include "ModelServices.h"
#include "PaneFactory.h"
#include "PaneOperations.h"

#include <string.h>

using namespace panetest;
using charttest::CTestGraph;

namespace
{
// Base for the tests below. The helpers only read state back or send messages, so each test sets
// the pane's fields itself and then looks at the result through them.
class PaneObject : public PaneFixture
{
protected:
    // The pane's array holds plain pointers, hence the cast. In these rectangles y grows upwards,
    // so top is the larger number and bottom the smaller.
    CRect GraphRect(int i) const { return ((CGraph*)m_pPane->m_arGraphs[i])->m_rectGraph; }
    // The id must be in the menu. GetMenuState answers -1 for a missing item, and that value has
    // the checked bit set too.
    bool Checked(HMENU hMenu, UINT nId) const
    {
        return (::GetMenuState(hMenu, nId, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
    bool CheckedAt(HMENU hMenu, int nPos) const
    {
        return (::GetMenuState(hMenu, nPos, MF_BYPOSITION) & MF_CHECKED) != 0;
    }
    // SendMessage returns only after the pane has handled the message, so marks and items can be
    // read straight afterwards. The last argument stands for position 0 and no window menu.
    void InitPopup(HMENU hMenu) { m_pPane->SendMessage(WM_INITMENUPOPUP, (WPARAM)hMenu, 0); }
};

// A formula store of n made-up indicator formulas.
class CFakeFormulaStore : public CFormulaStoreService
{
public:
    // With n = 45 the names run from F00 to F44.
    explicit CFakeFormulaStore(int n) : m_n(n) {}
    const FormulaLineInfo* GetFormulaLines(LPCTSTR, WORD* pwCount, WORD*) override
    {
        *pwCount = 0;
        return nullptr;
    }
    int GetIndexValue(LPCTSTR, const void*, void*, int, WORD, float, WORD*, BYTE, float*, int, int*) override
    {
        return 0;
    }
    void GetFormulas(BYTE byKind, CStringArray& arNames) override
    {
        // The kind is tested in the loop condition, so a request for a kind other than 0 adds no
        // names at all.
        for (int i = 0; byKind == 0 && i < m_n; i++)
        {
            CString str;
            str.Format("F%02d", i);
            arNames.Add(str);
        }
    }
    int m_n;
};

// Addresses of the arrays handed to the dialog hook, one per run. They are not owned here, and the
// test using them clears the list first.
std::vector<CObArray*> s_dialogLists;
// Takes the place of the modal list dialog. It reports TRUE but leaves the array as it is, so an
// overlay that vanishes afterwards was removed by the pane.
BOOL RecordListDialog(CWnd*, CObArray& arChildren)
{
    s_dialogLists.push_back(&arChildren);
    return TRUE;
}
} // namespace

// The last graph lies at the bottom with one share of the height, and the first graph lies on top
// with two. The same pane is laid out again after each change, so the steps depend on their order.
TEST_F(PaneObject, LayoutTable)
{
    m_pPane->m_nStyle[GRAPH_STYLE_LABEL_HEIGHT] = 12;
    // A graph keeps its value axis only when it is wider than twice this: 599 against 100 here,
    // against 600 in the last step.
    m_pPane->m_nStyle[GRAPH_STYLE_LABEL_WIDTH] = 50;
    m_pPane->m_bShowTimeAxis = 1;
    m_pPane->m_bShowValueAxis = 1;
    CRect area(0, 0, 600, 300);
    // Two graphs: s = (300 - 0 - 12 - 1) / 3 = 95.
    AddGraph(CRect(0, 0, 1, 1));
    AddGraph(CRect(0, 0, 1, 1), GRAPH_VOLUME);
    m_pPane->LayoutGraphs(&area, FALSE);
    EXPECT_EQ(GraphRect(1), CRect(0, 107, 599, 0)); // 12..107, then down to 0 for its time axis
    // The integer division 287 / 3 gives s = 95. The lower graph ends at 12 + 95 = 107, so this
    // one starts at 108 and, with two shares, reaches 108 + 190 = 298.
    EXPECT_EQ(GraphRect(0), CRect(0, 298, 599, 108));
    EXPECT_TRUE(((CGraph*)m_pPane->m_arGraphs[1])->IsShowTimeAxis());
    EXPECT_FALSE(((CGraph*)m_pPane->m_arGraphs[0])->IsShowTimeAxis());
    EXPECT_TRUE(((CGraph*)m_pPane->m_arGraphs[0])->IsShowValueAxis());

    // One graph takes two of two shares: s = 143.
    delete (CGraph*)m_pPane->m_arGraphs[1];
    // RemoveAt drops only the pointer, so the graph is deleted separately. Both steps must come
    // before the next layout, which would otherwise reach a deleted graph.
    m_pPane->m_arGraphs.RemoveAt(1);
    m_pPane->LayoutGraphs(&area, FALSE);
    // The height left is 300 - 12 - 1 = 287, and 287 / 2 gives 143. Two shares make 286 above the
    // band of 12, and the bottom still goes down to 0 for the time axis.
    EXPECT_EQ(GraphRect(0), CRect(0, 12 + 286, 599, 0));

    // A price/volume table keeps no time-axis band: s = 150.
    ((CGraph*)m_pPane->m_arGraphs[0])->m_wGraphType = GRAPH_PRICE_VOLUME_TABLE;
    m_pPane->LayoutGraphs(&area, FALSE);
    // Neither the band of 12 nor the extra 1 is taken off here, so 300 / 2 = 150 and two shares
    // fill the whole height.
    EXPECT_EQ(GraphRect(0), CRect(0, 300, 599, 0));

    // A graph too small for an axis: every graph loses its value axis and name box.
    ((CGraph*)m_pPane->m_arGraphs[0])->m_wGraphType = GRAPH_KLINE;
    AddGraph(CRect(0, 0, 1, 1), GRAPH_VOLUME);
    m_pPane->m_nStyle[GRAPH_STYLE_LABEL_WIDTH] = 300; // 599 is not wider than 600
    m_pPane->LayoutGraphs(&area, FALSE);
    for (int i = 0; i < 2; i++)
    {
        EXPECT_FALSE(((CGraph*)m_pPane->m_arGraphs[i])->IsShowValueAxis()) << i;
        EXPECT_FALSE(((CGraph*)m_pPane->m_arGraphs[i])->IsShowName()) << i;
    }
}

// A title is the goods code, its name and a tail chosen by the type of the first graph. Most tails
// also carry the period in brackets.
TEST_F(PaneObject, TitleTable)
{
    EXPECT_TRUE(m_pPane->GetPaneTitle().IsEmpty()); // no graph
    CTestGraph* pMain = AddGraph(CRect(0, 0, 1, 1));
    CGoodsMainInfo* pInfo = GpGoodsManager->GetGoodsMainInfo(7);
    ASSERT_NE(pInfo, nullptr);
    char szCode[10];
    pInfo->GetCode(szCode);
    // The code and name come from the goods manager, so the test does not depend on what the model
    // data calls goods 7.
    const std::string strHead = std::string(szCode) + " " + pInfo->m_szName + " ";
    struct Case
    {
        WORD wType;
        // Periods are in minutes: 1440 is one day, 2880 two days, 7200 a week of five days and
        // 28800 a month of twenty. 0 has a label of its own, and the price/volume table and time
        // graph show no period.
        int nPeriod;
        const char* pszTail;
    } const cases[] = {
        {GRAPH_KLINE, 7200, "K线图[周 线]"},       {GRAPH_KLINE, 5, "K线图[5分钟]"},
        {GRAPH_KLINE, 2880, "K线图[2日线]"},       {GRAPH_KLINE, 1440, "K线图[日 线]"},
        {GRAPH_KLINE, 0, "K线图[即 时]"},          {GRAPH_BAR, 28800, "美国线[月 线]"},
        {GRAPH_PRICE_VOLUME_TABLE, 1440, "价量表"}, {GRAPH_TIME, 1, "时间图"},
        {GRAPH_FORMULA, 15, "分析图[15分钟]"},
    };
    for (const Case& c : cases)
    {
        pMain->m_wGraphType = c.wType;
        m_pPane->m_nPeriod = c.nPeriod;
        EXPECT_EQ(std::string(m_pPane->GetPaneTitle()), strHead + c.pszTail) << c.wType << " " << c.nPeriod;
    }
    // An unknown goods: the buffer as it was.
    const std::string strBefore = (const char*)m_pPane->GetPaneTitle();
    // The last case left a title ending in the 15-minute formula tail. The type changes along with
    // the goods, so an equal title shows that the tail is not rebuilt either when the goods lookup
    // fails.
    m_pPane->m_wGoodsId = 4321;
    pMain->m_wGraphType = GRAPH_KLINE;
    EXPECT_EQ(std::string(m_pPane->GetPaneTitle()), strBefore);
}

// Marks are worked out from the pane's fields each time a popup opens. The zoom popup is checked
// by command id and the period popup by position.
TEST_F(PaneObject, ZoomAndPeriodPopupsFromTheMenuResource)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_GRAPH_CONTEXT));
    HMENU hZoom = ::GetSubMenu(menu.m_hMenu, 2);
    HMENU hPeriod = ::GetSubMenu(menu.m_hMenu, 3);
    ASSERT_NE(hZoom, nullptr);
    ::CheckMenuItem(hZoom, ID_GRAPH_ZOOM_100, MF_BYCOMMAND | MF_CHECKED);
    // The 100% item was checked by hand just before, so the loop also proves that opening the
    // popup clears an old mark.
    m_pPane->m_fValueZoom = 0.5f;
    InitPopup(hZoom);
    for (UINT id = ID_GRAPH_ZOOM_25; id <= ID_GRAPH_ZOOM_200; id++)
        EXPECT_EQ(Checked(hZoom, id), id == ID_GRAPH_ZOOM_50) << id;

    // The value-zoom commands through the message loop's command path.
    m_pPane->SendMessage(WM_COMMAND, ID_GRAPH_ZOOM_150, 0);
    // The zoom factors used here are exact in binary, so comparing floats with == is reliable.
    EXPECT_EQ(m_pPane->m_fValueZoom, 1.5f);
    m_pPane->SendMessage(WM_COMMAND, ID_GRAPH_ZOOM_DEFAULT, 0);
    EXPECT_EQ(m_pPane->m_fValueZoom, 0.75f);

    m_pPane->m_nPeriod = 15;
    InitPopup(hPeriod);
    for (int i = 0; i < ::GetMenuItemCount(hPeriod); i++)
        EXPECT_EQ(CheckedAt(hPeriod, i), i == 6) << i;

    // Only the second item reads "日线": the first goes.
    HMENU hOwn = ::CreatePopupMenu();
    ::AppendMenuW(hOwn, MF_STRING, 1, L"x");
    ::AppendMenuW(hOwn, MF_STRING, 33989, L"\u65e5\u7ebf");
    ::AppendMenuW(hOwn, MF_STRING, 33990, L"w");
    // Once the first item is gone, the daily item stands at 0 and the next at 1. The weekly mark
    // must therefore land on 1, the position counted after the removal.
    m_pPane->m_nPeriod = 7200;
    InitPopup(hOwn);
    EXPECT_EQ(::GetMenuItemCount(hOwn), 2);
    EXPECT_EQ(::GetMenuItemID(hOwn, 0), 33989u);
    EXPECT_TRUE(CheckedAt(hOwn, 1));
    ::DestroyMenu(hOwn);
}

// Every popup is opened after its fields are set. The actions popup is opened twice on the same
// menu with different state, so marks must be taken away as well as added.
TEST_F(PaneObject, CheckMarksByCommand)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_GRAPH_CONTEXT));
    HMENU hActions = ::GetSubMenu(menu.m_hMenu, 7);
    ASSERT_NE(hActions, nullptr);
    g_bShowChartTip = 1;
    m_pPane->m_bShowCostDistribution = 1;
    m_pPane->m_byPowerMode = 2;
    m_pPane->m_nMouseMode = 1;
    m_pPane->m_bDragView = 0;
    m_pPane->SetLinked(TRUE);
    // Opening the popup is expected to turn -1 into 0, even though the pane has no graph yet at
    // this point.
    m_pPane->m_nActiveGraph = -1;
    InitPopup(hActions);
    EXPECT_TRUE(Checked(hActions, ID_GRAPH_CHART_TIP));
    EXPECT_TRUE(Checked(hActions, ID_GRAPH_COST_DISTRIBUTION));
    EXPECT_TRUE(Checked(hActions, ID_GRAPH_POWER_BACKWARD));
    EXPECT_FALSE(Checked(hActions, ID_GRAPH_POWER_FORWARD));
    EXPECT_FALSE(Checked(hActions, ID_GRAPH_POWER_NONE));
    EXPECT_TRUE(Checked(hActions, ID_GRAPH_CURSOR));
    EXPECT_FALSE(Checked(hActions, ID_GRAPH_DRAG_VIEW));
    EXPECT_TRUE(Checked(hActions, ID_GRAPH_LINK));
    EXPECT_EQ(m_pPane->m_nActiveGraph, 0);
    // Second round: the marks set above are still in the menu, so the FALSE checks below fail if
    // the pane only ever adds marks.
    g_bShowChartTip = 0;
    m_pPane->m_byPowerMode = 0;
    m_pPane->m_nMouseMode = 0;
    m_pPane->SetLinked(FALSE);
    InitPopup(hActions);
    EXPECT_FALSE(Checked(hActions, ID_GRAPH_CHART_TIP));
    EXPECT_TRUE(Checked(hActions, ID_GRAPH_POWER_NONE));
    EXPECT_FALSE(Checked(hActions, ID_GRAPH_CURSOR));
    EXPECT_FALSE(Checked(hActions, ID_GRAPH_LINK));

    // Graph count, scale and line tool popups.
    AddGraph(CRect(0, 0, 1, 1))->m_byScaleMode = SCALE_LOG;
    AddGraph(CRect(0, 0, 1, 1), GRAPH_VOLUME);
    // The scale marks follow the active graph. Graph 0 was given the logarithmic scale, while
    // graph 1 was left as created.
    m_pPane->m_nActiveGraph = 0;
    HMENU hScale = ::GetSubMenu(menu.m_hMenu, 4), hCount = ::GetSubMenu(menu.m_hMenu, 5);
    HMENU hTools = ::GetSubMenu(menu.m_hMenu, 6);
    InitPopup(hScale);
    EXPECT_TRUE(Checked(hScale, ID_GRAPH_SCALE_LOG));
    EXPECT_FALSE(Checked(hScale, ID_GRAPH_SCALE_LINEAR));
    InitPopup(hCount);
    // The count commands are consecutive and start at one graph, so two graphs mark the second
    // command.
    for (UINT id = ID_GRAPH_COUNT_FIRST; id <= ID_GRAPH_COUNT_LAST; id++)
        EXPECT_EQ(Checked(hCount, id), id == ID_GRAPH_COUNT_FIRST + 1) << id;
    m_pPane->m_nLineTool = 8; // golden section, index 3
    m_pPane->m_bKeyboardDrawing = 1;
    InitPopup(hTools);
    EXPECT_TRUE(CheckedAt(hTools, 3));
    wchar_t sz[32] = {};
    ::GetMenuStringW(hTools, ID_GRAPH_ANALYSIS_SCOPE, sz, 32, MF_BYCOMMAND);
    // The wording offers a change to whole-chart analysis. It is read and compared as wide text,
    // so the result does not depend on the ANSI code page.
    EXPECT_STREQ(sz, L"\u6362\u6210\u5168\u56fe\u5206\u6790");
}

// Both popups expect 45 items although the fake store has names for kind 0 only. The pane must
// therefore ask for kind 0 each time, and m_byFormulaMenuKind tells which popup was opened last.
TEST_F(PaneObject, FormulaMenusFromTheStore)
{
    CFakeFormulaStore store(45);
    CFormulaStoreService* pOld = GpFormulaStoreService;
    // The store lives on the stack, so the global pointer has to be put back before the test
    // returns.
    GpFormulaStoreService = &store;
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_GRAPH_CONTEXT));
    struct Case
    {
        int nPopup;
        UINT nBase;
        BYTE byKind;
    } const cases[] = {{0, ID_GRAPH_FORMULA_FIRST, 0}, {1, ID_GRAPH_OVERLAY_FORMULA_FIRST, 1}};
    for (const Case& c : cases)
    {
        HMENU hPopup = ::GetSubMenu(menu.m_hMenu, c.nPopup);
        // 9 matches neither case, so the check after the loop shows that opening the popup wrote
        // the field.
        m_pPane->m_byFormulaMenuKind = 9;
        for (int round = 0; round < 2; round++) // made again each time, not appended
        {
            InitPopup(hPopup);
            ASSERT_EQ(::GetMenuItemCount(hPopup), 45);
        }
        EXPECT_EQ(m_pPane->m_byFormulaMenuKind, c.byKind);
        for (int i = 0; i < 45; i++)
        {
            EXPECT_EQ(::GetMenuItemID(hPopup, i), c.nBase + i);
            MENUITEMINFOW info = {};
            info.cbSize = sizeof(info);
            info.fMask = MIIM_FTYPE;
            ::GetMenuItemInfoW(hPopup, i, TRUE, &info);
            // A new column starts after every 20 items: 45 formulas give columns of 20, 20 and 5.
            EXPECT_EQ((info.fType & MFT_MENUBARBREAK) != 0, i == 20 || i == 40) << i;
        }
        wchar_t sz[16] = {};
        ::GetMenuStringW(hPopup, 44, sz, 16, MF_BYPOSITION);
        EXPECT_STREQ(sz, L"F44");
    }
    GpFormulaStoreService = pOld;
}

TEST_F(PaneObject, EditFormulaOverlaysOnlyWithAFormulaChild)
{
    // This is a reference to the shared hooks, so the old function must be restored at the end or
    // later tests would get the recorder.
    FormulaChartHooks& hooks = Gf_GetFormulaChartHooks();
    auto pfnOld = hooks.pfnRunListDialog;
    hooks.pfnRunListDialog = &RecordListDialog;
    s_dialogLists.clear();
    CTestGraph* pMain = AddGraph(CRect(0, 0, 1, 1));
    m_pPane->m_nActiveGraph = 0;

    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_GRAPH_EDIT_OVERLAYS, "edit");
    // Runs the pane's update handlers over the menu as the framework does before showing it. TRUE
    // also greys commands that have no handler. The state is then read from the menu itself.
    auto Enabled = [&]() {
        AfxUpdateMenuCmdUI(&menu, m_pPane, TRUE);
        return (::GetMenuState(menu.m_hMenu, ID_GRAPH_EDIT_OVERLAYS, MF_BYCOMMAND) & MF_GRAYED) == 0;
    };
    // A goods overlay is no formula chart.
    pMain->AddOverlay(new CTestGraph(CRect(0, 0, 1, 1), m_pPane, GRAPH_KLINE));
    EXPECT_FALSE(Enabled());
    // Sent although the item is grey: the command handler must make the check itself and not rely
    // on the menu state.
    m_pPane->SendMessage(WM_COMMAND, ID_GRAPH_EDIT_OVERLAYS, 0);
    EXPECT_TRUE(s_dialogLists.empty());

    pMain->AddOverlay(new CTestGraph(CRect(0, 0, 1, 1), m_pPane, GRAPH_FORMULA));
    EXPECT_TRUE(Enabled());
    // With no active graph the command is off, even though the formula overlay is still there.
    m_pPane->m_nActiveGraph = -1;
    EXPECT_FALSE(Enabled());
    m_pPane->m_nActiveGraph = 0;
    m_pPane->SendMessage(WM_COMMAND, ID_GRAPH_EDIT_OVERLAYS, 0);
    ASSERT_EQ(s_dialogLists.size(), 1u);
    EXPECT_EQ(pMain->GetOverlayCount(), 2);
    hooks.pfnRunListDialog = pfnOld;
}

// Each case writes the setting, loads it, then checks both the parsed exchange codes and the text
// left in the file.
TEST_F(PaneObject, TimeNoValueTable)
{
    const std::string strIni = m_model->PathOf("user.ini");
    // The whole buffer is saved and later copied back, so the tests that follow see the former
    // path.
    char szOld[sizeof(g_szUserIniFile)];
    memcpy(szOld, g_szUserIniFile, sizeof(szOld));
    lstrcpynA(g_szUserIniFile, strIni.c_str(), sizeof(g_szUserIniFile));
    struct Case
    {
        const char* pszValue;
        std::vector<BYTE> codes;
        // The setting as it should stand in the file after loading, which can differ from what was
        // written.
        const char* pszBack;
    } const cases[] = {{"3,5,9", {3, 5, 9}, "3,5,9"}, {"3,0", {3}, "3,0"}, {"0,3", {0, 3}, "0,3"},
                       {"", {17}, "17"},           {"260", {}, "260"},  {"1,259", {1, 3}, "1,259"}};
    for (const Case& c : cases)
    {
        ::WritePrivateProfileStringA("TimeChart", "TimeNoValue", c.pszValue, strIni.c_str());
        // Loading must replace the list, not add to it, because the same pane is used for every
        // case.
        m_pPane->LoadTimeNoValue();
        std::vector<BYTE> got(m_pPane->m_arNoValueExchanges.GetData(),
                              m_pPane->m_arNoValueExchanges.GetData() + m_pPane->m_arNoValueExchanges.GetSize());
        EXPECT_EQ(got, c.codes) << c.pszValue;
        char sz[64] = {};
        ::GetPrivateProfileStringA("TimeChart", "TimeNoValue", "?", sz, sizeof(sz), strIni.c_str());
        EXPECT_STREQ(sz, c.pszBack);
    }
    // Exchange 2 of goods 7 listed: not allowed; unknown goods and none are.
    ::WritePrivateProfileStringA("TimeChart", "TimeNoValue", "2", strIni.c_str());
    m_pPane->LoadTimeNoValue();
    EXPECT_FALSE(m_pPane->IsGoodsAllowed(7));
    EXPECT_TRUE(m_pPane->IsGoodsAllowed(4321));
    EXPECT_TRUE(m_pPane->IsGoodsAllowed(0xFFFF));
    memcpy(g_szUserIniFile, szOld, sizeof(szOld));
}

// Uses its own group and history managers, so the references counted below come only from this
// test.
TEST_F(PaneObject, CreationTakesTheNextUserGroupOrIsRefused)
{
    CGroupManager* pOldGroups = GpUserGoodsGroups;
    CGraphDataMgr* pOldMgr = GpGraphDataMgr;
    GpUserGoodsGroups = new CGroupManager(GROUP_KIND_USER_GOODS);
    GpGraphDataMgr = new CGraphDataMgr;

    // No user group: refused.
    CGraphPane* pRefused = new CGraphPane;
    EXPECT_FALSE(pRefused->Create(NULL, NULL, WS_CHILD, CRect(0, 0, 300, 200), m_pFrame, 4001, NULL));

    CWordArray arIds;
    for (WORD w : {9, 8, 7})
        arIds.Add(w);
    // The order of the ids matters: the new pane takes the first one, 9, as its goods and copies
    // the whole group as its list.
    GpUserGoodsGroups->AddGroup(new CGoodsGroupItem("自选一", arIds));
    CGraphPane* pPane = new CGraphPane;
    ASSERT_TRUE(pPane->Create(NULL, NULL, WS_CHILD, CRect(0, 0, 300, 200), m_pFrame, 4002, NULL));
    EXPECT_EQ(pPane->m_wGoodsId, 9);
    EXPECT_EQ(pPane->m_GoodsList.m_strName, "自选一");
    EXPECT_EQ(pPane->m_GoodsList.m_aIds.GetSize(), 3);
    EXPECT_EQ(pPane->m_nPeriod, 1440);
    EXPECT_EQ(pPane->m_byLayoutSlot, 5);
    ASSERT_GE(pPane->GetGraphCount(), 1);
    EXPECT_TRUE(pPane->GetGraph(0)->IsKindOf(RUNTIME_CLASS(CKChart)));
    // The class is looked up by name at run time, so the second graph is required only in a
    // program where that class is registered.
    if (CRuntimeClass::FromName("CDulVolumeGraph") != NULL)
    {
        ASSERT_EQ(pPane->GetGraphCount(), 2);
        EXPECT_EQ(pPane->GetGraph(1)->m_wGraphType, GRAPH_TWO_WAY_VOLUME);
    }
    // Its history entry, released once with the pane.
    CGraphData* pEntry = GpGraphDataMgr->FindData(9, 1440);
    ASSERT_NE(pEntry, nullptr);
    // An overlaid goods that another pane shows too: released once, early.
    GpGraphDataMgr->AddData(8, 1440); // the other pane
    // Goods 8 now has two references, one for the other pane and one for the overlay recorded
    // next. Adding to the pane's array does not itself take a reference.
    GpGraphDataMgr->AddData(8, 1440);
    pPane->m_arOverlayGoods.Add(8);
    EXPECT_TRUE(pPane->ReleaseOverlayGoods(8));
    // The first call removed 8 from the pane's list, so this one finds nothing and must not
    // release again. That leaves 2 - 1 = 1 reference, which keeps the entry alive to the end.
    EXPECT_FALSE(pPane->ReleaseOverlayGoods(8));
    EXPECT_EQ(pPane->m_arOverlayGoods.GetSize(), 0);
    // One still held by the pane at its end.
    GpGraphDataMgr->AddData(7, 1440);
    pPane->m_arOverlayGoods.Add(7);
    // Closing releases the pane's own goods 9 and the overlay 7 still in its list. The pane is not
    // used after this call.
    pPane->DestroyWindow();
    EXPECT_EQ(GpGraphDataMgr->FindData(9, 1440), nullptr);
    EXPECT_EQ(GpGraphDataMgr->FindData(7, 1440), nullptr);
    EXPECT_NE(GpGraphDataMgr->FindData(8, 1440), nullptr); // the other pane's reference stays

    // The managers go only after the pane is destroyed, since its closing still releases entries
    // in the history manager.
    delete GpGraphDataMgr;
    GpGraphDataMgr = pOldMgr;
    delete GpUserGoodsGroups;
    GpUserGoodsGroups = pOldGroups;
}

// The frame works with a CPane pointer: it makes the pane by class name and reaches the chart
// functions through an interface cast.
TEST_F(PaneObject, TheFrameSeesTheChartPane)
{
    ASSERT_TRUE(Gf_CanCreatePane("CGraphPane"));
    EXPECT_FALSE(Gf_CanCreatePane("CNoSuchPane"));
    CPane* pMade = Gf_CreatePaneByName("CGraphPane");
    ASSERT_NE(pMade, nullptr);
    EXPECT_TRUE(pMade->IsKindOf(RUNTIME_CLASS(CGraphPane)));
    EXPECT_EQ(pMade->GetPaneType(), PANE_TYPE_CHART);
    // This pane never got a window, so it is deleted directly.
    delete pMade;

    AddGraph(CRect(0, 0, 1, 1), GRAPH_BAR);
    m_pPane->m_crBackground = 0x112233;
    CPane* pPane = m_pPane;
    // A cross cast from CPane to the interface, which succeeds only if the pane's actual class
    // also derives from it.
    IChartPaneOperations* pOps = dynamic_cast<IChartPaneOperations*>(pPane);
    ASSERT_NE(pOps, nullptr);
    EXPECT_EQ(pOps->GetGraphType(), GRAPH_BAR);
    EXPECT_EQ(pOps->GetGoodsId(), 7);
    EXPECT_EQ(pOps->GetBackgroundColor(), 0x112233u);
    EXPECT_EQ(pOps->GetPaneTitle(), CString(m_pPane->GetPaneTitleText()));
    EXPECT_FALSE(pOps->GetPaneTitle().IsEmpty());
    CGoodsGroupItem group;
    group.m_strName = "组";
    group.m_aIds.Add(5);
    group.m_aIds.Add(7);
    pOps->SetGoodsGroup(&group);
    // The position comes from looking up the pane's current goods in the new group: 7 is the
    // second id, so index 1.
    EXPECT_EQ(m_pPane->m_nGoodsListPos, 1);
    CGoodsGroupItem back;
    pOps->GetGoodsGroup(&back);
    EXPECT_EQ(back.m_strName, "组");
    EXPECT_EQ(back.m_aIds.GetSize(), 2);
    CWordArray ids;
    m_pPane->m_arOverlayGoods.Add(8);
    // The result is not the number of ids: it is 1 while the array receives two, with the overlaid
    // goods after the first.
    EXPECT_EQ(m_pPane->GetGoodsIds(ids), 1);
    ASSERT_EQ(ids.GetSize(), 2);
    EXPECT_EQ(ids[1], 8);
    // No history reference was taken for 8 in this test, so the list is emptied before the pane's
    // end would release one.
    m_pPane->m_arOverlayGoods.RemoveAll();
}

namespace
{
// A window procedure has no access to the test object, so the recorded messages are kept at file
// level.
std::vector<std::pair<WPARAM, LPARAM>> s_linkMessages;
LRESULT CALLBACK LinkRecorderProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (nMsg == WM_QUOTE_LINKPANE)
        s_linkMessages.push_back({wParam, lParam});
    return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
}

// Stands in for the overlay factory. It ignores the index and the formula text and hands a new
// formula graph to the caller.
CGraph* MakeOverlayFormula(int, const CRect& rect, CGraphPane* pPane, LPCTSTR)
{
    return new CTestGraph(rect, pPane, GRAPH_FORMULA);
}
} // namespace

TEST_F(PaneObject, CreationOverlaysTheAddOnIndexAndClosingUnlinksTheQuotePanes)
{
    FormulaChartHooks& hooks = Gf_GetFormulaChartHooks();
    auto pfnOld = hooks.pfnCreateOverlay;
    hooks.pfnCreateOverlay = &MakeOverlayFormula;
    // A copy of the text, taken before the global is overwritten, so it can be restored at the
    // end.
    const CString strOldAddOn = g_strAddOnIndex;
    g_strAddOnIndex = "MA";

    CGraphPane* pPane = new CGraphPane;
    // The goods is set before Create because this test prepares no user group to take one from.
    pPane->m_wGoodsId = 7;
    pPane->m_strMainIndicator = "";
    ASSERT_TRUE(pPane->Create(NULL, NULL, WS_CHILD, CRect(0, 0, 300, 200), m_pFrame, 4003, NULL));
    ASSERT_GE(pPane->GetGraphCount(), 1);
    ASSERT_EQ(pPane->GetGraph(0)->GetOverlayCount(), 1);
    EXPECT_EQ(pPane->GetGraph(0)->GetOverlay(0)->m_wGraphType, GRAPH_FORMULA);

    // A bare window plays the quote pane. It is never shown and only has to receive the message
    // sent when the chart pane closes.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = LinkRecorderProc;
    wc.hInstance = ::GetModuleHandleA(NULL);
    wc.lpszClassName = "ChartPaneLinkRecorder";
    ::RegisterClassA(&wc);
    HWND hQuote = ::CreateWindowA("ChartPaneLinkRecorder", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, wc.hInstance, NULL);
    ASSERT_NE(hQuote, nullptr);
    // Cleared after the window exists, so only what closing the pane sends is counted.
    s_linkMessages.clear();
    // The handle is read before WM_CLOSE, since the pane object must not be touched afterwards.
    const HWND hPane = pPane->GetSafeHwnd();
    pPane->m_listLinkedQuoteWnds.AddTail((void*)hQuote);
    pPane->SendMessage(WM_CLOSE);
    ASSERT_EQ(s_linkMessages.size(), 1u);
    // An unlink message carries 0 as its first value and the closing pane's handle as its second,
    // so the quote pane can tell which link ends.
    EXPECT_EQ(s_linkMessages[0].first, 0u);
    EXPECT_EQ((HWND)s_linkMessages[0].second, hPane);
    ::DestroyWindow(hQuote);

    g_strAddOnIndex = strOldAddOn;
    hooks.pfnCreateOverlay = pfnOld;
}
