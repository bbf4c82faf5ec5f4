// The machine's zone as the command line reads it without Qt: a TZ that the C library would
// quietly take for UTC is named as unknown.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "cli/quarn_cli.h"
#include "engine/quarn_quarn.h"
#include "tests/support/file_fixture.h"
#include "tests/support/scoped_tz.h"

namespace quarn {
namespace {

std::string BigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

class MachineZoneTz : public testing::Test {
protected:
    void SetUp() override {
        // A zone file of the test's own (RFC 8536, version 1): no transitions, one type, UTC+3.
        std::string tzif = "TZif" + std::string(16, '\0');
        for (const std::uint32_t count : {0u, 0u, 0u, 0u, 1u, 4u})
            tzif += BigEndian(count);
        tzif += BigEndian(3 * 3600) + std::string(2, '\0') + std::string("+03", 4);
        std::ofstream(folder_.Path() / "zone", std::ios::binary) << tzif;
        std::ofstream(folder_.Path() / "hostname") << "quarn-host\n";
    }

    // Each test's own: the tests run side by side.
    test::TempFolder folder_;
};

TEST_F(MachineZoneTz, AFileThatIsNoZoneFileIsNoZone) {
    const std::string text = (folder_.Path() / "hostname").string();
    const test::ScopedTz tz(text.c_str());
    const MachineZone zone = SystemMachineZone();
    EXPECT_EQ(zone.why, "the machine's zone is unknown (TZ '" + text + "' names no zone)");
    EXPECT_FALSE(ZoneInRange(zone.zone));
}

TEST_F(MachineZoneTz, AFolderIsNoZone) {
    const std::string folder = folder_.Path().string();
    const test::ScopedTz tz(folder.c_str());
    EXPECT_EQ(SystemMachineZone().why,
              "the machine's zone is unknown (TZ '" + folder + "' names no zone)");
}

TEST_F(MachineZoneTz, AZoneFileByItsPathIsAZone) {
    const std::string zone = (folder_.Path() / "zone").string();
    const test::ScopedTz tz(zone.c_str());
    const MachineZone machine = SystemMachineZone();
    EXPECT_EQ(machine.why, "");
    EXPECT_EQ(machine.zone, 3);
}

}  // namespace
}  // namespace quarn
