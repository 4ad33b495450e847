// Processes sharing one reservation segment, each a probe driven through pipes; the segment's bytes are
// read after every step.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/shm.h>
#include <sys/wait.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/QuantumMachine/GPUQVM/ReservationTestSupport.h"

namespace {

using namespace reservation_test;

// Wait limit in milliseconds given to most probes.
constexpr int kWaitMs = 3000;

// A failed ASSERT here ends only this helper; an empty status means the probe had not ended within
// wait_end's limit.
void expect_killed_by(std::optional<int> status, int signal) {
    ASSERT_TRUE(status.has_value()) << "the probe did not end";
    ASSERT_TRUE(WIFSIGNALED(*status)) << "exit status " << WEXITSTATUS(*status);
    EXPECT_EQ(WTERMSIG(*status), signal);
}

// Attaching sets up the mutex but leaves the table empty; the first take fills it for the device
// count it is given: with 3 devices and device 0 taken, free_count is 3 - 1 = 2.
TEST(ReservationScenario, FirstAttachCountsItselfAndTheFirstAllocationFillsTheTable) {
    ScopedReservationKey key;
    ProbeProcess a(key.key(), kWaitMs);
    ASSERT_EQ(a.ask("attach"), "ok");
    auto view = inspect(key.key());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->free_count, 0);
    EXPECT_EQ(view->table_ready, 0);
    EXPECT_EQ(view->mutex_ready, 1);
    EXPECT_EQ(view->attach_count, 1);
    EXPECT_EQ(view->table, (std::array<std::int32_t, QCuda::kMaxDevices>{}));
    EXPECT_EQ(view->kernel_attachments, 1U);

    ASSERT_EQ(a.ask("take 1 3"), "ok 0");
    view = inspect(key.key());
    EXPECT_EQ(view->table_ready, 1);
    EXPECT_EQ(view->free_count, 2);
    EXPECT_EQ(view->table, SegmentView::table_of(3, {0}));
}

// b finds device 0 held and gets device 1; when a detaches, device 0 is free again, so devices 0
// and 2 are free, free_count is 2 and both attach counts drop to 1.
TEST(ReservationScenario, ASecondProcessTakesOnlyWhatTheFirstLeftAndDetachesGiveBack) {
    ScopedReservationKey key;
    ProbeProcess a(key.key(), kWaitMs);
    ProbeProcess b(key.key(), kWaitMs);
    ASSERT_EQ(a.ask("attach"), "ok");
    ASSERT_EQ(a.ask("take 1 3"), "ok 0");
    ASSERT_EQ(b.ask("attach"), "ok");
    ASSERT_EQ(b.ask("take 1 3"), "ok 1");
    auto view = inspect(key.key());
    EXPECT_EQ(view->table, SegmentView::table_of(3, {0, 1}));
    EXPECT_EQ(view->free_count, 1);
    EXPECT_EQ(view->attach_count, 2);

    ASSERT_EQ(a.ask("detach"), "ok");
    view = inspect(key.key());
    EXPECT_EQ(view->table, SegmentView::table_of(3, {1}));
    EXPECT_EQ(view->free_count, 2);
    EXPECT_EQ(view->attach_count, 1);
    EXPECT_EQ(view->kernel_attachments, 1U);

    ASSERT_EQ(b.ask("detach"), "ok");
    // The last detach removes the segment under the key.
    EXPECT_FALSE(segment_exists(key.key()));
    // The next process starts a fresh segment.
    ASSERT_EQ(a.ask("attach"), "ok");
    EXPECT_EQ(inspect(key.key())->table_ready, 0);
    ASSERT_EQ(a.ask("detach"), "ok");
}

// Eight probes each run 200 take, claim and give cycles over 3 devices; a claim is a
// compare-and-swap of the probe's pid into a private marker segment, so two holders of one device
// show as an overlap.
TEST(ReservationScenario, ManyProcessesNeverHoldOneDeviceTogether) {
    ScopedReservationKey key;
    const int markers = shmget(IPC_PRIVATE, sizeof(std::int32_t) * QCuda::kMaxDevices, IPC_CREAT | 0600);
    ASSERT_GE(markers, 0);
    std::vector<std::unique_ptr<ProbeProcess>> probes;
    for (int i = 0; i < 8; ++i) {
        probes.push_back(std::make_unique<ProbeProcess>(key.key(), 20000));
        ASSERT_EQ(probes.back()->ask("attach"), "ok");
    }
    for (auto& probe : probes) {
        // Every command is sent before any answer is read, so the probes run their cycles at the
        // same time.
        probe->send("cycles 200 3 " + std::to_string(markers));
    }
    for (auto& probe : probes) {
        EXPECT_EQ(probe->read_line(60000), "ok");
    }
    const auto view = inspect(key.key());
    // Once every probe has given back every device, all 3 are free and all 8 are still attached.
    EXPECT_EQ(view->free_count, 3);
    EXPECT_EQ(view->table, SegmentView::table_of(3));
    EXPECT_EQ(view->attach_count, 8);
    for (auto& probe : probes) {
        ASSERT_EQ(probe->ask("detach"), "ok");
    }
    EXPECT_FALSE(segment_exists(key.key()));
    // The marker segment is not under the scoped key, so it is removed here.
    shmctl(markers, IPC_RMID, nullptr);
}

// SIGKILL gives the holder no chance to give anything back: free_count stays 0 and the kernel
// counts no attachment, yet b, attached alone, takes all 3 devices again.
TEST(ReservationScenario, AProcessAttachedAloneReclaimsTheDevicesOfAKilledHolder) {
    ScopedReservationKey key;
    {
        ProbeProcess a(key.key(), kWaitMs);
        ASSERT_EQ(a.ask("attach"), "ok");
        ASSERT_EQ(a.ask("take 3 3"), "ok 0 1 2");
        a.kill(SIGKILL);
        expect_killed_by(a.wait_end(), SIGKILL);
    }
    auto view = inspect(key.key());
    EXPECT_EQ(view->free_count, 0);
    EXPECT_EQ(view->kernel_attachments, 0U);
    ProbeProcess b(key.key(), kWaitMs);
    ASSERT_EQ(b.ask("attach"), "ok");
    EXPECT_EQ(b.ask("take 3 3"), "ok 0 1 2");
    ASSERT_EQ(b.ask("detach"), "ok");
    EXPECT_FALSE(segment_exists(key.key()));
}

// a dies while holding the segment mutex; the witness's next take must still get device 1 within
// its wait limit instead of blocking.
TEST(ReservationScenario, AHolderKilledWhileHoldingTheMutexDoesNotBlockTheNext) {
    ScopedReservationKey key;
    ProbeProcess witness(key.key(), kWaitMs);
    ASSERT_EQ(witness.ask("attach"), "ok");
    ASSERT_EQ(witness.ask("take 1 3"), "ok 0");
    {
        ProbeProcess a(key.key(), kWaitMs);
        ASSERT_EQ(a.ask("attach"), "ok");
        ASSERT_EQ(a.ask("lock 3"), "ok");
        a.kill(SIGKILL);
        expect_killed_by(a.wait_end(), SIGKILL);
    }
    EXPECT_EQ(witness.ask("take 1 3"), "ok 1");
    ASSERT_EQ(witness.ask("detach"), "ok");
    EXPECT_FALSE(segment_exists(key.key()));
}

// For each signal, raised with and without the mutex held, the holder must end by that very signal
// while its devices 0 and 1 are back: all 3 free, and only the witness attached.
TEST(ReservationScenario, FatalAndTerminatingSignalsReturnTheDevicesAndEndWithThatSignal) {
    struct Case {
        int signal;
        // The signal arrives while the holder has the segment mutex.
        bool holds_mutex;
    };
    for (const Case& c : {Case{SIGTERM, false}, Case{SIGSEGV, false}, Case{SIGABRT, false}, Case{SIGINT, false},
                          Case{SIGFPE, false}, Case{SIGILL, false}, Case{SIGTERM, true}, Case{SIGSEGV, true}}) {
        // strsignal names the signal in the failure trace.
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.holds_mutex ? " holding the mutex" : ""));
        ScopedReservationKey key;
        ProbeProcess witness(key.key(), kWaitMs);
        ASSERT_EQ(witness.ask("attach"), "ok");
        ProbeProcess holder(key.key(), kWaitMs);
        ASSERT_EQ(holder.ask("attach"), "ok");
        ASSERT_EQ(holder.ask("take 2 3"), "ok 0 1");
        if (c.holds_mutex) {
            ASSERT_EQ(holder.ask("lock 3"), "ok");
        }
        holder.send("raise " + std::to_string(c.signal));
        expect_killed_by(holder.wait_end(), c.signal);
        const auto view = inspect(key.key());
        EXPECT_EQ(view->table, SegmentView::table_of(3));
        EXPECT_EQ(view->free_count, 3);
        EXPECT_EQ(view->attach_count, 1);
        EXPECT_EQ(view->kernel_attachments, 1U);
        // The witness must get all 3 devices within 1000 ms.
        EXPECT_EQ(witness.ask("take 3 3", 1000), "ok 0 1 2");
        ASSERT_EQ(witness.ask("detach"), "ok");
        EXPECT_FALSE(segment_exists(key.key()));
    }
}

// A forked child that dies by SIGTERM, or that gives back and detaches, must leave the parent's
// devices 0 and 1 held and free_count at 1.
TEST(ReservationScenario, AForkedChildNeverGivesBackItsParentsDevices) {
    ScopedReservationKey key;
    ProbeProcess parent(key.key(), kWaitMs);
    ASSERT_EQ(parent.ask("attach"), "ok");
    ASSERT_EQ(parent.ask("take 2 3"), "ok 0 1");
    for (const std::string action : {"term", "detach"}) {
        SCOPED_TRACE(action);
        const std::string answer = parent.ask("fork-child " + action);
        // rfind with position 0 checks only that the answer starts with "ok ".
        ASSERT_EQ(answer.rfind("ok ", 0), 0U) << answer;
        const auto view = inspect(key.key());
        ASSERT_TRUE(view);
        EXPECT_EQ(view->table, SegmentView::table_of(3, {0, 1}));
        EXPECT_EQ(view->free_count, 1);
    }
    EXPECT_EQ(parent.ask("held"), "ok 0 1");
    ASSERT_EQ(parent.ask("detach"), "ok");
    EXPECT_FALSE(segment_exists(key.key()));
}

// The only attached process ends by SIGTERM, which must remove the segment too.
TEST(ReservationScenario, TheLastHolderEndedByASignalRemovesTheSegment) {
    ScopedReservationKey key;
    ProbeProcess holder(key.key(), kWaitMs);
    ASSERT_EQ(holder.ask("attach"), "ok");
    ASSERT_EQ(holder.ask("take 1 3"), "ok 0");
    holder.send("raise " + std::to_string(SIGTERM));
    expect_killed_by(holder.wait_end(), SIGTERM);
    EXPECT_FALSE(segment_exists(key.key()));
}

// The probe's own SIGINT handler is installed before attaching; each raise then yields two lines,
// "handled" from the handler and "ok survived" from the command, hence the extra read_line.
TEST(ReservationScenario, AProgramsOwnInterruptHandlerKeepsWorkingAndTheDefaultComesBackAfterDetach) {
    ScopedReservationKey key;
    ProbeProcess own(key.key(), kWaitMs);
    ASSERT_EQ(own.ask("own-sigint"), "ok");
    ASSERT_EQ(own.ask("attach"), "ok");
    ASSERT_EQ(own.ask("take 1 3"), "ok 0");
    // While attached, the program's handler alone runs: the program goes on and keeps its device.
    EXPECT_EQ(own.ask("raise " + std::to_string(SIGINT)), "handled");
    EXPECT_EQ(own.read_line(), "ok survived");
    EXPECT_EQ(own.ask("held"), "ok 0");
    ASSERT_EQ(own.ask("detach"), "ok");
    EXPECT_EQ(own.ask("raise " + std::to_string(SIGINT)), "handled");
    EXPECT_EQ(own.read_line(), "ok survived");

    // A probe without its own handler that attached and detached again must be ended by SIGINT.
    ProbeProcess plain(key.key(), kWaitMs);
    ASSERT_EQ(plain.ask("attach"), "ok");
    ASSERT_EQ(plain.ask("detach"), "ok");
    plain.send("raise " + std::to_string(SIGINT));
    expect_killed_by(plain.wait_end(), SIGINT);
}

// a holds all 3 devices; patient's take blocks and gives no answer within 200 ms, then gets device
// 0 once a gives everything back.
TEST(ReservationScenario, AWaitingProcessGetsTheDeviceGivenBackOrGivesUpAtItsLimit) {
    ScopedReservationKey key;
    ProbeProcess a(key.key(), kWaitMs);
    ASSERT_EQ(a.ask("attach"), "ok");
    ASSERT_EQ(a.ask("take 3 3"), "ok 0 1 2");

    ProbeProcess patient(key.key(), kWaitMs);
    ASSERT_EQ(patient.ask("attach"), "ok");
    patient.send("take 1 3");
    EXPECT_EQ(patient.read_line(200), "timeout");
    ASSERT_EQ(a.ask("give"), "ok");
    EXPECT_EQ(patient.read_line(), "ok 0");

    // hasty gives up after 300 ms; with 0 held by patient and a retaking 1 and 2, no device is
    // free, and ask allows 5000 ms for the error to arrive.
    ProbeProcess hasty(key.key(), 300);
    ASSERT_EQ(hasty.ask("attach"), "ok");
    ASSERT_EQ(a.ask("take 2 3"), "ok 1 2");
    EXPECT_EQ(hasty.ask("take 1 3", 5000), "error no free gpu: every GPU stayed held by other processes");
    for (ProbeProcess* probe : {&a, &patient, &hasty}) {
        ASSERT_EQ(probe->ask("detach"), "ok");
    }
    EXPECT_FALSE(segment_exists(key.key()));
}

}  // namespace
