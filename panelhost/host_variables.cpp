#include "host_variables.h"

namespace panelhost {

HostVariables::HostVariables()
{
    values_[kVarLamp] = 1.0;
}

double HostVariables::get(int32_t id) const
{
    const auto it = values_.find(id);
    return it == values_.end() ? 0.0 : it->second;
}

void HostVariables::set(int32_t id, double value)
{
    values_[id] = value;
}

std::vector<HostEvent> EventLog::take()
{
    std::vector<HostEvent> out;
    out.swap(events_);
    return out;
}

} // namespace panelhost
