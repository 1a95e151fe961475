/*
 * Holds the client's shared settings and state with their built-in defaults, and turns some of the
 * stored values into usable form. The order fields are read from the settings and sorted into the
 * sequence for walking through them, and the hot key's state bits become Windows modifiers or a
 * readable text. CCantrelApp overwrites many of the defaults during its start.
 */
#include "CantrelGlobals.h"

#include "TradeSettings.h"
#include "TradeUtil.h"

CString g_VersionText(TRADE_VERSION_TEXT);
CString g_MessageText;
CString g_Rights;
CString g_OwnAccount;
TradeConnectSettings g_ConnectSettings;
CString g_HotKeyText;
CString g_AppTitle;

BYTE g_ClientMode = 1;
int g_UseCmdLine = 0;
CmdRecord g_CmdRecord = {};
int g_RandomKey = 1;
int g_ViewCustName = 1;
int g_EnableInputYHMM = 1;
int g_ClearAllAfterOrder = 1;
int g_HQRefreshMs = 0;
int g_HQColor[3] = {};
DWORD g_YQZZWaitingTime = 8000;
// Seven codes and the terminator, in the key order of ReadOrderSettings: buy '1', sell '3', open
// '1' and so on.
char g_OrderCodes[8] = "1312213";
int g_PLVerify = 1;
int g_AutoFlushOrder = 0;
int g_AutoFlushQOrder = 0;
int g_AutoFlushFund = 0;
int g_AutoFlushPosition = 0;
int g_AutoFlushDeal = 0;
int g_OrderSeq = 0;
int g_HotKeyVirtualKey = 123;
int g_HotKeyState = 0;

// clang-format off
OrderFieldStep g_OrderFieldOrder[5] = {
    { 1, 1236, 1039, 0 },   // MM buy/sell
    { 2, 1004, 1042, 0 },   // SL quantity
    { 3, 1005, 1041, 0 },   // JG price
    { 4, 1237, 1040, 0 },   // KP open/close
    { 5, 1238, 1043, 0 },   // TB speculation/hedge
};
// clang-format on

void Gf_SortOrderFieldOrder(OrderFieldStep* pSteps, int nCount)
{
    // Sorts upwards by exchange and does not keep the order of equal positions: 2, 2, 1 comes out
    // with the two 2s swapped.
    for (int i = 0; i < nCount - 1; i++)
        for (int j = i + 1; j < nCount; j++)
            if (pSteps[i].m_nPosition > pSteps[j].m_nPosition)
            {
                const OrderFieldStep step = pSteps[i];
                pSteps[i] = pSteps[j];
                pSteps[j] = step;
            }
}

void Gf_ReadOrderFieldOrder()
{
    // clang-format off
    static const struct { LPCTSTR pszKey; int nFieldId; int nLabelId; } s_fields[5] = {
        { "MM", 1236, 1039 }, { "SL", 1004, 1042 }, { "JG", 1005, 1041 },
        { "KP", 1237, 1040 }, { "TB", 1238, 1043 },
    };
    // clang-format on
    for (int i = 0; i < 5; i++)
    {
        g_OrderFieldOrder[i].m_nPosition = Gf_ReadIniKeyInt("Order Cequence", s_fields[i].pszKey);
        g_OrderFieldOrder[i].m_nFieldId = s_fields[i].nFieldId;
        g_OrderFieldOrder[i].m_nLabelId = s_fields[i].nLabelId;
        g_OrderFieldOrder[i].m_bSkip = 0;
    }
    // Entry 4 is still TB here; after the sort it may be another field, so the skip flag has to be
    // set first.
    g_OrderFieldOrder[4].m_bSkip = Gf_ReadIniKeyInt("Order Cequence", "SHSKIP");
    Gf_SortOrderFieldOrder(g_OrderFieldOrder, 5);
}

UINT Gf_HotKeyModifiers(int nStateBits)
{
    // The stored bits differ from the Windows values: state 3 is Shift plus Control and gives 6,
    // not 3.
    UINT nModifiers = 0;
    if (nStateBits & 2)
        nModifiers |= MOD_CONTROL;
    if (nStateBits & 1)
        nModifiers |= MOD_SHIFT;
    if (nStateBits & 4)
        nModifiers |= MOD_ALT;
    return nModifiers;
}

CString Gf_HotKeyText(int nStateBits, int nVirtualKey)
{
    CString strText;
    auto add = [&strText](LPCTSTR pszPart)
    {
        if (!strText.IsEmpty())
            strText += "+";
        strText += pszPart;
    };
    if (nStateBits & 2)
        add("CTRL");
    if (nStateBits & 1)
        add("SHIFT");
    if (nStateBits & 4)
        add("ALT");
    // State 6 gives "CTRL+ALT" plus the key's name; key 0 adds nothing.
    if (nVirtualKey != 0)
        add(Gf_KeyName((UINT)nVirtualKey));
    return strText;
}
