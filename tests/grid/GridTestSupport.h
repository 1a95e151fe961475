#pragma once
// Helpers of the grid tests: a grid that records what the kit asks of its
// hooks, a host window that records the grid's notifications, and mouse and
// key input as the system would send it.
#include "ControlTestSupport.h"
#include "GdiTestSupport.h"
#include "GridCtrl.h"
#include "WindowTestSupport.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace GridTest
{
struct EditRequest
{
    int nRow;
    int nCol;
    UINT nChar;
};

// A grid that counts its hooks' calls and passes them on to the kit.
class CRecordingGrid : public CGridCtrl
{
public:
    CRecordingGrid(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0)
        : CGridCtrl(nRows, nCols, nFixedRows, nFixedCols)
    {
    }

    int m_nSelecting = 0;
    int m_nDraws = 0;
    int m_nCellDraws = 0;
    std::vector<std::pair<int, int>> m_widthCalls;
    std::vector<EditRequest> m_editRequests;
    std::vector<std::pair<CCellID, CString>> m_endEdits;

    void OnSelecting(const CCellID& cell) override
    {
        m_nSelecting++;
        CGridCtrl::OnSelecting(cell);
    }
    void OnDraw(CDC* pDC) override
    {
        m_nDraws++;
        CGridCtrl::OnDraw(pDC);
    }
    BOOL DrawCell(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk) override
    {
        m_nCellDraws++;
        return CGridCtrl::DrawCell(pDC, nRow, nCol, rect, bEraseBk);
    }
    BOOL DrawFixedCell(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk) override
    {
        m_nCellDraws++;
        return CGridCtrl::DrawFixedCell(pDC, nRow, nCol, rect, bEraseBk);
    }
    BOOL SetColumnWidth(int nCol, int nWidth) override
    {
        m_widthCalls.push_back({nCol, nWidth});
        return CGridCtrl::SetColumnWidth(nCol, nWidth);
    }
    void OnEditCell(int nRow, int nCol, UINT nChar) override
    {
        m_editRequests.push_back({nRow, nCol, nChar});
        CGridCtrl::OnEditCell(nRow, nCol, nChar);
    }
    void OnEndEditCell(int nRow, int nCol, CString str) override
    {
        m_endEdits.push_back({CCellID(nRow, nCol), str});
        CGridCtrl::OnEndEditCell(nRow, nCol, str);
    }
};

struct NotifyRecord
{
    UINT nCode;
    UINT_PTR nID;
    int nRow;
    int nCol;
};

// A host that records the grids' notifications (and may refuse an edit).
class CGridHost : public ControlTest::CHostWnd
{
public:
    std::vector<NotifyRecord> m_notifies;
    LRESULT m_nBeginEditAnswer = 0;

    int CountNotifies(UINT nCode) const
    {
        int nCount = 0;
        for (const NotifyRecord& record : m_notifies)
            if (record.nCode == nCode)
                nCount++;
        return nCount;
    }

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        const NMHDR* pHdr = reinterpret_cast<const NMHDR*>(lParam);
        if (pHdr->code == (UINT)GVN_BEGINLABELEDIT || pHdr->code == (UINT)GVN_ENDLABELEDIT)
        {
            const NM_GRIDVIEW* pView = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
            m_notifies.push_back({pHdr->code, pHdr->idFrom, pView->iRow, pView->iColumn});
            *pResult = pHdr->code == (UINT)GVN_BEGINLABELEDIT ? m_nBeginEditAnswer : 0;
            return TRUE;
        }
        return ControlTest::CHostWnd::OnNotify(wParam, lParam, pResult);
    }
};

// Mouse input at a client point of the grid, as the system sends it.
inline void MouseDown(CWnd& wnd, CPoint pt, UINT nFlags = 0)
{
    ::SendMessageW(wnd.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | nFlags, MAKELPARAM(pt.x, pt.y));
}
inline void MouseMove(CWnd& wnd, CPoint pt, UINT nFlags = MK_LBUTTON)
{
    ::SendMessageW(wnd.m_hWnd, WM_MOUSEMOVE, nFlags, MAKELPARAM(pt.x, pt.y));
}
inline void MouseUp(CWnd& wnd, CPoint pt)
{
    ::SendMessageW(wnd.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}
inline void Click(CWnd& wnd, CPoint pt, UINT nFlags = 0)
{
    MouseDown(wnd, pt, nFlags);
    MouseUp(wnd, pt);
}
inline void KeyDown(HWND hWnd, UINT nKey)
{
    ::SendMessageW(hWnd, WM_KEYDOWN, nKey, 1);
}
// Holds the shift (or another) key down in this thread's key state for a while.
class CKeyHeld
{
public:
    explicit CKeyHeld(UINT nKey) : m_nKey(nKey)
    {
        BYTE keys[256];
        ::GetKeyboardState(keys);
        keys[m_nKey] |= 0x80;
        ::SetKeyboardState(keys);
    }
    ~CKeyHeld()
    {
        BYTE keys[256];
        ::GetKeyboardState(keys);
        keys[m_nKey] &= ~0x80;
        ::SetKeyboardState(keys);
    }

private:
    UINT m_nKey;
};

inline CPoint CellCenter(const CGridCtrl& grid, int nRow, int nCol)
{
    CRect rect;
    EXPECT_TRUE(grid.GetCellRect(nRow, nCol, &rect));
    return rect.CenterPoint();
}

inline std::string Bytes(const CString& str)
{
    return std::string((LPCTSTR)str, str.GetLength());
}

// The process heap is sound (an editor freed twice or written after its end would show here).
inline bool HeapIsSound()
{
    return ::HeapValidate(::GetProcessHeap(), 0, NULL) != FALSE;
}

// A fixture: a host window, shown so focus and painting behave as for a user.
class GridHostedTest : public ControlTest::HostedTest<CGridHost>
{
protected:
    BOOL ShowHost() const override { return TRUE; }
    // The grid as a child of the host, borderless so its client rectangle is its rectangle.
    void CreateGrid(CGridCtrl& grid, int cx = 300, int cy = 200, UINT nID = 100)
    {
        ASSERT_TRUE(grid.Create(CRect(0, 0, cx, cy), &m_host, nID, WS_CHILD | WS_VISIBLE | WS_TABSTOP));
    }
};
} // namespace GridTest
