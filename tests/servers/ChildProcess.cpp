/*
 * Runs helper programs with fork and exec, their standard output on a pipe. A caller spawns a
 * child, reads its output, and finishes with end, or with reap when the child should exit by
 * itself. Nothing is stored here: the caller keeps the process id and the descriptor.
 */
#include "tests/servers/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

namespace kx9test {

int ChildProcess::spawn(const std::vector<std::string>& args, int& output)
{
    // Built before the fork, since the child may not allocate; execv takes non-const pointers, so
    // they point into these copies.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // Child: only async-signal-safe calls until exec.
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died between fork and prctl would never trigger the death signal, so its
        // id is compared afterwards.
        if (::getppid() != parent)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    output = pipeFds[0];
    return pid;
}

int ChildProcess::reap(int pid, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // waitpid fails for a child already reaped; that counts as ended, so end sends no SIGKILL.
        if (done < 0)
            return 0;
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string ChildProcess::loopbackAddress(unsigned base, unsigned span, unsigned n)
{
    const unsigned pid = static_cast<unsigned>(::getpid());
    char text[32];
    std::snprintf(text, sizeof text, "127.%u.%u.%u", base + pid % span, (pid / span + n / 250) % 250, 2 + n % 250);
    return text;
}

void ChildProcess::end(int pid, std::chrono::milliseconds timeout)
{
    ::kill(pid, SIGTERM);
    if (reap(pid, timeout) < 0) {
        ::kill(pid, SIGKILL);
        reap(pid, timeout);
    }
}

} // namespace kx9test
