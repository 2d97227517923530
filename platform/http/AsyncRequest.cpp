/*
 * Runs one GET in WinHTTP's asynchronous mode. Each step is started on the handle, and await then
 * blocks on an auto-reset event that the status callback sets when that step completes. Exchange
 * is the state shared by the caller's thread and the callback: the event, which notification
 * completed, a byte count or error, and the read buffer. One record holds only one completion, so
 * the steps must run one after another: send, receiveHeaders, status, then readBody. After
 * construction the callback owns Exchange and deletes it on HANDLE_CLOSING.
 */
#include "platform/http/AsyncRequest.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/http/HttpError.h"
#include "vetch/sys/win32/Handles.h"

namespace platform::http {

struct AsyncRequest::Exchange {
  // Auto-reset and initially unsignalled, so each wait consumes exactly one completion.
  vetch::sys::win32::UniqueHandle completed{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  DWORD completion = 0;
  DWORD count = 0;
  DWORD error = 0;
  std::array<char, 16384> buffer{};
};

void CALLBACK AsyncRequest::onStatus(HINTERNET, DWORD_PTR context, DWORD status, void* information, DWORD length) {
  auto* exchange = reinterpret_cast<Exchange*>(context);
  // Notifications that arrive before the constructor sets the context value carry 0 and are
  // ignored.
  if (!exchange) return;
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
      delete exchange;  // the last notification for the handle
      return;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      // For DATA_AVAILABLE, information points to the number of bytes ready; 0 means the body has
      // ended.
      exchange->count = *static_cast<DWORD*>(information);
      break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      exchange->count = length;
      break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      exchange->error = static_cast<WINHTTP_ASYNC_RESULT*>(information)->dwError;
      break;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      break;
    // Other notifications return without signalling, so they cannot wake await as if a step had
    // completed.
    default:
      return;
  }
  // The completion is recorded before the event is set, so await sees it once it wakes.
  exchange->completion = status;
  SetEvent(exchange->completed.get());
}

namespace {

// Windows' own default, asked for explicitly so that the bound does not
// rest on a default. Wine 8 accepts the option and ignores it.
constexpr DWORD kMaxResponseHeaderBytes = 64 * 1024;

void setOption(HINTERNET handle, DWORD option, DWORD value) {
  if (!WinHttpSetOption(handle, option, &value, sizeof value)) throw HttpError(GetLastError());
}

}  // namespace

AsyncRequest::AsyncRequest(HINTERNET connection, const std::wstring& object, bool secure,
                           std::chrono::milliseconds timeout)
    : handle_(WinHttpOpenRequest(connection, L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                 WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0)) {
  if (!handle_) throw HttpError(GetLastError());
  const int milliseconds = static_cast<int>(timeout.count());
  if (!WinHttpSetTimeouts(handle_.get(), milliseconds, milliseconds, milliseconds, milliseconds)) {
    throw HttpError(GetLastError());
  }
  // The receive time-out alone counts per read, and Wine waits for headers
  // without any bound unless this is set too.
  setOption(handle_.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, static_cast<DWORD>(milliseconds));
  setOption(handle_.get(), WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, kMaxResponseHeaderBytes);
  constexpr DWORD kNotifications = WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES;
  // WINHTTP_CALLBACK_FLAG_HANDLES is needed so that HANDLE_CLOSING arrives and the callback can
  // free Exchange.
  if (WinHttpSetStatusCallback(handle_.get(), onStatus, kNotifications, 0) == WINHTTP_INVALID_STATUS_CALLBACK) {
    throw HttpError(GetLastError());
  }
  auto exchange = std::make_unique<Exchange>();
  if (!exchange->completed) throw HttpError(GetLastError());
  DWORD_PTR context = reinterpret_cast<DWORD_PTR>(exchange.get());
  if (!WinHttpSetOption(handle_.get(), WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
    throw HttpError(GetLastError());
  }
  // The release comes only after the last step that can throw. Before it, a throw lets unique_ptr
  // free Exchange, and the closing handle then reaches the callback with context 0.
  exchange_ = exchange.release();
}

void AsyncRequest::send(Deadline deadline) {
  if (!WinHttpSendRequest(handle_.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                          reinterpret_cast<DWORD_PTR>(exchange_))) {
    throw HttpError(GetLastError());
  }
  await(deadline);
}

void AsyncRequest::receiveHeaders(Deadline deadline) {
  if (!WinHttpReceiveResponse(handle_.get(), nullptr)) throw HttpError(GetLastError());
  await(deadline);
}

unsigned long AsyncRequest::status() const {
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(handle_.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    throw HttpError(GetLastError());
  }
  return status;
}

std::string AsyncRequest::readBody(Deadline deadline, std::size_t maxBody) {
  std::string body;
  for (;;) {
    // A completion with count 0 means the body is done; otherwise at most that many bytes are
    // read.
    if (!WinHttpQueryDataAvailable(handle_.get(), nullptr)) throw HttpError(GetLastError());
    await(deadline);
    if (exchange_->count == 0) return body;
    // One byte more than the cap allows is enough to tell that it is passed.
    const std::size_t room = std::min(maxBody - body.size(), exchange_->buffer.size() - 1) + 1;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(exchange_->count, room));
    if (!WinHttpReadData(handle_.get(), exchange_->buffer.data(), wanted, nullptr)) throw HttpError(GetLastError());
    await(deadline);
    body.append(exchange_->buffer.data(), exchange_->count);
    if (body.size() > maxBody) {
      throw HttpBodyTooLarge("The reply's body is longer than " + std::to_string(maxBody) + " bytes");
    }
  }
}

void AsyncRequest::await(Deadline deadline) {
  // Rounding up means 0.3 ms left waits 1 ms instead of 0. A deadline already passed gives a wait
  // of 0, which only checks the event once.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  const auto wait = static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
  switch (WaitForSingleObject(exchange_->completed.get(), wait)) {
    case WAIT_OBJECT_0:
      break;
    case WAIT_TIMEOUT:
      // The step stays pending in WinHTTP; closing the handle in the destructor cancels it.
      throw HttpError(ERROR_WINHTTP_TIMEOUT);
    default:
      throw HttpError(GetLastError());
  }
  if (exchange_->completion == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) throw HttpError(exchange_->error);
}

}  // namespace platform::http
