/*
 * Queries bank transfers by date range, customer and serial number, and lists those whose state
 * passes three filter boxes. OnOK checks the input and sends the query, while the list is built
 * from the shared g_TransferRows, which this page only reads. OnInitDialog must come first, since
 * it sets the row source and the columns. A click on a filter box rebuilds the list from the rows
 * already held and sends no new query.
 */
#include "QYQZZPage.h"

#include "CantrelGlobals.h"
#include "ModalAnswerer.h"
#include "TradeLists.h"
#include "TradeSession.h"
#include "TransferQueryDlg.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CQYQZZPage, cdxCSizingPropPage)

// clang-format off
BEGIN_MESSAGE_MAP(CQYQZZPage, cdxCSizingPropPage)
    ON_BN_CLICKED(IDC_QYQ_FAILED, OnFilter)
    ON_BN_CLICKED(IDC_QYQ_DONE, OnFilter)
    ON_BN_CLICKED(IDC_QYQ_UNDONE, OnFilter)
END_MESSAGE_MAP()
// clang-format on

namespace
{
// The order is that of the fields in a row's text, as FillTransferList puts them into columns by
// position. A change here also concerns the 11 in OnInitDialog and the 10 there.
const TransferColumn COLUMNS[] = {
    {"流水号", 100, LVCFMT_LEFT},    {"客户号", 60, LVCFMT_LEFT},     {"银行简称", 60, LVCFMT_LEFT},
    {"银行账号", 100, LVCFMT_LEFT},  {"操作员", 70, LVCFMT_LEFT},     {"操作日期", 60, LVCFMT_CENTER},
    {"操作时间", 60, LVCFMT_CENTER}, {"操作类别", 60, LVCFMT_CENTER}, {"金额", 100, LVCFMT_RIGHT},
    {"处理状态", 100, LVCFMT_LEFT},  {"处理结果", 200, LVCFMT_LEFT}};
const int INPUTS[] = {IDC_QYQ_SERIAL, IDC_QYQ_START, IDC_QYQ_CUSTOMER, IDC_QYQ_END, IDC_QYQ_UNDONE,
                      IDC_QYQ_FAILED, IDC_QYQ_DONE,  IDC_QYQ_LIST,     IDOK};
} // namespace

CQYQZZPage::CQYQZZPage() : cdxCSizingPropPage(IDD_QYQZZ_PAGE), m_pRows(nullptr), m_nFailed(0), m_nDone(0), m_nUndone(0)
{
}

CQYQZZPage::~CQYQZZPage() {}

void CQYQZZPage::DoDataExchange(CDataExchange* pDX)
{
    cdxCSizingPropPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_QYQ_LIST, m_list);
    DDX_Text(pDX, IDC_QYQ_START, m_strStartDate);
    DDX_Check(pDX, IDC_QYQ_FAILED, m_nFailed);
    DDX_Check(pDX, IDC_QYQ_DONE, m_nDone);
    DDX_Check(pDX, IDC_QYQ_UNDONE, m_nUndone);
    DDX_Text(pDX, IDC_QYQ_CUSTOMER, m_strCustomer);
    DDX_Text(pDX, IDC_QYQ_SERIAL, m_strSerial);
    DDX_Text(pDX, IDC_QYQ_END, m_strEndDate);
}

BOOL CQYQZZPage::OnInitDialog()
{
    cdxCSizingPropPage::OnInitDialog();
    AddSzControl(m_list, mdResize, mdResize);
    AddSzControl(IDOK, mdRepos, mdNone);
    m_pRows = &g_TransferRows;
    Gf_SetupTransferList(m_list, COLUMNS, 11);
    m_strStartDate = m_strEndDate = Gf_TodayText();
    m_nFailed = m_nDone = m_nUndone = 1;
    UpdateData(FALSE);
    return TRUE;
}

void CQYQZZPage::EnableInput()
{
    // In mode 7 the customer field stays disabled while the others are enabled.
    for (int nID : INPUTS)
        if (CWnd* pItem = GetDlgItem(nID))
            pItem->EnableWindow(nID != IDC_QYQ_CUSTOMER || g_ClientMode != 7);
}

void CQYQZZPage::DisableInput()
{
    for (int nID : INPUTS)
        if (CWnd* pItem = GetDlgItem(nID))
            pItem->EnableWindow(FALSE);
}

BOOL CQYQZZPage::OnSetActive()
{
    Gf_SetSheetHint(this, "查询银期转帐");
    // Without the 'C' right the page is shown with its inputs disabled, and no account query is
    // sent.
    if (g_Rights.Find('C') < 0)
    {
        DisableInput();
        return TRUE;
    }
    EnableInput();
    if (g_ClientMode == 7)
    {
        // Both the member and the field are set, because OnOK reads the field back through
        // UpdateData.
        m_strCustomer = g_OwnAccount;
        SetDlgItemText(IDC_QYQ_CUSTOMER, g_OwnAccount);
        GetDlgItem(IDC_QYQ_CUSTOMER)->EnableWindow(FALSE);
        g_TradeSession.QueryBankAccounts(g_OwnAccount);
    }
    else
    {
        m_strCustomer.Empty();
        SetDlgItemText(IDC_QYQ_CUSTOMER, "");
        GetDlgItem(IDC_QYQ_CUSTOMER)->EnableWindow(TRUE);
        GetDlgItem(IDC_QYQ_CUSTOMER)->SetFocus();
    }
    return cdxCSizingPropPage::OnSetActive();
}

void CQYQZZPage::OnOK()
{
    HWND hFocus = ::GetFocus();
    // Enter in an input field also arrives here. It then moves to the next control like Tab; the
    // query runs only when the focus is on this page's own OK button.
    if (hFocus == nullptr || ::GetParent(hFocus) != m_hWnd || ::GetDlgCtrlID(hFocus) != IDOK)
    {
        NextDlgCtrl();
        return;
    }
    if (!UpdateData(TRUE))
        return;
    // The dates as typed: eight characters; an empty end date is allowed.
    if (m_strStartDate.IsEmpty() || m_strStartDate.GetLength() != 8)
    {
        AfxMessageBox(m_strStartDate.IsEmpty() ? TRANSFER_TEXT_START_EMPTY : TRANSFER_TEXT_START_FORMAT);
        GetDlgItem(IDC_QYQ_START)->SetFocus();
        return;
    }
    if (m_strEndDate.GetLength() == 8)
    {
        // Both texts have eight characters here, so for dates written year first the text order is
        // the date order. Equal dates pass, giving a range of one day.
        if (strcmp(m_strStartDate, m_strEndDate) > 0)
        {
            AfxMessageBox(TRANSFER_TEXT_START_LATER);
            GetDlgItem(IDC_QYQ_START)->SetFocus();
            return;
        }
    }
    else if (!m_strEndDate.IsEmpty())
    {
        AfxMessageBox(TRANSFER_TEXT_END_FORMAT);
        GetDlgItem(IDC_QYQ_END)->SetFocus();
        return;
    }
    g_TradeSession.QueryTransfers(m_strSerial, m_strCustomer, m_strStartDate, m_strEndDate);
}

BOOL CQYQZZPage::IsStatusShown(const CString& strState) const
{
    return Gf_IsTransferStateShown(strState, m_nUndone != 0, m_nFailed != 0, m_nDone != 0);
}

void CQYQZZPage::OnFilter()
{
    // Only the boxes are read. UpdateData(TRUE) would also bring half-typed dates and numbers into
    // the members.
    m_nFailed = IsDlgButtonChecked(IDC_QYQ_FAILED) == BST_CHECKED;
    m_nDone = IsDlgButtonChecked(IDC_QYQ_DONE) == BST_CHECKED;
    m_nUndone = IsDlgButtonChecked(IDC_QYQ_UNDONE) == BST_CHECKED;
    FillTransferList();
}

void CQYQZZPage::FillTransferList()
{
    // Does nothing before OnInitDialog has attached the list and set the rows.
    if (m_list.m_hWnd == nullptr || m_pRows == nullptr)
        return;
    m_list.DeleteAllItems();
    for (POSITION pos = m_pRows->GetHeadPosition(); pos != nullptr;)
    {
        // A working copy of at most 511 characters, cut field by field.
        char szRow[TRADE_RESULT_TEXT_SIZE] = {};
        // The buffer starts zeroed and its last byte is never written, so a cut text is still
        // terminated.
        strncpy(szRow, m_pRows->GetNext(pos), TRADE_RESULT_TEXT_SIZE - 1);
        char szField[TRADE_RESULT_TEXT_SIZE] = {};
        CTradeSession::PopField(szRow, szField);
        const int nRow = m_list.InsertItem(m_list.GetItemCount(), szField);
        for (int nColumn = 1; nColumn < 10; ++nColumn)
        {
            CTradeSession::PopField(szRow, szField);
            m_list.SetItemText(nRow, nColumn, szField);
        }
        // One field was taken before the loop and nine in it, so szField now holds the tenth, the
        // state, and szRow the remaining result text. The state is known only now, so a row that
        // is filtered out has to be removed again.
        if (IsStatusShown(szField))
            m_list.SetItemText(nRow, 10, szRow);
        else
            m_list.DeleteItem(nRow);
    }
}
