// A stand-in for the platform's browser application, for tests only. It
// registers its class object for the browser's class id, so that creations
// of the browser in this Wine prefix reach it (the registry is not touched),
// records every call, and ends by itself once the last object it handed out
// is released, when the test sets its stop event, or after its lifetime.
//
// Settings, key=value: record (file path), ready and stop (event names),
// lifetime (ms, 30000), creates (creation requests to serve, 1),
// answer.<method> (HRESULTs, see Server.h), document, documentAfter, body,
// text (see Browser.cpp and Document.h).

#include <exception>

#include "tests/support/testbrowser/Browser.h"
#include "vetch/sys/win32/Handles.h"
#include "vetch/text/Unicode.h"

namespace {

using namespace testbrowser;
using vetch::sys::win32::UniqueHandle;

// Only one test browser at a time may hold the class: another one still
// ending after a failed test is waited for.
constexpr wchar_t kExclusive[] = L"Local\\TollbrookTestBrowser";

UniqueHandle openEvent(const char* key, DWORD access) {
  const std::optional<std::string> name = setting(key);
  return UniqueHandle(name ? OpenEventW(access, FALSE, vetch::text::toUtf16(*name).c_str()) : nullptr);
}

int serve() {
  const DWORD lifetime = std::stoul(setting("lifetime").value_or("30000"));
  const ULONGLONG deadline = GetTickCount64() + lifetime;
  const UniqueHandle ready = openEvent("ready", EVENT_MODIFY_STATE);
  const UniqueHandle stop = openEvent("stop", SYNCHRONIZE);
  if (!ready || !stop) {
    record("end no events");
    return 2;
  }
  const UniqueHandle exclusive(CreateMutexW(nullptr, FALSE, kExclusive));
  if (WaitForSingleObject(exclusive.get(), lifetime) == WAIT_TIMEOUT) {
    record("end busy");
    return 3;
  }
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  auto factory = vetch::sys::win32::com::makeObject<Factory>();
  DWORD cookie = 0;
  const HRESULT registered = CoRegisterClassObject(CLSID_InternetExplorer, static_cast<IClassFactory*>(factory.get()),
                                                   CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
  if (FAILED(registered)) {
    record("end not registered " + std::to_string(registered));
    return 4;
  }
  record("ready");
  SetEvent(ready.get());

  const HANDLE ends[] = {allReleasedEvent(), stop.get()};
  const ULONGLONG now = GetTickCount64();
  const DWORD which = WaitForMultipleObjects(2, ends, FALSE, now < deadline ? static_cast<DWORD>(deadline - now) : 0);
  CoRevokeClassObject(cookie);
  recordLeaks();
  record(which == WAIT_OBJECT_0       ? "end released"
         : which == WAIT_OBJECT_0 + 1 ? "end stopped"
                                      : "end lifetime");
  ReleaseMutex(exclusive.get());
  // No CoUninitialize: the last Release is still returning to the client
  // when the wait above ends, and Wine's apartment teardown can miss the end
  // of that call and then wait for it for ever. Ending the process tears
  // the apartment down without that wait; the class is revoked already.
  return 0;
}

}  // namespace

int main() {
  try {
    loadSettings();
    openRecord();
    return serve();
  } catch (const std::exception& error) {
    record(std::string("end failed: ") + error.what());
    return 1;
  }
}
