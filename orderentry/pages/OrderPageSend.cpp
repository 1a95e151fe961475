// The order entry page: sending one order, sending to a batch group, storing,
// the clearing after both, and the hand-over of another program's order.
#include "OrderPage.h"

#include "CantrelGlobals.h"
#include "DataExchange.h"
#include "ModalAnswerer.h"
#include "OrderChecks.h"
#include "OrderSend.h"
#include "OrderTexts.h"
#include "TradeLog.h"
#include "TradePages.h"
#include "TradeSession.h"

#include <stdlib.h>
#include <string.h>

namespace
{
void WriteLog(LPCTSTR pszText)
{
    g_TradeLog.WriteLine(pszText, TRUE);
}

// The sheet around the page, as the dispatcher sees it; nullptr without one.
ITradePages* SheetPages(HWND hPage)
{
    if (hPage == nullptr)
        return nullptr;
    // FromHandlePermanent returns only the real C++ object of the window. A temporary wrapper
    // would be a plain CWnd, and the cast to ITradePages would fail.
    CWnd* pSheet = CWnd::FromHandlePermanent(::GetParent(hPage));
    return pSheet != nullptr ? dynamic_cast<ITradePages*>(pSheet) : nullptr;
}

// The quantity and price checks of a send.
void ExchangeSendValues(CWnd* pWnd, CDataExchange* pDX)
{
    // The cast is unchecked, so this function may only be run for a COrderPage, as CheckSendValues
    // does.
    COrderPage* pPage = static_cast<COrderPage*>(pWnd);
    DDX_Text(pDX, IDC_ORDER_QUANTITY, pPage->m_strLots);
    DDV_OrderLots(pDX, pPage->m_strLots, ORDER_MAX_LOTS, pPage->m_strCustomer, 1, TRUE);
    CString strPrice;
    DDX_Text(pDX, IDC_ORDER_PRICE, strPrice);
    // Only the first 7 characters are checked: "12345.678" is tested as "12345.6". The text stays
    // local, and the order takes its price from GetPriceText.
    DDV_DecimalPrice(pDX, strPrice.Left(7));
}
}

// Fills what single, batch and stored orders share. The flags, local number, system number and
// program tag stay as they are in the order, so callers set those themselves.
void COrderPage::FillOrderFields(TradeOrder& order, LPCTSTR pszCustomer, LPCTSTR pszTradeCode, DWORD dwLots)
{
    Gf_SetTradeText(order.m_szTrader, g_OwnAccount);
    Gf_SetTradeText(order.m_szContract, m_strContract);
    Gf_SetTradeText(order.m_szCustomer, pszCustomer);
    Gf_SetTradeText(order.m_szPrice, GetPriceText());
    Gf_SetTradeText(order.m_szTradeCode, pszTradeCode);
    order.m_dwVolume = dwLots;
    order.m_dwVolume2 = dwLots;
    // The working order is reused, so numbers left from an earlier order are zeroed.
    order.m_dwOrderNo = 0;
    order.m_dwCheckValue = 0;
}

BOOL COrderPage::CheckSendValues()
{
    return AfxRunDataExchange(this, TRUE, &ExchangeSendValues);
}

// The click is logged even when a check fails. A customer that starts with '*' names a batch group
// and goes to SendBatch.
void COrderPage::OnSendButton()
{
    m_bQuoteValid = 0;
    const BOOL bChoices = CheckChoices();
    WriteLog(ORDER_LOG_SEND_CLICK);
    if (!bChoices || !UpdateData(TRUE))
        return;
    if (!m_strCustomer.IsEmpty() && m_strCustomer[0] == '*')
        SendBatch();
    else
        SendSingle();
}

void COrderPage::SendSingle()
{
    if (m_strTradeCode.IsEmpty())
    {
        AfxMessageBox(ORDER_TEXT_NO_TRADE_CODE_SEND);
        return;
    }
    if (!CheckSendValues())
        return;
    // The number is only written here and raised after a successful send, so a failed try uses the
    // same number again.
    Gf_SetLocalOrderNo(m_order);
    FillOrderFields(m_order, m_strCustomer, m_strTradeCode, (DWORD)atoi(m_strLots));
    // The working order may still hold the system number of an earlier order.
    memset(m_order.m_szSystemNo, 0, sizeof(m_order.m_szSystemNo));
    Gf_SetTradeText(m_order.m_szProgram, TRADE_PROGRAM_TAG);
    WriteLog(Gf_OrderLogLine(ORDER_LOG_SEND, m_order));
    const BYTE byLead = Gf_GetContractExchange(m_order);
    if (!g_TradeSession.SendOrder(m_order, byLead, nullptr))
    {
        // Nothing went out: the form stays for another try.
        AfxMessageBox(ORDER_TEXT_NOT_SENT);
        return;
    }
    ++g_NextLocalOrderNo;
    ClearForm(TRUE);
}

void COrderPage::SendBatch()
{
    CBatchSend batch(m_batchOrders);
    // BATCH_SENT here means only that a group was chosen; nothing has gone out yet.
    if (batch.ChooseGroup(m_strCustomer) != BATCH_SENT)
        return;
    if (!CheckSendValues())
        return;
    const DWORD dwLots = (DWORD)atoi(m_strLots);
    // With group shares adding up to 5, 10 lots pass, while 12 bring the focus back to the
    // quantity.
    if (!batch.CheckDivisible(dwLots))
    {
        FocusControl(IDC_ORDER_QUANTITY);
        return;
    }
    // The working order carries the page's fields and, at the end, the last member.
    FillOrderFields(m_order, "", "", 0);
    // Customer and volume were left blank because each member gets its own here. The -1 leaves
    // local numbers alone, as SendMembers assigns them.
    batch.BuildMembers(m_order, dwLots, -1);
    if (!m_batchOrders.IsEmpty())
        m_order = m_batchOrders.GetTail();
    // FALSE stops the check at the first member that fails, and nothing has been sent by then. The
    // form is kept.
    if (g_PLVerify != 0 && batch.CheckMembers(g_CurContractExchange, FALSE) != BATCH_SENT)
        return;
    // A count above 0 means some members were stored instead of sent, so the page of stored orders
    // is told.
    if (batch.SendMembers(ORDER_LOG_SEND_BATCH, nullptr) > 0)
        if (ITradePages* pPages = SheetPages(m_hWnd))
            pPages->PreOrderPageAddPreOrder(nullptr);
    // Cleared even when a send failed, since the unsent members are now in g_TodayOrderList.
    ClearForm(TRUE);
}

void COrderPage::OnStoreButton()
{
    // The number is written before the checks, but the counter rises only once the order is
    // stored, so a refused click uses up no number.
    Gf_SetLocalOrderNo(m_order);
    m_bQuoteValid = 0;
    const BOOL bChoices = CheckChoices();
    WriteLog(ORDER_LOG_STORE_CLICK);
    if (!bChoices || !UpdateData(TRUE))
        return;
    // A batch reference is stored as one order with the '*' text as its customer, and so needs no
    // trade code.
    const BOOL bBatch = !m_strCustomer.IsEmpty() && m_strCustomer[0] == '*';
    if (!bBatch && m_strTradeCode.IsEmpty())
    {
        AfxMessageBox(ORDER_TEXT_NO_TRADE_CODE_STORE);
        return;
    }
    FillOrderFields(m_order, m_strCustomer, m_strTradeCode, (DWORD)atoi(m_strLots));
    WriteLog(Gf_OrderLogLine(ORDER_LOG_STORE, m_order));
    POSITION pos = g_TodayOrderList.AddTail(m_order);
    // The pointer goes to the copy in the list, because ClearForm below may zero m_order.
    if (ITradePages* pPages = SheetPages(m_hWnd))
        pPages->PreOrderPageAddPreOrder(&g_TodayOrderList.GetAt(pos));
    ++g_NextLocalOrderNo;
    // Shown after the clearing, whose focus moves may set other hints.
    ClearForm(FALSE);
    SetSheetHint(ORDER_TEXT_STORED);
}

void COrderPage::ClearForm(BOOL bAfterSend)
{
    if (m_hWnd == nullptr)
        return;
    // The focus moves only on the page on screen, and ends where the
    // clearing puts it (leaving the contract field does not send it on).
    const BOOL bShown = IsShownPage();
    // Set while focus moves and box changes run, so their handlers can tell a clearing from user
    // input. It must be reset at the end; the only early return comes before it.
    m_bClearing = TRUE;
    if (bShown)
        NextDlgCtrl();
    if (bShown && bAfterSend)
        NextDlgCtrl();
    SetDlgItemText(IDC_ORDER_PRICE, "");
    m_strLots.Empty();
    const BOOL bTrader = g_ClientMode != 7;
    if (g_ClearAllAfterOrder != 0)
    {
        // Only storing in client mode 7 keeps the contract and the working order. The customer is
        // kept in mode 7 after a send as well.
        if (bAfterSend || bTrader)
        {
            memset(&m_order, 0, sizeof(m_order));
            m_strContract.Empty();
            if (bTrader)
                m_strCustomer.Empty();
        }
        m_directionBox.SetCurSel(0);
        m_openCloseBox.SetCurSel(0);
        m_hedgeBox.SetCurSel(0);
        // SetCurSel sends no change notification, so the handlers are called by hand, and after
        // the memset that wiped the order's flags.
        OnDirectionChanged();
        OnOpenCloseChanged();
        OnHedgeChanged();
        ResetTradeCodes();
    }
    UpdateData(FALSE);
    const int nFocus = bTrader ? IDC_ORDER_CUSTOMER : IDC_ORDER_CONTRACT;
    CEdit* pEdit = bShown ? (CEdit*)GetDlgItem(nFocus) : nullptr;
    if (pEdit != nullptr)
    {
        pEdit->SetFocus();
        if (bAfterSend)
            pEdit->SetSel(0, -1);
    }
    m_bClearing = FALSE;
}

// Sends an order handed over in a record under the own account, without touching the form or
// m_order. The notice is shown whether or not the send succeeds.
void COrderPage::SendOrder(const CmdRecord& record)
{
    RecordCall(CString("SendOrder(") + Gf_GetTradeText(record.m_szContract) + ")");
    TradeOrder order;
    // The flags below are only added with |=, so they must start from zero.
    memset(&order, 0, sizeof(order));
    Gf_SetLocalOrderNo(order);
    Gf_SetTradeText(order.m_szTrader, g_OwnAccount);
    Gf_SetTradeText(order.m_szCustomer, g_OwnAccount);
    Gf_SetTradeText(order.m_szContract, Gf_GetTradeText(record.m_szContract));
    Gf_SetTradeText(order.m_szTradeCode, Gf_GetTradeText(record.m_szTradeCode));
    Gf_SetTradeText(order.m_szPrice, Gf_GetTradeText(record.m_szPrice));
    const DWORD dwLots = (DWORD)atoi(Gf_GetTradeText(record.m_szQuantity));
    order.m_dwVolume = dwLots;
    order.m_dwVolume2 = dwLots;
    Gf_SetTradeText(order.m_szProgram, TRADE_PROGRAM_TAG);
    // '0' means buy, and any hedge value other than '0' sets the hedge flag. For open and close,
    // '0' opens, '2' closes today's position, and anything else leaves both flags unset.
    if (record.m_szBuySell[0] == '0')
        order.m_byFlags |= TRADE_ORDER_BUY;
    if (record.m_szHedge[0] != '0')
        order.m_byFlags |= TRADE_ORDER_HEDGE;
    if (record.m_szOpenClose[0] == '0')
        order.m_byFlags |= TRADE_ORDER_OPEN;
    else if (record.m_szOpenClose[0] == '2')
        order.m_byFlags |= TRADE_ORDER_CLOSE_TODAY;
    const CString strLine = Gf_OrderLogLine(ORDER_LOG_HANDOVER, order);
    WriteLog(strLine);
    const BYTE byLead = Gf_GetContractExchange(order);
    CString strNotice = strLine;
    if (g_TradeSession.SendOrder(order, byLead, nullptr))
        ++g_NextLocalOrderNo;
    else
        strNotice = ORDER_TEXT_HANDOVER_FAILED + strLine;
    if (ITradePages* pPages = SheetPages(m_hWnd))
        pPages->ShowNoticeWindow(strNotice);
}
