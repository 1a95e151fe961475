/*
 * Shows the background information of one goods from a local file, as text or as a page, and
 * refreshes that file from the server. ShowStkInfoDlg and the code box, through OnQueryCode, both
 * call Gf_RequestBackInfo: TRUE means that the path can be shown now, FALSE that there is nothing
 * to show yet. An asynchronous reply comes to OnRequestResult, which has it stored and then shows
 * the file. Closing merely hides the dialog, and the one in g_pStkInfoDlg is used again until
 * Gf_DeleteStkInfoDlg.
 */
#include "StkInfoDlg.h"

#include "BackInfo.h"
#include "InfoWindowIds.h"

#include "GoodsManager.h"
#include "GraphData.h"
#include "NeighbourServices.h"
#include "PaneServices.h"

#include "DataExchange.h"
#include "Launcher.h"
#include "ModalAnswerer.h"
#include "NetRequestManager.h"

#include <string.h>

#include <string>

namespace
{
// The first size of the reply buffer; OnRequestResult replaces the buffer when a reply is longer.
const unsigned int REPLY_BUFFER_SIZE = 1024;
const int REQUEST_ASYNCHRONOUS = 2;
const int CODE_BUFFER_SIZE = 12;
const DWORD WORDPAD_LIMIT = 60000;
const int OS_WINDOWS_98_ME = 3;

DWORD FileLength(LPCTSTR lpszPath)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(lpszPath, GetFileExInfoStandard, &data))
        return 0;
    // A file of 4 GB or more gives the largest DWORD, so that it still exceeds WORDPAD_LIMIT; a
    // missing one counts as 0.
    return data.nFileSizeHigh != 0 ? 0xFFFFFFFF : data.nFileSizeLow;
}

BOOL FileExists(LPCTSTR lpszPath)
{
    DWORD dwAttributes = ::GetFileAttributesA(lpszPath);
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Today in local time, as the clock gives it.
bool IsToday(const CTime& time)
{
    // Compares calendar days, not 24 hours: at 00:10 a file written at 23:50 is no longer of
    // today. A time of 0 stands for no time.
    CTime now = CTime::GetCurrentTime();
    return time.GetTime() != 0 && time.GetYear() == now.GetYear() && time.GetMonth() == now.GetMonth() &&
           time.GetDay() == now.GetDay();
}

void CopyCode(char* pszBuffer, LPCTSTR lpszCode)
{
    // strncpy sets no ending zero on a code of 11 or more characters; the twelfth byte keeps its 0
    // from this clearing.
    memset(pszBuffer, 0, CODE_BUFFER_SIZE);
    if (lpszCode != NULL)
        strncpy(pszBuffer, lpszCode, CODE_BUFFER_SIZE - 1);
}
} // namespace

CStkInfoDlg* g_pStkInfoDlg = NULL;

IMPLEMENT_DYNCREATE(CStkInfoDlg, CDialog)

BEGIN_MESSAGE_MAP(CStkInfoDlg, CDialog)
    ON_MESSAGE(WM_NETREQ_RESULT, OnRequestResult)
    ON_MESSAGE(WM_NETREQ_PROGRESS, OnProgress)
    ON_WM_CLOSE()
    ON_BN_CLICKED(IDC_STKINFO_QUERY, OnQueryCode)
END_MESSAGE_MAP()

CStkInfoDlg::CStkInfoDlg(CWnd* pParent) : CDialog(IDD_STK_INFO, pParent), m_nShowMode(1)
{
    // If no memory is to be had the size stays 0, so the first reply makes OnRequestResult
    // allocate again.
    m_pReplyBuf = static_cast<char*>(NetMemAlloc(REPLY_BUFFER_SIZE, 1));
    m_nReplyBufSize = m_pReplyBuf != NULL ? REPLY_BUFFER_SIZE : 0;
}

CStkInfoDlg::~CStkInfoDlg()
{
    // The window must go while the object is still a whole CStkInfoDlg, so that messages sent
    // during the destruction find its members.
    if (GetSafeHwnd() != NULL)
        DestroyWindow();
    NetMemFree(m_pReplyBuf);
    m_pReplyBuf = NULL;
    m_nReplyBufSize = 0;
    if (g_pStkInfoDlg == this)
        g_pStkInfoDlg = NULL;
}

BOOL CStkInfoDlg::Create(int nShowMode, LPCTSTR lpszPath)
{
    m_nShowMode = nShowMode;
    m_strFilePath = lpszPath != NULL ? lpszPath : "";
    return CDialog::Create(IDD_STK_INFO, NULL);
}

void CStkInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STKINFO_TEXT, m_editText);
    DDX_Control(pDX, IDC_STKINFO_CODE, m_editCode);
    DDX_Text(pDX, IDC_STKINFO_TEXT, m_strText);
    DDX_Text(pDX, IDC_STKINFO_CODE, m_strCode);
}

BOOL CStkInfoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    m_wndHtml.CreateFromStatic(IDC_STKINFO_HTML, this);
    m_editCode.SetWindowText("");
    CenterWindow();
    return TRUE;
}

// ---- Showing ----------------------------------------------------------------------------------

void CStkInfoDlg::ShowText()
{
    m_editText.SetWindowText(m_strText);
}

BOOL CStkInfoDlg::ShowInfoFile(LPCTSTR lpszPath)
{
    CString strPath = lpszPath != NULL ? lpszPath : "";
    // The last dot decides, without regard to case: x.htm gives .HTM and the page view. Any other
    // ending, .html included, and a path without a dot lead to ShowNoData.
    int nDot = strPath.ReverseFind('.');
    CString strExtension = nDot >= 0 ? strPath.Mid(nDot) : CString();
    strExtension.MakeUpper();
    if (strExtension == ".TXT")
        return ShowFile(1, strPath);
    if (strExtension == ".HTM")
        return ShowFile(2, strPath);
    ShowNoData();
    return FALSE;
}

BOOL CStkInfoDlg::ShowFile(int nMode, LPCTSTR lpszPath)
{
    // 1 stands for text and 2 for a page; ShowNoData sets 3.
    m_nShowMode = nMode;
    SetWindowText(m_strCaption);
    ShowWindow(SW_SHOWNORMAL);
    if (!FileExists(lpszPath))
    {
        ShowNoData();
        return FALSE;
    }
    m_strFilePath = lpszPath;
    if (nMode == 1)
    {
        std::string strData;
        if (g_nOsVersion == OS_WINDOWS_98_ME && FileLength(lpszPath) > WORDPAD_LIMIT)
        {
            // Opened only to learn whether the file can be read now; WordPad gets the path and
            // opens it by itself.
            HANDLE hFile = ::CreateFileA(lpszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
            if (hFile == INVALID_HANDLE_VALUE)
                return FALSE;
            ::CloseHandle(hFile);
            // The text box of these systems holds too little: WordPad shows it.
            CString strCommand;
            strCommand.Format("WORDPAD.EXE %s", lpszPath);
            // Values up to 31 are error codes by the WinExec convention. TRUE is returned either
            // way.
            if (AfxWinExec(strCommand, SW_SHOWNORMAL) <= 31)
                AfxMessageBox("执行写字板程序错误!");
            return TRUE;
        }
        // Read before the controls are switched, so a failed read leaves the former content on
        // view.
        if (!Gf_ReadBackInfoFile(lpszPath, strData))
            return FALSE;
        if (HasView())
        {
            // Disabled as well as hidden, so that the page view cannot take the keyboard while the
            // text box is in use.
            m_wndHtml.ShowWindow(SW_HIDE);
            m_wndHtml.EnableWindow(FALSE);
        }
        m_editText.EnableWindow(TRUE);
        m_editText.ShowWindow(SW_SHOW);
        m_strText.Empty();
        m_strText = CString(strData.data(), (int)strData.size());
        ShowText();
    }
    else
    {
        if (HasView())
        {
            m_editText.ShowWindow(SW_HIDE);
            m_editText.EnableWindow(FALSE);
            m_wndHtml.EnableWindow(TRUE);
            m_wndHtml.ShowWindow(SW_SHOW);
            m_wndHtml.Navigate(lpszPath);
            m_wndHtml.UpdateWindow();
        }
        else
        {
            // No page view: the page as text in the text box.
            std::string strData;
            if (!Gf_ReadBackInfoFile(lpszPath, strData))
                return FALSE;
            m_editText.EnableWindow(TRUE);
            m_editText.ShowWindow(SW_SHOW);
            m_strText = Gf_HtmlToText(strData.data(), (int)strData.size());
            ShowText();
        }
    }
    m_strCode.Empty();
    m_editCode.SetWindowText("");
    m_editCode.SetFocus();
    return TRUE;
}

void CStkInfoDlg::ShowNoData()
{
    ShowWindow(SW_SHOWNORMAL);
    m_nShowMode = 3;
    if (HasView())
    {
        m_wndHtml.ShowWindow(SW_HIDE);
        m_wndHtml.EnableWindow(FALSE);
    }
    m_editText.EnableWindow(TRUE);
    m_editText.ShowWindow(SW_SHOW);
    m_strText = "\t\t现在没有该商品背景资料!";
    ShowText();
    SetWindowText(m_strCaption);
    m_editCode.SetFocus();
}

// ---- Replies ----------------------------------------------------------------------------------

BOOL CStkInfoDlg::StoreBackInfoReply(const char* pReply, unsigned long nLength)
{
    BackInfoReply reply;
    // When this function returns FALSE, neither caption nor path has changed, and OnRequestResult
    // shows the file that was set before.
    if (!Gf_ParseBackInfoReply(pReply, nLength, reply) || GpGoodsManager == NULL)
        return FALSE;
    CGoodsMainInfo* pGoods = GpGoodsManager->SearchGoodsByCode(reply.m_strCode);
    if (pGoods == NULL)
        return FALSE;
    CString strPath;
    const BackInfoKind kind = Gf_GetBackInfoPath(*pGoods, strPath);
    // If the reply says that the local file will do, nothing is written, but caption and path are
    // still set for showing it.
    if (!reply.IsUseLocal())
    {
        if (kind == BACKINFO_TEXT)
        {
            Gf_WriteBackInfoFile(strPath, reply.m_pContent, reply.m_nContent, 0, 0, 0);
        }
        else if (kind == BACKINFO_PAGE)
        {
            int nYear = 0, nMonth = 0, nDay = 0;
            // New page content begins with its date; without one it is no valid reply.
            if (!Gf_ParseBackInfoDate(reply.m_pContent, reply.m_nContent, nYear, nMonth, nDay))
                return FALSE;
            // The leading date does not go into the file: content of 500 bytes writes 490, and the
            // date is passed on as numbers.
            const int nDate = 10;
            Gf_WriteBackInfoFile(strPath, reply.m_pContent + nDate, reply.m_nContent - nDate, nYear, nMonth, nDay);
        }
    }
    m_strCaption.Format("背景资料: %s", (LPCTSTR)reply.m_strCode);
    m_strFilePath = strPath;
    return TRUE;
}

LRESULT CStkInfoDlg::OnRequestResult(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 1 || GpKelvora == NULL)
        return 0;
    const unsigned long nLength = (unsigned long)lParam;
    // A reply of 5000 bytes replaces the first 1024-byte buffer with one of 5000, which stays for
    // later replies. The new block is obtained before the old one is freed, so a failure loses
    // nothing.
    if (nLength > m_nReplyBufSize)
    {
        char* pBigger = static_cast<char*>(NetMemAlloc(nLength, 1));
        if (pBigger == NULL)
        {
            // No room for it: the old buffer stays and the reply is dropped.
            char* pDropped = NULL;
            unsigned long nDropped = 0;
            GpKelvora->GetResult(this, pDropped, nDropped, REQUEST_ASYNCHRONOUS);
            return 0;
        }
        NetMemFree(m_pReplyBuf);
        m_pReplyBuf = pBigger;
        m_nReplyBufSize = (unsigned int)nLength;
    }
    if (m_pReplyBuf == NULL)
        return 0;
    int nResult = GpKelvora->GetResult(this, m_pReplyBuf, m_nReplyBufSize, REQUEST_ASYNCHRONOUS);
    if (nResult <= 0)
        return 0; // lost, or nothing waited
    StoreBackInfoReply(m_pReplyBuf, (unsigned long)nResult);
    ShowInfoFile(m_strFilePath);
    return 0;
}

LRESULT CStkInfoDlg::OnProgress(WPARAM, LPARAM lParam)
{
    if (GpPaneFrameService != NULL)
        GpPaneFrameService->ShowProgress((int)lParam, "取背景资料");
    return 0;
}

// ---- Keyboard and commands --------------------------------------------------------------------

void CStkInfoDlg::OnClose()
{
    // Hiding keeps the window as a receiver: a reply still on its way arrives in OnRequestResult,
    // and showing its file brings the window up again.
    m_strText.Empty();
    ShowWindow(SW_HIDE);
}

void CStkInfoDlg::OnQueryCode()
{
    m_editCode.GetWindowText(m_strCode);
    m_strCode.Trim();
    m_editCode.SetWindowText("");
    m_strCode.MakeUpper();
    CGoodsMainInfo* pGoods = GpGoodsManager != NULL ? GpGoodsManager->SearchGoodsByCode(m_strCode) : NULL;
    if (pGoods == NULL)
    {
        AfxMessageBox("没有该商品背景资料!");
        m_editCode.SetFocus();
        return;
    }
    // The goods' own code from here on (the typed one is upper case, the table's may not be).
    char szGoodsCode[sizeof(pGoods->m_szCode) + 1];
    pGoods->GetCode(szGoodsCode);
    char szCode[CODE_BUFFER_SIZE];
    CopyCode(szCode, szGoodsCode);
    if (!Gf_CheckInfoGoodsCode(szCode, pGoods->m_byStockFlag, CODE_BUFFER_SIZE))
        return;
    m_strCode = szCode;
    CString strPath;
    // On FALSE the present content stays; a reply that comes later gets its caption from
    // StoreBackInfoReply.
    if (Gf_RequestBackInfo(this, szCode, this, strPath))
    {
        m_strCaption.Format("背景资料: %s", szCode);
        ShowInfoFile(strPath);
    }
}

BOOL CStkInfoDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return CDialog::PreTranslateMessage(pMsg);
    const HWND hCode = m_editCode.GetSafeHwnd();
    if (pMsg->message == WM_CHAR && hCode != NULL)
    {
        // Typing anywhere in the dialog ends up in the code box. The character is sent on
        // directly, and TRUE keeps it from being dispatched a second time.
        m_editCode.SetFocus();
        m_editCode.SendMessage(WM_CHAR, pMsg->wParam, pMsg->lParam);
        return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN)
    {
        const WPARAM vk = pMsg->wParam;
        // A scrolling key pressed in the code box goes to the content instead. The focus moves
        // along, so further keys reach the content directly until a typed character brings it
        // back.
        if ((vk == VK_PRIOR || vk == VK_NEXT || vk == VK_HOME || vk == VK_UP || vk == VK_DOWN) &&
            pMsg->hwnd == hCode && ::GetActiveWindow() == m_hWnd)
        {
            if (HasView())
            {
                m_wndHtml.SetFocus();
                MSG down = *pMsg;
                down.wParam = VK_DOWN;
                m_wndHtml.PreTranslateMessage(&down);
                m_wndHtml.PreTranslateMessage(pMsg);
            }
            m_editText.SetFocus();
            m_editText.SendMessage(WM_KEYDOWN, pMsg->wParam, pMsg->lParam);
        }
        else if (vk == VK_RETURN)
        {
            m_editCode.GetWindowText(m_strCode);
            // Enter on an empty box does nothing. TRUE is returned in both cases, or the dialog
            // would treat the key as its default button.
            if (!m_strCode.IsEmpty())
                OnQueryCode();
            return TRUE;
        }
        else if (vk == VK_ESCAPE)
        {
            // Passed on, Escape would become IDCANCEL; handled here, it hides the window like the
            // close button.
            OnClose();
            return TRUE;
        }
    }
    if (pMsg->message == WM_PAINT && hCode != NULL)
        m_editCode.SetFocus();
    return CDialog::PreTranslateMessage(pMsg);
}

// ---- Opening for a goods ----------------------------------------------------------------------

BOOL Gf_RequestBackInfo(CWnd*, LPCTSTR lpszCode, CWnd* pReceiver, CString& strPath)
{
    // Emptied first: TRUE with an empty path is the answer for no data, which ShowInfoFile turns
    // into ShowNoData.
    strPath.Empty();
    CGoodsMainInfo* pGoods = GpGoodsManager != NULL ? GpGoodsManager->SearchGoodsByCode(lpszCode) : NULL;
    if (pGoods == NULL || !Gf_IsSafeCodeForFileName(lpszCode))
        return TRUE; // nothing to ask: no data
    const BYTE byExchange = pGoods->m_byExchange;
    const BYTE byKind = pGoods->m_byStockFlag;
    const short nNumber = pGoods->m_nCategory;
    char szDate[BACKINFO_DATE_SIZE] = "";
    Gf_GetBackInfoDate(lpszCode, szDate, byExchange, nNumber, byKind);
    CTime modified;
    // A local file that has a date and was modified today is used without a request. Otherwise the
    // server is asked, and the request carries szDate.
    if (strcmp(szDate, BACKINFO_NO_DATE) != 0 &&
        IsToday(Gf_GetBackInfoFileTime(modified, lpszCode, byExchange, nNumber, byKind)))
    {
        Gf_GetBackInfoPath(lpszCode, byExchange, nNumber, byKind, strPath);
        return TRUE;
    }
    if (GpKelvora == NULL || pReceiver == NULL)
        return FALSE;
    // The room given to the builder, 20 bytes for a code of 6 characters; the length it returns is
    // what gets sent.
    const int nSize = (int)strlen(lpszCode) + 14;
    char* pRequest = static_cast<char*>(NetMemAlloc(nSize, 1));
    if (pRequest == NULL)
        return FALSE;
    const int nLength = Gf_BuildBackInfoRequest(lpszCode, szDate, pRequest, nSize);
    char* pReply = NULL;
    unsigned long nReply = 0;
    // Returns before the answer is there, so pReply and nReply are not looked at. The result
    // reaches pReceiver as WM_NETREQ_RESULT, so that window has to live until then.
    GpKelvora->SendReq(pReceiver, pRequest, nLength, pReply, nReply, 0, REQUEST_ASYNCHRONOUS);
    NetMemFree(pRequest);
    return FALSE;
}

void ShowStkInfoDlg(CWnd* pWnd, LPCTSTR lpszCode)
{
    char szCode[CODE_BUFFER_SIZE];
    CopyCode(szCode, lpszCode);
    CGoodsMainInfo* pGoods = GpGoodsManager != NULL ? GpGoodsManager->SearchGoodsByCode(szCode) : NULL;
    if (pGoods == NULL)
        return;
    if (!Gf_CheckInfoGoodsCode(szCode, pGoods->m_byStockFlag, CODE_BUFFER_SIZE))
        return;
    if (g_pStkInfoDlg == NULL)
    {
        CStkInfoDlg* pDlg = new CStkInfoDlg(NULL);
        if (!pDlg->Create(1, ""))
        {
            delete pDlg;
            return;
        }
        // Set only once the window exists, so after a failed Create the pointer is still NULL and
        // the next call tries again.
        g_pStkInfoDlg = pDlg;
    }
    CString strPath;
    if (Gf_RequestBackInfo(pWnd, szCode, g_pStkInfoDlg, strPath))
    {
        g_pStkInfoDlg->m_strCaption.Format("背景资料: %s", szCode);
        g_pStkInfoDlg->ShowInfoFile(strPath);
    }
}

void Gf_DeleteStkInfoDlg()
{
    // Deleting a null pointer does nothing, so this may be called when the dialog was never made.
    delete g_pStkInfoDlg;
    g_pStkInfoDlg = NULL;
}
