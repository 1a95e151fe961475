#pragma once
// Resource ids of the market statistics pane and the period statistics range
// dialog (marketstat.rc of each language). Only #defines: the resource scripts
// include this file too.

// The market statistics pane's form and its grid.
#define IDD_MARKETSTAT      232
#define IDC_MARKETSTAT_GRID 1085

// The period statistics range: time of day or dates, the start and end fields.
#define IDD_PERIODSTAT            217
#define IDC_PERIODSTAT_TIMEOFDAY  1091
#define IDC_PERIODSTAT_DATES      1094
#define IDC_PERIODSTAT_FROM_YEAR  2115
#define IDC_PERIODSTAT_FROM_MONTH 2112
#define IDC_PERIODSTAT_FROM_DAY   2109
#define IDC_PERIODSTAT_FROM_HOUR  1100
#define IDC_PERIODSTAT_FROM_MIN   1114
#define IDC_PERIODSTAT_TO_YEAR    2118
#define IDC_PERIODSTAT_TO_MONTH   1126
#define IDC_PERIODSTAT_TO_DAY     1129
#define IDC_PERIODSTAT_TO_HOUR    1119
#define IDC_PERIODSTAT_TO_MIN     1123
