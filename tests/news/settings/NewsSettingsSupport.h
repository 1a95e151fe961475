/*
 * Puts news panes into a host window for the settings tests and moves their settings in and out as
 * raw bytes. StreamValues feeds BuildStream, which lays the values out through StreamBuilder,
 * while WritePaneStream and ReadPaneStream run a pane's own SerializeStream over memory, so the
 * two sides can be compared byte for byte. The fixture swaps the frame service, the beep and the
 * dialog answers in through globals and the recorder. A test sets m_answer before it sends a
 * command that opens a dialog, and writes the style file before MakePane if the pane is to start
 * from it.
 */
#pragma once
// Shared by the news settings tests: a host window, panes made in it, the
// style stream built by hand, and dialogs answered through the modal seam.
#include "NewsTestSupport.h"

#include "AppMode.h"
#include "LanguageScope.h"
#include "NewsDirectory.h"
#include "NewsPane.h"
#include "NewsPush.h"
#include "Query.h"
#include "QuietFrameService.h"

#include "Archive.h"
#include "MemFile.h"
#include "WinApp.h"
#include "Wnd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace newstest
{
// The news pane stream written by hand, field by field.
struct StreamBuilder
{
    std::string s;
    // Four bytes, lowest first: 255 becomes FF 00 00 00 and the colour 0x112233 becomes 33 22 11
    // 00.
    void Int(int v)
    {
        for (int i = 0; i < 4; i++)
            s += char((unsigned(v) >> (8 * i)) & 0xFF);
    }
    // The structure goes in as it lies in memory, 60 bytes for the ANSI LOGFONT, so any stray byte
    // in it would end up in the stream.
    void Font(const LOGFONT& lf) { s.append(reinterpret_cast<const char*>(&lf), sizeof(lf)); }
    // A fixed-size field, padded with zeros. A text of size bytes or more is cut and leaves no
    // zero end in the field.
    void Field(const char* text, size_t size)
    {
        std::string field(size, '\0');
        memcpy(&field[0], text, strnlen(text, size));
        s += field;
    }
    // One length byte and then the text without a zero end: "600000" is the byte 6 and six digits.
    // This is the form MFC uses for strings shorter than 255 bytes, so longer texts do not belong
    // here.
    void Text(const std::string& text)
    {
        s += char(text.size());
        s += text;
    }
    void Byte(char c) { s += c; }
};

inline LOGFONT MakeFont(int nHeight, const char* pszFace, int nWeight = 400)
{
    LOGFONT lf;
    // Clearing everything first keeps the bytes behind the face name at zero, which byte-for-byte
    // comparisons need, and leaves the last byte of the name as its end, since strncpy copies at
    // most 31.
    memset(&lf, 0, sizeof(lf));
    lf.lfHeight = nHeight;
    lf.lfWeight = nWeight;
    strncpy(lf.lfFaceName, pszFace, LF_FACESIZE - 1);
    return lf;
}

// The values of one stream of the table layout.
struct StreamValues
{
    int nQueryIndex = 2;
    LOGFONT lfTitle = MakeFont(-15, "Arial");
    LOGFONT lfText = MakeFont(-16, "Courier New");
    // In stream order: title text, important titles of today, important older titles, list
    // background. A COLORREF holds red in its lowest byte, so 0x0000FE is a strong red.
    COLORREF crColors[4] = {0x112233, 0x0000FE, 0x00FE00, 0x445566};
    COLORREF crTextBack = 0x010203, crTextFore = 0xF0F1F2;
    std::string strExpression = "GN AND QH";
    std::string strKeyword = "钢铁";
    std::string strCode = "600000";
    int bQueryCaption = 1;
    std::string strCaption = "我的查询";
    int bShowDate = 1, bShowTime = 0;
    int nLineSpace = 3;
    COLORREF crEven = 0x445566, crOdd = 0x202122;
    COLORREF crHeaderText = 0x00C0C0, crHeaderBack = 0x300000;
    LOGFONT lfHeader = MakeFont(-12, "Tahoma", 700);
};

// The stream as the terminal writes it (version 1, marker, every item).
inline std::string BuildStream(const StreamValues& v)
{
    StreamBuilder b;
    b.Int(1);
    b.Int(255);
    b.Int(v.nQueryIndex);
    b.Font(v.lfTitle);
    b.Font(v.lfText);
    for (COLORREF cr : v.crColors)
        b.Int((int)cr);
    b.Int((int)v.crTextBack);
    b.Int((int)v.crTextFore);
    b.Field(v.strExpression.c_str(), 80);
    b.Field(v.strKeyword.c_str(), 80);
    b.Text(v.strCode);
    b.Int(v.bQueryCaption);
    b.Text(v.strCaption);
    b.Int(v.bShowDate);
    b.Int(v.bShowTime);
    b.Int(v.nLineSpace);
    b.Int((int)v.crEven);
    b.Int((int)v.crOdd);
    b.Int((int)v.crHeaderText);
    b.Int((int)v.crHeaderBack);
    b.Font(v.lfHeader);
    return b.s;
}

inline std::string WritePaneStream(CNewsPane& pane)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        pane.SerializeStream(ar, 3);
        // Close flushes the archive's buffer into the file; the length taken below would otherwise
        // miss what is still buffered.
        ar.Close();
    }
    const UINT n = (UINT)file.GetLength();
    std::string bytes(n, '\0');
    file.SeekToBegin();
    if (n > 0)
        file.Read(&bytes[0], n);
    return bytes;
}

// Reads a stream into the pane; false when the framework threw.
inline bool ReadPaneStream(CNewsPane& pane, const std::string& bytes, int nVersion)
{
    // CMemFile wants a writable buffer and works directly on it, so the copy is declared before
    // the file and outlives it.
    std::string copy = bytes;
    CMemFile file(reinterpret_cast<BYTE*>(copy.empty() ? nullptr : &copy[0]), (UINT)copy.size());
    try
    {
        CArchive ar(&file, CArchive::load);
        pane.SerializeStream(ar, nVersion);
        ar.Close();
    }
    catch (CException* e)
    {
        // MFC exceptions caught by pointer are released with Delete, not with the delete operator.
        e->Delete();
        return false;
    }
    return true;
}

// A frame service that gives the news menu's entries and counts menu rewrites.
class CNewsFrameService : public testsupport::CQuietFrameService
{
public:
    std::vector<std::pair<std::string, std::string>> m_entries; // caption, expression
    int m_nMenuRewrites = 0;
    BOOL GetNewsMenuEntry(int nIndex, CString& strCaption, CString& strExpression) override
    {
        if (nIndex < 0 || nIndex >= (int)m_entries.size())
            return FALSE;
        strCaption = m_entries[(size_t)nIndex].first.c_str();
        strExpression = m_entries[(size_t)nIndex].second.c_str();
        return TRUE;
    }
    void UpdateCustomQueryMenu() override { m_nMenuRewrites++; }
};

// News panes in a host window over a user directory of their own; dialogs
// are answered by a function the test sets.
class NewsSettingsFixture : public NewsFixture
{
protected:
    std::unique_ptr<testsupport::LanguageScope> m_language;
    CWnd m_host;
    // The panes that MakePane could create, in order. TearDown destroys those whose window still
    // exists, and the count gives the next child id: 7000, 7001 and so on.
    std::vector<CNewsPane*> m_panes;
    CWinApp* m_pApp = nullptr;
    CNewsFrameService m_frameService;
    CPaneFrameService* m_pOldService = nullptr;
    std::function<BOOL(CWnd*, LPCTSTR, INT_PTR*)> m_answer;
    PFN_NEWS_BEEP m_pfnOldBeep = nullptr;

    static void NoBeep() {}
    static BOOL Answer(CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext)
    {
        auto* pFixture = static_cast<NewsSettingsFixture*>(pContext);
        if (pFixture->m_answer)
            return pFixture->m_answer(pDialog, lpszTemplate, pnResult);
        *pnResult = IDCANCEL;
        return TRUE;
    }

    void SetUp() override
    {
        NewsFixture::SetUp();
        InitNewsDirectory();
        m_language.reset(new testsupport::LanguageScope);
        ASSERT_TRUE(m_language->Loaded());
        if (AfxGetApp() == nullptr)
            m_pApp = new CWinApp("新闻设置测试");
        ASSERT_TRUE(m_host.CreateEx(0, NULL, "news host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                    640, 480, NULL, NULL));
        AfxGetApp()->m_pMainWnd = &m_host;
        m_recorder.m_pfnDialog = Answer;
        m_recorder.m_pDialogContext = this;
        m_pOldService = GpPaneFrameService;
        GpPaneFrameService = &m_frameService;
        m_pfnOldBeep = Gf_SetNewsBeep(NoBeep);
        // The saved queries are a global list, so it is emptied on both sides of a test to keep
        // one test's queries from another.
        FreeNewsQueries();
    }
    void TearDown() override
    {
        for (CNewsPane* p : m_panes)
            if (p->GetSafeHwnd() != NULL)
                p->DestroyWindow();
        m_panes.clear();
        FreeNewsQueries();
        Gf_SetNewsBeep(m_pfnOldBeep);
        GpPaneFrameService = m_pOldService;
        AfxGetApp()->m_pMainWnd = nullptr;
        if (m_host.GetSafeHwnd() != NULL)
            m_host.DestroyWindow();
        Gf_SetAppMode(APPMODE_NOT_LOGGED_IN);
        m_language.reset();
        delete m_pApp;
        m_pApp = nullptr;
        NewsFixture::TearDown();
        InitNewsDirectory();
    }
    // Returns null when the window cannot be created, so callers assert on the result before using
    // it.
    CNewsPane* MakePane(const CRect& rect = CRect(0, 0, 400, 300))
    {
        CNewsPane* pPane = new CNewsPane;
        if (!pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, rect, &m_host, 7000 + (UINT)m_panes.size(), NULL))
            return nullptr;
        m_panes.push_back(pPane);
        return pPane;
    }
    std::string StylePath() const { return m_user->PathOf("Data\\News\\Config\\newsstyles.dis"); }
    std::string ConfigPath(const char* pszName) const
    {
        return m_user->PathOf((std::string("Data\\News\\Config\\") + pszName).c_str());
    }
    // A title pushed into the pane (shown on top).
    static void PushTitle(CNewsPane* pPane, int num, const char* pszTitle)
    {
        // The day, time, type and code are fixed; only the number and the text vary, so titles
        // pushed in one test need different numbers. The packet is a byte 1, the title and a zero
        // byte.
        Title t{20261217, 93000, num, 0, "GN", pszTitle, 1, 1, "600000"};
        std::string packet(1, (char)1);
        AppendTitle(packet, t);
        packet += '\0';
        pPane->OnNewsPushed(1, packet.data(), (int)packet.size());
    }
    std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> texts;
        for (const auto& box : m_recorder.m_boxes)
            texts.push_back((LPCTSTR)box.m_strText);
        return texts;
    }
};
} // namespace newstest
