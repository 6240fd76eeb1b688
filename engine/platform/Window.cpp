#include "engine/platform/Window.h"

namespace engine {

Window::~Window() = default;

}  // namespace engine
