/*
 * Copies a fixed-size record text into a terminated buffer, cutting only between whole characters.
 */
#include "ModelText.h"

#include "String.h"

#include <string.h>

int Gf_CopyRecordText(char* pszTarget, int nMaxBytes, const char* pszSource, int nSourceSize)
{
    if (pszTarget == NULL)
        return 0;
    int n = 0;
    if (pszSource != NULL && nMaxBytes > 0)
    {
        int nLimit = nMaxBytes < nSourceSize ? nMaxBytes : nSourceSize;
        while (n < nLimit && pszSource[n] != '\0')
        {
            // The trail byte is looked for up to nSourceSize, not nLimit, so a character split by
            // the limit still counts as double: one letter and two double-byte characters with
            // nMaxBytes 4 stop at 3.
            bool bDouble = AfxIsGbkLeadByte(BYTE(pszSource[n])) && n + 1 < nSourceSize &&
                           AfxIsGbkTrailByte(BYTE(pszSource[n + 1]));
            int nChar = bDouble ? 2 : 1;
            if (n + nChar > nLimit)
                break;
            n += nChar;
        }
        memcpy(pszTarget, pszSource, size_t(n));
    }
    pszTarget[n] = '\0';
    return n;
}
