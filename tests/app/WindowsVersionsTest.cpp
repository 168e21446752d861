// The program runs on Windows 7 SP1 and later: it takes nothing by name that
// an older one of those systems lacks, and without the newer DPI functions
// it gets the same sizes from the classic ones.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempDockFolder.h"
#include "win/Dpi.h"

namespace {
// ---- What the executable imports ----

struct Import {
    std::string dll;
    std::string function;
};

// The functions the executable takes by name from each DLL, read from its
// import table.
std::vector<Import> ImportsOf(const std::wstring& executable) {
    const std::string image = ReadFileBytes(executable).value_or("");
    auto at = [&](size_t offset, size_t size) {
        if (offset + size > image.size()) throw std::runtime_error("the executable ends too soon");
        return image.data() + offset;
    };
    const auto& dos = *reinterpret_cast<const IMAGE_DOS_HEADER*>(at(0, sizeof(IMAGE_DOS_HEADER)));
    const auto& nt = *reinterpret_cast<const IMAGE_NT_HEADERS64*>(at(dos.e_lfanew, sizeof(IMAGE_NT_HEADERS64)));
    if (nt.Signature != IMAGE_NT_SIGNATURE || nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        throw std::runtime_error("not a 64-bit Windows executable");
    const auto* sections = IMAGE_FIRST_SECTION(&nt);
    // Addresses in the tables are where the loader puts things; in the
    // file they lie where their section's raw data lies.
    auto fileOffset = [&](DWORD rva) -> size_t {
        for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
            const auto& section = sections[i];
            if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.Misc.VirtualSize)
                return rva - section.VirtualAddress + section.PointerToRawData;
        }
        throw std::runtime_error("an address outside every section");
    };
    auto text = [&](DWORD rva) { return std::string(at(fileOffset(rva), 1)); };

    std::vector<Import> imports;
    const auto& directory = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (size_t offset = fileOffset(directory.VirtualAddress);; offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto& descriptor = *reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(at(offset, sizeof(IMAGE_IMPORT_DESCRIPTOR)));
        if (descriptor.Name == 0) break;
        const std::string dll = text(descriptor.Name);
        const DWORD names = descriptor.OriginalFirstThunk ? descriptor.OriginalFirstThunk : descriptor.FirstThunk;
        for (size_t thunk = fileOffset(names);; thunk += sizeof(ULONGLONG)) {
            ULONGLONG entry;
            std::memcpy(&entry, at(thunk, sizeof entry), sizeof entry);
            if (entry == 0) break;
            if (entry & IMAGE_ORDINAL_FLAG64) continue;  // by number, not by name
            imports.push_back({dll, text(static_cast<DWORD>(entry) + 2)});  // past the hint
        }
    }
    return imports;
}

struct NewerFunction {
    const char* name;
    const char* since;
};

// Functions a program might take by name that Windows 7 SP1 does not have.
const NewerFunction kNewerThanWindows7[] = {
    {"GetDpiForWindow", "Windows 10 1607"},
    {"GetSystemMetricsForDpi", "Windows 10 1607"},
    {"AdjustWindowRectExForDpi", "Windows 10 1607"},
    {"SystemParametersInfoForDpi", "Windows 10 1607"},
    {"GetDpiForSystem", "Windows 10 1607"},
    {"EnableNonClientDpiScaling", "Windows 10 1607"},
    {"SetThreadDpiAwarenessContext", "Windows 10 1607"},
    {"GetWindowDpiAwarenessContext", "Windows 10 1607"},
    {"SetProcessDpiAwarenessContext", "Windows 10 1703"},
    {"GetDpiForMonitor", "Windows 8.1"},
    {"SetProcessDpiAwareness", "Windows 8.1"},
    {"LogicalToPhysicalPointForPerMonitorDPI", "Windows 8.1"},
    {"SetDefaultDllDirectories", "Windows 8 (Windows 7 only with an update)"},
    {"AddDllDirectory", "Windows 8 (Windows 7 only with an update)"},
    {"GetSystemTimePreciseAsFileTime", "Windows 8"},
    {"CreateFile2", "Windows 8"},
    {"CopyFile2", "Windows 8"},
    {"GetCurrentThreadStackLimits", "Windows 8"},
    {"CreateFileMappingFromApp", "Windows 8"},
    {"PathCchCombine", "Windows 8"},
};

TEST(WindowsVersions, TheProgramImportsNothingNewerThanWindows7) {
    const std::vector<Import> imports = ImportsOf(OutputFolder() + L"TessarineProfileManager.exe");
    // The table was read: the program's window needs these on every system.
    ASSERT_TRUE(std::any_of(imports.begin(), imports.end(), [](const Import& i) {
        return _stricmp(i.dll.c_str(), "USER32.dll") == 0 && i.function == "CreateWindowExW";
    }));
    for (const Import& import : imports) {
        for (const NewerFunction& newer : kNewerThanWindows7)
            EXPECT_NE(import.function, newer.name) << import.dll << " " << import.function << " exists only from "
                                                   << newer.since << "; look it up at run time";
        // Shcore and the API sets are not there on Windows 7.
        EXPECT_NE(_stricmp(import.dll.c_str(), "shcore.dll"), 0) << import.function;
        EXPECT_NE(_strnicmp(import.dll.c_str(), "api-ms-win-", 11), 0) << import.dll << " " << import.function;
    }
}

TEST(WindowsVersions, TheProgramImportsOnlyTheLibrariesEveryStartNeeds) {
    // The shell's, the registry's and the common controls' libraries are
    // loaded from the system folder when a feature first needs them; an
    // import would load them at every start, the automatic run's too.
    std::set<std::string> libraries;
    for (const Import& import : ImportsOf(OutputFolder() + L"TessarineProfileManager.exe")) {
        std::string name = import.dll;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        libraries.insert(name);
    }
    EXPECT_EQ(libraries, (std::set<std::string>{"gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll", "user32.dll"}));
}

// ---- The DPI functions with and without what newer systems add ----

// A screen of one DPI, as a system would report it: its sizes (those of an
// icon here) are made for its DPI; the newer functions answer for any DPI.
UINT gScreenDpi = 96;
int BaseSize(int index) { return index == SM_CXICON ? 32 : index == SM_CXSMICON ? 16 : 0; }
UINT WINAPI FakeDpiForWindow(HWND) { return gScreenDpi; }
int WINAPI FakeSystemMetricsForDpi(int index, UINT dpi) { return ::MulDiv(BaseSize(index), dpi, 96); }
int WINAPI FakeSystemMetrics(int index) { return ::MulDiv(BaseSize(index), gScreenDpi, 96); }
UINT FakeSystemDpi() { return gScreenDpi; }

struct FallbackCase {
    const char* what;
    bool hasDpiForWindow;
    bool hasSystemMetricsForDpi;
};

const FallbackCase kSystems[] = {
    {"Windows 10 and 11", true, true},
    {"without the window's DPI", false, true},
    {"without the sizes for a DPI", true, false},
    {"Windows 7, 8 and 8.1", false, false},
};

TEST(WindowsVersions, WithoutTheNewerDpiFunctionsTheSizesAreTheSame) {
    for (UINT dpi : {96u, 120u, 144u}) {
        gScreenDpi = dpi;
        for (const FallbackCase& system : kSystems) {
            SCOPED_TRACE(std::string(system.what) + " at " + std::to_string(dpi) + " DPI");
            DpiFunctions functions;
            functions.dpiForWindow = system.hasDpiForWindow ? &FakeDpiForWindow : nullptr;
            functions.systemMetricsForDpi = system.hasSystemMetricsForDpi ? &FakeSystemMetricsForDpi : nullptr;
            functions.systemMetrics = &FakeSystemMetrics;
            functions.systemDpi = &FakeSystemDpi;
            EXPECT_EQ(WindowDpi(nullptr, functions), dpi);
            // The sizes at the screen's DPI and, for a window moved to a
            // monitor of another DPI (Windows 8.1 on), at the others.
            for (UINT asked : {96u, 120u, 144u}) {
                EXPECT_EQ(SystemMetricForDpi(SM_CXICON, asked, functions), ::MulDiv(32, asked, 96)) << asked;
                EXPECT_EQ(SystemMetricForDpi(SM_CXSMICON, asked, functions), ::MulDiv(16, asked, 96)) << asked;
            }
        }
    }
}

TEST(WindowsVersions, ThisSystemsAnswersAgreeWithTheClassicOnes) {
    const DpiFunctions& system = SystemDpiFunctions();
    DpiFunctions classic = system;
    classic.dpiForWindow = nullptr;
    classic.systemMetricsForDpi = nullptr;
    const UINT dpi = classic.systemDpi();
    for (int index : {SM_CXICON, SM_CXSMICON, SM_CXVSCROLL})
        EXPECT_EQ(SystemMetricForDpi(index, dpi, system), SystemMetricForDpi(index, dpi, classic)) << index;
}
}  // namespace
