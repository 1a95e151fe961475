#pragma once
// The trade link's host in the client: message boxes through the
// application, the client-wide values of the start, and the main sheet's
// share (status text, reconnect timer and command, transfer information,
// the batch members being saved).
#include "TradeSettings.h"

class CCantrelDlg;

class CCantrelLinkHost : public CTradeSettingsLinkHost
{
public:
    CCantrelLinkHost() : m_pSheet(nullptr) {}
    // The sheet (nullptr: none); calls work before its window exists.
    void SetSheet(CCantrelDlg* pSheet) { m_pSheet = pSheet; }

    BOOL HasMainWindow() override;
    void ShowStatusText(LPCTSTR pszText) override;
    void ShowMessageBox(LPCTSTR pszText) override;
    void ShowInformationBox(LPCTSTR pszText) override;
    void StartReconnectTimer() override;
    void StopReconnectTimer() override;
    void EnableReconnectCommand(BOOL bEnable) override;
    void SetTransferStateInfo(LPCTSTR pszText) override;
    void ForEachBatchSaveMember(const std::function<BOOL(const BatchGroupMember&)>& visit) override;
    int GetClientMode() override;
    DWORD GetTransferWaitTime() override;
    // The connection settings of the login, also for a silent reconnect.
    BOOL IsProxyInUse() override;
    void SetCustomerDetailPending(BOOL bPending) override;

private:
    CCantrelDlg* m_pSheet;
};
