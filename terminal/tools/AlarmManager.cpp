/*
 * Keeps the user's alarms per goods, tests them on price changes, and records and reports those
 * that fire. The map holds one list of variable-size records per goods id, and m_arGoods mirrors
 * its keys. CheckAlarms hands each record to the evaluator of its kind, which leaves the event in
 * shared members; AddHistoryItem copies them before the next record is tested. Notify passes the
 * text on to sound, window and mail queue. Load fills the lists from a packed file, and Shutdown
 * must save them before it frees them.
 */
#include "AlarmManager.h"

#include "AlarmIds.h"
#include "AlarmMailQueue.h"
#include "AlarmWnd.h"
#include "File.h"
#include "FormatHelpers.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"
#include "GraphDataMgr.h"
#include "HistoryRequestWnd.h"
#include "MailSetDlg.h"
#include "ModalAnswerer.h"
#include "NeighbourServices.h"
#include "SafeFile.h"
#include "Time.h"
#include "TitleManager.h"
#include "ToolsIds.h"
#include "UserDir.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

// CreateAlarmManager sets this and ShutdownAlarmManager clears it. The hooks test it for NULL, so
// a call before the start or after the end does nothing.
CAlarmManager* GpAlarmManager = NULL;

// GetKindName indexes this table with the kind byte, so the rows must stay in the order of the
// kind values.
const char g_szAlarmKindNames[ALARM_KIND_COUNT][ALARM_KIND_NAME_SIZE] = {"报价预警", "选股预警", "买卖策略预警",
                                                                          "趋势线预警"};
const char g_szAlarmMailSubject[] = "Pelmar财讯预警";

namespace
{
// Three flag bytes (paused, sound, popup) and a two-byte history count. Save and LoadImage must
// agree on this layout.
const int ALARM_FILE_HEADER_SIZE = 5;

// Zero means failure: without a price manager AddAlarm refuses a goods that has no alarm yet.
int RegisterWithPriceManager(CWnd* pWnd, const CWordArray& arRelease, const CWordArray& arRegister)
{
    if (GpGoodsPriceManager == NULL)
        return 0;
    return GpGoodsPriceManager->DeleteAddGoods(pWnd, arRelease, arRegister, FALSE, 0);
}

// Beep and Sleep both block, so the calling thread stands still for about 100 + 10 + 100 + 10 +
// 100 = 320 ms.
void BeepThreeTones()
{
    ::Beep(200, 100);
    ::Sleep(10);
    ::Beep(100, 100);
    ::Sleep(10);
    ::Beep(200, 100);
}

// Neither pointer is ever NULL: the setters below put the default back when given NULL, so the
// calls need no test.
PFN_ALARM_REGISTER s_pfnRegister = RegisterWithPriceManager;
PFN_ALARM_BEEP s_pfnBeep = BeepThreeTones;

// One request can carry releases and registrations together; here one of the two lists stays
// empty. AddAlarm needs the result for a new goods, while loading and releasing go on without it.
int RegisterGoods(CWnd* pWnd, WORD wGoodsId, BOOL bRelease)
{
    CWordArray arRelease, arRegister;
    (bRelease ? arRelease : arRegister).Add(wGoodsId);
    return s_pfnRegister(pWnd, arRelease, arRegister);
}

// The name inside a condition, cut to its field.
CString ConditionName(BYTE byKind, const BYTE* pCondition)
{
    // The name stands at the very start of the condition, and its width depends on the kind: 17,
    // 18 or 20 bytes. The buffer has 21, so a name that fills its field without a zero still gets
    // one, at index 20 for the widest.
    size_t nField = byKind == ALARM_KIND_QUOTE ? 17 : byKind == ALARM_KIND_SELECT || byKind == ALARM_KIND_STRATEGY ? 18 : 20;
    char szName[21] = {};
    memcpy(szName, pCondition, nField);
    szName[nField < sizeof(szName) ? nField : sizeof(szName) - 1] = '\0';
    return CString(szName);
}

// Low byte first: 300 is 0x012C and goes out as 2C 01, which LoadImage puts together again.
void AppendU16(std::vector<BYTE>& image, WORD w)
{
    image.push_back(BYTE(w & 0xFF));
    image.push_back(BYTE(w >> 8));
}
} // namespace

// Hands back the former function so that a caller can restore it later.
PFN_ALARM_REGISTER Gf_SetAlarmRegistrar(PFN_ALARM_REGISTER pfnRegister)
{
    PFN_ALARM_REGISTER pfnOld = s_pfnRegister;
    s_pfnRegister = pfnRegister != NULL ? pfnRegister : RegisterWithPriceManager;
    return pfnOld;
}

PFN_ALARM_BEEP Gf_SetAlarmBeep(PFN_ALARM_BEEP pfnBeep)
{
    PFN_ALARM_BEEP pfnOld = s_pfnBeep;
    s_pfnBeep = pfnBeep != NULL ? pfnBeep : BeepThreeTones;
    return pfnOld;
}

CString Gf_GetAlarmFilePath()
{
    return Gf_GetUserFilePath("Data\\System\\Alarm.dat");
}

// Works like a strcmp that ignores ASCII case, over at most nMax bytes, but steps by whole
// double-byte characters. A trail byte can have the value of an ASCII letter, so folding byte by
// byte would make two different characters equal.
int Gf_CompareAlarmName(const char* pszA, const char* pszB, size_t nMax)
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(pszA);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(pszB);
    size_t i = 0;
    while (i < nMax)
    {
        unsigned char ca = a[i], cb = b[i];
        if (ca >= 0x81 && ca <= 0xFE)
        {
            // A double-byte character compares byte for byte, trail byte included.
            if (ca != cb)
                return int(ca) - int(cb);
            // A lead byte in the last allowed place has no trail byte to read. All before it was
            // equal, so the names count as equal.
            if (i + 1 >= nMax)
                return 0;
            if (a[i + 1] != b[i + 1])
                return int(a[i + 1]) - int(b[i + 1]);
            // A lead byte right before the terminator ends both names; stepping on by two would
            // read past the zero.
            if (a[i + 1] == 0)
                return 0;
            i += 2;
            continue;
        }
        // 'A' (0x41) becomes 0x61. If only b has a lead byte here, it is not folded and the bytes
        // differ at once.
        if (ca >= 'A' && ca <= 'Z')
            ca = BYTE(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = BYTE(cb - 'A' + 'a');
        if (ca != cb)
            return int(ca) - int(cb);
        if (ca == 0)
            return 0;
        i++;
    }
    return 0;
}

// nSize must be at least 1, because nSize - 1 would wrap at 0. Text that is too long is cut before
// a double-byte character that does not fit whole: with nSize 4, two letters and one such
// character reach n = 2, then 2 + 2 > 3 ends the loop and the letters alone are kept.
void Gf_CopyAlarmText(char* pszTarget, size_t nSize, const char* pszText)
{
    size_t n = 0;
    while (pszText[n] != '\0')
    {
        const size_t nChar = BYTE(pszText[n]) >= 0x81 && pszText[n + 1] != '\0' ? 2 : 1;
        if (n + nChar > nSize - 1)
            break;
        n += nChar;
    }
    memcpy(pszTarget, pszText, n);
    pszTarget[n] = '\0';
}

void Gf_CopyEventText(char* pszTarget, const char* pszText)
{
    Gf_CopyAlarmText(pszTarget, ALARM_EVENT_TEXT_SIZE, pszText);
}

// ---- Object -----------------------------------------------------------------------------------

CAlarmManager::CAlarmManager(CWnd* pOwner)
    : m_byPaused(0), m_bySound(0), m_byPopup(0), m_nUseMail(0), m_timeEvent(0), m_fEventAlarmValue(0),
      m_fEventCurrentValue(0), m_pOwner(pOwner), m_mapAlarms(10), m_bKeepDamaged(FALSE), m_dwMailWait(3000),
      m_pMailQueue(std::make_shared<CAlarmMailQueue>())
{
    memset(m_szEventText, 0, sizeof(m_szEventText));
}

CAlarmManager::~CAlarmManager()
{
    // What a missing Shutdown left: no file, no registrations.
    FreeAlarms(NULL);
    RemoveHistory(NULL);
    // After Shutdown the thread is already joined or detached and this returns at once. Otherwise
    // a busy worker is detached without waiting, and its own share keeps the queue alive.
    m_pMailQueue->Stop(0);
}

// This size is also part of the file layout: a record on disk is goods id, kind and this many
// bytes, so a change to a condition struct makes existing files misread. An unknown kind gets the
// trend size; LoadImage, AddAlarm and ModifyAlarm reject such a kind beforehand.
WORD CAlarmManager::GetRecordSize(BYTE byKind)
{
    if (byKind == ALARM_KIND_QUOTE)
        return WORD(sizeof(QuoteAlarmCondition));
    if (byKind == ALARM_KIND_SELECT || byKind == ALARM_KIND_STRATEGY)
        return WORD(sizeof(FormulaAlarmCondition));
    return WORD(sizeof(TrendAlarmCondition));
}

const char* CAlarmManager::GetKindName(BYTE byKind)
{
    return g_szAlarmKindNames[byKind < ALARM_KIND_COUNT ? int(byKind) : int(ALARM_KIND_TREND)];
}

// One malloc block holds the kind byte and the condition behind it, so it must go back through
// free, not delete. pCondition must have GetRecordSize(byKind) readable bytes. The block is sized
// for this kind, so a record must not be given a larger one later.
AlarmRecord* CAlarmManager::NewRecord(BYTE byKind, const void* pCondition)
{
    const size_t nSize = GetRecordSize(byKind);
    AlarmRecord* pRecord = static_cast<AlarmRecord*>(malloc(1 + nSize));
    if (pRecord == NULL)
        return NULL;
    pRecord->m_byKind = byKind;
    memmove(pRecord->Condition(), pCondition, nSize);
    return pRecord;
}

// The map owns the list and the list owns its records. A list is made together with its first
// record, and DeleteAlarm removes it with its last, so a goods in the map has at least one alarm.
CPtrArray* CAlarmManager::AppendRecord(WORD wGoodsId, AlarmRecord* pRecord)
{
    void* pList = NULL;
    CPtrArray* pRecords;
    if (m_mapAlarms.Lookup(wGoodsId, pList))
        pRecords = static_cast<CPtrArray*>(pList);
    else
    {
        pRecords = new CPtrArray;
        m_mapAlarms.SetAt(wGoodsId, pRecords);
    }
    pRecords->Add(pRecord);
    return pRecords;
}

int CAlarmManager::PeriodOf(const AlarmRecord* pRecord)
{
    // Quote alarms have no period and give 0. The condition sits behind a one-byte kind and may be
    // unaligned, hence memcpy instead of a direct read.
    INT32 nPeriod = 0;
    if (pRecord->m_byKind == ALARM_KIND_SELECT || pRecord->m_byKind == ALARM_KIND_STRATEGY)
        memcpy(&nPeriod, pRecord->Condition() + offsetof(FormulaAlarmCondition, m_nPeriod), 4);
    else if (pRecord->m_byKind >= ALARM_KIND_TREND)
        memcpy(&nPeriod, pRecord->Condition() + offsetof(TrendAlarmCondition, m_nPeriod), 4);
    return nPeriod;
}

// Calls can be repeated: a held reference of the same period stays, and one that could not be had
// before is tried again. The flag is set only after AddData gave data, so DropHistory never
// releases a reference that was not taken.
BOOL CAlarmManager::EnsureReference(WORD wGoodsId, int nPeriod, AlarmRuntime& runtime)
{
    // A reference of another period (the condition changed) goes first.
    if (runtime.bReference && runtime.nReferencePeriod != nPeriod)
    {
        if (GpGraphDataMgr != NULL)
            GpGraphDataMgr->ReleaseData(wGoodsId, runtime.nReferencePeriod, 0);
        runtime.bReference = FALSE;
    }
    if (!runtime.bReference && GpGraphDataMgr != NULL && GpGraphDataMgr->AddData(wGoodsId, nPeriod) != NULL)
    {
        runtime.bReference = TRUE;
        runtime.nReferencePeriod = nPeriod;
    }
    return runtime.bReference;
}

void CAlarmManager::TakeHistory(WORD wGoodsId, const AlarmRecord* pRecord)
{
    if (pRecord->m_byKind == ALARM_KIND_QUOTE)
        return;
    const int nPeriod = PeriodOf(pRecord);
    // The runtime state is keyed by the record's address. It remembers the periods that were
    // really taken, because ModifyAlarm overwrites the condition before the old ones are given
    // back.
    AlarmRuntime& runtime = m_runtime[pRecord];
    EnsureReference(wGoodsId, nPeriod, runtime);
    if (!runtime.bRequestWnd)
    {
        CHistoryRequestWnd::Acquire(wGoodsId, nPeriod);
        runtime.bRequestWnd = TRUE;
        runtime.nRequestPeriod = nPeriod;
    }
}

// Must run before the record is freed. An entry left behind would be taken for the state of a
// later record that malloc places at the same address.
void CAlarmManager::DropHistory(WORD wGoodsId, const AlarmRecord* pRecord)
{
    std::map<const AlarmRecord*, AlarmRuntime>::iterator it = m_runtime.find(pRecord);
    if (it == m_runtime.end())
        return;
    // What was taken is given back: the periods it was taken for.
    if (it->second.bReference && GpGraphDataMgr != NULL)
        GpGraphDataMgr->ReleaseData(wGoodsId, it->second.nReferencePeriod, 0);
    if (it->second.bRequestWnd)
        CHistoryRequestWnd::Release(wGoodsId, it->second.nRequestPeriod);
    m_runtime.erase(it);
}

void CAlarmManager::FreeAlarms(CWordArray* pGoods)
{
    POSITION pos = m_mapAlarms.GetStartPosition();
    while (pos != NULL)
    {
        WORD wGoodsId;
        void* pList;
        // This moves pos on before the list is deleted. The map keeps pointers to deleted lists
        // until RemoveAll below, so nothing may look into it during the loop.
        m_mapAlarms.GetNextAssoc(pos, wGoodsId, pList);
        CPtrArray* pRecords = static_cast<CPtrArray*>(pList);
        for (INT_PTR i = 0; i < pRecords->GetSize(); i++)
        {
            DropHistory(wGoodsId, static_cast<AlarmRecord*>(pRecords->GetAt(i)));
            free(pRecords->GetAt(i));
        }
        delete pRecords;
        // The collected ids let Shutdown release all goods in one request; the destructor passes
        // NULL and releases none.
        if (pGoods != NULL)
            pGoods->Add(wGoodsId);
    }
    m_mapAlarms.RemoveAll();
    m_arGoods.RemoveAll();
}

// ---- File -------------------------------------------------------------------------------------

void CAlarmManager::ShowFileError()
{
    CString strText;
    strText.Format(IDS_FORMULA_READ_ERROR, "Alarm.dat");
    AfxMessageBox(strText, MB_OK | MB_ICONWARNING);
}

void CAlarmManager::Load(CWnd* pWnd)
{
    m_nUseMail = ::GetPrivateProfileIntA("AlarmSet", "UseSendMail", 0, Gf_GetSendMailFolder() + "SendMail.ini");
    if (!ReadFile(pWnd))
    {
        // LoadImage keeps what it could read before the damage. The flag makes the next Save copy
        // the damaged file to .bak first, so the unread rest is not lost when the file is
        // replaced.
        m_bKeepDamaged = TRUE;
        ShowFileError();
    }
}

BOOL CAlarmManager::ReadFile(CWnd* pWnd)
{
    const CString strPath = Gf_GetAlarmFilePath();
    // No file means no alarms yet, and an empty file is treated the same way below; neither is an
    // error.
    if (!Gf_FileExists(strPath))
        return TRUE;
    std::vector<BYTE> data;
    {
        CFile file;
        if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyNone))
            return FALSE;
        try
        {
            const ULONGLONG nLength = file.GetLength();
            // The limit keeps a huge file from being read into memory. A return from inside this
            // block closes the file through its destructor.
            if (nLength > 64 * 1024 * 1024)
                return FALSE;
            data.resize(size_t(nLength));
            if (!data.empty() && file.Read(data.data(), UINT(data.size())) != UINT(data.size()))
                return FALSE;
        }
        catch (CException* e)
        {
            e->Delete();
            return FALSE;
        }
    }
    return data.empty() || LoadImage(data.data(), data.size(), pWnd);
}

BOOL CAlarmManager::LoadImage(const BYTE* p, size_t nLength, CWnd* pWnd)
{
    if (nLength < ALARM_FILE_HEADER_SIZE)
        return FALSE;
    const WORD wHistory = WORD(p[3] | (p[4] << 8));
    size_t nPos = ALARM_FILE_HEADER_SIZE;
    BOOL bWhole = TRUE;
    // The items the file holds; of them the newest 200 stay.
    size_t nItems = (nLength - nPos) / sizeof(AlarmHistoryItem);
    // The header's count is held against the bytes that are there: when fewer whole items fit,
    // just those are read and the file counts as damaged.
    if (nItems >= wHistory)
        nItems = wHistory;
    else
        bWhole = FALSE;
    // A count of 300 gives nSkip = 100, and items 100 to 299 are kept. The newest stand last,
    // since AddHistoryItem appends.
    const size_t nSkip = nItems > size_t(ALARM_MAX_HISTORY) ? nItems - ALARM_MAX_HISTORY : 0;
    for (size_t i = nSkip; i < nItems; i++)
    {
        AlarmHistoryItem* pItem = new AlarmHistoryItem;
        memcpy(pItem, p + nPos + i * sizeof(AlarmHistoryItem), sizeof(AlarmHistoryItem));
        m_arHistory.Add(pItem);
    }
    // A cut history ends the reading.
    nPos = bWhole ? nPos + nItems * sizeof(AlarmHistoryItem) : nLength;
    m_byPaused = p[0];
    m_bySound = p[1];
    m_byPopup = p[2];
    // Each record is a two-byte goods id, a kind byte and a condition whose size follows from the
    // kind. Without a known kind the start of the next record cannot be found, so an unknown or
    // cut record ends the loop. The records before it stay loaded.
    while (nPos < nLength)
    {
        if (nLength - nPos < 3)
        {
            bWhole = FALSE;
            break;
        }
        const WORD wGoodsId = WORD(p[nPos] | (p[nPos + 1] << 8));
        const BYTE byKind = p[nPos + 2];
        if (byKind >= ALARM_KIND_COUNT)
        {
            bWhole = FALSE;
            break;
        }
        const size_t nSize = GetRecordSize(byKind);
        if (nLength - nPos - 3 < nSize)
        {
            bWhole = FALSE;
            break;
        }
        AlarmRecord* pRecord = NewRecord(byKind, p + nPos + 3);
        // nPos moves on before the NULL test, so the continue below goes to the next record
        // instead of trying this one again.
        nPos += 3 + nSize;
        if (pRecord == NULL)
            continue;
        // For these kinds m_byFirst starts at 1 after loading, as it does in AddAlarm, whatever
        // value was saved.
        if (byKind == ALARM_KIND_SELECT || byKind == ALARM_KIND_STRATEGY)
            pRecord->Condition()[offsetof(FormulaAlarmCondition, m_byFirst)] = 1;
        else if (byKind == ALARM_KIND_TREND)
            pRecord->Condition()[offsetof(TrendAlarmCondition, m_byFirst)] = 1;
        // Only the first record of a goods registers it, which also keeps each id once in
        // m_arGoods. The stored thresholds are already converted, so unlike AddAlarm nothing here
        // needs the price item.
        void* pList = NULL;
        if (!m_mapAlarms.Lookup(wGoodsId, pList))
        {
            m_arGoods.Add(wGoodsId);
            RegisterGoods(pWnd, wGoodsId, FALSE);
        }
        AppendRecord(wGoodsId, pRecord);
        TakeHistory(wGoodsId, pRecord);
    }
    return bWhole;
}

BOOL CAlarmManager::Save()
{
    std::vector<BYTE> image;
    image.reserve(ALARM_FILE_HEADER_SIZE + size_t(m_arHistory.GetSize()) * sizeof(AlarmHistoryItem));
    image.push_back(m_byPaused);
    image.push_back(m_bySound);
    image.push_back(m_byPopup);
    // The count fits a WORD because AddHistoryItem and LoadImage both hold the history to
    // ALARM_MAX_HISTORY items.
    AppendU16(image, WORD(m_arHistory.GetSize()));
    for (INT_PTR i = 0; i < m_arHistory.GetSize(); i++)
    {
        const BYTE* pItem = static_cast<const BYTE*>(m_arHistory.GetAt(i));
        image.insert(image.end(), pItem, pItem + sizeof(AlarmHistoryItem));
    }
    POSITION pos = m_mapAlarms.GetStartPosition();
    while (pos != NULL)
    {
        WORD wGoodsId;
        void* pList;
        m_mapAlarms.GetNextAssoc(pos, wGoodsId, pList);
        const CPtrArray* pRecords = static_cast<const CPtrArray*>(pList);
        for (INT_PTR i = 0; i < pRecords->GetSize(); i++)
        {
            const AlarmRecord* pRecord = static_cast<const AlarmRecord*>(pRecords->GetAt(i));
            const size_t nSize = GetRecordSize(pRecord->m_byKind);
            AppendU16(image, wGoodsId);
            const size_t nStart = image.size();
            image.push_back(pRecord->m_byKind);
            image.insert(image.end(), pRecord->Condition(), pRecord->Condition() + nSize);
            if (pRecord->m_byKind == ALARM_KIND_SELECT || pRecord->m_byKind == ALARM_KIND_STRATEGY)
            {
                // The formula copy goes to disk without its password and note.
                BYTE* pFormula = &image[nStart + 1 + offsetof(FormulaAlarmCondition, m_Formula)];
                // Just the bytes in the image are cleared; the record in memory keeps both fields.
                // pFormula is taken after the insert, since a growing vector can move its bytes,
                // and the 1 in its index skips the kind byte at nStart.
                memset(pFormula + offsetof(CBaseIndexSet, m_szPassword), 0, sizeof(CBaseIndexSet::m_szPassword));
                memset(pFormula + offsetof(CBaseIndexSet, m_szNote), 0, sizeof(CBaseIndexSet::m_szNote));
            }
        }
    }

    const CString strPath = Gf_GetAlarmFilePath();
    if (m_bKeepDamaged && Gf_FileExists(strPath))
    {
        // If the copy fails nothing is written: the damaged file is still the only source of the
        // alarms that could not be read.
        if (!Gf_CopyFileOver(strPath, strPath + ".bak"))
        {
            ShowFileError();
            return FALSE;
        }
    }
    // The new content goes to a work file that then takes the place of the old one, so a failed
    // write leaves the old alarms on disk.
    const CString strWork = Gf_WorkFilePath(strPath);
    BOOL bWritten = FALSE;
    {
        CFile file;
        if (file.Open(strWork, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        {
            try
            {
                file.Write(image.data(), UINT(image.size()));
                // Close can fail as well, so bWritten is set after it. After an exception the file
                // is closed at the end of the outer block, before Gf_RemoveFile deletes it.
                file.Close();
                bWritten = TRUE;
            }
            catch (CException* e)
            {
                e->Delete();
            }
        }
    }
    if (!bWritten || !Gf_ReplaceWithWorkFile(strWork, strPath))
    {
        Gf_RemoveFile(strWork);
        ShowFileError();
        return FALSE;
    }
    m_bKeepDamaged = FALSE;
    return TRUE;
}

// ---- Operations -------------------------------------------------------------------------------

CPtrArray* CAlarmManager::FindAlarm(WORD wGoodsId, BYTE byKind, const char* pszName, int* pnIndex)
{
    // There are three outcomes: NULL for a goods without alarms, the list with index -1 when no
    // name matches, and the list with the index of the first match. A NULL name asks for the list
    // alone. Names are compared within one kind, so a quote and a trend alarm may share a name.
    if (pnIndex != NULL)
        *pnIndex = -1;
    void* pList = NULL;
    if (!m_mapAlarms.Lookup(wGoodsId, pList))
        return NULL;
    CPtrArray* pRecords = static_cast<CPtrArray*>(pList);
    if (pszName == NULL)
        return pRecords;
    for (INT_PTR i = 0; i < pRecords->GetSize(); i++)
    {
        const AlarmRecord* pRecord = static_cast<const AlarmRecord*>(pRecords->GetAt(i));
        if (pRecord->m_byKind != byKind)
            continue;
        const CString strName = ConditionName(byKind, pRecord->Condition());
        if (Gf_CompareAlarmName(strName, pszName, ALARM_NAME_SIZE) == 0)
        {
            if (pnIndex != NULL)
                *pnIndex = int(i);
            break;
        }
    }
    return pRecords;
}

// Gives the stored bytes, not a copy: a change to them takes effect at once, and the pointer dies
// with the alarm.
void* CAlarmManager::GetAlarmCondition(WORD wGoodsId, BYTE byKind, const char* pszName)
{
    int nIndex = -1;
    CPtrArray* pRecords = FindAlarm(wGoodsId, byKind, pszName, &nIndex);
    if (pRecords == NULL || nIndex < 0)
        return NULL;
    return static_cast<AlarmRecord*>(pRecords->GetAt(nIndex))->Condition();
}

// pEntries needs one entry for each record of the list. Clearing the entry and copying one byte
// less than the field keeps a cut name terminated.
int CAlarmManager::GetAlarmNames(const CPtrArray* pList, AlarmNameEntry* pEntries)
{
    if (pList == NULL || pEntries == NULL)
        return 0;
    for (INT_PTR i = 0; i < pList->GetSize(); i++)
    {
        const AlarmRecord* pRecord = static_cast<const AlarmRecord*>(pList->GetAt(i));
        AlarmNameEntry& entry = pEntries[i];
        memset(&entry, 0, sizeof(entry));
        const CString strName = ConditionName(pRecord->m_byKind, pRecord->Condition());
        strncpy(entry.m_szName, strName, sizeof(entry.m_szName) - 1);
        strncpy(entry.m_szKindName, GetKindName(pRecord->m_byKind), sizeof(entry.m_szKindName) - 1);
    }
    return int(pList->GetSize());
}

// Turns typed thresholds into the whole-number units that EvaluateQuoteAlarm compares: 12.34 with
// two decimals becomes 1234. The way through text rounds off the inexact tail of the float. It is
// meant for typed values; a converted one would be scaled again. Without a price item it returns 0
// and leaves the values alone.
int CAlarmManager::ConvertThresholds(WORD wGoodsId, QuoteAlarmCondition* pCondition)
{
    CLivePriceService* pPrices = GpGoodsPriceManager;
    CGoodsPriceExItem* pItem = pPrices != NULL ? pPrices->GetGoodsPriceExItem(wGoodsId) : NULL;
    if (pItem == NULL)
        return 0;
    BYTE byTitleId = pCondition->m_byTitleId;
    const int nDecimals =
        GpTitleManager != NULL && GpTitleManager->GetTitleType(byTitleId) != 0 ? pItem->m_PriceItem.m_byDecimals : 0;
    for (int i = 0; i < 4; i++)
    {
        float fThreshold;
        memcpy(&fThreshold, &pCondition->m_fThresholds[i], sizeof(float));
        const CString strText = Gf_DoubleToStr(fThreshold, nDecimals);
        fThreshold = float(Gf_StrToScaledInt(strText, nDecimals));
        memcpy(&pCondition->m_fThresholds[i], &fThreshold, sizeof(float));
    }
    return 1;
}

int CAlarmManager::AddAlarm(WORD wGoodsId, BYTE byKind, const void* pCondition, CWnd* pWnd)
{
    if (pCondition == NULL || byKind >= ALARM_KIND_COUNT)
        return 0;
    const BYTE* pBytes = static_cast<const BYTE*>(pCondition);
    if (byKind == ALARM_KIND_SELECT || byKind == ALARM_KIND_STRATEGY)
    {
        const char* pszText = reinterpret_cast<const char*>(pBytes + offsetof(FormulaAlarmCondition, m_Formula) +
                                                            offsetof(CBaseIndexSet, m_szFormula));
        // strnlen keeps the search inside the field when the text fills it without a zero.
        if (memchr(pszText, '"', strnlen(pszText, FORMULA_TEXT_SIZE)) != NULL)
        {
            CString strText;
            strText.LoadString(IDS_ALARM_FORMULA_QUOTE);
            AfxMessageBox(strText, MB_OK);
            return 0;
        }
    }
    void* pList = NULL;
    const BOOL bKnownGoods = m_mapAlarms.Lookup(wGoodsId, pList);
    // Ten goods at most: only a further goods is refused.
    if (!bKnownGoods && m_mapAlarms.GetCount() >= ALARM_MAX_GOODS)
    {
        AfxMessageBox("预警的商品不能超过10只,请删除部分商品后再试!", MB_OK);
        return 0;
    }
    int nIndex = -1;
    const CString strName = ConditionName(byKind, pBytes);
    // The name must be new for this goods and kind, because ModifyAlarm and DeleteAlarm find an
    // alarm by just these three.
    FindAlarm(wGoodsId, byKind, strName, &nIndex);
    if (nIndex >= 0)
    {
        AfxMessageBox("预警条件名称重复!", MB_OK);
        return 0;
    }
    // The record is made before the registration, so a failed malloc leaves nothing to take back.
    // From here until AppendRecord each refusal must free it.
    AlarmRecord* pRecord = NewRecord(byKind, pCondition);
    if (pRecord == NULL)
        return 0;
    // The registration gives a goods no pane shows its price item.
    if (!bKnownGoods && !RegisterGoods(pWnd, wGoodsId, FALSE))
    {
        free(pRecord);
        AfxMessageBox("网络请求失败！", MB_OK);
        return 0;
    }
    if (byKind == ALARM_KIND_QUOTE)
    {
        QuoteAlarmCondition* pQuote = reinterpret_cast<QuoteAlarmCondition*>(pRecord->Condition());
        // The conversion needs the price item, so it can only come after the registration.
        if (!ConvertThresholds(wGoodsId, pQuote))
        {
            // Refused: the goods keeps no registration for it.
            free(pRecord);
            if (!bKnownGoods)
                RegisterGoods(pWnd, wGoodsId, TRUE);
            return 0;
        }
    }
    else if (byKind == ALARM_KIND_TREND)
        pRecord->Condition()[offsetof(TrendAlarmCondition, m_byFirst)] = 1;
    else
        pRecord->Condition()[offsetof(FormulaAlarmCondition, m_byFirst)] = 1;
    if (!bKnownGoods)
        m_arGoods.Add(wGoodsId);
    // The list owns the record from here on. A history reference that cannot be had does not
    // refuse the alarm; EnsureReference can try again.
    AppendRecord(wGoodsId, pRecord);
    TakeHistory(wGoodsId, pRecord);
    return 1;
}

int CAlarmManager::ModifyAlarm(WORD wGoodsId, BYTE byKind, const void* pCondition)
{
    if (pCondition == NULL || byKind >= ALARM_KIND_COUNT)
        return 0;
    int nIndex = -1;
    // The alarm is looked up by the name in the new condition, so a copy with a changed name finds
    // no alarm to modify and gives 0.
    const CString strName = ConditionName(byKind, static_cast<const BYTE*>(pCondition));
    CPtrArray* pRecords = FindAlarm(wGoodsId, byKind, strName, &nIndex);
    if (pRecords == NULL || nIndex < 0)
        return 0;
    AlarmRecord* pRecord = static_cast<AlarmRecord*>(pRecords->GetAt(nIndex));
    // The condition may be the stored one, changed in place.
    pRecord->m_byKind = byKind;
    memmove(pRecord->Condition(), pCondition, GetRecordSize(byKind));
    if (byKind != ALARM_KIND_QUOTE)
    {
        // A changed period: the history of the old one is given back and
        // that of the new one taken.
        std::map<const AlarmRecord*, AlarmRuntime>::iterator it = m_runtime.find(pRecord);
        const int nPeriod = PeriodOf(pRecord);
        // The comparison uses the periods noted in the runtime state, since the old condition is
        // overwritten by now. With an unchanged period nothing is released, and the history in use
        // stays.
        if (it != m_runtime.end() && ((it->second.bReference && it->second.nReferencePeriod != nPeriod) ||
                                      (it->second.bRequestWnd && it->second.nRequestPeriod != nPeriod)))
        {
            DropHistory(wGoodsId, pRecord);
            TakeHistory(wGoodsId, pRecord);
        }
        return 1;
    }
    return ConvertThresholds(wGoodsId, reinterpret_cast<QuoteAlarmCondition*>(pRecord->Condition()));
}

int CAlarmManager::DeleteAlarm(WORD wGoodsId, BYTE byKind, const char* pszName, CWnd* pWnd)
{
    int nIndex = -1;
    CPtrArray* pRecords = FindAlarm(wGoodsId, byKind, pszName, &nIndex);
    // A NULL name also ends here: FindAlarm then gives the list with index -1, and nothing is
    // deleted.
    if (pRecords == NULL || nIndex < 0)
        return 0;
    AlarmRecord* pRecord = static_cast<AlarmRecord*>(pRecords->GetAt(nIndex));
    DropHistory(wGoodsId, pRecord);
    free(pRecord);
    pRecords->RemoveAt(nIndex);
    // With its last alarm the goods leaves the map, m_arGoods and the price registration together.
    // They must agree, because AddAlarm registers only goods that the map does not know.
    if (pRecords->GetSize() == 0)
    {
        m_mapAlarms.RemoveKey(wGoodsId);
        delete pRecords;
        for (INT_PTR i = 0; i < m_arGoods.GetSize(); i++)
            if (m_arGoods[i] == wGoodsId)
            {
                m_arGoods.RemoveAt(i);
                break;
            }
        RegisterGoods(pWnd, wGoodsId, TRUE);
    }
    return 1;
}

// Appends to arIds without emptying it, so ids the caller already has there are kept.
BOOL CAlarmManager::GetAlarmGoods(CWordArray& arIds)
{
    arIds.Append(m_arGoods);
    return TRUE;
}

void CAlarmManager::RemoveHistory(const AlarmHistoryItem* pItem)
{
    if (pItem == NULL)
    {
        for (INT_PTR i = 0; i < m_arHistory.GetSize(); i++)
            delete static_cast<AlarmHistoryItem*>(m_arHistory.GetAt(i));
        m_arHistory.RemoveAll();
        return;
    }
    // The item is matched by its bytes, so a copy of it will do. Of several equal items just the
    // first goes. pItem may also be the stored item itself, and the caller must not use it
    // afterwards.
    for (INT_PTR i = 0; i < m_arHistory.GetSize(); i++)
    {
        AlarmHistoryItem* pStored = static_cast<AlarmHistoryItem*>(m_arHistory.GetAt(i));
        if (memcmp(pStored, pItem, sizeof(AlarmHistoryItem)) == 0)
        {
            delete pStored;
            m_arHistory.RemoveAt(i);
            return;
        }
    }
}

void CAlarmManager::Shutdown(CWnd* pWnd)
{
    // Save must come first, because FreeAlarms and RemoveHistory empty what it writes. A failed
    // save does not hold up the rest.
    Save();
    CWordArray arRelease;
    FreeAlarms(&arRelease);
    if (pWnd != NULL && arRelease.GetSize() > 0)
        s_pfnRegister(pWnd, arRelease, CWordArray());
    RemoveHistory(NULL);
    // Queued mails get up to m_dwMailWait milliseconds, which the constructor sets to 3000.
    m_pMailQueue->Stop(m_dwMailWait);
}

// ---- Evaluation -------------------------------------------------------------------------------

void CAlarmManager::CheckAlarms(CGoodsPriceExItem* pItem)
{
    if (m_byPaused || pItem == NULL)
        return;
    const WORD wGoodsId = pItem->m_PriceItem.m_wGoodsId;
    void* pList = NULL;
    if (!m_mapAlarms.Lookup(wGoodsId, pList))
        return;
    CPtrArray* pRecords = static_cast<CPtrArray*>(pList);
    // The loop goes on after an alarm has fired, so one price change can fire several alarms of
    // the same goods.
    for (INT_PTR i = 0; i < pRecords->GetSize(); i++)
    {
        AlarmRecord* pRecord = static_cast<AlarmRecord*>(pRecords->GetAt(i));
        int nFired;
        if (pRecord->m_byKind == ALARM_KIND_QUOTE)
            nFired = EvaluateQuoteAlarm(pItem, reinterpret_cast<QuoteAlarmCondition*>(pRecord->Condition()));
        else if (pRecord->m_byKind == ALARM_KIND_SELECT || pRecord->m_byKind == ALARM_KIND_STRATEGY)
            nFired = EvaluateFormulaAlarm(pRecord->m_byKind, pItem,
                                          reinterpret_cast<FormulaAlarmCondition*>(pRecord->Condition()));
        else
            nFired = EvaluateTrendAlarm(pItem, reinterpret_cast<TrendAlarmCondition*>(pRecord->Condition()));
        if (nFired)
            AddHistoryItem(wGoodsId, pRecord->m_byKind);
    }
}

void CAlarmManager::AddHistoryItem(WORD wGoodsId, BYTE byKind)
{
    AlarmHistoryItem* pItem = new AlarmHistoryItem;
    // Save writes the item raw and RemoveHistory compares it raw, so bytes that the assignments
    // below do not reach must have a fixed value.
    memset(pItem, 0, sizeof(*pItem));
    pItem->m_wGoodsId = wGoodsId;
    pItem->m_byKind = byKind;
    pItem->m_time = m_timeEvent;
    pItem->m_fAlarmValue = m_fEventAlarmValue;
    pItem->m_fCurrentValue = m_fEventCurrentValue;
    memcpy(pItem->m_szText, m_szEventText, sizeof(pItem->m_szText));
    pItem->m_szText[sizeof(pItem->m_szText) - 1] = '\0';
    // A full history loses its oldest item, at index 0, before the new one is added.
    if (m_arHistory.GetSize() >= ALARM_MAX_HISTORY)
    {
        delete static_cast<AlarmHistoryItem*>(m_arHistory.GetAt(0));
        m_arHistory.RemoveAt(0);
    }
    m_arHistory.Add(pItem);
}

int CAlarmManager::EvaluateQuoteAlarm(CGoodsPriceExItem* pItem, QuoteAlarmCondition* pCondition)
{
    const BYTE byTitleId = pCondition->m_byTitleId;
    const BYTE byCode = pItem->m_byChangeCode;
    const BOOL bFullTickTitle = byTitleId == 6 || (byTitleId >= 12 && byTitleId <= 15) || byTitleId == 19;
    // The alarm is tested when the change is for its own title; a full tick counts as well, but
    // just for the titles listed above.
    if (byCode != byTitleId && !(byCode == PRICE_CHANGE_FULLTICK && bFullTickTitle))
        return 0;
    // The last price before the newest full tick: the decoder shifts the
    // last prices before it applies the tick.
    const int nPrevious = pItem->m_PriceItem.m_nLastPrices[0];
    int nCurrent = 0;
    pItem->GetTitleValue(byTitleId, &nCurrent);
    // With 0 there is no earlier price to cross from. Equal values mean no movement: without this
    // test a price resting on its threshold would fire again and again.
    if (nPrevious == 0 || nPrevious == nCurrent)
        return 0;
    int nThreshold = 0;
    for (int i = 0; i < 4; i++)
    {
        float fThreshold;
        memcpy(&fThreshold, &pCondition->m_fThresholds[i], sizeof(float));
        // After ConvertThresholds the float holds a whole number; 0 marks an unused slot.
        const int g = int(lroundf(fThreshold));
        if (g == 0)
            continue;
        // Fires when the threshold lies between the two values, ends included. From 1230 up to
        // 1236 a threshold of 1234 passes the second half (1230 <= 1234 <= 1236); on the way down
        // the first half does. When several thresholds are crossed, the one in the lowest slot is
        // reported.
        if ((nPrevious >= g && g >= nCurrent) || (nPrevious <= g && g <= nCurrent))
        {
            nThreshold = g;
            break;
        }
    }
    if (nThreshold == 0)
        return 0;

    const int nDecimals = GpTitleManager != NULL && GpTitleManager->GetTitleType(byTitleId) != 0
                              ? pItem->m_PriceItem.m_byDecimals
                              : 0;
    const BYTE byUnit = pItem->m_PriceItem.m_byPriceUnit;
    char szTitle[64] = {};
    if (GpTitleManager != NULL)
        GpTitleManager->GetTitleName(byTitleId, szTitle, int(sizeof(szTitle)));
    const CString strEvent = CString(szTitle) + "突破";
    Gf_CopyEventText(m_szEventText, strEvent);
    const double fScale = PriceScale(nDecimals);
    // Goes back from scaled units to the displayed price: 1234 with two decimals gives 12.34.
    m_fEventAlarmValue = float(nThreshold / fScale);
    m_fEventCurrentValue = float(nCurrent / fScale);
    m_timeEvent = pItem->m_PriceItem.m_Tick.m_time;
    // Both fields belong to the condition, so the next Save writes them to the file with it.
    const INT32 nFired = 1;
    memcpy(&pCondition->m_nFired, &nFired, 4);
    memcpy(&pCondition->m_fFiredValue, &m_fEventCurrentValue, 4);

    const CString strCurrent = Gf_ScaledIntToString(nCurrent, nDecimals, byUnit);
    const CString strThreshold = Gf_ScaledIntToString(nThreshold, nDecimals, byUnit);
    CString strName, strCode;
    GetGoodsTexts(pItem, strName, strCode);
    CString strText;
    strText.Format(IDS_ALARM_QUOTE_TEXT, (LPCTSTR)strName, (LPCTSTR)strCode, szTitle, (LPCTSTR)strCurrent,
                   (LPCTSTR)strThreshold);
    Notify(ALARM_KIND_QUOTE, strText);
    return 1;
}

// ---- Notifications ----------------------------------------------------------------------------

void CAlarmManager::PlayAlarmBeep()
{
    s_pfnBeep();
}

void CAlarmManager::Notify(BYTE byKind, const CString& strText)
{
    // A quote alarm flashes the window, while the other kinds beep on the calling thread, which
    // waits until the tones are over.
    if (m_bySound)
    {
        if (byKind == ALARM_KIND_QUOTE)
        {
            if (GpAlarmWnd != NULL)
                GpAlarmWnd->StartFlash();
        }
        else
            PlayAlarmBeep();
    }
    if (!m_byPopup && !m_nUseMail)
        return;
    if (m_byPopup && GpAlarmWnd != NULL)
        GpAlarmWnd->AddAlarm(strText);
    if (m_nUseMail)
    {
        if (byKind == ALARM_KIND_QUOTE)
        {
            // The quote text gets the current time put in front for the mail; the other kinds are
            // mailed as they came.
            m_strMailText = CAlarmWnd::FormatStamp(CTime::GetCurrentTime()) + strText;
            QueueMail(m_strMailText);
        }
        else
            QueueMail(strText);
    }
}

void CAlarmManager::QueueMail(const CString& strText)
{
    // The folder is asked for here, for each mail, and not by the worker, so a changed folder
    // applies from the next queued mail on.
    m_pMailQueue->Add(Gf_GetSendMailFolder(), strText);
}

int CAlarmManager::GetPendingMails() const
{
    return m_pMailQueue->GetPending();
}

// ---- Hooks ------------------------------------------------------------------------------------

namespace
{
void CreateAlarmManager(CWnd* pMainFrame)
{
    if (GpAlarmManager != NULL)
        return;
    // The global is set before Load, so a hook called while Load registers goods already finds the
    // manager.
    GpAlarmManager = new CAlarmManager(pMainFrame);
    GpAlarmManager->Load(pMainFrame);
}

void ShutdownAlarmManager(CWnd* pMainFrame)
{
    if (GpAlarmManager == NULL)
        return;
    // After the frame is gone there is no window: nothing is released.
    CWnd* pWnd = pMainFrame != NULL && ::IsWindow(pMainFrame->GetSafeHwnd()) ? pMainFrame : NULL;
    // The global is cleared before the lists are freed, so a hook called during the shutdown finds
    // no manager instead of one half taken apart.
    CAlarmManager* pManager = GpAlarmManager;
    GpAlarmManager = NULL;
    pManager->Shutdown(pWnd);
    delete pManager;
}

BOOL GetAlarmGoods(CWordArray& arGoods)
{
    return GpAlarmManager != NULL && GpAlarmManager->GetAlarmGoods(arGoods);
}

void CheckAlarms(CGoodsPriceExItem* pItem)
{
    if (GpAlarmManager != NULL)
        GpAlarmManager->CheckAlarms(pItem);
}
} // namespace

// Only stores the function pointers; no manager exists until pfnCreateAlarmManager is called.
void Gf_InstallAlarmServices()
{
    g_NeighbourServices.pfnCreateAlarmManager = CreateAlarmManager;
    g_NeighbourServices.pfnShutdownAlarmManager = ShutdownAlarmManager;
    g_NeighbourServices.pfnGetAlarmGoods = GetAlarmGoods;
    g_NeighbourServices.pfnCheckAlarms = CheckAlarms;
}
