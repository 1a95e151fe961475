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
