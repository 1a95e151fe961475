// The main frame's receive dispatch: pushed packets and service messages.
#include "Coordinator.h"

#include "Clock.h"
#include "GoodsPriceManager.h"
#include "GraphDataMgr.h"
#include "JxHollivar.h"
#include "LinkFrame.h"
#include "FrameIds.h"
#include "PageDialogs.h"
#include "ReceiveDispatch.h"
#include "ShellSettings.h"
#include "ZorvanicMgr.h"

namespace
{
// The largest packet the receive library hands over: one link frame's payload.
const size_t LARGEST_PACKET = LINK_MAX_PAYLOAD;

// What a pushed packet reaches: the model's managers, the frame's ticker and
// page, its notices and dialogs.
class CFrameReceiveSink : public CQuoteWalkSink, public CServiceMessageSink
{
public:
    CFrameReceiveSink(CCoordinator* pFrame, int* pbServerExited) : m_pFrame(pFrame), m_pbServerExited(pbServerExited) {}

    // ---- CQuoteWalkSink ----
    void InvalidateGoods(WORD wGoodsId, int nPeriod) override
    {
        if (GpGraphDataMgr != NULL)
            GpGraphDataMgr->InvalidateGoods(wGoodsId, nPeriod);
    }
    CGoodsPriceExItem* ReceiveQuoteRecord(BYTE byClass, BYTE byType, WORD wGoodsId, const BYTE* pBody, int nBodyLength,
                                          int* pnSize, CGoodsPriceExItem** ppKnown) override
    {
        if (GpGoodsPriceManager == NULL)
            return NULL;
        return GpGoodsPriceManager->ReceiveQuoteRecord(byClass, byType, wGoodsId, pBody, nBodyLength, pnSize, ppKnown);
    }
    int ReceivePlainRecords(CGoodsPriceExItem* pItem, const BYTE* pRecords, size_t nLength, size_t* pnUsed) override
    {
        return GpGoodsPriceManager != NULL ? GpGoodsPriceManager->ApplyPlainRecords(pItem, pRecords, nLength, pnUsed)
                                           : 0;
    }
    void MergeRealTimeData(int nClass, int nType, WORD wGoodsId, int nPeriod) override
    {
        if (GpGraphDataMgr != NULL)
            GpGraphDataMgr->MergeRealTimeData(nClass, nType, wGoodsId, nPeriod);
    }
    void SetStockBarQuote(int nType, CGoodsPriceExItem* pItem, int nFlag, BYTE byExchange) override
    {
        m_pFrame->GetStockBar()->SetQuote(nType, pItem, nFlag, byExchange);
    }
    int PageReceive(BYTE byClass, BYTE byType, void* pRecord) override
    {
        // A page without panes has nothing to do with a quote record.
        CPage* pPage = m_pFrame->GetPage();
        if (byClass == PACKET_CLASS_QUOTES && !pPage->HasLivePanes())
            return 1;
        return pPage->ReceiveData(byClass, byType, pRecord);
    }
    BOOL WantsRecordsOf(WORD wGoodsId) override
    {
        return m_pFrame->WantsQuoteRecordsOf(wGoodsId, *m_pFrame->GetPage());
    }

    // ---- CServiceMessageSink ----
    BOOL IsClockSettingOn() override { return Gf_ReadUserInt("Enabled", "SetLocalTime", 1) == 1; }
    void SetLocalClock(const SYSTEMTIME& st) override { AfxSetSystemClock(st, TRUE); }
    void ShowNotice(int nKind, LPCTSTR lpszText) override
    {
        m_pFrame->SendMessage(WM_FRAME_NOTICE, WPARAM(nKind), LPARAM(lpszText));
    }
    void OnServerExited() override
    {
        *m_pbServerExited = 1;
        if (CJxHollivar::IsValidReceiver(GpHollivar))
            GpHollivar->m_nReconnect = 0;
    }
    void ShowServerMessageLater(BYTE byType, LPCTSTR lpszText) override
    {
        // A modal box here would run inside the receive library's delivery,
        // which then delivers again from the box's message loop.
        CString* pText = new CString(lpszText);
        if (!m_pFrame->PostMessage(WM_FRAME_SERVERMESSAGE, WPARAM(byType), LPARAM(pText)))
            delete pText;
    }
    void SetMarketBreadth(BYTE bySlot, WORD wRising, WORD wFalling, WORD wUnchanged) override
    {
        if (GpGoodsPriceManager == NULL ||
            !GpGoodsPriceManager->SetMarketBreadth(bySlot, wRising, wFalling, wUnchanged))
            return;
        m_pFrame->GetStockBar()->SetQuote(0, NULL, 0, bySlot);
    }
    CString FormatRightsNotice(LPCTSTR lpszList) override
    {
        CString strFormat;
        if (!strFormat.LoadString(IDS_FRAME_RIGHTS_CHANGED))
            return CString(lpszList);
        CString strText;
        strText.Format(strFormat, lpszList);
        return strText;
    }

private:
    CCoordinator* m_pFrame;
    int* m_pbServerExited;
};

// The panes paint what the records of the packets inside the scope changed
// once, at its end (scopes nest: the outermost end paints).
class CQuotePacketScope
{
public:
    explicit CQuotePacketScope(CPage& page) : m_page(page) { m_page.NotifyQuotePacket(FALSE); }
    ~CQuotePacketScope() { m_page.NotifyQuotePacket(TRUE); }

private:
    CQuotePacketScope(const CQuotePacketScope&) = delete;
    CQuotePacketScope& operator=(const CQuotePacketScope&) = delete;
    CPage& m_page;
};
}

LRESULT CCoordinator::OnRecvData(WPARAM wParam, LPARAM)
{
    if (m_pToolBarMgr != NULL)
        m_pToolBarMgr->SetRecvFlagValue();
    if (!CJxHollivar::IsValidReceiver(GpHollivar))
        return 1;
    BYTE* pPacket = reinterpret_cast<BYTE*>(GpHollivar->GetData(BYTE((wParam >> 16) & 0xFF)));
    if (pPacket == NULL)
        return 1;
    BYTE* pBody;
    size_t nBody;
    BYTE* pCopy = NULL;
    if (pPacket[0] == PACKET_CLASS_QUOTES)
    {
        // Used in place; the receive library checked the length against the frame.
        pBody = pPacket + PACKET_HEADER_SIZE;
        nBody = Gf_PacketBodyLength(pPacket);
        if (nBody > LARGEST_PACKET - PACKET_HEADER_SIZE)
            return 1;
    }
    else
    {
        pCopy = Gf_CopyServicePacket(pPacket, LARGEST_PACKET, &nBody);
        if (pCopy == NULL)
            return 1;
        pBody = pCopy + 4;
    }
    switch (BYTE(wParam & 0xFF))
    {
    case PACKET_CLASS_QUOTES:
        ReceiveRealTime(pBody, DWORD(nBody));
        break;
    case PACKET_CLASS_SERVICE:
        if (pCopy != NULL)
            HandleServiceMessage(pCopy[3], pBody, DWORD(nBody));
        break;
    case PACKET_CLASS_NEWS:
        // The record with its type byte in front, and the copy's zero after it
        // counted (the title within the bytes is terminated by it).
        if (pCopy != NULL)
            m_Page.ReceiveData(PACKET_CLASS_NEWS, pCopy[3], pCopy + 3, int(nBody + 2));
        break;
    default:
        break;
    }
    delete[] pCopy;
    return 0;
}

LRESULT CCoordinator::OnRecvSocket(WPARAM wParam, LPARAM lParam)
{
    if (!CJxHollivar::IsValidReceiver(GpHollivar))
        return 0;
    CJxHollivar* pReceiver = GpHollivar;
    LRESULT lResult;
    if (int(wParam & 0xFF) == HOLLIVAR_EVENT_DATA)
    {
        // The packets waiting are handed over now, one WM_RECV_DATA each: the
        // cells they change are painted once, when the last is handled.
        CQuotePacketScope scope(m_Page);
        lResult = pReceiver->NetRecvData(unsigned(wParam), long(lParam));
    }
    else
        lResult = pReceiver->NetRecvData(unsigned(wParam), long(lParam));
    // The library's connection events shown in the status area.
    if (lResult != 0 && CJxHollivar::IsValidReceiver(pReceiver))
    {
        switch (int(wParam & 0xFF))
        {
        case HOLLIVAR_EVENT_CONNECTED:
            SendMessage(WM_FRAME_HEARTBEAT, 0, 0);
            // Back after a loss: the server may have restarted and forgotten the
            // login, so log in again; that login registers the goods shown once.
            // (The first connection after a start or a login needs neither.)
            if (long(lParam) == HOLLIVAR_CONNECTED_AGAIN)
                PostMessage(WM_FRAME_RECONNECT, 0, 0);
            break;
        case HOLLIVAR_EVENT_CLOSED:
        case HOLLIVAR_EVENT_REFUSED:
        case HOLLIVAR_EVENT_CONNECT_FAILED:
            SendMessage(WM_FRAME_NETBREAK, 1, 0);
            break;
        default:
            break;
        }
    }
    return lResult;
}

int CCoordinator::ReceiveRealTime(BYTE* pBody, DWORD dwLength)
{
    CFrameReceiveSink sink(this, &m_bServerExited);
    CQuotePacketScope scope(m_Page);
    Gf_WalkQuotePacket(pBody, dwLength, sink);
    return 0;
}

BOOL CCoordinator::WantsQuoteRecordsOf(WORD wGoodsId, CPage& page)
{
    // The same questions the merge, the ticker and the page ask first.
    if (GpGraphDataMgr != NULL && GpGraphDataMgr->GetList().GetCount() != 0)
        return TRUE;
    if (m_StockBar.ShowsGoods(wGoodsId))
        return TRUE;
    return page.TakesQuoteRecords();
}

int CCoordinator::HandleServiceMessage(BYTE byType, const BYTE* pData, DWORD dwLength)
{
    CFrameReceiveSink sink(this, &m_bServerExited);
    return Gf_HandleServiceMessage(byType, pData, dwLength, sink);
}

void CCoordinator::ShowServerMessage(LPCTSTR lpszText, BYTE byType)
{
    CServerMsgDlg dlg(lpszText, this);
    dlg.DoModal();
    if (byType == SERVICE_SHUTDOWN)
        SetScrollText(dlg.m_strText);
}

LRESULT CCoordinator::OnFrameServerMessage(WPARAM wParam, LPARAM lParam)
{
    CString* pText = reinterpret_cast<CString*>(lParam);
    if (pText == NULL)
        return 0;
    CString strText = *pText;
    delete pText;
    ShowServerMessage(strText, BYTE(wParam));
    return 1;
}

LRESULT CCoordinator::OnNewsHeadline(WPARAM, LPARAM lParam)
{
    int bShowNews = Gf_ReadUserIntBack("ScrollBar", "IsShowNews", 1);
    if (bShowNews != 0 && lParam != 0)
        SetScrollText(reinterpret_cast<LPCTSTR>(lParam));
    return 0;
}

LRESULT CCoordinator::OnFrameNoop(WPARAM, LPARAM)
{
    return 0;
}
