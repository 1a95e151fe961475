// The main frame's selection by the stored formula "BIAS" (commands 34109 and
// 34110) through the tools' hooks: the group chosen in the group dialog, one
// select sent to the information simulator and its result handed on.
#include "Coordinator.h"
#include "GlobalHooks.h"
#include "GoodsGroupItem.h"
#include "GroupChoiceDlgs.h"
#include "GroupIds.h"
#include "GroupManager.h"
#include "MainFrameFixture.h"
#include "NeighbourServices.h"
#include "OutsideTestSupport.h"
#include "SimRequests.h"
#include "StockSelectRequester.h"
#include "ToolsIds.h"
#include "ToolsServices.h"
#include "SelectIds.h"
#include "SelectResultDlg.h"
#include "StockSelectDlg.h"
#include "FramePaneCommands.h"
#include "MessagePump.h"
#include "TitleGroupItem.h"

#include "SelectionSimSuite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// Sends the main frame its two BIAS commands and follows each one to its end: a hook supplies the
// formula, another answers the dialogs, the simulator receives the select and a result hook
// records what is handed on. The fixture swaps global managers and hook tables for each test and
// restores or clears them in TearDown, while one simulator serves the whole suite. The tests
// therefore compare its request count before and after a command, not with a fixed number. The
// last test puts in the program's own result handler and watches the dialogs it opens.
struct Handed
{
    int nKind;
    CWnd* pWnd;
};
std::vector<Handed> g_handed;

// FindBias hands out the address of this object, so it has to outlive the lookup; SetUp fills it
// anew for each test.
CBaseIndexSet g_bias;
// Name and kind must both match, so a lookup of "BIAS" under another kind gets null.
void* FindBias(LPCTSTR lpszName, int nKind)
{
    return strcmp(lpszName, "BIAS") == 0 && nKind == 1 ? &g_bias : nullptr;
}
void* FindNothing(LPCTSTR, int)
{
    return nullptr;
}

// Stands in for the user. It runs the dialog's own OnOK, so the chosen group is taken over by the
// dialog's code and not by the test. The casts hold only for the group dialog, which is why
// AnswerFrameDialogs checks the type before calling this.
BOOL ChooseFirst(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*)
{
    CListBox* pList = static_cast<CListBox*>(CWnd::FromHandle(pDialog->GetDlgItem(IDC_GRP_GROUPS)->m_hWnd));
    pList->SetCurSel(0);
    static_cast<CGroupSelectDlg*>(pDialog)->OnOK();
    *pnResult = IDOK;
    return TRUE;
}

BOOL Cancel(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*)
{
    static_cast<CDialog*>(pDialog)->EndDialog(IDCANCEL);
    *pnResult = IDCANCEL;
    return TRUE;
}

class SelectionFrameTest : public FrameEnvironmentTest
{
protected:
    static selecttest::SimSuite s_suite;
    // What the two globals held before SetUp; TearDown puts them back.
    CGroupManager* m_pOldGoodsGroups = nullptr;
    CGroupManager* m_pOldTitleGroups = nullptr;
    // The simulator's ids for 600042, whose last close falls, and 600045, whose closes stay level.
    WORD m_wLow = 0, m_wFlat = 0;

    static void SetUpTestSuite() { s_suite.Start("framesel", "--rate 0"); }
    static void TearDownTestSuite() { s_suite.Stop(); }

    void SetUp() override
    {
        m_bBoxesExpected = true;
        ASSERT_NO_FATAL_FAILURE(StartEnvironment(L"SelectionFrame", {L"Data\\System", L"Data\\News\\content"}));
        GpKelvora = s_suite.pRequests;
        Gf_InstallToolsServices();
        // TearDown empties the hook table this call goes through, so the table has to be filled
        // again before it in every test.
        g_GlobalObjectHooks.pfnCreateStockSelectRequester();
        ASSERT_NE(g_pStockSelectRequester, nullptr);
        g_pStockSelectRequester->m_nTimeout = 10;
        g_handed.clear();
        // Only records the call; the last test replaces this with the program's own handler.
        g_pfnStockSelectResult = [](int nKind, CWnd* pWnd) { g_handed.push_back({nKind, pWnd}); };

        // Whatever is not set below has to be zero, so that the unused parameter names read as
        // empty strings.
        memset(&g_bias, 0, sizeof(g_bias));
        g_bias.m_byKind = FORMULA_KIND_SELECTION;
        strcpy(g_bias.m_szName, "BIAS");
        strcpy(g_bias.m_szFormula, "(C-MA(C,N))/MA(C,N)*100<-M");
        strcpy(g_bias.m_szParamNames[0], "N");
        strcpy(g_bias.m_szParamNames[1], "M");
        // With N = 6 and M = 3 the falling goods, five closes of 10 and one of 9, has an average
        // of 59 / 6 = 9.83 and a deviation of about -8.5, which is below -3. The level goods has a
        // deviation of 0 and is not selected.
        g_bias.m_nValue[0] = 6;
        g_bias.m_nValue[1] = 3;

        // substr drops the three characters before the number. atoi turns a text that is no number
        // into 0, which the assertion below rejects.
        m_wLow = WORD(atoi(s_suite.pSim->Control("find 600042").substr(3).c_str()));
        m_wFlat = WORD(atoi(s_suite.pSim->Control("find 600045").substr(3).c_str()));
        ASSERT_TRUE(m_wLow && m_wFlat);
        ASSERT_EQ(s_suite.pSim->Control("select-days " + std::to_string(m_wLow) + " 1772294400 10,10,10,10,10,10,10,9"),
                  "OK 8");
        ASSERT_EQ(s_suite.pSim->Control("select-days " + std::to_string(m_wFlat) + " 1772294400 10,10,10,10,10,10,10,10"),
                  "OK 8");

        // The system title group the program has after its login: the frame's
        // quote pane shows the result with its columns.
        m_pOldTitleGroups = GpTitleGroups;
        GpTitleGroups = new CGroupManager(1);
        // The test folder has no title file: the manager's notice of it belongs
        // to this set-up, not to what the tests watch.
        m_recorder.m_boxes.clear();
        CTitleGroupItem* pTitles = new CTitleGroupItem;
        pTitles->m_strName = "system";
        pTitles->m_byKey = 1;
        for (WORD wTitle : {1, 2, 6})
            pTitles->m_aIds.Add(wTitle);
        GpTitleGroups->AddGroup(pTitles);
        m_pOldGoodsGroups = GpUserGoodsGroups;
        GpUserGoodsGroups = new CGroupManager(GROUP_KIND_USER_GOODS);
        CWordArray aIds;
        // The order counts: the first test expects the ids in the request in this same order.
        aIds.Add(m_wLow);
        aIds.Add(m_wFlat);
        // ChooseFirst relies on this being the first group the dialog lists.
        GpUserGoodsGroups->GetGroupList()->AddTail(new CGoodsGroupItem("自选", aIds));
        // The frame is made last, when the requester and both group managers are in place, and it
        // is the first thing TearDown destroys.
        ASSERT_TRUE(CreateFrameAs(new CCoordinator, false));
        m_pApp->m_pMainWnd = m_pFrame;
    }

    void TearDown() override
    {
        DestroyFrame();
        delete GpUserGoodsGroups;
        GpUserGoodsGroups = m_pOldGoodsGroups;
        delete GpTitleGroups;
        GpTitleGroups = m_pOldTitleGroups;
        // Goes through the hook table, so it has to come before the table is cleared below.
        g_GlobalObjectHooks.pfnDeleteStockSelectRequester();
        g_pfnStockSelectResult = NULL;
        g_GlobalObjectHooks = GLOBAL_OBJECT_HOOKS{};
        g_NeighbourServices = NEIGHBOUR_SERVICES{};
        StopEnvironment();
    }

    // The simulator's count of selects so far; 106 and 1 are also the first two bytes of the
    // request expected below.
    long Sent() { return atol(s_suite.pSim->Control("count 106 1").substr(3).c_str()); }
};
selecttest::SimSuite SelectionFrameTest::s_suite;

TEST_F(SelectionFrameTest, BiasCommandSendsOneSelectOfTheChosenGroupAndHandsTheResultOn)
{
    g_NeighbourServices.pfnFindFormula = FindBias;
    m_recorder.m_pfnDialog = ChooseFirst;
    for (UINT nCommand : {ID_FRAME_BIAS_SELECT1, ID_FRAME_BIAS_SELECT2})
    {
        g_handed.clear();
        const long nBefore = Sent();
        // SendMessage returns after the group dialog has been answered and the select has
        // finished, so the checks below need no waiting.
        m_pFrame->SendMessage(WM_COMMAND, nCommand, 0);
        EXPECT_EQ(Sent(), nBefore + 1) << nCommand;
        ASSERT_EQ(g_handed.size(), 1u);
        EXPECT_EQ(g_handed[0].nKind, STOCK_SELECT_RESULT_SELECT);
        EXPECT_EQ(g_handed[0].pWnd, m_pFrame);
        CWordArray* pResult = g_pStockSelectRequester->GetSelectResult();
        ASSERT_NE(pResult, nullptr);
        ASSERT_EQ(pResult->GetSize(), 1);
        EXPECT_EQ(pResult->GetAt(0), m_wLow);
    }
    // Nothing but the goods and the formula: no query, rows or indicator, flags 0, no dates.
    std::vector<BYTE> expected = {106, 1, 2, 0, BYTE(m_wLow), BYTE(m_wLow >> 8), BYTE(m_wFlat), BYTE(m_wFlat >> 8), 0,
                                  0,   0, 1, 0};
    // The zero bytes are added one at a time because a literal holding them would end at the first
    // one when made into a string.
    const std::string strEntry = std::string(g_bias.m_szFormula) + '\0' + "N" + '\0' + "M" + '\0' + '\0';
    expected.insert(expected.end(), strEntry.begin(), strEntry.end());
    // Six 16-bit values, low byte first. The last two are those of N and M, so 6 goes out as the
    // bytes 6 and 0.
    for (int n : {0, 0, 0, 0, 6, 3})
    {
        expected.push_back(BYTE(n));
        expected.push_back(0);
    }
    expected.insert(expected.end(), {0, 0, 0});
    // This is the request of the second command; the loop has shown that each command sends just
    // one.
    EXPECT_EQ(s_suite.pSim->Control("last 106 1").substr(3), outsidetest::Hex(expected.data(), expected.size()));
}

TEST_F(SelectionFrameTest, WithoutTheBiasFormulaNothingIsSentAndTheSelectFails)
{
    g_NeighbourServices.pfnFindFormula = FindNothing;
    m_recorder.m_pfnDialog = ChooseFirst;
    const long nBefore = Sent();
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_BIAS_SELECT1, 0);
    EXPECT_EQ(Sent(), nBefore);
    EXPECT_EQ(g_pStockSelectRequester->GetSelectResult(), nullptr);
    // A failed select is handed on too, so the window learns of it although there is no result.
    ASSERT_EQ(g_handed.size(), 1u);
    EXPECT_EQ(g_handed[0].pWnd, m_pFrame);
}

TEST_F(SelectionFrameTest, CancelledGroupChoiceSendsNothing)
{
    g_NeighbourServices.pfnFindFormula = FindBias;
    m_recorder.m_pfnDialog = Cancel;
    const long nBefore = Sent();
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_BIAS_SELECT2, 0);
    EXPECT_EQ(Sent(), nBefore);
    // Unlike a missing formula, a cancelled choice ends the command with no result handed on.
    EXPECT_TRUE(g_handed.empty());
    // The one dialog shows that the command did get as far as asking for the group.
    EXPECT_EQ(m_recorder.m_dialogs.size(), 1u);
}

// The frame's own selection with the installed result hook and no selection
// dialog ever made: group 250 made and shown, the result dialog over the
// frame; saving its goods as a group with the goods-group dialog cancelled
// adds nothing.
struct FrameResultSeen
{
    int nResultDialogs = 0;
    HWND hOwner = NULL;
    std::vector<std::string> rows;
    int nGoodsGroupDialogs = 0;
    bool bOpenAfterSave = false;
};
FrameResultSeen g_frameSeen;

// This is entered again from within itself: the click on the save button, sent while the result
// dialog is being answered, opens the goods-group dialog, which arrives here and takes the else
// branch.
BOOL AnswerFrameDialogs(CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext)
{
    if (dynamic_cast<CGroupSelectDlg*>(pDialog) != nullptr)
        return ChooseFirst(pDialog, lpszTemplate, pnResult, pContext);
    *pnResult = IDCANCEL;
    if (CSelectResultDlg* pResult = dynamic_cast<CSelectResultDlg*>(pDialog))
    {
        g_frameSeen.nResultDialogs++;
        g_frameSeen.hOwner = ::GetWindow(pResult->GetSafeHwnd(), GW_OWNER);
        for (int i = 0; i < pResult->m_List.GetItemCount(); i++)
            g_frameSeen.rows.push_back(std::string(pResult->m_List.GetItemText(i, 0)));
        ::SendMessageW(::GetDlgItem(pResult->GetSafeHwnd(), IDC_SELECT_SAVE_GROUP), BM_CLICK, 0, 0);
        // Lets a posted close take effect, so that the IsWindow check below is not answered too
        // early.
        testsupport::PumpDialog(pResult->GetSafeHwnd());
        g_frameSeen.bOpenAfterSave = ::IsWindow(pResult->GetSafeHwnd()) != FALSE;
    }
    else
        g_frameSeen.nGoodsGroupDialogs++; // the goods-group dialog of the save: cancelled
    return TRUE;
}

TEST_F(SelectionFrameTest, BiasCommandWithoutTheSelectionDialogShowsItsResultOverTheFrame)
{
    ASSERT_EQ(g_pStockSelectDlg, nullptr);
    g_pfnStockSelectResult = Gf_HandStockSelectResult;
    g_NeighbourServices.pfnFindFormula = FindBias;
    m_recorder.m_pfnDialog = AnswerFrameDialogs;
    // These globals outlive a test, so they are reset before the command that fills them.
    g_frameSeen = FrameResultSeen();
    g_bSelectResultShown = FALSE;
    const int nGroups = (int)GpUserGoodsGroups->GetGroupList()->GetCount();
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_BIAS_SELECT1, 0);
    CWordArray arIds;
    ASSERT_TRUE(GpUserGoodsGroups->GetGroupGoods(GROUP_KEY_SELECT_RESULT, arIds));
    ASSERT_EQ(arIds.GetSize(), 1);
    EXPECT_EQ(arIds[0], m_wLow);
    EXPECT_EQ(GpUserGoodsGroups->GetGroupName(GROUP_KEY_SELECT_RESULT), CString("选股结果"));
    EXPECT_EQ(m_pFrame->GetQuotePaneParam().m_nSysGroupId, GROUP_KEY_SELECT_RESULT);
    EXPECT_TRUE(g_bSelectResultShown);
    EXPECT_EQ(g_frameSeen.nResultDialogs, 1);
    EXPECT_EQ(g_frameSeen.hOwner, m_pFrame->GetSafeHwnd());
    EXPECT_EQ(g_frameSeen.rows.size(), 1u);
    EXPECT_EQ(g_frameSeen.nGoodsGroupDialogs, 1);
    EXPECT_TRUE(g_frameSeen.bOpenAfterSave);
    // Group 250 came; the cancelled save added nothing.
    EXPECT_EQ((int)GpUserGoodsGroups->GetGroupList()->GetCount(), nGroups + 1);
    EXPECT_TRUE(m_recorder.m_boxes.empty()) << (m_recorder.m_boxes.empty() ? "" : (LPCTSTR)m_recorder.m_boxes[0].m_strText);

    // Without the formula nothing is sent: the failed select's message over the frame.
    g_NeighbourServices.pfnFindFormula = FindNothing;
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_BIAS_SELECT2, 0);
    ASSERT_EQ(m_recorder.m_boxes.size(), 1u);
    EXPECT_EQ(std::string(m_recorder.m_boxes[0].m_strText), "操作超时，请重新再试！");
    // Still the one from the first command: a failed select opens no result dialog.
    EXPECT_EQ(g_frameSeen.nResultDialogs, 1);
}
} // namespace
