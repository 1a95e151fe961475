#pragma once
// CGroupManager: the goods groups or the title groups of one kind, kept in a
// list and stored in a framework archive under Data\System\ of the user
// directory, with lookup, iteration and the editing operations that open the
// group dialogs (GroupServices.h).
//
// Kinds: 0 goods groups ("GoodsGrp.dat"), 1 title groups ("TitleGrp.dat"), 2 the
// user's goods groups ("UserGoodsGrp.dat"); an odd kind holds CTitleGroupItem
// objects, an even kind CGoodsGroupItem objects. Each file has a backup beside
// it (".bak"). A group file holds one object, the group list (a CObList) with
// its groups. A file is always written whole beside the old one and then moved
// over it. Names are compared without regard to case unless said otherwise.
// Everything runs on the user-interface thread.
#include "Object.h"
#include "ObList.h"
#include "String.h"
#include "StringArray.h"
#include "ByteArray.h"
#include "WordArray.h"
#include "TitleGroupItem.h"
#include "GoodsGroupItem.h"
#include "GroupServices.h"

class CArchive;
class CWnd;

// Language library strings of the group operations.
const UINT IDS_GROUP_COPY_ASK = 61206;     // copy %s group "%s" as "%s"?
const UINT IDS_GROUP_RENAME_ASK = 61209;   // rename %s group "%s" to "%s"?
const UINT IDS_GROUP_DELETE_ASK = 61210;   // delete %s group "%s"?
const UINT IDS_GROUP_REPLACE_ASK = 61212;  // %s group "%s" exists: replace it with "%s"?
const UINT IDS_GROUP_FILE_DAMAGED = 61224; // the group file is damaged

const BYTE GROUP_KIND_GOODS = 0;
const BYTE GROUP_KIND_TITLE = 1;
const BYTE GROUP_KIND_USER_GOODS = 2;

class CGroupManager : public CObject
{
    DECLARE_DYNAMIC(CGroupManager)
public:
    // Kinds 0 and 1 read their file; kind 2 starts empty and merges the user's
    // groups from its file (MergeUserGoodsGroups).
    explicit CGroupManager(BYTE byKind);
    // Unless the load failed, writes the file anew (kind 2: only its groups of
    // key 0); then deletes the groups.
    virtual ~CGroupManager() override;

    // Reads or writes exactly the group list object. Reading replaces the
    // groups; a list holding anything but groups of the manager's kind throws
    // CArchiveException (badClass).
    virtual void Serialize(CArchive& ar) override;

    // --- Storage ---

    // Reads the user's goods groups: the file is created empty when missing; a
    // file that cannot be read is replaced by its backup (and the manager does
    // not write it back), a good one refreshes the backup. Groups of key 0 are
    // appended, the others dropped.
    void MergeUserGoodsGroups();
    // Copies the backup over the group file, trying twice.
    BOOL RestoreBackup();
    // Writes the group file (FALSE when it cannot, or when the load failed: the
    // restored backup is read at the next start instead).
    BOOL WriteGroupFile();
    CString GetFilePath() const;
    CString GetBackupPath() const;

    // --- Lookup and iteration ---

    // Iteration over all groups in list order; bRestart 1 starts at the first.
    // 1 with the group's data, 0 after the last.
    BOOL GetNextGroup(CString& strName, CWordArray& aIds, BYTE& byKey, BOOL bRestart);
    // Only the groups of key 0.
    BOOL GetNextUserGroup(CString& strName, CWordArray& aIds, BOOL bRestart);
    // Goods groups only (0 at once for title groups).
    BOOL GetNextGroupInfo(CString& strName, int& bAllStocks, BYTE& byKey, BOOL bRestart);

    // NULL when the name is empty or unknown.
    CTitleGroupItem* FindGroupByName(LPCTSTR lpszName) const;
    POSITION FindGroupPos(LPCTSTR lpszName) const;
    BOOL IsGroupExist(LPCTSTR lpszName) const;
    // Whether its key byte is not 0 (FALSE for an unknown name).
    BOOL IsSystemGroup(LPCTSTR lpszName) const;
    // Goods groups only (NULL for title groups): by exact name (case counts),
    // or with bByKey the first group of that key byte.
    CGoodsGroupItem* FindGoodsGroup(LPCTSTR lpszName, BOOL bByKey, BYTE byKey) const;
    // The filter flag of a goods group; 0 for title groups, an empty name or an
    // unknown group.
    int IsFilterGroup(LPCTSTR lpszName) const;
    // 1 with the group's ids, 0 when unknown.
    int GetGroupItems(LPCTSTR lpszName, CWordArray& aIds) const;
    // The name of the first group of the key; empty when none.
    CString GetGroupName(BYTE byKey) const;
    // The ids of the first group of the key (a filter group's recomputed from
    // the goods table first); 0 when none.
    int GetGroupGoods(BYTE byKey, CWordArray& aIds);
    // The first exchange code of the first group of the key whose exchange list
    // is not empty; 0 when none.
    int GetGroupExchange(BYTE byKey, BYTE& byExchange) const;
    // That exchange's name, only when the user has the right to it; 0 otherwise.
    int GetGroupExchangeName(BYTE byKey, CString& strName) const;
    // Goods groups only: the filter flag, for a filter group its lists and
    // category (its ids computed when empty), and the ids. FALSE when unknown.
    BOOL GetGroupInfo(LPCTSTR lpszName, int& bFilter, CByteArray& aExchanges, CByteArray& aKinds, short& nCategory,
                      CWordArray& aIds);
    // The same without copying: pointers into the group.
    BOOL GetGroupFilter(LPCTSTR lpszName, int& bFilter, CByteArray*& pExchanges, CByteArray*& pKinds, short& nCategory,
                        CWordArray*& pIds);
    // The names of the groups of key 251; whether there are any.
    BOOL GetGroupNamesWithKey251(CStringArray& aNames) const;

    // "国际", "Ludra", "指数", "上证A/B", "深证A/B", "国内期货", "国际期货", "综合".
    static BOOL IsBuiltInGoodsGroupName(LPCTSTR lpszName);
    // FALSE for "上海证券", "深圳证券", "上证其它", "深证其它", "上证分类指数",
    // "深证分类指数", "国内指数", "国际指数".
    static BOOL IsFreeGroupName(LPCTSTR lpszName);

    // --- Changes ---

    // Takes the group (owned from now on); a goods group of a key other than 0
    // with no ids gets them from its filter first.
    void AddGroup(CTitleGroupItem* pGroup);
    // Title groups: the named group is replaced by a new one of the same name
    // and key with these ids, at the end of the list; the file is written. 0
    // when the name is unknown, the list empty or the manager holds goods groups.
    int UpdateTitleGroup(LPCTSTR lpszName, const CWordArray& aTitleIds);
    // Kind 2: the named group (when present) is replaced by a fixed list of
    // these goods with the key byte, at the end of the list.
    BOOL ReplaceUserGoodsGroup(LPCTSTR lpszName, const CWordArray& aIds, BYTE byKey);
    // Removes the goods from the list of every group.
    void RemoveGoodsFromGroups(WORD wGoodsId);
    // Deletes every group of the key, writing the file after each.
    void DeleteGroupByKey(BYTE byKey);
    // Removes and deletes the named group; FALSE when unknown.
    BOOL RemoveGroup(LPCTSTR lpszName);
    // A stock-selection result: with a key other than 0 a group "选股结果"
    // (all stocks) is appended; with key 0 the goods group dialog opens with the
    // ids preset and the group it gives is appended. The file is written.
    // FALSE when nothing was stored.
    BOOL SaveSelectResult(const CWordArray* pIds, BYTE byKey);
    // The title or goods group dialog for a new group; the group is appended
    // and the file written. The new group's name, NULL when cancelled. With
    // bBoard a goods group is made a board whatever the dialog says (the board
    // submenu's own command).
    LPCTSTR NewGroup(BOOL bBoard = FALSE);
    // The dialog on the group of that name of the title-group manager (odd
    // kinds) or the user-goods-group manager (even kinds), or for a new group
    // of that name there. TRUE on OK.
    BOOL ModifyGroup(LPCTSTR lpszName);
    // The dialog on this manager's group; on OK the file is written.
    BOOL EditGroupByName(LPCTSTR lpszName);
    // Kind with bit 1 set: the user goods groups dialog, then the user title
    // groups dialog; the name chosen in the second is edited and given back.
    BOOL ChooseAndEditGroup(CString& strName);
    // The user goods groups dialog (bit 1 of the kind set) or the user title
    // groups dialog, then the file is written.
    void EditUserGroups();
    // The save-as dialog for the pane; the stored name, empty when cancelled
    // (kept until the next call).
    LPCTSTR SelectGroupName(CWnd* pSourcePane);
    // The quote panes that show the goods group reload it.
    void RefreshPanesOfGroup(LPCTSTR lpszName);

    // --- State ---

    BYTE GetKind() const { return m_byKind; }
    BOOL IsTitleKind() const { return (m_byKind & 1) != 0; }
    BOOL IsLoadFailed() const { return m_bLoadFailed; }
    CObList* GetGroupList() const { return m_pGroupList; }
    // The goods handed to the goods group dialog while a selection result is
    // stored; NULL otherwise.
    const CWordArray* GetPresetGoods() const { return m_pPresetGoods; }

    // The file names of a kind.
    static LPCTSTR GroupFileName(BYTE byKind);
    static LPCTSTR BackupFileName(BYTE byKind);

protected:
    const CWordArray* m_pPresetGoods;
    int m_bLoadFailed;
    CString m_strFileName;
    BYTE m_byKind;
    CObList* m_pGroupList; // CTitleGroupItem or CGoodsGroupItem objects, owned
    // Iteration positions (list indexes), one per iteration operation, so that
    // a changed list never leaves one pointing at a deleted group.
    int m_nNextGroup;
    int m_nNextUserGroup;
    int m_nNextGroupInfo;
    CString m_strSelectedName;

    // Kinds 0 and 1: reads the file; on failure restores the backup and warns.
    void LoadGroupFile();
    // Reads a group list object and checks its groups; throws on failure.
    CObList* ReadGroupList(CArchive& ar) const;
    void DeleteAllGroups();
    // Applies a dialog's result to a group (ids, and for goods groups the
    // filter flag, the lists and category of a filter, the all-stocks flag).
    void ApplyDialogResult(CTitleGroupItem* pGroup, const CGroupDialogResult& result) const;
    // A new goods group from a goods group dialog's result.
    static CGoodsGroupItem* NewGoodsGroup(const CGroupDialogResult& result);
    // The manager that ModifyGroup works on: the program's title-group or
    // user-goods-group manager, this one when that does not exist.
    CGroupManager* GetKindManager();

private:
    CGroupManager(const CGroupManager&) = delete;
    CGroupManager& operator=(const CGroupManager&) = delete;
};

// The title-group manager (kind 1), created and deleted with the data managers.
extern CGroupManager* GpTitleGroups;
// The user-goods-group manager (kind 2), created and deleted by the application.
extern CGroupManager* GpUserGoodsGroups;

// A string of the language library (or the fallback text when it is missing)
// with each "%s" replaced by the next argument in turn ("%%" gives "%").
CString Gf_FormatGroupText(UINT nID, LPCTSTR lpszFallback, LPCTSTR lpsz1, LPCTSTR lpsz2 = NULL, LPCTSTR lpsz3 = NULL);
