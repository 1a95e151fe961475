// The main frame's keys: the code-entry popup's OK, the quick codes and the
// keys the frame takes before the windows see them.
#include "MainFrameFixture.h"

#include "CodeInputAccess.h"
#include "ComboBox.h"
#include "GoodsManager.h"
#include "GoodsTestSupport.h"
#include "LangIds.h"
#include "Pane.h"
#include "PaneFactory.h"
#include "PaneOperations.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// A frame that records the commands and the goods-information requests it is
// sent, and keeps the recorded commands from running.
class CKeysFrame : public CCoordinator
{
public:
    // Low words of the WM_COMMAND messages caught, in order of arrival. Tests clear the list
    // between steps so that a comparison also shows an extra command.
    std::vector<UINT> m_commands;
    std::vector<WPARAM> m_goodsInfo;
    // Command ids to catch, filled in by NewFrame. An id that is not in this set runs for real in
    // CCoordinator and leaves no trace in m_commands.
    std::set<UINT> m_recorded;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // LOWORD is the command id; the high word tells a menu, an accelerator and a control
        // notification apart and would spoil the lookup.
        if (message == WM_COMMAND && m_recorded.count(LOWORD(wParam)) != 0)
        {
            m_commands.push_back(LOWORD(wParam));
            return 0;
        }
        // Caught whatever m_recorded holds, so a request for goods information is noted by its
        // wParam and goes no further.
        if (message == WM_FRAME_GOODSINFO)
        {
            m_goodsInfo.push_back(wParam);
            return 0;
        }
        return CCoordinator::WindowProc(message, wParam, lParam);
    }
};

// A pane of a chosen type that records what reaches it; as a chart pane it
// shows a goods and a graph type.
class CKeyPane : public CPane, public IQuotePaneOperations, public IChartPaneOperations
{
    DECLARE_DYNCREATE(CKeyPane)
public:
    CKeyPane() { m_nPaneType = PANE_TYPE_QUOTE; }
    std::vector<std::string> m_typed;
    // Runs parallel to m_params: entry i of one belongs to entry i of the other.
    std::vector<UINT> m_messages; // WM_KEYDOWN, WM_GRAPH_CHANGEGOODS, WM_COMMAND
    std::vector<WPARAM> m_params;
    int m_nGraphType = 110;
    WORD m_wGoods = 7;
    // Negative means that no goods is selected. It is independent of m_wGoods, so a pane can show
    // a goods and still have none selected.
    int m_nSelected = -1;
    void SetType(PaneType nType) { m_nPaneType = nType; }
    void SetLinked(BOOL bLinked) { m_bLinked = bLinked; }
    void OnKeyboardInput(LPCTSTR lpszCode) override { m_typed.push_back(lpszCode); }
    WORD GetGoodsId() override { return m_wGoods; }
    int GetGraphType() override { return m_nGraphType; }
    BOOL SetGraphType(int nType) override
    {
        m_nGraphType = nType;
        return TRUE;
    }
    BOOL IsChartType() override { return TRUE; }
    // Without a selection the result is FALSE and *pwGoodsId is left as the caller set it.
    BOOL GetSelectedGoodsId(WORD* pwGoodsId) override
    {
        if (m_nSelected < 0)
            return FALSE;
        *pwGoodsId = (WORD)m_nSelected;
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN || message == WM_GRAPH_CHANGEGOODS || message == WM_COMMAND)
        {
            m_messages.push_back(message);
            m_params.push_back(wParam);
            // The step happens while the key is being handled, so a GetGoodsId call made after the
            // key was sent already gets the new goods: 20 becomes 21.
            if (message == WM_KEYDOWN && wParam == 0x2B)
                m_wGoods++; // the next goods
            // The command and the goods change end here with 0, while a key goes on to CPane after
            // it is recorded. A goods change therefore does not alter m_wGoods.
            if (message != WM_KEYDOWN)
                return 0;
        }
        return CPane::WindowProc(message, wParam, lParam);
    }
};
IMPLEMENT_DYNCREATE(CKeyPane, CPane)

// A news pane that records its colour commands.
class CKeyNewsPane : public CPane, public INewsPaneOperations
{
    DECLARE_DYNCREATE(CKeyNewsPane)
public:
    CKeyNewsPane() { m_nPaneType = PANE_TYPE_NEWS; }
    std::vector<UINT> m_colors;
    void OnColorCommand(UINT nId) override { m_colors.push_back(nId); }
};
IMPLEMENT_DYNCREATE(CKeyNewsPane, CPane)

class FrameKeysTest : public MainFrameFixture
{
protected:
    // The same object that NewFrame hands to the fixture, kept under its own type so that tests
    // can read the recorded lists.
    CKeysFrame* m_pKeys = nullptr;
    CComboBox m_combo;
    std::unique_ptr<CGoodsManager> m_pGoods;
    // The global goods manager found at the start, put back by TearDown. m_pGoods owns the test's
    // one, and GpGoodsManager merely points at it meanwhile.
    CGoodsManager* m_pOldGoods = nullptr;

    CCoordinator* NewFrame() override
    {
        m_pKeys = new CKeysFrame;
        // These are the commands the quick code table below expects. A test that expects a further
        // command has to add its id here, or the command will run instead of being recorded.
        m_pKeys->m_recorded = {10000, 10004, 10005, 10008, 10096, 40143, 57601, 32772};
        return m_pKeys;
    }
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        m_pGoods.reset(new CGoodsManager);
        using goodstest::MakeGoods;
        // Goods 3 and 4 share the code SAME on purpose, so that a typed text can match a code
        // without naming one goods.
        const CGoodsMainInfo goods[] = {MakeGoods(1, "浦发银行", "600000"), MakeGoods(2, "铜一月", "CU01"),
                                        MakeGoods(3, "甲", "SAME"), MakeGoods(4, "乙", "SAME")};
        ASSERT_TRUE(m_pGoods->SetAllGoods(goods, WORD(sizeof(goods) / sizeof(goods[0]))));
        m_pOldGoods = GpGoodsManager;
        // Set before CreateFrame so that the frame finds the test's goods from its first moment.
        GpGoodsManager = m_pGoods.get();
        ASSERT_TRUE(CreateFrame());
        // The combo is a child of the frame, so the frame has to exist first. CBS_DROPDOWN gives
        // it an edit field, which lets Type set a text that is not in the list.
        ASSERT_TRUE(m_combo.Create(WS_CHILD | CBS_DROPDOWN, CRect(0, 0, 120, 200), m_pFrame, 4001));
        Gf_SetCodeInputCombo(&m_combo);
    }
    void TearDown() override
    {
        // The registration goes before the window does, so the code entry is never left pointing
        // at a destroyed combo.
        Gf_SetCodeInputCombo(NULL);
        // TearDown also runs when an assertion in SetUp failed, and then the combo may never have
        // been created.
        if (m_combo.GetSafeHwnd() != NULL)
            m_combo.DestroyWindow();
        MainFrameFixture::TearDown();
        // Restored after the base TearDown, which can still look goods up, and before the reset
        // below, which would leave the global dangling.
        GpGoodsManager = m_pOldGoods;
        m_pGoods.reset();
    }
    // Puts a recording pane in place of the active one.
    CKeyPane* Replace(PaneType nType, CPane* pOld = nullptr)
    {
        CKeyPane* pPane = new CKeyPane;
        pPane->SetType(nType);
        if (pOld == nullptr)
            pOld = m_pFrame->GetActivePane();
        // The new pane takes over the window style of the old one. It belongs to the page from
        // here on; no test deletes it.
        EXPECT_TRUE(m_pFrame->GetPage()->ReplacePane(pOld, pPane, pOld->GetStyle()));
        return pPane;
    }
    // Splits the active pane, pFirst, and puts a recording chart pane in the
    // new one; nullptr when the split failed.
    CKeyPane* SplitToChart(CKeyPane* pFirst)
    {
        CPage* pPage = m_pFrame->GetPage();
        if (!pPage->SplitActivePane(0))
        {
            ADD_FAILURE() << "the active pane did not split";
            return nullptr;
        }
        CKeyPane* pSecond = nullptr;
        for (int i = 0; i < pPage->GetSplitterCount(); i++)
            for (int j = 0; j < pPage->GetPaneCount(i); j++)
                if (pPage->GetPaneAt(i, j) != pFirst)
                    pSecond = Replace(PANE_TYPE_CHART, pPage->GetPaneAt(i, j));
        return pSecond;
    }
    void Type(const char* pszText)
    {
        // Works as the popup's OK does: text first, then IDOK. SendMessage returns after the frame
        // has handled it, so results can be checked at once.
        m_combo.SetWindowText(pszText);
        m_pFrame->SendMessage(WM_COMMAND, IDOK);
    }
    std::vector<std::string> History()
    {
        std::vector<std::string> items;
        // Index 0 is the top of the list, the text typed last.
        for (int i = 0; i < m_combo.GetCount(); i++)
        {
            CString str;
            m_combo.GetLBText(i, str);
            items.push_back((LPCTSTR)str);
        }
        return items;
    }
    BOOL Key(WPARAM wKey)
    {
        MSG msg = {};
        msg.hwnd = m_pFrame->m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = wKey;
        // Asks the frame directly, without a message loop. TRUE means the frame took the key;
        // after FALSE nothing is dispatched, so no window sees the key.
        return m_pFrame->PreTranslateMessage(&msg);
    }
};

TEST_F(FrameKeysTest, TextAfterTheArrowIsTheCode)
{
    CKeyPane* pPane = Replace(PANE_TYPE_QUOTE);
    Type("abc>600000");
    EXPECT_EQ((std::vector<std::string>{"600000"}), pPane->m_typed);
    EXPECT_EQ((std::vector<std::string>{"600000"}), History());
    // An arrow at the start is part of the text; blanks around the rest go.
    Type(">CU01");
    EXPECT_EQ(">CU01", pPane->m_typed.back());
    Type("x>  CU01 ");
    EXPECT_EQ("CU01", pPane->m_typed.back());
}

TEST_F(FrameKeysTest, HistoryMovesATextToTheTopAndKeepsThirtyNine)
{
    Replace(PANE_TYPE_QUOTE);
    // Types T100 to T138, which fills the history exactly to its limit of 39.
    for (int i = 0; i < 39; i++)
        Type(("T" + std::to_string(100 + i)).c_str());
    ASSERT_EQ(39u, History().size());
    EXPECT_EQ("T138", History().front());
    // Typed again: moved up, not repeated.
    Type("T120");
    EXPECT_EQ(39u, History().size());
    EXPECT_EQ("T120", History().front());
    EXPECT_EQ(0, m_combo.GetCurSel());
    // The top again: nothing moves.
    Type("T120");
    EXPECT_EQ(39u, History().size());
    // A new text pushes the oldest out.
    Type("NEW");
    std::vector<std::string> history = History();
    ASSERT_EQ(39u, history.size());
    EXPECT_EQ("NEW", history.front());
    // The order is now NEW, T120, T138 down to T121, then T119 down to T101. T100 was the oldest
    // and made room.
    EXPECT_EQ("T101", history.back()) << "T100 went";
}

TEST_F(FrameKeysTest, PageNamesAfterAHashOpenTheirPageOrNothing)
{
    const std::string strPage = m_user->Path() + "\\Data\\SysPage\\abc.pag";
    ASSERT_EQ(100, m_pFrame->SavePageFile(strPage.c_str()));
    // Enters the page in the document's list; the name after the hash is then enough to find the
    // full path.
    ASSERT_TRUE(m_pDoc->AddPageEntry(strPage.c_str()));
    CKeyPane* pPane = Replace(PANE_TYPE_QUOTE);
    Type("#unknown");
    // A text with a hash never falls through to the pane as a code, even if no page has that name.
    EXPECT_TRUE(pPane->m_typed.empty()) << "consumed";
    EXPECT_STREQ("", m_pDoc->m_strPagePath);
    Type("#abc.pag");
    EXPECT_STREQ(strPage.c_str(), m_pDoc->m_strPagePath);
}

TEST_F(FrameKeysTest, GoodsTextGoesToLinkedPanesOrTheActiveOne)
{
    CKeyPane* pFirst = Replace(PANE_TYPE_QUOTE);
    CKeyPane* pSecond = SplitToChart(pFirst);
    ASSERT_NE(nullptr, pSecond);
    // Splitting may move the activation, so it is set explicitly before the checks that depend on
    // it.
    m_pFrame->SetActiveView(pFirst);
    ASSERT_EQ(pFirst, m_pFrame->GetActivePane());
    // Not linked: the active pane only.
    Type("浦发银行");
    EXPECT_EQ(1u, pFirst->m_typed.size());
    EXPECT_TRUE(pSecond->m_typed.empty());
    // Linked: the panes with their link flag.
    m_pDoc->SetLinkWnd(TRUE);
    pFirst->SetLinked(FALSE);
    pSecond->SetLinked(TRUE);
    Type("CU01");
    // Still one text: with linking on, being active does not help a pane whose own flag is off.
    EXPECT_EQ(1u, pFirst->m_typed.size());
    EXPECT_EQ((std::vector<std::string>{"CU01"}), pSecond->m_typed);
    // A code shared by two goods names no goods: the active pane alone takes it.
    Type("SAME");
    // Goods 3 and 4 both match, so the link is passed over and the active pane gets the text
    // although its flag is off.
    EXPECT_EQ("SAME", pFirst->m_typed.back());
    EXPECT_EQ(1u, pSecond->m_typed.size());
}

TEST_F(FrameKeysTest, GoodsTypedOnAnEmptyPaneOpensTheKLineChart)
{
    // The frame's own first pane is still in place here. Command 10000 is caught, so no chart
    // really opens and the second text meets the same empty pane.
    Type("CU01");
    EXPECT_EQ((std::vector<UINT>{10000}), m_pKeys->m_commands);
    m_pKeys->m_commands.clear();
    Type("NOSUCH");
    EXPECT_TRUE(m_pKeys->m_commands.empty());
}

struct QuickCodeCase
{
    const char* pszCode;
    BOOL bHandled;
    UINT nCommand; // 0: none
};

TEST_F(FrameKeysTest, QuickCodesRunTheirCommands)
{
    // No chart pane is active here, which is why 05 asks for a new chart with 10000. On a chart
    // pane the same code switches the graph type instead.
    const QuickCodeCase cases[] = {{"01", FALSE, 0},    {"02", FALSE, 0},     {"08", TRUE, 57601}, {".0", TRUE, 40143},
                                   {".1", TRUE, 10004}, {".2", TRUE, 10005},  {".5", TRUE, 10008}, {".6", TRUE, 10000},
                                   {".9", TRUE, 10096}, {".15", TRUE, 32772}, {"99", FALSE, 0},    {"", FALSE, 0},
                                   {"05", TRUE, 10000}};
    for (const QuickCodeCase& c : cases)
    {
        m_pKeys->m_commands.clear();
        EXPECT_EQ(c.bHandled, m_pFrame->RunQuickCode(c.pszCode)) << c.pszCode;
        // Compares the whole list, so a second recorded command fails the case as well as a
        // missing one.
        EXPECT_EQ(c.nCommand != 0 ? std::vector<UINT>{c.nCommand} : std::vector<UINT>{}, m_pKeys->m_commands)
            << c.pszCode;
    }
}

TEST_F(FrameKeysTest, QuickCodeOfTheCodeEntryClearsTheText)
{
    CKeyPane* pPane = Replace(PANE_TYPE_QUOTE);
    // The quick code is recognised before the text is treated as a goods code: the command runs,
    // the entry is emptied and the pane gets nothing.
    Type(".1");
    EXPECT_EQ((std::vector<UINT>{10004}), m_pKeys->m_commands);
    CString strText;
    m_combo.GetWindowText(strText);
    EXPECT_STREQ("", strText);
    EXPECT_TRUE(pPane->m_typed.empty());
}

TEST_F(FrameKeysTest, ChartQuickCodesWorkOnTheActiveChartPane)
{
    CKeyPane* pChart = Replace(PANE_TYPE_CHART);
    pChart->m_nGraphType = 106;
    // The code toggles: 106 gives 110 and 110 gives 106. Another type, such as 134 below, goes to
    // 110 first.
    EXPECT_TRUE(m_pFrame->RunQuickCode("05"));
    EXPECT_EQ(110, pChart->m_nGraphType);
    EXPECT_TRUE(m_pFrame->RunQuickCode("05"));
    EXPECT_EQ(106, pChart->m_nGraphType);
    pChart->m_nGraphType = 134;
    m_pFrame->RunQuickCode("05");
    EXPECT_EQ(110, pChart->m_nGraphType);
    EXPECT_TRUE(m_pKeys->m_commands.empty()) << "no new chart";
    EXPECT_TRUE(m_pFrame->RunQuickCode("07"));
    EXPECT_TRUE(m_pFrame->RunQuickCode("06"));
    // Without this the posted command would still be waiting in the queue and 10013 would be
    // missing from the list.
    WindowTest::DrainMessages(); // 10013 is posted
    EXPECT_EQ((std::vector<WPARAM>{10009, 10013}), pChart->m_params);
}

TEST_F(FrameKeysTest, CompanyCodeNeedsAGoods)
{
    m_bBoxesExpected = true;
    CKeyPane* pQuote = Replace(PANE_TYPE_QUOTE);
    // The quote pane has no selection, so a message box appears and no request is sent, though the
    // code counts as handled. Its m_wGoods of 7 is not used as a substitute.
    EXPECT_TRUE(m_pFrame->RunQuickCode("10"));
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("没有指定股票！", m_recorder.m_boxes[0].m_strText);
    EXPECT_TRUE(m_pKeys->m_goodsInfo.empty());
    pQuote->m_nSelected = 2;
    // The menu command takes the same way as the quick code; its id is not in m_recorded, so the
    // frame's real handler runs and sends goods 2.
    m_pFrame->SendMessage(WM_COMMAND, ID_MENU_CODE_INFO);
    EXPECT_EQ((std::vector<WPARAM>{2}), m_pKeys->m_goodsInfo);
    CKeyPane* pChart = Replace(PANE_TYPE_CHART);
    // A chart pane answers with the goods it shows. Its m_nSelected is still -1, yet no second box
    // appears.
    pChart->m_wGoods = 4;
    m_pFrame->RunQuickCode("10");
    EXPECT_EQ(4u, m_pKeys->m_goodsInfo.back());
    EXPECT_EQ(1u, m_recorder.m_boxes.size());
}

TEST_F(FrameKeysTest, F1TakesTheNormalPathAndF4GoesToThePane)
{
    CKeyPane* pPane = Replace(PANE_TYPE_QUOTE);
    // F1 stands for the quick code 01 and F8 for 08, so each key is taken or left as RunQuickCode
    // answers.
    EXPECT_FALSE(Key(VK_F1)) << "\"01\" is not handled";
    EXPECT_TRUE(Key(VK_F4));
    EXPECT_EQ((std::vector<UINT>{WM_KEYDOWN}), pPane->m_messages);
    EXPECT_EQ((std::vector<WPARAM>{VK_F4}), pPane->m_params);
    EXPECT_TRUE(Key(VK_F8));
    EXPECT_EQ((std::vector<UINT>{57601}), m_pKeys->m_commands);
}

TEST_F(FrameKeysTest, EscapeInFullScreenLeavesItUnlessTheMenuIsGrey)
{
    m_pFrame->ToggleFullScreen();
    // The setting is read at the key press: changing it between two presses changes what Escape
    // does, with no restart of the frame.
    SetUserKey("Enabled", "FullScreenMenuGray", "0");
    EXPECT_TRUE(Key(VK_ESCAPE));
    EXPECT_TRUE(CCoordinator::IsFullScreen()) << "stays and is consumed";
    SetUserKey("Enabled", "FullScreenMenuGray", "1");
    EXPECT_TRUE(Key(VK_ESCAPE));
    EXPECT_FALSE(CCoordinator::IsFullScreen());
}

TEST_F(FrameKeysTest, FullScreenCommandAndNewsColoursAreTakenFirst)
{
    MSG msg = {};
    msg.hwnd = m_pFrame->m_hWnd;
    msg.message = WM_COMMAND;
    msg.wParam = ID_FRAME_FULL_SCREEN;
    EXPECT_TRUE(m_pFrame->PreTranslateMessage(&msg));
    EXPECT_TRUE(CCoordinator::IsFullScreen());
    // The same message again switches back, so the command is a toggle.
    EXPECT_TRUE(m_pFrame->PreTranslateMessage(&msg));
    EXPECT_FALSE(CCoordinator::IsFullScreen());
    CKeyNewsPane* pNews = new CKeyNewsPane;
    CPane* pOld = m_pFrame->GetActivePane();
    ASSERT_TRUE(m_pFrame->GetPage()->ReplacePane(pOld, pNews, pOld->GetStyle()));
    msg.wParam = 21131;
    EXPECT_TRUE(m_pFrame->PreTranslateMessage(&msg));
    EXPECT_EQ((std::vector<UINT>{21131}), pNews->m_colors);
    // pNews is the pane being replaced here and must not be used afterwards.
    Replace(PANE_TYPE_QUOTE, pNews);
    msg.wParam = 21130;
    EXPECT_TRUE(m_pFrame->PreTranslateMessage(&msg)) << "taken without a news pane too";
}

TEST_F(FrameKeysTest, LinkedChartPanesStepTheirGoodsTogether)
{
    CKeyPane* pFirst = Replace(PANE_TYPE_CHART);
    CKeyPane* pSecond = SplitToChart(pFirst);
    ASSERT_NE(nullptr, pSecond);
    // The first in split-window order steps, the other follows it.
    CPage* pPage = m_pFrame->GetPage();
    // The split may place the new pane ahead of the old one. Both are recording chart panes, so
    // swapping the pointers is enough to make pFirst the leading one.
    if (pPage->GetPaneAt(0, 0) != pFirst)
        std::swap(pFirst, pSecond);
    ASSERT_EQ(pFirst, pPage->GetPaneAt(0, 0));
    // Differs from the 7 that the second pane holds, so the 21 expected below can come from the
    // first pane alone.
    pFirst->m_wGoods = 20;
    // Not linked: the key takes the normal path.
    EXPECT_FALSE(Key(0x2B));
    EXPECT_TRUE(pFirst->m_messages.empty());
    m_pDoc->SetLinkWnd(TRUE);
    EXPECT_TRUE(Key(0x2B));
    EXPECT_EQ((std::vector<UINT>{WM_KEYDOWN}), pFirst->m_messages);
    EXPECT_EQ((std::vector<UINT>{WM_GRAPH_CHANGEGOODS}), pSecond->m_messages);
    EXPECT_EQ((std::vector<WPARAM>{21}), pSecond->m_params) << "the goods the first pane shows afterwards";
}
} // namespace

namespace
{
TEST_F(FrameKeysTest, EscapeGoesBackAndForthBetweenTwoPages)
{
    // No snapshot yet: nothing happens, nothing is asked.
    EXPECT_TRUE(Key(VK_ESCAPE));
    EXPECT_EQ(1, PagePaneCount());
    // A two-pane page kept as snapshot 0, then a one-pane page shown.
    ASSERT_TRUE(m_pFrame->GetPage()->SplitActivePane(0));
    // Keeps the two-pane page before ResetLayout reduces the shown page to one pane; the pane
    // count then tells the two pages apart.
    m_pDoc->SaveSnapshotPage("");
    m_pFrame->GetPage()->ResetLayout(1, 7, 7, 1, 1, TRUE);
    ASSERT_EQ(1, PagePaneCount());
    EXPECT_TRUE(Key(VK_ESCAPE));
    EXPECT_EQ(2, PagePaneCount()) << "the page before";
    // The missing file shows that Escape exchanged the shown page with the kept one instead of
    // adding one more snapshot.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(m_user->WidePathOf(L"TPG0002.TPG").c_str()))
        << "the kept page became snapshot 0";
    EXPECT_TRUE(Key(VK_ESCAPE));
    EXPECT_EQ(1, PagePaneCount()) << "and back again";
}
} // namespace

TEST_F(FrameKeysTest, EscapeAsksAboutUnsavedPageChangesAsClosingDoes)
{
    ASSERT_TRUE(m_pFrame->GetPage()->SplitActivePane(0));
    m_pDoc->SaveSnapshotPage("");
    m_pFrame->GetPage()->ResetLayout(1, 7, 7, 1, 1, TRUE);
    ASSERT_EQ(1, PagePaneCount());
    // The page changed since it was shown (as a pane notes a change).
    m_pFrame->NotePageChanged();
    m_bBoxesExpected = true;
    m_recorder.m_boxAnswers = {IDCANCEL};
    EXPECT_TRUE(Key(VK_ESCAPE));
    ASSERT_EQ(1u, m_recorder.m_boxes.size()) << "the question closing the page asks";
    // The mask drops the icon and default button bits, so the check is on the set of buttons
    // alone.
    EXPECT_EQ(UINT(MB_YESNOCANCEL), m_recorder.m_boxes[0].m_nType & MB_TYPEMASK);
    EXPECT_EQ(1, PagePaneCount()) << "a cancel stays on the changed page";
    // Cancel must not clear the mark, or the next Escape would drop the changes without asking.
    EXPECT_TRUE(m_pDoc->IsModified());
    // Given up: back to the page before, nothing asked again.
    m_recorder.m_boxAnswers = {IDNO};
    EXPECT_TRUE(Key(VK_ESCAPE));
    // The count runs over the whole test: one box from the cancelled attempt and one from this
    // press.
    EXPECT_EQ(2u, m_recorder.m_boxes.size());
    EXPECT_EQ(2, PagePaneCount());
    EXPECT_TRUE(Key(VK_ESCAPE));
    EXPECT_EQ(2u, m_recorder.m_boxes.size()) << "an unchanged page is left without a question";
    EXPECT_EQ(1, PagePaneCount());
}
