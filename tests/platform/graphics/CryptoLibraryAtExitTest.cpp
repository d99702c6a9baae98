// The leak checker of the sanitized build at the end of a run whose last thread used the crypto
// library after the library's own clean-up at exit, as an unjoined queue worker may.

#include <gtest/gtest.h>

#include <openssl/crypto.h>
#include <openssl/err.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

// The graphics library's list of what the leak checker expects at exit.
extern "C" const char* __lsan_default_suppressions();

namespace {

[[noreturn]] void endAWorkerAfterTheCryptoLibrarysCleanUp()
{
    std::atomic<bool> release { false };
    std::atomic<bool> started { false };
    std::thread worker([&] {
        ERR_set_mark(); // Gives this thread its own error queue.
        ERR_pop_to_mark();
        started = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    OPENSSL_cleanup(); // What the library's exit step does, here before the worker ends.
    release = true;
    worker.join();
    std::exit(0);
}

TEST(CryptoLibraryAtExitTest, AWorkerEndingAfterTheLibrarysCleanUpDoesNotFailARunThatPassed)
{
    // Named, so that the program carries the list whatever else of the library it links.
    ASSERT_TRUE(__lsan_default_suppressions());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endAWorkerAfterTheCryptoLibrarysCleanUp(), ::testing::ExitedWithCode(0), "");
}

} // namespace
