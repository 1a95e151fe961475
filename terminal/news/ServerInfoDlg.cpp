/*
 * Shows a server's documents as a folder tree with the chosen document's text beside it.
 * SetServerText stores the path list, and window creation turns it into tree items through
 * BuildTree and AddPath, so the list has to be there before Create. Choosing an item without
 * children rebuilds its path from the item texts, fetches the document with RequestDocument and
 * stores the path for the next opening. The dialog in g_pServerInfoDlg deletes itself after its
 * window is destroyed, so CServerInfoWindow keeps no pointer of its own and goes through the
 * global one.
 */
#include "ServerInfoDlg.h"

#include "DialogHelpers.h"
#include "InfoWindowIds.h"
#include "ShellSettings.h"

#include "DataExchange.h"
#include "Dc.h"
#include "NetRequestManager.h"
#include "ResourceChain.h"
#include "WinThread.h"

#include <string.h>

namespace
{
const BYTE REQUEST_KIND_DOCUMENTS = 103;
const BYTE REQUEST_SUB_DOCUMENT = 3;
// The bytes of a reply before its text: the kinds at offsets 0 and 1, the stated total length at
// offset 4.
const int REPLY_HEAD = 10;
const int REQUEST_TIMEOUT = 30;
const int REQUEST_SYNCHRONOUS = 1;
// A path, a folder path and a chosen document's path hold at most this many characters.
const int MAX_DOC_PATH = 259;
const COLORREF YELLOW = RGB(255, 255, 0);
const COLORREF BLACK = RGB(0, 0, 0);
const int DIVIDER_HALF_WIDTH = 5;

// The icon is loaded without LR_SHARED, so the caller owns it and must destroy it.
HICON LoadSmallIcon(UINT nId)
{
    HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCEA(nId), RT_GROUP_ICON);
    return (HICON)::LoadImageA(hInst, MAKEINTRESOURCEA(nId), IMAGE_ICON, 16, 16, 0);
}

// Position of the (n+1)-th backslash at or after the path's second character, -1 when none.
int NthSeparator(LPCTSTR lpszPath, int n)
{
    // n goes down only at a backslash. In \A\B\c.txt the result is 2 for n = 0 and 4 for n = 1;
    // the leading backslash at 0 is passed over.
    int nLength = (int)strlen(lpszPath);
    for (int i = 1; i < nLength; ++i)
    {
        if (lpszPath[i] == '\\' && n-- == 0)
            return i;
    }
    return -1;
}
} // namespace

CServerInfoDlg* g_pServerInfoDlg = NULL;

// The tree may notify in ANSI or Unicode form. One handler serves both, as it reads only the item
// handle, which has the same place in both structures.
BEGIN_MESSAGE_MAP(CServerInfoDlg, CDialog)
    ON_WM_CTLCOLOR()
    ON_WM_SIZE()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDOWN()
    ON_WM_CLOSE()
    ON_NOTIFY(TVN_SELCHANGEDA, IDC_SERVERINFO_TREE, OnSelChangedTree)
    ON_NOTIFY(TVN_SELCHANGEDW, IDC_SERVERINFO_TREE, OnSelChangedTree)
END_MESSAGE_MAP()

CServerInfoDlg::CServerInfoDlg(CWnd* pParent)
    : CDialog(IDD_SERVER_INFO, pParent), m_mapNodes(10), m_bOnDivider(0), m_bButtonDown(0), m_bMoved(0),
      m_bNotCreated(1)
{
    // The 10 given to the map's constructor is its allocation block; this one sets the number of
    // hash buckets and must come while the map is empty.
    m_mapNodes.InitHashTable(10);
}

CServerInfoDlg::~CServerInfoDlg()
{
    FreeNodes();
    if (g_pServerInfoDlg == this)
        g_pServerInfoDlg = NULL;
}

BOOL CServerInfoDlg::Create(CWnd* pOwner)
{
    // Owned by the main window: it stays in front of it, however it was opened
    // (the menu, or a quick code whose entry box hands the focus back to the frame).
    return CDialog::Create(IDD_SERVER_INFO, pOwner != NULL ? pOwner : AfxGetMainWnd());
}

void CServerInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SERVERINFO_TEXT, m_editText);
    DDX_Control(pDX, IDC_SERVERINFO_TREE, m_treeCtrl);
    DDX_Text(pDX, IDC_SERVERINFO_TEXT, m_strText);
}

void CServerInfoDlg::OnOK()
{
    // Enter does not close the dialog.
}

// ---- Path terms ---------------------------------------------------------------------------

int CServerInfoDlg::GetPathDepth(LPCTSTR lpszPath)
{
    if (lpszPath == NULL || lpszPath[0] == '\0')
        return -1;
    int nDepth = 0;
    for (const char* p = lpszPath + 1; *p != '\0'; ++p)
    {
        if (*p == '\\')
            nDepth++;
    }
    return nDepth > 0 ? nDepth : -1;
}

BOOL CServerInfoDlg::GetFolderPath(LPCTSTR lpszPath, int nLevel, CString& strFolderPath)
{
    if (nLevel < 0 || nLevel >= GetPathDepth(lpszPath))
        return FALSE;
    int nEnd = NthSeparator(lpszPath, nLevel);
    if (nEnd < 0)
        return FALSE;
    strFolderPath = CString(lpszPath, nEnd);
    return TRUE;
}

BOOL CServerInfoDlg::GetFolderName(LPCTSTR lpszPath, int nLevel, CString& strName)
{
    if (nLevel < 0 || nLevel >= GetPathDepth(lpszPath))
        return FALSE;
    int nStart = nLevel == 0 ? 0 : NthSeparator(lpszPath, nLevel - 1);
    int nEnd = NthSeparator(lpszPath, nLevel);
    // Two separators side by side leave a name of length 0, which counts as none. For level 1 of
    // \A\B\c.txt the ends are 2 and 4, so the name is the 1 character at index 3.
    if (nStart < 0 || nEnd < 0 || nEnd - nStart - 1 <= 0)
        return FALSE;
    strName = CString(lpszPath + nStart + 1, nEnd - nStart - 1);
    return TRUE;
}

// ---- The tree -------------------------------------------------------------------------------

HTREEITEM CServerInfoDlg::InsertNamed(LPCTSTR lpszText, int nImage, HTREEITEM hParent)
{
    // The same image serves the plain and the selected state: 0 the folder, 1 the document, in the
    // order OnInitDialog adds them. TVI_SORT places the item by its text among its siblings.
    return m_treeCtrl.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszText, nImage, nImage, 0, 0, 0,
                                 hParent, TVI_SORT);
}

void CServerInfoDlg::AddNode(const CString& strFolderPath, HTREEITEM hItem)
{
    ServerDocNode* pNode = new ServerDocNode;
    // Clearing all 260 bytes supplies the ending zero that strncpy leaves out when the path fills
    // its 259 characters.
    memset(pNode, 0, sizeof(*pNode));
    strncpy(pNode->m_szPath, strFolderPath, MAX_DOC_PATH);
    pNode->m_hItem = hItem;
    // The map stores plain pointers, so a node about to be replaced under the same path has to be
    // deleted here or it would leak.
    void* pOld = NULL;
    if (m_mapNodes.Lookup(pNode->m_szPath, pOld))
        delete static_cast<ServerDocNode*>(pOld);
    m_mapNodes.SetAt(pNode->m_szPath, pNode);
}

void CServerInfoDlg::FreeNodes()
{
    POSITION pos = m_mapNodes.GetStartPosition();
    while (pos != NULL)
    {
        CString strKey;
        void* pNode = NULL;
        m_mapNodes.GetNextAssoc(pos, strKey, pNode);
        delete static_cast<ServerDocNode*>(pNode);
    }
    m_mapNodes.RemoveAll();
}

void CServerInfoDlg::AddPath(const CString& strPath)
{
    // Turning long paths away here means that the nodes hold whole folder paths; a cut one would
    // not be found by later lookups.
    const int nDepth = GetPathDepth(strPath);
    if (nDepth < 1 || strPath.GetLength() > MAX_DOC_PATH)
        return;
    // Every folder of the path must have a name.
    CString strName;
    for (int k = 0; k < nDepth; ++k)
    {
        // Checked for all levels before anything is inserted, so a bad path leaves no half-built
        // branch in the tree.
        if (!GetFolderName(strPath, k, strName))
            return;
    }
    const CString strDocument = strPath.Mid(strPath.ReverseFind('\\') + 1);
    // The deepest folder of the path that has an item already.
    for (int k = nDepth - 1; k >= 0; --k)
    {
        CString strFolder;
        void* pFound = NULL;
        if (!GetFolderPath(strPath, k, strFolder) || !m_mapNodes.Lookup(strFolder, pFound))
            continue;
        ServerDocNode* pNode = static_cast<ServerDocNode*>(pFound);
        const CString strFolderPath = pNode->m_szPath;
        // With \A known, \A\D\e.txt leaves \D\e.txt: folder D is added under A and stored as \A\D.
        // If the deepest folder is known already, the rest is \e.txt with depth -1, the loop does
        // nothing and just the document is inserted.
        const CString strRest = strPath.Mid(strFolderPath.GetLength());
        HTREEITEM hParent = pNode->m_hItem;
        const int nRestDepth = GetPathDepth(strRest);
        for (int i = 0; i < nRestDepth; ++i)
        {
            CString strRestFolder;
            GetFolderName(strRest, i, strName);
            GetFolderPath(strRest, i, strRestFolder);
            hParent = InsertNamed(strName, 0, hParent);
            AddNode(strFolderPath + strRestFolder, hParent);
        }
        InsertNamed(strDocument, 1, hParent);
        return;
    }
    // Not even the first folder of the path is known, so the whole branch is made from the root.
    HTREEITEM hParent = TVI_ROOT;
    for (int j = 0; j < nDepth; ++j)
    {
        CString strFolder;
        GetFolderName(strPath, j, strName);
        GetFolderPath(strPath, j, strFolder);
        hParent = InsertNamed(strName, 0, hParent);
        AddNode(strFolder, hParent);
    }
    InsertNamed(strDocument, 1, hParent);
}

void CServerInfoDlg::BuildTree()
{
    int nStart = 0;
    for (;;)
    {
        // An empty entry between two semicolons reaches AddPath as an empty string and is dropped
        // there, its depth being -1.
        int nEnd = m_strServerText.Find(';', nStart);
        if (nEnd < 0)
            break;
        AddPath(m_strServerText.Mid(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
}

// ---- Opening and documents ------------------------------------------------------------------

CWnd* CServerInfoDlg::RequestWindow()
{
    // The main window waits with the request; without one the dialog does.
    CWnd* pMain = AfxGetMainWnd();
    return pMain != NULL && pMain->GetSafeHwnd() != NULL ? pMain : this;
}

BOOL CServerInfoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HICON hFolder = LoadSmallIcon(IDI_SERVERINFO_FOLDER);
    HICON hDocument = LoadSmallIcon(IDI_SERVERINFO_DOCUMENT);
    m_imageList.Create(16, 16, ILC_COLOR16 | ILC_MASK, 4, 4);
    // The folder must be added first to get index 0. The list copies the icons, so both handles
    // are destroyed afterwards.
    m_imageList.Add(hFolder);
    m_imageList.Add(hDocument);
    if (hFolder != NULL)
        ::DestroyIcon(hFolder);
    if (hDocument != NULL)
        ::DestroyIcon(hDocument);
    if (m_treeCtrl.GetSafeHwnd() == NULL)
        return FALSE;
    m_treeCtrl.SetTextColor(YELLOW);
    m_treeCtrl.SetBkColor(BLACK);
    m_treeCtrl.SetImageList(&m_imageList, TVSIL_NORMAL);
    // The only step that turns the path list into items: SetServerText on an open dialog changes
    // the string but not the tree.
    BuildTree();
    // The document shown last is asked for synchronously, so creation waits for the answer. If the
    // request fails, the text box and the title stay as they are.
    CString strLast = Gf_ReadUserString("Login", "Raz15File", "");
    if (strLast.IsEmpty())
    {
        SetWindowText("服务器资料");
    }
    else if (RequestDocument(RequestWindow(), strLast, strLast.GetLength() + 1) && !m_strDocumentText.IsEmpty())
    {
        // An empty text: the server no longer has that document.
        m_editText.SetWindowText(m_strDocumentText);
        SetWindowText(strLast);
    }
    return TRUE;
}

BOOL CServerInfoDlg::RequestDocument(CWnd* pWnd, LPCTSTR lpszPath, int nLength)
{
    if (pWnd == NULL || lpszPath == NULL || nLength < 1 || GpKelvora == NULL)
        return FALSE;
    // Two bytes for the kinds and nLength for the path with its zero. For \A\c.txt nLength is 9
    // and the request 11 bytes: 2 + 8 + 1.
    char* pRequest = static_cast<char*>(NetMemAlloc(nLength + 2, 1));
    if (pRequest == NULL)
        return FALSE;
    pRequest[0] = (char)REQUEST_KIND_DOCUMENTS;
    pRequest[1] = (char)REQUEST_SUB_DOCUMENT;
    // The path and its zero (the block is zero-filled).
    memcpy(pRequest + 2, lpszPath, strnlen(lpszPath, nLength - 1));
    char* pReply = NULL;
    unsigned long nReply = 0;
    int nResult = GpKelvora->SendReq(pWnd, pRequest, nLength + 2, pReply, nReply, REQUEST_TIMEOUT, REQUEST_SYNCHRONOUS);
    NetMemFree(pRequest);
    if (nResult != KELVORA_OK || pReply == NULL || nReply < (unsigned long)REPLY_HEAD)
        return FALSE;
    // The text lies between the head and the reply's stated end (within what came).
    DWORD dwStated = 0;
    // Copied bytewise because pReply + 4 need not be aligned. The stated length counts the head:
    // 25 allows 15 bytes of text, and a zero byte ends the text sooner. A value below 10 is
    // refused, as the subtraction would wrap.
    memcpy(&dwStated, pReply + 4, sizeof(dwStated));
    if (dwStated < (DWORD)REPLY_HEAD || dwStated > nReply || BYTE(pReply[0]) != REQUEST_KIND_DOCUMENTS ||
        BYTE(pReply[1]) != REQUEST_SUB_DOCUMENT)
        return FALSE;
    SetDocumentText(CString(pReply + REPLY_HEAD, (int)strnlen(pReply + REPLY_HEAD, dwStated - REPLY_HEAD)));
    return TRUE;
}

void CServerInfoDlg::OnSelChangedTree(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMTREEVIEWA* pInfo = reinterpret_cast<const NMTREEVIEWA*>(pNMHDR);
    HTREEITEM hItem = pInfo->itemNew.hItem;
    // A folder is made only together with a document somewhere below it, so an item without
    // children is a document. A null handle means that no item is selected now.
    if (hItem == NULL || m_treeCtrl.GetChildItem(hItem) != NULL)
        return;
    CString strPath;
    // Climbs to the root and puts each name in front: \c.txt, then \B\c.txt, then \A\B\c.txt.
    for (HTREEITEM h = hItem; h != NULL; h = m_treeCtrl.GetParentItem(h))
        strPath = "\\" + m_treeCtrl.GetItemText(h) + strPath;
    if (strPath.GetLength() > MAX_DOC_PATH)
        return;
    if (!RequestDocument(RequestWindow(), strPath, strPath.GetLength() + 1))
        return;
    // Unlike at opening, an empty text is shown too, and the path is stored either way.
    m_editText.SetWindowText(m_strDocumentText);
    SetWindowText(strPath);
    Gf_WriteUserString("Login", "Raz15File", strPath);
}

// ---- Layout, divider and colours ------------------------------------------------------------

void CServerInfoDlg::PlaceControls(BOOL bRepaint)
{
    if (m_treeCtrl.GetSafeHwnd() != NULL)
        m_treeCtrl.MoveWindow(&m_rectTree, bRepaint);
    if (m_editText.GetSafeHwnd() != NULL)
        m_editText.MoveWindow(&m_rectText, bRepaint);
}

void CServerInfoDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // A width of 800 gives the tree 5 to 200 and the text 202 to 795. Each size change sets this
    // split anew and drops one made by dragging.
    m_rectTree.SetRect(5, 0, cx / 4, cy);
    m_rectText.SetRect(cx / 4 + 2, 0, cx - 5, cy);
    PlaceControls(TRUE);
}

BOOL CServerInfoDlg::HitDivider(CPoint point) const
{
    // The zones around both edges overlap: with edges at 200 and 202 they cover x from 195 to 206,
    // since PtInRect leaves out the right end.
    if (m_treeCtrl.GetSafeHwnd() != NULL)
    {
        CRect rc(m_rectTree.right - DIVIDER_HALF_WIDTH, m_rectTree.top, m_rectTree.right + DIVIDER_HALF_WIDTH,
                 m_rectTree.bottom);
        if (rc.PtInRect(point))
            return TRUE;
    }
    if (m_editText.GetSafeHwnd() != NULL)
    {
        CRect rc(m_rectText.left - DIVIDER_HALF_WIDTH, m_rectText.top, m_rectText.left + DIVIDER_HALF_WIDTH,
                 m_rectText.bottom);
        if (rc.PtInRect(point))
            return TRUE;
    }
    return FALSE;
}

void CServerInfoDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    // Capture is given up and the point tested again on each move, so the dialog holds the mouse
    // just while it is near the divider. Without capture, moves over the child controls would go
    // to them instead of here.
    if (m_bOnDivider)
        ::ReleaseCapture();
    if (HitDivider(point))
    {
        m_bOnDivider = 1;
        ::SetCursor(::LoadCursor(NULL, IDC_SIZEWE));
        SetCapture();
    }
    else
    {
        m_bOnDivider = 0;
    }
    if (m_bOnDivider && m_bButtonDown)
    {
        // Dragging changes the stored edges alone; the controls follow when OnLButtonUp calls
        // PlaceControls.
        m_rectTree.right = point.x;
        m_rectText.left = point.x + 2;
        m_bMoved = 1;
    }
    CDialog::OnMouseMove(nFlags, point);
}

void CServerInfoDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_bButtonDown = 1;
    CDialog::OnLButtonDown(nFlags, point);
}

void CServerInfoDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_bButtonDown = 0;
    if (m_bMoved)
        PlaceControls(TRUE);
    CDialog::OnLButtonUp(nFlags, point);
}

HBRUSH CServerInfoDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH hBrush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // Chosen by control id, since a read-only edit asks for its colours as a static control does.
    if (pWnd != NULL && pWnd->GetDlgCtrlID() == IDC_SERVERINFO_TEXT)
    {
        pDC->SetTextColor(YELLOW);
        pDC->SetBkColor(BLACK);
        // The whole box black like the tree beside it, not only behind the text runs.
        hBrush = (HBRUSH)::GetStockObject(BLACK_BRUSH);
    }
    return hBrush;
}

// ---- Closing --------------------------------------------------------------------------------

void CServerInfoDlg::OnClose()
{
    // DestroyWindow must stay the last step: through PostNcDestroy it deletes this object, and no
    // member may be touched afterwards.
    CDialog::OnClose();
    FreeNodes();
    // The object goes after its window (PostNcDestroy).
    if (m_hWnd != NULL)
        DestroyWindow();
}

void CServerInfoDlg::PostNcDestroy()
{
    // The global pointer is cleared before the object goes, so nobody finds a deleted dialog
    // there. The object must have been made with new.
    if (g_pServerInfoDlg == this)
        g_pServerInfoDlg = NULL;
    delete this;
}

// ---- The frame's window object --------------------------------------------------------------

CServerInfoWindow::~CServerInfoWindow()
{
    CServerInfoDlg* pDlg = g_pServerInfoDlg;
    if (pDlg == NULL)
        return;
    // A dialog that got its text but was never opened has no window, hence no PostNcDestroy to
    // delete it, and is deleted directly.
    if (pDlg->GetSafeHwnd() != NULL)
        pDlg->DestroyWindow(); // deletes the object
    else
        delete pDlg;
    g_pServerInfoDlg = NULL;
}

BOOL CServerInfoWindow::IsTextLoaded()
{
    // m_bNotCreated stays 1 until CreateAndShow has run to its end, so an object that merely has
    // its text does not count.
    return g_pServerInfoDlg != NULL && !g_pServerInfoDlg->m_bNotCreated && g_pServerInfoDlg->GetSafeHwnd() != NULL;
}

void CServerInfoWindow::SetServerText(LPCTSTR lpszText)
{
    // Makes the object without a window; the text waits in it until CreateAndShow builds the tree.
    if (g_pServerInfoDlg == NULL)
        g_pServerInfoDlg = new CServerInfoDlg(NULL);
    g_pServerInfoDlg->SetServerText(lpszText);
}

void CServerInfoWindow::CreateAndShow(CWnd* pFrame)
{
    if (g_pServerInfoDlg == NULL)
        g_pServerInfoDlg = new CServerInfoDlg(NULL);
    // Noted before Create, because afterwards a window exists in both cases and a reopened one
    // would be moved.
    const BOOL bMade = g_pServerInfoDlg->GetSafeHwnd() == NULL;
    if (bMade && !g_pServerInfoDlg->Create(pFrame))
        return;
    // Creation may have closed it again.
    if (g_pServerInfoDlg == NULL || g_pServerInfoDlg->GetSafeHwnd() == NULL)
        return;
    // A new window opens over the frame, wholly on the screen; a shown one stays where the user put it.
    if (bMade)
        Gf_PlaceToolWindow(g_pServerInfoDlg, pFrame, TOOL_WINDOW_CENTRE);
    g_pServerInfoDlg->ShowWindow(SW_SHOWNORMAL);
    g_pServerInfoDlg->SetForegroundWindow();
    g_pServerInfoDlg->m_bNotCreated = 0;
}

void CServerInfoWindow::Show()
{
    if (g_pServerInfoDlg != NULL && g_pServerInfoDlg->GetSafeHwnd() != NULL)
    {
        g_pServerInfoDlg->ShowWindow(SW_SHOWNORMAL);
        g_pServerInfoDlg->SetForegroundWindow();
    }
}

IServerInfoWindow* Gf_CreateServerInfoWindow()
{
    return new CServerInfoWindow;
}
