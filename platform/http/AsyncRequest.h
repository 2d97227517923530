#pragma once
// One GET request of WinHTTP in asynchronous mode. A blocking WinHTTP call
// cannot be interrupted, and its time-outs count afresh after every byte;
// here every step is awaited against one deadline instead.

#include <chrono>
#include <cstddef>
#include <string>

#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/Windows.h"

#include <winhttp.h>

namespace platform::http {

using InternetHandle = vetch::sys::win32::UniqueResource<HINTERNET, WinHttpCloseHandle>;
using Deadline = std::chrono::steady_clock::time_point;

class AsyncRequest {
 public:
  /// A GET of `object` (path and query) over a connection of an
  /// asynchronous session. WinHTTP's own time-outs are set to `timeout`
  /// too, so that a request left behind at the deadline ends as well, and
  /// the reply's headers are limited to 64 KiB (not under Wine 8).
  AsyncRequest(HINTERNET connection, const std::wstring& object, bool secure, std::chrono::milliseconds timeout);
  /// Closing the handle cancels what is pending; WinHTTP finishes that on
  /// its own threads.
  ~AsyncRequest() = default;
  AsyncRequest(const AsyncRequest&) = delete;
  AsyncRequest& operator=(const AsyncRequest&) = delete;

  /// Each step throws HttpError with the system's code, or with
  /// ERROR_WINHTTP_TIMEOUT when the deadline passes first.
  void send(Deadline deadline);
  void receiveHeaders(Deadline deadline);
  unsigned long status() const;
  /// Throws HttpBodyTooLarge as soon as the body passes `maxBody` bytes.
  std::string readBody(Deadline deadline, std::size_t maxBody);

 private:
  struct Exchange;

  static void CALLBACK onStatus(HINTERNET handle, DWORD_PTR context, DWORD status, void* information, DWORD length);
  void await(Deadline deadline);

  InternetHandle handle_;
  // Shared with WinHTTP's callback, which frees it when the handle closes:
  // a cancelled step may still complete into it after this object is gone.
  Exchange* exchange_ = nullptr;
};

}  // namespace platform::http
