#pragma once
// The command-line record of customer self-service mode: another program
// starts the client with an order (and the window to tell) as a text of
// fields each closed by '|'; the record crosses processes unchanged in a
// copy-data message, so its layout is fixed to the byte.
#include "FrameworkDefs.h"
#include "String.h"

#include <stddef.h>

// Command codes.
const int CMD_CODE_ORDER = 1001; // order data
const int CMD_CODE_QUIT = 1002;  // end the running client

#pragma pack(push, 1)
struct CmdRecord
{
    DWORD m_hNotifyWnd;     // 0   field 13: window to tell (a handle as a 32-bit number)
    DWORD m_nLoginMsg;      // 4   field 14: sent after login and when the sheet is ready
    DWORD m_nStopMsg;       // 8   field 15: sent when the program stops
    DWORD m_nCode;          // 12  field 2 as a number
    char m_szCode[20];      // 16  field 2, at most 19 characters
    char m_szText3[40];     // 36  field 3, at most 32 characters
    char m_szText4[130];    // 76  field 4, at most 128 characters
    char m_szContract[20];  // 206 field 5
    char m_szTradeCode[20]; // 226 field 6
    char m_szBuySell[20];   // 246 field 7: "0" buy, other sell
    char m_szPrice[20];     // 266 field 10
    char m_szQuantity[20];  // 286 field 11
    char m_szOpenClose[20]; // 306 field 8: "0" open, "1" close, "2" close today
    char m_szHedge[20];     // 326 field 9: "0" speculation, other hedge
    WORD m_wReserved;       // 346
    DWORD m_bSendAtOnce;    // 348 field 12: 0 when it begins with '0' (fill the page), else 1
};
#pragma pack(pop)

static_assert(sizeof(CmdRecord) == 352, "CmdRecord is 352 bytes");
static_assert(offsetof(CmdRecord, m_hNotifyWnd) == 0, "CmdRecord layout");
static_assert(offsetof(CmdRecord, m_nLoginMsg) == 4, "CmdRecord layout");
static_assert(offsetof(CmdRecord, m_nStopMsg) == 8, "CmdRecord layout");
static_assert(offsetof(CmdRecord, m_nCode) == 12, "CmdRecord layout");
static_assert(offsetof(CmdRecord, m_szCode) == 16, "CmdRecord layout");
static_assert(offsetof(CmdRecord, m_szText3) == 36, "CmdRecord layout");
static_assert(offsetof(CmdRecord, m_szText4) == 76, "CmdRecord layout");
static_assert(offsetof(CmdRecord, m_szContract) == 206, "CmdRecord layout");
static_assert(offsetof(CmdRecord, m_szTradeCode) == 226, "CmdRecord layout");
static_assert(offsetof(CmdRecord, m_szBuySell) == 246, "CmdRecord layout");
static_assert(offsetof(CmdRecord, m_szPrice) == 266, "CmdRecord layout");
static_assert(offsetof(CmdRecord, m_szQuantity) == 286, "CmdRecord layout");
static_assert(offsetof(CmdRecord, m_szOpenClose) == 306, "CmdRecord layout");
static_assert(offsetof(CmdRecord, m_szHedge) == 326, "CmdRecord layout");
static_assert(offsetof(CmdRecord, m_wReserved) == 346, "CmdRecord layout");
static_assert(offsetof(CmdRecord, m_bSendAtOnce) == 348, "CmdRecord layout");

// Where the running client keeps its main window for a second instance.
#define CMD_REGISTRY_KEY      "BrevantaCantrel50"
#define CMD_REGISTRY_VALUE    "hMainWnd"
#define CMD_TEXT_FORMAT_ERROR "命令行参数，格式错误"

// Parses a command line into the record (cleared first). FALSE, with the
// format error in the daily log, when it does not begin with '|'. Fields
// longer than the 255 characters of the work buffer are cut there.
BOOL Gf_ParseCmdRecord(LPCTSTR pszCommandLine, CmdRecord& record);

// Message numbers the record may name: the application's range
// (WM_USER to 0xBFFF); the system's own messages are never sent on the
// word of a command line.
BOOL Gf_IsCmdMessageNumber(DWORD nMessage);
// The window a record names, when it is a window that exists.
HWND Gf_CmdRecordWindow(const CmdRecord& record);
// Sends message nMessage of the record's window (only an existing window and
// a number of the application's range); TRUE when it was sent.
BOOL Gf_NotifyCmdWindow(const CmdRecord& record, DWORD nMessage, WPARAM wParam, LPARAM lParam);

// Hands the record to the running client: WM_COPYDATA (identifier = command
// code, 352 bytes) to the window stored in the registry, only when it is an
// existing window. Returns 1.
int Gf_HandOverCmdRecord(const CmdRecord& record);
