#include "activities/modules/upload_store.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "common/spool_file.h"
#include "common/text.h"

namespace vk::activities {
namespace fs = std::filesystem;

namespace {

bool is_letter_or_digit(utf8proc_int32_t cp) {
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string get_valid_filename(std::string_view name) {
  if (auto slash = name.find_last_of("/\\"); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  std::string_view s = text::trim(name);
  std::string out;
  out.reserve(s.size());
  auto p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
  utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(s.size());
  while (left > 0) {
    utf8proc_int32_t cp = -1;
    utf8proc_ssize_t len = utf8proc_iterate(p, left, &cp);
    if (len <= 0) {  // a byte that is not UTF-8 is dropped like any other odd character
      ++p;
      --left;
      continue;
    }
    if (cp == ' ') {
      out.push_back('_');
    } else if (cp == '_' || cp == '-' || cp == '.' || is_letter_or_digit(cp)) {
      out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(len));
    }
    p += len;
    left -= len;
  }
  if (out.empty() || out == "." || out == "..") {
    throw UnusableFileName("ファイル名から保存用の名前を作れません: '" + std::string(name) + "'");
  }
  return out;
}

std::pair<std::string, std::string> split_extension(const std::string& name) {
  auto first = name.find_first_not_of('.');
  if (first == std::string::npos) return {name, ""};
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot < first) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

UploadStore::UploadStore(fs::path media_dir)
    : media_dir_(std::move(media_dir)), random_(std::random_device{}()) {}

std::string UploadStore::random_suffix() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kChars) - 2);
  std::string s(7, 'a');
  for (char& c : s) c = kChars[pick(random_)];
  return s;
}

std::string UploadStore::save(std::string_view file_name, std::string_view content) {
  return save_as(file_name, [&](const fs::path& target) {
    // "x": the file is created here or not at all, so an existing copy is
    // never overwritten.
    std::FILE* f = std::fopen(target.c_str(), "wbx");
    if (!f) return false;
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
      std::error_code ec;
      fs::remove(target, ec);
      throw std::runtime_error("アップロードされたファイルを保存できません: " + target.string());
    }
    return true;
  });
}

std::string UploadStore::save(const rest::UploadedFile& file) {
  if (!file.spooled) return save(file.filename, file.content);
  return save_as(file.filename, [&](const fs::path& target) {
    try {
      return file.spooled->move_to(target);
    } catch (const FileError& e) {
      throw std::runtime_error("アップロードされたファイルを保存できません: " +
                               std::string(e.what()));
    }
  });
}

std::string UploadStore::save_as(std::string_view file_name,
                                 const std::function<bool(const fs::path&)>& create) {
  const std::string name = get_valid_filename(file_name);
  auto [root, ext] = split_extension(name);
  fs::create_directories(media_dir_);
  auto fits = [](const std::string& s) {
    return text::count_chars(s) <= kMaxStoredName && s.size() <= kMaxStoredNameBytes;
  };
  std::string candidate = name;
  for (int attempt = 0;; ++attempt) {
    if (fits(candidate)) {
      const fs::path target = path_of(candidate);
      if (create(target)) return candidate;
      std::error_code ec;
      if (!fs::exists(fs::symlink_status(target, ec)) || attempt > 1000) {
        throw std::runtime_error("アップロードされたファイルを保存できません: " + target.string());
      }
    }
    const std::string suffix = "_" + random_suffix();
    candidate = root + suffix + ext;
    if (!fits(candidate)) {
      // Shorten the part before the extension, a whole character at a time,
      // until the name with its suffix fits.
      const std::size_t tail_chars = text::count_chars(suffix + ext);
      const std::size_t tail_bytes = suffix.size() + ext.size();
      if (tail_chars >= kMaxStoredName || tail_bytes >= kMaxStoredNameBytes) {
        throw UnusableFileName("ファイル名の拡張子が長すぎます: '" + name + "'");
      }
      std::size_t keep = std::min(text::count_chars(root), kMaxStoredName - tail_chars);
      root = std::string(text::first_chars(root, keep));
      while (!root.empty() && root.size() + tail_bytes > kMaxStoredNameBytes) {
        root = std::string(text::first_chars(root, --keep));
      }
      if (root.empty()) throw UnusableFileName("ファイル名の拡張子が長すぎます: '" + name + "'");
      candidate = root + suffix + ext;
    }
  }
}

fs::path UploadStore::path_of(const std::string& stored_name) const {
  return media_dir_ / stored_name;
}

std::string media_path(const std::string& stored_name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string path = "/media/";
  for (unsigned char c : stored_name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::string_view("_.-~!*()'/").find(static_cast<char>(c)) != std::string_view::npos) {
      path.push_back(static_cast<char>(c));
    } else {
      path.push_back('%');
      path.push_back(kHex[c >> 4]);
      path.push_back(kHex[c & 0x0F]);
    }
  }
  return path;
}

std::optional<fs::path> media_file(const fs::path& media_dir, const std::string& file) {
  if (file.empty() || file.find('\0') != std::string::npos) return std::nullopt;
  std::error_code ec;
  const fs::path real_root = fs::canonical(media_dir, ec);
  if (ec) return std::nullopt;
  // An absolute `file` replaces the folder; a relative one is taken inside it.
  const fs::path real = fs::canonical(media_dir / fs::path(file), ec);
  if (ec || !fs::is_regular_file(real, ec)) return std::nullopt;
  const fs::path inside = real.lexically_relative(real_root);
  if (inside.empty() || inside == "." || *inside.begin() == "..") return std::nullopt;
  return real;
}

}  // namespace vk::activities
