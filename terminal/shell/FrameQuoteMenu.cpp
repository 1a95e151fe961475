// The main frame's quote menu: the goods groups of the quote menu file, each
// a command that shows its group, and the built-in goods groups they make in
// the goods-group manager (the system groups the quote panes show by key).
#include "Coordinator.h"

#include "Archive.h"
#include "CreateDynamicMenu.h"
#include "Exception.h"
#include "File.h"
#include "GroupManager.h"
#include "LangIds.h"
#include "Menu.h"
#include "ObList.h"
#include "Portvale.h"
#include "QuovexApp.h"
#include "StdioFile.h"
#include "UserDir.h"

#include <set>
#include <new>

namespace
{
const UINT QUOTE_MENU_FIRST_COMMAND = 39500;

// The quote menu file of the language (0 Simplified, 1 Traditional, 2 English).
CString QuoteMenuFileName()
{
    CQuovexApp* pApp = dynamic_cast<CQuovexApp*>(AfxGetApp());
    int nLanguage = pApp != NULL ? pApp->m_nLangIndex : 0;
    if (nLanguage == 1)
        return "QuoteTwMenu.txt";
    if (nLanguage == 2)
        return "QuoteEnMenu.txt";
    return "QuoteMenu.txt";
}

// The goods groups the menu lines may copy ("G:"): the list of GoodsGrp.dat,
// empty when the file cannot be read.
CObList* ReadCopyGroups()
{
    CObList* pList = NULL;
    CFile file;
    if (!file.Open(Gf_GetUserFilePath("Data\\System\\GoodsGrp.dat"), CFile::modeRead | CFile::shareDenyWrite))
        return new CObList;
    try
    {
        CArchive ar(&file, CArchive::load);
        pList = static_cast<CObList*>(ar.ReadObject(RUNTIME_CLASS(CObList)));
        ar.Close();
    }
    catch (CException* e)
    {
        e->Delete();
        pList = NULL;
    }
    catch (std::bad_alloc&)
    {
        pList = NULL;
    }
    file.Abort();
    return pList != NULL ? pList : new CObList;
}

CString LoadMenuText(UINT nId)
{
    CString str;
    str.LoadString(nId);
    return str;
}

void DeleteGroupList(CObList* pList)
{
    if (pList == NULL)
        return;
    // A damaged file may list an object twice or the list itself: each once.
    std::set<CObject*> freed;
    POSITION pos = pList->GetHeadPosition();
    while (pos != NULL)
    {
        CObject* pObject = pList->GetNext(pos);
        if (pObject != pList && freed.insert(pObject).second)
            delete pObject;
    }
    delete pList;
}
} // namespace

BOOL CCoordinator::RemoveEmptySubmenus(CMenu* pMenu)
{
    if (pMenu == NULL || pMenu->GetSafeHmenu() == NULL)
        return TRUE;
    BOOL bOnlySeparators = TRUE;
    for (int i = (int)pMenu->GetMenuItemCount() - 1; i >= 0; i--)
    {
        CMenu* pSub = pMenu->GetSubMenu(i);
        if (pSub != NULL)
        {
            if (RemoveEmptySubmenus(pSub))
            {
                pMenu->DeleteMenu((UINT)i, MF_BYPOSITION);
                continue;
            }
            bOnlySeparators = FALSE;
        }
        else if (pMenu->GetMenuItemID(i) != 0)
            bOnlySeparators = FALSE;
    }
    return bOnlySeparators;
}

void CCoordinator::BuildQuoteMenu()
{
    // 1. The groups the lines may copy.
    CObList* pCopyGroups = ReadCopyGroups();
    // 2. The popup (emptied when the menus are built again).
    EmptyPopupForRebuild(m_pQuoteMenu);
    if (m_pQuoteMenu == NULL)
        m_pQuoteMenu = new CMenu;
    if (m_pQuoteMenu->GetSafeHmenu() == NULL)
        m_pQuoteMenu->CreatePopupMenu();
    m_nQuoteCmdBase = QUOTE_MENU_FIRST_COMMAND;
    m_nQuoteMenuGroups = 0;
    static const BYTE s_byNoRights[8] = {0};
    const BYTE* pbyRights = GpPortvale != NULL ? GpPortvale->m_ExchangeRight : s_byNoRights;
    CString strTitle;
    CStdioFile file;
    if (file.Open(Gf_GetUserFilePath("Data\\System\\" + QuoteMenuFileName()), CFile::modeRead | CFile::typeText))
    {
        // 3. One goods group per accepted line; a group of the same key made before gives way.
        CCreateDynamicMenu menu(pCopyGroups, pbyRights, m_pQuoteMenu, (WORD)QUOTE_MENU_FIRST_COMMAND);
        CString strLine;
        int nLine = 0;
        while (file.ReadString(strLine))
        {
            // 4. The menu's title between '{' and '}' of the second line.
            if (++nLine == 2)
            {
                int nOpen = strLine.Find('{');
                int nClose = nOpen >= 0 ? strLine.Find('}', nOpen + 1) : -1;
                if (nClose > nOpen)
                    strTitle = strLine.Mid(nOpen + 1, nClose - nOpen - 1);
            }
            CGoodsGroupItem* pGroup = new CGoodsGroupItem;
            if (menu.CreateQuoteMenu(strLine, pGroup) && GpUserGoodsGroups != NULL)
            {
                m_nQuoteMenuGroups++;
                GpUserGoodsGroups->DeleteGroupByKey(pGroup->m_byKey);
                GpUserGoodsGroups->AddGroup(pGroup);
            }
            else
                delete pGroup;
        }
        file.Close();
    }
    // 5. Submenus left with nothing go.
    RemoveEmptySubmenus(m_pQuoteMenu);
    // 6. The board submenu and the group commands.
    m_pQuoteMenu->AppendMenu(MF_SEPARATOR);
    CMenu menuBoard;
    if (menuBoard.LoadMenu(IDR_BOARD_MENU))
    {
        HMENU hBoard = ::GetSubMenu(menuBoard.GetSafeHmenu(), 0);
        if (hBoard != NULL)
        {
            menuBoard.RemoveMenu(0, MF_BYPOSITION);
            m_pQuoteMenu->AppendMenu(MF_POPUP, (UINT_PTR)hBoard, LoadMenuText(IDS_MENU_BOARD));
        }
        menuBoard.DestroyMenu();
    }
    m_pQuoteMenu->AppendMenu(MF_STRING, ID_MENU_SELECT_GROUP, LoadMenuText(IDS_MENU_SELECT_GROUP));
    m_pQuoteMenu->AppendMenu(MF_SEPARATOR);
    m_pQuoteMenu->AppendMenu(MF_STRING, ID_MENU_USER_GROUPS, LoadMenuText(IDS_MENU_USER_GROUPS));
    // The board groups kept from earlier runs are listed again.
    if (GpUserGoodsGroups != NULL && GpUserGoodsGroups->GetGroupList() != NULL)
    {
        CObList* pGroups = GpUserGoodsGroups->GetGroupList();
        for (POSITION pos = pGroups->GetHeadPosition(); pos != NULL;)
        {
            CGoodsGroupItem* pGroup = dynamic_cast<CGoodsGroupItem*>(pGroups->GetNext(pos));
            if (pGroup != NULL && pGroup->m_byKey == GROUP_KEY_BOARD)
                AddBoardMenuEntry(pGroup->m_strName);
        }
    }
    // 7. Into the menu bar at position 1 (8. the copied groups are freed).
    CMenu* pBar = GetMenu();
    if (pBar != NULL && pBar->GetSafeHmenu() != NULL)
    {
        // The bar owns the popup from now on (it goes with the bar).
        if (pBar->InsertMenu(1, MF_BYPOSITION | MF_POPUP, (UINT_PTR)m_pQuoteMenu->GetSafeHmenu(), strTitle + "[&Q]"))
            DrawMenuBar();
    }
    DeleteGroupList(pCopyGroups);
}
