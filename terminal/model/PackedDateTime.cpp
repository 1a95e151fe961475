/*
 * Builds, splits and range-checks the packed date and time words, and counts weeks from 1980 for
 * them. The constructors start from a zero word and fill it field by field through the setters,
 * which cut oversized parts without notice. IsValid reads the stored fields back, so it judges the
 * value after the cut, not the arguments.
 */
#include "PackedDateTime.h"
#include "Time.h"


// Adds whole years, whole months and the day onto -6: 12 January 1980 gives 6 / 7 = 0 and 13
// January gives 7 / 7 = 1.
int Gf_PackedWeekNumber(int nYear, int nMonth, int nDay)
{
    int nDays = -6;
    for (int nLoop = 1980; nLoop < nYear; ++nLoop)
        nDays += AfxIsLeapYear(nLoop) ? 366 : 365;
    // A month field above 12 counts the whole year, never beyond the table.
    int nMonthsBefore = nMonth - 1;
    // A month field of 15 would ask for 14 months. Month 0 gives -1 here, and the loop below then
    // adds nothing.
    if (nMonthsBefore > 12)
        nMonthsBefore = 12;
    for (int i = 0; i < nMonthsBefore; ++i)
        nDays += AfxGetDaysInMonth(nYear, i + 1);
    nDays += nDay;
    return nDays / 7;
}

CPackedDateTime::CPackedDateTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond) : m_dwValue(0)
{
    SetYear(nYear);
    SetMonth(nMonth);
    SetDay(nDay);
    SetHour(nHour);
    SetMinute(nMinute);
    SetSecond(nSecond);
}

void CPackedDateTime::Split(int& nYear, int& nMonth, int& nDay, int& nHour, int& nMinute, int& nSecond) const
{
    nYear = GetYear();
    nMonth = GetMonth();
    nDay = GetDay();
    nHour = GetHour();
    nMinute = GetMinute();
    nSecond = GetSecond();
}

BOOL CPackedDateTime::IsValid() const
{
    int nYear = GetYear(), nMonth = GetMonth(), nDay = GetDay();
    // GetYear never returns less than 1980, so only the upper year limit can refuse a value. The
    // day is held to 31 whatever the month.
    return nYear >= 1970 && nYear <= 2038 && nMonth >= 1 && nMonth <= 12 && nDay >= 1 && nDay <= 31 &&
           GetHour() <= 23 && GetMinute() <= 59 && GetSecond() <= 61;
}

CPackedMinuteTime::CPackedMinuteTime(int nYear, int nMonth, int nDay, int nHour, int nMinute) : m_dwValue(0)
{
    SetYear(nYear);
    SetMonth(nMonth);
    SetDay(nDay);
    SetHour(nHour);
    SetMinute(nMinute);
}

void CPackedMinuteTime::Split(int& nYear, int& nMonth, int& nDay, int& nHour, int& nMinute) const
{
    nYear = GetYear();
    nMonth = GetMonth();
    nDay = GetDay();
    nHour = GetHour();
    nMinute = GetMinute();
}

BOOL CPackedMinuteTime::IsValid() const
{
    int nYear = GetYear(), nMonth = GetMonth(), nDay = GetDay();
    return nYear >= 1970 && nYear <= 2038 && nMonth >= 1 && nMonth <= 12 && nDay >= 1 && nDay <= 31 &&
           GetHour() <= 23 && GetMinute() <= 59;
}

CPackedDate::CPackedDate(int nYear, int nMonth, int nDay) : m_wValue(0)
{
    SetYear(nYear);
    SetMonth(nMonth);
    SetDay(nDay);
}

void CPackedDate::Split(int& nYear, int& nMonth, int& nDay) const
{
    nYear = GetYear();
    nMonth = GetMonth();
    nDay = GetDay();
}

BOOL CPackedDate::IsValid() const
{
    int nYear = GetYear(), nMonth = GetMonth(), nDay = GetDay();
    // Both year limits are exclusive here, unlike in the two types above.
    return nDay >= 1 && nDay <= 31 && nMonth >= 1 && nMonth <= 12 && nYear > 1970 && nYear < 2038;
}
