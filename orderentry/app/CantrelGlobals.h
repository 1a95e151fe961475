#pragma once
// The client-wide values of the order-entry client: what the start reads
// from the settings file and the login fills in, read by the sheet and the
// pages.
#include "CmdRecord.h"
#include "FrameworkDefs.h"
#include "String.h"
#include "TradeConnect.h"

// The product identification text, written to [version] version at start.
extern CString g_VersionText;
// The last string-table text loaded for a message box and the log.
extern CString g_MessageText;
// Rights letters of the logged-in account.
extern CString g_Rights;
// The account of the last successful login (after a packed number was
// replaced by the number it stands for).
extern CString g_OwnAccount;
// Account, passwords and connection settings of the chosen site.
extern TradeConnectSettings g_ConnectSettings;
// Readable name of the hot key ("CTRL+F12").
extern CString g_HotKeyText;
// "<FileDescription> <file version>" of the program's version resource.
extern CString g_AppTitle;

extern BYTE g_ClientMode;     // 7 customer self-service, 1 trader
extern int g_UseCmdLine;      // [Config] UseCmdLine, only in mode 7
extern CmdRecord g_CmdRecord; // all zero when there is none
extern int g_RandomKey;
extern int g_ViewCustName;
extern int g_EnableInputYHMM;
extern int g_ClearAllAfterOrder;
extern int g_HQRefreshMs;       // [Config] HQRefurbisgTime times 1000
extern int g_HQColor[3];        // [HQColor] Read, Green, Blue
extern DWORD g_YQZZWaitingTime; // ms
extern char g_OrderCodes[8];    // first characters of 买入 卖出 开仓 平仓 平今 投机 保值
extern int g_PLVerify;
extern int g_AutoFlushOrder;
extern int g_AutoFlushQOrder;
extern int g_AutoFlushFund;
extern int g_AutoFlushPosition;
extern int g_AutoFlushDeal;
extern int g_OrderSeq;         // local request counter of the pages; 1 once started
extern int g_HotKeyVirtualKey; // [Config] 热键
extern int g_HotKeyState;      // [Config] 热键状态: 1 shift, 2 control, 4 alt

// One field of the order page in the order Enter walks them.
struct OrderFieldStep
{
    int m_nPosition;
    int m_nFieldId; // control of the order field
    int m_nLabelId; // control of its label
    int m_bSkip;
};
extern OrderFieldStep g_OrderFieldOrder[5];

// Reads [Order Cequence] into g_OrderFieldOrder (MM, SL, JG, KP, TB with
// their positions; TB's skip flag from SHSKIP) and sorts it.
void Gf_ReadOrderFieldOrder();
// The exchange sort by position: entry i against every later entry j,
// exchanged whole when i's position is greater (not stable).
void Gf_SortOrderFieldOrder(OrderFieldStep* pSteps, int nCount);

// The hot key's modifier bits of the settings (1 shift, 2 control, 4 alt)
// as RegisterHotKey flags (MOD_SHIFT, MOD_CONTROL, MOD_ALT), and its
// readable name: "CTRL", "SHIFT", "ALT" in this order joined by '+', then
// the key's name when the key is non-zero.
UINT Gf_HotKeyModifiers(int nStateBits);
CString Gf_HotKeyText(int nStateBits, int nVirtualKey);
