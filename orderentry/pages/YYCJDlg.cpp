/*
 * Runs two child dialogs for reserved withdrawals: one looks requests up by serial, customer and
 * date, the other applies for them, lists today's and cancels them. Activate opens or locks the
 * inputs by the right 'Y', and the apply dialog also needs mode 7. Queries go out through
 * g_TradeSession, and the fill methods later copy the rows from shared lists bound in
 * OnInitDialog. FillList and FillRequestList only append, so the code that sends a query empties
 * the list first; FillBankList empties its own.
 */
#include "YYCJDlg.h"

#include "CantrelGlobals.h"
#include "ModalAnswerer.h"
#include "TradeLists.h"
#include "TradeSession.h"
#include "TradeUtil.h"

#include <cstring>

namespace
{
// QUERY_FIELDS below has one entry for each of these nine columns, in the same order. The fifth
// column, 操作日期, takes field 8, and the seventh, 金额, takes field 5, so moving a column means moving
// its entry too.
const TransferColumn QUERY_COLUMNS[] = {
    {"流水号", 100, LVCFMT_LEFT},   {"客户号", 60, LVCFMT_LEFT},     {"银行简称", 60, LVCFMT_LEFT},
    {"银行账号", 100, LVCFMT_LEFT}, {"操作日期", 60, LVCFMT_CENTER}, {"操作时间", 60, LVCFMT_CENTER},
    {"金额", 130, LVCFMT_RIGHT},    {"处理状态", 100, LVCFMT_LEFT},  {" 处理结果", 200, LVCFMT_LEFT}};
// Query columns from the fields of a request row.
const int QUERY_FIELDS[] = {1, 2, 3, 4, 8, 9, 5, 6, 7};
// Other methods read cells back by column index: 0 for the customer, 1 for the bank code and 3 for
// the account. A change of order here has to reach FillFromBankRow, FillBankList, OnOK,
// OnBankDblClk and OnRefreshWithdrawable.
const TransferColumn BANK_COLUMNS[] = {{"客户号", 60, LVCFMT_LEFT},
                                       {"银行代码", 60, LVCFMT_LEFT},
                                       {"银行简称", 80, LVCFMT_LEFT},
                                       {"银行账号", 120, LVCFMT_LEFT},
                                       {"开户银行", 150, LVCFMT_LEFT}};
// Rows are appended here without a field map, so the columns follow the row's own field order.
// OnCancelRequest reads column 0 as the serial and column 5 as the state.
const TransferColumn REQUEST_COLUMNS[] = {{"流水号", 100, LVCFMT_LEFT},   {"客户号", 60, LVCFMT_LEFT},
                                          {"银行简称", 60, LVCFMT_LEFT},  {"银行账号", 100, LVCFMT_LEFT},
                                          {"金额", 130, LVCFMT_RIGHT},    {"处理状态", 100, LVCFMT_LEFT},
                                          {" 处理结果", 200, LVCFMT_LEFT}};
// The order is also the left-to-right order of the buttons in OnSize, whose loop counts to 4.
const int ACTION_BUTTONS[] = {IDC_YYA_CONFIRM, IDC_YYA_CANCEL, IDC_YYA_REFRESH, IDC_YYA_REFRESH_FUNDS};

BOOL IsCustomerMode()
{
    return g_ClientMode == 7;
}

BOOL HasRight()
{
    // Find gives the position or -1, so a 'Y' at position 0 counts as well.
    return g_Rights.Find('Y') >= 0;
}
} // namespace

// ---- CYYCJQueryDlg -----------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CYYCJQueryDlg, CTransferChildDlg)
    ON_WM_SIZE()
    ON_BN_CLICKED(IDC_YYQ_QUERY, OnQuery)
END_MESSAGE_MAP()
// clang-format on

CYYCJQueryDlg::CYYCJQueryDlg() : CTransferChildDlg(IDD_YYCJ_QUERY), m_pRows(nullptr) {}

void CYYCJQueryDlg::DoDataExchange(CDataExchange* pDX)
{
    CTransferChildDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_YYQ_LIST, m_list);
}

BOOL CYYCJQueryDlg::OnInitDialog()
{
    // The base call comes first: its data exchange attaches m_list to the control, and the list
    // set-up below needs that.
    CTransferChildDlg::OnInitDialog();
    m_pRows = &g_ReservedQueryRows;
    Gf_SetupTransferList(m_list, QUERY_COLUMNS, 9);
    SetDlgItemText(IDC_YYQ_DATE, Gf_TodayText());
    return TRUE;
}

void CYYCJQueryDlg::OnSize(UINT nType, int cx, int cy)
{
    CTransferChildDlg::OnSize(nType, cx, cy);
    // WM_SIZE can arrive while the dialog is still being created, before DoDataExchange has
    // attached the list.
    if (m_list.m_hWnd == nullptr)
        return;
    m_list.MoveWindow(Gf_InsetByDialogUnits(*this, 3, RESERVED_QUERY_LIST_TOP, 3, 2));
}

void CYYCJQueryDlg::EnableInput()
{
    for (int nID : {IDC_YYQ_SERIAL, IDC_YYQ_DATE, IDC_YYQ_LIST, IDC_YYQ_QUERY})
        EnableItem(nID, TRUE);
    // In mode 7 the customer is fixed to g_OwnAccount, so the field stays locked while the rest
    // opens.
    EnableItem(IDC_YYQ_CUSTOMER, !IsCustomerMode());
}

void CYYCJQueryDlg::DisableInput()
{
    for (int nID : {IDC_YYQ_SERIAL, IDC_YYQ_CUSTOMER, IDC_YYQ_DATE, IDC_YYQ_LIST, IDC_YYQ_QUERY})
        EnableItem(nID, FALSE);
}

void CYYCJQueryDlg::Activate()
{
    if (m_hWnd == nullptr)
        return;
    SetHint("查询预约出金");
    if (!HasRight())
    {
        DisableInput();
        return;
    }
    EnableInput();
    if (IsCustomerMode())
    {
        // OnQuery takes the customer from this control, so the account has to stand in it even
        // though the user cannot type there.
        SetDlgItemText(IDC_YYQ_CUSTOMER, g_OwnAccount);
        EnableItem(IDC_YYQ_CUSTOMER, FALSE);
    }
}

void CYYCJQueryDlg::SetQueryFields(LPCTSTR pszCustomer, LPCTSTR pszSerial, LPCTSTR pszDate)
{
    SetDlgItemText(IDC_YYQ_CUSTOMER, pszCustomer);
    SetDlgItemText(IDC_YYQ_SERIAL, pszSerial);
    SetDlgItemText(IDC_YYQ_DATE, pszDate);
    // Rows of the former query would otherwise stay under the new fields, since FillList appends.
    m_list.DeleteAllItems();
}

void CYYCJQueryDlg::OnQuery()
{
    char szDate[256] = {};
    GetDlgItemText(IDC_YYQ_DATE, szDate, sizeof(szDate));
    Gf_TrimField(szDate);
    const size_t nLength = strlen(szDate);
    // The length is taken after the trim, and eight characters are required: a ten-character date
    // with separators is refused. An empty field gets its own message.
    if (nLength != 8)
    {
        AfxMessageBox(nLength == 0 ? YYCJ_TEXT_DATE_EMPTY : YYCJ_TEXT_DATE_FORMAT);
        GetDlgItem(IDC_YYQ_DATE)->SetFocus();
        return;
    }
    // Serial and customer are not checked; empty ones are passed on as they are.
    const CString strSerial = ItemText(IDC_YYQ_SERIAL);
    const CString strCustomer = ItemText(IDC_YYQ_CUSTOMER);
    m_list.DeleteAllItems();
    // Writes the trimmed date back, so the field shows exactly what is queried.
    SetQueryFields(strCustomer, strSerial, szDate);
    g_TradeSession.QueryReservedWithdrawals(strSerial, strCustomer, szDate, '2');
}

void CYYCJQueryDlg::FillList()
{
    // Both are unset until OnInitDialog has run; a call before that leaves the rows in the shared
    // list.
    if (m_list.m_hWnd == nullptr || m_pRows == nullptr)
        return;
    for (POSITION pos = m_pRows->GetHeadPosition(); pos != nullptr;)
    {
        // GetNext returns the row at pos and moves pos on, which is why the loop header has no
        // step.
        const CString& strRow = m_pRows->GetNext(pos);
        Gf_AppendRowFields(m_list, strRow, 9, QUERY_FIELDS);
    }
}

// ---- CYYCJApplyDlg -----------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CYYCJApplyDlg, CTransferChildDlg)
    ON_WM_SIZE()
    ON_NOTIFY(NM_DBLCLK, IDC_YYA_BANK_LIST, OnBankDblClk)
    ON_BN_CLICKED(IDC_YYA_REFRESH_FUNDS, OnRefreshWithdrawable)
    ON_BN_CLICKED(IDC_YYA_REFRESH, OnRefresh)
    ON_BN_CLICKED(IDC_YYA_CONFIRM, OnConfirm)
    ON_BN_CLICKED(IDC_YYA_CANCEL, OnCancelRequest)
END_MESSAGE_MAP()
// clang-format on

CYYCJApplyDlg::CYYCJApplyDlg() : CTransferChildDlg(IDD_YYCJ_APPLY), m_pBankRows(nullptr), m_pRequestRows(nullptr) {}

void CYYCJApplyDlg::DoDataExchange(CDataExchange* pDX)
{
    CTransferChildDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_YYA_BANK_LIST, m_bankList);
    DDX_Control(pDX, IDC_YYA_REQUEST_LIST, m_requestList);
}

BOOL CYYCJApplyDlg::OnInitDialog()
{
    CTransferChildDlg::OnInitDialog();
    m_pBankRows = &g_ReservedBankRows;
    m_pRequestRows = &g_ReservedRequestRows;
    Gf_SetupTransferList(m_bankList, BANK_COLUMNS, 5);
    Gf_SetupTransferList(m_requestList, REQUEST_COLUMNS, 7);
    // SetWithdrawable may have stored a text before the window existed; it is shown here.
    SetDlgItemText(IDC_YYA_WITHDRAWABLE, m_strWithdrawable);
    return TRUE;
}

void CYYCJApplyDlg::OnSize(UINT nType, int cx, int cy)
{
    CTransferChildDlg::OnSize(nType, cx, cy);
    if (m_requestList.m_hWnd == nullptr)
        return;
    // The request list under the form's rows and the bank list, the four
    // buttons in a row under it; all in dialog units.
    const CRect rcList = Gf_InsetByDialogUnits(*this, 2, RESERVED_REQUEST_LIST_TOP, 2, 21);
    m_requestList.MoveWindow(rcList);
    // Button i starts at RESERVED_BUTTON_LEFT + i * RESERVED_BUTTON_STEP, so the third (i = 2)
    // starts two steps from the first. The sums are in dialog units and become pixels only in
    // MapDialogRect, which keeps the row in proportion to the dialog font.
    for (int i = 0; i < 4; ++i)
    {
        CRect rcButton(RESERVED_BUTTON_LEFT + i * RESERVED_BUTTON_STEP, 0,
                       RESERVED_BUTTON_LEFT + i * RESERVED_BUTTON_STEP + RESERVED_BUTTON_WIDTH, RESERVED_BUTTON_HEIGHT);
        MapDialogRect(&rcButton);
        // MapDialogRect converts only rectangles, so the 4-unit gap between list and buttons
        // travels as the bottom of an otherwise empty one. The list's bottom inset of 21 units
        // leaves the room for gap and buttons.
        CRect rcGap(0, 0, 0, 4);
        MapDialogRect(&rcGap);
        if (CWnd* pButton = GetDlgItem(ACTION_BUTTONS[i]))
            pButton->MoveWindow(rcButton.left, rcList.bottom + rcGap.bottom, rcButton.Width(), rcButton.Height());
    }
}

void CYYCJApplyDlg::SetWithdrawable(LPCTSTR pszText)
{
    // Null counts as empty. The text is kept in the member first, so a call without a window is
    // not lost.
    m_strWithdrawable = pszText != nullptr ? pszText : "";
    if (m_hWnd != nullptr)
        SetDlgItemText(IDC_YYA_WITHDRAWABLE, m_strWithdrawable);
}

void CYYCJApplyDlg::EnableActions(BOOL bEnable)
{
    for (int nID : ACTION_BUTTONS)
        EnableItem(nID, bEnable);
}

void CYYCJApplyDlg::EnableInput()
{
    for (int nID : {IDC_YYA_FUND_PW, IDC_YYA_AMOUNT, IDC_YYA_BANK_LIST, IDC_YYA_REQUEST_LIST})
        EnableItem(nID, TRUE);
    EnableActions(TRUE);
    EnableItem(IDC_YYA_CUSTOMER, !IsCustomerMode());
}

void CYYCJApplyDlg::DisableInput()
{
    const int ids[] = {IDC_YYA_CANCEL,   IDC_YYA_CONFIRM,      IDC_YYA_BANK_LIST,     IDC_YYA_REQUEST_LIST,
                       IDC_YYA_FUND_PW,  IDC_YYA_BANK_ACCOUNT, IDC_YYA_BANK_CODE,     IDC_YYA_WITHDRAWABLE,
                       IDC_YYA_CUSTOMER, IDC_YYA_AMOUNT,       IDC_YYA_REFRESH_FUNDS, IDC_YYA_REFRESH};
    for (int nID : ids)
        EnableItem(nID, FALSE);
}

void CYYCJApplyDlg::Activate()
{
    if (m_hWnd == nullptr)
        return;
    SetHint("预约出金");
    // Unlike the query dialog, this one stays locked outside mode 7 even with the right.
    if (!HasRight() || !IsCustomerMode())
    {
        DisableInput();
        return;
    }
    EnableInput();
    SetDlgItemText(IDC_YYA_CUSTOMER, g_OwnAccount);
    EnableItem(IDC_YYA_CUSTOMER, FALSE);
    g_TradeSession.QueryReservedBankAccounts(g_OwnAccount);
    // The request list is emptied before its query because FillRequestList appends. The bank list
    // needs no such step, as FillBankList clears it.
    m_requestList.DeleteAllItems();
    g_TradeSession.QueryReservedWithdrawals("", g_OwnAccount, Gf_TodayText(), '1');
}

int CYYCJApplyDlg::QueryRequests()
{
    // The result is 1 here too, so it does not tell whether a query was sent.
    if (m_hWnd == nullptr)
        return 1;
    m_requestList.DeleteAllItems();
    g_TradeSession.QueryReservedWithdrawals("", ItemText(IDC_YYA_CUSTOMER), Gf_TodayText(), '1');
    return 1;
}

void CYYCJApplyDlg::OnRefresh()
{
    QueryRequests();
}

void CYYCJApplyDlg::AskWithdrawable(const CString& strCustomer, const CString& strBankCode)
{
    // The figure is not available on return. FillBankList, OnOK and OnBankDblClk blank the old one
    // before they ask, while OnRefreshWithdrawable leaves it standing.
    g_TradeSession.QueryWithdrawableFunds(strCustomer, strBankCode, 'y');
}

void CYYCJApplyDlg::FillFromBankRow(int nRow)
{
    // nRow has to be a valid row; the callers check that. Only code and account are copied, not
    // the customer.
    SetDlgItemText(IDC_YYA_BANK_CODE, m_bankList.GetItemText(nRow, 1));
    SetDlgItemText(IDC_YYA_BANK_ACCOUNT, m_bankList.GetItemText(nRow, 3));
}

void CYYCJApplyDlg::FillBankList()
{
    if (m_hWnd == nullptr || m_pBankRows == nullptr)
        return;
    m_bankList.DeleteAllItems();
    for (POSITION pos = m_pBankRows->GetHeadPosition(); pos != nullptr;)
    {
        const CString& strRow = m_pBankRows->GetNext(pos);
        Gf_AppendRowFields(m_bankList, strRow, 5);
    }
    const int nCount = m_bankList.GetItemCount();
    // Without an account there is nothing to withdraw to, so all four buttons go off, the refresh
    // buttons included, until a later fill finds rows.
    if (nCount == 0)
    {
        EnableActions(FALSE);
        return;
    }
    // An answer with accounts gives the actions back (an earlier one without took them).
    if (HasRight() && IsCustomerMode())
        EnableActions(TRUE);
    // A single account needs no choice: its code and account go into the form and its withdrawable
    // amount is asked for at once.
    if (nCount == 1)
    {
        FillFromBankRow(0);
        SetWithdrawable("");
        AskWithdrawable(m_bankList.GetItemText(0, 0), m_bankList.GetItemText(0, 1));
    }
    else
    {
        // With several accounts the fields are blanked, because OnConfirm sends what stands in
        // them and not the selected row. The user has to pick a row first.
        SetDlgItemText(IDC_YYA_BANK_CODE, "");
        SetDlgItemText(IDC_YYA_BANK_ACCOUNT, "");
        SetWithdrawable("");
    }
}

void CYYCJApplyDlg::FillRequestList()
{
    if (m_hWnd == nullptr || m_pRequestRows == nullptr)
        return;
    // Appends to what the list already shows; a second call without clearing it would double the
    // rows.
    for (POSITION pos = m_pRequestRows->GetHeadPosition(); pos != nullptr;)
    {
        const CString& strRow = m_pRequestRows->GetNext(pos);
        Gf_AppendRowFields(m_requestList, strRow, 7);
    }
}

void CYYCJApplyDlg::OnOK()
{
    // Enter in the customer field: an unknown customer keeps the focus there. For a known one the
    // former account is blanked before the new accounts are asked for, so it cannot be sent with
    // the new customer.
    if (FocusId() == IDC_YYA_CUSTOMER)
    {
        const CString strCustomer = ItemText(IDC_YYA_CUSTOMER);
        if (!Gf_IsKnownCustomer(strCustomer))
        {
            GetDlgItem(IDC_YYA_CUSTOMER)->SetFocus();
            return;
        }
        if (!strCustomer.IsEmpty())
        {
            SetDlgItemText(IDC_YYA_BANK_CODE, "");
            SetDlgItemText(IDC_YYA_BANK_ACCOUNT, "");
            SetWithdrawable("");
            g_TradeSession.QueryReservedBankAccounts(strCustomer);
        }
    }
    // After the customer step the focus is normally still in that field, so the last branch below
    // moves it on.
    const int nFocus = FocusId();
    const int nCount = m_bankList.GetItemCount();
    if (nFocus == IDC_YYA_FUND_PW)
    {
        NextDlgCtrl();
    }
    else if (nFocus == IDC_YYA_AMOUNT)
    {
        // Enter in the amount field leads to the bank account: with no row it gives a message,
        // with one row it takes that row, and with several it moves the focus into the list.
        if (nCount == 0)
        {
            AfxMessageBox(YYCJ_TEXT_NO_BANK);
            NextDlgCtrl();
        }
        else if (nCount == 1)
        {
            Gf_SelectListRow(m_bankList, 0);
            FillFromBankRow(0);
            SetWithdrawable("");
            AskWithdrawable(m_bankList.GetItemText(0, 0), m_bankList.GetItemText(0, 1));
            NextDlgCtrl();
        }
        else
        {
            const int nSelected = m_bankList.GetNextItem(-1, LVNI_SELECTED);
            // When no row has been touched yet, the first is only selected, not copied into the
            // form. The next Enter, now in the list, copies it.
            if (m_bankList.GetSelectionMark() < 0)
            {
                Gf_SelectListRow(m_bankList, 0);
            }
            else if (nSelected >= 0)
            {
                Gf_SelectListRow(m_bankList, nSelected);
                FillFromBankRow(nSelected);
            }
            m_bankList.SetFocus();
        }
    }
    else if (nFocus == IDC_YYA_BANK_LIST)
    {
        const int nSelected = m_bankList.GetNextItem(-1, LVNI_SELECTED);
        if (nSelected < 0)
        {
            AfxMessageBox(YYCJ_TEXT_NO_BANK_CHOSEN);
        }
        else
        {
            Gf_SelectListRow(m_bankList, nSelected);
            FillFromBankRow(nSelected);
        }
        // The focus goes to the confirm button even when no row was chosen; OnConfirm refuses an
        // empty code or account itself.
        GetDlgItem(IDC_YYA_CONFIRM)->SetFocus();
    }
    else
    {
        NextDlgCtrl();
    }
}

void CYYCJApplyDlg::OnBankDblClk(NMHDR* pNotify, LRESULT* pResult)
{
    const int nRow = reinterpret_cast<NMITEMACTIVATE*>(pNotify)->iItem;
    const CString strCustomer = ItemText(IDC_YYA_CUSTOMER);
    // A double click beside the rows gives iItem -1. A row of a customer other than the one in the
    // field is ignored, so code and account cannot come from a different customer.
    if (nRow >= 0 && nRow < m_bankList.GetItemCount() && m_bankList.GetItemText(nRow, 0) == strCustomer)
    {
        SetDlgItemText(IDC_YYA_BANK_CODE, m_bankList.GetItemText(nRow, 1));
        SetWithdrawable("");
        AskWithdrawable(strCustomer, m_bankList.GetItemText(nRow, 1));
        SetDlgItemText(IDC_YYA_BANK_ACCOUNT, m_bankList.GetItemText(nRow, 3));
    }
    *pResult = 0;
}

void CYYCJApplyDlg::OnRefreshWithdrawable()
{
    const int nSelected = m_bankList.GetNextItem(-1, LVNI_SELECTED);
    // A single row is used even when it is not selected. With several, the selected one counts;
    // with none selected, the query goes out for the customer in the field with an empty bank
    // code.
    if (m_bankList.GetItemCount() == 1)
        AskWithdrawable(m_bankList.GetItemText(0, 0), m_bankList.GetItemText(0, 1));
    else if (nSelected >= 0)
        AskWithdrawable(m_bankList.GetItemText(nSelected, 0), m_bankList.GetItemText(nSelected, 1));
    else
        AskWithdrawable(ItemText(IDC_YYA_CUSTOMER), "");
}

BOOL CYYCJApplyDlg::IsAmountText(LPCTSTR pszText)
{
    return Gf_IsTransferAmount(pszText);
}

void CYYCJApplyDlg::OnConfirm()
{
    const CString strAmount = ItemText(IDC_YYA_AMOUNT);
    if (strAmount.IsEmpty() || !IsAmountText(strAmount))
    {
        AfxMessageBox(strAmount.IsEmpty() ? TRANSFER_TEXT_AMOUNT_EMPTY : TRANSFER_TEXT_AMOUNT_BAD);
        GetDlgItem(IDC_YYA_AMOUNT)->SetFocus();
        return;
    }
    const CString strBankCode = ItemText(IDC_YYA_BANK_CODE);
    const CString strBankAccount = ItemText(IDC_YYA_BANK_ACCOUNT);
    // Also guards strBankCode[0] below, which needs at least one character. The focus goes to the
    // bank list because a row there fills both fields.
    if (strBankCode.IsEmpty() || strBankAccount.IsEmpty())
    {
        AfxMessageBox(strBankCode.IsEmpty() ? TRANSFER_TEXT_CODE_EMPTY : YYCJ_TEXT_ACCOUNT_EMPTY);
        m_bankList.SetFocus();
        return;
    }
    // Not const, so that Gf_ForgetSecret can work on this copy after the call.
    CString strPassword = ItemText(IDC_YYA_FUND_PW);
    g_TradeSession.ApplyReservedWithdrawal(ItemText(IDC_YYA_CUSTOMER), strBankCode[0], strBankAccount, strPassword,
                                           strAmount);
    Gf_ForgetSecret(strPassword);
    // With the amount emptied, a second press of the button stops at the amount check instead of
    // applying again.
    SetDlgItemText(IDC_YYA_AMOUNT, "");
    SetDlgItemText(IDC_YYA_FUND_PW, "");
    GetDlgItem(IDC_YYA_FUND_PW)->SetFocus();
}

void CYYCJApplyDlg::OnCancelRequest()
{
    const int nSelected = m_requestList.GetNextItem(-1, LVNI_SELECTED);
    if (nSelected < 0)
    {
        AfxMessageBox(YYCJ_TEXT_NOTHING_TO_UNDO);
        return;
    }
    // The state is the one last listed, not asked for anew. Only the two texts below, compared
    // exactly, let the request be cancelled; with another state the message names it and nothing
    // is sent.
    const CString strState = m_requestList.GetItemText(nSelected, 5);
    if (strState != "客户申报" && strState != "风控确认")
    {
        CString strText;
        strText.Format(YYCJ_TEXT_STATE_REFUSED, (LPCTSTR)strState);
        AfxMessageBox(strText);
        return;
    }
    // Column 0 is the serial, which alone identifies the request to the session.
    g_TradeSession.CancelReservedWithdrawal(m_requestList.GetItemText(nSelected, 0));
}
