/*
 * Lays a page out as a split window whose cells are split windows themselves, stacked as rows or
 * set side by side as columns according to the orientation. The child pointer table, the base
 * class's row and column tables and its counts all describe the same order, so inserting and
 * deleting shift the tables through MoveRowColToEnd before the counts change. Create has to
 * succeed before children can be inserted, reset or rebuilt from lists. Zoom is a flag laid over
 * the normal layout: sizing, replacing and moving the activation apply it again until UnzoomPane
 * puts the cells back.
 */
#include "SplitterContainer.h"
#include "FrameWnd.h"
#include "View.h"

IMPLEMENT_DYNAMIC(CSplitterContainer, CExSplitterWnd)

// clang-format off
BEGIN_MESSAGE_MAP(CSplitterContainer, CExSplitterWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_SIZE()
END_MESSAGE_MAP()
// clang-format on

CSplitterContainer::CSplitterContainer()
    : m_nOrientation(0), m_ppSplitters(NULL), m_nMaxSplitters(0), m_nSplitterCount(0), m_nChildMaxRows(1),
      m_nChildMaxCols(1), m_dwChildStyle(SPLIT_CHILD_STYLE), m_bZoomed(FALSE), m_bShiftHeld(FALSE)
{
    // The cells touch the bars.
    m_cxBorder = 0;
    m_cyBorder = 0;
}

// The default constructor runs first and sets up all the other members; these three measures then
// replace whatever it left.
CSplitterContainer::CSplitterContainer(int cxSplitter, int cySplitter, int nBoxSize) : CSplitterContainer()
{
    m_cxSplitter = cxSplitter;
    m_cySplitter = cySplitter;
    m_nBoxSize = nBoxSize;
}

CSplitterContainer::~CSplitterContainer()
{
    if (m_ppSplitters != NULL)
    {
        // Runs to the maximum, not to the current count: unused slots hold NULL, and deleting NULL
        // does nothing. The children go here because the base class destructor, which takes down
        // the split window, runs after this body.
        for (int i = 0; i < m_nMaxSplitters; i++)
            delete m_ppSplitters[i];
        delete[] m_ppSplitters;
        m_ppSplitters = NULL;
    }
}

// Turns the page limits into a number of child slots and the limits inside one child. With 3 rows
// and 4 columns, orientation 1 gives 3 slots for children of at most 1 by 4, and orientation 0
// gives 4 slots for children of at most 3 by 1.
void CSplitterContainer::SetMaxima(int nOrientation, int nMaxRows, int nMaxCols)
{
    if (nOrientation == 1)
    {
        m_nMaxSplitters = nMaxRows;
        m_nChildMaxRows = 1;
        m_nChildMaxCols = nMaxCols;
    }
    else
    {
        m_nMaxSplitters = nMaxCols;
        m_nChildMaxRows = nMaxRows;
        m_nChildMaxCols = 1;
    }
}

// The upper limit also protects InsertChild, which copies the whole child table into a local array
// of SPLIT_MAX_ROWCOL entries.
static BOOL IsValidMaximum(int n)
{
    return n >= 1 && n <= SPLIT_MAX_ROWCOL;
}

// Refuses a second creation while a window exists. The container window comes first, then the
// child table, then the first child with its pane; members that describe a finished page are set
// once all of these have succeeded.
BOOL CSplitterContainer::Create(CWnd* pParentWnd, int nOrientation, int nMaxRows, int nMaxCols, int cx, int cy,
                                CCreateContext* pContext, BOOL bDeleteAllowed, DWORD dwStyle, UINT nID)
{
    if (m_hWnd != NULL || !IsValidMaximum(nMaxRows) || !IsValidMaximum(nMaxCols))
        return FALSE;
    m_nOrientation = nOrientation;
    dwStyle = (dwStyle & ~(WS_HSCROLL | WS_VSCROLL)) | SPLS_DYNAMIC_SPLIT;
    SetMaxima(nOrientation, nMaxRows, nMaxCols);
    // The container's own grid has a single line: limits of 3 rows and 4 columns become 3 by 1 for
    // orientation 1 and 1 by 4 for orientation 0. The other limit applies inside the children.
    const int nContRows = nOrientation == 1 ? nMaxRows : 1;
    const int nContCols = nOrientation == 1 ? 1 : nMaxCols;
    if (!CreateSplitWindow(pParentWnd, nContRows, nContCols, cx, cy, dwStyle, nID))
        return FALSE;
    // The trailing parentheses set each slot to NULL, which the destructor relies on when it
    // deletes up to the maximum.
    m_ppSplitters = new CExSplitterWnd*[m_nMaxSplitters]();
    CExSplitterWnd* pChild = new CExSplitterWnd;
    if (!pChild->CreateWithPane(this, m_nChildMaxRows, m_nChildMaxCols, cx, cy, pContext, bDeleteAllowed,
                                m_dwChildStyle, IdFromRowCol(0, 0)))
    {
        // Undone in reverse order of creation, so the child is gone before its parent window, and
        // neither the table nor the counts still describe a page.
        delete pChild;
        delete[] m_ppSplitters;
        m_ppSplitters = NULL;
        DestroyWindow();
        FreeTables();
        m_nRows = m_nCols = 0;
        return FALSE;
    }
    m_ppSplitters[0] = pChild;
    m_nSplitterCount = 1;
    m_pDynamicViewClass = pContext != NULL ? pContext->m_pNewViewClass : NULL;
    m_bDeleteAllowed = bDeleteAllowed;
    m_pColInfo[0].nIdealSize = cx;
    m_pRowInfo[0].nIdealSize = cy;
    ActivatePane(0, 0);
    return TRUE;
}

// Builds a child for cell nIndex but neither stores nor counts it; that is left to the caller. It
// passes on m_pContext, so callers refresh that with GetActiveViewInfo beforehand. On failure the
// unfinished object is deleted and NULL returned.
CExSplitterWnd* CSplitterContainer::NewChild(int nIndex, int cx, int cy, DWORD dwStyle)
{
    CExSplitterWnd* pChild = new CExSplitterWnd;
    const int nId = m_nOrientation == 1 ? IdFromRowCol(nIndex, 0) : IdFromRowCol(0, nIndex);
    if (!pChild->CreateWithPane(this, m_nChildMaxRows, m_nChildMaxCols, cx, cy, m_pContext, m_bDeleteAllowed, dwStyle,
                                nId))
    {
        delete pChild;
        return NULL;
    }
    return pChild;
}

void CSplitterContainer::ResetLayout(int nOrientation, int nMaxRows, int nMaxCols, int nColMin, int nRowMin,
                                     BOOL bDeleteAllowed)
{
    if (m_hWnd == NULL || m_ppSplitters == NULL || !IsValidMaximum(nMaxRows) || !IsValidMaximum(nMaxCols))
        return;
    // DeleteChild does nothing while deletion is not allowed, so it is allowed for the clean-up;
    // the caller's choice is stored further down.
    m_bDeleteAllowed = TRUE;
    m_bZoomed = FALSE;
    m_bShiftHeld = FALSE;
    // Goes from the highest index down so the remaining indexes stay valid: with three children, 2
    // goes and then 1. Child 0 stays because DeleteChild refuses the last one. This must happen
    // under the old orientation, since DeleteChild compares it with the direction asked for.
    for (int i = m_nSplitterCount - 1; i >= 1; i--)
    {
        if (m_nOrientation == 1)
            DeleteRow(i, FALSE);
        else
            DeleteColumn(i, FALSE);
    }

    // Taken out of the table before the table is released, and kept alive until its successor
    // exists, so that a failed creation still leaves something to show.
    CExSplitterWnd* pFirst = m_ppSplitters[0];
    m_ppSplitters[0] = NULL;
    delete[] m_ppSplitters;
    m_ppSplitters = NULL;
    FreeTables();

    m_nOrientation = nOrientation;
    m_bDeleteAllowed = bDeleteAllowed;
    // The child table and the size tables are made anew because their lengths follow from the new
    // maxima and orientation.
    SetMaxima(nOrientation, nMaxRows, nMaxCols);
    AllocTables(nOrientation == 1 ? nMaxRows : 1, nOrientation == 1 ? 1 : nMaxCols, nColMin, nRowMin, FALSE, FALSE);
    m_nRows = m_nCols = 1;

    m_pContext = GetActiveViewInfo(NULL);
    m_ppSplitters = new CExSplitterWnd*[m_nMaxSplitters]();
    // The 1 by 1 size is a placeholder; RecalcLayout below gives the child its real one.
    CExSplitterWnd* pChild = NewChild(0, 1, 1, m_dwChildStyle);
    if (pChild == NULL)
    {
        // The old first child stays the page's only child: a page is never without panes.
        m_ppSplitters[0] = pFirst;
        m_nSplitterCount = pFirst != NULL ? 1 : 0;
        RecalcLayout();
        return;
    }
    m_ppSplitters[0] = pChild;
    m_nSplitterCount = 1;
    // Both windows stand for cell (0, 0) at this point, so the old one goes before the layout is
    // calculated.
    delete pFirst;
    Invalidate();
    RecalcLayout();
    ActivatePane(0, 0);
}

// ---- Children and panes -----------------------------------------------------------------------

CExSplitterWnd* CSplitterContainer::GetSplitter(int i) const
{
    // The accessors below depend on this range test: an index at or beyond the count gives NULL
    // even though the table has slots up to the maximum.
    if (m_ppSplitters == NULL || i < 0 || i >= m_nSplitterCount)
        return NULL;
    return m_ppSplitters[i];
}

int CSplitterContainer::GetPaneCount(int i) const
{
    CExSplitterWnd* pChild = GetSplitter(i);
    // One factor is 1, because a child holds a single row or a single column: 1 by 3 gives 3
    // panes.
    return pChild != NULL ? pChild->GetRowCount() * pChild->GetColumnCount() : 0;
}

// Checks the child index but not j, so a caller that needs an existing pane has to test the
// resulting cell itself, as GetPane does.
BOOL CSplitterContainer::GetPaneRowCol(int i, int j, int& row, int& col) const
{
    if (GetSplitter(i) == NULL)
        return FALSE;
    if (m_nOrientation == 1)
    {
        row = 0;
        col = j;
    }
    else
    {
        row = j;
        col = 0;
    }
    return TRUE;
}

CWnd* CSplitterContainer::GetPane(int i, int j) const
{
    CExSplitterWnd* pChild = GetSplitter(i);
    int row;
    int col;
    if (pChild == NULL || pChild->m_hWnd == NULL || !GetPaneRowCol(i, j, row, col))
        return NULL;
    // One of row and col is j and the other is 0, so the single test for a negative j covers both
    // lower bounds.
    if (row >= pChild->GetRowCount() || col >= pChild->GetColumnCount() || j < 0)
        return NULL;
    return pChild->GetPane(row, col);
}

DWORD CSplitterContainer::GetSplitterStyle(int i) const
{
    CExSplitterWnd* pChild = GetSplitter(i);
    return pChild != NULL && pChild->m_hWnd != NULL ? pChild->GetStyle() : 0;
}

int CSplitterContainer::GetSplitterSize(int i) const
{
    CExSplitterWnd* pChild = GetSplitter(i);
    if (pChild == NULL)
        return 0;
    // Reads the direction across the panes: the height of the child's one row, or the width of its
    // one column. GetPaneSize reads the other direction.
    const CRowColInfo* pInfo = m_nOrientation == 1 ? pChild->GetRowInfoEntry(0) : pChild->GetColumnInfoEntry(0);
    return pInfo != NULL ? pInfo->nCurSize : 0;
}

int CSplitterContainer::GetPaneSize(int i, int j) const
{
    CExSplitterWnd* pChild = GetSplitter(i);
    if (pChild == NULL)
        return 0;
    // j is not tested here; when the child has no entry for it, the size is 0.
    const CRowColInfo* pInfo = m_nOrientation == 1 ? pChild->GetColumnInfoEntry(j) : pChild->GetRowInfoEntry(j);
    return pInfo != NULL ? pInfo->nCurSize : 0;
}

int CSplitterContainer::ChildIndexOf(CWnd* pWnd) const
{
    // GetSafeHwnd accepts a null object, so callers may pass the active view without testing it.
    // Just the direct parent is compared: a control inside a pane is not found, the pane itself
    // is.
    HWND hWnd = pWnd->GetSafeHwnd();
    if (hWnd == NULL || m_ppSplitters == NULL)
        return -1;
    HWND hParent = ::GetParent(hWnd);
    for (int i = 0; i < m_nSplitterCount; i++)
    {
        if (m_ppSplitters[i] != NULL && m_ppSplitters[i]->m_hWnd == hParent)
            return i;
    }
    return -1;
}

BOOL CSplitterContainer::FindPane(CWnd* pWnd, int& i, int& j)
{
    // Set before any test, so a failed search leaves -1 in both.
    i = j = -1;
    int k = ChildIndexOf(pWnd);
    if (k < 0)
        return FALSE;
    int row;
    int col;
    if (!m_ppSplitters[k]->IsChildPane(pWnd, &row, &col))
        return FALSE;
    i = k;
    // The other coordinate is 0 within a child, so this one alone is the pane index.
    j = m_nOrientation == 1 ? col : row;
    return TRUE;
}

CWnd* CSplitterContainer::FindPane(HWND hWnd, int& i, int& j)
{
    // A null handle becomes a null window, which ChildIndexOf reports as not found.
    CWnd* pWnd = hWnd != NULL ? CWnd::FromHandle(hWnd) : NULL;
    return FindPane(pWnd, i, j) ? pWnd : NULL;
}

BOOL CSplitterContainer::GetActivePanePos(int& i, int& j)
{
    CView* pView = GetActiveView();
    if (pView != NULL && FindPane(pView, i, j))
        return TRUE;
    // Replaces the -1 that FindPane may have left: with three children and no active pane the
    // result is (3, -1), a position GetPane refuses.
    i = m_nSplitterCount;
    j = -1;
    return FALSE;
}

BOOL CSplitterContainer::ActivatePane(int i, int j)
{
    CWnd* pPane = GetPane(i, j);
    // The cast below depends on this test, as a pane can be a window that is no view.
    if (pPane == NULL || !pPane->IsKindOf(RUNTIME_CLASS(CView)))
        return FALSE;
    CFrameWnd* pFrame = GetFrame();
    if (pFrame == NULL)
        return FALSE;
    pFrame->SetActiveView(static_cast<CView*>(pPane));
    return TRUE;
}

CView* CSplitterContainer::GetActiveView() const
{
    return GetFrameActiveView();
}

// Shifts the child table in step with the base class's tables, using the count from before the
// change; callers adjust m_nSplitterCount afterwards. Inserting at 1 turns A, B, C, empty into A,
// empty, B, C. Deleting at 1 turns A, empty, C into A, C, empty.
void CSplitterContainer::MoveRowColToEnd(int nKind, int nIndex)
{
    const int nCount = m_nSplitterCount;
    CExSplitterWnd::MoveRowColToEnd(nKind, nIndex);
    if (m_ppSplitters == NULL)
        return;
    // An insertion at nCount needs no shift, since that slot is already free. The test against the
    // maximum keeps the access to slot nCount inside the table.
    if ((nKind == 0 || nKind == 2) && nIndex >= 0 && nIndex < nCount && nCount < m_nMaxSplitters)
    {
        CExSplitterWnd* pSaved = m_ppSplitters[nCount];
        for (int k = nCount; k > nIndex; k--)
            m_ppSplitters[k] = m_ppSplitters[k - 1];
        m_ppSplitters[nIndex] = pSaved;
    }
    else if ((nKind == 1 || nKind == 3) && nIndex >= 0 && nIndex < nCount - 1)
    {
        CExSplitterWnd* pSaved = m_ppSplitters[nIndex];
        for (int k = nIndex; k < nCount - 1; k++)
            m_ppSplitters[k] = m_ppSplitters[k + 1];
        m_ppSplitters[nCount - 1] = pSaved;
    }
}

// ---- Replacing panes --------------------------------------------------------------------------

BOOL CSplitterContainer::ReplaceView(int nChild, int nPane, CWnd* pWnd, DWORD dwStyle)
{
    CExSplitterWnd* pChild = GetSplitter(nChild);
    int row;
    int col;
    if (pChild == NULL || !GetPaneRowCol(nChild, nPane, row, col))
        return FALSE;
    // The result is held back so that the zoom is applied again even after a replacement that
    // failed.
    BOOL bResult = pChild->ReplaceView(row, col, pWnd, dwStyle);
    if (m_bZoomed)
        ZoomActivePane();
    return bResult;
}

BOOL CSplitterContainer::ReplaceViewAndSize(int nChild, int nPane, CWnd* pWnd, DWORD dwStyle)
{
    CExSplitterWnd* pChild = GetSplitter(nChild);
    int row;
    int col;
    if (pChild == NULL || !GetPaneRowCol(nChild, nPane, row, col))
        return FALSE;
    BOOL bResult = pChild->ReplaceViewAndSize(row, col, pWnd, dwStyle);
    if (m_bZoomed)
        ZoomActivePane();
    return bResult;
}

void CSplitterContainer::ResetView(int nChild, int nPane)
{
    CExSplitterWnd* pChild = GetSplitter(nChild);
    int row;
    int col;
    if (pChild == NULL || !GetPaneRowCol(nChild, nPane, row, col))
        return;
    pChild->ResetView(row, col);
    if (m_bZoomed)
        ZoomActivePane();
}

BOOL CSplitterContainer::ReplacePane(CWnd* pOldPane, CWnd* pNewPane, DWORD dwStyle)
{
    int i;
    int j;
    // A window that is not a pane of this page ends the call before pNewPane is touched.
    if (!FindPane(pOldPane, i, j))
        return FALSE;
    return ReplaceViewAndSize(i, j, pNewPane, dwStyle);
}

void CSplitterContainer::ResetPane(CWnd* pPane)
{
    int i;
    int j;
    if (FindPane(pPane, i, j))
        ResetView(i, j);
}

// ---- Children come and go ---------------------------------------------------------------------

BOOL CSplitterContainer::InsertChild(int nIndex, int nPos, BOOL bRecalc, BOOL bRow)
{
    if (m_hWnd == NULL || m_ppSplitters == NULL || (bRow ? m_nOrientation != 1 : m_nOrientation != 0))
        return FALSE;
    if (nIndex < 0 || nIndex > m_nSplitterCount || m_nSplitterCount >= m_nMaxSplitters)
        return FALSE;
    CRowColInfo* pTable = bRow ? m_pRowInfo : m_pColInfo;
    const int nSplitter = bRow ? m_cySplitter : m_cxSplitter;
    CRect rectClient;
    GetClientRect(&rectClient);
    const BOOL bAppend = nIndex == m_nSplitterCount;
    int nKeep;
    const CRowColInfo* pCheck;
    if (bAppend)
    {
        // Appending cuts the new child off the end of the last one. With a client extent of 400, a
        // last child of 400 and nPos 300, nSize is 100 and the last child keeps 302. A negative
        // result is raised to just over the bar's thickness; one that would not shrink the last
        // child is refused.
        const int nSize = (bRow ? rectClient.Height() : rectClient.Width()) - nPos;
        const CRowColInfo& last = pTable[m_nSplitterCount - 1];
        nKeep = last.nCurSize + 2 - nSize;
        if (nKeep < 0)
            nKeep = nSplitter + 1;
        if (nKeep >= last.nCurSize)
            return FALSE;
        pCheck = &last;
    }
    else
    {
        // Inserting before an existing child gives the new child the first nPos units, and the old
        // one keeps the rest.
        nKeep = nPos;
        pCheck = &pTable[nIndex];
    }
    if (CheckPaneSize(pCheck, nKeep, nSplitter) == -1)
        return FALSE;

    GridState state;
    // Taken before the shift. The pointer table belongs to this class and is copied separately, up
    // to the maximum because the shift also writes the slot after the last child.
    SaveGridState(state);
    CExSplitterWnd* arSaved[SPLIT_MAX_ROWCOL];
    for (int k = 0; k < m_nMaxSplitters; k++)
        arSaved[k] = m_ppSplitters[k];
    // Read now, because the shift below moves the entry at nIndex.
    const int nOldCur = bAppend ? pTable[m_nSplitterCount - 1].nCurSize : pTable[nIndex].nCurSize;

    // The shift comes first, as it works with the old counts, and it frees cell nIndex, whose id
    // NewChild gives to the new window.
    MoveRowColToEnd(bRow ? 0 : 2, nIndex);
    if (bRow)
        m_nRows++;
    else
        m_nCols++;
    m_pContext = GetActiveViewInfo(NULL);
    const DWORD dwScrollBit = bRow ? WS_VSCROLL : WS_HSCROLL;
    if (m_bShiftHeld)
        m_dwChildStyle |= dwScrollBit;
    else
        m_dwChildStyle &= ~dwScrollBit;
    CExSplitterWnd* pChild = NewChild(nIndex, 1, 1, m_dwChildStyle);
    if (pChild == NULL)
    {
        // Everything the insertion moved goes back.
        RestoreGridState(state);
        for (int k = 0; k < m_nMaxSplitters; k++)
            m_ppSplitters[k] = arSaved[k];
        return FALSE;
    }
    m_ppSplitters[nIndex] = pChild;
    m_nSplitterCount++;
    if (bAppend)
    {
        // The bar takes its share from the old size: 400 with 302 kept and a bar of 4 leaves 94
        // for the new child.
        pTable[nIndex].nIdealSize = nOldCur - nKeep - nSplitter;
        pTable[nIndex - 1].nIdealSize = nKeep;
    }
    else
    {
        // A child of 200 split at 80 with a bar of 4 gives 80 to the new child and 116 to the old
        // one, which now sits one place further on.
        pTable[nIndex].nIdealSize = nKeep;
        pTable[nIndex + 1].nIdealSize = nOldCur - nKeep - nSplitter;
    }
    // Without the recalculation the new child stays at its 1 by 1 placeholder size until the
    // caller lays the page out.
    if (bRecalc)
        RecalcLayout();
    return TRUE;
}

BOOL CSplitterContainer::InsertRow(int nIndex, int nPos, BOOL bRecalc)
{
    return InsertChild(nIndex, nPos, bRecalc, TRUE);
}

BOOL CSplitterContainer::InsertColumn(int nIndex, int nPos, BOOL bRecalc)
{
    return InsertChild(nIndex, nPos, bRecalc, FALSE);
}

void CSplitterContainer::DeleteChild(int nIndex, BOOL bRecalc, BOOL bRow)
{
    if (!m_bDeleteAllowed || m_ppSplitters == NULL || (bRow ? m_nOrientation != 1 : m_nOrientation != 0))
        return;
    // The last remaining child is refused, so a page keeps at least one.
    if (nIndex < 0 || nIndex >= m_nSplitterCount || m_nSplitterCount <= 1)
        return;
    // Moves the activation out of the child while its views still exist. Nothing happens when the
    // active view is elsewhere.
    ActivateNextSplitter(nIndex, FALSE);
    delete m_ppSplitters[nIndex];
    // The emptied slot is what the shift carries to the end, where the destructor finds NULL. The
    // counts follow the shift because it needs the old ones.
    m_ppSplitters[nIndex] = NULL;
    MoveRowColToEnd(bRow ? 1 : 3, nIndex);
    if (bRow)
        m_nRows--;
    else
        m_nCols--;
    m_nSplitterCount--;
    if (bRecalc)
        RecalcLayout();
}

void CSplitterContainer::DeleteRow(int nIndex, BOOL bRecalc)
{
    DeleteChild(nIndex, bRecalc, TRUE);
}

void CSplitterContainer::DeleteColumn(int nIndex, BOOL bRecalc)
{
    DeleteChild(nIndex, bRecalc, FALSE);
}

void CSplitterContainer::CreateLayout(int nCount, const DWORD* pdwStyles, const int* pnPaneCounts,
                                      const int* pnChildSizes, const int* pnPaneSizes)
{
    if (m_hWnd == NULL || m_nSplitterCount != 1 || pdwStyles == NULL || pnPaneCounts == NULL || pnChildSizes == NULL ||
        pnPaneSizes == NULL)
        return;
    const int nChildMax = m_nOrientation == 1 ? m_nChildMaxCols : m_nChildMaxRows;
    if (nCount < 1 || nCount > m_nMaxSplitters)
        return;
    // All counts are checked before the first change, so a list with one bad entry leaves the page
    // as it was.
    for (int k = 0; k < nCount; k++)
    {
        if (pnPaneCounts[k] < 1 || pnPaneCounts[k] > nChildMax)
            return;
    }
    m_pContext = GetActiveViewInfo(NULL);

    // Start of the current child's run in the flat list of pane sizes. With pane counts 2 and 3,
    // child 0 reads entries 0 and 1, and child 1 reads 2 to 4.
    int nPaneOffset = 0;
    for (int k = 0; k < nCount; k++)
    {
        if (m_nOrientation == 1)
            m_pRowInfo[k].nIdealSize = pnChildSizes[k];
        else
            m_pColInfo[k].nIdealSize = pnChildSizes[k];
        CExSplitterWnd* pChild = m_ppSplitters[0];
        if (k > 0)
        {
            pChild = NewChild(k, 1, 1, pdwStyles[k]);
            if (pChild == NULL)
                break;
            m_ppSplitters[k] = pChild;
        }
        // Hands the child its sizes; the panes are built when a size message reaches it. The
        // child's own extent goes in as its single row or column.
        if (m_nOrientation == 1)
            pChild->SetInitSizes(1, pnPaneCounts[k], &pnChildSizes[k], &pnPaneSizes[nPaneOffset]);
        else
            pChild->SetInitSizes(pnPaneCounts[k], 1, &pnPaneSizes[nPaneOffset], &pnChildSizes[k]);
        nPaneOffset += pnPaneCounts[k];
        if (k > 0)
        {
            // Counted once the child is in the table, so leaving the loop early keeps the counts
            // equal to the children that exist. Child 0 was counted before.
            m_nSplitterCount++;
            if (m_nOrientation == 1)
                m_nRows++;
            else
                m_nCols++;
        }
    }

    if (nCount == 1)
    {
        m_ppSplitters[0]->SendMessage(WM_SIZE, SIZE_MAXHIDE, MAKELPARAM(1, 1));
    }
    else
    {
        RecalcLayout();
        // A child whose cell did not change was not sized: it builds now when it has room.
        for (int k = 0; k < m_nSplitterCount; k++)
        {
            CExSplitterWnd* pChild = m_ppSplitters[k];
            CRect rect;
            pChild->GetClientRect(&rect);
            if (pChild->IsInitSizesPending() && rect.Width() > 0 && rect.Height() > 0)
                pChild->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rect.Width(), rect.Height()));
        }
    }
    ActivatePane(0, 0);
}

// ---- Activation -------------------------------------------------------------------------------

void CSplitterContainer::ActivateNextSplitter(int nIndex, BOOL bPrevious)
{
    if (ChildIndexOf(GetActiveView()) != nIndex || m_nSplitterCount <= 0)
        return;
    // Wraps at both ends: with three children, next from 2 gives 3 and becomes 0, and previous
    // from 0 gives -1 and becomes 2.
    int nTarget = bPrevious ? nIndex - 1 : nIndex + 1;
    if (nTarget < 0)
        nTarget = m_nSplitterCount - 1;
    else if (nTarget >= m_nSplitterCount)
        nTarget = 0;
    ActivatePane(nTarget, 0);
}

void CSplitterContainer::ActivateNext(BOOL bForward)
{
    const int k = ChildIndexOf(GetActiveView());
    if (k < 0)
        return;
    CExSplitterWnd* pChild = m_ppSplitters[k];
    // Stays -1 while the move remains inside the current child, which then handles it itself.
    int i = -1;
    int j = 0;
    if (bForward && pChild->IsActivePaneLast())
    {
        i = k + 1 < m_nSplitterCount ? k + 1 : 0;
    }
    else if (!bForward && pChild->IsActivePaneFirst())
    {
        // Going back enters the neighbour at its last pane: from the first pane of child 0, with a
        // second child of three panes, the target is (1, 2).
        i = k > 0 ? k - 1 : m_nSplitterCount - 1;
        j = GetPaneCount(i) - 1;
    }
    if (i >= 0)
    {
        // ActivatePane succeeds only for an existing pane, so the pointer from GetPane needs no
        // test.
        if (ActivatePane(i, j))
            GetPane(i, j)->SetFocus();
    }
    else
    {
        pChild->ActivateNext(bForward);
    }
    // The zoom follows the activation; otherwise the newly active pane would stay hidden or
    // covered by the zoomed one.
    if (m_bZoomed)
        ZoomActivePane();
}

// ---- Zoom -------------------------------------------------------------------------------------

void CSplitterContainer::ZoomActivePane()
{
    CView* pView = GetActiveView();
    // Also deals with a missing active view, so pView can be used freely after this test.
    const int k = ChildIndexOf(pView);
    if (k < 0)
        return;
    CExSplitterWnd* pChild = m_ppSplitters[k];
    for (int r = 0; r < pChild->GetRowCount(); r++)
    {
        for (int c = 0; c < pChild->GetColumnCount(); c++)
        {
            CWnd* pPane = pChild->CExSplitterWnd::GetPane(r, c);
            if (pPane != NULL && pPane->m_hWnd != pView->m_hWnd)
                pPane->ShowWindow(SW_HIDE);
        }
    }
    CRect rectClient;
    GetClientRect(&rectClient);
    // Brought to the top at full client size, the child covers its siblings, which therefore need
    // no hiding. The view then fills the child and covers its bars.
    pChild->SetWindowPos(&CWnd::wndTop, 0, 0, rectClient.Width(), rectClient.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
    pView->SetWindowPos(NULL, 0, 0, rectClient.Width(), rectClient.Height(),
                        SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
    m_bZoomed = TRUE;
}

void CSplitterContainer::UnzoomPane()
{
    if (!m_bZoomed)
        return;
    // Cleared before the layout, because OnSize answers a size change with another zoom while the
    // flag is set.
    m_bZoomed = FALSE;
    RecalcLayout();
    // Goes through all children, not just the active one: moving the activation while zoomed can
    // have hidden panes in several of them.
    for (int k = 0; k < m_nSplitterCount; k++)
    {
        CExSplitterWnd* pChild = m_ppSplitters[k];
        for (int r = 0; r < pChild->GetRowCount(); r++)
        {
            for (int c = 0; c < pChild->GetColumnCount(); c++)
            {
                if (CWnd* pPane = pChild->CExSplitterWnd::GetPane(r, c))
                    pPane->ShowWindow(SW_SHOW);
            }
        }
        // The child may have kept its zoomed size: its panes go back into their cells.
        pChild->RecalcLayout();
    }
}

// ---- Messages ---------------------------------------------------------------------------------

void CSplitterContainer::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Stored before the base class handles the press, so that an insertion resulting from it
    // already sees the state.
    m_bShiftHeld = (nFlags & MK_SHIFT) != 0;
    CExSplitterWnd::OnLButtonDown(nFlags, point);
}

void CSplitterContainer::OnMouseMove(UINT nFlags, CPoint point)
{
    // Letting go of Shift during the drag cancels its effect for good: pressing it again before
    // the release does not set the flag.
    if (m_bTracking && (nFlags & MK_SHIFT) == 0)
        m_bShiftHeld = FALSE;
    CExSplitterWnd::OnMouseMove(nFlags, point);
}

void CSplitterContainer::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Tested once more before the base class finishes the drag, since Shift may have been released
    // without a mouse move in between.
    if (m_bTracking && (nFlags & MK_SHIFT) == 0)
        m_bShiftHeld = FALSE;
    CExSplitterWnd::OnLButtonUp(nFlags, point);
}

void CSplitterContainer::OnSize(UINT nType, int cx, int cy)
{
    // While zoomed, the split layout is bypassed and the active pane is fitted to the new client
    // area; the cells catch up in UnzoomPane. Minimized or empty sizes take the normal path, as
    // there is no area to fill.
    if (m_bZoomed && nType != SIZE_MINIMIZED && cx > 0 && cy > 0)
    {
        CWnd::OnSize(nType, cx, cy);
        ZoomActivePane();
        return;
    }
    CExSplitterWnd::OnSize(nType, cx, cy);
}
