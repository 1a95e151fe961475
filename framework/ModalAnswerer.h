#pragma once
// The modal seam: message boxes and modal dialogs go through an answerer that
// a test installs, so no test ever waits on a box. With no answerer the real
// box (MessageBoxW, texts converted from GBK) or the real dialog is shown.
#include "FrameworkDefs.h"

#ifndef AFXAPI
#define AFXAPI
#endif
#include "String.h"
#include <vector>

class CWnd;

class FWAPI IModalAnswerer
{
public:
    virtual ~IModalAnswerer() {}
    // A message box about to be shown: the answer (IDOK, IDYES, ...). Texts are GBK.
    virtual int OnMessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) = 0;
    // A modal dialog about to run. A CDialog asks once its window exists and
    // has run OnInitDialog, before its loop: the answerer may work the dialog
    // (set controls, call its OnOK, EndDialog, ...). A common dialog (file,
    // colour, font, print, page setup) asks before the system's dialog is
    // made, so it has no window yet: the answerer fills its members (m_ofn,
    // m_cc, m_pd, ...) as the system's dialog would. Return TRUE with
    // *pnResult for the result DoModal returns (a CDialog is ended with it
    // when nothing ended it yet); FALSE lets the real dialog run.
    // lpszTemplateName is the template (MAKEINTRESOURCE id or name), NULL when none.
    virtual BOOL OnDoModal(CWnd* pDialog, LPCTSTR lpszTemplateName, INT_PTR* pnResult) = 0;
};

// Installs the answerer of this process (NULL: real boxes); the previous one comes back.
FWAPI IModalAnswerer* AFXAPI AfxSetModalAnswerer(IModalAnswerer* pAnswerer);
FWAPI IModalAnswerer* AFXAPI AfxGetModalAnswerer();

// The one place a message box is shown: the answerer's answer when one is
// installed, else MessageBoxW with hWndOwner (NULL: the main window when it is
// enabled). lpszCaption NULL: the application's name.
FWAPI int AFXAPI AfxShowMessageBox(HWND hWndOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType);

// The application's message box (CWinApp::DoMessageBox); nIDHelp is kept for
// the interface.
FWAPI int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The prompt is string nIDPrompt from the resource chain.
FWAPI int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// A ready answerer for tests: records every box and dialog and answers them
// from queues (m_nDefaultBoxAnswer / FALSE when a queue is empty).
class CModalRecorder : public IModalAnswerer
{
public:
    struct Box
    {
        CString m_strText;    // GBK
        CString m_strCaption; // GBK
        UINT m_nType;
    };
    struct Dialog
    {
        CWnd* m_pDialog;
        LPCTSTR m_lpszTemplateName;
    };

    std::vector<Box> m_boxes;
    std::vector<Dialog> m_dialogs;
    std::vector<int> m_boxAnswers; // consumed front to back
    int m_nDefaultBoxAnswer = IDOK;
    // Called for each dialog (may work the dialog); returns whether it
    // answered and the result. Not set: the dialog is answered IDCANCEL.
    BOOL (*m_pfnDialog)(CWnd* pDialog, LPCTSTR lpszTemplateName, INT_PTR* pnResult, void* pContext) = nullptr;
    void* m_pDialogContext = nullptr;

    int OnMessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) override
    {
        m_boxes.push_back(Box{CString(lpszText), CString(lpszCaption), nType});
        if (m_boxAnswers.empty())
            return m_nDefaultBoxAnswer;
        int nAnswer = m_boxAnswers.front();
        m_boxAnswers.erase(m_boxAnswers.begin());
        return nAnswer;
    }
    BOOL OnDoModal(CWnd* pDialog, LPCTSTR lpszTemplateName, INT_PTR* pnResult) override
    {
        m_dialogs.push_back(Dialog{pDialog, lpszTemplateName});
        if (m_pfnDialog != nullptr)
            return m_pfnDialog(pDialog, lpszTemplateName, pnResult, m_pDialogContext);
        *pnResult = IDCANCEL;
        return TRUE;
    }
};

// Installs an answerer for a scope and puts the previous one back.
class CModalAnswerScope
{
public:
    explicit CModalAnswerScope(IModalAnswerer* pAnswerer) : m_pPrevious(AfxSetModalAnswerer(pAnswerer)) {}
    ~CModalAnswerScope() { AfxSetModalAnswerer(m_pPrevious); }
    CModalAnswerScope(const CModalAnswerScope&) = delete;
    CModalAnswerScope& operator=(const CModalAnswerScope&) = delete;

private:
    IModalAnswerer* m_pPrevious;
};
