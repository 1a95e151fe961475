// The goods attribute word: each field set and read at its limits, fields never
// spilling into their neighbours, the denominator table and the goods record.
#include "PackedCode.h"
#include "GoodsMainInfo.h"

#include <gtest/gtest.h>

// Works both ways from one row: packing the parts must give the expected word, and splitting that
// literal word must give the parts back. Most rows raise a single field to its maximum with the
// rest at zero, so a wrong shift or width shows up alone.
TEST(PackedCode, BuildAndSplitRawWords)
{
    struct Case
    {
        BYTE byFlag, byExchange, byKind;
        WORD wCategory;
        BYTE bySpare;
        int nDenominator;
        DWORD dwExpected;
        // Kept apart from nDenominator because a value missing from the table does not survive the
        // round trip: 12 goes in and 10 comes out.
        int nDenominatorBack;
    };
    // Denominator 2 has index 0, so the rows using it leave the low three bits clear. The mixed
    // row adds up to 0x8310190E: 100 << 6 is 0x1900, and spare 1 with index 6 gives 0xE.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 2, 0x00000000u, 2},
        {1, 0, 0, 0, 0, 2, 0x80000000u, 2},
        {0, 127, 0, 0, 0, 2, 0x7F000000u, 2},
        {0, 0, 31, 0, 0, 2, 0x00F80000u, 2},
        {0, 0, 0, 8191, 0, 2, 0x0007FFC0u, 2},
        {0, 0, 0, 0, 7, 2, 0x00000038u, 2},
        {0, 0, 0, 0, 0, 64, 0x00000007u, 64},
        {1, 127, 31, 8191, 7, 64, 0xFFFFFFFFu, 64},
        {1, 3, 2, 100, 1, 32, 0x80000000u | (3u << 24) | (2u << 19) | (100u << 6) | (1u << 3) | 6u, 32},
        // A denominator outside the table stores index 4, read back as 10.
        {0, 0, 0, 0, 0, 12, 0x00000004u, 10},
        {0, 0, 0, 0, 0, 0, 0x00000004u, 10},
    };
    for (const Case& c : cases)
    {
        CPackedCode code(c.byFlag, c.byExchange, c.byKind, c.wCategory, c.bySpare, c.nDenominator);
        EXPECT_EQ(c.dwExpected, code.GetCode()) << std::hex << c.dwExpected;
        BYTE byFlag, byExchange, byKind, bySpare;
        WORD wCategory;
        int nDenominator;
        CPackedCode(c.dwExpected).GetFields(byFlag, byExchange, byKind, wCategory, bySpare, nDenominator);
        EXPECT_EQ(c.byFlag, byFlag);
        EXPECT_EQ(c.byExchange, byExchange);
        EXPECT_EQ(c.byKind, byKind);
        EXPECT_EQ(c.wCategory, wCategory);
        EXPECT_EQ(c.bySpare, bySpare);
        EXPECT_EQ(c.nDenominatorBack, nDenominator);
    }
}

TEST(PackedCode, EachDenominatorHasItsIndex)
{
    // The position in this array is the three-bit index stored in the word, so the order matters
    // as much as the values.
    const int anDenominators[8] = {2, 4, 6, 8, 10, 16, 32, 64};
    for (int i = 0; i < 8; ++i)
    {
        // All bits above the index start set, so a setter that clears one of them is noticed. For
        // 16, index 5, the word must become 0xFFFFFFFD.
        CPackedCode code(0xFFFFFFF8u);
        code.SetDenominator(anDenominators[i]);
        EXPECT_EQ(i, code.GetDenominatorIndex());
        EXPECT_EQ(anDenominators[i], code.GetDenominator());
        EXPECT_EQ(0xFFFFFFF8u | DWORD(i), code.GetCode()); // the other fields untouched
        EXPECT_EQ(i, CPackedCode::DenominatorToIndex(anDenominators[i]));
        EXPECT_EQ(anDenominators[i], CPackedCode::IndexToDenominator(i));
    }
    // 64 first fills all three index bits. Falling back to index 4 then proves that the old index
    // is cleared before the new one is written, since 7 | 4 would stay 7.
    CPackedCode code;
    code.SetDenominator(64);
    EXPECT_EQ(7, code.GetDenominatorIndex());
    code.SetDenominator(12);
    EXPECT_EQ(4, code.GetDenominatorIndex());
    EXPECT_EQ(10, code.GetDenominator());
}

// Setting one field at its limits, starting from all ones and from all zeros:
// only that field's bits change, and a value wider than the field is cut to it.
TEST(PackedCode, SettersAtTheLimitsTouchOnlyTheirField)
{
    struct Field
    {
        const char* pszName;
        // Must equal nMax << nShift, for example 8191 << 6 = 0x0007FFC0 for the category.
        DWORD dwMask; // the field's bits in the word
        unsigned nShift;
        unsigned nMax;
        // The lambdas capture nothing, so they convert to plain function pointers. Their casts
        // still hold nMax + 1 (128 fits a BYTE, 8192 a WORD), so it is the setter under test that
        // cuts the value and not the cast.
        void (*pfnSet)(CPackedCode&, unsigned);
        unsigned (*pfnGet)(const CPackedCode&);
    };
    // The denominator has no row, because its setter stores a table index and not the value given;
    // its three bits are still watched as part of ~dwMask.
    const Field fields[] = {
        {"stock flag", 0x80000000u, 31, 1, [](CPackedCode& c, unsigned n) { c.SetStockFlag(BYTE(n)); },
         [](const CPackedCode& c) { return unsigned(c.GetStockFlag()); }},
        {"exchange", 0x7F000000u, 24, 127, [](CPackedCode& c, unsigned n) { c.SetExchange(BYTE(n)); },
         [](const CPackedCode& c) { return unsigned(c.GetExchange()); }},
        {"kind", 0x00F80000u, 19, 31, [](CPackedCode& c, unsigned n) { c.SetKind(BYTE(n)); },
         [](const CPackedCode& c) { return unsigned(c.GetKind()); }},
        {"category", 0x0007FFC0u, 6, 8191, [](CPackedCode& c, unsigned n) { c.SetCategory(WORD(n)); },
         [](const CPackedCode& c) { return unsigned(c.GetCategory()); }},
        {"spare", 0x00000038u, 3, 7, [](CPackedCode& c, unsigned n) { c.SetSpare(BYTE(n)); },
         [](const CPackedCode& c) { return unsigned(c.GetSpare()); }},
    };
    for (const Field& f : fields)
    {
        // Zeros reveal a setter that sets foreign bits; ones reveal a setter that clears them, or
        // that fails to clear its own field first.
        for (DWORD dwStart : {0x00000000u, 0xFFFFFFFFu})
        {
            for (unsigned nValue : {0u, 1u, f.nMax - 1, f.nMax})
            {
                CPackedCode code(dwStart);
                f.pfnSet(code, nValue);
                EXPECT_EQ(nValue, f.pfnGet(code)) << f.pszName;
                EXPECT_EQ(dwStart & ~f.dwMask, code.GetCode() & ~f.dwMask) << f.pszName << " spilled";
                EXPECT_EQ(DWORD(nValue) << f.nShift, code.GetCode() & f.dwMask) << f.pszName;
            }
            // One past the field's width: cut to the field, the neighbours stay.
            CPackedCode code(dwStart);
            // nMax + 1 has only the bit just above the field set, so the field must read 0. For
            // the exchange, 128 << 24 would otherwise land on the stock flag.
            f.pfnSet(code, f.nMax + 1);
            EXPECT_EQ(0u, f.pfnGet(code)) << f.pszName;
            EXPECT_EQ(dwStart & ~f.dwMask, code.GetCode() & ~f.dwMask) << f.pszName << " spilled";
        }
    }
}

TEST(PackedCode, CopyEqualityClearAndGoodsRecord)
{
    CPackedCode code(1, 63, 17, 4095, 5, 32);
    CPackedCode copy(code);
    EXPECT_TRUE(copy == code);
    EXPECT_FALSE(copy != code);
    // 17 and 16 differ in one bit of the word, which is enough to make the codes unequal.
    copy.SetKind(16);
    EXPECT_TRUE(copy != code);
    copy = code;
    EXPECT_TRUE(copy == code);
    copy.Clear();
    EXPECT_EQ(0u, copy.GetCode());

    CGoodsMainInfo info;
    // The id and the reserved byte are filled beforehand so that the checks below can show
    // FillGoodsInfo leaves them alone.
    info.m_wGoodsId = 7;
    info.m_byReserved = 0x5A;
    code.FillGoodsInfo(info);
    EXPECT_EQ(1, info.m_byStockFlag);
    EXPECT_EQ(63, info.m_byExchange);
    EXPECT_EQ(17, info.m_byKind);
    EXPECT_EQ(4095, info.m_nCategory);
    EXPECT_EQ(0x5A, info.m_byReserved); // not part of the word
    EXPECT_EQ(7, info.m_wGoodsId);
}
