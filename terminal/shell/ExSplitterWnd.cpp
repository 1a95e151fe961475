/*
 * Implements a window that divides its client area into a grid of child panes with draggable-width
 * bars between them and, if asked for, one scroll bar per row and column. Creation fills id and
 * size tables for the largest grid allowed and starts with one cell; inserting or deleting a row
 * or column reorders these tables, creates or destroys the child windows and then lays the grid
 * out again. Windows are found through their control ids, so the id tables are the link between a
 * cell and its window and must change in step with the row and column counts. RecalcLayout turns
 * ideal sizes into current sizes and moves the children to match. Initial sizes for several rows
 * and columns wait until the first usable WM_SIZE.
 */
#include "ExSplitterWnd.h"
#include "ChildLookup.h"
#include "SplitShellService.h"
#include "Dc.h"
#include "Document.h"
#include "FrameWnd.h"
#include "ScrollBar.h"
#include "TextConvert.h"
#include "View.h"
#include "WinApp.h"
#include <limits.h>
#include <string.h>

IMPLEMENT_DYNAMIC(CExSplitterWnd, CWnd)

namespace
{
// These strings are the place where the bar sizes are stored, so changing one makes values saved
// earlier unreachable.
const char kSettingsSection[] = "PaneBoderSize";
const char kBarWidthKey[] = "XAspect";
const char kBarHeightKey[] = "YAspect";
const int kDefaultBarSize = 2;
const int kMaxBarSize = 10;
// Styles of the panes the window makes: child, visible, border, clip siblings.
const DWORD kPaneStyle = 0x54800000;
// Style of the panes ResetView puts in: child, visible, border.
const DWORD kResetPaneStyle = 0x50800000;

// Gives the default when there is no application object or the stored value lies outside 0 to
// kMaxBarSize. A stored 11 reads as 2, while 0 is accepted.
int ReadBarSize(CWinApp* pApp, const char* pszKey)
{
    if (pApp == NULL)
        return kDefaultBarSize;
    int nValue = (int)pApp->GetProfileInt(kSettingsSection, pszKey, kDefaultBarSize);
    if (nValue < 0 || nValue > kMaxBarSize)
        nValue = kDefaultBarSize;
    return nValue;
}
} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CExSplitterWnd, CWnd)
    ON_WM_SETCURSOR()
    ON_WM_PAINT()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()
// clang-format on

CExSplitterWnd::CExSplitterWnd()
    : m_pDynamicViewClass(NULL), m_pContext(NULL), m_nMaxRows(0), m_nMaxCols(0), m_cxSplitter(kDefaultBarSize),
      m_cySplitter(kDefaultBarSize), m_cxBorder(kDefaultBarSize), m_cyBorder(kDefaultBarSize), m_nBoxSize(0),
      m_nRows(0), m_nCols(0), m_bHasHScroll(FALSE), m_bHasVScroll(FALSE), m_bDeleteAllowed(TRUE), m_pColInfo(NULL),
      m_pRowInfo(NULL), m_pPaneIds(NULL), m_pHScrollIds(NULL), m_pVScrollIds(NULL), m_nSpareId(SPLIT_PANE_LAST_ID),
      m_bTracking(FALSE), m_bTracking2(FALSE), m_htTrack(0), m_nInitRows(0), m_nInitCols(0), m_pInitHeights(NULL),
      m_pInitWidths(NULL), m_bInitSizesPending(FALSE)
{
    // Replaces the default bar and border sizes set above with the stored ones.
    ReadSettings();
    // Two thirds of the system's scroll bar height in whole pixels: a height of 17 gives 34 / 3 =
    // 11.
    m_nBoxSize = ::GetSystemMetrics(SM_CYHSCROLL) * 2 / 3;
}

// The delegated constructor reads the settings first, so the arguments win over the stored bar
// sizes. The borders keep the values from the settings, and the destructor stores the bar sizes
// given here.
CExSplitterWnd::CExSplitterWnd(int cxSplitter, int cySplitter, int nBoxSize) : CExSplitterWnd()
{
    m_cxSplitter = cxSplitter;
    m_cySplitter = cySplitter;
    m_nBoxSize = nBoxSize;
}

// Destroys the window before the tables are freed, because messages sent during destruction can
// still reach handlers that use them.
CExSplitterWnd::~CExSplitterWnd()
{
    if (m_hWnd != NULL)
        DestroyWindow();
    if (CWinApp* pApp = AfxGetApp())
    {
        pApp->WriteProfileInt(kSettingsSection, kBarWidthKey, m_cxSplitter);
        pApp->WriteProfileInt(kSettingsSection, kBarHeightKey, m_cySplitter);
    }
    FreeTables();
    FreeInitSizes();
}

// The pane borders have no setting of their own; they follow the bar size of the same direction.
void CExSplitterWnd::ReadSettings()
{
    CWinApp* pApp = AfxGetApp();
    m_cxSplitter = ReadBarSize(pApp, kBarWidthKey);
    m_cySplitter = ReadBarSize(pApp, kBarHeightKey);
    m_cxBorder = m_cxSplitter;
    m_cyBorder = m_cySplitter;
}

// ---- Tables -----------------------------------------------------------------------------------

BOOL CExSplitterWnd::AllocTables(int nMaxRows, int nMaxCols, int cxMin, int cyMin, BOOL bHScroll, BOOL bVScroll)
{
    // The limit on each dimension also keeps a whole row of ids within the local buffers of
    // MoveRowColToEnd. A refused size leaves the existing tables untouched, since nothing is freed
    // before this test.
    if (nMaxRows < 1 || nMaxRows > SPLIT_MAX_ROWCOL || nMaxCols < 1 || nMaxCols > SPLIT_MAX_ROWCOL ||
        nMaxRows * nMaxCols > SPLIT_MAX_PANES)
        return FALSE;
    FreeTables();
    m_nMaxRows = nMaxRows;
    m_nMaxCols = nMaxCols;
    // The ids lie row by row with a stride of nMaxCols, not of the columns in use. With nMaxCols
    // 3, cell (1, 2) is entry 5 and starts with SPLIT_PANE_FIRST_ID + 5.
    m_pPaneIds = new int[nMaxRows * nMaxCols];
    for (int r = 0; r < nMaxRows; r++)
    {
        for (int c = 0; c < nMaxCols; c++)
            m_pPaneIds[r * nMaxCols + c] = SPLIT_PANE_FIRST_ID + r * nMaxCols + c;
    }
    // This id belongs to no cell; ReplaceView swaps it with that of the only pane so that two
    // panes can exist side by side.
    m_nSpareId = SPLIT_PANE_LAST_ID;
    // Without scroll bars the id array stays NULL, and the other methods test for that before they
    // use it.
    if (bHScroll)
    {
        m_pHScrollIds = new int[nMaxCols];
        for (int c = 0; c < nMaxCols; c++)
            m_pHScrollIds[c] = SPLIT_HSCROLL_FIRST_ID + c;
    }
    if (bVScroll)
    {
        m_pVScrollIds = new int[nMaxRows];
        for (int r = 0; r < nMaxRows; r++)
            m_pVScrollIds[r] = SPLIT_VSCROLL_FIRST_ID + r;
    }
    m_pColInfo = new CRowColInfo[nMaxCols];
    for (int c = 0; c < nMaxCols; c++)
        m_pColInfo[c] = {cxMin, cxMin, -1};
    m_pRowInfo = new CRowColInfo[nMaxRows];
    for (int r = 0; r < nMaxRows; r++)
        m_pRowInfo[r] = {cyMin, cyMin, -1};
    return TRUE;
}

// Sets the pointers to NULL because other methods take that as the sign that there is no grid. The
// row and column counts stay as they are, so the creation methods reset them after a failure.
void CExSplitterWnd::FreeTables()
{
    delete[] m_pPaneIds;
    m_pPaneIds = NULL;
    delete[] m_pHScrollIds;
    m_pHScrollIds = NULL;
    delete[] m_pVScrollIds;
    m_pVScrollIds = NULL;
    delete[] m_pColInfo;
    m_pColInfo = NULL;
    delete[] m_pRowInfo;
    m_pRowInfo = NULL;
}

void CExSplitterWnd::FreeInitSizes()
{
    delete[] m_pInitHeights;
    m_pInitHeights = NULL;
    delete[] m_pInitWidths;
    m_pInitWidths = NULL;
    m_nInitRows = m_nInitCols = 0;
    m_bInitSizesPending = FALSE;
}

// Copies the tables at full capacity, not just the part in use, because an insertion also takes
// entries from the free part. The tables must exist when this is called.
void CExSplitterWnd::SaveGridState(GridState& state) const
{
    state.nRows = m_nRows;
    state.nCols = m_nCols;
    state.nSpareId = m_nSpareId;
    memcpy(state.arPaneIds, m_pPaneIds, sizeof(int) * m_nMaxRows * m_nMaxCols);
    if (m_pHScrollIds != NULL)
        memcpy(state.arHScrollIds, m_pHScrollIds, sizeof(int) * m_nMaxCols);
    if (m_pVScrollIds != NULL)
        memcpy(state.arVScrollIds, m_pVScrollIds, sizeof(int) * m_nMaxRows);
    memcpy(state.arRows, m_pRowInfo, sizeof(CRowColInfo) * m_nMaxRows);
    memcpy(state.arCols, m_pColInfo, sizeof(CRowColInfo) * m_nMaxCols);
}

// Puts back the bookkeeping only. Windows made since the snapshot must be destroyed before this
// call, while the tables still lead to their ids.
void CExSplitterWnd::RestoreGridState(const GridState& state)
{
    m_nRows = state.nRows;
    m_nCols = state.nCols;
    m_nSpareId = state.nSpareId;
    memcpy(m_pPaneIds, state.arPaneIds, sizeof(int) * m_nMaxRows * m_nMaxCols);
    if (m_pHScrollIds != NULL)
        memcpy(m_pHScrollIds, state.arHScrollIds, sizeof(int) * m_nMaxCols);
    if (m_pVScrollIds != NULL)
        memcpy(m_pVScrollIds, state.arVScrollIds, sizeof(int) * m_nMaxRows);
    memcpy(m_pRowInfo, state.arRows, sizeof(CRowColInfo) * m_nMaxRows);
    memcpy(m_pColInfo, state.arCols, sizeof(CRowColInfo) * m_nMaxCols);
}

// ---- Creation ---------------------------------------------------------------------------------

BOOL CExSplitterWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // The two redraw styles make the whole window repaint when its width or height changes, and
    // the brush gives it a light gray background.
    cs.lpszClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, 0, (HBRUSH)::GetStockObject(LTGRAY_BRUSH), 0);
    return cs.lpszClass != NULL;
}

// Creates the window with a 1 by 1 grid and its scroll bars but without a pane; CreateWithPane
// adds that. A failure undoes everything, so the call can be made again on the same object.
BOOL CExSplitterWnd::CreateSplitWindow(CWnd* pParentWnd, int nMaxRows, int nMaxCols, int cx, int cy, DWORD dwStyle,
                                       UINT nID)
{
    if (m_hWnd != NULL)
        return FALSE;
    const BOOL bHScroll = (dwStyle & WS_HSCROLL) != 0;
    const BOOL bVScroll = (dwStyle & WS_VSCROLL) != 0;
    if (!AllocTables(nMaxRows, nMaxCols, cx, cy, bHScroll, bVScroll))
        return FALSE;
    // Tables and counts are in place before CreateEx, because window messages already arrive while
    // the window is being created.
    m_nRows = m_nCols = 1;
    m_bHasHScroll = bHScroll;
    m_bHasVScroll = bVScroll;
    // The scroll styles are taken out here since the bars are separate child controls, one per row
    // or column, and not the window's own.
    if (!CreateEx(0, NULL, NULL, dwStyle & ~(WS_HSCROLL | WS_VSCROLL), CRect(0, 0, 0, 0), pParentWnd, nID))
    {
        FreeTables();
        m_nRows = m_nCols = 0;
        return FALSE;
    }
    // Each control is tried only if the ones before it succeeded. The size box fills the corner
    // between the bars, so it is made only when both kinds exist.
    BOOL bBars = TRUE;
    if (m_bHasHScroll)
        bBars = CreateScrollBarCtrl(SBS_HORZ, m_pHScrollIds[0]);
    if (bBars && m_bHasVScroll)
        bBars = CreateScrollBarCtrl(SBS_VERT, m_pVScrollIds[0]);
    if (bBars && m_bHasHScroll && m_bHasVScroll)
        bBars = CreateScrollBarCtrl(SBS_SIZEBOX | WS_DISABLED, SPLIT_SIZE_BOX_ID);
    if (!bBars)
    {
        DestroyWindow();
        FreeTables();
        m_nRows = m_nCols = 0;
        return FALSE;
    }
    return TRUE;
}

// The given size serves twice: as the minimum for each row and column and as the ideal size of the
// first pane.
BOOL CExSplitterWnd::CreateWithPane(CWnd* pParentWnd, int nMaxRows, int nMaxCols, int cx, int cy,
                                    CCreateContext* pContext, BOOL bDeleteAllowed, DWORD dwStyle, UINT nID)
{
    if (!CreateSplitWindow(pParentWnd, nMaxRows, nMaxCols, cx, cy, dwStyle, nID))
        return FALSE;
    // The class is kept because later panes, made by insertions, initial sizes or a reset, are
    // created from it.
    m_pDynamicViewClass = pContext != NULL ? pContext->m_pNewViewClass : NULL;
    m_bDeleteAllowed = bDeleteAllowed;
    if (!CreateView(0, 0, m_pDynamicViewClass, CSize(cx, cy), pContext))
    {
        DestroyWindow();
        FreeTables();
        m_nRows = m_nCols = 0;
        return FALSE;
    }
    SetActivePane(0, 0);
    m_pColInfo[0].nIdealSize = cx;
    m_pRowInfo[0].nIdealSize = cy;
    return TRUE;
}

// Makes a 1 by 1 control that RecalcLayout later moves into place; the size box comes from here
// too. No object is kept for it, so the id is the way to find it again. For a child window, the
// menu argument carries that id.
BOOL CExSplitterWnd::CreateScrollBarCtrl(DWORD dwStyle, UINT nID)
{
    HWND hWnd = ::CreateWindowExW(0, L"SCROLLBAR", NULL, dwStyle | WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, m_hWnd,
                                  reinterpret_cast<HMENU>((UINT_PTR)nID), AfxGetInstanceHandle(), NULL);
    return hWnd != NULL;
}

void PASCAL CExSplitterWnd::DeleteUncreatedWindow(CWnd* pWnd, BOOL bSelfDeleting)
{
    // A view's failed creation always ends in its PostNcDestroy, which deletes it.
    if (!bSelfDeleting)
        delete pWnd;
}

// Fills a creation context from the frame's active view, so that a new pane gets the same document
// and template. The context is static: the pointer outlives the call, but the next call overwrites
// its contents.
CCreateContext* CExSplitterWnd::GetActiveViewInfo(CWnd* pWnd)
{
    static CCreateContext s_context;
    CView* pView = GetFrameActiveView();
    if (pView == NULL)
        return &s_context;
    s_context.m_pNewViewClass = pWnd != NULL ? pWnd->GetRuntimeClass() : m_pDynamicViewClass;
    s_context.m_pCurrentDoc = pView->GetDocument();
    s_context.m_pNewDocTemplate = s_context.m_pCurrentDoc != NULL ? s_context.m_pCurrentDoc->GetDocTemplate() : NULL;
    s_context.m_pLastView = pView;
    s_context.m_pCurrentFrame = NULL;
    return &s_context;
}

// Creates the pane for one cell and records its size as the ideal size of the whole row and
// column. It does no layout; the pane sits at the origin until RecalcLayout or the caller moves
// it.
BOOL CExSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    // The bounds are the capacity of the tables, not the rows and columns in use.
    if (m_hWnd == NULL || row < 0 || row >= m_nMaxRows || col < 0 || col >= m_nMaxCols)
        return FALSE;
    // These sizes are written before anything can fail and stay changed after a failure. Callers
    // that need the old values save them first, as InsertRow, InsertColumn and ReplaceView do.
    m_pColInfo[col].nIdealSize = sizeInit.cx;
    m_pRowInfo[row].nIdealSize = sizeInit.cy;
    m_pContext = pContext != NULL ? pContext : GetActiveViewInfo(NULL);
    if (pViewClass == NULL || !pViewClass->IsDerivedFrom(RUNTIME_CLASS(CWnd)))
        return FALSE;
    CWnd* pWnd = static_cast<CWnd*>(pViewClass->CreateObject());
    if (pWnd == NULL)
        return FALSE;
    // The kind must be read before Create: a view whose creation fails has already deleted itself,
    // and pWnd could not be asked afterwards.
    const BOOL bSelfDeleting = pWnd->IsKindOf(RUNTIME_CLASS(CView));
    CRect rect(0, 0, sizeInit.cx, sizeInit.cy);
    if (!pWnd->Create(NULL, NULL, kPaneStyle, rect, this, IdFromRowCol(row, col), m_pContext))
    {
        DeleteUncreatedWindow(pWnd, bSelfDeleting);
        return FALSE;
    }
    // Sent, not posted, so the pane has handled its first update before the caller goes on.
    pWnd->SendMessage(WM_INITIALUPDATE);
    return TRUE;
}

// Puts a new, not yet created window object into a cell that already has a pane. If the first
// checks refuse, pWnd still belongs to the caller; once its creation has failed, it has been
// deleted.
BOOL CExSplitterWnd::ReplaceView(int row, int col, CWnd* pWnd, DWORD dwStyle)
{
    if (pWnd == NULL || pWnd->m_hWnd != NULL)
        return FALSE;
    CWnd* pOld = GetPane(row, col);
    if (pOld == NULL)
        return FALSE;
    CRect rect;
    pOld->GetWindowRect(&rect);
    ScreenToClient(&rect);
    // Taken while the old pane still exists, since that pane may be the active view whose document
    // the new one is to get.
    m_pContext = GetActiveViewInfo(pWnd);

    const BOOL bOnlyPane = m_nRows * m_nCols == 1 && row == 0 && col == 0;
    HWND hOld = pOld->m_hWnd;
    if (!bOnlyPane)
    {
        // The destroyed pane's id stays in the table, so the new pane is created with the same id
        // in the same cell.
        DeleteView(row, col);
    }
    else
    {
        // The old pane lives on (hidden) until the new one exists: the new one takes the spare id.
        pOld->ShowWindow(SW_HIDE);
        // With fresh tables, cell (0, 0) changes from SPLIT_PANE_FIRST_ID to SPLIT_PANE_LAST_ID.
        // GetPane(0, 0) then no longer finds the hidden pane, which is why its handle was kept in
        // hOld.
        int nId = m_pPaneIds[0];
        m_pPaneIds[0] = m_nSpareId;
        m_nSpareId = nId;
    }

    const BOOL bSelfDeleting = pWnd->IsKindOf(RUNTIME_CLASS(CView));
    // WS_BORDER is taken out even if the caller passes it, as ResetView does.
    if (!pWnd->Create(NULL, NULL, (dwStyle & ~WS_BORDER) | WS_CLIPSIBLINGS, rect, this, IdFromRowCol(row, col),
                      m_pContext))
    {
        DeleteUncreatedWindow(pWnd, bSelfDeleting);
        if (bOnlyPane)
        {
            // Swapping back makes the cell lead to the old pane again before it is shown.
            int nId = m_pPaneIds[0];
            m_pPaneIds[0] = m_nSpareId;
            m_nSpareId = nId;
            ::ShowWindow(hOld, SW_SHOW);
        }
        else
        {
            // The old pane is gone: a pane of the default view class keeps the cell filled.
            CRowColInfo rowInfo = m_pRowInfo[row];
            // CreateView below overwrites the ideal sizes with the pane's window size, so both
            // entries are saved here and put back afterwards.
            CRowColInfo colInfo = m_pColInfo[col];
            if (CreateView(row, col, m_pDynamicViewClass, rect.Size(), NULL))
            {
                // CreateView places the pane at the origin with the right size; this moves it to
                // where the old one stood.
                if (CWnd* pPane = GetPane(row, col))
                    pPane->MoveWindow(&rect);
            }
            m_pRowInfo[row] = rowInfo;
            m_pColInfo[col] = colInfo;
        }
        return FALSE;
    }
    // Only now, with the new pane created, can the hidden one go.
    if (bOnlyPane)
        ::DestroyWindow(hOld);
    if (pWnd->IsKindOf(RUNTIME_CLASS(CView)))
    {
        if (CFrameWnd* pFrame = GetFrame())
            pFrame->SetActiveView(static_cast<CView*>(pWnd));
    }
    pWnd->SendMessage(WM_INITIALUPDATE);
    return TRUE;
}

// Replaces the pane and then tells the new one its size by a message of its own. The size is
// measured first because the old window is gone afterwards.
BOOL CExSplitterWnd::ReplaceViewAndSize(int row, int col, CWnd* pWnd, DWORD dwStyle)
{
    CWnd* pOld = GetPane(row, col);
    if (pOld == NULL)
        return FALSE;
    CRect rect;
    pOld->GetWindowRect(&rect);
    BOOL bResult = ReplaceView(row, col, pWnd, dwStyle);
    // pWnd may be touched only after success, as a failed replacement can have deleted it. The
    // message reports a size; it does not resize the window.
    if (bResult)
        pWnd->SendMessage(WM_SIZE, SIZE_MAXHIDE, MAKELPARAM(rect.Width(), rect.Height()));
    return bResult;
}

// Replaces a pane with a fresh one of the stored view class. The cell is checked before the object
// is made, so ReplaceView does not stop at its early checks and leave the new object without an
// owner.
void CExSplitterWnd::ResetView(int row, int col)
{
    if (m_pDynamicViewClass == NULL || GetPane(row, col) == NULL)
        return;
    CObject* pObject = m_pDynamicViewClass->CreateObject();
    if (pObject == NULL)
        return;
    if (!pObject->IsKindOf(RUNTIME_CLASS(CWnd)))
    {
        delete pObject;
        return;
    }
    ReplaceView(row, col, static_cast<CWnd*>(pObject), kResetPaneStyle);
}

// Destroys the pane but leaves the tables and counts alone, so callers either fill the cell again
// or remove its row or column.
BOOL CExSplitterWnd::DeleteView(int row, int col)
{
    CWnd* pPane = GetPane(row, col);
    if (pPane == NULL)
        return FALSE;
    // Another pane is made active first, so that the frame does not go on pointing to a view that
    // is about to be destroyed.
    if (GetFrameActiveView() == pPane)
        ActivateNext(FALSE);
    pPane->DestroyWindow();
    return TRUE;
}

// Returns nSize if it still reaches the minimum after the bar is taken off, otherwise -1. With a
// minimum of 20 and a bar of 2, 22 passes and 21 gives -1.
int CExSplitterWnd::CheckPaneSize(const CRowColInfo* pInfo, int nSize, int nSplitter)
{
    if (pInfo == NULL || nSize < pInfo->nMinSize || nSize - nSplitter < pInfo->nMinSize)
        return -1;
    return nSize;
}

// ---- Ids --------------------------------------------------------------------------------------

int CExSplitterWnd::IdFromRowCol(int row, int col) const
{
    // 0 stands for no such cell, and GetPane relies on that. Cells beyond the rows and columns in
    // use still give their reserved id.
    if (m_pPaneIds == NULL || row < 0 || row >= m_nMaxRows || col < 0 || col >= m_nMaxCols)
        return 0;
    return m_pPaneIds[row * m_nMaxCols + col];
}

CWnd* CExSplitterWnd::GetPane(int row, int col) const
{
    int nID = IdFromRowCol(row, col);
    if (nID == 0 || m_hWnd == NULL)
        return NULL;
    // The pane found before is taken again while it is still this window's child
    // with the id: a search of the children goes through the window server.
    return CWnd::FromHandle(AfxFindChildWindow(m_hWnd, nID));
}

// Kind 0 is the horizontal bar of a column, kind 1 the vertical bar of a row; -1 means there is no
// such bar.
int CExSplitterWnd::GetScrollBarId(int nKind, int nIndex) const
{
    if (nKind == 0 && m_pHScrollIds != NULL && nIndex >= 0 && nIndex < m_nMaxCols)
        return m_pHScrollIds[nIndex];
    if (nKind == 1 && m_pVScrollIds != NULL && nIndex >= 0 && nIndex < m_nMaxRows)
        return m_pVScrollIds[nIndex];
    return -1;
}

// Searches the table instead of subtracting the first id, because insertions and deletions leave
// the ids out of order. Only rows and columns in use are searched.
int CExSplitterWnd::ScrollIndexFromId(int nKind, int nID) const
{
    if (nKind == 0 && m_pHScrollIds != NULL)
    {
        for (int c = 0; c < m_nCols; c++)
        {
            if (m_pHScrollIds[c] == nID)
                return c;
        }
    }
    else if (nKind == 1 && m_pVScrollIds != NULL)
    {
        for (int r = 0; r < m_nRows; r++)
        {
            if (m_pVScrollIds[r] == nID)
                return r;
        }
    }
    return -1;
}

// Tells whether a window is a direct child that occupies a cell in use, and which one. Both
// outputs are -1 unless it is; either pointer may be NULL.
BOOL CExSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol)
{
    if (pRow != NULL)
        *pRow = -1;
    if (pCol != NULL)
        *pCol = -1;
    // PaneFromHwnd can pass NULL here; GetSafeHwnd turns that into a null handle, which the next
    // test refuses.
    HWND hWnd = pWnd->GetSafeHwnd();
    if (hWnd == NULL || m_hWnd == NULL || ::GetParent(hWnd) != m_hWnd)
        return FALSE;
    int nID = ::GetDlgCtrlID(hWnd) & 0xFFFF;
    if (nID < SPLIT_PANE_FIRST_ID || nID > SPLIT_PANE_LAST_ID)
        return FALSE;
    // An id in the valid range is not enough: a hidden pane that ReplaceView has moved to the
    // spare id is in no cell and gives FALSE.
    for (int r = 0; r < m_nRows; r++)
    {
        for (int c = 0; c < m_nCols; c++)
        {
            if (IdFromRowCol(r, c) == nID)
            {
                if (pRow != NULL)
                    *pRow = r;
                if (pCol != NULL)
                    *pCol = c;
                return TRUE;
            }
        }
    }
    return FALSE;
}

CWnd* CExSplitterWnd::PaneFromHwnd(HWND hWnd, int* pRow, int* pCol)
{
    CWnd* pWnd = hWnd != NULL ? CWnd::FromHandle(hWnd) : NULL;
    if (!IsChildPane(pWnd, pRow, pCol))
        return NULL;
    return pWnd;
}

// Leaves both outputs unchanged when the row is out of range or there are no tables, so callers
// need to preset them.
void CExSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    if (const CRowColInfo* pInfo = GetRowInfoEntry(row))
    {
        cyCur = pInfo->nCurSize;
        cyMin = pInfo->nMinSize;
    }
}

// Changes only the table; the windows follow at the next RecalcLayout. Rows not yet in use can be
// set as well.
void CExSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    if (m_pRowInfo != NULL && row >= 0 && row < m_nMaxRows)
    {
        m_pRowInfo[row].nIdealSize = cyIdeal;
        m_pRowInfo[row].nMinSize = cyMin;
    }
}

void CExSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    if (const CRowColInfo* pInfo = GetColumnInfoEntry(col))
    {
        cxCur = pInfo->nCurSize;
        cxMin = pInfo->nMinSize;
    }
}

void CExSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    if (m_pColInfo != NULL && col >= 0 && col < m_nMaxCols)
    {
        m_pColInfo[col].nIdealSize = cxIdeal;
        m_pColInfo[col].nMinSize = cxMin;
    }
}

// The pointer leads into the live table: it ends with FreeTables, and after an insertion or
// deletion it may describe another row.
const CRowColInfo* CExSplitterWnd::GetRowInfoEntry(int row) const
{
    return m_pRowInfo != NULL && row >= 0 && row < m_nMaxRows ? &m_pRowInfo[row] : NULL;
}

const CRowColInfo* CExSplitterWnd::GetColumnInfoEntry(int col) const
{
    return m_pColInfo != NULL && col >= 0 && col < m_nMaxCols ? &m_pColInfo[col] : NULL;
}

// Rotates ids and sizes so that the entries in use stay together at the front. The windows keep
// their ids and each id stays in the table once, so no window is renumbered. With ids 1, 2 in use
// and 3 free, inserting at 0 gives 3, 1, 2; deleting index 0 from that gives 1, 2, 3. Call it
// before the row or column count changes, since the old count marks the border to the free
// entries.
void CExSplitterWnd::MoveRowColToEnd(int nKind, int nIndex)
{
    if (m_pPaneIds == NULL)
        return;
    int* pIds = m_pPaneIds;
    const int nMaxCols = m_nMaxCols;
    switch (nKind)
    {
    case 0: // a row goes in at nIndex: the first free row moves there
        // Appending, with nIndex equal to m_nRows, needs no move: the first free row is already in
        // the right place.
        if (nIndex >= 0 && nIndex < m_nRows && m_nRows < m_nMaxRows)
        {
            int arSaved[SPLIT_MAX_ROWCOL];
            // The whole row is moved at full capacity, so the ids reserved for columns not yet in
            // use travel with it.
            memcpy(arSaved, &pIds[m_nRows * nMaxCols], sizeof(int) * nMaxCols);
            CRowColInfo infoSaved = m_pRowInfo[m_nRows];
            // Runs downward because each step overwrites an entry that the step before has already
            // copied.
            for (int r = m_nRows; r > nIndex; r--)
            {
                memcpy(&pIds[r * nMaxCols], &pIds[(r - 1) * nMaxCols], sizeof(int) * nMaxCols);
                m_pRowInfo[r] = m_pRowInfo[r - 1];
            }
            memcpy(&pIds[nIndex * nMaxCols], arSaved, sizeof(int) * nMaxCols);
            m_pRowInfo[nIndex] = infoSaved;
            if (m_pVScrollIds != NULL)
            {
                int nSaved = m_pVScrollIds[m_nRows];
                for (int r = m_nRows; r > nIndex; r--)
                    m_pVScrollIds[r] = m_pVScrollIds[r - 1];
                m_pVScrollIds[nIndex] = nSaved;
            }
        }
        break;
    case 1: // row nIndex goes: its ids move behind the last row
        // The last row already lies next to the free ones, so removing it moves nothing.
        if (nIndex >= 0 && nIndex < m_nRows - 1)
        {
            int arSaved[SPLIT_MAX_ROWCOL];
            memcpy(arSaved, &pIds[nIndex * nMaxCols], sizeof(int) * nMaxCols);
            CRowColInfo infoSaved = m_pRowInfo[nIndex];
            // Runs upward here, as the entries close the gap towards the front.
            for (int r = nIndex; r < m_nRows - 1; r++)
            {
                memcpy(&pIds[r * nMaxCols], &pIds[(r + 1) * nMaxCols], sizeof(int) * nMaxCols);
                m_pRowInfo[r] = m_pRowInfo[r + 1];
            }
            memcpy(&pIds[(m_nRows - 1) * nMaxCols], arSaved, sizeof(int) * nMaxCols);
            m_pRowInfo[m_nRows - 1] = infoSaved;
            if (m_pVScrollIds != NULL)
            {
                int nSaved = m_pVScrollIds[nIndex];
                for (int r = nIndex; r < m_nRows - 1; r++)
                    m_pVScrollIds[r] = m_pVScrollIds[r + 1];
                m_pVScrollIds[m_nRows - 1] = nSaved;
            }
        }
        break;
    case 2: // a column goes in at nIndex
        if (nIndex >= 0 && nIndex < m_nCols && m_nCols < m_nMaxCols)
        {
            // Rows not in use are left alone. Their ids may stand in another order, which does no
            // harm because a column only needs an unused id in each row.
            for (int r = 0; r < m_nRows; r++)
            {
                int* pRow = &pIds[r * nMaxCols];
                int nSaved = pRow[m_nCols];
                for (int c = m_nCols; c > nIndex; c--)
                    pRow[c] = pRow[c - 1];
                pRow[nIndex] = nSaved;
            }
            CRowColInfo infoSaved = m_pColInfo[m_nCols];
            for (int c = m_nCols; c > nIndex; c--)
                m_pColInfo[c] = m_pColInfo[c - 1];
            m_pColInfo[nIndex] = infoSaved;
            if (m_pHScrollIds != NULL)
            {
                int nSaved = m_pHScrollIds[m_nCols];
                for (int c = m_nCols; c > nIndex; c--)
                    m_pHScrollIds[c] = m_pHScrollIds[c - 1];
                m_pHScrollIds[nIndex] = nSaved;
            }
        }
        break;
    case 3: // column nIndex goes
        if (nIndex >= 0 && nIndex < m_nCols - 1)
        {
            for (int r = 0; r < m_nRows; r++)
            {
                int* pRow = &pIds[r * nMaxCols];
                int nSaved = pRow[nIndex];
                for (int c = nIndex; c < m_nCols - 1; c++)
                    pRow[c] = pRow[c + 1];
                pRow[m_nCols - 1] = nSaved;
            }
            CRowColInfo infoSaved = m_pColInfo[nIndex];
            for (int c = nIndex; c < m_nCols - 1; c++)
                m_pColInfo[c] = m_pColInfo[c + 1];
            m_pColInfo[m_nCols - 1] = infoSaved;
            if (m_pHScrollIds != NULL)
            {
                int nSaved = m_pHScrollIds[nIndex];
                for (int c = nIndex; c < m_nCols - 1; c++)
                    m_pHScrollIds[c] = m_pHScrollIds[c + 1];
                m_pHScrollIds[m_nCols - 1] = nSaved;
            }
        }
        break;
    }
}

// ---- Rows and columns -------------------------------------------------------------------------

BOOL CExSplitterWnd::InsertRow(int nIndex, int nPos, BOOL bRecalc)
{
    // nIndex equal to m_nRows appends below the last row; a smaller index puts the new row above
    // row nIndex. Either way the space comes from one existing row.
    if (m_hWnd == NULL || nIndex < 0 || nIndex > m_nRows || m_nRows >= m_nMaxRows)
        return FALSE;
    CRect rectClient;
    GetClientRect(&rectClient);
    const BOOL bAppend = nIndex == m_nRows;
    int nKeep;
    const CRowColInfo* pCheck;
    if (bAppend)
    {
        int nHeight = rectClient.Height() - nPos;
        if (m_bHasHScroll)
            nHeight -= m_nBoxSize;
        const CRowColInfo& last = m_pRowInfo[m_nRows - 1];
        // nKeep is the height the last row keeps. With a client height of 200, no horizontal bar,
        // a last row of 198 and nPos 150, nHeight is 50 and nKeep is 198 + 2 - 50 = 150. The 2
        // makes up for the margin that GetInsideRect takes off.
        nKeep = last.nCurSize + (m_nRows < m_nMaxRows ? 2 : 0) - nHeight;
        if (nKeep < 0)
            nKeep = m_cySplitter + 1;
        // A split at or beyond the end of the last row would leave nothing for the new one.
        if (nKeep >= last.nCurSize)
            return FALSE;
        pCheck = &last;
    }
    else
    {
        // Above an existing row, nPos is directly the height of the new row, cut from row nIndex.
        nKeep = nPos;
        pCheck = &m_pRowInfo[nIndex];
    }
    if (CheckPaneSize(pCheck, nKeep, m_cySplitter) == -1)
        return FALSE;

    // Taken before the first change, so that each failure below can return to the old ids, counts
    // and sizes, including the ideal sizes CreateView writes.
    GridState state;
    SaveGridState(state);
    // Must be read before the move, which puts another entry at this index.
    const int nOldCur = bAppend ? m_pRowInfo[m_nRows - 1].nCurSize : m_pRowInfo[nIndex].nCurSize;
    MoveRowColToEnd(0, nIndex);
    m_nRows++;
    // After the move this index holds the formerly free id, which is the one for the new row.
    const int nScrollId = m_bHasVScroll ? m_pVScrollIds[nIndex] : 0;
    if (m_bHasVScroll && !CreateScrollBarCtrl(SBS_VERT, nScrollId))
    {
        RestoreGridState(state);
        return FALSE;
    }
    for (int c = 0; c < m_nCols; c++)
    {
        // Passing the current column width makes it the column's ideal width too, so the columns
        // keep the widths they have on screen.
        if (!CreateView(nIndex, c, m_pDynamicViewClass, CSize(m_pColInfo[c].nCurSize, nKeep), NULL))
        {
            // Panes already made for this row are destroyed while the table still leads to their
            // ids; the tables are restored last.
            for (int k = 0; k < c; k++)
            {
                if (CWnd* pPane = GetPane(nIndex, k))
                    pPane->DestroyWindow();
            }
            if (m_bHasVScroll)
                ::DestroyWindow(::GetDlgItem(m_hWnd, nScrollId));
            RestoreGridState(state);
            return FALSE;
        }
    }
    // The old height is shared out as kept part, bar and rest: 198 with nKeep 150 and a bar of 2
    // leaves 46. On appending the upper row keeps nKeep, otherwise the new row gets it.
    // RecalcLayout gives the last row whatever is really left.
    if (bAppend)
    {
        m_pRowInfo[nIndex].nIdealSize = nOldCur - nKeep - m_cySplitter;
        m_pRowInfo[nIndex - 1].nIdealSize = nKeep;
    }
    else
    {
        m_pRowInfo[nIndex].nIdealSize = nKeep;
        m_pRowInfo[nIndex + 1].nIdealSize = nOldCur - nKeep - m_cySplitter;
    }
    // With bRecalc FALSE a caller can make several changes and lay out once at the end.
    if (bRecalc)
        RecalcLayout();
    return TRUE;
}

// Works as InsertRow does with the directions swapped: the space comes from one column, and a
// failure destroys the new windows and restores the snapshot.
BOOL CExSplitterWnd::InsertColumn(int nIndex, int nPos, BOOL bRecalc)
{
    if (m_hWnd == NULL || nIndex < 0 || nIndex > m_nCols || m_nCols >= m_nMaxCols)
        return FALSE;
    CRect rectClient;
    GetClientRect(&rectClient);
    const BOOL bAppend = nIndex == m_nCols;
    int nKeep;
    const CRowColInfo* pCheck;
    if (bAppend)
    {
        int nWidth = rectClient.Width() - nPos;
        if (m_bHasVScroll)
            nWidth -= m_nBoxSize;
        const CRowColInfo& last = m_pColInfo[m_nCols - 1];
        // With a client width of 300, a box of 11, a last column of 290 and nPos 200, nWidth is 89
        // and nKeep is 290 + 2 - 89 = 203.
        nKeep = last.nCurSize + (m_nCols < m_nMaxCols ? 2 : 0) - nWidth;
        if (nKeep < 0)
            nKeep = m_cxSplitter + 1;
        if (nKeep >= last.nCurSize)
            return FALSE;
        pCheck = &last;
    }
    else
    {
        nKeep = nPos;
        pCheck = &m_pColInfo[nIndex];
    }
    if (CheckPaneSize(pCheck, nKeep, m_cxSplitter) == -1)
        return FALSE;

    GridState state;
    SaveGridState(state);
    const int nOldCur = bAppend ? m_pColInfo[m_nCols - 1].nCurSize : m_pColInfo[nIndex].nCurSize;
    MoveRowColToEnd(2, nIndex);
    m_nCols++;
    const int nScrollId = m_bHasHScroll ? m_pHScrollIds[nIndex] : 0;
    if (m_bHasHScroll && !CreateScrollBarCtrl(SBS_HORZ, nScrollId))
    {
        RestoreGridState(state);
        return FALSE;
    }
    for (int r = 0; r < m_nRows; r++)
    {
        // The current row heights become the ideal ones here, just as InsertRow does for the
        // column widths.
        if (!CreateView(r, nIndex, m_pDynamicViewClass, CSize(nKeep, m_pRowInfo[r].nCurSize), NULL))
        {
            for (int k = 0; k < r; k++)
            {
                if (CWnd* pPane = GetPane(k, nIndex))
                    pPane->DestroyWindow();
            }
            if (m_bHasHScroll)
                ::DestroyWindow(::GetDlgItem(m_hWnd, nScrollId));
            RestoreGridState(state);
            return FALSE;
        }
    }
    if (bAppend)
    {
        m_pColInfo[nIndex].nIdealSize = nOldCur - nKeep - m_cxSplitter;
        m_pColInfo[nIndex - 1].nIdealSize = nKeep;
    }
    else
    {
        m_pColInfo[nIndex].nIdealSize = nKeep;
        m_pColInfo[nIndex + 1].nIdealSize = nOldCur - nKeep - m_cxSplitter;
    }
    if (bRecalc)
        RecalcLayout();
    return TRUE;
}

// Removes a row with its panes and scroll bar. The other rows keep their ideal heights, so the
// next layout gives the space to the last one.
void CExSplitterWnd::DeleteRow(int nIndex, BOOL bRecalc)
{
    // The grid keeps at least one row.
    if (!m_bDeleteAllowed || nIndex < 0 || nIndex >= m_nRows || m_nRows <= 1)
        return;
    // Panes and bar must go before the ids move, because index nIndex belongs to another row
    // afterwards. The freed ids are used again by the next insertion.
    for (int c = 0; c < m_nCols; c++)
        DeleteView(nIndex, c);
    if (m_bHasVScroll)
        ::DestroyWindow(::GetDlgItem(m_hWnd, m_pVScrollIds[nIndex]));
    MoveRowColToEnd(1, nIndex);
    m_nRows--;
    if (bRecalc)
        RecalcLayout();
}

// The counterpart of DeleteRow: it does nothing when deleting is not allowed or one column is
// left.
void CExSplitterWnd::DeleteColumn(int nIndex, BOOL bRecalc)
{
    if (!m_bDeleteAllowed || nIndex < 0 || nIndex >= m_nCols || m_nCols <= 1)
        return;
    for (int r = 0; r < m_nRows; r++)
        DeleteView(r, nIndex);
    if (m_bHasHScroll)
        ::DestroyWindow(::GetDlgItem(m_hWnd, m_pHScrollIds[nIndex]));
    MoveRowColToEnd(3, nIndex);
    m_nCols--;
    if (bRecalc)
        RecalcLayout();
}

// Kind 1 means a column and any other value a row, unlike GetScrollBarId, where 1 is the vertical
// bar of a row. The position comes before the index here, the other way round from the methods it
// calls.
BOOL CExSplitterWnd::InsertRowCol(int nPos, int nIndex, int nKind)
{
    if (nKind == 1)
        return InsertColumn(nIndex, nPos, TRUE);
    return InsertRow(nIndex, nPos, TRUE);
}

void CExSplitterWnd::DeleteRowCol(int nIndex, int nKind)
{
    if (nKind == 1)
        DeleteColumn(nIndex, TRUE);
    else
        DeleteRow(nIndex, TRUE);
}

// ---- Initial sizes ----------------------------------------------------------------------------

void CExSplitterWnd::SetInitSizes(int nRows, int nCols, const int* pHeights, const int* pWidths)
{
    // Accepted only while the grid has a single cell; a window not yet created has none and is
    // refused too. Both arrays are copied, so the caller may free its own after the call.
    if (m_nRows * m_nCols != 1 || pHeights == NULL || pWidths == NULL || nRows < 1 || nCols < 1 || nRows > m_nMaxRows ||
        nCols > m_nMaxCols)
        return;
    FreeInitSizes();
    m_nInitRows = nRows;
    m_nInitCols = nCols;
    m_pInitHeights = new int[nRows];
    memcpy(m_pInitHeights, pHeights, sizeof(int) * nRows);
    m_pInitWidths = new int[nCols];
    memcpy(m_pInitWidths, pWidths, sizeof(int) * nCols);
    // Nothing is built yet: OnSize does that once the window has a real size.
    m_bInitSizesPending = TRUE;
}

// Grows the single cell into the requested grid, first all rows, then each further column across
// all rows. New entries go directly behind those in use, so MoveRowColToEnd is not needed. After a
// failure the rows and columns completed so far remain.
void CExSplitterWnd::BuildInitialGrid()
{
    // Cleared first, so that a WM_SIZE arriving during the work does not start it again.
    m_bInitSizesPending = FALSE;
    BOOL bFailed = FALSE;
    m_pRowInfo[0].nIdealSize = m_pInitHeights[0];
    for (int i = 1; i < m_nInitRows && !bFailed && m_nRows < m_nMaxRows; i++)
    {
        const int row = m_nRows;
        if (m_bHasVScroll && !CreateScrollBarCtrl(SBS_VERT, m_pVScrollIds[row]))
        {
            bFailed = TRUE;
            break;
        }
        // Counted before its panes exist and taken back if one of them fails.
        m_nRows++;
        for (int c = 0; c < m_nCols && !bFailed; c++)
        {
            int cx = c == 0 ? m_pColInfo[0].nCurSize : m_pColInfo[c].nIdealSize;
            if (!CreateView(row, c, m_pDynamicViewClass, CSize(cx, m_pInitHeights[i]), NULL))
            {
                for (int k = 0; k < c; k++)
                {
                    if (CWnd* pPane = GetPane(row, k))
                        pPane->DestroyWindow();
                }
                if (m_bHasVScroll)
                    ::DestroyWindow(::GetDlgItem(m_hWnd, m_pVScrollIds[row]));
                m_nRows--;
                bFailed = TRUE;
            }
        }
        if (!bFailed)
            m_pRowInfo[row].nIdealSize = m_pInitHeights[i];
    }
    if (!bFailed)
    {
        // Set only after the row loop, because each CreateView there overwrites this value with
        // the current width of column 0.
        m_pColInfo[0].nIdealSize = m_pInitWidths[0];
        for (int j = 1; j < m_nInitCols && !bFailed && m_nCols < m_nMaxCols; j++)
        {
            const int col = m_nCols;
            if (m_bHasHScroll && !CreateScrollBarCtrl(SBS_HORZ, m_pHScrollIds[col]))
            {
                bFailed = TRUE;
                break;
            }
            m_nCols++;
            for (int k = 0; k < m_nRows; k++)
            {
                // CreateView itself records the new column's ideal width; the row height passed in
                // is the stored one and so stays the same.
                if (!CreateView(k, col, m_pDynamicViewClass, CSize(m_pInitWidths[j], m_pRowInfo[k].nIdealSize), NULL))
                {
                    for (int n = 0; n < k; n++)
                    {
                        if (CWnd* pPane = GetPane(n, col))
                            pPane->DestroyWindow();
                    }
                    if (m_bHasHScroll)
                        ::DestroyWindow(::GetDlgItem(m_hWnd, m_pHScrollIds[col]));
                    m_nCols--;
                    bFailed = TRUE;
                    break;
                }
            }
        }
    }
    // The sizes are used up, whether or not the whole grid was built.
    FreeInitSizes();
    RecalcLayout();
}

// Minimized and empty sizes are ignored, so the layout is not squeezed to nothing while there is
// no area to show it in.
void CExSplitterWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (nType == SIZE_MINIMIZED || cx <= 0 || cy <= 0 || m_pPaneIds == NULL)
        return;
    // The layout must come first: BuildInitialGrid takes the current width of column 0 from it.
    RecalcLayout();
    if (m_bInitSizesPending)
        BuildInitialGrid();
}

// ---- Layout -----------------------------------------------------------------------------------

void CExSplitterWnd::GetInsideRect(CRect& rect) const
{
    // Callers use right and bottom as the width and height to share out among columns and rows.
    GetClientRect(&rect);
    const BOOL bDynamic = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0;
    if (m_bHasVScroll)
    {
        // With a box of 11 and a client width of 300, right becomes 290. The bar's window then
        // spans 290 to 301, so the outer pixel of its rim falls outside the client area.
        rect.right -= m_nBoxSize - 1;
    }
    else if (bDynamic && m_nRows < m_nMaxRows)
    {
        // A dynamic splitter that can still take rows but has no bar keeps a margin of 2 pixels at
        // top and bottom.
        rect.top += 2;
        rect.bottom -= 2;
    }
    if (m_bHasHScroll)
    {
        rect.bottom -= m_nBoxSize - 1;
    }
    else if (bDynamic && m_nCols < m_nMaxCols)
    {
        rect.left += 2;
        rect.right -= 2;
    }
}

// Shares nSize out from first to last: each entry gets its ideal size, then a bar is taken off,
// and the last entry gets the rest. With nSize 198, a bar of 4 and a first ideal size of 60, the
// entries become 60 and 134.
void PASCAL CExSplitterWnd::LayoutRowCol(CRowColInfo* pInfo, int nCount, int nSize, int nSplitter)
{
    if (pInfo == NULL || nCount <= 0)
        return;
    if (nSize < 0)
        nSize = 0;
    for (int i = 0; i < nCount - 1; i++)
    {
        // The ideal size itself is set to 0, so the entry stays collapsed in later layouts until
        // someone gives it a new size.
        if (pInfo[i].nIdealSize < pInfo[i].nMinSize)
            pInfo[i].nIdealSize = 0;
        pInfo[i].nCurSize = pInfo[i].nIdealSize;
    }
    // Larger than any space left, so the loop below cuts the last entry down to exactly the rest.
    pInfo[nCount - 1].nCurSize = INT_MAX;

    for (int i = 0; i < nCount; i++)
    {
        CRowColInfo& info = pInfo[i];
        if (nSize == 0)
        {
            info.nCurSize = 0;
            continue;
        }
        // The first entry has none before it to take the space, so it is shown even below its
        // minimum.
        if (nSize < info.nMinSize && i != 0)
        {
            // Too small to show: the rest goes to the entry before.
            info.nCurSize = 0;
            pInfo[i - 1].nCurSize += nSize + 1;
            nSize = 0;
        }
        else if (info.nCurSize == 0)
        {
            // Collapsed entries stay collapsed.
        }
        else if (info.nCurSize > nSize)
        {
            info.nCurSize = nSize;
            nSize = 0;
        }
        else
        {
            nSize -= info.nCurSize;
        }
        if (i != nCount - 1)
        {
            // A collapsed entry also gives up space for its bar, so it can still be seen where it
            // is.
            if (nSize > nSplitter)
            {
                nSize -= nSplitter;
            }
            else
            {
                // No room for a bar and something behind it, so this entry takes the rest and
                // those after it get 0. An entry of 95 with 3 left and a bar of 4 becomes 98 - 3 =
                // 95.
                info.nCurSize += nSize;
                if (info.nCurSize > nSplitter - 1)
                    info.nCurSize -= nSplitter - 1;
                nSize = 0;
            }
        }
    }
}

// Gives the x at which the bar to the right of col begins: the widths up to and including col plus
// the bars before it. Widths 60 and 50 with m_cxSplitter 2 give 110 + 4 = 114 for col 1.
int CExSplitterWnd::ColumnBarStart(int col) const
{
    int x = 0;
    for (int c = 0; c <= col && c < m_nMaxCols; c++)
        x += m_pColInfo[c].nCurSize;
    return x + col * (m_cxSplitter + 2);
}

int CExSplitterWnd::RowBarStart(int row) const
{
    int y = 0;
    for (int r = 0; r <= row && r < m_nMaxRows; r++)
        y += m_pRowInfo[r].nCurSize;
    return y + row * (m_cySplitter + 2);
}

// Takes the inner area and places the window one pixel larger on each side. hdwp is a reference
// because each deferred move may return a different handle, or NULL on failure.
void CExSplitterWnd::DeferClientPos(HDWP& hdwp, CWnd* pWnd, int x, int y, int cx, int cy, BOOL bScrollBar)
{
    if (pWnd == NULL || pWnd->m_hWnd == NULL)
        return;
    CRect rectNew(x - 1, y - 1, x + cx + 1, y + cy + 1);
    if (bScrollBar)
    {
        // The second argument names styles to remove and the third those to add: a bar under 2
        // pixels in either direction gets a border, a larger one loses it.
        if (cx < 2 || cy < 2)
            CWnd::ModifyStyle(pWnd->m_hWnd, 0, WS_BORDER, 0);
        else
            CWnd::ModifyStyle(pWnd->m_hWnd, WS_BORDER, 0, 0);
    }
    CRect rectOld;
    pWnd->GetWindowRect(&rectOld);
    ScreenToClient(&rectOld);
    // A window already in place is left out, so a layout without changes moves nothing.
    if (rectOld == rectNew)
        return;
    if (hdwp != NULL)
        hdwp = ::DeferWindowPos(hdwp, pWnd->m_hWnd, NULL, rectNew.left, rectNew.top, rectNew.Width(), rectNew.Height(),
                                SWP_NOACTIVATE | SWP_NOZORDER);
    // Also reached when the deferred call just above has failed; this and the following windows
    // are then moved one at a time.
    if (hdwp == NULL)
        ::SetWindowPos(pWnd->m_hWnd, NULL, rectNew.left, rectNew.top, rectNew.Width(), rectNew.Height(),
                       SWP_NOACTIVATE | SWP_NOZORDER);
}

// Computes the current sizes first and then places size box, scroll bars and panes from them. Call
// it after each change to counts or ideal sizes.
void CExSplitterWnd::RecalcLayout()
{
    if (m_hWnd == NULL || m_pPaneIds == NULL)
        return;
    CRect rectInside;
    GetInsideRect(rectInside);
    // A bar takes up m_cxSplitter + 2 pixels. The same sum is used for the positions below and in
    // ColumnBarStart, so they must change together.
    LayoutRowCol(m_pColInfo, m_nCols, rectInside.right, m_cxSplitter + 2);
    LayoutRowCol(m_pRowInfo, m_nRows, rectInside.bottom, m_cySplitter + 2);

    // Enough for all panes, one bar per row and column and the size box: 2 columns and 3 rows need
    // 6 + 5 + 1 = 12, which is 3 * 4.
    HDWP hdwp = ::BeginDeferWindowPos((m_nCols + 1) * (m_nRows + 1));
    if (m_bHasHScroll && m_bHasVScroll)
        DeferClientPos(hdwp, GetDlgItem(SPLIT_SIZE_BOX_ID), rectInside.right, rectInside.bottom, m_nBoxSize, m_nBoxSize,
                       TRUE);
    const BOOL bColsFree = m_nCols < m_nMaxCols;
    const BOOL bRowsFree = m_nRows < m_nMaxRows;
    if (m_bHasHScroll)
    {
        int x = 0;
        for (int c = 0; c < m_nCols; c++)
        {
            int cx = m_pColInfo[c].nCurSize;
            int xBar = x;
            // While columns can still be added, the first bar starts m_cxSplitter + 1 pixels
            // further right and is shorter by as much, which leaves a gap before it.
            if (c == 0 && bColsFree)
            {
                xBar += m_cxSplitter + 1;
                cx -= m_cxSplitter + 1;
            }
            DeferClientPos(hdwp, GetDlgItem(m_pHScrollIds[c]), xBar, rectInside.bottom + 1, cx, m_nBoxSize - 2, TRUE);
            x += m_pColInfo[c].nCurSize + m_cxSplitter + 2;
        }
    }
    if (m_bHasVScroll)
    {
        int y = 0;
        for (int r = 0; r < m_nRows; r++)
        {
            int cy = m_pRowInfo[r].nCurSize;
            int yBar = y;
            if (r == 0 && bRowsFree)
            {
                yBar += m_cySplitter + 1;
                cy -= m_cySplitter + 1;
            }
            DeferClientPos(hdwp, GetDlgItem(m_pVScrollIds[r]), rectInside.right + 1, yBar, m_nBoxSize - 2, cy, TRUE);
            y += m_pRowInfo[r].nCurSize + m_cySplitter + 2;
        }
    }
    int x = 0;
    for (int c = 0; c < m_nCols; c++)
    {
        // The pane is inset by the border on both sides. With a column of 60 and a border of 2 it
        // is 56 wide; the first column loses 2 more on the left while columns can still be added.
        int xPane = x + m_cxBorder;
        int cxPane = m_pColInfo[c].nCurSize - 2 * m_cxBorder;
        if (c == 0 && bColsFree)
        {
            xPane += 2;
            cxPane -= 2;
        }
        int y = 0;
        for (int r = 0; r < m_nRows; r++)
        {
            int yPane = y + m_cyBorder;
            int cyPane = m_pRowInfo[r].nCurSize - 2 * m_cyBorder;
            if (r == 0 && bRowsFree)
            {
                yPane += 2;
                cyPane -= 2;
            }
            int cxCell = cxPane;
            int cyCell = cyPane;
            // If one direction has no room, both become 0, and the pane shrinks to the 2 by 2
            // pixels of its rim instead of a thin strip.
            if (cxCell <= 0 || cyCell <= 0)
                cxCell = cyCell = 0;
            DeferClientPos(hdwp, GetPane(r, c), xPane, yPane, cxCell, cyCell, FALSE);
            y += m_pRowInfo[r].nCurSize + m_cySplitter + 2;
        }
        x += m_pColInfo[c].nCurSize + m_cxSplitter + 2;
    }
    // The collected moves take effect together here, and the bars are drawn after that, when the
    // panes are in their new places.
    if (hdwp != NULL)
        ::EndDeferWindowPos(hdwp);
    DrawAllSplitBars(NULL, rectInside.right, rectInside.bottom);
}
