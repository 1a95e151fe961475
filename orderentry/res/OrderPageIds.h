#pragma once
// Controls of the order entry page (dialog 102, IDD_ORDER_PAGE) beyond the
// ones in CantrelIds.h, of the variety key page (dialog 196) and of the
// batch group picker (dialog 152).

// Order entry page: the store button and the labels of the input rows.
#define IDC_ORDER_STORE            1010
#define IDC_ORDER_CUSTOMER_LABEL   1037
#define IDC_ORDER_CONTRACT_LABEL   1038
#define IDC_ORDER_BUY_SELL_LABEL   1039
#define IDC_ORDER_OPEN_CLOSE_LABEL 1040
#define IDC_ORDER_PRICE_LABEL      1041
#define IDC_ORDER_QUANTITY_LABEL   1042
#define IDC_ORDER_HEDGE_LABEL      1043
#define IDC_ORDER_TRADE_CODE_LABEL 1046

// Order entry page: the quote box, its labels and its read-only edits.
#define IDC_ORDER_QUOTE_BOX        1151
#define IDC_ORDER_BID_PRICE_LABEL  1152
#define IDC_ORDER_ASK_PRICE_LABEL  1153
#define IDC_ORDER_BID_PRICE        1154
#define IDC_ORDER_ASK_PRICE        1155
#define IDC_ORDER_BID_VOLUME       1156
#define IDC_ORDER_LIMIT_UP         1157
#define IDC_ORDER_LIMIT_DOWN       1158
#define IDC_ORDER_BID_VOLUME_LABEL 1159
#define IDC_ORDER_ASK_VOLUME_LABEL 1160
#define IDC_ORDER_LIMIT_UP_LABEL   1161
#define IDC_ORDER_LIMIT_DOWN_LABEL 1162
#define IDC_ORDER_ASK_VOLUME       1008

// Variety key page.
#define IDC_KJJ_LIST        1293
#define IDC_KJJ_DIGIT       1294
#define IDC_KJJ_CODE        1295
#define IDC_KJJ_NAME        1296
#define IDC_KJJ_CONFIRM     1297
#define IDC_KJJ_DIGIT_LABEL 1298
#define IDC_KJJ_CODE_LABEL  1299
#define IDC_KJJ_NAME_LABEL  1300

// Batch group picker.
#define IDD_BATCH_GROUP_SELECT 152
#define IDC_BATCH_GROUP_LIST   1070
