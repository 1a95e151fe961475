// The cached indicator chart base: the value cache, its filling, window reads,
// ranges and the value text.
#include "GraphChild.h"

#include "Exception.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"
#include "PeriodRecord.h"
#include "TickRecord.h"
#include "ProgramDirectory.h"
#include "WinApp.h"

#include <stdio.h>
#include <string.h>

// Turns history records into groups of n floats, caches them, and serves ranges and value text
// from that cache. ReadData refills on every call, while ReadCachedRange does so only when the
// goods, period or a flag requires it. Both go through FillCache, which fetches the records and
// passes them to CalcCacheValues and on to CalcRecord, one by one. Later reads go through
// ReadGroups, where positions count back from the end and -1 is the newest group. Fills and reads
// share this one buffer, so its contents must be used before the next of either.
float g_fGraphValueBuf[GRAPH_VALUE_BUF_SIZE];

IMPLEMENT_SERIAL(CGraphChild, CGraph, 0)

CGraphChild::CGraphChild() : CGraph(), m_fileCache(1024)
{
    CommonChildConstruct();
}

CGraphChild::CGraphChild(const CRect& rect, CGraphPane* pPane) : CGraph(rect, pPane), m_fileCache(1024)
{
    CommonChildConstruct();
}

void CGraphChild::CommonChildConstruct()
{
    // Together with m_bRefill set to 1 below, this makes the first ReadCachedRange compute the
    // cache instead of reading an empty one.
    m_bCacheBuilt = 0;
    // The program directory's last backslash and what follows become the temporary file's place.
    CString strDirectory = AfxGetProgramDirectory();
    int nSlash = strDirectory.ReverseFind('\\');
    // A path without a backslash is kept whole. "C:\App\Bin" would give
    // "C:\App\temp\tmp00000.tmp".
    if (nSlash >= 0)
        strDirectory = strDirectory.Left(nSlash);
    m_strTempFile = strDirectory + "\\temp\\tmp00000.tmp";
    m_wLastGoodsId = 0xFFFF;
    m_wLastPeriod = 1440;
    m_wLastWindowCount = 0;
    m_bAdjusted = 0;
    m_wCachedBars = 0;
    m_byValuesPerBar = 1;
    m_wLookback = 0;
    m_bNeedsLookback = 0;
    m_bRefill = 1;
    memset(m_nRunning, 0, sizeof(m_nRunning));
    memset(m_nSavedRunning, 0, sizeof(m_nSavedRunning));
    m_bLastBarComplete = 0;
    m_bRecordValid = 1;
}

CGraphChild::~CGraphChild()
{
    m_fileCache.Close();
    ::DeleteFileA(m_strTempFile);
}

void CGraphChild::Serialize(CArchive& ar)
{
    CGraph::Serialize(ar);
    // Only the group size is stored. The cached values are not, so a loaded chart has to fill its
    // cache again.
    if (ar.IsStoring())
        ar << m_byValuesPerBar;
    else
    {
        ar >> m_byValuesPerBar;
        if (m_byValuesPerBar == 0)
            m_byValuesPerBar = 1; // a damaged count: one value per record
    }
}

int CGraphChild::ReservedCalc(int nFirst, int nSecond, int nThird)
{
    return 0;
}

const char* CGraphChild::ReservedLineNames(int* pnLines, COLORREF* pColours, int* pStyles)
{
    return NULL;
}

// CalcCacheValues computes nothing when this is FALSE, so a derived chart that keeps that method
// but has no such parameters must override this one.
BOOL CGraphChild::HasCalcParams()
{
    return m_nCalcParams[0] >= 1 || m_nCalcParams[1] >= 1;
}

int CGraphChild::GetOverlap() const
{
    // A lookback of 20 with the switch at 1 gives 19 records, and with the switch at 0 it gives
    // none.
    return ((int)m_wLookback - 1) * m_bNeedsLookback;
}

DWORD CGraphChild::GetCachedGroups() const
{
    DWORD g = 4u * (m_byValuesPerBar ? m_byValuesPerBar : 1);
    return m_fileCache.GetLength() / g;
}

// Nothing is written to pOut here, so a derived chart must store its own group. pnIndex is the
// address of CalcCacheValues' loop counter: changing it moves the loop.
void CGraphChild::CalcRecord(void* pRecords, float* pOut, int nPeriod, int* pnIndex, int nIndex, int nCount)
{
    const CPeriodRecord* pRecord = (const CPeriodRecord*)pRecords + nIndex;
    m_bRecordValid = pRecords == NULL || pRecord->m_byInvalid == 0;
}

DWORD CGraphChild::CalcCacheValues(void* pRecords, float* pOut, int nCount, int nPeriod, size_t nCapacity)
{
    if (!HasCalcParams() || nCount <= 0 || pOut == NULL)
    {
        m_bRefill = 0;
        return 0;
    }
    const int n = m_byValuesPerBar ? m_byValuesPerBar : 1;
    // Only the newest records the buffer holds are computed.
    int nFit = (int)(nCapacity / (size_t)n);
    // The oldest records are skipped by moving the start pointer, which needs the record size of
    // the period in use. With 11 values per record, 700000 floats hold 63636 groups, so of 65535
    // records the first 1899 are passed over.
    if (nCount > nFit)
    {
        size_t nRecordSize = nPeriod == 0 ? sizeof(CTickRecord) : sizeof(CPeriodRecord);
        pRecords = (BYTE*)pRecords + (size_t)(nCount - nFit) * nRecordSize;
        nCount = nFit;
    }
    for (int i = 0; i < nCount; i++)
    {
        // Keeps the running state as it stood before the newest record, so that record's own
        // contribution is not in the saved copy.
        if (i == nCount - 1)
            memcpy(m_nSavedRunning, m_nRunning, sizeof(m_nRunning));
        CalcRecord(pRecords, pOut, nPeriod, &i, i, nCount);
    }
    // With the refill flag at 1 the second term is zero and every record counts. With it at 0 the
    // overlap is taken off: 100 records with an overlap of 19 count as 81 groups.
    long long nGroups = (long long)nCount + (long long)(m_bRefill - 1) * GetOverlap();
    // Cleared only after the count above has used it. From here on ReadCachedRange may reuse the
    // cache.
    m_bRefill = 0;
    if (nGroups < 0)
        nGroups = 0;
    if (nGroups > nFit)
        nGroups = nFit;
    return (DWORD)(nGroups * 4 * n);
}

BOOL CGraphChild::FillCache()
{
    if (m_pPane != NULL)
        m_pPane->BeginWaitCursor();
    BOOL bResult = FillCacheValues();
    if (m_pPane != NULL)
        m_pPane->EndWaitCursor();
    return bResult;
}

BOOL CGraphChild::FillCacheValues()
{
    const int n = m_byValuesPerBar ? m_byValuesPerBar : 1;
    const DWORD g = 4u * n;
    // The cache is emptied before anything is fetched, so a fill that finds no records leaves no
    // groups of the former goods behind.
    m_wCachedBars = 0;
    m_fileCache.SetLength(0);
    m_fileCache.SeekToBegin();
    DWORD nBytes = 0;
    // Every record of the goods and period the history cache holds, in one fetch.
    int nPos = -1, nHeld = 0;
    GetHeldRecords(&nPos, &nHeld);
    int nLast = nPos;
    // The count travels as a WORD, so a larger number is capped rather than wrapped: 70000 held
    // records become 65535, not 4464.
    WORD wCount = (WORD)(nHeld <= 0 ? 0 : (nHeld > 0xFFFF ? 0xFFFF : nHeld));
    void* pRecords = wCount > 0 ? GetPeriodData(&nLast, &wCount) : NULL;
    if (pRecords != NULL && wCount > 0)
    {
        int nPeriod = GetPeriod();
        nBytes = CalcCacheValues(pRecords, g_fGraphValueBuf, wCount, nPeriod, GRAPH_VALUE_BUF_SIZE);
        if (nPeriod == 0 && nBytes >= g)
            nBytes -= g; // the tick period's last record is still changing
        // Only whole groups may enter the file, since the reads find a group by multiplying its
        // position by g.
        nBytes -= nBytes % g;
        try
        {
            m_fileCache.Write(g_fGraphValueBuf, nBytes);
            // Set after the write, so the count stays 0 if the write throws.
            m_wCachedBars = nBytes / g;
        }
        catch (CFileException* e)
        {
            e->Delete();
        }
    }
    m_wLastWindowCount = (WORD)(m_wCachedBars > 0xFFFF ? 0xFFFF : m_wCachedBars);
    return nBytes > 0;
}

void CGraphChild::GetHeldRecords(int* pnPos, int* pnCount)
{
    *pnPos = -1;
    *pnCount = 0;
    if (GpGraphDataMgr == NULL)
        return;
    const WORD wGoods = m_pPane != NULL ? m_pPane->m_wGoodsId : GetGoodsId();
    const int nPeriod = m_pPane != NULL ? m_pPane->m_nPeriod : GetPeriod();
    *pnCount = GpGraphDataMgr->GetDataCount(wGoods, nPeriod);
    *pnPos = GpGraphDataMgr->GetDataPos(wGoods, nPeriod);
}

int CGraphChild::ReadGroups(int nLast, int nCount)
{
    const DWORD g = 4u * (m_byValuesPerBar ? m_byValuesPerBar : 1);
    if (nCount <= 0)
        return 0;
    // The buffer limits a read as well: with 12-byte groups at most 233333 fit.
    long long nMax = (long long)(GRAPH_VALUE_BUF_SIZE * sizeof(float) / g);
    if (nCount > nMax)
        nCount = (int)nMax;
    // With 100 groups cached, nLast -5 and nCount 10, the offset is -14 groups, so the read covers
    // groups 86 to 95.
    long long o = ((long long)nLast - nCount + 1) * g; // from the end, 0 or below
    long long nLength = m_fileCache.GetLength();
    if (o < 0 && nLength > -o)
        m_fileCache.Seek((LONG)(nLength + o), CFile::begin);
    else if (o >= 0)
        m_fileCache.Seek((LONG)nLength, CFile::begin);
    else
    {
        // The window reaches before the cache's start: its part inside the cache.
        m_fileCache.SeekToBegin();
        // With 20 groups cached, nLast -15 and nCount 10, the window would start 4 groups too
        // early. 20 - 15 + 1 leaves 6, which are groups 0 to 5.
        long long nInside = nLength / g + nLast + 1;
        if (nInside < nCount)
            nCount = nInside > 0 ? (int)nInside : 0;
    }
    UINT nRead = m_fileCache.Read(g_fGraphValueBuf, (UINT)(nCount * g));
    return (int)(nRead / g);
}

void CGraphChild::GetCachedRange(int nCount, int nGroupBytes, float* pfMax, float* pfMin)
{
    // An empty cache leaves the caller's range untouched, whereas a window that yields no groups
    // sets it to zero.
    if (m_fileCache.GetLength() == 0)
        return;
    int nGroups = ReadGroups(m_nLastIndex, nCount);
    m_wLastWindowCount = (WORD)nGroups;
    if (nGroups == 0)
    {
        *pfMax = 0.0f;
        *pfMin = 0.0f;
        return;
    }
    GetValueRange(g_fGraphValueBuf, nGroups * (m_byValuesPerBar ? m_byValuesPerBar : 1), pfMax, pfMin);
}

// The range is only widened, so the caller must set both ends beforehand. The first value accepted
// also becomes m_fBaseValue, which therefore depends on where the window starts.
void CGraphChild::GetValueRange(const float* pValues, int nCount, float* pfMax, float* pfMin)
{
    const int n = m_byValuesPerBar ? m_byValuesPerBar : 1;
    const BOOL bTick = GetPeriod() == 0;
    const BOOL bOX = m_wGraphType == GRAPH_OX;
    BOOL bFirst = TRUE;
    // A NaN is left out too, because its comparison with the upper limit is false.
    auto isValue = [](float v) { return v != GRAPH_NO_VALUE && v < 2147483648.0f; };
    auto take = [&](float v) {
        if (v > *pfMax)
            *pfMax = v;
        if (v < *pfMin)
            *pfMin = v;
        if (bFirst)
        {
            m_fBaseValue = v;
            bFirst = FALSE;
        }
    };
    if (!bTick && !bOX)
    {
        // The common case: every value of a group but its last, group by group;
        // a last, partial group does not hold its last value.
        int i = 0;
        for (; i + n <= nCount; i++)
        {
            // The inner loop stops on the group's last value and the outer i++ steps over it. With
            // n = 3 and six values, places 0, 1, 3 and 4 are scanned.
            for (const int nEnd = i + n - 1; i < nEnd; i++)
                if (isValue(pValues[i]))
                    take(pValues[i]);
        }
        for (; i < nCount; i++)
            if (isValue(pValues[i]))
                take(pValues[i]);
        return;
    }
    // k: the value's place in its group (no division per value).
    for (int i = 0, k = 0; i < nCount; i++, k = k + 1 == n ? 0 : k + 1)
    {
        if (k == n - 1 || (bOX && k == n - 2))
            continue;
        float v = pValues[i];
        if (!isValue(v))
            continue;
        if (bTick && i >= nCount - 2 * n)
            break;
        take(v);
    }
}

void CGraphChild::ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin)
{
    const int n = m_byValuesPerBar ? m_byValuesPerBar : 1;
    m_bCacheBuilt = 1;
    m_bRefill = 1;
    memset(m_nRunning, 0, sizeof(m_nRunning));
    if (!FillCache())
    {
        *pfMax = 0.0f;
        *pfMin = 0.0f;
    }
    else
    {
        const int c = wCount;
        const int nOverlap = GetOverlap();
        // If the cache holds fewer groups than the window plus the overlap, the window is read
        // back through the file, which also handles a start before the oldest group.
        if ((long long)m_wCachedBars < (long long)c + nOverlap)
            GetCachedRange(c, 4 * n, pfMax, pfMin);
        else
        {
            // Still in the buffer: the window's first group, kept inside what was computed.
            long long nStart = (long long)m_wCachedBars + m_nLastIndex - c + 1;
            if (m_wCachedBars > 2000)
                nStart += nOverlap;
            if (nStart < 0)
                nStart = 0;
            long long nGroups = c;
            if (nStart + nGroups > (long long)m_wCachedBars)
                nGroups = (long long)m_wCachedBars - nStart;
            if (nGroups > 0)
                GetValueRange(g_fGraphValueBuf + nStart * n, (int)(nGroups * n), pfMax, pfMin);
        }
    }
    m_wLastGoodsId = m_pPane != NULL ? m_pPane->m_wGoodsId : GetGoodsId();
    m_wLastPeriod = (WORD)nPeriod;
    *pfMax += (*pfMax - *pfMin) / 30;
    // Both members take the range after the maximum was raised: 80 to 110 is kept as 80 to 111.
    m_fMaxValue = *pfMax;
    m_fMinValue = *pfMin;
}

// The goods and period are recorded, not compared with what the cache was filled for, so the
// caller must ask for the ones it holds. The result can be non-NULL with a count of 0, so the
// count needs checking as well.
float* CGraphChild::ReadValueWindow(WORD wGoodsId, int nPeriod, int* pnLast, WORD* pwCount)
{
    if (m_fileCache.GetLength() == 0 || pnLast == NULL || pwCount == NULL)
        return NULL;
    int nGroups = ReadGroups(*pnLast, *pwCount);
    if (nGroups < *pwCount)
    {
        *pwCount = (WORD)nGroups;
        *pnLast = -1;
    }
    m_wLastGoodsId = wGoodsId;
    m_wLastPeriod = (WORD)nPeriod;
    m_wLastWindowCount = *pwCount;
    return g_fGraphValueBuf;
}

void CGraphChild::StoreLastValues(const float* pValues)
{
    const UINT g = 4u * (m_byValuesPerBar ? m_byValuesPerBar : 1);
    if (pValues == NULL)
        return;
    // A cache without a complete group has nothing to overwrite, so the group is appended whatever
    // the flag says. pValues must supply n floats in either case.
    if (m_bLastBarComplete == 1 || m_fileCache.GetLength() < g)
    {
        m_fileCache.SeekToEnd();
        m_fileCache.Write(pValues, g);
        m_wCachedBars++;
    }
    else
    {
        m_fileCache.Seek((LONG)(m_fileCache.GetLength() - g), CFile::begin);
        m_fileCache.Write(pValues, g);
    }
}

void CGraphChild::UnpackValues(void* pItems, int nUnused, const float* pValues, float* pReceiver)
{
    const int n = m_byValuesPerBar ? m_byValuesPerBar : 1;
    if (pItems == NULL || pValues == NULL)
        return;
    // Only the first four bytes of each item change. With n = 4, values 0 to 2 go to byte offsets
    // 0, 16 and 32, and value 3 goes to the receiver.
    for (int i = 0; i < n - 1; i++)
        memcpy((BYTE*)pItems + 16 * i, &pValues[i], sizeof(float));
    if (pReceiver != NULL)
        *pReceiver = pValues[n - 1];
}

void CGraphChild::GetValueText(CTime* pTime, CString* pText)
{
    if (pText == NULL || m_pPane == NULL)
        return;
    const int n = m_byValuesPerBar ? m_byValuesPerBar : 1;
    int c = m_nLastIndex - m_nFirstIndex + 1;
    if (c <= 0)
        return;
    // A cursor outside the visible records stands for the last visible one; the pane's stays.
    int nCursor = m_pPane->m_nCursorBar;
    if (nCursor < 0 || nCursor >= c)
        nCursor = c - 1;
    // With records -100 to -1 visible, cursor 30 gives position -70, and a cursor of 250 is taken
    // as 99, giving -1.
    int nLast = m_nFirstIndex + nCursor;
    WORD wCount = 1;
    // This one-group read overwrites the start of the shared buffer and sets m_wLastWindowCount to
    // 1.
    float* pValues = ReadValueWindow(GetGoodsId(), GetPeriod(), &nLast, &wCount);
    if (pValues == NULL || wCount == 0)
        return;
    CString strText;
    if (m_wGraphType == GRAPH_OX && n >= 2)
    {
        CTime t1 = CTime::FromTime32((INT32)pValues[n - 2]);
        CTime t2 = CTime::FromTime32((INT32)pValues[n - 1]);
        if (m_pPane->m_nPeriod < 1440)
            strText.Format("从%d/%d:%d到%d/%d:%d", t1.GetDay(), t1.GetHour(), t1.GetMinute(), t2.GetDay(),
                           t2.GetHour(), t2.GetMinute());
        else
            strText.Format("从%d/%d/%d到%d/%d/%d", t1.GetYear(), t1.GetMonth(), t1.GetDay(), t2.GetYear(),
                           t2.GetMonth(), t2.GetDay());
    }
    // The group's last two values are left out for every chart type, not only where they were
    // shown as times above.
    for (int i = 0; i < n - 2; i++)
    {
        CString strValue;
        strValue.Format(" %.2f", (double)pValues[i]);
        strText += strValue;
    }
    *pText += strText;
}

void CGraphChild::ReadCachedRange(WORD wCount, int nPeriod, int nGroupBytes, BOOL bLimitToRecords, float* pfMax,
                                  float* pfMin)
{
    WORD wGoods = m_pPane != NULL ? m_pPane->m_wGoodsId : GetGoodsId();
    // The pane's flag is not cleared here, so each call refills the cache for as long as it stays
    // set.
    BOOL bReload = m_pPane != NULL && m_pPane->m_bRecalcValues;
    if (m_bCacheBuilt && wGoods == m_wLastGoodsId && nPeriod == m_wLastPeriod && !m_bRefill && !bReload)
        GetCachedRange(wCount, nGroupBytes, pfMax, pfMin);
    else
    {
        m_bCacheBuilt = 1;
        m_bRefill = 1;
        // A refill goes through the records from the oldest again, so totals left from an earlier
        // pass must not carry over.
        memset(m_nRunning, 0, sizeof(m_nRunning));
        if (!FillCache())
        {
            *pfMax = 0.0f;
            *pfMin = 0.0f;
        }
        else
        {
            // Copies are passed because the call takes both by pointer, while m_nLastIndex and
            // wCount are still needed afterwards.
            int nLast = m_nLastIndex;
            WORD wVisible = wCount;
            // Returning here also skips the goods and period update below, so after a change of
            // either the next call refills again.
            if (GetPeriodData(&nLast, &wVisible) == NULL)
                return; // no records: the range stays as it was
            if (bLimitToRecords && wVisible < wCount)
                wCount = wVisible;
            GetCachedRange(wCount, nGroupBytes, pfMax, pfMin);
        }
    }
    m_wLastGoodsId = wGoods;
    m_wLastPeriod = (WORD)nPeriod;
    *pfMax += (*pfMax - *pfMin) / 30;
    m_fMaxValue = *pfMax;
    m_fMinValue = *pfMin;
}

int CGraphChild::DrawTimeLabels(CDC* pDC, int nCount, const std::function<INT32(int)>& timeOf, int& nLastHour)
{
    const int a = Style(15), d = Style(14);
    // The height is returned even when the plot is too narrow for labels, so the layout does not
    // depend on whether any were drawn.
    const int nResult = 2 * a + 2;
    if (m_rectPlot.Width() < 2 * d)
        return nResult;
    // No real date matches -1, so the first label drawn always shows its fuller form.
    int nYear = -1, nMonth = -1, nDay = -1;
    const int nPeriod = m_pPane != NULL ? m_pPane->m_nPeriod : GetPeriod();
    const int y = m_rectPlot.bottom - 2;
    int i = 0;
    // A pending drag to the left starts the labels that many whole entries later.
    if (m_sizeGraphOffset.cx < 0 && m_fBarWidth > 0.0f)
    {
        // An offset of -35 with bars 10 wide skips 3 entries, and never more than the visible
        // span. x still starts at the plot's left edge.
        int nDragged = (int)(-m_sizeGraphOffset.cx / m_fBarWidth);
        int nMax = m_nLastIndex - m_nFirstIndex;
        i = nDragged > nMax ? nMax : nDragged;
    }
    char szText[32];
    float x = (float)m_rectPlot.left, fPrevX = 0.0f;
    for (; i < nCount; i++, x += m_fBarWidth)
    {
        // Skipped entries leave the remembered date alone, so a day or month that changes within
        // the gap is labelled at the first entry beyond it.
        if (x - fPrevX <= 8.0f * d)
            continue;
        CTime t = CTime::FromTime32(timeOf(i));
        szText[0] = 0;
        if (nPeriod < 1440)
        {
            if (t.GetDay() != nDay)
            {
                snprintf(szText, sizeof(szText), "%d/%d:%d", t.GetMonth(), t.GetDay(), t.GetHour());
                nDay = t.GetDay();
                nLastHour = t.GetHour();
            }
            else if (t.GetHour() != nLastHour)
            {
                snprintf(szText, sizeof(szText), "%d", t.GetHour());
                nLastHour = t.GetHour();
            }
        }
        else if (m_bShowTimeAxis && t.GetYear() != nYear)
        {
            snprintf(szText, sizeof(szText), "%02d/%d", t.GetYear() % 100, t.GetMonth());
            nYear = t.GetYear();
            // The month is remembered with the year, so the next entry of that month does not get
            // a second label.
            nMonth = t.GetMonth();
        }
        else if (t.GetMonth() != nMonth)
        {
            snprintf(szText, sizeof(szText), "%d", t.GetMonth());
            nMonth = t.GetMonth();
        }
        // Empty text means nothing changed since the last label. fPrevX then stays put, and the
        // gap is still measured from the last label drawn.
        if (szText[0] == 0)
            continue;
        DrawGridLine(pDC, 1, (int)x, y, szText, a, TRUE, 0);
        fPrevX = x;
    }
    return nResult;
}
