#pragma once
// Resource ids of the options dialogs (options.rc of each language).
// Only #defines: the resource scripts include this file too.

#define IDD_EXCHANGE_SYSTEM        345
#define IDC_EXCHANGE_SYSTEM_PATH   1842
#define IDC_EXCHANGE_SYSTEM_BROWSE 2207

#define IDD_TRANSFER_MODE         32008
#define IDC_TRANSFER_QUOTE_SYNC   32009 // pair k: 32009 + 2k synchronous, 32010 + 2k asynchronous
#define IDC_TRANSFER_QUOTE_ASYNC  32010
#define IDC_TRANSFER_GRAPH_SYNC   32011
#define IDC_TRANSFER_GRAPH_ASYNC  32012
#define IDC_TRANSFER_TITLE_SYNC   32013
#define IDC_TRANSFER_TITLE_ASYNC  32014
#define IDC_TRANSFER_TEXT_SYNC    32015
#define IDC_TRANSFER_TEXT_ASYNC   32016
#define IDC_TRANSFER_BKINFO_SYNC  32017
#define IDC_TRANSFER_BKINFO_ASYNC 32018
#define IDC_AUTO_LOGIN_ON         1880
#define IDC_AUTO_LOGIN_OFF        1881

#define IDD_PROXY_SET    358
#define IDC_PROXY_USE    1872
#define IDC_PROXY_SERVER 1874

#define IDD_TAB_COLOR               335
#define IDC_TAB_COLOR_TAB           2215
#define IDC_TAB_COLOR_TEXT          2216
#define IDC_TAB_COLOR_ACTIVE_TEXT   2217
#define IDC_TAB_COLOR_TRIGON        2218
#define IDC_TAB_COLOR_ACTIVE_TRIGON 2219
