#pragma once
// Helpers of the login library's tests: a temporary program folder that is
// also the program directory and the current directory, a recording stand-in
// for the login windows, and the folder checks the tests make.
#include "LoginWindows.h"
#include "ProgramDirectory.h"
#include "ResourceHandle.h"
#include "TextConvert.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <string>
#include <vector>

namespace portvaletest
{
using wholefile::ReadWholeFile;
using wholefile::WriteWholeFile;

inline bool PathExists(const std::wstring& strPath)
{
    return GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline bool IsDirectory(const std::wstring& strPath)
{
    DWORD dwAttributes = GetFileAttributesW(strPath.c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

inline std::wstring Wide(const char* pszGbk)
{
    return AfxGbkToWide(pszGbk);
}

inline std::vector<BYTE> Bytes(const std::string& str)
{
    return std::vector<BYTE>(str.begin(), str.end());
}

// Names directly below a folder ("." and ".." left out), in the order found.
inline std::vector<std::wstring> FolderEntries(const std::wstring& strDir)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW info;
    HANDLE hFind = FindFirstFileW((strDir + L"\\*").c_str(), &info);
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        std::wstring strName = info.cFileName;
        if (strName != L"." && strName != L"..")
            names.push_back(strName);
    } while (FindNextFileW(hFind, &info));
    FindClose(hFind);
    return names;
}

// Copies a folder tree (the user-data copy the login windows do).
inline bool CopyTree(const std::wstring& strDest, const std::wstring& strSource)
{
    for (const std::wstring& strName : FolderEntries(strSource))
    {
        const std::wstring strFrom = strSource + L"\\" + strName;
        const std::wstring strTo = strDest + L"\\" + strName;
        if (IsDirectory(strFrom))
        {
            if (!CreateDirectoryW(strTo.c_str(), NULL) || !CopyTree(strTo, strFrom))
                return false;
        }
        else if (!CopyFileW(strFrom.c_str(), strTo.c_str(), FALSE))
        {
            return false;
        }
    }
    return true;
}

// The current directory for a scope.
class CurrentDirectoryScope
{
public:
    explicit CurrentDirectoryScope(const std::wstring& strDir)
    {
        wchar_t szOld[MAX_PATH] = {};
        DWORD nLength = GetCurrentDirectoryW(MAX_PATH, szOld);
        m_strOld.assign(szOld, nLength < MAX_PATH ? nLength : 0);
        m_bSet = SetCurrentDirectoryW(strDir.c_str()) != FALSE;
    }
    ~CurrentDirectoryScope()
    {
        if (!m_strOld.empty())
            SetCurrentDirectoryW(m_strOld.c_str());
    }
    bool IsSet() const { return m_bSet; }

private:
    std::wstring m_strOld;
    bool m_bSet = false;
};

// A temporary program folder, made the program directory and the current
// directory while it lives, removed afterwards.
class ProgramFolder
{
public:
    ProgramFolder()
        : m_folder(L"portvale"), m_strPath(AfxWideToGbk(m_folder.Wide().c_str())), m_programDir(m_strPath.c_str()),
          m_current(m_folder.Wide())
    {
    }
    bool IsValid() const { return m_folder.IsValid() && m_current.IsSet(); }
    const std::wstring& Wide() const { return m_folder.Wide(); }
    // GBK (ASCII in practice), without a closing backslash.
    const std::string& Path() const { return m_strPath; }
    std::wstring operator/(const std::wstring& strRelative) const { return Wide() + L"\\" + strRelative; }

    // Makes the folders of a relative path ("Data\System").
    void MakeDirs(const std::wstring& strRelative) const
    {
        std::wstring strPath = Wide();
        size_t nStart = 0;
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
    bool Write(const std::wstring& strRelative, const std::string& strContent) const
    {
        return WriteWholeFile(*this / strRelative, Bytes(strContent));
    }

private:
    tempfolder::TempFolder m_folder;
    std::string m_strPath;
    CProgramDirectoryScope m_programDir;
    CurrentDirectoryScope m_current;
};

// The login windows as a recorder: every user-data copy asked for, answered
// with m_nResult (really copying the tree for 1); every call on the login
// dialog, the progress window and the notice, in order, in m_events; the
// dialog answered from m_answers (front to back; cancel when none is left).
class RecordingLoginWindows : public ILoginWindows
{
public:
    struct Copy
    {
        std::string m_strDest;
        std::string m_strSource;
    };
    struct Answer
    {
        int m_nResult;
        LOGIN_DIALOG_ANSWER m_answer;
    };
    std::vector<Copy> m_copies;
    int m_nResult = 1;
    std::vector<std::string> m_events;
    std::vector<Answer> m_answers;
    std::vector<std::string> m_messagesShown; // the message set when each dialog ran ("" none)
    std::vector<std::string> m_progressTexts;
    std::vector<std::string> m_notices;
    VERSION_INFO m_dialogVersion;
    int m_bDialogAnonymous = -1;
    int m_nExpanded = 0;
    bool m_bProgressWindow = false;
    std::string m_strMessage;
    CWnd* m_pProgressWindow = nullptr;

    int CopyUserData(const CString& strDestDir, const CString& strSourceDir) override
    {
        m_copies.push_back(Copy{std::string(strDestDir), std::string(strSourceDir)});
        if (m_nResult == 1 && !CopyTree(AfxGbkToWide(strDestDir), AfxGbkToWide(strSourceDir)))
            return 2;
        return m_nResult;
    }
    void CreateLoginDialog(const VERSION_INFO& version, int bAnonymous) override
    {
        m_dialogVersion = version;
        m_bDialogAnonymous = bAnonymous;
        m_events.push_back("dialog-create");
    }
    void SetLoginDialogMessage(const CString& strMessage) override
    {
        m_strMessage = std::string(strMessage);
        m_events.push_back("dialog-message");
    }
    int RunLoginDialog(LOGIN_DIALOG_ANSWER& answer) override
    {
        m_nExpanded = -1;
        m_events.push_back("dialog-run");
        m_messagesShown.push_back(m_strMessage);
        m_strMessage.clear();
        if (m_answers.empty())
            return LOGIN_DIALOG_CANCEL;
        Answer next = m_answers.front();
        m_answers.erase(m_answers.begin());
        answer = next.m_answer;
        return next.m_nResult;
    }
    void DestroyLoginDialog() override { m_events.push_back("dialog-destroy"); }
    int HasProgressWindow() override { return m_bProgressWindow ? 1 : 0; }
    void CreateProgressWindow() override
    {
        m_bProgressWindow = true;
        m_events.push_back("progress-create");
    }
    void ShowProgressWindow(const CString& strText) override
    {
        m_events.push_back("progress-show");
        m_progressTexts.push_back(std::string(strText));
    }
    void SetProgressText(const CString& strText) override { m_progressTexts.push_back(std::string(strText)); }
    void HideProgressWindow() override { m_events.push_back("progress-hide"); }
    CWnd* GetProgressWindow() override { return m_pProgressWindow; }
    void ShowNotice(const CString& strIniFile, const CString& strNotice) override
    {
        (void)strIniFile;
        m_notices.push_back(std::string(strNotice));
    }
    int Count(const std::string& strEvent) const
    {
        int n = 0;
        for (const std::string& str : m_events)
            n += str == strEvent ? 1 : 0;
        return n;
    }
};

// Installs login windows for a scope.
class LoginWindowsScope
{
public:
    explicit LoginWindowsScope(ILoginWindows* pWindows) : m_pPrevious(Gf_SetLoginWindows(pWindows)) {}
    ~LoginWindowsScope() { Gf_SetLoginWindows(m_pPrevious); }

private:
    ILoginWindows* m_pPrevious;
};

// The module's folder, where the libraries lie beside the test program.
inline std::wstring BesideProgram(const wchar_t* pszName)
{
    wchar_t szPath[MAX_PATH] = {};
    DWORD nLength = GetModuleFileNameW(NULL, szPath, MAX_PATH);
    std::wstring strPath(szPath, nLength);
    return strPath.substr(0, strPath.find_last_of(L"\\/") + 1) + pszName;
}

// A library loaded for a scope and made the current resource module.
class ResourceModuleScope
{
public:
    explicit ResourceModuleScope(const wchar_t* pszLibrary)
        : m_hLibrary(LoadLibraryW(BesideProgram(pszLibrary).c_str())), m_hOld(AfxGetResourceHandle())
    {
        if (m_hLibrary != NULL)
            AfxSetResourceHandle(m_hLibrary);
    }
    ~ResourceModuleScope()
    {
        AfxSetResourceHandle(m_hOld);
        if (m_hLibrary != NULL)
            FreeLibrary(m_hLibrary);
    }
    HINSTANCE Get() const { return m_hLibrary; }

private:
    HINSTANCE m_hLibrary;
    HINSTANCE m_hOld;
};
}
