/*
 * Runs a function in a forked copy of the process and brings its string back through a pipe. Each
 * started Child needs one FinishChild, which closes the pipe and reaps the process; ChildPool::Run
 * does this for several at once.
 */
#include "child_process.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace polyx {

std::optional<Child> StartChild(const std::function<std::string()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  // Unflushed output would be copied into the child and printed twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    ::close(fds[0]);
    const std::string text = work() + "\n.end\n";
    const char* p = text.data();
    size_t n = text.size();
    // write may take only part of the text.
    while (n > 0) {
      const ssize_t w = ::write(fds[1], p, n);
      if (w <= 0) break;
      p += w;
      n -= static_cast<size_t>(w);
    }
    std::fflush(nullptr);
    ::_exit(0);  // no destructors: the copy of the caller's objects is not ours to tear down
  }
  ::close(fds[1]);
  return Child{pid, fds[0]};
}

std::optional<std::string> FinishChild(const Child& c) {
  std::string text;
  char buf[4096];
  for (;;) {
    // Reads to the end before waiting: a child blocked on a full pipe would never exit.
    const ssize_t r = ::read(c.fd, buf, sizeof buf);
    if (r <= 0) break;
    text.append(buf, static_cast<size_t>(r));
  }
  ::close(c.fd);
  int st = 0;
  ::waitpid(c.pid, &st, 0);
  const std::string end = "\n.end\n";
  // The marker, not the exit status, proves the text complete.
  if (text.size() < end.size() || text.compare(text.size() - end.size(), end.size(), end) != 0) return std::nullopt;
  text.resize(text.size() - end.size());
  return text;
}

std::optional<std::string> RunInChild(const std::function<std::string()>& work) {
  const std::optional<Child> c = StartChild(work);
  if (!c) return std::nullopt;
  return FinishChild(*c);
}

}  // namespace polyx

#include <poll.h>

namespace polyx {

bool ChildPool::Run() {
  struct Running {
    Child child;
    Done done;
  };
  std::vector<Running> running;
  bool ok = true;
  while (!queue_.empty() || !running.empty()) {
    while (ok && !queue_.empty() && static_cast<int>(running.size()) < jobs_) {
      Task t = std::move(queue_.front());
      queue_.pop_front();
      const std::optional<Child> c = StartChild(t.work);
      if (!c) {
        ok = false;
        queue_.clear();
        break;
      }
      running.push_back({*c, std::move(t.done)});
    }
    // With no descriptors, poll would wait forever.
    if (running.empty()) break;
    std::vector<pollfd> fds;
    for (const Running& r : running) fds.push_back(pollfd{r.child.fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;
    // Backwards, so erasing entry 2 leaves 0 and 1 matching their fds.
    for (size_t i = fds.size(); i-- > 0;) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Running r = std::move(running[i]);
      running.erase(running.begin() + static_cast<long>(i));
      // A child writes only after its work ends, so this blocking read holds up the others only
      // briefly.
      r.done(FinishChild(r.child));
    }
  }
  return ok;
}

}  // namespace polyx
