// picture_log.h - the pictures a flight has taken, in a list the replay's
// checkpoints share: a saved state is the list as it stood (one pointer),
// and a new picture adds one entry without copying the others. A seek back
// puts an older list back; the entries taken since stay with the
// checkpoints ahead that hold them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace panelhost {

class PictureLog {
public:
    struct Entry {
        std::string path;
        double flight_time_s;
        bool marked = true; // shown on the replay's timeline (a telling moment)
    };

    PictureLog() = default;
    PictureLog(const PictureLog &) = default;
    PictureLog &operator=(const PictureLog &) = default;
    ~PictureLog();

    void add(Entry entry);
    size_t size() const { return last_ ? last_->size : 0; }
    // Oldest first.
    std::vector<Entry> entries() const;
    // The flight times of the marked entries, oldest first.
    std::vector<double> times() const;
    // Memory this list holds that no other needs to (an estimate for the
    // checkpoints' count: its newest entry).
    size_t newest_bytes() const { return last_ ? sizeof(Node) + last_->entry.path.size() : 0; }

private:
    struct Node {
        Entry entry;
        size_t size;
        std::shared_ptr<const Node> before;
    };
    std::shared_ptr<const Node> last_;
};

} // namespace panelhost
