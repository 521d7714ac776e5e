// Perspective models: one stored perspective turned into a matcher that
// answers, per activity record, its category and colours (ColorInfo).
//
//   ModelCreator::create(db, perspective id) chooses by `categorize_model`:
//     "InputValueModel"                    InputValueModel (ignores categories)
//     "AIPerspectiveModel"                 AIPerspectiveModel
//     "AIPerspectiveModelHighPossibility"  AIPerspectiveModelHighPossibility
//     anything else, empty or null         PerspectiveModel (rules)
//
// A model is built per request and reads the definitions afresh. The rule
// and classifier answers depend only on a record's app and title, so each
// distinct pair is evaluated once per model. A record without a title (merged
// by application) is matched with an empty title.
// Models are not thread-safe; one belongs to the request that built it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "activities/modules/color_info.h"
#include "activities/modules/keyword_pattern.h"
#include "activities/modules/predictor_provider.h"
#include "activities/storage/activity_record.h"
#include "common/sqlite.h"

namespace vk::activities {

// A registered application/title pair.
struct CategorizedEvent {
  std::int64_t id = 0;
  std::string app;
  std::string title;
};

struct CategoryDefinition {
  std::int64_t id = 0;
  std::string name;
  std::string color;
  std::vector<CategorizedEvent> events;     // ascending id
  std::vector<std::string> positive_words;  // ascending keyword id
  std::vector<std::string> negative_words;

  std::optional<std::string> getRegex() const {
    return activities::getRegex(positive_words, negative_words);
  }
};

class CategorizeModel {
 public:
  virtual ~CategorizeModel() = default;
  // The answer for one record; the reference stays valid while the model lives.
  virtual const ColorInfo& get_colors(const ActivityRecord& record) = 0;
};

// (app, title) keys that can be looked up without building a string.
struct PairView {
  std::string_view app, title;
};
struct PairKey {
  std::string app, title;
};
struct PairHash {
  using is_transparent = void;
  size_t operator()(PairView p) const;
  size_t operator()(const PairKey& k) const { return (*this)(PairView{k.app, k.title}); }
};
struct PairEqual {
  using is_transparent = void;
  static PairView view(PairView p) { return p; }
  static PairView view(const PairKey& k) { return {k.app, k.title}; }
  template <typename A, typename B>
  bool operator()(const A& a, const B& b) const {
    PairView x = view(a), y = view(b);
    return x.app == y.app && x.title == y.title;
  }
};
template <typename V>
using PairMap = std::unordered_map<PairKey, V, PairHash, PairEqual>;

// Rule matching: exact pairs of every category first (lowest category id,
// then lowest pair id wins), then the keyword rules of the categories in
// ascending id; otherwise the no-match answer.
class PerspectiveModel : public CategorizeModel {
 public:
  // Reads the categories of the perspective with their pairs and keywords.
  PerspectiveModel(db::Connection& db, std::int64_t perspective_id);

  const ColorInfo& get_colors(const ActivityRecord& record) override;

  std::int64_t perspective_id() const { return perspective_id_; }
  const std::vector<CategoryDefinition>& categories() const { return categories_; }

 protected:
  // The answer for a pair not seen before.
  virtual ColorInfo evaluate(PairView pair);
  // The exact-pair answer, if the pair is registered.
  std::optional<ColorInfo> _checkExactActivity(PairView pair) const;
  std::optional<ColorInfo> _checkKeywordMatch(PairView pair);

  std::int64_t perspective_id_;
  std::vector<CategoryDefinition> categories_;

 private:
  struct ExactHit {
    size_t category;
    std::int64_t event_id;
  };
  PairMap<ExactHit> exact_;
  // Compiled on first use, so that an invalid keyword fails only when a
  // record reaches its rule.
  std::vector<std::unique_ptr<Regex>> patterns_;
  std::vector<bool> compiled_;
  std::string match_text_;
  PairMap<ColorInfo> answers_;
};

// Classifier matching: exact pairs, then the perspective's trained classifier
// on "app title"; keyword rules are not consulted.
class AIPerspectiveModel : public PerspectiveModel {
 public:
  AIPerspectiveModel(db::Connection& db, std::int64_t perspective_id,
                     bool high_possibility_only = false);

  const CategoryDefinition* getCategory(std::int64_t id) const;

 protected:
  ColorInfo evaluate(PairView pair) override;
  std::optional<ColorInfo> _categorizeByModel(PairView pair, bool high_possibility_only);

 private:
  db::Connection& db_;
  bool high_possibility_only_;
  bool predictor_asked_ = false;
  std::shared_ptr<const ActivityPredictor> predictor_;
};

// Below 0.5 probability the record counts as unmatched.
class AIPerspectiveModelHighPossibility : public AIPerspectiveModel {
 public:
  AIPerspectiveModelHighPossibility(db::Connection& db, std::int64_t perspective_id)
      : AIPerspectiveModel(db, perspective_id, true) {}
};

// A fixed split by duration and input counts: audio, zapping, input, output.
class InputValueModel : public CategorizeModel {
 public:
  static constexpr const char* zappingColor = "#7fffff";
  static constexpr const char* creationColor = "#7f7fff";
  static constexpr const char* infoGatheringColor = "#7fbfff";
  static constexpr const char* audioStreamColor = "#ffd700";
  static constexpr std::int64_t duration_threshold = 10;
  static constexpr std::int64_t strokes_threshold = 10;
  static constexpr double distance_threshold = 1000;

  const ColorInfo& get_colors(const ActivityRecord& record) override;
};

class ModelCreator {
 public:
  // Throws std::runtime_error when no perspective has that id.
  static std::unique_ptr<CategorizeModel> create(db::Connection& db, std::int64_t perspective_id);
};

}  // namespace vk::activities
