/*
 * Collects the path-like values from one XML file. PathsNamedIn loads the file into memory, wraps
 * the bytes in a stream and hands attribute values and text nodes to NamesPath, which decides by
 * form and, for relative ones, by a look at the disk. A parse fault partway discards what was
 * gathered, so a partial list is not returned.
 */
#include "profiles/DockFilePaths.h"

#include <windows.h>
#include <objbase.h>
#include <xmllite.h>

#include <algorithm>
#include <optional>

#include "common/FileNames.h"
#include "common/SystemLibrary.h"
#include "common/UniqueHandle.h"
#include "profiles/Disk.h"

namespace {
// The dock's files are a few hundred kilobytes; a file far larger is no
// dock file of the program's to read.
constexpr size_t kLargestDockFile = 64u << 20;

// The bytes as a stream the reader takes, exactly as long as they are.
ComPtr<IStream> StreamOver(const std::string& bytes) {
    ComPtr<IStream> stream;
    // At least one byte, because a movable block of size zero cannot be locked.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, std::max<size_t>(bytes.size(), 1));
    if (!memory) return stream;
    if (void* at = ::GlobalLock(memory)) {
        std::copy(bytes.begin(), bytes.end(), static_cast<char*>(at));
        ::GlobalUnlock(memory);
    }
    ULARGE_INTEGER size{};
    size.QuadPart = bytes.size();
    // TRUE hands the block to the stream, which frees it on its last release; only a failed call
    // leaves it to be freed here.
    if (FAILED(::CreateStreamOnHGlobal(memory, TRUE, stream.put()))) {
        ::GlobalFree(memory);
        return stream;
    }
    // The block may be larger than was asked for, and the stream starts with the block's size;
    // without this the parser could read stray bytes after the document.
    stream->SetSize(size);
    return stream;
}
}  // namespace

bool NamesPath(std::wstring_view value, const std::wstring& dockFolder) {
    if (IsFullPath(value)) return true;
    // The variable is neither expanded nor looked up: "%A%\" passes with close at 2, while "%%\x"
    // fails because close is 1.
    if (value.size() >= 4 && value[0] == L'%') {
        const size_t close = value.find(L'%', 1);
        if (close != std::wstring_view::npos && close > 1 && close + 1 < value.size() && value[close + 1] == L'\\' &&
            value.substr(1, close - 1).find_first_of(L"\\/:") == std::wstring_view::npos)
            return true;
    }
    // An empty value has no backslash and returns here, before value[0] is read.
    if (value.find(L'\\') == std::wstring_view::npos || value.find(L':') != std::wstring_view::npos ||
        IsPathSeparator(value[0]))
        return false;
    // dockFolder must end in a separator, as the two are simply joined.
    return ::GetFileAttributesW((dockFolder + std::wstring(value)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

PathsInFile PathsNamedIn(const std::wstring& file, const std::wstring& dockFolder) {
    PathsInFile found;
    using CreateReader = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);
    static const auto createReader = SystemFunction<CreateReader>(LoadSystemLibrary(L"xmllite.dll"), "CreateXmlReader");
    const std::optional<std::string> bytes = ReadSmallFile(file, kLargestDockFile);
    if (!createReader || !bytes) return found;
    ComPtr<IStream> stream = StreamOver(*bytes);
    ComPtr<IXmlReader> reader;
    // With DTDs prohibited, a file that carries one fails in Read.
    if (!stream || FAILED(createReader(__uuidof(IXmlReader), reinterpret_cast<void**>(reader.put()), nullptr)) ||
        FAILED(reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit)) ||
        FAILED(reader->SetInput(stream.get())))
        return found;

    auto take = [&] {
        const wchar_t* value = nullptr;
        UINT length = 0;
        // The pointer belongs to the reader and is good only until it moves on.
        if (FAILED(reader->GetValue(&value, &length)) || !value) return;
        const std::wstring_view text(value, length);
        if (NamesPath(text, dockFolder) && std::find(found.paths.begin(), found.paths.end(), text) == found.paths.end())
            found.paths.emplace_back(text);
    };
    bool anyElement = false;
    XmlNodeType node = XmlNodeType_None;
    HRESULT result = S_OK;
    // S_FALSE marks the end and is a success code, so the test is for S_OK rather than SUCCEEDED.
    while ((result = reader->Read(&node)) == S_OK) {
        if (node == XmlNodeType_Element) {
            anyElement = true;
            for (HRESULT more = reader->MoveToFirstAttribute(); more == S_OK; more = reader->MoveToNextAttribute()) take();
        } else if (node == XmlNodeType_Text || node == XmlNodeType_CDATA) {
            take();
        }
    }
    // Read to its end without a fault: anything else leaves its paths unknown.
    found.read = result == S_FALSE && anyElement;
    if (!found.read) found.paths.clear();
    return found;
}
