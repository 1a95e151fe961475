#pragma once
// Resource ids of the information windows: the company background window, the
// web notice dialog and the server information dialog (infowin.rc of each
// language). Only #defines: the resource scripts include this file too.

// The company background window.
#define IDD_STK_INFO                251
#define IDC_STKINFO_TEXT            1758
#define IDC_STKINFO_HTML            1836
#define IDC_STKINFO_CODE            1797
#define IDC_STKINFO_QUERY           1798

// The web notice dialog: the page's placeholder, and the button that opens
// the address in the system's browser when no page can be shown in place.
#define IDD_NOTE_LOGIN              327
#define IDC_NOTELOGIN_HTML          1884
#define IDC_NOTELOGIN_OPEN_BROWSER  1890

// The server information dialog and the images of its tree.
#define IDD_SERVER_INFO             336
#define IDC_SERVERINFO_TREE         1834
#define IDC_SERVERINFO_TEXT         1835
#define IDI_SERVERINFO_FOLDER       337
#define IDI_SERVERINFO_DOCUMENT     160

// Shown in the web notice dialog when no page can be shown in place (%s: the address).
#define IDS_NOTELOGIN_NO_BROWSER    61700
