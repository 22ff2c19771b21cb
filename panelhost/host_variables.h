// host_variables.h - the simulation state the gauges read, and the events
// they send.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace panelhost {

// Variable ids with a meaning inside the host.
constexpr int32_t kVarLamp = 364;        // starts at 1; toggled by the flashlight event
constexpr uint32_t kEventFlashlightToggle = 66241;

class HostVariables {
public:
    HostVariables();
    // A variable never set reads 0 (364 reads 1 until set).
    double get(int32_t id) const;
    void set(int32_t id, double value);

private:
    std::unordered_map<int32_t, double> values_;
};

struct HostEvent {
    uint32_t id;
    uint32_t value;
};

// Events sent by the gauges, in order, until taken.
class EventLog {
public:
    void record(uint32_t id, uint32_t value) { events_.push_back({id, value}); }
    std::vector<HostEvent> take();

private:
    std::vector<HostEvent> events_;
};

} // namespace panelhost
