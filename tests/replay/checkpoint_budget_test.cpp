// The time machine held to its memory budget: past it the older
// checkpoints thin out, the memory it counts is what it holds, and a
// restore still puts back the state saved at the checkpoint it lands on.
#include <gtest/gtest.h>

#include <cstdint>

#include "panel_host.h"
#include "time_machine.h"

namespace {

using panelhost::TimeMachine;

TEST(CheckpointBudget, OlderCheckpointsThinOutAndWhatIsLeftPutsBackItsOwnState)
{
    panelhost::Host host(PANEL_MODULE_DIR); // no gauge loaded: the parts are all there is
    constexpr uint64_t kStart = 1000;
    constexpr size_t kPartBytes = 20000;
    constexpr size_t kBudget = size_t{2} << 20; // per flight hour
    uint64_t clock = kStart, state = 0;
    TimeMachine machine(
        host, kStart, [&](uint64_t ms) { clock = ms; }, [](uint64_t) {}, TimeMachine::kDefaultIntervalMs, kBudget);
    // A part whose state is the clock it was saved at.
    machine.add_part([&] {
        return TimeMachine::SavedPart{[&state, saved = clock] { state = saved; }, kPartBytes};
    });
    constexpr double kHours = 6;
    size_t most_checkpoints = 0;
    for (uint64_t t = kStart; t <= kStart + static_cast<uint64_t>(kHours * 3.6e6); t += 1000) {
        clock = t;
        machine.note_frame(t);
        most_checkpoints = std::max(most_checkpoints, machine.checkpoints());
        const double hours = std::max(1.0, static_cast<double>(t - kStart) / 3.6e6);
        ASSERT_LE(machine.held_bytes(), static_cast<size_t>(kBudget * hours)) << "at " << t;
    }
    // 6 h at one checkpoint every 5 s would be 4320 of 20 kB: 86 MB.
    EXPECT_LT(machine.checkpoints(), 4320u / 2);
    EXPECT_GT(machine.checkpoints(), 100u) << "thinned far below the budget";
    EXPECT_EQ(machine.held_bytes(), machine.checkpoint_bytes()) << "the budget's count drifted";
    // The newest hour keeps every checkpoint; the oldest is still there.
    const uint64_t end = clock;
    EXPECT_EQ(machine.restore(end - 58500), end - 60000);
    EXPECT_EQ(state, end - 60000);
    EXPECT_EQ(machine.restore(kStart + 1), kStart) << "the first checkpoint went";
    // In the thinned part a restore lands on a checkpoint at or before the
    // moment, with that checkpoint's own state.
    for (uint64_t target : {kStart + 3'600'000, kStart + 7'777'000, kStart + 10'000'000}) {
        const uint64_t landed = machine.restore(target);
        EXPECT_LE(landed, target);
        EXPECT_GT(landed + 3'600'000, target) << "no checkpoint within an hour before " << target;
        EXPECT_EQ(state, landed);
        EXPECT_EQ(clock, landed);
    }
}

} // namespace
