// time_machine.h - seeking a replayed flight: any moment, forward or back,
// with the whole panel exactly where a straight replay would have it.
//
// While the flight plays, the time machine takes a checkpoint once every
// interval of flight time (the first frame at or after each mark): the
// writable memory of every loaded module (module_memory.h), the host's own
// state (host_snapshot.h) and the state of each part the driver adds (the
// flight source and its filters, a recorder). A seek puts back the latest
// checkpoint at or before the target and flies the rest undrawn, through the
// same frames a straight replay runs, so it lands on the same bytes.
//
// Checkpoints share the pages of module memory that did not change since
// the checkpoint before them, so an hour costs little memory. Past a
// budget of memory per flight hour the older half of the checkpoints is
// spaced out, wider as needed (never the first or a pilot action's going):
// seeks stay exact, flying further from the checkpoint they start at.
//
// The flight's course is what the checkpoints record: a pilot action (a
// click, a held button's repeat, a variable set by hand) changes it from
// then on, so it drops every checkpoint from the last frame on and saves the
// panel as the action left it. A seek back to before the action takes it
// back: the flight flies on without it, and the checkpoints from it on are
// dropped. Loading, installing or killing a gauge drops every
// checkpoint: the host and the modules point at new things.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "module_memory.h"
#include "panel_host.h"

namespace panelhost {

// A seek that cannot land exactly; the panel is left as it was.
class SeekError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TimeMachine {
public:
    // Sets the panel clock (and whatever follows it in the driver) without
    // running a frame.
    using SetClock = std::function<void(uint64_t clock_ms)>;
    // From the present clock, runs the driver's undrawn frames up to and
    // including `clock_ms`, on the same grid of times a straight replay
    // uses, and leaves the clock at `clock_ms`. The frames pass through
    // note_frame as every frame does.
    using FlyTo = std::function<void(uint64_t clock_ms)>;
    // A part's saved state: what puts it back, and the bytes it holds.
    struct SavedPart {
        std::function<void()> put_back;
        size_t bytes = 0;
    };
    using SavePart = std::function<SavedPart()>;

    static constexpr uint64_t kDefaultIntervalMs = 5000;
    // Checkpoint memory allowed per flight hour (and for any flight
    // shorter than an hour).
    static constexpr size_t kDefaultBytesPerHour = size_t{64} << 20;

    // `start_ms`: the clock where the flight starts (before its first
    // frame); the panel as it stands is the first checkpoint, taken at the
    // first note_frame or seek (after the driver has added its parts).
    TimeMachine(Host &host, uint64_t start_ms, SetClock set_clock, FlyTo fly_to,
                uint64_t interval_ms = kDefaultIntervalMs, size_t bytes_per_hour = kDefaultBytesPerHour);
    ~TimeMachine();
    TimeMachine(const TimeMachine &) = delete;
    TimeMachine &operator=(const TimeMachine &) = delete;

    void add_part(SavePart save);

    // After each frame, at the frame's clock: takes a checkpoint when one
    // is due.
    void note_frame(uint64_t clock_ms);

    // Lands the panel at `clock_ms`: the state after the last frame a
    // straight replay runs up to it, the clock at `clock_ms`. Nothing is
    // drawn. Throws SeekError (the panel unchanged) when it cannot be exact.
    void seek(uint64_t clock_ms);

    // Puts back the latest checkpoint at or before `clock_ms` and sets the
    // clock to its time, which it returns (seek without the flying).
    uint64_t restore(uint64_t clock_ms);

    size_t checkpoints() const { return checkpoints_.size(); }
    // Memory the checkpoints hold, shared pages counted once.
    size_t checkpoint_bytes() const;
    // The same, kept up to date as checkpoints come and go (what the
    // budget is held to).
    size_t held_bytes() const { return held_bytes_; }
    uint64_t interval_ms() const { return interval_ms_; }

private:
    struct Page;
    struct Checkpoint;

    void save(uint64_t clock_ms);
    const Checkpoint *usable(uint64_t clock_ms) const;
    void pilot_acted();
    void check_gauges();
    void drop_from(uint64_t clock_ms);
    using Checkpoints = std::map<uint64_t, std::unique_ptr<Checkpoint>>;
    Checkpoints::iterator erase(Checkpoints::iterator at);
    void keep_to_budget();

    Host &host_;
    uint64_t start_ms_;
    SetClock set_clock_;
    FlyTo fly_to_;
    uint64_t interval_ms_;
    std::vector<SavePart> parts_;
    std::vector<MemoryRange> ranges_; // every module's writable memory
    uint64_t gauge_changes_;
    size_t bytes_per_hour_;
    Checkpoints checkpoints_; // by clock
    size_t held_bytes_ = 0;
    uint64_t thin_spacing_ms_ = 0; // the older checkpoints' spacing once thinned
    uint64_t last_frame_ms_;          // the clock of the state the panel holds
    std::optional<uint64_t> awaiting_next_frame_; // the checkpoint saved last, until a frame follows
    bool seeking_ = false;
};

} // namespace panelhost
