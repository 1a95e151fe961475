#pragma once
// What the quote tests share: bytes built by hand (little-endian writers and
// the archive's class tags), storing and loading objects through a memory
// archive, and a fixture with an application (settings in a folder of the
// test), a user directory, the real Simplified language library as the
// resource module, a frame to hold windows, and recorded message boxes.
#include "Archive.h"
#include "FrameWnd.h"
#include "LanguageScope.h"
#include "MemFile.h"
#include "ModalAnswerer.h"
#include "UserDirScope.h"
#include "WinApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quotetest
{
typedef std::vector<BYTE> Bytes;

// Little-endian bytes written by hand.
class ByteWriter
{
public:
    Bytes m_bytes;
    ByteWriter& U8(unsigned n)
    {
        m_bytes.push_back(BYTE(n));
        return *this;
    }
    ByteWriter& U16(unsigned n) { return U8(n & 0xFF).U8((n >> 8) & 0xFF); }
    ByteWriter& U32(unsigned long n) { return U16(n & 0xFFFF).U16((n >> 16) & 0xFFFF); }
    ByteWriter& F32(float f)
    {
        unsigned long n;
        memcpy(&n, &f, 4);
        return U32(n);
    }
    ByteWriter& Raw(const void* p, size_t n)
    {
        const BYTE* pb = (const BYTE*)p;
        m_bytes.insert(m_bytes.end(), pb, pb + n);
        return *this;
    }
    // A zero-padded fixed field.
    ByteWriter& Fixed(const char* psz, size_t n)
    {
        Bytes field(n, 0);
        memcpy(field.data(), psz, std::min(n, strlen(psz)));
        return Raw(field.data(), n);
    }
    // A string with its one-byte length.
    ByteWriter& Str(const char* psz)
    {
        U8((unsigned)strlen(psz));
        return Raw(psz, strlen(psz));
    }
    // A new-class tag: 0xFFFF, schema, name length, name.
    ByteWriter& NewClass(const char* pszName, unsigned nSchema = 0)
    {
        U16(0xFFFF).U16(nSchema).U16((unsigned)strlen(pszName));
        return Raw(pszName, strlen(pszName));
    }
    ByteWriter& Append(const Bytes& bytes) { return Raw(bytes.data(), bytes.size()); }
};

Bytes StoreWith(const std::function<void(CArchive&)>& write);
// Loads from the bytes; false when the archive threw (the exception is deleted),
// and *pnConsumed the bytes the archive took from the file.
bool LoadWith(const Bytes& bytes, const std::function<void(CArchive&)>& read, size_t* pnConsumed = nullptr);

// The default format record as the writer must produce it (164 bytes).
Bytes DefaultFormatBytes();

class QuoteFixture : public ::testing::Test
{
protected:
    CModalRecorder m_recorder;
    std::unique_ptr<CModalAnswerScope> m_scope;
    std::unique_ptr<testsupport::UserDirScope> m_userDir;
    CString m_strIni;
    CWinApp* m_pApp = nullptr;
    CFrameWnd* m_pFrame = nullptr;
    std::unique_ptr<testsupport::LanguageScope> m_language;
    HINSTANCE m_hLanguage = NULL;
    // Boxes the test expected; TearDown reports any others.
    size_t m_nExpectedBoxes = 0;

    void SetUp() override;
    void TearDown() override;
    // Texts of the recorded boxes (GBK), taken out of the record.
    std::vector<std::string> TakeBoxes();
    // A text file under the user directory.
    void WriteUserFile(const char* pszRelative, const std::string& strContent);
    // The string resource of the language library.
    static std::string LangString(UINT nID);
};

// A left-button press and release at a client point.
void Click(CWnd* pWnd, CPoint pt, UINT nMessageDown = WM_LBUTTONDOWN, UINT nMessageUp = WM_LBUTTONUP);
// Dispatches what is queued, through the windows' pre-translation.
void Pump();
} // namespace quotetest
