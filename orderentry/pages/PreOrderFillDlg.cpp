/*
 * Lets the user fill in the lots and price of a stored order. The caller copies the order into
 * m_order before DoModal; the start-up turns its volume and price into the two edit texts, the
 * data exchange takes them back on OK, and the caller reads the two strings. m_order is never
 * written here.
 */
#include "PreOrderFillDlg.h"

#include "DataExchange.h"
#include "OrderChecks.h"
#include "OrderListIds.h"
#include "OrderTexts.h"

// clang-format off
BEGIN_MESSAGE_MAP(CPreOrderFillDlg, CDialog)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()
// clang-format on

CPreOrderFillDlg::CPreOrderFillDlg(CWnd* pParent) : CDialog(IDD_PREORDER_FILL, pParent)
{
    memset(&m_order, 0, sizeof(m_order));
}

void CPreOrderFillDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FILL_QUANTITY, m_strQuantity);
    DDV_OrderLots(pDX, m_strQuantity, 1000000, "", 0, TRUE);
    DDX_OptionalNumber(pDX, IDC_FILL_PRICE, m_strPrice, TRUE);
    DDV_OrderPrice(pDX, m_strPrice, 100000);
}

BOOL CPreOrderFillDlg::OnInitDialog()
{
    // The whole quantity (a stored order may hold more than 16 bits of it).
    m_strQuantity.Format("%u", (unsigned)m_order.m_dwVolume);
    m_strPrice = Gf_GetTradeText(m_order.m_szPrice);
    // The two texts must be set before this call: the base class runs the data exchange that
    // copies them into the edits.
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_FILL_CUSTOMER, Gf_GetTradeText(m_order.m_szCustomer));
    SetDlgItemText(IDC_FILL_DIRECTION, Gf_SideTextOfFlags(m_order.m_byFlags));
    SetDlgItemText(IDC_FILL_CONTRACT, Gf_GetTradeText(m_order.m_szContract));
    SetDlgItemText(IDC_FILL_OPEN_CLOSE, Gf_OpenCloseTextOfFlags(m_order.m_byFlags));
    SetDlgItemText(IDC_FILL_HEDGE, Gf_HedgeTextOfFlags(m_order.m_byFlags));
    return TRUE;
}

void CPreOrderFillDlg::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    if (!bShow)
        return;
    // The focus goes to what is missing, the quantity first when both are.
    CString strPrice = m_strPrice;
    strPrice.Trim();
    if (m_order.m_dwVolume == 0)
        GotoDlgCtrl(GetDlgItem(IDC_FILL_QUANTITY));
    else if (strPrice.IsEmpty())
        GotoDlgCtrl(GetDlgItem(IDC_FILL_PRICE));
}

BOOL CPreOrderFillDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && m_hWnd != nullptr)
    {
        CWnd* pFocus = CWnd::GetFocus();
        // The arrow keys walk the tab order, up backwards, and are swallowed so that the focused
        // control does not get them.
        if (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN)
        {
            if (CWnd* pNext = GetNextDlgTabItem(pFocus, pMsg->wParam == VK_UP))
                GotoDlgCtrl(pNext);
            return TRUE;
        }
        if (pMsg->wParam == VK_RETURN)
        {
            // Enter acts as Tab except on the OK and Cancel buttons, so Enter in an edit does not
            // close the dialog half filled.
            const int nId = pFocus != nullptr ? pFocus->GetDlgCtrlID() : 0;
            if (nId != IDOK && nId != IDCANCEL)
            {
                if (CWnd* pNext = GetNextDlgTabItem(pFocus, FALSE))
                    GotoDlgCtrl(pNext);
                return TRUE;
            }
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}
