/*
 * Pins down how CPoint, CSize and CRect behave: their memory layout, their operators, the empty,
 * null and containment rules, and the set and sizing operations. The larger groups are tables in
 * which a string names the operation, and a loop turns that name into a call and compares the
 * outcome with the expected rectangle. Rectangles are half-open throughout, so left and top belong
 * to them while right and bottom do not.
 */
#include "Geometry.h"
#include <gtest/gtest.h>
#include <ostream>

// Printed rectangles make failures readable.
static void PrintTo(const CRect& rect, std::ostream* pStream)
{
    *pStream << "(" << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom << ")";
}

TEST(GeometryTest, LayoutMatchesTheSystemStructures)
{
    // Equal sizes mean the classes add no fields and no virtual table, which is what lets their
    // addresses stand in for POINT, SIZE and RECT pointers.
    EXPECT_EQ(sizeof(POINT), sizeof(CPoint));
    EXPECT_EQ(sizeof(SIZE), sizeof(CSize));
    EXPECT_EQ(sizeof(RECT), sizeof(CRect));
}

TEST(GeometryTest, PointAndSizeArithmetic)
{
    CPoint pt(10, 20);
    CSize size(3, 4);
    EXPECT_EQ(CPoint(13, 24), pt + size);
    EXPECT_EQ(CPoint(7, 16), pt - size);
    EXPECT_EQ(CPoint(-10, -20), -pt);
    EXPECT_EQ(CPoint(11, 22), pt + CPoint(1, 2));
    // The difference of two points is a distance and therefore a CSize, (10 - 1, 20 - 2), while
    // the sum of two points above stays a CPoint.
    EXPECT_EQ(CSize(9, 18), pt - CPoint(1, 2));
    EXPECT_EQ(CSize(5, 7), size + CSize(2, 3));
    EXPECT_EQ(CSize(1, 1), size - CSize(2, 3));
    EXPECT_EQ(CSize(-3, -4), -size);
    EXPECT_EQ(CPoint(13, 24), size + pt);

    // From here pt carries over from step to step: (13, 24), back to (10, 20), then (0, 25).
    pt += size;
    EXPECT_EQ(CPoint(13, 24), pt);
    pt -= CPoint(3, 4);
    EXPECT_EQ(CPoint(10, 20), pt);
    pt.Offset(-10, 5);
    EXPECT_EQ(CPoint(0, 25), pt);
    EXPECT_TRUE(pt != CPoint(0, 24));
    size += CSize(1, 1);
    size -= CSize(0, 2);
    // (3, 4) + (1, 1) - (0, 2) is (4, 3).
    EXPECT_EQ(CSize(4, 3), size);

    // Mouse-message coordinates are signed 16-bit values.
    CPoint ptMouse(DWORD(MAKELONG(-5, 300)));
    // x travels in the low word as 0xFFFB, so each half has to be sign-extended; without that x
    // would read 65531.
    EXPECT_EQ(CPoint(-5, 300), ptMouse);
    CRect rect(1, 2, 3, 4);
    EXPECT_EQ(CRect(11, 22, 13, 24), CPoint(10, 20) + &rect);
    // The minus form moves the rectangle by the negated point, whatever the operand order
    // suggests: left is 1 - 10 = -9, not 10 - 1.
    EXPECT_EQ(CRect(-9, -18, -7, -16), CPoint(10, 20) - &rect);
}

TEST(GeometryTest, RectangleAttributes)
{
    CRect rect(10, 20, 110, 70);
    EXPECT_EQ(100, rect.Width());
    EXPECT_EQ(50, rect.Height());
    EXPECT_EQ(CSize(100, 50), rect.Size());
    EXPECT_EQ(CPoint(10, 20), rect.TopLeft());
    EXPECT_EQ(CPoint(110, 70), rect.BottomRight());
    EXPECT_EQ(CPoint(60, 45), rect.CenterPoint());

    // TopLeft and BottomRight are the rectangle's own fields.
    rect.TopLeft() = CPoint(0, 0);
    rect.BottomRight().Offset(1, 1);
    EXPECT_EQ(CRect(0, 0, 111, 71), rect);
    // Reads the rectangle as an array of two points, as MapWindowPoints does. pPoints[1].x falls
    // on right only while the fields lie in the order left, top, right, bottom.
    LPPOINT pPoints = &rect.TopLeft();
    pPoints[1].x = 5;
    EXPECT_EQ(5, rect.right);

    EXPECT_EQ(CRect(2, 3, 7, 9), CRect(CPoint(2, 3), CSize(5, 6)));
    EXPECT_EQ(CRect(2, 3, 7, 9), CRect(CPoint(2, 3), CPoint(7, 9)));
    RECT rc = {1, 2, 3, 4};
    EXPECT_EQ(CRect(1, 2, 3, 4), CRect(rc));
    EXPECT_EQ(CRect(1, 2, 3, 4), CRect(&rc));
    LPCRECT pConst = CRect(1, 2, 3, 4);
    EXPECT_NE(nullptr, pConst);
}

TEST(GeometryTest, EmptyNullAndPointInside)
{
    // Empty means a width or height of zero or less; null means that all four fields are zero. (5,
    // 5, 5, 10) is therefore empty but not null.
    struct Case
    {
        CRect rect;
        BOOL bEmpty;
        BOOL bNull;
    };
    const Case cases[] = {
        {CRect(0, 0, 0, 0), TRUE, TRUE},    {CRect(0, 0, 1, 1), FALSE, FALSE},  {CRect(5, 5, 5, 10), TRUE, FALSE},
        {CRect(5, 10, 10, 5), TRUE, FALSE}, {CRect(10, 0, 0, 10), TRUE, FALSE},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.bEmpty, c.rect.IsRectEmpty()) << testing::PrintToString(c.rect);
        EXPECT_EQ(c.bNull, c.rect.IsRectNull()) << testing::PrintToString(c.rect);
    }

    CRect rect(10, 10, 20, 20);
    struct PointCase
    {
        CPoint pt;
        BOOL bInside;
    };
    // The corner (10, 10) is inside and so is (19, 19), but x = 20 or y = 20 is already outside.
    const PointCase points[] = {
        {CPoint(10, 10), TRUE},  {CPoint(19, 19), TRUE}, {CPoint(20, 15), FALSE},
        {CPoint(15, 20), FALSE}, {CPoint(9, 15), FALSE}, {CPoint(15, 15), TRUE},
    };
    for (const PointCase& p : points)
        EXPECT_EQ(p.bInside, rect.PtInRect(p.pt)) << p.pt.x << "," << p.pt.y;
}

TEST(GeometryTest, SetOperations)
{
    struct Case
    {
        const char* pszOp;
        CRect rect1;
        CRect rect2;
        BOOL bResult;
        CRect expected;
    };
    // Rectangles that merely touch do not intersect: the second row shares just the edge x = 10. A
    // union skips an empty operand, so (0, 0, 0, 0) does not pull the result to the origin, and
    // two empty operands give FALSE. In the third Subtract row the hole lies in the middle, what
    // remains is no rectangle, and the first operand comes back whole.
    const Case cases[] = {
        {"Intersect", CRect(0, 0, 10, 10), CRect(5, 5, 15, 15), TRUE, CRect(5, 5, 10, 10)},
        {"Intersect", CRect(0, 0, 10, 10), CRect(10, 0, 20, 10), FALSE, CRect(0, 0, 0, 0)},
        {"Intersect", CRect(0, 0, 10, 10), CRect(2, 2, 4, 4), TRUE, CRect(2, 2, 4, 4)},
        {"Union", CRect(0, 0, 10, 10), CRect(5, 5, 15, 15), TRUE, CRect(0, 0, 15, 15)},
        {"Union", CRect(0, 0, 0, 0), CRect(5, 5, 15, 15), TRUE, CRect(5, 5, 15, 15)},
        {"Union", CRect(3, 3, 3, 3), CRect(0, 0, 0, 0), FALSE, CRect(0, 0, 0, 0)},
        // Subtracting leaves a rectangle only when a whole side is cut away.
        {"Subtract", CRect(0, 0, 10, 10), CRect(5, -1, 11, 11), TRUE, CRect(0, 0, 5, 10)},
        {"Subtract", CRect(0, 0, 10, 10), CRect(-1, -1, 11, 4), TRUE, CRect(0, 4, 10, 10)},
        {"Subtract", CRect(0, 0, 10, 10), CRect(2, 2, 4, 4), TRUE, CRect(0, 0, 10, 10)},
        {"Subtract", CRect(0, 0, 10, 10), CRect(-5, -5, 20, 20), FALSE, CRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        std::string strOp = c.pszOp;
        // The 99s expose an operation that returns FALSE without writing its result, since those
        // rows expect zeros.
        CRect result(99, 99, 99, 99);
        BOOL bResult;
        if (strOp == "Intersect")
            bResult = result.IntersectRect(&c.rect1, &c.rect2);
        else if (strOp == "Union")
            bResult = result.UnionRect(&c.rect1, &c.rect2);
        else
            bResult = result.SubtractRect(&c.rect1, &c.rect2);
        SCOPED_TRACE(strOp + " " + testing::PrintToString(c.rect1) + " " + testing::PrintToString(c.rect2));
        EXPECT_EQ(c.bResult, bResult);
        EXPECT_EQ(c.expected, result);
        if (strOp == "Intersect")
        {
            EXPECT_EQ(c.expected, c.rect1 & c.rect2);
            CRect rectAnd = c.rect1;
            rectAnd &= c.rect2;
            EXPECT_EQ(c.expected, rectAnd);
        }
        else if (strOp == "Union")
        {
            EXPECT_EQ(c.expected, c.rect1 | c.rect2);
            CRect rectOr = c.rect1;
            rectOr |= c.rect2;
            EXPECT_EQ(c.expected, rectOr);
        }
    }
}

TEST(GeometryTest, MovingAndSizing)
{
    // n1 to n4 are arguments whose meaning depends on pszOp; a row that needs fewer leaves the
    // rest 0.
    struct Case
    {
        const char* pszOp;
        CRect rect;
        int n1, n2, n3, n4;
        CRect expected;
    };
    // MulDiv scales each edge by n1 / n2 and rounds halves away from zero: 15 * 3 / 2 = 22.5
    // becomes 23 and 3 * 3 / 2 = 4.5 becomes 5. MoveToXY keeps the size, so 10 x 20 at the origin
    // ends at (10, 20).
    const Case cases[] = {
        {"Inflate2", CRect(10, 10, 20, 20), 2, 3, 0, 0, CRect(8, 7, 22, 23)},
        {"Inflate4", CRect(10, 10, 20, 20), 1, 2, 3, 4, CRect(9, 8, 23, 24)},
        {"Deflate2", CRect(10, 10, 20, 20), 2, 3, 0, 0, CRect(12, 13, 18, 17)},
        {"Deflate4", CRect(10, 10, 20, 20), 1, 2, 3, 4, CRect(11, 12, 17, 16)},
        {"Offset", CRect(10, 10, 20, 20), -10, 5, 0, 0, CRect(0, 15, 10, 25)},
        {"MoveToXY", CRect(10, 10, 20, 30), 0, 0, 0, 0, CRect(0, 0, 10, 20)},
        {"Normalize", CRect(20, 30, 10, 5), 0, 0, 0, 0, CRect(10, 5, 20, 30)},
        {"SetRect", CRect(), 1, 2, 3, 4, CRect(1, 2, 3, 4)},
        {"SetRectEmpty", CRect(1, 2, 3, 4), 0, 0, 0, 0, CRect(0, 0, 0, 0)},
        {"MulDiv", CRect(10, -10, 15, 3), 3, 2, 0, 0, CRect(15, -15, 23, 5)},
        {"PlusPoint", CRect(0, 0, 5, 5), 1, 2, 0, 0, CRect(1, 2, 6, 7)},
        {"MinusSize", CRect(0, 0, 5, 5), 1, 2, 0, 0, CRect(-1, -2, 4, 3)},
        {"PlusRect", CRect(10, 10, 20, 20), 1, 2, 3, 4, CRect(9, 8, 23, 24)},
        {"MinusRect", CRect(10, 10, 20, 20), 1, 2, 3, 4, CRect(11, 12, 17, 16)},
        {"Swap", CRect(1, 2, 3, 4), 0, 0, 0, 0, CRect(3, 2, 1, 4)},
    };
    for (const Case& c : cases)
    {
        std::string strOp = c.pszOp;
        CRect rect = c.rect;
        // As an argument this is no area but four amounts, one per side. With 1, 2, 3, 4 PlusRect
        // moves left and top out to 9 and 8, right and bottom to 23 and 24; MinusRect moves the
        // same sides inwards.
        CRect rectArg(c.n1, c.n2, c.n3, c.n4);
        if (strOp == "Inflate2")
            rect.InflateRect(c.n1, c.n2);
        else if (strOp == "Inflate4")
            rect.InflateRect(c.n1, c.n2, c.n3, c.n4);
        else if (strOp == "Deflate2")
            rect.DeflateRect(CSize(c.n1, c.n2));
        else if (strOp == "Deflate4")
            rect.DeflateRect(&rectArg);
        else if (strOp == "Offset")
            rect.OffsetRect(CPoint(c.n1, c.n2));
        else if (strOp == "MoveToXY")
            rect.MoveToXY(c.n1, c.n2);
        else if (strOp == "Normalize")
            rect.NormalizeRect();
        else if (strOp == "SetRect")
            rect.SetRect(c.n1, c.n2, c.n3, c.n4);
        else if (strOp == "SetRectEmpty")
            rect.SetRectEmpty();
        else if (strOp == "MulDiv")
            rect = rect.MulDiv(c.n1, c.n2);
        else if (strOp == "PlusPoint")
            rect = rect + CPoint(c.n1, c.n2);
        else if (strOp == "MinusSize")
            rect = rect - CSize(c.n1, c.n2);
        else if (strOp == "PlusRect")
            rect = rect + &rectArg;
        else if (strOp == "MinusRect")
            rect -= &rectArg;
        else if (strOp == "Swap")
            rect.SwapLeftRight();
        EXPECT_EQ(c.expected, rect) << strOp;
    }

    CRect rect(0, 0, 10, 10);
    rect += CPoint(1, 1);
    rect -= CSize(2, 0);
    // Both operators move the rectangle without resizing it: left goes 0 + 1 - 2 = -1 and right 10
    // + 1 - 2 = 9.
    EXPECT_EQ(CRect(-1, 1, 9, 11), rect);
    EXPECT_TRUE(rect.EqualRect(CRect(-1, 1, 9, 11)));
    EXPECT_TRUE(rect != CRect(-1, 1, 9, 12));
}
