// CGraph: ex-rights adjustment. The goods' events come from the server
// ('h'/3, synchronously); each event scales the period records on one side of
// its ex-rights date by its factor (forward: at or before the date; backward:
// after it, by the inverse).
#include "Graph.h"

#include "DataManagers.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "GraphPane.h"
#include "ModalAnswerer.h"
#include "NetRequestManager.h"
#include "PeriodRecord.h"

#include <limits.h>
#include <math.h>
#include <string.h>

namespace
{
const char kNoPowerData[] = "无该股票除权资料 !";
const BYTE kPowerKind = 'h';
const BYTE kPowerSubKind = 3;
// Bytes 0 and 1 hold the kind and sub-kind, and bytes 4 to 7 the length of the whole reply, header
// included. The payload starts at byte 10.
const unsigned long kReplyHeader = 10;

// Builds the value byte by byte, lowest byte first, so p needs no alignment. The caller must have
// checked that four bytes are there.
INT32 ReadI32(const BYTE* p)
{
    return (INT32)((DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24));
}
float ReadF32(const BYTE* p)
{
    INT32 n = ReadI32(p);
    float f;
    memcpy(&f, &n, 4);
    return f;
}

// A price times x, truncated toward zero and held to the 32-bit range.
INT32 ScalePrice(INT32 nPrice, long double x)
{
    // The product is formed in long double, so it cannot overflow before the range test: 1001 by
    // 0.5 gives 500, and -1001 gives -500.
    long double v = truncl((long double)nPrice * x);
    if (v >= (long double)INT_MAX)
        return INT_MAX;
    if (v <= (long double)INT_MIN)
        return INT_MIN;
    return (INT32)v;
}
// An unsigned quantity divided by x, truncated and held to 32 bits.
INT32 ScaleQuantity(INT32 nQuantity, long double x)
{
    // The field is signed but holds an unsigned count, so it goes through DWORD first; a stored -1
    // counts as 4294967295. Dividing makes quantities move against prices: at 0.5 a price halves
    // and a volume doubles.
    long double v = truncl((long double)(DWORD)nQuantity / x);
    if (v >= (long double)UINT_MAX)
        return (INT32)UINT_MAX;
    if (v <= 0)
        return 0;
    return (INT32)(DWORD)v;
}

BOOL IsUsableFactor(float f)
{
    // NaN fails the finite test, and the 0 that CalcPowerFactor stores for a failed event fails
    // the second. GRAPH_NO_VALUE means that no factor has been computed yet.
    return isfinite(f) && f > 0.0f && f != GRAPH_NO_VALUE;
}
} // namespace

void CGraph::RequestPowerData()
{
    if (m_bPowerRequesting)
        return; // a paint during the request: the request under way answers
    WORD wGoodsId = GetGoodsId();
    CGoodsPriceExItem* pItem = GpGoodsPriceManager != NULL ? GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId) : NULL;
    if (pItem == NULL || pItem->m_pGoods == NULL || GpKelvora == NULL)
        return;
    char szCode[10];
    pItem->m_pGoods->GetCode(szCode); // the record's 9 bytes need not end in a zero
    // Two kind bytes, the code and its closing zero: a code of 6 characters makes a request of 9
    // bytes.
    unsigned long nLength = (unsigned long)strlen(szCode) + 3;
    char* pRequest = (char*)NetMemAlloc(nLength, 1);
    if (pRequest == NULL)
        return;
    pRequest[0] = (char)kPowerKind;
    pRequest[1] = (char)kPowerSubKind;
    memcpy(pRequest + 2, szCode, strlen(szCode) + 1);
    char* pReply = NULL;
    unsigned long nReplyLength = 0;
    // Raised before the synchronous call and lowered only after the reply is taken, because paints
    // can come in meanwhile. Both this method and AdjustPowerData test it, which prevents a nested
    // request.
    m_bPowerRequesting = TRUE;
    int nResult = GpKelvora->SendReq(m_pPane, pRequest, nLength, pReply, nReplyLength, 20, 1);
    NetMemFree(pRequest);
    // On failure m_wPowerGoodsId keeps its old value. AdjustPowerData then sees another goods' id,
    // applies nothing and asks again at its next call.
    if (nResult == KELVORA_OK)
        TakePowerReply(pReply, nReplyLength, wGoodsId);
    m_bPowerRequesting = FALSE;
}

// Checks the reply completely before changing any member, so a rejected one leaves the events held
// so far in place. The payload is a count byte, a zero-terminated text and then the records.
BOOL CGraph::TakePowerReply(const char* pReply, unsigned long nLength, WORD wGoodsId)
{
    const BYTE* p = (const BYTE*)pReply;
    if (p == NULL || nLength < kReplyHeader || p[0] != kPowerKind || p[1] != kPowerSubKind)
        return FALSE;
    if ((unsigned long)(DWORD)ReadI32(p + 4) != nLength)
        return FALSE; // the length field disagrees with the bytes
    const BYTE* pPayload = p + kReplyHeader;
    unsigned long nPayload = nLength - kReplyHeader;
    if (nPayload < 1)
        return FALSE;
    int nCount = pPayload[0]; // unsigned: up to 255 events
    const BYTE* pText = pPayload + 1;
    // The search stops at the reply's end: one payload byte has gone to the count, hence nPayload
    // - 1.
    const BYTE* pEnd = (const BYTE*)memchr(pText, 0, nPayload - 1);
    if (pEnd == NULL)
        return FALSE; // no text terminator within the reply
    const BYTE* pRecords = pEnd + 1;
    unsigned long nRest = (unsigned long)(p + nLength - pRecords);
    int nWhole = (int)(nRest / POWER_REPLY_RECORD_SIZE);
    if (nCount > nWhole)
        nCount = nWhole; // only whole records are taken

    m_wPowerNum = (WORD)nCount;
    // Set even when there are no events, so AdjustPowerData does not request the same goods again
    // at each call.
    m_wPowerGoodsId = wGoodsId;
    delete[] m_pPowerData;
    // Cleared before the message box below, whose message loop can let a paint in; AdjustPowerData
    // then stops at its null test instead of reading freed memory.
    m_pPowerData = NULL;

    CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
    if (pInfo != NULL && pInfo->m_byStockFlag == 1 && m_pPane != NULL)
    {
        // The pane remembers which goods the notice belongs to, so the message comes once and can
        // come again only after another goods has been loaded.
        if (m_pPane->m_wPowerGoods != wGoodsId)
        {
            m_pPane->m_wPowerGoods = wGoodsId;
            m_pPane->m_bPowerMissing = FALSE;
        }
        if (nCount == 0 && !m_pPane->m_bPowerMissing)
        {
            m_pPane->m_bPowerMissing = TRUE;
            m_pPane->m_nPrevPowerMode = 2;
            // Mode 0 turns the adjustment off. It is set before the box opens, so a paint behind
            // the box already sees it.
            m_pPane->m_byPowerMode = 0;
            AfxMessageBox(kNoPowerData, MB_OK);
        }
    }
    if (nCount > 0)
    {
        m_pPowerData = new PowerRecord[nCount];
        for (int i = 0; i < nCount; i++)
        {
            const BYTE* r = pRecords + i * POWER_REPLY_RECORD_SIZE;
            PowerRecord& power = m_pPowerData[i];
            power.m_tmFirstDate = ReadI32(r + 0);
            power.m_fCash = ReadF32(r + 4);
            power.m_fRatio3 = ReadF32(r + 8);
            power.m_fRatio4 = ReadF32(r + 12);
            power.m_fRatio1 = ReadF32(r + 16);
            power.m_fPrice1 = ReadF32(r + 20);
            power.m_fRatio2 = ReadF32(r + 24);
            power.m_fPrice2 = ReadF32(r + 28);
            power.m_tmExRights = ReadI32(r + 32);
            power.m_tmThirdDate = ReadI32(r + 36);
            // The factor needs a close from the period records, which are not at hand here, so
            // AdjustPowerData has it computed on first use.
            power.m_fFactor = GRAPH_NO_VALUE;
        }
    }
    return TRUE;
}

// Divides the price after the event by the close before it, with cash and ratios counted per ten
// shares. With a close of 2000 at 2 decimals P is 20; cash 5 and m_fRatio3 10, the rest 0, give
// (200 - 5) / 20 = 9.75, and 9.75 / 20 = 0.4875.
void CGraph::CalcPowerFactor(int nPrevClose, int nIndex)
{
    if (m_pPowerData == NULL || nIndex < 0 || nIndex >= m_wPowerNum)
        return;
    PowerRecord& power = m_pPowerData[nIndex];
    long double P = (long double)nPrevClose / (long double)Gf_PowerOfTen(m_wDecimals);
    long double fDenominator =
        10.0L + power.m_fRatio3 + power.m_fRatio4 + power.m_fRatio1 + power.m_fRatio2;
    long double fFactor = 0.0L;
    if (P > 0.0L && fDenominator != 0.0L)
        fFactor = ((10.0L * P - power.m_fCash + (long double)power.m_fPrice1 * power.m_fRatio1 -
                    (long double)power.m_fPrice2 * power.m_fRatio2) /
                   fDenominator) /
                  P;
    // A close of 0 or below, or a factor that is not a finite positive
    // number, leaves the event unusable: it scales nothing.
    float f = (float)fFactor;
    // The stored 0 differs from GRAPH_NO_VALUE, so a failed event is not computed again for each
    // record.
    power.m_fFactor = IsUsableFactor(f) ? f : 0.0f;
}

// Scales the records in place and returns 1 if at least one was changed. Events are applied one
// after another, so a record on the scaled side of two events gets both factors multiplied
// together.
BYTE CGraph::AdjustPowerData(void* pRecords, WORD wCount, CTime timeFrom, CTime timeTo)
{
    WORD wGoodsId = GetGoodsId();
    if (m_wPowerGoodsId != wGoodsId)
    {
        if (m_bPowerRequesting)
            return 0; // a paint while the events are fetched: nothing of another goods is applied
        RequestPowerData();
    }
    // The goods id is compared again because the request just made may have failed and left
    // another goods' events here.
    if (m_pPane == NULL || pRecords == NULL || m_pPowerData == NULL || m_wPowerGoodsId != wGoodsId)
        return 0;
    int nMode = m_pPane->m_byPowerMode;
    if (nMode != 1 && nMode != 2)
        return 0;
    CPeriodRecord* R = (CPeriodRecord*)pRecords;
    long long S = timeFrom.GetTime(), E = timeTo.GetTime();
    BOOL bLongPeriod = GetPeriod() > 1440;
    BYTE byResult = 0;
    for (int i = 0; i < m_wPowerNum; i++)
    {
        PowerRecord& power = m_pPowerData[i];
        long long X = power.m_tmExRights;
        BOOL bMarked = FALSE;
        for (int j = 1; j < wCount; j++)
        {
            long long t = R[j].m_time;
            BOOL bSide = nMode == 2 ? t > X : t <= X;
            // An event dated before timeFrom scales nothing in either mode, and records outside
            // timeFrom to timeTo stay as they are.
            if (!bSide || S > X || t < S || t > E)
                continue;
            // For periods above 1440 the first record that an event reaches is marked invalid and
            // not scaled by that event; scaling begins with the next one.
            if (bLongPeriod && !bMarked)
            {
                R[j].m_byInvalid = 1;
                bMarked = TRUE;
                continue;
            }
            // The result stays in the event, so later records and later calls reuse it until a new
            // reply replaces the array.
            if (power.m_fFactor == GRAPH_NO_VALUE)
                CalcPowerFactor(R[j - 1].m_nClose, i);
            if (!IsUsableFactor(power.m_fFactor))
                continue;
            // With a factor of 0.5, forward mode turns a price of 1000 into 500, and backward mode
            // turns it into 2000.
            long double x = nMode == 2 ? 1.0L / power.m_fFactor : (long double)power.m_fFactor;
            R[j].m_nOpen = ScalePrice(R[j].m_nOpen, x);
            R[j].m_nHigh = ScalePrice(R[j].m_nHigh, x);
            R[j].m_nLow = ScalePrice(R[j].m_nLow, x);
            R[j].m_nClose = ScalePrice(R[j].m_nClose, x);
            R[j].m_nVolume = ScaleQuantity(R[j].m_nVolume, x);
            R[j].m_nAmount = ScaleQuantity(R[j].m_nAmount, x);
            R[j].m_nOuterVolume = ScaleQuantity(R[j].m_nOuterVolume, x);
            R[j].m_nInnerVolume = ScaleQuantity(R[j].m_nInnerVolume, x);
            byResult = 1;
        }
    }
    return byResult;
}
