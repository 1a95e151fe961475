#pragma once
// CNetFileMgr: the per-user cache of the service's master tables (goods,
// quote titles, exchanges) and the user's client information record, in the
// file Data\System\netfile.dat under the user directory. The login loads it,
// reports its counts and checksums, merges the server's changes and saves it;
// the terminal copies the tables and deletes the manager.
//
// netfile.dat (little-endian):
//   0     u16    magic 0x464E ("NF")
//   2     u16    header checksum: the checksum over bytes 0-67 comes to 0
//   4     8      version text "1.00", zero-padded
//   12    56     zero
//   68    24     goods, title and exchange heads {u16 count, u16 checksum, u32 offset}
//   92    u32    offset of the client information record
//   96    768    64 goods-group entries LOGIN_FILE_GOODS_INDEX, entry n for exchange code n
//   864   N*38   goods records, group after group in ascending exchange code
//   then  T*28   title records, E*22 exchange records, 1108 client information
#include "PortvaleDefs.h"
#include "ClientInfo.h"
#include "ExchangeItem.h"
#include "GoodsMainInfo.h"
#include "TitleItem.h"

#include <stddef.h>

class CFile;

#pragma pack(push, 1)
// One goods group of the cache's index, of the login request and of the login reply.
struct LOGIN_FILE_GOODS_INDEX
{
    // clang-format off
    BYTE m_byExchange;      // 0: exchange code of the group; 255 an unused entry
    BYTE m_byZero;          // 1
    WORD m_wCount;          // 2: goods records of the group
    WORD m_wChecksum;       // 4: checksum of the group's records
    WORD m_wZero;           // 6
    DWORD m_dwOffset;       // 8: file offset of the group's first record
    // clang-format on
};

// Bytes 0-67 of the file.
struct NETFILE_HEADER
{
    WORD m_wMagic;
    WORD m_wChecksum;
    char m_szVersion[8];
    BYTE m_byZero[56];
};

// A table's head: bytes 68-75, 76-83 and 84-91 of the file.
struct NETFILE_TABLE_HEAD
{
    WORD m_wCount;
    WORD m_wChecksum;
    DWORD m_dwOffset;
};
#pragma pack(pop)

static_assert(sizeof(LOGIN_FILE_GOODS_INDEX) == 12, "goods-group entry is 12 bytes");
static_assert(offsetof(LOGIN_FILE_GOODS_INDEX, m_wCount) == 2, "goods-group entry layout");
static_assert(offsetof(LOGIN_FILE_GOODS_INDEX, m_wChecksum) == 4, "goods-group entry layout");
static_assert(offsetof(LOGIN_FILE_GOODS_INDEX, m_dwOffset) == 8, "goods-group entry layout");
static_assert(sizeof(NETFILE_HEADER) == 68, "cache file header is 68 bytes");
static_assert(offsetof(NETFILE_HEADER, m_szVersion) == 4, "cache file header layout");
static_assert(sizeof(NETFILE_TABLE_HEAD) == 8, "table head is 8 bytes");

const WORD NETFILE_MAGIC = 0x464E;
const DWORD NETFILE_GOODS_OFFSET = 864;
const int NETFILE_GROUPS = 64;
const BYTE NETFILE_UNUSED_GROUP = 255;
#define NETFILE_VERSION       "1.00"
// The cache file under the user directory.
#define NETFILE_RELATIVE_PATH "Data\\System\\netfile.dat"

// Checksum of a block: the little-endian 16-bit words added with 16-bit
// wrap-around (an odd last byte added as a signed byte), then negated; 0 for an
// empty block. "abc" gives 0x9D3C.
PORTVALE_API WORD Gf_CalcWordChecksum(const void* pData, DWORD dwLength);

class PORTVALE_API CNetFileMgr
{
public:
    CNetFileMgr();
    // Its own blocks, copied from the other manager's.
    CNetFileMgr(const CNetFileMgr& other);
    // Clears GpNetFileMgr when it points to this manager.
    ~CNetFileMgr();
    CNetFileMgr& operator=(const CNetFileMgr& other);

    // clang-format off
    NETFILE_HEADER m_Header;                            // file bytes 0-67
    NETFILE_TABLE_HEAD m_GoodsHead;                     // file bytes 68-75
    NETFILE_TABLE_HEAD m_TitleHead;                     // 76-83
    NETFILE_TABLE_HEAD m_ExchangeHead;                  // 84-91
    DWORD m_dwClntInfoOffset;                           // 92-95
    LOGIN_FILE_GOODS_INDEX m_GoodsIndex[NETFILE_GROUPS];// 96-863
    CFile* m_pFile;                                     // used by Load and Save
    CGoodsMainInfo* m_pAllGoods;                        // N records, groups in ascending code
    CGoodsMainInfo* m_pGoods[NETFILE_GROUPS];           // each group's first record; NULL when empty
    CTitleItem* m_pTitle;                               // T records
    CExchangeItem* m_pExchange;                         // E records
    CClientInfo* m_pClntInfo;                           // one record
    char m_szVersion[8];                                // the expected version text "1.00"
    // clang-format on

    // The user directory (with its closing backslash) and the per-user settings
    // file, kept in g_szNetFileUserDir and g_szNetFileUserIni.
    void SetPath(const char* pszUserDir, const char* pszUserIniFile);
    // Starts from an empty manager and loads the cache file; 1 when valid tables
    // were loaded. A missing or damaged file leaves the manager empty.
    int Load();
    // Writes the tables beside the cache file and moves them over it; 1 on
    // success. The header, heads and index are set even when the file cannot be written.
    int Save();
    // 1 when the header holds the magic, the version text and a checksum of 0.
    int IsCorrectFileHeader();

    // The changed goods groups of a login reply: k entries (exchange code and
    // count used) and n records, group after group in the order of the entries.
    // 0 and nothing changed when k is 0 or over 64, a code is 64 or more or named
    // twice, the counts do not add up to n or the new total passes 65,535.
    int UpdateGoods(WORD k, WORD n, LOGIN_FILE_GOODS_INDEX* pEntries, CGoodsMainInfo* pRecords);
    // t = 0 (or e = 0) keeps the cached table and gives 0.
    int UpdateTitle(CTitleItem* pRecords, WORD t);
    int UpdateExchange(CExchangeItem* pRecords, WORD e);
    int UpdateClntInfo(CClientInfo* pClntInfo);
    // Replaces all goods, grouped by their exchange code (0 to 63) in their order.
    int UpdateAllGoods(CGoodsMainInfo* pRecords, WORD n);

    CGoodsMainInfo* GetAllGoods();
    WORD GetAllGoodsNum();
    WORD GetAllGoodsChecksum();
    CGoodsMainInfo* GetGoods(BYTE byCode);
    WORD GetGoodsNum(BYTE byCode);
    WORD GetGoodsChecksum(BYTE byCode);
    LOGIN_FILE_GOODS_INDEX* GetGoodsIndex();
    CTitleItem* GetTitle();
    WORD GetTitleNum();
    WORD GetTitleChecksum();
    CExchangeItem* GetExchange();
    WORD GetExchangeNum();
    WORD GetExchangeChecksum();
    CClientInfo* GetClntInfo();

    // Count setters: never above the records held.
    void SetAllGoodsNum(WORD n);
    void SetGoodsNum(BYTE byCode, WORD n);
    void SetTitleNum(WORD t);
    void SetExchangeNum(WORD e);

protected:
    void Init();
    void Clear();
    void UpdateFileHeader();
    void UpdateKindIndex();
    void UpdateGoodsIndex();

private:
    // Records the blocks hold (a reused title or exchange block may hold more than its count).
    DWORD m_dwGoodsHeld;
    DWORD m_dwTitleHeld;
    DWORD m_dwExchangeHeld;

    int LoadFile();
    // Makes the goods block hold exactly the groups, in ascending code.
    void CompactGoods();
    void CopyFrom(const CNetFileMgr& other);
};

// The manager of the login; the terminal deletes it once it has copied the tables.
extern PORTVALE_API CNetFileMgr* GpNetFileMgr;
// The paths given to SetPath.
extern PORTVALE_API char g_szNetFileUserDir[260];
extern PORTVALE_API char g_szNetFileUserIni[260];
