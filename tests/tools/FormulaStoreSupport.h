/*
 * Builds formula records, trading conditions and whole store images by hand, and gives each test a
 * user folder, a session object and a box recorder of its own. Scramble and MakeImage together
 * make a SelfIndex.dat for the store to load; ReadFile and Unscramble take the saved file back to
 * a plain image that can be compared byte for byte. The fixture swaps the global session pointer
 * and resets the global list of indicator names before each test body, so a store should be
 * created only after SetUp has run.
 */
#pragma once
// What the formula store's tests share: a temporary user directory with
// Data\SelfFunc, the Chinese language library, recorded message boxes, a
// login library with or without the formula right, formula records made by
// hand and a scramble written from its rules here (not the store's).
#include "SelfFormulaMgr.h"

#include "FormulaScramble.h"
#include "LanguageScope.h"
#include "ModalAnswerer.h"
#include "Portvale.h"
#include "UserDirScope.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace formulatest
{
inline CBaseIndexSet MakeFormula(const char* pszName, int nKind, const char* pszText, bool bSystem = false,
                                 std::vector<int> values = {})
{
    // The whole record is cleared because MakeImage copies its raw bytes: a stray byte behind a
    // short name would spoil the comparison with the saved file.
    CBaseIndexSet record;
    memset(&record, 0, sizeof(record));
    // One byte less than the field is copied, so a long name is cut and stays terminated. A test
    // that needs a name filling the field must copy it in afterwards.
    strncpy(record.m_szName, pszName, sizeof(record.m_szName) - 1);
    record.m_byKind = BYTE(nKind);
    strncpy(record.m_szFormula, pszText, sizeof(record.m_szFormula) - 1);
    // Values past the fourth are ignored and missing ones stay zero: {5, -3} gives 5, -3, 0, 0.
    for (size_t i = 0; i < values.size() && i < 4; i++)
        record.m_nValue[i] = INT16(values[i]);
    record.m_bySystem = bSystem ? 1 : 0;
    return record;
}

inline TradeCondition MakeCondition(const char* pszName, BYTE byFlags, WORD wStopLoss)
{
    TradeCondition condition;
    memset(&condition, 0, sizeof(condition));
    strncpy(condition.m_szName, pszName, sizeof(condition.m_szName) - 1);
    condition.m_byFlags = byFlags;
    condition.m_wStopLoss = wStopLoss;
    return condition;
}

// The scramble as its rules say, written apart from the store's.
inline std::vector<BYTE> Scramble(std::vector<BYTE> data)
{
    // The key repeats every 91 bytes, so byte 91 uses key byte 0 again.
    for (size_t i = 0; i < data.size(); i++)
        data[i] = BYTE(data[i] ^ BYTE(FORMULA_SCRAMBLE_KEY[i % 91]));
    if (!data.empty())
        data[0] = BYTE(data[0] ^ FORMULA_SCRAMBLE_MASK);
    // Each byte takes in the already chained byte before it, so the order must run upwards: 10 20
    // 30 (hex) becomes 10 30 00.
    for (size_t i = 1; i < data.size(); i++)
        data[i] = BYTE(data[i] ^ data[i - 1]);
    return data;
}

inline std::vector<BYTE> Unscramble(const std::vector<BYTE>& scrambled)
{
    std::vector<BYTE> data(scrambled);
    // The steps of Scramble are undone in reverse order. The previous byte comes from the
    // untouched input, since data[i - 1] is already decoded here: 10 30 00 (hex) gives back 10 20
    // 30.
    for (size_t i = 1; i < data.size(); i++)
        data[i] = BYTE(scrambled[i] ^ scrambled[i - 1]);
    if (!data.empty())
        data[0] = BYTE(data[0] ^ FORMULA_SCRAMBLE_MASK);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = BYTE(data[i] ^ BYTE(FORMULA_SCRAMBLE_KEY[i % 91]));
    return data;
}

// A plain image built by hand: the header, the formulas (kind order as
// given) and the conditions.
inline std::vector<BYTE> MakeImage(const std::vector<CBaseIndexSet>& formulas,
                                   const std::vector<TradeCondition>& conditions)
{
    // The header is four 16-bit counts, low byte first, then the number of conditions in byte 8;
    // byte 9 stays zero.
    std::vector<BYTE> image(10, 0);
    // One pass per kind groups the records by kind while keeping the list's order within each; a
    // record of kind 4 or above is left out.
    for (int nKind = 0; nKind < 4; nKind++)
    {
        WORD wCount = 0;
        for (const CBaseIndexSet& record : formulas)
        {
            if (record.m_byKind != nKind)
                continue;
            const BYTE* p = reinterpret_cast<const BYTE*>(&record);
            image.insert(image.end(), p, p + sizeof(record));
            wCount++;
        }
        image[size_t(nKind) * 2] = BYTE(wCount & 0xFF);
        image[size_t(nKind) * 2 + 1] = BYTE(wCount >> 8);
    }
    image[8] = BYTE(conditions.size());
    for (const TradeCondition& condition : conditions)
    {
        const BYTE* p = reinterpret_cast<const BYTE*>(&condition);
        image.insert(image.end(), p, p + sizeof(condition));
    }
    return image;
}

inline std::string Gbk(const char* psz)
{
    return psz;
}

// The program folder's shipped formula files (the build's Data\SelfFunc).
inline std::string ShippedFolder()
{
    return testsupport::LanguageScope::ProgramFolder() + "Data\\SelfFunc\\";
}

class FormulaStoreTest : public ::testing::Test
{
protected:
    testsupport::UserDirScope m_userDir{L"formulas", {L"Data\\SelfFunc", L"Data\\System"}};
    testsupport::LanguageScope m_language;
    CModalRecorder m_recorder;
    // Takes the address of m_recorder, so the recorder must be declared before it.
    CModalAnswerScope m_answers{&m_recorder};
    CPortvale m_session;
    CPortvale* m_pOldSession = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(m_userDir.IsValid());
        ASSERT_TRUE(m_language.Loaded());
        m_pOldSession = GpPortvale;
        GpPortvale = &m_session;
        SetRight(true);
        // The list is a global that outlives each store; a single space is its empty state, to
        // which names are added as "NAME ".
        g_strIndicatorNames = " ";
    }
    void TearDown() override { GpPortvale = m_pOldSession; }

    void SetRight(bool bRight) { m_session.m_FunctionRight = bRight ? 0x01 : 0x00; }

    std::string FolderPath(const char* pszFile) const
    {
        return m_userDir.PathOf((std::string("Data\\SelfFunc\\") + pszFile).c_str());
    }
    std::vector<BYTE> ReadFile(const char* pszFile, bool* pbExists = nullptr) const
    {
        return testsupport::ReadWholeFileBytes(AfxGbkToWide(FolderPath(pszFile).c_str()), pbExists);
    }
    bool WriteFile(const char* pszFile, const std::vector<BYTE>& bytes) const
    {
        return testsupport::WriteWholeFile(AfxGbkToWide(FolderPath(pszFile).c_str()), bytes);
    }
    bool Exists(const char* pszFile) const
    {
        return ::GetFileAttributesW(AfxGbkToWide(FolderPath(pszFile).c_str()).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // The shipped library files (and Fun2.dat) in the user's folder.
    void CopyShippedLibrary(bool bFormulas = false)
    {
        for (const char* pszFile : {"Funclass.dat", "Fun.dat", "Fun2.dat", "SelfIndex.dat"})
        {
            // Left out by default, so that a test can write formulas of its own.
            if (!bFormulas && strcmp(pszFile, "SelfIndex.dat") == 0)
                continue;
            const std::vector<BYTE> bytes =
                testsupport::ReadWholeFileBytes(AfxGbkToWide((ShippedFolder() + pszFile).c_str()));
            // A fatal failure here leaves only this helper; the calling test goes on.
            ASSERT_FALSE(bytes.empty()) << pszFile;
            ASSERT_TRUE(WriteFile(pszFile, bytes));
        }
    }
    // The texts of the boxes shown so far (GBK).
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const CModalRecorder::Box& box : m_recorder.m_boxes)
            texts.push_back(std::string(box.m_strText));
        return texts;
    }
    static std::string StringOf(UINT nId)
    {
        CString str;
        str.LoadString(nId);
        return std::string(str);
    }
    static std::string StringOf(UINT nId, const std::string& strPath)
    {
        CString str;
        str.Format(nId, strPath.c_str());
        return std::string(str);
    }
    // The saved image of SelfIndex.dat, unscrambled by the test's own rules.
    std::vector<BYTE> SavedImage() const { return Unscramble(ReadFile("SelfIndex.dat")); }
};
}
