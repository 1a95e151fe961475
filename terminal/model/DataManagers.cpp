/*
 * Builds the global data managers and takes them down in an order that keeps their pointers valid.
 * The heap is made first and goes last, because a manager takes it at construction and frees its
 * blocks into it. Each creation step tests its own global pointer. The live price service and the
 * title groups may belong to someone else, so teardown clears those pointers only if they still
 * hold the objects made here.
 */
#include "DataManagers.h"

#include "AppMode.h"
#include "DataHeap.h"
#include "ExchangeManager.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "GroupManager.h"
#include "TitleColorTable.h"
#include "TitleManager.h"
#include "UserDir.h"
#include "Ambrosel.h"

CAmbrosel* GpAmbrosel = NULL;

namespace
{
// The title-group manager made here; one installed by someone else is left to its owner.
CGroupManager* s_pOwnTitleGroups = NULL;
} // namespace

UINT Gf_GetHashTableSize(WORD wCount, WORD wPerBucket)
{
    static const UINT SIZES[] = {17, 31, 67, 127, 257, 511, 1027};
    // 32-bit arithmetic: a count near 65,535 must not wrap to a small table.
    UINT nPerBucket = wPerBucket != 0 ? wPerBucket : 1;
    // Rounds up: 100 items at 3 per bucket need (100 + 2) / 3 = 34 buckets, and the first size not
    // below that is 67.
    UINT nNeeded = (UINT(wCount) + nPerBucket - 1) / nPerBucket;
    for (UINT nSize : SIZES)
    {
        if (nSize >= nNeeded)
            return nSize;
    }
    return 1027;
}

void Gf_CreateDataManagers()
{
    if (GpDataHeap == NULL)
        GpDataHeap = new CDataHeap(TRUE);
    if (GpGoodsManager == NULL)
        GpGoodsManager = new CGoodsManager;
    if (GpExchangeManager == NULL)
        GpExchangeManager = new CJXExchangeManager;
    if (GpTitleManager == NULL)
        GpTitleManager = new CTitleManager;
    if (GpAmbrosel == NULL)
    {
        GpAmbrosel = new CAmbrosel;
        GpAmbrosel->SetDataFilePath(g_szUserDir);
        GpAmbrosel->Init();
    }
    if (GpTitleColorTable == NULL)
        GpTitleColorTable = new CTitleColorTable;
    if (GpGoodsPriceManager == NULL)
    {
        GpGoodsPriceManager = new CGoodsPriceManager;
        // A service that is already installed stays in place.
        if (GpLivePriceService == NULL)
            GpLivePriceService = GpGoodsPriceManager;
    }
    if (GpTitleGroups == NULL)
    {
        s_pOwnTitleGroups = new CGroupManager(GROUP_KIND_TITLE);
        GpTitleGroups = s_pOwnTitleGroups;
    }
}

void Gf_DestroyDataManagers()
{
    // First: its items point at goods records of the goods manager.
    if (GpLivePriceService == GpGoodsPriceManager)
        GpLivePriceService = NULL;
    delete GpGoodsPriceManager;
    GpGoodsPriceManager = NULL;
    delete GpGoodsManager;
    GpGoodsManager = NULL;
    if (GpAmbrosel != NULL)
    {
        // The mode is asked during teardown, so an installed mode reader must still be callable
        // here. The goods and price managers are already gone.
        if (Gf_GetAppMode() == APPMODE_ONLINE)
            GpAmbrosel->WriteQuoteToDataFile();
        delete GpAmbrosel;
        GpAmbrosel = NULL;
    }
    delete GpExchangeManager;
    GpExchangeManager = NULL;
    delete GpTitleManager;
    GpTitleManager = NULL;
    delete GpTitleColorTable;
    GpTitleColorTable = NULL;
    if (s_pOwnTitleGroups != NULL)
    {
        if (GpTitleGroups == s_pOwnTitleGroups)
            GpTitleGroups = NULL;
        delete s_pOwnTitleGroups;
        s_pOwnTitleGroups = NULL;
    }
    // Last: every manager above kept its blocks in it.
    delete GpDataHeap;
    GpDataHeap = NULL;
}
