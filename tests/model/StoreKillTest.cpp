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
    const std::wstring strFile = folder.File(L"page.pag");
    int nCaught = 0;
    const bool bRan = savekill::KillWhileSaving(
        AfxGbkToWide(SAVE_LOOP_HELPER), L"store", strFile, 20, 1083,
        [&](int nKill)
        {
            // The helper writes 4000 bytes of 0xA1 and 100 bytes of 0xB2 in turn.
            CFile file;
            EXPECT_TRUE(file.Open(AfxWideToGbk(strFile.c_str()).c_str(), CFile::modeRead)) << "kill " << nKill;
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
                ADD_FAILURE() << "kill " << nKill << ": the file does not read";
                return false;
            }
            file.Close();
            const bool bLong = bytes.GetSize() == 4000;
            EXPECT_TRUE(bLong || bytes.GetSize() == 100) << "kill " << nKill << ": " << bytes.GetSize();
            for (INT_PTR i = 0; i < bytes.GetSize(); i++)
                if (bytes[i] != (bLong ? 0xA1 : 0xB2))
                {
                    ADD_FAILURE() << "kill " << nKill << ": byte " << i;
                    return false;
                }
            nCaught++;
            return true;
        });
    ASSERT_TRUE(bRan);
    EXPECT_EQ(20, nCaught);
}
