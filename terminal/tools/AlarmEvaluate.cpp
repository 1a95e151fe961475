// The formula and trend-line evaluations of the alarm manager.
#include "AlarmManager.h"

#include "AlarmIds.h"
#include "GoodsPriceExItem.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "HistoryRequestWnd.h"
#include "PeriodRecord.h"
#include "SelfFormulaMgr.h"

#include <math.h>
#include <string.h>

double CAlarmManager::PriceScale(int nDecimals)
{
    static const double s_scales[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    return nDecimals >= 0 && nDecimals <= 8 ? s_scales[nDecimals] : 1.0;
}

void CAlarmManager::GetGoodsTexts(const CGoodsPriceExItem* pItem, CString& strName, CString& strCode)
{
    char szName[sizeof(CGoodsMainInfo::m_szName) + 1] = {};
    char szCode[sizeof(CGoodsMainInfo::m_szCode) + 1] = {};
    if (pItem != NULL && pItem->m_pGoods != NULL)
    {
        memcpy(szName, pItem->m_pGoods->m_szName, sizeof(pItem->m_pGoods->m_szName));
        pItem->m_pGoods->GetCode(szCode);
    }
    strName = szName;
    strName.TrimLeft();
    strCode = szCode;
}

CAlarmManager::AlarmRuntime& CAlarmManager::RuntimeOf(const void* pCondition)
{
    // The condition follows the record's kind byte.
    return m_runtime[reinterpret_cast<const AlarmRecord*>(static_cast<const BYTE*>(pCondition) - 1)];
}

const CPeriodRecord* CAlarmManager::HeldBars(WORD wGoodsId, int nPeriod, int* pnCount)
{
    *pnCount = 0;
    if (GpGraphDataMgr == NULL || nPeriod <= 0)
        return NULL;
    const int nHeld = GpGraphDataMgr->GetDataCount(wGoodsId, nPeriod);
    int nCount = nHeld < ALARM_FORMULA_MAX_BARS ? nHeld : ALARM_FORMULA_MAX_BARS;
    int nPos = -1;
    const void* pBars = NULL;
    // Only what the cache holds: a request from inside the receive dispatch
    // would block it, so the goods' request window asks later.
    if (nCount > 0 && GpGraphDataMgr->GetDataPos(wGoodsId, nPeriod) == -1)
        pBars = GpGraphDataMgr->GetData(&nPos, &nCount, wGoodsId, nPeriod, NULL);
    if (pBars == NULL || nCount <= 0 || nPos != -1)
    {
        if (CHistoryRequestWnd* pWnd = CHistoryRequestWnd::Find(wGoodsId, nPeriod))
            pWnd->RequestHistory(ALARM_FORMULA_MAX_BARS);
        return NULL;
    }
    *pnCount = nCount;
    return static_cast<const CPeriodRecord*>(pBars);
}

int CAlarmManager::EvaluateFormulaAlarm(BYTE byKind, CGoodsPriceExItem* pItem, FormulaAlarmCondition* pCondition)
{
    if (pItem == NULL || pCondition == NULL || GpSelfFormulaMgr == NULL)
        return 0;
    const WORD wGoodsId = pItem->m_PriceItem.m_wGoodsId;
    INT32 nPeriod;
    memcpy(&nPeriod, &pCondition->m_nPeriod, sizeof(nPeriod));
    AlarmRuntime& runtime = RuntimeOf(pCondition);
    if (nPeriod <= 0 || !EnsureReference(wGoodsId, nPeriod, runtime))
        return 0;
    int nCount = 0;
    const CPeriodRecord* pBars = HeldBars(wGoodsId, nPeriod, &nCount);
    if (pBars == NULL)
        return 0;

    WORD wReach;
    memcpy(&wReach, &pCondition->m_wBars, sizeof(wReach));
    const BOOL bFirst = pCondition->m_byFirst != 0;
    // Too few bars to continue from: a full calculation.
    const int nMode = bFirst || nCount < int(wReach) + 1 ? 1 : 0;

    // The library gets aligned copies of the record and the state area.
    CBaseIndexSet formula;
    memcpy(&formula, &pCondition->m_Formula, sizeof(formula));
    float fState[ALARM_FORMULA_STATE_SIZE / sizeof(float)];
    memcpy(fState, pCondition->m_byState, sizeof(fState));
    if (nMode == 0)
    {
        int bNewBar = 0;
        GpGraphDataMgr->GetLastRecord(&bNewBar, wGoodsId, nPeriod);
        if (!bNewBar)
            memcpy(reinterpret_cast<BYTE*>(fState) + 400, fState, ALARM_FORMULA_COPY_SIZE);
    }
    if (m_signals.size() < size_t(nCount))
        m_signals.resize(size_t(nCount));
    memset(m_signals.data(), 0, size_t(nCount));
    const float fScale = float(PriceScale(pItem->m_PriceItem.m_byDecimals));
    int nResult;
    {
        // The goods context must stay for the calculation.
        CSelfFormulaMgr::CStoreLock lock(*GpSelfFormulaMgr);
        GpSelfFormulaMgr->SetGoodsContext(wGoodsId);
        if (nMode == 1)
            nResult = GpSelfFormulaMgr->GetIndexValue(&formula, pBars, m_signals.data(), nCount, WORD(nPeriod), fScale,
                                                      wReach, fState, 1);
        else
            nResult = GpSelfFormulaMgr->GetIndexTick(&formula, pBars, m_signals.data(), nCount, WORD(nPeriod), fScale,
                                                     wReach, fState, 0);
    }
    memcpy(pCondition->m_byState, fState, sizeof(fState));
    memcpy(&pCondition->m_wBars, &wReach, sizeof(wReach));
    // Nothing computed, or the state was not usable: the next record starts afresh.
    if (nResult == 0 || (nMode == 0 && nResult == 2))
    {
        pCondition->m_byFirst = 1;
        return 0;
    }
    pCondition->m_byFirst = 0;

    const BYTE bySignal = m_signals[size_t(nCount) - 1];
    const char* pszEvent = NULL;
    if (byKind == ALARM_KIND_STRATEGY)
    {
        if (bySignal & 2)
            pszEvent = "突破卖点";
        else if (bySignal & 1)
            pszEvent = "突破买点";
    }
    else if (bySignal != 0)
        pszEvent = "突破选股条件";
    // The alarm fires when its signal comes up, and again only after an
    // evaluation without it or on a later bar: a signal that holds fires once
    // (and mails once), not at every record. The newest bar's time follows its
    // deals, so a bar is told by the count of bars and the oldest bar's time.
    const INT32 timeBar = pBars[nCount - 1].m_time;
    const BOOL bSameBar = runtime.nFiredBarCount == nCount && runtime.timeFiredFirstBar == pBars[0].m_time;
    if (pszEvent == NULL)
    {
        runtime.bSignalHeld = FALSE;
        return 0;
    }
    if (runtime.bSignalHeld && bSameBar && strcmp(runtime.szFiredText, pszEvent) == 0)
        return 0;
    runtime.bSignalHeld = TRUE;
    runtime.nFiredBarCount = nCount;
    runtime.timeFiredFirstBar = pBars[0].m_time;
    runtime.timeFiredBar = timeBar;
    Gf_CopyEventText(runtime.szFiredText, pszEvent);

    char szName[sizeof(pCondition->m_szName) + 1] = {};
    memcpy(szName, pCondition->m_szName, sizeof(pCondition->m_szName));
    FireBarEvent(byKind, pItem, timeBar, 0, 0, pszEvent, IDS_ALARM_FORMULA_TEXT, szName, pszEvent);
    return 1;
}

int CAlarmManager::EvaluateTrendAlarm(CGoodsPriceExItem* pItem, TrendAlarmCondition* pCondition)
{
    if (pItem == NULL || pCondition == NULL)
        return 0;
    const WORD wGoodsId = pItem->m_PriceItem.m_wGoodsId;
    INT32 nPeriod;
    memcpy(&nPeriod, &pCondition->m_nPeriod, sizeof(nPeriod));
    AlarmRuntime& runtime = RuntimeOf(pCondition);
    if (nPeriod <= 0 || !EnsureReference(wGoodsId, nPeriod, runtime))
        return 0;
    pCondition->m_byFirst = 0;
    int nCount = 0;
    const CPeriodRecord* pBars = HeldBars(wGoodsId, nPeriod, &nCount);
    if (pBars == NULL)
        return 0;
    const CPeriodRecord& newest = pBars[nCount - 1];

    // n follows the bars formed since the newest one seen in this run.
    WORD wBars;
    memcpy(&wBars, &pCondition->m_wBarCount, sizeof(wBars));
    if (runtime.timeLastBar != 0 && newest.m_time > runtime.timeLastBar)
    {
        int nNew = 0;
        for (int i = nCount - 1; i >= 0 && pBars[i].m_time > runtime.timeLastBar; i--)
            nNew++;
        wBars = WORD(int(wBars) + nNew > 0xFFFF ? 0xFFFF : int(wBars) + nNew);
        memcpy(&pCondition->m_wBarCount, &wBars, sizeof(wBars));
    }
    if (newest.m_time > runtime.timeLastBar)
        runtime.timeLastBar = newest.m_time;

    float fFirst, fSecond;
    WORD wBetween;
    INT32 nDirection;
    memcpy(&fFirst, &pCondition->m_fPrice1, sizeof(fFirst));
    memcpy(&fSecond, &pCondition->m_fPrice2, sizeof(fSecond));
    memcpy(&wBetween, &pCondition->m_wBarsBetween, sizeof(wBetween));
    memcpy(&nDirection, &pCondition->m_nDirection, sizeof(nDirection));
    // Two points on one bar have no slope: the line is level at B.
    const double fLine = wBetween == 0 ? double(fSecond)
                                       : double(fSecond) + (double(fSecond) - double(fFirst)) * wBars / wBetween;
    const double fClose = newest.m_nClose / PriceScale(pItem->m_PriceItem.m_byDecimals);
    // The line's price is a float: equal within its precision counts as on it.
    const double fTolerance = 1e-6 * (fabs(fLine) > 1.0 ? fabs(fLine) : 1.0);
    const BOOL bBeyond = nDirection == 1 ? fClose >= fLine - fTolerance : fClose <= fLine + fTolerance;
    const BOOL bWasBeyond = runtime.bBeyond;
    runtime.bBeyond = bBeyond;
    // Only a pass beyond the line fires, at most once per bar.
    if (!bBeyond || bWasBeyond || runtime.timeFiredBar == newest.m_time)
        return 0;
    runtime.timeFiredBar = newest.m_time;

    const char* pszEvent = nDirection == 1 ? "上穿突破" : "下穿突破";
    char szName[sizeof(pCondition->m_szName) + 1] = {};
    memcpy(szName, pCondition->m_szName, sizeof(pCondition->m_szName));
    FireBarEvent(ALARM_KIND_TREND, pItem, newest.m_time, float(fLine), float(fClose), pszEvent, IDS_ALARM_TREND_TEXT,
                 pszEvent, szName);
    return 1;
}

void CAlarmManager::FireBarEvent(BYTE byKind, const CGoodsPriceExItem* pItem, INT32 timeEvent, float fAlarmValue,
                                 float fCurrentValue, const char* pszEvent, UINT nTextId, const char* pszThird,
                                 const char* pszFourth)
{
    m_timeEvent = timeEvent;
    m_fEventAlarmValue = fAlarmValue;
    m_fEventCurrentValue = fCurrentValue;
    Gf_CopyEventText(m_szEventText, pszEvent);
    CString strName, strCode;
    GetGoodsTexts(pItem, strName, strCode);
    CString strText;
    strText.Format(nTextId, (LPCTSTR)strName, (LPCTSTR)strCode, pszThird, pszFourth);
    Notify(byKind, strText);
}
