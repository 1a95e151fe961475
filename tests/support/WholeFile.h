#pragma once
// Whole files as bytes, through the wide Win32 functions, for tests and
// benchmarks that check what a program wrote or hand it a file.
#include <windows.h>

#include <string>
#include <vector>

namespace wholefile
{
// The file's bytes; empty (and *pbExists false) when it cannot be opened.
inline std::vector<BYTE> ReadWholeFile(const std::wstring& strPath, bool* pbExists = nullptr)
{
    std::vector<BYTE> bytes;
    HANDLE h =
        CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (pbExists != nullptr)
        *pbExists = h != INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    BYTE buffer[65536];
    DWORD nRead = 0;
    while (ReadFile(h, buffer, sizeof(buffer), &nRead, NULL) && nRead > 0)
        bytes.insert(bytes.end(), buffer, buffer + nRead);
    CloseHandle(h);
    return bytes;
}

// Creates or replaces the file with the bytes.
inline bool WriteWholeFile(const std::wstring& strPath, const std::vector<BYTE>& bytes)
{
    HANDLE h = CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD nWritten = 0;
    BOOL bOk = bytes.empty() || WriteFile(h, bytes.data(), DWORD(bytes.size()), &nWritten, NULL);
    CloseHandle(h);
    return bOk && nWritten == bytes.size();
}
}
