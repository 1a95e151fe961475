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

// The alarm settings dialog (CAlarmSetDlg).
#define IDD_ALARM_SET           273
#define IDC_ALARM_TREE          1262 // the conditions: selection, strategy and quote branches
#define IDC_ALARM_LIST          1268 // every alarm of every goods
#define IDC_ALARM_GOODS         4162 // code entry combo
#define IDC_ALARM_NAME          1256 // at most 16 bytes
#define IDC_ALARM_PARAM1        2303 // prices 1-4 or formula parameters 1-4
#define IDC_ALARM_PARAM2        2304
#define IDC_ALARM_PARAM3        2305
#define IDC_ALARM_PARAM4        2306
#define IDC_ALARM_PARAM_CAPTION 1286
#define IDC_ALARM_PERIOD        4099 // 13 bar periods
#define IDC_ALARM_DAYS          1292 // days of the custom period
#define IDC_ALARM_DAYS_LABEL    1295
#define IDC_ALARM_NOTE          1288
#define IDC_ALARM_SOUND         1279
#define IDC_ALARM_POPUP         1283
#define IDC_ALARM_MAIL          1875
#define IDC_ALARM_PAUSE         1329
#define IDC_ALARM_ADD           1298
#define IDC_ALARM_DELETE        1275
#define IDC_ALARM_MODIFY        1153
#define IDC_ALARM_RECORDS       1203
#define IDC_ALARM_SAVE          1308
// A quote alarm without any price.
#define IDS_ALARM_NO_PRICE      61235
// The labels of the 13 bar periods, separated by '|'.
#define IDS_ALARM_PERIOD_LABELS 61236

// The alarm records dialog (CAlarmRecordDlg).
#define IDD_ALARM_RECORD        271
#define IDC_ALARM_RECORD_LIST   1771
#define IDC_ALARM_RECORD_SET    1220 // opens the settings
#define IDC_ALARM_RECORD_DELETE 1253 // deletes the selected items
#define IDC_ALARM_RECORD_CLEAR  1245 // deletes the whole history
#define IDC_ALARM_RECORD_IDLE1  1229 // no action
#define IDC_ALARM_RECORD_IDLE2  1238 // no action

// The trend-line alarm dialog (CTrendAlarmDlg).
#define IDD_TREND_ALARM         275
#define IDC_TREND_PRICE1        1208
#define IDC_TREND_PRICE2        1217
#define IDC_TREND_NAME          1773
#define IDC_TREND_UPWARD        1222 // checked: an upward break
