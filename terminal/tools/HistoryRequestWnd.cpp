/*
 * Maps each (goods, period) pair to one counted hidden window and turns a wish for bars into a
 * posted message. RequestHistory posts, WindowProc hands the message to OnAsk, which calls the
 * cache with this window as requester, and each WM_NETREQ_RESULT ends in OnResult. The posted flag
 * and the outstanding count are shared by these steps and hold back a new ask until both are
 * clear. Each successful Acquire needs its own Release.
 */
#include "HistoryRequestWnd.h"

#include "GraphData.h"
#include "GraphDataMgr.h"
#include "KelvoraDefs.h"

#include <map>
#include <utility>

namespace
{
typedef std::map<std::pair<WORD, int>, CHistoryRequestWnd*> RequestWindows;

RequestWindows& Windows()
{
    static RequestWindows s_windows;
    return s_windows;
}
} // namespace

CHistoryRequestWnd::CHistoryRequestWnd(WORD wGoodsId, int nPeriod)
    : m_wGoodsId(wGoodsId), m_nPeriod(nPeriod), m_nUsers(0), m_bAskPosted(FALSE), m_nOutstanding(0), m_nAsks(0),
      m_nSent(0), m_nResults(0), m_nStored(0)
{
}

CHistoryRequestWnd::~CHistoryRequestWnd()
{
    // Destroyed here, while this class's overrides still apply; in the CWnd destructor they are
    // already gone.
    if (GetSafeHwnd() != NULL)
        DestroyWindow();
}

CHistoryRequestWnd* CHistoryRequestWnd::Acquire(WORD wGoodsId, int nPeriod)
{
    RequestWindows& windows = Windows();
    const std::pair<WORD, int> key(wGoodsId, nPeriod);
    RequestWindows::iterator it = windows.find(key);
    if (it != windows.end())
    {
        it->second->m_nUsers++;
        return it->second;
    }
    CHistoryRequestWnd* pWnd = new CHistoryRequestWnd(wGoodsId, nPeriod);
    // The window enters the map only once it exists, so a failed creation leaves no entry behind.
    if (!pWnd->CreateEx(0, NULL, "HistoryRequest", WS_POPUP, 0, 0, 0, 0, NULL, NULL))
    {
        delete pWnd;
        return NULL;
    }
    pWnd->m_nUsers = 1;
    windows[key] = pWnd;
    return pWnd;
}

void CHistoryRequestWnd::Release(WORD wGoodsId, int nPeriod)
{
    RequestWindows& windows = Windows();
    RequestWindows::iterator it = windows.find(std::make_pair(wGoodsId, nPeriod));
    if (it == windows.end())
        return;
    CHistoryRequestWnd* pWnd = it->second;
    if (--pWnd->m_nUsers > 0)
        return;
    // Erased before the delete, so the map never holds a pointer to a dead window.
    windows.erase(it);
    delete pWnd;
}

CHistoryRequestWnd* CHistoryRequestWnd::Find(WORD wGoodsId, int nPeriod)
{
    RequestWindows& windows = Windows();
    RequestWindows::iterator it = windows.find(std::make_pair(wGoodsId, nPeriod));
    return it != windows.end() ? it->second : NULL;
}

int CHistoryRequestWnd::GetCount()
{
    return int(Windows().size());
}

void CHistoryRequestWnd::RequestHistory(int nCount)
{
    if (m_bAskPosted || m_nOutstanding > 0 || nCount <= 0 || GetSafeHwnd() == NULL)
        return;
    // The flag follows a successful post only; set after a failed one, it would block every later
    // ask.
    if (PostMessage(WM_HISTORY_REQUEST_ASK, WPARAM(nCount), 0))
        m_bAskPosted = TRUE;
}

void CHistoryRequestWnd::OnHisRequestSent(WORD wGoodsId, int nPeriod)
{
    if (wGoodsId != m_wGoodsId || nPeriod != m_nPeriod)
        return;
    m_nSent++;
    m_nOutstanding++;
}

void CHistoryRequestWnd::OnAsk(int nCount)
{
    // Cleared before anything else, so that an ask made without a cache does not stop the next
    // RequestHistory.
    m_bAskPosted = FALSE;
    if (GpGraphDataMgr == NULL)
        return;
    m_nAsks++;
    int nPos = -1;
    GpGraphDataMgr->GetData(&nPos, &nCount, m_wGoodsId, m_nPeriod, this);
}

void CHistoryRequestWnd::OnResult()
{
    m_nResults++;
    // A result without a counted request must not take the count below zero. With two requests
    // out, the first result leaves 1 and the entry stays marked; the second reaches 0 and clears
    // m_bRequestOut.
    if (m_nOutstanding > 0)
        m_nOutstanding--;
    m_nStored += Gf_OnHisDataResult(this);
    // Every result ends its request: the entry may ask again.
    if (m_nOutstanding == 0 && GpGraphDataMgr != NULL)
        if (CGraphData* pData = GpGraphDataMgr->FindData(m_wGoodsId, m_nPeriod))
            pData->m_bRequestOut = 0;
}

LRESULT CHistoryRequestWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HISTORY_REQUEST_ASK)
    {
        OnAsk(int(wParam));
        return 0;
    }
    if (message == WM_NETREQ_RESULT)
    {
        OnResult();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
