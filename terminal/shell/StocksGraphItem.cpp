/*
 * Keeps a chart entry that can be copied in memory and stored to or read from an archive, where
 * reading takes the values in the same order as writing puts them.
 */
#include "StocksGraphItem.h"
#include "Archive.h"

IMPLEMENT_SERIAL(CStocksGraphItem, CObject, 0)

CStocksGraphItem::CStocksGraphItem()
    : m_nValue1(4), m_nValue2(0), m_nValue3(1), m_nValue4(0), m_nValue5(106), m_dwExtra1(255), m_dwExtra2(255),
      m_dwExtra3(0)
{
}

CStocksGraphItem::CStocksGraphItem(const CStocksGraphItem& other) : CObject()
{
    *this = other;
}

CStocksGraphItem& CStocksGraphItem::operator=(const CStocksGraphItem& other)
{
    if (this == &other)
        return *this;
    m_nValue1 = other.m_nValue1;
    m_nValue2 = other.m_nValue2;
    m_nValue3 = other.m_nValue3;
    m_nValue4 = other.m_nValue4;
    m_strText = other.m_strText;
    m_nValue5 = other.m_nValue5;
    m_arWords.Copy(other.m_arWords);
    m_dwExtra1 = other.m_dwExtra1;
    m_dwExtra2 = other.m_dwExtra2;
    m_dwExtra3 = other.m_dwExtra3;
    return *this;
}

void CStocksGraphItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_nValue1 << m_nValue2 << m_nValue3 << m_nValue4 << m_strText << m_nValue5;
    else
        ar >> m_nValue1 >> m_nValue2 >> m_nValue3 >> m_nValue4 >> m_strText >> m_nValue5;
    // Called for both directions, since the array tests the archive itself. Its data follows
    // m_nValue5 in the stream, so moving this call would change the stored layout.
    m_arWords.Serialize(ar);
}
