#pragma once
// The history-data cache as the goods manager's indicator text reaches it
// (CHistoryCacheService of ModelServices.h): each call goes to GpGraphDataMgr.
// The application sets GpHistoryCacheService to an instance once the cache
// exists and clears it before deleting the cache.
#include "ModelServices.h"

class CGraphDataCacheService : public CHistoryCacheService
{
public:
    BOOL AddData(WORD wGoodsId, int nPeriod) override;
    const CPeriodRecord* GetData(int* pnPosition, WORD* pwCount, WORD wGoodsId, int nPeriod, HWND hRequester) override;
    void ReleaseData(WORD wGoodsId, int nPeriod) override;
};
