#pragma once
// A small document/view program built like the terminal: a frame made from
// resources (menu, title, accelerators, toolbar) with a status bar, a view
// and a document, and a record of what their handlers saw.
#include "Archive.h"
#include "CmdUI.h"
#include "DialogBar.h"
#include "DocTemplate.h"
#include "Document.h"
#include "FrameWnd.h"
#include "StatusBar.h"
#include "ToolBar.h"
#include "View.h"
#include "WinApp.h"
#include "TextConvert.h"
#include "TempFolder.h"
#include "DocViewTestIds.h"
#include <string>
#include <vector>

namespace DocViewTest
{
// What the handlers of the test classes saw.
struct Events
{
    int nViewCmd = 0;
    int nDocCmd = 0;
    int nStateCmd = 0;
    int nFrameCmd = 0;
    int nBothInView = 0;
    int nBothInDoc = 0;
    int nInitialUpdate = 0;
    int nDocsDeleted = 0;
    int nBarButton = 0;
    int nViewUpdates = 0;
    std::vector<CView*> updatedViews;
    // The document's update handler of ID_DVTEST_STATECMD answers these.
    BOOL bStateEnable = TRUE;
    int nStateCheck = 0;
    // ID_FILE_PRINT_DIRECT reached the frame, with this printer in the shell command.
    int nPrintDirect = 0;
    CString strPrinter;
    // The frame's update handler of ID_DVTEST_INDICATOR: text and state.
    CString strIndicator;
    BOOL bIndicatorEnable = TRUE;
    // The document's Serialize throws while storing.
    BOOL bFailStore = FALSE;
};
Events& Ev();
void ResetEvents();

// How the next test frame builds itself.
struct FrameOptions
{
    BOOL bSideBars = FALSE; // a dialog bar on the left and a second toolbar on the right
};
FrameOptions& Options();

// A temporary folder of the test, removed with its files; paths in GBK.
struct TempFolder : public tempfolder::TempFolder
{
    TempFolder() : tempfolder::TempFolder(L"DocViewTest") {}
    CString File(LPCTSTR lpszName) const { return CString(AfxWideToGbk(Wide().c_str()).c_str()) + "\\" + lpszName; }
};

} // namespace DocViewTest

class CDvTestDoc : public CDocument
{
    DECLARE_DYNCREATE(CDvTestDoc)
public:
    CDvTestDoc();
    virtual ~CDvTestDoc();
    CString m_strData;
    int m_nValue = 0;
    virtual void Serialize(CArchive& ar) override;
    virtual void DeleteContents() override;

protected:
    afx_msg void OnDocCmd();
    afx_msg void OnBothCmd();
    afx_msg void OnStateCmd();
    afx_msg void OnUpdateStateCmd(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};

class CDvTestView : public CView
{
    DECLARE_DYNCREATE(CDvTestView)
public:
    CDvTestView();
    CDvTestDoc* GetDocument() const { return static_cast<CDvTestDoc*>(m_pDocument); }
    virtual void OnDraw(CDC* pDC) override;
    virtual void OnInitialUpdate() override;
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

protected:
    afx_msg void OnViewCmd();
    afx_msg void OnBothCmd();
    DECLARE_MESSAGE_MAP()
};

class CDvTestFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CDvTestFrame)
public:
    CDvTestFrame();
    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;
    CDialogBar m_wndDialogBar;
    CToolBar m_wndRightBar;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnFrameCmd();
    afx_msg void OnBarButton();
    afx_msg void OnFilePrintDirect();
    afx_msg void OnUpdateIndicator(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};

// The status bar's panes in the test frame.
extern const UINT kDvTestIndicators[4];
