/*
 * Starts the panelhost binary as a child process and collects its exit code and its two output
 * streams. The script and both outputs are files in the caller's folder, so no pipe has to be
 * drained while the child runs. run_panelhost prepares file actions, environment and arguments,
 * spawns, waits, and only then reads the files back into a HostRun.
 */
#include "run_panelhost.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char **environ;

namespace testsupport {

namespace {

std::string slurp(const std::filesystem::path &p)
{
    // A file that can't be opened gives an empty string, just like an empty file.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

std::vector<std::string> HostRun::lines() const
{
    std::vector<std::string> out;
    // The local vector hides the member of the same name, hence this->. "a\n\nb\n" gives three
    // lines, the middle one empty; the final line feed adds none.
    std::istringstream in(this->out);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

HostRun run_panelhost(const std::string &script, const TempFolder &folder, const std::vector<std::string> &extra_env,
                      const std::vector<std::string> &options)
{
    folder.write("script.txt", script);
    const std::string out_file = (folder.path() / "stdout.txt").string();
    const std::string err_file = (folder.path() / "stderr.txt").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child before the binary starts, so the test's own current directory
    // and streams stay as they are. Input from /dev/null means a read ends at once instead of
    // waiting for a terminal.
    posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<std::string> env_strings;
    for (char **e = environ; *e != nullptr; ++e)
        env_strings.emplace_back(*e);
    for (const std::string &e : extra_env)
        env_strings.push_back(e);
    // The pointers refer into env_strings, which must not grow or change from here until the
    // spawn. The null entry ends the list, as it does for argv below.
    std::vector<char *> envp;
    for (std::string &e : env_strings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> args{PANELHOST_BINARY};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("script");
    args.push_back("script.txt");
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string binary = args[0];
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly; the actions are already released when this
    // throws.
    if (rc != 0)
        throw std::runtime_error("cannot start " + binary);
    int status = 0;
    waitpid(pid, &status, 0);

    HostRun run;
    // A child ended by a signal is reported the way shells do it: signal 6 (abort) gives 134.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = slurp(out_file);
    run.err = slurp(err_file);
    return run;
}

HostRun run_panelhost(const std::string &script)
{
    TempFolder folder;
    // The result holds copies of the output, so it outlives the folder, which is removed on
    // return.
    return run_panelhost(script, folder);
}

} // namespace testsupport
