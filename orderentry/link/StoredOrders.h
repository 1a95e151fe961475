#pragma once
// The stored orders of the day in the settings file: [Pre Order] (LastDate,
// Count, User_no) and one [Pre Order <n>] section per order (contr, custid,
// price, vol, flag, map_no).
#include "TradeLists.h"
#include "String.h"

#include <vector>

// Shown when an entry cannot be read or written as it is: its number and
// which of its texts.
#define TRADE_STORED_ORDER_REFUSED "以下预埋单的内容无法原样保存或读取，未予处理:\r\n%s"

// Today's local date, "%Y%m%d".
CString Gf_StoredOrderDay();

// Reads the stored orders of today for the account (trader, local number and
// order numbers left zero). Another day's list gives nothing and writes
// today's date and count 0; another account's list gives nothing. Count is
// capped by the sections the file holds; a missing section is skipped. An
// entry without a contract, with a text longer than its field or with a text
// the save could not write back as it is (see Gf_WriteStoredOrders) is
// refused (named in strRefused, one line each) instead of being cut or
// changed: every order read is written back unchanged by the next save.
std::vector<TradeOrder> Gf_ReadStoredOrders(LPCTSTR pszAccount, CString& strRefused);

// Writes the list with its date, account and count as one change of the
// settings file (the old file stays whole when this fails). A text that would
// not read back as it is (half a Chinese character, a line break or other
// control character) is never written changed: that order is left out and
// named in strRefused. Spaces or quotes at a text's ends are kept by quoting
// it. FALSE when the file could not be written.
BOOL Gf_WriteStoredOrders(const CTradeOrderList& list, LPCTSTR pszAccount, CString& strRefused);
