#pragma once
// Resource ids of the fund transfer, transfer query and reserved-withdrawal
// pages and their dialogs (templates in Transfer.rc).

// Where the lists of the transfer dialogs begin, in dialog units (the
// templates' rows above them end there), and the reserved-withdrawal
// dialog's buttons under its request list.
#define TRANSFER_LIST_TOP          80
#define TRANSFER_QUERY_LIST_TOP    40
#define RESERVED_QUERY_LIST_TOP    22
#define RESERVED_REQUEST_LIST_TOP  76
#define RESERVED_BUTTON_LEFT       24
#define RESERVED_BUTTON_STEP       76
#define RESERVED_BUTTON_WIDTH      66
#define RESERVED_BUTTON_HEIGHT     14

// Fund transfer page and its two dialogs
#define IDC_ZZ_TAB 1252

#define IDD_YQZZ_DLG          194
#define IDC_YQZZ_CUSTOMER     1272
#define IDC_YQZZ_KIND         1273
#define IDC_YQZZ_SOURCE_PW    1279
#define IDC_YQZZ_BANK_PW      1275
#define IDC_YQZZ_AMOUNT       1004
#define IDC_YQZZ_LIST         1277
#define IDC_YQZZ_SEND         1278
#define IDC_YQZZ_LOCAL        1005
#define IDC_YQZZ_BANK_INFO    1006
#define IDC_YQZZ_WITHDRAWABLE 1007
#define IDC_YQZZ_BANK_CODE    1008
#define IDC_YQZZ_BANK_ACCOUNT 1276

#define IDD_ZQZZ_DLG          195
#define IDC_ZQZZ_CUSTOMER     1281
#define IDC_ZQZZ_KIND         1282
#define IDC_ZQZZ_SOURCE_PW    1283
#define IDC_ZQZZ_SOURCE_LABEL 1292
#define IDC_ZQZZ_BANK_PW      1280
#define IDC_ZQZZ_AMOUNT       1284
#define IDC_ZQZZ_LIST         1290
#define IDC_ZQZZ_SEND         1291
#define IDC_ZQZZ_LOCAL        1285
#define IDC_ZQZZ_SEC_INFO     1286
#define IDC_ZQZZ_WITHDRAWABLE 1287
#define IDC_ZQZZ_BANK_CODE    1288
#define IDC_ZQZZ_BANK_ACCOUNT 1289

// The single-page bank transfer
#define IDD_YQZZ_PAGE          153
#define IDC_YQZZP_CUSTOMER     114
#define IDC_YQZZP_KIND         1074
#define IDC_YQZZP_FUND_PW      1072
#define IDC_YQZZP_BANK_PW      1073
#define IDC_YQZZP_AMOUNT       1004
#define IDC_YQZZP_LIST         1075
#define IDC_YQZZP_WITHDRAWABLE 1187
#define IDC_YQZZP_BANK_CODE    1005
#define IDC_YQZZP_BANK_ACCOUNT 1006
#define IDC_YQZZP_LOCAL        1077
#define IDC_YQZZP_BANK_INFO    1078

// Transfer query page and its two dialogs
#define IDC_CXZZ_TAB 1251

#define IDD_YQZZ_QUERY   191
#define IDC_YQQ_SERIAL   1255
#define IDC_YQQ_CUSTOMER 1256
#define IDC_YQQ_START    1257
#define IDC_YQQ_END      1004
#define IDC_YQQ_UNDONE   1258
#define IDC_YQQ_FAILED   1259
#define IDC_YQQ_DONE     1260
#define IDC_YQQ_QUERY    1261
#define IDC_YQQ_LIST     1254

#define IDD_ZQZZ_QUERY   192
#define IDC_ZQQ_SERIAL   1262
#define IDC_ZQQ_CUSTOMER 1263
#define IDC_ZQQ_START    1264
#define IDC_ZQQ_END      1265
#define IDC_ZQQ_UNDONE   1266
#define IDC_ZQQ_FAILED   1267
#define IDC_ZQQ_DONE     1268
#define IDC_ZQQ_QUERY    1269
#define IDC_ZQQ_LIST     1270

// The single-page bank transfer query
#define IDD_QYQZZ_PAGE   154
#define IDC_QYQ_SERIAL   1088
#define IDC_QYQ_CUSTOMER 114
#define IDC_QYQ_START    1089
#define IDC_QYQ_END      1004
#define IDC_QYQ_UNDONE   1091
#define IDC_QYQ_FAILED   1092
#define IDC_QYQ_DONE     1094
#define IDC_QYQ_LIST     1090

// Reserved withdrawals
#define IDC_YYCJ_TAB 1314

#define IDD_YYCJ_QUERY   198
#define IDC_YYQ_LIST     1302
#define IDC_YYQ_QUERY    1303
#define IDC_YYQ_CUSTOMER 1300
#define IDC_YYQ_DATE     1299
#define IDC_YYQ_SERIAL   1301

#define IDD_YYCJ_APPLY        199
#define IDC_YYA_CANCEL        1316
#define IDC_YYA_CONFIRM       1315
#define IDC_YYA_BANK_LIST     1311
#define IDC_YYA_REQUEST_LIST  1312
#define IDC_YYA_FUND_PW       1309
#define IDC_YYA_BANK_ACCOUNT  1005
#define IDC_YYA_BANK_CODE     1004
#define IDC_YYA_WITHDRAWABLE  1006
#define IDC_YYA_CUSTOMER      1306
#define IDC_YYA_AMOUNT        1310
#define IDC_YYA_REFRESH_FUNDS 1305
#define IDC_YYA_REFRESH       1304
