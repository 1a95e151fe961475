/*
 * Turns GDI calls into a list that a test can compare. Begin gives out a metafile context, the
 * code under test draws on it, and End closes it, copies its bytes and has Parse walk the records.
 * Parse keeps a running copy of the drawing state (pen, brush, colours, position), which state
 * records change and drawing records copy into a new item. The queries then read that list, which
 * stays until the next Begin clears it.
 */
#pragma once
// A drawing recorder: an enhanced-metafile device context that a test hands to
// the code under test (with whatever mapping the code sets, e.g. a pane's), and
// the list of what was drawn, read back from the metafile in logical units:
// lines (a move and a line), polylines, rectangles, texts with their reference
// point and colour, and the pen and raster operation each was drawn with.
#include <windows.h>
// commdlg.h maps FindText to FindTextA: included here, every user of FindText
// below gets the same name, whichever headers it includes after this one.
#include <commdlg.h>

#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

namespace testsupport
{
// One drawing call with the state in force when it was made. Which fields mean something depends
// on kind; the pen and brush fields are filled in for texts and pixels too, though they play no
// part there.
struct DrawnItem
{
    enum Kind
    {
        line,     // points[0] to points[1]
        polyline, // points, the first the current position
        rectangle,
        text,     // points[0] the reference point; rect the options rectangle
        fill,     // an opaque text rectangle without text (a solid fill)
        pixel     // points[0] set to crText
    };
    Kind kind;
    std::vector<POINT> points;
    // Set for rectangles, texts and fills; all zero for lines, polylines and pixels.
    RECT rect;
    std::string strText; // GBK
    COLORREF crPen;      // the selected pen's colour (lines, polylines, rectangles)
    int nPenStyle;       // PS_SOLID, PS_DOT, ...
    COLORREF crText;     // texts: the text colour; fills: the background colour
    int nRop2;
    int nPenWidth = 0;         // the selected pen's width
    COLORREF crBrush = 0xFFFFFF; // the selected brush's colour
    int nBrushStyle = BS_SOLID;  // BS_NULL for the hollow stock brush
};

class CDrawingRecorder
{
public:
    CDrawingRecorder() : m_hDC(NULL) {}
    ~CDrawingRecorder()
    {
        // A context is still open here when a test left between Begin and End. Closing it yields a
        // metafile handle, which has to be deleted in turn.
        if (m_hDC != NULL)
            ::DeleteEnhMetaFile(::CloseEnhMetaFile(m_hDC));
    }
    // A copy would hold the same context handle, and both destructors would close it.
    CDrawingRecorder(const CDrawingRecorder&) = delete;
    CDrawingRecorder& operator=(const CDrawingRecorder&) = delete;

    // A new metafile context on the screen's reference device.
    HDC Begin()
    {
        // Clearing the list ends the life of what FindText pointed to and of the elements reached
        // through the references from End and Items.
        m_items.clear();
        m_hDC = ::CreateEnhMetaFileA(NULL, NULL, NULL, NULL);
        return m_hDC;
    }
    // Closes the metafile and lists what it holds.
    const std::vector<DrawnItem>& End()
    {
        // The bytes can be read only from a closed metafile. The context is gone after this, so
        // m_hDC is reset to keep the destructor from closing it again. With no open context the
        // close fails and the list is returned as it stands.
        HENHMETAFILE hMeta = ::CloseEnhMetaFile(m_hDC);
        m_hDC = NULL;
        if (hMeta == NULL)
            return m_items;
        // The first call gives the size, the second fills the buffer. Parse then works on this
        // copy, so the metafile can be deleted before it runs.
        UINT nSize = ::GetEnhMetaFileBits(hMeta, 0, NULL);
        std::vector<BYTE> bits(nSize);
        ::GetEnhMetaFileBits(hMeta, nSize, bits.data());
        ::DeleteEnhMetaFile(hMeta);
        Parse(bits);
        return m_items;
    }
    const std::vector<DrawnItem>& Items() const { return m_items; }

    // The texts drawn, in order.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const DrawnItem& item : m_items)
            if (item.kind == DrawnItem::text)
                texts.push_back(item.strText);
        return texts;
    }
    // Gives the first text that matches as a whole, byte for byte in GBK, or null. The pointer
    // leads into m_items, so it holds until the next Begin.
    const DrawnItem* FindText(const std::string& strText) const
    {
        for (const DrawnItem& item : m_items)
            if (item.kind == DrawnItem::text && item.strText == strText)
                return &item;
        return nullptr;
    }
    // The default of -1 takes any pen style; 0 could not serve for that, as it is PS_SOLID. A
    // style given for texts or fills compares the pen that happened to be selected.
    size_t Count(DrawnItem::Kind kind, int nPenStyle = -1) const
    {
        size_t n = 0;
        for (const DrawnItem& item : m_items)
            if (item.kind == kind && (nPenStyle < 0 || item.nPenStyle == nPenStyle))
                n++;
        return n;
    }

private:
    // The drawing state while the records are walked. A metafile records changes of state, not the
    // state it starts from, so these defaults have to match a fresh context: black solid pen,
    // white brush, black text on white, position 0,0.
    struct State
    {
        COLORREF crPen = 0;
        int nPenStyle = PS_SOLID;
        COLORREF crText = 0;
        COLORREF crBack = 0xFFFFFF;
        int nRop2 = R2_COPYPEN;
        POINT current = {0, 0};
        int nPenWidth = 0;
        COLORREF crBrush = 0xFFFFFF;
        int nBrushStyle = BS_SOLID;
    };
    // Not NULL only between Begin and End.
    HDC m_hDC;
    std::vector<DrawnItem> m_items;

    // Starts an item from the current state, with no points and an empty rectangle; the caller
    // adds the geometry. The background colour is not copied, as just fills need it and they put
    // it in crText.
    DrawnItem Item(DrawnItem::Kind kind, const State& state) const
    {
        DrawnItem item;
        item.kind = kind;
        item.rect = RECT{0, 0, 0, 0};
        item.crPen = state.crPen;
        item.nPenStyle = state.nPenStyle;
        item.crText = state.crText;
        item.nRop2 = state.nRop2;
        item.nPenWidth = state.nPenWidth;
        item.crBrush = state.crBrush;
        item.nBrushStyle = state.nBrushStyle;
        return item;
    }

    static RECT ToRect(const RECTL& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
    // Takes a counted string, since text in a record need not end with a zero. The first call
    // measures, the second converts. Code page 936 is named outright, so the result does not hang
    // on the system's own code page; a failed conversion gives an empty string.
    static std::string ToGbk(const wchar_t* psz, int nLength)
    {
        int n = ::WideCharToMultiByte(936, 0, psz, nLength, NULL, 0, NULL, NULL);
        std::string str(n > 0 ? n : 0, '\0');
        if (n > 0)
            ::WideCharToMultiByte(936, 0, psz, nLength, &str[0], n, NULL, NULL);
        return str;
    }

    void Parse(const std::vector<BYTE>& bits)
    {
        // One slot of the metafile's handle table, which pens, brushes and fonts share. A pen has
        // nStyle of 0 or more, a brush has nStyle -1 and nBrushStyle of 0 or more, and a font has
        // -1 in both.
        struct Pen
        {
            COLORREF cr;
            int nStyle; // -1 not a pen
            int nWidth = 0;
            int nBrushStyle = -1; // not -1: a brush
        };
        // Indexed by the handle number in the records. 64 is just a starting size: the create
        // records below enlarge the table when a number lies beyond it.
        std::vector<Pen> pens(64, Pen{0, PS_SOLID});
        std::vector<State> stack;
        State state;
        size_t nPos = 0;
        while (nPos + sizeof(EMR) <= bits.size())
        {
            const EMR* pRecord = (const EMR*)&bits[nPos];
            // A size below the header's would keep the loop from moving on (0 would repeat
            // forever), and one beyond the buffer would have the cases read past its end. Either
            // ends the walk with the items found so far.
            if (pRecord->nSize < sizeof(EMR) || nPos + pRecord->nSize > bits.size())
                break;
            switch (pRecord->iType)
            {
            case EMR_CREATEPEN:
            {
                const EMRCREATEPEN* p = (const EMRCREATEPEN*)pRecord;
                if (p->ihPen >= pens.size())
                    pens.resize(p->ihPen + 1);
                // The mask leaves the line style without the type, cap and join bits: PS_GEOMETRIC
                // with PS_DOT is 0x10002 and becomes 2, PS_DOT. The width is in x; GDI does not
                // use y.
                pens[p->ihPen] = Pen{p->lopn.lopnColor, (int)(p->lopn.lopnStyle & PS_STYLE_MASK), (int)p->lopn.lopnWidth.x};
                break;
            }
            case EMR_EXTCREATEPEN:
            {
                const EMREXTCREATEPEN* p = (const EMREXTCREATEPEN*)pRecord;
                if (p->ihPen >= pens.size())
                    pens.resize(p->ihPen + 1);
                pens[p->ihPen] = Pen{p->elp.elpColor, (int)(p->elp.elpPenStyle & PS_STYLE_MASK), (int)p->elp.elpWidth};
                break;
            }
            case EMR_SELECTOBJECT:
            {
                DWORD ih = ((const EMRSELECTOBJECT*)pRecord)->ihObject;
                // The high bit marks a stock object, and the rest is its GetStockObject number:
                // 0x80000007 is 7, BLACK_PEN. Stock objects have no create record, so their
                // properties are spelled out here. Stock fonts match no branch and change nothing.
                if (ih & 0x80000000)
                {
                    DWORD nStock = ih & 0x7FFFFFFF;
                    if (nStock == BLACK_PEN)
                        state.crPen = 0, state.nPenStyle = PS_SOLID;
                    else if (nStock == WHITE_PEN)
                        state.crPen = 0xFFFFFF, state.nPenStyle = PS_SOLID;
                    else if (nStock == NULL_PEN)
                        state.nPenStyle = PS_NULL;
                    else if (nStock == NULL_BRUSH)
                        state.nBrushStyle = BS_NULL;
                    else if (nStock <= BLACK_BRUSH)
                    {
                        // In the order of the stock numbers, WHITE_BRUSH (0) to BLACK_BRUSH (4),
                        // so the number is the index: GRAY_BRUSH is 2 and gives 0x808080.
                        // NULL_BRUSH (5) is dealt with above and never gets here.
                        static const COLORREF kStockBrushes[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0};
                        state.nBrushStyle = BS_SOLID;
                        state.crBrush = kStockBrushes[nStock];
                    }
                }
                else if (ih < pens.size())
                {
                    // A font or brush handle leaves the pen.
                    if (pens[ih].nStyle >= 0)
                    {
                        state.crPen = pens[ih].cr;
                        state.nPenStyle = pens[ih].nStyle;
                        state.nPenWidth = pens[ih].nWidth;
                    }
                    else if (pens[ih].nBrushStyle >= 0)
                    {
                        state.crBrush = pens[ih].cr;
                        state.nBrushStyle = pens[ih].nBrushStyle;
                    }
                }
                break;
            }
            case EMR_EXTCREATEFONTINDIRECTW:
            case EMR_CREATEBRUSHINDIRECT:
            {
                DWORD ih = pRecord->iType == EMR_CREATEBRUSHINDIRECT ? ((const EMRCREATEBRUSHINDIRECT*)pRecord)->ihBrush
                                                                     : ((const EMREXTCREATEFONTINDIRECTW*)pRecord)->ihFont;
                if (ih >= pens.size())
                    pens.resize(ih + 1);
                // The whole slot is replaced because a handle number can be used again after its
                // object is deleted; pen values left in it would change the pen when a font or
                // brush is selected.
                pens[ih] = Pen{0, -1}; // not a pen
                if (pRecord->iType == EMR_CREATEBRUSHINDIRECT)
                {
                    const LOGBRUSH32& lb = ((const EMRCREATEBRUSHINDIRECT*)pRecord)->lb;
                    pens[ih].cr = lb.lbColor;
                    pens[ih].nBrushStyle = (int)lb.lbStyle;
                }
                break;
            }
            case EMR_SETPIXELV:
            {
                const EMRSETPIXELV* p = (const EMRSETPIXELV*)pRecord;
                DrawnItem item = Item(DrawnItem::pixel, state);
                item.points = {POINT{p->ptlPixel.x, p->ptlPixel.y}};
                // A pixel brings its own colour, so this replaces the text colour that Item copied
                // from the state.
                item.crText = p->crColor;
                m_items.push_back(item);
                break;
            }
            case EMR_SETTEXTCOLOR:
                state.crText = ((const EMRSETTEXTCOLOR*)pRecord)->crColor;
                break;
            case EMR_SETBKCOLOR:
                state.crBack = ((const EMRSETBKCOLOR*)pRecord)->crColor;
                break;
            case EMR_SETROP2:
                state.nRop2 = (int)((const EMRSETROP2*)pRecord)->iMode;
                break;
            case EMR_SAVEDC:
                stack.push_back(state);
                break;
            case EMR_RESTOREDC:
            {
                int n = ((const EMRRESTOREDC*)pRecord)->iRelative;
                POINT current = state.current;
                // iRelative counts back from the newest save: -1 pops one state, -2 pops two and
                // keeps the older one. An empty stack ends the loop early.
                while (n < 0 && !stack.empty())
                {
                    state = stack.back();
                    stack.pop_back();
                    n++;
                }
                state.current = current;
                break;
            }
            // A move draws nothing and adds no item; it is seen only as the start of the next line
            // or polyline.
            case EMR_MOVETOEX:
                state.current = POINT{((const EMRMOVETOEX*)pRecord)->ptl.x, ((const EMRMOVETOEX*)pRecord)->ptl.y};
                break;
            case EMR_LINETO:
            {
                const EMRLINETO* p = (const EMRLINETO*)pRecord;
                DrawnItem item = Item(DrawnItem::line, state);
                item.points = {state.current, POINT{p->ptl.x, p->ptl.y}};
                m_items.push_back(item);
                // The next line starts where this one ended: a move to (0,0) and lines to (10,0)
                // and (10,5) give the items (0,0)-(10,0) and (10,0)-(10,5).
                state.current = POINT{p->ptl.x, p->ptl.y};
                break;
            }
            case EMR_POLYLINETO16:
            case EMR_POLYLINE16:
            {
                const EMRPOLYLINE16* p = (const EMRPOLYLINE16*)pRecord;
                DrawnItem item = Item(DrawnItem::polyline, state);
                // A PolylineTo record holds just the new points, so the start is put in front:
                // three recorded points give an item of four. A Polyline record has its first
                // point already.
                if (pRecord->iType == EMR_POLYLINETO16)
                    item.points.push_back(state.current);
                for (DWORD i = 0; i < p->cpts; i++)
                    item.points.push_back(POINT{p->apts[i].x, p->apts[i].y});
                if (!item.points.empty())
                    state.current = item.points.back();
                m_items.push_back(item);
                break;
            }
            case EMR_POLYLINETO:
            case EMR_POLYLINE:
            {
                const EMRPOLYLINE* p = (const EMRPOLYLINE*)pRecord;
                DrawnItem item = Item(DrawnItem::polyline, state);
                if (pRecord->iType == EMR_POLYLINETO)
                    item.points.push_back(state.current);
                for (DWORD i = 0; i < p->cptl; i++)
                    item.points.push_back(POINT{p->aptl[i].x, p->aptl[i].y});
                if (!item.points.empty())
                    state.current = item.points.back();
                m_items.push_back(item);
                break;
            }
            case EMR_POLYPOLYLINE16:
            case EMR_POLYPOLYLINE:
            {
                // Each poly-line its own item: two points a line, more a polyline.
                const EMRPOLYPOLYLINE* p = (const EMRPOLYPOLYLINE*)pRecord;
                // Both records have the same fields up to the counts, so one structure serves for
                // both, and only the size of a point differs: 4 bytes in the short form, 8 in the
                // long one.
                const bool bShort = pRecord->iType == EMR_POLYPOLYLINE16;
                // The counts and points follow the header (read through plain
                // pointers: the structure declares arrays of one).
                const DWORD* pCounts = (const DWORD*)((const BYTE*)p + offsetof(EMRPOLYPOLYLINE, aPolyCounts));
                const BYTE* pPoints = (const BYTE*)(pCounts + p->nPolys);
                // Two lines with five points in all take 8 + 20 = 28 bytes in the short form and 8
                // + 40 = 48 in the long one. If the record is smaller than that, the break leaves
                // the switch and just this record is skipped.
                const size_t nBytes = (size_t)p->nPolys * 4 + (size_t)p->cptl * (bShort ? sizeof(POINTS) : sizeof(POINTL));
                if (offsetof(EMRPOLYPOLYLINE, aPolyCounts) + nBytes > pRecord->nSize)
                    break;
                // Runs on across the lines, since their points lie in one array: with counts 2 and
                // 3, the first takes points 0 and 1 as a line, the second 2 to 4 as a polyline.
                // The check against cptl stops counts that add up to more points than there are.
                DWORD k = 0;
                for (DWORD j = 0; j < p->nPolys; j++)
                {
                    DrawnItem item = Item(pCounts[j] == 2 ? DrawnItem::line : DrawnItem::polyline, state);
                    for (DWORD i = 0; i < pCounts[j] && k < p->cptl; i++, k++)
                    {
                        POINT pt;
                        if (bShort)
                        {
                            POINTS ps;
                            memcpy(&ps, pPoints + k * sizeof(POINTS), sizeof(ps));
                            pt = POINT{ps.x, ps.y};
                        }
                        else
                            memcpy(&pt, pPoints + k * sizeof(POINTL), sizeof(pt));
                        item.points.push_back(pt);
                    }
                    m_items.push_back(item);
                }
                break;
            }
            case EMR_RECTANGLE:
            {
                DrawnItem item = Item(DrawnItem::rectangle, state);
                // The box goes in rect and points stays empty. The outline is described by the pen
                // fields, the inside by the brush fields.
                item.rect = ToRect(((const EMRRECTANGLE*)pRecord)->rclBox);
                m_items.push_back(item);
                break;
            }
            case EMR_EXTTEXTOUTW:
            {
                const EMREXTTEXTOUTW* p = (const EMREXTTEXTOUTW*)pRecord;
                const BYTE* pBase = (const BYTE*)pRecord;
                DWORD nChars = p->emrtext.nChars;
                // Opaque text output without characters is a common way to fill a rectangle, and
                // GDI paints it in the background colour, hence crBack below.
                DrawnItem item = Item(nChars == 0 ? DrawnItem::fill : DrawnItem::text, state);
                if (nChars == 0)
                    item.crText = state.crBack;
                item.points = {POINT{p->emrtext.ptlReference.x, p->emrtext.ptlReference.y}};
                item.rect = ToRect(p->emrtext.rcl);
                // offString counts bytes from the start of the record, and a character takes two:
                // 5 characters at offset 76 need 86 bytes. If they do not fit, the item is still
                // listed, with empty text.
                if (nChars > 0 && p->emrtext.offString + nChars * 2 <= pRecord->nSize)
                    item.strText = ToGbk((const wchar_t*)(pBase + p->emrtext.offString), (int)nChars);
                m_items.push_back(item);
                break;
            }
            // Records of other types, those that set the mapping among them, are passed over.
            // Coordinates are therefore listed as the code gave them, in logical units.
            default:
                break;
            }
            nPos += pRecord->nSize;
        }
    }
};
} // namespace testsupport
