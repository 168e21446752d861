#pragma once
// Writes a zip archive that Explorer, 7-Zip and every other zip program
// open: each entry deflated or stored, names in UTF-8 with the flag that
// says so, no encryption, nothing beyond the format's version 2.0. Files are
// read and packed in pieces, so that an archive of any size never lies in
// memory whole. Archives stay under 4 GB and 65,535 entries, the limits of
// that version; beyond them the writer refuses.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class ZipMethod : std::uint16_t { Stored = 0, Deflated = 8 };

class ZipWriter {
public:
    // Writes into file, open for writing (and reading) at its start; the
    // caller owns it, and puts the archive in its place once Finish said yes.
    explicit ZipWriter(HANDLE file) noexcept : file_(file) {}
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Adds the file at source as the entry name ("pictures/1.png"), with the
    // file's last-write time. A Windows error code, ERROR_SUCCESS when added.
    DWORD AddFile(std::wstring_view name, const std::wstring& source, ZipMethod method);
    // Adds bytes the program made (its manifest), dated now.
    DWORD AddBytes(std::wstring_view name, std::string_view bytes, ZipMethod method);
    // Writes the archive's directory, without which it is no archive.
    DWORD Finish();

private:
    // Hands the next piece of the entry's content: its size, 0 at the end.
    using PieceReader = std::function<DWORD(char* into, DWORD room, DWORD& got)>;
    struct Entry {
        std::string name;
        ZipMethod method;
        std::uint16_t time, date;
        std::uint32_t crc = 0, packedSize = 0, size = 0, offset = 0;
    };
    DWORD Add(std::wstring_view name, const FILETIME& lastWrite, ZipMethod method, const PieceReader& read);
    DWORD Write(std::string_view bytes);

    HANDLE file_;
    std::uint64_t position_ = 0;
    std::vector<Entry> entries_;
};
