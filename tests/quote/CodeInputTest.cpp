// The code entry: what the list offers for a typed text, Enter and the double
// click, the close square and dragging of the popup, and the condition grid's
// in-place editors.
#include "CodeInput.h"
#include "ConditionGrid.h"
#include "QuotePane.h"
#include "QuoteIds.h"
#include "QuotePaneTestSupport.h"
#include "QuoteTestSupport.h"

#include "GoodsManager.h"
#include "GoodsTestSupport.h"
#include "InPlaceList.h"
#include "ModelServices.h"
#include "Pane.h"
#include "StringArray.h"
#include "WinThread.h"

using namespace quotetest;

namespace
{
// Stands in for the pane frame: a test sets the active pane and the page names here to steer what
// the entry lists.
class CEntryFrame : public CQuietFrameService
{
public:
    CWnd* m_pActive = nullptr;
    std::vector<CString> m_pages;
    CWnd* GetActivePaneWindow() override { return m_pActive; }
    BOOL GetPageNames(CStringArray& arNames) override
    {
        for (const CString& s : m_pages)
            arNames.Add(s);
        return TRUE;
    }
};

// Has no formula lines and no index values; only the names matter to these tests.
class CFormulaStore : public CFormulaStoreService
{
public:
    const FormulaLineInfo* GetFormulaLines(LPCTSTR, WORD* pwCount, WORD*) override
    {
        *pwCount = 0;
        return NULL;
    }
    int GetIndexValue(LPCTSTR, const void*, void*, int, WORD, float, WORD*, BYTE, float*, int, int*) override
    {
        return 0;
    }
    void GetFormulas(BYTE byKind, CStringArray& arNames) override
    {
        // Other kinds get no names, so a list that shows "MACD" must have asked for kind 0.
        if (byKind == 0)
            for (const char* psz : {"MACD", "KDJ", "MA"})
                arNames.Add(psz);
    }
};

// A pane that only says its type.
class CTypedPane : public CPane
{
public:
    explicit CTypedPane(PaneType nType) { m_nPaneType = nType; }
};

// The main window: records the commands posted to it.
class CMainRecorder : public CFrameWnd
{
public:
    std::vector<WPARAM> m_commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A zero lParam means that the command comes from no control, which keeps control
        // notifications out of the record. The message still goes on to the frame.
        if (message == WM_COMMAND && lParam == 0)
            m_commands.push_back(wParam);
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};
} // namespace

class CodeInputTest : public QuoteFixture
{
protected:
    // The two services live in the fixture and are reached through global pointers, so TearDown
    // clears those pointers before the fixture goes.
    CEntryFrame m_frame;
    CFormulaStore m_formulas;
    CGoodsManager* m_pGoods = nullptr;
    CMainRecorder* m_pMain = nullptr;
    CCodeInputDlg* m_pDlg = nullptr;
    std::vector<CGoodsMainInfo> m_table;

    // The services and the goods must be in place before the popup is created and shown, since the
    // entry looks things up through the globals.
    void SetUp() override
    {
        QuoteFixture::SetUp();
        GpPaneFrameService = &m_frame;
        GpFormulaStoreService = &m_formulas;
        // Goods 100 to 124 with codes 600000 to 600024: 25 of them, more than the 20 code matches
        // a list may show, so that the cut becomes visible.
        for (int i = 0; i < 25; i++)
        {
            char szName[16], szCode[16];
            sprintf(szName, "商品%02d", i);
            sprintf(szCode, "6000%02d", i);
            m_table.push_back(goodstest::MakeGoods(WORD(100 + i), szName, szCode));
        }
        // Goods for the letter searches: a plain name, a name that starts with "#", and a name
        // that differs from its code.
        m_table.push_back(goodstest::MakeGoods(200, "MAX", "M1"));
        m_table.push_back(goodstest::MakeGoods(201, "#MAB", "M2"));
        m_table.push_back(goodstest::MakeGoods(202, "ABC", "CU0"));
        m_pGoods = new CGoodsManager;
        ASSERT_TRUE(m_pGoods->SetAllGoods(m_table.data(), WORD(m_table.size())));
        GpGoodsManager = m_pGoods;
        // User codes are a second way to the same goods: ".AB" leads to "ABC" and "60X" to "MAX",
        // which makes "MAX" a match for the digits "60".
        ASSERT_EQ(m_pGoods->SetUserCode("", ".AB", 202), 1);
        ASSERT_EQ(m_pGoods->SetUserCode("", "60X", 200), 1);

        m_pMain = new CMainRecorder;
        ASSERT_TRUE(m_pMain->Create(NULL, "主窗口", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400)));
        // The recorder is both the popup's parent and the application's main window, so the
        // confirming command ends up in m_commands.
        m_pApp->m_pMainWnd = m_pMain;
        CWnd* pPopup = Gf_GetCodeInputService()->CreatePopup(m_pMain);
        ASSERT_NE(pPopup, nullptr);
        m_pDlg = (CCodeInputDlg*)pPopup;
        GpCodeInputDlg = m_pDlg;
        m_pDlg->ShowWindow(SW_SHOW);
        Pump();
    }
    // Runs even when an assertion in SetUp failed, hence the null checks. Windows go first, then
    // the goods and services that they may still ask for.
    void TearDown() override
    {
        if (m_pDlg != nullptr)
        {
            m_pDlg->DestroyWindow();
            // Unlike the frame below, the popup's object is not freed by DestroyWindow and is
            // deleted here.
            delete m_pDlg;
        }
        GpCodeInputDlg = NULL;
        m_pApp->m_pMainWnd = NULL;
        if (m_pMain != nullptr)
            m_pMain->DestroyWindow(); // a frame deletes itself
        Pump();
        GpGoodsManager = NULL;
        delete m_pGoods;
        GpFormulaStoreService = NULL;
        GpPaneFrameService = NULL;
        // This list is global and one test fills it; names left behind would turn up in the lists
        // of later tests.
        g_arGraphNames.RemoveAll();
        QuoteFixture::TearDown();
    }
    CCodeInputCombo& Combo() { return m_pDlg->m_combo; }
    // The edit child inside the combo box: it holds the text and caret, so characters and keys are
    // sent to it and not to the combo.
    HWND Edit() { return ::GetDlgItem(Combo().m_hWnd, 1001); }
    // Types the text into the entry as the keyboard would.
    void Type(const char* pszText)
    {
        Combo().SetFocus();
        // Sent, not queued: the list is checked before other programs' windows
        // can take the focus (which closes a dropped list).
        for (const char* p = pszText; *p; p++)
            ::SendMessageA(Edit(), WM_CHAR, (BYTE)*p, 1);
    }
    std::vector<std::string> Entries()
    {
        std::vector<std::string> entries;
        for (int i = 0; i < Combo().GetCount(); i++)
        {
            CString s;
            Combo().GetLBText(i, s);
            entries.push_back((LPCTSTR)s);
        }
        return entries;
    }
    std::string Text()
    {
        CString s;
        Combo().GetWindowText(s);
        return (LPCTSTR)s;
    }
    // Hands the key to the pretranslate chain, as the MFC message loop does before dispatching.
    // The chain must consume it; the pump afterwards delivers the command that was posted to the
    // main window.
    void Enter()
    {
        MSG msg = {};
        msg.hwnd = Edit();
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_RETURN;
        msg.lParam = 1;
        EXPECT_TRUE(CWnd::WalkPreTranslateTree(NULL, &msg));
        Pump();
    }
};

TEST_F(CodeInputTest, DigitsListNameAndCodeWithTextAndCaretKept)
{
    Type("6");
    Type("0");
    std::vector<std::string> entries = Entries();
    // The user code "60X" first (name alone), then codes from "60" on, at most 20.
    ASSERT_EQ(entries.size(), 21u);
    // "MAX" appears only because of its user code "60X"; with the 20 codes 600000 to 600019 this
    // makes 21 entries.
    EXPECT_EQ(entries[0], "MAX");
    EXPECT_EQ(entries[1], "商品00<-->600000");
    EXPECT_EQ(entries[20], "商品19<-->600019");
    EXPECT_EQ(Combo().GetCurSel(), 0);
    EXPECT_TRUE(Combo().GetDroppedState());
    EXPECT_EQ(Text(), "60");
    DWORD dwSel = (DWORD)::SendMessageA(Edit(), EM_GETSEL, 0, 0);
    // EM_GETSEL packs the start in the low word and the end in the high word. Both being 2 means
    // that the caret stands behind "60" with nothing selected, so filling the list did not disturb
    // the typing.
    EXPECT_EQ(LOWORD(dwSel), 2);
    EXPECT_EQ(HIWORD(dwSel), 2);
}

TEST_F(CodeInputTest, ListsByTheTypedTextAndTheActivePane)
{
    m_frame.m_pages = {"自选", "期货"};
    CTypedPane news(PANE_TYPE_NEWS), chart(PANE_TYPE_CHART);
    g_arGraphNames.Add("MAVOL");
    g_arGraphNames.Add("KLINE");
    // Matching ignores case and goes by the start of the text. "ma" finds "MAX", and the goods
    // named "#MAB" under its code "M2" alone. With a chart pane active, formula names come first,
    // then graph names, then goods; "KDJ" and "KLINE" do not match. A news pane gets no entries,
    // even for "60", and a match by user code shows the name alone.
    struct Case
    {
        const char* pszName;
        CWnd* pActive;
        const char* pszText;
        std::vector<std::string> entries;
    } cases[] = {
        {"pages", nullptr, "#", {"#自选", "#期货"}},
        {"news pane", &news, "60", {}},
        {"letters", nullptr, "ma", {"MAX<-->M1", "M2"}},
        {"chart pane", &chart, "ma", {"MACD", "MA", "MAVOL", "MAX<-->M1", "M2"}},
        {"user codes only", nullptr, ".a", {"ABC"}},
        {"code of a letter goods", nullptr, "CU0", {"ABC<-->CU0"}},
    };
    for (const Case& c : cases)
    {
        m_frame.m_pActive = c.pActive;
        // Emptying the text does not empty the list, so the entries of the previous case are
        // removed separately.
        Combo().SetWindowText("");
        Combo().ResetContent();
        Type(c.pszText);
        EXPECT_EQ(Entries(), c.entries) << c.pszName;
        EXPECT_EQ(Text(), c.pszText) << c.pszName;
    }
    // The panes are locals of this test, while the popup lives until TearDown and could still ask
    // for the active one.
    m_frame.m_pActive = nullptr;
}

// Selects the whole text and deletes it with one backspace, so that the entry goes from "600" to
// empty in a single change.
TEST_F(CodeInputTest, AnEmptiedTextKeepsTheList)
{
    Type("600");
    std::vector<std::string> before = Entries();
    ASSERT_FALSE(before.empty());
    ::SendMessageA(Edit(), EM_SETSEL, 0, -1);
    ::SendMessageA(Edit(), WM_CHAR, VK_BACK, 1);
    Pump();
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(Entries(), before);
}

TEST_F(CodeInputTest, EnterConfirms)
{
    // A typed text that is itself a code stays as it is, a partial one is replaced by the selected
    // first entry, and a text without matches is passed on unchanged.
    struct Case
    {
        const char* pszName;
        const char* pszText;
        std::string confirmed;
    } cases[] = {
        {"exact code among others", "600001", "600001"},
        {"partial text: the selected entry", "6000", "商品00<-->600000"},
        {"no entries: the typed text", "QQQ", "QQQ"},
    };
    for (const Case& c : cases)
    {
        // Confirming hides the popup, so each case has to show it again.
        m_pDlg->ShowWindow(SW_SHOW);
        m_pMain->m_commands.clear();
        Combo().SetWindowText("");
        Combo().ResetContent();
        Type(c.pszText);
        if (Combo().GetCount() > 0)
            Combo().ShowDropDown(TRUE); // as typing left it, whatever took the focus meanwhile
        Enter();
        EXPECT_EQ(Text(), c.confirmed) << c.pszName;
        EXPECT_FALSE(m_pDlg->IsWindowVisible()) << c.pszName;
        // The comparison also proves that the command was posted once and not twice.
        EXPECT_EQ(m_pMain->m_commands, (std::vector<WPARAM>{IDOK})) << c.pszName;
    }
}

TEST_F(CodeInputTest, DoubleClickActsAsEnter)
{
    Type("6000");
    // The notification as a combo box sends it to its parent: control id in the low word, code in
    // the high word, window handle in lParam.
    m_pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CODEINPUT_COMBO, CBN_DBLCLK), (LPARAM)Combo().m_hWnd);
    Pump();
    EXPECT_EQ(m_pMain->m_commands, (std::vector<WPARAM>{IDOK}));
    EXPECT_FALSE(m_pDlg->IsWindowVisible());
}

TEST_F(CodeInputTest, CloseSquareHidesAndADragMovesUntilReleasedAnywhere)
{
    CRect before;
    m_pDlg->GetWindowRect(&before);
    // A drag from outside the square, released far outside the popup.
    m_pDlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 30));
    EXPECT_EQ(::GetCapture(), m_pDlg->m_hWnd);
    // The first move repeats the point of the press and must not shift the window. The second is
    // 15 right and 8 down of it, which is the distance checked below.
    m_pDlg->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 30));
    m_pDlg->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(55, 38));
    CRect after;
    m_pDlg->GetWindowRect(&after);
    EXPECT_EQ(after.left - before.left, 15);
    EXPECT_EQ(after.top - before.top, 8);
    EXPECT_EQ(after.Size(), before.Size());
    // With the mouse captured, the release reaches the popup even from outside. The coordinates
    // are negative 16-bit values here.
    m_pDlg->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(-300, -300));
    EXPECT_NE(::GetCapture(), m_pDlg->m_hWnd);
    EXPECT_EQ(m_pDlg->m_bDragging, 0);
    EXPECT_TRUE(m_pDlg->IsWindowVisible());
    // The square from (2, 2) to (17, 17) closes it.
    m_pDlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(9, 9));
    EXPECT_FALSE(m_pDlg->IsWindowVisible());
    EXPECT_NE(::GetCapture(), m_pDlg->m_hWnd);
}

// Digits may stand before the letters ("1ab") but not behind them ("a1"); a dot or a space rules
// the text out, and an empty text counts as letters.
TEST(CodeInputCombo, LetterText)
{
    struct Case
    {
        const char* psz;
        bool bLetters;
    } cases[] = {{"", true}, {"A", true}, {"1ab", true}, {"ab", true}, {"a1", false}, {".a", false}, {"1 a", false}};
    for (const Case& c : cases)
        EXPECT_EQ(CCodeInputCombo::IsLetterText(c.psz) != FALSE, c.bLetters) << c.psz;
}

// ---- Condition grid ---------------------------------------------------------------------------------

class ConditionGridTest : public QuoteFixture
{
};

TEST_F(ConditionGridTest, EachModeAndColumnGetsItsEditor)
{
    const std::vector<std::string> kOperators = {"＞", "≥", "＜", "≤", "＝", "含有"};
    const std::vector<std::string> kPeriods = {"中报", "年报"};
    const std::vector<std::string> kCompare = {"高于", "低于"};
    // In mode 1 the odd columns choose an operator. In mode 0 columns 2 and 5 choose a period and
    // column 3 a comparison. The remaining columns tested take free text.
    struct Case
    {
        int nMode;
        int nCol;
        std::vector<std::string> choices; // empty: the text field
    } cases[] = {
        {1, 1, kOperators}, {1, 3, kOperators}, {1, 5, kOperators}, {1, 2, {}}, {1, 0, {}}, {1, 4, {}},
        {0, 2, kPeriods},   {0, 5, kPeriods},   {0, 3, kCompare},   {0, 1, {}}, {0, 4, {}},
    };
    CConditionGrid grid(1);
    ASSERT_TRUE(grid.Create(CRect(0, 0, 500, 200), m_pFrame, 300));
    grid.SetRowCount(3);
    grid.SetColumnCount(6);
    // Row 0 becomes the fixed heading, so row 1 is the first that can be edited.
    grid.SetFixedRowCount(1);
    grid.SetEditable(TRUE);
    for (const Case& c : cases)
    {
        grid.SetMode(c.nMode);
        grid.SetItemText(1, c.nCol, c.choices.empty() ? "x" : c.choices.back().c_str());
        grid.OnEditCell(1, c.nCol, VK_LBUTTON);
        HWND hEditor = grid.GetInPlaceEditor();
        ASSERT_NE(hEditor, (HWND)NULL) << c.nMode << "/" << c.nCol;
        char szClass[32] = {};
        ::GetClassNameA(hEditor, szClass, sizeof(szClass));
        if (c.choices.empty())
            EXPECT_STREQ(szClass, "Edit") << c.nMode << "/" << c.nCol;
        else
        {
            EXPECT_STREQ(szClass, "ComboBox") << c.nMode << "/" << c.nCol;
            // The two lowest style bits hold the combo box type; a drop-down list has both set and
            // lets the user pick but not type.
            EXPECT_EQ(::GetWindowLongA(hEditor, GWL_STYLE) & 3, CBS_DROPDOWNLIST);
            std::vector<std::string> items;
            int n = (int)::SendMessageA(hEditor, CB_GETCOUNT, 0, 0);
            for (int i = 0; i < n; i++)
            {
                // CB_GETLBTEXT takes no buffer size, so the buffer must be longer than the longest
                // choice.
                char sz[64] = {};
                ::SendMessageA(hEditor, CB_GETLBTEXT, i, (LPARAM)sz);
                items.push_back(sz);
            }
            EXPECT_EQ(items, c.choices) << c.nMode << "/" << c.nCol;
        }
        // Ends the edit before the mode changes, so that the next case finds its own editor.
        grid.EndEditing();
        Pump();
    }
    grid.DestroyWindow();
}

TEST_F(ConditionGridTest, ResetCellsLeavesNoSelectionAndRowsOf18Pixels)
{
    CConditionGrid grid(0);
    ASSERT_TRUE(grid.Create(CRect(0, 0, 400, 200), m_pFrame, 301));
    grid.SetRowCount(5);
    grid.SetColumnCount(4);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    // Height, focus, selection and a read-only column are all set away from the reset state, to
    // show that ResetCells clears each of them.
    grid.SetRowHeight(0, 30);
    grid.SetFocusCell(2, 2);
    grid.SetSelectedRange(1, 1, 3, 3);
    grid.SetColumnState(2, GVIS_READONLY);
    EXPECT_EQ(grid.GetItemState(4, 2) & GVIS_READONLY, (UINT)GVIS_READONLY);
    EXPECT_EQ(grid.GetItemState(0, 2) & GVIS_READONLY, 0u); // fixed rows keep theirs
    grid.ResetCells();
    EXPECT_FALSE(grid.IsValid(grid.GetFocusCell()));
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    // Starts at the fixed row 0, whose height was set to 30 above.
    for (int r = 0; r < grid.GetRowCount(); r++)
        EXPECT_EQ(grid.GetRowHeight(r), CONDITION_ROW_HEIGHT) << r;
    for (int r = 1; r < 5; r++)
        for (int c = 1; c < 4; c++)
            EXPECT_EQ(grid.GetItemState(r, c), 0u) << r << "," << c;
    grid.DestroyWindow();
}

namespace
{
// A quote pane in the middle of an in-place cell edit.
class CEditingQuotePane : public CQuotePane
{
public:
    // Sets only the flag that marks an edit; no editor window is needed.
    CEditingQuotePane() { m_bEditing = 1; }
};
} // namespace

TEST_F(CodeInputTest, CharactersAreDiscardedWhileAQuoteCellIsEdited)
{
    CEditingQuotePane editing;
    m_frame.m_pActive = &editing;
    MSG msg = {};
    msg.hwnd = Edit();
    msg.message = WM_CHAR;
    msg.wParam = '6';
    // TRUE tells the message loop that the character is used up, so it never reaches the entry.
    EXPECT_TRUE(Combo().PreTranslateMessage(&msg));
    // The same pane stays active, which shows that the editing flag decides and not the kind of
    // pane.
    editing.m_bEditing = 0;
    EXPECT_FALSE(Combo().PreTranslateMessage(&msg));
    m_frame.m_pActive = nullptr;
}
