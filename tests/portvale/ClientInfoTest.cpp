// The client information record and its rights part: byte places, the
// exchange-rights list, copies, equality, account times and news keys; the
// login block's layout.
#include "ClientInfo.h"
#include "LoginUserInfo.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace
{
// Copies n raw bytes into a vector, so that one EXPECT_EQ compares length and content together and
// prints both sides when they differ.
std::vector<BYTE> BytesOf(const void* p, size_t n)
{
    const BYTE* pBytes = static_cast<const BYTE*>(p);
    return std::vector<BYTE>(pBytes, pBytes + n);
}

// Bit n sits in byte n / 8 at place n % 8, counted from the lowest bit: 63 gives byte 7, mask
// 0x80. There is no range check, so the caller keeps nBit inside the array.
void SetBit(BYTE* pSet, int nBit)
{
    pSet[nBit / 8] |= BYTE(1 << (nBit % 8));
}
} // namespace

TEST(ClientInfo, FieldsLieAtTheirBytes)
{
    CClientInfo info;
    // The expected vector has CLIENT_INFO_SIZE bytes, so this pins the record's size as well as
    // the zeroing of its bytes, padding included.
    EXPECT_EQ(std::vector<BYTE>(CLIENT_INFO_SIZE, 0), BytesOf(&info, sizeof(info)));

    strcpy(info.m_szUserName, "zhang");
    strcpy(info.m_szPassword, "pw");
    SetBit(info.m_ExchangeRight, 63);
    SetBit(info.m_FixFormRight, 111);
    SetBit(info.m_NewsSourceRight, 9);
    info.m_FunctionRight = 0x05;
    info.m_byReserved[0] = 0xA1;
    info.m_byReserved[199] = 0xA2;
    info.m_byPadding = 0xA3;
    info.m_nNewsRight = 0x01020304;
    info.m_dwUserLevel = USER_LEVEL_SUPER;
    info.m_nStartTime = 0x11223344;
    info.m_nEndTime = 0x55667788;
    info.m_nOptionA = 1;
    info.m_byOptionChoice = 2;
    info.m_byOptionB = 1;
    info.m_byServerData[0] = 0xB1;
    info.m_byServerData[801] = 0xB2;

    const BYTE* p = reinterpret_cast<const BYTE*>(&info);
    EXPECT_EQ(0, memcmp(p, "zhang", 6));
    EXPECT_EQ(0, memcmp(p + 31, "pw", 3));
    // Each set's start follows from its bit: 63 / 8 = 7 puts the exchange set at 59 - 7 = 52, 111
    // / 8 = 13 puts the fixed forms at 73 - 13 = 60, and 9 / 8 = 1 puts the news sources at 75 - 1
    // = 74.
    EXPECT_EQ(0x80, p[59]); // exchange 63: bit 7 of the eighth byte
    EXPECT_EQ(0x80, p[73]); // fixed form 111: bit 7 of the fourteenth byte
    EXPECT_EQ(0x02, p[75]); // news source 9: bit 1 of the second byte
    EXPECT_EQ(0x05, p[82]);
    EXPECT_EQ(0xA1, p[83]);
    EXPECT_EQ(0xA2, p[282]);
    EXPECT_EQ(0xA3, p[283]);
    // The number is stored lowest byte first. The padding byte at 283 brings this field to 284, a
    // multiple of four.
    EXPECT_EQ(std::vector<BYTE>({0x04, 0x03, 0x02, 0x01}), BytesOf(p + 284, 4));
    EXPECT_EQ(std::vector<BYTE>({0x02, 0x00, 0x00, 0x00}), BytesOf(p + 288, 4));
    EXPECT_EQ(std::vector<BYTE>({0x44, 0x33, 0x22, 0x11}), BytesOf(p + 292, 4));
    EXPECT_EQ(std::vector<BYTE>({0x88, 0x77, 0x66, 0x55}), BytesOf(p + 296, 4));
    EXPECT_EQ(std::vector<BYTE>({0x01, 0x00, 0x00, 0x00}), BytesOf(p + 300, 4));
    EXPECT_EQ(2, p[304]);
    EXPECT_EQ(1, p[305]);
    EXPECT_EQ(0xB1, p[306]);
    // 306 + 801 = 1107 is the last byte of the 1108-byte record.
    EXPECT_EQ(0xB2, p[1107]);
    EXPECT_EQ(USER_LEVEL_SUPER, info.GetUserLevel());
}

TEST(ClientInfo, AllZeroRecordIsAnOrdinaryUserWithoutRights)
{
    CClientInfo info;
    BYTE byCodes[64];
    EXPECT_EQ(0, info.GetExchangeList(byCodes, 64));
    EXPECT_EQ(USER_LEVEL_ORDINARY, info.GetUserLevel());
    EXPECT_EQ(0, info.m_nNewsRight);
    // The function rights fill one byte, so bits 0 to 7 are the whole set.
    for (int nBit = 0; nBit < 8; ++nBit)
        EXPECT_EQ(0, Gf_IsRightBitSet(&info.m_FunctionRight, 1, nBit));
}

struct ExchangeListCase
{
    std::vector<int> bits;
    // A BYTE, so 255 is the largest room a caller can offer; that is still more than the 64
    // possible codes.
    BYTE nCapacity;
    std::vector<BYTE> expected;
};

class ExchangeListTest : public ::testing::TestWithParam<ExchangeListCase>
{
};

// Runs each row against both the full record and the rights part, which must give the same list
// from the same bits.
TEST_P(ExchangeListTest, WritesSetCodesInOrderUntilFull)
{
    const ExchangeListCase& c = GetParam();
    CClientInfo record;
    CUserRightInfo rights;
    for (int nBit : c.bits)
    {
        SetBit(record.m_ExchangeRight, nBit);
        SetBit(rights.m_ExchangeRight, nBit);
    }
    // A guard after the capacity: nothing is written past it.
    std::vector<BYTE> buffer(size_t(c.nCapacity) + 1, 0xEE);
    // The result is the number of codes written, not the number of bits set: four bits with room
    // for three return 3.
    const int nCount = record.GetExchangeList(buffer.data(), c.nCapacity);
    // Stops here on a wrong count, since the next line uses nCount as an end position in the
    // buffer.
    ASSERT_EQ(int(c.expected.size()), nCount);
    EXPECT_EQ(c.expected, std::vector<BYTE>(buffer.begin(), buffer.begin() + nCount));
    EXPECT_EQ(0xEE, buffer[c.nCapacity]);

    std::vector<BYTE> rightsBuffer(size_t(c.nCapacity) + 1, 0xEE);
    EXPECT_EQ(nCount, rights.GetExchangeList(rightsBuffer.data(), c.nCapacity));
    // Compares the whole buffers, so the unused 0xEE tail must match too.
    EXPECT_EQ(buffer, rightsBuffer);
}

std::vector<int> AllCodes()
{
    std::vector<int> codes;
    for (int n = 0; n < 64; ++n)
        codes.push_back(n);
    return codes;
}

std::vector<BYTE> AllCodeBytes()
{
    std::vector<BYTE> codes;
    for (int n = 0; n < 64; ++n)
        codes.push_back(BYTE(n));
    return codes;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ClientInfo, ExchangeListTest, ::testing::Values(
    ExchangeListCase{{1, 5, 9, 63}, 3, {1, 5, 9}},
    ExchangeListCase{{1, 5, 9, 63}, 4, {1, 5, 9, 63}},
    ExchangeListCase{{1, 5, 9, 63}, 255, {1, 5, 9, 63}},
    ExchangeListCase{{0}, 1, {0}},
    ExchangeListCase{{}, 255, {}},
    ExchangeListCase{AllCodes(), 255, AllCodeBytes()},
    ExchangeListCase{AllCodes(), 1, {0}}));
// clang-format on

TEST(ClientInfo, RightsPartCopyEqualsItsSourceInEveryByte)
{
    CUserRightInfo source;
    strcpy(source.m_szUserName, "li");
    SetBit(source.m_ExchangeRight, 3);
    source.m_byReserved[10] = 7;
    source.m_byPadding = 0x5A; // byte 283: compared by equality, so carried by the copy
    source.m_nNewsRight = 1;
    source.m_dwUserLevel = 1;

    CUserRightInfo copy(source);
    EXPECT_TRUE(copy == source);
    // Compares the raw bytes as well, so the check does not rest on operator== alone.
    EXPECT_EQ(BytesOf(&source, USER_RIGHT_INFO_SIZE), BytesOf(&copy, USER_RIGHT_INFO_SIZE));
    CUserRightInfo assigned;
    assigned = source;
    EXPECT_TRUE(assigned == source);
    EXPECT_EQ(0x5A, assigned.m_byPadding);
}

TEST(ClientInfo, RecordsDifferingOnlyInTheReservedBlockAreNotEqual)
{
    CClientInfo a;
    CClientInfo b;
    strcpy(a.m_szUserName, "wang");
    strcpy(b.m_szUserName, "wang");
    EXPECT_TRUE(a == b);
    b.m_byReserved[123] = 1;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);

    CUserRightInfo ra;
    CUserRightInfo rb;
    rb.m_byReserved[0] = 1;
    EXPECT_FALSE(ra == rb);
}

TEST(ClientInfo, RecordCopyAndAssignmentCarryAll1108Bytes)
{
    CClientInfo source;
    // The factor 7 gives neighbouring bytes different values, so a shifted copy shows. The first
    // zero is at byte 73 (73 * 7 + 1 = 512), past the name and the password, so neither holds a
    // terminator and the copy has to work by size, not by string length.
    for (int i = 0; i < CLIENT_INFO_SIZE; ++i)
        reinterpret_cast<BYTE*>(&source)[i] = BYTE(i * 7 + 1);
    CClientInfo copy(source);
    EXPECT_TRUE(copy == source);
    CClientInfo assigned;
    assigned = source;
    EXPECT_EQ(BytesOf(&source, CLIENT_INFO_SIZE), BytesOf(&assigned, CLIENT_INFO_SIZE));
    // Flipping the last byte of the source shows that the assigned record holds its own data and
    // that equality reads to the end.
    source.m_byServerData[801] ^= 0xFF;
    EXPECT_FALSE(assigned == source);
}

TEST(ClientInfo, AccountTimesAre32BitFieldsReadAsTimes)
{
    CClientInfo info;
    const CTime start(__time64_t(1700000000));
    info.SetStartTime(start);
    // 2147483647 is the largest value a signed 32-bit field holds; one second more, as used below,
    // would wrap to a negative number.
    info.SetEndTime(CTime(__time64_t(2147483647)));
    EXPECT_EQ(1700000000, info.m_nStartTime);
    EXPECT_EQ(start.GetTime(), info.GetStartTime().GetTime());
    EXPECT_EQ(2147483647, info.GetEndTime().GetTime());
    // A time the field cannot hold is stored as 0, never wrapped.
    info.SetEndTime(CTime(__time64_t(2147483648LL)));
    EXPECT_EQ(0, info.m_nEndTime);
}

TEST(ClientInfo, RightBitsBeyondTheirSetFindNoRight)
{
    // Eight bytes hold bits 0 to 63. With all of them set, a 0 for bit 64 or -1 comes from the
    // range check and not from a clear bit.
    BYTE bySet[8];
    memset(bySet, 0xFF, sizeof(bySet));
    EXPECT_EQ(1, Gf_IsRightBitSet(bySet, 8, 0));
    EXPECT_EQ(1, Gf_IsRightBitSet(bySet, 8, 63));
    EXPECT_EQ(0, Gf_IsRightBitSet(bySet, 8, 64));
    EXPECT_EQ(0, Gf_IsRightBitSet(bySet, 8, -1));
    EXPECT_EQ(0, Gf_IsRightBitSet(NULL, 8, 0));
}

// The key is the id shifted left by one with bit 0 of the flag in the freed place: id 5 and flag 1
// give 5 * 2 + 1 = 11.
struct NewsKeyCase
{
    WORD wFlag;
    DWORD dwNewsId;
    DWORD dwKey;
};

TEST(ClientInfo, NewsKeysCarryTheIdAndTheFlagBit)
{
    // clang-format off
    const NewsKeyCase cases[] = {
        {0, 0, 0},
        {1, 0, 1},
        {0, 5, 10},
        {1, 5, 11},
        {2, 5, 10},          // only bit 0 of the flag
        {3, 0x7FFFFFFF, 0xFFFFFFFF},
        {0, 0x80000001, 2},  // the top bit of the id does not fit
    };
    // clang-format on
    for (const NewsKeyCase& c : cases)
    {
        SCOPED_TRACE(c.dwNewsId);
        const DWORD dwKey = Gf_MakeNewsKey(c.wFlag, c.dwNewsId);
        EXPECT_EQ(c.dwKey, dwKey);
        // The shift drops the id's top bit, so the way back yields 31 bits: 0x80000001 becomes key
        // 2 and then id 1.
        EXPECT_EQ(c.dwNewsId & 0x7FFFFFFF, Gf_GetNewsIdFromKey(dwKey));
        EXPECT_EQ(DWORD(c.wFlag & 1), Gf_GetLowBit(dwKey));
    }
    EXPECT_EQ(1u, Gf_GetLowBit(0xFFFFFFFF));
    EXPECT_EQ(0u, Gf_GetLowBit(0xFFFFFFFE));
}

TEST(LoginUserInfo, FieldsLieAtTheirBytes)
{
    LOGIN_USER_INFO info;
    EXPECT_EQ(std::vector<BYTE>(180, 0), BytesOf(&info, sizeof(info)));
    strcpy(info.m_szUserId, "user");
    strcpy(info.m_szPassword, "pass");
    info.m_wVersion = 219;
    info.m_byEdition = 2;
    info.m_byFlag = 1;
    const BYTE* p = reinterpret_cast<const BYTE*>(&info);
    EXPECT_EQ(0, memcmp(p, "user", 5));
    EXPECT_EQ(0, memcmp(p + 32, "pass", 5));
    // 219 fits in one byte, so the low byte at 64 holds it and the high byte at 65 stays 0.
    EXPECT_EQ(219, p[64]);
    EXPECT_EQ(0, p[65]);
    EXPECT_EQ(2, p[106]);
    EXPECT_EQ(1, p[107]);
    // Filling the fields before it must leave the tail, 108 to the end at 180, at zero.
    EXPECT_EQ(std::vector<BYTE>(72, 0), BytesOf(p + 108, 72));
}
