// The substitute host's caps: a method run nobody aborts, and a journal that would grow
// without end, both stop at their documented size.
#include <gtest/gtest.h>

#include "substitute/host.h"

namespace {

TEST(MethodLogCap, ALoopingMethodNobodyAbortsIsAbortedAtTheCap) {
    substitute::Host host;
    host.load();
    // No answers: every SelectFromList picks "Set as 4 mA value" and the loop never asks to stop.
    host.runMethod(u"automatic_4mA");
    const auto& log = host.methodLog();
    EXPECT_EQ(log.sends.size(), substitute::MethodLog::kMaxEntries);
    EXPECT_LT(log.prompts.size(), substitute::MethodLog::kMaxEntries);
    EXPECT_TRUE(log.full());
}

TEST(JournalCap, TheCallBeyondTheCapFailsAndAddsNoLine) {
    substitute::Host host;
    host.load();
    host.recorder().startRecording();
    std::size_t calls = 0;
    try {
        for (; calls <= substitute::Recorder::kMaxJournalLines; ++calls) {
            (void)host.componentModel()->get_Registry();
        }
        ADD_FAILURE() << "the journal took every line";
    } catch (const host::Error& e) {
        EXPECT_EQ(e.code(), host::kFail);
        EXPECT_NE(host::toUtf8(e.message()).find("The journal is full"), std::string::npos);
    }
    EXPECT_EQ(calls, substitute::Recorder::kMaxJournalLines);
    EXPECT_EQ(host.recorder().journal().size(), substitute::Recorder::kMaxJournalLines);
    // A new recording starts empty and works again.
    host.recorder().startRecording();
    EXPECT_NO_THROW((void)host.componentModel()->get_Registry());
}

} // namespace
