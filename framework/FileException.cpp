/*
 * Sorts Win32 error codes and C run-time errno values into one small set of causes, and turns a
 * cause into a Chinese sentence. The two throw helpers run the matching mapper and keep the
 * untranslated code beside the cause, so the message can still show the number when the cause is
 * only generic. AfxThrowFileException skips the mapping because its caller already knows the
 * cause. Exceptions are created with new and thrown as pointers, so a handler must catch
 * CFileException* and not an object.
 */
#include "FileException.h"

#include <errno.h>

IMPLEMENT_DYNAMIC(CFileException, CException)

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName) : m_cause(cause), m_lOsError(lOsError)
{
    // A NULL name leaves m_strFileName empty, and GetErrorMessage then drops the "name: " prefix.
    if (lpszArchiveName != NULL)
        m_strFileName = lpszArchiveName;
}

// Many codes share one cause, so the mapping cannot be reversed: whoever needs the exact error
// must keep lOsError as well.
int PASCAL CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError)
    {
    case NO_ERROR:
        return none;
    // ERROR_NO_MORE_FILES, which CFileFind::FindNextFile sets when there is nothing left to fetch,
    // counts as a missing file.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
    case ERROR_MOD_NOT_FOUND:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_WRONG_DISK:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DUP_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_BUFFER_OVERFLOW:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_SHARING_BUFFER_EXCEEDED:
    case ERROR_NO_MORE_SEARCH_HANDLES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_ACCESS:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_CANNOT_MAKE:
    case ERROR_DIR_NOT_EMPTY:
    case ERROR_PRIVILEGE_NOT_HELD:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_TARGET_HANDLE:
    case ERROR_NOT_DOS_DISK:
    case ERROR_INVALID_DATA:
    case ERROR_BAD_FORMAT:
        return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
        return removeCurrentDir;
    case ERROR_DISK_CHANGE:
        return directoryFull;
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_NEGATIVE_SEEK:
    case ERROR_SEEK_ON_DEVICE:
    // Shares badSeek with the real seek errors; GetErrorMessage looks at m_lOsError again to give
    // this code its own text.
    case ERROR_FILE_TOO_LARGE:
        return badSeek;
    case ERROR_BAD_UNIT:
    case ERROR_NOT_READY:
    case ERROR_BAD_COMMAND:
    case ERROR_CRC:
    case ERROR_BAD_LENGTH:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETNAME_DELETED:
        return hardIO;
    case ERROR_SHARING_VIOLATION:
    case ERROR_SHARING_PAUSED:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
    case ERROR_DRIVE_LOCKED:
    case ERROR_LOCK_FAILED:
    case ERROR_NOT_LOCKED:
        return lockViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        return generic;
    }
}

// errno has its own numbering, so the two mappers are not interchangeable: 13 is EACCES here and
// gives accessDenied, while OsErrorToException reads 13 as ERROR_INVALID_DATA and gives
// invalidFile.
int PASCAL CFileException::ErrnoToException(int nErrno)
{
    switch (nErrno)
    {
    case 0:
        return none;
    case ENOENT:
    case ESRCH:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EXDEV:
    case ENODEV:
    case ENXIO:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case EROFS:
    case ENOTEMPTY:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case EBUSY:
        return sharingViolation;
    // The C run-time reports EDEADLOCK when a region could not be locked after repeated tries,
    // hence a lock violation.
    case EDEADLOCK:
        return lockViolation;
    case ESPIPE:
    case EINVAL:
        return badSeek;
    case EIO:
        return hardIO;
    // EFBIG ends as diskFull, unlike ERROR_FILE_TOO_LARGE, which the Win32 mapper files under
    // badSeek.
    case ENOSPC:
    case EFBIG:
        return diskFull;
    default:
        return generic;
    }
}

void PASCAL CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void PASCAL CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName)
{
    // The errno goes into m_lOsError with no mark of its origin, so code that reads the field
    // later cannot tell it from a Win32 code.
    throw new CFileException(ErrnoToException(nErrno), nErrno, lpszFileName);
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext != NULL)
        *pnHelpContext = 0;
    LPCTSTR lpszCause;
    switch (m_cause)
    {
    case none:
        lpszCause = "没有发生错误";
        break;
    case fileNotFound:
        lpszCause = "找不到文件";
        break;
    case badPath:
        lpszCause = "路径无效或不存在";
        break;
    case tooManyOpenFiles:
        lpszCause = "打开的文件太多";
        break;
    case accessDenied:
        lpszCause = "拒绝访问";
        break;
    case invalidFile:
        lpszCause = "文件句柄无效或文件未打开";
        break;
    case removeCurrentDir:
        lpszCause = "不能删除当前目录";
        break;
    case directoryFull:
        lpszCause = "目录已满";
        break;
    case badSeek:
        // The only cause whose text also depends on the stored code.
        lpszCause = m_lOsError == ERROR_FILE_TOO_LARGE ? "文件超过 32 位长度，不能按 32 位位置访问" : "文件定位出错";
        break;
    case hardIO:
        lpszCause = "读写设备时发生硬件错误";
        break;
    case sharingViolation:
        lpszCause = "文件正被其他程序使用（共享冲突）";
        break;
    case lockViolation:
        lpszCause = "文件区域已被锁定（锁定冲突）";
        break;
    case diskFull:
        lpszCause = "磁盘已满";
        break;
    case endOfFile:
        lpszCause = "读取时遇到文件结尾";
        break;
    default:
        lpszCause = "访问文件时发生错误";
        break;
    }
    // The name is passed as an argument and not as part of the format, so a '%' in a file name is
    // printed as it stands.
    CString strMessage;
    if (m_strFileName.IsEmpty())
        strMessage = lpszCause;
    else
        strMessage.Format("%s: %s", (LPCTSTR)m_strFileName, lpszCause);
    // The code tells a generic failure apart.
    if (m_cause == generic && m_lOsError != -1)
        strMessage.AppendFormat("（错误码 %ld）", (long)m_lOsError);
    // The full stop comes last so that it also follows the optional code: generic with 1234 and no
    // name gives "访问文件时发生错误（错误码 1234）。". With -1, meaning no code, the bracket is left out.
    strMessage += "。";
    CopyErrorMessage(lpszError, nMaxError, strMessage);
    return TRUE;
}

void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}
