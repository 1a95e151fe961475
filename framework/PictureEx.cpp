/*
 * Decodes a GIF into a list of frames and plays them in a static control. LoadFromMemory checks
 * the block structure, decodes the frames through WIC and replaces the old picture only when the
 * whole load succeeded. After that ShowFrame moves the picture: it composes the wanted frame on a
 * shared canvas and invalidates the window, while OnPaint, Render and GetPicturePixel only read
 * that canvas. Draw starts a one-frame timer that OnTimer sets again with the next frame's delay,
 * until Stop, UnLoad or the destruction of the window ends it.
 */
#include "PictureEx.h"

#include "Dc.h"
#include "MessageMap.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>

namespace
{
const UINT_PTR TIMER_FRAME = 1;

struct GifFrame
{
    int x = 0, y = 0, cx = 0, cy = 0;
    UINT nDelay = 100; // milliseconds
    int nDisposal = 0;
    std::vector<DWORD> pixels; // cx * cy, 0xAARRGGBB, alpha 0 or 255
};

WORD ReadU16(const BYTE* p)
{
    // GIF numbers are little-endian: the bytes 2C 01 give 0x012C, which is 300.
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

// Walks the GIF's blocks through their lengths. Whether the data is one whole
// GIF: header, screen, every block and sub-block inside the data, at least
// one image and the trailer.
bool WalkGif(const BYTE* p, size_t n, int& cxScreen, int& cyScreen)
{
    // 13 bytes are the 6-byte signature and the 7-byte screen descriptor, so the fixed reads up to
    // p[12] stay inside the data.
    if (n < 13 || (memcmp(p, "GIF87a", 6) != 0 && memcmp(p, "GIF89a", 6) != 0))
        return false;
    cxScreen = ReadU16(p + 6);
    cyScreen = ReadU16(p + 8);
    size_t i = 13;
    // Bit 7 announces a global colour table of 3 * 2^(n+1) bytes, n being the low three bits. With
    // p[10] = 0xF7 that is 3 << 8 = 768 bytes, and the walk starts at 781. A table reaching past
    // the end leaves i >= n, so the loop does not run and the result is false.
    if (p[10] & 0x80)
        i += 3u << ((p[10] & 7) + 1);
    int nImages = 0;
    // Moves pos past a chain of length-prefixed sub-blocks and its closing zero byte. False means
    // that the data ended before the zero.
    auto skipSubBlocks = [&](size_t& pos) -> bool
    {
        for (;;)
        {
            if (pos >= n)
                return false;
            const size_t nLength = p[pos++];
            if (nLength == 0)
                return true;
            // Comparing with what is left, not with pos + nLength, cannot overflow, and pos <= n
            // holds here, so the subtraction cannot wrap.
            if (nLength > n - pos)
                return false;
            pos += nLength;
        }
    };
    while (i < n)
    {
        const BYTE byBlock = p[i++];
        // The trailer ends the walk, and bytes after it are ignored.
        if (byBlock == 0x3B)
            return nImages > 0;
        // Extensions are passed over whatever their label is, since their content is also made of
        // sub-blocks.
        if (byBlock == 0x21)
        {
            if (i >= n)
                return false;
            i++; // label
            if (!skipSubBlocks(i))
                return false;
        }
        else if (byBlock == 0x2C)
        {
            // The image descriptor has 9 bytes after its separator, and the flags for a local
            // colour table are the last of them.
            if (n - i < 9)
                return false;
            const BYTE byFlags = p[i + 8];
            i += 9;
            if (byFlags & 0x80)
            {
                const size_t nTable = 3u << ((byFlags & 7) + 1);
                if (nTable > n - i)
                    return false;
                i += nTable;
            }
            // Only the range of the LZW code size is checked. The compressed data itself is left
            // to the decoder.
            if (i >= n || p[i] < 1 || p[i] > 11)
                return false;
            i++; // code size
            if (!skipSubBlocks(i))
                return false;
            nImages++;
        }
        else
            return false;
    }
    // The data ran out without a trailer.
    return false;
}

// Takes the pointer by reference and clears it, so a second call, or a call for an interface that
// was never obtained, does nothing.
template <class T>
void Release(T*& p)
{
    if (p != nullptr)
        p->Release();
    p = nullptr;
}

// Gives nDefault when there is no reader, when the item is missing and when its type is not one of
// those below, so callers need no error path.
UINT QueryUInt(IWICMetadataQueryReader* pReader, const wchar_t* pszName, UINT nDefault)
{
    if (pReader == nullptr)
        return nDefault;
    PROPVARIANT value;
    PropVariantInit(&value);
    UINT nResult = nDefault;
    if (SUCCEEDED(pReader->GetMetadataByName(pszName, &value)))
    {
        switch (value.vt)
        {
        case VT_UI1:
            nResult = value.bVal;
            break;
        case VT_UI2:
            nResult = value.uiVal;
            break;
        case VT_UI4:
            nResult = value.ulVal;
            break;
        case VT_BOOL:
            nResult = value.boolVal ? 1 : 0;
            break;
        default:
            break;
        }
    }
    // Frees whatever the value holds, also for the types that the switch does not take.
    PropVariantClear(&value);
    return nResult;
}

// One frame's pixels through the decoder: indexed pixels with the frame's
// palette (the transparent index gets alpha 0), or converted to 32-bit BGRA.
bool DecodeFrame(IWICImagingFactory* pFactory, IWICBitmapFrameDecode* pFrame, GifFrame& frame)
{
    UINT cx = 0, cy = 0;
    // The limit comes before the buffers are allocated: at 4096 x 4096 one frame already takes 64
    // MB of DWORDs.
    if (FAILED(pFrame->GetSize(&cx, &cy)) || cx == 0 || cy == 0 || cx > CPictureEx::MAX_SIDE ||
        cy > CPictureEx::MAX_SIDE)
        return false;
    frame.cx = static_cast<int>(cx);
    frame.cy = static_cast<int>(cy);

    IWICMetadataQueryReader* pReader = nullptr;
    // The result is not checked: a reader that stays null makes each query below give its default,
    // that is position 0, 100 ms, disposal 0 and no transparency.
    pFrame->GetMetadataQueryReader(&pReader);
    frame.x = static_cast<int>(QueryUInt(pReader, L"/imgdesc/Left", 0));
    frame.y = static_cast<int>(QueryUInt(pReader, L"/imgdesc/Top", 0));
    const UINT nDelay = QueryUInt(pReader, L"/grctlext/Delay", 10);
    // The file counts in hundredths of a second: 7 becomes 70 ms, while 0 and 1 become 100 ms.
    frame.nDelay = nDelay < 2 ? 100 : nDelay * 10;
    frame.nDisposal = static_cast<int>(QueryUInt(pReader, L"/grctlext/Disposal", 0));
    const bool bTransparent = QueryUInt(pReader, L"/grctlext/TransparencyFlag", 0) != 0;
    const UINT nTransparent = QueryUInt(pReader, L"/grctlext/TransparentColorIndex", 0);
    Release(pReader);

    frame.pixels.assign(static_cast<size_t>(cx) * cy, 0);
    WICPixelFormatGUID format = {};
    pFrame->GetPixelFormat(&format);
    if (IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed))
    {
        IWICPalette* pPalette = nullptr;
        WICColor colors[256] = {};
        UINT nColors = 0;
        bool bPalette = SUCCEEDED(pFactory->CreatePalette(&pPalette)) && SUCCEEDED(pFrame->CopyPalette(pPalette)) &&
                        SUCCEEDED(pPalette->GetColors(256, colors, &nColors));
        // Released before the result is tested, so the failure path frees it too.
        Release(pPalette);
        if (!bPalette)
            return false;
        std::vector<BYTE> indexes(static_cast<size_t>(cx) * cy);
        // One byte per pixel without padding, so the stride equals the width.
        if (FAILED(pFrame->CopyPixels(nullptr, cx, static_cast<UINT>(indexes.size()), indexes.data())))
            return false;
        for (size_t i = 0; i < indexes.size(); i++)
        {
            const UINT nIndex = indexes[i];
            // An index beyond the palette's real size becomes transparent too, since the entries
            // from nColors on were not filled.
            if ((bTransparent && nIndex == nTransparent) || nIndex >= nColors)
                frame.pixels[i] = 0;
            else
                frame.pixels[i] = colors[nIndex] | 0xFF000000u;
        }
        return true;
    }
    IWICBitmapSource* pConverted = nullptr;
    if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, pFrame, &pConverted)))
        return false;
    const HRESULT hr = pConverted->CopyPixels(nullptr, cx * 4, static_cast<UINT>(frame.pixels.size() * 4),
                                              reinterpret_cast<BYTE*>(frame.pixels.data()));
    Release(pConverted);
    if (FAILED(hr))
        return false;
    // Alpha is reduced to two values, because composing only asks whether it is zero: 0x80 becomes
    // opaque, 0x7F becomes an empty pixel.
    for (DWORD& dw : frame.pixels)
        dw = (dw >> 24) >= 128 ? (dw | 0xFF000000u) : 0;
    return true;
}
}

// The decoded picture and its playing state. A frame may depend on those before it, so the canvas
// is built up in order, and nShown says which frame it currently holds.
struct CPictureExFrames
{
    int cx = 0, cy = 0;
    std::vector<GifFrame> frames;
    std::vector<DWORD> canvas; // cx * cy, alpha 0 transparent
    std::vector<DWORD> saved;  // the canvas before a disposal-3 frame
    int nShown = -1;           // the frame on the canvas

    void Compose(int nFrame)
    {
        // The canvas can only go forward. With frame 4 shown, asking for 6 lays 5 and 6. Asking
        // for 2 clears it and lays 0, 1 and 2 again, and asking for 4 itself also starts over.
        if (nFrame == 0 || nShown < 0 || nFrame <= nShown)
        {
            canvas.assign(static_cast<size_t>(cx) * cy, 0);
            nShown = -1;
        }
        // Frames between the one shown and the one asked for are laid in turn.
        for (int i = nShown + 1; i <= nFrame; i++)
        {
            // Disposal waits until the next frame is laid, so the shown frame stays on the canvas
            // while its delay runs.
            if (nShown >= 0)
                Dispose(frames[nShown]);
            const GifFrame& frame = frames[i];
            // Must come after the previous frame's disposal and before this frame's pixels, or the
            // wrong picture would be put back later.
            if (frame.nDisposal == 3)
                saved = canvas;
            for (int y = 0; y < frame.cy; y++)
            {
                const int yCanvas = frame.y + y;
                // A frame may reach outside the screen, and the parts that do are clipped by row
                // here and by column below.
                if (yCanvas < 0 || yCanvas >= cy)
                    continue;
                for (int x = 0; x < frame.cx; x++)
                {
                    const int xCanvas = frame.x + x;
                    const DWORD dw = frame.pixels[static_cast<size_t>(y) * frame.cx + x];
                    if (xCanvas >= 0 && xCanvas < cx && (dw >> 24) != 0)
                        canvas[static_cast<size_t>(yCanvas) * cx + xCanvas] = dw;
                }
            }
            nShown = i;
        }
    }

    void Dispose(const GifFrame& frame)
    {
        if (frame.nDisposal == 2)
        {
            // The rectangle is clipped as well: on a canvas 100 wide, a frame at x = 90 with width
            // 20 clears columns 90 to 99.
            for (int y = std::max(frame.y, 0); y < std::min(frame.y + frame.cy, cy); y++)
                for (int x = std::max(frame.x, 0); x < std::min(frame.x + frame.cx, cx); x++)
                    canvas[static_cast<size_t>(y) * cx + x] = 0;
        }
        else if (frame.nDisposal == 3 && saved.size() == canvas.size())
            canvas = saved;
    }
};

IMPLEMENT_DYNAMIC(CPictureEx, CStatic)

// clang-format off
BEGIN_MESSAGE_MAP(CPictureEx, CStatic)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()
// clang-format on

CPictureEx::CPictureEx()
    : m_pFrames(nullptr), m_nCurrentFrame(0), m_bAnimating(FALSE), m_crBack(::GetSysColor(COLOR_BTNFACE))
{
}

CPictureEx::~CPictureEx()
{
    // The control owns the frames. Without a picture the pointer is null and delete does nothing.
    delete m_pFrames;
}

BOOL CPictureEx::Load(HMODULE hModule, LPCTSTR lpszName, LPCTSTR lpszType)
{
    HRSRC hResource = ::FindResourceA(hModule, lpszName, lpszType);
    if (hResource == NULL)
        return FALSE;
    const DWORD dwSize = ::SizeofResource(hModule, hResource);
    HGLOBAL hGlobal = ::LoadResource(hModule, hResource);
    // Resource memory belongs to the loaded module and needs no unlock or free.
    const BYTE* pData = hGlobal != NULL ? static_cast<const BYTE*>(::LockResource(hGlobal)) : nullptr;
    if (pData == nullptr || dwSize == 0)
        return FALSE;
    return LoadFromMemory(pData, dwSize);
}

BOOL CPictureEx::LoadFromMemory(const BYTE* pData, size_t nSize)
{
    int cxScreen = 0, cyScreen = 0;
    // The size limit keeps the later cast to DWORD exact. The walk comes last because it reads the
    // data, and it fills the screen size tested next.
    if (pData == nullptr || nSize == 0 || nSize > 0x7FFFFFFF || !WalkGif(pData, nSize, cxScreen, cyScreen))
        return FALSE;
    if (cxScreen <= 0 || cyScreen <= 0 || cxScreen > MAX_SIDE || cyScreen > MAX_SIDE)
        return FALSE;
    // The decoder reads a copy of its own.
    std::vector<BYTE> data(pData, pData + nSize);

    // This fails when the thread already uses another COM apartment model, but COM is usable then.
    // The result is therefore kept only to decide whether CoUninitialize is owed.
    const HRESULT hrInit = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* pFactory = nullptr;
    IWICStream* pStream = nullptr;
    IWICBitmapDecoder* pDecoder = nullptr;
    CPictureExFrames* pFrames = new CPictureExFrames;
    pFrames->cx = cxScreen;
    pFrames->cy = cyScreen;
    bool bDone = false;
    UINT nFrames = 0;
    // The chain stops at the first failure. Interfaces not reached stay null, so one set of
    // Release calls below serves every outcome.
    if (SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                     reinterpret_cast<void**>(&pFactory))) &&
        SUCCEEDED(pFactory->CreateStream(&pStream)) &&
        SUCCEEDED(pStream->InitializeFromMemory(data.data(), static_cast<DWORD>(data.size()))) &&
        SUCCEEDED(pFactory->CreateDecoder(GUID_ContainerFormatGif, nullptr, &pDecoder)) &&
        SUCCEEDED(pDecoder->Initialize(pStream, WICDecodeMetadataCacheOnLoad)) &&
        SUCCEEDED(pDecoder->GetFrameCount(&nFrames)) && nFrames > 0 && nFrames <= MAX_FRAMES)
    {
        bDone = true;
        for (UINT i = 0; i < nFrames && bDone; i++)
        {
            IWICBitmapFrameDecode* pFrame = nullptr;
            GifFrame frame;
            // One frame that cannot be decoded fails the whole load.
            bDone = SUCCEEDED(pDecoder->GetFrame(i, &pFrame)) && DecodeFrame(pFactory, pFrame, frame);
            Release(pFrame);
            if (bDone)
                pFrames->frames.push_back(std::move(frame));
        }
    }
    // The stream reads straight from data, so it has to go before that vector does, and the
    // interfaces have to go before CoUninitialize.
    Release(pDecoder);
    Release(pStream);
    Release(pFactory);
    if (SUCCEEDED(hrInit))
        ::CoUninitialize();
    if (!bDone)
    {
        delete pFrames;
        return FALSE;
    }
    // The picture before is given up only for one that loaded.
    UnLoad();
    // UnLoad has stopped the timer, so the new picture stands at its first frame until Draw is
    // called.
    m_pFrames = pFrames;
    m_nCurrentFrame = 0;
    // Fills the canvas now, so that Render and GetPicturePixel work without Draw.
    m_pFrames->Compose(0);
    if (m_hWnd != NULL)
        Invalidate();
    return TRUE;
}

BOOL CPictureEx::IsLoaded() const
{
    return m_pFrames != nullptr;
}

int CPictureEx::GetFrameCount() const
{
    return m_pFrames != nullptr ? static_cast<int>(m_pFrames->frames.size()) : 0;
}

UINT CPictureEx::GetFrameDelay(int nFrame) const
{
    // Without a picture the count is 0, so this test also protects the access to m_pFrames.
    if (nFrame < 0 || nFrame >= GetFrameCount())
        return 0;
    return m_pFrames->frames[nFrame].nDelay;
}

int CPictureEx::GetFrameDisposal(int nFrame) const
{
    if (nFrame < 0 || nFrame >= GetFrameCount())
        return -1;
    // Failure is -1 above because 0 is a valid disposal.
    return m_pFrames->frames[nFrame].nDisposal;
}

CSize CPictureEx::GetSize() const
{
    return m_pFrames != nullptr ? CSize(m_pFrames->cx, m_pFrames->cy) : CSize(0, 0);
}

void CPictureEx::SetBkColor(COLORREF crBack)
{
    // Keeps the three colour bytes and drops the high byte, which in a COLORREF can carry palette
    // flags.
    m_crBack = crBack & 0xFFFFFF;
    if (m_hWnd != NULL)
        Invalidate();
}

COLORREF CPictureEx::GetPicturePixel(int x, int y) const
{
    if (m_pFrames == nullptr || x < 0 || y < 0 || x >= m_pFrames->cx || y >= m_pFrames->cy)
        return m_crBack;
    const DWORD dw = m_pFrames->canvas[static_cast<size_t>(y) * m_pFrames->cx + x];
    if ((dw >> 24) == 0)
        return m_crBack;
    // The canvas has red in the high colour byte, a COLORREF has it in the low one: 0xFFFF8000
    // becomes RGB(255, 128, 0), which is 0x000080FF.
    return RGB((dw >> 16) & 0xFF, (dw >> 8) & 0xFF, dw & 0xFF);
}

void CPictureEx::Render(CDC* pDC) const
{
    if (m_pFrames == nullptr || pDC == nullptr)
        return;
    const int cx = m_pFrames->cx, cy = m_pFrames->cy;
    // The background goes into a copy, because the canvas must keep its alpha for the next Compose
    // and for a changed background colour.
    std::vector<DWORD> shown(m_pFrames->canvas.size());
    const DWORD dwBack = (GetRValue(m_crBack) << 16) | (GetGValue(m_crBack) << 8) | GetBValue(m_crBack);
    for (size_t i = 0; i < shown.size(); i++)
        shown[i] = (m_pFrames->canvas[i] >> 24) != 0 ? (m_pFrames->canvas[i] & 0xFFFFFF) : dwBack;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = cx;
    // A negative height means that the top row comes first, as on the canvas.
    info.bmiHeader.biHeight = -cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::SetDIBitsToDevice(pDC->GetSafeHdc(), 0, 0, cx, cy, 0, 0, 0, cy, shown.data(), &info, DIB_RGB_COLORS);
}

// Needs a loaded picture and a valid index, which Draw and OnTimer make sure of. Nothing is erased
// on invalidation, since OnPaint fills the whole client area.
void CPictureEx::ShowFrame(int nFrame)
{
    m_nCurrentFrame = nFrame;
    m_pFrames->Compose(nFrame);
    if (m_hWnd != NULL)
        InvalidateRect(NULL, FALSE);
}

BOOL CPictureEx::Draw()
{
    if (m_pFrames == nullptr || m_hWnd == NULL)
        return FALSE;
    // Draw may be called while the animation runs: the old timer goes first, and play restarts at
    // frame 0.
    KillTimer(TIMER_FRAME);
    ShowFrame(0);
    // A single frame needs no timer, so IsAnimating stays FALSE although Draw succeeds.
    m_bAnimating = GetFrameCount() > 1;
    if (m_bAnimating)
        SetTimer(TIMER_FRAME, GetFrameDelay(0), NULL);
    return TRUE;
}

void CPictureEx::Stop()
{
    if (m_hWnd != NULL)
        KillTimer(TIMER_FRAME);
    m_bAnimating = FALSE;
}

void CPictureEx::UnLoad()
{
    // The timer is stopped before the frames it would use are deleted.
    Stop();
    delete m_pFrames;
    m_pFrames = nullptr;
    m_nCurrentFrame = 0;
    if (m_hWnd != NULL)
        Invalidate();
}

void CPictureEx::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMER_FRAME || m_pFrames == nullptr)
    {
        CStatic::OnTimer(nIDEvent);
        return;
    }
    // The timer repeats with a fixed interval, but each frame has its own delay, so it is killed
    // and set anew at every step.
    KillTimer(TIMER_FRAME);
    // A WM_TIMER that was already queued can still arrive after Stop.
    if (!m_bAnimating)
        return;
    // Wraps around: with 3 frames, 2 is followed by 0, where Compose clears the canvas for a new
    // round.
    ShowFrame((m_nCurrentFrame + 1) % GetFrameCount());
    SetTimer(TIMER_FRAME, GetFrameDelay(m_nCurrentFrame), NULL);
}

void CPictureEx::OnDestroy()
{
    // The window still exists during WM_DESTROY, so KillTimer works. The picture stays loaded.
    Stop();
    CStatic::OnDestroy();
}

BOOL CPictureEx::OnEraseBkgnd(CDC* pDC)
{
    if (m_pFrames == nullptr)
        return CStatic::OnEraseBkgnd(pDC);
    // Reports the background as erased, because OnPaint covers it anyway and erasing first would
    // flicker.
    return TRUE;
}

void CPictureEx::OnPaint()
{
    if (m_pFrames == nullptr)
    {
        // The static paints itself. This has to come before a CPaintDC exists, whose BeginPaint
        // would use up the update region.
        Default();
        return;
    }
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    dc.FillSolidRect(&rect, m_crBack);
    Render(&dc);
}
