#pragma once
// The trade link's host in the client: message boxes through the
// application, the client-wide values of the start; the sheet's part comes
// with the sheet.
#include "TradeSettings.h"

class CCantrelLinkHost : public CTradeSettingsLinkHost
{
public:
    void ShowMessageBox(LPCTSTR pszText) override;
    int GetClientMode() override;
    DWORD GetTransferWaitTime() override;
    // The connection settings of the login, also for a silent reconnect.
    BOOL IsProxyInUse() override;
};
