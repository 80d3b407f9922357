#include "platform/sdl_backend.h"

namespace mirvolt {

std::unique_ptr<Backend> CreateSdlBackend(std::string& error) {
  error = "the window backend is not built yet";
  return nullptr;
}

}  // namespace mirvolt
