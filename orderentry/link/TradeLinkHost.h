#pragma once
// What the trade link needs of the client around it, and the dispatcher that
// turns the session's received packets into lists, pages and messages.
//
// The link itself knows no window, settings file or page: the application
// gives it a host (the main sheet and the pages, the settings and the
// client-wide values) and the session a dispatcher.
#include "FrameworkDefs.h"
#include "String.h"
#include "TradeRecords.h"

#include <functional>

class CTradeSession;

// The client modes (g_ClientMode, sent in the login request).
const int TRADE_CLIENT_MODE_TRADER = 1;   // a broker's trader acting for customers
const int TRADE_CLIENT_MODE_CUSTOMER = 7; // customer self-service: the login's own account

class ITradeLinkHost
{
public:
    virtual ~ITradeLinkHost() {}

    // The main sheet.
    // The main window exists and is the program's main window.
    virtual BOOL HasMainWindow() = 0;
    // Text of the sheet's status button; nothing while there is no sheet.
    virtual void ShowStatusText(LPCTSTR pszText) = 0;
    // A modal message box with an OK button.
    virtual void ShowMessageBox(LPCTSTR pszText) = 0;
    // A box that tells of a success (the information icon, not the warning).
    virtual void ShowInformationBox(LPCTSTR pszText) { ShowMessageBox(pszText); }
    // Starts timer 2 of the main window (2000 ms) and keeps its id in the
    // sheet as the reconnect timer; nothing while there is no main window.
    virtual void StartReconnectTimer() = 0;
    // Stops the reconnect timer and clears its id.
    virtual void StopReconnectTimer() = 0;
    // Command 32 "重新连接" of the main window's system menu.
    virtual void EnableReconnectCommand(BOOL bEnable) = 0;

    // The pages.
    // The state field of both transfer dialogs: the bank-futures dialog's bank
    // information and the securities-futures dialog's securities information
    // (the local fields keep the receipt's serial number).
    virtual void SetTransferStateInfo(LPCTSTR pszText) = 0;
    // The members of the batch group being saved (g_BatchSaveList), in list
    // order; the visitor returns FALSE to stop.
    virtual void ForEachBatchSaveMember(const std::function<BOOL(const BatchGroupMember&)>& visit) = 0;

    // Settings and client-wide values.
    // g_ClientMode: TRADE_CLIENT_MODE_TRADER or TRADE_CLIENT_MODE_CUSTOMER.
    virtual int GetClientMode() = 0;
    // [Config] "Net Mask" as dotted text (default "255.255.255.0").
    virtual CString GetNetMask() = 0;
    // The connection settings say to reach the server through a proxy.
    virtual BOOL IsProxyInUse() = 0;
    // g_YQZZWaitingTime: milliseconds a transfer waits for the bank (default 8000).
    virtual DWORD GetTransferWaitTime() = 0;
    // Whether a login answer may set the computer's clock (a setting; the
    // framework's clock seam decides besides whether the machine is touched).
    virtual BOOL IsClockFromLoginEnabled() = 0;
    // g_CustomerDetailPending.
    virtual void SetCustomerDetailPending(BOOL bPending) = 0;
};

// A host for a link used without a client around it (a tool, a benchmark):
// message boxes are shown, everything of the sheet and pages is skipped, the
// settings take their defaults.
class CTradeLinkDefaultHost : public ITradeLinkHost
{
public:
    BOOL HasMainWindow() override { return FALSE; }
    void ShowStatusText(LPCTSTR) override {}
    void ShowMessageBox(LPCTSTR pszText) override;
    void StartReconnectTimer() override {}
    void StopReconnectTimer() override {}
    void EnableReconnectCommand(BOOL) override {}
    void SetTransferStateInfo(LPCTSTR) override {}
    void ForEachBatchSaveMember(const std::function<BOOL(const BatchGroupMember&)>&) override {}
    int GetClientMode() override { return TRADE_CLIENT_MODE_TRADER; }
    CString GetNetMask() override { return CString("255.255.255.0"); }
    BOOL IsProxyInUse() override { return FALSE; }
    DWORD GetTransferWaitTime() override { return 8000; }
    BOOL IsClockFromLoginEnabled() override { return TRUE; }
    void SetCustomerDetailPending(BOOL) override {}
};

// The session's reply dispatcher: link, login and message answers, orders,
// deals, quotes, the shared record lists, stored-procedure results,
// transfers and settlement files.
class ITradeDispatcher
{
public:
    virtual ~ITradeDispatcher() {}
    // Called for every received packet after the socket's own handling: the
    // packet is in the session's m_hdrIn (host order), m_szText and
    // m_RecvBody (records in host order where the socket converts them).
    // FALSE ends a running wait with failure.
    virtual BOOL OnPacket(CTradeSession& session) = 0;
    // A settlement statement entry of a file list answer: the entry's text
    // (NUL-terminated), its kind and its running number in the answer.
    virtual void OnFileEntry(CTradeSession& session, LPCTSTR pszText, BYTE byKind, int nEntry) = 0;
    // Work that the packets handled so far left for after the packets read
    // with them and the paints that wait (the day's orders taking the shown
    // list's place): TRUE while some waits.
    virtual BOOL HasDeferredWork() const { return FALSE; }
    virtual void DoDeferredWork() {}
};
