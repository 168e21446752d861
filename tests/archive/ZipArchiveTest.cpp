// The zip archives of the program, read and written, against archives that
// Python's zipfile and hand-made hostile ones give (make_archives.py), and
// its own archives handed back to Python and unzip (check_ours.py).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "archive/ZipReader.h"
#include "archive/ZipWriter.h"
#include "common/Text.h"
#include "support/TempDockFolder.h"

namespace {
// The folder make_archives.py filled, which check_ours.py reads after.
std::wstring FixtureFolder() {
    // The result is empty when the variable is not set, and callers take that as "no fixtures".
    // Otherwise it ends in a backslash, so a name can be appended to it directly.
    const char* folder = std::getenv("TPM_ARCHIVE_FIXTURES");
    return folder ? WideFromUtf8(folder) + L"\\" : std::wstring();
}

// Gives bare names without the folder of the pattern, either the files or the folders that match,
// never both. A search that finds nothing or fails gives an empty list, so a caller that loops
// over it has to check the count itself.
std::vector<std::wstring> Listed(const std::wstring& pattern, bool folders) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Windows lists "." and ".." as folders too. FilesUnder calls itself for each folder named
        // here, so letting them through would send it round the same folder or up into the parent.
        if (folder == folders && std::wstring_view(found.cFileName) != L"." && std::wstring_view(found.cFileName) != L"..")
            names.push_back(found.cFileName);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

// Every file under folder, by its path inside it with "/" between folders.
std::map<std::wstring, std::string> FilesUnder(const std::wstring& folder, const std::wstring& prefix = L"") {
    std::map<std::wstring, std::string> files;
    // An unreadable file keeps its place with a text for its bytes, so that Differences reports it
    // instead of taking it for a file that was never there.
    for (const std::wstring& name : Listed(folder + L"*", false))
        files[prefix + name] = ReadFileBytes(folder + name).value_or("(unreadable)");
    // The prefix grows along with the folder: 1.png in the folder pictures becomes
    // "pictures/1.png", the form in which the archives name their entries.
    for (const std::wstring& name : Listed(folder + L"*", true))
        files.merge(FilesUnder(folder + name + L"\\", prefix + name + L"/"));
    return files;
}

struct Unpacked {
    ZipFault fault = ZipFault::None;
    std::map<std::wstring, std::string> files;
};

// Opens the archive and unpacks every file entry, stopping at the first fault.
Unpacked Unpack(const std::wstring& path, const ZipLimits& limits = {}) {
    Unpacked result;
    const ZipReader reader(path, limits);
    // The fault of opening is the result when there is no entry to unpack. Otherwise each file
    // entry's own fault replaces it below.
    result.fault = reader.Fault();
    for (const ZipEntry& entry : reader.Entries()) {
        if (entry.folder) continue;
        // Looking the name up creates it before any piece arrives, so an empty file such as
        // Settings.xml still counts as unpacked.
        std::string& bytes = result.files[entry.name];
        // The bytes come in pieces, appended in the order they are given; returning true asks for
        // the next one.
        result.fault = reader.Extract(entry, [&](std::string_view piece) {
            bytes += piece;
            return true;
        });
        // Without this break the next entry's None would hide the fault. The bytes taken before
        // the fault stay in files.
        if (result.fault != ZipFault::None) break;
    }
    return result;
}

// The names whose bytes differ, are missing or are extra, one line each:
// the files are too large for their bytes to be printed.
std::vector<std::string> Differences(const std::map<std::wstring, std::string>& unpacked,
                                     const std::map<std::wstring, std::string>& expected) {
    // Two passes are needed: the first goes through the expected files and finds the missing and
    // the different ones, the second finds names that only the archive has. No lines means both
    // sides are the same.
    std::vector<std::string> lines;
    for (const auto& [name, bytes] : expected) {
        const auto found = unpacked.find(name);
        if (found == unpacked.end())
            lines.push_back(Utf8FromWide(name) + ": missing");
        else if (found->second != bytes)
            lines.push_back(Utf8FromWide(name) + ": " + std::to_string(found->second.size()) + " bytes unpacked, " +
                            std::to_string(bytes.size()) + " packed, not the same");
    }
    for (const auto& [name, bytes] : unpacked)
        if (!expected.count(name)) lines.push_back(Utf8FromWide(name) + ": not packed");
    return lines;
}

// The tests look faults up with at(), which throws for one that is not here, so a new ZipFault
// needs its line. The texts must also match the beginnings of the file names in the refused
// folder.
const std::map<ZipFault, std::string> kFaultNames = {
    {ZipFault::None, "None"}, {ZipFault::CannotRead, "CannotRead"}, {ZipFault::NotAnArchive, "NotAnArchive"},
    {ZipFault::Truncated, "Truncated"}, {ZipFault::Damaged, "Damaged"}, {ZipFault::Unsupported, "Unsupported"},
    {ZipFault::TooManyEntries, "TooManyEntries"}, {ZipFault::TooLarge, "TooLarge"}, {ZipFault::Bomb, "Bomb"},
    {ZipFault::UnsafeName, "UnsafeName"}, {ZipFault::SameNameTwice, "SameNameTwice"},
    {ZipFault::Encrypted, "Encrypted"}, {ZipFault::UnknownMethod, "UnknownMethod"},
    {ZipFault::BadChecksum, "BadChecksum"}, {ZipFault::Stopped, "Stopped"}};

class MadeByOthers : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test's body from running, so no test goes on with an
    // empty folder_.
    void SetUp() override {
        folder_ = FixtureFolder();
        // run.sh sets it: a run without it would test nothing of the others' archives.
        if (folder_.empty()) FAIL() << "TPM_ARCHIVE_FIXTURES is not set: run through tests/archive/run.sh";
    }
    std::wstring folder_;
};

TEST_F(MadeByOthers, ArchivesOfZipfileUnpackToTheirFilesByteForByte) {
    const std::vector<std::wstring> archives = Listed(folder_ + L"good\\*.zip", false);
    // An empty list would pass the loop below without testing anything, so the count is checked
    // first.
    ASSERT_GE(archives.size(), 4u) << "make_archives.py made fewer archives than it writes";
    for (const std::wstring& archive : archives) {
        // Cuts off the four characters of ".zip": the files of a.zip are expected in the folder
        // a.expected beside it.
        const std::wstring stem = archive.substr(0, archive.size() - 4);
        const Unpacked unpacked = Unpack(folder_ + L"good\\" + archive);
        EXPECT_EQ(kFaultNames.at(unpacked.fault), "None") << Utf8FromWide(archive);
        EXPECT_EQ(Differences(unpacked.files, FilesUnder(folder_ + L"good\\" + stem + L".expected\\")),
                  std::vector<std::string>{})
            << Utf8FromWide(archive);
    }
}

// Each archive is named after the fault it must be refused for: the one of
// its directory, or else the first of its entries' unpacking.
TEST_F(MadeByOthers, HostileAndBrokenArchivesAreRefusedForWhatTheyAre) {
    const std::vector<std::wstring> archives = Listed(folder_ + L"refused\\*.zip", false);
    ASSERT_GE(archives.size(), 20u) << "make_archives.py made fewer archives than it writes";
    for (const std::wstring& archive : archives) {
        // The fault's name is what stands before the first hyphen: UnsafeName-parent.zip must give
        // "UnsafeName". The rest of the name only tells cases of one fault apart.
        const std::string expected = Utf8FromWide(archive.substr(0, archive.find(L'-')));
        EXPECT_EQ(kFaultNames.at(Unpack(folder_ + L"refused\\" + archive).fault), expected) << Utf8FromWide(archive);
    }
}

TEST_F(MadeByOthers, ARefusedDirectoryListsNoEntryToUnpack) {
    // Nothing is extracted here: the fault must be there as soon as the reader is constructed, and
    // the entries must be withheld with it.
    const ZipReader reader(folder_ + L"refused\\UnsafeName-parent.zip");
    EXPECT_EQ(reader.Fault(), ZipFault::UnsafeName);
    EXPECT_TRUE(reader.Entries().empty());
}

ULONGLONG FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    // The high half is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
    // undefined.
    return (ULONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// The same seed gives the same bytes in every run, so a failure can be repeated. Bytes like these
// hardly shrink under deflate, unlike the text in FilesToPack.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// What the round trip packs: a name with letters beyond ASCII, an empty
// file, a picture stored as it is, and files of several pieces.
struct Packed {
    // Serves as the entry's name and, with its slashes turned, as the path of the source file
    // below the source folder.
    std::wstring name;
    std::string bytes;
    ZipMethod method;
};
std::vector<Packed> FilesToPack() {
    // Each line carries the text's length so far, so no two lines are the same, and the text ends
    // up at 3,000,000 bytes or a little more.
    std::string text;
    while (text.size() < 3'000'000) text += "<item path=\"C:\\Users\\alice\\Pictures\\icon" + std::to_string(text.size()) + ".png\"/>\r\n";
    return {{L"DockItems.xml", text, ZipMethod::Deflated},
            {L"Settings.xml", "", ZipMethod::Deflated},
            {L"pictures/1.png", RandomBytes(300'000, 1), ZipMethod::Stored},
            {L"pictures/Straße Ä.ico", RandomBytes(150'000, 2), ZipMethod::Deflated}};
}

// Writes the archive at path of files, the manifest from memory.
DWORD WriteArchive(const std::wstring& path, const std::wstring& sourceFolder, const std::vector<Packed>& files) {
    // Opened without sharing, so the archive can be read only once this handle is closed; the
    // tests open it after this function has returned.
    UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file) return ::GetLastError();
    ZipWriter writer(file.get());
    for (const Packed& packed : files) {
        std::wstring source = sourceFolder + packed.name;
        // "pictures/1.png" becomes "pictures\1.png". The call after this loop makes just the last
        // folder of the path, so a file at the top has to come before those in subfolders:
        // DockItems.xml brings the source folder into being, and pictures can then be made in it.
        // That the folder often exists already does no harm.
        for (wchar_t& c : source)
            if (c == L'/') c = L'\\';
        ::CreateDirectoryW(source.substr(0, source.rfind(L'\\')).c_str(), nullptr);
        WriteFileBytes(source, packed.bytes);
        if (DWORD error = writer.AddFile(packed.name, source, packed.method)) return error;
    }
    // Comes last and has no source file, so the archive holds one entry more than files.
    if (DWORD error = writer.AddBytes(L"manifest.txt", "format 1\r\n", ZipMethod::Deflated)) return error;
    return writer.Finish();
}

TEST(ZipRoundTrip, WhatTheWriterPacksTheReaderUnpacksByteForByte) {
    const TempDockFolder folder;
    const std::vector<Packed> files = FilesToPack();
    const std::wstring archive = folder.Path() + L"profile.zip";
    ASSERT_EQ(WriteArchive(archive, folder.Path() + L"source\\", files), static_cast<DWORD>(ERROR_SUCCESS));

    std::map<std::wstring, std::string> expected{{L"manifest.txt", "format 1\r\n"}};
    for (const Packed& packed : files) expected[packed.name] = packed.bytes;
    const Unpacked unpacked = Unpack(archive);
    EXPECT_EQ(kFaultNames.at(unpacked.fault), "None");
    EXPECT_EQ(Differences(unpacked.files, expected), std::vector<std::string>{});

    const ZipReader reader(archive);
    for (const ZipEntry& entry : reader.Entries()) {
        // In the zip format 0 is stored and 8 is deflated. The empty Settings.xml must also keep
        // the method it was given.
        EXPECT_EQ(entry.method, entry.name == L"pictures/1.png" ? 0 : 8) << Utf8FromWide(entry.name);
        // Bit 11 of the flags says that the name is UTF-8. It is expected on every entry,
        // including those with plain ASCII names.
        EXPECT_TRUE(entry.flags & 0x0800) << "the name's UTF-8 is not flagged: " << Utf8FromWide(entry.name);
    }
    // The text packs tightly, as deflate packs XML.
    EXPECT_LT(FileSize(archive), 2'000'000u);

    // For check_ours.py: the archive and the files it must unpack to.
    if (const std::wstring fixtures = FixtureFolder(); !fixtures.empty()) {
        // The source files written on the way are the expected files. The manifest has none among
        // them, as it is packed from memory.
        ASSERT_EQ(WriteArchive(fixtures + L"ours.zip", fixtures + L"ours.expected\\", files),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
}

TEST(ZipRoundTrip, TheLimitsRefuseAnArchiveBeforeAnyEntryIsUnpacked) {
    const TempDockFolder folder;
    const std::wstring archive = folder.Path() + L"profile.zip";
    ASSERT_EQ(WriteArchive(archive, folder.Path() + L"source\\", FilesToPack()), static_cast<DWORD>(ERROR_SUCCESS));
    struct Case {
        const char* what;
        ZipLimits limits;
        ZipFault fault;
    };
    ZipLimits fewEntries, fewBytes, tightRatio;
    fewEntries.entries = 4;  // five entries with the manifest
    // The text alone has at least 3,000,000 bytes and the two pictures add 450,000, so the sum is
    // well over this limit.
    fewBytes.unpackedBytes = 3'000'000;
    // Only the text is larger than 1,000,000 bytes, and its repeated lines pack far tighter than
    // two to one.
    tightRatio.bombRatio = 2;
    tightRatio.bombRatioFrom = 1'000'000;
    for (const Case& c : {Case{"entries", fewEntries, ZipFault::TooManyEntries}, Case{"bytes", fewBytes, ZipFault::TooLarge},
                          Case{"ratio", tightRatio, ZipFault::Bomb}}) {
        // No entry is extracted, so the fault can come only from opening the archive.
        const ZipReader reader(archive, c.limits);
        EXPECT_EQ(kFaultNames.at(reader.Fault()), kFaultNames.at(c.fault)) << c.what;
        EXPECT_TRUE(reader.Entries().empty()) << c.what;
    }
    // A file that cannot be opened is told apart from a bad archive, and the Windows error is kept
    // for the caller.
    const ZipReader missing(folder.Path() + L"none.zip");
    EXPECT_EQ(missing.Fault(), ZipFault::CannotRead);
    EXPECT_EQ(missing.Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(ZipRoundTrip, ATakerThatStopsStopsTheUnpacking) {
    const TempDockFolder folder;
    const std::wstring archive = folder.Path() + L"profile.zip";
    ASSERT_EQ(WriteArchive(archive, folder.Path() + L"source\\", FilesToPack()), static_cast<DWORD>(ERROR_SUCCESS));
    const ZipReader reader(archive);
    ASSERT_FALSE(reader.Entries().empty());
    int pieces = 0;
    // The taker accepts the first piece (1 < 2) and refuses the second (2 < 2 is false). The entry
    // therefore needs at least two pieces, which the long text, packed first, provides.
    EXPECT_EQ(reader.Extract(reader.Entries()[0], [&](std::string_view) { return ++pieces < 2; }), ZipFault::Stopped);
    // A count of 3 or more would mean that pieces still came after the refusal.
    EXPECT_EQ(pieces, 2);
}
}  // namespace
