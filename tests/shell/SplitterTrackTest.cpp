// The split window under the mouse: hit codes, drags of edges and bars, the
// cursors, the drawing, activation and the shared scroll bars.
#include "ShellTestSupport.h"
#include "FrameworkIds.h"
#include "Profile.h"
#include "ScrollBar.h"
#include "WindowTestSupport.h"

namespace
{
// Fixture for a single split window driven by mouse messages. Make takes the largest row and
// column counts and the window size; the helpers read the sizes of rows and columns and compare
// cursors by their pictures.
class SplitterTrackTest : public SplitWndFixture
{
protected:
    // A window of one column whose only row is 300 high (inside bottom 300).
    CTestSplitter* MakeTall()
    {
        // Of the 302 pixels the strips at top and bottom take 2, which leaves a row of 300. The
        // sizes worked out in the drag tests rest on this number, so it is checked here.
        CTestSplitter* pSplit = Make(3, 1, 400, 302);
        int nCur, nMin;
        pSplit->GetRowInfo(0, nCur, nMin);
        EXPECT_EQ(nCur, 300);
        return pSplit;
    }
    // The ideal size is what was asked for, by a drag for instance; the current size is what the
    // last layout made of it. The two can differ, so tests name the one they mean.
    static int RowIdeal(CExSplitterWnd* pSplit, int row) { return pSplit->GetRowInfoEntry(row)->nIdealSize; }
    static int RowCur(CExSplitterWnd* pSplit, int row) { return pSplit->GetRowInfoEntry(row)->nCurSize; }
    static int ColCur(CExSplitterWnd* pSplit, int col) { return pSplit->GetColumnInfoEntry(col)->nCurSize; }
    static int ColIdeal(CExSplitterWnd* pSplit, int col) { return pSplit->GetColumnInfoEntry(col)->nIdealSize; }
    // The bits of a cursor's masks, to tell cursors apart by their pictures.
    static std::vector<BYTE> CursorBits(HCURSOR hCursor)
    {
        std::vector<BYTE> bits;
        ICONINFO info = {};
        // An empty result means the bits could not be read. Two empty results compare equal, so
        // callers check for that first.
        if (hCursor == NULL || !::GetIconInfo(hCursor, &info))
            return bits;
        // GetIconInfo creates both bitmaps for the caller, so each one is deleted below. A
        // monochrome cursor has no colour bitmap.
        for (HBITMAP hBitmap : {info.hbmMask, info.hbmColor})
        {
            if (hBitmap == NULL)
                continue;
            BITMAP bm = {};
            ::GetObject(hBitmap, sizeof(bm), &bm);
            // bmWidthBytes is the length of a line with its padding, so this is the full size
            // GetBitmapBits fills.
            std::vector<BYTE> part(bm.bmWidthBytes * bm.bmHeight);
            ::GetBitmapBits(hBitmap, (LONG)part.size(), part.data());
            bits.insert(bits.end(), part.begin(), part.end());
            ::DeleteObject(hBitmap);
        }
        return bits;
    }
    static std::vector<BYTE> FrameworkCursorBits(UINT nID)
    {
        // Loads a copy of its own, whose handle differs from the one the window uses; hence the
        // comparison by bits. GetModuleHandleW does not load the DLL, so it must already be in the
        // process. The default size keeps the picture as large as an ordinarily loaded cursor.
        HCURSOR hCursor = (HCURSOR)::LoadImageW(::GetModuleHandleW(L"Framework.dll"), MAKEINTRESOURCEW(nID),
                                                IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE);
        std::vector<BYTE> bits = CursorBits(hCursor);
        ::DestroyCursor(hCursor);
        return bits;
    }
};
} // namespace

// HitTest gives 1 for the top, 2 for the bottom, 3 for the left and 4 for the right edge, 101 plus
// the index for a row bar, 201 plus the index for a column bar, 301 and up for crossings and 0 for
// no hit. Three windows are used: one that can still grow, one with shared scroll bars and one at
// its maxima.
TEST_F(SplitterTrackTest, HitCodes)
{
    CTestSplitter* pSplit = Make(3, 3, 500, 400);
    ASSERT_NE(pSplit, nullptr);
    ASSERT_TRUE(pSplit->InsertRow(1, 250, TRUE));
    ASSERT_TRUE(pSplit->InsertColumn(1, 300, TRUE));
    const int xBar = pSplit->ColumnBar(0);
    const int yBar = pSplit->RowBar(0);
    EXPECT_EQ(xBar, ColCur(pSplit, 0));
    // With shared scroll bars an edge strip gives way to a small split box beside the bars, so the
    // same edge code is found in a corner.
    CTestSplitter* pScroll = Make(3, 3, 500, 400, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT);
    ASSERT_NE(pScroll, nullptr);
    const int nBox = pScroll->GetBoxSize();
    // Already has its two rows and two columns after the insertions. Its edges cannot add more and
    // give 0, while its bars still answer.
    CTestSplitter* pFull = Make(2, 2, 500, 400);
    ASSERT_NE(pFull, nullptr);
    ASSERT_TRUE(pFull->InsertRow(1, 200, TRUE));
    ASSERT_TRUE(pFull->InsertColumn(1, 250, TRUE));
    const int xFull = pFull->ColumnBar(0);
    const int yFull = pFull->RowBar(0);

    // The points sit on both sides of each border. In a window 400 high the strips are y 0 to 2
    // and 397 to 399. A bar answers on 4 pixels, xBar to xBar + 3. In the corners the top and
    // bottom edges win over left and right.
    struct
    {
        const char* pszName;
        CTestSplitter* pSplit;
        CPoint pt;
        int nCode;
    } const cases[] = {
        {"top strip", pSplit, CPoint(100, 2), 1},
        {"below the top strip", pSplit, CPoint(100, 3), 0},
        {"bottom strip", pSplit, CPoint(100, 397), 2},
        {"left strip", pSplit, CPoint(2, 100), 3},
        {"right strip", pSplit, CPoint(497, 100), 4},
        {"top left corner is the top", pSplit, CPoint(0, 0), 1},
        {"bottom left corner is the bottom", pSplit, CPoint(0, 399), 2},
        {"column bar start", pSplit, CPoint(xBar, 100), 201},
        {"column bar end", pSplit, CPoint(xBar + 3, 100), 201},
        {"after the column bar", pSplit, CPoint(xBar + 4, 100), 0},
        {"row bar", pSplit, CPoint(100, yBar + 1), 101},
        {"crossing", pSplit, CPoint(xBar + 1, yBar + 2), 301},
        {"inside a pane", pSplit, CPoint(100, 100), 0},
        {"box above the vertical scroll bars", pScroll, CPoint(499, 1), 1},
        {"no top strip with vertical scroll bars", pScroll, CPoint(100, 1), 0},
        {"box left of the horizontal scroll bars", pScroll, CPoint(1, 399), 3},
        {"no left strip with horizontal scroll bars", pScroll, CPoint(1, 100), 0},
        {"no bottom strip with vertical scroll bars", pScroll, CPoint(100, 399), 0},
        {"box is box size wide", pScroll, CPoint(500 - nBox - 1, 1), 0},
        {"at the maxima: no top edge", pFull, CPoint(100, 0), 0},
        {"at the maxima: no left edge", pFull, CPoint(0, 100), 0},
        {"at the maxima: crossing", pFull, CPoint(xFull, yFull), 301},
        {"at the maxima: column bar", pFull, CPoint(xFull + 1, 20), 201},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(c.pSplit->HitTest(c.pt), c.nCode);
    }
}

TEST_F(SplitterTrackTest, CrossingCodesAtTheLargestGrid)
{
    // A crossing code is 301 + 15 * row bar + column bar, so with 15 columns, and therefore 14
    // column bars, no two crossings share a code.
    CTestSplitter* pSplit = Make(16, 15, 1000, 1000);
    ASSERT_NE(pSplit, nullptr);
    // Build 16 rows and 15 columns from the last ones.
    for (int r = 1; r < 16; r++)
        ASSERT_TRUE(pSplit->InsertRow(0, 8, FALSE)) << r;
    for (int c = 1; c < 15; c++)
        ASSERT_TRUE(pSplit->InsertColumn(0, 8, FALSE)) << c;
    // One layout after all the insertions, so that the bar positions read next are current.
    pSplit->RecalcLayout();
    // The bar after row 14 crosses the bar after column 13.
    CPoint pt(pSplit->ColumnBar(13) + 1, pSplit->RowBar(14) + 1);
    // Sixteen rows have the bars 0 to 14 and fifteen columns the bars 0 to 13, so this is the last
    // crossing: 301 + 210 + 13 = 524.
    EXPECT_EQ(pSplit->HitTest(pt), 301 + 15 * 14 + 13);
    // Inside the last row and the last column the bars are hit alone.
    EXPECT_EQ(pSplit->HitTest(CPoint(pSplit->ColumnBar(13) + 1, pSplit->RowBar(14) + 10)), 201 + 13);
    EXPECT_EQ(pSplit->HitTest(CPoint(pSplit->ColumnBar(13) + 10, pSplit->RowBar(14) + 1)), 101 + 14);
}

TEST_F(SplitterTrackTest, TopEdgeDragInsertsAFirstRow)
{
    CTestSplitter* pSplit = MakeTall();
    ASSERT_NE(pSplit, nullptr);
    CPoint ptDown(100, 1);
    pSplit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ptDown.x, ptDown.y));
    ASSERT_TRUE(pSplit->IsTracking());
    // The capture keeps the mouse messages coming when the pointer leaves the window, as it does
    // in the moves below.
    EXPECT_EQ(CWnd::GetCapture(), pSplit);
    // One column at most: no left strip to leave free.
    EXPECT_EQ(pSplit->Tracker(), CRect(0, 0, 400, 2));
    // Held between the edge strip and the row less a bar.
    MouseMove(pSplit, CPoint(100, -50), MK_LBUTTON);
    // The move to -50 is held at 2, the end of the edge strip. The move to 500 is held at 296, the
    // row's 300 less the 4 of a bar.
    EXPECT_EQ(pSplit->Tracker().top, 2);
    MouseMove(pSplit, CPoint(100, 500), MK_LBUTTON);
    EXPECT_EQ(pSplit->Tracker().top, 296);
    MouseMove(pSplit, CPoint(100, 100), MK_LBUTTON);
    EXPECT_EQ(pSplit->Tracker().top, 100);
    pSplit->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    EXPECT_FALSE(pSplit->IsTracking());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    ASSERT_EQ(pSplit->GetRowCount(), 2);
    // The tracker's top less 1 is the new row: 100 - 1 = 99. The old row keeps the rest less 2 for
    // the bar: 300 - 99 - 2 = 199.
    EXPECT_EQ(RowIdeal(pSplit, 0), 99);
    EXPECT_EQ(RowIdeal(pSplit, 1), 300 - 101);
    EXPECT_EQ(RowCur(pSplit, 0), 99);
    // The old pane is the second row now and is still the active one.
    EXPECT_EQ(pSplit->IdFromRowCol(1, 0), SPLIT_PANE_FIRST_ID);
    EXPECT_EQ(ActiveView(), pSplit->GetPane(1, 0));
}

TEST_F(SplitterTrackTest, TheOtherEdgesInsertRowsAndColumns)
{
    // Each case adds one row or one column, and the numbers of rows and columns tell which formula
    // below applies.
    struct
    {
        const char* pszName;
        int nMaxRows;
        int nMaxCols;
        CPoint ptDown;
        CPoint ptUp;
        int nRows;
        int nCols;
    } const cases[] = {
        {"bottom edge", 3, 1, CPoint(100, 301), CPoint(100, 200), 2, 1},
        {"left edge", 1, 3, CPoint(1, 100), CPoint(150, 100), 1, 2},
        {"right edge", 1, 3, CPoint(399, 100), CPoint(250, 100), 1, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CTestSplitter* pSplit = Make(c.nMaxRows, c.nMaxCols, 400, 302);
        ASSERT_NE(pSplit, nullptr);
        // The handle shows where the old pane ends up: pushed to column 1 by an insertion from the
        // left, still at (0, 0) after one from the right or bottom.
        HWND hOld = pSplit->GetPane(0, 0)->m_hWnd;
        Drag(pSplit, c.ptDown, c.ptUp);
        EXPECT_EQ(pSplit->GetRowCount(), c.nRows);
        EXPECT_EQ(pSplit->GetColumnCount(), c.nCols);
        const BOOL bRow = c.nRows == 2;
        const int nSize = bRow ? 300 : 398; // the one row or column before (inside bottom or right)
        const int nPos = (bRow ? c.ptUp.y : c.ptUp.x) - 1;
        // Only the left edge case is pressed at x 1.
        if (c.ptDown.x == 1)
        {
            // From the left: the new first column is as wide as the drop point.
            EXPECT_EQ(ColIdeal(pSplit, 0), nPos);
            // Released at x 150: the new column gets 149 and the old one 398 - 149 - 2 = 247.
            EXPECT_EQ(ColIdeal(pSplit, 1), nSize - nPos - 2);
            EXPECT_EQ(pSplit->GetPane(0, 1)->m_hWnd, hOld);
        }
        else
        {
            // From the bottom or right: the new one takes the space from the drop point on.
            const int nClient = bRow ? 302 : 400;
            // For the bottom edge released at y 200 nPos is 199, so the old row keeps 302 - (302 -
            // 199) = 199 and the new one gets 300 - 199 - 2 = 99. For the right edge released at x
            // 250 the sizes are 249 and 147.
            const int nKeep = nSize + 2 - (nClient - nPos);
            if (bRow)
            {
                EXPECT_EQ(RowIdeal(pSplit, 0), nKeep);
                EXPECT_EQ(RowIdeal(pSplit, 1), nSize - nKeep - 2);
            }
            else
            {
                EXPECT_EQ(ColIdeal(pSplit, 0), nKeep);
                EXPECT_EQ(ColIdeal(pSplit, 1), nSize - nKeep - 2);
            }
            EXPECT_EQ(pSplit->GetPane(0, 0)->m_hWnd, hOld);
        }
    }
}

TEST_F(SplitterTrackTest, DraggingABarResizesBothNeighbours)
{
    CTestSplitter* pSplit = MakeTall();
    ASSERT_NE(pSplit, nullptr);
    ASSERT_TRUE(pSplit->InsertRow(0, 120, TRUE));
    const int nCur0 = RowCur(pSplit, 0);
    const int nIdeal1 = RowIdeal(pSplit, 1);
    const int yBar = pSplit->RowBar(0);
    // Grabs the bar one pixel below its first one and pulls it down by 40.
    Drag(pSplit, CPoint(50, yBar + 1), CPoint(50, yBar + 41));
    // The tracker (offset by half a bar) less 1, in the first pane's client coordinates.
    CPoint pt(0, yBar + 41 - 1 - 1);
    // The first row's new height is measured from the top of its pane, so the point is turned from
    // the window's coordinates into the pane's.
    pSplit->MapWindowPoints(pSplit->GetPane(0, 0), &pt, 1);
    const int d = pt.y - nCur0;
    // Makes sure that the drag gave a real change, so the equations below are not met by a shift
    // of almost nothing.
    EXPECT_GT(d, 20);
    EXPECT_EQ(RowIdeal(pSplit, 0), nCur0 + d);
    // What the first row gains the second loses, counted from its ideal size, so the sum of the
    // two stays as it was.
    EXPECT_EQ(RowIdeal(pSplit, 1), nIdeal1 - d);
    EXPECT_EQ(RowCur(pSplit, 0), nCur0 + d);
    EXPECT_EQ(pSplit->GetRowCount(), 2);
}

// Pulling the bar past the top edge removes the row above it if deletion is allowed and page mode
// is off. Otherwise the row stays with height 0, and its pane can be pulled open again later.
TEST_F(SplitterTrackTest, BarDraggedOverARow)
{
    struct
    {
        const char* pszName;
        BOOL bDeleteAllowed;
        BOOL bPageMode;
        int nRows;
    } const cases[] = {
        {"deletes it", TRUE, FALSE, 1},
        {"without deletion rights leaves height 0", FALSE, FALSE, 2},
        {"in page mode leaves height 0", TRUE, TRUE, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CTestSplitter* pSplit = MakeTall();
        ASSERT_NE(pSplit, nullptr);
        ASSERT_TRUE(pSplit->InsertRow(0, 120, TRUE));
        // Remembered to prove that the first row is the one that goes and the second pane moves up
        // with its window intact.
        HWND hSecond = pSplit->GetPane(1, 0)->m_hWnd;
        pSplit->SetDeleteAllowed(c.bDeleteAllowed);
        m_shell.m_bPageMode = c.bPageMode;
        const int yBar = pSplit->RowBar(0);
        Drag(pSplit, CPoint(50, yBar + 1), CPoint(50, -100));
        EXPECT_EQ(pSplit->GetRowCount(), c.nRows);
        if (c.nRows == 1)
        {
            EXPECT_EQ(pSplit->GetPane(0, 0)->m_hWnd, hSecond);
        }
        else
        {
            EXPECT_EQ(RowCur(pSplit, 0), 0);
            // The bar after the row of height 0 still takes its 4 pixels, so the other row gets
            // 296 and not 300.
            EXPECT_EQ(RowCur(pSplit, 1), 300 - 4);
        }
        // Cleared so that the next window is made and divided outside page mode.
        m_shell.m_bPageMode = FALSE;
    }
}

TEST_F(SplitterTrackTest, PageModeStopsEdgesAndTheFirstColumnsOfTheBar)
{
    // No row from an edge in page mode.
    m_shell.m_bPageMode = TRUE;
    CTestSplitter* pTall = MakeTall();
    ASSERT_NE(pTall, nullptr);
    // The same drag on the same window inserts a row when page mode is off.
    Drag(pTall, CPoint(100, 1), CPoint(100, 100));
    EXPECT_EQ(pTall->GetRowCount(), 1);

    // The column bar: released at x 6 it is not applied, at 7 it is, past the left side too.
    struct
    {
        int x;
        BOOL bApplied;
    } const cases[] = {{6, FALSE}, {7, TRUE}, {-60, TRUE}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        CTestSplitter* pSplit = Make(1, 3, 400, 300);
        ASSERT_NE(pSplit, nullptr);
        ASSERT_TRUE(pSplit->InsertColumn(1, 200, TRUE));
        const int nIdeal0 = ColIdeal(pSplit, 0);
        const int xBar = pSplit->ColumnBar(0);
        Drag(pSplit, CPoint(xBar + 1, 100), CPoint(c.x, 100));
        // Released at -60 the first column shrinks to 0 but is not deleted, as for rows in page
        // mode.
        EXPECT_EQ(pSplit->GetColumnCount(), 2);
        // The ideal width must change exactly when the drag counts as applied. The comparison with
        // FALSE makes a bool of the BOOL, so both sides have the same type.
        EXPECT_EQ(ColIdeal(pSplit, 0) != nIdeal0, c.bApplied != FALSE);
        if (c.x < 0)
        {
            EXPECT_EQ(ColCur(pSplit, 0), 0);
        }
    }
    // The window did ask the shell for the mode, so the results above come from it.
    EXPECT_GT(m_shell.m_nPageModeCalls, 0);
}

// On a page of this kind a press on an edge starts nothing, yet moving over edges, bars and
// crossings still shows the split cursors.
TEST_F(SplitterTrackTest, MultiChartPageHasNoDragButTheSplitCursor)
{
    CTestSplitter* pSplit = Make(3, 3, 400, 300);
    ASSERT_NE(pSplit, nullptr);
    ASSERT_TRUE(pSplit->InsertRow(1, 150, TRUE));
    ASSERT_TRUE(pSplit->InsertColumn(1, 200, TRUE));
    const int yBar = pSplit->RowBar(0);
    const int xBar = pSplit->ColumnBar(0);
    m_shell.m_nPageKind = PAGE_KIND_MULTICHART;
    pSplit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 1));
    EXPECT_FALSE(pSplit->IsTracking());
    pSplit->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 100));
    EXPECT_EQ(pSplit->GetRowCount(), 2);
    EXPECT_GT(m_shell.m_nKindCalls, 0);

    // The crossing comes again after the arrow, to show that the split cursor returns once the
    // pointer has been over a pane.
    struct
    {
        CPoint pt;
        UINT nCursor; // 0: the arrow
    } const cases[] = {
        {CPoint(50, yBar + 1), AFX_IDC_VSPLITBAR},
        {CPoint(50, 1), AFX_IDC_VSPLITBAR},
        {CPoint(xBar + 1, 50), AFX_IDC_HSPLITBAR},
        {CPoint(xBar + 1, yBar + 1), AFX_IDC_SMALLARROWS},
        {CPoint(50, 50), 0},
        {CPoint(xBar + 1, yBar + 1), AFX_IDC_SMALLARROWS},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nCursor);
        MouseMove(pSplit, c.pt);
        HCURSOR hCursor = ::GetCursor();
        if (c.nCursor == 0)
        {
            EXPECT_EQ(hCursor, ::LoadCursorA(NULL, IDC_ARROW));
            continue;
        }
        EXPECT_NE(hCursor, ::LoadCursorA(NULL, IDC_ARROW));
        std::vector<BYTE> bits = CursorBits(hCursor);
        // Without this check two cursors that could not be read would pass as equal.
        EXPECT_FALSE(bits.empty());
        EXPECT_EQ(bits, FrameworkCursorBits(c.nCursor));
        // The cursor over the window stays what the move set.
        EXPECT_TRUE(pSplit->SendMessage(WM_SETCURSOR, (WPARAM)pSplit->m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
        EXPECT_EQ(::GetCursor(), hCursor);
    }
}

TEST_F(SplitterTrackTest, LostCaptureOrAReleaseWherePressedChangeNothing)
{
    CTestSplitter* pSplit = MakeTall();
    ASSERT_NE(pSplit, nullptr);
    ASSERT_TRUE(pSplit->InsertRow(0, 120, TRUE));
    const int yBar = pSplit->RowBar(0);
    const int nIdeal0 = RowIdeal(pSplit, 0);
    const int nIdeal1 = RowIdeal(pSplit, 1);
    // Counts the layouts, so a drag that is dropped can be told from one that is applied and
    // happens to give the same sizes.
    const int nLayouts = pSplit->m_nLayouts;

    // Another window takes the capture mid-drag.
    pSplit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, yBar + 1));
    MouseMove(pSplit, CPoint(50, yBar + 60), MK_LBUTTON);
    ASSERT_TRUE(pSplit->IsTracking());
    // Takes the capture while the button is still down. Tracking must be over by the next move,
    // with no release seen.
    m_pFrame->SetCapture();
    MouseMove(pSplit, CPoint(50, yBar + 70), MK_LBUTTON);
    EXPECT_FALSE(pSplit->IsTracking());
    // A late release must not be taken for a drop at this place.
    pSplit->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, yBar + 70));
    ::ReleaseCapture();
    EXPECT_EQ(RowIdeal(pSplit, 0), nIdeal0);
    EXPECT_EQ(RowIdeal(pSplit, 1), nIdeal1);
    EXPECT_EQ(pSplit->m_nLayouts, nLayouts);

    // Released where it was pressed.
    pSplit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, yBar + 1));
    MouseMove(pSplit, CPoint(50, yBar + 40), MK_LBUTTON);
    // The pointer goes away and comes back. What counts is that the release is where the press
    // was, not that the mouse never moved.
    MouseMove(pSplit, CPoint(50, yBar + 1), MK_LBUTTON);
    pSplit->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, yBar + 1));
    EXPECT_EQ(RowIdeal(pSplit, 0), nIdeal0);
    EXPECT_EQ(RowIdeal(pSplit, 1), nIdeal1);
    EXPECT_EQ(pSplit->m_nLayouts, nLayouts);
    // The row inserted at 0 pushed the active pane to the second place, and neither drag changed
    // the activation.
    EXPECT_EQ(ActiveView(), pSplit->GetPane(1, 0));
}

// A release where it was pressed leaves a single bar alone, but at a crossing it still lays out
// once. The grid keeps its two rows and columns.
TEST_F(SplitterTrackTest, ACrossingAlwaysLaysOut)
{
    CTestSplitter* pSplit = Make(3, 3, 400, 300);
    ASSERT_NE(pSplit, nullptr);
    ASSERT_TRUE(pSplit->InsertRow(1, 150, TRUE));
    ASSERT_TRUE(pSplit->InsertColumn(1, 200, TRUE));
    const int nLayouts = pSplit->m_nLayouts;
    CPoint pt(pSplit->ColumnBar(0) + 1, pSplit->RowBar(0) + 1);
    ASSERT_EQ(pSplit->HitTest(pt), 301);
    pSplit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    // The tracked rectangle is that of the row bar, 2 high, and not one as high as the column bar.
    EXPECT_EQ(pSplit->Tracker().Height(), 2);
    pSplit->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(pSplit->m_nLayouts, nLayouts + 1);
    EXPECT_EQ(pSplit->GetRowCount(), 2);
    EXPECT_EQ(pSplit->GetColumnCount(), 2);
}

// ---- Drawing ------------------------------------------------------------------------------------

TEST_F(SplitterTrackTest, PaintDrawsStripsBarsAndCrossings)
{
    CTestSplitter* pSplit = Make(3, 3, 400, 300);
    ASSERT_NE(pSplit, nullptr);
    ASSERT_TRUE(pSplit->InsertRow(1, 150, TRUE));
    ASSERT_TRUE(pSplit->InsertColumn(1, 200, TRUE));
    CDibCanvas canvas(400, 300);
    // Has the window draw into a memory bitmap, so the pixels do not depend on what covers it on
    // the screen.
    pSplit->SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.GetDC(), PRF_CLIENT);
    const COLORREF black = RGB(0, 0, 0);
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF gray = RGB(192, 192, 192);
    // A bar is drawn 2 pixels wide in the middle of the 4 where it can be hit, so the drawing
    // starts one pixel after ColumnBar.
    const int xBar = pSplit->ColumnBar(0) + 1; // the drawn column bar's left
    const int yBar = pSplit->RowBar(0) + 1;
    // Strips are black outside and white inside; bars are black at the left or top and white at
    // the right or bottom, with a closing line at each end. The crossing is plain grey, so neither
    // bar's lines run through it.
    struct
    {
        const char* pszName;
        int x;
        int y;
        COLORREF cr;
    } const cases[] = {
        {"left strip outer", 0, 100, black},
        {"left strip inner", 1, 100, white},
        {"right strip outer", 399, 100, black},
        {"right strip inner", 398, 100, white},
        {"top strip outer", 100, 0, black},
        {"top strip inner", 100, 1, white},
        {"bottom strip outer", 100, 299, black},
        {"bottom strip inner", 100, 298, white},
        {"column bar left side", xBar, 100, black},
        {"column bar right side", xBar + 1, 100, white},
        {"column bar top line", xBar, 4, black},
        {"column bar bottom line", xBar, 295, white},
        {"row bar top side", 100, yBar, black},
        {"row bar bottom side", 100, yBar + 1, white},
        {"row bar left line", 4, yBar, black},
        {"crossing", xBar, yBar, gray},
        {"crossing corner", xBar + 1, yBar + 1, gray},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(canvas.Pixel(c.x, c.y), c.cr);
    }
}

TEST_F(SplitterTrackTest, WideBarsAndTheSplitBoxAreFilled)
{
    // Written before the window is made, so that it finds the width of 8 at creation; the check of
    // GetBarWidth below confirms it.
    ASSERT_TRUE(AfxWriteProfileStringToFile(m_strIni, "PaneBoderSize", "XAspect", "8"));
    CTestSplitter* pSplit = Make(3, 3, 400, 300, WS_CHILD | WS_VISIBLE | WS_HSCROLL | SPLS_DYNAMIC_SPLIT);
    ASSERT_NE(pSplit, nullptr);
    ASSERT_EQ(pSplit->GetBarWidth(), 8);
    ASSERT_TRUE(pSplit->InsertColumn(1, 200, TRUE));
    CDibCanvas canvas(400, 300);
    pSplit->SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.GetDC(), PRF_CLIENT);
    CRect rectInside;
    pSplit->GetInsideRect(rectInside);
    const int xBar = pSplit->ColumnBar(0) + 1;
    // The bar: black left, white right, grey between.
    EXPECT_EQ(canvas.Pixel(xBar, 100), RGB(0, 0, 0));
    // A bar of 8 covers xBar to xBar + 7, so the last column is white and the ones between the two
    // sides are grey.
    EXPECT_EQ(canvas.Pixel(xBar + 7, 100), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(xBar + 3, 100), RGB(192, 192, 192));
    // The split box left of the horizontal scroll bars: (0, inside bottom + 1, bar width, bottom).
    const int yBox = rectInside.bottom + 1 + 2; // less 2 at top and bottom
    // The box has the same look as a bar: black at x 0 and along its first line, white at x 7,
    // grey inside.
    EXPECT_EQ(canvas.Pixel(0, yBox + 1), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(3, yBox), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(7, yBox + 1), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(3, yBox + 1), RGB(192, 192, 192));
}

TEST_F(SplitterTrackTest, DrawAllSplitBarsWithoutADcInvalidatesTheBars)
{
    CTestSplitter* pSplit = Make(3, 3, 400, 300);
    ASSERT_NE(pSplit, nullptr);
    ASSERT_TRUE(pSplit->InsertRow(1, 150, TRUE));
    ASSERT_TRUE(pSplit->InsertColumn(1, 200, TRUE));
    // Clears what creation and the insertions left to paint, so that the update region holds just
    // what the next call invalidates.
    WindowTest::DrainMessages();
    pSplit->ValidateRect(NULL);
    CRect rectInside;
    pSplit->GetInsideRect(rectInside);
    pSplit->DrawAllSplitBars(NULL, rectInside.right, rectInside.bottom);
    // GetUpdateRgn fills a region that already exists, hence the empty one made first.
    HRGN hUpdate = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetUpdateRgn(pSplit->m_hWnd, hUpdate, FALSE), ERROR);
    const int xBar = pSplit->ColumnBar(0) + 1;
    const int yBar = pSplit->RowBar(0) + 1;
    // The drawn column bar between the edge strips, from y 2 to 298. With the row bar below it
    // makes a cross; the strips themselves are not part of it.
    HRGN hExpected = ::CreateRectRgn(xBar, 2, xBar + 2, 298);
    HRGN hRow = ::CreateRectRgn(2, yBar, 398, yBar + 2);
    ::CombineRgn(hExpected, hExpected, hRow, RGN_OR);
    HRGN hDiff = ::CreateRectRgn(0, 0, 0, 0);
    // The XOR of two regions is empty only if they are equal, so both too much and too little
    // invalidation is caught.
    EXPECT_EQ(::CombineRgn(hDiff, hUpdate, hExpected, RGN_XOR), NULLREGION);
    for (HRGN h : {hUpdate, hExpected, hRow, hDiff})
        ::DeleteObject(h);
}

TEST_F(SplitterTrackTest, ActiveFrameAndTrackerOnScreen)
{
    CTestSplitter* pSplit = Make(3, 3, 400, 300);
    ASSERT_NE(pSplit, nullptr);
    ASSERT_TRUE(pSplit->InsertColumn(1, 200, TRUE));
    // Paints now, before the frame is drawn straight onto the window; a later paint would cover
    // it.
    pSplit->UpdateWindow();
    WindowTest::DrainMessages();
    CWnd* pPane = pSplit->GetPane(0, 1);
    CRect rect = ChildRect(pSplit, pPane);
    const int yMid = rect.CenterPoint().y;

    pSplit->DrawActiveFrame(pPane, TRUE);
    {
        CDibCanvas canvas(400, 300);
        canvas.CopyFromWindow(pSplit->m_hWnd);
        // The frame lies outside the pane, 2 pixels thick, over the bar on the left and the strips
        // on the other sides.
        EXPECT_EQ(canvas.Pixel(rect.left - 1, yMid), RGB(0, 0, 128));
        EXPECT_EQ(canvas.Pixel(rect.left - 2, yMid), RGB(0, 0, 128));
        EXPECT_EQ(canvas.Pixel(rect.right, yMid), RGB(0, 0, 128));
        EXPECT_EQ(canvas.Pixel(rect.CenterPoint().x, rect.top - 2), RGB(0, 0, 128));
    }
    pSplit->DrawActiveFrame(pPane, FALSE);
    {
        CDibCanvas canvas(400, 300);
        canvas.CopyFromWindow(pSplit->m_hWnd);
        // Taking the frame away leaves plain grey on the bar, not its black and white sides.
        EXPECT_EQ(canvas.Pixel(rect.left - 1, yMid), RGB(192, 192, 192));
        EXPECT_EQ(canvas.Pixel(rect.left - 2, yMid), RGB(192, 192, 192));
    }

    // The tracker inverted twice leaves the pixels as they were.
    CDibCanvas before(400, 300);
    before.CopyFromWindow(pSplit->m_hWnd);
    CRect rectTracker(50, 40, 350, 44);
    pSplit->OnInvertTracker(rectTracker);
    CDibCanvas once(400, 300);
    once.CopyFromWindow(pSplit->m_hWnd);
    pSplit->OnInvertTracker(rectTracker);
    CDibCanvas twice(400, 300);
    twice.CopyFromWindow(pSplit->m_hWnd);
    // The first inversion must change something, or the equality after the second would prove
    // nothing.
    EXPECT_NE(once.Bits(), before.Bits());
    EXPECT_EQ(twice.Bits(), before.Bits());
}

// ---- Activation and scroll bars -------------------------------------------------------------------

TEST_F(SplitterTrackTest, ActivationWrapsBothWays)
{
    CTestSplitter* pSplit = Make(3, 3, 400, 300);
    ASSERT_NE(pSplit, nullptr);
    // With one pane there is nowhere to go.
    EXPECT_FALSE(pSplit->CanActivateNext());
    ASSERT_TRUE(pSplit->InsertRow(1, 150, TRUE));
    ASSERT_TRUE(pSplit->InsertColumn(1, 200, TRUE));
    EXPECT_TRUE(pSplit->CanActivateNext());
    pSplit->SetActivePane(0, 0);
    EXPECT_TRUE(pSplit->IsActivePaneFirst());
    // The order is along each row and then down, and the fourth step wraps to the start.
    const int forward[][2] = {{0, 1}, {1, 0}, {1, 1}, {0, 0}};
    for (const auto& pos : forward)
    {
        pSplit->ActivateNext(TRUE);
        int row = -1, col = -1;
        ASSERT_TRUE(pSplit->GetActivePane(&row, &col));
        EXPECT_EQ(row, pos[0]);
        EXPECT_EQ(col, pos[1]);
    }
    const int backward[][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
    for (const auto& pos : backward)
    {
        pSplit->ActivateNext(FALSE);
        int row = -1, col = -1;
        ASSERT_TRUE(pSplit->GetActivePane(&row, &col));
        EXPECT_EQ(row, pos[0]);
        EXPECT_EQ(col, pos[1]);
        // (1, 1) comes up once in this walk and is the last pane of the grid.
        if (row == 1 && col == 1)
        {
            EXPECT_TRUE(pSplit->IsActivePaneLast());
        }
    }

    // Deleting the active pane moves the activation back.
    pSplit->SetActivePane(1, 1);
    // Removes both panes of the second column, the active one among them. The activation goes to
    // the pane left in the same row.
    pSplit->DeleteColumn(1, TRUE);
    int row = -1, col = -1;
    ASSERT_TRUE(pSplit->GetActivePane(&row, &col));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 0);
}

TEST_F(SplitterTrackTest, SharedScrollBarReachesEveryPaneFromOnePosition)
{
    CTestSplitter* pSplit = Make(2, 3, 400, 300, WS_CHILD | WS_VISIBLE | WS_VSCROLL | SPLS_DYNAMIC_SPLIT);
    ASSERT_NE(pSplit, nullptr);
    ASSERT_TRUE(pSplit->InsertColumn(1, 150, TRUE));
    ASSERT_TRUE(pSplit->InsertColumn(2, 300, TRUE));
    HWND hBar = pSplit->GetDlgItem(pSplit->GetScrollBarId(1, 0))->m_hWnd;
    ::SetScrollRange(hBar, SB_CTL, 0, 100, FALSE);
    ::SetScrollPos(hBar, SB_CTL, 20, FALSE);
    // The high word carries the thumb position 30 while the bar itself still stands at 20.
    pSplit->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30), (LPARAM)hBar);
    for (int c = 0; c < 3; c++)
    {
        SCOPED_TRACE(c);
        CStubPane* pPane = static_cast<CStubPane*>(pSplit->GetPane(0, c));
        ASSERT_EQ(pPane->m_scrolls.size(), 1u);
        EXPECT_EQ(pPane->m_scrolls[0].nMessage, (UINT)WM_VSCROLL);
        EXPECT_EQ(pPane->m_scrolls[0].nCode, (UINT)SB_THUMBPOSITION);
        EXPECT_EQ(pPane->m_scrolls[0].nPos, 30u);
        // Every pane must find the bar at 20, the position before the scroll. A pane that works
        // out its distance from the bar would otherwise see no change after the first one had
        // moved it to 30.
        EXPECT_EQ(pPane->m_scrolls[0].nBarPosBefore, 20);
    }
}
