// Every render command type has a device handler of its own, checked when compiling: a type
// derived from another command runs as its base if the check takes the base's handler.
#include <variant>

#include "engine/render/CommandBuffer.h"
#include "engine/render/CpuDevice.h"

namespace {

using engine::CpuDevice;

template <class V>
struct EveryAlternativeHandled;
template <class... C>
struct EveryAlternativeHandled<std::variant<C...>>
    : std::bool_constant<(CpuDevice::Handles<C>() && ...)> {};

static_assert(EveryAlternativeHandled<engine::Command>::value,
              "every command type has its own CpuDevice::Handle");

// A half-precision global, added as a command without a handler of its own.
struct SetGlobalHalf : engine::commands::SetGlobalFloat {};
static_assert(!CpuDevice::Handles<SetGlobalHalf>(),
              "a command derived from another needs its own handler, not its base's");

}  // namespace
