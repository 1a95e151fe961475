#pragma once
// Strings of the terminal's language libraries that the login library shows
// (its own strings are in dll/portvale/PortvaleIds.h).
// Only #defines: the resource scripts include this file too.

#define IDS_LOGIN_USER_DIR_FAILED 378 // the user's directories could not be made
#define IDS_LOGIN_REFUSED_CODE5   379 // login reply code 5
#define IDS_LOGIN_REFUSED_OTHER   381 // any other refusal code
