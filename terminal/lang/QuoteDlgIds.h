#pragma once
// Resource ids of the quote lists' dialogs and texts (quotedlg.rc of each language).

// Title selection: every title, the chosen ones, add, all, block down and up.
#define IDD_TITLE_SELECT  121
#define IDC_QUOTE_ALL     1163
#define IDC_QUOTE_CHOSEN  1225
#define IDC_QUOTE_ADD     1176
#define IDC_QUOTE_ADD_ALL 1186
#define IDC_QUOTE_DOWN    1494
#define IDC_QUOTE_UP      1489

// Goods selection: the lists and buttons above, a code field, by code or by user code.
#define IDD_GOODS_SELECT      1652
#define IDC_GOODS_CODE        1170
#define IDC_GOODS_BY_CODE     1466
#define IDC_GOODS_BY_USERCODE 1468
#define IDC_GOODS_ADD_CODE    1204

// Title replacement: every title.
#define IDD_TITLE_REPLACE 213
#define IDC_TITLE_REPLACE_LIST 1066

// Quote colours: the item list, sixteen colour buttons, a free colour, the
// defaults and "every title takes the value colour".
#define IDD_QUOTE_COLOR         308
#define IDC_QUOTE_COLOR_ITEM    1012
#define IDC_QUOTE_COLOR_FIRST   3001
#define IDC_QUOTE_COLOR_LAST    3016
#define IDC_QUOTE_COLOR_FREE    1324
#define IDC_QUOTE_COLOR_DEFAULT 1780
#define IDC_QUOTE_COLOR_ALL     1171

// Strings: a goods group without goods, a title group without titles (each
// takes the group name).
#define IDS_QUOTE_GROUP_NO_GOODS  22
#define IDS_QUOTE_GROUP_NO_TITLES 23
