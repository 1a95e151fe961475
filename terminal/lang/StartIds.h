#pragma once
// Resource ids of the terminal's start: the texts of the global objects'
// creation (start.rc of each language).
// Only #defines: the resource scripts include this file too.

#define IDS_GLOBALS_NO_ALARM_WINDOW     5   // the alarm window cannot be made
#define IDS_GLOBALS_LOADING_FORMULAS    359 // progress: the formula store
#define IDS_GLOBALS_OPENING_NEWS        360 // progress: the news database
#define IDS_GLOBALS_STARTING_TIMERS     361 // progress: the timer manager
#define IDS_GLOBALS_PREPARING_HISTORY   362 // progress: the history-data cache
#define IDS_GLOBALS_FORMULA_LOAD_FAILED 365 // the formula store cannot be loaded
