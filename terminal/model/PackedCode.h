#pragma once
// CPackedCode: the goods attribute word of a goods-added record (unsigned 32 bits):
//   bit 31 stock flag, 24-30 exchange code, 19-23 goods kind, 6-18 category value,
//   3-5 a spare field, 0-2 the index into the denominators 2, 4, 6, 8, 10, 16, 32, 64.
// Values wider than their field are cut to the field, so one field never spills
// into its neighbour.
#include "FrameworkDefs.h"

struct CGoodsMainInfo;

class CPackedCode
{
public:
    CPackedCode() : m_dwCode(0) {}
    explicit CPackedCode(DWORD dwCode) : m_dwCode(dwCode) {}
    // nDenominator is looked up in the table; a value not in it stores 10.
    CPackedCode(BYTE byStockFlag, BYTE byExchange, BYTE byKind, WORD wCategory, BYTE bySpare, int nDenominator);

    // All six fields at once; the last is the denominator value, not its index.
    void GetFields(BYTE& byStockFlag, BYTE& byExchange, BYTE& byKind, WORD& wCategory, BYTE& bySpare,
               int& nDenominator) const;

    BYTE GetStockFlag() const { return BYTE((m_dwCode >> 31) & 0x1u); }
    BYTE GetExchange() const { return BYTE((m_dwCode >> 24) & 0x7Fu); }
    BYTE GetKind() const { return BYTE((m_dwCode >> 19) & 0x1Fu); }
    WORD GetCategory() const { return WORD((m_dwCode >> 6) & 0x1FFFu); }
    BYTE GetSpare() const { return BYTE((m_dwCode >> 3) & 0x7u); }
    int GetDenominatorIndex() const { return int(m_dwCode & 0x7u); }
    int GetDenominator() const { return IndexToDenominator(GetDenominatorIndex()); }

    void SetStockFlag(BYTE byStockFlag) { SetField(31, 0x1u, byStockFlag); }
    void SetExchange(BYTE byExchange) { SetField(24, 0x7Fu, byExchange); }
    void SetKind(BYTE byKind) { SetField(19, 0x1Fu, byKind); }
    void SetCategory(WORD wCategory) { SetField(6, 0x1FFFu, wCategory); }
    void SetSpare(BYTE bySpare) { SetField(3, 0x7u, bySpare); }
    // Stores the table index of the value, or 4 (denominator 10) when it is not in the table.
    void SetDenominator(int nDenominator) { SetField(0, 0x7u, DWORD(DenominatorToIndex(nDenominator))); }

    DWORD GetCode() const { return m_dwCode; }
    void SetCode(DWORD dwCode) { m_dwCode = dwCode; }
    void Clear() { m_dwCode = 0; }
    bool operator==(const CPackedCode& other) const { return m_dwCode == other.m_dwCode; }
    bool operator!=(const CPackedCode& other) const { return m_dwCode != other.m_dwCode; }

    // Fills the stock flag, exchange, kind and category of a goods record.
    void FillGoodsInfo(CGoodsMainInfo& info) const;

    // The denominators by index 0 to 7.
    static int IndexToDenominator(int nIndex);
    // The index of a denominator, 4 when it is not one of them.
    static int DenominatorToIndex(int nDenominator);

private:
    DWORD m_dwCode;

    void SetField(unsigned nShift, DWORD dwMask, DWORD dwValue)
    {
        m_dwCode = (m_dwCode & ~(dwMask << nShift)) | ((dwValue & dwMask) << nShift);
    }
};
