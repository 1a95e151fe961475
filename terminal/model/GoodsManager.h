#pragma once
// CGoodsManager: the goods master table of the terminal and every lookup of a
// goods (by id, code, code prefix, name, user code and pinyin initials), with the
// user's own codes, notes and indicator choices of usrcode.dat (GoodsUserData.h).
// One instance lives with the data managers; everything runs on the
// user-interface thread.
//
// The records lie in one reserved region of 65,535 records whose pages are
// committed in steps of 200 records, so a record never moves: pointers handed
// out stay valid while the manager lives. A removed goods loses its index
// entries only; its record stays in the table.
#include "Object.h"
#include "ByteArray.h"
#include "MapStringToPtr.h"
#include "MapWordToPtr.h"
#include "PtrArray.h"
#include "String.h"
#include "StringArray.h"
#include "WordArray.h"
#include "GoodsMainInfo.h"
#include "GoodsUserData.h"
#include "PinyinInitials.h"

#include <vector>

class CDataHeap;

// The most records the table holds.
const int MAX_GOODS_RECORDS = 65535;
// Records committed beyond the count, and the step of growth.
const int GOODS_GROWTH_STEP = 200;
// Most results of FindGoodsByCodePrefix and FindGoodsBySpell.
const int MAX_CODE_PREFIX_RESULTS = 20;
const int MAX_SPELL_RESULTS = 50;
// Buffers of GetGoodsName and GetGoodsCode, with the terminating zero.
const int GOODS_NAME_SIZE = 21;
const int GOODS_CODE_SIZE = 10;
// Period of day bars, and the most day bars an indicator is computed on.
const int GOODS_INDEX_PERIOD = 1440;
const int GOODS_INDEX_MAX_BARS = 2000;

class CGoodsManager : public CObject
{
    DECLARE_SERIAL(CGoodsManager)
public:
    // Reserves the record region; the table is empty.
    CGoodsManager();
    virtual ~CGoodsManager() override;

    // --- The table ---

    // Takes the login library's table: commits count + 200 records, copies the
    // block, indexes every record (the first record of an id wins; records of id
    // 0xFFFF are free entries and are not indexed), then reads usrcode.dat.
    // Everything indexed before is dropped first. FALSE, the table as it was,
    // when the records cannot be committed (message IDS_MODEL_NOMEMORY).
    BOOL SetAllGoods(const CGoodsMainInfo* pRecords, WORD wCount);
    // A goods listed at run time: 1 when added; 0 when its id is already indexed
    // (or 0xFFFF), the table is full, or 200 more records cannot be committed
    // (message IDS_MODEL_NOMEMORY, the table as it was).
    int AddGoods(const CGoodsMainInfo* pRecord);
    // Drops the goods from the id and code indexes; its record stays. Always 0.
    int RemoveGoods(WORD wGoodsId);

    // NULL when unknown. Constant time: the id's high byte picks a bucket, a map
    // in it the low byte.
    CGoodsMainInfo* GetGoodsMainInfo(WORD wGoodsId) const;
    // Walks the goods in id order from 0 to the highest id: bRestart 1 starts at
    // id 0. 1 with *ppInfo the next goods, 0 after the last.
    int GetNextGoods(CGoodsMainInfo** ppInfo, BOOL bRestart);
    // Copy the name (GOODS_NAME_SIZE bytes) or code (GOODS_CODE_SIZE bytes);
    // 1, or 0 with an empty text when the goods is unknown.
    int GetGoodsName(WORD wGoodsId, char* pszName) const;
    int GetGoodsCode(WORD wGoodsId, char* pszCode) const;
    // 0xFF, 0xFF, 0xFF and 0xFFFF when unknown (the kind also when the goods'
    // exchange is unknown).
    BYTE GetExchangeCode(WORD wGoodsId) const;
    BYTE GetExchangeKind(WORD wGoodsId) const;
    BYTE GetStockFlag(WORD wGoodsId) const;
    WORD GetCategory(WORD wGoodsId) const;
    // For each title id the text of that column into the text of the same
    // position (the array grows to the list's size): 1 name, 2 code, 3 user code,
    // 4 exchange name, 66 note; other ids leave their text untouched. 0 when the
    // goods is unknown.
    int GetTitleTexts(WORD wGoodsId, const CByteArray& arTitleIds, CStringArray& arTexts) const;

    // --- Lookups ---

    // The goods of that code (compared in upper case; the caller's text is not
    // changed). When several goods share it and pIds is given, pIds gets all
    // their ids in indexing order and *ppInfo is left as the caller set it;
    // otherwise *ppInfo is the first of them. The result: whether *ppInfo is
    // non-NULL; 0 (nothing written) when no goods has the code.
    int FindGoodsByCode(LPCTSTR lpszCode, CGoodsMainInfo** ppInfo, CWordArray* pIds = NULL) const;
    // The first goods in id order whose code equals the text trimmed of blanks,
    // both in upper case; NULL when none.
    CGoodsMainInfo* SearchGoodsByCode(LPCTSTR lpszText) const;
    // The goods whose code begins with the text (upper case), one per distinct
    // code (of equal codes the highest id), in code order, at most 20. The array
    // is the manager's, overwritten by the next call.
    CGoodsMainInfo** FindGoodsByCodePrefix(LPCTSTR lpszText, WORD* pwCount);
    // The first goods in id order whose name, leading blanks skipped, equals the
    // text without regard to case; NULL when none or the text is NULL.
    CGoodsMainInfo* FindGoodsByName(LPCTSTR lpszText) const;
    // For a text under 7 characters, appends the record of every goods whose
    // user code begins with it (upper case), in the user-code map's order.
    void FindUserCodes(LPCTSTR lpszText, CPtrArray& arGoods) const;
    // The goods of that user code (upper case), NULL when none.
    CGoodsMainInfo* FindGoodsByUserCode(LPCTSTR lpszText) const;
    // The goods whose name initials contain the pattern (PinyinInitials.h), at
    // most 50: those whose initials or code begin with it first, then the others,
    // each part in id order. The array is the manager's, overwritten by the next
    // call; NULL and count 0 when none matches.
    CGoodsMainInfo** FindGoodsBySpell(LPCTSTR lpszPattern, WORD* pwCount);
    // Clears arIds, then takes every record of the table in table order (removed
    // goods included) whose exchange is in arExchanges, whose kind is in arKinds
    // (when that is not empty) and whose category equals nCategory (-1: any).
    // Whether any was taken.
    BOOL FilterGoods(const CByteArray& arExchanges, const CByteArray& arKinds, short nCategory,
                     CWordArray& arIds) const;

    // --- User codes, notes and indicator choices ---

    // Gives the goods the new user code (1 to 6 characters, upper-cased; empty
    // removes it) in place of the old one, and writes usrcode.dat. 0 with
    // message 20 when the new code is too long, with message 21 when it already
    // belongs to a goods. The old code is dropped only when it belongs to this
    // goods.
    int SetUserCode(LPCTSTR lpszOldCode, LPCTSTR lpszNewCode, WORD wGoodsId);
    // Sets (empty: removes) the goods' note and writes usrcode.dat; 0 with
    // message 20 when the text is longer than 50 characters.
    int SetGoodsNote(WORD wGoodsId, LPCTSTR lpszNote);
    // The user code (USER_CODE_SIZE bytes) or note (GOODS_NOTE_SIZE bytes); 1,
    // or 0 with an empty text when the goods has none.
    int GetUserCode(WORD wGoodsId, char* pszCode) const;
    int GetGoodsNote(WORD wGoodsId, char* pszNote) const;
    // Chooses the goods' indicator formula (at most 13 characters kept): a new
    // or changed choice (names compared without regard to case) gets the time of
    // now and no values. 1. The file is not written.
    int SetGoodsIndex(WORD wGoodsId, LPCTSTR lpszFormula);
    // The indicator record of the goods, NULL when it has none.
    const GOODS_INDEX_RECORD* GetGoodsIndex(WORD wGoodsId) const;
    // The text of the day values of the goods' indicator ("name:%.2f " per
    // line), computed at most once a day. 1 with the text; 0 when the goods has
    // no indicator or there is nothing to show.
    int GetGoodsIndexText(WORD wGoodsId, CString& strText, HWND hOwner);

    // usrcode.dat of the user directory, or the given file. Reading drops the
    // user codes, notes and indicator choices held before.
    BOOL LoadUserCode();
    BOOL LoadUserCode(LPCTSTR lpszFileName);
    // Writes a complete new file beside the old one, then moves it over it; the
    // old file stays when that fails (message 61255).
    BOOL SaveUserCode();
    BOOL SaveUserCode(LPCTSTR lpszFileName);

    // --- State ---

    int GetCount() const { return m_wCount; }
    // Records committed.
    int GetLimit() const { return m_wLimit; }
    WORD GetHighestId() const { return m_wHighestId; }
    // The table in table order (removed goods included); NULL when no region.
    const CGoodsMainInfo* GetRecords() const { return m_pRecords; }
    int GetUserCodeCount() const { return m_mapUserCode.GetCount(); }
    int GetNoteCount() const { return m_mapNote.GetCount(); }
    int GetIndexCount() const { return m_mapIndex.GetCount(); }

    // How pages of the region are reserved and committed; a test may put in a
    // function that fails. Returns the previous one.
    typedef LPVOID(WINAPI* PFN_VIRTUAL_ALLOC)(LPVOID, SIZE_T, DWORD, DWORD);
    static PFN_VIRTUAL_ALLOC SetVirtualAlloc(PFN_VIRTUAL_ALLOC pfnVirtualAlloc);

protected:
    CGoodsMainInfo* m_pRecords; // the reserved region
    WORD m_wCount;              // records in the table
    WORD m_wLimit;              // records committed
    WORD m_wHighestId;
    int m_nCursor;                     // next id of GetNextGoods (0 to 65536)
    CMapWordToPtr* m_apIdBuckets[256]; // by high byte: low byte -> record
    CMapStringToPtr m_mapCode;         // upper-case code -> CWordArray* of ids
    CMapStringToPtr m_mapUserCode;     // upper-case user code -> USERCODE_RECORD*
    CMapWordToPtr m_mapNote;           // goods id -> note text (GOODS_NOTE_SIZE bytes)
    CMapWordToPtr m_mapIndex;          // goods id -> GOODS_INDEX_RECORD*
    CDataHeap* m_pHeap;
    CGoodsMainInfo* m_apPrefixResult[MAX_CODE_PREFIX_RESULTS];
    CGoodsMainInfo* m_apSpellResult[MAX_SPELL_RESULTS];

    // The initials of the indexed goods in id order, kept for FindGoodsBySpell
    // and made again after the table changed.
    struct CSpellEntry
    {
        CGoodsMainInfo* m_pInfo;
        char m_szCode[GOODS_CODE_SIZE];
        CPinyinInitials m_initials;
    };
    std::vector<CSpellEntry> m_spellIndex;
    BOOL m_bSpellIndexValid;
    void BuildSpellIndex();

    // Commits the first nRecords records; FALSE (message IDS_MODEL_NOMEMORY) when it cannot.
    BOOL CommitRecords(int nRecords);
    // The first goods of id nId or above, nId then past it; NULL after the last.
    CGoodsMainInfo* FindFromId(int& nId) const;
    // Indexes the record by id and code; FALSE when its id is already indexed.
    BOOL IndexRecord(CGoodsMainInfo* pRecord);
    void ClearIndexes();
    void ClearUserData();
    // The code map's hash size for that many records.
    void SizeCodeMap(int nRecords);
    void AppendCodeId(const CString& strCode, WORD wGoodsId);
    // The user-code record of the goods, NULL when none.
    const USERCODE_RECORD* FindUserCodeOf(WORD wGoodsId) const;
    BOOL EnterUserCode(WORD wGoodsId, const CString& strCode);
    BOOL EnterNote(WORD wGoodsId, const char* pszNote);
    void ShowReadError(BOOL& bShown) const;

private:
    CGoodsManager(const CGoodsManager&) = delete;
    CGoodsManager& operator=(const CGoodsManager&) = delete;
};

// The data managers' instance, set by Gf_CreateDataManagers; NULL before and after.
extern CGoodsManager* GpGoodsManager;

// Upper-case ASCII copy of a code text (other bytes unchanged).
CString Gf_UpperCode(LPCTSTR lpszText);
