// The group dialogs as the main frame reaches them, with their templates from
// the Simplified Chinese language library: the goods group selection of
// command 33712 and of the panes' frame service, and the custom index dialog,
// whose OK has the index ticker take the keys again and the frame rebuild it.
#include "Coordinator.h"
#include "CreateContext.h"
#include "EmptyPane.h"
#include "GlobalObjects.h"
#include "GoodsGroupItem.h"
#include "GoodsManager.h"
#include "GroupDialogServices.h"
#include "GroupChoiceDlgs.h"
#include "GroupDlgs.h"
#include "GroupIds.h"
#include "GroupManager.h"
#include "MainFrameFixture.h"
#include "MenusIds.h"
#include "Portvale.h"
#include "ModalAnswerer.h"
#include "QuovexApp.h"
#include "QuovexDoc.h"
#include "ResourceHandle.h"
#include "ShellSettings.h"
#include "UserDirScope.h"
#include "WindowTestSupport.h"
#include "ZorvanicMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// The messages sent to the watched windows while a hook is installed.
std::set<HWND> s_watched;
// Filled in the order the messages are sent, so an index here serves as a point in time.
std::vector<std::pair<HWND, MSG>> s_sent;

// Runs before the window procedure gets the message. The fields are copied because the structure
// lParam points to is valid only during this call. Messages that are posted do not pass through
// this kind of hook, so s_sent holds sent ones only.
LRESULT CALLBACK RecordSent(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HC_ACTION)
    {
        const CWPSTRUCT* p = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (s_watched.count(p->hwnd) != 0)
        {
            MSG msg = {};
            msg.hwnd = p->hwnd;
            msg.message = p->message;
            msg.wParam = p->wParam;
            msg.lParam = p->lParam;
            s_sent.push_back(std::make_pair(p->hwnd, msg));
        }
    }
    return ::CallNextHookEx(NULL, nCode, wParam, lParam);
}

// Runs each test with its own empty list of user goods groups. The global list that was there
// before is set aside in SetUp() and put back in TearDown(), so other tests in the same program
// find it unchanged.
class FrameGroupsTest : public FrameEnvironmentTest
{
protected:
    CGroupManager* m_pOldGoodsGroups = nullptr;
    BOOL (*m_pfnWork)(CWnd*, LPCTSTR, INT_PTR*, void*) = nullptr;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartEnvironment(L"FrameGroups", {L"Data\\System", L"Data\\News\\content"}));
        m_pOldGoodsGroups = GpUserGoodsGroups;
        // In place before the frame is made, so the frame does not see the old list.
        GpUserGoodsGroups = new CGroupManager(GROUP_KIND_USER_GOODS);
        ASSERT_TRUE(CreateFrame());
    }

    void TearDown() override
    {
        // The frame goes first, while the groups it may refer to still exist.
        DestroyFrame();
        delete GpUserGoodsGroups;
        GpUserGoodsGroups = m_pOldGoodsGroups;
        StopEnvironment();
    }

    // The frame at the size it is created with, the application's main window.
    bool CreateFrame()
    {
        if (!CreateFrameAs(new CCoordinator, false, 0, 0))
            return false;
        m_pApp->m_pMainWnd = m_pFrame;
        return true;
    }

    // Appends straight to the manager's list, so the order of the calls is the order in the
    // dialog. Byte key 0 and the single goods 1 are the defaults; an empty id list is allowed, and
    // the right test uses one.
    CGoodsGroupItem* AddGoodsGroup(const char* pszName, BYTE byKey = 0, std::initializer_list<WORD> ids = {1})
    {
        CWordArray aIds;
        for (WORD w : ids)
            aIds.Add(w);
        CGoodsGroupItem* pGroup = new CGoodsGroupItem(pszName, aIds);
        pGroup->m_byKey = byKey;
        GpUserGoodsGroups->GetGroupList()->AddTail(pGroup);
        return pGroup;
    }
};

// Chooses the second entry of a group selection dialog and presses OK.
BOOL ChooseSecond(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    // The context is the test's vector. Entries are appended, so a test that opens the dialog
    // twice has to clear it in between.
    std::vector<std::string>* pEntries = static_cast<std::vector<std::string>*>(pContext);
    CListBox* pList = static_cast<CListBox*>(CWnd::FromHandle(pDialog->GetDlgItem(IDC_GRP_GROUPS)->m_hWnd));
    for (int i = 0; i < pList->GetCount(); i++)
    {
        CString str;
        pList->GetText(i, str);
        pEntries->push_back((LPCTSTR)str);
    }
    // The index counts from 0, so with 甲 and 乙 listed this picks 乙. The selection has to be made
    // before OnOK(), which takes it over.
    pList->SetCurSel(1);
    static_cast<CGroupSelectDlg*>(pDialog)->OnOK();
    *pnResult = IDOK;
    // Tells the recorder that the dialog has been answered with the result set above.
    return TRUE;
}

// Goes through both ways to the same dialog: the menu command, then the call the panes use, which
// also hands back the chosen name.
TEST_F(FrameGroupsTest, SelectionCommandAndFrameServiceListTheUserGoodsGroups)
{
    AddGoodsGroup("甲");
    AddGoodsGroup("板块", GROUP_KEY_BOARD);
    AddGoodsGroup("乙");
    std::vector<std::string> entries;
    m_recorder.m_pfnDialog = ChooseSecond;
    m_recorder.m_pDialogContext = &entries;
    m_pFrame->SendMessage(WM_COMMAND, ID_MENU_SELECT_GROUP, 0);
    ASSERT_EQ(1u, m_recorder.m_dialogs.size());
    EXPECT_EQ(MAKEINTRESOURCE(IDD_GRP_SELECT), m_recorder.m_dialogs[0].m_lpszTemplateName);
    // The group with the board key lies between the other two and must not be listed.
    EXPECT_EQ(std::vector<std::string>({"甲", "乙"}), entries);

    entries.clear();
    CString strName;
    EXPECT_TRUE(m_pFrame->SelectGoodsGroup(strName));
    EXPECT_STREQ("乙", strName);
}

// With no groups, the call ends in a message box and FALSE.
TEST_F(FrameGroupsTest, EmptyGroupsRefuseTheSelection)
{
    CString strName;
    EXPECT_FALSE(m_pFrame->SelectGoodsGroup(strName));
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("还没有任何商品组合!", m_recorder.m_boxes[0].m_strText);
    // The expected box is taken out of the recorder once it has been checked.
    m_recorder.m_boxes.clear();
}

BOOL PressOk(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*)
{
    static_cast<CIndexCodeDlg*>(pDialog)->OnOK();
    *pnResult = IDOK;
    return TRUE;
}

// Checks the order of two effects of OK by recording the messages sent to the frame and the ticker
// while the dialog runs.
TEST_F(FrameGroupsTest, IndexCodesOkReloadsTheTickerAndRebuildsIt)
{
    CZorvanicMgr* pBars = m_pFrame->GetZorvanicMgr();
    ASSERT_NE(nullptr, pBars);
    CWnd* pTicker = pBars->GetXStockBar();
    ASSERT_NE(nullptr, pTicker);
    Gf_WriteUserString("IndexCode", "O1", "CU01,1");
    // Both handles are set before the hook goes in, and the old record is cleared, so only
    // messages from this dialog count.
    s_watched = {m_pFrame->m_hWnd, pTicker->m_hWnd};
    s_sent.clear();
    // Limited to the current thread, which is why no module handle is needed.
    HHOOK hHook = ::SetWindowsHookExA(WH_CALLWNDPROC, RecordSent, NULL, ::GetCurrentThreadId());
    ASSERT_NE(nullptr, hHook);
    m_recorder.m_pfnDialog = PressOk;
    CIndexCodeDlg dlg(m_pFrame);
    EXPECT_EQ(IDOK, dlg.DoModal());
    ::UnhookWindowsHookEx(hHook);
    s_watched.clear();
    EXPECT_EQ(MAKEINTRESOURCE(IDD_GRP_INDEX_CODE), m_recorder.m_dialogs[0].m_lpszTemplateName);
    // No goods known: the key is written empty on OK.
    EXPECT_STREQ("", Gf_ReadUserString("IndexCode", "O1", "<none>"));
    // -1 means not seen. Each index keeps the first match only, so ticker at 4 and rebuild at 9
    // pass, while a missing rebuild stays -1 and fails.
    int nTicker = -1, nRebuild = -1;
    for (size_t i = 0; i < s_sent.size(); i++)
    {
        const MSG& msg = s_sent[i].second;
        if (msg.hwnd == pTicker->m_hWnd && msg.message == WM_COMMAND && LOWORD(msg.wParam) == 32843 && nTicker < 0)
            nTicker = int(i);
        if (msg.hwnd == m_pFrame->m_hWnd && msg.message == WM_FRAME_REBUILDSTOCKBAR && nRebuild < 0)
            nRebuild = int(i);
    }
    EXPECT_GE(nTicker, 0);
    EXPECT_GT(nRebuild, nTicker) << "the ticker takes the keys before the frame rebuilds it";
}
// The quote panes' right to a system goods group, as the frame answers it: the
// group's first exchange, or every goods of it.
struct GroupRightCase
{
    const char* pszName;
    BYTE byKey;
    std::vector<int> rights; // exchange codes granted
    BOOL bExpected;
};

class FrameGroupRightTest : public FrameGroupsTest, public ::testing::WithParamInterface<GroupRightCase>
{
};

// Puts a small market and a session with the row's rights behind the globals, asks for the group's
// right and restores the globals.
TEST_P(FrameGroupRightTest, FirstExchangeOrEveryGoods)
{
    const GroupRightCase& c = GetParam();
    std::vector<CGoodsMainInfo> goods(2);
    goods[0].m_wGoodsId = 1;
    strcpy(goods[0].m_szName, "沪铜");
    memcpy(goods[0].m_szCode, "CU01", 4);
    goods[0].m_byExchange = 1;
    goods[1].m_wGoodsId = 4;
    strcpy(goods[1].m_szName, "浦发银行");
    memcpy(goods[1].m_szCode, "600000", 6);
    goods[1].m_byExchange = 12;
    CGoodsManager* pOldGoods = GpGoodsManager;
    CGoodsManager goodsManager;
    // Checked before the global is redirected, so a failure that leaves the test here does not
    // leave GpGoodsManager pointing at a dead local.
    ASSERT_TRUE(goodsManager.SetAllGoods(goods.data(), WORD(goods.size())));
    GpGoodsManager = &goodsManager;
    // Key 3: exchanges 12 then 1; key 4: goods of exchanges 1 and 12, no exchange list.
    CGoodsGroupItem* pFilter = AddGoodsGroup("上证", 3, {});
    pFilter->m_bFilter = 1;
    // The order matters: 12 is first and alone decides, so granting only 1 gives FALSE.
    pFilter->m_aExchanges.Add(12);
    pFilter->m_aExchanges.Add(1);
    // With no exchange list the goods decide: goods 1 needs exchange 1 and goods 4 needs exchange
    // 12.
    AddGoodsGroup("混合", 4, {1, 4});
    CPortvale* pOld = GpPortvale;
    CPortvale session;
    memset(session.m_ExchangeRight, 0, sizeof(session.m_ExchangeRight));
    for (int n : c.rights)
        session.m_ExchangeRight[n / 8] |= BYTE(1 << (n % 8));
    GpPortvale = &session;
    EXPECT_EQ(c.bExpected, Gf_IsGroupExchangeValid(c.byKey));
    // The goods manager and session are locals, so both globals must be back before the function
    // ends. The check above uses EXPECT_EQ, which carries on after a failure, so these lines still
    // run.
    GpPortvale = pOld;
    GpGoodsManager = pOldGoods;
}

// Two rows for each kind of group, one granted and one refused. Key 9 belongs to no group, so it
// is refused even with both exchanges granted.
const GroupRightCase GROUP_RIGHT_CASES[] = {
    {"FirstExchangeGranted", 3, {12}, TRUE}, {"OnlyASecondExchangeGranted", 3, {1}, FALSE},
    {"EveryGoodsVisible", 4, {1, 12}, TRUE}, {"OneGoodsHidden", 4, {1}, FALSE},
    {"UnknownKey", 9, {1, 12}, FALSE},
};

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FrameGroupRightTest, ::testing::ValuesIn(GROUP_RIGHT_CASES),
                         [](const ::testing::TestParamInfo<GroupRightCase>& info) { return info.param.pszName; });

// The request flag has to be off in a fresh frame to which no command has been sent.
TEST_F(FrameGroupsTest, NoMarketRequestBeforeAQuoteMenuCommand)
{
    EXPECT_FALSE(Gf_IsMarketGroupRequest());
}
} // namespace
