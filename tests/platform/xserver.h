// A virtual X server of a test's own (Xvfb on a display number it picks
// itself), for tests of the real window backend; stopped when the test ends.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Many tests may start their servers at once (CTest -j, other checkouts on
// the same machine). The server picks a free display number itself
// (-displayfd: it takes the first number whose sockets it can make, so two
// servers never share one) and writes the number, ending in a newline, once
// it accepts connections: the test reads the whole line, so it neither
// connects early nor closes the pipe before the newline (the server dies of
// a write it cannot make). A server started so makes no lock file, and
// removes its sockets when it is stopped; it is stopped when the test ends,
// fails or dies (the kernel sends it SIGTERM when the test process goes).
struct XServer {
    pid_t pid = -1;
    std::string display; // ":N"
    std::string failure; // why start() failed

    // True when an Xvfb program is on the PATH; tests skip without one.
    static bool installed() { return system("command -v Xvfb >/dev/null 2>&1") == 0; }

    // Starts the server and waits, at most the given seconds, until it
    // accepts connections; false (with `failure` said) when it does not.
    bool start(int seconds = 60)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC)) return fail("no pipe");
        pid_t parent = getpid();
        std::string fd = std::to_string(fds[1]);
        pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            return fail("no fork");
        }
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            fcntl(fds[1], F_SETFD, 0); // the server's end outlives the exec
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", (char *)nullptr);
            _exit(127);
        }
        close(fds[1]);
        std::string line;
        bool whole = readLine(fds[0], seconds, &line);
        close(fds[0]);
        if (!whole || line.empty() || line.find_first_not_of("0123456789") != std::string::npos) {
            stop();
            return fail(whole ? "the server named no display"
                              : "the server ended or did not answer before naming its display");
        }
        display = ":" + line;
        return true;
    }

    void stop()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            // A server that does not end in ten seconds is killed.
            int status;
            bool ended = false;
            for (int i = 0; i < 1000 && !ended; i++) {
                ended = waitpid(pid, &status, WNOHANG) != 0;
                if (!ended) usleep(10000);
            }
            if (!ended) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
        pid = -1;
        display.clear();
    }

    ~XServer() { stop(); }

private:
    bool fail(const char *why)
    {
        failure = why;
        return false;
    }

    // Reads up to the newline; false at the end of the pipe or the time.
    static bool readLine(int fd, int seconds, std::string *line)
    {
        timespec start;
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (;;) {
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            long left = seconds * 1000L - ((now.tv_sec - start.tv_sec) * 1000L +
                                           (now.tv_nsec - start.tv_nsec) / 1000000);
            if (left <= 0) return false;
            pollfd p{fd, POLLIN, 0};
            int r = poll(&p, 1, (int)left);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            char c;
            ssize_t n = read(fd, &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            if (c == '\n') return true;
            if (line->size() > 8) return false;
            *line += c;
        }
    }
};
