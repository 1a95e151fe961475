#pragma once
// Resource ids of the charts (charts.rc of each language).
// Only #defines: the resource scripts include this file too.

// Signal marks drawn on the K-line bars: images 8 units wide, white the mask colour.
#define IDB_CHART_SELL_MARKS 289
#define IDB_CHART_BUY_MARKS  290

// The price-table layout dialog: its template, the placeholder the preview
// grid takes, the row and column-pair buttons, the preview grid's id, and the
// context menu with its commands.
#define IDD_PRITABLE_LAYOUT             245
#define IDC_PRITABLE_PLACEHOLDER        1821
#define IDC_PRITABLE_ADD_ROW            1824
#define IDC_PRITABLE_DELETE_ROW         1825
#define IDC_PRITABLE_ADD_COLUMNS        1826
#define IDC_PRITABLE_DELETE_COLUMNS     1827
#define IDC_PRITABLE_PREVIEW            1413
#define IDR_PRITABLE_LAYOUT_MENU        250
#define ID_PRITABLE_ADD_ROW             50035
#define ID_PRITABLE_DELETE_ROW          50036
#define ID_PRITABLE_ADD_COLUMNS         33721
#define ID_PRITABLE_DELETE_COLUMNS      33722
// The chart pane's context menu (first popup: the indicator formulas).
#define IDR_GRAPH_CONTEXT 215
// Commands and items of the chart pane's menus.
#define ID_GRAPH_SCALE_LINEAR 1694
#define ID_GRAPH_SCALE_PERCENT 1695
#define ID_GRAPH_SCALE_LOG 1696
#define ID_GRAPH_OVERLAY_FORMULA_FIRST 2024
#define ID_GRAPH_FORMULA_FIRST 2525
#define ID_GRAPH_CURSOR 10009
#define ID_GRAPH_FORMULA_MENU 10011
#define ID_GRAPH_DROP_FIRST 10012
#define ID_GRAPH_OVERLAY_FORMULA 10015
#define ID_GRAPH_COUNT_FIRST 10018
#define ID_GRAPH_COUNT_LAST 10023
#define ID_GRAPH_COST_DISTRIBUTION 10042
#define ID_GRAPH_ZOOM_25 10048
#define ID_GRAPH_ZOOM_50 10049
#define ID_GRAPH_ZOOM_75 10050
#define ID_GRAPH_ZOOM_100 10051
#define ID_GRAPH_ZOOM_150 10052
#define ID_GRAPH_ZOOM_200 10053
#define ID_GRAPH_ZOOM_DEFAULT 10054
#define ID_GRAPH_POWER_BACKWARD 10056
#define ID_GRAPH_POWER_FORWARD 10057
#define ID_GRAPH_POWER_NONE 10058
#define ID_GRAPH_DRAG_VIEW 10059
#define ID_GRAPH_EDIT_OVERLAYS 10064
#define ID_GRAPH_UNCHECKED 10070
#define ID_GRAPH_NEXT_FORMULA 10098
#define ID_GRAPH_ANALYSIS_SCOPE 33232
#define ID_GRAPH_CHART_TIP 33511
#define ID_GRAPH_LINK 33726
#define ID_GRAPH_LINE_TOOL_FIRST 34050
// The K-line family's context menu (its items are the pane's commands).
#define IDR_GRAPH_KLINE_MENU 235
// The bar-data window of the chart pane's cursor (a modeless popup).
#define IDD_BAR_DATA 201
// Cursors of the chart pane: the line eraser over a line or handle, and the
// drop of a drag onto a quote pane (link, no target, unlink).
#define IDC_GRAPH_LINE_ERASER 43
#define IDC_GRAPH_LINK_DROP 261
#define IDC_GRAPH_NO_DROP 262
#define IDC_GRAPH_UNLINK_DROP 263

// The indicator dialogs: parameters, line colours, line pen styles and the formula-chart list.
#define IDD_INDICATOR_PARAMS 1663
#define IDD_LINE_COLORS 233
#define IDD_LINE_PEN_STYLES 1664
#define IDD_SELFGRAPH_LIST 244
#define IDC_INDICATOR_PARAM_THIRD 1379
#define IDC_INDICATOR_PARAM_LABEL1 1387
#define IDC_INDICATOR_PARAM_LABEL2 1393
#define IDC_INDICATOR_PARAM_LABEL3 1400
#define IDC_INDICATOR_PARAM_LABEL4 1407
#define IDC_INDICATOR_PARAM_LABEL5 1416
#define IDC_INDICATOR_PARAM_LABEL6 1424
#define IDC_INDICATOR_PARAM_EDIT1 2301
#define IDC_INDICATOR_PARAM_EDIT2 2302
#define IDC_INDICATOR_PARAM_EDIT3 2303
#define IDC_INDICATOR_PARAM_EDIT4 2304
#define IDC_INDICATOR_PARAM_EDIT5 2305
#define IDC_INDICATOR_PARAM_EDIT6 2306
#define IDC_INDICATOR_PARAM_SPIN1 1601
#define IDC_INDICATOR_PARAM_SPIN2 1602
#define IDC_INDICATOR_PARAM_SPIN3 1603
#define IDC_INDICATOR_PARAM_SPIN4 1604
#define IDC_INDICATOR_PARAM_SPIN5 1605
#define IDC_INDICATOR_PARAM_SPIN6 1606
#define IDC_LINE_ROWS_THIRD 1394
#define IDC_LINE_COLOR_LABEL1 1401
#define IDC_LINE_COLOR_LABEL2 1417
#define IDC_LINE_COLOR_LABEL3 1432
#define IDC_LINE_COLOR_LABEL4 1441
#define IDC_LINE_COLOR_LABEL5 1448
#define IDC_LINE_COLOR_LABEL6 1456
#define IDC_LINE_COLOR_COMBO1 1408
#define IDC_LINE_COLOR_COMBO2 1425
#define IDC_LINE_COLOR_COMBO3 1437
#define IDC_LINE_COLOR_COMBO4 1445
#define IDC_LINE_COLOR_COMBO5 1451
#define IDC_LINE_COLOR_COMBO6 1460
#define IDC_LINE_STYLE_LABEL1 1462
#define IDC_LINE_STYLE_LABEL2 1467
#define IDC_LINE_STYLE_LABEL3 1469
#define IDC_LINE_STYLE_LABEL4 1472
#define IDC_LINE_STYLE_LABEL5 1475
#define IDC_LINE_STYLE_LABEL6 1479
#define IDC_LINE_STYLE_COMBO1 1483
#define IDC_LINE_STYLE_COMBO2 1487
#define IDC_LINE_STYLE_COMBO3 1492
#define IDC_LINE_STYLE_COMBO4 1496
#define IDC_LINE_STYLE_COMBO5 1700
#define IDC_LINE_STYLE_COMBO6 1704
#define IDC_SELFGRAPH_LIST 1341
#define IDC_SELFGRAPH_EDIT 51
#define IDC_SELFGRAPH_DELETE 4
// The chart settings dialog opened on its font, option and colour page.
#define ID_GRAPH_SETTINGS_FONTS 10065
#define ID_GRAPH_SETTINGS_OPTIONS 10066
#define ID_GRAPH_SETTINGS_COLORS 10067
