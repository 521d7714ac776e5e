// gen_history: writes a database file holding a synthetic work history, for
// measuring the range endpoints against a realistic amount of data.
//
//   gen_history OUT.sqlite3 [--days N] [--per-day N] [--seed S] --template TEMPLATE
//
// OUT starts as a copy of the template database and gets, for each of the N days
// ending 2026-11-30, about --per-day window records (weekdays; weekends are
// lighter and mostly free) between 08:30 and 19:30 in Asia/Tokyo with a lunch
// gap, plus a handful of audio stretches. The same seed gives the same file.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/datetime.h"
#include "common/sqlite.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::microseconds;
using std::chrono::seconds;
using Rng = std::mt19937_64;

constexpr date::year_month_day kLastDay{date::year{2026}, date::month{11}, date::day{30}};

// ---- window titles --------------------------------------------------------

struct AppTitles {
  std::string app;
  double weight;   // share of the window records
  bool typing;     // keystrokes are common in it
  bool scrolling;  // scrolling is common in it
  std::vector<std::string> titles;
  mutable std::discrete_distribution<int> pick;  // the first titles come up most
};

std::vector<std::string> with_suffix(std::initializer_list<const char*> names,
                                     std::string_view suffix) {
  std::vector<std::string> out;
  for (const char* n : names) out.push_back(std::string(n) + std::string(suffix));
  return out;
}

std::vector<AppTitles> make_catalogue() {
  std::vector<AppTitles> apps;
  auto add = [&](std::string app, double weight, bool typing, bool scrolling,
                 std::vector<std::string> titles) {
    apps.push_back({std::move(app), weight, typing, scrolling, std::move(titles), {}});
  };

  std::vector<std::string> code;
  for (const char* project : {"ve-karo", "sales-dashboard"}) {
    for (const char* file :
         {"main.cpp",     "server.cpp",  "server.h",       "sqlite.cpp",      "sqlite.h",
          "datetime.cpp", "datetime.h",  "CMakeLists.txt", "README.md",       "schema.sql",
          "options.cpp",  "startup.cpp", "run_bench.sh",   "app.js",          "index.html",
          "style.css",    "api.py",      "settings.json",  "test_server.cpp", "Dockerfile"}) {
      code.push_back(std::string(file) + " - " + project + " - Visual Studio Code");
    }
  }
  code.push_back("● server.cpp - ve-karo - Visual Studio Code");
  code.push_back("● 議事録メモ.md - notes - Visual Studio Code");
  code.push_back("ようこそ - Visual Studio Code");
  add("Code.exe", 0.17, true, true, std::move(code));

  add("chrome.exe", 0.21, false, true,
      with_suffix({"Google 検索",
                   "社内ポータル",
                   "勤怠管理システム",
                   "経費精算 - 申請一覧",
                   "GitHub - ve-karo/ve-karo: Pull requests",
                   "Issues · ve-karo/ve-karo",
                   "cppreference.com",
                   "std::chrono::zoned_time - cppreference.com",
                   "SQLite Query Language: SELECT",
                   "Stack Overflow - sqlite performance",
                   "YouTube",
                   "【研修】情報セキュリティ e-ラーニング",
                   "Yahoo!ニュース",
                   "日本経済新聞 電子版",
                   "Googleカレンダー - 2026年 6月",
                   "Gmail - 受信トレイ",
                   "Google ドライブ - マイドライブ",
                   "Google スプレッドシート - 売上速報",
                   "Backlog - 課題一覧",
                   "Backlog - VK-1234 ログイン画面の改修",
                   "Confluence - 設計ドキュメント",
                   "Confluence - 週次定例 議事録",
                   "Jira - スプリントボード",
                   "Jira - VK-2345 集計が遅い",
                   "Zenn - C++20 入門",
                   "Qiita - SQLite の JSON 出力",
                   "Amazon.co.jp : USB-C ケーブル",
                   "乗換案内 - 東京 → 大阪",
                   "天気予報 - 東京都",
                   "翻訳 - Google 翻訳",
                   "Microsoft 365 - ホーム",
                   "SharePoint - 営業部 ドキュメント",
                   "Salesforce - 商談一覧",
                   "Salesforce - 株式会社サンプル 商談",
                   "freee 会計 - 取引一覧",
                   "新しいタブ",
                   "ChatGPT",
                   "Notion - タスク管理",
                   "Miro - ブレスト ボード",
                   "Figma - 画面設計 v3"},
                  " - Google Chrome"));

  add("EXCEL.EXE", 0.13, true, true,
      with_suffix({"週次報告書",
                   "月次報告書_2026",
                   "予算管理_2026年度",
                   "勤怠集計表",
                   "売上実績_6月",
                   "見積書_株式会社サンプル",
                   "請求書一覧",
                   "工数管理表",
                   "顧客リスト",
                   "在庫一覧",
                   "経費精算書",
                   "タスク一覧",
                   "Book1",
                   "KPI ダッシュボード",
                   "発注管理",
                   "評価シート_上期",
                   "テスト仕様書",
                   "障害管理表",
                   "議事録テンプレート",
                   "sales_2026Q2"},
                  ".xlsx - Excel"));
  apps.back().titles.push_back("週次報告書.xlsx [読み取り専用] - Excel");
  apps.back().titles.push_back("Excel");
  for (int m = 1; m <= 12; ++m) {
    apps.back().titles.push_back("月次報告書_2026年" + std::to_string(m) + "月.xlsx - Excel");
  }

  add("Teams.exe", 0.12, true, false,
      {"【定例】プロジェクト会議 | Microsoft Teams",
       "【定例】朝会 | Microsoft Teams",
       "週次ミーティング | Microsoft Teams",
       "1on1 佐藤 | Microsoft Teams",
       "チャット | 山田 太郎 | Microsoft Teams",
       "チャット | 佐藤 花子 | Microsoft Teams",
       "チャット | 鈴木 一郎 | Microsoft Teams",
       "チャット | 高橋 美咲 | Microsoft Teams",
       "チャット | 開発チーム | Microsoft Teams",
       "一般 (営業部) | Microsoft Teams",
       "一般 (開発部) | Microsoft Teams",
       "お知らせ (全社) | Microsoft Teams",
       "アクティビティ | Microsoft Teams",
       "カレンダー | Microsoft Teams",
       "ファイル | Microsoft Teams",
       "顧客打ち合わせ - 株式会社サンプル | Microsoft Teams",
       "採用面接 | Microsoft Teams",
       "全社会議 | Microsoft Teams",
       "Microsoft Teams",
       "通話中 | Microsoft Teams"});
  for (const char* who :
       {"伊藤 健", "渡辺 直子", "中村 翔", "小林 由美", "加藤 大輔", "吉田 彩", "山本 拓也",
        "松本 恵", "井上 誠", "木村 涼子", "John Smith", "Maria Garcia"}) {
    apps.back().titles.push_back(std::string("チャット | ") + who + " | Microsoft Teams");
  }

  add("OUTLOOK.EXE", 0.09, true, true,
      {"受信トレイ - taro.yamada@example.co.jp - Outlook",
       "送信済みアイテム - taro.yamada@example.co.jp - Outlook",
       "予定表 - taro.yamada@example.co.jp - Outlook", "RE: 見積もりの件 - メッセージ (HTML)",
       "RE: 【ご確認】6月分 請求書 - メッセージ (HTML)", "FW: 会議資料の送付 - メッセージ (HTML)",
       "【重要】システムメンテナンスのお知らせ - メッセージ (HTML)",
       "週次報告 (6/10) - メッセージ (HTML)", "無題 - メッセージ (HTML)",
       "RE: 打ち合わせ日程のご相談 - メッセージ (HTML)", "Re: ve-karo release 3.6 - Message (HTML)",
       "定例会議 - 会議", "アラーム: 定例会議", "連絡先 - Outlook", "タスク - Outlook"});
  for (const char* subject :
       {"RE: 納期について", "RE: RE: 仕様変更のご連絡", "【至急】本日の障害について",
        "有給休暇申請", "出張申請 (大阪)", "Invitation: Design review", "RE: 請求書送付のお願い",
        "新任者のご紹介", "研修のご案内", "RE: 議事録送付 (6/10 定例)"}) {
    apps.back().titles.push_back(std::string(subject) + " - メッセージ (HTML)");
  }

  add("explorer.exe", 0.08, false, true,
      {"エクスプローラー", "ドキュメント", "ダウンロード", "デスクトップ", "PC",
       "共有フォルダ - 営業部", "共有フォルダ - 開発部", "2026年度", "報告書", "議事録", "画像",
       "プログラム マネージャー", "タスク バー", "スタート", "検索",
       "OneDrive - 株式会社サンプル"});

  add("WINWORD.EXE", 0.04, true, true,
      with_suffix({"議事録_20260610", "提案書_ドラフト", "業務マニュアル", "契約書レビュー",
                   "報告書", "設計書_v2", "手順書_環境構築", "文書 1", "お詫び状", "社内報_6月号"},
                  ".docx - Word"));
  for (int d = 1; d <= 28; d += 3) {
    apps.back().titles.push_back("議事録_202606" + std::string(d < 10 ? "0" : "") +
                                 std::to_string(d) + ".docx - Word");
  }

  add("POWERPNT.EXE", 0.03, true, false,
      with_suffix({"提案資料_株式会社サンプル", "四半期報告_2026Q1", "新人研修", "製品紹介",
                   "プロジェクト計画", "プレゼンテーション1"},
                  ".pptx - PowerPoint"));

  add("msedge.exe", 0.03, false, true,
      with_suffix({"Microsoft Bing", "社内 Wiki", "人事システム", "e-Tax", "新しいタブ",
                   "Outlook on the web", "SharePoint - 全社ポータル"},
                  " - 個人 - Microsoft Edge"));

  add("WindowsTerminal.exe", 0.03, true, false,
      {"Windows PowerShell", "コマンド プロンプト", "ubuntu@dev: ~/ve-karo",
       "ubuntu@dev: ~/ve-karo/build", "taro@build-server: /var/log"});

  add("notepad.exe", 0.02, true, false,
      {"メモ.txt - メモ帳", "TODO.txt - メモ帳", "無題 - メモ帳", "log_20260610.txt - メモ帳"});

  add("Acrobat.exe", 0.02, false, true,
      {"契約書_ドラフト.pdf - Adobe Acrobat Reader (64-bit)",
       "就業規則.pdf - Adobe Acrobat Reader (64-bit)",
       "請求書_202606.pdf - Adobe Acrobat Reader (64-bit)",
       "製品カタログ.pdf - Adobe Acrobat Reader (64-bit)", "Adobe Acrobat Reader (64-bit)"});

  add("Zoom.exe", 0.01, false, false,
      {"Zoom ミーティング", "Zoom", "株式会社サンプル様 定例 - Zoom"});

  add("ApplicationFrameHost.exe", 0.01, false, false, {"電卓", "設定", "フォト", "付箋"});

  for (auto& a : apps) {
    std::vector<double> w;
    for (size_t i = 0; i < a.titles.size(); ++i) w.push_back(1.0 / std::pow(i + 1.0, 0.9));
    a.pick = std::discrete_distribution<int>(w.begin(), w.end());
  }
  return apps;
}

// ---- records ---------------------------------------------------------------

struct Window {
  vk::Instant start;
  std::int64_t duration;
  double distance_x, distance_y;
  std::int64_t strokes, scrolls;
  const std::string* app;
  const std::string* title;
};

struct Audio {
  vk::Instant start, end;
  std::int64_t duration;
  const std::string *start_app, *start_title, *longest_app, *longest_title;
};

const std::string kBlank = "blank";

double uniform(Rng& rng, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng);
}
bool chance(Rng& rng, double p) { return uniform(rng, 0, 1) < p; }
std::int64_t between(Rng& rng, std::int64_t lo, std::int64_t hi) {
  return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
}
double tenths(double v) { return std::round(v * 10.0) / 10.0; }

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed), apps_(make_catalogue()) {
    std::vector<double> w;
    for (const auto& a : apps_) w.push_back(a.weight);
    pick_app_ = std::discrete_distribution<int>(w.begin(), w.end());
    for (size_t i = 0; i < apps_.size(); ++i) {
      if (apps_[i].app == "Teams.exe") teams_ = i;
      if (apps_[i].app == "chrome.exe") chrome_ = i;
    }
  }

  // Appends one day's records; `per_day` is the weekday target.
  void day(date::sys_days d, int per_day, std::vector<Window>& windows, std::vector<Audio>& audio) {
    const date::weekday wd{d};
    const bool weekend = wd == date::Saturday || wd == date::Sunday;
    const date::local_days local{d.time_since_epoch()};
    auto at = [&](int minute_of_day) {
      return vk::from_wall_clock(
          vk::display_zone(),
          local + std::chrono::minutes{minute_of_day} + microseconds{between(rng_, 0, 59'999'999)});
    };

    const size_t first = windows.size();
    if (weekend) {
      if (!chance(rng_, 0.25)) return;  // most weekends are free
      int n = static_cast<int>(per_day * uniform(rng_, 0.1, 0.3));
      int begin = 600 + static_cast<int>(between(rng_, 0, 60));
      session(at(begin), at(begin + 120 + static_cast<int>(between(rng_, 0, 90))), n, windows);
    } else {
      if (chance(rng_, 0.04)) return;  // a day off
      int n = static_cast<int>(per_day * uniform(rng_, 0.85, 1.15));
      int morning = 510 + static_cast<int>(between(rng_, -10, 30));    // about 08:30
      int lunch = 720 + static_cast<int>(between(rng_, -15, 20));      // about 12:00
      int back = lunch + 45 + static_cast<int>(between(rng_, 0, 25));  // 45-70 min later
      int leave = 1170 + static_cast<int>(between(rng_, -40, 60));     // about 19:30
      double share = double(lunch - morning) / double((lunch - morning) + (leave - back));
      int n_morning = static_cast<int>(n * share);
      session(at(morning), at(lunch), n_morning, windows);
      session(at(back), at(leave), n - n_morning, windows);
    }
    audio_stretches(first, weekend ? between(rng_, 0, 3) : between(rng_, 5, 15), windows, audio);
  }

 private:
  // Fills [begin, end) with about `n` window records in consecutive stretches,
  // with blank periods scattered in.
  void session(vk::Instant begin, vk::Instant end, int n, std::vector<Window>& out) {
    if (n <= 0 || end <= begin) return;
    const std::int64_t span = std::chrono::duration_cast<seconds>(end - begin).count();

    // Blank periods: away from the desk, at least three minutes each.
    std::vector<std::int64_t> blanks(static_cast<size_t>(between(rng_, 0, span / 4000 + 1)));
    std::int64_t blank_total = 0;
    for (auto& b : blanks) {
      b = 180 + static_cast<std::int64_t>(1500 * std::pow(uniform(rng_, 0, 1), 2.0));
      blank_total += b;
    }

    // Skewed durations: mostly a few seconds, now and then minutes; scaled so
    // that the n records fill what the blanks and stretch gaps leave.
    std::vector<double> raw(static_cast<size_t>(n));
    double raw_total = 0;
    for (auto& r : raw) {
      double u = uniform(rng_, 0, 1);
      r = chance(rng_, 0.95) ? 1 + 29 * u * u : 40 + 400 * u * u;
      raw_total += r;
    }
    const double room = std::max<double>(double(n), double(span - blank_total) - n / 30.0);
    const double scale = room / raw_total;

    std::vector<size_t> blank_at;
    if (n < 2) blanks.clear();
    for (size_t i = 0; i < blanks.size(); ++i) blank_at.push_back(between(rng_, 1, n - 1));
    std::sort(blank_at.begin(), blank_at.end());

    vk::Instant t = begin;
    int stretch_left = static_cast<int>(between(rng_, 5, 60));
    size_t next_blank = 0;
    const std::string* prev_title = nullptr;
    for (int i = 0; i < n; ++i) {
      while (next_blank < blank_at.size() && blank_at[next_blank] == size_t(i)) {
        out.push_back({t, blanks[next_blank], 0, 0, 0, 0, &kBlank, &kBlank});
        t += seconds{blanks[next_blank]};
        ++next_blank;
        prev_title = &kBlank;
      }
      if (--stretch_left == 0) {
        // A new stretch: the watcher resumes a moment later, at a new fraction
        // of a second (now and then on a whole second).
        stretch_left = static_cast<int>(between(rng_, 5, 60));
        t += microseconds{between(rng_, 1, 1'999'999)};
        if (chance(rng_, 0.15)) t = std::chrono::ceil<seconds>(t);
      }
      if (t >= end + std::chrono::minutes{30}) break;  // a cramped session overruns at most this

      const AppTitles* app;
      const std::string* title;
      do {
        if (!recent_.empty() && chance(rng_, 0.4)) {
          auto [a, ti] = recent_[between(rng_, 0, std::int64_t(recent_.size()) - 1)];
          app = a;
          title = ti;
        } else {
          app = &apps_[pick_app_(rng_)];
          title = &app->titles[app->pick(rng_)];
        }
      } while (title == prev_title);
      remember(app, title);

      const std::int64_t d = std::max<std::int64_t>(1, std::llround(raw[i] * scale));
      Window w{t, d, 0, 0, 0, 0, &app->app, title};
      if (!chance(rng_, 0.25)) {  // otherwise only reading
        w.distance_x = tenths(d * uniform(rng_, 0.1, 4.0));
        w.distance_y = tenths(d * uniform(rng_, 0.1, 3.0));
      }
      if (app->typing && chance(rng_, 0.6)) w.strokes = std::llround(d * uniform(rng_, 0.2, 3.0));
      if (app->scrolling && chance(rng_, 0.5))
        w.scrolls = std::llround(d * uniform(rng_, 0.05, 1.0));
      out.push_back(w);
      t += seconds{d};
      prev_title = title;
    }
  }

  // Picks `count` non-overlapping audio stretches among the day's window records.
  void audio_stretches(size_t first, std::int64_t count, const std::vector<Window>& windows,
                       std::vector<Audio>& out) {
    std::vector<size_t> candidates;
    for (size_t i = first; i < windows.size(); ++i) {
      if (windows[i].app != &kBlank) candidates.push_back(i);
    }
    if (candidates.empty() || count <= 0) return;
    std::vector<size_t> picks;
    for (std::int64_t k = 0; k < count; ++k) {
      picks.push_back(candidates[between(rng_, 0, std::int64_t(candidates.size()) - 1)]);
    }
    std::sort(picks.begin(), picks.end());
    vk::Instant busy_until{};
    for (size_t i : picks) {
      const Window& w = windows[i];
      vk::Instant start = w.start + microseconds{between(rng_, 0, w.duration * 1'000'000 - 1)};
      if (start <= busy_until) continue;
      const bool meeting = chance(rng_, 0.4);
      const std::int64_t duration =
          meeting ? between(rng_, 900, 3600)
                  : 10 + static_cast<std::int64_t>(590 * std::pow(uniform(rng_, 0, 1), 2.0));
      vk::Instant end = start + seconds{duration} + microseconds{between(rng_, 0, 999'999)};
      const AppTitles& longest = apps_[meeting ? teams_ : chance(rng_, 0.5) ? chrome_ : teams_];
      const std::string* longest_title =
          meeting ? &longest.titles[between(rng_, 0, 3)] : &longest.titles[longest.pick(rng_)];
      out.push_back({start, end, duration, w.app, w.title, &longest.app, longest_title});
      busy_until = end;
    }
  }

  void remember(const AppTitles* app, const std::string* title) {
    recent_.push_back({app, title});
    if (recent_.size() > 6) recent_.erase(recent_.begin());
  }

  Rng rng_;
  std::vector<AppTitles> apps_;
  std::discrete_distribution<int> pick_app_;
  size_t teams_ = 0, chrome_ = 0;
  std::vector<std::pair<const AppTitles*, const std::string*>> recent_;
};

// ---- command line ----------------------------------------------------------

[[noreturn]] void usage(const std::string& message = {}) {
  if (!message.empty()) std::cerr << "gen_history: " << message << "\n";
  std::cerr << "usage: gen_history OUT.sqlite3 [--days N] [--per-day N] [--seed S] "
               "--template TEMPLATE.sqlite3\n"
               "  --days N      days of history ending 2026-11-30 (default 366)\n"
               "  --per-day N   window records on a working day (default 2000)\n"
               "  --seed S      random seed (default 1)\n"
               "  --template F  the empty database to start from (build/resources/db.sqlite3)\n";
  std::exit(2);
}

std::int64_t number(std::string_view flag, const char* text) {
  std::int64_t v = 0;
  std::string_view s(text);
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < 0) {
    usage(std::string(flag) + " expects a non-negative integer, not '" + std::string(s) + "'");
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out, tmpl;
  std::int64_t days = 366, per_day = 2000;
  std::uint64_t seed = 1;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) usage(std::string(a) + " needs a value");
      return argv[++i];
    };
    if (a == "--days")
      days = number(a, value());
    else if (a == "--per-day")
      per_day = number(a, value());
    else if (a == "--seed")
      seed = static_cast<std::uint64_t>(number(a, value()));
    else if (a == "--template")
      tmpl = value();
    else if (a == "-h" || a == "--help")
      usage();
    else if (!a.empty() && a[0] == '-')
      usage("unknown option " + std::string(a));
    else if (out.empty())
      out = a;
    else
      usage("more than one output file");
  }
  if (out.empty()) usage("no output file");
  if (tmpl.empty()) usage("--template is required");
  if (days < 1 || days > 100000 || per_day > 1'000'000) usage("--days or --per-day out of range");

  bool created = false;
  try {
    const auto t0 = std::chrono::steady_clock::now();
    if (fs::exists(out)) throw std::runtime_error(out.string() + " already exists");
    fs::copy_file(tmpl, out);
    created = true;

    auto c = vk::db::Connection::open(out);
    c.exec("PRAGMA synchronous = OFF");
    auto ins_window = c.prepare(
        "INSERT INTO activities_activity (start_time, duration, distance_x, distance_y, strokes, "
        "scrolls, app, title) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    auto ins_audio = c.prepare(
        "INSERT INTO activities_audioactivity (start_time, end_time, duration, start_app, "
        "start_title, longest_app, longest_title, another_app, another_title, selected, "
        "show_policy) VALUES (?, ?, ?, ?, ?, ?, ?, NULL, NULL, 0, 0)");

    Generator gen(seed);
    std::vector<Window> windows;
    std::vector<Audio> audio;
    std::int64_t n_windows = 0, n_audio = 0;
    const date::sys_days last{kLastDay};
    vk::db::Transaction tx(c);
    for (date::sys_days d = last - date::days{days - 1}; d <= last; d += date::days{1}) {
      windows.clear();
      audio.clear();
      gen.day(d, static_cast<int>(per_day), windows, audio);
      for (const auto& w : windows) {
        ins_window.bind_all(vk::format_stored(w.start), w.duration, w.distance_x, w.distance_y,
                            w.strokes, w.scrolls, *w.app, *w.title);
        ins_window.run();
        ins_window.reset();
      }
      for (const auto& a : audio) {
        ins_audio.bind_all(vk::format_stored(a.start), vk::format_stored(a.end), a.duration,
                           *a.start_app, *a.start_title, *a.longest_app, *a.longest_title);
        ins_audio.run();
        ins_audio.reset();
      }
      n_windows += std::int64_t(windows.size());
      n_audio += std::int64_t(audio.size());
    }
    tx.commit();

    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s: %lld window records, %lld audio records, %.2f MB, %.2f s\n",
                out.string().c_str(), static_cast<long long>(n_windows),
                static_cast<long long>(n_audio), fs::file_size(out) / 1e6, secs);
  } catch (const std::exception& e) {
    std::cerr << "gen_history: " << e.what() << "\n";
    std::error_code ignored;
    if (created) fs::remove(out, ignored);  // no half-filled file left behind
    return 1;
  }
  return 0;
}
