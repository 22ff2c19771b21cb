// The platform layer's window lookup, memory blocks, settings store, RIFF
// reader and host start-up.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform_host.h"
#include "platform_memory.h"
#include "platform_riff.h"
#include "platform_settings.h"
#include "platform_window.h"
#include "wave_bytes.h"

namespace {

using wavetest::chunk;
using wavetest::le32;
using wavetest::riff;

void write_text(const std::filesystem::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---------------------------------------------------------------- window

TEST(PlatformWindow, FoundByItsClassUntilUnregistered)
{
    EXPECT_EQ(platform_window_find("FS98MAIN"), nullptr);
    PlatformWindow *window = platform_window_register("FS98MAIN");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform_window_find("FS98MAIN"), window);
    EXPECT_EQ(platform_window_find("fs98main"), nullptr) << "class names compare byte for byte";
    EXPECT_EQ(platform_window_register("FS98MAIN"), nullptr) << "registered once";
    EXPECT_EQ(platform_window_register(""), nullptr);
    EXPECT_EQ(platform_window_register(std::string(PLATFORM_WINDOW_CLASS_MAX + 1, 'w').c_str()), nullptr);
    EXPECT_EQ(platform_window_find(nullptr), nullptr);
    platform_window_unregister(window);
    EXPECT_EQ(platform_window_find("FS98MAIN"), nullptr);
    platform_window_unregister(nullptr);
}

// ---------------------------------------------------------------- memory

TEST(PlatformMemory, BlocksComeZeroFilledWhateverTheFlags)
{
    for (unsigned flags : {PLATFORM_MEMORY_FIXED, PLATFORM_MEMORY_MOVEABLE, PLATFORM_MEMORY_ZEROINIT}) {
        void *block = platform_memory_alloc(flags, 260);
        ASSERT_NE(block, nullptr);
        const auto *bytes = static_cast<const unsigned char *>(platform_memory_lock(block));
        ASSERT_NE(bytes, nullptr);
        for (size_t i = 0; i < 260; ++i)
            ASSERT_EQ(bytes[i], 0) << "flags " << flags << " byte " << i;
        platform_memory_free(block);
    }
    void *empty = platform_memory_alloc(PLATFORM_MEMORY_MOVEABLE, 0);
    EXPECT_NE(empty, nullptr) << "a zero-byte block is still a block";
    platform_memory_free(empty);
    platform_memory_free(nullptr);
}

// ---------------------------------------------------------------- settings

const char kKey[] = "SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\7.0";

class PlatformSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { platform_settings_clear(); }

    // Loads `text` as the settings file; the status, and stderr in `err`.
    int load(const std::string &text, std::string *err = nullptr)
    {
        write_text(file(), text);
        testing::internal::CaptureStderr();
        const int status = platform_settings_load(file().c_str());
        const std::string captured = testing::internal::GetCapturedStderr();
        if (err != nullptr)
            *err = captured;
        return status;
    }

    std::string file() const { return (folder.path() / "test.settings").string(); }

    wavetest::ScratchFolder folder;
};

TEST_F(PlatformSettingsTest, ReadsValuesWithTheRegistrysMeaning)
{
    ASSERT_EQ(load("# host settings\n"
                   "\n"
                   "[SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\7.0]\r\n"
                   "  PlayerName =  Ann Pilot  \n"
                   "path=C:\\FS98\\\n"
                   "; another key\n"
                   "[Other]\n"
                   "path = elsewhere\n"),
              0);
    PlatformSettingsKey *key = nullptr;
    ASSERT_EQ(platform_settings_open("software\\microsoft\\microsoft games\\flight simulator\\7.0", &key), 0)
        << "key paths ignore ASCII case";
    ASSERT_NE(key, nullptr);

    EXPECT_EQ(platform_settings_query(key, "PLAYERNAME", nullptr, nullptr), 0) << "a test needs no block";
    uint32_t size = 0;
    EXPECT_EQ(platform_settings_query(key, "PlayerName", nullptr, &size), 0);
    EXPECT_EQ(size, 10u) << "\"Ann Pilot\" and its terminator";

    char block[260];
    std::memset(block, 'x', sizeof block);
    uint32_t capacity = sizeof block;
    EXPECT_EQ(platform_settings_query(key, "path", block, &capacity), 0);
    EXPECT_STREQ(block, "C:\\FS98\\") << "backslashes kept as they are";
    EXPECT_EQ(capacity, 9u);

    EXPECT_EQ(platform_settings_query(key, "Missing", nullptr, nullptr), PLATFORM_SETTINGS_NOT_FOUND);
    platform_settings_close(key);

    EXPECT_EQ(platform_settings_open("SOFTWARE\\Microsoft", &key), PLATFORM_SETTINGS_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
}

TEST_F(PlatformSettingsTest, AValueThatDoesNotFitIsNotWritten)
{
    const std::string value(259, 'v');
    ASSERT_EQ(load(std::string("[") + kKey + "]\nfits = " + value + "\ntoo_long = " + value + "w\n"), 0);
    PlatformSettingsKey *key = nullptr;
    ASSERT_EQ(platform_settings_open(kKey, &key), 0);
    std::vector<char> block(260, '#');
    uint32_t capacity = 260;
    EXPECT_EQ(platform_settings_query(key, "fits", block.data(), &capacity), 0);
    EXPECT_EQ(std::string(block.data()), value);
    std::fill(block.begin(), block.end(), '#');
    capacity = 260;
    EXPECT_EQ(platform_settings_query(key, "too_long", block.data(), &capacity), PLATFORM_SETTINGS_MORE_DATA);
    EXPECT_EQ(capacity, 261u) << "the size needed";
    EXPECT_EQ(std::count(block.begin(), block.end(), '#'), 260) << "nothing written";
    EXPECT_EQ(platform_settings_query(key, "fits", block.data(), nullptr), PLATFORM_SETTINGS_INVALID);
    platform_settings_close(key);
}

TEST_F(PlatformSettingsTest, AnOpenKeyOutlivesAReload)
{
    ASSERT_EQ(load(std::string("[") + kKey + "]\npath = first\n"), 0);
    PlatformSettingsKey *key = nullptr;
    ASSERT_EQ(platform_settings_open(kKey, &key), 0);
    ASSERT_EQ(load("[Other]\n"), 0);
    char block[16];
    uint32_t capacity = sizeof block;
    EXPECT_EQ(platform_settings_query(key, "path", block, &capacity), 0);
    EXPECT_STREQ(block, "first");
    platform_settings_close(key);
    EXPECT_EQ(platform_settings_open(kKey, &key), PLATFORM_SETTINGS_NOT_FOUND);
}

TEST_F(PlatformSettingsTest, MalformedFilesAreReportedByLine)
{
    const struct {
        std::string text;
        std::string message; // after "FILE:"
    } rows[] = {
        {"path = x\n", "1: a value before the first [KEY] line"},
        {"[Key]\n\njust words\n", "3: expected [KEY] or NAME = VALUE"},
        {"[Key\n", "1: a key line must end with ']'"},
        {"# c\n[  ]\n", "2: empty key path"},
        {"[Key]\n = value\n", "2: empty value name"},
        {"[Key]\npath = a\nPATH = b\n", "3: value given twice in this key"},
        {std::string("[Key]\npa\0th = a\n", 16), "2: a NUL byte in the line"},
    };
    for (const auto &row : rows) {
        std::string err;
        EXPECT_NE(load(row.text, &err), 0) << row.message;
        EXPECT_EQ(err, file() + ":" + row.message + "\n");
        PlatformSettingsKey *key = nullptr;
        EXPECT_EQ(platform_settings_open("Key", &key), PLATFORM_SETTINGS_NOT_FOUND) << "the store is empty";
    }
    std::string err;
    testing::internal::CaptureStderr();
    EXPECT_NE(platform_settings_load((folder.path() / "absent").c_str()), 0);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, (folder.path() / "absent").string() + ": cannot open the settings file\n");
}

// ---------------------------------------------------------------- host start-up

TEST_F(PlatformSettingsTest, HostStartupWritesItsDefaultSettings)
{
    const std::filesystem::path data = folder.path() / "data";
    ASSERT_EQ(platform_host_startup(data.c_str(), nullptr), 0);
    EXPECT_NE(platform_window_find("FS98MAIN"), nullptr);
    EXPECT_EQ(read_text(data / "panelhost.settings"),
              "# Written by panelhost at start-up; point PANELHOST_SETTINGS at a file of\n"
              "# your own to use other values.\n"
              "[SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\7.0]\n"
              "PlayerName = Pilot\n"
              "path = " + data.string() + "\n");
    PlatformSettingsKey *key = nullptr;
    ASSERT_EQ(platform_settings_open(kKey, &key), 0);
    char block[260];
    uint32_t capacity = sizeof block;
    EXPECT_EQ(platform_settings_query(key, "path", block, &capacity), 0);
    EXPECT_EQ(std::string(block), data.string());
    EXPECT_EQ(platform_settings_query(key, "PlayerName", nullptr, nullptr), 0);
    platform_settings_close(key);

    platform_host_shutdown();
    EXPECT_EQ(platform_window_find("FS98MAIN"), nullptr);
    EXPECT_EQ(platform_settings_open(kKey, &key), PLATFORM_SETTINGS_NOT_FOUND);
}

TEST_F(PlatformSettingsTest, HostStartupUsesAGivenFileAsItIs)
{
    write_text(file(), std::string("[") + kKey + "]\npath = /mine\n");
    ASSERT_EQ(platform_host_startup("/nonexistent/data", file().c_str()), 0);
    PlatformSettingsKey *key = nullptr;
    ASSERT_EQ(platform_settings_open(kKey, &key), 0);
    EXPECT_EQ(platform_settings_query(key, "PlayerName", nullptr, nullptr), PLATFORM_SETTINGS_NOT_FOUND);
    platform_settings_close(key);
    platform_host_shutdown();

    write_text(file(), "[Key]\nbroken line\n");
    testing::internal::CaptureStderr();
    EXPECT_NE(platform_host_startup(nullptr, file().c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), file() + ":2: expected [KEY] or NAME = VALUE\n");
    platform_host_shutdown();
}

// ---------------------------------------------------------------- RIFF

class PlatformRiffTest : public ::testing::Test {
protected:
    PlatformRiffFile *open(const std::string &bytes)
    {
        wavetest::write_file(folder.path() / "Sound" / "test.wav", bytes);
        return platform_riff_open((folder.path().string() + "\\Sound\\test.wav").c_str(), PLATFORM_RIFF_ALLOCBUF);
    }

    wavetest::ScratchFolder folder;
};

constexpr uint32_t kWave = PLATFORM_RIFF_FOURCC('W', 'A', 'V', 'E');
constexpr uint32_t kFmt = PLATFORM_RIFF_FOURCC('f', 'm', 't', ' ');
constexpr uint32_t kData = PLATFORM_RIFF_FOURCC('d', 'a', 't', 'a');

TEST_F(PlatformRiffTest, DescendsSearchesAndAscendsLikeTheMultimediaFileCalls)
{
    // A LIST form, an odd-sized chunk (padded), "fmt ", "data", then a chunk
    // after the form.
    const std::string bytes = riff("WAVE", chunk("LIST", "INFO" + chunk("INAM", "ab")) + chunk("odd_", "xyz") +
                                               chunk("fmt ", "0123456789abcdef") + chunk("data", "DATA")) +
                              chunk("tail", "TT");
    PlatformRiffFile *file = open(bytes);
    ASSERT_NE(file, nullptr) << "backslashes are folder separators";

    PlatformRiffChunk form = {};
    form.form_type = kWave;
    ASSERT_EQ(platform_riff_descend(file, &form, nullptr, PLATFORM_RIFF_FIND_RIFF), 0);
    EXPECT_EQ(form.size, bytes.size() - 8 - 10);
    EXPECT_EQ(form.data_offset, 8u);

    PlatformRiffChunk fmt = {};
    fmt.id = kFmt;
    ASSERT_EQ(platform_riff_descend(file, &fmt, &form, PLATFORM_RIFF_FIND_CHUNK), 0);
    EXPECT_EQ(fmt.size, 16u);
    char text[19] = {};
    EXPECT_EQ(platform_riff_read(file, text, 18), 18) << "reads run on past the chunk";
    EXPECT_EQ(std::string(text, 18), "0123456789abcdefda");

    ASSERT_EQ(platform_riff_ascend(file, &fmt, 0), 0);
    PlatformRiffChunk data = {};
    data.id = kData;
    ASSERT_EQ(platform_riff_descend(file, &data, &form, PLATFORM_RIFF_FIND_CHUNK), 0);
    EXPECT_EQ(data.size, 4u);
    EXPECT_EQ(platform_riff_read(file, text, 4), 4);
    EXPECT_EQ(std::string(text, 4), "DATA");

    // Searching on from here finds nothing more inside the form, though a
    // "tail" chunk follows it in the file.
    ASSERT_EQ(platform_riff_ascend(file, &data, 0), 0);
    PlatformRiffChunk tail = {};
    tail.id = PLATFORM_RIFF_FOURCC('t', 'a', 'i', 'l');
    EXPECT_EQ(platform_riff_descend(file, &tail, &form, PLATFORM_RIFF_FIND_CHUNK), PLATFORM_RIFF_CHUNK_NOT_FOUND);
    EXPECT_EQ(platform_riff_close(file, 0), 0);
}

TEST_F(PlatformRiffTest, ChunksNotThereAreNotFound)
{
    const struct {
        const char *case_name;
        std::string bytes;
        uint32_t find;
        uint32_t form_type;
        uint32_t id;
    } rows[] = {
        {"another form type", riff("AVI ", chunk("data", "x")), PLATFORM_RIFF_FIND_RIFF, kWave, 0},
        {"a LIST is no RIFF", chunk("LIST", "WAVE"), PLATFORM_RIFF_FIND_RIFF, kWave, 0},
        {"not RIFF at all", "plain text of some length", PLATFORM_RIFF_FIND_RIFF, kWave, 0},
        {"empty file", "", PLATFORM_RIFF_FIND_RIFF, kWave, 0},
        {"header cut short", "RIFF" + le32(100) + "WA", PLATFORM_RIFF_FIND_RIFF, kWave, 0},
        {"chunk id absent", chunk("junk", "abc"), PLATFORM_RIFF_FIND_CHUNK, 0, kData},
    };
    for (const auto &row : rows) {
        PlatformRiffFile *file = open(row.bytes);
        ASSERT_NE(file, nullptr) << row.case_name;
        PlatformRiffChunk wanted = {};
        wanted.form_type = row.form_type;
        wanted.id = row.id;
        EXPECT_EQ(platform_riff_descend(file, &wanted, nullptr, row.find), PLATFORM_RIFF_CHUNK_NOT_FOUND)
            << row.case_name;
        platform_riff_close(file, 0);
    }
}

TEST_F(PlatformRiffTest, OpensForReadingOnly)
{
    wavetest::write_file(folder.path() / "a.wav", riff("WAVE", ""));
    const std::string path = (folder.path() / "a.wav").string();
    EXPECT_EQ(platform_riff_open(path.c_str(), 0x0001 /* write */), nullptr);
    EXPECT_EQ(platform_riff_open((folder.path() / "absent.wav").c_str(), PLATFORM_RIFF_ALLOCBUF), nullptr);
    EXPECT_EQ(platform_riff_open(nullptr, 0), nullptr);
    PlatformRiffFile *file = platform_riff_open(path.c_str(), PLATFORM_RIFF_READ);
    ASSERT_NE(file, nullptr);
    char byte = 0;
    EXPECT_EQ(platform_riff_read(file, &byte, -1), -1);
    EXPECT_EQ(platform_riff_close(file, 0), 0);
    EXPECT_EQ(platform_riff_close(nullptr, 0), PLATFORM_RIFF_INVALID);
}

} // namespace
