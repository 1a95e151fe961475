/*
 * Sets the recorders' state: the right letter enables a part, and null texts are stored as empty.
 */
#include "TransferParts.h"

#include "CantrelGlobals.h"

void CTransferPart::ApplyRights()
{
    // A part made without a letter stays disabled, whatever the rights hold.
    m_bEnabled = m_chRight != 0 && g_Rights.Find(m_chRight) >= 0;
    RecordCall("ApplyRights");
}

void CYQZZDlg::SetLocalInfo(LPCTSTR pszText)
{
    m_strLocalInfo = pszText != nullptr ? pszText : "";
}

void CYQZZDlg::SetBankInfo(LPCTSTR pszText)
{
    m_strBankInfo = pszText != nullptr ? pszText : "";
}

void CZQZZDlg::SetLocalInfo(LPCTSTR pszText)
{
    m_strLocalInfo = pszText != nullptr ? pszText : "";
}

void CZQZZDlg::SetSecuritiesInfo(LPCTSTR pszText)
{
    m_strSecuritiesInfo = pszText != nullptr ? pszText : "";
}
