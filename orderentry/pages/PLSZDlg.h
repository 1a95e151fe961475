#pragma once
// CPLSZDlg: page "&8批量设置" (dialog 175) of the main sheet, where a trader
// queries, edits and saves the batch-order groups: the group list 1069, the
// member list 1093 ("Plsz Page"/"Plsz Width"), the trader, customer,
// priority and lots edits and the commands of the members and groups. Only
// a trader with the right 'B' may use it.
#include "DynamicControlsManager.h"
#include "ListCtrl.h"
#include "OrderListIds.h"
#include "TradePage.h"
#include "TradeRecords.h"

#define PLSZ_TEXT_HINT          "批量下单设置"
#define PLSZ_TEXT_BAD_LENGTH    "客户代码长度不合法"
#define PLSZ_TEXT_NO_CUSTOMER   "客户不存在"
#define PLSZ_TEXT_BAD_LOTS      "数量不合法！"
#define PLSZ_TEXT_DUPLICATE     "客户已经存在！"
#define PLSZ_TEXT_FULL          "超过每组可以设定的最大用户数，无法继续添加"
#define PLSZ_TEXT_DELETE        "确定要删除吗?"
#define PLSZ_TEXT_UNSAVED       "批量设置修改后没有保存，是否保存？"
#define PLSZ_TEXT_GROUP_UNSAVED "组设置修改后没有保存，是否保存？"
#define PLSZ_TEXT_EMPTY_GROUP   "存在没有成员的空组，无法新开组"
#define PLSZ_TEXT_ERROR         "错误"
#define PLSZ_TEXT_SAVE_FAILED   "批量组 %d 保存失败，请重新查询后再修改"

// Members a group holds at most.
const int PLSZ_MAX_MEMBERS = 111;

class CPLSZDlg : public CTradeListPage, public cdxCDynamicControlsManager
{
    DECLARE_DYNCREATE(CPLSZDlg)
public:
    CPLSZDlg();
    ~CPLSZDlg() override;

    // Shows g_BatchGroupList: the groups, the members of the current group.
    void FillGroups();
    // In trader mode with the right 'B' enabled (and the groups asked for),
    // else disabled.
    void ApplyRights();

    CListCtrl m_groupList;
    CListCtrl& GetMemberList() { return m_list; }
    CString m_strTrader;
    CString m_strCustomer;
    CString m_strPriority;
    CString m_strLots;
    int m_nCurGroup;
    int m_nNextPriority;
    BOOL m_bModified;
    int m_nRememberedRow;
    int m_nRememberedPriority;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    afx_msg void OnQuery();
    afx_msg void OnAddMember();
    afx_msg void OnModifyMember();
    afx_msg void OnDeleteMember();
    afx_msg void OnSave();
    afx_msg void OnMoveUp();
    afx_msg void OnMoveDown();
    afx_msg void OnMoveTop();
    afx_msg void OnMoveBottom();
    afx_msg void OnAddGroup();
    afx_msg void OnDeleteGroup();

    // The checks of a member's customer and lots (message and focus on failure).
    BOOL CheckCustomer();
    BOOL CheckLots();
    void RenumberMembers();
    void SortMembers();
    void EnableMoveButtons(BOOL bEnable);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Enables or disables the lists, the customer, priority and lots edits
    // and every button.
    void EnableControls(BOOL bEnable);
    // The member of the edits (group index 0); FALSE when the priority is no number.
    void MemberFromEdits(BatchGroupMember& member);
    // Index of the row whose customer column equals the text, -1 when none.
    int FindCustomerRow(const CString& strCustomer);
    int AddMemberRow(const BatchGroupMember& member);
    // An added or changed member shown: its row, the order re-sorted, row
    // nSelectRow selected, the next priority offered, the form back to adding.
    void ShowChangedMember(const BatchGroupMember& member, int nSelectRow);
    void MoveMember(int nTarget, BOOL bToEdge);
    void FillMembers(int nGroup);
    // Saves g_BatchSaveList as group nGroup and waits for the server's
    // answer. FALSE (with a message) when it could not be sent or was refused.
    BOOL SaveGroup(int nGroup);
    void FocusCustomer();
    CString m_strShownCustomer;

    afx_msg void OnGroupClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMemberChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMemberListKillFocus(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMemberListSetFocus(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
