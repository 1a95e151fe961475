// The split container of a page: children built by edge drags, Shift and the
// shared scroll bars, zoom, layouts from a page file, reset and activation.
#include "ShellTestSupport.h"
#include "ScrollBar.h"
#include "WindowTestSupport.h"

namespace
{
const DWORD kPageStyle = 0x50000001;

// Fixture for a page that is the client window of m_pFrame. MakePage builds it, DragFarEdge
// divides it or one of its children with the mouse, and DeleteWindows takes it away again.
// Orientation 1 stacks the children as rows whose panes lie side by side; orientation 0 turns both
// directions round.
class SplitterContainerTest : public SplitFixture
{
protected:
    // Owned by the fixture. MakePage overwrites it without deleting, so a test that makes pages in
    // a loop calls DeleteWindows at the end of each round.
    CTestContainer* m_pPage = nullptr;

    // The page as the frame's client window, which the frame sizes.
    CTestContainer* MakePage(int nOrientation)
    {
        m_pPage = new CTestContainer;
        // On failure the object stays in m_pPage, so DeleteWindows still frees it although the
        // caller gets null.
        if (!m_pPage->CreatePageWindow(m_pFrame, nOrientation, 7, 7, 1, 1, &m_context, TRUE, kPageStyle))
            return nullptr;
        // Gives the page its real size. The drags work out their points from the client rectangle
        // and the row and column sizes, so they need a finished layout.
        m_pFrame->RecalcLayout();
        return m_pPage;
    }
    void DeleteWindows() override
    {
        // Deleting null does nothing and the pointer is cleared afterwards, so a second call is
        // harmless.
        delete m_pPage;
        m_pPage = nullptr;
    }
    CSize PageSize() const
    {
        CRect rect;
        m_pPage->GetClientRect(&rect);
        return rect.Size();
    }
    // Drags the bottom edge (bBottom) or right edge of a split window to the
    // middle of its last row or column.
    void DragFarEdge(CExSplitterWnd* pSplit, BOOL bBottom, UINT nKeys = 0)
    {
        CRect rect;
        pSplit->GetClientRect(&rect);
        if (bBottom)
        {
            // Half of the last row is taken off the bottom. With a client height of 302 and a last
            // row of 300 the press is at y 301 and the release at 302 - 150 = 152, so the drop
            // falls inside the last row and divides that one.
            int nLast = pSplit->GetRowInfoEntry(pSplit->GetRowCount() - 1)->nCurSize;
            Drag(pSplit, CPoint(rect.Width() / 2, rect.bottom - 1), CPoint(rect.Width() / 2, rect.bottom - nLast / 2),
                 nKeys);
        }
        else
        {
            // The same along x. The press is on the last pixel column, which belongs to the right
            // edge strip.
            int nLast = pSplit->GetColumnInfoEntry(pSplit->GetColumnCount() - 1)->nCurSize;
            Drag(pSplit, CPoint(rect.right - 1, rect.Height() / 2), CPoint(rect.right - nLast / 2, rect.Height() / 2),
                 nKeys);
        }
    }
};
} // namespace

// The 7 by 7 maxima are shared out by orientation: with orientation 1 the page may have 7 rows but
// 1 column, and its child 1 row but 7 columns.
TEST_F(SplitterContainerTest, NewPageIsOneChildWithOnePane)
{
    ASSERT_NE(MakePage(1), nullptr);
    EXPECT_EQ(m_pPage->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(m_pPage->GetOrientation(), 1);
    EXPECT_EQ(m_pPage->GetSplitterCount(), 1);
    EXPECT_EQ(m_pPage->GetPaneCount(0), 1);
    EXPECT_EQ(m_pPage->GetPaneBorderWidth(), 0);
    EXPECT_TRUE(m_pPage->GetStyle() & SPLS_DYNAMIC_SPLIT);
    CExSplitterWnd* pChild = m_pPage->GetSplitter(0);
    ASSERT_NE(pChild, nullptr);
    EXPECT_EQ(pChild->GetDlgCtrlID(), SPLIT_PANE_FIRST_ID);
    // Only the high word is compared. The low word holds the bits particular to the window class,
    // such as SPLS_DYNAMIC_SPLIT.
    EXPECT_EQ(pChild->GetStyle() & 0xFFFF0000, SPLIT_CHILD_STYLE & 0xFFFF0000);
    EXPECT_EQ(pChild->GetMaxRowCount(), 1);
    EXPECT_EQ(pChild->GetMaxColumnCount(), 7);
    EXPECT_EQ(m_pPage->GetMaxRowCount(), 7);
    EXPECT_EQ(m_pPage->GetMaxColumnCount(), 1);
    EXPECT_EQ(ActiveView(), m_pPage->GetPane(0, 0));
    // Started at -1 so that the zeros below prove the call wrote them.
    int i = -1, j = -1;
    EXPECT_TRUE(m_pPage->GetActivePanePos(i, j));
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 0);
    EXPECT_EQ(m_pPage->GetActiveView(), ActiveView());
    // The child fills the page but for the edge strips of the rows.
    CSize size = PageSize();
    // The child is one pixel wider than the page on each side and one pixel short of it at top and
    // bottom. A page of 400 by 300 gives (-1, 1, 401, 299).
    EXPECT_EQ(ChildRect(m_pPage, pChild), CRect(-1, 1, size.cx + 1, size.cy - 1));
}

// One body serves both orientations: bRows picks the bottom edge for the page and the right edge
// for its children, or the reverse. Child and pane indexes mean the same in both, so most checks
// need no case of their own.
TEST_F(SplitterContainerTest, PagesBuiltByEdgeDragsInBothOrientations)
{
    for (int nOrientation : {1, 0})
    {
        SCOPED_TRACE(nOrientation);
        ASSERT_NE(MakePage(nOrientation), nullptr);
        const BOOL bRows = nOrientation == 1;
        DragFarEdge(m_pPage, bRows);
        ASSERT_EQ(m_pPage->GetSplitterCount(), 2);
        EXPECT_EQ(bRows ? m_pPage->GetRowCount() : m_pPage->GetColumnCount(), 2);
        EXPECT_EQ(m_pPage->GetPaneCount(0), 1);
        EXPECT_EQ(m_pPage->GetPaneCount(1), 1);
        // The new child is active, its pane made by the page's context.
        EXPECT_EQ(ActiveView(), m_pPage->GetPane(1, 0));
        EXPECT_EQ(static_cast<CView*>(m_pPage->GetPane(1, 0))->GetDocument(), m_pDoc);
        // Within the second child the other edge adds a pane to that child only.
        CExSplitterWnd* pSecond = m_pPage->GetSplitter(1);
        DragFarEdge(pSecond, !bRows);
        EXPECT_EQ(m_pPage->GetPaneCount(0), 1);
        EXPECT_EQ(m_pPage->GetPaneCount(1), 2);
        EXPECT_NE(m_pPage->GetPane(1, 1), nullptr);
        // An index past the last pane or the last child gives null, so callers may probe for the
        // end.
        EXPECT_EQ(m_pPage->GetPane(1, 2), nullptr);
        EXPECT_EQ(m_pPage->GetPane(2, 0), nullptr);
        int i = -1, j = -1;
        // i is the child and j the pane within it, whatever the orientation.
        EXPECT_TRUE(m_pPage->FindPane(m_pPage->GetPane(1, 1), i, j));
        EXPECT_EQ(i, 1);
        EXPECT_EQ(j, 1);
        EXPECT_EQ(m_pPage->FindPane(m_pPage->GetPane(1, 1)->m_hWnd, i, j), m_pPage->GetPane(1, 1));
        EXPECT_FALSE(m_pPage->FindPane(m_pFrame, i, j));
        // A failed search sets both positions to -1 and does not leave the values of the search
        // before. GetPaneRowCol differs: it leaves its outputs alone when it refuses.
        EXPECT_EQ(i, -1);
        EXPECT_EQ(j, -1);
        // Sizes the page file keeps.
        EXPECT_EQ(m_pPage->GetSplitterStyle(1), pSecond->GetStyle());
        // The child's size runs along the page's direction: in a page of rows it is the height of
        // the child's single row. The pane sizes run across it, here the widths of the child's
        // columns.
        const CRowColInfo* pChildSize = bRows ? pSecond->GetRowInfoEntry(0) : pSecond->GetColumnInfoEntry(0);
        EXPECT_EQ(m_pPage->GetSplitterSize(1), pChildSize->nCurSize);
        const CRowColInfo* pPaneSize = bRows ? pSecond->GetColumnInfoEntry(1) : pSecond->GetRowInfoEntry(1);
        EXPECT_EQ(m_pPage->GetPaneSize(1, 1), pPaneSize->nCurSize);
        DeleteWindows();
    }
}

TEST_F(SplitterContainerTest, ShiftGivesTheNewRowASharedScrollBar)
{
    ASSERT_NE(MakePage(1), nullptr);
    // Shift is passed in the mouse messages' key flags, which is where the page takes its state
    // from. It still counts as held after the drag has ended.
    DragFarEdge(m_pPage, TRUE, MK_SHIFT);
    ASSERT_EQ(m_pPage->GetSplitterCount(), 2);
    EXPECT_TRUE(m_pPage->IsShiftHeld());
    CExSplitterWnd* pRow = m_pPage->GetSplitter(1);
    ASSERT_TRUE(pRow->HasVertScrollBars());
    EXPECT_TRUE(m_pPage->GetChildStyle() & WS_VSCROLL);
    // Two more drags on the right edge take the row from one column to three, so that one bar
    // serves three panes.
    DragFarEdge(pRow, FALSE);
    DragFarEdge(pRow, FALSE);
    ASSERT_EQ(pRow->GetColumnCount(), 3);
    HWND hBar = pRow->GetDlgItem(pRow->GetScrollBarId(1, 0))->m_hWnd;
    ::SetScrollRange(hBar, SB_CTL, 0, 100, FALSE);
    ::SetScrollPos(hBar, SB_CTL, 40, FALSE);
    pRow->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), (LPARAM)hBar);
    for (int j = 0; j < 3; j++)
    {
        SCOPED_TRACE(j);
        CStubPane* pPane = static_cast<CStubPane*>(m_pPage->GetPane(1, j));
        ASSERT_EQ(pPane->m_scrolls.size(), 1u);
        EXPECT_EQ(pPane->m_scrolls[0].nCode, (UINT)SB_LINEDOWN);
        // The bar must still stand at 40 when the second and third pane get the message. If an
        // earlier pane's move of the bar were left in place, a later one would start from another
        // position.
        EXPECT_EQ(pPane->m_scrolls[0].nBarPosBefore, 40);
    }

    // The next plain insertion has none; Shift released during the drag counts as up.
    DragFarEdge(m_pPage, TRUE);
    ASSERT_EQ(m_pPage->GetSplitterCount(), 3);
    EXPECT_FALSE(m_pPage->IsShiftHeld());
    EXPECT_FALSE(m_pPage->GetSplitter(2)->HasVertScrollBars());
    EXPECT_FALSE(m_pPage->GetChildStyle() & WS_VSCROLL);
    CPoint ptDown(PageSize().cx / 2, PageSize().cy - 1);
    // Code 2 is the bottom edge, so the press below starts an insertion.
    ASSERT_EQ(m_pPage->HitTest(ptDown), 2);
    // The messages are sent one by one because the key flags change during the drag: the press has
    // MK_SHIFT, the move does not, and IsShiftHeld follows the latest message.
    m_pPage->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(ptDown.x, ptDown.y));
    EXPECT_TRUE(m_pPage->IsShiftHeld());
    MouseMove(m_pPage, CPoint(ptDown.x, ptDown.y - 5), MK_LBUTTON);
    EXPECT_FALSE(m_pPage->IsShiftHeld());
    m_pPage->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(ptDown.x, ptDown.y - 5));
    EXPECT_FALSE(m_pPage->IsTracking());
}

// A zoomed pane covers the whole client area, edge strips included, and its neighbours are hidden.
// A layout caused by a new frame size must keep it so; leaving the zoom must lay out for the size
// the page has by then.
TEST_F(SplitterContainerTest, ZoomSurvivesAResizeAndUnzoomLaysOut)
{
    ASSERT_NE(MakePage(1), nullptr);
    DragFarEdge(m_pPage, TRUE);
    DragFarEdge(m_pPage->GetSplitter(1), FALSE);
    ASSERT_EQ(m_pPage->GetPaneCount(1), 2);
    m_pPage->ActivatePane(1, 1);
    CWnd* pActive = m_pPage->GetPane(1, 1);
    CWnd* pOther = m_pPage->GetPane(1, 0);
    CRect rectBefore = ChildRect(m_pPage, pActive);

    m_pPage->ZoomActivePane();
    EXPECT_TRUE(m_pPage->IsZoomed());
    EXPECT_EQ(ChildRect(m_pPage, pActive), CRect(CPoint(0, 0), PageSize()));
    EXPECT_FALSE(pOther->IsWindowVisible());

    CRect rectFrame;
    m_pFrame->GetWindowRect(&rectFrame);
    // The frame gets 120 narrower and 80 lower while zoomed, so the rectangle from before the zoom
    // is out of date when the zoom ends.
    m_pFrame->SetWindowPos(NULL, 0, 0, rectFrame.Width() - 120, rectFrame.Height() - 80,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    WindowTest::DrainMessages();
    EXPECT_TRUE(m_pPage->IsZoomed());
    EXPECT_EQ(ChildRect(m_pPage, pActive), CRect(CPoint(0, 0), PageSize()));
    EXPECT_FALSE(pOther->IsWindowVisible());

    m_pPage->RestoreZoom();
    EXPECT_FALSE(m_pPage->IsZoomed());
    EXPECT_TRUE(pOther->IsWindowVisible());
    CRect rectAfter = ChildRect(m_pPage, pActive);
    EXPECT_NE(rectAfter, CRect(CPoint(0, 0), PageSize()));
    // Only the top can be compared with the old rectangle: the first row keeps its height, while
    // the width and the bottom follow the smaller page.
    EXPECT_EQ(rectAfter.top, rectBefore.top);
    // The drag divided the row near its middle, so the right pane has about half the width at
    // most. The 10 allows for bars and strips.
    EXPECT_LT(rectAfter.Width(), PageSize().cx / 2 + 10);
    m_pPage->UnzoomPane(); // not zoomed: nothing
    EXPECT_EQ(ChildRect(m_pPage, pActive), rectAfter);
}

// GetPaneRowCol turns a page position into a row and column of the child's own grid. Pane 2 of
// child 1 is (0, 2) with orientation 1 and (2, 0) with orientation 0. The child index must exist,
// but pane 2 is accepted although the child has one pane.
TEST_F(SplitterContainerTest, PaneRowColByOrientation)
{
    ASSERT_NE(MakePage(1), nullptr);
    DragFarEdge(m_pPage, TRUE);
    ASSERT_EQ(m_pPage->GetSplitterCount(), 2);
    // The -9 in the refused cases is the value the outputs start with, so it shows that they were
    // not written.
    struct
    {
        int nOrientation;
        int i;
        int j;
        BOOL bResult;
        int row;
        int col;
    } const cases[] = {
        {1, 1, 2, TRUE, 0, 2},     {1, 0, 0, TRUE, 0, 0}, {1, 3, 2, FALSE, -9, -9},
        {1, -1, 0, FALSE, -9, -9}, {0, 1, 2, TRUE, 2, 0}, {0, 3, 2, FALSE, -9, -9},
    };
    for (const auto& c : cases)
    {
        // Packs the case into one number: orientation 1, child 3, pane 2 gives 132.
        SCOPED_TRACE(c.nOrientation * 100 + c.i * 10 + c.j);
        // The cases are grouped by orientation, so the page is rebuilt once, at the first case
        // with 0. The reset leaves one child, and the drag brings back the second.
        if (m_pPage->GetOrientation() != c.nOrientation)
        {
            m_pPage->ResetLayout(c.nOrientation, 7, 7, 1, 1, TRUE);
            m_pFrame->RecalcLayout();
            DragFarEdge(m_pPage, c.nOrientation == 1);
            ASSERT_EQ(m_pPage->GetSplitterCount(), 2);
        }
        int row = -9, col = -9;
        EXPECT_EQ(m_pPage->GetPaneRowCol(c.i, c.j, row, col), c.bResult);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(col, c.col);
    }
    // A child index out of range is answered with null, 0 or FALSE by these calls too.
    EXPECT_EQ(m_pPage->GetPane(5, 0), nullptr);
    EXPECT_EQ(m_pPage->GetPaneCount(5), 0);
    EXPECT_FALSE(m_pPage->ReplaceView(5, 0, nullptr, 0));
}

TEST_F(SplitterContainerTest, CreateLayoutBuildsChildrenOnceSized)
{
    m_pPage = new CTestContainer;
    // This page is not laid out by the frame here; MoveWindow below gives it its size. The
    // children are counted before that, the panes and their sizes after it.
    ASSERT_TRUE(m_pPage->Create(m_pFrame, 1, 7, 7, 1, 1, &m_context, TRUE, kPageStyle, 100));
    const DWORD arStyles[] = {SPLIT_CHILD_STYLE | WS_VSCROLL, SPLIT_CHILD_STYLE | WS_VSCROLL, SPLIT_CHILD_STYLE};
    const int arCounts[] = {1, 3, 2};
    const int arChildSizes[] = {100, 150, 120};
    // One flat list for all children, cut up by arCounts: 500 is for child 0, then 150, 200, 100
    // for child 1, then 300, 200 for child 2. It needs 1 + 3 + 2 = 6 entries.
    const int arPaneSizes[] = {500, 150, 200, 100, 300, 200};
    m_pPage->CreateLayout(3, arStyles, arCounts, arChildSizes, arPaneSizes);
    ASSERT_EQ(m_pPage->GetSplitterCount(), 3);
    EXPECT_EQ(m_pPage->GetRowCount(), 3);

    // The child sizes add up to 370, so 420 leaves room for the bars and the first two rows get
    // exactly what was asked.
    m_pPage->MoveWindow(0, 0, 600, 420);
    EXPECT_EQ(m_pPage->GetPaneCount(0), 1);
    EXPECT_EQ(m_pPage->GetPaneCount(1), 3);
    EXPECT_EQ(m_pPage->GetPaneCount(2), 2);
    // One window for each of the six panes: the pane the page began with is kept as the first one
    // and not made again.
    EXPECT_EQ(CStubPane::s_nLive, 6);
    // The first child keeps the style it was made with; the others take the file's.
    EXPECT_FALSE(m_pPage->GetSplitterStyle(0) & WS_VSCROLL);
    EXPECT_FALSE(m_pPage->GetSplitter(0)->HasVertScrollBars());
    EXPECT_TRUE(m_pPage->GetSplitter(1)->HasVertScrollBars());
    EXPECT_FALSE(m_pPage->GetSplitter(2)->HasVertScrollBars());
    EXPECT_EQ(m_pPage->GetRowInfoEntry(0)->nCurSize, 100);
    EXPECT_EQ(m_pPage->GetRowInfoEntry(1)->nCurSize, 150);
    EXPECT_EQ(m_pPage->GetPaneSize(1, 0), 150);
    EXPECT_EQ(m_pPage->GetPaneSize(1, 1), 200);
    EXPECT_EQ(m_pPage->GetPaneSize(2, 0), 300);
    // Building the other children does not move the activation away from the first pane.
    EXPECT_EQ(ActiveView(), m_pPage->GetPane(0, 0));
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(m_pPage->GetSplitter(i)->GetDlgCtrlID(), m_pPage->IdAt(i, 0)) << i;

    // With two children (or more) it does nothing.
    m_pPage->CreateLayout(1, arStyles, arCounts, arChildSizes, arPaneSizes);
    EXPECT_EQ(m_pPage->GetSplitterCount(), 3);
    EXPECT_EQ(CStubPane::s_nLive, 6);
}

TEST_F(SplitterContainerTest, CreateLayoutRefusesCountsBeyondTheMaximaAndStopsAtAFailure)
{
    m_pPage = new CTestContainer;
    ASSERT_TRUE(m_pPage->Create(m_pFrame, 0, 3, 3, 1, 1, &m_context, TRUE, kPageStyle, 100));
    m_pPage->MoveWindow(0, 0, 600, 420);
    const DWORD arStyles[] = {SPLIT_CHILD_STYLE, SPLIT_CHILD_STYLE, SPLIT_CHILD_STYLE, SPLIT_CHILD_STYLE};
    const int arChildSizes[] = {100, 150, 120, 100};
    const int arPaneSizes[] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    // The middle child asks for 4 panes where 3 is the maximum. The whole layout is refused before
    // anything is built, the two valid children included.
    const int arTooMany[] = {1, 4, 1};
    m_pPage->CreateLayout(3, arStyles, arTooMany, arChildSizes, arPaneSizes);
    EXPECT_EQ(m_pPage->GetSplitterCount(), 1);
    const int arCounts[] = {1, 1, 1, 1};
    // Here each pane count is valid, but four children exceed the three columns allowed.
    m_pPage->CreateLayout(4, arStyles, arCounts, arChildSizes, arPaneSizes);
    EXPECT_EQ(m_pPage->GetSplitterCount(), 1);
    EXPECT_EQ(m_pPage->GetPaneCount(0), 1);

    // The third child cannot be made: the page holds the two that exist.
    CStubPane::s_nPassCreates = 1;
    CStubPane::s_nFailCreates = 1;
    const int arTwoEach[] = {2, 2, 2};
    m_pPage->CreateLayout(3, arStyles, arTwoEach, arChildSizes, arPaneSizes);
    // The counters are static, so they are cleared before anything else creates panes.
    CStubPane::s_nPassCreates = 0;
    CStubPane::s_nFailCreates = 0;
    EXPECT_EQ(m_pPage->GetSplitterCount(), 2);
    EXPECT_EQ(m_pPage->GetColumnCount(), 2);
    EXPECT_EQ(m_pPage->Slot(2), nullptr);
    for (int i = 0; i < 2; i++)
    {
        EXPECT_TRUE(::IsWindow(m_pPage->GetSplitter(i)->m_hWnd)) << i;
        EXPECT_EQ(m_pPage->GetPaneCount(i), 2) << i;
    }
}

TEST_F(SplitterContainerTest, ResetLayoutFromAFullPageToOnePaneOfTheOtherOrientation)
{
    ASSERT_NE(MakePage(1), nullptr);
    for (int k = 0; k < 3; k++)
        DragFarEdge(m_pPage, TRUE);
    ASSERT_EQ(m_pPage->GetSplitterCount(), 4);
    DragFarEdge(m_pPage->GetSplitter(2), FALSE);
    // Zoom and the deletion right are put in their unusual state so that the checks below can see
    // the reset undo both.
    m_pPage->ZoomActivePane();
    m_pPage->SetDeleteAllowed(FALSE);
    // Four children, one of them with a second pane, make at least five panes for the reset to
    // destroy.
    ASSERT_GE(CStubPane::s_nLive, 5);

    m_pPage->ResetLayout(0, 7, 7, 1, 1, TRUE);
    EXPECT_EQ(m_pPage->GetOrientation(), 0);
    EXPECT_FALSE(m_pPage->IsZoomed());
    EXPECT_TRUE(m_pPage->GetDeleteAllowed());
    EXPECT_EQ(m_pPage->GetSplitterCount(), 1);
    EXPECT_EQ(m_pPage->GetRowCount(), 1);
    EXPECT_EQ(m_pPage->GetColumnCount(), 1);
    EXPECT_EQ(m_pPage->GetMaxRowCount(), 1);
    EXPECT_EQ(m_pPage->GetMaxColumnCount(), 7);
    EXPECT_EQ(m_pPage->GetPaneCount(0), 1);
    EXPECT_EQ(m_pPage->GetSplitter(0)->GetMaxRowCount(), 7);
    EXPECT_EQ(m_pPage->GetSplitter(0)->GetMaxColumnCount(), 1);
    // All the old panes are gone and one new pane is left, so nothing of the old layout leaks.
    EXPECT_EQ(CStubPane::s_nLive, 1);
    EXPECT_EQ(ActiveView(), m_pPage->GetPane(0, 0));
    EXPECT_TRUE(m_pPage->GetPane(0, 0)->IsWindowVisible());
    // The page works in the new orientation.
    DragFarEdge(m_pPage, FALSE);
    EXPECT_EQ(m_pPage->GetSplitterCount(), 2);
}

TEST_F(SplitterContainerTest, ActivationAcrossChildrenWrapsBothWays)
{
    for (int nOrientation : {1, 0})
    {
        SCOPED_TRACE(nOrientation);
        ASSERT_NE(MakePage(nOrientation), nullptr);
        const BOOL bRows = nOrientation == 1;
        DragFarEdge(m_pPage, bRows);
        // Splitting the first child makes the walk pass both from pane to pane within a child and
        // from one child to the next.
        DragFarEdge(m_pPage->GetSplitter(0), !bRows);
        ASSERT_EQ(m_pPage->GetPaneCount(0), 2);
        ASSERT_EQ(m_pPage->GetPaneCount(1), 1);
        // Panes in page order: (0, 0), (0, 1), (1, 0).
        m_pPage->ActivatePane(0, 0);
        const int forward[][2] = {{0, 1}, {1, 0}, {0, 0}};
        for (const auto& pos : forward)
        {
            m_pPage->ActivateNext(TRUE);
            int i = -1, j = -1;
            ASSERT_TRUE(m_pPage->GetActivePanePos(i, j));
            EXPECT_EQ(i, pos[0]);
            EXPECT_EQ(j, pos[1]);
        }
        // The first step back from (0, 0) already wraps to the last pane of the page.
        const int backward[][2] = {{1, 0}, {0, 1}, {0, 0}};
        for (const auto& pos : backward)
        {
            m_pPage->ActivateNext(FALSE);
            int i = -1, j = -1;
            ASSERT_TRUE(m_pPage->GetActivePanePos(i, j));
            EXPECT_EQ(i, pos[0]);
            EXPECT_EQ(j, pos[1]);
        }
        // Deleting the child of the active pane moves the activation to the next one.
        m_pPage->ActivatePane(1, 0);
        m_pPage->ActivateNextSplitter(0, TRUE); // not the active child: nothing
        EXPECT_EQ(ActiveView(), m_pPage->GetPane(1, 0));
        // The second argument follows the orientation: 0 when the children are rows, 1 when they
        // are columns.
        m_pPage->DeleteRowCol(1, bRows ? 0 : 1);
        EXPECT_EQ(m_pPage->GetSplitterCount(), 1);
        // The deleted pane was the last in page order, so the next one is the first of the page,
        // not its neighbour (0, 1).
        EXPECT_EQ(ActiveView(), m_pPage->GetPane(0, 0));
        DeleteWindows();
    }
}

TEST_F(SplitterContainerTest, ReplacePaneKeepsZoomAndFindsOnlyPagePanes)
{
    ASSERT_NE(MakePage(1), nullptr);
    DragFarEdge(m_pPage, TRUE);
    CWnd* pOld = m_pPage->GetPane(1, 0);
    CStubPane* pNew = new CStubPane;
    // The drag left the new child's pane active, so the zoomed pane is the very one that is
    // replaced.
    m_pPage->ZoomActivePane();
    ASSERT_TRUE(m_pPage->ReplacePane(pOld, pNew, pOld->GetStyle()));
    EXPECT_EQ(m_pPage->GetPane(1, 0), pNew);
    EXPECT_EQ(ActiveView(), pNew);
    EXPECT_TRUE(m_pPage->IsZoomed());
    EXPECT_EQ(ChildRect(m_pPage, pNew), CRect(CPoint(0, 0), PageSize()));
    // A window that is no pane of the page is refused, the new object untouched.
    CStubPlainWnd plain;
    EXPECT_FALSE(m_pPage->ReplacePane(m_pFrame, &plain, 0));
    EXPECT_EQ(plain.m_hWnd, (HWND)NULL);
    m_pPage->UnzoomPane();
    // The handle is copied out because the reset replaces the pane, and the old object must not be
    // used afterwards.
    HWND hBefore = m_pPage->GetPane(0, 0)->m_hWnd;
    m_pPage->ResetPane(m_pPage->GetPane(0, 0));
    EXPECT_NE(m_pPage->GetPane(0, 0)->m_hWnd, hBefore);
    // Two children with one pane each; neither replaced pane is still alive.
    EXPECT_EQ(CStubPane::s_nLive, 2);
}

TEST_F(SplitterContainerTest, FailedChildInsertionLeavesThePageAsBefore)
{
    ASSERT_NE(MakePage(1), nullptr);
    DragFarEdge(m_pPage, TRUE);
    DragFarEdge(m_pPage, TRUE);
    ASSERT_EQ(m_pPage->GetSplitterCount(), 3);
    std::vector<CExSplitterWnd*> before;
    std::vector<int> ids;
    std::vector<int> heights;
    // All seven places are recorded, the empty ones too, because inserting at 1 has to move the
    // later entries and a failure must move every one of them back.
    for (int k = 0; k < 7; k++)
    {
        before.push_back(m_pPage->Slot(k));
        ids.push_back(m_pPage->IdAt(k, 0));
        heights.push_back(m_pPage->GetRowInfoEntry(k)->nCurSize);
    }
    const DWORD dwStyle = m_pPage->GetChildStyle();
    CStubPane::s_nFailCreates = 1;
    // Inserts in the middle, not at the end, so children 1 and 2 would have to make room.
    EXPECT_FALSE(m_pPage->InsertRow(1, 30, TRUE));
    CStubPane::s_nFailCreates = 0;
    EXPECT_EQ(m_pPage->GetSplitterCount(), 3);
    EXPECT_EQ(m_pPage->GetRowCount(), 3);
    for (int k = 0; k < 7; k++)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(m_pPage->Slot(k), before[k]);
        EXPECT_EQ(m_pPage->IdAt(k, 0), ids[k]);
        EXPECT_EQ(m_pPage->GetRowInfoEntry(k)->nCurSize, heights[k]);
    }
    for (int k = 0; k < 3; k++)
        EXPECT_NE(m_pPage->GetPane(k, 0), nullptr) << k;
    EXPECT_EQ(m_pPage->GetChildStyle(), dwStyle);
    EXPECT_EQ(CStubPane::s_nLive, 3);
    // The same call works once creation does, so the failure left nothing behind that blocks a
    // later insertion.
    EXPECT_TRUE(m_pPage->InsertRow(1, 30, TRUE));
}
