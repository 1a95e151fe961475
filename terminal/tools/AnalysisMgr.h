#pragma once
// The analysis-line store: the lines users draw on charts (trend lines,
// parallel lines, Gann fans, golden sections, speed lines, cycle lines), kept
// per goods and chart period for the whole terminal, so that a chart of the
// same goods and period shows them again, also after a restart.
//
// CAnalysisObject holds the lines of one (goods, period): per kind list index
// 0..6 (Gf_BitFlagToIndex of the kind) a point list (16-byte AnalysisPoint
// blocks; only the first point is kept), a flag list and a record list
// (72-byte AnalysisLineRecord); line i of a kind is entry i of all three. The
// object owns its blocks; they are made and freed through the analysis-line
// allocation pair of the chart base, so the charts can hand theirs over.
//
// CAnalysisMgr (GpAnalysisMgr) maps the key of (goods, period) to its object.
// Its constructor reads Data\System\AnalysisLine.ana of the user directory,
// its destructor writes it (through a work file moved over the old one).
// File (little-endian): count u32; per entry the key u32 and, per list index
// 0..6, the line count u32 and per line the point block (16), the flag (u16)
// and the line record (72). A file that cannot be read whole keeps the entries
// before the fault, and is kept as AnalysisLine.ana.bak before the next save.
#include "Map.h"
#include "Object.h"
#include "PtrArray.h"
#include "String.h"
#include "WordArray.h"

class CArchive;
struct AnalysisLineRecord;
struct AnalysisPoint;

const int ANALYSIS_LIST_COUNT = 7;
// Kinds are accepted from 1 to 64 (a kind that is not a single bit shares the
// list of its highest bit).
const int ANALYSIS_KIND_MIN = 1;
const int ANALYSIS_KIND_MAX = 64;

class CAnalysisObject : public CObject
{
    DECLARE_SERIAL(CAnalysisObject)
public:
    CAnalysisObject();
    virtual ~CAnalysisObject() override;
    // Per list index: the line count, then per line point block, flag and record.
    virtual void Serialize(CArchive& ar) override;

    // The first of each set of seven lists; always 1.
    BOOL GetLineArrays(CPtrArray** ppPoints, CWordArray** ppFlags, CPtrArray** ppRecords);
    // Each takes the blocks it is given only when it answers 1; a kind outside
    // 1..64, an index that is not a line of the kind or a NULL block gives 0.
    BOOL AddLine(AnalysisLineRecord* pRecord, AnalysisPoint* pPoints, int nKind);
    BOOL SetLine(AnalysisLineRecord* pRecord, AnalysisPoint* pPoints, int nKind, int nIndex);
    BOOL RemoveLine(int nKind, int nIndex);
    // 0 when the kind has no lines.
    BOOL RemoveLines(int nKind);
    int GetLineCount() const;

    // The list index of a kind, -1 when the kind is refused.
    static int KindToList(int nKind);

protected:
    void FreeList(int nList);

    CPtrArray m_arrPoints[ANALYSIS_LIST_COUNT];
    CWordArray m_arrFlags[ANALYSIS_LIST_COUNT];
    CPtrArray m_arrRecords[ANALYSIS_LIST_COUNT];

private:
    CAnalysisObject(const CAnalysisObject&) = delete;
    CAnalysisObject& operator=(const CAnalysisObject&) = delete;
};

class CAnalysisMgr : public CObject
{
    DECLARE_SERIAL(CAnalysisMgr)
public:
    // Reads the file (a missing or unreadable one leaves the store empty).
    CAnalysisMgr();
    // Writes the file, then deletes every object.
    virtual ~CAnalysisMgr() override;
    // Count, then per entry the key and the object's lines.
    virtual void Serialize(CArchive& ar) override;

    // Goods id in the high 16 bits, the low 16 bits of the period in the low
    // ones; 0 when the period is 0 or negative or the goods id is 0xFFFF.
    static BOOL MakeKey(WORD wGoodsId, int nPeriod, DWORD* pdwKey);

    BOOL Lookup(WORD wGoodsId, int nPeriod, CAnalysisObject** ppObject) const;
    // Makes the entry when it is missing. The store takes both blocks when it
    // answers 1; with 0 they stay the caller's.
    BOOL AddLine(WORD wGoodsId, int nPeriod, AnalysisLineRecord* pRecord, AnalysisPoint* pPoints, int nKind);
    BOOL SetLine(WORD wGoodsId, int nPeriod, AnalysisLineRecord* pRecord, AnalysisPoint* pPoints, int nKind,
                 int nIndex);
    // An entry left without lines is deleted.
    BOOL RemoveLine(WORD wGoodsId, int nPeriod, int nKind, int nIndex);
    // The entry stays, even when empty.
    BOOL RemoveLines(WORD wGoodsId, int nPeriod, int nKind);

    // The file's path, and what the last load and save did.
    static CString GetFilePath();
    int GetEntryCount() const { return m_mapObjects.GetCount(); }
    UINT GetHashTableSize() const { return m_mapObjects.GetHashTableSize(); }
    // The file was there but could not be read whole.
    BOOL IsLoadDamaged() const { return m_bLoadDamaged; }
    // Writes the file now (the destructor does it too); FALSE keeps the old file.
    BOOL Save();

protected:
    void Load();
    void DeleteAll();

    CMap<DWORD, DWORD, CAnalysisObject*, CAnalysisObject*> m_mapObjects;
    BOOL m_bLoadDamaged;
    BOOL m_bBackupPending; // the damaged file is copied to .bak before the next save

private:
    CAnalysisMgr(const CAnalysisMgr&) = delete;
    CAnalysisMgr& operator=(const CAnalysisMgr&) = delete;
};

// The one store of the terminal, made at start-up and deleted at the exit.
extern CAnalysisMgr* GpAnalysisMgr;
