#pragma once
// The two dialogs of the transfer query page: bank-futures transfers
// (CYQZZQueryDlg, right 'C', kinds "Z" and "T") and securities-futures
// transfers (CZQZZQueryDlg, right 'Q', kind "Q"). One query fills both.
#include "StringList.h"
#include "TransferCommon.h"
#include "TransferIds.h"

#define TRANSFER_TEXT_START_EMPTY  "开始日期不能为空！"
#define TRANSFER_TEXT_START_FORMAT "开始日期格式错误！应为YYYYMMDD"
#define TRANSFER_TEXT_END_EMPTY    "结束日期不能为空！"
#define TRANSFER_TEXT_END_FORMAT   "结束日期格式错误！应为YYYYMMDD"
#define TRANSFER_TEXT_START_LATER  "开始日期大于结束日期，请重新输入"

struct TransferQueryIds
{
    int nSerial, nCustomer, nStart, nEnd, nUndone, nFailed, nDone, nQuery, nList;
};

// The state filter of the three boxes: "未处理", "处理失败" and "处理成功"
// follow their box (blanks around the state ignored), any other state shows.
BOOL Gf_IsTransferStateShown(const CString& strState, BOOL bUndone, BOOL bFailed, BOOL bDone);

class CTransferQueryDlg : public CTransferChildDlg
{
public:
    CTransferQueryDlg(UINT nIDTemplate, const TransferQueryIds& ids, char chRight, LPCTSTR pszHint, LPCTSTR pszKinds);

    CStringList* m_pRows; // g_TransferRows, set at set-up
    CListCtrl m_list;
    const TransferQueryIds m_ids;
    const char m_chRight;
    CString m_strHint;
    CString m_strKinds;
    // The page's other dialog, which a query fills too.
    CTransferQueryDlg* m_pOther;

    void FillList();
    void EmptyList();
    void ApplyRights();
    void EnableInput();
    void DisableInput();
    void Activate() override;
    void SetQueryFields(LPCTSTR pszCustomer, LPCTSTR pszSerial, LPCTSTR pszStart, LPCTSTR pszEnd, BOOL bUndone,
                        BOOL bFailed, BOOL bDone);
    BOOL IsStatusShown(const CString& strState);
    void OnQuery();
    BOOL OnInitDialog() override;

protected:
    // The input controls (the list and the send or query button too) on or off.
    void EnableInputItems(BOOL bEnable);
    BOOL IsChecked(int nID) const;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    void OnFilter();
};

class CYQZZQueryDlg : public CTransferQueryDlg
{
public:
    CYQZZQueryDlg();

protected:
    DECLARE_MESSAGE_MAP()
};

class CZQZZQueryDlg : public CTransferQueryDlg
{
public:
    CZQZZQueryDlg();
    void Activate() override;

protected:
    DECLARE_MESSAGE_MAP()
};
