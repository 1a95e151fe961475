/*
 * Turns a derived class's unpacking into a file that gets its final name only once it is complete.
 * SwapSize deletes the old text, lets WriteText fill a temporary file beside it, then renames that
 * file on success or deletes it on failure. The outcome of the latest call stays in one field,
 * which reads QUINTARC_NO_ARCHIVE before the first call.
 */
#include "Pakrel.h"

#include "TextConvert.h"

#include <string>

CPakrel::CPakrel() : m_nLastResult(QUINTARC_NO_ARCHIVE) {}

CPakrel::~CPakrel() {}

int CPakrel::SwapSize(LPCTSTR pszTextPath)
{
    if (pszTextPath == nullptr || *pszTextPath == '\0')
        return m_nLastResult = QUINTARC_WRITE_FAILED;
    const std::wstring strText = AfxGbkToWide(pszTextPath);
    // An old text of that name is never taken for this one.
    ::SetFileAttributesW(strText.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(strText.c_str());

    // The temporary file beside the text: the move stays within one volume.
    std::wstring strTemp = strText + L".part";
    for (int nTry = 0; nTry < 100; nTry++)
    {
        HANDLE hProbe = ::CreateFileW(strTemp.c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (hProbe == INVALID_HANDLE_VALUE)
            break;
        ::CloseHandle(hProbe);
        strTemp = strText + L"." + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(nTry) + L".part";
    }
    // CREATE_NEW has the last word: if another file took the name after the probe, the call fails
    // instead of overwriting it.
    HANDLE hFile =
        ::CreateFileW(strTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return m_nLastResult = QUINTARC_WRITE_FAILED;
    int nResult = WriteText(hFile);
    if (!::CloseHandle(hFile) && nResult == QUINTARC_OK)
        nResult = QUINTARC_WRITE_FAILED;
    if (nResult == QUINTARC_OK &&
        !::MoveFileExW(strTemp.c_str(), strText.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        nResult = QUINTARC_WRITE_FAILED;
    if (nResult != QUINTARC_OK)
        ::DeleteFileW(strTemp.c_str());
    return m_nLastResult = nResult;
}
