/*
 * Defines the global service pointers, which start as NULL, meaning not there.
 */
#include "ModelServices.h"

CFormulaStoreService* GpFormulaStoreService = NULL;
CHistoryCacheService* GpHistoryCacheService = NULL;
CLivePriceService* GpLivePriceService = NULL;
CPriceShellService* GpPriceShellService = NULL;
CAlarmCheckService* GpAlarmCheckService = NULL;
