#include "PriTableLayout.h"

#include "GoodsMainInfo.h"
#include "UserDir.h"

#include <string.h>

const PriTableItemName g_priTableItems[PRITABLE_ITEM_COUNT] = {
    {"委比 %", -1},  {"委  差", -2},  {"卖价五", 58},  {"卖量五", 60},  {"卖价四", 57},  {"卖量四", 59},
    {"买价五", 54},  {"买量五", 56},  {"买价四", 53},  {"买量四", 55},  {"卖价三", 16},  {"卖量三", 19},
    {"卖价二", 15},  {"卖量二", 18},  {"卖价一", 14},  {"卖量一", 17},  {"买  价", 10},  {"卖  价", 8},
    {"买价一", 20},  {"买量一", 23},  {"买价二", 21},  {"买量二", 24},  {"买价三", 22},  {"买量三", 25},
    {"最新价", 26},  {"均  价", -3},  {"涨  跌", -4},  {"开盘价", 1},   {"涨跌 %", -5},  {"最高价", 2},
    {"总  量", 27},  {"最低价", 3},   {"现  量", -6},  {"昨收价", 4},   {"总金额", 28},  {"量  比", -7},
    {"换手 %", -8},  {"手 /笔", -9},  {"内  盘", -10}, {"外  盘", -11}, {"市盈率", -12}, {"市净率", -13},
    {"持仓量", -14}, {"总持仓", 28},  {"开  仓", -15}, {"平  仓", -16}, {"结算价", 6},   {"现结算", 7},
    {"卖  量", 9},   {"买  量", 11},  {"前价一", -17},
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
