// The stop of one operation on the reader: it ends that operation and no other, whenever it comes.
#include "StopToken.h"

#include <gtest/gtest.h>

TEST(StopToken, EndsItsOwnOperationAndNoOther) {
    std::atomic<bool> readerFlag{true}; // raised by whatever ran before

    // A fresh operation starts unstopped, whatever the flag said before.
    const StopToken first = NewStopToken();
    {
        CReaderOperation operation(readerFlag, first);
        EXPECT_FALSE(readerFlag);
        first->Stop(); // while it runs: the loops see it at once
        EXPECT_TRUE(readerFlag);
    }
    EXPECT_FALSE(readerFlag) << "the reader is left unstopped for whoever comes next";
    // A stop that comes after its operation ended touches no later operation.
    const StopToken second = NewStopToken();
    {
        CReaderOperation operation(readerFlag, second);
        EXPECT_FALSE(readerFlag);
        first->Stop();
        EXPECT_FALSE(readerFlag);
    }
    // A stop that came before its operation started stops it from the start.
    const StopToken early = NewStopToken();
    early->Stop();
    {
        CReaderOperation operation(readerFlag, early);
        EXPECT_TRUE(readerFlag);
    }
    // An operation without a stop runs unstopped.
    {
        CReaderOperation operation(readerFlag, nullptr);
        EXPECT_FALSE(readerFlag);
    }
    EXPECT_TRUE(first->IsStopped() && early->IsStopped());
    EXPECT_FALSE(second->IsStopped());
}
