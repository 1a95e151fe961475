#pragma once
// Small GIFs for the picture tests, written byte by byte: a 4-colour global
// table and frames whose pixel codes are LZW-coded with a clear code after
// every two pixels (so the code width stays 3 bits).
#include <windows.h>

#include <algorithm>
#include <vector>

namespace picturetest
{
struct TestFrame
{
    int x, y, cx, cy;
    int nDelay; // 1/100 s
    int nDisposal;
    int nTransparent; // -1: none
    std::vector<BYTE> pixels;
};

inline void PutWord(std::vector<BYTE>& out, int n)
{
    out.push_back(static_cast<BYTE>(n));
    out.push_back(static_cast<BYTE>(n >> 8));
}

inline std::vector<BYTE> LzwCodes(const std::vector<BYTE>& pixels)
{
    std::vector<int> codes;
    codes.push_back(4);
    for (size_t i = 0; i < pixels.size(); i++)
    {
        if (i > 0 && i % 2 == 0)
            codes.push_back(4);
        codes.push_back(pixels[i]);
    }
    codes.push_back(5);
    std::vector<BYTE> bytes;
    unsigned nBits = 0, nCount = 0;
    for (int code : codes)
    {
        nBits |= static_cast<unsigned>(code) << nCount;
        nCount += 3;
        while (nCount >= 8)
        {
            bytes.push_back(static_cast<BYTE>(nBits));
            nBits >>= 8;
            nCount -= 8;
        }
    }
    if (nCount > 0)
        bytes.push_back(static_cast<BYTE>(nBits));
    return bytes;
}

// Colours: 0 red, 1 blue, 2 green, 3 white.
inline std::vector<BYTE> MakeGif(int cxScreen, int cyScreen, const std::vector<TestFrame>& frames)
{
    std::vector<BYTE> out = {'G', 'I', 'F', '8', '9', 'a'};
    PutWord(out, cxScreen);
    PutWord(out, cyScreen);
    out.push_back(0x81); // global table of 4 colours
    out.push_back(0);
    out.push_back(0);
    const BYTE palette[12] = {255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 255};
    out.insert(out.end(), palette, palette + 12);
    for (const TestFrame& frame : frames)
    {
        out.push_back(0x21);
        out.push_back(0xF9);
        out.push_back(4);
        out.push_back(static_cast<BYTE>((frame.nDisposal << 2) | (frame.nTransparent >= 0 ? 1 : 0)));
        PutWord(out, frame.nDelay);
        out.push_back(static_cast<BYTE>(frame.nTransparent >= 0 ? frame.nTransparent : 0));
        out.push_back(0);
        out.push_back(0x2C);
        PutWord(out, frame.x);
        PutWord(out, frame.y);
        PutWord(out, frame.cx);
        PutWord(out, frame.cy);
        out.push_back(0);
        out.push_back(2); // code size
        const std::vector<BYTE> data = LzwCodes(frame.pixels);
        for (size_t i = 0; i < data.size(); i += 255)
        {
            const size_t n = std::min<size_t>(255, data.size() - i);
            out.push_back(static_cast<BYTE>(n));
            out.insert(out.end(), data.begin() + i, data.begin() + i + n);
        }
        out.push_back(0);
    }
    out.push_back(0x3B);
    return out;
}

// Three frames on an 8 x 8 screen: red all over with a transparent corner
// (kept), a blue square at (2, 2) with a transparent corner (given back to
// the background afterwards), a green dot at (7, 0).
inline std::vector<BYTE> ThreeFrameGif()
{
    TestFrame first = {0, 0, 8, 8, 5, 1, 3, std::vector<BYTE>(64, 0)};
    first.pixels[0] = 3;
    TestFrame second = {2, 2, 4, 4, 7, 2, 3, std::vector<BYTE>(16, 1)};
    second.pixels[0] = 3;
    TestFrame third = {7, 0, 1, 1, 0, 0, -1, std::vector<BYTE>(1, 2)};
    return MakeGif(8, 8, {first, second, third});
}
}
