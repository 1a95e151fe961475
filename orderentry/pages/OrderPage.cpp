#include "OrderPage.h"

#include "CantrelGlobals.h"
#include "DataExchange.h"
#include "TradeSettings.h"

#include <string.h>

IMPLEMENT_DYNCREATE(COrderPage, CTradePage)

COrderPage::COrderPage()
    : CTradePage(IDD_ORDER_PAGE, "&1下单"), m_bQuoteValid(FALSE), m_dwAskPrice(0), m_dwBidPrice(0),
      m_nTradeCodeSelection(-1)
{
    memset(&m_order, 0, sizeof(m_order));
}

BOOL COrderPage::OnInitDialog()
{
    CTradePage::OnInitDialog();
    // The one-key characters of the settings before each entry.
    struct
    {
        int nId;
        int codes[3];
        const char* texts[3];
        int nCount;
    } const lists[] = {
        {IDC_ORDER_BUY_SELL, {0, 1, 0}, {"买入", "卖出", nullptr}, 2},
        {IDC_ORDER_OPEN_CLOSE, {2, 4, 3}, {"开仓", "平今", "平仓"}, 3},
        {IDC_ORDER_HEDGE, {5, 6, 0}, {"投机", "保值", nullptr}, 2},
    };
    for (const auto& list : lists)
    {
        HWND hBox = ::GetDlgItem(m_hWnd, list.nId);
        if (hBox == nullptr)
            continue;
        ::SendMessage(hBox, CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < list.nCount; ++i)
        {
            CString strEntry;
            strEntry.Format("%c.%s", g_OrderCodes[list.codes[i]] != 0 ? g_OrderCodes[list.codes[i]] : ' ',
                            list.texts[i]);
            CComboBox* pBox = (CComboBox*)GetDlgItem(list.nId);
            pBox->AddString(strEntry);
        }
        ::SendMessage(hBox, CB_SETCURSEL, 0, 0);
    }
    ShowTradeCodes();
    SetDlgItemText(IDC_ORDER_OWN_ACCOUNT, m_strCustomerName);
    ShowCustomerField();
    return TRUE;
}

void COrderPage::DoDataExchange(CDataExchange* pDX)
{
    CTradePage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ORDER_CUSTOMER, m_strCustomer);
    DDX_Text(pDX, IDC_ORDER_CONTRACT, m_strContract);
}

void COrderPage::FillOrderList()
{
    RecordCall("FillOrderList");
}

void COrderPage::ApplyDeal(const TradeDealReport&)
{
    RecordCall("ApplyDeal");
}

void COrderPage::ApplyOrderReport(const TradeOrder&)
{
    RecordCall("ApplyOrderReport");
}

void COrderPage::ShowQuote(const TradeQuote* pQuote)
{
    RecordCall(pQuote != nullptr ? "ShowQuote" : "ShowQuote(none)");
}

void COrderPage::ShowHint(LPCTSTR pszText)
{
    m_strHint = pszText != nullptr ? pszText : "";
    RecordCall("ShowHint");
}

void COrderPage::ShowCustomerField()
{
    if (m_hWnd == nullptr)
        return;
    const BOOL bCustomerMode = g_ClientMode == 7;
    if (CWnd* pCustomer = GetDlgItem(IDC_ORDER_CUSTOMER))
        pCustomer->ShowWindow(bCustomerMode ? SW_HIDE : SW_SHOW);
    if (CWnd* pOwn = GetDlgItem(IDC_ORDER_OWN_ACCOUNT))
        pOwn->ShowWindow(bCustomerMode ? SW_SHOW : SW_HIDE);
}

void COrderPage::SendOrder(const CmdRecord& record)
{
    CString strCall;
    strCall.Format("SendOrder(%.20s)", record.m_szContract);
    RecordCall(strCall);
}

void COrderPage::ResetTradeCodes()
{
    m_tradeCodes.clear();
    m_nTradeCodeSelection = -1;
    ShowTradeCodes();
}

void COrderPage::AddTradeCode(LPCTSTR pszTradeCode)
{
    m_tradeCodes.push_back(CString(pszTradeCode != nullptr ? pszTradeCode : ""));
    if (m_hWnd != nullptr)
        if (CComboBox* pBox = (CComboBox*)GetDlgItem(IDC_ORDER_TRADE_CODE))
            pBox->AddString(m_tradeCodes.back());
}

void COrderPage::SelectTradeCode(int nIndex)
{
    m_nTradeCodeSelection = nIndex >= 0 && nIndex < (int)m_tradeCodes.size() ? nIndex : -1;
    if (m_hWnd != nullptr)
        SendDlgItemMessage(IDC_ORDER_TRADE_CODE, CB_SETCURSEL, (WPARAM)m_nTradeCodeSelection, 0);
}

CString COrderPage::GetTradeCode(int nIndex) const
{
    return nIndex >= 0 && nIndex < (int)m_tradeCodes.size() ? m_tradeCodes[nIndex] : CString();
}

void COrderPage::ShowTradeCodes()
{
    if (m_hWnd == nullptr)
        return;
    CComboBox* pBox = (CComboBox*)GetDlgItem(IDC_ORDER_TRADE_CODE);
    if (pBox == nullptr)
        return;
    pBox->ResetContent();
    for (const CString& str : m_tradeCodes)
        pBox->AddString(str);
    pBox->SetCurSel(m_nTradeCodeSelection);
}

void COrderPage::SetCustomerName(LPCTSTR pszName)
{
    m_strCustomerName = pszName != nullptr ? pszName : "";
    if (m_hWnd != nullptr)
        SetDlgItemText(IDC_ORDER_OWN_ACCOUNT, m_strCustomerName);
}

CString COrderPage::GetContractText()
{
    if (m_hWnd != nullptr)
        GetDlgItemText(IDC_ORDER_CONTRACT, m_strContract);
    return m_strContract;
}

void COrderPage::SetContractText(LPCTSTR pszText)
{
    m_strContract = pszText != nullptr ? pszText : "";
    if (m_hWnd != nullptr)
        SetDlgItemText(IDC_ORDER_CONTRACT, m_strContract);
}

void Gf_ExpandVarietyKey(LPCTSTR pszContract, char* pszName)
{
    pszName[0] = 0;
    const CString strContract(pszContract != nullptr ? pszContract : "");
    int nBestKey = -1;
    int nBestLength = 0;
    for (int i = 0; i <= 9; ++i)
    {
        CString strKey;
        strKey.Format("%d", i);
        const CString strValue = Gf_ReadIniString("Variety key", strKey, "");
        const int nLength = strValue.GetLength();
        if (nLength == 0 || nLength <= nBestLength || nLength > strContract.GetLength())
            continue;
        if (strContract.Left(nLength).CompareNoCase(strValue) == 0)
        {
            nBestKey = i;
            nBestLength = nLength;
        }
    }
    if (nBestKey < 0)
        return;
    CString strKey;
    strKey.Format("%d", nBestKey);
    const CString strName = Gf_ReadIniString("Variety name", strKey, "");
    strncpy(pszName, strName, 127);
    pszName[127] = 0;
}
