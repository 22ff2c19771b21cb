#include "time_machine.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <unordered_set>

#include "host_snapshot.h"

namespace panelhost {

namespace {

constexpr size_t kPageBytes = 4096;

} // namespace

struct TimeMachine::Page {
    explicit Page(const std::byte *from, size_t n) : bytes(n) { copy_module_memory(bytes.data(), from, n); }
    std::vector<std::byte> bytes;
};

struct TimeMachine::Checkpoint {
    uint64_t clock_ms;
    // The clock of the frame that ran next, once one has: a seek lands by
    // running at least that frame, which rewrites what the modules write
    // to files every frame (the navigator's status files).
    std::optional<uint64_t> next_frame_ms;
    bool pilot_action = false; // taken as a pilot action left the panel
    // Every module's writable memory, range by range, page by page; a page
    // equal to the checkpoint before's is shared with it.
    std::vector<std::shared_ptr<const Page>> pages;
    HostSnapshot host;
    std::vector<SavedPart> parts;
};

namespace {

// What a checkpoint holds beside its pages.
template <class C> size_t own_bytes(const C &c)
{
    size_t bytes = sizeof c + c.host.bytes() + c.pages.size() * sizeof(c.pages[0]);
    for (const auto &part : c.parts)
        bytes += sizeof part + part.bytes;
    return bytes;
}

} // namespace

TimeMachine::TimeMachine(Host &host, uint64_t start_ms, SetClock set_clock, FlyTo fly_to, uint64_t interval_ms,
                         size_t bytes_per_hour)
    : host_(host), start_ms_(start_ms), set_clock_(std::move(set_clock)), fly_to_(std::move(fly_to)),
      interval_ms_(std::max<uint64_t>(interval_ms, 1)), gauge_changes_(host.gauge_changes()),
      bytes_per_hour_(bytes_per_hour), last_frame_ms_(start_ms)
{
    for (const auto &g : host_.gauges()) {
        const auto ranges = writable_ranges(g->module->library());
        ranges_.insert(ranges_.end(), ranges.begin(), ranges.end());
    }
    host_.watch_pilot_actions([this] { pilot_acted(); });
    save(start_ms_);
}

TimeMachine::~TimeMachine()
{
    host_.watch_pilot_actions(nullptr);
}

void TimeMachine::add_part(SavePart save_part)
{
    parts_.push_back(std::move(save_part));
    // Before the first frame the start's checkpoint is taken again, so that
    // it holds every part.
    if (checkpoints_.size() == 1 && checkpoints_.begin()->first == last_frame_ms_)
        save(last_frame_ms_);
}

void TimeMachine::save(uint64_t clock_ms)
{
    const auto after = checkpoints_.lower_bound(clock_ms);
    const Checkpoint *before = after == checkpoints_.begin() ? nullptr : std::prev(after)->second.get();
    auto checkpoint = std::unique_ptr<Checkpoint>(new Checkpoint{clock_ms, {}, false, {}, HostSnapshot(host_), {}});
    size_t index = 0;
    for (const MemoryRange &range : ranges_) {
        for (size_t offset = 0; offset < range.bytes; offset += kPageBytes, ++index) {
            const size_t n = std::min(kPageBytes, range.bytes - offset);
            const std::byte *from = range.start + offset;
            if (before != nullptr && index < before->pages.size()) {
                const auto &shared = before->pages[index];
                if (shared->bytes.size() == n && equal_module_memory(shared->bytes.data(), from, n)) {
                    checkpoint->pages.push_back(shared);
                    continue;
                }
            }
            checkpoint->pages.push_back(std::make_shared<const Page>(from, n));
            held_bytes_ += sizeof(Page) + n;
        }
    }
    for (const SavePart &part : parts_)
        checkpoint->parts.push_back(part());
    held_bytes_ += own_bytes(*checkpoint);
    if (const auto same = checkpoints_.find(clock_ms); same != checkpoints_.end())
        erase(same);
    checkpoints_[clock_ms] = std::move(checkpoint);
    awaiting_next_frame_ = clock_ms;
    keep_to_budget();
}

TimeMachine::Checkpoints::iterator TimeMachine::erase(Checkpoints::iterator at)
{
    const Checkpoint &c = *at->second;
    held_bytes_ -= own_bytes(c);
    // A page goes with the last checkpoint that holds it.
    for (const auto &page : c.pages)
        if (page.use_count() == 1)
            held_bytes_ -= sizeof(Page) + page->bytes.size();
    return checkpoints_.erase(at);
}

void TimeMachine::keep_to_budget()
{
    const double hours = static_cast<double>(last_frame_ms_ - std::min(last_frame_ms_, start_ms_)) / 3.6e6;
    const size_t budget = static_cast<size_t>(static_cast<double>(bytes_per_hour_) * std::max(1.0, hours));
    while (held_bytes_ > budget && checkpoints_.size() > 4) {
        // The older half is spaced out evenly, wider each time that is not
        // enough; the first, a pilot action's (it marks where the course
        // changed) and the one waiting for its next frame always stay.
        thin_spacing_ms_ = std::max(thin_spacing_ms_, 2 * interval_ms_);
        const size_t older = checkpoints_.size() / 2;
        auto it = checkpoints_.begin();
        uint64_t kept = it->first;
        bool dropped = false;
        ++it;
        for (size_t i = 1; i < older && it != checkpoints_.end(); ++i) {
            if (it->first - kept >= thin_spacing_ms_ || it->second->pilot_action ||
                (awaiting_next_frame_ && *awaiting_next_frame_ == it->first)) {
                kept = it->first;
                ++it;
            } else {
                it = erase(it);
                dropped = true;
            }
        }
        if (held_bytes_ <= budget)
            return;
        if (!dropped && thin_spacing_ms_ > last_frame_ms_ - start_ms_)
            return; // nothing more may go
        thin_spacing_ms_ *= 2;
    }
}

const TimeMachine::Checkpoint *TimeMachine::usable(uint64_t clock_ms) const
{
    // The latest whose next frame comes before the target (strictly: the
    // frame clock is rounded to the millisecond), so that landing runs it;
    // else the first of all.
    for (auto it = checkpoints_.upper_bound(clock_ms); it != checkpoints_.begin();) {
        --it;
        if (it->second->next_frame_ms && *it->second->next_frame_ms < clock_ms)
            return it->second.get();
    }
    return checkpoints_.empty() || checkpoints_.begin()->first > clock_ms ? nullptr
                                                                          : checkpoints_.begin()->second.get();
}

void TimeMachine::drop_from(uint64_t clock_ms)
{
    // The newest first: each page is then let go by its last holder.
    while (!checkpoints_.empty() && std::prev(checkpoints_.end())->first >= clock_ms)
        erase(std::prev(checkpoints_.end()));
    if (awaiting_next_frame_ && *awaiting_next_frame_ >= clock_ms)
        awaiting_next_frame_.reset();
}

void TimeMachine::check_gauges()
{
    if (host_.gauge_changes() == gauge_changes_)
        return;
    // What was saved points at gauges and pictures that may be gone.
    checkpoints_.clear();
    held_bytes_ = 0;
    thin_spacing_ms_ = 0;
    ranges_.clear();
    for (const auto &g : host_.gauges()) {
        const auto ranges = writable_ranges(g->module->library());
        ranges_.insert(ranges_.end(), ranges.begin(), ranges.end());
    }
    gauge_changes_ = host_.gauge_changes();
    save(last_frame_ms_);
}

void TimeMachine::pilot_acted()
{
    if (seeking_)
        return;
    check_gauges();
    drop_from(last_frame_ms_);
    save(last_frame_ms_);
    checkpoints_.at(last_frame_ms_)->pilot_action = true;
}

void TimeMachine::note_frame(uint64_t clock_ms)
{
    check_gauges();
    if (awaiting_next_frame_) {
        if (const auto it = checkpoints_.find(*awaiting_next_frame_); it != checkpoints_.end())
            it->second->next_frame_ms = clock_ms;
        awaiting_next_frame_.reset();
    }
    if (clock_ms < last_frame_ms_) {
        // The clock went back without a seek: a course of its own.
        last_frame_ms_ = clock_ms;
        drop_from(clock_ms);
        save(clock_ms);
        return;
    }
    const uint64_t previous = last_frame_ms_;
    last_frame_ms_ = clock_ms;
    if (clock_ms < start_ms_)
        return;
    const uint64_t mark = start_ms_ + (clock_ms - start_ms_) / interval_ms_ * interval_ms_;
    if (previous >= mark)
        return;
    const auto at = checkpoints_.lower_bound(mark);
    if (at == checkpoints_.end() || at->first > clock_ms)
        save(clock_ms);
}

uint64_t TimeMachine::restore(uint64_t clock_ms)
{
    check_gauges();
    const Checkpoint *found = usable(clock_ms);
    if (found == nullptr)
        throw SeekError("no saved state at or before that moment (the gauges changed later)");
    const Checkpoint &c = *found;
    try {
        c.host.restore(host_);
    } catch (const std::runtime_error &e) {
        throw SeekError(std::string("cannot put the panel back: ") + e.what());
    }
    size_t index = 0;
    for (const MemoryRange &range : ranges_)
        for (size_t offset = 0; offset < range.bytes; offset += kPageBytes, ++index)
            copy_module_memory(range.start + offset, c.pages[index]->bytes.data(), c.pages[index]->bytes.size());
    for (const SavedPart &part : c.parts)
        part.put_back();
    set_clock_(c.clock_ms);
    last_frame_ms_ = c.clock_ms;
    awaiting_next_frame_.reset();
    // Flying on from here does not make the pilot's later actions again:
    // what was saved from the first of them on is another course.
    for (auto it = checkpoints_.upper_bound(c.clock_ms); it != checkpoints_.end(); ++it) {
        if (it->second->pilot_action) {
            drop_from(it->first);
            break;
        }
    }
    return c.clock_ms;
}

void TimeMachine::seek(uint64_t clock_ms)
{
    check_gauges();
    seeking_ = true;
    try {
        // Flying on from the present is as exact as from a checkpoint, and
        // shorter when no checkpoint lies between.
        const Checkpoint *c = usable(clock_ms);
        const bool fly_on = clock_ms >= last_frame_ms_ && (c == nullptr || c->clock_ms <= last_frame_ms_);
        if (!fly_on)
            restore(clock_ms);
        fly_to_(clock_ms);
    } catch (...) {
        seeking_ = false;
        throw;
    }
    seeking_ = false;
}

size_t TimeMachine::checkpoint_bytes() const
{
    std::unordered_set<const Page *> counted;
    size_t bytes = 0;
    for (const auto &[clock, c] : checkpoints_) {
        bytes += sizeof *c + c->host.bytes() + c->pages.size() * sizeof(c->pages[0]);
        for (const SavedPart &part : c->parts)
            bytes += sizeof part + part.bytes;
        for (const auto &page : c->pages)
            if (counted.insert(page.get()).second)
                bytes += sizeof(Page) + page->bytes.size();
    }
    return bytes;
}

} // namespace panelhost
