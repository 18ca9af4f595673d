/*
 * Tests reading bytes from memory and from embedded resources. MemoryFile copies from a fixed
 * buffer and advances its position by the count it copied. ResourceStream opens a named, typed
 * resource, returning 1 or 0, and reads from it until closed. Hidden resources and closed streams
 * show that reads then copy nothing.
 */
#include "effects/resource_stream.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/memory_file.h"
#include "platform/resources.h"

namespace vorlane {
namespace {

TEST(MemoryFile, ReadIsClampedToTheBytesLeft) {
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    MemoryFile file{.length = 4, .position = 0, .data = bytes};
    std::array<std::uint8_t, 10> out{};
    // Ten bytes asked with four left: four are copied and out[4] stays as it was.
    EXPECT_EQ(file.Read(out.data(), 10), 4);
    EXPECT_EQ(file.position, 4);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(file.Read(out.data(), 10), 0);
    EXPECT_EQ(file.position, 4);
}

TEST(MemoryFile, PartialReadsAdvanceAndOddCountsCopyNothing) {
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    MemoryFile file{.length = 4, .position = 0, .data = bytes};
    std::uint8_t out[4] = {};
    EXPECT_EQ(file.Read(out, 3), 3);
    // A negative count or 0 copies nothing and leaves the position at 3, so the next read gets the
    // single byte left.
    EXPECT_EQ(file.Read(out, -5), 0);
    EXPECT_EQ(file.Read(out, 0), 0);
    EXPECT_EQ(file.Read(out, 3), 1);
    EXPECT_EQ(out[0], 4);

    // A default MemoryFile reads as empty.
    MemoryFile empty;
    EXPECT_EQ(empty.Read(out, 4), 0);
}

TEST(ResourceStream, ReadsAnEmbeddedResource) {
    ResourceStream stream;
    ASSERT_EQ(stream.Open("IDB_BITMAP3", "BMP"), 1);
    char signature[2] = {};
    EXPECT_EQ(stream.Read(signature, 2), 2);
    EXPECT_EQ(signature[0], 'B');
    EXPECT_EQ(signature[1], 'M');
}

TEST(ResourceStream, MissingResourceFailsAndReadsNothing) {
    ResourceStream stream;
    EXPECT_EQ(stream.Open("NO_SUCH_PICTURE", "BMP"), 0);
    std::uint8_t byte = 0x5A;
    EXPECT_EQ(stream.Read(&byte, 1), 0);
    EXPECT_EQ(byte, 0x5A);

    // Hiding makes the resource look absent. ShowAllResources afterwards restores it for later
    // tests, and the non-fatal EXPECTs before it cannot skip that call.
    platform::HideResource("BMP", "IDB_BITMAP3");
    EXPECT_EQ(stream.Open("IDB_BITMAP3", "BMP"), 0);
    platform::ShowAllResources();
}

TEST(ResourceStream, ReadAfterCloseCopiesNothing) {
    ResourceStream stream;
    ASSERT_EQ(stream.Open("IDB_BITMAP3", "BMP"), 1);
    stream.Close();
    std::uint8_t byte = 0x5A;
    EXPECT_EQ(stream.Read(&byte, 1), 0);
    // Open on a closed stream returns 0.
    EXPECT_EQ(stream.Open("IDB_BITMAP3", "BMP"), 0);
}

}  // namespace
}  // namespace vorlane
