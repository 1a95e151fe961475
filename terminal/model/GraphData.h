#pragma once
// CGraphData: the history cache entry of one goods and one period. It holds a
// window of bars (56-byte CPeriodRecord) or ticks (92-byte CTickRecord) in
// memory and keeps the history files of its goods under the user directory's
// Data folder, one file per goods and base period:
//
//   <goods id><code>M.dat    1-minute bars       <goods id><code>15M.dat  15-minute bars
//   <goods id><code>D.dat    day bars            <goods id><code>T.dat    ticks
//
// A bar file is a 56-byte HisFileHeader followed by the records in ascending
// time; it is valid only when its magic matches and its length field equals the
// file's real length (and the records after the data offset are whole). A tick
// file is the bare concatenation of 92-byte tick records, oldest first.
//
// Positions count back from the newest record: -1 is the newest. Counts and
// sizes are 32-bit throughout: files grow past 65,535 records.
//
// Everything runs on the user-interface thread; files are opened shared.
#include "Object.h"
#include "String.h"
#include "Time.h"
#include "PeriodRecord.h"
#include "TickRecord.h"

#include <stddef.h>

class CFile;
class CWnd;

// Results of CGraphData::DownloadHistory below 0.
const int HIS_DOWNLOAD_LINK_LOST = -1;
const int HIS_DOWNLOAD_REFUSED = -2;

// "b", "d", "h", "c" in file order.
const DWORD HIS_FILE_MAGIC = 0x63686462;
const int HIS_FILE_HEADER_SIZE = 56;
const int HIS_PERIOD_RECORD_SIZE = 56;
const int HIS_TICK_RECORD_SIZE = 92;
// The last-record block holds a period record or a tick record.
const int HIS_LAST_RECORD_SIZE = 92;
// Records the buffer of a new entry holds.
const int GRAPHDATA_INITIAL_CAPACITY = 500;
// Bytes of a file name buffer (with the zero).
const int HIS_FILE_PATH_SIZE = 260;
// Bytes of a goods code buffer (with the zero).
const int HIS_GOODS_CODE_SIZE = 10;

#pragma pack(push, 4)
struct HisFileHeader
{
    DWORD m_dwMagic;       // HIS_FILE_MAGIC
    DWORD m_dwFileLength;  // 56 + 56 * records
    DWORD m_dwDataOffset;  // always written as 56
    BYTE m_byReserved[44]; // written as zeros, never read
};
#pragma pack(pop)

static_assert(sizeof(HisFileHeader) == 56, "history file header is 56 bytes");
static_assert(offsetof(HisFileHeader, m_dwFileLength) == 4, "history file header layout");
static_assert(offsetof(HisFileHeader, m_dwDataOffset) == 8, "history file header layout");

// The history request: kind 'e', sub-kind 3, 0xFFFF, then the goods, the
// base period (0 for ticks), the position of the newest record wanted and the
// count. The synchronous fetch sends it as it stands; the asynchronous block
// carries it followed by the window and the entry's own period.
#pragma pack(push, 1)
struct HisDataRequest
{
    BYTE m_byKind;    // 'e'
    BYTE m_bySubKind; // 3
    WORD m_wMarker;   // 0xFFFF
    WORD m_wGoodsId;
    INT32 m_nPeriod;
    INT32 m_nPosition; // below 0: -1 is the newest record
    WORD m_wCount;
};
#pragma pack(pop)

static_assert(sizeof(HisDataRequest) == 16, "history request is 16 bytes");
static_assert(offsetof(HisDataRequest, m_wGoodsId) == 4, "history request layout");
static_assert(offsetof(HisDataRequest, m_nPeriod) == 6, "history request layout");
static_assert(offsetof(HisDataRequest, m_nPosition) == 10, "history request layout");
static_assert(offsetof(HisDataRequest, m_wCount) == 14, "history request layout");

inline HisDataRequest Gf_MakeHisDataRequest(WORD wGoodsId, int nPeriod, int nPosition, WORD wCount)
{
    HisDataRequest request;
    request.m_byKind = 'e';
    request.m_bySubKind = 3;
    request.m_wMarker = 0xFFFF;
    request.m_wGoodsId = wGoodsId;
    request.m_nPeriod = nPeriod;
    request.m_nPosition = nPosition;
    request.m_wCount = wCount;
    return request;
}

// The finished base bars stored while one pushed record is merged into the
// entries of its goods. Entries of a goods that share a base period finish the
// same base bar at the same trade; the file needs that block once. Only a
// block equal to the newest one stored into the same base period's file is
// left out, so the file ends as it would with every store made.
class CBaseBarStoreRound
{
public:
    CBaseBarStoreRound() : m_nCount(0) {}
    // TRUE when the newest store into the base period's file in this round
    // wrote this very block of two bars.
    BOOL IsNewestStore(int nBasePeriod, const CPeriodRecord* pBlock) const;
    // The newest store into the base period's file: the block written, or
    // NULL when that store wrote nothing.
    void SetNewestStore(int nBasePeriod, const CPeriodRecord* pBlock);

private:
    struct Store
    {
        int nBasePeriod;
        BOOL bWritten;
        CPeriodRecord blocks[2];
    };
    // Base periods 1, 15 and 1440.
    Store m_stores[3];
    int m_nCount;
};

class CGraphData : public CObject
{
    DECLARE_SERIAL(CGraphData)
public:
    // A temporary store (goods 0xFFFF).
    CGraphData();
    // The entry of a goods and period, as the history data manager makes it.
    CGraphData(WORD wGoodsId, int nPeriod);
    // Writes the tick file when the entry holds ticks and the terminal is online.
    virtual ~CGraphData() override;

    // --- The window of records (assembly and requests) ---

    // The records answered for a position (< 0) and count; NULL with count 0
    // when nothing can be answered. Position and count come back describing
    // what the pointer covers.
    void* GetData(int* pnPos, int* pnCount, WORD wGoodsId, int nPeriod, CWnd* pWnd);
    void* GetTimeRangeData(WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo, int* pnCount);
    void* GetTimeRangeDataEx(WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo, int* pnCount, CWnd* pWnd);
    // The history reply of an asynchronous request (nLength bytes); 1 when stored.
    int OnHisDataReply(const BYTE* pReply, int nLength);
    // A live update of the goods (packet class and record type) merged into the
    // newest bar.
    void OnRealTimeData(int nPacketClass, int nRecordType);

    // Merges the goods' live price item into the newest bar (or appends the
    // tick) with pLastRecord as the entry's newest-record block: 1 a new bar or
    // tick was opened, 0 the newest bar was updated, 2 nothing was done.
    WORD MergeRealTimeData(BYTE* pLastRecord, int nPacketClass, int nRecordType);

    // The newest record of the entry (a period record for bars, a tick record
    // for ticks); *pbNewBar 1 for ticks, else bit 1 of the bar's flag byte.
    void* GetLastRecord(int* pbNewBar, WORD wGoodsId, int nPeriod);
    // Count 0, position -1, not valid: the next request loads afresh (and may
    // ask the server again).
    void Reset();
    // No further server requests for the rest of the day.
    void SetServerDone();

    int GetRecordSize() const { return m_nPeriod != 0 ? HIS_PERIOD_RECORD_SIZE : HIS_TICK_RECORD_SIZE; }
    // Makes the buffer hold at least nRecords records of 92 bytes (keeping the
    // held ones); FALSE, buffer unchanged, when memory is exhausted.
    BOOL EnsureCapacity(int nRecords);
    // Makes room for nRecords records of 92 bytes; the held records are kept
    // only with bKeepHeld (a buffer about to be refilled is not copied), the
    // room is not cleared. FALSE, buffer unchanged, when memory is exhausted.
    BOOL ReserveRecords(int nRecords, BOOL bKeepHeld);

    // --- Assembly and server requests ---

    // The base period whose bars are stored and fetched for a period (1, 15,
    // 1440, or 0 for ticks) and how many base records make one bar (for sizing);
    // -1 for a period that has none (negative).
    static int GetBasePeriod(int nPeriod, int* pnMultiplier = NULL);
    // Builds bars of the period in place from ascending base records (1-minute,
    // 15-minute or day bars); *pnCount becomes the number of bars. Minute
    // periods follow the goods' exchange sessions, week and month the calendar,
    // n-day periods take n records each (the bar dated by its last day).
    void CombineBars(int nPeriod, int* pnCount, void* pRecords);
    // Asks the server for nCount base records ending at the position, for the
    // requesting window; nothing when the window is NULL or asks no history.
    void RequestServerData(CWnd* pWnd, WORD wGoodsId, int nBasePeriod, int nPos, int nCount, int nRecordSize);
    // Fills m_RequestBlock for the mode in force; FALSE (nothing built) when the
    // window is not a history requester.
    BOOL BuildHisRequest(CWnd* pWnd, WORD wGoodsId, int nBasePeriod, int nPos, int nCount, int nRecordSize);
    // The synchronous fetch of the block in m_RequestBlock: sends it, waits with
    // the push receive paused and stores the answer in the base file.
    void FetchServerData(const BYTE* pBlock);
    // A synchronous tick fetch: the web tick records of the reply (NULL, count
    // 0 when none). The position becomes the reply's; the count covers the
    // reply's records up to the position asked for (the newer ones left out);
    // a reply ending older than asked is not taken.
    const CWebTickRecord* FetchTickData(CWnd* pWnd, WORD wGoodsId, int nPeriod, int* pnPos, int* pnCount);

    // Fetches up to nMaxRecords base records (period 1, 15 or 1440) of the
    // goods from the server into the base period's file, newest first in
    // blocks, until the server has no older ones: the records stored (0: the
    // server has none), HIS_DOWNLOAD_LINK_LOST when a request got no answer or
    // HIS_DOWNLOAD_REFUSED when the goods has no file or a reply is not the
    // one asked for. Records received before a failure are stored all the same.
    // The file is kept at the next fresh load of this session.
    int DownloadHistory(CWnd* pWnd, WORD wGoodsId, int nBasePeriod, int nMaxRecords);

    // Makes nCount records (the entry's record size), ending at nPos, the
    // held window: invalid records dropped, the buffer grown when needed, the
    // newest record copied to the last-record block when nPos is -1. FALSE,
    // entry unchanged, for no records, more than 2000 or none left valid.
    BOOL SetData(const void* pRecords, int nPos, int nCount, int nPeriod);

    // Checks a history reply of nLength bytes: kind 'e'/3, its length field
    // not beyond the bytes received, the position below 0 and the count's
    // records inside the reply. The first web record, or NULL (refused).
    static const BYTE* CheckHisReply(const BYTE* pReply, int nLength, int* pnPos, int* pnCount);

    // --- History files ---

    // Copies the goods' code (HIS_GOODS_CODE_SIZE bytes) into the buffer; 1, or
    // 0 when the goods id is unknown.
    int CodeIsExist(WORD wGoodsId, char* pszCode);
    // The path (HIS_FILE_PATH_SIZE bytes) of the file of a code and base period;
    // 1, or 0 when the code is not a safe file name part (empty, path
    // separators, "..", a drive colon), no goods has it, the path does not fit,
    // or a bar file is asked (bRefuseTicks) for a period that has none. The
    // goods id in the name is that of wGoodsId when given and its code is this
    // code, else the first goods in id order with the code.
    int CreateFileName(LPCTSTR lpszCode, int nPeriod, char* pszPath, BOOL bRefuseTicks, WORD wGoodsId = 0xFFFF);
    // The length of the bar file in 56-byte units (the header counts as one);
    // 0 when the file does not exist. Only for sizing a read buffer.
    UINT GetFileRecordCount(WORD wGoodsId, int nPeriod);
    // Reads up to *pnCount records ending at the position into pDest (room for
    // *pnCount records). 1 when records were read, with *pnCount the number
    // read; else 0 with *pnCount 0. A damaged file is deleted (no message).
    int ReadLocalData(WORD wGoodsId, int nPeriod, void* pDest, int* pnCount, int nPos);
    // Appends the records to the bar file (creating it): the records are written
    // first and the header's length last. 1, or 0 when nothing was appended
    // (the file then as it was; a damaged file is reported and deleted).
    int AppendToFile(const void* pRecords, WORD wGoodsId, int nPeriod, int nCount);
    // Creates the file with the block, or merges the block into it; FALSE when
    // nothing could be stored (no file name for the goods, a refused write).
    BOOL StoreHistoryBlock(const void* pRecords, int nCount, int nPeriod, WORD wGoodsId);
    // Merges a block of records (ascending time) into the bar file, a record
    // of the same minute (day for day files) replacing the stored one, and
    // writes the whole file anew; *pnOutCount the records of the new file (0
    // when nothing was written). pUnused is not read.
    void ReconstructData(void* pUnused, int* pnOutCount, const void* pRecords, int nCount, int nPeriod, WORD wGoodsId);
    // Drops in place every record whose invalid marker is set or whose time is
    // not after 0, closing the gaps; the records left (also in *pnCount). The
    // record size is the entry's (period records unless the period is 0); other
    // sizes than 56 and 92 are left as they are.
    int RemoveInvalidRecords(void* pRecords, int* pnCount);
    static int RemoveInvalidRecords(void* pRecords, int* pnCount, int nRecordSize);
    // Before a fresh load: unless the local-buffer switch (g_bLocalBuffData) is
    // on or this entry has written the file itself, the bar file of the base
    // period is deleted, so that the data are fetched anew. Whether a file went.
    BOOL DeleteFileForFreshLoad(WORD wGoodsId, int nBasePeriod);
    // Writes the held ticks as the whole tick file; FALSE when it cannot.
    BOOL WriteTickFile();
    // Reads the whole tick file into the buffer (growing it; the file is
    // created empty when missing); the count of ticks read, -1 when the file
    // cannot be had.
    int ReadTickFile();

    // How the history files are opened: a new unopened file object (NULL: a
    // plain CFile). A test may put in a file class that fails on demand.
    typedef CFile* (*PFN_NEW_HIS_FILE)();
    static PFN_NEW_HIS_FILE SetHisFileFactory(PFN_NEW_HIS_FILE pfnNewFile);

    // Bar files the user downloaded in this session (full paths): a fresh
    // load keeps them like the files its entry wrote.
    static void NoteDownloadedFile(const CString& strPath);
    static BOOL IsDownloadedFile(const CString& strPath);

    // Bar key of a record time for merging: the minute, or the day for day,
    // week and month files.
    static __time64_t MergeKey(INT32 nTime, int nPeriod);

    // --- Members ---

    int m_nRefCount;     // references through the manager
    WORD m_wGoodsId;     // 0xFFFF: not in use
    int m_nPeriod;       // minutes
    int m_bValid;        // the buffer holds a loaded window
    BYTE* m_pLastRecord; // HIS_LAST_RECORD_SIZE bytes
    BYTE* m_pRecords;    // m_wCapacity * 92 bytes
    // Counts of records are 32-bit: a window may hold a whole file.
    int m_wCapacity;
    int m_wCount;
    int m_nPos;                  // position of the newest held record
    BYTE* m_pWork;               // records of a fresh load awaiting the server
    int m_bMergePending;         // a server answer is to be merged into the file
    int m_wRequested;            // records asked for by the last fresh load
    int m_bServerDone;           // no further server requests (until the entry is reset or the day changes)
    int m_bFileWritten;          // this entry has written its bar file
    BYTE m_RequestBlock[128];    // parameter block of the last request
    int m_nBasePeriod;           // base period of the last load
    CPeriodRecord m_LastBaseBar; // newest base bar, kept by the live merge
    int m_bRequestOut;           // an asynchronous request awaits its answer
    HWND m_hRequestWnd;          // the window that waits for it
    // The Beijing day on which m_bServerDone was last set (0: set by hand).
    __time64_t m_nServerDoneDay;
    // Set by the manager while it merges one record into the goods' entries.
    CBaseBarStoreRound* m_pStoreRound;

protected:
    void Init(int nCapacity);
    // A server-done mark of an earlier day is dropped: the server may have more now.
    void ExpireServerDone();
    // The built-in request path (used unless another is installed).
    void* AssembleData(int* pnPos, int* pnCount, WORD wGoodsId, int nPeriod, CWnd* pWnd);
    void* AssembleTicks(int* pnPos, int* pnCount, int nNeed, CWnd* pWnd);
    void* AssembleTimeRange(WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo, int* pnCount);
    void* AssembleTimeRangeEx(WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo, int* pnCount, CWnd* pWnd);
    int StoreHisReply(const BYTE* pReply, int nLength);
    // Loads the whole base file ending at the newest record into the buffer
    // (bars built), m_nPos -1; the records held.
    int LoadWholeFile(WORD wGoodsId);
    // Puts nCount built records into the buffer as the window ending at nPos.
    BOOL FillBuffer(const void* pRecords, int nCount, int nPos);
    // Builds the bars of the entry's period from nCount ascending base records
    // (copies them for a base period) into the buffer as the window ending at
    // nPos, invalid records dropped: the count held (m_wCount), 0 when none.
    int FillBars(const CPeriodRecord* pBase, int nCount, int nPos);
    // FillBars for the nCount base records of a fresh load held by the work
    // block (room for nWorkRecords base records): the bars are built in place
    // and the work block becomes the buffer when it is the larger one and
    // holds them (m_pWork then NULL); else they are copied into the buffer.
    int FillBarsFromWork(int nCount, int nWorkRecords, int nPos);
    // LoadWholeFile's way for bars built from the base file: the file read in
    // blocks and the bars built straight into the buffer (m_nPos -1, invalid
    // records dropped). FALSE when it could not: a record without time opens a
    // bar (the records then stay unbuilt) or the file could not be read whole.
    BOOL BuildBarsFromFile(WORD wGoodsId, int nCount);
    // Reads up to nWanted records ending at the position, as ReadLocalData
    // picks them, in blocks of at most nBlock records through pBlock, each
    // block handed to pfnTake (with pContext) in file order: the records
    // handed over; 0 when there are none (no file, a damaged file, which is
    // deleted); -1 when a read failed or pfnTake answered FALSE.
    typedef BOOL (*PFN_TAKE_RECORDS)(void* pContext, const CPeriodRecord* pRecords, int nCount);
    int ReadLocalBlocks(WORD wGoodsId, int nPeriod, int nWanted, int nPos, CPeriodRecord* pBlock, int nBlock,
                        PFN_TAKE_RECORDS pfnTake, void* pContext);
    // Appends one record at the newest end (the buffer grows by nGrowth records when full).
    BOOL AppendRecord(const void* pRecord, int nGrowth);
    void Free();
    // The file of the goods and period: code and name, or FALSE.
    BOOL GetFilePath(WORD wGoodsId, int nPeriod, BOOL bRefuseTicks, CString& strPath);
    // Stores a block that begins at or after the valid file's newest bar in
    // place (the newest bar replaced when the block begins in its minute or
    // day), with the same result as a merge; FALSE when the block reaches
    // further back or the file is not valid, and nothing was written.
    BOOL StoreAtFileEnd(const void* pRecords, int nCount, int nPeriod, const CString& strPath);
    // Stores the finished base bar and the new one (pBlock, two bars) into the
    // base period's file, unless another entry of the goods has just stored
    // the same block for the same record.
    void StoreFinishedBaseBar(const CPeriodRecord* pBlock, int nBasePeriod);

private:
    CGraphData(const CGraphData&) = delete;
    CGraphData& operator=(const CGraphData&) = delete;
};

// Whether a goods code may become part of a file name: it cannot leave its
// folder or name a device or stream (no separators, no drive colon, no "..",
// no characters that file names cannot hold); an empty code may not.
bool Gf_IsSafeCodeForFileName(LPCTSTR lpszCode);
