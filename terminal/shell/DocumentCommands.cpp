// The document's page-file commands (new, open, save, save as, rename,
// delete), opening a page by path, the question before closing and the
// snapshot files behind the frame's back function.
#include "QuovexDoc.h"
#include "Coordinator.h"
#include "DocPageIds.h"
#include "EmptyPane.h"
#include "File.h"
#include "FileException.h"
#include "FramePaneCommands.h"
#include "FrameworkIds.h"
#include "ModalAnswerer.h"
#include "PageDialogs.h"
#include "ShellSettings.h"
#include "UserDir.h"

#include <string.h>

namespace
{
const char* const PAGE_FILTER = "Page files(*.pag)|*.pag|All files(*.*)|*.*||";
// Kept in a slot of m_astrSnapshot in place of a page name, this marker makes RestoreSnapshotPage
// go back through the .TPG file and not through a page tab.
const char* const SNAPSHOT_NAME = "MYPELMAR";
const char* const RENAME_ASK = "确定要更改页面文件 %s 吗?";
const char* const RENAME_NO_NAME = "请输入页面文件名 !";
const char* const DELETE_ASK = "确定要删除文件 %s 吗?";
const char* const SAVE_ASK_FALLBACK = "保存页面文件 %s 吗?";
const UINT ID_PAGE_RENAME = 32771;
const UINT ID_PAGE_DELETE = 50012;
const UINT ID_PAGE_NOTHING = 34027;

// The folder part of a path (before the last backslash); the path itself when it has none.
CString FolderOf(const CString& strPath)
{
    int nSlash = strPath.ReverseFind('\\');
    return nSlash >= 0 ? strPath.Left(nSlash) : strPath;
}

CString FileNameOf(const CString& strPath)
{
    int nSlash = strPath.ReverseFind('\\');
    return nSlash >= 0 ? strPath.Mid(nSlash + 1) : strPath;
}

void PreparePageDialog(CPageFileDlg& dlg, const CString& strFolder)
{
    // m_ofn takes a pointer into the string's buffer, not a copy: the CString passed as strFolder
    // must live, unchanged, until DoModal has returned.
    dlg.m_ofn.lpstrInitialDir = strFolder;
}

// Shows the box over the last folder (the user's data folder the first time): FALSE when
// cancelled.
BOOL AskPageFile(CPageFileDlg& dlg, CString& strLastDir)
{
    if (strLastDir.IsEmpty())
        strLastDir = Gf_GetUserFilePath("Data");
    PreparePageDialog(dlg, strLastDir);
    return dlg.DoModal() == IDOK;
}
} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CQuovexDoc, CDocument)
    ON_COMMAND(ID_FILE_NEW, OnPageNew)
    ON_COMMAND(ID_FILE_OPEN, OnPageOpen)
    ON_COMMAND(ID_FILE_SAVE, OnPageSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnPageSaveAs)
    ON_COMMAND(ID_PAGE_RENAME, OnPageRename)
    ON_COMMAND(ID_PAGE_DELETE, OnPageDelete)
    ON_COMMAND(ID_PAGE_NOTHING, OnPageNothing)
    ON_COMMAND(ID_FILE_SEND_MAIL, OnFileSendMail)
    ON_UPDATE_COMMAND_UI(ID_FILE_SEND_MAIL, OnUpdateFileSendMail)
END_MESSAGE_MAP()
// clang-format on

// ---- Framework overrides ----------------------------------------------------------------------

BOOL CQuovexDoc::OnOpenDocument(LPCTSTR)
{
    // Succeeds without reading anything: pages are opened through the main frame, by OpenPage,
    // OnPageOpen and the snapshot functions.
    return TRUE;
}

void CQuovexDoc::Serialize(CArchive&) {}

// Answers whether the page may be left: FALSE on Cancel or when the save-as box it falls back to
// is cancelled, TRUE for an unmodified page, for No and after a save.
BOOL CQuovexDoc::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString strFormat;
    // Format needs a %s to put the path into, so a resource that is missing or lacks it is
    // replaced by the built-in question.
    if (!strFormat.LoadString(IDS_DOC_SAVE_ASK) || strFormat.Find("%s") < 0)
        strFormat = SAVE_ASK_FALLBACK;
    CString strText;
    strText.Format(strFormat, (LPCTSTR)m_strPagePath);
    int nAnswer = AfxMessageBox(strText, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (nAnswer == IDCANCEL)
        return FALSE;
    if (nAnswer == IDYES)
    {
        // A page never saved has no file to go back to: it is named first.
        if (m_strPagePath.IsEmpty() || (m_bNewPage && !m_bHasPageFile))
            return DoSaveAs();
        if (GpMainFrame != NULL)
            GpMainFrame->SavePageFile(m_strPagePath);
    }
    // Saved or given up: the question is not asked again for the same changes.
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CQuovexDoc::IsActivePaneEmpty()
{
    if (GpMainFrame == NULL || GpMainFrame->GetSafeHwnd() == NULL)
        return FALSE;
    CPane* pPane = GpMainFrame->GetActivePane();
    return pPane != NULL && pPane->IsKindOf(RUNTIME_CLASS(CEmptyPane));
}

// ---- Opening a page by path -------------------------------------------------------------------

BOOL CQuovexDoc::OpenPage(LPCTSTR lpszPath)
{
    CCoordinator* pFrame = GpMainFrame;
    if (pFrame == NULL || lpszPath == NULL)
        return FALSE;
    CString strPath(lpszPath);
    CString strName = FileNameOf(strPath);
    if (!pFrame->AskToKeepPageChanges())
        return FALSE;
    CString strSpecial;
    strSpecial.LoadString(IDS_SPECIAL_PAGE_FILE);
    // The test for an empty resource matters: a path ending in a backslash has an empty name,
    // which would equal a string that failed to load.
    SetPageMode(!strSpecial.IsEmpty() && strName.CompareNoCase(strSpecial) == 0);
    pFrame->DrawMenuBar();
    pFrame->SetPageKind(PAGE_KIND_ORDINARY);
    // Path, title and modified flag are set only after the page has been opened, so a failed open
    // leaves them describing the earlier page.
    if (!pFrame->OpenPageFile(strPath))
        return FALSE;
    m_bHasPageFile = 1;
    m_strPagePath = strPath;
    SetTitle(strName);
    SetModifiedFlag(FALSE);
    if (m_bKeepPageFile)
        pFrame->EnsureAllowedGoods((short)pFrame->GetActiveChartGoods());
    AddPageEntry(strPath);
    return TRUE;
}

// ---- Page-file commands -----------------------------------------------------------------------

void CQuovexDoc::OnPageNew()
{
    CCoordinator* pFrame = GpMainFrame;
    CNewPageDlg dlg(pFrame);
    // The layout box and the question about unsaved changes both come before the first change, so
    // cancelling either leaves the current page as it is.
    if (dlg.DoModal() != IDOK)
        return;
    if (pFrame != NULL && !pFrame->AskToKeepPageChanges())
        return;
    if (pFrame != NULL)
        pFrame->ShowAnalysisBar(FALSE);
    SetPageMode(FALSE);
    if (pFrame != NULL)
        pFrame->SetPageOrientation(dlg.m_nLayout);
    // m_strPagePath still holds the earlier page's path, so these two flags, not the path, tell
    // SaveModified and OnPageSave that the page has no file yet and must be named.
    m_bNewPage = 1;
    m_bHasPageFile = 0;
    memset(m_PageName.m_szName, 0, sizeof(m_PageName.m_szName));
    memset(m_PageName.m_szName2, 0, sizeof(m_PageName.m_szName2));
    SetTitle(m_PageName.m_szName);
    SetModifiedFlag(FALSE);
    if (pFrame == NULL)
        return;
    pFrame->SetPageKind(PAGE_KIND_ORDINARY);
    g_bNewDefaultPage = TRUE;
    pFrame->OpenPageFile(m_PageName.m_szName);
    pFrame->DrawMenuBar();
}

void CQuovexDoc::OnPageOpen()
{
    m_nFileDlgMode = 0;
    if (m_strLastDir.IsEmpty())
        m_strLastDir = Gf_GetUserFilePath("Data");
    CPageFileDlg dlg(TRUE, NULL, NULL, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, PAGE_FILTER, GpMainFrame);
    PreparePageDialog(dlg, m_strLastDir);
    if (dlg.DoModal() != IDOK)
        return;
    CCoordinator* pFrame = GpMainFrame;
    CString strName = dlg.GetFileName();
    CString strPath = dlg.GetPathName();
    if (pFrame != NULL && pFrame->AskToKeepPageChanges())
    {
        pFrame->ShowAnalysisBar(FALSE);
        pFrame->SetPageKind(PAGE_KIND_ORDINARY);
        BOOL bOpened = FALSE;
        int nExtension = strName.Find(".pag");
        // "Abc.pag" is first tried as the page tab "Abc"; OpenPageFile runs only when OpenPageTab
        // returns FALSE. A name without the extension goes straight to the file.
        if (nExtension >= 0)
            bOpened = pFrame->OpenPageTab(strName.Left(nExtension)) || pFrame->OpenPageFile(strPath);
        else
            bOpened = pFrame->OpenPageFile(strPath);
        if (bOpened)
        {
            m_strPagePath = strPath;
            SetTitle(strName);
            SetModifiedFlag(FALSE);
            m_bNewPage = 0;
            m_bHasPageFile = 1;
            pFrame->EnsureAllowedGoods((short)pFrame->GetActiveChartGoods());
            AddPageEntry(strPath);
        }
    }
    m_strLastDir = FolderOf(strPath);
}

void CQuovexDoc::OnPageSave()
{
    m_nFileDlgMode = 0;
    // The direct save below needs m_bKeepPageFile set and a page that is not new or already has a
    // file; the other cases go through the save-as box.
    if ((m_bNewPage && !m_bHasPageFile) || m_bKeepPageFile == 0)
    {
        m_bHasPageFile = DoSaveAs();
        if (m_bHasPageFile)
        {
            m_bNewPage = 0;
            m_bKeepPageFile = 0;
        }
        return;
    }
    if (GpMainFrame != NULL)
    {
        GpMainFrame->AddToMyPageTab(m_strPagePath);
        GpMainFrame->SavePageFile(m_strPagePath);
    }
    Gf_WriteUserString("Login", "PageFile", m_strPagePath);
    SetModifiedFlag(FALSE);
}

void CQuovexDoc::OnPageSaveAs()
{
    DoSaveAs();
}

BOOL CQuovexDoc::DoSaveAs()
{
    m_nFileDlgMode = 0;
    m_strLastDir = Gf_GetUserFilePath("Data\\Syspage");
    CPageFileDlg dlg(FALSE, NULL, NULL, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, PAGE_FILTER, GpMainFrame);
    PreparePageDialog(dlg, m_strLastDir);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // Only the title is taken from the box, without folder or extension: choosing "Abc.pag" gives
    // Abc.pag in the Data\Syspage folder set above, whatever folder the box showed last.
    CString strFileName = dlg.GetFileTitle() + ".pag";
    CString strPath = m_strLastDir + "\\" + strFileName;
    ::CreateDirectoryA(m_strLastDir, NULL);
    m_strPagePath = strPath;
    if (GpMainFrame != NULL)
    {
        GpMainFrame->AddToMyPageTab(strPath);
        GpMainFrame->SavePageFile(strPath);
    }
    SetTitle(strFileName);
    Gf_WriteUserString("Login", "PageFile", strPath);
    SetModifiedFlag(FALSE);
    m_bHasPageFile = 1;
    m_bNewPage = 0;
    m_bKeepPageFile = 0;
    AddPageEntry(strPath);
    m_strLastDir = FolderOf(strPath);
    return TRUE;
}

// Accepts a bare file name: not empty, no "..", no control characters and none of the characters
// Windows forbids in names. OnPageRename joins the name to the old file's folder and relies on it
// holding no separator.
BOOL CQuovexDoc::IsPlainFileName(const CString& strName)
{
    if (strName.IsEmpty() || strName.Find("..") >= 0)
        return FALSE;
    for (int i = 0; i < strName.GetLength(); i++)
    {
        // Unsigned, because a plain char of 0x80 or above may be negative and would then count as
        // a control character below 0x20.
        unsigned char ch = (unsigned char)strName[i];
        // In the double-byte Chinese code page a second byte may be 0x5C, the backslash, or 0x7C,
        // the bar; testing it alone would refuse valid names.
        if (ch >= 0x80)
        {
            i++; // the trail byte of a double-byte character is no separator
            continue;
        }
        if (ch < 0x20 || strchr("\\/:*?\"<>|", ch) != NULL)
            return FALSE;
    }
    return TRUE;
}

void CQuovexDoc::OnPageRename()
{
    m_nFileDlgMode = 2;
    CPageFileDlg dlg(TRUE, "*.pag", NULL, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, PAGE_FILTER, GpMainFrame);
    if (!AskPageFile(dlg, m_strLastDir))
        return;
    CString strPath = dlg.GetPathName();
    CString strFolder = FolderOf(strPath);
    CString strAsk;
    strAsk.Format(RENAME_ASK, (LPCTSTR)dlg.GetFileName());
    if (AfxMessageBox(strAsk, MB_YESNO | MB_ICONQUESTION) == IDYES)
    {
        CString strNewName = dlg.m_strNewName;
        strNewName.TrimLeft();
        strNewName.TrimRight();
        if (!IsPlainFileName(strNewName))
            AfxMessageBox(RENAME_NO_NAME, MB_OK | MB_ICONEXCLAMATION);
        else
        {
            strNewName += ".pag";
            CString strNewPath = strFolder + "\\" + strNewName;
            BOOL bRenamed = FALSE;
            // CFile::Rename reports failure by throwing, for instance when the new name is already
            // taken; bRenamed then stays FALSE and the document keeps its path.
            try
            {
                CFile::Rename(strPath, strNewPath);
                bRenamed = TRUE;
            }
            catch (CException* e)
            {
                char szError[512] = "";
                if (e->GetErrorMessage(szError, sizeof(szError)))
                    AfxMessageBox(szError, MB_OK | MB_ICONEXCLAMATION);
                e->Delete();
            }
            // Title, path and stored entry follow only when the renamed file is the open page; the
            // comparison ignores case, as Windows file names do.
            if (bRenamed && strPath.CompareNoCase(m_strPagePath) == 0)
            {
                SetTitle(strNewName);
                m_strPagePath = strNewPath;
                m_bHasPageFile = 1;
                Gf_WriteUserString("Login", "PageFile", strNewPath);
            }
        }
    }
    m_strLastDir = strFolder;
}

void CQuovexDoc::OnPageDelete()
{
    m_nFileDlgMode = 1;
    CPageFileDlg dlg(TRUE, "*.pag", NULL, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, PAGE_FILTER, GpMainFrame);
    if (!AskPageFile(dlg, m_strLastDir))
        return;
    CString strPath = dlg.GetPathName();
    CString strAsk;
    strAsk.Format(DELETE_ASK, (LPCTSTR)strPath);
    if (AfxMessageBox(strAsk, MB_YESNO | MB_ICONQUESTION) == IDYES)
        ::DeleteFileA(strPath);
    m_strLastDir = FolderOf(strPath);
}

// The empty handler still has an effect: the menu update enables commands that have a handler.
void CQuovexDoc::OnPageNothing() {}

// ---- Snapshots --------------------------------------------------------------------------------

CString CQuovexDoc::SnapshotFilePath(LPCTSTR lpszKind, int nIndex)
{
    // The parts are joined without a separator, so g_szUserDir has to end in a backslash. "TPG"
    // with 2 gives TPG0002.TPG, "TEMP" with 0 gives TEMP0000.TPG.
    CString strPath;
    strPath.Format("%s%s%04d%s", g_szUserDir, lpszKind, nIndex, ".TPG");
    return strPath;
}

// "C:\Data\Abc.pag" gives "Abc". Without a backslash or ".pag" in the path the result is FALSE and
// strName is left as it was.
BOOL CQuovexDoc::GetCurrentPageName(CString& strName) const
{
    int nSlash = m_strPagePath.ReverseFind('\\');
    if (nSlash < 0)
        return FALSE;
    CString strFile = m_strPagePath.Mid(nSlash + 1);
    int nExtension = strFile.Find(".pag");
    if (nExtension < 0)
        return FALSE;
    strName = strFile.Left(nExtension);
    return TRUE;
}

// Snapshot 0 is a file and a slot together. The page is written to TPG0000.TPG in both cases; the
// text only decides what m_astrSnapshot[0] gets, the marker when it is NULL or empty, otherwise
// the current page's name.
void CQuovexDoc::SaveSnapshotPage(LPCTSTR lpszText)
{
    CString strFile = SnapshotFilePath("TPG", 0);
    ::DeleteFileA(strFile);
    if (GpMainFrame != NULL)
        GpMainFrame->SavePageFile(strFile);
    if (lpszText == NULL || lpszText[0] == '\0')
        m_astrSnapshot[0] = SNAPSHOT_NAME;
    else
        GetCurrentPageName(m_astrSnapshot[0]);
}

// Goes back in one of two ways: a page name in slot 0 opens that tab and is used up, while the
// marker or an empty slot opens TPG0000.TPG if it exists. The marker stays, so the file can be
// opened again.
BOOL CQuovexDoc::RestoreSnapshotPage()
{
    if (GpMainFrame == NULL)
        return TRUE;
    CString strSlot = m_astrSnapshot[0];
    if (!strSlot.IsEmpty() && strSlot.CompareNoCase(SNAPSHOT_NAME) != 0)
    {
        GpMainFrame->OpenPageTab(strSlot);
        m_astrSnapshot[0].Empty();
        return TRUE;
    }
    // Before any snapshot was taken there is nothing to go back to.
    CString strFile = SnapshotFilePath("TPG", 0);
    if (::GetFileAttributesA(strFile) != INVALID_FILE_ATTRIBUTES)
        GpMainFrame->OpenPageFile(strFile);
    return TRUE;
}

// Fills snapshot 2, which waits beside snapshot 0 until PromoteSnapshot2 moves it there. When the
// frame reports a saved snapshot, both slots get the marker and so point to their files.
void CQuovexDoc::SaveSnapshotPage2()
{
    if (GpMainFrame != NULL)
        GpMainFrame->SavePageFile(SnapshotFilePath("TPG", 2));
    if (GpMainFrame != NULL && GpMainFrame->IsSnapshotSaved())
    {
        m_astrSnapshot[0] = SNAPSHOT_NAME;
        m_astrSnapshot[2] = SNAPSHOT_NAME;
    }
    else
        GetCurrentPageName(m_astrSnapshot[2]);
}

// Moves file and slot together from place 2 to place 0. TPG0000.TPG is deleted first because
// MoveFileA fails when the target exists, and the moved file gets the plain archive attribute
// because a read-only one could not be deleted next time.
void CQuovexDoc::PromoteSnapshot2()
{
    CString strFile0 = SnapshotFilePath("TPG", 0);
    CString strFile2 = SnapshotFilePath("TPG", 2);
    ::DeleteFileA(strFile0);
    ::SetFileAttributesA(strFile2, FILE_ATTRIBUTE_ARCHIVE);
    ::MoveFileA(strFile2, strFile0);
    m_astrSnapshot[0] = m_astrSnapshot[2];
}

// Takes the temporary pages back in reverse order. With m_nTempCount at 3 it lowers the count to
// 2, opens TEMP0002.TPG and deletes it; the files are numbered from 0, so the count goes down
// first.
BOOL CQuovexDoc::OpenLastTempPage()
{
    if (m_nTempCount == 0)
        return FALSE;
    m_nTempCount--;
    CString strFile = SnapshotFilePath("TEMP", m_nTempCount);
    if (GpMainFrame != NULL)
        GpMainFrame->OpenPageFile(strFile);
    ::DeleteFileA(strFile);
    return TRUE;
}
