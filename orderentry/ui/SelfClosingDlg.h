#pragma once
// A modeless window without parent that closes itself when its timer fires
// and frees its object when the window is destroyed: create it with new and
// do not hold on to it. The message and notice windows build on it.
#include "Dialog.h"

class CSelfClosingDlg : public CDialog
{
public:
    // The name the closing time is asked of the timer source by (TimerSource.h).
    static constexpr const char* TIMER_NAME = "SelfClosingDlg.Close";

protected:
    CSelfClosingDlg(UINT nIDTemplate, CWnd* pParent);

    // Makes the window from the template, ownerless, and shows it. FALSE when
    // it could not be made: the object is freed then, touch it no more.
    BOOL CreateAndShow();
    // Destroys the window after the given time.
    void CloseAfter(UINT nMilliseconds);

    // Centres the window on the screen.
    virtual BOOL OnInitDialog() override;
    virtual void PostNcDestroy() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);

private:
    UINT m_nIDTemplate;
    BOOL m_bCreated; // the window exists: its end frees the object

    DECLARE_MESSAGE_MAP()
};
