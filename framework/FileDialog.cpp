/*
 * Shows the system's Open or Save dialog while the program keeps working with GBK text in m_ofn.
 * DoModal builds a wide copy of m_ofn, runs the dialog, converts the result back into the
 * program's buffer and lets UpdateOffsets find the name and extension in it. Afterwards the
 * getters and GetNextPathName read that buffer. While the dialog window exists, several getters
 * ask it directly by CDM_ messages, and HookMessage turns its notifications into calls of the
 * virtual On methods. A result is one path or a folder followed by names, with two zeros at the
 * end in both forms.
 */
#include "FileDialog.h"
#include "TextConvert.h"
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Takes an unsigned char because lead bytes are negative in a signed char and would fail the
// comparison.
bool IsGbkLead(unsigned char ch)
{
    return ch >= 0x81 && ch <= 0xFE;
}

// Byte offsets of the file name and of its extension (0: none) in a GBK path.
void PathOffsets(const char* pszPath, WORD* pnFileOffset, WORD* pnExtension)
{
    // Both offsets point just after their separator: "C:\a\b.txt" gives 5 for the name and 7 for
    // the extension. A real extension therefore never has offset 0, which is free to mean none.
    size_t nName = 0;
    size_t nDot = 0;
    bool bDot = false;
    size_t i = 0;
    while (pszPath[i] != '\0')
    {
        unsigned char ch = (unsigned char)pszPath[i];
        // A lead byte directly before the terminator counts as a single byte; stepping by two
        // would jump over the end of the text.
        if (IsGbkLead(ch) && pszPath[i + 1] != '\0')
        {
            i += 2;
            continue;
        }
        if (ch == '\\' || ch == '/' || ch == ':')
        {
            nName = i + 1;
            // A dot in a folder name is no extension: "C:\a.b\c" gives name offset 7 and extension
            // 0.
            bDot = false;
        }
        else if (ch == '.')
        {
            nDot = i + 1;
            bDot = true;
        }
        ++i;
    }
    *pnFileOffset = (WORD)nName;
    *pnExtension = bDot ? (WORD)nDot : 0;
}

// Whether the GBK text ends with a backslash of its own.
bool EndsWithSeparator(const char* psz)
{
    bool bLast = false;
    for (size_t i = 0; psz[i] != '\0';)
    {
        unsigned char ch = (unsigned char)psz[i];
        if (IsGbkLead(ch) && psz[i + 1] != '\0')
        {
            // The trail byte may have the value of a backslash, but it belongs to the character.
            bLast = false;
            i += 2;
            continue;
        }
        bLast = ch == '\\' || ch == '/';
        ++i;
    }
    return bLast;
}

CString JoinPath(const char* pszFolder, const char* pszName)
{
    // "C:\" and "b.txt" give "C:\b.txt", "C:\a" gets a backslash in between, and an empty folder
    // gives the bare name.
    CString str(pszFolder);
    if (!str.IsEmpty() && !EndsWithSeparator(pszFolder))
        str += "\\";
    str += pszName;
    return str;
}

// Zero-separated GBK parts (two zeros at the end) to UTF-16 in the same form.
std::wstring WideFilter(const char* pszFilter)
{
    std::wstring str;
    // Steps over each part and its zero. An empty part ends the list, even if more text follows.
    for (const char* p = pszFilter; *p != '\0'; p += strlen(p) + 1)
    {
        str += AfxGbkToWide(p, (int)strlen(p));
        str += L'\0';
    }
    str += L'\0';
    return str;
}

} // namespace

IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog)
{
    // m_ofn is given pointers into this object's own members, so a bytewise copy of it would still
    // refer to this object's buffers.
    memset(&m_ofn, 0, sizeof(m_ofn));
    m_szFileTitle[0] = '\0';
    m_szFileName[0] = '\0';
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof(m_szFileName);
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof(m_szFileTitle);
    // Without OFN_ENABLEHOOK DoModal passes no hook procedure.
    m_ofn.Flags = dwFlags | OFN_ENABLEHOOK | OFN_EXPLORER;
    if (lpszDefExt != NULL)
    {
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    if (lpszFileName != NULL)
    {
        std::wstring strName = AfxGbkToWide(lpszFileName);
        AfxCopyGbkText(m_szFileName, sizeof(m_szFileName), strName.c_str());
    }
    if (lpszFilter != NULL)
    {
        // '|' ends a part unless it is the trail byte of a Chinese character.
        for (size_t i = 0; lpszFilter[i] != '\0'; ++i)
        {
            unsigned char ch = (unsigned char)lpszFilter[i];
            if (IsGbkLead(ch) && lpszFilter[i + 1] != '\0')
            {
                m_strFilter += lpszFilter[i];
                m_strFilter += lpszFilter[++i];
                continue;
            }
            m_strFilter += ch == '|' ? '\0' : (char)ch;
        }
        // The list must end in an empty part even if the filter has no closing bars: "Text|*.txt"
        // becomes two parts, each with its zero, and one more zero. Extra zeros after "||" do no
        // harm.
        m_strFilter += '\0';
        m_strFilter += '\0';
        // Taken once the text is complete, because appending can move it.
        m_ofn.lpstrFilter = m_strFilter.c_str();
    }
}

CFileDialog::~CFileDialog() {}

void CFileDialog::UpdateOffsets()
{
    if (m_ofn.lpstrFile == NULL || m_ofn.nMaxFile == 0)
        return;
    const char* p = m_ofn.lpstrFile;
    size_t nLength = strnlen(p, m_ofn.nMaxFile);
    // Text after the first zero means a folder with names. "C:\a", a zero and "b.txt" give nLength
    // 4 and name offset 5. A single path needs a second zero here, which is why the code that
    // stores results writes two.
    if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && nLength + 1 < m_ofn.nMaxFile && p[nLength + 1] != '\0')
    {
        // Folder, then names: the names start after the folder.
        m_ofn.nFileOffset = (WORD)(nLength + 1);
        m_ofn.nFileExtension = 0;
        return;
    }
    PathOffsets(p, &m_ofn.nFileOffset, &m_ofn.nFileExtension);
}

BOOL CFileDialog::SetResultPath(LPCTSTR lpszPath)
{
    size_t nLength = strlen(lpszPath);
    // Room for the text and two zeros: a path of 258 bytes needs a buffer of 260. On FALSE the
    // buffer is unchanged.
    if (m_ofn.lpstrFile == NULL || nLength + 2 > m_ofn.nMaxFile)
        return FALSE;
    memcpy(m_ofn.lpstrFile, lpszPath, nLength);
    m_ofn.lpstrFile[nLength] = '\0';
    m_ofn.lpstrFile[nLength + 1] = '\0';
    return TRUE;
}

BOOL CFileDialog::SetResultFiles(LPCTSTR lpszFolder, const CStringArray& names)
{
    // A single name is stored as a full path, the form that UpdateOffsets and GetNextPathName
    // expect for one file.
    if (names.GetSize() == 1)
        return SetResultPath(JoinPath(lpszFolder, names[0]));
    std::string strBuffer(lpszFolder);
    strBuffer += '\0';
    for (int i = 0; i < names.GetSize(); ++i)
    {
        strBuffer += (LPCTSTR)names[i];
        strBuffer += '\0';
    }
    strBuffer += '\0';
    // The size already includes the zeros. Nothing is written when the list does not fit.
    if (m_ofn.lpstrFile == NULL || strBuffer.size() > m_ofn.nMaxFile)
        return FALSE;
    memcpy(m_ofn.lpstrFile, strBuffer.data(), strBuffer.size());
    return TRUE;
}

INT_PTR CFileDialog::DoModal()
{
    LPCTSTR lpszTemplate = (m_ofn.Flags & OFN_ENABLETEMPLATE) ? m_ofn.lpTemplateName : NULL;
    INT_PTR nAnswer = IDCANCEL;
    // An answer from here replaces the system dialog. For IDOK the offsets are worked out from
    // what lpstrFile holds at that point.
    if (AnswerBySeam(lpszTemplate, &nAnswer))
    {
        if (nAnswer == IDOK)
            UpdateOffsets();
        return nAnswer;
    }

    // The system works on a wide copy.
    DWORD nMaxFile = m_ofn.nMaxFile > MAX_PATH ? m_ofn.nMaxFile : MAX_PATH;
    // Zero-filled and longer than the size given to the system, so the copy of at most nMaxFile -
    // 1 characters is always terminated.
    std::vector<wchar_t> file(nMaxFile + 2, L'\0');
    if (m_ofn.lpstrFile != NULL)
    {
        std::wstring strInitial = AfxGbkToWide(m_ofn.lpstrFile, (int)strnlen(m_ofn.lpstrFile, m_ofn.nMaxFile));
        wcsncpy(file.data(), strInitial.c_str(), nMaxFile - 1);
    }
    std::vector<wchar_t> fileTitle(m_ofn.nMaxFileTitle + 1, L'\0');
    std::wstring strFilter = m_ofn.lpstrFilter != NULL ? WideFilter(m_ofn.lpstrFilter) : std::wstring();
    // These locals own the wide texts that ofn points to, so they must live until the dialog
    // returns.
    CWideText initialDir(m_ofn.lpstrInitialDir), title(m_ofn.lpstrTitle), defExt(m_ofn.lpstrDefExt);
    std::wstring strTemplate;
    LPCWSTR lpszTemplateW = NULL;
    if (lpszTemplate != NULL)
    {
        // A template given by number is an integer in a pointer, not an address; converting it as
        // text would read invalid memory.
        if (IS_INTRESOURCE(lpszTemplate))
        {
            lpszTemplateW = MAKEINTRESOURCEW(LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplate)));
        }
        else
        {
            strTemplate = AfxGbkToWide(lpszTemplate);
            lpszTemplateW = strTemplate.c_str();
        }
    }

    OPENFILENAMEW ofn;
    memset(&ofn, 0, sizeof(ofn));
    ofn.lStructSize = sizeof(ofn);
    ofn.hInstance =
        lpszTemplate != NULL ? (m_ofn.hInstance != NULL ? m_ofn.hInstance : TemplateInstance(lpszTemplate)) : NULL;
    ofn.lpstrFilter = m_ofn.lpstrFilter != NULL ? strFilter.c_str() : NULL;
    ofn.nFilterIndex = m_ofn.nFilterIndex;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = nMaxFile;
    ofn.lpstrFileTitle = m_ofn.lpstrFileTitle != NULL ? fileTitle.data() : NULL;
    ofn.nMaxFileTitle = m_ofn.lpstrFileTitle != NULL ? m_ofn.nMaxFileTitle : 0;
    ofn.lpstrInitialDir = initialDir.Get();
    ofn.lpstrTitle = title.Get();
    ofn.Flags = m_ofn.Flags;
    ofn.lpstrDefExt = defExt.Get();
    ofn.lCustData = m_ofn.lCustData;
    ofn.lpfnHook = (m_ofn.Flags & OFN_ENABLEHOOK) ? reinterpret_cast<LPOFNHOOKPROC>(&CCommonDialog::HookProc) : NULL;
    ofn.lpTemplateName = lpszTemplateW;
    ofn.FlagsEx = m_ofn.FlagsEx;

    ofn.hwndOwner = BeginSystemDialog();
    BOOL bResult = m_bOpenFileDialog ? ::GetOpenFileNameW(&ofn) : ::GetSaveFileNameW(&ofn);
    // Runs before the result is looked at, so a cancelled dialog also gets its EndSystemDialog.
    EndSystemDialog();
    // The system returns zero for an error as well as for a cancel. The program's file buffer is
    // not written in either case.
    if (!bResult)
        return IDCANCEL;

    m_ofn.nFilterIndex = ofn.nFilterIndex;
    // Only the read-only box is taken over; the other flags stay as the program set them.
    m_ofn.Flags = (m_ofn.Flags & ~OFN_READONLY) | (ofn.Flags & OFN_READONLY);
    // Several files: the folder, a zero, the names (the folder ends in a zero
    // just before the first name); else one path.
    std::string strResult;
    // With "C:\a\b.txt" the offset is 5 and character 4 is a backslash, so it is one path. With
    // "C:\a", a zero and "b.txt" the offset is also 5, but character 4 is zero.
    bool bMultiple = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && ofn.nFileOffset > 0 && ofn.nFileOffset < nMaxFile &&
                     file[ofn.nFileOffset - 1] == L'\0';
    if (bMultiple)
    {
        size_t i = 0;
        while (i < nMaxFile && file[i] != L'\0')
        {
            size_t nLength = wcsnlen(&file[i], nMaxFile - i);
            strResult += AfxWideToGbk(&file[i], (int)nLength);
            strResult += '\0';
            i += nLength + 1;
        }
    }
    else
    {
        strResult = AfxWideToGbk(file.data(), (int)wcsnlen(file.data(), nMaxFile));
        strResult += '\0';
    }
    // Gives a single path its second zero and a list its closing empty part.
    strResult += '\0';
    // Compared in GBK bytes: a Chinese character is one wide character but two bytes, so a result
    // that fitted the wide buffer can be too long here.
    if (m_ofn.lpstrFile == NULL || strResult.size() > m_ofn.nMaxFile)
    {
        // The GBK form does not fit the program's buffer.
        if (m_ofn.lpstrFile != NULL && m_ofn.nMaxFile > 0)
            m_ofn.lpstrFile[0] = '\0';
        return IDCANCEL;
    }
    memcpy(m_ofn.lpstrFile, strResult.data(), strResult.size());
    if (m_ofn.lpstrFileTitle != NULL)
        AfxCopyGbkText(m_ofn.lpstrFileTitle, (int)m_ofn.nMaxFileTitle, fileTitle.data());
    // The system's offsets count wide characters and cannot be copied. With a folder of two
    // Chinese characters under "C:\" the name starts at 6 in wide characters but at 8 in bytes.
    UpdateOffsets();
    return IDOK;
}

// ---- Result -------------------------------------------------------------------------------

CString CFileDialog::GetPathName() const
{
    // In an Explorer-style dialog the hook's window is a child of the real dialog, so the parent
    // is the one to ask. Otherwise the stored result is used; after a choice of several files that
    // is just the folder, and GetNextPathName gives the full paths.
    if (m_hWnd != NULL && ::GetParent(m_hWnd) != NULL)
    {
        wchar_t szPath[MAX_PATH * 2] = {};
        if (::SendMessageW(::GetParent(m_hWnd), CDM_GETFILEPATH, MAX_PATH * 2, (LPARAM)szPath) > 0)
            return CString(AfxWideToGbk(szPath).c_str());
    }
    return m_ofn.lpstrFile != NULL ? CString(m_ofn.lpstrFile) : CString();
}

CString CFileDialog::GetFileName() const
{
    if (m_hWnd != NULL && ::GetParent(m_hWnd) != NULL)
    {
        wchar_t szName[MAX_PATH * 2] = {};
        if (::SendMessageW(::GetParent(m_hWnd), CDM_GETSPEC, MAX_PATH * 2, (LPARAM)szName) > 0)
            return CString(AfxWideToGbk(szName).c_str());
    }
    if (m_ofn.lpstrFile == NULL || m_ofn.nFileOffset >= m_ofn.nMaxFile)
        return CString();
    return CString(m_ofn.lpstrFile + m_ofn.nFileOffset);
}

CString CFileDialog::GetFileExt() const
{
    if (m_hWnd != NULL)
    {
        // The offsets in m_ofn are set after the dialog has closed, so while it runs the extension
        // is found in the current name.
        CString strName = GetFileName();
        WORD nOffset = 0, nExtension = 0;
        PathOffsets(strName, &nOffset, &nExtension);
        return nExtension != 0 ? CString((LPCTSTR)strName + nExtension) : CString();
    }
    if (m_ofn.lpstrFile == NULL || m_ofn.nFileExtension == 0 || m_ofn.nFileExtension >= m_ofn.nMaxFile)
        return CString();
    return CString(m_ofn.lpstrFile + m_ofn.nFileExtension);
}

CString CFileDialog::GetFileTitle() const
{
    CString strName = GetFileName();
    WORD nOffset = 0, nExtension = 0;
    PathOffsets(strName, &nOffset, &nExtension);
    if (nExtension == 0)
        return strName;
    // nExtension - 1 is the index of the dot: for "b.txt" it is 1, which leaves "b".
    return strName.Left(nExtension - 1);
}

POSITION CFileDialog::GetStartPosition() const
{
    if (m_ofn.lpstrFile == NULL || m_ofn.lpstrFile[0] == '\0')
        return NULL;
    // The position is a pointer into the file buffer, so it is valid only as long as that buffer
    // is not rewritten.
    return reinterpret_cast<POSITION>(m_ofn.lpstrFile);
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    char* psz = reinterpret_cast<char*>(pos);
    if (psz == NULL)
    {
        return CString();
    }
    if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT))
    {
        pos = NULL;
        return CString(psz);
    }
    // The first call stands on the folder. With "C:\a", "b.txt" and "c.txt" it skips 5 bytes to
    // "b.txt", returns "C:\a\b.txt" and leaves pos on "c.txt"; the second call returns
    // "C:\a\c.txt" and sets pos to NULL, because an empty part follows.
    if (psz == m_ofn.lpstrFile)
    {
        size_t nLength = strlen(psz);
        if (psz[nLength + 1] == '\0')
        {
            // One file: a full path.
            pos = NULL;
            return CString(psz);
        }
        psz += nLength + 1;
    }
    CString strPath = JoinPath(m_ofn.lpstrFile, psz);
    psz += strlen(psz) + 1;
    pos = *psz != '\0' ? reinterpret_cast<POSITION>(psz) : NULL;
    return strPath;
}

// ---- While the dialog runs ----------------------------------------------------------------

CString CFileDialog::GetFolderPath() const
{
    if (m_hWnd == NULL || ::GetParent(m_hWnd) == NULL)
        return CString();
    wchar_t szPath[MAX_PATH * 2] = {};
    // The dialog answers with a negative number on failure, so both that and zero give an empty
    // string.
    if (::SendMessageW(::GetParent(m_hWnd), CDM_GETFOLDERPATH, MAX_PATH * 2, (LPARAM)szPath) <= 0)
        return CString();
    return CString(AfxWideToGbk(szPath).c_str());
}

void CFileDialog::SetControlText(int nID, LPCTSTR lpsz)
{
    if (m_hWnd == NULL)
        return;
    std::wstring str = AfxGbkToWide(lpsz != NULL ? lpsz : "");
    ::SendMessageW(::GetParent(m_hWnd), CDM_SETCONTROLTEXT, (WPARAM)nID, (LPARAM)str.c_str());
}

void CFileDialog::HideControl(int nID)
{
    if (m_hWnd != NULL)
        ::SendMessageW(::GetParent(m_hWnd), CDM_HIDECONTROL, (WPARAM)nID, 0);
}

void CFileDialog::SetDefExt(LPCTSTR lpsz)
{
    m_strDefExt = lpsz != NULL ? lpsz : "";
    // The pointer is taken again after the assignment, which may have moved the text. NULL tells a
    // later DoModal that there is no default extension.
    m_ofn.lpstrDefExt = lpsz != NULL ? (LPCTSTR)m_strDefExt : NULL;
    if (m_hWnd != NULL)
    {
        std::wstring str = AfxGbkToWide(m_strDefExt);
        ::SendMessageW(::GetParent(m_hWnd), CDM_SETDEFEXT, 0, (LPARAM)str.c_str());
    }
}

UINT CFileDialog::OnShareViolation(LPCTSTR)
{
    return OFN_SHAREWARN;
}

BOOL CFileDialog::OnFileNameOK()
{
    // FALSE accepts the chosen file. An override that returns TRUE keeps the dialog open.
    return FALSE;
}

void CFileDialog::OnInitDone() {}

void CFileDialog::OnFileNameChange() {}

void CFileDialog::OnFolderChange() {}

void CFileDialog::OnTypeChange() {}

UINT_PTR CFileDialog::HookMessage(UINT nMsg, WPARAM, LPARAM lParam)
{
    if (nMsg != WM_NOTIFY || lParam == 0)
        return 0;
    // The wide structure fits because DoModal opens the dialog through the wide functions.
    const OFNOTIFYW* pNotify = reinterpret_cast<const OFNOTIFYW*>(lParam);
    switch (pNotify->hdr.code)
    {
    case CDN_INITDONE:
        OnInitDone();
        return 0;
    case CDN_SELCHANGE:
        OnFileNameChange();
        return 0;
    case CDN_FOLDERCHANGE:
        OnFolderChange();
        return 0;
    case CDN_TYPECHANGE:
        // Stored before the call, so an override of OnTypeChange already finds the new filter
        // index in m_ofn.
        if (pNotify->lpOFN != NULL)
            m_ofn.nFilterIndex = pNotify->lpOFN->nFilterIndex;
        OnTypeChange();
        return 0;
    case CDN_SHAREVIOLATION:
    {
        std::string strPath = pNotify->pszFile != NULL ? AfxWideToGbk(pNotify->pszFile) : std::string();
        // The answer itself goes into DWLP_MSGRESULT; the return value 1 just tells the system
        // that the message was handled and the stored answer counts.
        UINT nAnswer = OnShareViolation(strPath.c_str());
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, (LONG_PTR)nAnswer);
        return 1;
    }
    case CDN_FILEOK:
        if (OnFileNameOK())
        {
            ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, 1);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}
