/*
 * Unpacks the first non-folder member of a zip archive held in memory into a file handle. The
 * constructors only set the byte range and the open flag; the zip structure is first examined in
 * WriteText, which hands minizip a set of callbacks that read from those bytes. WriteText then
 * walks the directory, refuses zip64 entries, skips folders and passes the first file to
 * UnpackCurrent. A MemoryArchive carries the read position and error flag between the callbacks,
 * and it lives only for one WriteText call.
 */
#include "Unzip.h"

#include "TextConvert.h"

#include <cstring>
#include <string>

extern "C"
{
#include "unzip.h"
}

namespace
{
// The archive in memory as minizip's file: every read stays within the bytes.
struct MemoryArchive
{
    // Borrowed from the CUnzip object; the callbacks never free it.
    const unsigned char* pData;
    size_t nSize;
    // Stays between 0 and nSize: reads are cut at the end and seeks outside are refused.
    size_t nPos;
    int nError;
};

// The opaque pointer set in WriteText is the MemoryArchive itself, and it is returned as the
// stream that the other callbacks receive. The file name is ignored, and a mode other than plain
// reading is refused.
voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    MemoryArchive* pArchive = static_cast<MemoryArchive*>(opaque);
    pArchive->nPos = 0;
    pArchive->nError = 0;
    return pArchive;
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buf, uLong size)
{
    MemoryArchive* pArchive = static_cast<MemoryArchive*>(stream);
    // The error tells of the last read only (minizip asks right after it).
    pArchive->nError = 0;
    // With 10 bytes left and 16 asked for, 10 are copied, the position moves to the end, 10 is
    // returned and the error flag is set.
    size_t nLeft = pArchive->nPos < pArchive->nSize ? pArchive->nSize - pArchive->nPos : 0;
    size_t n = size < nLeft ? size : nLeft;
    if (n > 0)
        memcpy(buf, pArchive->pData + pArchive->nPos, n);
    pArchive->nPos += n;
    // A short read is an error: minizip takes a silent one for a zero byte.
    if (n < size)
        pArchive->nError = 1;
    return static_cast<uLong>(n);
}

// The archive is read-only: a write reports zero bytes and raises the error flag.
uLong ZCALLBACK WriteMemory(voidpf, voidpf stream, const void*, uLong)
{
    static_cast<MemoryArchive*>(stream)->nError = 1;
    return 0;
}

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream)
{
    return static_cast<MemoryArchive*>(stream)->nPos;
}

long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    MemoryArchive* pArchive = static_cast<MemoryArchive*>(stream);
    ZPOS64_T nBase;
    switch (origin)
    {
    case ZLIB_FILEFUNC_SEEK_SET:
        nBase = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        nBase = pArchive->nPos;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        nBase = pArchive->nSize;
        break;
    default:
        return -1;
    }
    // minizip moves back by adding a negative offset as an unsigned one: the
    // sum wraps. Offsets come from the archive: a position outside it is refused.
    const ZPOS64_T nNew = nBase + offset;
    // One comparison covers both directions. From position 50 of 100, an offset of -20 wraps to 30
    // and is accepted; from position 10 it wraps to a huge number and is refused. A position equal
    // to nSize is allowed, since seeking to the end is how the size is found.
    if (nNew > pArchive->nSize)
        return -1;
    pArchive->nPos = static_cast<size_t>(nNew);
    return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf)
{
    // There is nothing to release: the MemoryArchive is a local of WriteText.
    return 0;
}

int ZCALLBACK ErrorMemory(voidpf, voidpf stream)
{
    return static_cast<MemoryArchive*>(stream)->nError;
}

// The extra field holds a zip64 record (header id 1).
bool HasZip64Extra(const unsigned char* pExtra, size_t nSize)
{
    // Each record is a 2-byte id and a 2-byte length, both low byte first, followed by the data.
    // Bytes 55 54 05 00 give id 0x5455 and length 5, so the next header is at 9. A length that
    // runs past the end just ends the loop, because the four header bytes must fit before they are
    // read.
    size_t nPos = 0;
    while (nPos + 4 <= nSize)
    {
        const unsigned nId = pExtra[nPos] | (pExtra[nPos + 1] << 8);
        const unsigned nLength = pExtra[nPos + 2] | (pExtra[nPos + 3] << 8);
        if (nId == 0x0001)
            return true;
        nPos += 4 + nLength;
    }
    return false;
}

bool WriteAll(HANDLE hFile, const void* pData, DWORD nSize)
{
    DWORD nWritten = 0;
    // A short write counts as a failure, even when WriteFile itself reports success.
    return nSize == 0 || (::WriteFile(hFile, pData, nSize, &nWritten, nullptr) && nWritten == nSize);
}

// Unpacks the current member of an opened archive into hFile.
int UnpackCurrent(unzFile hZip, const unz_file_info64& info, HANDLE hFile)
{
    // Bit 0 of the general purpose flags marks an encrypted member.
    if (info.flag & 1)
        return QUINTARC_ENCRYPTED;
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        return QUINTARC_METHOD;
    // The declared sizes are checked before anything is unpacked; the declared unpacked size then
    // serves as the bound in the loop below.
    if (info.uncompressed_size > QUINTARC_MAX_TEXT_SIZE || info.compressed_size > QUINTARC_MAX_ARCHIVE_SIZE)
        return QUINTARC_TOO_LARGE;
    if (unzOpenCurrentFile(hZip) != UNZ_OK)
        return QUINTARC_BAD_ARCHIVE;
    int nResult = QUINTARC_OK;
    unsigned char buffer[16384];
    ZPOS64_T nTotal = 0;
    for (;;)
    {
        const int n = unzReadCurrentFile(hZip, buffer, sizeof(buffer));
        if (n < 0)
        {
            nResult = QUINTARC_DAMAGED;
            break;
        }
        if (n == 0)
            break;
        nTotal += static_cast<unsigned>(n);
        // Tested before the write, so a member that unpacks to more than it declares never puts
        // more than the declared size into the file.
        if (nTotal > info.uncompressed_size || nTotal > QUINTARC_MAX_TEXT_SIZE)
        {
            nResult = QUINTARC_DAMAGED;
            break;
        }
        if (!WriteAll(hFile, buffer, static_cast<DWORD>(n)))
        {
            nResult = QUINTARC_WRITE_FAILED;
            break;
        }
    }
    // The CRC-32 is checked when the whole member was read.
    const int nClose = unzCloseCurrentFile(hZip);
    // An earlier failure keeps its own code. Otherwise too few bytes, or a CRC mismatch reported
    // by the close, turns the result into QUINTARC_DAMAGED.
    if (nResult == QUINTARC_OK && (nTotal != info.uncompressed_size || nClose != UNZ_OK))
        nResult = QUINTARC_DAMAGED;
    return nResult;
}
}

// A null path, a file that cannot be opened, an oversized file, a short read or a lack of memory
// all leave m_bOpen FALSE, which WriteText later reports as QUINTARC_NO_ARCHIVE.
CUnzip::CUnzip(LPCTSTR pszArchivePath) : m_pData(nullptr), m_nSize(0), m_bOpen(FALSE)
{
    if (pszArchivePath == nullptr)
        return;
    // Read whole and closed at once: the archive is not held open.
    HANDLE hFile =
        ::CreateFileW(AfxGbkToWide(pszArchivePath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER size;
    // The size limit comes before the allocation, and it also keeps the later casts to size_t and
    // DWORD from losing bits.
    if (::GetFileSizeEx(hFile, &size) && size.QuadPart >= 0 && size.QuadPart <= QUINTARC_MAX_ARCHIVE_SIZE)
    {
        try
        {
            m_bytes.resize(static_cast<size_t>(size.QuadPart));
            DWORD nRead = 0;
            // An empty file counts as read; it fails later as QUINTARC_BAD_ARCHIVE, when minizip
            // finds no directory in it.
            if (m_bytes.empty() ||
                (::ReadFile(hFile, m_bytes.data(), static_cast<DWORD>(m_bytes.size()), &nRead, nullptr) &&
                 nRead == m_bytes.size()))
            {
                m_pData = m_bytes.data();
                m_nSize = m_bytes.size();
                m_bOpen = TRUE;
            }
        }
        catch (const std::bad_alloc&)
        {
            m_bytes.clear();
        }
    }
    ::CloseHandle(hFile);
}

// Null with size 0 is an empty archive and counts as open; null with any other size does not.
CUnzip::CUnzip(const void* pData, size_t nSize)
    : m_pData(static_cast<const unsigned char*>(pData)), m_nSize(nSize), m_bOpen(pData != nullptr || nSize == 0)
{
}

CUnzip::~CUnzip() {}

int CUnzip::WriteText(HANDLE hFile)
{
    if (!m_bOpen)
        return QUINTARC_NO_ARCHIVE;
    // The file constructor has applied this limit already; the check is for bytes passed in
    // memory.
    if (m_nSize > QUINTARC_MAX_ARCHIVE_SIZE)
        return QUINTARC_TOO_LARGE;
    MemoryArchive archive = {m_pData, m_nSize, 0, 0};
    zlib_filefunc64_def functions;
    functions.zopen64_file = OpenMemory;
    functions.zread_file = ReadMemory;
    functions.zwrite_file = WriteMemory;
    functions.ztell64_file = TellMemory;
    functions.zseek64_file = SeekMemory;
    functions.zclose_file = CloseMemory;
    functions.zerror_file = ErrorMemory;
    functions.opaque = &archive;
    // The name is only a placeholder, as OpenMemory does not look at it. From here on each path
    // must reach unzClose before archive and functions go out of scope.
    unzFile hZip = unzOpen2_64("archive", &functions);
    if (hZip == nullptr)
        return QUINTARC_BAD_ARCHIVE;
    int nResult = QUINTARC_NO_MEMBER;
    unz_global_info64 global;
    // An entry count of 0xFFFF is how a plain zip directory says that the real count is in a zip64
    // record, so 65534 members is the most accepted.
    if (unzGetGlobalInfo64(hZip, &global) != UNZ_OK)
        nResult = QUINTARC_BAD_ARCHIVE;
    else if (global.number_entry >= 0xFFFF)
        nResult = QUINTARC_ZIP64;
    else if (global.number_entry == 0)
        nResult = QUINTARC_NO_MEMBER;
    else
    {
        int nStep = unzGoToFirstFile(hZip);
        if (nStep != UNZ_OK && nStep != UNZ_END_OF_LIST_OF_FILE)
            nResult = QUINTARC_BAD_ARCHIVE;
        // When the list holds nothing but folders, the loop ends with nResult still
        // QUINTARC_NO_MEMBER.
        while (nStep == UNZ_OK)
        {
            unz_file_info64 info;
            char szName[1024];
            unsigned char extra[1024];
            if (unzGetCurrentFileInfo64(hZip, &info, szName, sizeof(szName), extra, sizeof(extra), nullptr, 0) !=
                UNZ_OK)
            {
                nResult = QUINTARC_BAD_ARCHIVE;
                break;
            }
            // The entry may declare more extra data than the buffer holds; only the bytes that fit
            // may be scanned.
            const size_t nExtra = info.size_file_extra < sizeof(extra) ? info.size_file_extra : sizeof(extra);
            // The low byte of the version needed is the zip version times ten: 20 means 2.0, and
            // 45 means 4.5, where zip64 came in. The remainder drops the high byte.
            if (info.version_needed % 256 >= 45 || HasZip64Extra(extra, nExtra))
            {
                nResult = QUINTARC_ZIP64;
                break;
            }
            // Folders are passed over: the text is the first file.
            const size_t nName = strnlen(szName, sizeof(szName));
            // A name ending in a slash but with data is treated as a file. The name length comes
            // from strnlen because a name that fills the buffer has no terminator.
            const bool bFolder =
                nName > 0 && (szName[nName - 1] == '/' || szName[nName - 1] == '\\') && info.uncompressed_size == 0;
            if (!bFolder)
            {
                nResult = UnpackCurrent(hZip, info, hFile);
                break;
            }
            nStep = unzGoToNextFile(hZip);
            if (nStep != UNZ_OK && nStep != UNZ_END_OF_LIST_OF_FILE)
                nResult = QUINTARC_BAD_ARCHIVE;
        }
    }
    unzClose(hZip);
    return nResult;
}
