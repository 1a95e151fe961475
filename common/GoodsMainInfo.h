#pragma once
// CGoodsMainInfo: one goods (contract, stock, index, currency) of the goods master
// table, 38 bytes as the login library caches it and hands it over.
#include "FrameworkDefs.h"

#include <stddef.h>

#pragma pack(push, 4)
struct CGoodsMainInfo
{
    WORD m_wGoodsId = 0; // 0xFFFF: a free or unknown entry
    char m_szName[21] = {};
    char m_szCode[9] = {};  // no terminating zero when all 9 characters are used
    BYTE m_byStockFlag = 0; // 1: stock-style figures; 0: futures-style figures
    BYTE m_byExchange = 0;  // exchange code 0 to 63
    BYTE m_byKind = 0;      // goods kind within the exchange
    BYTE m_byReserved = 0;  // carried as received
    short m_nCategory = 0;  // category value; -1 in a filter means any

    // The code as text: at most 9 characters, always terminated (buffer of 10).
    void GetCode(char* pszCode) const
    {
        int n = 0;
        for (; n < int(sizeof(m_szCode)) && m_szCode[n] != '\0'; ++n)
            pszCode[n] = m_szCode[n];
        pszCode[n] = '\0';
    }
};
#pragma pack(pop)

static_assert(sizeof(CGoodsMainInfo) == 38, "goods record is 38 bytes");
static_assert(offsetof(CGoodsMainInfo, m_szName) == 2, "goods record layout");
static_assert(offsetof(CGoodsMainInfo, m_szCode) == 23, "goods record layout");
static_assert(offsetof(CGoodsMainInfo, m_byStockFlag) == 32, "goods record layout");
static_assert(offsetof(CGoodsMainInfo, m_byExchange) == 33, "goods record layout");
static_assert(offsetof(CGoodsMainInfo, m_byKind) == 34, "goods record layout");
static_assert(offsetof(CGoodsMainInfo, m_byReserved) == 35, "goods record layout");
static_assert(offsetof(CGoodsMainInfo, m_nCategory) == 36, "goods record layout");
