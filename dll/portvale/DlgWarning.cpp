/*
 * Reads a text file into one string when the dialog opens and shows it in a single control; if the
 * file cannot be opened, the dialog still appears, without that text.
 */
#include "DlgWarning.h"

#include "DataExchange.h"
#include "LoginIds.h"
#include "PortvaleIds.h"
#include "StdioFile.h"

CDlgWarning::CDlgWarning(CWnd* pParent) : CDialog(IDD_WARNING_DIALOG, pParent) {}

CDlgWarning::~CDlgWarning() {}

void CDlgWarning::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_WARNING_TEXT, m_strText);
}

BOOL CDlgWarning::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString strCaption;
    strCaption.LoadString(IDS_HOST_WARNING_CAPTION);
    SetWindowText(strCaption);
    CStdioFile file;
    if (file.Open("warning.txt", CFile::modeRead | CFile::typeText))
    {
        try
        {
            // ReadString strips the line end, so the pair an edit control needs is put back after
            // each line.
            CString strLine;
            while (file.ReadString(strLine))
                m_strText += strLine + "\r\n";
        }
        catch (CException* e)
        {
            // A read error ends the loop, and the lines gathered so far are still shown.
            e->Delete();
        }
        UpdateData(FALSE);
        file.Close();
    }
    return TRUE;
}
