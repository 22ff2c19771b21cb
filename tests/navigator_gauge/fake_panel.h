// fake_panel.h - a small in-process stand-in for the panel host, enough to
// drive the navigator gauge's records and callbacks in unit tests.
//
// It serves host variables, records the operations the gauge calls, gives
// the string elements their text buffers at install, and runs the value
// callbacks in list order at update, keeping each element's value.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "panel_abi.h"

class FakePanel {
public:
    FakePanel();
    ~FakePanel();
    FakePanel(const FakePanel &) = delete;
    FakePanel &operator=(const FakePanel &) = delete;

    // Host variables; every variable not set reads 0.
    std::map<int32_t, double> vars;
    // Operations called, in order, e.g. "initialize_var 61".
    std::vector<std::string> calls;

    // The value the last update gave an element (its first slot).
    double value(const ELEMENT_HEADER &element) const;
    double value(const ELEMENT_ICON &icon) const { return value(icon.header); }

    // Installs the gauge's element list as the host does (buffers, picture
    // sizes), then one frame of update; the counterparts of the host's
    // element_list_install and element_list_update.
    void install(ELEMENT_HEADER *root);
    void update(ELEMENT_HEADER *root);
    void kill(ELEMENT_HEADER *root);

    static FakePanel *current;

private:
    PANELS table_{};
    const PANELS *previous_;
    std::map<const ELEMENT_HEADER *, double> values_;
    std::map<const ELEMENT_HEADER *, std::unique_ptr<char[]>> buffers_;
};
