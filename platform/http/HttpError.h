#pragma once
// The failures of the HTTP client.

#include "vetch/core/Exception.h"

namespace platform::http {

/// A failure of WinHTTP or of the network below it; the message is the
/// system's text for the code.
class HttpError : public vetch::core::Exception {
 public:
  explicit HttpError(unsigned long code);
  unsigned long code() const noexcept { return code_; }

 private:
  unsigned long code_;
};

/// The body of a reply is longer than the caller allows.
class HttpBodyTooLarge : public vetch::core::Exception {
 public:
  using Exception::Exception;
};

/// The system's text for a WinHTTP code (ERROR_WINHTTP_...) or for a code of
/// the layers below it (Winsock's, say).
std::string errorText(unsigned long code);

}  // namespace platform::http
