#pragma once
// Resource ids of the terminal's main frame (frame.rc of each language).
// Only #defines: the resource scripts include this file too.

// Commands of the main menu (IDR_MAINFRAME).
#define ID_FRAME_PAGE_BACK          33728
#define ID_FRAME_PAGE_FORWARD       33729
#define ID_FRAME_EXIT               50033 // the close sequence
#define ID_FRAME_REMOVE_PANE        33787
#define ID_FRAME_SPLIT_BESIDE       33788
#define ID_FRAME_SPLIT_BELOW        33789
#define ID_FRAME_ZOOM_PANE          33008
#define ID_FRAME_REFRESH_PANES      33799
#define ID_FRAME_TAB_COLORS         33800
#define ID_FRAME_LINK_PANES         50010
#define ID_FRAME_FULL_SCREEN        10068
#define ID_FRAME_CONNECT_CMD        33490
#define ID_FRAME_TRANSFER_MODE      33514
#define ID_FRAME_PROMPT_COLORS      33515
#define ID_FRAME_CLIENT_SERVER      33516
#define ID_FRAME_PROXY              33786
#define ID_FRAME_TRADING_PROGRAM    33748
#define ID_FRAME_TRADING_SETTING    33750
#define ID_FRAME_HISTORY_DOWNLOAD   33785
#define ID_FRAME_LANGUAGE_CHS       33790
#define ID_FRAME_LANGUAGE_CHT       33791
#define ID_FRAME_LANGUAGE_ENU       33792
#define ID_FRAME_LOGIN_VIDEO        33512
#define ID_FRAME_LOCAL_BUFFER       33487
#define ID_FRAME_STOCK_BAR          50005
#define ID_FRAME_SHOW_TOOLBARS      50037
#define ID_FRAME_INDEX_CODES        32845
#define ID_FRAME_SERVER_NOTICE      33730
#define ID_FRAME_NOTICE_LOGIN       33801
#define ID_FRAME_SELF_STUDY         32772
#define ID_FRAME_WEB_LINK1          32824
#define ID_FRAME_WEB_LINK2          32825
#define ID_FRAME_WEB_LINK3          32826
#define ID_FRAME_COMPANION1         32827
#define ID_FRAME_COMPANION2         32828
#define ID_FRAME_NEWS_QUERY1        21122
#define ID_FRAME_NEWS_QUERY2        21123
#define ID_FRAME_NEWS_QUERY3        21124
// The placeholder of the per-view item of the menu bar: the frame puts the
// active pane's menu in its place.
#define ID_FRAME_VIEW_MENU_SLOT     33802
// Page commands of the menu: the document's rename and delete, the next and
// previous pane, and the market statistics of exchanges 41 to 48.
#define ID_FRAME_PAGE_RENAME        32771
#define ID_FRAME_PAGE_DELETE        50012
#define ID_FRAME_PANE_NEXT          33946
#define ID_FRAME_PANE_PREVIOUS      33949
#define ID_FRAME_MARKETSTAT41       32000
#define ID_FRAME_MARKETSTAT42       32001
#define ID_FRAME_MARKETSTAT43       32002
#define ID_FRAME_MARKETSTAT44       32003
#define ID_FRAME_MARKETSTAT45       32004
#define ID_FRAME_MARKETSTAT46       32005
#define ID_FRAME_MARKETSTAT47       32006
#define ID_FRAME_MARKETSTAT48       32007

// The exit password dialog.
#define IDD_PASSWORD_DLG            260
#define IDC_PASSWORD_EDIT           1015

// Strings.
#define IDS_FRAME_CONNECTED         366 // the connect item while online and connected
#define IDS_FRAME_NOT_CONNECTED     369 // the connect item while offline or not connected
#define IDS_FRAME_RIGHTS_CHANGED    61444 // "%s": the list of right kinds

// Program icons (the program's own script).
#define IDI_FRAME_QUOTE             249
#define IDI_FRAME_CHART             258
#define IDI_FRAME_NEWS              253
#define IDI_FRAME_STATS             255
#define IDI_FRAME_ALARM             143
#define IDI_FRAME_EMPTY             147
