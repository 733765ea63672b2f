#pragma once
// Runs the real mirrel-count binary (MIRREL_COUNT_BINARY) and captures what it prints and how it
// exits, through pipes or on a terminal.

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace mirrel::testing {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    return text;
}

// Starts mirrel-count with its standard output and error on the given descriptors; `inChild`, when
// given, runs in the child just before (to set a limit, say).
inline pid_t StartTool(std::vector<std::string> arguments, int out, int err,
                       void (*inChild)() = nullptr) {
    arguments.insert(arguments.begin(), MIRREL_COUNT_BINARY);
    const pid_t child = fork();
    if (child == 0) {
        if (inChild != nullptr) inChild();
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        closefrom(3);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

inline Outcome RunTool(std::vector<std::string> arguments, void (*inChild)() = nullptr) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
    const pid_t child = StartTool(std::move(arguments), outPipe[1], errPipe[1], inChild);
    close(outPipe[1]);
    close(errPipe[1]);
    Outcome outcome;
    outcome.out = ReadAll(outPipe[0]);  // small outputs: the pipes never fill up
    outcome.err = ReadAll(errPipe[0]);
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// Runs the tool with standard output and standard error on a terminal; returns all it drew there.
// `columns` sets the terminal's width (0: the pty's default, which the tool takes as 80).
inline std::string RunOnTerminal(std::vector<std::string> arguments, unsigned short columns = 0) {
    int master = -1, slave = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    if (openpty(&master, &slave, nullptr, nullptr, columns > 0 ? &size : nullptr) != 0) {
        return "openpty failed";
    }
    const pid_t child = StartTool(std::move(arguments), slave, slave);
    close(slave);
    int status = 0;
    waitpid(child, &status, 0);
    fcntl(master, F_SETFL, O_NONBLOCK);
    std::string drawn;
    char buffer[4096];
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) drawn.append(buffer, got);
    close(master);
    return drawn;
}

}  // namespace mirrel::testing
