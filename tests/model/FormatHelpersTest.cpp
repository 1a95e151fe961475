// Number, price and time texts: scaled integers with 0 to 8 decimals and beyond,
// negative values, fraction notation with each denominator, doubles, parsing
// back with rounding half away from zero, trimming and time texts.
#include "FormatHelpers.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <string.h>
#include <string>

TEST(FormatHelpers, ScaledIntToStrTable)
{
    struct Case
    {
        int nValue;
        int nDecimals;
        BYTE byUnit;
        BOOL bFormat;
        const char* pszExpected;
    };
    const Case cases[] = {
        // The examples given for the function.
        {12345, 2, 10, TRUE, "123.45"},
        {5, 2, 10, TRUE, "0.05"},
        {-5, 2, 10, TRUE, "-0.05"},
        {10516, 2, 32, TRUE, "105*16"},
        {0, 3, 10, TRUE, "0.000"},
        {100, 2, 10, TRUE, "1.00"},
        {100, 2, 10, FALSE, "100"},
        // Decimals 0 to 8.
        {123456789, 0, 10, TRUE, "123456789"},
        {123456789, 1, 10, TRUE, "12345678.9"},
        {123456789, 2, 10, TRUE, "1234567.89"},
        {123456789, 3, 10, TRUE, "123456.789"},
        {123456789, 4, 10, TRUE, "12345.6789"},
        {123456789, 5, 10, TRUE, "1234.56789"},
        {123456789, 6, 10, TRUE, "123.456789"},
        {123456789, 7, 10, TRUE, "12.3456789"},
        {123456789, 8, 10, TRUE, "1.23456789"},
        {7, 8, 10, TRUE, "0.00000007"},
        {-7, 8, 10, TRUE, "-0.00000007"},
        {99999999, 8, 10, TRUE, "0.99999999"},
        {100000000, 8, 10, TRUE, "1.00000000"},
        // Negative values and the ends of the range.
        {-12345, 2, 10, TRUE, "-123.45"},
        {-100, 2, 10, FALSE, "-100"},
        {-1, 0, 10, TRUE, "-1"},
        {2147483647, 2, 10, TRUE, "21474836.47"},
        {-2147483647 - 1, 2, 10, TRUE, "-21474836.48"},
        {-2147483647 - 1, 0, 10, TRUE, "-2147483648"},
        {-2147483647 - 1, 12, 10, TRUE, "-0.002147483648"},
        // Any unit but 10 writes the fraction mark.
        {10501, 2, 2, TRUE, "105*01"},
        {-10516, 2, 32, TRUE, "-105*16"},
        {16, 2, 64, TRUE, "0*16"},
        {10516, 2, 0, TRUE, "105*16"},
        {10516, 0, 32, TRUE, "10516"},
    };
    for (const Case& c : cases)
    {
        char szText[300];
        memset(szText, 'x', sizeof(szText));
        int nLength = Gf_ScaledIntToStr(c.nValue, szText, c.nDecimals, c.byUnit, c.bFormat);
        EXPECT_STREQ(c.pszExpected, szText) << c.nValue << " with " << c.nDecimals;
        EXPECT_EQ(int(strlen(c.pszExpected)), nLength) << c.nValue;
        EXPECT_STREQ(c.pszExpected, Gf_ScaledIntToString(c.nValue, c.nDecimals, c.byUnit, c.bFormat));
    }
}

// The widest text for each number of places fits the buffer size the header
// promises, and nothing beyond the terminating zero is written.
TEST(FormatHelpers, ScaledIntToStrStaysInItsBuffer)
{
    for (int nDecimals : {0, 1, 8, 9, 10, 11, 50, 255})
    {
        int nSize = Gf_ScaledIntTextSize(nDecimals);
        std::string strBuffer(size_t(nSize) + 16, '\x5A');
        int nLength = Gf_ScaledIntToStr(-2147483647 - 1, &strBuffer[0], nDecimals, 10, TRUE);
        EXPECT_LT(nLength, nSize) << nDecimals;
        EXPECT_EQ('\0', strBuffer[size_t(nLength)]);
        for (size_t i = size_t(nLength) + 1; i < strBuffer.size(); ++i)
            ASSERT_EQ('\x5A', strBuffer[i]) << nDecimals;
    }
    // 255 places: one zero before the separator, 255 digits after it.
    std::string strBuffer(size_t(Gf_ScaledIntTextSize(255)), '\0');
    EXPECT_EQ(257, Gf_ScaledIntToStr(1, &strBuffer[0], 255, 10, TRUE));
    EXPECT_EQ("0." + std::string(254, '0') + "1", std::string(strBuffer.c_str()));
    EXPECT_EQ(0, Gf_ScaledIntToStr(1, NULL, 2, 10, TRUE));
}

TEST(FormatHelpers, DoubleToStrTable)
{
    struct Case
    {
        double fValue;
        int nPlaces;
        const char* pszExpected;
    };
    const Case cases[] = {
        // The examples given for the function.
        {0.05, 2, "0.05"},
        {0.3, 0, "0"},
        {-1.5, 1, "-1.5"},
        {123.456, 2, "123.46"},
        {123.456, 0, "123"},
        {0.0, 0, "0"},
        {0.0, 3, "0.000"},
        {0.001234, 5, "0.00123"},
        {-0.001234, 5, "-0.00123"},
        {9.999, 2, "10.00"},
        {-9.999, 2, "-10.00"},
        {0.996, 2, "1.00"},
        {1234567.0, 0, "1234567"},
        {0.1, 16, "0.1000000000000000"},
        {2.5, 0, "3"}, // ties go away from zero
        {-2.5, 0, "-3"},
        {0.125, 2, "0.13"},
        {1.005, 2, "1.00"},  // 1.005 is 1.00499999... in binary
        {-0.004, 2, "0.00"}, // rounded to zero: no minus sign
        {-0.0, 1, "0.0"},
        {1e20, 1, "100000000000000000000.0"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.pszExpected, Gf_DoubleToStr(c.fValue, c.nPlaces)) << c.fValue << " with " << c.nPlaces;
}

// Values written from their scaled integer and values near a rounding boundary
// (written from their exact digits) give the C library's correctly rounded
// digits wherever the exact value is no tie.
TEST(FormatHelpers, DoubleToStrAgreesWithExactDigits)
{
    unsigned long long nSeed = 12345;
    auto next = [&nSeed]()
    {
        nSeed = nSeed * 6364136223846793005ULL + 1442695040888963407ULL;
        return nSeed >> 11;
    };
    for (int n = 0; n < 20000; ++n)
    {
        const int nPlaces = int(next() % 9);
        // Magnitudes from 1e-6 to 1e9, and values a hair off a half of the last place.
        double fValue = double(next()) / double(1ULL << 53) * pow(10.0, double(int(next() % 16)) - 6.0);
        if (n % 4 == 0)
            fValue = (floor(fValue * pow(10.0, nPlaces)) + 0.5) / pow(10.0, nPlaces) *
                     (1.0 + double(int(next() % 7) - 3) * 1e-15);
        if (n % 2 == 1)
            fValue = -fValue;
        char szExpected[600];
        snprintf(szExpected, sizeof(szExpected), "%.*f", nPlaces, fValue);
        // A tie of the exact value rounds away from zero here, to even in the library.
        char szExact[600];
        snprintf(szExact, sizeof(szExact), "%.60f", fabs(fValue));
        std::string strExpected = szExpected;
        if (strExpected == "-0" || strExpected.find_first_not_of("-0.") == std::string::npos)
            strExpected = strExpected[0] == '-' ? strExpected.substr(1) : strExpected;
        const std::string strExact(szExact);
        const size_t nAfter = strExact.find('.') + 1 + size_t(nPlaces);
        const bool bTie = strExact[nAfter] == '5' && strExact.find_first_not_of('0', nAfter + 1) == std::string::npos;
        if (bTie)
            continue;
        EXPECT_EQ(strExpected, std::string(Gf_DoubleToStr(fValue, nPlaces))) << szExact << " with " << nPlaces;
    }
}

TEST(FormatHelpers, StrToScaledIntTable)
{
    struct Case
    {
        const char* pszText;
        int nDecimals;
        int nExpected;
    };
    const Case cases[] = {
        {"1.235", 2, 124},
        {"-1.23", 2, -123}, // half away from zero, not -122
        {"-1.235", 2, -124},
        {"-1.234", 2, -123},
        {"1.234", 2, 123},
        {"0.285", 2, 29}, // exact decimal rounding
        {"-0.285", 2, -29},
        {"-0.005", 2, -1},
        {"-0.004", 2, 0},
        {"123.45", 2, 12345},
        {"123", 2, 12300},
        {"123", 0, 123},
        {"0.5", 0, 1},
        {"-0.5", 0, -1},
        {".5", 1, 5},
        {"5.", 1, 50},
        {"  +7.25", 1, 73},
        {"\t-7.25xyz", 1, -73},
        {"1.5e2", 0, 150},
        {"1.5E-1", 2, 15},
        {"2e", 0, 2},
        {"0.00000001", 8, 1},
        {"21474836.47", 2, 2147483647},
        {"21474836.48", 2, 2147483647}, // limited to the 32-bit range
        {"-21474836.48", 2, -2147483647 - 1},
        {"-99999999999", 0, -2147483647 - 1},
        {"1e300", 2, 2147483647},
        {"", 2, 0},
        {"abc", 2, 0},
        {"-", 2, 0},
        {".", 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nExpected, Gf_StrToScaledInt(c.pszText, c.nDecimals))
            << "'" << c.pszText << "' with " << c.nDecimals;
    EXPECT_EQ(0, Gf_StrToScaledInt(NULL, 2));
}

// Every text the formatter writes reads back as the same value.
TEST(FormatHelpers, ScaledTextRoundTrip)
{
    for (int nDecimals = 0; nDecimals <= 8; ++nDecimals)
    {
        for (int nValue : {0, 1, -1, 5, -5, 12345, -12345, 99999999, 2147483647, -2147483647 - 1})
        {
            char szText[64];
            Gf_ScaledIntToStr(nValue, szText, nDecimals, 10, TRUE);
            EXPECT_EQ(nValue, Gf_StrToScaledInt(szText, nDecimals)) << szText;
        }
    }
}

TEST(FormatHelpers, TrimString)
{
    struct Case
    {
        const char* pszText;
        const char* pszExpected;
    };
    const Case cases[] = {
        {"  abc  ", "abc"}, {"\t a b \t", "a b"},     {"abc", "abc"}, {"   ", ""},
        {"", ""},           {" \n x \n ", "\n x \n"}, // only blanks and tabs are trimmed
        {" 中国 ", "中国"},
    };
    for (const Case& c : cases)
    {
        char szBuffer[32];
        strcpy(szBuffer, c.pszText);
        EXPECT_EQ(szBuffer, Gf_TrimString(szBuffer));
        EXPECT_STREQ(c.pszExpected, szBuffer);
        CString str(c.pszText);
        Gf_TrimString(str);
        EXPECT_STREQ(c.pszExpected, str);
    }
    EXPECT_EQ(NULL, Gf_TrimString(static_cast<char*>(NULL)));
}

TEST(FormatHelpers, FormatTimeText)
{
    EXPECT_STREQ("09:05", Gf_FormatTimeText(-1, 0, 0, 9, 5, -1, ':'));
    EXPECT_STREQ("00:00", Gf_FormatTimeText(-1, 0, 0, 0, 0, -1, ':'));
    EXPECT_STREQ("04-06-15", Gf_FormatTimeText(2004, 6, 15, -1, -1, -1, '-'));
    EXPECT_STREQ("04/06/15/23/59/58", Gf_FormatTimeText(2004, 6, 15, 23, 59, 58, '/'));
    EXPECT_STREQ("00", Gf_FormatTimeText(0, 0, 0, -1, -1, -1, ':')); // year 0 is given, month 0 is not
    EXPECT_STREQ("12:01", Gf_FormatTimeText(-1, 12, 1, -1, -1, -1, ':'));
    EXPECT_STREQ("07", Gf_FormatTimeText(-1, -1, -1, -1, -1, 7, ':'));
    EXPECT_STREQ("", Gf_FormatTimeText(-1, 0, 0, -1, -1, -1, ':'));
    EXPECT_STREQ("1230", Gf_FormatTimeText(-1, 0, 0, 12, 30, -1, '\0'));
    EXPECT_STREQ("23", Gf_FormatTimeText(-1, 0, 0, 123, -1, -1, ':')); // two digits only
}

TEST(FormatHelpers, FractionsWithEachDenominator)
{
    struct Case
    {
        BYTE byBase;
        int nDecimal;  // decimal price, 2 decimals
        int nFraction; // its fraction notation
        const char* pszShown;
        int nBack; // the fraction back in decimals
    };
    const Case cases[] = {
        {2, 10550, 10501, "105*01", 10550},
        {4, 10575, 10503, "105*03", 10575},
        {6, 10550, 10503, "105*03", 10550},
        {6, 10517, 10501, "105*01", 10517},  // 1/6 = 0.1666..., rounded to .17
        {8, 10587, 10507, "105*07", 10588},  // .87 is nearest 7/8 = .875
        {10, 10550, 10505, "105.05", 10550}, // base 10 is decimal: a point
        {16, 10550, 10508, "105*08", 10550},
        {32, 10550, 10516, "105*16", 10550}, // the examples given for the functions
        {32, 10596, 10531, "105*31", 10597}, // 31/32 = .96875, rounded to .97
        {32, 10599, 10600, "106*00", 10600}, // nearest is 32/32: a whole one more
        {64, 10550, 10532, "105*32", 10550},
        {64, 10500, 10500, "105*00", 10500},
        {64, 10501, 10501, "105*01", 10502},     // .01 is nearest 1/64 = .015625
        {64, 10599, 10563, "105*63", 10598},     // 63/64 = .984375
        {32, -10550, -10516, "-105*16", -10550}, // negative prices mirror the positive ones
        {32, -10596, -10531, "-105*31", -10597},
        {32, -10599, -10600, "-106*00", -10600},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.byBase));
        EXPECT_EQ(c.nFraction, Gf_PriceToFraction(c.nDecimal, c.byBase, 2)) << c.nDecimal;
        char szText[32];
        Gf_ScaledIntToStr(c.nFraction, szText, 2, c.byBase, TRUE);
        EXPECT_STREQ(c.pszShown, szText);
        EXPECT_EQ(c.nBack, Gf_PriceFromFraction(c.nFraction, c.byBase, 2)) << c.nFraction;
    }
    // Every numerator of every denominator comes back as itself.
    for (BYTE byBase : {2, 4, 6, 8, 10, 16, 32, 64})
    {
        for (int nNumerator = 0; nNumerator < byBase; ++nNumerator)
        {
            int nDecimal = Gf_PriceFromFraction(10500 + nNumerator, byBase, 2);
            EXPECT_EQ(10500 + nNumerator, Gf_PriceToFraction(nDecimal, byBase, 2)) << int(byBase) << " " << nNumerator;
            nDecimal = Gf_PriceFromFraction(-10500 - nNumerator, byBase, 2);
            EXPECT_EQ(-10500 - nNumerator, Gf_PriceToFraction(nDecimal, byBase, 2)) << int(byBase) << " " << nNumerator;
        }
    }
}

TEST(FormatHelpers, FractionLimits)
{
    // No base or decimals beyond 8: the value is left as it is.
    EXPECT_EQ(10550, Gf_PriceToFraction(10550, 0, 2));
    EXPECT_EQ(10516, Gf_PriceFromFraction(10516, 0, 2));
    EXPECT_EQ(10550, Gf_PriceToFraction(10550, 32, 9));
    EXPECT_EQ(10550, Gf_PriceToFraction(10550, 32, -1));
    // Decimals 0: a whole-number price has no fraction.
    EXPECT_EQ(105, Gf_PriceToFraction(105, 32, 0));
    EXPECT_EQ(105, Gf_PriceFromFraction(105, 32, 0));
    // Eight decimals: the intermediate products need more than 32 bits.
    EXPECT_EQ(1000000016, Gf_PriceToFraction(1050000000, 32, 8));
    EXPECT_EQ(1050000000, Gf_PriceFromFraction(1000000016, 32, 8));
    EXPECT_EQ(1100000000, Gf_PriceToFraction(1099999999, 64, 8));
    // The results stay inside the 32-bit range.
    EXPECT_EQ(2147483647, Gf_PriceFromFraction(2147483647, 2, 2));
}
