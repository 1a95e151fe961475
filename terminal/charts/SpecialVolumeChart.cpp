// CSpecialVolumeChart: range, bars, the live bar, value text and tip of the
// intraday volume chart.
#include "SpecialVolumeChart.h"

#include "GraphDataMgr.h"
#include "GraphPane.h"

#include <limits.h>
#include <stdio.h>

// Draws the volumes of the time chart's minute records as vertical lines, each placed by its
// minute slot. The full pass and the live update share one form, two floats {hhmm, volume}:
// DrawPureGraph builds it for each record, UpdateNewestRecord returns it, and DrawRecord turns it
// into a bar. DrawRecord keeps the previous volume and a running sum between calls, so bars have
// to reach it in time order for the colours to mean anything. ShowTip repeats the x and width
// calculation of the drawing, so the two must change together.
IMPLEMENT_SERIAL(CSpecialVolumeChart, CTimeChart, 0)

CPoint CSpecialVolumeChart::s_ptLastTip(0, 0);

namespace
{
// A bar's volume: 0 for a no-data bar.
float BarVolume(const CPeriodRecord& r)
{
    return (r.m_byInvalid || r.m_nVolume == 0) ? 0.0f : (float)(DWORD)r.m_nVolume;
}

// Packs the time as a decimal number, hour times 100 plus minute: 14:05 gives 1405.
int HhmmOf(const CPeriodRecord& r)
{
    CTime t = r.GetTime();
    return t.GetHour() * 100 + t.GetMinute();
}
} // namespace

CSpecialVolumeChart::CSpecialVolumeChart() : m_nVolumeSum(0), m_nLastVolume(0)
{
    m_wGraphType = GRAPH_SPECIAL_VOLUME;
    m_wDecimals = 0;
}

CSpecialVolumeChart::CSpecialVolumeChart(const CRect& rect, CGraphPane* pPane)
    : CTimeChart(rect, pPane), m_nVolumeSum(0), m_nLastVolume(0)
{
    m_wGraphType = GRAPH_SPECIAL_VOLUME;
    m_wDecimals = 0;
}

CSpecialVolumeChart::~CSpecialVolumeChart() {}

void CSpecialVolumeChart::Serialize(CArchive& ar)
{
    CTimeChart::Serialize(ar);
    // Set again after the base call, so volumes stay whole numbers whatever that call leaves here.
    m_wDecimals = 0;
}

WORD CSpecialVolumeChart::GetDecimals()
{
    return 0;
}

CString CSpecialVolumeChart::GetGraphName()
{
    return "成交量";
}

void CSpecialVolumeChart::ScrollTo(int, int) {}

BOOL CSpecialVolumeChart::ScrollBars(int)
{
    return 0;
}

void* CSpecialVolumeChart::CalcLayout()
{
    m_byScaleMode = SCALE_LINEAR;
    return CTimeChart::CalcLayout();
}

// Only widens the limits passed in; when no record counts, they get just the clamp and the margin
// below.
void CSpecialVolumeChart::ReadData(void* pRecords, WORD wCount, int, float* pfMax, float* pfMin)
{
    const CPeriodRecord* p = (const CPeriodRecord*)pRecords;
    for (int i = 0; p != NULL && i < wCount; i++)
    {
        if (p[i].m_byInvalid)
            continue;
        const float v = (float)(DWORD)p[i].m_nVolume;
        if (v > *pfMax)
            *pfMax = v;
        if (v < *pfMin)
            *pfMin = v;
    }
    if (p != NULL && wCount > 0)
        m_fBaseValue = (float)(DWORD)p[0].m_nVolume;
    // The clamp comes before the margin, which is a 30th of the span added on top: limits 0 and
    // 300 become 0 and 310.
    if (*pfMin < 0.0f)
        *pfMin = 0.0f;
    *pfMax += (*pfMax - *pfMin) / 30;
}

int CSpecialVolumeChart::VolumeBarWidth() const
{
    // Integer division: a plot 960 wide gives 4, one 720 wide gives 3, and one 719 wide falls to
    // the minimum of 2.
    const int w = m_rectPlot.Width() / 240;
    return w < 3 ? 2 : w;
}

void CSpecialVolumeChart::DrawPureGraph(CRect*, CDC* pDC)
{
    if (pDC == NULL || m_nLastIndex < m_nFirstIndex)
        return;
    m_nRecordPos = m_nLastIndex;
    int nSaved = pDC->SaveDC();
    // The clip is made from a normalized copy, so m_rectPlot keeps its own orientation for the
    // coordinate code. RestoreDC lifts the clip again.
    CRect rectClip = m_rectPlot;
    rectClip.NormalizeRect();
    pDC->IntersectClipRect(&rectClip);
    for (int i = 0; m_pRecords != NULL && i < m_iCurrentScreenDataCount; i++)
    {
        // Placed by minute, not by index, so a missing minute leaves a gap. Slot 30 with a bar
        // width of 2.5 lies 75 right of the plot's left edge.
        const float x = (float)m_rectPlot.left + (float)(int)((float)TimeToMinuteIndex(m_pRecords[i]) * m_fBarWidth);
        float fValues[2] = {(float)HhmmOf(m_pRecords[i]), BarVolume(m_pRecords[i])};
        DrawRecord(pDC, x, fValues, FALSE);
    }
    pDC->RestoreDC(nSaved);
}

void CSpecialVolumeChart::DrawRecord(CDC* pDC, float x, void* pRecord, int)
{
    if (pDC == NULL || pRecord == NULL || m_pPane == NULL)
        return;
    const float fVolume = ((const float*)pRecord)[1];
    // As a float the limit rounds up to 2147483648, so the test catches every value too large for
    // the cast to int.
    const int nVolume = fVolume <= 0.0f ? 0 : (fVolume >= 2147483647.0f ? INT_MAX : (int)fVolume);
    const int w = VolumeBarWidth();
    const BOOL bPaper = pDC->IsPrinting();
    COLORREF cr;
    // A sum of 0 means no volume has been drawn yet, so there is nothing to compare with and the
    // rise colour is used. After that, 300 following 500 takes the fall colour and 500 following
    // 500 the equal one.
    if (m_nVolumeSum == 0)
        cr = m_pPane->m_crRise;
    else if (m_nLastVolume > nVolume)
        cr = m_pPane->m_crFall;
    else if (m_nLastVolume == nVolume)
        cr = m_pPane->m_crEqual;
    else
        cr = m_pPane->m_crRise;
    m_nLastVolume = nVolume;
    // Only its being 0 is read: it stops at its largest value.
    m_nVolumeSum = m_nVolumeSum > INT_MAX - nVolume ? INT_MAX : m_nVolumeSum + nVolume;

    CPen pen(PS_SOLID, w, bPaper ? RGB(0, 0, 0) : cr);
    CPen* pOldPen = pDC->SelectObject(&pen);
    AnalysisPoint value;
    value.m_fValue = (float)nVolume;
    POINT ptValue = {0, 0};
    ValueToY(&value, &ptValue, 1, 2);
    POINT pts[2] = {{(int)x, 0}, {(int)x, ptValue.y}};
    DrawPolyline(pDC, pts, 2);
    pDC->SelectObject(pOldPen);
}

void* CSpecialVolumeChart::UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin, WORD wGoodsId)
{
    static float s_fValues[2];
    // The time chart merges the bar; its prices are not this chart's range.
    float fPriceMax = 0.0f, fPriceMin = GRAPH_EMPTY_MIN;
    if (CTimeChart::UpdateNewestRecord(nRecordType, pData, &fPriceMax, &fPriceMin, wGoodsId) == NULL)
        return NULL;
    if (GpGraphDataMgr == NULL || m_pPane == NULL)
        return NULL;
    // The bar is read back from the data manager after the merge, so the result holds the minute's
    // whole volume and not just the new deal.
    const CPeriodRecord* pLast =
        (const CPeriodRecord*)GpGraphDataMgr->GetLastRecord(NULL, m_pPane->m_wGoodsId, GetPeriod());
    if (pLast == NULL)
        return NULL;
    s_fValues[0] = (float)HhmmOf(*pLast);
    s_fValues[1] = (float)(DWORD)pLast->m_nVolume;
    if (s_fValues[1] > *pfMax)
        *pfMax = s_fValues[1];
    else if (s_fValues[1] < *pfMin)
        *pfMin = s_fValues[1];
    return s_fValues;
}

void CSpecialVolumeChart::GetValueText(CTime*, CString* pText)
{
    if (m_pPane == NULL || pText == NULL)
        return;
    // The cursor counts from 0 while the slot of the session's start is 0 too, hence the 1: with a
    // start at 09:30, cursor 0 asks for 09:31. FindBarByMinute then overwrites nSlot with the
    // record's index. Without a usable bar the caller's text stays as it was.
    int nSlot = m_pPane->m_nCursorBar + 1;
    const CPeriodRecord* pRecord = FindBarByMinute(nSlot);
    if (pRecord == NULL || pRecord->m_byInvalid)
        return;
    CTime t = pRecord->GetTime();
    char szTime[16];
    snprintf(szTime, sizeof(szTime), "%02d:%02d", t.GetHour(), t.GetMinute());
    pText->Format("(时间%s 量%ld)", szTime, (long)(DWORD)pRecord->m_nVolume);
}

BOOL CSpecialVolumeChart::ShowTip(CPoint point)
{
    if (m_nLastIndex < m_nFirstIndex || m_pPane == NULL)
        return FALSE;
    m_nRecordPos = m_nLastIndex;
    CPoint ptLogical;
    if (!PaneToLogical(point, &ptLogical))
        return FALSE;
    const int w = VolumeBarWidth();
    for (int i = 0; m_pRecords != NULL && i < m_iCurrentScreenDataCount; i++)
    {
        const CPeriodRecord& r = m_pRecords[i];
        const int x = m_rectPlot.left + (int)((float)TimeToMinuteIndex(r) * m_fBarWidth);
        const float fVolume = BarVolume(r);
        CRect rect(x - w / 2, ValueY(fVolume), x + w / 2, m_rectPlot.bottom - 2);
        rect.NormalizeRect();
        // PtInRect needs a normalized rectangle and leaves out the right and bottom edges; the
        // extra unit on each side also makes thin bars easier to hit.
        rect.InflateRect(1, 1);
        if (!rect.PtInRect(ptLogical))
            continue;
        if (!g_bShowChartTip)
            return FALSE;
        CPoint ptScreen;
        if (WantTip(point, s_ptLastTip, &ptScreen))
        {
            CString strText;
            strText.Format("成交量: %ld手", (long)fVolume);
            PutTip(ptScreen, strText, s_ptLastTip);
        }
        // TRUE reports that the point is on a bar, even when WantTip declined to show a new tip.
        return TRUE;
    }
    return FALSE;
}
