#pragma once
// CGoodsGroupItem: a goods group, either a fixed list of goods ids or a filter
// (all goods of the listed exchanges, and kinds, and category). Archived as the
// name, the key byte, the filter flag (u16), the all-stocks flag (u16), then the
// ids for a fixed list, or the exchange codes, the kinds (byte arrays) and the
// category (u16) for a filter. A filter group's ids are not stored: after
// reading they are computed from the current goods table.
#include "TitleGroupItem.h"
#include "ByteArray.h"

class CGoodsGroupItem : public CTitleGroupItem
{
    DECLARE_SERIAL(CGoodsGroupItem)
public:
    // Empty, key 0, filter flag 0, all-stocks flag 1, category -1.
    CGoodsGroupItem();
    CGoodsGroupItem(LPCTSTR lpszName, const CWordArray& aIds);
    virtual ~CGoodsGroupItem() override;

    virtual void Serialize(CArchive& ar) override;

    // Copies the name (only when the other's is not empty), the ids, both flags,
    // both byte lists and the category; the key byte stays.
    void Copy(const CGoodsGroupItem& other);
    // A filter group's ids from the goods table (GpGoodsManager); empty without
    // a goods table. Whether any goods was taken.
    BOOL ComputeFilterGoods();

    int m_bFilter;           // 1: a filter group
    int m_bAllStocks;        // 1: every goods of the group is a stock goods
    CByteArray m_aExchanges; // exchanges of a filter group
    CByteArray m_aKinds;     // kinds of a filter group (empty: any kind)
    short m_nCategory;       // category of a filter group, -1 for any
};
