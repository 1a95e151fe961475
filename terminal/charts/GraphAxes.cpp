// CGraph: the frame, the time and value axes with their grids, the name label,
// the title row with the legend of the overlays, and the time operations of
// the axes and the chart pane.
#include "Graph.h"

#include "FormatHelpers.h"
#include "GraphPane.h"
#include "PeriodRecord.h"
#include "TickRecord.h"
#include "TimeHelpers.h"

#include <algorithm>
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
const char kVolumeName[] = "成交量"; // 6 bytes
const char kRsiName[] = "RSI";
const UINT kLabelFormat = DT_CENTER | DT_VCENTER;

// The unit texts of the value axis by the power of ten that divides its labels.
const char* UnitText(int u)
{
    static const char* const kUnits[] = {"", "×10", "×100", "×千", "×万", "×十万", "×百万", "×千万", "×亿"};
    return u >= 1 && u <= 8 ? kUnits[u] : "over";
}
} // namespace

// Writes a one-line text into a rectangle of the chart's mapping, placed as
// nFormat asks (DT_LEFT, DT_CENTER or DT_RIGHT; DT_TOP, DT_VCENTER or
// DT_BOTTOM). The chart's y grows upwards: the system's placement from a
// rectangle assumes it grows downwards and writes a text placed at the top, the
// middle or the bottom of such a rectangle about a line below it (the time
// axis's labels fell under the pane, the name label onto the value axis). The
// text is placed here by its own alignment point instead, in either mapping.
void Gf_DrawTextInRect(CDC* pDC, const char* pszText, int nLength, const CRect& rect, UINT nFormat)
{
    if (nLength < 0)
        nLength = (int)strlen(pszText);
    const CSize sizeWindow = pDC->GetWindowExt(), sizeViewport = pDC->GetViewportExt();
    const BOOL bUp = (sizeWindow.cy < 0) != (sizeViewport.cy < 0);
    const int yTop = bUp ? std::max(rect.top, rect.bottom) : std::min(rect.top, rect.bottom);
    const int yBottom = bUp ? std::min(rect.top, rect.bottom) : std::max(rect.top, rect.bottom);
    UINT nAlign = TA_NOUPDATECP;
    int x = rect.left;
    if (nFormat & DT_CENTER)
    {
        nAlign |= TA_CENTER;
        x = (rect.left + rect.right) / 2;
    }
    else if (nFormat & DT_RIGHT)
    {
        nAlign |= TA_RIGHT;
        x = rect.right;
    }
    else
        nAlign |= TA_LEFT;
    int y = yTop;
    if (nFormat & DT_BOTTOM)
    {
        nAlign |= TA_BOTTOM;
        y = yBottom;
    }
    else
    {
        nAlign |= TA_TOP;
        if (nFormat & DT_VCENTER)
        {
            const int cy = abs(pDC->GetTextExtent(pszText, nLength).cy);
            y = (yTop + yBottom) / 2 + (bUp ? (cy + 1) / 2 : -(cy / 2));
        }
    }
    const UINT nOldAlign = pDC->SetTextAlign(nAlign);
    pDC->TextOut(x, y, pszText, nLength);
    pDC->SetTextAlign(nOldAlign);
}

namespace
{
BOOL BeginsWith(const CString& str, const char* pszPrefix)
{
    size_t n = strlen(pszPrefix);
    return (size_t)str.GetLength() >= n && strncmp(str, pszPrefix, n) == 0;
}

BEIJING_TIME_FIELDS SplitTime(INT32 nTime)
{
    BEIJING_TIME_FIELDS fields;
    Gf_SplitBeijingTime((__time64_t)nTime, fields);
    return fields;
}

// A pen selected for a scope.
class CScopedPen
{
public:
    CScopedPen(CDC* pDC, int nStyle, COLORREF crColour) : m_pDC(pDC)
    {
        m_pen.CreatePen(nStyle, 0, crColour);
        m_pOld = pDC->SelectObject(&m_pen);
    }
    ~CScopedPen() { m_pDC->SelectObject(m_pOld); }

private:
    CDC* m_pDC;
    CPen m_pen;
    CPen* m_pOld;
};

// Selecting a font costs more than drawing a label. While an axis draws its
// labels, the first label shown selects the axis font and leaves it selected
// for the others; the axis puts the earlier font back at its end (bRestore), or
// its own RestoreDC does. An axis whose labels all lie outside the clipping
// selects nothing.
class CAxisFontScope
{
public:
    CAxisFontScope(CDC* pDC, BOOL bRestore) : m_pDC(pDC), m_bRestore(bRestore), m_pOuter(s_pActive)
    {
        s_pActive = this;
    }
    ~CAxisFontScope()
    {
        s_pActive = m_pOuter;
        if (m_bRestore && m_hOldFont != NULL)
            ::SelectObject(m_pDC->GetSafeHdc(), m_hOldFont);
    }
    // The scope drawing on pDC, or NULL.
    static CAxisFontScope* For(CDC* pDC) { return s_pActive != NULL && s_pActive->m_pDC == pDC ? s_pActive : NULL; }
    void Selected(HGDIOBJ hOldFont)
    {
        if (m_hOldFont == NULL)
            m_hOldFont = hOldFont;
    }
    CAxisFontScope(const CAxisFontScope&) = delete;
    CAxisFontScope& operator=(const CAxisFontScope&) = delete;

private:
    CDC* m_pDC;
    BOOL m_bRestore;
    CAxisFontScope* m_pOuter;
    HGDIOBJ m_hOldFont = NULL;
    static CAxisFontScope* s_pActive;
};

CAxisFontScope* CAxisFontScope::s_pActive = NULL;

// The kinds of the later chart classes whose title texts differ, by run-time class.
enum TitleKind
{
    TITLE_PLAIN,
    TITLE_FORMULA,
    TITLE_TIME,
    TITLE_SPECIAL_VOLUME
};

TitleKind TitleKindOf(CGraph* pGraph)
{
    for (const CRuntimeClass* pClass = pGraph->GetRuntimeClass(); pClass != NULL; pClass = pClass->GetBaseClass())
    {
        if (strcmp(pClass->m_lpszClassName, "CSelfGraph") == 0)
            return TITLE_FORMULA;
        if (strcmp(pClass->m_lpszClassName, "CSpecialVolumeChart") == 0)
            return TITLE_SPECIAL_VOLUME;
        if (strcmp(pClass->m_lpszClassName, "CTimeChart") == 0)
            return TITLE_TIME;
    }
    return TITLE_PLAIN;
}
} // namespace

// Bytes of a GBK text up to nMax that end at a character boundary.
int Gf_GbkCut(const char* psz, int nLength, int nMax)
{
    int i = 0;
    while (i < nLength)
    {
        int nChar = ((unsigned char)psz[i] >= 0x81 && i + 1 < nLength) ? 2 : 1;
        if (i + nChar > nMax)
            break;
        i += nChar;
    }
    return i;
}

// ---- Frame and grid ------------------------------------------------------------------------------

void CGraph::DrawFrame(CRect* pRect, CDC* pDC, int nUnused)
{
    if (pRect == NULL || pDC == NULL || m_pPane == NULL)
        return;
    CScopedPen pen(pDC, PS_SOLID, IsMonochromePrint(pDC) ? 0 : m_pPane->m_crBorder);
    pDC->MoveTo(pRect->right, pRect->top);
    pDC->LineTo(pRect->left, pRect->top);
    pDC->LineTo(pRect->left, pRect->bottom);
    pDC->MoveTo(pRect->right, pRect->top);
    pDC->LineTo(pRect->right, pRect->bottom);
    pDC->LineTo(pRect->left - 1, pRect->bottom);
}

void CGraph::DrawDotLine(CDC* pDC, int nOrientation, int nPos, int nUnused)
{
    if (pDC == NULL || m_pPane == NULL)
        return;
    CScopedPen pen(pDC, PS_DOT, IsMonochromePrint(pDC) ? 0 : m_pPane->m_crGrid);
    POINT points[2];
    if (nOrientation == 2)
    {
        points[0] = CPoint(nPos, m_rectPlot.bottom);
        points[1] = CPoint(nPos, m_rectPlot.top);
    }
    else
    {
        points[0] = CPoint(m_rectPlot.left, nPos);
        points[1] = CPoint(m_rectPlot.right, nPos);
    }
    DrawPolyline(pDC, points, 2);
}

void CGraph::DrawGridLine(CDC* pDC, int nKind, int x, int y, const char* pszText, int nTextHeight, BOOL bTick,
                          int nUnused)
{
    if (pDC == NULL || m_pPane == NULL)
        return;
    if (nKind == 2 && BeginsWith(GetGraphName(), kVolumeName))
    {
        // Volume labels keep 12 units and one whole number apart.
        long long nValue = pszText != NULL ? (long long)atof(pszText) : 0;
        if (abs(y - m_nPrevVolumeY) < 12 || nValue == m_nPrevVolumeValue)
            return;
        m_nPrevVolumeY = y;
        m_nPrevVolumeValue = nValue;
    }
    int nLabelWidth = Style(GRAPH_STYLE_LABEL_WIDTH);
    // What the mark consists of: a tick, a grid line across the plot, a label.
    // Only the parts the clipping box may show are drawn, and the state they
    // change is put back one by one: a whole SaveDC/RestoreDC, a pen or a font
    // for parts clipped away are most of the time of an axis drawn again in a
    // small area (the newest bar's column).
    BOOL bTickShown = FALSE, bGrid = FALSE;
    int xTick1 = x, yTick1 = y, xTick2 = x, yTick2 = y, nGridPos = 0, nGridKind = 0;
    CRect rectText;
    BOOL bText = FALSE;
    if (nKind == 1)
    {
        if (bTick)
        {
            if (m_bShowTimeAxis)
            {
                bTickShown = TRUE;
                yTick2 = y - 2;
                y -= 2;
            }
            if (m_bShowVGrid)
            {
                bGrid = TRUE;
                nGridKind = 2;
                nGridPos = x;
            }
        }
        if (m_bShowTimeAxis)
        {
            rectText.SetRect(x - nLabelWidth, y, x + nLabelWidth, y - nTextHeight);
            bText = TRUE;
        }
    }
    else
    {
        if (bTick)
        {
            if (m_bShowValueAxis)
            {
                int nEnd = IsValueAxisRight() ? x + 2 : x - 2;
                bTickShown = TRUE;
                xTick2 = nEnd;
                x = nEnd;
            }
            if (m_bShowHGrid)
            {
                bGrid = TRUE;
                nGridKind = 1;
                nGridPos = y;
            }
        }
        if (m_bShowValueAxis)
        {
            if (IsValueAxisRight())
                rectText.SetRect(x, y + nTextHeight / 2, x + nLabelWidth, y - nTextHeight / 2);
            else
                rectText.SetRect(x - nLabelWidth, y + nTextHeight / 2, x, y - nTextHeight / 2);
            bText = m_rectGraph.top - rectText.top > Style(GRAPH_STYLE_NAME_HEIGHT);
        }
    }
    CRect box;
    const BOOL bBox = ClipBoxOf(pDC, &box);
    auto Shown = [&box, bBox](int x1, int y1, int x2, int y2) {
        CRect rect(std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::max(x1, x2) + 2, std::max(y1, y2) + 2);
        CRect meet;
        return !bBox || meet.IntersectRect(&rect, &box) != FALSE;
    };
    bTickShown = bTickShown && Shown(xTick1, yTick1, xTick2, yTick2);
    if (bGrid)
        bGrid = nGridKind == 2 ? Shown(nGridPos, m_rectPlot.bottom, nGridPos, m_rectPlot.top)
                               : Shown(m_rectPlot.left, nGridPos, m_rectPlot.right, nGridPos);
    // The label's text may reach past its rectangle (wider than the column, a
    // font taller than the label height): its test takes a label width and two
    // text heights more on each side.
    bText = bText && pszText != NULL &&
            Shown(std::min(rectText.left, rectText.right) - nLabelWidth,
                  std::min(rectText.top, rectText.bottom) - 2 * nTextHeight,
                  std::max(rectText.left, rectText.right) + nLabelWidth,
                  std::max(rectText.top, rectText.bottom) + 2 * nTextHeight);
    if (!bTickShown && !bGrid && !bText)
        return;

    BOOL bMono = IsMonochromePrint(pDC);
    COLORREF crColour = bMono ? 0 : (nKind == 1 ? m_crTimeAxis : m_crValueAxis);
    CPoint ptOld = pDC->GetCurrentPosition();
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    if (bTickShown)
    {
        CScopedPen pen(pDC, PS_SOLID, crColour);
        pDC->MoveTo(xTick1, yTick1);
        pDC->LineTo(xTick2, yTick2);
    }
    if (bGrid)
        DrawDotLine(pDC, nGridKind, nGridPos, 0);
    if (bText)
    {
        COLORREF crOldBack = bMono ? 0 : pDC->SetBkColor(m_crBack);
        COLORREF crOldText = pDC->SetTextColor(crColour);
        // Selecting a font costs more than the label itself: within an axis
        // the font stays selected for the next label (CAxisFontScope).
        CFont* pFont = StyleFont(GRAPH_STYLE_AXIS_FONT);
        CAxisFontScope* pScope = CAxisFontScope::For(pDC);
        CFont* pOldFont = pFont != NULL && pFont->GetSafeHandle() != ::GetCurrentObject(pDC->GetSafeHdc(), OBJ_FONT)
                              ? pDC->SelectObject(pFont)
                              : NULL;
        if (pScope != NULL && pOldFont != NULL)
        {
            pScope->Selected(pOldFont->GetSafeHandle());
            pOldFont = NULL;
        }
        Gf_DrawTextInRect(pDC, pszText, -1, rectText, kLabelFormat);
        if (pOldFont != NULL)
            pDC->SelectObject(pOldFont);
        pDC->SetTextColor(crOldText);
        if (!bMono)
            pDC->SetBkColor(crOldBack);
    }
    pDC->SetBkMode(nOldMode);
    pDC->MoveTo(ptOld);
}

// ---- Time axis -------------------------------------------------------------------------------------

int CGraph::DrawTimeAxis(CDC* pDC, void* pRecords, int nUnused)
{
    int h = Style(GRAPH_STYLE_LABEL_HEIGHT);
    int nResult = 2 * h + 2;
    if (pRecords == NULL)
        pRecords = CalcLayout();
    if (pRecords == NULL || pDC == NULL)
        return 0;
    int w = Style(GRAPH_STYLE_DIGIT_WIDTH);
    if (m_rectPlot.Width() < 2 * w)
        return nResult;
    float fPrevX = FLT_MIN;
    int nPrevYear = -1, nPrevMonth = -1, nPrevDay = -1, nPrevHour = -1;
    if (m_nLastIndex < m_nFirstIndex)
        return 0;
    int nLast = m_nLastIndex - m_nFirstIndex;
    int nStart = 0;
    if (m_fBarWidth != 0.0f)
    {
        int s = (int)((float)m_sizeGraphOffset.cx / m_fBarWidth);
        nStart = s > 0 ? 0 : (-s < nLast ? -s : nLast);
    }
    int nPeriod = GetPeriod();
    size_t nRecordSize = RecordSizeOf(nPeriod);
    int y = m_rectPlot.bottom - 2;
    float x = (float)m_rectPlot.left;
    char szText[32];
    // The labels' font selected once for all of them, and put back.
    CAxisFontScope fontScope(pDC, TRUE);
    for (int i = nStart; i <= nLast; i++, x += m_fBarWidth)
    {
        INT32 nTime = *(const INT32*)((const BYTE*)pRecords + (size_t)i * nRecordSize);
        if (nTime <= 0 && !Gf_IsPriceArithmeticType(m_wGraphType))
            continue;
        BEIJING_TIME_FIELDS t = SplitTime(nTime);
        int nYear = t.nYear % 100;
        BOOL bFits = fPrevX + 8 * w < x;
        szText[0] = '\0';
        if (nPeriod < 1440)
        {
            if (t.nDay != nPrevDay && bFits)
            {
                snprintf(szText, sizeof(szText), "%d/%d:%d", t.nMonth, t.nDay, t.nHour);
                nPrevDay = t.nDay;
                nPrevHour = t.nHour;
            }
            else if (t.nHour != nPrevHour && bFits)
            {
                snprintf(szText, sizeof(szText), "%d", t.nHour);
                nPrevHour = t.nHour;
            }
        }
        else
        {
            if (nYear != nPrevYear && m_bShowTimeAxis && bFits)
                snprintf(szText, sizeof(szText), "%02d/%d", nYear, t.nMonth);
            else if (t.nMonth != nPrevMonth && bFits)
                snprintf(szText, sizeof(szText), "%d", t.nMonth);
            nPrevYear = nYear;
            nPrevMonth = t.nMonth;
        }
        if (szText[0] != '\0')
        {
            DrawGridLine(pDC, 1, (int)x, y, szText, h, TRUE, 0);
            fPrevX = x;
        }
    }
    return nResult;
}

// ---- Value axis ------------------------------------------------------------------------------------

float CGraph::LogValueAt(int y)
{
    POINT point = {m_rectPlot.left, y};
    AnalysisPoint value;
    YToValue(&point, &value, 1, 0);
    return value.m_fValue;
}

int CGraph::DrawValueAxis(CDC* pDC, void* pRecords, int nUnused)
{
    int h = Style(GRAPH_STYLE_LABEL_HEIGHT);
    int nLabelWidth = Style(GRAPH_STYLE_LABEL_WIDTH);
    if (h == 0 || pDC == NULL || (!m_bShowValueAxis && !m_bShowHGrid))
        return 0;
    int nPlotHeight = m_rectPlot.top - m_rectPlot.bottom;
    if (nPlotHeight < h * 3 / 2)
        return nLabelWidth + 3;

    if (m_fMinGraphValue < 0.0f && m_fMinValue >= 0.0f)
        m_fMinGraphValue = m_fMinValue;
    CString strName = GetGraphName();
    BOOL bVolume = BeginsWith(strName, kVolumeName);
    if (BeginsWith(strName, kRsiName))
    {
        m_fMaxGraphValue = 100.0f;
        m_fMinGraphValue = 0.0f;
    }
    else if (bVolume)
        m_fMinGraphValue = 0.0f;

    float fMax = m_fMaxGraphValue, fMin = m_fMinGraphValue;
    float fStep = GetScaleStep(fMax, fMin, h);
    if (fStep == 0.0f)
        fStep = 1.0f;
    double f;
    if (fMin < 0.0f && fMax > 0.0f)
        f = -floor(-(double)fMin / fStep) * fStep;
    else
    {
        if (fStep <= 0.00001f || fMax < fMin)
            return 0;
        f = (double)(long long)((fStep + fMin) / fStep) * fStep;
    }
    if (fMax - fMin <= 0.0001f)
        return 0;
    float fRange = fMax - fMin;
    int nAxisX = IsValueAxisRight() ? m_rectPlot.right + 2 : m_rectPlot.left - 2;
    int nSaved = pDC->SaveDC();
    // The labels' font selected once for all of them (put back by RestoreDC).
    CAxisFontScope fontScope(pDC, FALSE);
    int nDecimals = m_wDecimals > 8 ? 8 : m_wDecimals;
    // Asked only by the scales that need it: under some systems the screen's
    // size takes longer than the rest of the axis.
    auto ScreenHeight = [] { return ::GetSystemMetrics(SM_CYSCREEN); };

    if (m_byScaleMode == SCALE_PERCENT)
    {
        float b = m_fBaseValue;
        // Without a base value there are no percentages to show.
        if (b != 0.0f)
        {
            double fTop = fabs((fMax - b) / b * 100.0);
            double fBottom = -fabs((fMin - b) / b * 100.0);
            if (fTop < 0.05)
                fTop = 0.05;
            if (fBottom > -0.05)
                fBottom = -0.05;
            const int nScreenHeight = ScreenHeight();
            int d = nPlotHeight < nScreenHeight / 12 ? 1
                    : nPlotHeight < nScreenHeight / 9 ? 2
                    : nPlotHeight < nScreenHeight / 6 ? 4
                                                      : 8;
            double fPercentStep = (fTop - fBottom) / d;
            for (int nSign = 1; nSign >= -1; nSign -= 2)
            {
                for (int m = nSign > 0 ? 0 : 1; m <= nPlotHeight; m++)
                {
                    double p = nSign * m * fPercentStep;
                    if (nSign > 0 ? p > fTop : p < fBottom)
                        break;
                    double fValue = nSign > 0 ? b + fabs(p * b) / 100.0 : b - fabs(p / 100.0 * b);
                    int y = m_rectPlot.bottom + (int)((fValue - fMin) * nPlotHeight / fRange + 0.5);
                    DrawGridLine(pDC, 2, nAxisX, y, Gf_DoubleToStr(p, nDecimals), h, TRUE, 0);
                }
            }
        }
    }
    else if (m_byScaleMode == SCALE_LOG)
    {
        const int nScreenHeight = ScreenHeight();
        int d = nPlotHeight < nScreenHeight / 12 ? 1
                : nPlotHeight < nScreenHeight / 9 ? 2
                : nPlotHeight < nScreenHeight / 6 ? 4
                : nPlotHeight < nScreenHeight / 3 ? 8
                                                  : 10;
        int nSpacing = nPlotHeight / d;
        for (int nOffset = 5; nSpacing > 0 && nOffset < nPlotHeight; nOffset += nSpacing)
        {
            int y = m_rectPlot.bottom + nOffset;
            DrawGridLine(pDC, 2, nAxisX, y, Gf_DoubleToStr(LogValueAt(y), 2), h, TRUE, 0);
        }
    }
    else
    {
        int u = 0;
        double fTop = fMax;
        if (m_wDecimals >= 3)
        {
            double fAbs = fabs(fTop);
            while (fAbs > 100.0)
            {
                fAbs /= 10.0;
                u++;
            }
        }
        double fUnit = pow(10.0, u);
        double fUnitStep = fStep / fUnit;
        double fFirst = f / fUnit;
        fTop /= fUnit;
        int nTextDecimals = bVolume ? 0 : (m_wGraphType == GRAPH_PRICE_DIVIDE && nDecimals < 2 ? 2 : nDecimals);
        // At most one mark per unit of height: a step below the resolution of
        // the values would otherwise never reach the top.
        for (int m = 0; m <= nPlotHeight; m++)
        {
            double v = fFirst + m * fUnitStep;
            if (v > fTop)
                break;
            double fOffset = (v * fUnit - fMin) * nPlotHeight / fRange;
            int y = m_rectPlot.bottom + (int)(bVolume ? fOffset + 0.5 : fOffset);
            DrawGridLine(pDC, 2, nAxisX, y, Gf_DoubleToStr(fabs(v) < 0.00005 ? 0.0 : v, nTextDecimals), h, TRUE, 0);
        }
        if (u != 0)
        {
            BOOL bMono = IsMonochromePrint(pDC);
            pDC->SetTextColor(bMono ? 0 : m_crValueAxis);
            if (CFont* pFont = StyleFont(GRAPH_STYLE_AXIS_FONT))
                pDC->SelectObject(pFont);
            pDC->SetBkMode(TRANSPARENT);
            CRect rectUnit(m_rectGraph.left, m_rectPlot.bottom + h + 4, m_rectPlot.left - 2, m_rectPlot.bottom);
            Gf_DrawTextInRect(pDC, UnitText(u), -1, rectUnit, DT_RIGHT | DT_BOTTOM);
        }
    }
    pDC->RestoreDC(nSaved);
    return nLabelWidth;
}

// ---- Name label -------------------------------------------------------------------------------------

int CGraph::DrawNameLabel(int x, int y, int nSide, CDC* pDC, int nUnused)
{
    int nWidth = 4 * Style(GRAPH_STYLE_NAME_WIDTH);
    if (pDC == NULL || m_pPane == NULL)
        return nWidth;
    x -= 1;
    // The label stands at the top of the side column, which is as wide as the
    // value axis's labels when they stand on the same side.
    int nRoom = nWidth;
    if (IsShowValueAxis() && (IsValueAxisRight() != FALSE) == (nSide == 4))
        nRoom = std::max(nRoom, Style(GRAPH_STYLE_LABEL_WIDTH) + 4);
    int nBottom = y - Style(GRAPH_STYLE_NAME_HEIGHT) - 2;
    CRect rect = nSide == 4 ? CRect(x - nRoom, y, x, nBottom) : CRect(x, y, x + nRoom, nBottom);
    int nSaved = pDC->SaveDC();
    if (CFont* pFont = StyleFont(GRAPH_STYLE_NAME_FONT))
        pDC->SelectObject(pFont);
    pDC->SetTextColor(IsMonochromePrint(pDC) ? 0 : m_pPane->m_crIndicatorName);
    CRect rectClip = m_rectGraph;
    rectClip.NormalizeRect();
    pDC->IntersectClipRect(&rectClip);
    pDC->SetBkMode(TRANSPARENT);
    CString strName = GetGraphName();
    int nLength = strName.GetLength() > 31 ? Gf_GbkCut(strName, strName.GetLength(), 31) : strName.GetLength();
    if (nLength > 6 && pDC->GetTextExtent(strName, nLength).cx > nRoom)
    {
        // Cut after the last whole character that fits the column; the first six
        // bytes always show. (A cut at six bytes left a double-byte name three
        // letters of a column four letters wide: "双向成交量" showed as "双向成".)
        int nCut = 0;
        while (nCut < nLength)
        {
            const int nNext = nCut + (((unsigned char)strName[nCut] >= 0x81 && nCut + 1 < nLength) ? 2 : 1);
            if (nNext > 6 && pDC->GetTextExtent(strName, nNext).cx > nRoom)
                break;
            nCut = nNext;
        }
        nLength = nCut;
    }
    Gf_DrawTextInRect(pDC, strName, nLength, rect, DT_CENTER | DT_TOP);
    pDC->RestoreDC(nSaved);
    return nWidth;
}

// ---- Title row and legend ---------------------------------------------------------------------------

void CGraph::CollectTitleTexts(CGraph* pGraph, CDC* pDC, CStringArray& arTexts, CDWordArray& arColours)
{
    BOOL bMono = IsMonochromePrint(pDC);
    BOOL bPrinting = pDC->IsPrinting();
    GraphTitleHooks& hooks = Gf_GetGraphTitleHooks();
    switch (TitleKindOf(pGraph))
    {
    case TITLE_FORMULA:
    {
        CStringArray arNames;
        CDWordArray arLineColours;
        if (hooks.pfnFormulaLines != nullptr)
            hooks.pfnFormulaLines(pGraph, arNames, arLineColours);
        for (INT_PTR i = 0; i < arNames.GetSize(); i++)
        {
            if (arNames[i].IsEmpty())
                continue;
            arTexts.Add(arNames[i]);
            arColours.Add(bMono ? 0 : (i < arLineColours.GetSize() ? arLineColours[i] : pGraph->GetLineColor((int)i)));
        }
        break;
    }
    case TITLE_SPECIAL_VOLUME:
    {
        CString strText;
        pGraph->GetValueText(NULL, &strText);
        arTexts.Add(strText);
        arColours.Add(bPrinting ? 0 : pGraph->GetTitleColor());
        break;
    }
    case TITLE_TIME:
    {
        CString strFirst, strSecond;
        if (hooks.pfnTimeLegend != nullptr)
            hooks.pfnTimeLegend(pGraph, strFirst, strSecond);
        arTexts.Add(strFirst);
        arColours.Add(bPrinting ? 0 : pGraph->GetLineColor(0));
        arTexts.Add(strSecond);
        arColours.Add(bPrinting ? 0 : pGraph->GetLineColor(1));
        break;
    }
    default:
    {
        CString strText;
        pGraph->GetValueText(NULL, &strText);
        arTexts.Add(strText);
        arColours.Add(bMono ? 0 : pGraph->GetTitleColor());
        break;
    }
    }
}

int CGraph::DrawTitleRow(CDC* pDC, int nLeft, int nTop, int nLineHeight, const CStringArray& arTexts,
                         const CDWordArray& arColours)
{
    // The texts stand on the row's bottom edge. They are placed by that edge
    // itself: y grows upwards here, and a text placed at the bottom of a
    // rectangle by the system lands a line below the row, outside the area the
    // title clears and the legend's hit test covers (a changed title then
    // stayed on the screen under the new one).
    const int yBottom = nTop - nLineHeight - 1;
    const UINT nOldAlign = pDC->SetTextAlign(TA_LEFT | TA_BOTTOM | TA_NOUPDATECP);
    int x = nLeft;
    int nRight = nLeft;
    for (INT_PTR i = 0; i < arTexts.GetSize(); i++)
    {
        int nWidth = pDC->GetTextExtent(arTexts[i]).cx;
        pDC->SetTextColor(arColours[i]);
        pDC->TextOut(x, yBottom, arTexts[i]);
        nRight = x + nWidth + 4;
        x = nRight + 3;
    }
    pDC->SetTextAlign(nOldAlign);
    return nRight;
}

void CGraph::DrawTitle(CDC* pDC, int nFlag)
{
    if (pDC == NULL || m_pPane == NULL)
        return;
    // The pane keeps what lies under the row for its cursor's moves.
    CGraphTitleScope scope(m_pPane, this, pDC);
    if (!m_bShowLegend)
        return;
    if ((long long)m_nFirstIndex + m_pPane->m_nCursorBar > m_nLastIndex)
        return;
    int nSaved = pDC->SaveDC();
    CRect rectClip = m_rectGraph;
    rectClip.NormalizeRect();
    pDC->IntersectClipRect(&rectClip);
    pDC->SelectObject(&m_pPane->m_fontLegend);
    TEXTMETRIC tm;
    memset(&tm, 0, sizeof(tm));
    pDC->GetTextMetrics(&tm);
    int nLineHeight = tm.tmHeight + tm.tmExternalLeading;
    KeepLegendLineHeight(pDC, nLineHeight);
    int nLeft = m_rectPlot.left + 6;
    int nTop = m_rectGraph.top - 1;
    BOOL bMono = IsMonochromePrint(pDC);
    if (!bMono)
    {
        pDC->SetBkColor(m_crBack);
        CRect rectLegend = m_rectLegend;
        rectLegend.NormalizeRect();
        if (!rectLegend.IsRectEmpty())
        {
            CRect rectFill(nLeft, nTop - nLineHeight - 1, m_rectLegend.right, nTop);
            pDC->FillSolidRect(&rectFill, m_crBack);
        }
    }
    pDC->SetBkMode(TRANSPARENT);

    CStringArray arTexts;
    CDWordArray arColours;
    CollectTitleTexts(this, pDC, arTexts, arColours);
    int nRight = DrawTitleRow(pDC, nLeft, nTop, nLineHeight, arTexts, arColours);
    if (TitleKindOf(this) == TITLE_PLAIN)
    {
        CRect rectPeriod = m_rectPeriodTitle;
        rectPeriod.NormalizeRect();
        if (m_rectPlot.Width() < rectPeriod.Width() + (nRight - nLeft))
        {
            // Too narrow for both: the title text joins the row.
            m_bShowPeriodTitle = 0;
            CStringArray arJoined;
            CString strJoined;
            strJoined.Format("%s %s", (LPCTSTR)arTexts[0], (LPCTSTR)m_strTitle);
            arJoined.Add(strJoined);
            nRight = DrawTitleRow(pDC, nLeft, nTop, nLineHeight, arJoined, arColours);
        }
        else if (m_wGraphType != GRAPH_VOLUME)
            m_bShowPeriodTitle = 1;
    }
    int nWidest = nRight;
    int nRowTop = nTop;
    for (INT_PTR i = 0; i < m_arrOverlays.GetSize(); i++)
    {
        CGraph* pOverlay = (CGraph*)m_arrOverlays[i];
        if (pOverlay == NULL)
            continue;
        nRowTop -= nLineHeight;
        CStringArray arRow;
        CDWordArray arRowColours;
        if (TitleKindOf(pOverlay) == TITLE_FORMULA)
            CollectTitleTexts(pOverlay, pDC, arRow, arRowColours);
        else
        {
            CString strText;
            pOverlay->GetValueText(NULL, &strText);
            arRow.Add(strText);
            arRowColours.Add(pDC->IsPrinting() ? 0 : pOverlay->GetTitleColor());
        }
        int nRowRight = DrawTitleRow(pDC, nLeft, nRowTop, nLineHeight, arRow, arRowColours);
        if (nRowRight > nWidest)
            nWidest = nRowRight;
    }
    m_rectLegend.SetRect(nLeft, nTop, nWidest, nRowTop - nLineHeight - 1);
    pDC->RestoreDC(nSaved);
}

BOOL CGraph::LegendLineKey(CDC* pDC, LegendLineHeight* pKey)
{
    *pKey = LegendLineHeight();
    if (m_pPane == NULL || m_pPane->m_fontLegend.GetSafeHandle() == NULL ||
        !m_pPane->m_fontLegend.GetLogFont(&pKey->lf))
        return FALSE;
    pKey->sizeWindow = pDC->GetWindowExt();
    pKey->sizeViewport = pDC->GetViewportExt();
    return TRUE;
}

void CGraph::KeepLegendLineHeight(CDC* pDC, int nHeight)
{
    LegendLineHeight key;
    m_bLegendLineKnown = LegendLineKey(pDC, &key);
    key.nLineHeight = nHeight;
    m_legendLine = key;
}

BOOL CGraph::LegendLineHeightIn(CDC* pDC, int* pnHeight)
{
    LegendLineHeight key;
    if (pDC == NULL || !LegendLineKey(pDC, &key))
        return FALSE;
    if (m_bLegendLineKnown && memcmp(&key.lf, &m_legendLine.lf, sizeof(key.lf)) == 0 &&
        key.sizeWindow == m_legendLine.sizeWindow && key.sizeViewport == m_legendLine.sizeViewport)
    {
        *pnHeight = m_legendLine.nLineHeight;
        return TRUE;
    }
    // Selecting a font costs about as much as drawing a small column: measured once here.
    CFont* pOldFont = pDC->SelectObject(&m_pPane->m_fontLegend);
    TEXTMETRIC tm = {};
    pDC->GetTextMetrics(&tm);
    if (pOldFont != NULL)
        pDC->SelectObject(pOldFont);
    *pnHeight = tm.tmHeight + tm.tmExternalLeading;
    KeepLegendLineHeight(pDC, *pnHeight);
    return TRUE;
}

int CGraph::HitTestLegend(int x, int y)
{
    CRect rectLegend = m_rectLegend;
    rectLegend.NormalizeRect();
    if (rectLegend.IsRectEmpty())
        return -1;
    CDC* pDC = GetPaneDC();
    if (pDC == NULL)
        return -1;
    m_pPane->PrepareDC(pDC);
    int nRows = (int)m_arrOverlays.GetSize() + 1;
    int r = rectLegend.Height() / nRows;
    int nTop = rectLegend.bottom; // the top in the pane's mapping
    int nResult = -1;
    for (int i = 0; i < nRows && nResult < 0; i++)
    {
        CRect row(m_rectPlot.left + 6, nTop - i * r, m_rectLegend.right, nTop - i * r - r);
        pDC->LPtoDP(&row);
        row.NormalizeRect();
        if (row.PtInRect(CPoint(x, y)))
            nResult = i;
    }
    ReleasePaneDC(pDC);
    return nResult;
}

// ---- Times of records ---------------------------------------------------------------------------------

void* CGraph::GetVisibleRecords(int* pnFirst, int* pnLast, WORD* pwCount)
{
    int nLast = m_nLastIndex;
    int nCount = m_nLastIndex - m_nFirstIndex + 1;
    WORD wCount = (WORD)(nCount < 0 ? 0 : (nCount > 0xFFFF ? 0xFFFF : nCount));
    void* pRecords = wCount > 0 ? GetPeriodData(&nLast, &wCount) : NULL;
    if (pRecords == NULL || wCount == 0)
        return NULL;
    *pnFirst = nLast - wCount + 1;
    *pnLast = nLast;
    *pwCount = wCount;
    return pRecords;
}

size_t CGraph::RecordSizeOf(int nPeriod) const
{
    if (Gf_IsPriceArithmeticType(m_wGraphType))
        return sizeof(ResultItem);
    return nPeriod == 0 ? sizeof(CTickRecord) : sizeof(CPeriodRecord);
}

CTime CGraph::GetCursorTime(CTime* pTime, int nIndex)
{
    int nFirst = 0, nLast = 0;
    WORD wCount = 0;
    void* pRecords = GetVisibleRecords(&nFirst, &nLast, &wCount);
    CTime time;
    if (pRecords == NULL)
        time = CTime::GetCurrentTime();
    else
    {
        int i = nIndex < nFirst ? nFirst : (nIndex > nLast ? nLast : nIndex);
        int nPeriod = GetPeriod();
        size_t nSize = RecordSizeOf(nPeriod);
        INT32 nTime = *(const INT32*)((const BYTE*)pRecords + (size_t)(i - nFirst) * nSize);
        time = CTime::FromTime32(nPeriod == 0 ? nTime : (INT32)Gf_BeijingMinuteStart(nTime));
    }
    if (pTime != NULL)
        *pTime = time;
    return time;
}

int CGraph::GetCursorIndex(CTime time)
{
    int nFirst = 0, nLast = 0;
    WORD wCount = 0;
    void* pRecords = GetVisibleRecords(&nFirst, &nLast, &wCount);
    if (pRecords == NULL)
        return 0;
    int nPeriod = GetPeriod();
    size_t nSize = RecordSizeOf(nPeriod);
    auto RecordTime = [&](int i) -> long long {
        INT32 nTime = *(const INT32*)((const BYTE*)pRecords + (size_t)i * nSize);
        return nPeriod == 0 ? nTime : (long long)Gf_BeijingMinuteStart(nTime);
    };
    long long t = time.GetTime();
    long long r0 = RecordTime(0);
    if (m_wGraphType == GRAPH_TIME)
    {
        BEIJING_TIME_FIELDS a = SplitTime((INT32)t), b = SplitTime((INT32)r0);
        int nMinutes = a.nHour * 60 + a.nMinute, nFirstMinutes = b.nHour * 60 + b.nMinute;
        if (nMinutes == nFirstMinutes)
            return nFirst;
        if (nMinutes < nFirstMinutes)
            return nFirst - 1;
    }
    if (r0 > t && nPeriod != 0)
        return nFirst - 1;
    if (r0 == t)
        return nFirst;
    BOOL bLater = nPeriod == 0 || m_wGraphType == GRAPH_TIME;
    for (int i = 1; i < wCount; i++)
    {
        long long ti = RecordTime(i);
        if (ti == t || (bLater && ti > t))
            return nFirst + i;
    }
    return nLast + 1;
}

const char* CGraph::FormatBarTime(CTime time, int nPeriod)
{
    static char s_szText[32];
    BEIJING_TIME_FIELDS t;
    Gf_SplitBeijingTime(time.GetTime(), t);
    if (nPeriod == 0)
        snprintf(s_szText, sizeof(s_szText), "%02d:%02d:%02d", t.nHour, t.nMinute, t.nSecond);
    else if (nPeriod >= 1440)
        snprintf(s_szText, sizeof(s_szText), "%d/%02d/%02d", t.nYear, t.nMonth, t.nDay);
    else
        snprintf(s_szText, sizeof(s_szText), "%02d:%02d", t.nHour, t.nMinute);
    return s_szText;
}

BOOL CGraph::NextRecordTime(const void* pRecord, CTime* pTime, BOOL bPeriod)
{
    static const BYTE* s_pPosition = NULL;
    if (pRecord != NULL)
        s_pPosition = (const BYTE*)pRecord;
    if (s_pPosition == NULL)
        return FALSE;
    INT32 nTime = *(const INT32*)s_pPosition;
    if (bPeriod)
    {
        if (nTime <= 0)
            return FALSE;
        if (pTime != NULL)
            *pTime = CTime::FromTime32((INT32)Gf_BeijingMinuteStart(nTime));
        s_pPosition += sizeof(CPeriodRecord);
        return TRUE;
    }
    if (pTime != NULL)
        *pTime = CTime::FromTime32(nTime);
    s_pPosition += sizeof(CTickRecord);
    return TRUE;
}

CTime CGraph::GetRecordTimeAt(const void* pRecords, int nIndex, int nPeriod)
{
    if (pRecords == NULL || nIndex < 0)
        return CTime::GetCurrentTime();
    INT32 nTime = ((const CPeriodRecord*)pRecords)[nIndex].m_time;
    if (nTime <= 0)
        return CTime::GetCurrentTime();
    if (nPeriod == 1440 || nPeriod == 7200 || nPeriod == 28800)
        return CTime::FromTime32((INT32)Gf_BeijingDayStart(nTime));
    if (nPeriod == 0)
        return CTime::FromTime32(nTime);
    return CTime::FromTime32((INT32)Gf_BeijingMinuteStart(nTime));
}
