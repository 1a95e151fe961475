#pragma once
// A replacement for the history request path of the cache entries (assembling
// the window of records from the files and the server, the asynchronous reply
// and the live merge). While one is installed here CGraphData forwards these
// operations to it instead of doing them itself (the manager's tests install
// one to see what reaches the entries).
#include "FrameworkDefs.h"
#include "Time.h"

class CGraphData;
class CWnd;

class IHisDataRequestPath
{
public:
    virtual ~IHisDataRequestPath() {}
    virtual void* GetData(CGraphData* pEntry, int* pnPos, int* pnCount, WORD wGoodsId, int nPeriod, CWnd* pWnd) = 0;
    virtual void* GetTimeRangeData(CGraphData* pEntry, WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo,
                                   int* pnCount) = 0;
    virtual void* GetTimeRangeDataEx(CGraphData* pEntry, WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo,
                                     int* pnCount, CWnd* pWnd) = 0;
    virtual int OnHisDataReply(CGraphData* pEntry, const BYTE* pReply, int nLength) = 0;
    virtual void OnRealTimeData(CGraphData* pEntry, int nPacketClass, int nRecordType) = 0;
};

// Installs the path (NULL: none); returns the previous one.
IHisDataRequestPath* Gf_SetHisDataRequestPath(IHisDataRequestPath* pPath);
IHisDataRequestPath* Gf_GetHisDataRequestPath();
