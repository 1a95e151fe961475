/*
 * Value types for points, sizes and rectangles that add constructors, operators and edge
 * arithmetic to the Win32 structures without adding fields. A CPoint or CSize acts as a
 * displacement on a CRect, while a rectangle given as a pointer to += or -= acts as four margins.
 * The compound operators change their object through the named methods, and the binary ones build
 * a new value. CRect keeps its edges exactly as given, so sides may be reversed until
 * NormalizeRect is called. Operators that need the complete types are defined after CRect.
 */
#pragma once
// CPoint, CSize and CRect: POINT, SIZE and RECT with the usual operations.
// Same layout as the Win32 structures, so they pass straight to the API.
#include "FrameworkDefs.h"

// CPoint's declarations return these two by value, which an incomplete type allows; only the
// bodies at the end need the full definitions.
class CSize;
class CRect;

// may_alias: CRect::TopLeft/BottomRight hand out a CPoint& over the RECT's fields.
class __attribute__((__may_alias__)) CPoint : public tagPOINT
{
public:
    // Zeroes the fields, whereas a plain local POINT would hold indeterminate values.
    CPoint()
    {
        x = 0;
        y = 0;
    }
    CPoint(int initX, int initY)
    {
        x = initX;
        y = initY;
    }
    CPoint(POINT initPt)
    {
        x = initPt.x;
        y = initPt.y;
    }
    CPoint(SIZE initSize)
    {
        x = initSize.cx;
        y = initSize.cy;
    }
    // Low word x, high word y, both signed (as in a mouse message's lParam).
    explicit CPoint(DWORD dwPoint)
    {
        // The cast to short restores the sign that LOWORD drops: for 0x0005FFF6 the low word
        // 0xFFF6 becomes -10 and y becomes 5. Without it x would be 65526, wrong for positions
        // left of or above the origin.
        x = (short)LOWORD(dwPoint);
        y = (short)HIWORD(dwPoint);
    }

    void Offset(int xOffset, int yOffset)
    {
        x += xOffset;
        y += yOffset;
    }
    void Offset(POINT point) { Offset(point.x, point.y); }
    void Offset(SIZE size) { Offset(size.cx, size.cy); }
    void SetPoint(int nX, int nY)
    {
        x = nX;
        y = nY;
    }

    bool operator==(POINT point) const { return x == point.x && y == point.y; }
    bool operator!=(POINT point) const { return !(*this == point); }
    void operator+=(SIZE size) { Offset(size); }
    void operator-=(SIZE size) { Offset(-size.cx, -size.cy); }
    void operator+=(POINT point) { Offset(point); }
    void operator-=(POINT point) { Offset(-point.x, -point.y); }

    inline CPoint operator+(SIZE size) const;
    inline CPoint operator-(SIZE size) const;
    inline CPoint operator-() const;
    inline CPoint operator+(POINT point) const;
    // Subtracting two points gives a distance, hence a CSize, while adding two points gives
    // another CPoint.
    inline CSize operator-(POINT point) const;
    inline CRect operator+(const RECT* lpRect) const;
    inline CRect operator-(const RECT* lpRect) const;
};

// Holds an extent or a displacement. Negative values are accepted and kept, which the rectangle
// operators rely on to move left or up.
class CSize : public tagSIZE
{
public:
    CSize()
    {
        cx = 0;
        cy = 0;
    }
    CSize(int initCX, int initCY)
    {
        cx = initCX;
        cy = initCY;
    }
    CSize(SIZE initSize)
    {
        cx = initSize.cx;
        cy = initSize.cy;
    }
    CSize(POINT initPt)
    {
        cx = initPt.x;
        cy = initPt.y;
    }
    explicit CSize(DWORD dwSize)
    {
        // Sign-extends each word, as CPoint's DWORD constructor does, so 0xFFFF gives -1 and not
        // 65535.
        cx = (short)LOWORD(dwSize);
        cy = (short)HIWORD(dwSize);
    }

    void SetSize(int nCX, int nCY)
    {
        cx = nCX;
        cy = nCY;
    }

    bool operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
    bool operator!=(SIZE size) const { return !(*this == size); }
    void operator+=(SIZE size)
    {
        cx += size.cx;
        cy += size.cy;
    }
    void operator-=(SIZE size)
    {
        cx -= size.cx;
        cy -= size.cy;
    }

    CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
    CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    CPoint operator+(POINT point) const { return CPoint(cx + point.x, cy + point.y); }
    CPoint operator-(POINT point) const { return CPoint(cx - point.x, cy - point.y); }
    inline CRect operator+(const RECT* lpRect) const;
    inline CRect operator-(const RECT* lpRect) const;
};

class CRect : public tagRECT
{
public:
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    // The :: prefix is needed because the member CopyRect, which takes one argument, hides the API
    // function inside the class.
    CRect(const RECT& srcRect) { ::CopyRect(this, &srcRect); }
    CRect(LPCRECT lpSrcRect) { ::CopyRect(this, lpSrcRect); }
    // A negative size puts right before left or bottom above top, and nothing is swapped here.
    CRect(POINT point, SIZE size)
    {
        left = point.x;
        top = point.y;
        right = left + size.cx;
        bottom = top + size.cy;
    }
    CRect(POINT topLeft, POINT bottomRight)
    {
        left = topLeft.x;
        top = topLeft.y;
        right = bottomRight.x;
        bottom = bottomRight.y;
    }

    // Negative when the sides are reversed: left 30 and right 10 give -20.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(right - left, bottom - top); }
    // Works because RECT stores left, top, right, bottom in that order, so its first two LONGs
    // match a POINT and the next two match a second one. The reference writes through: TopLeft().x
    // = 5 changes left alone, and so changes the width too. CPoint must therefore gain no field or
    // virtual function.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(this); }
    CPoint& BottomRight() { return *(reinterpret_cast<CPoint*>(this) + 1); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(this); }
    const CPoint& BottomRight() const { return *(reinterpret_cast<const CPoint*>(this) + 1); }
    // Integer division truncates toward zero: edges 0 and 5 give 2, but -5 and 0 give -2, so the
    // centre can shift by one relative to the rectangle when it crosses the origin. The sum of the
    // two edges must fit in a LONG.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    void SwapLeftRight()
    {
        LONG temp = left;
        left = right;
        right = temp;
    }

    // Both conversions return this object's own address, so an API call given a CRect can write
    // straight into it, and the pointer is valid only while the object lives.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Empty: no area (width or height <= 0). Null: all four fields 0.
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // Stricter than being empty: (5, 5, 5, 5) has no area but is not null.
    BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    // Left and top edges are inside, right and bottom outside.
    BOOL PtInRect(POINT point) const { return ::PtInRect(this, point); }

    void SetRect(int x1, int y1, int x2, int y2)
    {
        left = x1;
        top = y1;
        right = x2;
        bottom = y2;
    }
    void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    void CopyRect(LPCRECT lpSrcRect) { ::CopyRect(this, lpSrcRect); }
    // Compares edges, not areas, so two empty rectangles at different positions are unequal.
    // lpRect is dereferenced unchecked and must not be NULL.
    BOOL EqualRect(LPCRECT lpRect) const
    {
        return left == lpRect->left && top == lpRect->top && right == lpRect->right && bottom == lpRect->bottom;
    }

    // Inflate moves every side outwards, Deflate inwards.
    void InflateRect(int x, int y)
    {
        left -= x;
        top -= y;
        right += x;
        bottom += y;
    }
    void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
    // The fields of lpRect are margins for the four sides, not a position: (1, 2, 3, 4) moves left
    // out by 1, top by 2, right by 3 and bottom by 4.
    void InflateRect(LPCRECT lpRect) { InflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // Nothing stops the sides from crossing: width 10 deflated by 6 turns left 0, right 10 into
    // left 6, right 4, a width of -2.
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
    void DeflateRect(LPCRECT lpRect) { DeflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    void DeflateRect(int l, int t, int r, int b)
    {
        left += l;
        top += t;
        right -= r;
        bottom -= b;
    }

    void OffsetRect(int x, int y)
    {
        left += x;
        top += y;
        right += x;
        bottom += y;
    }
    void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
    void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
    void MoveToY(int y)
    {
        // Bottom must be set first, because Height() still needs the old top. With top 10, bottom
        // 30 and y 5, bottom becomes 25 and then top 5, keeping the height of 20.
        bottom = Height() + y;
        top = y;
    }
    void MoveToX(int x)
    {
        // Right goes first for the same reason as in MoveToY: Width() reads the old left.
        right = Width() + x;
        left = x;
    }
    void MoveToXY(int x, int y)
    {
        MoveToX(x);
        MoveToY(y);
    }
    void MoveToXY(POINT point) { MoveToXY(point.x, point.y); }
    // Makes left <= right and top <= bottom.
    void NormalizeRect()
    {
        // Each axis is tested separately, so a rectangle dragged out upwards but rightwards has
        // only top and bottom exchanged.
        if (left > right)
        {
            LONG n = left;
            left = right;
            right = n;
        }
        if (top > bottom)
        {
            LONG n = top;
            top = bottom;
            bottom = n;
        }
    }

    // Set operations of the system: FALSE (and an all-zero rectangle) when the result is empty.
    BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) { return ::IntersectRect(this, lpRect1, lpRect2); }
    // Gives the bounding rectangle, gaps included: (0, 0, 10, 10) with (20, 20, 30, 30) gives (0,
    // 0, 30, 30). An empty source is ignored, so its position does not stretch the result.
    BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) { return ::UnionRect(this, lpRect1, lpRect2); }
    // lpRectSrc1 less lpRectSrc2 when that leaves a rectangle; else lpRectSrc1.
    BOOL SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2) { return ::SubtractRect(this, lpRectSrc1, lpRectSrc2); }

    void operator=(const RECT& srcRect) { ::CopyRect(this, &srcRect); }
    bool operator==(const RECT& rect) const { return EqualRect(&rect) != FALSE; }
    bool operator!=(const RECT& rect) const { return !EqualRect(&rect); }
    void operator+=(POINT point) { OffsetRect(point); }
    void operator+=(SIZE size) { OffsetRect(size); }
    // Unlike the point and size forms, which move the rectangle, this one grows it by margins; the
    // union is operator|=.
    void operator+=(LPCRECT lpRect) { InflateRect(lpRect); }
    void operator-=(POINT point) { OffsetRect(-point.x, -point.y); }
    void operator-=(SIZE size) { OffsetRect(-size.cx, -size.cy); }
    void operator-=(LPCRECT lpRect) { DeflateRect(lpRect); }
    void operator&=(const RECT& rect)
    {
        // The copy holds the left operand while the result is written into this object.
        CRect rcThis(*this);
        IntersectRect(&rcThis, &rect);
    }
    void operator|=(const RECT& rect)
    {
        CRect rcThis(*this);
        UnionRect(&rcThis, &rect);
    }

    CRect operator+(POINT point) const
    {
        CRect rect(*this);
        rect.OffsetRect(point);
        return rect;
    }
    CRect operator-(POINT point) const
    {
        CRect rect(*this);
        rect.OffsetRect(-point.x, -point.y);
        return rect;
    }
    CRect operator+(SIZE size) const
    {
        CRect rect(*this);
        rect.OffsetRect(size);
        return rect;
    }
    CRect operator-(SIZE size) const
    {
        CRect rect(*this);
        rect.OffsetRect(-size.cx, -size.cy);
        return rect;
    }
    CRect operator+(LPCRECT lpRect) const
    {
        CRect rect(*this);
        rect.InflateRect(lpRect);
        return rect;
    }
    CRect operator-(LPCRECT lpRect) const
    {
        CRect rect(*this);
        rect.DeflateRect(lpRect);
        return rect;
    }
    CRect operator&(const RECT& rect2) const
    {
        // Rectangles that merely touch do not overlap: (0, 0, 10, 10) and (10, 0, 20, 10) give all
        // zeros, while (5, 5, 20, 20) in place of the second gives (5, 5, 10, 10).
        CRect rect;
        rect.IntersectRect(this, &rect2);
        return rect;
    }
    CRect operator|(const RECT& rect2) const
    {
        CRect rect;
        rect.UnionRect(this, &rect2);
        return rect;
    }
    // Every coordinate scaled by nMultiplier / nDivisor, rounded.
    CRect MulDiv(int nMultiplier, int nDivisor) const
    {
        // Each edge is rounded on its own, so the width may differ from the scaled width: left 1
        // and right 2 times 3/2 become 2 and 3, width 1, though 1.5 alone rounds to 2. ::MulDiv
        // returns -1 for a zero divisor or an overflow, and that value would land in the edge.
        return CRect(::MulDiv(left, nMultiplier, nDivisor), ::MulDiv(top, nMultiplier, nDivisor),
                     ::MulDiv(right, nMultiplier, nDivisor), ::MulDiv(bottom, nMultiplier, nDivisor));
    }
};

inline CPoint CPoint::operator+(SIZE size) const
{
    return CPoint(x + size.cx, y + size.cy);
}
inline CPoint CPoint::operator-(SIZE size) const
{
    return CPoint(x - size.cx, y - size.cy);
}
inline CPoint CPoint::operator-() const
{
    return CPoint(-x, -y);
}
inline CPoint CPoint::operator+(POINT point) const
{
    return CPoint(x + point.x, y + point.y);
}
inline CSize CPoint::operator-(POINT point) const
{
    return CSize(x - point.x, y - point.y);
}
inline CRect CPoint::operator+(const RECT* lpRect) const
{
    // Converting to CRect makes a copy, so the caller's rectangle stays unchanged, and the point
    // then selects the overload that moves it.
    return CRect(lpRect) + *this;
}
inline CRect CPoint::operator-(const RECT* lpRect) const
{
    // The operands are swapped: the result is the rectangle moved back by the point. CPoint(2, 3)
    // - (10, 10, 20, 20) gives (8, 7, 18, 17).
    return CRect(lpRect) - *this;
}
inline CRect CSize::operator+(const RECT* lpRect) const
{
    // The size shifts the rectangle here; it does not enlarge it.
    return CRect(lpRect) + *this;
}
inline CRect CSize::operator-(const RECT* lpRect) const
{
    return CRect(lpRect) - *this;
}
