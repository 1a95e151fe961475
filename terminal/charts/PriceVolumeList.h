#pragma once
// CPriceVolumeList: how much of a goods traded at each price today, one
// PriceVolumeEntry per distinct price, highest price first after every load and
// live addition. Built from the goods' tick records of the day (the history
// cache, period 0), newest first, each tick's own volume being the difference of
// two consecutive cumulative volumes.
#include "FrameworkDefs.h"
#include "TickRecord.h"

#include <stddef.h>

class CWnd;

#pragma pack(push, 1)
// One price and the volume traded at it (8 bytes).
struct PriceVolumeEntry
{
    INT32 nPrice;   // scaled to the goods' decimals
    DWORD dwVolume; // summed over the day's ticks
};
#pragma pack(pop)
static_assert(sizeof(PriceVolumeEntry) == 8, "price/volume entry is 8 bytes");
static_assert(offsetof(PriceVolumeEntry, dwVolume) == 4, "price/volume entry layout");

// The most entries a list holds: capacity and count are 16-bit, and a growth
// that would pass this is refused (the pair is dropped).
const int PRICE_VOLUME_MAX_ENTRIES = 65500;
// Ticks asked of the cache per block.
const int PRICE_VOLUME_TICK_BLOCK = 2000;

// Where the list reads a goods' ticks: a block of *pnCount ticks, oldest first,
// ending at position *pnPos (-1 the newest); position and count come back
// describing the block. The history cache answers by default.
class CTickBlockSource
{
public:
    virtual ~CTickBlockSource() {}
    virtual const CTickRecord* GetTicks(int* pnPos, int* pnCount, WORD wGoodsId, CWnd* pWnd) = 0;
};

class CPriceVolumeList
{
public:
    CPriceVolumeList();
    ~CPriceVolumeList();

    // Rebuilds the list from the goods' ticks of the day; TRUE when it holds entries.
    BOOL LoadTicks(WORD wGoodsId, CWnd* pWnd);
    BOOL LoadTicks(WORD wGoodsId, CTickBlockSource& source);
    // Count 0, array kept.
    void Clear() { m_nCount = 0; }
    // n more entries; FALSE (list unchanged) when the allocation fails or the
    // capacity would pass PRICE_VOLUME_MAX_ENTRIES.
    BOOL Grow(WORD n);
    // Adds the volume to the price's entry, appending one for a new price;
    // its index, or -1 when the list is full (the pair is dropped).
    int Add(int nPrice, DWORD dwVolume);
    // Add, SortByPrice, then the index of the price (-1 when dropped).
    int AddAndFind(int nPrice, DWORD dwVolume);
    // Descending prices.
    void SortByPrice();
    void Free();

    int GetCount() const { return m_nCount; }
    const PriceVolumeEntry& GetAt(int nIndex) const { return m_pEntries[nIndex]; }

    CWnd* m_pWnd;
    // Where LoadTicks (goods, window) reads: NULL the history cache (tests set their own).
    CTickBlockSource* m_pSource;
    PriceVolumeEntry* m_pEntries;
    WORD m_nCapacity;
    WORD m_nCount;

private:
    CPriceVolumeList(const CPriceVolumeList&) = delete;
    CPriceVolumeList& operator=(const CPriceVolumeList&) = delete;
};
