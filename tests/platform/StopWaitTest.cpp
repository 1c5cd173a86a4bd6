// A change of the window's size ends only the waits that asked to know of it, once for each change;
// every other wait (the dialogue's) goes on as if none had come.
#include "platform/StopWait.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

namespace s2draw::test {
namespace {

TEST(StopWait, AWindowChangeEndsOnlyTheWaitsThatAskForIt) {
    prepareStopWaits();
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);  // nothing is ever written: a wait on it ends only by its time or a wake
    unsigned continued = continuations();
    unsigned resized = resizes();

    noteResized();  // as the SIGWINCH handler does
    EXPECT_EQ(waitReady(ends[0], POLLIN, 0, &continued), WaitOutcome::Timeout) << "a wait that did not ask";
    EXPECT_EQ(waitReady(ends[0], POLLIN, 0, &continued, &resized), WaitOutcome::Resized);
    EXPECT_EQ(waitReady(ends[0], POLLIN, 0, &continued, &resized), WaitOutcome::Timeout) << "once per change";

    // A change that came while nobody waited is seen by the next wait that asks.
    noteResized();
    noteResized();
    EXPECT_EQ(waitReady(ends[0], POLLIN, 0, &continued, &resized), WaitOutcome::Resized);
    EXPECT_EQ(waitReady(ends[0], POLLIN, 0, &continued, &resized), WaitOutcome::Timeout);
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
}  // namespace s2draw::test
