#include "GlobalObjects.h"

#include "ClientInfo.h"
#include "DataManagers.h"
#include "ExchangeManager.h"
#include "GoodsManager.h"
#include "ModalAnswerer.h"
#include "NetFileMgr.h"
#include "Portvale.h"
#include "TitleManager.h"

#include <string.h>

void Gf_CopyUserRights(CPortvale* pSession, const CClientInfo* pClntInfo)
{
    if (pSession == NULL || pClntInfo == NULL)
        return;
    const BYTE* pRecord = reinterpret_cast<const BYTE*>(pClntInfo);
    memcpy(pSession->m_ExchangeRight, pRecord + 52, sizeof(pSession->m_ExchangeRight));
    memcpy(pSession->m_NewsSourceRight, pRecord + 74, sizeof(pSession->m_NewsSourceRight));
    pSession->m_FunctionRight = pRecord[82];
    memcpy(&pSession->m_nNewsRight, pRecord + 284, sizeof(pSession->m_nNewsRight));
}

void Gf_SetSessionRights(const CClientInfo* pClntInfo)
{
    Gf_CopyUserRights(GpPortvale, pClntInfo);
}

BOOL Gf_LoadLoginTables(CClientInfo* pClntInfo)
{
    Gf_CreateDataManagers();
    CNetFileMgr* pNetFile = GpNetFileMgr;
    if (pNetFile == NULL)
        return FALSE;
    if (!pNetFile->IsCorrectFileHeader())
    {
        AfxMessageBox("文件错误，请重新登录", MB_OK);
        return FALSE;
    }
    // The managers exist already on a reload: their tables are replaced in place.
    if (pNetFile->GetAllGoods() != NULL && GpGoodsManager != NULL)
        GpGoodsManager->SetAllGoods(pNetFile->GetAllGoods(), pNetFile->GetAllGoodsNum());
    if (pNetFile->GetTitle() != NULL && GpTitleManager != NULL)
        GpTitleManager->SetTitles(pNetFile->GetTitle(), pNetFile->GetTitleNum());
    if (pNetFile->GetExchange() != NULL && GpExchangeManager != NULL)
        GpExchangeManager->SetExchanges(pNetFile->GetExchange(), pNetFile->GetExchangeNum());
    const CClientInfo* pCached = pNetFile->GetClntInfo();
    if (pCached != NULL)
    {
        Gf_SetSessionRights(pCached);
        if (pClntInfo != NULL)
            memcpy(pClntInfo, pCached, sizeof(CClientInfo));
    }
    delete pNetFile;
    GpNetFileMgr = NULL;
    return TRUE;
}
