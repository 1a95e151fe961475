#include "GraphDataRequestPath.h"

#include "GraphData.h"

namespace
{
IHisDataRequestPath* s_pPath = NULL;
}

IHisDataRequestPath* Gf_SetHisDataRequestPath(IHisDataRequestPath* pPath)
{
    IHisDataRequestPath* pOld = s_pPath;
    s_pPath = pPath;
    return pOld;
}

IHisDataRequestPath* Gf_GetHisDataRequestPath()
{
    return s_pPath;
}

void* CGraphData::GetData(int* pnPos, int* pnCount, WORD wGoodsId, int nPeriod, CWnd* pWnd)
{
    if (s_pPath != NULL)
        return s_pPath->GetData(this, pnPos, pnCount, wGoodsId, nPeriod, pWnd);
    if (pnCount != NULL)
        *pnCount = 0;
    return NULL;
}

void* CGraphData::GetTimeRangeData(WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo, int* pnCount)
{
    if (s_pPath != NULL)
        return s_pPath->GetTimeRangeData(this, wGoodsId, nPeriod, timeFrom, timeTo, pnCount);
    if (pnCount != NULL)
        *pnCount = 0;
    return NULL;
}

void* CGraphData::GetTimeRangeDataEx(WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo, int* pnCount,
                                     CWnd* pWnd)
{
    if (s_pPath != NULL)
        return s_pPath->GetTimeRangeDataEx(this, wGoodsId, nPeriod, timeFrom, timeTo, pnCount, pWnd);
    if (pnCount != NULL)
        *pnCount = 0;
    return NULL;
}

int CGraphData::OnHisDataReply(const BYTE* pReply, int nLength)
{
    return s_pPath != NULL ? s_pPath->OnHisDataReply(this, pReply, nLength) : 0;
}

void CGraphData::OnRealTimeData(int nPacketClass, int nRecordType)
{
    if (s_pPath != NULL)
        s_pPath->OnRealTimeData(this, nPacketClass, nRecordType);
}
