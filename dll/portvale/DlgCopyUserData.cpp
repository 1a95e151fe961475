/*
 * Copies a directory tree on a worker thread while a modal dialog shows the progress. OnInitDialog
 * counts the source files for the bar's range, fills the parameter block and starts
 * CopyThreadProc, which runs CopyTree and reports back only through posted messages. OnFileDone
 * advances the bar; OnCopyFinished closes the dialog and, after a failure, removes the user's
 * directory. SetPath has to come before the dialog is run, as the paths are read during
 * initialization.
 */
#include "DlgCopyUserData.h"
#include "SafeFile.h"

#include "DataExchange.h"
#include "Dc.h"
#include "LoginIds.h"
#include "PortvaleIds.h"
#include "PortvaleModule.h"
#include "TextConvert.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
std::wstring Wide(LPCTSTR lpsz)
{
    return AfxGbkToWide(lpsz != NULL ? lpsz : "");
}

BOOL IsDotEntry(const WIN32_FIND_DATAW& data)
{
    return wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0;
}

// Only directories below strDest are created, so strDest itself must exist. CreateDirectoryW also
// fails for a directory that is already there, which ends the copy with 0. A failure deep in the
// tree passes up through each level, and each one leaves its loop by break so that its search
// handle is closed.
int CopyTree(HWND hWnd, const std::wstring& strDest, const std::wstring& strSrc)
{
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW((strSrc + L"\\*.*").c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return 1;
    int nResult = 1;
    do
    {
        // In a do-while loop, continue still evaluates the condition, so the search moves on to
        // the next entry.
        if (IsDotEntry(data))
            continue;
        std::wstring strFrom = strSrc + L"\\" + data.cFileName;
        std::wstring strTo = strDest + L"\\" + data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            if (!::CreateDirectoryW(strTo.c_str(), NULL) || CopyTree(hWnd, strTo, strFrom) == 0)
            {
                nResult = 0;
                break;
            }
        }
        else
        {
            // Through a work file moved over the target: a copy cut short
            // leaves the old file whole.
            if (!Gf_CopyFileOver(AfxWideToGbk(strFrom.c_str()).c_str(), AfxWideToGbk(strTo.c_str()).c_str()))
            {
                nResult = 0;
                break;
            }
            ::PostMessage(hWnd, WM_COPY_FILE_DONE, 0, 0);
        }
    } while (::FindNextFileW(hFind, &data));
    ::FindClose(hFind);
    return nResult;
}

// Walks the tree by the same rules as CopyTree, so one step per posted file brings the bar to its
// end.
int CountTree(const std::wstring& strDir)
{
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW((strDir + L"\\*.*").c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return 0;
    int nCount = 0;
    do
    {
        if (IsDotEntry(data))
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            nCount += CountTree(strDir + L"\\" + data.cFileName);
        else
            ++nCount;
    } while (::FindNextFileW(hFind, &data));
    ::FindClose(hFind);
    return nCount;
}

// Contents go first, because RemoveDirectoryW takes only an empty directory, and the search handle
// is closed before that call since it would keep the directory in use. A file that resists
// deletion, such as a read-only one, has its attributes reset and is tried once more. Failures are
// not reported.
void DeleteTree(const std::wstring& strDir)
{
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW((strDir + L"\\*.*").c_str(), &data);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            if (IsDotEntry(data))
                continue;
            std::wstring strPath = strDir + L"\\" + data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            {
                // A link to somewhere else is removed, never entered.
                if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
                    DeleteTree(strPath);
                else
                    ::RemoveDirectoryW(strPath.c_str());
            }
            else if (!::DeleteFileW(strPath.c_str()))
            {
                ::SetFileAttributesW(strPath.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(strPath.c_str());
            }
        } while (::FindNextFileW(hFind, &data));
        ::FindClose(hFind);
    }
    ::RemoveDirectoryW(strDir.c_str());
}

DWORD WINAPI CopyThreadProc(LPVOID pParam)
{
    // A copy of its own: the dialog's block is not touched again.
    COPY_THREAD_PARAM* pOwn = (COPY_THREAD_PARAM*)std::malloc(sizeof(COPY_THREAD_PARAM));
    if (pOwn == NULL)
        return 0;
    std::memcpy(pOwn, pParam, sizeof(COPY_THREAD_PARAM));
    pOwn->m_szDestDir[sizeof(pOwn->m_szDestDir) - 1] = '\0';
    pOwn->m_szSrcDir[sizeof(pOwn->m_szSrcDir) - 1] = '\0';
    // The handle travels as 32 bits and is widened through uintptr_t to pointer size.
    HWND hWnd = (HWND)(uintptr_t)pOwn->m_hWnd;
    int nResult = Gf_CopyDirectory(hWnd, pOwn->m_szDestDir, pOwn->m_szSrcDir);
    ::PostMessage(hWnd, WM_COPY_FINISHED, (WPARAM)nResult, 0);
    std::free(pOwn);
    return 1;
}

// Returns an empty string when nothing precedes the last separator. "C:\App\CFG\Joe\" loses its
// trailing backslash and gives "C:\App\CFG"; a bare "Joe" gives nothing.
CString ParentOf(CString strPath)
{
    strPath.TrimRight("\\/");
    int nSlash = strPath.ReverseFind('\\');
    int nOther = strPath.ReverseFind('/');
    if (nOther > nSlash)
        nSlash = nOther;
    return nSlash > 0 ? strPath.Left(nSlash) : CString();
}

CString LastPart(CString strPath)
{
    strPath.TrimRight("\\/");
    CString strParent = ParentOf(strPath);
    // The extra 1 skips the separator: for "C:\App\CFG\Joe" the parent has 10 characters, so the
    // name starts at index 11.
    return strParent.IsEmpty() ? strPath : strPath.Mid(strParent.GetLength() + 1);
}
} // namespace

int Gf_CopyDirectory(HWND hWnd, LPCTSTR lpszDestDir, LPCTSTR lpszSrcDir)
{
    return CopyTree(hWnd, Wide(lpszDestDir), Wide(lpszSrcDir));
}

// clang-format off
BEGIN_MESSAGE_MAP(CDlgCopyUserData, CDialog)
    ON_MESSAGE(WM_COPY_FILE_DONE, CDlgCopyUserData::OnFileDone)
    ON_MESSAGE(WM_COPY_FINISHED, CDlgCopyUserData::OnCopyFinished)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()
// clang-format on

CDlgCopyUserData::CDlgCopyUserData(CWnd* pParent)
    : CDialog(IDD_COPY_USERDATA, pParent), m_brWhite(RGB(255, 255, 255)), m_nResult(0), m_hThread(NULL)
{
    std::memset(&m_params, 0, sizeof(m_params));
}

CDlgCopyUserData::~CDlgCopyUserData()
{
    // The handle is NULL when the dialog never ran or the thread could not be started; there is
    // nothing to wait for then.
    if (m_hThread != NULL)
    {
        // The dialog ends only on the worker's last message: it is ending.
        ::WaitForSingleObject(m_hThread, INFINITE);
        ::CloseHandle(m_hThread);
    }
}

void CDlgCopyUserData::SetPath(CString strDestDir, CString strSrcDir)
{
    m_strDestDir = strDestDir;
    m_strSrcDir = strSrcDir;
}

int CDlgCopyUserData::CountFiles(LPCTSTR lpszDir)
{
    return CountTree(Wide(lpszDir));
}

// The starting directory is tested for being a link here, because DeleteTree tests only the
// entries it finds inside.
void CDlgCopyUserData::DeleteDirectory(LPCTSTR lpszDir)
{
    DWORD dwAttributes = ::GetFileAttributesW(Wide(lpszDir).c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES)
        return;
    if (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    {
        ::RemoveDirectoryW(Wide(lpszDir).c_str());
        return;
    }
    DeleteTree(Wide(lpszDir));
}

void CDlgCopyUserData::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COPY_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_COPY_PICTURE, m_picture);
}

BOOL CDlgCopyUserData::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Directs mouse input to this window during the copy; OnCopyFinished releases it.
    SetCapture();
    CenterWindow();
    CString strText;
    strText.LoadString(IDS_HOST_COPY_CAPTION);
    SetWindowText(strText);
    strText.LoadString(IDS_HOST_COPY_GROUP);
    SetDlgItemText(IDC_COPY_GROUP, strText);
    // Shown now instead of after this method returns, so the window is already up while the files
    // are counted.
    ShowWindow(SW_SHOW);

    HMODULE hLibrary = ::GetModuleHandleA("Portvale.dll");
    if (hLibrary == NULL)
        hLibrary = Gf_GetPortvaleInstance();
    if (m_picture.Load(hLibrary, IDR_COPY_ANIMATION, "GIF"))
        m_picture.Draw();

    // Counting finishes before the worker starts, so the range is set before the first step
    // arrives.
    int nFiles = CountFiles(m_strSrcDir);
    m_progress.SetBackColor(RGB(255, 255, 255));
    m_progress.SetTextColor(RGB(0, 0, 0));
    m_progress.SetRange(0, nFiles);
    m_progress.SetStep(1);

    // Zeroing the block and copying at most 259 bytes leaves each path terminated, since strncpy
    // adds no terminator to a source that fills its limit.
    std::memset(&m_params, 0, sizeof(m_params));
    m_params.m_hWnd = (uint32_t)(uintptr_t)m_hWnd;
    std::strncpy(m_params.m_szDestDir, m_strDestDir, sizeof(m_params.m_szDestDir) - 1);
    std::strncpy(m_params.m_szSrcDir, m_strSrcDir, sizeof(m_params.m_szSrcDir) - 1);
    DWORD dwThreadId = 0;
    m_hThread = ::CreateThread(NULL, 0, CopyThreadProc, &m_params, 0, &dwThreadId);
    // Without a worker nobody would report the end, so the dialog posts the failure to itself.
    // Posting lets initialization complete before OnCopyFinished closes the dialog.
    if (m_hThread == NULL)
        PostMessage(WM_COPY_FINISHED, 0, 0);
    return TRUE;
}

BOOL CDlgCopyUserData::PreTranslateMessage(MSG* pMsg)
{
    // The copy cannot be ended from the keyboard.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

// Runs on the dialog's own thread, so the worker never touches the progress control.
LRESULT CDlgCopyUserData::OnFileDone(WPARAM, LPARAM)
{
    m_progress.StepIt();
    return 0;
}

// For "C:\App\CFG\Joe\Data" the parent is "C:\App\CFG\Joe" and the folder above it is CFG, so
// Joe's directory is returned. "C:\App\Joe\Data" has App there and gives an empty string. The
// names "." and ".." are refused because they would lead to CFG itself or the folder above it.
CString CDlgCopyUserData::UserDirToRemove(const CString& strDestDir)
{
    CString strUserDir = ParentOf(strDestDir);
    CString strCfg = ParentOf(strUserDir);
    CString strUser = LastPart(strUserDir);
    if (strUserDir.IsEmpty() || strCfg.IsEmpty() || LastPart(strCfg).CompareNoCase("CFG") != 0 || strUser.IsEmpty() ||
        strUser == "." || strUser == "..")
        return CString();
    return strUserDir;
}

// The worker posts this after its per-file messages, so the bar has taken its steps by now. IDOK
// or IDCANCEL tells the caller the outcome.
LRESULT CDlgCopyUserData::OnCopyFinished(WPARAM wParam, LPARAM)
{
    m_nResult = (int)wParam;
    ::ReleaseCapture();
    if (m_nResult != 0)
    {
        EndDialog(IDOK);
        return 0;
    }
    // A partial copy is not kept: the whole user directory goes, not just the destination inside
    // it. An empty result means the path has another shape, and nothing is deleted.
    CString strUserDir = UserDirToRemove(m_strDestDir);
    if (!strUserDir.IsEmpty())
        DeleteDirectory(strUserDir);
    EndDialog(IDCANCEL);
    return 0;
}

HBRUSH CDlgCopyUserData::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_DLG || nCtlColor == CTLCOLOR_STATIC)
    {
        pDC->SetBkColor(RGB(255, 255, 255));
        // The brush is a member because Windows keeps using the returned handle after this call;
        // the dialog stays its owner.
        return (HBRUSH)m_brWhite.GetSafeHandle();
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
