// Rows and columns: inserting, deleting, counts; attributes, focus and
// selection follow their cells; bad indices are refused.
#include "GridTestSupport.h"
#include <functional>

using namespace GridTest;

namespace
{
// Differs from CLR_DEFAULT, so a marked row can be told from one that was inserted blank.
const COLORREF kMarked = RGB(200, 10, 10);

// Six rows (two fixed) and three columns (one fixed); row n holds "r<n>" in
// every column; row 3 is marked red and focused at column 1; cells (4,1) and
// (4,2) are selected.
void FillShapeGrid(CGridCtrl& grid)
{
    // ASSERT_TRUE leaves only this function, not the test that calls it, and needs it to return
    // void. The counts are set before the fixed counts, which then lie within them: two of six
    // rows, one of three columns.
    ASSERT_TRUE(grid.SetRowCount(6));
    ASSERT_TRUE(grid.SetColumnCount(3));
    ASSERT_TRUE(grid.SetFixedRowCount(2));
    ASSERT_TRUE(grid.SetFixedColumnCount(1));
    for (int r = 0; r < 6; r++)
        for (int c = 0; c < 3; c++)
        {
            char sz[16];
            // The text names the row's first position, so a row can still be recognised after an
            // insertion or deletion has moved it.
            wsprintfA(sz, "r%d", r);
            grid.SetItemText(r, c, sz);
        }
    for (int c = 0; c < 3; c++)
        grid.SetItemBkColour(3, c, kMarked);
    grid.SetFocusCell(3, 1);
    grid.SetSelectedRange(4, 1, 4, 2);
}

int FindRow(const CGridCtrl& grid, const char* pszText)
{
    // Looks in column 1 because an inserted row has its heading in column 0 and is blank here. The
    // -1 for a row not found is the same value the cases use for a row that is gone.
    for (int r = 0; r < grid.GetRowCount(); r++)
        if (grid.GetItemText(r, 1) == pszText)
            return r;
    return -1;
}

// One operation on the grid of FillShapeGrid and the state expected after it. The starting state
// is six rows, two of them fixed, with the focus in row 3 and the selection in row 4.
struct RowCase
{
    const char* pszName;
    // The result is an int so that one table serves both kinds of operation: InsertRow gives the
    // new index or -1, while DeleteRow and SetRowCount are cast to 1 or 0.
    std::function<int(CGridCtrl&)> op;
    int nResult; // the operation's result
    int nRows;
    int nFixedRows;
    int nMarkedRow;   // where "r3" (red, focused) went; -1 gone
    int nFocusRow;    // -1: no focus
    int nSelectedRow; // where the selected row "r4" went; -1 gone
};

// An insertion above index 2 adds to the fixed rows: at 1, they go from 2 to 3, row 3 moves to 4
// and row 4 to 5. At 2, just below them, the fixed count stays. Index 6, the row count, still
// appends; 7 is refused and changes nothing. Deleting row 3 takes the focus away instead of
// passing it to the row that moves up, while the selection moves from 4 to 3.
const RowCase kRowCases[] = {
    {"insert before the fixed rows", [](CGridCtrl& g) { return g.InsertRow("new", 0); }, 0, 7, 3, 4, 4, 5},
    {"insert among the fixed rows", [](CGridCtrl& g) { return g.InsertRow("new", 1); }, 1, 7, 3, 4, 4, 5},
    {"insert at the first scrollable row", [](CGridCtrl& g) { return g.InsertRow("new", 2); }, 2, 7, 2, 4, 4, 5},
    {"insert at the focus row", [](CGridCtrl& g) { return g.InsertRow("new", 3); }, 3, 7, 2, 4, 4, 5},
    {"insert at the end", [](CGridCtrl& g) { return g.InsertRow("new", 6); }, 6, 7, 2, 3, 3, 4},
    {"append with -1", [](CGridCtrl& g) { return g.InsertRow("new"); }, 6, 7, 2, 3, 3, 4},
    {"insert past the end", [](CGridCtrl& g) { return g.InsertRow("new", 7); }, -1, 6, 2, 3, 3, 4},
    {"insert before -2", [](CGridCtrl& g) { return g.InsertRow("new", -2); }, -1, 6, 2, 3, 3, 4},
    {"delete a fixed row", [](CGridCtrl& g) { return (int)g.DeleteRow(0); }, 1, 5, 1, 2, 2, 3},
    {"delete the focus row", [](CGridCtrl& g) { return (int)g.DeleteRow(3); }, 1, 5, 2, -1, -1, 3},
    {"delete the selected row", [](CGridCtrl& g) { return (int)g.DeleteRow(4); }, 1, 5, 2, 3, 3, -1},
    {"delete the last row", [](CGridCtrl& g) { return (int)g.DeleteRow(5); }, 1, 5, 2, 3, 3, 4},
    {"delete past the end", [](CGridCtrl& g) { return (int)g.DeleteRow(6); }, 0, 6, 2, 3, 3, 4},
    {"delete -1", [](CGridCtrl& g) { return (int)g.DeleteRow(-1); }, 0, 6, 2, 3, 3, 4},
    {"fewer rows than the focus row", [](CGridCtrl& g) { return (int)g.SetRowCount(3); }, 1, 3, 2, -1, -1, -1},
    {"non-fixed rows deleted", [](CGridCtrl& g) { return (int)g.DeleteNonFixedRows(); }, 1, 2, 2, -1, -1, -1},
    {"negative row count", [](CGridCtrl& g) { return (int)g.SetRowCount(-1); }, 0, 6, 2, 3, 3, 4},
};

class GridRowShapeTest : public ::testing::TestWithParam<RowCase>
{
};

TEST_P(GridRowShapeTest, RowsMoveWithTheirAttributesFocusAndSelection)
{
    const RowCase& testCase = GetParam();
    CGridCtrl grid;
    FillShapeGrid(grid);
    EXPECT_EQ(testCase.nResult, testCase.op(grid));
    EXPECT_EQ(testCase.nRows, grid.GetRowCount());
    EXPECT_EQ(testCase.nFixedRows, grid.GetFixedRowCount());
    EXPECT_EQ(3, grid.GetColumnCount());

    // Found by its text and not by a computed index, so the text, the colour and the focus are
    // checked to have moved together.
    int nMarked = FindRow(grid, "r3");
    EXPECT_EQ(testCase.nMarkedRow, nMarked);
    if (nMarked >= 0)
    {
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(kMarked, grid.GetItemBkColour(nMarked, c));
    }

    CCellID focus = grid.GetFocusCell();
    if (testCase.nFocusRow < 0)
        EXPECT_FALSE(focus.IsValid());
    else
    {
        EXPECT_EQ(CCellID(testCase.nFocusRow, 1), focus);
        // The focus is held to account twice, as the grid's focus cell and as a bit in the cell's
        // state; the two have to agree after the move.
        EXPECT_TRUE(grid.GetItemState(focus.row, focus.col) & GVIS_FOCUSED);
    }

    CCellRange selected = grid.GetSelectedCellRange();
    if (testCase.nSelectedRow < 0)
        EXPECT_FALSE(selected.IsValid());
    else
        EXPECT_EQ(CCellRange(testCase.nSelectedRow, 1, testCase.nSelectedRow, 2), selected);
    // Compared in the case without a selection too, where the count has to match that of an
    // invalid range.
    EXPECT_EQ(selected.Count(), grid.GetSelectedCount());

    // An inserted row starts blank but for its heading, in the default colours.
    int nNew = testCase.nRows == 7 ? testCase.nResult : -1;
    // Only an accepted insertion ends with seven rows, and its result is then the new row's index.
    // Refused insertions and deletions give -1 and skip this block.
    if (nNew >= 0)
    {
        EXPECT_EQ("new", Bytes(grid.GetItemText(nNew, 0)));
        EXPECT_EQ("", Bytes(grid.GetItemText(nNew, 1)));
        EXPECT_EQ((COLORREF)CLR_DEFAULT, grid.GetItemBkColour(nNew, 1));
        // Matters for the insertion at row 3, where the new row takes the index that had the
        // focus: no state bit may stay behind at the old position.
        EXPECT_EQ(0u, grid.GetItemState(nNew, 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GridRowShapeTest, ::testing::ValuesIn(kRowCases),
                         [](const ::testing::TestParamInfo<RowCase>& info)
                         {
                             // A test name may hold only letters, digits and underscores, so
                             // "append with -1" becomes append_with__1. Two cases whose names
                             // differ only in punctuation would clash.
                             std::string strName;
                             for (const char* p = info.param.pszName; *p; p++)
                                 strName += isalnum((unsigned char)*p) ? *p : '_';
                             return strName;
                         });

// The column counterpart of RowCase, starting from three columns, one of them fixed, with the
// focus in column 1. Where nFocusCol is -1 the width is not looked at.
struct ColumnCase
{
    const char* pszName;
    std::function<int(CGridCtrl&)> op;
    int nResult;
    int nCols;
    int nFixedCols;
    int nFocusCol; // -1: no focus
    int nWidthOfFocusCol;
};

// Inserting at 0 makes a second fixed column and moves the focus from 1 to 2; inserting at 1, just
// past the fixed column, leaves one fixed. Deleting column 0 leaves no fixed column and the focus
// in column 0. The width 77 goes with the focus column each time.
const ColumnCase kColumnCases[] = {
    {"insert before the fixed column", [](CGridCtrl& g) { return g.InsertColumn("new", DT_CENTER, 0); }, 0, 4, 2, 2,
     77},
    {"insert at the focus column", [](CGridCtrl& g) { return g.InsertColumn("new", DT_CENTER, 1); }, 1, 4, 1, 2, 77},
    {"append with -1", [](CGridCtrl& g) { return g.InsertColumn("new"); }, 3, 4, 1, 1, 77},
    {"insert past the end", [](CGridCtrl& g) { return g.InsertColumn("new", DT_CENTER, 4); }, -1, 3, 1, 1, 77},
    {"delete the fixed column", [](CGridCtrl& g) { return (int)g.DeleteColumn(0); }, 1, 2, 0, 0, 77},
    {"delete the focus column", [](CGridCtrl& g) { return (int)g.DeleteColumn(1); }, 1, 2, 1, -1, 0},
    {"delete the last column", [](CGridCtrl& g) { return (int)g.DeleteColumn(2); }, 1, 2, 1, 1, 77},
    {"delete past the end", [](CGridCtrl& g) { return (int)g.DeleteColumn(3); }, 0, 3, 1, 1, 77},
    {"fewer columns than the focus column", [](CGridCtrl& g) { return (int)g.SetColumnCount(1); }, 1, 1, 1, -1, 0},
};

class GridColumnShapeTest : public ::testing::TestWithParam<ColumnCase>
{
};

TEST_P(GridColumnShapeTest, ColumnsMoveWithTheirWidthsAndFocus)
{
    const ColumnCase& testCase = GetParam();
    CGridCtrl grid;
    FillShapeGrid(grid);
    // Only the focus column gets this width, so finding 77 at the focus afterwards shows that the
    // width travelled with the column and did not stay at index 1.
    ASSERT_TRUE(grid.SetColumnWidth(1, 77));
    EXPECT_EQ(testCase.nResult, testCase.op(grid));
    EXPECT_EQ(testCase.nCols, grid.GetColumnCount());
    EXPECT_EQ(testCase.nFixedCols, grid.GetFixedColumnCount());
    CCellID focus = grid.GetFocusCell();
    if (testCase.nFocusCol < 0)
        EXPECT_FALSE(focus.IsValid());
    else
    {
        // The row part stays 3, since column operations must not move the focus up or down.
        EXPECT_EQ(CCellID(3, testCase.nFocusCol), focus);
        EXPECT_EQ(testCase.nWidthOfFocusCol, grid.GetColumnWidth(focus.col));
        EXPECT_EQ(kMarked, grid.GetItemBkColour(3, focus.col));
    }
    // Four columns are left only by an accepted insertion; nResult is then the new column's index.
    if (testCase.nCols == 4)
    {
        EXPECT_EQ("new", Bytes(grid.GetItemText(0, testCase.nResult)));
        // The appended column, index 3, was inserted without naming a format, so DT_CENTER can be
        // expected only of the columns inserted at 0 and 1.
        if (testCase.nResult != 3)
        {
            EXPECT_EQ((UINT)DT_CENTER, grid.GetItemFormat(2, testCase.nResult));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GridColumnShapeTest, ::testing::ValuesIn(kColumnCases),
                         [](const ::testing::TestParamInfo<ColumnCase>& info)
                         {
                             std::string strName;
                             for (const char* p = info.param.pszName; *p; p++)
                                 strName += isalnum((unsigned char)*p) ? *p : '_';
                             return strName;
                         });

TEST(GridShapeTest, ConstructorShapesTheGrid)
{
    // The arguments are rows, columns, fixed rows, fixed columns, all different but for none being
    // zero, so a swapped pair would show in the four counts.
    CGridCtrl grid(5, 4, 1, 2);
    EXPECT_EQ(5, grid.GetRowCount());
    EXPECT_EQ(4, grid.GetColumnCount());
    EXPECT_EQ(1, grid.GetFixedRowCount());
    EXPECT_EQ(2, grid.GetFixedColumnCount());
    EXPECT_EQ(grid.GetRowHeight(0), grid.GetFixedRowHeight());
    EXPECT_EQ(grid.GetColumnWidth(0) + grid.GetColumnWidth(1), grid.GetFixedColumnWidth());
    // Holds because the rows of a new grid share one height; the same goes for the column widths
    // in the next check.
    EXPECT_EQ(5 * grid.GetRowHeight(0), grid.GetVirtualHeight());
    EXPECT_EQ(4 * grid.GetColumnWidth(0), grid.GetVirtualWidth());
    // More fixed rows than rows: the rows come with them.
    EXPECT_TRUE(grid.SetFixedRowCount(7));
    EXPECT_EQ(7, grid.GetRowCount());
    EXPECT_FALSE(grid.SetFixedColumnCount(-1));
    // The refused call left the count as it was.
    EXPECT_EQ(2, grid.GetFixedColumnCount());
}

TEST(GridShapeTest, BadIndicesAndSizesAreRefused)
{
    // Valid indices run from 0 to 2, so 3 is the first one past the end and -1 the first before
    // the start. Setters answer FALSE; getters answer an empty text, -1 or NULL.
    CGridCtrl grid(3, 3, 1, 1);
    EXPECT_FALSE(grid.SetItemText(3, 0, "x"));
    EXPECT_FALSE(grid.SetItemText(0, -1, "x"));
    EXPECT_EQ("", Bytes(grid.GetItemText(3, 0)));
    EXPECT_EQ("", Bytes(grid.GetItemText(-1, -1)));
    EXPECT_FALSE(grid.SetItemState(-1, 0, GVIS_READONLY));
    EXPECT_FALSE(grid.SetItemFgColour(0, 3, RGB(1, 2, 3)));
    EXPECT_FALSE(grid.SetItemFormat(9, 9, DT_RIGHT));
    EXPECT_FALSE(grid.SetItemImage(9, 0, 1));
    EXPECT_EQ(-1, grid.GetItemImage(9, 0));
    EXPECT_EQ(NULL, grid.GetItemFont(3, 3));
    EXPECT_FALSE(grid.SetColumnWidth(3, 10));
    EXPECT_FALSE(grid.SetColumnWidth(0, -1));
    EXPECT_FALSE(grid.SetRowHeight(-1, 10));
    EXPECT_FALSE(grid.SetRowHeight(0, -5));
    EXPECT_EQ(-1, grid.GetColumnWidth(3));
    EXPECT_EQ(-1, grid.GetRowHeight(3));
    CRect rect;
    EXPECT_FALSE(grid.GetCellRect(3, 0, &rect));
    EXPECT_FALSE(grid.IsValid(3, 0));
    EXPECT_TRUE(grid.IsValid(2, 2));
    // Focus on a fixed cell or outside the grid is refused; (-1, -1) takes it away.
    EXPECT_FALSE(grid.SetFocusCell(0, 1).IsValid());
    // SetFocusCell returns the cell that had the focus before, which is none here whether or not
    // the call was accepted. The refusal itself shows only in GetFocusCell.
    EXPECT_FALSE(grid.GetFocusCell().IsValid());
    grid.SetFocusCell(5, 5);
    EXPECT_FALSE(grid.GetFocusCell().IsValid());
    grid.SetFocusCell(1, 1);
    // Returns (1, 1), the focus just taken away, and not the new state.
    EXPECT_EQ(CCellID(1, 1), grid.SetFocusCell(-1, -1));
    EXPECT_FALSE(grid.GetFocusCell().IsValid());
    // Selection keeps to the scrollable cells that exist.
    grid.SetSelectedRange(0, 0, 9, 9);
    // The range 0 to 9 is cut to 1 to 2 both ways: the fixed row and column drop out at one end,
    // the cells that do not exist at the other.
    EXPECT_EQ(CCellRange(1, 1, 2, 2), grid.GetSelectedCellRange());
    EXPECT_EQ(0u, grid.GetItemState(0, 0) & GVIS_SELECTED);
}

TEST(GridShapeTest, ClearedStatesTakeTheFocusAndSelectionAlong)
{
    CGridCtrl grid;
    FillShapeGrid(grid);
    // Clearing the state of every scrollable cell (the condition grid's reset) leaves nothing
    // focused or selected.
    for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); r++)
        for (int c = grid.GetFixedColumnCount(); c < grid.GetColumnCount(); c++)
            EXPECT_TRUE(grid.SetItemState(r, c, 0));
    // Nothing called SetFocusCell or SetSelectedRange here; writing a state of 0 to the cells that
    // carried the bits has to be enough to take both away.
    EXPECT_FALSE(grid.GetFocusCell().IsValid());
    EXPECT_FALSE(grid.GetSelectedCellRange().IsValid());
    EXPECT_EQ(0, grid.GetSelectedCount());

    // Setting the bits moves them: one focus cell only.
    grid.SetItemState(2, 1, GVIS_FOCUSED);
    grid.SetItemState(5, 2, GVIS_FOCUSED | GVIS_SELECTED);
    EXPECT_EQ(CCellID(5, 2), grid.GetFocusCell());
    // The earlier focus cell loses its bit when (5, 2) takes it, so the state bits never name two
    // cells.
    EXPECT_EQ(0u, grid.GetItemState(2, 1) & GVIS_FOCUSED);
    EXPECT_EQ(CCellRange(5, 2, 5, 2), grid.GetSelectedCellRange());
    // Fixed cells take neither.
    grid.SetItemState(0, 1, GVIS_FOCUSED | GVIS_SELECTED | GVIS_READONLY);
    // The two refused bits are left out but the rest of the same call is kept: GVIS_READONLY
    // arrives alone.
    EXPECT_EQ((UINT)GVIS_READONLY, grid.GetItemState(0, 1));
    EXPECT_EQ(CCellID(5, 2), grid.GetFocusCell());
}

TEST(GridShapeTest, FixedRowsTakeNoFocusOrSelection)
{
    CGridCtrl grid;
    FillShapeGrid(grid);
    // The focus row and the selected row become fixed.
    EXPECT_TRUE(grid.SetFixedRowCount(5));
    // With five fixed rows the scrollable ones begin at index 5, so both row 3 with the focus and
    // row 4 with the selection now lie in the fixed part.
    EXPECT_FALSE(grid.GetFocusCell().IsValid());
    EXPECT_FALSE(grid.GetSelectedCellRange().IsValid());
    EXPECT_EQ(0u, grid.GetItemState(3, 1) & (GVIS_FOCUSED | GVIS_SELECTED));
}

TEST(GridShapeTest, CellAttributesKeepWhatWasSet)
{
    CGridCtrl grid(3, 3, 1, 1);
    LOGFONT lf;
    // Zeroed so that the fields not set below have known values; stray bytes could make equal
    // fonts look different.
    memset(&lf, 0, sizeof(lf));
    lf.lfHeight = -16;
    lf.lfWeight = FW_BOLD;
    strcpy(lf.lfFaceName, "黑体");
    EXPECT_TRUE(grid.SetItemFont(1, 1, &lf));
    EXPECT_TRUE(grid.SetItemFont(2, 2, &lf));
    // The pointers themselves are compared below, not just the fields: cells given equal fonts
    // share one LOGFONT, so changing what it points to would reach the other cell as well.
    const LOGFONT* plf = grid.GetItemFont(1, 1);
    ASSERT_NE(nullptr, plf);
    EXPECT_EQ(-16, plf->lfHeight);
    EXPECT_STREQ("黑体", plf->lfFaceName);
    // One cached font for both cells, another for the grid's own.
    EXPECT_EQ(plf, grid.GetItemFont(2, 2));
    EXPECT_EQ(grid.GetFont(), grid.GetItemFont(1, 2));
    EXPECT_NE(grid.GetFontHandle(plf), grid.GetFontHandle(grid.GetFont()));
    // NULL takes the cell's own font away, after which it answers with the grid's font again.
    EXPECT_TRUE(grid.SetItemFont(1, 1, NULL));
    EXPECT_EQ(grid.GetFont(), grid.GetItemFont(1, 1));

    EXPECT_TRUE(grid.SetItemFormat(1, 1, 37));
    EXPECT_EQ(37u, grid.GetItemFormat(1, 1));
    // A cell nobody touched keeps the default format, so setting (1, 1) did not spill over to its
    // neighbour. The colour check does the same with CLR_DEFAULT.
    EXPECT_EQ((UINT)(DT_LEFT | DT_VCENTER | DT_SINGLELINE), grid.GetItemFormat(1, 2));
    EXPECT_TRUE(grid.SetItemFgColour(1, 1, RGB(1, 2, 3)));
    EXPECT_EQ(RGB(1, 2, 3), grid.GetItemFgColour(1, 1));
    EXPECT_EQ((COLORREF)CLR_DEFAULT, grid.GetItemFgColour(1, 2));
    EXPECT_TRUE(grid.SetItemImage(1, 1, 4));
    EXPECT_EQ(4, grid.GetItemImage(1, 1));
    EXPECT_TRUE(grid.SetItemData(2, 1, 0x1234));
    EXPECT_EQ(0x1234, grid.GetItemData(2, 1));
}
} // namespace

namespace
{
TEST(GridShapeTest, AnotherFontResizesTheRowsAtTheDefaultHeight)
{
    CGridCtrl grid(4, 2, 1, 0);
    // Read before the font changes, as the height the new one is measured against.
    int nDefault = grid.GetRowHeight(0);
    // A height set by hand marks row 2 as the exception: the font change below resizes rows 0 and
    // 3 but must leave this one at 40.
    ASSERT_TRUE(grid.SetRowHeight(2, 40));
    LOGFONT lf = *grid.GetFont();
    lf.lfHeight = -24;
    grid.SetFont(&lf);
    EXPECT_EQ(-24, grid.GetFont()->lfHeight);
    EXPECT_GT(grid.GetRowHeight(0), nDefault);
    EXPECT_EQ(grid.GetRowHeight(0), grid.GetRowHeight(3));
    EXPECT_EQ(40, grid.GetRowHeight(2));
    // Rows added later take the new height.
    EXPECT_EQ(4, grid.InsertRow("x"));
    EXPECT_EQ(grid.GetRowHeight(0), grid.GetRowHeight(4));
    // A cell given the grid's LOGFONT draws with the same cached font handle.
    grid.SetItemFont(1, 0, &lf);
    // lf is a copy at another address, so the handles can agree only if fonts are matched by their
    // contents.
    EXPECT_EQ(grid.GetFontHandle(grid.GetFont()), grid.GetFontHandle(grid.GetItemFont(1, 0)));
}
} // namespace
