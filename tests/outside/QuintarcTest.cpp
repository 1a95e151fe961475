// The zip library: the first file member of an archive becomes the text file,
// and nothing else is ever written; damaged, encrypted, zip64 and oversized
// archives leave no text behind.
#include "Unzip.h"

#include "GuardPage.h"
#include "Mutation.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <set>
#include <string>
#include <vector>

namespace
{
typedef std::vector<BYTE> Bytes;

// One member of a test archive; the lies go into both of its headers.
struct Member
{
    std::string strName;
    std::string strData;
    // BuildZip compresses strData just for Z_DEFLATED; with another number, such as 0 or 12, the
    // bytes are copied as they stand.
    int nMethod = Z_DEFLATED;
    // Written as the whole flag word. Bit 0 marks an encrypted member, but the data stays
    // unencrypted whatever is set here.
    int nFlag = 0;
    // The version times ten: 20 stands for 2.0, and 45 for 4.5, the version that brought zip64.
    int nVersionNeeded = 20;
    // XORed into the true CRC, so 0 leaves it right and one set bit is enough to make it wrong.
    unsigned nCrcXor = 0;
    // Changes the size in the headers, not the data, so a header can promise more or fewer bytes
    // than really follow.
    long long nCompressedDelta = 0;
    long long nUncompressedDelta = 0;
    bool bZip64Extra = false;
    unsigned nUncompressedOverride = 0; // non-zero: the size written
};

// Appends the low 16 bits, low byte first as zip fields are stored, and drops higher bits: 0x4b50
// becomes 50 4B.
void Put16(Bytes& bytes, unsigned n)
{
    bytes.push_back(BYTE(n));
    bytes.push_back(BYTE(n >> 8));
}

// The low half goes first, so the signature 0x04034b50 becomes 50 4B 03 04.
void Put32(Bytes& bytes, unsigned n)
{
    Put16(bytes, n & 0xFFFF);
    Put16(bytes, n >> 16);
}

std::string Deflate(const std::string& strData)
{
    z_stream stream = {};
    // The negative window size asks zlib for raw deflate without its own header and trailer, which
    // is the form a zip member holds.
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound covers the worst case for a single Z_FINISH call, so no output loop is needed.
    // It is asked after deflateInit2 because the bound depends on the chosen settings.
    std::string strOut(deflateBound(&stream, uLong(strData.size())) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(strData.data()));
    stream.avail_in = uInt(strData.size());
    stream.next_out = reinterpret_cast<Bytef*>(&strOut[0]);
    stream.avail_out = uInt(strOut.size());
    deflate(&stream, Z_FINISH);
    // Without this cut the unused end of the buffer would count as packed data and the compressed
    // size would be wrong.
    strOut.resize(stream.total_out);
    deflateEnd(&stream);
    return strOut;
}

// Writes each local header with its data into one buffer and collects the matching directory
// entries in another, which is appended behind the last member and closed by the end record. Both
// headers of a member carry the same altered values, so comparing one with the other reveals
// nothing.
Bytes BuildZip(const std::vector<Member>& members)
{
    Bytes bytes, directory;
    for (const Member& member : members)
    {
        const std::string strPacked = member.nMethod == Z_DEFLATED ? Deflate(member.strData) : member.strData;
        // Zip defines the CRC over the unpacked data, so it is taken from strData even when the
        // member is deflated.
        const unsigned nCrc =
            unsigned(crc32(0, reinterpret_cast<const Bytef*>(member.strData.data()), uInt(member.strData.size()))) ^
            member.nCrcXor;
        unsigned nCompressed = unsigned(strPacked.size() + member.nCompressedDelta);
        unsigned nUncompressed = member.nUncompressedOverride != 0
                                     ? member.nUncompressedOverride
                                     : unsigned(member.strData.size() + member.nUncompressedDelta);
        Bytes extra;
        if (member.bZip64Extra)
        {
            // The sizes move into the zip64 record.
            Put16(extra, 1);
            // The length of the record's body: two 64-bit sizes of 8 bytes, each written below as
            // a low half and a zero high half, the unpacked size first.
            Put16(extra, 16);
            Put32(extra, nUncompressed);
            Put32(extra, 0);
            Put32(extra, nCompressed);
            Put32(extra, 0);
            // All ones in a 32-bit field sends the reader to the extra record. This must follow
            // the lines above, which still need the real sizes.
            nUncompressed = nCompressed = 0xFFFFFFFF;
        }
        // Taken before the header is appended, so it points at the signature; the directory entry
        // stores it for finding the member.
        const unsigned nOffset = unsigned(bytes.size());
        Put32(bytes, 0x04034b50);
        Put16(bytes, member.nVersionNeeded);
        Put16(bytes, member.nFlag);
        Put16(bytes, member.nMethod);
        // Constant time and date words keep the archive from changing with the moment of the run.
        Put16(bytes, 0x6000);
        Put16(bytes, 0x5990);
        Put32(bytes, nCrc);
        Put32(bytes, nCompressed);
        Put32(bytes, nUncompressed);
        Put16(bytes, unsigned(member.strName.size()));
        Put16(bytes, unsigned(extra.size()));
        bytes.insert(bytes.end(), member.strName.begin(), member.strName.end());
        bytes.insert(bytes.end(), extra.begin(), extra.end());
        bytes.insert(bytes.end(), strPacked.begin(), strPacked.end());

        Put32(directory, 0x02014b50);
        // A directory entry starts with one field more than the local header, the version that
        // made it; the version needed follows.
        Put16(directory, 20);
        Put16(directory, member.nVersionNeeded);
        Put16(directory, member.nFlag);
        Put16(directory, member.nMethod);
        Put16(directory, 0x6000);
        Put16(directory, 0x5990);
        Put32(directory, nCrc);
        Put32(directory, nCompressed);
        Put32(directory, nUncompressed);
        Put16(directory, unsigned(member.strName.size()));
        Put16(directory, unsigned(extra.size()));
        // Comment length, disk number and internal attributes, followed by the 32-bit external
        // attributes, all left zero.
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, nOffset);
        directory.insert(directory.end(), member.strName.begin(), member.strName.end());
        directory.insert(directory.end(), extra.begin(), extra.end());
    }
    // Must be read before the directory is appended, or it would point behind the directory
    // instead of at its start.
    const unsigned nDirectoryOffset = unsigned(bytes.size());
    bytes.insert(bytes.end(), directory.begin(), directory.end());
    Put32(bytes, 0x06054b50);
    Put16(bytes, 0);
    Put16(bytes, 0);
    // The count appears twice, for this disk and for the whole archive. Without members the
    // archive consists of this 22-byte end record alone.
    Put16(bytes, unsigned(members.size()));
    Put16(bytes, unsigned(members.size()));
    Put32(bytes, unsigned(directory.size()));
    Put32(bytes, nDirectoryOffset);
    Put16(bytes, 0);
    return bytes;
}

// A statement-like text: CR LF lines, Chinese runs and a form feed.
std::string StatementText()
{
    std::string strText;
    // The repeated lines compress well and make the text much longer than the 100 bytes that one
    // of the cases takes off its size.
    for (int i = 0; i < 40; i++)
        strText += "合约 cu2607 买 " + std::to_string(i) + " 手，成交价 70120\r\n";
    strText += "\f第二页\r\n";
    return strText;
}

// Keeps just the low part of each character, so the paths passed in must be plain ASCII.
std::string Narrow(const std::wstring& str)
{
    return std::string(str.begin(), str.end());
}

// The names of the files in a folder.
std::set<std::wstring> Listing(const std::wstring& strDir)
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW info;
    HANDLE hFind = FindFirstFileW((strDir + L"\\*").c_str(), &info);
    // A folder that cannot be searched gives the same empty set as one without entries.
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        // These two entries would otherwise spoil the comparison with an exact set. Subfolders
        // stay in, which is how TableOfArchives sees its work folder.
        if (wcscmp(info.cFileName, L".") != 0 && wcscmp(info.cFileName, L"..") != 0)
            names.insert(info.cFileName);
    } while (FindNextFileW(hFind, &info));
    FindClose(hFind);
    return names;
}

// A row for TableOfArchives. nExpected is checked against both the return value and the stored
// result, while strText counts only when nExpected is QUINTARC_OK.
struct ArchiveCase
{
    const char* pszWhat;
    std::vector<Member> members;
    int nExpected;
    std::string strText; // the text expected when unpacked
};

// Each row starts from a copy of a good member with one aspect changed, so a failing row points at
// one cause. The rows hold their own copies, and later changes to a member do not reach them.
std::vector<ArchiveCase> Cases()
{
    const std::string strText = StatementText();
    std::vector<ArchiveCase> cases;
    auto add = [&](const char* pszWhat, std::vector<Member> members, int nExpected, std::string strExpected = "") {
        cases.push_back({pszWhat, members, nExpected, strExpected});
    };
    Member stored;
    stored.strName = "statement.txt";
    stored.strData = strText;
    stored.nMethod = 0;
    Member deflated = stored;
    deflated.nMethod = Z_DEFLATED;
    add("stored", {stored}, QUINTARC_OK, strText);
    add("deflated", {deflated}, QUINTARC_OK, strText);
    Member empty = stored;
    // No bytes is still a valid text: the file has to exist and be empty, which differs from
    // leaving no file.
    empty.strData.clear();
    add("empty member", {empty}, QUINTARC_OK, "");
    Member second = deflated;
    second.strName = "other.txt";
    second.strData = "the second member";
    add("two members", {deflated, second}, QUINTARC_OK, strText);
    Member folder = stored;
    // The trailing slash marks a folder entry. It is passed over when a file follows, and alone it
    // leaves nothing to unpack.
    folder.strName = "settle/";
    folder.strData.clear();
    add("a folder first", {folder, deflated}, QUINTARC_OK, strText);
    add("a folder only", {folder}, QUINTARC_NO_MEMBER);
    // minizip takes an archive without members for a damaged one.
    add("no member", {}, QUINTARC_BAD_ARCHIVE);
    Member dots = deflated;
    // The text goes to the path given to SwapSize, so this name and the next two must have no
    // influence on where it lands.
    dots.strName = "../../escaped.txt";
    add("member path with ..", {dots}, QUINTARC_OK, strText);
    Member drive = deflated;
    drive.strName = "C:\\escaped.txt";
    add("member path with a drive", {drive}, QUINTARC_OK, strText);
    Member slash = deflated;
    slash.strName = "/tmp/escaped.txt";
    add("absolute member path", {slash}, QUINTARC_OK, strText);
    Member crc = deflated;
    crc.nCrcXor = 0x10;
    add("wrong CRC deflated", {crc}, QUINTARC_DAMAGED);
    Member crcStored = stored;
    // The highest bit, which a comparison of fewer than 32 bits would miss.
    crcStored.nCrcXor = 0x80000000;
    add("wrong CRC stored", {crcStored}, QUINTARC_DAMAGED);
    Member longer = deflated;
    // The compressed size and the CRC stay true here, so the number of bytes unpacked is what
    // gives the lie away.
    longer.nUncompressedDelta = 100;
    add("size larger than the data", {longer}, QUINTARC_DAMAGED);
    Member shorter = deflated;
    shorter.nUncompressedDelta = -100;
    add("size smaller than the data", {shorter}, QUINTARC_DAMAGED);
    Member storedLonger = stored;
    // Both sizes grow together, as a stored member needs them equal. Behind the data come just 59
    // bytes of directory entry and 22 of end record, so 5000 more leads past the archive.
    storedLonger.nCompressedDelta = 5000;
    storedLonger.nUncompressedDelta = 5000;
    add("stored sizes past the archive", {storedLonger}, QUINTARC_DAMAGED);
    Member storedShorter = stored;
    // The two sizes still agree and lie inside the archive; what no longer fits is the CRC, which
    // covers the ten missing bytes too.
    storedShorter.nCompressedDelta = -10;
    storedShorter.nUncompressedDelta = -10;
    add("stored sizes short of the data", {storedShorter}, QUINTARC_DAMAGED);
    Member encrypted = deflated;
    encrypted.nFlag = 1;
    add("encryption flag", {encrypted}, QUINTARC_ENCRYPTED);
    Member zip64 = deflated;
    zip64.bZip64Extra = true;
    add("zip64 extra record", {zip64}, QUINTARC_ZIP64);
    Member version45 = deflated;
    version45.nVersionNeeded = 45;
    add("zip64 version", {version45}, QUINTARC_ZIP64);
    Member bzip2 = stored;
    bzip2.nMethod = 12;
    add("another method", {bzip2}, QUINTARC_METHOD);
    Member huge = deflated;
    // One above the limit is the smallest size to be refused. The real data stays small, so the
    // header's claim alone must decide.
    huge.nUncompressedOverride = QUINTARC_MAX_TEXT_SIZE + 1;
    add("over the size limit", {huge}, QUINTARC_TOO_LARGE);
    return cases;
}

class QuintarcTest : public ::testing::Test
{
protected:
    // After a fatal failure here gtest does not run the test body, so no test works without its
    // folder.
    void SetUp() override { ASSERT_TRUE(folder.IsValid()); }
    std::wstring Path(const wchar_t* pszName) const { return folder.Wide() + L"\\" + pszName; }

    tempfolder::TempFolder folder{L"quintarc"};
};
}

// Gives each row a work folder of its own, unpacks over an old text, and then compares the result,
// the text and the listings of both folder levels.
TEST_F(QuintarcTest, TableOfArchives)
{
    for (const ArchiveCase& item : Cases())
    {
        SCOPED_TRACE(item.pszWhat);
        // The work folder sits one level down, so that ".." would land in ours.
        const std::wstring strWork = Path(L"settle");
        ASSERT_TRUE(CreateDirectoryW(strWork.c_str(), nullptr));
        // The content is a zip whatever the extension says, and opening must go by the content.
        const std::wstring strArchive = strWork + L"\\80001234.rar";
        const std::wstring strText = strWork + L"\\80001234.txt";
        ASSERT_TRUE(testsupport::WriteWholeFile(strArchive, BuildZip(item.members)));
        // An old text is never taken for the new one.
        ASSERT_TRUE(testsupport::WriteWholeFile(strText, Bytes{'o', 'l', 'd'}));
        {
            CUnzip unzip(Narrow(strArchive).c_str());
            EXPECT_TRUE(unzip.IsOpen());
            EXPECT_EQ(item.nExpected, unzip.SwapSize(Narrow(strText).c_str()));
            EXPECT_EQ(item.nExpected, unzip.GetLastResult());
            // The archive is not held open: it can go while the object lives.
            EXPECT_TRUE(DeleteFileW(strArchive.c_str()));
        }
        // Tells a missing file from an empty one, which the row with the empty member depends on.
        bool bExists = false;
        const Bytes text = testsupport::ReadWholeFileBytes(strText, &bExists);
        EXPECT_EQ(item.nExpected == QUINTARC_OK, bExists);
        if (item.nExpected == QUINTARC_OK)
        {
            EXPECT_EQ(item.strText, std::string(text.begin(), text.end()));
        }
        // Nothing but the text was written, here or above.
        std::set<std::wstring> expected;
        if (bExists)
            expected.insert(L"80001234.txt");
        EXPECT_EQ(expected, Listing(strWork));
        EXPECT_EQ(std::set<std::wstring>{L"settle"}, Listing(folder.Wide()));
        // CreateDirectoryW fails on an existing folder, so the next row needs this one gone.
        tempfolder::RemoveTree(strWork);
    }
}

// Separates the failures by cause: no file, a file that is no archive, a file of zero bytes, and a
// good archive whose text cannot be written.
TEST_F(QuintarcTest, MissingOrForeignArchive)
{
    const std::wstring strText = Path(L"a.txt");
    CUnzip missing(Narrow(Path(L"missing.rar")).c_str());
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(QUINTARC_NO_ARCHIVE, missing.SwapSize(Narrow(strText).c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(strText.c_str()));

    const std::string strPlain = "这不是压缩文件\r\n";
    ASSERT_TRUE(testsupport::WriteWholeFile(Path(L"plain.rar"), Bytes(strPlain.begin(), strPlain.end())));
    CUnzip plain(Narrow(Path(L"plain.rar")).c_str());
    EXPECT_EQ(QUINTARC_BAD_ARCHIVE, plain.SwapSize(Narrow(strText).c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(strText.c_str()));

    ASSERT_TRUE(testsupport::WriteWholeFile(Path(L"empty.rar"), Bytes()));
    CUnzip empty(Narrow(Path(L"empty.rar")).c_str());
    EXPECT_EQ(QUINTARC_BAD_ARCHIVE, empty.SwapSize(Narrow(strText).c_str()));

    // A text path in a folder that does not exist cannot be written.
    Member member;
    member.strName = "a.txt";
    member.strData = "text";
    const Bytes archive = BuildZip({member});
    // Unpacking from memory takes the archive file out of the picture, so the target path is the
    // one thing that can fail.
    CUnzip unzip(archive.data(), archive.size());
    EXPECT_EQ(QUINTARC_WRITE_FAILED, unzip.SwapSize(Narrow(Path(L"no\\such\\a.txt")).c_str()));
    EXPECT_EQ(std::set<std::wstring>({L"empty.rar", L"plain.rar"}), Listing(folder.Wide()));
}

// The end record is the last part of the archive, so every shorter prefix lacks some of it and
// must fail without leaving a text. The guarded buffer is there to expose reads beyond the kept
// bytes.
TEST_F(QuintarcTest, TruncationAtEveryLength)
{
    Member member;
    member.strName = "statement.txt";
    member.strData = StatementText();
    Member second = member;
    second.nMethod = 0;
    const Bytes archive = BuildZip({member, second});
    const std::string strText = Narrow(Path(L"t.txt"));
    CGuardedBuffer guarded(archive.size());
    ASSERT_TRUE(guarded.IsGuarded());
    for (size_t n = 0; n < archive.size(); n++)
    {
        const BYTE* p = guarded.Place(archive.data(), n);
        CUnzip unzip(p, n);
        const int nResult = unzip.SwapSize(strText.c_str());
        // ASSERT stops at the first bad length, where EXPECT could repeat the same failure for
        // every byte of the archive.
        ASSERT_NE(QUINTARC_OK, nResult) << "kept " << n;
        ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(strText.c_str())) << "kept " << n;
    }
    // The complete archive takes the same path and succeeds, which shows that the failures above
    // came from the cuts.
    const BYTE* p = guarded.Place(archive.data(), archive.size());
    CUnzip whole(p, archive.size());
    EXPECT_EQ(QUINTARC_OK, whole.SwapSize(strText.c_str()));
    EXPECT_EQ(std::set<std::wstring>{L"t.txt"}, Listing(folder.Wide()));
}

// No round has a fixed outcome. The rule checked is that the result and the presence of the text
// agree, whatever the change did.
TEST_F(QuintarcTest, MutationLoop)
{
    Member member;
    member.strName = "statement.txt";
    member.strData = StatementText();
    Member stored = member;
    stored.nMethod = 0;
    stored.strData = "stored second member\r\n";
    const Bytes archive = BuildZip({member, stored});
    // The entries below give offset and width within the first local header, which starts at byte
    // 0: compressed size at 18, unpacked size at 22, name length at 26, extra length at 28.
    mutation::Layout layout;
    // The sizes of the first member's headers and of the directory.
    layout.lengths = {{18, 4, false}, {22, 4, false}, {26, 2, false}, {28, 2, false}};
    const std::string strText = Narrow(Path(L"m.txt"));
    // Leaves room for rounds that make the archive longer than it was.
    CGuardedBuffer guarded(archive.size() * 3 + 256);
    ASSERT_TRUE(guarded.IsGuarded());
    // A constant start value, so that a round number in a failure message can be found again.
    mutation::Random random(30);
    int nUnpacked = 0;
    for (int nRound = 0; nRound < 800; nRound++)
    {
        Bytes bytes = archive;
        std::string strWhat;
        mutation::Mutate(random, bytes, layout, strWhat);
        const BYTE* p = guarded.Place(bytes.data(), bytes.size());
        ASSERT_NE(nullptr, p);
        CUnzip unzip(p, bytes.size());
        const int nResult = unzip.SwapSize(strText.c_str());
        bool bExists = false;
        const Bytes text = testsupport::ReadWholeFileBytes(std::wstring(strText.begin(), strText.end()), &bExists);
        // The text of an earlier successful round may still be there, so a failing round also has
        // to remove it.
        ASSERT_EQ(nResult == QUINTARC_OK, bExists) << "round " << nRound << " " << strWhat;
        if (nResult == QUINTARC_OK)
        {
            nUnpacked++;
            // Whatever unpacked passed the CRC of its header.
            ASSERT_LE(text.size(), member.strData.size() + 64) << "round " << nRound << " " << strWhat;
        }
    }
    // Many rounds still reach the member (whole copies and harmless flips).
    EXPECT_GT(nUnpacked, 20);
    // What is left depends on the last round, so an empty folder is as good as one holding the
    // text.
    const std::set<std::wstring> listing = Listing(folder.Wide());
    EXPECT_TRUE(listing.empty() || listing == std::set<std::wstring>{L"m.txt"});
}
