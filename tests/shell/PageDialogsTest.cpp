// The new-page, server-message and page-file dialogs, worked through the modal seam.
#include "PageDialogs.h"
#include "PaneTestSupport.h"
#include "WindowTestSupport.h"

namespace
{
class PageDialogsTest : public PaneFixture
{
};

// The first two flags tell WorkNewPage what to do; the other members record what it found in the
// dialog before it touched anything.
struct NewPageWork
{
    bool bChooseColumns = false;
    bool bCancel = false;
    bool bRowsChecked = false;
    bool bColumnsChecked = false;
    CSize sizePicture1;
    HBITMAP hBitmap2 = NULL;
};

BOOL WorkNewPage(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    NewPageWork& work = *(NewPageWork*)pContext;
    CNewPageDlg* pDlg = (CNewPageDlg*)pDialog;
    // Button 1752 goes with m_nLayout 1 (rows) and 1751 with m_nLayout 0 (columns).
    work.bRowsChecked = pDlg->IsDlgButtonChecked(1752) != 0;
    work.bColumnsChecked = pDlg->IsDlgButtonChecked(1751) != 0;
    CRect rect;
    pDlg->m_picture1.GetClientRect(&rect);
    work.sizePicture1 = rect.Size();
    work.hBitmap2 = pDlg->m_picture2.GetBitmap();
    if (work.bCancel)
    {
        // The cancel path returns without calling OnOK, so the buttons are not carried over to
        // m_nLayout.
        pDlg->CheckRadioButton(1751, 1752, 1751);
        *pnResult = IDCANCEL;
        return TRUE;
    }
    if (work.bChooseColumns)
        pDlg->CheckRadioButton(1751, 1752, 1751);
    // The answerer stands in for the user, so it calls OnOK itself to have the chosen button taken
    // into m_nLayout before DoModal returns.
    pDlg->OnOK();
    *pnResult = IDOK;
    return TRUE;
}

struct ServerWork
{
    int nLimit = 0;
    CString strShown;
    bool bClosedByOk = false;
};

BOOL WorkServerMsg(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    ServerWork& work = *(ServerWork*)pContext;
    CServerMsgDlg* pDlg = (CServerMsgDlg*)pDialog;
    // The limit and the text are read before UpdateData runs, so they show how the dialog opened.
    work.nLimit = (int)pDlg->GetDlgItem(1013)->SendMessage(EM_GETLIMITTEXT);
    pDlg->GetDlgItem(1013)->GetWindowText(work.strShown);
    // What the framework's OK does first; a refused OK leaves the dialog open and Cancel closes it.
    work.bClosedByOk = pDlg->UpdateData(TRUE) != FALSE;
    *pnResult = work.bClosedByOk ? IDOK : IDCANCEL;
    return TRUE;
}
} // namespace

TEST_F(PageDialogsTest, NewPageDialog)
{
    // One record serves the three rounds, so a flag set in one round stays set until a later round
    // changes it. Each round makes a new dialog.
    NewPageWork work;
    m_recorder.m_pfnDialog = WorkNewPage;
    m_recorder.m_pDialogContext = &work;
    {
        CNewPageDlg dlg(m_pFrame);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(work.bRowsChecked);
        EXPECT_FALSE(work.bColumnsChecked);
        // Rows, layout 1, is what an untouched new dialog returns.
        EXPECT_EQ(dlg.m_nLayout, 1);
        // The pictures take their bitmaps' size.
        EXPECT_EQ(work.sizePicture1, CSize(48, 36));
        EXPECT_NE(work.hBitmap2, (HBITMAP)NULL);
    }
    {
        work.bChooseColumns = true;
        CNewPageDlg dlg(m_pFrame);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nLayout, 0);
    }
    {
        work.bChooseColumns = false;
        work.bCancel = true;
        CNewPageDlg dlg(m_pFrame);
        // The caller's layout selects the button that is checked on opening.
        dlg.m_nLayout = 0;
        ASSERT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(work.bColumnsChecked);
        EXPECT_EQ(dlg.m_nLayout, 0);
    }
}

TEST_F(PageDialogsTest, ServerMessageOf1024CharactersAtMost)
{
    ServerWork work;
    m_recorder.m_pfnDialog = WorkServerMsg;
    m_recorder.m_pDialogContext = &work;
    // Starts empty and grows to exactly 1024 characters by repeating a to z; the last index, 1023,
    // gives 'j' (1023 % 26 = 9).
    CString strText(' ', 0);
    for (int k = 0; k < 1024; k++)
        strText += (char)('a' + k % 26);
    {
        CServerMsgDlg dlg(strText, m_pFrame);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(work.nLimit, 1024);
        EXPECT_EQ(work.strShown, strText);
        EXPECT_TRUE(work.bClosedByOk);
        EXPECT_EQ(dlg.m_strText, strText);
        EXPECT_TRUE(m_recorder.m_boxes.empty());
    }
    {
        CServerMsgDlg dlg(strText, m_pFrame);
        // Makes 1025 characters, one over the limit. An edit control's limit holds back typing,
        // not text set by the program, so the check in UpdateData has to refuse it.
        dlg.m_strText += "z";
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_FALSE(work.bClosedByOk);
        // The framework's message for too long a text.
        ASSERT_EQ(m_recorder.m_boxes.size(), 1u);
        EXPECT_GE(m_recorder.m_boxes[0].m_strText.Find("1024"), 0);
        m_recorder.m_boxes.clear();
    }
}

namespace
{
// Reads the running dialog, then cancels it.
class CReadPageFileDlg : public CPageFileDlg
{
public:
    using CPageFileDlg::CPageFileDlg;
    CString m_strCaption;
    CString m_strOk;
    // Start as true, so that the expected false values can only come from reading the controls.
    // m_bRead tells whether the reading took place at all.
    bool m_bLabel = true, m_bEdit = true, m_bCombo = true;
    bool m_bRead = false;

protected:
    void OnInitDone() override
    {
        // The base class runs first, since the caption, button text and control visibility read
        // below are the ones it leaves.
        CPageFileDlg::OnInitDone();
        // In an Explorer-style file dialog this object's window is a child of the real dialog. The
        // caption and the OK button belong to the parent, while controls 1813, 1814 and 1860 are
        // looked up in the child.
        CWnd* pDialog = GetParent();
        pDialog->GetWindowText(m_strCaption);
        char szOk[64] = "";
        ::GetDlgItemTextA(pDialog->m_hWnd, IDOK, szOk, sizeof(szOk));
        m_strOk = szOk;
        // The dialog is not shown yet: the controls' own visibility.
        m_bLabel = (GetDlgItem(1813)->GetStyle() & WS_VISIBLE) != 0;
        m_bEdit = (GetDlgItem(1814)->GetStyle() & WS_VISIBLE) != 0;
        m_bCombo = (GetDlgItem(1860)->GetStyle() & WS_VISIBLE) != 0;
        m_bRead = true;
        // Posted rather than sent, so that the dialog finishes its initialisation before it is
        // closed.
        pDialog->PostMessage(WM_COMMAND, IDCANCEL, 0);
    }
};

// FALSE leaves the dialog unanswered, so the system's file dialog really runs and OnInitDone is
// called.
BOOL LetTheFileDialogRun(CWnd*, LPCTSTR, INT_PTR*, void*)
{
    return FALSE;
}
} // namespace

TEST_F(PageDialogsTest, PageFileDialogModes)
{
    m_recorder.m_pfnDialog = LetTheFileDialogRun;
    struct Case
    {
        int nMode;
        // Mode 0 occurs twice: with FALSE it is the save dialog with its own texts, with TRUE a
        // plain open dialog that keeps the system's.
        BOOL bOpen;
        const char* pszCaption; // NULL: the system's
        const char* pszOk;
        bool bRename;
    } cases[] = {
        {0, FALSE, "保存页面文件", "保存", false},
        {1, TRUE, "删除页面文件", "删除", false},
        {2, TRUE, "重命名页面文件", "改名", true},
        {0, TRUE, NULL, NULL, false},
    };
    for (const Case& c : cases)
    {
        // The mode reaches the dialog through the frame service, so it is set before the dialog is
        // made.
        m_frameService.m_nPageDialogMode = c.nMode;
        CReadPageFileDlg dlg(c.bOpen, "pag", NULL, OFN_HIDEREADONLY | OFN_EXPLORER,
                             "Page files(*.pag)|*.pag|All files(*.*)|*.*||", m_pFrame);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        ASSERT_TRUE(dlg.m_bRead) << c.nMode;
        if (c.pszCaption != NULL)
        {
            EXPECT_EQ(dlg.m_strCaption, CString(c.pszCaption));
            EXPECT_EQ(dlg.m_strOk, CString(c.pszOk));
        }
        else
        {
            // The system's texts depend on the language of Windows, so the test only checks that
            // they are not those of the save dialog.
            EXPECT_NE(dlg.m_strCaption, CString("保存页面文件"));
            EXPECT_NE(dlg.m_strOk, CString("保存"));
        }
        EXPECT_EQ(dlg.m_bLabel, c.bRename) << c.nMode;
        EXPECT_EQ(dlg.m_bEdit, c.bRename) << c.nMode;
        EXPECT_FALSE(dlg.m_bCombo);
    }
}
