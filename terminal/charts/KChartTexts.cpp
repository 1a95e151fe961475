// CKChart: the value line at the cursor, the bar-data window's values, the
// tip text of a bar and the tip at a point (bars and signal marks).
#include "KChart.h"

#include "GoodsManager.h"
#include "GoodsPriceExItem.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"

#include <string.h>

namespace
{
// One row of the tip formats: date only and date with time.
struct TipFormats
{
    // Looked up by exact float comparison, so only these exact values select a row.
    float fScale;
    const char* pszDay;        // period of a day or more, byte 32 = 0
    const char* pszDayStock;   // period of a day or more, byte 32 != 0
    const char* pszMinute;     // below a day, byte 32 = 0
    const char* pszMinuteStock; // below a day, byte 32 != 0 (NULL: as byte 32 = 0)
};

// Every format takes its arguments in one order: name, year, month, day, then hour and minute if
// it has a time, then open, high, low, close, volume as long and amount as double. A changed
// string must keep that order and those types, since Format cannot check them.
const TipFormats kTipFormats[] = {
    {1.0f, "%s\n%4d/%d/%d\n开:%7.f\n高:%7.f\n低:%7.f\n收:%7.f\n量:%5ld\n仓:%7.f",
     "%s\n%4d/%d/%d\n开:%7.f\n高:%7.f\n低:%7.f\n收:%7.f\n量:%5ld\n额:%7.f",
     "%s\n%4d/%d/%d/%d:%02d\n开:%7.f\n高:%7.f\n低:%7.f\n收:%7.f\n量:%5ld\n额:%7.f", NULL},
    {10.0f, "%s\n%4d/%d/%d\n开:%6.1f\n高:%6.1f\n低:%6.1f\n收:%6.1f\n量:%5ld\n额:%6.1f", NULL,
     "%s\n%4d/%d/%d/%d:%02d\n开:%6.1f\n高:%6.1f\n低:%6.1f\n收:%6.1f\n量:%5ld\n额:%6.1f", NULL},
    {100.0f, "%s\n%4d/%d/%d\n开:%5.2f\n高:%5.2f\n低:%5.2f\n收:%5.2f\n量:%5ld\n额:%5.2f", NULL,
     "%s\n%4d/%d/%d/%d:%02d\n开:%5.2f\n高:%5.2f\n低:%5.2f\n收:%5.2f\n量:%5ld\n额:%5.2f", NULL},
    {1000.0f, "%s\n%4d/%d/%d\n开:%4.3f\n高:%4.3f\n低:%4.3f\n收:%4.3f\n量:%5ld\n额:%5.2f", NULL,
     "%s\n%4d/%d/%d/%d:%02d\n开:%4.3f\n高:%4.3f\n低:%4.3f\n收:%4.3f\n量:%5ld\n额:%5.2f", NULL},
    {10000.0f, "%s\n%4d/%d/%d\n开:%5.4f\n高:%5.4f\n低:%5.4f\n收:%5.4f\n量:%5ld\n额:%5.2f", NULL,
     "%s\n%4d/%d/%d/%d:%02d\n开:%3.4f\n高:%3.4f\n低:%3.4f\n收:%3.4f\n量:%5ld\n额:%5.2f", NULL},
    {100000.0f, "%s\n%4d/%d/%d\n开:%6.5f\n高:%6.5f\n低:%6.5f\n收:%6.5f\n量:%5ld\n额:%5.5f", NULL,
     "%s\n%4d/%d/%d/%d:%02d\n开:%6.5f\n高:%6.5f\n低:%6.5f\n收:%6.5f\n量:%5ld\n额:%5.2f",
     "%s\n%4d/%d/%d\n开:%6.5f\n高:%6.5f\n低:%6.5f\n收:%6.5f\n量:%5ld\n额:%5.2f"},
};
// Stands outside the table, so its 0 is never compared; it serves every scale without a row there.
const TipFormats kOtherScale = {0.0f, "%s\n%4d/%d/%d\n开:%05.2f\n高:%5.2f\n低:%5.2f\n收:%5.2f\n量:%5ld\n额:%5.2f",
                                NULL,
                                "%s\n%4d/%d/%d/%d:%02d\n开:%5.2f\n高:%5.2f\n低:%5.2f\n收:%5.2f\n量:%5ld\n额:%5.2f",
                                NULL};

// The signal tips by kind 1..5.
const char* const kSignalTips[5] = {"%s\n买点", "%s\n卖点", "%s\n止损点", "%s\n赢利点", "%s\n赢利止损点"};

// The goods record of an id, NULL when unknown.
const CGoodsMainInfo* GoodsOf(WORD wGoodsId)
{
    return GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
}
} // namespace

// The result and *pbTime belong together: the flag tells the caller whether the format expects
// hour and minute. Passing the wrong argument list would shift every later value.
const char* CKChart::GetRecordTipFormat(float fScale, int nPeriod, BOOL bStockFlag, BOOL* pbTime)
{
    const TipFormats* pRow = &kOtherScale;
    for (const TipFormats& row : kTipFormats)
        if (row.fScale == fScale)
            pRow = &row;
    // Periods count minutes, and 1440 is 24 * 60: 60 takes the minute formats, 1440 the day
    // formats.
    if (nPeriod >= 1440)
    {
        *pbTime = FALSE;
        // A row without a stock format falls back to the ordinary one: scale 100 with the stock
        // flag still gives pszDay.
        return bStockFlag && pRow->pszDayStock != NULL ? pRow->pszDayStock : pRow->pszDay;
    }
    if (bStockFlag && pRow->pszMinuteStock != NULL)
    {
        *pbTime = FALSE; // the one date-only form below a day
        return pRow->pszMinuteStock;
    }
    *pbTime = TRUE;
    return pRow->pszMinute;
}

// ---- Value line and bar data ----------------------------------------------------------------------

void CKChart::GetValueText(CTime* pTime, CString* pText)
{
    if (m_pPane == NULL || pText == NULL || m_pRecords == NULL)
        return;
    // The cursor bar indexes the visible records. Outside them, or on an invalid record, the
    // caller's text stays unchanged.
    int r = m_pPane->m_nCursorBar;
    if (r < 0 || r >= m_iCurrentScreenDataCount || m_pRecords[r].m_byInvalid)
        return;
    static const char* const kFormats[6] = {
        "(%.0f,%.0f,%.0f,%.0f)", "(%.1f,%.1f,%.1f,%.1f)", "(%.2f,%.2f,%.2f,%.2f)",
        "(%.3f,%.3f,%.3f,%.3f)", "(%.4f,%.4f,%.4f,%.4f)", "(%.5f,%.5f,%.5f,%.5f)"};
    int nDecimals = GetDecimals();
    if (nDecimals < 0 || nDecimals > 5)
        return; // six decimals and more: the text stays
    const CPeriodRecord& record = m_pRecords[r];
    // Stored prices are multiplied by the scale: with S = 100, 12345 prints as 123.45.
    double S = PriceScale(nDecimals);
    pText->Format(kFormats[nDecimals], record.m_nOpen / S, record.m_nHigh / S, record.m_nLow / S,
                  record.m_nClose / S);
}

// On each early return the three outputs are left untouched, so the caller must set them
// beforehand.
void CKChart::GetTimeText(int nPos, const char** ppText, const double** ppValues, const BYTE** ppFlags)
{
    // The caller receives a pointer to this array, not a copy. The next call, for whichever chart,
    // overwrites the values.
    static double s_fValues[7];
    static const BYTE s_byKinds[8] = {6, 6, 6, 6, 6, 6, 6, 0};
    if (nPos < m_nFirstIndex || nPos > m_nLastIndex || m_pRecords == NULL || m_iCurrentScreenDataCount <= 0 ||
        GpGraphDataMgr == NULL || m_pPane == NULL)
        return;
    int nIndex = nPos - m_nFirstIndex;
    if (nIndex >= m_iCurrentScreenDataCount)
        return;
    // GetData may change position and count, so it gets copies. Only its success matters here; the
    // values shown come from m_pRecords.
    int nAt = nPos, nCount = 1;
    if (GpGraphDataMgr->GetData(&nAt, &nCount, m_pPane->m_wGoodsId, GetPeriod(), m_pPane) == NULL || nCount < 1)
        return;

    const CPeriodRecord& R = m_pRecords[nIndex];
    // The previous close: the cache's record before; the oldest bar compares with its own open.
    int nBefore = nPos - 1, nBeforeCount = 1;
    const CPeriodRecord* pQ = (const CPeriodRecord*)GpGraphDataMgr->GetData(&nBefore, &nBeforeCount,
                                                                          m_pPane->m_wGoodsId, GetPeriod(), m_pPane);
    const double S = PriceScale(m_wDecimals);
    const CGoodsMainInfo* pGoods = GoodsOf(GetGoodsId());
    double fAmountFactor = pGoods != NULL && (pGoods->m_byExchange == 14 || pGoods->m_byExchange == 15) ? 1.0 : 10.0;
    s_fValues[0] = R.m_nOpen / S;
    s_fValues[1] = R.m_nHigh / S;
    s_fValues[2] = R.m_nLow / S;
    s_fValues[3] = R.m_nClose / S;
    // Read as an unsigned 32-bit number, so a volume above 2147483647 does not turn negative.
    s_fValues[4] = (double)(DWORD)R.m_nVolume;
    s_fValues[5] = R.m_nAmount * fAmountFactor;
    // The earlier record counts only if the cache still reports position nPos - 1; a delivery that
    // ends at another bar must not pass for the previous close.
    s_fValues[6] = pQ != NULL && nBeforeCount >= 1 && nBefore == nPos - 1 ? pQ[nBeforeCount - 1].m_nClose / S
                                                                           : R.m_nOpen / S;
    *ppText = FormatBarTime(R.GetTime(), GetPeriod());
    *ppValues = s_fValues;
    *ppFlags = s_byKinds;
}

void CKChart::GetRecordTipText(CString& strText, CPeriodRecord record)
{
    const CGoodsMainInfo* pGoods = GoodsOf(GetGoodsId());
    CGoodsMainInfo empty;
    // An unknown goods id gets the default record, so the code below needs no NULL checks.
    if (pGoods == NULL)
        pGoods = &empty;
    // Amount factor: an amount of 250 shows as 25000 for kind 17 on exchange 12 or 13, as 2500 for
    // other kinds there, and as 250 elsewhere.
    double M = 1.0;
    if (pGoods->m_byExchange == 12 || pGoods->m_byExchange == 13)
        M = pGoods->m_byKind == 17 ? 100.0 : 10.0;
    // The extra zero byte ends the string even if the name fills its whole field.
    char szName[sizeof(pGoods->m_szName) + 1] = {};
    memcpy(szName, pGoods->m_szName, sizeof(pGoods->m_szName));

    const float fScale = PriceScale(GetDecimals());
    const int nPeriod = GetPeriod();
    BOOL bTime = FALSE;
    const char* pszFormat = GetRecordTipFormat(fScale, nPeriod, pGoods->m_byStockFlag != 0, &bTime);
    CTime t = record.GetTime();
    const double S = fScale;
    const double fAmount = record.m_nAmount * M;
    // Both branches must match the format chosen above; only the timed one passes hour and minute.
    if (bTime)
        strText.Format(pszFormat, szName, t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(),
                       record.m_nOpen / S, record.m_nHigh / S, record.m_nLow / S, record.m_nClose / S,
                       (long)record.m_nVolume, fAmount);
    else
        strText.Format(pszFormat, szName, t.GetYear(), t.GetMonth(), t.GetDay(), record.m_nOpen / S,
                       record.m_nHigh / S, record.m_nLow / S, record.m_nClose / S, (long)record.m_nVolume, fAmount);
}

CString CKChart::GetTipText(const CPeriodRecord& record, int nKind)
{
    CString strText;
    // Kinds 1 to 5 name the signal formula and the mark; any other kind, 0 included, gives the
    // bar's values.
    if (nKind >= 1 && nKind <= 5)
        strText.Format(kSignalTips[nKind - 1], m_szSignalFormula);
    else
        GetRecordTipText(strText, record);
    // Goods quoted in fractions show '*' where the decimal point would be.
    CGoodsPriceExItem* pItem = m_pPane != NULL ? m_pPane->GetPriceItem() : NULL;
    // Replaces every dot in the finished text, so 101.16 becomes 101*16, and a dot in the name
    // changes too.
    if (pItem != NULL && pItem->m_PriceItem.m_byPriceUnit != 10)
        strText.Replace('.', '*');
    return strText;
}

// ---- The tip at a point -------------------------------------------------------------------------

int CKChart::HitSignalMark(int i, CPoint ptLogical, float x, int yHigh, int yLow)
{
    if (m_szSignalFormula[0] == '\0')
        return 0;
    // With x = 100 and yLow = 50 this covers x 97 to 103 and y 42 to 49, as PtInRect leaves out
    // the right and bottom edges.
    CRect rectBuy((int)(x - 3), yLow - 8, (int)(x + 4), yLow);
    CRect rectSell((int)(x - 3), yHigh + 8, (int)(x + 4), yHigh);
    // PtInRect needs top <= bottom, and rectSell is built the other way round.
    rectBuy.NormalizeRect();
    rectSell.NormalizeRect();
    // EvaluateSignals leaves the array NULL when records or the formula store are missing. -1
    // keeps this apart from 0, no mark hit.
    if (m_pSignalFlags == NULL)
        return -1;
    if (!HasSignalFlag(i))
        return 0;
    // EvaluateSignals has shifted the bytes, so i is the visible bar's own index.
    BYTE byFlags = m_pSignalFlags[i];
    int nKind = 0;
    if ((byFlags & 0x01) && rectBuy.PtInRect(ptLogical))
        nKind = 1;
    const BYTE bySellBits[4] = {0x02, 0x04, 0x08, 0x10};
    // The four kinds share one rectangle and the last set bit wins: 0x02 and 0x08 together give
    // kind 4.
    for (int k = 0; k < 4; k++)
        if ((byFlags & bySellBits[k]) && rectSell.PtInRect(ptLogical))
            nKind = 2 + k;
    return nKind;
}

BOOL CKChart::ShowTip(CPoint point)
{
    if (m_nLastIndex < m_nFirstIndex || m_pPane == NULL || m_pRecords == NULL || m_iCurrentScreenDataCount <= 0 ||
        m_fMaxValue == m_fMinValue)
        return FALSE;
    CPoint ptLogical;
    if (!PaneToLogical(point, &ptLogical))
        return FALSE;

    const float S = PriceScale(GetDecimals());
    const float h = BarHalfWidth();
    int C = m_nLastIndex - m_nFirstIndex + 1;
    if (C > m_iCurrentScreenDataCount)
        C = m_iCurrentScreenDataCount; // only the held records
    // The first bar hit in index order ends the search, even where a later bar overlaps it.
    for (int i = 0; i < C; i++)
    {
        const float x = BarX(i);
        const CPeriodRecord& record = m_pRecords[i];
        int y[4];
        if (!RecordToY(record, S, y))
            continue;
        const int yOpen = y[0], yHigh = y[1], yLow = y[2], yClose = y[3];
        CRect rectBody((int)(x - h), yOpen, (int)(x + h), yClose);
        rectBody.NormalizeRect();
        // With open equal to close the rectangle is empty and could never be hit. At y = 50 it
        // becomes 51 to 53, which catches 51 and 52.
        if (rectBody.top == rectBody.bottom)
        {
            rectBody.top += 1;
            rectBody.bottom += 3;
        }
        // The two wicks run high to open and low to close, so for a rising bar they overlap the
        // body, and for a falling one they only meet it.
        CRect rectUpper((int)(x - 1), yHigh, (int)(x + 1), yOpen);
        CRect rectLower((int)(x - 1), yLow, (int)(x + 1), yClose);
        rectUpper.NormalizeRect();
        rectLower.NormalizeRect();
        int nKind = HitSignalMark(i, ptLogical, x, yHigh, yLow);
        if (nKind < 0)
            return FALSE; // a signal formula without flags answers no tip
        BOOL bOnBar = rectBody.PtInRect(ptLogical) || rectUpper.PtInRect(ptLogical) || rectLower.PtInRect(ptLogical);
        // A bar counts as hit even with tips switched off; a signal mark counts only while they
        // are on.
        if (!bOnBar && !(nKind > 0 && g_bShowChartTip))
            continue;
        if (g_bShowChartTip)
        {
            CString strText = GetTipText(record, nKind);
            CPoint ptScreen;
            if (WantTip(point, s_ptLastTip, &ptScreen))
                PutTip(ptScreen, strText, s_ptLastTip);
        }
        // TRUE means something was hit, not that a tip appeared: tips may be off or WantTip may
        // decline.
        return TRUE;
    }
    return FALSE;
}

// The caller supplies its own last tip point, and textOf runs only when a tip will really be put
// up, so the text costs nothing otherwise.
BOOL CKChart::ShowLineTip(CPoint point, const LineSlots& slots, const std::function<CString(int)>& textOf,
                          CPoint& ptLastTip)
{
    CPoint pt;
    if (!PaneToLogical(point, &pt))
        return FALSE;
    const int i = Gf_HitLineSegment(this, pt, slots);
    if (i < 0)
        return FALSE;
    CPoint ptScreen;
    if (g_bShowChartTip && WantTip(point, ptLastTip, &ptScreen))
        PutTip(ptScreen, textOf(i), ptLastTip);
    // As in ShowTip, a hit is reported even when no tip is put up.
    return TRUE;
}
