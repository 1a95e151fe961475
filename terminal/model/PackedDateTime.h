/*
 * Gives three value types that each hold a date or time in one unsigned word and differ in their
 * field widths. The setters, and the constructors that take parts, go through a private SetField,
 * which replaces one field and leaves the others; the getters shift and mask the field out again.
 * No setter checks its argument, so IsValid is the way to learn whether the stored parts are in
 * range. GetWeekNumber hands the unpacked date to the shared Gf_PackedWeekNumber.
 */
#pragma once
// Packed dates and times of the server's records. Years are stored as year - 1980.
// Comparisons are unsigned comparisons of the raw words, so later times compare
// greater. Parts wider than their field are cut to the field, so one part never
// spills into its neighbour.
//
//   CPackedDateTime (32 bits, to the second): 26-31 year, 22-25 month, 17-21 day,
//                   12-16 hour, 6-11 minute, 0-5 second.
//   CPackedMinuteTime (32 bits, to the minute): 20-31 year, 16-19 month, 11-15 day,
//                   6-10 hour, 0-5 minute.
//   CPackedDate (16 bits): 9-15 year, 5-8 month, 0-4 day.
#include "FrameworkDefs.h"

// Week number of a date: the days from 1980-01-01 (counted from 1), less 6,
// divided by 7 toward zero.
int Gf_PackedWeekNumber(int nYear, int nMonth, int nDay);

// Six bits of year reach from 1980 to 2043. From 2012 on the year sets bit 31, so the word has to
// stay unsigned for the comparisons to hold.
class CPackedDateTime
{
public:
    // Zero reads back as year 1980, month 0, day 0, which IsValid refuses.
    CPackedDateTime() : m_dwValue(0) {}
    explicit CPackedDateTime(DWORD dwValue) : m_dwValue(dwValue) {}
    CPackedDateTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond);

    DWORD GetValue() const { return m_dwValue; }
    void SetValue(DWORD dwValue) { m_dwValue = dwValue; }
    void Clear() { m_dwValue = 0; }

    int GetYear() const { return int((m_dwValue >> 26) & 0x3Fu) + 1980; }
    int GetMonth() const { return int((m_dwValue >> 22) & 0xFu); }
    int GetDay() const { return int((m_dwValue >> 17) & 0x1Fu); }
    int GetHour() const { return int((m_dwValue >> 12) & 0x1Fu); }
    int GetMinute() const { return int((m_dwValue >> 6) & 0x3Fu); }
    int GetSecond() const { return int(m_dwValue & 0x3Fu); }

    // A year outside 1980 to 2043 wraps: 2044 stores 0 and reads back as 1980, 1979 stores 63 and
    // reads back as 2043.
    void SetYear(int nYear) { SetField(26, 0x3Fu, DWORD(nYear - 1980)); }
    void SetMonth(int nMonth) { SetField(22, 0xFu, DWORD(nMonth)); }
    void SetDay(int nDay) { SetField(17, 0x1Fu, DWORD(nDay)); }
    void SetHour(int nHour) { SetField(12, 0x1Fu, DWORD(nHour)); }
    void SetMinute(int nMinute) { SetField(6, 0x3Fu, DWORD(nMinute)); }
    // Six bits hold 0 to 63, so the seconds 60 and 61 that IsValid accepts are stored unchanged.
    void SetSecond(int nSecond) { SetField(0, 0x3Fu, DWORD(nSecond)); }

    void Split(int& nYear, int& nMonth, int& nDay, int& nHour, int& nMinute, int& nSecond) const;
    // The number does not restart at New Year, so dates of one week on both sides of a year end
    // share it.
    int GetWeekNumber() const { return Gf_PackedWeekNumber(GetYear(), GetMonth(), GetDay()); }
    // Year 1970 to 2038, month 1 to 12, day 1 to 31, hour 0 to 23, minute 0 to 59, second 0 to 61.
    BOOL IsValid() const;

    bool operator<(const CPackedDateTime& other) const { return m_dwValue < other.m_dwValue; }
    bool operator>(const CPackedDateTime& other) const { return m_dwValue > other.m_dwValue; }
    bool operator==(const CPackedDateTime& other) const { return m_dwValue == other.m_dwValue; }
    bool operator!=(const CPackedDateTime& other) const { return m_dwValue != other.m_dwValue; }
    bool operator>=(const CPackedDateTime& other) const { return m_dwValue >= other.m_dwValue; }
    bool operator<=(const CPackedDateTime& other) const { return m_dwValue <= other.m_dwValue; }

private:
    DWORD m_dwValue;

    void SetField(unsigned nShift, DWORD dwMask, DWORD dwPart)
    {
        // Clears the field, then puts in the masked part: month 17 keeps only its low four bits
        // and is stored as 1, with the year above it unchanged.
        m_dwValue = (m_dwValue & ~(dwMask << nShift)) | ((dwPart & dwMask) << nShift);
    }
};

// Without seconds the year gets twelve bits, 1980 to 6075. The fields sit at other positions than
// in CPackedDateTime, so raw words of the two types must not be exchanged or compared.
class CPackedMinuteTime
{
public:
    CPackedMinuteTime() : m_dwValue(0) {}
    explicit CPackedMinuteTime(DWORD dwValue) : m_dwValue(dwValue) {}
    CPackedMinuteTime(int nYear, int nMonth, int nDay, int nHour, int nMinute);

    DWORD GetValue() const { return m_dwValue; }
    void SetValue(DWORD dwValue) { m_dwValue = dwValue; }
    void Clear() { m_dwValue = 0; }

    int GetYear() const { return int((m_dwValue >> 20) & 0xFFFu) + 1980; }
    int GetMonth() const { return int((m_dwValue >> 16) & 0xFu); }
    int GetDay() const { return int((m_dwValue >> 11) & 0x1Fu); }
    int GetHour() const { return int((m_dwValue >> 6) & 0x1Fu); }
    int GetMinute() const { return int(m_dwValue & 0x3Fu); }

    void SetYear(int nYear) { SetField(20, 0xFFFu, DWORD(nYear - 1980)); }
    void SetMonth(int nMonth) { SetField(16, 0xFu, DWORD(nMonth)); }
    void SetDay(int nDay) { SetField(11, 0x1Fu, DWORD(nDay)); }
    void SetHour(int nHour) { SetField(6, 0x1Fu, DWORD(nHour)); }
    void SetMinute(int nMinute) { SetField(0, 0x3Fu, DWORD(nMinute)); }

    void Split(int& nYear, int& nMonth, int& nDay, int& nHour, int& nMinute) const;
    int GetWeekNumber() const { return Gf_PackedWeekNumber(GetYear(), GetMonth(), GetDay()); }
    // Year 1970 to 2038, month 1 to 12, day 1 to 31, hour 0 to 23, minute 0 to 59.
    BOOL IsValid() const;

    bool operator<(const CPackedMinuteTime& other) const { return m_dwValue < other.m_dwValue; }
    bool operator>(const CPackedMinuteTime& other) const { return m_dwValue > other.m_dwValue; }
    bool operator==(const CPackedMinuteTime& other) const { return m_dwValue == other.m_dwValue; }
    bool operator!=(const CPackedMinuteTime& other) const { return m_dwValue != other.m_dwValue; }
    bool operator>=(const CPackedMinuteTime& other) const { return m_dwValue >= other.m_dwValue; }
    bool operator<=(const CPackedMinuteTime& other) const { return m_dwValue <= other.m_dwValue; }

private:
    DWORD m_dwValue;

    void SetField(unsigned nShift, DWORD dwMask, DWORD dwPart)
    {
        // Masking before the shift keeps an hour of 32 from reaching the lowest bit of the day; it
        // is stored as 0.
        m_dwValue = (m_dwValue & ~(dwMask << nShift)) | ((dwPart & dwMask) << nShift);
    }
};

// Seven bits of year reach from 1980 to 2107, further than IsValid accepts. 6 May 2024 is 44 * 512
// + 5 * 32 + 6 = 22694.
class CPackedDate
{
public:
    CPackedDate() : m_wValue(0) {}
    explicit CPackedDate(WORD wValue) : m_wValue(wValue) {}
    CPackedDate(int nYear, int nMonth, int nDay);

    WORD GetValue() const { return m_wValue; }
    void SetValue(WORD wValue) { m_wValue = wValue; }
    void Clear() { m_wValue = 0; }

    // Dividing by 512 equals a shift by 9 because the word is unsigned; the year is the top field,
    // so it needs no mask.
    int GetYear() const { return int(m_wValue / 512) + 1980; }
    int GetMonth() const { return int((m_wValue >> 5) & 0xFu); }
    int GetDay() const { return int(m_wValue & 0x1Fu); }

    void SetYear(int nYear) { SetField(9, 0x7Fu, unsigned(nYear - 1980)); }
    void SetMonth(int nMonth) { SetField(5, 0xFu, unsigned(nMonth)); }
    void SetDay(int nDay) { SetField(0, 0x1Fu, unsigned(nDay)); }

    void Split(int& nYear, int& nMonth, int& nDay) const;
    int GetWeekNumber() const { return Gf_PackedWeekNumber(GetYear(), GetMonth(), GetDay()); }
    // Day 1 to 31, month 1 to 12, year 1971 to 2037.
    BOOL IsValid() const;

    // 31 December 2023 is 22431 and 1 January 2024 is 22561: the order is right, but the
    // difference is not a count of days.
    bool operator<(const CPackedDate& other) const { return m_wValue < other.m_wValue; }
    bool operator>(const CPackedDate& other) const { return m_wValue > other.m_wValue; }
    bool operator==(const CPackedDate& other) const { return m_wValue == other.m_wValue; }
    bool operator!=(const CPackedDate& other) const { return m_wValue != other.m_wValue; }
    bool operator>=(const CPackedDate& other) const { return m_wValue >= other.m_wValue; }
    bool operator<=(const CPackedDate& other) const { return m_wValue <= other.m_wValue; }

private:
    WORD m_wValue;

    void SetField(unsigned nShift, unsigned nMask, unsigned nPart)
    {
        // The arithmetic runs in a wider unsigned type and the cast returns it to 16 bits. Nothing
        // is lost, as the top field, 7 bits shifted by 9, ends at bit 15.
        m_wValue = WORD((m_wValue & ~(nMask << nShift)) | ((nPart & nMask) << nShift));
    }
};
