/*
 * Keeps the login password in one file of the program directory, encrypted with the Windows data
 * protection API, and still reads an older form that holds the password's complemented bytes.
 * Reading tries the protected form first and falls back to the older one, reporting which it
 * found. Writing produces the protected form only, through a work file that then replaces the
 * stored one. The conversion routine joins the two: it reads, and writes back only when the older
 * form was found.
 */
#include "PasswordStore.h"

#include "Portvale.h"
#include "File.h"
#include "Profile.h"
#include "ProgramDirectory.h"
#include "SafeFile.h"

#include <wincrypt.h>

#include <string.h>
#include <vector>

namespace
{
// Larger files are neither form: no need to read them.
const UINT MAX_PASSWORD_FILE = 64 * 1024;

// Inverts every bit, so a second pass restores the input: 'a' (0x61) becomes 0x9E and then 0x61
// again. It writes exactly nLength bytes and no terminator.
void ComplementBytes(char* pszOut, const char* pszIn, unsigned int nLength)
{
    for (unsigned int i = 0; i < nLength; ++i)
        pszOut[i] = char(~(unsigned char)pszIn[i]);
}

// The text up to its first zero byte.
CString TextOf(const char* pData, size_t nLength)
{
    const void* pZero = memchr(pData, 0, nLength);
    if (pZero != NULL)
        nLength = static_cast<const char*>(pZero) - pData;
    return CString(pData, (int)nLength);
}

// Always the program directory's file, never one of the current directory.
CString StoredPasswordPath()
{
    return AfxGetProgramDirectory() + "\\" + PORTVALE_PASSWORD_FILE;
}

BOOL ReadWholeFile(LPCTSTR lpszPath, std::vector<char>& data)
{
    CFile file;
    if (!file.Open(lpszPath, CFile::modeRead | CFile::shareDenyNone))
        return FALSE;
    try
    {
        const DWORD dwLength = file.GetLength();
        // Checked before the resize, so an oversized file costs no allocation.
        if (dwLength > MAX_PASSWORD_FILE)
            return FALSE;
        data.resize(dwLength);
        // A short read counts as a failure, so a partial password is never returned.
        if (dwLength > 0 && file.Read(data.data(), dwLength) != dwLength)
            return FALSE;
        file.Close();
    }
    catch (CException* e)
    {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

BOOL WriteProtected(const CString& strPassword)
{
    // ReadStored refuses anything longer, so a longer password could be written but not read back.
    if (strPassword.GetLength() > PORTVALE_MAX_STORED_PASSWORD)
        return FALSE;
    // A byte to point at for the empty password.
    char chEmpty = 0;
    DATA_BLOB input;
    input.pbData = reinterpret_cast<BYTE*>(strPassword.IsEmpty() ? &chEmpty : const_cast<char*>((LPCTSTR)strPassword));
    // The terminator is not stored; the reader takes the length from the decrypted block.
    input.cbData = (DWORD)strPassword.GetLength();
    DATA_BLOB output = {0, NULL};
    if (!::CryptProtectData(&input, NULL, NULL, NULL, NULL, CRYPTPROTECT_UI_FORBIDDEN, &output))
        return FALSE;

    const CString strPath = StoredPasswordPath();
    const CString strWork = Gf_WorkFilePath(strPath);
    BOOL bWritten = FALSE;
    CFile file;
    if (file.Open(strWork, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
    {
        try
        {
            file.Write(output.pbData, output.cbData);
            file.Close();
            bWritten = TRUE;
        }
        catch (CException* e)
        {
            e->Delete();
            // Closes the exclusively opened work file so that it can be removed below.
            file.Abort();
        }
    }
    ::LocalFree(output.pbData);
    // Up to here only the work file was touched, so a failed write leaves the stored password as
    // it was.
    if (!bWritten)
    {
        Gf_RemoveFile(strWork);
        return FALSE;
    }
    return Gf_ReplaceWithWorkFile(strWork, strPath);
}

// 1 with the password of either form; bOlderForm says which form the file holds.
int ReadStored(CString& strPassword, BOOL& bOlderForm)
{
    bOlderForm = FALSE;
    std::vector<char> data;
    if (!ReadWholeFile(StoredPasswordPath(), data))
        return 0;

    DATA_BLOB input;
    input.pbData = reinterpret_cast<BYTE*>(data.data());
    input.cbData = (DWORD)data.size();
    DATA_BLOB output = {0, NULL};
    // Failure to decrypt is not an error yet: it is how a file of the older form is recognised.
    if (!data.empty() && ::CryptUnprotectData(&input, NULL, NULL, NULL, NULL, CRYPTPROTECT_UI_FORBIDDEN, &output))
    {
        const BOOL bFits = output.cbData <= (DWORD)PORTVALE_MAX_STORED_PASSWORD;
        if (bFits)
            strPassword = TextOf(reinterpret_cast<const char*>(output.pbData), output.cbData);
        ::SecureZeroMemory(output.pbData, output.cbData);
        ::LocalFree(output.pbData);
        if (bFits)
            return 1;
    }

    // The older form: the password's bytes in store form.
    if (data.size() > (size_t)PORTVALE_MAX_STORED_PASSWORD)
        return 0;
    char szPlain[PORTVALE_MAX_STORED_PASSWORD + 1] = {};
    ComplementBytes(szPlain, data.data(), (unsigned int)data.size());
    ::SecureZeroMemory(data.data(), data.size());
    // An empty file ends here too, as an empty password of the older form.
    strPassword = TextOf(szPlain, data.size());
    ::SecureZeroMemory(szPlain, sizeof(szPlain));
    bOlderForm = TRUE;
    return 1;
}
} // namespace

void Gf_EnCodePwd(char*& pszOut, char* pszIn, unsigned int nLength)
{
    if (pszOut != NULL && pszIn != NULL)
        ComplementBytes(pszOut, pszIn, nLength);
}

// Same operation as Gf_EnCodePwd, since the complement is its own inverse.
void Gf_DeCodePwd(char*& pszOut, char* pszIn, unsigned int nLength)
{
    if (pszOut != NULL && pszIn != NULL)
        ComplementBytes(pszOut, pszIn, nLength);
}

int Gf_WriteStoredPassword(const CString& strPassword)
{
    if (WriteProtected(strPassword))
        return 1;
    // With no password stored, the saved-password setting is switched off as well, provided the
    // settings path is known.
    if (g_szSysIniPath[0] != '\0')
        AfxWriteProfileStringToFile(g_szSysIniPath, "login", "SavePwd", "0");
    return 0;
}

int Gf_ReadStoredPassword(CString& strPassword)
{
    BOOL bOlderForm = FALSE;
    return ReadStored(strPassword, bOlderForm);
}

int Gf_ProtectOlderStoredPassword()
{
    CString strPassword;
    BOOL bOlderForm = FALSE;
    // 0 therefore also means that there was nothing to convert.
    if (!ReadStored(strPassword, bOlderForm) || !bOlderForm)
        return 0;
    // A failure leaves the older file as it was: it is tried again at the next login.
    const BOOL bWritten = WriteProtected(strPassword);
    strPassword.Empty();
    return bWritten ? 1 : 0;
}
