#pragma once
// CGrendavik: the history data download dialog, modal, built from a template
// in memory. The caller gives it the data folder, the server's host and its
// two ports before DoModal; it shows them and answers OK or Cancel. The
// download itself comes with the history download command.
#include "Dialog.h"
#include "GrendavikDefs.h"
#include "String.h"

#include <vector>

class GRENDAVIK_API CGrendavik : public CDialog
{
public:
    explicit CGrendavik(CWnd* pParent = nullptr);
    virtual ~CGrendavik();

    void setDataPath(LPCTSTR lpszPath);
    void setHost(LPCTSTR lpszHost);
    void setPorts(int nPort, int nPort2);
    const CString& GetDataPath() const { return m_strDataPath; }
    const CString& GetHost() const { return m_strHost; }
    int GetPort() const { return m_nPort; }
    int GetPort2() const { return m_nPort2; }

    // The library's version text (at most 15 characters); nothing for NULL.
    void GetVersion(char* pszBuffer) const;

    virtual INT_PTR DoModal() override;
    virtual BOOL OnInitDialog() override;

    // The control that shows the folder, host and ports.
    static const UINT IDC_GRENDAVIK_TEXT = 1001;

private:
    CString m_strDataPath;
    CString m_strHost;
    int m_nPort;
    int m_nPort2;
    std::vector<WORD> m_template;
    void BuildTemplate();
};
