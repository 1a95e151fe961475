/*
 * Checks the fields of an order while a dialog exchanges its data, and finds contracts and
 * customers in the shared lists. When the dialog is filled, the checks mostly just limit how much
 * can be typed. When it is saved, they parse the text, and a bad value shows a message and leaves
 * the exchange by way of FailWith. The contract check also sets the current contract, whose lot
 * limits the lots check reads, so the contract has to be exchanged before the lots. Lookups trim
 * the list records they pass, so even a search writes to the shared lists.
 */
#include "OrderChecks.h"

#include "TradeLists.h"
#include "ModalAnswerer.h"
#include "TradeLog.h"
#include "Wnd.h"

#include <limits.h>
#include <string.h>

namespace
{
// g_CurContract points at this copy and not into g_ContractList, so later changes to the list
// record don't show in it.
TradeContract s_curContract;
const BYTE UNKNOWN_EXCHANGE = 32;

// The first 10 characters without blanks at either end.
CString TrimmedHead(LPCTSTR pszText)
{
    CString str(pszText != nullptr ? pszText : "");
    str = str.Left(10);
    str.Trim(" ");
    return str;
}

// Trims a fixed text field of a list record in place.
template <size_t N>
CString TrimField(char (&szField)[N])
{
    CString str = Gf_GetTradeText(szField);
    str.Trim(" ");
    Gf_SetTradeText(szField, str);
    return str;
}

void LimitEdit(CDataExchange* pDX, int nLimit)
{
    // This acts on the control prepared last, so the field's DDX call must come directly before
    // its check.
    if (!pDX->m_bSaveAndValidate && pDX->m_bEditLastControl && pDX->m_hWndLastControl != nullptr)
        ::SendMessage(pDX->m_hWndLastControl, EM_LIMITTEXT, (WPARAM)nLimit, 0);
}

[[noreturn]] void FailWith(CDataExchange* pDX, LPCTSTR pszText, BOOL bLog)
{
    if (bLog)
        g_TradeLog.WriteLine(pszText, TRUE);
    // The message comes first because Fail throws: no caller gets control back, so state must be
    // put right before calling this.
    AfxMessageBox(pszText);
    pDX->Fail();
}
}

const TradeContract* g_CurContract = nullptr;
// Keeps the last contract's exchange when the current contract is cleared; test g_CurContract to
// know whether there is one.
BYTE g_CurContractExchange = 0;

void Gf_SetCurContract(const TradeContract* pContract)
{
    if (pContract == nullptr)
    {
        g_CurContract = nullptr;
        return;
    }
    s_curContract = *pContract;
    g_CurContract = &s_curContract;
    g_CurContractExchange = pContract->m_byExchange;
}

// Reads blanks, one sign and digits, and stops at the first other character: "12x" gives 12, "x"
// gives 0.
int Gf_LeadingNumber(LPCTSTR pszText)
{
    if (pszText == nullptr)
        return 0;
    const char* p = pszText;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-')
        bNegative = *p++ == '-';
    long long n = 0;
    while (*p >= '0' && *p <= '9')
    {
        n = n * 10 + (*p++ - '0');
        // Capping within the loop keeps long texts from overflowing. The cap is one above INT_MAX
        // so that "-2147483648" still comes out exactly, while "2147483648" is cut to 2147483647
        // below.
        if (n > (long long)INT_MAX + 1)
            n = (long long)INT_MAX + 1;
    }
    if (bNegative)
        n = -n;
    if (n > INT_MAX)
        n = INT_MAX;
    return (int)n;
}

// The typing limit for values up to nMax: 999 gives 3, 1000 gives 4, and anything below 10 gives
// 1.
int Gf_DecimalDigits(int nMax)
{
    int nDigits = 1;
    for (int n = nMax; n >= 10; n /= 10)
        ++nDigits;
    return nDigits;
}

BOOL Gf_IsPriceText(LPCTSTR pszText)
{
    if (pszText == nullptr)
        return FALSE;
    int nDigits = 0;
    int nPoints = 0;
    for (const char* p = pszText; *p != 0; ++p)
    {
        if (*p >= '0' && *p <= '9')
            ++nDigits;
        else if (*p == '.')
            ++nPoints;
        else
            return FALSE;
    }
    // "12.5", ".5" and "5." pass; "", "." and "-1" do not.
    return nDigits > 0 && nPoints <= 1;
}

// Compares without regard to case; the first match wins. The result points into g_ContractList, so
// it is good only while that element stays there.
TradeContract* Gf_FindContract(LPCTSTR pszText)
{
    const CString strHead = TrimmedHead(pszText);
    for (POSITION pos = g_ContractList.GetHeadPosition(); pos != nullptr;)
    {
        TradeContract& contract = g_ContractList.GetNext(pos);
        const CString strCode = TrimField(contract.m_szContract);
        if (strHead.CompareNoCase(strCode) == 0)
            return &contract;
    }
    return nullptr;
}

BYTE Gf_GetContractExchange(TradeOrder& order)
{
    CString strText = Gf_GetTradeText(order.m_szContract);
    strText.Trim(" ");
    Gf_SetTradeText(order.m_szContract, strText);
    const TradeContract* pContract = Gf_FindContract(strText);
    if (pContract == nullptr)
        return UNKNOWN_EXCHANGE;
    // Takes over the list's spelling. The size is that of the order's field, so the contract's
    // field must not be smaller.
    memcpy(order.m_szContract, pContract->m_szContract, sizeof(order.m_szContract));
    return pContract->m_byExchange;
}

BYTE Gf_LookupContract(CString& strContract)
{
    const TradeContract* pContract = Gf_FindContract(strContract);
    if (pContract == nullptr)
        return UNKNOWN_EXCHANGE;
    strContract = Gf_GetTradeText(pContract->m_szContract);
    return pContract->m_byExchange;
}

void DDV_CustomerNo(CDataExchange* pDX, CString& strCustomer, int nMaxLength)
{
    if (!pDX->m_bSaveAndValidate)
    {
        LimitEdit(pDX, nMaxLength);
        return;
    }
    // A longer text (the position page writes 10 characters) is checked on
    // its first 10 characters like any other.
    if (!Gf_IsOrderCustomer(strCustomer))
        FailWith(pDX, CHECK_TEXT_NO_CUSTOMER, FALSE);
}

BOOL Gf_IsOrderCustomer(LPCTSTR pszText)
{
    const CString strText = TrimmedHead(pszText);
    for (POSITION pos = g_CustomerList.GetHeadPosition(); pos != nullptr;)
    {
        TradeCustomer& customer = g_CustomerList.GetNext(pos);
        if (TrimField(customer.m_szCustomer) == strText)
            return TRUE;
        // Being inside the loop, this accepts a text starting with '*' only when the list holds at
        // least one customer.
        if (!strText.IsEmpty() && strText[0] == '*')
            return TRUE;
    }
    return FALSE;
}

void DDV_ContractCode(CDataExchange* pDX, CString& strContract, int nMaxLength)
{
    if (!pDX->m_bSaveAndValidate)
    {
        LimitEdit(pDX, nMaxLength);
        return;
    }
    const TradeContract* pContract = nullptr;
    // The lookup sees only the first 10 characters, so the length is tested on the whole text
    // beforehand.
    if (!g_ContractList.IsEmpty() && strContract.GetLength() <= nMaxLength)
        pContract = Gf_FindContract(strContract);
    if (pContract == nullptr)
    {
        // Cleared before failing, or the previous contract's lot limits would stay in force.
        Gf_SetCurContract(nullptr);
        FailWith(pDX, CHECK_TEXT_NO_CONTRACT, FALSE);
    }
    strContract = Gf_GetTradeText(pContract->m_szContract);
    Gf_SetCurContract(pContract);
}

void DDV_OrderLots(CDataExchange* pDX, const CString& strLots, int nMax, LPCTSTR pszCustomer, int nMode, BOOL bCheck)
{
    if (!pDX->m_bSaveAndValidate)
    {
        LimitEdit(pDX, Gf_DecimalDigits(nMax));
        return;
    }
    if (!bCheck)
        return;
    const int n = Gf_LeadingNumber(strLots);
    BOOL bOk;
    // Only mode 1 with a customer other than exactly "*" has upper limits. With nMax 999 and a
    // contract allowing 1 to 50, 60 lots fail here but pass for "*".
    if (strcmp(pszCustomer != nullptr ? pszCustomer : "", "*") != 0 && nMode == 1)
    {
        bOk = n > 0 && n <= nMax;
        if (bOk && g_CurContract != nullptr)
            bOk = n >= g_CurContract->m_nMinLots && n <= g_CurContract->m_nMaxLots;
    }
    else
    {
        bOk = n > 0;
    }
    if (!bOk)
        FailWith(pDX, CHECK_TEXT_BAD_LOTS, TRUE);
}

void DDV_OrderPrice(CDataExchange* pDX, const CString& strPrice, int nMax)
{
    if (!pDX->m_bSaveAndValidate)
    {
        LimitEdit(pDX, Gf_DecimalDigits(nMax));
        return;
    }
    const int n = Gf_LeadingNumber(strPrice);
    // Zero is allowed here, unlike for lots and priority.
    if (n < 0 || n > nMax)
        FailWith(pDX, CHECK_TEXT_BAD_PRICE, TRUE);
}

void DDV_DecimalPrice(CDataExchange* pDX, const CString& strPrice)
{
    if (pDX->m_bSaveAndValidate && !Gf_IsPriceText(strPrice))
        FailWith(pDX, CHECK_TEXT_BAD_PRICE, TRUE);
}

void DDV_Priority(CDataExchange* pDX, const CString& strPriority, int nMax)
{
    if (!pDX->m_bSaveAndValidate)
    {
        LimitEdit(pDX, Gf_DecimalDigits(nMax));
        return;
    }
    const int n = Gf_LeadingNumber(strPriority);
    if (n <= 0 || n > nMax)
        FailWith(pDX, CHECK_TEXT_BAD_PRIORITY, FALSE);
}

void DDX_OptionalNumber(CDataExchange* pDX, int nIDC, CString& strNumber, BOOL bCheck)
{
    if (!pDX->m_bSaveAndValidate)
    {
        HWND hCtrl = pDX->PrepareCtrl(nIDC);
        CString strShown;
        // An empty number is shown as an empty box, not as 0.
        if (!strNumber.IsEmpty())
            strShown.Format("%u", (unsigned)Gf_LeadingNumber(strNumber));
        CWnd::FromHandle(hCtrl)->SetWindowText(strShown);
        return;
    }
    // Without the check strNumber keeps its former value, whatever the box holds.
    if (!bCheck)
        return;
    UINT nValue = 0;
    // DDX_Text itself stops the exchange on a text that is no number, so strNumber changes only on
    // success; "007" is stored as "7".
    DDX_Text(pDX, nIDC, nValue);
    strNumber.Format("%u", nValue);
}
