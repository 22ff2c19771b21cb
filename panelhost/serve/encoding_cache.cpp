#include "encoding_cache.h"

#include <algorithm>

#include "rect_encoding.h"

namespace panelhost {

std::vector<UpdateBox> merge_if_many(std::vector<UpdateBox> boxes)
{
    if (boxes.size() <= kMaxRectsPerUpdate)
        return boxes;
    UpdateBox all = boxes.front();
    for (const UpdateBox &b : boxes)
        all = {std::min(all.x1, b.x1), std::min(all.y1, b.y1), std::max(all.x2, b.x2), std::max(all.y2, b.y2)};
    return {all};
}

const EncodedMessages &EncodingCache::encode(const UpdateStamps &stamps, const std::vector<UpdateBox> &boxes,
                                             const std::vector<std::vector<uint32_t>> &pixels)
{
    frame_ = stamps.frame;
    boxes_ = boxes;
    messages_.clear();
    for (size_t i = 0; i < boxes.size(); ++i) {
        const UpdateBox &b = boxes[i];
        RectHeader h;
        h.last = i + 1 == boxes.size();
        h.x = b.x1;
        h.y = b.y1;
        h.width = b.x2 - b.x1;
        h.height = b.y2 - b.y1;
        h.frame = stamps.frame;
        h.stamp_ms = stamps.stamp_ms;
        h.started_ms = stamps.started_ms;
        h.composed_ms = stamps.composed_ms;
        messages_.push_back(std::make_shared<const std::string>(encode_rect(h, pixels[i].data(), h.width)));
    }
    return messages_;
}

} // namespace panelhost
