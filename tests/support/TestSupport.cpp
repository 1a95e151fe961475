// What every test program and benchmark shares: temporary folders, message
// pumping and whole files.
#include "MessagePump.h"
#include "TempFolder.h"
#include "WholeFile.h"

namespace tempfolder
{
// Works depth first, since RemoveDirectoryW takes only an empty folder. Results of the deletes are
// not checked, so a file that cannot be deleted stays behind together with the folders above it.
void RemoveTree(const std::wstring& strDir)
{
    WIN32_FIND_DATAW info;
    HANDLE hFind = FindFirstFileW((strDir + L"\\*").c_str(), &info);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            std::wstring strName = info.cFileName;
            // Without this the recursion would enter the folder itself and its parent. The
            // continue jumps to the FindNextFileW condition, so the walk still advances.
            if (strName == L"." || strName == L"..")
                continue;
            std::wstring strPath = strDir + L"\\" + strName;
            // DeleteFileW refuses a read-only file. The folder test below uses the attributes
            // found by the search, which this call does not change.
            SetFileAttributesW(strPath.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(strPath);
            else
                DeleteFileW(strPath.c_str());
        } while (FindNextFileW(hFind, &info));
        // Closed before the folder is removed, because an open search handle keeps the folder in
        // use.
        FindClose(hFind);
    }
    RemoveDirectoryW(strDir.c_str());
}

TempFolder::TempFolder(const wchar_t* pszPrefix)
{
    // Shared by all instances in the process; the interlocked increment gives each try its own
    // number, on several threads too.
    static LONG s_nCounter = 0;
    wchar_t szTemp[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, szTemp);
    std::wstring strBase(szTemp, n);
    if (!strBase.empty() && strBase.back() == L'\\')
        strBase.pop_back();
    // CreateDirectoryW fails on an existing name, so success means the folder is new and may be
    // deleted by the destructor. A failed try takes the next counter value; after 100 failures
    // m_strDir stays empty.
    for (int nTry = 0; nTry < 100 && m_strDir.empty(); ++nTry)
    {
        std::wstring strDir = strBase + L"\\" + pszPrefix + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                              std::to_wstring(InterlockedIncrement(&s_nCounter)) + L"_" +
                              std::to_wstring(GetTickCount());
        if (CreateDirectoryW(strDir.c_str(), NULL))
            m_strDir = strDir;
    }
}

TempFolder::~TempFolder()
{
    // An empty path must not reach RemoveTree: it would search "\*", the root of the current
    // drive.
    if (!m_strDir.empty())
        RemoveTree(m_strDir);
}

void TempFolder::MakeDirs(const std::wstring& strRelative) const
{
    std::wstring strPath = m_strDir;
    size_t nStart = 0;
    // For "Data\System" the first pass ends at 4 and makes Data, the second starts at 5, ends at
    // 11 and makes Data\System; the next start, 12, is past the size and ends the loop. A folder
    // that already exists only makes CreateDirectoryW fail, which is ignored.
    while (nStart <= strRelative.size())
    {
        size_t nEnd = strRelative.find(L'\\', nStart);
        if (nEnd == std::wstring::npos)
            nEnd = strRelative.size();
        strPath += L"\\" + strRelative.substr(nStart, nEnd - nStart);
        CreateDirectoryW(strPath.c_str(), NULL);
        nStart = nEnd + 1;
    }
}
}

namespace testsupport
{
bool PumpUntil(const std::function<bool()>& done, DWORD dwTimeoutMs)
{
    return PumpUntil(done, dwTimeoutMs, nullptr);
}

bool PumpUntil(const std::function<bool()>& done, DWORD dwTimeoutMs, const std::function<bool(MSG&)>& preTranslate)
{
    const ULONGLONG ullEnd = GetTickCount64() + dwTimeoutMs;
    for (;;)
    {
        MSG msg;
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
        {
            // A quit message is dropped, so it neither ends this wait nor reaches a later message
            // loop.
            if (msg.message == WM_QUIT)
                continue;
            // A preTranslate that returns true has consumed the message, which is then not
            // dispatched.
            if (!preTranslate || !preTranslate(msg))
            {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            if (done())
                return true;
            // What was queued is handled even when the time is up (a wait of
            // 0 ms empties the queue), but a queue that never empties (a flood
            // of posted messages) keeps the wait no longer than a second more.
            if (GetTickCount64() >= ullEnd + 1000)
                return done();
        }
        if (done())
            return true;
        const ULONGLONG ullNow = GetTickCount64();
        if (ullNow >= ullEnd)
            return done();
        const ULONGLONG ullLeft = ullEnd - ullNow;
        // Sleeps until new input arrives, but 10 ms at most, because done() may depend on
        // something that posts no message.
        MsgWaitForMultipleObjects(0, NULL, FALSE, static_cast<DWORD>(ullLeft < 10 ? ullLeft : 10), QS_ALLINPUT);
    }
}

void PumpFor(DWORD dwMs)
{
    // The condition never holds, so the full time is pumped; 0 ms just handles what is queued.
    PumpUntil([] { return false; }, dwMs);
}

namespace
{
// Takes over the handle and closes it. False means the file was not opened; strContent is then
// empty.
bool ReadHandle(HANDLE hFile, std::string& strContent)
{
    strContent.clear();
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    char buffer[65536];
    DWORD dwRead = 0;
    while (ReadFile(hFile, buffer, sizeof(buffer), &dwRead, NULL) && dwRead > 0)
        strContent.append(buffer, dwRead);
    CloseHandle(hFile);
    return true;
}

const DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool WriteHandle(HANDLE hFile, const void* pData, size_t nLength)
{
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    DWORD dwWritten = 0;
    // Empty content skips the write and still succeeds, as dwWritten stays 0; a short write
    // returns false.
    const BOOL bOk = nLength == 0 || WriteFile(hFile, pData, static_cast<DWORD>(nLength), &dwWritten, NULL);
    CloseHandle(hFile);
    return bOk && dwWritten == nLength;
}
}

bool ReadWholeFile(const std::wstring& strPath, std::string& strContent)
{
    return ReadHandle(CreateFileW(strPath.c_str(), GENERIC_READ, SHARE_ALL, NULL, OPEN_EXISTING, 0, NULL), strContent);
}

// A missing file and an empty one both give an empty string; the overload with a bool result tells
// them apart.
std::string ReadWholeFile(const std::wstring& strPath)
{
    std::string strContent;
    ReadWholeFile(strPath, strContent);
    return strContent;
}

std::string ReadWholeFile(const std::string& strPath)
{
    std::string strContent;
    ReadHandle(CreateFileA(strPath.c_str(), GENERIC_READ, SHARE_ALL, NULL, OPEN_EXISTING, 0, NULL), strContent);
    return strContent;
}

std::vector<BYTE> ReadWholeFileBytes(const std::wstring& strPath, bool* pbExists)
{
    std::string strContent;
    const bool bExists = ReadWholeFile(strPath, strContent);
    if (pbExists != nullptr)
        *pbExists = bExists;
    return std::vector<BYTE>(strContent.begin(), strContent.end());
}

// Replaces existing content. The share mode of 0 makes the open fail while another handle to the
// file is open for reading or writing.
bool WriteWholeFile(const std::wstring& strPath, const std::string& strContent)
{
    return WriteHandle(CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL),
                       strContent.data(), strContent.size());
}

bool WriteWholeFile(const std::string& strPath, const std::string& strContent)
{
    return WriteHandle(CreateFileA(strPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL),
                       strContent.data(), strContent.size());
}

bool WriteWholeFile(const std::wstring& strPath, const std::vector<BYTE>& bytes)
{
    return WriteHandle(CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL),
                       bytes.data(), bytes.size());
}
}
