#include "framebuffer.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <memory>

namespace panelhost {

void Framebuffer::reset(int w, int h, uint32_t fill)
{
    width = w;
    height = h;
    pixels.assign(static_cast<size_t>(w) * h, fill);
}

namespace {

// Where libpng's bytes go: the file, and the system's reason when a write
// fails (a full disk), so that the message names it and libpng prints
// nothing of its own.
struct PngSink {
    FILE *file;
    int write_errno = 0;
};

void png_sink_write(png_structp png, png_bytep data, png_size_t length)
{
    auto *sink = static_cast<PngSink *>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, sink->file) != length) {
        sink->write_errno = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

void png_sink_flush(png_structp png)
{
    auto *sink = static_cast<PngSink *>(png_get_io_ptr(png));
    if (std::fflush(sink->file) != 0) {
        sink->write_errno = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

[[noreturn]] void png_silent_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void png_silent_warning(png_structp, png_const_charp) {}

} // namespace

namespace {

bool write_png_stream(const Framebuffer &fb, const std::string &path, std::string &error, bool &opened);

// A file that could not be written whole is removed, so that a full disk
// leaves no empty or cut picture behind; a device (/dev/full) stays.
void remove_partial(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        unlink(path.c_str());
}

} // namespace

bool write_png(const Framebuffer &fb, const std::string &path, std::string &error)
{
    bool opened = false;
    if (write_png_stream(fb, path, error, opened))
        return true;
    if (opened)
        remove_partial(path);
    return false;
}

namespace {

bool write_png_stream(const Framebuffer &fb, const std::string &path, std::string &error, bool &opened)
{
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) {
        error = std::string("cannot open for writing: ") + std::strerror(errno);
        return false;
    }
    opened = true;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_silent_error, png_silent_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(fb.width) * 3);
    PngSink sink{file.get()};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = sink.write_errno != 0 ? std::string("write failed: ") + std::strerror(sink.write_errno)
                                      : std::string("write failed");
        return false;
    }
    png_set_write_fn(png, &sink, png_sink_write, png_sink_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(fb.width), static_cast<png_uint_32>(fb.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < fb.height; ++y) {
        for (int x = 0; x < fb.width; ++x) {
            const uint32_t p = fb.at(x, y);
            row[3 * x] = static_cast<uint8_t>(p >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(p >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last bytes reach the file only when the stream is flushed and
    // closed; a full disk shows there.
    FILE *stream = file.release();
    const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    const int flush_errno = errno;
    const bool closed = std::fclose(stream) == 0;
    if (!flushed || !closed) {
        error = std::string("write failed: ") + std::strerror(flushed ? errno : flush_errno);
        return false;
    }
    return true;
}

} // namespace

} // namespace panelhost
