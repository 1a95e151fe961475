/*
 * Decides which titles a sort has to request and turns each reply record into one comparable
 * number. Gf_GetQuoteSortRequest and Gf_ComputeQuoteSortKey belong together: the order of the
 * titles in kLines fixes the byte offsets the key computation reads, so a change to one needs the
 * same change in the other. Ratios are scaled to whole numbers, and inputs that allow no quotient
 * give the key 0.
 */
#include "QuoteSortKeys.h"

#include "FormatHelpers.h"

#include <math.h>
#include <string.h>

namespace
{
// Assembles a little-endian value byte by byte, because record fields need not be aligned. The
// bytes 10 27 00 00 (hex) give 10000, and four FF bytes give -1.
int ReadInt(const BYTE* p)
{
    return (int)((DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24));
}

// Gives 1 for zero and negative exponents.
double Power10(int n)
{
    double f = 1.0;
    while (n-- > 0)
        f *= 10.0;
    return f;
}

// The request lines; the last one (no titles listed) stands for every other title.
struct SortLine
{
    // First and last sort title the line covers, both included; the ranges do not overlap, so the
    // order of the lines does not matter.
    BYTE m_byFirst;
    BYTE m_byLast;
    // Unused places are 0. In the line for 6 to 10 the second title is a placeholder that the
    // request fills with the sort title itself.
    BYTE m_byTitles[6];
    int m_nTitles;
    // Two bytes of goods id plus the values: for 20 and 21 that is 2 + 1 + 1 + 3 * 4 = 16.
    int m_nRecordSize;
};

// clang-format off
const SortLine kLines[] = {
    {20, 21, {246, 247, 6, 10, 18},        5, 16},
    {22, 23, {12, 14},                     2, 10},
    {26, 27, {43, 44, 45, 53, 54, 55},     6, 26},
    {28, 28, {13, 245},                    2, 10},
    {29, 29, {247, 17, 13},                3, 11},
    {30, 30, {13, 64},                     2, 10},
    {31, 31, {13, 35},                     2, 10},
    {32, 32, {6, 34},                      2, 10},
    {33, 33, {6, 37},                      2, 10},
    {6,  10, {247, 0},                     2, 7},
};
// clang-format on

int SecondsOfDay(WORD wTime)
{
    // Splits HHMM: 930 gives 9 * 3600 + 30 * 60 = 34200.
    return (wTime / 100) * 3600 + (wTime % 100) * 60;
}
} // namespace

int Gf_ServerDecimals(int nDecimals)
{
    return nDecimals >= 0 && nDecimals <= 8 ? nDecimals : 0;
}

void Gf_GetQuoteSortRequest(BYTE bySortTitle, QuoteSortRequest& request)
{
    memset(&request, 0, sizeof(request));
    for (const SortLine& line : kLines)
    {
        if (bySortTitle < line.m_byFirst || bySortTitle > line.m_byLast)
            continue;
        memcpy(request.m_byTitles, line.m_byTitles, sizeof(request.m_byTitles));
        request.m_nTitles = line.m_nTitles;
        // Sorting by title 8 thus asks for 247 and 8, with records of 2 + 1 + 4 = 7 bytes.
        if (line.m_byFirst == 6)
            request.m_byTitles[1] = bySortTitle;
        request.m_nRecordSize = line.m_nRecordSize;
        request.m_bMissingFails = FALSE;
        return;
    }
    request.m_byTitles[0] = bySortTitle;
    request.m_nTitles = 1;
    request.m_nRecordSize = 6;
    request.m_bMissingFails = TRUE;
}

// Counts from the first opening and takes off the break. With 930-1130 and 1300-1500, 14:00 gives
// 270 - 90 = 180, any time in the break gives 120 and after the close it stays at 240. Times
// before the opening give 0.
int Gf_ElapsedTradeMinutes(WORD wOpen1, WORD wClose1, WORD wOpen2, WORD wClose2, int nNowSeconds)
{
    int s1 = SecondsOfDay(wOpen1), e1 = SecondsOfDay(wClose1);
    int s2 = SecondsOfDay(wOpen2), e2 = SecondsOfDay(wClose2);
    if (nNowSeconds < s1)
        return 0;
    if (nNowSeconds < e1)
        return (nNowSeconds - s1) / 60;
    if (nNowSeconds <= s2)
        return (e1 - s1) / 60;
    if (nNowSeconds < e2)
        return (nNowSeconds - s1) / 60 - (s2 - e1) / 60;
    // A second session of 0 to 0 also ends up here and yields the length of the first: for
    // 930-1130, -570 + 690 = 120.
    return (e2 - s1) / 60 - (s2 - e1) / 60;
}

double Gf_ComputeQuoteSortKey(BYTE bySortTitle, const BYTE* pRecord, const QuoteSortGoods& goods)
{
    // Skips the goods id; the offsets below count from the first value.
    const BYTE* p = pRecord + 2;
    switch (bySortTitle)
    {
    case 20:
    case 21:
    {
        BYTE byUnit = p[0];
        int nDecimals = Gf_ServerDecimals(p[1]);
        int nLatest = ReadInt(p + 2);
        int nReference = goods.m_byExchangeKind == 10 ? ReadInt(p + 6) : ReadInt(p + 10);
        // Prices with a unit other than 10 are converted first, so that the difference and the
        // quotient work on decimal prices.
        if (byUnit != 10)
        {
            nLatest = Gf_PriceFromFraction(nLatest, byUnit, nDecimals);
            nReference = Gf_PriceFromFraction(nReference, byUnit, nDecimals);
        }
        // Goods without a latest price count as unchanged instead of as a full loss.
        if (nLatest < 1)
            return 0;
        double fChange = (double)nLatest - (double)nReference;
        if (bySortTitle == 20)
            return fChange;
        if (nReference == 0)
            return 0;
        // Hundredths of a percent: latest 1050 against reference 1000 gives 50 * 10000 / 1000 =
        // 500.
        return trunc(fChange * 10000.0 / (double)nReference);
    }
    case 22:
    case 23:
    {
        // 64 bits, because the sum or difference of two 32-bit values may not fit in 32.
        long long a = ReadInt(p), b = ReadInt(p + 4);
        long long n = bySortTitle == 22 ? a + b : a - b;
        return (double)(n >> 1);
    }
    case 26:
    case 27:
    {
        long long a = (long long)ReadInt(p) + ReadInt(p + 4) + ReadInt(p + 8);
        long long b = (long long)ReadInt(p + 12) + ReadInt(p + 16) + ReadInt(p + 20);
        if (bySortTitle == 27)
            return (double)(a - b);
        if (a + b == 0)
            return 0;
        // The difference of the two groups of three over their sum, in ten-thousandths: 300
        // against 100 gives 200 / 400 * 10000 = 5000.
        return trunc((double)(a - b) / (double)(a + b) * 10000.0);
    }
    case 28:
    {
        double fDivisor = (double)ReadInt(p + 4) * (double)goods.m_nTradeMinutes;
        // Zero before trading starts, when no minutes have passed yet.
        if (fDivisor == 0)
            return 0;
        return trunc((double)ReadInt(p) / fDivisor * 1000.0);
    }
    case 29:
    {
        if (goods.m_byStockFlag != 1 || (goods.m_byGoodsKind != 15 && goods.m_byGoodsKind != 16))
            return 0;
        // The capital is scaled up by the decimals: 200 with 2 decimals counts as 20000. A first
        // value of 5000 then gives 5000 * 10 / 20000 * 10000 = 25000.
        double fCapital = (double)ReadInt(p + 5) * Power10(Gf_ServerDecimals(p[0]));
        if (!(fCapital > 0))
            return 0;
        return trunc((double)ReadInt(p + 1) * 10.0 / fCapital * 10000.0);
    }
    case 30:
    {
        int nDivisor = ReadInt(p + 4);
        return nDivisor < 1 ? 0 : (double)(ReadInt(p) / nDivisor);
    }
    case 31:
    {
        long long nDivisor = ReadInt(p + 4);
        // Only a zero divisor is excluded here, so a negative one gives a key of its own; titles
        // 32 and 33 give 0 for anything below 1.
        return nDivisor == 0 ? 0 : (double)((long long)ReadInt(p) * 100 / nDivisor);
    }
    case 32:
    case 33:
    {
        long long nDivisor = ReadInt(p + 4);
        return nDivisor < 1 ? 0 : (double)((long long)ReadInt(p) * 100 / nDivisor);
    }
    // 1234 with 2 decimals and 12340 with 3 both become 123400, so equal prices get equal keys.
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        // Every price compares at 4 decimals.
        return (double)ReadInt(p + 1) * 10000.0 / Power10(Gf_ServerDecimals(p[0]));
    default:
        // Other titles were requested alone, so their single value is the key.
        return (double)ReadInt(p);
    }
}
