#include "picture_log.h"

#include <algorithm>

namespace panelhost {

PictureLog::~PictureLog()
{
    // Let go of a long list one node at a time, not by recursion.
    while (last_ && last_.use_count() == 1) {
        std::shared_ptr<const Node> before = last_->before;
        last_ = std::move(before);
    }
}

void PictureLog::add(Entry entry)
{
    last_ = std::make_shared<const Node>(Node{std::move(entry), size() + 1, last_});
}

std::vector<PictureLog::Entry> PictureLog::entries() const
{
    std::vector<Entry> out;
    out.reserve(size());
    for (const Node *n = last_.get(); n != nullptr; n = n->before.get())
        out.push_back(n->entry);
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<double> PictureLog::times() const
{
    std::vector<double> out;
    out.reserve(size());
    for (const Node *n = last_.get(); n != nullptr; n = n->before.get())
        if (n->entry.marked)
            out.push_back(n->entry.flight_time_s);
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace panelhost
