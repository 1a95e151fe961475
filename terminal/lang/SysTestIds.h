#pragma once
// Resource ids of the trading-system test and its result dialog (systest.rc
// of each language). Only #defines: the resource scripts include this file too.

#define IDD_SYSTEST                 1669
#define IDC_SYSTEST_SYSTEMS         1182
#define IDC_SYSTEST_CRITERION       1033
#define IDC_SYSTEST_STOCKS          1190
#define IDC_SYSTEST_START_DATE      1761
#define IDC_SYSTEST_END_DATE        1765
#define IDC_SYSTEST_ADD_STOCK       303
#define IDC_SYSTEST_START           12
#define IDC_SYSTEST_ALL_SYSTEMS     2000
#define IDC_SYSTEST_DELETE          9
#define IDC_SYSTEST_VIEW            15
#define IDC_SYSTEST_GOODS_NAME      1293
#define IDC_SYSTEST_PARAM_NAME1     1387
#define IDC_SYSTEST_PARAM_NAME2     1393
#define IDC_SYSTEST_PARAM_NAME3     1400
#define IDC_SYSTEST_PARAM_NAME4     1407
#define IDC_SYSTEST_PARAM_VALUE1    1289
#define IDC_SYSTEST_PARAM_VALUE2    1302
#define IDC_SYSTEST_PARAM_VALUE3    1309
#define IDC_SYSTEST_PARAM_VALUE4    1316

#define IDD_SYSTEST_RESULT          283
#define IDC_SYSTEST_RESULT_LIST     1296
#define IDC_SYSTEST_RESULT_BEST     1303
#define IDC_SYSTEST_RESULT_TITLE    1299
