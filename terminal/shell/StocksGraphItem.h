#pragma once
// CStocksGraphItem: the chart entry a page file carries. The terminal keeps
// it at its defaults and hands back whatever a file held; what the values
// mean no part of the terminal reads.
#include "Object.h"
#include "String.h"
#include "WordArray.h"

class CStocksGraphItem : public CObject
{
    DECLARE_SERIAL(CStocksGraphItem)
public:
    CStocksGraphItem();
    CStocksGraphItem(const CStocksGraphItem& other);
    CStocksGraphItem& operator=(const CStocksGraphItem& other);

    // Four values, the text, the fifth value and the word array; the last three values are not written.
    virtual void Serialize(CArchive& ar) override;

    int m_nValue1;
    int m_nValue2;
    int m_nValue3;
    int m_nValue4;
    CString m_strText;
    int m_nValue5;
    CWordArray m_arWords;
    DWORD m_dwExtra1;
    DWORD m_dwExtra2;
    DWORD m_dwExtra3;
};
