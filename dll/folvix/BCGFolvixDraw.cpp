// Layout, scrolling and painting of the tab window.
#include "BCGFolvix.h"

#include "Dc.h"

namespace
{
// One forwarding of the shared scroll bar at a time, across all tab windows.
BOOL g_bForwardingScroll = FALSE;
} // namespace

// Sets m_nTabHeight, which RecalcLayout, AdjustTabs and the drawing methods read, so it has to run
// before them. The flat look takes the height of a horizontal scroll bar plus 2, or the whole
// client height when that is larger. The 3D look measures its font and icons instead.
void CBCGFolvix::SetTabsHeight()
{
    if (m_bFlatLook)
    {
        m_nTabHeight = ::GetSystemMetrics(SM_CYHSCROLL) + 2;
        if (GetSafeHwnd() != NULL)
        {
            CRect rcClient;
            GetClientRect(&rcClient);
            if (rcClient.Height() > m_nTabHeight)
                m_nTabHeight = rcClient.Height();
        }
        return;
    }
    // The screen DC is enough to measure the font, so this part works before the window exists.
    // With a text height of 16 and 16-pixel icons the candidates are 20 and 18, and the tabs
    // become 20 high.
    CFont font;
    font.CreateFontIndirect(&m_pLook->m_lfNormal);
    HDC hScreen = ::GetDC(NULL);
    HGDIOBJ hOld = ::SelectObject(hScreen, font.GetSafeHandle());
    TEXTMETRICA tm;
    ::GetTextMetricsA(hScreen, &tm);
    ::SelectObject(hScreen, hOld);
    ::ReleaseDC(NULL, hScreen);
    int nText = tm.tmHeight + 4;
    int nIcon = m_sizeIcon.cy + 2;
    m_nTabHeight = nText > nIcon ? nText : nIcon;
}

// The width of the shared bar and the tab height are computed first because RecalcLayout places
// everything from them. The shared bar gets its scroll range last, once it has its new size.
void CBCGFolvix::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    int nArrow = ::GetSystemMetrics(SM_CXHSCROLL);
    // The shared bar takes half of the remaining width if that exceeds two arrows, else all of it,
    // else nothing. With both metrics at 17, a client width of 800 gives w = 732 and a bar of 366;
    // a width of 130 gives w = 62, whose half is too small, so the bar is 62; a width of 100 gives
    // w = 32 and no bar.
    int w = cx - 4 * ::GetSystemMetrics(SM_CXVSCROLL);
    if (w <= 2 * nArrow)
        m_nSharedBarWidth = 0;
    else
        m_nSharedBarWidth = (w / 2 > 2 * nArrow) ? w / 2 : w;
    SetTabsHeight();
    RecalcLayout();
    SynchronizeScrollBar();
}

// Scroll bar metrics can change with the system settings, and the flat look derives its height and
// both bars from them, so it repeats the computation of OnSize with the current client width.
void CBCGFolvix::OnSettingChange(UINT uFlags, LPCTSTR lpszSection)
{
    CWnd::OnSettingChange(uFlags, lpszSection);
    if (!m_bFlatLook)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    int nArrow = ::GetSystemMetrics(SM_CXHSCROLL);
    int w = rcClient.Width() - 4 * ::GetSystemMetrics(SM_CXVSCROLL);
    if (w <= 2 * nArrow)
        m_nSharedBarWidth = 0;
    else
        m_nSharedBarWidth = (w / 2 > 2 * nArrow) ? w / 2 : w;
    SetTabsHeight();
    RecalcLayout();
    SynchronizeScrollBar();
}

void CBCGFolvix::OnSysColorChange()
{
    CWnd::OnSysColorChange();
    if (m_bFlatLook)
    {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

// Rebuilds the geometry from the client rectangle: the tab band, the arrow bar, the page area,
// then the shared bar, the tabs and the scroll range. Without a window it does nothing.
void CBCGFolvix::RecalcLayout()
{
    if (GetSafeHwnd() == NULL)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    m_rcTabBand = rcClient;
    int h = m_nTabHeight;
    if (m_bFlatLook)
    {
        m_rcTabBand.bottom += 1;
        m_rcTabBand.top = m_rcTabBand.bottom - h;
        // The arrow bar is just two arrows wide, and the band starts to the right of it. With an
        // arrow width of 17 the bar takes 34 pixels and the band begins at 35.
        int a = 2 * ::GetSystemMetrics(SM_CXHSCROLL);
        int b = m_rcTabBand.Height() - 3;
        m_rcTabBand.left += a + 1;
        // Too narrow for the arrows: the bar gets zero width and the band takes the client width
        // less one pixel on each side.
        if (m_rcTabBand.right < m_rcTabBand.left)
        {
            a = 0;
            m_rcTabBand.left = rcClient.left + 1;
            m_rcTabBand.right = rcClient.right - 1;
        }
        // A client area lower than the band leaves no room for tabs. The zero band width makes
        // PaintTabs skip the tabs and EnsureVisible return early.
        if (m_rcTabBand.Height() > rcClient.Height())
        {
            b = 0;
            m_rcTabBand.left = m_rcTabBand.right = 0;
        }
        if (m_sbTabs.GetSafeHwnd() != NULL)
            m_sbTabs.SetWindowPos(NULL, rcClient.left + 1, m_rcTabBand.top + 1, a, b,
                                  SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    }
    else if (m_nPlace == TAB_BOTTOM)
        m_rcTabBand.top = m_rcTabBand.bottom - h;
    else
        m_rcTabBand.bottom = m_rcTabBand.top + h;

    // Keeps the width of one vertical scroll bar free between the shared bar and the right end of
    // the band.
    m_nSharedRight = m_rcTabBand.right - ::GetSystemMetrics(SM_CXVSCROLL);

    m_rcPageArea = rcClient;
    m_rcPageArea.DeflateRect(1, 1);
    if (m_bFlatLook)
        m_rcPageArea.bottom = m_rcTabBand.top;
    else if (m_nPlace == TAB_BOTTOM)
        m_rcPageArea.bottom = m_rcTabBand.top + 1;
    else
        m_rcPageArea.top = m_rcTabBand.bottom - 1;

    // The order matters: the shared bar cuts the band's right end, AdjustTabs places the tabs in
    // what is left and sums m_nStripWidth, and AdjustTabsScroll derives the scroll range from that
    // sum and the final band width.
    AdjustWndScroll();
    AdjustTabs();
    AdjustTabsScroll();
    Invalidate(TRUE);
    UpdateWindow();
}

// Places the shared bar at the right of the band with a splitter 5 pixels wide before it, and ends
// the tab band at the splitter.
void CBCGFolvix::AdjustWndScroll()
{
    if (!m_bOneScrollBar)
        return;
    CRect r = m_rcTabBand;
    if (m_nSharedBarWidth >= 2 * ::GetSystemMetrics(SM_CXHSCROLL))
    {
        // With m_nSharedRight at 783 and a bar width of 366, the bar spans 417 to 783, the
        // splitter 412 to 417, and the tabs end at 412.
        r.right = m_nSharedRight;
        r.left = r.right - m_nSharedBarWidth;
        r.bottom -= 2;
        m_rcSplitter = r;
        m_rcSplitter.top += 1;
        m_rcSplitter.right = r.left;
        m_rcSplitter.left = r.left - 5;
        m_rcTabBand.right = m_rcSplitter.left;
    }
    else
    {
        // Without room the bar shrinks to nothing and the band keeps its full width; PaintTabs
        // tests the empty splitter and leaves it out.
        r.SetRectEmpty();
        m_rcSplitter.SetRectEmpty();
    }
    if (m_sbShared.GetSafeHwnd() != NULL)
        m_sbShared.SetWindowPos(NULL, r.left, r.top, r.Width(), r.Height(),
                                SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

void CBCGFolvix::TruncateText(CDC* pDC, CString& strText, int nMaxWidth)
{
    if (strText.IsEmpty())
        return;
    // Whole characters only: a double-byte character is never split.
    LPCTSTR psz = strText;
    int nFirst = AfxGbkCharLength(psz);
    // If even the first character is too wide, the result is an empty string. AdjustTabs relies on
    // this to recognise a tab that has room for its icon only.
    if (pDC->GetTextExtent(psz, nFirst).cx > nMaxWidth)
    {
        strText.Empty();
        return;
    }
    if (pDC->GetTextExtent(strText).cx <= nMaxWidth)
        return;
    // Character starts, so the text can lose its last character each time.
    CArray<int, int> starts;
    for (int i = 0; i < strText.GetLength();)
    {
        starts.Add(i);
        int n = AfxGbkCharLength(psz + i);
        // Advances by at least one byte, so a reported length of zero cannot keep the loop from
        // ending.
        i += n > 0 ? n : 1;
    }
    CString strResult = strText;
    int nChars = (int)starts.GetSize();
    // Each pass cuts the original text again, so the dots do not pile up: "ABCDE" becomes
    // "ABCD...", then "ABC...", down to "A..." at the shortest.
    while (nChars >= 2 && pDC->GetTextExtent(strResult).cx > nMaxWidth)
    {
        --nChars;
        strResult = strText.Left(starts[nChars]) + "...";
    }
    if (nChars == 1)
    {
        // One character and dots: drop dots until it fits (the character fits alone).
        while (strResult.GetLength() > starts[0] + AfxGbkCharLength(psz) &&
               pDC->GetTextExtent(strResult).cx > nMaxWidth)
            strResult = strResult.Left(strResult.GetLength() - 1);
    }
    strText = strResult;
}

// Gives each tab its rectangle and shown text from the band, the scroll offset and the caption
// widths. It has to be called again after a change to any of these. A first pass lays the tabs out
// at full width; a second one shrinks 3D tabs that overrun the band.
void CBCGFolvix::AdjustTabs()
{
    m_nStripWidth = 0;
    if (m_nTabCount == 0 || GetSafeHwnd() == NULL)
        return;
    CClientDC dc(this);
    CFont fontBold;
    // Widths are measured in the bold font, which the active flat tab is drawn in, so a tab keeps
    // its width when it becomes active.
    fontBold.CreateFontIndirect(&m_pLook->m_lfBold);
    CFont* pOldFont = dc.SelectObject(&fontBold);
    int h = m_nTabHeight;
    int x = m_rcTabBand.left - m_nScrollX;
    int nBandHeight = m_rcTabBand.Height();
    for (int i = 0; i < m_nTabCount; ++i)
    {
        CBCGTabInfo* pTab = GetTab(i);
        pTab->m_nNeedWidth = m_sizeIcon.cx + dc.GetTextExtent(pTab->m_strCaption).cx + 9;
        pTab->m_rcTab.SetRect(x, m_rcTabBand.top, x + pTab->m_nNeedWidth, m_rcTabBand.top + nBandHeight - 2);
        if (m_nPlace == TAB_TOP)
            pTab->m_rcTab.OffsetRect(0, 2);
        // Tool ids are the tab index plus one. An empty rectangle switches the tooltip off; the
        // second pass turns it on again for shortened tabs.
        if (!m_bFlatLook && m_tips.GetSafeHwnd() != NULL)
        {
            CRect rcEmpty(0, 0, 0, 0);
            m_tips.SetToolRect(this, i + 1, &rcEmpty);
        }
        x += pTab->m_rcTab.Width() + 1;
        m_nStripWidth += pTab->m_rcTab.Width() + 1;
        // The rectangle grows after x has moved on, so it reaches h / 2 over the next tab, while
        // the polygon in DrawFlatTab ends h / 2 before the right edge. A tab needing 80 pixels at
        // h = 20 advances x by 81 but has a rectangle 90 wide.
        if (m_bFlatLook)
            pTab->m_rcTab.right += h / 2;
        pTab->m_strShown = pTab->m_strCaption;
    }
    // Flat tabs are not shrunk, since they scroll instead, and 3D tabs that fit are finished too.
    // The extra h / 2 counts the overhang of the last tab, so scrolling to the end shows it whole.
    if (m_bFlatLook || x < m_rcTabBand.right)
    {
        m_nStripWidth += h / 2;
        dc.SelectObject(pOldFont);
        return;
    }

    // 3D tabs that do not fit share the band out.
    int nBandWidth = m_rcTabBand.Width();
    // Narrow tabs give what they leave of the average to the wide ones. In a band of 300, tabs
    // needing 50, 150 and 200 have an average of 100; the first leaves 50, split between the two
    // others, so the widths become 50, 125 and 125.
    int nAverage = nBandWidth / m_nTabCount;
    int nExtra = 0;
    int nWide = 0;
    for (int i = 0; i < m_nTabCount; ++i)
    {
        CBCGTabInfo* pTab = GetTab(i);
        if (pTab->m_nNeedWidth < nAverage)
            nExtra += nAverage - pTab->m_nNeedWidth;
        else
            ++nWide;
    }
    // Reached when each tab is below the average and the gaps fill the rest, as with three tabs of
    // 99 in a band of 300. The first layout stands, and the division below is spared a zero.
    if (nWide == 0)
    {
        dc.SelectObject(pOldFont);
        return;
    }
    nAverage += nExtra / nWide;
    x = m_rcTabBand.left;
    for (int i = 0; i < m_nTabCount; ++i)
    {
        CBCGTabInfo* pTab = GetTab(i);
        BOOL bShortened = pTab->m_nNeedWidth > nAverage;
        int nWidth = bShortened ? nAverage : pTab->m_nNeedWidth;
        if (bShortened)
            TruncateText(&dc, pTab->m_strShown, nWidth - 5 - m_sizeIcon.cx);
        // Below the icon width plus one, each tab gets an equal share and no text, and Draw3DTab
        // then finds no room for the icon either. A tab that merely lost its text is narrowed to
        // its icon plus 8.
        if (nAverage < m_sizeIcon.cx + 1)
        {
            nWidth = nBandWidth / m_nTabCount;
            pTab->m_strShown.Empty();
        }
        else if (pTab->m_strShown.IsEmpty())
            nWidth = m_sizeIcon.cx + 8;
        pTab->m_rcTab.SetRect(x, m_rcTabBand.top, x + nWidth, m_rcTabBand.bottom - 2);
        if (m_tips.GetSafeHwnd() != NULL)
        {
            // Just the shortened tabs get a live tooltip area, as the others show their full
            // caption.
            CRect rcTool(0, 0, 0, 0);
            if (bShortened)
                rcTool = pTab->m_rcTab;
            m_tips.SetToolRect(this, i + 1, &rcTool);
        }
        x += nWidth + 1;
    }
    dc.SelectObject(pOldFont);
}

void CBCGFolvix::SetArrowStates()
{
    if (m_sbTabs.GetSafeHwnd() == NULL)
        return;
    // Enabling both arrows first clears the earlier state. A zero maximum has to be tested before
    // the offset, which is zero then too and would disable the left arrow only.
    m_sbTabs.EnableScrollBar(ESB_ENABLE_BOTH);
    if (m_nScrollXMax == 0)
        m_sbTabs.EnableScrollBar(ESB_DISABLE_BOTH);
    else if (m_nScrollX == 0)
        m_sbTabs.EnableScrollBar(ESB_DISABLE_LEFT);
    else if (m_nScrollX == m_nScrollXMax)
        m_sbTabs.EnableScrollBar(ESB_DISABLE_RIGHT);
}

// Recomputes the scroll range after a layout change and pulls the offset back into it. With a
// strip of 500, a band grown from 300 to 400 lowers the maximum from 200 to 100, so an offset of
// 150 becomes 100 and the tabs are placed again.
void CBCGFolvix::AdjustTabsScroll()
{
    if (!m_bFlatLook)
    {
        m_nScrollX = 0;
        return;
    }
    if (m_nTabCount == 0)
    {
        if (m_sbTabs.GetSafeHwnd() != NULL)
            m_sbTabs.EnableScrollBar(ESB_DISABLE_BOTH);
        m_nScrollXMax = m_nScrollX = 0;
        return;
    }
    int nOld = m_nScrollX;
    int nMax = m_nStripWidth - m_rcTabBand.Width();
    m_nScrollXMax = nMax > 0 ? nMax : 0;
    if (m_nScrollX > m_nScrollXMax)
        m_nScrollX = m_nScrollXMax;
    if (m_nScrollX < 0)
        m_nScrollX = 0;
    SetArrowStates();
    if (m_nScrollX != nOld)
    {
        AdjustTabs();
        InvalidateRect(&m_rcTabBand, TRUE);
        UpdateWindow();
    }
}

// Moves the strip to a new offset limited to 0..m_nScrollXMax. At either end the limited value
// equals the current one, and nothing is repainted.
void CBCGFolvix::ScrollStrip(int nNewScrollX)
{
    if (nNewScrollX > m_nScrollXMax)
        nNewScrollX = m_nScrollXMax;
    if (nNewScrollX < 0)
        nNewScrollX = 0;
    if (nNewScrollX == m_nScrollX)
        return;
    m_nScrollX = nNewScrollX;
    AdjustTabs();
    InvalidateRect(&m_rcTabBand, TRUE);
    UpdateWindow();
    SetArrowStates();
}

void CBCGFolvix::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (!m_bFlatLook || pScrollBar == NULL)
    {
        CWnd::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    if (pScrollBar->GetSafeHwnd() == m_sbTabs.GetSafeHwnd())
    {
        if (nSBCode == SB_LINELEFT)
            ScrollStrip(m_nScrollX - 20);
        else if (nSBCode == SB_LINERIGHT)
            ScrollStrip(m_nScrollX + 20);
        else
            AdjustTabsScroll();
        return;
    }
    if (m_bOneScrollBar && pScrollBar->GetSafeHwnd() == m_sbShared.GetSafeHwnd())
    {
        CWnd* pTarget = GetActiveWnd();
        // The flag drops a scroll request that arrives while the target is still handling one, so
        // the two windows cannot drive each other in a loop.
        if (pTarget != NULL && pTarget->GetSafeHwnd() != NULL && !g_bForwardingScroll)
        {
            g_bForwardingScroll = TRUE;
            // SendMessage returns after the target has scrolled, so the position read back below
            // is the one it settled on, not merely the one requested.
            pTarget->SendMessage(WM_HSCROLL, MAKEWPARAM(nSBCode, nPos), 0);
            g_bForwardingScroll = FALSE;
            m_sbShared.SetScrollPos(pTarget->GetScrollPos(SB_HORZ), TRUE);
            HideActiveWindowHorzScrollBar();
        }
        return;
    }
    CWnd::OnHScroll(nSBCode, nPos, pScrollBar);
}

BOOL CBCGFolvix::EnsureVisible(int nTab)
{
    if (nTab < 0 || nTab >= m_nTabCount)
        return FALSE;
    // 3D tabs share the band and do not scroll, and a band without width can show nothing, so
    // there is no offset to change.
    if (!m_bFlatLook || m_rcTabBand.Width() < 1)
        return TRUE;
    CBCGTabInfo* pTab = GetTab(m_nActive);
    if (pTab == NULL)
        return TRUE;
    int nOld = m_nScrollX;
    // The left edge has priority. With the band starting at 35 and the tab at 5, the offset drops
    // by 30; a tab running past the right end raises it by the excess.
    if (pTab->m_rcTab.left < m_rcTabBand.left)
        m_nScrollX += pTab->m_rcTab.left - m_rcTabBand.left;
    else if (pTab->m_rcTab.right > m_rcTabBand.right)
        m_nScrollX += pTab->m_rcTab.right - m_rcTabBand.right;
    if (m_nScrollX != nOld)
    {
        // The tabs are moved first; AdjustTabsScroll then limits the offset, updates the arrows
        // and places the tabs again if it had to correct the offset.
        AdjustTabs();
        AdjustTabsScroll();
    }
    return TRUE;
}

// Copies a scroll range into the shared bar, from the caller's structure or else from the active
// target window. FALSE means that this style has no shared bar; a bar disabled for lack of
// anything to scroll still gives TRUE.
BOOL CBCGFolvix::SynchronizeScrollBar(SCROLLINFO* pScrollInfo)
{
    if (!m_bOneScrollBar)
        return FALSE;
    if (m_sbShared.GetSafeHwnd() == NULL)
        return TRUE;
    SCROLLINFO info;
    if (pScrollInfo != NULL)
        info = *pScrollInfo;
    else
    {
        CWnd* pTarget = GetActiveWnd();
        memset(&info, 0, sizeof(info));
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        // A page that covers the range leaves nothing to scroll: a range of 0 to 100 with a page
        // of 100 disables the bar.
        if (pTarget == NULL || pTarget->GetSafeHwnd() == NULL ||
            !::GetScrollInfo(pTarget->GetSafeHwnd(), SB_HORZ, &info) || info.nMin + (int)info.nPage >= info.nMax)
        {
            m_sbShared.EnableScrollBar(ESB_DISABLE_BOTH);
            return TRUE;
        }
    }
    m_sbShared.EnableScrollBar(ESB_ENABLE_BOTH);
    m_sbShared.SetScrollInfo(&info, TRUE);
    HideActiveWindowHorzScrollBar();
    return TRUE;
}

void CBCGFolvix::HideActiveWindowHorzScrollBar()
{
    CWnd* pTarget = GetActiveWnd();
    if (pTarget == NULL || pTarget->GetSafeHwnd() == NULL)
        return;
    ::ShowScrollBar(pTarget->GetSafeHwnd(), SB_HORZ, FALSE);
    pTarget->ModifyStyle(WS_HSCROLL, 0, SWP_DRAWFRAME);
}

// ---------------------------------------------------------------------------
// Painting

BOOL CBCGFolvix::OnEraseBkgnd(CDC* pDC)
{
    // PaintTabs fills the strip itself, so erasing it first would only add flicker.
    if (m_nTabCount > 0)
        return TRUE;
    CRect rcClient;
    GetClientRect(&rcClient);
    pDC->FillSolidRect(&rcClient, m_pLook->m_crTab);
    return TRUE;
}

void CBCGFolvix::OnPaint()
{
    CPaintDC dc(this);
    PaintTabs(&dc);
}

LRESULT CBCGFolvix::OnPrintClient(WPARAM wParam, LPARAM lParam)
{
    CDC* pDC = CDC::FromHandle((HDC)wParam);
    if (pDC == NULL)
        return 0;
    if (lParam & PRF_ERASEBKGND)
        OnEraseBkgnd(pDC);
    PaintTabs(pDC);
    return 0;
}

// Fills the strip, draws the inactive tabs, then the active one, then the marker triangles, and
// hands the DC back with its original objects.
void CBCGFolvix::PaintTabs(CDC* pDC)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    CBrush brTab;
    brTab.CreateSolidBrush(m_pLook->m_crTab);
    CPen penOutline;
    penOutline.CreatePen(PS_SOLID, 1, m_pLook->m_crOutline);
    CBrush* pOldBrush = pDC->SelectObject(&brTab);
    CPen* pOldPen = pDC->SelectObject(&penOutline);

    CRect rcStrip = rcClient;
    if (m_nPlace == TAB_BOTTOM)
        rcStrip.top = m_rcTabBand.top;
    else
        rcStrip.bottom = m_rcTabBand.bottom;
    pDC->FillRect(&rcStrip, &brTab);

    if (m_bFlatLook)
    {
        pDC->MoveTo(rcClient.left, m_rcTabBand.top);
        pDC->LineTo(rcClient.right, m_rcTabBand.top);
    }

    CFont fontNormal;
    fontNormal.CreateFontIndirect(&m_pLook->m_lfNormal);
    CFont fontBold;
    fontBold.CreateFontIndirect(&m_pLook->m_lfBold);
    CFont* pOldFont = pDC->SelectObject(&fontNormal);
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    COLORREF crOldText = pDC->SetTextColor(m_pLook->m_crTabText);

    if (m_rcTabBand.Width() > 1 && m_rcTabBand.Height() > 1)
    {
        CRgn rgnClip;
        if (m_bFlatLook)
        {
            // Clips to the band so that scrolled tabs do not paint over the arrow bar or the
            // shared bar.
            rgnClip.CreateRectRgnIndirect(&m_rcTabBand);
            pDC->SelectClipRgn(&rgnClip);
        }
        pDC->SelectStockObject(NULL_PEN);
        for (int i = 0; i < m_nTabCount; ++i)
        {
            CBCGTabInfo* pTab = GetTab(i);
            if (m_bFlatLook)
            {
                if (i != m_nActive)
                    DrawFlatTab(pDC, pTab, FALSE);
            }
            else
                Draw3DTab(pDC, pTab, i == m_nActive);
        }
        CBCGTabInfo* pActive = GetTab(m_nActive);
        if (m_bFlatLook && pActive != NULL)
        {
            pDC->SetTextColor(m_pLook->m_crActiveTabText);
            pDC->SelectObject(&fontBold);
            DrawFlatTab(pDC, pActive, TRUE);
            // The brush is rebuilt on each paint to pick up a changed colour. The previous paint
            // has selected it out of its DC, so it can be deleted.
            m_brActiveTrigon.DeleteObject();
            m_brActiveTrigon.CreateSolidBrush(m_pLook->m_crActiveTrigon);
            pDC->SelectObject(&m_brActiveTrigon);
            pDC->SelectStockObject(NULL_PEN);
            DrawFlatTrigon(pDC, pActive);
        }
        CBrush brTrigon;
        brTrigon.CreateSolidBrush(m_pLook->m_crTrigon);
        pDC->SelectObject(&brTrigon);
        if (m_bFlatLook)
        {
            for (int i = 0; i < m_nTabCount; ++i)
            {
                if (i != m_nActive)
                    DrawFlatTrigon(pDC, GetTab(i));
            }
            pDC->SelectClipRgn(NULL);
        }
        // brTrigon is destroyed at the end of this block and must not stay selected.
        pDC->SelectObject(&brTab);
    }
    if (!m_rcSplitter.IsRectEmpty())
        pDC->FillRect(&m_rcSplitter, &brTab);

    // The fonts, pen and brush are locals, so the DC gets its old objects back before they are
    // destroyed.
    pDC->SetTextColor(crOldText);
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
}

void CBCGFolvix::DrawFlatTab(CDC* pDC, CBCGTabInfo* pTab, BOOL /*bActive*/)
{
    const CRect& r = pTab->m_rcTab;
    int h = m_nTabHeight;
    // The tab is wide at the top and slants inwards below. For h = 20 and a rectangle from (100,
    // 0) to (190, 18), the corners are (100, 0), (115, 18), (170, 18) and (180, 0).
    POINT pts[4] = {
        {r.left, r.top}, {r.left + h / 2 + h / 4, r.bottom}, {r.right - h, r.bottom}, {r.right - h / 2, r.top}};
    pDC->Polygon(pts, 4);
    CRect rcText = r;
    pDC->DrawText(pTab->m_strShown, &rcText, DT_SINGLELINE | DT_CENTER | DT_BOTTOM);
}

// Fills the corner left of the tab's slanted edge, using the same h / 2 + h / 4 as DrawFlatTab so
// that the two shapes meet along that edge.
void CBCGFolvix::DrawFlatTrigon(CDC* pDC, CBCGTabInfo* pTab)
{
    const CRect& r = pTab->m_rcTab;
    int h = m_nTabHeight;
    POINT pts[3] = {{r.left, r.top}, {r.left, r.bottom}, {r.left + h / 2 + h / 4, r.bottom}};
    pDC->Polygon(pts, 3);
}

void CBCGFolvix::Draw3DTab(CDC* pDC, CBCGTabInfo* pTab, BOOL bActive)
{
    CRect r = pTab->m_rcTab;
    // Inactive tabs are 2 pixels shorter at their outer end, which makes the active one stand out.
    if (!bActive)
    {
        if (m_nPlace == TAB_BOTTOM)
            r.bottom -= 2;
        else
            r.top += 2;
    }
    CPen penLight;
    penLight.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen penShadow;
    penShadow.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen* pOldPen = pDC->SelectObject(&penLight);
    if (m_nPlace == TAB_BOTTOM)
    {
        // LineTo continues from the last point, so the order of the lines and the pen changes
        // between them belong together: a light left edge, black for the bottom and right with cut
        // corners, then a shadow line just inside.
        pDC->MoveTo(r.left, r.top);
        pDC->LineTo(r.left, r.bottom - 2);
        pDC->SelectStockObject(BLACK_PEN);
        pDC->LineTo(r.left + 2, r.bottom);
        pDC->LineTo(r.right - 2, r.bottom);
        pDC->LineTo(r.right, r.bottom - 2);
        pDC->LineTo(r.right, r.top - 1);
        pDC->SelectObject(&penShadow);
        pDC->MoveTo(r.left + 3, r.bottom - 1);
        pDC->LineTo(r.right - 2, r.bottom - 1);
        pDC->LineTo(r.right - 1, r.bottom - 2);
        pDC->LineTo(r.right - 1, r.top - 1);
    }
    else
    {
        int e = bActive ? r.bottom : r.bottom - 1;
        pDC->SelectStockObject(BLACK_PEN);
        pDC->MoveTo(r.right, e);
        pDC->LineTo(r.right, r.top + 2);
        pDC->LineTo(r.right - 2, r.top);
        pDC->SelectObject(&penLight);
        pDC->LineTo(r.left + 2, r.top);
        pDC->LineTo(r.left, r.top + 2);
        pDC->LineTo(r.left, r.bottom);
        pDC->SelectObject(&penShadow);
        pDC->MoveTo(r.right - 1, e);
        pDC->LineTo(r.right - 1, r.top + 1);
    }
    if (bActive)
    {
        // Covers the border between the active tab and the page with 3 rows of the tab colour, so
        // the two look joined.
        int y = (m_nPlace == TAB_BOTTOM) ? r.top - 3 : r.bottom;
        pDC->FillSolidRect(r.left, y, r.Width() - 1, 3, m_pLook->m_crTab);
    }
    if (m_sizeIcon.cx + 1 <= r.Width())
    {
        // An image list held by the window takes precedence over the one known only by its handle.
        HIMAGELIST hList = m_icons.GetSafeHandle() != NULL ? m_icons.GetSafeHandle() : m_hIconList;
        if (hList != NULL && pTab->m_nImage != (UINT)-1)
            ImageList_Draw(hList, (int)pTab->m_nImage, pDC->GetSafeHdc(), r.left + 1,
                           r.top + (r.Height() - m_sizeIcon.cy) / 2, ILD_TRANSPARENT);
        CRect rcText = r;
        // The text starts past the icon column even for a tab without an image, as AdjustTabs
        // counts the icon width for each tab.
        rcText.left += m_sizeIcon.cx + 8;
        pDC->DrawText(pTab->m_strShown, &rcText, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
    pDC->SelectObject(pOldPen);
}
