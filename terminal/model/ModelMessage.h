#pragma once
// Messages of the data managers: a string resource of the language library shown
// in the application's message box (AfxMessageBox, so the modal seam answers it
// in tests). Everything goes through one handler, so a test can also record
// the ids instead of showing them.
#include "FrameworkDefs.h"

// Language library strings of the data managers.
const UINT IDS_MODEL_NOMEMORY = 61220;      // memory exhausted while growing a table
const UINT IDS_MODEL_TEXTTOOLONG = 20;      // a user code or note longer than allowed
const UINT IDS_MODEL_USERCODEUSED = 21;     // the user code belongs to another goods
const UINT IDS_MODEL_NOINDEXLINES = 13;     // the goods' indicator formula has no output line
const UINT IDS_MODEL_USERCODEREAD = 61254;  // usrcode.dat damaged or short
const UINT IDS_MODEL_USERCODEWRITE = 61255; // usrcode.dat could not be written

typedef int (*PFN_MODEL_MESSAGE)(UINT nIDPrompt, UINT nType);

// Shows the string nIDPrompt with the MB_ flags nType; the button pressed.
int Gf_ModelMessageBox(UINT nIDPrompt, UINT nType);

// Installs a handler (NULL: the message box again); returns the previous one.
PFN_MODEL_MESSAGE Gf_SetModelMessageHandler(PFN_MODEL_MESSAGE pfnHandler);
