#pragma once
// The root exception of the system and the one raised for Win32 failures.

#include <exception>
#include <string>

namespace vetch::core {

/// Carries a UTF-8 message; what() gives the same text.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message);
  const std::string& message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

/// A Win32 failure; the raiser composes the message.
class Win32Exception : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace vetch::core
