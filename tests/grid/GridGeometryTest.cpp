// Cell rectangles, hit tests, visibility, scrolling and EnsureVisible.
#include "GridTestSupport.h"
#include "ResetCountingGrid.h"

#include <algorithm>

using namespace GridTest;

namespace
{
// Rows 20 pixels high, columns 50 wide; one fixed row and column.
void ShapeGeometryGrid(CGridCtrl& grid, int nRows, int nCols)
{
    // The totals come first because the fixed rows and columns are counted among them. A failed
    // ASSERT leaves this helper but not its caller.
    ASSERT_TRUE(grid.SetRowCount(nRows));
    ASSERT_TRUE(grid.SetColumnCount(nCols));
    ASSERT_TRUE(grid.SetFixedRowCount(1));
    ASSERT_TRUE(grid.SetFixedColumnCount(1));
    // Every size is set outright, so the expected rectangles do not depend on the grid's default
    // sizes.
    for (int r = 0; r < nRows; r++)
        grid.SetRowHeight(r, 20);
    for (int c = 0; c < nCols; c++)
        grid.SetColumnWidth(c, 50);
    // The scroll range follows from the sizes just set, so it is worked out again last.
    grid.ResetScrollBars();
}

// A point, whether fixed cells may answer, and the cell expected there.
struct HitCase
{
    int x, y;
    BOOL bAllowFixed;
    int nRow, nCol; // -1, -1: no cell
};

class GridGeometryTest : public GridHostedTest
{
protected:
    void SetUp() override
    {
        GridHostedTest::SetUp();
        CreateGrid(m_grid, 300, 200);
        // 10 rows of 20 fill the height of 200 exactly and 5 columns of 50 take 250 of 300, so no
        // bar is needed and cells start at their unscrolled places.
        ShapeGeometryGrid(m_grid, 10, 5);
    }
    // Room for both scroll bars around a 300 x 200 client area.
    void ShapeScrollingGrid(int nRows, int nCols)
    {
        ShapeGeometryGrid(m_grid, nRows, nCols);
        // The window grows by the thickness of both bars, which leaves the client area at 300 x
        // 200 once they show.
        m_grid.MoveWindow(0, 0, 300 + ::GetSystemMetrics(SM_CXVSCROLL), 200 + ::GetSystemMetrics(SM_CYHSCROLL));
        CRect client;
        m_grid.GetClientRect(&client);
        // All scroll numbers in the tests rest on this size; a missing bar or a border would shift
        // them, so it is checked here.
        ASSERT_EQ(CRect(0, 0, 300, 200), client);
    }
    CGridCtrl m_grid;
};

TEST_F(GridGeometryTest, CellRectanglesFollowWidthsAndHeights)
{
    // Left is the column times 50 and top the row times 20: cell (9, 4) starts at (200, 180).
    struct
    {
        int nRow, nCol;
        CRect expected;
    } const cases[] = {
        {0, 0, CRect(0, 0, 50, 20)},    {0, 1, CRect(50, 0, 100, 20)},   {1, 0, CRect(0, 20, 50, 40)},
        {1, 1, CRect(50, 20, 100, 40)}, {3, 2, CRect(100, 60, 150, 80)}, {9, 4, CRect(200, 180, 250, 200)},
    };
    for (const auto& c : cases)
    {
        CRect rect;
        ASSERT_TRUE(m_grid.GetCellRect(c.nRow, c.nCol, &rect));
        EXPECT_EQ(c.expected, rect) << c.nRow << "," << c.nCol;
        CPoint origin;
        ASSERT_TRUE(m_grid.GetCellOrigin(c.nRow, c.nCol, &origin));
        EXPECT_EQ(c.expected.TopLeft(), origin);
    }
    EXPECT_EQ(20, m_grid.GetFixedRowHeight());
    EXPECT_EQ(50, m_grid.GetFixedColumnWidth());
    // The virtual size counts the fixed cells too: 5 x 50 wide and 10 x 20 high.
    EXPECT_EQ(250, m_grid.GetVirtualWidth());
    EXPECT_EQ(200, m_grid.GetVirtualHeight());
}

TEST_F(GridGeometryTest, HitTestsAtBordersWithAndWithoutFixedCells)
{
    // A cell owns its left and top edge but not its right and bottom one: x = 49 is column 0 and x
    // = 50 column 1. A point over a fixed cell gives no cell when those are not allowed, and
    // neither do points past the last column at 250, past the last row at 200, or left of 0.
    const HitCase cases[] = {
        {0, 0, TRUE, 0, 0},       {0, 0, FALSE, -1, -1},   {49, 19, TRUE, 0, 0},    {50, 19, TRUE, 0, 1},
        {49, 20, TRUE, 1, 0},     {50, 20, TRUE, 1, 1},    {50, 20, FALSE, 1, 1},   {99, 39, FALSE, 1, 1},
        {100, 40, FALSE, 2, 2},   {60, 10, FALSE, -1, -1}, {10, 60, FALSE, -1, -1}, {249, 199, TRUE, 9, 4},
        {250, 100, TRUE, -1, -1}, {299, 10, TRUE, -1, -1}, {-1, 10, TRUE, -1, -1},  {10, 200, TRUE, -1, -1},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(CCellID(c.nRow, c.nCol), m_grid.GetCellFromPt(CPoint(c.x, c.y), c.bAllowFixed))
            << "(" << c.x << "," << c.y << ") fixed " << c.bAllowFixed;
}

TEST_F(GridGeometryTest, ScrolledCellsMoveUnderTheFixedOnes)
{
    ShapeScrollingGrid(30, 12);
    // 29 rows below the header in a 180-pixel view; 11 columns in a 250-pixel view.
    EXPECT_EQ(29 * 20 - 180, m_grid.GetVScrollMax());
    EXPECT_EQ(11 * 50 - 250, m_grid.GetHScrollMax());
    // A line is one whole row or column: two down hide rows 1 and 2 (offset 40), one right hides
    // column 1 (offset 50).
    m_grid.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    m_grid.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    m_grid.SendMessage(WM_HSCROLL, SB_LINERIGHT);
    EXPECT_EQ(CCellID(3, 2), m_grid.GetTopleftNonFixedCell());
    EXPECT_EQ(40, m_grid.GetScrollPos32(SB_VERT));
    EXPECT_EQ(50, m_grid.GetScrollPos32(SB_HORZ));

    CRect rect;
    ASSERT_TRUE(m_grid.GetCellRect(3, 2, &rect));
    // This is where (1, 1) stood before scrolling.
    EXPECT_EQ(CRect(50, 20, 100, 40), rect);
    ASSERT_TRUE(m_grid.GetCellRect(1, 1, &rect));
    // A cell scrolled away still gets a rectangle: left 50 - 50 = 0 and top 20 - 40 = -20. It lies
    // beneath the fixed cells, so success here does not mean the cell can be seen.
    EXPECT_EQ(CRect(0, -20, 50, 0), rect);
    // The header row and column stay.
    ASSERT_TRUE(m_grid.GetCellRect(0, 2, &rect));
    // A header cell follows the scrolling along one axis: (0, 2) moves left with its column but
    // keeps top 0.
    EXPECT_EQ(CRect(50, 0, 100, 20), rect);
    ASSERT_TRUE(m_grid.GetCellRect(3, 0, &rect));
    EXPECT_EQ(CRect(0, 20, 50, 40), rect);

    // The hit test must undo the same offsets that GetCellRect applies, so these points lead back
    // to the cells above.
    EXPECT_EQ(CCellID(3, 2), m_grid.GetCellFromPt(CPoint(50, 20), FALSE));
    EXPECT_EQ(CCellID(0, 2), m_grid.GetCellFromPt(CPoint(50, 0), TRUE));
    EXPECT_EQ(CCellID(3, 0), m_grid.GetCellFromPt(CPoint(0, 20), TRUE));
    EXPECT_FALSE(m_grid.IsCellVisible(1, 1));
    EXPECT_FALSE(m_grid.IsCellVisible(2, 2));
    EXPECT_TRUE(m_grid.IsCellVisible(3, 2));
    EXPECT_TRUE(m_grid.IsCellVisible(0, 2));
    // A fixed column's cell is hidden along with its row.
    EXPECT_TRUE(m_grid.IsCellVisible(2, 0) == FALSE);

    CCellRange visible = m_grid.GetVisibleNonFixedCellRange();
    EXPECT_EQ(3, visible.GetMinRow());
    EXPECT_EQ(2, visible.GetMinCol());
    // 180 pixels show 9 rows, 3 to 11, and 250 pixels show 5 columns, 2 to 6.
    EXPECT_EQ(3 + 9 - 1, visible.GetMaxRow());
    EXPECT_EQ(2 + 5 - 1, visible.GetMaxCol());

    m_grid.SendMessage(WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(m_grid.GetVScrollMax(), m_grid.GetScrollPos32(SB_VERT));
    // The largest offset, 400, hides 20 rows, so row 21 leads and row 29 ends the view.
    EXPECT_EQ(21, m_grid.GetTopleftNonFixedCell().row);
    m_grid.SendMessage(WM_VSCROLL, SB_PAGEUP);
    // A page is the 9 rows that fit the view: 21 - 9 = 12, and back again.
    EXPECT_EQ(12, m_grid.GetTopleftNonFixedCell().row);
    m_grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(21, m_grid.GetTopleftNonFixedCell().row);
    m_grid.SendMessage(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(1, m_grid.GetTopleftNonFixedCell().row);
    m_grid.SendMessage(WM_VSCROLL, SB_LINEUP);
    // A line up from the very top stays at 0 and does not go negative.
    EXPECT_EQ(0, m_grid.GetScrollPos32(SB_VERT));
}

TEST_F(GridGeometryTest, EnsureVisibleScrollsJustEnough)
{
    ShapeScrollingGrid(30, 12);
    // The cases share one grid, and each starts from the position the one before left, so their
    // order matters. Row 20 as the last of 9 visible rows puts row 12 on top; (29, 11) as the last
    // of 9 rows and 5 columns gives 21 and 7.
    struct
    {
        int nRow, nCol;
        int nTopRow, nLeftCol;
    } const cases[] = {
        {5, 3, 1, 1},    // already in view
        {20, 1, 12, 1},  // below: ends at the bottom of the view
        {29, 11, 21, 7}, // the last cell
        {2, 2, 2, 2},    // above and left: comes to the top left
        {0, 0, 2, 2},    // fixed cells scroll nothing
    };
    for (const auto& c : cases)
    {
        m_grid.EnsureVisible(c.nRow, c.nCol);
        EXPECT_EQ(CCellID(c.nTopRow, c.nLeftCol), m_grid.GetTopleftNonFixedCell()) << c.nRow << "," << c.nCol;
        EXPECT_TRUE(m_grid.IsCellVisible(c.nRow, c.nCol));
        CRect rect, client;
        m_grid.GetCellRect(c.nRow, c.nCol, &rect);
        m_grid.GetClientRect(&client);
        // The whole cell must lie inside the client area, not just a part of it.
        EXPECT_LE(rect.bottom, client.bottom);
        EXPECT_LE(rect.right, client.right);
    }
}

TEST_F(GridGeometryTest, ThumbDroppedBeyond65535LandsThere)
{
    ShapeGeometryGrid(m_grid, 20000, 3);
    ASSERT_GT(m_grid.GetVScrollMax(), 300000);
    // The bar holds the 32-bit position; the message carries only its low 16 bits.
    const int nDropped = 70000;
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    // Only the position is set; the bar keeps the range and page the grid gave it.
    si.fMask = SIF_POS;
    si.nPos = nDropped;
    ::SetScrollInfo(m_grid.m_hWnd, SB_VERT, &si, FALSE);
    m_grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, nDropped & 0xFFFF));
    // The low 16 bits of 70000 are 4464, which would lead to row 224. To land at 70000 the grid
    // has to read the position from the bar.
    EXPECT_EQ(nDropped, m_grid.GetVScrollOffset());
    EXPECT_EQ(nDropped, m_grid.GetScrollPos32(SB_VERT));
    // 70000 / 20 hides 3500 rows below the fixed one, so row 3501 is on top.
    EXPECT_EQ(1 + nDropped / 20, m_grid.GetTopleftNonFixedCell().row);

    // Further down, near the end.
    const int nLate = m_grid.GetVScrollMax() - 20;
    si.nPos = nLate;
    ::SetScrollInfo(m_grid.m_hWnd, SB_VERT, &si, FALSE);
    // The same holds while the thumb is being dragged, not just when it is dropped.
    m_grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, nLate & 0xFFFF));
    EXPECT_EQ(nLate, m_grid.GetVScrollOffset());
    EXPECT_EQ(1 + nLate / 20, m_grid.GetTopleftNonFixedCell().row);
}

TEST_F(GridGeometryTest, ScrollPositionsStayInRangeWhenTheGridShrinks)
{
    ShapeGeometryGrid(m_grid, 200, 3);
    m_grid.SendMessage(WM_VSCROLL, SB_BOTTOM);
    ASSERT_GT(m_grid.GetScrollPos32(SB_VERT), 0);
    m_grid.SetRowCount(5);
    // 5 rows take 100 of the 200 pixels, so nothing is left to scroll. The old offset must return
    // to 0, or the top row would lie beyond the remaining ones.
    EXPECT_EQ(0, m_grid.GetVScrollMax());
    EXPECT_EQ(0, m_grid.GetScrollPos32(SB_VERT));
    EXPECT_EQ(1, m_grid.GetTopleftNonFixedCell().row);
}
} // namespace

namespace
{
TEST_F(GridGeometryTest, ABarMovedDirectlyScrollsTheCells)
{
    ShapeScrollingGrid(30, 12);
    // A program grid sets its bar itself (the quote list's own scroll position setter).
    m_grid.CWnd::SetScrollPos(SB_VERT, 60);
    EXPECT_EQ(CCellID(4, 1), m_grid.GetTopleftNonFixedCell());
    EXPECT_EQ(60, m_grid.GetVScrollOffset());
    CRect rect;
    ASSERT_TRUE(m_grid.GetCellRect(4, 1, &rect));
    EXPECT_EQ(CRect(50, 20, 100, 40), rect);
    m_grid.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    // The line down continues from the bar's 60 to 80, not from an older offset.
    EXPECT_EQ(CCellID(5, 1), m_grid.GetTopleftNonFixedCell());
}
} // namespace

namespace
{
// One input of PlanScrollBars with the plan expected for it. The content sizes leave out the fixed
// rows and columns.
struct PlanCase
{
    const char* pszName;
    int cxContent, cyContent; // scrollable columns' width and rows' height
    BOOL bHorzAllowed, bVertAllowed;
    BOOL bHorz, bVert;
    int nVisibleWidth, nVisibleHeight;
};

// A 300 x 200 area, fixed columns 50 wide and fixed rows 20 high, bars 17 thick:
// room for 250 x 180 without bars, 233 x 163 beside both.
TEST(GridScrollBarPlan, EachBarCountsTheOthersRoomOnlyWhenItShows)
{
    // With content 240 x 500 the rows overflow 180, their bar leaves 233 for 240, and so the
    // second bar follows and cuts the height to 163. With 240 x 170 both fit while no bar shows,
    // so neither bar may be justified by the other. A bar that is not allowed takes no room:
    // without the vertical one, 240 still fits in 250.
    const PlanCase cases[] = {
        {"fits", 250, 180, TRUE, TRUE, FALSE, FALSE, 250, 180},
        {"rows only, columns fit beside the bar", 233, 500, TRUE, TRUE, FALSE, TRUE, 233, 180},
        {"rows, columns fit only without the bar", 240, 500, TRUE, TRUE, TRUE, TRUE, 233, 163},
        {"columns only, rows fit above the bar", 400, 163, TRUE, TRUE, TRUE, FALSE, 250, 163},
        {"columns, rows fit only without the bar", 400, 170, TRUE, TRUE, TRUE, TRUE, 233, 163},
        {"both overflow", 1040, 2460, TRUE, TRUE, TRUE, TRUE, 233, 163},
        {"just inside both without bars", 240, 170, TRUE, TRUE, FALSE, FALSE, 250, 180},
        {"vertical bar not allowed", 240, 500, TRUE, FALSE, FALSE, FALSE, 250, 180},
        {"vertical not allowed, columns overflow", 400, 500, TRUE, FALSE, TRUE, FALSE, 250, 163},
        {"horizontal bar not allowed", 400, 170, FALSE, TRUE, FALSE, FALSE, 250, 180},
        {"neither allowed", 1040, 2460, FALSE, FALSE, FALSE, FALSE, 250, 180},
    };
    for (const PlanCase& c : cases)
    {
        // The plan follows from the arguments alone and needs no window: client area, fixed part,
        // scrollable content, permissions and bar thickness.
        const CGridCtrl::ScrollBarPlan plan =
            CGridCtrl::PlanScrollBars(CSize(300, 200), CSize(50, 20), CSize(c.cxContent, c.cyContent),
                                      c.bHorzAllowed, c.bVertAllowed, CSize(17, 17));
        EXPECT_EQ(c.bHorz, plan.bHorz) << c.pszName;
        EXPECT_EQ(c.bVert, plan.bVert) << c.pszName;
        EXPECT_EQ(c.nVisibleWidth, plan.nVisibleWidth) << c.pszName;
        EXPECT_EQ(c.nVisibleHeight, plan.nVisibleHeight) << c.pszName;
    }
}

using CResetCountingGridCtrl = CResetCountingGrid<CGridCtrl>;

// Starts without a grid, since each case needs a counting grid that has not shown a bar yet.
class GridScrollBarsTest : public GridHostedTest
{
};

// Columns wider than the area and many rows, set on a grid that shows no bar yet:
// both bars appear in one reset, and the resets their WM_SIZE asks for do not
// toggle them again (they did, nested ever deeper, for seconds).
TEST_F(GridScrollBarsTest, BothBarsSettleInOneReset)
{
    const int cxBar = ::GetSystemMetrics(SM_CXVSCROLL), cyBar = ::GetSystemMetrics(SM_CYHSCROLL);
    // The window leaves 330 x 230 beside the fixed cells. The first size overflows both ways. The
    // other two overflow one way and exceed the remaining room by half a bar once the first bar
    // shows: with bars of 17, 322 fits in 330 but not in 313.
    for (const CSize content : {CSize(1040, 2460), CSize(330 - cxBar / 2, 2460), CSize(1040, 230 - cyBar / 2)})
    {
        CResetCountingGridCtrl grid;
        CreateGrid(grid, 380, 250);
        // The rows and columns are shaped with redraw off so that no bar appears yet; the check of
        // the style below confirms it.
        grid.SetRedraw(FALSE);
        ASSERT_TRUE(grid.SetRowCount(2));
        ASSERT_TRUE(grid.SetColumnCount(2));
        ASSERT_TRUE(grid.SetFixedRowCount(1));
        ASSERT_TRUE(grid.SetFixedColumnCount(1));
        grid.SetRowHeight(0, 20);
        grid.SetColumnWidth(0, 50);
        // One scrollable row and one scrollable column carry the whole content size, so it is met
        // to the pixel.
        grid.SetRowHeight(1, content.cy);
        grid.SetColumnWidth(1, content.cx);
        grid.SetRedraw(TRUE, FALSE);
        ASSERT_EQ(0u, grid.GetStyle() & (WS_HSCROLL | WS_VSCROLL)) << "no bar before the reset";
        // Cleared after the shaping, so just the reset below and those it causes are counted.
        grid.m_nResets = grid.m_nDeepest = 0;
        grid.ResetScrollBars();
        EXPECT_EQ(WS_HSCROLL | WS_VSCROLL, grid.GetStyle() & (WS_HSCROLL | WS_VSCROLL)) << content.cx;
        CRect client;
        grid.GetClientRect(&client);
        EXPECT_EQ(CRect(0, 0, 380 - cxBar, 250 - cyBar), client) << content.cx;
        // The range is the content less the view: with bars of 17, a height of 2460 leaves 2460 -
        // 213 = 2247.
        EXPECT_EQ(content.cy - (250 - cyBar - 20), grid.GetVScrollMax()) << content.cx;
        EXPECT_EQ(content.cx - (380 - cxBar - 50), grid.GetHScrollMax()) << content.cx;
        // The reset asked for plus one for each bar's WM_SIZE, none of them inside another's work.
        EXPECT_LE(grid.m_nResets, 3) << content.cx;
        // A bar that appears sends WM_SIZE within the call that shows it, so one reset inside the
        // outer one is expected and a deeper one is not.
        EXPECT_LE(grid.m_nDeepest, 2) << content.cx;
        // A second reset changes nothing.
        grid.m_nResets = 0;
        grid.ResetScrollBars();
        // The bars are right already, so no WM_SIZE follows and the call itself is the one reset
        // counted.
        EXPECT_EQ(1, grid.m_nResets) << content.cx;
        EXPECT_EQ(WS_HSCROLL | WS_VSCROLL, grid.GetStyle() & (WS_HSCROLL | WS_VSCROLL)) << content.cx;
        grid.DestroyWindow();
    }
}

// The window made wide enough for every column drops the horizontal bar, and the
// vertical bar keeps its place.
TEST_F(GridScrollBarsTest, ABarGoesWhenTheWindowGrows)
{
    CResetCountingGridCtrl grid;
    CreateGrid(grid, 300, 200);
    ASSERT_TRUE(grid.SetRowCount(40));
    ASSERT_TRUE(grid.SetColumnCount(8));
    grid.ResetScrollBars();
    // The columns keep their default width here, so the content is measured, and the next line
    // makes sure that it overflows.
    const int cxContent = grid.GetVirtualWidth();
    ASSERT_GT(cxContent, 300);
    ASSERT_EQ(WS_HSCROLL | WS_VSCROLL, grid.GetStyle() & (WS_HSCROLL | WS_VSCROLL));
    grid.m_nResets = grid.m_nDeepest = 0;
    // Exactly the columns plus the vertical bar: they just fit beside it. The height stays at 200,
    // so the rows still need their bar.
    grid.MoveWindow(0, 0, cxContent + ::GetSystemMetrics(SM_CXVSCROLL), 200);
    EXPECT_EQ((DWORD)WS_VSCROLL, grid.GetStyle() & (WS_HSCROLL | WS_VSCROLL));
    EXPECT_EQ(0, grid.GetHScrollMax());
    // Removing a bar changes the client area as showing one does, so the same limits on nesting
    // and count apply.
    EXPECT_LE(grid.m_nDeepest, 2);
    EXPECT_LE(grid.m_nResets, 3);
    grid.DestroyWindow();
}
} // namespace
