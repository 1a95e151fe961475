// The tick table's column dialog.
#include "GraphOptionDlg.h"

#include "ChartIds.h"
#include "DataExchange.h"

// Entry i belongs to m_bChecks[i]; both CheckOf and DoDataExchange rely on this pairing, so a
// reordering here changes what each flag means.
const UINT CGraphOptionDlg::s_nControls[13] = {
    IDC_GRAPH_OPTION_DATE,      IDC_GRAPH_OPTION_TIME,      IDC_GRAPH_OPTION_PRICE,    IDC_GRAPH_OPTION_VOLUME,
    IDC_GRAPH_OPTION_TOTAL_OI,  IDC_GRAPH_OPTION_SETTLE,    IDC_GRAPH_OPTION_OI,       IDC_GRAPH_OPTION_OPENING,
    IDC_GRAPH_OPTION_CLOSING,   IDC_GRAPH_OPTION_OPEN_CLOSE, IDC_GRAPH_OPTION_AMOUNT,  IDC_GRAPH_OPTION_BID_TOTAL,
    IDC_GRAPH_OPTION_ASK_TOTAL};

// Starts with every column ticked and a futures table; m_bFutures is read in OnInitDialog, so a
// caller must set it before the dialog opens.
CGraphOptionDlg::CGraphOptionDlg(CWnd* pParent) : CDialog(IDD_GRAPH_OPTION, pParent), m_bFutures(1)
{
    for (int& b : m_bChecks)
        b = 1;
}

// The pointer leads into this dialog's own m_bChecks, so it is good only while the dialog object
// lives.
int* CGraphOptionDlg::CheckOf(UINT nControl)
{
    for (int i = 0; i < 13; i++)
        if (s_nControls[i] == nControl)
            return &m_bChecks[i];
    return NULL;
}

void CGraphOptionDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < 13; i++)
        DDX_Check(pDX, (int)s_nControls[i], m_bChecks[i]);
}

BOOL CGraphOptionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    static const UINT kStockOnly[] = {IDC_GRAPH_OPTION_AMOUNT, IDC_GRAPH_OPTION_ASK_TOTAL, IDC_GRAPH_OPTION_BID_TOTAL};
    static const UINT kFuturesOnly[] = {IDC_GRAPH_OPTION_OPENING, IDC_GRAPH_OPTION_OI,      IDC_GRAPH_OPTION_TOTAL_OI,
                                        IDC_GRAPH_OPTION_SETTLE,  IDC_GRAPH_OPTION_CLOSING, IDC_GRAPH_OPTION_OPEN_CLOSE};
    auto disable = [this](const UINT* pIds, size_t n) {
        for (size_t i = 0; i < n; i++)
            if (CWnd* pItem = GetDlgItem((int)pIds[i]))
                pItem->EnableWindow(FALSE);
    };
    // Just the value 1 selects futures. Date, time, price and volume are in neither list and stay
    // enabled; disabling a box leaves its flag in m_bChecks unchanged.
    if (m_bFutures == 1)
        disable(kStockOnly, sizeof(kStockOnly) / sizeof(kStockOnly[0]));
    else
        disable(kFuturesOnly, sizeof(kFuturesOnly) / sizeof(kFuturesOnly[0]));
    return TRUE;
}
