/*
 * Encrypts and decrypts 8-byte blocks in place, draws session keys, holds the initial link key and
 * computes the packet checksum. The lookup tables are built on first use and shared by all calls.
 * Gf_DesSetKey fills an encrypting and a decrypting schedule, and the block calls pass one of them
 * to CryptBlocks, which is the same code for both directions. Tables and schedules are
 * process-wide and have no lock, so the key must be set before the blocks that need it, on the
 * same thread.
 */
#include "TradeCipher.h"

#include <bcrypt.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <new>

// DES as FIPS 46-3 gives it. Bits are numbered from 1 at the most significant
// bit of the first byte. The rounds keep both halves rotated right by one bit,
// so that each S-box input of the expansion is a plain 6-bit field of one of
// two words. The initial and final permutations are done by five exchanges of
// bit groups between the two 32-bit halves.

namespace
{
// Entry j - 1 names the input bit that becomes output bit j, counted from 1 at the most
// significant bit. The first entry, 16, sends input bit 16 to output bit 1.
const BYTE s_byRoundPerm[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// The first 28 entries fill half c and the last 28 half d. Bits 8, 16, 24 and so on up to 64 do
// not occur, which is why parity has no effect on the schedule.
const BYTE s_byKeyPerm1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                               35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                               46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

const BYTE s_byKeyPerm2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                               26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                               51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// Left rotations of c and d before each round's subkey is taken. They add up to 28, a full turn of
// each half.
const BYTE s_byKeyShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Each box holds four rows of 16 values one after another, read as row * 16 + column.
const BYTE s_bySBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8, 14, 6,  11, 3,  4, 9, 7, 2,  13, 12, 0, 5, 10, 3,  13, 4,  7, 15, 2,  8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0,  14, 7, 11, 10, 4,  13, 1, 5, 8, 12, 6,  9,  3, 2, 15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0, 8, 13, 3,  12, 9, 7, 5, 10, 6, 1, 13, 0,  11, 7, 4, 9, 1,  10, 14, 3, 5, 12, 2,  15, 8, 6,
     1, 4,  11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5,  9, 2, 6,  11, 13, 8, 1, 4, 10, 7,  9,  5, 0, 15, 14, 2,  3, 12},
    {13, 2, 8, 4, 6,  15, 11, 1, 10, 9,  3,  14, 5, 0, 12, 7, 1, 15, 13, 8, 10, 3, 7,  4,  12, 5, 6, 11, 0, 14, 9, 2, 7,
     11, 4, 1, 9, 12, 14, 2,  0, 6,  10, 13, 15, 3, 5, 8,  2, 1, 14, 7,  4, 10, 8, 13, 15, 12, 9, 0, 3,  5, 6,  11}};

// Tables built by Gf_DesInit.
struct DesTables
{
    uint32_t m_dwSp[8][64]; // S-box i then P, rotated right by one
};

// Null until Gf_DesInit succeeds and again after Gf_DesRelease; this module owns the memory.
DesTables* s_pTables = nullptr;
uint32_t s_dwKeyA[16];        // subkey fields of S-boxes 1, 3, 5, 7
uint32_t s_dwKeyB[16];        // subkey fields of S-boxes 8, 2, 4, 6
uint32_t s_dwDecryptKeyA[16]; // the same in reverse order
uint32_t s_dwDecryptKeyB[16];

// n must be from 1 to 31: with 0 the second shift would be by 32 bits, which is undefined. The
// callers use 1, 4 and 31.
inline uint32_t RotateRight(uint32_t dw, int n)
{
    return (dw >> n) | (dw << (32 - n));
}

void BuildTables(DesTables& t)
{
    for (int s = 0; s < 8; s++)
    {
        for (int x = 0; x < 64; x++)
        {
            // The outer two bits of x choose the row and the middle four the column: x = 35
            // (100011) gives row 3, column 1.
            const int nRow = ((x >> 4) & 2) | (x & 1);
            const int nCol = (x >> 1) & 15;
            // Puts the four output bits where box s belongs in the 32-bit word, box 0 at the top.
            // For s = 0 and x = 0 the value 14 becomes 0xE0000000, the permutation makes it
            // 0x00808200 and the rotation stores 0x00404100.
            const uint32_t dwOut = static_cast<uint32_t>(s_bySBoxes[s][nRow * 16 + nCol]) << (28 - 4 * s);
            uint32_t dwPerm = 0;
            for (int j = 1; j <= 32; j++)
                if (dwOut & (1U << (32 - s_byRoundPerm[j - 1])))
                    dwPerm |= 1U << (32 - j);
            t.m_dwSp[s][x] = RotateRight(dwPerm, 1);
        }
    }
}

// Built byte by byte with the most significant first, so the result does not depend on the
// processor's byte order or on the alignment of p.
inline uint32_t LoadWord(const BYTE* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

inline void StoreWord(BYTE* p, uint32_t dw)
{
    p[0] = static_cast<BYTE>(dw >> 24);
    p[1] = static_cast<BYTE>(dw >> 16);
    p[2] = static_cast<BYTE>(dw >> 8);
    p[3] = static_cast<BYTE>(dw);
}

// Exchanges the bits of a selected by (mask << n) with the bits of b selected by mask.
inline void ExchangeBits(uint32_t& a, uint32_t& b, int n, uint32_t dwMask)
{
    // t marks the positions where the two groups differ, and flipping those in both words swaps
    // them. With a = 0xF0, b = 0, n = 4 and mask 0x0F, t is 0x0F, so b becomes 0x0F and a becomes
    // 0. Doing it twice restores both words.
    const uint32_t t = ((a >> n) ^ b) & dwMask;
    b ^= t;
    a ^= t << n;
}

inline void InitialPermutation(uint32_t& l, uint32_t& r)
{
    ExchangeBits(l, r, 4, 0x0F0F0F0F);
    ExchangeBits(l, r, 16, 0x0000FFFF);
    ExchangeBits(r, l, 2, 0x33333333);
    ExchangeBits(r, l, 8, 0x00FF00FF);
    ExchangeBits(l, r, 1, 0x55555555);
}

// Each exchange is its own inverse, so the five steps of InitialPermutation in reverse order undo
// it. A change in one function needs the mirrored change in the other.
inline void FinalPermutation(uint32_t& l, uint32_t& r)
{
    ExchangeBits(l, r, 1, 0x55555555);
    ExchangeBits(r, l, 8, 0x00FF00FF);
    ExchangeBits(r, l, 2, 0x33333333);
    ExchangeBits(l, r, 16, 0x0000FFFF);
    ExchangeBits(l, r, 4, 0x0F0F0F0F);
}

// Because dwRight is already rotated by one, its top six bits are bits 32 and 1 to 5, the input of
// S-box 1; boxes 3, 5 and 7 follow at steps of eight bits. Four more bits of rotation line up
// boxes 8, 2, 4 and 6 in the same places. Each table entry sets only its own box's output bits, so
// XOR joins them without collisions.
inline uint32_t RoundFunction(const DesTables& t, uint32_t dwRight, uint32_t dwKeyA, uint32_t dwKeyB)
{
    const uint32_t a = dwRight ^ dwKeyA;
    const uint32_t b = RotateRight(dwRight, 4) ^ dwKeyB;
    return t.m_dwSp[0][a >> 26] ^ t.m_dwSp[2][(a >> 18) & 63] ^ t.m_dwSp[4][(a >> 10) & 63] ^
           t.m_dwSp[6][(a >> 2) & 63] ^ t.m_dwSp[7][b >> 26] ^ t.m_dwSp[1][(b >> 18) & 63] ^
           t.m_dwSp[3][(b >> 10) & 63] ^ t.m_dwSp[5][(b >> 2) & 63];
}

// N blocks side by side: the rounds of one block wait on table loads, so
// independent blocks fill those gaps (electronic code book allows it).
template <int N>
inline void CryptBlocks(const DesTables& t, BYTE* pBlocks, const uint32_t* pKeyA, const uint32_t* pKeyB)
{
    uint32_t l[N], r[N];
#pragma GCC unroll 4
    for (int b = 0; b < N; b++)
    {
        l[b] = LoadWord(pBlocks + 8 * b);
        r[b] = LoadWord(pBlocks + 8 * b + 4);
        InitialPermutation(l[b], r[b]);
        l[b] = RotateRight(l[b], 1);
        r[b] = RotateRight(r[b], 1);
    }
    // Two rounds a pass let l and r change roles instead of being swapped. The table entries are
    // rotated by one as well, so the halves stay in rotated form through all 16 rounds.
    for (int i = 0; i < 16; i += 2)
    {
#pragma GCC unroll 4
        for (int b = 0; b < N; b++)
            l[b] ^= RoundFunction(t, r[b], pKeyA[i], pKeyB[i]);
#pragma GCC unroll 4
        for (int b = 0; b < N; b++)
            r[b] ^= RoundFunction(t, l[b], pKeyA[i + 1], pKeyB[i + 1]);
    }
#pragma GCC unroll 4
    for (int b = 0; b < N; b++)
    {
        // Undo the one-bit rotation; the final permutation reads R16 before L16.
        l[b] = RotateRight(l[b], 31);
        r[b] = RotateRight(r[b], 31);
        FinalPermutation(r[b], l[b]);
        StoreWord(pBlocks + 8 * b, r[b]);
        StoreWord(pBlocks + 8 * b + 4, l[b]);
    }
}

// Whole blocks of a run, four at a time where it can.
void CryptRun(const DesTables& t, BYTE* pData, int nLength, bool bDecrypt)
{
    const uint32_t* pKeyA = bDecrypt ? s_dwDecryptKeyA : s_dwKeyA;
    const uint32_t* pKeyB = bDecrypt ? s_dwDecryptKeyB : s_dwKeyB;
    int i = 0;
    for (; i + 4 * TRADE_DES_BLOCK <= nLength; i += 4 * TRADE_DES_BLOCK)
        CryptBlocks<4>(t, pData + i, pKeyA, pKeyB);
    for (; i + TRADE_DES_BLOCK <= nLength; i += TRADE_DES_BLOCK)
        CryptBlocks<1>(t, pData + i, pKeyA, pKeyB);
}

// Can still return null when memory is short, so callers test the result before using it.
DesTables* Tables()
{
    if (s_pTables == nullptr)
        Gf_DesInit(0);
    return s_pTables;
}

// CRC-16/XMODEM, four bytes a step: table k gives the effect of a byte that
// is followed by k more bytes.
struct Crc16Tables
{
    uint16_t m_wTable[4][256];
};

constexpr Crc16Tables MakeCrc16Tables()
{
    Crc16Tables t{};
    for (int v = 0; v < 256; v++)
    {
        // Table 0 is the checksum of the single byte v: for v = 1 the set bit reaches the top
        // after seven shifts and the eighth leaves 0x1021.
        uint16_t w = static_cast<uint16_t>(v << 8);
        for (int bit = 0; bit < 8; bit++)
            w = static_cast<uint16_t>((w & 0x8000) ? ((w << 1) ^ 0x1021) : (w << 1));
        t.m_wTable[0][v] = w;
    }
    for (int k = 1; k < 4; k++)
        for (int v = 0; v < 256; v++)
        {
            // Feeds one more zero byte into the entry of the table before. For v = 1, table 1
            // holds 0x2100 ^ 0x1231 = 0x3331, where 0x1231 is table 0 at 0x10.
            const uint16_t w = t.m_wTable[k - 1][v];
            t.m_wTable[k][v] = static_cast<uint16_t>((w << 8) ^ t.m_wTable[0][w >> 8]);
        }
    return t;
}

constexpr Crc16Tables s_crc = MakeCrc16Tables();

// Has no terminating NUL, since a key may use all eight bytes; code that reads it must stop at
// TRADE_KEY_SIZE.
BYTE s_byLinkKey[TRADE_KEY_SIZE] = {'P', 'L', 'O', 'W', 'M', 'E', 'D', 'U'};

typedef BOOLEAN(WINAPI* PFN_RTLGENRANDOM)(PVOID, ULONG);

// Random bytes from the system's cryptographic source.
void FillRandom(BYTE* p, ULONG n)
{
    if (BCRYPT_SUCCESS(BCryptGenRandom(nullptr, p, n, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return;
    // RtlGenRandom is exported under the name SystemFunction036, so it is looked up at run time.
    // The pointer is kept between calls, and the library is not freed here because that could
    // leave the pointer dangling.
    static PFN_RTLGENRANDOM pfnRtlGenRandom = nullptr;
    if (pfnRtlGenRandom == nullptr)
    {
        HMODULE hAdvapi = LoadLibraryA("advapi32.dll");
        if (hAdvapi != nullptr)
            pfnRtlGenRandom = reinterpret_cast<PFN_RTLGENRANDOM>(
                reinterpret_cast<void*>(GetProcAddress(hAdvapi, "SystemFunction036")));
    }
    if (pfnRtlGenRandom != nullptr && pfnRtlGenRandom(p, n))
        return;
    // Neither source answered: a mix of counters keeps the keys changing, at least.
    static uint64_t s_qwState = 0;
    LARGE_INTEGER li;
    QueryPerformanceCounter(&li);
    s_qwState += static_cast<uint64_t>(li.QuadPart) + 0x9E3779B97F4A7C15ULL;
    for (ULONG i = 0; i < n; i++)
    {
        uint64_t z = (s_qwState += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        p[i] = static_cast<BYTE>(z ^ (z >> 31));
    }
}
}

int Gf_DesInit(int nMode)
{
    if (nMode != 0)
        return -1;
    if (s_pTables != nullptr)
        return 0;
    // The nothrow form turns a memory shortage into -1. s_pTables is set only after BuildTables
    // has filled every entry, so a non-null pointer means finished tables.
    DesTables* pTables = new (std::nothrow) DesTables;
    if (pTables == nullptr)
        return -1;
    BuildTables(*pTables);
    s_pTables = pTables;
    return 0;
}

// With a null key, or when the tables can't be built, it returns early and the previous schedule
// stays current.
void Gf_DesSetKey(const BYTE* pKey)
{
    if (pKey == nullptr || Tables() == nullptr)
        return;
    // Key bit 1 lands at position 63, so bit n is read by a shift of 64 - n.
    const uint64_t qwKey = (static_cast<uint64_t>(LoadWord(pKey)) << 32) | LoadWord(pKey + 4);
    uint32_t c = 0;
    uint32_t d = 0;
    for (int j = 0; j < 28; j++)
    {
        c = (c << 1) | static_cast<uint32_t>((qwKey >> (64 - s_byKeyPerm1[j])) & 1);
        d = (d << 1) | static_cast<uint32_t>((qwKey >> (64 - s_byKeyPerm1[j + 28])) & 1);
    }
    for (int nRound = 0; nRound < 16; nRound++)
    {
        for (int n = 0; n < s_byKeyShifts[nRound]; n++)
        {
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
        }
        const uint64_t qwCd = (static_cast<uint64_t>(c) << 28) | d; // 56 bits, bit 1 at position 55
        uint32_t dwField[8] = {};
        for (int j = 0; j < 48; j++)
        {
            const uint32_t dwBit = static_cast<uint32_t>((qwCd >> (56 - s_byKeyPerm2[j])) & 1);
            // The 48 chosen bits fall into eight 6-bit fields, one per S-box: j = 0 to 5 go to
            // field 0, j = 6 to 11 to field 1.
            dwField[j / 6] = (dwField[j / 6] << 1) | dwBit;
        }
        // The shifts 26, 18, 10 and 2 must match those in RoundFunction, which XORs a whole word
        // of four fields at once.
        s_dwKeyA[nRound] = (dwField[0] << 26) | (dwField[2] << 18) | (dwField[4] << 10) | (dwField[6] << 2);
        s_dwKeyB[nRound] = (dwField[7] << 26) | (dwField[1] << 18) | (dwField[3] << 10) | (dwField[5] << 2);
    }
    for (int nRound = 0; nRound < 16; nRound++)
    {
        s_dwDecryptKeyA[nRound] = s_dwKeyA[15 - nRound];
        s_dwDecryptKeyB[nRound] = s_dwKeyB[15 - nRound];
    }
}

// Tables() builds missing tables but no key schedule, so Gf_DesSetKey must have run before. pBlock
// must have 8 writable bytes.
void Gf_DesEncryptBlock(BYTE* pBlock)
{
    const DesTables* pTables = Tables();
    if (pBlock != nullptr && pTables != nullptr)
        CryptBlocks<1>(*pTables, pBlock, s_dwKeyA, s_dwKeyB);
}

void Gf_DesDecryptBlock(BYTE* pBlock)
{
    const DesTables* pTables = Tables();
    if (pBlock != nullptr && pTables != nullptr)
        CryptBlocks<1>(*pTables, pBlock, s_dwDecryptKeyA, s_dwDecryptKeyB);
}

void Gf_DesEncryptBlocks(BYTE* pData, int nLength)
{
    const DesTables* pTables = Tables();
    if (pData != nullptr && pTables != nullptr)
        CryptRun(*pTables, pData, nLength, false);
}

void Gf_DesDecryptBlocks(BYTE* pData, int nLength)
{
    const DesTables* pTables = Tables();
    if (pData != nullptr && pTables != nullptr)
        CryptRun(*pTables, pData, nLength, true);
}

// Clears the schedules along with the tables. A later cipher call would build the tables again,
// but the key has to be set anew first. Calling it twice does no harm, as deleting null does
// nothing.
void Gf_DesRelease()
{
    delete s_pTables;
    s_pTables = nullptr;
    memset(s_dwKeyA, 0, sizeof(s_dwKeyA));
    memset(s_dwKeyB, 0, sizeof(s_dwKeyB));
    memset(s_dwDecryptKeyA, 0, sizeof(s_dwDecryptKeyA));
    memset(s_dwDecryptKeyB, 0, sizeof(s_dwDecryptKeyB));
}

void Gf_DrawSessionKey(char (&szKey)[TRADE_KEY_SIZE + 1])
{
    // 10000000 plus a number below 8999999, without the bias of a plain modulo.
    const uint32_t dwRange = 8999999;
    // The largest multiple of dwRange that fits in 32 bits: 477 * 8999999 = 4292999523. Draws from
    // there up are repeated, so each remainder is equally likely; fewer than one draw in 2000 is
    // rejected.
    const uint32_t dwLimit = 0xFFFFFFFFU - (0xFFFFFFFFU % dwRange);
    uint32_t dwRandom = 0;
    do
    {
        FillRandom(reinterpret_cast<BYTE*>(&dwRandom), sizeof(dwRandom));
    } while (dwRandom >= dwLimit);
    uint32_t dwValue = 10000000 + dwRandom % dwRange;
    // Fills the digits from the last to the first. The value lies between 10000000 and 18999998,
    // so it has exactly eight digits and needs no padding.
    for (int i = TRADE_KEY_SIZE - 1; i >= 0; i--)
    {
        szKey[i] = static_cast<char>('0' + dwValue % 10);
        dwValue /= 10;
    }
    szKey[TRADE_KEY_SIZE] = '\0';
}

CString Gf_NewSessionKey()
{
    char szKey[TRADE_KEY_SIZE + 1];
    Gf_DrawSessionKey(szKey);
    return CString(szKey);
}

void Gf_SetInitialLinkKey(LPCTSTR pszKey)
{
    // Clearing first keeps the tail of a longer earlier key from staying behind a shorter new one.
    memset(s_byLinkKey, 0, sizeof(s_byLinkKey));
    if (pszKey == nullptr)
        return;
    for (int i = 0; i < TRADE_KEY_SIZE && pszKey[i] != '\0'; i++)
        s_byLinkKey[i] = static_cast<BYTE>(pszKey[i]);
}

// Stops at the first zero byte, so the padding of a short key is not part of the text; a full key
// ends at the size limit.
CString Gf_GetInitialLinkKey()
{
    int nLength = 0;
    while (nLength < TRADE_KEY_SIZE && s_byLinkKey[nLength] != 0)
        nLength++;
    return CString(reinterpret_cast<LPCTSTR>(s_byLinkKey), nLength);
}

// Copies the padding too, so the result is always eight bytes, as Gf_DesSetKey needs; the caller
// provides that much room.
void Gf_CopyInitialLinkKey(BYTE* pKey8)
{
    if (pKey8 != nullptr)
        memcpy(pKey8, s_byLinkKey, TRADE_KEY_SIZE);
}

// Zero can also be a real checksum, as for a body of zero bytes, so it can't serve as proof of bad
// input.
WORD Gf_Crc16(const BYTE* pData, int nLength)
{
    if (pData == nullptr || nLength <= 0 || nLength > 5120)
        return 0;
    uint16_t wCrc = 0;
    int i = 0;
    for (; i + 4 <= nLength; i += 4)
    {
        // The 16-bit checksum so far touches only the first two bytes of the group. Each byte uses
        // the table for the number of bytes that follow it in the group: 3, 2, 1 and 0.
        wCrc = static_cast<uint16_t>(s_crc.m_wTable[3][pData[i] ^ (wCrc >> 8)] ^
                                     s_crc.m_wTable[2][pData[i + 1] ^ (wCrc & 0xFF)] ^ s_crc.m_wTable[1][pData[i + 2]] ^
                                     s_crc.m_wTable[0][pData[i + 3]]);
    }
    // The last one to three bytes go singly through table 0, which gives the same result as the
    // four-byte step.
    for (; i < nLength; i++)
        wCrc = static_cast<uint16_t>((wCrc << 8) ^ s_crc.m_wTable[0][(wCrc >> 8) ^ pData[i]]);
    return wCrc;
}
