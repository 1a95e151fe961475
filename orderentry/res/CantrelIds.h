#pragma once
// Resource ids of the order-entry client (its own resources, in Cantrel.rc).

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Strings
#define IDS_SOCKETS_INIT_FAILED 103
#define IDS_CIPHER_INIT_FAILED  109

// Blank page of the main sheet
#define IDD_BLANK_PAGE 199

// Notice window
#define IDD_NOTICE_DLG  155
#define IDC_NOTICE_TEXT 1104

// Message window
#define IDD_MESSAGE_DLG     164
#define IDC_MESSAGE_SENDER  1118
#define IDC_MESSAGE_TYPE    1119
#define IDC_MESSAGE_TIME    1120
#define IDC_MESSAGE_SUBJECT 1121
#define IDC_MESSAGE_LEVEL   1123
#define IDC_MESSAGE_TEXT    1250
