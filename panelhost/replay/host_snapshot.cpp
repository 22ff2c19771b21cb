#include "host_snapshot.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "element_state.h"
#include "platform_memory.h"

namespace panelhost {

namespace {

template <typename Visit>
void walk_installed(Host &host, Visit &&visit)
{
    for (const auto &g : host.gauges())
        if (g->installed)
            walk_elements(g->root(), visit);
}

// The bytes of a string element's text buffer (its characters and the
// terminator), or 0 without one.
size_t buffer_bytes(ELEMENT_HEADER *e)
{
    if (e->kind != ELEMENT_KIND_STRING)
        return 0;
    auto *str = reinterpret_cast<ELEMENT_STRING *>(e);
    return str->text == nullptr ? 0 : static_cast<size_t>(std::max(str->char_count, 0)) + 1;
}

std::unordered_map<void *, size_t> live_platform_blocks()
{
    std::unordered_map<void *, size_t> live;
    platform_memory_visit(
        [](void *block, size_t bytes, void *context) {
            (*static_cast<std::unordered_map<void *, size_t> *>(context))[block] = bytes;
        },
        &live);
    return live;
}

} // namespace

HostSnapshot::HostSnapshot(Host &host) : variables_(host.variables())
{
    walk_installed(host, [&](ELEMENT_HEADER *e) {
        const PANEL_ELEMENT_STATE *state = e->host_state;
        Element saved{};
        if (state != nullptr) {
            std::memcpy(saved.values, state->values, sizeof saved.values);
            saved.needle_deg = state->needle_deg;
            saved.picture = state->picture;
            saved.text = state->text;
        }
        if (const size_t n = buffer_bytes(e); n > 0)
            saved.buffer.assign(reinterpret_cast<ELEMENT_STRING *>(e)->text, n);
        bytes_ += sizeof saved + saved.text.size() + saved.buffer.size();
        elements_.push_back(std::move(saved));
    });
    for (const auto &[block, size] : live_platform_blocks()) {
        blocks_.push_back({block, std::string(static_cast<const char *>(block), size)});
        bytes_ += sizeof(Block) + size;
    }
    bytes_ += sizeof *this;
}

void HostSnapshot::restore(Host &host) const
{
    const auto live = live_platform_blocks();
    for (const Block &b : blocks_) {
        const auto it = live.find(b.block);
        if (it == live.end() || it->second != b.bytes.size())
            throw std::runtime_error("a module has freed memory it held at the saved moment");
    }
    host.variables() = variables_;
    size_t index = 0;
    walk_installed(host, [&](ELEMENT_HEADER *e) {
        const Element &saved = elements_.at(index++);
        if (PANEL_ELEMENT_STATE *state = e->host_state; state != nullptr) {
            std::memcpy(state->values, saved.values, sizeof saved.values);
            state->needle_deg = saved.needle_deg;
            state->picture = saved.picture;
            state->text = saved.text;
        }
        if (buffer_bytes(e) == saved.buffer.size() && !saved.buffer.empty())
            std::memcpy(reinterpret_cast<ELEMENT_STRING *>(e)->text, saved.buffer.data(), saved.buffer.size());
    });
    for (const Block &b : blocks_)
        std::memcpy(b.block, b.bytes.data(), b.bytes.size());
}

} // namespace panelhost
