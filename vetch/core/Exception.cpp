/*
 * Stores the message that both message() and what() return.
 */
#include "vetch/core/Exception.h"

#include <utility>

namespace vetch::core {

Exception::Exception(std::string message) : message_(std::move(message)) {}

}  // namespace vetch::core
