// contact_sheet.h - one picture of many: the panel pictures of a run as a
// grid of thumbnails, each captioned with its flight time and why it was taken.
#pragma once

#include <string>
#include <vector>

namespace panelhost {

struct SheetEntry {
    std::string picture_path; // a PNG written earlier in the run
    std::string caption;
};

// Writes the sheet as a PNG at `path`; returns false with `error` set. Each
// thumbnail is `thumb_width` pixels wide; `columns` to a row.
bool write_contact_sheet(const std::vector<SheetEntry> &entries, const std::string &path, std::string &error,
                         int thumb_width = 320, int columns = 4);

} // namespace panelhost
