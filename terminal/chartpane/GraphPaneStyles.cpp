// CGraphPane: the colour styles' chart presets (GraphSysStyle1..4.dis of
// Data\Graph), the formatted price table's two layout commands and the file
// FormPriInfo.dat that records the table's fonts and size.
#include "GraphPane.h"

#include "File.h"
#include "FormPriTable.h"
#include "Graph.h"
#include "Page.h"
#include "PaneServices.h"
#include "PriTableLayoutDlg.h"
#include "SafeFile.h"
#include "UserDir.h"

#include <stddef.h>
#include <string.h>

namespace
{
// FormPriInfo.dat of Data\Graph, written in place part by part.
#pragma pack(push, 1)
struct FormPriInfoFile
{
    LOGFONTA m_lfFirst;
    LOGFONTA m_lfSecond;
    INT32 m_nRows;
    INT32 m_nColumns;

    static constexpr const char* NAME = "FormPriInfo.dat";
    static constexpr const char* USER_PATH = "Data\\Graph\\FormPriInfo.dat";
};
#pragma pack(pop)
static_assert(sizeof(FormPriInfoFile) == 128, "FormPriInfo.dat is 128 bytes");
static_assert(offsetof(FormPriInfoFile, m_lfSecond) == 60, "second font at 60");
static_assert(offsetof(FormPriInfoFile, m_nRows) == 120, "rows at 120");
static_assert(offsetof(FormPriInfoFile, m_nColumns) == 124, "columns at 124");
// The multi-chart page of one goods.
const int kPageKindMultiChart = 11;

// The preset of a colour style (2..5 the presets 1..4); empty for other styles.
CString StylePresetName(int nStyle)
{
    CString strName;
    if (nStyle >= 2 && nStyle <= 5)
        strName.Format("GraphSysStyle%d.dis", nStyle - 1);
    return strName;
}

// The LOGFONT of a font handle in its 60-byte (narrow) form.
BOOL NarrowLogFont(HFONT hFont, LOGFONTA* pFont)
{
    memset(pFont, 0, sizeof(*pFont));
    return ::GetObjectA(hFont, sizeof(LOGFONTA), pFont) != 0;
}
} // namespace

// The frame's colour-style hook: the style's preset copied over graph.lst
// through a work file, so a failed copy leaves graph.lst as it was.
void Gf_CopyGraphSysStyle(int nStyle)
{
    const CString strPreset = StylePresetName(nStyle);
    if (strPreset.IsEmpty() || g_szUserDir[0] == '\0')
        return;
    const CString strSource = Gf_GetUserFilePath("Data\\Graph\\" + strPreset);
    if (!Gf_FileExists(strSource))
        return;
    Gf_CopyFileOver(strSource, Gf_GetUserFilePath(GraphDisplayFile::USER_PATH));
}

void CGraphPane::SetColorStyle(int nStyle)
{
    // 1
    const CString strPreset = StylePresetName(nStyle);
    if (strPreset.IsEmpty())
        return;
    // 2: a missing or damaged preset leaves the settings as they were.
    m_bDisplayOnly = 1;
    const int nBarCount = m_nBarCount;
    SerializeToFile(TRUE, strPreset, FALSE);
    m_nBarCount = nBarCount;
    // 3
    CPage* pPage = dynamic_cast<CPage*>(GetPage());
    if (pPage != NULL && pPage->GetPageKind() == kPageKindMultiChart)
        m_bShowPeriodTitle = TRUE;
    // 4
    for (int i = 0; i < GetGraphCount(); i++)
    {
        CGraph* pGraph = GetGraph(i);
        if (pGraph == NULL)
            continue;
        pGraph->SetShowPeriodTitle(i == 0 ? m_bShowPeriodTitle : FALSE);
        pGraph->SetShowTimeAxis(FALSE);
    }
    // 5
    if (::IsWindow(GetSafeHwnd()))
    {
        Invalidate(FALSE);
        UpdateWindow();
    }
    m_bDisplayOnly = 0;
}

void CGraphPane::SaveFormPriInfo(HFONT hFont1, HFONT hFont2, int nRows, int nColumns)
{
    // 1: the user's file, written in place; else one in the current directory.
    CFile file;
    BOOL bOpen =
        g_szUserDir[0] != '\0' && file.Open(Gf_GetUserFilePath(FormPriInfoFile::USER_PATH), CFile::modeReadWrite);
    if (!bOpen)
        bOpen = file.Open(FormPriInfoFile::NAME, CFile::modeCreate | CFile::modeWrite);
    if (!bOpen)
        return;
    // 2
    try
    {
        LOGFONTA lf;
        if (hFont1 != NULL && NarrowLogFont(hFont1, &lf))
        {
            file.Seek(offsetof(FormPriInfoFile, m_lfFirst), CFile::begin);
            file.Write(&lf, sizeof(FormPriInfoFile::m_lfFirst));
        }
        if (hFont2 != NULL && NarrowLogFont(hFont2, &lf))
        {
            file.Seek(offsetof(FormPriInfoFile, m_lfSecond), CFile::begin);
            file.Write(&lf, sizeof(FormPriInfoFile::m_lfSecond));
        }
        const INT32 nRows32 = nRows, nColumns32 = nColumns;
        if (nRows != 0)
        {
            file.Seek(offsetof(FormPriInfoFile, m_nRows), CFile::begin);
            file.Write(&nRows32, sizeof(nRows32));
        }
        if (nColumns != 0)
        {
            file.Seek(offsetof(FormPriInfoFile, m_nColumns), CFile::begin);
            file.Write(&nColumns32, sizeof(nColumns32));
        }
    }
    catch (CException* e)
    {
        e->Delete();
    }
    file.Close();
}

void CGraphPane::OnFormTableLayout()
{
    // 1
    m_nActiveGraph = 0;
    CFormPriTable* pTable = dynamic_cast<CFormPriTable*>(GetGraph(0));
    if (pTable == NULL)
        return;
    // 2: the dialog paints its preview in the table's colour (the pane's background).
    CByteArray arColumns, arRows;
    pTable->GetLineFlags(&arColumns, &arRows);
    CPriTableLayoutDlg dlg(this);
    dlg.SetLayout(pTable->GetLayout());
    dlg.SetTextColor(pTable->GetTextColor());
    dlg.m_pVertLineFlags = &arColumns;
    dlg.m_pHorzLineFlags = &arRows;
    // 3
    if (dlg.DoModal() != IDOK)
        return;
    pTable->ApplyLayout(dlg.GetLayout(), &arRows, &arColumns);
    SaveFormPriInfo(NULL, NULL, dlg.GetRowCount(), dlg.GetColumnCount());
    if (::IsWindow(GetSafeHwnd()))
        Invalidate(FALSE);
}

void CGraphPane::OnFormTableSysLayout()
{
    m_nActiveGraph = 0;
    CFormPriTable* pTable = dynamic_cast<CFormPriTable*>(GetGraph(0));
    if (pTable == NULL)
        return;
    pTable->LoadLayout();
    if (::IsWindow(GetSafeHwnd()))
        Invalidate(FALSE);
}
