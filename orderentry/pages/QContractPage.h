#pragma once
// CQContractPage: page "&6合约" (dialog 136) of the main sheet: the
// contracts that may be traded (g_ContractList) in the order they came. A
// double-click opens the order page with the contract.
#include "TradeLists.h"
#include "TradePage.h"
#include "TradeRecords.h"

#define CONTRACT_TEXT_HINT       "本页显示可以交易的合约"
#define CONTRACT_TEXT_CLICK_HINT "双击合约可以直接进入下单界面！"

class CQContractPage : public CTradeListPage
{
    DECLARE_DYNCREATE(CQContractPage)
public:
    CQContractPage();
    void FillList() override;
    // The double-click on row nRow: the order page takes the contract.
    BOOL OpenContract(int nRow);

protected:
    // The rows keep the order of the contracts: a header click sorts nothing.
    void SortList(int) override {}
    afx_msg void OnListClick(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnListDblClk(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
