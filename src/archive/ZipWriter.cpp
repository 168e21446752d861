/*
 * Packs entries one after another into an open file and closes the archive with its directory.
 * AddFile and AddBytes each hand Add a reader for their content; Add writes the local header, the
 * packed data and then the header's missing numbers. position_ is both the count of bytes written
 * and the offset recorded for each entry, so writing must begin at the file's start. An entry
 * joins entries_ only when it is complete, and Finish, called once after the last one, builds the
 * directory from that list.
 */
#include "archive/ZipWriter.h"

#include <limits>
#include <memory>

#include "archive/ZipFormat.h"
#include "archive/ZlibStream.h"
#include "common/Text.h"
#include "common/UniqueHandle.h"

namespace {
constexpr DWORD kPiece = 64 * 1024;
constexpr std::uint64_t kLargestArchive = std::numeric_limits<std::uint32_t>::max();

// The zip format's date and time of a file: local time, to two seconds.
void DosTimeOf(const FILETIME& when, std::uint16_t& time, std::uint16_t& date) {
    FILETIME local{};
    // 0x21 is year 0 since 1980, month 1 shifted left by 5 and day 1 (32 + 1); it stands when the
    // local time cannot be worked out.
    WORD dosDate = 0x21, dosTime = 0;  // 1 January 1980, the format's first day
    if (::FileTimeToLocalFileTime(&when, &local)) ::FileTimeToDosDateTime(&local, &dosDate, &dosTime);
    time = dosTime;
    date = dosDate;
}
}  // namespace

DWORD ZipWriter::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size(), kPiece));
        if (!::WriteFile(file_, bytes.data(), piece, &written, nullptr)) return ::GetLastError();
        // A write that succeeds with 0 bytes would otherwise repeat forever.
        if (written == 0) return ERROR_WRITE_FAULT;
        position_ += written;
        bytes.remove_prefix(written);
    }
    // The limit is tested after writing, so on ERROR_FILE_TOO_LARGE the excess is already in the
    // file. Up to it, offsets fit the format's 32-bit fields.
    return position_ > kLargestArchive ? ERROR_FILE_TOO_LARGE : ERROR_SUCCESS;
}

DWORD ZipWriter::AddFile(std::wstring_view name, const std::wstring& source, ZipMethod method) {
    // Denying writers keeps the content from changing while it is read.
    UniqueFileHandle file(::CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return ::GetLastError();
    FILETIME lastWrite{};
    if (!::GetFileTime(file.get(), nullptr, nullptr, &lastWrite)) return ::GetLastError();
    return Add(name, lastWrite, method, [&](char* into, DWORD room, DWORD& got) -> DWORD {
        // ReadFile reports the file's end as success with got at 0, which is what Add waits for.
        return ::ReadFile(file.get(), into, room, &got, nullptr) ? ERROR_SUCCESS : ::GetLastError();
    });
}

DWORD ZipWriter::AddBytes(std::wstring_view name, std::string_view bytes, ZipMethod method) {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    // The lambda shortens bytes with each call: 100,000 bytes come out as 65,536, then 34,464,
    // then 0 for the end.
    return Add(name, now, method, [&](char* into, DWORD room, DWORD& got) -> DWORD {
        got = static_cast<DWORD>(std::min<size_t>(room, bytes.size()));
        std::copy_n(bytes.data(), got, into);
        bytes.remove_prefix(got);
        return ERROR_SUCCESS;
    });
}

DWORD ZipWriter::Add(std::wstring_view name, const FILETIME& lastWrite, ZipMethod method, const PieceReader& read) {
    Entry entry{Utf8FromWide(name), method, 0, 0};
    // Tested before anything is written: the name's length and the count of entries go into 16-bit
    // fields.
    if (entry.name.empty() || entry.name.size() > 0xFFFF || entries_.size() >= 0xFFFF) return ERROR_INVALID_PARAMETER;
    DosTimeOf(lastWrite, entry.time, entry.date);
    entry.offset = static_cast<std::uint32_t>(position_);

    // The header first with its checksum and sizes as nought; they are known
    // once the content is packed, and written into it then.
    std::string header;
    zip::Put32(header, zip::kLocalHeaderSignature);
    zip::Put16(header, zip::kVersionNeeded);
    zip::Put16(header, zip::kFlagUtf8Names);
    zip::Put16(header, static_cast<std::uint16_t>(method));
    zip::Put16(header, entry.time);
    zip::Put16(header, entry.date);
    zip::Put32(header, 0);
    zip::Put32(header, 0);
    zip::Put32(header, 0);
    zip::Put16(header, static_cast<std::uint16_t>(entry.name.size()));
    zip::Put16(header, 0);
    header += entry.name;
    if (DWORD error = Write(header)) return error;

    const auto in = std::make_unique<char[]>(kPiece);
    const auto out = std::make_unique<char[]>(kPiece);
    ZlibStream<ZlibWork::Pack> deflater;
    if (method == ZipMethod::Deflated && !deflater.Ready()) return ERROR_NOT_ENOUGH_MEMORY;
    std::uint64_t size = 0;
    const std::uint64_t dataStart = position_;
    for (bool last = false; !last;) {
        DWORD got = 0;
        if (DWORD error = read(in.get(), kPiece, got)) return error;
        // The end shows only as an empty piece, so an empty file still runs the loop once and
        // deflate gets its Z_FINISH call.
        last = got == 0;
        size += got;
        if (size > kLargestArchive) return ERROR_FILE_TOO_LARGE;
        entry.crc = static_cast<std::uint32_t>(crc32(entry.crc, reinterpret_cast<const Bytef*>(in.get()), got));
        if (method == ZipMethod::Stored) {
            if (DWORD error = Write({in.get(), got})) return error;
            continue;
        }
        z_stream& stream = deflater.Stream();
        stream.next_in = reinterpret_cast<Bytef*>(in.get());
        stream.avail_in = got;
        int result = Z_OK;
        // A full out buffer may mean that more output is waiting, so deflate runs again until it
        // leaves room, and on the last piece until Z_STREAM_END. The extra call can return
        // Z_BUF_ERROR with nothing to write, which is no failure, so only Z_STREAM_ERROR stops the
        // work.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.get());
            stream.avail_out = kPiece;
            result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            if (result == Z_STREAM_ERROR) return ERROR_INVALID_DATA;
            if (DWORD error = Write({out.get(), kPiece - stream.avail_out})) return error;
        } while (stream.avail_out == 0 || (last && result != Z_STREAM_END));
    }
    entry.size = static_cast<std::uint32_t>(size);
    entry.packedSize = static_cast<std::uint32_t>(position_ - dataStart);

    std::string sizes;
    zip::Put32(sizes, entry.crc);
    zip::Put32(sizes, entry.packedSize);
    zip::Put32(sizes, entry.size);
    LARGE_INTEGER at{};
    // The checksum lies 14 bytes into the header, after the 4-byte signature and five 2-byte
    // fields: for an entry at 1,000 the 12 bytes go to 1,014 through 1,025. They replace bytes
    // already counted, so WriteFile is called directly and position_ does not move.
    at.QuadPart = static_cast<LONGLONG>(entry.offset + 14);
    DWORD written = 0;
    if (!::SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) ||
        !::WriteFile(file_, sizes.data(), static_cast<DWORD>(sizes.size()), &written, nullptr) ||
        written != sizes.size())
        return ::GetLastError() ? ::GetLastError() : ERROR_WRITE_FAULT;
    // Back to the end, or the next entry would overwrite this one's data.
    at.QuadPart = static_cast<LONGLONG>(position_);
    if (!::SetFilePointerEx(file_, at, nullptr, FILE_BEGIN)) return ::GetLastError();
    entries_.push_back(std::move(entry));
    return ERROR_SUCCESS;
}

DWORD ZipWriter::Finish() {
    const std::uint64_t directoryStart = position_;
    std::string directory;
    for (const Entry& entry : entries_) {
        zip::Put32(directory, zip::kCentralHeaderSignature);
        zip::Put16(directory, zip::kVersionNeeded);  // made by: MS-DOS and its file attributes, version 2.0
        zip::Put16(directory, zip::kVersionNeeded);
        zip::Put16(directory, zip::kFlagUtf8Names);
        zip::Put16(directory, static_cast<std::uint16_t>(entry.method));
        zip::Put16(directory, entry.time);
        zip::Put16(directory, entry.date);
        zip::Put32(directory, entry.crc);
        zip::Put32(directory, entry.packedSize);
        zip::Put32(directory, entry.size);
        zip::Put16(directory, static_cast<std::uint16_t>(entry.name.size()));
        zip::Put16(directory, 0);  // extra field
        zip::Put16(directory, 0);  // comment
        zip::Put16(directory, 0);  // disk
        zip::Put16(directory, 0);  // internal attributes
        zip::Put32(directory, zip::kFileAttributes);
        zip::Put32(directory, entry.offset);
        directory += entry.name;
        if (directory.size() >= kPiece) {
            if (DWORD error = Write(directory)) return error;
            directory.clear();
        }
    }
    if (DWORD error = Write(directory)) return error;
    // Taken from position_, as directory may have been written out and cleared several times by
    // now.
    const std::uint64_t directorySize = position_ - directoryStart;
    std::string end;
    zip::Put32(end, zip::kEndOfDirectorySignature);
    zip::Put16(end, 0);
    zip::Put16(end, 0);
    zip::Put16(end, static_cast<std::uint16_t>(entries_.size()));
    zip::Put16(end, static_cast<std::uint16_t>(entries_.size()));
    zip::Put32(end, static_cast<std::uint32_t>(directorySize));
    zip::Put32(end, static_cast<std::uint32_t>(directoryStart));
    // No comment, so the end record is the file's last 22 bytes, the first place ReadDirectory
    // looks.
    zip::Put16(end, 0);
    if (DWORD error = Write(end)) return error;
    // Flushed before success is returned, so the content has been sent to the disk before the
    // caller puts the archive in its place.
    return ::FlushFileBuffers(file_) ? ERROR_SUCCESS : ::GetLastError();
}
