// input_queue.h - the touches of controlling clients, from the server's
// thread to the frame thread, in order and bounded.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "serve_rules.h"

namespace panelhost {

class InputQueue {
public:
    // Touches waiting beyond this are dropped; a lift never is, so that a
    // held button always lets go.
    static constexpr size_t kMaxWaiting = 64;

    // Server thread.
    void push(const ClientInput &input);
    // Frame thread: everything waiting, oldest first.
    std::vector<ClientInput> take();

private:
    std::mutex mutex_;
    std::vector<ClientInput> waiting_;
};

} // namespace panelhost
