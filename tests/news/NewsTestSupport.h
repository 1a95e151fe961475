#pragma once
// What the news tests share: a user directory of the test's own with the news
// folders and (when asked) an empty news database, the test's own current
// directory (where the database log goes), every message box recorded, and
// title records built the way the server sends them.
#include "NewsManager.h"
#include "NewsRecords.h"
#include "NewsSet.h"

#include "ModalAnswerer.h"
#include "TempFolder.h"
#include "UserDirScope.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

namespace newstest
{
// The current directory moved into a folder of the test's own while it lives.
class CurrentDirScope
{
public:
    CurrentDirScope() : m_folder(L"newscwd")
    {
        ::GetCurrentDirectoryW(MAX_PATH, m_szOld);
        ::SetCurrentDirectoryW(m_folder.Wide().c_str());
    }
    ~CurrentDirScope() { ::SetCurrentDirectoryW(m_szOld); }
    const tempfolder::TempFolder& Folder() const { return m_folder; }
    // The database log's whole text.
    std::string Log() const { return testsupport::ReadWholeFile(m_folder.File(L"CorvilNews.log")); }
    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        const std::string strLog = Log();
        size_t nStart = 0;
        while (nStart < strLog.size())
        {
            size_t nEnd = strLog.find("\r\n", nStart);
            if (nEnd == std::string::npos)
            {
                lines.push_back(strLog.substr(nStart));
                break;
            }
            lines.push_back(strLog.substr(nStart, nEnd - nStart));
            nStart = nEnd + 2;
        }
        return lines;
    }

private:
    tempfolder::TempFolder m_folder;
    wchar_t m_szOld[MAX_PATH];
};

// One title as a record and its text.
struct Title
{
    INT32 daydate;
    INT32 daytime;
    INT32 num;
    INT32 important;
    const char* type;
    const char* title;
    INT32 contentmark;
    BYTE newssource;
    const char* stkcode;
};

// The 76-byte head of a title and its text appended to a sequence.
// Every message queued for this thread, handled (posted layouts and scrolls among them).
inline void DrainMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

inline void AppendTitle(std::string& strSequence, const Title& t)
{
    NewsTitleRecord head;
    memset(&head, 0, sizeof(head));
    head.daydate = t.daydate;
    head.daytime = t.daytime;
    head.num = t.num;
    head.important = t.important;
    head.newssource = t.newssource;
    memcpy(head.stkcode, t.stkcode, strnlen(t.stkcode, sizeof(head.stkcode) - 1));
    head.newsKey = (t.num << 1) | (t.important & 1);
    head.contentmark = t.contentmark;
    memcpy(head.type, t.type, strnlen(t.type, sizeof(head.type) - 1));
    head.titleLength = (short)strlen(t.title);
    strSequence.append(reinterpret_cast<const char*>(&head), sizeof(head));
    strSequence.append(t.title);
}

inline std::string Sequence(const std::vector<Title>& titles)
{
    std::string str;
    for (const Title& t : titles)
        AppendTitle(str, t);
    return str;
}

// A title record read back from a query's output.
struct ReadTitle
{
    NewsTitleRecord head;
    std::string title;
};

inline std::vector<ReadTitle> ParseTitles(const BYTE* p, int n)
{
    std::vector<ReadTitle> titles;
    int nOffset = 0;
    while (nOffset + NEWS_TITLE_HEAD_SIZE <= n)
    {
        ReadTitle t;
        memcpy(&t.head, p + nOffset, sizeof(t.head));
        t.title.assign(reinterpret_cast<const char*>(p + nOffset + NEWS_TITLE_HEAD_SIZE), t.head.titleLength);
        titles.push_back(t);
        nOffset += NEWS_TITLE_HEAD_SIZE + t.head.titleLength;
    }
    return titles;
}

inline NewsQueryRecord Query(const char* pszExpression, const char* pszKeyword = "", const char* pszCode = "",
                             INT32 nFrom = 0, INT32 nTo = 0)
{
    NewsQueryRecord query;
    memset(&query, 0, sizeof(query));
    memcpy(query.expression, pszExpression, strnlen(pszExpression, sizeof(query.expression)));
    memcpy(query.keyword, pszKeyword, strnlen(pszKeyword, sizeof(query.keyword)));
    memcpy(query.code, pszCode, strnlen(pszCode, sizeof(query.code)));
    query.dateFrom = nFrom;
    query.dateTo = nTo;
    return query;
}

// A user directory with Data\News\Content (and the empty database when asked),
// the current directory of the test's own and the message boxes recorded.
class NewsFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(L"news", true)); }
    void TearDown() override
    {
        m_pManager.reset();
        m_scope.reset();
        m_user.reset();
        m_cwd.reset();
    }

    void Start(const wchar_t* pszPrefix, bool bDatabase)
    {
        m_cwd.reset(new CurrentDirScope);
        m_scope.reset(new CModalAnswerScope(&m_recorder));
        m_user.reset(new testsupport::UserDirScope(pszPrefix, {L"Data\\News\\Content", L"Data\\News\\Config"}));
        ASSERT_TRUE(m_user->IsValid());
        if (bDatabase)
        {
            ASSERT_TRUE(Gf_CreateNewsDatabase(DatabasePath().c_str()));
        }
    }

    std::string DatabasePath() const { return m_user->PathOf("Data\\News\\Content\\Zozaduve.kdf"); }
    std::wstring WideDatabasePath() const { return m_user->WidePathOf(L"Data\\News\\Content\\Zozaduve.kdf"); }

    CNewsManager& Manager()
    {
        if (m_pManager == nullptr)
            m_pManager.reset(new CNewsManager);
        return *m_pManager;
    }

    int Save(int nDay, const std::vector<Title>& titles)
    {
        const std::string str = Sequence(titles);
        return Manager().SaveDayTitles(nDay, reinterpret_cast<const BYTE*>(str.data()), (int)str.size());
    }

    std::vector<ReadTitle> Get(const NewsQueryRecord& query, bool bAscending = true, int* pnResult = nullptr)
    {
        std::vector<BYTE> output(1 << 20);
        int n = Manager().GetNewsTitle(&query, output.data(), (int)output.size(), bAscending);
        if (pnResult != nullptr)
            *pnResult = n;
        return n > 0 ? ParseTitles(output.data(), n) : std::vector<ReadTitle>();
    }

    std::vector<INT32> Nums(const std::vector<ReadTitle>& titles)
    {
        std::vector<INT32> nums;
        for (const ReadTitle& t : titles)
            nums.push_back(t.head.num);
        return nums;
    }

    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const auto& box : m_recorder.m_boxes)
            texts.push_back((LPCTSTR)box.m_strText);
        return texts;
    }

    CModalRecorder m_recorder;
    std::unique_ptr<CurrentDirScope> m_cwd;
    std::unique_ptr<CModalAnswerScope> m_scope;
    std::unique_ptr<testsupport::UserDirScope> m_user;
    std::unique_ptr<CNewsManager> m_pManager;
};
} // namespace newstest
