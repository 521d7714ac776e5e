#include "backend/request_gate.h"

namespace vk::backend {

RequestGate::Pass RequestGate::enter(rest::DbAccess access) {
  Pass pass;
  if (access == rest::DbAccess::kExclusive) {
    pass.alone_ = std::unique_lock<WriterFirstMutex>(requests_);
    return pass;
  }
  pass.beside_others_ = std::shared_lock<WriterFirstMutex>(requests_);
  if (access == rest::DbAccess::kWrite) pass.writer_ = std::unique_lock<std::mutex>(writer_);
  return pass;
}

}  // namespace vk::backend
