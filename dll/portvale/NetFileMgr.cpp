/*
 * Keeps four login tables in memory (goods records grouped by code, titles, exchanges and one
 * client record) and caches them in one file under the user directory. All goods records lie in
 * one block; the index holds each group's code, count, checksum and offset, and a parallel array
 * points at each group's first record in that block. SetPath has to run before Load or Save,
 * because both build the file path from a global. Load accepts the file after checking header,
 * index and checksums, and otherwise leaves empty tables. The update methods replace or merge
 * tables, and Save then recomputes counts, checksums and offsets before writing a work file that
 * takes the place of the real one.
 */
#include "NetFileMgr.h"

#include "File.h"
#include "NetRequestManager.h"
#include "SafeFile.h"

#include <algorithm>
#include <string.h>
#include <utility>
#include <vector>

CNetFileMgr* GpNetFileMgr = NULL;
char g_szNetFileUserDir[260] = "";
char g_szNetFileUserIni[260] = "";

namespace
{
// Records go to and from the file as raw structures, so changing the layout of one of these types
// changes the file format too.
const DWORD GOODS_SIZE = sizeof(CGoodsMainInfo);
const DWORD TITLE_SIZE = sizeof(CTitleItem);
const DWORD EXCHANGE_SIZE = sizeof(CExchangeItem);
const DWORD CLIENT_INFO_SIZE_BYTES = sizeof(CClientInfo);
// Goods counts are stored in 16-bit fields, so a merged table may not grow past this.
const DWORD MAX_GOODS_RECORDS = 65535;

// The plain 16-bit sum of a block (odd last byte signed); the checksum is its negation.
WORD WordSum(const void* pData, DWORD dwLength)
{
    const BYTE* p = static_cast<const BYTE*>(pData);
    WORD wSum = 0;
    DWORD i = 0;
    for (; i + 1 < dwLength; i += 2)
        wSum = WORD(wSum + (p[i] | (p[i + 1] << 8)));
    // The sign extension matters from 0x80 up: a last byte of 0xFF adds 0xFFFF, not 0x00FF.
    if (i < dwLength)
        wSum = WORD(wSum + WORD(static_cast<short>(static_cast<signed char>(p[i]))));
    return wSum;
}

// The target must hold 260 bytes. At most 259 characters are copied over zeroes, so the result is
// terminated even when the source is longer, and a NULL source gives an empty path. The source
// must not lie in the target, which is wiped first.
void CopyPath(char* pszTarget, const char* pszSource)
{
    memset(pszTarget, 0, 260);
    if (pszSource != NULL)
        strncpy(pszTarget, pszSource, 259);
}

// Data\System\netfile.dat under the user directory; empty without one.
CString NetFilePath()
{
    CString strDir(g_szNetFileUserDir, int(strnlen(g_szNetFileUserDir, sizeof(g_szNetFileUserDir))));
    if (strDir.IsEmpty())
        return strDir;
    // The empty case has to be gone by now, since the last character is read at length minus one.
    if (strDir[strDir.GetLength() - 1] != '\\')
        strDir += '\\';
    return strDir + NETFILE_RELATIVE_PATH;
}

// A block of the request library's heap for nCount records (zero-filled).
template <typename T>
T* AllocRecords(DWORD dwCount)
{
    return static_cast<T*>(NetMemAlloc((unsigned long)(dwCount * sizeof(T)), 1));
}

// CFile::Read reports the end of the file by returning fewer bytes, not by throwing, so the length
// is compared here. An empty table reads nothing and counts as success.
BOOL ReadExactly(CFile& file, void* pBuffer, DWORD dwLength)
{
    return dwLength == 0 || file.Read(pBuffer, dwLength) == dwLength;
}
} // namespace

// Adding the checksum to the sum of the block gives zero in 16 bits. For the words 0x1234 and
// 0x0001 the sum is 0x1235 and the checksum 0xEDCB; together they make 0x10000, which wraps to 0.
// An empty or NULL block has checksum 0.
WORD Gf_CalcWordChecksum(const void* pData, DWORD dwLength)
{
    if (pData == NULL || dwLength == 0)
        return 0;
    return WORD(0 - WordSum(pData, dwLength));
}

CNetFileMgr::CNetFileMgr()
{
    Init();
}

CNetFileMgr::CNetFileMgr(const CNetFileMgr& other)
{
    // Init has to come first: CopyFrom does not create the CFile, and it returns without setting a
    // member when memory runs out.
    Init();
    CopyFrom(other);
}

CNetFileMgr::~CNetFileMgr()
{
    Clear();
    // The terminal deletes the login's manager; the next login must not delete it again.
    if (GpNetFileMgr == this)
        GpNetFileMgr = NULL;
}

CNetFileMgr& CNetFileMgr::operator=(const CNetFileMgr& other)
{
    // Assigning an object to itself would otherwise free the tables that are about to be copied.
    if (&other != this)
    {
        Clear();
        Init();
        CopyFrom(other);
    }
    return *this;
}

// Expects a target fresh from Init, as it overwrites the table pointers without freeing them. All
// blocks are allocated before the first member changes, so the copy is either complete or still
// empty. Blocks are sized by the records held, not by the head counts, which may have been
// lowered. The CFile is not shared: each manager keeps its own.
void CNetFileMgr::CopyFrom(const CNetFileMgr& other)
{
    CGoodsMainInfo* pAllGoods = NULL;
    CTitleItem* pTitle = NULL;
    CExchangeItem* pExchange = NULL;
    CClientInfo* pClntInfo = NULL;
    BOOL bFailed = FALSE;
    if (other.m_pAllGoods != NULL)
    {
        pAllGoods = AllocRecords<CGoodsMainInfo>(other.m_dwGoodsHeld);
        bFailed = bFailed || pAllGoods == NULL;
    }
    if (other.m_pTitle != NULL)
    {
        pTitle = AllocRecords<CTitleItem>(other.m_dwTitleHeld);
        bFailed = bFailed || pTitle == NULL;
    }
    if (other.m_pExchange != NULL)
    {
        pExchange = AllocRecords<CExchangeItem>(other.m_dwExchangeHeld);
        bFailed = bFailed || pExchange == NULL;
    }
    if (other.m_pClntInfo != NULL)
    {
        pClntInfo = AllocRecords<CClientInfo>(1);
        bFailed = bFailed || pClntInfo == NULL;
    }
    if (bFailed)
    {
        // Without memory the copy stays empty.
        NetMemFree(pAllGoods);
        NetMemFree(pTitle);
        NetMemFree(pExchange);
        NetMemFree(pClntInfo);
        return;
    }

    m_Header = other.m_Header;
    m_GoodsHead = other.m_GoodsHead;
    m_TitleHead = other.m_TitleHead;
    m_ExchangeHead = other.m_ExchangeHead;
    m_dwClntInfoOffset = other.m_dwClntInfoOffset;
    memcpy(m_GoodsIndex, other.m_GoodsIndex, sizeof(m_GoodsIndex));
    memcpy(m_szVersion, other.m_szVersion, sizeof(m_szVersion));
    if (pAllGoods != NULL)
        memcpy(static_cast<void*>(pAllGoods), other.m_pAllGoods, other.m_dwGoodsHeld * GOODS_SIZE);
    if (pTitle != NULL)
        memcpy(static_cast<void*>(pTitle), other.m_pTitle, other.m_dwTitleHeld * TITLE_SIZE);
    if (pExchange != NULL)
        memcpy(static_cast<void*>(pExchange), other.m_pExchange, other.m_dwExchangeHeld * EXCHANGE_SIZE);
    if (pClntInfo != NULL)
        memcpy(static_cast<void*>(pClntInfo), other.m_pClntInfo, CLIENT_INFO_SIZE_BYTES);
    m_pAllGoods = pAllGoods;
    m_pTitle = pTitle;
    m_pExchange = pExchange;
    m_pClntInfo = pClntInfo;
    m_dwGoodsHeld = other.m_dwGoodsHeld;
    m_dwTitleHeld = other.m_dwTitleHeld;
    m_dwExchangeHeld = other.m_dwExchangeHeld;
    for (int nCode = 0; nCode < NETFILE_GROUPS; ++nCode)
    {
        // Group pointers point into the block, so they are moved over by distance: a group
        // starting at record 40 of the other block starts at record 40 of this one.
        m_pGoods[nCode] = other.m_pGoods[nCode] != NULL && m_pAllGoods != NULL
                              ? m_pAllGoods + (other.m_pGoods[nCode] - other.m_pAllGoods)
                              : NULL;
    }
}

// Sets every pointer without freeing what it held, so it may run only on a new object or straight
// after Clear.
void CNetFileMgr::Init()
{
    memset(&m_Header, 0, sizeof(m_Header));
    memset(&m_GoodsHead, 0, sizeof(m_GoodsHead));
    memset(&m_TitleHead, 0, sizeof(m_TitleHead));
    memset(&m_ExchangeHead, 0, sizeof(m_ExchangeHead));
    m_dwClntInfoOffset = 0;
    memset(m_GoodsIndex, 0, sizeof(m_GoodsIndex));
    // Zero is a valid group code, so a zeroed entry would pass for group 0; unused entries need
    // their own mark.
    for (LOGIN_FILE_GOODS_INDEX& entry : m_GoodsIndex)
        entry.m_byExchange = NETFILE_UNUSED_GROUP;
    m_pFile = new CFile;
    m_pAllGoods = NULL;
    for (CGoodsMainInfo*& pGroup : m_pGoods)
        pGroup = NULL;
    m_pTitle = NULL;
    m_pExchange = NULL;
    m_pClntInfo = NULL;
    memset(m_szVersion, 0, sizeof(m_szVersion));
    // The rest of the array stays zero, because IsCorrectFileHeader compares all of its bytes with
    // the header.
    memcpy(m_szVersion, NETFILE_VERSION, sizeof(NETFILE_VERSION));
    m_dwGoodsHeld = 0;
    m_dwTitleHeld = 0;
    m_dwExchangeHeld = 0;
}

// Leaves no CFile and no unused marks in the index, so Init must follow before the manager is used
// again. The destructor alone can stop here.
void CNetFileMgr::Clear()
{
    NetMemFree(m_pAllGoods);
    NetMemFree(m_pTitle);
    NetMemFree(m_pExchange);
    NetMemFree(m_pClntInfo);
    delete m_pFile;
    memset(&m_Header, 0, sizeof(m_Header));
    memset(&m_GoodsHead, 0, sizeof(m_GoodsHead));
    memset(&m_TitleHead, 0, sizeof(m_TitleHead));
    memset(&m_ExchangeHead, 0, sizeof(m_ExchangeHead));
    m_dwClntInfoOffset = 0;
    memset(m_GoodsIndex, 0, sizeof(m_GoodsIndex));
    m_pFile = NULL;
    m_pAllGoods = NULL;
    for (CGoodsMainInfo*& pGroup : m_pGoods)
        pGroup = NULL;
    m_pTitle = NULL;
    m_pExchange = NULL;
    m_pClntInfo = NULL;
    memset(m_szVersion, 0, sizeof(m_szVersion));
    m_dwGoodsHeld = 0;
    m_dwTitleHeld = 0;
    m_dwExchangeHeld = 0;
}

// The paths are globals, so a change applies to every manager from its next Load or Save.
void CNetFileMgr::SetPath(const char* pszUserDir, const char* pszUserIniFile)
{
    CopyPath(g_szNetFileUserDir, pszUserDir);
    CopyPath(g_szNetFileUserIni, pszUserIniFile);
}

int CNetFileMgr::IsCorrectFileHeader()
{
    if (m_Header.m_wMagic != NETFILE_MAGIC)
        return 0;
    if (memcmp(m_Header.m_szVersion, m_szVersion, sizeof(m_szVersion)) != 0)
        return 0;
    // The header contains its own checksum, so an intact one sums to zero as a whole.
    return Gf_CalcWordChecksum(&m_Header, sizeof(m_Header)) == 0 ? 1 : 0;
}

// Returns 1 only when the whole file was accepted. A missing file, a wrong header and damaged
// tables all give 0, so the caller cannot tell them apart by the result.
int CNetFileMgr::Load()
{
    // Every attempt starts empty: another user's tables and rights never stay.
    Clear();
    Init();
    const int nResult = LoadFile();
    if (nResult < 0)
    {
        // A damaged file: the manager as new, so the login asks for every table.
        Clear();
        Init();
        return 0;
    }
    return nResult;
}

// 1 loaded; 0 no file or a wrong header (the header as read is kept); -1 damaged.
int CNetFileMgr::LoadFile()
{
    const CString strPath = NetFilePath();
    // Other programs may read the file during the load but not write to it.
    if (strPath.IsEmpty() || !m_pFile->Open(strPath, CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    try
    {
        CFile& file = *m_pFile;
        if (!ReadExactly(file, &m_Header, sizeof(m_Header)))
        {
            file.Abort();
            return -1;
        }
        if (!IsCorrectFileHeader())
        {
            // Load keeps this CFile after a wrong header, so it has to be closed here or a later
            // Save could not open it again.
            file.Abort();
            return 0;
        }
        if (!ReadExactly(file, &m_GoodsHead, sizeof(m_GoodsHead)) ||
            !ReadExactly(file, &m_TitleHead, sizeof(m_TitleHead)) ||
            !ReadExactly(file, &m_ExchangeHead, sizeof(m_ExchangeHead)) ||
            !ReadExactly(file, &m_dwClntInfoOffset, sizeof(m_dwClntInfoOffset)) ||
            !ReadExactly(file, m_GoodsIndex, sizeof(m_GoodsIndex)))
        {
            file.Abort();
            return -1;
        }

        const DWORD dwGoods = m_GoodsHead.m_wCount;
        const DWORD dwTitles = m_TitleHead.m_wCount;
        const DWORD dwExchanges = m_ExchangeHead.m_wCount;
        m_pAllGoods = AllocRecords<CGoodsMainInfo>(dwGoods);
        m_pTitle = AllocRecords<CTitleItem>(dwTitles);
        m_pExchange = AllocRecords<CExchangeItem>(dwExchanges);
        m_pClntInfo = AllocRecords<CClientInfo>(1);
        if (m_pAllGoods == NULL || m_pTitle == NULL || m_pExchange == NULL || m_pClntInfo == NULL)
        {
            file.Abort();
            return -1;
        }
        m_dwGoodsHeld = dwGoods;
        m_dwTitleHeld = dwTitles;
        m_dwExchangeHeld = dwExchanges;

        // Seeking past the end does not fail by itself; the short read after it does. An offset
        // above 0x7FFFFFFF turns negative in the cast and makes the seek throw.
        file.Seek(LONG(m_GoodsHead.m_dwOffset), CFile::begin);
        if (!ReadExactly(file, m_pAllGoods, dwGoods * GOODS_SIZE))
        {
            file.Abort();
            return -1;
        }

        // Each used entry names its own code and a whole group inside the N
        // records; together the groups cover the N records once.
        std::vector<std::pair<DWORD, DWORD>> groups;
        for (int nCode = 0; nCode < NETFILE_GROUPS; ++nCode)
        {
            const LOGIN_FILE_GOODS_INDEX& entry = m_GoodsIndex[nCode];
            if (entry.m_byExchange == NETFILE_UNUSED_GROUP)
            {
                // An unused entry carries nothing else (it goes into the login request as it is).
                memset(&m_GoodsIndex[nCode], 0, sizeof(m_GoodsIndex[nCode]));
                m_GoodsIndex[nCode].m_byExchange = NETFILE_UNUSED_GROUP;
                continue;
            }
            // The comparison with the table's start comes before the subtraction, which would wrap
            // round for a smaller offset. The distance must also be a whole number of records, or
            // the division below would point into the middle of one.
            if (entry.m_byExchange != nCode || entry.m_dwOffset < m_GoodsHead.m_dwOffset ||
                (entry.m_dwOffset - m_GoodsHead.m_dwOffset) % GOODS_SIZE != 0)
            {
                file.Abort();
                return -1;
            }
            const DWORD dwFirst = (entry.m_dwOffset - m_GoodsHead.m_dwOffset) / GOODS_SIZE;
            const DWORD dwCount = entry.m_wCount;
            // Written as a subtraction so that no sum can overflow; the first test keeps that
            // subtraction from wrapping. With 10 records, a group starting at 7 with 4 records
            // fails, since 4 is more than the 3 left.
            if (dwFirst > dwGoods || dwCount > dwGoods - dwFirst ||
                Gf_CalcWordChecksum(m_pAllGoods + dwFirst, dwCount * GOODS_SIZE) != entry.m_wChecksum)
            {
                file.Abort();
                return -1;
            }
            // An empty group keeps its code in the index but has no pointer, and it takes no part
            // in the coverage check.
            m_pGoods[nCode] = dwCount > 0 ? m_pAllGoods + dwFirst : NULL;
            if (dwCount > 0)
                groups.push_back(std::make_pair(dwFirst, dwCount));
        }
        // Sorted by first record, each group must start where the one before ended. Groups (0,3),
        // (5,2) and (3,2) become 0, 3 and 5 and cover 7 records; a gap or an overlap makes a start
        // differ from the running count.
        std::sort(groups.begin(), groups.end());
        DWORD dwCovered = 0;
        for (const std::pair<DWORD, DWORD>& group : groups)
        {
            if (group.first != dwCovered)
            {
                file.Abort();
                return -1;
            }
            dwCovered += group.second;
        }
        if (dwCovered != dwGoods)
        {
            file.Abort();
            return -1;
        }

        file.Seek(LONG(m_TitleHead.m_dwOffset), CFile::begin);
        if (!ReadExactly(file, m_pTitle, dwTitles * TITLE_SIZE) ||
            Gf_CalcWordChecksum(m_pTitle, dwTitles * TITLE_SIZE) != m_TitleHead.m_wChecksum)
        {
            file.Abort();
            return -1;
        }
        file.Seek(LONG(m_ExchangeHead.m_dwOffset), CFile::begin);
        if (!ReadExactly(file, m_pExchange, dwExchanges * EXCHANGE_SIZE) ||
            Gf_CalcWordChecksum(m_pExchange, dwExchanges * EXCHANGE_SIZE) != m_ExchangeHead.m_wChecksum)
        {
            file.Abort();
            return -1;
        }
        file.Seek(LONG(m_dwClntInfoOffset), CFile::begin);
        if (!ReadExactly(file, m_pClntInfo, CLIENT_INFO_SIZE_BYTES))
        {
            file.Abort();
            return -1;
        }
        file.Close();
    }
    catch (CException* e)
    {
        // A seek outside the file or a failed read.
        e->Delete();
        m_pFile->Abort();
        return -1;
    }
    return 1;
}

// Moves the groups into a new block without gaps and in ascending code. If group 2 drops from 3
// records to 1 and group 5 has 4, group 5 still starts at record 3 where 1 is expected, so a block
// of 5 is built. LoadFile also accepts groups lying in another order, and those are rearranged
// here too.
void CNetFileMgr::CompactGoods()
{
    // The groups in ascending code, one after the other, are the whole block
    // after a load or a merge; a lowered count leaves records between them.
    DWORD dwRunning = 0;
    BOOL bCompact = TRUE;
    for (int nCode = 0; nCode < NETFILE_GROUPS; ++nCode)
    {
        if (m_pGoods[nCode] == NULL)
            continue;
        bCompact = bCompact && m_pGoods[nCode] == m_pAllGoods + dwRunning;
        dwRunning += GetGoodsNum(BYTE(nCode));
    }
    // The count is compared as well because shortening the last group leaves every start in place
    // and shows only in the total.
    if (bCompact && dwRunning == m_GoodsHead.m_wCount)
        return;
    CGoodsMainInfo* pNewGoods = AllocRecords<CGoodsMainInfo>(dwRunning);
    if (pNewGoods == NULL)
        return; // the file is still written group by group
    DWORD dwPlaced = 0;
    for (int nCode = 0; nCode < NETFILE_GROUPS; ++nCode)
    {
        if (m_pGoods[nCode] == NULL)
            continue;
        const DWORD dwCount = GetGoodsNum(BYTE(nCode));
        memcpy(static_cast<void*>(pNewGoods + dwPlaced), m_pGoods[nCode], dwCount * GOODS_SIZE);
        m_pGoods[nCode] = pNewGoods + dwPlaced;
        dwPlaced += dwCount;
    }
    // The old block can go only now: the loop above copied from it, and every group pointer has
    // since moved to the new one.
    NetMemFree(m_pAllGoods);
    m_pAllGoods = pNewGoods;
    m_dwGoodsHeld = dwRunning;
    m_GoodsHead.m_wCount = WORD(dwRunning);
}

// The order of the four calls matters: compacting settles the group pointers, the goods index then
// sets counts and offsets, and the kind index adds up those counts to place the tables behind the
// goods. Returns 1 only if the finished work file has replaced the real one.
int CNetFileMgr::Save()
{
    // The header, heads and index describe the tables even when the file cannot be written.
    CompactGoods();
    UpdateGoodsIndex();
    UpdateKindIndex();
    UpdateFileHeader();

    const CString strPath = NetFilePath();
    if (strPath.IsEmpty())
        return 0;
    // All writing goes to a separate work file, so a failure halfway does not touch the file from
    // an earlier Save.
    const CString strWork = Gf_WorkFilePath(strPath);
    if (!m_pFile->Open(strWork, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return 0;
    try
    {
        CFile& file = *m_pFile;
        // The parts must be written in exactly this order, since the offsets in the heads are
        // computed from it and LoadFile seeks by them.
        file.Write(&m_Header, sizeof(m_Header));
        file.Write(&m_GoodsHead, sizeof(m_GoodsHead));
        file.Write(&m_TitleHead, sizeof(m_TitleHead));
        file.Write(&m_ExchangeHead, sizeof(m_ExchangeHead));
        file.Write(&m_dwClntInfoOffset, sizeof(m_dwClntInfoOffset));
        file.Write(m_GoodsIndex, sizeof(m_GoodsIndex));
        // Each group from its own records, in ascending code: the file matches its index.
        for (int nCode = 0; nCode < NETFILE_GROUPS; ++nCode)
        {
            const LOGIN_FILE_GOODS_INDEX& entry = m_GoodsIndex[nCode];
            if (entry.m_byExchange != NETFILE_UNUSED_GROUP && entry.m_wCount > 0 && m_pGoods[nCode] != NULL)
                file.Write(m_pGoods[nCode], entry.m_wCount * GOODS_SIZE);
        }
        if (m_TitleHead.m_wCount > 0)
            file.Write(m_pTitle, m_TitleHead.m_wCount * TITLE_SIZE);
        if (m_ExchangeHead.m_wCount > 0)
            file.Write(m_pExchange, m_ExchangeHead.m_wCount * EXCHANGE_SIZE);
        // The cached record never carries the login password: nothing reads it back.
        CClientInfo record;
        // Only this local copy loses its password; the record in memory keeps it. Without a client
        // record a default-constructed one is written, so the file still has the full length
        // LoadFile reads.
        if (m_pClntInfo != NULL)
            memcpy(static_cast<void*>(&record), m_pClntInfo, CLIENT_INFO_SIZE_BYTES);
        ::SecureZeroMemory(record.m_szPassword, sizeof(record.m_szPassword));
        file.Write(&record, CLIENT_INFO_SIZE_BYTES);
        ::SecureZeroMemory(&record, CLIENT_INFO_SIZE_BYTES);
        file.Close();
    }
    catch (CException* e)
    {
        e->Delete();
        // The work file is open for exclusive use and must be closed before it can be removed.
        m_pFile->Abort();
        Gf_RemoveFile(strWork);
        return 0;
    }
    return Gf_ReplaceWithWorkFile(strWork, strPath) ? 1 : 0;
}

void CNetFileMgr::UpdateFileHeader()
{
    memset(&m_Header, 0, sizeof(m_Header));
    m_Header.m_wMagic = NETFILE_MAGIC;
    memcpy(m_Header.m_szVersion, m_szVersion, sizeof(m_Header.m_szVersion));
    // Must come last, while the checksum field is still zero from the memset. The stored value is
    // then the negation of all the rest, which makes the finished header sum to zero.
    m_Header.m_wChecksum = Gf_CalcWordChecksum(&m_Header, sizeof(m_Header));
}

void CNetFileMgr::UpdateKindIndex()
{
    // The goods are written group by group, so their head counts those records.
    DWORD dwGoods = 0;
    WORD wGoodsSum = 0;
    for (int nCode = 0; nCode < NETFILE_GROUPS; ++nCode)
    {
        const LOGIN_FILE_GOODS_INDEX& entry = m_GoodsIndex[nCode];
        if (entry.m_byExchange == NETFILE_UNUSED_GROUP || entry.m_wCount == 0 || m_pGoods[nCode] == NULL)
            continue;
        dwGoods += entry.m_wCount;
        // Sums of separate groups can be added and negated once at the end, giving the checksum of
        // the groups laid end to end. This relies on an even record size, as an odd group would
        // shift the byte pairs of the next.
        wGoodsSum = WORD(wGoodsSum + WordSum(m_pGoods[nCode], entry.m_wCount * GOODS_SIZE));
    }
    m_GoodsHead.m_wCount = WORD(dwGoods);
    m_GoodsHead.m_wChecksum = WORD(0 - wGoodsSum);
    m_GoodsHead.m_dwOffset = NETFILE_GOODS_OFFSET;
    m_TitleHead.m_wChecksum = GetTitleChecksum();
    // Each table starts where the previous one ends. With 10 goods and 4 titles, the titles start
    // 10 goods records after the goods offset, the exchanges 4 title records later, and the client
    // record follows the last exchange.
    m_TitleHead.m_dwOffset = NETFILE_GOODS_OFFSET + dwGoods * GOODS_SIZE;
    m_ExchangeHead.m_wChecksum = GetExchangeChecksum();
    m_ExchangeHead.m_dwOffset = m_TitleHead.m_dwOffset + DWORD(m_TitleHead.m_wCount) * TITLE_SIZE;
    m_dwClntInfoOffset = m_ExchangeHead.m_dwOffset + DWORD(m_ExchangeHead.m_wCount) * EXCHANGE_SIZE;
}

void CNetFileMgr::UpdateGoodsIndex()
{
    DWORD dwBefore = 0;
    for (int nCode = 0; nCode < NETFILE_GROUPS; ++nCode)
    {
        LOGIN_FILE_GOODS_INDEX& entry = m_GoodsIndex[nCode];
        if (entry.m_byExchange == NETFILE_UNUSED_GROUP)
            continue;
        // The count has to be settled before the checksum and offset below, which both depend on
        // it.
        if (m_pGoods[nCode] == NULL)
            entry.m_wCount = 0;
        entry.m_byZero = 0;
        entry.m_wZero = 0;
        entry.m_wChecksum = GetGoodsChecksum(BYTE(nCode));
        // Offsets follow the order in which Save writes: if group 1 has 3 records and group 4 has
        // 2, group 1 lies at the goods offset and group 4 three records further on.
        entry.m_dwOffset = NETFILE_GOODS_OFFSET + GOODS_SIZE * dwBefore;
        dwBefore += entry.m_wCount;
    }
}

// Merges k groups holding n records into the table: named groups are replaced, or emptied by a
// count of 0, and the others are kept. The result is built beside the current table, so every
// return of 0 leaves the manager as it was.
int CNetFileMgr::UpdateGoods(WORD k, WORD n, LOGIN_FILE_GOODS_INDEX* pEntries, CGoodsMainInfo* pRecords)
{
    if (k == 0 || k > NETFILE_GROUPS || pEntries == NULL || (n > 0 && pRecords == NULL))
        return 0;
    // Where each named code's records start among the reply's records.
    int nNamed[NETFILE_GROUPS];
    DWORD dwFirst[NETFILE_GROUPS] = {};
    for (int& nEntry : nNamed)
        nEntry = -1;
    DWORD dwSum = 0;
    for (int i = 0; i < k; ++i)
    {
        const BYTE byCode = pEntries[i].m_byExchange;
        if (byCode >= NETFILE_GROUPS || nNamed[byCode] != -1)
            return 0;
        nNamed[byCode] = i;
        // The records follow the order of the entries, not of the codes. With code 5 (2 records)
        // before code 3 (4 records), code 5 starts at 0 and code 3 at 2. A code named twice is
        // refused, as it would have two starts.
        dwFirst[byCode] = dwSum;
        dwSum += pEntries[i].m_wCount;
    }
    // The counts must account for exactly n records, or the copy below could read beyond them.
    if (dwSum != n)
        return 0;

    DWORD dwTotal = 0;
    for (int nCode = 0; nCode < NETFILE_GROUPS; ++nCode)
    {
        if (nNamed[nCode] >= 0)
            dwTotal += pEntries[nNamed[nCode]].m_wCount;
        else if (m_GoodsIndex[nCode].m_byExchange != NETFILE_UNUSED_GROUP && m_pGoods[nCode] != NULL)
            dwTotal += m_GoodsIndex[nCode].m_wCount;
    }
    if (dwTotal > MAX_GOODS_RECORDS)
        return 0;
    CGoodsMainInfo* pNewGoods = AllocRecords<CGoodsMainInfo>(dwTotal);
    if (pNewGoods == NULL)
        return 0;

    LOGIN_FILE_GOODS_INDEX newIndex[NETFILE_GROUPS];
    CGoodsMainInfo* pNewGroups[NETFILE_GROUPS];
    DWORD dwPlaced = 0;
    for (int nCode = 0; nCode < NETFILE_GROUPS; ++nCode)
    {
        LOGIN_FILE_GOODS_INDEX& entry = newIndex[nCode];
        // A group that is not named starts from its current entry; only its count and offset are
        // set again below.
        entry = m_GoodsIndex[nCode];
        pNewGroups[nCode] = NULL;
        const CGoodsMainInfo* pSource = NULL;
        DWORD dwCount = 0;
        if (nNamed[nCode] >= 0)
        {
            dwCount = pEntries[nNamed[nCode]].m_wCount;
            pSource = pRecords + dwFirst[nCode];
            memset(&entry, 0, sizeof(entry));
            entry.m_byExchange = BYTE(nCode);
            if (dwCount == 0)
                continue; // the group becomes empty: count 0, code kept, no records
            // Computed from the records themselves; the checksum in the caller's entry is not
            // used.
            entry.m_wChecksum = Gf_CalcWordChecksum(pSource, dwCount * GOODS_SIZE);
        }
        else if (entry.m_byExchange != NETFILE_UNUSED_GROUP && m_pGoods[nCode] != NULL && entry.m_wCount > 0)
        {
            dwCount = entry.m_wCount;
            pSource = m_pGoods[nCode];
        }
        else
        {
            continue;
        }
        memcpy(static_cast<void*>(pNewGoods + dwPlaced), pSource, dwCount * GOODS_SIZE);
        entry.m_wCount = WORD(dwCount);
        entry.m_dwOffset = NETFILE_GOODS_OFFSET + dwPlaced * GOODS_SIZE;
        pNewGroups[nCode] = pNewGoods + dwPlaced;
        dwPlaced += dwCount;
    }

    // Kept groups were copied out of the old block, so it may be freed only after the loop.
    NetMemFree(m_pAllGoods);
    m_pAllGoods = pNewGoods;
    m_dwGoodsHeld = dwTotal;
    memcpy(m_GoodsIndex, newIndex, sizeof(m_GoodsIndex));
    memcpy(m_pGoods, pNewGroups, sizeof(m_pGoods));
    m_GoodsHead.m_wCount = WORD(dwTotal);
    // GetAllGoodsChecksum works on the members, so block, held size and count must already be the
    // new ones.
    m_GoodsHead.m_wChecksum = GetAllGoodsChecksum();
    return 1;
}

// The block grows only when t exceeds the records held: with room for 100, an update of 80 reuses
// it and the room stays 100. The source must not lie inside the current block, which may be freed
// before the copy. An update without records is refused and the old titles stay.
int CNetFileMgr::UpdateTitle(CTitleItem* pRecords, WORD t)
{
    if (t == 0 || pRecords == NULL)
        return 0;
    if (t > m_dwTitleHeld || m_pTitle == NULL)
    {
        CTitleItem* pNew = AllocRecords<CTitleItem>(t);
        if (pNew == NULL)
            return 0;
        NetMemFree(m_pTitle);
        m_pTitle = pNew;
        m_dwTitleHeld = t;
    }
    memcpy(static_cast<void*>(m_pTitle), pRecords, t * TITLE_SIZE);
    m_TitleHead.m_wCount = t;
    m_TitleHead.m_wChecksum = Gf_CalcWordChecksum(m_pTitle, t * TITLE_SIZE);
    return 1;
}

// Follows the same rules for reuse, growth and refusal as UpdateTitle. When memory runs out the
// old exchanges stay, as they are freed only once the new block exists.
int CNetFileMgr::UpdateExchange(CExchangeItem* pRecords, WORD e)
{
    if (e == 0 || pRecords == NULL)
        return 0;
    if (e > m_dwExchangeHeld || m_pExchange == NULL)
    {
        CExchangeItem* pNew = AllocRecords<CExchangeItem>(e);
        if (pNew == NULL)
            return 0;
        NetMemFree(m_pExchange);
        m_pExchange = pNew;
        m_dwExchangeHeld = e;
    }
    memcpy(static_cast<void*>(m_pExchange), pRecords, e * EXCHANGE_SIZE);
    m_ExchangeHead.m_wCount = e;
    m_ExchangeHead.m_wChecksum = Gf_CalcWordChecksum(m_pExchange, e * EXCHANGE_SIZE);
    return 1;
}

// Copies the record byte for byte, password included; Save strips the password from what it
// writes.
int CNetFileMgr::UpdateClntInfo(CClientInfo* pClntInfo)
{
    if (pClntInfo == NULL)
        return 0;
    if (m_pClntInfo == NULL)
    {
        m_pClntInfo = AllocRecords<CClientInfo>(1);
        if (m_pClntInfo == NULL)
            return 0;
    }
    memcpy(static_cast<void*>(m_pClntInfo), pClntInfo, CLIENT_INFO_SIZE_BYTES);
    return 1;
}

// Replaces the whole goods table and sorts the records by code in linear time: count per code,
// give each group its start, then place each record at its group's next free position. For codes
// 7, 2, 7 group 2 starts at 0 and group 7 at 1, so the records land at 1, 0 and 2.
int CNetFileMgr::UpdateAllGoods(CGoodsMainInfo* pRecords, WORD n)
{
    if (n == 0 || pRecords == NULL)
        return 0;
    // Only codes 0 to 63 have a group: a record of another code cannot be kept.
    DWORD dwCounts[NETFILE_GROUPS] = {};
    for (DWORD i = 0; i < n; ++i)
    {
        // Checked for every record before anything changes, so a refused table leaves the current
        // one intact.
        if (pRecords[i].m_byExchange >= NETFILE_GROUPS)
            return 0;
        ++dwCounts[pRecords[i].m_byExchange];
    }
    CGoodsMainInfo* pNewGoods = AllocRecords<CGoodsMainInfo>(n);
    if (pNewGoods == NULL)
        return 0;

    DWORD dwNext[NETFILE_GROUPS];
    DWORD dwStart = 0;
    for (int nCode = 0; nCode < NETFILE_GROUPS; ++nCode)
    {
        LOGIN_FILE_GOODS_INDEX& entry = m_GoodsIndex[nCode];
        // The offset stays 0 here; UpdateGoodsIndex fills it in when Save runs.
        memset(&entry, 0, sizeof(entry));
        dwNext[nCode] = dwStart;
        if (dwCounts[nCode] == 0)
        {
            entry.m_byExchange = NETFILE_UNUSED_GROUP;
            m_pGoods[nCode] = NULL;
            continue;
        }
        entry.m_byExchange = BYTE(nCode);
        entry.m_wCount = WORD(dwCounts[nCode]);
        m_pGoods[nCode] = pNewGoods + dwStart;
        dwStart += dwCounts[nCode];
    }
    // In their order within each group.
    for (DWORD i = 0; i < n; ++i)
        pNewGoods[dwNext[pRecords[i].m_byExchange]++] = pRecords[i];
    for (int nCode = 0; nCode < NETFILE_GROUPS; ++nCode)
    {
        if (m_pGoods[nCode] != NULL)
            m_GoodsIndex[nCode].m_wChecksum = Gf_CalcWordChecksum(m_pGoods[nCode], dwCounts[nCode] * GOODS_SIZE);
    }

    // Freed only after all records have been placed, so pRecords may point into the old block.
    NetMemFree(m_pAllGoods);
    m_pAllGoods = pNewGoods;
    m_dwGoodsHeld = n;
    m_GoodsHead.m_wCount = n;
    m_GoodsHead.m_wChecksum = GetAllGoodsChecksum();
    return 1;
}

// Points at the manager's own block. Load, Save, UpdateGoods and UpdateAllGoods can replace that
// block, so the pointer should not be kept across them.
CGoodsMainInfo* CNetFileMgr::GetAllGoods()
{
    return m_pAllGoods;
}

WORD CNetFileMgr::GetAllGoodsNum()
{
    return m_GoodsHead.m_wCount;
}

WORD CNetFileMgr::GetAllGoodsChecksum()
{
    if (m_pAllGoods == NULL)
        return 0;
    // Limited to the records held, so the sum cannot run past the block.
    return Gf_CalcWordChecksum(m_pAllGoods, std::min<DWORD>(m_GoodsHead.m_wCount, m_dwGoodsHeld) * GOODS_SIZE);
}

// NULL stands for a code out of range as well as for an unused or empty group. The pointer can
// become invalid in the same calls as that of GetAllGoods.
CGoodsMainInfo* CNetFileMgr::GetGoods(BYTE byCode)
{
    return byCode < NETFILE_GROUPS ? m_pGoods[byCode] : NULL;
}

WORD CNetFileMgr::GetGoodsNum(BYTE byCode)
{
    if (byCode >= NETFILE_GROUPS || m_GoodsIndex[byCode].m_byExchange == NETFILE_UNUSED_GROUP)
        return 0;
    return m_GoodsIndex[byCode].m_wCount;
}

WORD CNetFileMgr::GetGoodsChecksum(BYTE byCode)
{
    if (byCode >= NETFILE_GROUPS || m_pGoods[byCode] == NULL)
        return 0;
    return Gf_CalcWordChecksum(m_pGoods[byCode], DWORD(GetGoodsNum(byCode)) * GOODS_SIZE);
}

// Gives out the live array of NETFILE_GROUPS entries, so a change made through it changes the
// manager.
LOGIN_FILE_GOODS_INDEX* CNetFileMgr::GetGoodsIndex()
{
    return m_GoodsIndex;
}

CTitleItem* CNetFileMgr::GetTitle()
{
    return m_pTitle;
}

WORD CNetFileMgr::GetTitleNum()
{
    return m_TitleHead.m_wCount;
}

WORD CNetFileMgr::GetTitleChecksum()
{
    if (m_pTitle == NULL)
        return 0;
    return Gf_CalcWordChecksum(m_pTitle, DWORD(m_TitleHead.m_wCount) * TITLE_SIZE);
}

CExchangeItem* CNetFileMgr::GetExchange()
{
    return m_pExchange;
}

WORD CNetFileMgr::GetExchangeNum()
{
    return m_ExchangeHead.m_wCount;
}

WORD CNetFileMgr::GetExchangeChecksum()
{
    if (m_pExchange == NULL)
        return 0;
    return Gf_CalcWordChecksum(m_pExchange, DWORD(m_ExchangeHead.m_wCount) * EXCHANGE_SIZE);
}

CClientInfo* CNetFileMgr::GetClntInfo()
{
    return m_pClntInfo;
}

// Changes only the total, not the groups. Save counts the groups again, so a value set here does
// not last beyond it.
void CNetFileMgr::SetAllGoodsNum(WORD n)
{
    m_GoodsHead.m_wCount = WORD(std::min<DWORD>(n, m_dwGoodsHeld));
}

void CNetFileMgr::SetGoodsNum(BYTE byCode, WORD n)
{
    // A group's records end where the next group's begin: a count may only go down.
    if (byCode >= NETFILE_GROUPS || m_GoodsIndex[byCode].m_byExchange == NETFILE_UNUSED_GROUP)
        return;
    LOGIN_FILE_GOODS_INDEX& entry = m_GoodsIndex[byCode];
    // With 5 records, asking for 9 leaves 5 and asking for 2 gives 2; asking for 4 after that
    // still gives 2. The records cut off stay in the block until CompactGoods or a merge leaves
    // them out.
    entry.m_wCount = std::min(n, m_pGoods[byCode] != NULL ? entry.m_wCount : WORD(0));
    if (entry.m_wCount == 0)
        m_pGoods[byCode] = NULL;
}

// Limited by the room in the block and not by the current count, so unlike a goods group the count
// can go up again. With 100 held, 120 becomes 100. The stored checksum is renewed by Save.
void CNetFileMgr::SetTitleNum(WORD t)
{
    m_TitleHead.m_wCount = WORD(std::min<DWORD>(t, m_pTitle != NULL ? m_dwTitleHeld : 0));
}

// Without a block the count is forced to 0, so GetExchangeNum never promises records that
// GetExchange cannot give.
void CNetFileMgr::SetExchangeNum(WORD e)
{
    m_ExchangeHead.m_wCount = WORD(std::min<DWORD>(e, m_pExchange != NULL ? m_dwExchangeHeld : 0));
}
