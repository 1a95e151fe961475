// What the grid paints, read back from a memory DC over a DIB section; the
// suspended drawing; the title tip.
#include "GridTestSupport.h"
#include "ImageList.h"

using namespace GridTest;

namespace
{
// Each of these colours differs from the others, so a single pixel read back tells which part of
// the painter put it there.
const COLORREF kTextBk = RGB(255, 255, 255);
const COLORREF kGridBk = RGB(0, 0, 128);
const COLORREF kLine = RGB(255, 0, 0);
const COLORREF kFixedBk = RGB(192, 192, 192);
const COLORREF kText = RGB(0, 0, 0);
const COLORREF kHighlight = RGB(0, 128, 0);
const COLORREF kHighlightText = RGB(255, 255, 0);

// Holds a small grid of known geometry that tests can paint in two ways: straight into a canvas
// through Draw, or into its window through the normal paint messages, where the recording grid's
// counters tell how often it painted.
class GridPaintTest : public GridHostedTest
{
protected:
    void SetUp() override
    {
        GridHostedTest::SetUp();
        CreateGrid(m_grid, 300, 200);
        Shape(m_grid);
    }
    // Static and given its grid, so a second grid can take exactly the same layout and a cell
    // rectangle measured on one holds for the other.
    static void Shape(CGridCtrl& grid)
    {
        // 4 rows of 30 pixels, 3 columns of 60 (one fixed each): cells end at (180, 120).
        grid.SetRowCount(4);
        grid.SetColumnCount(3);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        for (int r = 0; r < 4; r++)
            grid.SetRowHeight(r, 30);
        for (int c = 0; c < 3; c++)
            grid.SetColumnWidth(c, 60);
        grid.SetTextBkColor(kTextBk);
        grid.SetGridBkColor(kGridBk);
        grid.SetGridLineColor(kLine);
        grid.SetFixedBkColor(kFixedBk);
        grid.SetTextColor(kText);
        grid.SetFixedTextColor(kText);
        grid.SetHighlightColor(kHighlight);
        grid.SetHighlightTextColor(kHighlightText);
        grid.ResetScrollBars();
    }
    // The grid drawn into a fresh canvas of its client size.
    void Draw(CDibCanvas& canvas, CGridCtrl& grid)
    {
        // The grid is never given this colour, so any pixel that still has it was not painted.
        canvas.Clear(RGB(1, 2, 3));
        // OnDraw is called directly, without a paint message. GDI may batch its calls, so they are
        // flushed before anyone reads the bitmap's bits.
        grid.OnDraw((&canvas.m_dc));
        ::GdiFlush();
    }
    // A failed lookup is recorded as a test failure but does not stop the test. The answer follows
    // the current scroll position and sizes, so ask again after changing them.
    CRect Cell(int r, int c)
    {
        CRect rect;
        EXPECT_TRUE(m_grid.GetCellRect(r, c, &rect));
        return rect;
    }
    CRecordingGrid m_grid;
};

TEST_F(GridPaintTest, CellColoursDefaultsAndTheAreaBeyond)
{
    // One scrollable and one fixed cell get their own background; their neighbours (2, 2) and (0,
    // 1) must still show the grid's defaults.
    m_grid.SetItemBkColour(2, 1, RGB(0, 200, 0));
    m_grid.SetItemBkColour(0, 2, RGB(200, 200, 0));
    CDibCanvas canvas(300, 200);
    Draw(canvas, m_grid);
    EXPECT_EQ(RGB(0, 200, 0), canvas.Pixel(Cell(2, 1).left + 5, Cell(2, 1).top + 5));
    EXPECT_EQ(kTextBk, canvas.Pixel(Cell(2, 2).left + 5, Cell(2, 2).top + 5));
    EXPECT_EQ(kFixedBk, canvas.Pixel(Cell(0, 1).left + 5, Cell(0, 1).top + 5));
    EXPECT_EQ(RGB(200, 200, 0), canvas.Pixel(Cell(0, 2).left + 5, Cell(0, 2).top + 5));
    // Beyond the cells: right of the last column and below the last row, nothing else.
    EXPECT_EQ(kGridBk, canvas.Pixel(250, 10));
    EXPECT_EQ(kGridBk, canvas.Pixel(10, 150));
    EXPECT_EQ(kGridBk, canvas.Pixel(299, 199));
    // The paint covers the whole client area, leaving no pixel of the cleared canvas.
    EXPECT_EQ(0, canvas.CountColor(RGB(1, 2, 3)));
    CRect cells(0, 0, 180, 120);
    // The background for the area beyond must not show between or under cells either.
    EXPECT_EQ(0, canvas.CountColor(kGridBk, &cells));
}

struct LineCase
{
    int nMode;
    bool bVertical;
    bool bHorizontal;
};

class GridLineTest : public GridPaintTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(GridLineTest, LinesAtTheEndsOfScrollableCells)
{
    m_grid.SetGridLines(GetParam().nMode);
    EXPECT_EQ(GetParam().nMode, m_grid.GetGridLines());
    CDibCanvas canvas(300, 200);
    Draw(canvas, m_grid);
    CRect cell = Cell(2, 1);
    // A line takes the last pixel column or row inside its own cell, so it is looked for at right
    // - 1 and bottom - 1.
    COLORREF crVertical = canvas.Pixel(cell.right - 1, cell.top + 10);
    COLORREF crHorizontal = canvas.Pixel(cell.left + 10, cell.bottom - 1);
    EXPECT_EQ(GetParam().bVertical ? kLine : kTextBk, crVertical);
    EXPECT_EQ(GetParam().bHorizontal ? kLine : kTextBk, crHorizontal);
    // One pixel further in there is plain background: lines are a single pixel thick.
    EXPECT_EQ(kTextBk, canvas.Pixel(cell.right - 2, cell.bottom - 2));
    // Lines stop at the fixed cells and the end of the cells.
    EXPECT_NE(kLine, canvas.Pixel(Cell(0, 1).right - 1, 10));
    // y = 119 is the bottom line of the last row, but x = 200 is past the last column, which ends
    // at 180.
    EXPECT_NE(kLine, canvas.Pixel(200, 119));
    int nLinePixels = canvas.CountColor(kLine);
    // Two vertical lines run down three scrollable rows, 2 * 90 = 180 pixels; three horizontal
    // ones run across two scrollable columns, 3 * 120 = 360. Their 2 * 3 = 6 crossings would count
    // twice, so with both on the total is 180 + 360 - 6 = 534. Counting the whole canvas also
    // catches a line drawn anywhere it does not belong.
    int nExpected = (GetParam().bVertical ? 2 * 90 : 0) + (GetParam().bHorizontal ? 3 * 120 : 0) -
                    (GetParam().bVertical && GetParam().bHorizontal ? 6 : 0);
    EXPECT_EQ(nExpected, nLinePixels);
}

INSTANTIATE_TEST_SUITE_P(Modes, GridLineTest,
                         ::testing::Values(LineCase{GVL_NONE, false, false}, LineCase{GVL_HORZ, false, true},
                                           LineCase{GVL_VERT, true, false}, LineCase{GVL_BOTH, true, true}));

TEST_F(GridPaintTest, FixedCellsAreRaisedUnlessADerivedGridPaintsThemFlat)
{
    CDibCanvas canvas(300, 200);
    Draw(canvas, m_grid);
    CRect fixed = Cell(0, 1);
    // Light on the left and top edges, shadow on the right and bottom ones, in the system's
    // current colours.
    EXPECT_EQ(::GetSysColor(COLOR_3DHIGHLIGHT), canvas.Pixel(fixed.left, fixed.top + 10));
    EXPECT_EQ(::GetSysColor(COLOR_3DHIGHLIGHT), canvas.Pixel(fixed.left + 10, fixed.top));
    EXPECT_EQ(::GetSysColor(COLOR_3DSHADOW), canvas.Pixel(fixed.right - 1, fixed.top + 10));
    EXPECT_EQ(::GetSysColor(COLOR_3DSHADOW), canvas.Pixel(fixed.left + 10, fixed.bottom - 1));

    // A program grid paints its fixed cells with the ordinary painter, flat in their own colours.
    class CFlatGrid : public CGridCtrl
    {
    public:
        // Sends fixed cells through the painter for ordinary cells, so the raised edge is skipped.
        BOOL DrawFixedCell(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk) override
        {
            return DrawCell(pDC, nRow, nCol, rect, bEraseBk);
        }
    } flat;
    CreateGrid(flat, 300, 200, 101);
    Shape(flat);
    // Lines are off because they would cover the right and bottom edges sampled below.
    flat.SetGridLines(GVL_NONE);
    flat.SetItemBkColour(0, 1, RGB(0, 0, 0));
    Draw(canvas, flat);
    // The rectangle was measured on the other grid; it fits here because both went through Shape.
    EXPECT_EQ(RGB(0, 0, 0), canvas.Pixel(fixed.left, fixed.top + 10));
    EXPECT_EQ(RGB(0, 0, 0), canvas.Pixel(fixed.right - 1, fixed.top + 10));
    EXPECT_EQ(RGB(0, 0, 0), canvas.Pixel(fixed.left + 10, fixed.bottom - 1));
}

struct HighlightCase
{
    const char* pszName;
    BOOL bHighlight;
    BOOL bFrame;
    // Expected colours: inside the focus cell, on its outermost pixels where a frame would run,
    // and inside the selected cell.
    COLORREF crFocusInside;
    COLORREF crFocusEdge;
    COLORREF crSelectedInside;
};

class GridHighlightTest : public GridPaintTest, public ::testing::WithParamInterface<HighlightCase>
{
};

// Focus and selection are put on different cells with different backgrounds, so each effect can be
// read alone. The range is set after the focus cell so that the selection checked is the one at
// (2, 2).
TEST_P(GridHighlightTest, FocusAndSelectedCells)
{
    const HighlightCase& c = GetParam();
    // Grid lines would hide the outermost right and bottom pixels, where the focus frame is
    // checked.
    m_grid.SetGridLines(GVL_NONE);
    m_grid.SetHighlightSelection(c.bHighlight);
    m_grid.SetFocusFrame(c.bFrame);
    m_grid.SetItemBkColour(1, 1, RGB(10, 20, 30));
    m_grid.SetItemBkColour(2, 2, RGB(40, 50, 60));
    m_grid.SetFocusCell(1, 1);
    m_grid.SetSelectedRange(2, 2, 2, 2);
    CDibCanvas canvas(300, 200);
    Draw(canvas, m_grid);
    CRect focus = Cell(1, 1), selected = Cell(2, 2);
    EXPECT_EQ(c.crFocusInside, canvas.Pixel(focus.left + 5, focus.top + 5));
    EXPECT_EQ(c.crFocusEdge, canvas.Pixel(focus.left, focus.top + 10));
    EXPECT_EQ(c.crFocusEdge, canvas.Pixel(focus.right - 1, focus.bottom - 1));
    EXPECT_EQ(c.crSelectedInside, canvas.Pixel(selected.left + 5, selected.top + 5));
    // The selected cell's corner matches its inside: the frame belongs to the focus cell alone.
    EXPECT_EQ(c.crSelectedInside, canvas.Pixel(selected.left, selected.top));
    // Other cells keep the grid's colour.
    EXPECT_EQ(kTextBk, canvas.Pixel(Cell(3, 1).left + 5, Cell(3, 1).top + 5));
}

// The highlight switch decides the fill of both cells, either the highlight colour or each cell's
// own background. The frame switch changes only the focus cell's edge, which takes the text colour
// when on and the fill when off.
const HighlightCase kHighlightCases[] = {
    {"highlight_and_frame", TRUE, TRUE, kHighlight, kText, kHighlight},
    {"highlight_without_frame", TRUE, FALSE, kHighlight, kHighlight, kHighlight},
    {"own_colours_and_frame", FALSE, TRUE, RGB(10, 20, 30), kText, RGB(40, 50, 60)},
    {"own_colours_without_frame", FALSE, FALSE, RGB(10, 20, 30), RGB(10, 20, 30), RGB(40, 50, 60)},
};

INSTANTIATE_TEST_SUITE_P(Cases, GridHighlightTest, ::testing::ValuesIn(kHighlightCases),
                         [](const ::testing::TestParamInfo<HighlightCase>& info)
                         { return std::string(info.param.pszName); });

TEST_F(GridPaintTest, SelectedTextTakesTheHighlightTextColour)
{
    m_grid.SetItemText(2, 2, "WWWW");
    m_grid.SetSelectedRange(2, 2, 2, 2);
    CDibCanvas canvas(300, 200);
    Draw(canvas, m_grid);
    CRect cell = Cell(2, 2);
    // How many pixels the glyphs cover depends on the font, so only their presence is checked.
    EXPECT_GT(canvas.CountColor(kHighlightText, &cell), 0);
    m_grid.SetHighlightSelection(FALSE);
    Draw(canvas, m_grid);
    // With highlighting off the range is still selected, but its text returns to the normal
    // colour.
    EXPECT_EQ(0, canvas.CountColor(kHighlightText, &cell));
    EXPECT_GT(canvas.CountColor(kText, &cell), 0);
}

TEST_F(GridPaintTest, AnImageStandsAtTheLeftOfItsCell)
{
    CImageList images;
    ASSERT_TRUE(images.Create(9, 9, ILC_COLOR24 | ILC_MASK, 2, 0));
    // Both images side by side: blue for index 0 on the left, magenta for index 1 on the right.
    CDibCanvas source(18, 9);
    source.Clear(RGB(0, 0, 255));
    (&source.m_dc)->FillSolidRect(9, 0, 9, 9, RGB(255, 0, 255));
    CBitmap bitmap;
    // The canvas keeps its own bitmap selected in its DC, and a bitmap can be in only one DC at a
    // time. A free copy is therefore made for the image list.
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap((&source.m_dc), 18, 9));
    {
        CDC dc;
        dc.CreateCompatibleDC(NULL);
        CBitmap* pOld = dc.SelectObject(&bitmap);
        dc.BitBlt(0, 0, 18, 9, (&source.m_dc), 0, 0, SRCCOPY);
        // Must come before Add, which has to select the bitmap itself.
        dc.SelectObject(pOld);
    }
    // White is the mask colour and occurs in neither image, so both stay fully opaque. Add gives
    // the index of the first image it added, here 0.
    ASSERT_EQ(0, images.Add(&bitmap, RGB(255, 255, 255)));
    ASSERT_EQ(2, images.GetImageCount());
    m_grid.SetImageList(&images);
    // The indexes run against the row order, so painting images by row instead of by the cell's
    // index would fail.
    m_grid.SetItemImage(2, 1, 1);
    m_grid.SetItemImage(3, 1, 0);
    CDibCanvas canvas(300, 200);
    Draw(canvas, m_grid);
    CRect cell = Cell(3, 1);
    CRect bounds;
    CRect inCell(cell.left, cell.top, cell.right - 1, cell.bottom - 1);
    // All 9 * 9 pixels must show: nothing is clipped, stretched or masked out.
    EXPECT_EQ(81, canvas.CountColor(RGB(0, 0, 255), &inCell));
    // The image begins 2 pixels from the cell's left edge, 4 more reach its middle column, and 15
    // is half the row height.
    EXPECT_EQ(RGB(0, 0, 255), canvas.Pixel(cell.left + 2 + 4, cell.top + 15));
    CRect other = Cell(2, 1);
    EXPECT_EQ(RGB(255, 0, 255), canvas.Pixel(other.left + 2 + 4, other.top + 15));
    // The image list is local and ends before the grid does, so the grid must let go of it here.
    m_grid.SetImageList(NULL);
}

struct AlignCase
{
    UINT nFormat;
    int nExpectedLeft; // where the ink starts, from the cell and the measured width
};

TEST_F(GridPaintTest, TextAlignmentFollowsTheFormat)
{
    const char* pszText = "8888";
    CDibCanvas canvas(300, 200);
    // Measured in the same canvas and font the text will be drawn with; the old font is put back
    // before the grid draws there.
    CFont* pOld = (&canvas.m_dc)->SelectObject(CFont::FromHandle(m_grid.GetFontHandle(NULL)));
    CSize extent = (&canvas.m_dc)->GetTextExtent(pszText, 4);
    (&canvas.m_dc)->SelectObject(pOld);
    // Guards against a missing or tiny font, with which the three positions would be too close to
    // tell apart.
    ASSERT_GT(extent.cx, 10);
    // Any pixel that is not background counts as ink below, so grid lines have to be off.
    m_grid.SetGridLines(GVL_NONE);
    CRect cell = Cell(2, 1);
    const int nMargin = 2;
    struct
    {
        // The cell spans x = 60 to 120. With a text 32 wide, the starts expected are 62 at the
        // left, 90 - 16 = 74 in the centre and 118 - 32 = 86 at the right.
        UINT nFormat;
        int nLeft;
    } const cases[] = {
        {36, cell.left + nMargin},
        {37, (cell.left + cell.right) / 2 - extent.cx / 2},
        {38, cell.right - nMargin - extent.cx},
    };
    for (const auto& c : cases)
    {
        m_grid.SetItemText(2, 1, pszText);
        m_grid.SetItemFormat(2, 1, c.nFormat);
        Draw(canvas, m_grid);
        // The ink's bounding box inside the cell.
        CRect ink(cell.right, cell.bottom, cell.left, cell.top);
        for (int y = cell.top; y < cell.bottom; y++)
            for (int x = cell.left; x < cell.right; x++)
                if (canvas.Pixel(x, y) != kTextBk)
                {
                    ink.left = std::min<LONG>(ink.left, x);
                    // The right and bottom sides are exclusive, hence the one added.
                    ink.right = std::max<LONG>(ink.right, x + 1);
                    ink.top = std::min<LONG>(ink.top, y);
                    ink.bottom = std::max<LONG>(ink.bottom, y + 1);
                }
        ASSERT_LT(ink.left, ink.right) << c.nFormat;
        // Glyphs do not fill their measured box exactly, so position and width get a few pixels of
        // tolerance.
        EXPECT_NEAR(c.nLeft, ink.left, 2) << c.nFormat;
        EXPECT_NEAR(extent.cx, ink.Width(), 3) << c.nFormat;
        // Vertically centred.
        EXPECT_NEAR((cell.top + cell.bottom) / 2, (ink.top + ink.bottom) / 2, 3) << c.nFormat;
    }
}

TEST_F(GridPaintTest, NothingIsPaintedWhileDrawingIsSuspended)
{
    // Paints left over from creating the grid are finished first; otherwise they would be counted
    // as part of the test.
    m_grid.UpdateWindow();
    WindowTest::DrainMessages();
    m_grid.m_nDraws = 0;
    m_grid.m_nCellDraws = 0;
    m_grid.SetRedraw(FALSE);
    EXPECT_FALSE(m_grid.GetRedraw());
    for (int r = 1; r < 4; r++)
    {
        m_grid.SetItemText(r, 1, "更新");
        // The return value tells the caller that the cell was not painted.
        EXPECT_FALSE(m_grid.RedrawCell(r, 1));
    }
    // Focus, selection, width and refresh each call for a repaint on their own, so every one of
    // these routes has to respect the suspension.
    m_grid.SetFocusCell(1, 1);
    m_grid.SetSelectedRange(1, 1, 3, 2);
    m_grid.SetColumnWidth(2, 80);
    m_grid.Refresh();
    m_grid.Invalidate();
    m_grid.UpdateWindow(); // a pending paint is handled here, at once
    WindowTest::DrainMessages();
    EXPECT_EQ(0, m_grid.m_nDraws);
    EXPECT_EQ(0, m_grid.m_nCellDraws);

    // All the changes made meanwhile are caught up by a single paint.
    m_grid.SetRedraw(TRUE, TRUE);
    m_grid.UpdateWindow();
    EXPECT_EQ(1, m_grid.m_nDraws);
    WindowTest::DrainMessages();
    m_grid.UpdateWindow();
    // Nothing is left pending after that paint, so a second update draws nothing.
    EXPECT_EQ(1, m_grid.m_nDraws);
    // Once drawing again, a cell repaints at once.
    int nCells = m_grid.m_nCellDraws;
    // No UpdateWindow is needed here: the call itself paints that one cell.
    EXPECT_TRUE(m_grid.RedrawCell(2, 1));
    EXPECT_EQ(nCells + 1, m_grid.m_nCellDraws);
}

TEST_F(GridPaintTest, ThePaintGoesThroughOneOffScreenBitmap)
{
    m_grid.SetItemBkColour(2, 1, RGB(0, 200, 0));
    m_grid.Invalidate();
    m_grid.UpdateWindow();
    // What reached the screen is what OnDraw draws.
    CDibCanvas expected(300, 200);
    Draw(expected, m_grid);
    CDibCanvas shown(300, 200);
    // Read back from the window's own DC, so this is what the paint handler copied there and not a
    // fresh drawing.
    HDC hWindowDC = ::GetDC(m_grid.m_hWnd);
    ::BitBlt(shown.m_dc.m_hDC, 0, 0, 300, 200, hWindowDC, 0, 0, SRCCOPY);
    ::ReleaseDC(m_grid.m_hWnd, hWindowDC);
    EXPECT_EQ(expected.Pixel(Cell(2, 1).left + 5, Cell(2, 1).top + 5),
              shown.Pixel(Cell(2, 1).left + 5, Cell(2, 1).top + 5));
    EXPECT_EQ(kGridBk, shown.Pixel(250, 150));
}

TEST_F(GridPaintTest, ATitleTipShowsOnlyACutText)
{
    // At 40 pixels the long text is cut while the single character still fits, giving one cell
    // that needs a tip and one that does not.
    m_grid.SetColumnWidth(1, 40);
    m_grid.SetItemText(2, 1, "一段放不下的很长的文字");
    m_grid.SetItemText(3, 1, "短");
    LOGFONT lf = *m_grid.GetFont();
    // Gives the cell a font of its own, so the check on the tip's font can tell it from the grid's
    // default.
    lf.lfHeight = -15;
    m_grid.SetItemFont(2, 1, &lf);
    ASSERT_TRUE(m_grid.GetTitleTips());
    CTitleTip* pTip = m_grid.GetTitleTip();

    MouseMove(m_grid, CellCenter(m_grid, 2, 1), 0);
    ASSERT_TRUE(pTip->IsShown());
    EXPECT_EQ("一段放不下的很长的文字", Bytes(pTip->GetText()));
    EXPECT_EQ(m_grid.GetFontHandle(m_grid.GetItemFont(2, 1)), pTip->GetFontHandle());
    CRect tip, cell = Cell(2, 1);
    pTip->GetWindowRect(&tip);
    // The tip's rectangle is in screen coordinates, so the cell's is converted before they are
    // compared.
    m_grid.ClientToScreen(&cell);
    EXPECT_EQ(cell.left, tip.left);
    EXPECT_EQ(cell.top, tip.top);
    // The tip covers the cell from its top left corner and extends past it to show the rest.
    EXPECT_GT(tip.Width(), cell.Width());

    MouseMove(m_grid, CellCenter(m_grid, 3, 1), 0);
    EXPECT_FALSE(pTip->IsShown());
    MouseMove(m_grid, CellCenter(m_grid, 2, 1), 0);
    EXPECT_TRUE(pTip->IsShown());
    // A click on the tip goes to the cell beneath.
    CPoint ptTip(3, 3);
    ::SendMessageW(pTip->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ptTip.x, ptTip.y));
    EXPECT_FALSE(pTip->IsShown());
    // The tip is gone at once, but the click may reach the grid only through the message queue, so
    // messages are pumped until the focus arrives.
    EXPECT_TRUE(WindowTest::PumpUntil([this] { return m_grid.GetFocusCell() == CCellID(2, 1); }));
    // Ends the press that was passed on to the grid; the moves after it count as hovering again.
    MouseUp(m_grid, CellCenter(m_grid, 2, 1));
    // Going to another cell and back is what brings the tip up again.
    MouseMove(m_grid, CellCenter(m_grid, 3, 1), 0);
    MouseMove(m_grid, CellCenter(m_grid, 2, 1), 0);
    EXPECT_TRUE(pTip->IsShown());
    // Not while a button is down.
    MouseMove(m_grid, CellCenter(m_grid, 3, 1), 0);
    MouseMove(m_grid, CellCenter(m_grid, 2, 1), MK_LBUTTON);
    EXPECT_FALSE(pTip->IsShown());
    // The same cell without the button shows the tip, so it was the button and not the position
    // that held it back.
    MouseMove(m_grid, CellCenter(m_grid, 2, 1), 0);
    EXPECT_TRUE(pTip->IsShown());
    // A key put it away; switched off, no tip.
    MSG msg = {m_grid.m_hWnd, WM_KEYDOWN, VK_DOWN, 1, 0, {0, 0}};
    // The message is built by hand and given straight to the filter, since a sent message would
    // not pass through PreTranslateMessage. The key is therefore only seen by the filter and does
    // not move the focus.
    m_grid.PreTranslateMessage(&msg);
    EXPECT_FALSE(pTip->IsShown());
    m_grid.EnableTitleTips(FALSE);
    MouseMove(m_grid, CellCenter(m_grid, 3, 1), 0);
    MouseMove(m_grid, CellCenter(m_grid, 2, 1), 0);
    EXPECT_FALSE(pTip->IsShown());
}
} // namespace

namespace
{
TEST_F(GridPaintTest, EmptyAndHeaderOnlyGridsPaintTheirBackground)
{
    CDibCanvas canvas(300, 200);
    m_grid.DeleteAllItems();
    EXPECT_EQ(0, m_grid.GetRowCount());
    Draw(canvas, m_grid);
    // With no rows at all, every one of the 60000 pixels is plain background.
    EXPECT_EQ(300 * 200, canvas.CountColor(kGridBk));
    // A header row and nothing under it.
    m_grid.SetColumnCount(3);
    // The single row is also the fixed one, so there is no scrollable cell to hit, focus or scroll
    // to.
    m_grid.SetFixedRowCount(1);
    m_grid.SetRowHeight(0, 30);
    for (int c = 0; c < 3; c++)
        m_grid.SetColumnWidth(c, 60);
    Draw(canvas, m_grid);
    EXPECT_EQ(kFixedBk, canvas.Pixel(70, 10));
    EXPECT_EQ(kGridBk, canvas.Pixel(70, 40));
    EXPECT_EQ(kGridBk, canvas.Pixel(250, 10));
    EXPECT_FALSE(m_grid.GetCellFromPt(CPoint(70, 40)).IsValid());
    // Neither a key nor a page scroll may run past the missing rows; the position stays at 0.
    KeyDown(m_grid.m_hWnd, VK_DOWN);
    m_grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(0, m_grid.GetScrollPos32(SB_VERT));
}
} // namespace

// A run of changed cells painted through one DC shows, in each of its cells,
// what a whole paint shows there, at the places of a scrolled grid; cells not
// in the run keep what the window showed before.
TEST_F(GridPaintTest, ARunOfCellsPaintsEachCellAsAWholePaintDoes)
{
    // Twenty rows of 30 pixels are 600 high in a 200 pixel window, which leaves room to scroll.
    m_grid.SetRowCount(20);
    for (int r = 0; r < 20; r++)
        m_grid.SetRowHeight(r, 30);
    m_grid.ResetScrollBars();
    m_grid.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    m_grid.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    m_grid.Invalidate();
    m_grid.UpdateWindow();
    WindowTest::DrainMessages();
    const CCellID topLeft = m_grid.GetTopleftNonFixedCell();
    // The grid has to be scrolled, or row 1 of the run below would be in view and be painted too.
    ASSERT_GT(topLeft.row, 1);
    // Two steps down put row 3 on top, so this is row 4 and the run draws rows 4 and 6. Row 5
    // between them is changed but left out.
    const int nRow = topLeft.row + 1;
    // Changed without a paint: two cells in the run, one left out.
    m_grid.SetItemBkColour(nRow, 1, RGB(0, 200, 0));
    m_grid.SetItemText(nRow, 1, "12.5");
    m_grid.SetItemBkColour(nRow + 2, 2, RGB(200, 200, 0));
    m_grid.SetItemFgColour(nRow + 2, 2, RGB(0, 0, 255));
    m_grid.SetItemText(nRow + 2, 2, "-3");
    m_grid.SetItemBkColour(nRow + 1, 1, RGB(200, 0, 200));
    const int nCellDraws = m_grid.m_nCellDraws;
    // The first row, scrolled out of view, and a cell beyond the grid are passed over.
    const CCellID run[] = {CCellID(nRow, 1), CCellID(1, 1), CCellID(nRow + 2, 2), CCellID(99, 1)};
    EXPECT_TRUE(m_grid.RedrawCells(run, 4));
    // Only the two cells in view were drawn; the hidden one and the one beyond the grid did not
    // make the call fail.
    EXPECT_EQ(nCellDraws + 2, m_grid.m_nCellDraws);

    CDibCanvas expected(300, 200);
    Draw(expected, m_grid);
    CDibCanvas shown(300, 200);
    HDC hWindowDC = ::GetDC(m_grid.m_hWnd);
    ::BitBlt(shown.m_dc.m_hDC, 0, 0, 300, 200, hWindowDC, 0, 0, SRCCOPY);
    ::ReleaseDC(m_grid.m_hWnd, hWindowDC);
    // Just the two cells that were drawn; the other two entries have no place on screen to
    // compare.
    for (const CCellID& cell : {run[0], run[2]})
    {
        const CRect rect = Cell(cell.row, cell.col);
        int nDiffering = 0;
        for (int y = rect.top; y < rect.bottom; y++)
            for (int x = rect.left; x < rect.right; x++)
                nDiffering += expected.Pixel(x, y) != shown.Pixel(x, y) ? 1 : 0;
        EXPECT_EQ(0, nDiffering) << cell.row << "," << cell.col;
    }
    EXPECT_EQ(RGB(0, 200, 0), shown.Pixel(Cell(nRow, 1).left + 2, Cell(nRow, 1).top + 2));
    EXPECT_EQ(kLine, shown.Pixel(Cell(nRow, 1).right - 1, Cell(nRow, 1).top + 2));
    // Row 5 has a new colour in the grid's data, but the window still shows the old background
    // since it was never painted.
    EXPECT_EQ(kTextBk, shown.Pixel(Cell(nRow + 1, 1).left + 2, Cell(nRow + 1, 1).top + 2));
    // After the run the grid reads its scroll position again.
    m_grid.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    // One more step must go on from the true position. A position remembered from the run would
    // leave the top row unchanged.
    EXPECT_EQ(topLeft.row + 1, m_grid.GetTopleftNonFixedCell().row);
    // Suspended drawing paints nothing.
    m_grid.SetRedraw(FALSE);
    const int nBefore = m_grid.m_nCellDraws;
    EXPECT_FALSE(m_grid.RedrawCells(run, 4));
    EXPECT_EQ(nBefore, m_grid.m_nCellDraws);
    m_grid.SetRedraw(TRUE);
}

// A run of cells drawn only where the window does not show a cell as it is now.
struct ChangedCellCase
{
    const char* pszName;
    // A plain function pointer, so the lambdas in the cases cannot capture and get the grid and
    // the cell as arguments.
    void (*pfnChange)(CGridCtrl& grid, const CCellID& cell);
    // Whether the changed cell must be drawn; if not, it has to be reported as kept.
    bool bDrawn;
};

// Each change is applied to a cell that the window already shows with text 7.25 in blue. What
// counts is whether its look now differs from what was last painted, and not whether something was
// written to it.
const ChangedCellCase kChangedCellCases[] = {
    {"NothingWritten", [](CGridCtrl&, const CCellID&) {}, false},
    {"TheSameTextAgain", [](CGridCtrl& grid, const CCellID& cell) { grid.SetItemText(cell.row, cell.col, "7.25"); },
     false},
    {"TheSameColourAgain",
     [](CGridCtrl& grid, const CCellID& cell) { grid.SetItemFgColour(cell.row, cell.col, RGB(0, 0, 255)); }, false},
    {"AChangeAndBackUnpainted",
     [](CGridCtrl& grid, const CCellID& cell)
     {
         // No paint happens between the two writes, so the window still shows the right text.
         grid.SetItemText(cell.row, cell.col, "8");
         grid.SetItemText(cell.row, cell.col, "7.25");
     },
     false},
    {"NewText", [](CGridCtrl& grid, const CCellID& cell) { grid.SetItemText(cell.row, cell.col, "7.26"); }, true},
    {"TextColour", [](CGridCtrl& grid, const CCellID& cell) { grid.SetItemFgColour(cell.row, cell.col, RGB(255, 0, 0)); },
     true},
    {"Background",
     [](CGridCtrl& grid, const CCellID& cell) { grid.SetItemBkColour(cell.row, cell.col, RGB(0, 200, 0)); }, true},
    {"Format", [](CGridCtrl& grid, const CCellID& cell)
     { grid.SetItemFormat(cell.row, cell.col, DT_RIGHT | DT_VCENTER | DT_SINGLELINE); },
     true},
    {"Selected",
     [](CGridCtrl& grid, const CCellID& cell)
     { grid.SetItemState(cell.row, cell.col, grid.GetItemState(cell.row, cell.col) | GVIS_SELECTED); },
     true},
    // The cell has a text colour of its own, not a background.
    {"TheGridsTextColour", [](CGridCtrl& grid, const CCellID&) { grid.SetTextColor(RGB(0, 128, 128)); }, false},
    {"TheGridsBackground", [](CGridCtrl& grid, const CCellID&) { grid.SetTextBkColor(RGB(0, 128, 128)); }, true},
    {"DrawnIntoAnotherDC",
     [](CGridCtrl& grid, const CCellID&)
     {
         // The window was not drawn: what it shows is not known any more.
         CDibCanvas canvas(300, 200);
         grid.OnDraw(&canvas.m_dc);
     },
     true},
    {"PartOfTheWindowPainted",
     [](CGridCtrl& grid, const CCellID&)
     {
         // The area covers a corner of cell (0, 0) only and does not touch the tested cell. Even
         // so, a partial paint makes the grid stop relying on what it knew of the window, and the
         // cell is drawn again.
         CRect part(0, 0, 20, 20);
         grid.InvalidateRect(&part, FALSE);
         grid.UpdateWindow();
     },
     true},
};

class GridChangedCellsTest : public GridPaintTest, public ::testing::WithParamInterface<ChangedCellCase>
{
};

TEST_P(GridChangedCellsTest, OnlyACellTheWindowDoesNotShowIsDrawn)
{
    const CCellID cell(2, 1), other(3, 2);
    m_grid.SetItemText(cell.row, cell.col, "7.25");
    m_grid.SetItemFgColour(cell.row, cell.col, RGB(0, 0, 255));
    m_grid.SetItemText(other.row, other.col, "1");
    // A whole paint gives the grid a known picture of the window, against which the later change
    // is judged.
    m_grid.Invalidate();
    m_grid.UpdateWindow();
    WindowTest::DrainMessages();
    // The other cell changes and is in the run each time: it is always drawn.
    m_grid.SetItemText(other.row, other.col, "2");
    GetParam().pfnChange(m_grid, cell);
    // Collects what the grid reports for each cell of the run, drawn or kept, so a watcher hears
    // of every cell even when no pixels change.
    struct Watch
    {
        CGridCtrl* pGrid;
        std::vector<std::pair<CCellID, bool>> reported; // cell, left as shown
        // Static because the hook is a plain function; the context pointer leads back to this
        // object.
        static void OnDrawn(void* pContext, int nRow, int nCol)
        {
            Watch* pWatch = static_cast<Watch*>(pContext);
            // Asked during the callback, since the answer concerns the cell being reported at that
            // moment.
            pWatch->reported.emplace_back(CCellID(nRow, nCol), pWatch->pGrid->IsReportingKeptCell() != FALSE);
        }
    } watch{&m_grid, {}};
    m_grid.SetCellDrawnHook(&Watch::OnDrawn, &watch);
    const int nCellDraws = m_grid.m_nCellDraws;
    const CCellID run[] = {cell, other};
    EXPECT_TRUE(m_grid.RedrawChangedCells(run, 2));
    // The hook is taken off before the whole paint below, so that one adds no reports, and before
    // the local watcher goes away.
    m_grid.SetCellDrawnHook(NULL, NULL);
    // The other cell accounts for one draw in each case; the tested cell adds the second only when
    // its look has changed.
    EXPECT_EQ(nCellDraws + (GetParam().bDrawn ? 2 : 1), m_grid.m_nCellDraws);
    // Both reported to the watcher, the kept one as kept.
    ASSERT_EQ(2u, watch.reported.size());
    // Cells are told apart by their position in the grid, so the check does not depend on the
    // order of the reports.
    for (const auto& report : watch.reported)
        EXPECT_EQ(report.first == cell && !GetParam().bDrawn, report.second) << report.first.row << "," << report.first.col;

    // Either way the window shows both cells as a whole paint draws them now.
    CDibCanvas expected(300, 200);
    Draw(expected, m_grid);
    CDibCanvas shown(300, 200);
    HDC hWindowDC = ::GetDC(m_grid.m_hWnd);
    ::BitBlt(shown.m_dc.m_hDC, 0, 0, 300, 200, hWindowDC, 0, 0, SRCCOPY);
    ::ReleaseDC(m_grid.m_hWnd, hWindowDC);
    for (const CCellID& id : run)
    {
        const CRect rect = Cell(id.row, id.col);
        // For a kept cell this is the proof that skipping it was right: its old pixels equal a
        // fresh drawing.
        int nDiffering = 0;
        for (int y = rect.top; y < rect.bottom; y++)
            for (int x = rect.left; x < rect.right; x++)
                nDiffering += expected.Pixel(x, y) != shown.Pixel(x, y) ? 1 : 0;
        EXPECT_EQ(0, nDiffering) << id.row << "," << id.col;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GridChangedCellsTest, ::testing::ValuesIn(kChangedCellCases),
                         [](const ::testing::TestParamInfo<ChangedCellCase>& info) { return info.param.pszName; });

TEST_F(GridPaintTest, ACellMovedToAnotherPlaceIsDrawnThere)
{
    for (int r = 1; r < 4; r++)
        m_grid.SetItemText(r, 1, "5");
    m_grid.Invalidate();
    m_grid.UpdateWindow();
    WindowTest::DrainMessages();
    // A taller row above moves the cell down before any paint: the window
    // shows another cell where it stands now.
    m_grid.SetRowHeight(1, 40);
    const CCellID run[] = {CCellID(2, 1)};
    const int nCellDraws = m_grid.m_nCellDraws;
    // Succeeds in both calls, so TRUE does not tell that something was drawn.
    EXPECT_TRUE(m_grid.RedrawChangedCells(run, 1));
    EXPECT_EQ(nCellDraws + 1, m_grid.m_nCellDraws);
    // Drawn there once, the same cell again costs nothing.
    EXPECT_TRUE(m_grid.RedrawChangedCells(run, 1));
    EXPECT_EQ(nCellDraws + 1, m_grid.m_nCellDraws);
}
