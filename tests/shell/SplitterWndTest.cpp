// The split window's structure: id tables, panes, rows and columns, initial
// sizes, layout and settings.
#include "ShellTestSupport.h"
#include "Profile.h"
#include "ScrollBar.h"
#include "WindowTestSupport.h"
#include <limits.h>

namespace
{
// Expected ids are written as offsets from this base, so P + 1 is the second entry of a window's
// id table.
const int P = SPLIT_PANE_FIRST_ID;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class SplitterWndTest : public SplitWndFixture
{
};
} // namespace

// Make takes the maximum rows and columns first and then the window's width and height, so this
// window may grow to 1 x 7 but starts with a single pane.
TEST_F(SplitterWndTest, FreshWindowHasOnePaneOfMinimumOne)
{
    CTestSplitter* pSplit = Make(1, 7, 600, 400);
    ASSERT_NE(pSplit, nullptr);
    EXPECT_EQ(pSplit->GetRowCount(), 1);
    EXPECT_EQ(pSplit->GetColumnCount(), 1);
    EXPECT_EQ(pSplit->IdFromRowCol(0, 0), P);
    CWnd* pPane = pSplit->GetPane(0, 0);
    ASSERT_NE(pPane, nullptr);
    EXPECT_TRUE(pPane->IsKindOf(RUNTIME_CLASS(CStubPane)));
    EXPECT_EQ(ActiveView(), pPane);
    // The pane must get its initial update exactly once; a second one would show that creation and
    // activation both send it.
    EXPECT_EQ(static_cast<CStubPane*>(pPane)->m_nInitialUpdates, 1);
    EXPECT_EQ(static_cast<CView*>(pPane)->GetDocument(), m_pDoc);
    int nCur = 0, nMin = 0;
    pSplit->GetRowInfo(0, nCur, nMin);
    EXPECT_EQ(nMin, 1);
    pSplit->GetColumnInfo(0, nCur, nMin);
    EXPECT_EQ(nMin, 1);
    // The spare id starts at the top of the pane range, outside the table, and is kept for
    // swapping the only pane.
    EXPECT_EQ(pSplit->GetSpareId(), SPLIT_PANE_LAST_ID);
    EXPECT_EQ(pSplit->GetDefaultViewClass(), RUNTIME_CLASS(CStubPane));
}

// The id table covers the maximum grid, not just the visible one. Insertion, deletion and
// replacement permute its entries, so an id stays with its pane while the pane's row or column
// changes.
TEST_F(SplitterWndTest, IdTablesFollowInsertionDeletionAndReplacement)
{
    // A column inserted at 0 of a 1 x 7 window takes the first free entry.
    CTestSplitter* pSplit = Make(1, 7, 600, 400);
    ASSERT_NE(pSplit, nullptr);
    // The handle is kept to show that the insertion below moves the existing pane to column 1
    // instead of creating it anew.
    HWND hFirst = pSplit->GetPane(0, 0)->m_hWnd;
    ASSERT_TRUE(pSplit->InsertColumn(0, 100, TRUE));
    // Column 1 was the first free place and held P + 1. That id moves to the front and P shifts
    // right, which turns {P, P + 1} into {P + 1, P}.
    EXPECT_EQ(Ids(pSplit), (std::vector<int>{P + 1, P}));
    EXPECT_EQ(pSplit->GetPane(0, 1)->m_hWnd, hFirst);

    // Three columns 59648, +1, +2; column 1 goes, its id waits at the first free place.
    CTestSplitter* pThree = Make(1, 7, 600, 400);
    ASSERT_NE(pThree, nullptr);
    ASSERT_TRUE(pThree->InsertColumn(1, 300, TRUE));
    ASSERT_TRUE(pThree->InsertColumn(2, 450, TRUE));
    EXPECT_EQ(Ids(pThree), (std::vector<int>{P, P + 1, P + 2}));
    pThree->DeleteColumn(1, TRUE);
    EXPECT_EQ(Ids(pThree), (std::vector<int>{P, P + 2}));
    // The table now reads P, P + 2, P + 1: the deleted column's id sits just behind the two
    // columns still in use, at index 2.
    EXPECT_EQ(pThree->IdFromRowCol(0, 2), P + 1);
    EXPECT_EQ(pThree->GetDlgItem(P + 1), nullptr);
    // Index 2 is the first free place, so the new column reuses P + 1 and not a higher id that was
    // never used.
    ASSERT_TRUE(pThree->InsertColumn(2, 450, TRUE));
    EXPECT_EQ(Ids(pThree), (std::vector<int>{P, P + 2, P + 1}));

    // The only pane replaced twice swaps the spare id in and out.
    CTestSplitter* pOne = Make(3, 3, 400, 300);
    ASSERT_NE(pOne, nullptr);
    // The new pane is created while the old one still exists, so it needs an id of its own. It
    // takes the spare, and the old pane's id becomes the next spare.
    ASSERT_TRUE(pOne->ReplaceView(0, 0, new CStubPane, WS_CHILD | WS_VISIBLE | WS_BORDER));
    EXPECT_EQ(pOne->IdFromRowCol(0, 0), SPLIT_PANE_LAST_ID);
    EXPECT_EQ(pOne->GetSpareId(), P);
    EXPECT_EQ(pOne->GetPane(0, 0)->GetDlgCtrlID(), SPLIT_PANE_LAST_ID);
    EXPECT_EQ(ActiveView(), pOne->GetPane(0, 0));
    // The second replacement runs the same swap backwards, which puts P in the cell and the last
    // id back in reserve.
    ASSERT_TRUE(pOne->ReplaceView(0, 0, new CStubPane, WS_CHILD | WS_VISIBLE | WS_BORDER));
    EXPECT_EQ(pOne->IdFromRowCol(0, 0), P);
    EXPECT_EQ(pOne->GetSpareId(), SPLIT_PANE_LAST_ID);
    EXPECT_EQ(pOne->GetDlgItem(SPLIT_PANE_LAST_ID), nullptr);
    // Two, three and one panes; the replaced ones are gone.
    EXPECT_EQ(CStubPane::s_nLive, 6);
}

TEST_F(SplitterWndTest, ScrollBarAndSizeBoxIds)
{
    // The scroll styles only ask for scroll bars as child windows. They must not remain on the
    // split window itself, or Windows would draw its own bars there as well.
    CTestSplitter* pSplit = Make(3, 4, 500, 400, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT);
    ASSERT_NE(pSplit, nullptr);
    EXPECT_TRUE(pSplit->HasHorzScrollBars());
    EXPECT_TRUE(pSplit->HasVertScrollBars());
    EXPECT_FALSE(pSplit->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
    // Ids are laid out for all four possible columns and three possible rows at once, although
    // only the bars of the first row and column exist as windows so far.
    for (int c = 0; c < 4; c++)
        EXPECT_EQ(pSplit->GetScrollBarId(0, c), SPLIT_HSCROLL_FIRST_ID + c);
    for (int r = 0; r < 3; r++)
        EXPECT_EQ(pSplit->GetScrollBarId(1, r), SPLIT_VSCROLL_FIRST_ID + r);
    // Kind 0 is horizontal and kind 1 vertical; another kind has no id and gives -1.
    EXPECT_EQ(pSplit->GetScrollBarId(2, 0), -1);
    EXPECT_NE(pSplit->GetDlgItem(SPLIT_HSCROLL_FIRST_ID), nullptr);
    EXPECT_NE(pSplit->GetDlgItem(SPLIT_VSCROLL_FIRST_ID), nullptr);
    CWnd* pBox = pSplit->GetDlgItem(SPLIT_SIZE_BOX_ID);
    ASSERT_NE(pBox, nullptr);
    EXPECT_TRUE(pBox->GetStyle() & SBS_SIZEBOX);
    EXPECT_FALSE(pBox->IsWindowEnabled());
    // The reverse lookup covers only the rows and columns in use: the id for column 1 is already
    // in the table but gives -1 until that column exists.
    EXPECT_EQ(pSplit->ScrollIndexFromId(0, SPLIT_HSCROLL_FIRST_ID), 0);
    EXPECT_EQ(pSplit->ScrollIndexFromId(0, SPLIT_HSCROLL_FIRST_ID + 1), -1); // no second column yet

    // A column inserted at 0 takes the scroll bar of the first free column with it.
    ASSERT_TRUE(pSplit->InsertColumn(0, 100, TRUE));
    // The scroll ids move like the pane ids: column 1 was the first free one, so its bar comes to
    // the front and the old bar follows its pane to column 1.
    EXPECT_EQ(pSplit->GetScrollBarId(0, 0), SPLIT_HSCROLL_FIRST_ID + 1);
    EXPECT_EQ(pSplit->GetScrollBarId(0, 1), SPLIT_HSCROLL_FIRST_ID);
    EXPECT_NE(pSplit->GetDlgItem(SPLIT_HSCROLL_FIRST_ID + 1), nullptr);
    EXPECT_EQ(pSplit->ScrollIndexFromId(0, SPLIT_HSCROLL_FIRST_ID + 1), 0);

    // Without the scroll styles there is no scroll id for either kind, and no size box.
    CTestSplitter* pPlain = Make(3, 3, 300, 300);
    ASSERT_NE(pPlain, nullptr);
    EXPECT_EQ(pPlain->GetScrollBarId(0, 0), -1);
    EXPECT_EQ(pPlain->GetScrollBarId(1, 0), -1);
    EXPECT_EQ(pPlain->GetDlgItem(SPLIT_SIZE_BOX_ID), nullptr);
}

// A window counts as a pane when it is a child of this split window and its id is in the part of
// the table in use. The cases break one condition at a time.
TEST_F(SplitterWndTest, IsChildPaneOnlyForPanesInTheTable)
{
    CTestSplitter* pSplit = Make(2, 2, 400, 300);
    ASSERT_NE(pSplit, nullptr);
    ASSERT_TRUE(pSplit->InsertColumn(1, 200, TRUE));
    // This window has a valid pane id but the frame as its parent, so only the parent check can
    // reject it. It is destroyed by hand below because it does not go away with the split window.
    HWND hForeign = WindowTest::CreatePlainWindow(m_pFrame->m_hWnd, P);
    HWND hOutOfRange = WindowTest::CreatePlainWindow(pSplit->m_hWnd, 1234);
    // The spare id belongs to the pane range but stands in no cell, so a check of the range alone
    // would wrongly accept this window.
    HWND hSpare = WindowTest::CreatePlainWindow(pSplit->m_hWnd, SPLIT_PANE_LAST_ID);
    // The id is the low 16 bits of the window's id.
    HWND hHighBits = WindowTest::CreatePlainWindow(pSplit->m_hWnd, 0x10000 | (P + 1));
    struct
    {
        HWND hWnd;
        BOOL bResult;
        int nRow;
        int nCol;
    } const cases[] = {
        {pSplit->GetPane(0, 0)->m_hWnd, TRUE, 0, 0},
        {pSplit->GetPane(0, 1)->m_hWnd, TRUE, 0, 1},
        {hForeign, FALSE, -1, -1},
        {hOutOfRange, FALSE, -1, -1},
        {hSpare, FALSE, -1, -1},
        {hHighBits, TRUE, 0, 1},
        {NULL, FALSE, -1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(reinterpret_cast<UINT_PTR>(c.hWnd));
        // Both outputs start at 7, a value no case expects, so a call that leaves them untouched
        // is noticed. On failure they must be set to -1.
        int nRow = 7, nCol = 7;
        EXPECT_EQ(pSplit->IsChildPane(CWnd::FromHandle(c.hWnd), &nRow, &nCol), c.bResult);
        EXPECT_EQ(nRow, c.nRow);
        EXPECT_EQ(nCol, c.nCol);
        nRow = nCol = 7;
        // The lookup by handle must agree with the one by window object, and it must also accept
        // NULL.
        CWnd* pFound = pSplit->PaneFromHwnd(c.hWnd, &nRow, &nCol);
        EXPECT_EQ(pFound != nullptr, c.bResult != FALSE);
        EXPECT_EQ(nRow, c.nRow);
    }
    ::DestroyWindow(hForeign);
}

// The layout works on a plain array of entries and needs no window, so this test runs without the
// fixture.
TEST(LayoutRowColTest, SizesFollowTheTable)
{
    struct Entry
    {
        int nMin;
        int nIdeal;
    };
    // Earlier entries get their ideal size, each followed by a bar, and the last entry takes the
    // rest. With three entries in 400 that is 400 - 100 - 4 - 100 - 4 = 192.
    struct
    {
        const char* pszName;
        std::vector<Entry> entries;
        int nSize;
        int nSplitter;
        // If the last entry would fall below its minimum it becomes 0, and the one before it grows
        // to the size less the bar plus 1. For 60 with an ideal of 50, 60 - 50 - 4 = 6 is under
        // 10, so the first gets 60 - 4 + 1 = 57.
        std::vector<int> expected;
    } const cases[] = {
        {"one entry takes all", {{1, 50}}, 300, 4, {300}},
        {"two fit", {{10, 100}, {10, 0}}, 300, 4, {100, 196}},
        {"second too small", {{10, 50}, {10, 0}}, 60, 4, {57, 0}},
        {"ideal below minimum collapses", {{10, 5}, {10, 0}}, 100, 4, {0, 96}},
        {"negative size is none", {{1, 50}, {1, 0}}, -20, 4, {0, 0}},
        {"no room for the bar", {{1, 98}, {1, 0}}, 100, 4, {97, 0}},
        {"three fit", {{1, 100}, {1, 100}, {1, 0}}, 400, 4, {100, 100, 192}},
        {"first larger than the size", {{1, 500}, {1, 10}}, 300, 4, {297, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        std::vector<CRowColInfo> info;
        // The current size starts at -1, which no case expects, so an entry the layout skips shows
        // up as a difference.
        for (const Entry& e : c.entries)
            info.push_back(CRowColInfo{e.nMin, e.nIdeal, -1});
        CExSplitterWnd::LayoutRowCol(info.data(), (int)info.size(), c.nSize, c.nSplitter);
        std::vector<int> cur;
        for (const CRowColInfo& i : info)
            cur.push_back(i.nCurSize);
        EXPECT_EQ(cur, c.expected);
    }
}

// The expected rectangles are rebuilt from the row and column sizes the window reports, so the
// test checks how sizes become positions, not the sizes themselves.
TEST_F(SplitterWndTest, LayoutPutsPanesOnePixelOutsideTheirCells)
{
    CTestSplitter* pSplit = Make(3, 3, 500, 400);
    ASSERT_NE(pSplit, nullptr);
    ASSERT_TRUE(pSplit->InsertRow(1, 250, TRUE));
    ASSERT_TRUE(pSplit->InsertColumn(1, 300, TRUE));
    CRect rectInside;
    pSplit->GetInsideRect(rectInside);
    EXPECT_EQ(rectInside, CRect(2, 2, 498, 398)); // the edge strips
    const int nBar = pSplit->GetBarWidth();
    const int nBorder = pSplit->GetPaneBorderWidth();
    // Both values are pinned because the literal offsets below, such as the 2 pixels of the edge
    // strip, are only right for these settings.
    ASSERT_EQ(nBar, 2);
    ASSERT_EQ(nBorder, 2);

    int cx[2], cy[2], nMin;
    pSplit->GetColumnInfo(0, cx[0], nMin);
    pSplit->GetColumnInfo(1, cx[1], nMin);
    pSplit->GetRowInfo(0, cy[0], nMin);
    pSplit->GetRowInfo(1, cy[1], nMin);
    // Over the inside right and bottom coordinates, a bar of bar width + 2 between.
    EXPECT_EQ(cx[0] + cx[1] + nBar + 2, rectInside.right);
    EXPECT_EQ(cy[0] + cy[1] + nBar + 2, rectInside.bottom);
    for (int r = 0; r < 2; r++)
    {
        for (int c = 0; c < 2; c++)
        {
            SCOPED_TRACE(r * 10 + c);
            // Column 1 starts after column 0 and the 4 pixel gap, and its border moves it 2
            // further in, so x is cx[0] + 6. One pixel of overhang puts the pane's left edge at
            // cx[0] + 5.
            int x = (c == 0 ? 0 : cx[0] + nBar + 2) + nBorder;
            int w = cx[c] - 2 * nBorder;
            int y = (r == 0 ? 0 : cy[0] + nBar + 2) + nBorder;
            int h = cy[r] - 2 * nBorder;
            // Only the first column and row give up space to the strip. Here x becomes 4 and w
            // becomes cx[0] - 6, so the pane spans 3 to cx[0] - 1.
            if (c == 0) // the edge strip, while columns can be added
            {
                x += 2;
                w -= 2;
            }
            if (r == 0)
            {
                y += 2;
                h -= 2;
            }
            EXPECT_EQ(ChildRect(pSplit, pSplit->GetPane(r, c)), CRect(x - 1, y - 1, x + w + 1, y + h + 1));
        }
    }
}

// With scroll bars the inside starts at 0, 0 without edge strips, and the bars and size box take
// the space at the right and bottom.
TEST_F(SplitterWndTest, LayoutWithScrollBarsAndSizeBox)
{
    CTestSplitter* pSplit = Make(3, 3, 500, 400, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT);
    ASSERT_NE(pSplit, nullptr);
    // The box is two thirds of the system's scroll bar height, in whole numbers: a height of 17
    // gives 34 / 3 = 11, and the inside then ends at 490 and 390.
    const int nBox = ::GetSystemMetrics(SM_CYHSCROLL) * 2 / 3;
    EXPECT_EQ(pSplit->GetBoxSize(), nBox);
    ASSERT_TRUE(pSplit->InsertColumn(1, 300, TRUE));
    CRect rectInside;
    pSplit->GetInsideRect(rectInside);
    EXPECT_EQ(rectInside, CRect(0, 0, 500 - (nBox - 1), 400 - (nBox - 1)));
    const int nBar = pSplit->GetBarWidth();
    int cx0, cx1, cy0, nMin;
    pSplit->GetColumnInfo(0, cx0, nMin);
    pSplit->GetColumnInfo(1, cx1, nMin);
    pSplit->GetRowInfo(0, cy0, nMin);

    EXPECT_EQ(
        ChildRect(pSplit, pSplit->GetDlgItem(SPLIT_SIZE_BOX_ID)),
        CRect(rectInside.right - 1, rectInside.bottom - 1, rectInside.right + nBox + 1, rectInside.bottom + nBox + 1));
    // Column 0's bar leaves room for the split box; column 1's starts with the column.
    CWnd* pH0 = pSplit->GetDlgItem(pSplit->GetScrollBarId(0, 0));
    CWnd* pH1 = pSplit->GetDlgItem(pSplit->GetScrollBarId(0, 1));
    int yBar = rectInside.bottom + 1;
    // The + 1 - 1 terms keep the bar's cell and its one pixel of overhang apart. With a bar width
    // of 2 the cell starts at 3 and the window at 2; the height comes to exactly nBox.
    EXPECT_EQ(ChildRect(pSplit, pH0), CRect(nBar + 1 - 1, yBar - 1, cx0 + 1, yBar + nBox - 2 + 1));
    int x1 = cx0 + nBar + 2;
    EXPECT_EQ(ChildRect(pSplit, pH1), CRect(x1 - 1, yBar - 1, x1 + cx1 + 1, yBar + nBox - 2 + 1));
    CWnd* pV0 = pSplit->GetDlgItem(pSplit->GetScrollBarId(1, 0));
    int xBar = rectInside.right + 1;
    EXPECT_EQ(ChildRect(pSplit, pV0), CRect(xBar - 1, nBar + 1 - 1, xBar + nBox - 2 + 1, cy0 + 1));
    EXPECT_FALSE(pV0->GetStyle() & WS_BORDER);
}

// Initial sizes are only stored when set. The grid is built on the first WM_SIZE with a usable
// area, because rows and columns cannot be shared out before that.
TEST_F(SplitterWndTest, InitialSizesWaitForTheFirstUsableSize)
{
    CTestSplitter* pSplit = new CTestSplitter;
    m_splits.push_back(pSplit);
    ASSERT_TRUE(pSplit->CreateWithPane(m_pFrame, 3, 3, 1, 1, &m_context, TRUE,
                                       WS_CHILD | WS_VISIBLE | SPLS_DYNAMIC_SPLIT, 100));
    const int arHeights[] = {100, 150};
    const int arWidths[] = {120, 200, 90};
    pSplit->SetInitSizes(2, 3, arHeights, arWidths);
    EXPECT_TRUE(pSplit->IsInitSizesPending());
    // The minimized message carries a good size and the restored one a zero width. Neither may use
    // up the pending sizes, or the grid would be built for a window that cannot show it.
    pSplit->SendMessage(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(500, 400));
    pSplit->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(0, 400));
    EXPECT_TRUE(pSplit->IsInitSizesPending());
    EXPECT_EQ(pSplit->GetRowCount() * pSplit->GetColumnCount(), 1);

    // MoveWindow sends WM_SIZE before it returns, so the whole 2 x 3 grid can be checked at once.
    pSplit->MoveWindow(0, 0, 500, 400);
    EXPECT_FALSE(pSplit->IsInitSizesPending());
    ASSERT_EQ(pSplit->GetRowCount(), 2);
    ASSERT_EQ(pSplit->GetColumnCount(), 3);
    EXPECT_EQ(CStubPane::s_nLive, 6);
    int nCur, nMin;
    pSplit->GetRowInfo(0, nCur, nMin);
    // Only the sizes before the last row and column are compared with the arrays, since the last
    // one takes whatever space remains.
    EXPECT_EQ(nCur, 100);
    pSplit->GetColumnInfo(0, nCur, nMin);
    EXPECT_EQ(nCur, 120);
    pSplit->GetColumnInfo(1, nCur, nMin);
    EXPECT_EQ(nCur, 200);
    for (int r = 0; r < 2; r++)
    {
        for (int c = 0; c < 3; c++)
            EXPECT_NE(pSplit->GetPane(r, c), nullptr) << r << "," << c;
    }
    // Ignored once the window has two panes, and beyond the maxima.
    pSplit->SetInitSizes(1, 1, arHeights, arWidths);
    EXPECT_FALSE(pSplit->IsInitSizesPending());
    CTestSplitter* pOther = Make(3, 3, 300, 300);
    ASSERT_NE(pOther, nullptr);
    const int arFour[] = {10, 10, 10, 10};
    // Four rows exceed the maximum of three, so the request is dropped whole and nothing is left
    // pending.
    pOther->SetInitSizes(4, 1, arFour, arWidths);
    EXPECT_FALSE(pOther->IsInitSizesPending());
}

// The cases mark the edges of the accepted range: 0 and 10 are kept, while -1 and 11 are replaced
// by 2. The corrected value is also what goes back to the file.
TEST_F(SplitterWndTest, BarSizesComeFromTheSettingsAndGoBack)
{
    struct
    {
        const char* pszX;
        const char* pszY;
        int cx;
        int cy;
    } const cases[] = {
        {"11", "3", 2, 3},
        {"-1", "10", 2, 10},
        {"0", "7", 0, 7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszX);
        ASSERT_TRUE(AfxWriteProfileStringToFile(m_strIni, "PaneBoderSize", "XAspect", c.pszX));
        ASSERT_TRUE(AfxWriteProfileStringToFile(m_strIni, "PaneBoderSize", "YAspect", c.pszY));
        // No window is created here: the object alone takes up the settings, so each case needs a
        // new one after the file has been written.
        CExSplitterWnd* pSplit = new CExSplitterWnd;
        EXPECT_EQ(pSplit->GetBarWidth(), c.cx);
        EXPECT_EQ(pSplit->GetBarHeight(), c.cy);
        EXPECT_EQ(pSplit->GetPaneBorderWidth(), c.cx);
        EXPECT_EQ(pSplit->GetPaneBorderHeight(), c.cy);
        // The object must be deleted before the file is read again, because that is when the sizes
        // are written back.
        delete pSplit;
        CString strX = AfxGetProfileStringFromFile(m_strIni, "PaneBoderSize", "XAspect", "");
        CString strY = AfxGetProfileStringFromFile(m_strIni, "PaneBoderSize", "YAspect", "");
        EXPECT_EQ(atoi(strX), c.cx);
        EXPECT_EQ(atoi(strY), c.cy);
    }
    // No keys at all: 2 and 2, written at exit.
    ASSERT_TRUE(AfxWriteProfileStringToFile(m_strIni, "PaneBoderSize", NULL, NULL));
    delete new CExSplitterWnd;
    EXPECT_EQ(CString("2"), AfxGetProfileStringFromFile(m_strIni, "PaneBoderSize", "XAspect", ""));
    EXPECT_EQ(CString("2"), AfxGetProfileStringFromFile(m_strIni, "PaneBoderSize", "YAspect", ""));
}

// Two limits apply: at most 16 in either direction, which refuses 17 x 1, and one on the product,
// which refuses 16 x 16 = 256 but allows 16 x 15 = 240.
TEST_F(SplitterWndTest, CreationRefusesMaximaBeyondTheLimits)
{
    struct
    {
        int nRows;
        int nCols;
        BOOL bResult;
    } const cases[] = {
        {0, 3, FALSE}, {3, 0, FALSE}, {17, 1, FALSE}, {1, 17, FALSE}, {16, 16, FALSE}, {16, 15, TRUE}, {1, 1, TRUE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nRows * 100 + c.nCols);
        CExSplitterWnd split;
        EXPECT_EQ(split.CreateWithPane(m_pFrame, c.nRows, c.nCols, 1, 1, &m_context, TRUE,
                                       WS_CHILD | SPLS_DYNAMIC_SPLIT, 100),
                  c.bResult);
        // A refusal must come before the window is made, so that no handle is left behind.
        EXPECT_EQ(split.m_hWnd != NULL, c.bResult != FALSE);
    }
    // Each split window ends with its loop pass, so the panes of the two accepted cases must be
    // gone as well.
    EXPECT_EQ(CStubPane::s_nLive, 0);
}

TEST_F(SplitterWndTest, ReplaceViewAndSizeSendsTheOldSize)
{
    CTestSplitter* pSplit = Make(2, 2, 400, 300);
    ASSERT_NE(pSplit, nullptr);
    ASSERT_TRUE(pSplit->InsertColumn(1, 150, TRUE));
    CRect rectOld;
    // The rectangle has to be read first, because the replacement destroys the old pane's window.
    pSplit->GetPane(0, 1)->GetWindowRect(&rectOld);
    CStubPane* pNew = new CStubPane;
    ASSERT_TRUE(pSplit->ReplaceViewAndSize(0, 1, pNew, WS_CHILD | WS_VISIBLE | WS_BORDER));
    EXPECT_EQ(pSplit->GetPane(0, 1), pNew);
    EXPECT_EQ(pNew->m_nInitialUpdates, 1);
    ASSERT_FALSE(pNew->m_sizes.empty());
    // The size the new pane hears last is the old pane's full window size. It matches the new
    // pane's client area because the border style asked for above is taken off.
    EXPECT_EQ(pNew->m_sizes.back(), CSize(rectOld.Width(), rectOld.Height()));
    EXPECT_EQ(ChildRect(pSplit, pNew).Size(), rectOld.Size());
    EXPECT_FALSE(pNew->GetStyle() & WS_BORDER);
    EXPECT_TRUE(pNew->GetStyle() & WS_CLIPSIBLINGS);
    EXPECT_EQ(ActiveView(), pNew);
    EXPECT_EQ(pNew->GetDocument(), m_pDoc);

    // ResetView puts a pane of the default class in.
    HWND hBefore = pSplit->GetPane(0, 0)->m_hWnd;
    pSplit->ResetView(0, 0);
    CWnd* pReset = pSplit->GetPane(0, 0);
    ASSERT_NE(pReset, nullptr);
    EXPECT_NE(pReset->m_hWnd, hBefore);
    EXPECT_TRUE(pReset->IsKindOf(RUNTIME_CLASS(CStubPane)));
    // The window has two columns, so two live panes mean that both replaced ones were destroyed.
    EXPECT_EQ(CStubPane::s_nLive, 2);
}

// ---- Faults mended ------------------------------------------------------------------------------

TEST_F(SplitterWndTest, FailedInsertionInTheMiddleLeavesTheGridAsBefore)
{
    struct
    {
        const char* pszName;
        BOOL bRow;
        // The new line needs three panes in every case, so with 1 the first pane is made, the
        // second fails, and the first has to be destroyed again.
        int nPass; // panes of the new row or column made before the failure
        DWORD dwStyle;
    } const cases[] = {
        {"column, first pane fails", FALSE, 0, 0},
        {"column, second pane fails", FALSE, 1, 0},
        {"row with scroll bars, first pane fails", TRUE, 0, WS_VSCROLL | WS_HSCROLL},
        {"row, second pane fails", TRUE, 1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CTestSplitter* pSplit = Make(4, 4, 600, 500, WS_CHILD | WS_VISIBLE | SPLS_DYNAMIC_SPLIT | c.dwStyle);
        ASSERT_NE(pSplit, nullptr);
        // A 3 x 2 (columns) or 2 x 3 (rows) grid first.
        ASSERT_TRUE(pSplit->InsertColumn(1, 300, TRUE));
        ASSERT_TRUE(pSplit->InsertRow(1, 250, TRUE));
        if (c.bRow)
            ASSERT_TRUE(pSplit->InsertColumn(2, 450, TRUE));
        else
            ASSERT_TRUE(pSplit->InsertRow(2, 400, TRUE));
        const std::vector<int> idsBefore = Ids(pSplit);
        const std::vector<HWND> panesBefore = Panes(pSplit);
        std::vector<int> freeBefore;
        // Row 3 is unused in both the 3 x 2 and the 2 x 3 grid, so these are free ids. They must
        // return to their old order too, or later insertions would pick different ones.
        for (int k = 0; k < 4; k++)
            freeBefore.push_back(pSplit->IdFromRowCol(3, k));
        // The split windows of earlier cases may still hold panes, so the count is compared with
        // this starting value and not with a fixed number.
        const int nLive = CStubPane::s_nLive;
        const int nRows = pSplit->GetRowCount();
        const int nCols = pSplit->GetColumnCount();
        int arCur[4], nMin;
        // All four places are read, including unused ones, because the insertion shifts entries
        // beyond the visible grid.
        for (int k = 0; k < 4; k++)
            c.bRow ? pSplit->GetRowInfo(k, arCur[k], nMin) : pSplit->GetColumnInfo(k, arCur[k], nMin);
        const int nScrollId0 = pSplit->GetScrollBarId(1, 0);

        CStubPane::s_nPassCreates = c.nPass;
        CStubPane::s_nFailCreates = 1;
        BOOL bResult = c.bRow ? pSplit->InsertRow(1, 60, TRUE) : pSplit->InsertColumn(1, 60, TRUE);
        // The counters are cleared at once so that the repeated insertion at the end of the case
        // cannot fail because of them.
        CStubPane::s_nPassCreates = 0;
        CStubPane::s_nFailCreates = 0;
        EXPECT_FALSE(bResult);
        EXPECT_EQ(pSplit->GetRowCount(), nRows);
        EXPECT_EQ(pSplit->GetColumnCount(), nCols);
        EXPECT_EQ(Ids(pSplit), idsBefore);
        EXPECT_EQ(Panes(pSplit), panesBefore); // every pane reachable where it was
        std::vector<int> freeAfter;
        for (int k = 0; k < 4; k++)
            freeAfter.push_back(pSplit->IdFromRowCol(3, k));
        EXPECT_EQ(freeAfter, freeBefore);
        EXPECT_EQ(CStubPane::s_nLive, nLive); // nothing made is left over
        EXPECT_EQ(pSplit->GetScrollBarId(1, 0), nScrollId0);
        if (c.dwStyle & WS_VSCROLL)
        {
            // With two rows in use, a third would have taken the bar with this id. Neither its
            // table entry nor its window may outlive the failure.
            EXPECT_EQ(pSplit->ScrollIndexFromId(1, SPLIT_VSCROLL_FIRST_ID + 2), -1);
            EXPECT_EQ(pSplit->GetDlgItem(SPLIT_VSCROLL_FIRST_ID + 2), nullptr);
        }
        for (int k = 0; k < 4; k++)
        {
            int nCur;
            c.bRow ? pSplit->GetRowInfo(k, nCur, nMin) : pSplit->GetColumnInfo(k, nCur, nMin);
            EXPECT_EQ(nCur, arCur[k]) << k;
        }
        // And the grid still works: the same insertion succeeds now.
        EXPECT_TRUE(c.bRow ? pSplit->InsertRow(1, 60, TRUE) : pSplit->InsertColumn(1, 60, TRUE));
    }
}

// With one pane the new view is created under the spare id before the old one goes, so a failure
// can leave the old pane in place, visible and active.
TEST_F(SplitterWndTest, FailedReplacementOfTheOnlyPaneKeepsIt)
{
    CTestSplitter* pSplit = Make(3, 3, 400, 300);
    ASSERT_NE(pSplit, nullptr);
    CWnd* pOld = pSplit->GetPane(0, 0);
    CStubPane::s_nFailCreates = 1;
    EXPECT_FALSE(pSplit->ReplaceView(0, 0, new CStubPane, WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(pSplit->GetPane(0, 0), pOld);
    EXPECT_TRUE(pOld->IsWindowVisible());
    EXPECT_EQ(pSplit->IdFromRowCol(0, 0), P);
    EXPECT_EQ(pSplit->GetSpareId(), SPLIT_PANE_LAST_ID);
    // A CView deletes itself when its window is destroyed, even after a failed creation, so
    // ReplaceView must not delete it a second time.
    EXPECT_EQ(CStubPane::s_nLive, 1); // the new object is gone with its window
    EXPECT_EQ(ActiveView(), pOld);

    // A window that is no view is deleted here.
    CStubPlainWnd::s_bFail = TRUE;
    // A plain CWnd does not delete itself, so here ReplaceView has to free the object it was
    // given.
    EXPECT_FALSE(pSplit->ReplaceView(0, 0, new CStubPlainWnd, WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(CStubPlainWnd::s_nLive, 0);
    EXPECT_EQ(pSplit->GetPane(0, 0), pOld);
    EXPECT_TRUE(pOld->IsWindowVisible());
}

// In a grid of several panes the old pane goes first, so it cannot be kept on failure. The call
// returns FALSE, but a pane of the default class fills the cell, as other code expects a window in
// every cell.
TEST_F(SplitterWndTest, FailedReplacementInALargerGridFillsTheCell)
{
    CTestSplitter* pSplit = Make(3, 3, 400, 300);
    ASSERT_NE(pSplit, nullptr);
    ASSERT_TRUE(pSplit->InsertColumn(1, 150, TRUE));
    CRect rectCell = ChildRect(pSplit, pSplit->GetPane(0, 1));
    HWND hOld = pSplit->GetPane(0, 1)->m_hWnd;
    // Only one creation is made to fail, so the default pane that fills the cell can still be
    // created.
    CStubPane::s_nFailCreates = 1;
    EXPECT_FALSE(pSplit->ReplaceView(0, 1, new CStubPane, WS_CHILD | WS_VISIBLE));
    EXPECT_FALSE(::IsWindow(hOld));
    CWnd* pCell = pSplit->GetPane(0, 1);
    ASSERT_NE(pCell, nullptr);
    EXPECT_TRUE(pCell->IsKindOf(RUNTIME_CLASS(CStubPane)));
    EXPECT_EQ(ChildRect(pSplit, pCell), rectCell);
    EXPECT_EQ(CStubPane::s_nLive, 2);
    // Dragging the bar converts through that pane: it works.
    pSplit->RecalcLayout();
    EXPECT_EQ(pSplit->GetColumnCount(), 2);
}

// DeleteRowCol takes an index and then the kind, with 1 for a column and 0 for a row, as
// InsertRowCol does with its last argument.
TEST_F(SplitterWndTest, DeletingAPaneOnlyWithDeletionAllowed)
{
    CTestSplitter* pSplit = Make(3, 3, 400, 300);
    ASSERT_NE(pSplit, nullptr);
    ASSERT_TRUE(pSplit->InsertRowCol(150, 1, 1)); // kind 1: a column
    ASSERT_TRUE(pSplit->InsertRowCol(150, 1, 0)); // else a row
    EXPECT_EQ(pSplit->GetRowCount(), 2);
    EXPECT_EQ(pSplit->GetColumnCount(), 2);
    pSplit->SetDeleteAllowed(FALSE);
    EXPECT_FALSE(pSplit->GetDeleteAllowed());
    // With deletion switched off both calls do nothing and report nothing, so the counts are the
    // only evidence.
    pSplit->DeleteRowCol(1, 1);
    pSplit->DeleteRowCol(1, 0);
    EXPECT_EQ(pSplit->GetRowCount(), 2);
    EXPECT_EQ(pSplit->GetColumnCount(), 2);
    pSplit->SetDeleteAllowed(TRUE);
    pSplit->DeleteRowCol(1, 1);
    EXPECT_EQ(pSplit->GetColumnCount(), 1);
    // Deleting row 0 leaves the former row 1 as the only pane, so the first row is not protected
    // as such; only the last remaining one is.
    pSplit->DeleteRowCol(0, 0);
    EXPECT_EQ(pSplit->GetRowCount(), 1);
    EXPECT_EQ(CStubPane::s_nLive, 1);
    // The last row and column stay.
    pSplit->DeleteRowCol(0, 0);
    pSplit->DeleteRowCol(0, 1);
    EXPECT_EQ(CStubPane::s_nLive, 1);
}

// GetActiveViewInfo hands out the same record on every call, so a caller's pointer sees whatever
// the next call writes.
TEST_F(SplitterWndTest, WindowClassAndCreateContextRecord)
{
    CTestSplitter* pSplit = Make(2, 2, 300, 200);
    ASSERT_NE(pSplit, nullptr);
    // Redrawn whole on sizing, no cursor of its own, a light grey background.
    const UINT nClassStyle = ::GetClassLongW(pSplit->m_hWnd, GCL_STYLE);
    EXPECT_EQ(nClassStyle & (CS_HREDRAW | CS_VREDRAW), (UINT)(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(::GetClassLongPtrW(pSplit->m_hWnd, GCLP_HCURSOR), 0);
    EXPECT_EQ((HGDIOBJ)::GetClassLongPtrW(pSplit->m_hWnd, GCLP_HBRBACKGROUND), ::GetStockObject(LTGRAY_BRUSH));
    EXPECT_EQ(::GetClassLongPtrW(pSplit->m_hWnd, GCLP_HICON), 0);

    // One record for the run, filled from the frame's active view.
    CCreateContext* pFirst = pSplit->GetActiveViewInfo(NULL);
    EXPECT_EQ(pFirst->m_pNewViewClass, RUNTIME_CLASS(CStubPane));
    EXPECT_EQ(pFirst->m_pCurrentDoc, m_pDoc);
    EXPECT_EQ(pFirst->m_pLastView, ActiveView());
    EXPECT_EQ(pFirst->m_pCurrentFrame, nullptr);
    // This object never gets a window; only its runtime class is used, which then replaces the
    // active view's class in the record.
    CStubPlainWnd plain;
    CCreateContext* pSecond = pSplit->GetActiveViewInfo(&plain);
    EXPECT_EQ(pSecond, pFirst);
    EXPECT_EQ(pSecond->m_pNewViewClass, RUNTIME_CLASS(CStubPlainWnd));
    // Without an active view the record stays as it was.
    m_pFrame->SetActiveView(NULL);
    pSplit->GetActiveViewInfo(NULL);
    // The class from the previous call is still there: without an active view nothing is filled
    // in, and nothing is cleared either.
    EXPECT_EQ(pFirst->m_pNewViewClass, RUNTIME_CLASS(CStubPlainWnd));
}

// Without a service the global functions fall back to fixed answers: an ordinary page, no page
// mode, and every view counted as a pane.
TEST(SplitShellServiceTest, AnswersWithoutAService)
{
    // The test relies on the global pointer being empty at the start, so a test that sets it must
    // clear it again.
    ASSERT_EQ(GpSplitShellService, nullptr);
    EXPECT_EQ(Gf_GetSplitPageKind(), PAGE_KIND_ORDINARY);
    EXPECT_FALSE(Gf_IsSplitPageMode());
    EXPECT_FALSE(Gf_IsSplitPaneView(NULL));
    CStubPlainWnd plain;
    EXPECT_FALSE(Gf_IsSplitPaneView(&plain));
    CStubPane* pPane = new CStubPane; // a view: a pane without a service
    EXPECT_TRUE(Gf_IsSplitPaneView(pPane));
    // The view never had a window, so it does not delete itself and must be freed here.
    delete pPane;

    CFakeSplitShell shell;
    shell.m_nPageKind = PAGE_KIND_MULTICHART;
    shell.m_bPageMode = TRUE;
    GpSplitShellService = &shell;
    EXPECT_EQ(Gf_GetSplitPageKind(), PAGE_KIND_MULTICHART);
    EXPECT_TRUE(Gf_IsSplitPageMode());
    EXPECT_FALSE(Gf_IsSplitPaneView(&plain));
    // The service object lives on this test's stack, so the global pointer must be cleared before
    // it goes out of scope.
    GpSplitShellService = NULL;
}
