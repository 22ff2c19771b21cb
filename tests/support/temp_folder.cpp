/*
 * Makes uniquely named temporary folders, reads and writes files in them, and can make one the
 * process's current directory. WorkingFolder builds on TempFolder, so the folder exists before it
 * is entered and is left before it is removed.
 */
#include "temp_folder.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "panel-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempFolder::write(const std::string &name, const std::string &content) const
{
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string TempFolder::read(const std::string &name) const
{
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

WorkingFolder::WorkingFolder() : previous_(std::filesystem::current_path())
{
    std::filesystem::current_path(path());
}

WorkingFolder::~WorkingFolder()
{
    // The error_code form keeps the destructor from throwing.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

} // namespace testsupport
