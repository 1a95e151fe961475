// The files of the formula store, all in Gf_GetFormulaFolder():
//
// Funclass.dat  FunctionClassRecord (32 bytes) each, plain; the last record
//               closes the file and is not used.
// Fun.dat       FunctionRecord (1096 bytes) each, plain; the same.
// Fun2.dat      "TRUE" and its NUL: Fun.dat holds VOLUNIT and EXCHRT.
// Fun3.dat      the upgrade's work file, moved over Fun.dat.
// SelfIndex.dat the formula image, scrambled (FormulaScramble.h):
//                 4 x u16  formulas of kinds 0 to 3
//                 u16      trading conditions
//                 the formulas (2406 bytes each), kind 0 first, each kind in
//                 table order, then the trading conditions (24 bytes each).
// *.idx         an exchange file: the 15-byte header text "自定义公式文件"
//               with its NUL, then the same image, scrambled as a whole.
//
// Images are scrambled and unscrambled in memory, read whole and parsed
// before anything of the store changes; files are written beside their target
// and moved over it.
#include "SelfFormulaMgr.h"

#include "BoundedReader.h"
#include "FormulaScramble.h"
#include "ModalAnswerer.h"
#include "ModelMessage.h"
#include "NetRequestManager.h"
#include "SafeFile.h"
#include "TextConvert.h"
#include "ToolsIds.h"

#include <string.h>

namespace
{
// Five 16-bit counts: the four formula kinds at offsets 0 to 7, the trading conditions at 8.
const size_t FORMULA_IMAGE_HEADER = 10;

// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const CString& strPath, std::vector<BYTE>& data)
{
    data.clear();
    HANDLE hFile = ::CreateFileW(AfxGbkToWide(strPath).c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    bool bOk = false;
    LARGE_INTEGER size;
    // Files of 256 MB and more are refused, which also keeps the sizes below within a DWORD. An
    // empty file passes: the loop does not run and the result is true with no data.
    if (::GetFileSizeEx(hFile, &size) && size.QuadPart < 0x10000000)
    {
        data.resize(size_t(size.QuadPart));
        DWORD dwTotal = 0;
        bOk = true;
        while (dwTotal < data.size())
        {
            DWORD dwRead = 0;
            // ReadFile may deliver less than asked, so the loop goes on from dwTotal. Zero bytes
            // before the expected size mean the file ended early; without that test the loop would
            // not end.
            if (!::ReadFile(hFile, data.data() + dwTotal, DWORD(data.size() - dwTotal), &dwRead, NULL) || dwRead == 0)
            {
                bOk = false;
                break;
            }
            dwTotal += dwRead;
        }
    }
    ::CloseHandle(hFile);
    if (!bOk)
        data.clear();
    return bOk;
}

// Writes a new file of exactly these bytes; false (and no file) on failure.
bool WriteNewFile(const CString& strPath, const void* pData, size_t nLength)
{
    const std::wstring strWide = AfxGbkToWide(strPath);
    HANDLE hFile = ::CreateFileW(strWide.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    DWORD dwWritten = 0;
    // Nothing to write counts as success without a call; otherwise a short write is a failure,
    // even when WriteFile reports success.
    bool bOk = nLength == 0 || (::WriteFile(hFile, pData, DWORD(nLength), &dwWritten, NULL) && dwWritten == nLength);
    // CloseHandle stands first so that the handle is closed after a failed write too, and a
    // failing close makes the whole write fail.
    bOk = ::CloseHandle(hFile) && bOk;
    if (!bOk)
        ::DeleteFileW(strWide.c_str());
    return bOk;
}

void ShowPathMessage(UINT nID, LPCTSTR lpszPath)
{
    CString strText;
    strText.Format(nID, lpszPath);
    AfxMessageBox(strText, MB_ICONWARNING | MB_OK);
}

// N comes from the array type, so a plain pointer does not compile here. A text that fills its
// field loses its last character to the NUL.
template <size_t N>
void Terminate(char (&szField)[N])
{
    szField[N - 1] = '\0';
}

// Texts of loaded records end within their fields.
void TerminateTexts(CBaseIndexSet& record)
{
    Terminate(record.m_szName);
    Terminate(record.m_szPassword);
    Terminate(record.m_szFormula);
    for (int i = 0; i < MAX_FORMULA_PARAMS; i++)
        Terminate(record.m_szParamNames[i]);
    Terminate(record.m_szDescription);
    Terminate(record.m_szNote);
}

void TerminateTexts(FunctionRecord& record)
{
    Terminate(record.m_szName);
    Terminate(record.m_szTitle);
    Terminate(record.m_szDescription);
}

void TerminateTexts(FunctionClassRecord& record)
{
    Terminate(record.m_szName);
}

// Low byte first: 0x0102 is stored as 02 01. The image must already reach to nAt + 1.
void PutU16(std::vector<BYTE>& image, size_t nAt, WORD w)
{
    image[nAt] = BYTE(w & 0xFF);
    image[nAt + 1] = BYTE(w >> 8);
}

// A library file into a new block of the heap: the block and the records in
// the file, or NULL when the file cannot be read or holds no whole record.
template <class RECORD>
RECORD* ReadLibraryFile(HANDLE hHeap, const CString& strPath, WORD& wInFile)
{
    std::vector<BYTE> data;
    if (!ReadWholeFile(strPath, data))
        return NULL;
    // A partial record at the end is dropped: 100 bytes of 32-byte records give 3 records, and 4
    // bytes are ignored.
    size_t nRecords = data.size() / sizeof(RECORD);
    // The count is handed back in a WORD, so records beyond 65535 are left out.
    if (nRecords > 0xFFFF)
        nRecords = 0xFFFF;
    if (nRecords == 0)
        return NULL;
    // The caller owns this block and must free it on the same heap. wInFile is set only on
    // success, together with a count of at least 1.
    RECORD* pRecords = static_cast<RECORD*>(::HeapAlloc(hHeap, HEAP_ZERO_MEMORY, nRecords * sizeof(RECORD)));
    if (pRecords == NULL)
        return NULL;
    memcpy(pRecords, data.data(), nRecords * sizeof(RECORD));
    for (size_t i = 0; i < nRecords; i++)
        TerminateTexts(pRecords[i]);
    wInFile = WORD(nRecords);
    return pRecords;
}

bool ReadText(CBoundedReader& reader, char* pszField, size_t nField, bool bMustHaveText)
{
    const char* pszText = NULL;
    size_t nLength = 0;
    if (!reader.ReadText(pszText, nLength) || (bMustHaveText && nLength == 0))
        return false;
    // A text too long for its field is cut, not refused: 20 characters for a field of 16 keep the
    // first 15 and a NUL. An empty text fails only where bMustHaveText asks for one.
    if (nLength > nField - 1)
        nLength = nField - 1;
    memcpy(pszField, pszText, nLength);
    pszField[nLength] = '\0';
    return true;
}
}

// ---------------------------------------------------------------------------
// Scramble

void CSelfFormulaMgr::EncodeBuffer(BYTE* pData, size_t nLength)
{
    // Scrambles in place in three steps: the repeating key over all bytes, the mask on the first
    // byte, then each byte with its scrambled left neighbour. DecodeBuffer undoes these steps in
    // reverse order, so a change to one needs the same change in the other.
    if (pData == NULL || nLength == 0)
        return;
    for (size_t i = 0; i < nLength; i++)
        pData[i] ^= BYTE(FORMULA_SCRAMBLE_KEY[i % FORMULA_SCRAMBLE_KEY_LENGTH]);
    pData[0] ^= FORMULA_SCRAMBLE_MASK;
    // Runs forward on purpose, so that pData[i - 1] is already scrambled: 1, 2, 3 become 1, 3, 0.
    for (size_t i = 1; i < nLength; i++)
        pData[i] ^= pData[i - 1];
}

void CSelfFormulaMgr::DecodeBuffer(BYTE* pData, size_t nLength)
{
    // The zero length has to be caught here, since nLength - 1 below is unsigned and would wrap
    // round.
    if (pData == NULL || nLength == 0)
        return;
    // From the end, so that each byte is undone with its neighbour's
    // scrambled value.
    for (size_t i = nLength - 1; i >= 1; i--)
        pData[i] ^= pData[i - 1];
    // Comes after the chain is undone, because the second byte was combined with the masked first
    // one. The example 1, 3, 0 is back at 1, 2, 3 by then.
    pData[0] ^= FORMULA_SCRAMBLE_MASK;
    for (size_t i = 0; i < nLength; i++)
        pData[i] ^= BYTE(FORMULA_SCRAMBLE_KEY[i % FORMULA_SCRAMBLE_KEY_LENGTH]);
}

// ---------------------------------------------------------------------------
// Images

std::vector<BYTE> CSelfFormulaMgr::BuildPlainImage() const
{
    size_t nFormulas = 0;
    for (int k = 0; k < 4; k++)
        nFormulas += m_wCount[k];
    // The header holds this count in 16 bits; conditions beyond 65535 are not written, and count
    // and records stay in step.
    const WORD wConditions = WORD(m_conditions.size() > 0xFFFF ? 0xFFFF : m_conditions.size());
    // Sized in full at once, as the copies below do not grow it. One formula and two conditions
    // take 10 + 2406 + 48 = 2464 bytes.
    std::vector<BYTE> image(FORMULA_IMAGE_HEADER + nFormulas * sizeof(CBaseIndexSet) +
                            size_t(wConditions) * sizeof(TradeCondition));
    size_t nAt = FORMULA_IMAGE_HEADER;
    for (int k = 0; k < 4; k++)
    {
        PutU16(image, size_t(k) * 2, m_wCount[k]);
        // An empty kind may have no table at all, so its count is written but no copy is made.
        if (m_wCount[k] > 0)
        {
            memcpy(&image[nAt], m_pFormulas[k], size_t(m_wCount[k]) * sizeof(CBaseIndexSet));
            nAt += size_t(m_wCount[k]) * sizeof(CBaseIndexSet);
        }
    }
    PutU16(image, 8, wConditions);
    for (WORD i = 0; i < wConditions; i++)
    {
        memcpy(&image[nAt], m_conditions[i], sizeof(TradeCondition));
        nAt += sizeof(TradeCondition);
    }
    return image;
}

// False means only that memory ran out; a short or damaged image returns true with bWhole false
// and whatever records could be read. In both cases parsed may own tables and conditions, which
// the caller must pass to AdoptParsed or FreeParsed.
bool CSelfFormulaMgr::ParseImage(const BYTE* pData, size_t nLength, ParsedFormulas& parsed)
{
    parsed.bWhole = false;
    CBoundedReader reader(pData, nLength);
    WORD wCounts[4] = {0, 0, 0, 0};
    WORD wConditions = 0;
    for (int k = 0; k < 4; k++)
        reader.ReadU16(wCounts[k]);
    reader.ReadU16(wConditions);
    // Not even the header is there: the result is an empty set marked as not whole.
    if (reader.HasFailed())
        return true;
    for (int k = 0; k < 4; k++)
    {
        // The whole records that are there.
        size_t nTake = reader.GetRemaining() / sizeof(CBaseIndexSet);
        // The smaller of what the header promises and what the data holds. With a count of 5 and
        // room for three and a half records, 3 are taken.
        if (nTake > wCounts[k])
            nTake = wCounts[k];
        if (nTake > 0)
        {
            CBaseIndexSet* pTable =
                static_cast<CBaseIndexSet*>(::HeapAlloc(m_hHeap, HEAP_ZERO_MEMORY, nTake * sizeof(CBaseIndexSet)));
            if (pTable == NULL)
                return false;
            reader.ReadBytes(pTable, nTake * sizeof(CBaseIndexSet));
            for (size_t i = 0; i < nTake; i++)
                TerminateTexts(pTable[i]);
            // Handed to parsed at once, so that FreeParsed also releases this table if a later
            // kind runs out of memory.
            parsed.pTables[k] = reinterpret_cast<BYTE*>(pTable);
            parsed.wCounts[k] = WORD(nTake);
        }
        // The kinds lie directly behind one another, so a short table means that the data has
        // ended and neither later kinds nor conditions can follow.
        if (nTake < wCounts[k])
            return true;
    }
    for (WORD i = 0; i < wConditions; i++)
    {
        TradeCondition condition;
        if (!reader.ReadRecord(condition))
            return true;
        Terminate(condition.m_szName);
        // Each condition is an allocation of its own, owned by the list and released with delete,
        // unlike the tables on the store's heap.
        parsed.conditions.push_back(new TradeCondition(condition));
    }
    parsed.bWhole = true;
    return true;
}

void CSelfFormulaMgr::FreeParsed(ParsedFormulas& parsed)
{
    // Pointers and counts are reset as they are freed, so a second call, or one after AdoptParsed,
    // finds nothing to free.
    for (int k = 0; k < 4; k++)
    {
        if (parsed.pTables[k] != NULL)
            ::HeapFree(m_hHeap, 0, parsed.pTables[k]);
        parsed.pTables[k] = NULL;
        parsed.wCounts[k] = 0;
    }
    for (TradeCondition* pCondition : parsed.conditions)
        delete pCondition;
    parsed.conditions.clear();
}

// Leaves the store empty but consistent: no tables, zero counts and capacities, no conditions.
// Pointers handed out earlier are dead after this.
void CSelfFormulaMgr::FreeFormulaTables()
{
    for (int k = 0; k < 4; k++)
    {
        if (m_pFormulas[k] != NULL && m_hHeap != NULL)
            ::HeapFree(m_hHeap, 0, m_pFormulas[k]);
        m_pFormulas[k] = NULL;
        m_wCount[k] = 0;
        m_wCapacity[k] = 0;
    }
    for (TradeCondition* pCondition : m_conditions)
        delete pCondition;
    m_conditions.clear();
}

// Ownership moves without copying: the store takes the tables and parsed is left empty. Both
// loaders call this with the store lock held, since the old tables are freed before the new ones
// are in place.
void CSelfFormulaMgr::AdoptParsed(ParsedFormulas& parsed)
{
    FreeFormulaTables();
    for (int k = 0; k < 4; k++)
    {
        m_pFormulas[k] = reinterpret_cast<CBaseIndexSet*>(parsed.pTables[k]);
        // The parsed block has room for exactly its records, so the capacity equals the count and
        // there are no spare places.
        m_wCount[k] = m_wCapacity[k] = parsed.wCounts[k];
        parsed.pTables[k] = NULL;
        parsed.wCounts[k] = 0;
    }
    // The store's list was emptied above, so parsed gets an empty one in return.
    m_conditions.swap(parsed.conditions);
}

int CSelfFormulaMgr::WriteScrambled(const std::vector<BYTE>& plain, LPCTSTR lpszTarget, LPCTSTR lpszShownPath)
{
    // Scrambling works in place, so it is done on a copy and the caller's image stays plain.
    std::vector<BYTE> scrambled(plain);
    EncodeBuffer(scrambled.data(), scrambled.size());
    const CString strWork = Gf_WorkFilePath(lpszTarget);
    // The target is touched only after the work file has been written completely; if writing
    // fails, the second step is skipped and the old target stays.
    if (!WriteNewFile(strWork, scrambled.data(), scrambled.size()) || !Gf_ReplaceWithWorkFile(strWork, lpszTarget))
    {
        ShowPathMessage(IDS_FORMULA_WRITE_ERROR, lpszShownPath);
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Load, save, import, export

int CSelfFormulaMgr::LoadFunctionClasses()
{
    const CString strPath = Gf_GetFormulaFolder() + "Funclass.dat";
    WORD wInFile = 0;
    FunctionClassRecord* pClasses = ReadLibraryFile<FunctionClassRecord>(m_hHeap, strPath, wInFile);
    if (pClasses == NULL)
    {
        ShowPathMessage(IDS_FORMULA_READ_ERROR, strPath);
        return 0;
    }
    // The old table goes only once the new one has been read, so a failed load keeps the classes
    // already there.
    if (m_pClasses != NULL)
        ::HeapFree(m_hHeap, 0, m_pClasses);
    m_pClasses = pClasses;
    m_wClassesInFile = wInFile;
    // The closing record is not counted: a file of 5 records has 4 classes. ReadLibraryFile
    // returns at least one record, so this cannot wrap below zero.
    m_wClassesUsed = WORD(wInFile - 1);
    return 1;
}

int CSelfFormulaMgr::LoadFunctions()
{
    const CString strPath = Gf_GetFormulaFolder() + "Fun.dat";
    WORD wInFile = 0;
    FunctionRecord* pFunctions = ReadLibraryFile<FunctionRecord>(m_hHeap, strPath, wInFile);
    if (pFunctions == NULL)
    {
        ShowPathMessage(IDS_FORMULA_READ_ERROR, strPath);
        return 0;
    }
    // As with the classes, the present functions survive a failed read.
    if (m_pFunctions != NULL)
        ::HeapFree(m_hHeap, 0, m_pFunctions);
    m_pFunctions = pFunctions;
    m_wFunctionsInFile = wInFile;
    // Leaves out the closing record; a file holding nothing else gives 0 functions.
    m_wFunctionsUsed = WORD(wInFile - 1);
    return 1;
}

// Returns 1 on every path: a missing, unreadable or short file is reported in a message and does
// not count as a failure. The trouble is remembered in m_bKeepDamagedFile, which Save looks at
// later.
int CSelfFormulaMgr::LoadFormulas()
{
    const CString strPath = Gf_GetFormulaFolder() + "SelfIndex.dat";
    m_bSaveOnExit = true;
    std::vector<BYTE> data;
    if (!ReadWholeFile(strPath, data))
    {
        // A file that is there but cannot be read is kept before a save.
        m_bKeepDamagedFile = Gf_FileExists(strPath) != FALSE;
        ShowPathMessage(IDS_FORMULA_READ_ERROR, strPath);
        return 1;
    }
    DecodeBuffer(data.data(), data.size());
    ParsedFormulas parsed;
    const bool bParsed = ParseImage(data.data(), data.size(), parsed);
    if (!bParsed)
    {
        // Out of memory is not a damaged file, but the store has not taken its contents, so a
        // later Save must keep a copy of it. The store's own tables have not been touched.
        FreeParsed(parsed);
        m_bKeepDamagedFile = true;
        Gf_ModelMessageBox(IDS_MODEL_NOMEMORY, MB_ICONERROR | MB_OK);
        return 1;
    }
    const bool bWhole = parsed.bWhole;
    {
        CStoreLock lock(*this);
        AdoptParsed(parsed);
    }
    // Without the formula right only the leading system indicators are
    // listed: all of them go first.
    if (!HasFormulaRight())
        ReorderSystemFirst();
    RebuildIndicatorNames();
    if (!bWhole)
    {
        // The records that could be read are already in use; the flag makes the next Save set the
        // short file aside before it is replaced.
        m_bKeepDamagedFile = true;
        ShowPathMessage(IDS_FORMULA_READ_ERROR, strPath);
    }
    return 1;
}

int CSelfFormulaMgr::Save()
{
    const CString strPath = Gf_GetFormulaFolder() + "SelfIndex.dat";
    if (m_bKeepDamagedFile && Gf_FileExists(strPath))
    {
        // The damaged file stays as it was, beside the new one.
        if (!Gf_CopyFileOver(strPath, strPath + ".bak"))
        {
            // Without the copy nothing is saved. The flag stays set, so the next Save tries the
            // copy again.
            ShowPathMessage(IDS_FORMULA_WRITE_ERROR, strPath);
            return 0;
        }
    }
    // Cleared after the copy, so that a second Save does not put the newly written file over the
    // .bak.
    m_bKeepDamagedFile = false;
    m_bSaveOnExit = true;
    return WriteScrambled(BuildPlainImage(), strPath, strPath);
}

int CSelfFormulaMgr::ExportFormulas(LPCTSTR lpszPath)
{
    // The header goes in front before scrambling, because key position and chaining count from the
    // first byte of the file. The image therefore starts at key position 15 here, but at 0 in
    // SelfIndex.dat.
    std::vector<BYTE> plain(FORMULA_EXCHANGE_HEADER, FORMULA_EXCHANGE_HEADER + FORMULA_EXCHANGE_HEADER_SIZE);
    const std::vector<BYTE> image = BuildPlainImage();
    plain.insert(plain.end(), image.begin(), image.end());
    return WriteScrambled(plain, lpszPath, lpszPath);
}

int CSelfFormulaMgr::ImportFormulas(LPCTSTR lpszPath)
{
    // Called while the store still holds its present formulas. The imported ones are not saved
    // here; they stay in memory until the next Save.
    Save();
    std::vector<BYTE> data;
    if (!ReadWholeFile(lpszPath, data))
    {
        ShowPathMessage(IDS_FORMULA_READ_ERROR, lpszPath);
        return 0;
    }
    DecodeBuffer(data.data(), data.size());
    // The header is scrambled as well and can be compared only after decoding. The length is
    // tested first, so the comparison stays within the data.
    if (data.size() < size_t(FORMULA_EXCHANGE_HEADER_SIZE) ||
        strncmp(reinterpret_cast<const char*>(data.data()), reinterpret_cast<const char*>(FORMULA_EXCHANGE_HEADER),
                FORMULA_EXCHANGE_HEADER_SIZE) != 0)
    {
        ::MessageBeep(MB_OK);
        AfxMessageBox("此文件不是自定义公式的文件!", MB_ICONWARNING | MB_OK);
        return 0;
    }
    ParsedFormulas parsed;
    // Stricter than LoadFormulas: an image that is not whole is refused, and the store keeps what
    // it has.
    if (!ParseImage(data.data() + FORMULA_EXCHANGE_HEADER_SIZE, data.size() - FORMULA_EXCHANGE_HEADER_SIZE, parsed) ||
        !parsed.bWhole)
    {
        FreeParsed(parsed);
        ShowPathMessage(IDS_FORMULA_READ_ERROR, lpszPath);
        return 0;
    }
    {
        // One lock covers the exchange, the name list and the flash, so no other holder of the
        // lock sees new tables with old names.
        CStoreLock lock(*this);
        AdoptParsed(parsed);
        RebuildIndicatorNames();
        FlashIndicators();
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Function file upgrade

void CSelfFormulaMgr::UpgradeFunctionFile()
{
    const CString strFolder = Gf_GetFormulaFolder();
    ::CreateDirectoryW(AfxGbkToWide(strFolder).c_str(), NULL);
    std::vector<BYTE> mark;
    // Only the presence of a readable Fun2.dat counts, not its contents.
    if (ReadWholeFile(strFolder + "Fun2.dat", mark))
        return;
    // After a failure no mark is written, so the upgrade is tried again at the next call.
    if (!RebuildFunctionFile())
        return;
    static const char s_szMark[5] = {'T', 'R', 'U', 'E', '\0'};
    WriteNewFile(strFolder + "Fun2.dat", s_szMark, sizeof(s_szMark));
}

BOOL CSelfFormulaMgr::RebuildFunctionFile()
{
    const CString strFolder = Gf_GetFormulaFolder();
    std::vector<BYTE> data;
    if (!ReadWholeFile(strFolder + "Fun.dat", data))
        return FALSE;
    const size_t nRecords = data.size() / sizeof(FunctionRecord);
    if (nRecords == 0)
        return FALSE;
    std::vector<FunctionRecord> records(nRecords);
    memcpy(records.data(), data.data(), nRecords * sizeof(FunctionRecord));
    // A file copied without its mark may hold them already.
    for (FunctionRecord& record : records)
    {
        char szName[sizeof(record.m_szName)];
        // These records come straight from the file and have not been terminated; the bounded copy
        // gives the comparison a NUL within the field. The comparison ignores case, and either
        // name is enough to leave the file as it is.
        lstrcpynA(szName, record.m_szName, sizeof(szName));
        if (lstrcmpiA(szName, "VOLUNIT") == 0 || lstrcmpiA(szName, "EXCHRT") == 0)
            return TRUE;
    }
    FunctionRecord added[2];
    // Fields not set below are written to the file as zeros.
    memset(added, 0, sizeof(added));
    added[0].m_wNumber = 10;
    lstrcpynA(added[0].m_szName, "VOLUNIT", sizeof(added[0].m_szName));
    lstrcpynA(added[0].m_szTitle, "量比", sizeof(added[0].m_szTitle));
    lstrcpynA(added[0].m_szDescription, "取得该周期内的量比。", sizeof(added[0].m_szDescription));
    added[1].m_wNumber = 11;
    lstrcpynA(added[1].m_szName, "EXCHRT", sizeof(added[1].m_szName));
    lstrcpynA(added[1].m_szTitle, "换手率", sizeof(added[1].m_szTitle));
    lstrcpynA(added[1].m_szDescription, "取得该周期内的换手率。", sizeof(added[1].m_szDescription));
    // Behind record 9, or before the closing record of a shorter file.
    const size_t nAt = nRecords - 1 < 10 ? nRecords - 1 : 10;
    // With 31 records the two go in at index 10, and the old record 10 moves to 12. With 6 records
    // they go in at index 5, and the closing record moves to 7, so it remains the last.
    records.insert(records.begin() + ptrdiff_t(nAt), added, added + 2);
    const CString strWork = strFolder + "Fun3.dat";
    if (!WriteNewFile(strWork, records.data(), records.size() * sizeof(FunctionRecord)))
        return FALSE;
    // Fun.dat is replaced only by a complete work file; if the move fails, the work file is
    // deleted and the old Fun.dat stays in use.
    if (!::MoveFileExW(AfxGbkToWide(strWork).c_str(), AfxGbkToWide(strFolder + "Fun.dat").c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    {
        ::DeleteFileW(AfxGbkToWide(strWork).c_str());
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------
// Request 107/1

int CSelfFormulaMgr::ReadFormulaReply(const void* pReply, size_t nLength, CBaseIndexSet& record)
{
    CBoundedReader reader(pReply, nLength);
    BYTE byKind = 0, bySubKind = 0;
    DWORD dwTotal = 0;
    // The reply must repeat the two bytes that open the request; any other reply is rejected
    // before record is changed.
    if (!reader.ReadU8(byKind) || !reader.ReadU8(bySubKind) || byKind != 107 || bySubKind != 1)
        return 0;
    // The reply's own length, when shorter than the buffer, bounds it.
    if (reader.ReadU32At(4, dwTotal) && dwTotal < nLength)
        reader = CBoundedReader(pReply, dwTotal);
    // The texts begin at offset 10, behind the kind bytes and the length field at offset 4.
    if (!reader.Seek(10))
        return 0;
    if (!ReadText(reader, record.m_szFormula, sizeof(record.m_szFormula), true) ||
        !ReadText(reader, record.m_szPassword, sizeof(record.m_szPassword), false))
        return 0;
    // A text is expected for each of the MAX_FORMULA_PARAMS names, used or not; an unused one is
    // simply empty.
    for (int i = 0; i < MAX_FORMULA_PARAMS; i++)
    {
        if (!ReadText(reader, record.m_szParamNames[i], sizeof(record.m_szParamNames[i]), false))
            return 0;
    }
    // The numbers come row by row, not parameter by parameter: all lower bounds, then all upper
    // bounds, values and steps.
    INT16* const pnNumbers[4] = {record.m_nLower, record.m_nUpper, record.m_nValue, record.m_nStep};
    for (INT16* pnRow : pnNumbers)
    {
        for (int i = 0; i < MAX_FORMULA_PARAMS; i++)
        {
            short n = 0;
            reader.ReadI16(n);
            pnRow[i] = n;
        }
    }
    reader.ReadU8(record.m_byOption);
    // The results of the number reads above are ignored; this one test catches a failure in any of
    // them.
    if (reader.HasFailed())
        return 0;
    if (!ReadText(reader, record.m_szDescription, sizeof(record.m_szDescription), false) ||
        !ReadText(reader, record.m_szNote, sizeof(record.m_szNote), false) || !reader.ReadU8(record.m_bySystem))
        return 0;
    return 1;
}

int CSelfFormulaMgr::FetchServerFormula(LPCTSTR lpszName, BYTE byKind, CBaseIndexSet* pOutput, CWnd* pWnd)
{
    if (lpszName == NULL || pOutput == NULL || GpKelvora == NULL)
        return 0;
    const size_t nName = strlen(lpszName);
    if (nName > 0xFFFF)
        return 0;
    // The message is three bytes, the name and its NUL, nName + 4 in all, in a block one byte
    // larger. "MACD" sends 8 bytes: 107, 1, the kind, four letters and the NUL.
    char* pRequest = static_cast<char*>(NetMemAlloc(static_cast<unsigned long>(nName + 5), 1));
    if (pRequest == NULL)
        return 0;
    pRequest[0] = char(107);
    pRequest[1] = 1;
    pRequest[2] = char(byKind);
    memcpy(pRequest + 3, lpszName, nName + 1);
    char* pReply = NULL;
    unsigned long nReplyLength = 0;
    const int nResult =
        GpKelvora->SendReq(pWnd, pRequest, static_cast<unsigned long>(nName + 4), pReply, nReplyLength, 20, 1);
    // Freed before the result is looked at, so each way out below leaves no request behind.
    NetMemFree(pRequest);
    if (nResult != KELVORA_OK || pReply == NULL)
        return 0;
    // Filled in a copy: the caller's record changes only with a whole reply.
    CBaseIndexSet record;
    memset(&record, 0, sizeof(record));
    // Name and kind are filled in from the arguments, as ReadFormulaReply does not set them. A
    // name longer than the field is cut in the record, though it was sent in full.
    lstrcpynA(record.m_szName, lpszName, sizeof(record.m_szName));
    record.m_byKind = byKind;
    if (!ReadFormulaReply(pReply, nReplyLength, record))
        return 0;
    *pOutput = record;
    return 1;
}
