#pragma once
// The title list of a news pane: an owner-drawn list box of variable-height
// items, each holding a news key; the record comes from the pane's news cache
// whenever the item is drawn or measured. Important titles take colours by
// their day, rows are shaded even and odd, and the scrolling keys and the
// wheel become scroll requests to the pane, which scrolls.
#include "Dc.h"
#include "FontWidthTable.h"
#include "FrameworkDefs.h"
#include "GdiObject.h"
#include "ListBox.h"
#include "NewsRecords.h"

class CNewsCache;

// What the list needs of the pane that owns it.
class INewsTitleListOwner
{
public:
    virtual ~INewsTitleListOwner() {}
    // The pane's cache of title records (NULL: none, every item is dropped).
    virtual CNewsCache* GetNewsCache() = 0;
    // Opens the list's selected title (a click on the list).
    virtual void OpenSelectedNews() = 0;
};

// Control id of the list in its pane.
const UINT IDC_NEWS_TITLE_LIST = 1048;
// Items hold no more height than this.
const int NEWS_TITLE_MAX_ITEM_HEIGHT = 255;
// Title bytes drawn and measured: the draw memo's room without its zero.
const int NEWS_TITLE_DRAW_CHARS = 83;

// 1 at start; 0 while a title query runs, so that items inserted meanwhile are
// not measured one by one.
extern BOOL g_bTitleMeasureOn;
// The room kept free at the right of every item: two thirds of the system's
// vertical scroll-bar width, taken once.
int Gf_GetNewsTitleRightMargin();

class CNewsTitleList : public CListBox
{
    DECLARE_DYNAMIC(CNewsTitleList)
public:
    CNewsTitleList();
    virtual ~CNewsTitleList();

    void SetListOwner(INewsTitleListOwner* pOwner) { m_pListOwner = pOwner; }
    INewsTitleListOwner* GetListOwner() const { return m_pListOwner; }

    // The time prefix of a title of day yyyymmdd and time hhmmss into a buffer
    // of nSize bytes: "%2d/%02d  " (month, day) with the date shown, then
    // "%02d:%02d  " (hours, minutes) with the time shown; empty with neither.
    void FormatTitleTime(int nDay, int nTime, LPTSTR lpszBuffer, int nSize) const;

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The owner's WM_MEASUREITEM for this list, taken without looking the list
    // up by its id (under Wine that lookup costs several times the measure of a
    // title, once per inserted item): TRUE when the struct is this list's and
    // it was measured, FALSE to leave it to the owner's usual handling.
    BOOL MeasureOwnItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    // A fill by the owner: from BeginFill to EndFill every inserted title is
    // measured at nWidth (its text's width), whatever g_bTitleMeasureOn says,
    // and the measured heights are summed; EndFill returns the sum. The owner
    // needs no second pass over the items to give them their heights.
    void BeginFill(int nWidth);
    int EndFill();
    // The height of the title of the key wrapped in nWidth pixels (at most
    // NEWS_TITLE_MAX_ITEM_HEIGHT); 0 when the cache has no such title or it is empty.
    int MeasureTitle(DWORD dwKey, int nWidth);
    // The same with line gap nGap and no upper limit (the height check of a
    // font or spacing before it is taken).
    int MeasureTitleHeight(DWORD dwKey, int nWidth, int nGap);

    int GetLineSpace() const { return m_nLineSpace; }
    void SetLineSpace(int nLineSpace) { m_nLineSpace = nLineSpace; }
    COLORREF GetEvenRowColor() const { return m_crEvenRow; }
    void SetEvenRowColor(COLORREF cr) { m_crEvenRow = cr; }
    COLORREF GetOddRowColor() const { return m_crOddRow; }
    void SetOddRowColor(COLORREF cr) { m_crOddRow = cr; }

    int m_bPageDownAllowed; // Page Down scrolls only while set
    CFont m_fontTitle;
    int m_bShowDate;
    int m_bShowTime;
    COLORREF m_crText;           // ordinary titles
    COLORREF m_crImportantToday; // important titles of today
    COLORREF m_crImportantOlder; // important titles of earlier days
    COLORREF m_crBack;
    int m_nLineSpace; // extra gap above and below each line, in pixels
    COLORREF m_crEvenRow;
    COLORREF m_crOddRow;

protected:
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    INewsTitleListOwner* m_pListOwner;
    BOOL m_bFilling;
    int m_nFillWidth;
    int m_nFillHeight;
    HFONT m_hFillFont; // the title font, found to be the width table's in this fill
    // Measuring takes a memory DC of the screen kept for the list's life, the
    // title font selected while it measures (a window DC per item costs more
    // than the wrap).
    CDC m_dcMeasure;
    // The title font's character widths, which measure the titles on that DC
    // (taken again whenever the title font is another).
    CFontWidthTable m_widths;

    CNewsCache* Cache() const;
    void ScrollOwner(UINT nCode);
};

// The record drawn last by any title list: its key, the cache it came from and
// that cache's change count, its head and its title (cut to 83 bytes). A list
// uses it in place of a cache lookup only when all three still match.
struct NewsTitleDrawMemo
{
    DWORD dwKey; // 0xFFFFFFFF: none
    const CNewsCache* pCache;
    DWORD dwCacheChange;
    NewsTitleRecord head;
    char szTitle[NEWS_TITLE_DRAW_CHARS + 1];
};
// The memo (shared by all title lists).
NewsTitleDrawMemo& Gf_GetNewsTitleDrawMemo();
