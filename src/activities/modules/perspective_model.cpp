#include "activities/modules/perspective_model.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "activities/storage/categorized_pairs.h"
#include "activities/storage/tables.h"

namespace vk::activities {
namespace {

std::string_view text_of(const std::optional<std::string>& s) {
  return s ? std::string_view(*s) : std::string_view();
}

PairView pair_of(const ActivityRecord& r) { return {text_of(r.app), text_of(r.title)}; }

}  // namespace

size_t PairHash::operator()(PairView p) const {
  size_t h = std::hash<std::string_view>{}(p.app);
  return h ^ (std::hash<std::string_view>{}(p.title) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

PerspectiveModel::PerspectiveModel(db::Connection& db, std::int64_t perspective_id)
    : perspective_id_(perspective_id) {
  std::unordered_map<std::int64_t, size_t> index_of;
  {
    auto st =
        db.prepare("SELECT \"id\", \"name\", \"color\" FROM " + db::quote_ident(kCategoryTable) +
                   " WHERE \"perspective_id\" = ?1 ORDER BY \"id\"");
    st.bind(1, perspective_id);
    while (st.step()) {
      index_of[st.get_int(0)] = categories_.size();
      categories_.push_back(CategoryDefinition{st.get_int(0), st.get_text(1), st.get_text(2)});
    }
  }
  for (CategorizedPair& pair : categorized_pairs(db, perspective_id)) {
    categories_[index_of.at(pair.category_id)].events.push_back(
        CategorizedEvent{pair.id, std::move(pair.app), std::move(pair.title)});
  }
  {
    auto st = db.prepare(
        "SELECT k.\"category_id\", k.\"word\", k.\"positive\" "
        "FROM " +
        db::quote_ident(kCategorizedKeyWordTable) + " k JOIN " + db::quote_ident(kCategoryTable) +
        " c ON c.\"id\" = k.\"category_id\" WHERE c.\"perspective_id\" = ?1 ORDER BY k.\"id\"");
    st.bind(1, perspective_id);
    while (st.step()) {
      auto& c = categories_[index_of.at(st.get_int(0))];
      (st.get_int(2) ? c.positive_words : c.negative_words).push_back(st.get_text(1));
    }
  }
  for (size_t i = 0; i < categories_.size(); ++i) {
    for (const auto& e : categories_[i].events) {
      exact_.try_emplace(PairKey{e.app, e.title}, ExactHit{i, e.id});
    }
  }
  patterns_.resize(categories_.size());
  compiled_.assign(categories_.size(), false);
}

const ColorInfo& PerspectiveModel::get_colors(const ActivityRecord& record) {
  const PairView key = pair_of(record);
  if (auto it = answers_.find(key); it != answers_.end()) return it->second;
  ColorInfo info = evaluate(key);
  return answers_.emplace(PairKey{std::string(key.app), std::string(key.title)}, std::move(info))
      .first->second;
}

ColorInfo PerspectiveModel::evaluate(PairView pair) {
  if (auto hit = _checkExactActivity(pair)) return *hit;
  if (auto hit = _checkKeywordMatch(pair)) return *hit;
  return no_match_colors();
}

std::optional<ColorInfo> PerspectiveModel::_checkExactActivity(PairView pair) const {
  auto it = exact_.find(pair);
  if (it == exact_.end()) return std::nullopt;
  const CategoryDefinition& c = categories_[it->second.category];
  return ColorInfo{c.color, kExactStringColor, c.id,        it->second.event_id,
                   c.name,  std::nullopt,      std::nullopt};
}

std::optional<ColorInfo> PerspectiveModel::_checkKeywordMatch(PairView pair) {
  match_text_.assign(pair.app);
  match_text_.append(pair.title);
  for (size_t i = 0; i < categories_.size(); ++i) {
    if (!compiled_[i]) {
      compiled_[i] = true;
      if (auto pattern = categories_[i].getRegex())
        patterns_[i] = std::make_unique<Regex>(*pattern);
    }
    if (!patterns_[i] || !patterns_[i]->matches(match_text_)) continue;
    const CategoryDefinition& c = categories_[i];
    return ColorInfo{c.color, kPlainStringColor, c.id,        std::nullopt,
                     c.name,  std::nullopt,      std::nullopt};
  }
  return std::nullopt;
}

AIPerspectiveModel::AIPerspectiveModel(db::Connection& db, std::int64_t perspective_id,
                                       bool high_possibility_only)
    : PerspectiveModel(db, perspective_id),
      db_(db),
      high_possibility_only_(high_possibility_only) {}

const CategoryDefinition* AIPerspectiveModel::getCategory(std::int64_t id) const {
  for (const auto& c : categories_) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

ColorInfo AIPerspectiveModel::evaluate(PairView pair) {
  if (auto hit = _checkExactActivity(pair)) return *hit;
  if (auto hit = _categorizeByModel(pair, high_possibility_only_)) return *hit;
  return no_match_colors();
}

std::optional<ColorInfo> AIPerspectiveModel::_categorizeByModel(PairView pair,
                                                                bool high_possibility_only) {
  if (!predictor_asked_) {
    predictor_asked_ = true;
    if (auto* provider = predictor_provider()) {
      predictor_ = provider->get_predictor(db_, perspective_id_);
    }
  }
  if (!predictor_) return std::nullopt;
  std::string text(pair.app);
  text.push_back(' ');
  text.append(pair.title);
  const Prediction p = predictor_->predict(text);
  const CategoryDefinition* c = getCategory(p.label);
  if (!c) return std::nullopt;
  ColorInfo info{c->color,
                 kPlainStringColor,
                 c->id,
                 std::nullopt,
                 c->name,
                 "normal",
                 fmt::format("{:.2f}%", p.probability * 100)};
  if (p.probability < 0.5) {
    info.stringColor = "#777777";
    if (high_possibility_only) {
      info.backgroundColor = kNoMatchBackground;
      info.categoryName = kUndefinedCategory;
      info.categoryId = std::nullopt;
    }
  }
  return info;
}

const ColorInfo& InputValueModel::get_colors(const ActivityRecord& r) {
  auto fixed = [](const char* color, const char* name, std::int64_t id) {
    return ColorInfo{color, kExactStringColor, id, std::nullopt, name, std::nullopt, std::nullopt};
  };
  static const ColorInfo audio = fixed(audioStreamColor, "オーディオストリーム", 22);
  static const ColorInfo zapping = fixed(zappingColor, "ザッピング", 19);
  static const ColorInfo output = fixed(creationColor, "アウトプット", 21);
  static const ColorInfo input = fixed(infoGatheringColor, "インプット", 20);

  if (r.app && *r.app == "audio_stream") return audio;
  const double x = r.distance_x.value_or(0), y = r.distance_y.value_or(0);
  const bool quiet =
      r.strokes.value_or(0) < strokes_threshold && std::sqrt(x * x + y * y) < distance_threshold;
  if (r.duration.value_or(0) < duration_threshold) return quiet ? zapping : output;
  return quiet ? input : output;
}

std::unique_ptr<CategorizeModel> ModelCreator::create(db::Connection& db,
                                                      std::int64_t perspective_id) {
  auto st = db.prepare("SELECT \"categorize_model\" FROM " + db::quote_ident(kPerspectiveTable) +
                       " WHERE \"id\" = ?1");
  st.bind(1, perspective_id);
  if (!st.step()) {
    throw std::runtime_error("Perspective matching query does not exist (id " +
                             std::to_string(perspective_id) + ")");
  }
  const std::string kind = st.is_null(0) ? std::string() : st.get_text(0);
  if (kind == "InputValueModel") return std::make_unique<InputValueModel>();
  if (kind == "AIPerspectiveModel") return std::make_unique<AIPerspectiveModel>(db, perspective_id);
  if (kind == "AIPerspectiveModelHighPossibility") {
    return std::make_unique<AIPerspectiveModelHighPossibility>(db, perspective_id);
  }
  return std::make_unique<PerspectiveModel>(db, perspective_id);
}

}  // namespace vk::activities
