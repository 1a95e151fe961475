/*
 * Adapts a general grid to the quote pane: it keeps the selection on one whole row, pages by
 * keyboard, wheel and timer, and reports to the owner pane. Most vertical movement is sent as
 * WM_VSCROLL, so OnVScroll is the place where the focus row follows a page and the pane learns of
 * new rows. It does so on SB_ENDSCROLL or when a key set one of the keyboard flags, which is why
 * other senders of page messages add an SB_ENDSCROLL. Mouse presses on headers are remembered
 * until release, which decides between a click and a column move. The pane pointer may be NULL and
 * is tested before use.
 */
#include "QuoteGridCtrl.h"

#include "ColumnScrollIntervalDlg.h"
#include "Dc.h"
#include "ModalAnswerer.h"
#include "Pane.h"
#include "QuoteIds.h"
#include "ResourceChain.h"
#include "WinApp.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CQuoteGridCtrl, CGridCtrl)

BOOL CQuoteGridCtrl::s_bInWheel = FALSE;

// clang-format off
BEGIN_MESSAGE_MAP(CQuoteGridCtrl, CGridCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_WM_TIMER()
    ON_WM_SIZE()
END_MESSAGE_MAP()
// clang-format on

namespace
{
// An option of section QuotePane, default 1, written straight back.
BOOL ReadQuotePaneOption(LPCTSTR lpszKey)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == NULL)
        return TRUE;
    // A missing key reads as 1 and is then written, so the setting appears in the profile after
    // the first run. A stored 0 comes back as FALSE.
    int nValue = (int)pApp->GetProfileInt("QuotePane", lpszKey, 1);
    CString str;
    str.Format("%d", nValue);
    pApp->WriteProfileString("QuotePane", lpszKey, str);
    return nValue != 0;
}
} // namespace

CQuoteGridCtrl::CQuoteGridCtrl()
    : CGridCtrl(0, 0, 0, 0), m_nLastCellCol(-1), m_nLastCellRow(-1), m_bKeyboardScroll(0), m_bKeyboardMove(0),
      m_nClickedCol(-1), m_nClickedRow(-1), m_bVScrollEnabled(TRUE), m_bHScrollEnabled(TRUE), m_bAutoRedraw(TRUE), m_bScrollBarsPending(FALSE),
      m_bHeaderClickPending(FALSE), m_pOwnerPane(NULL), m_bColumnDrag(FALSE), m_nRightClickColumn(-1)
{
    RegisterWindowClass();
    SetFocusFrame(ReadQuotePaneOption("ShowFocusCellFrame"));
    SetHighlightSelection(ReadQuotePaneOption("WholeRowSel"));
    SetRowResize(FALSE);
    EnableSelection(FALSE);
    // The bitmap is cut into images 9 pixels wide, with white as the transparent colour. If it
    // fails, the grid is left without an image list, and DrawFixedCell then passes every header to
    // the base class.
    if (!m_imageList.Create(IDB_QUOTE_MARKS, 9, 0, RGB(255, 255, 255)))
        AfxMessageBox("Eror to create list image !", MB_OK);
    else
        SetImageList(&m_imageList);
}

CQuoteGridCtrl::~CQuoteGridCtrl()
{
    // The window goes before the image list it draws with.
    if (m_hWnd != NULL)
        DestroyWindow();
    // The grid lets go of the list before the list is deleted.
    SetImageList(NULL);
    m_imageList.DeleteImageList();
}

BOOL CQuoteGridCtrl::RegisterWindowClass()
{
    // The kit registers under the program's module: templates of the language
    // library find the class too.
    return CGridCtrl::RegisterWindowClass();
}

// ---- Cells ---------------------------------------------------------------------------------------

void CQuoteGridCtrl::SetCellText(int nRow, int nCol, LPCTSTR lpszText)
{
    SetItemText(nRow, nCol, lpszText);
    if (m_bAutoRedraw)
        RedrawCell(nRow, nCol);
    // The cell is remembered so that a following SetLastCellColor colours the text just written
    // without being given its position again.
    m_nLastCellRow = nRow;
    m_nLastCellCol = nCol;
}

BOOL CQuoteGridCtrl::SetColWidth(int nCol, int nWidth)
{
    m_nLastCellCol = nCol;
    return SetColumnWidth(nCol, nWidth);
}

BOOL CQuoteGridCtrl::SetColumnWidth(int nCol, int nWidth)
{
    BOOL bResult = CGridCtrl::SetColumnWidth(nCol, nWidth);
    // The pane hears of a width only after the base class has accepted it.
    if (bResult && m_pOwnerPane != NULL && m_pOwnerPane->IsQuotePaneOwner())
        m_pOwnerPane->OnGridColumnWidthChanged(nCol, nWidth);
    return bResult;
}

void CQuoteGridCtrl::SetCellImage(int nRow, int nCol, int nImage)
{
    SetItemImage(nRow, nCol, nImage);
    RedrawCell(nRow, nCol);
}

// Starts at row 1, so the header row keeps its state.
void CQuoteGridCtrl::SetColumnState(int nCol, UINT nState)
{
    for (int nRow = 1; nRow < GetRowCount(); nRow++)
        SetItemState(nRow, nCol, nState);
}

void CQuoteGridCtrl::SetLastCellColor(COLORREF cr)
{
    // Works on the cell last noted by SetCellText, SetFocusCell or an edit; until one of these has
    // run, both indexes are -1.
    SetItemFgColour(m_nLastCellRow, m_nLastCellCol, cr);
    RedrawCell(m_nLastCellRow, m_nLastCellCol);
}

int CQuoteGridCtrl::GetFocusRow() const
{
    CCellID cell = GetFocusCell();
    return IsValid(cell) ? cell.row : -1;
}

int CQuoteGridCtrl::GetFocusColumn() const
{
    CCellID cell = GetFocusCell();
    return IsValid(cell) ? cell.col : -1;
}

CString CQuoteGridCtrl::GetClickedCellText() const
{
    return GetItemText(m_nClickedRow, m_nClickedCol);
}

void CQuoteGridCtrl::SetClickedCellText(LPCTSTR lpszText)
{
    SetCellText(m_nClickedRow, m_nClickedCol, lpszText);
}

// ---- Visibility ----------------------------------------------------------------------------------

int CQuoteGridCtrl::GetFirstVisibleRow() const
{
    return GetTopleftNonFixedCell().row;
}

// A row counts as visible as soon as its top edge lies above the client's bottom, even if the rest
// is cut off. With a header of 20, rows of 16 and a bottom at 100, the fifth scrolling row starts
// at 84 and is visible; the sixth would start at 100 and is not.
BOOL CQuoteGridCtrl::IsRowVisible(int nRow) const
{
    if (nRow < 0 || nRow >= GetRowCount())
        return FALSE;
    if (m_hWnd == NULL)
        return FALSE;
    CRect client = GetGridClientRect();
    // Fixed rows do not scroll, so their position is summed from row 0 instead of from the first
    // row shown.
    if (nRow < m_nFixedRows)
    {
        int y = 0;
        for (int r = 0; r < nRow; r++)
            y += GetRowHeight(r);
        return y < client.bottom;
    }
    int nTop = GetFirstVisibleRow();
    if (nRow < nTop)
        return FALSE;
    int y = GetFixedRowHeight();
    for (int r = nTop; r < nRow; r++)
    {
        y += GetRowHeight(r);
        if (y >= client.bottom)
            return FALSE;
    }
    return y < client.bottom;
}

// Stricter than IsRowVisible for scrolling rows: the last one must fit completely. With a header
// of 20, rows of 16 and a height of 100, five rows end exactly at 100 and pass, while six need 116
// and fail. Wheel and page timer use the answer to stop or to start over.
BOOL CQuoteGridCtrl::IsLastRowVisible() const
{
    if (m_hWnd == NULL || !::IsWindow(m_hWnd))
        return FALSE;
    int nLast = GetRowCount() - 1;
    int nTop = GetFirstVisibleRow();
    CRect client = GetGridClientRect();
    if (nLast < m_nFixedRows)
    {
        int y = 0;
        for (int r = 0; r <= nLast; r++)
        {
            if (y >= client.bottom)
                return FALSE;
            y += GetRowHeight(r);
        }
        return TRUE;
    }
    if (nLast < nTop)
        return FALSE;
    int nSum = GetFixedRowHeight();
    for (int r = nTop; r <= nLast; r++)
    {
        // A row that ends exactly at the client's bottom is fully visible: the
        // bottom of a scrolled grid always ends there.
        nSum += GetRowHeight(r);
        if (nSum > client.Height())
            return FALSE;
    }
    return TRUE;
}

// The same test across the width: scrolling columns must fit completely, while a last column that
// is itself fixed just has to start inside the client area.
BOOL CQuoteGridCtrl::IsLastColumnVisible() const
{
    if (m_hWnd == NULL || !::IsWindow(m_hWnd))
        return FALSE;
    int nLast = GetColumnCount() - 1;
    int nLeft = GetTopleftNonFixedCell().col;
    CRect client = GetGridClientRect();
    if (nLast < m_nFixedCols)
    {
        int x = 0;
        for (int c = 0; c <= nLast; c++)
        {
            if (x >= client.right)
                return FALSE;
            x += GetColumnWidth(c);
        }
        return TRUE;
    }
    if (nLast < nLeft)
        return FALSE;
    int nSum = GetFixedColumnWidth();
    for (int c = nLeft; c <= nLast; c++)
    {
        nSum += GetColumnWidth(c);
        if (nSum > client.Width())
            return FALSE;
    }
    return TRUE;
}

// ---- Scroll bars, timers and scrolling ------------------------------------------------------------

void CQuoteGridCtrl::EnableScrollBars(int nBar, BOOL bEnable)
{
    // Bar 0 is the horizontal one, any other number the vertical. The flag is kept even without a
    // window, and ResetScrollBars uses it later.
    if (nBar == 0)
        m_bHScrollEnabled = bEnable;
    else
        m_bVScrollEnabled = bEnable;
    if (m_hWnd == NULL)
        return;
    int nSysBar = nBar == 0 ? SB_HORZ : SB_VERT;
    ::EnableScrollBar(m_hWnd, nSysBar, bEnable ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
    if (!bEnable)
        ::ShowScrollBar(m_hWnd, nSysBar, FALSE);
    ResetScrollBars();
}

void CQuoteGridCtrl::SetRedraw(BOOL bAllowDraw, BOOL bResetScrollBars)
{
    // The flag is read before the base call and again after it: the base call may already have
    // reset the bars and cleared the flag, and then a second reset is not needed.
    BOOL bPending = bAllowDraw && m_bScrollBarsPending;
    CGridCtrl::SetRedraw(bAllowDraw, bResetScrollBars);
    if (bPending && m_bScrollBarsPending)
        ResetScrollBars();
}

void CQuoteGridCtrl::ResetScrollBars()
{
    if (!m_bAllowDraw)
    {
        // A list rebuilt while drawing is suspended gets its scroll range when drawing resumes.
        m_bScrollBarsPending = TRUE;
        return;
    }
    m_bScrollBarsPending = FALSE;
    if (m_hWnd == NULL || !::IsWindow(m_hWnd))
        return;
    CRect client = GetGridClientRect();
    int nVisibleWidth = client.Width() - GetFixedColumnWidth();
    int nVisibleHeight = client.Height() - GetFixedRowHeight();
    // With no room beside or below the fixed cells, the bars are left as they are.
    if (nVisibleWidth <= 0 || nVisibleHeight <= 0)
        return;
    CCellRange visible = GetVisibleNonFixedCellRange();
    if (!IsValid(visible))
        return;
    SetScrollBarsByPlan(m_bHScrollEnabled, m_bVScrollEnabled);
}

void CQuoteGridCtrl::StartRefreshTimer(int nSeconds)
{
    // Starting the timer again under the same id replaces the running interval. Seconds become
    // milliseconds, 5 giving 5000, and the ticks arrive in OnTimer.
    if (m_hWnd != NULL)
        ::SetTimer(m_hWnd, QUOTEGRID_TIMER_PAGETURN, (UINT)nSeconds * 1000, NULL);
}

void CQuoteGridCtrl::StopRefreshTimer()
{
    if (m_hWnd != NULL)
        ::KillTimer(m_hWnd, QUOTEGRID_TIMER_PAGETURN);
}

void CQuoteGridCtrl::StartColumnScrollTimer(int nSeconds)
{
    // Has an id of its own, so sideways scrolling and page turning can run together.
    if (m_hWnd != NULL)
        ::SetTimer(m_hWnd, QUOTEGRID_TIMER_COLUMNSCROLL, (UINT)nSeconds * 1000, NULL);
}

void CQuoteGridCtrl::StopColumnScrollTimer()
{
    if (m_hWnd != NULL)
        ::KillTimer(m_hWnd, QUOTEGRID_TIMER_COLUMNSCROLL);
}

// The dialog opens with the current interval brought into 1 to 999, so 0 shows as 1 and 5000 as
// 999. The caller's number changes, and the timer starts, only after OK.
BOOL CQuoteGridCtrl::SetColumnScrollInterval(int* pnSeconds)
{
    int nCurrent = *pnSeconds;
    if (nCurrent < 1 || nCurrent > 999)
        nCurrent = nCurrent < 1 ? 1 : 999;
    CColumnScrollIntervalDlg dlg((UINT)nCurrent, this);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    *pnSeconds = (int)dlg.m_nSeconds;
    StartColumnScrollTimer(*pnSeconds);
    return TRUE;
}

void CQuoteGridCtrl::ScrollToTop()
{
    SendMessage(WM_VSCROLL, SB_TOP, 0);
}

void CQuoteGridCtrl::ScrollToLeft()
{
    SendMessage(WM_HSCROLL, SB_LEFT, 0);
}

int CQuoteGridCtrl::GetVScrollPos()
{
    return GetScrollPos32(SB_VERT);
}

void CQuoteGridCtrl::SetVScrollPos(int nPos)
{
    if (m_hWnd == NULL)
        return;
    if (::GetFocus() != m_hWnd)
        ::SetFocus(m_hWnd);
    int nMin = 0, nMax = 0;
    ::GetScrollRange(m_hWnd, SB_VERT, &nMin, &nMax);
    // Positions at or beyond the upper end of the range are ignored.
    if (nPos >= nMax)
        return;
    int nOldTop = GetFirstVisibleRow();
    SetScrollPos32(SB_VERT, nPos, TRUE);
    // Repainting is needed only when another row came to the top, and the fixed rows are left out
    // because they do not move.
    if (GetFirstVisibleRow() != nOldTop)
    {
        CRect rc = GetGridClientRect();
        rc.top = GetFixedRowHeight();
        InvalidateRect(&rc);
    }
}

void CQuoteGridCtrl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Stops single steps to the right once the last column is fully shown, so no empty space opens
    // behind it.
    if (nSBCode == SB_LINERIGHT && IsLastColumnVisible())
        return;
    CGridCtrl::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CQuoteGridCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Movement during a thumb drag is ignored, so the pane is not asked for new rows at each
    // position passed.
    if (nSBCode == SB_THUMBTRACK)
        return;
    CCellID focus = GetFocusCell();
    // The distance of the focus from the top row has to be taken before the base call moves that
    // row.
    int nDistance = IsValid(focus) ? focus.row - GetFirstVisibleRow() : 0;
    CGridCtrl::OnVScroll(nSBCode, nPos, pScrollBar);
    // The report to the pane is held back until scrolling ends, or made at once for a key, which
    // is followed by no SB_ENDSCROLL. The flags are cleared first, so one key gives one report.
    // The wait cursor and the capture cover the pane's work.
    if (nSBCode == SB_ENDSCROLL || m_bKeyboardScroll || m_bKeyboardMove)
    {
        m_bKeyboardScroll = FALSE;
        m_bKeyboardMove = FALSE;
        ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
        ::SetCapture(m_hWnd);
        if (m_pOwnerPane != NULL)
            m_pOwnerPane->OnGridScrolled();
        ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
        ::ReleaseCapture();
    }
    if ((nSBCode == SB_PAGEUP || nSBCode == SB_PAGEDOWN || nSBCode == SB_TOP || nSBCode == SB_BOTTOM) && IsValid(focus))
    {
        // Keeps the focus at the same height on the new page: with top row 10 and focus 13, a page
        // that starts at 30 puts the focus on 33. A focus above the old top goes to the top row,
        // and the last row is the limit.
        int nRow = GetFirstVisibleRow() + (nDistance > 0 ? nDistance : 0);
        if (nRow > GetRowCount() - 1)
            nRow = GetRowCount() - 1;
        SetFocusCell(CCellID(nRow, focus.col));
    }
}

BOOL CQuoteGridCtrl::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // Wheel messages that arrive while one is still being handled are dropped, since the messages
    // sent below can run the pane's own code. The flag is static and so shared by all quote grids.
    if (s_bInWheel)
        return TRUE;
    s_bInWheel = TRUE;
    if (zDelta < 0)
    {
        if (!IsLastRowVisible())
        {
            // One wheel message turns one page whatever the size of zDelta. The SB_ENDSCROLL that
            // follows makes OnVScroll report the new rows to the pane.
            SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
            SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
        }
    }
    else if (GetFirstVisibleRow() != 1)
    {
        // Reached unless row 1, the first below a single header row, is already at the top.
        SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
        SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
    }
    s_bInWheel = FALSE;
    return TRUE;
}

void CQuoteGridCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == QUOTEGRID_TIMER_COLUMNSCROLL)
    {
        // Moves one column per tick and returns to the left edge once the last column has been
        // fully shown.
        if (IsLastColumnVisible())
            ScrollToLeft();
        else
            SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    }
    else if (nIDEvent == QUOTEGRID_TIMER_PAGETURN)
    {
        // Turns one page per tick and starts again at the top after the last row; the closing
        // SB_ENDSCROLL has the pane told.
        if (IsLastRowVisible())
            SendMessage(WM_VSCROLL, SB_TOP, 0);
        else
            SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
        SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
    }
}

void CQuoteGridCtrl::OnSize(UINT nType, int cx, int cy)
{
    CGridCtrl::OnSize(nType, cx, cy);
    EnableTitleTips(FALSE);
}

// ---- Keys ---------------------------------------------------------------------------------------

BOOL CQuoteGridCtrl::PreTranslateMessage(MSG* pMsg)
{
    // Handles the keys before the normal dispatch. Returning TRUE ends the message here, so
    // OnKeyDown and OnChar do not see the key.
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd)
    {
        UINT nKey = (UINT)pMsg->wParam;
        if (nKey == VK_SPACE)
        {
            // The space bar acts as a double click at point (1,1), with no mouse flags.
            if (m_pOwnerPane != NULL)
                m_pOwnerPane->OnGridDoubleClick(0, CPoint(1, 1));
            return TRUE;
        }
        BOOL bFocusValid = IsValid(GetFocusCell());
        // The value -1 stands for a key that does not scroll.
        UINT nScroll = (UINT)-1;
        switch (nKey)
        {
        case VK_PRIOR:
            nScroll = SB_PAGEUP;
            break;
        case VK_NEXT:
            nScroll = SB_PAGEDOWN;
            break;
        case VK_END:
            nScroll = SB_BOTTOM;
            break;
        case VK_HOME:
            nScroll = SB_TOP;
            break;
        case VK_UP:
            // With a focus cell the arrow is passed on, so that the focus moves; without one the
            // view scrolls by a line.
            nScroll = bFocusValid ? (UINT)-1 : SB_LINEUP;
            break;
        case VK_DOWN:
            nScroll = bFocusValid ? (UINT)-1 : SB_LINEDOWN;
            break;
        default:
            break;
        }
        if (nScroll != (UINT)-1)
        {
            // Must be set before the message is sent, because OnVScroll reads it there to report
            // to the pane.
            m_bKeyboardScroll = TRUE;
            SendMessage(WM_VSCROLL, nScroll, 0);
            return TRUE;
        }
        if (nKey == VK_F4)
        {
            if (m_pOwnerPane != NULL)
                m_pOwnerPane->OnFontCommand();
            return TRUE;
        }
        if (!bFocusValid)
        {
            if (nKey == VK_LEFT)
                SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
            else if (nKey == VK_RIGHT)
                SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
            return TRUE; // every other key is swallowed without a focus cell
        }
        // Stays set until the next OnVScroll, so a scroll caused by moving the focus past the edge
        // is reported to the pane as well.
        if (nKey == VK_UP || nKey == VK_DOWN)
            m_bKeyboardMove = TRUE;
    }
    return CGridCtrl::PreTranslateMessage(pMsg);
}

void CQuoteGridCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The flag is set before the base handler runs, since any scrolling that handler causes will
    // look for it.
    if (IsValid(GetFocusCell()) && (nChar == VK_PRIOR || nChar == VK_NEXT || nChar == VK_END || nChar == VK_HOME ||
                                    nChar == VK_UP || nChar == VK_DOWN))
        m_bKeyboardScroll = TRUE;
    CGridCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
    if (nChar == VK_RETURN && m_pOwnerPane != NULL)
        m_pOwnerPane->OnEnterKey();
}

void CQuoteGridCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CGridCtrl::OnChar(nChar, nRepCnt, nFlags);
    // Posted rather than sent, so the owner window handles the character after this method has
    // returned.
    if (m_pOwnerPane != NULL && m_pOwnerPane->GetGridOwnerWnd() != NULL)
        m_pOwnerPane->GetGridOwnerWnd()->PostMessage(WM_CHAR, nChar, 0);
}

// ---- Focus, selection and editing ----------------------------------------------------------

CCellID CQuoteGridCtrl::SetFocusCell(CCellID cell)
{
    CCellID previous = CGridCtrl::SetFocusCell(cell);
    if (IsValid(cell))
    {
        m_nLastCellRow = cell.row;
        m_nLastCellCol = cell.col;
        if (m_pOwnerPane != NULL)
            m_pOwnerPane->OnGridFocusRowChanged();
        // Selection was switched off in the constructor, so it has to be enabled before the range
        // is set. The range covers the whole row from the first column that scrolls to the last,
        // whichever cell was chosen.
        EnableSelection(TRUE);
        SetSelectionStartCell(cell);
        SetSelectedRange(cell.row, GetFixedColumnCount(), cell.row, GetColumnCount() - 1);
    }
    return previous;
}

void CQuoteGridCtrl::SelectAllCells() {}

void CQuoteGridCtrl::OnEditCell(int nRow, int nCol, UINT nChar)
{
    // Typing never edits: only a mouse click does.
    if (nChar != VK_LBUTTON)
        return;
    // The cell is noted before the pane is told, so that during OnGridEditBegin GetClickedCellText
    // already refers to the cell about to be edited.
    m_nLastCellRow = m_nClickedRow = nRow;
    m_nLastCellCol = m_nClickedCol = nCol;
    if (m_pOwnerPane != NULL)
        m_pOwnerPane->OnGridEditBegin();
    CGridCtrl::OnEditCell(nRow, nCol, nChar);
}

void CQuoteGridCtrl::OnEndEditCell(int nRow, int nCol, CString str)
{
    // The base class takes the new text first, so the pane is told when the edit is complete.
    CGridCtrl::OnEndEditCell(nRow, nCol, str);
    m_nLastCellRow = nRow;
    m_nLastCellCol = nCol;
    if (m_pOwnerPane != NULL)
        m_pOwnerPane->OnGridEditEnd();
}

BOOL CQuoteGridCtrl::DrawFixedCell(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk)
{
    const CGridCell* pCell = GetCell(nRow, nCol);
    // Only a header cell with a valid image, a text and right or centred alignment is drawn here.
    // DT_LEFT is 0, so left-aligned headers fail the last test and go to the base class with the
    // rest.
    if (nRow < GetFixedRowCount() && pCell != NULL && pDC != NULL && m_pImageList != NULL && pCell->m_nImage >= 0 &&
        pCell->m_nImage < m_pImageList->GetImageCount() && !pCell->m_strText.IsEmpty() &&
        (pCell->m_nFormat & (DT_RIGHT | DT_CENTER)) != 0)
    {
        // A header's mark (the sort direction) stands just before its text:
        // at the left edge of a cell whose text is drawn at the right it would
        // sit beside the text of the column on its left.
        COLORREF crText = pCell->m_crFgClr != CLR_DEFAULT ? pCell->m_crFgClr : m_crTextColour;
        COLORREF crBk = pCell->m_crBkClr != CLR_DEFAULT ? pCell->m_crBkClr : m_crTextBkColour;
        pDC->FillSolidRect(&rect, crBk);
        // The cell's font is selected before measuring, as the width of the text decides where the
        // mark goes.
        const FontEntry* pEntry = pCell->m_plfFont != NULL ? FindFont(pCell->m_plfFont) : m_pFontEntry;
        if (pEntry != NULL && pEntry->hFont != NULL)
            pDC->SelectObject((HGDIOBJ)pEntry->hFont);
        const int nTextWidth = pDC->GetTextExtent(pCell->m_strText).cx;
        int cx = 0, cy = 0;
        m_pImageList->GetIconSize(&cx, &cy);
        const int nTextLeft = (pCell->m_nFormat & DT_RIGHT) != 0 ? rect.right - m_nMargin - nTextWidth
                                                                 : (rect.left + rect.right - nTextWidth) / 2;
        // The mark goes one margin before the text, but not beyond the cell's left margin. In a
        // cell from 100 to 180 with margin 3, right-aligned text of 30 starts at 147 and a mark of
        // 9 at 135. In a cell from 100 to 140 the text would start at 107 and the mark is held at
        // 103, so the text area begins at 112.
        const int xImage = std::max<int>(rect.left + m_nMargin, nTextLeft - cx - m_nMargin);
        m_pImageList->Draw(pDC, pCell->m_nImage, CPoint(xImage, rect.top + (rect.Height() - cy) / 2), ILD_TRANSPARENT);
        CRect textRect = rect;
        if (nTextLeft < xImage + cx)
            textRect.left = std::min<int>(xImage + cx, rect.right); // no room: the text after the mark
        DrawCellText(pDC, *pCell, textRect, crText, crBk, FALSE);
        // This branch returns without the base class's DrawCell, so the callback is made here; it
        // is left out while printing.
        if (m_pfnCellDrawn != NULL && !m_bPrinting)
            m_pfnCellDrawn(m_pCellDrawnContext, nRow, nCol);
        return TRUE;
    }
    // Flat, in the cells' own colours.
    BOOL bDrawn = CGridCtrl::DrawCell(pDC, nRow, nCol, rect, bEraseBk);
    // A frozen title column is ruled as the columns that scroll (the row
    // marker and the header row are not).
    if (bDrawn && nRow >= GetFixedRowCount() && nCol >= 1 && pDC != NULL && m_pOwnerPane != NULL &&
        m_pOwnerPane->IsQuotePaneOwner())
    {
        // The lines take the last pixel column and row inside the cell, so they do not reach into
        // a neighbour.
        if ((GetGridLines() & GVL_VERT) && rect.Width() > 0)
            pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), GetGridLineColor());
        if ((GetGridLines() & GVL_HORZ) && rect.Height() > 0)
            pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, GetGridLineColor());
    }
    return bDrawn;
}

BOOL CQuoteGridCtrl::MouseOverColumnResizeArea(CPoint point)
{
    if (point.y >= GetFixedRowHeight())
        return FALSE;
    // Columns 0 and 1 cannot be resized with the mouse. The cell under the point is not enough to
    // tell: a point just right of column 1's border lies in column 2, so the border itself is
    // asked for next.
    CCellID cell = GetCellFromPt(point, TRUE);
    if (cell.col >= 0 && cell.col <= 1)
        return FALSE;
    int nBorder = GetColumnBorderAt(point);
    if (nBorder >= 0 && nBorder <= 1)
        return FALSE;
    return CGridCtrl::MouseOverColumnResizeArea(point);
}

// ---- Mouse ----------------------------------------------------------------------------------------

void CQuoteGridCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A press on a border is left to the base class for resizing and must not count as a header
    // click.
    if (MouseOverColumnResizeArea(point))
    {
        CGridCtrl::OnLButtonDown(nFlags, point);
        return;
    }
    CGridCtrl::OnLButtonDown(nFlags, point);
    if (m_pOwnerPane == NULL)
        return;
    CCellID cell = GetCellFromPt(point, TRUE);
    if (cell.row == 0 && cell.col >= GetFixedColumnCount() && IsValid(cell))
    {
        // The pressed header's column becomes the focus column, on the focus
        // row or else the first row shown: the column commands and the header
        // click that sorts have their column from the first click on.
        CCellID focus = GetFocusCell();
        int nFocusRow = IsValid(focus) && focus.row >= GetFixedRowCount() ? focus.row : GetFirstVisibleRow();
        if (nFocusRow >= GetFixedRowCount() && nFocusRow < GetRowCount() && focus.col != cell.col)
            SetFocusCell(CCellID(nFocusRow, cell.col));
        m_bHeaderClickPending = TRUE;
        m_idHeaderDown = cell;
        // Columns can be dragged only in owner mode 1 with row order 0. The capture brings the
        // release here even when the mouse has left the grid.
        if (m_pOwnerPane->GetGridOwnerMode() == 1 && m_pOwnerPane->GetGridOwnerRowOrder() == 0)
        {
            m_bColumnDrag = TRUE;
            ::SetCapture(m_hWnd);
        }
    }
}

void CQuoteGridCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    CGridCtrl::OnMouseMove(nFlags, point);
    if (m_bColumnDrag)
    {
        // The cursor is set after the base handler, so the drag cursor is the one that stays; if
        // it cannot be found, the current one remains.
        HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(IDC_QUOTE_DRAGCOLUMN), RT_GROUP_CURSOR);
        HCURSOR hCursor = hInst != NULL ? ::LoadCursorA(hInst, MAKEINTRESOURCEA(IDC_QUOTE_DRAGCOLUMN)) : NULL;
        if (hCursor != NULL)
            ::SetCursor(hCursor);
    }
}

void CQuoteGridCtrl::NoteOwnerPageChanged()
{
    CWnd* pOwner = m_pOwnerPane != NULL ? m_pOwnerPane->GetGridOwnerWnd() : NULL;
    // The owner window may be of another class, so its type is checked before the cast.
    if (pOwner != NULL && pOwner->IsKindOf(RUNTIME_CLASS(CPane)))
        static_cast<CPane*>(pOwner)->NotePageChanged();
}

void CQuoteGridCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The mouse mode is read before the base handler, which may end the sizing and reset it.
    const BOOL bSizedColumn = m_nMouseMode == MOUSE_SIZING_COL;
    CGridCtrl::OnLButtonUp(nFlags, point);
    // A column border the user dragged: the page's column width changed.
    if (bSizedColumn)
        NoteOwnerPageChanged();
    CCellID cell = GetCellFromPt(point, TRUE);
    if (m_bHeaderClickPending)
    {
        m_bHeaderClickPending = FALSE;
        // Release on the pressed header cell is a click: a started drag is called off, its capture
        // released, and the owner's mode chooses the handler. The return keeps the move below from
        // running.
        if (cell == m_idHeaderDown)
        {
            if (m_bColumnDrag)
            {
                m_bColumnDrag = FALSE;
                if (::GetCapture() == m_hWnd)
                    ::ReleaseCapture();
            }
            if (m_pOwnerPane != NULL)
            {
                int nMode = m_pOwnerPane->GetGridOwnerMode();
                if (nMode == 1)
                    m_pOwnerPane->OnGridHeaderClick(m_idHeaderDown.col);
                else if (nMode == 2)
                    m_pOwnerPane->OnStatHeaderClick(cell.col);
            }
            return;
        }
    }
    if (m_bColumnDrag)
    {
        m_bColumnDrag = FALSE;
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
        // Release on another cell ends the drag. The pressed column is moved to the one under the
        // mouse unless that is fixed or no valid cell, and the page is marked as changed only if
        // MoveColumn reports success.
        if (m_pOwnerPane != NULL && IsValid(cell) && cell.col >= GetFixedColumnCount() &&
            m_pOwnerPane->MoveColumn(m_idHeaderDown.col, cell.col, TRUE))
            NoteOwnerPageChanged();
    }
}

void CQuoteGridCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // The base handler runs first, then the pane gets the point in the grid's client coordinates.
    CGridCtrl::OnLButtonDblClk(nFlags, point);
    if (m_pOwnerPane != NULL)
        m_pOwnerPane->OnGridDoubleClick(nFlags, point);
}

void CQuoteGridCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    // Default is called in place of the base grid's own handler, which is thereby bypassed. A
    // press outside the cells leaves the remembered column as it was.
    Default();
    CCellID cell = GetCellFromPt(point, TRUE);
    if (IsValid(cell))
        m_nRightClickColumn = cell.col;
    // The point is passed on in the grid's client coordinates, not converted to the owner
    // window's.
    if (m_pOwnerPane != NULL && m_pOwnerPane->GetGridOwnerWnd() != NULL)
        m_pOwnerPane->GetGridOwnerWnd()->PostMessage(WM_RBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void CQuoteGridCtrl::OnRButtonUp(UINT, CPoint point)
{
    if (m_pOwnerPane != NULL && m_pOwnerPane->GetGridOwnerWnd() != NULL)
        m_pOwnerPane->GetGridOwnerWnd()->PostMessage(WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}
