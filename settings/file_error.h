#pragma once
// A failed file operation: the system's code, and the file it concerns so that a box can name it.

#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace quarn {

// Failures Quarn finds itself, beside the system's own codes.
enum class FileProblem { NotRegular = 1 };

class FileProblemCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "quarn-file"; }
    std::string message(int code) const override {
        switch (static_cast<FileProblem>(code)) {
            case FileProblem::NotRegular:
                // A pipe, a socket or a block device: reading or writing it could hang or harm.
                return "Not a regular file";
        }
        return "Unknown file problem";
    }
};

inline const std::error_category& FileProblemCategoryInstance() {
    static const FileProblemCategory category;
    return category;
}

inline std::error_code MakeErrorCode(FileProblem problem) {
    return {static_cast<int>(problem), FileProblemCategoryInstance()};
}

class FileError : public std::system_error {
public:
    // what() reads "<operation> <path>: <the system's text>".
    FileError(std::error_code code, std::string_view operation, std::string path)
        : std::system_error(code, std::string(operation) + " " + path), path_(std::move(path)) {}

    // The file as Quarn named it.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace quarn
