/*
 * Writes a goods group to an archive and reads it back in one of two layouts, chosen by the filter
 * flag. Reading a filter group ends in ComputeFilterGoods, which asks the goods manager for the
 * matching ids. The goods table must therefore be in place before such a group is read, or its id
 * list stays empty until ComputeFilterGoods runs again.
 */
#include "GoodsGroupItem.h"

#include "Archive.h"
#include "GoodsManager.h"

IMPLEMENT_SERIAL(CGoodsGroupItem, CTitleGroupItem, 0)

CGoodsGroupItem::CGoodsGroupItem() : m_bFilter(0), m_bAllStocks(1), m_nCategory(-1) {}

CGoodsGroupItem::CGoodsGroupItem(LPCTSTR lpszName, const CWordArray& aIds)
    : m_bFilter(0), m_bAllStocks(1), m_nCategory(-1)
{
    m_strName = lpszName;
    m_aIds.Copy(aIds);
}

CGoodsGroupItem::~CGoodsGroupItem() {}

void CGoodsGroupItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << m_strName;
        ar << m_byKey;
        ar << WORD(m_bFilter);
        ar << WORD(m_bAllStocks);
        if (m_bFilter == 0)
            m_aIds.Serialize(ar);
        else
        {
            m_aExchanges.Serialize(ar);
            m_aKinds.Serialize(ar);
            ar << WORD(m_nCategory);
        }
        return;
    }

    WORD wFilter = 0;
    WORD wAllStocks = 0;
    ar >> m_strName;
    ar >> m_byKey;
    ar >> wFilter;
    ar >> wAllStocks;
    m_bFilter = wFilter;
    m_bAllStocks = wAllStocks;
    // The object may already hold a group of the other form. Clearing all lists first keeps old
    // filter lists out of a fixed group.
    m_aIds.RemoveAll();
    m_aExchanges.RemoveAll();
    m_aKinds.RemoveAll();
    m_nCategory = -1;
    if (m_bFilter == 0)
        m_aIds.Serialize(ar);
    else
    {
        WORD wCategory = 0;
        m_aExchanges.Serialize(ar);
        m_aKinds.Serialize(ar);
        ar >> wCategory;
        // The category travels as an unsigned word: -1 is stored as 0xFFFF, and the cast to short
        // makes it -1 again.
        m_nCategory = short(wCategory);
        ComputeFilterGoods();
    }
}

void CGoodsGroupItem::Copy(const CGoodsGroupItem& other)
{
    if (&other == this)
        return;
    if (!other.m_strName.IsEmpty())
        m_strName = other.m_strName;
    m_aIds.Copy(other.m_aIds);
    m_bFilter = other.m_bFilter;
    m_bAllStocks = other.m_bAllStocks;
    m_aExchanges.Copy(other.m_aExchanges);
    m_aKinds.Copy(other.m_aKinds);
    m_nCategory = other.m_nCategory;
}

BOOL CGoodsGroupItem::ComputeFilterGoods()
{
    if (GpGoodsManager == NULL)
    {
        m_aIds.RemoveAll();
        return FALSE;
    }
    return GpGoodsManager->FilterGoods(m_aExchanges, m_aKinds, m_nCategory, m_aIds);
}
