#pragma once
// The dialogs over the bars of a stretch of a chart: the table of the bars
// (with a copy to the clipboard and temp.txt), the question for a time range,
// and the statistics of a range.
#include "Dialog.h"
#include "GoodsMainInfo.h"
#include "ListCtrl.h"
#include "PeriodRecord.h"
#include "String.h"
#include "Time.h"

class CViewDataDlg : public CDialog
{
public:
    CViewDataDlg(int nCount, CPeriodRecord* pRecords, int nPeriod, int nDecimals, CGoodsMainInfo goods,
                 CWnd* pParent);

    CListCtrl m_lstBars;
    CString m_strStart;
    CString m_strEnd;
    int m_nCount;
    CPeriodRecord* m_pRecords; // the caller's
    int m_nPeriod;             // minutes; 1440 and above: days
    CString m_strText;
    CGoodsMainInfo m_goods;
    int m_nDecimals;
    float m_fScale;
    CString m_strNumFmt; // "%.2f" for two decimals

    virtual BOOL OnInitDialog() override;
    void OnCopy();
    void OnClose();

    // 0 none, 1 volume and open interest, 2 volume and amount.
    int GetVolumeColumns() const;
    // The tab-separated text of the copy; empty for goods that copy nothing.
    CString GetCopyText() const;

    // How the copy gets its heap block (malloc unless a test puts in one that
    // fails); returns the previous one.
    typedef void* (*PFN_COPY_BLOCK)(size_t nBytes);
    static PFN_COPY_BLOCK SetCopyBlockAllocator(PFN_COPY_BLOCK pfnAlloc);

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
};

class CTimeRangeDlg : public CDialog
{
public:
    explicit CTimeRangeDlg(CWnd* pParent);

    CTime m_timeStart;
    CTime m_timeEnd;
    int m_nStartYear, m_nStartMonth, m_nStartDay, m_nStartHour, m_nStartMinute, m_nStartSecond;
    int m_nEndYear, m_nEndMonth, m_nEndDay, m_nEndHour, m_nEndMinute, m_nEndSecond;

    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
};

class CRangeStatDlg : public CDialog
{
public:
    explicit CRangeStatDlg(CWnd* pParent);
    virtual ~CRangeStatDlg() override;

    int m_bTurnover; // show the turnover
    int m_nPeriod;
    CTime m_timeStart;
    CTime m_timeEnd;
    int m_nCount;
    int m_nDecimals;
    // Circulating shares times 100; 64 bits so that the caller's product fits.
    LONGLONG m_nCirculation;
    // Statistics in doubles: volume sums beyond 2^24 keep their digits.
    double m_fOpen, m_fHigh, m_fLow, m_fClose, m_fVolume, m_fAmount, m_fChangePct, m_fAmplitude, m_fAverage,
        m_fTurnover, m_fChange;
    CPeriodRecord* m_pRecords; // allocated with new[]; the dialog frees it

    virtual BOOL OnInitDialog() override;
    void ComputeStats();
    CString FormatRange() const;
};
