/*
 * Reads and writes shortcut files through the shell's COM link object. Each operation makes its
 * own LinkObject, fills it by loading a file or through its setters, and then copies its fields
 * out or saves it under a path. Loading goes through one replaceable function shared by the whole
 * process, which ScopedShortcutLoading swaps on construction and puts back at its end.
 */
#include "common/ShellLink.h"

#include <objbase.h>
#include <shlobj.h>

#include <utility>
#include <vector>

#include "common/Text.h"
#include "common/UniqueHandle.h"

namespace {
// Hands out a reference, so that assigning to it changes the loading for each later Load.
ShortcutLoading& Loading() {
    static ShortcutLoading loading = [](IShellLinkW&, IPersistFile& file, const wchar_t* path) {
        return file.Load(path, STGM_READ);
    };
    return loading;
}

// The shell's link object and its file side, both released when it ends.
struct LinkObject {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;

    LinkObject() {
        if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                      reinterpret_cast<void**>(link.put()))))
            return;
        // Without its file side the link is dropped too, and the object tests false as a whole.
        if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.put())))) link.reset();
    }
    explicit operator bool() const noexcept { return link && file; }

    // Reads the shortcut in path into the object.
    bool Load(const std::wstring& path) {
        // The object is tested first, since both pointers are dereferenced right after.
        return *this && SUCCEEDED(Loading()(*link.get(), *file.get(), path.c_str()));
    }
    // Writes the object as path, which it then stands for.
    bool SaveAs(const std::wstring& path) { return SUCCEEDED(file->Save(path.c_str(), TRUE)); }
};

// The link object's getters copy into a buffer of a size given and cut what
// does not fit; arguments in particular can be long.
constexpr int kTextRoom = 32768;

template <typename Getter>
std::wstring TextOf(const Getter& get) {
    std::vector<wchar_t> buffer(kTextRoom, L'\0');
    if (FAILED(get(buffer.data(), kTextRoom))) return {};
    // Ends the text even if a getter filled the buffer to its last character; the return then
    // copies up to the first null.
    buffer.back() = L'\0';
    return buffer.data();
}
}  // namespace

ScopedShortcutLoading::ScopedShortcutLoading(ShortcutLoading loading)
    : previous_(std::exchange(Loading(), std::move(loading))) {}

// Nested objects must end in the reverse order of their making, since each puts back the loading
// it found.
ScopedShortcutLoading::~ScopedShortcutLoading() { Loading() = std::move(previous_); }

// The space after the target is there even when the arguments are empty.
std::wstring CommandLineOf(const Shortcut& shortcut) {
    return Quoted(shortcut.target) + L" " + shortcut.arguments;
}

// Only a failed load gives nothing; a text whose getter fails is left empty in the result.
std::optional<Shortcut> ReadShortcut(const std::wstring& path) {
    LinkObject object;
    if (!object.Load(path)) return std::nullopt;
    IShellLinkW& link = *object.link.get();
    Shortcut shortcut;
    // As it was written: a path with variables stays as it is, and nothing
    // is looked up on the disk.
    shortcut.target = TextOf([&](wchar_t* text, int room) { return link.GetPath(text, room, nullptr, SLGP_RAWPATH); });
    shortcut.arguments = TextOf([&](wchar_t* text, int room) { return link.GetArguments(text, room); });
    shortcut.workingFolder = TextOf([&](wchar_t* text, int room) { return link.GetWorkingDirectory(text, room); });
    // This getter has two results: the path goes through the buffer, the index straight into
    // shortcut.
    shortcut.iconPath =
        TextOf([&](wchar_t* text, int room) { return link.GetIconLocation(text, room, &shortcut.iconIndex); });
    link.GetHotkey(&shortcut.hotKey);
    shortcut.description = TextOf([&](wchar_t* text, int room) { return link.GetDescription(text, room); });
    return shortcut;
}

std::optional<WORD> ReadShortcutKey(const std::wstring& path) {
    LinkObject object;
    if (!object.Load(path)) return std::nullopt;
    WORD key = 0;
    // A failed getter gives nothing rather than 0, which would read as a shortcut without a key.
    if (FAILED(object.link->GetHotkey(&key))) return std::nullopt;
    return key;
}

bool WriteShortcut(const Shortcut& shortcut, const std::wstring& path) {
    LinkObject object;
    if (!object) return false;
    IShellLinkW& link = *object.link.get();
    // The chain stops at the first setter that fails, and then no file is written.
    const bool set = SUCCEEDED(link.SetPath(shortcut.target.c_str())) &&
                     SUCCEEDED(link.SetArguments(shortcut.arguments.c_str())) &&
                     SUCCEEDED(link.SetWorkingDirectory(shortcut.workingFolder.c_str())) &&
                     SUCCEEDED(link.SetIconLocation(shortcut.iconPath.c_str(), shortcut.iconIndex)) &&
                     SUCCEEDED(link.SetHotkey(shortcut.hotKey)) &&
                     SUCCEEDED(link.SetDescription(shortcut.description.c_str()));
    return set && object.SaveAs(path);
}

bool SaveChangedShortcut(const std::wstring& source, const ShortcutTexts& texts, const std::wstring& path) {
    LinkObject object;
    if (!object.Load(source)) return false;
    IShellLinkW& link = *object.link.get();
    // Only these two setters run on the loaded object, so the rest of it reaches SaveAs as Load
    // left it.
    const bool set = SUCCEEDED(link.SetArguments(texts.arguments.c_str())) &&
                     SUCCEEDED(link.SetDescription(texts.description.c_str()));
    return set && object.SaveAs(path);
}
