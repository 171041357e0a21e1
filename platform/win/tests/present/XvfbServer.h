// A private Xvfb on a display number the server picks itself.
#pragma once

#include <sys/types.h>

#include <string>

class XvfbServer {
 public:
  static bool Installed();
  // Starts the server and waits (bounded) until it accepts connections.
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Running() const { return !display_.empty(); }
  // ":N"
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};
