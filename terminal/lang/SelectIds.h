/*
 * Gives the numbers by which the dialog templates and the code agree on the controls of a
 * four-page selection dialog, on the messages of its query, and on the result dialogs and the
 * picker. The controls of the pages belong to one dialog, so their numbers have to differ from
 * each other across pages. Another dialog may use the same number again, as 1070 also names the
 * quote pane's grid. String numbers are looked up in the whole module, so a new message needs one
 * that no other string has.
 */
#pragma once
// Resource ids of the stock selection dialog (select.rc of each language).
// Only #defines: the resource scripts include this file too.

#define IDD_STOCK_SELECT            161

// Shown on every page.
#define IDC_SELECT_TAB              1252
#define IDC_SELECT_GROUP            4185
#define IDC_SELECT_RUN              1733
#define IDC_SELECT_USE_BACKGROUND   1728
#define IDC_SELECT_USE_CONDITION    1201
#define IDC_SELECT_USE_INDICATOR    1209
#define IDC_SELECT_USE_QUOTE        1192
#define IDC_SELECT_GROUP_LABEL      1190

// Background data (page 0) and quote conditions (page 1).
#define IDC_SELECT_CATEGORY         1369
#define IDC_SELECT_FIELD            1025
#define IDC_SELECT_ADD_ROW          1461
#define IDC_SELECT_DELETE_ROW       1470
// Other controls' numbers lie between 1337 and 1463, among them 1343, 1420 and 1428. A call that
// works on an id range, such as CheckRadioButton, would cover those too.
#define IDC_SELECT_HORIZONTAL       1337
#define IDC_SELECT_VERTICAL         1463
#define IDC_SELECT_YEAR             1404
#define IDC_SELECT_YEAR_SPIN        1411
#define IDC_SELECT_MIDYEAR          1420
#define IDC_SELECT_ANNUAL           1428
#define IDC_SELECT_ROWS_ALL         4211
#define IDC_SELECT_ROWS_ANY         4212
#define IDC_SELECT_SINGLE_GRID      1070
#define IDC_SELECT_YEARS_GRID       4224
#define IDC_SELECT_MODE_FRAME       1363
#define IDC_SELECT_YEAR_LABEL       1473
#define IDC_SELECT_REPORT_FRAME     1396
#define IDC_SELECT_JOIN_FRAME       1452
#define IDC_SELECT_CATEGORY_LABEL   1381
#define IDC_SELECT_FIELD_LABEL      1375
#define IDC_SELECT_GRID_FRAME       1457
#define IDC_SELECT_GRID_HINT        1449
#define IDC_SELECT_QUOTE_GRID       1248
#define IDC_SELECT_QUOTE_ALL        1258
#define IDC_SELECT_QUOTE_ANY        1265
#define IDC_SELECT_QUOTE_FRAME      1241

// Condition formulas (page 2) and the indicator (page 3).
#define IDC_SELECT_FORMULA_LIST     1356
#define IDC_SELECT_PARAM_CAPTION    1480
#define IDC_SELECT_PARAM_FRAME      1476
// The four numbers run without a gap, so parameter k (1 to 4) is 2300 + k; the third is 2303. Keep
// them in a row if one is added or moved.
#define IDC_SELECT_PARAM1           2301
#define IDC_SELECT_PARAM2           2302
#define IDC_SELECT_PARAM3           2303
#define IDC_SELECT_PARAM4           2304
#define IDC_SELECT_NO_DATES         1343
#define IDC_SELECT_DATES            1484
// Year, month and day follow each other, and each end field is its start field plus 3: the start
// month 2306 gives the end month 2309.
#define IDC_SELECT_START_YEAR       2305
#define IDC_SELECT_START_MONTH      2306
#define IDC_SELECT_START_DAY        2307
#define IDC_SELECT_END_YEAR         2308
#define IDC_SELECT_END_MONTH        2309
#define IDC_SELECT_END_DAY          2310
#define IDC_SELECT_DATE_FRAME       1713
#define IDC_SELECT_DATE_TO          1716
#define IDC_SELECT_START_YEAR_LABEL 1488
#define IDC_SELECT_START_MONTH_LABEL 1493
#define IDC_SELECT_START_DAY_LABEL  1497
#define IDC_SELECT_END_YEAR_LABEL   1701
#define IDC_SELECT_END_MONTH_LABEL  1705
#define IDC_SELECT_END_DAY_LABEL    1709
#define IDC_SELECT_CONDITIONS       1725
#define IDC_SELECT_ADD_CONDITION    1720
#define IDC_SELECT_DELETE_CONDITION 1724
#define IDC_SELECT_TEST             1735
#define IDC_SELECT_FORMULAS_ALL     1737
#define IDC_SELECT_FORMULAS_ANY     1740
#define IDC_SELECT_TEST_DAYS        1744
#define IDC_SELECT_TEST_DAYS_LABEL  1746
#define IDC_SELECT_TEST_RATE        1747
#define IDC_SELECT_TEST_FRAME       1741
#define IDC_SELECT_TEST_RATE_LABEL  1742
#define IDC_SELECT_LINES            1216
#define IDC_SELECT_COMPARATOR       1776
#define IDC_SELECT_VALUE1           1223
#define IDC_SELECT_VALUE2           1232

// Messages of the background-data query (%d: row, then column).
#define IDS_SELECT_BAD_CHARACTER    33830
// The %d values are filled in by position, so a translated text has to name the row before the
// column.
#define IDS_SELECT_UNKNOWN_FIELD    33839
#define IDS_SELECT_WRONG_TYPE       33843
#define IDS_SELECT_PARENTHESES      33849
#define IDS_SELECT_BAD_DATE         33869
#define IDS_SELECT_BAD_YEAR         33876
#define IDS_SELECT_BAD_PERCENT      33878
#define IDS_SELECT_NO_YEAR_ROWS     33894
#define IDS_SELECT_NO_VALUE         33898
#define IDS_SELECT_SAME_PERIOD      33917
#define IDS_SELECT_NO_COMPARATOR1   33951
#define IDS_SELECT_NO_COMPARATOR2   33952
#define IDS_SELECT_NO_COMPARATOR3   33953
#define IDS_SELECT_NOT_ACROSS_YEARS 33954

// The result dialogs and the indicator picker.
#define IDD_SELECT_RESULT           278
#define IDD_SELECT_TEST_RESULT      287
#define IDD_INDICATOR_PICK          281
#define IDC_SELECT_RESULT_LIST      1045
// Above 32767, so the id must be kept unsigned: in a signed 16-bit variable 61464 would become
// -4072.
#define IDC_SELECT_SAVE_GROUP       61464
#define IDC_INDICATOR_PICK_LIST     1210
