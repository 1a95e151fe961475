#pragma once
// The field checks that the order dialogs bind to their edits through the
// data exchange, and the contract look-ups that give the exchange code
// leading every order and cancel packet.
//
// Every check takes the exchange context first. Loading, it limits the text
// of the field's edit (only when the context's last control is an edit);
// saving, it validates: a failing check shows its message and makes the
// exchange fail (the focus goes back to the field).
#include "DataExchange.h"
#include "FrameworkDefs.h"
#include "String.h"
#include "TradeRecords.h"

#define CHECK_TEXT_NO_CUSTOMER  "客户不存在"
#define CHECK_TEXT_NO_CONTRACT  "合约不存在"
#define CHECK_TEXT_BAD_LOTS     "委托手数不合法"
#define CHECK_TEXT_BAD_PRICE    "价格不合法"
#define CHECK_TEXT_BAD_PRIORITY "优先级不合法！"

// The contract the last successful contract check found (a copy), nullptr
// after a failed one; its exchange code, kept after a failure.
extern const TradeContract* g_CurContract;
extern BYTE g_CurContractExchange;
// Sets or clears (nullptr) the current contract.
void Gf_SetCurContract(const TradeContract* pContract);

// The customer must be in g_CustomerList (first 10 characters, trimmed,
// exact), or be a batch reference starting with '*' while the list is not
// empty. Texts longer than the maximum are checked too.
void DDV_CustomerNo(CDataExchange* pDX, CString& strCustomer, int nMaxLength);
// That customer check without its message: TRUE for a listed customer or a
// batch reference (the list's numbers are trimmed in place).
BOOL Gf_IsOrderCustomer(LPCTSTR pszText);
// The contract must be in g_ContractList; the text becomes the list's
// spelling and g_CurContract the record.
void DDV_ContractCode(CDataExchange* pDX, CString& strContract, int nMaxLength);
// With bCheck set: mode 1 and a customer other than "*": 0 < n <= nMax and,
// with a current contract, within its smallest and largest quantity; else
// n > 0. Logged and shown as "委托手数不合法".
void DDV_OrderLots(CDataExchange* pDX, const CString& strLots, int nMax, LPCTSTR pszCustomer, int nMode, BOOL bCheck);
// The text's number must be 0 .. nMax ("价格不合法", logged).
void DDV_OrderPrice(CDataExchange* pDX, const CString& strPrice, int nMax);
// Saving: the text must be a non-negative decimal number (Gf_IsPriceText),
// else "价格不合法" (logged). Loading: nothing.
void DDV_DecimalPrice(CDataExchange* pDX, const CString& strPrice);
// The text's number must be 1 .. nMax ("优先级不合法！").
void DDV_Priority(CDataExchange* pDX, const CString& strPriority, int nMax);
// An unsigned number that may be missing: loading shows "" or the number;
// saving with bCheck reads the control as an unsigned number and writes it
// back "%u" into the text; without bCheck the text stays.
void DDX_OptionalNumber(CDataExchange* pDX, int nIDC, CString& strNumber, BOOL bCheck);

// The leading decimal integer of a text (blanks, optional sign, digits;
// "1234.5" gives 1234, "" and "x" 0), kept within the int range.
int Gf_LeadingNumber(LPCTSTR pszText);
// Number of decimal digits of a positive maximum (1000 gives 4), counted
// with integers.
int Gf_DecimalDigits(int nMax);
// A non-negative decimal number: digits with at most one decimal point and
// at least one digit, nothing else.
BOOL Gf_IsPriceText(LPCTSTR pszText);

// Exchange code of the order's contract (the field at offset 20 is trimmed
// in place and, on a match, takes the list's spelling); 32 when unknown.
BYTE Gf_GetContractExchange(TradeOrder& order);
// Exchange code of a contract text (replaced by the list's spelling on a
// match); 32 when unknown.
BYTE Gf_LookupContract(CString& strContract);
// The record of g_ContractList whose trimmed code equals the first 10
// characters of the text, case ignored (list codes are stored back
// trimmed); nullptr when none.
TradeContract* Gf_FindContract(LPCTSTR pszText);
