#pragma once
// Strings of the terminal's language libraries that the login library shows
// (its own strings are in dll/portvale/PortvaleIds.h).
// Only #defines: the resource scripts include this file too.

#define IDS_LOGIN_USER_DIR_FAILED 378 // the user's directories could not be made
#define IDS_LOGIN_REFUSED_CODE5   379 // login reply code 5
#define IDS_LOGIN_REFUSED_OTHER   381 // any other refusal code

// Labels and captions of the login library's windows (its dialogs set them
// at initialisation).
#define IDS_HOST_USER_LABEL      62
#define IDS_HOST_PASSWORD_LABEL  63
#define IDS_HOST_SAVE_PASSWORD   64
#define IDS_HOST_SERVER_LABEL    65
#define IDS_HOST_VERSION_LABEL   66
#define IDS_HOST_USE_PROXY       67
#define IDS_HOST_WARNING_BUTTON  68
#define IDS_HOST_LOGIN_CAPTION   69
#define IDS_HOST_OFFLINE         70
#define IDS_HOST_LOGIN           71
#define IDS_HOST_WARNING_CAPTION 72
#define IDS_HOST_COPY_GROUP      73
#define IDS_HOST_COPY_CAPTION    74
#define IDS_HOST_NOTICE_NOREPEAT 75
#define IDS_HOST_NOTICE_OK       76
#define IDS_HOST_NOTICE_CAPTION  77
#define IDS_HOST_PORT_LABEL      78
#define IDS_HOST_CANCEL          79
