#include "activities/modules/combined_activities.h"

#include <utility>

namespace vk::activities {
namespace {

// The laying procedures read their lists front to back through a source:
// done(), current() (valid until advance()) and advance(). The records of a
// source may be moved out of current().
struct VectorSource {
  std::vector<ActivityRecord>& v;
  size_t i = 0;
  bool done() const { return i >= v.size(); }
  ActivityRecord& current() { return v[i]; }
  void advance() { ++i; }
};

struct CursorSource {
  explicit CursorSource(WindowCursor& c) : cursor(c) { has = cursor.next(record); }
  bool done() const { return !has; }
  ActivityRecord& current() { return record; }
  void advance() { has = cursor.next(record); }

  WindowCursor& cursor;
  ActivityRecord record;
  bool has = false;
};

using std::chrono::seconds;

Instant start_of(const ActivityRecord& r) { return r.start_time.value_or(Instant{}); }
Instant end_of(const ActivityRecord& r) { return start_of(r) + seconds(r.duration.value_or(0)); }

// The whole seconds from `from` to `to`, the fraction dropped.
std::int64_t whole_seconds(Instant from, Instant to) {
  auto d = to - from;
  return d.count() < 0 ? -1 : std::chrono::floor<seconds>(d).count();
}

// Passes on the piece of `source` from `from` to `to`, if there is one.
template <typename Out>
void push_piece(Out& out, const ActivityRecord& source, Instant from, Instant to) {
  if (auto piece = create_activity(source, from, whole_seconds(from, to))) out(std::move(*piece));
}

// Fronts are passed on whole; backs only where no front covers them.
template <typename Fronts, typename Backs, typename Out>
void lay_over(Fronts& fronts, Backs& backs, Out& out) {
  while (!backs.done() && !fronts.done()) {
    const ActivityRecord& b = backs.current();
    Instant head = start_of(b);
    const Instant tail = end_of(b);
    // Set when the back is finished (passed on, hidden or cut to nothing).
    bool back_done = false;
    while (!back_done && !fronts.done()) {
      ActivityRecord& f = fronts.current();
      const Instant s = start_of(f), e = end_of(f);
      bool moved_front = false;
      if (s > tail) {
        push_piece(out, b, head, tail);
        back_done = true;
      } else if (head < s && tail < e) {  // s <= tail here
        push_piece(out, b, head, s);
        back_done = true;
      } else if (head < s) {  // e <= tail: f lies inside b
        push_piece(out, b, head, s);
        out(std::move(f));
        head = e;
        moved_front = true;
      } else if (e > tail) {  // s <= head: f covers the rest of b
        back_done = true;
      } else if (head < e) {  // s <= head < e <= tail: f covers the start of the rest
        out(std::move(f));
        head = e;
        moved_front = true;
        if (whole_seconds(e, tail) < 1) back_done = true;
      } else {  // e <= head: f lies before the rest of b
        out(std::move(f));
        moved_front = true;
      }
      if (moved_front) {
        fronts.advance();
        if (!back_done && fronts.done()) {
          push_piece(out, b, head, tail);
          back_done = true;
        }
      }
    }
    backs.advance();
  }
  // Fronts exhausted: the remaining backs whole; backs exhausted: the remaining fronts.
  for (; !backs.done(); backs.advance()) out(std::move(backs.current()));
  for (; !fronts.done(); fronts.advance()) out(std::move(fronts.current()));
}

// Each audio record laid by its own stored policy.
template <typename Windows, typename Out>
void lay_individually(Windows& windows, const std::vector<ActivityRecord>& audio,
                      const std::vector<std::int64_t>& policies, Out& out) {
  // The current window record as cut so far.
  std::optional<ActivityRecord> cut;
  auto current = [&]() -> ActivityRecord& { return cut ? *cut : windows.current(); };
  auto next_window = [&] {
    windows.advance();
    cut.reset();
  };
  // The current window record becomes its piece from `from` to its end.
  auto cut_from = [&](Instant from) {
    auto piece = create_activity(current(), from, whole_seconds(from, end_of(current())));
    if (piece) {
      cut = std::move(piece);
    } else {
      next_window();
    }
  };

  for (size_t ai = 0; ai < audio.size(); ++ai) {
    const ActivityRecord& a = audio[ai];
    const std::int64_t policy = ai < policies.size() ? policies[ai] : 2;
    Instant head = start_of(a);
    const Instant tail = end_of(a);
    bool done = false;

    if (policy == 0) {  // audio in front
      while (!done && !windows.done()) {
        const ActivityRecord& w = current();
        const Instant s = start_of(w), e = end_of(w);
        if (s > tail) {
          out(ActivityRecord(a));
          done = true;
        } else if (head < s && tail < e) {
          cut_from(tail);
          out(ActivityRecord(a));
          done = true;
        } else if (head < s) {  // e <= tail: hidden under the audio
          next_window();
        } else if (e > tail) {  // s <= head
          push_piece(out, w, s, head);
          out(ActivityRecord(a));
          cut_from(tail);
          done = true;
        } else if (head < e) {
          push_piece(out, w, s, head);
          next_window();
        } else {  // e <= head
          push_piece(out, w, s, e);
          next_window();
        }
      }
      if (!done) push_piece(out, a, start_of(a), tail);
    } else if (policy == 1) {  // windows in front
      while (!done && !windows.done()) {
        ActivityRecord& w = current();
        const Instant s = start_of(w), e = end_of(w);
        if (s > tail) {
          push_piece(out, a, head, tail);
          done = true;
        } else if (head < s && tail < e) {
          push_piece(out, a, head, s);
          done = true;
        } else if (head < s) {  // e <= tail
          push_piece(out, a, head, s);
          out(std::move(w));
          head = e;
          next_window();
        } else if (e > tail) {  // s <= head: the rest of the audio is hidden
          done = true;
        } else if (head < e) {
          out(std::move(w));
          head = e;
          next_window();
        } else {  // e <= head
          out(std::move(w));
          next_window();
        }
      }
      if (!done) push_piece(out, a, head, tail);
    }
    // Any other stored policy: the audio record is hidden.
  }
  for (; !windows.done(); next_window()) out(std::move(current()));
}

}  // namespace

std::optional<ActivityRecord> create_activity(const ActivityRecord& source, Instant start,
                                              std::int64_t secs) {
  if (secs <= 0) return std::nullopt;
  ActivityRecord r = source;
  r.start_time = start;
  r.duration = secs;
  return r;
}

std::vector<ActivityRecord> combined_activities(std::vector<ActivityRecord> fronts,
                                                std::vector<ActivityRecord> backs) {
  std::vector<ActivityRecord> out;
  out.reserve(fronts.size() + backs.size() + fronts.size() / 2);
  VectorSource f{fronts}, b{backs};
  auto emit = [&out](ActivityRecord&& r) { out.push_back(std::move(r)); };
  lay_over(f, b, emit);
  return out;
}

std::vector<ActivityRecord> combine_individual_activities(
    std::vector<ActivityRecord> windows, const std::vector<ActivityRecord>& audio,
    const std::vector<std::int64_t>& policies) {
  std::vector<ActivityRecord> out;
  out.reserve(windows.size() + audio.size() * 2);
  VectorSource w{windows};
  auto emit = [&out](ActivityRecord&& r) { out.push_back(std::move(r)); };
  lay_individually(w, audio, policies, emit);
  return out;
}

void for_each_combined(WindowCursor& windows, AudioRecords audio, std::int64_t policy,
                       const RecordSink& emit) {
  CursorSource w{windows};
  if (policy == 0) {
    for (; !w.done(); w.advance()) emit(std::move(w.current()));
    return;
  }
  VectorSource a{audio.records};
  if (policy == 1) {
    lay_over(a, w, emit);
  } else if (policy == 2) {
    lay_over(w, a, emit);
  } else {
    lay_individually(w, audio.records, audio.policies, emit);
  }
}

std::vector<ActivityRecord> get_combined_activities(ActivityStore& store,
                                                    std::optional<Instant> start,
                                                    std::optional<Instant> end, std::int64_t policy,
                                                    RecordMembers members) {
  auto windows = store.window_records(start, end, members);
  if (policy == 0) return windows;
  auto audio = store.audio_records(start, end, members);
  if (policy == 1) return combined_activities(std::move(audio.records), std::move(windows));
  if (policy == 2) return combined_activities(std::move(windows), std::move(audio.records));
  return combine_individual_activities(std::move(windows), audio.records, audio.policies);
}

std::vector<ActivityRecord> get_combined_activities(db::Connection& db,
                                                    std::optional<Instant> start,
                                                    std::optional<Instant> end, std::int64_t policy,
                                                    RecordMembers members) {
  SqliteActivityStore store(db);
  return get_combined_activities(store, start, end, policy, members);
}

}  // namespace vk::activities
