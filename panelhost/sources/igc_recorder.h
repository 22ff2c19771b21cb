// igc_recorder.h - a flight log in the IGC format, as this program records a
// live session: the A record (manufacturer XXX, for recorders without IGC
// approval, and this program's name), H records (date, the recorder type,
// datum), an L record saying the log is unsigned, an I record declaring the
// TAS (1/100 km/h) and VAT (cm/s) extensions where the source knows them,
// and B records at most one a second. No G record: the log is not signed.
// igc_reader.h reads it back, and so does any IGC viewer.
#pragma once

#include <iosfwd>

#include "sources/aircraft_state.h"

namespace panelhost {

struct UtcDate {
    int year, month, day;
};

class IgcRecorder {
public:
    explicit IgcRecorder(std::ostream &out) : out_(out) {}

    // One sample at UTC `seconds_of_day` (from midnight of `date`, past
    // 86400 on the next day; the
    // header is written with the first fix and takes its date and what the
    // state knows). A second already recorded, or a state without a
    // position, is passed over. Returns whether a B record was written.
    bool fix(const UtcDate &date, double seconds_of_day, const AircraftState &s, double true_airspeed_kt,
             double te_vario_ms);
    long fixes() const { return fixes_; }

private:
    void header(const UtcDate &date);

    std::ostream &out_;
    bool started_ = false;
    bool tas_ = false, vat_ = false;
    long last_second_ = -1;
    long fixes_ = 0;
};

} // namespace panelhost
