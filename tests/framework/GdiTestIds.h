#pragma once
// Resource ids of the GDI and menu tests (GdiTest.rc).
#define IDB_GDI_TEST      61101 // 4 x 2: red green blue white / black grey yellow cyan
#define IDR_GDI_TEST_MENU 61102

#define ID_GDI_FILE_OPEN  61110
#define ID_GDI_FILE_SAVE  61111
#define ID_GDI_FILE_EXIT  61112
#define ID_GDI_VIEW_QUOTE 61113
#define ID_GDI_VIEW_CHART 61114
#define ID_GDI_VIEW_NEWS  61115
