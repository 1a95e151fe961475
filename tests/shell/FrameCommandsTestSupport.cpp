/*
 * Lets a test see what the main frame asks of its panes without real panes behind it. SetUp()
 * registers creator functions under the pane class names; when the frame needs a pane it gets a
 * fake, and both the creation and many of the calls on it are added to g_paneCalls as text.
 * Answers and selections are steered through static members, which SetUp() puts back to their
 * defaults. MakeMarket() fills the global goods, group and session pointers, and TearDown() frees
 * them after the frame is gone.
 */
#include "FrameCommandsTestSupport.h"
#include "CodeInputAccess.h"
#include "CreateContext.h"
#include "EmptyPane.h"
#include "GlobalObjects.h"
#include "GoodsManager.h"
#include "GoodsTestSupport.h"
#include "GroupManager.h"
#include "Portvale.h"
#include "ResourceHandle.h"
#include "ShellSettings.h"
#include "TextConvert.h"
#include "WindowTestSupport.h"

#include <algorithm>
#include <string.h>

std::vector<std::string> g_paneCalls;

bool HasCall(const std::string& strCall)
{
    // Compares whole entries, so "chart:period 5" does not match a recorded "chart:period 5
    // redraw".
    return std::find(g_paneCalls.begin(), g_paneCalls.end(), strCall) != g_paneCalls.end();
}

namespace
{
void Call(const std::string& strCall)
{
    g_paneCalls.push_back(strCall);
}

// The creators log before they construct, so a creation stands ahead of anything the new pane is
// asked. The caller takes over the pane.
CPane* NewQuote()
{
    Call("new quote");
    return new CFakeQuotePane;
}
CPane* NewChart()
{
    Call("new chart");
    return new CFakeChartPane;
}
CPane* NewNews()
{
    Call("new news");
    return new CFakeNewsPane;
}
CPane* NewMarketStat()
{
    Call("new marketstat");
    return new CFakeMarketStatPane;
}
} // namespace

// ---- Fake panes -------------------------------------------------------------------------------

BOOL CFakeQuotePane::s_bInitResult = TRUE;
// Static because the frame makes the pane inside a command, and a test has to choose the answer
// before there is an object to set it on.
BOOL CFakeQuotePane::s_bSelectResult = TRUE;
WORD CFakeQuotePane::s_wSelected = 0xFFFF;
QuotePaneParam CFakeQuotePane::s_lastParam;
int CFakeMarketStatPane::s_nLive = 0;

// Keeps the parameter and the group even when the answer is FALSE, so a test of the failing path
// can still check what was asked for.
BOOL CFakeQuotePane::InitGoods(QuotePaneParam param)
{
    s_lastParam = param;
    m_strGroup = param.m_strGoodsGroup;
    Call("quote:init");
    return s_bInitResult;
}

BOOL CFakeQuotePane::SelectGroupsByDialog()
{
    Call("quote:select");
    return s_bSelectResult;
}

void CFakeQuotePane::ResetColumns()
{
    Call("quote:columns");
}

void CFakeQuotePane::ScrollToRow(QuotePaneParam param)
{
    Call("quote:scroll " + std::to_string(param.m_nStartRow));
}

void CFakeQuotePane::SyncVisibleRows()
{
    Call("quote:sync");
}

// Logs only the key; the name is ignored and m_strGroup keeps its old value.
BOOL CFakeQuotePane::SetSystemGroup(BYTE byKey, CString)
{
    Call("quote:system " + std::to_string(byKey));
    return TRUE;
}

void CFakeQuotePane::SetGoodsGroup(LPCTSTR lpszName)
{
    m_strGroup = lpszName;
    Call(std::string("quote:group ") + lpszName);
}

BOOL CFakeQuotePane::GetSelectedGoodsId(WORD* pwGoodsId)
{
    // 0xFFFF marks no selection, and the caller's variable is then left untouched.
    if (s_wSelected == 0xFFFF)
        return FALSE;
    *pwGoodsId = s_wSelected;
    return TRUE;
}

void CFakeQuotePane::GetGoodsGroup(CGoodsGroupItem* pGroup)
{
    pGroup->m_strName = m_strGroup;
}

LRESULT CFakeQuotePane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Link messages end here, so a test reads them from m_links and the base pane does not act on
    // them.
    if (message == WM_QUOTE_LINKPANE)
    {
        m_links.push_back({wParam, lParam});
        return 0;
    }
    return CPane::WindowProc(message, wParam, lParam);
}

BOOL CFakeChartPane::SetGraphType(int nType)
{
    m_nGraphType = nType;
    Call("chart:type " + std::to_string(nType));
    return TRUE;
}

BOOL CFakeChartPane::LoadDefaultGraphs(int nType, WORD wGoods, const CGoodsGroupItem* pGroup)
{
    m_nGraphType = nType;
    m_wGoods = wGoods;
    // Without a group the old name stays, whereas SetGoodsGroup() clears it on NULL.
    if (pGroup != NULL)
        m_strGroup = pGroup->m_strName;
    Call("chart:defaults " + std::to_string(nType) + " " + std::to_string(wGoods));
    return TRUE;
}

void CFakeChartPane::SetPeriod(int nPeriod, BOOL bRedraw)
{
    m_nPeriod = nPeriod;
    Call("chart:period " + std::to_string(nPeriod) + (bRedraw ? " redraw" : ""));
}

void CFakeChartPane::GetGoodsGroup(CGoodsGroupItem* pGroup)
{
    pGroup->m_strName = m_strGroup;
}

void CFakeChartPane::SetGoodsGroup(const CGoodsGroupItem* pGroup)
{
    m_strGroup = pGroup != NULL ? pGroup->m_strName : CString();
    Call(std::string("chart:group ") + (LPCTSTR)m_strGroup);
}

LRESULT CFakeChartPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A zero lParam means a menu or accelerator command. Notifications from controls carry the
    // control's handle there and go on to the base.
    if (message == WM_COMMAND && lParam == 0)
    {
        m_commands.push_back(LOWORD(wParam));
        return 0;
    }
    if (message == WM_GRAPH_CHANGEGOODS)
    {
        m_goodsChanges.push_back(wParam);
        return 0;
    }
    return CPane::WindowProc(message, wParam, lParam);
}

LRESULT CFakeNewsPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && lParam == 0)
    {
        m_commands.push_back(LOWORD(wParam));
        return 0;
    }
    // Recorded and still passed to the base, unlike the commands above.
    if (message == WM_SIZE && wParam == 3)
        m_sizes.push_back({wParam, lParam});
    return CPane::WindowProc(message, wParam, lParam);
}

int CFakePageTabs::SetActiveByName(LPCTSTR lpszName)
{
    // Noted before the lookup, so names that are not found show up too. A name in both lists
    // answers 2, because m_myPage is searched first; an unknown one answers 0.
    m_activated.push_back(lpszName);
    if (std::find(m_myPage.begin(), m_myPage.end(), lpszName) != m_myPage.end())
        return 2;
    return std::find(m_tabs.begin(), m_tabs.end(), lpszName) != m_tabs.end() ? 1 : 0;
}

// ---- The fixture ------------------------------------------------------------------------------

void FrameCommandsFixture::SetUp()
{
    // The log and the statics outlive a single test, so leftovers of the previous one have to go
    // first.
    g_paneCalls.clear();
    CFakeQuotePane::s_bInitResult = TRUE;
    CFakeQuotePane::s_bSelectResult = TRUE;
    CFakeQuotePane::s_wSelected = 0xFFFF;
    CFakeQuotePane::s_lastParam = QuotePaneParam();
    ASSERT_NO_FATAL_FAILURE(StartEnvironment(L"FrameCmd", {L"Data\\System", L"Data\\SysPage", L"Data\\Quote"}));
    Gf_SetPaneCreator("CQuotePane", NewQuote);
    Gf_SetPaneCreator("CGraphPane", NewChart);
    Gf_SetPaneCreator("CNewsPane", NewNews);
    Gf_SetPaneCreator("CMarketStatPane", NewMarketStat);
    GpPageTabService = &m_tabs;
}

void FrameCommandsFixture::TearDown()
{
    // The frame and its panes go before the goods, groups and session they may still use. Those
    // pointers are NULL if the test did not call MakeMarket(), and deleting NULL does nothing.
    DestroyFrame();
    if (m_codeCombo.GetSafeHwnd() != NULL)
        m_codeCombo.DestroyWindow();
    Gf_SetCodeInputCombo(NULL);
    GpPageTabService = NULL;
    Gf_ClearPaneCreators();
    Gf_AskPeriodLength = NULL;
    g_bNewDefaultPage = FALSE;
    delete GpUserGoodsGroups;
    GpUserGoodsGroups = NULL;
    delete GpGoodsManager;
    GpGoodsManager = NULL;
    delete GpPortvale;
    GpPortvale = NULL;
    StopEnvironment();
}

bool FrameCommandsFixture::CreateFrame()
{
    if (!CreateFrameAs(new CCoordinator, true))
        return false;
    // The combo is a child of the frame, so the frame's window has to exist first; the global
    // pointer is set once the combo has been created.
    m_codeCombo.Create(WS_CHILD | CBS_DROPDOWN, CRect(0, 0, 100, 100), m_pFrame, 4321);
    Gf_SetCodeInputCombo(&m_codeCombo);
    return true;
}

void FrameCommandsFixture::DestroyFrame()
{
    // The combo object belongs to the fixture and outlives the frame, so its window is closed
    // before the parent's. The handle check allows a second call, as from TearDown().
    if (m_codeCombo.GetSafeHwnd() != NULL)
        m_codeCombo.DestroyWindow();
    FrameEnvironmentTest::DestroyFrame();
}

void FrameCommandsFixture::Command(UINT nID)
{
    // A zero high word and lParam give the message the form of a menu choice.
    m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
}

// Call this once per test and before AddGroup() or SetRights(), which use the globals it
// allocates. No exchange is granted until SetRights() is called.
void FrameCommandsFixture::MakeMarket()
{
    GpGoodsManager = new CGoodsManager;
    using goodstest::MakeGoods;
    std::vector<CGoodsMainInfo> goods = {MakeGoods(1, "铜", "cu01", 1),   MakeGoods(2, "豆", "a01", 2),
                                         MakeGoods(3, "甲", "dup", 1),    MakeGoods(4, "乙", "dup", 1),
                                         MakeGoods(5, "指数", ":IDX", 1), MakeGoods(6, "丙", "c06", 3)};
    ASSERT_TRUE(GpGoodsManager->SetAllGoods(goods.data(), WORD(goods.size())));
    GpGoodsManager->SetUserCode("", "MYC", 6);
    GpUserGoodsGroups = new CGroupManager(GROUP_KIND_USER_GOODS);
    GpPortvale = new CPortvale;
    memset(GpPortvale->m_ExchangeRight, 0, sizeof(GpPortvale->m_ExchangeRight));
    m_recorder.m_boxes.clear(); // a missing group file
}

void FrameCommandsFixture::AddGroup(const char* pszName, BYTE byKey, std::initializer_list<WORD> ids,
                                    std::initializer_list<BYTE> exchanges)
{
    CWordArray arIds;
    for (WORD w : ids)
        arIds.Add(w);
    CGoodsGroupItem* pGroup = new CGoodsGroupItem(pszName, arIds);
    pGroup->m_byKey = byKey;
    for (BYTE by : exchanges)
        pGroup->m_aExchanges.Add(by);
    GpUserGoodsGroups->AddGroup(pGroup);
}

// Replaces the earlier rights rather than adding to them. Each exchange is one bit: code 12 sets
// bit 4 of byte 1, since 12 / 8 is 1 and 12 % 8 is 4.
void FrameCommandsFixture::SetRights(const std::vector<BYTE>& exchanges)
{
    memset(GpPortvale->m_ExchangeRight, 0, sizeof(GpPortvale->m_ExchangeRight));
    for (BYTE by : exchanges)
        GpPortvale->m_ExchangeRight[by / 8] |= BYTE(1 << (by % 8));
}

bool FrameCommandsFixture::Exists(const std::string& strPath) const
{
    // True for a directory as well as a file.
    return ::GetFileAttributesW(AfxGbkToWide(strPath.c_str()).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void FrameCommandsFixture::Touch(const std::string& strPath) const
{
    // Leaves an empty file, cutting an existing one to nothing; the directory has to exist.
    HANDLE h = ::CreateFileW(AfxGbkToWide(strPath.c_str()).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (h != INVALID_HANDLE_VALUE)
        ::CloseHandle(h);
}

