// encoding_cache.h - the last update encoded as PNG rectangles, shared by
// every client whose waiting area was the same: a panel watched by many
// is encoded once a frame, not once a client.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace panelhost {

struct UpdateBox {
    int x1, y1, x2, y2;
    bool operator==(const UpdateBox &o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};

// The times an update carries to the page (rect_encoding.h).
struct UpdateStamps {
    uint32_t frame = 0;
    double stamp_ms = 0, started_ms = 0, composed_ms = 0;
};

using EncodedMessages = std::vector<std::shared_ptr<const std::string>>;

// More rectangles than this in one update go as their bounding box: one
// PNG costs less than many tiny ones.
constexpr size_t kMaxRectsPerUpdate = 24;
std::vector<UpdateBox> merge_if_many(std::vector<UpdateBox> boxes);

// Used on the server's thread only.
class EncodingCache {
public:
    // Whether the update of `frame` over `boxes` is the one held.
    bool holds(uint32_t frame, const std::vector<UpdateBox> &boxes) const
    {
        return !boxes.empty() && frame_ == frame && boxes_ == boxes;
    }
    // Encodes the update (`pixels[i]`: box i's pixels, row by row) and
    // keeps it in place of the one held.
    const EncodedMessages &encode(const UpdateStamps &stamps, const std::vector<UpdateBox> &boxes,
                                  const std::vector<std::vector<uint32_t>> &pixels);
    const EncodedMessages &messages() const { return messages_; }

private:
    uint32_t frame_ = 0;
    std::vector<UpdateBox> boxes_;
    EncodedMessages messages_;
};

} // namespace panelhost
