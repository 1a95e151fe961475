// Keys move the focus; clicks focus, drags select; border drags resize.
#include "GridTestSupport.h"
#include <vector>

using namespace GridTest;

namespace
{
// Each test starts from the same grid: row 0 and column 0 are fixed, rows 1 to 29 and columns 1 to
// 7 scroll, the window has the keyboard focus, and no cell is the focus cell until a test or an
// input sets one.
class GridInputTest : public GridHostedTest
{
protected:
    void SetUp() override
    {
        GridHostedTest::SetUp();
        // The rows take 600 pixels and the columns 400, so both scroll bars appear. Their
        // thickness is added to the window size to leave the same client area under any system
        // metrics.
        CreateGrid(m_grid, 300 + ::GetSystemMetrics(SM_CXVSCROLL), 200 + ::GetSystemMetrics(SM_CYHSCROLL));
        // 30 rows of 20 pixels, 8 columns of 50: a 300 x 200 client area, 9 rows and 5 columns in view.
        m_grid.SetRowCount(30);
        m_grid.SetColumnCount(8);
        m_grid.SetFixedRowCount(1);
        m_grid.SetFixedColumnCount(1);
        for (int r = 0; r < 30; r++)
            m_grid.SetRowHeight(r, 20);
        for (int c = 0; c < 8; c++)
            m_grid.SetColumnWidth(c, 50);
        m_grid.ResetScrollBars();
        m_grid.SetFocus();
        // Width calls recorded during the set-up are dropped, so the border tests can count from
        // zero.
        m_grid.m_widthCalls.clear();
    }
    // Capture goes before the base class tears down, so a press that a failed test left without
    // its release cannot hold the mouse in the next one.
    void TearDown() override
    {
        ::ReleaseCapture();
        GridHostedTest::TearDown();
    }
    CRecordingGrid m_grid;
};

struct KeyCase
{
    const char* pszName;
    std::vector<UINT> keys;
    CCellID start;
    CCellID focus;
    // Expected first scrollable row in view after the last key; 1 means not scrolled, since row 0
    // is fixed.
    int nTopRow;
};

class GridKeyTest : public GridInputTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(GridKeyTest, KeysMoveTheFocusIntoView)
{
    const KeyCase& c = GetParam();
    // The start is set by call and scrolled into view first, so any later scrolling comes from the
    // keys alone.
    m_grid.SetFocusCell(c.start);
    m_grid.EnsureVisible(c.start);
    for (UINT nKey : c.keys)
        KeyDown(m_grid.m_hWnd, nKey);
    EXPECT_EQ(c.focus, m_grid.GetFocusCell());
    EXPECT_TRUE(m_grid.GetItemState(c.focus.row, c.focus.col) & GVIS_FOCUSED);
    EXPECT_TRUE(m_grid.IsCellVisible(c.focus));
    EXPECT_EQ(c.nTopRow, m_grid.GetTopleftNonFixedCell().row);
    // The selection follows a plain move: the focus cell alone.
    if (c.focus != c.start)
    {
        // Cases that end where they began, such as up_at_the_first_row, make no claim here: their
        // focus was placed by SetFocusCell and no key moved it.
        EXPECT_EQ(CCellRange(c.focus.row, c.focus.col, c.focus.row, c.focus.col), m_grid.GetSelectedCellRange());
    }
}

// Nine rows fit below the header: (200 - 20) / 20. Nine downs from row 1 reach row 10, and the top
// becomes 2 so that rows 2 to 10 show; a page moves just as far. Two pages reach row 19 with 11 on
// top, and a page back lands on 10, above the view, which makes 10 the top. End keeps the column
// and goes to row 29, with 29 - 9 + 1 = 21 on top; row 28 is still in that view, so the top stays.
const KeyCase kKeyCases[] = {
    {"down_twice", {VK_DOWN, VK_DOWN}, CCellID(1, 1), CCellID(3, 1), 1},
    {"up_at_the_first_row", {VK_UP}, CCellID(1, 1), CCellID(1, 1), 1},
    {"left_at_the_first_column", {VK_LEFT}, CCellID(1, 1), CCellID(1, 1), 1},
    {"right_to_the_last_column",
     {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT},
     CCellID(1, 1),
     CCellID(1, 7),
     1},
    {"down_past_the_view",
     {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN},
     CCellID(1, 2),
     CCellID(10, 2),
     2},
    {"page_down", {VK_NEXT}, CCellID(1, 1), CCellID(10, 1), 2},
    {"page_down_twice_then_up", {VK_NEXT, VK_NEXT, VK_PRIOR}, CCellID(1, 1), CCellID(10, 1), 10},
    {"end", {VK_END}, CCellID(4, 3), CCellID(29, 3), 21},
    {"end_then_home", {VK_END, VK_HOME}, CCellID(4, 3), CCellID(1, 3), 1},
    {"end_then_up", {VK_END, VK_UP}, CCellID(1, 1), CCellID(28, 1), 21},
};

// The case name becomes the test name's suffix, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GridKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.pszName); });

// Moving keys start from the focus cell. Without one they must neither invent a cell nor report a
// selection.
TEST_F(GridInputTest, KeysWithoutAFocusCellMoveNothing)
{
    KeyDown(m_grid.m_hWnd, VK_DOWN);
    KeyDown(m_grid.m_hWnd, VK_NEXT);
    EXPECT_FALSE(m_grid.GetFocusCell().IsValid());
    EXPECT_EQ(0, m_grid.m_nSelecting);
}

TEST_F(GridInputTest, ShiftExtendsTheSelectionFromItsStart)
{
    m_grid.SetFocusCell(2, 2);
    // No click has placed the selection's start here, so it is set by hand; the extended range is
    // measured from it.
    m_grid.SetSelectionStartCell(CCellID(2, 2));
    {
        // Shift is held for this block only. The focus goes from (2, 2) to (3, 2) and then (3, 3),
        // while the start stays at (2, 2).
        CKeyHeld shift(VK_SHIFT);
        KeyDown(m_grid.m_hWnd, VK_DOWN);
        KeyDown(m_grid.m_hWnd, VK_RIGHT);
    }
    EXPECT_EQ(CCellID(3, 3), m_grid.GetFocusCell());
    EXPECT_EQ(CCellRange(2, 2, 3, 3), m_grid.GetSelectedCellRange());
    // One report for each key, unlike a drag, which reports once at its end.
    EXPECT_EQ(2, m_grid.m_nSelecting);
}

TEST_F(GridInputTest, AClickFocusesAndSelectsTheCell)
{
    Click(m_grid, CellCenter(m_grid, 2, 3));
    EXPECT_EQ(CCellID(2, 3), m_grid.GetFocusCell());
    EXPECT_EQ(CCellRange(2, 3, 2, 3), m_grid.GetSelectedCellRange());
    EXPECT_EQ(CCellID(2, 3), m_grid.GetSelectionStartCell());
    EXPECT_EQ(1, m_grid.m_nSelecting);
    // A click on a fixed cell moves nothing.
    Click(m_grid, CellCenter(m_grid, 0, 4));
    // Cell (0, 4) lies in the header row: focus and selection count keep their values from the
    // first click.
    EXPECT_EQ(CCellID(2, 3), m_grid.GetFocusCell());
    EXPECT_EQ(1, m_grid.m_nSelecting);
    // Both clicks must have given back any capture taken at the press.
    EXPECT_EQ(NULL, ::GetCapture());
}

TEST_F(GridInputTest, ADragSelectsTheSpannedCellsOnceAGesture)
{
    MouseDown(m_grid, CellCenter(m_grid, 2, 1));
    EXPECT_EQ(m_grid.m_hWnd, ::GetCapture());
    MouseMove(m_grid, CellCenter(m_grid, 3, 2));
    MouseMove(m_grid, CellCenter(m_grid, 4, 3));
    // While the button is down the selection is not yet reported; the count rises at the release,
    // however many moves came between.
    EXPECT_EQ(0, m_grid.m_nSelecting);
    MouseUp(m_grid, CellCenter(m_grid, 4, 3));
    EXPECT_EQ(CCellRange(2, 1, 4, 3), m_grid.GetSelectedCellRange());
    EXPECT_EQ(9, m_grid.GetSelectedCount());
    // The focus stays where the press landed and does not follow the mouse to (4, 3).
    EXPECT_EQ(CCellID(2, 1), m_grid.GetFocusCell());
    EXPECT_EQ(1, m_grid.m_nSelecting);
    EXPECT_EQ(NULL, ::GetCapture());

    // Backwards over the fixed column: the selection keeps to scrollable cells.
    MouseDown(m_grid, CellCenter(m_grid, 5, 3));
    // x = 5 is inside the fixed column, so the column is taken as 1 instead of 0. The drag runs up
    // and to the left, yet the range comes out with its smaller row and column first.
    MouseMove(m_grid, CPoint(5, CellCenter(m_grid, 4, 0).y));
    MouseUp(m_grid, CPoint(5, CellCenter(m_grid, 4, 0).y));
    EXPECT_EQ(CCellRange(4, 1, 5, 3), m_grid.GetSelectedCellRange());
    EXPECT_EQ(2, m_grid.m_nSelecting);

    // Shift and a click: from the selection's start.
    Click(m_grid, CellCenter(m_grid, 7, 4), MK_SHIFT);
    // The start is still (5, 3), where the last press landed, and not (4, 1), the first corner of
    // the range that drag left.
    EXPECT_EQ(CCellRange(5, 3, 7, 4), m_grid.GetSelectedCellRange());
    EXPECT_EQ(3, m_grid.m_nSelecting);
}

TEST_F(GridInputTest, WithSelectionOffClicksAndDragsOnlyFocus)
{
    m_grid.SetSelectedRange(1, 1, 2, 2);
    m_grid.EnableSelection(FALSE);
    // Turning selection off also drops a range that was already selected.
    EXPECT_FALSE(m_grid.GetSelectedCellRange().IsValid());
    MouseDown(m_grid, CellCenter(m_grid, 2, 1));
    MouseMove(m_grid, CellCenter(m_grid, 4, 3));
    MouseUp(m_grid, CellCenter(m_grid, 4, 3));
    EXPECT_EQ(CCellID(2, 1), m_grid.GetFocusCell());
    EXPECT_FALSE(m_grid.GetSelectedCellRange().IsValid());
    KeyDown(m_grid.m_hWnd, VK_DOWN);
    EXPECT_EQ(CCellID(3, 1), m_grid.GetFocusCell());
    EXPECT_FALSE(m_grid.GetSelectedCellRange().IsValid());
    // The call is refused as well as the mouse and the keys: with selection off, no route may
    // leave a range or raise the count.
    m_grid.SelectAllCells();
    EXPECT_FALSE(m_grid.GetSelectedCellRange().IsValid());
    EXPECT_EQ(0, m_grid.m_nSelecting);
}

TEST_F(GridInputTest, SelectAllTakesEveryScrollableCell)
{
    m_grid.SelectAllCells();
    // Fixed cells stay out: rows 1 to 29 by columns 1 to 7 make 203 cells.
    EXPECT_EQ(CCellRange(1, 1, 29, 7), m_grid.GetSelectedCellRange());
    EXPECT_EQ(29 * 7, m_grid.GetSelectedCount());
    m_grid.ResetSelectedRange();
    EXPECT_EQ(0, m_grid.GetSelectedCount());
}

struct BorderDragCase
{
    const char* pszName;
    BOOL bColumn; // column border in the header row, else row border in the fixed column
    int nOffset;  // pixels from the border where the press lands
    BOOL bResizeOn;
    // Expected outcome, for both the hit test and the drag itself.
    BOOL bResizes;
};

class GridBorderDragTest : public GridInputTest, public ::testing::WithParamInterface<BorderDragCase>
{
};

TEST_P(GridBorderDragTest, BorderDragsResizeWithinTheCaptureRange)
{
    const BorderDragCase& c = GetParam();
    m_grid.SetColumnResize(c.bResizeOn);
    m_grid.SetRowResize(c.bResizeOn);
    // The offsets in the cases are chosen around a range of 3 pixels. With another range they
    // would prove nothing, so the test stops here.
    ASSERT_EQ(3, m_grid.GetResizeCaptureRange());
    if (c.bColumn)
    {
        // The border between columns 1 and 2 lies at x = 100.
        CPoint down(100 + c.nOffset, 10);
        // The hit test has to agree with what the drag then does, also when resizing is switched
        // off.
        EXPECT_EQ(c.bResizes, m_grid.MouseOverColumnResizeArea(down));
        EXPECT_FALSE(m_grid.MouseOverColumnResizeArea(CPoint(100, 30))); // below the header
        MouseDown(m_grid, down);
        MouseMove(m_grid, CPoint(140, 10));
        MouseUp(m_grid, CPoint(140, 10));
        // Column 1 begins at x = 50 and the release is at 140, giving 90. The press offset is not
        // carried over: a press at 97 or 103 gives the same width.
        EXPECT_EQ(c.bResizes ? 90 : 50, m_grid.GetColumnWidth(1));
        // A whole gesture sets the width once, although it has both a move and a release.
        EXPECT_EQ(c.bResizes ? 1u : 0u, m_grid.m_widthCalls.size());
        if (c.bResizes)
        {
            EXPECT_EQ(std::make_pair(1, 90), m_grid.m_widthCalls[0]);
        }
    }
    else
    {
        // The border between rows 2 and 3 lies at y = 60.
        CPoint down(20, 60 + c.nOffset);
        EXPECT_EQ(c.bResizes, m_grid.MouseOverRowResizeArea(down));
        MouseDown(m_grid, down);
        // There is no move in between, so the release alone must settle the height. Row 2 begins
        // at y = 40, and 75 - 40 = 35.
        MouseUp(m_grid, CPoint(20, 75));
        EXPECT_EQ(c.bResizes ? 35 : 20, m_grid.GetRowHeight(2));
    }
    EXPECT_EQ(NULL, ::GetCapture());
}

// Offsets from -3 to 3 hit the border, while 5 and -6 miss it. The cases with resizing off press
// exactly on the border, so only the switch can stop them.
const BorderDragCase kBorderCases[] = {
    {"column_on_the_border", TRUE, 0, TRUE, TRUE},          {"column_inside_the_range_left", TRUE, -3, TRUE, TRUE},
    {"column_inside_the_range_right", TRUE, 3, TRUE, TRUE}, {"column_outside_the_range", TRUE, 5, TRUE, FALSE},
    {"column_resizing_off", TRUE, 0, FALSE, FALSE},         {"row_on_the_border", FALSE, 1, TRUE, TRUE},
    {"row_outside_the_range", FALSE, -6, TRUE, FALSE},      {"row_resizing_off", FALSE, 0, FALSE, FALSE},
};

INSTANTIATE_TEST_SUITE_P(Cases, GridBorderDragTest, ::testing::ValuesIn(kBorderCases),
                         [](const ::testing::TestParamInfo<BorderDragCase>& info)
                         { return std::string(info.param.pszName); });

// x = 150 is the right border of column 2, as three columns of 50 end there, and y = 10 is in the
// header. The column to the left of the border is the one fitted.
TEST_F(GridInputTest, DoubleClickOnABorderFitsTheColumn)
{
    m_grid.SetItemText(3, 2, "一段相当长的文字，比一列宽");
    ::SendMessageW(m_grid.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(150, 10));
    ::ReleaseCapture();
    // The text is measured with the grid's default font, which cell (3, 2) uses. The old font goes
    // back into the DC before the DC is released.
    CDC* pDC = m_grid.GetDC();
    CFont* pOld = pDC->SelectObject(CFont::FromHandle(m_grid.GetFontHandle(NULL)));
    int nText = pDC->GetTextExtent(m_grid.GetItemText(3, 2)).cx;
    pDC->SelectObject(pOld);
    m_grid.ReleaseDC(pDC);
    EXPECT_GE(m_grid.GetColumnWidth(2), nText);
    // An upper bound too, so that a fit that is far too wide fails like one that cuts the text.
    EXPECT_LE(m_grid.GetColumnWidth(2), nText + 12);
}

// A negative delta scrolls down, from top row 1 to 4; the positive notch brings it back to 1. The
// casts keep the delta's sign within the 16-bit high word.
TEST_F(GridInputTest, WheelScrollsThreeRowsANotch)
{
    ::SendMessageW(m_grid.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA), 0);
    EXPECT_EQ(4, m_grid.GetTopleftNonFixedCell().row);
    ::SendMessageW(m_grid.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(1, m_grid.GetTopleftNonFixedCell().row);
}
} // namespace

namespace
{
// A program grid whose focus hook selects the focus row (the quote list's way).
class CRowGrid : public CRecordingGrid
{
public:
    // The base call comes first, so the row selection is laid over whatever moving the focus did.
    // An invalid cell clears no selection here, and the previous focus cell is handed back as the
    // base does.
    CCellID SetFocusCell(CCellID cell) override
    {
        CCellID prev = CGridCtrl::SetFocusCell(cell);
        if (IsValid(cell))
        {
            // With selection off the grid holds no range, so it is turned on before one is set.
            EnableSelection(TRUE);
            SetSelectionStartCell(cell);
            SetSelectedRange(cell.row, GetFixedColumnCount(), cell.row, GetColumnCount() - 1);
        }
        return prev;
    }
};

class GridFocusHookTest : public GridHostedTest
{
};

// After a click or a key the grid selects the focus cell alone. That must not overwrite the wider
// range the hook has just set, or only (3, 2) would remain selected instead of columns 1 to 4 of
// row 3.
TEST_F(GridFocusHookTest, AFocusHooksSelectionOutlastsTheKitsOwn)
{
    CRowGrid grid;
    CreateGrid(grid);
    grid.SetRowCount(10);
    grid.SetColumnCount(5);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetFocus();
    Click(grid, CellCenter(grid, 3, 2));
    EXPECT_EQ(CCellID(3, 2), grid.GetFocusCell());
    EXPECT_EQ(CCellRange(3, 1, 3, 4), grid.GetSelectedCellRange());
    KeyDown(grid.m_hWnd, VK_DOWN);
    EXPECT_EQ(CCellID(4, 2), grid.GetFocusCell());
    EXPECT_EQ(CCellRange(4, 1, 4, 4), grid.GetSelectedCellRange());
    KeyDown(grid.m_hWnd, VK_END);
    EXPECT_EQ(CCellRange(9, 1, 9, 4), grid.GetSelectedCellRange());
    EXPECT_EQ(4, grid.GetSelectedCount());
}
} // namespace

namespace
{
class CNoSelectAllGrid : public CRecordingGrid
{
public:
    void SelectAllCells() override {}
};

TEST_F(GridInputTest, TheCornerAndCtrlASelectAllThroughTheHook)
{
    // This point is in cell (0, 0), fixed both as a row and as a column.
    Click(m_grid, CPoint(10, 10));
    EXPECT_EQ(CCellRange(1, 1, 29, 7), m_grid.GetSelectedCellRange());
    EXPECT_EQ(1, m_grid.m_nSelecting);
    m_grid.ResetSelectedRange();
    {
        CKeyHeld control(VK_CONTROL);
        KeyDown(m_grid.m_hWnd, 'A');
    }
    EXPECT_EQ(29 * 7, m_grid.GetSelectedCount());

    // A program grid whose select-all does nothing.
    CNoSelectAllGrid grid;
    CreateGrid(grid, 200, 100, 101);
    grid.SetRowCount(5);
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    Click(grid, CPoint(5, 5));
    // An empty override must be enough to stop the corner click. A selection here would mean that
    // the click bypasses the virtual call.
    EXPECT_FALSE(grid.GetSelectedCellRange().IsValid());
}
} // namespace
