#pragma once
// Resource ids of the formula editor's controls and dialogs (formula.rc of
// each language). Only #defines: the resource scripts include this file too.

// The formula text control's popup menu (its first popup).
#define IDR_FORMULA_EDIT_MENU       306
#define ID_FORMULA_EDIT_COPY        32903
#define ID_FORMULA_EDIT_PASTE       32904

// The function picker.
#define IDD_FUNCTION_SELECT         266
#define IDI_FUNCTION_ITEM           270 // a function
#define IDI_FUNCTION_CLASS          272 // a function class
#define IDC_FUNCTION_TEXT           1212
#define IDC_FUNCTION_LIST           1271
#define IDC_FUNCTION_CLASS_LIST     1274

// The formula edit dialog (153) and its buy/sell-point form with steps (1667).
#define IDD_FORMULA_EDIT            153
#define IDD_FORMULA_PARAM           1667
#define IDC_FORMULA_NAME            1005
#define IDC_FORMULA_PASSWORD        1015
#define IDC_FORMULA_DESCRIPTION     1031
#define IDC_FORMULA_NOTE            1022
#define IDC_FORMULA_FETCH           1038
#define IDC_FORMULA_COPY            1051
#define IDC_FORMULA_INSERT_FUNCTION 1057
#define IDC_FORMULA_TEST            1067
#define IDC_FORMULA_TEXT            1212
#define IDC_FORMULA_RESULT          1236
#define IDC_FORMULA_OPTION          1784
// Parameter row i (0..3): name 2304 + 4i, value 2305 + 4i, lower bound
// 2306 + 4i, upper bound 2307 + 4i; step 2320 + i.
#define IDC_FORMULA_PARAM_FIRST     2304
#define IDC_FORMULA_STEP_FIRST      2320

// The formula manager (293), its selection form (1666) and the note dialog (259).
#define IDD_FORMULA_MANAGE          293
#define IDD_FORMULA_SELECT          1666
#define IDD_FORMULA_NOTE            259
#define IDC_FORMULA_NEW             1146
#define IDC_FORMULA_MODIFY          1153
#define IDC_FORMULA_DELETE          1160
#define IDC_FORMULA_IMPORT          1169
#define IDC_FORMULA_EXPORT          1174
#define IDC_FORMULA_KIND_TAB        1755
#define IDC_FORMULA_PREVIEW         1756
#define IDC_FORMULA_LIST            1757
#define IDC_FORMULA_NOTE_TEXT       1198

// The application's small icons of the four formula kinds (image = kind).
#define IDI_FORMULA_KIND0           1791
#define IDI_FORMULA_KIND1           1792
#define IDI_FORMULA_KIND2           1793
#define IDI_FORMULA_KIND3           1794

// The formula editor's texts.
#define IDS_FORMULA_TEST_PASSED     17901 // the test result of a correct formula
#define IDS_FORMULA_NEED_DESCRIPTION 17902
#define IDS_FORMULA_NEED_NAME       17903
#define IDS_FORMULA_NAME_TOO_LONG   17904
#define IDS_FORMULA_NEED_TEXT       17905
#define IDS_FORMULA_TEXT_TOO_LONG   17906 // the text is over 1023 bytes
#define IDS_FORMULA_NOTE_TOO_LONG   17907
#define IDS_FORMULA_PROTECTED       17908 // the preview of a formula with a password
#define IDS_FORMULA_MODIFY_SYSTEM   17909
#define IDS_FORMULA_WRONG_PASSWORD  17910
#define IDS_FORMULA_DELETE_SYSTEM   17911
#define IDS_FORMULA_DELETE_ASK      17912
#define IDS_FORMULA_FILE_FILTER     17913
#define IDS_FORMULA_TAB_KIND0       17914 // tabs of kinds 0 to 3: 17914 + kind
#define IDS_FORMULA_TAB_KIND1       17915
#define IDS_FORMULA_TAB_KIND2       17916
#define IDS_FORMULA_TAB_KIND3       17917
#define IDS_FORMULA_COLUMN_NAME     17918
#define IDS_FORMULA_COLUMN_SYSTEM   17919
#define IDS_FORMULA_COLUMN_DESCRIPTION 17920
#define IDS_FORMULA_SYSTEM          17921 // the system column of a system formula
#define IDS_FORMULA_USER            17922 // ... of a user's own formula
