/*
 * Moves money between a bank card and the margin account, or asks for the bank balance, from a
 * property page. Activation checks the right 'C' and, in mode 7, fixes the customer to
 * g_OwnAccount and queries its bank accounts. The account rows come through a shared list bound in
 * OnInitDialog, and m_form puts them into the page. Enter and the send button both arrive in OnOK;
 * with the focus on the button, Send exchanges the fields, checks them, passes them to
 * g_TradeSession and clears what was typed.
 */
#include "YQZZPage.h"

#include "CantrelGlobals.h"
#include "ModalAnswerer.h"
#include "TradeLists.h"
#include "TradeSession.h"
#include "TradeUtil.h"

IMPLEMENT_DYNCREATE(CYQZZPage, cdxCSizingPropPage)

// clang-format off
BEGIN_MESSAGE_MAP(CYQZZPage, cdxCSizingPropPage)
    ON_NOTIFY(NM_DBLCLK, IDC_YQZZP_LIST, OnListDblClk)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_YQZZP_LIST, OnListItemChanged)
    ON_CBN_SELENDOK(IDC_YQZZP_KIND, OnKindChosen)
END_MESSAGE_MAP()
// clang-format on

namespace
{
const TransferColumn COLUMNS[] = {{"客户号", 60, LVCFMT_LEFT},
                                  {"银行代码", 60, LVCFMT_LEFT},
                                  {"银行简称", 60, LVCFMT_LEFT},
                                  {"银行账号", 100, LVCFMT_LEFT}};
// The position is the meaning: KindCode, ApplyAmountRule and OnOK test the index, with 2 as the
// balance query, so a new order here needs all three changed.
LPCTSTR const KINDS[] = {"银行卡->保证金", "保证金->银行卡", "查询银行余额"};
// The send button is the page's OK button; the fund password is the source password.
const TransferDlgIds PAGE_IDS = {IDC_YQZZP_CUSTOMER,     IDC_YQZZP_KIND,      IDC_YQZZP_FUND_PW,
                                 IDC_YQZZP_BANK_PW,      IDC_YQZZP_AMOUNT,    IDC_YQZZP_LIST,
                                 IDOK,                   IDC_YQZZP_LOCAL,     IDC_YQZZP_BANK_INFO,
                                 IDC_YQZZP_WITHDRAWABLE, IDC_YQZZP_BANK_CODE, IDC_YQZZP_BANK_ACCOUNT};
} // namespace

CYQZZPage::CYQZZPage()
    : cdxCSizingPropPage(IDD_YQZZ_PAGE), m_nKind(0), m_pRows(nullptr), m_form(*this, m_list, PAGE_IDS, nullptr)
{
}

CYQZZPage::~CYQZZPage() {}

void CYQZZPage::DoDataExchange(CDataExchange* pDX)
{
    cdxCSizingPropPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_YQZZP_LIST, m_list);
    DDX_Control(pDX, IDC_YQZZP_KIND, m_kind);
    DDX_Control(pDX, IDC_YQZZP_AMOUNT, m_amount);
    DDX_Text(pDX, IDC_YQZZP_CUSTOMER, m_strCustomer);
    DDX_Text(pDX, IDC_YQZZP_FUND_PW, m_strFundPassword);
    DDX_Text(pDX, IDC_YQZZP_AMOUNT, m_strAmount);
    DDX_Text(pDX, IDC_YQZZP_BANK_CODE, m_strBankCode);
    DDX_Text(pDX, IDC_YQZZP_BANK_ACCOUNT, m_strBankAccount);
    DDX_Text(pDX, IDC_YQZZP_BANK_PW, m_strBankPassword);
    DDX_CBIndex(pDX, IDC_YQZZP_KIND, m_nKind);
}

BOOL CYQZZPage::OnInitDialog()
{
    cdxCSizingPropPage::OnInitDialog();
    AddSzControl(m_list, mdResize, mdResize);
    for (int nID : {IDC_YQZZP_LOCAL, IDC_YQZZP_BANK_INFO})
        if (CWnd* pText = GetDlgItem(nID))
            AddSzXControl(*pText, 0, 100);
    m_pRows = &g_BankAccountRows;
    Gf_SetupTransferList(m_list, COLUMNS, 4);
    for (LPCTSTR pszKind : KINDS)
        m_kind.AddString(pszKind);
    // Runs after the strings are in, because DDX_CBIndex can select index 0 only when the box has
    // such an entry.
    UpdateData(FALSE);
    return TRUE;
}

void CYQZZPage::SetLocalInfo(LPCTSTR pszText)
{
    // A property page has no window until it is first shown; text set before that is dropped, not
    // kept.
    if (m_hWnd != nullptr)
        SetDlgItemText(IDC_YQZZP_LOCAL, pszText);
}

void CYQZZPage::SetBankInfo(LPCTSTR pszText)
{
    if (m_hWnd != nullptr)
        SetDlgItemText(IDC_YQZZP_BANK_INFO, pszText);
}

void CYQZZPage::ApplyAmountRule()
{
    // Reads the box itself, since m_nKind changes only in a data exchange.
    const int nKind = m_kind.GetCurSel();
    m_amount.EnableWindow(nKind != 2);
}

void CYQZZPage::OnKindChosen()
{
    ApplyAmountRule();
}

CString CYQZZPage::KindCode() const
{
    // m_nKind is as fresh as the last UpdateData(TRUE), which Send does first. Index 1, for
    // example, gives "02".
    return m_nKind == 0 ? "01" : m_nKind == 1 ? "02" : "05";
}

BOOL CYQZZPage::OnSetActive()
{
    Gf_SetSheetHint(this, "银期转帐");
    // Without the right the page still opens, but with its main inputs and the send button
    // disabled and no query sent.
    if (g_Rights.Find('C') < 0)
    {
        for (int nID : {IDC_YQZZP_CUSTOMER, IDC_YQZZP_AMOUNT, IDC_YQZZP_KIND, IDC_YQZZP_LIST, IDOK})
            if (CWnd* pItem = GetDlgItem(nID))
                pItem->EnableWindow(FALSE);
        return TRUE;
    }
    if (g_ClientMode == 7)
    {
        // Member and control both take the account, so an exchange in either direction keeps it.
        m_strCustomer = g_OwnAccount;
        SetDlgItemText(IDC_YQZZP_CUSTOMER, g_OwnAccount);
        GetDlgItem(IDC_YQZZP_CUSTOMER)->EnableWindow(FALSE);
        g_TradeSession.QueryBankAccounts(g_OwnAccount);
    }
    else
    {
        m_list.DeleteAllItems();
        GetDlgItem(IDC_YQZZP_CUSTOMER)->EnableWindow(TRUE);
        GetDlgItem(IDC_YQZZP_CUSTOMER)->SetFocus();
    }
    ApplyAmountRule();
    return cdxCSizingPropPage::OnSetActive();
}

void CYQZZPage::FillBankList()
{
    // Null until OnInitDialog, so a call before that fills nothing.
    if (m_pRows != nullptr)
        m_form.FillBankList(*m_pRows, "ZT");
}

void CYQZZPage::OnOK()
{
    ApplyAmountRule();
    // Enter in a field also arrives here as IDOK; the focus tells it from a press of the button.
    if (m_form.FocusId() == IDOK)
    {
        Send();
        return;
    }
    if (m_form.Enter(m_kind.GetCurSel() == 2, TRUE))
        cdxCSizingPropPage::OnOK();
}

void CYQZZPage::Send()
{
    if (!UpdateData(TRUE))
        return;
    const CString strKind = KindCode();
    CString strAmount = m_strAmount;
    if (!m_form.CheckAmount(strKind, strAmount))
        return;
    // Has to come before m_strBankCode[0] below, which needs at least one character.
    if (m_strBankCode.IsEmpty())
    {
        AfxMessageBox(TRANSFER_TEXT_CODE_EMPTY);
        GetDlgItem(IDC_YQZZP_BANK_CODE)->SetFocus();
        return;
    }
    if (m_strBankAccount.IsEmpty())
    {
        AfxMessageBox(YQZZPAGE_TEXT_ACCOUNT_EMPTY);
        GetDlgItem(IDC_YQZZP_BANK_ACCOUNT)->SetFocus();
        return;
    }
    if (!g_TradeSession.SendBankTransfer(m_strCustomer, m_strBankCode[0], m_strBankAccount, m_strFundPassword,
                                         m_strBankPassword, strAmount, strKind))
        SetLocalInfo(TRANSFER_TEXT_NOT_SENT);
    // Runs after a failed send as well; the checks above return earlier and leave the entries for
    // correction.
    Gf_ForgetSecret(m_strBankPassword);
    Gf_ForgetSecret(m_strFundPassword);
    m_strAmount.Empty();
    m_form.ClearAfterSend(TRUE);
}

void CYQZZPage::OnListDblClk(NMHDR* pNotify, LRESULT* pResult)
{
    m_form.OnListDblClk(pNotify, pResult);
}

void CYQZZPage::OnListItemChanged(NMHDR* pNotify, LRESULT* pResult)
{
    m_form.OnListItemChanged(pNotify, pResult);
}
