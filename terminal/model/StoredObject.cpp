/*
 * Serializes an object into a work file and swaps it for the target only once that file is
 * complete and closed.
 */
#include "StoredObject.h"

#include "Archive.h"
#include "Exception.h"
#include "File.h"
#include "SafeFile.h"

StoreResult Gf_StoreObject(CObject& object, LPCTSTR lpszTarget)
{
    const CString strWork = Gf_WorkFilePath(lpszTarget);
    CFile file;
    if (!file.Open(strWork, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return STORE_NOT_OPENED;
    try
    {
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
        // Closing flushes the archive's buffer, so a late write failure still lands in the catch
        // below.
        ar.Close();
        file.Close();
    }
    catch (CException* e)
    {
        e->Delete();
        file.Abort();
        Gf_RemoveFile(strWork);
        return STORE_NOT_WRITTEN;
    }
    return Gf_ReplaceWithWorkFile(strWork, lpszTarget) ? STORE_DONE : STORE_NOT_MOVED;
}
