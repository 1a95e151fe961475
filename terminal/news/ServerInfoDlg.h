#pragma once
// CServerInfoDlg (template 336): the folder tree of the information server's
// documents on the left (tree 1834), the text of the chosen document on the
// right (edit 1835), with a divider between them that the user can drag. The
// main frame hands it the path list of request 103/2 and makes it modeless;
// the dialog asks each document with request 103/3 and remembers the last one
// in [Login] Raz15File of the user settings file.
//
// Path list: document paths such as \A\B\c.txt, each followed by ";"; text
// after the last ";" is ignored. Paths longer than 259 characters or with an
// empty folder name are skipped.
#include "Dialog.h"
#include "Edit.h"
#include "ImageList.h"
#include "MapStringToPtr.h"
#include "TreeCtrl.h"

#include "FrameToolServices.h"

// One folder item of the tree with its folder path.
struct ServerDocNode
{
    char m_szPath[260];
    HTREEITEM m_hItem;
};

class CServerInfoDlg : public CDialog
{
public:
    explicit CServerInfoDlg(CWnd* pParent = NULL);
    virtual ~CServerInfoDlg();

    void SetServerText(LPCTSTR lpszText) { m_strServerText = lpszText != NULL ? lpszText : ""; }
    void SetDocumentText(LPCTSTR lpszText) { m_strDocumentText = lpszText != NULL ? lpszText : ""; }
    // The modeless window, without a parent.
    // Owned by pOwner (the main window when NULL).
    BOOL Create(CWnd* pOwner = NULL);
    // Request 103/3 of a document (nLength counts the path's zero), synchronous,
    // 30 seconds; TRUE with the reply's text stored as the document text.
    BOOL RequestDocument(CWnd* pWnd, LPCTSTR lpszPath, int nLength);

    // Path terms, for \A\B\c.txt: depth 2 (-1 for \c.txt or an empty path);
    // folder path of level 0 \A, level 1 \A\B; folder name of level 0 A,
    // level 1 B. FALSE where there is none.
    static int GetPathDepth(LPCTSTR lpszPath);
    static BOOL GetFolderPath(LPCTSTR lpszPath, int nLevel, CString& strFolderPath);
    static BOOL GetFolderName(LPCTSTR lpszPath, int nLevel, CString& strName);
    // Whether a point of the client area lies on the divider.
    BOOL HitDivider(CPoint point) const;

    virtual BOOL OnInitDialog() override;

    CEdit m_editText;
    CTreeCtrl m_treeCtrl;
    CString m_strText;
    CMapStringToPtr m_mapNodes;
    CRect m_rectTree;
    CRect m_rectText;
    int m_bOnDivider;
    int m_bButtonDown;
    int m_bMoved;
    CImageList m_imageList;
    CString m_strServerText;
    CString m_strDocumentText;
    int m_bNotCreated;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual void OnOK() override;
    virtual void PostNcDestroy() override;

    void BuildTree();
    void AddPath(const CString& strPath);
    HTREEITEM InsertNamed(LPCTSTR lpszText, int nImage, HTREEITEM hParent);
    void AddNode(const CString& strFolderPath, HTREEITEM hItem);
    void FreeNodes();
    void PlaceControls(BOOL bRepaint);
    CWnd* RequestWindow();

    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnClose();
    afx_msg void OnSelChangedTree(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()
};

// The one dialog of the program, NULL when there is none.
extern CServerInfoDlg* g_pServerInfoDlg;

// The frame's server information window over g_pServerInfoDlg.
class CServerInfoWindow : public IServerInfoWindow
{
public:
    // Closes the dialog when there is one.
    virtual ~CServerInfoWindow();
    virtual BOOL IsTextLoaded() override;
    virtual void SetServerText(LPCTSTR lpszText) override;
    virtual void CreateAndShow(CWnd* pParent) override;
    virtual void Show() override;
};

IServerInfoWindow* Gf_CreateServerInfoWindow();
