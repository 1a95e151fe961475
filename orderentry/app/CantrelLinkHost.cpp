/*
 * Passes what the trade link asks of its client on to the main sheet, or answers it from the
 * client-wide values. While no sheet is set, the calls that need one do nothing, except the two
 * message boxes, which fall back to AfxMessageBox. Mode, waiting time and proxy use are read from
 * the globals at each call, so a value changed by a login counts from the next call on.
 */
#include "CantrelLinkHost.h"

#include "CantrelDlg.h"
#include "CantrelGlobals.h"
#include "ModalAnswerer.h"
#include "TradeLists.h"
#include "WinThread.h"

BOOL CCantrelLinkHost::HasMainWindow()
{
    // A sheet whose window does not exist yet, or which is not the application's main window, does
    // not count.
    return m_pSheet != nullptr && m_pSheet->m_hWnd != nullptr && AfxGetMainWnd() == m_pSheet;
}

void CCantrelLinkHost::ShowStatusText(LPCTSTR pszText)
{
    if (m_pSheet != nullptr)
        m_pSheet->ShowStatusText(pszText);
}

void CCantrelLinkHost::ShowMessageBox(LPCTSTR pszText)
{
    if (m_pSheet != nullptr)
        m_pSheet->ShowLinkMessage(pszText);
    else
        AfxMessageBox(pszText != nullptr ? pszText : "");
}

void CCantrelLinkHost::ShowInformationBox(LPCTSTR pszText)
{
    if (m_pSheet != nullptr)
        m_pSheet->ShowLinkMessage(pszText, MB_ICONINFORMATION);
    else
        AfxMessageBox(pszText != nullptr ? pszText : "", MB_OK | MB_ICONINFORMATION);
}

void CCantrelLinkHost::StartReconnectTimer()
{
    if (m_pSheet != nullptr)
        m_pSheet->StartReconnectTimer();
}

void CCantrelLinkHost::StopReconnectTimer()
{
    if (m_pSheet != nullptr)
        m_pSheet->StopReconnectTimer();
}

void CCantrelLinkHost::EnableReconnectCommand(BOOL bEnable)
{
    if (m_pSheet != nullptr)
        m_pSheet->EnableReconnectCommand(bEnable);
}

void CCantrelLinkHost::SetTransferStateInfo(LPCTSTR pszText)
{
    if (m_pSheet == nullptr)
        return;
    m_pSheet->BankTransferSetBankInfo(pszText);
    m_pSheet->SecuritiesTransferSetSecuritiesInfo(pszText);
}

void CCantrelLinkHost::ForEachBatchSaveMember(const std::function<BOOL(const BatchGroupMember&)>& visit)
{
    // GetNext moves pos on before the visitor runs; a visitor that returns FALSE ends the walk
    // early.
    for (POSITION pos = g_BatchSaveList.GetHeadPosition(); pos != nullptr;)
        if (!visit(g_BatchSaveList.GetNext(pos)))
            return;
}

int CCantrelLinkHost::GetClientMode()
{
    return g_ClientMode;
}

DWORD CCantrelLinkHost::GetTransferWaitTime()
{
    return g_YQZZWaitingTime;
}

BOOL CCantrelLinkHost::IsProxyInUse()
{
    return g_ConnectSettings.m_nProxyInUse != 0;
}

void CCantrelLinkHost::SetCustomerDetailPending(BOOL bPending)
{
    g_CustomerDetailPending = bPending;
}
