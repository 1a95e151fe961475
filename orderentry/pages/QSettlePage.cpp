/*
 * Turns a settlement query into text on the page, on paper, in a preview or in a saved file. A
 * command first has CheckCustomer approve the number and set m_strTextPath, then LoadStatement
 * queries, unpacks and reads, then the text file is used and deleted. The check must come first,
 * because LoadStatement deletes files whose names it builds from the combo's text. Print and
 * preview share PrepareView, which builds a frame and view and makes that frame the application's
 * main window for a while.
 */
#include "QSettlePage.h"
#include "SafeFile.h"

#include "CantrelGlobals.h"
#include "DataExchange.h"
#include "DocTemplate.h"
#include "FileDialog.h"
#include "FrameWnd.h"
#include "FrameworkIds.h"
#include "ModalAnswerer.h"
#include "TextConvert.h"
#include "TradeDispatch.h"
#include "TradeLists.h"
#include "TradeLog.h"
#include "TradeSession.h"
#include "TradeSettings.h"
#include "Unzip.h"
#include "ViewPrintPreview.h"
#include "WinApp.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// PrepareView turns the chosen entry into a number with atoi, so an entry must be plain digits.
const char* const s_fontSizes[] = {"8", "9", "10", "11", "12", "13", "14", "15", "16"};

// True for a directory as well as for a file, since only the presence of attributes is tested.
BOOL PathExists(const CString& strPath)
{
    return ::GetFileAttributesW(AfxGbkToWide(strPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The result is ignored: a file that does not exist is normal here, as LoadStatement deletes
// before anything has arrived.
void DeletePath(const CString& strPath)
{
    ::DeleteFileW(AfxGbkToWide(strPath).c_str());
}

// The whole text file, read in chunks of at most nChunk characters; FALSE
// when it cannot be opened.
BOOL ReadTextFile(const CString& strPath, int nChunk, CString& strText)
{
    // The text is appended to strText, so the caller must hand in an empty string. An empty file
    // counts as read and adds nothing.
    FILE* pFile = _wfopen(AfxGbkToWide(strPath).c_str(), L"rt");
    if (pFile == NULL)
        return FALSE;
    // One byte more than the chunk holds the terminator: for 199, fgets gets a buffer of 200 and
    // stores at most 199 characters and a zero. A longer line comes in pieces that the append
    // joins again.
    std::string strBuffer(static_cast<size_t>(nChunk) + 1, '\0');
    while (fgets(&strBuffer[0], nChunk + 1, pFile) != NULL)
        strText += strBuffer.c_str();
    fclose(pFile);
    return TRUE;
}
}

IMPLEMENT_DYNCREATE(CQSettlePage, CTradePage)

// clang-format off
BEGIN_MESSAGE_MAP(CQSettlePage, CTradePage)
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_SETTLE_PREVIEW, OnPreview)
    ON_BN_CLICKED(IDC_SETTLE_PRINT, OnPrint)
    ON_COMMAND(ID_FILE_PRINT, OnPrint)
    ON_BN_CLICKED(IDC_SETTLE_EXPORT, OnExport)
END_MESSAGE_MAP()
// clang-format on

CQSettlePage::CQSettlePage()
    : CTradePage(IDD, "&C查询帐单"), m_pPrintTemplate(NULL), m_pPrintFrame(NULL), m_pPrintView(NULL), m_hIcon(NULL)
{
    // The application object is asked first; without it, or when it finds no icon, the 16 by 16
    // icon is loaded from the program's module. The handle may still be NULL, which PrepareView
    // tests.
    m_hIcon = AfxGetApp() != NULL ? AfxGetApp()->LoadIcon(IDI_CANTREL) : NULL;
    if (m_hIcon == NULL)
        m_hIcon = static_cast<HICON>(
            ::LoadImageW(::GetModuleHandleW(NULL), MAKEINTRESOURCEW(IDI_CANTREL), IMAGE_ICON, 16, 16, 0));
}

CQSettlePage::~CQSettlePage() {}

// The statement box is bound to m_strStatement, so each UpdateData(TRUE) replaces the member by
// what the box shows.
void CQSettlePage::DoDataExchange(CDataExchange* pDX)
{
    CTradePage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SETTLE_CUSTOMER, m_cbCustomer);
    DDX_CBString(pDX, IDC_SETTLE_FONT_SIZE, m_strFontSize);
    DDX_Text(pDX, IDC_SETTLE_BOX, m_strStatement);
    DDX_DateTimeCtrl(pDX, IDC_SETTLE_DATE, m_timeDate);
}

BOOL CQSettlePage::OnInitDialog()
{
    CTradePage::OnInitDialog();
    DoInitWindow(*this, false);
    AddSzControl(IDC_SETTLE_BOX, mdResize, mdResize);
    CComboBox* pSizes = static_cast<CComboBox*>(GetDlgItem(IDC_SETTLE_FONT_SIZE));
    // Entries are added only to an empty combo, so sizes that are already there do not appear
    // twice.
    if (pSizes != NULL && pSizes->GetCount() == 0)
    {
        for (const char* pszSize : s_fontSizes)
            pSizes->AddString(pszSize);
    }
    m_timeDate = CTime::GetCurrentTime();
    UpdateData(FALSE);
    return TRUE;
}

void CQSettlePage::OnSize(UINT nType, int cx, int cy)
{
    CTradePage::OnSize(nType, cx, cy);
    DoOnSize(nType, cx, cy);
}

void CQSettlePage::OnDestroy()
{
    // The sizing manager lets go of the page before the base class handles the destruction.
    DoDestroyWindow();
    CTradePage::OnDestroy();
}

CWnd* CQSettlePage::GetSheet() const
{
    return GetParent();
}

void CQSettlePage::SetPageHint(LPCTSTR pszText)
{
    if (CWnd* pHint = GetHintButton())
        pHint->SetWindowText(pszText);
}

BOOL CQSettlePage::OnSetActive()
{
    // Rebuilt at each activation to follow g_CustomerList. With no customers nothing gets
    // selected, and CheckCustomer later refuses the empty text.
    m_cbCustomer.ResetContent();
    POSITION pos = g_CustomerList.GetHeadPosition();
    while (pos != NULL)
    {
        const TradeCustomer& customer = g_CustomerList.GetNext(pos);
        // The field may fill its 10 characters without a terminator, so strnlen limits the length.
        CString strNumber(customer.m_szCustomer, static_cast<int>(strnlen(customer.m_szCustomer, 10)));
        strNumber.Trim();
        m_cbCustomer.AddString(strNumber);
    }
    m_cbCustomer.SetCurSel(0);
    m_strFontSize = Gf_ReadIniKey("Config", "Print Font Size");
    // The box keeps the last statement: its text is already in the member.
    UpdateData(FALSE);
    // In mode 7 the combo is locked, which keeps the choice on the first entry set above.
    if (g_ClientMode == 7)
        m_cbCustomer.EnableWindow(FALSE);
    SetPageHint(SETTLE_TEXT_HINT);
    return CTradePage::OnSetActive();
}

BOOL CQSettlePage::OnKillActive()
{
    // Brings the size picked in the combo into the member before it is saved; OnSetActive reads it
    // back from the same key.
    UpdateData(TRUE);
    Gf_WriteIniString("Config", "Print Font Size", m_strFontSize);
    return CTradePage::OnKillActive();
}

BOOL CQSettlePage::CheckCustomer(CString& strCustomer)
{
    m_cbCustomer.GetWindowText(strCustomer);
    BOOL bKnown = FALSE;
    POSITION pos = g_CustomerList.GetHeadPosition();
    while (pos != NULL && !bKnown)
    {
        const TradeCustomer& customer = g_CustomerList.GetNext(pos);
        CString strNumber(customer.m_szCustomer, static_cast<int>(strnlen(customer.m_szCustomer, 10)));
        strNumber.Trim();
        // The combo's text must equal the trimmed number exactly: an entry "1001  " matches "1001"
        // but not " 1001". The test for an empty number keeps a blank entry from approving an
        // empty combo.
        bKnown = !strNumber.IsEmpty() && strNumber == strCustomer;
    }
    // The number names files: only a plain file name will do.
    if (!bKnown || !Gf_IsPlainFileName(strCustomer))
    {
        CString strMessage;
        strMessage.Format(SETTLE_TEXT_NOT_OURS, (LPCTSTR)strCustomer);
        AfxMessageBox(strMessage);
        return FALSE;
    }
    m_strTextPath.Format("./settle/%s.txt", (LPCTSTR)strCustomer);
    return TRUE;
}

BOOL CQSettlePage::TextFileExists() const
{
    return PathExists(m_strTextPath);
}

void CQSettlePage::DeleteTextFile()
{
    DeletePath(m_strTextPath);
}

int CQSettlePage::LoadStatement()
{
    // 1. A fresh start: no file of an earlier command is taken for this one.
    CString strCustomer;
    m_cbCustomer.GetWindowText(strCustomer);
    CString strArchive;
    strArchive.Format(TRADE_SETTLE_PATH, (LPCTSTR)strCustomer);
    m_strTextPath.Format("./settle/%s.txt", (LPCTSTR)strCustomer);
    DeletePath(strArchive);
    DeletePath(m_strTextPath);
    // Member and box are both emptied before the UpdateData(TRUE) below. Otherwise the old
    // statement would come back from the box, and ReadTextFile would append the new one to it.
    m_strStatement.Empty();
    SetDlgItemText(IDC_SETTLE_BOX, "");
    // 2. The date: empty for today's (the latest) statement.
    UpdateData(TRUE);
    CString strDate = m_timeDate.Format("%Y%m%d");
    if (strDate == CTime::GetCurrentTime().Format("%Y%m%d"))
        strDate.Empty();
    // 3, 4. The query waits for the answer on this thread.
    HCURSOR hOldCursor = ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
    SetPageHint("");
    int nResult = 0;
    if (g_TradeSession.QuerySettlementStatement(strCustomer, strDate))
    {
        // 5. Unpacked, read; the archive is not held open.
        {
            CUnzip unzip(strArchive);
            unzip.SwapSize(m_strTextPath);
        }
        // Unpacking is judged by the text file alone. That file was deleted at the start, so one
        // that opens now came out of this archive.
        nResult = -1;
        if (ReadTextFile(m_strTextPath, 199, m_strStatement))
        {
            SetPageHint(SETTLE_TEXT_RECEIVED);
            g_TradeLog.WriteLine(SETTLE_TEXT_LOG_QUERIED);
            nResult = 1;
        }
    }
    // 6. In every case.
    ::SetCursor(hOldCursor);
    // After a failure this shows an empty box. The text file stays on disk for the caller, who
    // must end with DeleteTextFile.
    SetDlgItemText(IDC_SETTLE_BOX, m_strStatement);
    DeletePath(strArchive);
    return nResult;
}

void CQSettlePage::OnOK()
{
    CString strCustomer;
    if (!CheckCustomer(strCustomer))
        return;
    // A statement that arrived but did not unpack is no success.
    if (LoadStatement() < 0)
        AfxShowMessageBox(GetSheet()->GetSafeHwnd(), SETTLE_TEXT_NO_FILE, SETTLE_TEXT_ERROR, MB_OK | MB_ICONERROR);
    // The box already holds the text, so the file is no longer needed, whatever the outcome was.
    DeleteTextFile();
}

// On TRUE both print pointers are set and the print frame is the application's main window. On
// FALSE the main window has not been touched.
BOOL CQSettlePage::PrepareView()
{
    // 1. The whole text.
    CString strText;
    if (!ReadTextFile(m_strTextPath, 4095, strText))
    {
        AfxShowMessageBox(GetSheet()->GetSafeHwnd(), SETTLE_TEXT_NO_FILE, SETTLE_TEXT_ERROR, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    // 2. The template, once.
    CWinApp* pApp = AfxGetApp();
    // Kept in the member, so later prints from this page reuse it and do not register another
    // template.
    if (m_pPrintTemplate == NULL)
    {
        m_pPrintTemplate = new CSingleDocTemplate(IDR_PRINT_FRAME, NULL, RUNTIME_CLASS(CPrintPreviewFrame),
                                                  RUNTIME_CLASS(CViewPrintPreview));
        if (pApp != NULL)
            pApp->AddDocTemplate(m_pPrintTemplate);
    }
    // 3. A new frame, updated but not shown.
    m_pPrintFrame = m_pPrintTemplate->CreateNewFrame(NULL, NULL);
    if (m_pPrintFrame == NULL)
        return FALSE;
    m_pPrintTemplate->InitialUpdateFrame(m_pPrintFrame, NULL, FALSE);
    // The view is looked up by the id of a frame's first pane; a missing window or one of another
    // class gives NULL.
    m_pPrintView = DYNAMIC_DOWNCAST(CViewPrintPreview, m_pPrintFrame->GetDlgItem(AFX_IDW_PANE_FIRST));
    if (m_pPrintView == NULL)
    {
        // A frame window deletes its own object when destroyed, so the pointer is only cleared.
        m_pPrintFrame->DestroyWindow();
        m_pPrintFrame = NULL;
        return FALSE;
    }
    // 4. The frame is the main window until the view gives it back.
    m_pPrintView->m_pOldMainWnd = pApp != NULL ? pApp->m_pMainWnd : NULL;
    // The old main window has to be stored before this line, or the view would give back the print
    // frame itself.
    if (pApp != NULL)
        pApp->m_pMainWnd = m_pPrintFrame;
    m_pPrintFrame->SetWindowText(SETTLE_TEXT_PRINT_TITLE);
    if (m_hIcon != NULL)
        m_pPrintFrame->SetIcon(m_hIcon, FALSE);
    // 5. Font and margins (millimetres).
    UpdateData(TRUE);
    m_pPrintView->m_nFontSize = atoi(m_strFontSize);
    m_pPrintView->m_strFontName = "宋体";
    m_pPrintView->m_nTopMargin = 16;
    m_pPrintView->m_nBottomMargin = 16;
    m_pPrintView->m_nLeftMargin = 12;
    m_pPrintView->m_nRightMargin = 12;
    // The view gets the file's text, not the box's, and keeps it after the file is deleted.
    m_pPrintView->m_strText = strText;
    return TRUE;
}

BOOL CQSettlePage::FetchStatementText(CString& strCustomer)
{
    if (!CheckCustomer(strCustomer))
        return FALSE;
    // The result code is not needed: a failed query and a failed unpacking both leave no text
    // file, and the test below catches either one. After TRUE the caller has to delete the file.
    LoadStatement();
    if (!TextFileExists())
    {
        AfxShowMessageBox(GetSheet()->GetSafeHwnd(), SETTLE_TEXT_NO_FILE, SETTLE_TEXT_ERROR, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    return TRUE;
}

void CQSettlePage::OnPrint()
{
    CString strCustomer;
    if (!FetchStatementText(strCustomer))
        return;
    if (PrepareView())
    {
        CWnd* pSheet = GetSheet();
        pSheet->ShowWindow(SW_MINIMIZE);
        m_pPrintView->PrintDirect();
        // The preview objects are finished with here, so both pointers are dropped before the
        // sheet comes back.
        m_pPrintView->ClosePreview();
        m_pPrintView = NULL;
        m_pPrintFrame = NULL;
        pSheet->ShowWindow(SW_RESTORE);
    }
    DeleteTextFile();
}

void CQSettlePage::OnPreview()
{
    CString strCustomer;
    if (!FetchStatementText(strCustomer))
        return;
    if (PrepareView())
    {
        GetSheet()->ShowWindow(SW_MINIMIZE);
        m_pPrintFrame->ShowWindow(SW_SHOWMAXIMIZED);
        // The view lives until the preview ends (or, when the preview
        // cannot start, it is gone already).
        CViewPrintPreview* pView = m_pPrintView;
        // Cleared before the preview starts, so the page keeps no pointer to objects whose life
        // the view now decides; the local one is enough for the call.
        m_pPrintView = NULL;
        m_pPrintFrame = NULL;
        // A preview that cannot start (no printer) gives the window back as it was.
        if (!pView->FilePrintPreview())
            GetSheet()->ShowWindow(SW_RESTORE);
    }
    // The file can go while the preview is still open, because the view has its own text.
    DeleteTextFile();
}

void CQSettlePage::OnExport()
{
    // 1.
    CString strCustomer;
    if (!FetchStatementText(strCustomer))
        return;
    // 2. The proposed name.
    UpdateData(TRUE);
    CString strProposed = strCustomer + "_" + m_timeDate.Format("%Y%m%d");
    // 3. The save dialog may change the current directory: it comes back whole.
    std::wstring strCurrent;
    // With no buffer the call returns the size including the terminator, with one the length
    // without it: C:\Trade gives 9, then 8. If the second call fails or no longer fits, the string
    // becomes empty and no directory is restored.
    const DWORD nLength = ::GetCurrentDirectoryW(0, NULL);
    if (nLength > 0)
    {
        strCurrent.resize(nLength);
        const DWORD nGot = ::GetCurrentDirectoryW(nLength, &strCurrent[0]);
        strCurrent.resize(nGot < nLength ? nGot : 0);
    }
    // The dialog itself asks before an existing file is chosen, so the copy below may replace the
    // target.
    CFileDialog dlg(FALSE, "txt", strProposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, SETTLE_TEXT_FILTER, GetSheet());
    if (dlg.DoModal() == IDOK)
    {
        // 4.
        if (!strCurrent.empty())
            ::SetCurrentDirectoryW(strCurrent.c_str());
        // m_strTextPath is relative, so the directory had to be restored before the copy, or its
        // source would not be found. The target is a full path.
        const CString strTarget = dlg.GetPathName();
        // Through a work file beside the target, moved over it.
        if (Gf_CopyFileOver(m_strTextPath, strTarget))
        {
            CString strMessage;
            strMessage.Format(SETTLE_TEXT_EXPORTED, (LPCTSTR)strTarget);
            AfxShowMessageBox(GetSheet()->GetSafeHwnd(), strMessage, SETTLE_TEXT_INFORMATION,
                              MB_OK | MB_ICONINFORMATION);
        }
        else
            AfxShowMessageBox(GetSheet()->GetSafeHwnd(), SETTLE_TEXT_EXPORT_FAILED, SETTLE_TEXT_ERROR,
                              MB_OK | MB_ICONERROR);
    }
    else if (!strCurrent.empty())
        ::SetCurrentDirectoryW(strCurrent.c_str());
    // 5.
    DeleteTextFile();
}
