/*
 * Holds the record lists and link values the trade pages share, and turns orders and deal reports
 * into list rows. Gf_MakeOrderItem builds the row of an accepted order; Gf_ApplyDealToOrderItems
 * later finds that row by order number and lowers its outstanding volume. It also writes the new
 * status into the report, and Gf_MakeDealItem copies the status from there, so a deal has to be
 * applied before its own row is built.
 */
#include "TradeLists.h"

#include <cstring>

CTradeCustomerList g_CustomerList;
CTradeContractList g_ContractList;
CTradeDealItemList g_DealItemList;
CTradeOrderItemList g_OrderItemList;
CTradeCodeList g_TradeCodeList;
CBatchGroupList g_BatchGroupList;
CBatchGroup g_BatchSaveList;
CTradeOrderList g_TodayOrderList;
CPositionRowList g_PositionRowList;
CFundRowList g_FundRowList;
CStringList g_BankAccountRows;
CStringList g_TransferRows;
CStringList g_ReservedQueryRows;
CStringList g_ReservedBankRows;
CStringList g_ReservedRequestRows;

CString g_CustomerName;
CString g_SettleConfirmRow;
char g_SettleFlag = '\0';
BOOL g_CustomerDetailPending = FALSE;
int g_NextLocalOrderNo = 0;
int g_BatchSerialNo = 1;

CBatchGroupList::CBatchGroupList() {}

CBatchGroupList::~CBatchGroupList()
{
    RemoveAll();
}

int CBatchGroupList::GetCount() const
{
    return static_cast<int>(m_groups.GetSize());
}

CBatchGroup* CBatchGroupList::GetGroup(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return nullptr;
    return static_cast<CBatchGroup*>(m_groups.GetAt(nIndex));
}

// The array keeps ownership: callers fill the group but must not delete it. The pointer stays good
// while the array grows, until RemoveGroup or RemoveAll deletes the group.
CBatchGroup* CBatchGroupList::AddGroup()
{
    CBatchGroup* pGroup = new CBatchGroup(10);
    m_groups.Add(pGroup);
    return pGroup;
}

BOOL CBatchGroupList::RemoveGroup(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    // m_groups holds bare pointers and RemoveAt frees nothing, so the group is deleted first. With
    // three groups, removing index 1 turns index 2 into 1; a loop that removes several should run
    // from the end.
    delete static_cast<CBatchGroup*>(m_groups.GetAt(nIndex));
    m_groups.RemoveAt(nIndex);
    return TRUE;
}

void CBatchGroupList::RemoveAll()
{
    for (int i = 0; i < GetCount(); i++)
        delete static_cast<CBatchGroup*>(m_groups.GetAt(i));
    m_groups.RemoveAll();
}

// Only the lists are emptied: customer name, settlement row and flag, and the order and serial
// numbers keep their values. Group pointers taken from g_BatchGroupList dangle afterwards.
void Gf_EmptyTradeLists()
{
    g_CustomerList.RemoveAll();
    g_ContractList.RemoveAll();
    g_DealItemList.RemoveAll();
    g_OrderItemList.RemoveAll();
    g_TradeCodeList.RemoveAll();
    g_BatchGroupList.RemoveAll();
    g_BatchSaveList.RemoveAll();
    g_TodayOrderList.RemoveAll();
    g_PositionRowList.RemoveAll();
    g_FundRowList.RemoveAll();
    g_BankAccountRows.RemoveAll();
    g_TransferRows.RemoveAll();
    g_ReservedQueryRows.RemoveAll();
    g_ReservedBankRows.RemoveAll();
    g_ReservedRequestRows.RemoveAll();
}

namespace
{
// Letters of the list rows for the order flag bits.
char OpenCloseLetter(BYTE byFlags)
{
    // Open is tested first, so a close-today bit beside it is ignored. Close-today alone gives
    // '3', neither bit '1'.
    if (byFlags & TRADE_ORDER_OPEN)
        return '0';
    return (byFlags & TRADE_ORDER_CLOSE_TODAY) ? '3' : '1';
}

char HedgeLetter(BYTE byFlags)
{
    return (byFlags & TRADE_ORDER_HEDGE) ? '1' : '0';
}

// Gives '1' exactly when OpenCloseLetter gives '3'; the two tests must change together.
char CloseTodayLetter(BYTE byFlags)
{
    return (!(byFlags & TRADE_ORDER_OPEN) && (byFlags & TRADE_ORDER_CLOSE_TODAY)) ? '1' : '0';
}
} // namespace

void Gf_MakeOrderItem(const TradeOrder& order, TradeOrderItem& item)
{
    // Clearing first leaves the fields not set below empty and puts zeros behind the shorter trade
    // code.
    memset(&item, 0, sizeof(item));
    memcpy(item.m_szTrader, order.m_szTrader, sizeof(item.m_szTrader));
    memcpy(item.m_szCustomer, order.m_szCustomer, sizeof(item.m_szCustomer));
    memcpy(item.m_szContract, order.m_szContract, sizeof(item.m_szContract));
    item.m_dwOrderNo = order.m_dwOrderNo;
    item.m_byStatus = order.m_byStatus;
    item.m_chOpenClose = OpenCloseLetter(order.m_byFlags);
    item.m_chHedge = HedgeLetter(order.m_byFlags);
    item.m_chBuySell = (order.m_byFlags & TRADE_ORDER_BUY) ? '0' : '1';
    memcpy(item.m_szPrice, order.m_szPrice, sizeof(item.m_szPrice));
    item.m_dwVolume = order.m_dwVolume;
    item.m_dwRemaining = order.m_dwVolume;
    item.m_chCloseToday = CloseTodayLetter(order.m_byFlags);
    // The order's trade code field (28 bytes) into the item's longer one.
    memcpy(item.m_szTradeCode, order.m_szTradeCode, sizeof(order.m_szTradeCode));
}

void Gf_MakeDealItem(const TradeDealReport& deal, TradeDealItem& item)
{
    memset(&item, 0, sizeof(item));
    item.m_byStatus = deal.m_byStatus;
    memcpy(item.m_szContract, deal.m_szContract, sizeof(item.m_szContract));
    if (deal.m_byFlags & TRADE_ORDER_BUY)
        item.m_dwBought = deal.m_dwDealVolume;
    else
        item.m_dwSold = deal.m_dwDealVolume;
    memcpy(item.m_szPrice, deal.m_szDealPrice, sizeof(item.m_szPrice));
    memcpy(item.m_szCustomer, deal.m_szCustomer, sizeof(item.m_szCustomer));
    item.m_chOpenClose = OpenCloseLetter(deal.m_byFlags);
    item.m_chHedge = HedgeLetter(deal.m_byFlags);
    item.m_dwOrderNo = deal.m_dwOrderNo;
    item.m_chCloseToday = CloseTodayLetter(deal.m_byFlags);
    memcpy(item.m_szTradeCode, deal.m_szTradeCode, sizeof(item.m_szTradeCode));
}

// Each report must be applied once, as a repeat lowers the volume again. The result points into
// g_OrderItemList and is good while that row stays listed.
TradeOrderItem* Gf_ApplyDealToOrderItems(TradeDealReport& deal)
{
    POSITION pos = g_OrderItemList.GetHeadPosition();
    while (pos != nullptr)
    {
        TradeOrderItem& item = g_OrderItemList.GetNext(pos);
        if (item.m_dwOrderNo != deal.m_dwOrderNo)
            continue;
        // Unsigned volumes would wrap if a deal exceeded the rest. From 10, a deal of 4 leaves 6
        // (partly dealt); from 3, a deal of 5 leaves 0 (all dealt).
        item.m_dwRemaining = item.m_dwRemaining > deal.m_dwDealVolume ? item.m_dwRemaining - deal.m_dwDealVolume : 0;
        item.m_byStatus = item.m_dwRemaining == 0 ? TRADE_STATUS_DEALT : TRADE_STATUS_PART_DEALT;
        deal.m_byStatus = item.m_byStatus;
        return &item;
    }
    return nullptr;
}
