// The animated picture: frames in turn as the timer runs, transparency and
// disposal, the resource path, and damaged GIFs against a guard page.
#include "PictureEx.h"
#include "PictureExTestGif.h"
#include "Dc.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using picturetest::ThreeFrameGif;

namespace
{
const COLORREF RED = RGB(255, 0, 0);
const COLORREF BLUE = RGB(0, 0, 255);
const COLORREF GREEN = RGB(0, 255, 0);
const COLORREF BACK = RGB(10, 20, 30);

// A static subclassed as the dialogs do it, in a plain parent.
class PictureExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hParent = WindowTest::CreatePlainWindow();
        ASSERT_NE(nullptr, m_hParent);
        HWND hStatic = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 61, 37, m_hParent,
                                         reinterpret_cast<HMENU>(5028), ::GetModuleHandleA(NULL), NULL);
        ASSERT_NE(nullptr, hStatic);
        ASSERT_TRUE(m_picture.SubclassWindow(hStatic));
        m_picture.SetBkColor(BACK);
    }
    void TearDown() override
    {
        m_picture.DestroyWindow();
        ::DestroyWindow(m_hParent);
        WindowTest::DrainMessages();
    }
    HWND m_hParent = NULL;
    CPictureEx m_picture;
};

TEST_F(PictureExTest, FramesFollowOneAnotherOnTheTimer)
{
    const std::vector<BYTE> gif = ThreeFrameGif();
    ASSERT_TRUE(m_picture.LoadFromMemory(gif.data(), gif.size()));
    EXPECT_EQ(3, m_picture.GetFrameCount());
    EXPECT_EQ(CSize(8, 8), m_picture.GetSize());
    EXPECT_EQ(50u, m_picture.GetFrameDelay(0));
    EXPECT_EQ(70u, m_picture.GetFrameDelay(1));
    EXPECT_EQ(100u, m_picture.GetFrameDelay(2)); // a delay of 0 counts 1/10 s
    EXPECT_EQ(1, m_picture.GetFrameDisposal(0));
    EXPECT_EQ(2, m_picture.GetFrameDisposal(1));
    ASSERT_TRUE(m_picture.Draw());
    EXPECT_TRUE(m_picture.IsAnimating());

    // Frame 0: red, its transparent corner shows the background.
    EXPECT_EQ(0, m_picture.GetCurrentFrame());
    EXPECT_EQ(BACK, m_picture.GetPicturePixel(0, 0));
    EXPECT_EQ(RED, m_picture.GetPicturePixel(3, 3));
    EXPECT_EQ(RED, m_picture.GetPicturePixel(7, 7));

    // Frame 1 over frame 0: blue square, red through its transparent corner.
    ASSERT_TRUE(WindowTest::PumpUntil([&] { return m_picture.GetCurrentFrame() == 1; }));
    EXPECT_EQ(BACK, m_picture.GetPicturePixel(0, 0));
    EXPECT_EQ(RED, m_picture.GetPicturePixel(2, 2));
    EXPECT_EQ(BLUE, m_picture.GetPicturePixel(3, 3));
    EXPECT_EQ(BLUE, m_picture.GetPicturePixel(5, 5));
    EXPECT_EQ(RED, m_picture.GetPicturePixel(6, 6));

    // Frame 2 after frame 1 gave its square back to the background.
    ASSERT_TRUE(WindowTest::PumpUntil([&] { return m_picture.GetCurrentFrame() == 2; }));
    EXPECT_EQ(BACK, m_picture.GetPicturePixel(2, 2));
    EXPECT_EQ(BACK, m_picture.GetPicturePixel(3, 3));
    EXPECT_EQ(GREEN, m_picture.GetPicturePixel(7, 0));
    EXPECT_EQ(RED, m_picture.GetPicturePixel(7, 7));

    // And round again from a fresh canvas.
    ASSERT_TRUE(WindowTest::PumpUntil([&] { return m_picture.GetCurrentFrame() == 0; }));
    EXPECT_EQ(RED, m_picture.GetPicturePixel(3, 3));
    EXPECT_EQ(RED, m_picture.GetPicturePixel(7, 0));

    // What the control paints is the picture over its background.
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(NULL));
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 8;
    info.bmiHeader.biHeight = -8;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pvBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &pvBits, NULL, 0);
    HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), hBitmap);
    m_picture.Stop();
    m_picture.Render(&dc);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(m_picture.GetPicturePixel(x, y), dc.GetPixel(x, y)) << x << "," << y;
    ::SelectObject(dc.GetSafeHdc(), hOld);
    ::DeleteObject(hBitmap);
    EXPECT_FALSE(m_picture.IsAnimating());
}

// What a frame leaves behind for the next one, by its disposal.
TEST_F(PictureExTest, DisposalDecidesWhatTheNextFrameSees)
{
    struct DisposalCase
    {
        int nDisposal;
        COLORREF crSquareAfter;
    };
    const DisposalCase cases[] = {{0, BLUE}, {1, BLUE}, {2, BACK}, {3, RED}};
    for (const DisposalCase& dc : cases)
    {
        picturetest::TestFrame first = {0, 0, 8, 8, 2, 1, -1, std::vector<BYTE>(64, 0)};
        picturetest::TestFrame square = {2, 2, 4, 4, 2, dc.nDisposal, -1, std::vector<BYTE>(16, 1)};
        picturetest::TestFrame dot = {7, 0, 1, 1, 50, 1, -1, std::vector<BYTE>(1, 2)};
        const std::vector<BYTE> gif = picturetest::MakeGif(8, 8, {first, square, dot});
        ASSERT_TRUE(m_picture.LoadFromMemory(gif.data(), gif.size()));
        EXPECT_EQ(dc.nDisposal, m_picture.GetFrameDisposal(1));
        ASSERT_TRUE(m_picture.Draw());
        ASSERT_TRUE(WindowTest::PumpUntil([&] { return m_picture.GetCurrentFrame() == 2; }));
        m_picture.Stop();
        EXPECT_EQ(dc.crSquareAfter, m_picture.GetPicturePixel(3, 3)) << dc.nDisposal;
        EXPECT_EQ(GREEN, m_picture.GetPicturePixel(7, 0)) << dc.nDisposal;
        EXPECT_EQ(RED, m_picture.GetPicturePixel(1, 1)) << dc.nDisposal;
    }
}

TEST_F(PictureExTest, LoadsFromAResource)
{
    ASSERT_TRUE(m_picture.Load(::GetModuleHandleA(NULL), 5026, "GIF"));
    EXPECT_EQ(3, m_picture.GetFrameCount());
    EXPECT_TRUE(m_picture.Draw());
    // A resource that is not there keeps the picture.
    EXPECT_FALSE(m_picture.Load(::GetModuleHandleA(NULL), 5027, "GIF"));
    EXPECT_EQ(3, m_picture.GetFrameCount());
    m_picture.UnLoad();
    EXPECT_FALSE(m_picture.IsLoaded());
    EXPECT_FALSE(m_picture.Draw());
}

TEST(PictureExAloneTest, DrawNeedsAWindow)
{
    CPictureEx picture;
    const std::vector<BYTE> gif = ThreeFrameGif();
    ASSERT_TRUE(picture.LoadFromMemory(gif.data(), gif.size()));
    EXPECT_FALSE(picture.Draw());
    EXPECT_FALSE(picture.LoadFromMemory(nullptr, 10));
}

// Bytes placed against a page that cannot be read: a read past them faults.
class GuardedBuffer
{
public:
    GuardedBuffer()
    {
        m_pBase = static_cast<BYTE*>(::VirtualAlloc(NULL, 2 * PAGE, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD dwOld = 0;
        ::VirtualProtect(m_pBase + PAGE, PAGE, PAGE_NOACCESS, &dwOld);
    }
    ~GuardedBuffer() { ::VirtualFree(m_pBase, 0, MEM_RELEASE); }
    const BYTE* Place(const BYTE* pData, size_t nSize)
    {
        BYTE* p = m_pBase + PAGE - nSize;
        if (nSize > 0)
            memcpy(p, pData, nSize);
        return p;
    }

private:
    static const size_t PAGE = 4096;
    BYTE* m_pBase;
};

TEST(PictureExDamageTest, TruncatedAndCorruptedGifsLoadAsFalse)
{
    const std::vector<BYTE> gif = ThreeFrameGif();
    GuardedBuffer guard;
    CPictureEx picture;
    ASSERT_TRUE(picture.LoadFromMemory(guard.Place(gif.data(), gif.size()), gif.size()));
    // Every cut short of the whole file.
    for (size_t n = 0; n < gif.size(); n++)
    {
        EXPECT_FALSE(picture.LoadFromMemory(guard.Place(gif.data(), n), n)) << n;
        // The picture loaded before stays.
        EXPECT_EQ(3, picture.GetFrameCount());
    }
    // Structural bytes: the signature, the trailer, the first image's
    // introducer and a sub-block length made to run past the end.
    const size_t nFirstImage = 13 + 12 + 8;
    ASSERT_EQ(0x2C, gif[nFirstImage]);
    std::vector<size_t> positions = {0, 1, 2, 3, 4, 5, gif.size() - 1, nFirstImage};
    for (size_t nPos : positions)
    {
        for (BYTE byMask : {0x01, 0x80, 0xFF})
        {
            std::vector<BYTE> damaged = gif;
            damaged[nPos] ^= byMask;
            EXPECT_FALSE(picture.LoadFromMemory(guard.Place(damaged.data(), damaged.size()), damaged.size()))
                << nPos << " " << int(byMask);
        }
    }
    std::vector<BYTE> longBlock = gif;
    longBlock[nFirstImage + 11] = 0xFF; // first data sub-block's length
    EXPECT_FALSE(picture.LoadFromMemory(guard.Place(longBlock.data(), longBlock.size()), longBlock.size()));
    std::vector<BYTE> bigScreen = gif;
    bigScreen[7] = 0xFF; // 65,288 pixels wide
    EXPECT_FALSE(picture.LoadFromMemory(guard.Place(bigScreen.data(), bigScreen.size()), bigScreen.size()));

    // Random damage: whatever loads must be whole, nothing may read past the end.
    unsigned nSeed = 12345;
    auto next = [&]
    {
        nSeed = nSeed * 1103515245u + 12345u;
        return (nSeed >> 16) & 0x7FFF;
    };
    for (int i = 0; i < 400; i++)
    {
        std::vector<BYTE> damaged = gif;
        const int nChanges = 1 + next() % 4;
        for (int k = 0; k < nChanges; k++)
            damaged[next() % damaged.size()] = static_cast<BYTE>(next());
        if (next() % 3 == 0)
            damaged.resize(next() % damaged.size());
        if (picture.LoadFromMemory(guard.Place(damaged.data(), damaged.size()), damaged.size()))
        {
            EXPECT_GE(picture.GetFrameCount(), 1);
            EXPECT_LE(picture.GetFrameCount(), 3);
        }
    }
}
}
