#pragma once
// The news directory: the user directory's "Data\News" (its menus in Config,
// the database and the content files in Content).
#include "FrameworkDefs.h"

const int NEWS_DIRECTORY_SIZE = 256;

// Builds the process-wide news directory text from the user directory
// (g_szUserDir, with its closing backslash) followed by "Data\News".
void InitNewsDirectory();
// Copies the news directory text (256 bytes with its zero) into the caller's
// buffer of at least 256 bytes; 0 for a NULL buffer, else 1. Built first when
// it was not yet.
int GetNewsDirectory(char* pszBuffer);
