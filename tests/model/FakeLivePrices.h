#pragma once
// The model's live price items for tests: a map of goods id to item behind the
// live-price service.
#include "ModelServices.h"

#include <map>

namespace modeltest
{
class FakeLivePrices : public CLivePriceService
{
public:
    std::map<WORD, CGoodsPriceExItem> m_items;
    CGoodsPriceExItem* GetGoodsPriceExItem(WORD wGoodsId) override
    {
        auto it = m_items.find(wGoodsId);
        return it != m_items.end() ? &it->second : NULL;
    }
};
}
