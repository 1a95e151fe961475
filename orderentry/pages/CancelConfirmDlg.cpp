/*
 * Exchanges an order number between its dialog field and m_dwOrderNo, and destroys a window that
 * still exists at destruction.
 */
#include "CancelConfirmDlg.h"

#include "DataExchange.h"
#include "OrderListIds.h"

CCancelConfirmDlg::CCancelConfirmDlg(CWnd* pParent) : CDialog(IDD_CANCEL_CONFIRM, pParent), m_dwOrderNo(0) {}

CCancelConfirmDlg::~CCancelConfirmDlg()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

void CCancelConfirmDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CANCEL_ORDER_NO, m_dwOrderNo);
}
