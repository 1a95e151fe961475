#pragma once
// Commands of the main frame that change the page's panes, and the
// program-wide flags they share with the document and the panes.
#include "FrameworkDefs.h"

// clang-format off
const UINT ID_CHART_KLINE          = 10000;
const UINT ID_CHART_LAST_BASIC     = 10008;
const UINT ID_CHART_NEWPRICE_LINE  = 10094;
const UINT ID_CHART_TIMESHARE      = 10096;
const UINT ID_CHART_TIMESHARE_TABLE = 32947;
const UINT ID_CHART_BIDASK_TABLE   = 32965;
const UINT ID_CHART_KLINE2         = 33774;
const UINT ID_PERIOD_DAY           = 33989;
const UINT ID_PERIOD_MINUTES       = 33998;
const UINT ID_PERIOD_DAYS          = 33999;
const UINT ID_PANE_SELECT_GROUPS   = 32777;
const UINT ID_PANE_SELECT_GROUPS2  = 40142;
const UINT ID_PANE_EMPTY           = 33871;
const UINT ID_PANE_MARKETSTAT_FIRST = 32000;
const UINT ID_PANE_MARKETSTAT_LAST = 32007;
const UINT ID_NEWS_ITEM_FIRST      = 19999;
const UINT ID_NEWS_ITEM_LAST       = 20114;
const UINT ID_NEWS_ITEM_FIRST2     = 33012; // does what 19999 does
const UINT ID_NEWS_CUSTOM_FIRST    = 21122;
const UINT ID_NEWS_CUSTOM_LAST     = 21124;
const UINT ID_NEWS_PANE_21133      = 21133;
const UINT ID_NEWS_PANE_33499      = 33499;
const UINT ID_ACTIVE_PANE_33797    = 33797;
const UINT ID_ACTIVE_PANE_21135    = 21135;
const UINT ID_ACTIVE_PANE_21136    = 21136;
const UINT ID_PANE_NEXT            = 33946;
const UINT ID_PANE_PREVIOUS        = 33949;
const UINT ID_PANE_ZOOM            = 50008;
const UINT ID_PANE_LINK            = 50010;
const UINT ID_MULTICHART_SWITCH    = 33004;
const UINT ID_MULTICHART_GROUP     = 32938;
const UINT ID_QUOTE_MENU_FIRST     = 39500;
const UINT ID_QUOTE_MENU_LAST      = 40000;
const UINT ID_USER_GOODS_GROUP1    = 33716;
const UINT ID_USER_GOODS_GROUP3    = 33718;
const UINT ID_LAST_QUOTE_PANE      = 40143;
const UINT ID_GROUP_EDIT_FIRST     = 40148;
const UINT ID_GROUP_EDIT_LAST      = 40158;
// clang-format on

// Set while the stock-selection result group (key 250) is shown.
extern BOOL g_bSelectResultShown;
// Set by the New command: the next CCoordinator::OpenPageFile makes a one-pane
// page instead of reading a file, and clears it.
extern BOOL g_bNewDefaultPage;

// The period length dialog: nUnit 0 minutes, 1 days; FALSE when cancelled,
// else the count (1 to 32766). NULL: no dialog, the command is cancelled.
typedef BOOL (*PFN_ASK_PERIOD_LENGTH)(int nUnit, int* pnCount);
extern PFN_ASK_PERIOD_LENGTH Gf_AskPeriodLength;

// The page tab bar as the frame and the document use it; tests put a fake
// here (NULL: the frame's own tab bar).
class IPageTabService
{
public:
    virtual ~IPageTabService() {}
    // 0 when no tab has the name, 2 for an entry of the My Page tab, else 1.
    virtual int SetActiveByName(LPCTSTR lpszName) = 0;
    virtual void AddToMyPageTab(LPCTSTR lpszPath) = 0;
};
extern IPageTabService* GpPageTabService;
