/*
 * Moves an asynchronous history reply from the request library into the cache entry it belongs to.
 * The window supplies the goods and period, GpGraphDataMgr finds the entry, and the entry stores
 * the bytes. A missing requester, manager, entry or reply ends in 0.
 */
#include "HisDataRequester.h"

#include "Wnd.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "NetRequestManager.h"

IHisDataRequester* Gf_GetHisDataRequester(CWnd* pWnd)
{
    return pWnd != NULL ? dynamic_cast<IHisDataRequester*>(pWnd) : NULL;
}

int Gf_DeliverHisDataReply(WORD wGoodsId, int nPeriod, const BYTE* pReply, int nLength)
{
    if (GpGraphDataMgr == NULL || pReply == NULL || nLength <= 0)
        return 0;
    CGraphData* pData = GpGraphDataMgr->FindData(wGoodsId, nPeriod);
    if (pData == NULL)
        return 0;
    return pData->OnHisDataReply(pReply, nLength);
}

int Gf_OnHisDataResult(CWnd* pWnd)
{
    IHisDataRequester* pRequester = Gf_GetHisDataRequester(pWnd);
    if (pRequester == NULL || GpKelvora == NULL)
        return 0;
    char* pReply = NULL;
    unsigned long nLength = 0;
    const int nResult = GpKelvora->GetResult(pWnd, pReply, nLength, 2);
    // A length above 0x7FFFFFFF would turn negative in the cast to int below.
    if (nResult <= 0 || pReply == NULL || nLength > 0x7FFFFFFF)
    {
        // A lost reply frees the entry for its next request.
        CGraphData* pData = GpGraphDataMgr != NULL
                                ? GpGraphDataMgr->FindData(pRequester->GetHisGoodsId(), pRequester->GetHisPeriod())
                                : NULL;
        // Only a lost reply clears the mark; after another failed result it stays as it is.
        if (pData != NULL && nResult == KELVORA_LOST)
            pData->m_bRequestOut = 0;
        return 0;
    }
    return Gf_DeliverHisDataReply(pRequester->GetHisGoodsId(), pRequester->GetHisPeriod(),
                                  reinterpret_cast<const BYTE*>(pReply), int(nLength));
}
