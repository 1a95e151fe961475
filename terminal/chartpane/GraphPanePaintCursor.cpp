// CGraphPane: the cursor's moves over the painted picture. A full paint keeps
// the picture of the graphs in a 32-bit memory bitmap and, for every graph,
// the pixels its title row covered before the title went on. A move of the
// cross-hair then puts back what the last title changed, draws the titles of
// the cursor's bar, copies what changed and the strips of the old and the new
// cross-hair to the screen and draws the cross-hair over them: the graphs are
// drawn again only when the picture cannot serve (a pending paint, live data,
// a paint that left out a graph, a cursor that a full paint would move, a
// title near what was drawn after it, the cost-distribution mark).
#include "GraphPane.h"

#include "Graph.h"
#include "KChart.h"
#include "TimeChart.h"

#include <string.h>
#include <vector>

namespace
{
// The margin kept between a title and what was drawn after it, or the band's edge.
const int TITLE_MARGIN = 8;

// A rectangle's pixels of a top-down 32-bit picture, row by row.
void CopyOut(const DWORD* pBits, int nWidth, const CRect& rc, std::vector<DWORD>& out)
{
    out.resize((size_t)rc.Width() * rc.Height());
    DWORD* p = out.data();
    for (int y = rc.top; y < rc.bottom; y++, p += rc.Width())
        memcpy(p, pBits + (size_t)y * nWidth + rc.left, (size_t)rc.Width() * sizeof(DWORD));
}

// The part rc of a band's copy (the band at rcBand) put into the picture.
void CopyIn(DWORD* pBits, int nWidth, const CRect& rcBand, const std::vector<DWORD>& copy, const CRect& rc)
{
    for (int y = rc.top; y < rc.bottom; y++)
        memcpy(pBits + (size_t)y * nWidth + rc.left,
               copy.data() + (size_t)(y - rcBand.top) * rcBand.Width() + (rc.left - rcBand.left),
               (size_t)rc.Width() * sizeof(DWORD));
}

// The smallest rectangle holding every pixel of the band (at rcBand in the picture) that
// differs from the band's copy, leaving out the pixels of rcSkip; empty when none does.
CRect Differences(const DWORD* pBits, int nWidth, const CRect& rcBand, const std::vector<DWORD>& copy,
                  const CRect& rcSkip)
{
    CRect rcDiff(0, 0, 0, 0);
    const int w = rcBand.Width();
    for (int y = rcBand.top; y < rcBand.bottom; y++)
    {
        const DWORD* p = pBits + (size_t)y * nWidth + rcBand.left;
        const DWORD* q = copy.data() + (size_t)(y - rcBand.top) * w;
        // The row in one or two runs (around the skipped columns).
        int nRuns[2][2] = {{0, w}, {w, w}};
        if (!rcSkip.IsRectEmpty() && y >= rcSkip.top && y < rcSkip.bottom)
        {
            nRuns[0][1] = rcSkip.left - rcBand.left;
            nRuns[1][0] = rcSkip.right - rcBand.left;
        }
        for (int r = 0; r < 2; r++)
        {
            const int x0 = nRuns[r][0], x1 = nRuns[r][1];
            if (x1 <= x0 || memcmp(p + x0, q + x0, (size_t)(x1 - x0) * sizeof(DWORD)) == 0)
                continue;
            int a = x0, b = x1 - 1;
            while (p[a] == q[a])
                a++;
            while (p[b] == q[b])
                b--;
            const CRect rcRow(rcBand.left + a, y, rcBand.left + b + 1, y + 1);
            if (rcDiff.IsRectEmpty())
                rcDiff = rcRow;
            else
                rcDiff.UnionRect(&rcDiff, &rcRow);
        }
    }
    return rcDiff;
}

// The smallest rectangle holding both (either when the other is empty).
CRect Bounds(const CRect& a, const CRect& b)
{
    if (a.IsRectEmpty())
        return b;
    if (b.IsRectEmpty())
        return a;
    CRect r;
    r.UnionRect(&a, &b);
    return r;
}

// A title's changes keep their distance from what was drawn after the titles and stay
// clear of the band's lower edge (what lies beyond the band is not watched).
BOOL TitleKeepsClear(const CRect& rcTitle, const CRect& rcBand, const CRect& rcLater)
{
    if (rcTitle.IsRectEmpty())
        return TRUE;
    CRect rcNear = rcTitle;
    rcNear.InflateRect(TITLE_MARGIN, TITLE_MARGIN);
    CRect r;
    if (!rcLater.IsRectEmpty() && r.IntersectRect(&rcNear, &rcLater))
        return FALSE;
    return rcTitle.left >= rcBand.left && rcTitle.right <= rcBand.right && rcTitle.top >= rcBand.top &&
           rcTitle.bottom + TITLE_MARGIN <= rcBand.bottom;
}

// A logical rectangle of a prepared DC in device units, normalized.
CRect ToDevice(CDC* pDC, CRect rect)
{
    pDC->LPtoDP(&rect);
    rect.NormalizeRect();
    return rect;
}
} // namespace

// One graph's title row in the kept picture (device units).
struct CursorTitleBand
{
    CGraph* pGraph = NULL;
    int nCalls = 0;
    CRect rcBand;                 // the rows the title may cover, the graph's width
    std::vector<DWORD> under;     // the band before the title
    std::vector<DWORD> withTitle; // the band just after it (while painting only)
    CRect rcTitle;                // what the title shown changed in the band (empty nothing)
    CRect rcLater;                // what was drawn over the band after the title (empty nothing)
    BOOL bPeriodTitle = FALSE;    // the graph's period-title switch after the title
    int nCursorBar = 0;           // the cursor bar the title shows
    // The paint's cursor bar before the graph was drawn (after the graphs before it) and the
    // one its title showed: the graph's draw moves a cursor it has no bar for.
    int nPaintedBefore = 0, nPaintedTitle = 0;
};

class CCursorPicture
{
public:
    HBITMAP hBitmap = NULL; // the memory bitmap the bits belong to
    DWORD* pBits = NULL;
    int nWidth = 0, nHeight = 0;
    BOOL bCapturing = FALSE;
    BOOL bValid = FALSE;
    // The screen's title rows may differ from the picture's (a paint of part of the pane,
    // titles drawn straight onto the screen): the next move copies the whole bands.
    BOOL bScreenBandsStale = TRUE;
    int nLabelHeight = 20; // the cross-hair's value label's text height, as the paint measured it
    std::vector<CursorTitleBand> bands;
    // The paint's cursor bar: whether the cursor was shown, the bar after the last title and
    // the bar the paint left (what the graphs drawn after the last title made of it).
    BOOL bPaintedInCursorMode = FALSE;
    int nPaintedLast = 0, nPaintedEnd = 0;

    CursorTitleBand* Find(CGraph* pGraph)
    {
        for (size_t i = 0; i < bands.size(); i++)
            if (bands[i].pGraph == pGraph)
                return &bands[i];
        return NULL;
    }
};

void CGraphPane::FreeCursorPicture()
{
    delete m_pCursorPicture;
    m_pCursorPicture = NULL;
}

void CGraphPane::ForgetPicture()
{
    if (m_pCursorPicture != NULL)
    {
        m_pCursorPicture->bValid = FALSE;
        m_pCursorPicture->bCapturing = FALSE;
        m_pCursorPicture->bands.clear();
    }
}

void CGraphPane::ScreenTitlesDrawn()
{
    if (m_pCursorPicture != NULL)
        m_pCursorPicture->bScreenBandsStale = TRUE;
}

BOOL CGraphPane::CreatePictureBitmap(CDC* pDC, int cx, int cy)
{
    if (m_pCursorPicture == NULL)
        m_pCursorPicture = new CCursorPicture;
    CCursorPicture& pic = *m_pCursorPicture;
    pic.bValid = FALSE;
    pic.bands.clear();
    pic.hBitmap = NULL;
    pic.pBits = NULL;
    // A 32-bit screen gets a picture whose pixels the pane can read; any other a bitmap of its kind.
    if (cx > 0 && cy > 0 && pDC->GetDeviceCaps(BITSPIXEL) * pDC->GetDeviceCaps(PLANES) == 32)
    {
        BITMAPINFO bmi;
        memset(&bmi, 0, sizeof(bmi));
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = cx;
        bmi.bmiHeader.biHeight = -cy; // top-down
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        void* pBits = NULL;
        HBITMAP hBitmap = ::CreateDIBSection(pDC->GetSafeHdc(), &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
        if (hBitmap != NULL && pBits != NULL && m_bmpMem.Attach(hBitmap))
        {
            pic.hBitmap = hBitmap;
            pic.pBits = (DWORD*)pBits;
            pic.nWidth = cx;
            pic.nHeight = cy;
            return TRUE;
        }
        if (hBitmap != NULL)
            ::DeleteObject(hBitmap);
    }
    return m_bmpMem.CreateCompatibleBitmap(pDC, cx, cy);
}

void CGraphPane::BeginPictureCapture()
{
    if (m_pCursorPicture == NULL)
        return;
    CCursorPicture& pic = *m_pCursorPicture;
    pic.bands.clear();
    pic.bValid = FALSE;
    pic.bScreenBandsStale = TRUE;
    pic.bCapturing = pic.pBits != NULL && pic.hBitmap == (HBITMAP)m_bmpMem.GetSafeHandle();
    pic.bPaintedInCursorMode = m_nMouseMode == 1;
    pic.nPaintedLast = m_nCursorBar;
    // The label's height (in the paint's mapping), so that a move selects no font to find it.
    pic.nLabelHeight = 20;
    if (CFont* pFont = GetStyleFont(GRAPH_STYLE_AXIS_FONT))
        if (pFont->GetSafeHandle() != NULL && m_dcMem.GetSafeHdc() != NULL)
        {
            CFont* pOldFont = m_dcMem.SelectObject(pFont);
            pic.nLabelHeight = m_dcMem.GetTextExtent("5", 1).cy;
            m_dcMem.SelectObject(pOldFont);
        }
}

void CGraphPane::BeginGraphTitle(CGraph* pGraph, CDC* pDC)
{
    if (m_pCursorPicture == NULL || !m_pCursorPicture->bCapturing || pDC != &m_dcMem || pGraph == NULL)
        return;
    CCursorPicture& pic = *m_pCursorPicture;
    if (CursorTitleBand* pSeen = pic.Find(pGraph))
    {
        pSeen->nCalls++; // drawn twice in one paint: the band cannot be told apart
        return;
    }
    CursorTitleBand band;
    band.pGraph = pGraph;
    band.nCalls = 1;
    band.nPaintedBefore = pic.nPaintedLast;
    // The title's rows: one for the graph and one for each overlay, three more and some margin.
    const int nSaved = pDC->SaveDC();
    pDC->SelectObject(&m_fontLegend);
    TEXTMETRIC tm;
    memset(&tm, 0, sizeof(tm));
    pDC->GetTextMetrics(&tm);
    pDC->RestoreDC(nSaved);
    const int nLine = tm.tmHeight + tm.tmExternalLeading + 1;
    const CRect& rcGraph = pGraph->m_rectGraph;
    CRect rcRows(rcGraph.left, rcGraph.top, rcGraph.right,
                 rcGraph.top - (pGraph->GetOverlayCount() + 4) * nLine - TITLE_MARGIN);
    band.rcBand = ToDevice(pDC, rcRows);
    band.rcBand.IntersectRect(&band.rcBand, CRect(0, 0, pic.nWidth, pic.nHeight));
    ::GdiFlush();
    CopyOut(pic.pBits, pic.nWidth, band.rcBand, band.under);
    pic.bands.push_back(band);
}

void CGraphPane::EndGraphTitle(CGraph* pGraph, CDC* pDC)
{
    if (m_pCursorPicture == NULL || !m_pCursorPicture->bCapturing || pDC != &m_dcMem)
        return;
    CCursorPicture& pic = *m_pCursorPicture;
    CursorTitleBand* pBand = pic.Find(pGraph);
    if (pBand == NULL || pBand->nCalls != 1)
        return;
    ::GdiFlush();
    CopyOut(pic.pBits, pic.nWidth, pBand->rcBand, pBand->withTitle);
    pBand->bPeriodTitle = pGraph->IsShowPeriodTitle();
    pBand->nCursorBar = m_nCursorBar;
    pBand->nPaintedTitle = m_nCursorBar;
    pic.nPaintedLast = m_nCursorBar;
}

void CGraphPane::EndPictureCapture()
{
    if (m_pCursorPicture == NULL || !m_pCursorPicture->bCapturing)
        return;
    CCursorPicture& pic = *m_pCursorPicture;
    pic.bCapturing = FALSE;
    pic.nPaintedEnd = m_nCursorBar;
    ::GdiFlush();
    BOOL bUsable = TRUE;
    for (size_t i = 0; i < pic.bands.size() && bUsable; i++)
    {
        CursorTitleBand& band = pic.bands[i];
        if (band.nCalls != 1 || band.withTitle.size() != band.under.size() || band.rcBand.IsRectEmpty())
        {
            bUsable = FALSE;
            break;
        }
        // What was drawn over the band after the title, and what the title changed.
        const CRect rcNone(0, 0, 0, 0);
        band.rcLater = Differences(pic.pBits, pic.nWidth, band.rcBand, band.withTitle, rcNone);
        const CRect rcLocal(0, 0, band.rcBand.Width(), band.rcBand.Height());
        band.rcTitle = Differences(band.withTitle.data(), band.rcBand.Width(), rcLocal, band.under, rcNone);
        band.rcTitle.OffsetRect(band.rcBand.left, band.rcBand.top);
        band.withTitle.clear();
        band.withTitle.shrink_to_fit();
        // The rows below the title's (and its margin) are no part of the band.
        if (!band.rcTitle.IsRectEmpty() && band.rcTitle.bottom + 2 * TITLE_MARGIN < band.rcBand.bottom)
        {
            band.rcBand.bottom = band.rcTitle.bottom + 2 * TITLE_MARGIN;
            band.under.resize((size_t)band.rcBand.Width() * band.rcBand.Height());
            CRect rcLater;
            if (!rcLater.IntersectRect(&band.rcLater, &band.rcBand))
                rcLater.SetRectEmpty();
            band.rcLater = rcLater;
        }
        if (!TitleKeepsClear(band.rcTitle, band.rcBand, band.rcLater))
            bUsable = FALSE;
        for (size_t j = 0; j < i && bUsable; j++)
        {
            CRect r;
            if (r.IntersectRect(&band.rcBand, &pic.bands[j].rcBand))
                bUsable = FALSE;
        }
    }
    pic.bValid = bUsable;
    if (!bUsable)
        pic.bands.clear();
}
BOOL CGraphPane::CanMoveCursorOverPicture()
{
    if (m_pCursorPicture == NULL || !m_pCursorPicture->bValid || !m_bMemValid || m_nMouseMode != 1 ||
        m_bShowCostDistribution || m_pCursorPicture->hBitmap != (HBITMAP)m_bmpMem.GetSafeHandle() ||
        m_dcMem.GetSafeHdc() == NULL || !::IsWindow(GetSafeHwnd()))
        return FALSE;
    // A paint to come draws a changed picture: the cursor goes with it.
    if (::GetUpdateRect(m_hWnd, NULL, FALSE))
        return FALSE;
    CRect rcClient;
    GetClientRect(&rcClient);
    return rcClient.Width() == m_pCursorPicture->nWidth && rcClient.Height() == m_pCursorPicture->nHeight;
}

// TRUE when the test holds for one of the graphs or one of their overlays.
template <class Test>
static BOOL AnyGraphOrOverlay(const CObArray& arGraphs, Test test)
{
    for (INT_PTR i = 0; i < arGraphs.GetSize(); i++)
    {
        CGraph* pGraph = (CGraph*)arGraphs[i];
        for (int k = -1; k < pGraph->GetOverlayCount(); k++)
        {
            CGraph* p = k < 0 ? pGraph : (CGraph*)pGraph->m_arrOverlays[k];
            if (p != NULL && test(p))
                return TRUE;
        }
    }
    return FALSE;
}

// TRUE when every graph would draw its title for the pane's cursor bar as it stands (the
// graphs' paint moves a cursor that lies outside their records).
static BOOL CursorStandsForEveryGraph(const CObArray& arGraphs, int nBar)
{
    if (nBar < 0)
        return FALSE;
    return !AnyGraphOrOverlay(arGraphs,
                              [nBar](CGraph* p)
                              {
                                  return nBar > p->m_nLastIndex - p->m_nFirstIndex ||
                                         (p->IsKindOf(RUNTIME_CLASS(CKChart)) &&
                                          nBar >= ((CKChart*)p)->m_iCurrentScreenDataCount) ||
                                         (p->IsKindOf(RUNTIME_CLASS(CTimeChart)) && nBar == 0);
                              });
}

// TRUE when nBar is the last bar of one of the graphs or their overlays: its last visible
// bar or, for a K-line, its last record.
static BOOL IsLastBarOfAGraph(const CObArray& arGraphs, int nBar)
{
    return AnyGraphOrOverlay(arGraphs,
                             [nBar](CGraph* p)
                             {
                                 return nBar == p->m_nLastIndex - p->m_nFirstIndex ||
                                        (p->IsKindOf(RUNTIME_CLASS(CKChart)) &&
                                         nBar == ((CKChart*)p)->m_iCurrentScreenDataCount - 1);
                             });
}

// What a step of the paint (the graphs drawn between two titles) made of the cursor bar x,
// learnt from what it made of the bar it had then (nBefore -> nAfter). A graph moves a bar it
// has no record for to its last one: a step that lowered the bar to a graph's last bar lowers
// any bar above it to it; a step that left the bar alone leaves any bar up to it alone.
// Anything else (a view dragged by some bars moves the bar by as many) is not known.
static BOOL PaintStep(const CObArray& arGraphs, int nBefore, int nAfter, int* px)
{
    if (nAfter < nBefore)
    {
        if (!IsLastBarOfAGraph(arGraphs, nAfter))
            return FALSE;
        if (*px > nAfter)
            *px = nAfter;
        return TRUE;
    }
    if (nAfter == nBefore)
        return *px <= nBefore;
    if (*px != nBefore)
        return FALSE;
    *px = nAfter;
    return TRUE;
}

// The bar each title shows and the bar the pane's cursor ends on when a full paint draws
// the graphs for the cursor bar nBar; FALSE when that is not known.
static BOOL PaintedCursorBars(const CCursorPicture& pic, const CObArray& arGraphs, int nBar, std::vector<int>& bars,
                              int* pnEnd)
{
    bars.assign(pic.bands.size(), nBar);
    *pnEnd = nBar;
    if (CursorStandsForEveryGraph(arGraphs, nBar))
        return TRUE;
    if (!pic.bPaintedInCursorMode || nBar < 0)
        return FALSE;
    // A time chart's paint moves bar 0 to its last bar: not a step of the kind above.
    if (nBar == 0 &&
        AnyGraphOrOverlay(arGraphs, [](CGraph* p) { return p->IsKindOf(RUNTIME_CLASS(CTimeChart)) != FALSE; }))
        return FALSE;
    int x = nBar;
    for (size_t i = 0; i < pic.bands.size(); i++)
    {
        if (!PaintStep(arGraphs, pic.bands[i].nPaintedBefore, pic.bands[i].nPaintedTitle, &x))
            return FALSE;
        bars[i] = x;
    }
    if (!PaintStep(arGraphs, pic.nPaintedLast, pic.nPaintedEnd, &x))
        return FALSE;
    *pnEnd = x;
    return TRUE;
}

BOOL CGraphPane::RedrawPictureTitles(std::vector<CRect>& changed)
{
    CCursorPicture& pic = *m_pCursorPicture;
    // A cursor past a graph's records: the titles show the bars a full paint moves it to.
    const int nAsked = m_nCursorBar;
    std::vector<int> bars;
    int nEnd = nAsked;
    if (!PaintedCursorBars(pic, m_arGraphs, nAsked, bars, &nEnd))
        return FALSE;
    BOOL bChanged = FALSE;
    for (size_t i = 0; i < pic.bands.size(); i++)
        if (pic.bands[i].nCursorBar != bars[i])
            bChanged = TRUE;
    if (!bChanged)
    {
        m_nCursorBar = nEnd;
        return TRUE;
    }

    CBitmap* pOld = m_dcMem.SelectObject(&m_bmpMem);
    OnPrepareDC(&m_dcMem, NULL);
    BOOL bGood = TRUE;
    std::vector<DWORD> later;
    for (size_t i = 0; i < pic.bands.size() && bGood; i++)
    {
        CursorTitleBand& band = pic.bands[i];
        // The band as it was under the title: outside what the title changed it is that already.
        ::GdiFlush();
        if (!band.rcTitle.IsRectEmpty())
            CopyIn(pic.pBits, pic.nWidth, band.rcBand, band.under, band.rcTitle);
        if (!band.rcLater.IsRectEmpty())
            CopyOut(pic.pBits, pic.nWidth, band.rcLater, later);
        // A title clears its row as wide as the title before it; the paint after a move always
        // cleared the new title's own width. Drawn once: when its extent came out other than
        // the last one's, what it drew is put back and it is drawn again over its own width.
        const CRect rcLegendBefore = band.pGraph->m_rectLegend;
        m_nCursorBar = bars[i];
        band.pGraph->DrawTitle(&m_dcMem, 0);
        ::GdiFlush();
        if (band.pGraph->m_rectLegend != rcLegendBefore)
        {
            const CRect rcFirst = Differences(pic.pBits, pic.nWidth, band.rcBand, band.under, band.rcLater);
            if (!rcFirst.IsRectEmpty())
                CopyIn(pic.pBits, pic.nWidth, band.rcBand, band.under, rcFirst);
            band.pGraph->DrawTitle(&m_dcMem, 0);
            ::GdiFlush();
        }
        // The new title must keep to the rules the painted one kept, and leave alone what was
        // drawn after the titles.
        const CRect rcTitle = Differences(pic.pBits, pic.nWidth, band.rcBand, band.under, band.rcLater);
        std::vector<DWORD> laterNow;
        if (!band.rcLater.IsRectEmpty())
            CopyOut(pic.pBits, pic.nWidth, band.rcLater, laterNow);
        if (band.pGraph->IsShowPeriodTitle() != band.bPeriodTitle ||
            !TitleKeepsClear(rcTitle, band.rcBand, band.rcLater) || laterNow != later)
        {
            bGood = FALSE;
            break;
        }
        changed.push_back(Bounds(band.rcTitle, rcTitle));
        band.rcTitle = rcTitle;
        band.nCursorBar = bars[i];
    }
    m_dcMem.SelectObject(pOld);
    // The bar the paint would leave; the paint that replaces a failed move starts from the mouse's.
    m_nCursorBar = bGood ? nEnd : nAsked;
    if (!bGood)
        ForgetPicture();
    return bGood;
}

BOOL CGraphPane::MoveCursorOverPicture(CPoint ptOld, const CRect& rcOldLabel)
{
    // The caller has found the picture usable in this same move (CanMoveCursorOverPicture):
    // asking again would cost another round trip for the window's update region.
    if (m_pCursorPicture == NULL || !m_pCursorPicture->bValid)
        return FALSE;
    std::vector<CRect> rects;
    if (!RedrawPictureTitles(rects))
        return FALSE;
    CCursorPicture& pic = *m_pCursorPicture;

    // The cross-hair's strips (its lines, its value label above the line) in device units.
    CBitmap* pOld = m_dcMem.SelectObject(&m_bmpMem);
    OnPrepareDC(&m_dcMem, NULL);
    const int nLabel = pic.nLabelHeight;
    const CRect rcClient(0, 0, pic.nWidth, pic.nHeight);
    for (int k = 0; k < 2; k++)
    {
        POINT pt = k == 0 ? (POINT)ptOld : (POINT)m_ptCursor;
        m_dcMem.LPtoDP(&pt, 1);
        rects.push_back(CRect(rcClient.left, pt.y - nLabel - 6, rcClient.right, pt.y + 4));
        rects.push_back(CRect(pt.x - 3, rcClient.top, pt.x + 4, rcClient.bottom));
    }
    if (!rcOldLabel.IsRectEmpty())
        rects.push_back(rcOldLabel);
    if (pic.bScreenBandsStale)
        for (size_t i = 0; i < pic.bands.size(); i++)
            rects.push_back(pic.bands[i].rcBand);
    pic.bScreenBandsStale = FALSE;

    // The picture into those rectangles, the cross-hair drawn again inside them only.
    const int nSaved = m_dcMem.SaveDC();
    m_dcMem.SetMapMode(MM_TEXT);
    m_dcMem.SetViewportOrg(0, 0);
    m_dcMem.SetWindowOrg(0, 0);
    CClientDC dc(this);
    HRGN hRegion = ::CreateRectRgn(0, 0, 0, 0);
    for (size_t i = 0; i < rects.size(); i++)
    {
        CRect r;
        if (!r.IntersectRect(&rects[i], &rcClient))
            continue;
        // The old and the new horizontal strip are one when the mouse moved sideways.
        BOOL bCopied = FALSE;
        for (size_t j = 0; j < i && !bCopied; j++)
        {
            CRect rcBoth;
            bCopied = rcBoth.IntersectRect(&rects[j], &rcClient) && rcBoth.IntersectRect(&rcBoth, &r) && rcBoth == r;
        }
        if (bCopied)
            continue;
        ::BitBlt(dc.GetSafeHdc(), r.left, r.top, r.Width(), r.Height(), m_dcMem.GetSafeHdc(), r.left, r.top,
                 SRCCOPY);
        HRGN hPart = ::CreateRectRgnIndirect(&r);
        ::CombineRgn(hRegion, hRegion, hPart, RGN_OR);
        ::DeleteObject(hPart);
    }
    m_dcMem.RestoreDC(nSaved);
    m_dcMem.SelectObject(pOld);
    ::SelectClipRgn(dc.GetSafeHdc(), hRegion);
    ::DeleteObject(hRegion);
    PrepareDC(&dc);
    if (m_nMouseMode == 1 && m_bCursorValues && m_nCursorBar >= 0)
        DrawCrossHair(m_ptCursor.x, m_ptCursor.y, &dc);
    if (!m_bKeyboardCrossOff)
        DrawKeyboardCross(&dc);
    return TRUE;
}
