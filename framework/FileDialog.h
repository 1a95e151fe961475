#pragma once
// CFileDialog: the system's open and save dialogs (Explorer style).
//
// m_ofn is the narrow structure with GBK texts. The filter is given as
// "文本文件 (*.txt)|*.txt|全部文件 (*.*)|*.*||": every '|' that is a
// character of its own (not the second byte of a Chinese character) ends a
// part. After IDOK the result is in m_ofn.lpstrFile (GBK) with nFileOffset
// and nFileExtension as byte offsets into it; with OFN_ALLOWMULTISELECT the
// buffer holds the folder, then each file name, zero-separated, ending with
// two zeros (a single chosen file comes as one full path). A program that
// expects many files gives m_ofn its own larger buffer (lpstrFile, nMaxFile).
//
// Template extension: OFN_ENABLETEMPLATE with m_ofn.lpTemplateName (a GBK
// name or MAKEINTRESOURCE id found through the resource chain); the
// extension's child dialog is this object's window while the dialog runs.
//
// Modal seam: an answerer fills m_ofn.lpstrFile (or calls SetResultPath /
// SetResultFiles) and answers IDOK; DoModal derives the offsets.
#include "FrameworkDefs.h"
#include "CommonDialog.h"
#include "String.h"
#include "StringArray.h"
#include <commdlg.h>
#include <string>

class FWAPI CFileDialog : public CCommonDialog
{
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = NULL, LPCTSTR lpszFileName = NULL,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = NULL,
                         CWnd* pParentWnd = NULL);
    virtual ~CFileDialog();

    OPENFILENAMEA m_ofn;

    // IDOK or IDCANCEL (IDCANCEL also when the system dialog failed, e.g.
    // a result too long for the buffer: CommDlgExtendedError tells).
    virtual INT_PTR DoModal() override;

    // ---- Result ------------------------------------------------------------------------------
    // The full path (while the dialog runs: the one typed so far).
    CString GetPathName() const;
    // Name with extension; extension without the dot; name without extension.
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
    // Multiple selection: the first position (NULL when there is no
    // result), then each full path in turn; pos becomes NULL after the last.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    // While the dialog runs (template extensions): the current folder.
    CString GetFolderPath() const;
    void SetControlText(int nID, LPCTSTR lpsz);
    void HideControl(int nID);
    void SetDefExt(LPCTSTR lpsz);

    // ---- Answers for the modal seam ----------------------------------------------------------
    // One chosen file. FALSE when it does not fit the buffer.
    BOOL SetResultPath(LPCTSTR lpszPath);
    // Several chosen files of one folder (the multiple-selection form).
    BOOL SetResultFiles(LPCTSTR lpszFolder, const CStringArray& names);

protected:
    BOOL m_bOpenFileDialog;
    std::string m_strFilter; // the filter with zero separators, two zeros at the end
    CString m_strDefExt;
    char m_szFileTitle[64];
    char m_szFileName[MAX_PATH];

    // Derives nFileOffset and nFileExtension from the buffer (GBK-aware).
    void UpdateOffsets();

    // Overridables of the running dialog. TRUE from OnFileNameOK keeps the dialog open.
    virtual UINT OnShareViolation(LPCTSTR lpszPathName);
    virtual BOOL OnFileNameOK();
    virtual void OnInitDone();
    virtual void OnFileNameChange();
    virtual void OnFolderChange();
    virtual void OnTypeChange();

    virtual UINT_PTR HookMessage(UINT nMsg, WPARAM wParam, LPARAM lParam) override;
};
