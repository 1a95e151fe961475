#pragma once
// CPeriodStatDlg (template 217): the period of the quote pane's period
// statistics, either a time of day (start and end hour and minute) or a span
// of dates. A time-of-day start carries the year 2037, which the fields cannot
// hold, as its mark.
#include "Dialog.h"
#include "Time.h"

// The start of a time-of-day period is in this year.
const int PERIODSTAT_TIMEOFDAY_YEAR = 2037;
// The end time of day offered from this hour on.
const int PERIODSTAT_CLOSE_HOUR = 15;

class CPeriodStatDlg : public CDialog
{
public:
    explicit CPeriodStatDlg(CWnd* pParent = NULL);

    // The results after OK.
    CTime m_timeStart;
    CTime m_timeEnd;

    // The fields (unsigned numbers) and the choice: 0 time of day, 1 dates.
    int m_nChoice;
    UINT m_nFromYear, m_nFromMonth, m_nFromDay, m_nFromHour, m_nFromMinute;
    UINT m_nToYear, m_nToMonth, m_nToDay, m_nToHour, m_nToMinute;

    // Days of a month (1 to 12) of a year.
    static int DaysInMonth(int nYear, int nMonth);

    virtual void OnOK() override;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    // Date fields enabled and time fields disabled for the dates, the reverse for a time of day.
    void EnableFields(BOOL bDates);

    afx_msg void OnTimeOfDay();
    afx_msg void OnDates();
    DECLARE_MESSAGE_MAP()
};
