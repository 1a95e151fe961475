// The order entry page: start-up, the choice lists and their flag bits, the
// keys of the input order, the contract and quantity fields, the trade codes,
// activation and layout. Sending and storing are in OrderPageSend.cpp.
#include "OrderPage.h"

#include "CantrelGlobals.h"
#include "DataExchange.h"
#include "ModalAnswerer.h"
#include "OrderChecks.h"
#include "OrderTexts.h"
#include "TradeLog.h"
#include "TradePages.h"
#include "TradeSession.h"
#include "TradeSettings.h"

#include <string.h>

// Keeps the order form's controls, its member texts and the flag bits of m_order in step while the
// trader moves through one futures order. Start-up fills the choice lists, prepares the customer
// and contract lists and shows the orders already known. Typing a contract can expand a digit into
// a variety code and requests the quote; leaving the field settles the spelling and rebuilds the
// trade codes for its exchange; entering the quantity asks for the position limits. The handlers
// that write the contract edit share m_bInContractChange, so that their own writes do not start
// the change handler again. Many methods test m_hWnd first because they can be called without a
// window, and then only the members change.
IMPLEMENT_DYNCREATE(COrderPage, CTradePage)

namespace
{
const int TRADE_CODE_ITEM_TEXT = 10;
}

// clang-format off
BEGIN_MESSAGE_MAP(COrderPage, CTradePage)
    ON_BN_CLICKED(IDC_ORDER_SEND, OnSendButton)
    ON_BN_CLICKED(IDC_ORDER_STORE, OnStoreButton)
    ON_CBN_SELCHANGE(IDC_ORDER_BUY_SELL, OnDirectionChanged)
    ON_CBN_SELCHANGE(IDC_ORDER_OPEN_CLOSE, OnOpenCloseChanged)
    ON_CBN_SELCHANGE(IDC_ORDER_HEDGE, OnHedgeChanged)
    ON_EN_CHANGE(IDC_ORDER_CONTRACT, OnContractChange)
    ON_EN_SETFOCUS(IDC_ORDER_CONTRACT, OnContractSetFocus)
    ON_EN_KILLFOCUS(IDC_ORDER_CONTRACT, OnContractKillFocus)
    ON_EN_KILLFOCUS(IDC_ORDER_CUSTOMER, OnCustomerKillFocus)
    ON_EN_SETFOCUS(IDC_ORDER_QUANTITY, OnLotsSetFocus)
    ON_EN_KILLFOCUS(IDC_ORDER_QUANTITY, OnLotsKillFocus)
    ON_EN_SETFOCUS(IDC_ORDER_PRICE, OnPriceSetFocus)
    ON_EN_KILLFOCUS(IDC_ORDER_PRICE, OnPriceKillFocus)
    ON_NOTIFY(NM_DBLCLK, IDC_ORDER_LIST, OnOrderListDblClk)
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_ORDER_LIST, OnOrderListColumnClick)
    ON_NOTIFY(LVN_GETDISPINFO, IDC_ORDER_LIST, OnOrderListGetDispInfo)
    ON_NOTIFY(LVN_ODFINDITEM, IDC_ORDER_LIST, OnOrderListFindItem)
    ON_WM_SIZE()
    ON_WM_SHOWWINDOW()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()
// clang-format on

COrderPage::COrderPage()
    : CTradePage(IDD_ORDER_PAGE, "&1下单"), m_batchOrders(10), m_bQuoteValid(0), m_bPriceFromQuote(0),
      m_pPendingAvailability(nullptr), m_quoteTextColor(RGB(0, 0, 0)), m_nTradeCodeSelection(-1),
      m_bInContractChange(FALSE), m_bClearing(FALSE)
{
    memset(&m_order, 0, sizeof(m_order));
    // Set after the clearing, which would otherwise wipe the status.
    m_order.m_byStatus = TRADE_STATUS_WAITING;
    if (g_ClientMode == 7)
        m_strCustomer = g_OwnAccount;
}

COrderPage::~COrderPage() {}

// ---- Data exchange and start-up -------------------------------------------------------------

void COrderPage::DoDataExchange(CDataExchange* pDX)
{
    CTradePage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ORDER_CUSTOMER, m_strCustomer);
    // Each check must directly follow the exchange of its own field: it finds the edit through the
    // context's last control, both for the text limit on loading and for the focus after a
    // failure.
    DDV_CustomerNo(pDX, m_strCustomer, 8);
    DDX_Text(pDX, IDC_ORDER_CONTRACT, m_strContract);
    // On saving, a successful check also replaces the text by the list's spelling and sets
    // g_CurContract, so code that runs after the exchange can rely on both.
    DDV_ContractCode(pDX, m_strContract, 8);
    // Read only on saving. Loading does not write the box, because its entries and selection come
    // from m_tradeCodes through ShowTradeCodes and SelectTradeCode.
    if (pDX->m_bSaveAndValidate)
        GetDlgItemText(IDC_ORDER_TRADE_CODE, m_strTradeCode);
    // Exchanged without a check, so an empty or wrong quantity does not stop the exchange here;
    // CheckSendValues looks at it before a send.
    DDX_Text(pDX, IDC_ORDER_QUANTITY, m_strLots);
    struct
    {
        int nId;
        CString* pText;
    } const quotes[] = {
        {IDC_ORDER_ASK_PRICE, &m_strAskPrice},   {IDC_ORDER_ASK_VOLUME, &m_strAskVolume},
        {IDC_ORDER_LIMIT_UP, &m_strLimitUp},     {IDC_ORDER_BID_PRICE, &m_strBidPrice},
        {IDC_ORDER_BID_VOLUME, &m_strBidVolume}, {IDC_ORDER_LIMIT_DOWN, &m_strLimitDown},
    };
    for (const auto& quote : quotes)
    {
        DDX_Text(pDX, quote.nId, *quote.pText);
        DDV_MaxChars(pDX, *quote.pText, 10);
    }
}

BOOL COrderPage::OnInitDialog()
{
    CTradePage::OnInitDialog();
    // The boxes must be attached before FillChoiceCombos, which skips a box without a window. The
    // choice handlers treat such a box as having no selection.
    m_directionBox.SubclassDlgItem(IDC_ORDER_BUY_SELL, this);
    m_openCloseBox.SubclassDlgItem(IDC_ORDER_OPEN_CLOSE, this);
    m_hedgeBox.SubclassDlgItem(IDC_ORDER_HEDGE, this);
    m_tradeCodeBox.SubclassDlgItem(IDC_ORDER_TRADE_CODE, this);

    // Comes before the self-service branch below, which writes the customer into the record;
    // clearing later would lose it.
    memset(&m_order, 0, sizeof(m_order));
    m_order.m_byStatus = TRADE_STATUS_WAITING;
    m_bPriceFromQuote = 0;
    FillChoiceCombos();

    if (g_ClientMode == 7)
    {
        // Self-service mode does not ask for a customer list here. The own account is made a list
        // entry instead, because the customer check accepts only customers found in
        // g_CustomerList.
        TradeCustomer own;
        memset(&own, 0, sizeof(own));
        Gf_SetTradeText(own.m_szAccount, g_OwnAccount);
        Gf_SetTradeText(own.m_szCustomer, g_OwnAccount);
        Gf_SetTradeText(own.m_szAccount2, g_OwnAccount);
        m_strCustomer = g_OwnAccount;
        Gf_SetTradeText(m_order.m_szCustomer, g_OwnAccount);
        // The customer is fixed to the own account in this mode, so the field takes no input.
        if (CWnd* pCustomer = GetDlgItem(IDC_ORDER_CUSTOMER))
            pCustomer->EnableWindow(FALSE);
        // The login may have listed the own account already.
        if (!Gf_IsOrderCustomer(g_OwnAccount))
            g_CustomerList.AddTail(own);
    }
    else
    {
        g_TradeSession.QueryCustomers(FALSE);
    }
    g_TradeSession.QueryContracts();

    // Nothing is selected yet, so this sets the hedge bit. CheckChoices later runs the handler
    // again with the selection made by then.
    OnHedgeChanged();
    SetupOrderList();
    // The login's answers came before this window: show the day's orders now.
    FillOrderList();
    // Trade codes added before the box had a window exist only in m_tradeCodes; this puts them
    // into the box.
    ShowTradeCodes();
    // Must come after m_strCustomer has been set above, since it copies the member texts into the
    // edits.
    UpdateData(FALSE);
    ShowCustomerField();
    CRect rc;
    GetClientRect(&rc);
    LayoutControls(rc.Width(), rc.Height());
    return TRUE;
}

void COrderPage::FillChoiceCombos()
{
    // The order of the entries is a contract with the choice handlers, which look only at the item
    // index: 0 is buy, open or speculation, and in the open/close list 1 is close today and 2
    // plain close. The codes are indexes into g_OrderCodes and need not ascend: item 1 of the
    // open/close list takes g_OrderCodes[4], item 2 g_OrderCodes[3].
    struct
    {
        CComboBox* pBox;
        int codes[3];
        const char* texts[3];
        int nCount;
    } const lists[] = {
        {&m_directionBox, {0, 1, 0}, {"买入", "卖出", nullptr}, 2},
        {&m_openCloseBox, {2, 4, 3}, {"开仓", "平今", "平仓"}, 3},
        {&m_hedgeBox, {5, 6, 0}, {"投机", "保值", nullptr}, 2},
    };
    for (const auto& list : lists)
    {
        if (list.pBox->m_hWnd == nullptr)
            continue;
        // Emptying first lets the method run again without doubling the entries.
        list.pBox->ResetContent();
        for (int i = 0; i < list.nCount; ++i)
        {
            CString strEntry;
            // If g_OrderCodes[0] were '1', the first entry would read "1.买入".
            strEntry.Format("%c.%s", g_OrderCodes[list.codes[i]], list.texts[i]);
            list.pBox->AddString(strEntry);
        }
        // No default choice: an unmade choice stays at -1, which CheckChoices can tell from a real
        // one. Setting the selection from code sends no change notification, so the flag bits stay
        // untouched.
        list.pBox->SetCurSel(-1);
    }
}

// ---- Choice lists ---------------------------------------------------------------------------

void COrderPage::OnDirectionChanged()
{
    // A box without a window counts as no selection. Both cases clear the buy bit, which is the
    // same as sell, so the bit alone cannot show that a choice was made.
    const int nSel = m_directionBox.m_hWnd != nullptr ? m_directionBox.GetCurSel() : -1;
    if (nSel == 0)
        m_order.m_byFlags |= TRADE_ORDER_BUY;
    else
        m_order.m_byFlags &= (BYTE)~TRADE_ORDER_BUY;
    // The price is proposed only from a valid quote and, below, only into an empty field, so a
    // typed price is never overwritten here. CheckChoices also calls this handler, so an empty
    // price can be filled at that point too.
    if (!m_bQuoteValid || m_hWnd == nullptr)
        return;
    CString strPrice;
    GetDlgItemText(IDC_ORDER_PRICE, strPrice);
    if (!strPrice.IsEmpty())
        return;
    CString strQuote;
    // A buyer is offered the ask price, a seller or an unmade choice the bid. With ask 3512 and
    // bid 3510, choosing buy writes 3512 and choosing sell writes 3510.
    GetDlgItemText(nSel == 0 ? IDC_ORDER_ASK_PRICE : IDC_ORDER_BID_PRICE, strQuote);
    SetDlgItemText(IDC_ORDER_PRICE, strQuote);
}

void COrderPage::OnOpenCloseChanged()
{
    const int nSel = m_openCloseBox.m_hWnd != nullptr ? m_openCloseBox.GetCurSel() : -1;
    if (nSel == 0)
    {
        m_order.m_byFlags |= TRADE_ORDER_OPEN;
    }
    else if (nSel == 1)
    {
        // Close today is held in two bits: open cleared and close-today set.
        m_order.m_byFlags &= (BYTE)~TRADE_ORDER_OPEN;
        m_order.m_byFlags |= TRADE_ORDER_CLOSE_TODAY;
    }
    else
    {
        // Plain close and no selection both end here with the two bits clear; only the list's
        // selection tells them apart.
        m_order.m_byFlags &= (BYTE) ~(TRADE_ORDER_OPEN | TRADE_ORDER_CLOSE_TODAY);
    }
}

void COrderPage::OnHedgeChanged()
{
    // The bit works the other way round from buy and open: the first entry clears it, while the
    // second entry or no selection sets it.
    const int nSel = m_hedgeBox.m_hWnd != nullptr ? m_hedgeBox.GetCurSel() : -1;
    if (nSel == 0)
        m_order.m_byFlags &= (BYTE)~TRADE_ORDER_HEDGE;
    else
        m_order.m_byFlags |= TRADE_ORDER_HEDGE;
}

BOOL COrderPage::CheckChoices()
{
    // The flags are taken again from the boxes because a selection set from code sends no
    // notification, so the bits could lag behind what is shown.
    OnDirectionChanged();
    OnOpenCloseChanged();
    OnHedgeChanged();
    // A list without a selection would send sell, close or hedge unasked.
    struct
    {
        CComboBox* pBox;
        LPCTSTR pszText;
    } const lists[] = {
        {&m_directionBox, ORDER_TEXT_NO_DIRECTION},
        {&m_openCloseBox, ORDER_TEXT_NO_OPEN_CLOSE},
        {&m_hedgeBox, ORDER_TEXT_NO_HEDGE},
    };
    for (const auto& list : lists)
    {
        // A box without a window is passed over, since no choice could be made in it.
        if (list.pBox->m_hWnd == nullptr || list.pBox->GetCurSel() >= 0)
            continue;
        AfxMessageBox(list.pszText);
        // Moved after the message has closed, because the message box takes the focus while it is
        // open.
        FocusControl(list.pBox->GetDlgCtrlID());
        return FALSE;
    }
    return TRUE;
}

// ---- Keys of the input order ------------------------------------------------------------------

int COrderPage::InputFieldId(int i)
{
    // The table is read only for entries 0 to 4; any other index gives 0.
    return i >= 0 && i < 5 ? g_OrderFieldOrder[i].m_nFieldId : 0;
}

int COrderPage::InputLabelId(int i)
{
    return i >= 0 && i < 5 ? g_OrderFieldOrder[i].m_nLabelId : 0;
}

int COrderPage::FindInputEntry(HWND hWnd) const
{
    // The null test is needed for a correct result: looking up a field that does not exist also
    // gives null, and a null argument would then count as a match.
    if (hWnd == nullptr || m_hWnd == nullptr)
        return -1;
    for (int i = 0; i < 5; ++i)
        if (::GetDlgItem(m_hWnd, g_OrderFieldOrder[i].m_nFieldId) == hWnd)
            return i;
    return -1;
}

BOOL COrderPage::IsShownPage() const
{
    // The sheet hides every page but the one on screen.
    return m_hWnd != nullptr && (::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

BOOL COrderPage::HoldsFocus() const
{
    // This is null while no window of this thread has the focus, for example when another program
    // is in front.
    HWND hFocus = ::GetFocus();
    return IsShownPage() && hFocus != nullptr && (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus));
}

void COrderPage::FocusControl(int nId)
{
    // A page that is not on screen never takes the keyboard.
    if (!IsShownPage())
        return;
    HWND hCtrl = ::GetDlgItem(m_hWnd, nId);
    // Sent as a dialog message instead of setting the focus directly, so that the dialog also
    // updates its default button and selects the text of an edit. TRUE says that the first
    // parameter is a window handle.
    if (hCtrl != nullptr)
        SendMessage(WM_NEXTDLGCTL, (WPARAM)hCtrl, TRUE);
}

BOOL COrderPage::PreTranslateMessage(MSG* pMsg)
{
    // Tested before the focus, so a double click is offered to the quote box even when the
    // keyboard is elsewhere.
    if (pMsg->message == WM_LBUTTONDBLCLK && PickQuoteColor(pMsg))
        return TRUE;
    // Keys of a hidden page belong to the page on screen: the sheet moves them there.
    if (pMsg->message != WM_KEYDOWN || !HoldsFocus())
        return CTradePage::PreTranslateMessage(pMsg);
    const WPARAM k = pMsg->wParam;
    HWND hFocus = ::GetFocus();
    const BOOL bShift = ::GetKeyState(VK_SHIFT) < 0;
    if (k == VK_F1)
    {
        FocusControl(IDC_ORDER_CONTRACT);
        return TRUE;
    }
    // Up and Down act as field keys, so in the lists of the input order they move the focus and do
    // not change the selection.
    const BOOL bForward = k == VK_RETURN || k == VK_DOWN || (k == VK_TAB && !bShift);
    const BOOL bBack = k == VK_UP || (k == VK_TAB && bShift);
    if (bForward)
    {
        if (hFocus == ::GetDlgItem(m_hWnd, IDC_ORDER_TRADE_CODE))
        {
            FocusControl(InputFieldId(0));
            return TRUE;
        }
        // For a control outside the input order this is -1 and the key goes on to the base class;
        // Enter on the send button takes that way.
        const int i = FindInputEntry(hFocus);
        if (i >= 0)
        {
            // Leaving the direction list by key runs its handler even without a new selection, so
            // a quote that arrived after the choice can still fill an empty price.
            if (InputFieldId(i) == IDC_ORDER_BUY_SELL)
                OnDirectionChanged();
            // The target if no later entry may be entered. With entries 2 and 3 marked to skip,
            // Enter in entry 1 goes to entry 4; with 2 to 4 marked, it goes to the send button.
            int nNext = IDC_ORDER_SEND;
            for (int j = i + 1; j < 5; ++j)
                if (g_OrderFieldOrder[j].m_bSkip == 0)
                {
                    nNext = InputFieldId(j);
                    break;
                }
            FocusControl(nNext);
            return TRUE;
        }
    }
    else if (bBack)
    {
        if (hFocus == ::GetDlgItem(m_hWnd, IDC_ORDER_SEND))
        {
            FocusControl(InputFieldId(4));
            return TRUE;
        }
        const int i = FindInputEntry(hFocus);
        if (i >= 0)
        {
            // The mirror of the forward search: when all earlier entries are skipped, or there are
            // none, the focus goes to the trade code box above them.
            int nPrevious = IDC_ORDER_TRADE_CODE;
            for (int j = i - 1; j >= 0; --j)
                if (g_OrderFieldOrder[j].m_bSkip == 0)
                {
                    nPrevious = InputFieldId(j);
                    break;
                }
            FocusControl(nPrevious);
            return TRUE;
        }
    }
    return CTradePage::PreTranslateMessage(pMsg);
}

// ---- Fields -----------------------------------------------------------------------------------

void COrderPage::SetSheetHint(LPCTSTR pszText)
{
    if (m_hWnd == nullptr)
        return;
    if (CWnd* pHint = GetHintButton())
        pHint->SetWindowText(pszText);
}

CString COrderPage::GetPriceText()
{
    CString strPrice;
    if (m_hWnd != nullptr)
        GetDlgItemText(IDC_ORDER_PRICE, strPrice);
    // A longer text is cut, not rounded: "12345.678" becomes "12345.6".
    return strPrice.Left(7);
}

void COrderPage::OnCustomerKillFocus()
{
    // Only takes over the text. The list check waits for the data exchange, so the field can be
    // left with an unlisted customer.
    GetDlgItemText(IDC_ORDER_CUSTOMER, m_strCustomer);
}

void COrderPage::OnContractChange()
{
    // Writing the edit below sends its change notification at once, while this handler is still
    // running. The flag ends that nested call, and every later return has to reset it or typing
    // would no longer be handled.
    if (m_bInContractChange)
        return;
    m_bInContractChange = TRUE;
    CString strText;
    GetDlgItemText(IDC_ORDER_CONTRACT, strText);
    m_strContract = strText;
    if (strText.IsEmpty())
    {
        SetDlgItemText(IDC_ORDER_CONTRACT_TAG, "");
        m_bInContractChange = FALSE;
        return;
    }
    CEdit* pEdit = (CEdit*)GetDlgItem(IDC_ORDER_CONTRACT);
    // A leading digit is a shortcut for a stored variety code. If digit 1 stands for "cu", typing
    // "1" gives "cu" and a pasted "12409" gives "cu2409".
    if (strText[0] >= '0' && strText[0] <= '9')
    {
        const int nDigit = strText[0] - '0';
        const CString strCode = Gf_ReadVarietyKey(nDigit);
        // A code led by a digit would expand again on its own change.
        if (!strCode.IsEmpty() && !(strCode[0] >= '0' && strCode[0] <= '9'))
        {
            strText = strCode + strText.Mid(1);
            SetDlgItemText(IDC_ORDER_CONTRACT, strText);
            m_strContract = strText;
            // Replacing the text moves the caret to the start; it is put behind the variety code
            // so that typing continues with the month.
            if (pEdit != nullptr)
                pEdit->SetSel(strCode.GetLength(), strCode.GetLength());
        }
        // Shown for the digit even when its code was empty or could not be expanded.
        const CString strName = Gf_ReadVarietyName(nDigit);
        if (!strName.IsEmpty())
            SetDlgItemText(IDC_ORDER_CONTRACT_TAG, strName);
    }
    // Fewer than five characters are treated as an unfinished code: "cu24" clears the old quote
    // and shows the digit shortcuts again. The handler is called as a plain function; the focus
    // does not move.
    if (strText.GetLength() < 5)
    {
        OnContractSetFocus();
        m_bInContractChange = FALSE;
        return;
    }
    // A longer text that is not listed stays as typed and gives no message, since the trader may
    // still be typing; OnContractKillFocus reports it.
    if (const TradeContract* pContract = Gf_FindContract(strText))
    {
        const CString strCode = Gf_GetTradeText(pContract->m_szContract);
        // The look-up ignores case, so "CU2409" takes the list's "cu2409". The edit is written
        // only when the spelling differs, which leaves the caret alone otherwise.
        if (strCode != strText)
        {
            SetDlgItemText(IDC_ORDER_CONTRACT, strCode);
            if (pEdit != nullptr)
                pEdit->SetSel(strCode.GetLength(), strCode.GetLength());
        }
        m_strContract = strCode;
        g_TradeSession.QueryQuote(strCode);
        SetSheetHint("");
    }
    m_bInContractChange = FALSE;
}

void COrderPage::OnContractSetFocus()
{
    // Lists the digits that have a variety name, so the trader can see which shortcuts
    // OnContractChange will expand.
    CString strHint = "输入 ";
    for (int i = 0; i <= 9; ++i)
    {
        const CString strName = Gf_ReadVarietyName(i);
        if (strName.IsEmpty())
            continue;
        CString strPart;
        strPart.Format("%d:%s   ", i, (LPCTSTR)strName);
        strHint += strPart;
    }
    SetSheetHint(strHint);
    const int quoteIds[] = {IDC_ORDER_ASK_PRICE, IDC_ORDER_ASK_VOLUME, IDC_ORDER_LIMIT_UP,
                            IDC_ORDER_BID_PRICE, IDC_ORDER_BID_VOLUME, IDC_ORDER_LIMIT_DOWN};
    for (int nId : quoteIds)
        SetDlgItemText(nId, "");
    // The members are emptied along with the controls; otherwise the next loading exchange would
    // bring the old quote back.
    m_strAskPrice.Empty();
    m_strAskVolume.Empty();
    m_strLimitUp.Empty();
    m_strBidPrice.Empty();
    m_strBidVolume.Empty();
    m_strLimitDown.Empty();
    SetDlgItemText(IDC_ORDER_QUOTE_BOX, " 行情 ");
}

void COrderPage::SelectPreviousTradeCode(const CString& strPrevious)
{
    const int nCount = (int)m_tradeCodes.size();
    if (nCount == 0)
        return;
    int nSelect = 0;
    // Three codes are tried in the order 1, 2, 0. The comparison is by beginning, so a previous
    // "A1" also matches "A12". With no match or no previous code, item 0 is selected.
    for (int k = 1; k <= nCount; ++k)
    {
        const int i = k % nCount; // from the second item, round to the first
        if (!strPrevious.IsEmpty() && m_tradeCodes[i].Left(strPrevious.GetLength()) == strPrevious)
        {
            nSelect = i;
            break;
        }
    }
    SelectTradeCode(nSelect);
}

void COrderPage::OnContractKillFocus()
{
    CString strEdit;
    GetDlgItemText(IDC_ORDER_CONTRACT, strEdit);
    CString strLog;
    strLog.Format(ORDER_LOG_CONTRACT_LEFT, (LPCTSTR)strEdit);
    g_TradeLog.WriteLine(strLog, TRUE);
    // Cut to the ten characters that Gf_FindContract compares, so the text kept is the text that
    // was looked up.
    CString strText = strEdit.Left(10);
    strText.Trim(" ");
    // The value the look-ups use for an unknown exchange; it stays when the field is empty.
    BYTE byExchange = 32;
    if (!strText.IsEmpty())
    {
        // An unknown contract ends the handler before m_strContract, the trade codes and the focus
        // are touched.
        if (Gf_FindContract(strText) == nullptr)
        {
            AfxMessageBox(ORDER_TEXT_CONTRACT_UNKNOWN);
            return;
        }
        // Called for two results: the exchange code, and the list's spelling, which it writes into
        // strText.
        byExchange = Gf_LookupContract(strText);
    }
    m_strContract = strText.Left(10);
    if (strEdit != m_strContract)
    {
        // The guard keeps this correction of the spelling from requesting the quote a second time.
        m_bInContractChange = TRUE;
        SetDlgItemText(IDC_ORDER_CONTRACT, m_strContract);
        m_bInContractChange = FALSE;
    }
    CString strCustomer;
    GetDlgItemText(IDC_ORDER_CUSTOMER, strCustomer);
    // Comes before the previous code is read, so for this customer no earlier trade code is
    // selected again.
    if (strCustomer == "*")
        ResetTradeCodes();
    // Copied before the list is rebuilt, because ResetTradeCodes empties both the vector and the
    // selection.
    const CString strPrevious = m_nTradeCodeSelection >= 0 ? m_tradeCodes[m_nTradeCodeSelection] : CString();
    if (g_ClientMode == 7)
    {
        // With no trade codes known, the shown list and the focus stay as they are.
        if (g_TradeCodeList.IsEmpty())
            return;
        ResetTradeCodes();
        for (POSITION pos = g_TradeCodeList.GetHeadPosition(); pos != nullptr;)
        {
            const TradeCodeItem& item = g_TradeCodeList.GetNext(pos);
            // Self-service filters the codes already held down to the contract's exchange; the
            // other modes ask the server, and the dispatcher fills the list.
            if (item.m_byExchange == byExchange)
                AddTradeCode(Gf_GetTradeText(item.m_szTradeCode));
        }
    }
    else
    {
        g_TradeSession.QueryTradeCodes(byExchange, strCustomer);
    }
    SelectPreviousTradeCode(strPrevious);
    // The field was left for another field of the page: on to the trade code
    // or the first field of the input order. Left for another page, a click
    // elsewhere or another window, the focus stays where the trader put it.
    if (HoldsFocus() && !m_bClearing)
        FocusControl(GetTradeCodeCount() >= 2 ? IDC_ORDER_TRADE_CODE : InputFieldId(0));
}

void COrderPage::OnLotsSetFocus()
{
    CString strCustomer, strContract;
    GetDlgItemText(IDC_ORDER_CUSTOMER, strCustomer);
    GetDlgItemText(IDC_ORDER_CONTRACT, strContract);
    TradeLQuery query;
    // Fields that are not set below go out as zero bytes.
    memset(&query, 0, sizeof(query));
    query.m_byCode = 1;
    Gf_SetTradeText(query.m_szArg1, strCustomer);
    Gf_SetTradeText(query.m_szArg2, strContract);
    Gf_SetTradeText(query.m_szArg3, GetPriceText());
    // Gf_LookupContract rewrites its argument on a match, so it gets a copy and strContract stays
    // as typed for the closable query.
    CString strLookup = strContract;
    // This byte and the next are the character '0', unlike m_byCode above, which holds the number
    // 1.
    query.m_byKind = '0';
    query.m_byZero142[0] = '0';
    query.m_byZero142[1] = Gf_LookupContract(strLookup);
    Gf_SetTradeText(query.m_szProcedure, ORDER_PROC_MAX_POSITION);
    g_TradeSession.SendLQuery(query, strCustomer);
    SetSheetHint("");
    // The text belongs to the sheet. It is emptied before the closable query, so that nothing from
    // an earlier contract or customer is left in it.
    if (m_pPendingAvailability != nullptr)
        m_pPendingAvailability->Empty();
    // The first query goes out even with blank fields; the closable quantity is asked for only
    // when both customer and contract are given.
    if (strCustomer.IsEmpty() || strContract.IsEmpty())
        return;
    CString strTradeCode;
    GetDlgItemText(IDC_ORDER_TRADE_CODE, strTradeCode);
    // '0' is sent for buy, '1' for sell and also for no selection or a missing box.
    const BYTE byDirection = m_directionBox.m_hWnd != nullptr && m_directionBox.GetCurSel() == 0 ? '0' : '1';
    g_TradeSession.QueryClosable(strCustomer, strContract, byDirection, strTradeCode);
}

void COrderPage::OnLotsKillFocus()
{
    CString strText, strLog;
    GetDlgItemText(IDC_ORDER_QUANTITY, strText);
    strLog.Format(ORDER_LOG_LOTS_LEFT, (LPCTSTR)strText);
    g_TradeLog.WriteLine(strLog, TRUE);
}

void COrderPage::OnPriceSetFocus()
{
    SetSheetHint("");
}

void COrderPage::OnPriceKillFocus()
{
    CString strText, strLog;
    GetDlgItemText(IDC_ORDER_PRICE, strText);
    strLog.Format(ORDER_LOG_PRICE_LEFT, (LPCTSTR)strText);
    g_TradeLog.WriteLine(strLog, TRUE);
}

// ---- Trade codes, customer field, contract text -----------------------------------------------

void COrderPage::ResetTradeCodes()
{
    m_tradeCodes.clear();
    // Reset before ShowTradeCodes, which selects this index in the emptied box.
    m_nTradeCodeSelection = -1;
    ShowTradeCodes();
}

void COrderPage::AddTradeCode(LPCTSTR pszTradeCode)
{
    // The vector and the box must keep the same order, because SelectTradeCode uses one index for
    // both. A null text is stored as an empty entry.
    m_tradeCodes.push_back(CString(pszTradeCode != nullptr ? pszTradeCode : ""));
    if (m_tradeCodeBox.m_hWnd != nullptr)
        m_tradeCodeBox.AddString(m_tradeCodes.back());
}

void COrderPage::SelectTradeCode(int nIndex)
{
    // An index out of range becomes -1, which also clears the box's selection and makes
    // m_strTradeCode empty. Direct indexing of m_tradeCodes elsewhere relies on this check.
    m_nTradeCodeSelection = nIndex >= 0 && nIndex < (int)m_tradeCodes.size() ? nIndex : -1;
    if (m_tradeCodeBox.m_hWnd != nullptr)
        m_tradeCodeBox.SetCurSel(m_nTradeCodeSelection);
    m_strTradeCode = GetTradeCode(m_nTradeCodeSelection);
}

CString COrderPage::GetTradeCode(int nIndex) const
{
    return nIndex >= 0 && nIndex < (int)m_tradeCodes.size() ? m_tradeCodes[nIndex] : CString();
}

void COrderPage::ShowTradeCodes()
{
    if (m_tradeCodeBox.m_hWnd == nullptr)
        return;
    m_tradeCodeBox.ResetContent();
    for (const CString& str : m_tradeCodes)
        m_tradeCodeBox.AddString(str);
    m_tradeCodeBox.SetCurSel(m_nTradeCodeSelection);
}

void COrderPage::SetCustomerName(LPCTSTR pszName)
{
    m_strCustomerName = pszName != nullptr ? pszName : "";
    if (m_hWnd != nullptr)
        SetDlgItemText(IDC_ORDER_OWN_ACCOUNT, m_strCustomerName);
}

CString COrderPage::GetContractText()
{
    // The edit is the leading copy while the window exists; without it the last text taken over is
    // returned.
    if (m_hWnd != nullptr)
        GetDlgItemText(IDC_ORDER_CONTRACT, m_strContract);
    return m_strContract;
}

void COrderPage::SetContractText(LPCTSTR pszText)
{
    m_strContract = pszText != nullptr ? pszText : "";
    if (m_hWnd != nullptr)
    {
        // The flag is set back to FALSE, not to its former value, so this method must not be
        // called from within OnContractChange.
        m_bInContractChange = TRUE;
        SetDlgItemText(IDC_ORDER_CONTRACT, m_strContract);
        m_bInContractChange = FALSE;
    }
}

void COrderPage::EnterContract(LPCTSTR pszText)
{
    // Written silently first, then handled once. If the edit's own notification were let through
    // as well, the quote would be requested twice.
    SetContractText(pszText);
    if (m_hWnd != nullptr)
        OnContractChange();
}

void COrderPage::ShowCustomerField()
{
    if (m_hWnd == nullptr)
        return;
    CWnd* pCustomer = GetDlgItem(IDC_ORDER_CUSTOMER);
    CWnd* pName = GetDlgItem(IDC_ORDER_OWN_ACCOUNT);
    if (pCustomer == nullptr || pName == nullptr)
        return;
    if (g_ClientMode == 7)
    {
        CRect rc;
        pCustomer->GetWindowRect(&rc);
        // A child window is placed in its parent's client coordinates, while GetWindowRect gives
        // screen coordinates.
        ScreenToClient(&rc);
        pName->MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
        // A name from the login takes precedence; while that is empty, the one given through
        // SetCustomerName stays.
        if (!g_CustomerName.IsEmpty())
            m_strCustomerName = g_CustomerName;
        pName->SetWindowText(m_strCustomerName);
        pName->ShowWindow(SW_SHOW);
        pCustomer->ShowWindow(SW_HIDE);
    }
    else
    {
        pName->ShowWindow(SW_HIDE);
        pCustomer->ShowWindow(SW_SHOW);
    }
}

// ---- Activation and layout ------------------------------------------------------------------

BOOL COrderPage::OnSetActive()
{
    const BOOL bResult = CTradePage::OnSetActive();
    if (g_AutoFlushOrder != 0)
    {
        // Emptied only when a fresh query follows; with the setting off, the list keeps its rows.
        EmptyOrderList();
        if (CWnd* pHint = GetHintButton())
            pHint->EnableWindow(FALSE);
        g_TradeSession.QueryOrders();
    }
    SetSheetHint(ORDER_TEXT_PAGE_HINT);
    return bResult;
}

BOOL COrderPage::OnKillActive()
{
    // The typed texts are kept; the page may be left without a check.
    if (m_hWnd != nullptr)
    {
        // Read directly and not through a saving exchange, which would run the customer and
        // contract checks and could hold the trader on the page.
        GetDlgItemText(IDC_ORDER_CUSTOMER, m_strCustomer);
        GetDlgItemText(IDC_ORDER_CONTRACT, m_strContract);
        GetDlgItemText(IDC_ORDER_QUANTITY, m_strLots);
    }
    return TRUE;
}

void COrderPage::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CTradePage::OnShowWindow(bShow, nStatus);
    // Repeated at each showing, so a customer name that became known in the meantime appears.
    if (bShow)
        ShowCustomerField();
}

void COrderPage::OnSize(UINT nType, int cx, int cy)
{
    CTradePage::OnSize(nType, cx, cy);
    LayoutControls(cx, cy);
}

void COrderPage::LayoutControls(int cx, int cy)
{
    if (m_hWnd == nullptr)
        return;
    // Positions and sizes in pixels: the grid of 22 pixels a row holds the
    // controls whole whatever size the dialog font gives them in the template.
    const int FIELD_HEIGHT = 20;
    // Labels start 4 pixels below their fields and are 4 pixels lower in height, so both end on
    // the same line: 6 + 16 = 2 + 20 = 22.
    const int LABEL_HEIGHT = 16;
    auto place = [this](int nId, int x, int y, int nWidth, int nHeight)
    {
        HWND hCtrl = ::GetDlgItem(m_hWnd, nId);
        // A size message can arrive before the controls exist; a missing one is skipped.
        if (hCtrl == nullptr)
            return;
        wchar_t szClass[16] = {};
        ::GetClassNameW(hCtrl, szClass, 16);
        // A combo box's window height includes its dropped list, so the box gets 120 pixels more
        // than the row, and the closed part is sized through the selection field's height.
        if (lstrcmpiW(szClass, L"ComboBox") == 0)
        {
            // The closed box's height follows its selection field's; the list drops below.
            const int nEdge = (int)::SendMessageW(hCtrl, CB_GETITEMHEIGHT, (WPARAM)-1, 0);
            CRect rcBox;
            ::GetWindowRect(hCtrl, &rcBox);
            COMBOBOXINFO info = {sizeof(info)};
            if (::GetComboBoxInfo(hCtrl, &info))
            {
                const int nFrame = info.rcItem.top * 2;
                // Only shrinks a box that is too tall. With 3 pixels of edge the frame is 6; a
                // selection field of 18 makes 24, more than the row's 20, so it is set to 14.
                if (nEdge + nFrame > nHeight && nHeight - nFrame > 0)
                    ::SendMessageW(hCtrl, CB_SETITEMHEIGHT, (WPARAM)-1, nHeight - nFrame);
            }
            ::SetWindowPos(hCtrl, nullptr, x, y, nWidth, nHeight + 120, SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        }
        ::SetWindowPos(hCtrl, nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // Leaves 175 pixels at the right for the input column and 63 at the bottom, and never goes
    // below zero. A client area of 800 by 500 gives a list of 625 by 437.
    if (HWND hList = ::GetDlgItem(m_hWnd, IDC_ORDER_LIST))
        ::MoveWindow(hList, 0, 0, cx - 175 > 0 ? cx - 175 : 0, cy - 63 > 0 ? cy - 63 : 0, TRUE);
    // At a width of 800, labels run from 635 to 697 and fields from 701 to 796, which leaves a gap
    // of 4 pixels between them and at the right edge.
    const int xLabel = cx - 165;
    const int xField = cx - 99;
    const int nLabelWidth = 62;
    const int nFieldWidth = 95;
    place(IDC_ORDER_CUSTOMER_LABEL, xLabel, 6, nLabelWidth, LABEL_HEIGHT);
    place(IDC_ORDER_CUSTOMER, xField, 2, nFieldWidth, FIELD_HEIGHT);
    // The same rectangle as the customer edit, since ShowCustomerField shows only one of the two.
    place(IDC_ORDER_OWN_ACCOUNT, xField, 2, nFieldWidth, FIELD_HEIGHT);
    place(IDC_ORDER_CONTRACT_LABEL, xLabel, 28, nLabelWidth, LABEL_HEIGHT);
    // The contract leaves room for the variety name after it.
    place(IDC_ORDER_CONTRACT, xField, 24, 60, FIELD_HEIGHT);
    place(IDC_ORDER_CONTRACT_TAG, cx - 36, 28, 34, LABEL_HEIGHT);
    place(IDC_ORDER_TRADE_CODE_LABEL, xLabel, 50, nLabelWidth, LABEL_HEIGHT);
    place(IDC_ORDER_TRADE_CODE, xField, 46, nFieldWidth, FIELD_HEIGHT);
    int yLabel = 74;
    // The trade code row starts at 46 and, being a list, takes 24 pixels: 46 + 24 = 70.
    int yField = 70;
    for (int i = 0; i < 5; ++i)
    {
        const int nField = InputFieldId(i);
        place(InputLabelId(i), xLabel, yLabel, nLabelWidth, LABEL_HEIGHT);
        place(nField, xField, yField, nFieldWidth, FIELD_HEIGHT);
        // A list gets 2 pixels more than an edit, wherever the input order puts it. With all three
        // lists among the five entries, the rows end at 70 + 5 * 22 + 3 * 2 = 186 and the buttons
        // start at 188.
        const BOOL bList = nField == IDC_ORDER_BUY_SELL || nField == IDC_ORDER_OPEN_CLOSE || nField == IDC_ORDER_HEDGE;
        yLabel += 22 + (bList ? 2 : 0);
        yField += 22 + (bList ? 2 : 0);
    }
    place(IDC_ORDER_SEND, xLabel, yField + 2, 80, 24);
    place(IDC_ORDER_STORE, cx - 80, yField + 2, 76, 24);
    LayoutQuoteBox(cx, cy);
}
