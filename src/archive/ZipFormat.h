#pragma once
// The pieces of the zip format that both the writer and the reader use: the
// records' signatures and sizes, the flags and methods the program knows,
// and little-endian numbers read from and written into bytes.
#include <cstdint>
#include <string>
#include <string_view>

namespace zip {
inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
inline constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
inline constexpr std::uint32_t kEndOfDirectorySignature = 0x06054B50;
inline constexpr std::size_t kLocalHeaderSize = 30;
inline constexpr std::size_t kCentralHeaderSize = 46;
inline constexpr std::size_t kEndOfDirectorySize = 22;
// An archive's comment is at most this long, so the end record lies within
// the last kEndOfDirectorySize + kLongestComment bytes.
inline constexpr std::size_t kLongestComment = 0xFFFF;

inline constexpr std::uint16_t kFlagEncrypted = 0x0001;
inline constexpr std::uint16_t kFlagStrongEncryption = 0x0040;
inline constexpr std::uint16_t kFlagUtf8Names = 0x0800;
inline constexpr std::uint16_t kFlagDirectoryEncrypted = 0x2000;
// The method number of WinZip's AES encryption.
inline constexpr std::uint16_t kMethodAes = 99;
// Version 2.0: deflate and folders, what every zip program reads.
inline constexpr std::uint16_t kVersionNeeded = 20;
// A file's attribute "archive", as Windows sets it on a new file.
inline constexpr std::uint32_t kFileAttributes = 0x20;

inline std::uint16_t Read16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}
inline std::uint32_t Read32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(Read16(bytes, at)) | static_cast<std::uint32_t>(Read16(bytes, at + 2)) << 16;
}
inline void Put16(std::string& bytes, std::uint16_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
}
inline void Put32(std::string& bytes, std::uint32_t value) {
    Put16(bytes, static_cast<std::uint16_t>(value & 0xFFFF));
    Put16(bytes, static_cast<std::uint16_t>(value >> 16));
}
}  // namespace zip
