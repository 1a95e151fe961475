// The news text window's playback: the pane's titles one after another on a
// timer, each text optionally scrolled down line by line first; the settings
// in [NewsCircle] of the user's settings file and their dialog.
#include "NewsTextDlg.h"

#include "ModalAnswerer.h"
#include "ShellSettings.h"
#include "TimerSource.h"
#include "WinApp.h"

#include <stdlib.h>

namespace
{
// The dialog's ranges; values read from the file are held to them.
const int MIN_CIRCLE_TIME = 3;
const int MAX_CIRCLE_TIME = 5000;
const int MIN_LINE_TIME = 1;
const int MAX_LINE_TIME = 500;
const int MIN_NEWS_NUM = 2;
const int MAX_NEWS_NUM = 5000;

// The keys are kept as text. A value that is not a number comes out of atoi as 0, which turns a
// flag off and which Clamp lifts to the minimum for a time or a count.
int ReadCircleKey(LPCTSTR lpszKey, LPCTSTR lpszDefault, int nBuffer)
{
    return atoi(Gf_ReadUserString("NewsCircle", lpszKey, lpszDefault, nBuffer - 1));
}

// For CircleTime the range is 3 to 5000, so a stored 1 becomes 3 and a stored 9000 becomes 5000.
int Clamp(int nValue, int nMin, int nMax)
{
    return nValue < nMin ? nMin : (nValue > nMax ? nMax : nValue);
}

void WriteCircleKey(LPCTSTR lpszKey, int nValue)
{
    CString str;
    str.Format("%d", nValue);
    Gf_WriteUserString("NewsCircle", lpszKey, str);
}
} // namespace

void CNewsTextDlg::LoadCircleSettings()
{
    m_bCircle = ReadCircleKey("IsSet", "0", 16);
    m_bDownDirect = ReadCircleKey("IsDownDirect", "1", 16);
    m_nCircleTime = Clamp(ReadCircleKey("CircleTime", "15", 32), MIN_CIRCLE_TIME, MAX_CIRCLE_TIME);
    m_bTopToBottom = ReadCircleKey("IsTopToBottom", "1", 16);
    m_bLineScroll = ReadCircleKey("IsSetLineScroll", "0", 16);
    m_nLineScrollTime = Clamp(ReadCircleKey("LineScrollTime", "2", 16), MIN_LINE_TIME, MAX_LINE_TIME);
    m_bCircleAll = ReadCircleKey("IsCircleAll", "1", 16);
    m_nCircleNewsNum = Clamp(ReadCircleKey("CircleNewsNum", "200", 16), MIN_NEWS_NUM, MAX_NEWS_NUM);
    // VSScroll is read together with the playback keys, but SaveCircleSettings does not write it,
    // so saving the playback settings leaves the file's value alone.
    m_bVScroll = Gf_ReadUserInt("NewsCircle", "VSScroll", 1);
}

void CNewsTextDlg::SaveCircleSettings()
{
    // Written from the member, so a caller that switches the playback on must set m_bCircle before
    // it saves.
    WriteCircleKey("IsSet", m_bCircle);
    WriteCircleKey("IsDownDirect", m_bDownDirect);
    WriteCircleKey("CircleTime", m_nCircleTime);
    WriteCircleKey("IsTopToBottom", m_bTopToBottom);
    WriteCircleKey("IsSetLineScroll", m_bLineScroll);
    WriteCircleKey("LineScrollTime", m_nLineScrollTime);
    WriteCircleKey("IsCircleAll", m_bCircleAll);
    WriteCircleKey("CircleNewsNum", m_nCircleNewsNum);
}

// Kills both timers whichever one runs, so a caller need not know the current phase. KillTimer
// needs a window, hence the check; m_nRunningTimer is cleared in either case, and 0 there means
// that no timer runs.
void CNewsTextDlg::StopCircleTimers()
{
    if (GetSafeHwnd() != NULL)
    {
        KillTimer(NEWSTEXT_TITLE_TIMER);
        KillTimer(NEWSTEXT_LINE_TIMER);
    }
    m_nRunningTimer = 0;
}

// Title and line timer take turns. Stopping both first keeps at most one of them alive, which
// OnTimer relies on to tell the waiting phase from the scrolling phase.
void CNewsTextDlg::StartCircleTimer(BOOL bLine)
{
    StopCircleTimers();
    if (GetSafeHwnd() == NULL)
        return;
    const UINT nTimer = bLine ? NEWSTEXT_LINE_TIMER : NEWSTEXT_TITLE_TIMER;
    // The settings are in seconds and the timer wants milliseconds: a circle time of 15 gives
    // 15000. The largest setting, 5000, gives 5000000, well within a DWORD.
    const DWORD dwPeriod = (DWORD)(bLine ? m_nLineScrollTime : m_nCircleTime) * 1000;
    SetTimer(nTimer, AfxGetTimerPeriod(bLine ? "NewsLineScroll" : "NewsCircle", dwPeriod), NULL);
    m_nRunningTimer = nTimer;
    // Keeps the period worked out from the settings, not the value AfxGetTimerPeriod returned for
    // SetTimer.
    m_dwRunningPeriod = dwPeriod;
}

// Asks the pane for the neighbouring title. The messages are sent, not posted, so the pane has
// handled the step when this returns. Without a pane window the tick passes without effect and the
// timer goes on.
void CNewsTextDlg::StepCircle()
{
    if (m_pPane == NULL || m_pPane->GetSafeHwnd() == NULL)
        return;
    // A limit of 0 stands for the whole list; otherwise the pane gets the number of titles to stay
    // within.
    const LPARAM lLimit = m_bCircleAll ? 0 : m_nCircleNewsNum;
    if (m_bDownDirect)
        m_pPane->SendMessage(WM_NEWS_NEXTTITLE, 0, lLimit);
    else
        m_pPane->SendMessage(WM_NEWS_PREVTITLE, (WPARAM)m_bTopToBottom, lLimit);
}

// With line scrolling on, this works as two phases. Say the title time is 15 s, the line time 2 s
// and the text has 3 lines to scroll: at 15 s the title tick scrolls one line and starts the line
// timer, which scrolls at 17 s and 19 s. At 21 s the end is reached and the title timer starts
// again; at 36 s its tick finds the text at the end and steps to the next title.
void CNewsTextDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != NEWSTEXT_TITLE_TIMER && nIDEvent != NEWSTEXT_LINE_TIMER)
    {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // Without line scrolling the text is left where it is, and each title tick moves on to the
    // next title.
    if (!m_bLineScroll)
    {
        if (nIDEvent == NEWSTEXT_TITLE_TIMER)
            StepCircle();
        return;
    }
    CWnd* pText = GetDlgItem(IDC_NEWSTEXT_TEXT);
    if (pText == NULL)
        return;
    // Limit and position are read before any message is sent, so the decisions below rest on the
    // text shown when the tick came. A text that fits its window has both at 0 and counts as
    // scrolled to the end.
    const int nLimit = pText->GetScrollLimit(SB_VERT);
    const int nPos = pText->GetScrollPos(SB_VERT);
    if (nIDEvent == NEWSTEXT_LINE_TIMER)
    {
        if (nPos < nLimit)
            pText->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        else
            StartCircleTimer(FALSE);
        return;
    }
    // A title tick hands over to the line timer even when it steps to another title, so the new
    // text begins to scroll after one line period and not after a whole title period.
    StartCircleTimer(TRUE);
    if (nPos >= nLimit)
        StepCircle();
    else
        pText->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
}

// The dialog works on copies of the settings, so leaving it with anything but OK changes nothing.
// OK also switches the playback on if it was off.
void CNewsTextDlg::OnCircleSettings()
{
    CNewsCircleDlg dlg(m_bDownDirect, m_bTopToBottom, m_nCircleTime, m_bLineScroll, m_nLineScrollTime, m_bCircleAll,
                       m_nCircleNewsNum, this);
    if (dlg.DoModal() != IDOK)
        return;
    m_bDownDirect = dlg.m_bDownDirect;
    m_bTopToBottom = dlg.m_bTopToBottom;
    m_nCircleTime = dlg.m_nCircleTime;
    m_bLineScroll = dlg.m_bLineScroll;
    m_nLineScrollTime = dlg.m_nLineScrollTime;
    m_bCircleAll = dlg.m_bCircleAll;
    m_nCircleNewsNum = dlg.m_nCircleNewsNum;
    // A running playback keeps its period until its timers next switch.
    if (!m_bCircle)
    {
        StartCircleTimer(m_bLineScroll);
        // Set before SaveCircleSettings, which writes this flag as IsSet.
        m_bCircle = 1;
    }
    SaveCircleSettings();
}

void CNewsTextDlg::OnCancelCircle()
{
    if (m_bCircle == 1)
    {
        StopCircleTimers();
        m_bCircle = 0;
        // Only the on/off key is written; times, direction and count stay in the file for the next
        // start.
        WriteCircleKey("IsSet", 0);
    }
    else
        AfxMessageBox("您已经取消了新闻的循环播报.");
}

// ---- The settings dialog ------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CNewsCircleDlg, CDialog)
    ON_COMMAND_RANGE(IDC_NEWSCIRCLE_DOWN, IDC_NEWSCIRCLE_LINE, OnRadio)
END_MESSAGE_MAP()
// clang-format on

CNewsCircleDlg::CNewsCircleDlg(int bDownDirect, int bTopToBottom, int nCircleTime, int bLineScroll, int nLineScrollTime,
                               int bCircleAll, int nCircleNewsNum, CWnd* pParent)
    : CDialog(IDD_NEWSCIRCLE, pParent), m_nCircleTime(nCircleTime), m_nLineScrollTime(nLineScrollTime),
      m_nCircleNewsNum(nCircleNewsNum), m_bTopToBottom(bTopToBottom), m_bDownDirect(bDownDirect),
      m_bLineScroll(bLineScroll), m_bCircleAll(bCircleAll)
{
}

// Each range check directly follows the exchange of its own field, because MFC's DDV routines
// report on the control exchanged last. On OK a value out of range keeps the dialog open. The
// radio buttons are not exchanged here; OnRadio stores them as they are clicked.
void CNewsCircleDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NEWSCIRCLE_TIME_SPIN, m_spinTime);
    DDX_Control(pDX, IDC_NEWSCIRCLE_LINE_SPIN, m_spinLine);
    DDX_Control(pDX, IDC_NEWSCIRCLE_NUM_SPIN, m_spinNum);
    DDX_Control(pDX, IDC_NEWSCIRCLE_UP_STOP, m_btnUpStop);
    DDX_Control(pDX, IDC_NEWSCIRCLE_DOWN, m_btnDown);
    DDX_Text(pDX, IDC_NEWSCIRCLE_TIME, m_nCircleTime);
    DDV_MinMaxInt(pDX, m_nCircleTime, MIN_CIRCLE_TIME, MAX_CIRCLE_TIME);
    DDX_Text(pDX, IDC_NEWSCIRCLE_LINE_TIME, m_nLineScrollTime);
    DDV_MinMaxInt(pDX, m_nLineScrollTime, MIN_LINE_TIME, MAX_LINE_TIME);
    DDX_Text(pDX, IDC_NEWSCIRCLE_NUM, m_nCircleNewsNum);
    DDV_MinMaxInt(pDX, m_nCircleNewsNum, MIN_NEWS_NUM, MAX_NEWS_NUM);
}

BOOL CNewsCircleDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    UINT nDirection = IDC_NEWSCIRCLE_UP_WRAP;
    // Turns the two flags back into one of three buttons, the reverse of OnRadio. Written as
    // m_bDownDirect, m_bTopToBottom: 1,1 checks DOWN, 0,1 checks UP_WRAP and 0,0 checks UP_STOP.
    if (m_bTopToBottom == 0)
        nDirection = IDC_NEWSCIRCLE_UP_STOP;
    else if (m_bDownDirect == 1)
        nDirection = IDC_NEWSCIRCLE_DOWN;
    CheckRadioButton(IDC_NEWSCIRCLE_DOWN, IDC_NEWSCIRCLE_UP_STOP, nDirection);
    // The same constants as in DoDataExchange, so the arrows cannot produce a value that the check
    // on OK would refuse.
    m_spinTime.SetRange32(MIN_CIRCLE_TIME, MAX_CIRCLE_TIME);
    m_spinLine.SetRange32(MIN_LINE_TIME, MAX_LINE_TIME);
    m_spinNum.SetRange32(MIN_NEWS_NUM, MAX_NEWS_NUM);
    CheckRadioButton(IDC_NEWSCIRCLE_NO_LINE, IDC_NEWSCIRCLE_LINE,
                     m_bLineScroll ? IDC_NEWSCIRCLE_LINE : IDC_NEWSCIRCLE_NO_LINE);
    CheckRadioButton(IDC_NEWSCIRCLE_ALL, IDC_NEWSCIRCLE_FIRST,
                     m_bCircleAll ? IDC_NEWSCIRCLE_ALL : IDC_NEWSCIRCLE_FIRST);
    return TRUE;
}

// Writes each choice straight into the members, which OnCircleSettings reads after OK. A direction
// button sets both direction flags together, so that no mixed pair is left from an earlier choice.
void CNewsCircleDlg::OnRadio(UINT nID)
{
    switch (nID)
    {
    case IDC_NEWSCIRCLE_DOWN:
        m_bDownDirect = 1;
        m_bTopToBottom = 1;
        break;
    case IDC_NEWSCIRCLE_UP_WRAP:
        m_bDownDirect = 0;
        m_bTopToBottom = 1;
        break;
    case IDC_NEWSCIRCLE_UP_STOP:
        m_bDownDirect = 0;
        m_bTopToBottom = 0;
        break;
    case IDC_NEWSCIRCLE_NO_LINE:
        m_bLineScroll = 0;
        break;
    case IDC_NEWSCIRCLE_LINE:
        m_bLineScroll = 1;
        break;
    case IDC_NEWSCIRCLE_ALL:
        m_bCircleAll = 1;
        break;
    case IDC_NEWSCIRCLE_FIRST:
        m_bCircleAll = 0;
        break;
    default:
        break;
    }
}
