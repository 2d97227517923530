/*
 * Runs the start-ups in a fixed order and shuts down in reverse; only the globals and COM have a
 * shut-down here.
 */
#include "tollbrook/Startup.h"

#include "tollbrook/Config.h"
#include "vetch/sys/win32/Registry.h"
#include "vetch/sys/win32/com/Init.h"
#include "vetch/text/pcre/RegExp.h"

namespace tollbrook {

void startModules() {
  vetch::sys::win32::com::startCom();
  setUpGlobals();
  vetch::sys::win32::initRootKeys();
  vetch::text::pcre::initTemplateEscapes();
}

void stopModules() {
  tearDownGlobals();
  vetch::sys::win32::com::stopCom();
}

}  // namespace tollbrook
