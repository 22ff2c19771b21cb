// flight_input.h - a flight source and its state mapper as one frame input,
// the one route from any source (an IGC replay, a live link) to the host
// variables. Each frame asks the source for its state at the frame's flight
// time and maps it; the mapper's filters run on the source's own clock
// where its data carries one (a simulator's elapsed time), else on the
// flight time asked for. A source that only changes when data arrives
// (a live link) is mapped only when it has something new.
#pragma once

#include <cstdint>
#include <optional>

#include "host_variables.h"
#include "sources/aircraft_state.h"
#include "state_mapper.h"

namespace panelhost {

class FlightInput {
public:
    explicit FlightInput(MapperSettings settings = {}) : mapper_(settings) {}

    // The source to feed from (not owned; null for none); restarts the
    // mapper's filters as for a new flight.
    void use(FlightSource *source)
    {
        source_ = source;
        applied_.reset();
        mapper_.reset();
    }
    FlightSource *source() const { return source_; }

    // Maps the source's state at flight time `t_s` into `vars`; false when
    // the source had nothing (new) to give.
    bool apply(double t_s, HostVariables &vars)
    {
        if (source_ == nullptr)
            return false;
        const std::optional<uint64_t> sequence = source_->sequence();
        if (sequence && applied_ == sequence)
            return false;
        const std::optional<AircraftState> state = source_->state_at(t_s);
        if (!state)
            return false;
        applied_ = sequence;
        mapper_.apply(*state, known(state->sim_time_s) ? state->sim_time_s : t_s, vars);
        return true;
    }

    StateMapper &mapper() { return mapper_; }

private:
    FlightSource *source_ = nullptr;
    StateMapper mapper_;
    std::optional<uint64_t> applied_;
};

} // namespace panelhost
