// Writes the clipboard's text (CF_TEXT, without its closing zero) into the file
// named by its argument: another process reading what a program put on the
// clipboard. Exit code 0 written, 2 no text, 3 the clipboard stayed held, 4 the
// file could not be written, 1 no file named.
#include <windows.h>

#include <string.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 1;
    BOOL bOpen = FALSE;
    for (int i = 0; i < 200 && !bOpen; i++)
    {
        bOpen = ::OpenClipboard(NULL);
        if (!bOpen)
            ::Sleep(10);
    }
    if (!bOpen)
        return 3;
    int nResult = 2;
    HANDLE hData = ::GetClipboardData(CF_TEXT);
    const char* pszText = hData != NULL ? static_cast<const char*>(::GlobalLock(hData)) : NULL;
    if (pszText != NULL)
    {
        const SIZE_T nMax = ::GlobalSize(hData);
        const SIZE_T nLength = strnlen(pszText, nMax);
        HANDLE hFile = ::CreateFileW(argv[1], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        DWORD nWritten = 0;
        nResult = hFile != INVALID_HANDLE_VALUE && ::WriteFile(hFile, pszText, (DWORD)nLength, &nWritten, NULL) &&
                          nWritten == nLength
                      ? 0
                      : 4;
        if (hFile != INVALID_HANDLE_VALUE)
            ::CloseHandle(hFile);
        ::GlobalUnlock(hData);
    }
    ::CloseClipboard();
    return nResult;
}
