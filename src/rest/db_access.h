// How a request uses the live database, which decides what it runs beside.
// The server decides it once per request, from the route and the method
// (backend/request_class.h), before the endpoint runs.
#pragma once

namespace vk::rest {

enum class DbAccess {
  // Reads only. Runs beside every other request except a kExclusive one, on
  // one read transaction: all its reads see the same committed state.
  kRead,
  // Writes. Runs while no other writer does and holds the writer lock from
  // start to end, so that a check and the write that depends on it ("exists,
  // else create", a uniqueness check) see no other write in between.
  kWrite,
  // Rewrites the database wholesale (table copies, initialisation) or the
  // uploaded files: runs alone, no other request beside it.
  kExclusive,
  // A long computation on read data with a short write at its end (training):
  // reads like kRead, may let go of its snapshot once it has read what it
  // needs, and takes the writer lock only for the write
  // (RequestContext::lock_for_write).
  kReadThenWrite,
};

}  // namespace vk::rest
