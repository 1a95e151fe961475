/*
 * Drives archive code against memory and hosts quote tests in a real MFC environment. StoreWith
 * and LoadWith run a caller's callback on an archive over a memory file, turning objects into
 * bytes and back. QuoteFixture builds an application object, a visible frame, a language library
 * and a user directory for the test, while a shared recorder collects message boxes. TearDown
 * undoes this with the window first and turns surplus boxes into failures.
 */
#include "QuoteTestSupport.h"

#include "ResourceHandle.h"
#include "WholeFile.h"
#include "String.h"
#include "TextConvert.h"

namespace quotetest
{
Bytes StoreWith(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        // Close flushes the archive's buffer into the file; the length taken below would otherwise
        // miss bytes still held there.
        ar.Close();
    }
    Bytes bytes(file.GetLength());
    file.SeekToBegin();
    if (!bytes.empty())
    {
        EXPECT_EQ(file.Read(bytes.data(), (UINT)bytes.size()), (UINT)bytes.size());
    }
    return bytes;
}

bool LoadWith(const Bytes& bytes, const std::function<void(CArchive&)>& read, size_t* pnConsumed)
{
    // A copy of exactly the bytes: reading past them is an end of file, never
    // a read of the memory behind.
    Bytes copy(bytes);
    CMemFile file(copy.empty() ? NULL : copy.data(), (UINT)copy.size());
    bool bOk = true;
    {
        CArchive ar(&file, CArchive::load, 1);
        try
        {
            read(ar);
        }
        catch (CException* e)
        {
            // MFC exceptions caught by pointer must be released with Delete. Other exception types
            // pass through to the test.
            e->Delete();
            bOk = false;
        }
        if (pnConsumed != nullptr)
            *pnConsumed = (size_t)file.GetPosition();
        // Abort detaches the file without throwing, even after a failed read.
        ar.Abort();
    }
    return bOk;
}

Bytes DefaultFormatBytes()
{
    ByteWriter w;
    w.Raw("v001", 4).U32(15).U32(8).U32(19).U32(18).U8(2).U8(2);
    w.U32(0x0000FF).U32(0x008000).U32(0).U32(0x004080).U32(0xFF0000).U32(0xFFFFFF).U32(0xFFFFFF);
    w.Fixed("Times New Roman", 32).U32(0).F32(16.0f).U8(1).U32(0).U32(0xC0C0C0);
    w.Fixed("Courier New", 32).U32(0).F32(14.0f).U8(2).U32(0).U32(0xFFFFFF).U32(3).U32(0).U32(0).U32(0);
    return w.m_bytes;
}

void QuoteFixture::SetUp()
{
    m_scope.reset(new CModalAnswerScope(&m_recorder));
    m_userDir.reset(new testsupport::UserDirScope(L"QuoteTest"));
    ASSERT_TRUE(m_userDir->IsValid());
    m_strIni = CString(m_userDir->PathOf("Quovex.ini").c_str());
    m_pApp = new CWinApp("报价测试");
    // CWinApp's destructor releases the profile name with free, so the replacement comes from
    // _strdup.
    free(const_cast<LPTSTR>(m_pApp->m_pszProfileName));
    m_pApp->m_pszProfileName = _strdup(m_strIni);

    m_language.reset(new testsupport::LanguageScope("QuovexChinese.dll"));
    m_hLanguage = m_language->Handle();
    ASSERT_NE(m_hLanguage, (HINSTANCE)NULL);

    m_pFrame = new CFrameWnd;
    ASSERT_TRUE(m_pFrame->Create(NULL, "报价测试", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480)));
    m_pFrame->ShowWindow(SW_SHOWNORMAL);
    m_pFrame->UpdateWindow();
    Pump();
}

void QuoteFixture::TearDown()
{
    // DestroyWindow also deletes the frame, through PostNcDestroy, so the pointer is only cleared
    // afterwards.
    if (m_pFrame != nullptr && ::IsWindow(m_pFrame->m_hWnd))
        m_pFrame->DestroyWindow();
    m_pFrame = nullptr;
    Pump();
    m_language.reset();
    m_hLanguage = NULL;
    delete m_pApp;
    m_pApp = nullptr;
    // With one box expected and three recorded, the last two are reported. Boxes removed by
    // TakeBoxes no longer count.
    for (size_t i = m_nExpectedBoxes; i < m_recorder.m_boxes.size(); i++)
        ADD_FAILURE() << "unexpected message box: " << (LPCTSTR)m_recorder.m_boxes[i].m_strText;
    m_scope.reset();
    m_userDir.reset();
}

std::vector<std::string> QuoteFixture::TakeBoxes()
{
    std::vector<std::string> texts;
    for (const auto& box : m_recorder.m_boxes)
        texts.push_back((LPCTSTR)box.m_strText);
    m_recorder.m_boxes.clear();
    return texts;
}

void QuoteFixture::WriteUserFile(const char* pszRelative, const std::string& strContent)
{
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_TRUE(testsupport::WriteWholeFile(m_userDir->PathOf(pszRelative), strContent));
}

std::string QuoteFixture::LangString(UINT nID)
{
    CString str;
    str.LoadString(nID);
    return (LPCTSTR)str;
}

void Click(CWnd* pWnd, CPoint pt, UINT nMessageDown, UINT nMessageUp)
{
    // SendMessage returns after the handler has run, so no Pump is needed between press and
    // release.
    pWnd->SendMessage(nMessageDown, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    pWnd->SendMessage(nMessageUp, 0, MAKELPARAM(pt.x, pt.y));
}

void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
    {
        // The quit message is consumed, not posted again, and later messages stay queued.
        if (msg.message == WM_QUIT)
            break;
        if (!CWnd::WalkPreTranslateTree(NULL, &msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}
} // namespace quotetest
