#pragma once
// CBoundedReader: reads bytes that came from outside (a reply, a pushed packet,
// a file image, a resource template) within their length. It holds a pointer,
// a length and a position; numbers are little-endian.
//
// A read that does not fit fails: it returns false, gives 0 (or an empty text),
// leaves the position where it was and sets a sticky flag. A caller checks each
// result, or makes a run of reads and asks HasFailed once (the cheaper form on
// hot paths). Nothing is ever read at or past the end of the buffer.
//
// Header-only, so that the reads inline into the decoders that use them.
#include "FrameworkDefs.h"

#include <stddef.h>
#include <string.h>
#include <string>

class CBoundedReader
{
public:
    CBoundedReader() : m_pData(NULL), m_nLength(0), m_nPos(0), m_bFailed(false) {}
    // A null pointer reads as an empty buffer.
    CBoundedReader(const void* pData, size_t nLength)
        : m_pData(static_cast<const BYTE*>(pData)), m_nLength(pData != NULL ? nLength : 0), m_nPos(0), m_bFailed(false)
    {
    }

    size_t GetLength() const { return m_nLength; }
    size_t GetPosition() const { return m_nPos; }
    size_t GetRemaining() const { return m_nLength - m_nPos; }
    bool IsAtEnd() const { return m_nPos == m_nLength; }
    bool CanRead(size_t nBytes) const { return nBytes <= m_nLength - m_nPos; }
    // The byte at the position (for a caller that copies what CanRead allowed).
    const BYTE* GetCurrent() const { return m_pData + m_nPos; }
    // Set by the first read that did not fit; only a new reader clears it.
    bool HasFailed() const { return m_bFailed; }

    // Moves to nPos (at most the length).
    bool Seek(size_t nPos)
    {
        if (nPos > m_nLength)
            return Fail();
        m_nPos = nPos;
        return true;
    }
    bool Skip(size_t nBytes)
    {
        if (!CanRead(nBytes))
            return Fail();
        m_nPos += nBytes;
        return true;
    }
    // Moves to the next multiple of nBoundary counted from the start.
    bool Align(size_t nBoundary)
    {
        size_t nRest = m_nPos % nBoundary;
        return nRest == 0 || Skip(nBoundary - nRest);
    }

    bool ReadU8(BYTE& by)
    {
        if (!CanRead(1))
        {
            by = 0;
            return Fail();
        }
        by = m_pData[m_nPos++];
        return true;
    }
    bool ReadU16(WORD& w)
    {
        if (!CanRead(2))
        {
            w = 0;
            return Fail();
        }
        w = U16(m_pData + m_nPos);
        m_nPos += 2;
        return true;
    }
    bool ReadI16(short& n)
    {
        WORD w;
        bool bOk = ReadU16(w);
        n = short(w);
        return bOk;
    }
    bool ReadU32(DWORD& dw)
    {
        if (!CanRead(4))
        {
            dw = 0;
            return Fail();
        }
        dw = U32(m_pData + m_nPos);
        m_nPos += 4;
        return true;
    }
    bool ReadI32(INT32& n)
    {
        DWORD dw;
        bool bOk = ReadU32(dw);
        n = INT32(dw);
        return bOk;
    }
    // nBytes into pBuffer; nothing is copied when they do not all fit.
    bool ReadBytes(void* pBuffer, size_t nBytes)
    {
        if (!CanRead(nBytes))
            return Fail();
        memcpy(pBuffer, m_pData + m_nPos, nBytes);
        m_nPos += nBytes;
        return true;
    }
    // A plain fixed-size record as it lies in the buffer.
    template <class T>
    bool ReadRecord(T& record)
    {
        return ReadBytes(&record, sizeof(T));
    }

    // Reads at nOffset from the start, the position unchanged.
    bool ReadU16At(size_t nOffset, WORD& w)
    {
        if (nOffset > m_nLength || m_nLength - nOffset < 2)
        {
            w = 0;
            return Fail();
        }
        w = U16(m_pData + nOffset);
        return true;
    }
    bool ReadU32At(size_t nOffset, DWORD& dw)
    {
        if (nOffset > m_nLength || m_nLength - nOffset < 4)
        {
            dw = 0;
            return Fail();
        }
        dw = U32(m_pData + nOffset);
        return true;
    }

    // A text that ends in a zero byte: its first byte and its length without the
    // zero; the position moves past the zero. Without a zero before the end the
    // read fails (pszText NULL, length 0).
    bool ReadText(const char*& pszText, size_t& nTextLength)
    {
        const void* pZero = m_nPos < m_nLength ? memchr(m_pData + m_nPos, 0, m_nLength - m_nPos) : NULL;
        if (pZero == NULL)
        {
            pszText = NULL;
            nTextLength = 0;
            return Fail();
        }
        pszText = reinterpret_cast<const char*>(m_pData + m_nPos);
        nTextLength = size_t(static_cast<const BYTE*>(pZero) - (m_pData + m_nPos));
        m_nPos += nTextLength + 1;
        return true;
    }
    // A UTF-16 text that ends in a zero word (resource templates); pstrText may be
    // NULL to step over it. Nothing is appended when the read fails.
    bool ReadWideText(std::wstring* pstrText)
    {
        size_t nEnd = m_nPos;
        for (;;)
        {
            if (m_nLength - nEnd < 2)
                return Fail();
            if (U16(m_pData + nEnd) == 0)
                break;
            nEnd += 2;
        }
        if (pstrText != NULL)
        {
            for (size_t n = m_nPos; n < nEnd; n += 2)
                pstrText->push_back(wchar_t(U16(m_pData + n)));
        }
        m_nPos = nEnd + 2;
        return true;
    }

private:
    static WORD U16(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
    static DWORD U32(const BYTE* p)
    {
        return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
    }
    bool Fail()
    {
        m_bFailed = true;
        return false;
    }

    const BYTE* m_pData;
    size_t m_nLength;
    size_t m_nPos;
    bool m_bFailed;
};
