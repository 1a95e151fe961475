#pragma once
// Resource ids of the terminal shell (shell.rc of each language).

// The main frame: its menu and its title (the document template's string).
#define IDR_MAINFRAME 139

// About box.
#define IDD_ABOUTBOX          98
#define IDC_ABOUT_FREEMEM     101 // available physical memory (format string 1081)
#define IDC_ABOUT_EXTRA       102
#define IDC_ABOUT_TOTALMEM    111 // total physical memory (1060, or 1053)
#define IDC_ABOUT_PICTURE     1054
#define IDC_ABOUT_VERSIONLIST 1829 // opens the version list
#define IDC_ABOUT_WEBSITE     1867 // link to the service's web site
#define IDC_ABOUT_BLANK       65533
#define IDC_ABOUT_VERSION     65534 // the program version text

// Strings.
#define IDS_LANG_VERSION      6  // version of the language library
#define IDS_PAGE_SAVE_PROMPT  16 // "%s": the page file
#define IDS_PAGE_READ_FAILED  18 // "%1": the page file
#define IDS_PAGE_WRITE_FAILED 19
#define IDS_SOCKETS_FAILED    104
#define IDS_PROGRESS_TABLES   363 // progress window text after the login
#define IDS_PROGRESS_FRAME    364 // progress window text while the main window is made
#define IDS_ABOUT_NOMEMINFO   1053
#define IDS_ABOUT_TOTALMEM    1060 // "%lu": megabytes
#define IDS_ABOUT_FREEMEM     1081 // "%lu": kilobytes
