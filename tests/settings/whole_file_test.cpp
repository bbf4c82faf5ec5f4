// The order of a whole-file write's steps, recorded through its file calls: the new file is on
// disk before it replaces the old one, and the replacement is on disk before the save returns.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/whole_file.h"
#include "tests/support/file_fixture.h"

namespace quarn {
namespace {

using test::Bytes;
using test::TempFolder;

// The system's calls, each written down by kind and by the file's name within the folder.
class RecordedCalls : public FileCalls {
public:
    explicit RecordedCalls(std::string folder) : folder_(std::move(folder)) {}

    posix::File Open(const std::string& path, int flags, std::string_view what) override {
        Note("open " + Shown(path));
        return FileCalls::Open(path, flags, what);
    }
    void CopyAccess(posix::File& file, const std::string& model) override {
        Note("copy access of " + Shown(model));
        FileCalls::CopyAccess(file, model);
    }
    void Write(posix::File& file, std::span<const std::uint8_t> bytes) override {
        Note("write " + Shown(file.Path()));
        FileCalls::Write(file, bytes);
    }
    void Sync(posix::File& file) override {
        Note("sync " + Shown(file.Path()));
        FileCalls::Sync(file);
    }
    void Close(posix::File& file) override {
        Note("close " + Shown(file.Path()));
        FileCalls::Close(file);
    }
    void Replace(const std::string& from, const std::string& to, std::string_view what) override {
        Note("rename " + Shown(from) + " over " + Shown(to));
        FileCalls::Replace(from, to, what);
    }
    void SyncFolder(const std::string& folder, std::string_view what) override {
        Note("sync folder " + Shown(folder));
        FileCalls::SyncFolder(folder, what);
    }

    const std::vector<std::string>& Steps() const { return steps_; }

private:
    void Note(std::string step) { steps_.push_back(std::move(step)); }
    // The name within the test's folder, the temporary file's process number as <pid>.
    std::string Shown(const std::string& path) const {
        std::string name =
            path.substr(0, folder_.size()) == folder_ ? path.substr(folder_.size()) : path;
        if (name.empty()) {
            return "the folder";
        }
        const std::string pid = std::to_string(posix::ProcessId());
        if (const std::size_t at = name.find(pid); at != std::string::npos) {
            name.replace(at, pid.size(), "<pid>");
        }
        return name;
    }

    std::string folder_;
    std::vector<std::string> steps_;
};

const Bytes NewBytes = {'n', 'e', 'w'};

struct SaveCase {
    const char* name;
    bool oldFile;  // quarn.cfg there before the save
    std::vector<std::string> steps;
};

void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.name;
}

class WholeFile : public testing::TestWithParam<SaveCase> {};

TEST_P(WholeFile, StepsInThisOrderAndTheNewBytesOnDisk) {
    TempFolder folder;
    const std::string dir = folder.Path().string() + "/";
    if (GetParam().oldFile) {
        test::WriteFile(folder.Path() / "quarn.cfg", {'o', 'l', 'd'});
    }
    RecordedCalls calls(dir);
    SaveWholeFile(dir + "quarn.cfg", NewBytes, calls);
    EXPECT_EQ(calls.Steps(), GetParam().steps);
    EXPECT_EQ(test::ReadFile(folder.Path() / "quarn.cfg"), NewBytes);
}

INSTANTIATE_TEST_SUITE_P(Saves, WholeFile,
                         testing::Values(
                             // The new file written and synced, renamed, then the folder synced.
                             SaveCase{"NewFile",
                                      false,
                                      {
                                          "open .quarn.cfg.<pid>-0.tmp",
                                          "write .quarn.cfg.<pid>-0.tmp",
                                          "sync .quarn.cfg.<pid>-0.tmp",
                                          "close .quarn.cfg.<pid>-0.tmp",
                                          "rename .quarn.cfg.<pid>-0.tmp over quarn.cfg",
                                          "sync folder the folder",
                                      }},
                             // A replaced file's rights go to the new one before its bytes.
                             SaveCase{"ReplacedFile",
                                      true,
                                      {
                                          "open quarn.cfg",  // may the old file be written at all
                                          "close quarn.cfg",
                                          "open .quarn.cfg.<pid>-0.tmp",
                                          "copy access of quarn.cfg",
                                          "write .quarn.cfg.<pid>-0.tmp",
                                          "sync .quarn.cfg.<pid>-0.tmp",
                                          "close .quarn.cfg.<pid>-0.tmp",
                                          "rename .quarn.cfg.<pid>-0.tmp over quarn.cfg",
                                          "sync folder the folder",
                                      }}),
                         [](const testing::TestParamInfo<SaveCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quarn
