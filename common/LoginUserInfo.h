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

// Wire form of the login block: the login request carries four fields with
// each byte reduced (modulo 256) by the field's amount; the server and the
// terminal's restore add them back. The other bytes go as they are. The
// amounts are shared with the information server: never change them.
const BYTE LOGIN_WIRE_USER_ID_AMOUNT = 0x1B;  // bytes 0-31
const BYTE LOGIN_WIRE_PASSWORD_AMOUNT = 0x2D; // bytes 32-63
const BYTE LOGIN_WIRE_VERSION_AMOUNT = 0x07;  // bytes 64-65
const BYTE LOGIN_WIRE_RESERVED_AMOUNT = 0x35; // bytes 66-105
const size_t LOGIN_WIRE_FORM_END = 106;       // bytes from here on are not changed

// The amount of one byte of the block (0 for the bytes sent as they are).
inline BYTE Gf_LoginWireAmount(size_t nOffset)
{
    if (nOffset < 32)
        return LOGIN_WIRE_USER_ID_AMOUNT;
    if (nOffset < 64)
        return LOGIN_WIRE_PASSWORD_AMOUNT;
    if (nOffset < 66)
        return LOGIN_WIRE_VERSION_AMOUNT;
    if (nOffset < LOGIN_WIRE_FORM_END)
        return LOGIN_WIRE_RESERVED_AMOUNT;
    return 0;
}

#pragma pack(push, 1)
// The body of the server-information request 'i'/1 and the head of its reply
// (64 bytes, little-endian unless marked).
struct QUOVEX_UPDATE_INFO
{
    // clang-format off
    BYTE m_byUnused1[2] = {};       // 0
    WORD m_wPort = 0;               // 2: reply: port of the update server
    DWORD m_dwAddress = 0;          // 4: reply: IPv4 address, network byte order
    BYTE m_byUnused2[8] = {};       // 8
    WORD m_wVersion[3] = {};        // 16: request: our first three version numbers; reply: the server's
    BYTE m_byUnused3[6] = {};       // 22
    char m_szName[30] = {};         // 28: request: the user id; reply: the update server's name
    BYTE m_byAction = 0;            // 58: reply: QUOVEX_ACTION_ values
    BYTE m_byUnused4 = 0;           // 59
    DWORD m_dwCategory = 0;         // 60: product category
    // clang-format on
};
#pragma pack(pop)

static_assert(sizeof(QUOVEX_UPDATE_INFO) == 64, "update information is 64 bytes");
static_assert(offsetof(QUOVEX_UPDATE_INFO, m_dwAddress) == 4, "update information layout");
static_assert(offsetof(QUOVEX_UPDATE_INFO, m_wVersion) == 16, "update information layout");
static_assert(offsetof(QUOVEX_UPDATE_INFO, m_szName) == 28, "update information layout");
static_assert(offsetof(QUOVEX_UPDATE_INFO, m_byAction) == 58, "update information layout");
static_assert(offsetof(QUOVEX_UPDATE_INFO, m_dwCategory) == 60, "update information layout");

// Actions of the server-information reply.
const BYTE QUOVEX_ACTION_NONE = 0;
const BYTE QUOVEX_ACTION_UPDATE_OFFERED = 1;
const BYTE QUOVEX_ACTION_UPDATE_REQUIRED = 2;
const BYTE QUOVEX_ACTION_OTHER_SERVER = 3;
const BYTE QUOVEX_ACTION_WRONG_USER = 4;
