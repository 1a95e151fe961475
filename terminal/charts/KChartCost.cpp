// CKChart: the cost distribution at a bar: the volume traded at each of 70
// price levels over the records whose volumes cover the circulating shares,
// drawn by exclusive-or as bars from the right edge with the inner share.
#include "KChart.h"

#include "GoodsManager.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"

#include <string.h>
#include <vector>

namespace
{
const int kCostRecordCount = 500;
const int kCostLevelCount = 70;
} // namespace

unsigned long long CKChart::CollectCostRecords(int nPos, int* pnHigh, int* pnLow, int* pnCount)
{
    if (GpGraphDataMgr == NULL || m_pPane == NULL)
        return 0;
    int nAt = nPos, nCount = kCostRecordCount;
    const CPeriodRecord* pRecords =
        (const CPeriodRecord*)GpGraphDataMgr->GetData(&nAt, &nCount, GetGoodsId(), GetPeriod(), m_pPane);
    if (pRecords == NULL || nCount <= 0)
        return 0;
    // The cache answers the window it holds: the record at the position is its entry nAt - nPos from the end.
    const long long nAtIndex = (long long)nCount - 1 - ((long long)nAt - nPos);
    if (nAtIndex < 0 || nAtIndex >= nCount)
        return 0;
    const unsigned long long F = (unsigned long long)GetCirculation() * 100000ull;
    if (F == 0)
        return 0;
    // From the record at the position back towards the oldest delivered.
    unsigned long long nSum = 0;
    int n = 0;
    for (int i = (int)nAtIndex; i >= 0; i--)
    {
        nSum += (unsigned long long)(DWORD)pRecords[i].m_nVolume * 100ull;
        n++;
        if (nSum >= F)
            break;
    }
    delete[] m_pCostRecords;
    m_pCostRecords = NULL;
    if (n == 0)
        return 0;
    m_pCostRecords = new CPeriodRecord[n];
    memcpy(m_pCostRecords, pRecords + (nAtIndex + 1 - n), n * sizeof(CPeriodRecord));
    int nHigh = m_pCostRecords[0].m_nHigh, nLow = m_pCostRecords[0].m_nLow;
    for (int i = 1; i < n; i++)
    {
        if (m_pCostRecords[i].m_nHigh > nHigh)
            nHigh = m_pCostRecords[i].m_nHigh;
        if (m_pCostRecords[i].m_nLow < nLow)
            nLow = m_pCostRecords[i].m_nLow;
    }
    if (pnHigh != NULL)
        *pnHigh = nHigh;
    if (pnLow != NULL)
        *pnLow = nLow;
    if (pnCount != NULL)
        *pnCount = n;
    return nSum >= F ? F : nSum;
}

void CKChart::DrawExtra(CDC* pDC, int nPos, int nFlag)
{
    if (pDC == NULL || m_pPane == NULL || GpGoodsManager == NULL)
        return;
    const CGoodsMainInfo* pGoods = GpGoodsManager->GetGoodsMainInfo(GetGoodsId());
    if (pGoods == NULL || pGoods->m_byKind == 17)
        return;
    m_pPane->m_nCostLevels = kCostLevelCount;
    if (!m_pPane->m_bShowCostDistribution || nPos > m_nLastIndex)
        return;

    int H = 0, L = 0, n = 0;
    const unsigned long long nCovered = CollectCostRecords(nPos, &H, &L, &n);
    const int nLevels = m_pPane->m_nCostLevels;
    if (n > kCostRecordCount || nCovered == 0 || n < 5 || nLevels <= 0 || m_pCostRecords == NULL)
        return;
    // The level height in scaled price units: fractional, so that a range of
    // fewer ticks than levels still spreads over the levels.
    const double s = (double)((long long)H - L) / nLevels;
    std::vector<unsigned long long> levels(nLevels, 0);
    unsigned long long nMaxVolume = 0, nSumAll = 0, nSumInner = 0;
    for (int r = 0; r < n; r++)
    {
        const CPeriodRecord& record = m_pCostRecords[r];
        if (record.m_byInvalid || record.m_nOpen <= 0 || record.m_nHigh <= 0 || record.m_nLow <= 0 ||
            record.m_nClose <= 0)
            continue;
        const unsigned long long v = (unsigned long long)(DWORD)record.m_nVolume * 100ull;
        if (v > nMaxVolume)
            nMaxVolume = v;
        nSumAll += ((unsigned long long)(DWORD)record.m_nInnerVolume + (DWORD)record.m_nOuterVolume) * 100ull;
        nSumInner += (unsigned long long)(DWORD)record.m_nInnerVolume * 100ull;
        double p = L;
        int k0 = 0, k1 = 0;
        while (p < record.m_nLow && p <= H && k0 < nLevels)
        {
            p += s;
            k0++;
        }
        while (p < record.m_nHigh && p <= H && k1 < nLevels)
        {
            p += s;
            k1++;
        }
        if (k1 == 0)
            levels[k0 > 0 ? k0 - 1 : 0] += v;
        else
            for (int k = k0; k <= k0 + k1 && k < nLevels; k++)
                levels[k] += v / (unsigned long long)(k1 + 1);
    }
    // The levels are kept in 32 bits (a level past 32 bits holds the largest value).
    m_arCostLevels.SetSize(nLevels);
    for (int k = 0; k < nLevels; k++)
        m_arCostLevels[k] = levels[k] > 0xFFFFFFFFull ? 0xFFFFFFFFul : (DWORD)levels[k];
    // Nothing to scale the bars by.
    if (nMaxVolume == 0)
        return;
    const int P = nSumAll == 0 ? 0 : (int)(nSumInner * 100ull / nSumAll);

    const float S = PriceScale(GetDecimals());
    const float fBase = (float)(int)(L / S);
    std::vector<int> y(nLevels), x(nLevels);
    int nPeak = 0;
    for (int k = 0; k < nLevels; k++)
    {
        y[k] = ValueY(fBase + k * (H / S - fBase) / nLevels);
        if (levels[k] > levels[nPeak])
            nPeak = k;
    }
    const int right = m_rectPlot.right, left = m_rectPlot.left;
    const double W = m_rectPlot.Width();
    const double fThird = (double)nMaxVolume / 3.0;
    int nMinX = right;
    for (int k = 0; k < nLevels; k++)
    {
        x[k] = right - (int)((double)levels[k] / fThird * W);
        if (x[k] < left)
            x[k] = right;
        if (x[k] < nMinX)
            nMinX = x[k];
    }
    // Scaled so that the longest bar is 100 units (never lengthened).
    double G = (right - nMinX) / 100.0;
    if (G < 1.0)
        G = 1.0;
    for (int k = 0; k < nLevels; k++)
    {
        x[k] = right - (int)((right - x[k]) / G);
        if (right - x[k] < 5)
            x[k] = right - 5;
    }
    for (int k = 0; k + 1 < nLevels; k++)
        if (y[k] == y[k + 1])
        {
            x[k + 1] = x[k] > x[k + 1] ? x[k] : x[k + 1];
            x[k] = right;
        }

    const BOOL bPrinting = pDC->IsPrinting();
    const BOOL bMonochrome = IsMonochromePrint(pDC);
    const COLORREF crBack = m_pPane->m_crBackground;
    const COLORREF crBars = bMonochrome ? RGB(0, 0, 0) : ((m_pPane->m_crCostDistribution ^ crBack) & 0xFFFFFF);
    int nSaved = pDC->SaveDC();
    CRect rectClip = m_rectPlot;
    rectClip.NormalizeRect();
    pDC->IntersectClipRect(&rectClip);
    if (!bPrinting)
        pDC->SetROP2(R2_XORPEN);
    CPen penBars(PS_SOLID, 0, crBars);
    CPen penPeak(PS_SOLID, 0, (crBack ^ 0x0000FF) & 0xFFFFFF);
    CPen* pOldPen = pDC->SelectObject(&penBars);
    for (int k = 0; k < nLevels; k++)
    {
        if (x[k] == 0)
            continue;
        POINT line[2] = {{right, y[k]}, {k == nPeak ? right - 100 : x[k], y[k]}};
        pDC->SelectObject(k == nPeak ? &penPeak : &penBars);
        pDC->Polyline(line, 2);
    }
    pDC->SelectObject(pOldPen);
    // The text after the bars, so that the erase leaves the background under it.
    CString strShare;
    strShare.Format("内盘%d%%", P);
    // Drawn in the bars' colour and taken away in the background's: smoothed
    // edges would blend twice and stay behind, so the axis font unsmoothed.
    CFont fontShare;
    CFont* pOldFont = NULL;
    LOGFONT lf = {};
    if (m_pPane->m_fontAxis.GetSafeHandle() != NULL && m_pPane->m_fontAxis.GetLogFont(&lf) != 0)
    {
        lf.lfQuality = NONANTIALIASED_QUALITY;
        if (fontShare.CreateFontIndirect(&lf))
            pOldFont = pDC->SelectObject(&fontShare);
    }
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(nFlag == 0 ? crBack : crBars);
    pDC->TextOut(right - 100, y[0] + 15, strShare);
    if (pOldFont != NULL)
        pDC->SelectObject(pOldFont);

    CRect rectBox(right - 100, y[0] - 5, right, y[0] - 10);
    rectBox.NormalizeRect();
    if (nFlag == 0)
    {
        CBrush brush(crBack);
        pDC->FillRect(&rectBox, &brush);
    }
    else
    {
        CRect rectRed(right - 100, rectBox.top, right - P, rectBox.bottom);
        CRect rectBlue(right - P, rectBox.top, right, rectBox.bottom);
        CBrush brushRed(RGB(255, 0, 0)), brushBlue(RGB(0, 0, 255));
        pDC->FillRect(&rectRed, &brushRed);
        pDC->FillRect(&rectBlue, &brushBlue);
    }
    pDC->RestoreDC(nSaved);
}
