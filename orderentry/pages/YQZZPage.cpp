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
LPCTSTR const KINDS[] = {"银行卡->保证金", "保证金->银行卡", "查询银行余额"};
} // namespace

CYQZZPage::CYQZZPage() : cdxCSizingPropPage(IDD_YQZZ_PAGE), m_nKind(0), m_pRows(nullptr) {}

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
    UpdateData(FALSE);
    return TRUE;
}

int CYQZZPage::FocusId() const
{
    HWND hFocus = ::GetFocus();
    return hFocus != nullptr && ::GetParent(hFocus) == m_hWnd ? ::GetDlgCtrlID(hFocus) : 0;
}

void CYQZZPage::FocusSelectAll(int nID)
{
    GetDlgItem(nID)->SetFocus();
    SendDlgItemMessage(nID, EM_SETSEL, 0, -1);
}

void CYQZZPage::SetLocalInfo(LPCTSTR pszText)
{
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
    const int nKind = m_kind.GetCurSel();
    m_amount.EnableWindow(nKind != 2);
}

void CYQZZPage::OnKindChosen()
{
    ApplyAmountRule();
}

CString CYQZZPage::KindCode() const
{
    return m_nKind == 0 ? "01" : m_nKind == 1 ? "02" : "05";
}

BOOL CYQZZPage::OnSetActive()
{
    Gf_SetSheetHint(this, "银期转帐");
    if (g_Rights.Find('C') < 0)
    {
        for (int nID : {IDC_YQZZP_CUSTOMER, IDC_YQZZP_AMOUNT, IDC_YQZZP_KIND, IDC_YQZZP_LIST, IDOK})
            if (CWnd* pItem = GetDlgItem(nID))
                pItem->EnableWindow(FALSE);
        return TRUE;
    }
    if (g_ClientMode == 7)
    {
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

void CYQZZPage::AskWithdrawable(const CString& strCustomer, const CString& strBankCode)
{
    g_TradeSession.QueryWithdrawableFunds(strCustomer, strBankCode, 'z');
}

void CYQZZPage::FillFromRow(int nRow)
{
    SetDlgItemText(IDC_YQZZP_BANK_CODE, m_list.GetItemText(nRow, 1));
    SetDlgItemText(IDC_YQZZP_BANK_ACCOUNT, m_list.GetItemText(nRow, 3));
}

void CYQZZPage::FillBankList()
{
    if (m_hWnd == nullptr || m_pRows == nullptr)
        return;
    m_list.DeleteAllItems();
    for (POSITION pos = m_pRows->GetHeadPosition(); pos != nullptr;)
    {
        const CString& strRow = m_pRows->GetNext(pos);
        const CString strKind = Gf_RowField(strRow, 6);
        if (strKind != "Z" && strKind != "T")
            continue;
        const int nRow = m_list.InsertItem(m_list.GetItemCount(), Gf_RowField(strRow, 1));
        for (int nColumn = 1; nColumn < 4; ++nColumn)
            m_list.SetItemText(nRow, nColumn, Gf_RowField(strRow, nColumn + 1));
    }
    SetDlgItemText(IDC_YQZZP_WITHDRAWABLE, "");
    if (m_pRows->GetCount() == 1 && m_list.GetItemCount() == 1)
    {
        FillFromRow(0);
        AskWithdrawable(m_list.GetItemText(0, 0), m_list.GetItemText(0, 1));
    }
    else
    {
        SetDlgItemText(IDC_YQZZP_BANK_CODE, "");
        SetDlgItemText(IDC_YQZZP_BANK_ACCOUNT, "");
    }
}

void CYQZZPage::OnOK()
{
    ApplyAmountRule();
    if (FocusId() == IDOK)
    {
        Send();
        return;
    }
    if (FocusId() == IDC_YQZZP_CUSTOMER)
    {
        CString strCustomer;
        GetDlgItemText(IDC_YQZZP_CUSTOMER, strCustomer);
        if (!Gf_IsKnownCustomer(strCustomer))
        {
            FocusSelectAll(IDC_YQZZP_CUSTOMER);
            return;
        }
        if (!strCustomer.IsEmpty())
        {
            SetDlgItemText(IDC_YQZZP_BANK_CODE, "");
            SetDlgItemText(IDC_YQZZP_BANK_ACCOUNT, "");
            SetDlgItemText(IDC_YQZZP_WITHDRAWABLE, "");
            g_TradeSession.QueryBankAccounts(strCustomer);
        }
    }
    if (FocusId() == IDC_YQZZP_BANK_PW && m_kind.GetCurSel() == 2)
    {
        if (m_list.GetItemCount() == 1)
            NextDlgCtrl();
        else if (m_list.GetItemCount() > 1)
            Gf_SelectListRow(m_list, 0);
    }
    if (FocusId() == IDC_YQZZP_AMOUNT)
    {
        const int nCount = m_list.GetItemCount();
        if (nCount >= 1)
        {
            Gf_SelectListRow(m_list, 0);
            FillFromRow(0);
            SetDlgItemText(IDC_YQZZP_WITHDRAWABLE, "");
            AskWithdrawable(m_list.GetItemText(0, 0), m_list.GetItemText(0, 1));
        }
        if (nCount == 1)
            NextDlgCtrl();
    }
    NextDlgCtrl();
    cdxCSizingPropPage::OnOK();
}

void CYQZZPage::Send()
{
    if (!UpdateData(TRUE))
        return;
    const CString strKind = KindCode();
    CString strAmount = m_strAmount;
    if (strKind != "05")
    {
        if (strAmount.IsEmpty() || !Gf_IsTransferAmount(strAmount))
        {
            AfxMessageBox(strAmount.IsEmpty() ? TRANSFER_TEXT_AMOUNT_EMPTY : TRANSFER_TEXT_AMOUNT_BAD);
            GetDlgItem(IDC_YQZZP_AMOUNT)->SetFocus();
            return;
        }
    }
    else
    {
        strAmount = "0.00";
    }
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
    Gf_ForgetSecret(m_strBankPassword);
    Gf_ForgetSecret(m_strFundPassword);
    m_strAmount.Empty();
    SetDlgItemText(IDC_YQZZP_AMOUNT, "");
    SetDlgItemText(IDC_YQZZP_BANK_PW, "");
    SetDlgItemText(IDC_YQZZP_FUND_PW, "");
    if (g_ClientMode == 7)
        m_kind.SetFocus();
    else
        FocusSelectAll(IDC_YQZZP_CUSTOMER);
}

void CYQZZPage::OnListDblClk(NMHDR* pNotify, LRESULT* pResult)
{
    const int nRow = reinterpret_cast<NMITEMACTIVATE*>(pNotify)->iItem;
    CString strCustomer;
    GetDlgItemText(IDC_YQZZP_CUSTOMER, strCustomer);
    if (nRow >= 0 && nRow < m_list.GetItemCount() && m_list.GetItemText(nRow, 0) == strCustomer)
    {
        SetDlgItemText(IDC_YQZZP_BANK_CODE, m_list.GetItemText(nRow, 1));
        SetDlgItemText(IDC_YQZZP_WITHDRAWABLE, "");
        AskWithdrawable(strCustomer, m_list.GetItemText(nRow, 1));
        SetDlgItemText(IDC_YQZZP_BANK_ACCOUNT, m_list.GetItemText(nRow, 3));
    }
    *pResult = 0;
}

void CYQZZPage::OnListItemChanged(NMHDR* pNotify, LRESULT* pResult)
{
    const NMLISTVIEW* pChange = reinterpret_cast<NMLISTVIEW*>(pNotify);
    if ((pChange->uChanged & LVIF_STATE) != 0 && pChange->uOldState == 0 && pChange->uNewState != 0 &&
        pChange->iItem >= 0 && pChange->iItem < m_list.GetItemCount())
    {
        FillFromRow(pChange->iItem);
        SetDlgItemText(IDC_YQZZP_WITHDRAWABLE, "");
        AskWithdrawable(m_list.GetItemText(pChange->iItem, 0), m_list.GetItemText(pChange->iItem, 1));
    }
    *pResult = 0;
}
