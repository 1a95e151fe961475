#pragma once
// Creation and teardown of the data managers of the market data model, and the
// hash-table sizes of their maps.
//
// Gf_CreateDataManagers makes, in this order, the private heap (GpDataHeap), the
// goods manager (GpGoodsManager), the exchange manager (GpExchangeManager), the
// title manager (GpTitleManager, which reads its rename file at once), the
// offline quote store (GpAmbrosel: given the user directory, then Init) and the
// quote title colour table (GpTitleColorTable) and the goods price manager
// (GpGoodsPriceManager, also the live price service) and the title-group manager
// (GpTitleGroups, unless one is installed already; it reads Data\System\TitleGrp.dat
// of the user directory and says so when the file is missing). Gf_DestroyDataManagers deletes
// them again, letting the offline store save the current quotes first while the
// terminal is online, and destroys the heap last.
#include "FrameworkDefs.h"

class CAmbrosel;

// The hash size for n items at k per bucket: q = n / k rounded up; 17 when q is
// at most 17, 1027 when q is 1027 or more, otherwise the first of 17, 31, 67,
// 127, 257, 511, 1027 that is not below q. k of 0 counts as 1.
UINT Gf_GetHashTableSize(WORD wCount, WORD wPerBucket);

// Makes what is missing (a second call keeps the managers that exist, so that
// records handed out stay valid).
void Gf_CreateDataManagers();
// Deletes every manager and the heap; the global pointers are NULL after it.
void Gf_DestroyDataManagers();

// The offline quote store of the outside library; NULL before and after.
extern CAmbrosel* GpAmbrosel;
