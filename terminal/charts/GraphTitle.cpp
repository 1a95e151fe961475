// CGraph: the period title above a chart, the regions of a chart under a
// point (the pane's double click) and the close mark of formula charts.
#include "Graph.h"

#include "GoodsManager.h"
#include "GraphPane.h"

#include <stdio.h>

namespace
{
// A rectangle given by two corners, normalised, containing its smaller x and
// y and not its larger ones.
BOOL BoxContains(int x1, int y1, int x2, int y2, int x, int y)
{
    CRect box(x1, y1, x2, y2);
    // Chart coordinates run upwards, so a rectangle's top can be its larger y; unnormalised, such
    // a box would contain no point at all.
    box.NormalizeRect();
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

// "name[code period]", or "name[code]" without a period text.
CString GoodsPart(WORD wGoodsId, const CString& strPeriod, BOOL* pbKnown)
{
    // The text is built even when a lookup fails, so callers go by *pbKnown. The zeroed buffers
    // keep it readable without a goods manager: it is then "[]" when no period is given.
    char szName[GOODS_NAME_SIZE] = {};
    char szCode[GOODS_CODE_SIZE] = {};
    *pbKnown = GpGoodsManager != NULL && GpGoodsManager->GetGoodsName(wGoodsId, szName) &&
               GpGoodsManager->GetGoodsCode(wGoodsId, szCode);
    szName[GOODS_NAME_SIZE - 1] = '\0';
    szCode[GOODS_CODE_SIZE - 1] = '\0';
    CString strPart;
    if (strPeriod.IsEmpty())
        strPart.Format("%s[%s]", szName, szCode);
    else
        strPart.Format("%s[%s %s]", szName, szCode, (const char*)strPeriod);
    return strPart;
}
} // namespace

// nPeriod is in minutes, 0 meaning ticks. A week counts as five days of 1440 minutes (7200) and a
// month as twenty (28800).
CString CGraph::GetPeriodText(int nPeriod)
{
    CString strText;
    switch (nPeriod)
    {
    case 0:
        return "TICK";
    case 1440:
        return "日线";
    case 7200:
        return "周线";
    case 28800:
        return "月线";
    default:
        // Integer division drops a part day: 4320 gives "3日" and 2000 gives "1日", while 60 stays
        // "60分钟".
        if (nPeriod > 1440)
            strText.Format("%d日", nPeriod / 1440);
        else
            strText.Format("%d分钟", nPeriod);
        return strText;
    }
}

// The height a tick chart keeps free for its legend row, 0 without one. The font must be in the DC
// while it is measured; a text height of 16 without external leading gives 21.
int CGraph::TitleRowBand(CDC* pDC)
{
    if (m_wGraphType != GRAPH_TICK || !m_bShowLegend || pDC == NULL || m_pPane == NULL ||
        m_pPane->m_fontLegend.GetSafeHandle() == NULL)
        return 0;
    CFont* pOldFont = pDC->SelectObject(&m_pPane->m_fontLegend);
    TEXTMETRIC tm = {};
    pDC->GetTextMetrics(&tm);
    pDC->SelectObject(pOldFont);
    return tm.tmHeight + tm.tmExternalLeading + 5;
}

// Builds the title, puts it on the DC and records its text and rectangle, which HitTestRegion
// reads. With bDraw FALSE the same steps run in the background colour, which measures the title
// and wipes one drawn before. Returns the text height plus a gap of 3, or 0 when the goods is not
// known.
int CGraph::DrawPeriodTitle(CDC* pDC, BOOL bDraw, UINT nFormat)
{
    if (pDC == NULL || m_pPane == NULL)
        return 0;
    WORD wGoodsId = GetGoodsId();
    if (wGoodsId == 0xFFFF || GpGoodsManager == NULL || GpGoodsManager->GetGoodsMainInfo(wGoodsId) == NULL)
        return 0;

    CRect rect = m_rectPlot;
    if (m_wGraphType == GRAPH_TICK)
    {
        // Under the title row the chart keeps free, whether the plot below was
        // already lowered by this title (a draw) or not yet (the measuring).
        rect.top = m_rectGraph.top - 1 - TitleRowBand(pDC);
    }
    else if ((m_wGraphType == GRAPH_KLINE || m_wGraphType == GRAPH_BAR) && m_bShowLegend)
    {
        // Room for the legend's title line (y upwards: the top edge goes up).
        CFont* pOldFont = pDC->SelectObject(&m_pPane->m_fontLegend);
        TEXTMETRIC tm = {};
        pDC->GetTextMetrics(&tm);
        pDC->SelectObject(pOldFont);
        rect.top += tm.tmHeight + tm.tmExternalLeading + 5;
    }
    if (m_wGraphType == GRAPH_TIME || m_wGraphType == GRAPH_CLOSE_PRICE)
        rect = m_rectGraph;
    // With y upwards this moves the title 2 to the right and 2 down.
    if (GetGraphClass() == 2 && m_wGraphType != GRAPH_PRICE_VOLUME_GRAPH)
        rect.OffsetRect(2, -2);

    BOOL bIntraday = GetGraphClass() == 2;
    CString strPeriod = GetPeriodText(GetPeriod());
    BOOL bKnown = FALSE;
    CString strTitle = GoodsPart(wGoodsId, bIntraday ? CString() : strPeriod, &bKnown);
    if (Gf_IsPriceArithmeticType(m_wGraphType))
    {
        // The second goods is the first overlay's; without it (or unknown) the first part stands alone.
        static const char* const kOperators[] = {" + ", " - ", " x ", " / "};
        CGraph* pOverlay = GetOverlay(0);
        BOOL bSecondKnown = FALSE;
        CString strSecond;
        if (pOverlay != NULL)
            strSecond = GoodsPart(pOverlay->m_wOverlayGoodsId, strPeriod, &bSecondKnown);
        if (bSecondKnown)
        {
            // The index needs the four arithmetic types numbered in a row from GRAPH_PRICE_ADD, in
            // the order of kOperators: one above it picks " - ". A ratio of 1.5 then gives
            // "1.50x(first - second)".
            CString strFormula = strTitle + kOperators[m_wGraphType - GRAPH_PRICE_ADD] + strSecond;
            strTitle.Format("%.2fx(%s)", (double)m_pPane->GetOverlayRatio(), (const char*)strFormula);
        }
    }
    m_strTitle = strTitle;
    if (bDraw)
        m_nPeriodTitleFormat = nFormat;

    int nSaved = pDC->SaveDC();
    pDC->SetBkMode(TRANSPARENT);
    CRect rectClip = rect;
    rectClip.NormalizeRect();
    pDC->IntersectClipRect(&rectClip);
    pDC->SetTextColor(IsMonochromePrint(pDC) ? RGB(0, 0, 0) : m_pPane->m_crGoodsName);
    // Drawn without smoothing: the same call in the background colour then covers every
    // pixel it drew (smoothed edges would stay behind).
    LOGFONT lf = {};
    CFont fontTitle;
    CFont* pFont = &m_pPane->m_fontGoodsName;
    if (m_pPane->m_fontGoodsName.GetLogFont(&lf))
    {
        lf.lfQuality = NONANTIALIASED_QUALITY;
        if (fontTitle.CreateFontIndirect(&lf))
            pFont = &fontTitle;
    }
    CFont* pOldFont = pDC->SelectObject(pFont);
    CSize size = pDC->GetTextExtent(m_strTitle);
    // The DC's background colour must match what lies behind the title, or the wiped text stays
    // visible.
    if (!bDraw)
        pDC->SetTextColor(pDC->GetBkColor());
    CRect rectText = rect;
    int nHeight = pDC->DrawText(m_strTitle, &rectText, nFormat | DT_SINGLELINE);

    m_rectPeriodTitle.top = rect.top;
    m_rectPeriodTitle.bottom = rect.top + nHeight;
    // Format 0 is placed at the left, any other at the right: a right edge of 500 and a width of
    // 120 give 380 to 500. The width is the whole title's, even where the clip cuts it.
    if (nFormat == 0)
    {
        m_rectPeriodTitle.left = rect.left;
        m_rectPeriodTitle.right = rect.left + size.cx;
    }
    else
    {
        m_rectPeriodTitle.right = rect.right;
        m_rectPeriodTitle.left = rect.right - size.cx;
    }
    pDC->SelectObject(pOldFont);
    pDC->RestoreDC(nSaved);
    return size.cy + 3;
}

// Returns 0 for the period title, 1 the name label, 2 the value axis, 3 the time axis, 4 the plot
// and -1 for none. Regions can overlap, so the order of the tests matters: the first one
// containing the point wins.
int CGraph::HitTestRegion(CDC* pDC, int x, int y)
{
    if (GetGraphClass() == 2)
        return 4;
    const CRect& G = m_rectGraph;
    if (IsShowPeriodTitle() &&
        BoxContains(m_rectPeriodTitle.left, m_rectPeriodTitle.top, m_rectPeriodTitle.right, m_rectPeriodTitle.bottom,
                    x, y))
        return 0;
    if (m_pPane != NULL && m_pPane->m_bShowGoodsName)
    {
        int w = 4 * Style(GRAPH_STYLE_NAME_WIDTH);
        int h = Style(GRAPH_STYLE_NAME_HEIGHT);
        if (BoxContains(G.left, G.top - h - 2, G.left + w, G.top, x, y))
            return 1;
    }
    int nAxisLeft = G.left;
    if (IsShowValueAxis())
    {
        int w = 4 * Style(GRAPH_STYLE_NAME_WIDTH);
        int h = Style(GRAPH_STYLE_NAME_HEIGHT);
        int nTop = G.top;
        if (IsShowName())
        {
            if (Style(GRAPH_STYLE_LABEL_WIDTH) > w)
                w = Style(GRAPH_STYLE_LABEL_WIDTH);
            nTop = G.top - h;
        }
        if (BoxContains(G.left, nTop, G.left + w, G.bottom, x, y))
            return 2;
        nAxisLeft = G.left + w;
    }
    // The time axis is a strip inside the graph along its lower edge: a bottom of 0 and a label
    // height of 16 give y 0 to 15. It begins right of a shown value axis.
    if (IsShowTimeAxis() && BoxContains(nAxisLeft, G.bottom, G.right, G.bottom + Style(GRAPH_STYLE_LABEL_HEIGHT), x, y))
        return 3;
    if (BoxContains(m_rectPlot.left, m_rectPlot.top, m_rectPlot.right, m_rectPlot.bottom, x, y))
        return 4;
    return -1;
}

// Draws a crossed box of 13 units in the graph's top right corner; the four unnamed numbers have
// no effect. With y upwards t is the lower edge: a top of 300 gives 287 to 300.
void CGraph::DrawCloseBox(CDC* pDC, int, int, int, int)
{
    if (pDC == NULL || m_pPane == NULL)
        return;
    int l = m_rectGraph.right - 13, t = m_rectGraph.top - 13;
    int r = m_rectGraph.right, b = m_rectGraph.top;
    CPen penFrame(PS_SOLID, 1, m_pPane->m_crGoodsName);
    CPen penCross(PS_SOLID, 2, m_pPane->m_crGoodsName);
    CPen* pOldPen = pDC->SelectObject(&penFrame);
    pDC->MoveTo(l, t);
    pDC->LineTo(l, b);
    pDC->LineTo(r, b);
    pDC->LineTo(r, t);
    pDC->LineTo(l, t);
    pDC->SelectObject(&penCross);
    pDC->MoveTo(l + 2, t + 2);
    pDC->LineTo(r - 2, b - 2);
    pDC->MoveTo(r - 2, t + 2);
    pDC->LineTo(l + 2, b - 2);
    pDC->SelectObject(pOldPen);
}
