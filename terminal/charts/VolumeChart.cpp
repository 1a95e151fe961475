// CVolumeChart: volumes of bars and ticks, the bars, the live bar and the texts.
#include "TickChart.h"

#include "GoodsPriceManager.h"
#include "GraphPane.h"
#include "TimeHelpers.h"
#include "ZoneTime.h"

#include <stdio.h>

// Turns bar or tick records into volumes and draws them as bars rising from the bottom of the
// plot. GetVolumeValue is the shared reader: a call with a record pointer starts a walk, and later
// calls with NULL step on through a cursor kept in the object. ReadData uses it for the value
// range, DrawPureGraph for the stored bars and GetTimeText for a single bar. The live bar takes
// another path: UpdateNewestRecord fetches its figures from the price manager and DrawRecord draws
// them. Walks must not be interleaved, as they share the cursor, the previous tick's total and its
// price.
IMPLEMENT_SERIAL(CVolumeChart, CGraph, 0)

namespace
{
// Pane style entries of the volume bars.
const int kStyleRising = 7;
const int kStyleFalling = 8;
const int kStyleUnchanged = 9;

// A colour equal to the background is drawn complemented.
COLORREF AgainstBackground(COLORREF cr, COLORREF crBack)
{
    // The mask keeps the top byte of the COLORREF zero: black on black (0x000000) becomes
    // 0xFFFFFF.
    return cr == crBack ? (~cr & 0xFFFFFF) : cr;
}
} // namespace

CVolumeChart::CVolumeChart() : m_nPrevTickPrice(0)
{
    m_wDecimals = 0;
    m_wGraphType = GRAPH_VOLUME;
}

CVolumeChart::CVolumeChart(const CRect& rect, CGraphPane* pPane) : CGraph(rect, pPane), m_nPrevTickPrice(0)
{
    m_wDecimals = 0;
    m_wGraphType = GRAPH_VOLUME;
}

CVolumeChart::~CVolumeChart() {}

void CVolumeChart::Serialize(CArchive& ar)
{
    CGraph::Serialize(ar);
}

CString CVolumeChart::GetGraphName()
{
    return "成交量";
}

const char* CVolumeChart::GetLegendText(int* pnLength)
{
    if (pnLength != NULL)
        *pnLength = 1;
    return "Volume";
}

WORD CVolumeChart::GetDecimals()
{
    return 0;
}

void CVolumeChart::Draw(CDC* pDC, int nFlag)
{
    // Set again on each draw, so a scale mode chosen elsewhere does not last. ReadData puts the
    // floor at 0, which a logarithmic scale cannot show.
    m_byScaleMode = SCALE_LINEAR;
    CGraph::Draw(pDC, nFlag);
}

// Returns FALSE for an invalid record, but the cursor has already moved on, so the caller just
// continues with the next call. There is no end check here: the caller must stop after wCount
// bars, or after wCount - 1 ticks. For a tick walk it must also set m_nPrevTickPrice to 0 first.
BOOL CVolumeChart::GetVolumeValue(float* pfValue, int nPeriod, int* pnDirection, const void* pRecords, CTime* pTime)
{
    if (pRecords != NULL)
    {
        // The first tick yields no volume of its own; its running total is the base for the
        // second.
        m_pVolumeCursor = (const BYTE*)pRecords;
        if (nPeriod == 0)
            m_nBaseTickVolume = ((const CTickRecord*)pRecords)->m_nVolume;
    }
    if (m_pVolumeCursor == NULL)
        return FALSE;
    if (nPeriod != 0)
    {
        const CPeriodRecord* pBar = (const CPeriodRecord*)m_pVolumeCursor;
        m_pVolumeCursor += sizeof(CPeriodRecord);
        if (pBar->m_byInvalid)
            return FALSE;
        *pfValue = (float)(DWORD)pBar->m_nVolume;
        // A bar rises or falls as its candle does: its close against its open.
        *pnDirection = pBar->m_nClose > pBar->m_nOpen ? 1 : (pBar->m_nClose < pBar->m_nOpen ? -1 : 0);
        if (pTime != NULL)
        {
            BEIJING_TIME_FIELDS t;
            Gf_SplitBeijingTime(pBar->m_time, t);
            // For these periods only the bar's date is used; the time of day is filled in from the
            // current clock.
            if (nPeriod == 1440 || nPeriod == 7200 || nPeriod == 28800)
            {
                BEIJING_TIME_FIELDS now;
                Gf_SplitBeijingTime(CTime::GetCurrentTime().GetTime(), now);
                *pTime = CTime(CZoneTime::MakeTime(t.nYear, t.nMonth, t.nDay, now.nHour, now.nMinute, now.nSecond));
            }
            else
                *pTime = CTime(CZoneTime::MakeTime(t.nYear, t.nMonth, t.nDay, t.nHour, t.nMinute, 0));
        }
        return TRUE;
    }

    // Ticks: the value belongs to the tick after the cursor.
    const CTickRecord* pTick = (const CTickRecord*)m_pVolumeCursor + 1;
    // The cursor moves before the validity test, so an invalid tick is stepped over while the base
    // total and price stay those of the last valid one.
    m_pVolumeCursor += sizeof(CTickRecord);
    if (pTick->m_byInvalid)
        return FALSE;
    // The difference is taken from the last tick that counted, so a skipped
    // tick's figures never enter a volume. The day's first tick, and a tick
    // whose total lies below that tick's (the server began counting again: a
    // new day whose first tick went unmarked or unseen), bring their whole total.
    if ((pTick->m_byFlags & 0x01) || (long long)pTick->m_nVolume < m_nBaseTickVolume)
        *pfValue = (float)pTick->m_nVolume;
    else
        *pfValue = (float)((long long)pTick->m_nVolume - m_nBaseTickVolume);
    // Totals 100, 130, 150 (invalid), 170 give 30, a skip, then 40. If the next total is 20, it is
    // below 170 and counts as 20.
    m_nBaseTickVolume = pTick->m_nVolume;
    // Zero means that no price has been seen in this walk, so the first tick returned is flat. The
    // base tick's price is not compared.
    if (m_nPrevTickPrice == 0)
    {
        m_nPrevTickPrice = pTick->m_nPrice;
        *pnDirection = 0;
    }
    else
    {
        *pnDirection = m_nPrevTickPrice < pTick->m_nPrice ? 1 : (m_nPrevTickPrice > pTick->m_nPrice ? -1 : 0);
        m_nPrevTickPrice = pTick->m_nPrice;
    }
    if (pTime != NULL)
        *pTime = pTick->GetTime();
    return TRUE;
}

// Raises *pfMax only when a volume exceeds the value passed in, then adds a thirtieth as headroom:
// 3000 becomes 3100. The minimum is set to 0, so that bar heights stay proportional to volume.
void CVolumeChart::ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin)
{
    // Ticks give one volume fewer than records. With no records this is -1 and the loop does not
    // run.
    const int n = nPeriod == 0 ? wCount - 1 : wCount;
    m_nPrevTickPrice = 0;
    for (int i = 0; pRecords != NULL && i < n; i++)
    {
        float v = 0.0f;
        int nDirection = 0;
        if (!GetVolumeValue(&v, nPeriod, &nDirection, i == 0 ? pRecords : NULL, NULL))
            continue;
        if (v > *pfMax)
            *pfMax = v;
        // The base value is left as it was when the first record is invalid.
        if (i == 0)
            m_fBaseValue = v;
    }
    *pfMin = 0.0f;
    *pfMax += *pfMax / 30;
}

void CVolumeChart::DrawPureGraph(CRect* pRect, CDC* pDC)
{
    if (pDC == NULL || pRect == NULL || m_nLastIndex < m_nFirstIndex)
        return;
    const int nPeriod = GetPeriod();
    // Ticks need one record more, the one before the first visible tick, to take the first
    // difference from.
    const int nAsked = m_nLastIndex - m_nFirstIndex + 1 + (nPeriod == 0 ? 1 : 0);
    int nLast = m_nLastIndex;
    // The count travels as a WORD, so a larger request is capped rather than wrapped round.
    WORD wCount = (WORD)(nAsked > 0xFFFF ? 0xFFFF : nAsked);
    const void* pRecords = GetPeriodData(&nLast, &wCount);
    if (pRecords == NULL || wCount == 0)
        return;
    // When fewer records arrive than were asked for, the first index moves forward by the
    // shortfall: for bars -100 to -1 with 60 delivered, it becomes -60. GetTimeText adds its
    // position to this index, so it has to match the first bar drawn.
    m_nFirstIndex += nAsked - wCount;
    if (m_nFirstIndex >= 0)
        return;

    int nSaved = pDC->SaveDC();
    CRect rectClip = *pRect;
    rectClip.NormalizeRect();
    pDC->IntersectClipRect(&rectClip);
    const BOOL bPaper = pDC->IsPrinting();
    const COLORREF crBack = m_pPane != NULL ? m_pPane->m_crBackground : RGB(0, 0, 0);
    const int w = (int)m_fBarWidth;
    if (w > 1)
        pDC->SelectStockObject(NULL_PEN);
    const int nBottom = m_rectPlot.bottom;
    float x = (float)m_rectPlot.left;
    m_nPrevTickPrice = 0;
    const int nBars = nPeriod == 0 ? wCount - 1 : wCount;
    // x is a bar's centre and advances as a float, so fractional widths do not build up a rounding
    // error. It also advances past invalid records, which leave a gap.
    for (int i = 0; i < nBars; i++, x += m_fBarWidth)
    {
        float v = 0.0f;
        int nDirection = 0;
        if (!GetVolumeValue(&v, nPeriod, &nDirection, i == 0 ? pRecords : NULL, NULL))
            continue;
        const int y = ValueY(v);
        const int nLeft = (int)(x - m_fBarWidth / 2);
        COLORREF cr = nDirection < 0 ? (COLORREF)Style(kStyleFalling)
                                     : (nDirection > 0 ? (COLORREF)Style(kStyleRising) : RGB(255, 255, 255));
        // Below two pixels there is no room for a box, so the bar is a single vertical line.
        if (w < 2)
        {
            CPen pen(PS_SOLID, 1, bPaper ? RGB(0, 0, 0) : AgainstBackground(cr, crBack));
            CPen* pOldPen = pDC->SelectObject(&pen);
            pDC->MoveTo(nLeft, y);
            pDC->LineTo(nLeft, nBottom - 1);
            // The old pen goes back before the local one is destroyed, since GDI does not delete
            // an object that is still selected.
            pDC->SelectObject(pOldPen);
        }
        else if (nDirection < 0)
        {
            const COLORREF crFill = bPaper ? RGB(0, 0, 0) : cr;
            CPen pen(PS_SOLID, 1, crFill);
            CBrush brush(crFill);
            CPen* pOldPen = pDC->SelectObject(&pen);
            CBrush* pOldBrush = pDC->SelectObject(&brush);
            // Rectangle leaves out the right edge, so the bar covers w pixels, from nLeft + 1 to
            // nLeft + w.
            pDC->Rectangle(nLeft + 1, nBottom - 1, nLeft + w + 1, y);
            pDC->SelectObject(pOldBrush);
            pDC->SelectObject(pOldPen);
        }
        else
        {
            CPen pen(PS_SOLID, 1, bPaper ? RGB(0, 0, 0) : AgainstBackground(cr, crBack));
            CPen* pOldPen = pDC->SelectObject(&pen);
            CGdiObject* pOldBrush = pDC->SelectStockObject(NULL_BRUSH);
            pDC->Rectangle(nLeft + 1, nBottom - 1, nLeft + w + 1, y);
            pDC->SelectObject(pOldBrush);
            pDC->SelectObject(pOldPen);
        }
    }
    pDC->RestoreDC(nSaved);
}

// Draws one bar with the same geometry as DrawPureGraph, but with x given as a whole-pixel centre.
// Only the sign of nDirection counts.
void CVolumeChart::DrawVolumeBar(CDC* pDC, int x, int y, int nDirection)
{
    if (pDC == NULL)
        return;
    const int nLeft = (int)((float)x - m_fBarWidth / 2);
    const int w = (int)m_fBarWidth;
    const int nBottom = m_rectPlot.bottom;
    const COLORREF cr = (COLORREF)Style(nDirection < 0 ? kStyleFalling : (nDirection > 0 ? kStyleRising : kStyleUnchanged));
    int nSaved = pDC->SaveDC();
    CPen pen(PS_SOLID, 1, cr);
    pDC->SelectObject(&pen);
    if (w < 2)
    {
        pDC->MoveTo(nLeft, y);
        pDC->LineTo(nLeft, nBottom - 1);
    }
    else if (nDirection < 0)
    {
        CBrush brush(cr);
        pDC->SelectObject(&brush);
        pDC->Rectangle(nLeft + 1, nBottom - 1, nLeft + w + 1, y);
        // The DC is restored inside this branch because the brush lives only in this block and
        // must be deselected before it is destroyed.
        pDC->RestoreDC(nSaved);
        return;
    }
    else
    {
        pDC->SelectStockObject(NULL_BRUSH);
        pDC->Rectangle(nLeft + 1, nBottom - 1, nLeft + w + 1, y);
    }
    pDC->RestoreDC(nSaved);
}

// Returns a pair of floats, volume and direction, in the layout DrawRecord reads. The buffer is
// static and shared by all volume charts, so the pair holds only until the next call. The range is
// widened if the volume falls outside it.
void* CVolumeChart::UpdateNewestRecord(int, void*, float* pfMax, float* pfMin, WORD)
{
    static float s_fValues[2];
    if (GpGoodsPriceManager == NULL || m_pPane == NULL)
        return NULL;
    const WORD wGoods = GetGoodsId();
    int nVolume = 0;
    GpGoodsPriceManager->GetTitleValue(wGoods, 12, &nVolume);
    s_fValues[0] = (float)nVolume;
    s_fValues[1] = (float)GpGoodsPriceManager->CompareLastPrice(wGoods);
    if (s_fValues[0] > *pfMax)
        *pfMax = s_fValues[0];
    else if (s_fValues[0] < *pfMin)
        *pfMin = s_fValues[0];
    return s_fValues;
}

// pRecord must be the float pair from UpdateNewestRecord, not a stored bar or tick record.
void CVolumeChart::DrawRecord(CDC* pDC, float x, void* pRecord, int)
{
    if (pDC == NULL || pRecord == NULL)
        return;
    const float* pfValues = (const float*)pRecord;
    DrawVolumeBar(pDC, (int)x, ValueY(pfValues[0]), (int)pfValues[1]);
}

// On failure the outputs are left untouched, so callers should preset them to NULL. On success
// they point to static buffers that the next call overwrites; the caller must not free them.
void CVolumeChart::GetTimeText(int nPos, const char** ppText, const double** ppValues, const BYTE** ppFlags)
{
    static char s_szTime[16];
    static double s_dVolume;
    static const BYTE s_byKinds[2] = {4, 0};
    const int nPeriod = GetPeriod();
    // A tick's volume needs the tick before it as the base, hence two records.
    const int nNeeded = nPeriod == 0 ? 2 : 1;
    int nLast = m_nFirstIndex + nPos;
    const int nAskedLast = nLast;
    WORD wCount = (WORD)nNeeded;
    const void* pRecords = GetPeriodData(&nLast, &wCount);
    // Gives up if the data source moved the last index, as the text would then describe another
    // bar than the one asked for.
    if (pRecords == NULL || wCount < nNeeded || nLast != nAskedLast)
        return;
    float v = 0.0f;
    int nDirection = 0;
    CTime time(0);
    m_nPrevTickPrice = 0;
    if (!GetVolumeValue(&v, nPeriod, &nDirection, pRecords, &time) || time.GetTime() < 0)
        return;
    BEIJING_TIME_FIELDS t;
    Gf_SplitBeijingTime(time.GetTime(), t);
    // The three long periods show month and day, ticks show seconds, and the other periods show
    // hours and minutes.
    if (nPeriod == 28800 || nPeriod == 7200 || nPeriod == 1440)
        snprintf(s_szTime, sizeof(s_szTime), "%02d/%02d", t.nMonth, t.nDay);
    else if (nPeriod == 0)
        snprintf(s_szTime, sizeof(s_szTime), "%02d:%02d:%02d", t.nHour, t.nMinute, t.nSecond);
    else
        snprintf(s_szTime, sizeof(s_szTime), "%02d:%02d", t.nHour, t.nMinute);
    s_dVolume = (double)(long long)v;
    if (ppText != NULL)
        *ppText = s_szTime;
    if (ppValues != NULL)
        *ppValues = &s_dVolume;
    if (ppFlags != NULL)
        *ppFlags = s_byKinds;
}

void CVolumeChart::GetValueText(CTime*, CString* pText)
{
    if (m_pPane == NULL || pText == NULL)
        return;
    // These stay NULL if GetTimeText finds no bar, and *pText then keeps its old content.
    const char* pszTime = NULL;
    const double* pdValue = NULL;
    GetTimeText(m_pPane->m_nCursorBar, &pszTime, &pdValue, NULL);
    if (pszTime != NULL && pdValue != NULL)
        pText->Format("%s %ld", pszTime, (long)*pdValue);
}
