// The pane's body in page files and layout files, and the ten layout slots.
#include "GraphPane.h"

#include "Archive.h"
#include "Coordinator.h"
#include "Exception.h"
#include "Graph.h"
#include "Page.h"
#include "SafeFile.h"
#include "UserDir.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

IMPLEMENT_SERIAL(CDisplayNameStruct, CObject, 0)

const LayoutSlotRow LayoutSlotTable[GRAPH_SLOT_COUNT] = {
    {0, {100, -1, -1}, "格式报价"},     {0, {104, -1, -1}, "分时价量表"}, {0, {102, -1, -1}, "价量表"},
    {0, {103, -1, -1}, "价量图"},       {0, {105, 108, -1}, "趋势图"},    {1440, {110, 108, -1}, "K线图"},
    {1440, {111, 108, -1}, "竹线图"},   {1440, {107, 108, -1}, "收盘价位图"}, {1, {106, 108, -1}, "时间图"},
    {1440, {110, 108, 114}, "分析图"},  {0, {138, -1, -1}, "买卖队列"},
};

namespace
{
// The numeric value of the chart version of the page being read (or of the current page).
int PageChartVersion()
{
    return atoi(Gf_GetChartVersion());
}

void ThrowDamaged(CArchive& ar)
{
    AfxThrowArchiveException(CArchiveException::badIndex, ar.GetFileName());
}

// A graph list of the body: at most six graphs, each a CGraph made by this
// read (a reference to an object read before, a graph of this list or any
// other object of the page, is damage). The graphs read are appended to
// arGraphs (the caller deletes them when the body is refused).
void ReadGraphList(CArchive& ar, CObArray& arGraphs)
{
    DWORD nCount = ar.ReadCount();
    if (nCount > (DWORD)GRAPH_MAX_GRAPHS)
        ThrowDamaged(ar);
    for (DWORD i = 0; i < nCount; i++)
    {
        CObject* pObject = ar.ReadNewObject(RUNTIME_CLASS(CGraph));
        if (pObject == NULL)
            ThrowDamaged(ar);
        arGraphs.Add(pObject);
    }
}

void WriteGraphList(CArchive& ar, const CObArray& arGraphs)
{
    ar.WriteCount((DWORD)arGraphs.GetSize());
    for (INT_PTR i = 0; i < arGraphs.GetSize(); i++)
        ar.WriteObject(arGraphs[i]);
}

void CopyGroup(CGoodsGroupItem& target, const CGoodsGroupItem& source)
{
    target.m_strName = source.m_strName;
    target.m_aIds.Copy(source.m_aIds);
    target.m_byKey = source.m_byKey;
    target.m_bFilter = source.m_bFilter;
    target.m_bAllStocks = source.m_bAllStocks;
    target.m_aExchanges.Copy(source.m_aExchanges);
    target.m_aKinds.Copy(source.m_aKinds);
    target.m_nCategory = source.m_nCategory;
}

// The code of a graph kind by its type; NULL leaves the entry as it is.
const char* GraphCodeOfType(CGraph* pGraph, CString& strFormula)
{
    switch (pGraph->m_wGraphType)
    {
    case GRAPH_CLOSE_PRICE:
        return "CLOSEPRI";
    case GRAPH_KLINE:
        return "K";
    case GRAPH_BAR:
        return "BAR";
    case GRAPH_TOWER:
        return "TOWER";
    case GRAPH_FORMULA:
        strFormula = Gf_GetFormulaChartName(pGraph);
        return strFormula;
    case GRAPH_PRICE_ADD:
        return "ADDPRI";
    case GRAPH_PRICE_SUBTRACT:
        return "SUBTRACTPRI";
    case GRAPH_PRICE_MULTIPLY:
        return "MULTIPLYPRI";
    case GRAPH_PRICE_DIVIDE:
        return "DIVIDEPRI";
    default:
        return NULL;
    }
}
} // namespace

CDisplayNameStruct::CDisplayNameStruct() : m_bNew(1), m_bFileExists(0)
{
    memset(m_szFileName, 0, sizeof(m_szFileName));
    memset(m_szSlotName, 0, sizeof(m_szSlotName));
}

void CDisplayNameStruct::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.Write(m_szFileName, sizeof(m_szFileName));
        ar.Write(m_szSlotName, sizeof(m_szSlotName));
        ar << m_bFileExists;
        return;
    }
    if (ar.Read(m_szFileName, sizeof(m_szFileName)) != sizeof(m_szFileName) ||
        ar.Read(m_szSlotName, sizeof(m_szSlotName)) != sizeof(m_szSlotName))
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFileName());
    m_szFileName[sizeof(m_szFileName) - 1] = '\0';
    m_szSlotName[sizeof(m_szSlotName) - 1] = '\0';
    ar >> m_bFileExists;
}

void CGraphPane::BuildLayoutSlots()
{
    for (INT_PTR i = 0; i < m_arLayoutSlots.GetSize(); i++)
        delete (CDisplayNameStruct*)m_arLayoutSlots[i];
    m_arLayoutSlots.RemoveAll();
    for (int n = 0; n < GRAPH_LAYOUT_SLOTS; n++)
    {
        CDisplayNameStruct* pSlot = new CDisplayNameStruct;
        char szName[32];
        sprintf(szName, GraphLayoutFile::NAME_FORMAT, n);
        // A slot whose file exists is in use: its stored layout is never replaced by defaults.
        if (g_szUserDir[0] != '\0' && Gf_FileExists(Gf_GetUserFilePath(CString("Data\\Graph\\") + szName)))
        {
            pSlot->m_bNew = 0;
            pSlot->m_bFileExists = 1;
            lstrcpynA(pSlot->m_szFileName, szName, sizeof(pSlot->m_szFileName));
            lstrcpynA(pSlot->m_szSlotName, LayoutSlotTable[n].pszName, sizeof(pSlot->m_szSlotName));
        }
        m_arLayoutSlots.Add(pSlot);
    }
}

void CGraphPane::SaveLayoutSlot(BOOL bDisplaySettings)
{
    if (bDisplaySettings)
        SaveDisplaySettings();
    const int n = m_byLayoutSlot;
    if (n < 0 || n >= GRAPH_LAYOUT_SLOTS || n >= m_arLayoutSlots.GetSize())
        return;
    CDisplayNameStruct* pSlot = (CDisplayNameStruct*)m_arLayoutSlots[n];
    if (pSlot->m_bNew)
    {
        pSlot->m_bFileExists = 1;
        pSlot->m_bNew = 0;
        sprintf(pSlot->m_szFileName, GraphLayoutFile::NAME_FORMAT, n);
        lstrcpynA(pSlot->m_szSlotName, LayoutSlotTable[n].pszName, sizeof(pSlot->m_szSlotName));
    }
    if (pSlot->m_bFileExists && GetGraphType() == LayoutSlotTable[n].nTypes[0])
    {
        BYTE bOld = m_bDisplayOnly;
        m_bDisplayOnly = 0;
        SerializeToFile(FALSE, pSlot->m_szFileName, FALSE);
        m_bDisplayOnly = bOld;
    }
}

void CGraphPane::Serialize(CArchive& ar)
{
    m_bMouseReady = 0;
    if (ar.IsStoring())
    {
        ar << (INT32)m_nPeriod << (INT32)m_nBarCount;
        WriteGraphList(ar, m_arGraphs);
        WriteGraphList(ar, m_arExtraGraphs1);
        WriteGraphList(ar, m_arExtraGraphs2);
        m_GoodsList.Serialize(ar);
        ar << (INT32)m_nGoodsListPos << m_wGoodsId << (BYTE)(IsLinked() ? 1 : 0) << (INT32)m_nCycleInterval;
        m_bMouseReady = 1;
        return;
    }

    // Everything is read first; the pane takes the body only when it is whole.
    CObArray arGraphs, arExtra1, arExtra2;
    CGoodsGroupItem group;
    INT32 nPeriod = 0, nBarCount = 0, nPos = 0, nCycle = m_nCycleInterval;
    WORD wGoodsId = 0xFFFF;
    BYTE byLinked = IsLinked() ? 1 : 0;
    try
    {
        ar >> nPeriod >> nBarCount;
        if (nPeriod < 0)
            ThrowDamaged(ar);
        ReadGraphList(ar, arGraphs);
        ReadGraphList(ar, arExtra1);
        ReadGraphList(ar, arExtra2);
        group.Serialize(ar);
        ar >> nPos >> wGoodsId;
        const int nVersion = PageChartVersion();
        if (nVersion >= 1)
            ar >> byLinked;
        if (nVersion >= 4)
            ar >> nCycle;
    }
    catch (...)
    {
        DeleteGraphs(arGraphs);
        DeleteGraphs(arExtra1);
        DeleteGraphs(arExtra2);
        m_bMouseReady = 1;
        throw;
    }

    DeleteGraphs(m_arGraphs);
    DeleteGraphs(m_arExtraGraphs1);
    DeleteGraphs(m_arExtraGraphs2);
    m_arGraphs.Append(arGraphs);
    m_arExtraGraphs1.Append(arExtra1);
    m_arExtraGraphs2.Append(arExtra2);
    m_nPeriod = nPeriod;
    m_nBarCount = nBarCount < 20 ? 20 : (nBarCount > 2000 ? 2000 : nBarCount);
    for (INT_PTR i = 0; i < m_arGraphs.GetSize(); i++)
    {
        CString strFormula;
        if (const char* pszCode = GraphCodeOfType((CGraph*)m_arGraphs[i], strFormula))
            lstrcpynA(m_szGraphNames[i], pszCode, GRAPH_NAME_SIZE);
    }
    CopyGroup(m_GoodsList, group);
    m_nGoodsListPos = (nPos >= 0 && nPos < m_GoodsList.m_aIds.GetSize()) ? nPos : 0;
    m_wGoodsId = wGoodsId;

    // On a page of one goods in several charts every pane but the first of the
    // second row names its goods.
    if (GpMainFrame != NULL && GpMainFrame->GetPageKind() == 11 && GpMainFrame->GetPaneArea(this) != 2)
        m_bShowGoodsName = 1;
    ApplySettingsToGraphs();
    CObArray* extras[] = {&m_arExtraGraphs1, &m_arExtraGraphs2};
    for (CObArray* pList : extras)
    {
        for (INT_PTR i = 0; i < pList->GetSize(); i++)
        {
            CGraph* pGraph = (CGraph*)pList->GetAt(i);
            pGraph->SetOwnerPane(this);
            pGraph->LoadPaneSettings();
        }
    }
    if (CGraph* pMain = GetGraph(0))
    {
        const int nChildren = pMain->GetOverlayCount();
        CGraph* pLast = nChildren > 0 ? pMain->GetOverlay(nChildren - 1) : NULL;
        if (pLast != NULL && Gf_IsFormulaChart(pLast))
            m_strMainIndicator = Gf_GetFormulaChartName(pLast);
    }
    SetLinked(byLinked != 0);
    m_nCycleInterval = nCycle;
    // The lines drawn on the goods and period live in the analysis-line store:
    // a page written before they were drawn (a snapshot, a saved page) shows
    // them as they are now.
    ReloadAnalysisLines();
    m_bMouseReady = 1;
}
