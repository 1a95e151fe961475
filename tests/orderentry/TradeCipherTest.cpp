/*
 * Tests the DES block functions, the CRC-16, the drawing of session keys and the initial link key
 * setting. Fixed known answers come first, and properties and a slow bitwise reference cover
 * random data. The DES calls share one current key schedule: Gf_DesSetKey replaces it and later
 * block calls use it until the next key, so the order of calls inside a test matters. The block
 * functions work in place, which is why tests keep a copy of the plain bytes. The fixture prepares
 * the cipher before each test and restores the default link key afterwards.
 */
#include "TradeCipher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
// pszHex must hold at least 2 * nBytes digits, as the length is not checked here. The width in
// "%2x" stops each read after one byte: "85E8" gives 0x85, then 0xE8.
void FromHex(const char* pszHex, BYTE* pOut, int nBytes)
{
    for (int i = 0; i < nBytes; i++)
    {
        unsigned int v = 0;
        sscanf(pszHex + 2 * i, "%2x", &v);
        pOut[i] = static_cast<BYTE>(v);
    }
}

// Upper case only, so the expected strings must be upper case too: they are compared as text.
std::string ToHex(const BYTE* p, int n)
{
    static const char s_szDigits[] = "0123456789ABCDEF";
    std::string str;
    for (int i = 0; i < n; i++)
    {
        str += s_szDigits[p[i] >> 4];
        str += s_szDigits[p[i] & 15];
    }
    return str;
}

// Bit by bit, as the checksum is defined: an independent reference for the table form.
WORD ReferenceCrc16(const BYTE* p, int n)
{
    WORD wCrc = 0;
    for (int i = 0; i < n; i++)
    {
        // The byte enters at the top because bits are taken highest first. For the single byte
        // 0x01 the register starts at 0x0100, seven shifts bring it to 0x8000, and the eighth
        // drops that bit and leaves 0x1021.
        wCrc ^= static_cast<WORD>(p[i] << 8);
        for (int bit = 0; bit < 8; bit++)
            wCrc = (wCrc & 0x8000) ? static_cast<WORD>((wCrc << 1) ^ 0x1021) : static_cast<WORD>(wCrc << 1);
    }
    return wCrc;
}

// Each string is 16 hex digits, one 8-byte block. Plain and cipher each serve as input for one
// direction and as the expected result of the other.
struct DesVector
{
    const char* pszKey;
    const char* pszPlain;
    const char* pszCipher;
};

// Published known-answer values of single DES.
const DesVector s_desVectors[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
    {"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"}, // "Now is t"
    {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"3000000000000000", "1000000000000001", "958E6E627A05557B"},
};

class TradeCipherTest : public ::testing::Test
{
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs on a cipher
    // that failed to initialise.
    void SetUp() override { ASSERT_EQ(0, Gf_DesInit(0)); }
    // The link key setting outlives a test. Without this, a later check of the default would
    // depend on the order of the tests.
    void TearDown() override { Gf_SetInitialLinkKey(TRADE_DEFAULT_LINK_KEY); }
};
}

TEST_F(TradeCipherTest, DesKnownAnswersBothWays)
{
    for (const DesVector& v : s_desVectors)
    {
        SCOPED_TRACE(v.pszKey);
        BYTE byKey[8], byBlock[8];
        FromHex(v.pszKey, byKey, 8);
        FromHex(v.pszPlain, byBlock, 8);
        Gf_DesSetKey(byKey);
        Gf_DesEncryptBlock(byBlock);
        // ToHex returns a std::string, so this compares text; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(v.pszCipher, ToHex(byBlock, 8));
        Gf_DesDecryptBlock(byBlock);
        EXPECT_EQ(v.pszPlain, ToHex(byBlock, 8));
    }
}

TEST_F(TradeCipherTest, KeyParityBitsAreIgnored)
{
    BYTE byKey[8], byBlock[8];
    FromHex("133457799BBCDFF1", byKey, 8);
    // The lowest bit of each key byte is its parity bit and takes no part in the schedule. 0x13
    // becomes 0x12 and 0xF1 becomes 0xF0, yet the cipher text must stay that of the unchanged key.
    for (BYTE& by : byKey)
        by ^= 0x01;
    FromHex("0123456789ABCDEF", byBlock, 8);
    Gf_DesSetKey(byKey);
    Gf_DesEncryptBlock(byBlock);
    EXPECT_EQ("85E813540F0AB405", ToHex(byBlock, 8));
}

TEST_F(TradeCipherTest, ComplementPropertyAndRoundTripOverRandomKeys)
{
    // DES(~k, ~p) = ~DES(k, p) follows from the expansion, the key schedule and
    // the XOR of the rounds: a wrong bit order there breaks it for some block.
    std::mt19937 rng(20240607);
    for (int n = 0; n < 300; n++)
    {
        BYTE byKey[8], byPlain[8], byBlock[8], byNotKey[8], byNotBlock[8];
        for (int i = 0; i < 8; i++)
        {
            byKey[i] = static_cast<BYTE>(rng());
            byPlain[i] = static_cast<BYTE>(rng());
            // The operator ~ widens to int, so the cast is needed to get a byte back: ~0x0F is
            // 0xFFFFFFF0, cut to 0xF0.
            byNotKey[i] = static_cast<BYTE>(~byKey[i]);
            byNotBlock[i] = static_cast<BYTE>(~byPlain[i]);
        }
        memcpy(byBlock, byPlain, 8);
        Gf_DesSetKey(byKey);
        Gf_DesEncryptBlock(byBlock);
        // A cipher that left the block unchanged would pass both the complement check and the
        // round trip; this line catches it.
        EXPECT_NE(0, memcmp(byBlock, byPlain, 8));
        Gf_DesSetKey(byNotKey);
        Gf_DesEncryptBlock(byNotBlock);
        for (int i = 0; i < 8; i++)
            ASSERT_EQ(static_cast<BYTE>(~byBlock[i]), byNotBlock[i]) << "key " << ToHex(byKey, 8);
        // The complemented key is still current here, so the first key must be set again before
        // deciphering.
        Gf_DesSetKey(byKey);
        Gf_DesDecryptBlock(byBlock);
        ASSERT_EQ(0, memcmp(byBlock, byPlain, 8)) << "key " << ToHex(byKey, 8);
    }
}

TEST_F(TradeCipherTest, ScheduleStaysCurrentUntilTheNextKey)
{
    BYTE byKey1[8], byKey2[8], byA[8], byB[8];
    FromHex("133457799BBCDFF1", byKey1, 8);
    FromHex("0E329232EA6D0D73", byKey2, 8);
    FromHex("0123456789ABCDEF", byA, 8);
    FromHex("8787878787878787", byB, 8);
    Gf_DesSetKey(byKey1);
    Gf_DesEncryptBlock(byA);
    Gf_DesEncryptBlock(byB); // still under key 1: not the known value of key 2
    EXPECT_EQ("85E813540F0AB405", ToHex(byA, 8));
    EXPECT_NE("0000000000000000", ToHex(byB, 8));
    Gf_DesSetKey(byKey2);
    FromHex("8787878787878787", byB, 8);
    Gf_DesEncryptBlock(byB);
    EXPECT_EQ("0000000000000000", ToHex(byB, 8));
}

TEST_F(TradeCipherTest, BlockRunsLeaveThePartialTailPlain)
{
    BYTE byKey[8];
    FromHex("133457799BBCDFF1", byKey, 8);
    BYTE byData[20];
    for (int i = 0; i < 20; i++)
        byData[i] = static_cast<BYTE>(0x30 + i);
    BYTE byPlain[20];
    memcpy(byPlain, byData, 20);
    Gf_DesSetKey(byKey);
    // 20 bytes are two whole blocks, 0 to 15, and a tail of four bytes, 16 to 19.
    Gf_DesEncryptBlocks(byData, 20);
    EXPECT_NE(0, memcmp(byData, byPlain, 8));
    EXPECT_NE(0, memcmp(byData + 8, byPlain + 8, 8));
    EXPECT_EQ(0, memcmp(byData + 16, byPlain + 16, 4));
    // Each block on its own (electronic code book).
    BYTE bySecond[8];
    memcpy(bySecond, byPlain + 8, 8);
    Gf_DesEncryptBlock(bySecond);
    EXPECT_EQ(0, memcmp(bySecond, byData + 8, 8));
    Gf_DesDecryptBlocks(byData, 20);
    // Compares all 20 bytes, so deciphering must leave the tail alone as well.
    EXPECT_EQ(0, memcmp(byData, byPlain, 20));

    // Shorter than one block: nothing is enciphered.
    BYTE bySeven[7] = {1, 2, 3, 4, 5, 6, 7};
    Gf_DesEncryptBlocks(bySeven, 7);
    const BYTE byExpected[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(0, memcmp(bySeven, byExpected, 7));
}

TEST_F(TradeCipherTest, LongRunsMatchBlockByBlock)
{
    // "Now is the time for all " twice: six blocks, enciphered four side by side and two alone.
    BYTE byKey[8];
    FromHex("0123456789ABCDEF", byKey, 8);
    BYTE byText[48];
    memcpy(byText, "Now is the time for all Now is the time for all ", 48);
    Gf_DesSetKey(byKey);
    Gf_DesEncryptBlocks(byText, 48);
    // Equal plain blocks give equal cipher blocks under one key, so blocks 4 to 6 must repeat
    // blocks 1 to 3. That ties the block at the end of the group of four, and the two done alone,
    // to the same known values.
    const std::string strOnce = "3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53";
    EXPECT_EQ(strOnce + strOnce, ToHex(byText, 48));
    Gf_DesDecryptBlocks(byText, 48);
    EXPECT_EQ(0, memcmp(byText, "Now is the time for all Now is the time for all ", 48));

    std::mt19937 rng(5);
    // 1003 bytes are 125 blocks and 3 spare bytes; 125 is 31 groups of four and one block left
    // over, so a single run covers groups, a lone block and a tail.
    std::vector<BYTE> run(1003), single;
    for (BYTE& by : run)
        by = static_cast<BYTE>(rng());
    single = run;
    Gf_DesEncryptBlocks(run.data(), 1003);
    // The last block starts at 992; bytes 1000 to 1002 stay plain in both copies, so the whole
    // vectors can be compared. The key set above is still current.
    for (int i = 0; i + 8 <= 1003; i += 8)
        Gf_DesEncryptBlock(single.data() + i);
    EXPECT_TRUE(run == single);
    Gf_DesDecryptBlocks(run.data(), 1003);
    for (int i = 0; i + 8 <= 1003; i += 8)
        Gf_DesDecryptBlock(single.data() + i);
    EXPECT_TRUE(run == single);
}

TEST_F(TradeCipherTest, InitOnceReleaseAndUnknownMode)
{
    EXPECT_EQ(0, Gf_DesInit(0)); // a second call does nothing
    // The mode is checked even though SetUp has already initialised the cipher.
    EXPECT_EQ(-1, Gf_DesInit(1));
    Gf_DesRelease();
    // Setting a key builds the tables again when they were released.
    BYTE byKey[8], byBlock[8];
    FromHex("133457799BBCDFF1", byKey, 8);
    FromHex("0123456789ABCDEF", byBlock, 8);
    Gf_DesSetKey(byKey);
    Gf_DesEncryptBlock(byBlock);
    EXPECT_EQ("85E813540F0AB405", ToHex(byBlock, 8));
    EXPECT_EQ(0, Gf_DesInit(0));
}

TEST_F(TradeCipherTest, Crc16CheckValueAndLimits)
{
    const BYTE* pCheck = reinterpret_cast<const BYTE*>("123456789");
    // The usual check value for polynomial 0x1021 with a zero start value and no bit reflection.
    EXPECT_EQ(0x31C3, Gf_Crc16(pCheck, 9));
    EXPECT_EQ(0, Gf_Crc16(pCheck, 0));
    EXPECT_EQ(0, Gf_Crc16(nullptr, 0));
    // One byte more than the longest accepted length, 5120. The non-zero result at 5120 shows that
    // the 0 at 5121 comes from the limit and not from the data.
    BYTE byBig[5121];
    memset(byBig, 0x5A, sizeof(byBig));
    EXPECT_EQ(0, Gf_Crc16(byBig, 5121));
    EXPECT_NE(0, Gf_Crc16(byBig, 5120));
    EXPECT_EQ(ReferenceCrc16(byBig, 5120), Gf_Crc16(byBig, 5120));
}

TEST_F(TradeCipherTest, Crc16MatchesBitwiseReferenceAtEveryLengthRemainder)
{
    std::mt19937 rng(77);
    BYTE byData[5120];
    for (BYTE& by : byData)
        by = static_cast<BYTE>(rng());
    // 1 to 8 give every remainder modulo 8; the others sit around 16 and 64, in longer runs and at
    // the upper limit.
    const int nLengths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 63, 64, 65, 131, 1000, 4097, 5119, 5120};
    for (int nLength : nLengths)
        EXPECT_EQ(ReferenceCrc16(byData, nLength), Gf_Crc16(byData, nLength)) << nLength;
    // A flipped bit anywhere changes the checksum.
    const WORD wCrc = Gf_Crc16(byData, 5120);
    // Since 511 is 7 modulo 8, the eleven offsets from 0 to 5110 touch every position within a
    // group of eight bytes.
    for (int i = 0; i < 5120; i += 511)
    {
        byData[i] ^= 0x10;
        EXPECT_NE(wCrc, Gf_Crc16(byData, 5120)) << i;
        // The same XOR restores the byte, so each round differs from the original data by one bit
        // only.
        byData[i] ^= 0x10;
    }
}

TEST_F(TradeCipherTest, SessionKeysAreEightDigitsInRange)
{
    std::set<std::string> keys;
    for (int n = 0; n < 2000; n++)
    {
        char szKey[TRADE_KEY_SIZE + 1];
        // The filler makes sure that the terminator at index 8 is written by the call and was not
        // there by chance. The check of it comes first because atol and the set read up to it.
        memset(szKey, 'x', sizeof(szKey));
        Gf_DrawSessionKey(szKey);
        ASSERT_EQ('\0', szKey[8]);
        for (int i = 0; i < 8; i++)
            ASSERT_TRUE(szKey[i] >= '0' && szKey[i] <= '9') << szKey;
        const long nValue = atol(szKey);
        // The lower bound rules out a leading zero, so the number always fills all eight digits.
        ASSERT_GE(nValue, 10000000L);
        ASSERT_LE(nValue, 18999998L);
        keys.insert(szKey);
    }
    // Drawn from a random source: repeats among 2000 draws of 9 million values are rare.
    EXPECT_GT(keys.size(), 1990u);

    const CString strKey = Gf_NewSessionKey();
    ASSERT_EQ(8, strKey.GetLength());
    EXPECT_GE(atol(strKey), 10000000L);
    EXPECT_LE(atol(strKey), 18999998L);
}

TEST_F(TradeCipherTest, InitialLinkKeySetting)
{
    EXPECT_STREQ(TRADE_DEFAULT_LINK_KEY, Gf_GetInitialLinkKey());
    BYTE byKey[8];
    Gf_CopyInitialLinkKey(byKey);
    EXPECT_EQ(0, memcmp(byKey, "PLOWMEDU", 8));

    struct Case
    {
        const char* pszSetting;
        const char* pszText;
        BYTE byKey[8];
    };
    // Longer settings are cut to eight characters, in the text read back as well as in the key
    // bytes; shorter ones are padded with zero bytes.
    const Case cases[] = {
        {"ABCDEFGH", "ABCDEFGH", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
        {"KEY", "KEY", {'K', 'E', 'Y', 0, 0, 0, 0, 0}},
        {"0123456789", "01234567", {'0', '1', '2', '3', '4', '5', '6', '7'}},
        {"", "", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Gf_SetInitialLinkKey(c.pszSetting);
        EXPECT_STREQ(c.pszText, Gf_GetInitialLinkKey());
        // byKey still holds the previous case, so the padding must really be written: after
        // "ABCDEFGH", the key "KEY" has to clear the last five bytes.
        Gf_CopyInitialLinkKey(byKey);
        EXPECT_EQ(0, memcmp(byKey, c.byKey, 8)) << c.pszSetting;
    }
}
