/*
 * Assigns the numbers by which the client's code and its resource script name dialogs, controls,
 * strings, bitmaps and icons. The values must agree with the templates in Cantrel.rc, or a lookup
 * by id finds no control or the wrong one. A control id has to be unique within its dialog but is
 * often reused across dialogs: 1004 is both the order quantity and the list of the query pages.
 * Code that can meet controls of several dialogs must therefore check the parent window as well as
 * the id.
 */
#pragma once
// Resource ids of the order-entry client (its own resources, in Cantrel.rc).

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Strings
#define IDS_SOCKETS_INIT_FAILED 103
#define IDS_CIPHER_INIT_FAILED  109

// Notice window
#define IDD_NOTICE_DLG  155
#define IDC_NOTICE_TEXT 1104

// Message window
#define IDD_MESSAGE_DLG     164
#define IDC_MESSAGE_SENDER  1118
#define IDC_MESSAGE_TYPE    1119
#define IDC_MESSAGE_TIME    1120
#define IDC_MESSAGE_SUBJECT 1121
#define IDC_MESSAGE_LEVEL   1123
#define IDC_MESSAGE_TEXT    1250

// ---- Main sheet, its pages and the About box -----------------------------------------------
#define IDI_CANTREL 128

#define IDD_ORDER_PAGE         102
#define IDC_ORDER_QUANTITY     1004
#define IDC_ORDER_PRICE        1005
// On Enter the main sheet compares the focused control's id with this one. Since 1009 is also
// IDC_COMM_ADD, it checks that the control's parent is the order page too.
#define IDC_ORDER_SEND         1009
#define IDC_ORDER_CUSTOMER     1011
#define IDC_ORDER_CONTRACT     1012
#define IDC_ORDER_OWN_ACCOUNT  1014
#define IDC_ORDER_CONTRACT_TAG 1025
#define IDC_ORDER_TRADE_CODE   1055
#define IDC_ORDER_LIST         1107
#define IDC_ORDER_BUY_SELL     1236
#define IDC_ORDER_OPEN_CLOSE   1237
#define IDC_ORDER_HEDGE        1238

#define IDD_OTHER_PAGE           134
#define IDC_OTHER_OLD_PASSWORD   1001
#define IDC_OTHER_NEW_PASSWORD   1002
#define IDC_OTHER_CONFIRM        1003
#define IDC_OTHER_CHANGE         1010
#define IDC_OTHER_HOTKEY_HELP    1051
#define IDC_OTHER_POPUP          1124
#define IDC_OTHER_SYSTEM         1125
#define IDC_OTHER_MANUAL         1126
#define IDC_OTHER_STAY           1128
#define IDC_OTHER_STAY_LABEL     1129
#define IDC_OTHER_SECONDS_LABEL  1130
#define IDC_OTHER_TRADE_PASSWORD 1222
#define IDC_OTHER_FUND_PASSWORD  1223
#define IDC_OTHER_TOPMOST        1226
#define IDC_OTHER_COMM_PASSWORD  1228
#define IDC_OTHER_ERROR          1244

#define IDD_ABOUTBOX    100
#define IDC_ABOUT_TITLE 1144

// Templates of the other pages
#define IDD_QORDER_PAGE      130
#define IDD_QDEAL_PAGE       131
#define IDD_QPOSITION_PAGE   132
#define IDD_QFUND_PAGE       133
#define IDD_PREORDER_PAGE    135
#define IDD_QCONTRACT_PAGE   136
#define IDD_QSETTLE_PAGE     159
#define IDD_PLSZ_PAGE        175
#define IDD_CXZZ_PAGE        190
// The constructor of CZZ passes this template number as the literal 193, so both places have to
// change together.
#define IDD_ZZ_PAGE          193
#define IDD_KJJ_PAGE         196
// The constructor of CYYCJPage passes this template number as the literal 200, so both places have
// to change together.
#define IDD_YYCJ_PAGE        200
#define IDC_PAGE_LIST        1004
#define IDC_QORDER_DEALT     1240
#define IDC_QORDER_CANCELLED 1241
#define IDC_QORDER_ERRORS    1242
#define IDC_QDEAL_MERGE      1243

// Login dialog
#define IDD_LOGIN_DLG            129
#define IDC_LOGIN_SITE           1067
#define IDC_LOGIN_COMMSET        1058
#define IDC_LOGIN_USER           1021
#define IDC_LOGIN_SAVENAME       1142
#define IDC_LOGIN_PASSWORD       1022
#define IDC_LOGIN_PASSWORD_PAD   1175
#define IDC_LOGIN_IDENTITY       1216
#define IDC_LOGIN_IDENTITY_PAD   1217
#define IDC_LOGIN_IDENTITY_LABEL 1218

// Password keypad and its bitmaps (the digit each shows)
#define IDD_PASSWORD_PAD 169
#define IDC_PAD_KEY0     1163 // 1163 to 1172: the ten key buttons
#define IDC_PAD_KEY9     1172
#define IDC_PAD_CLEAR    1173
#define IDC_PAD_BACK     1174
// The bitmap numbers do not follow the digits: 9 sits at 172, between 1 and 2, and 0 comes last at
// 180. Adding a digit to a base would pick the wrong picture, so each digit has to be looked up by
// name.
#define IDB_DIGIT_1      170
#define IDB_DIGIT_9      172
#define IDB_DIGIT_2      173
#define IDB_DIGIT_3      174
#define IDB_DIGIT_4      175
#define IDB_DIGIT_5      176
#define IDB_DIGIT_6      177
#define IDB_DIGIT_7      178
#define IDB_DIGIT_8      179
#define IDB_DIGIT_0      180
#define IDB_KEYPAD       181

// Test-server dialog
#define IDD_TEST_SERVER  187
#define IDC_TEST_ADDRESS 1225
#define IDC_TEST_PORT    1029
#define IDC_TEST_RESULT  1221

// Communication settings dialog
#define IDD_COMM_SET            188
#define IDC_COMM_SITE           1057
#define IDC_COMM_ADD            1009
#define IDC_COMM_MODIFY         1062
#define IDC_COMM_DELETE         1061
#define IDC_COMM_PROXY_INUSE    1059
#define IDC_COMM_PROXY_ADDRESS  1203
#define IDC_COMM_PROXY_PORT     1060
#define IDC_COMM_PROXY_USER     1246
#define IDC_COMM_PROXY_PASSWORD 1247
#define IDC_COMM_FIRST1         1236
#define IDC_COMM_FIRST2         1237
#define IDC_COMM_FIRST3         1238
#define IDC_COMM_ADDRESS1       1204
#define IDC_COMM_ADDRESS2       1205
#define IDC_COMM_ADDRESS3       1206
// The ports skip 1233, so adding the row to the first id works for the addresses (1204 to 1206)
// but not here.
#define IDC_COMM_PORT1          1232
#define IDC_COMM_PORT2          1234
#define IDC_COMM_PORT3          1235
// Not in row order either: row 2 has the lowest of the three ids.
#define IDC_COMM_USABLE1        1242
#define IDC_COMM_USABLE2        1240
#define IDC_COMM_USABLE3        1244

// Server setup dialog
#define IDD_SERVER_SET              189
#define IDC_SERVER_NAME             1222
#define IDC_SERVER_USE_VALIDATE     1202
#define IDC_SERVER_VALIDATE_ADDRESS 1234
#define IDC_SERVER_VALIDATE_PORT    1235
#define IDC_SERVER_PLUGIN           1193
#define IDC_SERVER_USE1             1225
// The ids of the three server rows have no common step (the addresses are 1233, 1231 and 1240), so
// code has to name the controls of each row.
#define IDC_SERVER_ADDRESS1         1233
#define IDC_SERVER_PORT1            1206
#define IDC_SERVER_USE2             1237
#define IDC_SERVER_ADDRESS2         1231
#define IDC_SERVER_PORT2            1236
#define IDC_SERVER_USE3             1243
#define IDC_SERVER_ADDRESS3         1240
#define IDC_SERVER_PORT3            1242


// Settlement statement confirmation
#define IDD_SETTLE_CONFIRM  160
#define IDC_SETTLE_TEXT     1150
#define IDC_SETTLE_QUESTION 1113
#define IDC_SETTLE_AGREE    1111
#define IDC_SETTLE_DISAGREE 1112
#define IDC_SETTLE_LINE     1114

// The frame of a statement's print and preview (menu and title)
#define IDR_PRINT_FRAME 166
#ifndef ID_FILE_CLOSE
// MFC's own resource header defines the same command; the guard keeps that definition when it came
// first.
#define ID_FILE_CLOSE 0xE102
#endif

// Settlement statement page
#define IDC_SETTLE_CUSTOMER   1105
#define IDC_SETTLE_BOX        1106
#define IDC_SETTLE_PRINT      1115
#define IDC_SETTLE_FONT_SIZE  1116
#define IDC_SETTLE_PREVIEW    1132
#define IDC_SETTLE_EXPORT     1143
#define IDC_SETTLE_DATE       1148
#define IDC_SETTLE_DATE_LABEL 1149
