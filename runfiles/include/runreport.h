// The run's word to the program that started it: the files of its set, sent
// as open descriptors on a socket that program gave it, the moment it takes them.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// The environment variable that names the descriptor of the socket (a
// SOCK_SEQPACKET pair's end) a run sends its files on. A run started
// without it, as from a shell, sends nothing.
constexpr const char *kRunReportEnv = "SIMANA_RUN_REPORT_FD";

// The files of the set, in the order the message gives them.
enum RunReportFile { rrRaw, rrListing, rrMessages, rrCount };

// Sends the open files (-1 for a file the run has not taken) as one
// message: a byte for each file, 1 where its descriptor is attached, then
// the descriptors in that order. False where it could not be sent.
inline bool runreport_send(int socket, const int fds[rrCount])
{
    char which[rrCount];
    int attached[rrCount], n = 0;
    for (int i = 0; i < rrCount; i++) {
        which[i] = fds[i] >= 0 ? 1 : 0;
        if (fds[i] >= 0) attached[n++] = fds[i];
    }
    iovec data{which, sizeof which};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof attached)] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    if (n > 0) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * static_cast<size_t>(n));
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * static_cast<size_t>(n));
        std::memcpy(CMSG_DATA(header), attached, sizeof(int) * static_cast<size_t>(n));
    }
    ssize_t sent;
    do
        sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(sizeof which);
}

// Takes a message the run sent, without waiting: true when one came, with
// its files in fds (-1 for one it did not send), each closed on exec. A
// message that is not whole gives nothing, its descriptors closed.
inline bool runreport_take(int socket, int fds[rrCount])
{
    for (int i = 0; i < rrCount; i++)
        fds[i] = -1;
    char which[rrCount] = {};
    iovec data{which, sizeof which};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * rrCount)] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    do
        got = recvmsg(socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    if (got <= 0) return false;
    int attached[rrCount], n = 0;
    for (cmsghdr *h = CMSG_FIRSTHDR(&message); h; h = CMSG_NXTHDR(&message, h)) {
        if (h->cmsg_level != SOL_SOCKET || h->cmsg_type != SCM_RIGHTS) continue;
        size_t count = (h->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t k = 0; k < count; k++) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(h) + k * sizeof(int), sizeof fd);
            if (n < rrCount)
                attached[n++] = fd;
            else
                close(fd);
        }
    }
    int wanted = 0;
    for (char w : which)
        wanted += w ? 1 : 0;
    bool whole = got == static_cast<ssize_t>(sizeof which) && wanted == n &&
                 !(message.msg_flags & (MSG_TRUNC | MSG_CTRUNC));
    for (int i = 0, k = 0; i < rrCount && whole; i++)
        if (which[i]) fds[i] = attached[k++];
    if (!whole)
        for (int k = 0; k < n; k++)
            close(attached[k]);
    return whole;
}
