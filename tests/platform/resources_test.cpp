#include "platform/resources.h"

#include <gtest/gtest.h>

#include "platform/embedded_resources.h"

namespace vorlane::platform {
namespace {

TEST(Resources, MissingResourceIsEmpty) {
    EXPECT_TRUE(FindResource("XM", "NO_SUCH_RESOURCE").empty());
    EXPECT_TRUE(FindResource("", "").empty());
}

TEST(Resources, EveryEmbeddedResourceIsFoundByTypeAndName) {
    for (const EmbeddedResource& resource : EmbeddedResources()) {
        auto found = FindResource(resource.type, resource.name);
        EXPECT_EQ(found.data(), resource.bytes.data()) << resource.type << "/" << resource.name;
        EXPECT_EQ(found.size(), resource.bytes.size());
        // A NUL follows every resource so that text resources read as C strings.
        EXPECT_EQ(resource.bytes.data()[resource.bytes.size()], 0);
    }
}

TEST(Resources, HiddenResourceLooksMissingUntilShownAgain) {
    auto all = EmbeddedResources();
    if (all.empty()) GTEST_SKIP() << "no resources embedded yet";
    const EmbeddedResource& first = all.front();
    HideResource(first.type, first.name);
    EXPECT_TRUE(FindResource(first.type, first.name).empty());
    ShowAllResources();
    EXPECT_EQ(FindResource(first.type, first.name).size(), first.bytes.size());
}

}  // namespace
}  // namespace vorlane::platform
