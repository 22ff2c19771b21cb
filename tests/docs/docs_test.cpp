// The manual against the program: every command and option that
// `panelhost --help` and each command's `--help` list is in the man page
// and in the bash completion, and the navigator guide's pictures in the
// repository are the ones the build makes from the real gauge.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "image.h"
#include "run_panelhost.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path &path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The man page as a reader sees its words: roff's escaped hyphens plain,
// font changes gone.
std::string man_page_words()
{
    const std::string roff = read_text(PANEL_MAN_PAGE);
    std::string plain = std::regex_replace(roff, std::regex(R"(\\f[BIRP])"), "");
    return std::regex_replace(plain, std::regex(R"(\\-)"), "-");
}

bool has_word(const std::string &text, const std::string &word)
{
    const std::regex whole("(^|[^A-Za-z0-9-])" + std::regex_replace(word, std::regex("-"), "\\-") +
                           "($|[^A-Za-z0-9-])");
    return std::regex_search(text, whole);
}

// The long options and the commands one `--help` names.
std::set<std::string> listed_options(const std::vector<std::string> &command, std::set<std::string> *commands)
{
    testsupport::TempFolder folder;
    std::vector<std::string> args = command;
    args.push_back("--help");
    const testsupport::HostRun run = testsupport::run_panelhost(args, folder.path());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::set<std::string> options;
    const std::regex option("--[a-z][a-z0-9-]*");
    for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), option); it != std::sregex_iterator(); ++it)
        options.insert(it->str());
    if (commands != nullptr) {
        // CLI11 lists the commands under "SUBCOMMANDS:" (or "Subcommands:"),
        // one a line, the name first.
        bool in_list = false;
        for (const std::string &line : run.lines()) {
            if (std::regex_search(line, std::regex("^(SUBCOMMANDS|Subcommands):")))
                in_list = true;
            else if (in_list && !line.empty() && line[0] != ' ')
                in_list = false;
            std::smatch name;
            if (in_list && std::regex_search(line, name, std::regex(R"(^\s+([a-z][a-z0-9-]*)\s)")))
                commands->insert(name[1]);
        }
    }
    return options;
}

// What the bash completion offers after `panelhost WORDS...` for the word
// `current`, with bash-completion's two helpers stood in for.
std::set<std::string> completion_offers(const std::vector<std::string> &words, const std::string &current)
{
    testsupport::TempFolder folder;
    const std::string harness =
        "_init_completion() { words=(\"${COMP_WORDS[@]}\"); cword=$COMP_CWORD; cur=${words[cword]};"
        " prev=${words[cword-1]}; }\n"
        "_filedir() { :; }\n"
        "source \"$1\"; shift\n"
        "COMP_WORDS=(panelhost \"$@\"); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
        "_panelhost\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    std::vector<std::string> args{"-c", harness, "completion", PANEL_COMPLETION};
    args.insert(args.end(), words.begin(), words.end());
    args.push_back(current);
    const testsupport::HostRun run = testsupport::run_program("/bin/bash", args, folder.path());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const auto lines = run.lines();
    return {lines.begin(), lines.end()};
}

TEST(ManualTest, ManPageAndCompletionNameEveryCommandAndOption)
{
    const std::string man = man_page_words();
    std::set<std::string> commands;
    const auto global = listed_options({}, &commands);
    EXPECT_GE(commands.size(), 3u) << "no commands found in `panelhost --help`";
    EXPECT_TRUE(global.count("--help"));
    std::set<std::pair<std::string, std::string>> options; // command, option
    for (const std::string &option : global)
        options.insert({"", option});
    const auto offered_commands = completion_offers({}, "");
    for (const std::string &command : commands) {
        EXPECT_TRUE(has_word(man, command)) << "the man page does not name the command " << command;
        EXPECT_TRUE(offered_commands.count(command)) << "the completion does not offer the command " << command;
        for (const std::string &option : listed_options({command}, nullptr))
            options.insert({command, option});
    }
    std::map<std::string, std::set<std::string>> offered; // command, the options completed after it
    for (const auto &[command, option] : options) {
        const std::string where = command.empty() ? "panelhost --help" : "panelhost " + command + " --help";
        EXPECT_TRUE(has_word(man, option)) << "the man page does not name " << option << " (listed by " << where
                                           << ")";
        if (!offered.count(command))
            offered[command] = completion_offers(command.empty() ? std::vector<std::string>{}
                                                                 : std::vector<std::string>{command},
                                                 "--");
        EXPECT_TRUE(offered[command].count(option))
            << "the completion does not offer " << option << " after `panelhost " << command << "` (listed by "
            << where << ")";
    }
}

// A picture the guide shows is the one the gauge draws today; when the
// gauge or the picture script changes, copy the build's pictures over:
//   cp BUILD/docs/navigator/*.png docs/navigator/
TEST(ManualTest, NavigatorGuidePicturesAreTheBuildsOwn)
{
    const fs::path built(PANEL_BUILT_PICTURES), kept(PANEL_KEPT_PICTURES);
    const std::string refresh = "; refresh them with: cp " + built.string() + "/*.png " + kept.string() + "/";
    std::set<std::string> built_names, kept_names;
    for (const auto &entry : fs::directory_iterator(built))
        if (entry.path().extension() == ".png")
            built_names.insert(entry.path().filename());
    for (const auto &entry : fs::directory_iterator(kept))
        if (entry.path().extension() == ".png")
            kept_names.insert(entry.path().filename());
    ASSERT_FALSE(built_names.empty()) << "the build made no pictures in " << built;
    EXPECT_EQ(built_names, kept_names) << "the kept pictures are not the build's" << refresh;
    for (const std::string &name : built_names) {
        if (!kept_names.count(name))
            continue;
        const auto a = windowtest::read_png_file(built / name), b = windowtest::read_png_file(kept / name);
        EXPECT_EQ(windowtest::count_differences(a, b), 0) << name << " differs from the gauge's drawing" << refresh;
    }
    // Every picture the guide names is there.
    const std::string guide = read_text(PANEL_NAVIGATOR_GUIDE);
    const std::regex link(R"(\]\(navigator/([^)]+\.png)\))");
    int links = 0;
    for (auto it = std::sregex_iterator(guide.begin(), guide.end(), link); it != std::sregex_iterator(); ++it, ++links)
        EXPECT_TRUE(kept_names.count((*it)[1])) << "the guide shows a picture that is not there: " << (*it)[1];
    EXPECT_GE(links, static_cast<int>(kept_names.size())) << "the guide leaves pictures out";
}

} // namespace
