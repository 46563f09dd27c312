/*
 * Loads the component into a substitute host and expects it to record no errors.
 */
#include <gtest/gtest.h>

#include "substitute/host.h"

namespace {

TEST(SubstituteHost, LoadsTheComponent) {
    substitute::Host host;
    host.load();
    EXPECT_TRUE(host.errors().empty());
}

} // namespace
