#pragma once
// CHistoryRequestWnd: a hidden window that asks the history cache for the bars
// of one (goods, period) on behalf of code that has no chart: the alarms and
// the trading-system test. The cache asks the server only for a window that
// implements IHisDataRequester, and a request made inside the receive dispatch
// would block it; so an ask is posted to the window and made when the message
// loop delivers it. An asynchronous result (WM_NETREQ_RESULT) goes to the cache
// through Gf_OnHisDataResult.
//
// One window exists per (goods, period) in use, counted: Acquire makes or
// finds it, Release destroys it with the last user.
#include "Wnd.h"
#include "HisDataRequester.h"

// Posted to the window: ask the cache for wParam bars.
const UINT WM_HISTORY_REQUEST_ASK = WM_APP + 0x165;

class CHistoryRequestWnd : public CWnd, public IHisDataRequester
{
public:
    // The window of (goods, period), made hidden when missing; one user more.
    // NULL when it cannot be made.
    static CHistoryRequestWnd* Acquire(WORD wGoodsId, int nPeriod);
    // One user less; the last destroys the window.
    static void Release(WORD wGoodsId, int nPeriod);
    // The window of (goods, period), NULL when none is in use.
    static CHistoryRequestWnd* Find(WORD wGoodsId, int nPeriod);
    // Windows in use.
    static int GetCount();

    // Posts one ask for nCount bars, unless one is posted or a request of the
    // window is still out. Never asks inside the call.
    void RequestHistory(int nCount);

    // IHisDataRequester.
    WORD GetHisGoodsId() const override { return m_wGoodsId; }
    int GetHisPeriod() const override { return m_nPeriod; }
    void OnHisRequestSent(WORD wGoodsId, int nPeriod) override;

    // Asks made of the cache, requests the cache sent for the window,
    // results received and of them stored.
    int GetAskCount() const { return m_nAsks; }
    int GetSentCount() const { return m_nSent; }
    int GetResultCount() const { return m_nResults; }
    int GetStoredCount() const { return m_nStored; }
    BOOL IsAskPosted() const { return m_bAskPosted; }
    int GetOutstanding() const { return m_nOutstanding; }

protected:
    CHistoryRequestWnd(WORD wGoodsId, int nPeriod);
    virtual ~CHistoryRequestWnd() override;
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnAsk(int nCount);
    void OnResult();

    WORD m_wGoodsId;
    int m_nPeriod;
    int m_nUsers;
    BOOL m_bAskPosted;
    int m_nOutstanding;
    int m_nAsks;
    int m_nSent;
    int m_nResults;
    int m_nStored;
};
