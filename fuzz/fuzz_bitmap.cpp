// Fuzz target: the BMP decoder the host reads the modules' pictures with.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string error;
    const auto picture = panelhost::decode_bmp(data, size, error);
    if (picture) {
        // Every pixel is there and readable.
        uint32_t mix = 0;
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x)
                mix ^= picture->at(x, y);
        if (picture->pixels.size() != static_cast<size_t>(picture->width) * picture->height)
            __builtin_trap();
        (void)mix;
    } else if (error.empty()) {
        __builtin_trap(); // a refusal always says why
    }
    return 0;
}
