/*
 * Lets a test script the user's side of the group dialogs and check afterwards what the group code
 * asked for. A test queues answers in m_answers and runs the code under test; dialog calls take
 * those answers from the front, and dialog, menu and refresh calls leave a line of text in
 * m_calls. Both classes work by scope: they take note of global state when constructed and restore
 * it when destroyed, so nested instances must end in reverse order. The free functions turn MFC
 * arrays and lists into standard vectors, or fill them from one.
 */
#pragma once
// Helpers of the group tests: a recording stand-in for the group dialogs, the
// "板块" submenu, the quote panes and the exchange rights, and the managers'
// global pointers kept for a test.
#include "GroupManager.h"
#include "GroupServices.h"
#include "HistoryTestSupport.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace grouptest
{
// One answer of a group dialog.
struct DialogAnswer
{
    // Accepting is the default, so a test sets only the fields it cares about; with bOk false, the
    // dialogs that fill a CGroupDialogResult ignore the rest.
    bool bOk = true;
    std::string strName;
    std::vector<WORD> ids;
    int bFilter = 0;
    std::vector<BYTE> exchanges;
    std::vector<BYTE> kinds;
    short nCategory = -1;
    int bAllStocks = 1;
    BYTE byKey = 0;
    int bBoard = 0;
};

class RecordingServices : public IGroupServices
{
public:
    // Gf_SetGroupServices hands back the services installed before, which the destructor needs to
    // reinstall them.
    RecordingServices() : m_pOld(Gf_SetGroupServices(this)) {}
    ~RecordingServices() override { Gf_SetGroupServices(m_pOld); }

    BOOL RunTitleGroupDialog(CGroupManager* pManager, CTitleGroupItem* pGroup, LPCTSTR lpszName,
                             CGroupDialogResult& result) override
    {
        m_calls.push_back(std::string("title dialog ") + Describe(pGroup, lpszName));
        return Answer(result);
    }
    BOOL RunGoodsGroupDialog(CGroupManager* pManager, CGoodsGroupItem* pGroup, LPCTSTR lpszName,
                             const CWordArray* pPresetGoods, CGroupDialogResult& result) override
    {
        // The ids follow in array order: a new group "A" with preset goods 5 and 7 is logged as
        // "goods dialog new A preset 5 7".
        std::string strCall = std::string("goods dialog ") + Describe(pGroup, lpszName);
        if (pPresetGoods != NULL)
        {
            strCall += " preset";
            for (int i = 0; i < pPresetGoods->GetSize(); ++i)
                strCall += " " + std::to_string((*pPresetGoods)[i]);
            // Compares addresses, not contents: the manager must expose this very array while the
            // dialog runs. A later call with a preset overwrites the flag, one without leaves it
            // alone.
            m_bPresetSeen = pManager != NULL && pManager->GetPresetGoods() == pPresetGoods;
        }
        m_calls.push_back(strCall);
        return Answer(result);
    }
    BOOL RunUserGroupsDialog(UINT nTemplate, CString& strName) override
    {
        m_calls.push_back("user groups " + std::to_string(nTemplate));
        DialogAnswer answer = Next();
        // The name is written even when the answer is a cancel, so with an empty queue the
        // caller's string becomes empty.
        strName = answer.strName.c_str();
        return answer.bOk;
    }
    BOOL RunGroupTransferDialog(CGroupManager* pManager, CWnd* pSourcePane, CString& strName) override
    {
        m_calls.push_back("save as");
        DialogAnswer answer = Next();
        strName = answer.strName.c_str();
        return answer.bOk;
    }
    void AddBoardMenuEntry(LPCTSTR lpszName) override { m_calls.push_back(std::string("menu add ") + lpszName); }
    void RemoveBoardMenuEntry(LPCTSTR lpszName) override { m_calls.push_back(std::string("menu remove ") + lpszName); }
    void RenameBoardMenuEntry(LPCTSTR lpszOldName, LPCTSTR lpszNewName) override
    {
        m_calls.push_back(std::string("menu rename ") + lpszOldName + " " + lpszNewName);
    }
    void RefreshPanesOfGroup(LPCTSTR lpszName) override { m_calls.push_back(std::string("refresh ") + lpszName); }
    BOOL IsValidExchange(BYTE byExchange) override
    {
        // Rights start out empty, so no exchange is valid until a test fills m_rights. These
        // queries are not logged.
        return std::find(m_rights.begin(), m_rights.end(), byExchange) != m_rights.end();
    }

    std::deque<DialogAnswer> m_answers;
    std::vector<std::string> m_calls;
    std::vector<BYTE> m_rights;
    bool m_bPresetSeen = false;

private:
    IGroupServices* m_pOld;

    static std::string Describe(CTitleGroupItem* pGroup, LPCTSTR lpszName)
    {
        // An existing group wins over lpszName, which is then left out of the log; without either,
        // the text is "new -".
        if (pGroup != NULL)
            return std::string("on ") + (LPCTSTR)pGroup->m_strName;
        return std::string("new ") + (lpszName != NULL ? lpszName : "-");
    }
    DialogAnswer Next()
    {
        // Running out of answers counts as a cancel, so an unexpected extra dialog ends without
        // changes instead of reading an empty queue.
        if (m_answers.empty())
        {
            DialogAnswer cancel;
            cancel.bOk = false;
            return cancel;
        }
        DialogAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    BOOL Answer(CGroupDialogResult& result)
    {
        DialogAnswer answer = Next();
        // A cancel still uses up its queued answer but leaves the result as the caller prepared
        // it.
        if (!answer.bOk)
            return FALSE;
        result.m_strName = answer.strName.c_str();
        // The arrays may arrive prefilled, so each is emptied first; otherwise the answer would be
        // appended to the old entries.
        result.m_aIds.RemoveAll();
        for (WORD w : answer.ids)
            result.m_aIds.Add(w);
        result.m_bFilter = answer.bFilter;
        result.m_aExchanges.RemoveAll();
        for (BYTE by : answer.exchanges)
            result.m_aExchanges.Add(by);
        result.m_aKinds.RemoveAll();
        for (BYTE by : answer.kinds)
            result.m_aKinds.Add(by);
        result.m_nCategory = answer.nCategory;
        result.m_bAllStocks = answer.bAllStocks;
        result.m_byKey = answer.byKey;
        result.m_bBoard = answer.bBoard;
        return TRUE;
    }
};

// Keeps the managers' global pointers and puts them back.
class GlobalManagersScope
{
public:
    // Only the pointers are kept. The globals stay as they are on entry, and managers a test
    // creates remain its own to delete.
    GlobalManagersScope() : m_pTitle(GpTitleGroups), m_pUser(GpUserGoodsGroups) {}
    ~GlobalManagersScope()
    {
        GpTitleGroups = m_pTitle;
        GpUserGoodsGroups = m_pUser;
    }

private:
    CGroupManager* m_pTitle;
    CGroupManager* m_pUser;
};

// Keeps order and duplicates, so a test can compare the whole content with ==.
inline std::vector<WORD> IdsOf(const CWordArray& aIds)
{
    std::vector<WORD> ids;
    for (int i = 0; i < aIds.GetSize(); ++i)
        ids.push_back(aIds[i]);
    return ids;
}

inline void SetIds(CWordArray& aIds, const std::vector<WORD>& ids)
{
    // Replaces the content rather than adding to it; an empty vector leaves an empty array.
    aIds.RemoveAll();
    for (WORD w : ids)
        aIds.Add(w);
}

inline std::vector<std::string> NamesOf(const CGroupManager& manager)
{
    std::vector<std::string> names;
    POSITION pos = manager.GetGroupList()->GetHeadPosition();
    // GetNext returns the current element and moves pos on, to NULL after the last, so names come
    // out in list order. The cast is unchecked: the list must hold CTitleGroupItem objects or ones
    // derived from it.
    while (pos != NULL)
        names.push_back((LPCTSTR) static_cast<CTitleGroupItem*>(manager.GetGroupList()->GetNext(pos))->m_strName);
    return names;
}
}
