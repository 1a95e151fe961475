#include "FormatHelpers.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace
{
const long long s_anPowersOfTen[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

int ClampToInt(long long nValue)
{
    if (nValue > 0x7FFFFFFFLL)
        return 0x7FFFFFFF;
    if (nValue < -0x7FFFFFFFLL - 1)
        return int(-0x7FFFFFFFLL - 1);
    return int(nValue);
}

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

// Adds one to a string of decimal digits; a carry out of the first digit adds a '1'.
void IncrementDigits(std::string& strDigits)
{
    for (size_t i = strDigits.size(); i-- > 0;)
    {
        if (strDigits[i] != '9')
        {
            ++strDigits[i];
            return;
        }
        strDigits[i] = '0';
    }
    strDigits.insert(strDigits.begin(), '1');
}
}

int Gf_ScaledIntToStr(int nValue, char* pszText, int nDecimals, BYTE byPriceUnit, BOOL bFormat)
{
    if (pszText == NULL)
        return 0;
    if (nDecimals < 0)
        nDecimals = 0;
    if (nDecimals > MAX_SCALED_DECIMALS)
        nDecimals = MAX_SCALED_DECIMALS;

    // The magnitude of INT_MIN does not fit in an int.
    unsigned long long nMagnitude = nValue < 0 ? (unsigned long long)(-(long long)nValue) : (unsigned long long)nValue;
    // The digits by hand: the price tables and quote lists write hundreds of
    // these a refresh, and the C library's formatter costs several times more.
    char szDigits[24];
    char szReversed[24];
    int nDigits = 0;
    do
    {
        szReversed[nDigits++] = char('0' + nMagnitude % 10);
        nMagnitude /= 10;
    } while (nMagnitude != 0);
    for (int i = 0; i < nDigits; ++i)
        szDigits[i] = szReversed[nDigits - 1 - i];
    szDigits[nDigits] = '\0';

    char* p = pszText;
    if (nValue < 0)
        *p++ = '-';
    if (nDecimals > 0 && bFormat)
    {
        // More digits than places, so at least one stands before the separator.
        int nTotal = nDigits > nDecimals ? nDigits : nDecimals + 1;
        int nZeros = nTotal - nDigits;
        char chSeparator = byPriceUnit == 10 ? '.' : '*';
        for (int i = 0; i < nTotal; ++i)
        {
            if (i == nTotal - nDecimals)
                *p++ = chSeparator;
            *p++ = i < nZeros ? '0' : szDigits[i - nZeros];
        }
    }
    else
    {
        memcpy(p, szDigits, size_t(nDigits));
        p += nDigits;
    }
    *p = '\0';
    return int(p - pszText);
}

CString Gf_ScaledIntToString(int nValue, int nDecimals, BYTE byPriceUnit, BOOL bFormat)
{
    if (nDecimals < 0)
        nDecimals = 0;
    if (nDecimals > MAX_SCALED_DECIMALS)
        nDecimals = MAX_SCALED_DECIMALS;
    CString strText;
    char* pszBuffer = strText.GetBuffer(Gf_ScaledIntTextSize(nDecimals));
    int nLength = Gf_ScaledIntToStr(nValue, pszBuffer, nDecimals, byPriceUnit, bFormat);
    strText.ReleaseBuffer(nLength);
    return strText;
}

LPCTSTR Gf_DoubleToStr(double fValue, int nPlaces)
{
    static thread_local char s_szText[512];
    if (nPlaces < 0)
        nPlaces = 0;
    if (nPlaces > 16)
        nPlaces = 16;
    if (!isfinite(fValue))
    {
        snprintf(s_szText, sizeof(s_szText), "%f", fValue);
        return s_szText;
    }

    // Most values shown (ratios, percentages) lie well away from a rounding
    // boundary: below 2^31 once scaled, the product's error is under 2^-22, so
    // a scaled value more than 1e-6 from a half rounds as its exact decimal
    // digits do, and its digits are written from an integer. The quote lists
    // write such a value with many pushed records, and the exact digits below
    // cost microseconds each.
    if (nPlaces <= 8)
    {
        static const double kScale[9] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
        const double fScaled = fabs(fValue) * kScale[nPlaces];
        if (fScaled < 2147483647.0)
        {
            const double fFloor = floor(fScaled);
            const double fFraction = fScaled - fFloor;
            if (fabs(fFraction - 0.5) > 1e-6)
            {
                const int nScaled = int(fFloor) + (fFraction > 0.5 ? 1 : 0);
                char* p = s_szText;
                if (fValue < 0 && nScaled != 0)
                    *p++ = '-';
                Gf_ScaledIntToStr(nScaled, p, nPlaces, 10, TRUE);
                return s_szText;
            }
        }
    }

    // The exact decimal digits of the magnitude, rounded here half away from zero
    // (so 0.125 gives 0.13, as a reader of the number expects).
    char szExact[512];
    snprintf(szExact, sizeof(szExact), "%.80f", fabs(fValue));
    const char* pszPoint = strchr(szExact, '.');
    std::string strDigits(szExact, pszPoint != NULL ? size_t(pszPoint - szExact) : strlen(szExact));
    size_t nIntegerDigits = strDigits.size();
    const char* pszFraction = pszPoint != NULL ? pszPoint + 1 : "";
    size_t nFraction = strlen(pszFraction);
    for (int i = 0; i < nPlaces; ++i)
        strDigits += size_t(i) < nFraction ? pszFraction[i] : '0';
    if (size_t(nPlaces) < nFraction && pszFraction[nPlaces] >= '5')
    {
        size_t nOldSize = strDigits.size();
        IncrementDigits(strDigits);
        nIntegerDigits += strDigits.size() - nOldSize;
    }

    bool bZero = strDigits.find_first_not_of('0') == std::string::npos;
    std::string strText;
    if (fValue < 0 && !bZero)
        strText += '-';
    strText.append(strDigits, 0, nIntegerDigits);
    if (nPlaces > 0)
    {
        strText += '.';
        strText.append(strDigits, nIntegerDigits, std::string::npos);
    }
    snprintf(s_szText, sizeof(s_szText), "%s", strText.c_str());
    return s_szText;
}

int Gf_StrToScaledInt(LPCTSTR lpszText, int nDecimals)
{
    if (lpszText == NULL)
        return 0;
    if (nDecimals < 0)
        nDecimals = 0;
    if (nDecimals > MAX_SCALED_DECIMALS)
        nDecimals = MAX_SCALED_DECIMALS;

    const char* p = lpszText;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-')
        bNegative = *p++ == '-';

    // The digits of the number, with the point's place among them.
    std::string strDigits;
    long long nPointPos = 0;
    while (*p >= '0' && *p <= '9')
    {
        strDigits += *p++;
        ++nPointPos;
    }
    if (*p == '.')
    {
        ++p;
        while (*p >= '0' && *p <= '9')
            strDigits += *p++;
    }
    if (strDigits.empty())
        return 0;
    if ((*p == 'e' || *p == 'E'))
    {
        const char* q = p + 1;
        bool bExpNegative = false;
        if (*q == '+' || *q == '-')
            bExpNegative = *q++ == '-';
        if (*q >= '0' && *q <= '9')
        {
            long long nExponent = 0;
            while (*q >= '0' && *q <= '9')
            {
                if (nExponent < 1000000)
                    nExponent = nExponent * 10 + (*q - '0');
                ++q;
            }
            nPointPos += bExpNegative ? -nExponent : nExponent;
        }
    }
    nPointPos += nDecimals;

    // The integer part of value * 10^decimals, then the first dropped digit.
    unsigned long long nMagnitude = 0;
    const unsigned long long nLimit = 0x80000000ULL;
    for (long long i = 0; i < nPointPos && nMagnitude <= nLimit; ++i)
    {
        int nDigit = i < (long long)strDigits.size() ? strDigits[size_t(i)] - '0' : 0;
        nMagnitude = nMagnitude * 10 + unsigned(nDigit);
    }
    if (nMagnitude <= nLimit && nPointPos >= 0 && nPointPos < (long long)strDigits.size() &&
        strDigits[size_t(nPointPos)] >= '5')
        ++nMagnitude;
    if (nMagnitude > nLimit)
        nMagnitude = nLimit;
    return ClampToInt(bNegative ? -(long long)nMagnitude : (long long)nMagnitude);
}

void Gf_TrimString(CString& strText)
{
    strText.Trim(" \t");
}

char* Gf_TrimString(char* pszText)
{
    if (pszText == NULL)
        return NULL;
    char* pszStart = pszText;
    while (IsBlank(*pszStart))
        ++pszStart;
    size_t nLength = strlen(pszStart);
    while (nLength > 0 && IsBlank(pszStart[nLength - 1]))
        --nLength;
    memmove(pszText, pszStart, nLength);
    pszText[nLength] = '\0';
    return pszText;
}

LPCTSTR Gf_FormatTimeText(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond, char chSeparator)
{
    static thread_local char s_szText[32];
    const int anParts[6] = {nYear, nMonth, nDay, nHour, nMinute, nSecond};
    const bool abGiven[6] = {nYear >= 0, nMonth >= 1, nDay > 0, nHour >= 0, nMinute >= 0, nSecond >= 0};
    char* p = s_szText;
    for (int i = 0; i < 6; ++i)
    {
        if (!abGiven[i])
            continue;
        if (p != s_szText && chSeparator != '\0')
            *p++ = chSeparator;
        int nPart = anParts[i] % 100;
        *p++ = char('0' + nPart / 10);
        *p++ = char('0' + nPart % 10);
    }
    *p = '\0';
    return s_szText;
}

int Gf_PriceToFraction(int nValue, BYTE byBase, int nDecimals)
{
    if (byBase == 0 || nDecimals < 0 || nDecimals > 8)
        return nValue;
    long long nUnit = s_anPowersOfTen[nDecimals];
    long long nInteger = nValue / nUnit;
    long long nRest = nValue % nUnit;
    // The nearest numerator, so that a price made from a fraction shows that
    // fraction again; a whole base carries into the integer part.
    long long nScaled = nRest * byBase;
    long long nNumerator = nScaled / nUnit;
    long long nRemainder = nScaled % nUnit;
    if (2 * (nRemainder < 0 ? -nRemainder : nRemainder) >= nUnit)
        nNumerator += nScaled < 0 ? -1 : 1;
    if (nNumerator == byBase || nNumerator == -byBase)
    {
        nInteger += nNumerator < 0 ? -1 : 1;
        nNumerator = 0;
    }
    return ClampToInt(nInteger * nUnit + nNumerator);
}

int Gf_PriceFromFraction(int nValue, BYTE byBase, int nDecimals)
{
    if (byBase == 0 || nDecimals < 0 || nDecimals > 8)
        return nValue;
    long long nUnit = s_anPowersOfTen[nDecimals];
    long long nInteger = nValue / nUnit;
    long long nNumerator = nValue % nUnit;
    // (integer + numerator / base) * unit, in whole numbers so no rounding error enters.
    long long nScaled = (nInteger * byBase + nNumerator) * nUnit;
    long long nResult = nScaled / byBase;
    long long nRemainder = nScaled % byBase;
    if (2 * (nRemainder < 0 ? -nRemainder : nRemainder) >= byBase)
        nResult += nScaled < 0 ? -1 : 1;
    return ClampToInt(nResult);
}
