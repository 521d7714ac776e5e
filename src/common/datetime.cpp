#include "common/datetime.h"

#include <date/date.h>
#include <date/tz.h>

#include <cstdio>

namespace vk {
namespace {

using std::chrono::microseconds;
using std::chrono::seconds;

// Strict left-to-right reader over a date-time text.
class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) {}
  bool done() const { return i_ == s_.size(); }
  char peek() const { return done() ? '\0' : s_[i_]; }
  bool eat(char c) {
    if (peek() != c) return false;
    ++i_;
    return true;
  }
  // Reads between `min` and `max` decimal digits.
  std::optional<int> digits(int min, int max, int* count = nullptr) {
    int value = 0, n = 0;
    while (n < max && !done() && s_[i_] >= '0' && s_[i_] <= '9') {
      value = value * 10 + (s_[i_] - '0');
      ++i_;
      ++n;
    }
    if (count) *count = n;
    if (n < min) return std::nullopt;
    return value;
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
};

struct Fields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micros = 0;
};

bool read_date(Cursor& c, Fields& f) {
  auto y = c.digits(4, 4);
  if (!y || !c.eat('-')) return false;
  auto m = c.digits(1, 2);
  if (!m || !c.eat('-')) return false;
  auto d = c.digits(1, 2);
  if (!d) return false;
  f.year = *y;
  f.month = *m;
  f.day = *d;
  return true;
}

// Reads HH:MM, then ":SS" (required when `need_seconds`), then "." and a
// fraction of one to six digits (required when `need_fraction`).
bool read_time(Cursor& c, Fields& f, bool need_seconds, bool need_fraction) {
  auto h = c.digits(1, 2);
  if (!h || !c.eat(':')) return false;
  auto mi = c.digits(1, 2);
  if (!mi) return false;
  f.hour = *h;
  f.minute = *mi;
  if (!c.eat(':')) return !need_seconds && !need_fraction;
  auto s = c.digits(1, 2);
  if (!s) return false;
  f.second = *s;
  if (!c.eat('.')) return !need_fraction;
  int n = 0;
  auto frac = c.digits(1, 6, &n);
  if (!frac) return false;
  f.micros = *frac;
  for (; n < 6; ++n) f.micros *= 10;
  return true;
}

enum class ZoneForms { kIsoInput, kSending };

// Reads a zone designator; answers its offset in seconds east of UTC.
std::optional<int> read_zone(Cursor& c, ZoneForms forms) {
  if (c.eat('Z')) return 0;
  int sign = 0;
  if (c.eat('+'))
    sign = 1;
  else if (c.eat('-'))
    sign = -1;
  else
    return std::nullopt;
  auto hh = c.digits(2, 2);
  if (!hh) return std::nullopt;
  int mm = 0;
  if (c.eat(':')) {
    auto m = c.digits(2, 2);
    if (!m) return std::nullopt;
    mm = *m;
  } else if (!c.done()) {
    auto m = c.digits(2, 2);
    if (!m) return std::nullopt;
    mm = *m;
  } else if (forms == ZoneForms::kSending) {
    return std::nullopt;  // +HH alone is not a sending-form offset
  }
  if (*hh > 23 || mm > 59) return std::nullopt;
  return sign * (*hh * 3600 + mm * 60);
}

std::optional<date::local_time<microseconds>> to_local(const Fields& f) {
  date::year_month_day ymd{date::year{f.year}, date::month{static_cast<unsigned>(f.month)},
                           date::day{static_cast<unsigned>(f.day)}};
  if (!ymd.ok() || f.year < 1 || f.hour > 23 || f.minute > 59 || f.second > 59) return std::nullopt;
  return date::local_days{date::sys_days{ymd}.time_since_epoch()} + std::chrono::hours{f.hour} +
         std::chrono::minutes{f.minute} + seconds{f.second} + microseconds{f.micros};
}

// Caches the last zone period looked up per thread: the display zone has had
// one offset for decades, so nearly every conversion is a hit.
struct PeriodCache {
  const date::time_zone* zone = nullptr;
  date::sys_seconds begin, end;
  seconds offset{0};
};
thread_local PeriodCache t_cache;

void append_2(std::string& out, unsigned v) {
  out.push_back(static_cast<char>('0' + v / 10 % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

// Appends "YYYY-MM-DD<sep>HH:MM:SS" and the six-digit fraction when non-zero
// (or always, when `always_fraction`).
void append_wall(std::string& out, date::local_time<microseconds> local, char sep,
                 bool always_fraction) {
  auto days = std::chrono::floor<date::days>(local);
  date::year_month_day ymd{date::local_days{days.time_since_epoch()}};
  auto tod = local - days;
  auto us = tod.count() % 1000000;
  auto secs = tod.count() / 1000000;
  const int year = static_cast<int>(ymd.year());
  // Written digit by digit: every answer of records writes one per record.
  char buf[48];
  char* p = buf;
  auto put = [&p](long long v, int width) {
    for (int i = width - 1; i >= 0; --i, v /= 10) p[i] = static_cast<char>('0' + v % 10);
    p += width;
  };
  if (year >= 0 && year <= 9999) {
    put(year, 4);
  } else {
    p += std::snprintf(p, 12, "%04d", year);
  }
  *p++ = '-';
  put(static_cast<unsigned>(ymd.month()), 2);
  *p++ = '-';
  put(static_cast<unsigned>(ymd.day()), 2);
  *p++ = sep;
  put(secs / 3600, 2);
  *p++ = ':';
  put(secs / 60 % 60, 2);
  *p++ = ':';
  put(secs % 60, 2);
  if (us != 0 || always_fraction) {
    *p++ = '.';
    put(us, 6);
  }
  out.append(buf, p - buf);
}

// Appends "+HH:MM" (or "+HHMM" without `colon`).
void append_offset(std::string& out, seconds offset, bool colon) {
  auto mins = offset.count() / 60;
  out.push_back(mins < 0 ? '-' : '+');
  if (mins < 0) mins = -mins;
  append_2(out, static_cast<unsigned>(mins / 60));
  if (colon) out.push_back(':');
  append_2(out, static_cast<unsigned>(mins % 60));
}

date::local_time<microseconds> wall_clock(Instant t, const date::time_zone* zone) {
  return date::local_time<microseconds>{(t + zone_offset(zone, t)).time_since_epoch()};
}

}  // namespace

const date::time_zone* display_zone() {
  static const date::time_zone* zone = date::locate_zone(kDisplayZoneName);
  return zone;
}

seconds zone_offset(const date::time_zone* zone, Instant t) {
  auto s = std::chrono::floor<seconds>(t);
  PeriodCache& c = t_cache;
  if (c.zone != zone || s < c.begin || s >= c.end) {
    auto info = zone->get_info(s);
    c = PeriodCache{zone, info.begin, info.end, info.offset};
  }
  return c.offset;
}

Instant from_wall_clock(const date::time_zone* zone, date::local_time<microseconds> local) {
  // Try the cached period first: a wall-clock time well inside one period
  // (a day from either transition) is neither skipped nor repeated.
  const PeriodCache& c = t_cache;
  if (c.zone == zone) {
    Instant guess{local.time_since_epoch() - c.offset};
    auto s = std::chrono::floor<seconds>(guess);
    if (s >= c.begin + date::days{1} && s < c.end - date::days{1}) return guess;
  }
  auto zt = date::zoned_time<microseconds>{zone, local, date::choose::earliest};
  Instant result = zt.get_sys_time();
  zone_offset(zone, result);  // warms the cache for the next call
  return result;
}

std::string format_stored(Instant t) {
  std::string out;
  out.reserve(26);
  append_wall(out, date::local_time<microseconds>{t.time_since_epoch()}, ' ', false);
  return out;
}

std::optional<Instant> parse_stored(std::string_view text) {
  Cursor c(text);
  Fields f;
  if (!read_date(c, f) || !c.eat(' ') || !read_time(c, f, true, false) || !c.done()) {
    return std::nullopt;
  }
  auto local = to_local(f);
  if (!local) return std::nullopt;
  return Instant{local->time_since_epoch()};
}

std::string format_iso(Instant t, const date::time_zone* zone) {
  auto off = zone_offset(zone, t);
  std::string out;
  out.reserve(32);
  append_wall(out, date::local_time<microseconds>{(t + off).time_since_epoch()}, 'T', false);
  append_offset(out, off, true);
  return out;
}

std::string format_display(Instant t, const date::time_zone* zone) {
  std::string out;
  out.reserve(19);
  auto local = std::chrono::floor<seconds>(wall_clock(t, zone));
  append_wall(out, date::local_time<microseconds>{local.time_since_epoch()}, ' ', false);
  return out;
}

std::string format_sending(Instant t, const date::time_zone* zone) {
  auto off = zone_offset(zone, t);
  std::string out;
  out.reserve(31);
  append_wall(out, date::local_time<microseconds>{(t + off).time_since_epoch()}, ' ', true);
  append_offset(out, off, false);
  return out;
}

namespace {

// The stored form has four-digit years (UTC): an instant outside them could
// be stored but never read back.
std::optional<Instant> storable(Instant t) {
  static const Instant first{date::sys_days{date::year{1} / 1 / 1}};
  static const Instant after{date::sys_days{date::year{10000} / 1 / 1}};
  if (t < first || t >= after) return std::nullopt;
  return t;
}

}  // namespace

std::optional<Instant> parse_iso_input(std::string_view text) {
  Cursor c(text);
  Fields f;
  if (!read_date(c, f)) return std::nullopt;
  std::optional<int> offset;
  if (!c.done()) {
    if (!c.eat('T') && !c.eat(' ')) return std::nullopt;
    if (!read_time(c, f, false, false)) return std::nullopt;
    if (!c.done()) {
      offset = read_zone(c, ZoneForms::kIsoInput);
      if (!offset || !c.done()) return std::nullopt;
    }
  }
  auto local = to_local(f);
  if (!local) return std::nullopt;
  if (offset) return storable(Instant{local->time_since_epoch() - seconds{*offset}});
  return storable(from_wall_clock(display_zone(), *local));
}

std::optional<Instant> parse_query_datetime(std::string_view text) {
  Cursor c(text);
  Fields f;
  if (!read_date(c, f) || !c.eat(' ') || !read_time(c, f, true, true) || !c.done()) {
    return std::nullopt;
  }
  auto local = to_local(f);
  if (!local) return std::nullopt;
  return storable(from_wall_clock(display_zone(), *local));
}

std::optional<Instant> parse_sending(std::string_view text) {
  Cursor c(text);
  Fields f;
  if (!read_date(c, f) || !c.eat(' ') || !read_time(c, f, true, true)) return std::nullopt;
  auto offset = read_zone(c, ZoneForms::kSending);
  if (!offset || !c.done()) return std::nullopt;
  auto local = to_local(f);
  if (!local) return std::nullopt;
  return storable(Instant{local->time_since_epoch() - seconds{*offset}});
}

}  // namespace vk
