#pragma once
// Resource ids of the dialog and data-exchange tests (DialogTest.rc and the
// language library dialoglang/DialogTestLang.rc).
#define IDD_DLGTEST_MAIN       61300 // order dialog: Chinese captions, "宋体" 9 pt
#define IDD_DLGTEST_DATA       61301 // one control of every exchanged kind
#define IDD_DLGTEST_RICH       61302 // a rich edit control
#define IDD_DLGTEST_INIT       61303 // list and combo box with initial strings
#define IDD_DLGTEST_LANGONLY   61310 // only in the language library
#define IDD_DLGTEST_MISSING    61399 // in no module
#define DLGTEST_NAMED_TEMPLATE "行情设置"

// IDD_DLGTEST_MAIN
#define IDC_MAIN_LABEL 1001
#define IDC_MAIN_CODE  1002
#define IDC_MAIN_PRICE 1003
#define IDC_MAIN_MEMO  1004
#define IDC_MAIN_LOTS  1005

// IDD_DLGTEST_DATA
#define IDC_DT_NAME         1101
#define IDC_DT_INT          1102
#define IDC_DT_UINT         1103
#define IDC_DT_LONG         1104
#define IDC_DT_DWORD        1105
#define IDC_DT_SHORT        1106
#define IDC_DT_BYTE         1107
#define IDC_DT_FLOAT        1108
#define IDC_DT_DOUBLE       1109
#define IDC_DT_CHARS        1110
#define IDC_DT_CHECK        1111
#define IDC_DT_CHECK3       1112
#define IDC_DT_RADIO_BUY    1113
#define IDC_DT_RADIO_SELL   1114
#define IDC_DT_RADIO_CANCEL 1115
#define IDC_DT_LIST         1116
#define IDC_DT_LIST2        1117
#define IDC_DT_COMBO        1118
#define IDC_DT_COMBO2       1119
#define IDC_DT_DROPLIST     1120
#define IDC_DT_DATE         1121
#define IDC_DT_SCROLL       1122
#define IDC_DT_SLIDER       1123
#define IDC_DT_LABEL        1124

// IDD_DLGTEST_RICH
#define IDC_RICH_TEXT 1201

// IDD_DLGTEST_INIT
#define IDC_INIT_LIST  1301
#define IDC_INIT_COMBO 1302
