// The program grid driven by messages: options, page keys, wheel, timers,
// header clicks and drags, column borders, editing by mouse only, keys that
// reach the owner, hidden scroll bars and the column-scrolling interval.
#include "QuoteGridCtrl.h"
#include "ColumnScrollIntervalDlg.h"
#include "QuoteIds.h"
#include "QuoteTestSupport.h"
#include "ResetCountingGrid.h"

#include "Dialog.h"

#include <algorithm>

using namespace quotetest;

namespace
{
// The owner: records each callback and the messages posted to its window.
class CGridOwner : public CWnd, public CQuoteGridOwner
{
public:
    int m_nMode = 1;
    int m_nRowOrder = 0;
    std::vector<std::string> m_calls;
    std::vector<std::pair<UINT, WPARAM>> m_posted;

    CWnd* GetGridOwnerWnd() override { return this; }
    int GetGridOwnerMode() override { return m_nMode; }
    int GetGridOwnerRowOrder() override { return m_nRowOrder; }
    void OnGridFocusRowChanged() override { m_calls.push_back("focus"); }
    void OnGridScrolled() override { m_calls.push_back("scrolled"); }
    void OnGridColumnWidthChanged(int nColumn, int nWidth) override
    {
        m_calls.push_back("width " + std::to_string(nColumn) + " " + std::to_string(nWidth));
    }
    void OnGridHeaderClick(int nColumn) override { m_calls.push_back("header " + std::to_string(nColumn)); }
    int OnStatHeaderClick(int nColumn) override
    {
        m_calls.push_back("stat " + std::to_string(nColumn));
        return 0;
    }
    BOOL MoveColumn(int nFrom, int nTo, BOOL bReformat) override
    {
        m_calls.push_back("move " + std::to_string(nFrom) + " " + std::to_string(nTo) + " " +
                          std::to_string(bReformat));
        return TRUE;
    }
    void OnGridEditBegin() override { m_calls.push_back("edit begin"); }
    void OnGridEditEnd() override { m_calls.push_back("edit end"); }
    void OnGridDoubleClick(UINT nFlags, CPoint point) override
    {
        m_calls.push_back("dblclk " + std::to_string(nFlags) + " " + std::to_string(point.x) + "," +
                          std::to_string(point.y));
    }
    void OnEnterKey() override { m_calls.push_back("enter"); }
    void OnFontCommand() override { m_calls.push_back("font"); }

    // Calls of one kind.
    int Count(const std::string& strPrefix) const
    {
        int n = 0;
        for (const auto& s : m_calls)
            n += s.compare(0, strPrefix.size(), strPrefix) == 0;
        return n;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CHAR || message == WM_RBUTTONDOWN || message == WM_RBUTTONUP)
            m_posted.push_back({message, wParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

const int ROW_HEIGHT = 20;
const int COLUMN_WIDTH = 60;
} // namespace

class QuoteGridTest : public QuoteFixture
{
protected:
    CGridOwner m_owner;
    CQuoteGridCtrl* m_pGrid = nullptr;

    void SetUp() override
    {
        QuoteFixture::SetUp();
        ASSERT_TRUE(m_owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_CHILD, CRect(0, 0, 1, 1), m_pFrame, 1));
    }
    void TearDown() override
    {
        if (m_pGrid != nullptr && m_pGrid->m_hWnd != NULL)
            m_pGrid->DestroyWindow();
        delete m_pGrid;
        m_pGrid = nullptr;
        if (m_owner.m_hWnd != NULL)
            m_owner.DestroyWindow();
        QuoteFixture::TearDown();
    }
    // A grid of nRows rows (the header included) and nCols columns, one fixed
    // row and column, in a client area of the size.
    CQuoteGridCtrl* MakeGrid(int nRows, int nCols, int cx = 300, int cy = 10 * ROW_HEIGHT + 2 * ROW_HEIGHT)
    {
        m_pGrid = new CQuoteGridCtrl;
        m_pGrid->SetOwnerPane(&m_owner);
        if (!m_pGrid->Create(CRect(0, 0, 10, 10), m_pFrame, 1070, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL))
            return nullptr;
        m_pGrid->SetRowCount(nRows);
        m_pGrid->SetColumnCount(nCols);
        m_pGrid->SetFixedRowCount(1);
        m_pGrid->SetFixedColumnCount(1);
        for (int r = 0; r < nRows; r++)
            m_pGrid->SetRowHeight(r, ROW_HEIGHT);
        for (int c = 0; c < nCols; c++)
            m_pGrid->SetColumnWidth(c, COLUMN_WIDTH);
        // The client area is exactly the size asked for.
        CRect rcWindow(0, 0, cx, cy);
        ::AdjustWindowRectEx(&rcWindow, m_pGrid->GetStyle(), FALSE, m_pGrid->GetExStyle());
        m_pGrid->MoveWindow(0, 0, cx + (rcWindow.Width() - cx), cy + (rcWindow.Height() - cy));
        CRect client;
        m_pGrid->GetClientRect(&client);
        if (client.Height() != cy)
            m_pGrid->MoveWindow(0, 0, cx + (rcWindow.Width() - cx),
                                cy + (rcWindow.Height() - cy) + cy - client.Height());
        m_pGrid->ResetScrollBars();
        Pump();
        m_owner.m_calls.clear();
        return m_pGrid;
    }
    void Key(UINT nVirtKey)
    {
        MSG msg = {};
        msg.hwnd = m_pGrid->m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = nVirtKey;
        msg.lParam = 1;
        if (!CWnd::WalkPreTranslateTree(NULL, &msg))
            m_pGrid->SendMessage(WM_KEYDOWN, nVirtKey, 1);
        Pump();
    }
    CPoint CellCentre(int nRow, int nCol)
    {
        CRect rc;
        EXPECT_TRUE(m_pGrid->GetCellRect(nRow, nCol, &rc));
        return rc.CenterPoint();
    }
    int VisibleRowOf(int nRow) const { return nRow - m_pGrid->GetFirstVisibleRow(); }
};

TEST_F(QuoteGridTest, OptionsAreWrittenBackAndAUsersZeroIsKept)
{
    ASSERT_NE(MakeGrid(3, 3), nullptr);
    EXPECT_EQ(std::string((LPCTSTR)m_pApp->GetProfileString("QuotePane", "ShowFocusCellFrame", "")), "1");
    EXPECT_EQ(std::string((LPCTSTR)m_pApp->GetProfileString("QuotePane", "WholeRowSel", "")), "1");
    EXPECT_TRUE(m_pGrid->GetHighlightSelection());
    m_pApp->WriteProfileString("QuotePane", "WholeRowSel", "0");
    CQuoteGridCtrl second;
    EXPECT_FALSE(second.GetHighlightSelection());
    EXPECT_TRUE(second.GetFocusFrame());
    EXPECT_EQ(std::string((LPCTSTR)m_pApp->GetProfileString("QuotePane", "WholeRowSel", "")), "0");
    EXPECT_FALSE(second.GetRowResize());
    EXPECT_TRUE(second.HasImageList());
}

TEST_F(QuoteGridTest, PageDownKeepsTheFocusOnTheThirdVisibleRowAndCapsIt)
{
    ASSERT_NE(MakeGrid(31, 4), nullptr);
    m_pGrid->SetFocusCell(3, 1); // third visible row (rows 1, 2, 3)
    EXPECT_EQ(m_owner.Count("focus"), 1);
    m_owner.m_calls.clear();
    Key(VK_NEXT);
    EXPECT_GT(m_pGrid->GetFirstVisibleRow(), 1);
    EXPECT_EQ(VisibleRowOf(m_pGrid->GetFocusRow()), 2);
    EXPECT_EQ(m_pGrid->GetFocusColumn(), 1);
    EXPECT_EQ(m_owner.Count("scrolled"), 1);
    // On the last page the focus row stops at the last row.
    for (int i = 0; i < 5; i++)
        Key(VK_NEXT);
    EXPECT_TRUE(m_pGrid->IsLastRowVisible());
    EXPECT_LE(m_pGrid->GetFocusRow(), 30);
    Key(VK_END);
    EXPECT_LE(m_pGrid->GetFocusRow(), 30);
    EXPECT_GE(m_pGrid->GetFocusRow(), 1);
    // The whole focus row is the selection.
    EXPECT_TRUE(m_pGrid->IsCellSelected(m_pGrid->GetFocusRow(), 3));
}

TEST_F(QuoteGridTest, WithoutAFocusCellKeysAreSwallowedButPagingScrolls)
{
    ASSERT_NE(MakeGrid(31, 4), nullptr);
    Key('A');
    EXPECT_EQ(m_pGrid->GetFirstVisibleRow(), 1);
    Key(VK_NEXT);
    EXPECT_GT(m_pGrid->GetFirstVisibleRow(), 1);
    EXPECT_EQ(m_pGrid->GetFocusRow(), -1);
}

TEST_F(QuoteGridTest, WheelAtEitherEndAndReentrantWheelDoNothing)
{
    ASSERT_NE(MakeGrid(31, 4), nullptr);
    // Away from the user at row 1: nothing.
    m_pGrid->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(m_pGrid->GetFirstVisibleRow(), 1);
    EXPECT_EQ(m_owner.Count("scrolled"), 0);
    // Towards the user: a page down and its end.
    m_pGrid->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-WHEEL_DELTA), 0);
    int nTop = m_pGrid->GetFirstVisibleRow();
    EXPECT_GT(nTop, 1);
    EXPECT_EQ(m_owner.Count("scrolled"), 1);
    // A wheel message while another is handled: nothing.
    CQuoteGridCtrl::s_bInWheel = TRUE;
    m_pGrid->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-WHEEL_DELTA), 0);
    CQuoteGridCtrl::s_bInWheel = FALSE;
    EXPECT_EQ(m_pGrid->GetFirstVisibleRow(), nTop);
    // At the end: towards the user does nothing.
    m_pGrid->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    ASSERT_TRUE(m_pGrid->IsLastRowVisible());
    nTop = m_pGrid->GetFirstVisibleRow();
    m_owner.m_calls.clear();
    m_pGrid->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-WHEEL_DELTA), 0);
    EXPECT_EQ(m_pGrid->GetFirstVisibleRow(), nTop);
    EXPECT_EQ(m_owner.Count("scrolled"), 0);
}

TEST_F(QuoteGridTest, TimersWrapAtTheEnds)
{
    ASSERT_NE(MakeGrid(31, 12), nullptr);
    // Timer 12 turns pages and jumps back to the top after the last.
    int nTurns = 0;
    while (!m_pGrid->IsLastRowVisible() && nTurns < 20)
    {
        m_pGrid->SendMessage(WM_TIMER, QUOTEGRID_TIMER_PAGETURN, 0);
        nTurns++;
    }
    EXPECT_GT(nTurns, 0);
    EXPECT_EQ(m_owner.Count("scrolled"), nTurns);
    m_pGrid->SendMessage(WM_TIMER, QUOTEGRID_TIMER_PAGETURN, 0);
    EXPECT_EQ(m_pGrid->GetFirstVisibleRow(), 1);
    // Timer 11 scrolls one column at a time, then back to the first.
    int nLeft = m_pGrid->GetTopleftNonFixedCell().col;
    EXPECT_EQ(nLeft, 1);
    m_pGrid->SendMessage(WM_TIMER, QUOTEGRID_TIMER_COLUMNSCROLL, 0);
    EXPECT_EQ(m_pGrid->GetTopleftNonFixedCell().col, 2);
    int nSteps = 0;
    while (!m_pGrid->IsLastColumnVisible() && nSteps < 20)
    {
        m_pGrid->SendMessage(WM_TIMER, QUOTEGRID_TIMER_COLUMNSCROLL, 0);
        nSteps++;
    }
    ASSERT_TRUE(m_pGrid->IsLastColumnVisible());
    m_pGrid->SendMessage(WM_TIMER, QUOTEGRID_TIMER_COLUMNSCROLL, 0);
    EXPECT_EQ(m_pGrid->GetTopleftNonFixedCell().col, 1);
    // Other timers are ignored.
    m_pGrid->SendMessage(WM_TIMER, 99, 0);
    EXPECT_EQ(m_pGrid->GetTopleftNonFixedCell().col, 1);
}

TEST_F(QuoteGridTest, HeaderClicksSortAndDragsMoveColumns)
{
    ASSERT_NE(MakeGrid(5, 7, 500), nullptr);
    struct Case
    {
        const char* pszName;
        int nMode;
        int nRowOrder;
        int nFrom;
        int nTo;
        std::vector<std::string> calls;
    } cases[] = {
        {"click in real time", 1, 0, 3, 3, {"header 3"}}, {"click in statistics", 2, 3, 2, 2, {"stat 2"}},
        {"drag 3 to 5", 1, 0, 3, 5, {"move 3 5 1"}},      {"no drag while sorted", 1, 1, 3, 5, {}},
        {"click while sorted", 1, 1, 4, 4, {"header 4"}}, {"press on the fixed column", 1, 0, 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        m_owner.m_nMode = c.nMode;
        m_owner.m_nRowOrder = c.nRowOrder;
        m_owner.m_calls.clear();
        CPoint ptDown = CellCentre(0, c.nFrom);
        CPoint ptUp = CellCentre(0, c.nTo);
        m_pGrid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ptDown.x, ptDown.y));
        m_pGrid->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(ptUp.x, ptUp.y));
        m_pGrid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(ptUp.x, ptUp.y));
        std::vector<std::string> calls;
        for (const auto& s : m_owner.m_calls)
            if (s != "focus")
                calls.push_back(s);
        EXPECT_EQ(calls, c.calls) << c.pszName;
        EXPECT_FALSE(m_pGrid->IsColumnDragging()) << c.pszName;
        EXPECT_NE(::GetCapture(), m_pGrid->m_hWnd) << c.pszName;
    }
}

TEST_F(QuoteGridTest, BordersOfColumnsZeroAndOneRefuseSizing)
{
    ASSERT_NE(MakeGrid(5, 5, 400), nullptr);
    int y = ROW_HEIGHT / 2;
    EXPECT_FALSE(m_pGrid->MouseOverColumnResizeArea(CPoint(COLUMN_WIDTH, y)));                  // right of column 0
    EXPECT_FALSE(m_pGrid->MouseOverColumnResizeArea(CPoint(2 * COLUMN_WIDTH, y)));              // right of column 1
    EXPECT_TRUE(m_pGrid->MouseOverColumnResizeArea(CPoint(3 * COLUMN_WIDTH, y)));               // right of column 2
    EXPECT_FALSE(m_pGrid->MouseOverColumnResizeArea(CPoint(3 * COLUMN_WIDTH, y + ROW_HEIGHT))); // below the header
    // A drag on the border of column 2 sizes it and tells the owner.
    CPoint pt(3 * COLUMN_WIDTH, y);
    m_pGrid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    m_pGrid->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pt.x + 20, pt.y));
    m_pGrid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x + 20, pt.y));
    EXPECT_EQ(m_pGrid->GetColWidth(2), COLUMN_WIDTH + 20);
    EXPECT_EQ(m_owner.Count("width 2 " + std::to_string(COLUMN_WIDTH + 20)), 1);
    EXPECT_EQ(m_owner.Count("header"), 0);
}

TEST_F(QuoteGridTest, TypingNeverEditsAndReachesTheOwnerAClickOnTheFocusCellDoes)
{
    ASSERT_NE(MakeGrid(5, 4), nullptr);
    m_pGrid->SetEditable(TRUE);
    m_pGrid->SetFocusCell(2, 2);
    m_owner.m_calls.clear();
    m_pGrid->SendMessage(WM_CHAR, 'a', 1);
    Pump();
    EXPECT_FALSE(m_pGrid->IsEditing());
    ASSERT_EQ(m_owner.m_posted.size(), 1u);
    EXPECT_EQ(m_owner.m_posted[0], (std::pair<UINT, WPARAM>{WM_CHAR, 'a'}));
    EXPECT_EQ(m_owner.Count("edit begin"), 0);
    // A click on the focus cell opens the editor.
    CPoint pt = CellCentre(2, 2);
    Click(m_pGrid, pt);
    Pump();
    EXPECT_TRUE(m_pGrid->IsEditing());
    EXPECT_EQ(m_owner.Count("edit begin"), 1);
    EXPECT_EQ(m_pGrid->GetClickedRow(), 2);
    EXPECT_EQ(m_pGrid->GetClickedCol(), 2);
    m_pGrid->EndEditing();
    Pump();
    EXPECT_EQ(m_owner.Count("edit end"), 1);
    EXPECT_EQ(m_pGrid->GetLastCellRow(), 2);
}

TEST_F(QuoteGridTest, SpaceF4EnterAndTheRightButtonReachTheOwner)
{
    ASSERT_NE(MakeGrid(5, 4), nullptr);
    Key(VK_SPACE);
    EXPECT_EQ(m_owner.Count("dblclk 0 1,1"), 1);
    Key(VK_F4);
    EXPECT_EQ(m_owner.Count("font"), 1);
    m_pGrid->SetFocusCell(1, 1);
    Key(VK_F4);
    EXPECT_EQ(m_owner.Count("font"), 2);
    m_pGrid->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(m_owner.Count("enter"), 1);
    CPoint pt = CellCentre(2, 3);
    m_pGrid->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
    m_pGrid->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    Pump();
    EXPECT_EQ(m_pGrid->GetRightClickColumn(), 3);
    ASSERT_EQ(m_owner.m_posted.size(), 2u);
    EXPECT_EQ(m_owner.m_posted[0].first, (UINT)WM_RBUTTONDOWN);
    EXPECT_EQ(m_owner.m_posted[1].first, (UINT)WM_RBUTTONUP);
}

TEST_F(QuoteGridTest, ADisabledBarStaysHidden)
{
    ASSERT_NE(MakeGrid(31, 12), nullptr);
    EXPECT_NE(m_pGrid->GetStyle() & WS_VSCROLL, 0u);
    m_pGrid->EnableScrollBars(1, FALSE);
    EXPECT_EQ(m_pGrid->GetStyle() & WS_VSCROLL, 0u);
    m_pGrid->MoveWindow(0, 0, 280, 200);
    m_pGrid->SetRowCount(60);
    m_pGrid->ResetScrollBars();
    Pump();
    EXPECT_EQ(m_pGrid->GetStyle() & WS_VSCROLL, 0u);
    EXPECT_NE(m_pGrid->GetStyle() & WS_HSCROLL, 0u);
    // Keys still scroll.
    Key(VK_NEXT);
    EXPECT_GT(m_pGrid->GetFirstVisibleRow(), 1);
}

namespace
{
using CResetCountingQuoteGrid = CResetCountingGrid<CQuoteGridCtrl>;
} // namespace

// A list beside a chart: columns wider than the narrowed list and a group of many
// rows, filled while drawing is suspended. The bars settle in one reset, enabled or
// not (a disabled bar keeps its range for the keys but stays hidden). The bars' own
// WM_SIZE no longer sets them again from inside: a disabled bar shown by its range
// and hidden again made each reset run two more inside it, which held the program
// for seconds (the lists' format disables both bars).
TEST_F(QuoteGridTest, BarsOfANarrowListSettleInOneReset)
{
    const int cxBar = ::GetSystemMetrics(SM_CXVSCROLL), cyBar = ::GetSystemMetrics(SM_CYHSCROLL);
    struct BarCase
    {
        BOOL bHorz, bVert;
    };
    for (const BarCase c : {BarCase{FALSE, FALSE}, BarCase{TRUE, TRUE}, BarCase{FALSE, TRUE}, BarCase{TRUE, FALSE}})
    {
        const std::string strCase = std::to_string(c.bHorz) + std::to_string(c.bVert);
        // As the first copper contract's K-line page shows it: 697 x 870 and 1040 x 2460 of cells.
        CResetCountingQuoteGrid* pGrid = new CResetCountingQuoteGrid;
        m_pGrid = pGrid;
        pGrid->SetOwnerPane(&m_owner);
        ASSERT_TRUE(pGrid->Create(CRect(0, 0, 697, 870), m_pFrame, 1070, WS_CHILD | WS_VISIBLE));
        pGrid->SetRedraw(FALSE);
        pGrid->EnableScrollBars(0, c.bHorz);
        pGrid->EnableScrollBars(1, c.bVert);
        pGrid->SetRowCount(124);
        pGrid->SetColumnCount(17);
        pGrid->SetFixedRowCount(1);
        pGrid->SetFixedColumnCount(1);
        for (int r = 0; r < 124; r++)
            pGrid->SetRowHeight(r, ROW_HEIGHT);
        for (int col = 0; col < 17; col++)
            pGrid->SetColumnWidth(col, 65);
        ASSERT_EQ(0u, pGrid->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
        // Drawing resumed: the reset held back while the list was filled runs now.
        pGrid->m_nResets = pGrid->m_nDeepest = 0;
        pGrid->SetRedraw(TRUE, FALSE);
        Pump();
        // The reset itself and one for each WM_SIZE of a bar that shows or hides (a
        // disabled bar given a new range: both), none of them inside another's work.
        EXPECT_GE(pGrid->m_nResets, 1) << strCase;
        EXPECT_LE(pGrid->m_nResets, 5) << strCase;
        EXPECT_LE(pGrid->m_nDeepest, 2) << strCase;
        const DWORD dwBars = (c.bHorz ? WS_HSCROLL : 0) | (c.bVert ? WS_VSCROLL : 0);
        EXPECT_EQ(dwBars, pGrid->GetStyle() & (WS_HSCROLL | WS_VSCROLL)) << strCase;
        const int cxClient = 697 - (c.bVert ? cxBar : 0), cyClient = 870 - (c.bHorz ? cyBar : 0);
        CRect client;
        pGrid->GetClientRect(&client);
        EXPECT_EQ(CRect(0, 0, cxClient, cyClient), client) << strCase;
        EXPECT_EQ(123 * ROW_HEIGHT - (cyClient - ROW_HEIGHT), pGrid->GetVScrollMax()) << strCase;
        EXPECT_EQ(16 * 65 - (cxClient - 65), pGrid->GetHScrollMax()) << strCase;
        // Another reset changes nothing and asks for no other.
        pGrid->m_nResets = 0;
        pGrid->ResetScrollBars();
        EXPECT_EQ(1, pGrid->m_nResets) << strCase;
        EXPECT_EQ(dwBars, pGrid->GetStyle() & (WS_HSCROLL | WS_VSCROLL)) << strCase;
        // Keys scroll within the range.
        pGrid->SetFocusCell(1, 1);
        Key(VK_NEXT);
        EXPECT_GT(pGrid->GetFirstVisibleRow(), 1) << strCase;
        pGrid->DestroyWindow();
        delete pGrid;
        m_pGrid = nullptr;
    }
}

namespace
{
BOOL AnswerInterval(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    const char* pszText = (const char*)pContext;
    if (pszText == nullptr)
    {
        *pnResult = IDCANCEL;
        return TRUE;
    }
    ::SetDlgItemTextA(pDialog->m_hWnd, IDC_COLUMNSCROLL_SECONDS, pszText);
    ((CDialog*)pDialog)->SendMessage(WM_COMMAND, IDOK, 0);
    *pnResult = IDOK;
    return TRUE;
}
} // namespace

TEST_F(QuoteGridTest, ColumnScrollIntervalDialog)
{
    ASSERT_NE(MakeGrid(5, 4), nullptr);
    m_recorder.m_pfnDialog = AnswerInterval;
    m_recorder.m_pDialogContext = (void*)"25";
    int nSeconds = 10;
    EXPECT_TRUE(m_pGrid->SetColumnScrollInterval(&nSeconds));
    EXPECT_EQ(nSeconds, 25);
    ASSERT_EQ(m_recorder.m_dialogs.size(), 1u);
    EXPECT_EQ(m_recorder.m_dialogs[0].m_lpszTemplateName, MAKEINTRESOURCE(IDD_COLUMNSCROLL));
    m_recorder.m_pDialogContext = nullptr;
    EXPECT_FALSE(m_pGrid->SetColumnScrollInterval(&nSeconds));
    EXPECT_EQ(nSeconds, 25);
    m_pGrid->StopColumnScrollTimer();
}

TEST_F(QuoteGridTest, CellWritersAndTheScrollPosition)
{
    ASSERT_NE(MakeGrid(31, 4), nullptr);
    m_pGrid->SetCellText(5, 2, "12.5");
    EXPECT_EQ(std::string((LPCTSTR)m_pGrid->GetItemText(5, 2)), "12.5");
    EXPECT_EQ(m_pGrid->GetLastCellRow(), 5);
    EXPECT_EQ(m_pGrid->GetLastCellCol(), 2);
    m_pGrid->SetLastCellColor(RGB(255, 0, 0));
    EXPECT_EQ(m_pGrid->GetItemFgColour(5, 2), RGB(255, 0, 0));
    m_pGrid->SetColumnState(3, GVIS_READONLY);
    EXPECT_EQ(m_pGrid->GetItemState(0, 3) & GVIS_READONLY, 0u);
    EXPECT_EQ(m_pGrid->GetItemState(30, 3) & GVIS_READONLY, (UINT)GVIS_READONLY);
    m_pGrid->SetCellImage(4, 0, 3);
    EXPECT_EQ(m_pGrid->GetItemImage(4, 0), 3);
    // A position at or past the bar's maximum is ignored; another one scrolls.
    int nMin = 0, nMax = 0;
    ::GetScrollRange(m_pGrid->m_hWnd, SB_VERT, &nMin, &nMax);
    ASSERT_GT(nMax, 5 * ROW_HEIGHT);
    m_pGrid->SetVScrollPos(nMax);
    EXPECT_EQ(m_pGrid->GetVScrollPos(), 0);
    m_pGrid->SetVScrollPos(5 * ROW_HEIGHT);
    EXPECT_EQ(m_pGrid->GetVScrollPos(), 5 * ROW_HEIGHT);
    EXPECT_EQ(m_pGrid->GetFirstVisibleRow(), 6);
    EXPECT_EQ(::GetFocus(), m_pGrid->m_hWnd);
    EXPECT_TRUE(m_pGrid->IsRowVisible(6));
    EXPECT_FALSE(m_pGrid->IsRowVisible(5));
    EXPECT_FALSE(m_pGrid->IsRowVisible(31));
    m_pGrid->ScrollToTop();
    EXPECT_EQ(m_pGrid->GetFirstVisibleRow(), 1);
}
