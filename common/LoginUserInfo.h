#pragma once
// LOGIN_USER_INFO: the 180-byte login block (little-endian). The session object
// keeps it, the login request carries it in its wire form and the terminal hands
// a restored copy of it to the receive library.
#include "FrameworkDefs.h"

#include <stddef.h>

#pragma pack(push, 1)
struct LOGIN_USER_INFO
{
    // clang-format off
    char m_szUserId[32] = {};       // 0: zero-terminated, zero-padded
    char m_szPassword[32] = {};     // 32: zero-terminated, zero-padded
    WORD m_wVersion = 0;            // 64: first version number * 100 + second (2.19 gives 219)
    BYTE m_byReserved1[40] = {};    // 66: zero
    BYTE m_byEdition = 0;           // 106: 2 for the bank edition (product category 2), else 0
    BYTE m_byFlag = 0;              // 107: 1
    BYTE m_byReserved2[72] = {};    // 108: zero
    // clang-format on
};
#pragma pack(pop)

// clang-format off
static_assert(sizeof(LOGIN_USER_INFO) == 180, "login block is 180 bytes");
static_assert(offsetof(LOGIN_USER_INFO, m_szPassword) == 32, "login block layout");
static_assert(offsetof(LOGIN_USER_INFO, m_wVersion) == 64, "login block layout");
static_assert(offsetof(LOGIN_USER_INFO, m_byReserved1) == 66, "login block layout");
static_assert(offsetof(LOGIN_USER_INFO, m_byEdition) == 106, "login block layout");
static_assert(offsetof(LOGIN_USER_INFO, m_byFlag) == 107, "login block layout");
static_assert(offsetof(LOGIN_USER_INFO, m_byReserved2) == 108, "login block layout");
// clang-format on
