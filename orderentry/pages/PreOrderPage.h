#pragma once
// CPreOrderPage: page "&7预埋单" (dialog 135) of the main sheet, the day's
// stored orders of g_TodayOrderList (row i is entry i) with the commands that
// send them one by one or all, delete them or clear the list. An entry whose
// customer begins with '*' is sent to the members of a batch group.
#include "DynamicControlsManager.h"
#include "List.h"
#include "OrderListIds.h"
#include "OrderSend.h"
#include "TradePage.h"
#include "TradeRecords.h"

#define PREORDER_TEXT_HINT           "本页显示未发送的预埋单"
#define PREORDER_TEXT_GO_ON_SENDING  "批量下单出错，是否继续发送剩余的预埋单？"
#define PREORDER_TEXT_SEND_FAILED    "预埋单 %s,%s 没有发出，仍保留在列表中"
#define PREORDER_LOG_SINGLE          "委托发送(预埋) %s,%s,%s,%d,%s,%s"
#define PREORDER_LOG_SINGLE_ALL      "委托发送(预埋)--调用全部发送 %s,%s,%s,%d,%s,%s"
#define PREORDER_LOG_BATCH           "委托发送(预埋)--批量 %s,%s,%s,%d,%s,%s"
#define PREORDER_LOG_BATCH_ALL       "委托发送(预埋)--批量--调用全部发送 %s,%s,%s,%d,%s,%s"

class CPreOrderPage : public CTradeListPage, public cdxCDynamicControlsManager
{
    DECLARE_DYNCREATE(CPreOrderPage)
public:
    CPreOrderPage();
    ~CPreOrderPage() override;

    // Refills from g_TodayOrderList and selects the row of the node (none: nullptr).
    void AddPreOrder(const TradeOrder* pOrder);

    afx_msg void OnSend();
    afx_msg void OnSendAll();
    afx_msg void OnDelete();
    afx_msg void OnClear();

    // The member orders of the batch being sent.
    CList<TradeOrder, const TradeOrder&> m_batchMembers;

    BOOL OnInitDialog() override;

protected:
    // A copy of the entry completed in the fill dialog when it lacks its
    // quantity or price; FALSE when the user cancelled.
    BOOL CompleteEntry(TradeOrder& order);
    BOOL SendSingle(TradeOrder& order, BOOL bFromSendAll);
    BatchResult SendBatch(TradeOrder& order, BOOL bFromSendAll);
    afx_msg void OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
