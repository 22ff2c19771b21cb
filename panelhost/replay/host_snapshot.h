// host_snapshot.h - what the host itself keeps of the flight between
// frames, saved and put back by the replay's checkpoints:
//   - the simulation variables;
//   - each element's host state as the last update left it: slot values,
//     the needle's shown direction (it turns at most so far an update, so it
//     carries the past), the icon's picture and the text;
//   - the text buffers the host gives the modules' string elements;
//   - the blocks the modules allocated through the platform layer.
// Not saved, on purpose: the renderer's record of what it last drew and the
// gauges' and the panel's pixels (they describe the pixels as they are; the
// next drawing repaints what the put-back state changed, as it does for any
// change), the mouse's held button (the pilot's hand is in the present, not
// in the flight), the event log (what the gauges sent, like output: a seek
// does not take back events already sent) and the sound (a click heard
// stays heard; a put-back module points at sound buffers the platform layer
// keeps until its device is released, so the pointers stay good).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host_variables.h"
#include "panel_host.h"

namespace panelhost {

class HostSnapshot {
public:
    // Saves the host's state as it stands.
    explicit HostSnapshot(Host &host);

    // Puts it back into the same gauges (no gauge loaded, installed or killed
    // since). Throws std::runtime_error, having changed nothing, when a
    // platform block saved has been freed since: a module would point at
    // memory it no longer owns.
    void restore(Host &host) const;

    // Bytes this snapshot holds.
    size_t bytes() const { return bytes_; }

private:
    struct Element {
        double values[3];
        double needle_deg;
        int picture;
        std::string text;
        std::string buffer; // a string element's text buffer, whole
    };
    struct Block {
        void *block;
        std::string bytes;
    };

    HostVariables variables_;
    std::vector<Element> elements_;
    std::vector<Block> blocks_;
    size_t bytes_ = 0;
};

} // namespace panelhost
