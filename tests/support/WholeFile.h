#pragma once
// Whole files through the plain Win32 functions (so that checks do not go
// through the classes under test). Narrow paths are in the ANSI code page.
#include <windows.h>

#include <string>
#include <vector>

namespace testsupport
{
// The whole content; false (and strContent empty) when the file cannot be opened.
bool ReadWholeFile(const std::wstring& strPath, std::string& strContent);
// The whole content, "" when the file cannot be read.
std::string ReadWholeFile(const std::wstring& strPath);
std::string ReadWholeFile(const std::string& strPath);
// The whole content as bytes; *pbExists tells whether the file could be opened.
std::vector<BYTE> ReadWholeFileBytes(const std::wstring& strPath, bool* pbExists = nullptr);

// Writes the whole file anew; true when every byte was written.
bool WriteWholeFile(const std::wstring& strPath, const std::string& strContent);
bool WriteWholeFile(const std::string& strPath, const std::string& strContent);
bool WriteWholeFile(const std::wstring& strPath, const std::vector<BYTE>& bytes);
}
