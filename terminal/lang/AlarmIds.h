#pragma once
// Resource ids of the alarm message window (alarm.rc of each language).
// Only #defines: the resource scripts include this file too.

#define IDR_ALARM_TOOLBAR    238   // toolbar and its bitmap
#define IDI_ALARM_IDLE       143   // window class icon before the first alarm
#define IDI_ALARM_ACTIVE     147   // window class icon once alarms are listed
#define ID_ALARM_ACKNOWLEDGE 33794 // toolbar command: the alarm is acknowledged
