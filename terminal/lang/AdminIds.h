#pragma once
// Resource ids of the user administration: the user list, the user edit and
// the password dialogs (admin.rc of each language).
// Only #defines: the resource scripts include this file too.

#define IDD_USER_LIST   3023
#define IDC_USER_LIST   3024 // the users: level name, " -- ", user name
#define IDC_USER_ADD    3025
#define IDC_USER_DELETE 3026
#define IDC_USER_CHANGE 3027
#define IDC_USER_VIEW   3028

#define IDD_USER_EDIT        3029
#define IDC_USER_NAME        3030
#define IDC_USER_PASSWORD    3031 // also the new password of the password dialog
#define IDC_USER_CONFIRM     3032 // also its confirmation
#define IDC_USER_NEWS_RIGHT  3033
#define IDC_USER_CATEGORY    3034
#define IDC_USER_LEVEL       3035
#define IDC_USER_AVAILABLE   3036
#define IDC_USER_GRANTED     3037
#define IDC_USER_GRANT       3038
#define IDC_USER_GRANT_ALL   3039
#define IDC_USER_REVOKE_ALL  3040
#define IDC_USER_REVOKE      3041
#define IDC_USER_OPTION_A    2129
#define IDC_USER_OPTION_B    2130
#define IDC_USER_CHOICE_0    2131 // radio buttons of the option choice 0, 1, 2
#define IDC_USER_CHOICE_1    2132
#define IDC_USER_CHOICE_2    2133
#define IDC_USER_START_YEAR  2134
#define IDC_USER_START_MONTH 2135
#define IDC_USER_START_DAY   2136
#define IDC_USER_END_YEAR    2137
#define IDC_USER_END_MONTH   2138
#define IDC_USER_END_DAY     2139

#define IDD_CHANGE_PASSWORD 333
#define IDC_PASSWORD_USER   1831
#define IDC_PASSWORD_OLD    1832
