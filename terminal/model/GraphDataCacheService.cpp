/*
 * Guards and converts history requests before they reach the global manager: without a manager,
 * adding fails, reading gives NULL and releasing does nothing, and the manager's untyped records
 * leave here as period records with a WORD count.
 */
#include "GraphDataCacheService.h"

#include "Wnd.h"
#include "GraphDataMgr.h"

BOOL CGraphDataCacheService::AddData(WORD wGoodsId, int nPeriod)
{
    return GpGraphDataMgr != NULL && GpGraphDataMgr->AddData(wGoodsId, nPeriod) != NULL;
}

const CPeriodRecord* CGraphDataCacheService::GetData(int* pnPosition, WORD* pwCount, WORD wGoodsId, int nPeriod,
                                                     HWND hRequester)
{
    if (pwCount == NULL)
        return NULL;
    // The wanted count is read before the output is zeroed, so each later NULL return leaves 0.
    int nCount = *pwCount;
    *pwCount = 0;
    // Bars only: a tick entry's records are not period records.
    if (GpGraphDataMgr == NULL || nPeriod == 0)
        return NULL;
    CWnd* pWnd = hRequester != NULL ? CWnd::FromHandle(hRequester) : NULL;
    void* pRecords = GpGraphDataMgr->GetData(pnPosition, &nCount, wGoodsId, nPeriod, pWnd);
    if (pRecords == NULL || nCount <= 0)
        return NULL;
    const CPeriodRecord* pBars = static_cast<const CPeriodRecord*>(pRecords);
    // A WORD count: keep the newest end of a longer answer.
    if (nCount > 0xFFFF)
    {
        // For 70000 bars the pointer moves on by 4465, and the last 65535 remain.
        pBars += nCount - 0xFFFF;
        nCount = 0xFFFF;
    }
    *pwCount = WORD(nCount);
    return pBars;
}

void CGraphDataCacheService::ReleaseData(WORD wGoodsId, int nPeriod)
{
    if (GpGraphDataMgr != NULL)
        GpGraphDataMgr->ReleaseData(wGoodsId, nPeriod);
}
