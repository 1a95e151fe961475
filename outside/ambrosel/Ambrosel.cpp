/*
 * Keeps one entry per goods id in memory, answers title queries from it and carries it between
 * runs in a checksummed file. SetDataFilePath comes first, since Init and WriteQuoteToDataFile
 * refuse to work without a path; Init then replaces what the store held with the file's entries.
 * AddToOffLineQtList copies incoming records into the entries and updates the price trend. Record
 * pointers handed out lead into the entries: they last until Init clears the map or the store is
 * destroyed, and their contents change with the next record of the same goods.
 */
#include "Ambrosel.h"
#include "BoundedReader.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <string.h>

namespace
{
const char FILE_MAGIC[4] = {'A', 'M', 'B', 'Q'};
const char ENTRY_MAGIC[4] = {'A', 'Q', 'E', '1'};
const WORD FILE_VERSION = 1;
const DWORD HEADER_SIZE = 16;
const DWORD ENTRY_SIZE = 324;
const DWORD ENTRY_PRICE = 12;
const DWORD ENTRY_GOODS = ENTRY_PRICE + sizeof(CGoodsPriceItem);
const DWORD ENTRY_LAST_PRICE = 316;
const DWORD ENTRY_CRC = 320;
const BYTE FLAG_GOODS_RECORD = 1;
const int BEIJING_OFFSET = 8 * 3600;

// With records of 264 and 38 bytes this is 276 + 38 + 2 = 316. A change in the size of either
// record stops the build instead of silently shifting the stored fields.
static_assert(ENTRY_GOODS + sizeof(CGoodsMainInfo) + 2 == ENTRY_LAST_PRICE, "entry layout");

// The common reflected CRC-32, with all bits set at the start and inverted at the end. The table
// is built on the first call without a lock, which relies on all calls coming from one thread.
DWORD Crc32(const BYTE* p, DWORD n)
{
    static DWORD s_table[256];
    static bool s_bReady = false;
    if (!s_bReady)
    {
        for (DWORD i = 0; i < 256; i++)
        {
            DWORD c = i;
            for (int k = 0; k < 8; k++)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            s_table[i] = c;
        }
        s_bReady = true;
    }
    DWORD crc = 0xFFFFFFFFu;
    for (DWORD i = 0; i < n; i++)
        crc = s_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Writes the low byte first, whatever the alignment of p: the entry size 324 (0x0144) is stored as
// 44 01.
void PutU16(BYTE* p, WORD w)
{
    p[0] = BYTE(w);
    p[1] = BYTE(w >> 8);
}

void PutU32(BYTE* p, DWORD dw)
{
    for (int i = 0; i < 4; i++)
        p[i] = BYTE(dw >> (8 * i));
}

// a * 100 / b in floating point, truncated toward zero.
long Ratio100(double a, double b)
{
    // Multiplying as double keeps a large a from overflowing a 32-bit long. The caller must rule
    // out b = 0, because an infinite result has no defined conversion to long. Ratio100(1250, 400)
    // is 312.5 and gives 312.
    return static_cast<long>(a * 100.0 / b);
}

bool ReadWholeFile(const std::string& strPath, std::vector<BYTE>& data)
{
    HANDLE hFile = CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    // The size limit also keeps the length within the DWORD that ReadFile takes. An empty file
    // counts as read, with no data; a short read counts as a failure.
    bool bOk = GetFileSizeEx(hFile, &size) && size.QuadPart < 512LL * 1024 * 1024;
    if (bOk)
    {
        data.resize(static_cast<size_t>(size.QuadPart));
        DWORD dwRead = 0;
        bOk = data.empty() || (ReadFile(hFile, data.data(), static_cast<DWORD>(data.size()), &dwRead, nullptr) &&
                               dwRead == data.size());
    }
    CloseHandle(hFile);
    return bOk;
}

// Creates every missing folder of a file's path.
void CreateFolders(const std::string& strFile)
{
    // Starting at 3 passes over a drive prefix such as "C:\". The result of each call is ignored
    // because an existing folder also reports failure; a folder that really cannot be made shows
    // up when the file is created.
    for (size_t i = 3; i < strFile.size(); i++)
    {
        if (strFile[i] == '\\' || strFile[i] == '/')
            CreateDirectoryA(strFile.substr(0, i).c_str(), nullptr);
    }
}
}

// info points at price and goods of the same entry, so copying or moving an entry would leave the
// new one pointing into the old. The map therefore owns entries through unique_ptr and their
// addresses stay fixed.
struct CAmbroselEntry
{
    CGoodsPriceItem price;
    CGoodsMainInfo goods;
    bool bHasGoods = false;
    short nRise = 0;
    INT32 nLastPrice = 0; // the last price above 0, for the next change
    tag_GoodsInfo info = {nullptr, nullptr};
};

struct CAmbroselStore
{
    std::string strFile;
    // Ordered by goods id, which is also the order in which entries are saved.
    std::map<WORD, std::unique_ptr<CAmbroselEntry>> entries;
    int nDamaged = 0;

    CAmbroselEntry* Find(WORD wGoodsId)
    {
        auto it = entries.find(wGoodsId);
        return it == entries.end() ? nullptr : it->second.get();
    }
    // Takes the entries of a file image; false when it holds nothing of ours.
    bool Load(const std::vector<BYTE>& data);
};

// Adds to the map without clearing it and leaves the info pointers unset; Init does both. The
// result is false only for an image shorter than the header, so an image whose entries are all
// damaged still gives true.
bool CAmbroselStore::Load(const std::vector<BYTE>& data)
{
    if (data.size() < HEADER_SIZE)
        return false;
    // The header only names the format; the entries check themselves, so a
    // damaged header does not cost them.
    for (size_t nOffset = HEADER_SIZE; nOffset + ENTRY_SIZE <= data.size(); nOffset += ENTRY_SIZE)
    {
        const BYTE* p = data.data() + nOffset;
        CBoundedReader reader(p, ENTRY_SIZE);
        char magic[4];
        WORD wGoodsId;
        short nRise;
        BYTE byFlags;
        CGoodsPriceItem price;
        CGoodsMainInfo goods;
        INT32 nLastPrice;
        DWORD dwCrc;
        reader.ReadBytes(magic, sizeof(magic));
        reader.ReadU16(wGoodsId);
        reader.ReadI16(nRise);
        reader.ReadU8(byFlags);
        reader.Seek(ENTRY_PRICE);
        reader.ReadRecord(price);
        reader.Seek(ENTRY_GOODS);
        reader.ReadRecord(goods);
        reader.Seek(ENTRY_LAST_PRICE);
        reader.ReadI32(nLastPrice);
        reader.ReadU32(dwCrc);
        // Nothing read is used before these checks pass. The checksum covers every byte in front
        // of it, padding included. The goods id is stored both in the entry and in its price
        // record, and the two must agree because the record's id becomes the map key.
        if (reader.HasFailed() || memcmp(magic, ENTRY_MAGIC, 4) != 0 || dwCrc != Crc32(p, ENTRY_CRC) ||
            wGoodsId != price.m_wGoodsId)
        {
            nDamaged++;
            continue;
        }
        auto entry = std::make_unique<CAmbroselEntry>();
        entry->price = price;
        entry->nRise = nRise;
        entry->bHasGoods = (byFlags & FLAG_GOODS_RECORD) != 0;
        entry->nLastPrice = nLastPrice;
        if (entry->bHasGoods)
            entry->goods = goods;
        // If an id occurs twice in the image, the later entry replaces the earlier one.
        entries[price.m_wGoodsId] = std::move(entry);
    }
    // Entries lie at a fixed stride, so a remainder means the end is missing. An image of 1000
    // bytes holds entries at 16, 340 and 664, and the 12 bytes left over count as one damaged
    // entry.
    if ((data.size() - HEADER_SIZE) % ENTRY_SIZE != 0)
        nDamaged++; // a cut-off last entry
    return true;
}

CAmbrosel::CAmbrosel() : m_pStore(new CAmbroselStore) {}

CAmbrosel::~CAmbrosel()
{
    delete m_pStore;
}

// A null or empty directory clears the path, which turns loading and saving off but leaves the
// entries in memory. "C:\App" and "C:\App\" give the same file.
void CAmbrosel::SetDataFilePath(const char* pszUserDir)
{
    std::string strDir = pszUserDir != nullptr ? pszUserDir : "";
    if (strDir.empty())
    {
        m_pStore->strFile.clear();
        return;
    }
    if (strDir.back() != '\\' && strDir.back() != '/')
        strDir += '\\';
    m_pStore->strFile = strDir + "Data\\System\\OffLineQt.dat";
}

// TRUE says only that a path is set; the store may still be empty. The .tmp file is tried when the
// main file cannot be read, not when it was read and held damaged entries.
BOOL CAmbrosel::Init()
{
    if (m_pStore->strFile.empty())
        return FALSE;
    m_pStore->entries.clear();
    m_pStore->nDamaged = 0;
    std::vector<BYTE> data;
    if (ReadWholeFile(m_pStore->strFile, data))
    {
        m_pStore->Load(data);
    }
    else if (ReadWholeFile(m_pStore->strFile + ".tmp", data))
    {
        // Only the new file of an interrupted save is left: its whole entries count.
        m_pStore->Load(data);
    }
    // Done after loading, when each entry has its final address.
    for (auto& entry : m_pStore->entries)
    {
        entry.second->info.pPriceItem = &entry.second->price;
        entry.second->info.pMainInfo = entry.second->bHasGoods ? &entry.second->goods : nullptr;
    }
    return TRUE;
}

BOOL CAmbrosel::WriteQuoteToDataFile()
{
    if (m_pStore->strFile.empty())
        return FALSE;
    // The zero fill supplies the reserved bytes and the space of an absent goods record. Three
    // entries make 16 + 3 * 324 = 988 bytes.
    std::vector<BYTE> data(HEADER_SIZE + ENTRY_SIZE * m_pStore->entries.size(), 0);
    memcpy(data.data(), FILE_MAGIC, 4);
    PutU16(data.data() + 4, FILE_VERSION);
    PutU16(data.data() + 6, static_cast<WORD>(ENTRY_SIZE));
    PutU32(data.data() + 8, static_cast<DWORD>(m_pStore->entries.size()));
    BYTE* p = data.data() + HEADER_SIZE;
    for (const auto& item : m_pStore->entries)
    {
        const CAmbroselEntry& entry = *item.second;
        memcpy(p, ENTRY_MAGIC, 4);
        PutU16(p + 4, item.first);
        PutU16(p + 6, static_cast<WORD>(entry.nRise));
        p[8] = entry.bHasGoods ? FLAG_GOODS_RECORD : 0;
        memcpy(p + ENTRY_PRICE, &entry.price, sizeof(entry.price));
        if (entry.bHasGoods)
            memcpy(p + ENTRY_GOODS, &entry.goods, sizeof(entry.goods));
        PutU32(p + ENTRY_LAST_PRICE, static_cast<DWORD>(entry.nLastPrice));
        // Must stay the last field written, since it covers all the bytes before it.
        PutU32(p + ENTRY_CRC, Crc32(p, ENTRY_CRC));
        p += ENTRY_SIZE;
    }

    CreateFolders(m_pStore->strFile);
    const std::string strTemp = m_pStore->strFile + ".tmp";
    HANDLE hFile =
        CreateFileA(strTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD dwWritten = 0;
    const BOOL bWritten = WriteFile(hFile, data.data(), static_cast<DWORD>(data.size()), &dwWritten, nullptr) &&
                          dwWritten == data.size() && FlushFileBuffers(hFile);
    // The handle was opened without sharing, so the move below would fail while it is still open.
    CloseHandle(hFile);
    if (!bWritten ||
        !MoveFileExA(strTemp.c_str(), m_pStore->strFile.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    {
        // A leftover .tmp file would be loaded by a later Init if the main file could not be read.
        DeleteFileA(strTemp.c_str());
        return FALSE;
    }
    return TRUE;
}

void CAmbrosel::AddToOffLineQtList(CGoodsPriceItem* pPriceItem, CGoodsMainInfo* pMainInfo)
{
    if (pPriceItem == nullptr)
        return;
    const WORD wGoodsId = pPriceItem->m_wGoodsId;
    CAmbroselEntry* pEntry = m_pStore->Find(wGoodsId);
    if (pEntry == nullptr)
    {
        auto entry = std::make_unique<CAmbroselEntry>();
        pEntry = entry.get();
        m_pStore->entries[wGoodsId] = std::move(entry);
        // No earlier price of its own: the record's previous trade price tells.
        const INT32 nPrevious = pPriceItem->m_nLastPrices[0];
        const INT32 nPrice = pPriceItem->m_Tick.m_nPrice;
        if (nPrevious > 0 && nPrice > 0)
            pEntry->nRise = static_cast<short>(nPrice > nPrevious ? 1 : (nPrice < nPrevious ? -1 : 0));
    }
    else
    {
        // nLastPrice is compared before it is updated below, and a price of 0 never overwrites it.
        // With prices 100, 0, 105, 105 the third is measured against 100 and sets the trend to 1,
        // and the fourth keeps it.
        const INT32 nOld = pEntry->nLastPrice;
        const INT32 nNew = pPriceItem->m_Tick.m_nPrice;
        // The trend follows the last change; an unchanged or missing price keeps it.
        if (nOld > 0 && nNew > 0 && nNew != nOld)
            pEntry->nRise = static_cast<short>(nNew > nOld ? 1 : -1);
    }
    if (pPriceItem->m_Tick.m_nPrice > 0)
        pEntry->nLastPrice = pPriceItem->m_Tick.m_nPrice;
    pEntry->price = *pPriceItem;
    // Without a goods record the one stored earlier stays, so a call that brings only a price does
    // not lose it.
    if (pMainInfo != nullptr)
    {
        pEntry->goods = *pMainInfo;
        pEntry->bHasGoods = true;
    }
    pEntry->info.pPriceItem = &pEntry->price;
    pEntry->info.pMainInfo = pEntry->bHasGoods ? &pEntry->goods : nullptr;
}

CGoodsPriceItem* CAmbrosel::GetGoodsPriceItem(WORD wGoodsId)
{
    CAmbroselEntry* pEntry = m_pStore->Find(wGoodsId);
    return pEntry != nullptr ? &pEntry->price : nullptr;
}

CGoodsMainInfo* CAmbrosel::GetGoodsMainInfo(WORD wGoodsId)
{
    CAmbroselEntry* pEntry = m_pStore->Find(wGoodsId);
    return pEntry != nullptr && pEntry->bHasGoods ? &pEntry->goods : nullptr;
}

tag_GoodsInfo* CAmbrosel::GetCommodityInfo(WORD wGoodsId)
{
    CAmbroselEntry* pEntry = m_pStore->Find(wGoodsId);
    return pEntry != nullptr ? &pEntry->info : nullptr;
}

// Unknown goods leave *pValue untouched. An unsupported title id still returns TRUE, with the
// value 0.
BOOL CAmbrosel::GetCommodityQuote(WORD wGoodsId, BYTE byTitleId, long* pValue)
{
    CAmbroselEntry* pEntry = m_pStore->Find(wGoodsId);
    if (pEntry == nullptr)
        return FALSE;
    if (pValue != nullptr)
        *pValue = TitleValue(pEntry->price, byTitleId);
    return TRUE;
}

// pValues needs room for as many values as pTitleIds has elements. If either pointer is null,
// nothing is filled in and the result tells only whether the goods are stored.
BOOL CAmbrosel::GetSingleCommodityQuote(WORD wGoodsId, CByteArray* pTitleIds, long* pValues)
{
    CAmbroselEntry* pEntry = m_pStore->Find(wGoodsId);
    if (pEntry == nullptr)
        return FALSE;
    if (pTitleIds != nullptr && pValues != nullptr)
    {
        const int nCount = static_cast<int>(pTitleIds->GetSize());
        for (int i = 0; i < nCount; i++)
            pValues[i] = TitleValue(pEntry->price, pTitleIds->GetAt(i));
    }
    return TRUE;
}

// A result of 0 can mean unknown goods, an unsupported title or a real zero; GetCommodityQuote
// tells the first case apart.
long CAmbrosel::GetPrice(WORD wGoodsId, BYTE byTitleId)
{
    CAmbroselEntry* pEntry = m_pStore->Find(wGoodsId);
    return pEntry != nullptr ? TitleValue(pEntry->price, byTitleId) : 0;
}

short CAmbrosel::GetLastPriceRise(WORD wGoodsId)
{
    CAmbroselEntry* pEntry = m_pStore->Find(wGoodsId);
    return pEntry != nullptr ? pEntry->nRise : 0;
}

void CAmbrosel::GetVersion(char* pszBuffer)
{
    if (pszBuffer != nullptr)
        strcpy(pszBuffer, "1.4");
}

CString CAmbrosel::GetDataFileName() const
{
    return CString(m_pStore->strFile.c_str());
}

int CAmbrosel::GetCount() const
{
    return static_cast<int>(m_pStore->entries.size());
}

int CAmbrosel::GetDamagedCount() const
{
    return m_pStore->nDamaged;
}

long CAmbrosel::TitleValue(const CGoodsPriceItem& item, BYTE byTitleId)
{
    const CTickRecord& tick = item.m_Tick;
    switch (byTitleId)
    {
    case 5:
    {
        // Beijing time of day as bytes second, minute, hour, 0.
        long long t = static_cast<long long>(tick.m_time) + BEIJING_OFFSET;
        // The remainder takes the sign of the dividend, so a time before 1970 needs a day added to
        // fall within 0 to 86399.
        long long nDay = t % 86400;
        if (nDay < 0)
            nDay += 86400;
        // A stored time of 0 becomes 28800 seconds, which is 08:00:00, and gives 8 * 65536 =
        // 524288.
        return static_cast<long>((nDay % 60) + ((nDay / 60) % 60) * 256 + (nDay / 3600) * 65536);
    }
    case 6:
        return tick.m_nPrice;
    case 7:
        return item.m_nOpen;
    case 8:
        return item.m_nHigh;
    case 9:
        return item.m_nLow;
    case 10:
        return item.m_nPrevClose;
    case 12:
    {
        // The growth since the previous total, never below 0: totals of 1500 and 1200 give 300,
        // while 200 after 1200 gives 0.
        const long n = tick.m_nVolume - item.m_nPrevVolume;
        return tick.m_nVolume == 0 || n < 0 ? 0 : n;
    }
    case 13:
        return tick.m_nVolume;
    case 14:
    case 16:
        return tick.m_nAmount - item.m_nPrevAmount;
    case 15:
    case 17:
        return tick.m_nAmount;
    case 18:
        return item.m_nDayPrice;
    case 19:
        return tick.m_nSettlePrice;
    case 24:
        return item.m_nOuterVolume;
    case 25:
        return item.m_nInnerVolume;
    case 31:
        return item.m_dwCirculation != 0 ? Ratio100(tick.m_nVolume, item.m_dwCirculation) : 0;
    case 32:
        // The test rules out a zero divisor and also answers 0 for a negative one. A price of 1250
        // with a divisor of 40 gives 3125.
        return item.m_nEarnings > 0 ? Ratio100(tick.m_nPrice, item.m_nEarnings) : 0;
    case 33:
        return item.m_nNetAssets > 0 ? Ratio100(tick.m_nPrice, item.m_nNetAssets) : 0;
    case 34:
        return item.m_nEarnings > 0 ? item.m_nEarnings : 0;
    case 35:
        return static_cast<long>(item.m_dwCirculation);
    case 36:
        return static_cast<long>(item.m_dwShareFigure);
    case 37:
        return item.m_nNetAssets > 0 ? item.m_nNetAssets : 0;
    case 63:
    {
        const long n = tick.m_nThirdFigure - item.m_nPrevThirdFigure;
        return tick.m_nThirdFigure == 0 || n < 0 ? 0 : n;
    }
    case 64:
        return tick.m_nThirdFigure;
    case 245:
        return item.m_nAvgMinuteVolume;
    case 246:
        return item.m_byPriceUnit;
    case 247:
        return item.m_byDecimals;
    default:
        break;
    }
    // Each five-deep array takes five consecutive ids, and subtracting the first id of its range
    // gives the index: 40 reads m_nBidPrice[2].
    if (byTitleId >= 38 && byTitleId <= 42)
        return item.m_nBidPrice[byTitleId - 38];
    if (byTitleId >= 43 && byTitleId <= 47)
        return item.m_nBidVolume[byTitleId - 43];
    if (byTitleId >= 48 && byTitleId <= 52)
        return item.m_nAskPrice[byTitleId - 48];
    if (byTitleId >= 53 && byTitleId <= 57)
        return item.m_nAskVolume[byTitleId - 53];
    if (byTitleId >= 58 && byTitleId <= 62)
        return item.m_nLastPrices[byTitleId - 58];
    return 0;
}
