/*
 * Holds the table of quote items and answers what the layout code asks around it: which entry a
 * name belongs to, whether a record keeps its limits, and which file a goods kind uses. The path
 * is built on the file name, so the choice by kind is made in one place.
 */
#include "PriTableLayout.h"

#include "GoodsMainInfo.h"
#include "UserDir.h"

#include <string.h>

const PriTableItemName g_priTableItems[PRITABLE_ITEM_COUNT] = {
#define PRITABLE_ITEM(name, id) {name, id},
#include "PriTableItems.inc"
#undef PRITABLE_ITEM
};

const PriTableItemName* Gf_FindPriTableItem(LPCTSTR lpszName)
{
    if (lpszName == NULL)
        return NULL;
    for (const PriTableItemName& item : g_priTableItems)
    {
        if (strcmp(item.pszName, lpszName) == 0)
            return &item;
    }
    return NULL;
}

BOOL Gf_IsPriTableLayoutValid(const PriTableLayout* pLayout)
{
    // The single limits are tested before the product, which is then at most 50 * 8 = 400 and
    // cannot overflow.
    return pLayout != NULL && pLayout->nRows >= 0 && pLayout->nRows <= PRITABLE_MAX_ROWS && pLayout->nColumns >= 0 &&
           pLayout->nColumns <= PRITABLE_MAX_COLUMNS && pLayout->nRows * pLayout->nColumns <= PRITABLE_MAX_CELLS;
}

CString Gf_GetPriTableFileName(const CGoodsMainInfo* pGoods, BOOL bSystem)
{
    const char* pszName = "FutPriTable.dat";
    if (pGoods != NULL && pGoods->m_byExchange == 17)
        pszName = "CashPriTable.dat";
    else if (pGoods != NULL && pGoods->m_byStockFlag == 1)
        pszName = "STKPriTable.dat";
    CString strName(bSystem ? "Sys" : "");
    strName += pszName;
    return strName;
}

CString Gf_GetPriTableLayoutPath(const CGoodsMainInfo* pGoods, BOOL bSystem)
{
    return Gf_GetUserFilePath(CString("Data\\Graph\\") + Gf_GetPriTableFileName(pGoods, bSystem));
}
