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
