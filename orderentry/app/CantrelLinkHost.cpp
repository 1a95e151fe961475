#include "CantrelLinkHost.h"

#include "CantrelGlobals.h"
#include "ModalAnswerer.h"

void CCantrelLinkHost::ShowMessageBox(LPCTSTR pszText)
{
    AfxMessageBox(pszText != nullptr ? pszText : "");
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
