/*
 * Takes the two ends of a statistics period from a dialog and turns them into a pair of CTime
 * values. The constructor fills the number members from the clock, DoDataExchange carries them to
 * and from the fields, and two radio buttons decide which fields are enabled. On OK the fields are
 * read and checked, the ends are compared according to the choice and the results are built; a
 * rejected entry leaves the dialog open. The start's year tells the two kinds of period apart
 * afterwards.
 */
#include "PeriodStatDlg.h"
#include "Time.h"

#include "Clock.h"
#include "DataExchange.h"
#include "MarketStatIds.h"
#include "ModalAnswerer.h"

namespace
{
const char kStartAfterEnd[] = "输入时间错: 开始时间大于截止时间!";

const UINT kDateFields[] = {IDC_PERIODSTAT_FROM_YEAR, IDC_PERIODSTAT_FROM_MONTH, IDC_PERIODSTAT_FROM_DAY,
                            IDC_PERIODSTAT_TO_YEAR,   IDC_PERIODSTAT_TO_MONTH,   IDC_PERIODSTAT_TO_DAY};
const UINT kTimeFields[] = {IDC_PERIODSTAT_FROM_HOUR, IDC_PERIODSTAT_FROM_MIN, IDC_PERIODSTAT_TO_HOUR,
                            IDC_PERIODSTAT_TO_MIN};

// The fields of one moment, in this order: year, month, day, hour, minute.
struct MomentFields
{
    UINT nYear, nMonth, nDay, nHour, nMinute;
};
const MomentFields kFromFields = {IDC_PERIODSTAT_FROM_YEAR, IDC_PERIODSTAT_FROM_MONTH, IDC_PERIODSTAT_FROM_DAY,
                                  IDC_PERIODSTAT_FROM_HOUR, IDC_PERIODSTAT_FROM_MIN};
const MomentFields kToFields = {IDC_PERIODSTAT_TO_YEAR, IDC_PERIODSTAT_TO_MONTH, IDC_PERIODSTAT_TO_DAY,
                                IDC_PERIODSTAT_TO_HOUR, IDC_PERIODSTAT_TO_MIN};

// A day the month lacks is refused on the day field like any number out of range.
void ExchangeMoment(CDataExchange* pDX, const MomentFields& ids, UINT& nYear, UINT& nMonth, UINT& nDay, UINT& nHour,
                    UINT& nMinute)
{
    DDX_Text(pDX, ids.nYear, nYear);
    DDV_MinMaxUInt(pDX, nYear, 1970, 2036);
    DDX_Text(pDX, ids.nMonth, nMonth);
    DDV_MinMaxUInt(pDX, nMonth, 1, 12);
    DDX_Text(pDX, ids.nDay, nDay);
    // The year and month must be exchanged before the day, whose upper limit is worked out from
    // them: 29 passes for month 2 of 2024 but not of 2023.
    DDV_MinMaxUInt(pDX, nDay, 1, UINT(CPeriodStatDlg::DaysInMonth(int(nYear), int(nMonth))));
    DDX_Text(pDX, ids.nHour, nHour);
    DDV_MinMaxUInt(pDX, nHour, 0, 23);
    DDX_Text(pDX, ids.nMinute, nMinute);
    DDV_MinMaxUInt(pDX, nMinute, 0, 59);
}
} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CPeriodStatDlg, CDialog)
    ON_BN_CLICKED(IDC_PERIODSTAT_TIMEOFDAY, OnTimeOfDay)
    ON_BN_CLICKED(IDC_PERIODSTAT_DATES, OnDates)
END_MESSAGE_MAP()
// clang-format on

CPeriodStatDlg::CPeriodStatDlg(CWnd* pParent)
    : CDialog(IDD_PERIODSTAT, pParent), m_nChoice(1), m_nFromYear(0), m_nFromMonth(0), m_nFromDay(0), m_nFromHour(0),
      m_nFromMinute(0), m_nToYear(0), m_nToMonth(0), m_nToDay(0), m_nToHour(0), m_nToMinute(0)
{
    SYSTEMTIME now;
    AfxGetClockLocalTime(&now);
    m_nToYear = now.wYear;
    m_nToMonth = now.wMonth;
    m_nToDay = now.wDay;
    // Before 15:00 the current time is offered as the end, from then on 15:00 itself: 14:20 stays
    // 14:20, 16:45 becomes 15:00.
    if (now.wHour < PERIODSTAT_CLOSE_HOUR)
    {
        m_nToHour = now.wHour;
        m_nToMinute = now.wMinute;
    }
    else
    {
        m_nToHour = PERIODSTAT_CLOSE_HOUR;
        m_nToMinute = 0;
    }
    // The same day a year earlier; 29 February becomes the 28th.
    m_nFromYear = now.wYear - 1;
    m_nFromMonth = now.wMonth;
    m_nFromDay = now.wDay;
    const int nDays = DaysInMonth(int(m_nFromYear), int(m_nFromMonth));
    if (int(m_nFromDay) > nDays)
        m_nFromDay = UINT(nDays);
    m_nFromHour = 9;
    m_nFromMinute = 30;
}

int CPeriodStatDlg::DaysInMonth(int nYear, int nMonth)
{
    // A month outside 1-12 is refused on its own field; the day keeps the widest range.
    const int nDays = AfxGetDaysInMonth(nYear, nMonth);
    return nDays != 0 ? nDays : 31;
}

void CPeriodStatDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Both moments are exchanged whatever the choice, so disabled fields are range-checked too and
    // still supply their part of the results.
    ExchangeMoment(pDX, kFromFields, m_nFromYear, m_nFromMonth, m_nFromDay, m_nFromHour, m_nFromMinute);
    ExchangeMoment(pDX, kToFields, m_nToYear, m_nToMonth, m_nToDay, m_nToHour, m_nToMinute);
}

BOOL CPeriodStatDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CheckRadioButton(IDC_PERIODSTAT_TIMEOFDAY, IDC_PERIODSTAT_DATES, IDC_PERIODSTAT_DATES);
    m_nChoice = 1;
    // CheckRadioButton sends no click notification, so OnDates does not run here and the fields
    // have to be enabled by hand.
    EnableFields(TRUE);
    return TRUE;
}

void CPeriodStatDlg::EnableFields(BOOL bDates)
{
    for (UINT nID : kDateFields)
        if (CWnd* pField = GetDlgItem(nID))
            pField->EnableWindow(bDates);
    for (UINT nID : kTimeFields)
        if (CWnd* pField = GetDlgItem(nID))
            pField->EnableWindow(!bDates);
}

void CPeriodStatDlg::OnTimeOfDay()
{
    m_nChoice = 0;
    EnableFields(FALSE);
}

void CPeriodStatDlg::OnDates()
{
    m_nChoice = 1;
    EnableFields(TRUE);
}

void CPeriodStatDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_nChoice = IsDlgButtonChecked(IDC_PERIODSTAT_TIMEOFDAY) ? 0 : 1;
    // Times of day compare as minutes, 9:30 being 570 and 15:00 being 900. Dates are packed so
    // that a later date gives a larger number: 29 February 2024 gives 1036381 and 1 March 2024
    // gives 1036385. Equal ends pass in both cases.
    BOOL bLater;
    if (m_nChoice == 0)
        bLater = m_nFromHour * 60 + m_nFromMinute > m_nToHour * 60 + m_nToMinute;
    else
        bLater = (m_nFromYear * 16 + m_nFromMonth) * 32 + m_nFromDay > (m_nToYear * 16 + m_nToMonth) * 32 + m_nToDay;
    if (bLater)
    {
        AfxMessageBox(kStartAfterEnd, MB_OK);
        return;
    }
    // The last argument, -1, leaves it to the runtime to decide whether daylight saving time
    // applies.
    m_timeEnd = CTime(int(m_nToYear), int(m_nToMonth), int(m_nToDay), int(m_nToHour), int(m_nToMinute), 0, -1);
    const int nStartYear = m_nChoice == 0 ? PERIODSTAT_TIMEOFDAY_YEAR : int(m_nFromYear);
    // The mark year may lack the start's day (29 February): its last day then.
    int nStartDay = int(m_nFromDay);
    // A start on 29 February with the time-of-day choice is moved to the 28th here, since 2037 is
    // not a leap year.
    if (nStartDay > DaysInMonth(nStartYear, int(m_nFromMonth)))
        nStartDay = DaysInMonth(nStartYear, int(m_nFromMonth));
    m_timeStart = CTime(nStartYear, int(m_nFromMonth), nStartDay, int(m_nFromHour), int(m_nFromMinute), 0, -1);
    EndDialog(IDOK);
}
