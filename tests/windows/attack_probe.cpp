// Loads the settings file or writes the snapshot as quarn.exe would from the executable path
// given, and says on one line what the user was told and how it ended: "told;" for each
// message, then "ok" or "error: <the system's text> [<the file named>]". For the table of
// files under attack (attack.py), which sets up each case from Linux.
//
//     quarn_attack_probe.exe settings|snapshot EXECUTABLE

#include <cstdio>
#include <cstring>
#include <string>

#include "settings/config.h"
#include "settings/file_error.h"
#include "settings/quarn_files.h"

int main(int argc, char* argv[]) {
    if (argc != 3 ||
        (std::strcmp(argv[1], "settings") != 0 && std::strcmp(argv[1], "snapshot") != 0)) {
        std::fprintf(stderr, "usage: quarn_attack_probe settings|snapshot EXECUTABLE\n");
        return 2;
    }
    const std::string exe = argv[2];
    std::string told;
    try {
        if (std::strcmp(argv[1], "settings") == 0) {
            quarn::ConfigRecord record{};
            quarn::SetDefaults(record);
            quarn::LoadConfig(record, exe, [&](std::string_view text) {
                told += text == quarn::RestoreMessage ? "told;" : "told something else;";
            });
        } else {
            quarn::WriteTextLines(quarn::FileBesideExecutable(exe, ".now"), {"date", "time"});
        }
        std::printf("%sok\n", told.c_str());
    } catch (const quarn::FileError& error) {
        std::printf("%serror: %s [%s]\n", told.c_str(), error.code().message().c_str(),
                    error.Path().c_str());
    }
    return 0;
}
