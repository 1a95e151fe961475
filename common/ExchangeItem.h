#pragma once
// CExchangeItem: one exchange of the exchange master table, 22 bytes.
#include "FrameworkDefs.h"

#include <stddef.h>

// Exchange codes are 0 to 63; records of higher codes are never indexed.
const int MAX_EXCHANGE_CODES = 64;

#pragma pack(push, 4)
struct CExchangeItem
{
    BYTE m_byCode = 0;
    char m_szName[11] = {}; // at most 10 characters
    BYTE m_byKind = 0;      // 10 for an exchange the terminal added itself
    BYTE m_byFutures = 0;   // 'F' for a futures exchange
    // Session times as hour * 100 + minute (900 = 09:00).
    WORD m_wOpen1 = 0;
    WORD m_wClose1 = 0;
    WORD m_wOpen2 = 0;
    WORD m_wClose2 = 0;
};
#pragma pack(pop)

static_assert(sizeof(CExchangeItem) == 22, "exchange record is 22 bytes");
static_assert(offsetof(CExchangeItem, m_szName) == 1, "exchange record layout");
static_assert(offsetof(CExchangeItem, m_byKind) == 12, "exchange record layout");
static_assert(offsetof(CExchangeItem, m_byFutures) == 13, "exchange record layout");
static_assert(offsetof(CExchangeItem, m_wOpen1) == 14, "exchange record layout");
static_assert(offsetof(CExchangeItem, m_wClose1) == 16, "exchange record layout");
static_assert(offsetof(CExchangeItem, m_wOpen2) == 18, "exchange record layout");
static_assert(offsetof(CExchangeItem, m_wClose2) == 20, "exchange record layout");
