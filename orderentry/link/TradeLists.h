#pragma once
// The shared record lists of the trade link: what the trading server sent
// about the account, kept in process-wide lists that every page reads, and
// the few client-wide values the link fills in (customer name, settlement
// confirmation row and flag, next local order number).
//
// Only the user-interface thread touches them. A list may change under a page
// in the middle of a request whose wait dispatches answers.
#include "FrameworkDefs.h"
#include "List.h"
#include "PtrArray.h"
#include "String.h"
#include "StringList.h"
#include "TradeRecords.h"

typedef CList<TradeCustomer, const TradeCustomer&> CTradeCustomerList;
typedef CList<TradeContract, const TradeContract&> CTradeContractList;
typedef CList<TradeDealItem, const TradeDealItem&> CTradeDealItemList;
typedef CList<TradeOrderItem, const TradeOrderItem&> CTradeOrderItemList;
typedef CList<TradeCodeItem, const TradeCodeItem&> CTradeCodeList;
typedef CList<BatchGroupMember, const BatchGroupMember&> CBatchGroup;
typedef CList<TradeOrder, const TradeOrder&> CTradeOrderList;
typedef CList<PositionRow, const PositionRow&> CPositionRowList;
typedef CList<FundRow, const FundRow&> CFundRowList;

// The batch-order groups: an array of member lists, group i at index i. The
// array owns its groups.
class CBatchGroupList
{
public:
    CBatchGroupList();
    ~CBatchGroupList();

    int GetCount() const;
    // nullptr outside 0 .. GetCount() - 1.
    CBatchGroup* GetGroup(int nIndex) const;
    // A new empty group at the end; its index is the old count.
    CBatchGroup* AddGroup();
    // Deletes group nIndex; the later groups move down by one. FALSE outside the array.
    BOOL RemoveGroup(int nIndex);
    // Deletes every group and empties the array.
    void RemoveAll();

private:
    CBatchGroupList(const CBatchGroupList&) = delete;
    CBatchGroupList& operator=(const CBatchGroupList&) = delete;
    CPtrArray m_groups;
};

// The lists, created at start and emptied at exit.
extern CTradeCustomerList g_CustomerList;   // answer 185 (customer mode: the own account)
extern CTradeContractList g_ContractList;   // answer 186
extern CTradeDealItemList g_DealItemList;   // answer 187, deals added from deal reports
extern CTradeOrderItemList g_OrderItemList; // answer 188, accepted orders added
extern CTradeCodeList g_TradeCodeList;      // answer 213 in customer mode
extern CBatchGroupList g_BatchGroupList;    // answer 214
extern CBatchGroup g_BatchSaveList;         // the members of a group being saved
extern CTradeOrderList g_TodayOrderList;    // the stored orders of the day
extern CPositionRowList g_PositionRowList;  // stored-procedure code 38
extern CFundRowList g_FundRowList;          // stored-procedure code 55
// Result rows as texts: their fields with the separators between them.
extern CStringList g_BankAccountRows;     // code 4
extern CStringList g_TransferRows;        // code 5
extern CStringList g_ReservedQueryRows;   // code 56
extern CStringList g_ReservedBankRows;    // code 57
extern CStringList g_ReservedRequestRows; // code 59

// Client-wide values the link fills in.
extern CString g_CustomerName;       // field 2 of the customer detail (code 6)
extern CString g_SettleConfirmRow;   // answer row of the settlement confirmation query (code 23)
extern char g_SettleFlag;            // first character of the "T_SETTLE" file entry, NUL before
extern BOOL g_CustomerDetailPending; // the next customer detail answer names the customer
extern int g_NextLocalOrderNo;       // next local order number (from the login answer)
extern int g_BatchSerialNo;          // next check serial of a batch member; 1 after every login

// Empties every list above (at exit, and where a test needs a clean start).
void Gf_EmptyTradeLists();

// The list part of the pages' operations, so that every page builds the
// same rows.

// The order item of an accepted order: trader, customer, contract, order
// number, status, open/close, hedge and buy/sell letters, price, volume (as
// ordered and as outstanding), close-today letter and trade code; empty system
// number.
void Gf_MakeOrderItem(const TradeOrder& order, TradeOrderItem& item);

// The deal item of a deal report: status, customer, contract, order number,
// price, the deal volume as bought or sold, open/close, hedge, close-today
// letter and trade code.
void Gf_MakeDealItem(const TradeDealReport& deal, TradeDealItem& item);

// Applies a deal to the order it belongs to in g_OrderItemList: lowers the
// outstanding volume by the deal volume (not below 0) and writes 'c' (all
// dealt) or 'p' (partly dealt) into both the item and the report. nullptr
// when no order of that number is listed (the report is left as it is).
TradeOrderItem* Gf_ApplyDealToOrderItems(TradeDealReport& deal);
