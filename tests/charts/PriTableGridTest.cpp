// The formatted price table grid: flagged lines only, the line and item
// mouse, and its small operations.
#include "PriTableTestSupport.h"

#include "ComboBox.h"
#include "GdiTestSupport.h"

using namespace pritabletest;

namespace
{
// The line colour differs from the white of the background, so one pixel is enough to tell a drawn
// line from plain cell ground.
const COLORREF LINE = RGB(255, 0, 0);
const COLORREF WHITE = RGB(255, 255, 255);

// Works on a live grid window: lines are checked by drawing into a bitmap canvas and reading
// pixels, the mouse by sending messages and then reading flags, current cell and item list.
class PriTableGridTest : public PriTableFixture
{
protected:
    std::unique_ptr<CFormPriTableGrid> m_pGrid;

    void MakeWhiteGrid(int nRows, int nColumns, int nWidth, int nHeight)
    {
        m_pGrid = MakeGrid(nRows, nColumns, nWidth, nHeight);
        m_pGrid->SetGridLineColor(LINE);
        m_pGrid->SetGridBkColor(WHITE);
        m_pGrid->SetTextBkColor(WHITE);
    }
    void Draw(CDibCanvas& canvas) { m_pGrid->OnDraw(&canvas.m_dc); }
    void SetFlags(int nWhich, const std::vector<unsigned char>& values)
    {
        CByteArray flags;
        // The qualified name is needed: inside the class a plain SetFlags finds this member, which
        // takes an int first, and not the free function.
        pritabletest::SetFlags(flags, values);
        m_pGrid->SetLineFlags(nWhich, &flags, FALSE);
    }
    std::vector<unsigned char> GetFlags(int nWhich)
    {
        CByteArray flags;
        m_pGrid->GetLineFlags(nWhich, &flags);
        return Flags(flags);
    }
    LRESULT Mouse(UINT nMessage, int x, int y, WPARAM wFlags = 0)
    {
        // SendMessage returns after the window has handled the message, so a test can check the
        // result at once. The point is in client coordinates.
        return ::SendMessage(m_pGrid->m_hWnd, nMessage, wFlags, MAKELPARAM(x, y));
    }
    // Moves to the point, then presses the left button there.
    void Click(int x, int y)
    {
        Mouse(WM_MOUSEMOVE, x, y);
        Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x, y);
    }
    // Sends the double-click message without the press and release that come before it with a real
    // mouse, so no single click turns a line over first.
    void DoubleClick(int x, int y)
    {
        Mouse(WM_MOUSEMOVE, x, y);
        Mouse(WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
    }
    // Looks the list up by its control id among the grid's children, so NULL means that no list
    // window is open.
    HWND ItemList() const { return ::GetDlgItem(m_pGrid->m_hWnd, PRITABLE_ITEM_LIST_ID); }
    std::vector<std::string> ListEntries()
    {
        std::vector<std::string> entries;
        CComboBox* pList = m_pGrid->GetItemList();
        // Without an open list the loop does not run and the result is empty.
        for (int i = 0; pList != nullptr && i < pList->GetCount(); i++)
        {
            CString str;
            pList->GetLBText(i, str);
            entries.push_back((LPCTSTR)str);
        }
        return entries;
    }
    void TearDown() override
    {
        // The grid window goes before the base fixture takes down what it was set up with.
        m_pGrid.reset();
        PriTableFixture::TearDown();
    }
};
} // namespace

TEST_F(PriTableGridTest, OnlyFlaggedVerticalLinesAreDrawnAtTheColumnsStarts)
{
    MakeWhiteGrid(2, 2, 40, 20);
    SetFlags(PRITABLE_LINES_VERT, {1, 0, 1});
    SetFlags(PRITABLE_LINES_HORZ, {0, 0, 0});
    CDibCanvas canvas(400, 300);
    Draw(canvas);
    // Two rows of 20 cover y 0 to 39, so the samples hit row 0, row 1 and the last pixel of the
    // cells.
    for (int y : {5, 25, 39})
    {
        EXPECT_EQ(LINE, canvas.Pixel(0, y)) << y;  // left edge of column 0
        EXPECT_NE(LINE, canvas.Pixel(40, y)) << y; // between the columns: off
        EXPECT_EQ(LINE, canvas.Pixel(80, y)) << y; // right edge of column 1
        EXPECT_NE(LINE, canvas.Pixel(39, y)) << y; // the kit's own lines are not drawn
        EXPECT_NE(LINE, canvas.Pixel(79, y)) << y;
    }
    EXPECT_NE(LINE, canvas.Pixel(80, 45)); // not below the cells
    // These x values keep clear of the vertical lines at 0, 40 and 80. Row 0 ends at y 19 and row
    // 1 starts at y 20, so a horizontal line between them would show in one of the two.
    for (int x : {10, 50, 70})
    {
        EXPECT_NE(LINE, canvas.Pixel(x, 19)) << x;
        EXPECT_NE(LINE, canvas.Pixel(x, 20)) << x;
    }
    // A horizontal line: along the top of row 1, to the right end of the cells.
    SetFlags(PRITABLE_LINES_HORZ, {0, 1, 0});
    // Clearing removes the pixels of the earlier draw, so that what is read next comes from the
    // new one.
    canvas.Clear(WHITE);
    Draw(canvas);
    EXPECT_EQ(LINE, canvas.Pixel(10, 20));
    EXPECT_EQ(LINE, canvas.Pixel(79, 20));
    EXPECT_NE(LINE, canvas.Pixel(85, 20));
    EXPECT_NE(LINE, canvas.Pixel(10, 0));
    EXPECT_NE(LINE, canvas.Pixel(10, 40));
    // The kit's line mode still rules: horizontal lines only.
    m_pGrid->SetGridLines(GVL_HORZ);
    canvas.Clear(WHITE);
    Draw(canvas);
    EXPECT_NE(LINE, canvas.Pixel(0, 5));
    EXPECT_EQ(LINE, canvas.Pixel(10, 20));
}

TEST_F(PriTableGridTest, LinesPastTheArrayAreDrawn)
{
    // Eight columns have nine vertical lines, 0 to 8, but the array below holds flags for 0 to 4
    // only.
    MakeWhiteGrid(1, 8, 20, 20);
    SetFlags(PRITABLE_LINES_VERT, {0, 0, 0, 0, 0});
    SetFlags(PRITABLE_LINES_HORZ, {0, 0});
    CDibCanvas canvas(400, 300);
    Draw(canvas);
    for (int j = 0; j <= 8; j++)
        EXPECT_EQ(j >= 5, canvas.Pixel(20 * j, 10) == LINE) << j;

    // Setting line 7 extends the array with lines drawn.
    EXPECT_EQ(1, m_pGrid->SetLineFlag(PRITABLE_LINES_VERT, 7, 0, TRUE));
    // The array grows from five entries to eight: 5 and 6 are filled with 1, and 7 takes the given
    // 0.
    EXPECT_EQ(std::vector<unsigned char>({0, 0, 0, 0, 0, 1, 1, 0}), GetFlags(PRITABLE_LINES_VERT));
    // Index 8 still lies past the array, so it reads as drawn.
    EXPECT_TRUE(m_pGrid->GetLineFlag(PRITABLE_LINES_VERT, 8));
    EXPECT_FALSE(m_pGrid->GetLineFlag(PRITABLE_LINES_VERT, 7));
    canvas.Clear(WHITE);
    Draw(canvas);
    EXPECT_NE(LINE, canvas.Pixel(140, 10));
    EXPECT_EQ(LINE, canvas.Pixel(160, 10));
    // A negative index is refused.
    EXPECT_EQ(-1, m_pGrid->SetLineFlag(PRITABLE_LINES_HORZ, -1, 1, FALSE));
    EXPECT_EQ(std::vector<unsigned char>({0, 0}), GetFlags(PRITABLE_LINES_HORZ));
}

TEST_F(PriTableGridTest, HoverNearALineSetsItsCursorAndCapturesTheMouse)
{
    MakeWhiteGrid(3, 4, 40, 20);
    // Lines stand at x 0, 40, 80, 120, 160 and y 0, 20, 40, 60. Two pixels away still counts as on
    // the line (38 and 42), three does not (37 and 43). Near a crossing, as at (42, 42), the
    // cursor is the one for both directions.
    struct Case
    {
        int x, y;
        LPCWSTR lpszCursor; // NULL: not over a line
    } cases[] = {
        {42, 10, (LPCWSTR)IDC_SIZEWE},  {38, 10, (LPCWSTR)IDC_SIZEWE},  {43, 10, NULL},  {37, 10, NULL},
        {20, 22, (LPCWSTR)IDC_SIZENS},  {20, 18, (LPCWSTR)IDC_SIZENS},  {20, 23, NULL},  {40, 20, (LPCWSTR)IDC_SIZEALL},
        {42, 42, (LPCWSTR)IDC_SIZEALL}, {162, 30, (LPCWSTR)IDC_SIZEWE}, {165, 30, NULL},
    };
    // The cases share one grid and run in order, so a NULL case after a line case also checks that
    // the capture is given up again.
    for (const Case& c : cases)
    {
        Mouse(WM_MOUSEMOVE, c.x, c.y);
        if (c.lpszCursor != NULL)
        {
            EXPECT_EQ(m_pGrid->m_hWnd, ::GetCapture()) << c.x << "," << c.y;
            EXPECT_EQ(::LoadCursorW(NULL, c.lpszCursor), ::GetCursor()) << c.x << "," << c.y;
        }
        else
            EXPECT_NE(m_pGrid->m_hWnd, ::GetCapture()) << c.x << "," << c.y;
    }
}

TEST_F(PriTableGridTest, ClicksTurnLinesOverButNotTheFirstNorThosePastTheArray)
{
    MakeWhiteGrid(3, 4, 40, 20);
    Click(41, 10);
    EXPECT_EQ(1, GetFlags(PRITABLE_LINES_VERT)[1]);
    EXPECT_EQ(0, m_pGrid->GetCurrentRow());
    EXPECT_EQ(1, m_pGrid->GetCurrentColumn());
    // A second click on the same line turns it back to 0.
    Click(40, 10);
    EXPECT_EQ(0, GetFlags(PRITABLE_LINES_VERT)[1]);
    Click(20, 21);
    EXPECT_EQ(1, GetFlags(PRITABLE_LINES_HORZ)[1]);
    Click(1, 10);
    Click(20, 0);
    EXPECT_EQ(std::vector<unsigned char>(9, 0), GetFlags(PRITABLE_LINES_VERT));
    EXPECT_EQ(0, GetFlags(PRITABLE_LINES_HORZ)[0]);
    // Away from the lines a click only moves the current cell.
    Click(100, 50);
    // x 100 lies in column 2 (80 to 119) and y 50 in row 2 (40 to 59).
    EXPECT_EQ(2, m_pGrid->GetCurrentRow());
    EXPECT_EQ(2, m_pGrid->GetCurrentColumn());
    EXPECT_EQ(std::vector<unsigned char>(9, 0), GetFlags(PRITABLE_LINES_VERT));
    // Past the array: unchanged.
    SetFlags(PRITABLE_LINES_VERT, {0, 0});
    Click(120, 10);
    EXPECT_EQ(std::vector<unsigned char>({0, 0}), GetFlags(PRITABLE_LINES_VERT));
}

TEST_F(PriTableGridTest, ADoubleClickOnALabelCellOpensTheItemList)
{
    MakeWhiteGrid(3, 4, 40, 20);
    DoubleClick(40, 30); // over a line
    EXPECT_EQ(nullptr, ItemList());
    // x 60 is in column 1. Even columns hold labels and odd ones values, and a value cell opens no
    // list, though it becomes current.
    DoubleClick(60, 30); // a value cell
    EXPECT_EQ(nullptr, ItemList());
    EXPECT_EQ(1, m_pGrid->GetCurrentColumn());

    DoubleClick(20, 30);
    ASSERT_NE(nullptr, ItemList());
    EXPECT_EQ(ItemNames(), ListEntries());
    // The cell is empty, so no entry is selected.
    EXPECT_EQ(-1, m_pGrid->GetItemList()->GetCurSel());
    CRect rect;
    ::GetWindowRect(ItemList(), &rect);
    // The window rectangle is in screen coordinates; converted, its corner must be that of cell
    // (1, 0), which starts at (0, 20).
    m_pGrid->ScreenToClient(&rect);
    EXPECT_EQ(0, rect.left);
    EXPECT_EQ(20, rect.top);

    m_pGrid->SetItemText(1, 2, "最新价");
    // The list for cell (1, 0) is still open here; the double click on (1, 2) gives one with that
    // cell's name selected.
    DoubleClick(100, 30);
    ASSERT_NE(nullptr, m_pGrid->GetItemList());
    EXPECT_EQ(51, m_pGrid->GetItemList()->GetCount());
    EXPECT_EQ(24, m_pGrid->GetItemList()->GetCurSel());

    // This name is not among the 51 items, so it is added at the end as entry 51 and selected.
    m_pGrid->SetItemText(2, 0, "自选");
    DoubleClick(20, 50);
    std::vector<std::string> entries = ListEntries();
    ASSERT_EQ(52u, entries.size());
    EXPECT_EQ("自选", entries[51]);
    EXPECT_EQ(51, m_pGrid->GetItemList()->GetCurSel());
}

TEST_F(PriTableGridTest, APickLandsRedInTheLabelAndYellowBesideItAtTheNextClick)
{
    MakeWhiteGrid(3, 4, 40, 20);
    DoubleClick(20, 50);
    // SetCurSel sends no CBN_SELCHANGE by itself, so the test has to send the message to the grid
    // after it.
    CComboBox* pList = m_pGrid->GetItemList();
    ASSERT_NE(nullptr, pList);
    // The user picks an entry: the list tells its parent.
    pList->SetCurSel(24);
    ::SendMessage(m_pGrid->m_hWnd, WM_COMMAND, MAKEWPARAM(PRITABLE_ITEM_LIST_ID, CBN_SELCHANGE), (LPARAM)pList->m_hWnd);
    // The pick alone leaves the cell as it was; the text is written when the next click closes the
    // list.
    EXPECT_EQ("", std::string((LPCTSTR)m_pGrid->GetItemText(2, 0)));
    Click(140, 10);
    EXPECT_EQ(nullptr, ItemList());
    EXPECT_EQ("最新价", std::string((LPCTSTR)m_pGrid->GetItemText(2, 0)));
    EXPECT_EQ(RGB(255, 0, 0), m_pGrid->GetItemFgColour(2, 0));
    EXPECT_EQ("最新价", std::string((LPCTSTR)m_pGrid->GetItemText(2, 1)));
    EXPECT_EQ(RGB(255, 255, 0), m_pGrid->GetItemFgColour(2, 1));
    EXPECT_EQ(0, m_pGrid->GetCurrentRow());
    EXPECT_EQ(3, m_pGrid->GetCurrentColumn());
    PriTableItem item;
    ASSERT_TRUE(m_pGrid->GetCellItem(2, 1, &item));
    // The title id is 26 although the name is entry 24 in the list, so the two numbers must not be
    // mixed up.
    EXPECT_EQ(26, item.nTitleId);
    EXPECT_STREQ("最新价", item.szName);
    m_pGrid->SetItemText(0, 0, "委 差");
    EXPECT_FALSE(m_pGrid->GetCellItem(0, 0, &item));

    // No pick: the cell is emptied.
    DoubleClick(20, 50);
    ASSERT_NE(nullptr, m_pGrid->GetItemList());
    // Taking the selection away and then closing the list replaces the name from the first pick
    // with an empty text.
    m_pGrid->GetItemList()->SetCurSel(-1);
    ::SendMessage(m_pGrid->m_hWnd, WM_COMMAND, MAKEWPARAM(PRITABLE_ITEM_LIST_ID, CBN_SELCHANGE),
                  (LPARAM)m_pGrid->GetItemList()->m_hWnd);
    Click(140, 10);
    EXPECT_EQ("", std::string((LPCTSTR)m_pGrid->GetItemText(2, 0)));
}

TEST_F(PriTableGridTest, RightButtonScrollAndDisablingCloseOrIgnore)
{
    MakeWhiteGrid(3, 4, 40, 20);
    DoubleClick(20, 30);
    ASSERT_NE(nullptr, ItemList());
    // The release at (100, 50) closes the list and makes cell (2, 2) current.
    Mouse(WM_RBUTTONUP, 100, 50);
    EXPECT_EQ(nullptr, ItemList());
    EXPECT_EQ(2, m_pGrid->GetCurrentRow());
    EXPECT_EQ(2, m_pGrid->GetCurrentColumn());

    DoubleClick(20, 30);
    ASSERT_NE(nullptr, ItemList());
    ::SendMessage(m_pGrid->m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(nullptr, ItemList());
    // When scrolling closes the list, the focus has to be on the grid.
    EXPECT_EQ(m_pGrid->m_hWnd, ::GetFocus());
    DoubleClick(20, 30);
    ::SendMessage(m_pGrid->m_hWnd, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(nullptr, ItemList());

    // Disabled, as in the table: no hover, no toggling, no list, no current cell.
    int nRowBefore = m_pGrid->GetCurrentRow();
    m_pGrid->EnableWindow(FALSE);
    Mouse(WM_MOUSEMOVE, 40, 10);
    EXPECT_NE(m_pGrid->m_hWnd, ::GetCapture());
    Mouse(WM_LBUTTONDOWN, 40, 10, MK_LBUTTON);
    EXPECT_EQ(0, GetFlags(PRITABLE_LINES_VERT)[1]);
    Mouse(WM_LBUTTONDBLCLK, 20, 30, MK_LBUTTON);
    EXPECT_EQ(nullptr, ItemList());
    Mouse(WM_RBUTTONUP, 60, 50);
    EXPECT_EQ(nRowBefore, m_pGrid->GetCurrentRow());
    // The ignored right click was on row 2, so an unchanged row proves something only if the
    // current row was another one before.
    EXPECT_NE(2, nRowBefore);
    // The grid must take the mouse again, or the next right click would be ignored just for being
    // disabled.
    m_pGrid->EnableWindow(TRUE);

    // An empty grid has no current cell.
    m_pGrid->SetRowCount(0);
    Mouse(WM_RBUTTONUP, 20, 10);
    EXPECT_EQ(-1, m_pGrid->GetCurrentRow());
    EXPECT_EQ(-1, m_pGrid->GetCurrentColumn());
}
