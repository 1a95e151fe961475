#pragma once
// The window side of the history requests. The history cache asks the server
// only on behalf of a window that implements IHisDataRequester (the chart
// pane): an asynchronous request returns to that window as WM_NETREQ_RESULT,
// and its result handler hands the reply to Gf_DeliverHisDataReply, which
// finds the cache entry of the window's goods and period and stores the reply.
#include "FrameworkDefs.h"

class CWnd;

class IHisDataRequester
{
public:
    virtual ~IHisDataRequester() {}
    // The goods and period whose history the window shows.
    virtual WORD GetHisGoodsId() const = 0;
    virtual int GetHisPeriod() const = 0;
    // An asynchronous history request of the entry (goods, period) was accepted
    // by the request library on this window's behalf: its result comes back to
    // the window in the order of the requests.
    virtual void OnHisRequestSent(WORD wGoodsId, int nPeriod) { (void)wGoodsId; (void)nPeriod; }
};

// The requester behind a window, NULL when the window asks no history.
IHisDataRequester* Gf_GetHisDataRequester(CWnd* pWnd);

// An asynchronous history reply of nLength bytes for the entry of (goods,
// period): 1 when the entry stored it (the window then redraws), 0 when there
// is no such entry, the entry holds ticks, or the reply is empty or refused.
int Gf_DeliverHisDataReply(WORD wGoodsId, int nPeriod, const BYTE* pReply, int nLength);

// Fetches the waiting result of an asynchronous request of the window from the
// request library (GpKelvora) and delivers it for the window's goods and
// period; the result of Gf_DeliverHisDataReply, 0 when no result waits or the
// reply was lost.
int Gf_OnHisDataResult(CWnd* pWnd);
