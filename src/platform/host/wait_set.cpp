/*
 * Keeps the kernel's epoll set in step with a wanted list of descriptors, and waits on it. watch()
 * compares the new list with registered_, the copy of what was registered last, and makes system
 * calls only for the differences. wait() then reports on watched_ in the order of that list, so
 * watch() has to come first. Without an epoll descriptor, wait() hands the same list to poll().
 */
#include "platform/host/wait_set.h"

#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pc {

namespace {
uint32_t epollEvents(short events) {
  return (events & POLLIN ? EPOLLIN : 0u) | (events & POLLOUT ? EPOLLOUT : 0u);
}

short pollEvents(uint32_t events) {
  return static_cast<short>((events & EPOLLIN ? POLLIN : 0) | (events & EPOLLOUT ? POLLOUT : 0) |
                            (events & EPOLLHUP ? POLLHUP : 0) | (events & EPOLLERR ? POLLERR : 0));
}
}  // namespace

WaitSet::WaitSet() : epoll_(::epoll_create1(EPOLL_CLOEXEC)) {}

WaitSet::~WaitSet() {
  if (epoll_ >= 0) ::close(epoll_);
}

bool WaitSet::control(int op, const Watch& w) {
  epoll_event ev{};
  ev.events = epollEvents(w.events) | (w.drained ? EPOLLET : 0u);
  ev.data.fd = w.fd;
  if (::epoll_ctl(epoll_, op, w.fd, &ev) == 0) return true;
  // EPERM means that this kind of file does not support epoll. watch() turns the false into ready,
  // and wait() then reports the descriptor without asking the kernel.
  if (errno == EPERM) return false;
  // The kernel knows better than our list (a descriptor closed behind our
  // back, or one already there): the other way round.
  if (op == EPOLL_CTL_ADD && errno == EEXIST)
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, w.fd, &ev);
  else if (op == EPOLL_CTL_MOD && errno == ENOENT)
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, w.fd, &ev);
  return true;
}

void WaitSet::watch(const Watch* watches, int n) {
  n_ = 0;
  for (int i = 0; i < n && n_ < kMost; ++i)
    if (watches[i].fd >= 0 && watches[i].events) watched_[n_++] = watches[i];
  // The list is filled before this return because the poll() path in wait() reads it.
  if (epoll_ < 0) return;
  auto find = [](const Watch* in, int count, int fd) {
    for (int i = 0; i < count; ++i)
      if (in[i].fd == fd) return i;
    return -1;
  };
  // Gone (or a new descriptor under the number): out first. A descriptor
  // that was closed has left the kernel's set already.
  for (int i = 0; i < registeredN_; ++i) {
    const Watch& r = registered_[i];
    const int j = find(watched_, n_, r.fd);
    if (j < 0 || watched_[j].serial != r.serial) {
      epoll_event ev{};
      ::epoll_ctl(epoll_, EPOLL_CTL_DEL, r.fd, &ev);
    }
  }
  // With 5 and 7 registered and 7 and 9 wanted, the loop above removed 5, this one adds 9, and 7
  // costs no call unless its events or drained changed. A new serial counts as a new descriptor.
  for (int j = 0; j < n_; ++j) {
    Watch& w = watched_[j];
    const int i = find(registered_, registeredN_, w.fd);
    if (i < 0 || registered_[i].serial != w.serial)
      w.ready = !control(EPOLL_CTL_ADD, w);
    else if (registered_[i].ready)
      w.ready = true;
    else if (registered_[i].events != w.events || registered_[i].drained != w.drained)
      control(EPOLL_CTL_MOD, w);
  }
  // The copy carries the ready flags too, so a descriptor epoll refused is not offered again at
  // the next watch().
  std::copy(watched_, watched_ + n_, registered_);
  registeredN_ = n_;
}

int WaitSet::wait(int timeoutMs, short* revents) {
  std::fill(revents, revents + n_, short{0});
  if (epoll_ < 0) {
    pollfd fds[kMost];
    for (int i = 0; i < n_; ++i) fds[i] = {watched_[i].fd, watched_[i].events, 0};
    const int r = ::poll(fds, static_cast<nfds_t>(n_), timeoutMs);
    for (int i = 0; i < n_ && r > 0; ++i) revents[i] = fds[i].revents;
    return r > 0 ? r : 0;
  }
  int ready = 0;
  for (int i = 0; i < n_; ++i)
    if (watched_[i].ready) {
      revents[i] = watched_[i].events;
      ++ready;
    }
  epoll_event evs[kMost];
  // Once a descriptor is ready by itself the kernel is only asked, with timeout 0, or the call
  // would sleep although there is work. On an error r is -1, the loop is skipped and only those
  // descriptors count.
  const int r = ::epoll_wait(epoll_, evs, kMost, ready ? 0 : timeoutMs);
  for (int k = 0; k < r; ++k)
    for (int i = 0; i < n_; ++i)
      if (watched_[i].fd == evs[k].data.fd && !watched_[i].ready) {
        revents[i] = pollEvents(evs[k].events);
        ++ready;
        break;
      }
  return ready;
}

}  // namespace pc
