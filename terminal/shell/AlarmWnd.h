#pragma once
// CAlarmWnd: the alarm message window. The alarm manager writes time-stamped
// lines into its list (newest first, at most 200 lines of at most 300 bytes);
// the window pops up, beeps and flashes its caption every second until the
// user acknowledges it (toolbar command 33794 or closing the window, which
// only hides it) or ten seconds have passed since the newest alarm. Made once
// at start-up (GpAlarmWnd); at exit the frame sets the closing flag and
// destroys the window, and the object deletes itself.
#include "ListBox.h"
#include "Time.h"
#include "Wnd.h"

class CToolBar;

const UINT ALARM_TIMER_ID = 1006;
const UINT ALARM_LIST_ID = 1009;
const int ALARM_MAX_LINES = 200;
const int ALARM_MAX_LINE_BYTES = 300;
const int ALARM_FLASH_SECONDS = 10;

// The alarm sound, played once per call; a test replaces it (NULL puts the
// beeps back). The previous one comes back.
typedef void (*PFN_ALARM_SOUND)();
PFN_ALARM_SOUND Gf_SetAlarmSound(PFN_ALARM_SOUND pfnSound);

class CAlarmWnd : public CWnd
{
public:
    CAlarmWnd();
    virtual ~CAlarmWnd();

    BOOL CreateAlarmWindow();
    void AddAlarm(LPCTSTR lpszText);
    void StartFlash();
    // Set by the frame before it destroys the window: WM_CLOSE then closes.
    void SetClosing(BOOL bClosing) { m_bClosing = bClosing; }

    BOOL IsAcknowledged() const { return m_bAcknowledged; }
    CListBox& GetList() { return m_list; }
    CToolBar* GetToolBar() const { return m_pToolBar; }
    // The stamp of a time: "%02d/%02d  %02d:%02d:%02d  ".
    static CString FormatStamp(const CTime& time);
    // The stamp and the text cut so that both fit 300 bytes, never inside a
    // double-byte character.
    static CString MakeLine(const CTime& time, LPCTSTR lpszText);

    int m_bAcknowledged;
    CTime m_timeNewest;

protected:
    CListBox m_list;
    CToolBar* m_pToolBar;
    BOOL m_bClosing;

    int ListTop(int nGap) const;
    virtual void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnAcknowledge();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()
};

// The one alarm window of the program; NULL when none exists.
extern CAlarmWnd* GpAlarmWnd;
