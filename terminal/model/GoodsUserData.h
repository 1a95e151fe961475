#pragma once
// The user's own data about goods, kept by the goods manager in
// Data\Quote\usrcode.dat under the user directory (little-endian):
//
//   offset 0   u32  magic 0x55535243 (the bytes "CRSU")
//          4   u8   low byte of the user-code count
//          5   u8   reserved, written 0, ignored on reading
//          6   u16  user-code count u
//          8   u16  note count n
//         10   u16  indicator-record count i
//         12   u x 10 bytes  user codes (USERCODE_RECORD)
//          …   n x 54 bytes  notes (GOODS_NOTE_RECORD)
//          …   i x 44 bytes  indicator choices (GOODS_INDEX_RECORD)
#include "FrameworkDefs.h"

#include <stddef.h>

const DWORD USRCODE_MAGIC = 0x55535243;
#define USRCODE_FILE_NAME "Data\\Quote\\usrcode.dat"

// A user code is 1 to 6 characters, a note at most 50, a formula name at most 13.
const int MAX_USER_CODE_CHARS = 6;
const int MAX_GOODS_NOTE_CHARS = 50;
const int MAX_FORMULA_NAME_CHARS = 13;
// Buffers of GetUserCode and GetGoodsNote, with the terminating zero.
const int USER_CODE_SIZE = 8;
const int GOODS_NOTE_SIZE = 52;

// Six line values of an indicator; this value marks "no value".
const int GOODS_INDEX_VALUES = 6;
const float GOODS_INDEX_NO_VALUE = 2147483648.0f;

#pragma pack(push, 1)
struct USRCODE_FILE_HEADER
{
    DWORD m_dwMagic;
    BYTE m_byUserCodeCountLow;
    BYTE m_byReserved;
    WORD m_wUserCodeCount;
    WORD m_wNoteCount;
    WORD m_wIndexCount;
};

struct USERCODE_RECORD
{
    WORD m_wGoodsId;
    char m_szCode[USER_CODE_SIZE]; // upper case, terminated
};

struct GOODS_NOTE_RECORD
{
    WORD m_wGoodsId;
    char m_szNote[GOODS_NOTE_SIZE]; // terminated
};

struct GOODS_INDEX_RECORD
{
    WORD m_wGoodsId;
    char m_szFormula[MAX_FORMULA_NAME_CHARS + 1]; // terminated
    INT32 m_time;                                 // last computation, seconds since 1970 UTC
    float m_fValues[GOODS_INDEX_VALUES];          // values of the last bar
};
#pragma pack(pop)

static_assert(sizeof(USRCODE_FILE_HEADER) == 12, "usrcode.dat header is 12 bytes");
static_assert(offsetof(USRCODE_FILE_HEADER, m_wUserCodeCount) == 6, "usrcode.dat header layout");
static_assert(offsetof(USRCODE_FILE_HEADER, m_wIndexCount) == 10, "usrcode.dat header layout");
static_assert(sizeof(USERCODE_RECORD) == 10, "user-code record is 10 bytes");
static_assert(sizeof(GOODS_NOTE_RECORD) == 54, "note record is 54 bytes");
static_assert(sizeof(GOODS_INDEX_RECORD) == 44, "indicator record is 44 bytes");
static_assert(offsetof(GOODS_INDEX_RECORD, m_time) == 16, "indicator record layout");
static_assert(offsetof(GOODS_INDEX_RECORD, m_fValues) == 20, "indicator record layout");
