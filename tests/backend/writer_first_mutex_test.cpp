// The shared lock of the request gate lets a request that must run alone in
// before the reads that arrive after it.
#include "backend/writer_first_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "backend/request_gate.h"
#include "testing/wait_until.h"

namespace vk::backend {
namespace {

using vk::testing::wait_until;

// True once a shared owner arriving now would be turned away.
bool shared_is_refused(WriterFirstMutex& m) {
  if (!m.try_lock_shared()) return true;
  m.unlock_shared();
  return false;
}

TEST(WriterFirstMutexTest, AWaitingWriterKeepsLaterReadersOut) {
  WriterFirstMutex m;
  m.lock_shared();  // a read under way
  std::atomic<bool> writer_in{false};
  std::thread writer([&] {
    std::unique_lock<WriterFirstMutex> l(m);
    writer_in = true;
    ASSERT_TRUE(wait_until("the writer is told to leave", [&] { return !writer_in; }));
  });
  ASSERT_TRUE(wait_until("a later read is turned away", [&] { return shared_is_refused(m); }));
  EXPECT_FALSE(writer_in);
  m.unlock_shared();
  ASSERT_TRUE(wait_until("the writer is in", [&] { return writer_in.load(); }));
  EXPECT_TRUE(shared_is_refused(m));
  EXPECT_FALSE(m.try_lock());
  writer_in = false;
  writer.join();
  EXPECT_FALSE(shared_is_refused(m));
  ASSERT_TRUE(m.try_lock());
  m.unlock();
}

TEST(WriterFirstMutexTest, ReadersShareItAndAWriterWaitsForTheLast) {
  WriterFirstMutex m;
  std::shared_lock<WriterFirstMutex> a(m), b(m);
  EXPECT_FALSE(m.try_lock());
  a.unlock();
  EXPECT_FALSE(m.try_lock());
  b.unlock();
  EXPECT_TRUE(m.try_lock());
  m.unlock();
}

// Four reading requests in a loop, overlapping most of the time: the
// request that must run alone still gets in, and no read runs beside it.
TEST(WriterFirstMutexTest, ARunAloneRequestGetsInWhileReadsKeepArriving) {
  RequestGate gate;
  std::atomic<bool> stop{false};
  std::atomic<int> reading{0};
  std::atomic<long> reads{0};
  std::atomic<bool> beside_alone{false};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!stop) {
        auto pass = gate.enter(rest::DbAccess::kRead);
        ++reading;
        ++reads;
        std::this_thread::yield();
        --reading;
      }
    });
  }
  ASSERT_TRUE(wait_until("reads are running", [&] { return reads > 1000; }));
  for (int round = 0; round < 20; ++round) {
    std::atomic<bool> admitted{false};
    std::thread alone([&] {
      auto pass = gate.enter(rest::DbAccess::kExclusive);
      if (reading != 0) beside_alone = true;
      admitted = true;
    });
    EXPECT_TRUE(wait_until("the run-alone request is admitted", [&] { return admitted.load(); }));
    alone.join();
  }
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_FALSE(beside_alone);
}

}  // namespace
}  // namespace vk::backend
