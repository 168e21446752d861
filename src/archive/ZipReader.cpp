/*
 * Reads a zip file from its end: the constructor finds the end record, turns the directory into
 * entries_, and tests those entries against the limits and one another. The first fault stays in
 * fault_, leaves entries_ empty and makes Extract return at once. Otherwise Extract goes back to
 * an entry's local header, compares it with the directory, and streams the data to the caller
 * through fixed buffers. It relies on the dataLimit that Check worked out, so an entry must come
 * from this reader's own Entries().
 */
#include "archive/ZipReader.h"

#include <algorithm>
#include <memory>
#include <set>

#include "archive/ZipEntryName.h"
#include "archive/ZipFormat.h"
#include "archive/ZlibStream.h"

namespace {
constexpr DWORD kPiece = 64 * 1024;
}  // namespace

// Sharing only reads keeps others from opening the file for writing while this handle is open, so
// what Check saw is what Extract reads later.
ZipReader::ZipReader(const std::wstring& path, const ZipLimits& limits)
    : file_(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr)) {
    if (!file_) {
        error_ = ::GetLastError();
        fault_ = ZipFault::CannotRead;
        return;
    }
    fault_ = Check(limits);
    if (fault_ != ZipFault::None) entries_.clear();
}

// Reads at an absolute offset given through OVERLAPPED, so calls do not depend on one another's
// order. Fewer bytes than asked for count as failure, because callers use the whole buffer; error_
// is set here only when ReadFile itself fails.
bool ZipReader::ReadAt(std::uint64_t offset, char* into, DWORD size) const {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!::ReadFile(file_.get(), into, size, &got, &at)) {
        error_ = ::GetLastError();
        return false;
    }
    return got == size;
}

ZipFault ZipReader::Check(const ZipLimits& limits) {
    LARGE_INTEGER fileSize{};
    if (!::GetFileSizeEx(file_.get(), &fileSize)) {
        error_ = ::GetLastError();
        return ZipFault::CannotRead;
    }
    if (ZipFault fault = ReadDirectory(static_cast<std::uint64_t>(fileSize.QuadPart)); fault != ZipFault::None)
        return fault;
    if (entries_.size() > limits.entries) return ZipFault::TooManyEntries;

    std::set<std::wstring> files, folders;
    for (const ZipEntry& entry : entries_) {
        if (entry.flags & (zip::kFlagEncrypted | zip::kFlagStrongEncryption | zip::kFlagDirectoryEncrypted) ||
            entry.method == zip::kMethodAes)
            return ZipFault::Encrypted;
        if (!IsSafeEntryName(entry.name)) return ZipFault::UnsafeName;
        if (entry.method != 0 && entry.method != 8) return ZipFault::UnknownMethod;
        // Stored bytes are as many packed as unpacked.
        if (entry.method == 0 && entry.packedSize != entry.size) return ZipFault::Damaged;
        unpackedBytes_ += entry.size;
        if (unpackedBytes_ > limits.unpackedBytes) return ZipFault::TooLarge;
        // Dividing by at least 1 covers an entry with no packed bytes: 5,000 bytes from 0 give a
        // ratio of 5,000. With the default limits, 20 MB packed into 100 KB gives 204 and is
        // refused, while 1 MB at the same ratio passes.
        const std::uint64_t ratio = entry.size / std::max<std::uint32_t>(entry.packedSize, 1);
        if (ratio > limits.impossibleRatio || (entry.size >= limits.bombRatioFrom && ratio > limits.bombRatio))
            return ZipFault::Bomb;

        const std::wstring key = EntryNameKey(entry.name);
        if (!(entry.folder ? folders : files).insert(key).second) return ZipFault::SameNameTwice;
        // Each parent path counts as a folder: "A/B/C.XML" adds "A" and "A/B", so a file entry
        // named "A" is caught below whichever comes first.
        for (size_t slash = key.find(L'/'); slash != std::wstring::npos; slash = key.find(L'/', slash + 1))
            folders.insert(key.substr(0, slash));
    }
    // A file where another entry needs a folder of that name.
    for (const std::wstring& folder : folders)
        if (files.count(folder)) return ZipFault::SameNameTwice;

    // Each entry's header and data lie apart from every other's: the data of
    // one entry shared by many is how a small archive unpacks to terabytes.
    std::vector<ZipEntry*> byPlace;
    for (ZipEntry& entry : entries_) byPlace.push_back(&entry);
    std::sort(byPlace.begin(), byPlace.end(),
              [](const ZipEntry* a, const ZipEntry* b) { return a->headerOffset < b->headerOffset; });
    for (size_t i = 0; i < byPlace.size(); ++i) {
        const ZipEntry& entry = *byPlace[i];
        const std::uint64_t limit = i + 1 < byPlace.size() ? byPlace[i + 1]->headerOffset : directoryStart_;
        // The local header's extra field is not known yet, so this is the smallest end the entry
        // can have. A header at 0 with a 5-byte name and 100 packed bytes ends at 135 or later: a
        // next header at 120 makes that a Bomb, and for the last entry a directory starting at 120
        // makes it Truncated. Gaps between entries are accepted.
        const std::uint64_t leastEnd =
            std::uint64_t{entry.headerOffset} + zip::kLocalHeaderSize + entry.rawName.size() + entry.packedSize;
        if (leastEnd > limit) return i + 1 < byPlace.size() ? ZipFault::Bomb : ZipFault::Truncated;
        byPlace[i]->dataLimit = limit;
    }
    return ZipFault::None;
}

ZipFault ZipReader::ReadDirectory(std::uint64_t fileSize) {
    if (fileSize < zip::kEndOfDirectorySize) return ZipFault::NotAnArchive;
    const DWORD tailSize = static_cast<DWORD>(std::min<std::uint64_t>(fileSize, zip::kEndOfDirectorySize + zip::kLongestComment));
    std::string tail(tailSize, '\0');
    if (!ReadAt(fileSize - tailSize, tail.data(), tailSize)) return ZipFault::CannotRead;

    // The end record, latest first: a comment may hold the signature's bytes.
    size_t end = std::string::npos;
    // The first position tried is tailSize - 22 and the last is 0; for a 22-byte file, at starts
    // as 1 and only 0 is tried. Testing before the decrement keeps the unsigned index from
    // wrapping inside the body.
    for (size_t at = tailSize - zip::kEndOfDirectorySize + 1; at-- > 0;) {
        if (zip::Read32(tail, at) == zip::kEndOfDirectorySignature &&
            at + zip::kEndOfDirectorySize + zip::Read16(tail, at + 20) <= tailSize) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos) return ZipFault::NotAnArchive;
    const std::string_view record(tail.data() + end, zip::kEndOfDirectorySize);
    // Back to a file offset: in a 100,000-byte archive without a comment the tail starts at 34,443
    // and end is 65,535, which gives 99,978.
    const std::uint64_t endOffset = fileSize - tailSize + end;
    const std::uint16_t disk = zip::Read16(record, 4), directoryDisk = zip::Read16(record, 6);
    const std::uint16_t entriesHere = zip::Read16(record, 8), entries = zip::Read16(record, 10);
    const std::uint32_t directorySize = zip::Read32(record, 12), directoryStart = zip::Read32(record, 16);
    if (disk != 0 || directoryDisk != 0 || entriesHere != entries) return ZipFault::Unsupported;
    // All bits set in one of these fields is the format's mark that the true value stands in a
    // zip64 record.
    if (entries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryStart == 0xFFFFFFFF) return ZipFault::Unsupported;
    // This also bounds directorySize by the file's own size before a buffer of that size is made
    // below.
    if (std::uint64_t{directoryStart} + directorySize > endOffset) return ZipFault::Truncated;
    directoryStart_ = directoryStart;

    std::string directory(directorySize, '\0');
    if (directorySize && !ReadAt(directoryStart, directory.data(), directorySize)) return ZipFault::CannotRead;
    size_t at = 0;
    for (std::uint16_t i = 0; i < entries; ++i) {
        if (at + zip::kCentralHeaderSize > directory.size()) return ZipFault::Truncated;
        if (zip::Read32(directory, at) != zip::kCentralHeaderSignature) return ZipFault::Damaged;
        ZipEntry entry;
        entry.flags = zip::Read16(directory, at + 8);
        entry.method = zip::Read16(directory, at + 10);
        entry.crc = zip::Read32(directory, at + 16);
        entry.packedSize = zip::Read32(directory, at + 20);
        entry.size = zip::Read32(directory, at + 24);
        const size_t nameLength = zip::Read16(directory, at + 28);
        const size_t extraLength = zip::Read16(directory, at + 30);
        const size_t commentLength = zip::Read16(directory, at + 32);
        if (zip::Read16(directory, at + 34) != 0) return ZipFault::Unsupported;
        entry.headerOffset = zip::Read32(directory, at + 42);
        if (entry.packedSize == 0xFFFFFFFF || entry.size == 0xFFFFFFFF || entry.headerOffset == 0xFFFFFFFF)
            return ZipFault::Unsupported;
        // The sum of the variable lengths is tested before the name is cut out, so a false length
        // cannot lead past the directory.
        const size_t next = at + zip::kCentralHeaderSize + nameLength + extraLength + commentLength;
        if (next > directory.size()) return ZipFault::Truncated;
        entry.rawName = directory.substr(at + zip::kCentralHeaderSize, nameLength);
        const auto name = EntryNameText(entry.rawName, entry.flags);
        if (!name) return ZipFault::UnsafeName;
        entry.name = *name;
        entry.folder = entry.name.ends_with(L'/');
        if (entry.folder && entry.size != 0) return ZipFault::Damaged;
        entries_.push_back(std::move(entry));
        at = next;
    }
    return ZipFault::None;
}

// Streams one entry to take in pieces of at most kPiece bytes. A piece points into a buffer that
// is reused, so take must copy what it keeps. A deflated entry can yield an empty piece; a stored
// entry of size 0 never calls take. The checksum is compared after take has seen the bytes, so its
// output counts only once None is returned.
ZipFault ZipReader::Extract(const ZipEntry& entry, const std::function<bool(std::string_view)>& take) const {
    if (fault_ != ZipFault::None) return fault_;
    std::string header(zip::kLocalHeaderSize, '\0');
    if (!ReadAt(entry.headerOffset, header.data(), static_cast<DWORD>(header.size()))) return ZipFault::Truncated;
    if (zip::Read32(header, 0) != zip::kLocalHeaderSignature) return ZipFault::Damaged;
    // The local header's own checksum and sizes are not read, since zip writers may leave them as
    // nought there; the directory's values rule.
    const std::uint16_t flags = zip::Read16(header, 6), method = zip::Read16(header, 8);
    const size_t nameLength = zip::Read16(header, 26), extraLength = zip::Read16(header, 28);
    if ((flags & zip::kFlagEncrypted) || method != entry.method || nameLength != entry.rawName.size())
        return ZipFault::Damaged;
    std::string name(nameLength, '\0');
    if (nameLength && !ReadAt(entry.headerOffset + zip::kLocalHeaderSize, name.data(), static_cast<DWORD>(nameLength)))
        return ZipFault::Truncated;
    if (name != entry.rawName) return ZipFault::Damaged;
    const std::uint64_t dataStart = std::uint64_t{entry.headerOffset} + zip::kLocalHeaderSize + nameLength + extraLength;
    // The extra length is the local header's and may differ from the directory's, so the real end
    // is known only here.
    if (dataStart + entry.packedSize > entry.dataLimit) return ZipFault::Damaged;

    const auto in = std::make_unique<char[]>(kPiece);
    const auto out = std::make_unique<char[]>(kPiece);
    ZlibStream<ZlibWork::Unpack> inflater;
    if (method == 8 && !inflater.Ready()) return ZipFault::Damaged;
    std::uint32_t crc = 0;
    std::uint64_t unpacked = 0, read = 0;
    // Stored data has no end mark, so it counts as ended from the start and skips the last loop.
    bool ended = method == 0;
    auto hand = [&](const char* bytes, size_t size) {
        unpacked += size;
        if (unpacked > entry.size) return ZipFault::Damaged;  // never more than the directory promised
        crc = static_cast<std::uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(size)));
        return take({bytes, size}) ? ZipFault::None : ZipFault::Stopped;
    };
    while (read < entry.packedSize) {
        const DWORD piece = static_cast<DWORD>(std::min<std::uint64_t>(kPiece, entry.packedSize - read));
        if (!ReadAt(dataStart + read, in.get(), piece)) return ZipFault::Truncated;
        read += piece;
        if (method == 0) {
            if (ZipFault fault = hand(in.get(), piece); fault != ZipFault::None) return fault;
            continue;
        }
        z_stream& stream = inflater.Stream();
        stream.next_in = reinterpret_cast<Bytef*>(in.get());
        stream.avail_in = piece;
        // One packed piece can fill out many times, so inflate runs until the input is used up;
        // output zlib still holds comes out with the next piece or in the loop after this one.
        while (stream.avail_in > 0 && !ended) {
            stream.next_out = reinterpret_cast<Bytef*>(out.get());
            stream.avail_out = kPiece;
            const int result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END) return ZipFault::Damaged;
            if (ZipFault fault = hand(out.get(), kPiece - stream.avail_out); fault != ZipFault::None) return fault;
            ended = result == Z_STREAM_END;
        }
        // The stream must end exactly with the last packed byte.
        if (ended && (stream.avail_in > 0 || read < entry.packedSize)) return ZipFault::Damaged;
    }
    // Output zlib still holds once all input is in.
    while (!ended) {
        z_stream& stream = inflater.Stream();
        stream.next_out = reinterpret_cast<Bytef*>(out.get());
        stream.avail_out = kPiece;
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_BUF_ERROR) return ZipFault::Truncated;  // the packed stream stops short of its end
        if (result != Z_OK && result != Z_STREAM_END) return ZipFault::Damaged;
        if (ZipFault fault = hand(out.get(), kPiece - stream.avail_out); fault != ZipFault::None) return fault;
        ended = result == Z_STREAM_END;
    }
    // hand has already refused extra bytes, so a size mismatch here means too few came out.
    if (unpacked != entry.size || crc != entry.crc) return ZipFault::BadChecksum;
    return ZipFault::None;
}
