#pragma once
// Resource ids of the alarm message window (alarm.rc of each language).
// Only #defines: the resource scripts include this file too.

#define IDR_ALARM_TOOLBAR    238   // toolbar and its bitmap
#define IDI_ALARM_IDLE       143   // window class icon before the first alarm
#define IDI_ALARM_ACTIVE     147   // window class icon once alarms are listed
#define ID_ALARM_ACKNOWLEDGE 33794 // toolbar command: the alarm is acknowledged

// E-mail settings of the alarm mails (CMailSetDlg).
#define IDD_MAIL_SET            105
#define IDC_MAIL_NEED_LOGIN     1002 // check box: the server wants a login
#define IDC_MAIL_SERVER         1876
#define IDC_MAIL_USER           1877 // enabled only while 1002 is checked
#define IDC_MAIL_ADDRESS        1878
#define IDC_MAIL_PASSWORD       1879 // enabled only while 1002 is checked

// A formula text that would go to the server holds a double quote.
#define IDS_ALARM_FORMULA_QUOTE 304

// The pop-up and mail texts of a firing.
#define IDS_ALARM_QUOTE_TEXT    61213 // goods name, code, title name, current value, threshold
#define IDS_ALARM_FORMULA_TEXT  59143 // goods name, code, alarm name, event text
#define IDS_ALARM_TREND_TEXT    59144 // goods name, code, event text, alarm name
