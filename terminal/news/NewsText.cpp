/*
 * Cuts a text that need not end in a zero so that no double-byte character is split.
 */
#include "NewsText.h"

#include "String.h"

#include <string.h>

int Gf_CopyNewsText(const char* pText, int nLength, char* pszBuffer, int nSize)
{
    if (pszBuffer == NULL || nSize < 1)
        return 0;
    int nCopied = 0;
    while (nCopied < nLength && pText[nCopied] != '\0')
    {
        const BYTE* pb = reinterpret_cast<const BYTE*>(pText + nCopied);
        const int nChar = (nCopied + 1 < nLength && AfxIsGbkLeadByte(pb[0]) && AfxIsGbkTrailByte(pb[1])) ? 2 : 1;
        // One byte stays for the zero: a size of 4 takes one double-byte character, not two.
        if (nCopied + nChar > nSize - 1)
            break;
        nCopied += nChar;
    }
    memcpy(pszBuffer, pText, nCopied);
    pszBuffer[nCopied] = '\0';
    return nCopied;
}
