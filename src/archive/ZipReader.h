#pragma once
// Reads a zip archive that may come from anyone: before a single entry is
// unpacked, its whole directory is checked, and an archive with anything
// that could write outside the folder it is unpacked into, overwrite one of
// its own files, or fill the disk is refused as a whole. Entries are
// unpacked in pieces, and each is checked against its checksum and sizes
// as it is.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/UniqueHandle.h"

// Why an archive, or one entry of it, was refused.
enum class ZipFault {
    None,
    CannotRead,      // Windows refused to open or read the file (ZipReader::Error says why)
    NotAnArchive,    // no zip directory at its end
    Truncated,       // it ends before what its directory promises
    Damaged,         // its records disagree with one another, or the packed data is broken
    Unsupported,     // spread over several disks, or in the 64-bit form of archives over 4 GB
    TooManyEntries,  // more than ZipLimits::entries
    TooLarge,        // more than ZipLimits::unpackedBytes when unpacked
    Bomb,            // entries that share their data, or pack more tightly than real files do
    UnsafeName,      // a name that is absolute, holds a drive, "..", a colon or a device's name
    SameNameTwice,   // two entries Windows takes for one file, or a file where a folder must be
    Encrypted,
    UnknownMethod,   // packed by other means than deflate or none
    BadChecksum,     // the unpacked bytes are not those that were packed
    Stopped,         // the one who took the bytes stopped the unpacking
};

struct ZipLimits {
    std::size_t entries = 10000;
    std::uint64_t unpackedBytes = 1ull << 30;
    // Deflate packs at best some 1,030 to 1: a greater ratio is a lie of the
    // headers. Real files, XML included, stay far below the second ratio;
    // an entry that large and packed that tightly is a bomb's.
    std::uint32_t impossibleRatio = 1032;
    std::uint32_t bombRatio = 100;
    std::uint64_t bombRatioFrom = 16ull << 20;
};

struct ZipEntry {
    std::wstring name;  // "/" between folders; a folder's own entry ends in "/"
    bool folder = false;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t headerOffset = 0;
    // Where the data must end: the next entry's header or the directory.
    std::uint64_t dataLimit = 0;
    std::string rawName;  // the name's bytes, which the entry's own header must repeat
};

class ZipReader {
public:
    // Opens the archive at path and checks its directory.
    explicit ZipReader(const std::wstring& path, const ZipLimits& limits = {});

    ZipFault Fault() const noexcept { return fault_; }
    // The Windows error of a fault CannotRead.
    DWORD Error() const noexcept { return error_; }
    // The entries in the directory's order; none when the archive was refused.
    const std::vector<ZipEntry>& Entries() const noexcept { return entries_; }
    // The total of the entries' sizes.
    std::uint64_t UnpackedBytes() const noexcept { return unpackedBytes_; }

    // Unpacks entry, handing its bytes piece by piece to take, which returns
    // false to stop. ZipFault::None when every byte came out as packed.
    ZipFault Extract(const ZipEntry& entry, const std::function<bool(std::string_view)>& take) const;

private:
    ZipFault Check(const ZipLimits& limits);
    ZipFault ReadDirectory(std::uint64_t fileSize);
    bool ReadAt(std::uint64_t offset, char* into, DWORD size) const;

    UniqueFileHandle file_;
    ZipFault fault_ = ZipFault::None;
    mutable DWORD error_ = ERROR_SUCCESS;
    std::vector<ZipEntry> entries_;
    std::uint64_t unpackedBytes_ = 0;
    std::uint64_t directoryStart_ = 0;
};
