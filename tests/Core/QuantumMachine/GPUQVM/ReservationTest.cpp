// The reservation as one process sees it.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/shm.h>

#include <stdexcept>
#include <string>

#include "Core/QuantumMachine/GPUQVM/ReservationTestSupport.h"
#include "Support/ErrorCapture.h"

namespace {

using namespace reservation_test;
using QCuda::Reservation;

using test_support::error_text;

// Reads the SIGINT disposition without changing it; it counts as default only with no SA_SIGINFO
// handler and sa_handler set to SIG_DFL.
bool sigint_is_default() {
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
}

// Fixed values pin the key function's output.
TEST(Reservation, TheDefaultKeyIsTheHashOfItsName) {
    EXPECT_EQ(QCuda::reservation_key("GPU_USED"), 41596);
    EXPECT_EQ(QCuda::reservation_key(""), 0);
    EXPECT_EQ(QCuda::reservation_key("A"), 65);
}

// Two device_share calls attach the process once and install a SIGINT handler; the first uninit
// keeps it attached, the second detaches, removes the segment and brings back the default SIGINT.
TEST(Reservation, AProcessWithTwoUsersAttachesOnce) {
    ScopedReservationKey key;
    Reservation::device_share();
    Reservation::device_share();
    auto view = inspect(key.key());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->attach_count, 1);
    EXPECT_EQ(view->kernel_attachments, 1U);
    EXPECT_FALSE(sigint_is_default());
    Reservation::uninit();
    EXPECT_TRUE(Reservation::attached());
    Reservation::uninit();
    EXPECT_FALSE(Reservation::attached());
    EXPECT_FALSE(segment_exists(key.key()));
    EXPECT_TRUE(sigint_is_default());
}

// Held devices keep the order they were taken in, taking one twice throws, and the other probe
// gets only devices 1 and 3; uninit gives back 2 and 0 alone.
TEST(Reservation, DevicesTakenAreGivenBackAtTheLastDetach) {
    ScopedReservationKey key;
    Reservation::device_share();
    {
        auto lock = Reservation::acquire_for_allocation(4, true);
        EXPECT_EQ(lock.free_devices(), (std::vector<int>{0, 1, 2, 3}));
        lock.take(2);
        lock.take(0);
        EXPECT_THROW(lock.take(0), std::runtime_error);
    }
    EXPECT_EQ(Reservation::held(), (std::vector<int>{2, 0}));
    ProbeProcess other(key.key(), 2000);
    ASSERT_EQ(other.ask("attach"), "ok");
    ASSERT_EQ(other.ask("take 4 4"), "ok 1 3");
    Reservation::uninit();
    const auto view = inspect(key.key());
    EXPECT_EQ(view->table, SegmentView::table_of(4, {1, 3}));
    EXPECT_EQ(view->free_count, 2);
    ASSERT_EQ(other.ask("detach"), "ok");
}

// The table has 32 entries, so asking for 40 devices offers ids 0 to 31.
TEST(Reservation, MoreThanThirtyTwoDevicesUseTheFirstThirtyTwo) {
    ScopedReservationKey key;
    Reservation::device_share();
    {
        auto lock = Reservation::acquire_for_allocation(40, true);
        EXPECT_EQ(lock.free_devices().size(), 32U);
        EXPECT_EQ(lock.free_devices().back(), 31);
    }
    Reservation::uninit();
}

// After the error for zero devices, the next acquire must succeed, which shows the mutex was
// released.
TEST(Reservation, NoDeviceIsCantFindGpuAndLeavesTheMutexFree) {
    ScopedReservationKey key;
    Reservation::device_share();
    EXPECT_EQ(error_text([] { Reservation::acquire_for_allocation(0, true); }), "can't find gpu.");
    EXPECT_NO_THROW(Reservation::acquire_for_allocation(2, true));
    Reservation::uninit();
    EXPECT_FALSE(segment_exists(key.key()));
}

// A 100-byte segment under the key is refused, and the process stays unattached with SIGINT
// untouched.
TEST(Reservation, ASegmentOfAnotherSizeUnderTheKeyIsRefused) {
    ScopedReservationKey key;
    const int foreign = shmget(key.key(), 100, IPC_CREAT | IPC_EXCL | 0600);
    ASSERT_GE(foreign, 0);
    EXPECT_EQ(error_text([] { Reservation::device_share(); }),
              "shared memory error: the segment of key " + std::to_string(key.key()) +
                  " is not a GPU reservation segment");
    EXPECT_FALSE(Reservation::attached());
    EXPECT_TRUE(sigint_is_default());
}

// Entry 2 is set to 7, which is neither its own id nor -1, while the other probe holds device 0.
TEST(Reservation, ATableHoldingImpossibleEntriesIsRefusedWhileOthersAreAttached) {
    ScopedReservationKey key;
    ProbeProcess other(key.key(), 2000);
    ASSERT_EQ(other.ask("attach"), "ok");
    ASSERT_EQ(other.ask("take 1 3"), "ok 0");
    Reservation::device_share();
    {
        const int id = shmget(key.key(), 0, 0);
        auto* segment = static_cast<QCuda::device_used*>(shmat(id, nullptr, 0));
        segment->device_table[2] = 7;
        shmdt(segment);
    }
    EXPECT_EQ(error_text([] { Reservation::acquire_for_allocation(3, true); }),
              "shared memory error: the GPU reservation segment holds values it cannot hold");
    Reservation::uninit();
    ASSERT_EQ(other.ask("detach"), "ok");
}

// configure throws even when given the settings already in force.
TEST(Reservation, SettingsCannotChangeWhileAttached) {
    ScopedReservationKey key;
    Reservation::device_share();
    EXPECT_THROW(Reservation::configure(Reservation::settings()), std::runtime_error);
    Reservation::uninit();
}

}  // namespace
