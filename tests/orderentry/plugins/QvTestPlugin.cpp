// A test identity plug-in. Its answers come from environment variables and
// every call appends one line with its arguments to the file QVTEST_LOG
// names (fields separated by '|'), as do loading and freeing the library.
//
//   QVTEST_CAPTION      GetCaption's text
//   QVTEST_USEPASSWORD  UsePassword's result (number)
//   QVTEST_DEFAULTIP    DefaultIP's result (number)
//   QVTEST_METHOD       GetWTFS's text
//   QVTEST_IDENTIFY     IdendifyArgument's result (number)
//   QVTEST_CHANGE       ChangePassword's result (number)
//   QVTEST_MESSAGE      the message either writes into its buffer
//   QVTEST_FILL         "1": the texts are written over the whole buffer
//                       without a terminating NUL (a careless plug-in)
//
// Built as QVTEST.DLL with all six exports, and as QVBARE.DLL (QVTEST_BARE)
// without UsePassword, GetWTFS and ChangePassword.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
HMODULE g_hModule = nullptr;

// The variable's text in GBK (the tests' texts are Chinese whatever the
// process's code page).
const char* Env(const char* pszName, char* pszBuffer, DWORD nSize)
{
    pszBuffer[0] = '\0';
    WCHAR szName[64];
    MultiByteToWideChar(CP_ACP, 0, pszName, -1, szName, 64);
    WCHAR szValue[1024];
    const DWORD n = GetEnvironmentVariableW(szName, szValue, 1024);
    if (n == 0 || n >= 1024)
        return pszBuffer;
    const int nBytes = WideCharToMultiByte(936, 0, szValue, -1, pszBuffer, (int)nSize, nullptr, nullptr);
    if (nBytes <= 0)
        pszBuffer[0] = '\0';
    return pszBuffer;
}

int EnvNumber(const char* pszName)
{
    char sz[32];
    return atoi(Env(pszName, sz, sizeof(sz)));
}

void Log(const char* pszLine)
{
    char szPath[MAX_PATH];
    if (*Env("QVTEST_LOG", szPath, sizeof(szPath)) == '\0')
        return;
    HANDLE hFile = CreateFileA(szPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    char szModule[MAX_PATH] = {};
    GetModuleFileNameA(g_hModule, szModule, sizeof(szModule));
    const char* pszName = strrchr(szModule, '\\');
    char szLine[2048];
    int n = snprintf(szLine, sizeof(szLine), "%s|%s\n", pszName != nullptr ? pszName + 1 : szModule, pszLine);
    if (n > (int)sizeof(szLine) - 1)
        n = (int)sizeof(szLine) - 1;
    DWORD nWritten = 0;
    WriteFile(hFile, szLine, (DWORD)n, &nWritten, nullptr);
    CloseHandle(hFile);
}

// Writes the text into the buffer as a plug-in would.
void Answer(const char* pszText, char* pszBuffer, int nSize)
{
    if (pszBuffer == nullptr || nSize <= 0)
        return;
    if (EnvNumber("QVTEST_FILL") == 1)
    {
        memset(pszBuffer, 'x', (size_t)nSize);
        return;
    }
    strncpy(pszBuffer, pszText, (size_t)nSize - 1);
    pszBuffer[nSize - 1] = '\0';
}
}

extern "C"
{

    BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
    {
        if (dwReason == DLL_PROCESS_ATTACH)
        {
            g_hModule = hInstance;
            Log("load");
        }
        else if (dwReason == DLL_PROCESS_DETACH)
        {
            Log("free");
        }
        return TRUE;
    }

    __declspec(dllexport) void WINAPI GetCaption(char* pszBuffer, int nSize)
    {
        char szLine[64];
        snprintf(szLine, sizeof(szLine), "GetCaption|%d", nSize);
        Log(szLine);
        char sz[512];
        Answer(Env("QVTEST_CAPTION", sz, sizeof(sz)), pszBuffer, nSize);
    }

    __declspec(dllexport) int WINAPI DefaultIP()
    {
        Log("DefaultIP");
        return EnvNumber("QVTEST_DEFAULTIP");
    }

    __declspec(dllexport) int WINAPI
        IdendifyArgument(const char* pszServer, int nPort, const char* pszAccount, const char* pszPassword, int bProxy,
                         const char* pszProxyAddress, int nProxyPort, char* pszMessage, int nMessageSize)
    {
        char szLine[1024];
        snprintf(szLine, sizeof(szLine), "IdendifyArgument|%s|%d|%s|%s|%d|%s|%d|%d", pszServer, nPort, pszAccount,
                 pszPassword, bProxy, pszProxyAddress, nProxyPort, nMessageSize);
        Log(szLine);
        const int nResult = EnvNumber("QVTEST_IDENTIFY");
        char sz[512];
        if (nResult == 0)
            Answer(Env("QVTEST_MESSAGE", sz, sizeof(sz)), pszMessage, nMessageSize);
        return nResult;
    }

#ifndef QVTEST_BARE
    __declspec(dllexport) int WINAPI UsePassword()
    {
        Log("UsePassword");
        return EnvNumber("QVTEST_USEPASSWORD");
    }

    __declspec(dllexport) void WINAPI GetWTFS(char* pszBuffer, int nSize)
    {
        char szLine[64];
        snprintf(szLine, sizeof(szLine), "GetWTFS|%d", nSize);
        Log(szLine);
        char sz[512];
        Answer(Env("QVTEST_METHOD", sz, sizeof(sz)), pszBuffer, nSize);
    }

    __declspec(dllexport) int WINAPI
        ChangePassword(const char* pszServer, int nPort, const char* pszAccount, const char* pszOldPassword,
                       const char* pszNewPassword, int bProxy, const char* pszProxyAddress, int nProxyPort,
                       char* pszMessage, int nMessageSize)
    {
        char szLine[1024];
        snprintf(szLine, sizeof(szLine), "ChangePassword|%s|%d|%s|%s|%s|%d|%s|%d|%d", pszServer, nPort, pszAccount,
                 pszOldPassword, pszNewPassword, bProxy, pszProxyAddress, nProxyPort, nMessageSize);
        Log(szLine);
        const int nResult = EnvNumber("QVTEST_CHANGE");
        char sz[512];
        if (nResult == 0)
            Answer(Env("QVTEST_MESSAGE", sz, sizeof(sz)), pszMessage, nMessageSize);
        return nResult;
    }
#endif
}
