#include "tollbrook/Startup.h"

#include "tollbrook/Config.h"
#include "vetch/sys/win32/Registry.h"
#include "vetch/sys/win32/com/Init.h"

namespace tollbrook {

void startModules() {
  vetch::sys::win32::com::startCom();
  setUpGlobals();
  vetch::sys::win32::initRootKeys();
}

void stopModules() {
  tearDownGlobals();
  vetch::sys::win32::com::stopCom();
}

}  // namespace tollbrook
