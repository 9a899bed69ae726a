// Captures the message boxes the library shows (a loader's "Unable to find the file", the
// shadow-volume limit), so a test can check what a user would have seen.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace zarn::test {

struct Message {
  std::string caption;
  std::string text;
};

// Receives every message box shown while it lives; the sink that was there before comes back
// afterwards.
class MessageCapture {
 public:
  MessageCapture() {
    Messages().clear();
    previous_ = platform::SetMessageSink(&Record);
  }
  ~MessageCapture() { platform::SetMessageSink(previous_); }
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  const std::vector<Message>& messages() const { return Messages(); }

 private:
  static std::vector<Message>& Messages() {
    static std::vector<Message> list;
    return list;
  }
  static void Record(const char* caption, const char* text) { Messages().push_back({caption, text}); }
  platform::MessageSink previous_;
};

}  // namespace zarn::test
