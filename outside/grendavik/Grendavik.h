#pragma once
// CGrendavik: the history data download dialog, modal, built from a template
// in memory. The caller gives it the data folder, the server's host and its
// two ports before DoModal, and the source it downloads through: the goods of
// an exchange or of the current group, each fetched as day and 1-minute bars
// into the history files the charts read. The download runs one goods and
// period at a time between the dialog's messages, so the progress bar moves
// and Cancel stops it after the goods at hand; a lost link stops it with a
// message.
#include "Dialog.h"
#include "GrendavikDefs.h"
#include "String.h"

#include <vector>

// Results of IGrendavikSource::DownloadHistory below 0.
const int GRENDAVIK_LINK_LOST = -1; // no answer: the link to the server is gone
const int GRENDAVIK_REFUSED = -2;   // the goods has no history file (unknown goods, unsafe code)

// What the dialog downloads through: the terminal's goods lists and its
// history request.
class IGrendavikSource
{
public:
    virtual ~IGrendavikSource() {}
    // The exchanges offered: codes and names in the order shown.
    virtual void GetExchanges(std::vector<BYTE>& arCodes, std::vector<CString>& arNames) = 0;
    // The goods ids of an exchange, in table order.
    virtual void GetExchangeGoods(BYTE byExchange, std::vector<WORD>& arGoods) = 0;
    // The current goods group: its name (empty when there is none) and goods.
    virtual CString GetGroupName() = 0;
    virtual void GetGroupGoods(std::vector<WORD>& arGoods) = 0;
    // The code of a goods for the progress line.
    virtual CString GetGoodsCode(WORD wGoodsId) = 0;
    // Fetches the history of one goods and period (1 or 1440 minutes) from the
    // server into its history file: the records stored (0: the server has
    // none), or GRENDAVIK_LINK_LOST, GRENDAVIK_REFUSED.
    virtual int DownloadHistory(CWnd* pWnd, WORD wGoodsId, int nPeriod) = 0;
};

class GRENDAVIK_API CGrendavik : public CDialog
{
public:
    explicit CGrendavik(CWnd* pParent = nullptr);
    virtual ~CGrendavik();

    void setDataPath(LPCTSTR lpszPath);
    void setHost(LPCTSTR lpszHost);
    void setPorts(int nPort, int nPort2);
    // The source of goods lists and history; without one the dialog only shows
    // its settings and Start reports that nothing can be downloaded.
    void setSource(IGrendavikSource* pSource) { m_pSource = pSource; }
    const CString& GetDataPath() const { return m_strDataPath; }
    const CString& GetHost() const { return m_strHost; }
    int GetPort() const { return m_nPort; }
    int GetPort2() const { return m_nPort2; }
    IGrendavikSource* GetSource() const { return m_pSource; }

    // The library's version text (at most 15 characters); nothing for NULL.
    void GetVersion(char* pszBuffer) const;

    virtual INT_PTR DoModal() override;
    virtual BOOL OnInitDialog() override;

    // The state of the download: nothing run yet, running, finished, cancelled,
    // stopped by a lost link.
    enum DownloadState
    {
        DOWNLOAD_IDLE,
        DOWNLOAD_RUNNING,
        DOWNLOAD_DONE,
        DOWNLOAD_CANCELLED,
        DOWNLOAD_LINK_LOST
    };
    DownloadState GetDownloadState() const { return m_nState; }
    // Goods and periods done of the jobs of the last start, and records stored.
    int GetJobsDone() const { return m_nJobsDone; }
    int GetJobCount() const { return int(m_arJobs.size()); }
    long GetRecordsStored() const { return m_nRecordsStored; }

    // Controls.
    static const UINT IDC_GRENDAVIK_TEXT = 1001;
    static const UINT IDC_GRENDAVIK_EXCHANGE = 1002;
    static const UINT IDC_GRENDAVIK_EXCHANGE_LIST = 1003;
    static const UINT IDC_GRENDAVIK_GROUP = 1004;
    static const UINT IDC_GRENDAVIK_GROUP_NAME = 1005;
    static const UINT IDC_GRENDAVIK_DAY = 1006;
    static const UINT IDC_GRENDAVIK_MINUTE = 1007;
    static const UINT IDC_GRENDAVIK_PROGRESS = 1008;
    static const UINT IDC_GRENDAVIK_STATUS = 1009;
    // Posted to itself for the next goods and period.
    static const UINT WM_GRENDAVIK_STEP = WM_APP + 71;

protected:
    virtual void OnOK() override;
    virtual void OnCancel() override;
    afx_msg LRESULT OnDownloadStep(WPARAM wParam, LPARAM lParam);

private:
    struct Job
    {
        WORD wGoodsId;
        int nPeriod;
    };
    CString m_strDataPath;
    CString m_strHost;
    int m_nPort;
    int m_nPort2;
    IGrendavikSource* m_pSource;
    std::vector<WORD> m_template;
    std::vector<BYTE> m_arExchanges;
    std::vector<Job> m_arJobs;
    size_t m_nNextJob;
    int m_nJobsDone;
    long m_nRecordsStored;
    int m_nGoodsWithoutData;
    DownloadState m_nState;
    BOOL m_bCancelAsked;

    void BuildTemplate();
    void SetStatus(LPCTSTR lpszText);
    // Controls of the choice enabled or not while a download runs.
    void EnableChoice(BOOL bEnable);
    void FinishDownload(DownloadState nState);

    DECLARE_MESSAGE_MAP()
};
