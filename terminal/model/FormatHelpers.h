#pragma once
// Number, price and time texts of the terminal. Prices are integers scaled by
// 10 to the power of the goods' decimals; goods whose fraction base (price unit)
// is not 10 are shown in fraction notation with '*' before the numerator
// ("105*16" is 105 and 16/32).
#include "FrameworkDefs.h"
#include "String.h"

// Decimal places of a scaled integer text (0 to 255).
const int MAX_SCALED_DECIMALS = 255;
// Bytes a buffer of Gf_ScaledIntToStr needs for nDecimals places, with the zero.
inline int Gf_ScaledIntTextSize(int nDecimals)
{
    return 14 + (nDecimals < 0 ? 0 : nDecimals);
}

// Writes the value as text and returns the text length. With places > 0 and
// bFormat set, the last nDecimals digits follow a separator: '.' when the price
// unit is 10, '*' for any other unit; a value below one unit gets a single 0
// before it (5 with 2 places: "0.05"). pszText must hold
// Gf_ScaledIntTextSize(nDecimals) bytes (24 for price decimals up to 8).
int Gf_ScaledIntToStr(int nValue, char* pszText, int nDecimals, BYTE byPriceUnit, BOOL bFormat);
// The same as a string.
CString Gf_ScaledIntToString(int nValue, int nDecimals, BYTE byPriceUnit, BOOL bFormat = TRUE);

// The value rounded to nPlaces (0 to 16) decimals, half away from zero: the
// integer digits (or 0), then '.' and the decimals; a minus sign only when the
// rounded text is not zero. The text stays until the next call on this thread.
LPCTSTR Gf_DoubleToStr(double fValue, int nPlaces);

// The decimal number in the text (leading blanks, a sign, digits, a point, an
// exponent; reading stops at the first other character) times 10^nDecimals,
// rounded half away from zero ("-1.23" with 2 places: -123), limited to the
// 32-bit range. 0 when the text holds no number.
int Gf_StrToScaledInt(LPCTSTR lpszText, int nDecimals);

// Removes blanks and tabs at both ends, in place. The buffer form moves the rest
// to the start of the buffer and returns it.
void Gf_TrimString(CString& strText);
char* Gf_TrimString(char* pszText);

// The given parts as two-digit texts joined by the separator: the year when 0 or
// more (its last two digits), the month when 1 or more, the day when above 0,
// the hour, minute and second when 0 or more. Gf_FormatTimeText(-1, 0, 0, 9, 5,
// -1, ':') gives "09:05". The text stays until the next call on this thread.
LPCTSTR Gf_FormatTimeText(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond, char chSeparator);

// A decimal price into fraction notation: integer part, then the rest as the
// nearest number of 1/byBase (10550 with base 32 and 2 decimals: 10516, shown
// 105*16; 10599 gives 10600, shown 106*00).
// A base of 0 or decimals outside 0 to 8 give the value unchanged.
int Gf_PriceToFraction(int nValue, BYTE byBase, int nDecimals);
// Fraction notation back into a decimal price, rounded half away from zero
// (10516 with base 32 and 2 decimals: 10550). Same limits as above.
int Gf_PriceFromFraction(int nValue, BYTE byBase, int nDecimals);
