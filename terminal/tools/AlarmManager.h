#pragma once
// CAlarmManager: the user's price, formula and trend-line alarms for at most
// ten goods, their evaluation after every real-time record, the notifications
// (flash or beeps, a line in the alarm window, a mail) and the history of the
// last 200 firings. One object for the terminal (GpAlarmManager).
//
// File Data\System\Alarm.dat of the user directory (no magic, little-endian):
//   0   u8   paused flag (1 = no evaluation)
//   1   u8   sound flag
//   2   u8   pop-up flag
//   3   u16  history count n
//   5   44n  history items, oldest first
//   then to the end: alarm entries, each u16 goods id, u8 kind and the
//   condition of GetRecordSize(kind) bytes; one goods' entries in list order.
// A formula copy is stored with its password and note blanked. The file is
// written whole through a work file moved over it; a damaged file is kept as
// Alarm.dat.bak before the first save replaces it.
//
// Threads: everything runs on the user-interface thread except the mails,
// which one worker thread sends in order from a queue of its own copies.
#include "FormulaRecord.h"
#include "FrameworkDefs.h"
#include "MapWordToPtr.h"
#include "PtrArray.h"
#include "String.h"
#include "WordArray.h"

#include <stddef.h>

#include <map>
#include <vector>
#include <memory>

class CWnd;
struct CGoodsPriceExItem;
struct CPeriodRecord;
class CAlarmMailQueue;

// AlarmKind, one byte.
enum AlarmKind : BYTE
{
    ALARM_KIND_QUOTE = 0,    // a quote value crosses a threshold
    ALARM_KIND_SELECT = 1,   // a stock-selection formula holds on the newest bar
    ALARM_KIND_STRATEGY = 2, // a buy/sell-point formula gives a point on the newest bar
    ALARM_KIND_TREND = 3,    // the close breaks a trend line
};
const int ALARM_KIND_COUNT = 4;
const int ALARM_KIND_NAME_SIZE = 26;
// The kind names shown in lists, by kind.
extern const char g_szAlarmKindNames[ALARM_KIND_COUNT][ALARM_KIND_NAME_SIZE];

const int ALARM_MAX_GOODS = 10;
const int ALARM_MAX_HISTORY = 200;
const int ALARM_FORMULA_MAX_BARS = 2000;
const int ALARM_FORMULA_STATE_SIZE = 800;
const int ALARM_FORMULA_COPY_SIZE = 100; // bytes of the state copied before a calculation over an unfinished bar
const int ALARM_EVENT_TEXT_SIZE = 28;

#pragma pack(push, 1)
struct QuoteAlarmCondition
{
    char m_szName[17];      // at most 16 characters
    BYTE m_byTitleId;       // the watched quote title
    BYTE m_byUnused1[2];
    float m_fThresholds[4]; // scaled by 10^decimals of the goods; 0 = slot not used
    INT32 m_nFired;         // 1 once the alarm fired
    float m_fFiredValue;    // the current value (price units) at the last firing
    BYTE m_bySaved;         // 3 when saved by the settings dialog
    BYTE m_byUnused2[3];
};

struct FormulaAlarmCondition
{
    char m_szName[18];                      // at most 16 characters
    CBaseIndexSet m_Formula;                // the alarm's copy with its own parameter values
    BYTE m_byState[ALARM_FORMULA_STATE_SIZE]; // the calculation's state area; bytes 400.. take a copy
    INT32 m_nPeriod;                        // bar period in minutes (1440 day, 7200 week, 28800 month)
    WORD m_wBars;                           // the calculation's reach
    BYTE m_byUnused1[2];
    BYTE m_byFirst;                         // 1: the next evaluation calculates in full
    BYTE m_byUnused2[3];
};

struct TrendAlarmCondition
{
    char m_szName[20];     // at most 19 characters
    float m_fPrice1;       // price of the line at its first point
    float m_fPrice2;       // and at its second point
    WORD m_wBarsBetween;   // bars between the two points
    BYTE m_byUnused1[2];
    INT32 m_nDirection;    // 1 upward break, 0 downward break
    INT32 m_nPeriod;       // the chart's bar period in minutes
    WORD m_wBarCount;      // bars from the later point to the newest bar
    BYTE m_byFirst;        // 1 on load and on creation
    BYTE m_byUnused2;
};

struct AlarmHistoryItem
{
    WORD m_wGoodsId;
    BYTE m_byKind;
    BYTE m_byUnused;
    INT32 m_time;          // event time, seconds since 1970
    float m_fAlarmValue;   // the threshold crossed or the line's value; 0 for formula alarms
    float m_fCurrentValue; // the price at the event; 0 for formula alarms
    char m_szText[ALARM_EVENT_TEXT_SIZE];
};

// One alarm: the kind byte followed by its condition (1 + GetRecordSize bytes,
// the layout of the file).
struct AlarmRecord
{
    BYTE m_byKind;
    BYTE* Condition() { return reinterpret_cast<BYTE*>(this) + 1; }
    const BYTE* Condition() const { return reinterpret_cast<const BYTE*>(this) + 1; }
};
#pragma pack(pop)

static_assert(sizeof(QuoteAlarmCondition) == 48, "quote alarm condition is 48 bytes");
static_assert(offsetof(QuoteAlarmCondition, m_byTitleId) == 17, "quote alarm layout");
static_assert(offsetof(QuoteAlarmCondition, m_fThresholds) == 20, "quote alarm layout");
static_assert(offsetof(QuoteAlarmCondition, m_nFired) == 36, "quote alarm layout");
static_assert(offsetof(QuoteAlarmCondition, m_fFiredValue) == 40, "quote alarm layout");
static_assert(offsetof(QuoteAlarmCondition, m_bySaved) == 44, "quote alarm layout");
static_assert(sizeof(FormulaAlarmCondition) == 3236, "formula alarm condition is 3236 bytes");
static_assert(offsetof(FormulaAlarmCondition, m_Formula) == 18, "formula alarm layout");
static_assert(offsetof(FormulaAlarmCondition, m_byState) == 2424, "formula alarm layout");
static_assert(offsetof(FormulaAlarmCondition, m_byState) + 400 == 2824, "formula alarm layout");
static_assert(offsetof(FormulaAlarmCondition, m_nPeriod) == 3224, "formula alarm layout");
static_assert(offsetof(FormulaAlarmCondition, m_wBars) == 3228, "formula alarm layout");
static_assert(offsetof(FormulaAlarmCondition, m_byFirst) == 3232, "formula alarm layout");
static_assert(sizeof(TrendAlarmCondition) == 44, "trend alarm condition is 44 bytes");
static_assert(offsetof(TrendAlarmCondition, m_fPrice1) == 20, "trend alarm layout");
static_assert(offsetof(TrendAlarmCondition, m_fPrice2) == 24, "trend alarm layout");
static_assert(offsetof(TrendAlarmCondition, m_wBarsBetween) == 28, "trend alarm layout");
static_assert(offsetof(TrendAlarmCondition, m_nDirection) == 32, "trend alarm layout");
static_assert(offsetof(TrendAlarmCondition, m_nPeriod) == 36, "trend alarm layout");
static_assert(offsetof(TrendAlarmCondition, m_wBarCount) == 40, "trend alarm layout");
static_assert(offsetof(TrendAlarmCondition, m_byFirst) == 42, "trend alarm layout");
static_assert(sizeof(AlarmHistoryItem) == 44, "alarm history item is 44 bytes");
static_assert(offsetof(AlarmHistoryItem, m_time) == 4, "alarm history layout");
static_assert(offsetof(AlarmHistoryItem, m_fAlarmValue) == 8, "alarm history layout");
static_assert(offsetof(AlarmHistoryItem, m_fCurrentValue) == 12, "alarm history layout");
static_assert(offsetof(AlarmHistoryItem, m_szText) == 16, "alarm history layout");

// One line of an alarm list (memory only): the whole name and the kind name.
const int ALARM_NAME_SIZE = 21;
struct AlarmNameEntry
{
    char m_szName[ALARM_NAME_SIZE];
    char m_szKindName[ALARM_KIND_NAME_SIZE];
};

// Price registrations of the alarm goods: releases and registrations in one
// request (CGoodsPriceManager::DeleteAddGoods). A test replaces it; NULL puts
// the price manager back. The previous one comes back.
typedef int (*PFN_ALARM_REGISTER)(CWnd* pWnd, const CWordArray& arRelease, const CWordArray& arRegister);
PFN_ALARM_REGISTER Gf_SetAlarmRegistrar(PFN_ALARM_REGISTER pfnRegister);

// The three tones of a formula or trend-line firing (200, 100 and 200 Hz,
// 100 ms each with 10 ms pauses). The tone call blocks; a test replaces it.
typedef void (*PFN_ALARM_BEEP)();
PFN_ALARM_BEEP Gf_SetAlarmBeep(PFN_ALARM_BEEP pfnBeep);

// The mail subject of every alarm mail.
extern const char g_szAlarmMailSubject[];

class CAlarmManager
{
public:
    explicit CAlarmManager(CWnd* pOwner);
    // Frees what Shutdown left (nothing after a Shutdown).
    virtual ~CAlarmManager();
    CAlarmManager(const CAlarmManager&) = delete;
    CAlarmManager& operator=(const CAlarmManager&) = delete;

    // The condition size of a kind: 48, 3236 for 1 and 2, 44 for any other.
    static WORD GetRecordSize(BYTE byKind);
    static const char* GetKindName(BYTE byKind);

    // Reads the mail flag and the file; registers the prices of every goods
    // met and takes one history reference per formula and trend-line alarm.
    void Load(CWnd* pWnd);
    // Writes the file; FALSE (message 46, the file as it was) when it fails.
    BOOL Save();
    // The header, history and alarms of a file image of nLength bytes (read
    // no further); FALSE when it is damaged (what was whole is kept).
    BOOL LoadImage(const BYTE* pImage, size_t nLength, CWnd* pWnd);
    // Saves, frees the alarms with their history references and request
    // windows, releases the price registrations (only with a window), frees
    // the history and waits for the mail queue up to its bound.
    void Shutdown(CWnd* pWnd);

    // 1 added; 0 refused (a message was shown, except for a goods without a
    // price item).
    int AddAlarm(WORD wGoodsId, BYTE byKind, const void* pCondition, CWnd* pWnd);
    // Overwrites the condition of the alarm named inside the new one (which may
    // be the stored one itself); 1 done, 0 not found or no price item.
    int ModifyAlarm(WORD wGoodsId, BYTE byKind, const void* pCondition);
    int DeleteAlarm(WORD wGoodsId, BYTE byKind, const char* pszName, CWnd* pWnd);
    // The goods' list (NULL when it has none) and the index of the alarm of
    // that kind and name (without case), -1 when missing.
    CPtrArray* FindAlarm(WORD wGoodsId, BYTE byKind, const char* pszName, int* pnIndex);
    // The stored condition (callers may change it in place); NULL when missing.
    void* GetAlarmCondition(WORD wGoodsId, BYTE byKind, const char* pszName);
    // One entry per record of the list; the count.
    int GetAlarmNames(const CPtrArray* pList, AlarmNameEntry* pEntries);

    void CheckAlarms(CGoodsPriceExItem* pItem);
    // Appends the alarm goods; 1.
    BOOL GetAlarmGoods(CWordArray& arIds);
    // Removes the first history item equal in all 44 bytes; NULL removes all.
    void RemoveHistory(const AlarmHistoryItem* pItem);
    CMapWordToPtr& GetAlarmMap() { return m_mapAlarms; }
    CPtrArray& GetHistory() { return m_arHistory; }
    const CWordArray& GetGoodsList() const { return m_arGoods; }

    // Evaluations; 1 when the alarm fired (the event scratch is then filled).
    int EvaluateQuoteAlarm(CGoodsPriceExItem* pItem, QuoteAlarmCondition* pCondition);
    int EvaluateFormulaAlarm(BYTE byKind, CGoodsPriceExItem* pItem, FormulaAlarmCondition* pCondition);
    int EvaluateTrendAlarm(CGoodsPriceExItem* pItem, TrendAlarmCondition* pCondition);
    // The three tones, through the replaceable beep.
    static void PlayAlarmBeep();

    // The longest Shutdown waits for mails still queued, in milliseconds.
    void SetMailWait(DWORD dwMilliseconds) { m_dwMailWait = dwMilliseconds; }
    // Mails queued or being sent.
    int GetPendingMails() const;

    // Public flags: the settings dialog reads and writes them.
    BYTE m_byPaused;
    BYTE m_bySound;
    BYTE m_byPopup;
    INT32 m_nUseMail;
    // The newest quote-alarm mail text.
    CString m_strMailText;

    // The event scratch of the last firing.
    INT32 m_timeEvent;
    float m_fEventAlarmValue;
    float m_fEventCurrentValue;
    char m_szEventText[ALARM_EVENT_TEXT_SIZE];

    // 10 to the power of the decimals (0 to 8); 1 outside. The price scale of
    // formula calculations (also the trading-system test's).
    static double PriceScale(int nDecimals);

protected:
    // What an alarm keeps in memory only.
    struct AlarmRuntime
    {
        BOOL bReference = FALSE;  // a history reference is held
        int nReferencePeriod = 0; // of this period
        BOOL bRequestWnd = FALSE; // a history request window is held
        int nRequestPeriod = 0;   // for this period
        INT32 timeLastBar = 0;    // trend: the newest bar seen
        BOOL bBeyond = FALSE;     // trend: the close was beyond the line
        INT32 timeFiredBar = 0;   // the bar of the last firing
        BOOL bSignalHeld = FALSE; // formula: the last evaluation had the signal
        int nFiredBarCount = 0;   // formula: the bars held at the last firing
        INT32 timeFiredFirstBar = 0; // and the oldest one's time
        char szFiredText[ALARM_EVENT_TEXT_SIZE] = {};
    };

    CWnd* m_pOwner;
    CMapWordToPtr m_mapAlarms; // goods id -> CPtrArray of AlarmRecord
    CPtrArray m_arHistory;     // AlarmHistoryItem, oldest first
    CWordArray m_arGoods;      // in the order their first alarm came
    std::map<const AlarmRecord*, AlarmRuntime> m_runtime;
    BOOL m_bKeepDamaged;       // the loaded file was damaged: keep it before the first save
    DWORD m_dwMailWait;
    std::shared_ptr<CAlarmMailQueue> m_pMailQueue;

    static AlarmRecord* NewRecord(BYTE byKind, const void* pCondition);
    // Frees every alarm with its history reference; the goods ids go to pGoods.
    void FreeAlarms(CWordArray* pGoods);
    // Fills the event scratch and runs the notifications of a formula or
    // trend-line firing with the text of the string resource (goods name,
    // goods code, then the two given arguments).
    void FireBarEvent(BYTE byKind, const CGoodsPriceExItem* pItem, INT32 timeEvent, float fAlarmValue,
                      float fCurrentValue, const char* pszEvent, UINT nTextId, const char* pszThird,
                      const char* pszFourth);
    CPtrArray* AppendRecord(WORD wGoodsId, AlarmRecord* pRecord);
    // The history reference and request window of a formula or trend-line alarm.
    void TakeHistory(WORD wGoodsId, const AlarmRecord* pRecord);
    void DropHistory(WORD wGoodsId, const AlarmRecord* pRecord);
    BOOL EnsureReference(WORD wGoodsId, int nPeriod, AlarmRuntime& runtime);
    static int PeriodOf(const AlarmRecord* pRecord);
    int ConvertThresholds(WORD wGoodsId, QuoteAlarmCondition* pCondition);
    void AddHistoryItem(WORD wGoodsId, BYTE byKind);
    void Notify(BYTE byKind, const CString& strText);
    void QueueMail(const CString& strText);
    void ShowFileError();
    BOOL ReadFile(CWnd* pWnd);
    // The newest bars of (goods, period) held by the history cache, without a
    // server request; NULL with 0 when there are none (a request is then
    // posted to the goods' request window).
    const CPeriodRecord* HeldBars(WORD wGoodsId, int nPeriod, int* pnCount);
    AlarmRuntime& RuntimeOf(const void* pCondition);
    // The goods' name and code for the texts.
    static void GetGoodsTexts(const CGoodsPriceExItem* pItem, CString& strName, CString& strCode);

    std::vector<BYTE> m_signals; // the result area of a formula calculation
};

extern CAlarmManager* GpAlarmManager;

// Data\System\Alarm.dat of the user directory.
CString Gf_GetAlarmFilePath();
// Names compare without case, a double-byte character byte for byte.
int Gf_CompareAlarmName(const char* pszA, const char* pszB, size_t nMax);
// The event texts fill the scratch text (cut at a character's boundary).
void Gf_CopyEventText(char* pszTarget, const char* pszText);
// The text into a field of nSize bytes, cut at a character's boundary and
// terminated.
void Gf_CopyAlarmText(char* pszTarget, size_t nSize, const char* pszText);

// Fills the application's alarm hooks of g_NeighbourServices (called by
// Gf_InstallToolsServices).
void Gf_InstallAlarmServices();
