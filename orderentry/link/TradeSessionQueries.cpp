// The stored-procedure queries of the session and the routines that cut
// their result texts into rows and fields.
#include "TradeSession.h"

#include <cstring>

namespace
{
// Offsets of the query record's text arguments.
const int LQ_CUSTOMER = 10;
// The arguments follow one another in steps of 20 bytes, 21, 41, 61 and so on, so a text longer
// than LQ_ARG_WIDTH written at one offset would run into the next argument.
const int LQ_ARG1 = 21;
const int LQ_ARG2 = 41;
const int LQ_ARG3 = 61;
const int LQ_ARG4 = 81;
const int LQ_ARG5 = 101;
const int LQ_ARG6 = 121;
const int LQ_ARG_WIDTH = 20;
// The bank account of a reserved withdrawal spans arguments 4 and 5.
const int LQ_LONG_ARG_WIDTH = 40;
// Narrower than an argument: the customer slot starts at 10 and ends at 19, before the first
// argument at 21.
const int LQ_ACCOUNT_WIDTH = 10;

// Picks the width from the offset, 10 bytes for the customer slot and 20 for an argument. A text
// that must span two arguments can't go through here and calls Gf_PutTradeText with its own width.
inline void PutArg(TradeLQuery& query, int nOffset, LPCTSTR pszText)
{
    Gf_PutTradeText(&query, nOffset, nOffset == LQ_CUSTOMER ? LQ_ACCOUNT_WIDTH : LQ_ARG_WIDTH, pszText);
}
} // namespace

// First step of each query built in this class. It clears the whole record, so it has to run
// before any PutArg; an argument that is not set afterwards goes out as zeros.
void CTradeSession::PrepareLQuery(TradeLQuery& query, BYTE byCode, LPCTSTR pszProcedure, BYTE byKind)
{
    memset(&query, 0, sizeof(query));
    Gf_SetTradeText(query.m_szAccount, m_strAccount);
    query.m_byCode = byCode;
    query.m_byKind = byKind;
    Gf_SetTradeText(query.m_szProcedure, pszProcedure);
}

// The result means different things by nWait: with a negative value TRUE says that the request was
// sent, otherwise it is the outcome of the wait for the answer with this query's code.
BOOL CTradeSession::SendLQueryRequest(const TradeLQuery& query, int nWait)
{
    if (!SendRequest(TRADE_REQ_LQUERY, TRADE_LEAD_LINK, &query, sizeof(query)))
        return FALSE;
    if (nWait < 0)
        return TRUE;
    return WaitForLQueryReply(query.m_byCode, nWait);
}

// Each address takes 12 characters of the buffer, the second starting right behind the first. With
// a single adapter argument 3 keeps the zeros of PrepareLQuery, so that call must come before this
// one.
void CTradeSession::PutAdapterAddresses(TradeLQuery& query)
{
    char szAdapters[32] = {};
    int nAdapters = 0;
    GetMacAddresses(szAdapters, nAdapters);
    if (nAdapters >= 1)
        Gf_PutTradeText(&query, LQ_ARG2, LQ_ARG_WIDTH, CString(szAdapters, 12));
    if (nAdapters >= 2)
        Gf_PutTradeText(&query, LQ_ARG3, LQ_ARG_WIDTH, CString(szAdapters + 12, 12));
}

// Shares its procedure and kind byte with QueryTransfers; the query code differs, and so do the
// arguments. Argument 2 carries the customer as given, while the slot holds the own account in
// customer mode.
BOOL CTradeSession::QueryTransferState(LPCTSTR pszSerial, LPCTSTR pszCustomer, LPCTSTR pszArgument3,
                                       LPCTSTR pszArgument4)
{
    TradeLQuery query;
    PrepareLQuery(query, TRADE_LQ_TRANSFER_STATE, "yq_getkhzzforjy", 'D');
    PutArg(query, LQ_CUSTOMER, CustomerSlot(pszCustomer));
    PutArg(query, LQ_ARG1, pszSerial);
    PutArg(query, LQ_ARG2, pszCustomer);
    PutArg(query, LQ_ARG3, pszArgument3);
    PutArg(query, LQ_ARG4, pszArgument4);
    // Outside customer mode the slot names some customer, so the account that asks is added in
    // argument 5.
    if (!IsCustomerMode())
        PutArg(query, LQ_ARG5, m_strAccount);
    return SendLQueryRequest(query, -1);
}

// The customer goes into the slot as given, without the narrowing of CustomerSlot, and the call
// waits for the answer.
BOOL CTradeSession::QueryBankAccounts(LPCTSTR pszCustomer)
{
    TradeLQuery query;
    PrepareLQuery(query, TRADE_LQ_BANK_ACCOUNTS, "yq_getyhzhforjy", '6');
    PutArg(query, LQ_CUSTOMER, pszCustomer);
    PutArg(query, LQ_ARG1, pszCustomer);
    return SendLQueryRequest(query, FALSE);
}

BOOL CTradeSession::QueryTransfers(LPCTSTR pszSelector, LPCTSTR pszCustomer, LPCTSTR pszBeginDate, LPCTSTR pszEndDate)
{
    TradeLQuery query;
    PrepareLQuery(query, TRADE_LQ_TRANSFERS, "yq_getkhzzforjy", 'D');
    // Worked out once, so that the slot and argument 2 name the same customer: in customer mode
    // both are the own account, whatever was passed in.
    const CString strSlot = CustomerSlot(pszCustomer);
    PutArg(query, LQ_CUSTOMER, strSlot);
    PutArg(query, LQ_ARG1, pszSelector);
    PutArg(query, LQ_ARG2, strSlot);
    PutArg(query, LQ_ARG3, pszBeginDate);
    PutArg(query, LQ_ARG4, pszEndDate);
    if (!IsCustomerMode())
        PutArg(query, LQ_ARG5, m_strAccount);
    return SendLQueryRequest(query, -1);
}

BOOL CTradeSession::QueryCustomerDetail()
{
    TradeLQuery query;
    PrepareLQuery(query, TRADE_LQ_CUSTOMER_DETAIL, "LQueryCommonClientMX", 0);
    PutArg(query, LQ_CUSTOMER, m_strAccount);
    PutArg(query, LQ_ARG1, m_strAccount);
    const BOOL bResult = SendLQueryRequest(query, FALSE);
    // Cleared after the wait and whatever its result, so a failed query doesn't leave the host's
    // pending mark set.
    GetHost()->SetCustomerDetailPending(FALSE);
    return bResult;
}

// Sends the record itself instead of calling SendLQueryRequest, because that would keep both
// passwords in memory for the whole wait.
BOOL CTradeSession::ChangeFundPassword(LPCTSTR pszOldPassword, LPCTSTR pszNewPassword)
{
    TradeLQuery query;
    PrepareLQuery(query, TRADE_LQ_FUND_PASSWORD, "change_zjmm", 0);
    PutArg(query, LQ_CUSTOMER, m_strAccount);
    PutArg(query, LQ_ARG1, m_strAccount);
    PutArg(query, LQ_ARG2, pszOldPassword);
    PutArg(query, LQ_ARG3, pszNewPassword);
    const BOOL bSent = SendRequest(TRADE_REQ_LQUERY, TRADE_LEAD_LINK, &query, sizeof(query));
    // SecureZeroMemory is used since the compiler may drop a plain memset of a local that is not
    // read again. It runs before the check of bSent, so a failed send wipes the record too.
    SecureZeroMemory(&query, sizeof(query));
    if (!bSent)
        return FALSE;
    return WaitForLQueryReply(TRADE_LQ_FUND_PASSWORD, FALSE);
}

// Common part of the three settlement queries. It fills the slot and arguments 1 to 3, which
// leaves argument 4 onward to the caller; the statement query puts its date there.
void CTradeSession::PrepareSettleQuery(TradeLQuery& query, BYTE byCode, LPCTSTR pszProcedure, LPCTSTR pszCustomer)
{
    PrepareLQuery(query, byCode, pszProcedure, 0);
    PutArg(query, LQ_CUSTOMER, CustomerSlot(pszCustomer));
    PutArg(query, LQ_ARG1, pszCustomer);
    PutAdapterAddresses(query);
}

BOOL CTradeSession::QuerySettlementStatement(LPCTSTR pszCustomer, LPCTSTR pszDate)
{
    TradeLQuery query;
    PrepareSettleQuery(query, TRADE_LQ_SETTLEMENT, "", pszCustomer);
    PutArg(query, LQ_ARG4, pszDate);
    return SendLQueryRequest(query, TRUE);
}

BOOL CTradeSession::QuerySettleConfirm(LPCTSTR pszCustomer)
{
    TradeLQuery query;
    PrepareSettleQuery(query, TRADE_LQ_SETTLE_CONFIRM_QUERY, "sp_query_common_settle_confirm", pszCustomer);
    return SendLQueryRequest(query, TRUE);
}

BOOL CTradeSession::ConfirmSettlement(LPCTSTR pszCustomer)
{
    TradeLQuery query;
    PrepareSettleQuery(query, TRADE_LQ_SETTLE_CONFIRM, "sp_settle_confirm", pszCustomer);
    return SendLQueryRequest(query, TRUE);
}

BOOL CTradeSession::QueryWithdrawableFunds(LPCTSTR pszCustomer, LPCTSTR pszBankCode, char chPurpose)
{
    TradeLQuery query;
    PrepareLQuery(query, TRADE_LQ_WITHDRAWABLE, "LQueryCommonKtj", 0);
    // Slot and argument 1 take the same customer, the own account in customer mode.
    const CString strSlot = CustomerSlot(pszCustomer);
    PutArg(query, LQ_CUSTOMER, strSlot);
    PutArg(query, LQ_ARG1, strSlot);
    PutArg(query, LQ_ARG2, pszBankCode);
    PutArg(query, LQ_ARG3, chPurpose == 'y' ? "y" : "z");
    return SendLQueryRequest(query, -1);
}

// The two modes name the account in different places: a customer in the slot and argument 6,
// otherwise in arguments 2 and 3 with the slot left zero.
BOOL CTradeSession::QueryPositions()
{
    TradeLQuery query;
    PrepareLQuery(query, TRADE_LQ_POSITIONS, "LqueryCommonPosition", 0);
    PutArg(query, LQ_ARG1, "*");
    if (IsCustomerMode())
    {
        PutArg(query, LQ_CUSTOMER, m_strAccount);
        PutArg(query, LQ_ARG6, m_strAccount);
    }
    else
    {
        PutArg(query, LQ_ARG2, m_strAccount);
        PutArg(query, LQ_ARG3, m_strAccount);
    }
    return SendLQueryRequest(query, -1);
}

BOOL CTradeSession::QueryFunds()
{
    TradeLQuery query;
    PrepareLQuery(query, TRADE_LQ_FUNDS, "LqueryCommonFund", '*');
    PutArg(query, LQ_ARG1, m_strAccount);
    // Argument 1 holds the account in both modes; customer mode repeats it in the slot and in
    // arguments 2 and 3.
    if (IsCustomerMode())
    {
        PutArg(query, LQ_CUSTOMER, m_strAccount);
        PutArg(query, LQ_ARG2, m_strAccount);
        PutArg(query, LQ_ARG3, m_strAccount);
    }
    return SendLQueryRequest(query, -1);
}

BOOL CTradeSession::QueryReservedWithdrawals(LPCTSTR pszSerial, LPCTSTR pszCustomer, LPCTSTR pszDate, char chSelector)
{
    TradeLQuery query;
    // Any selector but '1' gives the second code, yet the kind byte carries the selector
    // unchanged.
    const BYTE byCode = chSelector == '1' ? TRADE_LQ_RESERVED_REQUESTS : TRADE_LQ_RESERVED_QUERY;
    PrepareLQuery(query, byCode, "yyzz_kh_query", static_cast<BYTE>(chSelector));
    const CString strSlot = CustomerSlot(pszCustomer);
    PutArg(query, LQ_CUSTOMER, strSlot);
    PutArg(query, LQ_ARG1, strSlot);
    // Arguments 2 and 3 both take the one date the caller gives.
    PutArg(query, LQ_ARG2, pszDate);
    PutArg(query, LQ_ARG3, pszDate);
    PutArg(query, LQ_ARG4, pszSerial);
    return SendLQueryRequest(query, -1);
}

BOOL CTradeSession::QueryReservedBankAccounts(LPCTSTR pszCustomer)
{
    TradeLQuery query;
    PrepareLQuery(query, TRADE_LQ_RESERVED_BANKS, "yyzz_getyhzhforjy", 0);
    PutArg(query, LQ_CUSTOMER, pszCustomer);
    PutArg(query, LQ_ARG1, pszCustomer);
    return SendLQueryRequest(query, FALSE);
}

// The first parameter is unnamed because the request goes out for the logged-in account, not for a
// customer passed in.
BOOL CTradeSession::ApplyReservedWithdrawal(LPCTSTR, char chBankCode, LPCTSTR pszBankAccount, LPCTSTR pszFundPassword,
                                            LPCTSTR pszAmount)
{
    const BOOL bCustomerMode = IsCustomerMode();
    TradeLQuery query;
    PrepareLQuery(query, TRADE_LQ_RESERVED_APPLY, "yyzz_kh_yycj", bCustomerMode ? static_cast<BYTE>(chBankCode) : 0);
    PutArg(query, LQ_ARG1, m_strAccount);
    if (bCustomerMode)
    {
        PutArg(query, LQ_CUSTOMER, m_strAccount);
        PutArg(query, LQ_ARG2, pszFundPassword);
        PutArg(query, LQ_ARG3, pszAmount);
        // Written past PutArg, which would stop at 20 bytes. From offset 81 a width of 40 ends at
        // 120, just before argument 6 at 121.
        Gf_PutTradeText(&query, LQ_ARG4, LQ_LONG_ARG_WIDTH, pszBankAccount);
    }
    // The result is kept in a variable so that the fund password can be wiped before returning. No
    // wait is involved here, so unlike ChangeFundPassword it can use SendLQueryRequest.
    const BOOL bSent = SendLQueryRequest(query, -1);
    SecureZeroMemory(&query, sizeof(query));
    return bSent;
}

BOOL CTradeSession::CancelReservedWithdrawal(LPCTSTR pszSerial)
{
    TradeLQuery query;
    PrepareLQuery(query, TRADE_LQ_RESERVED_CANCEL, "yyzz_kh_yycj_del", 0);
    PutArg(query, LQ_CUSTOMER, m_strAccount);
    PutArg(query, LQ_ARG1, pszSerial);
    return SendLQueryRequest(query, -1);
}

// The caller must have cleared the record and set code, kind, procedure and arguments, as this
// overwrites nothing but the account and the customer slot. It doesn't wait for the answer.
BOOL CTradeSession::SendLQuery(TradeLQuery& query, LPCTSTR pszCustomer)
{
    Gf_SetTradeText(query.m_szAccount, m_strAccount);
    Gf_SetTradeText(query.m_szCustomer, CustomerSlot(pszCustomer));
    return SendRequest(TRADE_REQ_LQUERY_CALLER, 0, &query, sizeof(query), 0);
}

int CTradeSession::CountRows(int n, const char* pszText)
{
    if (n <= 0 || pszText == nullptr)
        return 0;
    int nSeparators = 0;
    for (int i = 0; i < TRADE_RESULT_TEXT_SIZE && pszText[i] != '\0'; i++)
        if (pszText[i] == '|')
            nSeparators++;
    // Whole rows count, a rest is dropped: with n = 2, "a|b|c|d|" has 4 separators and gives 2,
    // and "a|b|c|" gives 1.
    return nSeparators / n;
}

// Cuts the first row off the text. With n = 2, "a|b|c|d|" has its second separator at index 3: the
// row becomes "a|b" and the text "c|d|". The row loses its closing '|', so after n - 1 calls of
// PopField the last field is what remains in the row. When no row is found the text stays
// unchanged.
void CTradeSession::PopRow(int n, char* pszRow, char* pszText)
{
    pszRow[0] = '\0';
    if (n <= 0 || pszText == nullptr)
        return;
    int nSeen = 0;
    int k = -1;
    for (int i = 0; i < TRADE_RESULT_TEXT_SIZE && pszText[i] != '\0'; i++)
    {
        if (pszText[i] == '|' && ++nSeen == n)
        {
            k = i;
            break;
        }
    }
    // Fewer than n separators, or the n-th at the very start: no row.
    if (k <= 0)
        return;
    memcpy(pszRow, pszText, k);
    pszRow[k] = '\0';
    memmove(pszText, pszText + k + 1, TRADE_RESULT_TEXT_SIZE - (k + 1));
    // Clears the k + 1 bytes freed at the end. LastSepPos searches the full buffer and would
    // otherwise find separators left there by the move.
    memset(pszText + TRADE_RESULT_TEXT_SIZE - (k + 1), 0, k + 1);
}

// Takes the text before the first '|' and removes both from the row: "ab|c" gives the field "ab"
// and leaves "c". Two separators in a row give an empty field.
void CTradeSession::PopField(char* pszRow, char* pszField)
{
    const int nRow = static_cast<int>(strnlen(pszRow, TRADE_RESULT_TEXT_SIZE));
    int nField = 0;
    while (nField < nRow && pszRow[nField] != '|')
        nField++;
    if (nField == nRow)
    {
        // No separator: an empty field, and the row loses its first character.
        pszField[0] = '\0';
        if (nRow > 0)
            memmove(pszRow, pszRow + 1, nRow); // with the terminator
        return;
    }
    memcpy(pszField, pszRow, nField);
    pszField[nField] = '\0';
    memmove(pszRow, pszRow + nField + 1, nRow - nField); // with the terminator
}

// Position just behind the last '|', so "a|b|" gives 4, and 0 when there is none. It searches
// backwards from the buffer's end without regard to the terminator, so the full 512 bytes must be
// readable and the unused ones zero.
int CTradeSession::LastSepPos(const char* pszText)
{
    if (pszText == nullptr)
        return 0;
    for (int i = TRADE_RESULT_TEXT_SIZE - 1; i >= 0; i--)
        if (pszText[i] == '|')
            return i + 1;
    return 0;
}
