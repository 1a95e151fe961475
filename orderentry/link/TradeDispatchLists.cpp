// The dispatcher's list answers: the first packet of an answer empties its
// list, every packet appends its whole records, the last packet tells the
// pages. An answer of several packets so rebuilds its list exactly once. The
// day's orders are gathered aside and take the shared list's place once the
// packets read with the last one have been handled.
#include "TradeDispatch.h"

#include "TradeLists.h"
#include "TradeSession.h"

#include <cstring>

namespace
{
template <class TRecord, class TList>
void RebuildList(TList& list, BOOL bFirst, const std::vector<BYTE>& body)
{
    if (bFirst)
        list.RemoveAll();
    const int nCount = Gf_TradeRecordCount(static_cast<int>(body.size()), static_cast<int>(sizeof(TRecord)));
    for (int i = 0; i < nCount; i++)
    {
        TRecord record;
        memcpy(&record, body.data() + static_cast<size_t>(i) * sizeof(TRecord), sizeof(record));
        list.AddTail(record);
    }
}
} // namespace

void CTradeDispatcher::OnListAnswer(ReceivedPacket& packet)
{
    ITradePages* pPages = GetPages();
    const BOOL bFirst = packet.IsFirst();
    const BOOL bLast = packet.IsLast();
    switch (packet.hdr.m_byType)
    {
    case TRADE_QUERY_CUSTOMERS_ANS:
        RebuildList<TradeCustomer>(g_CustomerList, bFirst, packet.body);
        break;
    case TRADE_QUERY_CONTRACTS_ANS:
        RebuildList<TradeContract>(g_ContractList, bFirst, packet.body);
        if (bLast)
            pPages->ContractPageFillList();
        break;
    case TRADE_QUERY_DEALS_ANS:
        RebuildList<TradeDealItem>(g_DealItemList, bFirst, packet.body);
        if (bLast)
        {
            pPages->DealPageFillList();
            pPages->EnableStatusButton();
        }
        break;
    case TRADE_QUERY_ORDERS_ANS:
        // An answer whose first packet did not come adds to the orders there are.
        if (!bFirst && !m_bIncomingOrders)
        {
            m_incomingOrders.RemoveAll();
            m_incomingOrders.AddTail(&g_OrderItemList);
        }
        m_bIncomingOrders = TRUE;
        RebuildList<TradeOrderItem>(m_incomingOrders, bFirst, packet.body);
        if (bLast)
        {
            // Shown once the packets read with this one are handled.
            m_bIncomingOrders = FALSE;
            m_bOrdersArrived = TRUE;
        }
        break;
    case TRADE_QUERY_POSITIONS_ANS:
        // The rows come from the stored-procedure answer; these records are dropped.
        if (bLast)
        {
            pPages->PositionPageFillList();
            pPages->EnableStatusButton();
        }
        break;
    case TRADE_QUERY_FUNDS_ANS:
        if (bLast)
        {
            pPages->FundPageFillList();
            pPages->EnableStatusButton();
        }
        break;
    default:
        break;
    }
}

void CTradeDispatcher::ShowArrivedOrders()
{
    if (!m_bOrdersArrived)
        return;
    m_bOrdersArrived = FALSE;
    // The pages' rows point at the records shown so far: those are freed
    // only when the pages have been filled from the new ones.
    g_OrderItemList.Swap(m_incomingOrders);
    ITradePages* pPages = GetPages();
    pPages->QOrderPageFillList();
    pPages->OrderPageFillOrderList();
    pPages->EnableStatusButton();
    m_incomingOrders.RemoveAll();
}

void CTradeDispatcher::OnBatchGroups(ReceivedPacket& packet)
{
    if (packet.IsFirst())
        g_BatchGroupList.RemoveAll();
    const int nCount = packet.RecordCount(BATCH_GROUP_MEMBER_SIZE);
    for (int i = 0; i < nCount; i++)
    {
        BatchGroupMember member;
        memcpy(&member, packet.Record(i, BATCH_GROUP_MEMBER_SIZE), sizeof(member));
        member.ToHost();
        // Groups come in ascending order from 0; an index past the end opens
        // the next group, whatever its number.
        CBatchGroup* pGroup = g_BatchGroupList.GetGroup(member.m_wGroup);
        if (pGroup == nullptr)
            pGroup = g_BatchGroupList.AddGroup();
        pGroup->AddTail(member);
    }
    if (packet.IsLast())
        GetPages()->BatchGroupPageFillGroups();
}

void CTradeDispatcher::OnBatchGroupsSaved(ReceivedPacket& packet)
{
    if (packet.IsRefused())
        ShowMessageBox(packet, packet.strText);
    else if (!packet.IsLast())
        return;
    // The groups as the server now has them.
    packet.pSession->QueryBatchGroups();
}
