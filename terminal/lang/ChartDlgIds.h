#pragma once
// Resource ids of the chart pane's dialogs: the goods and overlay dialog, the
// small chart dialogs (chart picker, flags, point-and-figure settings,
// new-price lines, period length, minimum volume, bar count, line kinds,
// value input). Only #defines: the resource scripts include this file too.

// The goods and overlay dialog.
#define IDD_OVERLAY_GOODS               194
#define IDC_OVERLAY_GROUP_LIST          1184
#define IDC_OVERLAY_GOODS_LIST          1195
#define IDC_OVERLAY_CODE                1787
#define IDC_OVERLAY_MODE                1839
#define IDC_OVERLAY_MODE_LABEL          1847
#define IDC_OVERLAY_RATIO               1888
#define IDS_OVERLAY_CHOOSE_GOODS        61238

// The chart picker.
#define IDD_CHART_SWITCH                218
#define IDC_CHART_SWITCH_LIST           1045
// A flag of the chart (check box).
#define IDD_GRAPH_FLAG                  240
#define IDC_GRAPH_FLAG_CHECK            1171
// Point-and-figure parameters and colours.
#define IDD_OX_PARAM                    243
#define IDC_OX_REVERSAL                 1715
#define IDC_OX_BOX_SIZE                 1159
#define IDD_OX_COLOR                    246
#define IDC_OX_UP_COLOR                 1719
#define IDC_OX_DOWN_COLOR               1024
#define IDC_OX_STYLE_0                  1145
#define IDC_OX_STYLE_1                  1152
// New-price lines.
#define IDD_NEW_PRICE_LINE              248
#define IDC_NEW_PRICE_LINE_COUNT        2301
// Period length.
#define IDD_PERIOD_LENGTH               1665
#define IDC_PERIOD_LENGTH               1727
#define IDC_PERIOD_LENGTH_SPIN          1601
#define IDC_PERIOD_LENGTH_UNIT          1730
// Minimum row volume.
#define IDD_MIN_VOLUME                  292
#define IDC_MIN_VOLUME                  1247
// Bar count.
#define IDD_BAR_COUNT                   192
#define IDC_BAR_COUNT                   1156
// Analysis-line kinds.
#define IDD_GRAPH_ITEM                  210
#define IDC_GRAPH_ITEM_TREND            1297
#define IDC_GRAPH_ITEM_PARALLEL         1300
#define IDC_GRAPH_ITEM_GANN             1291
#define IDC_GRAPH_ITEM_GOLDEN           1294
#define IDC_GRAPH_ITEM_SPEED            1726
#define IDC_GRAPH_ITEM_CYCLE            1168
#define IDC_GRAPH_ITEM_SEVENTH          1173
// Value input.
#define IDD_INPUT_VALUE                 129
#define IDC_INPUT_VALUE                 1500
#define IDC_INPUT_VALUE_OK              1501
#define IDC_INPUT_VALUE_CANCEL          1502
#define IDC_INPUT_VALUE_LABEL           1503
#define IDC_INPUT_VALUE_UNIT            1504
#define IDC_INPUT_VALUE_PROMPT          1505

// The bars of a range: table and copy.
#define IDD_VIEW_DATA                   128
#define IDC_VIEW_DATA_LIST              1101
#define IDC_VIEW_DATA_COPY              1103
#define IDC_VIEW_DATA_CLOSE             1104
#define IDC_VIEW_DATA_START             1106
#define IDC_VIEW_DATA_END               1107
// A time range: start and end fields.
#define IDD_TIME_RANGE                  368
#define IDC_TIME_RANGE_START_YEAR       2115
#define IDC_TIME_RANGE_START_MONTH      2112
#define IDC_TIME_RANGE_START_DAY        2109
#define IDC_TIME_RANGE_START_HOUR       1100
#define IDC_TIME_RANGE_START_MINUTE     1114
#define IDC_TIME_RANGE_START_SECOND     2110
#define IDC_TIME_RANGE_END_YEAR         2118
#define IDC_TIME_RANGE_END_MONTH        1126
#define IDC_TIME_RANGE_END_DAY          1129
#define IDC_TIME_RANGE_END_HOUR         1119
#define IDC_TIME_RANGE_END_MINUTE       1123
#define IDC_TIME_RANGE_END_SECOND       1130
// Range statistics.
#define IDD_RANGE_STAT                  285
#define IDC_RANGE_STAT_RANGE            1240
#define IDC_RANGE_STAT_OPEN             1246
#define IDC_RANGE_STAT_HIGH             1254
#define IDC_RANGE_STAT_LOW              1257
#define IDC_RANGE_STAT_CLOSE            1264
#define IDC_RANGE_STAT_CHANGE           1285
#define IDC_RANGE_STAT_CHANGE_PCT       1277
#define IDC_RANGE_STAT_AMPLITUDE        1281
#define IDC_RANGE_STAT_AVERAGE          1287
#define IDC_RANGE_STAT_VOLUME           1270
#define IDC_RANGE_STAT_AMOUNT           1273
#define IDC_RANGE_STAT_TURNOVER         1290

// The chart settings dialog: item list, page radios, palette buttons (their
// pictures are the bitmaps of the same ids), custom colour, font, preview,
// load and save of the defaults, OK and Cancel.
#define IDD_GRAPH_SET                   221
#define IDC_GRAPH_SET_ITEMS             1320
#define IDC_GRAPH_SET_COLOR_PAGE        1781
#define IDC_GRAPH_SET_FONT_PAGE         1783
#define IDC_GRAPH_SET_OPTION_PAGE       1043
#define IDC_GRAPH_SET_PALETTE_FIRST     3001
#define IDC_GRAPH_SET_PALETTE_LAST      3016
#define IDC_GRAPH_SET_CUSTOM_COLOR      1324
#define IDC_GRAPH_SET_FONT              1314
#define IDC_GRAPH_SET_PREVIEW           1301
#define IDC_GRAPH_SET_LOAD_DEFAULT      1708
#define IDC_GRAPH_SET_SAVE_DEFAULT      1778
#define IDC_GRAPH_SET_OK                1712
#define IDC_GRAPH_SET_CANCEL            1307
#define IDB_GRAPH_PALETTE_1             3001
#define IDB_GRAPH_PALETTE_2             3002
#define IDB_GRAPH_PALETTE_3             3003
#define IDB_GRAPH_PALETTE_4             3004
#define IDB_GRAPH_PALETTE_5             3005
#define IDB_GRAPH_PALETTE_6             3006
#define IDB_GRAPH_PALETTE_7             3007
#define IDB_GRAPH_PALETTE_8             3008
#define IDB_GRAPH_PALETTE_9             3009
#define IDB_GRAPH_PALETTE_10            3010
#define IDB_GRAPH_PALETTE_11            3011
#define IDB_GRAPH_PALETTE_12            3012
#define IDB_GRAPH_PALETTE_13            3013
#define IDB_GRAPH_PALETTE_14            3014
#define IDB_GRAPH_PALETTE_15            3015
#define IDB_GRAPH_PALETTE_16            3016
