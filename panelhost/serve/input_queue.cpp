/*
 * Hands touches between threads by swapping the waiting list out under the lock, so the frame
 * thread works through them without holding it.
 */
#include "input_queue.h"

namespace panelhost {

void InputQueue::push(const ClientInput &input)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_.size() < kMaxWaiting || input.kind == ClientInput::kUp)
        waiting_.push_back(input);
}

std::vector<ClientInput> InputQueue::take()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<ClientInput> out;
    out.swap(waiting_);
    return out;
}

} // namespace panelhost
