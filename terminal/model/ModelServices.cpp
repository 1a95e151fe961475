#include "ModelServices.h"

CFormulaStoreService* GpFormulaStoreService = NULL;
CHistoryCacheService* GpHistoryCacheService = NULL;
CLivePriceService* GpLivePriceService = NULL;
