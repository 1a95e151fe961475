/*
 * Keeps the account part of a transfer form in step with its dialog, through references to the
 * dialog, the list and the control ids, which must outlive the form object. Answer rows go into
 * the list; a row taken by selection, double click or Enter on the amount puts its bank code and
 * account in the boxes, empties the withdrawable text and asks the session for new funds.
 * CheckAmount belongs before a send and ClearAfterSend after it.
 */
#include "TransferForm.h"

#include "CantrelGlobals.h"
#include "ModalAnswerer.h"
#include "TradeSession.h"
#include "TradeUtil.h"
#include "TransferCommon.h"

CTransferForm::CTransferForm(CDialog& dialog, CListCtrl& list, const TransferDlgIds& ids, CString* pKeptWithdrawable)
    : m_dialog(dialog), m_list(list), m_ids(ids), m_pKeptWithdrawable(pKeptWithdrawable)
{
}

void CTransferForm::FillBankList(const CStringList& rows, LPCTSTR pszRowKinds)
{
    if (m_dialog.m_hWnd == nullptr)
        return;
    const CString strRowKinds = pszRowKinds;
    m_list.DeleteAllItems();
    for (POSITION pos = rows.GetHeadPosition(); pos != nullptr;)
    {
        const CString& strRow = rows.GetNext(pos);
        const CString strKind = Gf_RowField(strRow, 6);
        // The length test keeps out an empty kind and a run of letters such as "ZT", which a plain
        // substring search would accept.
        if (strKind.GetLength() != 1 || strRowKinds.Find(strKind) < 0)
            continue;
        Gf_AppendRowFields(m_list, strRow, 4);
    }
    SetWithdrawable("");
    // Both counts must be 1. An answer of two rows of which one is shown leaves the boxes empty,
    // so the user has to choose.
    if (rows.GetCount() == 1 && m_list.GetItemCount() == 1)
    {
        FillFromRow(0);
        AskWithdrawable(m_list.GetItemText(0, 0), m_list.GetItemText(0, 1));
    }
    else
    {
        m_dialog.SetDlgItemText(m_ids.nBankCode, "");
        m_dialog.SetDlgItemText(m_ids.nBankAccount, "");
    }
}

void CTransferForm::SetWithdrawable(LPCTSTR pszText)
{
    const CString strText = pszText != nullptr ? pszText : "";
    // The kept text is written before the window is looked at, so a text set without a window is
    // not lost.
    if (m_pKeptWithdrawable != nullptr)
        *m_pKeptWithdrawable = strText;
    if (m_dialog.m_hWnd != nullptr)
        m_dialog.SetDlgItemText(m_ids.nWithdrawable, strText);
}

void CTransferForm::AskWithdrawable(const CString& strCustomer, const CString& strBankCode)
{
    g_TradeSession.QueryWithdrawableFunds(strCustomer, strBankCode, 'z');
}

void CTransferForm::FillFromRow(int nRow)
{
    m_dialog.SetDlgItemText(m_ids.nBankCode, m_list.GetItemText(nRow, 1));
    m_dialog.SetDlgItemText(m_ids.nBankAccount, m_list.GetItemText(nRow, 3));
}

void CTransferForm::TakeRow(int nRow)
{
    FillFromRow(nRow);
    // Emptied before asking, so the funds of the row taken before do not stand beside the new
    // account.
    SetWithdrawable("");
    AskWithdrawable(m_list.GetItemText(nRow, 0), m_list.GetItemText(nRow, 1));
}

int CTransferForm::FocusId() const
{
    HWND hFocus = ::GetFocus();
    // The focus must lie on a direct child of this dialog; a control elsewhere with the same id
    // gives 0.
    return hFocus != nullptr && ::GetParent(hFocus) == m_dialog.m_hWnd ? ::GetDlgCtrlID(hFocus) : 0;
}

CString CTransferForm::ItemText(int nID) const
{
    CString str;
    if (m_dialog.m_hWnd != nullptr)
        m_dialog.GetDlgItemText(nID, str);
    return str;
}

BOOL CTransferForm::Enter(BOOL bBalanceQuery, BOOL bSelectAll)
{
    // The focus is read anew at each step, so a move made by the password step is seen by the
    // amount step.
    if (FocusId() == m_ids.nCustomer)
    {
        const CString strCustomer = ItemText(m_ids.nCustomer);
        if (!Gf_IsKnownCustomer(strCustomer))
        {
            m_dialog.GetDlgItem(m_ids.nCustomer)->SetFocus();
            if (bSelectAll)
                m_dialog.SendDlgItemMessage(m_ids.nCustomer, EM_SETSEL, 0, -1);
            return FALSE;
        }
        // An empty customer that passes the check above asks for nothing; the focus just moves on.
        if (!strCustomer.IsEmpty())
        {
            m_dialog.SetDlgItemText(m_ids.nBankCode, "");
            m_dialog.SetDlgItemText(m_ids.nBankAccount, "");
            SetWithdrawable("");
            g_TradeSession.QueryBankAccounts(strCustomer);
        }
    }
    if (FocusId() == m_ids.nBankPassword && bBalanceQuery)
    {
        if (m_list.GetItemCount() == 1)
            m_dialog.NextDlgCtrl();
        else if (m_list.GetItemCount() > 1)
            Gf_SelectListRow(m_list, 0);
    }
    if (FocusId() == m_ids.nAmount)
    {
        const int nCount = m_list.GetItemCount();
        if (nCount >= 1)
        {
            Gf_SelectListRow(m_list, 0);
            // Taken here as well, because a row already selected need not send a change
            // notification.
            TakeRow(0);
        }
        // A single row needs no choice: with the move below the focus goes two controls on,
        // otherwise one.
        if (nCount == 1)
            m_dialog.NextDlgCtrl();
    }
    m_dialog.NextDlgCtrl();
    return TRUE;
}

void CTransferForm::OnListDblClk(NMHDR* pNotify, LRESULT* pResult)
{
    const int nRow = reinterpret_cast<NMITEMACTIVATE*>(pNotify)->iItem;
    // iItem is -1 for a double click beside the rows.
    if (nRow >= 0 && nRow < m_list.GetItemCount() && m_list.GetItemText(nRow, 0) == ItemText(m_ids.nCustomer))
        TakeRow(nRow);
    *pResult = 0;
}

void CTransferForm::OnListItemChanged(NMHDR* pNotify, LRESULT* pResult)
{
    const NMLISTVIEW* pChange = reinterpret_cast<NMLISTVIEW*>(pNotify);
    // A new selection also notifies the row that loses it; that one has uNewState 0 and is passed
    // over.
    if ((pChange->uChanged & LVIF_STATE) != 0 && pChange->uOldState == 0 && pChange->uNewState != 0 &&
        pChange->iItem >= 0 && pChange->iItem < m_list.GetItemCount())
        TakeRow(pChange->iItem);
    *pResult = 0;
}

BOOL CTransferForm::CheckAmount(const CString& strKind, CString& strAmount)
{
    // strAmount goes in and out: for "05" whatever was typed is replaced, for other kinds it stays
    // as it is.
    if (strKind == "05")
    {
        strAmount = "0.00";
        return TRUE;
    }
    if (!strAmount.IsEmpty() && Gf_IsTransferAmount(strAmount))
        return TRUE;
    AfxMessageBox(strAmount.IsEmpty() ? TRANSFER_TEXT_AMOUNT_EMPTY : TRANSFER_TEXT_AMOUNT_BAD);
    m_dialog.GetDlgItem(m_ids.nAmount)->SetFocus();
    return FALSE;
}

void CTransferForm::ClearAfterSend(BOOL bSelectAll)
{
    m_dialog.SetDlgItemText(m_ids.nAmount, "");
    m_dialog.SetDlgItemText(m_ids.nBankPassword, "");
    m_dialog.SetDlgItemText(m_ids.nSourcePassword, "");
    if (g_ClientMode == 7)
    {
        m_dialog.GetDlgItem(m_ids.nKind)->SetFocus();
        return;
    }
    m_dialog.GetDlgItem(m_ids.nCustomer)->SetFocus();
    if (bSelectAll)
        m_dialog.SendDlgItemMessage(m_ids.nCustomer, EM_SETSEL, 0, -1);
}
