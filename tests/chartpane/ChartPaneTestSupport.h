#pragma once
// What the chart pane tests share: a user directory with Data\Graph and the
// standard goods, and the fixture of the chart tests (a frame and a pane window).
#include "ChartTestSupport.h"
#include "HistoryTestSupport.h"
#include "WholeFile.h"

#include "File.h"
#include "GraphPane.h"
#include "MemFile.h"

#include <string>
#include <vector>

namespace panetest
{
// A chart fixture whose user directory holds Data\Graph.
class PaneFixture : public charttest::ChartFixture
{
protected:
    std::unique_ptr<historytest::ModelScope> m_model;

    void SetUp() override
    {
        m_model.reset(new historytest::ModelScope);
        ::CreateDirectoryA(m_model->PathOf("Data\\Graph").c_str(), NULL);
        charttest::ChartFixture::SetUp();
    }
    void TearDown() override
    {
        charttest::ChartFixture::TearDown();
        m_model.reset();
    }
    // Graphs laid out and painted once on the screen (their plots measured).
    void ShowGraphs()
    {
        CRect rc(0, 0, kClientWidth, kClientHeight);
        m_pPane->LayoutGraphs(&rc, FALSE);
        m_pApp->m_pMainWnd = m_pFrame;
        ShowOnTopWithFocus();
        m_pPane->InvalidateRect(NULL, TRUE);
        m_pPane->UpdateWindow();
        testsupport::PumpFor(20);
    }
    std::string GraphFile(const char* pszName) const { return m_model->PathOf((std::string("Data\\Graph\\") + pszName).c_str()); }
};

// The bytes a storing archive gets from a writer.
template <class Writer> std::vector<BYTE> StoredBytes(Writer write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes((size_t)file.GetLength());
    file.SeekToBegin();
    file.Read(bytes.data(), (UINT)bytes.size());
    return bytes;
}

// The bytes of a pane's settings (SerializeDisplay storing).
inline std::vector<BYTE> DisplayBytes(CGraphPane& pane)
{
    return StoredBytes([&](CArchive& ar) { pane.SerializeDisplay(ar); });
}

inline void WriteFileBytes(const std::string& strPath, const std::vector<BYTE>& bytes)
{
    FILE* f = fopen(strPath.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

inline std::vector<BYTE> ReadFileBytes(const std::string& strPath)
{
    std::vector<BYTE> bytes;
    FILE* f = fopen(strPath.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    int c;
    while ((c = fgetc(f)) != EOF)
        bytes.push_back((BYTE)c);
    fclose(f);
    return bytes;
}

inline bool FileExists(const std::string& strPath)
{
    return ::GetFileAttributesA(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}
} // namespace panetest
