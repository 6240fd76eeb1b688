/*
 * Raises message boxes with no window, through both the class and the free function, and checks
 * the shared record they leave, which each test clears first so that its counts are exact.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/ui/MessageBox.h"

namespace {

TEST(MessageBox, WithoutAWindowTheMessageIsLoggedAndRecorded) {
    std::vector<std::string> lines;
    engine::setLogSink([&](engine::LogLevel, const std::string& l) { lines.push_back(l); });
    engine::MessageBox::clearShown();
    engine::MessageBox::show("Viewing completed★You got golden seeds!", "");
    engine::messageBox("Share complete!!", "Verify");
    // The sink refers to the local vector, so it is detached before any ASSERT can return early
    // and leave it dangling.
    engine::setLogSink(nullptr);

    const auto& shown = engine::MessageBox::getShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].message, "Viewing completed★You got golden seeds!");
    EXPECT_EQ(shown[0].title, "");
    EXPECT_FALSE(shown[0].native);
    EXPECT_EQ(shown[1].title, "Verify");
    // One log line per message, so lines[1] belongs to the second call; its layout is left open.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("Share complete!!"), std::string::npos);
    EXPECT_NE(lines[1].find("Verify"), std::string::npos);
}

TEST(MessageBox, HeadlessIsForcedOnRequest) {
    engine::MessageBox::setHeadless(true);
    engine::MessageBox::clearShown();
    engine::MessageBox::show("hello", "title");
    EXPECT_TRUE(engine::MessageBox::isHeadless());
    ASSERT_EQ(engine::MessageBox::getShown().size(), 1u);
    EXPECT_FALSE(engine::MessageBox::getShown()[0].native);
}

}  // namespace
