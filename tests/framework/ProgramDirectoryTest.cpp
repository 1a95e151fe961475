// The program directory seam: the program file's folder, or the folder a test
// points it at.
#include "ProgramDirectory.h"
#include "TextConvert.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
CString ProgramFileFolder()
{
    wchar_t szPath[MAX_PATH] = {};
    DWORD nLength = GetModuleFileNameW(NULL, szPath, MAX_PATH);
    std::wstring strPath(szPath, nLength);
    // Cuts at the last separator, so C:\a\test.exe becomes C:\a without a trailing backslash.
    strPath.resize(strPath.find_last_of(L"\\/"));
    return CString(AfxWideToGbk(strPath.c_str()).c_str());
}
} // namespace

TEST(ProgramDirectory, IsTheProgramFilesFolderUnlessPointedElsewhere)
{
    const CString strProgram = ProgramFileFolder();
    ASSERT_FALSE(strProgram.IsEmpty());
    EXPECT_STREQ(strProgram, AfxGetProgramDirectory());

    // The setter returns the setting it replaces, which is empty while none was made, and a
    // trailing backslash is dropped.
    EXPECT_STREQ("", AfxSetProgramDirectory("C:\\test\\程序\\"));
    EXPECT_STREQ("C:\\test\\程序", AfxGetProgramDirectory());
    EXPECT_STREQ("C:\\test\\程序", AfxSetProgramDirectory("D:\\"));
    // A drive root keeps its backslash, since "D:" alone means the current folder on that drive.
    EXPECT_STREQ("D:\\", AfxGetProgramDirectory());
    AfxSetProgramDirectory(NULL);
    EXPECT_STREQ(strProgram, AfxGetProgramDirectory());
}

TEST(ProgramDirectory, ScopePutsThePreviousSettingBack)
{
    const CString strProgram = ProgramFileFolder();
    {
        CProgramDirectoryScope outer("C:\\outer");
        {
            // Scopes nest: each one puts back what it found, so the inner end restores C:\outer
            // and the outer end the program's folder.
            CProgramDirectoryScope inner("C:\\inner");
            EXPECT_STREQ("C:\\inner", AfxGetProgramDirectory());
        }
        EXPECT_STREQ("C:\\outer", AfxGetProgramDirectory());
    }
    EXPECT_STREQ(strProgram, AfxGetProgramDirectory());
}
