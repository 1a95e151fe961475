#pragma once
// Resource ids of Portvale.dll. Like every resource of the library they are
// looked up through the host's resource chain first (the terminal's language
// library), so no language library may use these string ids for other texts.
// Only #defines: Portvale.rc includes this file too.

// String 101 belongs to the library as well; it carries no text.
#define IDS_PORTVALE_RESERVED    101
#define IDS_CONNECT_FAILED       102 // followed by the network diagnosis question
#define IDS_UPDATE_REQUIRED      103 // "%d.%d.%d" own version, then the server's
#define IDS_NO_NEWS_SOURCE_RIGHT 108
#define IDS_NO_FIX_FORM_RIGHT    109
#define IDS_NO_FUNCTION_RIGHT    110
#define IDS_LOGIN_REPEATED       341 // login reply code 1
#define IDS_LOGIN_BAD_USER       342 // code 2
#define IDS_LOGIN_BAD_PASSWORD   343 // code 3
#define IDS_LOGIN_USERS_FULL     344 // code 4

// Dialog templates, controls, bitmap and animation of the library's windows.
#define IDD_LOGIN_DIALOG         5001
#define IDD_WARNING_DIALOG       5003
#define IDD_EMPETY_DIALOG        5005
#define IDD_COPY_USERDATA        5007
#define IDD_SHOW_NOTICE          5011
#define IDC_LOGIN_USER           5000
#define IDC_LOGIN_PASSWORD       5002
#define IDC_LOGIN_SAVEPWD        5004
#define IDC_LOGIN_SERVER         5006
#define IDC_LOGIN_OK             5008
#define IDC_LOGIN_OFFLINE        5013
#define IDC_LOGIN_WARNING        5014
#define IDC_LOGIN_USER_LABEL     5015
#define IDC_LOGIN_PASSWORD_LABEL 5017
#define IDC_LOGIN_SERVER_LABEL   5018
#define IDC_LOGIN_VERSION_LABEL  5019
#define IDC_LOGIN_VERSION        5020
#define IDC_WARNING_TEXT         5021
#define IDC_EMPETY_PROGRESS      5022
#define IDC_NOTICE_NOREPEAT      5023
#define IDC_COPY_PROGRESS        5024
#define IDC_NOTICE_OK            5025
#define IDR_COPY_ANIMATION       5026
#define IDC_NOTICE_TEXT          5027
#define IDB_CHECK_STRIP          5028
#define IDC_COPY_PICTURE         5028
#define IDC_LOGIN_EXPAND         5033
#define IDC_LOGIN_PROXY_SERVER   5034
#define IDC_LOGIN_COLLAPSED      5035
#define IDC_LOGIN_USE_PROXY      5037
#define IDC_COPY_GROUP           5038
#define IDC_LOGIN_PICTURE        5039
#define IDC_LOGIN_PROXY_PORT     5042
#define IDC_LOGIN_PORT_LABEL     5043
#define IDC_LOGIN_CANCEL         5044
