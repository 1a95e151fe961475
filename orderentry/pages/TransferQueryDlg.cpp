/*
 * Queries past transfers by date and shows them in a filtered list. The query button checks the
 * dates, copies its fields to the page's other dialog and sends one query; both dialogs read the
 * same g_TransferRows, and FillList takes from them the rows of its own kinds whose state is
 * ticked. A click on a state box filters those rows again without a new query. FillList appends,
 * so the list has to be emptied before it.
 */
#include "TransferQueryDlg.h"

#include "CantrelGlobals.h"
#include "ModalAnswerer.h"
#include "TradeLists.h"
#include "TradeSession.h"
#include "TradeUtil.h"

#include <cstring>

namespace
{
// The columns follow the row's fields, field n in column n - 1: the amount, field 9, stands in
// column 8. Their number must agree with the 11 in OnInitDialog and in FillList.
const TransferColumn QUERY_COLUMNS[] = {
    {"流水号", 100, LVCFMT_LEFT},    {"客户号", 60, LVCFMT_LEFT},     {"银行简称", 60, LVCFMT_LEFT},
    {"银行账号", 100, LVCFMT_LEFT},  {"操作员", 70, LVCFMT_LEFT},     {"操作日期", 60, LVCFMT_CENTER},
    {"操作时间", 60, LVCFMT_CENTER}, {"操作类别", 60, LVCFMT_CENTER}, {"金额", 70, LVCFMT_RIGHT},
    {"处理状态", 100, LVCFMT_LEFT},  {" 处理结果", 200, LVCFMT_LEFT}};

// Filled by position, in the order of the members of TransferQueryIds; all are int, so the
// compiler would accept two ids in the wrong order.
const TransferQueryIds BANK_IDS = {IDC_YQQ_SERIAL, IDC_YQQ_CUSTOMER, IDC_YQQ_START, IDC_YQQ_END, IDC_YQQ_UNDONE,
                                   IDC_YQQ_FAILED, IDC_YQQ_DONE,     IDC_YQQ_QUERY, IDC_YQQ_LIST};
const TransferQueryIds SECURITIES_IDS = {IDC_ZQQ_SERIAL, IDC_ZQQ_CUSTOMER, IDC_ZQQ_START, IDC_ZQQ_END, IDC_ZQQ_UNDONE,
                                         IDC_ZQQ_FAILED, IDC_ZQQ_DONE,     IDC_ZQQ_QUERY, IDC_ZQQ_LIST};
} // namespace

BOOL Gf_IsTransferStateShown(const CString& strState, BOOL bUndone, BOOL bFailed, BOOL bDone)
{
    CString str = strState;
    str.Trim(' ');
    if (str == "未处理")
        return bUndone;
    if (str == "处理失败")
        return bFailed;
    if (str == "处理成功")
        return bDone;
    return TRUE;
}

// m_pRows stays null until OnInitDialog, and FillList does nothing until then. While m_pOther is
// null a query fills this dialog alone.
CTransferQueryDlg::CTransferQueryDlg(UINT nIDTemplate, const TransferQueryIds& ids, char chRight, LPCTSTR pszHint,
                                     LPCTSTR pszKinds)
    : CTransferChildDlg(nIDTemplate), m_pRows(nullptr), m_ids(ids), m_chRight(chRight), m_strHint(pszHint),
      m_strKinds(pszKinds), m_pOther(nullptr)
{
}

void CTransferQueryDlg::DoDataExchange(CDataExchange* pDX)
{
    CTransferChildDlg::DoDataExchange(pDX);
    DDX_Control(pDX, m_ids.nList, m_list);
}

BOOL CTransferQueryDlg::OnInitDialog()
{
    // The base comes first: its data exchange attaches m_list to the control, and the column
    // set-up below needs that window.
    CTransferChildDlg::OnInitDialog();
    m_pRows = &g_TransferRows;
    Gf_SetupTransferList(m_list, QUERY_COLUMNS, 11);
    const CString strToday = Gf_TodayText();
    SetDlgItemText(m_ids.nStart, strToday);
    SetDlgItemText(m_ids.nEnd, strToday);
    // With all three boxes ticked the first query shows its rows whatever their state.
    CheckDlgButton(m_ids.nUndone, BST_CHECKED);
    CheckDlgButton(m_ids.nFailed, BST_CHECKED);
    CheckDlgButton(m_ids.nDone, BST_CHECKED);
    return TRUE;
}

void CTransferQueryDlg::OnSize(UINT nType, int cx, int cy)
{
    CTransferChildDlg::OnSize(nType, cx, cy);
    // WM_SIZE can arrive while the dialog is being created, before the list is attached.
    if (m_list.m_hWnd == nullptr)
        return;
    m_list.MoveWindow(Gf_InsetByDialogUnits(*this, 2, TRANSFER_QUERY_LIST_TOP, 2, 2));
}

BOOL CTransferQueryDlg::IsChecked(int nID) const
{
    // Without a window a box counts as not ticked.
    return m_hWnd != nullptr && IsDlgButtonChecked(nID) == BST_CHECKED;
}

void CTransferQueryDlg::EnableInputItems(BOOL bEnable)
{
    const int ids[] = {m_ids.nSerial, m_ids.nCustomer, m_ids.nStart, m_ids.nEnd,  m_ids.nUndone,
                       m_ids.nFailed, m_ids.nDone,     m_ids.nList,  m_ids.nQuery};
    for (int nID : ids)
        EnableItem(nID, bEnable);
}

void CTransferQueryDlg::EnableInput()
{
    // All inputs go on first and the customer off again after, so the order matters in mode 7.
    EnableInputItems(TRUE);
    if (g_ClientMode == 7)
        EnableItem(m_ids.nCustomer, FALSE);
}

void CTransferQueryDlg::DisableInput()
{
    EnableInputItems(FALSE);
}

void CTransferQueryDlg::ApplyRights()
{
    if (m_hWnd == nullptr)
        return;
    if (g_Rights.Find(m_chRight) >= 0)
        EnableInput();
    else
        DisableInput();
}

void CTransferQueryDlg::Activate()
{
    if (m_hWnd == nullptr)
        return;
    // Set before the rights are looked at, so the hint shows even when the inputs are then
    // disabled.
    SetHint(m_strHint);
    if (g_Rights.Find(m_chRight) < 0)
    {
        DisableInput();
        return;
    }
    EnableInput();
    if (g_ClientMode == 7)
    {
        // In mode 7 the customer is fixed to the user's own account: the text is written by the
        // program and the box stays disabled.
        SetDlgItemText(m_ids.nCustomer, g_OwnAccount);
        EnableItem(m_ids.nCustomer, FALSE);
    }
    else
    {
        SetDlgItemText(m_ids.nCustomer, "");
        EnableItem(m_ids.nCustomer, TRUE);
    }
}

void CTransferQueryDlg::EmptyList()
{
    if (m_list.m_hWnd != nullptr)
        m_list.DeleteAllItems();
}

// Takes over the fields of a query made in the other dialog. It sends nothing itself, so two
// dialogs pointing at each other do not query in turn.
void CTransferQueryDlg::SetQueryFields(LPCTSTR pszCustomer, LPCTSTR pszSerial, LPCTSTR pszStart, LPCTSTR pszEnd,
                                       BOOL bUndone, BOOL bFailed, BOOL bDone)
{
    if (m_hWnd == nullptr)
        return;
    SetDlgItemText(m_ids.nCustomer, pszCustomer);
    SetDlgItemText(m_ids.nSerial, pszSerial);
    SetDlgItemText(m_ids.nStart, pszStart);
    SetDlgItemText(m_ids.nEnd, pszEnd);
    CheckDlgButton(m_ids.nUndone, bUndone ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_ids.nFailed, bFailed ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_ids.nDone, bDone ? BST_CHECKED : BST_UNCHECKED);
    // The old rows go now, since the answer to the other dialog's query will be appended here too.
    EmptyList();
}

BOOL CTransferQueryDlg::IsStatusShown(const CString& strState)
{
    return Gf_IsTransferStateShown(strState, IsChecked(m_ids.nUndone), IsChecked(m_ids.nFailed),
                                   IsChecked(m_ids.nDone));
}

void CTransferQueryDlg::OnQuery()
{
    // The dates: blanks and tabs around them removed, eight characters.
    char szStart[256] = {}, szEnd[256] = {};
    GetDlgItemText(m_ids.nStart, szStart, sizeof(szStart));
    GetDlgItemText(m_ids.nEnd, szEnd, sizeof(szEnd));
    Gf_TrimField(szStart);
    Gf_TrimField(szEnd);
    // Both dates pass the same checks, the start date first; the first failure shows its message,
    // puts the focus on its box and ends the query.
    const struct
    {
        const char* pszDate;
        LPCTSTR pszEmpty;
        LPCTSTR pszFormat;
        int nID;
    } dates[] = {{szStart, TRANSFER_TEXT_START_EMPTY, TRANSFER_TEXT_START_FORMAT, m_ids.nStart},
                 {szEnd, TRANSFER_TEXT_END_EMPTY, TRANSFER_TEXT_END_FORMAT, m_ids.nEnd}};
    for (const auto& date : dates)
    {
        const size_t nLength = strlen(date.pszDate);
        // An empty text and a wrong length have their own messages: "2024101" has seven characters
        // and gets the format message.
        if (nLength == 0 || nLength != 8)
        {
            AfxMessageBox(nLength == 0 ? date.pszEmpty : date.pszFormat);
            GetDlgItem(date.nID)->SetFocus();
            return;
        }
    }
    // For dates written YYYYMMDD the order of the characters is the order of the days: "20231231"
    // sorts before "20240101". Equal dates pass, for a query of one day.
    if (strcmp(szStart, szEnd) > 0)
    {
        AfxMessageBox(TRANSFER_TEXT_START_LATER);
        GetDlgItem(m_ids.nStart)->SetFocus();
        return;
    }
    const CString strSerial = ItemText(m_ids.nSerial);
    const CString strCustomer = ItemText(m_ids.nCustomer);
    // Reached after all checks, so a refused query leaves the rows of the last one in both lists.
    EmptyList();
    if (m_pOther != nullptr)
        m_pOther->SetQueryFields(strCustomer, strSerial, szStart, szEnd, IsChecked(m_ids.nUndone),
                                 IsChecked(m_ids.nFailed), IsChecked(m_ids.nDone));
    g_TradeSession.QueryTransfers(strSerial, strCustomer, szStart, szEnd);
}

void CTransferQueryDlg::FillList()
{
    if (m_list.m_hWnd == nullptr || m_pRows == nullptr)
        return;
    for (POSITION pos = m_pRows->GetHeadPosition(); pos != nullptr;)
    {
        const CString& strRow = m_pRows->GetNext(pos);
        const CString strKind = Gf_RowField(strRow, 13);
        // Field 13 lies behind the eleven shown fields and decides which dialog a row belongs to.
        // It must be a single letter, as an empty kind would be found in any string.
        if (strKind.GetLength() != 1 || m_strKinds.Find(strKind) < 0)
            continue;
        if (!IsStatusShown(Gf_RowField(strRow, 10)))
            continue;
        const int nRow = Gf_AppendRowFields(m_list, strRow, 11);
        // The amount, trimmed, exactly nine characters.
        char szAmount[256] = {};
        // The buffer starts zeroed and takes at most 246 bytes, so the text stays terminated with
        // room left for the padding.
        strncpy(szAmount, Gf_RowField(strRow, 9), sizeof(szAmount) - 10);
        Gf_TrimField(szAmount);
        // "12.50" gets four blanks in front.
        Gf_PadLeft(szAmount, 9, ' ');
        // Replaces the raw amount that Gf_AppendRowFields put in this column.
        m_list.SetItemText(nRow, 8, szAmount);
    }
}

void CTransferQueryDlg::OnFilter()
{
    EmptyList();
    FillList();
}

// clang-format off
BEGIN_MESSAGE_MAP(CYQZZQueryDlg, CTransferQueryDlg)
    ON_WM_SIZE()
    ON_BN_CLICKED(IDC_YQQ_QUERY, OnQuery)
    ON_BN_CLICKED(IDC_YQQ_UNDONE, OnFilter)
    ON_BN_CLICKED(IDC_YQQ_FAILED, OnFilter)
    ON_BN_CLICKED(IDC_YQQ_DONE, OnFilter)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CZQZZQueryDlg, CTransferQueryDlg)
    ON_WM_SIZE()
    ON_BN_CLICKED(IDC_ZQQ_QUERY, OnQuery)
    ON_BN_CLICKED(IDC_ZQQ_UNDONE, OnFilter)
    ON_BN_CLICKED(IDC_ZQQ_FAILED, OnFilter)
    ON_BN_CLICKED(IDC_ZQQ_DONE, OnFilter)
END_MESSAGE_MAP()
// clang-format on

CYQZZQueryDlg::CYQZZQueryDlg() : CTransferQueryDlg(IDD_YQZZ_QUERY, BANK_IDS, 'C', "查询银期转帐", "ZT") {}

CZQZZQueryDlg::CZQZZQueryDlg() : CTransferQueryDlg(IDD_ZQZZ_QUERY, SECURITIES_IDS, 'Q', "查询证期转帐", "Q") {}

void CZQZZQueryDlg::Activate()
{
    // The base sets the hint again only when the window exists; without one the hint stays empty.
    SetHint("");
    CTransferQueryDlg::Activate();
}
