/*
 * Checks resource lookup by type and name over the embedded resource table. FindResource returns a
 * span of the resource's bytes, or an empty span when nothing matches. HideResource makes one
 * resource look missing and ReplaceResource supplies other bytes under a type and name, embedded
 * or new; ShowAllResources undoes both. Spans handed out before a replacement is dropped remain
 * readable, and every resource's bytes are followed by a NUL.
 */
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/embedded_resources.h"

namespace vorlane::platform {
namespace {

TEST(Resources, MissingResourceIsEmpty) {
    EXPECT_TRUE(FindResource("XM", "NO_SUCH_RESOURCE").empty());
    // Empty type and name match nothing.
    EXPECT_TRUE(FindResource("", "").empty());
}

TEST(Resources, EveryEmbeddedResourceIsFoundByTypeAndName) {
    for (const EmbeddedResource& resource : EmbeddedResources()) {
        auto found = FindResource(resource.type, resource.name);
        // The span points at the embedded bytes themselves, not at a copy.
        EXPECT_EQ(found.data(), resource.bytes.data()) << resource.type << "/" << resource.name;
        EXPECT_EQ(found.size(), resource.bytes.size());
        // A NUL follows every resource so that text resources read as C strings.
        EXPECT_EQ(resource.bytes.data()[resource.bytes.size()], 0);
    }
}

TEST(Resources, HiddenResourceLooksMissingUntilShownAgain) {
    auto all = EmbeddedResources();
    // Needs at least one embedded resource to hide.
    if (all.empty()) GTEST_SKIP() << "no resources embedded yet";
    const EmbeddedResource& first = all.front();
    HideResource(first.type, first.name);
    EXPECT_TRUE(FindResource(first.type, first.name).empty());
    ShowAllResources();
    EXPECT_EQ(FindResource(first.type, first.name).size(), first.bytes.size());
}

TEST(Resources, ReplacementIsFoundInsteadAndItsBytesOutliveIt) {
    const std::span<const std::uint8_t> embedded = FindResource("BMP", "IDB_BITMAP3");
    // A replacement may also add a resource that was never embedded.
    ReplaceResource("BMP", "IDB_BITMAP3", {1, 2, 3});
    ReplaceResource("KIT", "NEW", {7});
    const std::span<const std::uint8_t> first = FindResource("BMP", "IDB_BITMAP3");
    EXPECT_EQ(std::vector<std::uint8_t>(first.begin(), first.end()), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(first.data()[first.size()], 0) << "a NUL follows a replacement too";
    EXPECT_EQ(FindResource("KIT", "NEW").size(), 1u);

    ReplaceResource("BMP", "IDB_BITMAP3", {4});
    EXPECT_EQ(FindResource("BMP", "IDB_BITMAP3").size(), 1u) << "the latest replacement wins";
    HideResource("BMP", "IDB_BITMAP3");
    EXPECT_TRUE(FindResource("BMP", "IDB_BITMAP3").empty());

    ShowAllResources();
    // ShowAllResources drops every replacement as well: the lookup points at the embedded bytes
    // again and the added resource is gone.
    EXPECT_EQ(FindResource("BMP", "IDB_BITMAP3").data(), embedded.data());
    EXPECT_TRUE(FindResource("KIT", "NEW").empty());
    // The span from the first replacement is still readable after the replacements were dropped.
    EXPECT_EQ(first[2], 3) << "bytes given out stay valid";
}

}  // namespace
}  // namespace vorlane::platform
