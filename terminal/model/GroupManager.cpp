/*
 * Owns the groups of one kind as a list of pointers and keeps them in an archive file in the
 * user's data directory. The constructor loads the file and the destructor writes it back. After a
 * failed load m_bLoadFailed makes WriteGroupFile refuse for the rest of the run, so that the file
 * restored from the backup is not overwritten. Lookups by name or key walk the list; the dialog
 * methods fetch a result from the group services and then change or add a group. Goods groups have
 * more fields than title groups, so methods test the kind or the class before they cast.
 */
#include "GroupManager.h"

#include "Archive.h"
#include "Exception.h"
#include "File.h"
#include "FileException.h"
#include "ModalAnswerer.h"
#include "ExchangeManager.h"
#include "GroupServices.h"
#include "ModelMessage.h"
#include "SafeFile.h"
#include "UserDir.h"

#include <new>

IMPLEMENT_DYNAMIC(CGroupManager, CObject)

CGroupManager* GpTitleGroups = NULL;
CGroupManager* GpUserGoodsGroups = NULL;

namespace
{
const int GROUP_ARCHIVE_BUFFER = 4096;
const char SELECT_RESULT_NAME[] = "选股结果";

void DeleteException(CException* e)
{
    if (e != NULL)
        e->Delete();
}

BOOL SameName(const CString& strName, LPCTSTR lpszName)
{
    // Names are compared without regard to case, so "Tech" and "TECH" are the same group.
    return strName.CompareNoCase(lpszName) == 0;
}

BOOL IsEmptyName(LPCTSTR lpszName)
{
    return lpszName == NULL || lpszName[0] == '\0';
}

BOOL IsNameInList(LPCTSTR lpszName, const char* const* ppszNames, int nNames)
{
    // NULL is in no list, so IsBuiltInGoodsGroupName gives FALSE for it and IsFreeGroupName gives
    // TRUE.
    if (lpszName == NULL)
        return FALSE;
    CString strName(lpszName);
    for (int i = 0; i < nNames; ++i)
    {
        if (SameName(strName, ppszNames[i]))
            return TRUE;
    }
    return FALSE;
}

}

// Fills the marks of a text by appending the arguments one after another. The arguments are not
// scanned themselves: "%s:%s" with "A" and "50%s" gives "A:50%s". The text of the language library
// is used when it exists, else the fallback, and a NULL fallback counts as an empty text.
CString Gf_FormatGroupText(UINT nID, LPCTSTR lpszFallback, LPCTSTR lpsz1, LPCTSTR lpsz2, LPCTSTR lpsz3)
{
    CString strFormat;
    if (!strFormat.LoadString(nID))
        strFormat = lpszFallback != NULL ? lpszFallback : "";
    LPCTSTR apszArgs[3] = {lpsz1, lpsz2, lpsz3};
    int nArg = 0;
    CString strText;
    LPCTSTR p = strFormat;
    while (*p != '\0')
    {
        if (p[0] == '%' && p[1] == 's')
        {
            if (nArg < 3 && apszArgs[nArg] != NULL)
                strText += apszArgs[nArg];
            // Counted even when the argument is NULL, so the later marks still get their own
            // arguments; a fourth mark adds nothing.
            ++nArg;
            p += 2;
        }
        else if (p[0] == '%' && p[1] == '%')
        {
            strText += '%';
            p += 2;
        }
        else if (BYTE(p[0]) >= 0x81 && BYTE(p[0]) <= 0xFE && p[1] != '\0')
        {
            // A double-byte character: a trail byte is never a format mark.
            strText += p[0];
            strText += p[1];
            p += 2;
        }
        else
            strText += *p++;
    }
    return strText;
}

// --- Construction and storage ---

CGroupManager::CGroupManager(BYTE byKind)
    : m_pPresetGoods(NULL), m_bLoadFailed(0), m_byKind(byKind), m_pGroupList(new CObList), m_nNextGroup(0),
      m_nNextUserGroup(0), m_nNextGroupInfo(0)
{
    // Must be set before either load below, because GetFilePath builds the path from it.
    m_strFileName = GroupFileName(byKind);
    // User goods groups take only the groups with the user key from their file, and a file that is
    // missing is created. The other kinds take the whole list and treat a missing file as a failed
    // load.
    if (byKind == GROUP_KIND_USER_GOODS)
        MergeUserGoodsGroups();
    else
        LoadGroupFile();
}

CGroupManager::~CGroupManager()
{
    // Written before the groups are deleted; the other way round an empty list would be saved.
    if (!m_bLoadFailed)
        WriteGroupFile();
    DeleteAllGroups();
    delete m_pGroupList;
    m_pGroupList = NULL;
}

LPCTSTR CGroupManager::GroupFileName(BYTE byKind)
{
    switch (byKind)
    {
    case GROUP_KIND_GOODS:
        return "GoodsGrp.dat";
    case GROUP_KIND_TITLE:
        return "TitleGrp.dat";
    default:
        return "UserGoodsGrp.dat";
    }
}

LPCTSTR CGroupManager::BackupFileName(BYTE byKind)
{
    switch (byKind)
    {
    case GROUP_KIND_GOODS:
        return "GoodsGrp.bak";
    case GROUP_KIND_TITLE:
        return "TitleGrp.bak";
    default:
        return "UserGoodsGrp.bak";
    }
}

CString CGroupManager::GetFilePath() const
{
    return Gf_GetUserFilePath("Data\\System\\" + m_strFileName);
}

CString CGroupManager::GetBackupPath() const
{
    return Gf_GetUserFilePath(CString("Data\\System\\") + BackupFileName(m_byKind));
}

void CGroupManager::DeleteAllGroups()
{
    // The list does not delete its elements, so each group is deleted first and the pointers are
    // dropped afterwards.
    POSITION pos = m_pGroupList->GetHeadPosition();
    while (pos != NULL)
        delete m_pGroupList->GetNext(pos);
    m_pGroupList->RemoveAll();
}

// Reads a list from the archive and hands it to the caller, who then owns the list and its groups.
// If an element has the wrong class, the groups and the list are freed before the exception is
// thrown, so the caller has nothing to clean up.
CObList* CGroupManager::ReadGroupList(CArchive& ar) const
{
    CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CObList));
    CObList* pList = static_cast<CObList*>(pObject);
    // An archive can hold a null pointer in place of the list, and ReadObject then returns NULL
    // without throwing.
    if (pList == NULL)
        AfxThrowArchiveException(CArchiveException::badClass, ar.GetFileName());
    // Every element must be a group of the manager's kind.
    POSITION pos = pList->GetHeadPosition();
    while (pos != NULL)
    {
        CObject* pGroup = pList->GetNext(pos);
        BOOL bRight = FALSE;
        if (pGroup != NULL)
        {
            // The title kind wants exactly CTitleGroupItem, so a goods group, which derives from
            // it, is refused. The other kinds also accept classes derived from CGoodsGroupItem.
            if (IsTitleKind())
                bRight = pGroup->GetRuntimeClass() == RUNTIME_CLASS(CTitleGroupItem);
            else
                bRight = pGroup->IsKindOf(RUNTIME_CLASS(CGoodsGroupItem));
        }
        if (!bRight)
        {
            // Objects may appear twice in a damaged list: free each once.
            CObList unique;
            POSITION posAll = pList->GetHeadPosition();
            while (posAll != NULL)
            {
                CObject* p = pList->GetNext(posAll);
                // A back-reference may name the list itself.
                if (p != NULL && p != pList && unique.Find(p) == NULL)
                    unique.AddTail(p);
            }
            pList->RemoveAll();
            posAll = unique.GetHeadPosition();
            while (posAll != NULL)
                delete unique.GetNext(posAll);
            delete pList;
            AfxThrowArchiveException(CArchiveException::badClass, ar.GetFileName());
        }
    }
    // A group listed twice (a back-reference) would be owned twice.
    CObList unique;
    // For A, B, A the unique list is A, B. The counts 3 and 2 differ, so the list is rebuilt in
    // the order in which the groups first appeared.
    pos = pList->GetHeadPosition();
    while (pos != NULL)
    {
        CObject* p = pList->GetNext(pos);
        if (unique.Find(p) == NULL)
            unique.AddTail(p);
    }
    if (unique.GetCount() != pList->GetCount())
    {
        pList->RemoveAll();
        // Only pointers are copied; when the local list goes out of scope it frees its nodes and
        // not the groups.
        pList->AddTail(&unique);
    }
    return pList;
}

void CGroupManager::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        if (m_byKind != GROUP_KIND_USER_GOODS)
        {
            ar << static_cast<CObject*>(m_pGroupList);
            return;
        }
        // The built-in groups are made again at every start.
        CObList userGroups;
        // This list borrows the groups from m_pGroupList for the time of the write and does not
        // delete them.
        POSITION pos = m_pGroupList->GetHeadPosition();
        while (pos != NULL)
        {
            CTitleGroupItem* pGroup = static_cast<CTitleGroupItem*>(m_pGroupList->GetNext(pos));
            if (pGroup->m_byKey == GROUP_KEY_USER)
                userGroups.AddTail(pGroup);
        }
        ar << static_cast<CObject*>(&userGroups);
        return;
    }

    // The new list is read completely before the old groups are deleted, so an exception while
    // reading leaves the present groups in place.
    CObList* pList = ReadGroupList(ar);
    DeleteAllGroups();
    m_pGroupList->AddTail(pList);
    // The groups now belong to m_pGroupList; the list that brought them is emptied and only the
    // shell is deleted.
    pList->RemoveAll();
    delete pList;
}

void CGroupManager::LoadGroupFile()
{
    CString strPath = GetFilePath();
    CFile file;
    // A missing file counts as a failed load. The backup is copied into place but not read in this
    // run, so the list stays empty until the program starts again.
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite))
    {
        m_bLoadFailed = 1;
        RestoreBackup();
        AfxMessageBox("组合记录文件不存在,请您关闭该应用程序,然后再试!!", MB_OK | MB_ICONWARNING);
        return;
    }
    try
    {
        CArchive ar(&file, CArchive::load, GROUP_ARCHIVE_BUFFER);
        Serialize(ar);
        ar.Close();
        file.Close();
    }
    catch (CException* e)
    {
        DeleteException(e);
        // Abort closes the file without throwing, which matters inside a handler; Close could
        // raise a new exception.
        file.Abort();
        // Serialize may already have filled the list when a later Close fails, so it is cleared to
        // leave the same empty state after every failure.
        DeleteAllGroups();
        m_bLoadFailed = 1;
        RestoreBackup();
        Gf_ModelMessageBox(IDS_GROUP_FILE_DAMAGED, MB_OK | MB_ICONWARNING);
    }
    catch (std::bad_alloc&)
    {
        file.Abort();
        DeleteAllGroups();
        m_bLoadFailed = 1;
        RestoreBackup();
        Gf_ModelMessageBox(IDS_GROUP_FILE_DAMAGED, MB_OK | MB_ICONWARNING);
    }
}

void CGroupManager::MergeUserGoodsGroups()
{
    CString strPath = GetFilePath();
    CFile file;
    // modeCreate with modeNoTruncate opens an existing file with its content and makes an empty
    // one when there is none, so a first run is not an error.
    if (!file.Open(strPath, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeRead | CFile::shareDenyWrite))
    {
        // A file that is there but cannot be read now must not be replaced by
        // an empty list at exit.
        m_bLoadFailed = 1;
        return;
    }

    CObList* pList = NULL;
    BOOL bFailed = FALSE;
    try
    {
        if (file.GetLength() != 0)
        {
            CArchive ar(&file, CArchive::load, GROUP_ARCHIVE_BUFFER);
            // The result stays apart from m_pGroupList until the whole file has been read without
            // error.
            pList = ReadGroupList(ar);
            ar.Close();
        }
    }
    catch (CException* e)
    {
        DeleteException(e);
        bFailed = TRUE;
    }
    catch (std::bad_alloc&)
    {
        bFailed = TRUE;
    }
    // Closed on both paths before the copies below, which write over this file or read it for the
    // backup.
    file.Abort();

    if (bFailed)
    {
        // The file heals from its backup; this run must not overwrite it.
        m_bLoadFailed = 1;
        RestoreBackup();
        return;
    }
    // An empty file ends here, before the backup is written, so it cannot replace an older backup
    // that still has groups.
    if (pList == NULL)
        return;
    // The backup is refreshed only from a file that has just been read without error.
    Gf_CopyFileOver(strPath, GetBackupPath());

    POSITION pos = pList->GetHeadPosition();
    while (pos != NULL)
    {
        CTitleGroupItem* pGroup = static_cast<CTitleGroupItem*>(pList->GetNext(pos));
        // Each group either moves to m_pGroupList or is deleted, so none is left without an owner
        // when the temporary list is emptied.
        if (pGroup->m_byKey == GROUP_KEY_USER)
            m_pGroupList->AddTail(pGroup);
        else
            delete pGroup;
    }
    pList->RemoveAll();
    delete pList;
}

BOOL CGroupManager::RestoreBackup()
{
    CString strBackup = GetBackupPath();
    CString strPath = GetFilePath();
    // The copy is tried twice at most, and the second result is the answer.
    if (Gf_CopyFileOver(strBackup, strPath))
        return TRUE;
    return Gf_CopyFileOver(strBackup, strPath);
}

BOOL CGroupManager::WriteGroupFile()
{
    if (m_bLoadFailed)
        return FALSE;
    CString strPath = GetFilePath();
    // The list goes to a work file, which takes the place of the real file only after it was
    // written and closed without error. A failure on the way leaves the old file as it was.
    CString strWork = Gf_WorkFilePath(strPath);
    CFile file;
    if (!file.Open(strWork, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return FALSE;
    try
    {
        CArchive ar(&file, CArchive::store, GROUP_ARCHIVE_BUFFER);
        Serialize(ar);
        // Close flushes the archive's buffer and may throw on a full disk, so it has to run inside
        // the try block and before the file is closed.
        ar.Close();
        file.Close();
    }
    catch (CException* e)
    {
        DeleteException(e);
        file.Abort();
        Gf_RemoveFile(strWork);
        return FALSE;
    }
    return Gf_ReplaceWithWorkFile(strWork, strPath);
}

// --- Lookup and iteration ---

BOOL CGroupManager::GetNextGroup(CString& strName, CWordArray& aIds, BYTE& byKey, BOOL bRestart)
{
    // The place in the walk is an index kept in the object, so a caller passes bRestart for the
    // first group and then calls until FALSE. Each of the three walking methods has its own index,
    // so they do not disturb one another. Removing a group shifts the later ones down by one; a
    // walk should start again after that.
    if (bRestart)
        m_nNextGroup = 0;
    POSITION pos = m_pGroupList->FindIndex(m_nNextGroup);
    if (pos == NULL)
        return FALSE;
    ++m_nNextGroup;
    CTitleGroupItem* pGroup = static_cast<CTitleGroupItem*>(m_pGroupList->GetAt(pos));
    strName = pGroup->m_strName;
    aIds.Copy(pGroup->m_aIds);
    byKey = pGroup->m_byKey;
    return TRUE;
}

BOOL CGroupManager::GetNextUserGroup(CString& strName, CWordArray& aIds, BOOL bRestart)
{
    if (bRestart)
        m_nNextUserGroup = 0;
    POSITION pos = m_pGroupList->FindIndex(m_nNextUserGroup);
    while (pos != NULL)
    {
        CTitleGroupItem* pGroup = static_cast<CTitleGroupItem*>(m_pGroupList->GetNext(pos));
        // Counted for skipped groups too. With the keys user, board, user the first call returns
        // group 0 and leaves the index at 1; the second returns group 2 and leaves it at 3.
        ++m_nNextUserGroup;
        if (pGroup->m_byKey == GROUP_KEY_USER)
        {
            strName = pGroup->m_strName;
            aIds.Copy(pGroup->m_aIds);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CGroupManager::GetNextGroupInfo(CString& strName, int& bAllStocks, BYTE& byKey, BOOL bRestart)
{
    // Title groups have no all-stocks flag, and the cast below holds only for goods groups.
    if (IsTitleKind())
        return FALSE;
    if (bRestart)
        m_nNextGroupInfo = 0;
    POSITION pos = m_pGroupList->FindIndex(m_nNextGroupInfo);
    if (pos == NULL)
        return FALSE;
    ++m_nNextGroupInfo;
    CGoodsGroupItem* pGroup = static_cast<CGoodsGroupItem*>(m_pGroupList->GetAt(pos));
    strName = pGroup->m_strName;
    bAllStocks = pGroup->m_bAllStocks;
    byKey = pGroup->m_byKey;
    return TRUE;
}

POSITION CGroupManager::FindGroupPos(LPCTSTR lpszName) const
{
    if (IsEmptyName(lpszName))
        return NULL;
    POSITION pos = m_pGroupList->GetHeadPosition();
    while (pos != NULL)
    {
        // GetNext moves pos to the following node, so the position of the group under test is kept
        // first.
        POSITION posThis = pos;
        CTitleGroupItem* pGroup = static_cast<CTitleGroupItem*>(m_pGroupList->GetNext(pos));
        if (SameName(pGroup->m_strName, lpszName))
            return posThis;
    }
    return NULL;
}

CTitleGroupItem* CGroupManager::FindGroupByName(LPCTSTR lpszName) const
{
    POSITION pos = FindGroupPos(lpszName);
    return pos != NULL ? static_cast<CTitleGroupItem*>(m_pGroupList->GetAt(pos)) : NULL;
}

BOOL CGroupManager::IsGroupExist(LPCTSTR lpszName) const
{
    return FindGroupByName(lpszName) != NULL;
}

BOOL CGroupManager::IsSystemGroup(LPCTSTR lpszName) const
{
    CTitleGroupItem* pGroup = FindGroupByName(lpszName);
    // A name that is not in the list is not a system group; any key other than the user key makes
    // one.
    return pGroup != NULL && pGroup->m_byKey != GROUP_KEY_USER;
}

CGoodsGroupItem* CGroupManager::FindGoodsGroup(LPCTSTR lpszName, BOOL bByKey, BYTE byKey) const
{
    if (IsTitleKind())
        return NULL;
    POSITION pos = m_pGroupList->GetHeadPosition();
    while (pos != NULL)
    {
        CGoodsGroupItem* pGroup = static_cast<CGoodsGroupItem*>(m_pGroupList->GetNext(pos));
        // With bByKey the name is not looked at. Without it the name must match exactly, case
        // included, unlike in FindGroupPos; NULL matches nothing.
        if (bByKey ? pGroup->m_byKey == byKey : (lpszName != NULL && pGroup->m_strName == lpszName))
            return pGroup;
    }
    return NULL;
}

int CGroupManager::IsFilterGroup(LPCTSTR lpszName) const
{
    if (IsTitleKind())
        return 0;
    CGoodsGroupItem* pGroup = static_cast<CGoodsGroupItem*>(FindGroupByName(lpszName));
    return pGroup != NULL ? pGroup->m_bFilter : 0;
}

int CGroupManager::GetGroupItems(LPCTSTR lpszName, CWordArray& aIds) const
{
    CTitleGroupItem* pGroup = FindGroupByName(lpszName);
    if (pGroup == NULL)
        return 0;
    aIds.Copy(pGroup->m_aIds);
    return 1;
}

CString CGroupManager::GetGroupName(BYTE byKey) const
{
    POSITION pos = m_pGroupList->GetHeadPosition();
    while (pos != NULL)
    {
        CTitleGroupItem* pGroup = static_cast<CTitleGroupItem*>(m_pGroupList->GetNext(pos));
        if (pGroup->m_byKey == byKey)
            return pGroup->m_strName;
    }
    return CString();
}

int CGroupManager::GetGroupGoods(BYTE byKey, CWordArray& aIds)
{
    POSITION pos = m_pGroupList->GetHeadPosition();
    while (pos != NULL)
    {
        CTitleGroupItem* pGroup = static_cast<CTitleGroupItem*>(m_pGroupList->GetNext(pos));
        if (pGroup->m_byKey != byKey)
            continue;
        if (!IsTitleKind())
        {
            CGoodsGroupItem* pGoods = static_cast<CGoodsGroupItem*>(pGroup);
            // The ids of a filter group are computed anew on every call, while GetGroupInfo and
            // GetGroupFilter compute them only when the list is empty.
            if (pGoods->m_bFilter)
                pGoods->ComputeFilterGoods();
        }
        aIds.Copy(pGroup->m_aIds);
        return 1;
    }
    return 0;
}

int CGroupManager::GetGroupExchange(BYTE byKey, BYTE& byExchange) const
{
    if (IsTitleKind())
        return 0;
    POSITION pos = m_pGroupList->GetHeadPosition();
    while (pos != NULL)
    {
        CGoodsGroupItem* pGroup = static_cast<CGoodsGroupItem*>(m_pGroupList->GetNext(pos));
        // Only the first exchange is given. A group with the key but without exchanges is passed
        // over, and the search goes on to the next group with that key.
        if (pGroup->m_byKey == byKey && pGroup->m_aExchanges.GetSize() > 0)
        {
            byExchange = pGroup->m_aExchanges[0];
            return 1;
        }
    }
    return 0;
}

int CGroupManager::GetGroupExchangeName(BYTE byKey, CString& strName) const
{
    BYTE byExchange = 0;
    if (!GetGroupExchange(byKey, byExchange))
        return 0;
    IGroupServices* pServices = Gf_GetGroupServices();
    // The exchange number must be accepted by the group services before its name is asked for;
    // strName is changed only on success.
    if (pServices == NULL || !pServices->IsValidExchange(byExchange) || GpExchangeManager == NULL)
        return 0;
    char szName[16] = "";
    if (!GpExchangeManager->GetExchangeName(byExchange, szName))
        return 0;
    strName = szName;
    return 1;
}

BOOL CGroupManager::GetGroupInfo(LPCTSTR lpszName, int& bFilter, CByteArray& aExchanges, CByteArray& aKinds,
                                 short& nCategory, CWordArray& aIds)
{
    if (IsTitleKind())
        return FALSE;
    CGoodsGroupItem* pGroup = static_cast<CGoodsGroupItem*>(FindGroupByName(lpszName));
    if (pGroup == NULL)
        return FALSE;
    bFilter = pGroup->m_bFilter;
    // Without a filter only bFilter and aIds are filled, and the caller's exchanges, kinds and
    // category keep their values.
    if (pGroup->m_bFilter)
    {
        aExchanges.Copy(pGroup->m_aExchanges);
        aKinds.Copy(pGroup->m_aKinds);
        nCategory = pGroup->m_nCategory;
        // This group's own filter (a lookup by key could find another group).
        if (pGroup->m_aIds.GetSize() == 0)
            pGroup->ComputeFilterGoods();
    }
    aIds.Copy(pGroup->m_aIds);
    return TRUE;
}

BOOL CGroupManager::GetGroupFilter(LPCTSTR lpszName, int& bFilter, CByteArray*& pExchanges, CByteArray*& pKinds,
                                   short& nCategory, CWordArray*& pIds)
{
    if (IsTitleKind())
        return FALSE;
    CGoodsGroupItem* pGroup = static_cast<CGoodsGroupItem*>(FindGroupByName(lpszName));
    if (pGroup == NULL)
        return FALSE;
    // Unlike GetGroupInfo, this hands out pointers into the group. They end with the group, so
    // they must not be kept across a removal or a replacement, and a write through them changes
    // the group itself.
    bFilter = pGroup->m_bFilter;
    if (pGroup->m_bFilter)
    {
        // Set for a filter group only; in the other case the caller's two pointers stay as they
        // were, so bFilter must be tested before they are used.
        pExchanges = &pGroup->m_aExchanges;
        pKinds = &pGroup->m_aKinds;
        nCategory = pGroup->m_nCategory;
        if (pGroup->m_aIds.GetSize() == 0)
            pGroup->ComputeFilterGoods();
    }
    pIds = &pGroup->m_aIds;
    return TRUE;
}

BOOL CGroupManager::GetGroupNamesWithKey251(CStringArray& aNames) const
{
    // Names left from an earlier call are dropped first, so the result depends only on the groups
    // found now.
    aNames.RemoveAll();
    POSITION pos = m_pGroupList->GetHeadPosition();
    while (pos != NULL)
    {
        CTitleGroupItem* pGroup = static_cast<CTitleGroupItem*>(m_pGroupList->GetNext(pos));
        if (pGroup->m_byKey == GROUP_KEY_LISTED)
            aNames.Add(pGroup->m_strName);
    }
    return aNames.GetSize() > 0;
}

BOOL CGroupManager::IsBuiltInGoodsGroupName(LPCTSTR lpszName)
{
    static const char* const s_apszNames[] = {"国际",    "Ludra",    "指数",     "上证A/B",
                                              "深证A/B", "国内期货", "国际期货", "综合"};
    return IsNameInList(lpszName, s_apszNames, int(sizeof(s_apszNames) / sizeof(s_apszNames[0])));
}

BOOL CGroupManager::IsFreeGroupName(LPCTSTR lpszName)
{
    static const char* const s_apszNames[] = {"上海证券",     "深圳证券",     "上证其它", "深证其它",
                                              "上证分类指数", "深证分类指数", "国内指数", "国际指数"};
    return !IsNameInList(lpszName, s_apszNames, int(sizeof(s_apszNames) / sizeof(s_apszNames[0])));
}

// --- Changes ---

void CGroupManager::AddGroup(CTitleGroupItem* pGroup)
{
    if (pGroup == NULL)
        return;
    // A group without ids is filled from its filter here unless it has the user key, because a
    // user group may be empty on purpose.
    if (!IsTitleKind() && pGroup->IsKindOf(RUNTIME_CLASS(CGoodsGroupItem)) && pGroup->m_aIds.GetSize() == 0 &&
        pGroup->m_byKey != GROUP_KEY_USER)
        static_cast<CGoodsGroupItem*>(pGroup)->ComputeFilterGoods();
    // The list takes ownership. The file is not written here; the group reaches it with the next
    // write.
    m_pGroupList->AddTail(pGroup);
}

int CGroupManager::UpdateTitleGroup(LPCTSTR lpszName, const CWordArray& aTitleIds)
{
    if (!IsTitleKind() || aTitleIds.GetSize() == 0)
        return 0;
    POSITION pos = FindGroupPos(lpszName);
    if (pos == NULL)
        return 0;
    CTitleGroupItem* pOld = static_cast<CTitleGroupItem*>(m_pGroupList->GetAt(pos));
    CTitleGroupItem* pNew = new CTitleGroupItem;
    // Name and key come from the old group, so the stored spelling stays even when lpszName
    // differs in case. Both must be copied before the old group is deleted.
    pNew->m_strName = pOld->m_strName;
    pNew->m_byKey = pOld->m_byKey;
    pNew->m_aIds.Copy(aTitleIds);
    m_pGroupList->RemoveAt(pos);
    delete pOld;
    // The updated group goes to the end of the list, so its place in the walking order changes.
    m_pGroupList->AddTail(pNew);
    WriteGroupFile();
    return 1;
}

BOOL CGroupManager::ReplaceUserGoodsGroup(LPCTSTR lpszName, const CWordArray& aIds, BYTE byKey)
{
    if (m_byKind != GROUP_KIND_USER_GOODS || IsEmptyName(lpszName))
        return FALSE;
    // A name that does not exist yet is no error; the group is then simply added. lpszName must
    // not point into the removed group's own name, because it is read again below.
    RemoveGroup(lpszName);
    CGoodsGroupItem* pGroup = new CGoodsGroupItem(lpszName, aIds);
    pGroup->m_byKey = byKey;
    m_pGroupList->AddTail(pGroup);
    return TRUE;
}

void CGroupManager::RemoveGoodsFromGroups(WORD wGoodsId)
{
    POSITION pos = m_pGroupList->GetHeadPosition();
    while (pos != NULL)
    {
        CTitleGroupItem* pGroup = static_cast<CTitleGroupItem*>(m_pGroupList->GetNext(pos));
        // Walks backwards so that RemoveAt does not shift an id that is still to be tested. For 5,
        // 7, 7 and goods 7 it removes index 2 and then 1; a forward loop would jump over the
        // second 7.
        for (int i = pGroup->m_aIds.GetSize() - 1; i >= 0; --i)
        {
            if (pGroup->m_aIds[i] == wGoodsId)
                pGroup->m_aIds.RemoveAt(i);
        }
    }
}

void CGroupManager::DeleteGroupByKey(BYTE byKey)
{
    POSITION pos = m_pGroupList->GetHeadPosition();
    while (pos != NULL)
    {
        // Removing the node makes its position invalid, so pos has already moved to the next one
        // and posThis is used for the removal.
        POSITION posThis = pos;
        CTitleGroupItem* pGroup = static_cast<CTitleGroupItem*>(m_pGroupList->GetNext(pos));
        if (pGroup->m_byKey != byKey)
            continue;
        m_pGroupList->RemoveAt(posThis);
        delete pGroup;
        // Written once for each group removed, so a key without groups leaves the file alone.
        WriteGroupFile();
    }
}

BOOL CGroupManager::RemoveGroup(LPCTSTR lpszName)
{
    POSITION pos = FindGroupPos(lpszName);
    if (pos == NULL)
        return FALSE;
    CTitleGroupItem* pGroup = static_cast<CTitleGroupItem*>(m_pGroupList->GetAt(pos));
    // Taken out of the list before the delete, so the list never holds a pointer to a dead group.
    // The file is not written here; that is left to the caller or the destructor.
    m_pGroupList->RemoveAt(pos);
    delete pGroup;
    return TRUE;
}

// Builds a group that belongs to the caller until it is appended to a list. The filter fields are
// copied even when the filter is off, since a new group has no earlier settings to keep.
CGoodsGroupItem* CGroupManager::NewGoodsGroup(const CGroupDialogResult& result)
{
    CGoodsGroupItem* pGroup = new CGoodsGroupItem(result.m_strName, result.m_aIds);
    pGroup->m_byKey = result.m_byKey;
    pGroup->m_bFilter = result.m_bFilter;
    pGroup->m_aExchanges.Copy(result.m_aExchanges);
    pGroup->m_aKinds.Copy(result.m_aKinds);
    pGroup->m_nCategory = result.m_nCategory;
    pGroup->m_bAllStocks = result.m_bAllStocks;
    return pGroup;
}

void CGroupManager::ApplyDialogResult(CTitleGroupItem* pGroup, const CGroupDialogResult& result) const
{
    pGroup->m_aIds.Copy(result.m_aIds);
    // A plain item takes nothing but the ids, and the cast below would be wrong for it.
    if (!pGroup->IsKindOf(RUNTIME_CLASS(CGoodsGroupItem)))
        return;
    CGoodsGroupItem* pGoods = static_cast<CGoodsGroupItem*>(pGroup);
    pGoods->m_bFilter = result.m_bFilter;
    // With the filter off, the earlier exchanges, kinds and category stay in the group.
    if (result.m_bFilter)
    {
        pGoods->m_aExchanges.Copy(result.m_aExchanges);
        pGoods->m_aKinds.Copy(result.m_aKinds);
        pGoods->m_nCategory = result.m_nCategory;
    }
    pGoods->m_bAllStocks = result.m_bAllStocks;
}

BOOL CGroupManager::SaveSelectResult(const CWordArray* pIds, BYTE byKey)
{
    CWordArray aEmpty;
    // NULL is treated as an empty result. The empty array is declared outside the expression, so
    // the reference stays valid to the end of the method.
    const CWordArray& aIds = pIds != NULL ? *pIds : aEmpty;
    // With any other key the group is stored at once under the fixed name; only the user key
    // brings up the dialog, where the name is chosen.
    if (byKey != GROUP_KEY_USER)
    {
        CGoodsGroupItem* pGroup = new CGoodsGroupItem(SELECT_RESULT_NAME, aIds);
        pGroup->m_bAllStocks = 1;
        pGroup->m_byKey = byKey;
        m_pGroupList->AddTail(pGroup);
        WriteGroupFile();
        return TRUE;
    }

    IGroupServices* pServices = Gf_GetGroupServices();
    if (pServices == NULL)
        return FALSE;
    CGroupDialogResult result;
    // Set only while the dialog runs and cleared before its answer is looked at, because it may
    // point to the local array or to the caller's list.
    m_pPresetGoods = &aIds;
    BOOL bOk = pServices->RunGoodsGroupDialog(this, NULL, NULL, &aIds, result);
    m_pPresetGoods = NULL;
    if (!bOk)
        return FALSE;
    CGoodsGroupItem* pGroup = NewGoodsGroup(result);
    // The key in the dialog's result is overruled: what is saved on this path is a user group.
    pGroup->m_byKey = GROUP_KEY_USER;
    m_pGroupList->AddTail(pGroup);
    WriteGroupFile();
    return TRUE;
}

LPCTSTR CGroupManager::NewGroup(BOOL bBoard)
{
    IGroupServices* pServices = Gf_GetGroupServices();
    if (pServices == NULL)
        return NULL;
    CGroupDialogResult result;
    CTitleGroupItem* pGroup = NULL;
    if (IsTitleKind())
    {
        if (!pServices->RunTitleGroupDialog(this, NULL, NULL, result))
            return NULL;
        pGroup = new CTitleGroupItem;
        pGroup->m_strName = result.m_strName;
        pGroup->m_aIds.Copy(result.m_aIds);
        pGroup->m_byKey = GROUP_KEY_USER;
    }
    else
    {
        if (!pServices->RunGoodsGroupDialog(this, NULL, NULL, NULL, result))
            return NULL;
        CGoodsGroupItem* pGoods = NewGoodsGroup(result);
        // The caller's bBoard makes a board group even when the option in the dialog is off. Such
        // a group keeps its fixed ids, so its filter is switched off.
        if (result.m_bBoard || bBoard)
        {
            pGoods->m_bFilter = 0;
            pGoods->m_byKey = GROUP_KEY_BOARD;
            pServices->AddBoardMenuEntry(pGoods->m_strName);
        }
        pGroup = pGoods;
    }
    m_pGroupList->AddTail(pGroup);
    WriteGroupFile();
    // The pointer leads into the group's own name and holds only until that group is renamed or
    // removed.
    return pGroup->m_strName;
}

CGroupManager* CGroupManager::GetKindManager()
{
    // All kinds but the title kind are sent to the user goods manager, so the result may be
    // another object than this one. While the global pointer is not set, the manager works on
    // itself.
    CGroupManager* pManager = IsTitleKind() ? GpTitleGroups : GpUserGoodsGroups;
    return pManager != NULL ? pManager : this;
}

BOOL CGroupManager::ModifyGroup(LPCTSTR lpszName)
{
    IGroupServices* pServices = Gf_GetGroupServices();
    if (pServices == NULL)
        return FALSE;
    // Everything below, the new group and the write included, goes to this manager and not
    // necessarily to the object called.
    CGroupManager* pManager = GetKindManager();
    CTitleGroupItem* pGroup = pManager->FindGroupByName(lpszName);
    CGroupDialogResult result;

    if (pGroup != NULL)
    {
        BOOL bOk =
            pManager->IsTitleKind()
                ? pServices->RunTitleGroupDialog(pManager, pGroup, NULL, result)
                : pServices->RunGoodsGroupDialog(pManager, static_cast<CGoodsGroupItem*>(pGroup), NULL, NULL, result);
        if (!bOk)
            return FALSE;
        // The dialog may not delete groups, but look the group up again anyway.
        pGroup = pManager->FindGroupByName(lpszName);
        if (pGroup != NULL)
            ApplyDialogResult(pGroup, result);
        // Runs after the new content is in the group, so that panes do not show the old ids again.
        RefreshPanesOfGroup(lpszName);
        return TRUE;
    }

    // A name without a group leads to a new one, but an empty name could never be found again by
    // FindGroupPos.
    if (IsEmptyName(lpszName))
        return FALSE;
    CTitleGroupItem* pNew = NULL;
    if (pManager->IsTitleKind())
    {
        if (!pServices->RunTitleGroupDialog(pManager, NULL, lpszName, result))
            return FALSE;
        pNew = new CTitleGroupItem;
        pNew->m_aIds.Copy(result.m_aIds);
    }
    else
    {
        if (!pServices->RunGoodsGroupDialog(pManager, NULL, lpszName, NULL, result))
            return FALSE;
        pNew = NewGoodsGroup(result);
    }
    // The requested name replaces the one from the dialog, so a later lookup with lpszName finds
    // this group.
    pNew->m_strName = lpszName;
    pManager->m_pGroupList->AddTail(pNew);
    pManager->WriteGroupFile();
    return TRUE;
}

BOOL CGroupManager::EditGroupByName(LPCTSTR lpszName)
{
    IGroupServices* pServices = Gf_GetGroupServices();
    CTitleGroupItem* pGroup = FindGroupByName(lpszName);
    if (pServices == NULL || pGroup == NULL)
        return FALSE;
    CGroupDialogResult result;
    BOOL bOk = IsTitleKind()
                   ? pServices->RunTitleGroupDialog(this, pGroup, NULL, result)
                   : pServices->RunGoodsGroupDialog(this, static_cast<CGoodsGroupItem*>(pGroup), NULL, NULL, result);
    if (!bOk)
        return FALSE;
    // The dialog had access to this manager, so the pointer from before it is not used again.
    pGroup = FindGroupByName(lpszName);
    if (pGroup != NULL)
        ApplyDialogResult(pGroup, result);
    WriteGroupFile();
    return TRUE;
}

BOOL CGroupManager::ChooseAndEditGroup(CString& strName)
{
    IGroupServices* pServices = Gf_GetGroupServices();
    if (pServices == NULL || (m_byKind & 2) == 0)
        return FALSE;
    CString strGoods;
    CString strTitle;
    if (!pServices->RunUserGroupsDialog(IDD_USER_GOODS_GROUPS, strGoods))
        return FALSE;
    if (!pServices->RunUserGroupsDialog(IDD_USER_TITLE_GROUPS, strTitle))
        return FALSE;
    EditGroupByName(strTitle);
    // strName is changed only after both dialogs were confirmed.
    strName = strTitle;
    return TRUE;
}

void CGroupManager::EditUserGroups()
{
    IGroupServices* pServices = Gf_GetGroupServices();
    if (pServices != NULL)
    {
        CString strName;
        pServices->RunUserGroupsDialog((m_byKind & 2) != 0 ? IDD_USER_GOODS_GROUPS : IDD_USER_TITLE_GROUPS, strName);
    }
    // Written whatever the dialog answered, and even without group services; after a failed load
    // WriteGroupFile still refuses.
    WriteGroupFile();
}

LPCTSTR CGroupManager::SelectGroupName(CWnd* pSourcePane)
{
    // The name is kept in a member so that the returned pointer outlives the call. The next call
    // empties it, so a caller who needs it longer must copy it. Cancelling gives an empty string,
    // not NULL.
    m_strSelectedName.Empty();
    IGroupServices* pServices = Gf_GetGroupServices();
    CString strName;
    if (pServices != NULL && pServices->RunGroupTransferDialog(this, pSourcePane, strName))
        m_strSelectedName = strName;
    return m_strSelectedName;
}

void CGroupManager::RefreshPanesOfGroup(LPCTSTR lpszName)
{
    IGroupServices* pServices = Gf_GetGroupServices();
    if (pServices != NULL)
        pServices->RefreshPanesOfGroup(lpszName);
}
