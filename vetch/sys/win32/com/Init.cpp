#include "vetch/sys/win32/com/Init.h"

#include <mutex>

#include "vetch/sys/win32/Windows.h"
#include <objbase.h>

namespace vetch::sys::win32::com {
namespace {

bool comInitialized = false;
std::mutex startLock;
std::mutex stopLock;

}  // namespace

void startCom() {
  std::lock_guard<std::mutex> hold(startLock);
  if (comInitialized) return;
  // Taken as started whatever CoInitialize answers, so that stopCom balances it.
  comInitialized = true;
  CoInitialize(nullptr);
}

void stopCom() {
  std::lock_guard<std::mutex> hold(stopLock);
  if (!comInitialized) return;
  // Interface pointers are released by their owners' destructors, which have
  // all run by now: there is nothing left to collect before COM goes down.
  comInitialized = false;
  CoUninitialize();
}

}  // namespace vetch::sys::win32::com
