#include "zelk/Crypt.h"

namespace zelk {

std::string unscramble(std::string_view stored) {
  std::string plain(stored.size(), '\0');
  applyKeyStream(stored.data(), stored.size(), plain.data());
  return plain;
}

}  // namespace zelk
