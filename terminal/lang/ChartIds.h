#pragma once
// Resource ids of the charts (charts.rc of each language).
// Only #defines: the resource scripts include this file too.

// Signal marks drawn on the K-line bars: images 8 units wide, white the mask colour.
#define IDB_CHART_SELL_MARKS 289
#define IDB_CHART_BUY_MARKS  290
