#include "platform_settings.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct SettingsValue {
    std::string name;
    std::string text;
};

struct SettingsKeyData {
    std::string path;
    std::vector<SettingsValue> values;
};

std::vector<SettingsKeyData> &store()
{
    static std::vector<SettingsKeyData> keys;
    return keys;
}

bool same_ascii_nocase(const std::string &a, const char *b)
{
    const size_t n = a.size();
    if (std::strlen(b) != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string trimmed(const std::string &text)
{
    const char *blanks = " \t\r";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

SettingsKeyData *find_key(std::vector<SettingsKeyData> &keys, const char *path)
{
    for (auto &key : keys)
        if (same_ascii_nocase(key.path, path))
            return &key;
    return nullptr;
}

const SettingsValue *find_value(const SettingsKeyData &key, const char *name)
{
    for (const auto &value : key.values)
        if (same_ascii_nocase(value.name, name))
            return &value;
    return nullptr;
}

// The longest line a settings file may hold; a file of one endless line
// must not fill the memory.
constexpr size_t kMaxLineChars = 65536;

// The most a settings file may hold in all; a file that never ends (a
// device, say) is refused once it has given this much.
constexpr size_t kMaxFileBytes = size_t{1} << 20;

// Reads one line without its line feed, stopping one character past
// kMaxLineChars: a line that long is refused anyway, and the rest of an
// endless one is never read.
bool read_line(std::istream &in, std::string &line, size_t &bytes_read)
{
    line.clear();
    std::streambuf *buffer = in.rdbuf();
    int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof())
        return false;
    for (; c != std::char_traits<char>::eof() && c != '\n'; c = buffer->sbumpc()) {
        line.push_back(static_cast<char>(c));
        if (line.size() > kMaxLineChars)
            break;
    }
    bytes_read += line.size() + 1;
    return true;
}

int report(const char *file, long line, const char *message)
{
    if (line > 0)
        std::fprintf(stderr, "%s:%ld: %s\n", file, line, message);
    else
        std::fprintf(stderr, "%s: %s\n", file, message);
    return 1;
}

// Parses the whole text of `file` into `keys`; 0 or the status of report().
int parse(std::istream &in, const char *file, std::vector<SettingsKeyData> &keys)
{
    std::string raw;
    long line_number = 0;
    SettingsKeyData *current = nullptr;
    size_t bytes_read = 0;
    while (read_line(in, raw, bytes_read)) {
        ++line_number;
        if (bytes_read > kMaxFileBytes)
            return report(file, line_number, "the file goes on past 1 MB; not a settings file");
        if (raw.size() > kMaxLineChars)
            return report(file, line_number, "line too long");
        if (raw.find('\0') != std::string::npos)
            return report(file, line_number, "a NUL byte in the line");
        const std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line[0] == '[') {
            if (line.back() != ']')
                return report(file, line_number, "a key line must end with ']'");
            const std::string path = trimmed(line.substr(1, line.size() - 2));
            if (path.empty())
                return report(file, line_number, "empty key path");
            current = find_key(keys, path.c_str());
            if (current == nullptr) {
                keys.push_back({path, {}});
                current = &keys.back();
            }
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            return report(file, line_number, "expected [KEY] or NAME = VALUE");
        if (current == nullptr)
            return report(file, line_number, "a value before the first [KEY] line");
        const std::string name = trimmed(line.substr(0, equals));
        if (name.empty())
            return report(file, line_number, "empty value name");
        if (find_value(*current, name.c_str()) != nullptr)
            return report(file, line_number, "value given twice in this key");
        current->values.push_back({name, trimmed(line.substr(equals + 1))});
    }
    return 0;
}

// Replaces the store by the keys parsed from `in`, or empties it.
int load_store(std::istream &in, const char *file)
{
    std::vector<SettingsKeyData> keys;
    const int status = parse(in, file, keys);
    if (status == 0)
        store() = std::move(keys);
    return status;
}

} // namespace

struct PlatformSettingsKey {
    SettingsKeyData data;
};

extern "C" int platform_settings_load(const char *file)
{
    store().clear();
    if (file == nullptr)
        return report("(no settings file)", 0, "no file name given");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return report(file, 0, "cannot open the settings file");
    std::error_code error;
    if (std::filesystem::is_directory(file, error))
        return report(file, 0, "is a folder, not a settings file");
    return load_store(in, file);
}

extern "C" int platform_settings_load_text(const char *file_name, const char *text, size_t size)
{
    store().clear();
    if (file_name == nullptr || (text == nullptr && size != 0))
        return report("(no settings file)", 0, "no text given");
    std::istringstream in(std::string(text, size));
    return load_store(in, file_name);
}

extern "C" void platform_settings_clear(void)
{
    store().clear();
}

extern "C" int platform_settings_open(const char *key_path, PlatformSettingsKey **key)
{
    if (key == nullptr)
        return PLATFORM_SETTINGS_INVALID;
    *key = nullptr;
    if (key_path == nullptr)
        return PLATFORM_SETTINGS_INVALID;
    const SettingsKeyData *found = find_key(store(), key_path);
    if (found == nullptr)
        return PLATFORM_SETTINGS_NOT_FOUND;
    *key = new PlatformSettingsKey{*found};
    return PLATFORM_SETTINGS_OK;
}

extern "C" int platform_settings_query(PlatformSettingsKey *key, const char *value_name,
                                       void *data, uint32_t *data_bytes)
{
    if (key == nullptr || value_name == nullptr || (data != nullptr && data_bytes == nullptr))
        return PLATFORM_SETTINGS_INVALID;
    const SettingsValue *value = find_value(key->data, value_name);
    if (value == nullptr)
        return PLATFORM_SETTINGS_NOT_FOUND;
    // Texts longer than 4 GB cannot come from a settings line in practice;
    // the size is limited anyway so that it always fits the 32-bit count.
    const size_t needed_size = value->text.size() + 1;
    const uint32_t needed = needed_size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(needed_size);
    if (data == nullptr) {
        if (data_bytes != nullptr)
            *data_bytes = needed;
        return PLATFORM_SETTINGS_OK;
    }
    if (needed_size > *data_bytes) {
        *data_bytes = needed;
        return PLATFORM_SETTINGS_MORE_DATA;
    }
    std::memcpy(data, value->text.c_str(), needed_size);
    *data_bytes = needed;
    return PLATFORM_SETTINGS_OK;
}

extern "C" void platform_settings_close(PlatformSettingsKey *key)
{
    delete key;
}
