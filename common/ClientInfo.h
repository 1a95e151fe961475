#pragma once
// CClientInfo: one user of the information service (1108 bytes), as the login
// reply carries it, the login library caches it in netfile.dat and the user
// administration sends it. Its first 292 bytes are the rights part,
// CUserRightInfo. Little-endian, no padding; times are 32-bit seconds since
// 1970 (the layout is shared with the server and the cache file).
//
// Every rights set numbers its bits from bit 0 of the first byte upward: right
// n is bit (n mod 8) of byte (n div 8).
#include "FrameworkDefs.h"
#include "Time.h"

#include <stddef.h>
#include <string.h>

// Bits of the function rights byte.
const int FUNCTION_RIGHT_ADVANCED = 0;  // "高级功能"
const int FUNCTION_RIGHT_DATA_OPEN = 1; // "数据开放"
const int FUNCTION_RIGHT_SUPER = 2;     // "超级功能"

// User levels (the low byte of the user level field).
const BYTE USER_LEVEL_ORDINARY = 0; // "普通用户"
const BYTE USER_LEVEL_ADVANCED = 1; // "高级用户"
const BYTE USER_LEVEL_SUPER = 2;    // "超级用户"

const int USER_RIGHT_INFO_SIZE = 292;
const int CLIENT_INFO_SIZE = 1108;

// 1 when bit nBit of a rights set of nSetBytes bytes is set; a bit beyond the
// set finds no right.
inline int Gf_IsRightBitSet(const BYTE* pSet, int nSetBytes, int nBit)
{
    if (pSet == NULL || nBit < 0 || nBit >= nSetBytes * 8)
        return 0;
    return (pSet[nBit / 8] >> (nBit % 8)) & 1;
}

#pragma pack(push, 1)
struct CUserRightInfo
{
    // clang-format off
    char m_szUserName[31];          // 0: zero-terminated; compared without regard to case
    char m_szPassword[21];          // 31: zero-terminated; at most 20 characters entered
    BYTE m_ExchangeRight[8];        // 52: bit n: exchange code n (0-63)
    BYTE m_FixFormRight[14];        // 60: bit n: fixed form n (112 bits)
    BYTE m_NewsSourceRight[8];      // 74: bit n: news source key n (0-63)
    BYTE m_FunctionRight;           // 82: FUNCTION_RIGHT_ bits
    BYTE m_byReserved[200];         // 83: carried unchanged
    BYTE m_byPadding;               // 283
    INT32 m_nNewsRight;             // 284: non-zero: may receive news at all
    DWORD m_dwUserLevel;            // 288: low byte a USER_LEVEL_ value, the rest 0
    // clang-format on

    CUserRightInfo() { memset(static_cast<void*>(this), 0, USER_RIGHT_INFO_SIZE); }
    ~CUserRightInfo() {}
    // Whole copies: every byte equality compares is carried, the padding byte too.
    CUserRightInfo(const CUserRightInfo& other) { CopyRights(other); }
    CUserRightInfo& operator=(const CUserRightInfo& other)
    {
        CopyRights(other);
        return *this;
    }
    BOOL operator==(const CUserRightInfo& other) const { return memcmp(this, &other, USER_RIGHT_INFO_SIZE) == 0; }
    BOOL operator!=(const CUserRightInfo& other) const { return !(*this == other); }

    // Writes the exchange codes (0 to 63, ascending) whose right is set into
    // pbyCodes until nCapacity codes are written; returns how many were.
    int GetExchangeList(BYTE* pbyCodes, BYTE nCapacity) const
    {
        int nCount = 0;
        if (pbyCodes == NULL)
            return 0;
        for (int nCode = 0; nCode < 64 && nCount < nCapacity; ++nCode)
        {
            if (Gf_IsRightBitSet(m_ExchangeRight, sizeof(m_ExchangeRight), nCode))
                pbyCodes[nCount++] = BYTE(nCode);
        }
        return nCount;
    }

    BYTE GetUserLevel() const { return BYTE(m_dwUserLevel & 0xFF); }

private:
    void CopyRights(const CUserRightInfo& other)
    {
        if (&other != this)
            memcpy(static_cast<void*>(this), &other, USER_RIGHT_INFO_SIZE);
    }
};

struct CClientInfo : public CUserRightInfo
{
    // clang-format off
    INT32 m_nStartTime;             // 292: first day of the account
    INT32 m_nEndTime;               // 296: last day of the account
    INT32 m_nOptionA;               // 300: option flag A (user edit dialog)
    BYTE m_byOptionChoice;          // 304: 0, 1 or 2
    BYTE m_byOptionB;               // 305: 0 or 1
    BYTE m_byServerData[802];       // 306: filled by the server, carried unchanged
    // clang-format on

    CClientInfo() { memset(static_cast<void*>(this), 0, CLIENT_INFO_SIZE); }
    ~CClientInfo() {}
    CClientInfo(const CClientInfo& other) : CUserRightInfo() { CopyRecord(other); }
    CClientInfo& operator=(const CClientInfo& other)
    {
        CopyRecord(other);
        return *this;
    }
    BOOL operator==(const CClientInfo& other) const { return memcmp(this, &other, CLIENT_INFO_SIZE) == 0; }
    BOOL operator!=(const CClientInfo& other) const { return !(*this == other); }

    CTime GetStartTime() const { return CTime::FromTime32(m_nStartTime); }
    CTime GetEndTime() const { return CTime::FromTime32(m_nEndTime); }
    // Times outside the 32-bit range are stored as 0.
    void SetStartTime(const CTime& time) { m_nStartTime = ToTime32(time); }
    void SetEndTime(const CTime& time) { m_nEndTime = ToTime32(time); }

private:
    void CopyRecord(const CClientInfo& other)
    {
        if (&other != this)
            memcpy(static_cast<void*>(this), &other, CLIENT_INFO_SIZE);
    }
    static INT32 ToTime32(const CTime& time)
    {
        return CTime::IsTime32Range(time.GetTime()) ? INT32(time.GetTime()) : 0;
    }
};
#pragma pack(pop)

// The fields' places are part of the wire and file layout.
static_assert(sizeof(CUserRightInfo) == USER_RIGHT_INFO_SIZE, "rights part is 292 bytes");
static_assert(sizeof(CClientInfo) == CLIENT_INFO_SIZE, "client information record is 1108 bytes");
#if defined(__GNUC__)
#pragma GCC diagnostic push
// CClientInfo extends the rights part: offsetof is exact for this plain, non-virtual layout.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
// clang-format off
static_assert(offsetof(CUserRightInfo, m_szUserName) == 0, "rights part layout");
static_assert(offsetof(CUserRightInfo, m_szPassword) == 31, "rights part layout");
static_assert(offsetof(CUserRightInfo, m_ExchangeRight) == 52, "rights part layout");
static_assert(offsetof(CUserRightInfo, m_FixFormRight) == 60, "rights part layout");
static_assert(offsetof(CUserRightInfo, m_NewsSourceRight) == 74, "rights part layout");
static_assert(offsetof(CUserRightInfo, m_FunctionRight) == 82, "rights part layout");
static_assert(offsetof(CUserRightInfo, m_byReserved) == 83, "rights part layout");
static_assert(offsetof(CUserRightInfo, m_byPadding) == 283, "rights part layout");
static_assert(offsetof(CUserRightInfo, m_nNewsRight) == 284, "rights part layout");
static_assert(offsetof(CUserRightInfo, m_dwUserLevel) == 288, "rights part layout");
static_assert(offsetof(CClientInfo, m_ExchangeRight) == 52, "client information layout");
static_assert(offsetof(CClientInfo, m_nNewsRight) == 284, "client information layout");
static_assert(offsetof(CClientInfo, m_nStartTime) == 292, "client information layout");
static_assert(offsetof(CClientInfo, m_nEndTime) == 296, "client information layout");
static_assert(offsetof(CClientInfo, m_nOptionA) == 300, "client information layout");
static_assert(offsetof(CClientInfo, m_byOptionChoice) == 304, "client information layout");
static_assert(offsetof(CClientInfo, m_byOptionB) == 305, "client information layout");
static_assert(offsetof(CClientInfo, m_byServerData) == 306, "client information layout");
// clang-format on
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// News keys: a news id with a flag in bit 0 (the news views' and the news
// database's maps and caches).
inline DWORD Gf_MakeNewsKey(WORD wFlag, DWORD dwNewsId)
{
    return (dwNewsId << 1) | (DWORD(wFlag) & 1);
}
inline DWORD Gf_GetNewsIdFromKey(DWORD dwKey)
{
    return dwKey >> 1;
}
inline DWORD Gf_GetLowBit(DWORD dwValue)
{
    return dwValue & 1;
}
