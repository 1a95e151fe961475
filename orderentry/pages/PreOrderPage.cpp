/*
 * Shows the stored orders and sends or removes them. Each send works on a copy of the entry:
 * CompleteEntry asks for a missing quantity or price, then IsBatchEntry decides between SendSingle
 * and SendBatch. The entry leaves g_TodayOrderList only when the send function reports success.
 * Rows and entries are matched by index, so a change to the list must be followed by the same
 * change to the control or by a refill through AddPreOrder before an index is used again.
 */
#include "PreOrderPage.h"

#include "CantrelGlobals.h"
#include "CantrelIds.h"
#include "ModalAnswerer.h"
#include "OrderChecks.h"
#include "OrderSend.h"
#include "OrderTexts.h"
#include "PreOrderFillDlg.h"
#include "TradeLists.h"
#include "TradeLog.h"
#include "TradeSession.h"

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNCREATE(CPreOrderPage, CTradeListPage)

// clang-format off
BEGIN_MESSAGE_MAP(CPreOrderPage, CTradeListPage)
    ON_BN_CLICKED(IDC_PREORDER_SEND, OnSend)
    ON_BN_CLICKED(IDC_PREORDER_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_PREORDER_CLEAR, OnClear)
    ON_BN_CLICKED(IDC_PREORDER_SEND_ALL, OnSendAll)
    ON_NOTIFY(NM_DBLCLK, TRADE_LIST_ID, OnListDblClk)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()
// clang-format on

namespace
{
const TradeListColumn PREORDER_COLUMNS[] = {
    {"客户号", LVCFMT_LEFT, 100}, {"合约号", LVCFMT_LEFT, 100},  {"买卖", LVCFMT_LEFT, 60},
    {"数量", LVCFMT_LEFT, 60},    {"价格", LVCFMT_LEFT, 60},     {"开平", LVCFMT_LEFT, 60},
    {"投保", LVCFMT_LEFT, 60},    {"交易编码", LVCFMT_LEFT, 80},
};

BOOL IsBatchEntry(const TradeOrder& order)
{
    return order.m_szCustomer[0] == '*';
}
} // namespace

CPreOrderPage::CPreOrderPage() : CTradeListPage(IDD_PREORDER_PAGE, "&7预埋单", "PreOrder", PREORDER_COLUMNS, 8)
{
    SetListFillsPage(FALSE);
    SetPageHint(PREORDER_TEXT_HINT);
}

CPreOrderPage::~CPreOrderPage()
{
    m_batchMembers.RemoveAll();
}

BOOL CPreOrderPage::OnInitDialog()
{
    CTradeListPage::OnInitDialog();
    DoInitWindow(*this, false);
    if (m_list.m_hWnd != nullptr)
        AddSzControl(m_list, mdResize, mdResize);
    for (int nId : {IDC_PREORDER_SEND, IDC_PREORDER_DELETE, IDC_PREORDER_CLEAR, IDC_PREORDER_SEND_ALL})
        AddSzControl(nId, mdRepos, mdNone);
    // Entries stored before this window existed are shown now; until then AddPreOrder only records
    // the call.
    AddPreOrder(nullptr);
    return TRUE;
}

void CPreOrderPage::OnSize(UINT nType, int cx, int cy)
{
    CTradeListPage::OnSize(nType, cx, cy);
    DoOnSize(nType, cx, cy);
}

void CPreOrderPage::OnDestroy()
{
    DoDestroyWindow();
    CTradeListPage::OnDestroy();
}

// Rebuilds the whole control instead of adding one row. pOrder is compared by address, so it must
// point to the element inside g_TodayOrderList; a copy with equal fields selects nothing.
void CPreOrderPage::AddPreOrder(const TradeOrder* pOrder)
{
    CString strCall;
    strCall.Format("AddPreOrder(%.10s)", pOrder != nullptr ? pOrder->m_szContract : "");
    RecordCall(strCall);
    if (m_list.m_hWnd == nullptr)
        return;
    // Painting is held back while the rows are rebuilt and must be switched on again below, or the
    // control stays frozen.
    m_list.SetRedraw(FALSE);
    m_list.DeleteAllItems();
    POSITION pos = g_TodayOrderList.GetHeadPosition();
    while (pos != nullptr)
    {
        const TradeOrder& order = g_TodayOrderList.GetNext(pos);
        const int nRow = AppendRow(&order);
        CString strQuantity;
        strQuantity.Format("%u", (unsigned)order.m_dwVolume);
        m_list.SetItemText(nRow, 0, Gf_GetTradeText(order.m_szCustomer));
        m_list.SetItemText(nRow, 1, Gf_GetTradeText(order.m_szContract));
        m_list.SetItemText(nRow, 2, Gf_SideTextOfFlags(order.m_byFlags));
        m_list.SetItemText(nRow, 3, strQuantity);
        m_list.SetItemText(nRow, 4, Gf_GetTradeText(order.m_szPrice));
        m_list.SetItemText(nRow, 5, Gf_OpenCloseTextOfFlags(order.m_byFlags));
        m_list.SetItemText(nRow, 6, Gf_HedgeTextOfFlags(order.m_byFlags));
        m_list.SetItemText(nRow, 7, Gf_GetTradeText(order.m_szTradeCode));
        if (&order == pOrder)
            m_list.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    m_list.SetRedraw(TRUE);
    m_list.Invalidate();
}

// Touches the order only after OK. A volume of 0 or a price of blanks counts as missing; an order
// with 5 lots and an empty price opens the dialog with "5" already filled in.
BOOL CPreOrderPage::CompleteEntry(TradeOrder& order)
{
    CString strPrice = Gf_GetTradeText(order.m_szPrice);
    strPrice.Trim();
    if (order.m_dwVolume != 0 && !strPrice.IsEmpty())
        return TRUE;
    CPreOrderFillDlg dialog;
    dialog.m_order = order;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    // The copy sent carries the new quantity in both of its fields.
    order.m_dwVolume = (DWORD)strtoul(dialog.m_strQuantity, nullptr, 10);
    order.m_dwVolume2 = order.m_dwVolume;
    memset(order.m_szPrice, 0, sizeof(order.m_szPrice));
    Gf_SetTradeText(order.m_szPrice, dialog.m_strPrice);
    return TRUE;
}

// The log line is written before the send, so the log also holds orders that were not sent. On
// failure the user is told and FALSE makes the callers keep the entry.
BOOL CPreOrderPage::SendSingle(TradeOrder& order, BOOL bFromSendAll)
{
    Gf_SetTradeText(order.m_szProgram, TRADE_PROGRAM_TAG);
    g_TradeLog.WriteLine(Gf_OrderLogLine(bFromSendAll ? PREORDER_LOG_SINGLE_ALL : PREORDER_LOG_SINGLE, order), TRUE);
    const BYTE byLead = Gf_GetContractExchange(order);
    if (g_TradeSession.SendOrder(order, byLead, "single"))
        return TRUE;
    // Never dropped without notice: the entry stays.
    CString strText;
    strText.Format(PREORDER_TEXT_SEND_FAILED, (LPCTSTR)Gf_GetTradeText(order.m_szCustomer),
                   (LPCTSTR)Gf_GetTradeText(order.m_szContract));
    AfxMessageBox(strText);
    return FALSE;
}

// Chooses the group, checks that the volume can be divided, builds the member orders and, if
// g_PLVerify is set, checks them before sending. The order matters: the check and the send both
// work on the members built in m_batchMembers.
BatchResult CPreOrderPage::SendBatch(TradeOrder& order, BOOL bFromSendAll)
{
    CBatchSend batch(m_batchMembers);
    // BATCH_SENT here only means that a group was chosen and the work may go on; any other value
    // goes straight to the caller.
    const BatchResult chosen = batch.ChooseGroup(Gf_GetTradeText(order.m_szCustomer));
    if (chosen != BATCH_SENT)
        return chosen;
    if (!batch.CheckDivisible(order.m_dwVolume))
        return BATCH_GROUP_ERROR;
    // During the check the members carry running numbers from the entry's.
    batch.BuildMembers(order, order.m_dwVolume, atoi(Gf_GetTradeText(order.m_szLocalNo)));
    if (g_PLVerify != 0)
    {
        const BatchResult checked = batch.CheckMembers(BATCH_LEAD_OF_MEMBER, bFromSendAll);
        if (checked == BATCH_CHECK_STOPPED)
            GotoDlgCtrl(GetDlgItem(IDC_PREORDER_SEND));
        // Every failed check becomes BATCH_CHECK_FAILED, so OnSendAll has one value to test for.
        if (checked != BATCH_SENT)
            return BATCH_CHECK_FAILED;
    }
    batch.SendMembers(bFromSendAll ? PREORDER_LOG_BATCH_ALL : PREORDER_LOG_BATCH, batch.GetTag());
    return BATCH_SENT;
}

void CPreOrderPage::OnListDblClk(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    OnSend();
}

// Sends the selected rows from top to bottom. A failed send ends the run, while a cancelled fill
// dialog only skips its row.
void CPreOrderPage::OnSend()
{
    int nAfter = -1;
    for (;;)
    {
        const int nRow = m_list.GetNextItem(nAfter, LVNI_SELECTED);
        if (nRow < 0)
            break;
        POSITION pos = g_TodayOrderList.FindIndex(nRow);
        if (pos == nullptr)
            break;
        // The values typed in the fill dialog go into this copy, so an entry that is not sent
        // keeps its stored ones.
        TradeOrder copy = g_TodayOrderList.GetAt(pos);
        if (!CompleteEntry(copy))
        {
            // The row stays selected, so the search must go on behind it or it would find the same
            // row for ever.
            nAfter = nRow;
            continue;
        }
        if (IsBatchEntry(copy))
        {
            if (SendBatch(copy, FALSE) != BATCH_SENT)
                return;
        }
        else if (!SendSingle(copy, FALSE))
            break;
        // Entry and row go together to keep the indexes equal for the next FindIndex.
        g_TodayOrderList.RemoveAt(pos);
        m_list.DeleteItem(nRow);
        // The rows below have moved up by one. With rows 1 and 2 selected, row 1 is sent and
        // deleted, the old row 2 is now row 1, and a search after 0 finds it.
        nAfter = nRow - 1;
    }
    AddPreOrder(nullptr);
}

// Walks all entries, selected or not. A cancelled fill dialog skips the entry, a failed single
// order ends the run, and a failed batch lets the user decide.
void CPreOrderPage::OnSendAll()
{
    POSITION pos = g_TodayOrderList.GetHeadPosition();
    while (pos != nullptr)
    {
        // Kept because GetNext moves pos on; removing the current element then leaves pos valid.
        const POSITION current = pos;
        TradeOrder& entry = g_TodayOrderList.GetNext(pos);
        // Refills and selects the entry being handled, so the user sees which one a dialog belongs
        // to. It also drops the rows of entries sent in earlier passes.
        AddPreOrder(&entry);
        TradeOrder copy = entry;
        if (!CompleteEntry(copy))
            continue;
        if (!IsBatchEntry(copy))
        {
            if (SendSingle(copy, TRUE))
                g_TodayOrderList.RemoveAt(current);
            else
                break;
            continue;
        }
        const BatchResult result = SendBatch(copy, TRUE);
        if (result == BATCH_SENT)
        {
            g_TodayOrderList.RemoveAt(current);
            continue;
        }
        // Without the right, or after the user cancelled the choice of group, the run ends without
        // a question.
        if (result == BATCH_NO_RIGHT || result == BATCH_CHOICE_CANCELLED)
            break;
        if (AfxMessageBox(PREORDER_TEXT_GO_ON_SENDING, MB_YESNO | MB_DEFBUTTON2 | MB_ICONINFORMATION) != IDYES)
        {
            if (result == BATCH_CHECK_FAILED)
                GotoDlgCtrl(GetDlgItem(IDC_PREORDER_SEND));
            break;
        }
    }
    AddPreOrder(nullptr);
}

void CPreOrderPage::OnDelete()
{
    for (;;)
    {
        // The search starts from the top each time because a deletion shifts the rows. The row is
        // deleted even when it has no entry; otherwise it would stay selected and the loop would
        // not end.
        const int nRow = m_list.GetNextItem(-1, LVNI_SELECTED);
        if (nRow < 0)
            break;
        POSITION pos = g_TodayOrderList.FindIndex(nRow);
        if (pos != nullptr)
            g_TodayOrderList.RemoveAt(pos);
        m_list.DeleteItem(nRow);
    }
    AddPreOrder(nullptr);
}

void CPreOrderPage::OnClear()
{
    m_list.DeleteAllItems();
    g_TodayOrderList.RemoveAll();
}
