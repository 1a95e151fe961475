#pragma once
// What the application and the main frame ask of neighbouring parts of the
// terminal that are built separately: the alarm manager, the analysis-line
// store, the saved news queries and the company dialogs. Each is a function
// pointer; NULL (not filled) does nothing and gives no goods.
#include "FrameworkDefs.h"

class CPtrArray;
class CWnd;
class CWordArray;
struct CGoodsPriceExItem;
struct AnalysisLineRecord;
struct AnalysisPoint;

struct NEIGHBOUR_SERVICES
{
    // clang-format off
    void (*pfnCreateAlarmManager)(CWnd* pMainFrame);   // makes it and loads its alarms
    void (*pfnShutdownAlarmManager)(CWnd* pMainFrame); // saves the alarms and deletes it
    BOOL (*pfnGetAlarmGoods)(CWordArray& arGoods);     // appends the goods that have alarms
    void (*pfnCheckAlarms)(CGoodsPriceExItem* pItem);  // checks the alarms after a live change
    void (*pfnCreateAnalysisStore)();                  // makes the analysis-line store (loads its file)
    void (*pfnDeleteAnalysisStore)();                  // deletes it (writes its file)
    void (*pfnLoadNewsQueries)();
    void (*pfnSaveNewsQueries)();                      // saves and frees them
    void (*pfnDeleteCompanyDialogs)();                 // the company background and selection dialogs
    // The analysis tools' dialogs and the stock selection.
    void (*pfnRunAlarmSetDialog)(WORD wGoodsId);       // the alarm settings dialog, modal
    CWnd* (*pfnCreateStockSelectDialog)(CWnd* pParent); // made modeless, not shown; NULL when it cannot be
    void (*pfnRunFormulaManageDialog)();               // the formula manager, modal
    void* (*pfnFindFormula)(LPCTSTR lpszName, int nKind); // the stored formula, NULL when none
    // The selection request 106/1 of the goods with the formulas, results to the window.
    void (*pfnSendSelectRequest)(const CWordArray& arGoods, CPtrArray& arFormulas, CWnd* pResultWnd);
    // The analysis-line store's lines of (goods, period); each answers the
    // store's 1 or 0. A block the store takes is the store's (it frees it
    // through the analysis-line allocation pair); one it refuses with 0 stays
    // the caller's. Not filled: nothing is stored and nothing found.
    BOOL (*pfnAddAnalysisLine)(WORD wGoodsId, int nPeriod, AnalysisLineRecord* pRecord, AnalysisPoint* pPoints,
                               int nKind);
    BOOL (*pfnSetAnalysisLine)(WORD wGoodsId, int nPeriod, AnalysisLineRecord* pRecord, AnalysisPoint* pPoints,
                               int nKind, int nIndex);
    BOOL (*pfnRemoveAnalysisLine)(WORD wGoodsId, int nPeriod, int nKind, int nIndex);
    BOOL (*pfnRemoveAnalysisLines)(WORD wGoodsId, int nPeriod, int nKind);
    // The first of the stored object's seven point, flag and record lists
    // (indexed by the kind's list index); FALSE when (goods, period) has none.
    BOOL (*pfnLookupAnalysisLines)(WORD wGoodsId, int nPeriod, CPtrArray** ppPoints, CWordArray** ppFlags,
                                   CPtrArray** ppRecords);
    // The chart pane's trend-line alarm (the pane does not link the tools):
    // asks for the name and direction of the line of the two point prices and
    // adds the alarm of the goods; 1 added, 0 cancelled or refused.
    int (*pfnRunTrendAlarm)(CWnd* pPane, WORD wGoodsId, float fPrice1, float fPrice2, int nBarsBetween, int nPeriod,
                            int nBarsToNewest);
    // The trading-system test, modal with the frame as parent.
    void (*pfnRunSysTestDialog)(CWnd* pParent);
    // clang-format on
};

extern NEIGHBOUR_SERVICES g_NeighbourServices;

// The operating-system kind: 0 unknown, 1 NT 4 or older, 2 Windows 2000,
// 3 Windows 98 or ME, 4 Windows 95, 5 Windows XP or later.
int Gf_GetOsVersion();
extern int g_nOsVersion;
