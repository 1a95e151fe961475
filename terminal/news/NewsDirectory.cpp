#include "NewsDirectory.h"

#include "UserDir.h"

#include <string.h>

namespace
{
char s_szNewsDirectory[NEWS_DIRECTORY_SIZE] = "";
}

void InitNewsDirectory()
{
    char szDirectory[NEWS_DIRECTORY_SIZE];
    memset(szDirectory, 0, sizeof(szDirectory));
    // A directory that does not fit is left empty rather than cut into another path.
    if (strlen(g_szUserDir) + strlen("Data\\News") < sizeof(szDirectory))
    {
        strcpy(szDirectory, g_szUserDir);
        strcat(szDirectory, "Data\\News");
    }
    memcpy(s_szNewsDirectory, szDirectory, sizeof(s_szNewsDirectory));
}

int GetNewsDirectory(char* pszBuffer)
{
    if (pszBuffer == NULL)
        return 0;
    if (s_szNewsDirectory[0] == '\0')
        InitNewsDirectory();
    memcpy(pszBuffer, s_szNewsDirectory, NEWS_DIRECTORY_SIZE);
    return 1;
}
