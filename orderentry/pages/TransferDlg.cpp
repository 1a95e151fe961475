/*
 * Runs the two transfer forms, bank with futures and securities with futures, from one base class
 * driven by tables of control ids and kinds. Activation clears the information boxes and tests the
 * form's right letter; it then either enters the own account and queries its bank accounts or
 * empties the form for another customer. List events and Enter are passed on to m_form, while
 * sending checks the amount and bank fields before the session gets the request. The derived
 * classes add the message maps and the rule by which the chosen kind changes the controls.
 */
#include "TransferDlg.h"

#include "CantrelGlobals.h"
#include "ModalAnswerer.h"
#include "TradeLists.h"
#include "TradeSession.h"
#include "TradeUtil.h"

namespace
{
const TransferColumn ACCOUNT_COLUMNS[] = {{"客户号", 80, LVCFMT_LEFT},
                                          {"银行代码", 80, LVCFMT_LEFT},
                                          {"银行简称", 120, LVCFMT_LEFT},
                                          {"银行账号", 200, LVCFMT_LEFT}};

// Filled by position: the entries of both tables must follow the member order of TransferDlgIds,
// or the base class would address the wrong controls.
const TransferDlgIds BANK_IDS = {IDC_YQZZ_CUSTOMER,  IDC_YQZZ_KIND,         IDC_YQZZ_SOURCE_PW, IDC_YQZZ_BANK_PW,
                                 IDC_YQZZ_AMOUNT,    IDC_YQZZ_LIST,         IDC_YQZZ_SEND,      IDC_YQZZ_LOCAL,
                                 IDC_YQZZ_BANK_INFO, IDC_YQZZ_WITHDRAWABLE, IDC_YQZZ_BANK_CODE, IDC_YQZZ_BANK_ACCOUNT};
const TransferDlgIds SECURITIES_IDS = {IDC_ZQZZ_CUSTOMER,     IDC_ZQZZ_KIND,      IDC_ZQZZ_SOURCE_PW,
                                       IDC_ZQZZ_BANK_PW,      IDC_ZQZZ_AMOUNT,    IDC_ZQZZ_LIST,
                                       IDC_ZQZZ_SEND,         IDC_ZQZZ_LOCAL,     IDC_ZQZZ_SEC_INFO,
                                       IDC_ZQZZ_WITHDRAWABLE, IDC_ZQZZ_BANK_CODE, IDC_ZQZZ_BANK_ACCOUNT};
// Code "01" moves money into futures in both tables and "02" out of it. The order matters, as the
// kind rules below refer to entries by index.
const TransferKind BANK_KINDS[] = {{"银行->期货", "01"}, {"期货->银行", "02"}, {TRANSFER_TEXT_BALANCE_KIND, "05"}};
const TransferKind SECURITIES_KINDS[] = {{"证券->期货", "01"}, {"期货->证券", "02"}};

BOOL IsCustomerMode()
{
    return g_ClientMode == 7;
}
} // namespace

CTransferDlg::CTransferDlg(UINT nIDTemplate, const TransferDlgIds& ids, char chRight, LPCTSTR pszHint,
                           LPCTSTR pszRowKinds, const TransferKind* pKinds, int nKinds)
    : CTransferChildDlg(nIDTemplate), m_pRows(nullptr), m_ids(ids), m_chRight(chRight), m_strHint(pszHint),
      m_strRowKinds(pszRowKinds), m_pKinds(pKinds), m_nKinds(nKinds), m_nLocalWrites(0),
      m_form(*this, m_list, m_ids, &m_strWithdrawable)
{
}

void CTransferDlg::DoDataExchange(CDataExchange* pDX)
{
    CTransferChildDlg::DoDataExchange(pDX);
    DDX_Control(pDX, m_ids.nList, m_list);
}

BOOL CTransferDlg::OnInitDialog()
{
    CTransferChildDlg::OnInitDialog();
    m_pRows = &g_BankAccountRows;
    Gf_SetupTransferList(m_list, ACCOUNT_COLUMNS, 4);
    CWnd* pKind = GetDlgItem(m_ids.nKind);
    for (int i = 0; i < m_nKinds; ++i)
        pKind->SendMessage(CB_ADDSTRING, 0, (LPARAM)(LPCTSTR)m_pKinds[i].pszText);
    // CB_SETCURSEL raises no selection notification, so OnKindChange does not run here; the kind
    // rule is applied on activation.
    pKind->SendMessage(CB_SETCURSEL, 0, 0);
    if (g_EnableInputYHMM == 0)
        EnableItem(m_ids.nBankPassword, FALSE);
    SetBox(m_ids.nLocal, m_strLocalInfo);
    SetBox(m_ids.nState, m_strStateInfo);
    SetBox(m_ids.nWithdrawable, m_strWithdrawable);
    return TRUE;
}

void CTransferDlg::OnSize(UINT nType, int cx, int cy)
{
    CTransferChildDlg::OnSize(nType, cx, cy);
    if (m_list.m_hWnd == nullptr)
        return;
    // Under the form's rows, over the rest of the dialog.
    m_list.MoveWindow(Gf_InsetByDialogUnits(*this, 2, TRANSFER_LIST_TOP, 2, 2));
}

void CTransferDlg::SetBox(int nID, const CString& strText)
{
    if (m_hWnd != nullptr)
        SetDlgItemText(nID, strText);
}

void CTransferDlg::SetLocalInfo(CString strText)
{
    // Counts every write, even of an empty or repeated text; OnSend compares the count to learn
    // whether a text arrived during the send.
    ++m_nLocalWrites;
    m_strLocalInfo = strText;
    SetBox(m_ids.nLocal, strText);
}

void CTransferDlg::SetStateInfo(CString strText)
{
    m_strStateInfo = strText;
    SetBox(m_ids.nState, strText);
}

void CTransferDlg::SetWithdrawable(LPCTSTR pszText)
{
    m_form.SetWithdrawable(pszText);
}

void CTransferDlg::EnableInputItems(BOOL bEnable)
{
    const int ids[] = {m_ids.nCustomer, m_ids.nAmount, m_ids.nSourcePassword, m_ids.nBankPassword, m_ids.nKind,
                       m_ids.nList,     m_ids.nSend};
    for (int nID : ids)
        EnableItem(nID, bEnable);
}

void CTransferDlg::EnableInput()
{
    // Everything goes on first and the exceptions are then taken back; reversed, the customer
    // field would be open again in customer mode.
    EnableInputItems(TRUE);
    if (IsCustomerMode())
        EnableItem(m_ids.nCustomer, FALSE);
    // The bank password stays off where the settings turn it off, and the
    // amount follows the chosen kind.
    if (g_EnableInputYHMM == 0)
        EnableItem(m_ids.nBankPassword, FALSE);
    if (m_hWnd != nullptr)
        ApplyKindRule();
}

void CTransferDlg::DisableInput()
{
    EnableInputItems(FALSE);
}

void CTransferDlg::ApplyRights()
{
    if (m_hWnd == nullptr)
        return;
    // Find gives a position, so a right at index 0 counts. Unlike Activate, this leaves the typed
    // texts alone.
    if (g_Rights.Find(m_chRight) >= 0)
        EnableInput();
    else
        DisableInput();
}

void CTransferDlg::Activate()
{
    if (m_hWnd == nullptr)
        return;
    SetHint(m_strHint);
    SetLocalInfo("");
    SetStateInfo("");
    // Without the right the information boxes are already cleared, but no query is sent and the
    // list stays as it was.
    if (g_Rights.Find(m_chRight) < 0)
    {
        DisableInput();
        return;
    }
    if (IsCustomerMode())
    {
        SetDlgItemText(m_ids.nCustomer, g_OwnAccount);
        EnableItem(m_ids.nCustomer, FALSE);
        g_TradeSession.QueryBankAccounts(g_OwnAccount);
    }
    else
    {
        // The bank fields and the list are emptied with the customer, so the previous customer's
        // account does not remain to be sent with the next one.
        SetDlgItemText(m_ids.nCustomer, "");
        SetDlgItemText(m_ids.nBankCode, "");
        SetDlgItemText(m_ids.nBankAccount, "");
        m_list.DeleteAllItems();
        EnableItem(m_ids.nCustomer, TRUE);
        GetDlgItem(m_ids.nCustomer)->SetFocus();
    }
    ApplyKindRule();
}

void CTransferDlg::OnKindChange()
{
    ApplyKindRule();
}

void CTransferDlg::FillBankList()
{
    if (m_pRows != nullptr)
        m_form.FillBankList(*m_pRows, m_strRowKinds);
}

void CTransferDlg::OnOK()
{
    m_form.Enter(IsBalanceQuery(), FALSE);
}

void CTransferDlg::OnListDblClk(NMHDR* pNotify, LRESULT* pResult)
{
    m_form.OnListDblClk(pNotify, pResult);
}

void CTransferDlg::OnListItemChanged(NMHDR* pNotify, LRESULT* pResult)
{
    m_form.OnListItemChanged(pNotify, pResult);
}

BOOL CTransferDlg::IsAmountText(LPCTSTR pszText)
{
    return Gf_IsTransferAmount(pszText);
}

// Matches the shown text, not the list index: "期货->银行" gives "02". A text outside the table, such
// as an empty one, gives "05".
CString CTransferDlg::KindCode() const
{
    const CString strKind = ItemText(m_ids.nKind);
    for (int i = 0; i < m_nKinds; ++i)
        if (strKind == m_pKinds[i].pszText)
            return m_pKinds[i].pszCode;
    return "05";
}

void CTransferDlg::OnSend()
{
    const CString strKind = KindCode();
    CString strAmount = ItemText(m_ids.nAmount);
    if (!m_form.CheckAmount(strKind, strAmount))
        return;
    const CString strBankCode = ItemText(m_ids.nBankCode);
    const CString strBankAccount = ItemText(m_ids.nBankAccount);
    // The code is tested first, so with both empty the message names the code. The test also makes
    // sure strBankCode[0] below exists.
    if (strBankCode.IsEmpty() || strBankAccount.IsEmpty())
    {
        AfxMessageBox(strBankCode.IsEmpty() ? TRANSFER_TEXT_CODE_EMPTY : TRANSFER_TEXT_ACCOUNT_EMPTY);
        m_list.SetFocus();
        return;
    }
    const CString strCustomer = ItemText(m_ids.nCustomer);
    CString strBankPassword = ItemText(m_ids.nBankPassword);
    CString strSourcePassword = ItemText(m_ids.nSourcePassword);
    // If the count was 4 and a refusal made it 5, the general text below is held back.
    const int nWritesBefore = m_nLocalWrites;
    const BOOL bSent = g_TradeSession.SendBankTransfer(strCustomer, strBankCode[0], strBankAccount, strSourcePassword,
                                                       strBankPassword, strAmount, strKind);
    // A request that never went out (or got no receipt) says so; a refusal
    // has put the server's text there already.
    if (!bSent && m_nLocalWrites == nWritesBefore)
        SetLocalInfo(TRANSFER_TEXT_NOT_SENT);
    // Reached whether or not the request went out. The passwords are read only after the checks,
    // so the early returns hold no copies to forget.
    Gf_ForgetSecret(strBankPassword);
    Gf_ForgetSecret(strSourcePassword);
    m_form.ClearAfterSend(FALSE);
}

// ---- The twins -----------------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CYQZZDlg, CTransferDlg)
    ON_WM_SIZE()
    ON_CBN_SELCHANGE(IDC_YQZZ_KIND, OnKindChange)
    ON_BN_CLICKED(IDC_YQZZ_SEND, OnSend)
    ON_NOTIFY(NM_DBLCLK, IDC_YQZZ_LIST, OnListDblClk)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_YQZZ_LIST, OnListItemChanged)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CZQZZDlg, CTransferDlg)
    ON_WM_SIZE()
    ON_CBN_SELCHANGE(IDC_ZQZZ_KIND, OnKindChange)
    ON_BN_CLICKED(IDC_ZQZZ_SEND, OnSend)
    ON_NOTIFY(NM_DBLCLK, IDC_ZQZZ_LIST, OnListDblClk)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_ZQZZ_LIST, OnListItemChanged)
END_MESSAGE_MAP()
// clang-format on

CYQZZDlg::CYQZZDlg() : CTransferDlg(IDD_YQZZ_DLG, BANK_IDS, 'C', "银期转帐", "ZT", BANK_KINDS, 3) {}

// A balance query takes no amount. A text that is none of the three kinds leaves the amount field
// as it is.
void CYQZZDlg::ApplyKindRule()
{
    const CString strKind = ItemText(m_ids.nKind);
    if (strKind == TRANSFER_TEXT_BALANCE_KIND)
        EnableItem(m_ids.nAmount, FALSE);
    else if (strKind == BANK_KINDS[0].pszText || strKind == BANK_KINDS[1].pszText)
        EnableItem(m_ids.nAmount, TRUE);
}

BOOL CYQZZDlg::IsBalanceQuery() const
{
    return ItemText(m_ids.nKind) == TRANSFER_TEXT_BALANCE_KIND;
}

CZQZZDlg::CZQZZDlg() : CTransferDlg(IDD_ZQZZ_DLG, SECURITIES_IDS, 'Q', "证期转帐", "Q", SECURITIES_KINDS, 2) {}

// The label names the password of the side that pays: securities for the first kind, futures for
// anything else. This form has no balance kind, so the amount field is not touched.
void CZQZZDlg::ApplyKindRule()
{
    SetDlgItemText(IDC_ZQZZ_SOURCE_LABEL,
                   ItemText(m_ids.nKind) == SECURITIES_KINDS[0].pszText ? "证券密码" : "期货密码");
}
