#pragma once
// Ids of the grid tests' resource library (gridlang/GridTestLang.rc).
#define IDD_GRIDTEST_DIALOG 3101
#define IDC_GRIDTEST_GRID   3102
