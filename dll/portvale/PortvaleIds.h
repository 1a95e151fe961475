#pragma once
// Resource ids of Portvale.dll. Like every resource of the library they are
// looked up through the host's resource chain first (the terminal's language
// library), so no language library may use these string ids for other texts.
// Only #defines: Portvale.rc includes this file too.

// String 101 belongs to the library as well; it carries no text.
#define IDS_PORTVALE_RESERVED    101
#define IDS_CONNECT_FAILED       102 // followed by the network diagnosis question
#define IDS_UPDATE_REQUIRED      103 // "%d.%d.%d" own version, then the server's
#define IDS_NO_NEWS_SOURCE_RIGHT 108
#define IDS_NO_FIX_FORM_RIGHT    109
#define IDS_NO_FUNCTION_RIGHT    110
#define IDS_LOGIN_REPEATED       341 // login reply code 1
#define IDS_LOGIN_BAD_USER       342 // code 2
#define IDS_LOGIN_BAD_PASSWORD   343 // code 3
#define IDS_LOGIN_USERS_FULL     344 // code 4
