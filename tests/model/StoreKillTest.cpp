// A whole-object file (a page file, a group file) killed while it is being
// saved: the file holds the old object or the new one, never a cut one.
#include "StoredObject.h"

#include "Archive.h"
#include "ByteArray.h"
#include "Exception.h"
#include "File.h"
#include "SaveKill.h"
#include "TempFolder.h"
#include "TextConvert.h"

#include <gtest/gtest.h>

TEST(StoreKillTest, KilledWhileStoringLeavesTheOldOrTheNewObject)
{
    tempfolder::TempFolder folder(L"storekill");
    ASSERT_TRUE(folder.IsValid());
    std::vector<std::wstring> files;
    for (int i = 0; i < 6; i++)
        files.push_back(folder.File((L"page" + std::to_wstring(i) + L".pag").c_str()));
    int nCaught = 0;
    const bool bRan = savekill::KillWhileSaving(
        AfxGbkToWide(SAVE_LOOP_HELPER), L"store", files, 1083,
        [&](size_t nFile)
        {
            // The helper writes 4000 bytes of 0xA1 and 100 bytes of 0xB2 in turn.
            CFile file;
            ASSERT_TRUE(file.Open(AfxWideToGbk(files[nFile].c_str()).c_str(), CFile::modeRead)) << nFile;
            CByteArray bytes;
            try
            {
                CArchive ar(&file, CArchive::load);
                bytes.Serialize(ar);
                ar.Close();
            }
            catch (CException* e)
            {
                e->Delete();
                ADD_FAILURE() << "file " << nFile << " does not read";
                return;
            }
            file.Close();
            const bool bLong = bytes.GetSize() == 4000;
            ASSERT_TRUE(bLong || bytes.GetSize() == 100) << "file " << nFile << ": " << bytes.GetSize();
            for (INT_PTR i = 0; i < bytes.GetSize(); i++)
                ASSERT_EQ(bLong ? 0xA1 : 0xB2, bytes[i]) << "file " << nFile << ", byte " << i;
            nCaught++;
        });
    ASSERT_TRUE(bRan);
    EXPECT_EQ(6, nCaught);
}
