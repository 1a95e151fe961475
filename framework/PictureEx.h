#pragma once
// CPictureEx: an animated GIF in a static control. Subclass the static
// (DDX_Control or SubclassDlgItem), Load the GIF from a resource, then Draw:
// the frames follow one another on a window timer of the control, each shown
// for its own delay, for as long as the window lives.
//
// Frames, delays, transparency and disposal come from the system's imaging
// component (its GIF decoder and the frames' metadata: the indexed pixels
// with their palette, /grctlext/Delay, /grctlext/Disposal,
// /grctlext/TransparencyFlag and /grctlext/TransparentColorIndex,
// /imgdesc/Left and /imgdesc/Top). Before the decoder sees the data, its block
// structure is walked through its lengths (header, colour tables, every
// sub-block, the trailer): a truncated or malformed file loads as FALSE and
// nothing is read beyond the resource.
//
// The frames are laid over a canvas of the GIF's screen size: a frame's
// transparent pixels leave the canvas as it is; after its delay a frame with
// disposal 2 gives its rectangle back to the background, one with disposal 3
// puts the canvas back as it was before the frame; the others stay. The
// canvas starts transparent at the first frame of each round, and a
// transparent pixel shows the background colour (the button face unless set).
// A delay below 2/100 s counts as 1/10 s.
#include "FrameworkDefs.h"
#include "Static.h"

#include <vector>

class CDC;
struct CPictureExFrames;

class FWAPI CPictureEx : public CStatic
{
    DECLARE_DYNAMIC(CPictureEx)
public:
    CPictureEx();
    virtual ~CPictureEx();

    // A GIF resource of the module (lpszName may be MAKEINTRESOURCE). A load
    // that fails keeps the picture loaded before.
    BOOL Load(HMODULE hModule, LPCTSTR lpszName, LPCTSTR lpszType);
    BOOL Load(HMODULE hModule, UINT nResourceId, LPCTSTR lpszType)
    {
        return Load(hModule, MAKEINTRESOURCE(nResourceId), lpszType);
    }
    // GIF bytes of the caller (read within nSize only).
    BOOL LoadFromMemory(const BYTE* pData, size_t nSize);
    // Shows the first frame and starts the animation; FALSE without a picture or window.
    BOOL Draw();
    void Stop();
    void UnLoad();

    BOOL IsLoaded() const;
    BOOL IsAnimating() const { return m_bAnimating; }
    int GetFrameCount() const;
    int GetCurrentFrame() const { return m_nCurrentFrame; }
    // Milliseconds the frame is shown.
    UINT GetFrameDelay(int nFrame) const;
    int GetFrameDisposal(int nFrame) const;
    CSize GetSize() const;
    void SetBkColor(COLORREF crBack);
    COLORREF GetBkColor() const { return m_crBack; }
    // The colour the current picture shows at (x, y) of the GIF's screen.
    COLORREF GetPicturePixel(int x, int y) const;
    // Draws the current picture at (0, 0).
    void Render(CDC* pDC) const;

    // Largest screen the control takes, in pixels per side.
    enum
    {
        MAX_SIDE = 4096,
        MAX_FRAMES = 2048
    };

protected:
    void ShowFrame(int nFrame);
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

    CPictureExFrames* m_pFrames;
    int m_nCurrentFrame;
    BOOL m_bAnimating;
    COLORREF m_crBack;
    DECLARE_MESSAGE_MAP()
};
