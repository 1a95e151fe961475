// The news pane's layout, header strip, measuring and scrolling.
#include "NewsPane.h"

#include "Dc.h"
#include "FrameWnd.h"
#include "ScrollBar.h"
#include "WinApp.h"
#include "WrappedText.h"

#include <algorithm>

namespace
{
// The position of the last SB_THUMBTRACK: comparing the new one with it tells OnVScroll which way
// the list moves and so which items to measure.
int s_nLastThumb = 0;
int s_nLastSelected = -1;
int s_nLastMeasuredDown = 0;
int s_nLastMeasuredUp = 0;
// Items measured per jump while the heights are stale, so a long list need not be measured whole
// after a change of width.
const int MEASURE_WINDOW = 50;
const int SHORT_LIST = 40;
} // namespace

// Horizontal scrolling moves the list window itself: with m_nHPos 3 and characters 8 pixels wide
// its left edge lies at -24, and the pane cuts off the rest.
void CNewsPane::PlaceList(int cx, int cy)
{
    m_TitleList.MoveWindow(-m_nHPos * m_nCharWidth, NEWSPANE_HEADER_HEIGHT, cx, cy, TRUE);
}

void CNewsPane::OnSize(UINT nType, int cx, int cy)
{
    CPane::OnSize(nType, cx, cy);
    if (m_TitleList.GetSafeHwnd() == NULL)
        return;
    const int nCount = m_TitleList.GetCount();
    const int w = cx - GetBarWidth();
    const int nNarrow = m_nCharWidth * (m_TitleList.m_bShowDate ? 24 : 12);
    // Below 12 characters of width (24 with the date) titles would wrap into very tall items, so
    // the column stays at 80 characters and the pane scrolls sideways. With 8-pixel characters and
    // the date shown, a width of 160 is under 192: the column becomes 640 and m_nHRange (640 -
    // 160) / 8 = 60.
    if (w < nNarrow && nCount > 0)
        m_nColumnWidth = m_nCharWidth * 80;
    else
        m_nColumnWidth = w;
    m_nListHeight = cy;
    if (m_nColumnWidth == w)
        m_nHPos = 0;
    PlaceList(cx + 20, cy);
    m_nHRange = std::max(0, (m_nColumnWidth - w) / std::max(1, m_nCharWidth));
    m_nHPos = std::min(m_nHPos, m_nHRange);
    // Range 0 takes the bar away; a position would make it again.
    SetScrollBarRange(0, 0, m_nHRange, FALSE);
    if (m_nHRange > 0)
        SetScrollBarPos(0, m_nHPos);
    // Titles wrap to the column, so the old heights no longer hold. The flag makes OnVScroll
    // measure items as they are scrolled to.
    m_bHeightsStale = 1;
    // A short list is measured at once. The total starts at 0 because MeasureItemAt only adds to
    // it, so the page size comes from the new heights alone; the earlier total is put back
    // afterwards.
    if (nCount <= SHORT_LIST)
    {
        const int nTotal = m_nTotalHeight;
        m_nTotalHeight = 0;
        UpdateItemHeights(0);
        m_nTotalHeight = nTotal;
    }
    // Posted, so it runs after the sizing is done: with the heights marked stale, OnVScroll
    // measures a window of items around the current top and sets the top again.
    if (nCount > 0)
        PostMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, m_TitleList.GetTopIndex()), 0);
    // The requery of a pane read from a page file.
    if (m_bRequeryPending && m_bRequeryOnLayout)
    {
        ReadTransferMode();
        if (m_nTransferMode == 1)
        {
            PostMessage(WM_NEWS_REQUERY);
            m_bRequeryOnLayout = 0;
        }
        else
        {
            // Paging waits here even when no requery can be posted yet. In that case
            // m_bRequeryOnLayout stays set and the next OnSize tries again.
            m_TitleList.m_bPageDownAllowed = 0;
            if (g_bAsyncRequeryFree)
            {
                PostMessage(WM_NEWS_REQUERY);
                m_bRequeryOnLayout = 0;
                // While the count is 0, the first pane through takes the flag, and panes sized
                // after it hold back until it is TRUE again. Once the count is above 0, this code
                // no longer clears the flag.
                if (g_nAsyncRequeries == 0)
                    g_bAsyncRequeryFree = FALSE;
                g_nAsyncRequeries++;
            }
        }
    }
    m_TitleList.Invalidate(TRUE);
    m_TitleList.UpdateWindow();
    Invalidate(TRUE);
}

void CNewsPane::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    rc.bottom = rc.top + NEWSPANE_HEADER_HEIGHT;
    dc.FillSolidRect(&rc, m_crHeaderBack);
    CFont font;
    // Without a font the strip keeps its background but shows no caption.
    if (!font.CreateFontIndirect(&m_lfHeader))
        return;
    CFont* pOld = dc.SelectObject(&font);
    CString strText;
    if (m_bQueryCaption)
        strText.Format("查询: %s", (LPCTSTR)m_strCaption);
    else
        strText = m_strCaption;
    dc.SetTextColor(m_crHeaderText);
    dc.SetBkMode(TRANSPARENT);
    rc.left += 10;
    dc.DrawText(strText, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    // The font is destroyed before the DC at the end of the function, and GDI does not delete a
    // font that is still selected.
    dc.SelectObject(pOld);
}

// ---- Measuring ----------------------------------------------------------------------------------

void CNewsPane::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    // The title list's items straight to it: no lookup of the list by its id per item.
    if (!m_TitleList.MeasureOwnItem(lpMeasureItemStruct))
        CPane::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

// Adds to m_nTotalHeight without taking off the item's former height, so callers that measure an
// item again must reset or restore the total. A height of 0 or less leaves both item and total as
// they were.
void CNewsPane::MeasureItemAt(int nIndex)
{
    const DWORD dwKey = (DWORD)m_TitleList.GetItemData(nIndex);
    const int nHeight = m_TitleList.MeasureTitle(dwKey, m_nColumnWidth - Gf_GetNewsTitleRightMargin());
    if (nHeight <= 0)
        return;
    m_TitleList.SetItemHeight(nIndex, (UINT)nHeight);
    m_nTotalHeight += nHeight;
}

void CNewsPane::MeasureItemRange(int nFirst, int nCount)
{
    const int nItems = m_TitleList.GetCount();
    if (nFirst < 0)
    {
        // A start above the list shortens the range: first -5 with count 50 becomes items 0 to 44.
        nCount += nFirst;
        nFirst = 0;
    }
    if (nCount <= 0 || nFirst >= nItems)
        return;
    const int nLast = std::min(nItems, nFirst + nCount);
    // The total is kept, since this only corrects the heights of items already in the list.
    const int nTotal = m_nTotalHeight;
    for (int i = nFirst; i < nLast; i++)
        MeasureItemAt(i);
    m_nTotalHeight = nTotal;
}

// Measures from nFrom to the end and adds to the total, which suits appended titles. A full pass
// from 0 needs the total cleared first, as OnSize does.
void CNewsPane::RemeasureItems(int nFrom)
{
    const int nCount = m_TitleList.GetCount();
    m_TitleList.SetRedraw(FALSE);
    if (nCount > 0)
    {
        for (int i = std::max(0, nFrom); i < nCount; i++)
            MeasureItemAt(i);
        // Titles per screen, estimated as titles divided by screens, plus 2. With 200 titles, a
        // total of 4000 and a list height of 399: 4000 / 400 + 1 = 11 screens, 200 / 11 + 2 = 20.
        // The added ones keep both divisors above 0 for an empty total or height.
        m_nPage = nCount / (m_nTotalHeight / (m_nListHeight + 1) + 1) + 2;
        m_nVMax = nCount;
        SCROLLINFO si = {sizeof(si)};
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        si.nMin = 0;
        si.nMax = nCount;
        si.nPage = (UINT)m_nPage;
        si.nPos = 0;
        SetScrollInfo(SB_VERT, &si, TRUE);
        m_TitleList.SetScrollInfo(SB_VERT, &si, FALSE);
        m_TitleList.ShowScrollBar(SB_VERT, FALSE);
    }
    m_TitleList.SetRedraw(TRUE);
}

// Unlike RemeasureItems, this measures nothing and keeps the bar at the list's present top item
// instead of returning it to 0.
void CNewsPane::UpdateVerticalBar()
{
    const int nCount = m_TitleList.GetCount();
    if (nCount <= 0)
    {
        ShowScrollBar(SB_VERT, FALSE);
        return;
    }
    m_nPage = nCount / (m_nTotalHeight / (m_nListHeight + 1) + 1) + 2;
    m_nVMax = nCount;
    m_nVPos = std::max(0, std::min(m_TitleList.GetTopIndex(), m_nVMax));
    SCROLLINFO si = {sizeof(si)};
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = nCount;
    si.nPage = (UINT)m_nPage;
    si.nPos = m_nVPos;
    SetScrollInfo(SB_VERT, &si, TRUE);
    // The 2 added to the page hides the bar while all fits: 10 titles on one screen give a page of
    // 12, on two screens a page of 7.
    ShowScrollBar(SB_VERT, nCount >= m_nPage);
}

void CNewsPane::UpdateItemHeights(int nFrom)
{
    const int nCount = m_TitleList.GetCount();
    if (nCount == 0)
        return;
    RemeasureItems(nFrom);
    if (nCount < m_nPage)
    {
        ShowScrollBar(SB_VERT, FALSE);
        // Only a synchronous request can have added its titles by the time the call returns. It is
        // made once, not repeated until the screen is full.
        if (m_nTransferMode == 1 && m_nDayCursor > 0 && m_bPaging)
        {
            // Fill the screen with older days.
            RequestOwnQuery();
            if (m_TitleList.GetCount() > nCount)
                RemeasureItems(nCount);
            ShowScrollBar(SB_VERT, m_TitleList.GetCount() >= m_nPage);
        }
    }
    else
        ShowScrollBar(SB_VERT, TRUE);
}

// ---- Scrolling ----------------------------------------------------------------------------------

BOOL CNewsPane::IsActiveFrameShown() const
{
    // The split window frames its frame's active view (the main frame's when the pane has no frame of its own).
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame == NULL)
        pFrame = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd());
    return pFrame != NULL && pFrame->GetActiveView() == this;
}

void CNewsPane::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar != NULL && pScrollBar->m_hWnd == GetOwnBar(1))
    {
        CPane::OnVScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    // Other codes, such as SB_ENDSCROLL, leave here before the active frame is taken away.
    switch (nSBCode)
    {
    case SB_LINEUP:
    case SB_LINEDOWN:
    case SB_PAGEUP:
    case SB_PAGEDOWN:
    case SB_THUMBTRACK:
    case SB_TOP:
    case SB_BOTTOM:
        break;
    default:
        return;
    }
    // The active pane's frame goes while the list scrolls and comes back after it.
    const BOOL bFramed = IsActiveFrameShown();
    if (bFramed)
        DrawActiveFrame(FALSE);
    int nCount = m_TitleList.GetCount();
    const int W = std::min(MEASURE_WINDOW, nCount);
    int nFirst = 0, nMeasure = 0;
    switch (nSBCode)
    {
    case SB_LINEUP:
        m_nVPos--;
        break;
    case SB_LINEDOWN:
        m_nVPos++;
        break;
    case SB_PAGEUP:
        m_nVPos -= m_nPage;
        break;
    case SB_PAGEDOWN:
        m_nVPos += m_nPage;
        // Older days are requested when the selection is within the last titles: of 100, selection
        // 91 asks (100 - 91 = 9) and 90 does not.
        if (m_bPaging && nCount - m_TitleList.GetCurSel() < 10 && m_nDayCursor >= 0)
        {
            if (m_nTransferMode == 2)
                m_TitleList.m_bPageDownAllowed = 0;
            const long nSent = AsyncRequestsSent();
            // Cleared first, so a set flag after the call means that titles arrived during it.
            // Then only the items from the old count on need measuring.
            m_bNewTitles = 0;
            RequestOwnQuery();
            if (m_bNewTitles)
            {
                m_TitleList.m_bPageDownAllowed = 1;
                UpdateItemHeights(nCount);
                nCount = m_TitleList.GetCount();
                m_bNewTitles = 0;
            }
            else if (AsyncRequestsSent() == nSent)
                m_TitleList.m_bPageDownAllowed = 1; // no answer is coming to give it back
        }
        break;
    case SB_THUMBTRACK:
        m_nVPos = (int)nPos;
        if (m_bHeightsStale)
        {
            // With W 50 and the last thumb at 100, a move to 130 measures items 130 to 179, and a
            // move to 70 measures 20 to 69.
            if ((int)nPos >= s_nLastThumb)
                nFirst = (int)nPos;
            else // the items above; near the top the first W (the top itself is never left stale)
                nFirst = std::max(0, (int)nPos - W);
            nMeasure = W;
        }
        s_nLastThumb = (int)nPos;
        break;
    case SB_TOP:
        m_nVPos = 0;
        if (m_bHeightsStale)
        {
            nFirst = 0;
            nMeasure = W;
        }
        break;
    case SB_BOTTOM:
        m_nVPos = m_nVMax;
        if (m_bHeightsStale && nCount > W)
        {
            nFirst = m_nVMax - W;
            nMeasure = W;
        }
        break;
    default:
        break;
    }
    m_nVPos = std::max(0, std::min(m_nVPos, m_nVMax));
    // Measured before SetTopIndex, so that the list lays out the new top with the corrected
    // heights.
    if (nMeasure > 0)
        MeasureItemRange(nFirst, nMeasure);
    m_TitleList.SetTopIndex(m_nVPos);
    SetScrollPos(SB_VERT, m_nVPos, TRUE);
    if (bFramed)
        DrawActiveFrame(TRUE);
}

void CNewsPane::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    int nStep = 0;
    switch (nSBCode)
    {
    case SB_LINELEFT:
        nStep = -1;
        break;
    case SB_LINERIGHT:
        nStep = 1;
        break;
    case SB_PAGELEFT:
        nStep = -8;
        break;
    case SB_PAGERIGHT:
        nStep = 8;
        break;
    case SB_THUMBTRACK:
        nStep = (int)nPos - m_nHPos;
        break;
    case SB_LEFT:
        nStep = -m_nHPos;
        break;
    case SB_RIGHT:
        nStep = m_nHRange - m_nHPos;
        break;
    default:
        break;
    }
    (void)pScrollBar;
    // The step is cut to what is left on either side: at 58 of 60, a page right of 8 moves by 2.
    // Codes not handled above give 0 and end here.
    nStep = std::max(-m_nHPos, std::min(nStep, m_nHRange - m_nHPos));
    if (nStep == 0)
        return;
    m_nHPos += nStep;
    PlaceList(m_nColumnWidth, m_nListHeight);
    SetScrollBarPos(0, m_nHPos);
    m_TitleList.UpdateWindow();
}

void CNewsPane::OnSelchangeTitleList()
{
    const int s = m_TitleList.GetCurSel();
    const int nCount = m_TitleList.GetCount();
    if (s == s_nLastSelected || nCount <= 0)
        return;
    // About one screen of single-line titles, measured ahead of the selection in the direction it
    // moves.
    const int L = m_nListHeight / std::max(1, m_nLineHeight);
    if (s > s_nLastSelected)
    {
        // Continues after the last item measured on the way down: with 30 measured, selection 25
        // and L 20, items 31 to 45 follow.
        const int nFrom = std::min(s_nLastMeasuredDown + 1, nCount - 1);
        const int nTo = std::min(s + L, nCount - 1);
        if (nFrom <= nTo)
            MeasureItemRange(nFrom, nTo - nFrom + 1);
        s_nLastMeasuredDown = nTo;
    }
    else
    {
        // The same upwards: with s_nLastMeasuredUp 40, selection 35 and L 20, items 15 to 39 are
        // measured and 15 becomes the new mark.
        const int nFrom = std::max(s - L, 0);
        const int nTo = std::max(s_nLastMeasuredUp - 1, 0);
        if (nFrom <= nTo)
            MeasureItemRange(nFrom, nTo - nFrom + 1);
        s_nLastMeasuredUp = nFrom;
    }
    s_nLastSelected = s;
}
