#pragma once
// What the order page and the stored-orders page share when they send an
// order: the local order number, the log line of an order, and the batch
// send that splits one order over the members of a batch group, with its
// texts. A batch reference is a customer text starting with '*': "*" alone
// asks for a group when there are several, "*N" names group N.
#include "FrameworkDefs.h"
#include "String.h"
#include "TradeLists.h"
#include "TradeRecords.h"

// Texts of a batch send (GBK at run time).
#define BATCH_TEXT_NO_RIGHT       "你没有批量下单的权限！"
#define BATCH_TEXT_NO_GROUPS      "你没有设置批量下单！"
#define BATCH_TEXT_BAD_GROUP      "批量组无效"
#define BATCH_TEXT_FEW_GROUPS     "您没有设定这么多批量组，请重新指定"
#define BATCH_TEXT_NOT_DIVISIBLE  "下单数量不能均分，应该为 %d 的倍数！"
#define BATCH_TEXT_CHECK_FAILED   "客户 %s 的委托单校验错！"
#define BATCH_TEXT_GO_ON_CHECKING "批量下单出错，是否继续校验此笔批量单的后续客户？"
#define BATCH_TEXT_MEMBERS_KEPT   "批量委托发送中断，客户 %s 的委托没有发出，已经生成单笔预埋单"

// The local order number "%04d" of g_NextLocalOrderNo into the order.
void Gf_SetLocalOrderNo(TradeOrder& order);
// A log line of an order: the format's six fields take customer, contract,
// side text, quantity, open/close text and price.
CString Gf_OrderLogLine(LPCTSTR pszFormat, const TradeOrder& order);

// How a batch send, or one of its steps, ended.
enum BatchResult
{
    BATCH_SENT,        // every member sent (members not sent were stored singly); a step: go on
    BATCH_NO_RIGHT,    // no right letter 'B'
    BATCH_GROUP_ERROR, // no usable group, or a quantity that does not divide
    BATCH_CHOICE_CANCELLED,
    BATCH_CHECK_FAILED,  // a member's order check failed: nothing sent
    BATCH_CHECK_STOPPED, // as failed, and the user chose not to check the rest
};

// The exchange code of each member's own contract for CheckMembers.
const int BATCH_LEAD_OF_MEMBER = -1;

// The steps of one batch send, in this order; each shows its own message
// when it refuses. The member orders are built in the caller's list.
class CBatchSend
{
public:
    explicit CBatchSend(CTradeOrderList& members);

    // The right letter 'B', the groups (none, or a first group without
    // members, refuses) and the group the reference names: with one group
    // that one (tag "1") whatever follows the '*'; "*" shows the group
    // choice dialog (tag "%d" of the chosen number); "*N" group N (tag the
    // text after the '*'). A group whose lots add up to 0 is refused.
    BatchResult ChooseGroup(const CString& strReference);
    // The quantity must be a whole multiple of the group's lots; else the
    // message with that sum and FALSE.
    BOOL CheckDivisible(DWORD dwLots) const;
    // Empties the member list, then appends one order per group member in
    // group order: a copy of the base with g_OwnAccount as operator, the
    // member's customer, member lots x (dwLots / sum) in both quantities,
    // order number 0 and the next g_BatchSerialNo as check value. With
    // nFirstLocalNo >= 0 the local numbers run "%4d" from it; else each
    // keeps the base's.
    void BuildMembers(const TradeOrder& base, DWORD dwLots, int nFirstLocalNo);
    // The server's check of each member in turn, with the exchange code
    // nLead (BATCH_LEAD_OF_MEMBER: of the member's contract). A refusal
    // shows its message and stops, unless bAskToGoOn and the user answers
    // Yes to going on with the rest. BATCH_SENT when all passed.
    BatchResult CheckMembers(int nLead, BOOL bAskToGoOn);
    // Sends each member in turn with a fresh local number, check value 0,
    // the program tag and a log line of the format; after a failed send
    // that member and all later ones wait singly among the day's stored
    // orders (status 'n', no batch tag) and the message names them. Returns
    // the number of members stored.
    int SendMembers(LPCTSTR pszLogFormat, LPCTSTR pszTag);

    const CString& GetTag() const { return m_strTag; }

private:
    CTradeOrderList& m_members;
    const CBatchGroup* m_pGroup;
    CString m_strTag;
    DWORD m_dwShares;
};
