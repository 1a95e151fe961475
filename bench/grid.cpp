// Painting speed of the grid control kit: a 150 x 40 grid (one font,
// colours per row, both grid lines) in a window that shows every cell,
// drawn into a memory DC. Figures: the full repaint and a one-cell update
// (SetItemText, RedrawCell into the DC), against a plain FillRect +
// ExtTextOut loop over the same cells, fonts and colours measured in the
// same run (its full time and its cost per cell).
#include "BenchResult.h"
#include "BenchClock.h"
#include "Dc.h"
#include "GdiObject.h"
#include "GridCtrl.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
const int ROWS = 150;
const int COLS = 40;
const int ROW_HEIGHT = 18;
const int COL_WIDTH = 48;

const COLORREF ROW_BACKS[] = {RGB(0, 0, 0), RGB(16, 16, 48), RGB(0, 32, 0), RGB(32, 0, 0)};
const COLORREF ROW_TEXTS[] = {RGB(255, 255, 0), RGB(255, 255, 255), RGB(0, 255, 255), RGB(255, 64, 64)};

CString CellText(int nRow, int nCol, int nRound)
{
    CString str;
    str.Format("%d.%02d", (nRow * 37 + nCol * 11 + nRound) % 1000, (nRow + nCol + nRound) % 100);
    return str;
}
} // namespace

int main()
{
    // The grid in a top-level window as large as its cells.
    int cx = COLS * COL_WIDTH, cy = ROWS * ROW_HEIGHT;
    CWnd host;
    if (!host.CreateEx(0, NULL, "grid bench", WS_POPUP | WS_CLIPCHILDREN, 0, 0, cx, cy, NULL, NULL))
    {
        bench::Error("no window\n");
        return 1;
    }
    CGridCtrl grid(ROWS, COLS, 1, 1);
    if (!grid.Create(CRect(0, 0, cx, cy), &host, 1, WS_CHILD | WS_VISIBLE))
    {
        bench::Error("no grid\n");
        return 1;
    }
    grid.SetGridLines(GVL_BOTH);
    grid.SetGridLineColor(RGB(128, 128, 128));
    for (int r = 0; r < ROWS; r++)
        grid.SetRowHeight(r, ROW_HEIGHT);
    for (int c = 0; c < COLS; c++)
        grid.SetColumnWidth(c, COL_WIDTH);
    for (int r = 0; r < ROWS; r++)
        for (int c = 0; c < COLS; c++)
        {
            grid.SetItemText(r, c, CellText(r, c, 0));
            grid.SetItemFormat(r, c, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
            grid.SetItemBkColour(r, c, ROW_BACKS[r % 4]);
            grid.SetItemFgColour(r, c, ROW_TEXTS[r % 4]);
        }
    grid.ResetScrollBars();
    CCellRange visible = grid.GetVisibleNonFixedCellRange();
    if (visible.GetMaxRow() != ROWS - 1 || visible.GetMaxCol() != COLS - 1)
    {
        bench::Error("not every cell is shown\n");
        return 1;
    }

    CDC memDC;
    memDC.CreateCompatibleDC(NULL);
    CBitmap bitmap;
    void* pBits = NULL;
    bitmap.CreateDIBSection(&memDC, cx, cy, 32, &pBits);
    CBitmap* pOldBitmap = memDC.SelectObject(&bitmap);

    const int REPAINTS = 10;
    const int UPDATES = 3000;
    const int ROUNDS = 5; // the best round of each figure (the machine is shared)

    // The reference: the same cells, font and colours, by hand.
    HFONT hFont = grid.GetFontHandle(NULL);
    CFont* pFont = CFont::FromHandle(hFont);
    std::vector<CBrush*> brushes;
    for (COLORREF cr : ROW_BACKS)
    {
        CBrush* pBrush = new CBrush;
        pBrush->CreateSolidBrush(cr);
        brushes.push_back(pBrush);
    }
    std::vector<std::vector<CString>> texts(ROWS, std::vector<CString>(COLS));
    for (int r = 0; r < ROWS; r++)
        for (int c = 0; c < COLS; c++)
            texts[r][c] = grid.GetItemText(r, c);
    auto drawReference = [&]()
    {
        CFont* pOldFont = memDC.SelectObject(pFont);
        memDC.SetBkMode(TRANSPARENT);
        ::SetTextAlign(memDC.m_hDC, TA_RIGHT | TA_TOP);
        for (int r = 0; r < ROWS; r++)
        {
            memDC.SetTextColor(ROW_TEXTS[r % 4]);
            for (int c = 0; c < COLS; c++)
            {
                CRect rect(c * COL_WIDTH, r * ROW_HEIGHT, (c + 1) * COL_WIDTH, (r + 1) * ROW_HEIGHT);
                memDC.FillRect(&rect, brushes[r % 4]);
                memDC.ExtTextOut(rect.right - 2, rect.top + 2, ETO_CLIPPED, &rect, texts[r][c], NULL);
            }
        }
        ::SetTextAlign(memDC.m_hDC, TA_LEFT | TA_TOP);
        memDC.SelectObject(pOldFont);
    };
    // Warm up both (fonts, glyph caches).
    grid.OnDraw(&memDC);
    drawReference();

    double fGrid = 1e9, fReference = 1e9, fUpdate = 1e9;
    int nUpdate = 0;
    for (int nRound = 0; nRound < ROUNDS; nRound++)
    {
        // The grid's full repaint
        double fStart = bench::Now();
        for (int i = 0; i < REPAINTS; i++)
            grid.OnDraw(&memDC);
        ::GdiFlush();
        fGrid = std::min(fGrid, (bench::Now() - fStart) / REPAINTS);

        fStart = bench::Now();
        for (int i = 0; i < REPAINTS; i++)
            drawReference();
        ::GdiFlush();
        fReference = std::min(fReference, (bench::Now() - fStart) / REPAINTS);

        // One-cell updates: a new text and its repaint into the DC
        fStart = bench::Now();
        for (int i = 0; i < UPDATES; i++, nUpdate++)
        {
            int r = 1 + (nUpdate * 7) % (ROWS - 1), c = 1 + (nUpdate * 13) % (COLS - 1);
            grid.SetItemText(r, c, CellText(r, c, nUpdate + 1));
            grid.RedrawCell(r, c, &memDC);
        }
        ::GdiFlush();
        fUpdate = std::min(fUpdate, (bench::Now() - fStart) / UPDATES);
    }
    double fPerCell = fReference / (ROWS * COLS);

    bench::Report("grid_full_repaint", fGrid * 1000.0, "ms");
    bench::Report("reference_full_repaint", fReference * 1000.0, "ms");
    bench::Report("grid_repaint_ratio", fReference > 0 ? fGrid / fReference : 0, "x");
    bench::Goal("grid_repaint_ratio", fReference > 0 ? fGrid / fReference : 0, bench::GOAL_AT_MOST, 2, "x");
    bench::Report("grid_cell_update", fUpdate * 1e6, "us");
    bench::Report("reference_cost_per_cell", fPerCell * 1e6, "us");
    bench::Report("grid_cell_update_ratio", fPerCell > 0 ? fUpdate / fPerCell : 0, "x");
    bench::Goal("grid_cell_update_ratio", fPerCell > 0 ? fUpdate / fPerCell : 0, bench::GOAL_AT_MOST, 3, "x");

    for (CBrush* pBrush : brushes)
        delete pBrush;
    memDC.SelectObject(pOldBitmap);
    grid.DestroyWindow();
    host.DestroyWindow();
    return bench::ExitCode();
}
