#pragma once
// Resource ids of the About box's version list and picture (about.rc of each
// language); the About box itself is in ShellIds.h.
// Only #defines: the resource scripts include this file too.

#define IDD_VERSION_LIST      332
#define IDC_VERSION_LIST      1830
#define IDB_ABOUT_PICTURE     222
