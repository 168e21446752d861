// A profile exported to one archive: its folder's files byte for byte, the
// pictures its dock files point to once each, wherever the paths lead, and
// a manifest that names this PC's folders and where each picture came from.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "archive/ZipReader.h"
#include "profiles/ProfileExport.h"
#include "support/RecordingStatus.h"
#include "support/TempDockFolder.h"

namespace {
using Lines = std::vector<StatusLine>;

// Unpacks an archive into a map from entry name to the whole bytes of that entry. A fault fails
// the test but does not stop the reading, so what comes back may then be incomplete. Two entries
// of one name would run together in one string, so a doubled entry shows up as wrong bytes.
std::map<std::wstring, std::string> ArchiveContents(const std::wstring& path) {
    std::map<std::wstring, std::string> contents;
    const ZipReader reader(path);
    EXPECT_EQ(reader.Fault(), ZipFault::None);
    for (const ZipEntry& entry : reader.Entries()) {
        // Made before the first piece arrives, so an entry without any bytes is in the map too.
        std::string& bytes = contents[entry.name];
        EXPECT_EQ(reader.Extract(entry, [&](std::string_view piece) {
            bytes += piece;
            return true;
        }), ZipFault::None);
    }
    return contents;
}

// A dock folder with one profile, "work", whose dock file points to pictures in several ways. The
// environment variable belongs to the whole process, not to the temporary folder, so it has to be
// removed after each test.
class Export : public testing::Test {
protected:
    void SetUp() override {
        // Ends with a separator so that file names can be appended as they are. The variable gets
        // the same path without it, because the item that uses the variable writes its own "\"
        // after the closing "%".
        pictures_ = folder_.Path() + L"elsewhere\\";
        ::CreateDirectoryW(pictures_.c_str(), nullptr);
        ::CreateDirectoryW((folder_.Path() + L"Icons").c_str(), nullptr);
        // Each file has bytes of its own, so the comparison with the archive shows which file went
        // into which entry.
        WriteFileBytes(pictures_ + L"mail.png", "png bytes");
        WriteFileBytes(pictures_ + L"clock.JPG", "jpg bytes");
        WriteFileBytes(pictures_ + L"game.exe", "a program");
        WriteFileBytes(folder_.Path() + L"Icons\\dock.ico", "ico bytes");
        ::SetEnvironmentVariableW(L"TPM_EXPORT_PICTURES", pictures_.substr(0, pictures_.size() - 1).c_str());

        folder_.WriteProfile(L"work", "work");
        // The same picture twice, once by another spelling; one under a
        // variable, one relative to the dock; one that is gone, and a
        // program, which never goes along.
        items_ = "<Dock>\r\n <Item Image=\"" + Narrow(pictures_) + "mail.png\" Command=\"" + Narrow(pictures_) +
                 "game.exe\"/>\r\n <Item Image=\"" + Narrow(pictures_) + "MAIL.png\"/>\r\n"
                 " <Item Image=\"%TPM_EXPORT_PICTURES%\\clock.JPG\"/>\r\n <Item Image=\"Icons\\dock.ico\"/>\r\n"
                 " <Item Image=\"C:\\nowhere\\gone.png\"/>\r\n</Dock>\r\n";
        // Has to follow WriteProfile, which writes a DockItems.xml of its own that this one
        // replaces.
        WriteFileBytes(folder_.Dock().SavedFile(L"work", L"DockItems.xml"), items_);
        ::CreateDirectoryW((folder_.Dock().Profile(L"work") + L"\\notes").c_str(), nullptr);
        // A file in a subfolder, and not one of the dock's: the export takes the whole tree below
        // the profile.
        WriteFileBytes(folder_.Dock().Profile(L"work") + L"\\notes\\why.txt", "the user's own");
    }
    void TearDown() override { ::SetEnvironmentVariableW(L"TPM_EXPORT_PICTURES", nullptr); }

    // Cuts each wide character down to one char, which gives the same text only for ASCII paths.
    static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

    TempDockFolder folder_;
    std::wstring pictures_;
    // Kept so that the archived dock file can be compared with exactly what was written.
    std::string items_;
    // Made-up folders that need not exist. The Dock place is not the temporary folder, so the
    // relative icon is found only if it is looked up from the DockFolder passed to the export.
    const Places places_ = {{PlaceKind::Dock, L"C:\\Apps\\Tessarine"}, {PlaceKind::UserProfile, L"C:\\Users\\alice"}};
};

TEST_F(Export, CarriesTheFolderByteForByteEachPictureOnceAndTheManifest) {
    const std::wstring archive = folder_.Path() + L"work.zip";
    RecordingStatus status;
    ASSERT_TRUE(ExportProfile(folder_.Dock(), L"work", archive, places_, status));
    // Only gone.png is counted as not found. The program is left out without a word, and the
    // second spelling of mail.png is not missing.
    EXPECT_EQ(status.lines, (Lines{Success(L"Profile \"work\" exported to \"" + archive + L"\"."),
                                   Notice(L"1 picture it names was not found on this PC and is not in the archive.")}));

    std::map<std::wstring, std::string> contents = ArchiveContents(archive);
    // The manifest is checked field by field and then taken out of the map, so that the rest can
    // be compared in one go, where an entry too many fails as well as one too few.
    const auto manifest = ManifestFromText(contents[std::wstring(kManifestEntry)]);
    ASSERT_TRUE(manifest.has_value());
    contents.erase(std::wstring(kManifestEntry));
    // Pictures are numbered in the order the items first name them: mail.png is 1, MAIL.png is the
    // same file and takes no number, clock.JPG is 2 with its extension in lower case, and dock.ico
    // is 3.
    EXPECT_EQ(contents, (std::map<std::wstring, std::string>{
                            {L"profile/DockItems.xml", items_},
                            {L"profile/DockletsData.xml", FileContent("work", L"DockletsData.xml")},
                            {L"profile/Settings.xml", FileContent("work", L"Settings.xml")},
                            {L"profile/notes/why.txt", "the user's own"},
                            {L"pictures/1.png", "png bytes"},
                            {L"pictures/2.jpg", "jpg bytes"},
                            {L"pictures/3.ico", "ico bytes"}}));
    EXPECT_EQ(manifest->profile, L"work");
    EXPECT_EQ(manifest->places.size(), places_.size());
    ASSERT_EQ(manifest->pictures.size(), 3u);
    // The spelling met first is the one recorded. The next two show the variable expanded and the
    // relative path made full.
    EXPECT_EQ(manifest->pictures[0].from, pictures_ + L"mail.png");
    EXPECT_EQ(manifest->pictures[1].from, pictures_ + L"clock.JPG");
    EXPECT_EQ(manifest->pictures[2].from, folder_.Path() + L"Icons\\dock.ico");
}

TEST_F(Export, ReplacesAnArchiveOnlyWholeAndSaysWhyItCouldNot) {
    const std::wstring archive = folder_.Path() + L"work.zip";
    // Not a zip, so the entry looked up below can be there only if the export replaced the whole
    // file.
    WriteFileBytes(archive, "the earlier archive");
    RecordingStatus status;
    ASSERT_TRUE(ExportProfile(folder_.Dock(), L"work", archive, places_, status));
    EXPECT_EQ(ArchiveContents(archive).count(L"profile/Settings.xml"), 1u);

    RecordingStatus refused;
    // The folder is missing, so the archive cannot be created there. Only the start of the red
    // line is checked, not the reason after it.
    EXPECT_FALSE(ExportProfile(folder_.Dock(), L"work", folder_.Path() + L"no folder\\work.zip", places_, refused));
    ASSERT_EQ(refused.lines.size(), 1u);
    EXPECT_EQ(refused.lines[0].kind, StatusLine::Kind::Error);
    EXPECT_TRUE(refused.lines[0].text.starts_with(L"Export of \"work\" failed: ")) << testing::PrintToString(refused.lines[0].text);

    RecordingStatus none;
    // Aimed at the good archive from above, which must still open and hold its files after the
    // refusal.
    EXPECT_FALSE(ExportProfile(folder_.Dock(), L"gone", archive, places_, none));
    EXPECT_EQ(none.lines, (Lines{Error(L"Export of \"gone\" failed: there is no such profile.")}));
    EXPECT_EQ(ArchiveContents(archive).count(L"profile/Settings.xml"), 1u) << "a failed export touched the archive";
}

// One command as already taken apart, with the code it ends with. With understood false the
// outcome is NotUnderstood even though name and file are usable.
struct CommandCase {
    const char* what;
    const wchar_t* name;
    const wchar_t* file;  // from the working folder, the dock's
    bool understood;
    ExportResult result;
    const wchar_t* box;   // its start; null: no box
};

TEST_F(Export, FromTheCommandLineEndsWithACodeAndOneBoxWhenNotWritten) {
    // The working folder is shared by the whole process, so it is remembered here and put back
    // after the loop.
    wchar_t working[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, working);
    ::SetCurrentDirectoryW(folder_.Path().c_str());
    for (const CommandCase& c : {
             // No folder "out" is ever made. Windows folds "out\.." away in the text of the path,
             // which leaves work.zip in the dock folder, where it is looked for after the loop.
             CommandCase{"written, by a path from the working folder", L"work", L"out\\..\\work.zip", true,
                         ExportResult::Exported, nullptr},
             CommandCase{"something after the file", L"work", L"x.zip", false, ExportResult::NotUnderstood,
                         L"The command was not understood"},
             CommandCase{"no file", L"work", L"", true, ExportResult::NotUnderstood, L"The command was not understood"},
             CommandCase{"a name that climbs out", L"..\\work", L"x.zip", true, ExportResult::NotUnderstood,
                         L"\"..\\work\" is not a profile name"},
             CommandCase{"no such profile", L"home", L"x.zip", true, ExportResult::NoSuchProfile,
                         L"There is no profile \"home\". Nothing was written."},
             CommandCase{"a folder that does not exist", L"work", L"no folder\\x.zip", true, ExportResult::NotWritten,
                         L"Export of \"work\" failed: "},
         }) {
        RecordingStatus status;
        EXPECT_EQ(ExportToFile(folder_.Dock(), c.name, c.file, c.understood, status), c.result) << c.what;
        std::vector<std::wstring> boxes;
        // Other kinds of line may be recorded too; only messages count as boxes.
        for (const StatusLine& line : status.lines)
            if (line.kind == StatusLine::Kind::Message) boxes.push_back(line.text);
        if (!c.box) {
            EXPECT_EQ(boxes, std::vector<std::wstring>{}) << c.what;
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_TRUE(boxes[0].starts_with(c.box)) << c.what << ": " << testing::PrintToString(boxes[0]);
    }
    ::SetCurrentDirectoryW(working);
    EXPECT_EQ(ArchiveContents(folder_.Path() + L"work.zip").count(L"profile/Settings.xml"), 1u);
    // Three of the refused commands name x.zip, and none may leave a file behind.
    EXPECT_FALSE(FileExists(folder_.Path() + L"x.zip"));
}

TEST(Manifest, ReadsBackWhatItWroteAndNothingElse) {
    // The profile name and the picture's path contain "=", the sign that also parts key and value
    // in the text, as in "format=1". Reading must not cut them there.
    const ExportManifest written{1, L"2.3", L"2026-12-18T12:00:00Z", L"work = home",
                                 {{PlaceKind::UserProfile, L"C:\\Users\\alice"}, {PlaceKind::Documents, L"D:\\Docs"}},
                                 {{L"pictures/1.png", L"C:\\Users\\alice\\Pictures\\a=b.png"}}};
    const auto read = ManifestFromText(ManifestText(written));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->program, written.program);
    EXPECT_EQ(read->made, written.made);
    EXPECT_EQ(read->profile, written.profile);
    ASSERT_EQ(read->places.size(), 2u);
    EXPECT_EQ(read->places[1].kind, PlaceKind::Documents);
    EXPECT_EQ(read->places[1].folder, L"D:\\Docs");
    ASSERT_EQ(read->pictures.size(), 1u);
    EXPECT_EQ(read->pictures[0].entry, L"pictures/1.png");
    EXPECT_EQ(read->pictures[0].from, L"C:\\Users\\alice\\Pictures\\a=b.png");

    std::string later = ManifestText(written);
    // Changes only the format number; 8 is the length of "format=1". A manifest of a format the
    // reader does not know is refused as a whole, not read in part.
    later.replace(later.find("format=1"), 8, "format=2");
    EXPECT_FALSE(ManifestFromText(later).has_value());
    EXPECT_FALSE(ManifestFromText("<Dock/>").has_value());
}
}  // namespace
