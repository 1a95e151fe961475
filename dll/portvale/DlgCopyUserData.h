#pragma once
// The first login of a user copies the program's Data directory into the
// user's directory on a worker thread, with an animation and a bar advanced
// once per copied file.
#include "Dialog.h"
#include "GdiObject.h"
#include "PictureEx.h"
#include "PortvaleDefs.h"
#include "TextProgressCtrl.h"

#include <cstdint>

// From the worker to the dialog (posted): one file copied (0, 0); the copy
// finished (wParam 1 done, 0 failed).
#define WM_COPY_FILE_DONE (WM_USER + 505)
#define WM_COPY_FINISHED  (WM_USER + 506)

#pragma pack(push, 1)
struct COPY_THREAD_PARAM
{
    uint32_t m_hWnd; // the dialog's window; a window handle fits in 4 bytes
    char m_szDestDir[260];
    char m_szSrcDir[260];
};
#pragma pack(pop)
static_assert(sizeof(COPY_THREAD_PARAM) == 524, "COPY_THREAD_PARAM is 524 bytes");

// Copies every file and directory below lpszSrcDir into lpszDestDir, posting
// WM_COPY_FILE_DONE to hWnd per file: 1 done, 0 at the first directory that
// cannot be made or file that cannot be copied.
PORTVALE_API int Gf_CopyDirectory(HWND hWnd, LPCTSTR lpszDestDir, LPCTSTR lpszSrcDir);

class PORTVALE_API CDlgCopyUserData : public CDialog
{
public:
    explicit CDlgCopyUserData(CWnd* pParent = NULL);
    virtual ~CDlgCopyUserData();

    void SetPath(CString strDestDir, CString strSrcDir);
    // Files below the directory (directories themselves do not count).
    static int CountFiles(LPCTSTR lpszDir);
    // Removes the tree; reparse points are removed without entering them.
    static void DeleteDirectory(LPCTSTR lpszDir);
    // The user's directory of a destination (its parent) when that is a folder
    // right under a CFG folder: the only directory a failed copy removes.
    // Empty otherwise.
    static CString UserDirToRemove(const CString& strDestDir);

    CTextProgressCtrl m_progress;
    CBrush m_brWhite;
    int m_nResult;
    COPY_THREAD_PARAM m_params;
    CPictureEx m_picture;
    HANDLE m_hThread;
    CString m_strDestDir;
    CString m_strSrcDir;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;

    afx_msg LRESULT OnFileDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCopyFinished(WPARAM wParam, LPARAM lParam);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()
};
