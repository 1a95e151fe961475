// CGraphPane: the analysis-line tools. Points are placed with the mouse
// (mode 2), snapped to the bars, previewed in XOR, and the finished line goes
// to its graph and, as copies, to the analysis-line store; the eraser (mode 3)
// and the whole-line and point moves (modes 6 and 7) work on lines drawn.
#include "GraphPane.h"

#include "Graph.h"
#include "NeighbourServices.h"

#include <new>
#include <stdlib.h>

// The one hook table is created on the first call and shared by all callers. EraseLineAt tests an
// entry for NULL before it calls through it.
PaneDialogHooks& Gf_GetPaneDialogHooks()
{
    static PaneDialogHooks hooks;
    return hooks;
}

// Allocates the two blocks of a finished line, both or neither. After TRUE the caller owns them
// and has to hand them on; after FALSE both pointers are NULL.
BOOL Gf_AllocLineBlocks(int nPoints, AnalysisPoint** ppValues, AnalysisLineRecord** ppRecord)
{
    *ppValues = NULL;
    *ppRecord = NULL;
    try
    {
        *ppValues = (AnalysisPoint*)Gf_AllocAnalysisBlock(sizeof(AnalysisPoint) * nPoints);
        *ppRecord = (AnalysisLineRecord*)Gf_AllocAnalysisBlock(sizeof(AnalysisLineRecord));
    }
    catch (CMemoryException* e)
    {
        e->Delete();
        // Both outputs were set to NULL before the try, so this pointer is either a real block
        // (the second allocation threw) or NULL (the first one did), never garbage.
        Gf_FreeAnalysisBlock(*ppValues);
        *ppValues = NULL;
        return FALSE;
    }
    return TRUE;
}

// Copies of a line for the store: the store takes them, or they are freed here.
void Gf_GiveLineToStore(WORD wGoodsId, int nPeriod, const AnalysisLineRecord* pRecord, const AnalysisPoint* pPoints,
                     int nCount, int nKind, int nIndex)
{
    // A negative nIndex adds a line, any other replaces the line at that index. Only the service
    // needed for the case at hand is tested, and without it nothing is allocated.
    if (g_NeighbourServices.pfnAddAnalysisLine == NULL && nIndex < 0)
        return;
    if (g_NeighbourServices.pfnSetAnalysisLine == NULL && nIndex >= 0)
        return;
    AnalysisLineRecord* pRecordCopy = (AnalysisLineRecord*)Gf_AllocAnalysisBlock(sizeof(AnalysisLineRecord));
    AnalysisPoint* pPointsCopy = NULL;
    try
    {
        pPointsCopy = (AnalysisPoint*)Gf_AllocAnalysisBlock(sizeof(AnalysisPoint) * nCount);
    }
    catch (CMemoryException* e)
    {
        e->Delete();
        Gf_FreeAnalysisBlock(pRecordCopy);
        return;
    }
    memcpy(pRecordCopy, pRecord, sizeof(AnalysisLineRecord));
    memcpy(pPointsCopy, pPoints, sizeof(AnalysisPoint) * nCount);
    // A nonzero answer means the store now owns both copies. The caller's own blocks are only read
    // here, so their ownership does not change whatever the answer.
    const BOOL bTaken = nIndex < 0
                            ? g_NeighbourServices.pfnAddAnalysisLine(wGoodsId, nPeriod, pRecordCopy, pPointsCopy, nKind)
                            : g_NeighbourServices.pfnSetAnalysisLine(wGoodsId, nPeriod, pRecordCopy, pPointsCopy,
                                                                     nKind, nIndex);
    if (!bTaken)
    {
        Gf_FreeAnalysisBlock(pRecordCopy);
        Gf_FreeAnalysisBlock(pPointsCopy);
    }
}

// Converts a device point by the cheapest way that fits: plain arithmetic for single-unit viewport
// extents, then the memory DC, and a window DC only when there is no memory DC. Without a window
// the point comes back unchanged.
CPoint CGraphPane::DeviceToLogical(CPoint point)
{
    if (!::IsWindow(GetSafeHwnd()))
        return point;
    // The screen's mapping (as OnPrepareDC sets it) worked out by hand: a mouse move neither
    // takes a window DC nor changes and restores the state of the paint's memory DC.
    CRect rcClient;
    GetClientRect(&rcClient);
    CDC screen; // not printing
    CSize sizeWindow, sizeViewport;
    GetMapping(&screen, rcClient.Width(), rcClient.Height(), &sizeWindow, &sizeViewport);
    if (sizeWindow.cx == 0 || sizeWindow.cy == 0 || sizeViewport.cx == 0 || sizeViewport.cy == 0)
    {
        // With a zero extent the mapping falls back to one unit per pixel, y counted upwards from
        // the client's bottom. In a client 400 high, device point (10, 100) becomes (10, (100 -
        // 400) * -1) = (10, 300). This also keeps the divisions below from dividing by zero.
        sizeWindow = CSize(1, -1);
        sizeViewport = CSize(1, 1);
    }
    // Exact in whole units when the viewport's extents are single units; the DC rounds otherwise.
    if (abs(sizeViewport.cx) == 1 && abs(sizeViewport.cy) == 1)
        return CPoint(point.x * sizeWindow.cx / sizeViewport.cx,
                      (point.y - rcClient.Height()) * sizeWindow.cy / sizeViewport.cy);
    // The paint's memory DC maps as the window's does: no window DC taken on every mouse move.
    if (m_dcMem.GetSafeHdc() != NULL)
    {
        // OnPrepareDC changes the mapping of a DC that painting also uses, so its state is saved
        // first and put back right after the conversion.
        const int nSaved = m_dcMem.SaveDC();
        OnPrepareDC(&m_dcMem, NULL);
        m_dcMem.DPtoLP(&point);
        m_dcMem.RestoreDC(nSaved);
        return point;
    }
    CClientDC dc(this);
    PrepareDC(&dc);
    dc.DPtoLP(&point);
    return point;
}

// Reflects the points in the horizontal line at y and leaves their x alone: with y = 160, a point
// at 100 goes to 220. Doing it twice with the same y restores the points.
void CGraphPane::MirrorPoints(CPoint* pPoints, int x, int y, int nCount)
{
    for (int i = 0; i < nCount; i++)
        pPoints[i].y = 2 * y - pPoints[i].y;
}

// Takes a device point and returns the first graph whose plot holds it. A miss gives 9, which
// callers recognise by testing for 7 or more, so they must test before using the result as an
// index.
int CGraphPane::GraphFromPoint(CPoint point)
{
    const CPoint ptLogical = DeviceToLogical(point);
    for (int i = 0; i < GetGraphCount(); i++)
        if (Gf_LogicalRectHolds(GetGraph(i)->m_rectPlot, ptLogical))
            return i;
    return 9;
}

// Turns a device point into a logical one in place and moves its x to that of its bar, by
// converting to a bar position and back. The y stays where the mouse was. On the early returns the
// point is already logical, only not snapped.
void CGraphPane::SnapLinePoint(CPoint* pPoint)
{
    *pPoint = DeviceToLogical(*pPoint);
    CGraph* pGraph = GetGraph(m_nLineGraph);
    if (pGraph == NULL)
        return;
    POINT pt = *pPoint;
    AnalysisPoint value;
    // Starting from the last visible index means that a position YToValue does not change ends at
    // the test below, with x kept.
    value.m_nPosition = pGraph->m_nLastIndex;
    pGraph->YToValue(&pt, &value, 1, 0);
    if (value.m_nPosition >= pGraph->m_nLastIndex)
        return; // at or after the last visible bar the point keeps its x
    BOOL bTimeChart = FALSE;
    for (int i = 0; i < GetGraphCount(); i++)
        if (GetGraph(i)->m_wGraphType == GRAPH_TIME)
            bTimeChart = TRUE;
    if (bTimeChart)
    {
        // The time chart places a point by its hhmm time, which it reads from
        // the time field; the record position stays for the other graphs.
        CTime time;
        GetGraph(0)->GetCursorTime(&time, value.m_nPosition);
        // Hours and minutes are packed into one number: 14:05 becomes 14 * 100 + 5 = 1405.
        value.m_time = time.GetHour() * 100 + time.GetMinute();
    }
    pGraph->ValueToY(&value, &pt, 1, 1);
    pPoint->x = pt.x;
}

// Draws a tool's figure in the active graph by exclusive-or, so the same call with the same points
// and kind takes it off again. Callers must therefore repeat the old points exactly before they
// change them, or remains stay on the screen.
void CGraphPane::DrawToolLine(const CPoint* pPoints, int nCount, int nKind)
{
    CGraph* pGraph = GetGraph(m_nActiveGraph);
    if (pGraph == NULL || pPoints == NULL || !::IsWindow(GetSafeHwnd()))
        return;
    CClientDC dc(this);
    PrepareDC(&dc);
    const CRect& rc = pGraph->m_rectPlot;
    const POINT* pts = pPoints;
    const CPoint ptNoHit(0, 0);
    switch (nKind)
    {
    case 1:
        pGraph->DrawTrendLine(&dc, pts, rc, 1, ptNoHit, TRUE, TRUE);
        break;
    case 2:
        // The parallel needs the third point. Until that is placed, the preview shows just the
        // trend line through the first two.
        if (nCount >= 3)
            pGraph->DrawParallelLines(&dc, pts, rc, 1, ptNoHit, TRUE);
        else
            pGraph->DrawTrendLine(&dc, pts, rc, 1, ptNoHit, TRUE, TRUE);
        break;
    case 4:
        pGraph->DrawGannFan(&dc, pts, rc, 1, ptNoHit, TRUE);
        break;
    case 8:
        if (nCount >= 3)
            pGraph->DrawGoldenSection(&dc, pts, rc, FALSE, 1, ptNoHit, TRUE);
        else
        {
            // A horizontal line across the plot through each of the two points.
            for (int i = 0; i < 2; i++)
            {
                // The second point lies one unit to the right at the same height, which gives the
                // line its horizontal direction: (40, 120) is paired with (41, 120).
                POINT level[2] = {{pts[i].x, pts[i].y}, {pts[i].x + 1, pts[i].y}};
                pGraph->DrawTrendLine(&dc, level, rc, 1, ptNoHit, TRUE, TRUE);
            }
        }
        break;
    case 16:
        pGraph->DrawSpeedLines(&dc, pts, rc, 1, ptNoHit, TRUE);
        break;
    case 32:
        pGraph->DrawCycleLines(&dc, pts, rc, 1, ptNoHit, TRUE);
        break;
    case 64:
        pGraph->DrawReservedLine(&dc, pts, rc, 1, ptNoHit, TRUE);
        break;
    }
}

// Begins a mouse line at its first point. m_nLineGraph of -1 means no line is under way, so a
// second start is ignored until that value is restored.
void CGraphPane::StartLine(CPoint point)
{
    if (m_bKeyboardDrawing || m_nLineTool == 0 || m_nLineGraph != -1)
        return;
    m_nLineGraph = GraphFromPoint(point);
    if (m_nLineGraph >= 7)
        return;
    m_nLinePointCount = 0;
    // Points left from an earlier line are released before the new array replaces them. It has
    // room for three points whatever the tool.
    delete[] m_pLinePoints;
    m_pLinePoints = new (std::nothrow) CPoint[3];
    if (m_pLinePoints == NULL)
    {
        m_nLineGraph = -1;
        if (::GetCapture() == GetSafeHwnd())
            ::ReleaseCapture();
        m_bMouseCaptured = 0;
        return;
    }
    CPoint pt = point;
    SnapLinePoint(&pt);
    m_pLinePoints[0] = pt;
    // (0, 0) marks that no rubber segment is on the screen, so the next move draws one without
    // first taking an old one off.
    m_ptRubberEnd = CPoint(0, 0);
}

// Mouse moves stretch the preview from the first point; releases place the further points, and the
// last of them finishes the line. StartLine must have set the first point and the graph before.
void CGraphPane::TrackLinePoint(CPoint point, BOOL bRelease)
{
    const int nPoints = Gf_GetAnalysisPointCount(m_nLineTool);
    if (m_pLinePoints == NULL || m_nLineGraph < 0 || m_nLineGraph > 6 || nPoints == 0)
        return;
    CPoint pt = point;
    SnapLinePoint(&pt);
    if (!bRelease)
    {
        // Once a second point is placed the preview stays fixed, and further moves wait for the
        // next release.
        if (m_nLinePointCount != 0)
            return;
        CPoint segment[2] = {m_pLinePoints[0], m_ptRubberEnd};
        if (m_ptRubberEnd != CPoint(0, 0))
            DrawToolLine(segment, 2, m_nLineTool);
        m_ptRubberEnd = segment[1] = pt;
        DrawToolLine(segment, 2, m_nLineTool);
        m_bAcceptLiveData = 0;
        return;
    }
    if (m_nLinePointCount + 1 >= nPoints)
        return;
    // The count leaves out the first point, so it is also the index of the newest one. A two-point
    // tool finishes at the first release (count 1), a three-point tool at the second (count 2).
    m_nLinePointCount++;
    m_pLinePoints[m_nLinePointCount] = pt;
    if (nPoints == 3 && m_nLinePointCount == 1)
    {
        CPoint segment[2] = {m_pLinePoints[0], m_ptRubberEnd};
        if (m_ptRubberEnd != CPoint(0, 0))
            DrawToolLine(segment, 2, m_nLineTool);
        // The rubber end is moved to the snapped point just placed, so that FinishLine can take
        // off exactly the segment that now shows.
        m_ptRubberEnd = segment[1] = pt;
        DrawToolLine(segment, 2, m_nLineTool);
        m_bAcceptLiveData = 0;
    }
    if (m_nLinePointCount == nPoints - 1)
        FinishLine();
}

// Turns the placed points into a record and values, hands those to the graph and copies to the
// store, then ends the drawing.
void CGraphPane::FinishLine()
{
    CGraph* pGraph = GetGraph(m_nLineGraph);
    const int nKind = m_nLineTool;
    const int nPoints = Gf_GetAnalysisPointCount(nKind);
    if (pGraph == NULL || nPoints == 0)
        return;
    pGraph->m_dwLineKinds |= (DWORD)nKind;
    AnalysisPoint* pValues = NULL;
    AnalysisLineRecord* pRecord = NULL;
    if (!Gf_AllocLineBlocks(nPoints, &pValues, &pRecord))
    {
        // Dropped like a start that found no memory: the preview stays until the next paint.
        if (pGraph->m_arrLineRecords[Gf_BitFlagToIndex(nKind)].GetSize() == 0)
            pGraph->m_dwLineKinds &= ~(DWORD)nKind;
        // With the points released and the graph back at -1, StartLine can begin a new line. The
        // capture is released only if this window holds it.
        delete[] m_pLinePoints;
        m_pLinePoints = NULL;
        m_nLineGraph = -1;
        m_nLinePointCount = 0;
        if (::GetCapture() == GetSafeHwnd())
            ::ReleaseCapture();
        m_bMouseCaptured = 0;
        return;
    }
    // The rubber segment that shows (none when the mouse never moved).
    if (m_ptRubberEnd != CPoint(0, 0))
    {
        CPoint segment[2] = {m_pLinePoints[0], m_ptRubberEnd};
        DrawToolLine(segment, 2, nKind);
    }
    CPoint* pts = m_pLinePoints;
    if (nKind == 8 && nPoints == 3)
    {
        const int lo = pts[0].y < pts[1].y ? pts[0].y : pts[1].y;
        const int hi = pts[0].y < pts[1].y ? pts[1].y : pts[0].y;
        // A third point outside the first two reflects that pair about itself. With heights 100
        // and 140 and the third at 160, the pair becomes 220 and 180; a third point level with
        // either one changes nothing.
        if (pts[2].y < lo || pts[2].y > hi)
            MirrorPoints(pts, pts[2].x, pts[2].y, 2);
    }
    FillLineRecord(pGraph, pts, nPoints, pRecord, pValues);
    POINT screen[3] = {};
    pGraph->ValueToY(pValues, screen, nPoints, 3);
    for (int i = 0; i < nPoints; i++)
        pts[i] = screen[i];
    // The graph gets the blocks themselves. The store call after it still reads them to make its
    // copies, so they have to remain valid until then.
    pGraph->AddAnalysisRecord(pRecord, nKind);
    pGraph->AddAnalysisLine(pValues, nKind);
    Gf_GiveLineToStore(m_wGoodsId, m_nPeriod, pRecord, pValues, nPoints, nKind, -1);
    EndLineDrawing();
}

// Fills the values from logical points and then the record from both. YToValue must run before the
// loop, which copies its results; pValues needs room for nCount entries, while the record takes at
// most three.
void CGraphPane::FillLineRecord(CGraph* pGraph, const CPoint* pPoints, int nCount, AnalysisLineRecord* pRecord,
                                AnalysisPoint* pValues)
{
    POINT screen[3] = {};
    for (int i = 0; i < nCount && i < 3; i++)
        screen[i] = pPoints[i];
    pGraph->YToValue(screen, pValues, nCount, 0);
    for (int i = 0; i < nCount && i < 3; i++)
    {
        pRecord->m_ptScreen[i] = screen[i];
        pRecord->m_points[i] = pValues[i];
    }
}

void CGraphPane::GrabLine(CPoint point)
{
    CGraph* pGraph = GetGraph(m_nActiveGraph);
    if (pGraph == NULL || pGraph->m_dwLineKinds == 0)
        return;
    if (m_nMouseMode == 6)
        m_ptLineMoveStart = point;
    else
        m_ptPointMoveStart = point;
    const AnalysisLineRecord* pRecord = pGraph->GetCurrentLine();
    if (pRecord == NULL)
        return;
    const int nKind = pGraph->GetCurrentLineKind();
    const int nPoints = Gf_GetAnalysisPointCount(nKind);
    // The grabbed points are in logical units, unlike the device point saved as the start of the
    // move. Slots beyond the kind's point count are zeroed.
    for (int i = 0; i < 3; i++)
        m_ptGrabbed[i] = i < nPoints ? CPoint(pRecord->m_ptScreen[i]) : CPoint(0, 0);
    ::SetCursor(::LoadCursor(NULL, m_nMouseMode == 6 ? IDC_SIZENS : IDC_SIZEWE));
    if (m_nMouseMode == 7 && nKind == 8)
    {
        const int lo = m_ptGrabbed[0].y < m_ptGrabbed[1].y ? m_ptGrabbed[0].y : m_ptGrabbed[1].y;
        const int hi = m_ptGrabbed[0].y < m_ptGrabbed[1].y ? m_ptGrabbed[1].y : m_ptGrabbed[0].y;
        const int y2 = m_ptGrabbed[2].y;
        // A third point not strictly between the other two means the pair was reflected. For
        // heights 220, 180 and 160, reflecting again gives back the base pair 100 and 140, which
        // TrackPointMove works from.
        m_bGoldenMirrored = !(lo < y2 && y2 < hi);
        if (m_bGoldenMirrored)
        {
            m_ptGoldenBase[0] = m_ptGrabbed[0];
            m_ptGoldenBase[1] = m_ptGrabbed[1];
            MirrorPoints(m_ptGoldenBase, m_ptGrabbed[2].x, y2, 2);
        }
    }
}

// Stores the grabbed points as the new state of the current line, under its old index. If memory
// runs out, graph and store both keep the line they had.
void CGraphPane::ReplaceGrabbedLine(CGraph* pGraph, int nKind)
{
    const int nPoints = Gf_GetAnalysisPointCount(nKind);
    const int nIndex = pGraph->m_nCurLine;
    AnalysisPoint* pValues = NULL;
    AnalysisLineRecord* pRecord = NULL;
    try
    {
        pRecord = (AnalysisLineRecord*)Gf_AllocAnalysisBlock(sizeof(AnalysisLineRecord));
        pValues = (AnalysisPoint*)Gf_AllocAnalysisBlock(sizeof(AnalysisPoint) * nPoints);
    }
    catch (CMemoryException* e)
    {
        e->Delete();
        Gf_FreeAnalysisBlock(pRecord);
        return;
    }
    FillLineRecord(pGraph, m_ptGrabbed, nPoints, pRecord, pValues);
    Gf_GiveLineToStore(m_wGoodsId, m_nPeriod, pRecord, pValues, nPoints, nKind, nIndex);
    pGraph->SetAnalysisRecord(pRecord, nKind, nIndex);
    pGraph->SetAnalysisLine(pValues, nKind, nIndex);
}

// Takes the grabbed figure off the screen by drawing it once more. After a non-NULL result the
// caller has to draw the changed points or replace the line; after NULL the two outputs are not
// set.
CGraph* CGraphPane::TakeMovedLineOff(int* pnKind, int* pnPoints)
{
    CGraph* pGraph = GetGraph(m_nActiveGraph);
    if (pGraph == NULL || pGraph->GetCurrentLine() == NULL)
        return NULL;
    *pnKind = pGraph->GetCurrentLineKind();
    *pnPoints = Gf_GetAnalysisPointCount(*pnKind);
    DrawToolLine(m_ptGrabbed, *pnPoints, *pnKind);
    return pGraph;
}

void CGraphPane::TrackLineMove(CPoint point, BOOL bRelease)
{
    int nKind = 0, nPoints = 0;
    CGraph* pGraph = TakeMovedLineOff(&nKind, &nPoints);
    if (pGraph == NULL)
        return;
    const int dx = point.x - m_ptLineMoveStart.x, dy = point.y - m_ptLineMoveStart.y;
    // Device y grows downwards and logical y upwards, hence the minus sign. A drag from (100, 200)
    // to (110, 190) gives dx = 10 and dy = -10, and shifts the points by (10, 10).
    for (int i = 0; i < nPoints; i++)
        m_ptGrabbed[i].Offset(dx, -dy);
    if (!bRelease)
    {
        DrawToolLine(m_ptGrabbed, nPoints, nKind);
        // The start follows the mouse because the points were already shifted; otherwise the next
        // move would add the same distance again.
        m_ptLineMoveStart = point;
        return;
    }
    ReplaceGrabbedLine(pGraph, nKind);
    m_bOverLine = 0;
    if (nKind == 8)
        InvalidateLogical(pGraph->m_rectPlot, FALSE); // the golden section's price labels move with it
}

void CGraphPane::TrackPointMove(CPoint point, BOOL bRelease)
{
    int nKind = 0, nPoints = 0;
    CGraph* pGraph = TakeMovedLineOff(&nKind, &nPoints);
    if (pGraph == NULL)
        return;
    // The first handle marked as under the mouse is the point that moves. With none marked,
    // nHandle stays -1 and the points keep their places.
    int nHandle = -1;
    for (int k = 0; k < 3 && nHandle < 0; k++)
        if (m_bOverHandle[k])
            nHandle = k;
    const int dx = point.x - m_ptPointMoveStart.x, dy = point.y - m_ptPointMoveStart.y;
    if (nHandle >= 0 && nHandle < nPoints)
    {
        m_ptGrabbed[nHandle].Offset(dx, -dy);
        if (nHandle == 2 && nKind == 8 && m_bGoldenMirrored)
        {
            // The pair is restored from the base before each reflection, so it is never reflected
            // from an already reflected state. With base heights 100 and 140, moving the third
            // point from 160 to 170 puts the pair at 240 and 200.
            m_ptGrabbed[0] = m_ptGoldenBase[0];
            m_ptGrabbed[1] = m_ptGoldenBase[1];
            MirrorPoints(m_ptGrabbed, m_ptGrabbed[2].x, m_ptGrabbed[2].y, 2);
        }
    }
    if (!bRelease)
    {
        DrawToolLine(m_ptGrabbed, nPoints, nKind);
        m_ptPointMoveStart = point;
        return;
    }
    ReplaceGrabbedLine(pGraph, nKind);
    memset(m_bOverHandle, 0, sizeof(m_bOverHandle));
    if (nKind == 8)
    {
        // Only the strip of the price labels at the plot's right edge.
        CRect rc = pGraph->m_rectPlot;
        rc.left = rc.right - pGraph->m_nGoldenLabelWidth;
        InvalidateLogical(rc, FALSE);
    }
}

// Erases the line under the point, or, if none is hit and the graph has lines, lets the user
// choose whole kinds to remove. A click outside the plots leaves the eraser for mode 0.
void CGraphPane::EraseLineAt(CPoint point)
{
    const int nGraph = GraphFromPoint(point);
    if (nGraph >= 7)
    {
        m_nMouseMode = 0;
        return;
    }
    CGraph* pGraph = GetGraph(nGraph);
    if (pGraph->EraseAnalysisLineAt(DeviceToLogical(point)))
    {
        InvalidateRect(NULL, FALSE);
        UpdateWindow();
    }
    else if (pGraph->m_dwLineKinds != 0)
    {
        int nChosen = 0;
        PaneDialogHooks& hooks = Gf_GetPaneDialogHooks();
        if (hooks.pfnChooseLineKinds != NULL && hooks.pfnChooseLineKinds(this, (int)pGraph->m_dwLineKinds, &nChosen))
        {
            for (int k = 0; k < ANALYSIS_KIND_COUNT; k++)
            {
                const int nKind = Gf_IndexToBitFlag(k);
                // The choice is a mask of kind flags: 10 is 8 + 2, so the kinds 2 and 8 are
                // removed and the others skipped.
                if ((nChosen & nKind) == 0)
                    continue;
                // The kind is removed from the graph and, where the service exists, from the store
                // too, so that the two agree.
                pGraph->RemoveAnalysisLines(nKind);
                if (g_NeighbourServices.pfnRemoveAnalysisLines != NULL)
                    g_NeighbourServices.pfnRemoveAnalysisLines(m_wGoodsId, m_nPeriod, nKind);
            }
            InvalidateRect(NULL, TRUE);
        }
    }
    // One click ends the eraser, even if nothing was erased. The mode returned to is the one
    // OnEraseLines saved on entering mode 3.
    m_nMouseMode = m_nPrevMouseMode;
    for (int k = 0; k < 3; k++)
    {
        // The handles may belong to a line that is now gone, so their rectangles and hover marks
        // are cleared.
        m_rcLineHandle[k].SetRectEmpty();
        m_bOverHandle[k] = 0;
    }
}
