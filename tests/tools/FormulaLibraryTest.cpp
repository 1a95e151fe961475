// The function library files, the shipped files of the program folder, the
// function file upgrade, and the shipped formulas computed through the store.
#include "FormulaStoreSupport.h"

#include "../analysis/FormulaReference.h"
#include "FormulaFunctions.h"
#include "ToolsIds.h"

#include <cmath>
#include <set>

using namespace formulatest;

namespace
{
// Writes the records one behind the other with no header or count. A reader has to get the number
// of records from the file's size.
std::vector<BYTE> ClassFile(const std::vector<std::pair<int, const char*>>& classes)
{
    std::vector<BYTE> file;
    for (const auto& entry : classes)
    {
        FunctionClassRecord record;
        // With the record zeroed and one byte of the name held back, strncpy leaves a closing NUL
        // even for a name that is too long.
        memset(&record, 0, sizeof(record));
        record.m_byClassId = BYTE(entry.first);
        strncpy(record.m_szName, entry.second, sizeof(record.m_szName) - 1);
        const BYTE* p = reinterpret_cast<const BYTE*>(&record);
        file.insert(file.end(), p, p + sizeof(record));
    }
    return file;
}

// The description stays empty. Names and titles too long for their fields are cut, and their last
// byte stays NUL.
FunctionRecord MakeFunction(int nNumber, int nClass, const char* pszName, const char* pszTitle)
{
    FunctionRecord record;
    memset(&record, 0, sizeof(record));
    record.m_wNumber = WORD(nNumber);
    record.m_byClassId = BYTE(nClass);
    strncpy(record.m_szName, pszName, sizeof(record.m_szName) - 1);
    strncpy(record.m_szTitle, pszTitle, sizeof(record.m_szTitle) - 1);
    return record;
}

std::vector<BYTE> FunctionFile(const std::vector<FunctionRecord>& records)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(records.data());
    return std::vector<BYTE>(p, p + records.size() * sizeof(FunctionRecord));
}

std::vector<FunctionRecord> FunctionsOf(const std::vector<BYTE>& file)
{
    // A part of a record at the end is dropped by the division, so a test has to check the number
    // of records it gets.
    std::vector<FunctionRecord> records(file.size() / sizeof(FunctionRecord));
    memcpy(records.data(), file.data(), records.size() * sizeof(FunctionRecord));
    return records;
}

// n records numbered 0 to n - 1 (the last closes the file).
std::vector<FunctionRecord> NumberedFunctions(int nCount)
{
    std::vector<FunctionRecord> records;
    for (int i = 0; i < nCount; i++)
        records.push_back(
            MakeFunction(i, i / 50, ("F" + std::to_string(i)).c_str(), ("T" + std::to_string(i)).c_str()));
    return records;
}
}

TEST_F(FormulaStoreTest, LibraryFilesListAllButTheirClosingRecord)
{
    std::vector<std::pair<int, const char*>> classes;
    // Ten records, of which the last closes the file, so nine are listed. One has a name of its
    // own for the search.
    for (int i = 0; i < 10; i++)
        classes.push_back({i, i == 3 ? "Logic" : "class"});
    ASSERT_TRUE(WriteFile("Funclass.dat", ClassFile(classes)));
    // Class 1 in two runs: the first run counts.
    ASSERT_TRUE(
        WriteFile("Fun.dat", FunctionFile({MakeFunction(0, 0, "CLOSE", "收盘价"), MakeFunction(1, 1, "REF", "引用"),
                                           MakeFunction(2, 1, "MA", "均线"), MakeFunction(3, 2, "STD", "标准差"),
                                           MakeFunction(4, 1, "EMA", "指数"), MakeFunction(5, 7, "END", "尾")})));
    // With this mark in the folder the upgrade leaves Fun.dat alone, so the hand-built records are
    // loaded as they stand.
    ASSERT_TRUE(WriteFile("Fun2.dat", {'T', 'R', 'U', 'E', 0}));
    CSelfFormulaMgr store;
    ASSERT_EQ(1, store.LoadFunctionClasses());
    ASSERT_EQ(1, store.LoadFunctions());
    BYTE byCount = 0;
    ASSERT_NE(nullptr, store.GetFunctionClasses(&byCount));
    EXPECT_EQ(9, byCount);
    // The case of the letters does not matter, but the name must match whole: "log" finds nothing.
    EXPECT_EQ(3, store.FindFunctionClass("logic")->m_byClassId);
    EXPECT_EQ(nullptr, store.FindFunctionClass("log"));
    WORD wCount = 0;
    const FunctionRecord* pRun = store.GetFunctionsOfClass(1, &wCount);
    ASSERT_NE(nullptr, pRun);
    EXPECT_STREQ("REF", pRun->m_szName);
    // REF and MA. EMA is of class 1 too, but STD of class 2 stands between and ends the run.
    EXPECT_EQ(2, wCount);
    // The closing record is never listed or found.
    EXPECT_EQ(nullptr, store.GetFunctionsOfClass(7, &wCount));
    EXPECT_EQ(0, wCount);
    EXPECT_EQ(nullptr, store.FindFunctionByName("END"));
    EXPECT_STREQ("MA", store.FindFunctionByName("ma")->m_szName);
    EXPECT_STREQ("MA", store.FindFunctionByTitle("均线")->m_szName);
    // The first character of a title is not enough.
    EXPECT_EQ(nullptr, store.FindFunctionByTitle("均"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FormulaStoreTest, EmptyOrMissingLibraryFilesFailTheLoad)
{
    struct Case
    {
        const char* pszFile;
        std::vector<BYTE> content; // empty: the file is missing or short
        bool bWrite;
    } cases[] = {{"Funclass.dat", {}, true},
                 {"Funclass.dat", std::vector<BYTE>(31, 1), true},
                 {"Funclass.dat", {}, false},
                 {"Fun.dat", {}, true},
                 {"Fun.dat", {}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszFile) + " " + std::to_string(c.content.size()) + " " + std::to_string(c.bWrite));
        // A fresh copy for each case also puts back the file that the case before had emptied or
        // deleted. The argument true brings the shipped SelfIndex.dat along.
        CopyShippedLibrary(true);
        if (c.bWrite)
        {
            ASSERT_TRUE(WriteFile(c.pszFile, c.content));
        }
        else
            ASSERT_TRUE(::DeleteFileW(AfxGbkToWide(FolderPath(c.pszFile).c_str()).c_str()));
        // Taken before the store exists. It is compared after the inner block, when the end of the
        // store has had its chance to save.
        const std::vector<BYTE> formulas = ReadFile("SelfIndex.dat");
        m_recorder.m_boxes.clear();
        {
            CSelfFormulaMgr store;
            EXPECT_EQ(0, store.Load());
            EXPECT_EQ(std::vector<std::string>{StringOf(IDS_FORMULA_READ_ERROR, FolderPath(c.pszFile))}, Boxes());
        }
        // A store that failed to load leaves the formula file alone.
        EXPECT_EQ(formulas, ReadFile("SelfIndex.dat"));
    }
}

TEST_F(FormulaStoreTest, TheShippedFilesHoldTheLibraryAndTheSystemFormulas)
{
    CopyShippedLibrary(true);
    // The mark is the word TRUE with its NUL, five bytes.
    EXPECT_EQ((std::vector<BYTE>{'T', 'R', 'U', 'E', 0}), ReadFile("Fun2.dat"));
    CSelfFormulaMgr store;
    ASSERT_EQ(1, store.Load());
    EXPECT_TRUE(Boxes().empty());
    // The upgrade left Fun.dat alone.
    BYTE byClasses = 0;
    const FunctionClassRecord* pClasses = store.GetFunctionClasses(&byClasses);
    ASSERT_EQ(6, byClasses);
    const char* const pszClasses[] = {"行情数据", "引用函数", "统计函数", "逻辑函数", "数学函数", "指标函数"};
    for (int i = 0; i < 6; i++)
    {
        EXPECT_EQ(i, pClasses[i].m_byClassId);
        EXPECT_STREQ(pszClasses[i], pClasses[i].m_szName);
    }
    // One record per library function, in the library's order, with unique titles.
    std::set<std::string> titles;
    for (int i = 0; i < FORMULA_FUNCTION_COUNT; i++)
    {
        const FormulaFunctionInfo& info = g_formulaFunctions[i];
        const FunctionRecord* pRecord = store.FindFunctionByName(info.pszName);
        ASSERT_NE(nullptr, pRecord) << info.pszName;
        // The record's number is the function's index in g_formulaFunctions, so a change of order
        // in that table needs the same change in Fun.dat.
        EXPECT_EQ(i, pRecord->m_wNumber);
        EXPECT_EQ(info.byClass, pRecord->m_byClassId) << info.pszName;
        // insert gives false for a title seen before. FindFunctionByTitle could not tell two such
        // functions apart.
        EXPECT_TRUE(titles.insert(pRecord->m_szTitle).second) << pRecord->m_szTitle;
        EXPECT_NE(0u, strlen(pRecord->m_szDescription));
        if (info.pszAlias != nullptr)
        {
            // A function with a second name must tell the user so in its description.
            EXPECT_NE(nullptr, strstr(pRecord->m_szDescription, info.pszAlias)) << info.pszName;
        }
        // Each record names a function of the keyword list.
        EXPECT_NE(nullptr, strstr(lpszFun, (std::string(" ") + pRecord->m_szName + " ").c_str()));
    }
    WORD wAll = 0;
    for (BYTE c = 0; c < 6; c++)
    {
        WORD wRun = 0;
        store.GetFunctionsOfClass(c, &wRun);
        wAll = WORD(wAll + wRun);
    }
    // GetFunctionsOfClass counts the first run of a class alone. The six runs add up to all
    // functions only if no class is split in the file.
    EXPECT_EQ(FORMULA_FUNCTION_COUNT, wAll);
    const FunctionRecord* pVolUnit = store.FindFunctionByName("VOLUNIT");
    WORD wCount = 0;
    const FunctionRecord* pFirst = store.GetFunctionsOfClass(0, &wCount);
    // VOLUNIT is the eleventh record, counted from the first of class 0, and EXCHRT comes next.
    // These are the places where the upgrade puts the two in an older file.
    ASSERT_EQ(pFirst + 10, pVolUnit);
    EXPECT_STREQ("量比", pVolUnit[0].m_szTitle);
    EXPECT_STREQ("取得该周期内的量比。", pVolUnit[0].m_szDescription);
    EXPECT_STREQ("EXCHRT", pVolUnit[1].m_szName);
    EXPECT_STREQ("换手率", pVolUnit[1].m_szTitle);
    EXPECT_STREQ("取得该周期内的换手率。", pVolUnit[1].m_szDescription);

    // The system formulas: kind 0 in their order, every one correct.
    WORD wIndicators = 0;
    const CBaseIndexSet* pIndicators = store.GetFormulas(0, &wIndicators);
    std::vector<std::string> expected;
    for (const formularef::SystemFormula& formula : formularef::SystemFormulas())
    {
        const CBaseIndexSet* pRecord = store.FindFormula(formula.pszName, BYTE(formula.nKind));
        ASSERT_NE(nullptr, pRecord) << formula.pszName;
        // The names of kind 0 are gathered in the order of the reference, to compare with the
        // order of the store further down.
        if (formula.nKind == 0)
            expected.push_back(formula.pszName);
        EXPECT_EQ(formula.Text(), std::string(pRecord->m_szFormula));
        EXPECT_NE(0, pRecord->m_bySystem);
        EXPECT_NE(0u, strlen(pRecord->m_szDescription));
        for (int i = 0; i < formula.nParams; i++)
        {
            EXPECT_STREQ(formula.params[i].pszName, pRecord->m_szParamNames[i]);
            EXPECT_EQ(formula.params[i].nValue, pRecord->m_nValue[i]);
            EXPECT_EQ(formula.params[i].nLower, pRecord->m_nLower[i]);
            EXPECT_EQ(formula.params[i].nUpper, pRecord->m_nUpper[i]);
            // The step is 1 for the parameters of QvxProm and 0 for those of the others.
            EXPECT_EQ(strcmp(formula.pszName, "QvxProm") == 0 ? 1 : 0, pRecord->m_nStep[i]);
        }
        WORD wEnd = 0, wLength = 0;
        // Each shipped text has to pass the store's own check. If one fails, the message gives the
        // store's last error.
        EXPECT_NE(0, store.IsPassExamine(pRecord, wEnd, wLength))
            << formula.pszName << std::string(store.GetLastError());
    }
    // The loop above finds each reference formula in the store; this also rules out an extra
    // indicator in the file.
    EXPECT_EQ(expected.size(), size_t(wIndicators));
    // Bounded by both sizes, because the check above lets the test go on when they differ.
    for (size_t i = 0; i < expected.size() && i < wIndicators; i++)
        EXPECT_EQ(expected[i], pIndicators[i].m_szName);
    EXPECT_STREQ("均线", store.FindFormula("MA", 0)->m_szDescription);
    EXPECT_STREQ("KD交叉", store.FindFormula("QvxProm", 2)->m_szDescription);
    EXPECT_EQ(0, store.GetTradeConditionCount());
}

TEST_F(FormulaStoreTest, ShippedIndicatorsComputeTheReferenceValues)
{
    CopyShippedLibrary(true);
    CSelfFormulaMgr store;
    ASSERT_EQ(1, store.Load());
    const std::vector<formularef::Bar> bars = formularef::MakeBars(80);
    for (const formularef::LineReference& reference : formularef::LineReferences())
    {
        SCOPED_TRACE(std::string(reference.pszFormula) + "." + reference.pszLine);
        WORD wLines = 0;
        const FormulaLineInfo* pLines = store.GetFormulaLines(reference.pszFormula, &wLines, nullptr);
        ASSERT_NE(nullptr, pLines);
        ASSERT_LT(reference.nLine, int(wLines));
        EXPECT_STREQ(reference.pszLine, pLines[reference.nLine].m_szName);
        // Each bar has a row of one float per line and one more. The fill of -1 makes an unwritten
        // place differ from the mark for "no value".
        std::vector<float> values(bars.size() * (size_t(wLines) + 1), -1.0f);
        WORD wReach = 0;
        // The bars go in through a cast, so formularef::Bar must keep the same layout as
        // CPeriodRecord.
        ASSERT_EQ(1,
                  store.GetIndexValue(reference.pszFormula, reinterpret_cast<const CPeriodRecord*>(bars.data()),
                                      values.data(), int(bars.size()), 1440, 100.0f, wReach, 0, nullptr, 1, nullptr));
        auto at = [&](int nBar) { return values[size_t(nBar) * (wLines + 1) + size_t(reference.nLine)]; };
        if (reference.nFirst > 0)
        {
            // 2147483648 stands for "no value yet". nFirst is the first bar with a real value, and
            // the bar before it must still have the mark. For nFirst 0 there is no such bar.
            EXPECT_EQ(2147483648.0f, at(reference.nFirst - 1));
        }
        EXPECT_NE(2147483648.0f, at(reference.nFirst));
        // A reference without a number for bar 20 is NaN there, and any comparison with NaN would
        // fail.
        if (!std::isnan(reference.fBar20))
        {
            EXPECT_NEAR(reference.fBar20, at(20), 1e-4);
        }
        EXPECT_NEAR(reference.fBar79, at(79), 1e-4);
    }
    // The signals of the other kinds: QvxProm's buys.
    std::vector<BYTE> signals(bars.size(), 0xEE);
    WORD wReach = 0;
    ASSERT_EQ(1, store.GetIndexValue("QvxProm", reinterpret_cast<const CPeriodRecord*>(bars.data()), signals.data(),
                                     int(bars.size()), 1440, 100.0f, wReach, 2, nullptr, 1, nullptr));
    std::vector<int> buys;
    for (int i = 0; i < int(bars.size()); i++)
    {
        // Bit 0 is the buy signal. The other bits are not looked at here.
        if (signals[size_t(i)] & 0x01)
            buys.push_back(i);
    }
    EXPECT_EQ((std::vector<int>{14, 19, 43, 59, 66}), buys);
    // Missing: 0 and nothing computed.
    EXPECT_EQ(0, store.GetIndexValue("NONE", reinterpret_cast<const CPeriodRecord*>(bars.data()), signals.data(),
                                     int(bars.size()), 1440, 100.0f, wReach, 2, nullptr, 1, nullptr));
}

TEST_F(FormulaStoreTest, TheUpgradeInsertsTheTwoFunctionsOnce)
{
    // The cases are a plain upgrade, three reasons to leave Fun.dat as it is, and a file too short
    // to have a place 10.
    struct Case
    {
        int nRecords;
        bool bMark;       // Fun2.dat is there
        bool bHasVolUnit; // the file names VOLUNIT already
        bool bBlockWork;  // Fun3.dat cannot be written
    } cases[] = {{200, false, false, false},
                 {200, true, false, false},
                 {200, false, true, false},
                 {200, false, false, true},
                 {6, false, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nRecords) + " " + std::to_string(c.bMark) + std::to_string(c.bHasVolUnit) +
                     std::to_string(c.bBlockWork));
        ::DeleteFileW(AfxGbkToWide(FolderPath("Fun2.dat").c_str()).c_str());
        ::RemoveDirectoryW(AfxGbkToWide(FolderPath("Fun3.dat").c_str()).c_str());
        std::vector<FunctionRecord> records = NumberedFunctions(c.nRecords);
        // Written in mixed case, so the search for the name must not depend on case.
        if (c.bHasVolUnit)
            strcpy(records[10].m_szName, "VolUnit");
        const std::vector<BYTE> original = FunctionFile(records);
        ASSERT_TRUE(WriteFile("Fun.dat", original));
        if (c.bMark)
        {
            ASSERT_TRUE(WriteFile("Fun2.dat", {'T', 'R', 'U', 'E', 0}));
        }
        if (c.bBlockWork)
        {
            // A directory of that name keeps the upgrade from creating its work file.
            ASSERT_TRUE(::CreateDirectoryW(AfxGbkToWide(FolderPath("Fun3.dat").c_str()).c_str(), NULL));
        }
        CSelfFormulaMgr store;
        store.UpgradeFunctionFile();
        const std::vector<BYTE> after = ReadFile("Fun.dat");
        if (c.bMark || c.bHasVolUnit || c.bBlockWork)
        {
            EXPECT_EQ(original, after);
        }
        // The mark is also set when the names were there already, as nothing is left to do. After
        // a failed write it is not set, so the next start can try again.
        EXPECT_EQ(!c.bBlockWork, Exists("Fun2.dat"));
        if (c.bMark || c.bHasVolUnit || c.bBlockWork)
            continue;
        const std::vector<FunctionRecord> upgraded = FunctionsOf(after);
        ASSERT_EQ(size_t(c.nRecords + 2), upgraded.size());
        // The two go in at index 10, or before the closing record when the file is shorter: with 6
        // records that is index 5.
        const size_t nAt = c.nRecords > 11 ? 10 : size_t(c.nRecords - 1);
        EXPECT_STREQ("VOLUNIT", upgraded[nAt].m_szName);
        // The numbers 10 and 11 are fixed and do not follow the place: in the short file they
        // stand at the indexes 5 and 6.
        EXPECT_EQ(10, upgraded[nAt].m_wNumber);
        EXPECT_STREQ("EXCHRT", upgraded[nAt + 1].m_szName);
        EXPECT_EQ(11, upgraded[nAt + 1].m_wNumber);
        EXPECT_EQ(0, upgraded[nAt].m_byClassId);
        // The records behind keep their numbers; the closing record stays last.
        for (size_t i = nAt + 2; i < upgraded.size(); i++)
            EXPECT_EQ(i - 2, upgraded[i].m_wNumber);
        EXPECT_EQ(WORD(c.nRecords - 1), upgraded.back().m_wNumber);
        // The work file must be gone once its content has become Fun.dat.
        EXPECT_FALSE(Exists("Fun3.dat"));
        // Once only.
        store.UpgradeFunctionFile();
        // The second call finds the mark and VOLUNIT itself, so the two functions are not added
        // again.
        EXPECT_EQ(after, ReadFile("Fun.dat"));
    }
    ::RemoveDirectoryW(AfxGbkToWide(FolderPath("Fun3.dat").c_str()).c_str());
}
